/*
 * Tests the resource libraries that kvlsetup.ini defines, from the reading of its lines to the
 * bytes of a file. A test lays out folders and zip archives in a temporary folder, writes the
 * settings and has MFSinit turn them into definitions; MFSopen then builds a library from one
 * definition and returns a handle for look-up and reading. Handles, definitions and hooks outlive
 * a single call, so the fixture closes the libraries before and after each test. Further tests
 * cover the wildcard matcher and the CD-ROM folder, which is read from the same settings file.
 */
#include "resource/mfs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

#include "platform/file_open.h"
#include "platform/fs.h"
#include "resource/zipwriter.h"
#include "support/support.h"
#include "support/zipfix.h"

using testsupport::TempDir;
using testsupport::write_file;

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char above 127 can be.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Day and time are fixed at 15 June, 10:30:00, so members compare by year alone and two of the
// same year tie exactly. With deflate off the data is stored as it is, which lets a test change a
// known byte of it.
zipw::MemberOptions at(int year, bool deflate = true) {
    zipw::MemberOptions o;
    o.deflate = deflate;
    o.dos_date = zipw::dos_date(year, 6, 15);
    o.dos_time = zipw::dos_time(10, 30, 0);
    return o;
}

// Gives the file as a string, or a marker that tells a name not found from one that is found but
// cannot be read. A null buffer counts as unreadable only when the entry has a size, since MFSread
// may return null for an empty file. The bytes are copied out because the next read reuses the
// buffer.
std::string contents(int handle, const char* name) {
    ResourceEntry* e = MFSstat(handle, name);
    if (!e) return "<none>";
    const uint8_t* p = MFSread(handle, e);
    if (!p && e->size) return "<unreadable>";
    return std::string(reinterpret_cast<const char*>(p), e->size);
}

// Keeps each test in its own temporary folder, which is also the current folder, as the settings
// name their sources relative to it. The declaration order of the last two members matters: cwd is
// built from dir.path(), so dir has to be built first, and it is destroyed last.
class MfsTest : public ::testing::Test {
protected:
    void SetUp() override { MFScloseall(); }
    void TearDown() override {
        MFScloseall();
        MFSset_message_hook(nullptr);
    }
    void setup(const std::string& text) { setup_at(dir.path(), text); }
    // Writes kvlsetup.ini into `folder`, the current folder, and reads it.
    void setup_at(const std::filesystem::path& folder, const std::string& text) {
        // MFSinit gets the bare file name, so it finds this file only while `folder` is the
        // current folder. A failed ASSERT leaves this helper alone; the calling test runs on.
        write_file(folder / "kvlsetup.ini", text);
        std::string error;
        ASSERT_TRUE(MFSinit("kvlsetup.ini", &error)) << error;
    }
    // Members are written in the order given. Tests rely on that order, because of two members
    // with equal names and times the first one met is kept.
    void zip(const std::string& rel, const std::vector<std::tuple<std::string, std::string, zipw::MemberOptions>>& members,
             const std::string& comment = "") {
        zipw::ZipWriter w;
        for (const auto& [name, data, opt] : members) w.add(name, data, opt);
        w.set_comment(comment);
        write_file(dir / rel, w.finish());
    }
    std::string cwd_lower() const { return lower(plat::fs_current_directory()); }

    TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};
};

TEST_F(MfsTest, ReadsLibraryDefinitionsByTheLineRules) {
    setup("; comment\n"
          "[setup]\n"
          "archive=notmine.res\n"
          "[RESOURCE]\n"
          "directory=before\\\n"
          "include=*.*\n"
          "Archive = RESLIB1A.RES\r\n"
          "directory = data\\\n"
          "include=*.ini\n"
          "include = *.TXT\n"
          " ; not a comment: the key word counts\n"
          "\tdirectory=\tmore\\\n"
          "directory\n"
          "directory=\n"
          "archive=reslib2.res \n"
          "include=*.x\n"
          "directory=c:\\archive\\stuff\\\n"
          "ARCHIVE=use RESLIB1A.RES again\n"
          "directory=late\n"
          "include=*.des\n"
          "[RESOURCE] x\n"
          "archive=hidden.res\n"
          "[resource]\n"
          "archive=last.res");
    const auto& defs = MFSdefinitions();
    // Four libraries come out of this text. The archive line under [setup] does not count, nor do
    // the directory and include lines that come before the first archive line, nor hidden.res,
    // since "[RESOURCE] x" ends the section instead of opening it. The last line counts although
    // it has no line end.
    ASSERT_EQ(defs.size(), 4u);
    EXPECT_EQ(defs[0].name, "reslib1a.res");
    // The trailing blank belongs to the name, while the carriage return after RESLIB1A.RES was
    // dropped.
    EXPECT_EQ(defs[1].name, "reslib2.res ");
    // This was written as a directory line, but the word "archive" inside its path makes it an
    // archive line, so the path becomes the name of a library.
    EXPECT_EQ(defs[2].name, "c:\\archive\\stuff\\");
    EXPECT_EQ(defs[3].name, "last.res");
    // The three folders are data, more and late. The last one arrives through "ARCHIVE=use
    // RESLIB1A.RES again", whose value contains a name already defined and so goes back to that
    // library instead of starting another. The two directory lines without a value add nothing.
    ASSERT_EQ(defs[0].sources.size(), 3u);
    const std::string base = cwd_lower() + "/";
    EXPECT_EQ(defs[0].sources[0].path, base + "data\\");
    EXPECT_EQ(defs[0].sources[0].includes, (std::vector<std::string>{"*.ini", "*.txt"}));
    EXPECT_EQ(defs[0].sources[1].path, base + "more\\");
    EXPECT_TRUE(defs[0].sources[1].includes.empty());
    // A folder without its closing separator gets one, so names join onto it.
    EXPECT_EQ(defs[0].sources[2].path, base + "late\\");
    EXPECT_EQ(defs[0].sources[2].includes, (std::vector<std::string>{"*.des"}));
    // The include line after reslib2.res has no folder to belong to and does not create one.
    EXPECT_TRUE(defs[1].sources.empty());
    EXPECT_TRUE(defs[2].sources.empty());
}

