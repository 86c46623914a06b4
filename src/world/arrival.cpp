// What reaching a destination means for an object's order (docking, capture, tow delivery and
// its follow-up, leaving the region, jumping), the actions stored at waypoints, and the entry
// into a planet's surface region.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/random.h"
#include "core/view_state.h"
#include "player/player.h"
#include "regions/docking.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/script_move.h"
#include "regions/transition.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/kills.h"
#include "world/objects.h"
#include "world/probes.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/world_events.h"
#include "world/navigation.h"
#include "world/target_list.h"

namespace {

// The object carries cargo that a collector can take: a cargo kind (type code 4) or stores.
bool carries_cargo(const RegionObject* o) {
    // Null and non-dynamic objects give false, so callers may pass an order target unchecked. A
    // true result also proves that as_dynamic() is not null, which order_arrival relies on when it
    // hands the target to cargo_take_from.
    const DynamicObject* d = o ? o->as_dynamic() : nullptr;
    if (!d) return false;
    return (d->object_data && d->object_data->type_code == 4) || !d->stores.empty();
}


// The order is over: the object follows its waypoints again.
void order_end(DynamicObject& o) {
    o.order_target_set(nullptr);
    o.order = kOrderNone;
    o.autopilot = kAutoFollow;
    o.manoeuvre = kManWayFollow;
}

// The tow link is held at both ends: tow_target here and towed_by in the load. The load's end is
// cleared only while it names this object, so a load that another craft has since taken in tow
// keeps its new link.
void tow_link_clear(DynamicObject& o) {
    if (DynamicObject* t = o.tow_target ? o.tow_target->as_dynamic() : nullptr; t && t->towed_by == &o)
        t->towed_by = nullptr;
    o.tow_target = nullptr;
}

// A fleet craft whose order target is the jump structure it has selected, armed to jump.
bool armed_for(const DynamicObject& o, const RegionObject* reached) {
    // Order target, selected target and reached object must all be the same, and the jump armed.
    // Objects without a fleet record fail at once. A reached object with no region of its own is
    // looked up in this object's region.
    const FleetCraftRecord* r = fleet_record(&o);
    if (!r || reached != o.order_target || r->selected_target != reached || r->jump_armed() != 1) return false;
    const StaticStructure* s = structure_of_object(reached->region ? reached->region : o.region, reached);
    return s && (s->kind == kStructureGate || s->kind == kStructureFluxField || s->kind == kStructureWormhole);
}

// The route gate comes before the order target. A planet, or an object with no structure record,
// ends the call with nothing changed. The parameter k decides what happens to the order
// afterwards: only a jump order whose target was this very gate is finished and halted, so a craft
// passing a gate on its way elsewhere keeps its target.
void jump_arrival(DynamicObject& o, int k) {
    RegionObject* j = o.route_gate ? o.route_gate : o.order_target;
    if (!j || object_is_planet(j)) return;
    StaticStructure* s = structure_of_object(j->region ? j->region : o.region, j);
    if (!s) return;
    jump_perform(&o, s, nullptr);
    if (k == kOrderJump && o.order_target == j) {
        o.manoeuvre = kManHalt;
        o.order_target_set(nullptr);
    }
    // Cleared before destination() runs, so that call no longer finds the gate just used.
    o.route_gate = nullptr;
    o.destination();
}

// A static structure cannot be docked with here and is treated as a gate. Passing kOrderDock
// instead of kOrderJump keeps jump_arrival from halting the craft and dropping its order target.
void dock_arrival(DynamicObject& o, RegionObject* reached) {
    if (DynamicObject* d = reached->as_dynamic()) o.dock_with(d);
    else jump_arrival(o, kOrderDock);
}

void tow_arrival(DynamicObject& o, RegionObject* reached) {
    // Reaching anything but the tow destination delivers nothing. While the load does not name
    // this object as its tug, or is not dynamic, the order stays as it is; otherwise the shields
    // of a fleet craft drop and the order ends.
    if (reached != o.tow_destination) {
        if (DynamicObject* t = o.tow_target ? o.tow_target->as_dynamic() : nullptr; t && t->towed_by != &o) return;
        if (o.tow_target && !o.tow_target->as_dynamic()) return;
        if (FleetCraftRecord* rec = fleet_record(&o)) shields_drop(rec);
        order_end(o);
        return;
    }
    // Two 16-bit numbers share order_param: delivery in the low half, follow-up in the high half.
    // For example 0x00020001 gives delivery 1 and follow-up 2: release the load, then dock with
    // the reached object. The mask after the shift removes the sign bits of a negative value.
    const int delivery = o.order_param & 0xffff;
    const int follow_up = (o.order_param >> 16) & 0xffff;
    // 1. The towed object by the delivery action.
    if (DynamicObject* t = o.tow_target ? o.tow_target->as_dynamic() : nullptr) {
        // Delivery 1 lets the load go on the spot, 2 keeps it in tow, and any other value, 0
        // included, hands it to the receiver.
        if (delivery == 1) {
            if (t->towed_by == &o) t->towed_by = nullptr;
            o.tow_target = nullptr;
        } else if (delivery != 2) {
            DynamicObject* receiver = reached->as_dynamic();
            // A refused check returns before the follow-up and before the resets at the end, so
            // destination and parameter survive and a later arrival tries again.
            if (!o.dock_tow_check(receiver)) return;
            if (receiver) {
                // Judged before towed_by is cleared, while the tow link can still be examined.
                if (DynamicObject::tow_delivery_ok(&o, t, receiver)) delivery_reward(t);
                t->towed_by = nullptr;
                // A load with a fleet record is not sent to dock_with like other loads. A fleet
                // tug halts, and docks with the load itself if that is the command craft.
                // asset_dock takes no arguments, so the receiver is put in selected_target first.
                if (FleetCraftRecord* r = fleet_record(t)) {
                    if (fleet_record(&o)) {
                        order_halt(&o);
                        if (r->IsCommandCraft()) o.dock_with(r);
                    }
                    if (holds_selected_crew(*r)) {
                        r->selected_target = reached;
                        asset_dock();
                    }
                    o.tow_target = nullptr;
                } else {
                    t->dock_with(receiver);
                }
            }
            // With a null receiver the block above is skipped and this call alone frees the load.
            tow_link_clear(o);
        }
    }
    // 2. The follow-up action.
    switch (follow_up) {
        case 1: order_halt(&o); break;
        case 2:
            if (DynamicObject* d = reached->as_dynamic()) o.dock_with(d);
            break;
        case 3:
            o.order_target_set(reached);
            o.wing_target = o.leader = reached;
            break;
        default: o.return_to_base(); break;
    }
    // 3.
    o.tow_destination = nullptr;
    o.order_param = 0;
}

void leave_arrival(DynamicObject& o) {
    if (PlayerCraft && TacOpsRegion && PlayerCraft->region == TacOpsRegion) world_screen_flash(1);
    // The departure text is built and reported before the move, while o.region is still the region
    // being left.
    const std::string where = region_shown_name(o.dest_region_index >= 0 ? region_at(o.dest_region_index) : nullptr);
    char text[256];
    std::snprintf(text, sizeof text, "%s %s %s", object_name_long(&o), text_lookup("DYN_TAC_LEFT"), where.c_str());
    probe_report(o.region, text);
    if (o.dest_region_index >= 0) {
        RegionRecord* to = region_at(o.dest_region_index);
        // The forward axis is column 0 of the rotation matrix. The look point lies one axis length
        // ahead of the previous position, so the heading carries over; with an identity matrix it
        // is prev_position with x raised by 1.
        const Vector3d forward = {o.placement.rot[0][0], o.placement.rot[1][0], o.placement.rot[2][0]};
        const Vector3d look = {o.prev_position.x + forward.x, o.prev_position.y + forward.y,
                               o.prev_position.z + forward.z};
        const Vector3d from = o.prev_position;
        craft_region_change(o, from, look, o.region, to);
        // Asked for after the region change; a refuge, when one is found, replaces the arrival
        // position given above.
        if (RegionObject* refuge = refuge_pick(o, true, false)) o.position_set(refuge->position);
        o.dest_region_index = -1;
        if (o.script_move) script_route_advance(&o);
        else o.manoeuvre = kManTargetSearch;
        return;
    }
    // Without a destination region the object does not move to another one: it vanishes if it
    // still has an order target and otherwise flees.
    if (o.order_target) dynamic_vanish(&o);
    else o.target_flee();
}

}  // namespace

