// The object menu, the orders-for menus of fleet-controlled ships (their bay craft by kind and
// their missiles) and the command craft's fighter orders against the selected object.
#include "controls/object_menus.h"

#include <string>

#include "controls/fleet_menus.h"
#include "controls/hsd_menus.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/info.h"
#include "world/navigation.h"
#include "world/order_setters.h"
#include "controls/object_lists.h"
#include "controls/orders.h"
#include "controls/store_menus.h"
#include "controls/target_menus.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/view_state.h"
#include "hud/hud_panel.h"
#include "hud/tacops.h"
#include "hud/zqplanet.h"
#include "player/player.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "world/dyn_ai.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/target_list.h"

// Builds and answers the menus that open on the selected object. Each menu function builds its
// rows when called with a null menu, and acts on the picked row otherwise. menu_object_open clears
// a pending launch and enters menu_object, which routes to a fleet craft's own menu, group orders,
// a probe menu, menu_orders_for or the generic menu. A pick gives its order and closes the menus,
// or fills pending_order and opens a child that supplies the target or craft kind. Build and pick
// share static row maps and globals such as craft_row_map and orders_for_class, so a pick must
// follow the build whose rows it answers.
RegionObject* orders_for_object = nullptr;
int32_t orders_for_kind = 0;
int32_t orders_for_class = 0;
int32_t object_menu_mode = 0;
int32_t fighter_order_choice = 0;
std::array<int32_t, 16> craft_row_map{};
int32_t craft_row_count = 0;

