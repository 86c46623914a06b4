/*
 * Keeps three fixed-size lists of object pointers, most recently touched first, and runs the menus
 * that show, edit and pick from them. Each menu function here works in two steps: called with a
 * null menu it builds the rows, and called with a menu it acts on the picked row. The list menus
 * note which slot each row stands for while building, and the pick goes back through that table.
 * The priority menus also depend on shared mode variables, which must be set before the menu
 * opens. The lists do not own their objects, so object_lists_forget has to run before an object is
 * destroyed.
 */
#include "controls/object_lists.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/info.h"
#include "controls/object_menus.h"
#include "hud/tacops.h"
#include "controls/orders.h"
#include "controls/target_menus.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/view_state.h"
#include "hud/hud_world.h"
#include "hud/symbology.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/info_services.h"
#include "world/objects.h"
#include "world/target_list.h"

// A null entry is an empty slot. Gaps may lie between filled slots, because removal does not pack
// the list.
std::array<RegionObject*, kObservedListSize> observed_list{};
std::array<RegionObject*, kOrderedListSize> ordered_list{};
std::array<RegionObject*, kPriorityListSize> priority_list{};
// The object waiting for a place while the replace menu is open; picking a row there stores it and
// clears this pointer.
RegionObject* priority_candidate = nullptr;
// What a pick in menu_priority_items does: 1 removes the entry, 2 replaces it with the candidate,
// 3 shows it on the map, 4 makes it the target of the pending order.
int32_t priority_menu_mode = 0;
// 1 lists the static objects, 2 the dynamic ones, and other values list both.
int32_t observed_filter = 0;
// 1 while adding in bulk, 2 while removing; bulk_apply sets it back to 0.
int32_t bulk_mode = 0;

// Rows count from 1, so the action at index 0 is on row 1, and 0 is free to mean that the action
// is not in the menu.
int32_t MenuRowActions::row_of(int32_t action) const {
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i] == action) return static_cast<int32_t>(i + 1);
    return 0;
}

namespace {

// The list slots each list menu's rows stand for (rows skip empty slots).
std::vector<int> g_observed_rows, g_ordered_rows, g_priority_rows;

// An unknown list gives null and size 0, which mru_touch takes as a reason to do nothing.
RegionObject** list_begin(int list, size_t& size) {
    switch (list) {
    case kListObserved: size = observed_list.size(); return observed_list.data();
    case kListOrdered: size = ordered_list.size(); return ordered_list.data();
    case kListPriority: size = priority_list.size(); return priority_list.data();
    default: size = 0; return nullptr;
    }
}

// The slot a row stands for, or -1.
int row_slot(const std::vector<int>& rows, int row) {
    // With slots 0 and 3 filled the table is {0, 3}: row 2 gives slot 3, while rows 0 and 3 give
    // -1.
    return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row - 1)] : -1;
}

// Accepts null, so a slot emptied while its menu was open is refused like an object that is no
// longer live.
bool in_world(const RegionObject* o) { return o && o->is_live(); }

std::string region_text(const RegionObject* o) {
    return o->region && o->region->name ? std::string(name_strip_z(o->region->name)) : std::string();
}

// A code past the table or without a name gives an empty text, so the row keeps its column.
const char* race_text(int race) { return race < kRaceNameCount && race_names[race] ? race_names[race] : ""; }
const char* caste_text(int caste) { return caste < kCasteNameCount && caste_names[caste] ? caste_names[caste] : ""; }

// Relation rows of the bulk menu: 1 hostile, 2 neutral, 3 friendly to the player craft.
bool has_relation(const RegionObject* o, int relation) {
    const DynamicObject* player = PlayerCraft;
    if (!player) return false;
    // Neutral is whatever neither test claims. Without a player craft there is nothing to relate
    // to, and no object matches.
    const bool hostile = player->is_hostile(o, 0), friendly = player->is_friendly(o);
    switch (relation) {
    case 1: return hostile;
    case 2: return !hostile && !friendly;
    case 3: return friendly;
    default: return false;
    }
}

