// The orders step: scenario flights (fly to a point and stop, attack with break-off, landing,
// orbit, a repeating patrol route) and the manoeuvre transitions of single frames.
#include <gtest/gtest.h>

#include <cmath>

#include "flight_fixture.h"
#include "core/random.h"
#include "world/region_step.h"
#include "world/steer_math.h"

using namespace flight_fixture;
using steermath::minus;
using steermath::scaled;

namespace {

double speed_of(const DynamicObject& o) { return vec3d_length(o.velocity); }

// A point waypoint of a fleet craft's queue.
void waypoint(int slot, int i, Vector3d at, uint8_t code) {
    OrderQueue& q = order_queue_table()[slot];
    q.kinds[i] = 1;
    q.positions[i] = at;
    q.codes[i] = code;
}

TEST(OrdersScenario, FlyToAPointArrivesAndStops) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
    f.craft_slot = 1;
    f.manoeuvre = kManWayFollow;
    const Vector3d point{30000, 12000, 0};
    waypoint(1, 0, point, 237);  // fly there and halt
    bool stopped = false;
    const int frames = fly(f, 120.0, [&] {
        stopped = dist(f.position, point) < f.object_data->arrival_distance && speed_of(f) < 1.0;
        return stopped;
    });
    EXPECT_TRUE(stopped) << "after " << frames << " frames at " << dist(f.position, point) << " moving "
                         << speed_of(f);
    // It flew there rather than drifting: the trip took a while at flying speed.
    EXPECT_GT(frames, 25 * 30000 / 2400 / 2);
    // And it stays.
    fly(f, 5.0, [] { return false; });
    EXPECT_LT(dist(f.position, point), f.object_data->arrival_distance);
}

TEST(OrdersScenario, FlyToOrderReachesItsTarget) {
    World w;
    DynamicObject& beacon = w.craft(freighter_kind(), {0, 40000, 5000});
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
    ordered(f, kOrderFlyTo, kManPursue, &beacon);
    const float reach = order_reach(f);
    bool arrived = false;
    fly(f, 90.0, [&] {
        arrived = dist(f.position, beacon.position) < 3.0f * reach;
        return arrived;
    });
    EXPECT_TRUE(arrived);
    EXPECT_EQ(f.manoeuvre, kManPursue);
}

TEST(OrdersScenario, AttackPursuesBreaksOffAndComesBack) {
    kvl::srand(7);
    World w;
    DynamicObject& target = w.craft(freighter_kind(), {20000, 0, 0}, 80.0f);
    target.velocity = {0, 200, 0};
    target.placement.rot[0][0] = 0;  // nose along +y
    target.placement.rot[1][0] = 1;
    target.placement.rot[0][1] = -1;
    target.placement.rot[1][1] = 0;
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
    ordered(f, kOrderStrike, kManPursue, &target);
    f.attack_target = &target;
    int breaks = 0, returns = 0;
    double closest = 1e9;
    uint8_t last = f.manoeuvre;
    for (int i = 0; i < 25 * 240; ++i) {
        // The target cruises on.
        target.position.y += target.velocity.y * 0.04;
        target.placement.position = target.position;
        frame(f, 40);
        closest = std::min(closest, dist(f.position, target.position));
        if (last == kManPursue && f.manoeuvre == kManBreak) ++breaks;
        if (last == kManBreak && f.manoeuvre == kManPursue) ++returns;
        last = f.manoeuvre;
        if (returns >= 2) break;
    }
    EXPECT_GE(breaks, 2);
    EXPECT_GE(returns, 2);
    EXPECT_LT(closest, 2000.0);
    EXPECT_TRUE(FireRequest);  // the pursuer asked to weigh firing
}

TEST(OrdersScenario, LandTouchesDownOnTheGround) {
    World w;
    w.region.surface = 7;
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 2000});
    f.velocity = {250, 0, 0};
    f.manoeuvre = kManLand;
    bool down = false;
    const int frames = fly(f, 60.0, [&] {
        down = f.landed != 0;
        return down;
    });
    ASSERT_TRUE(down) << "height " << f.position.z;
    EXPECT_GT(frames, 25 * 2);  // it descended rather than dropped
    EXPECT_DOUBLE_EQ(f.position.z, f.object_data->ground_offset);
    EXPECT_NE(f.manoeuvre, kManLand);  // the touch-down ends the landing
    // Landed: it comes to rest.
    fly(f, 2.0, [] { return false; });
    EXPECT_LT(speed_of(f), 1.0);
}

