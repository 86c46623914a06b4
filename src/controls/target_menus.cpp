/*
 * Builds the target menus and hands the picked object to the pending order. pending_order is the
 * shared state: its kind and listed region say what is being ordered and where, the composite
 * menus set the target class, and menu_target_classes lists the objects that target_entry_accepted
 * lets through. A pick there goes through run_against, which executes the order and either leaves
 * the chain open for a further menu or closes it. Row numbers shift with the rows on offer, so the
 * composite menus record an action per row when built and look it up at the pick.
 */
#include "controls/target_menus.h"

#include <array>
#include <string>
#include <string_view>

#include "player/crew_stations.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/menu_utils.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "controls/orders.h"
#include "core/flight_state.h"
#include "core/language.h"
#include "core/view_state.h"
#include "hud/symbology.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/target_list.h"

namespace {

// The objects the class menu's rows stand for.
std::array<RegionObject*, kTargetClassRows> g_class_rows{};

// Language keys of the class names, by target_menu_mode.
constexpr const char* kClassKeys[] = {"MENU_TC_PLANET",  "MENU_TC_MOON",     "MENU_TC_NAVIGATION", "MENU_TC_HAZARD",
                                      "MENU_TC_FRIENDLY", "MENU_TC_ENEMY",   "MENU_TC_DISABLED",   "MENU_TC_THREAT",
                                      "MENU_TC_TRACTOR", "MENU_TC_FATAL",    "MENU_TC_SOS",        "MENU_TC_OTHER",
                                      "MENU_GEN_CARGO",  "MENU_GEN_HOSTILE"};

std::string listed_region_name() {
    const RegionRecord* r = pending_order.listed_region;
    return r && r->name ? std::string(name_strip_z(r->name)) : std::string();
}

// The element without the markers a language text may carry at its end.
std::string_view without_markers(std::string_view e) {
    while (!e.empty() && (e.back() == '@' || e.back() == '*' || e.back() == '~')) e.remove_suffix(1);
    return e;
}

// A composite language text ("Targets in %s|-|Planets|Moons|..."): its title takes the region
// name; its separators stay; its next `classes` rows become class rows (each opening a child
// menu) with actions 1..classes. Rows beyond them are left out, so that the rows the builder
// appends keep their actions whatever the text holds.
void composite_rows(MenuText& t, MenuRowActions& actions, const char* key, int classes) {
    // Each turn cuts one piece at the next bar. With classes at 2, "Targets in
    // %s|-|Planets|Moons|Rings" gives the title, a separator, and Planets and Moons as actions 1
    // and 2; Rings is dropped.
    const std::string_view text = text_lookup(key);
    bool titled = false;
    int rows = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t bar = text.find('|', start);
        const std::string_view e = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        // After the last piece start is put one past the end, which stops the loop; the loop test
        // allows start to equal the size so that an empty last piece is still read.
        start = bar == std::string_view::npos ? text.size() + 1 : bar + 1;
        if (e == "-") {
            if (titled) t.separator();
        } else if (!titled) {
            // An empty title element would not be a row: the first class row would become the title.
            const std::string title = menu_format(without_markers(e), {listed_region_name()});
            t.title(title.empty() ? std::string(" ") : title);
            titled = true;
        } else if (rows < classes) {
            t.item(without_markers(e), "@");
            actions.add(++rows);
        }
    }
    // Reached when the text holds nothing but separators; the rows the builder appends still need
    // a title above them.
    if (!titled) t.title(" ");
}

bool kind_in(int kind, int first, int last) { return kind >= first && kind <= last; }

// A row whose object has left the world is refused; else the pending order runs against it. The
// menu stays when order_execute opened a menu (now its child), else the chain closes.
PopupMenu* run_against(PopupMenu* menu, RegionObject* picked) {
    if (!picked || !picked->is_live()) return menu;
    pending_order.target = picked;
    if (order_execute()) return menu;
    // The target is cleared once the order is done, so no pointer to the object stays behind in
    // pending_order.
    pending_order.target = nullptr;
    popup_menu_close_all();
    return nullptr;
}

// "Nothing (disable)": the pending order runs without a target; the chain closes.
PopupMenu* run_without_target() {
    pending_order.target = nullptr;
    // The chain closes before the order runs, the reverse of run_against, where the order may open
    // a child of the menu.
    popup_menu_close_all();
    order_execute_without_target();
    pending_order.target = nullptr;
    return nullptr;
}

PopupMenu* open_classes(PopupMenu* menu, int mode) {
    pending_order.target_menu_mode = mode;
    return menu_open_child(menu, menu_target_classes);
}

PopupMenu* open_observed(PopupMenu* menu, int filter) {
    observed_filter = filter;
    return menu_open_child(menu, menu_recently_observed);
}

