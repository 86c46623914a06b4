// The object, short-lived and item lists of regions: insertion, removal, the walk, the purge,
// the ageing tick, the item limit, zones, and the reference clearing when objects leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "world/alliance.h"
#include "world/target_list.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "regions/surface_ref.h"
#include "regions/transition.h"
#include "core/game_log.h"
#include "support/gamefix.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "player/player.h"
#include "core/flight_state.h"
#include "world/model_group.h"
#include "world/objects.h"
#include "world/objrefs.h"
#include "world/world_events.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/navigation.h"
#include "core/view_state.h"

namespace {

class RegionLists : public ::testing::Test {
protected:
    void SetUp() override {
        auto& regions = region_array();
        regions.clear();
        regions.resize(3);
        const char* names[] = {"Nulspace", "Alpha", "Beta"};
        for (int i = 0; i < 3; ++i) {
            regions[i].index = static_cast<int16_t>(i);
            regions[i].name = names[i];
        }
        // Alpha and Beta are live, each with a model group.
        alpha().group = &groups_[0];
        beta().group = &groups_[1];
        region_live_head() = &alpha();
        alpha().next_live = &beta();
        // Kind 0 plain, kind 1 respawns after 2 minutes, kind 2 a fighter, kind 3 a base.
        object_data().resize(4);
        object_kind_names().resize(4);
        object_data()[1].respawn_minutes = 2;
        object_data()[2].type_code = 22;
        object_data()[3].type_code = 12;
    }

    void TearDown() override {
        for (RegionRecord& r : region_array()) {
            while (DynamicObject* o = r.objects) {
                r.objects = static_cast<DynamicObject*>(o->next);
                if (o->craft_slot < 0) delete o;
            }
            while (RegionObject* t = r.transients) {
                r.transients = t->next;
                delete t;
            }
            region_items_free(r);
        }
        region_live_head() = nullptr;
        regions_free();
        objects_free();
    }

    RegionRecord& nul() { return region_array()[0]; }
    RegionRecord& alpha() { return region_array()[1]; }
    RegionRecord& beta() { return region_array()[2]; }

    static DynamicObject* make(RegionRecord& r, int16_t kind = 0, RegionObject* after = nullptr) {
        auto* o = new DynamicObject();
        o->Construct(&r, kind, nullptr, 0, 0);
        o->flags |= kFlagDynamic;
        o->object_data = o->object_data_p = &object_data()[static_cast<size_t>(kind)];
        region_object_insert(r, o, after);
        return o;
    }

    static Projectile* shot(RegionRecord& r, int16_t kind, RegionObject* shooter) {
        auto* p = new Projectile();
        p->Construct(&r, kind, nullptr, 0, 0);
        p->flags |= kFlagProjectile;
        p->home = p->last_hit_by = shooter;
        region_transient_insert(r, p);
        return p;
    }

    static std::vector<RegionObject*> list(RegionObject* head) {
        std::vector<RegionObject*> out;
        for (; head; head = head->next) out.push_back(head);
        return out;
    }

    // The player flies the command craft.
    static FleetCraftRecord& fleet_record_of_player() {
        PlayerCraft = &fleet_craft(kSlotCommandCraft);
        return fleet_craft(kSlotCommandCraft);
    }

