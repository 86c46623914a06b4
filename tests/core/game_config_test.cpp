#include "core/game_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "platform/profile.h"
#include "support/gamefix.h"
#include "support/odd_files.h"
#include "support/support.h"

using testsupport::read_file;
using testsupport::ScopedCwd;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

// Command ids of the default table used below.
enum {
    kLogistix = 1, kRoster = 6, kSaveStats = 14, kQuit = 15, kExit = 11, kConfig = 8, kElapseTime1 = 12, kElapseTime2 = 13,
    kHatMode = 16, kFireLaser = 17, kCycleWeapon = 25, kFireWeapon = 32, kMoveForward = 33,
    kStrafeLeft = 35, kTurnLeft = 37, kMoveUp = 39, kRollLeft = 41, kPitchLeft = 43, kStrafe = 48, kRun = 50,
    kHover = 51, kSalute = 52, kFollowMe = 54, kCameraPivot = 58, kCameraType = 59, kMapview = 60, kLookUp = 66,
    kLookDown = 67, kZoomIn = 68, kZoomOut = 69, kTdu = 81, kDrop = 89,
};

struct ConfigTest : ::testing::Test {
    TempDir dir;
    std::string path = dir / "kvlconfig.ini";
};

// ---- the file ----

TEST_F(ConfigTest, NewFileHasHeaderSectionsAndEveryDefault) {
    GameConfig cfg(path);
    std::string text = read_file(path);
    ASSERT_FALSE(text.empty());
    const std::string dashes = ";" + std::string(63, '-');
    EXPECT_EQ(text.rfind("; Game Configuration File\n;", 0), 0u);
    EXPECT_NE(text.find("\n" + dashes + "\n; Assignable key names\n;\n;   1 - 0\n"), std::string::npos);
    EXPECT_NE(text.find("\n;   \\\n;   ,              Comma\n"), std::string::npos);
    EXPECT_NE(text.find("\n;   BUTTON0-7               (joystick buttons 0-7\n" + dashes + "\n\n[frontend]\nsaveStats=NUM-\n"),
              std::string::npos);

    plat::ProfileFile f;
    f.parse(text);
    EXPECT_EQ(f.section_names(), (std::vector<std::string>{"frontend", "Joystick", "FP", "config", "debug",
                                                          "reserved", "player", "player_gear"}));
    // Every binding and setting, in table order, with its default written back.
    std::map<std::string, std::vector<std::string>> keys;
    for (const auto& b : GameConfig::kDefaultBindings) {
        keys[b.section].push_back(b.command);
        EXPECT_EQ(f.get_string(b.section, b.command, "?"), b.key_text) << b.command;
    }
    for (const auto& s : GameConfig::kDefaultSettings) keys[s.section].push_back(s.name);
    for (const auto& [section, names] : keys) EXPECT_EQ(f.key_names(section), names) << section;

    struct Expect {
        const char* section;
        const char* key;
        const char* value;
    } written[] = {
        {"frontend", "ElapseTime2", "Ctrl+Shift+T"}, {"FP", "Strafe", "ALT"}, {"FP", "Salute", ";"},
        {"FP", "Wave", "'"}, {"config", "Effects", "TRUE"}, {"config", "DualHeadDisplay", "FALSE"},
        {"config", "SoundFXVolume", "8"}, {"config", "Resolution", "640x480"},
        {"config", "PlanetaryVisibility", "10KM"}, {"reserved", "Gamma", "2.0"},
        {"reserved", "ExitOption", "0"}, {"player", "Name", ""}, {"player_gear", "GearWeight", "0.0"},
    };
    for (const auto& w : written) EXPECT_EQ(f.get_string(w.section, w.key, "?"), w.value) << w.key;
    EXPECT_NE(text.find("\nName=\n"), std::string::npos);
    EXPECT_EQ(cfg.Settings().size(), 65u);
    EXPECT_EQ(cfg.Bindings().size(), 83u);
}

TEST_F(ConfigTest, UserAdditionsSurviveSave) {
    write_file(path,
               "; my own notes\n"
               "[config]\n"
               "; keep this comment\n"
               "Music=off\n"
               "MyTweak=42\n"
               "\n"
               "[modder]\n"
               "colour=blue\n");
    GameConfig cfg(path);
    EXPECT_FALSE(cfg.GetBool("Music"));
    EXPECT_TRUE(cfg.SetInt("MusicVolume", 3));
    ASSERT_TRUE(cfg.Save());
    std::string text = read_file(path);
    EXPECT_EQ(text.rfind("; my own notes\n[config]\n; keep this comment\nMusic=FALSE\nMyTweak=42\n", 0), 0u) << text;
    EXPECT_EQ(text.find("Game Configuration File"), std::string::npos) << "header only in a new file";
    plat::ProfileFile f;
    f.parse(text);
    EXPECT_EQ(f.get_string("modder", "colour", ""), "blue");
    EXPECT_EQ(f.get_string("config", "MusicVolume", ""), "3");
    EXPECT_EQ(f.get_string("FP", "LookUp", ""), "PAGEUP");
    // A second save changes nothing more.
    ASSERT_TRUE(cfg.Save());
    EXPECT_EQ(read_file(path), text);
}