namespace {

constexpr int kMapView = 32;
constexpr int kKindCountMax = 50;

const char* T(const char* key) { return text_lookup(key); }

// Returns null so that a pick handler can close everything and report that no menu stays open in a
// single return statement.
PopupMenu* close_all() {
    popup_menu_close_all();
    return nullptr;
}

bool commander() { return gamer && gamer->Career == 0; }
FleetCraftRecord& command_craft() { return fleet_craft(kSlotCommandCraft); }
bool command_craft_in_service() { return command_craft().in_service == kCraftOut; }

// -1 stands for no object or no region. The orders given at once pass this number on as their
// area.
int region_number(const DynamicObject* o) { return o && o->region ? o->region->index : -1; }

// A kind outside the object table gives -1, which matches none of the class types 20 to 24 that
// the bay counts compare with, so such an entry is left out instead of indexing past the table.
int16_t kind_type_code(int kind) {
    return kind >= 0 && kind < objects_kind_count() ? object_data()[static_cast<size_t>(kind)].type_code : -1;
}

// The region the target menus list for the pending order: that of its first object, else the
// map's, else the player craft's.
RegionRecord* selection_region() {
    // The selection comes first because the map may be showing another region than the one the
    // ordered object is in. The result can still be null when there is neither a map region nor a
    // player craft.
    if (const DynamicObject* d = pending_order.selection[0]; d && d->region) return d->region;
    if (TacOpsRegion) return TacOpsRegion;
    return PlayerCraft ? PlayerCraft->region : nullptr;
}

// The object's away-team number (the team map entry of the person it carries), -1 none.
int team_number(const DynamicObject& d) {
    // The range check comes before the lookup, as crew_index is used directly as an index into the
    // team map.
    return d.crew_index >= 0 && d.crew_index < kTeamMapSize ? order_team_map()[d.crew_index] : -1;
}

// An order that needs a target: its kind, the listed region and the target menu as child.
PopupMenu* target_order(PopupMenu* menu, int kind, MenuBuilder targets, int mode = -1) {
    pending_order.kind = kind;
    // The default mode of -1 leaves target_menu_mode as it was. The calls that open
    // menu_target_classes pass a mode, those that open menu_targets or menu_tac_targets do not.
    if (mode >= 0) pending_order.target_menu_mode = mode;
    return menu_open_child(menu, targets);
}

PopupMenu* hyperjump(PopupMenu* menu) {
    pending_order.kind = kPendingLeave;
    // Cleared before the quadrant menu opens, so that a region left from an earlier order does not
    // stand as the destination.
    pending_order.region = nullptr;
    return menu_open_child(menu, menu_hsd_quadrant);
}

// The class-dependent order rows that the orders-for menu and the craft-kind orders share, by
// class type c. Each row records its action through act(what), whose codes the caller maps.
enum ClassOrder : int32_t {
    kFlyTo, kJumpAt, kEscort, kDefendCommand, kDefend, kAttack, kSad, kCap, kSead, kPatrol, kMinelay,
    kMinesweep, kTow, kDeliver, kCargosweep, kCollect, kResupply, kHalt, kRtb, kHyperjump,
};

// The caller's act decides on each row and records its code just before the item is appended,
// which keeps the n-th recorded code in step with the n-th item. Separators record nothing.
// Inserting a value into ClassOrder means inserting one at the same place in both action tables,
// since they are indexed by it.
template <typename Act>
void class_order_rows(MenuText& t, int c, bool with_deliver, bool with_rtb, Act&& act) {
    const bool station = c == 25 || c == 26;
    // Defined by exclusion: of the types 19 to 26, this leaves 19, 22, 23 and 24. Types 25 and 26
    // fail every test below and get no rows from this function.
    const bool combat = !(c == 20 || c == 21 || station);
    const bool transport = c == 20 || c == 21;
    // The "@" marker goes on the rows whose pick opens a child menu; rows without it are carried
    // out at once.
    auto row = [&](ClassOrder what, const char* key, const char* marker = "") {
        // An act that returns false drops the row and must not have recorded a code for it, or all
        // later rows would be answered with the wrong action.
        if (act(what)) t.item(T(key), marker);
    };
    if (!station) {
        row(kFlyTo, "MENU_GEN_FLYTO", "@");
        row(kJumpAt, "MENU_GEN_JUMP_AT", "@");
        row(kEscort, "MENU_GEN_ESCORT", "@");
    }
    // Not offered while the command craft is aboard.
    if (combat && commander() && command_craft().in_service != kCraftAboard) row(kDefendCommand, "MENU_GEN_DEFENDBC");
    if (combat) {
        row(kDefend, "MENU_GEN_DEFEND", "@");
        row(kAttack, "MENU_GEN_ATTACK", "@");
        t.separator();
        row(kSad, "MENU_GEN_SAD");
    }
    if (c == 22) row(kCap, "MENU_GEN_CAP");
    if (combat) {
        row(kSead, "MENU_GEN_SEAD");
        row(kPatrol, "MENU_GEN_PATROL");
    }
    if (c == 23 || c == 24) row(kMinelay, "MENU_GEN_MINELAY");
    if (combat) row(kMinesweep, "MENU_GEN_MINESWEEP");
    if (transport) {
        row(kTow, "MENU_GEN_TOW", "@");
        // The orders-for menu asks for this row only while the ship has a tow target; the
        // craft-kind menu never does, as its craft are still in the bay.
        if (with_deliver) row(kDeliver, "MENU_GEN_DELIVER_TO", "@");
        row(kCargosweep, "MENU_GEN_CARGOSWEEP");
        row(kCollect, "MENU_GEN_COLLECT", "@");
    }
    if (c == 21) row(kResupply, "MENU_GEN_RESUPPLY", "@");
    if (!station) {
        t.separator();
        row(kHalt, "MENU_GEN_HALT");
        if (with_rtb) row(kRtb, "MENU_GEN_RTB");
        if (game_log()) row(kHyperjump, "Hyperjump", "@");
    }
}

// The orders-for menu's action code of each class order.
constexpr int32_t kOrdersForAction[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 30, 23, 25, 22, 26, 27, 28};
// The craft-kind orders' action code of each class order (0: not offered there).
constexpr int32_t kKindOrderAction[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 15, 14, 16, 17, 0, 18};

// Row 3 and on of the generic menu in modes 0 and 1: the shuttle of the row collects the object.
PopupMenu* collect_pick(PopupMenu* menu, int n) {
    // Rows 1 and 2 belong to the map, so row 3 is entry 0 of craft_row_map. With shuttles 0 and 2
    // listed the map holds {0, 2}, and n = 4 gives index 1, hence shuttle 2. A row past the list
    // leaves the menu open.
    const int i = n - 3;
    if (i < 0 || i >= craft_row_count) return menu;
    shuttle_recover_target(craft_row_map[static_cast<size_t>(i)]);
    return close_all();
}

// Observation: the object's planet or moon becomes the player craft's current planet and its
// region the tactical map's.
PopupMenu* observe(DynamicObject& d) {
    StaticStructure* s = object_structure(&d);
    RegionRecord* region = object_structure_entry(&d);
    if (FleetCraftRecord* p = fleet_record(PlayerCraft)) p->orbit_structure = s;
    // Without a region the map keeps the one it had, but the menus still close and the map is
    // still entered.
    if (region) {
        region_load(region, 1, 1);
        TacOpsRegion = region;
    }
    popup_menu_close_all();
    planet_current_clear();
    tacops_enter(1);
    return nullptr;
}

// Recorded at build time because generic_pick has to number rows by the layout that was drawn,
// whatever ViewState is by the time of the pick.
bool map_rows_shown = false;  // the generic menu was built with the map's two rows

// The generic object menu of d; null when it offers nothing.
PopupMenu* generic_menu(DynamicObject& d) {
    static int32_t remembered = 0;
    MenuText t;
    map_rows_shown = ViewState == kMapView;
    const std::string title = std::string(T("MENU_GEN_ORDERS_FOR")) + " " + object_name_long(&d);
    t.title(title);
    if (map_rows_shown) {
        t.separator().item(T("MENU_GEN_ZOOM_BACK"));
        // No row map is needed: the zoom row is 1 and this one is 2, and generic_pick relies on
        // these fixed numbers.
        priority_item_append(t, nullptr, 0, &d);
        t.separator();
    }
    // Emptied before the branches, since not all of them list shuttles. Otherwise collect_pick
    // could accept a row against entries left by an earlier menu.
    craft_row_count = 0;
    if (object_structure(&d)) {
        // A null return here means no menu at all, including the map rows already put into the
        // text.
        if (!object_structure_dockable(&d)) return nullptr;
        t.item(T("MENU_GEN_OBSERVE"));
        object_menu_mode = 2;
    } else if (d.IsFighterSlot()) {
        if (fleet_record(&d)->in_service != 2) return nullptr;
        object_menu_mode = 1;
        if (commander()) shuttle_items_append(t, T("MENU_GEN_COLLECT"));
    } else if (commander()) {
        // Objects with stores, or with type code 4, can be collected; anything else gets the
        // fighter and shuttle options. Both need the command craft out and at least one craft of
        // the kind concerned.
        if (!d.stores.empty() || object_type_code(&d) == 4) {
            object_menu_mode = 0;
            if (command_craft_in_service() && player_craft_count(1) > 0) shuttle_items_append(t, T("MENU_GEN_COLLECT"));
        } else {
            object_menu_mode = 3;
            if (command_craft_in_service() && player_craft_count(0) > 0) t.item(T("MENU_GEN_FIGHTERS"), "@");
            if (command_craft_in_service() && player_craft_count(1) > 0) t.item(T("MENU_GEN_SHUTTLES"), "@");
        }
    }
    return menu_build(menu_object, &remembered, t);
}

PopupMenu* generic_pick(PopupMenu* menu, int row) {
    // Brings both layouts to one numbering in which the object's own rows start at 3. Without the
    // map rows, row 1 becomes n = 3; with them, row 3 is already 3.
    const int n = row + (map_rows_shown ? 0 : 2);
    if (n == 1) {
        tacops_view_pop();
        return close_all();
    }
    DynamicObject* d = TacOpsSelected;
    if (!d) return close_all();
    if (n == 2) return priority_toggle(d) ? menu : close_all();
    switch (object_menu_mode) {
        case 0:
        case 1: return collect_pick(menu, n);
        case 2: return n == 3 ? observe(*d) : menu;
        case 3:
            if (!commander()) return menu;
            // Must repeat the conditions generic_menu used for these rows. With fighters present
            // row 3 is fighters and row 4 shuttles; without them the shuttle row moves up to 3.
            if (command_craft_in_service() && player_craft_count(0) > 0) {
                if (n == 3) return menu_open_child(menu, menu_tac_ic);
                if (n == 4) return menu_open_child(menu, menu_shuttle_options);
            } else if (n == 3) {
                return menu_open_child(menu, menu_shuttle_options);
            }
            return close_all();
        default: return close_all();
    }
}

// The orders-for menu of d (class type 19-26, takes orders).
PopupMenu* open_orders_for(DynamicObject& d, int type) {
    orders_for_kind = type;
    mru_touch(kListOrdered, &d);
    orders_for_object = &d;
    // Selection comes before selection_region, which reads the first object of the pending order.
    fleet_select_only(&d);
    pending_order.listed_region = selection_region();
    return menu_orders_for(nullptr, 0);
}

}  // namespace

