/*
 * Simulates the live regions for one frame. regions_mark_for_step must run first, since
 * live_regions_step enters only the regions whose step bit it has set. Within a region the craft
 * move before the shots, both before the collision pass, and dead objects leave the lists last.
 * Object code is reached through the call_ wrappers, which prefer an entry of the shared services
 * table, and an object's update asks for its weapons step through the global FireRequest.
 */
#include "world/region_step.h"

#include <cmath>

#include "world/target_list.h"
#include "core/view_state.h"
#include "regions/region.h"
#include "core/types.h"
#include "world/npc_weapons.h"
#include "world/steer_math.h"
#include "regions/script_handlers.h"
#include "world/info_services.h"
#include "world/formation.h"
#include "world/dyn_ai.h"
#include "world/tow_dock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/frame_clock.h"
#include "core/flight_state.h"
#include "core/options.h"
#include "core/mathlib.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/model_group.h"
#include "world/objects.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/cloak.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/projectile.h"
#include "world/anomaly.h"
#include "world/collision.h"  // DisableCollisionDetect
#include "world/update.h"

uint8_t FireRequest = 0;
Vector3d ShotWorkPosition;
int CameraSweepState = 0;
float CameraSweepTarget = 0;

RegionStepServices& region_step_services() {
    // Built on first use and shared by all regions; callers replace entries in place through the
    // reference.
    static RegionStepServices services;
    return services;
}