PopupMenu* open_priority_pick(PopupMenu* menu, int filter) {
    observed_filter = filter;
    priority_menu_mode = 4;
    return menu_open_child(menu, menu_priority_items);
}

}  // namespace

// mode is the class asked for, kind the pending order and code the colour of the target list
// entry. Tests shared by several modes come first, and the switch then decides for the single
// class.
bool target_entry_accepted(int mode, int kind, const RegionObject* object, int code) {
    if (!object) return false;
    const uint32_t f = object_class_flags(object);
    const StaticStructure* st = object_structure(object);
    const bool structure_flags = (f & kClassNavigation) && (f & kClassSpace);
    // Modes up to kTargetHazard need a structure with both flags, which is why their cases below
    // use st without a null test. The later modes refuse such objects, so a planet cannot turn up
    // among the friendly craft.
    if (mode <= kTargetHazard) {
        if (!structure_flags || !st) return false;
    } else if (structure_flags) {
        return false;
    }
    // A structure of kind 5 cannot be a jump destination, though other orders find it under
    // navigation.
    if (st && kind == kPendingJumpAt && st->kind == 5) return false;
    // Objects with this flag can pass under hazard, other and cargo alone; a friendly code does
    // not bring one into the friendly list.
    if ((f & kClassMisc) && mode != kTargetHazard && mode != kTargetOther && mode != kTargetCargo) return false;
    const DynamicObject* d = object->as_dynamic();
    switch (mode) {
    case kTargetPlanet: return st->kind == 1 || st->kind == 3;
    case kTargetMoon: return st->kind == 2;
    case kTargetNavigation: return st->kind == 4 || st->kind == 6 || (st->kind == 5 && kind != kPendingJumpAt);
    case kTargetHazard: return st->kind < 1 || st->kind > 6;
    case kTargetFriendly: return code == 10 || code == 101;
    case kTargetEnemy: return code == 71;
    case kTargetDisabled: return code == 7;
    case kTargetThreat: return code == 15;
    case kTargetTractor: return code == 11;
    case kTargetFatal: return code == 14;
    case kTargetSos: return code == 8;
    case kTargetOther: return (f & kClassMisc) || code == 9;
    case kTargetCargo: return d && d->object_data && d->object_data->type_code == 4;
    // Hostility is judged against the player's craft, so without one this list stays empty.
    case kTargetHostile: return d && PlayerCraft && d->is_hostile(PlayerCraft, 0) && !object_kind_flag_set(*d);
    default: return false;
    }
}

// The row is emptied and not closed up, so the rows after it keep their objects and a pick of the
// empty one is refused by run_against.
void target_rows_forget(const RegionObject* object) {
    for (RegionObject*& r : g_class_rows)
        if (r == object) r = nullptr;
}

PopupMenu* menu_target_classes(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        remembered = 0;
        g_class_rows.fill(nullptr);
        const int mode = pending_order.target_menu_mode;
        const char* key = mode >= 0 && mode <= kTargetHostile ? kClassKeys[mode] : "MENU_TC_OTHER";
        MenuText t;
        t.title(std::string(text_lookup(key)) + " " + text_lookup("MENU_GEN_OBJECTS") + " " + listed_region_name());
        target_list_build(pending_order.listed_region);
        const TargetEntry* entries = target_list_entries();
        int n = 0;
        // n counts the accepted entries, and the object and its text line are added together to
        // keep them in step: if entry 1 of 0, 1 and 2 is refused, row 2 stands for entry 2.
        // Objects beyond kTargetClassRows are not listed.
        for (int i = 0; entries && i < target_list_count() && n < kTargetClassRows; ++i) {
            RegionObject* o = entries[i].object;
            if (!target_entry_accepted(mode, pending_order.kind, o, entries[i].colour)) continue;
            g_class_rows[static_cast<size_t>(n++)] = o;
            object_list_line(t, o);
        }
        return menu_build(menu_target_classes, &remembered, t);
    }
    if (row < 1 || row > kTargetClassRows) return menu;
    return run_against(menu, g_class_rows[static_cast<size_t>(row - 1)]);
}

