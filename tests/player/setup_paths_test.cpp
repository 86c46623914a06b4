// The install settings file's [setup] section, the data file search over the home and CD
// folders, and the two text utilities.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fs.h"
#include "player/pl_log.h"
#include "player/setup_paths.h"
#include "support/support.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;

// Each row is written as kvlsetup.ini in a folder of its own that is made the current one. An
// accepted row must return 0 and leave no debug log; a refused one must return 1 and log its
// message.
TEST(SetupFile, TheSectionHeaderAndBothKeysAreNeeded) {
    struct Case {
        const char* ini;
        const char* message;  // "" when accepted
        const char* home;
        const char* cd;
    };
    const Case cases[] = {
        {"[setup]\nhome=.\\\ncdrom=D\n", "", ".\\", "D:\\"},
        {"[SETUP]\ncdrom=e:\\\nhome=c:\\kvl\n", "", "c:\\kvl", "e:\\"},          // header in capitals
        {"[setup]\r\nhome=x\r\ncdrom=F\r\n", "", "x", "F:\\"},                  // CRLF line ends
        {"[setup]\rhome=x\rcdrom=F\r", "", "x", "F:\\"},                           // CR line ends (classic Mac)
        {"[other]\nhome=y\n[setup]\nhome=x\ncdrom=D\n", "", "x", "D:\\"},
        {"[setup] \nhome=x\ncdrom=D\n", "kvlsetup.ini missing [setup]", "", ""},  // trailing blank
        {"[setup]\nhome=.\\\n", "Invalid cdrom= entry in kvlsetup.ini", "", ""},
        {"[setup]\nhome=x\ncdrom=\n", "Invalid cdrom= entry in kvlsetup.ini", "", ""},  // empty value
        {"[setup]\ncdrom=D\n[more]\nhome=x\n", "Invalid home= entry in kvlsetup.ini", "", ""},
        {"[setup]\ncdrom=D\ncdrom=E\nhome=x\n", "Invalid home= entry in kvlsetup.ini", "", ""},  // two key lines taken
        {"[setup]\nHOME=x\ncdrom=D\n", "Invalid home= entry in kvlsetup.ini", "", ""},  // keys are case-sensitive
    };
    for (const Case& c : cases) {
        // Made anew for every row, because a log left by a refused row would break the checks of
        // the rows after it. cwd is declared after dir and so is destroyed before it.
        testsupport::TempDir dir;
        testsupport::ScopedCwd cwd(dir.path());
        write_file(dir.path() + "/kvlsetup.ini", c.ini);
        const bool accepted = *c.message == 0;
        EXPECT_EQ(setup_paths_load(), accepted ? 0 : 1) << c.ini;
        if (accepted) {
            EXPECT_EQ(home_folder(), c.home) << c.ini;
            EXPECT_EQ(cdrom_folder(), c.cd) << c.ini;
            EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + kGeneralDebugLog)) << c.ini;
        } else {
            // The whole log is compared, so a second message for the same file would fail the row
            // too.
            EXPECT_EQ(read_file(dir.path() + "/" + kGeneralDebugLog), std::string(c.message) + "\n") << c.ini;
        }
    }
    testsupport::TempDir empty;
    testsupport::ScopedCwd cwd(empty.path());
    EXPECT_EQ(setup_paths_load(), 1);
    EXPECT_EQ(read_file(empty.path() + "/" + kGeneralDebugLog), "Missing KVLSETUP.INI\n");
    setup_paths_free();
}

// A home= line is read whole, however long: the folder it names is the one used, never a shorter
// one cut from it. A home= that names no folder the game can use says why.
TEST(SetupFile, ALongHomeIsReadWholeAndAnUnusableOneSaysWhy) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    // 200 characters and more: "careers\" and folders of 40 letters.
    std::string home = "careers";
    // Five times a backslash and 40 letters after the 7 of "careers" gives 7 + 5 * 41 = 212
    // characters.
    for (char c : std::string("abcde")) home += "\\" + std::string(40, c);
    std::string native = dir.path() + "/careers";
    for (char c : std::string("abcde")) native += "/" + std::string(40, c);
    std::filesystem::create_directories(native);
    // A shorter part of the long path is a folder as well, so a name cut at a separator would
    // still exist. Only comparing the whole name, and finding a file that lies in the deepest
    // folder, shows that nothing was lost.
    std::filesystem::create_directories(dir.path() + "/careers/" + std::string(40, 'a') + "/" + std::string(40, 'b'));
    write_file(dir.path() + "/kvlsetup.ini", "[setup]\r\nhome=" + home + "\\\r\ncdrom=D\r\n");
    ASSERT_GT(home.size(), 200u);
    ASSERT_EQ(setup_paths_load(), 0);
    EXPECT_EQ(home_folder(), home + "\\");
    EXPECT_EQ(home_folder_problem(), "");
    write_file(native + "/both.dat", std::string("h"));
    // The home folder already ends in a backslash here, and the file name is joined to it without
    // a second one.
    EXPECT_EQ(data_file_locate("both.dat"), std::optional<std::string>(home + "\\both.dat"));

    write_file(dir.path() + "/plain", "x");
    const std::pair<std::string, const char*> cases[] = {
        {home + "\\nothere", "no such folder"},
        {"plain", "it is not a folder"},
        {std::string(70000, 'x'), "no such folder"},  // past any name the system takes
    };
    // An unusable home does not make the load fail: it still returns 0, and the reason has to be
    // asked for separately.
    for (const auto& [value, why] : cases) {
        write_file(dir.path() + "/kvlsetup.ini", "[setup]\nhome=" + value + "\ncdrom=D\n");
        ASSERT_EQ(setup_paths_load(), 0);
        EXPECT_EQ(home_folder_problem(), why) << value.substr(0, 40);
    }
    setup_paths_free();
}

