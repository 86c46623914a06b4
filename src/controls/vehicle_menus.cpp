// The ground vehicle and drone menus: the menu and orders of one vehicle, a shuttle's vehicle and
// drone options (deploy, cargo, extract, target, unload), the drone pick lists and a drone's
// cargo panel.
#include <string>

#include "controls/fleet_menus.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/menu_utils.h"
#include "controls/info.h"
#include "hud/tacops.h"
#include "regions/away.h"
#include "world/order_setters.h"
#include "controls/object_lists.h"
#include "controls/orders.h"
#include "controls/target_menus.h"
#include "core/flight_state.h"
#include "core/language.h"
#include "hud/hud_panel.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"

// Builds and runs the menus for a ground vehicle, a shuttle's vehicle and a shuttle's drone. Each
// menu function serves two calls: with a null menu it builds the rows, and with an open menu it
// acts on the picked row and returns what the menu becomes. Menus whose rows vary keep a static
// list of ids filled alongside the rows, so a pick is read by id and not by position. The vehicle
// or shuttle is looked up from craft_first again on every call. selected_drone carries the choice
// made in menu_show_cargo to menu_drone_cargo.
int32_t selected_drone = 0;

namespace {

constexpr int kGroupSize = 16;
constexpr int kFirstShuttleSlot = 17, kFirstVehicleSlot = 33;
constexpr int kDrones = 4;

const char* T(const char* key) { return text_lookup(key); }

bool valid_craft(int n) { return n >= 0 && n < kGroupSize; }

bool on_planet_surface(const RegionRecord* region) { return region && region->surface != 0; }
RegionRecord* player_region() { return PlayerCraft ? PlayerCraft->region : nullptr; }

std::string vehicle_title(int v) { return "OC-" + std::to_string(v + 1) + " (" + other_craft_name(v) + ")"; }

// Drone k of the command craft while it is out, else null.
RegionObject* drone_object(int k) {
    // An index outside 0..3, -1 included, gives null, so callers need no range check of their own.
    return k >= 0 && k < kDrones ? fleet_craft(kSlotCommandCraft).drones[static_cast<size_t>(k)] : nullptr;
}
bool drone_in_player_region(int k) {
    const RegionObject* d = drone_object(k);
    // The test of d->region matters: without a player craft player_region() is null, and a drone
    // without a region would otherwise count as being in the same one.
    return d && d->region && d->region == player_region();
}
bool any_drone_in_player_region() {
    for (int k = 0; k < kDrones; ++k)
        if (drone_in_player_region(k)) return true;
    return false;
}

// The drone the shuttle the player flies carries (not out), -1 none.
int player_shuttle_drone() {
    const FleetCraftRecord* p = fleet_record(PlayerCraft);
    if (!p || !p->is_shuttle) return -1;
    // Craft slots turn into shuttle numbers by their distance from the first shuttle slot: slot 17
    // is shuttle 0 and slot 20 is shuttle 3. A result outside 0..15 is refused by
    // shuttle_carried_drone, which then returns -1.
    const int d = shuttle_carried_drone(p->craft_slot - kFirstShuttleSlot);
    // A drone that has an object in the world is out, so it does not count as carried even if the
    // shuttle's record still names it.
    return d >= 0 && !drone_object(d) ? d : -1;
}

// A vehicle k < the asset's count that is not aboard, in the region.
bool vehicle_in(const RegionRecord* region, int k) {
    const FleetCraftRecord* v = fleet_vehicle(k);
    // A null region matches nothing, so a vehicle that has no region itself is never listed for a
    // craft without one.
    return region && v && v->in_service != kCraftAboard && v->region == region;
}

// One drone pick list: title key, one "DRN-n" row per listed drone (id k + 1) on a planet
// surface; a pick of id 1..4 acts on drone id - 1 and returns what the menu becomes.
template <typename Listed, typename Act>
PopupMenu* drone_list(PopupMenu* menu, int row, MenuBuilder self, int32_t* remembered, MenuRowActions& ids,
                      const char* key, const char* marker, Listed&& listed, Act&& act) {
    if (!menu) {
        // The list is static in the calling menu and still holds the ids of the last build; they
        // must go before new rows are added, or rows and ids fall out of step.
        ids.actions.clear();
        MenuText t;
        t.title(T(key)).separator();
        // The comma keeps the row and its id under the same condition. If only DRN-2 and DRN-4 are
        // listed, the ids are 2 and 4, so a pick of row 2 gives id 4 and acts on drone index 3.
        if (on_planet_surface(player_region()))
            for (int k = 0; k < kDrones; ++k)
                if (listed(k)) t.item("DRN-" + std::to_string(k + 1), marker), ids.add(k + 1);
        return menu_build(self, remembered, t);
    }
    const int id = ids.at(row);
    // An id outside 1..4 leaves the menu open unchanged; act never sees an index outside 0..3.
    if (id < 1 || id > kDrones) return menu;
    return act(id - 1);
}

}  // namespace