TEST(OrdersScenario, OrbitCirclesItsCentre) {
    World w;
    DynamicObject& planet = w.craft(freighter_kind(), {0, 0, 0}, 1000.0f);
    DynamicObject& f = w.craft(fighter_kind(), {8000, -4000, 0});
    f.manoeuvre = kManOrbit;
    f.order_target_set(&planet);
    f.orbit_center = &planet;
    f.orbit_point = {8000, 0, 0};
    double swept = 0.0, last = std::atan2(f.position.y, f.position.x);
    double nearest = 1e9, farthest = 0.0;
    for (int i = 0; i < 25 * 200; ++i) {
        frame(f, 40);
        const double a = std::atan2(f.position.y, f.position.x);
        double d = a - last;
        if (d > M_PI) d -= 2 * M_PI;
        if (d < -M_PI) d += 2 * M_PI;
        swept += d;
        last = a;
        if (i > 25 * 20) {  // settled on the circle
            nearest = std::min(nearest, dist(f.position, planet.position));
            farthest = std::max(farthest, dist(f.position, planet.position));
        }
    }
    EXPECT_GT(std::abs(swept), 4 * M_PI);  // at least two laps
    EXPECT_GT(nearest, 6000.0);   // it keeps near its 8000 circle
    EXPECT_LT(farthest, 10000.0);
    EXPECT_EQ(f.manoeuvre, kManOrbit);
}

TEST(OrdersScenario, PatrolRouteRepeats) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
    f.craft_slot = 2;
    f.manoeuvre = kManWayFollow;
    const Vector3d points[3] = {{20000, 0, 0}, {20000, 20000, 0}, {0, 20000, 0}};
    waypoint(2, 0, points[0], 210);
    waypoint(2, 1, points[1], 210);
    waypoint(2, 2, points[2], 211);  // and round again
    std::vector<int> visits;
    for (int i = 0; i < 25 * 400 && visits.size() < 7; ++i) {
        frame(f, 40);
        for (int p = 0; p < 3; ++p)
            if (dist(f.position, points[p]) < 1500.0 && (visits.empty() || visits.back() != p)) visits.push_back(p);
    }
    ASSERT_GE(visits.size(), 7u);
    for (size_t i = 0; i < visits.size(); ++i) EXPECT_EQ(visits[i], static_cast<int>(i % 3)) << i;
    EXPECT_EQ(f.manoeuvre, kManWayFollow);
}

TEST(OrdersScenario, PatrolVisitsTheRegionsStructuresAndPausesAtEach) {
    kvl::srand(3);
    World w;
    const Vector3d spots[3] = {{400000, 0, 0}, {400000, 400000, 0}, {0, 400000, 0}};
    w.region.structures.resize(3);
    for (int i = 0; i < 3; ++i) {
        DynamicObject& post = w.craft(freighter_kind(), spots[i], 300.0f);
        w.region.structures[static_cast<size_t>(i)].kind = 8;  // stations
        w.region.structures[static_cast<size_t>(i)].object = &post;
    }
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
    f.order = kOrderPatrol;
    f.manoeuvre = kManHalt;
    std::vector<const RegionObject*> visited;
    int paused_frames = 0;
    for (int i = 0; i < 25 * 1200 && visited.size() < 3; ++i) {
        RegionObject* heading = f.order_target;
        frame(f, 40);
        if (heading && !f.order_target && f.manoeuvre == kManHalt) {
            visited.push_back(heading);
            EXPECT_LT(dist(f.position, heading->position), 3 * (f.radius + 25000.0f) + 1.0) << visited.size();
            EXPECT_EQ(f.task_timer, 30000);
        }
        if (f.manoeuvre == kManHalt && f.task_timer > 0) ++paused_frames;
    }
    ASSERT_EQ(visited.size(), 3u);
    EXPECT_NE(visited[0], visited[1]);
    EXPECT_NE(visited[1], visited[2]);
    EXPECT_NE(visited[0], visited[2]);
    EXPECT_GT(paused_frames, 2 * 25 * 29);  // it waited at the first two points
}

// ---- Single frames ----

