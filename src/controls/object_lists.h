// The three short object lists of the menus: recently observed (objects whose menu the player
// opened from the tactical map), recently ordered (objects that received orders through the
// menus) and the priority list (objects the player marks as important; an order's target joins
// it). The lists own nothing: an object leaving the world leaves them (object_lists_forget,
// through pending_order_forget). Their menus list, edit and pick from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class MenuText;
struct PopupMenu;
struct RegionObject;

constexpr int kObservedListSize = 10, kOrderedListSize = 10, kPriorityListSize = 20;
enum ObjectListId : int { kListObserved = 0, kListOrdered = 1, kListPriority = 2 };

// Newest first; null entries are free.
extern std::array<RegionObject*, kObservedListSize> observed_list;
extern std::array<RegionObject*, kOrderedListSize> ordered_list;
extern std::array<RegionObject*, kPriorityListSize> priority_list;
// The target held while the player chooses a priority entry to replace.
extern RegionObject* priority_candidate;
// menu_priority_items: 1 remove, 2 replace, 3 view, 4 pick for the pending order.
extern int32_t priority_menu_mode;
// menu_recently_observed: 0 every entry, 1 static objects only, 2 DynamicObjects only.
extern int32_t observed_filter;
// The bulk menus: 1 add all, 2 remove all, 0 none.
extern int32_t bulk_mode;

// Row-to-action map of a menu with optional rows: each appended row records its action code, so
// rows left out never shift the meaning of the others.
struct MenuRowActions {
    std::vector<int32_t> actions;
    void add(int32_t action) { actions.push_back(action); }
    // The action of item row (1-based), 0 for none.
    int32_t at(int row) const { return row >= 1 && row <= static_cast<int>(actions.size()) ? actions[static_cast<size_t>(row - 1)] : 0; }
    // The item row that carries the action, 0 for none.
    int32_t row_of(int32_t action) const;
};

// Null: nothing. Listed at slot i: slots 0..i-1 move down one and the object goes to slot 0.
// Else the list is packed toward the front, every entry moves down one (the last falls off) and
// the object goes to slot 0.
void mru_touch(int list, RegionObject* object);
bool priority_contains(const RegionObject* object);
bool priority_has_free_slot();
// Every slot holding the object becomes null (no packing).
void priority_remove(const RegionObject* object);
// Null, already listed or no free slot: nothing; else the object goes to the front.
void priority_add(RegionObject* object);
// Listed: removed; else with a free slot added. Both return null. A full list keeps the object as
// priority_candidate and returns the replace list (menu_priority_items, mode 2) for the caller to
// open as its child.
PopupMenu* priority_toggle(RegionObject* object);
// Appends the priority row of an object menu ("Remove from priority List", "Add to Priority
// List" or "Replace Priority item") and records its action when a map is given.
void priority_item_append(MenuText& text, MenuRowActions* actions, int32_t action, const RegionObject* object);
// The observed list holds an entry of that kind (both false: any entry).
bool observed_list_any(bool static_only, bool dynamic_only);
bool ordered_list_any();
// One object row: a DynamicObject in its target-class colour with region, race, caste, short
// name, order, order target, then shield, hull and integrity; any other object with its region
// and short name.
void object_list_line(MenuText& text, const RegionObject* object);
// Empties the three lists.
void mru_lists_clear();
// Drops an object that leaves the world from the lists and the menus' row maps.
void object_lists_forget(const RegionObject* object);

// The menus (MenuBuilders).
PopupMenu* menu_recently_observed(PopupMenu* menu, int row);
PopupMenu* menu_recently_ordered(PopupMenu* menu, int row);
PopupMenu* menu_priority_list(PopupMenu* menu, int row);
PopupMenu* menu_priority_items(PopupMenu* menu, int row);
PopupMenu* menu_priority_bulk(PopupMenu* menu, int row);
PopupMenu* menu_priority_bulk_race(PopupMenu* menu, int row);
PopupMenu* menu_priority_bulk_caste(PopupMenu* menu, int row);
PopupMenu* menu_priority_bulk_class(PopupMenu* menu, int row);