// Returns the drone index 0..3 held in the shuttle's record. No player record, a shuttle number
// outside 0..15, the empty marker or a stored number of 4 or more all give -1, so the result can
// index the drone arrays once it is tested for being non-negative.
int shuttle_carried_drone(int s) {
    if (!gamer || !valid_craft(s)) return -1;
    const uint8_t d = gamer->Shuttles[static_cast<size_t>(s)].LoadedDrone;
    return d == kNoCraftLoaded || d >= kDrones ? -1 : d;
}

// ---- One vehicle ----

PopupMenu* menu_other_craft(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    // Static because the rows are built in one call and the pick arrives in a later one, which
    // must still find the same ids.
    static MenuRowActions ids;
    const int v = craft_first;
    FleetCraftRecord* record = fleet_vehicle(v);
    if (!record) return menu ? menu_close_all() : nullptr;
    hud_craft_panel = 3;
    // Runs on the build and on the pick alike, so the vehicle is the one selected before any
    // action below is taken.
    fleet_select_only(record);
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title(vehicle_title(v)).separator();
        if (menu_from_object) {
            t.item(T("MENU_GEN_ZOOM_BACK"));
            ids.add(1);
            priority_item_append(t, &ids, 2, record);
            t.separator();
        }
        // Orders are offered only while the vehicle is out, and targeting only if it also shares
        // the player's region. The crew row is there in either case.
        if (record->in_service == kCraftOut) {
            t.item(T("MENU_GEN_ORDERS"), "@");
            ids.add(4);
            if (PlayerCraft && record->region && record->region == PlayerCraft->region) {
                t.item(T("MENU_GEN_TARGET"));
                ids.add(5);
            }
        }
        // A vehicle has no launch row.
        t.item(T("MENU_GEN_CREW"), "@");
        ids.add(6);
        return menu_build(menu_other_craft, &remembered, t);
    }
    // Ids are needed because rows shift. Without the two object rows, a vehicle out in the
    // player's region has Orders, Target and Crew, so row 3 gives id 6; a vehicle that is not out
    // has Crew alone, and row 1 gives id 6.
    switch (ids.at(row)) {
        case 1:
            if (fleet_menu_services().tacops_view_pop) fleet_menu_services().tacops_view_pop();
            return menu_close_all();
        case 2:
            // A successful toggle keeps the menu open; a failed one closes all menus.
            if (!priority_toggle(record)) return menu_close_all();
            return menu;
        case 4: return menu_open_child(menu, menu_other_craft_orders);
        case 5:
            fleet_target_show(record);
            return menu_close_all();
        case 6:
            // The transfer is set up for vehicle v first, so the crew menu opens on one already
            // begun.
            crew_transfer_begin(3, v, kTransferVehicle);
            return menu_open_child(menu, menu_other_craft_crew);
        default: return menu_close_all();
    }
}

// Gives orders to the vehicle in craft_first. The rows are fixed, so picks are read straight from
// the row number without an id list. Orders that need a target hand over to menu_targets through
// fleet_target_order, while the others act at once and close the menus.
PopupMenu* menu_other_craft_orders(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    const int v = craft_first;
    FleetCraftRecord* record = fleet_vehicle(v);
    if (!record) return menu ? menu_close_all() : nullptr;
    fleet_select_only(record);
    if (!menu) {
        // No separator under the title and no hyperjump row.
        MenuText t;
        t.title(vehicle_title(v) + " " + T("MENU_GEN_ORDERS"));
        t.item(T("MENU_GEN_RESUME_WAY")).item(T("MENU_GEN_DRIVE_TO"), "@");
        t.item(T("MENU_GEN_ESCORT"), "@").item(T("MENU_GEN_DEFEND"), "@").item(T("MENU_GEN_ATTACK"), "@");
        t.separator().item(T("MENU_GEN_SAD")).item(T("MENU_GEN_SEAD")).item(T("MENU_GEN_CARGOSWEEP"));
        t.separator().item(T("MENU_GEN_HALT")).item(T("MENU_GEN_RTB"));
        return menu_build(menu_other_craft_orders, &remembered, t);
    }
    // The orders act on the one vehicle whatever its status.
    RegionRecord* region = record->region;
    // A vehicle without a region passes -1 as the region index to the orders below.
    const int n = region ? region->index : -1;
    // Rows count from 1 and skip the title and separators: five rows stand before the first
    // separator, so search row SAD is 6, and RTB after the second separator is 10. Adding or
    // moving a row above means renumbering these cases.
    switch (row) {
        case 1: record->waypoint_next(); return menu_close_all();
        case 2: return fleet_target_order(menu, kPendingFlyTo, region, menu_targets);
        case 3: return fleet_target_order(menu, kPendingEscort, region, menu_targets);
        case 4: return fleet_target_order(menu, kPendingDefend, region, menu_targets);
        case 5: return fleet_target_order(menu, kPendingAttack, region, menu_targets);
        case 6: order_sad(record, n); return menu_close_all();
        case 7: order_sead(record, n); return menu_close_all();
        case 8: order_sweep(record, n, 4); return menu_close_all();
        case 9: order_halt(record); return menu_close_all();
        case 10: record->return_to_base(); return menu_close_all();
        default: return menu;
    }
}

