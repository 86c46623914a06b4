/*
 * Carries out the order that menus have built up in pending_order, and gives direct strike, escort
 * and recovery orders to fleet craft. A menu fills in the kind and the selection, a target menu
 * adds the target or region, and execute then checks them, launches a craft if asked, puts the
 * target on the priority list and hands over to the order setters. pending_order is shared state,
 * so an object that leaves the world has to be taken out of it through pending_order_forget. A run
 * that reaches its end clears the selection but keeps the kind.
 */
#include "controls/orders.h"

#include <algorithm>
#include <cmath>

#include "player/crew_stations.h"
#include "controls/object_lists.h"
#include "controls/object_menus.h"
#include "controls/store_menus.h"
#include "hud/tacops.h"
#include "hud/target_select.h"
#include "regions/jump.h"
#include "world/navigation.h"
#include "world/order_setters.h"
#include "controls/popup_menu.h"
#include "hud/hud.h"
#include "hud/hud_world.h"
#include "world/target_list.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "core/game_log.h"
#include "core/flight_state.h"
#include "core/random.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "regions/launch.h"
#include "world/dyn_ai.h"
#include "world/info_services.h"

PendingOrder pending_order;

namespace {

// Kinds that act on selection entry 0 and need it.
bool needs_selection(int kind) {
    // The default is true, so a kind added later is refused without a selection unless it is
    // listed here.
    switch (kind) {
    case kPendingPlayerTarget:
    case kPendingViewRegion:
    case kPendingOrdersFor:
    case kPendingPriorityOnly:
    case kPendingZoomTo:
    case kPendingFatal: return false;
    default: return true;
    }
}

// Kinds that need a picked target object.
bool needs_target(int kind) {
    // The orders-for and zoom cases of execute dereference p.target without a test and rely on
    // being listed here.
    switch (kind) {
    case kPendingFlyTo:
    case kPendingJumpAt:
    case kPendingAttack:
    case kPendingEscort:
    case kPendingDefend:
    case kPendingTow:
    case kPendingDeliver:
    case kPendingCollect:
    case kPendingPlayerTarget:
    case kPendingResupply:
    case kPendingOrdersFor:
    case kPendingZoomTo:
    case kPendingFatal: return true;
    default: return false;
    }
}

// Leaving and hyperjumping dereference p.region in execute, so a null region has to be turned away
// before the switch.
bool needs_region(int kind) { return kind == kPendingLeave || kind == kPendingHyperjump || kind == kPendingViewRegion; }

// A target is in the world while it is live.
bool in_world(const RegionObject* t) { return t && t->life_state == kLifeLive; }

void clear_selection() {
    // Entry 0 must go as well as the count, because execute raises a count of 0 to 1 and would
    // otherwise order the old object again.
    pending_order.selection[0] = nullptr;
    pending_order.selection_count = 0;
}

}  // namespace

void map_show_region(RegionRecord* region) {
    if (!region) return;
    region_load(region, 1, 1);
    TacOpsOrderRegion = region;  // the map keeps its link to a region an order opened
    // A region already on the map keeps its current planet and is not entered again; region_load
    // above runs either way.
    if (TacOpsRegion != region) {
        TacOpsRegion = region;
        planet_current_clear();
        tacops_enter(1);
    }
}

// ---- Fleet craft orders ----

namespace {
// Launches a fleet craft from the command craft; true when it is out.
bool launch_from_command_craft(FleetCraftRecord& craft) {
    // Record 0 is the craft launched from; support_craft_get hands in records 1 to 32.
    FleetCraftRecord& carrier = fleet_craft_records()[0];
    return asset_launch(&craft, &carrier) != 0;
}
}  // namespace

DynamicObject* support_craft_get(int n) {
    if (n < 1 || n > 32) return nullptr;
    FleetCraftRecord& craft = fleet_craft_records()[n];
    // A craft already out is returned as it is, and one in any other state but aboard cannot be
    // used.
    if (craft.in_service == kCraftOut || craft.in_service == kCraftOutAlso) return &craft;
    if (craft.in_service != kCraftAboard) return nullptr;
    // Crews are counted from 0 within each group: n = 16 asks for fighter crew 15, n = 17 for
    // shuttle crew 0.
    const bool ready = n <= 16 ? fighter_crew_ready(n - 1) : shuttle_crew_ready(n - 17);
    if (!ready || !launch_from_command_craft(craft)) return nullptr;
    return &craft;
}

