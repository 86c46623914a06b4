// The fight on the sample data after the quick start's restart: the hostile pair of the
// quick-start region shoot one another, the battered mercenary goes down with its blast, and the
// picket ordered at the hauler shoots it down.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/options.h"
#include "core/random.h"
#include "player/player.h"
#include "regions/connect.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "shell/mainloop.h"
#include "shell/restart.h"
#include "support/gamefix.h"
#include "support/sample_world_suite.h"
#include "world/class.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/order_setters.h"
#include "world/region_step.h"

namespace {

class Fight : public testsupport::QuickStartWorldSuite {
protected:
    // Steps the live regions in frames of 100 ms, the start region drawn, until done() holds or
    // the time is up; the game seconds it took, or -1.
    template <typename Done>
    int run_until(int seconds, Done done) {
        for (int frame = 0; frame < seconds * 10; ++frame) {
            if (done()) return frame / 10;
            regions_mark_for_step();
            live_regions_step(100);
            region_objects_tick(*xc1z, false);  // the drawn region's wrecks age out
        }
        return done() ? seconds : -1;
    }
    void hostile_pair_fight();
};

// The escort and the battered mercenary pass, break off and come back until the mercenary goes
// down, within two minutes. The escort is still flying when its shots bring the mercenary down;
// flying on into the blast or the wreck afterwards may destroy it too.
void Fight::hostile_pair_fight() {
    DynamicObject* escort = scripted(2054);
    ASSERT_NE(escort, nullptr);
    ASSERT_NE(scripted(2055), nullptr);
    testsupport::CapturedLog log(2);
    bool mercenary_down = false;
    bool escort_flying_at_the_kill = false;
    const int took = run_until(120, [&] {
        // Both records stay in the region list as wrecks for a while after they are destroyed.
        const DynamicObject* mercenary = scripted(2055);
        if (!mercenary_down && (mercenary == nullptr || !mercenary->is_live())) {
            mercenary_down = true;
            escort_flying_at_the_kill = scripted(2054) == escort && escort->is_live();
        }
        return scripted(2055) == nullptr;
    });
    const std::string t = log.text();
    EXPECT_GE(took, 0) << t.substr(0, 6000);
    EXPECT_TRUE(log.has(" unit hit on MUL/MER Mercenary raider by MUL/DIP Envoy escort"));
    EXPECT_TRUE(log.has("MUL/MER Mercenary raider destroyed by MUL/DIP Envoy escort"));
    EXPECT_TRUE(log.has("MUL/MER Mercenary raider creating blast"));
    EXPECT_TRUE(escort_flying_at_the_kill) << "the escort shoots the mercenary down, it does not collide with it";
}

TEST_F(Fight, TheHostilePairOfTheStartRegionShootTheBatteredMercenaryDown) { hostile_pair_fight(); }

// The same fight from other states of the game's random generator, set just after the restart:
// the break-off points and the pilots' jinks differ, and passes at full speed come up. A
// mercenary on a raider's small frame could get away from some of these states: chased from
// behind, it looped in pitch alignment for minutes with the escort's nose about two degrees
// behind the lead point, far outside the angular size the aimed gun rule asks for.
class FightSeeds : public Fight, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(FightSeeds, TheHostilePairShootTheBatteredMercenaryDown) {
    kvl::srand(GetParam());
    hostile_pair_fight();
}

INSTANTIATE_TEST_SUITE_P(Seeds, FightSeeds, ::testing::Range(1u, 151u),
                         [](const ::testing::TestParamInfo<uint32_t>& p) { return "seed" + std::to_string(p.param); });

// The picket waits behind the station and the hauler leaves ahead of it, so the chase takes about a
// minute of the minute and a half allowed.
TEST_F(Fight, ThePicketOrderedAtTheHaulerShootsItDownWithinAMinuteAndAHalf) {
    DynamicObject* picket = scripted(2049);
    DynamicObject* hauler = scripted(2050);
    ASSERT_NE(picket, nullptr);
    ASSERT_NE(hauler, nullptr);
    testsupport::CapturedLog log(2);
    // The order comes after half a minute in the menus: the picket is out on its round by then.
    run_until(30, [] { return false; });
    order_strike(picket, hauler);
    const int took = run_until(90, [&] { return scripted(2050) == nullptr; });
    const std::string t = log.text();
    EXPECT_GE(took, 0) << t.substr(0, 6000);
    EXPECT_TRUE(log.has(" unit hit on TER/MIL Videzo hauler by TER/MIL Videzo picket"));
    EXPECT_TRUE(log.has("TER/MIL Videzo hauler destroyed by TER/MIL Videzo picket"));
    EXPECT_TRUE(log.has("TER/MIL Videzo hauler creating blast"));
}

// The quick-start craft's guns are beams: facing the envoys' depot (a station of the region's
// object list) from 1500 m, held fire strikes it.
TEST_F(Fight, ThePlayersGunfireFacingAStationHitsIt) {
    DynamicObject* depot = scripted(2053);
    ASSERT_NE(depot, nullptr);
    FleetCraftRecord& craft = fleet_craft(1);
    ASSERT_EQ(PlayerCraft, &craft);
    const Vector3d at = depot->position;
    craft.position = craft.placement.position = craft.prev_position = {at.x + 1500.0, at.y, at.z};
    place_at(craft, craft.position, at);
    craft.velocity = {};
    craft.region = depot->region;
    const bool interactive = Options.interactive;
    Options.interactive = true;
    testsupport::CapturedLog log(2);
    const int took = run_until(5, [&] {
        craft.launch_request |= 1;
        craft.velocity = {};
        return log.has(" unit hit on MUL/DIP Videzo depot by ");
    });
    Options.interactive = interactive;
    EXPECT_GE(took, 0) << log.text().substr(0, 6000);
    EXPECT_TRUE(log.has("gun release at weapons condition 100"));
}

// The interceptor's pilot ejects when it is shot down: the record flies on as the ejection
// seat its class lists, launched from the model's escape point.
TEST_F(Fight, TheQuickStartFighterShotDownLeavesItsPilotInTheEjectionSeat) {
    FleetCraftRecord& craft = fleet_craft(1);
    ASSERT_EQ(PlayerCraft, &craft);
    ASSERT_GE(craft.pod_count, 1) << "the fighter model's escape point";
    testsupport::CapturedLog log(2);
    dynamic_destroy(&craft, nullptr, 1);
    EXPECT_TRUE(log.has(" launched escape unit")) << log.text();
    EXPECT_EQ(craft.in_service, 2) << "the record is the seat now";
    ASSERT_NE(craft.object_data, nullptr);
    EXPECT_EQ(object_kind_names()[static_cast<size_t>(craft.kind)].model_file, "EJECTSEAT1.3D");
}

}  // namespace
