// The per-object update: clocks, links, reloads, cloak, repair, motion, review, orders, weapons,
// position commit, towing and ground following of one DynamicObject per call.
#include "world/update.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "world/target_list.h"
#include "core/view_state.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "world/npc_weapons.h"  // the tracking switches
#include "core/game_log.h"
#include "core/language.h"
#include "core/frame_clock.h"
#include "core/flight_state.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "regions/script_move.h"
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
#include "world/probes.h"
#include "world/navigation.h"
#include "world/orders.h"
#include "world/steering.h"
#include "world/objects.h"
#include "world/projectile.h"
#include "world/trail.h"
#include "player/player.h"

// Working position of the object being updated. update_body seeds it from the object's position,
// towed_step shifts it, and the trail and gun mount steps place their points from it. The nested
// UpdateDynamic in towing_step seeds it again for the towed object, so from then on it no longer
// belongs to the outer one.
Vector3d update_position;
Vector3d update_goal;
// Cleared at the start of an update and set together with update_goal, either by the autopilot
// branch of update_body or by towed_step.
bool update_goal_set = false;
// Zero switches trail_step off for all objects.
uint8_t FlightPathTrails = 0;
int32_t CrashSoundPause = 0;

namespace {

constexpr int32_t kHoldForever = INT32_MIN;  // 0x80000000: held until another part releases it
constexpr double kWorldBound = 53687091200.0;  // 50 x 2^30
// A behaviour bit that routes the object through guided_step, which usually ends its update there.
constexpr int32_t kFlagGuided = 0x4000;
constexpr int32_t kFlagFlies = 0x8;
constexpr int32_t kSosCountdown = 300000;

// Column c of the rotation is the object's own axis c in world space: trail_step takes 0 as
// forward and 1 as sideways.
Vector3d column(const Placement& p, int c) { return {p.rot[0][c], p.rot[1][c], p.rot[2][c]}; }
Vector3d scaled(const Vector3d& v, double f) { return {v.x * f, v.y * f, v.z * f}; }

// Subtracts without overflow, saturating at the int32 range.
int32_t sub_sat(int32_t a, int32_t b) {
    // The subtraction runs in 64 bits, so INT32_MIN minus 1 stays INT32_MIN instead of wrapping to
    // a large positive time. A negative b adds, which tubes_step uses to count upward.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} - b, INT32_MIN, INT32_MAX));
}
// A timer counting down by `by`, held at 0.
void count_down(int32_t& t, int32_t by) { t = std::max(0, sub_sat(t, by)); }

// An object without object data counts as type 0 with no behaviour bits, so callers can test codes
// and flags without a null check of their own.
int type_code(const DynamicObject& o) { return o.object_data ? o.object_data->type_code : 0; }
int32_t behaviour(const DynamicObject& o) { return o.object_data ? o.object_data->behaviour_flags : 0; }
bool on_surface(const RegionObject& o) { return o.region && o.region->surface != 0; }

FleetCraftRecord* player_record() { return fleet_record(PlayerCraft); }
bool player_in_region(const RegionObject& o) { return PlayerCraft && PlayerCraft->region == o.region; }

void post_keyed(int speaker, const char* key, int32_t ms, int colour, int priority) {
    // One key gives both the text and the voice file, so the key K is looked up as text K and
    // spoken from K.WAV. The string lives until this function returns.
    std::string voice = std::string(key) + ".WAV";
    crew_message_post(speaker, text_lookup(key), voice.c_str(), nullptr, ms, colour, priority);
}

// ---- Step 4: the tractor beam's hold ----
// The beam the player works holds tow_target (the tractor key's tow). Tows under a TOW order (a
// tug, a fleet craft sent to tow, a script's tow) keep their own rules and are left alone.
void tractor_check(DynamicObject& o) {
    RegionObject* t = o.tow_target;
    // Only the craft the player flies is checked here.
    if (!t || &o != PlayerCraft || o.order == kOrderTow) return;
    const DynamicObject* td = t->as_dynamic();
    bool keep = true;
    // A target in any cloak state but off is kept only while the officers can act. One that passes
    // must still be live, in the player's region, not towed by another craft and still the
    // selected target.
    if (td && td->cloak != kCloakOff && !officers_can_act(&o)) keep = false;
    else if ((td && td->towed_by && td->towed_by != &o) || !t->is_live() || !player_in_region(*t)) keep = false;
    else if (const FleetCraftRecord* rec = fleet_record(&o); rec && rec->selected_target != t) keep = false;
    // A tow the beam had locked is then lost by the region step, which tells the player.
    if (!keep) o.tow_target = nullptr;
}

// ---- Step 7: entering play when the arrival hold runs out; true when the update ends ----
bool hold_check(DynamicObject& o, int32_t dt) {
    // Zero means the object is in play, so the rest of its update runs.
    if (o.hold_time == 0) return false;
    if (o.hold_time == kHoldForever) return true;
    // With 40 left and a dt of 50 the hold goes to -10, the object enters play in this same call,
    // and update_body carries on with the later steps.
    o.hold_time = sub_sat(o.hold_time, dt);
    if (o.hold_time >= 1) return true;
    o.supplies_refill();
    // The bit is set further down on a first arrival, so ordnance and fighters are restored here
    // only for an object that has already been started once.
    if (o.state_bits & kStateScriptStarted) {
        o.ordnance_reload();
        o.fighters_ready();
    }
    // The hold and the life state are settled before the triggers fire, so whatever they run finds
    // the object live and no longer held.
    o.hold_time = 0;
    o.life_state = kLifeLive;
    target_list_invalidate();
    // With a script_id that script_id_present confirms, neither trigger fires. Otherwise the start
    // trigger fires once, guarded by its state bit, and the arrival trigger fires at the end of
    // each such hold.
    if (!(o.script_id != 0 && script_id_present(o.script_id))) {
        if (!(o.state_bits & kStateScriptStarted)) {
            trigger_start_fire(&o);
            o.state_bits |= kStateScriptStarted;
        }
        trigger_arrival_fire(&o);
    }
    return false;
}

// ---- Steps 12 and 13: constant spin and tumble ----
void spin_and_tumble(DynamicObject& o, int32_t dt) {
    if (o.object_data && !on_surface(o)) {
        // Stores slow the spin: with 3 of them f is 16384, so a spin of 10 turns the object by
        // 163840 angle units, against 655360 with none.
        const double f = 65536.0 / (o.store_count + 1);
        void (*rotate[3])(Placement&, Angle) = {placement_rotate_x, placement_rotate_y, placement_rotate_z};
        for (int axis = 0; axis < 3; ++axis) {
            const int32_t spin = o.object_data->spin[axis];
            // Going through int64 lets a large or negative product wrap into Angle, where a direct
            // conversion from an out-of-range double would be undefined.
            if (spin) rotate[axis](o.placement, static_cast<Angle>(static_cast<int64_t>(spin * f)));
        }
    }
    if (o.tumble_rate == 0) return;
    // The rate is per 1000 ms: a rate of 200 over 50 ms gives 10, which the shift then moves into
    // the upper bits of the angle.
    const int32_t a = muldiv_saturate(o.tumble_rate, dt, 1000);
    Placement r;
    placement_axis_rotation(r, o.tumble_axis.x, o.tumble_axis.y, o.tumble_axis.z, static_cast<Angle>(a) << 16);
    // Turning the three axis columns by the same rotation turns the whole orientation about the
    // tumble axis and leaves the position as it is.
    for (int c = 0; c < 3; ++c) {
        Vector3d turned;
        vec3d_mul_matrix_t(turned, column(o.placement, c), r.rot);
        placement_set_column(o.placement, c, turned.x, turned.y, turned.z);
    }
    o.placement.dirty = 1;
    // The rate loses the fraction dt/1000 of itself; a frame of a second or more stops it (a
    // longer frame would otherwise flip the spin and never let it decay).
    o.tumble_rate = sub_sat(o.tumble_rate, muldiv_saturate(o.tumble_rate, std::min(dt, 1000), 1000));
    // The decay works in whole numbers and fades out near zero: at a rate of 15 and a 10 ms frame
    // the loss is just 0.15. The cut-off makes the tumble really end, after which the early return
    // above skips the work.
    if (o.tumble_rate >= -15 && o.tumble_rate <= 15) o.tumble_rate = 0;
}

// ---- Step 14: flight-path trail markers ----
bool trail_view_allows(const DynamicObject& o) {
    switch (ViewState) {
    // In these views the trail belongs to the player's selected target alone, in the player's
    // region and with that craft's target_trail switched on.
    case 0: case 6: case 12: case 18: {
        const FleetCraftRecord* rec = player_record();
        return rec && player_in_region(o) && rec->selected_target == &o && rec->target_trail;
    }
    // The object being viewed leaves the trail; with no ViewTarget that is the player's own craft.
    case 31: return &o == (ViewTarget ? ViewTarget : PlayerCraft);
    case 32: return (TacopsDisplay & 8) && TacOpsRegion && o.region == TacOpsRegion;
    default: return false;
    }
}

void trail_step(DynamicObject& o) {
    if (!FlightPathTrails || transition_sequence_running() || !o.region) return;
    const int tc = type_code(o);
    if (tc == 5 || tc == 7 || tc == 8 || tc == 9 || o.IsAlterEgoSlot()) return;
    // Without the debug log a surface object leaves a trail only if it has a probe entry or a
    // fleet slot.
    if (!game_log() && on_surface(o) && !probe_entry_for(&o) && o.craft_slot < 0) return;
    if (o.target_entry < 0 || o.autopilot == kAutoFixedOrbit || o.towed_by) return;
    // The velocity must exceed the object's own radius, so an object at rest or creeping drops no
    // markers.
    if (!trail_view_allows(o) || o.cloak == kCloakOn || !vec3d_exceeds(o.velocity, o.radius)) return;
    const Vector3d fwd = column(o.placement, 0);
    Vector3d p = update_position;
    p -= scaled(fwd, 2.0 * o.radius);
    double gap = 0x3fffffff;
    if (o.trail_item) {
        Vector3d d;
        gap = std::trunc(vec3d_length(vec3d_sub(d, p, o.trail_item->position)));
    }
    // Markers are spaced by more than two radii: with a radius of 50 the candidate point lies 100
    // behind the object, and it must be more than 100 from the last marker.
    if (gap <= 2.0 * o.radius) return;
    RegionItem* item = region_item_new(*o.region);
    // When the region gives no item, trail_item keeps the earlier marker and the next update tries
    // again.
    if (!item) return;
    TrailMarker m;
    m.size = o.radius;
    m.colour = target_list_colour(&o);
    const Vector3d lat = column(o.placement, 1);
    // The corners form a triangle pointing along the flight: its tip one radius ahead of p and its
    // base one radius to either side.
    m.corners[0] = p;
    m.corners[0] += scaled(fwd, o.radius);
    m.corners[1] = p;
    m.corners[1] += scaled(lat, o.radius);
    m.corners[2] = p;
    m.corners[2] -= scaled(lat, o.radius);
    item->type = kTrailMarkerType;
    item->position = p;
    item->lifetime = kTrailMarkerLifetime;
    trail_marker_write(*item, m);
    o.trail_item = item;
}

// ---- Step 15: guided weapons; true when the update ends ----
bool guided_step(DynamicObject& o, int32_t dt) {
    if (!(behaviour(o) & kFlagGuided)) return false;
    // A target-lock shot over a surface is steered at once, with no look at its target and no
    // chance of losing it.
    if (o.order == kOrderOtsTargetLock && on_surface(o)) {
        guided_weapon_step(&o, dt);
        return true;
    }
    RegionObject* target = o.order_target;
    if (!target) {
        // These weapons go on through the ordinary update without a target, while the others
        // coast. object_data cannot be null here, because behaviour() would have returned 0
        // without it.
        if (o.object_data->weapon_category == 9 || o.order == kOrderOtsTargetLock) return false;
        guided_weapon_coast(&o, dt);
        return true;
    }
    bool lost = false;
    const DynamicObject* t = target->as_dynamic();
    // Only a dynamic target in the weapon's own region can be lost; for a target elsewhere, or one
    // that is not dynamic, the weapon keeps steering.
    if (t && target->region == o.region) {
        if (t->cloak == kCloakOn) {
            lost = true;
        } else {
            int keep = 100;
            // Countermeasures of this state lower the chance to keep the lock. A fleet craft with
            // crew skill 80 gives 100 - 52 = 48, another object at integrity 100 gives 100 - 45 =
            // 55.
            if (t->state_bits & kStateEmd) {
                if (t->craft_slot >= 0)
                    keep = 100 - muldiv_saturate(object_crew_skill(fleet_record(t)), 65, 100);
                else
                    keep = 100 - muldiv_saturate(t->integrity, 45, 100);
            }
            // The roll is 0 to 99 and is made anew in each update. With keep at 100 it never loses
            // the target; with 48 the values 49 to 99 do, which is 51 in 100.
            lost = kvl::rand() % 100 > keep;
        }
    }
    if (lost)
        guided_weapon_coast(&o, dt);
    else
        guided_weapon_step(&o, dt);
    // The update ends here, so the motion_update and position_commit calls of update_body are not
    // reached for a weapon handled above.
    return true;
}

// ---- Step 16: missile tubes ----
void tubes_step(DynamicObject& o, int32_t dt) {
    for (TubeRecord& t : o.tubes) {
        // The reload runs first, so in the frame where it reaches 0 a lock already under way
        // starts to grow.
        if (t.reload_timer != 0) count_down(t.reload_timer, dt);
        if (t.reload_timer == 0 && t.lock_time != 0) {
            // A lock_time of 0 means no lock is being built. Any other value grows by dt, here by
            // subtracting its negative: 1 becomes 51 after 50 ms.
            t.lock_time = sub_sat(t.lock_time, -dt);
            if (PlayerCraft && o.order_target == PlayerCraft) {
                // The count rises once per locking tube per update and is held at 255.
                if (FleetCraftRecord* rec = player_record(); rec && rec->missile_lock_warnings < 255)
                    ++rec->missile_lock_warnings;
            }
        }
    }
}

// ---- Step 19: turrets ----
void turrets_step(DynamicObject& o, int32_t dt) {
    // The turret timer and the beam run on the frame time, while reload and ready_count run on dt
    // scaled by a percentage.
    const int32_t frame = Clock.frame_time;
    const int efficiency = o.weapons_efficiency();
    const auto& kinds = object_data();
    for (size_t i = 0; i < o.turrets.size(); ++i) {
        TurretRecord& t = o.turrets[i];
        count_down(t.timer, frame);
        // A beam the turret opened by itself ends when the player takes its station: from then on
        // it fires only at the player's release.
        if (!t.target || turret_manned(o, i)) t.beam_time = 0;
        if (t.beam_time > 0) {
            // The factor s sweeps the aim across the target as the beam runs down. With a lifetime
            // of 1000, a beam_time of 1000 gives 1, 500 gives 0 and 250 gives -0.5, so the aim
            // passes from one side of aim_offset through the centre to the other.
            const int32_t life = t.weapon_kind >= 0 && t.weapon_kind < static_cast<int>(kinds.size())
                                     ? kinds[t.weapon_kind].shot_lifetime
                                     : 0;
            // A weapon kind without a lifetime sweeps nothing: the beam holds its end point.
            const double s = life > 0 ? 2.0 * t.beam_time / life - 1.0 : -1.0;
            Vector3d start;
            // The turret's mount point is in the object's own axes: it is rotated into world axes
            // first, then added to the object's position at the start of this update.
            vec3d_mul_matrix(start, t.placement.position, o.placement.rot);
            start += o.prev_position;
            Vector3d aim = t.target->prev_position;
            aim += scaled(t.aim_offset, s);
            Vector3d dir, unit;
            vec3d_normalise(unit, vec3d_sub(dir, aim, start));
            t.beam_start = start;
            t.beam_end = start;
            t.beam_end += scaled(unit, o.object_data ? o.object_data->weapon_range : 0);
            t.beam_time = sub_sat(t.beam_time, frame);
            if (t.beam_time <= 0) {
                t.beam_time = 0;
                const int32_t r = o.object_data ? o.object_data->reload_time : 0;
                // The reload after a beam is spread at random: a reload_time of 2000 gives 2000 to
                // 3999. The test for r > 0 also keeps the modulo from dividing by zero.
                t.reload = r > 0 ? r + kvl::rand() % r : 0;
            }
        }
        // On the command craft each turret has its own reload rate, elsewhere the weapons
        // efficiency serves for all. At a rate of 60, a dt of 50 takes 30 off the reload.
        const int rate = o.IsCommandCraft() ? turret_rate(&o, static_cast<int>(i)) : efficiency;
        count_down(t.reload, muldiv_saturate(dt, rate, 100));
        count_down(t.ready_count, muldiv_saturate(dt, efficiency, 100));
    }
}

// ---- Step 20: the cloak machine ----
void cloak_step(DynamicObject& o) {
    if (o.cloak == kCloakOff) return;
    const int32_t frame = Clock.frame_time;
    // A cloak in this state is started afresh through cloak_begin, and the tests below then see
    // whatever state that leaves.
    if (o.cloak == kCloakAfterLoad) {
        o.forget();
        o.cloak_begin();
    }
    // A fade finishes when the model effect reaches 1. Only then does the state become fully on,
    // or fully off in the block below, so the cloak follows the visible effect.
    if (o.cloak == kCloakFadingIn && model_effect_progress(o.model) >= 1.0f) {
        o.state_bits |= kStateCloakShown;
        o.effect_time = 5000;
        o.forget();
        o.cloak = kCloakOn;
    }
    if (o.cloak == kCloakFadingOut && model_effect_progress(o.model) >= 1.0f) {
        o.state_bits &= ~kStateCloakShown;
        o.effect_time = 5000;
        o.cloak = kCloakOff;
    }
    // Bit 0 of hold_cloak or a tow target forces the cloak down. The test repeats in each update
    // until the state is off, so cloak_end can be called again during the fade.
    if ((o.hold_cloak & 1) && o.cloak != kCloakOff)
        o.cloak_end();
    else if (o.cloak != kCloakOff && o.tow_target)
        o.cloak_end();
    // Detection and shimmer apply to a complete cloak only. Clearing both here means that the
    // first update with the cloak fully on starts its count from 0.
    if (o.cloak != kCloakOn) {
        o.cloak_detect_time = 0;
        o.cloak_shimmer = 0;
        return;
    }
    FleetCraftRecord* pc = player_record();
    const bool player_here = PlayerCraft && player_in_region(o);
    if (o.cloak_shimmer != 0) {
        o.cloak_shimmer = sub_sat(o.cloak_shimmer, frame);
        if (player_here && kvl::rand() % 4 == 0 && pc) pc->hud_flags |= kHudCloakShimmer;
        if (o.cloak_shimmer < 0) {
            o.cloak_shimmer = 0;
            model_effect_phase_set(o.model, false);
        }
    }
    if (type_code(o) != 12) {
        o.cloak_detect_time = sub_sat(o.cloak_detect_time, frame);
        if (o.cloak_detect_time < 0) {
            // The next chance to notice the cloak comes 60 to 90 seconds later. As the count
            // starts from 0, the first one falls in the first update with the cloak on.
            o.cloak_detect_time = 60000 + kvl::rand() % 30000;
            const int k = advisory_watch_skill();
            // The player's crew reports it with a chance of k in 100, only aboard the command
            // craft and in the same region. While the player's craft has kStateEmd set, k must be
            // above 90 as well.
            if (player_here && PlayerCraft->IsCommandCraft() && PlayerCraft != &o && k >= 0 &&
                kvl::rand() % 100 < k && (!(PlayerCraft->state_bits & kStateEmd) || k > 90)) {
                const bool near = vec3d_near(o.prev_position, PlayerCraft->prev_position, 100000.0f);
                post_keyed(8, near ? "ZQV86ITO" : "ZQV86JTO", 500, 15, 4);
            }
        }
    }
    // In the last 1500 ms before the next detection roll the cloak may flicker, with a chance of 1
    // in 8 per update. Type 12 skips the count above, so its time stays at 0 and the flicker can
    // come at any moment.
    if (o.cloak_detect_time < 1500 && kvl::rand() % 8 == 0 && o.cloak_shimmer == 0 && !officers_can_act(&o)) {
        o.cloak_shimmer = 50;
        model_effect_phase_set(o.model, true);
        if (player_here && pc) pc->hud_flags |= kHudCloakShimmer;
    }
}

// ---- Step 22: the hyperjump countdown ----
void jump_countdown_step(DynamicObject& o, int32_t dt) {
    if (o.jump_countdown == 0) return;
    int32_t by;
    // With its officers ready the command craft counts down by dt times jump_recharge over 1500: a
    // recharge of 3000 takes 100 ms off in a 50 ms step. Otherwise pilot_skill() is the
    // percentage, and a skill of 0 stops the countdown.
    if (o.IsCommandCraft() && jump_officers_ready(&o)) {
        const ObjectData* pd = PlayerCraft ? PlayerCraft->object_data : nullptr;
        by = muldiv_saturate(dt, pd ? pd->jump_recharge : 0, 1500);
    } else {
        by = muldiv_saturate(dt, o.pilot_skill(), 100);
    }
    count_down(o.jump_countdown, by);
}

// True in a frame of the shield-recharge tick of a type code.
bool shield_tick(int tc) {
    // A shorter period means faster recharge. The values must be among those flight_tick knows,
    // since it answers false for any other and the shield would then never gain.
    switch (tc) {
    case 20: return flight_tick(300);
    case 21: return flight_tick(350);
    case 22: return flight_tick(150);
    case 23: return flight_tick(200);
    case 24: return flight_tick(250);
    case 26: return flight_tick(500);
    default: return flight_tick(400);
    }
}

// ---- Step 24: condition, repair and recharge ----
void condition_step(DynamicObject& o) {
    if (!o.is_live()) {
        o.damage_flags = 0;
        o.evade_count = 0;
        return;
    }
    // Kept so that the target list is told only when the disabled state really changes.
    const uint8_t was_disabled = o.disabled;
    // sos_arm starts the destruction countdown only for objects outside the fleet and without a
    // script; others are disabled with no time limit.
    if (o.integrity < 15 && !o.disabled) {
        o.disabled = 1;
        o.sos_arm();
    }
    if ((o.cloak_mode & 3) && o.integrity < 45 && (o.cloak == kCloakFadingIn || o.cloak == kCloakOn)) o.cloak_end();
    if (o.disabled != was_disabled) target_list_update(&o);
    // Shield recharge and self-repair below are for objects outside the fleet slots; fleet craft
    // skip this block.
    if (o.craft_slot < 0 || o.craft_slot >= kFleetCraftCount) {
        const int tc = type_code(o);
        // A shield at 0 does not recharge by this path. It first has to be brought back to 1 by
        // the 1 in 5 chance in the repair tick below.
        if (o.shield != 0 && o.shield < o.shield_max && shield_tick(tc)) ++o.shield;
        const bool repairs = tc == 21 || (tc >= 23 && tc <= 26);
        if (!o.anomaly && repairs && o.integrity >= 1 && o.integrity <= 99 && flight_tick(2500)) {
            if (o.shield_max != 0 && o.shield == 0 && kvl::rand() % 5 == 0) {
                o.shield = 1;
            } else {
                // A repair tick raises one of four systems, picked at random, by a single point.
                // integrity_update then brings the integrity in line, so the thresholds below see
                // the new value.
                uint8_t& level = o.system_level[kvl::rand() % 4];
                if (level < 100) ++level;
                const int16_t before = o.integrity;
                o.integrity_update();
                if (!(o.damage_flags & kDamageNeverNeutralised) && o.integrity >= (tc == 26 ? 30 : 20) && tc != 4 &&
                    tc != 10 && tc != 12)
                    o.damage_flags = 0;
                // Recovery uses the same limit of 15 as disabling, and clearing sos_time cancels
                // the countdown that would have destroyed the object.
                if (o.disabled && o.integrity >= 15) {
                    o.disabled = 0;
                    o.sos_time = 0;
                    target_list_update(&o);
                }
                // Comparing with the value before the repair starts the cloak once, as integrity
                // crosses 45, and not again at each later tick.
                if ((o.cloak_mode & 3) && o.integrity >= 45 && before < 45) o.cloak_begin();
            }
        }
    }
    // review_step sets this to 1; it then rises by one per update and returns to 0 when it would
    // reach 32.
    if (o.evade_count != 0 && ++o.evade_count >= 32) o.evade_count = 0;
}

// ---- Step 27: the AI review ----
void review_step(DynamicObject& o, int32_t dt) {
    // The update in which the time runs out still returns, so the review itself happens in the
    // next one.
    if (o.retarget_time > 0) {
        o.retarget_time = sub_sat(o.retarget_time, dt);
        return;
    }
    // The damage counts per second of the last period; a period never set counts one second.
    const double seconds = (o.retarget_period > 0 ? o.retarget_period : 1000) * 0.001;
    for (RelationNode& n : o.relations) {
        if (n.hostile != 0) continue;
        // Friendly fire is judged by its rate: 500 damage over a period of 5 seconds gives 100.
        // The clamp keeps the later conversion to an integer in range.
        const double rate = std::clamp(std::trunc(n.damage / seconds), -2147483648.0, 2147483647.0);
        const int64_t grudge = std::clamp<int64_t>(int64_t{n.grudge} + static_cast<int64_t>(rate), INT32_MIN, INT32_MAX);
        // A quarter of the grudge fades at each review. A grudge of 60 plus a rate of 100 gives
        // 160, of which 120 stays, enough to turn hostile. Under steady fire it settles near three
        // times the rate, so a rate of 33 levels off at 99.
        n.grudge = muldiv_saturate(static_cast<int32_t>(grudge), 75, 100);
        n.damage = 0;
        if (n.grudge > 100) {
            RegionObject* other = n.other;
            o.relation_add(other, 1);
            game_log_printf("%s is now hostile to %s due to Friendly Fire\n", object_name_long(&o),
                            object_name_long(other));
            target_list_invalidate();
        }
    }
    o.TouchSurfaceRefs();
    // The next review comes after 4 to 10 seconds. The random spacing is also stored as the
    // period, because the next review divides the damage by it.
    o.retarget_time = o.retarget_period = 4000 + kvl::rand() % 6000;
    RegionObject* before = o.order_target;
    const FleetCraftRecord* rec = fleet_record(&o);
    // The player's own craft gets the full AI decision only with the autopilot's review bit set;
    // otherwise just its target list is refreshed.
    if (&o != PlayerCraft || (rec && (rec->autopilot_bits & kAutopilotReviews)))
        o.ai_update();
    else
        o.target_list_update();
    if (game_log() && o.order_target && o.order_target != before)
        game_log_printf("%s targetting %s\n", object_name_long(&o), object_name_long(o.order_target));
    if (o.is_live() && o.order != kOrderHold && o.evade_count == 0) o.evade_count = 1;
}

// ---- Step 27 a and b: orders and weapons ----
void orders_and_weapons(DynamicObject& o, int32_t dt) {
    const FleetCraftRecord* rec = fleet_record(&o);
    const bool is_player = &o == PlayerCraft;
    // Other objects follow their orders on their own. The player's craft does so only under an
    // autopilot bit or while beaming up.
    if (!is_player || (rec && (rec->autopilot_bits & (kAutopilotEngaged | kAutopilotReviews))) ||
        o.manoeuvre == kManBeamUp) {
        // A towed object gets no orders: towed_step sets its goal.
        if (!o.towed_by) {
            UpdateOrders(&o, dt);
            if (o.order_is_area_task()) o.area_task_step();
        }
    }
    // Tube fire sits behind this test too, so an object without turrets launches nothing from
    // here.
    if (o.turrets.empty()) return;
    if (!is_player) {
        if (type_code(o) == 26 && !DisableMissileTracking) tube_fire_step(&o);
        if (!DisableTurretTracking) turret_fire_step(&o);
    } else if (rec && rec->pta_flag && rec->pta_setting[0] && rec->pta_setting[1] && rec->look_around == 0 &&
               !DisableTurretTracking) {
        turret_fire_step(&o);
    }
}

// ---- Step 28: gun mounts ----
void gun_mounts_step(DynamicObject& o, int32_t dt) {
    const int32_t frame = Clock.frame_time;
    const int efficiency = o.weapons_efficiency();
    const ObjectData* d = o.object_data;
    for (size_t i = 0; i < o.gun_mounts.size(); ++i) {
        GunMountRecord& g = o.gun_mounts[i];
        count_down(g.timer, frame);
        // Gun mount beams do not sweep a target. They point along the mount's fixed direction and
        // follow the object's turning.
        if (g.beam_time > 0) {
            g.beam_time = sub_sat(g.beam_time, frame);
            if (g.beam_time <= 0) {
                g.beam_time = 0;
                g.reload = d ? d->reload_time : 0;
            } else if (d && i < d->gun_mounts.placements.size()) {
                const MountPlacement& mp = d->gun_mounts.placements[i];
                Vector3d start, dir, unit, turned;
                vec3d_mul_matrix(start, mp.position, o.placement.rot);
                start += update_position;
                // The mount's direction is stored as a point, so the aim is the line from the
                // mount position to it, normalised before it is turned into world axes.
                vec3d_normalise(unit, vec3d_sub(dir, mp.direction, mp.position));
                vec3d_mul_matrix(turned, unit, o.placement.rot);
                g.beam_start = start;
                g.beam_end = start;
                g.beam_end += scaled(turned, d->weapon_range);
            }
        }
        count_down(g.reload, muldiv_saturate(dt, efficiency, 100));
    }
}

// ---- Step 29: being towed ----
void towed_step(DynamicObject& o) {
    // A tower that is not a dynamic object has no effect here.
    DynamicObject* tower = o.towed_by ? o.towed_by->as_dynamic() : nullptr;
    if (!tower) return;
    o.tractor_target = nullptr;
    o.surface_structure = nullptr;
    update_goal = tower->formation_position();
    update_goal_set = true;
    Vector3d half;
    update_position += scaled(vec3d_sub(half, update_goal, update_position), 0.5);
    o.turn_toward(0, column(o.placement, 0), column(tower->placement, 0), 2000.0f, 1024, false, nullptr);
    o.turn_toward(0, column(o.placement, 1), column(tower->placement, 1), 1500.0f, 1024, false, nullptr);
}

// The objects whose update is running, innermost last: a towed object already among them is not
// updated again (a tow chain that loops back would otherwise never end).
DynamicObject* g_updating[64];
// The number of entries in use. UpdateDynamic pushes without a bound test, so a caller that nests
// it, like towing_step, has to check for room first.
int g_depth = 0;

bool updating(const DynamicObject* o) {
    return std::find(g_updating, g_updating + g_depth, o) != g_updating + g_depth;
}

// ---- Step 32: towing ----
void towing_step(DynamicObject& o, int32_t dt) {
    DynamicObject* t = o.tow_target ? o.tow_target->as_dynamic() : nullptr;
    if (!t) return;
    if (t->towed_by == &o) {
        if (updating(t) || g_depth >= static_cast<int>(std::size(g_updating))) return;
        // A linked object is updated inside its tower's update, after the tower has committed its
        // own position.
        UpdateDynamic(t, dt);
        // While the tow holds, an SOS countdown already running is set back to its full time, so a
        // disabled object is not destroyed under tow. The nested update may have ended the tow,
        // hence the test.
        if (t->towed_by) t->sos_refresh();
        return;
    }
    Vector3d gap;
    const double d = std::trunc(vec3d_length(vec3d_sub(gap, t->position, o.formation_position())));
    const bool weapon = t->object_data && t->object_data->IsWeapon();
    const double capture = weapon ? 1000 / 20 : 1000;
    if (t->towed_by || o.tow_cycle_check() || d >= capture || t->autopilot == kAutoFixedOrbit) return;
    const bool resists = !weapon && t->resists_tractor();
    if (weapon || resists) {
        if (resists) {
            if (o.IsCommandCraft() && gamer) gamer->DamageShipSystem(29, kvl::rand() % 50);
            if (o.IsShuttleSlot() && gamer) gamer->DamageShuttleSystem(o.craft_slot - kSlotFirstShuttle, 10, kvl::rand() % 50);
        }
        // A weapon, or a craft that resists the beam, is destroyed rather than towed, and no link
        // is made. A resisting craft also damages the command craft or shuttle that tried to hold
        // it.
        dynamic_destroy(t, &o, 1);
        o.tow_target = nullptr;
        return;
    }
    // The link is complete once both ends point at each other. From the next update on, the early
    // branch above takes over.
    t->towed_by = &o;
    if (o.IsCommandCraft()) post_keyed(8, "ZQV88HTO", 500, 15, 4);
    game_log_printf("%s tractor lock on \n", object_name_long(&o));
    FleetCraftRecord* rec = fleet_record(&o);
    if (o.craft_slot >= 0) shields_drop(rec);
    const bool is_player = &o == PlayerCraft;
    if (is_player && o.IsCommandCraft() && t->craft_slot >= 0) {
        crew_message_post(0, text_lookup("DYNAMIC_RECOVER?"), "BEEP01.WAV", "BEEP02.WAV", 0, 271, 9);
    } else if (is_player && o.IsShuttleSlot() && type_code(*t) == 4) {
        crew_message_post(0, text_lookup("DYNAMIC_TRANSFER_CARGO?"), "BEEP01.WAV", "BEEP02.WAV", 0, 271, 7);
        if (rec) {
            rec->hud_panels[0] = 1;
            rec->hud_panels[1] = 2;
            rec->hud_panels[2] = 2;
        }
    } else if (o.tow_destination) {
        // A tow with a destination turns into a flight there: the destination becomes both order
        // and attack target, and the collide manoeuvre takes the craft to it. The player's two
        // prompts above take precedence.
        o.order_target_set(o.tow_destination);
        o.attack_target = o.tow_destination;
        o.manoeuvre = kManCollide;
    }
}

void update_body(DynamicObject& o, int32_t dt) {
    // 1. Saved positions.
    o.prev_position = o.position;
    o.search_point = o.position;
    update_position = o.position;
    update_goal = o.position;
    update_goal_set = false;
    // 2-3. Effect time; the SOS countdown of a disabled object.
    count_down(o.effect_time, dt);
    if (o.sos_time >= 1) {
        o.sos_time = sub_sat(o.sos_time, dt);
        if (o.sos_time < 1) {
            game_log_printf("Disabled/SOS object %s was destroyed\n", object_name_long(&o));
            // Set to 1 and not left at or below 0, since 0 stands for no countdown.
            o.sos_time = 1;
            dynamic_vanish(&o);
            return;
        }
    }
    // 4-6. Tractor hold, arrival at the destination region, the attached item's lifetime.
    tractor_check(o);
    // On reaching the destination region the index goes back to -1, its value for no destination,
    // and the gate of the finished route is dropped.
    if (o.dest_region_index >= 1 && region_at(o.dest_region_index) == o.region) {
        o.dest_region_index = -1;
        o.route_gate = nullptr;
    }
    if (o.attached_item) o.attached_item->keep_alive = sub_sat(o.attached_item->keep_alive, dt);
    // 7. Arrival hold.
    if (hold_check(o, dt)) {
        // Damage marks go on ageing even while the object is held out of play.
        o.damage_marks_age();
        return;
    }
    // 8-10. Last attacker, lifetime, expiry.
    count_down(o.hit_timer, dt);
    if (o.hit_timer == 0) o.last_hit_by = nullptr;
    if (o.lifetime != 0) {
        o.lifetime = sub_sat(o.lifetime, dt);
        // A lifetime of 0 means unlimited, so a count that lands exactly on 0, such as 50 less a
        // dt of 50, is replaced by the expired value before it can be read that way.
        if (o.lifetime == 0) o.lifetime = kLifetimeExpired;
    }
    if (o.lifetime < 0) {
        if ((behaviour(o) & kFlagGuided) && o.home) {
            const DynamicObject* home = o.home->as_dynamic();
            pilot_voice_message(home ? home->craft_slot : kSlotNone, text_lookup("PILOT_MISSED"));
        }
        if (o.is_live()) {
            // A live object gets its normal lifetime back before it is destroyed, so it does not
            // go on with a negative one that would bring it here again.
            o.lifetime = o.object_data ? o.object_data->shot_lifetime : 0;
            dynamic_destroy(&o, nullptr, 1);
        }
        o.damage_marks_age();
        return;
    }
    // 11. World bounds.
    if (o.craft_slot < 0 && o.is_live() &&
        (std::fabs(update_position.x) > kWorldBound || std::fabs(update_position.y) > kWorldBound ||
         std::fabs(update_position.z) > kWorldBound))
        dynamic_destroy(&o, nullptr, 0);
    // 12-15.
    spin_and_tumble(o, dt);
    trail_step(o);
    if (guided_step(o, dt)) return;
    // 16-23.
    tubes_step(o, dt);
    count_down(o.task_timer, dt);
    count_down(o.order_timer, dt);
    count_down(o.jink_time, dt);
    if (o.jink_time == 0) o.jink_mode = 0;
    count_down(o.gun_recharge, muldiv_saturate(dt, o.weapons_efficiency(), 100));
    turrets_step(o, dt);
    cloak_step(o);
    if (o.IsAlterEgoSlot()) {
        // Air drains in real time but comes back at half speed: a 16 ms step restores 8, up to
        // 60000, so a full refill takes two minutes. With the debug log on it does not drain.
        if (o.air_draining) {
            if (!game_log()) count_down(o.air, dt);
        } else {
            o.air = std::min(60000, o.air + dt / 2);
        }
    }
    jump_countdown_step(o, dt);
    if (o.has_script() && !o.script_move) script_route_advance(&o);
    // 24-25.
    condition_step(o);
    o.motion_update(dt);
    o.damage_marks_age();
    // 26-28, outside hyperspace.
    if (!o.anomaly) {
        FleetCraftRecord* rec = fleet_record(&o);
        // During an autopilot or transition sequence the player's craft flies to the stored
        // destination, and neither the AI review nor its orders run. Gun mounts are served in both
        // cases.
        if (&o == PlayerCraft && rec && (rec->sequence_autopilot || transition_sequence_running())) {
            update_goal = rec->autopilot_destination;
            update_goal_set = true;
            Vector3d to_goal;
            o.goal_distance = static_cast<float>(vec3d_length(vec3d_sub(to_goal, update_goal, update_position)));
            o.speed_step(nullptr, dt);
            autopilot_fly(&o, dt * 0.001f);
        } else {
            review_step(o, dt);
            orders_and_weapons(o, dt);
        }
        gun_mounts_step(o, dt);
    }
    // 29-31.
    towed_step(o);
    // Cleared after the steps that may set thrust and before the position is committed.
    if (o.state_bits & kStateClearThrust) o.thrust = 0;
    // The commit has to come before towing_step, because the nested update there takes over
    // update_position and update_goal.
    o.position_commit();
    // 32-33.
    towing_step(o, dt);
    if (!o.anomaly && on_surface(o) && !o.landed && (behaviour(o) & kFlagFlies) && !o.disabled &&
        o.manoeuvre != kManLand)
        ground_follow_pieces(dt, [&](int32_t piece) { terrain_follow(&o, piece); });
}

}  // namespace

// The index in kPeriods is also the index into Clock.period, so the two tables must keep the same
// order. A period that is not listed never ticks.
bool flight_tick(int32_t period_ms) {
    for (int i = 0; i < 8; ++i)
        if (kPeriods[i] == period_ms) return Clock.period[i] > period_ms;
    return false;
}

void set_script_identity(DynamicObject* obj, int16_t script_id, int16_t group) {
    if (!obj) return;
    obj->script_id = script_id;
    obj->script_group = group;
}

// The push and pop enclose update_body, so the entry is removed whichever of its early returns is
// taken.
void UpdateDynamic(DynamicObject* obj, int32_t dt) {
    if (!obj) return;
    g_updating[g_depth++] = obj;
    update_body(*obj, dt);
    --g_depth;
}