TEST(OrdersStep, AlwaysApproachingOrdersFlyCollide) {
    struct Case { uint8_t order, manoeuvre, expect; };
    const Case cases[] = {
        {kOrderRecover, kManEscort, kManCollide}, {kOrderRecover, kManLeavePlanet, kManLeavePlanet},
        {kOrderDock, kManPursue, kManCollide},    {kOrderTow, kManDrift, kManCollide},
        {kOrderStrike, kManEscort, kManTargetSearch},  // escort without a leader searches
    };
    for (const Case& c : cases) {
        World w;
        DynamicObject& target = w.craft(freighter_kind(), {50000, 0, 0});
        DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
        f.order = c.order;
        f.manoeuvre = c.manoeuvre;
        if (c.order != kOrderStrike) f.order_target_set(&target);
        frame(f, 40);
        EXPECT_EQ(f.manoeuvre, c.expect) << int(c.order) << " " << int(c.manoeuvre);
    }
}

TEST(OrdersStep, DisabledOrHeldObjectsHalt) {
    World w;
    DynamicObject& target = w.craft(freighter_kind(), {10000, 0, 0});
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
    ordered(f, kOrderStrike, kManPursue, &target);
    f.velocity = {1000, 0, 0};
    f.disabled = 1;
    frame(f, 40);
    EXPECT_NEAR(speed_of(f), 500.0, 1.0);  // halved, the manoeuvre kept for later
    EXPECT_EQ(f.manoeuvre, kManPursue);
    f.disabled = 0;
    f.hold_engines = 1;
    frame(f, 40);
    EXPECT_NEAR(speed_of(f), 250.0, 1.0);
}

TEST(OrdersStep, CollideWithNothingToFlyToSearchesAndSlows) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
    f.order = kOrderDock;
    f.manoeuvre = kManCollide;
    f.velocity = {800, 0, 0};
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManTargetSearch);
    EXPECT_EQ(f.goal_distance, 0.0f);
    EXPECT_NEAR(speed_of(f), 400.0, 1.0);
}

TEST(OrdersStep, BreakGivesUpOnADistantTarget) {
    World w;
    DynamicObject& target = w.craft(freighter_kind(), {200000, 0, 0});
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
    ordered(f, kOrderStrike, kManBreak, &target);
    f.break_point = {-3000, 0, 0};
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManPursue);  // farther than 8 reaches
}

TEST(OrdersStep, BreakReturnsToPursuitAtItsPoint) {
    World w;
    DynamicObject& target = w.craft(freighter_kind(), {1000, 0, 0});
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
    ordered(f, kOrderStrike, kManBreak, &target);
    f.break_point = {30, 0, 0};  // within radius + 25
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManPursue);
}

// Two fighters ordered at each other, noses together, x apart on the x axis, each closing at
// `speed`: the turning room of the break-off (speed x 60 / roll factor) then grows past the
// distance at which the break gives up (8 reaches).
struct Joust {
    World w;
    DynamicObject& a;
    DynamicObject& b;
    Joust(double x, double speed)
        : a(w.craft(fighter_kind(), {0, 0, 0})), b(w.craft(fighter_kind(), {x, 0, 0})) {
        b.placement.rot[0][0] = -1;  // nose along -x
        b.placement.rot[1][1] = -1;
        for (DynamicObject* o : {&a, &b}) {
            DynamicObject* other = o == &a ? &b : &a;
            ordered(*o, kOrderStrike, kManPursue, other);
            o->attack_target = other;
            o->velocity = scaled(column_of(o->placement, 0), speed);
            o->thrust = static_cast<float>(speed);
            o->retarget_time = 1000000;  // no target review in the middle
        }
    }
};

// The break-off starts only within the distance at which the break would give up; farther off the
// pursuer keeps closing and weighs its guns.
TEST(OrdersStep, PursuitBreaksOffOnlyWithinEightReaches) {
    struct Case { double x, speed; uint8_t expect; bool fire; };
    const Case cases[] = {
        {3000, 2000, kManPursue, true},  // within the turning room (4100) but beyond 8 reaches (1600)
        {1500, 2000, kManBreak, false},  // within both
        {1500, 0, kManPursue, true},     // at rest: within 8 reaches but outside the turning room
    };
    for (const Case& c : cases) {
        Joust j(c.x, c.speed);
        ASSERT_EQ(8.0f * order_reach(j.a), 1600.0f);
        FireRequest = 0;
        orders_only(j.a, 40);
        EXPECT_EQ(int(j.a.manoeuvre), int(c.expect)) << c.x << " at " << c.speed;
        EXPECT_EQ(FireRequest != 0, c.fire) << c.x << " at " << c.speed;
    }
    FireRequest = 0;
}

