/*
 * Steers a dynamic object for one time step according to its order and manoeuvre. UpdateOrders
 * builds a Step, settles which region the object must reach, picks the manoeuvre for this step and
 * calls its handler. A typical handler sets the shared goal, measures the distance to it, and then
 * either flies on through speed_step and autopilot_fly or stores another manoeuvre. Most such
 * changes take effect on the next call, since the choice for this one is already made. The goal
 * globals belong to the object being updated, so objects have to be stepped one after another.
 */
#include "world/orders.h"

#include <cmath>

#include "regions/region.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/flight_state.h"
#include "core/options.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/region_step.h"
#include "world/steer_math.h"
#include "world/steering.h"
#include "regions/script_move.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/target_list.h"

using namespace steermath;

// Position of the destination itself, kept apart from update_goal: during a break-off or a lead
// pursuit the object flies to another point while this one stays on the target.
Vector3d order_destination;
bool disable_gun_tracking = false;

namespace {

constexpr int32_t kFlagFliesLow = 0x8;
constexpr int32_t kFlagNoBreakOff = 0x4000;
constexpr int32_t kFlagInstantShot = 0x20000;
constexpr Angle kWalkTurn = 0xc80000;
constexpr float kOrbitPull = 1000.0f;  // goal distance below which the orbit point moves on

// The per-frame context of one orders step.
struct Step {
    DynamicObject& obj;
    int32_t dt;    // ms
    float sec;     // seconds
    // Worked out once at the start of the step, so an order target changed later in the same step
    // isn't reflected in it.
    float reach;

    const ObjectData* od() const { return obj.object_data; }
    bool flies_low() const { return od() && (od()->behaviour_flags & kFlagFliesLow); }
    bool on_surface() const { return obj.region && obj.region->surface != 0; }
    // Without object data this is 0, and the tests arrival() > goal_distance can then never
    // succeed.
    float arrival() const { return od() ? static_cast<float>(od()->arrival_distance) : 0.0f; }
    bool fleet_or_crew() const { return obj.craft_slot >= 0 || obj.crew_index >= 0; }

