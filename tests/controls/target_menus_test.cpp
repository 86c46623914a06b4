// The target menus: which objects each class lists, the optional rows of the composite menus and
// what their picks do, and the fleet orders with and without Fleet Command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/object_lists.h"
#include "controls/object_menu_fixture.h"
#include "controls/target_menus.h"

namespace {

// Tests here set up pending_order, which the target menus read to decide what they list, then
// build a menu, pick a row by number and check what the pick left behind. That can be a new target
// on the selected ship, a child menu, or menu_root back at null when the menu closes. Structures
// and craft share one region, so each menu has to sort them by class. The order must be set before
// the build, because rows are made from it then.
class TargetMenuTest : public ObjectMenuTest {
protected:
    // An object standing for a region structure of that kind.
    RegionObject* Structure(int16_t kind) {
        // Each object sits in its own allocation, so the raw pointers held by the region and by
        // the test cases stay valid when this vector grows.
        structure_objects.emplace_back(std::make_unique<DynamicObject>());
        DynamicObject* o = structure_objects.back().get();
        o->region = &world->region;
        StaticStructure s;
        s.kind = kind;
        s.object = o;
        // The list takes a copy of the record, so kind and object have to be filled in before this
        // line.
        world->region.structures.push_back(s);
        return o;
    }
    // Prepares an attack order for one selected ship in the fixture's region. The count must match
    // the slots filled, and target_menu_mode is left to the caller because it selects the class to
    // list.
    void Attack(DynamicObject& ship) {
        pending_order.kind = kPendingAttack;
        pending_order.selection[0] = &ship;
        pending_order.selection_count = 1;
        pending_order.listed_region = &world->region;
    }
    std::vector<std::unique_ptr<DynamicObject>> structure_objects;  // bound structure objects, not flagged dynamic
};

// Checks the entry test directly, without building a menu. The code is an argument, so one craft
// can stand for several classes: with 101 or 10 it is friendly, with 7 disabled, with 9 other.
// Structures are sorted by their kind instead, which is why the moon is refused as a planet.
TEST_F(TargetMenuTest, EntryTestByMode) {
    RegionObject* planet = Structure(1);
    RegionObject* moon = Structure(2);
    RegionObject* gate = Structure(4);
    RegionObject* jump_point = Structure(5);
    RegionObject* wormhole = Structure(6);
    RegionObject* field = Structure(10);  // class flag 0x1
    DynamicObject& craft = Craft("Craft");
    // The pod and the plain craft are both tried as cargo with code 9, so only the class type 4
    // given here can explain why one is accepted and the other refused.
    DynamicObject& cargo = Craft("Pod", kCasteHazard, 4);
    DynamicObject& hostile = Hostile("Raider");
    // The flags 0x1021 include the bit 0x1, on which both misc cases turn. Code 101 makes an
    // ordinary craft friendly, yet misc is refused there and accepted as other.
    object_kind_names().push_back({"MISC.3D", "misc", 0x1021});
    DynamicObject& misc = Craft("Misc");
    misc.kind = 4;
    struct Case {
        const char* what;
        int mode, kind;
        RegionObject* object;
        int code;
        bool accepted;
    };
    const Case cases[] = {
        {"planet", kTargetPlanet, kPendingFlyTo, planet, 99, true},
        {"a moon is no planet", kTargetPlanet, kPendingFlyTo, moon, 40, false},
        {"moon", kTargetMoon, kPendingFlyTo, moon, 40, true},
        {"gate", kTargetNavigation, kPendingFlyTo, gate, 111, true},
        {"wormhole", kTargetNavigation, kPendingFlyTo, wormhole, 127, true},
        {"jump point for a fly-to", kTargetNavigation, kPendingFlyTo, jump_point, 92, true},
        {"no jump point for a jump-at", kTargetNavigation, kPendingJumpAt, jump_point, 92, false},
        {"a jump-at skips type 5 in every class", kTargetHazard, kPendingJumpAt, jump_point, 92, false},
        {"hazard: a field", kTargetHazard, kPendingFlyTo, field, 74, true},
        {"a craft is no structure", kTargetPlanet, kPendingFlyTo, &craft, 101, false},
        {"structures never in the craft classes", kTargetFriendly, kPendingFlyTo, gate, 10, false},
        {"friendly 101", kTargetFriendly, kPendingFlyTo, &craft, 101, true},
        {"friendly 10", kTargetFriendly, kPendingFlyTo, &craft, 10, true},
        {"enemy", kTargetEnemy, kPendingAttack, &hostile, 71, true},
        {"a friend is no enemy", kTargetEnemy, kPendingAttack, &craft, 101, false},
        {"disabled", kTargetDisabled, kPendingAttack, &craft, 7, true},
        {"threat", kTargetThreat, kPendingAttack, &craft, 15, true},
        {"tractor", kTargetTractor, kPendingAttack, &craft, 11, true},
        {"FATAL", kTargetFatal, kPendingAttack, &craft, 14, true},
        {"SOS", kTargetSos, kPendingAttack, &craft, 8, true},
        {"other by code 9", kTargetOther, kPendingAttack, &craft, 9, true},
        {"flag 0x1 is other whatever its code", kTargetOther, kPendingAttack, &misc, 101, true},
        {"flag 0x1 only in hazard, other and cargo", kTargetFriendly, kPendingAttack, &misc, 101, false},
        {"cargo: class type 4", kTargetCargo, kPendingTow, &cargo, 9, true},
        {"a craft is no cargo", kTargetCargo, kPendingTow, &craft, 9, false},
        {"hostile toward the player", kTargetHostile, kPendingAttack, &hostile, 71, true},
        {"a friend is not hostile", kTargetHostile, kPendingAttack, &craft, 101, false},
        {"null", kTargetFriendly, kPendingAttack, nullptr, 10, false},
    };
    // The text in what names the failing case, and EXPECT lets the remaining cases run after a
    // failure.
    for (const Case& c : cases)
        EXPECT_EQ(target_entry_accepted(c.mode, c.kind, c.object, c.code), c.accepted) << c.what;
}

// Thirty hostiles are created but the menu stops at 25, so E0 to E24 are listed and E25 to E29 are
// left out.
TEST_F(TargetMenuTest, ClassMenuListsTheFirst25InListOrder) {
    DynamicObject& ship = Craft("Wayfarer");
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        names.push_back("E" + std::to_string(i));
        Hostile(names.back().c_str());
    }
    Attack(ship);
    // The mode decides both the title and the rows of the class menu, so it has to be set before
    // the build.
    pending_order.target_menu_mode = kTargetEnemy;
    PopupMenu* m = Build(menu_target_classes);
    EXPECT_EQ(m->items[0].text, "Enemy Objects VIDEZO");
    EXPECT_EQ(Rows(m), std::vector<std::string>(names.begin(), names.begin() + 25));
    // Rows count from 1, so row 3 is E2. Wayfarer was created before the raiders, which puts E2 at
    // index 3 of the owned objects.
    Pick(m, 3);
    EXPECT_EQ(ship.attack_target, world->owned[3].get()) << "row 3 is E2";
    // The picked target ends up on the ship, and the pending order is left without one, so it
    // cannot carry over into a later order.
    EXPECT_EQ(pending_order.target, nullptr);
    EXPECT_EQ(menu_root, nullptr);
    // A class without a match has the title only.
    pending_order.target_menu_mode = kTargetTractor;
    EXPECT_TRUE(Rows(Build(menu_target_classes)).empty());
}

