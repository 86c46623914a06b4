// The front end's entry and dispatcher: screen flows, shared assets, location resolution.
#include "fe_fixture.h"

#include <memory>

#include "frontend/dock.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_records.h"
#include "frontend/frontend.h"
#include "player/datatables.h"
#include "player/player.h"
#include "core/game_config.h"
#include "shell/mainloop.h"
#include "shell/winmain.h"
#include "support/sdl_events.h"
#include "support/support.h"

namespace {

PlanetRecord planet(const char* name, const char* station, const char* starbase, const char* star, const char* region) {
    PlanetRecord p;
    p.name = name;
    p.station = station;
    p.starbase = starbase;
    p.star = star;
    p.filename = region;
    return p;
}

class DispatchTest : public fetest::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        saved_planets_ = data_tables().planets;
        saved_stars_ = data_tables().stars;
        data_tables().planets = {planet("ASHBY", "ASHBY DOCK", "-", "HELIOS", "PLASHBY"),
                                 planet("CORVIN", "-", "CORVIN HOLD", "HELIOS", "PLCORVIN"),
                                 planet("EARTH", "EARTH DOCK", "EARTH BASE", "SOL", "PLEARTH")};
        StarRecord helios, sol;
        helios.name = "HELIOS";
        sol.name = "SOL";
        data_tables().stars = {helios, sol};
        keep_gamer_ = gamer;
        gamer = nullptr;
        ActiveScreen = 20;
        ReturnScreen = 0;
        FlightState = 0;
        FrontEndRequest.clear();
        CurrentPlanet = nullptr;
        frontend_screens_reset();
        auto& s = frontend_screens();
        auto screen = [this](const char* name, int result) {
            return [this, name, result] {
                log_.push_back(name);
                return result;
            };
        };
        s.trade = screen("trade", 20);
        s.missions = screen("missions", 20);
        s.roster = screen("roster", 20);
        s.commlink = screen("commlink", 20);
        s.logistix = screen("logistix", 20);
        s.tactical = screen("tactical", 20);
        s.navitron = screen("navitron", 20);
        s.options = screen("options", 20);
        s.saved_games = screen("saved", 4);
        s.profiles = [this](int mode) {
            log_.push_back("profiles" + std::to_string(mode));
            return profiles_result_;
        };
        s.dock_loop = [this](int screen) {
            log_.push_back("dock" + std::to_string(screen));
            return 0;
        };
        s.exit_confirm = [this] {
            log_.push_back("exit?");
            return confirm_;
        };
    }
    void TearDown() override {
        frontend_screens_reset();
        data_tables().planets = saved_planets_;
        data_tables().stars = saved_stars_;
        gamer = keep_gamer_;
        ActiveScreen = 20;
        FlightState = 0;
        FetestTearDown();
    }
    void FetestTearDown() { FrontEndTest::TearDown(); }
    void with_player() {
        player_.AssetClass = "Korvane";
        player_.Status = 0;
        gamer = &player_;
    }
    // The station's picture in the screens' library, the real dock loop, and screen 1 docking at
    // EARTH's station (ASHBY DOCK).
    std::unique_ptr<testsupport::FolderLibrary> station_picture() {
        auto files = fetest::shared_asset_files();
        files.emplace_back("STATION01.BMP", testsupport::solid_bmp(640, 480, 0x203040));
        files.emplace_back("dock-but.bmp", testsupport::solid_bmp(640, 480, 0));
        auto lib = std::make_unique<testsupport::FolderLibrary>(files);
        frontend_library_set(lib->handle());
        frontend_screens().dock_loop = dock_loop;
        data_tables().planets[2].station = "ASHBY DOCK";
        return lib;
    }

    std::vector<std::string> log_;
    int profiles_result_ = 20;
    bool confirm_ = false;
    PlayerRecord player_;
    PlayerRecord* keep_gamer_ = nullptr;
    std::vector<PlanetRecord> saved_planets_;
    std::vector<StarRecord> saved_stars_;
};

using Log = std::vector<std::string>;