namespace {

void call_update(DynamicObject* o, int32_t dt) {
    auto& s = region_step_services();
    // The entry is tested at each call because calling an empty std::function throws; a
    // replacement therefore takes effect at once.
    if (s.update) s.update(o, dt);
    else UpdateDynamic(o, dt);
}
void call_npc_weapons(DynamicObject* o) {
    auto& s = region_step_services();
    if (s.npc_weapons) s.npc_weapons(o);
    else npc_weapons_step(o);
}
void call_launch(DynamicObject* o, int kind) {
    auto& s = region_step_services();
    if (s.launch_weapon) s.launch_weapon(o, kind);
    else o->LaunchWeapon(kind);
}
bool call_release_allowed(DynamicObject* o, int kind) {
    auto& s = region_step_services();
    if (s.release_allowed) return s.release_allowed(o, kind);
    return kind == 1 ? guns_release_allowed(o) : missiles_release_allowed(o);
}
void call_destroy(RegionObject* o) {
    auto& s = region_step_services();
    // No killer is passed, so a shot ended by this step is credited to nobody.
    if (s.destroy) s.destroy(o, nullptr, 0);
    else dynamic_destroy(o, nullptr, 0);
}
void call_collisions(RegionRecord& r) {
    auto& s = region_step_services();
    if (s.collisions) s.collisions(r.objects, r.transients);
    else region_collisions(r.objects, r.transients);
}

// The cast is unchecked: a region's objects list must hold nothing but DynamicObjects. The
// transients list is mixed, hence the dynamic_cast in shots_step.
DynamicObject* next_of(DynamicObject* o) { return static_cast<DynamicObject*>(o->next); }

const ObjectData* kind_data(const RegionObject* o) {
    if (!o) return nullptr;
    // The object's own pointer wins over its kind number, because shot_struck changes the pointer
    // and leaves the number alone.
    if (o->object_data_p) return o->object_data_p;
    if (o->kind < 0 || o->kind >= objects_kind_count()) return nullptr;
    return &object_data()[static_cast<size_t>(o->kind)];
}

bool is_guided_weapon(const RegionObject* o) {
    const ObjectData* d = kind_data(o);
    return d && (d->behaviour_flags & 0x4000) && d->type_code != 10;
}

int type_code(const RegionObject* o) {
    const ObjectData* d = kind_data(o);
    // -1 stands for no known kind and matches none of the types compared in region_step.
    return d ? d->type_code : -1;
}

RegionRecord* viewed_region() { return TacOpsRegion ? TacOpsRegion : (PlayerCraft ? PlayerCraft->region : nullptr); }

RegionRecord* external_camera_region() {
    if (!ExternalCameraOn) return nullptr;
    // May be null, in which case no region matches and the camera sweep does not run.
    if (ExternalCameraMode == 4) return FreeCameraRegion;
    DynamicObject* viewed = ViewTarget ? ViewTarget : PlayerCraft;
    return viewed ? viewed->region : nullptr;
}

void set_flag(RegionRecord& r, int16_t bit, bool on) {
    r.flags = static_cast<int16_t>(on ? (r.flags | bit) : (r.flags & ~bit));
}

// The player's pending gun (bit 0) and missile (bit 1) releases.
void player_weapons_release(DynamicObject* o) {
    FleetCraftRecord* record = fleet_record(o);
    if (!record) return;
    uint8_t& request = record->launch_request;
    if ((request & 1) && !o->anomaly && call_release_allowed(o, 1)) call_launch(o, 1);
    if ((request & 2) && !o->anomaly && call_release_allowed(o, 4)) call_launch(o, 4);
    // The whole byte is cleared even when a release was refused, so a request lasts one step and
    // does not fire later by itself.
    request = 0;
}

const char* object_log_name(const RegionObject* o) {
    return o->model_group && !o->model_group->name.empty() ? o->model_group->name.c_str() : "object";
}

// A struck shot whose kind does not stay put turns into drifting debris and is destroyed.
void shot_struck(RegionObject* s) {
    if (!s->is_live()) return;
    const ObjectData* d = kind_data(s);
    // The lifetime stays at kLifetimeStruck, so while that value stands shots_step neither ages
    // nor moves this shot.
    if (d && (d->behaviour_flags & 0x800)) return;
    const int drift = objects_drift_kind();
    if (drift >= 0 && drift < objects_kind_count()) {
        // The debris data goes in before the destroy call, which thus sees the new kind. The new
        // lifetime also replaces the struck mark, so the next step ages the shot normally.
        s->object_data_p = &object_data()[static_cast<size_t>(drift)];
        s->lifetime = s->object_data_p->shot_lifetime;
    }
    call_destroy(s);
}

bool beyond_world(const Vector3d& p) {
    // The limit is 805306368 units on each axis; the fraction is cut off first, so 805306368.9
    // still counts as inside.
    const double limit = 0x30000000;
    return std::fabs(std::trunc(p.x)) > limit || std::fabs(std::trunc(p.y)) > limit || std::fabs(std::trunc(p.z)) > limit;
}

// A manned station's shot against every craft of the region over this frame: the nearest the
// two came (both moving straight over the frame, as the collision pass takes them).
void station_shot_pass(RegionRecord& r, Projectile& shot) {
    const Vector3d ps = shot.search_point, pe = shot.position;
    for (DynamicObject* o = r.objects; o; o = next_of(o)) {
        if (o == shot.home || !o->is_live()) continue;
        const Vector3d d0 = steermath::minus(o->search_point, ps);
        const Vector3d d1 = steermath::minus(o->prev_position, pe);
        // Time runs from 0 to 1 over the frame. With a craft at rest in the origin and a shot
        // going from (-10, 3, 0) to (10, 3, 0), d0 is (10, -3, 0) and the change (-20, 0, 0): the
        // nearest point comes at 0.5, 3 units off.
        const double pass = steermath::nearest_pass(d0, steermath::minus(d1, d0), 1.0).distance;
        // A negative nearest_pass means nothing has been measured yet. On a tie the earlier craft
        // stays.
        if (shot.nearest_pass >= 0 && pass >= shot.nearest_pass) continue;
        shot.nearest_pass = pass;
        shot.nearest_reach = static_cast<double>(o->radius) + shot.radius;
        shot.nearest_name = object_name_long(o);
    }
}

void shots_step(RegionRecord& r, int32_t dt) {
    // The loop reads s->next after a shot may have been destroyed, so destroying must leave it
    // linked; region_purge comes later.
    for (RegionObject* s = r.transients; s; s = s->next) {
        s->prev_position = s->position;
        // Both points take the place before the move, even for a struck shot, whose path this
        // frame then has no length.
        s->search_point = s->prev_position;
        if (s->lifetime == kLifetimeStruck) {
            shot_struck(s);
            continue;
        }
        s->hit_timer -= dt;
        // With 20 ms left and dt = 50 the timer goes to -30, is held at 0 and the last attacker is
        // forgotten. A timer of exactly 0 keeps the attacker until the next step.
        if (s->hit_timer < 0) {
            s->hit_timer = 0;
            s->last_hit_by = nullptr;
        }
        if (s->lifetime != kLifetimeUnlimited) {
            s->lifetime -= dt;
            if (s->lifetime <= 0) {
                // A fixed mark replaces the leftover count, such as -20 from 30 - 50, so that it
                // cannot be mistaken for another special lifetime.
                s->lifetime = kLifetimeExpired;
                if (game_log_level() > 2) game_log_printf("%s missed target\n", object_log_name(s->home ? s->home : s));
                auto* p = dynamic_cast<Projectile*>(s);
                // nearest_pass is measured only at log level 2 or above; without a measurement
                // there is nothing to report.
                if (p && p->station > 0 && p->nearest_pass >= 0)
                    game_log_above(1, "station %d shot missed: passed %s %.0f units off (a hit within %.0f)\n", p->station,
                                   p->nearest_name.c_str(), p->nearest_pass, p->nearest_reach);
            }
        }
        if (s->lifetime > 0) {
            ShotWorkPosition = s->position;
            // This tests the place before the move, so a shot that crosses the limit now is caught
            // in the next step.
            if (s->is_live() && beyond_world(s->position)) call_destroy(s);
            projectile_move(*s, dt);
            // Runs after the move, when search_point and position span the frame's path. The log
            // level guards it because it walks all craft for each shot and serves only the miss
            // message.
            if (auto* p = dynamic_cast<Projectile*>(s); p && p->station > 0 && game_log_level() >= 2) station_shot_pass(r, *p);
        }
    }
}

void camera_sweep(int32_t dt) {
    switch (CameraSweepState) {
        case 1:
            CameraZoom += static_cast<float>(dt * 152.4 * 0.001);
            // The pitch eases toward minus a quarter turn, by dt/5000 of what remains: from 0, 50
            // ms covers a hundredth of the way, 0.9 degrees. The signed cast makes it approach
            // from either side.
            CameraPitch -= static_cast<Angle>(muldiv_saturate(static_cast<int32_t>(CameraPitch + 0x40000000u), dt, 5000));
            // About 10 degrees per second.
            CameraYaw += static_cast<Angle>(muldiv_saturate(0x71c0000, dt, 1000));
            break;
        case 2:
            CameraPitch -= static_cast<Angle>(muldiv_saturate(static_cast<int32_t>(CameraPitch + 0x40000000u), dt, 500));
            // Closes dt/1000 of the gap: from 1000 toward 2000, 100 ms gives 1100.
            CameraZoom += static_cast<float>((CameraSweepTarget - CameraZoom) * dt * 0.001);
            // A distance already beyond the target jumps straight to it. This state does not end
            // by itself.
            if (CameraZoom > CameraSweepTarget) CameraZoom = CameraSweepTarget;
            CameraYaw += static_cast<Angle>(muldiv_saturate(0xaaa0000, dt, 1000));
            break;
        case 3:
            CameraZoom -= static_cast<float>(CameraZoom * dt * 0.001);
            // The distance shrinks by a share of itself and would never reach 0; the floor of 1524
            // ends the sweep.
            if (CameraZoom < 1524.0f) {
                CameraZoom = 1524.0f;
                CameraSweepState = 0;
            }
            if (CameraSweepTarget * 7.0f / 8.0f > CameraZoom)
                CameraPitch -= static_cast<Angle>(static_cast<int32_t>(static_cast<int32_t>(CameraPitch) * dt * 0.0005));
            CameraYaw -= static_cast<Angle>(static_cast<int64_t>(dt * 298261600.0 * 0.001));
            break;
        default: break;
    }
}

}  // namespace

