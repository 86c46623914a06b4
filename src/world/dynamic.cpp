/*
 * Provides the shared groundwork for region objects and dynamic objects: names for their orders,
 * queries on crew, tow and targets, and the saved-game images of their records. The same field
 * walk serves writing and reading, so the layout is set in one place. Pointers only hold their
 * place in an image; on reading, the scalars go into a fresh record that takes over the pointers
 * and arrays of the live object. The counts read are checked before anything is moved, then the
 * arrays are sized to them. The tow and SOS queries work as a set: a tow counts only when both
 * ends agree, and it can renew a running countdown.
 */
#include "world/dynamic.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "regions/region.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "regions/transition.h"
#include "world/fleet_craft.h"
#include "world/model_group.h"
#include "world/objects.h"

// ---- Vocabularies ----

namespace {

// Indexed by the order number, so the sequence must match the order codes, and the size must match
// the bound in order_kind_name.
const char* const kOrderNames[30] = {
    "DOCK",           "STRIKE",           "CAPTURE",         "ESCORT",       "SAD",
    "SEAD",           "CAP",              "PATROL",          "LAY",          "SWEEP",
    "SAR",            "RECOVER",          "HOLD",            "FLYTO",        "JUMP",
    "STANDARD ORBIT", "ENTER ATMOSPHERE", "OTS TARGET LOCK", "UNKNOWN",      "GET DRONE",
    "GET TEAM",       "GET OC",           "DEPLOY CARGO",    "DEPLOY DRONE", "DEPLOY TEAM",
    "DEPLOY OC",      "LEAVE",            "TOW",             "NONE",         "BAIL OUT",
};

const char* const kManoeuvreNames[26] = {
    "DRIFT",         "BREAK",        "COLLIDE",         "ENTER ORBIT",      "ORBIT",
    "ESCORT",        "WAYFOLLOW",    "PURSUE",          "TARGET SEARCH",    "LEAVE PLANET",
    "DEPLOY TEAM",   "LEVEL OUT",    "BEAM UP",         "BEAM DOWN",        "HALT",
    "LAND",          "WAIT",         "TAKEOFF",         "WALK AHEAD",       "WALK PAUSE",
    "WALK TURN LEFT", "WALK TURN RIGHT", "WALK REV BACK", "WALK REV LEFT",   "WALK REV RIGHT",
    "LANDING OPS",
};

// Padded with blanks to 13 characters, as is the fallback in autopilot_name; the last name is
// longer, at 15.
const char* const kAutopilotNames[8] = {
    "NONE         ", "LAND         ", "FOLLOW       ", "ROLL ALIGN   ",
    "PITCH ALIGN  ", "FIXED ORBIT  ", "YAW ALIGN    ", "AVOID COLLISION",
};

}  // namespace

const char* order_kind_name(int order) {
    if (order < 0 || order >= 30) return "UNKNOWN";
    return kOrderNames[order];
}

const char* order_name(const DynamicObject& obj) {
    if (obj.order != kOrderDock) return order_kind_name(obj.order);
    // The home test comes first, so docking at home reads RTB even with order_param set.
    if (obj.dock_target == obj.home) return "RTB";
    if (obj.order_param != 0) return "SUPPLY";
    return "DOCK";
}

const char* manoeuvre_name(int manoeuvre) {
    if (manoeuvre < 0 || manoeuvre >= 26) return "UNKNOWN";
    return kManoeuvreNames[manoeuvre];
}

const char* autopilot_name(int autopilot) {
    if (autopilot < 0 || autopilot >= 8) return "UNKNOWN      ";
    return kAutopilotNames[autopilot];
}

// ---- Record helpers ----

DynamicObject* RegionObject::as_dynamic() { return is_dynamic() ? static_cast<DynamicObject*>(this) : nullptr; }
// The kind is tested before the static_cast, so callers get null for an object that is no
// DynamicObject and can use the result as the test itself.
const DynamicObject* RegionObject::as_dynamic() const {
    return is_dynamic() ? static_cast<const DynamicObject*>(this) : nullptr;
}

