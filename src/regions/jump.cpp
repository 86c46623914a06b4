// Hyperspace jumps, the proximity watch of the player's craft, the hyperspace drive and orbits.
#include "player/fleet_crew.h"
#include "regions/jump.h"

#include <cmath>
#include <string>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "core/view_state.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "regions/route.h"
#include "regions/transition.h"
#include "world/damage.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "world/info_services.h"
#include "world/dynamic.h"
#include "world/steer_math.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/target_list.h"
#include "world/probes.h"
#include "world/world_events.h"

using namespace steermath;

namespace {

// Time left until the next proximity message, shared by the black hole voice and the near and
// close messages, so one of them can hold back another.
int32_t g_cooldown = 0;
// Set just in the middle ring of a wormhole and cleared at the start of each proximity_watch.
int32_t g_wormhole_pull = 0;

bool on_surface(const RegionRecord* r) { return r && r->surface != 0; }
// Both range tests depend on the order of the structure kinds in their enum; a kind inserted
// between the end values would count as a body or a jump structure.
bool is_body(int16_t kind) { return kind >= kStructureBodyKind1 && kind <= kStructureBodyKind3; }
bool is_jump_structure(int16_t kind) { return kind >= kStructureGate && kind <= kStructureWormhole; }



// Within r of the origin: per component first, then by the squared length.
bool within(const Vector3d& d, double r) {
    if (std::fabs(d.x) > r || std::fabs(d.y) > r || std::fabs(d.z) > r) return false;
    return d.x * d.x + d.y * d.y + d.z * d.z <= r * r;
}

void say(int speaker, const char* key, const char* voice, int32_t ms) {
    crew_message_post(speaker, text_lookup(key), voice, nullptr, ms, 15, 0);
}

void say_text(int speaker, const std::string& text, const char* voice, int32_t ms) {
    crew_message_post(speaker, text.c_str(), voice, nullptr, ms, 15, 0);
}

// The region the player watches: the tactical map's, else the player's craft's.
RegionRecord* viewed_region() {
    if (TacOpsRegion) return TacOpsRegion;
    return PlayerCraft ? PlayerCraft->region : nullptr;
}

// The jump of a probe of the command craft: one jump more; at the end of its range it stops
// and calls for pickup.
void probe_jumped(DynamicObject* obj, RegionRecord* to) {
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    // jump_perform calls this for whatever craft jumped; an object that is in none of the probe
    // slots passes through unchanged.
    if (command.in_service == 0) return;
    for (ProbeSlot& slot : command.probe_slots) {
        if (slot.probe != obj) continue;
        world_voice_queue("ZQV17.WAV", 4000);
        obj->region = to;
        ++slot.spare;  // the slot's jump count
        const int range = probe_range(slot);
        // With a range of 3, two jumps leave the probe running and the third disables it. The
        // clamp keeps the count at 3 should it be moved again.
        if (slot.spare >= range) {
            slot.spare = range;
            obj->disabled = 1;
            obj->sos_arm();
            obj->manoeuvre = kManHalt;
            say(4, "ZQV82KNO", "ZQV82KNO.WAV", 500);
        }
        return;
    }
}

// The player's craft on a route: on to the next gate, or the route ends.
void route_continue(FleetCraftRecord& craft, RegionRecord* arrived) {
    // A negative destination means that no route is set.
    if (craft.dest_region_index < 0) return;
    if (arrived && craft.dest_region_index == arrived->index) {
        craft.dest_region_index = -1;
        return;
    }
    ++craft.route_hops;
    if (craft.route_follow == 1) craft.route_follow_hops = craft.route_hops;
    // The gate is worked out anew from the region reached, so the route carries on even after a
    // jump that was not part of it.
    craft.route_gate = route_first_gate(&craft, arrived, region_at(craft.dest_region_index));
    if (!craft.route_gate) {
        craft.dest_region_index = -1;
        return;
    }
    // proximity_watch jumps only through the selected target, so the next gate has to be selected
    // for the route to go on.
    craft.selected_target = craft.route_gate;
    craft.hud_focus = 1;  // the left display, whose focus keeps a gate selected
    craft.nav_mode = 1;
    craft.route_follow = 1;
    craft.manoeuvre = kManCollide;
}

void arrival_messages(RegionRecord* from, RegionRecord* to, bool structure) {
    if (to == from) {
        say(0, "TRANSIT_STILL_IN_OLD_REGION", "BEEP12.WAV", 1000);
        return;
    }
    // Each hook may be unset and is tested before the call. This one runs ahead of the arrival
    // messages posted below.
    if (TransitionHooks& h = transition_hooks(); h.crew_messages_free) h.crew_messages_free();
    if (structure && transition_hooks().stars_init) transition_hooks().stars_init();
    world_voice_queue("ZQV8.WAV", 2000);
    say(0, "ZQV82CNO", nullptr, 1000);
    // A missing name becomes an empty string, as building a std::string from null is undefined.
    say_text(0, std::string(to && to->system_name ? to->system_name : "") + "/" + region_shown_name(to) + "...", nullptr, 1000);
    say_text(0,
             std::string(text_lookup("TRANSIT_QUAD_PREFIX")) + " " + (to && to->quadrant_name ? to->quadrant_name : "") +
                 " " + text_lookup("TRANSIT_QUAD_POSTFIX"),
             nullptr, 1000);
}

// The three radii of a structure around the craft (inner, middle, outer).
struct Radii {
    double inner, middle, outer;
};
// The craft's own radius is included, so the results compare with the distance between centres. A
// body of radius 100000 and a craft of radius 50 give 150050, 175050 and 200050; another structure
// of radius 1000 gives 1550, 2550 and 4050.
Radii radii_of(int16_t kind, double big_r, double r) {
    if (is_body(kind))
        return {std::trunc(big_r + 50000 + r), std::trunc(big_r + 75000 + r), std::trunc(big_r + 100000 + r)};
    return {std::trunc(big_r + 500 + r), std::trunc(big_r + 1500 + r), std::trunc(big_r + 3000 + r)};
}

const char* close_key(int16_t kind) {
    switch (kind) {
    case kStructureGate: return "TRANSIT_CLOSE_TO_JUMPGATE";
    case kStructureFluxField: return "TRANSIT_CLOSE_TO_FLUXFIELD";
    case kStructureWormhole: return "TRANSIT_CLOSE_TO_WORMHOLE";
    default: return "TRANSIT_CLOSE_TO_PLANET";
    }
}

// Bodies do not come here: proximity_watch builds their text itself to add the name, which leaves
// the wormhole as the default.
const char* near_key(int16_t kind) {
    switch (kind) {
    case kStructureGate: return "TRANSIT_NEAR_TO_JUMPGATE";
    case kStructureFluxField: return "TRANSIT_NEAR_TO_FLUXFIELD";
    default: return "TRANSIT_NEAR_TO_WORMHOLE";
    }
}

// A black hole within its outer radius pulls the craft apart.
bool black_hole_hit(FleetCraftRecord& c, const StaticStructure& s) {
    const Radii r = radii_of(s.kind, s.object->radius, c.radius);
    if (!within(minus(s.object->placement.position, c.position), r.outer)) return false;
    dynamic_hit(&c, 100, nullptr, "blackhole", 1);
    // The hit is repeated on each call while the craft is within the radius; just the voice waits
    // for the cooldown. The true returned below ends the watch for that call.
    if (g_cooldown == 0) {
        world_voice_queue("ZQV7.WAV", 2000);
        g_cooldown = 3000;
    }
    return true;
}

}  // namespace