// ---- Craft rows ----

namespace {

// Rows are numbered by craft, not by position, so gaps show. If only craft 0 and 3 are aboard or
// out, the rows read prefix 1 and prefix 4, and craft_row_map becomes {0, 3} with a count of 2.
// The map is shared, so each call invalidates the rows of the menu that filled it before.
template <typename Name>
void craft_items_append(MenuText& text, int first_slot, int count, const char* prefix, const char* label, Name&& name) {
    craft_row_count = 0;
    craft_row_map.fill(0);
    // The limit of 16 is the size of craft_row_map.
    for (int j = 0; j < count && j < 16; ++j) {
        const uint8_t status = fleet_craft(first_slot + j).in_service;
        if (status != kCraftAboard && status != kCraftOut) continue;
        std::string row = std::string(prefix) + std::to_string(j + 1) + " (" + name(j) + ")";
        if (label) row += std::string(" ") + label;
        text.item(row);
        craft_row_map[static_cast<size_t>(craft_row_count++)] = j;
    }
}

}  // namespace

void fighter_items_append(MenuText& text) {
    craft_items_append(text, kSlotFirstFighter, player_craft_count(0), "FC-", nullptr, fighter_name);
}

void shuttle_items_append(MenuText& text, const char* label) {
    // A null label becomes an empty string, so shuttle rows always pass through the label branch
    // and end in a space at least.
    craft_items_append(text, kSlotFirstShuttle, player_craft_count(1), "SC-", label ? label : "", shuttle_name);
}

