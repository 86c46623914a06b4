/*
 * Feeds small texts and files to the language table and reads the answers back through
 * text_lookup, which returns the caller's own pointer when a key is not there. The first tests
 * hand text straight to language_parse and look at values, line joining, merging and the shape of
 * the tree; the later ones write files into a temporary folder, make it the current one and load
 * or probe them by language number. The table is shared by the whole process, so the fixture
 * clears it before each test and frees it after, and loops that need a fresh table free it again
 * between cases.
 */
#include "core/language.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/file_open.h"
#include "support/odd_files.h"
#include "support/support.h"

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { language_clear(); }
    void TearDown() override { language_free(); }
    // Returns the number of entries read. The length goes along explicitly, so the text may hold
    // NUL bytes when the caller's view covers them.
    int parse(std::string_view text) { return language_parse(text.data(), text.size()); }
};

// A delimiter that opens a value ends it at its next occurrence, and the words after it are
// dropped. Bars are expected both ways: HUD_H loses them, while MENU_I keeps its whole list of
// items. The last case shows that a key ends at the first space and not at a tab, so the tab and
// the x belong to the key.
TEST_F(LanguageTest, ValuesDelimitersAndTrimming) {
    struct Case {
        const char* line;
        const char* key;
        const char* text;
    } cases[] = {
        {"HUD_A \"quoted text\" and more words\n", "HUD_A", "quoted text"},
        {"HUD_B plain text  \t \n", "HUD_B", "plain text"},
        {"HUD_C    \n", "HUD_C", ""},
        {"HUD_D \t  'single' x\n", "HUD_D", "single"},
        {"HUD_E /slashed/ x\n", "HUD_E", "slashed"},
        {"HUD_F \\back\\ x\n", "HUD_F", "back"},
        {"HUD_G `tick` x\n", "HUD_G", "tick"},
        {"HUD_H |between bars| after\n", "HUD_H", "between bars"},
        {"MENU_I |Title|Item one|Item two  \n", "MENU_I", "|Title|Item one|Item two"},
        {"HUD_J \"no closing quote\n", "HUD_J", "no closing quote"},
        {"HUD_K a\\b c\n", "HUD_K", "a\\b c"},
        {"HUD_L 100%s %d%n\n", "HUD_L", "100%s %d%n"},
        {"HUD_M \"\"\n", "HUD_M", ""},
        {"HUD_N\tx y\n", "HUD_N\tx", "y"},
    };
    for (const auto& c : cases) {
        // Without this, the keys of earlier cases would stay in the table next to the one under
        // test.
        language_free();
        EXPECT_EQ(parse(c.line), 1) << c.line;
        // A missing key would come back as its own name, so the empty text expected for HUD_C and
        // HUD_M proves that the key was stored with an empty value.
        EXPECT_STREQ(text_lookup(c.key), c.text) << c.line;
    }
}

