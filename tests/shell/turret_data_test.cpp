// The sample carrier's manned weapon station: the quick start's player made the carrier's
// commander and restarted aboard it, the regions stepped with Enter held in the station.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/options.h"
#include "hud/cockpit.h"
#include "hud/tacscan.h"
#include "regions/region.h"
#include "shell/restart.h"
#include "support/gamefix.h"
#include "support/profile_fixture.h"
#include "support/sample_world_suite.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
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

// A raider put on a manned station's line of fire is hit by the station's shot, far out or as
// near as 300 units from the turret's mount (well inside the 1024 units a shot of a ship larger
// than that starts out at), and the log says which station's shot it was, once, next to the hit
// line every hit writes (the automatic turrets' beams hit under the same carrier's name). A shot
// fired along the other turret's aim misses it and writes no station line.
TEST_F(CarrierStation, AMannedStationsShotThatHitsARaiderNamesTheStationInTheLog) {
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    ASSERT_EQ(PlayerCraft, &cc);
    ASSERT_EQ(cc.turrets.size(), 2u);
    ASSERT_GE(cc.object_data->turrets.placements.size(), 2u);
    Options.interactive = true;
    const std::string carrier = object_name_long(&cc);
    struct Case {
        int aimed;  // the station whose line of fire the raider is put on
        int manned; // the station that fires
        double out; // the raider's distance from the mount along the line
        bool hit;
    };
    for (const Case c : {Case{1, 1, 2500, true}, Case{2, 2, 2500, true}, Case{1, 2, 2500, false},
                         Case{1, 1, 300, true}, Case{2, 2, 300, true}, Case{1, 2, 300, false}}) {
        SCOPED_TRACE("raider " + std::to_string(static_cast<int>(c.out)) + " units out on station " +
                     std::to_string(c.aimed) + "'s line, station " + std::to_string(c.manned) + " fires");
        const size_t n = static_cast<size_t>(c.aimed) - 1u;
        RegionObject* made = dynamic_create(cc.region, kCreateAhead, 0, nullptr, &cc, 0, "RAIDER.3D");
        ASSERT_NE(made, nullptr);
        DynamicObject* raider = made->as_dynamic();
        ASSERT_NE(raider, nullptr);
        const Vector3d mount = placement_apply(cc.placement, cc.object_data->turrets.placements[n].position);
        const Vector3d aim = placement_apply(cc.placement, placement_column(cc.turrets[n].placement, 0));
        raider->position = {cc.position.x + mount.x + aim.x * c.out, cc.position.y + mount.y + aim.y * c.out,
                            cc.position.z + mount.z + aim.z * c.out};
        raider->placement.position = raider->position;
        raider->search_point = raider->prev_position = raider->position;
        raider->velocity = cc.velocity;
        const int32_t before = raider->hull + raider->shield;
        const std::string name = object_name_long(raider);
        const std::string station_line = "station " + std::to_string(c.manned) + " turret hit " + name;

        testsupport::CapturedLog log(2);
        cc.view.turret_station = c.manned;
        for (TurretRecord& t : cc.turrets) t.reload = 0;
        ASSERT_NE(cc.LaunchWeapon(1), nullptr);
        for (int32_t t = 0; t < 2000 && !log.has("turret hit "); t += 16) {
            regions_mark_for_step();
            live_regions_step(16);
        }
        cc.view.turret_station = 0;
        const std::string text = log.text();
        if (c.hit) {
            EXPECT_EQ(log.count("", station_line), 1) << text.substr(0, 4000);
            EXPECT_TRUE(log.has(" unit hit on " + name + " by " + carrier)) << text.substr(0, 4000);
            EXPECT_LT(raider->hull + raider->shield, before);
        } else {
            EXPECT_FALSE(log.has("turret hit ")) << text.substr(0, 4000);
            EXPECT_EQ(raider->hull + raider->shield, before);
        }
        dynamic_vanish(raider);
    }
}

}  // namespace
