// The autopilot of the sample carrier on a course to a gate: the quick start's player made the
// carrier's commander and restarted aboard it in the quick start's region, the course set with
// the flight keys (F on the selected gate, A) and the regions stepped in game time as the flight
// loop steps them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "controls/controls.h"
#include "controls/flight_control.h"
#include "controls/flight_keys.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "regions/region.h"
#include "regions/transition.h"
#include "shell/restart.h"
#include "support/gamefix.h"
#include "support/profile_fixture.h"
#include "support/sample_world_suite.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/region_step.h"

namespace {

double speed_of(const Vector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
double range(const Vector3d& a, const Vector3d& b) { return speed_of({a.x - b.x, a.y - b.y, a.z - b.z}); }

class CarrierCourse : public testsupport::SampleWorldSuite {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(sample_world_load());
        quick_player_create();
        testsupport::carrier_commander(*gamer);
        restart();
        transition_state() = TransitionState{};  // the launch run is not watched here
        carrier = &fleet_craft(kSlotCommandCraft);
        ASSERT_EQ(PlayerCraft, carrier);
        for (StaticStructure& s : carrier->region->structures)
            if (s.is_jump_connection() && s.object) gate = s.object;
        ASSERT_NE(gate, nullptr);
        start = carrier->position;
    }
    void TearDown() override {
        sample_world_free();
        // The fleet's records outlive the world: the carrier's must not keep its targets, kind
        // and models for the next test, which may fly the command craft out of service.
        if (carrier) *carrier = FleetCraftRecord{};
    }
    // Frames of frame_ms for the given game time, as the flight loop runs them: the regions
    // step, then the flight input.
    void fly(int32_t ms, int32_t frame_ms = 40) {
        for (int32_t t = 0; t < ms; t += frame_ms) {
            Clock.frame_time = frame_ms;
            regions_mark_for_step();
            live_regions_step(frame_ms);
            flight_input(frame_ms);
        }
    }
    static void keys(std::initializer_list<int> codes) {
        for (int k : codes) key_post(k);
        flight_keys();
    }

    FleetCraftRecord* carrier = nullptr;
    RegionObject* gate = nullptr;
    Vector3d start;
};

// At rest, with any thrust set by hand (none, some, all) and facing any way, the course to a gate
// and the autopilot get the carrier under way at once: it reaches its cruise speed within seconds
// while it turns to the gate (a turn about takes the carrier most of a minute), and then flies
// at its cruise speed or faster (the speed wanted grows to the top speed while the goal is far),
// closing on the gate.
TEST_F(CarrierCourse, TheAutopilotGetsACraftAtRestUnderWayAtItsCruiseSpeedWhateverTheThrustSet) {
    const ObjectData& kind = *carrier->object_data;
    ASSERT_GT(kind.cruise_speed, 0);
    const Vector3d g = gate->placement.position;
    struct Case {
        const char* facing;
        Vector3d look;  // a point the carrier faces at the start
        int percent;    // the thrust set by hand, per cent of the top speed
    };
    const Case cases[] = {
        {"away from the gate", {2 * start.x - g.x, 2 * start.y - g.y, 2 * start.z - g.z}, 0},
        {"square to the gate", {start.x + (g.y - start.y), start.y - (g.x - start.x), start.z}, 10},
        {"toward the gate", g, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("facing ") + c.facing + ", thrust set at " + std::to_string(c.percent) + " per cent");
        place_at(*carrier, start, c.look);
        carrier->autopilot_bits = 0;
        carrier->order_target_set(nullptr);
        carrier->engine_thrust = kind.max_thrust * c.percent / 100;
        carrier->velocity = {0, 0, 0};
        carrier->thrust = 0;
        carrier->selected_target = gate;
        keys({33, 30});  // F, A
        ASSERT_EQ(carrier->order_target, gate);
        ASSERT_TRUE(carrier->autopilot_bits & kAutopilotEngaged);
        const double before = range(carrier->position, g);
        fly(10000);
        EXPECT_GE(speed_of(carrier->velocity), kind.cruise_speed * 0.9) << "under way within ten seconds";
        fly(50000);
        const double speed = speed_of(carrier->velocity);
        EXPECT_GE(speed, kind.cruise_speed * 0.95) << "at its cruise speed at least";
        EXPECT_LE(speed, kind.max_thrust * 1.01);
        EXPECT_LT(range(carrier->position, g), before - 10.0 * kind.cruise_speed) << "closing on the gate";
    }
}

}  // namespace
