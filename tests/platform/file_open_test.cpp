// Opening a file with the flags its caller names: never waiting on a pipe, never through a link
// when told not to, nothing emptied before the checks, each refusal with its kind and reason.
#include "platform/file_open.h"
#include "platform/file_read.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/odd_files.h"
#include "support/support.h"

using namespace plat;
using testsupport::TempDir;
using testsupport::read_file;
using testsupport::write_file;

namespace {

namespace fs = std::filesystem;

constexpr unsigned kReadPlain = open_read | open_plain;
constexpr unsigned kLogTruncate = kLogFileFlags | open_truncate;
constexpr unsigned kLogAppend = kLogFileFlags | open_append;
constexpr unsigned kLock = open_read | open_write | open_create | open_no_follow | open_plain;

// Every way a file the programs open can be odd, under every set of flags they open with: a pipe
// and a device refuse a plain-only open at once, a link refuses a no-follow one and what it leads
// to is neither written nor made; a sparse giant opens (bounding the read is the reader's part)
// but is not emptied by a refused open.
TEST(FileOpen, OddFilesAreRefusedAtOnceWithTheirKindAndNothingIsTouched) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path, const std::string& dir);
        unsigned flags;
        FileOpen result;
        const char* why;
    };
    auto pipe = [](const std::string& p, const std::string&) { testsupport::make_odd_file(p, testsupport::OddFile::pipe); };
    auto device = [](const std::string& p, const std::string&) {
        testsupport::make_odd_file(p, testsupport::OddFile::device_link);
    };
    auto link = [](const std::string& p, const std::string& dir) {
        write_file(dir + "/outside", "kept\n");
        fs::create_symlink(dir + "/outside", p);
    };
    auto dangling = [](const std::string& p, const std::string& dir) { fs::create_symlink(dir + "/gone", p); };
    auto folder = [](const std::string& p, const std::string&) { fs::create_directory(p); };
    auto nothing = [](const std::string&, const std::string&) {};
    const Case cases[] = {
        {"a pipe, read", pipe, kReadPlain, FileOpen::not_plain, kNotPlainFile},
        {"a pipe, a log emptied", pipe, kLogTruncate, FileOpen::not_plain, kNotPlainFile},
        {"a pipe, a log appended to", pipe, kLogAppend, FileOpen::not_plain, kNotPlainFile},
        {"a pipe, a lock", pipe, kLock, FileOpen::not_plain, kNotPlainFile},
        {"a pipe nobody reads, written without waiting", pipe, open_write, FileOpen::refused, "it is a pipe that nobody reads"},
        {"a link to /dev/zero, read", device, kReadPlain, FileOpen::not_plain, kNotPlainFile},
        {"a link to /dev/zero, a log", device, kLogTruncate, FileOpen::link, kSymbolicLink},
        {"a link to a file, a log emptied", link, kLogTruncate, FileOpen::link, kSymbolicLink},
        {"a link to a file, a log appended to", link, kLogAppend, FileOpen::link, kSymbolicLink},
        {"a link to a file, a lock", link, kLock, FileOpen::link, kSymbolicLink},
        {"a dangling link, a log", dangling, kLogTruncate, FileOpen::link, kSymbolicLink},
        {"a dangling link, read", dangling, kReadPlain, FileOpen::missing, kLinkToNothing},
        {"a dangling link, a new file", dangling, open_write | open_new, FileOpen::exists, "a file of that name is already there"},
        {"a folder, read", folder, kReadPlain, FileOpen::folder, kFolderHasName},
        {"a folder, a log", folder, kLogTruncate, FileOpen::folder, kFolderHasName},
        {"nothing, read", nothing, kReadPlain, FileOpen::missing, kNoSuchFile},
        {"nothing, written without create", nothing, open_write | open_plain, FileOpen::missing, kNoSuchFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::Watchdog watchdog(c.what);
        TempDir dir;
        const std::string path = dir / "zqgfxdebug.log";
        c.make(path, dir.path());
        int fd = 7;
        std::string why;
        EXPECT_EQ(file_open(path, c.flags, &fd, &why), c.result);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(fd, -1);
        if (fs::exists(dir / "outside")) EXPECT_EQ(read_file(dir / "outside"), "kept\n");
        EXPECT_FALSE(fs::exists(dir / "gone"));
        FileOpen result = FileOpen::ok;
        EXPECT_EQ(file_fopen(path, c.flags, &why, &result), nullptr);
        EXPECT_EQ(result, c.result);
    }

    TempDir dir;
    testsupport::make_odd_file(dir / "huge.log", testsupport::OddFile::sparse);
    int fd = -1;
    std::string why;
    uint64_t size = 0;
    ASSERT_EQ(file_open(dir / "huge.log", kReadPlain, &fd, &why, &size), FileOpen::ok) << why;
    EXPECT_EQ(size, 5ull << 29);
    ::close(fd);
    // A plain-only open with truncate refused by the link check empties nothing behind the link.
    fs::create_symlink(dir / "huge.log", dir / "link.log");
    EXPECT_EQ(file_open(dir / "link.log", kLogTruncate, &fd, &why), FileOpen::link);
    EXPECT_EQ(fs::file_size(dir / "huge.log"), 5ull << 29);
}

