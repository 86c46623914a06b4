// Steering: the rate step, the alignment machine's states and turns, the autopilot's fixed
// orbit and landing, ground following, evading, the forward-thrust correction, lift-off and
// the waypoint-list operations.
#include <gtest/gtest.h>

#include <cmath>

#include "flight_fixture.h"

#include "core/flight_state.h"
#include "core/options.h"
#include "world/world_events.h"
#include "world/fleet_craft.h"

using namespace flight_fixture;

namespace {

constexpr float kDeg = 11930464.0f;

Vector3d unit_of(Vector3d v) {
    vec3d_normalise(v, v);
    return v;
}

// A craft at `at` in a fixed orbit 10000 round `centre` at `speed`.
DynamicObject& orbiter(World& w, DynamicObject& centre, Vector3d at, float speed) {
    DynamicObject& f = w.craft(fighter_kind(), at);
    f.autopilot = kAutoFixedOrbit;
    f.orbit_center = &centre;
    f.orbit_radius = 10000;
    f.thrust = speed;
    return f;
}

// One 40 ms update of an orbiting craft: the autopilot's orbit step, after the motion step when
// `moving` (as the object update runs them).
void orbit_update(DynamicObject& f, bool moving) {
    update_position = update_goal = f.position;
    if (moving) f.motion_update(40);
    autopilot_fly(&f, 0.04f);
    f.position = update_position;
}

// The goal point at a direction from the object.
void aim(DynamicObject& o, Vector3d direction) {
    update_position = o.position;
    update_goal = {o.position.x + direction.x * 10000, o.position.y + direction.y * 10000,
                   o.position.z + direction.z * 10000};
    update_goal_set = true;
}

TEST(SteerTurnRate, CapsBySkillAndLimitAndEasesIn) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    f.system_level[0] = 100;
    float state = 0.0f;
    // Error 2048 over 1 s, divisor 2: 1024 degrees asked; the cap is 60 x 1 at skill 100 and
    // factor 60; the limit 15 caps further.
    EXPECT_FLOAT_EQ(steer_turn_rate(f, 2048, 1, state, 60.0f, 1.0f, 15.0f, 2.0f), 15.0f * kDeg * 0.25f);
    // A quarter of the way again toward the same demand.
    EXPECT_FLOAT_EQ(steer_turn_rate(f, 2048, 1, state, 60.0f, 1.0f, 15.0f, 2.0f),
                    15.0f * kDeg * 0.25f + (15.0f * kDeg - 15.0f * kDeg * 0.25f) * 0.25f);
    // No limit: the skill cap of 60 degrees per second holds.
    state = 0.0f;
    EXPECT_FLOAT_EQ(steer_turn_rate(f, 2048, -1, state, 60.0f, 0.5f, 0.0f, 2.0f), -30.0f * kDeg * 0.25f);
    // A limit above the cap is ignored.
    state = 0.0f;
    EXPECT_FLOAT_EQ(steer_turn_rate(f, 2048, 1, state, 60.0f, 0.1f, 75.0f, 2.0f), 6.0f * kDeg * 0.25f);
    // Skill 0 still allows 25/125 of the factor.
    f.system_level[0] = 0;
    state = 0.0f;
    EXPECT_FLOAT_EQ(steer_turn_rate(f, 2048, 1, state, 60.0f, 1.0f, 0.0f, 2.0f), 12.0f * kDeg * 0.25f);
    // A small error turns by itself: 40 x 0.1 / 4 = 1 degree.
    f.system_level[0] = 100;
    state = 0.0f;
    EXPECT_FLOAT_EQ(steer_turn_rate(f, 40, 1, state, 60.0f, 0.1f, 15.0f, 4.0f), 1.0f * kDeg * 0.25f);
}

TEST(SteerToward, FlyingKindTurnsTowardItsGoal) {
    // A goal up and to the left: the heading error falls each update and ends near aligned.
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    const Vector3d goal = unit_of({1.0, 0.6, 0.4});
    int side = 0;
    int first = -1, last = -1;
    for (int i = 0; i < 200; ++i) {
        aim(f, goal);
        autopilot_fly(&f, 0.04f);
        if (f.placement.dirty) matrix_orthonormalize(f.placement);
        last = vec3d_pseudo_angle(side, column_of(f.placement, 0), goal, column_of(f.placement, 2));
        if (first < 0) first = last;
    }
    EXPECT_LT(last, first);
    EXPECT_LT(last, 20);
    EXPECT_EQ(f.autopilot, kAutoFollow);
}

