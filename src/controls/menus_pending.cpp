// Stand-ins for services whose owners have not landed; each gives the least behaviour the menus
// need and names the component that replaces it.
#include "controls/menus_pending.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "controls/orders.h"
#include "hud/hud_world.h"
#include "world/target_list.h"
#include "regions/region.h"
#include "core/game_log.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "core/flight_state.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/motion_pending.h"
#include "world/objects.h"

// ---- Space objects: stand-ins until launches, towing and navigation (steering) land ----

void object_tow_start(DynamicObject* object, RegionObject* towed, int delivery, RegionObject* destination,
                      int follow_up) {
    if (!object || towed == object) return;
    if (!towed) {
        if (object->attack_target == object->tow_target) object->attack_target = nullptr;
        if (object->order_target == object->tow_target) object->order_target_set(nullptr);
        object->tow_target = nullptr;
        return;
    }
    if (!towed->is_dynamic()) return;
    object->order_param = (delivery & 0xFFFF) | (follow_up << 16);
    object->order_target_set(towed);
    object->attack_target = object->tow_target = towed;
    object->tow_destination = towed == destination ? nullptr : destination;
    object->manoeuvre = kManPursue;
    object->order = kOrderTow;
}

void object_jump_point_approach(DynamicObject* object, RegionObject* target) {
    if (!object || !target || !target->region) return;
    for (const StaticStructure& s : target->region->structures) {
        if (s.object != target) continue;
        if (s.is_jump_connection() && !s.links.empty() && s.links[0]) {
            object->dest_region_index = s.links[0]->index;
            object->order_target_set(nullptr);
            object->attack_target = nullptr;
        } else if (s.kind == 5) {
            object->dest_region_index = -1;
            object->order_target_set(target);
            object->route_gate = target;
            object->attack_target = target;
        } else {
            return;
        }
        object->script_move = nullptr;
        object->speed = object->object_data ? static_cast<float>(object->object_data->cruise_speed) : 0.0f;
        object->leader = nullptr;
        object->manoeuvre = kManCollide;
        return;
    }
}

bool object_can_take_orders(DynamicObject* object) {
    return object && PlayerCraft && object != PlayerCraft && !object->is_hostile(PlayerCraft, 0);
}

// ---- Regions and transitions: stand-ins until the jump and launch transitions land ----


// ---- HUD and tactical map: stand-ins until the HUD's hot spots and the tactical map land ----

RegionObject* selected_object = nullptr;
int32_t selected_store_slot = 0;
void tacops_zoom_set(float) {}


// ---- Object lists: stand-ins until the recently-ordered and priority lists land ----

std::array<RegionObject*, kPriorityListSize> priority_list{};
RegionObject* priority_candidate = nullptr;
int32_t priority_menu_mode = 0;

bool priority_contains(const RegionObject* object) {
    return object && std::find(priority_list.begin(), priority_list.end(), object) != priority_list.end();
}

bool priority_add(RegionObject* object) {
    for (RegionObject*& e : priority_list)
        if (!e) {
            e = object;
            return true;
        }
    return false;
}

PopupMenu* menu_priority_items(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        MenuText t;
        t.title(priority_menu_mode == 2 ? "Select Priority Item To Replace" : "Priority Items");
        for (RegionObject* e : priority_list) t.item(e ? "Object " + std::to_string(e->kind) : std::string("(empty)"));
        return menu_build(menu_priority_items, &remembered, t);
    }
    if (row >= 1 && row <= kPriorityListSize && priority_menu_mode == 2) {
        priority_list[row - 1] = priority_candidate;
        priority_candidate = nullptr;
        priority_menu_mode = 0;
    }
    popup_menu_close_all();
    return nullptr;
}

void ordered_list_push(RegionObject*) {}

// ---- Object menus, crew and stores: stand-ins until the object menus, crew stations and craft
// stores land ----

RegionObject* orders_for_object = nullptr;
int32_t orders_for_kind = 0;
int32_t object_menu_tow_mode = 0;
int32_t tacops_special_state = 0;

namespace {

// The name an object's rows show.

// One object row: name, order, order target and the distance to it.
void object_row(MenuText& t, const DynamicObject* o) {
    const RegionObject* target = o->order_target;
    std::string distance;
    if (target && target != o) {
        const double dx = target->position.x - o->position.x, dy = target->position.y - o->position.y,
                     dz = target->position.z - o->position.z;
        distance = std::to_string(static_cast<long long>(std::sqrt(dx * dx + dy * dy + dz * dz)));
    }
    t.columns({object_name_long(o), order_name(*o), target && target != o ? object_name_long(target) : "", distance});
}

RegionRecord* shown_region() {
    if (TacOpsRegion) return TacOpsRegion;
    return PlayerCraft ? PlayerCraft->region : nullptr;
}

constexpr int kTargetRows = 25;
std::array<RegionObject*, kTargetRows> g_target_rows{};

}  // namespace