    ModelGroup groups_[2];
};

// The player's race and caste reach the fleet records, the player craft's probes and drones and
// the crewed objects of the live regions; other objects keep theirs.
TEST_F(RegionLists, FleetRaceAndCasteReachTheFleetAndTheCrew) {
    // The fleet carries the world race and caste bytes, not the record's caste list position.
    PlayerRecord player;
    player.Race = 2;
    player.Caste = 5;
    const int saved_race = g_player_race, saved_caste = g_player_caste;
    g_player_race = 7;
    g_player_caste = 3;
    fleet_craft_records_init();
    DynamicObject* crewed = make(beta());
    crewed->crew_index = 12;
    DynamicObject* stranger = make(alpha());
    DynamicObject* probe = make(alpha());
    DynamicObject* drone = make(alpha());
    probe->crew_index = drone->crew_index = -1;
    stranger->race = stranger->caste = 1;
    fleet_record_of_player().probe_slots[4].probe = probe;
    fleet_record_of_player().drones[2] = drone;
    fleet_race_caste_apply();  // no player record: nothing
    EXPECT_EQ(crewed->race, 0);
    gamer = &player;
    fleet_race_caste_apply();
    for (RegionObject* o : {static_cast<RegionObject*>(crewed), static_cast<RegionObject*>(probe),
                            static_cast<RegionObject*>(drone), static_cast<RegionObject*>(&fleet_craft(0)),
                            static_cast<RegionObject*>(&fleet_craft(66))}) {
        EXPECT_EQ(o->race, 7);
        EXPECT_EQ(o->caste, 3);
    }
    EXPECT_EQ(stranger->race, 1);
    EXPECT_EQ(stranger->caste, 1);
    g_player_race = saved_race;
    g_player_caste = saved_caste;
    fleet_record_of_player().probe_slots[4].probe = nullptr;
    fleet_record_of_player().drones[2] = nullptr;
    gamer = nullptr;
    PlayerCraft = nullptr;
    fleet_craft_records_init();
}

TEST_F(RegionLists, InsertAppendsOrFollowsAnObjectOfTheList) {
    target_list_count() = 5;
    alpha().list_stamp = 9;
    DynamicObject* a = make(alpha());
    DynamicObject* b = make(alpha());
    EXPECT_EQ(target_list_count(), -1);
    EXPECT_EQ(alpha().list_stamp, 0);
    DynamicObject* c = make(alpha(), 0, a);  // right after a
    EXPECT_EQ(list(alpha().objects), (std::vector<RegionObject*>{a, c, b}));
    EXPECT_EQ(alpha().object_count, 3);
    EXPECT_EQ(groups_[0].object_counter, 3);

    DynamicObject* elsewhere = make(beta());
    DynamicObject* d = make(alpha(), 0, elsewhere);  // not in the list: tail
    Projectile p;
    p.flags = kFlagRegionObject | kFlagProjectile;
    DynamicObject* e = make(alpha(), 0, &p);  // not a DynamicObject: ignored
    EXPECT_EQ(list(alpha().objects), (std::vector<RegionObject*>{a, c, b, d, e}));
    EXPECT_EQ(d->region, &alpha());
    EXPECT_EQ(d->target_entry, -1);
    EXPECT_EQ(d->home_region, &alpha());
}

// Appending keeps the list's tail; the order is the one a walk to the end gives, through
// removals at the head, the middle and the tail, inserts after the tail and a list emptied by hand.
TEST_F(RegionLists, TailIsKeptThroughInsertsAndRemovals) {
    std::vector<RegionObject*> expected;
    auto add = [&](RegionObject* after = nullptr) {
        DynamicObject* o = make(alpha(), 0, after);
        auto at = after ? std::find(expected.begin(), expected.end(), after) + 1 : expected.end();
        expected.insert(at, o);
        return o;
    };
    auto drop = [&](RegionObject* o) {
        region_object_remove(alpha(), static_cast<DynamicObject*>(o), true);
        expected.erase(std::find(expected.begin(), expected.end(), o));
        delete o;
    };
    for (int i = 0; i < 6; ++i) add();
    drop(expected.back());   // the tail
    add();
    drop(expected.front());  // the head
    drop(expected[2]);       // the middle
    add(expected.back());    // after the tail: the new tail
    add();
    add(expected[1]);
    EXPECT_EQ(list(alpha().objects), expected);
    EXPECT_EQ(alpha().objects_tail, expected.back());
    while (!expected.empty()) drop(expected.back());
    EXPECT_EQ(alpha().objects, nullptr);
    EXPECT_EQ(alpha().objects_tail, nullptr);
    add();
    add();
    EXPECT_EQ(list(alpha().objects), expected);

    // Emptied by hand (as a region is unloaded), then filled again.
    region_unload(&alpha());
    expected.clear();
    add();
    add();
    EXPECT_EQ(list(alpha().objects), expected);
    EXPECT_EQ(alpha().objects_tail, expected.back());
}

TEST_F(RegionLists, HomeRegionSkipsNulspaceAndSurfaces) {
    for (const char* name : {"nulspace", "NULSPACE", "NulSpace"}) {
        nul().name = name;
        DynamicObject* o = make(nul());
        EXPECT_EQ(o->home_region, nullptr) << name;
    }
    beta().surface = 7;
    DynamicObject* o = make(beta());
    EXPECT_EQ(o->home_region, nullptr);
    EXPECT_EQ(o->region, &beta());
}

TEST_F(RegionLists, LongListIsTakenForACycleOnlyWhileLogging) {
    for (int i = 0; i < 1100; ++i) make(nul());  // no log: no limit
    EXPECT_EQ(nul().object_count, 1100);

    testsupport::CapturedLog log(1);
    for (int i = 0; i < 1023; ++i) make(alpha());
    auto* extra = new DynamicObject();
    extra->flags = kFlagRegionObject | kFlagDynamic;
    GameExit exit = testsupport::expect_game_exit([&] { region_object_insert(alpha(), extra, nullptr); });
    EXPECT_EQ(exit.exit_code, 1);
    EXPECT_EQ(exit.message, "Cyclic List suspected\n");
    EXPECT_NE(log.text().find("Cyclic List suspected\n"), std::string::npos);
}

TEST_F(RegionLists, RemoveUnlinksOnlyListedObjects) {
    DynamicObject* a = make(alpha());
    DynamicObject* b = make(alpha());
    DynamicObject stranger;
    region_object_remove(alpha(), &stranger, true);
    region_object_remove(alpha(), nullptr, true);
    EXPECT_EQ(alpha().object_count, 2);

    b->attack_target = a;
    region_object_remove(alpha(), a, true);
    EXPECT_EQ(list(alpha().objects), (std::vector<RegionObject*>{b}));
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(alpha().object_count, 1);
    EXPECT_EQ(groups_[0].object_counter, 1);
    EXPECT_EQ(b->attack_target, nullptr);
    delete a;
}

TEST_F(RegionLists, TransientsGroupByKind) {
    RegionRecord bare;
    Projectile lone;
    region_transient_insert(bare, &lone);  // no group: nothing
    EXPECT_EQ(bare.transients, nullptr);
    EXPECT_EQ(lone.region, nullptr);

    Projectile* a = shot(alpha(), 5, nullptr);
    Projectile* b = shot(alpha(), 6, nullptr);
    Projectile* c = shot(alpha(), 6, nullptr);  // b has no successor: tail
    Projectile* d = shot(alpha(), 5, nullptr);  // after a, the first kind 5 with a successor
    EXPECT_EQ(list(alpha().transients), (std::vector<RegionObject*>{a, d, b, c}));
    EXPECT_EQ(d->region, &alpha());
    EXPECT_EQ(groups_[0].object_counter, 4);
}

TEST_F(RegionLists, WalkVisitsGroupObjectsListsAndItems) {
    RegionRecord empty;
    EXPECT_FALSE(region_iter_first(empty));

    RegionItem* only = region_item_new(empty);
    RegionEntry e = region_iter_first(empty);
    EXPECT_EQ(e.item(), only);
    EXPECT_EQ(e.object(), nullptr);
    EXPECT_FALSE(region_iter_next(empty));
    region_items_free(empty);

    DynamicObject station;
    station.flags = kFlagRegionObject | kFlagDynamic;
    groups_[0].objects = &station;
    DynamicObject* a = make(alpha());
    DynamicObject* b = make(alpha());
    Projectile* s = shot(alpha(), 1, a);
    RegionItem* i2 = region_item_new(alpha());
    RegionItem* i1 = region_item_new(alpha());
    std::vector<void*> seen;
    std::vector<int> phases;
    for (RegionEntry w = region_iter_first(alpha()); w; w = region_iter_next(alpha())) {
        seen.push_back(w.entry);
        phases.push_back(w.phase);
    }
    EXPECT_EQ(seen, (std::vector<void*>{&station, a, b, s, i1, i2}));
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2, 3, 3}));
    groups_[0].objects = nullptr;
}

