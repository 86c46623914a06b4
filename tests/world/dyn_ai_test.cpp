// Computer pilots: the review's decisions by order and manoeuvre, the nearest-target filters, the
// contact list's order, the walk cycle, the successor of a departing leader, stores merges,
// resupply and random offsets. Objects are hand-made on a small kind table; envoys (Diplomat
// caste) and mercenaries are enemies by caste whatever their races.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "regions/events.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "support/regionfix.h"
#include "world/class.h"
#include "world/alliance.h"
#include "world/dyn_ai.h"
#include "world/dynamic.h"
#include "world/formation.h"
#include "world/objects.h"

namespace {

// Fixture that swaps the global object and name tables for a small one of its own and puts the old
// ones back afterwards. The region holds plain links to the craft while the objects vector owns
// them, so a test that starts a new scene has to drop both together. Craft reach their type data
// through pointers into the global table, which is why tests change entries in place once craft
// exist.
class Pilots : public ::testing::Test {
public:
    // Indexes into the object table built in SetUp; kKinds is its size and not a kind.
    enum Kind { kNone, kFighter, kStation, kWalker, kMissile, kUnarmed, kKinds };
protected:
    void SetUp() override {
        sine_table_build();
        game_log_set(nullptr, 0);
        alliance_init();
        PlayerCraft = nullptr;
        // Copied before the tables are overwritten below, because TearDown restores from these
        // copies.
        saved_data = object_data();
        saved_names = object_kind_names();
        std::vector<ObjectData> data(kKinds);
        data[kFighter].type_code = 22;
        data[kFighter].gun_mounts.count = 2;
        data[kFighter].max_thrust = 1000;
        data[kStation].type_code = 26;
        data[kStation].gun_mounts.count = 1;
        data[kWalker].type_code = 9;
        data[kWalker].gun_mounts.count = 1;
        data[kMissile].type_code = 22;
        // The missile has the fighter's type code 22, so a filter on type code alone would accept
        // it. This flag, with no guns or thrust set, is what sets it apart.
        data[kMissile].behaviour_flags = 0x4000;
        // Type code 22 again, but no gun count is set. Several tests rewrite this entry's type
        // code, and SetUp rebuilds the table for the next test.
        data[kUnarmed].type_code = 22;
        object_data() = data;
        object_kind_names() = std::vector<ObjectKindName>(kKinds);
        region_record_clear(space);
        region_live_head() = nullptr;
    }
    void TearDown() override {
        // The list is emptied before the fixture's members are destroyed, so the region does not
        // keep links to craft whose owners are going away.
        space.objects = space.objects_tail = nullptr;
        object_data() = saved_data;
        object_kind_names() = saved_names;
    }
    // A craft of the caste at x on the x axis, searching.
    DynamicObject& make(int kind, double x, uint8_t caste = kCasteMercenary) {
        // The craft lives on the heap, so the reference returned below stays valid when later
        // calls make the objects vector grow.
        auto o = std::make_unique<DynamicObject>();
        o->Construct(&space, static_cast<int16_t>(kind), nullptr, 1, caste);
        o->flags |= kFlagDynamic;
        // Points into the global table, not at a copy: a later change to the entry is seen by each
        // craft of that kind already made.
        o->object_data = o->object_data_p = &object_data()[static_cast<size_t>(kind)];
        o->radius = 10;
        // Previous and current position start equal, so the craft does not appear to have moved
        // before its first update.
        o->position = o->prev_position = o->placement.position = {x, 0.0, 0.0};
        o->order = kOrderSad;
        o->manoeuvre = kManWayFollow;
        o->contact_capacity = 6;
        // Linked while o still owns the craft; the move below leaves o null.
        region_object_insert(space, o.get(), nullptr);
        objects.push_back(std::move(o));
        return *objects.back();
    }
    DynamicObject& envoy(int kind, double x) { return make(kind, x, kCasteDiplomat); }