void target_rows_forget(const RegionObject* object) {
    for (RegionObject*& r : g_target_rows)
        if (r == object) r = nullptr;
}

PopupMenu* menu_target_classes(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        remembered = 0;
        g_target_rows.fill(nullptr);
        MenuText t;
        t.title(pending_order.target_menu_mode == 5 ? "Enemy Objects" : "Objects");
        int n = 0;
        if (RegionRecord* r = pending_order.listed_region)
            for (DynamicObject* o = r->objects; o && n < kTargetRows; o = static_cast<DynamicObject*>(o->next)) {
                if (!o->is_live() || o == PlayerCraft) continue;
                g_target_rows[n++] = o;
                object_row(t, o);
            }
        return menu_build(menu_target_classes, &remembered, t);
    }
    if (row < 1 || row > kTargetRows) return menu;
    RegionObject* picked = g_target_rows[row - 1];
    if (!picked || !picked->is_live()) return menu;  // its object has left the world: the pick is refused
    pending_order.target = picked;
    if (order_execute()) return menu;        // the menu it opened is this one's child
    pending_order.target = nullptr;
    popup_menu_close_all();
    return nullptr;
}

PopupMenu* menu_orders_for(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static const int32_t kinds[] = {kPendingAttack, kPendingEscort, kPendingDefend, kPendingFlyTo};
    if (!menu) {
        MenuText t;
        t.title(std::string("Orders For ") + object_name_long(orders_for_object)).separator();
        t.item("Attack", "@").item("Escort", "@").item("Defend", "@").item("Fly To", "@").item("Halt");
        return menu_build(menu_orders_for, &remembered, t);
    }
    DynamicObject* ship = pending_order.selection[0];
    if (!ship) {
        popup_menu_close_all();
        return nullptr;
    }
    if (row >= 1 && row <= 4) {
        pending_order.kind = kinds[row - 1];
        pending_order.selection_count = 1;
        pending_order.target_menu_mode = row == 1 ? 5 : 4;
        pending_order.listed_region = ship->region;
        return menu_open_child(menu, menu_target_classes);
    }
    if (row == 5) {
        order_halt(ship);
        popup_menu_close_all();
        return nullptr;
    }
    return menu;
}

PopupMenu* menu_fleet_orders(PopupMenu* menu, int row) {
    if (!menu) return menu_build(menu_fleet_orders, nullptr, MenuText().title("Fleet Orders").separator().item("Objects in region", "@"));
    if (row != 1) return menu;
    pending_order.kind = kPendingOrdersFor;
    pending_order.target_menu_mode = 4;
    pending_order.listed_region = shown_region();
    return menu_open_child(menu, menu_target_classes);
}

PopupMenu* menu_command(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    menu_from_object = 0;
    if (!menu) {
        pending_order.create_kind = 0;
        return menu_build(menu_command, &remembered, MenuText().menu("Command Menu|-|Systems@|Save Game|Quit Game"));
    }
    if (row == 2) ActiveScreen = 25;
    else if (row == 3) FlightState = 2;
    else return menu;  // the systems menu is not built yet
    popup_menu_close_all();
    return nullptr;
}


// ---- Ship systems: stand-ins until power management, ship-system conditions and the craft
// asset classes land ----

// Until damage to systems is kept, a fitted system is in full order.
int ship_system_condition(int) { return 100; }
int shuttle_system_condition(int, int) { return 100; }

// stand-in until Stock, bays, cargo hold and launchers lands: the mine place is not refilled.
void mine_slot_reload(int n) { game_log_above(1, "mine place %d reload asked for\n", n); }

int64_t DriveConsumption[19] = {};
// Until power management lands the drive's consumption is only counted.
void consumption_add(int consumer, int amount) {
    if (consumer >= 0 && consumer < 19) DriveConsumption[consumer] += amount;
}

// ---- Crew questions and cockpit displays: stand-ins until the crew messages and the cockpit
// displays land ----


int32_t ActiveMfd = kMfdCentre;
int32_t MfdPage[3] = {};
void mfd_page_set(int display, int page) {
    if (display >= 0 && display < 3) MfdPage[display] = page;
}