TEST_F(RegionLists, ItemLimitAndAgeing) {
    std::vector<RegionItem*> items;
    for (int i = 0; i < kRegionItemMax; ++i) items.push_back(region_item_new(alpha()));
    EXPECT_EQ(region_item_new(alpha()), nullptr);
    EXPECT_EQ(alpha().item_count, 512);
    for (size_t i = 0; i < items.size(); ++i) items[i]->lifetime = i < 10 ? 100 : 1000;
    DynamicObject* o = make(alpha());
    DynamicObject* keeper = make(alpha());
    o->trail_item = items[3];
    keeper->trail_item = items[20];
    region_items_age(alpha(), 100);
    EXPECT_EQ(alpha().item_count, 502);
    EXPECT_EQ(o->trail_item, nullptr);
    EXPECT_EQ(keeper->trail_item, items[20]);
    EXPECT_EQ(items[20]->lifetime, 900);
    EXPECT_NE(region_item_new(alpha()), nullptr);
    region_items_free(alpha());
    EXPECT_EQ(alpha().item_count, 0);
    EXPECT_EQ(alpha().items, nullptr);
    EXPECT_EQ(keeper->trail_item, nullptr);
}

TEST_F(RegionLists, PurgeRemovesTheDead) {
    struct Case { int32_t lifetime; int8_t life; int32_t hold; int32_t effect; bool dead; };
    const Case cases[] = {
        {0, kLifeLive, 0, 0, false},     {-1, kLifeLive, 0, 0, true},      {-2, kLifeLive, 0, 0, true},
        {-1, kLifeLive, 0, 50, false},   {0, kLifeVanished, 0, 0, true},   {0, kLifeVanished, 10, 0, false},
        {0, kLifeHeld, 0, 0, false},     {5, kLifeExploding, 0, 0, false},
    };
    std::vector<DynamicObject*> objs;
    for (const Case& c : cases) {
        DynamicObject* o = make(alpha());
        o->lifetime = c.lifetime;
        o->life_state = c.life;
        o->hold_time = c.hold;
        o->effect_time = c.effect;
        objs.push_back(o);
    }
    region_purge(alpha(), false);
    std::vector<RegionObject*> want;
    for (size_t i = 0; i < objs.size(); ++i)
        if (!cases[i].dead) want.push_back(objs[i]);
    EXPECT_EQ(list(alpha().objects), want);
    EXPECT_EQ(alpha().object_count, static_cast<int16_t>(want.size()));
}

