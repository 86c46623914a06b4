// The command craft's menu and orders, the system controls of an ordered ship, the cockpit
// displays' craft and crew choices and the waypoint panel's compact choices.
#include <string>

#include "player/crew_stations.h"
#include "controls/fleet_menus.h"
#include "controls/hsd_menus.h"
#include "controls/info.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/menu_utils.h"
#include "controls/object_lists.h"
#include "controls/object_menus.h"
#include "controls/orders.h"
#include "controls/target_menus.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "hud/hud_cvd.h"
#include "hud/hud_panel.h"
#include "hud/tacops.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "world/dyn_ai.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"

// Builds and answers the menus that give orders to the command craft, switch an ordered ship's
// systems, and set choices on the cockpit displays and waypoint panel. A menu function called with
// a null menu builds its rows; called again with that menu and a row number it acts, then returns
// the same menu to stay open, a child menu, or null once everything is closed. Menus with optional
// rows record an action number per row while building and look it up on the pick. What a child
// menu needs travels in globals such as craft_first, pending_order and waypoint_asset, so these
// are set before the child opens.
int32_t system_controls_type = 0;

namespace {

const char* T(const char* key) { return text_lookup(key); }

// Returns null so that a menu function can hand the result straight back as its own "no menu open"
// answer.
PopupMenu* close_all() {
    popup_menu_close_all();
    return nullptr;
}

FleetCraftRecord& command_craft() { return fleet_craft(kSlotCommandCraft); }

int region_number(const DynamicObject& o) { return o.region ? o.region->index : -1; }

// The command craft's own class counts: 0 fighters, 1 shuttles.
int carried(int group) {
    // Without an asset record both counts are 0, which hides the Shuttles and Fighters rows. Any
    // group other than 0 is counted as shuttles.
    const AssetClass* a = craft_asset(&command_craft());
    if (!a) return 0;
    return group == 0 ? asset_fighter_count(*a) : asset_shuttle_count(*a);
}

// The order queue of the waypoint panel's asset; null outside the table.
OrderQueue* waypoint_queue() {
    // The range test comes before the pointer arithmetic, so a waypoint_asset outside the table
    // never forms a pointer. The waypoint menus take the null as a reason to close.
    return waypoint_asset >= 0 && waypoint_asset < kOrderQueueCount ? order_queue_table() + waypoint_asset : nullptr;
}

// "FC-n (name)", "SC-n (name)" and "OC-n (name)" rows for the player's craft, each recording its
// craft slot (1-16, 17-32, 33-48) in ids.
void craft_rows(MenuText& t, MenuRowActions& ids) {
    // kPrefix and kName are indexed by the same group number as player_craft_count, so all three
    // must keep one order.
    static constexpr const char* kPrefix[] = {"FC-", "SC-", "OC-"};
    static constexpr const char* (*kName[])(int) = {fighter_name, shuttle_name, other_craft_name};
    for (int group = 0; group < 3; ++group)
        for (int i = 0; i < player_craft_count(group) && i < 16; ++i) {
            t.item(std::string(kPrefix[group]) + std::to_string(i + 1) + " (" + kName[group](i) + ")");
            // The cap of 16 per group keeps the slot ranges from overlapping. SC-3 is group 1, i
            // 2, so it records 1 + 16 + 2 = 19.
            ids.add(1 + 16 * group + i);
        }
}

// A menu that is a whole language text.
PopupMenu* language_menu(MenuBuilder self, int32_t* remembered, const char* key) {
    // Title and rows come from the language text, so the row numbers tested by the calling menus
    // depend on the order of the rows in that text.
    return menu_build(self, remembered, MenuText().menu(T(key)));
}

// A cockpit crew page row pick: the row of the page's group, then every menu closes.
PopupMenu* crew_row_pick(PopupMenu* menu, int row, int rows) {
    // A row outside 1 to rows leaves the menu open and the page as it was. A good row is stored
    // counting from 0, so row 3 is kept as 2; the menus close even when the player's craft has no
    // fleet record.
    if (row < 1 || row > rows) return menu;
    if (FleetCraftRecord* p = fleet_record(PlayerCraft)) cvd_crew_row(*p) = static_cast<uint8_t>(row - 1);
    return close_all();
}

}  // namespace

// ---- Command craft ----