    void set_goal(const Vector3d& p) {
        update_goal = p;
        update_goal_set = true;
    }
    // Measures from update_position and overwrites goal_distance, so it has to run again after
    // each change of goal if later tests are to see the new one.
    float goal_dist() {
        obj.goal_distance = static_cast<float>(distance(update_goal, update_position));
        return obj.goal_distance;
    }
    void approach(RegionObject* target) {
        obj.speed_step(target, dt);
        autopilot_fly(&obj, sec);
    }
    // Takes off a share of dt * k: with dt 20, a k of 0.0005 removes 1 per cent of the velocity
    // and 0.005 removes 10 per cent. dt * k must stay below 1, or the velocity would turn round.
    void damp(double k) { obj.velocity -= scaled(obj.velocity, dt * k); }
    // Works per step and ignores dt: a speed of 3200 is down to 100 after five calls, however long
    // they took.
    void halve() { obj.velocity = scaled(obj.velocity, 0.5); }
};

Vector3d position_of(const RegionObject* o) {
    if (!o) return {};
    return o->is_dynamic() ? o->position : o->placement.position;
}

int16_t script_id_of(const RegionObject* o) {
    const DynamicObject* d = o ? o->as_dynamic() : nullptr;
    return d ? d->script_id : 0;
}

// The height of a break-off point over a planet surface: low fliers keep 45.72 above the
// ground, other kinds stay on it.
void break_point_ground(Step& s) {
    if (!s.on_surface()) return;
    const double h = ground_height(s.obj.break_point.x, s.obj.break_point.y);
    if (s.flies_low()) {
        if (s.obj.break_point.z < h + 45.72) s.obj.break_point.z = h + 45.72;
    } else {
        s.obj.break_point.z = h;
    }
}

// The orbit point is carried ahead along the path and held 8000 from the orbited object.
void orbit_point_advance(Step& s, const Vector3d& centre) {
    DynamicObject& o = s.obj;
    // Relies on goal_distance being the distance to the present orbit point. With the centre at
    // the origin, the point at 8000, 0, 0, a distance of 500 and the nose along Y, the point moves
    // to 8000, 500, 0 and is pulled back to about 7984, 499, 0. A point that falls on the centre
    // has no direction, so X is taken.
    o.orbit_point = plus(o.orbit_point, scaled(column(o.placement, 0), o.goal_distance));
    const Vector3d out = unit(minus(o.orbit_point, centre));
    o.orbit_point = plus(centre, scaled(is_zero(out) ? Vector3d{1.0, 0.0, 0.0} : out, 8000.0));
    s.set_goal(o.orbit_point);
    s.goal_dist();
}

Vector3d orbit_centre(DynamicObject& o) {
    if (o.orbit_center) return position_of(o.orbit_center);
    return o.destination_position();
}

// The break-off gives up on a destination farther than this from the object.
float break_range(const Step& s) { return 8.0f * s.reach; }

// Flies to the break point that man_pursue chose and hands back to it on arrival. It also hands
// back when there is no other object to break from, when the order target is in another region, or
// when the destination has got too far away.
void man_break(Step& s) {
    DynamicObject& o = s.obj;
    forward_thrust_correct(&o, s.dt);
    if (o.order_target && o.order_target->region != o.region) {
        o.manoeuvre = kManPursue;
        return;
    }
    RegionObject* d = o.destination();
    if (!d || d == &o) {
        o.manoeuvre = kManPursue;
        return;
    }
    break_point_ground(s);
    if (s.on_surface() && o.landed && s.flies_low()) {
        o.state_bits &= static_cast<uint8_t>(~kStateClearThrust);
        o.thrust = 4800.0f;
    }
    order_destination = position_of(d);
    s.set_goal(o.break_point);
    // goal_distance holds two measures in turn: first the distance to the target for giving up,
    // then, through goal_dist, the distance to the break point. With a reach of 200 the break-off
    // ends beyond 1600 from the target.
    o.goal_distance = static_cast<float>(distance(order_destination, o.position));
    if (o.goal_distance > break_range(s)) {
        o.manoeuvre = kManPursue;
        return;
    }
    if (s.goal_dist() >= o.radius + 25.0f) {
        s.approach(nullptr);
        return;
    }
    o.manoeuvre = kManPursue;
}

void man_collide(Step& s) {
    DynamicObject& o = s.obj;
    forward_thrust_correct(&o, s.dt);
    RegionObject* d = o.destination();
    if (!d) return;  // the object had to halt
    // An object that is its own destination has nowhere to go. Fleet craft and crew return to
    // their waypoints if they have a queue, others look for a target, and all of them slow down.
    if (d == &o) {
        if (!s.fleet_or_crew()) {
            o.manoeuvre = kManTargetSearch;
            if (o.order == kOrderTow) o.return_to_base();
        } else if (order_queue_find(o)) {
            o.manoeuvre = kManWayFollow;
        }
        o.goal_distance = 0.0f;
        s.halve();
        return;
    }
    lift_off(&o);
    order_destination = position_of(d);
    s.set_goal(order_destination);
    if (o.order == kOrderCapture) {
        const DynamicObject* t = o.attack_target ? o.attack_target->as_dynamic() : nullptr;
        // Contact is allowed only once the target is neutralised and its order timer has run out.
        // man_pursue tests the exact opposite to switch back here, so the two conditions must be
        // changed together or the craft would flip between them.
        if (t && (!(t->damage_flags & kDamageNeutralised) || t->order_timer != 0)) {
            o.dock_target = nullptr;
            o.manoeuvre = kManPursue;
            return;
        }
    }
    if (o.order == kOrderTow && o.tow_target) {
        const DynamicObject* t = o.tow_target->as_dynamic();
        // Until the towed object points back at the tug, the goal lies beside it: for a radius of
        // 40, 40 along its first axis and 20 along its second. Once the link is mutual, the goal
        // is the destination itself.
        if (!t || t->tow_target != &o) {
            const double r = o.tow_target->radius;
            s.set_goal(plus(order_destination, plus(scaled(column(o.tow_target->placement, 0), r),
                                                    scaled(column(o.tow_target->placement, 1), r * 0.5))));
        }
    }
    s.goal_dist();
    if (object_is_planet(d)) {
        if (o.planetfall(d, int_from(o.goal_distance), nullptr) == 1) return;
        s.approach(d);
        return;
    }
    // UpdateOrders resets the destination region to -1 once the craft is in it. A patrol, lay or
    // SAR craft already in its area therefore keeps approaching and doesn't report an arrival each
    // time it comes within reach.
    const bool area_task = o.order == kOrderPatrol || o.order == kOrderLay || o.order == kOrderSar;
    if (!(area_task && o.dest_region_index < 0) && o.goal_distance < s.reach) {
        trigger_reach_fire(o, script_id_of(d));
        order_arrival(o, d == o.route_gate ? d : o.order_target);
        return;
    }
    s.approach(d);
}

void man_enter_orbit(Step& s) {
    DynamicObject& o = s.obj;
    forward_thrust_correct(&o, s.dt);
    // The craft as its own order target has nothing to fly to: a requested orbit goes on.
    if (o.order_target && o.order_target != &o) {
        o.manoeuvre = kManHalt;
        return;
    }
    s.set_goal(o.orbit_point);
    // Within the pull the point is carried on ahead, so a kind whose arrival distance is shorter
    // than the pull would chase it round the circle for ever: for such a kind the point counts
    // as reached once it pulls. Kinds that arrive farther out arrive as before.
    const bool pulled = s.goal_dist() < kOrbitPull;
    if (pulled) orbit_point_advance(s, orbit_centre(o));
    // orbit_point_advance has measured the distance anew by now, so a point carried on ahead may
    // no longer count as near; the second half of the test covers that for short arrival
    // distances. The craft still flies this step after the switch to kManOrbit.
    if (s.arrival() > o.goal_distance || (pulled && s.arrival() < kOrbitPull)) {
        o.state_bits &= static_cast<uint8_t>(~kStateClearThrust);
        o.thrust = 150.0f;
        o.manoeuvre = kManOrbit;
        orbit_reached(o);
        trigger_reach_fire(o, script_id_of(o.orbit_center));
    }
    s.approach(nullptr);
}

void man_orbit(Step& s) {
    DynamicObject& o = s.obj;
    // The opposite of man_enter_orbit, which halts when the order target is some other object: an
    // orbit goes on only while an order target is set.
    if (!o.order_target) {
        o.manoeuvre = kManHalt;
        return;
    }
    s.set_goal(o.orbit_point);
    // The pull of 1000000 is a squared distance: the point is carried on once the object comes
    // within 1000 of it. Carried on from farther, the point would race round the circle and
    // the object would cut across the orbited body.
    if (s.goal_dist() < kOrbitPull) orbit_point_advance(s, orbit_centre(o));
    s.approach(nullptr);
}

void man_escort(Step& s) {
    DynamicObject& o = s.obj;
    if (!o.leader) {
        o.manoeuvre = kManTargetSearch;
        return;
    }
    if (!o.order_target) {
        // The wing target is taken only when craft, leader and wing target share one region;
        // otherwise the craft keeps to its leader. An order target already set is left as it is.
        const bool wing = o.wing_target && o.leader->region == o.region && o.wing_target->region == o.region;
        o.order_target = wing ? o.wing_target : o.leader;
    }
    Vector3d offset;
    vec3d_mul_matrix(offset, o.formation_offset, o.leader->placement.rot);
    // The station hangs on the order target's search point, but the offset turns with the leader's
    // rotation and the speed follows the leader.
    s.set_goal(plus(o.order_target->search_point, offset));
    s.goal_dist();
    s.approach(o.leader);
}

// Makes the planet of the queue's next entry the order target of an object entering the
// atmosphere.
void atmosphere_target(DynamicObject& o, OrderQueue* q) {
    if (o.order_target || !q) return;
    // The queue's entries run from 0 to 7, and the next one is checked against that range before
    // use. An entry of kind 2 with a target takes the target's present region, since the target
    // may have moved; other entries use the region stored with them.
    const int next = q->reached + 1;
    if (next < 0 || next >= 8) return;
    RegionRecord* r = q->kinds[next] == 2 && q->targets[next] ? q->targets[next]->region : q->regions[next];
    if (r && r->body && r->body->object) o.order_target_set(r->body->object);
}

void no_more_waypoints(Step& s) {
    DynamicObject& o = s.obj;
    // The player's craft only loses its autopilot and keeps its orders. Another craft without a
    // crew index flies home, while one with a crew index halts where it is.
    if (&o == PlayerCraft) {
        crew_message_post(0, "No More Waypoints, A/P disengaged", "BEEP01.WAV", "BEEP02.WAV", 750, 15, 0);
        if (FleetCraftRecord* r = fleet_record(&o)) r->autopilot_bits &= static_cast<uint8_t>(~kAutopilotEngaged);
        return;
    }
    if (o.crew_index < 0) {
        o.return_to_base();
        pilot_voice_message(o.craft_slot, text_lookup("PILOT_RTB1"));
    } else {
        o.flags ^= kFlagHomeElsewhere;
        order_halt(&o);
    }
}

void man_wayfollow(Step& s) {
    DynamicObject& o = s.obj;
    forward_thrust_correct(&o, s.dt);
    lift_off(&o);
    o.goal_distance = 0.0f;
    OrderQueue* q = order_queue_find(o);
    if (!q) {
        if (vec3d_exceeds(o.velocity, 3200.0f)) {
            s.halve();
            o.thrust = 0.0f;
        }
        if (!s.fleet_or_crew()) o.manoeuvre = kManTargetSearch;
    }
    RegionObject* target = nullptr;
    // Each pass handles one waypoint; a repeat can lead back over the whole list once.
    for (int pass = 0; q && pass < 16; ++pass) {
        if (o.order == kOrderEnterAtmosphere) {
            atmosphere_target(o, q);
            RegionObject* d = o.destination();
            order_destination = d ? position_of(d) : o.position;
            s.set_goal(order_destination);
            s.goal_dist();
            if (object_is_planet(o.order_target) &&
                o.planetfall(o.order_target, int_from(o.goal_distance), q) == 1)
                return;
            s.approach(o.order_target);
            return;
        }
        s.set_goal(order_queue_position(q, o, q->reached + 1));
        s.goal_dist();
        if (s.arrival() > o.goal_distance) {
            // A result other than 1 keeps the craft at this waypoint: target stays null and the
            // approach below goes on towards the same point.
            if (waypoint_action_run(o, q) != 1) break;
            const int8_t before = q->reached;
            if (!waypoint_advance(*q)) {
                no_more_waypoints(s);
                return;
            }
            o.order_target_set(order_queue_target(q, q->reached + 1));
            // Going round again is useful only if the advance moved to another entry; with the
            // same one, the loop would run its action again within this step.
            if (q->reached != before) continue;
            break;
        }
        target = order_queue_target(q, q->reached + 1);
        break;
    }
    if (update_goal_set)
        s.approach(target);
    else
        s.damp(0.0005);
}

// The speed a shot of the object's guns travels at, for leading the target.
double lead_speed(const DynamicObject& o) {
    // Only the first gun mount counts, and the object's own speed stands in when there is no
    // usable weapon kind. For a shot speed of 2000 and an own speed of 300, the result is 2300
    // while moving forward and 2000 while sliding backward.
    const double own = vec3d_length(o.velocity);
    if (!o.object_data || o.object_data->gun_mounts.count <= 0 || o.gun_mounts.empty()) return own;
    const int kind = o.gun_mounts[0].weapon_kind;
    if (kind < 0 || kind >= objects_kind_count()) return own;
    const ObjectData& w = object_data()[static_cast<size_t>(kind)];
    if (w.behaviour_flags & kFlagInstantShot) return 1000000.0;
    double speed = w.max_thrust;
    if (vec3d_dot(o.velocity, column(o.placement, 0)) >= 0.0) speed += own;
    return speed;
}

// Matches the target's speed near the lead point; true when it set the thrust itself.
bool match_speed(Step& s, RegionObject* d) {
    // d must be a dynamic object, which man_pursue checks. Once a lead point is found it becomes
    // the goal even if the function then returns false, so speed_step and the autopilot still aim
    // ahead of the target.
    DynamicObject& o = s.obj;
    const DynamicObject* t = d->as_dynamic();
    Vector3d lead;
    if (!intercept_point(&lead, nullptr, t->position, t->velocity, o.position, static_cast<float>(lead_speed(o))))
        return false;
    s.set_goal(lead);
    o.goal_distance = static_cast<float>(distance(lead, o.position)) - o.radius - t->radius;
    if (o.goal_distance >= 10000.0f) return false;
    double p = vec3d_dot(t->velocity, column(t->placement, 0));
    const double f = vec3d_dot(o.velocity, column(o.placement, 0));
    // This is 0.6 * dt * radius, at least 50. With dt 20 and a target radius of 10 it is 120: a
    // gap above 144 asks for 115 per cent of the target's speed, one below 120 for 30 per cent,
    // and one in between for the same speed. The gap leaves out both radii and can be negative,
    // which counts as too near.
    double close = s.dt * 0.001 * 6.0 * 100.0 * t->radius;
    if (close < 50.0) close = 50.0;
    if (!(p >= 0.0 && f > 0.0)) return false;
    if (close * 1.2 < o.goal_distance)
        p *= 1.15;
    else if (o.goal_distance < close)
        p *= 0.3;
    if (s.od()) {
        if (p > s.od()->max_thrust) p = s.od()->max_thrust;
        if (p < s.od()->min_speed) p = s.od()->min_speed;
    }
    o.thrust = static_cast<float>((p - f) * s.dt * 0.001);
    o.state_bits &= static_cast<uint8_t>(~kStateClearThrust);
    return true;
}

void man_pursue(Step& s) {
    DynamicObject& o = s.obj;
    forward_thrust_correct(&o, s.dt);
    lift_off(&o);
    RegionObject* d = o.destination();
    if (!d) return;  // the object had to halt
    order_destination = position_of(d);
    s.set_goal(order_destination);
    // Taken before match_speed can move the goal to the lead point. A target behind the craft is
    // left to speed_step, as matching its speed would not bring it back in front.
    const bool behind = vec3d_dot(minus(update_goal, o.position), column(o.placement, 0)) < 0.0;
    s.goal_dist();
    if (o.order == kOrderCapture) {
        DynamicObject* t = o.attack_target ? o.attack_target->as_dynamic() : nullptr;
        if (t && (t->damage_flags & kDamageNeutralised) && t->order_timer == 0) {
            o.dock_target = t;
            o.manoeuvre = kManCollide;
        }
    }
    if (o.order == kOrderFlyTo) {
        if (s.arrival() > o.goal_distance || o.goal_distance < 3.0f * s.reach) {
            trigger_reach_fire(o, script_id_of(d));
            script_route_advance(&o);
            // The route may have moved on, so the destination is asked for again; when it is a new
            // one, the craft starts towards it in this same step.
            RegionObject* next = o.destination();
            if (next && next != &o && next != d) s.approach(next);
        } else {
            s.approach(d);
        }
        return;
    }
    if (o.order == kOrderEnterAtmosphere) {
        if (OrderQueue* q = order_queue_find(o)) {
            atmosphere_target(o, q);
            if (o.order_target && o.planetfall(o.order_target, int_from(o.goal_distance), q) == 1) return;
        }
        s.approach(d);
        return;
    }
    if (!o.order_target) {
        o.manoeuvre = order_queue_find(o) ? kManWayFollow : kManTargetSearch;
        return;
    }
    const bool no_break = s.od() && (s.od()->behaviour_flags & kFlagNoBreakOff);
    if (!no_break && !object_is_planet(o.order_target)) {
        if (o.leader && o.leader->region != o.region && s.on_surface()) {
            o.manoeuvre = kManLeavePlanet;
            return;
        }
        Vector3d v = o.velocity;
        if (const DynamicObject* t = d->as_dynamic()) v = minus(v, t->velocity);
        // A kind that cannot roll gets no allowance for its speed.
        const float roll_rate = s.od() ? s.od()->agility_roll : 0.0f;
        // The faster the two close and the slower the craft rolls, the earlier it must turn away.
        // A relative speed of 300 and a roll rate of 90 give 200; with radii of 20 and 30 the
        // break-off starts below 250.
        const double turn_room = roll_rate > 0.0f ? vec3d_length(v) * (60.0 / roll_rate) : 0.0;
        const double close = o.radius + d->radius + turn_room;
        // Closing fast, the turning room passes the distance at which the break-off gives up:
        // breaking off there would end on the next frame and start again on the one after,
        // neither turning away nor firing. The pursuit goes on until the break-off can hold.
        const bool break_holds = static_cast<float>(distance(order_destination, o.position)) <= break_range(s);
        if (o.goal_distance < close && break_holds) {
            // The break point lies 4 to 7 reaches beyond the target along the craft's nose and as
            // far out to the side, at a random angle. With a reach of 200 and a remainder of 2
            // that is 1200 ahead and 1200 sideways. The sine and cosine are fixed-point numbers
            // with 1073741824 standing for 1.
            const int32_t dist = int_from(s.reach * (4 + kvl::rand() % 4));
            const Angle a = static_cast<Angle>(kvl::rand()) << 16;
            int32_t c = 0, sn = 0;
            fixed_sincos(c, sn, a);
            const Vector3d local{static_cast<double>(dist), dist * (sn / 1073741824.0), dist * (c / 1073741824.0)};
            Vector3d offset;
            vec3d_mul_matrix(offset, local, o.placement.rot);
            o.break_point = plus(order_destination, offset);
            break_point_ground(s);
            trigger_reach_fire(o, script_id_of(d));
            o.manoeuvre = kManBreak;
            s.set_goal(o.break_point);
            s.goal_dist();
            s.approach(d);
            return;
        }
    }
    bool matched = false;
    const DynamicObject* t = d->as_dynamic();
    if (!behind && d != &o && t && t->autopilot != kAutoFixedOrbit) matched = match_speed(s, d);
    if (!matched) o.speed_step(d, s.dt);
    autopilot_fly(&o, s.sec);
    // Asked for only at the end of a full pursuit step; the branches that returned earlier, such
    // as a break-off or a fly-to, don't request fire.
    if (!disable_gun_tracking) FireRequest = 1;
}

void man_target_search(Step& s) {
    DynamicObject& o = s.obj;
    forward_thrust_correct(&o, s.dt);
    if (!o.order_target && s.fleet_or_crew() && order_queue_find(o)) {
        o.manoeuvre = kManWayFollow;
        return;
    }
    s.set_goal(o.search_point);
    o.goal_distance = 0.0f;
    if (o.order_target) {
        o.manoeuvre = kManPursue;
        return;
    }
    if (o.leader) {
        Vector3d offset;
        vec3d_mul_matrix(offset, o.formation_offset, o.leader->placement.rot);
        const Vector3d formation = plus(o.leader->position, offset);
        o.goal_distance = static_cast<float>(distance(formation, o.position));
        // The wide margin lets a waiting craft drift near its leader instead of chasing its
        // station. Inside it the goal stays on the search point and the velocity is damped.
        if (o.goal_distance > o.radius + o.leader->radius + 160000.0f) {
            s.set_goal(formation);
            s.approach(o.leader);
            return;
        }
        o.goal_distance = 0.0f;
    }
    s.damp(0.0005);
}

void man_leave_planet(Step& s) {
    DynamicObject& o = s.obj;
    forward_thrust_correct(&o, s.dt);
    // The goal is set from the craft's present position in each step, so it keeps its distance
    // ahead and above and is never reached; the climb ends by height instead.
    s.set_goal(plus(o.position, {3048.0, 0.0, 18288.0}));
    lift_off(&o);
    if (o.position.z >= 15240.0) {
        o.manoeuvre = kManTargetSearch;
        RegionRecord* parent = o.region ? o.region->parent : nullptr;
        Vector3d exit = o.orbit_point;
        // An orbit point that isn't zero is used as the exit directly. Otherwise the parent region
        // is searched for the body whose first link is this region, and the exit is put 350000
        // plus the craft's radius from it, towards an order target in the parent region or else in
        // a random direction.
        if (is_zero(exit) && parent) {
            for (const StaticStructure& st : parent->structures) {
                if (st.kind < kStructureBodyKind1 || st.kind > kStructureBodyKind3) continue;
                if (st.links.empty() || st.links[0] != o.region) continue;
                const Vector3d planet = st.object ? st.object->position : st.position;
                Vector3d u;
                if (o.order_target && o.order_target->region == parent)
                    u = unit(minus(position_of(o.order_target), planet));
                if (is_zero(u)) u = random_direction();
                exit = plus(planet, scaled(u, o.radius + 350000.0));
                break;
            }
        }
        if (parent) {
            craft_region_change(o, exit, scaled(exit, 2.0), o.region, parent);
            return;
        }
    }
    s.approach(nullptr);
}

void man_land(Step& s) {
    DynamicObject& o = s.obj;
    if (!s.on_surface()) return;
    o.autopilot = kAutoNone;
    if (o.landed) {
        s.halve();
        return;
    }
    const int32_t v = int_from(vec3d_length(o.velocity));
    // Descent is controlled only at 300 or slower; above that the speed is first damped away, by
    // 10 per cent in a step of 20 ms.
    if (v <= 300) {
        o.velocity.z += s.dt * -312.1152 * 0.02;
        const Vector3d up = column(o.placement, 2);
        const double a = o.position.z - ground_height_below(o.region, o.position, up, nullptr) - o.ground_offset();
        const bool low = a < 121.92;
        // Near the ground the speed falls with height: 100 up gives about 10, and touching the
        // ground still gives 5, so the craft keeps sinking. Higher up it is held close to 300: a
        // speed of 160 with dt 20 gives 296.
        const int32_t target = low ? int_from(a * 70.0 / 400.0 * 0.3048 + 5.0)
                                   : int_from((v - 300) * static_cast<double>(s.dt) / 700.0 + 300.0);
        if (low) {
            o.turn_toward(3, up, world_up, 80.0f * s.dt, 8192, false);
            if (FleetCraftRecord* r = fleet_record(&o)) r->landing_bits |= kLandingAirborne;
        }
        o.velocity = scaled(unit(o.velocity), target);
        // The descent sets the velocity itself; no speed demand is left for the motion step.
        o.thrust = 0.0f;
        o.state_bits &= static_cast<uint8_t>(~kStateClearThrust);
        if (low) return;
    } else {
        s.damp(0.005);
    }
    // Above the low band the craft is turned to a slight tilt of about 6 degrees; the low branch
    // has already returned after turning it fully upright.
    o.turn_toward(3, column(o.placement, 2), {0.1, 0.0, 0.995}, 80.0f * s.dt, 8192, false);
}

void man_walk(Step& s, uint8_t m) {
    DynamicObject& o = s.obj;
    const Vector3d forward = column(o.placement, 0);
    auto along = [&](const Vector3d& dir) { o.velocity = scaled(dir, o.radius * o.walk_speed * 0.001); };
    switch (m) {
    case kManWalkAhead:
        o.thrust = 0.0f;
        // Speed builds up with time: from rest, 12800 is reached after 32 seconds, and the reverse
        // walks reach -6400 after 8. The velocity is scaled by the body's radius, so 12800 moves a
        // radius of 2 at 25.6.
        o.walk_speed = std::min(o.walk_speed + 0.4f * s.dt, 12800.0f);
        along(forward);
        break;
    case kManWalkPause:
        o.thrust = 0.0f;
        if (o.walk_speed > 0.0f) o.walk_speed = std::max(0.0f, o.walk_speed - 0.4f * s.dt);
        else if (o.walk_speed < 0.0f) o.walk_speed = std::min(0.0f, o.walk_speed + 0.8f * s.dt);
        if (o.walk_speed != 0.0f) along(unit(o.velocity));
        else o.velocity = {};
        break;
    case kManWalkTurnLeft:
        // The turn is a fixed angle per step, whatever dt is, and turning on the spot leaves walk
        // speed and velocity as they were. The right turn subtracts from zero in unsigned
        // arithmetic to get the same angle the other way.
        placement_rotate_z(o.placement, kWalkTurn);
        break;
    case kManWalkTurnRight:
        placement_rotate_z(o.placement, static_cast<Angle>(0u - kWalkTurn));
        break;
    default:  // the reverse walks
        o.thrust = 0.0f;
        o.walk_speed = std::max(o.walk_speed - 0.8f * s.dt, -6400.0f);
        along(forward);
        if (m == kManWalkRevLeft) placement_rotate_z(o.placement, kWalkTurn);
        if (m == kManWalkRevRight) placement_rotate_z(o.placement, static_cast<Angle>(0u - kWalkTurn));
        break;
    }
}

void man_landing_ops(Step& s) {
    DynamicObject& o = s.obj;
    if (o.order == kOrderBailOut) {
        // order_halt has to come first, because it writes its own order and manoeuvre; both are
        // replaced below, so the pod ends up with no order and drifting.
        order_halt(&o);
        o.lifetime = 120000;
        game_log_printf("%s escape pod landed on %s\n", o.names[0].c_str(),
                        o.region && o.region->name ? o.region->name : "");
        o.order = kOrderNone;
    }
    o.manoeuvre = kManDrift;
}

}  // namespace

