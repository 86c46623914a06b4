// Navigation helpers: the speed controller, returning home, heading for a jump point, the next
// waypoint, hit marks, releasing an object, gun aim, weapons efficiency and the ground offset.
#include <gtest/gtest.h>

#include <string>

#include "../regions/galaxy_fixture.h"
#include "flight_fixture.h"
#include "gfx/zqModel.h"
#include "regions/connect.h"
#include "regions/route.h"
#include "shell/mainloop.h"
#include "world/navigation.h"
#include "support/gamefix.h"
#include "world/anomaly.h"
#include "world/fleet_craft.h"

using namespace flight_fixture;

namespace {

// The speed step with the goal straight ahead at a distance.
void speed_toward(DynamicObject& o, RegionObject* target, float goal_distance) {
    update_position = o.position;
    update_goal = {o.position.x + goal_distance, o.position.y, o.position.z};
    o.goal_distance = goal_distance;
    o.speed_step(target, 40);
}

TEST(SpeedStep, WantedSpeedRunsFromCruiseToTop) {
    World w;
    ObjectData kind = fighter_kind();  // top 2400, cruise 1500, arrival 400, accel 0.1
    DynamicObject& f = w.craft(kind, {});
    struct Case { float goal; int skill; float wanted; };
    const Case cases[] = {
        {4000, 100, 1500},                   // within 10 arrival distances: cruise
        {4000 + 1200, 100, 1500 + 900 * 0.5f},  // half a top speed beyond: half way
        {100000, 100, 2400},                 // far: top speed
        {100000, 50, 1200},                  // skill scales both speeds
        {100000, 24, 0},                     // skill 24 or less asks for 0
    };
    for (const Case& c : cases) {
        f.system_level[0] = static_cast<uint8_t>(c.skill);
        f.thrust = 0.0f;
        f.state_bits = kStateClearThrust;
        speed_toward(f, nullptr, c.goal);
        EXPECT_FLOAT_EQ(f.thrust, c.wanted * c.skill * kind.accel_factor * 0.01f) << c.goal << " " << c.skill;
        EXPECT_EQ(f.state_bits & kStateClearThrust, 0);
    }
}

TEST(SpeedStep, GainIsHeldToOne) {
    World w;
    ObjectData kind = fighter_kind();
    kind.accel_factor = 12.0f;  // 100 x 12 x 0.01 would be 12
    DynamicObject& f = w.craft(kind, {});
    f.thrust = 1000.0f;  // the current speed
    speed_toward(f, nullptr, 100000);
    EXPECT_FLOAT_EQ(f.thrust, 2400.0f - 1000.0f);  // exactly the gap, no overshoot
}

TEST(SpeedStep, LeavesThrustAloneWhenItMayNotAct) {
    World w;
    DynamicObject& target = w.craft(freighter_kind(), {});
    DynamicObject& f = w.craft(fighter_kind(), {});
    struct Case { uint8_t autopilot; float accel; float goal; };
    const Case cases[] = {{kAutoYawAlign, 0.1f, 5000}, {kAutoFixedOrbit, 0.1f, 5000}, {kAutoFollow, 0.0f, 5000},
                          {kAutoFollow, 0.1f, 3.0f}};  // a goal nearer than 4 with a target
    for (const Case& c : cases) {
        f.autopilot = c.autopilot;
        const_cast<ObjectData*>(f.object_data)->accel_factor = c.accel;
        f.thrust = 77.0f;
        speed_toward(f, &target, c.goal);
        EXPECT_EQ(f.thrust, 77.0f) << int(c.autopilot);
    }
}

TEST(SpeedStep, GoalBehindWithATargetKeepsTheSpeed) {
    World w;
    DynamicObject& target = w.craft(freighter_kind(), {});
    DynamicObject& f = w.craft(fighter_kind(), {});
    f.thrust = 55.0f;
    update_position = f.position;
    update_goal = {-5000, 0, 0};
    f.goal_distance = 5000;
    f.speed_step(&target, 40);
    EXPECT_EQ(f.thrust, 55.0f);
}

TEST(SpeedStep, FarGoalsWaitForAWorthwhileJump) {
    World w;
    DynamicObject& target = w.craft(freighter_kind(), {}, 100.0f);
    ObjectData kind = fighter_kind();
    kind.jump_time = 4000;
    DynamicObject& f = w.craft(kind, {});
    speed_toward(f, &target, 2000000);
    EXPECT_EQ(f.jump_countdown, 1000);  // no rift is worth it yet: try again later
    speed_toward(f, &target, 2000000);
    EXPECT_EQ(f.jump_countdown, 1000);  // the countdown runs
    f.jump_countdown = 0;
    w.region.surface = 7;  // never on a planet surface
    speed_toward(f, &target, 2000000);
    EXPECT_EQ(f.jump_countdown, 0);
    w.region.surface = 0;
    // c = min(5 x 50 + 2 x 100, 2000) = 450: hyperspace only beyond 320000 + 50 x c.
    speed_toward(f, &target, 50 * 450 + 320000);
    EXPECT_EQ(f.jump_countdown, 0);
    speed_toward(f, &target, 50 * 450 + 320000 + 1);
    EXPECT_EQ(f.jump_countdown, 1000);
}

TEST(SpeedStep, AWorthwhileJumpOpensARiftForTheJumpTime) {
    World w;
    DynamicObject& far = w.craft(freighter_kind(), {2000000, 0, 0}, 100.0f);
    ObjectData kind = fighter_kind();
    kind.jump_time = 4000;
    DynamicObject& f = w.craft(kind, {});
    f.order_target_set(&far);
    f.system_level[0] = 80;
    f.jump_countdown = 0;
    w.region.objects = &f;
    testsupport::CapturedLog log(1);
    speed_toward(f, &far, 2000000);
    ASSERT_NE(f.anomaly, nullptr);
    EXPECT_EQ(w.region.anomalies, f.anomaly);
    EXPECT_EQ(f.anomaly->duration, 5000);  // 4000 x 100 / 80
    EXPECT_EQ(f.anomaly->state, kRiftNew);
    EXPECT_EQ(f.jump_countdown, 0);
    EXPECT_TRUE(log.has("entered hyperspace"));
    anomalies_free(&w.region);
    EXPECT_EQ(f.anomaly, nullptr);
    w.region.objects = nullptr;
}

TEST(BrakeStep, OpposesTheSpeedByTheRootOfTheDistance) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    f.thrust = 10.0f;
    f.goal_distance = 400.0f;
    f.brake_step(0.01f);
    EXPECT_FLOAT_EQ(f.thrust, 20.0f * -0.1f);
    f.goal_distance = 0.0f;
    f.thrust = 3.0f;
    f.brake_step(0.01f);
    EXPECT_EQ(f.thrust, 3.0f);
}

