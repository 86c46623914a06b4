// The recently-observed, recently-ordered and priority lists and their menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/menu_text.h"
#include "controls/object_lists.h"
#include "controls/object_menu_fixture.h"
#include "controls/target_menus.h"

namespace {

// Checks the ten-slot recently-ordered list and the twenty-slot priority list, first as arrays of
// object pointers and then through the menus that show and change them. An empty slot is null, and
// the slot order is the order of the rows. In the menu tests a builder opens a menu, a pick goes
// to its handler, and the handler changes a list, opens or rebuilds a child, or closes the chain.
// The lists are global, so they are cleared between tests.
std::vector<RegionObject*> Objects(int n) {
    // One pool serves the whole run, so each call hands out the same addresses and a pointer left
    // in a list still leads to a live object. n may not exceed 40.
    static std::vector<RegionObject> pool(40);
    std::vector<RegionObject*> out;
    for (int i = 0; i < n; ++i) out.push_back(&pool[static_cast<size_t>(i)]);
    return out;
}

// The ordered list as indexes into Objects(), -1 for empty slots.
std::vector<int> Slots(const std::vector<RegionObject*>& objects) {
    std::vector<int> out;
    for (RegionObject* e : ordered_list) {
        // An object missing from the given vector also reads as -1, so pass the whole set that a
        // case can put in the list.
        int index = -1;
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == e) index = static_cast<int>(i);
        out.push_back(index);
    }
    return out;
}

