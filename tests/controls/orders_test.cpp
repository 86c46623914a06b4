// Order setters and every kind of order_execute against a small world: a space region with a
// planet surface below it, a few craft, a station and a jump gate.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "controls/object_lists.h"
#include "controls/object_menus.h"
#include "controls/store_menus.h"
#include "hud/tacops.h"
#include "world/order_setters.h"
#include "controls/orders.h"
#include "controls/popup_menu.h"
#include "hud/hud_world.h"
#include "world/target_list.h"
#include "regions/region.h"
#include "core/game_log.h"
#include "shell/mainloop.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

namespace {

// Each test gets a new fixture object, so the regions and craft start fresh. The pending order,
// priority list, map pointers and fleet records are globals that outlive it, which is why they are
// reset by hand around the tests.
class OrdersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The three regions carry distinct indexes, 3, 4 and 5, so a test can tell from
        // dest_region_index alone which region an order chose.
        space.index = 3;
        space.name = "Vesk orbit";
        surface.index = 4;
        // Only this region gets a surface value, and the tests use craft placed in it as craft
        // standing on a planet.
        surface.surface = 7;
        other.index = 5;
        for (RegionRecord* r : {&space, &surface, &other}) r->loaded = 1;  // the map loads nothing
        // The two data records differ in speed and type code so that results can be traced back:
        // 420 reappears as a fighter's speed, 23 as the kind of an orders menu opened for a
        // cruiser.
        fighter_data.cruise_speed = 420;
        fighter_data.type_code = 22;
        cruiser_data.cruise_speed = 200;
        cruiser_data.type_code = 23;
        for (int i = 0; i < 3; ++i) fighters.push_back(Make(space, &fighter_data));
        enemy = Make(space, &cruiser_data);
        friendly = Make(space, &cruiser_data);
        // The station is a plain RegionObject without kFlagDynamic, so it cannot live in the
        // objects vector. It stands for the static target that craft ram instead of pursue.
        station = std::make_unique<RegionObject>();
        station->flags = kFlagRegionObject;
        station->region = &space;
        station->radius = 500;
        pending_order = PendingOrder{};
        priority_list.fill(nullptr);
        priority_candidate = nullptr;
        priority_menu_mode = 0;
        TacOpsSelected = nullptr;
        TacOpsRegion = nullptr;
        TacOpsTracked = nullptr;
        fleet_craft_records_init();
        Clock.paused = 0;
    }
    void TearDown() override {
        // Slots 0, 1 and 17 are the ones the tests fill. Their records point at regions and craft
        // owned by the fixture, so they are emptied here, while those members still exist.
        for (int slot : {0, 1, 17}) Fleet(slot, nullptr);
        popup_menu_close_all();
        pending_order = PendingOrder{};
        priority_list.fill(nullptr);
        PlayerCraft = nullptr;
        fleet_craft_records_init();
        game_log_set(nullptr, 0);
    }
    // The object is owned by the objects vector and lives until the fixture is destroyed. It sits
    // on the heap, so the returned pointer stays valid when later calls make the vector grow.
    DynamicObject* Make(RegionRecord& region, ObjectData* data) {
        auto o = std::make_unique<DynamicObject>();
        o->flags = kFlagRegionObject | kFlagDynamic;
        o->region = &region;
        o->object_data = o->object_data_p = data;
        o->radius = 20;
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    // A fleet craft record made afresh in a region (null: out of the world), in space.
    FleetCraftRecord* Fleet(int slot, RegionRecord* region, ObjectData* data = nullptr) {
        // The record is rewritten in place in the global table. A pointer returned earlier for the
        // same slot therefore sees the new contents.
        FleetCraftRecord& r = fleet_craft_records()[slot];
        // Assigning a blank record wipes orders, targets and locks left by earlier use, so each
        // field a test relies on must be set again after this line.
        r = FleetCraftRecord{};
        r.craft_slot = static_cast<int16_t>(slot);
        r.flags = kFlagRegionObject | kFlagDynamic;
        r.region = region;
        r.object_data = r.object_data_p = data;
        r.radius = 20;
        r.in_service = region ? kCraftOut : kCraftAboard;
        // The command craft gets its full set of locks and the other slots get one. The FATAL test
        // indexes locks 1 and 2 of slot 0, which a single-lock record could not hold.
        r.weapon_locks.assign(slot == kSlotCommandCraft ? kCommandShipWeaponLocks : 1, WeaponLock{});
        return &r;
    }
    // The pending order of a menu: kind, selected objects, target.
    void Pend(int kind, std::vector<DynamicObject*> selection, RegionObject* target, RegionRecord* region = nullptr) {
        // Fills the global order that order_execute reads, in place of a menu. The selection must
        // fit the fixed array. create_kind is not touched, so a launch test sets it after this
        // call.
        pending_order.kind = kind;
        // Clearing first keeps a short selection from leaving pointers of a longer one behind it.
        pending_order.selection.fill(nullptr);
        pending_order.selection_count = static_cast<int>(selection.size());
        for (size_t i = 0; i < selection.size(); ++i) pending_order.selection[i] = selection[i];
        pending_order.target = target;
        pending_order.region = region;
    }
    // Looks one way only, from a to b. A missing relation counts as not hostile, and the null
    // check must come before the read of the node.
    static bool Hostile(DynamicObject* a, RegionObject* b) {
        const RelationNode* n = a->relation_find(b);
        return n && n->hostile == 1;
    }

    RegionRecord space, surface, other;
    ObjectData fighter_data, cruiser_data;
    std::vector<std::unique_ptr<DynamicObject>> objects;
    std::vector<DynamicObject*> fighters;
    DynamicObject* enemy = nullptr;
    DynamicObject* friendly = nullptr;
    std::unique_ptr<RegionObject> station;
};