void region_step(int32_t dt, RegionRecord* region) {
    if (!region) return;
    RegionRecord& r = *region;
    const RegionRecord* viewed = viewed_region();

    // First pass: search points, guided-weapon counts, SOS of what the player can see.
    int guided = 0, guided26 = 0, guided24 = 0;
    for (DynamicObject* o = r.objects; o; o = next_of(o)) {
        // Keeps where the craft stood before this frame's update; station_shot_pass takes it as
        // the start of the craft's path.
        o->search_point = o->prev_position;
        if (is_guided_weapon(o) && o->home && o->home->as_dynamic() && o->home->as_dynamic()->craft_slot < 0) {
            ++guided;
            // The type tested is the launcher's, not the weapon's; such weapons count in the total
            // as well.
            const int t = type_code(o->home);
            if (t == 26) ++guided26;
            if (t == 24) ++guided24;
        }
        if (&r == viewed) o->sos_refresh();
    }
    // Set or cleared afresh each step, before any weapons step reads it: 16 weapons clear the
    // flag, 17 set it. Launches made in the second pass count from the next step on.
    set_flag(r, kRegionManyGuided, guided > 16);
    set_flag(r, kRegionManyGuided26, guided26 > 8);
    set_flag(r, kRegionManyGuided24, guided24 > 4);

    // Second pass: the update of every object not held in tow.
    for (DynamicObject* o = r.objects; o; o = next_of(o)) {
        // One byte serves all objects; without the reset, one object's request would make the next
        // one fire.
        FireRequest = 0;
        if (!o->towed_by) {
            call_update(o, dt);
        } else {
            DynamicObject* tower = o->towed_by->as_dynamic();
            if (!(tower && tower->tow_linked())) {
                if (tower && tower->IsCommandCraft()) {
                    crew_message_post(8, text_lookup("ZQV88ITO"), "ZQV88ITO.WAV", nullptr, 500, 15, 4);
                }
                // The freed object misses its own update this step and gets it from the next one
                // on.
                o->towed_by = nullptr;
                game_log_printf("%s lost tractor lock\n", object_log_name(o));
                target_list_update(o);
            }
        }
        if (FireRequest) call_npc_weapons(o);
        if (o == PlayerCraft && Options.interactive) player_weapons_release(o);
    }

    shots_step(r, dt);
    if (!DisableCollisionDetect) call_collisions(r);
    // Purging waits until the passes above have finished walking the lists.
    region_purge(r, true);
    if (&r == external_camera_region()) camera_sweep(dt);
}

