/*
 * Builds the target list from a small region and checks which objects it takes up, in which order,
 * colour and position. Each test makes a World, adds objects to its region and calls rebuild(),
 * which marks the list stale and builds it again; the entries are then read back through find()
 * and entry(). The list, the player craft and the kind table are globals which the World sets up
 * and clears, so a test uses one World at a time. ViewState and TacopsFilter lie outside it and
 * have to be put back by the test that changes them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "world/target_list_fixture.h"

// In the fixture's namespace rather than under a using-directive, which would reach the other
// files compiled in one batch with this one (tests/CMakeLists.txt).
namespace target_fixture {
namespace {

// Each colour rule on its own, later rules overriding earlier ones.
TEST(TargetListTest, ColourRules) {
    struct Case {
        const char* what;
        uint16_t colour;
        std::function<RegionObject*(World&)> make;
    };
    // The overlaps show which rule wins: hostility gives 71, but a hostile missile gets 15, a
    // hostile craft at integrity 14 gets 7, and a hostile missile under tow gets 11.
    const Case cases[] = {
        {"neutral craft keeps the default", 9, [](World& w) { return &w.add(kCraft, {100, 0, 0}); }},
        {"structure by its kind", 40,
         [](World& w) {
             DynamicObject& o = w.add(kCraft, {100, 0, 0});
             StaticStructure s;
             s.kind = 2;
             s.object = &o;
             // The region takes a copy of s, whose object pointer still names o. That entry is
             // what turns a plain craft into a structure, so the colour follows s.kind and not the
             // object's own kind.
             w.region.structures.push_back(s);
             w.player->scanner_filter |= 0x80;  // stations' own filter bit
             return &o;
         }},
        {"friendly own fleet craft", 10, [](World& w) { return &w.fleet(2, {100, 0, 0}); }},
        {"friendly stranger", 101,
         [](World& w) { return &w.add(kCraft, {100, 0, 0}, w.player->caste); }},
        {"hostile", 71,
         [](World& w) {
             DynamicObject& o = w.add(kCraft, {100, 0, 0});
             w.hostile(o);
             return &o;
         }},
        {"hostile missile", 15,
         [](World& w) {
             DynamicObject& o = w.add(kMissile, {100, 0, 0});
             w.hostile(o);
             return &o;
         }},
        {"crippled hostile", 7,
         [](World& w) {
             DynamicObject& o = w.add(kCraft, {100, 0, 0});
             w.hostile(o);
             o.integrity = 14;
             return &o;
         }},
        {"disabled crippled", 8,
         [](World& w) {
             DynamicObject& o = w.add(kCraft, {100, 0, 0});
             o.integrity = 3;
             o.disabled = 1;
             return &o;
         }},
        {"held by the player's tractor beam, even a hostile missile", 11,
         [](World& w) {
             DynamicObject& o = w.add(kMissile, {100, 0, 0});
             w.hostile(o);
             w.player->tow_target = &o;
             return &o;
         }},
        {"towed by the player", 11,
         [](World& w) {
             DynamicObject& o = w.add(kCraft, {100, 0, 0});
             w.player->tow_target = &o;
             o.towed_by = w.player;
             return &o;
         }},
    };
    for (const Case& c : cases) {
        World w;
        RegionObject* o = c.make(w);
        // A return of 1 means the list was built to the end; 0 comes back when nothing was done or
        // the list ran full.
        ASSERT_EQ(w.rebuild(), 1) << c.what;
        const TargetEntry* e = w.find(o);
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(e->colour, c.colour) << c.what;
        EXPECT_EQ(target_list_colour(o->as_dynamic()), c.colour) << c.what;
    }
}

TEST(TargetListTest, SecondaryLockTargetsOnTheCommandCraft) {
    World w(kSlotCommandCraft);
    DynamicObject& locked = w.add(kCraft, {100, 0, 0});
    DynamicObject& primary = w.add(kCraft, {200, 0, 0});
    w.hostile(locked), w.hostile(primary);
    // Both objects are hostile and would be 71. A lock in slot 3 turns its target to 14, while one
    // in slot 0 leaves the colour alone.
    w.player->weapon_locks[3].target = &locked;
    w.player->weapon_locks[0].target = &primary;  // the primary lock does not recolour
    ASSERT_EQ(w.rebuild(), 1);
    EXPECT_EQ(w.find(&locked)->colour, 14);
    EXPECT_EQ(w.find(&primary)->colour, 71);
}

TEST(TargetListTest, FiltersAndIndices) {
    World w;
    DynamicObject& craft = w.add(kCraft, {100, 0, 0});
    DynamicObject& bare = w.add(kNoFlags, {0, 100, 0});
    DynamicObject& enemy = w.add(kCraft, {0, 0, 100});
    DynamicObject& held = w.add(kCraft, {0, 0, 300});
    held.life_state = kLifeHeld;
    w.hostile(enemy);
    ASSERT_EQ(w.rebuild(), 1);
    // Objects without class flags and objects out of play are never listed.
    EXPECT_EQ(w.find(&bare), nullptr);
    // target_entry is the object's index in the list, and -1 while it is not listed.
    EXPECT_EQ(bare.target_entry, -1);
    EXPECT_EQ(held.target_entry, -1);
    ASSERT_GE(craft.target_entry, 0);
    EXPECT_EQ(w.entry(craft.target_entry).object, &craft);
    EXPECT_EQ(w.entry(enemy.target_entry).object, &enemy);

    // Without the enemy option hostile objects drop out; without the space bit everything does.
    w.player->scanner_filter &= ~kFilterEnemy;
    w.rebuild();
    EXPECT_EQ(w.find(&enemy), nullptr);
    // The earlier index must be reset as well, or it would point at an entry that now belongs to
    // some other object or to none.
    EXPECT_EQ(enemy.target_entry, -1);
    EXPECT_NE(w.find(&craft), nullptr);
    w.player->scanner_filter &= ~0x1C00;
    w.rebuild();
    EXPECT_EQ(w.count(), 0);
}

// While the tactical map is shown (view state 32) its own filter word decides, in the normal and
// the support build alike; in any other view the craft's scanner word does.
TEST(TargetListTest, TheMapsFilterWordRulesInViewState32) {
    // Each case below clears a single option in one of the two words and leaves the other word
    // whole, so the outcome shows which word was read.
    const uint32_t all = 0x7F7FF9;
    struct Case {
        const char* what;
        int view;
        int tacscan_mode;
        uint32_t scanner, tacops;
        bool enemy_listed, shuttle_listed;
    };
    // In support mode (tacscan_mode 3) the hostile stranger is left out whatever the enemy bit
    // says, so there the shuttle bit 0x40000 is what tells the words apart.
    const Case cases[] = {
        {"map: its word drops the enemy the scanner shows", 32, 0, all, all & ~kFilterEnemy, false, true},
        {"map: its word shows the enemy the scanner drops", 32, 0, all & ~kFilterEnemy, all, true, true},
        {"cockpit: the scanner drops the enemy", 0, 0, all & ~kFilterEnemy, all, false, true},
        {"cockpit: the map's word is ignored", 0, 0, all, all & ~kFilterEnemy, true, true},
        {"map, support: its word drops shuttles", 32, 3, all, all & ~0x40000u, false, false},
        {"map, support: its word shows shuttles", 32, 3, all & ~0x40000u, all, false, true},
        {"cockpit, support: the scanner drops shuttles", 0, 3, all & ~0x40000u, all, false, false},
    };
    const int view = ViewState;
    const uint32_t tacops = TacopsFilter;
    for (const Case& c : cases) {
        World w;
        DynamicObject& enemy = w.add(kCraft, {100, 0, 0});
        w.hostile(enemy);
        FleetCraftRecord& shuttle = w.fleet(kSlotFirstShuttle, {0, 0, 3000});
        w.player->tacscan_mode = c.tacscan_mode;
        w.player->scanner_filter = static_cast<int32_t>(c.scanner);
        TacopsFilter = c.tacops;
        ViewState = c.view;
        ASSERT_EQ(w.rebuild(), 1) << c.what;
        EXPECT_EQ(w.find(&enemy) != nullptr, c.enemy_listed) << c.what;
        EXPECT_EQ(w.find(&shuttle) != nullptr, c.shuttle_listed) << c.what;
        ViewState = view;
        TacopsFilter = tacops;
    }
}

TEST(TargetListTest, SecondBuildForTheSameRegionDoesNothing) {
    World w;
    DynamicObject& a = w.add(kCraft, {100, 0, 0});
    ASSERT_EQ(w.rebuild(), 1);
    const int n = w.count();
    w.add(kCraft, {200, 0, 0});  // not listed until the list is marked stale
    EXPECT_EQ(target_list_build(&w.region), 0);
    EXPECT_EQ(w.count(), n);
    EXPECT_NE(w.find(&a), nullptr);
    EXPECT_EQ(w.rebuild(), 1);
    EXPECT_EQ(w.count(), n + 1);
}

TEST(TargetListTest, RegionChangeDropsATargetOfAnotherRegion) {
    World w;
    RegionRecord other;
    // This region stays empty, so the build for it must end with no entries.
    region_record_clear(other);
    DynamicObject& here = w.add(kCraft, {100, 0, 0});
    ASSERT_EQ(w.rebuild(), 1);
    w.player->selected_target = &here;
    EXPECT_EQ(target_list_build(&w.region), 0);  // same region: kept, no work
    EXPECT_EQ(w.player->selected_target, &here);
    EXPECT_EQ(target_list_build(&other), 1);     // another region: the stale count is not needed
    // The selected object lies in the first region, so once the list belongs to another one the
    // player may not keep it selected.
    EXPECT_EQ(w.player->selected_target, nullptr);
    EXPECT_EQ(target_list_region(), &other);
    EXPECT_EQ(w.count(), 0);
}

TEST(TargetListTest, SupportModeListsTheFleetByItsOwnColours) {
    World w;  // the player flies fighter 1
    // Mode 3 selects the support build, which colours by the part an object plays in the fleet and
    // not by hostility.
    w.player->tacscan_mode = 3;
    w.player->scanner_filter = 0x7F0000 | kClassNavFilter | 0x1000;
    FleetCraftRecord& command = w.fleet(kSlotCommandCraft, {0, 0, 1000});
    FleetCraftRecord& fighter = w.fleet(2, {0, 0, 2000});
    FleetCraftRecord& shuttle = w.fleet(kSlotFirstShuttle, {0, 0, 3000});
    FleetCraftRecord& vehicle = w.fleet(kSlotFirstVehicle, {0, 0, 4000});
    DynamicObject& probe = w.add(kCraft, {0, 0, 5000});
    DynamicObject& drone = w.add(kCraft, {0, 0, 6000});
    DynamicObject& person = w.add(kCraft, {0, 0, 7000});
    DynamicObject& beacon = w.add(kBeacon, {0, 0, 8000});
    DynamicObject& enemy = w.add(kCraft, {0, 0, 9000});
    // The hostile probe is still listed, in its own colour 15, while the hostile stranger is left
    // out.
    w.hostile(enemy), w.hostile(probe);
    // Probe and drone are plain craft; the command craft's record makes them its own by pointing
    // at them, just as crew_index marks the person.
    command.probe_slots[4].probe = &probe;
    command.drones[2] = &drone;
    person.crew_index = 12;
    ASSERT_EQ(w.rebuild(), 1);
    const std::pair<RegionObject*, uint16_t> expect[] = {{&command, 9}, {&fighter, 11}, {&shuttle, 14}, {&vehicle, 99},
                                                         {&probe, 15},   {&drone, 7},    {&person, 79}};
    ASSERT_EQ(w.count(), 8);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w.entry(i).object, expect[i].first) << i;
        EXPECT_EQ(w.entry(i).colour, expect[i].second) << i;
    }
    EXPECT_EQ(w.entry(7).object, &beacon);
    EXPECT_EQ(w.find(w.player), nullptr);
    EXPECT_EQ(w.find(&enemy), nullptr);

    // A cleared option drops its kind.
    w.player->scanner_filter &= ~0x40000;
    w.rebuild();
    EXPECT_EQ(w.find(&shuttle), nullptr);
    EXPECT_NE(w.find(&fighter), nullptr);
}

TEST(TargetListTest, FullListKeepsItsPartialEntries) {
    World w;
    // More craft than kTargetListSize, so the build runs out of entries and returns 0, yet keeps
    // what it has listed.
    for (int i = 0; i < 260; ++i) w.add(kCraft, {100.0 * i, 0, 0});
    EXPECT_EQ(w.rebuild(), 0);
    ASSERT_EQ(w.count(), kTargetListSize);
    const RegionObject* last = w.entry(kTargetListSize - 1).object;
    // Later readers use the partial list until it is marked stale again.
    EXPECT_EQ(target_list_build(&w.region), 0);
    EXPECT_EQ(w.count(), kTargetListSize);
    EXPECT_EQ(w.entry(kTargetListSize - 1).object, last);
    Placement p;
    placement_init(p);
    // On a full list the two calls refuse in their own ways: target_list_add returns -1 in place
    // of an index, target_list_insert returns 0.
    EXPECT_EQ(target_list_add(&w.add(kCraft, {}), p, 1), -1);
    EXPECT_EQ(target_list_insert(&w.add(kCraft, {}), &w.region, p, 1), 0);
}

TEST(TargetListTest, DockedCraftIsListedAtItsHost) {
    World w;
    DynamicObject& carrier = w.add(kCraft, {5000, 600, -70});
    DynamicObject& docked = w.add(kCraft, {1, 2, 3});
    // A held craft is skipped by the build, so the test adds it by hand afterwards with
    // target_list_add.
    docked.life_state = kLifeHeld;
    docked.dock_target = &carrier;
    target_list_invalidate();
    target_list_build(&w.region);
    Placement p;
    placement_init(p);
    // The dock target overrides the craft's own position (1, 2, 3): the entry gets the carrier's
    // (5000, 600, -70).
    const int i = target_list_add(&docked, p, 1);
    ASSERT_GE(i, 0);
    EXPECT_EQ(w.entry(i).position.x, 5000);
    EXPECT_EQ(w.entry(i).position.y, 600);
    EXPECT_EQ(w.entry(i).position.z, -70);
    EXPECT_EQ(w.find(&carrier)->position.x, 5000);
}

TEST(TargetListTest, UpdateRecolours) {
    World w;
    DynamicObject& o = w.add(kCraft, {100, 0, 0});
    ASSERT_EQ(w.rebuild(), 1);
    EXPECT_EQ(w.find(&o)->colour, 9);
    o.disabled = 1;
    target_list_update(&o);
    EXPECT_EQ(w.find(&o)->colour, 8);
    EXPECT_EQ(w.count(), target_list_count());  // not marked stale
}

TEST(TargetListTest, ClassFlagsOfStructuresAndKinds) {
    World w;
    DynamicObject& o = w.add(kBeacon, {});
    EXPECT_EQ(object_class_flags(&o), 0x100Au);
    EXPECT_EQ(object_structure(&o), nullptr);
    StaticStructure s;
    s.kind = 4;
    s.object = &o;
    // The region holds a copy, so the loop below changes structures[0] and not s.
    w.region.structures.push_back(s);
    EXPECT_EQ(object_structure(&o), &w.region.structures[0]);
    // A structure's flags go by its kind alone.
    for (auto [kind, flags] : {std::pair{1, 4226u}, {3, 4226u}, {4, 4106u}, {6, 4106u}, {7, 4099u}, {10, 4099u}, {11, 0u}}) {
        // The object stays a beacon with 0x100A of its own throughout. Kind 4 gives the same value
        // (4106 is 0x100A), but kind 11 gives 0, which shows that the structure's kind replaces
        // the object's flags and does not add to them.
        w.region.structures[0].kind = kind;
        EXPECT_EQ(object_class_flags(&o), flags) << "kind " << kind;
    }
    EXPECT_EQ(object_class_flags(nullptr), 0u);
}

}  // namespace
}  // namespace target_fixture