// The result points into the region's own structures, so it is valid only while that container
// stays unchanged.
StaticStructure* structure_of_object(RegionRecord* region, const RegionObject* obj) {
    if (!region || !obj) return nullptr;
    for (StaticStructure& s : region->structures)
        if (s.object == obj) return &s;
    return nullptr;
}

// Works out where a craft appears near structure i and the point it faces. An index out of range
// picks a structure at random, which callers use when they have no particular one. A null region
// or one without structures gives the origin, facing along +X.
void jump_arrival_point(RegionObject& obj, RegionRecord* region, int i, Vector3d& position, Vector3d& look) {
    const int count = region ? static_cast<int>(region->structures.size()) : 0;
    if (count == 0) {
        position = {0, 0, 0};
        look = {10000000.0, 0, 0};
        return;
    }
    if (i < 0 || i >= count) i = kvl::rand() % count;
    const StaticStructure& s = region->structures[static_cast<size_t>(i)];
    const RegionObject* body = s.object;
    const Vector3d b = body ? body->placement.position : s.position;
    // For a body of radius 100000 and a craft of radius 50 the distance is 500050 to 700049; near
    // any other structure 15000 to 29999 is added instead. That is beyond the outer radius of
    // radii_of, so an arrival does not set off the proximity watch of this structure.
    const int32_t r = static_cast<int32_t>((body ? body->radius : 0.0f) + obj.radius) +
                      (is_body(s.kind) ? 400000 + kvl::rand() % 200000 : 15000 + kvl::rand() % 15000);
    // The sideways parts are each below half of r, which varies the spot without bringing it
    // nearer than r. As r is at least 15000, the remainder never divides by zero.
    Vector3d offset{static_cast<double>(r), (kvl::rand() % r) / 2.0, (kvl::rand() % r) / 2.0};
    if (body) {
        Vector3d turned;
        // The offset is turned with the body, so the side of arrival follows the body's
        // orientation.
        vec3d_mul_matrix(turned, offset, body->placement.rot);
        offset = turned;
    }
    position = {b.x + offset.x, b.y + offset.y, b.z + offset.z};
    // The look point lies twice as far out on the same line, so the craft faces away from the
    // structure: an offset of 20000 along X puts it at 20000, looking at 40000.
    look = {position.x + offset.x, position.y + offset.y, position.z + offset.z};
}