PopupMenu* menu_command_craft(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    FleetCraftRecord& cc = command_craft();
    // Runs on the pick as well as on the build, so the command craft is selected again before any
    // child order menu opens.
    fleet_select_only(&cc);
    const FleetCraftRecord* player = fleet_record(PlayerCraft);
    // Read afresh on each call, so the target at the pick may differ from the one that made the
    // Current Target row appear.
    RegionObject* target = player ? player->selected_target : nullptr;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title("Command Craft").separator();
        // Optional rows shift those below them, so the pick goes by action number, not position.
        // With no Fleet C&C and no shuttles, Fighters is row 1 but still action 3.
        if (FleetCommand) t.item("Fleet C&C", "@"), ids.add(1);
        if (carried(1) > 0) t.item("Shuttles", "@"), ids.add(2);
        if (carried(0) > 0) t.item("Fighters", "@"), ids.add(3);
        t.item("Command Craft Orders", "@"), ids.add(4);
        if (target && target != PlayerCraft) t.item("Current Target", "@"), ids.add(5);
        return menu_build(menu_command_craft, &remembered, t);
    }
    switch (ids.at(row)) {
        case 1: return menu_open_child(menu, menu_fleet_orders);
        case 2:
            // The range is inclusive and counts from 0: four shuttles give 0 to 3. It must be set
            // before the child menu opens, since the child works on the craft it names.
            craft_first = 0, craft_last = carried(1) - 1;
            return menu_open_child(menu, menu_shuttle_orders);
        case 3:
            craft_first = 0, craft_last = carried(0) - 1;
            return menu_open_child(menu, menu_fighter_orders);
        case 4: return menu_open_child(menu, menu_command_craft_orders);
        case 5:
            // The row is offered for any target but the player's own craft, so the object may turn
            // out not to be dynamic, or the target may be gone by now; either way the menus just
            // close.
            if (!target || !target->as_dynamic()) return close_all();
            TacOpsSelected = target->as_dynamic();
            return menu_open_child(menu, menu_object);
        default: return menu;
    }
}

PopupMenu* menu_command_craft_orders(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    FleetCraftRecord& cc = command_craft();
    fleet_select_only(&cc);
    // Set on every call, so the target menus opened below list for the command craft's present
    // region.
    pending_order.listed_region = cc.region;
    if (!menu) {
        MenuText t;
        t.title("Command Craft Orders").separator().item("Resume Waypoints");
        // The rows marked "@" are the ones that open another menu, here rows 2 to 7; the plain
        // ones after them, 8 to 12, act at once. The switch below uses these positions directly,
        // so a row added or moved here must be changed there too.
        for (const char* row_text : {"Fly To", "Jump At", "Escort", "Defend", "Attack", "Tow"}) t.item(row_text, "@");
        for (const char* row_text : {"Search and Destroy", "Patrol", "Minelay", "Minesweep", "Halt"}) t.item(row_text);
        // Being last, this row can be left out without shifting the others. The pick tests the
        // same condition again.
        if (game_log()) t.item("Hyperjump", "@");
        return menu_build(menu_command_craft_orders, &remembered, t);
    }
    // Becomes -1 when the craft is in no region, and is passed to the area orders in that form.
    const int area = region_number(cc);
    // Records what the pending order is, then opens the menu that picks its target. The default
    // mode of -1 leaves target_menu_mode as it stands; only Jump At sets one.
    const auto target = [&](int kind, MenuBuilder targets, int mode = -1) {
        pending_order.kind = kind;
        if (mode >= 0) pending_order.target_menu_mode = mode;
        return menu_open_child(menu, targets);
    };
    const auto now = [&](auto&& order) {
        order();
        return close_all();
    };
    switch (row) {
        case 1: return now([&] { cc.waypoint_next(); });
        case 2: return target(kPendingFlyTo, menu_targets);
        case 3: return target(kPendingJumpAt, menu_target_classes, kTargetNavigation);
        case 4: return target(kPendingEscort, menu_targets);
        case 5: return target(kPendingDefend, menu_targets);
        case 6: return target(kPendingAttack, menu_targets);
        case 7: return target(kPendingTow, menu_tac_targets);
        case 8: return now([&] { order_sad(&cc, area); });
        case 9: return now([&] { order_patrol(&cc, area); });
        case 10: return now([&] { order_minelay(&cc, area, 10); });
        case 11: return now([&] { order_sweep(&cc, area, 10); });
        case 12: return now([&] { order_halt(&cc); });
        case 13:
            if (!game_log()) return menu;
            // Drops a region left by an earlier order before the quadrant menu starts choosing a
            // new one.
            pending_order.region = nullptr;
            return target(kPendingLeave, menu_hsd_quadrant);
        default: return menu;
    }
}

