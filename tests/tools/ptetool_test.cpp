// ptetool over the sample game folder: transition textures judged by where they differ from
// their base picture, the map listing, and the fatal path's message and exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <cstdlib>
#include <map>
#include <vector>
#include <filesystem>
#include <string>

#include "platform/image/tga.h"
#include "support/support.h"

namespace {

const std::string kGame = (testsupport::binary_dir() + "/game");

class PtetoolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::filesystem::exists(kGame + "/kvlsetup.ini")) ASSERT_EQ(testsupport::run_mkdata(kGame), 0);
    }
    // Runs ptetool in the game folder; standard output and error go to files of the temporary folder.
    int run(const std::string& args) {
        const std::string cmd = (testsupport::binary_dir() + "/tools/ptetool -C ") + kGame + " " + args + " > " + (dir / "out.txt") +
                                " 2> " + (dir / "err.txt");
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    plat::TgaImage texture(int id) {
        const std::string out = dir / ("t" + std::to_string(id) + ".tga");
        EXPECT_EQ(run("texture desert dunes " + std::to_string(id) + " " + out), 0) << testsupport::read_file(dir / "err.txt");
        const std::string bytes = testsupport::read_file(out);
        plat::TgaImage img;
        EXPECT_TRUE(plat::tga_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img)) << id;
        return img;
    }
    testsupport::TempDir dir;
};

TEST_F(PtetoolTest, TransitionOverlayLiesAlongTheChangedEdgeOnly) {
    const plat::TgaImage base = texture(341);  // the dunes climate's soil
    ASSERT_EQ(base.width, 64);
    ASSERT_EQ(base.height, 64);
    // Soil with water at one edge; depth(x, y) is the distance of a pixel from that edge.
    const struct {
        int id;
        int (*depth)(int x, int y);
    } cases[] = {
        {(341 & 831) | 3 << 6, [](int, int y) { return y; }},        // 469: top
        {(341 & 975) | 3 << 4, [](int x, int) { return 63 - x; }},   // right
        {(341 & 1011) | 3 << 2, [](int, int y) { return 63 - y; }},  // bottom
        {(341 & 1020) | 3, [](int x, int) { return x; }},            // left
    };
    for (const auto& c : cases) {
        const plat::TgaImage t = texture(c.id);
        ASSERT_EQ(t.pixels.size(), base.pixels.size()) << c.id;
        int near_changed = 0, near_total = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t a = base.pixels[y * 64 + x], b = t.pixels[y * 64 + x];
                const int d = c.depth(x, y);
                if (d >= 16) {
                    ASSERT_EQ(a, b) << "id " << c.id << " changed away from its edge at " << x << "," << y;
                } else if (d < 4) {
                    ++near_total;
                    if (a != b) {
                        ++near_changed;
                        EXPECT_GT(b & 0xff, (b >> 16) & 0xff) << "water overlay is bluer than red at " << x << "," << y;
                    }
                }
            }
        EXPECT_GE(near_changed * 10, near_total * 9) << "id " << c.id << ": overlay missing along the edge";
    }
}

TEST_F(PtetoolTest, MapListsVersionCountsAndObjects) {
    ASSERT_EQ(run("map korrun1"), 0) << testsupport::read_file(dir / "err.txt");
    const std::string out = testsupport::read_file(dir / "out.txt");
    // Each of the six object kinds spread over the map and once more round the corner a surface
    // start stands on, and the first two kinds ahead of that start.
    EXPECT_EQ(out.rfind("version 5\nobjects 14\nextended 4\n", 0), 0u) << out;
    EXPECT_NE(out.find("relay mast "), std::string::npos) << out;
    EXPECT_NE(out.find(" id 1 race 0 caste 0 skill 1\n"), std::string::npos) << out;
}