TEST(SteerToward, AlignedGoalAskesNoPitch) {
    // A goal straight ahead leaves the attitude alone; a goal just above pitches the nose up.
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    aim(f, {1, 0, 0});
    autopilot_fly(&f, 0.04f);
    EXPECT_FLOAT_EQ(f.placement.rot[2][0], 0.0f);
    EXPECT_FLOAT_EQ(f.placement.rot[0][0], 1.0f);
    aim(f, unit_of({1, 0, 0.2}));
    autopilot_fly(&f, 0.04f);
    EXPECT_GT(f.placement.rot[2][0], 0.0f);  // nose up
    EXPECT_NEAR(f.placement.rot[1][0], 0.0f, 1e-6);
}

TEST(SteerToward, GoalBehindStartsAnAlignment) {
    struct Case {
        ObjectData kind;
        uint8_t expect;
    };
    ObjectData rolls_faster = fighter_kind();  // roll 60 > yaw 40
    ObjectData yaws_faster = fighter_kind();
    yaws_faster.agility_yaw = 80.0f;
    const Case cases[] = {{rolls_faster, kAutoRollAlign}, {yaws_faster, kAutoYawAlign}};
    for (const Case& c : cases) {
        World w;
        DynamicObject& f = w.craft(c.kind, {});
        f.steer_state[0] = f.steer_state[1] = f.steer_state[2] = 5.0f;
        aim(f, unit_of({-1, 0.01, 0}));
        autopilot_fly(&f, 0.04f);
        EXPECT_EQ(f.autopilot, c.expect);
        for (float s : f.steer_state) EXPECT_EQ(s, 0.0f);  // reset when behind
    }
    // A kind that only yaws keeps FOLLOW and yaws with the full error.
    World w;
    DynamicObject& t = w.craft(freighter_kind(), {});
    aim(t, {-1, 0, 0});
    autopilot_fly(&t, 0.04f);
    EXPECT_EQ(t.autopilot, kAutoFollow);
    EXPECT_LT(t.placement.rot[0][0], 1.0f);
    EXPECT_NE(t.steer_state[2], 0.0f);
}

TEST(SteerToward, YawAlignFinishesInFollow) {
    World w;
    DynamicObject& f = w.craft(freighter_kind(), {});
    f.autopilot = kAutoYawAlign;
    const Vector3d goal = unit_of({0.2, 1.0, 0.0});
    for (int i = 0; i < 2000 && f.autopilot == kAutoYawAlign; ++i) {
        aim(f, goal);
        autopilot_fly(&f, 0.04f);
        if (f.placement.dirty) matrix_orthonormalize(f.placement);
    }
    EXPECT_EQ(f.autopilot, kAutoFollow);
    int side = 0;
    EXPECT_LE(vec3d_pseudo_angle(side, column_of(f.placement, 0), goal, column_of(f.placement, 2)), 25);
}

TEST(SteerToward, RollAndPitchAlignmentNeedFlyingKinds) {
    for (uint8_t state : {kAutoRollAlign, kAutoPitchAlign}) {
        World w;
        DynamicObject& t = w.craft(freighter_kind(), {});
        t.autopilot = state;
        t.steer_state[1] = 3.0f;
        aim(t, {0, 1, 0});
        autopilot_fly(&t, 0.04f);
        EXPECT_EQ(t.autopilot, kAutoYawAlign);
        EXPECT_EQ(t.steer_state[1], 0.0f);
    }
}

TEST(SteerToward, RollThenPitchBringsABehindGoalAhead) {
    // A flying kind turning about through roll, pitch and yaw alignment ends facing its goal.
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    const Vector3d goal = unit_of({-1, 0.3, 0.2});
    bool pitched = false;
    for (int i = 0; i < 1500; ++i) {
        aim(f, goal);
        autopilot_fly(&f, 0.04f);
        if (f.placement.dirty) matrix_orthonormalize(f.placement);
        if (f.autopilot == kAutoPitchAlign) pitched = true;
    }
    EXPECT_TRUE(pitched);
    EXPECT_GT(vec3d_dot(column_of(f.placement, 0), goal), 0.99);
}

TEST(SteerToward, BankLevelsAgainstTheWorld) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    placement_rotate_x(f.placement, 0x10000000);  // banked 22.5 degrees
    for (int i = 0; i < 200; ++i) {
        aim(f, {1, 0, 0});
        autopilot_fly(&f, 0.04f);
        if (f.placement.dirty) matrix_orthonormalize(f.placement);
    }
    EXPECT_NEAR(f.placement.rot[2][1], 0.0f, 0.02f);  // the lateral axis is level again
}