// The install settings read alike whatever line ends they were saved with: LF, CR LF or a lone
// CR (classic Mac), which would otherwise make the whole file one line and define no library.
TEST_F(MfsTest, EveryLineEndStyleDefinesTheSameLibraries) {
    write_file(dir / "data/a.txt", "a");
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        // PrintToString shows the line end as an escape, so a failure message tells the three
        // styles apart.
        SCOPED_TRACE(::testing::PrintToString(std::string(eol)));
        const std::string e = eol;
        setup("[setup]" + e + "home=." + e + "[RESOURCE]" + e + "archive=reslib2.res" + e + "directory=data\\" + e +
              "include=*.txt" + e);
        const auto& defs = MFSdefinitions();
        ASSERT_EQ(defs.size(), 1u);
        EXPECT_EQ(defs[0].name, "reslib2.res");
        ASSERT_EQ(defs[0].sources.size(), 1u);
        EXPECT_EQ(defs[0].sources[0].includes, (std::vector<std::string>{"*.txt"}));
        // The handle is 1 on every pass only because the libraries are closed at the end of the
        // loop body.
        ASSERT_EQ(MFSopen(0, "RESLIB2.RES"), 1);
        EXPECT_EQ(contents(1, "A.TXT"), "a");
        MFScloseall();
    }
}

TEST_F(MfsTest, ArchiveNameIsTakenWithItsTrailingBlanks) {
    write_file(dir / "data/a.txt", "a");
    setup("[RESOURCE]\narchive=reslib2.res  \ndirectory=data\\\ninclude=*.*\n");
    // The stored name, blanks included, has to occur somewhere in the name asked for, in either
    // case. "RESLIB2.RES" lacks the two blanks and fails; the longer text below contains the whole
    // name and opens the library.
    EXPECT_EQ(MFSopen(0, "RESLIB2.RES"), 0);
    EXPECT_EQ(MFSopen(0, "the RESLIB2.RES  library"), 1);
    EXPECT_EQ(contents(1, "A.TXT"), "a");
}