// Moves obj to the region chosen by s or, without a structure, by name; with neither it goes to
// "nulspace". A structure without links leaves it where it is. Probe counting and the screen flash
// serve any craft, while the route and the messages after them are for the player's craft alone.
void jump_perform(DynamicObject* obj, StaticStructure* s, const char* name) {
    if (!obj) return;
    RegionRecord* from = obj->region;
    if (s && s->links.empty()) return;
    RegionRecord* to = nullptr;
    if (s) {
        // Gates and wormholes take their first link. A flux field with three links picks one of
        // them at random; with a single link it falls through to the home region, as do the
        // remaining kinds.
        if (s->kind == kStructureGate || s->kind == kStructureWormhole) to = s->links[0];
        else if (s->kind == kStructureFluxField && s->links.size() > 1)
            to = s->links[static_cast<size_t>(kvl::rand()) % s->links.size()];
        else to = obj->home_region;
    } else {
        to = region_find_by_name(name ? name : "nulspace");
    }
    if (!to) {
        // A name that names no region (or a craft without a home region) goes nowhere.
        game_log_printf("%s: no region %s to jump to\n", object_name_long(obj), name ? name : "(home)");
        return;
    }
    // The search for the arrival structure reads the structures of this region, so it is loaded
    // first.
    region_load(to, 1, 1);
    int arrival = -1;
    if (s) {
        // The far end is the first structure with the same pair number. The starting value is one
        // past the last index, so without a match jump_arrival_point picks at random.
        arrival = static_cast<int>(to->structures.size());
        for (size_t k = 0; k < to->structures.size(); ++k)
            if (to->structures[k].pair_number == s->pair_number) {
                arrival = static_cast<int>(k);
                break;
            }
    }
    Vector3d position, look;
    jump_arrival_point(*obj, to, arrival, position, look);
    craft_region_change(*obj, position, look, from, to);
    probe_jumped(obj, to);
    // The flash shows only when the jump starts or ends in the region the player is watching.
    if (s && (from == viewed_region() || to == viewed_region()))
        world_screen_flash(s->kind == kStructureGate ? 1 : s->kind == kStructureFluxField ? 2 : 3);
    if (obj != PlayerCraft) return;
    FleetCraftRecord* craft = fleet_record(obj);
    if (craft) route_continue(*craft, to);
    // Neither a structure nor a name means that the craft strayed too far out, which has messages
    // of its own.
    if (s || name) {
        arrival_messages(from, to, s != nullptr);
    } else {
        world_voice_queue("ZQV15.WAV", 2000);
        crew_message_post(2, text_lookup("TRANSIT_IN_NULLSPACE1"), "ZQV81TFO.WAV", nullptr, 750, 15, 0);
        crew_message_post(2, text_lookup("TRANSIT_IN_NULLSPACE2"), nullptr, nullptr, 750, 15, 0);
    }
}

