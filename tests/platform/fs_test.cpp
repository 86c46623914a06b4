/*
 * Checks the layer that lets names written with backslashes, drive letters and any letter case
 * reach files on a case-sensitive disk. Each FsTest test builds the same small tree in a temporary
 * folder and compares what a lookup, search or query returns with the spelling, size and count
 * stored there. A file added to that tree therefore changes what the search test must expect. The
 * wildcard table works on plain strings and needs no tree.
 */
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <set>

#include "support/support.h"

using namespace plat;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

class FsTest : public ::testing::Test {
protected:
    // Later tests lean on these contents: "ship" gives the size 4 and "station" the size 7, and
    // the five Scenarios files are what the *.* search has to count.
    void SetUp() override {
        write_file(dir / "Data/Models/Ship.3D", "ship");
        write_file(dir / "Data/Models/station.3d", "station");
        write_file(dir / "Data/Scenarios/First.DES", "des");
        write_file(dir / "Data/Scenarios/second.des", "des");
        write_file(dir / "Data/Scenarios/readme", "plain");
        write_file(dir / "Data/Scenarios/a1.txt", "x");
        write_file(dir / "Data/Scenarios/a22.txt", "x");
    }
    TempDir dir;
};

TEST_F(FsTest, ResolvesNamesCaseInsensitivelyThroughSeveralFolders) {
    auto p = fs_resolve(dir.path() + "\\DATA\\models\\SHIP.3d");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, dir / "Data/Models/Ship.3D");
    EXPECT_EQ(testsupport::read_file(*p), "ship");

    p = fs_resolve(dir.path() + "/data/MODELS/Station.3D");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, dir / "Data/Models/station.3d");
}

TEST_F(FsTest, MissingComponentGivesNothing) {
    EXPECT_FALSE(fs_resolve(dir.path() + "\\Data\\Nope\\Ship.3d"));
    EXPECT_FALSE(fs_resolve(dir.path() + "\\Data\\Models\\ship.3dx"));
    EXPECT_FALSE(fs_resolve(""));
}

TEST_F(FsTest, ExactNameWinsOverCaseVariant) {
    // Makes a second file beside Ship.3D, which needs a case-sensitive disk; where case is ignored
    // this would overwrite Ship.3D.
    write_file(dir / "Data/Models/ship.3d", "lower");
    EXPECT_EQ(*fs_resolve(dir.path() + "/Data/Models/ship.3d"), dir / "Data/Models/ship.3d");
    EXPECT_EQ(*fs_resolve(dir.path() + "/Data/Models/Ship.3D"), dir / "Data/Models/Ship.3D");
}

TEST_F(FsTest, RelativeNamesResolveFromTheWorkingFolder) {
    testsupport::ScopedCwd cwd(dir.path());
    auto p = fs_resolve("data\\scenarios\\FIRST.des");
    ASSERT_TRUE(p);
    // The answer stays relative, with the stored spelling, and is not turned into an absolute
    // path.
    EXPECT_EQ(*p, "Data/Scenarios/First.DES");
    FILE* f = fs_fopen(".\\DATA\\Scenarios\\README", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST_F(FsTest, CreateKeepsNewLastComponentAndReusesExistingCaseVariant) {
    auto p = fs_resolve_for_create(dir.path() + "\\DATA\\models\\New.txt");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, dir / "Data/Models/New.txt");
    p = fs_resolve_for_create(dir.path() + "\\data\\models\\SHIP.3d");
    EXPECT_EQ(*p, dir / "Data/Models/Ship.3D");
    EXPECT_FALSE(fs_resolve_for_create(dir.path() + "\\nofolder\\x.txt"));

    // No written.TXT exists yet, so opening for writing keeps the caller's spelling for the last
    // part, while MODELS still leads to the stored Models.
    FILE* f = fs_fopen(dir.path() + "\\data\\MODELS\\written.TXT", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    std::fclose(f);
    EXPECT_EQ(testsupport::read_file(dir / "Data/Models/written.TXT"), "hello");
}

TEST_F(FsTest, DriveLettersMapToConfiguredFolders) {
    fs_set_drive_root('q', dir.path());
    auto p = fs_resolve("Q:\\data\\models\\ship.3d");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, dir / "Data/Models/Ship.3D");
    // The drive setting is shared by the whole process, so Q: must not go on pointing at a folder
    // that goes with this test.
    fs_set_drive_root('q', "");
    EXPECT_EQ(fs_native_separators("c:\\x\\y"), "/x/y");
}

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool match;
};

