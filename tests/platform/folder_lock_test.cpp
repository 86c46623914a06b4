// One running copy per folder: a second taker is refused with the holder's name; the lock goes
// with its holder, however the holder ends.
#include "platform/folder_lock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/support.h"

using plat::FolderLock;
using Take = plat::FolderLock::Take;
using testsupport::TempDir;

namespace {

TEST(FolderLock, ASecondTakerIsRefusedWithTheHoldersNameUntilTheHolderLetsGo) {
    TempDir dir;
    FolderLock first, second;
    std::string holder, error;
    ASSERT_EQ(first.take(dir.path(), "kvl.lock", "kvl", &holder, &error), Take::Taken) << error;
    EXPECT_TRUE(first.held());
    EXPECT_EQ(testsupport::read_file(dir / "kvl.lock"), "kvl " + std::to_string(::getpid()) + "\n");
    EXPECT_EQ(second.take(dir.path(), "kvl.lock", "kvl", &holder, &error), Take::Held);
    EXPECT_EQ(holder, "kvl " + std::to_string(::getpid()));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.take(dir.path(), "kvl.lock", "kvl", &holder, &error), Take::Taken) << error;
    // A folder where no lock file can be made: the reason, no holder.
    EXPECT_EQ(first.take(dir / "no/such/folder", "kvl.lock", "kvl", &holder, &error), Take::NoLock);
    EXPECT_EQ(holder, "");
    EXPECT_NE(error.find("no/such/folder/kvl.lock: "), std::string::npos) << error;
}

// Another process holds the folder: it is named; once it is killed (no orderly end) the folder is
// free, though the lock file stays.
TEST(FolderLock, AKilledHolderLeavesNoLock) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock held;
        std::string holder, error;
        const char said = held.take(dir.path(), "kvl.lock", "kvl", &holder, &error) == Take::Taken ? '1' : '0';
        if (::write(ready[1], &said, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(said, '1');
    FolderLock mine;
    std::string holder, error;
    EXPECT_EQ(mine.take(dir.path(), "kvl.lock", "kvl", &holder, &error), Take::Held);
    EXPECT_EQ(holder, "kvl " + std::to_string(child));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(std::filesystem::exists(dir / "kvl.lock"));
    EXPECT_EQ(mine.take(dir.path(), "kvl.lock", "kvl", &holder, &error), Take::Taken) << error;
}

// A lock file that is something else, in a folder that can be written to, is refused with its
// path and the reason: taking it as an unwritable folder would let a second copy run beside the
// first. Nothing is written through a link.
TEST(FolderLock, ALockFileThatIsNoPlainFileIsRefusedInAWritableFolder) {
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& lock, const std::filesystem::path& dir);
        const char* why;
    };
    const Case cases[] = {
        {"a folder", [](const auto& lock, const auto&) { std::filesystem::create_directory(lock); }, "a folder has its name"},
        {"a dangling link", [](const auto& lock, const auto& dir) { std::filesystem::create_symlink(dir / "gone", lock); },
         "it is a symbolic link"},
        {"a link to a file", [](const auto& lock, const auto& dir) {
             testsupport::write_file(dir / "target", "kept\n");
             std::filesystem::create_symlink(dir / "target", lock);
         }, "it is a symbolic link"},
        {"a FIFO", [](const auto& lock, const auto&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); },
         "it is not a plain file (a device, a pipe or a socket)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::filesystem::path lock = dir / "kvl.lock";
        c.make(lock, dir.path());
        FolderLock taker;
        std::string holder, error;
        EXPECT_EQ(taker.take(dir.path(), "kvl.lock", "kvl", &holder, &error), Take::Unusable) << c.what;
        EXPECT_EQ(error, lock.string() + ": " + c.why) << c.what;
        EXPECT_FALSE(taker.held()) << c.what;
        if (std::filesystem::exists(dir / "target")) EXPECT_EQ(testsupport::read_file(dir / "target"), "kept\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "gone")) << c.what;
    }
    // A read-only lock file in a writable folder (as root it is opened all the same).
    if (::geteuid() != 0) {
        TempDir dir;
        testsupport::write_file(dir / "kvl.lock", "");
        std::filesystem::permissions(dir / "kvl.lock", std::filesystem::perms::owner_read);
        FolderLock taker;
        std::string holder, error;
        EXPECT_EQ(taker.take(dir.path(), "kvl.lock", "kvl", &holder, &error), Take::Unusable);
        EXPECT_NE(error.find("kvl.lock: Permission denied"), std::string::npos) << error;
    }
}

// A folder that cannot be written to has no lock, and nothing in the way counts against it.
TEST(FolderLock, AFolderThatCannotBeWrittenToGoesWithoutTheLock) {
    if (::geteuid() == 0) GTEST_SKIP() << "a privileged user writes to any folder";
    TempDir dir;
    std::filesystem::create_directory(dir / "game");
    std::filesystem::create_directory(dir / "game/kvl.lock");
    std::filesystem::permissions(dir / "game", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    FolderLock taker;
    std::string holder, error;
    EXPECT_EQ(taker.take(dir / "game", "kvl.lock", "kvl", &holder, &error), Take::NoLock);
    std::filesystem::permissions(dir / "game", std::filesystem::perms::owner_all);
}

}  // namespace