PopupMenu* menu_targets(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions actions;
    const int kind = pending_order.kind;
    if (!menu) {
        actions = {};
        MenuText t;
        composite_rows(t, actions, "MENU_TARGETS", 12);
        t.separator().item("Recently Observed", "@");
        actions.add(13);
        if (kind != kPendingPriorityOnly) {
            t.item("Priority List", "@");
            actions.add(14);
            if (kind_in(kind, kPendingAttack, kPendingDeliver)) {
                t.item("Nothing (disable)");
                actions.add(15);
            }
            if (kind == kPendingZoomTo && PlayerCraft && PlayerCraft->region != display_region_get()) {
                t.item("View Local Region");
                actions.add(16);
            }
        }
        // The highlight moves to the observed row when that list has something to show; otherwise
        // the remembered row stays.
        if (observed_list_any(false, false)) remembered = actions.row_of(13);
        return menu_build(menu_targets, &remembered, t);
    }
    const int32_t action = actions.at(row);
    // Actions 1 to 12 are the modes plus one, so action 3 opens navigation, mode 2.
    if (action >= 1 && action <= 12) return open_classes(menu, action - 1);
    switch (action) {
    case 13: return open_observed(menu, 0);
    case 14: return open_priority_pick(menu, 0);
    case 15: return run_without_target();
    case 16:
        if (PlayerCraft) map_show_region(PlayerCraft->region);
        popup_menu_close_all();
        return nullptr;
    default: return menu;
    }
}

PopupMenu* menu_nav_targets(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions actions;
    if (!menu) {
        actions = {};
        MenuText t;
        composite_rows(t, actions, "MENU_NAV_TARGETS", 4);
        // Two rows go in and two actions follow in the same order; a row without its action would
        // shift the lookup of those after it.
        t.separator().item("Recently Observed", "@").item("Priority Items", "@");
        actions.add(5);
        actions.add(6);
        if (kind_in(pending_order.kind, kPendingAttack, kPendingDeliver)) {
            t.item("Nothing (disable)");
            actions.add(7);
        }
        if (observed_list_any(true, false)) remembered = actions.row_of(5);
        return menu_build(menu_nav_targets, &remembered, t);
    }
    const int32_t action = actions.at(row);
    if (action >= 1 && action <= 4) return open_classes(menu, action - 1);
    switch (action) {
    case 5: return open_observed(menu, 1);
    case 6: return open_priority_pick(menu, 1);
    case 7: return run_without_target();
    default: return menu;
    }
}

PopupMenu* menu_tac_targets(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions actions;
    if (!menu) {
        actions = {};
        MenuText t;
        composite_rows(t, actions, "MENU_TAC_TARGETS", 8);
        t.separator().item("Recently Observed").item("Priority List", "@");
        actions.add(9);
        actions.add(10);
        if (kind_in(pending_order.kind, kPendingAttack, kPendingCollect)) {
            t.item("Nothing (Disable)");
            actions.add(11);
        }
        if (observed_list_any(false, true)) remembered = actions.row_of(9);
        return menu_build(menu_tac_targets, &remembered, t);
    }
    const int32_t action = actions.at(row);
    // The tactical classes begin at friendly: action 1 is mode 4 and action 8 mode 11, the other
    // objects.
    if (action >= 1 && action <= 8) return open_classes(menu, kTargetFriendly + action - 1);
    switch (action) {
    case 9: return open_observed(menu, 2);
    case 10: return open_priority_pick(menu, 2);
    case 11: return run_without_target();
    default: return menu;
    }
}

PopupMenu* menu_fleet_orders(PopupMenu* menu, int row) {
    static int32_t on_ok = 0;
    static bool reasons_shown = false;
    if (!menu) {
        MenuText t;
        int reasons = 0;
        // The reasons end at the first null entry. The first becomes the title and the rest become
        // rows.
        for (const char* reason : FleetCommandReasons) {
            if (!reason) break;
            if (reasons++ == 0) t.title(reason);
            else t.item(reason);
        }
        // Kept for the pick, which has to read the rows as they were built even if the reasons
        // have changed since.
        reasons_shown = reasons > 0;
        if (reasons_shown) {
            t.item("OK");
            // With three reasons one is the title and two are rows, so OK is row 3, equal to the
            // count.
            on_ok = reasons;  // the reasons after the title, then "OK"
            return menu_build(menu_fleet_orders, &on_ok, t);
        }
        t.title("Fleet Orders").separator().item("Objects in region", "@");
        if (ordered_list_any()) t.item("Recently Ordered", "@");
        return menu_build(menu_fleet_orders, nullptr, t);
    }
    if (row < 1) return menu;
    if (reasons_shown) {
        popup_menu_close_all();  // the reasons: any pick closes
        return nullptr;
    }
    // The region on the tactical map comes first, then the player's region; with neither it is
    // null and the class list's title carries no region name.
    pending_order.listed_region = TacOpsRegion ? TacOpsRegion : PlayerCraft ? PlayerCraft->region : nullptr;
    if (row == 1) {
        pending_order.kind = kPendingOrdersFor;
        pending_order.target_menu_mode = kTargetFriendly;
        return menu_open_child(menu, menu_target_classes);
    }
    if (row == 2) return menu_open_child(menu, menu_recently_ordered);
    return menu;
}