TEST_F(RegionLists, PurgeHoldsRespawningKindsAndKeepsFleetRecords) {
    DynamicObject* respawner = make(alpha(), 1);
    respawner->lifetime = -1;
    SurfaceRef no_respawn;
    no_respawn.flags = kSurfaceRefNoRespawn;
    DynamicObject* placed = make(alpha(), 1);
    placed->lifetime = -1;
    placed->attached_item = &no_respawn;
    DynamicObject fleet;  // a fleet craft record: unlinked, never freed
    fleet.Construct(&alpha(), 0, nullptr, 0, 0);
    fleet.flags |= kFlagDynamic;
    fleet.craft_slot = 5;
    fleet.lifetime = -1;
    region_object_insert(alpha(), &fleet, nullptr);

    region_purge(alpha(), true);
    EXPECT_EQ(list(alpha().objects), (std::vector<RegionObject*>{respawner}));
    EXPECT_EQ(respawner->hold_time, 2 * 60000);
    EXPECT_EQ(fleet.next, nullptr);
    EXPECT_EQ(fleet.craft_slot, 5);

    respawner->hold_time = 0;
    region_purge(alpha(), false);  // without respawn it goes
    EXPECT_EQ(alpha().objects, nullptr);
}

TEST_F(RegionLists, PurgeOfShortLivedObjects) {
    struct Case { int32_t lifetime; int8_t life; bool stays; };
    const Case cases[] = {{0, kLifeLive, true},      {100, kLifeLive, true}, {-2, kLifeLive, true},
                          {-1, kLifeLive, false},    {-3, kLifeLive, false}, {100, kLifeVanished, false},
                          {-2, kLifeVanished, false}};
    std::vector<Projectile*> shots;
    for (const Case& c : cases) {
        Projectile* p = shot(alpha(), 1, nullptr);
        p->lifetime = c.lifetime;
        p->life_state = c.life;
        shots.push_back(p);
    }
    std::vector<RegionObject*> want;
    for (RegionObject* at = alpha().transients; at; at = at->next)
        for (size_t i = 0; i < shots.size(); ++i)
            if (at == shots[i] && cases[i].stays) want.push_back(at);
    region_purge(alpha(), false);
    EXPECT_EQ(list(alpha().transients), want);
}

TEST_F(RegionLists, TickCountsUnseenFramesAndDropsReferencesAt30) {
    DynamicObject* wreck = make(alpha());
    DynamicObject* hunter = make(alpha());
    DynamicObject* live = make(alpha());
    hunter->attack_target = wreck;
    hunter->leader = wreck;
    wreck->life_state = 28;
    region_objects_tick(alpha(), true);  // paused
    EXPECT_EQ(wreck->life_state, 28);
    region_objects_tick(alpha(), false);
    EXPECT_EQ(wreck->life_state, 29);
    EXPECT_EQ(hunter->attack_target, wreck);
    target_list_count() = 4;
    region_objects_tick(alpha(), false);
    EXPECT_EQ(wreck->life_state, 30);
    EXPECT_EQ(hunter->attack_target, nullptr);
    EXPECT_EQ(hunter->leader, nullptr);
    EXPECT_EQ(target_list_count(), -1);
    EXPECT_EQ(live->life_state, kLifeLive);
    live->life_state = kLifeHeld;
    region_objects_tick(alpha(), false);
    EXPECT_EQ(live->life_state, kLifeHeld);
}

TEST_F(RegionLists, LightClearKeepsLeaderAndHome) {
    DynamicObject* x = make(alpha());
    DynamicObject* s = make(beta());  // another live region
    DynamicObject* gate = make(beta());
    s->leader = s->home = x;
    s->attack_target = x;
    s->order_target = x;
    s->route_gate = gate;
    s->contacts = {gate, x};
    object_references_clear(x, false);
    EXPECT_EQ(s->leader, x);
    EXPECT_EQ(s->home, x);
    EXPECT_EQ(s->attack_target, nullptr);
    EXPECT_EQ(s->order_target, nullptr);
    EXPECT_EQ(s->route_gate, nullptr);  // dropped with the order target
    EXPECT_EQ(s->contacts, (std::vector<RegionObject*>{gate, nullptr}));
}