// Adds the matching objects of the tactical map's region that are not listed (the oldest entries
// falling off beyond 20), or removes the matching listed ones; then the bulk mode ends and the
// chain closes. Without a region on the map nothing is added.
PopupMenu* bulk_apply(const std::function<bool(const RegionObject*)>& match) {
    // Removal does not ask whether an entry is still live, so objects that have left the world can
    // be cleared this way too.
    if (bulk_mode == 2) {
        for (RegionObject*& e : priority_list)
            if (e && match(e)) e = nullptr;
    } else if (bulk_mode == 1 && TacOpsRegion) {
        // Objects already listed are skipped, because touching them would move them to the front.
        // Each new one goes in front of the last, so the final match in the region's chain ends up
        // first.
        for (DynamicObject* o = TacOpsRegion->objects; o; o = static_cast<DynamicObject*>(o->next))
            if (o != PlayerCraft && o->is_live() && !priority_contains(o) && match(o)) mru_touch(kListPriority, o);
    }
    bulk_mode = 0;
    popup_menu_close_all();
    return nullptr;
}

// Title "Add All" or "Remove All" by the bulk mode, and a separator.
MenuText bulk_title() {
    MenuText t;
    t.title(bulk_mode == 2 ? "Remove All" : "Add All").separator();
    return t;
}

}  // namespace

// Puts the object at the front of the list and keeps it there once. A null object or an unknown
// list changes nothing.
void mru_touch(int list, RegionObject* object) {
    size_t n = 0;
    RegionObject** slots = list_begin(list, n);
    if (!object || !slots) return;
    RegionObject** end = slots + n;
    // An object already listed moves up without costing another its place: touching C in A B C D
    // shifts A and B down over C's slot and gives C A B D.
    if (RegionObject** at = std::find(slots, end, object); at != end) {
        std::move_backward(slots, at, at + 1);
        slots[0] = object;
        return;
    }
    // Pack toward the front, keeping the order; then push everything down one.
    std::stable_partition(slots, end, [](const RegionObject* e) { return e != nullptr; });
    // A, empty, B, empty has been packed to A, B, empty, empty and now becomes X, A, B, empty. The
    // last slot is overwritten, so in a full list the oldest entry drops out.
    std::move_backward(slots, end - 1, end);
    slots[0] = object;
}

// The null test matters: a search for null would find an empty slot and report it as listed.
bool priority_contains(const RegionObject* object) {
    return object && std::find(priority_list.begin(), priority_list.end(), object) != priority_list.end();
}

bool priority_has_free_slot() {
    return std::find(priority_list.begin(), priority_list.end(), nullptr) != priority_list.end();
}

void priority_remove(const RegionObject* object) {
    if (!object) return;
    for (RegionObject*& e : priority_list)
        if (e == object) e = nullptr;
}

// Unlike a bare mru_touch this neither reorders an object already listed nor pushes an entry out
// of a full list; in both cases the call has no effect.
void priority_add(RegionObject* object) {
    if (!object || priority_contains(object) || !priority_has_free_slot()) return;
    mru_touch(kListPriority, object);
}

// Returns null when the change is done at once. With a full list it returns a newly built menu
// instead, and the object waits as the candidate until a row is picked there.
PopupMenu* priority_toggle(RegionObject* object) {
    if (!object) return nullptr;
    if (priority_contains(object)) {
        priority_remove(object);
        return nullptr;
    }
    if (priority_has_free_slot()) {
        mru_touch(kListPriority, object);
        return nullptr;
    }
    priority_candidate = object;
    priority_menu_mode = 2;
    return menu_priority_items(nullptr, 0);
}

// The three texts follow the three outcomes of priority_toggle in the same order of tests, so the
// row names what a toggle would do at that moment. The action is recorded along with the row so
// that row_of can find it.
void priority_item_append(MenuText& text, MenuRowActions* actions, int32_t action, const RegionObject* object) {
    if (priority_contains(object)) text.item("Remove from priority List");
    else if (priority_has_free_slot()) text.item("Add to Priority List");
    else text.item("Replace Priority item");
    if (actions) actions->add(action);
}

// With neither flag set any entry counts; with both set, static_only decides.
bool observed_list_any(bool static_only, bool dynamic_only) {
    return std::any_of(observed_list.begin(), observed_list.end(), [&](const RegionObject* e) {
        if (!e) return false;
        if (static_only) return !e->is_dynamic();
        if (dynamic_only) return e->is_dynamic();
        return true;
    });
}