void proximity_cooldown_tick(int32_t dt) {
    g_cooldown -= dt;
    // Clamped to exactly 0, because black_hole_hit tests for equality with it.
    if (g_cooldown < 0) g_cooldown = 0;
}
int32_t proximity_cooldown() { return g_cooldown; }
// The pull lasts the frame that set it: none while a transition runs (the watch is not run then).
int32_t wormhole_pull() { return transition_sequence_running() ? 0 : g_wormhole_pull; }

// Handles at most one structure per call: the first in the list whose outer radius holds the craft
// ends the scan, unless its kind is skipped. The pull is cleared before any early return, so none
// is left over once the craft is out of the ring.
void proximity_watch() {
    g_wormhole_pull = 0;
    FleetCraftRecord* c = fleet_record(PlayerCraft);
    if (!c || !c->region || c->anomaly) return;
    const double from_origin = vec3d_length(c->position);
    if (on_surface(c->region)) {
        // On a surface no structure is watched; the craft can just leave, by climbing above 45720
        // or straying too far from the origin, and only in game types 0 and 2.
        if (gamer && (gamer->GameType == 0 || gamer->GameType == 2) &&
            (c->position.z > 45720.0 || from_origin > kStrayDistance))
            planet_exit_start();
        return;
    }
    if (from_origin > kStrayDistance) {
        jump_perform(c, nullptr, nullptr);
        return;
    }
    for (StaticStructure& s : c->region->structures) {
        if (!s.object || s.kind == 0 || s.kind == kStructureIgnored) continue;
        if (s.kind == kStructureBlackHole) {
            if (black_hole_hit(*c, s)) return;
            continue;
        }
        // Only bodies and jump structures are watched: a station or a debris field is no planet
        // to enter, and a craft launched from a station starts inside its radius.
        if (!is_body(s.kind) && !is_jump_structure(s.kind)) continue;
        const Radii r = radii_of(s.kind, s.object->radius, c->radius);
        const Vector3d d = minus(s.object->placement.position, c->position);
        if (!within(d, r.outer)) continue;
        // Set before the rings are told apart, so it holds even while the cooldown keeps the
        // messages silent.
        if (is_body(s.kind)) c->orbit_structure = &s;
        const double dist = vec3d_length(d);
        if (dist <= r.inner) {
            if (is_jump_structure(s.kind)) {
                // Being inside the inner radius is not enough: the structure must be selected and
                // the jump armed. Otherwise the craft passes through with no message.
                if (c->selected_target == s.object && c->jump_armed() == 1) jump_perform(c, &s, nullptr);
            } else if (c->orbit_state == 0) {
                // Reached only with orbit_state 0, so a craft that is requesting, holding or
                // leaving an orbit is not taken into the planet.
                if (c->IsAlterEgoSlot()) player_crew_lost(0);
                else {
                    game_log_above(1, "planet entry at %.0f (inner radius %.0f, body radius %.0f)\n", dist, r.inner,
                                   static_cast<double>(s.object->radius));
                    planet_entry_start(s.object->placement.position);
                }
            }
        } else if (dist <= r.middle) {
            // The pull grows towards the centre: 300 at a distance of 5000, 360 at 2000. It is set
            // ahead of the cooldown test, so it works even when the message is held back.
            if (s.kind == kStructureWormhole) g_wormhole_pull = static_cast<int32_t>((20000 - dist) / 50);
            if (g_cooldown > 0) return;
            say(0, close_key(s.kind), nullptr, 1000);
            g_cooldown = 5000;
        } else {
            // The outer message comes once per structure, while the closer one above repeats after
            // each cooldown. A running cooldown only delays it, since announced is not set yet.
            if (g_cooldown > 0 || s.announced) return;
            s.announced = 1;
            if (is_body(s.kind)) {
                if (c->orbit_state == 0) {
                    const char* key = s.kind == kStructureMoon ? "TRANSIT_NEAR_TO_MOON" : "TRANSIT_NEAR_TO_PLANET";
                    say_text(0, std::string(text_lookup(key)) + " " + (s.name ? s.name : ""), nullptr, 1000);
                }
            } else {
                say(4, near_key(s.kind), nullptr, 1000);
            }
            g_cooldown = 5000;
        }
        // The scan has to end here, as a jump may have moved the craft out of the region whose
        // structures are being walked.
        return;
    }
}

