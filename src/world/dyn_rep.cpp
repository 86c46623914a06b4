// Motion and ground contact: speed demand into velocity, lift and sinking, take-off and
// touch-down, standing on the terrain or on a structure's deck, turn drag.
#include <algorithm>
#include <cmath>

#include "regions/region.h"
#include "core/flight_state.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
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
#include "world/update.h"
#include "world/world_events.h"

namespace {

constexpr int32_t kFlagFlies = 0x8;
constexpr int32_t kFlagMoves = 0x20;
constexpr int32_t kFlagNoTurnDrag = 0x8000;
constexpr double kJinkFloor = 152.4;        // 500 feet
constexpr double kSinkRate = 1.2192;        // units per second per ms without lift
// Lift at which sinking stops, in forward speed times 1000 times skill percent: a pilot of skill
// 100 needs a forward speed of 85, one of skill 50 needs 170.
constexpr int32_t kFullLift = 85000;
constexpr double kProbeDepth = 1e9;

Vector3d column(const Placement& p, int c) { return {p.rot[0][c], p.rot[1][c], p.rot[2][c]}; }
Vector3d scaled(const Vector3d& v, double f) { return {v.x * f, v.y * f, v.z * f}; }
// The clamp comes before the cast because converting a double outside the int32 range is
// undefined.
int32_t trunc_sat(double v) { return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); }

// The player's craft with its flight-assist switch on.
bool flight_assisted(const DynamicObject& o) {
    if (&o != PlayerCraft) return false;
    const FleetCraftRecord* rec = fleet_record(&o);
    return rec && rec->flight_assist;
}

// Damage of a touch-down from the vertical and total speed (units per second).
int32_t touchdown_damage(const Vector3d& velocity) {
    // Only downward speed counts. A fall of 60000 gives v = 60 and damage 60 / 4 = 15; below 15000
    // there is none. From 100000 down, total speed is added: v = 120 with s = 160 gives 70.
    int32_t v = trunc_sat(-velocity.z / 1000);
    if (v < 15) v = 0;
    int32_t s = trunc_sat(vec3d_length(velocity) / 1000);
    if (v < 100) s = 0;
    return std::min<int32_t>((int64_t{v} + s) / 4, 1000);
}

}  // namespace

bool ObjectData::IsWeapon() const { return type_code == 5 || type_code == 7 || type_code == 8 || type_code == 9; }

int ObjectData::SizeClass() const {
    switch (type_code) {
    case 4: case 12: case 13: case 14: case 18: case 19: case 20: return 1;
    case 22: return 2;
    case 10: case 15: case 17: case 21: return 3;
    case 6: case 23: case 24: case 25: case 26: return 5;
    // Other types fall into class 1 or 0 by bit 14 of the behaviour flags.
    default: return (behaviour_flags >> 14) & 1;
    }
}

// With air_draining set, a person counts as airborne even while landed is still set, which is what
// lets motion_update lift them off.
bool DynamicObject::person_airborne() const { return IsAlterEgoSlot() && (air_draining || !landed); }

