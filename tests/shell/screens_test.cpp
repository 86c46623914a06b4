// The screen words: requests, unknown screens and the way back to flight.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../regions/galaxy_fixture.h"
#include "core/mathlib.h"
#include "frontend/fe_screen.h"
#include "frontend/frontend.h"
#include "core/game_config.h"
#include "core/view_state.h"
#include "hud/tacops.h"
#include "shell/mainloop.h"
#include "shell/screens.h"
#include "player/player.h"
#include "regions/connect.h"
#include "regions/region.h"
#include "regions/route.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/probes.h"
#include "support/frontend_fix.h"
#include "support/gamefix.h"
#include "support/support.h"


namespace {
struct Screens : ::testing::Test {
    // The management screens load their shared pictures and font from the data library; every
    // screen answers at once with flight.
    testsupport::FolderLibrary lib{testsupport::shared_asset_files()};
    void SetUp() override {
        frontend_library_set(lib.handle());
        auto& s = frontend_screens();
        s.options = s.navitron = s.trade = s.missions = s.roster = s.commlink = s.logistix = s.tactical = [] { return 20; };
        screen_switch_reset();
        FlightState = 0;
        ReturnScreen = kScreenFlight;
        ActiveScreen = kScreenFlight;
        screen_switch();  // flight entered: the last screen is 20
    }
    void TearDown() override {
        frontend_screens_reset();
        frontend_library_set(0);
    }
};
}  // namespace

TEST_F(Screens, RequestsBecomeFlightStatesAndGiveTheScreenBack) {
    ActiveScreen = kScreenLeaveFlight;
    EXPECT_EQ(screen_switch(), 2);
    EXPECT_EQ(ActiveScreen, kScreenFlight);

    // The quit request (Esc) shows the options screen: its exit goes back to flight, and only its
    // leave-the-game answer (99) quits.
    ActiveScreen = kScreenQuit;
    EXPECT_EQ(screen_switch(), 0);
    EXPECT_EQ(ActiveScreen, kScreenFlight);
    frontend_screens().options = [] { return 99; };
    ActiveScreen = kScreenQuit;
    EXPECT_EQ(screen_switch(), 1);
    EXPECT_EQ(ActiveScreen, kScreenFlight);
}

TEST_F(Screens, AnUnknownScreenEndsTheGameInsteadOfRunningIt) {
    for (uint16_t s : {3, 12, 14, 21, 50, 97, 100, 65535}) {
        ActiveScreen = s;
        EXPECT_EQ(screen_switch(), 1) << s;
    }
}

TEST_F(Screens, AManagementScreenReturnsToFlightWithTheFlightStateKept) {
    FlightState = 0;
    ActiveScreen = 8;
    EXPECT_EQ(screen_switch(), 0);
    EXPECT_EQ(ActiveScreen, kScreenFlight);
    ActiveScreen = kScreenFlight;
    EXPECT_EQ(screen_switch(), 0);
}

TEST_F(Screens, AChangedProfileSavesTheSettingsOnce) {
    game_config().SetExitOption(0x2000 | 1);
    ActiveScreen = kScreenFlight;
    screen_switch();
    EXPECT_EQ(game_config().GetExitOption(), 1);
}

// Coming back to flight with the tactical map shown puts the map's cursor point back on its
// centre; in the cockpit the map's state is left alone.
TEST_F(Screens, BackToFlightOnTheMapPutsTheCursorOnTheCentre) {
    const struct {
        int view;
        double cursor_x;
    } cases[] = {{32, 1500.0}, {0, -7.0}};
    for (const auto& c : cases) {
        ViewState = c.view;
        TacOpsCentre = Vector3d{1500.0, -250.0, 12.0};
        TacOpsCursorPoint = Vector3d{-7.0, 9.0, 0.0};
        ActiveScreen = 8;  // a management screen that answers with flight
        screen_switch();
        EXPECT_EQ(ActiveScreen, kScreenFlight) << c.view;
        EXPECT_EQ(TacOpsCursorPoint.x, c.cursor_x) << c.view;
        if (c.view == 32) {
            EXPECT_EQ(TacOpsCursorPoint.y, -250.0);
        }
    }
    ViewState = 0;
    TacOpsCentre = TacOpsCursorPoint = Vector3d{};
}

// Back in flight from a management screen, the probe slots follow the player record's probe
// stores and the launcher lists of the craft in service are rebuilt from their store places; a
// craft aboard keeps its list as it was.
TEST_F(Screens, BackToFlightRefreshesProbesAndTheLaunchersOfCraftInService) {
    fleet_craft_records_init();
    PlayerRecord player;
    player.WeaponPodSlot.fill(9999);
    player.MineSlot.fill(9999);
    for (auto& f : player.FlightCraft) f.WeaponSlot.fill(9999);
    player.ProbeSlot.fill(9999);
    gamer = &player;
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    PlayerCraft = &cc;
    const struct {
        int slot;
        uint8_t in_service;
        size_t launchers;
    } cases[] = {{kSlotCommandCraft, kCraftOut, 20}, {2, kCraftOutAlso, 10}, {3, kCraftAboard, 0}};
    for (const auto& c : cases) fleet_craft(c.slot).in_service = c.in_service;
    player.WeaponPodSlot[4] = 257;
    player.FlightCraft[1].WeaponSlot[0] = 257;
    player.FlightCraft[2].WeaponSlot[0] = 257;
    player.ProbeSlot[1] = 196;

    ActiveScreen = 9;  // a management screen that answers with flight
    screen_switch();
    ASSERT_EQ(ActiveScreen, kScreenFlight);
    for (const auto& c : cases) {
        const FleetCraftRecord& r = fleet_craft(c.slot);
        ASSERT_EQ(r.launchers.size(), c.launchers) << c.slot;
        if (c.launchers) {
            EXPECT_EQ(r.launchers[c.slot == kSlotCommandCraft ? 4 : 0].loaded, 1) << c.slot;
        }
    }
    EXPECT_EQ(cc.probe_slots[1].item, 196);
    EXPECT_EQ(cc.probe_slots[1].state, 1);
    EXPECT_EQ(cc.probe_slots[2].state, 0);

    for (int s = 0; s < kFleetCraftCount; ++s) fleet_craft(s) = FleetCraftRecord{};
    fleet_craft_records_init();
    PlayerCraft = nullptr;
    gamer = nullptr;
}