const char* hsd_nav_point() { return gamer ? gamer->HsdNavPoint.c_str() : ""; }

// Each condition that fails posts its own message and returns before anything has changed, so
// their order decides which one the player hears first.
void hsd_jump_command() {
    FleetCraftRecord* c = fleet_record(PlayerCraft);
    if (!c || !c->IsCommandCraft() || !gamer || gamer->Stock[kItemHyperspaceDrive] == 0) {
        say(0, "TRANSIT_MISSING_HSD", nullptr, 500);
        return;
    }
    const CrewMember* nav = gamer->Crew[kCrewOfficers + 4].get();
    if (!nav || !nav->IsPresent()) {
        crew_message_post(0, "No Navigations Officer aboard", nullptr, nullptr, 500, 15, 0);
        return;
    }
    if (nav->GetDuty() != DUTY_ON_STATION) {
        say(0, "TRANSIT_NO_OFFSTATION", nullptr, 500);
        return;
    }
    const CrewMember* engineer = gamer->Crew[kCrewOfficers + 7].get();
    if (!engineer || !engineer->IsPresent()) {
        crew_message_post(0, "No Research Engineer aboard", nullptr, nullptr, 500, 15, 0);
        return;
    }
    if (engineer->GetDuty() != DUTY_ON_STATION) {
        say(0, "TRANSIT_RE_OFFSTATION", nullptr, 500);
        return;
    }
    // A skill of 74 is refused, 75 is enough.
    if (engineer->GetSkill() < 75) {
        say(7, "ZQV98XRE", "ZQV98XRE.WAV", 500);
        return;
    }
    if (gamer->HsdNavPoint.empty()) {
        say(4, "TRANSIT_HSD_NOT_SET", "BEEP12.WAV", 1100);
        return;
    }
    if (transition_hooks().cloak_disengage) transition_hooks().cloak_disengage(c);
    // The region looked up is the nav point's name with a Z added: "AB" leads to "ABZ". The nav
    // point is cleared afterwards, so each jump needs it set again.
    const std::string target = gamer->HsdNavPoint + "Z";
    jump_perform(c, nullptr, target.c_str());
    gamer->HsdNavPoint.clear();
    shields_drop(c);
    say(4, "ZQV82PNO", "ZQV82PNO.WAV", 2000);
}