// A menu can outlive the objects it lists. Picking such a row must give no order and must keep the
// menu open.
TEST_F(TargetMenuTest, ARowWhoseObjectLeftIsRefused) {
    DynamicObject& ship = Craft("Wayfarer");
    DynamicObject& raider = Hostile("Raider");
    Attack(ship);
    pending_order.target_menu_mode = kTargetEnemy;
    PopupMenu* m = Build(menu_target_classes);
    // Forgetting comes after the build, so the row is already on the menu when its object drops
    // out of the pending order.
    pending_order_forget(&raider);
    EXPECT_EQ(Pick(m, 1), m) << "the menu stays for another pick";
    EXPECT_EQ(ship.attack_target, nullptr);
    EXPECT_EQ(ship.order, kOrderStrike) << "unchanged default";
}

TEST_F(TargetMenuTest, OptionalRowsByKind) {
    struct Case {
        MenuBuilder menu;
        int kind;
        std::vector<std::string> tail;  // the rows after the class rows
    };
    // Rows are compared as exact text, and the tactical menu writes its last row with a capital D,
    // so this shared list does not fit it.
    const std::vector<std::string> full = {"Recently Observed", "Priority List", "Nothing (disable)"};
    const Case cases[] = {
        {menu_targets, kPendingFlyTo, {"Recently Observed", "Priority List"}},
        {menu_targets, kPendingAttack, full},
        {menu_targets, kPendingDeliver, full},
        {menu_targets, kPendingCollect, {"Recently Observed", "Priority List"}},
        {menu_targets, kPendingPriorityOnly, {"Recently Observed"}},
        {menu_nav_targets, kPendingEscort, {"Recently Observed", "Priority Items", "Nothing (disable)"}},
        {menu_nav_targets, kPendingCollect, {"Recently Observed", "Priority Items"}},
        {menu_tac_targets, kPendingCollect, {"Recently Observed", "Priority List", "Nothing (Disable)"}},
        {menu_tac_targets, kPendingResupply, {"Recently Observed", "Priority List"}},
    };
    for (const Case& c : cases) {
        pending_order.kind = c.kind;
        pending_order.listed_region = &world->region;
        PopupMenu* m = Build(c.menu);
        const std::vector<std::string> rows = Rows(m);
        // The number of class rows depends on the builder: 12 for all targets, 4 for navigation
        // and 8 for tactical. An attack order in the full menu therefore expects 12 + 3 = 15 rows.
        const size_t classes = c.menu == menu_targets ? 12 : c.menu == menu_nav_targets ? 4 : 8;
        // This has to be an ASSERT: with fewer rows than classes, the iterator in the next check
        // would run past the end.
        ASSERT_EQ(rows.size(), classes + c.tail.size()) << c.kind;
        EXPECT_EQ(std::vector<std::string>(rows.begin() + static_cast<long>(classes), rows.end()), c.tail) << c.kind;
        popup_menu_close_all();
    }
    // The zoom-to order offers the local region while the map shows another.
    RegionRecord other;
    other.name = "ELSEWHEREZ";
    TacOpsRegion = &other;
    // ViewState is global, so its value is kept here and put back at the end of the test.
    const int view = ViewState;
    ViewState = 32;  // the tactical map is shown
    pending_order.kind = kPendingZoomTo;
    EXPECT_EQ(Rows(Build(menu_targets)).back(), "View Local Region");
    popup_menu_close_all();
    ViewState = 0;
    EXPECT_EQ(Rows(Build(menu_targets)).back(), "Priority List") << "the flight view shows the local region";
    ViewState = view;
    // The pointer refers to a local record and must be cleared before that record goes out of
    // scope.
    TacOpsRegion = nullptr;
}