bool ordered_list_any() {
    return std::any_of(ordered_list.begin(), ordered_list.end(), [](const RegionObject* e) { return e != nullptr; });
}

// Adds one row for an object and none for null. The list menus record a slot only when it is
// filled, which keeps their row tables in step with the rows added here.
void object_list_line(MenuText& text, const RegionObject* object) {
    if (!object) return;
    const std::string region = region_text(object);
    const std::string name = object_name_short(object);
    const DynamicObject* d = object->as_dynamic();
    if (!d) {
        // The two blanks stand where race and caste go for a dynamic object, so the names line up
        // in the fourth column.
        text.columns({region, "", "", name});
        return;
    }
    // The target-class code doubles as the row's colour code.
    text.colour(static_cast<int>(target_list_colour(d)));
    const RegionObject* target = d->order_target;
    // An object whose order target is itself shows no target name, which also keeps it out of the
    // distance log below.
    const std::string target_name = target && target != object ? object_name_short(target) : "";
    const std::string shield = "SHE:" + std::to_string(d->shield), hull = "HUL:" + std::to_string(d->hull),
                      integrity = "INT:" + std::to_string(d->integrity);
    text.columns({region, race_text(d->race), caste_text(d->caste), name, order_name(*d), target_name, "", shield, hull,
                  integrity});
    if (game_log_level() > 1 && !target_name.empty()) {
        // How far the object is from its order target, for the end-to-end tests that watch an order.
        const double dx = target->position.x - d->position.x, dy = target->position.y - d->position.y,
                     dz = target->position.z - d->position.z;
        game_log_printf("object row %s: %s against %s at %lld\n", name.c_str(), order_name(*d), target_name.c_str(),
                        static_cast<long long>(std::sqrt(dx * dx + dy * dy + dz * dz)));
    }
}

void mru_lists_clear() {
    observed_list.fill(nullptr);
    ordered_list.fill(nullptr);
    priority_list.fill(nullptr);
}

// Slots are emptied and not packed, so the row tables of an open menu still point at the right
// slots. The candidate and the target menu's rows are cleared as well, since they could hold the
// same pointer.
void object_lists_forget(const RegionObject* object) {
    if (!object) return;
    // The loop counts on the three list constants having the values 0 to 2.
    for (size_t n = 0, list = 0; list < 3; ++list) {
        RegionObject** slots = list_begin(static_cast<int>(list), n);
        std::replace(slots, slots + n, const_cast<RegionObject*>(object), static_cast<RegionObject*>(nullptr));
    }
    if (priority_candidate == object) priority_candidate = nullptr;
    target_rows_forget(object);
}

// ---- Menus ----

PopupMenu* menu_recently_observed(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        MenuText t;
        t.title("Recently Observed Objects");
        g_observed_rows.clear();
        for (size_t i = 0; i < observed_list.size(); ++i) {
            const RegionObject* e = observed_list[i];
            // A filtered object gets neither a table entry nor a row; skipping one without the
            // other would shift later picks to the wrong object.
            if (!e || (observed_filter == 1 && e->is_dynamic()) || (observed_filter == 2 && !e->is_dynamic())) continue;
            g_observed_rows.push_back(static_cast<int>(i));
            object_list_line(t, e);
        }
        return menu_build(menu_recently_observed, &remembered, t);
    }
    const int slot = row_slot(g_observed_rows, row);
    if (slot < 0) return menu;
    RegionObject* picked = observed_list[static_cast<size_t>(slot)];
    if (!in_world(picked)) return menu;  // it has left the world: the pick is refused
    // The target has to be in place before order_execute runs. When that returns false no further
    // menu is needed, so the target is cleared and the chain closes.
    pending_order.target = picked;
    if (order_execute()) return menu;  // the menu it opened is this one's child
    pending_order.target = nullptr;
    popup_menu_close_all();
    return nullptr;
}

