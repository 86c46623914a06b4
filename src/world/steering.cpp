#include "world/steering.h"

#include <cmath>

#include "regions/region.h"
#include "core/flight_state.h"
#include "core/mathlib.h"
#include "core/options.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/steer_math.h"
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
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/world_events.h"

using namespace steermath;

Vector3d steer_direction;
const Vector3d world_up{0.0, 0.0, 1.0};

namespace {

constexpr float kUnitsPerDegree = 11930464.0f;
constexpr int32_t kFlagFliesLow = 0x8;

bool flies_all_axes(const DynamicObject& obj) {
    return obj.object_data && (obj.object_data->behaviour_flags & kFlagFliesLow) != 0;
}

bool on_surface(const DynamicObject& obj) { return obj.region && obj.region->surface != 0; }

void reset_turns(DynamicObject& obj) {
    for (float& s : obj.steer_state) s = 0.0f;
}

// The three turns of the machine. State index: 0 pitch, 1 roll, 2 yaw.
void yaw_turn(DynamicObject& obj, int error, int side, float dt, float limit, float divisor) {
    const float a = steer_turn_rate(obj, error, side, obj.steer_state[2], obj.object_data->agility_yaw, dt, limit, divisor);
    placement_rotate_z(obj.placement, angle_from(a));
}

void pitch_turn(DynamicObject& obj, int error, int side, float dt, float limit, float divisor) {
    const float a =
        steer_turn_rate(obj, error, side, obj.steer_state[0], obj.object_data->agility_pitch, dt, limit, divisor);
    placement_rotate_y(obj.placement, angle_from(a));
}

void roll_turn(DynamicObject& obj, int error, int side, float dt, float limit, float divisor) {
    const float a = steer_turn_rate(obj, error, side, obj.steer_state[1], obj.object_data->agility_roll, dt, limit, divisor);
    placement_rotate_x(obj.placement, angle_from(a));
}

// Rolls so that column 1 lies along reference x column 0 (the wings level against reference).
// A zero cross product leaves the roll alone.
bool roll_level(DynamicObject& obj, const Vector3d& reference, float dt) {
    const Vector3d c0 = column(obj.placement, 0);
    const Vector3d c1 = column(obj.placement, 1);
    Vector3d a;
    vec3d_cross(a, reference, c0);
    if (is_zero(a)) return false;
    int side = 0;
    const int e = vec3d_pseudo_angle(side, unit(a), c1, c0);
    roll_turn(obj, e, side, dt, 75.0f, 2.0f);
    return true;
}

void yaw_or_roll_align(DynamicObject& obj) {
    obj.autopilot = obj.object_data->agility_roll > obj.object_data->agility_yaw ? kAutoRollAlign : kAutoYawAlign;
}

// The errors of the alignment machine for the direction d.
struct SteerErrors {
    Vector3d c0, c1, c2, d;
    int heading = 0, heading_side = 0;  // E: forward against d
    bool behind = false;