// A linear search finds the kind's entry or opens a new one. Matching bays of kinds 7, 9, 7 give
// kinds {7, 9} and counts {2, 1}. The class compared with is the global orders_for_class, which
// must be set before the call.
int craft_kind_count(const DynamicObject& object, int16_t* kinds, int16_t* counts, int n) {
    for (int i = 0; i < n; ++i) kinds[i] = counts[i] = 0;
    int used = 0;
    for (const BaySlot& b : object.bays) {
        if (b.state != 0 || kind_type_code(b.craft_kind) != orders_for_class) continue;
        int i = 0;
        while (i < used && kinds[i] != b.craft_kind) ++i;
        if (i == used) {
            // With the arrays full a new kind is skipped, while later bays of kinds already listed
            // still count.
            if (used == n) continue;
            kinds[used++] = b.craft_kind;
        }
        ++counts[i];
    }
    return used;
}

// ---- Object menu ----

PopupMenu* menu_object_open() {
    // Makes menu_orders_for put the zoom and priority rows in front of its orders.
    menu_from_object = 1;
    pending_order.create_kind = 0;
    mru_touch(kListObserved, TacOpsSelected);
    return menu_object(nullptr, 0);
}

// Selects the craft before opening its menu. The test for the command craft comes first, as it is
// chosen with index 0 and has a menu of its own, whatever its status.
PopupMenu* fleet_craft_menu(DynamicObject& craft) {
    const int slot = craft.craft_slot;
    if (object_structure(&craft) || slot < 0 || slot > kSlotLastVehicle) return nullptr;
    if (slot == kSlotCommandCraft) {
        craft_select(0);
        return menu_command_craft(nullptr, 0);
    }
    // menu_object answers this null by trying the generic menu instead.
    if (fleet_craft(slot).in_service == kCraftOutAlso) return nullptr;
    craft_select(craft_slot_index(slot));
    if (craft.IsFighterSlot()) return menu_fighter(nullptr, 0);
    if (craft.IsShuttleSlot()) return menu_shuttle(nullptr, 0);
    return menu_other_craft(nullptr, 0);
}

PopupMenu* menu_object(PopupMenu* menu, int row) {
    // Only the generic menu is built with menu_object as its builder, so a pick that arrives here
    // belongs to it. The other menus opened below answer their own picks.
    if (menu) return generic_pick(menu, row);
    DynamicObject* d = TacOpsSelected;
    if (!d) return nullptr;
    // The tests run from the most specific to the most general: fleet slot, team, probe, then
    // class type. Structures are kept out of all but the probe test, and whatever matches nothing
    // ends in the generic menu.
    if (!object_structure(d) && d->craft_slot >= 0 && d->craft_slot <= kSlotLastVehicle) {
        if (PopupMenu* own = fleet_craft_menu(*d)) return own;
        return generic_menu(*d);
    }
    if (!object_structure(d) && team_number(*d) >= 0) {
        fleet_select_only(d);
        return menu_group_orders(nullptr, 0);
    }
    // A probe of the command craft: the slot that holds it decides (whatever its kind's type code).
    if (const int p = probe_slot_of(d); p >= 0) {
        selected_probe_slot = p;
        return menu_probe(nullptr, 0);
    }
    const int type = object_type_code(d);
    if (!object_structure(d) && type >= 19 && type <= 26 && object_can_take_orders(d)) return open_orders_for(*d, type);
    return generic_menu(*d);
}