TEST(AutopilotFly, NothingForObjectsThatAreNotLive) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    f.life_state = kLifeVanished;
    aim(f, {0, 1, 0});
    autopilot_fly(&f, 0.04f);
    EXPECT_EQ(f.placement.dirty, 0);
}

TEST(AutopilotFly, AvoidCollisionHeadsForTheBreakPoint) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    f.autopilot = kAutoAvoidCollision;
    f.break_point = {0, 0, 5000};
    aim(f, {1, 0, 0});
    update_goal_set = false;
    autopilot_fly(&f, 0.04f);
    EXPECT_TRUE(update_goal_set);
    EXPECT_DOUBLE_EQ(update_goal.z, 5000.0);
    EXPECT_NEAR(steer_direction.z, 1.0, 1e-6);
}

TEST(AutopilotFly, FixedOrbitKeepsItsRadius) {
    World w;
    DynamicObject& centre = w.craft(freighter_kind(), {0, 0, 0}, 500.0f);
    DynamicObject& f = orbiter(w, centre, {12000, 0, 0}, 800.0f);
    for (int i = 0; i < 25 * 60; ++i) orbit_update(f, false);
    EXPECT_NEAR(dist(f.position, centre.position), 10000.0, 50.0);
    EXPECT_NEAR(vec3d_length(f.velocity), 800.0, 40.0);
    // Facing along the path, up axis toward the centre.
    EXPECT_NEAR(vec3d_dot(column_of(f.placement, 2), unit_of({-f.position.x, -f.position.y, 0})), 1.0, 1e-3);
}

// A craft that comes to its orbit from above the centre's level (an orbit round a craft it flew
// in to, say) circles level round the centre at that height, at its orbit's speed, its axes
// square: each update moves it (motion_update, which takes the speed from the forward axis) and
// then flies the orbit, as the object update does.
TEST(AutopilotFly, FixedOrbitAboveTheCentreKeepsItsHeightSpeedAndSquareAxes) {
    World w;
    DynamicObject& centre = w.craft(freighter_kind(), {0, 0, 0}, 500.0f);
    DynamicObject& f = orbiter(w, centre, {8000, 0, 6000}, 300.0f);
    for (int i = 0; i < 25 * 60; ++i) orbit_update(f, true);
    EXPECT_NEAR(f.thrust, 300.0f, 1.0f);
    EXPECT_NEAR(dist(f.position, centre.position), 10000.0, 50.0);
    EXPECT_NEAR(f.position.z, 6000.0, 100.0);
    // It went round: a minute at 300 a second or more is over a quarter of the 50000 round.
    EXPECT_LT(f.position.x, 0.0);
    for (int a = 0; a < 3; ++a) {
        const Vector3d u = column_of(f.placement, a);
        EXPECT_NEAR(vec3d_length(u), 1.0, 1e-3) << "axis " << a;
        for (int b = a + 1; b < 3; ++b) EXPECT_NEAR(vec3d_dot(u, column_of(f.placement, b)), 0.0, 1e-3) << a << b;
    }
    EXPECT_NEAR(vec3d_dot(column_of(f.placement, 0), {0, 0, 1}), 0.0, 1e-3);  // along the level
    Vector3d in;
    vec3d_sub(in, centre.position, f.position);
    EXPECT_NEAR(vec3d_dot(column_of(f.placement, 2), unit_of(in)), 1.0, 1e-3);
}

// An orbiting craft's velocity is the move it makes over an update (the update's own move along
// the nose and the orbit's), so that a shot leading it by that velocity meets it.
TEST(AutopilotFly, FixedOrbitVelocityIsTheWholeUpdatesMove) {
    World w;
    DynamicObject& centre = w.craft(freighter_kind(), {0, 0, 0}, 500.0f);
    DynamicObject& f = orbiter(w, centre, {10000, 0, 0}, 300.0f);
    for (int i = 0; i < 50; ++i) {
        const Vector3d start = f.position;
        orbit_update(f, true);
        Vector3d moved;
        vec3d_sub(moved, f.position, start);
        EXPECT_NEAR(f.velocity.x, moved.x / 0.04, 1e-3) << "update " << i;
        EXPECT_NEAR(f.velocity.y, moved.y / 0.04, 1e-3) << "update " << i;
        EXPECT_NEAR(f.velocity.z, moved.z / 0.04, 1e-3) << "update " << i;
    }
}

TEST(AutopilotFly, FixedOrbitWithoutCentreStaysPut) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {100, 0, 0});
    f.autopilot = kAutoFixedOrbit;
    update_position = update_goal = f.position;
    autopilot_fly(&f, 0.04f);
    EXPECT_DOUBLE_EQ(update_position.x, 100.0);
}