TEST_F(RegionLists, RegionNameAndSurfaceRefs) {
    RegionRecord copy;
    copy.index = 2;
    EXPECT_STREQ(region_name(copy), "Beta");
    copy.index = 9;
    EXPECT_EQ(region_name(copy), nullptr);
    SurfaceRef a, b;
    region_surface_ref_push(alpha(), &a);
    region_surface_ref_push(alpha(), &b);
    EXPECT_EQ(alpha().surface_refs, &b);
    EXPECT_EQ(b.next, &a);
    a.Touch();
    EXPECT_EQ(a.keep_alive, 15000);
}

TEST_F(RegionLists, StructureZones) {
    ModelGroup model;
    model.radius = 1000;
    DynamicObject station, planet;
    station.model_group = planet.model_group = &model;
    station.position = {0, 0, 0};
    planet.position = {1e7, 0, 0};
    alpha().structures.resize(3);
    StaticStructure& unbound = alpha().structures[0];
    unbound.inner_zone = 0;
    unbound.outer_zone = 500;
    StaticStructure& ring = alpha().structures[1];
    ring.object = &station;
    ring.kind = kStructureZone;
    ring.inner_zone = 50;   // 500 units
    ring.outer_zone = 200;  // 2000 units
    StaticStructure& body = alpha().structures[2];
    body.object = &planet;
    body.kind = kStructureBodyKind1;  // radius taken as 200000
    body.outer_zone = 100;
    struct Case { Vector3d p; StaticStructure* want; };
    const Case cases[] = {{{100, 0, 0}, nullptr},  {{1000, 0, 0}, &ring},  {{0, 1999, 0}, &ring},
                          {{0, 2001, 0}, nullptr}, {{1e7 + 150000, 0, 0}, &body}, {{1e7 + 250000, 0, 0}, nullptr}};
    for (const Case& c : cases) EXPECT_EQ(structure_zone_find(alpha(), c.p), c.want) << c.p.x << "," << c.p.y;
    ring.inner_zone = 200;  // an empty zone is skipped
    EXPECT_EQ(structure_zone_find(alpha(), {1000, 0, 0}), nullptr);
}

// Every reference field an object can hold, each visited through a callback.
void for_each_reference(DynamicObject& s, const std::function<void(RegionObject*&)>& f) {
    for (RegionObject** p : {&s.home, &s.last_hit_by, &s.order_target, &s.leader, &s.wing_target,
                             &s.attack_target, &s.orbit_center, &s.route_gate, &s.tractor_target,
                             &s.surface_structure, &s.tow_target, &s.towed_by, &s.tow_destination,
                             &s.dock_target})
        f(*p);
    for (RegionObject*& c : s.contacts) f(c);
    for (RegionObject*& p : s.patrol_points) f(p);
    for (BaySlot& b : s.bays) f(b.craft);
    for (TurretRecord& t : s.turrets) f(t.target);
    for (TubeRecord& t : s.tubes) f(t.target);
    for (RelationNode& n : s.relations) f(n.other);
}