TEST_F(TargetMenuTest, ClassRowsAndTheTitleComeFromTheLanguageText) {
    pending_order.kind = kPendingAttack;
    pending_order.listed_region = &world->region;
    PopupMenu* m = Build(menu_targets);
    EXPECT_EQ(m->items[0].text, "Targets in VIDEZO");
    // Row 6 of the full menu is the enemy class. The pick stores the mode first and opens the
    // class list as a child, whose title shows that the mode was used.
    Pick(m, 6);
    EXPECT_EQ(pending_order.target_menu_mode, kTargetEnemy);
    ASSERT_NE(m->child, nullptr);
    EXPECT_EQ(m->child->items[0].text, "Enemy Objects VIDEZO");
    popup_menu_close_all();
    Pick(Build(menu_tac_targets), 2);
    EXPECT_EQ(pending_order.target_menu_mode, kTargetEnemy) << "the tactical classes start at friendly";
    popup_menu_close_all();
    Pick(Build(menu_nav_targets), 3);
    EXPECT_EQ(pending_order.target_menu_mode, kTargetNavigation);
}

TEST_F(TargetMenuTest, AShortLanguageTextNeverShiftsTheAppendedRows) {
    // Clearing drops the race and caste texts along with the menu texts, so those name tables have
    // to be loaded again after the parse.
    language_clear();
    // Bars separate the fields: the title, a dash for the separator, then the class rows. The
    // first text has two class rows for 12 classes, the second ten for 8.
    const char text[] = "MENU_TARGETS \"Aim in %s|-|Friendly|Enemy\"\nMENU_TAC_TARGETS \"%s|-|A|B|C|D|E|F|G|H|I|J\"\n";
    // The length leaves out the terminating zero of the array.
    language_parse(text, sizeof text - 1);
    race_names_load();  // the name tables point into the language table
    caste_names_load();
    DynamicObject& seen = Craft("Seen");
    mru_touch(kListObserved, &seen);
    pending_order.kind = kPendingAttack;
    PopupMenu* m = Build(menu_targets);
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"Friendly", "Enemy", "Recently Observed", "Priority List", "Nothing (disable)"}));
    ASSERT_NE(m->current_item(), nullptr);
    EXPECT_EQ(m->current_item()->text, "Recently Observed") << "the observed list holds an entry";
    // Two class rows put the observed row at 3. If its action were tied to a fixed place after 12
    // classes, this pick would open a class list instead.
    Pick(m, 3);
    ASSERT_NE(m->child, nullptr);
    EXPECT_EQ(m->child->items[0].text, "Recently Observed Objects");
    popup_menu_close_all();
    // A text with more rows than classes: the extra rows are left out. Its title holds only the
    // region's name, here none: the first class row still stays a row.
    PopupMenu* tac = Build(menu_tac_targets);
    EXPECT_EQ(Rows(tac).size(), 8u + 3u);
    EXPECT_EQ(Rows(tac)[8], "Recently Observed");
}