TEST_F(OrdersTest, AttackWithThreeFightersGivesEachTheStrikeAndThePersonalEnmity) {
    Pend(kPendingAttack, fighters, enemy);
    EXPECT_EQ(order_execute(), nullptr);
    for (DynamicObject* f : fighters) {
        EXPECT_EQ(f->order, kOrderStrike);
        EXPECT_EQ(f->manoeuvre, kManPursue);
        EXPECT_EQ(f->attack_target, enemy);
        EXPECT_EQ(f->order_target, enemy);
        EXPECT_TRUE(Hostile(f, enemy));
    }
    EXPECT_EQ(pending_order.selection[0], nullptr) << "the selection is cleared after execution";
    EXPECT_EQ(pending_order.selection_count, 0);
    EXPECT_EQ(pending_order.kind, kPendingAttack) << "the kind stays";
    EXPECT_TRUE(priority_contains(enemy)) << "the target joins the priority list";
}

TEST_F(OrdersTest, FlyToCraftPursuesAndStaticObjectsAreRammedWithTheOrderKept) {
    // The patrol order is set beforehand so that the check below can show that flying to a craft
    // changes the manoeuvre and speed but not the order.
    fighters[0]->order = kOrderPatrol;
    Pend(kPendingFlyTo, {fighters[0]}, enemy);
    order_execute();
    EXPECT_EQ(fighters[0]->manoeuvre, kManPursue);
    EXPECT_EQ(fighters[0]->order, kOrderPatrol);
    EXPECT_EQ(fighters[0]->speed, 420.0f);
    Pend(kPendingFlyTo, {fighters[1]}, station.get());
    // Pend stored only a pointer, so a life state set after it is still the one order_execute
    // sees.
    station->life_state = kLifeLive;
    order_execute();
    EXPECT_EQ(fighters[1]->manoeuvre, kManCollide);
    EXPECT_EQ(fighters[1]->attack_target, station.get());
    // order_intercept of another region's target drops the leader; a null or own target does nothing.
    fighters[2]->leader = friendly;
    DynamicObject* far = Make(other, &cruiser_data);
    order_intercept(fighters[2], far);
    EXPECT_EQ(fighters[2]->leader, nullptr);
    // Drift is a marker: if either of the two refused calls below wrote a manoeuvre, it would be
    // gone.
    fighters[2]->manoeuvre = kManDrift;
    order_intercept(fighters[2], nullptr);
    order_intercept(fighters[2], fighters[2]);
    EXPECT_EQ(fighters[2]->manoeuvre, kManDrift);
}

