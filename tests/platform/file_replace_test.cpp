// Replacing a file whole: what is replaced, what is refused and what stays behind.
#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/support.h"

using namespace plat;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

namespace fs = std::filesystem;

mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

using testsupport::as_ordinary_user;

// A new file and an earlier one are written whole; the earlier file's permission bits stay, and
// no temporary is left beside it.
TEST(FileReplace, WritesWholeKeepsTheModeAndLeavesNoTemporary) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(fs_replace_file(dir / "New.ini", "first", &error)) << error;
    EXPECT_EQ(read_file(dir / "New.ini"), "first");
    // Any case: the existing file is the one replaced.
    write_file(dir / "Kept.ini", "old");
    ::chmod((dir / "Kept.ini").c_str(), 0640);
    ASSERT_TRUE(fs_replace_file(dir.path() + "\\KEPT.INI", "new bytes", &error)) << error;
    EXPECT_EQ(read_file(dir / "Kept.ini"), "new bytes");
    EXPECT_EQ(mode_of(dir / "Kept.ini"), 0640u);
    EXPECT_FALSE(fs::exists(dir / "Kept.ini.new"));
    EXPECT_FALSE(fs::exists(dir / "KEPT.INI"));
    // A temporary left by a run that ended early is written over.
    write_file(dir / "Kept.ini.new", "stale half");
    ASSERT_TRUE(fs_replace_file(dir / "Kept.ini", "third", &error)) << error;
    EXPECT_EQ(read_file(dir / "Kept.ini"), "third");
    EXPECT_FALSE(fs::exists(dir / "Kept.ini.new"));
    // A temporary left there that is a hard link to another file: that file keeps its bytes.
    write_file(dir / "other.txt", "another file");
    fs::create_hard_link(dir / "other.txt", dir / "Kept.ini.new");
    ASSERT_TRUE(fs_replace_file(dir / "Kept.ini", "fourth", &error)) << error;
    EXPECT_EQ(read_file(dir / "Kept.ini"), "fourth");
    EXPECT_EQ(read_file(dir / "other.txt"), "another file");
    EXPECT_EQ(fs::hard_link_count(dir / "other.txt"), 1u);
    EXPECT_FALSE(fs::exists(dir / "Kept.ini.new"));
    // An empty file is a file too.
    ASSERT_TRUE(fs_replace_file(dir / "Kept.ini", "", &error)) << error;
    EXPECT_EQ(read_file(dir / "Kept.ini"), "");
}