TEST_F(DispatchTest, ScreenRunsThenFlightLeavesReturnScreenAtTheLastScreen) {
    with_player();
    frontend_screens().roster = [this] {
        log_.push_back("roster");
        EXPECT_EQ(ActiveScreen, 11);
        return 9;  // the roster's trade key
    };
    EXPECT_EQ(frontend_dispatch(11), 20);
    EXPECT_EQ(log_, (Log{"roster", "trade"}));
    EXPECT_EQ(ActiveScreen, 20);
    EXPECT_EQ(ReturnScreen, 9);
    EXPECT_EQ(FrontEndDepth, 0);
    EXPECT_EQ(default_font().handle, 0) << "the shared assets are freed";
}

// Closing the window while a screen shows: the screen ends as its return-to-flight would, the
// dispatcher runs no further screen and the game is to quit.
TEST_F(DispatchTest, AClosedWindowEndsTheScreensAndQuits) {
    with_player();
    frontend_screens().roster = [this] {
        log_.push_back("roster");
        window_close_request();
        return 9;  // the roster's trade key, pressed as the window closed
    };
    frontend_dispatch(11);
    EXPECT_EQ(log_, (Log{"roster"}));
    EXPECT_EQ(FlightState, 1);
    EXPECT_EQ(FrontEndDepth, 0);
    // A screen waiting for a choice returns at once, as its return-to-flight button would.
    EXPECT_EQ(screen_loop_run(0), 20);
    window_close_forget();
}

TEST_F(DispatchTest, Screen27RunsTheScreenShowingBeforeOnceThenEnds) {
    with_player();
    ReturnScreen = 19;
    EXPECT_EQ(frontend_dispatch(27), 20);
    EXPECT_EQ(log_, (Log{"profiles1", "tactical"}));
}

// A new career begun on the profiles screen, from the main menu's LOAD (mode 0) or from the
// new-career screen (mode 1), shows the roster; its FLIGHT then shows the launch base's station
// picture (the docking screen the career starts at), not the flight.
TEST_F(DispatchTest, ANewCareersFirstFlightShowsItsStationFromEitherProfilesScreen) {
    struct Case {
        uint16_t screen;
        const char* mode;
        uint16_t dock;
    };
    for (const Case c : {Case{26, "profiles0", 5}, Case{27, "profiles1", 5}, Case{26, "profiles0", 4}}) {
        gamer = nullptr;
        ReturnScreen = 0;
        log_.clear();
        frontend_screens().profiles = [&](int mode) {
            log_.push_back("profiles" + std::to_string(mode));
            with_player();  // the career begun
            ReturnScreen = c.dock;
            ActiveScreen = 11;
            return 11;
        };
        EXPECT_EQ(frontend_dispatch(c.screen), 20) << c.mode;
        EXPECT_EQ(log_, (Log{c.mode, "roster", "dock" + std::to_string(c.dock)})) << c.mode;
        EXPECT_EQ(FlightState, 0) << c.mode;
    }
}

// A career resumed from the main menu's LOAD goes where the profiles screen sends it.
TEST_F(DispatchTest, ACareerResumedFromLoadGoesToTheScreenItWasResumedAt) {
    for (const uint16_t resumed : {uint16_t{20}, uint16_t{5}}) {
        log_.clear();
        frontend_screens().profiles = [&](int mode) {
            log_.push_back("profiles" + std::to_string(mode));
            with_player();
            ActiveScreen = ReturnScreen = resumed;
            return static_cast<int>(resumed);
        };
        EXPECT_EQ(frontend_dispatch(26), 20) << resumed;
        const Log expected = resumed == 20 ? Log{"profiles0"} : Log{"profiles0", "dock5"};
        EXPECT_EQ(log_, expected) << resumed;
    }
}

TEST_F(DispatchTest, ExitDeclinedRunsTheActiveScreenAgainConfirmedQuits) {
    with_player();
    frontend_screens().trade = [this] {
        log_.push_back("trade");
        return log_.size() < 3 ? 98 : 20;
    };
    frontend_dispatch(9);
    EXPECT_EQ(log_, (Log{"trade", "exit?", "trade"}));
    EXPECT_EQ(FlightState, 0);
    log_.clear();
    confirm_ = true;
    frontend_dispatch(9);
    EXPECT_EQ(log_, (Log{"trade", "exit?"}));
    EXPECT_EQ(FlightState, 1);
}

