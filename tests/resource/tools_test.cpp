// Runs the built mfs and kvlsign programs on a sample game folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "resource/digest.h"
#include "resource/zipwriter.h"
#include "support/support.h"

using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

struct Result {
    int status;
    std::string out;
};

// Runs a command; its standard output (and with errors set, its standard error) is kept.
Result run(const std::string& command, bool errors = false) {
    Result r{-1, {}};
    std::FILE* p = ::popen((command + (errors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string quote(const std::string& s) { return "'" + s + "'"; }

const std::string kMfs = (testsupport::binary_dir() + "/tools/mfs");
const std::string kSign = (testsupport::binary_dir() + "/tools/kvlsign");

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run("test -x " + quote(kMfs)).status, 0) << "build the mfs program first";
        write_file(game / "kvlsetup.ini",
                   "[setup]\nhome=.\\\n[RESOURCE]\narchive=RESLIB1A.RES\n"
                   "directory=Data\\ /z\ninclude=*.*\n");
        write_file(game / "Data/Ships.ini", "loose ships");
        zipw::ZipWriter w;
        w.add("ini\\ships.ini", "packed ships");
        w.add("models\\Korvane.3D", std::string(5000, 'k'));
        zipw::MemberOptions stored;
        stored.deflate = false;
        w.add("readme.txt", "read me", stored);
        ASSERT_TRUE(w.write(game / "Data/pack.zip"));
    }
    TempDir game;
};

TEST_F(ToolsTest, MfsListsFindsAndExtracts) {
    const std::string mfs = quote(kMfs) + " -C " + quote(game.path()) + " ";
    const std::string pack = game.path() + "/Data/pack.zip:";
    Result list = run(mfs + "reslib1a.res list");
    EXPECT_EQ(list.status, 0);
    // The archive itself is a file of the folder too (include *.*).
    const std::string zip_size = std::to_string(read_file(game / "Data/pack.zip").size());
    EXPECT_EQ(list.out, "korvane.3d\t5000\t" + pack + "models\\Korvane.3D\n" +
                            "pack.zip\t" + zip_size + "\t" + game.path() + "/Data/pack.zip\n" +
                            "readme.txt\t7\t" + pack + "readme.txt\n" +
                            "ships.ini\t11\t" + game.path() + "/Data/Ships.ini\n");
    EXPECT_EQ(run(mfs + "RESLIB1A.RES list '*.txt'").out, "readme.txt\t7\t" + pack + "readme.txt\n");

    Result find = run(mfs + "RESLIB1A.RES find 'models\\KORVANE.3D'");
    EXPECT_EQ(find.status, 0);
    EXPECT_EQ(find.out, "models\\KORVANE.3D\t5000\t" + pack + "models\\Korvane.3D\n");

    EXPECT_EQ(run(mfs + "RESLIB1A.RES extract korvane.3d " + quote(game / "out.3d")).status, 0);
    EXPECT_EQ(read_file(game / "out.3d"), std::string(5000, 'k'));
    Result out = run(mfs + "RESLIB1A.RES extract SHIPS.INI");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out, "loose ships");

    Result libraries = run(mfs + "libraries");
    EXPECT_EQ(libraries.status, 0);
    EXPECT_NE(libraries.out.find("reslib1a.res\n"), std::string::npos) << libraries.out;
    EXPECT_NE(libraries.out.find("pack.zip *.*\n"), std::string::npos) << libraries.out;
}

TEST_F(ToolsTest, MfsExitStatus) {
    const std::string mfs = quote(kMfs) + " -C " + quote(game.path()) + " ";
    EXPECT_EQ(run(mfs + "RESLIB1A.RES find none.txt").status, 1);
    EXPECT_EQ(run(mfs + "RESLIB1A.RES extract none.txt").status, 1);
    EXPECT_EQ(run(mfs + "RESLIB9.RES list").status, 3);
    EXPECT_EQ(run(mfs + "RESLIB1A.RES frobnicate").status, 2);
    EXPECT_EQ(run(quote(kMfs)).status, 2);
    TempDir empty;
    EXPECT_EQ(run(quote(kMfs) + " -C " + quote(empty.path()) + " libraries").status, 2);
}

