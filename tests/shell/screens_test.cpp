// The screen words: requests, unknown screens and the way back to flight.
#include <gtest/gtest.h>

#include "frontend/fe_screen.h"
#include "frontend/frontend.h"
#include "core/game_config.h"
#include "core/view_state.h"
#include "hud/tacops.h"
#include "shell/mainloop.h"
#include "shell/screens.h"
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