// A vanished object that the player had targeted, locked (from the command craft, a fighter or a
// ground vehicle), matched speed with and set as a waypoint, and that the outside camera
// watched: once the purge frees it, no fleet record and no camera refers to it, and the next
// target list is built without reading it.
TEST_F(RegionLists, AVanishedTargetLeavesTheFleetAndTheCameraWithNothingToIt) {
    fleet_craft_records_init();
    target_list_init();
    FleetCraftRecord& command = fleet_record_of_player();
    FleetCraftRecord& fighter = fleet_craft(kSlotFirstFighter);
    FleetCraftRecord& rover = fleet_craft(kSlotFirstVehicle);
    DynamicObject* raider = make(alpha());
    DynamicObject* keeper = make(alpha());
    rover.weapon_locks[0].target = raider;  // a ground vehicle's target key locks as well
    rover.weapon_locks[0].state = 1;
    command.selected_target = raider;
    command.secondary_target = raider;
    command.waypoint_object = raider;
    command.waypoint_index = 2;
    command.weapon_locks[0].target = raider;
    command.weapon_locks[0].state = 2;
    command.weapon_locks[3].target = raider;
    command.weapon_locks[3].slot = 4;
    command.weapon_locks[5].target = keeper;
    fighter.selected_target = raider;
    fighter.weapon_locks[0].target = raider;
    ViewTarget = raider;
    ExternalCameraOn = 1;
    static int views_left = 0;
    views_left = 0;
    world_hooks().view_target_lost = [] { ++views_left; };

    dynamic_vanish(raider);
    region_purge(alpha(), false);
    target_list_build(&alpha());  // reads the player's selection

    EXPECT_EQ(command.selected_target, nullptr);
    EXPECT_EQ(command.secondary_target, nullptr);
    EXPECT_EQ(command.waypoint_object, nullptr);
    EXPECT_EQ(command.waypoint_index, -1);
    EXPECT_EQ(command.weapon_locks[0].target, nullptr);
    EXPECT_EQ(command.weapon_locks[0].state, 0);
    EXPECT_EQ(command.weapon_locks[3].target, nullptr);
    EXPECT_EQ(command.weapon_locks[3].slot, -1);
    EXPECT_EQ(command.weapon_locks[5].target, keeper);  // a lock on another object stays
    EXPECT_EQ(fighter.selected_target, nullptr);
    EXPECT_EQ(fighter.weapon_locks[0].target, nullptr);
    // The scanner takes the vehicle's primary lock for its selection each frame: reading through
    // a freed object is caught by AddressSanitizer.
    EXPECT_FALSE(rover.weapon_locks[0].target && rover.weapon_locks[0].target->is_live());
    EXPECT_EQ(rover.weapon_locks[0].target, nullptr);
    EXPECT_EQ(rover.weapon_locks[0].state, 0);
    EXPECT_EQ(ViewTarget, nullptr);
    EXPECT_EQ(views_left, 1);

    world_hooks().view_target_lost = nullptr;
    ExternalCameraOn = 0;
    command.weapon_locks[5].target = nullptr;
    target_list_free();
    PlayerCraft = nullptr;
    fleet_craft_records_init();
}

TEST_F(RegionLists, RemovedObjectsLeaveNoDanglingReference) {
    // Victims in both live regions; every other object refers to them in every way it can.
    std::vector<DynamicObject*> victims = {make(alpha()), make(beta()), make(alpha(), 2)};
    std::vector<DynamicObject*> keepers = {make(alpha()), make(beta()), make(beta(), 3)};
    DynamicObject station;  // an object of Alpha's model group
    station.flags = kFlagRegionObject | kFlagDynamic;
    groups_[0].objects = &station;
    keepers.push_back(&station);
    for (size_t k = 0; k < keepers.size(); ++k) {
        DynamicObject& s = *keepers[k];
        RegionObject* v = victims[k % victims.size()];
        RegionObject* w = victims[(k + 1) % victims.size()];
        s.contacts = {v, w, keepers[0]};
        s.patrol_points = {w, v};
        s.bays.resize(2);
        s.bays[1].craft = v;
        s.turrets.resize(1);
        s.turrets[0].target = w;
        s.tubes.resize(2);
        s.tubes[0].target = v;
        s.relations = {{v, 1, 2, 3}, {keepers[0], 4, 5, 6}, {w, 7, 8, 9}};
        int n = 0;
        for_each_reference(s, [&](RegionObject*& r) {
            if (!r) r = (n++ % 2) ? v : w;
        });
        s.order = kOrderTow;
    }
    // Shots fired by the victims, and victims' own references to each other.
    Projectile* s1 = shot(alpha(), 4, victims[0]);
    Projectile* s2 = shot(beta(), 4, victims[1]);
    victims[0]->attack_target = victims[2];
    victims[2]->leader = victims[0];

    for (DynamicObject* v : victims) v->lifetime = kLifetimeExpired;
    region_purge(alpha(), false);  // frees the victims of Alpha
    region_purge(beta(), false);   // and of Beta

    // Walk every reference left: reading through a freed object is caught by AddressSanitizer.
    int live_refs = 0;
    for (DynamicObject* s : keepers) {
        for_each_reference(*s, [&](RegionObject*& r) {
            if (r) {
                live_refs += r->kind >= 0;
                EXPECT_TRUE(r == keepers[0]) << "a reference survived to something other than a keeper";
            }
        });
    }
    EXPECT_GT(live_refs, 0);  // the references to keepers stayed
    for (Projectile* p : {s1, s2}) {
        EXPECT_EQ(p->home, nullptr);
        EXPECT_EQ(p->last_hit_by, nullptr);
    }
    for (DynamicObject* s : keepers) {
        EXPECT_EQ(s->relations.size(), 1u);  // only the relation to the keeper is left
        EXPECT_EQ(s->contacts.size(), 3u);   // contact slots stay, emptied
    }
    groups_[0].objects = nullptr;
}