TEST_F(DispatchTest, SavedGamesAlwaysLeaveTheFlight) {
    frontend_dispatch(25);
    EXPECT_EQ(log_, (Log{"saved"}));
    EXPECT_EQ(FlightState, 2);
}

TEST_F(DispatchTest, ProfilesMode0Returning26LeavesTheFlight) {
    profiles_result_ = 26;
    frontend_dispatch(26);
    EXPECT_EQ(log_, (Log{"profiles0"}));
    EXPECT_EQ(FlightState, 2);
}

TEST_F(DispatchTest, RosterWithoutAPlayerShowsTheProfiles) {
    ReturnScreen = 0;
    frontend_dispatch(11);
    EXPECT_EQ(log_, (Log{"profiles1"}));
    with_player();
    log_.clear();
    frontend_dispatch(11);
    EXPECT_EQ(log_, (Log{"roster"}));
}

TEST_F(DispatchTest, LogisticsWithoutAShipRunsTheCommlink) {
    for (const char* asset : {"none", "NONE", "None"}) {
        with_player();
        player_.AssetClass = asset;
        log_.clear();
        frontend_enter(18);
        EXPECT_EQ(log_, (Log{"commlink"})) << asset;
    }
    gamer = nullptr;
    log_.clear();
    frontend_enter(18);
    EXPECT_EQ(log_, (Log{"commlink"})) << "no player: vehicle kind 4";
    with_player();
    log_.clear();
    frontend_enter(18);
    EXPECT_EQ(log_, (Log{"logistix"}));
}

TEST_F(DispatchTest, NestedEntryKeepsTheSharedAssetsAndTheOuterScreenGoesOn) {
    with_player();
    int font_inside = -1;
    frontend_screens().trade = [&] {
        const int font = default_font().handle;
        frontend_enter(18);  // the dock's way into logistics
        font_inside = default_font().handle;
        EXPECT_EQ(font_inside, font) << "not reloaded or freed by the nested entry";
        EXPECT_EQ(ActiveScreen, 20) << "the nested entry's own last screen";
        log_.push_back("trade goes on");
        return 20;
    };
    frontend_dispatch(9);
    EXPECT_EQ(log_, (Log{"logistix", "trade goes on"}));
    EXPECT_GT(font_inside, 0);
    EXPECT_EQ(default_font().handle, 0);
}

TEST_F(DispatchTest, DockingBindsTheBaseSetsTheLaunchAndClearsTheDock) {
    with_player();
    FrontEndRequest = "corvin hold";
    frontend_dispatch(4);
    EXPECT_EQ(log_, (Log{"dock4"}));
    EXPECT_EQ(player_.BoundBasePlanet(), 1);
    EXPECT_EQ(player_.StartRegion, "PLCORVIN");
    EXPECT_EQ(player_.DockLocation, "");
    EXPECT_EQ(game_config().GetInt("ExitOption"), 2);
    EXPECT_EQ(ActiveScreen, 20);
    EXPECT_TRUE(FrontEndRequest.empty());
}

TEST_F(DispatchTest, StationDockSetsLocationAndRegionWithZ) {
    with_player();
    FrontEndRequest = "ASHBY DOCK";
    ActiveScreen = 5;
    location_resolve();
    ASSERT_NE(CurrentPlanet, nullptr);
    EXPECT_EQ(CurrentPlanet->Name(), "ASHBY");
    EXPECT_EQ(current_star_system(), &data_tables().stars[0]);
    EXPECT_EQ(player_.BoundBasePlanet(), 0);
    EXPECT_EQ(player_.StartRegion, "PLASHBYZ");
    EXPECT_EQ(player_.DockLocation, "ASHBY DOCK");
    EXPECT_EQ(player_.Currentloc(), "ASHBY");
    EXPECT_EQ(NavLocationText, "ASHBY");
}