// The flight's death letter reaches the commlink as its request, once; a letter of another kind
// stays with the flight, and the player's own visit to the commlink carries no request.
TEST_F(Screens, TheDeathLetterReachesTheCommlinkOnce) {
    std::vector<std::string> requests;
    frontend_screens().commlink = [&] {
        requests.push_back(CommlinkRequest);
        return 20;
    };
    const struct {
        const char* letter;
        const char* left;  // the letter after the visit
    } cases[] = {{"D", ""}, {"K", ""}, {"S", "S"}, {"", ""}};
    for (const auto& c : cases) {
        std::snprintf(CommlinkLetter, sizeof CommlinkLetter, "%s", c.letter);
        ActiveScreen = 17;
        screen_switch();
        ASSERT_EQ(ActiveScreen, kScreenFlight) << c.letter;
        EXPECT_STREQ(CommlinkLetter, c.left) << c.letter;
    }
    EXPECT_EQ(requests, (std::vector<std::string>{"D", "K", "", ""}));
    CommlinkLetter[0] = 0;
}

// A destination picked on the navigation computer becomes the craft's course when the flight
// resumes: the route's first gate is its target and its destination is the picked region. Other
// screens leave the course alone.
TEST_F(Screens, TheNavigationComputersDestinationBecomesTheCourse) {
    sine_table_build();
    // R1 has a gate to R2, R2 one back to R1.
    connect_parse(connect_file_write(galaxy_fixture::graph({{}, {2}, {1}})), "connect.dat");
    DynamicObject gates[2];
    for (int i = 1; i <= 2; ++i) {
        region_at(i)->structures[0].object = &gates[i - 1];
        gates[i - 1].region = region_at(i);
        gates[i - 1].flags = kFlagRegionObject | kFlagDynamic;
    }
    fleet_craft_records_init();
    FleetCraftRecord& craft = fleet_craft(kSlotFirstFighter);
    craft.region = region_at(1);
    craft.dest_region_index = -1;
    PlayerCraft = &craft;
    PlayerRecord player;
    gamer = &player;
    frontend_screens().navitron = [&] {
        player.NavPoint = "R2";
        return 20;
    };
    SavedGameSlot = 0;  // a world in flight
    ActiveScreen = 9;  // the trade computer: no destination chosen
    screen_switch();
    EXPECT_EQ(craft.dest_region_index, -1);
    ActiveScreen = 8;
    screen_switch();
    ASSERT_EQ(ActiveScreen, kScreenFlight);
    EXPECT_EQ(craft.dest_region_index, 2);
    EXPECT_EQ(craft.selected_target, &gates[0]);
    EXPECT_EQ(craft.order_target, &gates[0]);
    EXPECT_EQ(NavigationChanged, 0) << "the course is set once";

    // A player changed on the screens (a new career, a resumed profile) or no world built yet:
    // the craft in memory is the game before's, in the picked region itself. The course waits for
    // the restart, whose step then plans it from the new craft's region.
    const struct {
        const char* what;
        int32_t exit_option, slot;
    } pending[] = {{"a changed player", 0x2000, 0}, {"no world yet", 0, -1}};
    for (const auto& p : pending) {
        SCOPED_TRACE(p.what);
        craft.order_target_set(nullptr);
        craft.selected_target = nullptr;
        craft.dest_region_index = -1;
        craft.region = region_at(2);
        PlayerCraft = &craft;
        game_config().SetExitOption(p.exit_option);
        SavedGameSlot = p.slot;
        ActiveScreen = 8;
        screen_switch();
        ASSERT_EQ(ActiveScreen, kScreenFlight);
        EXPECT_EQ(craft.dest_region_index, -1) << "not planned from the old craft's region";
        EXPECT_EQ(NavigationChanged, 1) << "still pending";
        FleetCraftRecord& fresh = fleet_craft(kSlotFirstFighter + 1);
        fresh.region = region_at(1);
        fresh.dest_region_index = -1;
        PlayerCraft = &fresh;
        SavedGameSlot = 0;
        destination_apply();  // the flight loop's step after the restart
        EXPECT_EQ(fresh.dest_region_index, 2);
        EXPECT_EQ(fresh.order_target, &gates[0]);
        EXPECT_EQ(NavigationChanged, 0);
        fresh.order_target_set(nullptr);
        fresh.selected_target = nullptr;
        fresh.region = nullptr;
    }
    game_config().SetExitOption(0);
    SavedGameSlot = -1;

    craft.order_target_set(nullptr);
    craft.selected_target = nullptr;
    craft.region = nullptr;
    PlayerCraft = nullptr;
    gamer = nullptr;
    route_cache_free();
    regions_free();
    fleet_craft_records_init();
}