void fighter_strike_target(int n) {
    DynamicObject* f = support_craft_get(n + 1);
    if (!f || !in_world(TacOpsSelected)) return;  // a selection that has left the world is not a target
    f->order = kOrderStrike;
    f->manoeuvre = kManPursue;
    // The fleet record holds its own copy of the target and a flag for the player's order; an
    // object without such a record still gets the order.
    if (FleetCraftRecord* fleet = fleet_record(f)) {
        fleet->selected_target = TacOpsSelected;
        fleet->player_order_flag = 1;
    }
    f->attack_target = TacOpsSelected;
    order_target_set(f, TacOpsSelected);
    f->relation_add(TacOpsSelected, 1);  // personal enmity, in both objects
}

void fighter_escort_target(int n) {
    DynamicObject* f = support_craft_get(n + 1);
    if (!f || !in_world(TacOpsSelected)) return;
    order_escort_station(f, TacOpsSelected);
}

void shuttle_recover_target(int n) {
    // n counts shuttles from 0, so 0 to 15 become fleet records 17 to 32.
    if (n < 0 || n > 15 || !in_world(TacOpsSelected)) return;
    FleetCraftRecord& s = fleet_craft_records()[n + 17];
    if (s.in_service == kCraftAboard && (!shuttle_crew_ready(n) || !launch_from_command_craft(s))) return;
    // A negative result is a refusal, and the manoeuvre and order are then not written here.
    const int m = order_recover_target(&s, TacOpsSelected);
    if (m < 0) return;
    s.manoeuvre = static_cast<uint8_t>(m);
    if (object_menu_mode == 0) s.order = kOrderRecover;
    else object_tow_start(&s, TacOpsSelected, 0, nullptr, 0);
}

// ---- order_execute ----

void pending_order_forget(const RegionObject* object) {
    if (!object) return;
    PendingOrder& p = pending_order;
    // Entries are nulled in place, not closed up, so the count and the other positions hold: A, B,
    // C without B becomes A, null, C with a count of 3, and execute skips the gap.
    if (p.target == object) p.target = nullptr;
    for (int i = 0; i < p.selection_count && i < kSelectionMax; ++i)
        if (p.selection[i] == object) p.selection[i] = nullptr;
    if (orders_for_object == object) orders_for_object = nullptr;
    object_lists_forget(object);
}

namespace {
PopupMenu* execute(bool target_wanted);
}  // namespace

PopupMenu* order_execute() { return execute(true); }

PopupMenu* order_execute_without_target() {
    // An earlier pick may still be stored, and it would be ordered again if it were not cleared;
    // the false below tells execute that the absence is meant.
    pending_order.target = nullptr;
    return execute(false);
}