// The star system always belongs to the planet now shown and to the chart now loaded: a chart
// read again (its old storage freed) or a planet set without resolving a location never leaves
// an earlier system behind.
TEST_F(DispatchTest, TheStarSystemFollowsThePlanetAndTheChartNow) {
    with_player();
    FrontEndRequest = "ASHBY DOCK";
    ActiveScreen = 5;
    location_resolve();
    ASSERT_EQ(current_star_system(), &data_tables().stars[0]);
    data_tables().stars = std::vector<StarRecord>(data_tables().stars);
    ASSERT_NE(current_star_system(), nullptr);
    EXPECT_EQ(current_star_system(), &data_tables().stars[0]);
    PlanetRecord loose;
    loose.name = "VANTA";
    loose.star = "NOWHERE";
    CurrentPlanet = &loose;
    EXPECT_EQ(current_star_system(), nullptr);
    CurrentPlanet = nullptr;
    EXPECT_EQ(current_star_system(), nullptr);
}

TEST_F(DispatchTest, UnknownLocationFallsBackToTheShipsOwnAndNeverBindsAPlanetOutsideTheChart) {
    with_player();
    player_.CurrentLocation = "CORVIN";
    FrontEndRequest = "NOWHERE";
    ActiveScreen = 4;
    location_resolve();
    ASSERT_NE(CurrentPlanet, nullptr);
    EXPECT_EQ(CurrentPlanet->Name(), "CORVIN");
    EXPECT_EQ(player_.BoundBasePlanet(), 1);
    // Nothing known at all: no planet, so no bind (and no fatal stop).
    CurrentPlanet = nullptr;
    player_.BaseProps = nullptr;
    player_.CurrentLocation = "ATLANTIS";
    FrontEndRequest = "NOWHERE";
    location_resolve();
    EXPECT_EQ(CurrentPlanet, nullptr);
    EXPECT_EQ(player_.BoundBasePlanet(), -1);
}

TEST_F(DispatchTest, BindingAPlanetOutsideTheChartIsARefusedAssertion) {
    with_player();
    for (int bad : {-1, 3, 81}) {
        const GameExit e = testsupport::expect_game_exit([&] { player_.BindBaseProperties(bad); });
        EXPECT_NE(e.message.find("baseProps != 0"), std::string::npos) << bad;
    }
}

TEST_F(DispatchTest, InactivePlayerIsAlwaysOnEarthAndCommlinkKeepsItsRequest) {
    with_player();
    player_.Status = 2;
    FrontEndRequest = "kashby";
    ActiveScreen = 17;
    location_resolve();
    EXPECT_EQ(CommlinkRequest, "KASHBY");
    ASSERT_NE(CurrentPlanet, nullptr);
    EXPECT_EQ(CurrentPlanet->Name(), "EARTH");
    player_.Status = 0;
    FrontEndRequest = "kashby dock";
    location_resolve();
    EXPECT_EQ(CurrentPlanet->Name(), "ASHBY");
}

TEST_F(DispatchTest, PlanetIndexMatchesAnyOfTheThreeNames) {
    EXPECT_EQ(planet_index("CORVIN HOLD"), 1) << "a name only a starbase bears";
    EXPECT_EQ(planet_index("ASHBY DOCK"), 0);
    EXPECT_EQ(planet_index("EARTH"), 2);
    EXPECT_EQ(planet_index("ashby"), -1) << "exact comparison";
    EXPECT_EQ(planet_index("ATLANTIS"), -1);
    EXPECT_EQ(planet_index("-"), -1) << "the no-base mark is not a name";
    EXPECT_EQ(entity_index_by_name("CORVIN"), 1);
}

TEST_F(DispatchTest, ExitQuestionAnsweredWithTheSecondButtonIsNo) {
    frontend_screens_reset();
    frontend_assets_load();
    // exit.bmp 420 x 160 is centred at (160, 110); the "no" button sits at (260, 380).
    mouse(270, 400, 1, 1);
    EXPECT_FALSE(exit_confirm());
    mouse(300, 300, 0, 1);
    mouse(270, 170, 1, 1);
    EXPECT_TRUE(exit_confirm());
    frontend_assets_free();
}