// Prepares a record as a live object outside any list. Position and velocity are not set here.
void RegionObject::Construct(RegionRecord* in_region, int16_t in_kind, ModelGroup* model_record, uint8_t in_race,
                             uint8_t in_caste) {
    flags = 0;
    next = nullptr;
    region = in_region;
    race = in_race;
    caste = in_caste;
    disabled = 0;
    model_group = model_record;
    model = nullptr;
    flags |= kFlagRegionObject;
    // Without a model the radius keeps the value it had before the call.
    if (model_record) radius = model_record->radius;
    placement_identity(placement);
    kind = in_kind;
    life_state = kLifeLive;
    hit_points = 255;
    attached_item = nullptr;
}

// Puts an object at the origin with a radius of 1. Run after Construct, it would replace the
// radius taken from the model.
void object_motion_reset(RegionObject& obj) {
    vec3d_zero(obj.position);
    obj.save_region = 0;
    obj.save_number = 0;
    for (auto& b : obj.spare) b = 0;
    obj.radius = 1.0f;
    placement_init(obj.placement);
}

// ---- Queries ----

bool DynamicObject::is_class_kind_26() const { return object_data && object_data->type_code == 26; }

// Assigning order_target directly would leave the old route's state behind, so changes of target
// should go through here.
void DynamicObject::order_target_set(RegionObject* target) {
    // A new target is a new course: a route that was not found is searched for again.
    if (target != order_target) route_missed_from = route_missed_to = -1;
    order_target = target;
    // The gate is dropped even when the target is the same, while the missed-route marks are
    // cleared only for a different one.
    route_gate = nullptr;
}

Vector3d DynamicObject::formation_position() const {
    if (!tow_target) return position;
    const RegionObject& t = *tow_target;
    const double d = static_cast<double>(radius) + static_cast<double>(t.radius);
    Vector3d local, offset, out;
    vec3d_set(local, -0.866 * d, 0.0, -0.5 * d);
    vec3d_mul_matrix(offset, local, t.placement.rot);
    return vec3d_add(out, t.position, offset);
}

// The pilot at the controls: a fleet craft flies on its pilot station, another object on its
// crew level.
int DynamicObject::pilot_skill() const {
    // A running transition sequence flies the player's craft, so the crew's state does not count.
    if (this == PlayerCraft && transition_sequence_running()) return 100;
    const FleetCraftRecord* r = fleet_record(this);
    // Outside the fleet the first system level stands for the crew, and a disabled object has no
    // skill at all.
    if (!r) return disabled ? 0 : system_level[0];
    // The fleet's persons have no pilot station.
    if (!IsCommandCraft() && !IsFighterSlot() && !IsShuttleSlot() && !IsVehicleSlot()) return 100;
    // Nobody is at the controls of a craft whose engines are off.
    if (!r->engines_running) return 0;
    // A command craft, shuttle or vehicle with its engines running always answers 100; only
    // fighters depend on who is aboard.
    if (!IsFighterSlot()) return 100;
    // A fighter flies as well as the pilot in its cockpit (the commander included) is fit.
    if (!gamer) return 0;
    // The seat lookup counts fighters from 0, hence the slot less 1, and 255 means that nobody is
    // aboard.
    const int seat = gamer->GetFcPilotAboard(craft_slot - 1);
    const CrewMember* pilot = seat == 255 ? nullptr : gamer->GetCrewSlot(seat);
    // The clamp keeps the result usable as a percentage, as the jump countdown does with it. An
    // empty cockpit gives 0.
    return pilot ? std::clamp(pilot->GetCondition(), 0, 100) : 0;
}

bool DynamicObject::tow_linked() const {
    // A tow_target alone is just the object the beam is aimed at. The tow is real once that
    // object's towed_by points back here.
    const DynamicObject* t = tow_target ? tow_target->as_dynamic() : nullptr;
    return t && t->towed_by == this;
}