// A link is written through: the file it leads to gets the bytes (in its own folder) and the link
// stays a link, also a link to a link.
TEST(FileReplace, ALinkIsWrittenThroughAndStaysALink) {
    TempDir dir;
    fs::create_directories(dir / "elsewhere");
    write_file(dir / "elsewhere/real.ini", "old");
    ::chmod((dir / "elsewhere/real.ini").c_str(), 0600);
    fs::create_symlink(dir / "elsewhere/real.ini", dir / "kvlconfig.ini");
    fs::create_symlink("kvlconfig.ini", dir / "second.ini");
    std::string error;
    ASSERT_TRUE(fs_replace_file(dir / "kvlconfig.ini", "through", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "kvlconfig.ini"));
    EXPECT_EQ(read_file(dir / "elsewhere/real.ini"), "through");
    EXPECT_EQ(mode_of(dir / "elsewhere/real.ini"), 0600u);
    ASSERT_TRUE(fs_replace_file(dir / "second.ini", "twice through", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "second.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "kvlconfig.ini"));
    EXPECT_EQ(read_file(dir / "elsewhere/real.ini"), "twice through");
    EXPECT_FALSE(fs::exists(dir / "elsewhere/real.ini.new"));
    EXPECT_FALSE(fs::exists(dir / "kvlconfig.ini.new"));
}

// What is refused, with the reason, and left as it was.
TEST(FileReplace, RefusesWhatItMayNotReplaceAndSaysWhy) {
    TempDir dir;
    write_file(dir / "readonly.ini", "kept");
    ::chmod((dir / "readonly.ini").c_str(), 0444);
    fs::create_directories(dir / "folder.ini");
    fs::create_symlink(dir / "missing/target.ini", dir / "dangling.ini");
    fs::create_symlink("/dev/null", dir / "device.ini");
    write_file(dir / "blocked.ini", "kept");
    fs::create_directories(dir / "blocked.ini.new");
    // A link planted under the temporary's name is not followed.
    write_file(dir / "victim.txt", "victim");
    write_file(dir / "planted.ini", "kept");
    fs::create_symlink(dir / "victim.txt", dir / "planted.ini.new");
    const struct {
        std::string name, why;
    } cases[] = {
        {"readonly.ini", "the file is read-only"},
        {"folder.ini", "a folder has its name"},
        {"dangling.ini", "it is a link to " + (dir / "missing/target.ini") + ", which leads to no file"},
        {"device.ini", "it is not a plain file"},
        {"blocked.ini", "its temporary file " + (dir / "blocked.ini.new") + " cannot be made (Is a directory)"},
        {"planted.ini", "its temporary file " + (dir / "planted.ini.new") + " cannot be made"},
        {"no/such/folder.ini", "its folder does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(fs_replace_file(dir / c.name, "NEW", &error));
        EXPECT_EQ(error.substr(0, c.why.size()), c.why);
    }
    EXPECT_EQ(read_file(dir / "readonly.ini"), "kept");
    EXPECT_EQ(mode_of(dir / "readonly.ini"), 0444u);
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_EQ(read_file(dir / "blocked.ini"), "kept");
    EXPECT_EQ(read_file(dir / "planted.ini"), "kept");
    EXPECT_EQ(read_file(dir / "victim.txt"), "victim");
    EXPECT_FALSE(fs::exists(dir / "readonly.ini.new"));
}

// A write given up on, or one whose bytes could not all be written, leaves the earlier file and
// no temporary.
TEST(FileReplace, AnUnfinishedWriteLeavesTheEarlierFile) {
    TempDir dir;
    write_file(dir / "player.sav", "earlier");
    {
        FileReplace out;
        std::string error;
        ASSERT_TRUE(out.open(dir / "player.sav", &error)) << error;
        EXPECT_EQ(out.target(), dir / "player.sav");
        EXPECT_EQ(out.temporary(), dir / "player.sav.new");
        std::fputs("half", out.file());
        // Left without commit.
    }
    EXPECT_EQ(read_file(dir / "player.sav"), "earlier");
    EXPECT_FALSE(fs::exists(dir / "player.sav.new"));
    if (fs::exists("/dev/full")) {
        // A disk that is full: the bytes cannot be flushed, the earlier file stays.
        FileReplace out;
        std::string error;
        ASSERT_TRUE(out.open(dir / "player.sav", &error)) << error;
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        ASSERT_GE(::dup2(::fileno(full), ::fileno(out.file())), 0);
        std::fclose(full);
        std::fputs("new bytes", out.file());
        EXPECT_FALSE(out.commit(&error));
        EXPECT_EQ(error, "it could not be written whole (No space left on device)");
        EXPECT_EQ(read_file(dir / "player.sav"), "earlier");
        EXPECT_FALSE(fs::exists(dir / "player.sav.new"));
    }
}

// Two programs saving one file at once: the temporary of the one that is writing is its own until
// it is renamed. The second is refused ("in use") while the first is alive, the first's bytes
// arrive whole, and a temporary left by a program that died is replaced by the next save.
TEST(FileReplace, ASecondLiveWriterIsRefusedAndADeadOnesTemporaryIsReplaced) {
    TempDir dir;
    const std::string file = dir / "kvlsfx.ini";
    write_file(file, "earlier");
    std::string error;
    {
        // Two writers in one program hold two open files as two programs would.
        FileReplace first, second;
        ASSERT_TRUE(first.open(file, &error)) << error;
        std::fputs("first's bytes", first.file());
        EXPECT_FALSE(second.open(file, &error));
        EXPECT_EQ(error, "its temporary file " + file + ".new is in use by another program saving it");
        EXPECT_EQ(second.file(), nullptr);
        // The refused writer took nothing away: the first one finishes whole.
        ASSERT_TRUE(first.commit(&error)) << error;
        EXPECT_EQ(read_file(file), "first's bytes");
        EXPECT_FALSE(fs::exists(file + ".new"));
        // Once the first is done, the file is free to save again.
        EXPECT_TRUE(second.open(file, &error)) << error;
        second.abandon();
        EXPECT_EQ(read_file(file), "first's bytes");
    }

    // Another program holding the temporary, then killed while it writes.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        FileReplace holder;
        std::string why;
        if (!holder.open(file, &why)) ::_exit(1);
        std::fputs("never finished", holder.file());
        std::fflush(holder.file());
        const char one = 1;
        if (::write(ready[1], &one, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    {
        FileReplace other;
        EXPECT_FALSE(other.open(file, &error));
        EXPECT_NE(error.find("is in use"), std::string::npos) << error;
        EXPECT_EQ(read_file(file + ".new"), "never finished");  // not removed from under it
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Its leftover holds no lock now: the next save replaces it and the file.
    ASSERT_TRUE(fs_replace_file(file, std::string_view("after the crash"), &error)) << error;
    EXPECT_EQ(read_file(file), "after the crash");
    EXPECT_FALSE(fs::exists(file + ".new"));
}

// A temporary taken away or replaced while it is written (by hand, or by a program that does not
// lock it) is never renamed over the file: the commit says so and the earlier file stays.
TEST(FileReplace, ATemporaryReplacedWhileWrittenIsNotPutInPlace) {
    TempDir dir;
    const std::string file = dir / "group.zqg";
    write_file(file, "earlier");
    std::string error;
    for (const bool put_another : {false, true}) {
        SCOPED_TRACE(put_another ? "another file put there" : "removed");
        FileReplace out;
        ASSERT_TRUE(out.open(file, &error)) << error;
        std::fputs("new bytes", out.file());
        fs::remove(file + ".new");
        if (put_another) write_file(file + ".new", "");
        EXPECT_FALSE(out.commit(&error));
        EXPECT_EQ(error, "its temporary file " + file + ".new was removed or replaced while it was written");
        EXPECT_EQ(read_file(file), "earlier");
        EXPECT_EQ(fs::exists(file + ".new"), put_another);  // another's file is not ours to remove
        fs::remove(file + ".new");
    }
}

// A temporary left in a shared folder (sticky, open to all) by another user cannot be removed by
// the next saver: the refusal says so, not that another program is saving the file, and the
// leftover stays as it is.
TEST(FileReplace, ALeftoverThatCannotBeRemovedIsNamedAsSuch) {
    TempDir dir;
    const std::string shared = dir / "shared";
    fs::create_directories(shared);
    const std::string file = shared + "/kvlsfx.ini";
    write_file(file + ".new", "another user's leftover");
    ::chmod(dir.path().c_str(), 0755);
    // As an ordinary user: the folder is shared and the leftover is the test user's. Run as an
    // ordinary user, the test has no other user: its folder is made read-only instead.
    ::chmod(shared.c_str(), ::geteuid() == 0 ? 01777 : 0555);
    const std::string error = as_ordinary_user([&] {
        std::string why;
        return fs_replace_file(file, std::string_view("new"), &why) ? std::string("saved") : why;
    });
    ::chmod(shared.c_str(), 0755);
    if (error == testsupport::kCannotDropPrivileges) GTEST_SKIP() << error;
    EXPECT_EQ(error.rfind("its temporary file " + file + ".new is left over from another save and cannot be removed (", 0), 0u)
        << error;
    EXPECT_EQ(read_file(file + ".new"), "another user's leftover");
    EXPECT_FALSE(fs::exists(file));
}

// A leftover is removed only under its lock. A write-only temporary (the mode of the write-only
// file it replaces) that another saver holds is that saver's: refused as in use, never removed;
// once let go it is removed and the save goes through. One that cannot be opened at all cannot be
// locked: it stays, and the refusal names it and the reason.
TEST(FileReplace, ALeftoverIsRemovedOnlyUnderItsLock) {
    TempDir dir;
    const std::string shared = dir / "shared";
    fs::create_directories(shared);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(shared.c_str(), 01777);
    const std::string file = shared + "/kvlconfig.ini";
    const std::string seen = as_ordinary_user([&] {
        std::string told;
        write_file(file, "earlier");
        ::chmod(file.c_str(), 0200);
        // Another saver, midway: its write-only temporary, locked.
        write_file(file + ".new", "half written");
        ::chmod((file + ".new").c_str(), 0200);
        const int held = ::open((file + ".new").c_str(), O_WRONLY | O_CLOEXEC);
        if (held < 0 || ::flock(held, LOCK_EX | LOCK_NB) != 0) return std::string("cannot hold the temporary");
        std::string why;
        told += (fs_replace_file(file, std::string_view("second"), &why) ? "saved" : why) + "\n";
        told += std::string(::access((file + ".new").c_str(), F_OK) == 0 ? "kept" : "removed") + "\n";
        ::close(held);
        told += (fs_replace_file(file, std::string_view("third"), &why) ? "saved" : why) + "\n";
        // A leftover nobody can open.
        write_file(file + ".new", "left");
        ::chmod((file + ".new").c_str(), 0);
        told += (fs_replace_file(file, std::string_view("fourth"), &why) ? "saved" : why) + "\n";
        told += std::string(::access((file + ".new").c_str(), F_OK) == 0 ? "kept" : "removed") + "\n";
        return told;
    });
    if (seen == testsupport::kCannotDropPrivileges) GTEST_SKIP() << seen;
    EXPECT_EQ(seen, "its temporary file " + file + ".new is in use by another program saving it\nkept\nsaved\n"
                    "its temporary file " + file + ".new is left over and cannot be opened to take its lock "
                    "(Permission denied)\nkept\n");
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(read_file(file), "third");
}

}  // namespace