TEST_F(LanguageTest, LogicalLines) {
    const char* text =
        "# a remark\n"
        " INDENTED not a key\n"
        "\tTABBED not a key\n"
        "\n"
        "NOVALUE\n"
        "JOINED first \\\nsecond\n"
        "BLOCK one {dropped {nested} text} two\n"
        "SPLIT begin {block runs\n on} end\n"
        "BLOCKCONT a {x\\\ny} b\n"
        "CRLF windows line\r\n"
        "CRJOIN a \\\r\nb\r\n"
        "NUL before\0after\n"
        "LAST no line end";
    // The text holds a NUL after "before", where strlen stops. The second strlen measures the part
    // behind it and the 1 counts the NUL itself; with a single strlen the reader would never see
    // "after" or the LAST line.
    language_parse(text, std::strlen(text) + std::strlen(text + std::strlen(text) + 1) + 1);
    EXPECT_STREQ(text_lookup("JOINED"), "first second");
    // Nested braces are counted, so the block ends at the second closing brace. The spaces on both
    // sides of it stay, hence two in a row.
    EXPECT_STREQ(text_lookup("BLOCK"), "one  two");
    // The block ends at the line end; the next physical line continues the value.
    EXPECT_STREQ(text_lookup("SPLIT"), "begin  on} end");
    // Here a backslash joins the two lines, so the block runs on across the break and closes at
    // its brace, unlike in SPLIT.
    EXPECT_STREQ(text_lookup("BLOCKCONT"), "a  b");
    EXPECT_STREQ(text_lookup("CRLF"), "windows line");
    // The backslash still joins when a carriage return stands between it and the line feed.
    EXPECT_STREQ(text_lookup("CRJOIN"), "a b");
    EXPECT_STREQ(text_lookup("NUL"), "before");
    // None of these became a key: the line starts with a blank or '#', has no space after the key
    // (NOVALUE), lacks a line end (LAST), or follows a NUL (after).
    for (const char* missing : {"INDENTED", "TABBED", "NOVALUE", "#", "LAST", "after"})
        EXPECT_STREQ(text_lookup(missing), missing) << missing;
}

TEST_F(LanguageTest, LongLinesAreCutAt1023Characters) {
    // "LONG " takes 5 characters and the run of x 1018, which makes 1023. What follows is read as
    // a new line, so REST becomes a key of its own.
    std::string line = "LONG " + std::string(1018, 'x') + "REST tail\n";
    parse(line);
    EXPECT_EQ(std::string(text_lookup("LONG")), std::string(1018, 'x'));
    EXPECT_STREQ(text_lookup("REST"), "tail");
}

TEST_F(LanguageTest, DuplicateKeysKeepTheFirstSpellingAndTheLastText) {
    // The result counts entries read, not distinct keys: the two spellings of Menu_Quit share one
    // node but count twice.
    EXPECT_EQ(parse("Menu_Quit first\nHUD_X x\nMENU_QUIT second\n"), 3);
    EXPECT_STREQ(text_lookup("Menu_Quit"), "second");
    const char* asked = "MENU_QUIT";
    // Merging ignores case but lookup does not. Only the first spelling finds the text; the other
    // gets its own pointer back.
    EXPECT_EQ(text_lookup(asked), asked);
    // Loading again merges: known keys take the new text, new keys are added.
    parse("HUD_X replaced\nhud_y added\nmenu_quit third\n");
    EXPECT_STREQ(text_lookup("HUD_X"), "replaced");
    EXPECT_STREQ(text_lookup("hud_y"), "added");
    EXPECT_STREQ(text_lookup("Menu_Quit"), "third");
}

TEST_F(LanguageTest, MissingKeysAndEmptyTablesAnswerWithTheKey) {
    const char* key = "HUD_NOTHING";
    // This compares pointers, not characters: a caller can tell a missing key by getting back the
    // very pointer it passed.
    EXPECT_EQ(text_lookup(key), key);
    EXPECT_EQ(text_lookup(nullptr), nullptr);
    parse("");
    EXPECT_EQ(language_root(), nullptr);
    EXPECT_EQ(text_lookup(key), key);
}

// Checks the search order by narrowing bounds: going to the lesser side makes this node's key the
// upper limit, going to the greater side the lower one. A null bound means no limit yet. The
// comparisons are strict, so a repeated key fails as well. The count and the greatest depth add up
// over the whole walk, so the caller starts them at 0.
void check_tree(const LanguageNode* n, const std::string* low, const std::string* high, int& count, int depth, int& max_depth) {
    if (!n) return;
    ++count;
    max_depth = std::max(max_depth, depth);
    if (low) EXPECT_GT(n->key, *low);
    if (high) EXPECT_LT(n->key, *high);
    check_tree(n->lesser.get(), low, &n->key, count, depth + 1, max_depth);
    check_tree(n->greater.get(), &n->key, high, count, depth + 1, max_depth);
}