// Works only while the game log is open, and leaves out the distance and arming tests of
// proximity_watch.
void debug_jump() {
    FleetCraftRecord* c = fleet_record(PlayerCraft);
    if (!c || !c->selected_target || !game_log()) return;
    StaticStructure* s = structure_of_object(c->region, c->selected_target);
    if (s && is_jump_structure(s->kind)) jump_perform(c, s, nullptr);
}

// Starts or ends an orbit, depending on the current state. 0 is out of orbit, 1 requested, 2
// fixed, 3 leaving; this sets 1 or 3, and orbit_reached turns them into 2 or 0.
void orbit_request() {
    FleetCraftRecord* c = fleet_record(PlayerCraft);
    if (!c) return;
    RegionObject* centre = c->selected_target;
    if (c->orbit_state != 0) {
        if (!centre) return;
        c->order_target_set(c);
        c->orbit_center = centre;
        c->orbit_state = 3;
        c->autopilot = kAutoFollow;
        // The exit point lies on the line from the centre through the craft; if both are in the
        // same place, +X is used.
        const Vector3d out = unit_or(minus(c->position, centre->position), {1.0, 0.0, 0.0});
        c->orbit_point = {centre->position.x + out.x * 15000.0, centre->position.y + out.y * 15000.0,
                          centre->position.z + out.z * 15000.0};
        game_log_above(1, "orbit state 3: leaving the orbit\n");
        return;
    }
    const StaticStructure* s = structure_of_object(c->region, centre);
    if (!s || !is_body(s->kind)) return;
    c->order_target_set(c);
    c->orbit_center = centre;
    c->orbit_radius = 350000;
    c->orbit_state = 1;
    c->autopilot = kAutoFollow;
    c->autopilot_bits |= kAutopilotEngaged;
    c->thrust = 0.4f;
    // Square to the way in and to the world's up; straight above or below the planet the
    // cross product vanishes and the point lies along +X.
    const Vector3d in = unit_or(minus(centre->position, c->position), {0.0, 0.0, 1.0});
    // The point stays level with the centre: a craft coming in along +X gets (0, 1, 0), so its
    // orbit point lies 6000 from the centre along +Y.
    const Vector3d across = unit_or({-0.99999 * in.y, 0.99999 * in.x, 0.0}, {1.0, 0.0, 0.0});
    c->orbit_point = {centre->position.x + across.x * 6000.0, centre->position.y + across.y * 6000.0,
                      centre->position.z + across.z * 6000.0};
    game_log_above(1, "orbit state 1: orbit requested\n");
}

void orbit_reached(DynamicObject& obj) {
    if (obj.craft_slot < 0 || obj.craft_slot > kSlotLastFighter) return;
    FleetCraftRecord* rec = fleet_record(&obj);
    const FleetCraftRecord* player = fleet_record(PlayerCraft);
    if (!rec) return;
    // The state of the player's craft decides for the other craft too, so they enter the fixed
    // orbit along with it.
    if (player && player->orbit_state == 1) {
        rec->orbit_state = 2;
        if (&obj == PlayerCraft) {
            crew_message_post(2, text_lookup("ZQV81LFO"), "ZQV81LFO.WAV", nullptr, 1000, 15, 0);
            world_voice_queue("ZQV26.WAV", 10000);
        }
        obj.autopilot = kAutoFixedOrbit;
        game_log_above(1, "orbit state 2: fixed orbit (craft slot %d)\n", obj.craft_slot);
        return;
    }
    rec->orbit_state = 0;
    game_log_above(1, "orbit state 0: out of orbit (craft slot %d)\n", obj.craft_slot);
    if (&obj == PlayerCraft) crew_message_post(2, text_lookup("ZQV81MFO"), nullptr, nullptr, 500, 15, 0);
    obj.autopilot = kAutoFollow;
    obj.orbit_center = nullptr;
}