void order_arrival(DynamicObject& obj, RegionObject* reached) {
    if (!reached || !reached->is_live()) return;
    // The route gate outranks the order. A towing craft that reaches its route gate jumps and goes
    // on towing, instead of running tow_arrival there. A null route gate cannot match, since
    // reached was checked above.
    const int k = reached == obj.route_gate ? static_cast<int>(kOrderJump) : static_cast<int>(obj.order);
    switch (k) {
        case kOrderSweep:
            if (obj.order_param == 4 && carries_cargo(obj.order_target))
                cargo_take_from(obj, obj.order_target->as_dynamic());
            return;
        case kOrderTow: tow_arrival(obj, reached); return;
        case kOrderRecover:
            // Taking cargo leaves the order in force; it ends only at an arrival that finds
            // nothing to take.
            if (carries_cargo(obj.order_target)) {
                cargo_take_from(obj, obj.order_target->as_dynamic());
                return;
            }
            order_end(obj);
            return;
        case kOrderLeave: leave_arrival(obj); return;
        case kOrderCapture: {
            DynamicObject* c = reached->as_dynamic();
            // Capture needs the reached object to be both attack and dock target, with damage bit
            // 0 set and its order timer at 0. If one condition fails, the arrival is handled as
            // ordinary docking.
            if (c && reached == obj.attack_target && reached == obj.dock_target && (c->damage_flags & 1) &&
                c->order_timer == 0) {
                c->capture(&obj);
                obj.dock_time = 900000;
                obj.dock_with(c);
                obj.return_to_base();
                return;
            }
            dock_arrival(obj, reached);
            return;
        }
        case kOrderDock: dock_arrival(obj, reached); return;
        case kOrderJump: jump_arrival(obj, k); return;
        default:
            // A fleet craft sent into the gate it has selected (F) goes through when a launch armed
            // it, as the player's craft does at the gate's inner radius: also while the computer
            // flies it for a player on foot.
            if (armed_for(obj, reached)) {
                jump_arrival(obj, kOrderJump);
                return;
            }
            // Other orders end nothing here; a scripted craft's movement step (a goto, a jump or a
            // dash toward its order target) is done and the next step begins.
            if (obj.script_move && reached == obj.order_target) script_route_advance(&obj);
            return;
    }
}