    int yaw(int& side) const {
        Vector3d k;
        return vec3d_pseudo_angle(side, unit(vec3d_cross(k, c2, d)), c1, c2);
    }
    // Pitch compares the up axis with d x lateral, which lies along the up axis when d is
    // straight ahead and leans toward d as d climbs.
    int pitch(int& side) const {
        Vector3d k;
        return vec3d_pseudo_angle(side, unit(vec3d_cross(k, d, c1)), c2, c1);
    }
    // With d along the forward axis (straight ahead or straight behind) no roll brings the goal
    // nearer: the roll counts as aligned, so that the pitch turns the craft round. Without this
    // the roll reference is the unit of a vanishing vector and the roll swings to and fro for
    // ever.
    int roll(int& side) const {
        Vector3d k;
        vec3d_cross(k, d, c0);
        if (k.x * k.x + k.y * k.y + k.z * k.z < 1e-12) {
            side = 1;
            return 0;
        }
        return vec3d_pseudo_angle(side, unit(k), c1, c0);
    }
};

SteerErrors steer_errors(const DynamicObject& obj) {
    SteerErrors e;
    e.c0 = column(obj.placement, 0);
    e.c1 = column(obj.placement, 1);
    e.c2 = column(obj.placement, 2);
    e.d = steer_direction;
    e.heading = vec3d_pseudo_angle(e.heading_side, e.c0, e.d, e.c2);
    e.behind = vec3d_dot(e.d, e.c0) < 0.0;
    return e;
}

// The yaw error, or a full turn to the right when the goal lies behind.
int yaw_or_behind(const SteerErrors& e, int& side) {
    if (e.behind) {
        side = 1;
        return 2048;
    }
    return e.yaw(side);
}

void steer_follow(DynamicObject& obj, float dt, const SteerErrors& e) {
    const ObjectData& od = *obj.object_data;
    const bool all_axes = flies_all_axes(obj);
    if (!all_axes && e.heading != 0) {
        int side = 0;
        const int ye = yaw_or_behind(e, side);
        if (ye > (od.agility_yaw > 20.0f ? 8 : 20)) yaw_turn(obj, ye, side, dt, 75.0f, 2.0f);
    }
    if (all_axes && e.heading != 0) {
        if (e.behind) {
            yaw_or_roll_align(obj);
            reset_turns(obj);
            return;
        }
        if (e.heading < 640) {
            int ps = 0, ys = 0;
            const int pe = e.pitch(ps);
            const int ye = e.yaw(ys);
            pitch_turn(obj, pe, ps, dt, 15.0f, 4.0f);
            yaw_turn(obj, ye, ys, dt, 15.0f, 4.0f);
        } else {
            obj.steer_state[1] = 0.0f;
            yaw_or_roll_align(obj);
        }
    }
    if (e.heading == 0 && e.behind) {
        reset_turns(obj);
        obj.autopilot = kAutoYawAlign;
        if (all_axes && od.agility_roll > od.agility_yaw) obj.autopilot = kAutoRollAlign;
    }
    if (!all_axes) return;
    // Bank levelling against the world, or against a near leader or destination.
    Vector3d reference = world_up;
    RegionObject* dest = nullptr;
    if (obj.leader && obj.goal_distance < 1000.0f) {
        reference = column(obj.leader->placement, 2);
    } else if (obj.goal_distance < 500.0f && (dest = obj.destination()) != nullptr && dest != &obj) {
        reference = column(dest->placement, 2);
    }
    roll_level(obj, reference, dt);
}

// Roll and pitch alignment are for kinds that fly on all axes; others go back to yawing.
bool all_axes_or_yaw_align(DynamicObject& obj) {
    if (flies_all_axes(obj)) return true;
    reset_turns(obj);
    obj.autopilot = kAutoYawAlign;
    return false;
}

void steer_roll_align(DynamicObject& obj, float dt, const SteerErrors& e) {
    if (!all_axes_or_yaw_align(obj)) return;
    int side = 0;
    const int re = e.roll(side);
    const bool upside_down_behind = on_surface(obj) && e.behind && e.c2.z < 0.0;
    if (re > (obj.object_data->agility_roll > 20.0f ? 16 : 32) && !upside_down_behind) {
        roll_turn(obj, re, side, dt, 75.0f, 2.0f);
    } else if (obj.autopilot == kAutoRollAlign) {
        obj.autopilot = kAutoPitchAlign;
    }
}

void steer_pitch_align(DynamicObject& obj, float dt, const SteerErrors& e) {
    if (!all_axes_or_yaw_align(obj)) return;
    int side = 1;
    int error = 2048;
    if (e.behind) {
        if (on_surface(obj) && e.c2.z < -0.5 && roll_level(obj, world_up, dt)) return;
    } else {
        error = e.pitch(side);
    }
    if (error > 16) {
        pitch_turn(obj, error, side, dt, 180.0f, 3.0f);
        steer_roll_align(obj, dt, e);
    } else {
        obj.autopilot = kAutoFollow;
        obj.steer_state[2] = 0.0f;
    }
}

void steer_yaw_align(DynamicObject& obj, float dt, const SteerErrors& e) {
    int side = 0;
    const int ye = yaw_or_behind(e, side);
    if (ye <= (obj.object_data->agility_yaw > 20.0f ? 10 : 20)) {
        obj.autopilot = kAutoFollow;
        return;
    }
    yaw_turn(obj, ye, side, dt, 75.0f, 2.0f);
    if (flies_all_axes(obj) && e.behind) {
        int ps = 0;
        if (e.pitch(ps) > 40) {
            obj.autopilot = on_surface(obj) && e.c2.z < -0.5 ? kAutoFollow : kAutoPitchAlign;
            reset_turns(obj);
        }
    }
}

// The fixed orbit: the object circles its orbit centre at orbit_radius, facing along its
// path with its up axis toward the centre. The path runs level round the centre's upright axis:
// an object above or below the centre's level keeps that height. Its forward axis is the level
// tangent made of unit length and its side axis is square to the other two (world_up itself
// when the object is level with the centre): taken as they come, the tangent would be as short
// as the cosine of the object's height angle, the speed taken from it (motion_update) would
// shrink with every step, and the axes would not be square.
void fly_fixed_orbit(DynamicObject& obj, float dt) {
    Vector3d k;
    steer_direction = unit(vec3d_sub(k, update_goal, update_position));
    if (!obj.orbit_center) return;  // nothing to circle
    const Vector3d centre = obj.orbit_center->position;
    const Vector3d r = unit(vec3d_sub(k, centre, update_position));
    Vector3d c0, c1 = world_up;
    vec3d_cross(c0, world_up, r);
    // Straight above or below the centre no level tangent exists; the axes stay as they come.
    if (const double n = vec3d_length(c0); n > 1e-9) {
        c0 = scaled(c0, 1.0 / n);
        vec3d_cross(c1, r, c0);
    }
    placement_set_column(obj.placement, 0, c0.x, c0.y, c0.z);
    placement_set_column(obj.placement, 1, c1.x, c1.y, c1.z);
    placement_set_column(obj.placement, 2, r.x, r.y, r.z);
    // The velocity is the whole update's move: the object update has already moved the object
    // along its forward axis at the orbit's speed (motion_update) before this step moves it again,
    // and a shooter leading it by a velocity of this step's move alone would aim behind it.
    const Vector3d before = obj.position;
    const double b = vec3d_length(vec3d_sub(k, update_position, centre));
    update_position += scaled(r, (b - obj.orbit_radius) * dt);
    update_position += scaled(c0, static_cast<double>(obj.thrust) * dt);
    obj.velocity = vector_divide_float(vec3d_sub(k, update_position, before), dt);
    if (obj.turn_step[0] != 0) placement_rotate_x(obj.placement, static_cast<Angle>(obj.turn_step[0]) << 16);
    if (obj.turn_step[1] != 0) placement_rotate_y(obj.placement, static_cast<Angle>(obj.turn_step[1]) << 16);
    void (*const rotate[3])(Placement&, Angle) = {placement_rotate_x, placement_rotate_y, placement_rotate_z};
    for (int i = 0; i < 3; ++i) {
        const int32_t spin = obj.object_data ? obj.object_data->spin[i] : 0;
        if (spin == 0) continue;
        obj.spin[i] = static_cast<int32_t>(static_cast<uint32_t>(obj.spin[i]) +
                                           static_cast<uint32_t>(angle_from(static_cast<float>(spin) * dt * 10.0f)));
        rotate[i](obj.placement, static_cast<Angle>(obj.spin[i]) << 16);
    }
    obj.state_bits &= static_cast<uint8_t>(~kStateClearThrust);
}

void fly_land(DynamicObject& obj, float dt) {
    if (!on_surface(obj)) return;
    if (obj.landed) {
        obj.velocity = scaled(obj.velocity, 0.5);
        return;
    }
    const int32_t s = int_from(vec3d_length(obj.velocity));
    bool aligned_low = false;
    if (s > 300) {
        obj.velocity -= scaled(obj.velocity, dt * 5.0);
    } else {
        obj.velocity.z += dt * -312.1152 * 20.0;
        const Vector3d up = column(obj.placement, 2);
        const double h = obj.position.z - ground_height_below(obj.region, obj.position, up, nullptr) - obj.ground_offset();
        int32_t speed;
        if (h < 121.92) {
            speed = int_from(h * 70.0 / 400.0 * 0.3048 + 5.0);
            obj.turn_toward(3, up, ground_normal, dt * 80000.0f, 8192, false);
            if (FleetCraftRecord* r = fleet_record(&obj)) r->landing_bits |= kLandingAirborne;
            aligned_low = true;
        } else {
            speed = int_from((s - 300) * dt + 300.0);
        }
        obj.velocity = scaled(unit(obj.velocity), speed);
        obj.state_bits &= static_cast<uint8_t>(~kStateClearThrust);
    }
    if (!aligned_low) obj.turn_toward(3, column(obj.placement, 2), {0.1, 0.0, 0.995}, dt * 80000.0f, 8192, false);
}

}  // namespace