TEST_F(OrdersTest, EscortDefendAndTheirReleases) {
    Pend(kPendingEscort, {fighters[0], fighters[1]}, friendly);
    order_execute();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fighters[i]->order, kOrderEscort);
        EXPECT_EQ(fighters[i]->leader, friendly);
        EXPECT_EQ(fighters[i]->wing_target, friendly);
        EXPECT_EQ(fighters[i]->attack_target, friendly);
    }
    // Escort with no leader clears every field that pointed at the old one.
    order_escort(fighters[0], nullptr);
    EXPECT_EQ(fighters[0]->leader, nullptr);
    EXPECT_EQ(fighters[0]->wing_target, nullptr);
    EXPECT_EQ(fighters[0]->attack_target, nullptr);
    EXPECT_EQ(fighters[0]->order_target, nullptr);
    // Defend keeps an existing formation leader.
    fighters[2]->leader = friendly;
    // The defended craft differs from the leader on purpose. It must land in wing_target and
    // attack_target while leader still names the formation's own.
    Pend(kPendingDefend, {fighters[2]}, enemy);
    order_execute();
    EXPECT_EQ(fighters[2]->leader, friendly);
    EXPECT_EQ(fighters[2]->wing_target, enemy);
    EXPECT_EQ(fighters[2]->attack_target, enemy);
    order_escort_join(fighters[2], nullptr);
    EXPECT_EQ(fighters[2]->wing_target, nullptr);
    EXPECT_EQ(fighters[2]->attack_target, nullptr);
    EXPECT_EQ(fighters[2]->leader, friendly);
    // Orders on oneself do nothing.
    fighters[1]->order = kOrderSad;
    order_escort(fighters[1], fighters[1]);
    order_escort_join(fighters[1], fighters[1]);
    order_strike(fighters[1], fighters[1]);
    EXPECT_EQ(fighters[1]->order, kOrderSad);
}

TEST_F(OrdersTest, FlyToFromAPlanetSurfaceClimbsFirst) {
    DynamicObject* rover = Make(surface, &fighter_data);
    rover->position = {10.0, 20.0, 5.0};
    // The rover is on the surface and the enemy in space, so the flight has two stages: the
    // manoeuvre climbs to a point above the start, while the dock order and dock_target remember
    // the real destination.
    order_fly_to(rover, enemy, 0, 0);
    EXPECT_EQ(rover->manoeuvre, kManLeavePlanet);
    EXPECT_EQ(rover->surface_point.x, 10.0);
    EXPECT_EQ(rover->surface_point.y, 20.0);
    // EXPECT_EQ compares doubles exactly, so the height must match to the last bit. The start
    // height of 5 is not kept as x and y are.
    EXPECT_EQ(rover->surface_point.z, 152400.00188350677);
    EXPECT_EQ(rover->order, kOrderDock);
    EXPECT_EQ(rover->dock_target, enemy);
    // Surface to surface, and space to space, ram the target.
    DynamicObject* base = Make(surface, &cruiser_data);
    order_fly_to(rover, base, 0, 0);
    EXPECT_EQ(rover->manoeuvre, kManCollide);
    order_fly_to(fighters[0], enemy, 0, 0);
    EXPECT_EQ(fighters[0]->manoeuvre, kManCollide);
    // The time limit is given in minutes; none is kept as given; a huge one is held to 32 bits.
    order_fly_to(fighters[0], enemy, 57, 10);
    // 57 minutes become 3,420,000 milliseconds.
    EXPECT_EQ(fighters[0]->fly_to_time, 57 * 60 * 1000);
    EXPECT_EQ(fighters[0]->order_param, 10);
    order_fly_to(fighters[0], enemy, 0, 0);
    EXPECT_EQ(fighters[0]->fly_to_time, 0);
    EXPECT_EQ(fighters[0]->order_param, 10) << "a parameter of 0 leaves the old one";
    // 2^30 minutes is about 6.4e13 milliseconds, far above the 32-bit maximum of 2,147,483,647.
    // The largest whole limit that fits is 35,791 minutes.
    order_fly_to(fighters[0], enemy, 1 << 30, 0);
    EXPECT_EQ(fighters[0]->fly_to_time, INT32_MAX);
}