// One update of dt milliseconds. On entry thrust is the demanded push; once merged into velocity
// it is overwritten with the resulting speed, which the later steps test. Ground contact is
// settled before the move, and turn drag comes last.
void DynamicObject::motion_update(int32_t dt) {
    if (towed_by) {
        state_bits |= kStateClearThrust;
        return;
    }
    if (anomaly) {
        rift_travel(this, dt);
        return;
    }
    state_bits &= ~kStateClearThrust;
    const ObjectData* d = object_data;
    if (!d || !(d->behaviour_flags & kFlagMoves)) return;
    const bool flies = (d->behaviour_flags & kFlagFlies) != 0;
    const bool surface = region && region->surface != 0;
    // Taken once, before landed can change below, so the whole update treats the person the same
    // way.
    const bool person_up = person_airborne();
    const Vector3d fwd = column(placement, 0);
    const Vector3d up = column(placement, 2);

    // 4. Speed demand into velocity.
    const Vector3d demand = is_live() ? scaled(fwd, thrust) : Vector3d{};
    if (autopilot == kAutoFixedOrbit) {
        velocity = demand;
    } else if (flies || person_up || !surface) {
        velocity += demand;
    } else {
        const double s = vec3d_length(velocity);
        // A ground kind keeps no sideways motion: its whole speed is laid along the nose, signed
        // by direction. With a demand of 10, rolling forward at 30 becomes 40 and rolling back at
        // 30 becomes -20.
        velocity = scaled(fwd, vec3d_dot(velocity, fwd) < 0 ? thrust - s : s + thrust);
    }
    // A length has no sign, so backward motion shows only in velocity.
    thrust = static_cast<float>(vec3d_length(velocity));

    if (surface) {
        // 5.1-5.2 Ground below and the deck lift.
        const Vector3d down = scaled(up, -kProbeDepth);
        const double h = ground_height_below(region, update_position, down, surface_structure);
        const bool deck = deck_hit != nullptr;
        if (!deck) surface_structure = nullptr;
        // surface_byte latches the deck state, so the height shift happens once on gaining a deck
        // and once on losing it. The truncated value is stored so that both cancel exactly: h =
        // 37.8 adds 37 and later removes 37.
        if (deck && surface_byte == 0) {
            surface_byte = 1;
            surface_word = trunc_sat(h);
            update_position.z += surface_word;
        } else if (!deck && surface_byte == 1) {
            surface_byte = 0;
            update_position.z -= surface_word;
            surface_word = 0;
        }
        // 5.3 Low flight stops jinking.
        const double c = ground_offset();
        if (position.z - h + c < kJinkFloor) {
            jink_mode = 0;
            jink_time = 0;
        }
        if (landed) {
            // 5.4 Take-off or standstill.
            if (((flies && thrust > 10) || person_up) && manoeuvre != kManLand) {
                landed = 0;
            } else if (flies && thrust < 4) {
                velocity = {};
                thrust = 0;
            }
        } else if (flies || person_up) {
            // 5.5 Touch-down, or lift and sinking.
            if (h + c > update_position.z && velocity.z <= 0) {
                landed = 1;
                // Must be worked out before velocity.z is zeroed below, or every landing would be
                // harmless.
                const int32_t damage = touchdown_damage(velocity);
                if (damage > 0) {
                    dynamic_hit(this, damage, nullptr, "Ground collision", 0);
                    if (CrashSoundPause <= 0) {
                        if (this == PlayerCraft) world_effect_play("HIT_SHIELD3.WAV", nullptr, this, 0.0f, 1.0f);
                        CrashSoundPause = 100 + kvl::rand() % 250;
                    }
                }
                if (FleetCraftRecord* rec = fleet_record(this)) rec->landing_bits &= ~kLandingAirborne;
                if (manoeuvre == kManLand) manoeuvre = kManLandingOps;
                if (disabled) dynamic_destroy(this, nullptr, 1);
                velocity.z = 0;
                thrust = static_cast<float>(vec3d_length(velocity));
            } else if (!person_up) {
                const int skill = pilot_skill();
                const int32_t forward = trunc_sat(std::fabs(vec3d_dot(velocity, fwd)) * 1000);
                // Example: forward speed 100 at skill 50 gives lift 50000, so 35000 / 85000 of the
                // sink rate applies, about 25 units per second lost over 50 ms. A disabled craft
                // has no lift.
                const int32_t lift = disabled ? 0 : muldiv_saturate(forward, skill, 100);
                const bool held_up = (flight_assisted(*this) && skill > 25) || manoeuvre == kManLeavePlanet;
                if (lift < kFullLift && !held_up)
                    velocity.z += dt * -kSinkRate * (kFullLift - lift) / kFullLift;
            }
        } else {
            // 5.6 Ground kinds always stand.
            landed = 1;
        }
        // Tested afresh rather than as an else, so a craft that touched down above is stood on the
        // ground in the same update, while one that just took off is not pulled back.
        if (landed) {
            // 5.7 Stand on the ground, up axis toward the ground's normal.
            position.z = h + c;
            update_position.z = h + c;
            // People stay upright on a slope; everything else tilts to it.
            const Vector3d target = IsAlterEgoSlot() ? Vector3d{0, 0, 1} : ground_normal;
            turn_toward(0, column(placement, 2), target, dt * 100.0f, 4096, false, nullptr);
        }
    } else if (!surface_structure || (IsAlterEgoSlot() && air_draining)) {
        // 6. Off a planet surface: nothing to stand on.
        landed = 0;
    } else if (landed) {
        Vector3d from = update_position;
        // The probe starts one radius up, so a deck slightly above the object's position is still
        // found.
        from += scaled(up, radius);
        const double h = ground_height_below(region, from, scaled(up, -kProbeDepth), surface_structure) + 1;
        if (deck_hit) {
            const double stand = h + ground_offset();
            // Up to one radius above standing height the object is snapped down to the deck;
            // beyond that it is let go. With stand 50 and radius 20, a height of 65 snaps to 50
            // and 75 is released.
            if (stand + radius >= update_position.z) {
                update_position.z = stand;
            } else {
                landed = 0;
                turn_toward(0, column(placement, 2), Vector3d{0, 0, 1}, dt * 0.001f, 4096, false, nullptr);
            }
        } else {
            landed = 0;
        }
    }

    // 7. Move.
    if (thrust >= 0.0001f) update_position += scaled(velocity, dt * 0.001);
    // An object in fixed orbit skips the drag and leaves with kStateClearThrust still clear.
    if (autopilot == kAutoFixedOrbit) return;

    // 9. Turn drag: the motion follows the nose, and hard turns above cruise speed bleed speed.
    if (!landed) {
        surface_structure = nullptr;
        if (!flight_assisted(*this) && thrust > 0.5f && !(d->behaviour_flags & kFlagNoTurnDrag) && !IsAlterEgoSlot()) {
            Vector3d heading;
            vec3d_normalise(heading, velocity);
            const int32_t misalignment = std::abs(turn_toward(0, heading, fwd, 2000.0f, 16384, false, &velocity));
            const double cruise = d->cruise_speed, top = d->max_thrust;
            if (thrust > cruise) {
                // A kind whose top speed does not lie above its cruise speed counts as flying at
                // its top speed.
                const double over = top > cruise ? (thrust - cruise) / (top - cruise) : 1.0;
                // Cruise 100, top 200, speed 150 and misalignment 8192 give 1 - 0.5 * 0.5 * 0.5 =
                // 0.875 of the velocity.
                const double keep = 1.0 - (misalignment / 16384.0) * over * 0.5;
                // Far above top speed the factor can fall below zero; the clamp then stops the
                // craft instead of reversing it.
                velocity = scaled(velocity, std::clamp(keep, 0.0, 1.0));
            }
        }
    }
    state_bits |= kStateClearThrust;
}