TEST_F(TargetMenuTest, TheObservedListIsFilteredByKindAndOpensWhenItHoldsOne) {
    RegionObject* gate = Structure(4);
    DynamicObject& craft = Craft("Seen");
    pending_order.kind = kPendingFlyTo;
    pending_order.listed_region = &world->region;
    struct Case {
        MenuBuilder menu;
        const char* row;
        std::vector<RegionObject*> observed;
        bool opens_on_observed;
        std::vector<std::string> listed;
    };
    // The gate is given no name in this test, so the expected text is taken from the naming
    // function itself.
    const std::string gate_name = object_name_short(gate);
    const Case cases[] = {
        {menu_targets, "Recently Observed", {gate, &craft}, true, {"Seen", gate_name}},
        {menu_nav_targets, "Recently Observed", {gate, &craft}, true, {gate_name}},
        {menu_nav_targets, "Recently Observed", {&craft}, false, {}},
        {menu_tac_targets, "Recently Observed", {gate, &craft}, true, {"Seen"}},
        {menu_tac_targets, "Recently Observed", {gate}, false, {}},
    };
    for (const Case& c : cases) {
        // Entries from the previous case would otherwise still be listed.
        mru_lists_clear();
        // The latest touch comes first: touching the gate and then the craft lists Seen before the
        // gate.
        for (RegionObject* o : c.observed) mru_touch(kListObserved, o);
        PopupMenu* m = Build(c.menu);
        // (Without a matching entry the menu keeps the row it remembers, so only the opening on
        // the observed row is checked.)
        ASSERT_NE(m->current_item(), nullptr);
        if (c.opens_on_observed) EXPECT_EQ(m->current_item()->text, c.row) << c.observed.size();
        // The row is found by its text because the number of class rows above it differs between
        // the menus.
        Pick(m, RowOf(m, c.row));
        ASSERT_NE(m->child, nullptr);
        EXPECT_EQ(Rows(m->child), c.listed) << c.observed.size();
        popup_menu_close_all();
    }
}