TEST_F(ConfigTest, ReadsSettingTexts) {
    const std::string long_name(100, 'n');
    write_file(path,
               "[config]\n"
               "Effects=yes\nMusic=On\nShadows=2\nMipMapping=true\nPlayIntro=\n"
               "SoundFXVolume=  7 loud\nMusicVolume=abc\nScreenBitDepth=-3\nTextureBitDepth=99999999999\n"
               "Resolution=Big Screen\n"
               "[reserved]\nGamma=1.25e1x\n"
               "[player_gear]\nGearWeight=nan\n"
               "[player]\nName=" + long_name + "\n");
    GameConfig cfg(path);
    EXPECT_TRUE(cfg.GetBool("Effects"));
    EXPECT_TRUE(cfg.GetBool("music"));
    EXPECT_FALSE(cfg.GetBool("Shadows"));
    EXPECT_TRUE(cfg.GetBool("MipMapping"));
    EXPECT_FALSE(cfg.GetBool("PlayIntro"));
    EXPECT_EQ(cfg.GetInt("SoundFXVolume"), 7);
    EXPECT_EQ(cfg.GetInt("MusicVolume"), 0);
    EXPECT_EQ(cfg.GetInt("ScreenBitDepth"), -3);
    EXPECT_EQ(cfg.GetInt("TextureBitDepth"), INT32_MAX);
    EXPECT_STREQ(cfg.GetString("resolution"), "Big Screen") << "strings keep their case";
    EXPECT_DOUBLE_EQ(cfg.GetFloat("Gamma"), 12.5);
    EXPECT_DOUBLE_EQ(cfg.GetFloat("GearWeight"), 0.0);
    EXPECT_EQ(std::string(cfg.GetString("Name")), std::string(79, 'n')) << "values are read cut to 79 characters";
}

TEST_F(ConfigTest, WritesSettingTexts) {
    GameConfig cfg(path);
    struct Case {
        double value;
        const char* text;
    } floats[] = {{2.0, "2.0"}, {0.0, "0.0"}, {2.5, "2.5"}, {1.0 / 3.0, "0.33333"}, {-12.0, "-12.0"},
                  {123456.0, "1.2346e+05"}};
    for (const auto& c : floats) {
        ASSERT_TRUE(cfg.SetFloat("Gamma", c.value));
        ASSERT_TRUE(cfg.Save());
        EXPECT_EQ(plat::profile_get_string(path, "reserved", "Gamma", "?"), c.text);
    }
    EXPECT_TRUE(cfg.SetBool("DualHeadDisplay", true));
    EXPECT_TRUE(cfg.SetString("Name", "Ana Vey"));
    EXPECT_TRUE(cfg.SetInt("Fines", -40));
    // Texts the file's reader would trim or unquote are written in quotes.
    EXPECT_TRUE(cfg.SetString("Rank", "  Ensign "));
    EXPECT_TRUE(cfg.SetString("Race", "'Vel'"));
    EXPECT_TRUE(cfg.SetString("Craft", "\"Kestrel"));
    ASSERT_TRUE(cfg.Save());
    GameConfig again(path);
    EXPECT_STREQ(again.GetString("Rank"), "  Ensign ");
    EXPECT_STREQ(again.GetString("Race"), "'Vel'");
    EXPECT_STREQ(again.GetString("Craft"), "\"Kestrel");
    EXPECT_TRUE(again.GetBool("DualHeadDisplay"));
    EXPECT_STREQ(again.GetString("Name"), "Ana Vey");
    EXPECT_EQ(again.GetInt("Fines"), -40);
    EXPECT_DOUBLE_EQ(again.GetFloat("Gamma"), 123460.0);
}

TEST_F(ConfigTest, LevelSettings) {
    static const SettingRow rows[] = {{"gfx", "Detail", SettingType::Level, "medium"},
                                      {"gfx", "Fog", SettingType::Level, "extreme"}};
    struct Levels : ConfigFile {} cfg;
    ASSERT_TRUE(cfg.Init(path, nullptr, 0, rows, 2, true));
    EXPECT_EQ(cfg.GetLevel("Detail"), 2);
    EXPECT_EQ(cfg.GetLevel("Fog"), 0);
    EXPECT_TRUE(cfg.SetLevel("Fog", 3));
    ASSERT_TRUE(cfg.Save());
    EXPECT_EQ(plat::profile_get_string(path, "gfx", "Detail", ""), "MEDIUM");
    EXPECT_EQ(plat::profile_get_string(path, "gfx", "Fog", ""), "HIGH");
    EXPECT_TRUE(cfg.SetLevel("Fog", 0));
    ASSERT_TRUE(cfg.Save());
    EXPECT_EQ(plat::profile_get_string(path, "gfx", "Fog", ""), "NONE");
}