// ---- System controls of an ordered ship ----

PopupMenu* menu_system_controls(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    // With nothing selected there is nothing to switch: a build gives no menu, and a pick on a
    // menu already open closes them all.
    DynamicObject* o = pending_order.selection[0];
    if (!o) return menu ? close_all() : nullptr;
    const int t = system_controls_type;
    if (!menu) {
        ids.actions.clear();
        MenuText text;
        // A switched-off system shows an empty box; a working one a crossed box (Halt the reverse).
        const auto box = [](uint8_t off) { return off ? "~" : "~*"; };
        text.title("System Controls").separator();
        text.item("Weapons", box(o->hold_weapons)), ids.add(1);
        // The type decides which rows exist, and ids keeps the actions right. For type 24 the rows
        // begin Weapons, Launches, Cloaking; for a type outside 22 to 26 Launches, Cloaking and
        // Minelay are all left out.
        if (t >= 23 && t <= 26) text.item("Launches", box(o->hold_launches)), ids.add(2);
        if (t == 24) text.item("Cloaking", box(o->hold_cloak)), ids.add(3);
        if (t == 22) text.item("Minelay", "~"), ids.add(4);
        if (game_log_level() > 1) text.item("Halt", o->hold_engines ? "~*" : "~"), ids.add(5);
        text.item("Done"), ids.add(6);
        if (t >= 23 && t <= 26) text.separator().item("Recall ships"), ids.add(7);
        return menu_build(menu_system_controls, &remembered, text);
    }
    // Points at the flag to flip. The cases that set no flag return from inside the switch, so the
    // shared code after it never sees null.
    uint8_t* switched = nullptr;
    switch (ids.at(row)) {
        case 1: switched = &o->hold_weapons; break;
        case 2: switched = &o->hold_launches; break;
        case 3: switched = &o->hold_cloak; break;
        case 5: switched = &o->hold_engines; break;
        case 6: return close_all();
        case 7:
            wing_target_break(object_wing_number(*o));
            return close_all();
        default: return menu;
    }
    // The menu stays open and is not rebuilt, so the box on the row and the flag have to flip
    // together. Any nonzero flag becomes 0, and 0 becomes 1.
    menu->toggle_current();
    *switched = *switched ? 0 : 1;
    return menu;
}

// ---- Cockpit display choices ----

PopupMenu* menu_craft(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title("Craft").separator();
        craft_rows(t, ids);
        return menu_build(menu_craft, &remembered, t);
    }
    // Craft slots in these rows start at 1, so 0 can only mean that the row names no craft.
    if (!ids.at(row)) return menu;
    if (FleetCraftRecord* p = fleet_record(PlayerCraft)) {
        p->cvd_page = 5;
        // Stores the place in the list, not the craft slot. With four fighters, SC-1 is row 5 and
        // is stored as 4, although its slot is 17.
        cvd_support_index(*p) = static_cast<uint8_t>(row - 1);
    }
    return close_all();
}

PopupMenu* menu_cvd_person_class(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) return language_menu(menu_cvd_person_class, &remembered, "MENU_CVD_PERSON_CLASS");
    if (row != 1 && row != 2) return menu;
    // Sets the sublist before the child opens, because the officer and pilot menus record only a
    // row within it: 0 for officers, 1 for pilots.
    if (FleetCraftRecord* p = fleet_record(PlayerCraft)) cvd_crew_sublist(*p) = static_cast<uint8_t>(row - 1);
    return menu_open_child(menu, row == 1 ? menu_officer : menu_pilot);
}

PopupMenu* menu_officer(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) return language_menu(menu_officer, &remembered, "MENU_OFFICER");
    return crew_row_pick(menu, row, 9);
}

PopupMenu* menu_pilot(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) return language_menu(menu_pilot, &remembered, "MENU_PILOT");
    return crew_row_pick(menu, row, 8);
}

// ---- The waypoint panel's choices ----

PopupMenu* menu_select_craft(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    if (!menu) {
        ids.actions.clear();
        char label[16] = "";
        asset_label(kSlotCommandCraft, label, sizeof label);
        MenuText t;
        t.title("Select Craft").item(label);
        // The command craft takes slot 0 and row 1, so the player's craft start at row 2.
        ids.add(0);
        craft_rows(t, ids);
        return menu_build(menu_select_craft, &remembered, t, kMenuCompact);
    }
    // The row is checked against the list length because 0 is a real slot here, the command craft,
    // and cannot stand for "no such row" as it does in menu_craft.
    if (row < 1 || row > static_cast<int>(ids.actions.size())) return menu;
    waypoint_asset = ids.at(row);
    return close_all();
}

