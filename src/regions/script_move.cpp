/*
 * Puts a scripted craft into the world from its script's placement instruction, then walks the
 * movement instructions behind it and turns them into orders. script_start_place scans the script
 * once and leaves two pointers into its bytes on the object: script_first_handler and script_move.
 * script_route_advance continues from script_move and returns at once when it is null, so the
 * placement has to run first. Both resolve the ids in the operands through script_object_find,
 * which searches the owner's region before the live ones. Operands are read at fixed byte offsets
 * from the instruction.
 */
#include "regions/script_move.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "platform/bytes.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "regions/script_code.h"
#include "regions/script_handlers.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/model_group.h"
#include "world/objects.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/transition.h"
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
#include "world/probes.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"

namespace {

// Operands follow one-byte opcodes and so sit at unaligned offsets. The cast restores the sign:
// bytes FF FF read as -1.
int16_t i16_at(const uint8_t* p) { return static_cast<int16_t>(plat::le16(p)); }
int32_t i32_at(const uint8_t* p) { return static_cast<int32_t>(plat::le32(p)); }
// Copies the bit pattern with memcpy, because reading an integer through a float pointer would
// break the aliasing rules.
float f32_at(const uint8_t* p) {
    const uint32_t v = plat::le32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

Vector3d plus(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

const uint8_t* script_end(const DynamicObject& o) { return o.script.data() + o.script.size(); }

bool matches(const DynamicObject& owner, const DynamicObject& d, int id) { return script_id_match(&owner, &d, id); }

// The region's own list is searched before its group's list and the first match wins. Objects that
// are not dynamic are passed over, and a null region gives null.
DynamicObject* find_in(RegionRecord* r, const DynamicObject& owner, int id) {
    if (!r) return nullptr;
    for (RegionObject* o = r->objects; o; o = o->next)
        if (DynamicObject* d = o->as_dynamic(); d && matches(owner, *d, id)) return d;
    if (r->group)
        for (RegionObject* o = r->group->objects; o; o = o->next)
            if (DynamicObject* d = o->as_dynamic(); d && matches(owner, *d, id)) return d;
    return nullptr;
}

// A region owns the ids from structure_base upwards: with base 100 and count 5, id 103 is slot 3
// and id 105 is outside. The slot is also held against the vector's size, so a count larger than
// the vector cannot index past it.
RegionObject* structure_in(RegionRecord* r, int id) {
    if (!r) return nullptr;
    const int slot = id - r->structure_base;
    if (slot < 0 || slot >= r->structure_count || slot >= static_cast<int>(r->structures.size())) return nullptr;
    return r->structures[static_cast<size_t>(slot)].object;
}

// An object without object data gets speed 0, here and in cruise_speed.
float top_speed(const DynamicObject& o) { return o.object_data ? static_cast<float>(o.object_data->max_thrust) : 0.0f; }
float cruise_speed(const DynamicObject& o) { return o.object_data ? static_cast<float>(o.object_data->cruise_speed) : 0.0f; }

// Orbit about the centre (placement kind 10 and movement step 10). The centre is also the order
// target: the orbit manoeuvre halts without one, and a standing order of another kind would steer
// the craft away from the circle.
void orbit_set(DynamicObject& o, RegionObject* centre, const uint8_t* p) {
    o.order_target_set(centre);
    o.order = kOrderStandardOrbit;
    // p stands on the centre's id: radius at 2, thrust at 6, the two turn steps at 10 and 12. That
    // is 14 operand bytes.
    o.thrust = static_cast<float>(i32_at(p + 6));
    o.turn_step[0] = i16_at(p + 10);
    o.turn_step[1] = i16_at(p + 12);
    o.orbit_center = centre;
    o.orbit_radius = i32_at(p + 2);
    // The first orbit point lies on the centre's +y side, the same spot where placement kind 10
    // puts the craft.
    if (centre) o.orbit_point = plus(centre->position, {0.0, static_cast<double>(o.orbit_radius), 0.0});
    o.autopilot = kAutoFixedOrbit;
    o.manoeuvre = kManOrbit;
}

void targets_clear(DynamicObject& o) {
    o.order_target_set(nullptr);
    o.attack_target = nullptr;
}

}  // namespace

// Id 0 gives null without a log line, so callers can use it for "no object". A negative id fits
// none of the ranges and ends as a logged miss, and so does a named slot such as the leader when
// it is empty.
RegionObject* script_object_find(DynamicObject* owner, int id) {
    if (!owner || id == 0) return nullptr;
    RegionObject* found = nullptr;
    switch (id) {
    case 4096: found = owner; break;
    case 4113: found = owner->home; break;
    case 4114: found = owner->leader; break;
    case 4115: found = owner->order_target; break;
    case 4116: found = script_detected(); break;
    default:
        // The live-region loop stops at the first hit, so a structure in the owner's region wins
        // over those elsewhere.
        if (id >= 1 && id <= 2047) {
            found = structure_in(owner->region, id);
            for (RegionRecord* r = region_live_head(); r && !found; r = r->next_live) found = structure_in(r, id);
        } else if (id >= 2048) {
            // Ids above 4095 that have no case of their own also come here; script_id_match
            // decides what they fit. The loop leaves out the owner's region because it has just
            // been searched.
            found = find_in(owner->region, *owner, id);
            for (RegionRecord* r = region_live_head(); r && !found; r = r->next_live)
                if (r != owner->region) found = find_in(r, *owner, id);
        }
        break;
    }
    if (!found) game_log_printf("SCRIPT ERROR: %s failed to locate id %d\n", object_name_long(owner), id);
    return found;
}

Vector3d region_spawn_point(RegionRecord& region) {
    if (region.structure_count <= 0 || region.structures.empty()) return {0.0, 0.0, 0.0};
    // The smaller of the stored count and the vector's size bounds the pick. The test above rules
    // out 0, which would make the modulo undefined.
    const size_t n = std::min<size_t>(static_cast<size_t>(region.structure_count), region.structures.size());
    const StaticStructure& s = region.structures[static_cast<size_t>(kvl::rand()) % n];
    const float r = s.object ? s.object->radius : 0.0f;
    const Vector3d at = s.object ? s.object->position : s.position;
    const bool body = s.kind >= kStructureBodyKind1 && s.kind <= kStructureBodyKind3;
    return plus(at, body ? random_offset_vector(2 * r, 4 * r, 100) : random_offset_vector(10 * r, 50 * r, 100));
}

// Resets what an earlier placement left, scans the script, places the object by kind and finally
// decides whether it is held. When an anchor, centre or leader is not found, only the placing is
// dropped: the hold time is already read and still takes effect.
void script_start_place(DynamicObject* object) {
    if (!object || object->script.empty()) return;
    DynamicObject& o = *object;
    o.flags &= ~kFlagScriptActive;
    o.state_bits &= static_cast<uint8_t>(~kStatePlaced);
    o.script_first_handler = nullptr;
    o.script_move = nullptr;
    const uint8_t* end = script_end(o);
    // The first guard and the first placement count; later ones are ignored. The scan covers the
    // whole script, so the two may stand in either order.
    for (const uint8_t* p = o.script.data(); p; p = script_instruction_next(p, end)) {
        if (*p == kScriptGuard && !o.script_first_handler) o.script_first_handler = p;
        if (*p == kScriptPlace && !o.script_move) o.script_move = p;
    }
    const uint8_t* p = o.script_move;
    const size_t size = p ? script_instruction_size(p, static_cast<size_t>(end - p)) : 0;
    // Six bytes are the opcode, the four-byte hold time and the kind byte, the least that can be
    // read before the switch.
    if (p && size >= 6) {
        o.hold_time = i32_at(p + 1);
        const uint8_t* a = p + 6;  // operands after the kind byte
        switch (p[5]) {
        case 8: {
            RegionObject* anchor = script_object_find(&o, i16_at(a));
            if (!anchor) break;
            // Radii of 100 and 20 with operand 3 give 120 + 500..999 + 3000, so 3620 to 4119. The
            // product is formed in 64 bits and clamped so that the sum still fits 32 bits.
            const int32_t total = static_cast<int32_t>(anchor->radius + o.radius) + kvl::rand() % 500 + 500 +
                                  static_cast<int32_t>(std::clamp<int64_t>(int64_t{1000} * i32_at(a + 2), -1000000000, 1000000000));
            // A negative operand can make the total zero or less, and a modulo by 0 is undefined,
            // hence the floor of 1. The sideways parts stay below half the forward distance.
            const int32_t half = std::max(1, total / 2);
            const Vector3d local{static_cast<double>(total), static_cast<double>(kvl::rand() % half),
                                 static_cast<double>(kvl::rand() % half)};
            const Vector3d offset = placement_apply(anchor->placement, local);
            const Vector3d at = plus(anchor->position, offset);
            const int16_t pursuit_id = i16_at(a + 6);
            RegionObject* pursuit = pursuit_id ? script_object_find(&o, pursuit_id) : nullptr;
            // Without a pursuit target the second point lies beyond the craft on the line from the
            // anchor.
            place_at(o, at, pursuit ? pursuit->position : plus(at, offset));
            o.manoeuvre = pursuit ? kManPursue : kManWayFollow;
            o.autopilot = kAutoFollow;
            targets_clear(o);
            o.state_bits |= kStatePlaced;
            break;
        }
        case 9: {
            RegionRecord* map = region_at(i16_at(a));
            Vector3d centre{0.0, 0.0, 0.0};
            const char* name = script_string(i16_at(a + 2));
            const auto find = script_services().terrain_object_centre;
            // Without the terrain object the placement counts from the map's origin.
            if (!find || !find(map, name, centre))
                game_log_printf("terrain object %s of %s not found\n", name, map && map->name ? map->name : "");
            const int32_t height = i32_at(a + 12);
            // The height operand is an integer scaled by 0.3048, so 1000 adds 304.8 to z, while
            // the two float operands are added as they are.
            const Vector3d at{centre.x + f32_at(a + 4), centre.y + f32_at(a + 8), centre.z + height * 0.3048};
            place_at(o, at, plus(at, {1.0, 0.0, 0.0}));
            // The 16-bit operand moves to the upper half of the angle: 0x4000 becomes 0x40000000.
            // The shift is done unsigned so that negative operands are well defined.
            placement_rotate_z(o.placement, static_cast<Angle>(static_cast<uint32_t>(i16_at(a + 16)) << 16));
            order_halt(&o);
            // Read after the rotation, so the velocity follows the turned heading.
            const Vector3d forward = placement_column(o.placement, 0);
            const double v = cruise_speed(o);
            o.velocity = {forward.x * v, forward.y * v, forward.z * v};
            o.state_bits |= kStatePlaced;
            break;
        }
        case 10: {
            RegionObject* centre = script_object_find(&o, i16_at(a));
            if (!centre) break;
            const Vector3d at = plus(centre->position, {0.0, static_cast<double>(i32_at(a + 2)), 0.0});
            // The craft stands on the centre's +y side, so a point along +x is tangent to the
            // circle.
            place_at(o, at, plus(at, {1024.0, 0.0, 0.0}));
            orbit_set(o, centre, a);
            break;
        }
        case 11: {
            const Vector3d offset = random_offset_vector(65536.0f, 3145727.0f, 65536);
            // The random offset is added to a spawn point near a structure, or to the origin when
            // the object has no region.
            const Vector3d at = plus(o.region ? region_spawn_point(*o.region) : Vector3d{0.0, 0.0, 0.0}, offset);
            place_at(o, at, offset);
            o.autopilot = kAutoFollow;
            targets_clear(o);
            o.state_bits |= kStatePlaced;
            break;
        }
        case 12: {
            RegionObject* leader = script_object_find(&o, i16_at(a));
            if (!leader) break;
            // The operand is the gap between the two hulls: 200 with radii 30 and 50 gives 280
            // between the centres.
            const double distance = i32_at(a + 2) + o.radius + leader->radius;
            // One unit is almost a twelfth of a turn. A value of 3 gives 0x3FFF0000, just under a
            // quarter turn, so the offset lies almost wholly along y.
            const double turn = static_cast<double>(static_cast<uint32_t>(a[6] * 0x15550000u)) / 4294967296.0;
            const Vector3d local{distance * std::cos(turn * 2 * M_PI), distance * std::sin(turn * 2 * M_PI), 0.0};
            // Stored in the leader's own axes, before the rotation into the world.
            o.formation_offset = local;
            const Vector3d at = plus(leader->position, placement_apply(leader->placement, local));
            place_at(o, at, plus(at, placement_column(leader->placement, 0)));
            o.leader = leader;
            o.order_target_set(leader);
            o.wing_target = leader;
            o.speed = top_speed(o);
            o.order = kOrderEscort;
            o.manoeuvre = kManEscort;
            o.autopilot = kAutoFollow;
            break;
        }
        default:
            break;
        }
    }
    // A non-zero hold time keeps the object out of play; otherwise it counts as started at once.
    if (o.hold_time != 0) o.life_state = kLifeHeld;
    else o.flags |= kFlagScriptActive;
}

// At the end of the program script_move stays on the last step, so further calls return without
// repeating an order.
void script_route_advance(DynamicObject* object) {
    if (!object || !object->script_move || object->script.empty()) return;
    DynamicObject& o = *object;
    const uint8_t* end = script_end(o);
    // A pointer outside the present script bytes is dropped, not followed.
    if (o.script_move < o.script.data() || o.script_move >= end) {
        o.script_move = nullptr;
        return;
    }
    const uint8_t* next = script_instruction_next(o.script_move, end);
    if (!next || *next == kScriptMoveEnd || *next == kScriptGuard) return;
    o.script_move = next;
    o.route_step = 0;
    const size_t size = script_instruction_size(next, static_cast<size_t>(end - next));
    const uint8_t* a = next + 1;
    switch (*next) {
    case 10:
        // The opcode and the 14 operand bytes that orbit_set reads.
        if (size >= 15)
            if (RegionObject* centre = script_object_find(&o, i16_at(a))) orbit_set(o, centre, a);
        break;
    // All three intercept. 15 and 16 drop the old order target first, and 16 raises the speed
    // after the order, so that the order cannot overwrite it.
    case 14: case 15: case 16:
        if (RegionObject* t = script_object_find(&o, i16_at(a))) {
            if (*next != 14) o.order_target_set(nullptr);
            order_intercept(&o, t);
            if (*next == 16) o.speed = top_speed(o);
        }
        break;
    case 17:
        if (RegionObject* t = script_object_find(&o, i16_at(a))) order_fly_to(&o, t, i32_at(a + 2), 0);
        break;
    case 18:
        order_leave(&o, i16_at(a));
        break;
    // A step with another opcode becomes the current one without giving an order.
    default:
        break;
    }
    // The order setters drop a script's movement when the player gives an order; here the step
    // is the script's own.
    o.script_move = next;
}