void regions_mark_for_step() {
    for (RegionRecord* r = region_live_head(); r; r = r->next_live) {
        if (r->items) {
            if (transition_sequence_running()) region_items_free(*r);
            else region_items_age(*r, Clock.frame_time);
        }
        // Last frame's marks go before new ones are set. projectile_move sets kRegionShots again
        // while shots are in flight.
        r->flags = static_cast<int16_t>(r->flags & ~(kRegionStep | kRegionWatched | kRegionShots));
        if (r->surface == 0 && !Options.quiet_world) r->flags |= kRegionStep;
    }
    if (PlayerCraft && PlayerCraft->region) PlayerCraft->region->flags |= kRegionStep | kRegionWatched;
    // The map's region is stepped but does not count as watched.
    if (TacOpsRegion) TacOpsRegion->flags |= kRegionStep;
    if (ViewTarget && ViewTarget->region) ViewTarget->region->flags |= kRegionStep | kRegionWatched;
}

void live_regions_step(int32_t dt) {
    // next_live is read after the step, so stepping a region must not unlink it from the live
    // list.
    for (RegionRecord* r = region_live_head(); r; r = r->next_live)
        if (r->flags & kRegionStep) {
            region_step(dt, r);
            anomaly_update(r, dt);  // the region's rifts age and release the craft that arrived
        }
}
