// The sample carrier's manned weapon station: the quick start's player made the carrier's
// commander and restarted aboard it, the regions stepped with Enter held in the station.
#include <gtest/gtest.h>

#include <string>

#include "core/options.h"
#include "hud/cockpit.h"
#include "hud/tacscan.h"
#include "regions/region.h"
#include "shell/restart.h"
#include "support/gamefix.h"
#include "support/profile_fixture.h"
#include "support/sample_world_suite.h"
#include "world/fleet_craft.h"
#include "world/region_step.h"

namespace {

class CarrierStation : public testsupport::SampleWorldSuite {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(sample_world_load());
        quick_player_create();
        testsupport::carrier_commander(*gamer);
        restart();
    }
    void TearDown() override {
        Options.interactive = interactive;
        sample_world_free();
    }
    // Enter held in station 1 for three seconds of frames of frame_ms: the shots fired.
    int held_enter(int32_t frame_ms) {
        FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
        for (TurretRecord& t : cc.turrets) t.reload = 0;
        testsupport::CapturedLog log(2);
        for (int32_t t = 0; t < 3000; t += frame_ms) {
            cc.launch_request |= 1;
            regions_mark_for_step();
            live_regions_step(frame_ms);
        }
        return log.count("", "station 1 turret release: fired");
    }
    bool interactive = Options.interactive;
};

// A held Enter fires the manned turret at its reload's pace, the same at 60 and at 20 frames a
// second: at PTA level 0 the carrier's 1000 ms reload gives 444 ms between shots, some seven
// shots in three seconds. Between shots the station's heat bar stands open.
TEST_F(CarrierStation, AHeldEnterFiresTheMannedTurretAtItsReloadsPaceAtAnyFrameRate) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    ASSERT_EQ(PlayerCraft, &cc);
    ASSERT_EQ(cc.turrets.size(), 2u);
    ASSERT_EQ(cc.pta_level, 0);
    Options.interactive = true;
    cc.view.turret_station = 1;
    const int fast = held_enter(16);
    const int slow = held_enter(50);
    EXPECT_GE(fast, 6);
    EXPECT_LE(fast, 8);
    EXPECT_LE(std::abs(fast - slow), 1) << fast << " shots at 16 ms a frame, " << slow << " at 50 ms";
    // Just after a shot: the turret reloads for 444 ms and the heat bar spans wider than the sight.
    cc.turrets[0].reload = 0;
    ASSERT_NE(cc.LaunchWeapon(1), nullptr);
    EXPECT_EQ(cc.turrets[0].reload, 444);
    int x0 = 0, x1 = 0;
    ASSERT_TRUE(heat_bar_span(cc.turrets[0].reload, turret_heat_limit(cc.turrets[0]), 640, x0, x1));
    EXPECT_LT(x0, 640 / 2 - 16 - 10);
    EXPECT_GT(x1, 640 / 2 + 16 + 10);
    cc.view.turret_station = 0;
}

}  // namespace
