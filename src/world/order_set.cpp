/*
 * Writes new orders into an object, which UpdateOrders then carries out step by step. Most setters
 * change the order target through the object's own method and copy the same pointer into the
 * attack target, the leader or the wing target, as the order needs. Some leave the manoeuvre
 * alone, because the update forces one for certain orders or goes on with the present one. An
 * object given itself as the target is turned away by several setters before anything is written.
 */
#include "world/order_setters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/random.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

namespace {

float cruise_speed_of(const DynamicObject* o) {
    return o->object_data ? static_cast<float>(o->object_data->cruise_speed) : 0.0f;
}

bool on_surface(const RegionRecord* r) { return r && r->surface != 0; }

// The object's personal enmity with t, in both objects.
void personal_hostility(DynamicObject* o, RegionObject* t) { o->relation_add(t, 1); }

}  // namespace

// Hands t back so that callers can chain it into other fields, as in attack_target =
// order_target_set(object, t). The order target itself goes through the object's method, not a
// plain assignment.
RegionObject* order_target_set(DynamicObject* object, RegionObject* t) {
    object->order_target_set(t);
    return t;
}

// The attack target, leader and wing target survive a halt. The autopilot can be switched off here
// because UpdateOrders turns it on again for manoeuvres other than halt and land.
void order_halt(DynamicObject* object) {
    order_target_set(object, nullptr);
    object->dest_region_index = -1;
    object->manoeuvre = kManHalt;
    object->order = kOrderHold;
    object->autopilot = kAutoNone;
}

// No manoeuvre is set: UpdateOrders forces kManCollide for this order unless the object is already
// leaving a planet.
void order_leave(DynamicObject* object, int n) {
    if (n < 0) return;
    object->wing_target = object->leader = object->attack_target = order_target_set(object, nullptr);
    object->script_move = nullptr;
    object->dest_region_index = static_cast<int16_t>(n);
    object->order = kOrderLeave;
}

void order_intercept(DynamicObject* object, RegionObject* t) {
    if (!t || t == object) return;
    object->script_move = nullptr;
    object->speed = cruise_speed_of(object);
    object->wing_target = order_target_set(object, nullptr);
    // A leader is dropped when the chase goes to another region; otherwise UpdateOrders would put
    // that leader in place of the target while the two are apart.
    if (t->region != object->region) object->leader = nullptr;
    object->attack_target = order_target_set(object, t);
    object->manoeuvre = t->is_dynamic() ? kManPursue : kManCollide;
}

// Stored as a dock order, whatever the name says. A limit of 5 minutes becomes 300000 ms; 40000
// minutes would be 2400000000, so it is capped at INT32_MAX. A param of 0 keeps the earlier
// order_param.
void order_fly_to(DynamicObject* object, RegionObject* t, int32_t time, int32_t param) {
    if (!t || t == object) return;
    object->attack_target = order_target_set(object, t);
    object->dock_target = t;
    object->speed = cruise_speed_of(object);
    // A time limit in minutes becomes milliseconds (kept within 32 bits); none is kept as given.
    object->fly_to_time = time > 0 ? static_cast<int32_t>(std::min<int64_t>(int64_t{time} * 60 * 1000, INT32_MAX)) : time;
    object->order = kOrderDock;
    // From a surface to a target off it, the climb has to come first. UpdateOrders leaves
    // kManLeavePlanet alone for a dock order, so the approach begins after the change of region.
    if (on_surface(object->region) && !on_surface(t->region)) {
        object->surface_point = {object->position.x, object->position.y, kLeavePlanetHeight};
        object->manoeuvre = kManLeavePlanet;
    } else {
        object->manoeuvre = kManCollide;
    }
    if (param != 0) object->order_param = param;
}

namespace {
// A negative area keeps the destination region already stored, and the manoeuvre isn't touched.
void area_order(DynamicObject* object, int area, uint8_t order) {
    if (area >= 0) object->dest_region_index = static_cast<int16_t>(area);
    object->order = order;
}
}  // namespace

void order_sad(DynamicObject* object, int area) { area_order(object, area, kOrderSad); }
void order_sead(DynamicObject* object, int area) { area_order(object, area, kOrderSead); }
void order_patrol(DynamicObject* object, int area) { area_order(object, area, kOrderPatrol); }
void order_cap(DynamicObject* object, int area) { area_order(object, area, kOrderCap); }