class Galaxy : public ::testing::Test {
protected:
    void SetUp() override {
        sine_table_build();
        // Region 1 has a gate to 2, region 2 a gate back to 1.
        connect_parse(connect_file_write(galaxy_fixture::graph({{}, {2}, {1}})), "connect.dat");
        for (int i = 1; i <= 2; ++i) {
            RegionRecord* r = region_at(i);
            r->structures[0].object = &gates[i - 1];
            gates[i - 1].region = r;
            gates[i - 1].flags = kFlagRegionObject | kFlagDynamic;
        }
        region_at(1)->next_live = region_at(2);
        region_live_head() = region_at(1);
    }
    void TearDown() override {
        region_live_head() = nullptr;
        route_cache_free();
        regions_free();
    }
    DynamicObject gates[2];
};

TEST_F(Galaxy, JumpPointApproachHeadsForTheGate) {
    ObjectData kind = fighter_kind();
    DynamicObject f;
    f.flags = kFlagRegionObject | kFlagDynamic;
    f.object_data = f.object_data_p = &kind;
    f.region = region_at(1);
    f.leader = &gates[1];
    f.manoeuvre = kManDrift;
    f.patrol_points = {&gates[0]};
    f.patrol_point_count = 1;
    f.jump_point_approach(&gates[0]);
    EXPECT_EQ(f.dest_region_index, 2);
    EXPECT_EQ(f.route_gate, &gates[0]);
    EXPECT_EQ(f.order_target, nullptr);
    EXPECT_EQ(f.leader, nullptr);
    EXPECT_EQ(f.manoeuvre, kManCollide);
    EXPECT_EQ(f.speed, 1500.0f);
    EXPECT_EQ(f.patrol_point_count, 0);
    // An object that stands for no structure changes nothing.
    DynamicObject stray;
    f.manoeuvre = kManDrift;
    f.jump_point_approach(&stray);
    EXPECT_EQ(f.manoeuvre, kManDrift);
}