float steer_turn_rate(const DynamicObject& obj, int error, int side, float& state, float factor, float dt, float limit,
                      float divisor) {
    const float e = static_cast<float>(side < 0 ? -error : error);
    float t = divisor != 0.0f ? e * dt / divisor : 0.0f;
    const int32_t m = muldiv_saturate(int_from(factor), obj.pilot_skill() + 25, 125);
    const float cap = static_cast<float>(m) * dt;
    const float lim = (limit != 0.0f && limit <= cap) ? limit : cap;
    if (t > lim) t = lim;
    if (t < -lim) t = -lim;
    state = state + (t * kUnitsPerDegree - state) * 0.25f;
    return state;
}

void SteerToward(DynamicObject* object, float dt) {
    if (!object) return;
    DynamicObject& obj = *object;
    if (!obj.object_data) return;
    const SteerErrors e = steer_errors(obj);
    switch (obj.autopilot) {
    case kAutoFollow:
    case kAutoAvoidCollision:
        steer_follow(obj, dt, e);
        break;
    case kAutoPitchAlign:
        steer_pitch_align(obj, dt, e);
        break;
    case kAutoRollAlign:
        steer_roll_align(obj, dt, e);
        break;
    case kAutoYawAlign:
        steer_yaw_align(obj, dt, e);
        break;
    default:  // NONE, LAND and FIXED ORBIT are not steered here
        break;
    }
}

