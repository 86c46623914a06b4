// Reading a file whole: only a plain file, only up to its limit, and never waiting on a pipe.
#include "platform/file_read.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/odd_files.h"
#include "support/support.h"

using namespace plat;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

namespace fs = std::filesystem;

// A plain file and a link to one are read whole, in any case of the name; what is no plain file,
// too large or not there is refused with the reason, and nothing is read.
TEST(FileRead, ReadsPlainFilesAndRefusesTheRestWithTheReason) {
    TempDir dir;
    write_file(dir / "Player0.sgd", std::string("body\0with a NUL", 15));
    fs::create_symlink(dir / "Player0.sgd", dir / "linked.sgd");
    write_file(dir / "empty.sgd", "");
    fs::create_directories(dir / "folder.sgd");
    fs::create_symlink(dir / "gone/player.sav", dir / "dangling.sav");
    std::vector<uint8_t> bytes;
    std::string why;
    ASSERT_EQ(fs_read_plain_file(dir.path() + "\\PLAYER0.SGD", kPlayerFileLimit, bytes, &why), FileRead::ok) << why;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("body\0with a NUL", 15));
    std::string text;
    ASSERT_EQ(read_plain_file(dir / "linked.sgd", 15, text, &why), FileRead::ok) << "exactly the limit";
    EXPECT_EQ(text, std::string("body\0with a NUL", 15));
    EXPECT_EQ(read_plain_file(dir / "empty.sgd", 0, text, &why), FileRead::ok);
    EXPECT_EQ(text, "");

    const struct {
        const char* what;
        std::string path;
        uint64_t limit;
        FileRead result;
        std::string why;
    } cases[] = {
        {"one byte over the limit", dir / "Player0.sgd", 14, FileRead::too_large, "it is too large (15 bytes; at most 14 are read)"},
        {"missing", dir / "nothing.sgd", 100, FileRead::missing, "there is no such file"},
        {"in a missing folder", dir / "no/nothing.sgd", 100, FileRead::missing, "there is no such file"},
        {"a folder", dir / "folder.sgd", 100, FileRead::folder, "a folder has its name"},
        // The name is there: no missing file its reader could do without or replace unnamed.
        {"a link to no file", dir / "dangling.sav", 100, FileRead::unreadable, "it is a symbolic link that leads to no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        text = "left over";
        EXPECT_EQ(read_plain_file(c.path, c.limit, text, &why), c.result);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(text, "");
    }
}

// A pipe nobody writes to (the read would wait for ever), a link to /dev/zero and a sparse file of
// 2.5 GiB (the read would fill the memory) are refused at once, at every limit, by name too.
TEST(FileRead, NeverWaitsOnAPipeNorReadsADeviceOrAHugeFile) {
    TempDir dir;
    for (const auto& odd : testsupport::kOddFiles) {
        SCOPED_TRACE(odd.what);
        testsupport::make_odd_file(dir / "player.sav", odd.kind);
        for (const uint64_t limit : {kPlayerFileLimit, kSettingsFileLimit, kModelFileLimit}) {
            std::vector<uint8_t> bytes;
            std::string why;
            EXPECT_NE(fs_read_plain_file(dir / "PLAYER.SAV", limit, bytes, &why), FileRead::ok);
            EXPECT_EQ(why.rfind(odd.reason, 0), 0u) << why;
            EXPECT_TRUE(bytes.empty());
        }
    }
}

// A file written a little at a time is opened only when it is a plain file: a pipe with no reader
// is refused at once (opening it to write would wait for one), so is a device; a missing file is
// created by an appending mode.
TEST(FileRead, OpensOnlyPlainFilesToAppend) {
    TempDir dir;
    std::string why;
    for (const testsupport::OddFile kind : {testsupport::OddFile::pipe, testsupport::OddFile::device_link}) {
        testsupport::make_odd_file(dir / "player.log", kind);
        for (const char* mode : {"ab", "r+b", "rb"}) {
            SCOPED_TRACE(mode);
            EXPECT_EQ(fs_fopen_plain(dir / "player.log", mode, &why), nullptr);
        }
    }
    fs::remove(dir / "player.log");
    EXPECT_EQ(fs_fopen_plain(dir / "player.log", "r+b", &why), nullptr);
    EXPECT_EQ(why, "there is no such file");
    std::FILE* f = fs_fopen_plain(dir / "player.log", "ab", &why);
    ASSERT_NE(f, nullptr) << why;
    std::fputs("entry", f);
    std::fclose(f);
    f = fs_fopen_plain(dir / "PLAYER.LOG", "ab", &why);
    ASSERT_NE(f, nullptr) << why;
    std::fputs(" two", f);
    std::fclose(f);
    EXPECT_EQ(testsupport::read_file(dir / "player.log"), "entry two");
}

}  // namespace