// A freed object is let go of by the holders that lie out of the live regions' lists as well:
// a fleet craft that docked (or was lost) keeps its last orders, which its status box shows; an
// object waits in a region that is not live (a strike weapon gone down to a surface never
// loaded); the collision pass keeps the obstacle ahead for a walking person across frames.
TEST_F(RegionLists, HoldersOutOfTheLiveListsLetGoOfAFreedObject) {
    fleet_craft_records_init();
    FleetCraftRecord& fighter = fleet_craft(kSlotFirstFighter);
    DynamicObject* raider = make(alpha());
    DynamicObject* keeper = make(alpha());
    region_object_insert(alpha(), &fighter, nullptr);
    DynamicObject* waiting = make(nul());  // Nulspace is not live
    for (DynamicObject* s : {static_cast<DynamicObject*>(&fighter), waiting}) {
        s->contacts = {raider, keeper};
        s->turrets.resize(1);
        s->relations = {{raider, 1, 0, 0}, {keeper, 0, 0, 0}};
        int n = 0;
        for_each_reference(*s, [&](RegionObject*& r) {
            if (!r) r = (n++ % 3) ? raider : keeper;
        });
    }
    region_object_remove(alpha(), &fighter, true);  // docked: out of every list
    fighter.in_service = 0;
    avoid_obstacle = raider;

    raider->lifetime = kLifetimeExpired;
    region_purge(alpha(), false);

    // Reading through a freed object is caught by AddressSanitizer.
    for (DynamicObject* s : {static_cast<DynamicObject*>(&fighter), waiting}) {
        int refs = 0;
        for_each_reference(*s, [&](RegionObject*& r) {
            if (!r) return;
            refs += r->kind >= 0;
            EXPECT_EQ(r, keeper) << (s == waiting ? "the waiting object" : "the docked fighter");
        });
        EXPECT_GT(refs, 0);  // the references to the keeper stay
        EXPECT_EQ(s->relations.size(), 1u);
    }
    // The next collision pass starts on a person pausing in its walk, which keeps the obstacle.
    DynamicObject* walker = make(beta());
    walker->manoeuvre = kManWalkPause;
    region_collisions(beta().objects, nullptr);
    EXPECT_EQ(avoid_obstacle, nullptr);

    fighter.relations.clear();
    fighter.contacts.clear();
    fighter.turrets.clear();
    for_each_reference(fighter, [](RegionObject*& r) { r = nullptr; });
    fleet_craft_records_init();
}

// An object of a surface's map that flew up out of its region leaves its reference there; when
// it is freed in the other region, that reference lets go of it, so that the next look at the
// surface's map cell does not reach for it.
TEST_F(RegionLists, ASurfaceReferenceLetsGoOfItsObjectFreedInAnotherRegion) {
    SurfaceRef ref, other;
    region_surface_ref_push(alpha(), &ref);
    region_surface_ref_push(alpha(), &other);
    DynamicObject* craft = make(alpha());
    DynamicObject* stays = make(alpha());
    craft->attached_item = &ref;
    ref.object = craft;
    other.object = stays;
    region_object_remove(alpha(), craft, false);  // up to space
    region_object_insert(beta(), craft, nullptr);
    EXPECT_EQ(ref.object, craft);
    EXPECT_NE(ref.flags & kSurfaceRefDestroyed, 0u);

    craft->lifetime = kLifetimeExpired;
    region_purge(beta(), false);
    // The next look at the map cell asks whether its reference names a craft: reading through a
    // freed object is caught by AddressSanitizer.
    EXPECT_FALSE(ref.object && ref.object->is_dynamic());
    EXPECT_EQ(ref.object, nullptr);
    EXPECT_EQ(other.object, stays);
    EXPECT_EQ(other.flags & kSurfaceRefDestroyed, 0u);
    alpha().surface_refs = nullptr;
}