TEST_F(ConfigTest, SettersRefuseOtherTypesAndUnknownNames) {
    GameConfig cfg(path);
    EXPECT_EQ(cfg.GetType("effects"), SettingType::Bool);
    EXPECT_EQ(cfg.GetType("Gamma"), SettingType::Float);
    EXPECT_EQ(cfg.GetType("Name"), SettingType::String);
    EXPECT_EQ(cfg.GetType("NoSuch"), SettingType::None);
    EXPECT_EQ(cfg.FindSetting("NoSuch"), nullptr);
    EXPECT_FALSE(cfg.SetInt("Effects", 0));
    EXPECT_TRUE(cfg.GetBool("Effects"));
    EXPECT_FALSE(cfg.SetString("SoundFXVolume", "3"));
    EXPECT_EQ(cfg.GetInt("SoundFXVolume"), 8);
    EXPECT_FALSE(cfg.SetBool("NoSuch", true));
    EXPECT_FALSE(cfg.SetFloat("Gamma", std::numeric_limits<double>::infinity()));
    EXPECT_EQ(cfg.GetInt("Effects"), 0) << "getter of another type";
    EXPECT_EQ(cfg.GetString("Effects"), nullptr);
    EXPECT_EQ(cfg.GetString("NoSuch"), nullptr);
    EXPECT_FALSE(cfg.GetBool("NoSuch"));
    EXPECT_DOUBLE_EQ(cfg.GetFloat("NoSuch"), 0.0);

    EXPECT_TRUE(cfg.SetString("Name", nullptr));
    EXPECT_STREQ(cfg.GetString("Name"), "");
    // A text cannot add lines of its own to the file.
    EXPECT_TRUE(cfg.SetString("Name", "Rex\n[config]\nEffects=FALSE"));
    EXPECT_STREQ(cfg.GetString("Name"), "Rex");
    ASSERT_TRUE(cfg.Save());
    GameConfig again(path);
    EXPECT_STREQ(again.GetString("Name"), "Rex");
    EXPECT_TRUE(again.GetBool("Effects"));
}

TEST_F(ConfigTest, NamedGettersAndSetters) {
    GameConfig cfg(path);
    EXPECT_TRUE(cfg.IsEffectsOn());
    EXPECT_TRUE(cfg.IsMusicOn());
    EXPECT_TRUE(cfg.IsBridgeCommsChatterOn());
    EXPECT_EQ(cfg.GetSoundFXVolume(), 8);
    EXPECT_EQ(cfg.GetMusicVolume(), 5);
    EXPECT_STREQ(cfg.GetPlanetaryVisibility(), "10KM");
    EXPECT_TRUE(cfg.SetExitOption(0x2000));
    EXPECT_EQ(cfg.GetExitOption(), 0x2000);
    EXPECT_TRUE(cfg.SetPlayerProfile(3));
    EXPECT_EQ(cfg.GetPlayerProfile(), 3);
    EXPECT_TRUE(cfg.SetGearWeight(12.5));
    EXPECT_TRUE(cfg.SetPrimaryGear("Rifle"));
    EXPECT_TRUE(cfg.SetSecondaryGear("Pistol"));
    EXPECT_TRUE(cfg.SetArmor("Vest"));
    EXPECT_TRUE(cfg.SetAmmo("Clip"));
    EXPECT_DOUBLE_EQ(cfg.GetFloat("GearWeight"), 12.5);
    EXPECT_STREQ(cfg.GetString("Ammo"), "Clip");
}

TEST_F(ConfigTest, FileThatCannotBeWrittenLeavesTheObjectWorking) {
    std::string missing_folder = dir / "no/such/folder/kvlconfig.ini";
    GameConfig cfg(missing_folder);
    EXPECT_FALSE(cfg.Load());
    EXPECT_FALSE(cfg.Save());
    EXPECT_TRUE(cfg.GetBool("Effects"));
    EXPECT_EQ(cfg.GetCommandKeyName(kQuit), "ESC");

    // A folder where the file should be: unreadable, nothing is written over it.
    std::string folder = dir / "asfolder";
    write_file(folder + "/inside.txt", "x");
    GameConfig cfg2(folder);
    EXPECT_FALSE(cfg2.Load());
    EXPECT_FALSE(cfg2.Save());
    EXPECT_EQ(read_file(folder + "/inside.txt"), "x");
}

