// The sample game folder that mkdata builds mounts and delivers its files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/ParamFile.h"
#include "gfx/zqModel.h"
#include "platform/image/bmp.h"
#include "resource/mfs.h"
#include "resource/zip.h"
#include "support/gfxfix.h"
#include "support/mkdata_suite.h"
#include "core/game_exit.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptestream.h"
#include "terrain/pteview.h"
#include "support/support.h"

namespace {

using MkdataTest = testsupport::MkdataSuite;

TEST_F(MkdataTest, BuildsAGameFolderWhoseLibrariesMount) {
    ASSERT_EQ(status_, 0) << testsupport::read_file(dir_->path() + "/mkdata.out");
    testsupport::ScopedCwd cwd(dir_->path());
    std::string error;
    ASSERT_TRUE(MFSinit("kvlsetup.ini", &error)) << error;
    for (const char* lib : {"RESLIB1A.RES", "RESLIB2.RES", "RESLIB3.RES", "RESLIB4.RES", "RESLIB5A.RES"}) {
        int h = MFSopen(0, lib);
        ASSERT_GT(h, 0) << lib << ": " << MFSlast_error();
        EXPECT_EQ(MFSlibrary(h)->refused, std::vector<std::string>{}) << lib;
    }
    MFScloseall();
    EXPECT_FALSE(testsupport::read_file(dir_->path() + "/ENGLISH.LNG").empty());
    // The screen-shot key's folder is there, empty.
    const std::filesystem::path shots = dir_->path() + "/SHOTS";
    ASSERT_TRUE(std::filesystem::is_directory(shots));
    EXPECT_TRUE(std::filesystem::is_empty(shots));
}

// The game's start: the five libraries are mounted, then the terrain engine starts with the
// install settings file and reads the sample planets.
TEST_F(MkdataTest, TheTerrainEngineStartsOnTheSampleGameFolder) {
    ASSERT_EQ(status_, 0) << testsupport::read_file(dir_->path() + "/mkdata.out");
    testsupport::ScopedCwd cwd(dir_->path());
    ASSERT_TRUE(MFSinit("kvlsetup.ini"));
    for (const char* lib : {"RESLIB1A.RES", "RESLIB2.RES", "RESLIB3.RES", "RESLIB4.RES", "RESLIB5A.RES"}) ASSERT_GT(MFSopen(0, lib), 0);
    try {
        pteConfigure("kvlsetup.ini");
    } catch (const GameExit& e) {
        FAIL() << e.message;
    }
    EXPECT_EQ(pte_install().engine_library, "RESLIB4.RES");
    EXPECT_GT(pte_tools_library(), 0);
    const PteConfig& c = pte_config();
    for (const char* name : {"korrun", "vesk", "mirelow", "ashby", "brisk", "default"})
        EXPECT_NE(pteLookupPhysicalPlanet(name), nullptr) << name;
    // Every reference between the tables resolves.
    for (const auto& p : c.physical_planets) {
        const PlanetDescriptor* type = pteLookupPlanet(p.type.c_str());
        ASSERT_NE(type, nullptr) << p.name;
        EXPECT_EQ(p.gbm.empty(), false);
        for (const auto& z : p.zones) {
            EXPECT_NE(std::find(type->maps.begin(), type->maps.end(), z.name), type->maps.end()) << z.name;
            EXPECT_LT(z.x, p.size);
            EXPECT_LT(z.y, p.size);
        }
    }
    ASSERT_NE(pteLookupPlanet("barren"), nullptr);  // planets of barren regions turn to this type
    for (const auto& p : c.planets)
        for (const auto& climate : p.climates) EXPECT_NE(pteLookupClimate(climate.c_str(), p.type.c_str()), nullptr) << climate;
    EXPECT_EQ(c.objects.size(), 6u);
    for (int i = 0; i < kPteClassCount; ++i) {
        if (i == kPteNfleet || i == kPteCompound) continue;
        EXPECT_FALSE(c.class_lists[i].empty()) << kPteClassWords[i];
    }
    EXPECT_STREQ(pteLookupForeignEntry("autogen", "spacing"), "6");
    pteShutdown();
    MFScloseall();
    pte_stream_reset();

    // The loose zqtools.ini names the same libraries.
    const PteInstall tools = pteReadToolsIni("no such settings file");
    EXPECT_EQ(tools.engine_library, "RESLIB4.RES");
    EXPECT_EQ(tools.tools_library, "RESLIB2.RES");
}

TEST_F(MkdataTest, SampleMapsCarrySlopeTexturesOfTheirHeights) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    for (const char* name : {"korrun1", "vesk1", "mirelow2"}) {
        const std::string path = dir_->path() + "/pte/" + name + ".pte";
        const std::string bytes = testsupport::read_file(path);
        PteMapFile file;
        std::string error;
        ASSERT_TRUE(pte_parse_map(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "pteReadPteFile", path, true, file, error))
            << error;
        // Assigning slope textures to the same heights again gives the same ids.
        PteLocalMap& local = pte_local_map();
        local.heights = file.heights;
        pte_fill_acos_table();
        pteAssignSlopeTextures(file.heights.data(), true);
        std::array<int, 4> grounds{};
        int differ = 0;
        for (int r = 0; r < 255; ++r)
            for (int c = 0; c < 255; ++c) {
                const size_t i = static_cast<size_t>(r) * 256 + c;
                if (file.textures[i] >= 2048) continue;  // the configured patch
                if (file.textures[i] != local.textures[i]) ++differ;
                ++grounds[file.textures[i] >> 8 & 3];
            }
        EXPECT_EQ(differ, 0) << name;
        // Water, vegetation and some rock and soil on every sample map.
        EXPECT_GT(grounds[3], 255 * 255 / 20) << name;
        EXPECT_GT(grounds[2], 255 * 255 / 3) << name;
        EXPECT_GT(grounds[1], 200) << name;
        EXPECT_GT(grounds[0], 200) << name;
    }
    pte_maps_shutdown();
}

