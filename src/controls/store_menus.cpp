/*
 * Builds the menus for the stores of the player's craft and turns their picks into launches,
 * weapon locks and prepared orders. Hot spots leave a place number in selected_store_slot or
 * selected_probe_slot, and the menu functions read it again when a row is picked. Launches and the
 * removal of a probe go through the replaceable g_services table. The FATAL designation and the
 * probe's hyperjump fill in pending_order before they open the next menu.
 */
#include "controls/store_menus.h"

#include <string>

#include "player/craft_stores.h"
#include "controls/fleet_menus.h"
#include "controls/hsd_menus.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/menu_utils.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "controls/orders.h"
#include "controls/ship_systems.h"
#include "controls/target_menus.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/view_state.h"
#include "hud/symbology.h"
#include "hud/tacops.h"
#include "hud/zqplanet.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "world/damage.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "world/fleet_craft.h"
#include "world/probes.h"


int32_t selected_store_slot = 0;
int32_t selected_probe_slot = 0;
namespace {

constexpr int kTacOpsView = 32;
constexpr int kProbePage = 2;  // the left display's probe page

const char* T(const char* key) { return text_lookup(key); }

void map_show(RegionRecord* region) {
    // A null region leaves the map as it is, which matters because the probe menu may pass one.
    if (!region) return;
    TacOpsRegion = region_load(region, 1, 1);
    planet_current_clear();
    tacops_enter(1);
}

StoreMenuServices game_services() {
    return StoreMenuServices{[](DynamicObject* craft, int kind) { return craft ? craft->LaunchWeapon(kind) : nullptr; },
                             probe_launch,
                             probe_slot_reload,
                             [](RegionObject* object) { dynamic_destroy(object, nullptr, 0); },
                             map_show,
                             tacops_view_pop};
}
StoreMenuServices g_services = game_services();

FleetCraftRecord* player_craft() { return fleet_record(PlayerCraft); }

WeaponLock* primary_lock(FleetCraftRecord* craft) {
    return craft && !craft->weapon_locks.empty() ? &craft->weapon_locks[0] : nullptr;
}

// Probes belong to the command craft, whichever craft the player is flying.
ProbeSlot* probe_slot(int p) {
    return p >= 0 && p < kProbeSlots ? &fleet_craft(kSlotCommandCraft).probe_slots[static_cast<size_t>(p)] : nullptr;
}

DynamicObject* probe_out(const ProbeSlot* slot) { return slot && slot->probe ? slot->probe->as_dynamic() : nullptr; }

// Gives an empty text and not null, because the callers turn it into a std::string or add it to
// one, which needs a valid pointer.
const char* name_of(const RegionRecord* region) {
    const char* name = region ? region_name(*region) : nullptr;
    return name ? name : "";
}
std::string stripped_region_name(const RegionRecord* region) { return name_strip_z(name_of(region)); }

// The left display shows the probe page.
bool probe_page_shown() {
    // True implies that the player's craft exists, and menu_probe_select relies on that when it
    // uses the craft without a test of its own.
    const FleetCraftRecord* p = player_craft();
    return p && p->nid_page == kProbePage;
}

}  // namespace

StoreMenuServices& store_menu_services() { return g_services; }
void store_menu_services_reset() { g_services = game_services(); }

// ---- Mines and weapons ----

PopupMenu* menu_launch_mine(PopupMenu* menu, int row) {
    static int32_t remembered = 2;  // "Cancel" highlighted on the first opening
    if (!menu) return menu_build(menu_launch_mine, &remembered, MenuText().menu("Launch Mine?|-|Confirm|Cancel"));
    if (row == 1) {
        FleetCraftRecord* craft = player_craft();
        if (WeaponLock* lock = primary_lock(craft)) {
            // The mine place is launched through the primary lock, which gets its own place back
            // whatever the launch does.
            const int8_t kept = lock->slot;
            pta_engage(craft);
            lock->slot = static_cast<int8_t>(selected_store_slot);
            if (g_services.launch_weapon) g_services.launch_weapon(craft, 8);
            // The lock is looked up afresh because the launch works on the same craft and may have
            // changed its lock list, which would leave the earlier pointer stale.
            if (WeaponLock* again = primary_lock(craft)) again->slot = kept;
        }
        return menu_close_all();
    }
    if (row == 2) return menu_close_all();
    return menu;
}