bool DynamicObject::tow_cycle_check() const {
    // A chain of links can hold each object once only, so it is no longer than this bound.
    const DynamicObject* at = this;
    // Follows completed links only. If A tows B and B tows A, the first step reaches B, the second
    // is back at A, and the answer is true. A link that is not complete ends the walk with false.
    for (int step = 0; step < 65536; ++step) {
        if (!at->tow_linked()) return false;
        // The cast needs no test because tow_linked has just shown that the target is dynamic.
        at = static_cast<const DynamicObject*>(at->tow_target);
        if (at == this) return true;
    }
    return false;
}

void DynamicObject::sos_arm() {
    // Fleet craft and scripted objects never get a countdown. For the rest it is 300000 ms, five
    // minutes, which update_body counts down before removing the object.
    if (craft_slot < 0 && !has_script()) sos_time = 300000;
}

void DynamicObject::sos_refresh() {
    // Renews a countdown that is already running and never starts one: an object with sos_time 0,
    // or one repaired in the meantime, is left alone.
    if (sos_time != 0 && disabled != 0 && damage_flags != 0) sos_arm();
}

bool DynamicObject::order_allows_target(const RegionObject& target) const {
    // The value -1 lies outside the type ranges below, so a target without data is refused by the
    // orders that select by type.
    const int16_t type = target.object_data_p ? target.object_data_p->type_code : -1;
    switch (order) {
    case kOrderSad:
        return true;
    case kOrderSead:
        return (type >= 10 && type <= 15) || type == 18;
    case kOrderCap:
        return type == 10 || (type >= 19 && type <= 24);
    case kOrderPatrol:
    case kOrderLay:
    case kOrderSweep:
    case kOrderSar:
        // These four orders go by distance, not type: the target has to be within 240000 of the
        // object's present position.
        return vec3d_near(target.position, position, 240000.0f);
    default:
        return true;
    }
}

// Exchanges the contents of two records while each keeps its place in the region list and its
// fleet slot. Pointers held elsewhere go on pointing to the same record, which now has the other's
// contents.
void dynamic_swap(DynamicObject& a, DynamicObject& b) {
    RegionObject* next_a = a.next;
    RegionObject* next_b = b.next;
    const int16_t slot_a = a.craft_slot;
    const int16_t slot_b = b.craft_slot;
    std::swap(a, b);
    // Without this the list would break: if a is followed by b, the swap alone would leave b
    // pointing to itself.
    a.next = next_a;
    b.next = next_b;
    a.craft_slot = slot_a;
    b.craft_slot = slot_b;
}

bool object_data_is_launched_kind(const ObjectData& d) {
    const int t = d.type_code;
    return t == 5 || t == 7 || t == 8 || t == 9 || (t >= 18 && t <= 24) || t == 27;
}

// Looks for the data in three places: the dynamic record's own, then the shared pointer, then the
// table by kind. The range test keeps an unknown kind from indexing outside the table.
const ObjectData* object_kind_data(const RegionObject* o) {
    if (!o) return nullptr;
    if (const DynamicObject* d = o->as_dynamic(); d && d->object_data) return d->object_data;
    if (o->object_data_p) return o->object_data_p;
    if (o->kind >= 0 && o->kind < objects_kind_count()) return &object_data()[static_cast<size_t>(o->kind)];
    return nullptr;
}

int16_t object_type_code(const RegionObject* o) {
    const ObjectData* d = object_kind_data(o);
    // Answers 0 when there is no data, unlike order_allows_target, which uses -1.
    return d ? d->type_code : 0;
}

RegionObject* object_list_nth(RegionObject* head, int n) {
    if (n < 0) return nullptr;
    // Counting starts at 0 with the head itself. A list shorter than n runs out and gives null.
    for (; head && n > 0; --n) head = head->next;
    return head;
}

