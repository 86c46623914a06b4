/*
 * Turns an object's orders into something to head for and sets its thrust on the way. Returning to
 * base, approaching a jump point and taking the next waypoint write the order target, destination
 * region and manoeuvre. destination() then resolves these to an object in the present region: the
 * target itself, a planet's body or the first gate of a route. The gate found is kept in
 * route_gate and reused, so code that changes the goal has to replace or clear it. speed_step and
 * brake_step work from goal_distance, which must be set before they run. The rest handles damage
 * marks, clean-up, gun aiming and the tests for who may be given orders.
 */
#include "world/navigation.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "gfx/zqModel.h"
#include "regions/region.h"
#include "regions/route.h"
#include "core/game_log.h"
#include "core/frame_clock.h"
#include "core/flight_state.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "world/anomaly.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/objects.h"
#include "world/steer_math.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"

using namespace steermath;

// While set, damage_mark_add adds no marks; marks already on an object still age and expire.
bool disable_shield_anims = false;

namespace {

// return_to_base needs this bit to leave a planet surface for a home elsewhere, and destination()
// tests the same bit, written as 0x8, before heading for a target on a surface.
constexpr int32_t kFlagFliesLow = 0x8;

// A computer-flown craft enters hyperspace: a rift of its kind's jump time (shortened by its
// pilot's skill p) opens, and a fighter of the player's that watches it says so.
void jump_start(DynamicObject& o, int p) {
    // Only the first fighter in service that has this craft as its selected or order target
    // speaks, hence the break.
    for (FleetCraftRecord& rec : fleet_craft_records()) {
        if (!rec.is_fighter || rec.in_service != kCraftOut) continue;
        if (rec.selected_target != &o && rec.order_target != &o) continue;
        pilot_voice_message(rec.craft_slot, text_lookup("PILOT_TARGET_JUMPING"));
        break;
    }
    // Skill 100 leaves the jump time as it is, while 75 stretches 3000 to 4000. The floor of 75
    // limits the stretch and keeps the divisor away from zero.
    const int32_t time = muldiv_saturate(o.object_data->jump_time, 100, std::max(p, 75));
    o.anomaly = anomaly_add(&o, time);
    if (o.IsFighterSlot()) pilot_voice_message(o.craft_slot, text_lookup("PILOT_JUMPING"));
    o.jump_countdown = 0;
    game_log_printf("%s entered hyperspace\n", object_name_long(&o));
}

// Gives -1 for a null object or one without object data, so the type ranges tested in this code
// reject it.
int16_t type_code(const RegionObject* o) { return o && o->object_data_p ? o->object_data_p->type_code : -1; }

bool in_region(const RegionObject* o, const RegionRecord* r) { return o && o->region == r; }

// The structure entry whose object is o, null when o stands for none.
StaticStructure* structure_of(const RegionObject* o) { return o ? structure_of_object(o->region, o) : nullptr; }

// Jumps on the route between two regions: 0 within one region, -1 without a route.
int route_hops(RegionRecord* from, RegionRecord* to) {
    if (from == to) return 0;
    if (!from || !to) return -1;
    // The route must be released on each path once it is found. If its steps lead to regions 4 and
    // 9 and 9 is wanted, the loop stops at index 1 and the result is 2 jumps. A destination not
    // met within kRouteMaxSteps counts as no route.
    RouteNode* route = route_find_regions(from, to);
    if (!route) return -1;
    int hops = 0;
    while (hops < kRouteMaxSteps && route->steps[hops].to != to->index) ++hops;
    route_release(route);
    return hops < kRouteMaxSteps ? hops + 1 : -1;
}

// Removes every link to child at any depth but does not delete it, so its owner keeps it. After a
// removal i stays put, because the next child has moved into that place.
void mark_unlink_all(zqModel* model, const zqModel* child) {
    if (!model || !child) return;
    for (int i = 0; i < model->childCount;) {
        if (model->children[i] == child) {
            for (int j = i + 1; j < model->childCount; ++j) model->children[j - 1] = model->children[j];
            model->children[--model->childCount] = nullptr;
            continue;
        }
        mark_unlink_all(model->children[i], child);
        ++i;
    }
}

}  // namespace