TEST(AutopilotFly, LandOnlyOnSurfaces) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 3000});
    f.autopilot = kAutoLand;
    f.velocity = {200, 0, 0};
    autopilot_fly(&f, 0.04f);
    EXPECT_EQ(f.velocity.x, 200.0);  // in space nothing happens
    w.region.surface = 7;
    autopilot_fly(&f, 0.04f);
    EXPECT_LT(f.velocity.z, 0.0);  // descends
    f.landed = 1;
    const double v = f.velocity.x;
    autopilot_fly(&f, 0.04f);
    EXPECT_DOUBLE_EQ(f.velocity.x, v * 0.5);
}

TEST(TerrainFollow, PullsUpWhenTheGroundComesClose) {
    World w;
    w.region.surface = 7;
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 150});
    f.velocity = {0, 0, -100};  // sinking: 1.6 s ahead lies below 106.68
    f.autopilot = kAutoYawAlign;
    terrain_follow(&f, 50);
    EXPECT_EQ(f.autopilot, kAutoFollow);
    EXPECT_LT(f.steer_spare, 0.0f);
    EXPECT_GT(f.placement.rot[2][0], 0.0f);  // the nose came up
}

// The player's fighter, sinking toward a planet surface 150 above it with the given autopilot bits;
// it leaves the world's records as it found them.
struct SinkingPlayerFighter {
    SinkingPlayerFighter(World& w, uint8_t autopilot_bits) : c((fleet_craft_records_init(), fleet_craft(kSlotFirstFighter))) {
        c.flags |= kFlagRegionObject | kFlagDynamic;
        c.object_data = c.object_data_p = &kind;
        c.region = &w.region;
        c.radius = 50.0f;
        c.position = c.prev_position = c.search_point = c.placement.position = {0, 0, 150};
        c.velocity = {0, 0, -100};
        c.autopilot = kAutoYawAlign;
        c.autopilot_bits = autopilot_bits;
        PlayerCraft = &c;
    }
    ~SinkingPlayerFighter() {
        PlayerCraft = nullptr;
        fleet_record_reset(c);
        c.region = nullptr;
        c.object_data = c.object_data_p = nullptr;
    }
    ObjectData kind = fighter_kind();
    FleetCraftRecord& c;
};

// The IOD menu's sight (the record's iod_on) keeps ground following off the player's craft, also
// while its autopilot flies it.
TEST(TerrainFollow, ThePlayersCraftWithTheIodSightOnIsLeftAlone) {
    for (const uint8_t iod : {uint8_t{1}, uint8_t{0}}) {
        World w;
        w.region.surface = 7;
        SinkingPlayerFighter p(w, 3);
        FleetCraftRecord& c = p.c;
        c.iod_on = iod;
        terrain_follow(&c, 50);
        EXPECT_EQ(c.autopilot, iod ? kAutoYawAlign : kAutoFollow) << "iod " << int(iod);
    }
}

// The hand-flown player craft: its clearance shortfall goes to the cockpit's steering cue, and
// the craft pulls up only with the start option A (terrain assist) on.
TEST(TerrainFollow, TheHandFlownPlayerCraftGetsTheCueAndPullsUpOnlyWithTerrainAssist) {
    static int32_t cue = 0;
    auto& hook = world_hooks().steer_cue;
    const auto saved_hook = hook;
    hook = [](int32_t c) { cue = c; };
    const bool saved_assist = Options.terrain_assist;
    for (const bool assist : {false, true}) {
        SCOPED_TRACE(assist ? "terrain assist on" : "terrain assist off");
        World w;
        w.region.surface = 7;
        SinkingPlayerFighter p(w, 0);  // the player flies it
        FleetCraftRecord& c = p.c;
        Options.terrain_assist = assist;
        cue = 0;
        terrain_follow(&c, 50);
        EXPECT_GT(cue, 0) << "the path dips below the safety height";
        EXPECT_EQ(cue, static_cast<int32_t>(-c.steer_spare));
        EXPECT_EQ(c.autopilot, assist ? kAutoFollow : kAutoYawAlign);
    }
    Options.terrain_assist = saved_assist;
    hook = saved_hook;
}