// A listed object must not end up in two slots: touched at slot 4, it goes to slot 0 and only
// slots 0-3 shift, filling the place it left.
TEST(MruTouchTest, PresentMovesToTheFrontAbsentPacksThenPushes) {
    const std::vector<RegionObject*> o = Objects(12);
    struct Case {
        const char* what;
        std::vector<int> before;  // object index per slot, -1 empty
        int touched;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"present at slot 4: slots 0-3 move down, 5-9 stay", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4,
         {4, 0, 1, 2, 3, 5, 6, 7, 8, 9}},
        {"present at slot 0: nothing moves", {0, 1, -1, 3, -1, -1, -1, -1, -1, -1}, 0,
         {0, 1, -1, 3, -1, -1, -1, -1, -1, -1}},
        {"present behind a hole: the hole moves down with the others", {0, -1, 2, -1, -1, -1, -1, -1, -1, -1}, 2,
         {2, 0, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"absent with holes at 2 and 5: packed first, then inserted", {0, 1, -1, 3, 4, -1, 6, -1, -1, -1}, 10,
         {10, 0, 1, 3, 4, 6, -1, -1, -1, -1}},
        {"absent into a full list: the tenth falls off", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10,
         {10, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"absent into an empty list", {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 11,
         {11, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // All ten slots are written directly, so no case depends on the result of the one before.
        for (size_t i = 0; i < ordered_list.size(); ++i) ordered_list[i] = c.before[i] < 0 ? nullptr : o[static_cast<size_t>(c.before[i])];
        mru_touch(kListOrdered, o[static_cast<size_t>(c.touched)]);
        EXPECT_EQ(Slots(o), c.after) << c.what;
    }
    // The last case leaves object 11 at the front. A null treated as an absent object would be
    // pushed ahead of it and show up in this comparison.
    const auto before = ordered_list;
    mru_touch(kListOrdered, nullptr);
    EXPECT_EQ(ordered_list, before) << "a null object changes nothing";
    mru_lists_clear();
}

TEST(PriorityListTest, AddRemoveToggleAndTheFullList) {
    mru_lists_clear();
    const std::vector<RegionObject*> o = Objects(22);
    // Object i ends in slot 19 - i, which the checks below rely on: object 5 is in slot 14 and
    // object 6 in slot 13.
    for (int i = 0; i < kPriorityListSize; ++i) priority_add(o[static_cast<size_t>(i)]);
    EXPECT_EQ(priority_list[0], o[19]) << "each addition goes to the front";
    EXPECT_FALSE(priority_has_free_slot());
    priority_add(o[20]);
    EXPECT_FALSE(priority_contains(o[20])) << "a full list never grows";
    priority_remove(o[5]);
    EXPECT_EQ(priority_list[14], nullptr) << "removal leaves a hole in place";
    EXPECT_EQ(priority_list[13], o[6]);
    // Null means that the toggle finished by itself. With no free slot it would return a menu
    // instead, but the removal has just left one.
    EXPECT_EQ(priority_toggle(o[20]), nullptr);
    EXPECT_EQ(priority_list[0], o[20]) << "toggled in at the front, the hole taken";
    EXPECT_EQ(priority_toggle(o[20]), nullptr);
    EXPECT_FALSE(priority_contains(o[20])) << "toggled out";
    mru_lists_clear();
}

// Adds nothing to the base fixture but a suite name. The inherited set-up and tear-down clear the
// lists around each test.
class ObjectListMenuTest : public ObjectMenuTest {};

TEST_F(ObjectListMenuTest, ObjectRowsShowRegionRaceCasteOrderTargetAndDamage) {
    DynamicObject& ship = Craft("Wayfarer");
    DynamicObject& raider = Hostile("Raider");
    ship.shield = 40, ship.hull = 75, ship.integrity = 90;
    // The order comes before the rows are built, because the order and target columns are read
    // from the ship at that moment.
    order_strike(&ship, &raider);
    MenuText t;
    t.title("T");
    object_list_line(t, &ship);
    object_list_line(t, &raider);
    // The empty race and caste columns still get their tabs, which keeps the short name in column
    // 3, where Rows() and the other list tests look for it.
    RegionObject plain;  // a static object: region and short name only
    plain.region = &world->region;
    object_list_line(t, &plain);
    // ESC 'c' and the class code lead each DynamicObject's row: 101 a friendly stranger, 71 hostile.
    const std::string expected = std::string("T|\x1b" "c") + char(101) + "VIDEZO\tMultinational\tMilitary\tWayfarer\tSTRIKE\tRaider\t\tSHE:40\tHUL:75\tINT:90|\x1b" "c" +
                                 char(71) + "VIDEZO\tMultinational\tHazard\tRaider\t" + order_name(raider) +
                                 "\t\t\tSHE:0\tHUL:0\tINT:100|VIDEZO\t\t\t" + object_name_short(&plain);
    EXPECT_EQ(t.str(), expected);
}

TEST_F(ObjectListMenuTest, PriorityItemsSkipHolesAndRemoveRebuildsInPlace) {
    DynamicObject& a = Craft("Alpha");
    DynamicObject& b = Craft("Bravo");
    DynamicObject& c = Craft("Charlie");
    // Additions go to the front, so adding in reverse puts Alpha in slot 0, Bravo in slot 1 and
    // Charlie in slot 2.
    priority_add(&c);
    priority_add(&b);
    priority_add(&a);
    priority_remove(&b);  // a hole at slot 1
    PopupMenu* list = Build(menu_priority_list);
    menu_x = 100, menu_y = 80;
    ASSERT_EQ(Pick(list, 1), list) << "Remove One opens the items as a child";
    PopupMenu* items = list->child;
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->items[0].text, "Select Priority Item To Remove");
    EXPECT_EQ(Rows(items), (std::vector<std::string>{"Alpha", "Charlie"}));
    const int x = items->rect.x0, y = items->rect.y0;
    menu_x = 400, menu_y = 300;  // a rebuild that is not moved would open here
    // Row 2 is Charlie in slot 2, since the hole at slot 1 has no row. Taking the slot as the row
    // less one would hit the hole and remove nothing.
    PopupMenu* rebuilt = Pick(items, 2);
    ASSERT_NE(rebuilt, nullptr) << "the chain stays open";
    EXPECT_EQ(list->child, rebuilt);
    EXPECT_EQ(rebuilt->rect.x0, x);
    EXPECT_EQ(rebuilt->rect.y0, y);
    EXPECT_EQ(Rows(rebuilt), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(priority_list[2], nullptr) << "Charlie's slot emptied";
    // The outcome is read through list->child, because each removal may put another menu in that
    // place.
    Pick(rebuilt, 1);
    EXPECT_EQ(list->child->items[0].text, "No Priority Items") << "an empty list has the title only";
    EXPECT_TRUE(Rows(list->child).empty());
}

TEST_F(ObjectListMenuTest, AFullListReplacesTheChosenEntry) {
    std::vector<DynamicObject*> filler;
    for (int i = 0; i < kPriorityListSize; ++i) {
        filler.push_back(&Craft(("Ship " + std::to_string(i)).c_str()));
        priority_add(filler.back());
    }
    DynamicObject& newcomer = Craft("Newcomer");
    // With all twenty slots taken the toggle adds nothing yet. It keeps the newcomer in
    // priority_candidate and returns a menu whose pick says which entry gives way.
    PopupMenu* replace = priority_toggle(&newcomer);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->items[0].text, "Select Priority Item To Replace");
    EXPECT_EQ(priority_candidate, &newcomer);
    Pick(replace, 3);  // slot 2 holds Ship 17
    EXPECT_EQ(priority_list[2], &newcomer);
    EXPECT_FALSE(priority_contains(filler[17]));
    EXPECT_EQ(menu_root, nullptr) << "the replacement closes the chain";
}

TEST_F(ObjectListMenuTest, PickModeRunsTheOrderAndRefusesAnObjectThatLeft) {
    DynamicObject& ship = Craft("Wayfarer");
    DynamicObject& raider = Hostile("Raider");
    DynamicObject& gone = Hostile("Gone");
    // Added first, Gone becomes row 2 behind Raider, so both a refused and an accepted pick can be
    // made in the same menu.
    priority_add(&gone);
    priority_add(&raider);
    // The pending order lacks only its target, which the pick in the priority list supplies.
    pending_order.kind = kPendingAttack;
    pending_order.selection[0] = &ship;
    pending_order.selection_count = 1;
    PopupMenu* targets = Build(menu_targets);
    Pick(targets, RowOf(targets, "Priority List"));
    PopupMenu* items = targets->child;
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(priority_menu_mode, 4);
    // The object leaves after its row was made. The row is still there to pick, so the handler has
    // to look at the object's state again.
    gone.life_state = kLifeExploding;
    EXPECT_EQ(Pick(items, 2), items) << "an object that has left the world is refused";
    EXPECT_EQ(ship.attack_target, nullptr);
    Pick(items, 1);
    EXPECT_EQ(ship.attack_target, &raider);
    EXPECT_EQ(TacOpsSelected, &raider);
    EXPECT_EQ(menu_root, nullptr);
}

TEST_F(ObjectListMenuTest, BulkAdditionsAndRemovals) {
    DynamicObject& friend1 = Craft("Friend", -1, 22);
    // Neutral has the hazard caste but was never made hostile, and the cases expect it among the
    // neutral objects: hostility does not follow from caste alone.
    DynamicObject& neutral = Craft("Neutral", kCasteHazard, 20);
    DynamicObject& enemy = Hostile("Enemy");
    enemy.race = 3;
    DynamicObject& trader = Craft("Trader", kCasteTrader, 21);
    struct Case {
        const char* what;
        int mode;                      // 1 add, 2 remove
        MenuBuilder menu;
        int row;
        std::vector<RegionObject*> before, after;  // listed objects
    };
    const std::vector<RegionObject*> all = {&friend1, &neutral, &enemy, &trader};
    const Case cases[] = {
        {"add hostile", 1, menu_priority_bulk, 1, {}, {&enemy}},
        {"add neutral: neither hostile nor friendly", 1, menu_priority_bulk, 2, {}, {&neutral, &trader}},
        {"add friendly (the player's own craft is never added)", 1, menu_priority_bulk, 3, {}, {&friend1}},
        {"remove hostile removes and adds nothing", 2, menu_priority_bulk, 1, {&enemy, &neutral}, {&neutral}},
        {"add race 3", 1, menu_priority_bulk_race, 4, {}, {&enemy}},
        {"add caste Trader", 1, menu_priority_bulk_caste, kCasteTrader + 1, {}, {&trader}},
        {"add fighters (class type 22)", 1, menu_priority_bulk_class, 3, {}, {&friend1}},
        {"remove shuttles (class type 20)", 2, menu_priority_bulk_class, 5, {&neutral, &friend1}, {&friend1}},
        {"remove race 0", 2, menu_priority_bulk_race, 1, {&enemy, &neutral}, {&enemy}},
    };
    for (const Case& c : cases) {
        mru_lists_clear();
        for (RegionObject* o : c.before) priority_add(o);
        TacOpsRegion = &world->region;
        // The pick resets bulk_mode to 0, so it is set anew for each case, before the builder
        // runs, because the title already depends on it.
        bulk_mode = c.mode;
        PopupMenu* m = Build(c.menu);
        EXPECT_EQ(m->items[0].text, c.mode == 1 ? "Add All" : "Remove All") << c.what;
        EXPECT_EQ(Pick(m, c.row), nullptr) << c.what;
        EXPECT_EQ(menu_root, nullptr) << c.what;
        EXPECT_EQ(bulk_mode, 0) << c.what;
        // Membership of all four objects is checked, not their order, so an object added by
        // mistake fails as surely as one left out.
        for (RegionObject* o : all) {
            const bool wanted = std::find(c.after.begin(), c.after.end(), o) != c.after.end();
            EXPECT_EQ(priority_contains(o), wanted) << c.what << ": " << object_name_short(o);
        }
    }
    // Without a region on the tactical map an addition visits no object.
    mru_lists_clear();
    TacOpsRegion = nullptr;
    bulk_mode = 1;
    Pick(Build(menu_priority_bulk), 3);
    EXPECT_FALSE(priority_contains(&friend1));
}

TEST_F(ObjectListMenuTest, BulkAdditionsPushTheOldestOut) {
    std::vector<DynamicObject*> hostiles;
    for (int i = 0; i < 22; ++i) hostiles.push_back(&Hostile(("H" + std::to_string(i)).c_str()));
    TacOpsRegion = &world->region;
    bulk_mode = 1;
    // Unlike priority_add(), which refuses when the list is full, a bulk addition keeps pushing at
    // the front. Of 22 hostiles in 20 slots, numbers 0 and 1 fall off the end and number 21 is in
    // front.
    Pick(Build(menu_priority_bulk), 1);
    EXPECT_FALSE(priority_contains(hostiles[0]));
    EXPECT_FALSE(priority_contains(hostiles[1]));
    EXPECT_EQ(priority_list[0], hostiles[21]);
}

TEST_F(ObjectListMenuTest, ObjectsLeavingTheWorldLeaveEveryList) {
    DynamicObject& a = Craft("Alpha");
    mru_touch(kListObserved, &a);
    mru_touch(kListOrdered, &a);
    priority_add(&a);
    priority_candidate = &a;
    // One call has to clear each place that holds the address. A pointer left in any of them would
    // be followed by the next menu built from that list.
    pending_order_forget(&a);
    EXPECT_FALSE(observed_list_any(false, false));
    EXPECT_FALSE(ordered_list_any());
    EXPECT_FALSE(priority_contains(&a));
    EXPECT_EQ(priority_candidate, nullptr);
}

TEST_F(ObjectListMenuTest, RecentlyOrderedOpensTheShipsOrders) {
    DynamicObject& ship = Craft("Wayfarer");
    EXPECT_EQ(Rows(Build(menu_fleet_orders)), std::vector<std::string>{"Objects in region"})
        << "no Recently Ordered row while the list is empty";
    popup_menu_close_all();
    mru_touch(kListOrdered, &ship);
    PopupMenu* fleet = Build(menu_fleet_orders);
    ASSERT_EQ(RowOf(fleet, "Recently Ordered"), 2);
    Pick(fleet, 2);
    PopupMenu* ordered = fleet->child;
    ASSERT_NE(ordered, nullptr);
    EXPECT_EQ(ordered->items[0].text, "Recently Ordered Objects");
    // The orders menu takes its ship from TacOpsSelected, so the pick selects the ship as well as
    // opening the child.
    Pick(ordered, 1);
    EXPECT_EQ(TacOpsSelected, &ship);
    ASSERT_NE(ordered->child, nullptr);
    // rfind() from position 0 is a prefix test; the ship's name follows these words in the title.
    EXPECT_EQ(ordered->child->items[0].text.rfind("Orders For", 0), 0u);
}

}  // namespace