PopupMenu* menu_weapon_select(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    const int place = selected_store_slot;
    FleetCraftRecord* craft = player_craft();
    if (!menu) {
        remembered = 0;  // opens on the first row every time
        const int item = hardpoint_item(craft, place);
        MenuText t;
        t.title(std::string("Weapon Select (") + (item == kStoreEmpty ? "UNKNOWN" : item_table_name(item)) + ")")
            .separator();
        // Row 1 has two meanings, and the pick tests the designation again to tell them apart.
        t.item(weapon_slot_designated(place) ? "Cancel FATAL Designation" : "Select");
        t.item("Designate FATAL Target", "@");
        return menu_build(menu_weapon_select, &remembered, t);
    }
    WeaponLock* lock = primary_lock(craft);
    if (row == 1) {
        if (weapon_slot_designated(place)) {
            // Lock 0 is the primary lock, so the search for the designation starts at 1. On the
            // command craft it covers locks 1 to 8; elsewhere last is 0 and the loop does not run.
            // With place 12 in lock 3, lock 3 is cleared and the search ends.
            const size_t last = craft && craft->IsCommandCraft() ? 8 : 0;
            for (size_t i = 1; i <= last && i < craft->weapon_locks.size(); ++i)
                if (craft->weapon_locks[i].slot == place) {
                    WeaponLock::Clear(&craft->weapon_locks[i]);
                    break;
                }
        } else if (lock) {
            lock->slot = static_cast<int8_t>(place);  // the weapon becomes the selected weapon
        }
        return menu_close_all();
    }
    if (row == 2) {
        // The primary lock lets go of its target for every place; the place to designate travels
        // in selected_store_slot.
        if (lock) {
            lock->slot = static_cast<int8_t>(place);
            WeaponLock::Clear(lock);
        }
        // menu_target_classes lists from listed_region and filters by target_menu_mode and kind,
        // so these are set before it opens.
        pending_order.listed_region = display_region_get();
        pending_order.target_menu_mode = kTargetHostile;
        pending_order.kind = kPendingFatal;
        pending_order.selection[0] = nullptr;
        pending_order.create_kind = 0;
        return menu_open_child(menu, menu_target_classes);
    }
    return menu;
}

// ---- Probes ----