// Esc on the station's picture leaves the dock (the launch follows) however the picture came to
// show: straight after docking, and again after the logistics computer was left by Esc, which
// ends its screens with the flight as the screen shown.
TEST_F(DispatchTest, EscOnTheStationsPictureLeavesAlsoAfterAScreenLeftByEsc) {
    with_player();
    const auto lib = station_picture();
    auto computer = [this] {
        log_.push_back("logistix");
        commands_.push_back(15);  // Esc on the station's picture, once it shows again
        return 20;                // Esc from the computer
    };
    frontend_screens().logistix = computer;
    frontend_screens().commlink = computer;
    for (const bool via_logistics : {false, true}) {
        log_.clear();
        commands_.clear();
        script_.clear();
        if (via_logistics) {
            mouse(425, 600, 1, 2);  // LOGISTICS
        } else {
            commands_.push_back(15);
        }
        mouse(300, 100, 0, 1000000);
        EXPECT_NO_THROW(frontend_dispatch(1)) << via_logistics;
        EXPECT_EQ(log_, via_logistics ? Log{"logistix"} : Log{}) << via_logistics;
        EXPECT_TRUE(commands_.empty()) << "Esc was read on the station's picture";
        EXPECT_EQ(ActiveScreen, 20) << via_logistics;
        EXPECT_EQ(game_config().GetExitOption() & 3, 1) << "the launch is asked for";
        game_config().SetExitOption(game_config().GetExitOption() & ~3);
    }
}

TEST_F(DispatchTest, SharedAssetsLoadTheirPicturesAndFontAndAMissingOneIsFatal) {
    frontend_assets_load();
    EXPECT_EQ(frontend_pictures().arrows[5][1].columns, 16);
    EXPECT_EQ(frontend_pictures().icons[11].columns, 112);
    EXPECT_GT(default_font().handle, 0);
    frontend_assets_free();
    EXPECT_TRUE(frontend_pictures().box.empty());
    auto files = fetest::shared_asset_files();
    std::erase_if(files, [](const auto& f) { return f.first == "imenu7.bmp"; });
    testsupport::FolderLibrary lib(files);
    frontend_library_set(lib.handle());
    const GameExit e = testsupport::expect_game_exit([] { frontend_assets_load(); });
    EXPECT_NE(e.message.find("Could not find imenu7.bmp"), std::string::npos);
    frontend_assets_free();
}

// The screens' keys read as the game reads them: the settings object's command scan over the
// input devices, which hold each press until a read shows it.
class DeviceKeysTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        input_.focus_gained();
        ASSERT_TRUE(config_.OpenInputDevices(&input_));
        frontend_input().next_command = [this] { return config_.NextCommand(CommandScope::Screens); };
        frontend_input().drop_presses = [this] { config_.ReadDevices(); };
        frontend_input().drop_key = [this](int key) { input_.drop_key_press(plat::scan_code_of_character(key)); };
        mouse(300, 300, 0, 1000000);
    }

public:
    void down(SDL_Scancode key) { input_.handle_event(testsupport::sdl_key(true, key)); }
    void up(SDL_Scancode key) { input_.handle_event(testsupport::sdl_key(false, key)); }
    // A key pressed and let go between two reads; its character (when it types one) waits in
    // the key queue as the window's pump leaves it.
    void tap(SDL_Scancode key, int character) {
        down(key);
        up(key);
        if (character) plat::kit2d().push_key(character);
    }
    // Up to 50 passes of the screen's event loop: the first result, or -1.
    static int32_t passes() {
        for (int i = 0; i < 50; ++i)
            if (const int32_t r = screen_loop_run(kLoopOnePass); r != -1) return r;
        return -1;
    }

protected:
    testsupport::TempDir dir_;
    GameConfig config_{dir_ / "kvlconfig.ini"};
    plat::Input input_;
};

