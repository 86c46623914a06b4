// Region change, the switch of the player's craft and the transition sequences.
#include "regions/transition.h"

#include <cmath>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "player/player.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "regions/script_handlers.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/steer_math.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/probes.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/terrain_ground.h"
#include "world/target_list.h"
#include "world/update.h"
#include "world/world_events.h"

using namespace steermath;

namespace {

TransitionState g_state;
TransitionHooks g_hooks;

// The course a planet entry interrupts: a body without a surface region takes nobody down, and
// the craft comes out of the sequence in the region it was in, back on this course.
struct InterruptedCourse {
    RegionRecord* region = nullptr;
    RegionObject* order_target = nullptr;
    RegionObject* selected_target = nullptr;
    uint8_t manoeuvre = 0;
    uint8_t autopilot_bits = 0;
    bool resume = false;  // set when the entry ended in space: the sequence's end takes it up
} g_course;

// True when o is still one of region r's objects or structures (o itself is not read before).
bool still_in(const RegionRecord* r, const RegionObject* o) {
    if (!r || !o) return false;
    for (const DynamicObject* x = r->objects; x; x = static_cast<const DynamicObject*>(x->next))
        if (x == o) return o->is_live();
    for (const StaticStructure& st : r->structures)
        if (st.object == o) return true;
    return false;
}


// The unit vector of v; a zero vector gives +X so that no geometry turns into NaN.
Vector3d unit_or_x(const Vector3d& v) { return unit_or(v, {1.0, 0.0, 0.0}); }

bool on_surface(const RegionRecord* r) { return r && r->surface != 0; }

// Where a towed object rides beside its tower after a region change: behind and below the tower
// at 30 degrees, at the sum of the two radii (the formation point, taken from the tower since
// the towed object's old place lies in the region left behind).
Vector3d tow_station(const DynamicObject& tower, const DynamicObject& towed) {
    const double d = static_cast<double>(tower.radius) + static_cast<double>(towed.radius);
    const Vector3d local{-0.866 * d, 0.0, -0.5 * d};
    Vector3d offset;
    vec3d_mul_matrix(offset, local, tower.placement.rot);
    return plus(tower.position, offset);
}

FleetCraftRecord* player_record() { return fleet_record(PlayerCraft); }

void hook_target_cycle() {
    if (g_hooks.target_cycle) g_hooks.target_cycle(0);
}

// Both target-list cursors start again.
void target_cursors_reset() { target_list_invalidate(); }

// The common end of sequences 1 to 3.
void common_end(FleetCraftRecord* c) {
    g_state.kind = kTransitionNone;
    ExternalCameraOn = 0;
    ViewTarget = nullptr;
    ExternalCameraMode = 1;
    if (c) {
        c->order_target_set(nullptr);
        c->selected_target = nullptr;
        c->target_trail = 0;
        ViewState = craft_view_state(*c);
    }
    target_cursors_reset();
    hook_target_cycle();
}

// After an entry that ended in space: the course and target the entry interrupted, where they
// are still there.
void course_resume(FleetCraftRecord* c) {
    const InterruptedCourse course = g_course;
    g_course = {};
    if (!c || !course.resume || c->region != course.region) return;
    if (still_in(c->region, course.selected_target)) c->selected_target = course.selected_target;
    if (still_in(c->region, course.order_target)) {
        c->order_target_set(course.order_target);
        c->manoeuvre = course.manoeuvre;
        c->autopilot_bits = course.autopilot_bits;
    } else {
        c->autopilot_bits &= static_cast<uint8_t>(~(kAutopilotEngaged | kAutopilotReviews));
    }
}

void sequence_start(int32_t kind, int32_t countdown) {
    g_state.kind = kind;
    g_state.countdown = countdown;
}

}  // namespace

TransitionState& transition_state() { return g_state; }
bool transition_sequence_running() { return g_state.kind != kTransitionNone; }
TransitionHooks& transition_hooks() { return g_hooks; }

std::string region_location_name(const RegionRecord& region) { return region_shown_name(&region); }

int craft_view_state(const DynamicObject& craft) {
    if (craft.IsCommandCraft()) return 0;
    if (craft.IsShuttleSlot()) return 12;
    if (craft.IsVehicleSlot()) return 18;
    if (craft.IsAlterEgoSlot()) return 24;
    return 6;
}