    RegionRecord space;
    std::vector<ObjectData> saved_data;
    std::vector<ObjectKindName> saved_names;
    std::vector<std::unique_ptr<DynamicObject>> objects;
};

// ---- The review ----

TEST_F(Pilots, TheReviewByOrderAndManoeuvre) {
    // One row of the review table: the state before a single ai_update and the state wanted after
    // it. The searcher has no leader, which is what makes the escort row fall back to searching.
    struct Case {
        const char* what;
        uint8_t order, manoeuvre;
        bool with_attack_target;  // a live enemy already attacked
        uint8_t want_order, want_manoeuvre;
        bool want_target;  // the nearest enemy became the order target
    } cases[] = {
        {"strike without attack target searches", kOrderStrike, kManWayFollow, false, kOrderSad, kManPursue, true},
        {"capture without attack target searches", kOrderCapture, kManWayFollow, false, kOrderSad, kManPursue, true},
        {"escort without leader searches", kOrderEscort, kManWayFollow, false, kOrderSad, kManPursue, true},
        {"search and destroy pursues the nearest", kOrderSad, kManWayFollow, false, kOrderSad, kManPursue, true},
        {"none while searching becomes search and destroy", kOrderNone, kManTargetSearch, false, kOrderSad, kManPursue, true},
        {"none otherwise rests", kOrderNone, kManWayFollow, false, kOrderNone, kManWayFollow, false},
        {"bail out rests", kOrderBailOut, kManWayFollow, false, kOrderBailOut, kManWayFollow, false},
        {"hold stays", kOrderHold, kManHalt, false, kOrderHold, kManHalt, false},
        {"fly-to stays", kOrderFlyTo, kManCollide, false, kOrderFlyTo, kManCollide, false},
        {"drifting stays", kOrderSad, kManDrift, false, kOrderSad, kManDrift, false},
        {"waiting stays", kOrderSad, kManWait, false, kOrderSad, kManWait, false},
        {"strike keeps its attack target", kOrderStrike, kManPursue, true, kOrderStrike, kManPursue, false},
    };
    // Each row gets a fresh scene. Owners and region record are both reset before make() links new
    // craft, otherwise the list would still lead to craft already freed.
    for (const Case& c : cases) {
        objects.clear();
        region_record_clear(space);
        DynamicObject& me = envoy(kFighter, 0);
        DynamicObject& far_enemy = make(kFighter, 5000);
        DynamicObject& near_enemy = make(kFighter, 1000);
        me.order = c.order;
        me.manoeuvre = c.manoeuvre;
        if (c.with_attack_target) {
            // The target already held is the far one at 5000, with another enemy at 1000. A review
            // that simply took the nearest would therefore fail the last row.
            me.attack_target = &far_enemy;
            me.order_target_set(&far_enemy);
        }
        me.ai_update();
        EXPECT_EQ(me.order, c.want_order) << c.what;
        EXPECT_EQ(me.manoeuvre, c.want_manoeuvre) << c.what;
        // Three outcomes: searching rows take the enemy at 1000, the strike row keeps the one at
        // 5000, and resting or staying rows end with no order target at all.
        if (c.want_target) EXPECT_EQ(me.order_target, &near_enemy) << c.what;
        else if (c.with_attack_target) EXPECT_EQ(me.order_target, &far_enemy) << c.what;
        else EXPECT_EQ(me.order_target, nullptr) << c.what;
    }
}

TEST_F(Pilots, AStrikeOnATowedTargetTurnsToSearchAndADeadOrderTargetIsLetGo) {
    DynamicObject& me = envoy(kFighter, 0);
    DynamicObject& towed = make(kFighter, 1000);
    DynamicObject& tug = envoy(kUnarmed, 1200);
    DynamicObject& free_enemy = make(kFighter, 3000);
    // The tug is a fellow envoy, so the towed craft remains an enemy by caste and it is the tow
    // that disqualifies it. The search then passes over it at 1000 and takes the free enemy at
    // 3000.
    towed.towed_by = &tug;
    me.order = kOrderStrike;
    me.attack_target = &towed;
    me.order_target_set(&towed);
    me.ai_update();
    EXPECT_EQ(me.order, kOrderSad);
    EXPECT_EQ(me.attack_target, nullptr) << "the towed craft is dropped";
    EXPECT_EQ(me.order_target, &free_enemy);

    // The first scene is still in the region. The exploding craft at 300 and the one on tow at
    // 1000 are both passed over, so the enemy at 3000 is again the nearest that counts.
    DynamicObject& hunter = envoy(kFighter, 0);
    DynamicObject& dead = make(kFighter, 300);
    dead.life_state = kLifeExploding;
    hunter.order = kOrderSad;
    hunter.attack_target = &dead;
    hunter.order_target_set(&dead);
    hunter.ai_update();
    EXPECT_EQ(hunter.attack_target, nullptr);
    // The lost attack target resets the order to none, yet the same update already picks the next
    // order target.
    EXPECT_EQ(hunter.order, kOrderNone);
    EXPECT_EQ(hunter.order_target, &free_enemy) << "the nearest live enemy is taken next";
}

TEST_F(Pilots, WalkersPauseTurnAndWalkOnButNeverAttack) {
    DynamicObject& w = envoy(kWalker, 0);
    // An enemy well within reach, there to show that the armed walker still ends the cycle without
    // an order target.
    make(kFighter, 100);
    w.manoeuvre = kManWalkAhead;
    // Each update moves the cycle on by one state: ahead, pause, a turn to either side, then ahead
    // again.
    w.ai_update();
    EXPECT_EQ(w.manoeuvre, kManWalkPause);
    w.ai_update();
    EXPECT_TRUE(w.manoeuvre == kManWalkTurnLeft || w.manoeuvre == kManWalkTurnRight) << int(w.manoeuvre);
    w.ai_update();
    EXPECT_EQ(w.manoeuvre, kManWalkAhead);
    EXPECT_EQ(w.order_target, nullptr);
    for (uint8_t m : {kManWalkRevBack, kManWalkRevLeft, kManWalkRevRight}) {
        w.manoeuvre = m;
        w.ai_update();
        EXPECT_EQ(w.manoeuvre, kManWalkAhead) << int(m);
    }
    // Backing away: a walking state turns to one of the reversing states for 2.5 s; a reversing
    // one pauses.
    w.manoeuvre = kManWalkAhead;
    w.walk_speed = 3;
    w.walk_reverse();
    // The side is chosen at random, so the test accepts the whole run of reversing states; this
    // relies on their values being consecutive from back to right.
    EXPECT_GE(w.manoeuvre, kManWalkRevBack);
    EXPECT_LE(w.manoeuvre, kManWalkRevRight);
    EXPECT_EQ(w.walk_speed, 0);
    EXPECT_EQ(w.retarget_time, 2500);
    w.walk_reverse();
    EXPECT_EQ(w.manoeuvre, kManWalkPause);
    // Pursuit is not a walking state, so walk_reverse must leave it alone.
    w.manoeuvre = kManPursue;
    w.walk_reverse();
    EXPECT_EQ(w.manoeuvre, kManPursue);
}

TEST_F(Pilots, ComputerCraftRepairTheirHullByTypeCode) {
    // Hull points expected from one update for each type code. From 97 of 100, a gain of 1 gives
    // 98, while a gain of 5 would give 102 and is capped at 100.
    struct Case {
        int16_t type;
        int gain;
    } cases[] = {{21, 1}, {23, 1}, {22, 0}, {24, 5}, {25, 5}, {26, 5}, {20, 0}};
    for (const Case& c : cases) {
        object_data()[kUnarmed].type_code = c.type;
        DynamicObject& o = envoy(kUnarmed, 0);
        // The hold order stays put in the review, so the update changes nothing but what the
        // repair is meant to change.
        o.order = kOrderHold;
        o.hull_max = 100;
        o.hull = 97;
        o.ai_update();
        EXPECT_EQ(o.hull, std::min(100, 97 + c.gain)) << c.type;
    }
}

// ---- Targets ----

TEST_F(Pilots, NearestTargetFiltersLeaveOnlyFreeEnemies) {
    DynamicObject& me = envoy(kFighter, 0);
    envoy(kFighter, 100);  // a friend
    make(kMissile, 150);   // never a target
    DynamicObject& towed = make(kFighter, 200);
    towed.towed_by = &me;
    DynamicObject& dying = make(kFighter, 250);
    dying.life_state = kLifeExploding;
    // Range 0 sets no limit and flags 0 ask for no special target. The friend, the missile, the
    // towed craft and the exploding one are each ruled out for a different reason, leaving
    // nothing.
    EXPECT_EQ(target_find_nearest(me, &me, 0, 0), nullptr);
    DynamicObject& enemy = make(kFighter, 3000);
    EXPECT_EQ(target_find_nearest(me, &me, 0, 0), &enemy);
    EXPECT_EQ(target_find_nearest(me, &me, 2000, 0), nullptr) << "out of range";
    // On a planet surface nothing beyond 250000 counts.
    enemy.position.x = 260000;
    // A nonzero surface marks the region as a planet surface. The enemy at 260000 is then past the
    // limit, and it is found again once surface returns to 0, so the limit does not apply in
    // space.
    space.surface = 7;
    EXPECT_EQ(target_find_nearest(me, &me, 0, 0), nullptr);
    space.surface = 0;
    EXPECT_EQ(target_find_nearest(me, &me, 0, 0), &enemy);
}

TEST_F(Pilots, NearestTargetFlagsAskWhoTheEnemyIsAfter) {
    DynamicObject& me = envoy(kFighter, 0);
    DynamicObject& friend_craft = envoy(kFighter, 500);
    DynamicObject& at_me = make(kFighter, 4000);
    DynamicObject& at_friend = make(kFighter, 3000);
    make(kFighter, 1000);  // after nobody
    // Both marked enemies are farther away than the idle one at 1000, so a search that ignored the
    // flags would return the wrong craft.
    at_me.order_target_set(&me);
    at_friend.order_target_set(&friend_craft);
    // The second argument is the craft being protected: this flag accepts enemies whose order
    // target is that reference, while the searcher flag below accepts those after the searching
    // craft itself.
    EXPECT_EQ(target_find_nearest(me, &friend_craft, 0, kFindTargetsReference), &at_friend);
    EXPECT_EQ(target_find_nearest(me, &me, 0, kFindTargetsSearcher), &at_me);
    // An escort defends its leader: it goes for the leader's attacker first.
    me.order = kOrderEscort;
    me.leader = &friend_craft;
    me.ai_update();
    // The attacker of the leader at 3000 is preferred to the idle enemy at 1000 and to the
    // escort's own attacker at 4000.
    EXPECT_EQ(me.order_target, &at_friend);
    EXPECT_EQ(me.attack_target, &at_friend);
    EXPECT_EQ(me.manoeuvre, kManPursue);
}

TEST_F(Pilots, ContactListIsNearestFirstAndKeepsTheEarlierOfEqualDistances) {
    DynamicObject& me = envoy(kStation, 0);
    me.contact_capacity = 3;
    DynamicObject& a = make(kFighter, 300);
    DynamicObject& b = make(kFighter, -300);  // as near as a, listed later
    DynamicObject& c = make(kFighter, 100);
    make(kFighter, 900);  // drops out of a list of three
    DynamicObject& cloaked_friend = envoy(kFighter, 50);
    // At distance 50 it would head the list if the tow did not exclude it.
    cloaked_friend.towed_by = &me;  // towed objects are not listed
    me.target_list_update();
    // Of the candidates at 100, 300, 300 and 900 the capacity of 3 cuts the last. The tie at 300
    // is settled by list order, and the sign of x does not matter.
    ASSERT_EQ(me.contacts.size(), 3u);
    EXPECT_EQ(me.contacts[0], &c);
    EXPECT_EQ(me.contacts[1], &a);
    EXPECT_EQ(me.contacts[2], &b);
}

// ---- Breaking off and successors ----

TEST_F(Pilots, AnIdleSearcherWithoutHomeFleesAndOneWithAHomeBreaksOff) {
    DynamicObject& carrier = envoy(kStation, 0);
    carrier.bays.resize(2);
    carrier.fighter_count = 2;
    DynamicObject& f = envoy(kFighter, 1000);
    f.home = &carrier;
    carrier.bays[1].state = 1;
    // The bay names the craft that is out. With no enemy in the region, the update sends the craft
    // home and moves its bay from state 1 to 2.
    carrier.bays[1].craft = &f;
    f.ai_update();
    EXPECT_EQ(carrier.bays[1].state, 2) << "returning";
    EXPECT_EQ(f.order, kOrderDock);
    EXPECT_EQ(f.order_target, &carrier);

    // No home is set, so with nothing to attack it is ordered to leave the region instead of to
    // dock.
    DynamicObject& lone = envoy(kFighter, 2000);
    lone.ai_update();
    EXPECT_EQ(lone.order, kOrderLeave);
    EXPECT_EQ(lone.manoeuvre, kManCollide);
}

TEST_F(Pilots, TheSuccessorIsTheFirstEscortUnlessALaterOneIsBetterPlaced) {
    // A row varies the later escort against a first one of integrity 60 and type code 22. The
    // later one takes over when its integrity is equal or lower, its type code is not lower and it
    // is in the same region; failing one of these leaves the first in place.
    struct Case {
        const char* what;
        int16_t first_integrity, later_integrity;
        int16_t later_type;
        bool later_elsewhere;
        bool later_wins;
    } cases[] = {
        {"equal escorts: the later one", 60, 60, 22, false, true},
        {"a weaker later one", 60, 40, 22, false, true},
        {"a healthier later one loses", 60, 100, 22, false, false},
        {"a lower type code loses", 60, 60, 20, false, false},
        {"outside the region loses", 60, 60, 22, true, false},
    };
    RegionRecord elsewhere;
    region_record_clear(elsewhere);
    for (const Case& c : cases) {
        objects.clear();
        region_record_clear(space);
        DynamicObject& boss = envoy(kFighter, 0);
        DynamicObject& victim = make(kFighter, 900);
        DynamicObject& first = envoy(kFighter, 100);
        DynamicObject& later = envoy(kFighter, 200);
        first.integrity = c.first_integrity;
        later.integrity = c.later_integrity;
        object_data()[kUnarmed].type_code = c.later_type;
        // Points this one craft at another table entry, so the lower type code does not also
        // change the first escort, which keeps the fighter entry.
        if (c.later_type != 22) later.object_data = later.object_data_p = &object_data()[kUnarmed];
        // Just the region pointer changes; the craft stays linked in space's list, so it must be
        // rejected by that pointer and not by being absent from the list.
        if (c.later_elsewhere) later.region = &elsewhere;
        DynamicObject& hunter = make(kFighter, 800);
        first.leader = later.leader = &boss;
        hunter.attack_target = &boss;
        boss.attack_target = &victim;
        boss.order_target_set(&victim);
        boss.order = kOrderStrike;
        // The heir takes over the order and both targets, the remaining escort gets the heir as
        // leader, and an enemy that was attacking the old leader now attacks the heir.
        boss.wingman_promote();
        DynamicObject& heir = c.later_wins ? later : first;
        DynamicObject& other = c.later_wins ? first : later;
        EXPECT_EQ(heir.order, kOrderStrike) << c.what;
        EXPECT_EQ(heir.attack_target, &victim) << c.what;
        EXPECT_EQ(heir.order_target, &victim) << c.what;
        EXPECT_EQ(other.leader, &heir) << c.what;
        EXPECT_EQ(hunter.attack_target, &heir) << c.what;
    }
}

// ---- Stores and resupply ----

TEST_F(Pilots, StoresMergeSaturatesAndKeepsAtMost255Kinds) {
    DynamicObject& a = envoy(kUnarmed, 0);
    DynamicObject& b = envoy(kUnarmed, 0);
    a.stores = {{5, 30000}, {7, 1}};
    b.stores = {{5, 30000}, {2, 4}};
    // The scratch table is shared and indexed by store kind, so it must be cleared before a merge
    // or leftovers would be counted in.
    stores_scratch_clear();
    stores_add_to_scratch(a);
    stores_add_to_scratch(b);
    // 30000 + 30000 = 60000 does not fit a signed 16-bit count, so the sum stops at 32767 instead
    // of wrapping.
    EXPECT_EQ(stores_scratch()[5], 32767);
    stores_from_scratch(a);
    ASSERT_EQ(a.store_count, 3);
    // The list is rebuilt by walking the kinds upwards, so it comes out sorted by kind whatever
    // the order of the sources.
    EXPECT_EQ(a.stores[0].kind, 2);
    EXPECT_EQ(a.stores[1].kind, 5);
    EXPECT_EQ(a.stores[2].kind, 7);

    stores_scratch_clear();
    for (int k = 0; k < 300; ++k) stores_scratch()[static_cast<size_t>(k)] = 1;
    // 300 kinds are present but the list stops at 255 entries, which keeps kinds 0 to 254 and
    // drops the higher ones.
    stores_from_scratch(b);
    EXPECT_EQ(b.store_count, 255);
    EXPECT_EQ(b.stores.back().kind, 254);

    // Both ends are inclusive, and first_cleared of -1 means that nothing is cleared. 386 to 500
    // is cut off after 402, a negative start or a reversed range does nothing, and 0 to 0 clears a
    // single kind.
    struct Range {
        int from, to, first_cleared, last_cleared;
    } ranges[] = {{386, 500, 386, 402}, {-1, 10, -1, -1}, {20, 10, -1, -1}, {0, 0, 0, 0}};
    for (const Range& r : ranges) {
        stores_scratch().fill(1);
        stores_scratch_clear_range(r.from, r.to);
        for (int k = 0; k < kStoreKinds; ++k)
            EXPECT_EQ(stores_scratch()[static_cast<size_t>(k)], k >= r.first_cleared && k <= r.last_cleared && r.first_cleared >= 0 ? 0 : 1)
                << r.from << ".." << r.to << " at " << k;
    }
    // Leaves the shared table empty for whichever test runs next.
    stores_scratch_clear();
}

TEST_F(Pilots, AComputerCollectorLeavesTheCrewItemsInThePod) {
    DynamicObject& collector = envoy(kUnarmed, 0);
    object_data()[kNone].type_code = 4;
    DynamicObject& pod = envoy(kNone, 10);
    collector.stores = {{3, 2}};
    // Kinds 386 and 402 are the two ends of the range that stays behind. Kind 3 is added to the
    // collector's own, 2 + 5 = 7, and kind 100 moves over as a new entry.
    pod.stores = {{3, 5}, {100, 1}, {386, 2}, {402, 1}};
    // PlayerCraft is null from SetUp, so the collector is not the player's craft.
    cargo_take_from(collector, &pod);
    ASSERT_EQ(collector.store_count, 2);
    EXPECT_EQ(collector.stores[0].kind, 3);
    EXPECT_EQ(collector.stores[0].count, 7);
    EXPECT_EQ(collector.stores[1].kind, 100);
    ASSERT_EQ(pod.store_count, 2);
    EXPECT_EQ(pod.stores[0].kind, 386);
    EXPECT_EQ(pod.stores[1].kind, 402);
    EXPECT_EQ(pod.life_state, kLifeVanished) << "a type 4 pod vanishes once collected";
}

TEST_F(Pilots, AResupplyReadiesLostBaysAndRefillsTheObject) {
    DynamicObject& c = envoy(kStation, 0);
    c.bays.resize(3);
    // State 4 is a lost bay and becomes ready at once with its time cleared. States 3 and 1 must
    // come through unchanged.
    c.bays[0].state = 4;
    c.bays[0].ready_time = 9000;
    c.bays[1].state = 3;
    c.bays[1].ready_time = 9000;
    c.bays[2].state = 1;
    c.fighters_ready();
    EXPECT_EQ(c.bays[0].state, 0);
    EXPECT_EQ(c.bays[0].ready_time, 0);
    EXPECT_EQ(c.bays[1].state, 3) << "docked bays wait for their time";
    EXPECT_EQ(c.bays[2].state, 1);
    c.shield_max = 50;
    c.hull_max = 70;
    // System levels are percentages here: the refill brings 3 back to 100, as it does
    // integrity_low.
    c.system_level[2] = 3;
    c.damage_flags = 1;
    c.integrity_low = 9;
    c.supplies_refill();
    EXPECT_EQ(c.shield, 50);
    EXPECT_EQ(c.hull, 70);
    EXPECT_EQ(c.system_level[2], 100);
    EXPECT_EQ(c.damage_flags, 0);
    EXPECT_EQ(c.integrity_low, 100);
}

// ---- Random offsets and fighter kinds ----

TEST_F(Pilots, OffsetLengthsStepEvenlyBetweenTheirBounds) {
    iam_init();
    for (int i = 0; i < 200; ++i) {
        const Vector3d d = random_direction();
        EXPECT_NEAR(vec3d_length(d), 1.0, 1e-6);
        const double len = vec3d_length(random_offset_vector(5.0f, 500.0f, 100));
        // 100 steps between 5 and 500 are (500 - 5) / 100 = 4.95 apart, so this recovers the step
        // number, which must be whole. The highest is 99, giving 5 + 99 * 4.95 = 495.05; the upper
        // bound itself is not reached.
        const double step = (len - 5.0) / 4.95;
        EXPECT_GE(len, 5.0 - 1e-6);
        EXPECT_LE(len, 495.05 + 1e-4);
        EXPECT_NEAR(step, std::round(step), 1e-4) << len;  // unit directions are single precision
    }
    // A step count of 0 must not be divided by; the length is then simply the lower bound.
    EXPECT_NEAR(vec3d_length(random_offset_vector(7.0f, 9.0f, 0)), 7.0, 1e-6) << "no steps: the minimum";
}

TEST_F(Pilots, FighterKindsStayInsideTheFighterRange) {
    // Fighters are the entries of type code 22 less the ejection seat at 6, so the range runs from
    // 2 to 4. Replacing the whole table is possible here because no craft points into it.
    std::vector<ObjectData> data(8);
    std::vector<ObjectKindName> names(8);
    for (int k : {2, 3, 4, 6}) data[static_cast<size_t>(k)].type_code = 22;
    data[6].type_code = 22;
    names[6].model_file = "ejectseat1.3d";  // ejection seats are not fighters
    object_data() = data;
    object_kind_names() = names;
    iam_init();
    EXPECT_EQ(fighter_kind_first(), 2);
    EXPECT_EQ(fighter_kind_last(), 4);
    for (int level = 0; level <= 11; ++level)
        for (int i = 0; i < 50; ++i) {
            // The pick is random, hence 50 draws per level. Below level 8 the result is fixed at
            // the last kind, while from 8 on any kind from 2 to 4 is accepted.
            const int k = fighter_kind_pick(level);
            EXPECT_GE(k, 2) << level;
            EXPECT_LE(k, 4) << level;
            if (level < 8) EXPECT_EQ(k, 4) << level;  // low levels reach only the last kinds
        }
}

// ---- Wing generation ----

TEST_F(Pilots, WingGeneratorsRetryEveryMinuteInAFullRegionAndRequeueAfterNothing) {
    testsupport::galaxy_load({testsupport::region_with_stations("nulspace", {}),
                              testsupport::region_with_stations("TESTZ", {{0.0, 0.0, 0.0}})});
    RegionRecord* r = region_at(1);
    ASSERT_NE(r, nullptr);
    WingGenerator g;
    g.region = 1;
    g.period = 7;
    g.chance = 65535;
    // Selects the class parsed below, which lists no kinds, so the generator has nothing to build
    // and can only queue its next attempt.
    g.class_position = 0;  // an abstract class without kinds
    class_parse(class_file_write({{"EMPTY", 1, 0, {}, {}}}), "objclass.dat");
    EventNode* queue = nullptr;
    // Sets the current queue aside, so that the head of event_queue can only be an event queued by
    // this test; it is swapped back at the end.
    std::swap(queue, event_queue);
    const int32_t now = event_time_now();
    wing_generate(&g);
    ASSERT_NE(event_queue, nullptr);
    EXPECT_EQ(event_queue->due, now + 7) << "nothing made, next attempt a period on";
    std::vector<std::unique_ptr<DynamicObject>> crowd;
    // 17 dynamic craft are enough for the generator to treat the region as full.
    for (int i = 0; i < 17; ++i) {
        crowd.push_back(std::make_unique<DynamicObject>());
        crowd.back()->Construct(r, kFighter, nullptr, 0, 0);
        crowd.back()->flags |= kFlagDynamic;
        region_object_insert(*r, crowd.back().get(), nullptr);
    }
    wing_generate(&g);
    // The event at now + 7 from the first call is still queued. The new one is due sooner and so
    // stands at the head.
    EXPECT_EQ(event_queue->due, now + 1) << "a full region tries again in a minute";
    events_free(event_queue);
    std::swap(queue, event_queue);
    // The crowd vector owns these craft, so they are unlinked before the world is freed and its
    // regions go.
    r->objects = r->objects_tail = nullptr;
    testsupport::world_free();
    class_free();
}

}  // namespace