// The next pointer is read before the delete. The caller's head ends up null, so a second call
// does nothing.
void damage_marks_free(DamageMark*& head) {
    while (head) {
        DamageMark* next = head->next;
        delete head;
        head = next;
    }
}

// Chooses the candidate with the fewest jumps, and the closer one when both are in from's own
// region. Returns null when nothing suitable can be reached.
DynamicObject* nearest_reachable_find(const DynamicObject& from, int16_t g) {
    DynamicObject* best = nullptr;
    int best_hops = 0;
    double best_distance = 0.0;
    auto consider = [&](DynamicObject* o) {
        if (!o || o == &from || !o->is_live() || o->disabled) return;
        const int16_t t = type_code(o);
        // Types 26 and 29 are always accepted; g adds one more, so passing 29 widens nothing.
        if (t != 26 && t != g && t != 29) return;
        // A home takes its craft in: never the command craft, never one of either side's enemies.
        if (o == &fleet_craft(kSlotCommandCraft) || from.is_hostile(o, 0) || o->is_hostile(&from, 0)) return;
        const int hops = route_hops(from.region, o->region);
        if (hops < 0) return;
        // Positions in different regions cannot be compared, so distance counts only at 0 jumps.
        // Among homes equally many jumps away, the first one found stays.
        const double d = hops == 0 ? distance(o->position, from.position) : 0.0;
        if (!best || hops < best_hops || (hops == best_hops && d < best_distance)) {
            best = o;
            best_hops = hops;
            best_distance = d;
        }
    };
    for (RegionRecord* r = region_live_head(); r; r = r->next_live) {
        if (r->surface != 0) continue;
        for (RegionObject* o = r->objects; o; o = o->next) consider(o->as_dynamic());
        // An object met both here and in the region's list does no harm, because only a strictly
        // better candidate replaces the best. consider() also drops null objects.
        for (StaticStructure& s : r->structures) consider(s.object);
    }
    return best;
}

void DynamicObject::return_to_base() {
    // A fleet craft or crew member does not travel to another region by itself: it halts and is
    // flagged instead.
    if ((craft_slot >= 0 || crew_index >= 0) && home && home->region != region) {
        flags |= kFlagHomeElsewhere;
        order_halt(this);
        return;
    }
    if (attached_item || !object_data || !object_data_is_launched_kind(*object_data)) return;
    if (object_data->type_code == 18 && !in_region(home, region)) return;
    // A home that is no longer live is forgotten here, so that the search below can find another.
    if (home && !home->is_live()) home = nullptr;
    if (!home) {
        // Outside the fleet slots, types 5 and 19 also accept a home of type 25, and types 12, 20
        // and 22 one of type 24. Everything else is limited to 26 and 29.
        int16_t g = 29;
        if (craft_slot < 0) {
            const int16_t t = object_data->type_code;
            if (t == 5 || t == 19) g = 25;
            else if (t == 12 || t == 20 || t == 22) g = 24;
        }
        home = nearest_reachable_find(*this, g);
        if (!home) return;
    }
    const bool elsewhere = home->region != region;
    const bool surface = region && region->surface != 0;
    if (elsewhere && surface && !(object_data->behaviour_flags & kFlagFliesLow)) return;
    leader = nullptr;
    order = kOrderDock;
    order_target_set(home);
    dock_target = attack_target = home;
    // Clearing the gate makes destination() look for the way to the new home instead of following
    // the old route.
    route_gate = nullptr;
    manoeuvre = kManCollide;
    if (elsewhere && surface) {
        // Writing the height as a bit pattern fixes the double exactly. Leaving the planet
        // replaces the manoeuvre set just above.
        surface_point.z = std::bit_cast<double>(uint64_t{0x41029a8003db8000});
        manoeuvre = kManLeavePlanet;
    }
}