// ---- Saved-game images ----
//
// One field list serves writing and reading: each entry point below walks the record's fields
// in order with an Io that either writes them or reads them.

namespace {

// The type of v is left open so that the same code takes const vectors when writing and plain ones
// when reading.
template <class Io, class T>
void vec(Io& io, T& v) {
    io.f64(v.x);
    io.f64(v.y);
    io.f64(v.z);
}

template <class Io, class P>
void placement_io(Io& io, P& p) {
    // Nine floats, three doubles and one byte, 61 bytes in all.
    for (auto& row : p.rot)
        for (auto& f : row) io.f32(f);
    vec(io, p.position);
    io.u8(p.dirty);
}

// The leading fields, shared by both records (282 bytes).
template <class Io, class O>
void leading_io(Io& io, O& o) {
    // A pointer entry names no field: it keeps the place in the image, and the live value is
    // supplied by take_leading_pointers after reading. The order and width of the entries here are
    // the saved format, so a change would shift all that follows.
    io.pointer();  // next
    io.u32(o.flags);
    vec(io, o.position);
    io.f64(o.save_region);
    io.f64(o.save_number);
    io.raw(o.spare);
    io.f32(o.radius);
    io.pointer();  // model_group
    placement_io(io, o.placement);
    io.i16(o.kind);
    io.i8(o.life_state);
    io.u8(o.hit_points);
    io.pointer();  // region
    io.u8(o.race);
    io.u8(o.caste);
    io.u8(o.disabled);
    io.pointer();  // attached_item
    io.pointer();  // model
    io.pointer();  // home
    vec(io, o.velocity);
    io.pointer();  // object_data_p
    io.f32(o.thrust);
    io.f32(o.speed);
    io.i32(o.lifetime);
    io.i16(o.payload);
    io.pointer();  // last_hit_by
    io.i32(o.hit_timer);
    vec(io, o.tumble_axis);
    io.i32(o.tumble_rate);
    vec(io, o.search_point);
    vec(io, o.prev_position);
    io.f32(o.walk_speed);
    io.u32(o.waypoint_flag);
}

// The fields of DynamicObject after the leading ones (510 bytes). Counts of arrays are plain
// fields here: the arrays themselves are not part of the image.
template <class Io, class O>
void dynamic_io(Io& io, O& o) {
    // As in leading_io, the sequence is the saved format. A new field also has to be counted in
    // kDynamicFieldsSize, or the padding after it will be wrong.
    io.i16(o.craft_slot);
    io.i16(o.crew_index);
    io.u8(o.order);
    io.u8(o.manoeuvre);
    io.u8(o.autopilot);
    io.u8(o.jink_mode);
    io.i32(o.jink_time);
    io.i32(o.order_timer);
    io.i32(o.sos_time);
    for (int i = 0; i < 5; ++i) io.pointer();  // order_target, leader, wing_target, attack_target, contacts
    for (int i = 0; i < 4; ++i) io.pointer();  // orbit_center, route_gate, tractor_target, surface_structure
    vec(io, o.offset_point);
    for (int i = 0; i < 3; ++i) io.pointer();  // tow_target, towed_by, tow_destination
    io.i32(o.order_param);
    io.i16(o.route_step);
    io.i16(o.route_spare);
    io.i32(o.retarget_time);
    io.i32(o.retarget_period);
    io.i32(o.hold_time);
    io.f32(o.goal_distance);
    io.f32(o.ground_height);
    io.f32(o.steer_spare);
    for (auto& f : o.steer_state) io.f32(f);
    io.i32(o.target_entry);
    for (auto& s : o.spin) io.i32(s);
    for (auto& s : o.turn_step) io.i16(s);
    vec(io, o.orbit_point);
    io.i32(o.orbit_radius);
    io.pointer();  // object_data
    io.pointer();  // class_record
    io.i32(o.jump_countdown);
    io.i32(o.gun_recharge);
    io.i32(o.shield);
    io.i32(o.shield_max);
    io.i32(o.hull);
    io.i32(o.hull_max);
    io.pointer();  // bay_links
    // Signed, so dynamic_image_read must refuse a negative value before it sizes the bays by it.
    io.i16(o.fighter_count);
    io.i16(o.ordnance_kinds);
    io.i16(o.ordnance_total);
    for (int i = 0; i < 6; ++i) io.pointer();  // bays, tubes, ordnance, turrets, stores, gun_mounts
    for (int i = 0; i < kObjectNames; ++i) io.pointer();  // names
    for (int i = 0; i < 4; ++i) io.pointer();  // script, script_move, script_action, script_first_handler
    io.i16(o.script_length);
    io.i16(o.script_id);
    io.i16(o.script_group);
    io.i16(o.launcher_script_id);
    io.i16(o.integrity);
    io.i16(o.integrity_low);
    io.i16(o.attack_count);
    vec(io, o.formation_offset);
    io.i32(o.effect_time);
    io.pointer();  // anomaly
    vec(io, o.break_point);
    vec(io, o.surface_point);
    io.pointer();  // dest_region
    io.pointer();  // home_region
    io.i32(o.identification);
    io.i32(o.cloak);
    io.i32(o.cloak_shimmer);
    io.i32(o.cloak_detect_time);
    io.u8(o.evade_count);
    io.u8(o.landed);
    io.i16(o.route_region);
    io.u8(o.route_hops);
    io.i8(o.aggression_level);
    io.u8(o.store_count);
    io.i16(o.patrol_region_count);
    io.i16(o.patrol_region_index);
    io.i16(o.patrol_point_count);
    io.i16(o.patrol_point_index);
    io.pointer();  // patrol_regions
    io.pointer();  // patrol_points
    io.i32(o.task_timer);
    io.pointer();  // damage_marks
    io.u8(o.damage_flags);
    io.u8(o.hold_engines);
    io.u8(o.hold_weapons);
    io.u8(o.hold_launches);
    io.u8(o.hold_cloak);
    io.u8(o.invulnerable);
    io.u8(o.neutral);
    io.u8(o.kind_flag);
    for (auto& b : o.system_level) io.u8(b);
    io.u8(o.cloak_mode);
    io.u8(o.pod_count);
    io.u8(o.surface_byte);
    io.i32(o.surface_word);
    io.pointer();  // dock_target
    io.i32(o.dock_time);
    io.i16(o.dest_region_index);
    io.pointer();  // relations
    io.u8(o.state_bits);
    io.i32(o.reach_id);
    io.i32(o.held_item);
    io.pointer();  // weapon_model
    io.pointer();  // embedded_model
    for (auto& b : o.person_bytes) io.u8(b);
    io.i32(o.person_anim);
    io.i32(o.air);
    io.i32(o.air_draining);
    io.pointer();  // item_manager
    io.i8(o.contact_capacity);
    io.pointer();  // trail_item
}

// These sizes must equal what the two field walks write, since the padding of an image is worked
// out from them.
constexpr size_t kLeadingSize = 282;
constexpr size_t kDynamicFieldsSize = 510;

// Gives the pointers of the leading fields of from to to.
void take_leading_pointers(RegionObject& to, const RegionObject& from) {
    // One copy for each pointer entry of leading_io. A pointer added there and not here would be
    // lost on reading.
    to.next = from.next;
    to.model_group = from.model_group;
    to.region = from.region;
    to.attached_item = from.attached_item;
    to.model = from.model;
    to.home = from.home;
    to.object_data_p = from.object_data_p;
    to.last_hit_by = from.last_hit_by;
}

bool image_fail(std::string* error, const char* text) {
    // The error text is optional. The result is always false, so a caller can return this call
    // directly.
    if (error) *error = text;
    return false;
}

}  // namespace