TEST_F(MkdataTest, SampleTexturesLoadThroughTheRenderer) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    testsupport::ScopedCwd cwd(dir_->path());
    ASSERT_TRUE(MFSinit("kvlsetup.ini"));
    gfx_set_shell_services(gfx_resource_library_services([] { return 0; }));
    testsupport::NullDriverScope driver;
    {
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, nullptr), 1);
        const struct {
            const char* name;
            int width, height, format;
        } textures[] = {{"checker.bmp", 64, 64, 4}, {"gradient.tga", 64, 64, 6}, {"hudframe.pcx", 128, 64, 4},
                        {"flare.bmp", 32, 32, 4}};
        for (const auto& t : textures) {
            const int h = g.LoadTexture(t.name, 0, 0);
            ASSERT_GE(h, 0) << t.name;
            EXPECT_EQ(g.GetTextureWidth(h), t.width) << t.name;
            EXPECT_EQ(g.GetTextureHeight(h), t.height) << t.name;
            EXPECT_EQ(g.FindTextureRecord(h)->format, t.format) << t.name;
        }
    }
    gfx_set_shell_services({});
}

// Pure magenta is what a picture that failed to load is taken for: no picture of the sample
// libraries is mostly that colour (the suit's jetpack once was).
TEST_F(MkdataTest, NoSamplePictureIsMostlyMagenta) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    testsupport::ScopedCwd cwd(dir_->path());
    ASSERT_TRUE(MFSinit("kvlsetup.ini"));
    std::vector<std::string> magenta;
    int pictures = 0;
    for (const char* lib : {"RESLIB1A.RES", "RESLIB2.RES", "RESLIB3.RES", "RESLIB4.RES", "RESLIB5A.RES"}) {
        const int h = MFSopen(0, lib);
        ASSERT_GT(h, 0) << lib;
        std::vector<std::string> names;
        for (const char* n = MFSfindfirst(h, "*.bmp"); n; n = MFSfindnext(h)) names.emplace_back(n);
        for (const std::string& name : names) {
            ResourceEntry* e = MFSstat(h, name.c_str());
            const uint8_t* data = e ? MFSread(h, e) : nullptr;
            ASSERT_NE(data, nullptr) << lib << " " << name;
            std::vector<uint32_t> pixels;
            plat::BmpInfo info;
            if (!plat::bmp_decode(data, e->size, pixels, info)) continue;
            ++pictures;
            const auto n = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xFF00FF; });
            if (2 * static_cast<size_t>(n) > pixels.size()) magenta.push_back(std::string(lib) + " " + name);
        }
    }
    MFScloseall();
    EXPECT_GT(pictures, 10);
    EXPECT_EQ(magenta, std::vector<std::string>{});
}