void craft_region_change(DynamicObject& o, const Vector3d& position, const Vector3d& look, RegionRecord* from,
                         RegionRecord* to) {
    // 1. Trail and the destination's models.
    o.trail_item = nullptr;
    if (to) region_load(to, 1, 1);
    // 2. The tactical map follows the object into its new region.
    if (ViewState == 32 && from && TacOpsRegion == from) {
        DynamicObject* followed = g_hooks.tacops_followed ? g_hooks.tacops_followed() : nullptr;
        if ((&o == PlayerCraft && !followed) || &o == followed) {
            TacOpsRegion = to;
            if (g_hooks.tacops_enter) g_hooks.tacops_enter(followed != &o ? 1 : 0);
        }
    }
    // 3. Patrol points, targets in the old region's scenery, the route gate.
    o.patrol_points_clear();
    auto structure_of_from = [from](const RegionObject* t) {
        return t && from && t->region == from && !t->is_dynamic();
    };
    if (structure_of_from(o.attack_target)) o.attack_target = nullptr;
    if (structure_of_from(o.order_target)) o.order_target_set(nullptr);
    o.route_gate = nullptr;
    // 4. A towed object goes along only when it is towed by o in the region o leaves; an object
    // leaving the region of the craft that tows it leaves the beam (a tow never reaches across
    // regions, and an object is moved only out of the list it is in).
    DynamicObject* towed = o.tow_target ? o.tow_target->as_dynamic() : nullptr;
    if (towed && (towed->towed_by != &o || towed->region != from)) towed = nullptr;
    if (DynamicObject* tower = o.towed_by ? o.towed_by->as_dynamic() : nullptr; tower && tower->region != to) {
        if (tower->tow_target == &o) tower->tow_target = nullptr;
        o.towed_by = nullptr;
    }
    // 5. Leaving.
    const char* name = object_name_long(&o);
    if (from) {
        if (!on_surface(from) && o.object_data) o.jump_countdown = o.object_data->jump_time + 1500;
        const std::string left = std::string(name) + " has left " + region_shown_name(from);
        game_log_above(1, "%s\n", left.c_str());
        if (to && !on_surface(from) && !on_surface(to)) probe_report(from, left.c_str());
        from->list_stamp = 0;  // the detection bonus is counted again
    }
    // 6. Entering.
    if (to) {
        trigger_region_entry_fire(&o, to->index);
        const std::string entered = std::string(name) + " has entered " + region_shown_name(to);
        game_log_above(1, "%s\n", entered.c_str());
        if (from && !on_surface(from) && !on_surface(to)) probe_report(to, entered.c_str());
        to->list_stamp = 0;
        o.attack_count = 0;
    }
    // 7.
    o.orbit_center = nullptr;
    // 8. Fleet craft bookkeeping.
    if (FleetCraftRecord* rec = fleet_record(&o)) {
        if (rec->IsCommandCraft() && to && gamer) gamer->SetCurrentLocation(region_location_name(*to));
        rec->region = to;
        const bool surface = on_surface(to);
        const bool other = rec->IsVehicleSlot() || rec->IsAlterEgoSlot() || rec->is_team || rec->is_person;
        rec->region_kind = !surface ? 2 : other ? 1 : 0;
        rec->selected_target = nullptr;
        rec->region_flags &= ~(7u << 10);
        rec->region_flags |= !surface ? (1u << 12) : other ? (1u << 10) : (1u << 11);
        rec->region_flags |= 0x7Fu << 16;
        const size_t locks = rec->IsCommandCraft() ? kCommandShipWeaponLocks : 1;
        for (size_t i = 0; i < locks && i < rec->weapon_locks.size(); ++i) WeaponLock::Clear(&rec->weapon_locks[i]);
        if (!surface) rec->hud_scheme = 3;
    }
    // 9. The object lists; the region change keeps every reference to o but its old list's.
    if (from) region_object_remove(*from, &o, false);
    if (to) region_object_insert(*to, &o, nullptr);
    // 10.
    if (o.wing_target && o.wing_target->region != to) o.wing_target = nullptr;
    // 11. Placed at position facing look, moving on at its old speed toward look.
    const double speed = vec3d_length(o.velocity);
    place_at(o, position, look);
    update_position = position;
    o.velocity = scaled(unit_or_x(minus(look, position)), speed);
    // 12. The towed object comes along to o's formation point; the beam lets go of anything
    // else it held, which stays behind.
    if (o.tow_target && o.tow_target != towed) {
        if (DynamicObject* held = o.tow_target->as_dynamic(); held && held->towed_by == &o) held->towed_by = nullptr;
        o.tow_target = nullptr;
    }
    if (towed) {
        craft_region_change(*towed, tow_station(o, *towed), look, from, to);
        o.tow_target = towed;
        towed->towed_by = &o;
        FleetCraftRecord* tower = fleet_record(&o);
        FleetCraftRecord* follower = fleet_record(towed);
        if (tower && follower) {
            follower->orbit_structure = tower->orbit_structure;
            follower->planet_position = tower->planet_position;
            follower->planet_exit_point = tower->planet_exit_point;
        }
    }
    // 13. A fighter rising from a surface into space says so.
    if (o.IsFighterSlot() && on_surface(from) && to && !on_surface(to))
        pilot_voice_message(o.craft_slot, text_lookup("PILOT_SPACEBOUND"));
    // 14.
    hostiles_scan(o);
    target_cursors_reset();
    hook_target_cycle();
}