// A gate or wormhole is approached as a trip to the region it links to, with no order target; a
// structure of kind 5 is itself the target, with no destination region. Anything else returns
// before the present orders are touched, and so does a gate without a link.
void DynamicObject::jump_point_approach(RegionObject* x) {
    StaticStructure* s = structure_of(x);
    if (!s) return;
    if (s->kind == kStructureGate || s->kind == kStructureWormhole) {
        RegionRecord* to = s->links.empty() ? nullptr : s->links[0];
        if (!to) return;
        order_target_set(nullptr);
        dest_region_index = to->index;
        route_gate = route_first_gate(this, region, to);
        attack_target = nullptr;
    } else if (s->kind == 5) {
        order_target_set(s->object);
        dest_region_index = -1;
        route_gate = s->object;
        attack_target = s->object;
    } else {
        return;
    }
    patrol_points_clear();
    script_move = nullptr;
    if (object_data) speed = static_cast<float>(object_data->cruise_speed);
    leader = nullptr;
    manoeuvre = kManCollide;
}

void DynamicObject::waypoint_next() {
    if (craft_slot < 0 && crew_index < 0) return;
    manoeuvre = kManWayFollow;
    OrderQueue* q = order_queue_find(*this);
    if (!q) return;
    const int next = q->reached + 1;
    // The queue's own target is set first and stands if the entry lies in this region. A surface
    // below this region replaces it with the planet's body.
    order_target_set(order_queue_target(q, next));
    RegionRecord* entry_region = next >= 0 && next < 8 ? q->regions[next] : nullptr;
    if (!entry_region || entry_region == region) return;
    wing_target = attack_target = nullptr;
    dest_region_index = -1;
    dest_region = entry_region;
    // A surface is entered directly only from its parent region. From anywhere else the craft
    // first travels by region index, and destination() finds the gates.
    if (entry_region->surface == 0 || entry_region->parent != region) {
        dest_region_index = entry_region->index;
    } else {
        order = kOrderEnterAtmosphere;
        if (entry_region->body) order_target_set(entry_region->body->object);
    }
}

void DynamicObject::speed_step(RegionObject* target, int32_t) {
    if (transition_sequence_running() || !object_data || object_data->accel_factor == 0.0f) return;
    // The steering turns a craft toward its goal before the speed is set. The player's craft on
    // the autopilot gets under way at once instead: while it turns, a craft slower than its cruise
    // speed speeds up to it (the turn drag bends its path round toward the goal), so a craft at
    // rest does not sit out a slow turn (a carrier takes most of a minute to turn about).
    const FleetCraftRecord* rec = this == PlayerCraft ? fleet_record(this) : nullptr;
    const bool player_autopilot = rec && (rec->autopilot_bits & kAutopilotEngaged);
    const bool aligning = autopilot != kAutoNone && autopilot != kAutoFollow && autopilot != kAutoAvoidCollision;
    if (aligning && !player_autopilot) return;
    bool turning = aligning;
    const int p = pilot_skill();
    const ObjectData& od = *object_data;
    if (goal_distance > 0.0f && target) {
        // Within 4 units of the goal the thrust is left alone.
        if (goal_distance < 4.0f) return;
        // The distance needed for a jump grows with both sizes. Radius 100 and target radius 300
        // give c = 500 + 600 = 1100, so the jump needs more than 50 * 1100 + 320000 = 375000. The
        // cap of 2000 limits that to 420000.
        const float c = std::min(5.0f * radius + 2.0f * target->radius, 2000.0f);
        const bool surface = region && region->surface != 0;
        if (!aligning && !disabled && goal_distance > 50.0f * c + 320000.0f && !surface && jump_countdown == 0 && od.jump_time > 0 &&
            p > 74 && od.type_code > 19) {
            if (anomaly_jump_check(this)) {
                jump_start(*this, p);
                return;
            }
            // A refused jump is not tried again until jump_countdown is back at 0, which spares a
            // check on every update.
            jump_countdown += 1000;
        }
        // A negative product means the goal lies behind the craft's forward axis. Other craft then
        // leave their thrust as it is, while the player's autopilot goes on as if turning.
        if (vec3d_dot(minus(update_goal, update_position), column(placement, 0)) < 0.0) {
            if (!player_autopilot) return;
            turning = true;
        }
    }
    // The gap to the wanted speed closes by this share per update; more than all of it would
    // overshoot and swing, so the share is held to 1.
    float rate = static_cast<float>(p) * od.accel_factor * 0.01f;
    if (rate > 1.0f) rate = 1.0f;
    if (rate < 0.0f) rate = 0.0f;
    float wanted = 0.0f;
    if (p > 24) {
        const float top = static_cast<float>(muldiv_saturate(od.max_thrust, p, 100));
        const float cruise = static_cast<float>(muldiv_saturate(od.cruise_speed, p, 100));
        // The wanted speed rises from cruise to top with distance. With top 400, cruise 200 and
        // arrival_distance 20, a goal 400 away gives f = (400 - 200) / 400 = 0.5 and a wanted
        // speed of 300; from 600 on it is the full 400, and within 200 it is cruise. The test on
        // top avoids dividing by zero.
        float f = top != 0.0f ? (goal_distance - 10.0f * static_cast<float>(od.arrival_distance)) / top : 0.0f;
        if (f < 0.0f) f = 0.0f;
        if (f > 1.0f) f = 1.0f;
        wanted = cruise + (top - cruise) * f;
        if (turning) wanted = cruise;
    }
    // Turning, a craft only speeds up to its cruise speed; a faster one keeps its speed.
    if (turning && thrust >= wanted) return;
    thrust = (wanted - thrust) * rate;
    state_bits &= static_cast<uint8_t>(~kStateClearThrust);
}