TEST_F(OrdersTest, AreaOrdersLeaveHaltAndSweep) {
    DynamicObject* f = fighters[0];
    // The four area setters share one signature, so a table of function pointers can put each
    // through the same checks.
    struct Case {
        void (*set)(DynamicObject*, int);
        uint8_t order;
    };
    for (const Case& c : {Case{order_sad, kOrderSad}, Case{order_sead, kOrderSead}, Case{order_patrol, kOrderPatrol},
                          Case{order_cap, kOrderCap}}) {
        // Set again on every pass, because the previous one ended with 2. No region of the fixture
        // has index 9, so it can only be the value written here.
        f->dest_region_index = 9;
        c.set(f, -1);
        EXPECT_EQ(f->order, c.order);
        EXPECT_EQ(f->dest_region_index, 9) << "a negative area keeps the old one";
        c.set(f, 2);
        EXPECT_EQ(f->dest_region_index, 2);
    }
    // 0x18001 is 98305. Its low 16 bits are 0x8001, or 32769, which read as a signed value is
    // 32769 - 65536 = -32767.
    order_minelay(f, 4, 0x18001);
    EXPECT_EQ(f->order, kOrderLay);
    EXPECT_EQ(f->order_param, -32767) << "the mine count is 16 bits, sign-extended";
    // A target is planted so that the sweep has something to clear.
    f->attack_target = enemy;
    order_sweep(f, -1, 3);
    EXPECT_EQ(f->order, kOrderSweep);
    EXPECT_EQ(f->task_timer, 7500);
    EXPECT_EQ(f->attack_target, nullptr);
    EXPECT_EQ(f->order_param, 3);
    // The 4 comes from the minelay order above, since the sweep was given area -1. The two steps
    // must stay in this order.
    EXPECT_EQ(f->dest_region_index, 4);
    // Leave: a negative region changes nothing.
    f->order = kOrderSad;
    order_leave(f, -1);
    EXPECT_EQ(f->order, kOrderSad);
    f->leader = friendly;
    Pend(kPendingLeave, {f}, nullptr, &other);
    order_execute();
    EXPECT_EQ(f->order, kOrderLeave);
    EXPECT_EQ(f->dest_region_index, 5);
    EXPECT_EQ(f->leader, nullptr);
    order_halt(f);
    EXPECT_EQ(f->order, kOrderHold);
    EXPECT_EQ(f->manoeuvre, kManHalt);
    EXPECT_EQ(f->autopilot, kAutoNone);
    // Leave had set this to 5, so the -1 shows that a halt also drops the destination region.
    EXPECT_EQ(f->dest_region_index, -1);
}

