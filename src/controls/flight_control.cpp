#include "controls/flight_control.h"

#include <algorithm>
#include <cmath>

#include "controls/controller.h"
#include "controls/controls.h"
#include "controls/object_lists.h"
#include "controls/ship_systems.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "regions/jump.h"
#include "regions/region.h"
#include "world/dyn_fp.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/fleet_upkeep.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/objects.h"
#include "world/projectile.h"

float AimPitch = 0, AimYaw = 0;
uint8_t AimActive = 0;
double TurretElevation = 0;
double TurretClimb = 0;
double TurretSwing = 0;
int RollBias = 0;
uint8_t SwapYawRoll = 0;
uint8_t RollModifier = 0;

namespace {

constexpr float kDegree = 11930464.0f;        // fixed-point angle units per degree
constexpr double kElevationLimit = 15474;      // 85 degrees in 1/65536 turns
constexpr double kClimbLimit = 15474;          // the turret's fastest climb, 1/65536 turns a second
constexpr double kClimbLag = 0.5;              // seconds: the climb's time constant as it gathers pace
constexpr double kAlignedTurret = 1073676288.0 / 1073741824.0;
constexpr uint32_t kPoweredFlight = 0x08;      // class flag: the craft flies under power

Vector3d column(const Placement& p, int c) { return {p.rot[0][c], p.rot[1][c], p.rot[2][c]}; }
Vector3d scaled(const Vector3d& v, double s) { return {v.x * s, v.y * s, v.z * s}; }
Vector3d normalised(const Vector3d& v) {
    const double len = vec3d_length(v);
    return len > 0 ? scaled(v, 1.0 / len) : v;
}

// An angle in fixed-point units, truncated, as the rotations take it.
Angle angle_of(double units) {
    const double t = std::trunc(units);
    if (!(std::fabs(t) < 9.2e18)) return 0;
    return static_cast<Angle>(static_cast<uint64_t>(static_cast<int64_t>(t)));
}

// One axis of the manned turret's steering over a frame of dt seconds toward the rate `target`
// (1/65536 turns a second); returns the turn made. Gathering pace, the rate closes on the target
// with a lag of half a second; easing off, released or reversed it drops to the target at once,
// so the turret stops when the key is let go. The turn is the rate's curve integrated exactly
// over the frame, so that a turn is the same at any frame rate.
double turret_gather(double& rate, double target, double dt) {
    if (rate * target <= 0) rate = 0;                             // released or reversed
    else if (std::fabs(target) < std::fabs(rate)) rate = target;  // easing off
    const double keep = std::exp(-std::max(0.0, dt) / kClimbLag);
    const double turned = target * dt + (rate - target) * kClimbLag * (1.0 - keep);
    rate = target + (rate - target) * keep;
    return turned;
}

// Turns the pair of axes (a, b) by `units` (1/65536 turns) in their plane, as a placement's
// rotation turns two of its columns: a toward -b for a positive turn.
void turn_pair(Vector3d& a, Vector3d& b, double units) {
    if (units == 0) return;
    const double r = units * (2.0 * 3.14159265358979323846 / 65536.0);
    const double c = std::cos(r), s = std::sin(r);
    const Vector3d na{a.x * c - b.x * s, a.y * c - b.y * s, a.z * c - b.z * s};
    const Vector3d nb{a.x * s + b.x * c, a.y * s + b.y * c, a.z * s + b.z * c};
    a = na, b = nb;
}

// The manned turret's climb toward the rate `target`, its elevation kept unrounded within its
// limits.
void turret_climb(double target, double dt) {
    target = std::clamp(target, -kClimbLimit, kClimbLimit);
    const double climbed = turret_gather(TurretClimb, target, dt);
    TurretElevation = std::clamp(TurretElevation + climbed, -kElevationLimit, kElevationLimit);
}

int16_t word(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
// The word minus its half (arithmetic shift): 500, 250, 125, ...
int16_t halved(int16_t w) { return static_cast<int16_t>(w - (w >> 1)); }

bool on_surface(const FleetCraftRecord& c) { return c.region && c.region->surface != 0; }
bool external_camera() { return ExternalCameraOn != 0; }
// Forward speed: the velocity's first component in the object's own axes.
double forward_speed(const DynamicObject& o) { return vec3d_dot(o.velocity, column(o.placement, 0)); }

// The pilot's skill as the drive sees it: none while the engines of a fleet craft are off, full
// while a transition sequence flies the player's craft.
int drive_skill(const FleetCraftRecord& c) {
    if (&c == PlayerCraft && (c.sequence_autopilot || transition_sequence_running())) return 100;
    if (!c.engines_running) return 0;
    return c.pilot_skill();
}

int32_t max_thrust(const FleetCraftRecord& c) { return c.object_data ? c.object_data->max_thrust : 0; }
float accel_factor(const FleetCraftRecord& c) { return c.object_data ? c.object_data->accel_factor : 0.0f; }

// The thrust acceleration of this frame; T the effective thrust, s the signed speed. Reversing
// drives the craft backward at full thrust; braking pushes against its motion at full thrust
// and stops it at rest instead of carrying it past (the brake, held, keeps it there).
void thrust_step(FleetCraftRecord& c, float dt, double s, int32_t& effective) {
    int32_t t = static_cast<int32_t>(static_cast<int64_t>(c.throttle_percent) * c.engine_thrust / 100);
    const int skill = drive_skill(c);
    const int32_t m = muldiv_saturate(max_thrust(c), skill, 100);
    const double f = forward_speed(c);
    const bool braking = c.track_mode != 1 && c.brake;
    float k = accel_factor(c);
    if (c.track_mode != 1 && ((c.reverse & 1) || c.brake)) {
        k = 1.0f - (1.0f - k) * 0.2f;
        if (c.reverse & 1) {
            t = -m;
            energy_demand_add(c, kConsumerDrive, static_cast<int>(k));
        }
        if (c.brake) {
            t = f > 0 ? -m : m;
            energy_demand_add(c, kConsumerBrake, static_cast<int>(k));
        }
    } else {
        energy_demand_add(c, kConsumerDrive, static_cast<int>(k / 50.0f));
    }
    effective = t;
    if (k >= 0) {
        k = static_cast<float>(skill * 0.01 * k);
        c.thrust_accel = static_cast<float>((t - s) * k * dt);
        if (braking) {
            // No further than to rest along the forward axis.
            if (f > 0) c.thrust_accel = static_cast<float>(std::clamp<double>(c.thrust_accel, -f, 0));
            else c.thrust_accel = static_cast<float>(std::clamp<double>(c.thrust_accel, 0, -f));
        }
    } else {
        c.thrust_accel = 0;
    }
}

// Moves an aim accumulator toward target by the share frame_ms / 500 of the gap.
void aim_follow(float& aim, double target, int32_t frame_ms) {
    const double gap = std::clamp(target - aim, -2147483647.0, 2147483647.0);
    aim += static_cast<float>(muldiv_saturate(static_cast<int32_t>(gap), frame_ms, 500));
    aim = std::clamp(aim, -536870912.0f, 536870912.0f);
}

void aim_step(FleetCraftRecord& c, int32_t frame_ms) {
    if (c.IsVehicleSlot() || (c.iod_on && c.view.turret_station == 0)) {
        aim_follow(AimPitch, c.pitch_word * 1048576.0, frame_ms);
        aim_follow(AimYaw, c.yaw_word * 1048576.0, frame_ms);
        placement_identity(c.aim_rotation);
        if (AimPitch != 0) placement_rotate_y(c.aim_rotation, angle_of(AimPitch));
        if (AimYaw != 0) placement_rotate_z(c.aim_rotation, angle_of(AimYaw));
        c.pitch_word = word(static_cast<int>(AimPitch / 2097152.0f));
        c.yaw_word = word(static_cast<int>(AimYaw / 2097152.0f));
        AimActive = 1;
        return;
    }
    if (AimActive) placement_identity(c.aim_rotation);
    AimActive = 0;
    AimPitch = AimYaw = 0;
}

void camera_keys(int32_t frame_ms) {
    const uint32_t turn = static_cast<uint32_t>(frame_ms) * 10u * 65536u;
    if (key_down(kFlightKeyRight)) CameraYaw += turn;
    if (key_down(kFlightKeyLeft)) CameraYaw -= turn;
    if (key_down(kFlightKeyInsert)) CameraRoll += turn;
    if (key_down(kFlightKeyDelete)) CameraRoll -= turn;
}

void camera_distance_keys(int32_t frame_ms) {
    struct Key {
        int scan;
        double step;
    } const keys[] = {{kFlightKeyHome, 0.001}, {kFlightKeyEnd, -0.001}, {kFlightKeyPageUp, 0.02},
                      {kFlightKeyPageDown, -0.02}};
    const uint32_t tilt = static_cast<uint32_t>(frame_ms) * 0xA0000u;
    if (key_down(kFlightKeyDown)) CameraPitch += tilt, CameraSequence = 0;
    if (key_down(kFlightKeyUp)) CameraPitch -= tilt, CameraSequence = 0;
    for (const Key& k : keys) {
        if (!key_down(k.scan)) continue;
        CameraZoom = static_cast<float>(std::clamp(CameraZoom + frame_ms * k.step, 0.5, 1000.0));
        CameraSequence = 0;
    }
}

void powered_drive(FleetCraftRecord& c, int32_t frame_ms, int32_t old_thrust) {
    // Speed matching with the secondary target.
    if (c.secondary_target && c.secondary_target->region != c.region) c.secondary_target = nullptr;
    if (const DynamicObject* partner = c.secondary_target ? c.secondary_target->as_dynamic() : nullptr) {
        const double a = forward_speed(*partner), b = forward_speed(c);
        if (a > 0 && b > 0) {
            c.throttle_percent = 100;
            c.engine_thrust += static_cast<int32_t>((a - b) * frame_ms * 0.001);
        }
    }
    c.lift_word = 0;
    int32_t t = c.engine_thrust;
    if (key_down(kFlightKeyEquals)) ++t;
    if (key_down(kFlightKeyPadPlus)) ++t;
    if (key_down(kFlightKeyMinus)) --t;
    if (key_down(kFlightKeyPadMinus)) --t;
    c.engine_thrust = std::clamp(t, 0, std::max(0, muldiv_saturate(max_thrust(c), drive_skill(c), 100)));

    c.brake = 0;
    c.reverse = 0;
    if (c.engines_running) {
        if (key_down(kFlightKeyTab)) c.brake = 1;
        if (key_down(kFlightKeyGrave) && !key_down(kFlightKeyCtrl)) c.reverse = 1;
        const int64_t effective = static_cast<int64_t>(c.throttle_percent) * c.engine_thrust / 100;
        if (!c.brake && !c.reverse && c.track_mode != 1 && !(c.autopilot_bits & kAutopilotEngaged) && effective == 0) {
            // Fast: the brake takes the craft down; slow: the speed halves each frame.
            if (vec3d_length(c.velocity) > 10000) {
                if (forward_speed(c) != 0) c.brake = 1;
            } else {
                c.velocity = scaled(c.velocity, 0.5);
            }
        }
    }
    if (c.engine_thrust != old_thrust && c.engine_thrust != 0 && !c.engines_running) engine_start(&c);
}

}  // namespace

void flight_level_out(FleetCraftRecord& c, int32_t frame_ms) {
    const bool upside_down = c.placement.rot[2][2] < 0;
    const double nose = c.placement.rot[2][0];
    if (nose > 0.001 || nose < -0.001) {
        const double step = nose < 0 ? -20.0 * 65536 : 20.0 * 65536;
        const double a = step + frame_ms * 1310720.0 * nose;
        placement_rotate_y(c.placement, angle_of(upside_down ? a : -a));
    }
    const double wing = c.placement.rot[2][1];
    const double step = wing > 0 ? 10.0 * 65536 : wing < 0 ? -10.0 * 65536 : 0.0;
    placement_rotate_x(c.placement, angle_of(step + frame_ms * 1310720.0 * wing));
    if (c.track_mode) c.velocity = scaled(c.velocity, 0.5);
}

void flight_integrate(FleetCraftRecord& c, float dt) {
    if (!c.anomaly) {
        double s = vec3d_length(c.velocity);
        if (s == 0) s = 1.0;
        if (forward_speed(c) < 0) s = -s;
        int32_t effective = 0;
        thrust_step(c, dt, s, effective);
    }
    if (option_flight_dynamics() != 1) {
        c.roll_rate = c.roll_input + 0.5 * c.roll_rate;
        c.pitch_rate = c.pitch_input + static_cast<double>(0.65f) * c.pitch_rate;
        c.yaw_rate = c.yaw_input + 0.75 * c.yaw_rate;
    } else {
        c.roll_rate = 0.5f * c.roll_input + static_cast<double>(0.9f) * c.roll_rate;
        c.pitch_rate = c.pitch_input + static_cast<double>(0.65f) * c.pitch_rate;
        c.yaw_rate = c.yaw_input + 0.75 * c.yaw_rate - 0.25 * c.yaw_applied - 0.1f * c.roll_input;
    }
    // Both models turn the craft by the smoothed rates.
    c.roll_applied = c.roll_rate;
    c.pitch_applied = c.pitch_rate;
    c.yaw_applied = c.yaw_rate;

    const int n = c.view.turret_station;
    if (n > 0 && n <= static_cast<int>(c.turrets.size())) {
        Placement& turret = c.turrets[static_cast<size_t>(n - 1)].placement;
        Vector3d fwd = normalised(column(turret, 0));
        Vector3d aim{1, 0, 0};
        if (c.object_data && n <= static_cast<int>(c.object_data->turrets.placements.size())) {
            const MountPlacement& m = c.object_data->turrets.placements[static_cast<size_t>(n - 1)];
            Vector3d d;
            aim = normalised(vec3d_sub(d, m.direction, m.position));
        }
        // A turret facing along its mount (as a station's selection leaves it) swings to the
        // craft's forward axis, astern for every station but the second, at no elevation. The
        // turret's placement is in the craft's own axes, where that axis is (1, 0, 0) whichever
        // way the craft faces.
        if (vec3d_dot(fwd, aim) >= kAlignedTurret) {
            fwd = Vector3d{n == 2 ? 1.0 : -1.0, 0, 0};
            TurretElevation = 0;
            TurretClimb = 0;
            TurretSwing = 0;
        }
        // The turret's heading on its mount's level: its forward with the elevation taken out.
        // (A mount facing along the forward column leaves the heading to the side axis it had.)
        Vector3d level;
        vec3d_sub(level, fwd, scaled(aim, vec3d_dot(fwd, aim)));
        if (vec3d_length(level) < 1e-6) vec3d_cross(level, normalised(column(turret, 1)), aim);
        level = normalised(level);
        // The level frame: forward on the mount's level, up along the mount's facing. The
        // steering swings it about that facing at four times the craft's full yaw rate (four times
        // its yaw input, as the craft's damping settles) and tilts it at four times the craft's
        // pitch input, each gathering pace and stopping as soon as its key is let go. Both turns
        // are made exactly (not in the sine table's steps of a sixth of a degree), so that a
        // tap moves the sight a fraction of a pixel and the sight can rest on any point.
        Vector3d side, up;
        vec3d_cross(side, aim, level);
        side = normalised(side);
        vec3d_cross(up, level, side);
        const double step = static_cast<double>(std::lround(dt * 1000.0)) / 1000.0;
        const double swung = turret_gather(TurretSwing, 16.0 * c.yaw_input / 65536.0, step);
        turn_pair(level, side, swung);
        turret_climb(4.0 * c.pitch_input / 65536.0, step);
        turn_pair(up, level, TurretElevation);
        placement_set_column(turret, 0, level.x, level.y, level.z);
        placement_set_column(turret, 1, side.x, side.y, side.z);
        placement_set_column(turret, 2, up.x, up.y, up.z);
    } else {
        placement_rotate_z(c.placement, angle_of(dt * c.yaw_applied));
        placement_rotate_y(c.placement, angle_of(dt * c.pitch_applied));
        placement_rotate_x(c.placement, angle_of(dt * c.roll_applied));
    }
    c.thrust = c.thrust_accel;
}

void flight_steer(FleetCraftRecord& c, int32_t frame_ms) {
    if (frame_ms == 0) return;
    const float dt = static_cast<float>(frame_ms) * 0.001f;
    const ObjectData* d = c.object_data;
    const float ap = d ? d->agility_pitch : 0.0f, ar = d ? d->agility_roll : 0.0f, ay = d ? d->agility_yaw : 0.0f;
    const float pitch = c.pitch_word * kDegree * ap * 0.002f / 1.65f;
    const float roll = c.roll_word * kDegree * ar * 0.002f / 1.5f;
    const float yaw = c.yaw_word * kDegree * ay * 0.002f / 1.75f;
    if (c.track_mode == 0) {
        c.pitch_input = pitch;
        c.roll_input = roll;
        c.yaw_input = yaw;
    } else {
        c.lift_word = 0;
        c.throttle_percent = 0;
        if (c.brake) c.lift_word = word(c.lift_word - 1000);
        if (c.reverse & 1) c.lift_word = word(c.lift_word + 1000);
        if (c.lift_word != 0) {
            const Vector3d local{0, 0, c.lift_word * 10.0 * dt * 0.1};
            Vector3d world;
            vec3d_mul_matrix(world, local, c.placement.rot);
            c.velocity += world;
        }
        if (RollModifier) {
            c.roll_input = roll;
            c.yaw_input = 0;
        } else {
            c.roll_input = roll - c.track_roll_memory;
            c.track_roll_memory = roll * 0.99f;
            c.yaw_input = -roll;
        }
        c.pitch_input = pitch;
        c.velocity = scaled(c.velocity, 1.0 - dt);
        if (on_surface(c)) flight_level_out(c, frame_ms);
    }
    flight_integrate(c, dt);
    if (c.placement.dirty) matrix_orthonormalize(c.placement);
}

void vehicle_drive(FleetCraftRecord& c, float dt) {
    const double speed = std::trunc(vec3d_length(c.velocity));
    const double s = forward_speed(c) < 0 ? -speed : speed;
    int32_t t = 0;
    thrust_step(c, dt, s, t);
    if (c.landed) {
        const ObjectData* d = c.object_data;
        c.velocity += scaled(column(c.placement, 0), dt * c.thrust_accel);
        c.yaw_input = c.yaw_word * (d ? d->agility_yaw : 0.0f) * 0.002f;
        c.yaw_rate = c.yaw_input + 0.25 * c.yaw_rate;
        c.roll_applied = c.roll_rate;
        c.pitch_applied = c.pitch_rate;
        c.yaw_applied = c.yaw_rate;
        placement_rotate_z(c.placement, angle_of(11930464.0 * dt * c.yaw_applied));
        const double tilt = std::clamp(std::trunc((t - s) * dt * 50), -1000.0, 800.0);
        placement_rotate_y(c.placement, static_cast<Angle>(static_cast<int32_t>(tilt)) << 16);
        const double lean = std::clamp(std::trunc(std::abs(t) * 2.0 * dt * c.yaw_applied), -1000.0, 1000.0);
        placement_rotate_x(c.placement, static_cast<Angle>(static_cast<int32_t>(lean)) << 16);
    }
    // The velocity took this frame's acceleration already.
    c.thrust = 0;
    if (c.placement.dirty) matrix_orthonormalize(c.placement);
}

void flight_input(int32_t frame_ms) {
    FleetCraftRecord* craft = fleet_record(PlayerCraft);
    if (!craft) return;
    FleetCraftRecord& c = *craft;
    const int32_t old_thrust = c.engine_thrust;
    // The object update adds the object's thrust to its velocity and leaves the speed there: a
    // frame that integrates no thrust must add nothing. (With the autopilot engaged the world's
    // steering sets it.)
    if (!(c.autopilot_bits & kAutopilotEngaged)) c.thrust = 0;
    if (ControllerOn) controller_poll();
    controller_hat_command(controller_hat_binding_held());
    joystick_hat_read();
    c.throttle_percent = joystick_throttle();
    controller_frame();
    const int stick_x = joystick_axis(0);

    c.yaw_word = halved(c.yaw_word);
    c.roll_word = halved(c.roll_word);
    bool swap = false;
    if (c.track_mode) {
        c.roll_word = word(stick_x);
    } else {
        swap = RollModifier != 0;
        if (SwapYawRoll && !c.IsCommandCraft()) swap = !swap;
        if (on_surface(c) && !c.IsCommandCraft() && !c.IsAlterEgoSlot() && !c.IsVehicleSlot()) swap = !swap;
    }
    c.pitch_word = halved(c.pitch_word);
    if (swap) c.roll_word = word(stick_x);
    else c.yaw_word = word(-stick_x);
    c.pitch_word = word(joystick_axis(1));
    // A wormhole within its middle radius rolls the craft (0 in any frame that set no pull).
    RollBias = wormhole_pull();
    c.roll_word = word(c.roll_word + RollBias);

    if (!external_camera()) {
        if (key_down(kFlightKeyInsert)) c.roll_word = -500;
        if (key_down(kFlightKeyDelete)) c.roll_word = 500;
        if (key_down(kFlightKeyDown)) c.pitch_word = 500;
        if (key_down(kFlightKeyUp)) c.pitch_word = -500;
        if (key_down(kFlightKeyLeft)) c.yaw_word = 500;
        if (key_down(kFlightKeyRight)) c.yaw_word = -500;
    } else {
        camera_keys(frame_ms);
    }
    if (c.IsAlterEgoSlot()) {
        if (key_down(kFlightKeyQ)) c.yaw_word = word(c.yaw_word + 250);
        if (key_down(kFlightKeyE)) c.yaw_word = word(c.yaw_word - 250);
    }
    const bool powered = c.landed || (c.object_data && (c.object_data->behaviour_flags & kPoweredFlight));
    if (powered) {
        powered_drive(c, frame_ms, old_thrust);
    } else {
        c.engine_thrust = 0;
        c.brake = 0;
        c.reverse = 0;
    }
    if (external_camera()) camera_distance_keys(frame_ms);
    if (c.engine_thrust != old_thrust) game_log_above(1, "thrust %d\n", c.engine_thrust);

    if (key_down(kFlightKeyLevel) && !external_camera() && !c.landed) {
        flight_level_out(c, frame_ms);
        return;
    }
    aim_step(c, frame_ms);
    if ((c.autopilot_bits & kAutopilotEngaged) && c.view.turret_station == 0) return;
    if (c.IsVehicleSlot()) vehicle_drive(c, static_cast<float>(frame_ms) * 0.001f);
    else if (c.IsAlterEgoSlot()) person_control(&c, frame_ms);
    else flight_steer(c, frame_ms);
}