void projectile_image_write(plat::ByteWriter& w, const RegionObject& obj) {
    plat::FieldWriter io{w};
    leading_io(io, obj);
    // Zeros fill the record up to its fixed size, so the next one starts at a known distance.
    w.zeros(kProjectileImageSize - kLeadingSize);
}

void dynamic_image_write(plat::ByteWriter& w, const DynamicObject& obj) {
    plat::FieldWriter io{w};
    leading_io(io, obj);
    dynamic_io(io, obj);
    w.zeros(kDynamicImageSize - kLeadingSize - kDynamicFieldsSize);
}

bool projectile_image_read(plat::ByteReader& r, RegionObject& obj, std::string* error) {
    // The whole record must be there before the first field is read, so a short input leaves both
    // the reader and obj as they were.
    if (!r.has(kProjectileImageSize)) return image_fail(error, "shot record cut short");
    plat::FieldReader io{r};
    RegionObject image;
    leading_io(io, image);
    r.skip(kProjectileImageSize - kLeadingSize);
    // The image brings the scalars and obj brings the pointers. The order matters, because the
    // assignment below overwrites obj completely.
    take_leading_pointers(image, obj);
    obj = image;
    return true;
}

bool dynamic_image_read(plat::ByteReader& r, DynamicObject& obj, std::string* error) {
    if (!r.has(kDynamicImageSize)) return image_fail(error, "object record cut short");
    plat::FieldReader io{r};
    // Remembered so that a refused record can put the reader back to where it began.
    const size_t start = r.pos();
    // Read into a record of scalars alone; the arrays and pointers of obj stay its own.
    DynamicObject image;
    leading_io(io, image);
    dynamic_io(io, image);
    r.skip(kDynamicImageSize - kLeadingSize - kDynamicFieldsSize);
    const char* bad = nullptr;
    // These counts become array sizes below, where a -1 cast to size_t would ask for an enormous
    // array. store_count needs no test because it is read as an unsigned byte.
    if (image.fighter_count < 0) bad = "object record: negative bay count";
    else if (image.ordnance_kinds < 0) bad = "object record: negative ordnance count";
    else if (image.contact_capacity < 0 || image.contact_capacity > kContactCapacityMax)
        bad = "object record: contact count out of range";
    else if (image.script_length < 0) bad = "object record: negative script length";
    else if (image.patrol_region_count < 0 || image.patrol_point_count < 0)
        bad = "object record: negative patrol count";
    if (bad) {
        // Nothing has been taken from obj yet, so on failure it is unchanged and the reader stands
        // at the start of the record.
        r.seek(start);
        return image_fail(error, bad);
    }
    // Move the arrays and pointers of obj into the image, then take the whole image back.
    take_leading_pointers(image, obj);
    // From here on obj is being emptied into the image. No failure may return before the final
    // move, or obj would be left without its arrays.
    DynamicObject& o = image;
    o.order_target = obj.order_target;
    o.leader = obj.leader;
    o.wing_target = obj.wing_target;
    o.attack_target = obj.attack_target;
    o.contacts = std::move(obj.contacts);
    o.orbit_center = obj.orbit_center;
    o.route_gate = obj.route_gate;
    o.tractor_target = obj.tractor_target;
    o.surface_structure = obj.surface_structure;
    o.tow_target = obj.tow_target;
    o.towed_by = obj.towed_by;
    o.tow_destination = obj.tow_destination;
    o.object_data = obj.object_data;
    o.class_record = obj.class_record;
    o.bay_links = std::move(obj.bay_links);
    o.bays = std::move(obj.bays);
    o.tubes = std::move(obj.tubes);
    o.ordnance = std::move(obj.ordnance);
    o.turrets = std::move(obj.turrets);
    o.stores = std::move(obj.stores);
    o.gun_mounts = std::move(obj.gun_mounts);
    o.names = std::move(obj.names);
    // Script positions are kept as offsets while the script follows the length read.
    const uint8_t* base = obj.script.data();
    // A null position becomes -1, which at_offset turns back into null.
    auto offset_of = [&](const uint8_t* p) { return p ? static_cast<ptrdiff_t>(p - base) : -1; };
    const ptrdiff_t move_at = offset_of(obj.script_move);
    const ptrdiff_t action_at = offset_of(obj.script_action);
    const ptrdiff_t handler_at = offset_of(obj.script_first_handler);
    o.script = std::move(obj.script);
    // The resize may move the bytes to another buffer, which is why the positions are held as
    // offsets. Bytes added by a longer length are 0.
    o.script.resize(static_cast<size_t>(o.script_length), 0);
    auto at_offset = [&](ptrdiff_t at) -> const uint8_t* {
        // A position beyond the new length becomes null: with offset 40, a length of 64 gives the
        // byte at 40, and a length of 32 or of 40 gives null.
        return at >= 0 && at < static_cast<ptrdiff_t>(o.script.size()) ? o.script.data() + at : nullptr;
    };
    o.script_move = at_offset(move_at);
    o.script_action = at_offset(action_at);
    o.script_first_handler = at_offset(handler_at);
    o.anomaly = obj.anomaly;
    o.dest_region = obj.dest_region;
    o.home_region = obj.home_region;
    o.patrol_regions = std::move(obj.patrol_regions);
    o.patrol_points = std::move(obj.patrol_points);
    o.damage_marks = obj.damage_marks;
    o.dock_target = obj.dock_target;
    o.relations = std::move(obj.relations);
    o.weapon_model = obj.weapon_model;
    o.embedded_model = obj.embedded_model;
    o.item_manager = obj.item_manager;
    o.trail_item = obj.trail_item;
    // The arrays follow the counts of the image.
    o.bays.resize(static_cast<size_t>(o.fighter_count));
    // A longer count adds fresh entries at the end and a shorter one drops the tail. Tubes,
    // turrets, gun mounts, bay links and relations keep the size they had in obj.
    o.ordnance.resize(static_cast<size_t>(o.ordnance_kinds));
    o.stores.resize(o.store_count);
    o.contacts.resize(static_cast<size_t>(o.contact_capacity), nullptr);
    // Added regions start as 0 and added patrol points as null, as do new contacts, so users of
    // these arrays must expect empty entries.
    o.patrol_regions.resize(static_cast<size_t>(o.patrol_region_count), 0);
    o.patrol_points.resize(static_cast<size_t>(o.patrol_point_count), nullptr);
    obj = std::move(image);
    return true;
}