// Fighters closing head-on at high speed: each pursues and weighs its guns until within 8 reaches,
// then flies its break-off for more than a frame, and pursues again when it ends.
TEST(OrdersScenario, FightersClosingFastBreakOffWithinEightReachesAndFightOn) {
    kvl::srand(7);
    Joust j(6000, 2000);
    int breaks = 0, returns = 0, one_frame_breaks = 0, break_frames = 0;
    int shots_asked_closing = 0, shots_asked_after = 0;
    for (int i = 0; i < 25 * 60 && shots_asked_after < 25; ++i) {
        const uint8_t before = j.a.manoeuvre;
        const double apart = dist(j.a.position, j.b.position);
        const bool closing = vec3d_dot(minus(j.b.velocity, j.a.velocity), minus(j.b.position, j.a.position)) < 0;
        FireRequest = 0;
        frame(j.a, 40);
        // Inside the turning room (about 4000 at first) and still beyond 8 reaches.
        if (FireRequest && breaks == 0 && closing && apart < 4000.0) ++shots_asked_closing;
        if (FireRequest && returns > 0) ++shots_asked_after;
        FireRequest = 0;
        frame(j.b, 40);
        if (before != kManBreak && j.a.manoeuvre == kManBreak) {
            ++breaks;
            break_frames = 0;
        }
        if (j.a.manoeuvre == kManBreak) ++break_frames;
        if (before == kManBreak && j.a.manoeuvre != kManBreak) {
            ++returns;
            if (break_frames <= 1) ++one_frame_breaks;
        }
    }
    FireRequest = 0;
    EXPECT_GT(shots_asked_closing, 0) << "the first pass closes within gun range in pursuit";
    EXPECT_GE(breaks, 1);
    EXPECT_EQ(one_frame_breaks, 0) << "a break-off ends on the frame after it began";
    EXPECT_GE(returns, 1) << "the break-off ends";
    EXPECT_EQ(shots_asked_after, 25) << "the pursuit goes on after the break-off";
}

TEST(OrdersStep, PursuitWithoutTargetFollowsWaypointsOrSearches) {
    World w;
    DynamicObject& lone = w.craft(fighter_kind(), {0, 0, 0});
    lone.order = kOrderStrike;
    lone.manoeuvre = kManPursue;
    frame(lone, 40);
    EXPECT_EQ(lone.manoeuvre, kManTargetSearch);
    DynamicObject& fleet = w.craft(fighter_kind(), {0, 0, 0});
    fleet.craft_slot = 3;
    fleet.order = kOrderStrike;
    fleet.manoeuvre = kManPursue;
    waypoint(3, 0, {5000, 0, 0}, 201);
    frame(fleet, 40);
    EXPECT_EQ(fleet.manoeuvre, kManWayFollow);
}

TEST(OrdersStep, CaptureTurnsToCollideWhenTheTargetIsNeutralised) {
    World w;
    DynamicObject& target = w.craft(freighter_kind(), {50000, 0, 0});
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 0});
    ordered(f, kOrderCapture, kManPursue, &target);
    f.attack_target = &target;
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManPursue);
    target.damage_flags = kDamageNeutralised;
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManCollide);
    EXPECT_EQ(f.dock_target, &target);
    target.order_timer = 100;  // not capturable again
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManPursue);
    EXPECT_EQ(f.dock_target, nullptr);
}

TEST(OrdersStep, LandAtThreeHundredDescends) {
    World w;
    w.region.surface = 7;
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 5000});
    f.manoeuvre = kManLand;
    f.velocity = {300, 0, 0};
    orders_only(f, 40);
    EXPECT_LT(f.velocity.z, 0.0);  // the brake needs more than 300
    f.velocity = {301, 0, 0};
    orders_only(f, 40);
    EXPECT_NEAR(speed_of(f), 301 * (1 - 40 * 0.005), 1e-9);
    EXPECT_DOUBLE_EQ(f.velocity.z, 0.0);
}

TEST(OrdersStep, LandOutsideASurfaceDoesNothing) {
    World w;
    DynamicObject& f = w.craft(fighter_kind(), {0, 0, 5000});
    f.manoeuvre = kManLand;
    f.velocity = {100, 0, 0};
    orders_only(f, 40);
    EXPECT_EQ(f.velocity.x, 100.0);
    EXPECT_EQ(f.velocity.z, 0.0);
}