TEST_F(ToolsTest, MfsListOfARefusedArchiveSaysWhyAndFails) {
    const std::string mfs = quote(kMfs) + " -C " + quote(game.path()) + " ";
    write_file(game / "Data/torn.zip", "PK but not an archive");
    Result list = run(mfs + "RESLIB1A.RES list '*.txt'", true);
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.out, game.path() + "/Data/torn.zip: "
                        "zppParseZip: can't find end-of-central directory record (of reslib1a.res in kvlsetup.ini)\n"
                        "readme.txt\t7\t" + game.path() + "/Data/pack.zip:readme.txt\n");
    // The files of the archives that did open are still found and extracted.
    EXPECT_EQ(run(mfs + "RESLIB1A.RES extract readme.txt").out, "read me");
}

// extract never writes over a source of a library, whatever name leads to it (another case, a
// symbolic or a hard link, the folder): it names the source, exit status 1, and the archive keeps
// every byte.
TEST_F(ToolsTest, MfsNeverExtractsOverASourceOfALibrary) {
    namespace fs = std::filesystem;
    const std::string mfs = quote(kMfs) + " -C " + quote(game.path()) + " ";
    const std::string pack = game / "Data/pack.zip";
    const std::string bytes = read_file(pack);
    fs::create_symlink(pack, game / "link.zip");
    fs::create_hard_link(pack, game / "hard.zip");
    const struct {
        const char* out;
        std::string source;
    } cases[] = {
        {"Data/pack.zip", pack}, {"data/PACK.ZIP", pack}, {"link.zip", pack}, {"hard.zip", pack}, {"Data", game / "Data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        Result r = run(mfs + "RESLIB1A.RES extract readme.txt " + c.out, true);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "mfs: " + std::string(c.out) + " is " + c.source +
                             ", a source of library reslib1a.res; name another output\n");
        EXPECT_EQ(read_file(pack), bytes);
    }
    EXPECT_TRUE(fs::is_symlink(game / "link.zip"));
    EXPECT_FALSE(fs::exists(pack + ".new"));
}

// extract never writes over a file mfs has read, whatever name leads to it (another case, a
// symbolic or a hard link): the settings file, the loose file extracted. The file keeps every byte
// and nothing is left beside it. A link that leads to no file is not followed out of the folder.
TEST_F(ToolsTest, MfsNeverExtractsOverAFileItRead) {
    namespace fs = std::filesystem;
    const std::string mfs = quote(kMfs) + " -C " + quote(game.path()) + " ";
    const std::string setup = read_file(game / "kvlsetup.ini");
    fs::create_symlink(game / "kvlsetup.ini", game / "setup.link");
    fs::create_hard_link(game / "kvlsetup.ini", game / "setup.hard");
    fs::create_symlink(game / "Data/Ships.ini", game / "ships.link");
    const std::string here = fs::canonical(game.path()).string();
    const struct {
        const char* name;  // the file extracted
        const char* out;
        std::string read;  // the file read that OUT leads to
    } cases[] = {
        {"readme.txt", "kvlsetup.ini", here + "/kvlsetup.ini"},  {"readme.txt", "KVLSETUP.INI", here + "/kvlsetup.ini"},
        {"readme.txt", "setup.link", here + "/kvlsetup.ini"},    {"readme.txt", "setup.hard", here + "/kvlsetup.ini"},
        {"ships.ini", "ships.link", game / "Data/Ships.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        Result r = run(mfs + "RESLIB1A.RES extract " + c.name + " " + c.out, true);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "mfs: cannot write " + std::string(c.out) + ": it is " + c.read +
                             ", a file this program reads; name another output\n");
        EXPECT_EQ(read_file(game / "kvlsetup.ini"), setup);
        EXPECT_EQ(read_file(game / "Data/Ships.ini"), "loose ships");
    }
    EXPECT_TRUE(fs::is_symlink(game / "setup.link"));
    EXPECT_FALSE(fs::exists(game / "kvlsetup.ini.new"));

    TempDir elsewhere;
    fs::create_symlink(elsewhere / "made.txt", game / "away.txt");
    EXPECT_EQ(run(mfs + "RESLIB1A.RES extract readme.txt away.txt").status, 1);
    EXPECT_FALSE(fs::exists(elsewhere / "made.txt"));
    EXPECT_TRUE(fs::is_symlink(game / "away.txt"));
}