PopupMenu* menu_recently_ordered(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        MenuText t;
        t.title("Recently Ordered Objects");
        g_ordered_rows.clear();
        for (size_t i = 0; i < ordered_list.size(); ++i)
            if (ordered_list[i]) {
                g_ordered_rows.push_back(static_cast<int>(i));
                object_list_line(t, ordered_list[i]);
            }
        return menu_build(menu_recently_ordered, &remembered, t);
    }
    const int slot = row_slot(g_ordered_rows, row);
    if (slot < 0) return menu;
    RegionObject* picked = ordered_list[static_cast<size_t>(slot)];
    if (!in_world(picked)) return menu;
    menu_from_object = 1;
    pending_order.create_kind = 0;
    // A static object has no dynamic form, so picking one leaves TacOpsSelected null when the
    // object menu opens.
    TacOpsSelected = picked->as_dynamic();
    return menu_open_child(menu, menu_object);
}

// Opens the branches of the priority list. Title and separator take no row number, so "Remove One"
// is row 1.
PopupMenu* menu_priority_list(PopupMenu* menu, int row) {
    if (!menu) {
        MenuText t;
        t.title("Priority List").separator().item("Remove One", "@").item("Remove all", "@");
        t.item(priority_has_free_slot() ? "Add One" : "Replace One", "@");
        t.item("Add All", "@").item("Clear List").item("Zoom to", "@");
        return menu_build(menu_priority_list, nullptr, t);
    }
    switch (row) {
    // The mode is set first because the child reads it for its title while it is being built.
    case 1: priority_menu_mode = 1; return menu_open_child(menu, menu_priority_items);
    case 2: bulk_mode = 2; return menu_open_child(menu, menu_priority_bulk);
    // Adding and replacing share this row: the target menu opens for the region on display, with
    // the pending order marked as a priority pick.
    case 3:
        pending_order.kind = kPendingPriorityOnly;
        pending_order.listed_region = display_region_get();
        return menu_open_child(menu, menu_targets);
    case 4: bulk_mode = 1; return menu_open_child(menu, menu_priority_bulk);
    case 5:
        priority_list.fill(nullptr);
        popup_menu_close_all();
        return nullptr;
    case 6: priority_menu_mode = 3; return menu_open_child(menu, menu_priority_items);
    default: return menu;
    }
}

PopupMenu* menu_priority_items(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        MenuText t;
        g_priority_rows.clear();
        for (size_t i = 0; i < priority_list.size(); ++i)
            if (priority_list[i]) g_priority_rows.push_back(static_cast<int>(i));
        // With no entries the row table is empty too, so any pick falls out at the slot test and
        // the menu stays open.
        if (g_priority_rows.empty()) {
            t.title("No Priority Items").separator();
        } else {
            switch (priority_menu_mode) {
            case 1: t.title("Select Priority Item To Remove"); break;
            case 2: t.title("Select Priority Item To Replace"); break;
            case 3: t.title("Select Priority Item To View"); break;
            default: t.title("Priority Items"); break;
            }
            t.separator();
            for (const int slot : g_priority_rows) object_list_line(t, priority_list[static_cast<size_t>(slot)]);
        }
        return menu_build(menu_priority_items, &remembered, t);
    }
    const int slot = row_slot(g_priority_rows, row);
    if (slot < 0) return menu;
    // A reference to the slot itself, so the assignments below change the list.
    RegionObject*& entry = priority_list[static_cast<size_t>(slot)];
    menu_from_object = 1;
    switch (priority_menu_mode) {
    case 1: {
        // Rebuilt in place: the new list opens where the old one was, and the chain stays open.
        pending_order.create_kind = 0;
        // The slot must be emptied before the rebuild, or the removed object would be listed
        // again.
        entry = nullptr;
        // The position is read before the menu is deleted. The caller must go on with the returned
        // menu, as the one it passed in no longer exists.
        const int x = menu->rect.x0, y = menu->rect.y0;
        delete menu;
        PopupMenu* rebuilt = menu_priority_items(nullptr, 0);
        // move takes an offset: if the old menu was at x 40 and the new one opened at 10, it
        // shifts by 30.
        if (rebuilt) rebuilt->move(x - rebuilt->rect.x0, y - rebuilt->rect.y0);
        return rebuilt;
    }
    case 2:
        pending_order.create_kind = 0;
        // If the candidate was forgotten in the meantime it is null, and the picked slot simply
        // becomes empty.
        entry = priority_candidate;
        priority_candidate = nullptr;
        break;
    case 3:
        pending_order.create_kind = 0;
        // The map moves to a live object if game_log() is set or its region is flagged as watched.
        // Otherwise nothing is shown, but the menus still close.
        if (in_world(entry) && (game_log() || (entry->region && (entry->region->flags & kRegionWatched)))) {
            map_show_region(entry->region);
            TacOpsTracked = entry->as_dynamic();
            // The zoom follows the object's size: a radius of 150 gives 300.
            tacops_zoom_set(2.0f * entry->radius);
        }
        break;
    case 4: {
        RegionObject* picked = entry;
        if (!in_world(picked)) return menu;  // it has left the world: the pick is refused
        // As in the observed list, the target is set before the order runs and cleared once no
        // further menu follows.
        pending_order.target = picked;
        TacOpsSelected = picked->as_dynamic();
        if (order_execute()) return menu;
        pending_order.target = nullptr;
        break;
    }
    default: break;
    }
    popup_menu_close_all();
    return nullptr;
}