// For a positive k the new thrust has the opposite sign to the old one and grows with the root of
// the distance: goal_distance 100, thrust 5 and k 0.1 give 10 * -0.5 = -5.
void DynamicObject::brake_step(float k) {
    if (transition_sequence_running() || goal_distance == 0.0f) return;
    thrust = static_cast<float>(float_sqrt(goal_distance)) * (-thrust * k);
    state_bits &= static_cast<uint8_t>(~kStateClearThrust);
}

void DynamicObject::damage_mark_add(const Vector3d& hit_point, const Vector3d& direction) {
    if (disable_shield_anims) return;
    if (life_state != kLifeLive && life_state != kLifeVanished) return;
    const int16_t t = type_code(this);
    int16_t kind = 0;
    if (shield != 0 && shield_max != 0) {
        // With shields up a mark appears only when they are nearly gone: below 100, or below a
        // quarter of the maximum. For a maximum of 1000, 240 qualifies and 250 does not. The
        // 64-bit product keeps a large shield value from overflowing. A stronger shield leaves no
        // mark, since the cases below apply only without one.
        if (t >= 2 && t <= 27 && !(t >= 5 && t <= 9) && (shield < 100 || 4 * static_cast<int64_t>(shield) < shield_max))
            kind = 1;
    } else if ((t >= 2 && t <= 4) || (t >= 10 && t <= 14) || t == 16 || (t >= 18 && t <= 20) || t == 22) {
        kind = 2;
    } else if (t == 6 || t == 15 || t == 17 || t == 21 || (t >= 23 && t <= 26)) {
        kind = 3;
    }
    if (kind == 0) return;
    auto* mark = new DamageMark();
    mark->size = radius / 8.0f;
    mark->kind = kind;
    mark->direction[0] = static_cast<float>(direction.x);
    mark->direction[1] = static_cast<float>(direction.y);
    mark->direction[2] = static_cast<float>(direction.z);
    Vector3d local, local_dir;
    // The hit is stored in the object's own axes, so the mark moves and turns with it.
    vec3d_mul_matrix_t(local, minus(hit_point, position), placement.rot);
    vec3d_mul_matrix_t(local_dir, direction, placement.rot);
    // The shift along the hit direction, a hundredth of the mark's size, keeps the mark from lying
    // exactly on the hit point.
    mark->position = plus(local, scaled(local_dir, mark->size * 0.01));
    Vector3d k;
    // Two cross products give edges at right angles to the hit direction and to each other, each
    // as long as the mark's size.
    mark->side[0] = scaled(unit(vec3d_cross(k, local_dir, mark->position)), mark->size);
    mark->side[1] = scaled(unit(vec3d_cross(k, local_dir, mark->side[0])), mark->size);
    // New marks go to the end, so the list runs from oldest to newest.
    DamageMark** tail = &damage_marks;
    while (*tail) tail = &(*tail)->next;
    *tail = mark;
}