TEST_F(MfsTest, SwitchesAddSubfoldersDepthFirstThenZipsOfTheFolder) {
    write_file(dir / "Data/a.txt", "a");
    write_file(dir / "Data/Sub1/b.txt", "b");
    write_file(dir / "Data/Sub1/Deep/c.txt", "c");
    write_file(dir / "Data/sub2/d.txt", "d");
    zip("Data/pack.zip", {{"p.txt", "p", at(2001)}});
    zip("Data/Other.ZIP", {{"folder/o.txt", "o", at(2001)}});
    zip("Data/Sub1/inner.zip", {{"i.txt", "i", at(2001)}});
    // The switch /s adds the subfolders and /z the zip archives lying in the named folder itself.
    // Every source added this way takes over the include lines that follow.
    setup("[RESOURCE]\narchive=lib.res\ndirectory=DATA\\ /s /z\ninclude=*.*\n");
    const auto& src = MFSdefinitions().at(0).sources;
    const std::string base = cwd_lower() + "/data\\";
    std::vector<std::string> paths;
    for (const auto& s : src) {
        paths.push_back(s.path);
        EXPECT_EQ(s.includes, std::vector<std::string>{"*.*"}) << s.path;
    }
    // Sub1 is followed down to Deep before sub2 is taken, and the archives come after all folders.
    // Order matters beyond this check, as it settles ties between files of the same name and time.
    EXPECT_EQ(paths, (std::vector<std::string>{base, base + "sub1\\", base + "sub1\\deep\\", base + "sub2\\",
                                              base + "other.zip", base + "pack.zip"}));
    const int h = MFSopen(0, "LIB.RES");
    ASSERT_EQ(h, 1);
    for (auto [name, text] : {std::pair{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"},
                              {"p.txt", "p"}, {"o.txt", "o"}}) {
        EXPECT_EQ(contents(h, name), text) << name;
    }
    // inner.zip lies in a subfolder, and /z does not look there even when /s is given too.
    EXPECT_EQ(contents(h, "i.txt"), "<none>");
    // Folders are not files of the library.
    EXPECT_EQ(MFSstat(h, "sub1"), nullptr);
    const ResourceLibrary* lib = MFSlibrary(h);
    ASSERT_NE(lib, nullptr);
    // The folders are data, sub1, deep and sub2; the archives are Other.ZIP and pack.zip.
    EXPECT_EQ(lib->directories.size(), 4u);
    EXPECT_EQ(lib->archives.size(), 2u);
}

// Whether a source is a zip archive is read from its path as kvlsetup.ini writes it: a game
// folder whose own name holds ".zip" (an unpacked download, a temporary folder) still reads its
// folders as folders, and its archives as archives.
TEST_F(MfsTest, TheStartFoldersOwnNameDoesNotMakeAFolderAnArchive) {
    const std::filesystem::path game = dir / "kvl.ZIP.d";
    write_file(game / "data/a.txt", "a");
    write_file(game / "data/sub/b.txt", "b");
    write_file(game / "loose/c.txt", "c");
    testsupport::ScopedCwd inside{game.string()};
    zipw::ZipWriter w;
    w.add("p.txt", "p", at(2001));
    write_file(game / "data/pack.zip", w.finish());
    // The sources become data, data\sub, data\pack.zip and loose, in that order, which is the
    // order of the flags expected below. Only the third is an archive, although the full path of
    // each one contains ".ZIP".
    setup_at(game, "[RESOURCE]\narchive=lib.res\ndirectory=data\\ /s /z\ninclude=*.*\ndirectory=loose\ninclude=*.*\n");
    std::vector<bool> archives;
    for (const ResourceSourceSpec& s : MFSdefinitions().at(0).sources) archives.push_back(s.archive());
    EXPECT_EQ(archives, (std::vector<bool>{false, false, true, false}));
    const int h = MFSopen(0, "lib.res");
    ASSERT_EQ(h, 1);
    for (auto [name, text] : {std::pair{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"p.txt", "p"}}) EXPECT_EQ(contents(h, name), text) << name;
    const ResourceLibrary* lib = MFSlibrary(h);
    ASSERT_NE(lib, nullptr);
    // front() is safe to stream here: a gtest check evaluates its message only on failure, which
    // means when the list is not empty.
    EXPECT_TRUE(lib->refused.empty()) << lib->refused.front();
    EXPECT_EQ(lib->directories.size(), 3u);
    EXPECT_EQ(lib->archives.size(), 1u);
}

TEST_F(MfsTest, SubfolderLinksDoNotLoop) {
    write_file(dir / "data/a.txt", "a");
    write_file(dir / "data/sub/b.txt", "b");
    // "up" leads back to data and "here" to sub itself, so a walk that followed them would meet
    // the same folders without end. The two sources expected are data and data\sub.
    ASSERT_EQ(::symlink("..", (dir / "data/sub/up").c_str()), 0);
    ASSERT_EQ(::symlink(".", (dir / "data/sub/here").c_str()), 0);
    setup("[RESOURCE]\narchive=lib.res\ndirectory=data\\ /s\ninclude=*.*\n");
    EXPECT_EQ(MFSdefinitions().at(0).sources.size(), 2u);
    const int h = MFSopen(0, "lib.res");
    EXPECT_EQ(contents(h, "b.txt"), "b");
}

TEST_F(MfsTest, NamesOnDiskAreReachedWhateverTheirCase) {
    write_file(dir / "GameData/Ships.INI", "ships");
    write_file(dir / "GameData/Models/Korvane.3D", "model");
    zip("GameData/Textures.ZIP", {{"Tex\\Hull.BMP", "hull", at(2002)}});
    // Two folders whose names differ only in case: the written case decides.
    write_file(dir / "Mixed/pick.txt", "upper");
    write_file(dir / "mixed/pick.txt", "lower");
    setup("[RESOURCE]\narchive=lib.res\n"
          "directory=GAMEDATA\\ /s /z\ninclude=*.*\n"
          "archive=two.res\ndirectory=Mixed\\\ninclude=*.TXT\n");
    const int h = MFSopen(0, "lib.res");
    EXPECT_EQ(contents(h, "ships.ini"), "ships");
    EXPECT_EQ(contents(h, "SHIPS.INI"), "ships");
    EXPECT_EQ(contents(h, "korvane.3d"), "model");
    EXPECT_EQ(contents(h, "hull.bmp"), "hull");
    // The entry's name is in lower case and keeps the folder inside the archive, though look-up
    // goes by the last part only. For a loose file disk_name holds the spelling on disk, which
    // opening it needs.
    EXPECT_EQ(MFSstat(h, "hull.bmp")->name, "tex\\hull.bmp");
    EXPECT_EQ(MFSstat(h, "ships.ini")->disk_name, "Ships.INI");
    const int h2 = MFSopen(0, "two.res");
    EXPECT_EQ(contents(h2, "pick.txt"), "upper");
}

// Sets up one name per rule and opens two libraries with the same sources in opposite order. A
// result that must not depend on order is checked on both handles; a tie is checked on each, with
// a different winner.
TEST_F(MfsTest, LooseFilesWinOverArchiveMembersAndNewerWinsBetweenEquals) {
    // Loose files: old.txt is older than the members of that name, but still wins.
    write_file(dir / "loose/old.txt", "loose old");
    write_file(dir / "loose/both.txt", "loose both");
    ASSERT_TRUE(plat::fs_set_file_time(dir / "loose/old.txt", 315532800));  // 1980
    write_file(dir / "loose2/both.txt", "loose2 both (newer)");
    write_file(dir / "loose2/tie.txt", "loose2 tie");
    write_file(dir / "loose/tie.txt", "loose tie");
    // Loose files are compared by their time on disk, so it is set by hand: 1100000000 beats
    // 1000000000 for both.txt, while the two tie.txt files are given the same second.
    ASSERT_TRUE(plat::fs_set_file_time(dir / "loose/both.txt", 1000000000));
    ASSERT_TRUE(plat::fs_set_file_time(dir / "loose2/both.txt", 1100000000));
    ASSERT_TRUE(plat::fs_set_file_time(dir / "loose/tie.txt", 1000000000));
    ASSERT_TRUE(plat::fs_set_file_time(dir / "loose2/tie.txt", 1000000000));
    // For newer.txt the member of 2000 beats that of 1999, although one sits in folder m: the
    // folder is no part of the name compared. Both members called equal.txt are of 2005, down to
    // the second.
    zip("a1.zip", {{"old.txt", "a1 old", at(2030)},
                   {"m/newer.txt", "a1 newer (older member)", at(1999)},
                   {"equal.txt", "a1 equal", at(2005)}});
    zip("a2.zip", {{"old.txt", "a2 old", at(2031, false)},
                   {"newer.txt", "a2 newer", at(2000, false)},
                   {"EQUAL.TXT", "a2 equal", at(2005)}});
    // The archive comes before the folder in one library and after it in the other.
    setup("[RESOURCE]\n"
          "archive=first.res\n"
          "directory=a1.zip\ninclude=*.*\ndirectory=a2.zip\ninclude=*.*\n"
          "directory=loose\\\ninclude=*.*\ndirectory=loose2\\\ninclude=*.*\n"
          "archive=second.res\n"
          "directory=loose2\\\ninclude=*.*\ndirectory=loose\\\ninclude=*.*\n"
          "directory=a2.zip\ninclude=*.*\ndirectory=a1.zip\ninclude=*.*\n");
    const int first = MFSopen(0, "first.res"), second = MFSopen(0, "second.res");
    ASSERT_EQ(first, 1);
    ASSERT_EQ(second, 2);
    for (int h : {first, second}) {
        EXPECT_EQ(contents(h, "old.txt"), "loose old") << h;
        EXPECT_EQ(contents(h, "both.txt"), "loose2 both (newer)") << h;
        EXPECT_EQ(contents(h, "newer.txt"), "a2 newer") << h;
    }
    // Equal times: the one met first stays.
    EXPECT_EQ(contents(first, "tie.txt"), "loose tie");
    EXPECT_EQ(contents(second, "tie.txt"), "loose2 tie");
    EXPECT_EQ(contents(first, "equal.txt"), "a1 equal");
    EXPECT_EQ(contents(second, "equal.txt"), "a2 equal");
    // Times on the FILETIME scale.
    EXPECT_EQ(MFSstat(first, "tie.txt")->time, 1000000000ULL * 10000000ULL + 116444736000000000ULL);
    // 1118831400 is 15 June 2005, 10:30:00 UTC, the very time at() wrote, so the time in the
    // archive is taken without a shift for the time zone.
    EXPECT_EQ(MFSstat(first, "equal.txt")->time, 1118831400ULL * 10000000ULL + 116444736000000000ULL);
}

// The hook lambda captures nothing, so the lines it gathers need storage that lives outside the
// test. The list carries over between uses and has to be cleared first.
std::vector<std::string>& refusal_lines() {
    static std::vector<std::string> lines;
    return lines;
}

// A loose file that cannot be read gives way to the member it hid, the newest of its name whether
// the archives come before the folder or after it, and the refusal goes to the hook (the game's
// log) with both named; once it can be read again, the loose file is taken again.
TEST_F(MfsTest, ARefusedLooseFileGivesWayToTheNewestMemberItHid) {
    zip("a1.zip", {{"old.txt", "a1 old", at(2030)}});
    zip("a2.zip", {{"m/old.txt", "a2 old (newer)", at(2031)}});
    std::filesystem::create_directories(dir / "loose");
    // A named pipe shows up in the folder like a file, so it takes the name old.txt in the
    // library, yet it can't be read as one. An ordinary open for reading would also wait for a
    // writer.
    ASSERT_EQ(::mkfifo((dir / "loose/old.txt").c_str(), 0644), 0);
    setup("[RESOURCE]\n"
          "archive=first.res\n"
          "directory=a1.zip\ninclude=*.*\ndirectory=a2.zip\ninclude=*.*\ndirectory=loose\\\ninclude=*.*\n"
          "archive=second.res\n"
          "directory=loose\\\ninclude=*.*\ndirectory=a2.zip\ninclude=*.*\ndirectory=a1.zip\ninclude=*.*\n");
    refusal_lines().clear();
    plat::file_refusal_hook_install([](std::string_view line) { refusal_lines().emplace_back(line); });
    const int first = MFSopen(0, "first.res"), second = MFSopen(0, "second.res");
    for (int h : {first, second}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(contents(h, "old.txt"), "a2 old (newer)");
        // The read succeeded through the member, so no error is left behind.
        EXPECT_EQ(MFSlast_error(), "");
    }
    ASSERT_FALSE(refusal_lines().empty());
    for (const std::string& line : refusal_lines()) {
        EXPECT_NE(line.find("loose/old.txt: refused (it is not a plain file (a device, a pipe or a socket)); "), std::string::npos)
            << line;
        EXPECT_TRUE(line.ends_with("a2.zip:m/old.txt is read in its place")) << line;
    }
    plat::file_refusal_hook_install(nullptr);

    // The pipe is removed first so that the write creates a plain file instead of opening the
    // pipe.
    std::filesystem::remove(dir / "loose/old.txt");
    write_file(dir / "loose/old.txt", "loose old");
    // The same handles are used without opening the libraries again: the loose file is tried anew
    // at each read, and the switch to the member was not lasting.
    for (int h : {first, second}) EXPECT_EQ(contents(h, "old.txt"), "loose old") << h;
}

TEST_F(MfsTest, IncludePatternsFilterArchiveMembersAndFolders) {
    zip("pack.zip", {{"DATA.INI", "upper", at(2001)},
                     {"sub/data.ini", "lower", at(2001)},
                     {"notes.txt", "n", at(2001)},
                     {"x.ini.bak", "bak", at(2001)}});
    write_file(dir / "files/keep.ini", "k");
    write_file(dir / "files/skip.txt", "s");
    write_file(dir / "plain/any.txt", "a");
    setup("[RESOURCE]\narchive=ini.res\ndirectory=pack.zip\ninclude=*.INI\n"
          "directory=files\\\ninclude=*.ini\ndirectory=plain\\\n"
          "archive=all.res\ndirectory=pack.zip\ninclude=*.*\n");
    const int ini = MFSopen(0, "ini.res");
    // Both members have the same time and DATA.INI comes first, so "lower" can win only if
    // DATA.INI was left out. Patterns are kept in lower case and compared with member names as the
    // archive spells them, so *.INI finds data.ini alone.
    EXPECT_EQ(contents(ini, "data.ini"), "lower");
    // For archive members the pattern need not reach the end of the name: ".ini" inside x.ini.bak
    // is enough. This is looser than MFSmatch.
    EXPECT_EQ(contents(ini, "x.ini.bak"), "bak");
    EXPECT_EQ(contents(ini, "notes.txt"), "<none>");
    EXPECT_EQ(contents(ini, "keep.ini"), "k");
    EXPECT_EQ(contents(ini, "skip.txt"), "<none>");
    EXPECT_EQ(contents(ini, "any.txt"), "<none>");  // a folder without include lines gives nothing
    const int all = MFSopen(0, "all.res");
    EXPECT_EQ(contents(all, "notes.txt"), "n");
    EXPECT_EQ(contents(all, "data.ini"), "upper");  // same times: the first member met stays
}

TEST_F(MfsTest, LookUpDropsTheFolderPartUpToTheLastBackslash) {
    write_file(dir / "tex/ship.bmp", "bmp");
    setup("[RESOURCE]\narchive=lib.res\ndirectory=tex\\\ninclude=*.bmp\n");
    const int h = MFSopen(0, "lib.res");
    EXPECT_NE(MFSstat(h, "textures\\ship.bmp"), nullptr);
    EXPECT_NE(MFSstat(h, "C:\\A\\B\\SHIP.BMP"), nullptr);
    // Only a backslash ends the folder part. With '/' the whole text is looked up as one name,
    // which no entry has.
    EXPECT_EQ(MFSstat(h, "textures/ship.bmp"), nullptr);
    // Nothing is left after the last backslash, so this is the same as the empty name below.
    EXPECT_EQ(MFSstat(h, "textures\\"), nullptr);
    EXPECT_EQ(MFSstat(h, ""), nullptr);
    EXPECT_EQ(MFSstat(h, nullptr), nullptr);
    EXPECT_EQ(MFSstat(h, std::string(300, 'x').c_str()), nullptr);
    // No library is open at 2, and 17 lies past the last of the 16 slots.
    for (int bad : {0, -1, 2, 17}) EXPECT_EQ(MFSstat(bad, "ship.bmp"), nullptr) << bad;
    EXPECT_EQ(MFSread(h, nullptr), nullptr);
    EXPECT_EQ(MFSload(0, "ship.bmp"), nullptr);
}

TEST_F(MfsTest, ReadBufferIsReusedAndOnlyGrows) {
    write_file(dir / "f/long.txt", "long text");
    write_file(dir / "f/short.txt", "tiny");
    write_file(dir / "f/empty.txt", "");
    zip("z.zip", {{"none.bin", "", at(2001, false)}});
    setup("[RESOURCE]\narchive=lib.res\ndirectory=f\\\ninclude=*.*\ndirectory=z.zip\ninclude=*.*\n");
    const int h = MFSopen(0, "lib.res");
    // A file of length 0 gives the buffer as it is: none before any read.
    ResourceEntry* empty = MFSstat(h, "empty.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size, 0u);
    EXPECT_EQ(MFSread(h, empty), nullptr);
    EXPECT_EQ(MFSload(h, "none.bin"), nullptr);

    const uint8_t* a = MFSload(h, "long.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), 9), "long text");
    const uint8_t* b = MFSload(h, "short.txt");
    EXPECT_EQ(a, b);
    // The 4 bytes of "tiny" overwrite the start of the 9 already there and leave " text" behind. A
    // pointer from an earlier read therefore shows the new data, and callers must go by the
    // entry's size, not by the buffer.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), 9), "tiny text");
    EXPECT_EQ(MFSread(h, empty), a);
    EXPECT_EQ(MFSlibrary(h)->read_buffer_size, 9u);
    // After a read, an empty file gives the old buffer instead of null, so null alone does not
    // tell an empty file from a failed one.
    EXPECT_EQ(MFSload(h, "none.bin"), a);
}

TEST_F(MfsTest, SlotsAndUndefinedNames) {
    write_file(dir / "f/x.txt", "x");
    setup("[RESOURCE]\narchive=lib.res\ndirectory=f\\\ninclude=*.*\narchive=nothing.res\n");
    EXPECT_EQ(MFSopen(0, "undefined.res"), 0);
    EXPECT_EQ(MFSopen(0, "nothing.res"), 0);  // defined without sources
    EXPECT_EQ(MFSopen(0, ""), 0);
    EXPECT_EQ(MFSopen(0, nullptr), 0);
    // Slots are handed out from 1 to 16, and the same library may fill them all. The next open
    // returns 0, the value that also stands for an unknown name.
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(MFSopen(0x80, "lib.res"), i);
    EXPECT_EQ(MFSopen(0, "lib.res"), 0);
    EXPECT_EQ(contents(16, "x.txt"), "x");
    MFScloseall();
    EXPECT_EQ(MFSlibrary(1), nullptr);
    EXPECT_EQ(MFSstat(1, "x.txt"), nullptr);
    // Closing frees the slots but keeps the definitions, so the library opens again without
    // another MFSinit.
    EXPECT_EQ(MFSopen(0, "lib.res"), 1);
}

std::vector<std::string> g_reported;

TEST_F(MfsTest, DamagedArchivesAreLeftOutAndNamedAndBadMembersReadAsNothing) {
    write_file(dir / "broken.zip", "this is not an archive");
    {
        // good.zip with one byte of bad.bin's data changed, and torn.bin's local header damaged.
        zipw::ZipWriter w;
        w.add("good.txt", "good", at(2001));
        // Stored without compression, so the changed byte reaches the CRC check instead of
        // upsetting the decompressor.
        w.add("bad.bin", testsupport::noise(100, 1), at(2001, false));
        w.add("torn.bin", "torn", at(2001, false));
        zipw::Layout lay;
        auto image = w.finish(&lay);
        image[lay.members[1].data_offset + 10] ^= 0x40;
        // Only the second byte of the local header's signature changes. The central directory
        // stays whole, so the archive opens and the fault appears when the member is read.
        image[lay.members[2].local_offset + 1] = 'X';
        write_file(dir / "good.zip", image);
    }
    setup("[RESOURCE]\narchive=lib.res\ndirectory=broken.zip\ninclude=*.*\ndirectory=missing.zip\ninclude=*.*\n"
          "directory=good.zip\ninclude=*.*\n");
    g_reported.clear();
    // This hook has to be taken off within the test, because TearDown clears only the message
    // hook.
    MFSset_report_hook([](std::string_view line) { g_reported.emplace_back(line); });
    testing::internal::CaptureStderr();
    const int h = MFSopen(0, "lib.res");
    ASSERT_EQ(h, 1);
    EXPECT_EQ(MFSlibrary(h)->archives.size(), 1u);
    EXPECT_EQ(contents(h, "good.txt"), "good");
    EXPECT_EQ(MFSload(h, "bad.bin"), nullptr);
    EXPECT_EQ(MFSlast_error(), "member data CRC-32 mismatch");
    EXPECT_EQ(MFSload(h, "torn.bin"), nullptr);
    EXPECT_EQ(MFSlast_error(), "Local file header invalid magic number");
    EXPECT_NE(MFSload(h, "good.txt"), nullptr);
    // A load that succeeds clears the error of the one before it.
    EXPECT_EQ(MFSlast_error(), "");
    const std::string printed = testing::internal::GetCapturedStderr();
    MFSset_report_hook(nullptr);

    // Each archive left out, and each member that cannot be read, is named with the reason: an
    // archive by its path (as written, '/' between its folders, when it is not there) as the
    // library's sources are named.
    const std::string folder = plat::fs_current_directory();
    const std::vector<std::string> expected = {
        folder + "/broken.zip: zppParseZip: can't find end-of-central directory record (of lib.res in kvlsetup.ini)",
        folder + "/missing.zip: there is no such file (of lib.res in kvlsetup.ini)",
        "Archive " + folder + "/good.zip: bad.bin cannot be read: member data CRC-32 mismatch",
        "Archive " + folder + "/good.zip: torn.bin cannot be read: Local file header invalid magic number",
    };
    EXPECT_EQ(g_reported, expected);
    std::string lines;
    for (const auto& line : expected) lines += line + "\n";
    // Each report goes to stderr as well as to the hook, with the same text and a line feed added.
    EXPECT_EQ(printed, lines);
    // Only the first two lines are kept here: refused lists archives left out of the library, not
    // members that failed to read.
    EXPECT_EQ(MFSlibrary(h)->refused, std::vector<std::string>(expected.begin(), expected.begin() + 2));

    // Opened again (the game opens a library more than once a run), an archive left out is not
    // named again while it stays as it is; made anew and still damaged, it is.
    MFScloseall();
    g_reported.clear();
    MFSset_report_hook([](std::string_view line) { g_reported.emplace_back(line); });
    testing::internal::CaptureStderr();
    ASSERT_EQ(MFSopen(0, "lib.res"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(g_reported.empty());
    EXPECT_EQ(MFSlibrary(1)->refused, std::vector<std::string>(expected.begin(), expected.begin() + 2));
    MFScloseall();
    std::filesystem::remove(dir / "broken.zip");
    // The new text is longer, so the file differs in size even if both writes fall within the same
    // tick of the clock. missing.zip is still missing and stays unmentioned.
    write_file(dir / "broken.zip", "still not an archive, but longer");
    testing::internal::CaptureStderr();
    ASSERT_EQ(MFSopen(0, "lib.res"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected[0] + "\n");
    EXPECT_EQ(g_reported, std::vector<std::string>{expected[0]});
    MFSset_report_hook(nullptr);
}

// An archive the standard zip tool made (differing local and central extra fields) is a full
// member of its library.
TEST_F(MfsTest, ArchiveOfTheStandardZipToolIsUsed) {
    write_file(dir / "src/ini/ships.ini", "packed ships");
    write_file(dir / "src/Korvane.3D", std::string(5000, 'k'));
    // The cd runs in the child shell, so the test's own current folder stays put and member names
    // start below src. The test needs a zip program on the path.
    ASSERT_EQ(std::system(("cd '" + (dir / "src") + "' && zip -q -r ../made.zip .").c_str()), 0);
    setup("[RESOURCE]\narchive=lib.res\ndirectory=made.zip\ninclude=*.*\n");
    const int h = MFSopen(0, "lib.res");
    ASSERT_EQ(MFSlibrary(h)->archives.size(), 1u);
    EXPECT_TRUE(MFSlibrary(h)->refused.empty());
    EXPECT_EQ(contents(h, "SHIPS.INI"), "packed ships");
    EXPECT_EQ(contents(h, "models\\korvane.3d"), std::string(5000, 'k'));
}

TEST_F(MfsTest, ImplausibleMemberSizesAreNotAllocated) {
    zipw::ZipWriter w;
    w.add("bomb.bin", "tiny", at(2001));
    zipw::Layout lay;
    auto image = w.finish(&lay);
    // The archive now claims 4294967280 bytes for a member that holds 4. Look-up passes the claim
    // on, but the read has to fail before it makes room, which the buffer size of 0 shows.
    testsupport::patch_member(image, lay.members[0], testsupport::MemberField::Size, 0xfffffff0);
    write_file(dir / "b.zip", image);
    setup("[RESOURCE]\narchive=lib.res\ndirectory=b.zip\ninclude=*.*\n");
    const int h = MFSopen(0, "lib.res");
    ResourceEntry* e = MFSstat(h, "bomb.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, 0xfffffff0u);
    EXPECT_EQ(MFSread(h, e), nullptr);
    EXPECT_EQ(MFSlibrary(h)->read_buffer_size, 0u);
}

TEST_F(MfsTest, FindFirstAndNextWalkNamesInByteOrder) {
    for (const char* n : {"c.des", "a.des", "b.txt", "B.DES.old", "Z.DES"}) write_file(dir / (std::string("m/") + n), "x");
    setup("[RESOURCE]\narchive=lib.res\ndirectory=m\\\ninclude=*.*\n");
    const int h = MFSopen(0, "lib.res");
    std::vector<std::string> found;
    // MFSfindnext takes only the handle, so the pattern and the place reached are kept with the
    // library between calls. Names come back in lower case, and B.DES.old is passed over because
    // *.DES must match to the end.
    for (const char* n = MFSfindfirst(h, "*.DES"); n; n = MFSfindnext(h)) found.push_back(n);
    EXPECT_EQ(found, (std::vector<std::string>{"a.des", "c.des", "z.des"}));
    EXPECT_EQ(MFSfindnext(h), nullptr);
    EXPECT_STREQ(MFSfindfirst(h, "*"), "a.des");
    EXPECT_EQ(MFSfindfirst(0, "*"), nullptr);
}

// A '*' followed by more pattern stops at the first dot, so *.des refuses a.b.des, while a '*' at
// the end takes all that is left, dots included. A '?' needs exactly one character. The pattern
// "*." fits only a name without a dot.
TEST(MfsMatch, WildcardRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.des", "a.des", true},     {"*.des", "A.DES", true},      {"*.des", "a.txt", false},
        {"*.des", "a.b.des", false},  {"*.des", "ades", false},      {"*.", "noext", true},
        {"*.", "a.b", false},         {"*", "", true},               {"*", "anything.at.all", true},
        {"a?c", "abc", true},         {"a?c", "ac", false},          {"?", "", false},
        {"ship*", "ship01.3d", true}, {"ship*.3d", "ship01.3d", true}, {"ship*.3d", "ship01.bmp", false},
        {"mission*.des", "mission1.des", true}, {"abc", "abc", true}, {"abc", "abcd", false},
        {"", "", true},               {"", "a", false},              {"*.*", "a.b", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MFSmatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
    EXPECT_FALSE(MFSmatch(nullptr, "a"));
}

TEST_F(MfsTest, MessageHookRunsOncePerSource) {
    static int calls = 0;
    // The counter is static so that the lambda can reach it without a capture, and it is set back
    // here in case the test runs more than once in a process.
    calls = 0;
    write_file(dir / "a/x.txt", "x");
    write_file(dir / "a/sub/y.txt", "y");
    setup("[RESOURCE]\narchive=lib.res\ndirectory=a\\ /s\ninclude=*.*\ndirectory=none.zip\ninclude=*.*\n");
    MFSset_message_hook([] { ++calls; });
    EXPECT_EQ(MFSopen(0, "lib.res"), 1);
    // The three sources are a, a\sub and none.zip; an archive that does not exist still counts.
    EXPECT_EQ(calls, 3);
}

TEST_F(MfsTest, SetupFileIsOnlyRead) {
    write_file(dir / "f/x.txt", "x");
    write_file(dir / "KVLSETUP.INI", "[RESOURCE]\narchive=lib.res\ndirectory=f\\\ninclude=*.*\n");
    // Without write permission, an open that asked for writing would be refused to an ordinary
    // user. The upper-case name also shows that the settings file is found in any case.
    ASSERT_EQ(::chmod((dir / "KVLSETUP.INI").c_str(), 0444), 0);
    std::string error;
    ASSERT_TRUE(MFSinit("kvlsetup.ini", &error)) << error;
    EXPECT_EQ(contents(MFSopen(0, "lib.res"), "x.txt"), "x");
    ASSERT_TRUE(cdrom_path_load("kvlsetup.ini", &error));

    EXPECT_FALSE(MFSinit("absent.ini", &error));
    EXPECT_EQ(error, "Could not open absent.ini");
    // A failed MFSinit drops the definitions of the earlier successful one.
    EXPECT_TRUE(MFSdefinitions().empty());
    EXPECT_FALSE(cdrom_path_load("absent.ini", &error));
    EXPECT_EQ(error, "Could not open absent.ini");
}

TEST_F(MfsTest, SetupLinesAreCutAfter1023Characters) {
    // The 1024th character starts a line of its own, which here is an archive line.
    std::string line = "; " + std::string(1021, 'x') + "archive=cut.res\n";
    setup("[RESOURCE]\n" + line);
    ASSERT_EQ(MFSdefinitions().size(), 1u);
    EXPECT_EQ(MFSdefinitions()[0].name, "cut.res");
}

TEST_F(MfsTest, CdromFolder) {
    // The folder is put in upper case, given a closing backslash and cut at the first blank after
    // its start. The last filled key wins, and CDROMPATH counts as one. A blank before the key or
    // after "[setup]" makes the line not count, which leaves the default.
    struct Case {
        const char* text;
        const char* folder;
        const char* printed;
    } cases[] = {
        {"[setup]\nhome=.\\\n", ".\\", ""},
        {"[Setup]\ncdrom=d:\\game\n", "D:\\GAME\\", "CDROM path: 'D:\\GAME\\'\n"},
        {"[SETUP]\nCDROM =   e:\\kvl\\ trailing words\n", "E:\\KVL\\", "CDROM path: 'E:\\KVL\\'\n"},
        {"[setup]\nCDROM=a\\\nCDROMPATH=b\n", "B\\", "CDROM path: 'B\\'\n"},
        {"[setup]\nCDROM=\n cdrom=x\n", ".\\", ""},
        {"[other]\nCDROM=x\n[setup] \nCDROM=y\n", ".\\", ""},
    };
    for (const auto& c : cases) {
        write_file(dir / "kvlsetup.ini", c.text);
        testing::internal::CaptureStdout();
        std::string error;
        ASSERT_TRUE(cdrom_path_load("kvlsetup.ini", &error));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.text;
        // Rows with the default folder follow rows that set one, so each load has to forget the
        // folder of the load before.
        EXPECT_EQ(cdrom_path(), c.folder) << c.text;
    }
    cdrom_path_free();
    EXPECT_EQ(cdrom_path(), ".\\");
}

}  // namespace
