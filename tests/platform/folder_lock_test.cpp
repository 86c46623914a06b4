// One running copy per folder: a second taker is refused with the holder's name; the lock goes
// with its holder, however the holder ends.
#include "platform/folder_lock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/support.h"

using plat::FolderLock;
using testsupport::TempDir;

namespace {

TEST(FolderLock, ASecondTakerIsRefusedWithTheHoldersNameUntilTheHolderLetsGo) {
    TempDir dir;
    FolderLock first, second;
    std::string holder, error;
    ASSERT_TRUE(first.take(dir.path(), "kvl.lock", "kvl", &holder, &error)) << error;
    EXPECT_TRUE(first.held());
    EXPECT_EQ(testsupport::read_file(dir / "kvl.lock"), "kvl " + std::to_string(::getpid()) + "\n");
    EXPECT_FALSE(second.take(dir.path(), "kvl.lock", "kvl", &holder, &error));
    EXPECT_EQ(holder, "kvl " + std::to_string(::getpid()));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_TRUE(second.take(dir.path(), "kvl.lock", "kvl", &holder, &error)) << error;
    // A folder where no lock file can be made: the reason, no holder.
    EXPECT_FALSE(first.take(dir / "no/such/folder", "kvl.lock", "kvl", &holder, &error));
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
        const char said = held.take(dir.path(), "kvl.lock", "kvl", &holder, &error) ? '1' : '0';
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
    EXPECT_FALSE(mine.take(dir.path(), "kvl.lock", "kvl", &holder, &error));
    EXPECT_EQ(holder, "kvl " + std::to_string(child));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(std::filesystem::exists(dir / "kvl.lock"));
    EXPECT_TRUE(mine.take(dir.path(), "kvl.lock", "kvl", &holder, &error)) << error;
}

}  // namespace