// What is allowed opens: a link is followed unless told not to, a log is emptied or appended to,
// a missing file is made, a device opens when plain files are not asked for, and a pipe with a
// reader takes a writer that does not wait; each descriptor then blocks as any other.
TEST(FileOpen, OpensWhatTheFlagsAllow) {
    testsupport::Watchdog watchdog("opening allowed files");
    TempDir dir;
    write_file(dir / "target.txt", "old text");
    fs::create_symlink(dir / "target.txt", dir / "link.txt");
    std::string why;

    std::FILE* f = file_fopen(dir / "link.txt", kReadPlain, &why);
    ASSERT_NE(f, nullptr) << why;
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, f), 8u);
    EXPECT_EQ(::fcntl(::fileno(f), F_GETFL) & O_NONBLOCK, 0);
    std::fclose(f);

    f = file_fopen(dir / "new.log", kLogTruncate, &why);
    ASSERT_NE(f, nullptr) << why;
    std::fputs("one", f);
    std::fclose(f);
    f = file_fopen(dir / "new.log", kLogAppend, &why);
    ASSERT_NE(f, nullptr) << why;
    std::fputs(" two", f);
    std::fclose(f);
    EXPECT_EQ(read_file(dir / "new.log"), "one two");
    f = file_fopen(dir / "new.log", kLogTruncate, &why);
    ASSERT_NE(f, nullptr) << why;
    std::fclose(f);
    EXPECT_EQ(read_file(dir / "new.log"), "");

    f = fs_file_fopen(dir.path() + "\\NEW.LOG", kReadPlain, &why);
    EXPECT_NE(f, nullptr) << "a Windows-style name in any case: " << why;
    if (f) std::fclose(f);
    EXPECT_EQ(fs_file_fopen(dir.path() + "\\no folder\\x.log", kLogTruncate, &why), nullptr);
    EXPECT_EQ(why, "its folder does not exist");

    int fd = -1;
    EXPECT_EQ(file_open("/dev/zero", open_read, &fd, &why), FileOpen::ok) << why;
    if (fd >= 0) ::close(fd);

    testsupport::make_odd_file(dir / "pipe", testsupport::OddFile::pipe);
    const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(file_open(dir / "pipe", open_write, &fd, &why), FileOpen::ok) << why;
    if (fd >= 0) {
        EXPECT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    }
    ::close(reader);
}