TEST_F(OrdersTest, CollectTowDeliverResupplyAndJumpAt) {
    DynamicObject* tug = fighters[0];
    DynamicObject* pod = Make(space, &fighter_data);
    Pend(kPendingCollect, {tug}, pod);
    order_execute();
    EXPECT_EQ(tug->order, kOrderRecover);
    EXPECT_EQ(tug->manoeuvre, kManCollide);
    EXPECT_EQ(tug->attack_target, pod);
    EXPECT_FALSE(order_recover(tug, tug));
    EXPECT_FALSE(order_recover(tug, nullptr));
    // A tow order names only the load, so the destination is taken from the tug's home, which must
    // be set first.
    tug->home = friendly;
    Pend(kPendingTow, {tug}, pod);
    order_execute();
    EXPECT_EQ(tug->order, kOrderTow);
    EXPECT_EQ(tug->tow_target, pod);
    EXPECT_EQ(tug->tow_destination, friendly);
    // For this kind the target is the place to deliver to, not the load. The pod is still in tow
    // from the order above, so this step depends on it.
    Pend(kPendingDeliver, {tug}, enemy);
    order_execute();
    EXPECT_EQ(tug->tow_target, pod);
    EXPECT_EQ(tug->tow_destination, enemy);
    // Resupply flies to the supplier with an arrival code, unless it is the home.
    DynamicObject* f = fighters[1];
    f->home = friendly;
    Pend(kPendingResupply, {f}, enemy);
    order_execute();
    EXPECT_EQ(f->dock_target, enemy);
    EXPECT_EQ(f->order_param, 10);
    EXPECT_EQ(f->fly_to_time, 57 * 60000);
    // Cleared so that the null check after the next order proves that resupply at home wrote no
    // dock target.
    f->dock_target = nullptr;
    Pend(kPendingResupply, {f}, friendly);
    order_execute();
    EXPECT_EQ(f->dock_target, nullptr);
    // Jump at a gate: heads for the region behind it.
    DynamicObject* gate = Make(space, &cruiser_data);
    // The gate craft alone leads nowhere. Its region needs a structure record that names it as the
    // object and links to the far region, whose index 5 then becomes the destination. The record
    // is filled before push_back, because the region receives a copy.
    StaticStructure s;
    s.kind = kStructureGate;
    s.object = gate;
    s.links.push_back(&other);
    space.structures.push_back(s);
    Pend(kPendingJumpAt, {fighters[2]}, gate);
    order_execute();
    EXPECT_EQ(fighters[2]->dest_region_index, 5);
    EXPECT_EQ(fighters[2]->manoeuvre, kManCollide);
}

TEST_F(OrdersTest, PlayerTargetViewRegionZoomOrdersForAndFatal) {
    FleetCraftRecord* player = Fleet(0, &space, &fighter_data);
    PlayerCraft = player;
    // The selection is empty because this order acts on PlayerCraft, which therefore has to be set
    // first.
    Pend(kPendingPlayerTarget, {}, enemy);
    order_execute();
    EXPECT_EQ(player->selected_target, enemy);
    EXPECT_EQ(TacOpsSelected, enemy);
    // View region: the map shows it.
    Pend(kPendingViewRegion, {}, nullptr, &other);
    order_execute();
    EXPECT_EQ(TacOpsRegion, &other);
    EXPECT_EQ(TacOpsOrderRegion, &other) << "the map keeps its link to the ordered region";
    // SetUp and TearDown do not reset this global, and the region it points to dies with the
    // fixture, so it is cleared here.
    TacOpsOrderRegion = nullptr;
    // Zoom to: only for regions the map may show outside debug mode.
    TacOpsRegion = nullptr;
    Pend(kPendingZoomTo, {}, friendly);
    order_execute();
    EXPECT_EQ(TacOpsRegion, nullptr);
    // The same zoom order was refused a moment ago. Setting this flag on the region is the only
    // change, so it is what lets the map show it.
    space.flags = 0x10;
    Pend(kPendingZoomTo, {}, friendly);
    order_execute();
    EXPECT_EQ(TacOpsRegion, &space);
    EXPECT_EQ(TacOpsTracked, friendly);
    // Orders for a ship of the player's fleet opens its orders menu with it selected.
    friendly->race = player->race;
    Pend(kPendingOrdersFor, {}, friendly);
    PopupMenu* menu = order_execute();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(orders_for_object, friendly);
    EXPECT_EQ(orders_for_kind, 23);
    EXPECT_EQ(pending_order.kind, kPendingNone);
    popup_menu_close_all();
    // FATAL designation takes the first free lock 1-8 with the selected store place.
    fleet_craft(0).weapon_locks[1].target = friendly;
    selected_store_slot = 7;
    // The function returns a reference, so the count can be planted. Its change from 5 to -1 shows
    // that the designation resets the target list.
    target_list_count() = 5;
    Pend(kPendingFatal, {}, enemy);
    order_execute();
    EXPECT_EQ(fleet_craft(0).weapon_locks[2].target, enemy);
    EXPECT_EQ(fleet_craft(0).weapon_locks[2].slot, 7);
    EXPECT_EQ(target_list_count(), -1);
}