TEST_F(DeviceKeysTest, EscOnAScreenCountsAtTheFirstPress) {
    struct Case {
        const char* what;
        std::function<void(DeviceKeysTest&)> before;  // in flight, read by nothing
        std::function<void(DeviceKeysTest&)> drawing;  // while the screen draws, after the Esc
    };
    const Case cases[] = {
        {"after Alt+M opened the screen",
         [](DeviceKeysTest& t) {
             t.down(SDL_SCANCODE_LALT);
             t.tap(SDL_SCANCODE_M, 0);
             t.up(SDL_SCANCODE_LALT);
         },
         [](DeviceKeysTest&) {}},
        {"while a text button drains the key queue", [](DeviceKeysTest&) {},
         [](DeviceKeysTest&) { AddTextButton(2, 100, 100, kAlignLeft, "SCENARIO", 1, {}); }},
    };
    for (const Case& c : cases) {
        int32_t result = 0;
        frontend_screens().missions = [&] {
            tap(SDL_SCANCODE_ESCAPE, 27);
            c.drawing(*this);
            result = passes();
            hotspots_clear(1, true);
            return 20;
        };
        c.before(*this);
        frontend_dispatch(10);
        EXPECT_EQ(result, 20) << c.what;
        plat::kit2d().clear_keys();
    }
}

// Esc held to answer a question box is the box's alone, while it stays held and after; a screen
// key pressed while the box was open keeps its command.
TEST_F(DeviceKeysTest, EscThatAnswersABoxDropsOnlyItsOwnPress) {
    testsupport::SdlVideo video;  // the keyboard's layout names the key of a character
    struct Case {
        const char* what;
        bool other_key;
        int32_t result;
    };
    for (const Case c : {Case{"Esc alone", false, -1}, Case{"F1 pressed while the box was open", true, 18}}) {
        int32_t result = 0;
        bool answered = true;
        frontend_screens().missions = [&] {
            const auto read = frontend_input().read_mouse;
            frontend_input().read_mouse = [&, read](int& r, int& col, int& b) {
                read(r, col, b);
                if (message_box_open() && !plat::kit2d().key_waiting()) {
                    if (c.other_key) tap(SDL_SCANCODE_F1, 256 + 59);
                    plat::kit2d().clear_keys();
                    down(SDL_SCANCODE_ESCAPE);  // held while the box closes and the screen reads
                    plat::kit2d().push_key(27);
                }
            };
            answered = message_box({"REPLACE IT?"}, true);
            frontend_input().read_mouse = read;
            result = passes();
            up(SDL_SCANCODE_ESCAPE);
            hotspots_clear(1, true);
            return 20;
        };
        frontend_dispatch(10);
        EXPECT_FALSE(answered) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        plat::kit2d().clear_keys();
    }
}

TEST_F(DeviceKeysTest, AKeyPressedInFlightAndNotReadThereDoesNothingOnTheScreen) {
    int32_t result = 0;
    frontend_screens().missions = [&] {
        result = passes();
        return 20;
    };
    tap(SDL_SCANCODE_F1, 0);  // logistics on a screen; the flight's key ring has been emptied
    frontend_dispatch(10);
    EXPECT_EQ(result, -1);
    frontend_screens().missions = [&] {
        tap(SDL_SCANCODE_F1, 256 + 59);
        result = passes();
        return 20;
    };
    frontend_dispatch(10);
    EXPECT_EQ(result, 18) << "pressed on the screen, it opens the logistics computer";
}

// Each screen key opens its screen from a screen, F8 the options though the shipped settings give
// F8 to the camera type on foot as well (a settings file of an earlier version reads the same).
TEST_F(DeviceKeysTest, EveryScreenKeyOpensItsScreen) {
    struct Case {
        SDL_Scancode key;
        int scan;
        int32_t screen;
    } cases[] = {
        {SDL_SCANCODE_F1, 0x3B, 18}, {SDL_SCANCODE_F2, 0x3C, 19}, {SDL_SCANCODE_F3, 0x3D, 8},
        {SDL_SCANCODE_F4, 0x3E, 9},  {SDL_SCANCODE_F6, 0x40, 11}, {SDL_SCANCODE_F7, 0x41, 17},
        {SDL_SCANCODE_F8, 0x42, 7},
    };
    for (const Case& c : cases) {
        int32_t result = 0;
        frontend_screens().missions = [&] {
            tap(c.key, 256 + c.scan);
            result = passes();
            return 20;
        };
        frontend_dispatch(10);
        EXPECT_EQ(result, c.screen) << key_name(c.scan);
        plat::kit2d().clear_keys();
    }
    // The same key in flight and on foot: the camera type.
    down(SDL_SCANCODE_F8);
    EXPECT_EQ(config_.NextCommand(CommandScope::Play), 59);
    up(SDL_SCANCODE_F8);
}