TEST(FsWildcard, FollowsWindowsRules) {
    // A dot before a final star may match nothing, so ship.* takes ship; the dot in *.des must be
    // present, so des is refused.
    const WildcardCase cases[] = {
        {"*.*", "readme", true},
        {"*.*", "ship.3d", true},
        {"*", "a.b.c", true},
        {"*.des", "FIRST.DES", true},
        {"*.des", "first.desx", false},
        {"*.DES", "x.des", true},
        {"*.des", "des", false},
        {"a?.txt", "a1.txt", true},
        {"a?.txt", "a22.txt", false},
        {"a?.txt", "a.txt", true},   // '?' may stand for nothing before a dot
        {"a??", "a1", true},          // ... or at the end
        {"?", "", true},
        {"ship.*", "ship", true},
        {"ship.*", "ship.3d", true},
        {"*.", "readme", true},
        {"*.", "readme.txt", false},
        {"s*n.3d", "station.3d", true},
        {"s*n.3d", "ship.3d", false},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b*", "xxbxxaxx", false},
        {"reslib?a.res", "RESLIB1A.RES", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// A set keeps the comparison free of the order in which the folder is read. The first call already
// fills fd, hence the loop that inserts before it asks for the next match.
std::set<std::string> find_all(const std::string& pattern) {
    std::set<std::string> names;
    FindData fd;
    FindPtr h = fs_find_first(pattern, fd);
    if (!h) return names;
    do names.insert(fd.name);
    while (fs_find_next(h.get(), fd));
    return names;
}

TEST_F(FsTest, FindFirstNextListsMatchesInAFolderResolvedWithoutCase) {
    EXPECT_EQ(find_all(dir.path() + "\\DATA\\SCENARIOS\\*.des"), (std::set<std::string>{"First.DES", "second.des"}));
    EXPECT_EQ(find_all(dir.path() + "\\data\\scenarios\\*.*").size(), 5u);
    // Only the two real folders come back, so the entries . and .. must not be listed.
    EXPECT_EQ(find_all(dir.path() + "\\data\\*.*"), (std::set<std::string>{"Models", "Scenarios"}));
    EXPECT_TRUE(find_all(dir.path() + "\\data\\scenarios\\*.xyz").empty());
    EXPECT_TRUE(find_all(dir.path() + "\\missing\\*.*").empty());
}

TEST_F(FsTest, FindReportsSizeTimeAndFolders) {
    ASSERT_TRUE(fs_set_file_time(dir.path() + "/data/models/ship.3d", 1234567890));
    FindData fd;
    FindPtr h = fs_find_first(dir.path() + "/data/models/SHIP.*", fd);
    ASSERT_TRUE(h);
    EXPECT_EQ(fd.name, "Ship.3D");
    EXPECT_EQ(fd.size, 4u);
    EXPECT_EQ(fd.write_time, 1234567890);
    EXPECT_FALSE(fd.is_directory);
    EXPECT_FALSE(fs_find_next(h.get(), fd));

    h = fs_find_first(dir.path() + "/data/MOD*", fd);
    ASSERT_TRUE(h);
    EXPECT_TRUE(fd.is_directory);
}

TEST_F(FsTest, FileQueriesOnMissingFiles) {
    EXPECT_FALSE(fs_file_size(dir / "none"));
    EXPECT_FALSE(fs_file_time(dir / "none"));
    // Setting a time must not create the file: the fs_remove that follows would then succeed.
    EXPECT_FALSE(fs_set_file_time(dir / "none", 5));
    EXPECT_FALSE(fs_remove(dir / "none"));
    EXPECT_EQ(fs_file_size(dir.path() + "/DATA/MODELS/STATION.3D"), 7u);
    EXPECT_TRUE(fs_is_directory(dir.path() + "/data"));
    EXPECT_TRUE(fs_make_directory(dir.path() + "/data/NewDir"));
    EXPECT_TRUE(fs_is_directory(dir.path() + "/DATA/newdir"));
}

}  // namespace