TEST(TerrainFollow, LowestClearanceRelaxesToZeroWithoutPassingIt) {
    World w;
    w.region.surface = 7;
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 100000});
    f.steer_spare = -3.0f;
    terrain_follow(&f, 50);
    EXPECT_EQ(f.steer_spare, -2.0f);  // rises by 0 + 1
    f.steer_spare = -1000.0f;
    terrain_follow(&f, 50);
    EXPECT_EQ(f.steer_spare, -1000.0f + 100.0f + 1.0f);
    f.steer_spare = -0.5f;
    terrain_follow(&f, 50);
    EXPECT_EQ(f.steer_spare, 0.0f);
    terrain_follow(&f, 50);
    EXPECT_EQ(f.steer_spare, 0.0f);
}

TEST(EvadeStep, SlidesAndTurnsByJinkMode) {
    struct Case { uint8_t mode; double dx, dz; bool rolls, pitches; };
    const Case cases[] = {
        {1, -1, 0, true, false}, {2, 1, 0, true, false}, {3, 0, 1, false, true}, {4, 0, -1, false, true},
        {5, -1, 0, false, false}, {8, 0, -1, false, false}, {9, 0, 0, true, false}, {0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        World w;
        DynamicObject& f = w.craft(fighter_kind(), {});
        f.velocity = {1000, 0, 0};
        f.jink_mode = c.mode;
        update_position = {};
        evade_step(&f, 0.5f);
        // The slide is 0.2 of the speed in body axes (the turn tilts it a little).
        EXPECT_NEAR(update_position.x, c.dx * 1000 * 0.2 * 0.5, 10.0) << int(c.mode);
        EXPECT_NEAR(update_position.z, c.dz * 1000 * 0.2 * 0.5, 10.0) << int(c.mode);
        EXPECT_EQ(f.steer_state[1] != 0.0f, c.rolls) << int(c.mode);
        EXPECT_EQ(f.steer_state[0] != 0.0f, c.pitches) << int(c.mode);
    }
}

TEST(ForwardThrustCorrect, BendsABackwardVelocity) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    f.velocity = {10, 0, 0};
    forward_thrust_correct(&f, 100);
    EXPECT_EQ(f.velocity.x, 10.0);  // already forward
    f.velocity = {-100, 0, 0};
    forward_thrust_correct(&f, 100);
    EXPECT_DOUBLE_EQ(f.velocity.x, -100 + 100 * 0.1 + 1.0);
}

TEST(LiftOff, OnlyLandedFlyingKindsOnSurfaces) {
    World w;
    w.region.surface = 7;
    DynamicObject& f = w.craft(fighter_kind(), {});
    f.landed = 1;
    f.autopilot = kAutoNone;
    lift_off(&f);
    EXPECT_EQ(f.landed, 0);
    EXPECT_DOUBLE_EQ(f.velocity.z, 300.0);
    EXPECT_EQ(f.autopilot, kAutoFollow);
    DynamicObject& t = w.craft(freighter_kind(), {});
    t.landed = 1;
    lift_off(&t);
    EXPECT_EQ(t.landed, 1);  // no flag 0x8
    w.region.surface = 0;
    f.landed = 1;
    lift_off(&f);
    EXPECT_EQ(f.landed, 1);  // not on a surface
}

TEST(VectorDivideFloat, DividesEachComponent) {
    const Vector3d v = vector_divide_float({2, -4, 8}, 2.0f);
    EXPECT_DOUBLE_EQ(v.x, 1.0);
    EXPECT_DOUBLE_EQ(v.y, -2.0);
    EXPECT_DOUBLE_EQ(v.z, 4.0);
    EXPECT_DOUBLE_EQ(vector_divide_float({3, 0, 0}, 0.0f).x, 3.0);
}

TEST(WaypointList, AdvanceRepeatAndEnd) {
    OrderQueue q;
    q.kinds[0] = q.kinds[1] = q.kinds[2] = 1;
    q.codes[0] = 201;
    q.codes[1] = 210;
    q.codes[2] = 211;
    EXPECT_EQ(waypoint_action(q), 201);
    EXPECT_TRUE(waypoint_advance(q));
    EXPECT_EQ(q.reached, 0);
    EXPECT_EQ(waypoint_action(q), 210);
    EXPECT_TRUE(waypoint_advance(q));
    EXPECT_EQ(waypoint_action(q), 211);
    EXPECT_TRUE(waypoint_advance(q));  // the repeat starts over
    EXPECT_EQ(static_cast<uint8_t>(q.reached), 255);
    EXPECT_EQ(waypoint_action(q), 201);
    // The last filled entry without a repeat: no advance, nothing changes.
    q.codes[2] = 201;
    q.reached = 1;
    EXPECT_FALSE(waypoint_advance(q));
    EXPECT_EQ(q.reached, 1);
}

}  // namespace