TEST_F(OrdersTest, HyperjumpAndLaunchKinds) {
    FILE* log = std::tmpfile();
    game_log_set(log, 1);
    fighters[0]->jump_countdown = 4000;
    Pend(kPendingHyperjump, {fighters[0]}, nullptr, &other);
    order_execute();
    EXPECT_EQ(fighters[0]->jump_countdown, 0) << "with the game log open the countdown is skipped";
    // The log is detached before the file is closed, so nothing can write to a closed stream.
    game_log_set(nullptr, 0);
    std::fclose(log);
    // A launch (craft or missile) that launches nothing leaves nobody to order.
    for (int kind : {kPendingMissile, kPendingCraftKind}) {
        Pend(kind, {friendly}, nullptr);
        // Set after Pend, which leaves this field alone. The 0 checked below shows that the value
        // is used up even when nothing was launched.
        pending_order.create_kind = 12;
        EXPECT_EQ(order_execute(), nullptr);
        EXPECT_EQ(pending_order.create_kind, 0);
        EXPECT_EQ(pending_order.selection[0], nullptr) << "the launched craft (none) is the selection";
    }
    // A kind no menu sets does nothing.
    friendly->order = kOrderCap;
    // Target and selection are both valid here, so only the unknown kind can be the reason why the
    // cap order survives.
    Pend(77, {friendly}, enemy);
    order_execute();
    EXPECT_EQ(friendly->order, kOrderCap);
    // Kind 29 only adds the target to the priority list.
    Pend(kPendingPriorityOnly, {}, enemy);
    order_execute();
    EXPECT_TRUE(priority_contains(enemy));
}

TEST_F(OrdersTest, FullPriorityListOpensTheReplaceListAndLeavesOrdersUnchanged) {
    std::vector<DynamicObject*> filler;
    // Fills each place with a different craft. The assertion inside the loop stops the test if one
    // was not stored, since the enemy would then find a free place and no menu would open.
    for (int i = 0; i < kPriorityListSize; ++i) {
        filler.push_back(Make(space, &cruiser_data));
        priority_add(filler.back());
        ASSERT_TRUE(priority_contains(filler.back()));
    }
    fighters[0]->order = kOrderSad;
    Pend(kPendingAttack, {fighters[0]}, enemy);
    PopupMenu* menu = order_execute();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items[0].text, "Select Priority Item To Replace");
    EXPECT_EQ(fighters[0]->order, kOrderSad);
    EXPECT_EQ(fighters[0]->attack_target, nullptr);
    // The enemy moves from the pending order to the candidate, where it waits for the player's
    // choice of an item to replace.
    EXPECT_EQ(priority_candidate, enemy);
    EXPECT_EQ(priority_menu_mode, 2);
    EXPECT_EQ(pending_order.target, nullptr);
    popup_menu_close_all();
}

TEST_F(OrdersTest, ATargetThatLeftTheWorldIsRefusedAndNeverReachesASetterAsNull) {
    fighters[0]->leader = friendly;
    fighters[0]->order = kOrderEscort;
    fighters[0]->wing_target = friendly;
    // The leader leaves the world while its target menu is open: the references to it go.
    Pend(kPendingEscort, {fighters[0]}, friendly);
    // The pending order still points at the craft, so order_execute has to look at its life state
    // and not just test for null.
    friendly->life_state = kLifeExploding;
    EXPECT_EQ(order_execute(), nullptr);
    EXPECT_EQ(fighters[0]->leader, friendly) << "the refused pick changes nothing";
    EXPECT_EQ(fighters[0]->wing_target, friendly);
    // Now the target is null while the kind is still escort. order_execute must refuse that,
    // because passing the null on to order_escort would mean release.
    pending_order_forget(friendly);
    EXPECT_EQ(pending_order.target, nullptr);
    EXPECT_EQ(order_execute(), nullptr);
    EXPECT_EQ(fighters[0]->leader, friendly) << "a forgotten target is not an order to drop the escort";
    // No selected object: nothing happens.
    Pend(kPendingAttack, {}, enemy);
    EXPECT_EQ(order_execute(), nullptr);
    EXPECT_TRUE(enemy->relations.empty());
}