// ---- A shuttle's vehicle ----

PopupMenu* menu_atv_options(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    const int s = craft_first;
    FleetCraftRecord* shuttle = fleet_shuttle(s);
    if (!shuttle) return menu ? menu_close_all() : nullptr;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title(T("MENU_ATV_OPTIONS")).separator();
        if (on_planet_surface(shuttle->region)) {
            const int w = shuttle_carried_vehicle(s);
            if (w >= 0) {
                t.item(std::string(T("MENU_GEN_DEPLOY")) + " OC-" + std::to_string(w + 1) + " (" + other_craft_name(w) + ")");
                ids.add(1);
                t.item("OC-" + std::to_string(w + 1) + " " + T("MENU_GEN_CARGO"));
                ids.add(2);
            } else {
                bool stands = false;
                // Stops at the first vehicle found, since the row only needs to know that there is
                // one; menu_atv_extract lists them all.
                for (int k = 0; k < player_craft_count(2) && k < kGroupSize && !stands; ++k)
                    stands = vehicle_in(shuttle->region, k);
                if (stands) {
                    t.item(T("MENU_GEN_EXTRACT"), "@");
                    ids.add(4);
                }
            }
        }
        return menu_build(menu_atv_options, &remembered, t);
    }
    switch (ids.at(row)) {
        case 1:
            if (fleet_menu_services().atv_deploy) fleet_menu_services().atv_deploy(shuttle);
            return menu_close_all();
        case 2: return menu_open_child(menu, menu_other_craft_cargo);
        case 3: return menu_close_all();
        case 4: return menu_open_child(menu, menu_atv_extract);
        default: return menu;
    }
}

PopupMenu* menu_atv_extract(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    FleetCraftRecord* shuttle = fleet_shuttle(craft_first);
    if (!shuttle) return menu ? menu_close_all() : nullptr;
    // Caps the list at 16 vehicles and also bounds the id on a pick, so build and pick use the
    // same limit.
    const int count = player_craft_count(2) < kGroupSize ? player_craft_count(2) : kGroupSize;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title(T("MENU_GEN_EXTRACT")).separator();
        if (on_planet_surface(player_region()))
            for (int k = 0; k < count; ++k)
                if (vehicle_in(player_region(), k)) t.item(vehicle_title(k)), ids.add(k + 1);
        return menu_build(menu_atv_extract, &remembered, t);
    }
    const int id = ids.at(row);
    if (id < 1 || id > count) return menu;
    // Ids are the vehicle index plus one, so OC-3 has id 3 and is passed on as vehicle 2.
    if (fleet_menu_services().atv_retrieve) fleet_menu_services().atv_retrieve(shuttle, id - 1);
    return menu_close_all();
}

// ---- A shuttle's drone ----