// One rule for a loose file that cannot be read where an archive's member has its name (a link
// leading nowhere, a pipe, a folder, a file above the loose-file limit, one without read
// permission): it is refused and named with its reason, and the member is read in its place and
// named in the same line. With no member of its name the lookup fails as refused, not as absent.
TEST_F(ToolsTest, MfsALooseFileThatCannotBeReadIsRefusedAndTheMemberNamed) {
    namespace fs = std::filesystem;
    const std::string mfs = quote(kMfs) + " -C " + quote(game.path()) + " ";
    const std::string loose = game / "Data/Ships.ini";
    const std::string member = game.path() + "/Data/pack.zip:ini\\ships.ini";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string why;
    };
    std::vector<Case> cases = {
        {"a link to nothing", [&] { fs::create_symlink(game / "gone.ini", loose); }, "it is a symbolic link that leads to no file"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(loose.c_str(), 0644), 0); }, "it is not a plain file (a device, a pipe or a socket)"},
        {"a folder", [&] { fs::create_directory(loose); }, "a folder has its name"},
        {"too large", [&] { write_file(loose, ""); fs::resize_file(loose, (256ull << 20) + 1); },
         "it is too large (268435457 bytes; at most 268435456 are read)"},
    };
    cases.push_back({"unreadable", [&] { write_file(loose, "loose ships"); fs::permissions(loose, fs::perms::none); },
                     std::strerror(EACCES)});
    // The superuser reads a file of any mode: the unreadable file is looked up as an ordinary
    // user, who must reach the game folder and write the error output.
    TempDir said;
    ::chmod(said.path().c_str(), 0777);
    ::chmod(game.path().c_str(), 0755);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(loose);
        fs::remove(said / "err.txt");
        c.make();
        const std::string line = loose + ": refused (" + c.why + "); " + member + " is read in its place\n";
        auto look = [&] {
            Result out = run("(" + mfs + "RESLIB1A.RES extract ships.ini 2>" + quote(said / "err.txt") + ")");
            Result find = run(mfs + "RESLIB1A.RES find ships.ini", true);
            return std::to_string(out.status) + " " + out.out + "\n" + read_file(said / "err.txt") + "--\n" +
                   std::to_string(find.status) + " " + find.out;
        };
        const std::string seen = std::string(c.what) == "unreadable" ? testsupport::as_ordinary_user(look) : look();
        EXPECT_EQ(seen, "0 packed ships\n" + line + "--\n0 " + line + "ships.ini\t12\t" + member + "\n");
    }
    fs::remove(loose);

    // No member of the name.
    ASSERT_EQ(::mkfifo((game / "Data/alone.txt").c_str(), 0644), 0);
    const std::string refused = game / "Data/alone.txt" + ": refused (it is not a plain file (a device, a pipe or a socket))";
    for (const char* command : {"find", "extract"}) {
        SCOPED_TRACE(command);
        Result r = run(mfs + "RESLIB1A.RES " + command + " alone.txt", true);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, refused + "\nmfs: alone.txt: " + refused + "\n");
    }
}

// An earlier output is replaced whole (through a temporary renamed at the end, so another link to
// it keeps its bytes); a device or a named pipe is written where it stands.
TEST_F(ToolsTest, MfsExtractReplacesAFileWholeAndWritesADeviceOrAPipeDirectly) {
    namespace fs = std::filesystem;
    const std::string mfs = quote(kMfs) + " -C " + quote(game.path()) + " ";
    write_file(game / "out.txt", "earlier");
    fs::create_hard_link(game / "out.txt", game / "other.txt");
    EXPECT_EQ(run(mfs + "RESLIB1A.RES extract readme.txt out.txt").status, 0);
    EXPECT_EQ(read_file(game / "out.txt"), "read me");
    EXPECT_EQ(read_file(game / "other.txt"), "earlier");
    EXPECT_FALSE(fs::exists(game / "out.txt.new"));

    Result null = run(mfs + "RESLIB1A.RES extract readme.txt /dev/null", true);
    EXPECT_EQ(null.status, 0);
    EXPECT_EQ(null.out, "");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    const testsupport::FifoRun piped =
        testsupport::run_reading_fifo(mfs + "RESLIB1A.RES extract korvane.3d " + quote(game / "out.fifo"), game / "out.fifo");
    EXPECT_EQ(piped.status, 0);
    EXPECT_TRUE(piped.bytes == std::string(5000, 'k'));
    EXPECT_TRUE(fs::is_fifo(game / "out.fifo"));
}