void player_craft_switch(int slot) {
    TacOpsRegion = nullptr;
    if (!PlayerCraft || slot < 0 || slot >= kFleetCraftCount) return;
    FleetCraftRecord& n = fleet_craft(slot);
    if (n.in_service == 2) return;
    if (n.IsVehicleSlot() && n.in_service == 1 && !on_surface(n.region)) return;
    DynamicObject* previous = PlayerCraft;
    const int previous_view = ViewState;
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    if (slot == kSlotCommandCraft) {
        if (n.in_service == 0) return;
        PlayerCraft = &n;
    } else if (n.in_service == 5) {
        return;
    } else if (n.in_service == 1) {
        if (PlayerCraft == &n || command.in_service != 1) return;
        PlayerCraft = &n;
    } else {
        if (PlayerCraft != &command || slot > kSlotLastVehicle) return;
        if (!g_hooks.asset_launch || !g_hooks.asset_launch(&command, &n)) return;
        PlayerCraft = &n;
    }
    player_view_reset(previous, previous_view);
}

void player_view_reset(DynamicObject* previous, int previous_view) {
    FleetCraftRecord* c = player_record();
    if (!c) return;
    ViewState = craft_view_state(*c);
    // The view goes back to the cockpit: no weapon station stays manned behind it.
    c->view.turret_station = 0;
    if (c->IsCommandCraft()) c->look_around = 0;
    ExternalCameraOn = 0;
    ViewTarget = c->selected_target ? c->selected_target->as_dynamic() : nullptr;
    target_cursors_reset();
    hook_target_cycle();
    if (previous == c && previous_view == ViewState) return;
    if (previous && previous->region != c->region && g_hooks.planet_current_clear) g_hooks.planet_current_clear();
}

// The external camera of a planet entry or exit: behind and below the craft, a part of the way
// from s toward e, looking at the craft.
static void sequence_camera(FleetCraftRecord& c, const Vector3d& s, const Vector3d& e, int part) {
    const double r = c.radius;
    const Vector3d step = scaled(minus(e, s), 1.0 / part);
    FreeCameraPoint = {s.x + step.x - 4 * r, s.y + step.y, s.z + step.z - 8 * r};
    ExternalCameraOn = 1;
    ExternalCameraMode = 3;
    ViewTarget = &c;
}

// The craft flies from s to e at the speed under the sequence's autopilot, with no target.
static void sequence_fly(FleetCraftRecord& c, const Vector3d& s, const Vector3d& e, float speed) {
    c.thrust = speed;
    c.speed = speed;
    c.velocity = scaled(unit_or_x(minus(e, s)), speed);
    c.sequence_autopilot = 1;
    c.autopilot_destination = e;
    c.order_target_set(nullptr);
    c.target_entry = -1;
}