TEST(OrdersStep, EnterOrbitBecomesOrbitNearItsPoint) {
    World w;
    DynamicObject& planet = w.craft(freighter_kind(), {0, 0, 0}, 1000.0f);
    DynamicObject& f = w.craft(fighter_kind(), {8000, -200, 0});
    f.manoeuvre = kManEnterOrbit;
    f.orbit_center = &planet;
    f.orbit_point = {8000, 0, 0};
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManOrbit);
    // Without an order target the orbit is held.
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManHalt);
}

// The craft as its own order target has nothing to fly to: a requested orbit goes on. Any other
// order target stops it.
TEST(OrdersStep, EnterOrbitHaltsOnlyForAnotherOrderTarget) {
    World w;
    DynamicObject& planet = w.craft(freighter_kind(), {0, 0, 0}, 1000.0f);
    DynamicObject& other = w.craft(freighter_kind(), {0, 20000, 0});
    DynamicObject& f = w.craft(fighter_kind(), {8000, -200, 0});
    f.manoeuvre = kManEnterOrbit;
    f.orbit_center = &planet;
    f.orbit_point = {8000, 0, 0};
    f.order_target_set(&f);
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManOrbit);
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManOrbit) << "the orbit is held";
    f.manoeuvre = kManEnterOrbit;
    f.order_target_set(&other);
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManHalt);
}

// A requested orbit (the craft its own order target) is entered from far out whatever the kind's
// arrival distance: one shorter than the 1000 within which the orbit point is carried on ahead
// (an interceptor's 400) arrives as well as one beyond it (a command craft's 2500).
TEST(OrdersScenario, ARequestedOrbitIsEnteredWhateverTheArrivalDistance) {
    for (int32_t arrival : {400, 2500}) {
        World w;
        DynamicObject& planet = w.craft(freighter_kind(), {0, 0, 0}, 1000.0f);
        const ObjectData kind = kind_of(21, 0x8 | 0x20, 2400, 1500, 200, 0.1f, 40, 60, 40, arrival, 0.0f);
        DynamicObject& f = w.craft(kind, {20000, 0, 0});
        f.manoeuvre = kManEnterOrbit;
        f.orbit_center = &planet;
        f.orbit_point = {0, 6000, 0};
        f.order_target_set(&f);
        double nearest = 1e9;
        const int frames = fly(f, 120.0, [&] {
            nearest = std::min(nearest, dist(f.position, f.orbit_point));
            return f.manoeuvre != kManEnterOrbit;
        });
        EXPECT_EQ(f.manoeuvre, kManOrbit) << "arrival " << arrival << ": after " << frames << " frames, nearest "
                                          << nearest;
        // It flew there: the orbit lies 8000 out, well inside where it started.
        EXPECT_LT(dist(f.position, planet.position), 8000.0 + 1000.0 + arrival) << "arrival " << arrival;
    }
}

TEST(OrdersStep, WalkAheadSpeedsUpToItsLimit) {
    World w;
    DynamicObject& p = w.craft(freighter_kind(), {0, 0, 0}, 2.0f);
    p.manoeuvre = kManWalkAhead;
    for (int i = 0; i < 1000; ++i) UpdateOrders(&p, 40);
    EXPECT_EQ(p.walk_speed, 12800.0f);
    EXPECT_NEAR(p.velocity.x, 2.0 * 12800 * 0.001, 1e-9);
    p.manoeuvre = kManWalkRevBack;
    for (int i = 0; i < 1000; ++i) UpdateOrders(&p, 40);
    EXPECT_EQ(p.walk_speed, -6400.0f);
    p.manoeuvre = kManWalkPause;
    for (int i = 0; i < 1000; ++i) UpdateOrders(&p, 40);
    EXPECT_EQ(p.walk_speed, 0.0f);
    EXPECT_EQ(speed_of(p), 0.0);
}

TEST(OrdersStep, LastWaypointOfAComputerCraftSendsItHome) {
    World w;
    DynamicObject& home = w.craft(freighter_kind(), {0, 0, 0});
    DynamicObject& f = w.craft(fighter_kind(), {5000, 0, 0});
    f.craft_slot = 4;
    f.home = &home;
    f.manoeuvre = kManWayFollow;
    waypoint(4, 0, {5000, 100, 0}, 201);  // a plain waypoint, done at once
    frame(f, 40);
    EXPECT_EQ(f.manoeuvre, kManCollide);
    EXPECT_EQ(f.order, kOrderDock);
    EXPECT_EQ(f.order_target, &home);
}

}  // namespace