TEST_F(ToolsTest, KvlsignSignsInPlaceAndChecks) {
    ASSERT_EQ(run("test -x " + quote(kSign)).status, 0) << "build the kvlsign program first";
    write_file(game / "ITEMS.INI", "[ITEM0]\nName=Laser\n");
    write_file(game / "other.ini", "x=1\n");
    Result sign = run(quote(kSign) + " " + quote(game / "items.ini") + " " + quote(game / "other.ini"));
    EXPECT_EQ(sign.status, 0) << sign.out;
    const std::string signed_file = read_file(game / "ITEMS.INI");
    EXPECT_EQ(signed_file.substr(33), "[ITEM0]\nName=Laser\n");
    EXPECT_EQ(digest_verify_buffer(signed_file.data(), signed_file.size()), 33);
    EXPECT_EQ(run(quote(kSign) + " --check " + quote(game / "ITEMS.INI")).status, 0);

    write_file(game / "other.ini", read_file(game / "other.ini") + "y=2\n");
    Result check = run(quote(kSign) + " --check " + quote(game / "ITEMS.INI") + " " + quote(game / "other.ini"));
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("other.ini: authenticity verification failed"), std::string::npos) << check.out;

    // A key from the settings file.
    write_file(game / "keyed.ini", "[setup]\nDataKey=modders own\n");
    write_file(game / "mod.ini", "z=3\n");
    EXPECT_EQ(run(quote(kSign) + " --setup " + quote(game / "keyed.ini") + " " + quote(game / "mod.ini")).status, 0);
    EXPECT_EQ(run(quote(kSign) + " --check " + quote(game / "mod.ini")).status, 1);
    EXPECT_EQ(run(quote(kSign) + " --key 'modders own' --check " + quote(game / "mod.ini")).status, 0);
    EXPECT_EQ(run(quote(kSign) + " " + quote(game / "absent.ini")).status, 1);
    EXPECT_EQ(run(quote(kSign)).status, 2);
}

// kvlsign reads only a plain file (or a link to one) of at most 256 MB: a device, a pipe, a folder
// or a larger file is refused at once with its reason, never read into memory or waited on, and
// the run fails; so is a settings file (--setup) that cannot be read, missing included, before any
// file is signed or checked with a key other than the one asked for.
TEST_F(ToolsTest, KvlsignRefusesWhatIsNoDataTable) {
    namespace fs = std::filesystem;
    ASSERT_EQ(run("test -x " + quote(kSign)).status, 0) << "build the kvlsign program first";
    const std::string sign = "timeout 60 " + quote(kSign) + " ";
    ASSERT_EQ(::mkfifo((game / "pipe.ini").c_str(), 0644), 0);
    fs::create_directory(game / "folder.ini");
    write_file(game / "huge.ini", "");
    fs::resize_file(game / "huge.ini", 6ull << 30);
    const std::string not_plain = "it is not a plain file (a device, a pipe or a socket)";
    const struct {
        std::string file, why, setup_why;  // a settings file's limit is 16 MB
    } inputs[] = {
        {"/dev/zero", not_plain, not_plain},
        {game / "pipe.ini", not_plain, not_plain},
        {game / "folder.ini", "a folder has its name", "a folder has its name"},
        {game / "huge.ini", "it is too large (6442450944 bytes; at most 268435456 are read)",
         "it is too large (6442450944 bytes; at most 16777216 are read)"},
        {game / "absent.ini", "there is no such file", "there is no such file"},
        {game / "dangling.ini", "it is a symbolic link that leads to no file", "it is a symbolic link that leads to no file"},
    };
    fs::create_symlink(game / "gone.ini", game / "dangling.ini");
    write_file(game / "mod.ini", "z=3\n");
    for (const auto& c : inputs) {
        SCOPED_TRACE(c.file);
        for (const char* mode : {"", "--check "}) {
            Result r = run(sign + mode + quote(c.file), true);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "kvlsign: cannot read " + c.file + ": " + c.why + "\n");
        }
        Result r = run(sign + "--setup " + quote(c.file) + " " + quote(game / "mod.ini"), true);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "kvlsign: cannot read the settings file " + c.file + ": " + c.setup_why + "\n");
        EXPECT_EQ(read_file(game / "mod.ini"), "z=3\n");
    }
    EXPECT_TRUE(fs::is_fifo(game / "pipe.ini"));
    EXPECT_EQ(fs::file_size(game / "huge.ini"), 6ull << 30);
}

}  // namespace
