#include "platform/profile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support/odd_files.h"
#include "support/support.h"

using namespace plat;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

const char* kSample =
    "; settings written by hand\n"
    "[config]\n"
    "Width = 800\n"
    "name=\"Quoted Value\"\n"
    "bad=12abc\n"
    "word=abc\n"
    "\n"
    "[Custom]\n"
    "; a modder's note\n"
    "mine=1\n"
    "[config]\n"
    "width=1024\n";

TEST(Profile, ReadsWithWindowsSemantics) {
    ProfileFile p;
    p.parse(kSample);
    EXPECT_EQ(p.get_int("CONFIG", "width", 0), 800);  // first of duplicates wins
    EXPECT_EQ(p.get_string("config", "NAME", ""), "Quoted Value");
    EXPECT_EQ(p.get_int("config", "bad", 7), 12);
    EXPECT_EQ(p.get_int("config", "word", 7), 0);
    EXPECT_EQ(p.get_int("config", "missing", 7), 7);
    EXPECT_EQ(p.get_string("nosection", "width", "def"), "def");
    EXPECT_EQ(p.section_names(), (std::vector<std::string>{"config", "Custom", "config"}));
    EXPECT_EQ(p.key_names("custom"), (std::vector<std::string>{"mine"}));
    // A section looked up once answers its keys as get does.
    const int config = p.section_handle("Config");
    EXPECT_EQ(p.peek(config, "name"), std::optional<std::string_view>("Quoted Value"));
    EXPECT_EQ(p.peek(config, "width"), std::optional<std::string_view>("800"));
    EXPECT_EQ(p.peek(config, "missing"), std::nullopt);
    EXPECT_EQ(p.section_handle("nosection"), -1);
    EXPECT_EQ(p.peek(-1, "width"), std::nullopt);
}

TEST(Profile, EditsKeepForeignLinesAndComments) {
    ProfileFile p;
    p.parse(kSample);
    p.set("config", "width", "640");
    p.set("config", "height", "480");
    p.set("New", "key", "v");
    p.remove_key("config", "word");
    EXPECT_EQ(p.text(),
              "; settings written by hand\n"
              "[config]\n"
              "width=640\n"
              "name=\"Quoted Value\"\n"
              "bad=12abc\n"
              "height=480\n"
              "\n"
              "[Custom]\n"
              "; a modder's note\n"
              "mine=1\n"
              "[config]\n"
              "width=1024\n"
              "\n"
              "[New]\n"
              "key=v\n");
    p.remove_section("custom");
    EXPECT_FALSE(p.has_section("Custom"));
    EXPECT_EQ(p.get_string("config", "name", ""), "Quoted Value");
}

// A file saved on any system reads alike: a line ends at LF, CR LF or a lone CR (classic Mac).
// Every setting is read, a write updates the sections in place (never a second set of them), and
// the file keeps its own line end.
TEST(Profile, EveryLineEndStyleIsReadAndKept) {
    const struct {
        const char* style;
        std::string eol;
    } cases[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const std::string& e = c.eol;
        TempDir dir;
        const std::string file = dir / "kvlconfig.ini";
        write_file(file, "; mine" + e + "[Sound]" + e + "MusicVolume=40" + e + e + "[Display]" + e + "Width=1024" + e);
        EXPECT_EQ(profile_get_int(file, "sound", "musicvolume", 100), 40);
        EXPECT_EQ(profile_get_int(file, "display", "width", 0), 1024);
        ASSERT_TRUE(profile_write_string(file, "Sound", "MusicVolume", "55"));
        ASSERT_TRUE(profile_write_string(file, "Sound", "FxVolume", "70"));
        ASSERT_TRUE(profile_write_string(file, "Display", "Width", "800"));
        EXPECT_EQ(read_file(file), "; mine" + e + "[Sound]" + e + "MusicVolume=55" + e + "FxVolume=70" + e + e +
                                       "[Display]" + e + "Width=800" + e);
        EXPECT_EQ(profile_get_int(file, "sound", "musicvolume", 100), 55);
    }
    // Mixed ends in one file (a file edited on two systems) read as their lines; a write uses the
    // first line's end.
    ProfileFile p;
    p.parse("[a]\rx=1\r\ny=2\nz=3");
    EXPECT_EQ(p.get_int("a", "x", 0), 1);
    EXPECT_EQ(p.get_int("a", "y", 0), 2);
    EXPECT_EQ(p.get_int("a", "z", 0), 3);
    p.set("a", "w", "4");
    EXPECT_EQ(p.text(), "[a]\rx=1\ry=2\rz=3\rw=4");
}

