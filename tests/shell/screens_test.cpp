// The screen words: requests, unknown screens and the way back to flight.
#include <gtest/gtest.h>

#include "shell/game_config.h"
#include "shell/mainloop.h"
#include "shell/screens.h"
#include "support/support.h"

using testsupport::ScopedCwd;
using testsupport::TempDir;

namespace {
struct Screens : ::testing::Test {
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    void SetUp() override {
        screen_switch_reset();
        FlightState = 0;
        ReturnScreen = kScreenFlight;
        ActiveScreen = kScreenFlight;
        screen_switch();  // flight entered: the last screen is 20
    }
};
}  // namespace

TEST_F(Screens, RequestsBecomeFlightStatesAndGiveTheScreenBack) {
    ActiveScreen = kScreenLeaveFlight;
    EXPECT_EQ(screen_switch(), 2);
    EXPECT_EQ(ActiveScreen, kScreenFlight);

    ActiveScreen = kScreenQuit;  // the quit request asks through the options screen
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