void order_minelay(DynamicObject* object, int area, int count) {
    object->order_param = static_cast<int16_t>(count);
    area_order(object, area, kOrderLay);
}

void order_sweep(DynamicObject* object, int area, int count) {
    object->task_timer = 7500;
    object->attack_target = nullptr;
    object->order_param = count;
    area_order(object, area, kOrderSweep);
}

// A target that isn't dynamic is still taken as the attack and order target and gives true, but
// the order and manoeuvre stay as they were.
bool order_recover(DynamicObject* object, RegionObject* t) {
    if (!t || t == object) return false;
    if (t->is_dynamic()) {
        object->order = kOrderRecover;
        object->manoeuvre = kManCollide;
    }
    object->attack_target = order_target_set(object, t);
    return true;
}

void order_strike(DynamicObject* object, RegionObject* t) {
    if (t == object) return;
    // This stands before the null test on purpose of effect: a null t clears both targets and then
    // leaves the order and manoeuvre unchanged.
    object->attack_target = order_target_set(object, t);
    if (!t) return;
    object->manoeuvre = kManPursue;
    object->order = kOrderStrike;
    personal_hostility(object, t);
}

void order_escort(DynamicObject* object, RegionObject* leader) {
    if (leader == object) return;
    if (leader) {
        object->order = kOrderEscort;
        object->manoeuvre = kManPursue;
        object->wing_target = order_target_set(object, leader);
        object->leader = object->attack_target = leader;
        return;
    }
    // A null leader ends the escort. Only links that still point at the old leader are cleared, so
    // a target picked up since then is kept; the old pointer must be read before the leader is
    // reset.
    RegionObject* old = object->leader;
    if (object->attack_target == old) object->attack_target = nullptr;
    if (object->order_target == old) order_target_set(object, nullptr);
    if (object->wing_target == old) object->wing_target = nullptr;
    object->leader = nullptr;
}

void order_escort_join(DynamicObject* object, RegionObject* t) {
    if (t == object) return;
    if (t) {
        object->order = kOrderEscort;
        object->manoeuvre = kManPursue;
        object->wing_target = order_target_set(object, t);
        object->attack_target = t;
        // Unlike order_escort, this guards t without leaving a formation the craft already flies
        // in. The release below likewise clears the wing target and leaves the leader.
        if (!object->leader) object->leader = t;
        return;
    }
    RegionObject* guarded = object->wing_target;
    if (object->attack_target == guarded) object->attack_target = nullptr;
    if (object->order_target == guarded) order_target_set(object, nullptr);
    object->wing_target = nullptr;
}

void order_escort_station(DynamicObject* craft, RegionObject* leader) {
    craft->order = kOrderEscort;
    craft->manoeuvre = kManEscort;
    craft->attack_target = craft->leader = leader;
    // With a leader radius of 50, d is 200; a draw of 3000 and 4000 has length 5000 and gives the
    // offset 120, 160, -200. A draw of exactly 0, 0 falls back on the X axis. man_escort later
    // turns the offset by the leader's rotation.
    const double d = 4.0 * (leader ? leader->radius : 0.0f);
    const double ux = kvl::rand() - 16384, uy = kvl::rand() - 16384;
    const double len = std::sqrt(ux * ux + uy * uy);
    const double cx = len > 0 ? ux / len : 1.0, cy = len > 0 ? uy / len : 0.0;
    craft->formation_offset = {cx * d, cy * d, -d};
    if (FleetCraftRecord* rec = fleet_record(craft)) rec->player_order_flag = 1;
}

int order_recover_target(DynamicObject* craft, RegionObject* t) {
    // The destination region is cleared even when the target is then refused. The craft's
    // manoeuvre isn't written here; the caller stores the returned one.
    craft->dest_region_index = -1;
    if (!t || on_surface(t->region)) return -1;
    order_target_set(craft, t);
    if (FleetCraftRecord* rec = fleet_record(craft)) rec->player_order_flag = 1;
    return on_surface(craft->region) ? kManLeavePlanet : kManCollide;
}