// Meant for one call per frame, since each call takes the whole frame time off every mark. Walking
// the links rather than the marks lets the first one be removed like any other.
void DynamicObject::damage_marks_age() {
    const int32_t frame_ms = Clock.frame_time;
    for (DamageMark** at = &damage_marks; *at;) {
        DamageMark* m = *at;
        m->remaining -= frame_ms;
        if (m->remaining <= 0) {
            *at = m->next;
            delete m;
        } else {
            at = &m->next;
        }
    }
}

void DynamicObject::beam_down() { manoeuvre = kManBeamDown; }

void DynamicObject::beam_up() { manoeuvre = kManBeamUp; }

// Empties the object without deleting it; members are left cleared or null.
void DynamicObject::release() {
    // A person's items and embedded model come off the body before it goes.
    person_models_free();
    // The held weapon belongs to others: take it off the tree before the object's own model goes.
    if (model) mark_unlink_all(model, weapon_model);
    delete model;
    model = nullptr;
    bays.clear();
    ordnance.clear();
    tubes.clear();
    turrets.clear();
    contacts.clear();
    patrol_regions.clear();
    patrol_points.clear();
    bay_links.clear();
    gun_mounts.clear();
    stores.clear();
    for (std::string& n : names) n.clear();
    script.clear();
    // These go together with the script, so that no pointer to one of its steps outlives it.
    script_move = script_action = script_first_handler = nullptr;
    damage_marks_free(damage_marks);
    relations.clear();
}

// Each beam starts at its mount, turned and moved with the object, but points along the forward
// axis of aim, so all beams run parallel. A mount without a listed placement fires from the
// object's centre.
void DynamicObject::gun_mounts_aim(const Placement& aim) {
    const Vector3d forward = column(aim, 0);
    const auto* places = object_data ? &object_data->gun_mounts.placements : nullptr;
    for (size_t i = 0; i < gun_mounts.size(); ++i) {
        Vector3d at;
        const Vector3d mount = places && i < places->size() ? (*places)[i].position : Vector3d{};
        vec3d_mul_matrix(at, mount, placement.rot);
        GunMountRecord& g = gun_mounts[i];
        g.beam_start = plus(at, placement.position);
        g.beam_end = plus(g.beam_start, scaled(forward, 536870912.0));
        g.beam_time = 1;
    }
}

// Shuttle slots and disabled objects give 0 whatever their system level.
int DynamicObject::weapons_efficiency() const {
    if (disabled) return 0;
    if (IsShuttleSlot()) return 0;
    return system_level[1];
}

float DynamicObject::ground_offset() {
    if (!object_data) return 0.0f;
    // The result is kept in the object data, so objects pointing to the same data compute it once;
    // -1 means not yet computed. A lowest point of -3 and a pivot height of 1 give 3 - 1 = 2.
    float& offset = object_data->ground_offset;
    if (offset != -1.0f) return offset;
    if (!model) return 0.0f;  // computed once a model is there
    offset = -model->treeMin.y - model->PivotTM.m[13];
    // A true result of -1 would read as not computed, so it is stored as 0.
    if (offset == -1.0f) offset = 0.0f;
    return offset;
}

int command_scope() { return 0; }

bool holds_selected_crew(const DynamicObject&) { return false; }

// Craft in a slot always pass. For others a script without kind_flag blocks command unless the
// game log is on, and race and caste must match the player's craft unless the scope is 2. A scope
// of 0 fails the last test whatever the type.
bool DynamicObject::player_may_command() const {
    if (craft_slot >= 0) return true;
    if (!game_log() && has_script() && !kind_flag) return false;
    const int scope = command_scope();
    if (scope != 2) {
        const DynamicObject* p = PlayerCraft;
        if (!p || p->race != race || p->caste != caste) return false;
    }
    const int16_t t = type_code(this);
    return scope != 0 && t >= 19 && t <= 26;
}

// False for a null object, for the player's own craft and while there is no player craft.
bool object_can_take_orders(const DynamicObject* object) {
    return object && PlayerCraft && object != PlayerCraft && !object->is_hostile(PlayerCraft, 0);
}

