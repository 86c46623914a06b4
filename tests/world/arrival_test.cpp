// Arrival at a destination by order, the waypoint actions, planetfall and the hyperspace rifts:
// the jump check and its cost, the exit point, the eased travel, braking, cloaked travel and the
// release of a craft when its rift is done.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/random.h"
#include "core/view_state.h"
#include "flight_fixture.h"
#include "player/player.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "support/gamefix.h"
#include "world/alliance.h"
#include "world/anomaly.h"
#include "world/arrival.h"

using namespace flight_fixture;
using testsupport::CapturedLog;

namespace {

// Fixture shared by these tests: it adds a second region to World and puts the global state
// (alliances, clock, player craft, live region list) into a known start. The surface region stays
// off the live list; tests reach it only by linking it to a structure. Build a fresh one per case,
// since an arrival changes the craft, its target and the region.
struct ArrivalWorld : World {
    RegionRecord surface;
    ArrivalWorld() {
        alliance_init();
        race_matrix_fixed();
        // A fixed seed makes the random draws, such as the offsets of entry and exit points,
        // repeat from run to run.
        kvl::srand(9);
        Clock = FrameClock{};
        // The waypoint wait test counts from this minute: its expected 501 is this value plus one.
        Clock.game_minutes = 500;
        PlayerCraft = nullptr;
        ViewTarget = nullptr;
        TacOpsRegion = nullptr;
        region_record_clear(surface);
        surface.name = "TESTSURF";
        surface.surface = 7;
        surface.loaded = 1;
        // The live list is made to hold this one region, so next_live must end it.
        region_live_head() = &region;
        region.next_live = nullptr;
    }
    // The rifts are freed first, while the craft they belong to still exist, because
    // anomalies_free also clears the craft's rift pointer. The lists are then emptied and the
    // global head reset, so that nothing outside still points at a region about to be destroyed.
    ~ArrivalWorld() {
        anomalies_free(&region);
        region.objects = nullptr;
        surface.objects = nullptr;
        region.structures.clear();
        region_live_head() = nullptr;
    }
    // Makes a craft and pushes it on the front of the region's object list, so the object made
    // last comes first. The link runs through the object itself, which can therefore be in one
    // such list at a time.
    DynamicObject& linked(const ObjectData& kind, Vector3d at = {}, float radius = 50.0f) {
        DynamicObject& o = craft(kind, at, radius);
        o.next = region.objects;
        region.objects = &o;
        return o;
    }
    // A static structure of the region for obj.
    StaticStructure& structure(DynamicObject& obj, int16_t kind) {
        // The local is copied into the region's list and the reference returned is to that copy,
        // so links a test adds to it afterwards are seen by the code under test.
        StaticStructure s;
        s.kind = kind;
        s.object = &obj;
        region.structures.push_back(s);
        return region.structures.back();
    }
};

// ---- order_arrival ----

TEST(OrderArrival, NothingHappensAtAnObjectThatIsNotLive) {
    ArrivalWorld w;
    DynamicObject& host = w.linked(station_kind());
    DynamicObject& o = w.linked(freighter_kind());
    ordered(o, kOrderDock, kManCollide, &host);
    // The order and its target are both valid here; the host's held state alone has to stop the
    // docking. The second call does the same for a null host.
    host.life_state = kLifeHeld;
    order_arrival(o, &host);
    EXPECT_EQ(o.life_state, kLifeLive);
    order_arrival(o, nullptr);
    EXPECT_EQ(o.life_state, kLifeLive);
}

// Each row arrives once at its own order target and checks the outcome. Docking shows as the craft
// vanishing, while capture shows as the target changing race and the captor being held.
TEST(OrderArrival, ByOrder) {
    enum Expect { kDocked, kOrderEnds, kUnchanged, kCaptured };
    struct Case { uint8_t order; bool neutralised; int32_t timer; Expect expect; };
    const Case cases[] = {
        {kOrderDock, false, 0, kDocked},
        {kOrderCapture, true, 0, kCaptured},
        {kOrderCapture, true, 5000, kDocked},  // not ready for capture: docks as order 0 does
        {kOrderRecover, false, 0, kOrderEnds},  // the target carries nothing
        {kOrderSad, false, 0, kUnchanged},
        {kOrderSweep, false, 0, kUnchanged},
    };
    for (const Case& c : cases) {
        ArrivalWorld w;
        DynamicObject& target = w.linked(freighter_kind());
        // The two races differ so that a capture is visible: the target goes from 4 to the
        // captor's 2.
        target.race = 4;
        DynamicObject& o = w.linked(fighter_kind());
        o.race = 2;
        ordered(o, c.order, kManCollide, &target);
        o.attack_target = o.dock_target = &target;
        if (c.neutralised) target.damage_flags = kDamageNeutralised;
        // Capture needs a neutralised target whose timer has run out. With 0 the target is taken;
        // with 5000 still on it the same order ends in plain docking.
        target.order_timer = c.timer;
        order_arrival(o, &target);
        switch (c.expect) {
            case kDocked: EXPECT_EQ(o.life_state, kLifeVanished) << int(c.order); break;
            case kCaptured:
                EXPECT_EQ(target.race, 2);
                EXPECT_EQ(o.life_state, kLifeHeld);  // docked with its prize for 900000 ms
                EXPECT_EQ(o.hold_time, 900000);
                break;
            case kOrderEnds:
                EXPECT_EQ(o.order, kOrderNone);
                // An order that ends leaves more than kOrderNone behind: the craft goes back to
                // following its waypoints, with the autopilot to match, and drops its target.
                EXPECT_EQ(o.manoeuvre, kManWayFollow);
                EXPECT_EQ(o.autopilot, kAutoFollow);
                EXPECT_EQ(o.order_target, nullptr);
                break;
            case kUnchanged:
                EXPECT_EQ(o.order, c.order);
                EXPECT_EQ(o.life_state, kLifeLive);
                break;
        }
    }
}

TEST(OrderArrival, TheRouteGateMeansAJumpWhateverTheOrder) {
    ArrivalWorld w;
    DynamicObject& gate = w.linked(station_kind());
    StaticStructure& s = w.structure(gate, 8);  // leads to the object's home region
    // The link is there, yet a structure of kind 8 leads to the object's home region instead. The
    // gate has none, so the jump fails with the "(home)" message.
    s.links.push_back(&w.surface);
    DynamicObject& o = w.linked(fighter_kind());
    ordered(o, kOrderTow, kManCollide, &gate);
    // Arriving at the object named in route_gate takes precedence over the tow order. The field is
    // cleared even though the jump fails, so the same gate does not trigger again.
    o.route_gate = &gate;
    CapturedLog log(1);
    order_arrival(o, &gate);
    EXPECT_TRUE(log.has("no region (home) to jump to")) << log.text();
    EXPECT_EQ(o.route_gate, nullptr);

    // Order JUMP toward the jump object itself: halts there.
    ordered(o, kOrderJump, kManCollide, &gate);
    order_arrival(o, &gate);
    EXPECT_EQ(o.manoeuvre, kManHalt);
    EXPECT_EQ(o.order_target, nullptr);
}

// Covers the two halves of a tow's end: what becomes of the towed craft, and what the tug does
// next. Delivery 1 releases the craft, 2 keeps it in tow and 0 docks it at the receiver; follow-up
// 1 leaves the tug on hold and 3 keeps it with the receiver.
TEST(OrderArrival, TowDeliveryAndFollowUp) {
    enum Towed { kReleased, kKept, kDockedAway };
    struct Case { int delivery; int follow_up; Towed towed; uint8_t order_after; };
    const Case cases[] = {
        {1, 1, kReleased, kOrderHold},
        {2, 1, kKept, kOrderHold},       // kept in tow, and the follow-up still runs
        {0, 3, kDockedAway, kOrderTow},  // delivered; then it stays with the receiver
    };
    for (const Case& c : cases) {
        ArrivalWorld w;
        DynamicObject& receiver = w.linked(station_kind());
        DynamicObject& towed = w.linked(freighter_kind());
        DynamicObject& tug = w.linked(freighter_kind());
        tug.tow_target = &towed;
        // A tow is recorded on both sides, tow_target on the tug and towed_by on the towed craft,
        // and the two must agree for the tug to count as towing.
        towed.towed_by = &tug;
        towed.dock_time = 0;
        tug.tow_destination = &receiver;
        ordered(tug, kOrderTow, kManCollide, &receiver);
        // The parameter packs two values: delivery in the low 16 bits and follow-up in the high
        // 16. Delivery 2 with follow-up 1 gives 2 + 65536 = 65538.
        tug.order_param = c.delivery | (c.follow_up << 16);
        order_arrival(tug, &receiver);
        switch (c.towed) {
            case kReleased:
                EXPECT_EQ(towed.towed_by, nullptr);
                EXPECT_EQ(tug.tow_target, nullptr);
                EXPECT_EQ(towed.life_state, kLifeLive);
                break;
            case kKept:
                EXPECT_EQ(towed.towed_by, &tug);
                EXPECT_EQ(tug.tow_target, &towed);
                break;
            case kDockedAway:
                EXPECT_EQ(towed.life_state, kLifeVanished);
                EXPECT_EQ(tug.tow_target, nullptr);
                EXPECT_EQ(tug.order_target, &receiver);
                EXPECT_EQ(tug.wing_target, &receiver);
                EXPECT_EQ(tug.leader, &receiver);
                break;
        }
        EXPECT_EQ(tug.order, c.order_after) << c.delivery;
        // Destination and packed parameter are used up by the arrival whatever the outcome, so a
        // later tow order cannot inherit them.
        EXPECT_EQ(tug.tow_destination, nullptr);
        EXPECT_EQ(tug.order_param, 0);
    }
}

// Both calls arrive at a station that is not the tow destination; only the owner of the tow
// changes between them. While towed_by names another craft the order stands, and once it names
// this tug the same arrival ends the order.
TEST(OrderArrival, TowEndsAnywhereButItsDestinationUnlessTheTowIsSomeoneElses) {
    ArrivalWorld w;
    DynamicObject& elsewhere = w.linked(station_kind());
    DynamicObject& receiver = w.linked(station_kind());
    DynamicObject& towed = w.linked(freighter_kind());
    DynamicObject& other = w.linked(freighter_kind());
    DynamicObject& tug = w.linked(freighter_kind());
    tug.tow_target = &towed;
    towed.towed_by = &other;  // not hooked to this tug
    tug.tow_destination = &receiver;
    ordered(tug, kOrderTow, kManCollide, &elsewhere);
    order_arrival(tug, &elsewhere);
    EXPECT_EQ(tug.order, kOrderTow);
    towed.towed_by = &tug;
    order_arrival(tug, &elsewhere);
    EXPECT_EQ(tug.order, kOrderNone);
    EXPECT_EQ(tug.manoeuvre, kManWayFollow);
    EXPECT_EQ(tug.autopilot, kAutoFollow);
}

TEST(OrderArrival, LeavingWithoutADestinationRegion) {
    ArrivalWorld w;
    DynamicObject& target = w.linked(station_kind());
    DynamicObject& o = w.linked(freighter_kind());
    ordered(o, kOrderLeave, kManCollide, &target);
    o.dest_region_index = -1;
    order_arrival(o, &target);
    EXPECT_EQ(o.life_state, kLifeVanished);  // with an order target it vanishes
}

// ---- waypoint_action_run ----

TEST(WaypointAction, Codes) {
    // A result of 1 means the waypoint is done and the queue may move on; 0 means the craft stays
    // at it and the action runs again.
    struct Case { uint8_t code; int result; bool halves; };
    const Case cases[] = {
        {201, 1, false},  // a plain waypoint: done at once
        {237, 0, true},   // halt in silence: stays, slowing
        {213, 1, false},  // nobody aboard to deploy
        {214, 1, false}, {215, 1, false}, {218, 1, false}, {225, 1, false},
        {250, 1, false},
    };
    for (const Case& c : cases) {
        ArrivalWorld w;
        DynamicObject& o = w.linked(fighter_kind());
        o.velocity = {100, 0, 0};
        o.goal_distance = 300.0f;
        OrderQueue q;
        // The action run is that of the entry after the last one reached, so with reached at 0 the
        // code belongs in slot 1.
        q.reached = 0;
        q.codes[1] = c.code;
        EXPECT_EQ(waypoint_action_run(o, &q), c.result) << int(c.code);
        // Only code 237 may touch the motion: one call takes the speed from 100 to 50 and the goal
        // distance from 300 to 0. The other codes must leave the velocity as it was.
        EXPECT_DOUBLE_EQ(o.velocity.x, c.halves ? 50.0 : 100.0) << int(c.code);
        if (c.halves) EXPECT_EQ(o.goal_distance, 0.0f);
    }
}

TEST(WaypointAction, WaitAsksForOrdersOnceAGameMinute) {
    ArrivalWorld w;
    DynamicObject& o = w.linked(fighter_kind());
    // The slot number appears in the log text, so slot 5 is looked for as "FC5 ".
    o.craft_slot = 5;
    OrderQueue q;
    q.reached = 0;
    q.codes[1] = 202;
    q.wait_time = 0;  // stepping onto the entry clears it
    {
        CapturedLog log(1);
        EXPECT_EQ(waypoint_action_run(o, &q), 0);
        EXPECT_TRUE(log.has("FC5 ")) << log.text();
        // The question stores the current minute plus one, 500 + 1 = 501, and that stored value
        // keeps the next call quiet.
        EXPECT_EQ(q.wait_time, 501);
    }
    {
        CapturedLog log(1);
        EXPECT_EQ(waypoint_action_run(o, &q), 0);  // the same minute: no second question
        EXPECT_FALSE(log.has("FC5 ")) << log.text();
    }
    // Minute 502 is past the stored 501, so the question comes again. Minute 501 itself is not
    // tried here.
    Clock.game_minutes = 502;
    CapturedLog log(1);
    EXPECT_EQ(waypoint_action_run(o, &q), 0);
    EXPECT_TRUE(log.has("FC5 "));
}

// ---- planetfall ----

TEST(Planetfall, DistanceLimitAndEntryPoint) {
    ArrivalWorld w;
    DynamicObject& planet = w.linked(station_kind(), {0, 0, 0}, 200000);
    StaticStructure& body = w.structure(planet, 1);
    DynamicObject& o = w.linked(fighter_kind(), {0, 0, 400000}, 50);
    // The limit is both radii plus 100000, here 300050. The distance is passed in by the caller
    // and decides the matter: the craft's own position, 400000 out, does not.
    const int32_t edge = 200000 + 50 + 100000;
    EXPECT_EQ(o.planetfall(&planet, edge, nullptr), 0);  // exactly at the limit: nothing
    // One unit inside the limit is still not enough: without a region linked to the planet's
    // structure there is nowhere to go, and the craft stays in its region.
    EXPECT_EQ(o.planetfall(&planet, edge - 1, nullptr), 0);  // no surface region linked
    EXPECT_EQ(o.region, &w.region);
    body.links.push_back(&w.surface);
    // The order to enter the atmosphere is fulfilled by the entry itself, which is why a different
    // order is expected afterwards.
    o.order = kOrderEnterAtmosphere;
    CapturedLog log(1);
    ASSERT_EQ(o.planetfall(&planet, edge - 1, nullptr), 1);
    EXPECT_EQ(o.region, &w.surface);
    // The entry lies 1066.8 to 1369.8 beyond the default landing spot, 3048 up.
    EXPECT_GE(o.position.x, 1066.8);
    // The bound is 1370.8, just above the largest offset, so that the random part can take its
    // full range.
    EXPECT_LT(o.position.x, 1066.8 + 304);
    EXPECT_GE(o.position.y, 1066.8);
    EXPECT_DOUBLE_EQ(o.position.z, 3048.0);
    EXPECT_EQ(o.order, kOrderSad);
    EXPECT_NEAR(std::sqrt(o.velocity.x * o.velocity.x + o.velocity.y * o.velocity.y + o.velocity.z * o.velocity.z),
                250.0, 1e-3);  // float orientation
    EXPECT_LT(o.velocity.x, 0.0);  // toward the aim point above the spot
    EXPECT_LT(o.velocity.z, 0.0);
    EXPECT_TRUE(log.has("entered planet at:")) << log.text();
    EXPECT_TRUE(log.has("on planet at:"));
}

// Leaving uses the same limit of 300050 but needs no linked surface: the structure here has none,
// and the craft vanishes at 300049 all the same.
TEST(Planetfall, LeavingTowardAPlanetVanishesInsideTheLimit) {
    ArrivalWorld w;
    DynamicObject& planet = w.linked(station_kind(), {0, 0, 0}, 200000);
    w.structure(planet, 1);
    DynamicObject& o = w.linked(fighter_kind(), {0, 0, 300000}, 50);
    o.order = kOrderLeave;
    EXPECT_EQ(o.planetfall(&planet, 300050, nullptr), 0);
    EXPECT_EQ(o.planetfall(&planet, 300049, nullptr), 1);
    EXPECT_EQ(o.life_state, kLifeVanished);
}

TEST(Planetfall, CoordinatesPrintAsTruncatedUnsignedHex) {
    // Fractions are cut toward zero, so -1.9 becomes -1 and prints as ffffffff; 3048 is be8 in
    // hex.
    EXPECT_EQ(planet_coords_text({1.9, -1.9, 3048.0}), "00000001,ffffffff,00000be8");
    // Values beyond 32 bits are held at the nearest end of the signed range instead of wrapping.
    EXPECT_EQ(planet_coords_text({-1e12, 1e12, 0.0}), "80000000,7fffffff,00000000");
}

// ---- Rifts ----

TEST(AnomalyTransit, TimeLeftOnlyWhileTravellingThroughTheRift) {
    DynamicObject craft;
    EXPECT_EQ(anomaly_transit_left_ms(craft), -1);  // no rift
    AnomalyNode rift;
    rift.duration = 3725000;
    rift.elapsed = 0;
    craft.anomaly = &rift;
    EXPECT_EQ(anomaly_transit_left_ms(craft), -1);  // still turning toward the entry
    rift.state = kRiftTravelling;
    EXPECT_EQ(anomaly_transit_left_ms(craft), 3725000);
    // One millisecond over would give -1, which already means "not in transit"; an overdue rift
    // therefore reports 0.
    rift.elapsed = 3725001;
    EXPECT_EQ(anomaly_transit_left_ms(craft), 0);  // overdue
    rift.state = kRiftExitEffect;
    EXPECT_EQ(anomaly_transit_left_ms(craft), -1);
    // The rift is declared after the craft and so is destroyed first; clearing the pointer keeps
    // the craft from holding a dangling one.
    craft.anomaly = nullptr;
}

TEST(AnomalyProgress, EasesSymmetricallyFromZeroToOne) {
    EXPECT_DOUBLE_EQ(anomaly_progress(0, 1000), 0.0);
    EXPECT_DOUBLE_EQ(anomaly_progress(500, 1000), 0.5);
    EXPECT_DOUBLE_EQ(anomaly_progress(1000, 1000), 1.0);
    // A time d after the start and the same time before the end must give shares that add up to 1,
    // as 200 and 800 do. That is what makes braking mirror the acceleration.
    for (int d : {50, 200, 333, 499})
        EXPECT_NEAR(anomaly_progress(d, 1000) + anomaly_progress(1000 - d, 1000), 1.0, 1e-12) << d;
    EXPECT_LT(anomaly_progress(100, 1000), 0.1);  // slow start
    // A rift without a duration is travelled at once.
    EXPECT_DOUBLE_EQ(anomaly_progress(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(anomaly_progress(10, -5), 1.0);
}

TEST(AnomalyCheck, AJumpMustSaveMoreThan800000) {
    // A destination of radius 190001 gets its exit exactly 350000 short: the saving is the
    // distance less 350000.
    struct Case { double distance; bool worthwhile; };
    // At 1150000 the saving is exactly 800000, which is not more than the limit; half a unit
    // further tips it. At 500000 only 150000 would be saved.
    const Case cases[] = {{1150000.0, false}, {1150000.5, true}, {2000000.0, true}, {500000.0, false}};
    for (const Case& c : cases) {
        ArrivalWorld w;
        DynamicObject& far = w.linked(station_kind(), {c.distance, 0, 0}, 190001.0f);
        DynamicObject& o = w.linked(fighter_kind(), {0, 0, 0}, 50);
        o.order_target_set(&far);
        EXPECT_EQ(anomaly_jump_check(&o), c.worthwhile) << c.distance;
    }
    // Not from a planet surface or a deck.
    ArrivalWorld w;
    DynamicObject& far = w.linked(station_kind(), {3000000, 0, 0}, 190001.0f);
    DynamicObject& o = w.linked(fighter_kind(), {0, 0, 0}, 50);
    o.order_target_set(&far);
    // The distance would save 2650000, far more than needed, so the refusal can only come from
    // this field.
    o.surface_structure = &far;
    EXPECT_FALSE(anomaly_jump_check(&o));
}

TEST(AnomalyCheck, TheCommandCraftPaysTenUnitsOfItem71) {
    for (int stock : {9, 10, 25}) {
        ArrivalWorld w;
        PlayerRecord player;
        // The player is a local of the loop body, so the global must be put back before it goes
        // out of scope. The checks are all EXPECT, which carry on after a failure; an ASSERT would
        // return early and skip the restore.
        PlayerRecord* keep = gamer;
        gamer = &player;
        player.AdjustItemStock(71, stock);
        DynamicObject& far = w.linked(station_kind(), {3000000, 0, 0}, 190001.0f);
        DynamicObject& cc = w.linked(freighter_kind(), {0, 0, 0}, 50);
        cc.craft_slot = kSlotCommandCraft;
        cc.order_target_set(&far);
        // The jump crew is ready while the game log is open above level 1.
        game_log_set(nullptr, 0);
        CapturedLog log(2);
        const bool ok = anomaly_jump_check(&cc);
        EXPECT_EQ(ok, stock >= 10) << stock;
        // Payment is all or nothing: 9 is refused and stays 9, 10 drops to 0 and 25 to 15.
        EXPECT_EQ(player.GetItemStock(71), stock >= 10 ? stock - 10 : stock);
        gamer = keep;
    }
}

TEST(AnomalyExit, BodiesAreLeftFarShortOthersNearWithAnOffset) {
    ArrivalWorld w;
    DynamicObject& body = w.linked(station_kind(), {1000000, 0, 0}, 190001.0f);
    // Just one unit of radius below the body above: 190000 still counts as a station and is left
    // 100000 short, while 190001 is left 350000 short with no offset.
    DynamicObject& station = w.linked(station_kind(), {1000000, 0, 0}, 190000.0f);
    DynamicObject& small = w.linked(station_kind(), {1000000, 0, 0}, 3000.0f);
    DynamicObject& o = w.linked(fighter_kind(), {0, 0, 0}, 50);
    const Vector3d dest = {1000000, 0, 0};
    const Vector3d dir = {1, 0, 0};
    o.order_target_set(&body);
    Vector3d e = anomaly_exit_point(o, dest, dir);
    EXPECT_DOUBLE_EQ(e.x, 650000.0);
    EXPECT_DOUBLE_EQ(e.y, 0.0);
    struct Case { DynamicObject* d; double short_by; };
    for (const Case& c : {Case{&station, 100000.0}, Case{&small, 15000.0}}) {
        o.order_target_set(c.d);
        e = anomaly_exit_point(o, dest, dir);
        // Taking away the nominal exit, 900000 for the station and 985000 for the small one,
        // leaves only the random offset. Its direction is free, so just its length is checked.
        const Vector3d off = {e.x - (1000000.0 - c.short_by), e.y, e.z};
        const double l = std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z);
        EXPECT_GE(l, 50.0 - 1e-6) << c.short_by;
        EXPECT_LE(l, 100.0 + 1e-6) << c.short_by;
    }
    // The entry point lies five radii ahead.
    const Vector3d entry = anomaly_entry_point(o, {0, 0, 0}, dir);
    // Five times the craft's radius of 50.
    EXPECT_DOUBLE_EQ(entry.x, 250.0);
}

// One motion frame of the craft through its rift, as the motion update runs it.
void rift_frame(DynamicObject& c, int32_t dt) {
    // These globals are the working state of one motion frame, so they must be set from the craft
    // before motion_update and committed after it; otherwise values left by another craft or frame
    // would carry over.
    update_position = c.position;
    update_goal_set = false;
    c.motion_update(dt);
    c.position_commit();
}

// Follows one rift from creation to release. Two calls drive it: rift_frame moves and turns the
// craft, anomaly_update advances the rift's time and finally removes it, so their order below
// matters.
TEST(RiftTravel, BrakesFirstThenTurnsThenTravelsAndIsReleased) {
    ArrivalWorld w;
    DynamicObject& far = w.linked(station_kind(), {2000000, 0, 0}, 190001.0f);
    ObjectData k = fighter_kind();
    // This value is expected back as the craft's jump countdown once the rift is done.
    k.jump_recharge = 7000;
    DynamicObject& c = w.linked(k, {0, 0, 0}, 50);
    c.order_target_set(&far);
    c.velocity = {10, 0, 0};
    c.anomaly = anomaly_add(&c, 1000);
    ASSERT_NE(c.anomaly, nullptr);
    AnomalyNode* rift = c.anomaly;
    // Faster than 0.02: the velocity halves each frame and the rift stays new.
    int frames = 0;
    // From 10, nine halvings bring the speed to about 0.0195, below 0.02, so the limit of 50
    // frames only guards against an endless loop.
    while (rift->state == kRiftNew && frames < 50) {
        const double before = c.velocity.x;
        rift_frame(c, 40);
        ++frames;
        // Checked only while the rift is still new, because the frame that leaves this state need
        // not halve the speed.
        if (rift->state == kRiftNew) EXPECT_DOUBLE_EQ(c.velocity.x, before * 0.5);
    }
    EXPECT_GT(frames, 5);
    ASSERT_NE(rift->state, kRiftNew);
    // The exit is checked after braking, when the rift has left its new state: 350000 short of the
    // body, at 1650000.
    EXPECT_DOUBLE_EQ(rift->exit.x, 2000000.0 - 350000.0);
    // Facing the entry already and without effects: straight on to travelling.
    int guard = 0;
    while (rift->state != kRiftTravelling && guard++ < 100) rift_frame(c, 40);
    ASSERT_EQ(rift->state, kRiftTravelling);
    // Time first, then motion: 500 of 1000 ms is a progress of 0.5, which puts the craft midway
    // between entry and exit.
    anomaly_update(&w.region, 500);
    rift_frame(c, 40);
    EXPECT_NEAR(c.position.x, rift->entry.x + (rift->exit.x - rift->entry.x) * 0.5, 1e-3);
    EXPECT_GT(c.thrust, 0.0f);
    // 500 + 600 would be 1100, but the elapsed time stops at 1000, so the craft cannot overshoot
    // the exit.
    anomaly_update(&w.region, 600);  // past the end: held at the duration
    EXPECT_EQ(rift->elapsed, 1000);
    EXPECT_EQ(rift->state, kRiftArrived);
    rift_frame(c, 40);
    EXPECT_EQ(rift->state, kRiftFinished);  // no exit effect without an entry effect
    CapturedLog log(1);
    // A finished rift is taken away by the region's update, not by the craft's motion. It leaves
    // the region's list here, so nothing is read through the rift pointer from this point on.
    anomaly_update(&w.region, 40);
    EXPECT_EQ(c.anomaly, nullptr);
    EXPECT_EQ(w.region.anomalies, nullptr);
    EXPECT_EQ(c.jump_countdown, 7000);
    EXPECT_TRUE(log.has("leaving hyperspace"));
}

TEST(RiftTravel, ACloakedCraftMakesNoEntryEffect) {
    ArrivalWorld w;
    DynamicObject& far = w.linked(station_kind(), {2000000, 0, 0}, 190001.0f);
    DynamicObject& c = w.linked(fighter_kind(), {0, 0, 0}, 50);
    PlayerCraft = &c;  // seen and the player's: effects would show when uncloaked
    c.order_target_set(&far);
    c.cloak = kCloakOn;
    c.anomaly = anomaly_add(&c, 1000);
    rift_frame(c, 40);
    // The craft is at rest, already faces the entry and makes no effect, so a single frame takes
    // it through braking and turning into travel.
    EXPECT_EQ(c.anomaly->state, kRiftTravelling);
    EXPECT_EQ(c.state_bits & kStateCloakShown, 0);
    // Fading: the turn waits.
    c.cloak = kCloakFadingOut;
    // The state is set back by hand to try the turn again under a fading cloak; the craft must
    // then stay in it.
    c.anomaly->state = kRiftTurning;
    rift_frame(c, 40);
    EXPECT_EQ(c.anomaly->state, kRiftTurning);
    // The fixture's destructor does not reset PlayerCraft, and the craft belongs to this world, so
    // the global is cleared here.
    PlayerCraft = nullptr;
}

TEST(RiftList, AnUnloadedRegionFreesItsRiftsAndReleasesTheirCraft) {
    ArrivalWorld w;
    DynamicObject& c = w.linked(fighter_kind());
    c.anomaly = anomaly_add(&c, 1000);
    // A second rift for the same craft, to which the craft holds no pointer: freeing has to go
    // through the region's list and not through the craft.
    anomaly_add(&c, 2000);
    anomalies_free(&w.region);
    EXPECT_EQ(w.region.anomalies, nullptr);
    EXPECT_EQ(c.anomaly, nullptr);
}

}  // namespace