namespace {

// Kinds whose setters take "no target" as an order to let go of the old one.
bool releases_without_target(int kind) {
    return kind == kPendingAttack || kind == kPendingEscort || kind == kPendingDefend || kind == kPendingTow ||
           kind == kPendingDeliver;
}

PopupMenu* execute(bool target_wanted) {
    PendingOrder& p = pending_order;
    // A target menu's pick whose target has gone is refused before anything changes; only the
    // "Nothing" row lets go of targets, and only for the orders that can.
    if (needs_target(p.kind) && (target_wanted ? !in_world(p.target) : !releases_without_target(p.kind))) {
        // Attack with a null target passes after the "Nothing" row but is refused after a normal
        // pick; Fly to is refused both ways.
        game_log_printf("order %d refused: its target has left the world\n", p.kind);
        return nullptr;
    }
    if (needs_region(p.kind) && !p.region) return nullptr;
    // 1. Launch first.
    if (p.create_kind != 0) {
        // Entry 0 is the launching object here, and the launched craft then replaces it as the one
        // receiver of the order. A failed launch leaves entry 0 null, which stops the kinds that
        // need a selection at the next check.
        DynamicObject* launched = p.selection[0] ? fighters_launch(*p.selection[0], nullptr, 0, p.create_kind, 1) : nullptr;
        if (launched) {
            mru_touch(kListOrdered, launched);
            launched->state_bits |= 0x08;  // launched by an order
        }
        // Zeroed so that running the order again does not launch a second craft.
        p.create_kind = 0;
        p.selection_count = 1;
        p.selection[0] = launched;
    }
    // 2.
    if (needs_selection(p.kind) && !p.selection[0]) return nullptr;
    // 3. The target joins the priority list, or the player chooses an entry to replace.
    if (p.target && !priority_contains(p.target) && priority_has_free_slot()) {
        priority_add(p.target);
    } else if (p.target && !priority_contains(p.target)) {
        // The list is full, so the target is parked as the candidate and this call does not run
        // the order itself.
        priority_candidate = p.target;
        p.target = nullptr;
        p.selection[0] = nullptr;
        priority_menu_mode = 2;
        return menu_priority_items(nullptr, 0);
    }
    // 4.
    DynamicObject* first = p.selection[0];
    // A count of 0 becomes 1 so that entry 0 can still receive the order, and the upper bound
    // keeps the loop inside the array.
    const int count = std::clamp(p.selection_count, 1, kSelectionMax);
    auto each = [&](auto&& fn) {
        for (int i = 0; i < count; ++i)
            if (p.selection[i]) fn(p.selection[i]);
    };
    PopupMenu* result = nullptr;
    switch (p.kind) {
    case kPendingFlyTo: each([&](DynamicObject* o) { order_intercept(o, p.target); }); break;
    case kPendingJumpAt: if (first) first->jump_point_approach(p.target); break;
    case kPendingAttack: each([&](DynamicObject* o) { order_strike(o, p.target); }); break;
    case kPendingEscort: each([&](DynamicObject* o) { order_escort(o, p.target); }); break;
    case kPendingDefend: each([&](DynamicObject* o) { order_escort_join(o, p.target); }); break;
    // Tow passes the pick as the object to tow, followed by the first object's home; Deliver
    // passes the object already in tow and puts the pick in the place of the home.
    case kPendingTow: object_tow_start(first, p.target, 0, first->home, 0); break;
    case kPendingDeliver: object_tow_start(first, first->tow_target, 0, p.target, 0); break;
    case kPendingCollect: order_recover(first, p.target); break;
    case kPendingLeave: order_leave(first, p.region->index); break;
    case kPendingPlayerTarget:
        if (FleetCraftRecord* fleet = fleet_record(PlayerCraft)) fleet->selected_target = p.target;
        TacOpsSelected = p.target ? p.target->as_dynamic() : nullptr;
        break;
    case kPendingResupply:
        if (p.target != first->home) order_fly_to(first, p.target, 57, 10);
        break;
    case kPendingHyperjump:
        jump_perform(first, nullptr, region_name(*p.region));
        if (game_log()) first->jump_countdown = 0;
        break;
    case kPendingViewRegion: map_show_region(p.region); break;
    case kPendingOrdersFor: {
        p.kind = kPendingNone;
        DynamicObject* d = p.target->as_dynamic();
        const int type = d && d->object_data ? d->object_data->type_code : 0;
        if (type >= 19 && type <= 26) {
            orders_for_object = p.target;
            if (object_can_take_orders(d)) {
                orders_for_kind = type;
                // The return below skips clear_selection, so the orders-for menu finds this object
                // selected as its receiver.
                p.selection[0] = d;
                p.selection_count = 1;
                return menu_orders_for(nullptr, 0);
            }
        }
        break;
    }
    case kPendingZoomTo:
        if (game_log() || (p.target->region && (p.target->region->flags & 0x10))) {
            map_show_region(p.target->region);
            TacOpsTracked = p.target->as_dynamic();
            // The zoom follows the target's size: a radius of 50 gives 200.
            tacops_zoom_set(4.0f * p.target->radius);
        }
        break;
    case kPendingFatal: {
        std::vector<WeaponLock>& locks = fleet_craft(kSlotCommandCraft).weapon_locks;
        // Lock 0 is passed over, and the target goes into the first of locks 1 to 8 that has none.
        // With all of them taken nothing is stored, but the target list is still refreshed.
        for (size_t i = 1; i <= 8 && i < locks.size(); ++i) {
            WeaponLock& lock = locks[i];
            if (lock.target) continue;
            WeaponLock::Clear(&lock);
            lock.target = p.target;
            lock.slot = static_cast<int8_t>(selected_store_slot);
            break;
        }
        target_list_invalidate();
        target_cycle(0);
        break;
    }
    default: break;  // 26, 27, 29 and unknown kinds: nothing beyond the steps above
    }
    if (game_log_level() > 1)
        game_log_printf("order %d executed for %d object(s)%s\n", p.kind, count, p.target ? " against a target" : "");
    // 5.
    clear_selection();
    return result;
}

}  // namespace