void planet_entry_start(const Vector3d& q) {
    FleetCraftRecord* c = player_record();
    if (!c) return;
    const Vector3d s = plus(q, scaled(unit_or_x(minus(c->position, q)), 250000.0));
    g_state.from = s;
    c->planet_exit_point = s;
    c->planet_position = q;
    // The path runs across the planet, square to the world's up; straight above or below the
    // planet the cross product vanishes and the path runs along +X.
    const Vector3d d = unit_or_x(minus(q, s));
    const Vector3d across{-d.y, d.x, 0.0};  // (0, 0, 1) x d
    const Vector3d e = plus(q, scaled(unit_or_x(across), 200000.0));
    g_state.to = e;
    g_course = {c->region, c->order_target, c->selected_target, c->manoeuvre, c->autopilot_bits};
    sequence_camera(*c, s, e, 50);
    place_at(*c, s, e);
    sequence_fly(*c, s, e, 1000.0f);
    sequence_start(kTransitionPlanetEntry, 7000);
    if (!c->IsShuttleSlot() && g_hooks.pta_engage) g_hooks.pta_engage(c);
    c->autopilot_bits |= kAutopilotEngaged;
    ViewState = 31;
    c->manoeuvre = kManWayFollow;
}

// Where the way up from a surface comes out, whichever way the craft came down: the body of the
// parent region whose surface it is, and a point in space beyond that body's reach. A planet
// entry or a planetfall leaves both, on the side the craft came in from; a craft that began its
// career on the surface, was loaded or launched there, or came by a jump has none of its own (or
// another body's): it comes out on the side of the parent region's first gate (else along +X).
static void surface_exit_ready(FleetCraftRecord& c, RegionRecord& parent, const RegionRecord* surface) {
    StaticStructure* body = nullptr;
    for (StaticStructure& s : parent.structures)
        if (s.kind >= kStructureBodyKind1 && s.kind <= kStructureBodyKind3 && s.object && !s.links.empty() &&
            s.links[0] == surface) {
            body = &s;
            break;
        }
    if (!body) return;
    c.orbit_structure = body;
    const Vector3d q = body->object->placement.position;
    const double reach = static_cast<double>(body->object->radius) + 100000.0 + c.radius;
    if (distance(c.planet_position, q) < 1.0 && distance(c.planet_exit_point, q) > reach) return;
    Vector3d out{1.0, 0.0, 0.0};
    for (const StaticStructure& s : parent.structures)
        if (s.is_jump_connection() && s.object) {
            out = unit_or_x(minus(s.object->placement.position, q));
            break;
        }
    c.planet_position = q;
    c.planet_exit_point = plus(q, scaled(out, 350000.0));
}

void planet_exit_start() {
    FleetCraftRecord* c = player_record();
    if (!c || !on_surface(c->region) || !c->region->parent) return;
    RegionRecord* surface = c->region;
    RegionRecord* parent = region_load(surface->parent, 1, 1);
    if (!parent) return;
    surface_exit_ready(*c, *parent, surface);
    const Vector3d s = plus(c->planet_position, scaled(unit_or_x(minus(c->planet_exit_point, c->planet_position)), 300000.0));
    const Vector3d e = c->planet_exit_point;
    g_state.from = s;
    g_state.to = e;
    if (g_hooks.terrain_planet_reset) g_hooks.terrain_planet_reset();
    craft_region_change(*c, s, e, surface, parent);
    sequence_camera(*c, s, e, 10);
    c->autopilot_bits |= kAutopilotEngaged;
    ViewState = 31;
    sequence_fly(*c, s, e, 500.0f);
    c->manoeuvre = kManWayFollow;
    sequence_start(kTransitionPlanetExit, 7000);
}

void planet_exit_answer() {
    FleetCraftRecord* c = player_record();
    if (!c || !gamer || !on_surface(c->region)) return;
    if (gamer->GameType == 0 || gamer->GameType == 2) planet_exit_start();
}

void own_craft_loss_start() {
    if (g_hooks.external_view_select) g_hooks.external_view_select(0, 3);
    else ExternalCameraMode = 3;
    CameraZoom *= 0.5f;
    g_state.zoom_step = CameraZoom * 0.25f;
    sequence_start(kTransitionOwnLoss, 8000);
}

void loss_sequence_start() {
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    if (command.in_service == 3) return;
    player_craft_switch(kSlotCommandCraft);
    if (g_hooks.external_view_select) g_hooks.external_view_select(0, 7);
    else ExternalCameraMode = 7;
    command.in_service = 3;
    sequence_start(kTransitionCommandLoss, 8000);
}