// The editor's gun effects take the preset the gun tag names from the model's presets (Laser for
// the beams): every gun of the sample fighter names one that the sample preset file holds.
TEST_F(MkdataTest, TheSampleFightersGunsNameItsLaserPresets) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    testsupport::ScopedCwd cwd(dir_->path());
    ASSERT_TRUE(MFSinit("kvlsetup.ini"));
    gfx_set_shell_services(gfx_resource_library_services([] { return 0; }));
    testsupport::NullDriverScope driver;
    std::vector<std::string> guns;
    {
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, nullptr), 1);
        zqModel fighter("icmk2.3d", nullptr);
        ASSERT_NE(fighter.GetMesh(), nullptr);
        std::function<void(const zqModel*)> walk = [&](const zqModel* node) {
            for (int i = 0; i < node->GetTagCount(); ++i)
                if (const ModelTag* t = node->GetTag(i); t && t->type == TAG_GUN) guns.push_back(t->text);
            for (int i = 0; i < node->GetChildCount(); ++i) walk(node->GetChild(i));
        };
        walk(&fighter);
        fighter.ReleaseMeshes();
    }
    gfx_set_shell_services({});
    MFScloseall();
    ASSERT_EQ(guns.size(), 2u);
    ASSERT_TRUE(ParamFileLoad("kvlsfx.ini"));
    for (const std::string& gun : guns)
        EXPECT_NE(ParamFile().FindSection("icmk2", "Laser", gun.c_str()), nullptr) << "[icmk2.Laser." << gun << "]";
    ParamFile::Clear();
}

// A model description's number that is none ("nan", a word) stops the build naming the line, the
// field and the word; a line short of a field is named by its count, not by the word that moved
// into the missing field's place.
TEST(Mkdata, AModelNumberThatIsNoNumberIsNamedWithItsField) {
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"\nbox body 0 -0.2 nan 0.8 0.3 0.3 dark\n", ": box field 4 (centre z) 'nan' is not a number"},
        {"\nbox body 0 -0.2 -3.8 0.8 0.3 dark\n", ": box needs 8 fields; it has 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        testsupport::TempDir dir;
        const std::filesystem::path data = std::filesystem::path(dir.path()) / "data";
        std::filesystem::copy(testsupport::source_dir() + "/data", data, std::filesystem::copy_options::recursive);
        std::string text = testsupport::read_file((data / "models/models.txt").string());
        const std::string box = "\nbox body 0 -0.2 -3.8 0.8 0.3 0.3 dark\n";
        const size_t at = text.find(box);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, box.size(), c.line);
        const size_t line = static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 2;
        testsupport::write_file((data / "models/models.txt").string(), text);
        const std::string out = dir.path() + "/mkdata.out";
        const std::string cmd =
            testsupport::binary_dir() + "/tools/mkdata " + data.string() + " " + dir.path() + "/game > " + out + " 2>&1";
        EXPECT_NE(std::system(cmd.c_str()), 0);
        const std::string said = testsupport::read_file(out);
        EXPECT_NE(said.find("models/models.txt line " + std::to_string(line) + c.says), std::string::npos) << said;
    }
}