TEST(Profile, FileCallsCreateUpdateAndReadMissingFiles) {
    TempDir dir;
    const std::string file = dir / "Settings.ini";
    EXPECT_EQ(profile_get_string(file, "s", "k", "dflt"), "dflt");
    EXPECT_EQ(profile_get_int(file, "s", "k", 3), 3);

    write_file(file, kSample);
    ASSERT_TRUE(profile_write_string(dir.path() + "\\SETTINGS.INI", "Custom", "mine", "2"));
    EXPECT_EQ(profile_get_int(file, "custom", "MINE", 0), 2);
    std::string text = read_file(file);
    EXPECT_NE(text.find("; a modder's note\nmine=2\n"), std::string::npos);
    EXPECT_NE(text.find("; settings written by hand\n"), std::string::npos);

    ASSERT_TRUE(profile_delete_key(file, "config", "name"));
    EXPECT_EQ(profile_get_string(file, "config", "name", "gone"), "gone");
    ASSERT_TRUE(profile_delete_section(file, "custom"));
    EXPECT_EQ(read_file(file).find("Custom"), std::string::npos);

    const std::string fresh = dir / "fresh.ini";
    ASSERT_TRUE(profile_write_string(fresh, "setup", "home", "c:\\game"));
    EXPECT_EQ(read_file(fresh), "[setup]\nhome=c:\\game\n");
}

TEST(Profile, ReadOnlyFileIsReadAndWriteFailsWithoutDamage) {
    TempDir dir;
    const std::string sub = dir / "ro";
    write_file(sub + "/setup.ini", "[setup]\nhome=x\n");
    ::chmod(sub.c_str(), 0555);
    ProfileFile p(sub + "/SETUP.INI");
    EXPECT_TRUE(p.ok());
    EXPECT_TRUE(p.existed());
    EXPECT_EQ(p.get_string("setup", "home", ""), "x");
    if (::geteuid() != 0) {  // root ignores folder permissions
        EXPECT_FALSE(profile_write_string(sub + "/setup.ini", "setup", "home", "y"));
        EXPECT_EQ(read_file(sub + "/setup.ini"), "[setup]\nhome=x\n");
    }
    ::chmod(sub.c_str(), 0755);
}

TEST(Profile, FolderIsNotAProfile) {
    TempDir dir;
    ProfileFile p(dir.path());
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error(), "a folder has its name");
    EXPECT_FALSE(profile_write_string(dir.path(), "a", "b", "c"));
    std::string why;
    EXPECT_FALSE(ProfileFile().save(dir.path(), &why));
    EXPECT_EQ(why, "a folder has its name");
}

// The save replaces the file by a rename, which a read-only file alone would not stop: its mode
// is honoured, also for a privileged user.
TEST(Profile, ReadOnlyFileInAWritableFolderIsNotReplaced) {
    TempDir dir;
    const std::string file = dir / "setup.ini";
    write_file(file, "[setup]\nhome=x\n");
    ::chmod(file.c_str(), 0444);
    ProfileFile p(file);
    ASSERT_TRUE(p.ok());
    p.set("setup", "home", "y");
    std::string why;
    EXPECT_FALSE(p.save(file, &why));
    EXPECT_EQ(why, "the file is read-only");
    EXPECT_EQ(read_file(file), "[setup]\nhome=x\n");
    EXPECT_FALSE(profile_write_string(file, "setup", "home", "z"));
    EXPECT_EQ(read_file(file), "[setup]\nhome=x\n");
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(p.save(file, &why));
    EXPECT_EQ(read_file(file), "[setup]\nhome=y\n");
}

// A UTF-8 byte-order mark is read past (the first section is found) and written back; a file in
// UTF-16, with or without its mark (its first character beside a NUL byte), is refused with the
// reason and never written over; so is a file holding a NUL byte anywhere.
TEST(Profile, AUtf8MarkIsReadAndKeptUtf16IsRefused) {
    TempDir dir;
    const std::string marked = dir / "marked.ini";
    write_file(marked, "\xEF\xBB\xBF[config]\nWidth=800\n");
    ProfileFile p(marked);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.get_int("config", "Width", 0), 800);
    p.set("config", "Height", "600");
    ASSERT_TRUE(p.save(marked));
    EXPECT_EQ(read_file(marked), "\xEF\xBB\xBF[config]\nWidth=800\nHeight=600\n") << "one section, the mark kept";

    auto utf16 = [](const std::string& ascii, bool mark) {
        std::string out = mark ? std::string("\xFF\xFE") : std::string();
        for (char c : ascii) out += std::string(1, c) + '\0';
        return out;
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"UTF-16 with its mark", utf16("[config]\r\nWidth=800\r\n", true), "it is written in UTF-16; save it as UTF-8 or plain text"},
        {"UTF-16 big-endian", "\xFE\xFF" + utf16("x", false), "it is written in UTF-16; save it as UTF-8 or plain text"},
        {"UTF-16 without a mark", utf16("[config]\r\nWidth=800\r\n", false), "it is written in UTF-16; save it as UTF-8 or plain text"},
        // The NULs would be dropped on the next save.
        {"a NUL byte past the start", std::string("[config]\nWidth=8\0\0\n", 19), "it holds a NUL byte (at byte 16); save it as UTF-8 or plain text"},
        {"a NUL byte at the end", std::string("[config]\nWidth=800\n\0", 20), "it holds a NUL byte (at byte 19); save it as UTF-8 or plain text"},
    };
    for (const auto& c : cases) {
        const std::string file = dir / "wide.ini";
        write_file(file, c.bytes);
        ProfileFile w(file);
        EXPECT_FALSE(w.ok()) << c.what;
        EXPECT_TRUE(w.text_refused()) << c.what;
        EXPECT_EQ(w.error(), c.error) << c.what;
        EXPECT_FALSE(profile_write_string(file, "config", "Width", "1024")) << c.what;
        EXPECT_TRUE(read_file(file) == c.bytes) << c.what;
    }
}