// The reverse of loadout_row_profile, found by trying its seven rows in turn. A mission that no
// row gives falls back to row 1.
int profile_row_of_mission(int mission) {
    for (int row = 1; row <= 7; ++row)
        if (loadout_row_profile(row) == mission) return row;
    return 1;
}

PopupMenu* menu_select_profile(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    // Only slots 1 to 16, the fighters, have a profile. The command craft gives -1 and the first
    // shuttle, slot 17, gives 16, and both are turned away.
    const int f = waypoint_asset - 1;
    if (f < 0 || f >= 16 || !gamer) return menu ? close_all() : nullptr;
    // A reference into the player's record, so the assignment at the end changes the fighter
    // itself. It may be taken only after the test on gamer.
    int16_t& mission = gamer->FlightCraft[static_cast<size_t>(f)].Mission;
    if (!menu) {
        // Set on every build, so the menu opens on the fighter's present mission and not on the
        // row last picked for another one.
        remembered = profile_row_of_mission(mission);
        MenuText t;
        t.title("Select Profile");
        for (const char* key : {"MENU_GEN_STRIKE", "MENU_GEN_CAP", "MENU_GEN_SEAD", "MENU_GEN_INTERCEPT", "MENU_GEN_PATROL",
                                "MENU_GEN_SAD", "MENU_GEN_ESCORT"})
            t.item(T(key));
        return menu_build(menu_select_profile, &remembered, t, kMenuCompact);
    }
    const int profile = loadout_row_profile(row);
    if (profile < 0) return menu;
    mission = static_cast<int16_t>(profile);
    return close_all();
}

PopupMenu* menu_select_waypoint(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static bool built = false;
    OrderQueue* q = waypoint_queue();
    const int current = order_queue_current(q);
    if (!q || current < 0) return menu ? close_all() : nullptr;
    const int count = order_queue_count(q);
    if (!menu) {
        if (!built) remembered = current + 1;
        built = true;
        MenuText t;
        t.title("Select Waypoint");
        for (int i = 0; i < count; ++i) t.item(std::to_string(i + 1) + ":" + order_queue_code_name(q, i));
        return menu_build(menu_select_waypoint, &remembered, t, kMenuCompact);
    }
    if (row < 1 || row > count) return menu;
    // Signed distance from the current waypoint, whose row is current + 1. At index 1, row 5 gives
    // 3 steps forward and row 1 gives one step back; at most one of the two loops runs, and
    // picking the current row runs neither.
    const int d = row - (current + 1);
    for (int i = 0; i < d; ++i) order_queue_step(q, true);
    for (int i = 0; i < -d; ++i) order_queue_step(q, false);
    return close_all();
}

PopupMenu* menu_select_waypoint_action(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static int rows = 0;
    OrderQueue* q = waypoint_queue();
    const int current = order_queue_current(q);
    const std::span<const uint8_t> codes = order_queue_codes_allowed(waypoint_asset);
    // The bounds on current must hold before it indexes q->codes below. An asset with no allowed
    // codes gets no menu.
    if (!q || current < 0 || current >= kOrderQueueEntries || codes.empty()) return menu ? close_all() : nullptr;
    // Place of the current code among the allowed ones. It stays -1 when the code is not among
    // them, and a pick then closes the menus without changing anything.
    int position = -1;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == q->codes[current]) position = static_cast<int>(i);
    if (!menu) {
        MenuText t;
        t.title("Select Waypoint Action");
        for (uint8_t c : codes) t.item(waypoint_order_text(c));
        remembered = position + 1;
        // Kept from the build, so a pick is checked against the number of rows actually shown.
        rows = static_cast<int>(codes.size());
        return menu_build(menu_select_waypoint_action, &remembered, t, kMenuCompact);
    }
    if (row < 1 || row > rows) return menu;
    if (position >= 0) {
        // position counts from 0 and row from 1, hence the extra 1: at position 2, row 5 cycles
        // forward twice and row 1 back twice. This relies on order_code_cycle moving through the
        // codes in the order listed.
        const int d = row - position - 1;
        for (int i = 0; i < d; ++i) order_code_cycle(q, true);
        for (int i = 0; i < -d; ++i) order_code_cycle(q, false);
    }
    return close_all();
}