// ---- The destination: the object its orders lead to, or the first gate of the route there ----

namespace {
// Halting for want of a way to the destination.
RegionObject* destination_halt(DynamicObject& obj) {
    // The null returned tells destination_position to use the object's own position.
    order_halt(&obj);
    obj.dest_region_index = -1;
    if (obj.crew_index >= 0) obj.flags |= kFlagHomeElsewhere;
    return nullptr;
}

// The first gate of the route from one region to another. The destination is asked for on
// every update, and an object with no way to its destination (on a planet surface, say) would
// search on every one: a search that found none is remembered with its pair of regions, and that
// pair is not searched again until the object's region, its destination or its order target
// changes (the galaxy's connections do not change while it flies).
RegionObject* first_gate_toward(DynamicObject& obj, RegionRecord* from, RegionRecord* to) {
    if (!from || !to) return nullptr;
    if (obj.route_missed_from == from->index && obj.route_missed_to == to->index) return nullptr;
    DynamicObject* gate = route_first_gate(&obj, from, to);
    // A found gate resets both fields to -1, which matches no region index, so the next call
    // searches normally.
    obj.route_missed_from = gate ? -1 : from->index;
    obj.route_missed_to = gate ? -1 : to->index;
    return gate;
}

// A surface directly below the present region is reached through its planet's body; otherwise the
// way leads to the surface's parent region first. The result is also left in route_gate.
RegionObject* body_or_gate(DynamicObject& obj, RegionRecord* surface) {
    obj.dest_region = surface;
    if (surface->parent == obj.region && surface->body) obj.route_gate = surface->body->object;
    else obj.route_gate = first_gate_toward(obj, obj.region, surface->parent);
    return obj.route_gate;
}
}  // namespace

// The destination region takes precedence, then the order target, and last the object itself,
// which means staying where it is. Null comes back only after a halt, as when a crew member's goal
// lies in another region.
RegionObject* DynamicObject::destination() {
    if (dest_region_index >= 0) {
        if (crew_index >= 0) return destination_halt(*this);
        if (dest_region_index != nullspace_index()) {
            // A stored gate is returned without checking that it still fits, which is why a new
            // goal must clear or replace it.
            if (route_gate) return route_gate;
            RegionRecord* to = region_at(dest_region_index);
            if (to && to->surface != 0) {
                if (body_or_gate(*this, to)) return route_gate;
            } else if (to) {
                route_gate = first_gate_toward(*this, region, to);
                if (route_gate) return route_gate;
            }
        }
    }
    RegionObject* t = order_target;
    if (t && t->region) {
        RegionRecord* tr = t->region;
        if (tr->route_closed == 0) {
            if (tr == region) {
                route_gate = nullptr;
                // A target in this region that is neither live nor vanished is not chased; the
                // object becomes its own destination.
                return (t->life_state == kLifeLive || t->life_state == kLifeVanished) ? t : this;
            }
            if (crew_index >= 0) return destination_halt(*this);
            if (route_gate) return route_gate;
            if (tr->surface != 0) {
                if (!object_data || !(object_data->behaviour_flags & 0x8)) return destination_halt(*this);
                if (body_or_gate(*this, tr)) return route_gate;
            } else if (region && region->surface == 0) {
                // From a region closed to routes no gate is searched for; the way out is its first
                // structure's object.
                if (region->route_closed == 0)
                    route_gate = first_gate_toward(*this, region, tr);
                else if (!region->structures.empty())
                    route_gate = region->structures[0].object;
                if (route_gate) return route_gate;
            }
        } else if (tr == region) {
            // In a closed region the target is returned without the life test used above, and
            // becomes the gate as well if it is the first structure's object.
            if (!region->structures.empty() && region->structures[0].object == t) route_gate = t;
            return t;
        }
    }
    route_gate = nullptr;
    return this;
}

// With no destination the object's own position is returned, so the goal is where it already is.
// Dynamic objects give their position and others the one in their placement.
Vector3d DynamicObject::destination_position() {
    RegionObject* d = destination();
    if (!d || d == this) return position;
    if (d->is_dynamic()) return d->position;
    return d->placement.position;
}