PopupMenu* menu_drone_options(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    const int s = craft_first;
    FleetCraftRecord* shuttle = fleet_shuttle(s);
    if (!shuttle) return menu ? menu_close_all() : nullptr;
    if (!menu) {
        ids.actions.clear();
        MenuText t;
        t.title(T("MENU_DRONE_OPTIONS")).separator();
        if (on_planet_surface(player_region())) {
            // Decides most of the rows: a carried drone can be deployed, and Extract appears only
            // when the shuttle has none.
            const int d = shuttle_carried_drone(s);
            t.item(T("MENU_SHOW_CARGO"), "@");
            ids.add(2);
            if (d >= 0) {
                t.item(std::string(T("MENU_GEN_DEPLOY")) + " " + T("MENU_GEN_DRONE") + "-" + std::to_string(d + 1));
                ids.add(1);
            }
            // Target needs a drone out in the player's region, whether or not this shuttle carries
            // another.
            if (any_drone_in_player_region()) {
                t.item(T("MENU_GEN_TARGET"), "@");
                ids.add(3);
                if (d < 0) {
                    t.item(T("MENU_GEN_EXTRACT"), "@");
                    ids.add(4);
                }
            }
            // drone_has_cargo is asked only once a carried drone is known.
            if (d >= 0 && drone_has_cargo(shuttle)) {
                t.item("Unload Drone Cargo");
                ids.add(5);
            }
        }
        return menu_build(menu_drone_options, &remembered, t);
    }
    const FleetMenuServices& services = fleet_menu_services();
    // The ids do not follow the row order: the cargo row comes first with id 2 and Deploy second
    // with id 1, so the switch must go through ids.at.
    switch (ids.at(row)) {
        case 1:
            if (services.drone_deploy) services.drone_deploy(PlayerCraft);
            return menu_close_all();
        case 2: return menu_open_child(menu, menu_show_cargo);
        case 3: return menu_open_child(menu, menu_target_drone);
        case 4: return menu_open_child(menu, menu_drone_extract);
        case 5:
            if (services.drone_cargo_unload) services.drone_cargo_unload(shuttle);
            return menu_close_all();
        default: return menu;
    }
}

PopupMenu* menu_target_drone(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    return drone_list(menu, row, menu_target_drone, &remembered, ids, "MENU_TARGET_DRONE", "", drone_in_player_region,
                      [](int k) {
                          // The drone is looked up again on the pick. If it has no object any
                          // more, or the player has no craft record, the pick just closes the
                          // menus.
                          RegionObject* drone = drone_object(k);
                          FleetCraftRecord* p = fleet_record(PlayerCraft);
                          if (drone && p) {
                              fleet_target_show(drone);
                              // The left display shows its first page, the centre one goes off.
                              p->nid_page = 0;
                              p->nid_on = 1;
                              p->tacscan_on = 0;
                          }
                          return menu_close_all();
                      });
}

PopupMenu* menu_drone_extract(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    return drone_list(menu, row, menu_drone_extract, &remembered, ids, "MENU_GEN_EXTRACT", "", drone_in_player_region,
                      [](int k) {
                          // The shuttle is also looked up at the pick, and k is already the drone
                          // index from 0. Without a shuttle or an installed service nothing is
                          // retrieved, but the menus still close.
                          if (FleetCraftRecord* shuttle = fleet_shuttle(craft_first);
                              shuttle && fleet_menu_services().drone_retrieve)
                              fleet_menu_services().drone_retrieve(shuttle, k);
                          return menu_close_all();
                      });
}

PopupMenu* menu_show_cargo(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static MenuRowActions ids;
    // Lists drones out in the player's region and also the one still aboard the player's own
    // shuttle, which has no object to find.
    const auto listed = [](int k) { return drone_in_player_region(k) || k == player_shuttle_drone(); };
    return drone_list(menu, row, menu_show_cargo, &remembered, ids, "MENU_SHOW_CARGO", "@", listed, [menu](int k) {
        // Must be set before the child opens, because menu_drone_cargo reads it while building its
        // rows.
        selected_drone = k;
        return menu_open_child(menu, menu_drone_cargo);
    });
}

PopupMenu* menu_drone_cargo(PopupMenu* menu, int) {
    static int32_t remembered = 0;
    // The panel is for reading only, so a pick on any row closes all menus.
    if (menu) return menu_close_all();
    const int k = selected_drone;
    PopupMenu* m = menu_begin(menu_drone_cargo, &remembered);
    m->add_item(kRowItem, menu_text_escape("DRN-" + std::to_string(k + 1) + " " + T("MENU_GEN_CARGO")), 1);
    m->add_item(kRowSeparator, "-", 0);
    if (gamer && k >= 0 && k < kDrones) {
        const DroneRecord& drone = gamer->Drones[static_cast<size_t>(k)];
        for (int slot = 0; slot < DroneRecord::kCargoSlots; ++slot) {
            const int amount = drone.CargoAmount[static_cast<size_t>(slot)];
            if (amount <= 0) continue;
            // Only the name is escaped; the tab and the amount are added afterwards, so the tab
            // reaches the menu as it is. Row ids start at 2 for slot 0, as the heading has 1.
            const std::string name = menu_text_escape(item_table_name(drone.CargoItem[static_cast<size_t>(slot)]));
            m->add_item(kRowItem, name + "\t" + std::to_string(amount), slot + 2);
        }
    }
    return menu_finish(m);
}