TEST_F(PtetoolTest, EnterDrawsTheWindowWithSeveralGroundsAndTransitions) {
    const std::string out = dir / "window.tga";
    ASSERT_EQ(run("enter korrun 3000000 2500000 " + out), 0) << testsupport::read_file(dir / "err.txt");
    const std::string text = testsupport::read_file(dir / "out.txt");
    // Size 8: 2500000 lies in the first of three bands (2720000 each) of the northern half.
    EXPECT_EQ(text.rfind("planet korrun\nclimate 0 frost\norigin 1984000 1484000\n", 0), 0u) << text;
    const std::string bytes = testsupport::read_file(out);
    plat::TgaImage img;
    ASSERT_TRUE(plat::tga_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img));
    ASSERT_EQ(img.width, 255);
    ASSERT_EQ(img.height, 255);
    std::map<uint32_t, int> counts;
    for (uint32_t p : img.pixels) ++counts[p];
    std::vector<int> sizes;
    for (const auto& [colour, n] : counts) sizes.push_back(n);
    std::sort(sizes.rbegin(), sizes.rend());
    // Two or more grounds each cover a good part of the window; transitions add further colours.
    ASSERT_GE(sizes.size(), 6u);
    EXPECT_GT(sizes[1], 255 * 255 / 20);
    EXPECT_GT(counts.size(), 4u);

    // The latitude past the equator comes back towards the pole; another planet's climates.
    ASSERT_EQ(run("enter korrun 0 16000000"), 0) << testsupport::read_file(dir / "err.txt");
    EXPECT_EQ(testsupport::read_file(dir / "out.txt").rfind("planet korrun\nclimate 0 frost\norigin 15304000 14984000\n", 0), 0u)
        << testsupport::read_file(dir / "out.txt");
    ASSERT_EQ(run("enter mirelow 100 8160000"), 0) << testsupport::read_file(dir / "err.txt");
    EXPECT_NE(testsupport::read_file(dir / "out.txt").find("climate 2 swamp\n"), std::string::npos)
        << testsupport::read_file(dir / "out.txt");
    // Every sample surface's planet can be entered; an unknown name falls back to "default".
    for (const char* planet : {"ashby", "brisk", "vesk", "default"}) {
        ASSERT_EQ(run(std::string("enter ") + planet + " 4000000 3000000"), 0) << planet << testsupport::read_file(dir / "err.txt");
        EXPECT_EQ(testsupport::read_file(dir / "out.txt").rfind(std::string("planet ") + planet + "\n", 0), 0u) << planet;
    }
    ASSERT_EQ(run("enter nowhere 0 0"), 0);
    EXPECT_EQ(testsupport::read_file(dir / "out.txt").rfind("planet default\nclimate 0 regolith\n", 0), 0u);
    EXPECT_EQ(run("enter korrun 5"), 2);
    EXPECT_EQ(run("enter korrun -5 5"), 2);
}