// A settings file that cannot be written is named on standard error with the reason, once
// until the reason changes; a save that works again clears it.
TEST_F(ConfigTest, FileThatCannotBeWrittenIsReportedOnStandardError) {
    const std::string folder = dir / "asfolder";
    write_file(folder + "/inside.txt", "x");
    testing::internal::CaptureStderr();
    GameConfig in_folder(folder);  // the load already finds it cannot be the settings file
    EXPECT_FALSE(in_folder.Save());
    EXPECT_FALSE(in_folder.Save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot write " + folder + ": a folder has its name\n");

    const std::string file = dir / "kvlconfig.ini";
    GameConfig cfg(file);
    ASSERT_TRUE(cfg.Save());
    const std::string before = read_file(file);
    ::chmod(file.c_str(), 0444);
    cfg.SetBool("Effects", false);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cfg.Save());
    EXPECT_FALSE(cfg.Save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot write " + file + ": the file is read-only\n");
    EXPECT_EQ(read_file(file), before) << "a read-only settings file is left as it was";
    ::chmod(file.c_str(), 0644);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(cfg.Save());
    ::chmod(file.c_str(), 0444);
    EXPECT_FALSE(cfg.Save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot write " + file + ": the file is read-only\n")
        << "reported again after a save that worked";
    ::chmod(file.c_str(), 0644);
}

// A settings file with a UTF-8 byte-order mark is read (its [config] section counts) and saved
// once, with no second [config] section; one in UTF-16, one holding NUL bytes or a pipe is refused
// with the file and the reason on standard error and in the game log, the defaults hold, and the
// file is never written over.
TEST_F(ConfigTest, AUtf8MarkIsReadAndUtf16NulsOrAPipeAreRefusedAndLeftAlone) {
    const std::string file = dir / "kvlconfig.ini";
    write_file(file, "\xEF\xBB\xBF[config]\nResolution=1024x768\nEffects=FALSE\n");
    {
        GameConfig cfg(file);
        EXPECT_STREQ(cfg.GetString("Resolution"), "1024x768");
        EXPECT_FALSE(cfg.GetBool("Effects"));
        ASSERT_TRUE(cfg.Save());
        const std::string saved = read_file(file);
        EXPECT_EQ(saved.rfind("\xEF\xBB\xBF[config]\n", 0), 0u);
        EXPECT_EQ(saved.find("[config]"), saved.rfind("[config]")) << "one [config] section:\n" << saved;
    }
    // Refused as well and left as it is: a file holding NUL bytes past its start (a save would drop
    // them), and a pipe (which would hold the game before its menu).
    std::string wide = "\xFF\xFE";
    for (char c : std::string("[config]\r\nEffects=FALSE\r\n")) wide += std::string(1, c) + '\0';
    const std::string nul("[config]\nEffects=FALSE\n\0\0Width=1\n", 33);
    const struct {
        const char* what;
        std::string bytes;  // empty: a pipe
        std::string reason;
    } cases[] = {
        {"UTF-16", wide, "it is written in UTF-16; save it as UTF-8 or plain text"},
        {"NUL bytes", nul, "it holds a NUL byte (at byte 23); save it as UTF-8 or plain text"},
        {"a pipe", "", "it is not a plain file (a device, a pipe or a socket)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes.empty()) testsupport::make_odd_file(file, testsupport::OddFile::pipe);
        else write_file(file, c.bytes);
        testsupport::CapturedLog log(1);
        testing::internal::CaptureStderr();
        GameConfig cfg(file);
        EXPECT_FALSE(cfg.Load());
        EXPECT_TRUE(cfg.GetBool("Effects")) << "the defaults";
        cfg.SetBool("Effects", false);
        EXPECT_FALSE(cfg.Save());
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string line = "Cannot read " + file + ": " + c.reason;
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_EQ(said.find(line), said.rfind(line)) << "once on standard error";
        EXPECT_TRUE(log.has(line)) << log.text();
        if (c.bytes.empty()) EXPECT_TRUE(std::filesystem::is_fifo(file));
        else EXPECT_TRUE(read_file(file) == c.bytes);
    }
    std::filesystem::remove(file);
}

// A settings file that is there but whose bytes cannot be had (a link to nothing, no read
// permission) is a read failure, named as such: the defaults are used and the file is left as it
// is, never written over by a save.
TEST_F(ConfigTest, AFileThatCannotBeReadIsNamedAsAReadFailureAndLeftAsItIs) {
    const std::string file = dir / "kvlconfig.ini";
    const struct {
        const char* what;
        std::string reason;
    } cases[] = {
        {"a link to nothing", "it is a symbolic link that leads to no file"},
        {"no read permission", std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        const bool link = std::string(c.what) == "a link to nothing";
        if (link) {
            std::filesystem::create_symlink(dir / "elsewhere.ini", file);
        } else {
            write_file(file, "[config]\nEffects=FALSE\n");
            ::chmod(file.c_str(), 0200);
            ::chmod(dir.path().c_str(), 0755);
        }
        auto load_and_save = [&] {
            testing::internal::CaptureStderr();
            GameConfig cfg(file);
            const bool loaded = cfg.Load();
            const bool defaults = cfg.GetBool("Effects");
            cfg.SetBool("Effects", false);
            const bool saved = cfg.Save();
            const std::string said = testing::internal::GetCapturedStderr();
            return std::string(loaded ? "loaded" : "not loaded") + (defaults ? ", the defaults" : ", not the defaults") +
                   (saved ? ", saved\n" : ", not saved\n") + said;
        };
        // The superuser reads a file of any mode: the file without read permission is read as an
        // ordinary user.
        const std::string seen = link ? load_and_save() : testsupport::as_ordinary_user(load_and_save);
        const std::string line =
            "Cannot read " + file + ": " + c.reason + " (the default settings are used; the file is left as it is)\n";
        EXPECT_EQ(seen, "not loaded, the defaults, not saved\n" + line);
        if (link) {
            EXPECT_TRUE(std::filesystem::is_symlink(file));
            EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.ini"));
        } else {
            ::chmod(file.c_str(), 0600);
            EXPECT_EQ(read_file(file), "[config]\nEffects=FALSE\n");
        }
    }
    std::filesystem::remove(file);
}

TEST_F(ConfigTest, RelativeNameIsInTheCurrentFolder) {
    ScopedCwd cwd(dir.path());
    GameConfig cfg;
    EXPECT_FALSE(read_file(dir / "kvlconfig.ini").empty());
    EXPECT_NE(cfg.path().find("kvlconfig.ini"), std::string::npos);
}

TEST(GameConfigGlobal, IsOneObjectMadeOnFirstUse) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    GameConfig& a = game_config();
    GameConfig& b = game_config();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.Bindings().size(), 83u);
}

// ---- key texts ----

TEST(KeyText, Parsing) {
    struct Case {
        const char* text;
        KeyText::Kind kind;
        int index;
        int mods;
    } cases[] = {
        {"F1", KeyText::Key, 0x3B, 0},
        {"f1", KeyText::Key, 0x3B, 0},
        {"ALT+Q", KeyText::Key, 0x10, kModAlt},
        {"Ctrl+Shift+T", KeyText::Key, 0x14, kModShift | kModCtrl},
        {"ctrl_alt_shift_del", KeyText::Key, 0xD3, kModShift | kModCtrl | kModAlt},
        {"SHIFT\tA", KeyText::Key, 0x1E, kModShift},
        {"A+B", KeyText::Key, 0x30, 0},  // the last key name wins
        {"ALT", KeyText::Key, 0, kModAlt},
        {"CTRL+", KeyText::Key, 0, kModCtrl},
        {"", KeyText::Nothing, 0, 0},
        {"A+", KeyText::Key, 0x1E, 0},
        {"NUM-", KeyText::Key, 0x4A, 0},
        {"NUM+", KeyText::Key, 0x4E, 0},
        {"SHIFT+NUM+", KeyText::Key, 0x4E, kModShift},
        {"NUM", KeyText::Key, 0x45, 0},
        {";", KeyText::Key, 0x27, 0},
        {"SHIFT+'", KeyText::Key, 0x28, kModShift},
        {"\\", KeyText::Key, 0x2B, 0},
        {"PGUP", KeyText::Key, 0xC9, 0},
        // the longer names of the header and the default table
        {"PAGEUP", KeyText::Key, 0xC9, 0},
        {"pagedown", KeyText::Key, 0xD1, 0},
        {"INSERT", KeyText::Key, 0xD2, 0},
        {"SHIFT+DELETE", KeyText::Key, 0xD3, kModShift},
        {"BACKSPACE", KeyText::Key, 0x0E, 0},
        {"ENTER", KeyText::Key, 0x1C, 0},
        {"NUMPAD7", KeyText::Key, 0x47, 0},
        {"NUMPAD+", KeyText::Key, 0x4E, 0},
        {"=", KeyText::Key, 0x0D, 0},
        // unknown names bind nothing
        {"NOSUCHKEY", KeyText::Nothing, 0, 0},
        {"SHIFT+WHEELUP", KeyText::Nothing, 0, 0},
        // mouse buttons 0-7
        {"MBUTTON00", KeyText::MouseButton, 0, 0},
        {"mbutton7", KeyText::MouseButton, 7, 0},
        {"MBUTTON08", KeyText::Nothing, 0, 0},
        {"MBUTTON-1", KeyText::Nothing, 0, 0},
        {"SHIFT+MBUTTON01", KeyText::MouseButton, 1, 0},
        // joystick buttons counted from 1
        {"JBUTTON1", KeyText::JoystickButton, 0, 0},
        {"JBUTTON128", KeyText::JoystickButton, 127, 0},
        {"JBUTTON0", KeyText::Nothing, 0, 0},
        {"JBUTTON129", KeyText::Nothing, 0, 0},
        {"JBUTTON99999999999", KeyText::Nothing, 0, 0},
    };
    for (const auto& c : cases) {
        KeyText k = parse_key_text(c.text);
        EXPECT_EQ(k.kind, c.kind) << c.text;
        EXPECT_EQ(k.index, c.index) << c.text;
        EXPECT_EQ(k.modifiers, c.mods) << c.text;
    }
    // Without modifier parsing the whole text is the name.
    EXPECT_EQ(parse_key_text("SHIFT+A", false).kind, KeyText::Nothing);
    EXPECT_EQ(parse_key_text("PGDN", false).index, 0xD1);
}

TEST(KeyText, Printing) {
    struct Case {
        int scan;
        int mods;
        const char* text;
    } cases[] = {
        {0x3B, 0, "F1"},
        {0x1E, kModShift, "SHIFT+A"},
        {0x14, kModCtrl, "CTRL+T"},
        {0x10, kModAlt, "ALT+Q"},
        {0x14, kModShift | kModCtrl, "SHIFT+CTRL+T"},
        {0x14, kModShift | kModAlt, "SHIFT+ALT+T"},
        {0x14, kModCtrl | kModAlt, "CTRL+ALT+T"},
        {0x14, kModShift | kModCtrl | kModAlt, "SHIFT+CTRL+ALT+T"},
        {0, 0, ""},
        {0, kModAlt, "ALT"},
        {0, kModShift | kModCtrl, "SHIFT+CTRL"},
        {0xC9, 0, "PGUP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key_slot_text(c.scan, c.mods), c.text);
        // What is printed reads back as the same slot.
        KeyText k = parse_key_text(c.text);
        EXPECT_EQ(k.index, c.scan) << c.text;
        EXPECT_EQ(k.modifiers, c.mods) << c.text;
    }
}

TEST(KeyText, EveryNamedKeyReadsBackAsItself) {
    for (int scan = 1; scan < 256; ++scan) {
        if (*key_name(scan) == '\0') continue;
        EXPECT_EQ(key_scan_code(key_name(scan)), scan) << key_name(scan);
        EXPECT_EQ(parse_key_text(std::string("SHIFT+") + key_name(scan)).index, scan) << key_name(scan);
    }
    EXPECT_EQ(key_scan_code("nosuch"), -1);
    EXPECT_STREQ(key_name(0x56), "");
    EXPECT_STREQ(key_name(-1), "");
    EXPECT_STREQ(key_name(256), "");
}

// ---- bindings ----

TEST_F(ConfigTest, DefaultBindingLookups) {
    GameConfig cfg(path);
    struct Case {
        int id;
        const char* name;  // null: no input
    } cases[] = {
        {kSaveStats, "NUM-"}, {kQuit, "ESC"}, {kExit, "ALT+Q"}, {kElapseTime1, "CTRL+T"},
        {kElapseTime2, "SHIFT+CTRL+T"}, {kHatMode, "ALT+J"}, {kFireLaser, "JBUTTON1"},
        {kCycleWeapon, "JBUTTON9"}, {kFireWeapon, "MBUTTON00"}, {kMoveForward, "W"},
        {kRollLeft, "SHIFT+A"}, {kStrafe, "ALT"}, {kSalute, ";"}, {kFollowMe, "SHIFT+;"},
        // the long names of the default table now name keys
        {kLookUp, "PGUP"}, {kLookDown, "PGDN"}, {kZoomIn, "INS"}, {kZoomOut, "DEL"}, {kDrop, "BACK"},
        // the screens' table and play's each hold F8
        {kConfig, "F8"}, {kCameraType, "F8"},
        // where two defaults of one table name the same input, the later one in the table holds it
        {kPitchLeft, nullptr}, {kRun, "SHIFT+W"},
        {kMoveUp, nullptr}, {kHover, "F"}, {kCameraPivot, nullptr}, {kTdu, "P"},
        {0, nullptr}, {999, nullptr},
    };
    for (const auto& c : cases) {
        auto name = cfg.GetCommandKeyName(c.id);
        if (c.name) {
            ASSERT_TRUE(name.has_value()) << c.id;
            EXPECT_EQ(*name, c.name) << c.id;
        } else {
            EXPECT_FALSE(name.has_value()) << c.id << " " << name.value_or("");
        }
    }
    EXPECT_EQ(cfg.KeyCommand(0x1E, kModShift, CommandScope::Play), kRollLeft);
    EXPECT_EQ(cfg.KeyCommand(0x1E, 0, CommandScope::Play), kStrafeLeft);
    EXPECT_EQ(cfg.KeyCommand(0, kModAlt, CommandScope::Play), kStrafe);
    EXPECT_EQ(cfg.KeyCommand(0x42, 0, CommandScope::Play), kCameraType);
    EXPECT_EQ(cfg.KeyCommand(0x42, 0, CommandScope::Screens), kConfig);
    EXPECT_EQ(cfg.KeyCommand(0x01, 0, CommandScope::Screens), kQuit);
    EXPECT_EQ(cfg.KeyCommand(0x01, 0, CommandScope::Play), 0) << "Esc is no command of play";
    EXPECT_EQ(cfg.KeyCommand(0x1E, 0, CommandScope::Screens), 0) << "A is no command of the screens";
    EXPECT_EQ(cfg.MouseButtonCommand(0, CommandScope::Screens), 0);
    EXPECT_EQ(cfg.MouseButtonCommand(0, CommandScope::Play), kFireWeapon);
    EXPECT_EQ(cfg.JoystickButtonCommand(8, CommandScope::Play), kCycleWeapon);
    EXPECT_EQ(cfg.KeyCommand(256, 0, CommandScope::Play), 0);
    EXPECT_EQ(cfg.MouseButtonCommand(8, CommandScope::Play), 0);
    EXPECT_EQ(cfg.JoystickButtonCommand(-1, CommandScope::Play), 0);
    // The options screen's names for the same calls.
    EXPECT_EQ(cfg.BindingText(kQuit), "ESC");
}

// The shipped settings give no input to two commands of one table but the three pairs of the
// person on foot that share a key by design (the later row of each acts: Hover, Run, TDU); the
// screens' F8 is the camera type's in play.
TEST(DefaultBindings, SharedInputsAreExactlyTheKnownOnes) {
    std::map<std::tuple<int, int, int>, std::vector<std::string>> by_input;  // (table, input, modifiers)
    std::map<std::pair<int, int>, std::set<int>> tables;                     // the tables of each input
    for (const auto& b : GameConfig::kDefaultBindings) {
        KeyText k = parse_key_text(b.key_text);
        ASSERT_NE(k.kind, KeyText::Nothing) << b.command << " names no input";
        const int table = static_cast<int>(section_scope(b.section));
        by_input[{table, k.kind * 1000 + k.index, k.modifiers}].push_back(b.command);
        tables[{k.kind * 1000 + k.index, k.modifiers}].insert(table);
    }
    std::set<std::vector<std::string>> shared;
    for (const auto& [input, commands] : by_input)
        if (commands.size() > 1) shared.insert(commands);
    EXPECT_EQ(shared, (std::set<std::vector<std::string>>{{"MoveUp", "Hover"}, {"PitchLeft", "Run"}, {"CameraPivot", "TDU"}}));
    std::set<std::string> both;
    for (const auto& [input, in] : tables)
        if (in.size() > 1) both.insert(key_slot_text(input.first % 1000, input.second));
    EXPECT_EQ(both, std::set<std::string>{"F8"});
    EXPECT_EQ(section_scope("frontend"), CommandScope::Screens);
    EXPECT_EQ(section_scope("FRONTEND"), CommandScope::Screens);
    for (const char* play : {"Joystick", "FP", ""}) EXPECT_EQ(section_scope(play), CommandScope::Play) << play;
}

TEST_F(ConfigTest, RebindingReleasesTheOldInputAtOnce) {
    GameConfig cfg(path);
    cfg.BindKey(kMoveForward, "UP");
    EXPECT_EQ(cfg.KeyCommand(0x11, 0, CommandScope::Play), 0) << "W no longer moves forward";
    EXPECT_EQ(cfg.KeyCommand(0xC8, 0, CommandScope::Play), kMoveForward);
    EXPECT_EQ(cfg.GetCommandKeyName(kMoveForward), "UP");

    // Taking another command's input takes it from that command.
    cfg.BindKey(kHatMode, "SHIFT+A");
    EXPECT_EQ(cfg.KeyCommand(0x24, kModAlt, CommandScope::Play), 0) << "Alt+J no longer switches the hat";
    EXPECT_FALSE(cfg.GetCommandKeyName(kRollLeft).has_value());
    EXPECT_EQ(cfg.GetCommandKeyName(kHatMode), "SHIFT+A");

    // Moving between keys, mouse and joystick buttons.
    cfg.BindKey(kFireWeapon, "JBUTTON3");
    EXPECT_EQ(cfg.MouseButtonCommand(0, CommandScope::Play), 0);
    EXPECT_EQ(cfg.GetCommandKeyName(kFireWeapon), "JBUTTON3");
    cfg.BindKey(kFireWeapon, "MBUTTON02");
    EXPECT_EQ(cfg.JoystickButtonCommand(2, CommandScope::Play), 0);
    EXPECT_EQ(cfg.GetCommandKeyName(kFireWeapon), "MBUTTON02");
    // A text naming nothing leaves the command unbound.
    cfg.BindKey(kFireWeapon, "MBUTTON09");
    EXPECT_FALSE(cfg.GetCommandKeyName(kFireWeapon).has_value());
    EXPECT_EQ(cfg.MouseButtonCommand(2, CommandScope::Play), 0);

    // A line break in a key text is a separator; the file keeps one line per key.
    cfg.BindKey(kRollLeft, "SHIFT\nF");
    EXPECT_EQ(cfg.GetCommandKeyName(kRollLeft), "SHIFT+F");
    cfg.BindKey(kRollLeft, "");
    EXPECT_FALSE(cfg.GetCommandKeyName(kRollLeft).has_value());

    // The rows keep the texts, Save writes them, and a new start reads the same tables.
    ASSERT_TRUE(cfg.Save());
    EXPECT_EQ(plat::profile_get_string(path, "FP", "MoveForward", ""), "UP");
    EXPECT_EQ(plat::profile_get_string(path, "Joystick", "HatMode", ""), "SHIFT+A");
    EXPECT_EQ(plat::profile_get_string(path, "FP", "FireWeapon", ""), "MBUTTON09");
    EXPECT_EQ(plat::profile_get_string(path, "FP", "RollLeft", "?"), "") << "the command that lost its key";
    GameConfig again(path);
    for (int id : {kMoveForward, kHatMode, kRollLeft, kFireWeapon, kStrafeLeft})
        EXPECT_EQ(again.GetCommandKeyName(id), cfg.GetCommandKeyName(id)) << id;
}

// A key serves one command of the management screens and one of play: a file may give it to
// both (the shipped F8, or a player's own choice), and binding a command takes a key from a
// command of its own table only.
TEST_F(ConfigTest, TheScreensAndPlayEachKeepTheirCommandOfAKey) {
    write_file(path, "[frontend]\nroster=F9\n[FP]\nMapview=F9\n");
    GameConfig cfg(path);
    EXPECT_EQ(cfg.KeyCommand(0x43, 0, CommandScope::Screens), kRoster);
    EXPECT_EQ(cfg.KeyCommand(0x43, 0, CommandScope::Play), kMapview);
    EXPECT_EQ(cfg.GetCommandKeyName(kRoster), "F9");
    EXPECT_EQ(cfg.GetCommandKeyName(kMapview), "F9");
    EXPECT_EQ(cfg.CommandTable(kRoster), CommandScope::Screens);
    EXPECT_EQ(cfg.CommandTable(kHatMode), CommandScope::Play);
    EXPECT_EQ(cfg.CommandTable(999), CommandScope::Play) << "a command without a row";

    cfg.BindKey(kQuit, "F8");  // the screens' F8: the options screen loses it, the camera type keeps it
    EXPECT_FALSE(cfg.GetCommandKeyName(kConfig).has_value());
    EXPECT_EQ(cfg.GetCommandKeyName(kCameraType), "F8");
    EXPECT_EQ(cfg.KeyCommand(0x01, 0, CommandScope::Screens), 0) << "Esc left the quit command";
    cfg.BindKey(kSalute, "F1");  // play's F1: the logistics key stays
    EXPECT_EQ(cfg.GetCommandKeyName(kLogistix), "F1");
    EXPECT_EQ(cfg.GetCommandKeyName(kSalute), "F1");
    ASSERT_TRUE(cfg.Save());
    EXPECT_EQ(plat::profile_get_string(path, "frontend", "config", "?"), "");
    EXPECT_EQ(plat::profile_get_string(path, "FP", "CameraType", "?"), "F8");
    EXPECT_EQ(plat::profile_get_string(path, "frontend", "logistix", "?"), "F1");
    GameConfig again(path);
    for (int id : {kQuit, kConfig, kCameraType, kSalute, kLogistix, kRoster, kMapview})
        EXPECT_EQ(again.GetCommandKeyName(id), cfg.GetCommandKeyName(id)) << id;
}

TEST_F(ConfigTest, LoadingAgainKeepsTheSameTables) {
    write_file(path, "[FP]\nMoveForward=UP\n");
    GameConfig cfg(path);
    auto before = cfg.GetCommandKeyName(kMoveForward);
    ASSERT_TRUE(cfg.Load());
    ASSERT_TRUE(cfg.Load());
    EXPECT_EQ(cfg.GetCommandKeyName(kMoveForward), before);
    EXPECT_EQ(cfg.KeyCommand(0x11, 0, CommandScope::Play), 0);
    // The file changed by hand between loads: the old key goes.
    plat::profile_write_string(path, "FP", "MoveForward", "Y");
    ASSERT_TRUE(cfg.Load());
    EXPECT_EQ(cfg.KeyCommand(0xC8, 0, CommandScope::Play), 0);
    EXPECT_EQ(cfg.KeyCommand(0x15, 0, CommandScope::Play), kMoveForward);
}

}  // namespace

namespace {

// Every binding and setting of two objects agrees.
void expect_same_tables(const GameConfig& a, const GameConfig& b) {
    for (const auto& row : a.Bindings())
        EXPECT_EQ(a.GetCommandKeyName(row.command_id), b.GetCommandKeyName(row.command_id)) << row.command;
    for (const auto& s : a.Settings()) {
        const ConfigSetting* t = b.FindSetting(s.name);
        ASSERT_NE(t, nullptr) << s.name;
        EXPECT_EQ(t->bool_value, s.bool_value) << s.name;
        EXPECT_EQ(t->int_value, s.int_value) << s.name;
        EXPECT_EQ(t->string_value, s.string_value) << s.name;
    }
}

TEST_F(ConfigTest, LoneCarriageReturnsAndNulsReadBackAsLoaded) {
    // A lone CR ends a line, as a line feed does (a file saved with classic Mac line ends); NULs
    // are kept as they are in a profile in memory (a file holding them is refused whole: the file
    // below has none).
    static const char kText[] =
        "[FP]\nFireWeapon=MBUTTON06\rMoveForward=SH\x03\0\0\0UP\nTurnLeft=SHIFT\rQ\n"
        "[player]\nName=Ana\r\r\nRank=En\0sign\n";
    std::string file_text(kText, sizeof kText - 1);
    std::erase(file_text, '\0');
    write_file(path, file_text);
    GameConfig cfg(path);
    EXPECT_EQ(cfg.GetCommandKeyName(kFireWeapon), "MBUTTON06");
    EXPECT_EQ(cfg.GetCommandKeyName(kMoveForward), std::nullopt);
    EXPECT_EQ(cfg.GetCommandKeyName(kTurnLeft), "SHIFT");
    EXPECT_STREQ(cfg.GetString("Name"), "Ana");
    EXPECT_EQ(cfg.FindSetting("Rank")->string_value, "Ensign");
    // A text bound with a line break names the input its row will say in the file.
    cfg.BindKey(kMoveUp, "CTRL\rK");
    EXPECT_EQ(cfg.GetCommandKeyName(kMoveUp), "CTRL+K");
    ASSERT_TRUE(cfg.Save());
    EXPECT_EQ(plat::profile_get_string(path, "FP", "FireWeapon", "?"), "MBUTTON06");
    GameConfig again(path);
    expect_same_tables(cfg, again);

    // The same over a profile in memory, as the fuzz target reads it.
    plat::ProfileFile mem;
    mem.parse(std::string_view(kText, sizeof kText - 1));
    GameConfig first(mem);
    first.Write(mem);
    plat::ProfileFile saved;
    saved.parse(mem.text());
    expect_same_tables(first, GameConfig(saved));
    EXPECT_FALSE(first.Save()) << "an object without a file writes none";
}

}  // namespace
