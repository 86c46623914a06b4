// The options screen: the resolution list, loading and saving its tables through the settings
// object, stepping values, capturing a binding, and a visit that leaves without saving.
#include "frontend/options_screen.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/game_config.h"
#include "fe_fixture.h"
#include "frontend/fe_background.h"
#include "frontend/fe_input.h"
#include "frontend/frontend.h"
#include "platform/profile.h"
#include "support/support.h"

namespace {

using Modes = std::vector<std::pair<int, int>>;
using Texts = std::vector<std::string>;

TEST(OptionsResolutionList, SortsDropsRepeatsAndSmallModesAndKeepsTen) {
    Modes many;
    Texts ten;
    for (int i = 0; i < 12; ++i) many.emplace_back(2000 - 100 * i, 1000);  // 2000 down to 900 wide
    for (int w = 900; w <= 1800; w += 100) ten.push_back(std::to_string(w) + "x1000");
    struct Case {
        const char* what;
        Modes modes;
        Texts expected;
    } cases[] = {
        {"by area, smallest first", {{1024, 768}, {640, 480}, {800, 600}}, {"640x480", "800x600", "1024x768"}},
        {"repeats once", {{800, 600}, {640, 480}, {800, 600}, {640, 480}}, {"640x480", "800x600"}},
        {"too small either way", {{320, 240}, {640, 400}, {600, 800}, {640, 480}}, {"640x480"}},
        {"no modes", {}, {}},
        {"the ten smallest of twelve", many, ten},
    };
    for (const Case& c : cases) EXPECT_EQ(resolution_list(c.modes), c.expected) << c.what;
}

class OptionsTablesTest : public ::testing::Test {
protected:
    void SetUp() override { options_tables_reset(); }
    void TearDown() override { options_tables_reset(); }
    static OptionRow& row(int i) { return options_tables().rows[static_cast<size_t>(i)]; }
    static int position(int i) { return options_tables().positions[static_cast<size_t>(row(i).setting)]; }
    static void set_position(int i, int p) {
        options_tables().positions[static_cast<size_t>(row(i).setting)] = static_cast<int16_t>(p);
    }
    static BindingEntry& entry(int page, int i) {
        return options_tables().pages[static_cast<size_t>(page)].entries[static_cast<size_t>(i)];
    }
    static GameConfig config_of(const char* text) {
        plat::ProfileFile file;
        file.parse(text);
        return GameConfig(file);
    }
};

TEST_F(OptionsTablesTest, HoldTheRowsAndPagesTheScreenShows) {
    EXPECT_STREQ(row(0).label, "SOUND FX");
    EXPECT_STREQ(row(22).name, "PlayIntro");
    EXPECT_STREQ(row(23).label, "FLIGHT CONTROLLER");
    EXPECT_EQ(row(2).values[10], "10");
    EXPECT_EQ(row(4).default_position, 1);
    ASSERT_EQ(options_tables().pages[0].entries.size(), 13u);
    ASSERT_EQ(options_tables().pages[1].entries.size(), 60u);
    EXPECT_EQ(entry(0, 2).command, 0);
    EXPECT_EQ(entry(1, 24).command, 62) << "HUD MODE";
    EXPECT_EQ(entry(1, 31).command, 63) << "SWITCH TO TARGETED CRAFT";
    EXPECT_EQ(entry(1, 32).command, 64);
    EXPECT_EQ(entry(1, 59).command, 91);
}

TEST_F(OptionsTablesTest, LoadFindsEachStoredValueByTypeOrFallsBackToTheDefault) {
    row(5).values = {"640x480", "800x600", "1024x768"};
    entry(1, 0).key_text = "changed";
    GameConfig config = config_of(
        "[config]\nEffects=OFF\nMusic=ON\nSoundFXVolume=7\nResolution=800X600\nPlanetaryVisibility=15km\n"
        "FlightDynamics=2\nThrottle=5\nScreenBitDepth=1\n"
        "[FP]\nFireWeapon=K\n");
    options_load(config);
    struct Expect {
        int row, position;
    } expected[] = {
        {0, 0},   // bool OFF
        {1, 1},   // bool ON
        {2, 7},   // int: the stored number
        {5, 1},   // string, without regard to case
        {6, 1},   // int 1: "32"
        {19, 5},  // "15km"
        {21, 2},  // TYPE3
        {24, 0},  // int 5 has no value text: the default
        {25, 1},  // PrimaryHatMode's default 1: "TARGET"
    };
    for (const Expect& e : expected) EXPECT_EQ(position(e.row), e.position) << row(e.row).label;
    EXPECT_EQ(entry(1, 0).key_text, "K") << "a stored binding replaces the entry's text";
    EXPECT_EQ(entry(0, 3).key_text, "ALT+J");
}

TEST_F(OptionsTablesTest, LoadMatchesZeroToOffAndLevelsByName) {
    // A settings file of its own types: "0" stored as text, and a level.
    testsupport::TempDir dir;
    static const SettingRow kSettings[] = {
        {"config", "Effects", SettingType::String, "0"},
        {"config", "Shadows", SettingType::Level, "HIGH"},
        {"config", "PlanetaryVisibility", SettingType::String, "99KM"},
    };
    ConfigFile config;
    ASSERT_TRUE(config.Init(dir.path() + "/kvlconfig.ini", nullptr, 0, kSettings, 3, true));
    set_position(10, 1);
    options_load(config);
    EXPECT_EQ(position(0), 0) << "\"0\" is OFF";
    EXPECT_EQ(position(10), 0) << "HIGH is not an OFF/ON value: the default";
    EXPECT_EQ(position(19), 0) << "an unknown stored value gives the default";
    EXPECT_EQ(position(22), 0) << "a setting the file lacks keeps its default position";
    // Save writes a level by its value text: "OFF" is none.
    set_position(10, 1);
    options_save(config);
    EXPECT_EQ(config.GetLevel("Shadows"), 0);
    EXPECT_STREQ(config.GetString("PlanetaryVisibility"), "2KM");
}

TEST_F(OptionsTablesTest, SaveWritesEveryRowByTypeAndSkipsPlaceholders) {
    row(5).values = {"640x480", "800x600"};
    GameConfig config = config_of("[config]\nEffects=ON\n");
    const size_t bindings = config.Bindings().size();
    options_load(config);
    set_position(0, 0);   // Effects OFF
    set_position(2, 9);   // volume 9
    set_position(5, 1);   // 800x600
    set_position(21, 1);  // TYPE2
    entry(0, 4).key_text = "JBUTTON12";
    options_save(config);
    EXPECT_FALSE(config.GetBool("Effects"));
    EXPECT_EQ(config.GetInt("SoundFXVolume"), 9);
    EXPECT_STREQ(config.GetString("Resolution"), "800x600");
    EXPECT_EQ(config.GetInt("FlightDynamics"), 1);
    EXPECT_EQ(config.GetCommandKeyName(17), std::optional<std::string>("JBUTTON12"));
    EXPECT_EQ(config.Bindings().size(), bindings) << "the blank joystick entries bind nothing";
    for (const KeyBinding& b : config.Bindings()) EXPECT_NE(b.command_id, 0);
    // What Save writes reads back as the same screen.
    plat::ProfileFile file;
    config.Write(file);
    options_tables_reset();
    row(5).values = {"640x480", "800x600"};
    options_load(GameConfig(file));
    EXPECT_EQ(position(2), 9);
    EXPECT_EQ(position(5), 1);
    EXPECT_EQ(entry(0, 4).key_text, "JBUTTON12");
}

TEST_F(OptionsTablesTest, SaveKeepsDefaultsThatShareAKeyAndAMovedBindingReadsBack) {
    GameConfig config = config_of("[config]\nEffects=ON\n");
    options_load(config);
    EXPECT_EQ(entry(1, 7).key_text, "F") << "MOVE UP keeps its text though HOVER delivers F";
    options_save(config);
    plat::ProfileFile file;
    config.Write(file);
    struct Written {
        const char* key;
        const char* text;
    } shared[] = {{"MoveUp", "F"}, {"Hover", "F"}, {"PitchLeft", "SHIFT+W"}, {"Run", "SHIFT+W"},
                  {"CameraPivot", "P"}, {"TDU", "P"}};
    const int fp = file.section_handle("FP");
    for (const Written& w : shared) EXPECT_EQ(file.peek(fp, w.key).value_or("?"), w.text) << w.key;

    // CROUCH moved to V: CENTER VIEW is left without a key, in the file and after a new start.
    BindingEntry& crouch = entry(1, 13);
    ASSERT_STREQ(crouch.label, "CROUCH");
    binding_move(crouch, "V");
    EXPECT_EQ(entry(1, 26).key_text, "") << "CENTER VIEW";
    options_save(config);
    plat::ProfileFile moved;
    config.Write(moved);
    EXPECT_EQ(moved.peek(fp, "Crouch").value_or("?"), "V");
    EXPECT_EQ(moved.peek(fp, "CenterView").value_or("?"), "");
    options_tables_reset();
    options_load(GameConfig(moved));
    EXPECT_EQ(entry(1, 13).key_text, "V");
    EXPECT_EQ(entry(1, 26).key_text, "");
}

TEST_F(OptionsTablesTest, AKeyAnotherActionHoldsIsNamed) {
    GameConfig config = config_of("");
    options_load(config);
    BindingEntry& crouch = entry(1, 13);
    struct Case {
        const char* key;
        const char* holder;
        bool in_tables;
    } cases[] = {
        {"V", "CENTER VIEW", true},          // an entry of the screen
        {"c", "", false},                    // its own key, in another case
        {"F", "MOVE UP (JETPACK ON)", true}, // two entries share it: the first is named
        {"F1", "LOGISTIX", false},           // a management screen's key the screen does not list
        {"K", "", false},                    // free
        {"", "", false},                     // nothing
    };
    for (const Case& c : cases) {
        const BindingHolder h = binding_holder(config, crouch, c.key);
        EXPECT_EQ(h.name, c.holder) << c.key;
        EXPECT_EQ(h.in_tables, c.in_tables) << c.key;
    }
    // An entry moved away in this visit no longer holds its key, whatever the settings say.
    entry(1, 26).key_text = "G";
    EXPECT_EQ(binding_holder(config, crouch, "V").name, "");

    // The management screens' keys: F8 is the options screen's and, in the shipped settings,
    // CAMERA TYPE's. No other action takes a screen key; CAMERA TYPE may have its F8 back.
    BindingEntry& camera = entry(1, 28);
    ASSERT_STREQ(camera.label, "CAMERA TYPE");
    EXPECT_EQ(binding_holder(config, crouch, "F8").name, "CAMERA TYPE") << "an entry holds it";
    camera.key_text = "K";
    const struct {
        const BindingEntry& entry;
        const char* key;
        const char* holder;
    } screen_keys[] = {
        {crouch, "F8", "CONFIG"}, {camera, "F8", ""}, {camera, "F5", "MISCON"}, {camera, "ESC", "QUIT"},
        {camera, "ALT+Q", "EXIT"}, {camera, "F11", ""},
    };
    for (const auto& c : screen_keys) {
        const BindingHolder h = binding_holder(config, c.entry, c.key);
        EXPECT_EQ(h.name, c.holder) << c.entry.label << " " << c.key;
        EXPECT_FALSE(h.in_tables) << c.key;
    }
}

TEST_F(OptionsTablesTest, StepsWrapBothWaysAndRowZerosArrowsBothStepBack) {
    struct Case {
        int first, count, start;
        int32_t value;
        int row, expected;
    } cases[] = {
        {0, kOptionRows, 0, 0, 0, 1},      // row 0, left arrow (value -0): back from 0 wraps to ON
        {0, kOptionRows, 1, 0, 0, 0},      // and again: OFF
        {0, kOptionRows, 9, 2, 2, 10},     // forward
        {0, kOptionRows, 10, 2, 2, 0},     // forward past the last value wraps
        {0, kOptionRows, 0, -2, 2, 10},    // back from 0 wraps to the last
        {0, kOptionRows, 6, -19, 19, 5},   // back
        {0, kOptionRows, 2, 21, 21, 0},    // TYPE3 wraps to TYPE1
        {kOptionRows, kJoystickRows, 0, 2, 25, 1},  // the joystick rows step by their own index
        {kOptionRows, kJoystickRows, 1, -1, 24, 0},
    };
    for (const Case& c : cases) {
        set_position(c.row, c.start);
        options_step(c.first, c.count, c.value);
        EXPECT_EQ(position(c.row), c.expected) << "row " << c.row << " value " << c.value;
    }
}

// Scripted devices for a capture: each poll moves to the next state.
struct Scripted {
    struct State {
        std::optional<std::string> pressed;
        int click = 0;
        int held = 0;
    };
    std::deque<State> states;
    State now;
    int polls = 0;
    CaptureInput input() {
        CaptureInput in;
        in.poll = [this] {
            ++polls;
            if (!states.empty()) {
                now = states.front();
                states.pop_front();
            }
            if (polls > 1000) throw std::runtime_error("the capture never ended");
        };
        in.pressed = [this] { return now.pressed; };
        in.click = [this] { return now.click; };
        in.held_key = [this] { return now.held; };
        in.closing = [] { return false; };
        return in;
    }
};

TEST(OptionsCapture, TakesTheFirstInputHeldAfterTheChoosingClick) {
    plat::TestClock clock{1000};
    struct Case {
        const char* what;
        std::deque<Scripted::State> states;
        bool changed;
        std::string text;
    } cases[] = {
        {"a key with modifiers",
         {{"MBUTTON00", 0, 0}, {std::nullopt, 0, 0}, {"SHIFT+CTRL+K", 0, 37}, {std::nullopt, 0, 37}, {std::nullopt, 0, 0}},
         true, "SHIFT+CTRL+K"},
        {"a mouse button", {{std::nullopt, 0, 0}, {std::nullopt, 0, 0}, {"MBUTTON02", 0, 0}}, true, "MBUTTON02"},
        {"a joystick button", {{std::nullopt, 0, 0}, {"JBUTTON7", 0, 0}}, true, "JBUTTON7"},
        {"a click cancels", {{"MBUTTON00", 0, 0}, {std::nullopt, 0, 0}, {std::nullopt, 13, 0}}, false, "W"},
    };
    for (const Case& c : cases) {
        Scripted s;
        s.states = c.states;
        BindingEntry e{"MOVE FORWARD", 33, "W"};
        EXPECT_EQ(options_capture(e, s.input()), c.changed) << c.what;
        EXPECT_EQ(e.key_text, c.text) << c.what;
        EXPECT_TRUE(s.states.empty()) << c.what << ": waits until the key is let go";
    }
    // A closing window ends the wait without change.
    Scripted held;
    CaptureInput in = held.input();
    in.pressed = [] { return std::optional<std::string>("MBUTTON00"); };
    int polls = 0;
    in.closing = [&polls] { return ++polls > 5; };
    BindingEntry e{"JUMP", 46, "SPACEBAR"};
    EXPECT_FALSE(options_capture(e, in));
    EXPECT_EQ(e.key_text, "SPACEBAR");
}

// The screen itself over the front-end fixture.
class OptionsScreenTest : public fetest::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        auto files = fetest::shared_asset_files();
        files.emplace_back("con-on.bmp", fetest::solid_bmp(640, 480, 0));
        files.emplace_back("con1.bmp", fetest::solid_bmp(100, 18, 0x284868));
        files.emplace_back("con2.bmp", fetest::solid_bmp(100, 18, 0x284868));
        library_.reset();  // its folder is the current one until it goes
        library_ = std::make_unique<testsupport::FolderLibrary>(files);
        frontend_library_set(library_->handle());
        options_tables_reset();
        keep_return_ = ReturnScreen;
        keep_active_ = ActiveScreen;
    }
    void TearDown() override {
        options_tables_reset();
        ReturnScreen = keep_return_;
        ActiveScreen = keep_active_;
        FrontEndTest::TearDown();
    }
    // Whether any pixel of the block has the colour.
    static bool has_colour(int top, int left, int bottom, int right, uint32_t rgb) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (rgb_at(x, y) == rgb) return true;
        return false;
    }
    uint16_t keep_return_ = 0, keep_active_ = 0;
};