// A radius of 50 and a target radius of 30 give 180. Without an order target only the object's own
// radius and the margin of 100 count.
float order_reach(const DynamicObject& obj) {
    float reach = obj.radius + 100.0f;
    if (obj.order_target) reach += obj.order_target->radius;
    return reach;
}

void UpdateOrders(DynamicObject* object, int32_t dt) {
    if (!object) return;
    DynamicObject& obj = *object;
    Step s{obj, dt, static_cast<float>(dt * 0.001), order_reach(obj)};
    switch (obj.order) {
    case kOrderDock:
    case kOrderRecover:
    case kOrderJump:
    case kOrderGetDrone:
    case kOrderGetTeam:
    case kOrderGetOc:
    case kOrderLeave:
    case kOrderTow:
        // These orders end in contact with something, so any other stored manoeuvre is overridden
        // in each step. A craft still climbing from a planet is let finish first.
        if (obj.manoeuvre != kManLeavePlanet) obj.manoeuvre = kManCollide;
        break;
    default:
        break;
    }
    // A working copy: a route gate or disabled engines can change what is flown in this step
    // without losing the stored manoeuvre, which applies again once the cause is gone.
    uint8_t m = obj.manoeuvre;
    const FleetCraftRecord* player = fleet_record(PlayerCraft);
    if (Options.interactive && !(player && player->sequence_autopilot) && obj.jink_time > 100) evade_step(&obj, s.sec);

    // Destination region bookkeeping.
    if (obj.dest_region_index < 0 && !obj.route_gate) {
        auto live_elsewhere = [&](RegionObject* o) { return o && o->is_live() && o->region && o->region != obj.region; };
        if (live_elsewhere(obj.attack_target)) obj.order_target_set(obj.attack_target);
        // Tested after the attack target, so a leader in another region wins over an attack target
        // there.
        if (live_elsewhere(obj.leader)) obj.order_target_set(obj.leader);
        if (obj.order_target && obj.order_target->is_live()) {
            if (obj.order_target->region == obj.region) obj.route_gate = nullptr;
            else if (!obj.route_gate) obj.destination();
        }
    } else if (obj.region && obj.dest_region_index == obj.region->index) {
        obj.dest_region_index = -1;
    } else if (!obj.route_gate) {
        obj.destination();
    }
    if (obj.route_gate) m = kManCollide;
    // This comes after the route gate test so that a disabled craft halts even on its way to a
    // gate. Held engines give way while a destination region is set.
    if (obj.disabled || ((obj.hold_engines & 1) && obj.dest_region_index < 0)) m = kManHalt;
    if (obj.autopilot == kAutoNone && m != kManHalt && m != kManLand) obj.autopilot = kAutoFollow;

    switch (m) {
    case kManBreak: man_break(s); break;
    case kManCollide: man_collide(s); break;
    case kManEnterOrbit: man_enter_orbit(s); break;
    case kManOrbit: man_orbit(s); break;
    case kManEscort: man_escort(s); break;
    case kManWayFollow: man_wayfollow(s); break;
    case kManPursue: man_pursue(s); break;
    case kManTargetSearch: man_target_search(s); break;
    case kManLeavePlanet: man_leave_planet(s); break;
    case kManDeployTeam:
        // Team members leave a shuttle one by one; with nobody aboard the route goes on.
        if (obj.gun_recharge != 0) {
            // The recharge counter serves as the pause here and is kept from going below 0. Once
            // it is 0, the craft takes up its route on that same step.
            obj.gun_recharge = std::max(0, obj.gun_recharge - dt);
            break;
        }
        obj.manoeuvre = kManWayFollow;
        man_wayfollow(s);
        break;
    case kManLevelOut:
        if (obj.level_out() <= 99) obj.manoeuvre = kManWayFollow;
        break;
    case kManBeamDown:
        obj.effect_time = 5000;
        obj.state_bits &= static_cast<uint8_t>(~kStateCloakShown);
        obj.manoeuvre = (obj.order == kOrderHold || obj.order == kOrderBailOut) ? kManHalt : kManWayFollow;
        break;
    case kManHalt:
        obj.goal_distance = 0.0f;
        s.halve();
        // A halted craft in a fixed orbit is still flown by the autopilot; others just lose half
        // their velocity in each step.
        if (obj.autopilot == kAutoFixedOrbit) autopilot_fly(&obj, s.sec);
        break;
    case kManLand: man_land(s); break;
    case kManWalkAhead:
    case kManWalkPause:
    case kManWalkTurnLeft:
    case kManWalkTurnRight:
    case kManWalkRevBack:
    case kManWalkRevLeft:
    case kManWalkRevRight:
        man_walk(s, m);
        break;
    case kManLandingOps: man_landing_ops(s); break;
    default:  // DRIFT, WAIT, TAKEOFF, and BEAM UP until the transporter effect runs
        break;
    }
}