// ---- Orders for a fleet ship ----

PopupMenu* menu_orders_for(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    // Static because the pick is a separate call from the build that fills it. For a type 20 ship
    // opened from the map, with no bay, missile, deliver or hyperjump rows, it holds {1, 2, 9, 10,
    // 11, 21, 23, 25, 26, 27}, so row 6 means 21, tow.
    static MenuRowActions ids;
    DynamicObject* ship = orders_for_object ? orders_for_object->as_dynamic() : nullptr;
    if (!ship) return menu ? close_all() : nullptr;
    const int c = orders_for_kind;
    if (!menu) {
        ids.actions.clear();
        system_controls_type = c;
        MenuText t;
        t.title(std::string(T("MENU_GEN_ORDERS_FOR")) + " " + object_name_long(ship)).separator();
        if (menu_from_object) {
            t.item(T("MENU_GEN_ZOOM_BACK"));
            ids.add(1);
            priority_item_append(t, &ids, 2, ship);
            t.separator();
        }
        if (!ship->is_live()) {
            t.separator().item("Not Operational");
            // Action 31 has no case in the switch below, so picking the row just closes the menus.
            ids.add(31);
            return menu_build(menu_orders_for, &remembered, t);
        }
        if (ship->craft_slot < 0 && !ship->hold_launches && ship->system_level[2] > 15) {
            static constexpr const char* kBayKeys[] = {"MENU_GEN_CARRIERS", "MENU_GEN_CRUISERS", "MENU_GEN_FIGHTERS",
                                                       "MENU_GEN_TRANSPORTS", "MENU_GEN_SHUTTLES"};
            // k = 0 to 4 stands for class types 24 down to 20 and records action 3 + k. The pick
            // turns that back with 27 - action: carriers are action 3 and type 24, shuttles action
            // 7 and type 20. The key order, this formula and the one in the pick must change
            // together.
            for (int k = 0; k < 5; ++k) {
                int count = 0;
                for (const BaySlot& b : ship->bays)
                    if (b.state == 0 && kind_type_code(b.craft_kind) == 24 - k) ++count;
                if (!count) continue;
                t.item(menu_format("%s (%d)", {T(kBayKeys[k]), count}), "@");
                ids.add(3 + k);
            }
        }
        if (ship->craft_slot < 0 && !ship->hold_weapons && ship->system_level[1] > 15) {
            // The row shows the total over all ordnance entries and is left out when that is 0.
            int sum = 0;
            for (const OrdnanceEntry& e : ship->ordnance) sum += e.count;
            if (sum) {
                t.item(menu_format("%s (%d)", {T("MENU_GEN_MISSILES"), sum}), "@");
                ids.add(8);
            }
        }
        class_order_rows(t, c, ship->tow_target != nullptr, !ship->IsCommandCraft(), [&](int what) {
            ids.add(kOrdersForAction[what]);
            return true;
        });
        if ((c >= 22 && c <= 26) || game_log_level() > 1) {
            t.item("Systems Controls", "@");
            ids.add(29);
        }
        return menu_build(menu_orders_for, &remembered, t);
    }
    const int action = ids.at(row);
    if (!action) return menu;
    // The default for the target menus; tow, deliver and collect replace it with the ship's own
    // region.
    pending_order.listed_region = selection_region();
    const int area = region_number(ship);
    const auto now = [&](auto&& order) {
        order();
        return close_all();
    };
    switch (action) {
        case 1: tacops_view_pop(); return close_all();
        case 2: return priority_toggle(TacOpsSelected) ? menu : close_all();
        case 3: case 4: case 5: case 6: case 7:
            orders_for_class = 27 - action;
            return menu_open_child(menu, menu_select_craft_kind);
        case 8:
            // menu_select_missile lists the ordnance of TacOpsSelected, not of orders_for_object,
            // so the two are made to agree first.
            TacOpsSelected = ship;
            return menu_open_child(menu, menu_select_missile);
        case 9: return target_order(menu, kPendingFlyTo, menu_targets);
        case 10: return target_order(menu, kPendingJumpAt, menu_target_classes, kTargetNavigation);
        case 11: return target_order(menu, kPendingEscort, menu_targets);
        case 12: return now([&] { order_escort(ship, &command_craft()); });
        case 13: return target_order(menu, kPendingDefend, menu_targets);
        case 14: return target_order(menu, kPendingAttack, menu_targets);
        case 15: return now([&] { order_sad(ship, area); });
        case 16: return now([&] { order_cap(ship, area); });
        case 17: return now([&] { order_sead(ship, area); });
        case 18: return now([&] { order_patrol(ship, area); });
        case 19: return now([&] { order_minelay(ship, area, 10); });
        case 20: return now([&] { order_sweep(ship, area, 10); });
        case 21:
            pending_order.listed_region = ship->region;
            return target_order(menu, kPendingTow, menu_tac_targets);
        case 30:
            pending_order.listed_region = ship->region;
            return target_order(menu, kPendingDeliver, menu_tac_targets);
        // Both sweeps go through order_sweep and differ only in the last argument: 10 for the
        // minesweep row, 4 for the cargosweep row.
        case 23: return now([&] { order_sweep(ship, area, 4); });
        case 25:
            pending_order.listed_region = ship->region;
            return target_order(menu, kPendingCollect, menu_target_classes, kTargetCargo);
        case 22: return target_order(menu, kPendingResupply, menu_targets);
        case 26: return now([&] { order_halt(ship); });
        case 27: return now([&] { ship->return_to_base(); });
        case 28: return hyperjump(menu);
        case 29: return menu_open_child(menu, menu_system_controls);
        default: return close_all();
    }
}