void autopilot_fly(DynamicObject* object, float dt) {
    if (!object) return;
    DynamicObject& obj = *object;
    if (!obj.is_live()) return;
    if (&obj == PlayerCraft && transition_sequence_running()) return;
    switch (obj.autopilot) {
    case kAutoFixedOrbit:
        fly_fixed_orbit(obj, dt);
        return;
    case kAutoLand:
        fly_land(obj, dt);
        return;
    case kAutoAvoidCollision:
        update_goal = obj.break_point;
        update_goal_set = true;
        break;
    default:
        break;
    }
    Vector3d k;
    steer_direction = unit(vec3d_sub(k, update_goal, update_position));
    SteerToward(&obj, dt);
}

void terrain_follow(DynamicObject* object, int32_t dt) {
    if (!object) return;
    DynamicObject& obj = *object;
    double m = 0.0;
    for (const double t : {0.1, 0.6, 1.1, 1.6}) {
        const Vector3d p = plus(obj.position, scaled(obj.velocity, t));
        const double clearance = p.z - ground_height(p.x, p.y) - 106.68;
        if (clearance < m) m = clearance;
    }
    if (m < obj.steer_spare) obj.steer_spare = static_cast<float>(m);
    if (obj.steer_spare != 0.0f) {
        // The lowest clearance seen relaxes toward 0 without passing it.
        const float step = static_cast<float>(std::abs(muldiv_saturate(int_from(obj.steer_spare), dt, 500))) + 1.0f;
        if (obj.steer_spare < 0.0f)
            obj.steer_spare = std::min(0.0f, obj.steer_spare + step);
        else
            obj.steer_spare = std::max(0.0f, obj.steer_spare - step);
    }
    m = obj.steer_spare;
    const bool is_player = &obj == PlayerCraft;
    const FleetCraftRecord* record = fleet_record(&obj);
    const bool player_flies = is_player && (!record || (record->autopilot_bits & 0x3) == 0);
    if (is_player) {
        if (record && record->iod_on == 1) return;  // the IOD menu's sight: no ground following
        if (player_flies) {
            world_steer_cue_set(int_from(-m));
            if (!Options.terrain_assist) return;
        }
    }
    if (m < 0.0) {
        if (m < -400.0) m = -400.0;
        // Pull up: the nose turns toward forward-and-up of the craft's own frame.
        const Vector3d c0 = column(obj.placement, 0);
        const Vector3d climb = unit(plus(c0, column(obj.placement, 2)));
        obj.turn_toward(0, c0, climb, static_cast<float>(dt * -m * 0.1), 1024, false);
        obj.autopilot = kAutoFollow;
        return;
    }
    if (player_flies) return;
    if (obj.autopilot != kAutoFollow) return;
    Vector3d body;
    vec3d_mul_matrix_t(body, obj.velocity, obj.placement.rot);
    const double f = body.x;
    const Vector3d c2 = column(obj.placement, 2);
    if (f > 100.0) {
        Vector3d v = obj.velocity;
        const double g = obj.position.z - ground_height(obj.position.x, obj.position.y);
        if (obj.ground_height > 0.0f) {
            const double gh = obj.ground_height;
            if (g > gh)
                v.z -= muldiv_saturate(muldiv_saturate(int_from(g - gh), int_from(f), 20), dt, 1000);
            else
                v.z += muldiv_saturate(muldiv_saturate(int_from(gh - g), int_from(f), 20), dt, 1000);
        }
        Vector3d k;
        const Vector3d level_up = unit(vec3d_cross(k, v, column(obj.placement, 1)));
        obj.turn_toward(0, c2, level_up, static_cast<float>(dt * 0.0005), 1024, false);
        obj.turn_toward(0, column(obj.placement, 2), {-0.031234, 0.0, 0.999512}, static_cast<float>(dt * 0.0005), 1024,
                        false);
    } else {
        obj.turn_toward(0, c2, {0.0, 0.0, -1.0}, static_cast<float>(dt * -0.01), 1024, false);
    }
}