// The row without a target carries out the pending order with none. For an escort, this means the
// ship loses its leader.
TEST_F(TargetMenuTest, NothingRunsTheOrderWithoutATarget) {
    DynamicObject& ship = Craft("Wayfarer");
    DynamicObject& leader = Craft("Leader");
    order_escort(&ship, &leader);
    pending_order.kind = kPendingEscort;
    pending_order.selection[0] = &ship;
    pending_order.selection_count = 1;
    for (MenuBuilder b : {menu_targets, menu_tac_targets}) {
        // The first round ends with no leader, so the escort is ordered again. Without this, the
        // check for the second menu would pass even if its pick did nothing.
        order_escort(&ship, &leader);
        PopupMenu* m = Build(b);
        const int row = RowOf(m, b == menu_targets ? "Nothing (disable)" : "Nothing (Disable)");
        ASSERT_GT(row, 0);
        // Each round sets its own selection, so the second menu does not depend on what the first
        // pick left in pending_order.
        pending_order.selection[0] = &ship;
        pending_order.selection_count = 1;
        EXPECT_EQ(Pick(m, row), nullptr);
        EXPECT_EQ(ship.leader, nullptr) << "the escort is let go";
        EXPECT_EQ(menu_root, nullptr);
    }
}

// The first row sets the order kind and the region and opens the friendly class list. Raider
// stands in the same region but is not listed.
TEST_F(TargetMenuTest, FleetOrdersListTheFriendlyShipsOfTheRegion) {
    Craft("Wayfarer");
    Hostile("Raider");
    PopupMenu* fleet = Build(menu_fleet_orders);
    EXPECT_EQ(fleet->items[0].text, "Fleet Orders");
    Pick(fleet, 1);
    EXPECT_EQ(pending_order.kind, kPendingOrdersFor);
    EXPECT_EQ(pending_order.listed_region, &world->region) << "the player's region without a map";
    ASSERT_NE(fleet->child, nullptr);
    EXPECT_EQ(fleet->child->items[0].text, "Friendly Objects VIDEZO");
    EXPECT_EQ(Rows(fleet->child), (std::vector<std::string>{"FC-1", "Wayfarer"})) << "the player's fighter, then the stranger";
}

// The first reason becomes the title and the other two become rows above OK.
TEST_F(TargetMenuTest, WithoutFleetCommandTheReasonsAndOk) {
    FleetCommandReasons[0] = "You do not have the required rank";
    FleetCommandReasons[1] = "No Comms Officer aboard";
    FleetCommandReasons[2] = "Tactical systems need power";
    PopupMenu* m = Build(menu_fleet_orders);
    EXPECT_EQ(m->items[0].text, "You do not have the required rank");
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"No Comms Officer aboard", "Tactical systems need power", "OK"}));
    ASSERT_NE(m->current_item(), nullptr);
    EXPECT_EQ(m->current_item()->text, "OK") << "OK is the current row";
    // Row 1 is a reason and not OK, yet picking it closes the menu as well.
    EXPECT_EQ(Pick(m, 1), nullptr) << "any pick closes";
    EXPECT_EQ(menu_root, nullptr);
    EXPECT_EQ(pending_order.kind, kPendingNone);
}

}  // namespace