TEST_F(OptionsScreenTest, AVisitWithoutSaveChangesNothingAndExitReturns) {
    frontend_assets_load();
    GameConfig& config = game_config();
    const int32_t volume = config.GetInt("SoundFXVolume");
    const std::string file_before = testsupport::read_file(config.path());
    ReturnScreen = 20;
    // Row 2's right arrow sits at (115, 218); then the exit tab.
    mouse(120, 224, 0, 2);
    mouse(120, 224, 1, 1);
    mouse(120, 224, 0, 2);
    mouse(440, 440, 0, 2);
    HoverHighlight = [](const HotSpot*) {};
    frontend_input().show = [] {};
    mouse(440, 440, 1, 1);
    const int next = OptionsScreen();
    const int drawn = options_tables().positions[2];
    EXPECT_EQ(next, 20);
    EXPECT_EQ(drawn, (volume + 1) % 11) << "the arrow stepped the volume on the screen";
    EXPECT_EQ(config.GetInt("SoundFXVolume"), volume) << "nothing reaches the settings without Save";
    EXPECT_EQ(testsupport::read_file(config.path()), file_before);
    EXPECT_EQ(ActiveScreen, 20);
    EXPECT_TRUE(has_colour(80, 100, 96, 200, 0x55FF55)) << "green labels left of column 200";
    EXPECT_TRUE(has_colour(80, 236, 96, 300, 0xFFFF00)) << "yellow values from column 236";
    // With the return screen the options screen itself, leaving ends the game.
    ReturnScreen = 7;
    mouse(440, 440, 0, 2);
    mouse(440, 440, 1, 1);
    EXPECT_EQ(OptionsScreen(), 99);
    HoverHighlight = hover_highlight_hook;
    frontend_assets_free();
}