TEST_F(LanguageTest, TableIsABalancedSearchTree) {
    for (int n : {1, 2, 3, 4, 5, 17, 1000}) {
        language_free();
        std::string text;
        // Multiplying by 7919 modulo 100003 scatters the keys without repeating one, as the two
        // numbers share no factor: i = 12 gives 95028, i = 13 gives 2944. The entries thus arrive
        // in no sorted order.
        for (int i = n; i > 0; --i) text += "KEY_" + std::to_string(i * 7919 % 100003) + " text " + std::to_string(i) + "\n";
        EXPECT_EQ(parse(text), n);
        int count = 0, depth = 0;
        check_tree(language_root(), nullptr, nullptr, count, 1, depth);
        EXPECT_EQ(count, n);
        // Finds the least number of levels that can hold n nodes: 17 needs 5, as 1 << 5 is the
        // first power above it. The tree may be one level deeper.
        int bound = 1;
        while ((1 << bound) <= n) ++bound;
        EXPECT_LE(depth, bound + 1) << n;
        for (int i = 1; i <= n; ++i) {
            const std::string key = "KEY_" + std::to_string(i * 7919 % 100003);
            EXPECT_EQ(text_lookup(key.c_str()), "text " + std::to_string(i));
        }
    }
}

TEST_F(LanguageTest, LoadsLanguageFilesByNumber) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    EXPECT_STREQ(language_file_name(0), "ENGLISH.LNG");
    EXPECT_STREQ(language_file_name(2), "FRENCH.LNG");
    EXPECT_STREQ(language_file_name(9), "LANG9.LNG");
    // Numbers outside 0 to 9 fall back to English, which is why loading number 42 below reads the
    // English file.
    EXPECT_STREQ(language_file_name(10), "ENGLISH.LNG");
    EXPECT_STREQ(language_file_name(-1), "ENGLISH.LNG");

    std::string error;
    EXPECT_FALSE(language_load(1, &error));
    EXPECT_EQ(error, "Cannot load GERMAN.LNG");
    // A name that is there but leads to no file is named as such, not as a missing file.
    std::filesystem::create_symlink(dir / "gone.lng", dir / "ENGLISH.LNG");
    EXPECT_FALSE(language_load(0, &error));
    EXPECT_EQ(error, "Cannot load ENGLISH.LNG: it is a symbolic link that leads to no file");
    // The dangling link has to go, or its exact name would stand beside the file written next.
    std::filesystem::remove(dir / "ENGLISH.LNG");

    // The name differs in case from ENGLISH.LNG, so the load succeeds only if it finds files
    // regardless of case.
    testsupport::write_file(dir / "English.lng", "MAINLOOP_HELLO Hello\nHUD_TWO \"two\"\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(language_load(42, &error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tokens Read: 2\n");
    EXPECT_STREQ(text_lookup("MAINLOOP_HELLO"), "Hello");
}

// A language file without a single key fails the load like a missing one, naming the file.
TEST_F(LanguageTest, AFileWithoutKeysIsRefusedNamingIt) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    // Each text fails for its own reason: empty, blank lines, a remark and an indented line, a
    // line left with only a space once its block is dropped, and a key with neither value nor line
    // end.
    const char* keyless[] = {"", "\n\n", "# only a comment\n\tindented\n", "{a block} \n", "KEY_WITHOUT_END"};
    for (const char* text : keyless) {
        testsupport::write_file(dir / "FRENCH.LNG", text);
        std::string error;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(language_load(2, &error)) << '"' << text << '"';
        // The count is printed even when the load is then refused.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tokens Read: 0\n");
        EXPECT_EQ(error, "Cannot load FRENCH.LNG: the file holds no keys");
    }
    // A file saved as UTF-16 (with its byte-order mark or without) is named for what it is, as a
    // settings file in UTF-16 is.
    const std::string utf16[] = {std::string("\xFF\xFEK\0E\0Y\0 \0t\0\n\0", 14), std::string("K\0E\0Y\0 \0t\0\n\0", 12)};
    // The strings above carry explicit lengths because every second byte of their text is NUL.
    for (const std::string& text : utf16) {
        testsupport::write_file(dir / "FRENCH.LNG", text);
        std::string error;
        EXPECT_FALSE(language_load(2, &error));
        EXPECT_EQ(error, "Cannot load FRENCH.LNG: it is written in UTF-16; save it as UTF-8 or plain text");
    }
    testsupport::write_file(dir / "FRENCH.LNG", "# one key\nKEY_ONLY text\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(language_load(2));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tokens Read: 1\n");
}