// A settings file that is no plain file or too large is refused as a text in UTF-16 is, before a
// byte is read (a pipe would hold the game before its menu), and never written over.
TEST(Profile, AFileThatIsNoPlainFileIsRefusedUnread) {
    TempDir dir;
    const std::string file = dir / "kvlconfig.ini";
    for (const auto& odd : testsupport::kOddFiles) {
        SCOPED_TRACE(odd.what);
        testsupport::make_odd_file(file, odd.kind);
        ProfileFile p(file);
        EXPECT_FALSE(p.ok());
        EXPECT_TRUE(p.text_refused());
        EXPECT_EQ(p.error().rfind(odd.reason, 0), 0u) << p.error();
        EXPECT_FALSE(profile_write_string(file, "config", "Width", "1024"));
    }
    EXPECT_EQ(std::filesystem::file_size(file), 5ull << 29) << "the last, kept as it was";
}

// Lookups go through an index kept across edits: every edit that moves lines must leave
// lookups answering as a scan of the file would.
TEST(Profile, LookupsFollowEveryEdit) {
    plat::ProfileFile p;
    p.parse("[A]\nk=1\n[b]\nk=2\nK=3\n[a]\nk=4\nj=5\n");
    EXPECT_EQ(p.get_string("a", "K", "-"), "1");  // first section and first key win
    EXPECT_EQ(p.get_string("a", "j", "-"), "-");  // a later duplicate section is not read
    p.set("b", "new", "x");
    p.remove_key("b", "k");
    EXPECT_EQ(p.get_string("B", "k", "-"), "3");  // the duplicate key now answers
    EXPECT_EQ(p.get_string("b", "NEW", "-"), "x");
    p.remove_section("A");
    EXPECT_EQ(p.get_string("a", "k", "-"), "4");  // the duplicate section now answers
    EXPECT_EQ(p.get_string("a", "j", "-"), "5");
    p.set("c", "=", "eq");  // an empty key
    EXPECT_EQ(p.get_string("c", "", "-"), "=eq");
    EXPECT_FALSE(p.get("c", "x").has_value());
}

// set_all is a batch of set calls: the same text, whatever the file and the assignments.
TEST(Profile, SetAllMatchesSetInTurn) {
    const char* files[] = {"", "[S]\n", "[S]\nk=1\n", "[S]\nk=1\n\n", "; c\n[S]\nk=1\n\n[T]\nx=2\n",
                           "[s]\nK=1\n[S]\nk=9\n", "top=1\n[S]\n\n\n[U]\n", "[S]\r\nk=1\r\n[T]"};
    const char* sections[] = {"S", "s", "T", "U", "New", "new", " S ", "x]y", "x"};
    const char* keys[] = {"k", "K", "x", "j", "=", "[h]", "a=b", " k "};
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (const char* file : files) {
        for (int round = 0; round < 40; ++round) {
            std::vector<std::string> store;
            const size_t count = 1 + next(8);
            for (size_t i = 0; i < count; ++i) store.push_back("v" + std::to_string(next(100)));
            std::vector<plat::ProfileFile::Assignment> all;
            for (size_t i = 0; i < count; ++i)
                all.push_back({sections[next(std::size(sections))], keys[next(std::size(keys))], store[i]});
            plat::ProfileFile one, batch;
            one.parse(file);
            batch.parse(file);
            (void)one.get_string("S", "k", "");  // a lookup first, so the index exists
            (void)batch.get_string("S", "k", "");
            for (const auto& a : all) one.set(a.section, a.key, a.value);
            batch.set_all(all);
            ASSERT_EQ(batch.text(), one.text()) << "file: " << file << " round " << round;
            for (const char* sec : sections)
                for (const char* key : keys) ASSERT_EQ(batch.get(sec, key), one.get(sec, key)) << sec << "/" << key;
        }
    }
}

}  // namespace