TEST_F(PtetoolTest, AutogenAddsToThePlanetsFile) {
    // A game folder of links to the sample one with its own pof folder (the sample files stay as made).
    const std::string game = dir / "game";
    std::filesystem::create_directories(game + "/pof");
    for (const auto& e : std::filesystem::directory_iterator(kGame))
        if (e.path().filename() != "pof") std::filesystem::create_symlink(e.path(), game + "/" + e.path().filename().string());
    std::filesystem::copy_file(kGame + "/pof/vesk.pof", game + "/pof/vesk.pof");
    auto autogen = [&](const std::string& args) {
        const std::string cmd = (testsupport::binary_dir() + "/tools/ptetool -C ") + game + " autogen " + args + " > " + (dir / "out.txt") +
                                " 2> " + (dir / "err.txt");
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(autogen("vesk \"relay mast\" 3 2 40 50"), 0) << testsupport::read_file(dir / "err.txt");
    EXPECT_EQ(testsupport::read_file(dir / "out.txt"), ".\\pof\\vesk.pof: next id 3\n");
    EXPECT_EQ(std::filesystem::file_size(game + "/pof/vesk.pof"), 396u + 2 * 24);
    ASSERT_EQ(autogen("vesk \"relay mast\" 3 1 0 0"), 0);
    EXPECT_EQ(testsupport::read_file(dir / "out.txt"), ".\\pof\\vesk.pof: next id 4\n");
    EXPECT_EQ(autogen("vesk nothing 3 1 0 0"), 1);
    EXPECT_EQ(autogen("korrun \"relay mast\" 3 1 0 0"), 1);  // no file in this folder
    EXPECT_EQ(autogen("vesk \"relay mast\" 16 1 0 0"), 1);
    EXPECT_EQ(autogen("vesk \"relay mast\" 3 x 0 0"), 2);
    // The file keeps the chains of maps 0-7 only: nothing is placed on a higher map, and no id.
    EXPECT_EQ(autogen("vesk \"relay mast\" 8 1 0 0"), 1);
    EXPECT_EQ(testsupport::read_file(dir / "out.txt"), "");
    EXPECT_EQ(testsupport::read_file(dir / "err.txt"),
              "ptetool: nothing placed: map 8 is not kept: .\\pof\\vesk.pof keeps the objects of maps 0 to 7 only\n");
    EXPECT_EQ(std::filesystem::file_size(game + "/pof/vesk.pof"), 396u + 3 * 24);
}

// A game folder of links to the sample one, but for the named files and folders, which are copies
// (a test that writes over them leaves the sample as made).
// The ones named in made are neither: the caller makes them.
std::string game_of_links(const std::string& game, const std::set<std::string>& copied, const std::set<std::string>& made = {}) {
    namespace fs = std::filesystem;
    fs::create_directories(game);
    for (const auto& e : fs::directory_iterator(kGame)) {
        const std::string name = e.path().filename().string();
        if (made.count(name)) continue;
        if (copied.count(name)) fs::copy(e.path(), game + "/" + name, fs::copy_options::recursive);
        else fs::create_symlink(e.path(), game + "/" + name);
    }
    return game;
}

// A picture never goes over a file ptetool has read, by any name that leads to it (the settings
// file by its name, another spelling, a symbolic or a hard link; a library's archive), nor through
// a link out of the folder to no file: exit 1 with the reason, and every file as it was.
TEST_F(PtetoolTest, APictureNeverGoesOverAFileTheToolRead) {
    namespace fs = std::filesystem;
    // The settings file and the terrain's own library (which ptetool reads) are copies; the other
    // archives are links.
    const std::string game = game_of_links(dir / "game", {"kvlsetup.ini"}, {"res"});
    fs::create_directories(game + "/res");
    for (const auto& e : fs::directory_iterator(kGame + "/res")) {
        const std::string name = e.path().filename().string();
        if (name == "reslib4.zip") fs::copy_file(e.path(), game + "/res/" + name);
        else fs::create_symlink(e.path(), game + "/res/" + name);
    }
    const std::string archive = "res/reslib4.zip";
    fs::create_symlink(game + "/kvlsetup.ini", game + "/setup.link");
    fs::create_hard_link(game + "/kvlsetup.ini", game + "/setup.hard");
    fs::create_symlink(dir / "elsewhere.tga", game + "/away.tga");
    const std::map<std::string, std::string> before = {
        {game + "/kvlsetup.ini", testsupport::read_file(game + "/kvlsetup.ini")},
        {game + "/" + archive, testsupport::read_file(game + "/" + archive)},
    };
    auto run_in = [&](const std::string& args) {
        const std::string cmd = (testsupport::binary_dir() + "/tools/ptetool -C ") + game + " " + args + " > " + (dir / "out.txt") +
                                " 2> " + (dir / "err.txt");
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const struct {
        std::string command, out, reason;
    } cases[] = {
        {"texture desert dunes 469", "kvlsetup.ini", "a file this program reads; name another output"},
        {"texture desert dunes 469", "KVLSETUP.INI", "a file this program reads; name another output"},
        {"texture desert dunes 469", "setup.link", "a file this program reads; name another output"},
        {"texture desert dunes 469", "setup.hard", "a file this program reads; name another output"},
        {"texture desert dunes 469", archive, "name another output"},
        {"enter korrun 3000000 2500000", "kvlsetup.ini", "a file this program reads; name another output"},
        {"texture desert dunes 469", "away.tga", "which leads to no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.out);
        EXPECT_EQ(run_in(c.command + " " + c.out), 1);
        const std::string err = testsupport::read_file(dir / "err.txt");
        EXPECT_EQ(err.rfind("ptetool: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.reason + "\n"), std::string::npos) << err;
        for (const auto& [path, bytes] : before) EXPECT_TRUE(testsupport::read_file(path) == bytes) << path;
        EXPECT_FALSE(fs::exists(dir / "elsewhere.tga"));
        EXPECT_FALSE(fs::exists(game + "/kvlsetup.ini.new"));
    }
    // Another name is written whole.
    EXPECT_EQ(run_in("texture desert dunes 469 pic.tga"), 0) << testsupport::read_file(dir / "err.txt");
    EXPECT_EQ(testsupport::read_file(dir / "out.txt"), "pic.tga: texture 469, 64 x 64\n");
    EXPECT_EQ(fs::file_size(game + "/pic.tga"), 18u + 64 * 64 * 3);
}

// autogen opens the planet's file through the one opener: a pipe, a folder, a device, a link that
// leads to no file (its target is never made) or a file no one may write in its place is refused
// at once (never waited on) and named with its reason, and nothing is placed.
TEST_F(PtetoolTest, AutogenRefusesAPlanetsFileThatIsNoWritablePlainFile) {
    namespace fs = std::filesystem;
    const std::string game = game_of_links(dir / "game", {"pof"});
    const std::string pof = game + "/pof/vesk.pof";
    const std::string bytes = testsupport::read_file(pof);
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        std::function<bool()> make;
        std::string why;
    } cases[] = {
        {"a pipe", [&] { return ::mkfifo(pof.c_str(), 0644) == 0; }, "it is not a plain file (a device, a pipe or a socket)"},
        {"a folder", [&] { return fs::create_directory(pof); }, "a folder has its name"},
        {"a link to nothing", [&] { return ::symlink("gone.pof", pof.c_str()) == 0; }, "it is a link to gone.pof, which leads to no file"},
        {"a device", [&] { return ::symlink("/dev/zero", pof.c_str()) == 0; }, "it is not a plain file (a device, a pipe or a socket)"},
        // The superuser writes a file of any mode: a kernel attribute that takes no writes stands in.
        {"read-only", [&] {
             if (root) return ::symlink("/sys/kernel/uevent_seqnum", pof.c_str()) == 0;
             testsupport::write_file(pof, bytes);
             return ::chmod(pof.c_str(), 0444) == 0;
         }, "the file is read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(pof);
        ASSERT_TRUE(c.make());
        const std::string cmd = "timeout 60 " + testsupport::binary_dir() + "/tools/ptetool -C " + game +
                                " autogen vesk \"relay mast\" 3 1 0 0 > " + (dir / "out.txt") + " 2> " + (dir / "err.txt");
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(testsupport::read_file(dir / "err.txt"),
                  "pof/vesk.pof: " + c.why + "\nptetool: nothing placed: cannot open .pof .\\pof\\vesk.pof: " + c.why + "\n");
        EXPECT_FALSE(fs::exists(game + "/pof/gone.pof"));
    }
}

TEST_F(PtetoolTest, FatalPathsAndBadArguments) {
    EXPECT_EQ(run("texture desert dunes 3328 " + (dir / "x.tga")), 1);
    EXPECT_EQ(testsupport::read_file(dir / "err.txt"), "FATAL ERROR, PTE: pteGetTerrainTexture(): invalid TextureId 3328\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x.tga"));
    EXPECT_EQ(run("texture desert nosuch 0 " + (dir / "x.tga")), 1);
    EXPECT_EQ(testsupport::read_file(dir / "err.txt"), "FATAL ERROR, PTE: no climate nosuch of planet type desert\n");
    EXPECT_EQ(run("texture desert dunes many " + (dir / "x.tga")), 2);
    EXPECT_EQ(run("map"), 2);
    EXPECT_EQ(run("dump"), 0);
    EXPECT_NE(testsupport::read_file(dir / "out.txt").find("Name:<dusand> Id:<0> Format:<> Size:<6> Scale:<1> Transition:<dutrans>"),
              std::string::npos);
}

// A planet type with more height maps than the tiles can show stops the tool with the reader's
// message: a game folder of links to the sample one whose engine library holds a loose pte.cfg.
TEST_F(PtetoolTest, APlanetTypeWithSeventeenHeightMapsIsRefused) {
    const std::string game = dir / "game";
    std::filesystem::create_directories(game + "/mods");
    for (const auto& e : std::filesystem::directory_iterator(kGame))
        if (e.path().filename() != "mods") std::filesystem::create_symlink(e.path(), game + "/" + e.path().filename().string());
    for (const auto& e : std::filesystem::directory_iterator(kGame + "/mods"))
        std::filesystem::create_directories(game + "/mods/" + e.path().filename().string());
    std::string cfg = "; too many maps\n[planet]\ntype=ice\nclimate=cold\n";
    for (int i = 0; i < 17; ++i) cfg += "map=ice" + std::to_string(i) + "\n";
    testsupport::write_file(game + "/mods/reslib4/pte.cfg", cfg + "[end]\n");
    const std::string cmd = (testsupport::binary_dir() + "/tools/ptetool -C ") + game + " dump > " + (dir / "out.txt") +
                            " 2> " + (dir / "err.txt");
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(testsupport::read_file(dir / "err.txt"),
              "FATAL ERROR, PTE: ReadPlanet(): planet type ice lists 17 height maps, at most 16 can be shown "
              "(pte.cfg, line 21)\n");
}

}  // namespace

namespace {

// The ground height under world points of the sample planets: the viewer entered at the point
// stands on a corner of the window's cells, so each answer is a whole number of height steps
// (12.5 units); bad arguments are refused.
TEST_F(PtetoolTest, HeightReadsTheGroundUnderAWorldPoint) {
    auto height = [&](const std::string& args) {
        EXPECT_EQ(run("height " + args), 0) << testsupport::read_file(dir / "err.txt");
        const std::string out = testsupport::read_file(dir / "out.txt");
        const size_t at = out.find("\nheight ");
        EXPECT_NE(at, std::string::npos) << out;
        return at == std::string::npos ? -1.0 : std::atof(out.c_str() + at + 8);
    };
    for (const char* planet : {"ashby", "brisk"}) {
        for (const char* point : {" 0 0", " 0 400", " -1234.5 98765"}) {
            const double h = height(planet + std::string(point));
            EXPECT_GE(h, 0.0) << planet << point;
            EXPECT_EQ(std::fmod(h, 12.5), 0.0) << planet << point << " " << h;
            EXPECT_EQ(testsupport::read_file(dir / "out.txt").rfind(std::string("planet ") + planet + "\n", 0), 0u);
        }
    }
    EXPECT_EQ(run("height ashby 0"), 2);
    EXPECT_EQ(run("height ashby x 0"), 2);
    EXPECT_EQ(run("height ashby 0 1e300"), 2);
}

}  // namespace