PopupMenu* menu_probe(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    // The rows vary with the probe's state, so the build records an action for each and the pick
    // looks it up. With menu_from_object unset, a probe waiting in its slot gives one row, and row
    // 1 means action 3, the launch; with the probe out, row 1 means action 4, the jump.
    static MenuRowActions ids;
    const int p = selected_probe_slot;
    ProbeSlot* slot = probe_slot(p);
    // A slot number out of range yields no menu, or closes the open ones.
    if (!slot) return menu ? menu_close_all() : nullptr;
    DynamicObject* probe = probe_out(slot);
    if (!menu) {
        ids.actions.clear();
        std::string title = std::string(T("MENU_GEN_PROBE")) + " " + std::to_string(p + 1);
        if (probe) title += std::string(" ") + T("MENU_GEN_IN") + " " + stripped_region_name(probe->region);
        MenuText t;
        t.title(title).separator();
        if (menu_from_object) {
            t.item(T("MENU_GEN_ZOOM_BACK"));
            ids.add(1);
            priority_item_append(t, &ids, 2, probe);
            t.separator();
        }
        // A probe that is out gets the orders, a loaded slot gets the launch as long as the
        // command craft's cloak is fully off, and a slot with state 0 gets neither.
        if (slot->state != 0 && probe) {
            fleet_select_only(probe);
            t.item(T("MENU_GEN_JUMP_AT"), "@"), ids.add(4);
            t.item(T("MENU_GEN_NORMAL")), ids.add(5);
            t.item(T("MENU_GEN_SILENT")), ids.add(6);
            t.item(T("MENU_GEN_DETACH"), "@"), ids.add(7);
            if (ViewState == kTacOpsView) {
                // A region is offered when it differs from the one on the map, so a pick would
                // show something new.
                if (probe->region != TacOpsRegion) {
                    t.separator().item(std::string(T("MENU_VIEW_PROBE_R")) + " (" + stripped_region_name(probe->region) + ")");
                    ids.add(8);
                }
                RegionRecord* local = PlayerCraft ? PlayerCraft->region : nullptr;
                if (local && local != TacOpsRegion) {
                    t.separator().item(std::string(T("MENU_VIEW_LOCAL_R")) + " (" + name_of(local) + ")");
                    ids.add(9);
                }
            }
            if (game_log()) t.item("Hyperjump", "@"), ids.add(10);
        } else if (slot->state != 0 && fleet_craft(kSlotCommandCraft).cloak == kCloakOff) {
            t.item(T("MENU_GEN_LAUNCH")), ids.add(3);
        }
        return menu_build(menu_probe, &remembered, t);
    }
    switch (ids.at(row)) {
        case 1:
            if (g_services.tacops_view_pop) g_services.tacops_view_pop();
            return menu_close_all();
        case 2:
            if (!priority_toggle(probe)) return menu_close_all();
            return menu;
        case 3:
            if (g_services.probe_launch) g_services.probe_launch(p);
            return menu_close_all();
        case 4: {
            // A probe that is gone or has no region falls back to the region on display.
            RegionRecord* region = probe && probe->region ? probe->region : display_region_get();
            return fleet_target_order(menu, kPendingJumpAt, region, menu_target_classes, kTargetNavigation);
        }
        case 5: slot->silent = 0; return menu_close_all();
        case 6: slot->silent = 1; return menu_close_all();
        case 7: return menu_open_child(menu, menu_detach_confirm);
        case 8:
        case 9: {
            // The region is settled before the menus close, and the map is changed after.
            RegionRecord* region = ids.at(row) == 8 ? (probe ? probe->region : nullptr) : (PlayerCraft ? PlayerCraft->region : nullptr);
            menu_close_all();
            if (g_services.map_show) g_services.map_show(region);
            return nullptr;
        }
        case 10:
            pending_order.kind = kPendingLeave;
            pending_order.region = nullptr;
            return menu_open_child(menu, menu_hsd_quadrant);
        default: return menu;
    }
}

PopupMenu* menu_detach_confirm(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        // From the probe page the highlight starts on row 2, which closes the menus without
        // detaching; elsewhere the remembered row stands.
        if (probe_page_shown()) remembered = 2;
        return menu_build(menu_detach_confirm, &remembered, MenuText().menu(T("MENU_DETACH_CONFIRM")));
    }
    if (row == 1) {
        ProbeSlot* slot = probe_slot(selected_probe_slot);
        if (RegionObject* probe = slot ? slot->probe : nullptr) {
            // The launcher place is read from the slot before the slot is reset, and the probe is
            // destroyed before the slot lets go of it.
            if (g_services.probe_reload) g_services.probe_reload(slot->number);
            if (g_services.object_destroy) g_services.object_destroy(probe);
            probe_slot_reset(*slot);
            if (ViewState == kTacOpsView) {
                planet_current_clear();
                tacops_enter(1);
            }
        }
        return menu_close_all();
    }
    if (row == 2) return menu_close_all();
    return menu;
}

PopupMenu* menu_probe_select(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    FleetCraftRecord* craft = player_craft();
    if (!menu) {
        // Rows count from 1 and slots from 0: with nid_scroll at 3 row 4 is highlighted, and
        // picking row 4 stores 3 again.
        if (probe_page_shown()) remembered = craft->nid_scroll + 1;
        return menu_build(menu_probe_select, &remembered, MenuText().menu(T("MENU_PROBE_SELECT")));
    }
    if (row < 1 || row > kProbeSlots) return menu;
    if (probe_page_shown()) craft->nid_scroll = static_cast<uint8_t>(row - 1);
    // Set before the child opens, because menu_probe takes its slot from here when it builds.
    selected_probe_slot = row - 1;
    return menu_open_child(menu, menu_probe);
}