TEST_F(Galaxy, DestinationInAnotherRegionIsTheGate) {
    ObjectData kind = fighter_kind();
    DynamicObject f, far;
    f.flags = far.flags = kFlagRegionObject | kFlagDynamic;
    f.object_data = f.object_data_p = &kind;
    f.region = region_at(1);
    far.region = region_at(2);
    f.order_target_set(&far);
    EXPECT_EQ(f.destination(), &gates[0]);
    EXPECT_EQ(f.route_gate, &gates[0]);
    // A person halts rather than travel between regions.
    DynamicObject p;
    p.flags = kFlagRegionObject | kFlagDynamic;
    p.region = region_at(1);
    p.crew_index = 80;
    p.order_target_set(&far);
    EXPECT_EQ(p.destination(), nullptr);
    EXPECT_EQ(p.manoeuvre, kManHalt);
    EXPECT_NE(p.flags & kFlagHomeElsewhere, 0u);
}

// Regions 1 and 2 joined by a gate each way; region 3 (a planet surface, as far as the route
// planner sees it: no gate leads out of it) and region 4 (no gate leads into it) are cut off.
class CutOffGalaxy : public ::testing::Test {
protected:
    void SetUp() override {
        sine_table_build();
        connect_parse(connect_file_write(galaxy_fixture::graph({{}, {2}, {1}, {}, {}})), "connect.dat");
        for (int i = 1; i <= 2; ++i) {
            RegionRecord* r = region_at(i);
            r->structures[0].object = &gates[i - 1];
            gates[i - 1].region = r;
            gates[i - 1].flags = kFlagRegionObject | kFlagDynamic;
        }
    }
    void TearDown() override {
        route_cache_free();
        regions_free();
    }
    // Lines of the game log that search the route between two regions.
    static int searches(const testsupport::CapturedLog& log, const char* from, const char* to) {
        return log.count("", std::string("Searching for route from ") + from + " to " + to);
    }
    DynamicObject gates[2];
};

// The orders step asks for the destination on every update. A craft on course to a region it
// has no way to (on a planet surface, say) searches for the route once for that course, not on
// every frame; a new destination, region or order target is a new course and searched once.
TEST_F(CutOffGalaxy, ACourseWithNoWayIsSearchedOncePerCourse) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    DynamicObject far;
    far.flags = kFlagRegionObject | kFlagDynamic;
    far.region = region_at(4);
    f.region = region_at(3);
    f.dest_region_index = 1;
    f.order = kOrderFlyTo;
    f.manoeuvre = kManCollide;
    testsupport::CapturedLog log(1);
    for (int i = 0; i < 250; ++i) orders_only(f, 40);
    EXPECT_EQ(searches(log, "R3Z", "R1Z"), 1) << log.text().substr(0, 2000);
    EXPECT_EQ(f.dest_region_index, 1) << "the course is kept";
    f.dest_region_index = 2;
    for (int i = 0; i < 250; ++i) orders_only(f, 40);
    EXPECT_EQ(searches(log, "R3Z", "R2Z"), 1);
    // From a region with gates the course is planned: the gate, searched once.
    f.region = region_at(2);
    f.dest_region_index = 1;
    EXPECT_EQ(f.destination(), &gates[1]);
    EXPECT_EQ(f.destination(), &gates[1]);
    EXPECT_EQ(searches(log, "R2Z", "R1Z"), 1);
    // An order target in a region no gate leads to: searched once for that target...
    f.dest_region_index = -1;
    f.order_target_set(&far);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(f.destination(), &f);
    EXPECT_EQ(searches(log, "R2Z", "R4Z"), 1);
    // ... and again once when the target is set anew.
    f.order_target_set(nullptr);
    f.order_target_set(&far);
    for (int i = 0; i < 100; ++i) f.destination();
    EXPECT_EQ(searches(log, "R2Z", "R4Z"), 2);
}