TEST(SetupFile, DataFilesAreLookedForInTheHomeFolderThenOnTheCd) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    std::filesystem::create_directories(dir.path() + "/home");
    std::filesystem::create_directories(dir.path() + "/cd");
    // The drive is set up as a lower-case q while the settings name a capital Q, so the search
    // must match drive letters in either case.
    plat::fs_set_drive_root('q', dir.path() + "/cd");
    write_file(dir.path() + "/kvlsetup.ini", std::string("[setup]\nhome=home\\\ncdrom=Q\n"));
    ASSERT_EQ(setup_paths_load(), 0);
    write_file(dir.path() + "/home/both.dat", std::string("h"));
    write_file(dir.path() + "/cd/both.dat", std::string("c"));
    write_file(dir.path() + "/cd/cdonly.dat", std::string("c"));
    EXPECT_EQ(data_file_locate("both.dat"), std::optional<std::string>("home\\both.dat"));
    EXPECT_EQ(data_file_locate("cdonly.dat"), std::optional<std::string>("Q:\\cdonly.dat"));
    EXPECT_EQ(data_file_locate("none.dat"), std::nullopt);
    setup_paths_free();
    // The drive root outlives the test, so it is pointed away from the temporary folder.
    plat::fs_set_drive_root('q', "/");
}

TEST(TextUtilities, TrailingBlanksAndIntegerTexts) {
    struct Trim {
        std::string text;
        int position;
        int kept;
        std::string left;
    };
    // Position and result are indexes, not lengths: "AB  " from 3 passes two blanks and stops at
    // the B, index 1, and -1 means nothing is left. The last row also stops at 1 but keeps its
    // blanks, so the text may not be ended at the result plus one unless a blank was passed.
    const Trim trims[] = {
        {"AB  ", 3, 1, "AB"},
        {"AB\t\r\n", 4, 1, "AB"},
        {"AB\xe9\xff", 3, 1, "AB"},  // bytes 128-255 count as blanks
        {"   ", 2, -1, ""},
        {"A B", 2, 2, "A B"},
        {"AB  ", 1, 1, "AB  "},      // from the position down only
    };
    for (const Trim& t : trims) {
        std::string buffer = t.text;
        EXPECT_EQ(trim_trailing_blanks(buffer.data(), t.position), t.kept) << t.text;
        // Read through c_str() because the string's size does not change when the text in it is
        // ended earlier.
        EXPECT_EQ(std::string(buffer.c_str()), t.left) << t.text;
    }
    // The result is -1 for an accepted text, the empty one included, and otherwise the index of
    // the first character that does not fit. A sign fits only at index 0, so "4-2" gives 1.
    const std::pair<const char*, int> integers[] = {{"-42", -1}, {"+7", -1}, {"", -1}, {"4-2", 1},
                                                    {"x", 0},    {"12a", 2}, {"--1", 1}, {"1 ", 1}};
    for (const auto& [text, result] : integers) EXPECT_EQ(integer_text_check(text), result) << text;
}

// The size is tested before the line is added: a log of exactly 16384 bytes still takes "kept" and
// its line end and grows to 16389.
TEST(DebugLog, ALogAbove16KBIsStartedAfreshAndOneAtTheLimitIsKept) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    write_file(dir.path() + "/" + kGeneralDebugLog, std::string(16384, 'x'));
    debug_log_write("kept");
    EXPECT_EQ(read_file(dir.path() + "/" + kGeneralDebugLog), std::string(16384, 'x') + "kept\n");
    write_file(dir.path() + "/" + kGeneralDebugLog, std::string(20000, 'x'));
    debug_log_write("new");
    EXPECT_EQ(read_file(dir.path() + "/" + kGeneralDebugLog), "new\n");
}

}  // namespace