void asset_label(int slot, char* out, size_t size) {
    // A slot that fits none of the ranges below writes nothing, so the caller should fill the
    // buffer beforehand if it may pass one.
    if (!out || size == 0) return;
    // Fighters show the slot number itself, while the later groups count from 1 again: the second
    // slot after the last fighter reads SC2, and the first after the last vehicle reads TEAM1.
    if (slot == kSlotCommandCraft) std::snprintf(out, size, "CC");
    else if (slot >= kSlotFirstFighter && slot <= kSlotLastFighter) std::snprintf(out, size, "FC%d", slot);
    else if (slot >= kSlotFirstShuttle && slot <= kSlotLastShuttle) std::snprintf(out, size, "SC%d", slot - kSlotLastFighter);
    else if (slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle) std::snprintf(out, size, "OC%d", slot - kSlotLastShuttle);
    else if (slot > kSlotLastVehicle && slot <= kSlotLastVehicle + 16) std::snprintf(out, size, "TEAM%d", slot - kSlotLastVehicle);
}

// A fleet craft in state 5 fights a tractor beam by its integrity (never with the debug log on).
bool DynamicObject::resists_tractor() const {
    // Slot 0, objects outside the fleet and disabled craft never resist, so towing_step can link
    // to them.
    if (game_log_level() >= 2 || craft_slot <= 0 || disabled) return false;
    const FleetCraftRecord* rec = fleet_record(this);
    if (!rec || rec->in_service != 5) return false;
    if (integrity >= 75) return true;
    if (integrity < 25) return false;
    return kvl::rand() % 50 > integrity - 25;
}