// The Esc that leaves the logistics computer for the station's picture is the computer's alone:
// held on, it does not also launch; let go and pressed anew, it does.
TEST_F(DeviceKeysTest, TheEscThatLeavesTheComputerDoesNotAlsoLaunchFromTheStationsPicture) {
    testsupport::SdlVideo video;  // the keyboard's layout names the key of a character
    with_player();
    const auto lib = station_picture();
    bool back = false;
    int reads_back = 0;
    auto computer = [&] {
        log_.push_back("logistix");
        tap(SDL_SCANCODE_ESCAPE, 27);
        down(SDL_SCANCODE_ESCAPE);  // held while the computer closes and the picture shows
        back = true;
        return 20;
    };
    frontend_screens().logistix = computer;
    frontend_screens().commlink = computer;
    const auto read = frontend_input().read_mouse;
    frontend_input().read_mouse = [&, read](int& r, int& col, int& b) {
        read(r, col, b);
        if (back && ++reads_back == 400) {
            up(SDL_SCANCODE_ESCAPE);
            down(SDL_SCANCODE_ESCAPE);  // pressed anew
        }
    };
    script_.clear();
    mouse(425, 600, 1, 2);  // LOGISTICS
    mouse(300, 100, 0, 1000000);
    EXPECT_NO_THROW(frontend_dispatch(1));
    up(SDL_SCANCODE_ESCAPE);
    frontend_input().read_mouse = read;
    EXPECT_EQ(log_, Log{"logistix"});
    EXPECT_GE(reads_back, 400) << "the computer's Esc launched from the station's picture";
    EXPECT_EQ(game_config().GetExitOption() & 3, 1) << "the fresh Esc asked for the launch";
    game_config().SetExitOption(game_config().GetExitOption() & ~3);
    plat::kit2d().clear_keys();
}

// A time key advances the clock once a press, however many passes of the screen it stays held;
// let go and pressed again, it advances it again.
TEST_F(DeviceKeysTest, ATimeKeyHeldAdvancesTheClockOncePerPress) {
    PlayerRecord player;
    gamer = &player;
    Clock.world_step_countdown = 1 << 30;  // only the keys step the player's time
    ActiveScreen = 18;
    struct Case {
        const char* what;
        bool shift;
        int64_t steps;
    };
    for (const Case c : {Case{"Ctrl+T", false, 1}, Case{"Ctrl+Shift+T", true, 5}}) {
        player.TimeStepsRun = 0;
        int reads = 0;
        const auto read = frontend_input().read_mouse;
        frontend_input().read_mouse = [&, read](int& r, int& col, int& b) {
            read(r, col, b);
            if (++reads == 5000) up(SDL_SCANCODE_T);  // held for 5000 reads of the window
        };
        down(SDL_SCANCODE_LCTRL);
        if (c.shift) down(SDL_SCANCODE_LSHIFT);
        down(SDL_SCANCODE_T);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(screen_loop_run(kLoopOnePass), -1);
        EXPECT_GE(reads, 5000) << c.what;
        EXPECT_EQ(player.TimeStepsRun, c.steps) << c.what << " held";
        tap(SDL_SCANCODE_T, 0);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(screen_loop_run(kLoopOnePass), -1);
        EXPECT_EQ(player.TimeStepsRun, 2 * c.steps) << c.what << " let go and pressed again";
        if (c.shift) up(SDL_SCANCODE_LSHIFT);
        up(SDL_SCANCODE_LCTRL);
        frontend_input().read_mouse = read;
    }
    gamer = nullptr;
}

}  // namespace