// A refused file is named once while it stays as it is (a picture asked for each time its region
// loads), and named again when it is refused again after being mended.
TEST(FileOpen, ARefusalIsToldOnceUntilTheFileIsMendedAndRefusedAgain) {
    TempDir dir;
    const std::string file = dir / "kvlxpl.ini";
    static std::vector<std::string> heard;
    heard.clear();
    file_refusal_hook_install([](std::string_view line) { heard.emplace_back(line); });
    auto refuse = [&] {
        std::string why, text;
        if (read_plain_file(file, kSettingsFileLimit, text, &why) != FileRead::ok) file_refusal_report(file, why);
    };
    const std::string line = file + ": " + kNotPlainFile;
    testing::internal::CaptureStderr();
    testsupport::make_odd_file(file, testsupport::OddFile::pipe);
    refuse();
    refuse();
    // Mended (a plain file again, read well), then broken again.
    fs::remove(file);
    testsupport::write_file(file, "[explosions]\n");
    refuse();
    testsupport::make_odd_file(file, testsupport::OddFile::pipe);
    refuse();
    refuse();
    const std::string said = testing::internal::GetCapturedStderr();
    file_refusal_hook_install(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{line, line}));
    EXPECT_EQ(said, line + "\n" + line + "\n");

    // A line a caller tells in its own way (the player file's notice about its read-only career
    // log) is told again only once the file it is about has changed: neither that file read well
    // nor another file named in the line tells it a second time.
    const std::string other = dir / "player0.sgd";
    const std::string about = dir / "player.log";
    testsupport::write_file(other, "career");
    testsupport::write_file(about, "log");
    fs::permissions(about, fs::perms::owner_read);
    const std::string notice = other + ": its career log cannot be put back: " + about + ": the file is read-only";
    EXPECT_TRUE(file_refusal_first(about, notice));
    std::string text, why;
    ASSERT_EQ(read_plain_file(other, kSettingsFileLimit, text, &why), FileRead::ok) << why;
    ASSERT_EQ(read_plain_file(about, kSettingsFileLimit, text, &why), FileRead::ok) << why;
    EXPECT_FALSE(file_refusal_first(about, notice));
    fs::permissions(about, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(file_refusal_first(about, notice));
    EXPECT_FALSE(file_refusal_first(about, notice));
}

// A log written by a program while another started in the same folder (a second process) writes
// it: the second takes the next numbered name and the first's log stays whole; a name refused
// (a link) is refused, not skipped; every name held is said.
TEST(FileOpen, ALogHeldByAnotherProcessIsLeftWhole) {
    testsupport::Watchdog watchdog("two log writers");
    const struct {
        const char* name;
        int number;
        const char* want;
    } names[] = {{"kvldebug.log", 2, "kvldebug2.log"}, {"logs/zqgfxdebug.log", 9, "logs/zqgfxdebug9.log"},
                 {"noext", 3, "noext3"}, {"a.b/log", 2, "a.b/log2"}};
    for (const auto& n : names) EXPECT_EQ(log_file_numbered(n.name, n.number), n.want);

    TempDir dir;
    const std::string log = dir / "kvldebug.log";
    write_file(log, "the last run's lines\n");
    std::string why, taken;
    std::FILE* first = log_file_fopen(log, &why, &taken);
    ASSERT_NE(first, nullptr) << why;
    EXPECT_EQ(taken, log);
    std::fputs("first, line 1\n", first);
    std::fflush(first);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string w, t;
        std::FILE* second = log_file_fopen(log, &w, &t);
        if (!second || t != dir / "kvldebug2.log") ::_exit(1);
        std::fputs("second\n", second);
        std::fclose(second);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::fputs("first, line 2\n", first);
    std::fclose(first);
    EXPECT_EQ(read_file(log), "first, line 1\nfirst, line 2\n");
    EXPECT_EQ(read_file(dir / "kvldebug2.log"), "second\n");

    // Held, with a link in the numbered name's place: refused, and nothing behind the link emptied.
    first = log_file_fopen(log, &why, &taken);
    ASSERT_NE(first, nullptr);
    write_file(dir / "outside", "kept\n");
    fs::remove(dir / "kvldebug2.log");
    fs::create_symlink(dir / "outside", dir / "kvldebug2.log");
    EXPECT_EQ(log_file_fopen(log, &why, &taken), nullptr);
    EXPECT_EQ(why, kSymbolicLink);
    EXPECT_EQ(read_file(dir / "outside"), "kept\n");
    // Every name held.
    fs::remove(dir / "kvldebug2.log");
    std::vector<std::FILE*> held;
    for (int n = 2; n <= 9; ++n) {
        held.push_back(log_file_fopen(log, &why, &taken));
        ASSERT_NE(held.back(), nullptr) << n;
        EXPECT_EQ(taken, log_file_numbered(log, n));
    }
    EXPECT_EQ(log_file_fopen(log, &why, &taken), nullptr);
    EXPECT_EQ(why, "it and the numbered names after it up to " + log_file_numbered(log, 9) +
                       " are written by other programs running in this folder");
    for (std::FILE* f : held) std::fclose(f);
    std::fclose(first);
}

}  // namespace