void launch_transition_start(int32_t countdown_ms) {
    // The run flies the craft straight out the way it faces, away from the station it left.
    if (FleetCraftRecord* c = player_record()) {
        c->autopilot_destination = plus(c->position, scaled(unit_or_x(column(c->placement, 0)), 1000000.0));
    }
    sequence_start(kTransitionLaunch, countdown_ms);
}

void transition_step(int32_t dt) {
    if (g_state.kind == kTransitionNone) return;
    // The view target of the sequences is the player's craft unless one was chosen.
    if (!ViewTarget && !PlayerCraft) {
        transition_end();
        return;
    }
    const Angle turn = static_cast<Angle>(static_cast<int64_t>(dt) * 65536);
    switch (g_state.kind) {
    case kTransitionLaunch:
        if (g_state.countdown < 5000) {
            CameraYaw = CameraPitch = CameraRoll = 0;
            ExternalCameraMode = 3;
        }
        break;
    case kTransitionOwnLoss:
        if (g_state.countdown < 6000) {
            CameraYaw -= 3 * turn;
            CameraPitch -= turn;
        }
        CameraZoom += g_state.zoom_step;
        break;
    case kTransitionCommandLoss:
        CameraYaw -= 3 * turn;
        CameraPitch -= turn;
        break;
    default: break;
    }
    if (g_state.countdown > 0) g_state.countdown -= dt;
    if (g_state.countdown <= 0) transition_end();
}

void transition_end() {
    g_state.countdown = 0;
    game_log_above(1, "transition sequence %d ends\n", static_cast<int>(g_state.kind));
    FleetCraftRecord* c = player_record();
    switch (g_state.kind) {
    case kTransitionPlanetEntry:
        planet_entry_finish();
        if (c) c->sequence_autopilot = 0;
        common_end(c);
        course_resume(c);
        return;
    case kTransitionPlanetExit:
        if (c) {
            c->prev_position = c->position = c->planet_exit_point;
            c->autopilot_bits &= static_cast<uint8_t>(~(kAutopilotEngaged | kAutopilotReviews));
            if (c->object_data) c->speed = static_cast<float>(c->object_data->max_thrust);
            c->sequence_autopilot = 0;
        }
        break;
    case kTransitionLaunch:
        if (c) {
            c->autopilot_bits = 0;
            c->set_speed = c->IsCommandCraft() ? 10 : 100;
        }
        break;
    case kTransitionOwnLoss:
        g_state.kind = kTransitionNone;
        if (c && c->in_service != 2) c->in_service = 0;
        if (g_hooks.crew_messages_free) g_hooks.crew_messages_free();
        return;
    case kTransitionCommandLoss:
        g_state.kind = kTransitionNone;
        fleet_craft(kSlotCommandCraft).in_service = 0;
        if (g_hooks.crew_messages_free) g_hooks.crew_messages_free();
        return;
    default:
        g_state.kind = kTransitionNone;
        return;
    }
    common_end(c);
}

void planet_entry_finish() {
    FleetCraftRecord* c = player_record();
    if (g_hooks.terrain_planet_reset) g_hooks.terrain_planet_reset();
    if (!c) return;
    RegionObject* planet = c->orbit_structure ? c->orbit_structure->object : nullptr;
    if (!c->planetfall(planet, 0, order_queue_find(*c)) && g_course.region && c->region == g_course.region) {
        // Nowhere to land: the craft stays in space, out of the atmosphere, and goes on.
        game_log_above(1, "planet entry: no surface, course kept\n");
        crew_message_post(0, text_lookup("TRANSIT_NO_SURFACE"), nullptr, nullptr, 1000, 15, 0);
        if (c->object_data) c->speed = static_cast<float>(c->object_data->cruise_speed);
        g_course.resume = true;
        return;
    }
    g_course = {};
    c->autopilot_bits &= static_cast<uint8_t>(~(kAutopilotEngaged | kAutopilotReviews));
    if (c->object_data) c->speed = static_cast<float>(c->object_data->cruise_speed);
    c->ground_height = -1.0f;
    world_voice_queue("ZQV6.WAV", 4000);
}