// A region's objects freed with it (the world's reset) are forgotten by what keeps them outside
// the regions: the menus, the sounds, the debris slots, the tactical map, the cockpit's missile
// camera, the collision pass's obstacle and the fleet's records. Nothing else of the game moves:
// the view stays and no probe is refilled.
TEST_F(RegionLists, AnUnloadedRegionsObjectsAreForgottenByTheirKeepers) {
    fleet_craft_records_init();
    static std::vector<std::pair<char, const RegionObject*>> told;
    told.clear();
    WorldHooks& w = world_hooks();
    const WorldHooks saved = w;
    w.object_forget = [](const RegionObject* o) { told.emplace_back('f', o); };
    w.object_gone = [](const RegionObject* o) { told.emplace_back('g', o); };
    w.debris_forget = [](const RegionObject* o) { told.emplace_back('d', o); };
    w.tacops_forget = [](const RegionObject* o) { told.emplace_back('t', o); };
    w.missile_forget = [](const RegionObject* o) { told.emplace_back('m', o); };
    w.view_target_lost = [] { told.emplace_back('v', nullptr); };
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    region_object_insert(alpha(), &command, nullptr);
    DynamicObject* raider = make(alpha());
    Projectile* bolt = shot(alpha(), 4, raider);
    command.selected_target = raider;
    command.weapon_locks[0].target = raider;
    command.attack_target = raider;
    ViewTarget = raider;
    ExternalCameraOn = 1;
    avoid_obstacle = raider;

    region_unload(&alpha());

    EXPECT_EQ(command.selected_target, nullptr);
    EXPECT_EQ(command.weapon_locks[0].target, nullptr);
    EXPECT_EQ(command.attack_target, nullptr);
    EXPECT_EQ(ViewTarget, nullptr);
    EXPECT_EQ(avoid_obstacle, nullptr);
    for (char hook : {'f', 'g', 'd', 't', 'm'}) {
        EXPECT_NE(std::find(told.begin(), told.end(), std::make_pair(hook, static_cast<const RegionObject*>(raider))),
                  told.end())
            << hook;
        EXPECT_NE(std::find(told.begin(), told.end(), std::make_pair(hook, static_cast<const RegionObject*>(bolt))),
                  told.end())
            << hook;
    }
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](const auto& t) { return t.first == 'v'; }), 0);
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [&](const auto& t) { return t.second == static_cast<const RegionObject*>(&command); }),
              0);  // the fleet's record stays in the world

    w = saved;
    ExternalCameraOn = 0;
    fleet_craft_records_init();
}

// A tow never reaches across regions: an object that leaves the region of the craft towing it
// leaves the beam, and a craft leaving a region takes along only what it tows there, letting go
// of what its beam held that stays behind. Else the tug's next jump would move the towed object
// out of a list it is not in, leaving it in two lists: once it is freed from one, the other's
// tail would still name it, and the next arrival there would write into the freed object.
TEST_F(RegionLists, ATowNeverReachesAcrossRegions) {
    for (RegionRecord* r : {&nul(), &alpha(), &beta()}) r->loaded = 1;
    DynamicObject* tug = make(alpha());
    DynamicObject* towed = make(alpha());
    DynamicObject* held = make(alpha());
    tug->tow_target = towed;
    towed->towed_by = tug;
    DynamicObject* b1 = make(beta());
    // The towed object jumps alone.
    craft_region_change(*towed, {1000, 0, 0}, {2000, 0, 0}, &alpha(), &beta());
    DynamicObject* b2 = make(beta());
    EXPECT_EQ(towed->towed_by, nullptr);
    EXPECT_EQ(tug->tow_target, nullptr);
    // The tug's beam reaches for another object, then the tug jumps without it.
    tug->tow_target = towed;  // as a stale hold would
    towed->towed_by = tug;
    craft_region_change(*tug, {0, 0, 0}, {1000, 0, 0}, &alpha(), &nul());
    EXPECT_EQ(list(beta().objects), (std::vector<RegionObject*>{b1, towed, b2}));
    EXPECT_EQ(list(nul().objects), (std::vector<RegionObject*>{tug}));
    EXPECT_EQ(towed->region, &beta());
    EXPECT_EQ(tug->tow_target, nullptr);
    EXPECT_EQ(towed->towed_by, nullptr);
    tug->tow_target = held;  // seeking: held is not towed yet
    craft_region_change(*tug, {0, 0, 0}, {1000, 0, 0}, &nul(), &alpha());
    EXPECT_EQ(tug->tow_target, nullptr);

    // The towed object is destroyed where it is; another object then arrives in the tug's region.
    towed->lifetime = kLifetimeExpired;
    region_purge(beta(), false);
    DynamicObject* newcomer = make(nul());
    EXPECT_EQ(list(nul().objects), (std::vector<RegionObject*>{newcomer}));
    EXPECT_EQ(list(beta().objects), (std::vector<RegionObject*>{b1, b2}));
}

// A freed object takes its hit marks and a person's embedded model with it (LeakSanitizer finds
// what stays behind).
TEST_F(RegionLists, AFreedObjectTakesItsOwnPartsWithIt) {
    DynamicObject* hit = make(alpha());
    hit->damage_marks = new DamageMark();
    hit->damage_marks->next = new DamageMark();
    hit->lifetime = kLifetimeExpired;
    region_purge(alpha(), false);
    EXPECT_EQ(alpha().objects, nullptr);
}
}  // namespace