TEST_F(OrdersTest, FleetCraftOrdersAgainstTheSelectedObject) {
    Fleet(0, &space, &cruiser_data);
    FleetCraftRecord* fc1 = Fleet(1, &space, &fighter_data);
    TacOpsSelected = enemy;
    // Argument 0 orders the craft in slot 1, so fighters are counted from 0 here but their slots
    // from 1. The target comes from TacOpsSelected.
    fighter_strike_target(0);
    EXPECT_EQ(fc1->order, kOrderStrike);
    EXPECT_EQ(fc1->selected_target, enemy);
    EXPECT_EQ(fc1->player_order_flag, 1);
    EXPECT_TRUE(Hostile(fc1, enemy));
    // Escort station: 4 leader radii out in a random direction, 4 below.
    TacOpsSelected = friendly;
    fighter_escort_target(0);
    EXPECT_EQ(fc1->manoeuvre, kManEscort);
    EXPECT_EQ(fc1->leader, friendly);
    const Vector3d o = fc1->formation_offset;
    // The leader's radius is 20, so 4 radii make 80. The direction is random, so only the
    // horizontal length can be checked, with a small tolerance for rounding; the drop of 80 is
    // exact.
    EXPECT_NEAR(std::sqrt(o.x * o.x + o.y * o.y), 80.0, 1e-6);
    EXPECT_EQ(o.z, -80.0);
    // A craft aboard that cannot launch gives nothing to order.
    fc1->in_service = kCraftAboard;
    EXPECT_EQ(support_craft_get(1), nullptr);
    // Slot 0 holds a craft that is out in space, yet 0 gives null, so the number itself is
    // refused. 33 is refused as well.
    EXPECT_EQ(support_craft_get(0), nullptr);
    EXPECT_EQ(support_craft_get(33), nullptr);
    // A shuttle out in space recovers the selection, or refuses a target on a planet surface.
    FleetCraftRecord* sc1 = Fleet(17, &space, &fighter_data);
    TacOpsSelected = enemy;
    object_menu_mode = 0;
    shuttle_recover_target(0);
    EXPECT_EQ(sc1->order, kOrderRecover);
    EXPECT_EQ(sc1->manoeuvre, kManCollide);
    DynamicObject* grounded = Make(surface, &cruiser_data);
    TacOpsSelected = grounded;
    sc1->order = kOrderSad;
    shuttle_recover_target(0);
    EXPECT_EQ(sc1->order, kOrderSad);
    // Calling the lower function directly shows its refusal code, -1, which the menu call above
    // does not expose.
    EXPECT_EQ(order_recover_target(sc1, grounded), -1);
}

}  // namespace

namespace {

TEST_F(OrdersTest, NothingReleasesTargetsOnlyForOrdersThatCan) {
    Pend(kPendingEscort, {fighters[0]}, friendly);
    order_execute();
    ASSERT_EQ(fighters[0]->leader, friendly);
    Pend(kPendingEscort, {fighters[0]}, nullptr);
    // This is the deliberate "no target" choice. With the same kind and a null target
    // order_execute does nothing, while this call passes the null on as a release.
    order_execute_without_target();
    EXPECT_EQ(fighters[0]->leader, nullptr);
    EXPECT_EQ(fighters[0]->attack_target, nullptr);
    // Fly to and collect need a target: no target, no order.
    fighters[1]->manoeuvre = kManDrift;
    Pend(kPendingFlyTo, {fighters[1]}, nullptr);
    EXPECT_EQ(order_execute_without_target(), nullptr);
    EXPECT_EQ(fighters[1]->manoeuvre, kManDrift);
    EXPECT_EQ(pending_order.selection[0], fighters[1]) << "a refused pick keeps the selection";
}

}  // namespace