// An arrow pressed 0.15 s steps its value once; held a second it steps at the press and three
// times more.
TEST_F(OptionsScreenTest, AShortClickStepsOnceAndAHeldArrowRepeats) {
    frontend_assets_load();
    const int32_t volume = game_config().GetInt("SoundFXVolume");
    HoverHighlight = [](const HotSpot*) {};
    frontend_input().show = [] {};
    ReturnScreen = 20;
    mouse(120, 224, 0, 2);
    mouse(120, 224, 1, 15);  // row 2's right arrow; a pass sleeps 10 ms
    mouse(120, 224, 0, 2);
    mouse(120, 224, 1, 100);
    mouse(120, 224, 0, 2);
    mouse(440, 440, 0, 2);
    mouse(440, 440, 1, 1);  // the exit tab
    EXPECT_EQ(OptionsScreen(), 20);
    EXPECT_EQ(options_tables().positions[2], (volume + 5) % 11);
    HoverHighlight = hover_highlight_hook;
    frontend_assets_free();
}

// A bound key ends the screen as EXIT does: Esc, another screen's key and Alt+Q all go back to
// the return screen; F8, the options screen's own key, changes nothing.
TEST_F(OptionsScreenTest, BoundKeysLeaveAsExitDoes) {
    frontend_assets_load();
    HoverHighlight = [](const HotSpot*) {};
    frontend_input().show = [] {};
    mouse(300, 600, 0, 1000000);
    const struct {
        const char* key;
        std::deque<int> commands;
    } cases[] = {{"Esc", {15}}, {"F1", {1}}, {"Alt+Q", {11}}, {"F8, then Esc", {8, 8, 15}}};
    for (const auto& c : cases) {
        ReturnScreen = 18;
        ActiveScreen = 7;
        commands_ = c.commands;
        EXPECT_EQ(OptionsScreen(), 18) << c.key;
        EXPECT_TRUE(commands_.empty()) << c.key;
        EXPECT_EQ(ActiveScreen, 18) << c.key;
    }
    HoverHighlight = hover_highlight_hook;
    frontend_assets_free();
}

}  // namespace