// ---- Bay craft by kind ----

namespace {
// Kept from build to pick, as the row number is the index plus 1. They are file-wide, so they
// describe the last kind menu built.
std::array<int16_t, kKindCountMax> g_kinds{}, g_counts{};
}  // namespace

PopupMenu* menu_select_craft_kind(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    DynamicObject* carrier = orders_for_object ? orders_for_object->as_dynamic() : nullptr;
    if (!menu) {
        MenuText t;
        t.title(T("MENU_SELECT_CRAFT")).separator();
        const int kinds = carrier ? craft_kind_count(*carrier, g_kinds.data(), g_counts.data(), kKindCountMax) : 0;
        if (!carrier) g_kinds.fill(0), g_counts.fill(0);
        for (int i = 0; i < kinds; ++i)
            t.item(menu_format("%s (%d)", {object_kind_name(g_kinds[static_cast<size_t>(i)]), g_counts[static_cast<size_t>(i)]}), "@");
        return menu_build(menu_select_craft_kind, &remembered, t);
    }
    if (row <= 0) return close_all();
    // Entries beyond the listed kinds have a count of 0, so a row past the end is refused here
    // without storing the number of rows. The menu stays open.
    if (row > kKindCountMax || g_counts[static_cast<size_t>(row - 1)] == 0) return menu;
    pending_order.create_kind = g_kinds[static_cast<size_t>(row - 1)];
    pending_order.kind = kPendingCraftKind;
    return menu_open_child(menu, menu_craft_kind_orders);
}