TEST_F(Galaxy, ReturnToBaseFindsTheNearestStationByJumps) {
    ObjectData fighter = fighter_kind(), station_kind = freighter_kind();
    station_kind.type_code = 26;
    DynamicObject near_station, far_station;
    for (DynamicObject* s : {&near_station, &far_station}) {
        s->flags = kFlagRegionObject | kFlagDynamic;
        s->object_data = s->object_data_p = &station_kind;
    }
    // The far station lies in the pilot's own region but a long way off; the near one is one
    // jump away: the own region wins (no jump), whatever the distance.
    near_station.region = region_at(2);
    far_station.region = region_at(1);
    far_station.position = {5e8, 0, 0};
    region_at(1)->objects = &far_station;
    region_at(2)->objects = &near_station;
    DynamicObject f;
    f.flags = kFlagRegionObject | kFlagDynamic;
    f.object_data = f.object_data_p = &fighter;
    f.region = region_at(1);
    f.return_to_base();
    EXPECT_EQ(f.home, &far_station);
    EXPECT_EQ(f.order_target, &far_station);
    EXPECT_EQ(f.dock_target, &far_station);
    EXPECT_EQ(f.order, kOrderDock);
    EXPECT_EQ(f.manoeuvre, kManCollide);
    // When the home dies the next one is found across the gate.
    far_station.life_state = kLifeExploding;
    f.return_to_base();
    EXPECT_EQ(f.home, &near_station);
    region_at(1)->objects = nullptr;
    region_at(2)->objects = nullptr;
}

// A raider without a home looks for one: not the command craft, not a carrier it is at war with
// (either way round), not a disabled one, nor one on a planet's surface; the friendly carrier
// a jump away is taken. With none of those left it keeps its orders.
TEST_F(Galaxy, ReturnToBaseTakesNoEnemyDisabledOrCommandCraftForAHome) {
    fleet_craft_records_init();
    ObjectData raider_kind = fighter_kind(), carrier_kind = freighter_kind();
    raider_kind.type_code = 22;
    carrier_kind.type_code = 24;
    DynamicObject hunted, hunter, wreck, grounded, friendly;
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    for (DynamicObject* c : {&hunted, &hunter, &wreck, &grounded, &friendly, static_cast<DynamicObject*>(&command)}) {
        c->flags = kFlagRegionObject | kFlagDynamic;
        c->object_data = c->object_data_p = &carrier_kind;
        c->region = region_at(1);
    }
    wreck.disabled = 1;
    friendly.region = region_at(2);
    RegionRecord surface;
    surface.surface = 1;
    surface.objects = &grounded;
    grounded.region = &surface;
    region_at(2)->next_live = &surface;
    // In the raider's own region and near: the hunted carrier, the one hunting raiders, a
    // disabled one and the command craft.
    region_at(1)->objects = &hunted;
    hunted.next = &hunter;
    hunter.next = &wreck;
    wreck.next = &command;
    region_at(2)->objects = &friendly;
    DynamicObject raider;
    raider.flags = kFlagRegionObject | kFlagDynamic;
    raider.object_data = raider.object_data_p = &raider_kind;
    raider.region = region_at(1);
    raider.relations.push_front(RelationNode{&hunted, 1, 0, 0});
    hunter.relations.push_front(RelationNode{&raider, 1, 0, 0});
    raider.order = kOrderSad;
    raider.return_to_base();
    EXPECT_EQ(raider.home, &friendly);
    EXPECT_EQ(raider.order, kOrderDock);
    EXPECT_EQ(raider.order_target, &friendly);
    // Without the friendly carrier there is no home: the raider keeps its order.
    region_at(2)->objects = nullptr;
    DynamicObject lost;
    lost.flags = kFlagRegionObject | kFlagDynamic;
    lost.object_data = lost.object_data_p = &raider_kind;
    lost.region = region_at(1);
    lost.relations.push_front(RelationNode{&hunted, 1, 0, 0});
    hunter.relations.push_front(RelationNode{&lost, 1, 0, 0});
    lost.order = kOrderSad;
    lost.return_to_base();
    EXPECT_EQ(lost.home, nullptr);
    EXPECT_EQ(lost.order, kOrderSad);
    region_at(1)->objects = nullptr;
    region_at(2)->next_live = nullptr;
    command.region = nullptr;
    command.next = nullptr;
}