// A structure line of data/world/groups.txt that cannot give the structure its size stops the
// build with the file, the line and what is wrong.
TEST(Mkdata, RefusesAStructureShowLineWithoutAUsableSize) {
    struct Case {
        const char* line;
        const char* says;
    };
    for (const Case& c : {Case{"show = 8 | NOSUCH.3D", "no model NOSUCH.3D in data/models/models.txt"},
                          Case{"show = 8 | STATION.3D | 500", "takes its radius from the model"},
                          Case{"show = 1 | - | -5", "above 0"}, Case{"show = 1 | - | 12km", "above 0"}}) {
        SCOPED_TRACE(c.line);
        testsupport::TempDir dir;
        const std::filesystem::path data = std::filesystem::path(dir.path()) / "data";
        std::filesystem::copy(testsupport::source_dir() + "/data", data, std::filesystem::copy_options::recursive);
        // The show lines of the sample file, the station's (or the first planet's) replaced.
        std::string text = testsupport::read_file((data / "world/groups.txt").string());
        const std::string replaced = c.line[7] == '8' ? "show = 8 | STATION.3D" : "show = 1 | - | 12000";
        const size_t at = text.find(replaced);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, replaced.size(), c.line);
        const size_t line = static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
        testsupport::write_file((data / "world/groups.txt").string(), text);
        const std::string out = dir.path() + "/mkdata.out";
        const std::string cmd = testsupport::binary_dir() + "/tools/mkdata " + data.string() + " " + dir.path() +
                                "/game > " + out + " 2>&1";
        EXPECT_NE(std::system(cmd.c_str()), 0);
        const std::string said = testsupport::read_file(out);
        EXPECT_NE(said.find("data/world/groups.txt:" + std::to_string(line) + ": "), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

// A file name in a source that would leave the game folder ("..", or an absolute path), an
// animation of more frames than any sample needs, a source that is no plain file (a device) or is
// huge, and a galaxy without regions (an empty file, or a folder in its place) stop the build with
// exit status 1, the source's file and line and the reason; nothing is written outside the game
// folder.
TEST(Mkdata, RefusesPathsOutOfTheGameFolderAndSizesItCannotMake) {
    testsupport::TempDir dir;
    const std::filesystem::path data = std::filesystem::path(dir.path()) / "data";
    std::filesystem::copy(testsupport::source_dir() + "/data", data, std::filesystem::copy_options::recursive);
    // The game folder is <dir>/game/x/y: four steps up from its models/ folder is <dir>.
    const std::string outside = dir.path() + "/outside";
    enum Change { kLine, kEmpty, kFolder, kHuge };
    struct Case {
        const char* file;  // under data/
        Change change;
        const char* find;  // kLine: the start of the line replaced
        std::string line;
        std::string says;  // after "mkdata: "; %d stands for the line's number
    };
    const Case cases[] = {
        {"studio/display.txt", kLine, "picture backdrop.bmp", "picture ../../../../outside.bmp 4 4 000000 FFFFFF",
         "studio/display.txt:%d: the file name \"../../../../outside.bmp\" climbs out"},
        {"studio/display.txt", kLine, "picture backdrop.bmp", "picture " + outside + ".bmp 4 4 000000 FFFFFF",
         "studio/display.txt:%d: the file name \"" + outside + ".bmp\" is absolute"},
        {"studio/display.txt", kLine, "model rotor.3d", "model ../../../../outside.3d rotorhull.bmp rotorarm.bmp",
         "studio/display.txt:%d: the file name \"../../../../outside.3d\" climbs out"},
        {"studio/display.txt", kLine, "animation rotor_spin", "animation rotor_spin Spin 2147483647 12 y 360",
         "studio/display.txt:%d: 2147483647 frames; an animation has at most 3600"},
        {"studio/loose.txt", kLine, "group convoy.3dg", "group ../../../../outside.3dg",
         "studio/loose.txt:%d: the file name \"../../../../outside.3dg\" climbs out"},
        {"hud/fonts.txt", kLine, "MICROGBE.TTF ", "../../../outside.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "hud/fonts.txt:%d: the file name \"../../../outside.ttf\" climbs out"},
        {"hud/fonts.txt", kLine, "MICROGBE.TTF ", outside + ".ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "hud/fonts.txt:%d: the file name \"" + outside + ".ttf\" is absolute"},
        {"terrain/pte.cfg", kLine, "map=korrun2", "map=../x", "terrain/pte.cfg:%d: the file name \"../x\" climbs out"},
        // A device would be read for ever: only plain files are sources.
        {"hud/fonts.txt", kLine, "MICROGBE.TTF ", "MICROGBE.TTF /dev/zero",
         "hud/fonts.txt:%d: /dev/zero: not a plain file (a device, a pipe or a socket), where a file is expected"},
        {"world/galaxy.txt", kEmpty, "", "", "data/world/galaxy.txt: no region line"},
        {"world/galaxy.txt", kFolder, "", "", "world/galaxy.txt: a folder, where a file is expected"},
        // A huge source is refused by its size before it is read (a sparse file of 5 GiB).
        {"lang/ENGLISH.LNG", kHuge, "", "",
         "lang/ENGLISH.LNG: it is too large (5368709120 bytes; at most 268435456 are read)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.line);
        const std::filesystem::path source = data / c.file;
        const std::string before = testsupport::read_file(source.string());
        size_t line = 0;
        if (c.change == kFolder) {
            std::filesystem::remove(source);
            std::filesystem::create_directories(source / "inside");
        } else if (c.change == kEmpty) {
            testsupport::write_file(source.string(), std::string());
        } else if (c.change == kHuge) {
            std::filesystem::resize_file(source, 5ull << 30);
        } else {
            std::string text = before;
            const size_t at = text.find(c.find);
            ASSERT_NE(at, std::string::npos);
            const size_t end = text.find('\n', at);
            text.replace(at, (end == std::string::npos ? text.size() : end) - at, c.line);
            line = static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
            testsupport::write_file(source.string(), text);
        }
        const std::string out = dir.path() + "/mkdata.out";
        const std::string cmd = testsupport::binary_dir() + "/tools/mkdata " + data.string() + " " + dir.path() +
                                "/game/x/y > " + out + " 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::string says = c.says;
        if (const size_t at = says.find("%d"); at != std::string::npos) says.replace(at, 2, std::to_string(line));
        const std::string said = testsupport::read_file(out);
        EXPECT_NE(said.find("mkdata: "), std::string::npos) << said;
        EXPECT_NE(said.find(says), std::string::npos) << said;
        for (const char* ext : {".bmp", ".3d", ".3dg", ".ttf"}) EXPECT_FALSE(std::filesystem::exists(outside + ext)) << ext;
        std::filesystem::remove_all(source);
        testsupport::write_file(source.string(), before);
        std::filesystem::remove_all(dir.path() + "/game");
    }
}

// mkdata reads every source it takes line by line alike whatever its line ends (a lone CR, or a
// file that mixes CR LF, LF and a lone CR): the game folder is the one the sources with LF make,
// byte for byte (the sounds and tunes, made anew each run, by their names). A source in UTF-16
// stops it, named with the reason.
TEST(Mkdata, EverySourceReadsAlikeWhateverItsLineEnds) {
    namespace fs = std::filesystem;
    testsupport::TempDir reference;
    ASSERT_EQ(testsupport::run_mkdata(reference.path()), 0) << testsupport::read_file(reference / "mkdata.out");
    // The sources read line by line; the rest are copied as they are (the game reads them itself).
    auto line_source = [](const fs::path& rel) {
        const std::string ext = rel.extension().string();
        return ext == ".txt" || ext == ".des" || rel == "effects/kvlsfx.ini" || rel == "terrain/zqtools.ini";
    };
    // What the game folder holds: each file's bytes, or for the sounds and tunes its members' names.
    auto contents = [](const std::string& game) {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(game)) {
            if (!e.is_regular_file()) continue;
            const std::string rel = fs::relative(e.path(), game).string();
            if (rel == "mkdata.out" || rel == "zqtools.ini") continue;
            if (rel.rfind("soundfx/music/", 0) == 0) {
                out[rel] = "a tune";
            } else if (rel == "res/reslib5a.zip") {
                zppZipArchive zip(e.path().string());
                for (size_t i = 0; i < zip.member_count(); ++i) out[rel] += zip.member(i).name + "\n";
            } else {
                out[rel] = testsupport::read_file(e.path().string());
            }
        }
        return out;
    };
    const std::map<std::string, std::string> expected = contents(reference.path());
    const struct {
        const char* name;
        const char* ends[3];  // the line ends taken in turn
    } kEnds[] = {{"lone CR", {"\r", "\r", "\r"}}, {"mixed", {"\r\n", "\n", "\r"}}};
    for (const auto& e : kEnds) {
        SCOPED_TRACE(e.name);
        testsupport::TempDir dir;
        const fs::path data = fs::path(dir.path()) / "data";
        fs::copy(testsupport::source_dir() + "/data", data, fs::copy_options::recursive);
        int converted = 0;
        for (const auto& f : fs::recursive_directory_iterator(data)) {
            if (!f.is_regular_file() || !line_source(fs::relative(f.path(), data))) continue;
            std::string text;
            int n = 0;
            for (const char c : testsupport::read_file(f.path().string())) {
                if (c == '\n') text += e.ends[n++ % 3];
                else text += c;
            }
            testsupport::write_file(f.path().string(), text);
            ++converted;
        }
        ASSERT_GT(converted, 20);
        const std::string out = dir.path() + "/mkdata.out";
        const std::string cmd =
            testsupport::binary_dir() + "/tools/mkdata " + data.string() + " " + dir.path() + "/game > " + out + " 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << testsupport::read_file(out);
        const std::map<std::string, std::string> made = contents(dir.path() + "/game");
        for (const auto& [rel, bytes] : expected) {
            const auto it = made.find(rel);
            EXPECT_TRUE(it != made.end() && it->second == bytes) << rel;
        }
        EXPECT_EQ(made.size(), expected.size());
        EXPECT_EQ(testsupport::read_file(dir.path() + "/game/zqtools.ini"), testsupport::read_file((data / "terrain/zqtools.ini").string()));
    }
    // A source in UTF-16 is named, with the reason.
    testsupport::TempDir dir;
    const fs::path data = fs::path(dir.path()) / "data";
    fs::copy(testsupport::source_dir() + "/data", data, fs::copy_options::recursive);
    const fs::path galaxy = data / "world/galaxy.txt";
    std::string wide = "\xFF\xFE";
    for (const char c : testsupport::read_file(galaxy.string())) (wide += c) += '\0';
    testsupport::write_file(galaxy.string(), wide);
    const std::string out = dir.path() + "/mkdata.out";
    const std::string cmd = testsupport::binary_dir() + "/tools/mkdata " + data.string() + " " + dir.path() + "/game > " + out + " 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    const std::string said = testsupport::read_file(out);
    EXPECT_NE(said.find(galaxy.string() + ": it is written in UTF-16; save it as UTF-8 or plain text"), std::string::npos) << said;
}

TEST(Mkdata, RefusesAMissingDataFolder) {
    testsupport::TempDir dir;
    std::string cmd = (testsupport::binary_dir() + "/tools/mkdata ") + dir.path() + "/none " + dir.path() + "/out > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_NE(status, 0);
}

}  // namespace
