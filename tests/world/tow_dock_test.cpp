// Docking, towing, capture and the area tasks: what a docking does to bays, crews, towed objects
// and supply runs, the tow checks, the tow setter, a capture's change of side, and the steps of
// patrols, minelaying and sweeps.
#include <gtest/gtest.h>

#include <memory>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/random.h"
#include "flight_fixture.h"
#include "player/player.h"
#include "regions/events.h"
#include "regions/region.h"
#include "support/gamefix.h"
#include "world/alliance.h"
#include "world/tow_dock.h"

using namespace flight_fixture;
using testsupport::CapturedLog;

namespace {

// A world with a live region, alliances at their start and the game clock at minute 1000.
struct DockWorld : World {
    // Prepares the globals that the tested code reads: this region is the only live one, the
    // random numbers start from a fixed seed so that a run repeats, and there is no player craft.
    // Minute 1000 is the base of the expected ready and due times in the tests.
    DockWorld() {
        alliance_init();
        race_matrix_fixed();
        kvl::srand(5);
        Clock = FrameClock{};
        Clock.game_minutes = 1000;
        PlayerCraft = nullptr;
        region_live_head() = &region;
        region.next_live = nullptr;
    }
    // Undoes the global links before the region goes away: the live head would otherwise name a
    // destroyed region, and events queued by a docking would still name its objects in the next
    // test.
    ~DockWorld() {
        region.objects = nullptr;
        region.structures.clear();
        region_live_head() = nullptr;
        while (EventNode* e = event_queue) {
            event_queue = e->next;
            delete e;
        }
    }
    // A craft linked into the region's object list.
    DynamicObject& linked(const ObjectData& kind, Vector3d at = {}, float radius = 50.0f) {
        DynamicObject& o = craft(kind, at, radius);
        // Puts the craft at the front, so the region's list runs in the reverse order of creation.
        o.next = region.objects;
        region.objects = &o;
        return o;
    }
};

// The leading 4 is the number SweepTakesTheNearestOfItsType puts in order_param to look for cargo
// pods.
ObjectData pod_kind() { return kind_of(4, 0, 0, 0, 0, 0.0f, 0, 0, 0, 100, 0.0f); }

// ---- Docking ----

TEST(DockWith, HostBayIsFreedAndReadiesByTheCraftsDamage) {
    DockWorld w;
    DynamicObject& carrier = w.linked(station_kind());
    carrier.bays.resize(3);
    ObjectData fk = fighter_kind();
    DynamicObject& f = w.linked(fk, {1000, 0, 0});
    // Written through the craft's own pointer, so that the turnaround reaches the data the docking
    // reads whether or not craft() made a copy of fk.
    const_cast<ObjectData*>(f.object_data)->bay_turnaround = 240000;
    carrier.bays[1].craft = &f;
    f.home = &carrier;
    f.order_target_set(&carrier);  // its destination is its carrier
    f.integrity = 60;
    f.dock_time = 0;
    CapturedLog log(1);
    f.dock_with(&carrier);
    EXPECT_EQ(carrier.bays[1].craft, nullptr);
    // The freed bay is left in state 3 with a ready_time, which is a minute of the game clock and
    // not a duration. A hostile capture leaves state 4 instead.
    EXPECT_EQ(carrier.bays[1].state, 3);
    // 240000 x (120 - 60) / 120000 = 120 minutes.
    EXPECT_EQ(carrier.bays[1].ready_time, 1000 + 120);
    EXPECT_TRUE(log.has("attempting dock with"));
    EXPECT_TRUE(log.has("fighter 1 docked (ready in 120 minutes)"));
    EXPECT_EQ(f.life_state, kLifeVanished);  // dock time 0: gone
}

TEST(DockWith, DockTimeDecidesBetweenVanishingAndHolding) {
    struct Case { int16_t slot; int16_t host_slot; int32_t dock_time; int8_t life; int32_t hold; };
    // A dock time of 0 means gone at once, a positive one is copied to hold_time, and -1 holds for
    // good. The last row would be held by its -1, but both sides have fleet slots and that comes
    // first.
    const Case cases[] = {
        {-1, -1, 0, kLifeVanished, 0},
        {-1, -1, -1, kLifeHeld, 0x7fffffff},  // held for good: the largest int32
        {-1, -1, 5000, kLifeHeld, 5000},
        {49, 0, -1, kLifeVanished, 0},  // two fleet objects: always gone
    };
    for (const Case& c : cases) {
        DockWorld w;
        DynamicObject& host = w.linked(station_kind());
        host.craft_slot = c.host_slot;
        DynamicObject& o = w.linked(freighter_kind(), {500, 0, 0});
        o.craft_slot = c.slot;
        o.dock_time = c.dock_time;
        o.dock_with(&host);
        EXPECT_EQ(o.life_state, c.life) << c.dock_time << " slot " << c.slot;
        if (c.life == kLifeHeld) {
            EXPECT_EQ(o.hold_time, c.hold);
            // The dock time is used up: it returns to -1 while hold_time carries the wait, 5000 in
            // the third case.
            EXPECT_EQ(o.dock_time, -1);
        }
    }
}

TEST(DockWith, AnObjectThatIsNotLiveIsRejected) {
    DockWorld w;
    DynamicObject& host = w.linked(station_kind());
    DynamicObject& o = w.linked(freighter_kind());
    o.life_state = kLifeExploding;
    // With 0 an accepted docking would make the object vanish, so finding it still exploding
    // afterwards proves the refusal.
    o.dock_time = 0;
    CapturedLog log(1);
    o.dock_with(&host);
    EXPECT_TRUE(log.has("is not operational"));
    EXPECT_EQ(o.life_state, kLifeExploding);
}

TEST(DockWith, TheTowedObjectDocksToo) {
    DockWorld w;
    DynamicObject& host = w.linked(station_kind());
    DynamicObject& tug = w.linked(freighter_kind());
    DynamicObject& towed = w.linked(freighter_kind());
    tug.tow_target = &towed;
    towed.towed_by = &tug;
    // Each craft docks by its own dock time: the tug's -1 gets it held, the towed one's 0 makes it
    // vanish. The tow link is dropped on both sides.
    tug.dock_time = -1;
    towed.dock_time = 0;
    tug.dock_with(&host);
    EXPECT_EQ(tug.tow_target, nullptr);
    EXPECT_EQ(towed.towed_by, nullptr);
    EXPECT_EQ(tug.life_state, kLifeHeld);
    EXPECT_EQ(towed.life_state, kLifeVanished);
}

TEST(DockWith, ASupplyRunQueuesTheResupplyAndHandsOverItsStores) {
    DockWorld w;
    DynamicObject& host = w.linked(station_kind());
    host.stores = {{7, 1}};
    DynamicObject& o = w.linked(freighter_kind());
    o.stores = {{3, 4}, {5, 2}};
    // Two requests in one word: the docking queues a resupply event that carries 0x01, and 0x10
    // hands over the stores, as the next test shows with 0x10 alone. The word is cleared once both
    // are done.
    o.order_param = 0x01 | 0x10;
    o.dock_time = 0;
    o.dock_with(&host);
    ASSERT_NE(event_queue, nullptr);
    EXPECT_EQ(event_queue->type, kEventResupply);
    EXPECT_EQ(event_queue->object, &host);
    EXPECT_EQ(event_queue->due, 1005);
    EXPECT_EQ(event_queue->flags, 0x01);
    ASSERT_EQ(host.stores.size(), 3u);  // its own and the carrier's
    // Index 0 is the host's own {7, 1}; the carrier's {3, 4} and {5, 2} follow in their old order.
    EXPECT_EQ(host.stores[2].kind, 5);
    EXPECT_TRUE(o.stores.empty());
    EXPECT_EQ(o.order_param, 0);
}

// The counts follow the lists (the saved game writes count entries); a host list never grows past
// the 255 entries its count holds, and what does not fit stays with the carrier.
TEST(DockWith, ASupplyRunKeepsBothStoreCountsWithTheirLists) {
    struct Case { size_t host_has, carried, host_gets, left; };
    // With 250 and 10 there is room for 255 - 250 = 5 entries: kinds 100 to 104 move, 105 to 109
    // stay, and the carrier's count drops to 5. A full host takes none, and an empty one can take
    // 255 at once.
    const Case cases[] = {
        {1, 2, 3, 0},
        {0, 0, 0, 0},
        {250, 10, 255, 5},
        {255, 3, 255, 3},
        {0, 255, 255, 0},
    };
    for (const Case& c : cases) {
        DockWorld w;
        DynamicObject& host = w.linked(station_kind());
        host.stores.assign(c.host_has, StoreEntry{7, 1});
        host.store_count = static_cast<uint8_t>(c.host_has);
        DynamicObject& o = w.linked(freighter_kind());
        o.stores.clear();
        for (size_t i = 0; i < c.carried; ++i) o.stores.push_back({static_cast<int16_t>(100 + i), 2});
        o.store_count = static_cast<uint8_t>(c.carried);
        o.order_param = 0x10;
        o.dock_time = -1;
        CapturedLog log(1);
        o.dock_with(&host);
        ASSERT_EQ(host.stores.size(), c.host_gets) << c.host_has << "+" << c.carried;
        EXPECT_EQ(host.store_count, c.host_gets);
        ASSERT_EQ(o.stores.size(), c.left);
        EXPECT_EQ(o.store_count, c.left);
        EXPECT_EQ(log.has("has no room for"), c.left > 0) << log.text();
        // The first carried entries moved, in order; the rest are the carrier's last ones.
        if (c.host_gets > c.host_has) {
            EXPECT_EQ(host.stores[c.host_has].kind, 100);
        }
        if (c.left) {
            EXPECT_EQ(o.stores.back().kind, 100 + c.carried - 1);
        }
    }
}

TEST(DockWith, ACivilianCraftWithoutABayResuppliesTheStationsPlanet) {
    DockWorld w;
    // A freighter kind with a large radius serves as the planet; what makes it one for the
    // resupply is the structure of kind 1 that names it.
    DynamicObject& planet = w.linked(freighter_kind(), {0, 0, 0}, 5000);
    StaticStructure body;
    body.kind = 1;
    body.name = "NOWHERE-IN-PARTICULAR";
    body.object = &planet;
    w.region.structures.push_back(body);
    DynamicObject& station = w.linked(station_kind(), {0, 0, 10000});
    // The name to restock is found in steps: the station's orbit_center, then the structure whose
    // object that is, then that structure's name.
    station.orbit_center = &planet;
    DynamicObject& trader = w.linked(freighter_kind(), {0, 0, 11000});  // type code 21
    trader.caste = kCasteTrader;
    trader.order_target_set(&station);
    trader.dock_time = 0;
    CapturedLog log(1);
    trader.dock_with(&station);
    // Without the front end's named entities the planet is not found and nothing restocks.
    EXPECT_TRUE(log.has("Resupply failed to find planet NOWHERE-IN-PARTICULAR")) << log.text();
    EXPECT_TRUE(log.has("orbits the structure \"NOWHERE-IN-PARTICULAR\", a name no planet, station or starbase of the "
                        "navigation chart has"))
        << log.text();

    // A station that orbits nothing names no planet; the log says what its script lacks.
    DynamicObject& depot = w.linked(station_kind(), {0, 0, 20000});
    // The depot's orbit_center is never set, so the search stops at its first step and the message
    // carries no name.
    DynamicObject& second = w.linked(freighter_kind(), {0, 0, 21000});
    second.caste = kCasteTrader;
    second.order_target_set(&depot);
    second.dock_time = 0;
    CapturedLog log2(1);
    second.dock_with(&depot);
    EXPECT_TRUE(log2.has("Resupply failed to find planet \n")) << log2.text();
    EXPECT_TRUE(log2.has("orbits nothing: a resupplied station needs an orbit centre")) << log2.text();
}

TEST(DockWith, APersonJoinsAShuttlesCrewOrHaltsWhenItIsFull) {
    DockWorld w;
    PlayerRecord player;
    player.CreateCrew();
    // The crew code works on the global player record gamer. It points at a local one during the
    // test and has to be put back at the end.
    PlayerRecord* keep = gamer;
    gamer = &player;
    DynamicObject& shuttle = w.linked(freighter_kind());
    // Third shuttle, number 2 from zero: a person aboard it has duty 842 + 2 = 844.
    shuttle.craft_slot = kSlotFirstShuttle + 2;
    DynamicObject& person = w.linked(freighter_kind());
    person.crew_index = 40;
    person.dock_time = -1;
    person.dock_with(&shuttle);
    EXPECT_EQ(player.GetCrewDuty(40), 842 + 2);
    EXPECT_EQ(person.life_state, kLifeHeld);
    // Twenty aboard: the next one halts outside.
    for (int m = 77; m < 97; ++m) player.SetCrewDuty(m, 842 + 2);
    // Places count from zero, so 19 is the twentieth; 255 would mean that nobody holds it.
    ASSERT_NE(player.FindShuttleCrew(2, 19), 255);
    DynamicObject& late = w.linked(freighter_kind());
    late.crew_index = 100;
    late.order = kOrderDock;
    late.dock_time = -1;
    late.dock_with(&shuttle);
    EXPECT_NE(player.GetCrewDuty(100), 842 + 2);
    EXPECT_EQ(late.order, kOrderHold);
    EXPECT_EQ(late.life_state, kLifeLive);
    gamer = keep;
}

// ---- Towing ----

TEST(DockTowCheck, AShuttleTowingAFighterMayDockButNotWithACargoPod) {
    DockWorld w;
    DynamicObject& cc = w.linked(freighter_kind());
    cc.craft_slot = kSlotCommandCraft;
    DynamicObject& shuttle = w.linked(freighter_kind());
    shuttle.craft_slot = kSlotFirstShuttle;
    DynamicObject& fighter = w.linked(fighter_kind());
    fighter.craft_slot = 3;
    DynamicObject& pod = w.linked(pod_kind());

    shuttle.tow_target = &fighter;
    fighter.towed_by = &shuttle;
    EXPECT_TRUE(shuttle.dock_tow_check(&cc));

    fighter.towed_by = nullptr;
    shuttle.tow_target = &pod;
    pod.towed_by = &shuttle;
    CapturedLog log(1);
    // A refusal has a side effect: the shuttle's order becomes an escort of the command craft, so
    // its former order is gone.
    EXPECT_FALSE(shuttle.dock_tow_check(&cc));
    EXPECT_TRUE(log.has("SC-1 Cannot dock while towing")) << log.text();
    EXPECT_EQ(shuttle.order, kOrderEscort);  // it escorts the command craft instead
    EXPECT_EQ(shuttle.leader, &cc);

    // Other hosts and other craft are never refused.
    DynamicObject& station = w.linked(station_kind());
    EXPECT_TRUE(shuttle.dock_tow_check(&station));
    // The craft slot decides: the fighter in slot 3 pulls the same pod to the same host and is let
    // through.
    fighter.tow_target = &pod;
    EXPECT_TRUE(fighter.dock_tow_check(&cc));
}

TEST(TowDeliveryOk, NeedsALiveUnslottedNonCargoTowAndAFriendlyReceiver) {
    DockWorld w;
    DynamicObject& tug = w.linked(freighter_kind());
    DynamicObject& towed = w.linked(freighter_kind());
    DynamicObject& receiver = w.linked(station_kind());
    DynamicObject& pod = w.linked(pod_kind());
    // Sets both ends of the tow, which the check compares. It does not unhook an earlier tow, so
    // towed still names the tug after link(pod).
    auto link = [&](DynamicObject& t) {
        tug.tow_target = &t;
        t.towed_by = &tug;
    };
    link(towed);
    EXPECT_TRUE(DynamicObject::tow_delivery_ok(&tug, &towed, &receiver));
    EXPECT_FALSE(DynamicObject::tow_delivery_ok(&tug, &towed, &tug));     // the three differ
    EXPECT_FALSE(DynamicObject::tow_delivery_ok(&tug, &towed, &towed));
    EXPECT_FALSE(DynamicObject::tow_delivery_ok(&tug, &towed, nullptr));
    towed.craft_slot = 5;
    EXPECT_FALSE(DynamicObject::tow_delivery_ok(&tug, &towed, &receiver));  // a fleet craft
    // Each refusal is undone before the next is tried, so that a single reason is at work each
    // time.
    towed.craft_slot = -1;
    towed.life_state = kLifeHeld;
    EXPECT_FALSE(DynamicObject::tow_delivery_ok(&tug, &towed, &receiver));
    towed.life_state = kLifeLive;
    tug.relation_add(&receiver, 1);
    EXPECT_FALSE(DynamicObject::tow_delivery_ok(&tug, &towed, &receiver));  // hostile receiver
    tug.relations.clear();
    receiver.relations.clear();
    link(pod);
    EXPECT_FALSE(DynamicObject::tow_delivery_ok(&tug, &pod, &receiver));  // cargo is collected
    tug.tow_target = &towed;  // towed no longer names the tug
    towed.towed_by = nullptr;
    EXPECT_FALSE(DynamicObject::tow_delivery_ok(&tug, &towed, &receiver));
}

TEST(TowStart, SetsTheTowByWhatIsAlreadyTowed) {
    DockWorld w;
    DynamicObject& tug = w.linked(freighter_kind());
    DynamicObject& x = w.linked(freighter_kind());
    DynamicObject& z = w.linked(station_kind());

    tug.tow_start(&tug, 3, 3, &z);  // itself: nothing
    EXPECT_EQ(tug.order, kOrderNone);

    // The two numbers are packed into order_param, the first in the low half and the second from
    // bit 16: 3 and 2 give 3 + 131072 = 131075. The destination waits in tow_destination while the
    // tug flies to the object first.
    tug.tow_start(&x, 3, 2, &z);  // a fresh tow: pursue it
    EXPECT_EQ(tug.order, kOrderTow);
    EXPECT_EQ(tug.manoeuvre, kManPursue);
    EXPECT_EQ(tug.tow_target, &x);
    EXPECT_EQ(tug.attack_target, &x);
    EXPECT_EQ(tug.tow_destination, &z);
    EXPECT_EQ(tug.order_param, 3 | (2 << 16));

    // This back link tells tow_start that the object is hooked up, so the same call now sends the
    // tug to z. The arguments 3 and 2 are not packed this time; order_param becomes 65536.
    x.towed_by = &tug;  // hooked up: now to the destination
    tug.tow_start(&x, 3, 2, &z);
    EXPECT_EQ(tug.manoeuvre, kManCollide);
    EXPECT_EQ(tug.order_target, &z);
    EXPECT_EQ(tug.attack_target, nullptr);
    EXPECT_EQ(tug.order_param, 1 << 16);

    DynamicObject& y = w.linked(freighter_kind());
    // Taking a new object ends the old tow, and with no separate destination the parameter becomes
    // 2 + 65536 = 65538, not made from the two zeros.
    tug.tow_start(&y, 0, 0, &y);  // destination is the object: kept in tow
    EXPECT_EQ(x.towed_by, nullptr);  // the old tow forgets the tug
    EXPECT_EQ(tug.tow_destination, nullptr);
    EXPECT_EQ(tug.order_param, 2 | (1 << 16));

    // A null object clears the tow, the attack target and the order target together, so the tug
    // keeps no pointer to y.
    tug.tow_start(nullptr, 0, 0, nullptr);  // the end of the tow
    EXPECT_EQ(tug.tow_target, nullptr);
    EXPECT_EQ(tug.attack_target, nullptr);
    EXPECT_EQ(tug.order_target, nullptr);
}

// ---- Capture ----

TEST(Capture, TakesTheCaptorsSideAndIsForgottenByItsOldFriends) {
    DockWorld w;
    DynamicObject& victim = w.linked(freighter_kind());
    DynamicObject& captor = w.linked(fighter_kind());
    DynamicObject& friend_of_victim = w.linked(fighter_kind());
    DynamicObject& bay_craft = w.linked(fighter_kind());
    victim.race = 3;
    victim.caste = kCasteTrader;
    captor.race = 1;
    captor.caste = kCasteMilitary;
    friend_of_victim.race = 3;
    friend_of_victim.caste = kCasteTrader;
    // This relation makes the capture hostile, which is what strips the bays;
    // AFriendlyCaptureLeavesTheBaysAlone has the other outcome.
    captor.relation_add(&victim, 1);  // hostile capture
    friend_of_victim.relation_add(&captor, 1);
    friend_of_victim.home = &victim;
    friend_of_victim.contacts = {&victim, nullptr};
    friend_of_victim.order_target_set(&victim);
    victim.bays.resize(2);
    victim.bays[0].craft = &bay_craft;
    bay_craft.home = &victim;
    bay_craft.order = kOrderEscort;
    victim.integrity = 30;
    victim.integrity_low = 20;
    victim.damage_flags = kDamageNeutralised;
    // Contacts and turret aims at the captor would be aims at its own side after the capture, so
    // both must be cleared.
    victim.contacts = {&captor};
    victim.turrets.resize(1);
    victim.turrets[0].target = &captor;

    victim.capture(&captor);

    EXPECT_EQ(victim.race, 1);
    EXPECT_EQ(victim.caste, kCasteMilitary);
    EXPECT_EQ(victim.integrity_low, 100);
    EXPECT_EQ(victim.integrity, 30);  // not repaired
    EXPECT_EQ(victim.damage_flags, 0);
    EXPECT_EQ(victim.order_timer, 600000);
    EXPECT_TRUE(victim.relations.empty());
    EXPECT_EQ(victim.contacts[0], nullptr);
    EXPECT_EQ(victim.turrets[0].target, nullptr);
    // Its bay craft lose their home; the bay resupplies in 1800 minutes.
    EXPECT_EQ(bay_craft.home, nullptr);
    EXPECT_EQ(victim.bays[0].craft, nullptr);
    EXPECT_EQ(victim.bays[0].state, 4);
    EXPECT_EQ(victim.bays[0].ready_time, 1000 + 1800);
    // The captor no longer keeps a grudge; the old friend drops its links to it.
    EXPECT_EQ(captor.relation_find(&victim), nullptr);
    EXPECT_EQ(friend_of_victim.home, nullptr);
    EXPECT_EQ(friend_of_victim.contacts[0], nullptr);
    EXPECT_EQ(friend_of_victim.order_target, nullptr);
}

TEST(Capture, AFriendlyCaptureLeavesTheBaysAlone) {
    DockWorld w;
    DynamicObject& victim = w.linked(freighter_kind());
    DynamicObject& captor = w.linked(fighter_kind());
    DynamicObject& bay_craft = w.linked(fighter_kind());
    victim.bays.resize(1);
    victim.bays[0].craft = &bay_craft;
    bay_craft.home = &victim;
    // Precondition, checked from both sides: there must be no hostility, or the capture would
    // strip the bays.
    ASSERT_FALSE(victim.is_hostile(&captor, 0));
    ASSERT_FALSE(captor.is_hostile(&victim, 0));
    victim.capture(&captor);
    EXPECT_EQ(victim.bays[0].craft, &bay_craft);
    EXPECT_EQ(bay_craft.home, &victim);
}

// ---- Area tasks ----

// A region with patrol points: structures of kinds 4..11 count except 7 and 10.
struct PatrolWorld : DockWorld {
    std::vector<DynamicObject*> points;
    PatrolWorld(std::initializer_list<int16_t> kinds) {
        for (int16_t k : kinds) {
            DynamicObject& p = linked(station_kind(), {100000.0 * (points.size() + 1), 0, 0});
            StaticStructure s;
            s.kind = k;
            s.object = &p;
            region.structures.push_back(s);
            // Index i of points matches index i of the kinds passed in, which the tests rely on.
            points.push_back(&p);
        }
    }
};

TEST(PatrolPoints, QualifyingStructuresOnlyAndNoneWithoutThem) {
    // Kinds 4, 5 and 11 at indices 0, 2 and 4 qualify; 7 and 10 are the exceptions, 3 and 12 lie
    // outside the range.
    PatrolWorld w({4, 7, 5, 10, 11, 3, 12});
    DynamicObject& o = w.linked(fighter_kind());
    o.patrol_points_build();
    ASSERT_EQ(o.patrol_point_count, 3);
    for (RegionObject* p : o.patrol_points)
        EXPECT_TRUE(p == w.points[0] || p == w.points[2] || p == w.points[4]);

    PatrolWorld empty({7, 10, 1});
    DynamicObject& e = empty.linked(fighter_kind());
    e.patrol_points_build();  // nothing to shuffle: no division by zero
    EXPECT_EQ(e.patrol_point_count, 0);
    EXPECT_TRUE(e.patrol_points.empty());
}

TEST(AreaTask, PatrolFliesItsPointsThenReturnsToBase) {
    struct Case { int16_t slot; int16_t type; bool returns; };
    // After the last point an ordinary type 22 craft docks at its home, the command craft stays on
    // patrol with its index back at 0, and a type 12 craft sets out again at once.
    const Case cases[] = {{-1, 22, true}, {kSlotCommandCraft, 22, false}, {-1, 12, false}};
    for (const Case& c : cases) {
        PatrolWorld w({4, 5});
        DynamicObject& home = w.linked(station_kind(), {0, 0, 50000});
        ObjectData k = fighter_kind();
        k.type_code = c.type;
        DynamicObject& o = w.linked(k);
        o.craft_slot = c.slot;
        o.home = &home;
        o.order = kOrderPatrol;
        o.manoeuvre = kManHalt;
        // One leg per point. A step from a halt picks the next point and flies there; a step on
        // arrival halts and starts the pause; a step during the pause changes nothing.
        for (int leg = 0; leg < 2; ++leg) {
            o.area_task_step();
            EXPECT_EQ(o.manoeuvre, kManCollide);
            ASSERT_NE(o.order_target, nullptr);
            EXPECT_FLOAT_EQ(o.speed, 1500.0f);
            // Nothing moves in this test, so arrival is set by hand, as is the end of the pause
            // further down.
            o.goal_distance = 10.0f;  // arrived
            o.area_task_step();
            EXPECT_EQ(o.manoeuvre, kManHalt);
            EXPECT_EQ(o.order_target, nullptr);
            EXPECT_EQ(o.task_timer, 30000);  // a pause at each point
            o.area_task_step();              // still paused: nothing
            EXPECT_EQ(o.manoeuvre, kManHalt);
            o.task_timer = 0;
        }
        o.area_task_step();  // the list is exhausted
        if (c.type == 12) {
            EXPECT_EQ(o.manoeuvre, kManCollide);  // starts over
        } else if (c.returns) {
            EXPECT_EQ(o.order, kOrderDock);
            EXPECT_EQ(o.order_target, &home);
        } else {
            EXPECT_EQ(o.order, kOrderPatrol) << c.slot;
            EXPECT_EQ(o.patrol_point_index, 0);
        }
    }
}

TEST(AreaTask, APatrolRouteLeadsToItsNextRegion) {
    PatrolWorld w({4});
    w.region.index = 3;
    DynamicObject& o = w.linked(fighter_kind());
    o.order = kOrderSar;
    o.manoeuvre = kManHalt;
    o.patrol_regions = {3, 8};
    o.patrol_region_count = 2;
    o.area_task_step();  // the one point
    ASSERT_EQ(o.manoeuvre, kManCollide);
    o.manoeuvre = kManHalt;
    o.area_task_step();  // exhausted: on to region 8
    // The craft is in region 3, the first of the route, so the next is index 1, region 8.
    EXPECT_EQ(o.dest_region_index, 8);
    EXPECT_EQ(o.patrol_region_index, 1);
    o.area_task_step();  // waits while it travels
    EXPECT_EQ(o.dest_region_index, 8);
}

TEST(AreaTask, AMinelayerWithoutAMineKindCarriesOn) {
    PatrolWorld w({4});
    DynamicObject& o = w.linked(fighter_kind());
    o.order = kOrderLay;
    o.manoeuvre = kManCollide;
    o.order_target_set(w.points[0]);
    o.goal_distance = 10.0f;
    CapturedLog log(1);
    o.area_task_step();  // no kind has the mine models here: skipped, not halted
    EXPECT_EQ(o.manoeuvre, kManHalt);
    EXPECT_EQ(o.task_timer, 0);  // a layer does not pause
    EXPECT_TRUE(log.has("has no mine of model")) << log.text();
}

TEST(AreaTask, SweepTakesTheNearestOfItsType) {
    DockWorld w;
    DynamicObject& far_pod = w.linked(pod_kind(), {9000, 0, 0});
    DynamicObject& near_pod = w.linked(pod_kind(), {3000, 0, 0});
    // The closest pod of all at 100, but already in tow and so passed over; near_pod at 3000 wins
    // over far_pod at 9000. The fighter at 2000 is nearer too but has another type.
    DynamicObject& towed_pod = w.linked(pod_kind(), {100, 0, 0});
    towed_pod.towed_by = &far_pod;
    DynamicObject& near_fighter = w.linked(fighter_kind(), {2000, 0, 0});
    DynamicObject& o = w.linked(freighter_kind());
    o.order = kOrderSweep;
    o.order_param = 4;  // cargo: collect it
    o.area_task_step();
    EXPECT_EQ(o.attack_target, &near_pod);
    EXPECT_EQ(o.order_target, &near_pod);
    EXPECT_EQ(o.manoeuvre, kManCollide);
    o.area_task_step();  // a target of that type: pause
    EXPECT_EQ(o.task_timer, 15000);

    DynamicObject& hunter = w.linked(freighter_kind());
    hunter.order = kOrderSweep;
    // Cargo is flown at with kManCollide; a fighter is pursued and also entered as hostile in the
    // hunter's relations.
    hunter.order_param = 22;  // fighters: hunted
    hunter.area_task_step();
    EXPECT_EQ(hunter.attack_target, &near_fighter);
    EXPECT_EQ(hunter.manoeuvre, kManPursue);
    ASSERT_NE(hunter.relation_find(&near_fighter), nullptr);
    EXPECT_EQ(hunter.relation_find(&near_fighter)->hostile, 1);
    (void)far_pod;
}

}  // namespace