TEST_F(Galaxy, ReturnToBaseOfAFleetCraftWithAHomeElsewhereHalts) {
    ObjectData fighter = fighter_kind();
    DynamicObject home, f;
    home.flags = f.flags = kFlagRegionObject | kFlagDynamic;
    home.region = region_at(2);
    f.object_data = f.object_data_p = &fighter;
    f.region = region_at(1);
    f.craft_slot = 3;
    f.home = &home;
    f.return_to_base();
    EXPECT_NE(f.flags & kFlagHomeElsewhere, 0u);
    EXPECT_EQ(f.manoeuvre, kManHalt);
    EXPECT_EQ(f.order, kOrderHold);
}

TEST(ReturnToBase, OnlyLaunchedKinds) {
    World w;
    ObjectData station = freighter_kind();
    station.type_code = 26;
    DynamicObject& s = w.craft(station, {});
    s.manoeuvre = kManDrift;
    s.return_to_base();
    EXPECT_EQ(s.manoeuvre, kManDrift);
}

TEST(WaypointNext, FollowsTheQueuesNextEntry) {
    World w;
    DynamicObject& target = w.craft(freighter_kind(), {9000, 0, 0});
    DynamicObject& f = w.craft(fighter_kind(), {});
    f.craft_slot = 5;
    OrderQueue& q = order_queue_table()[5];
    q.kinds[0] = 2;
    q.targets[0] = &target;
    q.regions[0] = &w.region;
    q.codes[0] = 203;
    f.waypoint_next();
    EXPECT_EQ(f.manoeuvre, kManWayFollow);
    EXPECT_EQ(f.order_target, &target);
    // Objects with neither a craft slot nor a crew index are left alone.
    DynamicObject& other = w.craft(fighter_kind(), {});
    other.manoeuvre = kManDrift;
    other.waypoint_next();
    EXPECT_EQ(other.manoeuvre, kManDrift);
}