int waypoint_action_run(DynamicObject& obj, OrderQueue* q) {
    if (!q) return 1;
    // The current waypoint is the entry after the last one reached, so reached = -1 selects entry
    // 0. An index outside the table gives code 0, which counts as done and lets the queue advance.
    const int at = q->reached + 1;
    const int code = at >= 0 && at < kOrderQueueEntries ? q->codes[at] : 0;
    switch (code) {
        case 202:  // wait for new orders, asking once a game minute
            if (q->wait_time < Clock.game_minutes) {
                q->wait_time = Clock.game_minutes + 1;
                char label[16] = "";
                asset_label(obj.craft_slot, label, sizeof label);
                const std::string text = std::string(label) + " " + text_lookup("DYN_TAC_ORDERS?");
                crew_message_post(0, text.c_str(), nullptr, nullptr, 1000, 15, 0);
            }
            // Returned whether or not a message was posted, so the object stays at this waypoint.
            return 0;
        case 212: cargo_drop(obj); return 1;
        case 213:
            if (obj.IsShuttleSlot() && gamer) {
                // Looks through 20 crew places for one occupied; 0 and 255 are passed over as
                // empty. The first hit starts the deployment and holds the queue, while a shuttle
                // with nobody aboard moves on.
                for (int n = 0; n < 20; ++n) {
                    const int m = gamer->FindShuttleCrew(obj.craft_slot - kSlotFirstShuttle, n);
                    if (m != 0 && m != 255) {
                        obj.gun_recharge = 500;
                        obj.manoeuvre = kManDeployTeam;
                        return 0;
                    }
                }
            }
            return 1;
        case 214: drone_deploy(&obj); return 1;
        case 215: atv_deploy(&obj); return 1;
        // The code carries the index: 218 to 221 become drones 0 to 3, and 222 to 225 below become
        // vehicles 0 to 3. Code 220 retrieves drone 2.
        case 218: case 219: case 220: case 221: drone_retrieve(&obj, code - 218); return 1;
        case 222: case 223: case 224: case 225: atv_retrieve(&obj, code - 222); return 1;
        case 237:  // halt in radio silence
            obj.goal_distance = 0.0f;
            // Each call halves the velocity, so a speed of 80 becomes 40, 20, then 10. The braking
            // depends on the number of calls, not on elapsed time.
            obj.velocity = {obj.velocity.x * 0.5, obj.velocity.y * 0.5, obj.velocity.z * 0.5};
            return 0;
        default: return 1;
    }
}