// A language is offered (-L?) and chosen (-L n) only when its file can be read as the load reads
// it: a 20 MB file, a folder, a pipe, a device, a link to nothing or a file without read
// permission is refused with its reason, never listed.
TEST_F(LanguageTest, OnlyALanguageFileThatCanBeReadIsOffered) {
    // Opening a pipe that has no writer can block and /dev/zero never ends, so a wrong probe could
    // hang here instead of failing.
    testsupport::Watchdog watchdog("the languages offered");
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    const std::string file = dir / "GERMAN.LNG";
    const struct {
        const char* what;
        std::function<void()> make;
        const char* reason;  // the start of the reason; null: offered
    } cases[] = {
        {"a plain file", [&] { testsupport::write_file(file, "KEY Wert\n"); }, nullptr},
        {"nothing", [] {}, "there is no such file"},
        {"20 MB", [&] { testsupport::write_file(file, ""); std::filesystem::resize_file(file, 20u << 20); },
         "it is too large (20971520 bytes; at most "},
        {"a folder", [&] { std::filesystem::create_directory(file); }, "a folder has its name"},
        {"a pipe", [&] { testsupport::make_odd_file(file, testsupport::OddFile::pipe); }, plat::kNotPlainFile},
        {"a link to /dev/zero", [&] { testsupport::make_odd_file(file, testsupport::OddFile::device_link); },
         plat::kNotPlainFile},
        {"a link to nothing", [&] { std::filesystem::create_symlink(dir / "gone.lng", file); },
         "it is a symbolic link that leads to no file"},
        {"no read permission", [&] { testsupport::write_file(file, "KEY Wert\n"); ::chmod(file.c_str(), 0); },
         "Permission denied"},
        // Written in UTF-16 (with its mark or without): the load refuses it, so it is not offered.
        {"UTF-16 with its mark", [&] { testsupport::write_file(file, std::string("\xff\xfeK\0E\0Y\0 \0W\0", 12)); },
         "it is written in UTF-16; save it as UTF-8 or plain text"},
        {"UTF-16 without it", [&] { testsupport::write_file(file, std::string("K\0E\0Y\0 \0W\0", 10)); },
         "it is written in UTF-16; save it as UTF-8 or plain text"},
    };
    // The file without read permission is looked at as an ordinary user (the superuser reads it
    // all the same), who must reach the folder.
    ::chmod(dir.path().c_str(), 0755);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have left a file, a folder or a link under this name; remove_all
        // takes each of them, and a link without following it.
        std::filesystem::remove_all(file);
        c.make();
        auto offered = [] {
            // Starting from a marker shows that a successful probe empties the reason: the result
            // must be exactly "offered: ".
            std::string why = "unchanged";
            const bool present = language_file_present(1, &why);
            return std::string(present ? "offered" : "refused") + ": " + why;
        };
        const std::string seen =
            std::string(c.what) == "no read permission" ? testsupport::as_ordinary_user(offered) : offered();
        if (c.reason) {
            // rfind from position 0 tests for a prefix, so a reason may go on after the expected
            // start, as the size limit does.
            EXPECT_EQ(seen.rfind(std::string("refused: ") + c.reason, 0), 0u) << seen;
        } else {
            EXPECT_EQ(seen, "offered: ");
        }
    }
    std::filesystem::remove_all(file);
}

}  // namespace