PopupMenu* menu_craft_kind_orders(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    const int c = orders_for_class;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title(object_kind_name(pending_order.create_kind) + " " + T("MENU_GEN_ORDERS")).separator();
        class_order_rows(t, c, false, false, [&](int what) {
            // A code of 0 drops the row: deliver and return to base are not offered for craft
            // still in the bay.
            if (!kKindOrderAction[what]) return false;
            ids.add(kKindOrderAction[what]);
            return true;
        });
        return menu_build(menu_craft_kind_orders, &remembered, t);
    }
    const int action = ids.at(row);
    if (!action) return menu;
    pending_order.listed_region = selection_region();
    switch (action) {
        // The orders that need a target return from this switch with create_kind still set and
        // nothing launched yet. target_order replaces the pending kind set by
        // menu_select_craft_kind.
        case 1: return target_order(menu, kPendingFlyTo, menu_targets);
        case 2: return target_order(menu, kPendingJumpAt, menu_target_classes, kTargetNavigation);
        case 3: return target_order(menu, kPendingEscort, menu_targets);
        case 5: return target_order(menu, kPendingDefend, menu_targets);
        case 6: return target_order(menu, kPendingAttack, menu_targets);
        case 13: return target_order(menu, kPendingTow, menu_tac_targets);
        case 14: return target_order(menu, kPendingCollect, menu_target_classes, kTargetCargo);
        case 16: return target_order(menu, kPendingResupply, menu_tac_targets);
        case 18: return hyperjump(menu);
        default: break;
    }
    // The orders given at once: a craft of the kind is launched first and takes the order.
    DynamicObject* carrier = pending_order.selection[0];
    // The kind is read here and cleared on the next line, so the launch request is spent whether
    // or not a craft came out. On failure no order is given.
    DynamicObject* craft = carrier ? fighters_launch(*carrier, nullptr, 0, pending_order.create_kind, 1) : nullptr;
    pending_order.create_kind = 0;
    if (!craft) return close_all();
    mru_touch(kListOrdered, craft);
    craft->state_bits |= 0x08;  // launched by an order
    // From here on the selection is the new craft instead of its carrier, which is why the carrier
    // was read first.
    fleet_select_only(craft);
    // Taken from the launched craft, not from the carrier or the map.
    const int area = region_number(craft);
    switch (action) {
        case 4: order_escort(craft, &command_craft()); break;
        case 7: order_sad(craft, area); break;
        case 8: order_cap(craft, area); break;
        case 9: order_sead(craft, area); break;
        case 10: order_patrol(craft, area); break;
        case 11: order_minelay(craft, area, 10); break;
        case 12: order_sweep(craft, area, 10); break;
        case 15: order_sweep(craft, area, 4); break;
        case 17: order_halt(craft); break;
        default: break;
    }
    return close_all();
}

PopupMenu* menu_select_missile(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        MenuText t;
        t.title(T("MENU_SELECT_MISSILE")).separator();
        if (const DynamicObject* d = TacOpsSelected)
            for (const OrdnanceEntry& e : d->ordnance)
                if (e.count) t.item(menu_format("%s (%d)", {object_kind_name(e.kind), e.count}), "@");
        return menu_build(menu_select_missile, &remembered, t);
    }
    if (row < 1) return menu;
    pending_order.create_kind = row - 1;
    pending_order.kind = kPendingMissile;
    return menu_open_child(menu, menu_tac_targets);
}

// ---- The command craft's fighters against the selected object ----

PopupMenu* menu_tac_ic(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        // Reset on each build, unlike the remembered rows of the other menus here.
        remembered = 0;
        return menu_build(menu_tac_ic, &remembered, MenuText().menu(T("MENU_TAC_IC")));
    }
    if (row <= 0) return close_all();
    // Read by menu_tac_ic_orders in both its build and its pick; 1 means attack and any other row
    // defend.
    fighter_order_choice = row;
    return menu_open_child(menu, menu_tac_ic_orders);
}

PopupMenu* menu_tac_ic_orders(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    const bool attack = fighter_order_choice == 1;
    if (!menu) {
        MenuText t;
        t.title(std::string(T(attack ? "MENU_GEN_ATTACK" : "MENU_GEN_DEFEND")) + " " + T("MENU_GEN_OPTIONS")).separator();
        // This fixed first row shifts the fighters by one, hence the row - 2 in the pick.
        t.item(std::string(T("MENU_GEN_ALL_FCS")) + " ");
        fighter_items_append(t);
        return menu_build(menu_tac_ic_orders, &remembered, t);
    }
    void (*order)(int) = attack ? fighter_strike_target : fighter_escort_target;
    if (row == 1) {
        // Goes through the rows listed at build time, so only fighters that were aboard or out
        // then get the order.
        for (int i = 0; i < craft_row_count; ++i) order(craft_row_map[static_cast<size_t>(i)]);
    } else if (row >= 2 && row - 2 < craft_row_count) {
        // With fighters 0 and 3 listed, row 3 gives index 1 and so fighter 3, shown as FC-4. A row
        // outside the list gives no order, but the menus close all the same.
        order(craft_row_map[static_cast<size_t>(row - 2)]);
    }
    return close_all();
}