int DynamicObject::planetfall(RegionObject* planet, int32_t distance, OrderQueue* queue) {
    if (!planet || planet->region != region) return 0;
    // Compares the gap left after both radii are taken off the distance. With distance 160000,
    // radius 50 and planet radius 60000 the gap is 99950, and the entry goes ahead. A return of 0
    // means nothing was changed.
    if (static_cast<double>(distance) - radius - planet->radius >= 100000.0) return 0;
    if (order == kOrderLeave) {
        dynamic_vanish(this);
        return 1;
    }
    StaticStructure* body = structure_of_object(region, planet);
    RegionRecord* surface = body && !body->links.empty() ? body->links[0] : nullptr;
    if (!surface) return 0;
    Vector3d land = {0.0, 0.0, 741.27361};
    if (order_target) land = order_target->position;
    // The queue overrides the order target, which overrides the default point. Since reached + 1
    // is the current waypoint, reached + 2 is the one after it: the landing place.
    if (queue) land = order_queue_position(queue, *this, queue->reached + 2);
    // Entry lies 1066.8 to 1369.8 from the landing point on both x and y, the random part being 0
    // to 303. The aim point is above the landing point and 60.96 lower than the entry, which makes
    // a shallow descent. land.z is not used.
    const Vector3d entry = {land.x + 1066.8 + kvl::rand() % 304, land.y + 1066.8 + kvl::rand() % 304, 3048.0};
    const Vector3d aim = {land.x, land.y, 2987.04};
    if (FleetCraftRecord* rec = fleet_record(this)) {
        // Must come before the region change, while position and planet still share coordinates.
        // The exit point lies on the line from the planet through the craft, 350000 from the
        // planet's centre. A craft exactly at the centre has no direction, and the length test
        // avoids a division by zero.
        rec->planet_position = planet->position;
        Vector3d out = {position.x - planet->position.x, position.y - planet->position.y,
                        position.z - planet->position.z};
        const double l = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
        if (l > 0.0) out = {out.x / l, out.y / l, out.z / l};
        rec->planet_exit_point = {planet->position.x + out.x * 350000.0, planet->position.y + out.y * 350000.0,
                                  planet->position.z + out.z * 350000.0};
    }
    game_log_printf("%s entered planet at:%s\n", object_name_long(this), planet_coords_text(entry).c_str());
    craft_region_change(*this, entry, aim, region, surface);
    game_log_printf("%s on planet at:%s\n", object_name_long(this), planet_coords_text(entry).c_str());
    if (order == kOrderEnterAtmosphere) order = kOrderSad;
    update_position = position;
    const Vector3d dir = {aim.x - entry.x, aim.y - entry.y, aim.z - entry.z};
    // The placement has to be set first, because the velocity is taken from its forward column at
    // 250 units.
    matrix_from_direction(placement, dir);
    velocity = {placement.rot[0][0] * 250.0, placement.rot[1][0] * 250.0, placement.rot[2][0] * 250.0};
    thrust = 0.0f;
    surface_byte = 0;
    state_bits &= static_cast<uint8_t>(~kStateClearThrust);
    if (IsFighterSlot()) pilot_voice_message(craft_slot, text_lookup("PILOT_PLANETFALL"));
    return 1;
}

std::string planet_coords_text(const Vector3d& p) {
    // Each coordinate truncated to a 32-bit integer and shown as its unsigned hex form.
    auto hex = [](double v) {
        const double t = std::trunc(v);
        // Limits are applied before the cast, since converting an out-of-range double to int32_t
        // is undefined. 3048.0 prints as 00000be8 and -1.5 as ffffffff.
        const int32_t i = t >= 2147483647.0 ? INT32_MAX : t <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(t);
        return static_cast<uint32_t>(i);
    };
    // Three groups of 8 digits, two commas and the terminator need 27 bytes.
    char out[32];
    std::snprintf(out, sizeof out, "%08x,%08x,%08x", hex(p.x), hex(p.y), hex(p.z));
    return out;
}