// The first three rows act at once, the others open a finer choice. bulk_mode must already be set,
// since both the title and bulk_apply read it.
PopupMenu* menu_priority_bulk(PopupMenu* menu, int row) {
    if (!menu) {
        MenuText t = bulk_title();
        t.item("Hostile").item("Neutral").item("Friendly").item("Race", "@").item("Caste", "@").item("Class", "@");
        return menu_build(menu_priority_bulk, nullptr, t);
    }
    switch (row) {
    // Rows 1 to 3 double as the relation codes of has_relation, so their order must not change.
    case 1: case 2: case 3: return bulk_apply([row](const RegionObject* o) { return has_relation(o, row); });
    case 4: return menu_open_child(menu, menu_priority_bulk_race);
    case 5: return menu_open_child(menu, menu_priority_bulk_caste);
    case 6: return menu_open_child(menu, menu_priority_bulk_class);
    default: return menu;
    }
}

PopupMenu* menu_priority_bulk_race(PopupMenu* menu, int row) {
    if (!menu) {
        MenuText t = bulk_title();
        for (int r = 0; r < kRaceNameCount; ++r) t.item(race_text(r));
        return menu_build(menu_priority_bulk_race, nullptr, t);
    }
    if (row < 1 || row > kRaceNameCount) return menu;
    // Race codes start at 0 and rows at 1: row 3 matches race 2.
    return bulk_apply([row](const RegionObject* o) { return o->race == row - 1; });
}

PopupMenu* menu_priority_bulk_caste(PopupMenu* menu, int row) {
    // Bounds both the rows built and the picks accepted, so the two stay in agreement.
    constexpr int kCasteRows = 20;
    if (!menu) {
        MenuText t = bulk_title();
        for (int c = 0; c < kCasteRows; ++c) t.item(caste_text(c));
        return menu_build(menu_priority_bulk_caste, nullptr, t);
    }
    if (row < 1 || row > kCasteRows) return menu;
    return bulk_apply([row](const RegionObject* o) { return o->caste == row - 1; });
}

PopupMenu* menu_priority_bulk_class(PopupMenu* menu, int row) {
    static const char* const keys[] = {"MENU_GEN_CARRIERS", "MENU_GEN_CRUISERS", "MENU_GEN_FIGHTERS",
                                       "MENU_GEN_TRANSPORTS", "MENU_GEN_SHUTTLES"};
    // Runs parallel to keys: row 1, carriers, matches type 24 and row 5, shuttles, type 20. A new
    // class needs an entry in both arrays and a higher row limit below.
    static const int16_t types[] = {24, 23, 22, 21, 20};
    if (!menu) {
        MenuText t = bulk_title();
        for (const char* key : keys) t.item(text_lookup(key));
        return menu_build(menu_priority_bulk_class, nullptr, t);
    }
    if (row < 1 || row > 5) return menu;
    const int16_t type = types[row - 1];
    return bulk_apply([type](const RegionObject* o) {
        // Static objects and those without object data have no type code to compare, so they do
        // not match.
        const DynamicObject* d = o->as_dynamic();
        return d && d->object_data && d->object_data->type_code == type;
    });
}