void evade_step(DynamicObject* object, float dt) {
    if (!object) return;
    DynamicObject& obj = *object;
    const double s = vec3d_length(obj.velocity) * 0.2;
    Vector3d offset;
    int roll = 0, pitch = 0;
    switch (obj.jink_mode) {
    case 1: offset = {-s, 0, 0}; roll = -1; break;
    case 2: offset = {s, 0, 0}; roll = 1; break;
    case 3: offset = {0, 0, s}; pitch = 1; break;
    case 4: offset = {0, 0, -s}; pitch = -1; break;
    case 5: offset = {-s, 0, 0}; break;
    case 6: offset = {s, 0, 0}; break;
    case 7: offset = {0, 0, s}; break;
    case 8: offset = {0, 0, -s}; break;
    case 9: roll = 1; break;
    default: break;
    }
    if (obj.object_data) {
        if (roll != 0) roll_turn(obj, 100, roll, dt, 75.0f, 2.0f);
        if (pitch != 0) pitch_turn(obj, 100, pitch, dt, 75.0f, 2.0f);
    }
    if (!is_zero(offset)) {
        Vector3d world;
        vec3d_mul_matrix(world, offset, obj.placement.rot);
        update_position += scaled(world, dt);
    }
}

void forward_thrust_correct(DynamicObject* object, int32_t dt) {
    if (!object) return;
    DynamicObject& obj = *object;
    const Vector3d c0 = column(obj.placement, 0);
    if (vec3d_dot(obj.velocity, c0) > 0.0) return;
    obj.velocity -= scaled(obj.velocity, dt * 0.001);
    obj.velocity += scaled(c0, dt * 0.01);
}

void lift_off(DynamicObject* object) {
    if (!object) return;
    DynamicObject& obj = *object;
    if (!obj.landed || !on_surface(obj) || !flies_all_axes(obj)) return;
    obj.landed = 0;
    obj.velocity = {150.0, 0.0, 300.0};
    obj.autopilot = kAutoFollow;
}

Vector3d vector_divide_float(const Vector3d& v, float f) {
    if (f == 0.0f) return v;
    return {v.x / f, v.y / f, v.z / f};
}

uint8_t waypoint_action(const OrderQueue& q) {
    const int at = q.reached + 1;
    return at >= 0 && at < 8 ? q.codes[at] : 0;
}

bool waypoint_advance(OrderQueue& q) {
    const int at = q.reached + 1;
    if (at < 0 || at >= 8) return false;
    if (q.codes[at] == kWaypointRepeat) {
        q.reached = -1;
        return true;
    }
    if (q.kinds[at] == 0 || at + 1 >= 8 || q.kinds[at + 1] == 0) return false;
    q.reached = static_cast<int8_t>(at);
    return true;
}