TEST(DamageMarks, KindsByShieldAndSize) {
    struct Case { int16_t type; int32_t shield, shield_max; int16_t expect; };
    const Case cases[] = {
        {22, 5000, 5000, 0},  // full shields: no mark
        {22, 50, 5000, 1},    // shields below 100: a flash
        {22, 1000, 5000, 1},  // a quarter or less: a flash
        {7, 50, 5000, 0},     // weapons never flash
        {22, 0, 0, 2},        // no shields: a small hull mark
        {24, 0, 0, 3},        // a large one
        {27, 0, 0, 0},        // no mark for other kinds
    };
    for (const Case& c : cases) {
        World w;
        ObjectData kind = fighter_kind();
        kind.type_code = c.type;
        DynamicObject& f = w.craft(kind, {100, 0, 0}, 80.0f);
        f.shield = c.shield;
        f.shield_max = c.shield_max;
        f.damage_mark_add({180, 0, 0}, {-1, 0, 0});
        if (c.expect == 0) {
            EXPECT_EQ(f.damage_marks, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(f.damage_marks, nullptr) << c.type;
        EXPECT_EQ(f.damage_marks->kind, c.expect);
        EXPECT_EQ(f.damage_marks->size, 10.0f);
        EXPECT_EQ(f.damage_marks->remaining, kDamageMarkTime);
        EXPECT_NEAR(f.damage_marks->position.x, 80.0 - 0.1, 1e-9);  // in the object's frame
        f.release();
    }
}

TEST(DamageMarks, NoneWhileSwitchedOffOrDead) {
    World w;
    DynamicObject& f = w.craft(freighter_kind(), {}, 80.0f);
    disable_shield_anims = true;
    f.damage_mark_add({10, 0, 0}, {0, 1, 0});
    disable_shield_anims = false;
    EXPECT_EQ(f.damage_marks, nullptr);
    f.life_state = kLifeExploding;
    f.damage_mark_add({10, 0, 0}, {0, 1, 0});
    EXPECT_EQ(f.damage_marks, nullptr);
}

TEST(DamageMarks, AgeByTheFrameTimeAndKeepOrder) {
    World w;
    DynamicObject& f = w.craft(freighter_kind(), {}, 80.0f);
    for (int i = 0; i < 3; ++i) f.damage_mark_add({10, 0, 0}, {0, 1, 0});
    f.damage_marks->next->remaining = 500;  // the middle one runs out first
    const int32_t saved = Clock.frame_time;
    Clock.frame_time = 600;
    f.damage_marks_age();
    Clock.frame_time = saved;
    ASSERT_NE(f.damage_marks, nullptr);
    EXPECT_EQ(f.damage_marks->remaining, 900);
    ASSERT_NE(f.damage_marks->next, nullptr);
    EXPECT_EQ(f.damage_marks->next->remaining, 900);
    EXPECT_EQ(f.damage_marks->next->next, nullptr);
    f.release();
}

TEST(Release, FreesModelsArraysAndLists) {
    World w;
    DynamicObject& f = w.craft(freighter_kind(), {}, 80.0f);
    f.model = new zqModel();
    f.bays.resize(2);
    f.turrets.resize(3);
    f.names[0] = "Trader";
    f.script = {1, 2, 3};
    f.script_move = f.script.data();
    f.damage_mark_add({10, 0, 0}, {0, 1, 0});
    f.relations.resize(1);
    f.release();
    EXPECT_EQ(f.model, nullptr);
    EXPECT_TRUE(f.bays.empty());
    EXPECT_TRUE(f.turrets.empty());
    EXPECT_TRUE(f.names[0].empty());
    EXPECT_EQ(f.script_move, nullptr);
    EXPECT_EQ(f.damage_marks, nullptr);
    EXPECT_TRUE(f.relations.empty());
}

TEST(GunMountsAim, BeamsRunAlongTheAim) {
    World w;
    ObjectData kind = fighter_kind();
    kind.gun_mounts.placements = {{{0, 2, 0}, {}}, {{0, -2, 0}, {}}};
    DynamicObject& f = w.craft(kind, {100, 0, 0});
    f.gun_mounts.resize(2);
    Placement aim;
    placement_rotate_z(aim, 0x40000000);  // aim a quarter turn round: forward is -y
    f.gun_mounts_aim(aim);
    EXPECT_DOUBLE_EQ(f.gun_mounts[0].beam_start.y, 2.0);
    EXPECT_DOUBLE_EQ(f.gun_mounts[1].beam_start.y, -2.0);
    EXPECT_DOUBLE_EQ(f.gun_mounts[0].beam_start.x, 100.0);
    EXPECT_NEAR(f.gun_mounts[0].beam_end.y, 2.0 - 536870912.0, 64.0);
    EXPECT_NEAR(f.gun_mounts[0].beam_end.x, 100.0, 64.0);
    EXPECT_EQ(f.gun_mounts[1].beam_time, 1);
}

TEST(WeaponsEfficiency, ByConditionAndKind) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {});
    f.system_level[1] = 70;
    EXPECT_EQ(f.weapons_efficiency(), 70);
    f.disabled = 1;
    EXPECT_EQ(f.weapons_efficiency(), 0);
    f.disabled = 0;
    f.craft_slot = 20;  // a shuttle
    EXPECT_EQ(f.weapons_efficiency(), 0);
}

TEST(GroundOffset, ComputedOnceFromTheModel) {
    World w;
    ObjectData kind = fighter_kind();
    kind.ground_offset = -1.0f;
    DynamicObject& f = w.craft(kind, {});
    EXPECT_EQ(f.ground_offset(), 0.0f);  // no model yet: not cached
    EXPECT_EQ(f.object_data->ground_offset, -1.0f);
    f.model = new zqModel();
    f.model->treeMin.y = -12.0f;
    f.model->PivotTM.m[13] = 2.0f;
    EXPECT_EQ(f.ground_offset(), 10.0f);
    f.model->treeMin.y = -50.0f;
    EXPECT_EQ(f.ground_offset(), 10.0f);  // cached in the kind
    f.object_data->ground_offset = -1.0f;
    f.model->treeMin.y = 1.0f;
    f.model->PivotTM.m[13] = 0.0f;
    EXPECT_EQ(f.ground_offset(), 0.0f);  // exactly -1 is stored as 0
    f.release();
}

}  // namespace

namespace {

TEST(PlayerMayCommand, TheFleetAlwaysOthersByScope) {
    World w;
    DynamicObject& fleet = w.craft(fighter_kind(), {});
    fleet.craft_slot = 7;
    EXPECT_TRUE(fleet.player_may_command());
    DynamicObject& stranger = w.craft(fighter_kind(), {});
    EXPECT_FALSE(stranger.player_may_command());  // the default scope is the fleet only
    stranger.script_length = 4;
    EXPECT_FALSE(stranger.player_may_command());
}

}  // namespace
