// The flight saved game (see savegame.h). One field list per record serves both directions: the
// writer walks the world's fields with a SaveOut, the reader with a SaveIn that checks what it
// reads and notes every object reference as a pending link.
#include "shell/savegame.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "controls/crew_messages.h"
#include "controls/object_lists.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "core/view_state.h"
#include "gfx/gfxmath.h"
#include "hud/horizon.h"
#include "hud/view.h"
#include "platform/bytes.h"
#include "platform/file_read.h"
#include "player/crew_access.h"
#include "player/player.h"
#include "player/player_file.h"
#include "regions/events.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/surface_ref.h"
#include "regions/timeline.h"
#include "regions/visitors.h"
#include "shell/restart.h"
#include "world/alliance.h"
#include "world/anomaly.h"
#include "world/dyn_fp.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/probes.h"
#include "world/formation.h"
#include "world/kills.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

constexpr const char* kFormatError = ".SAV file Format Error";
constexpr uint8_t kRecordDynamic = 0x44;  // 'D'
constexpr uint8_t kRecordCraft = 0x43;    // 'C'
constexpr uint8_t kRegionEnd = 0x24;      // '$'
constexpr int kStrayBytesMax = 16;
constexpr int kScriptStateFirst = 2048, kScriptStateEnd = 4096;
constexpr size_t kTextMax = 255;

bool g_blocked = false;
// Whether this run built a world (restart) that a flight save may hold.
bool g_world_loaded = false;

// ---- Shared field helpers ----

template <class Io>
void vec3(Io& io, Vector3d& v) {
    io.f64(v.x);
    io.f64(v.y);
    io.f64(v.z);
}

template <class Io>
void placement_io(Io& io, Placement& p) {
    for (auto& row : p.rot)
        for (auto& f : row) io.f32(f);
    vec3(io, p.position);
    io.u8(p.dirty);
}

// ---- Writing ----

class SaveOut {
public:
    static constexpr bool reading = false;
    plat::ByteWriter w;
    // Object numbers of the numbering pass: object -> (number, region index).
    std::unordered_map<const RegionObject*, std::pair<int32_t, uint16_t>> numbers;
    // Rift numbers per rift.
    std::unordered_map<const AnomalyNode*, uint16_t> rifts;

    void u8(uint8_t v) { w.u8(v); }
    void i8(int8_t v) { w.i8(v); }
    template <class T>
    void u16(T v) { w.u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { w.i32(v); }
    void u32(uint32_t v) { w.u32(v); }
    void f32(float v) { w.f32(v); }
    void f64(double v) { w.f64(v); }
    void raw(const uint8_t* p, size_t n) {
        if (n) w.bytes(p, n);
    }
    void fail() {}
    // U8 length (cut to 255), the characters and a NUL; an empty text is the single byte 0.
    void str(std::string_view s) {
        if (s.empty()) {
            w.u8(0);
            return;
        }
        const size_t n = s.size() < kTextMax ? s.size() : kTextMax;
        w.u8(static_cast<uint32_t>(n));
        w.bytes(s.data(), n);
        w.u8(0);
    }
    void marker(const char* text) { str(text); }
    // I32 0 for none (or an object the numbering did not reach), else number and region.
    void ref(const RegionObject* o) {
        auto it = o ? numbers.find(o) : numbers.end();
        if (it == numbers.end()) {
            w.i32(0);
            return;
        }
        w.i32(it->second.first);
        w.u16(it->second.second);
    }
    template <class T>
    void ref_field(T* const& o) { ref(o); }
    void region_ref(const RegionRecord* r) { w.u16(r ? static_cast<uint32_t>(r->index + 1) : 0u); }
    void region_field(RegionRecord* const& r) { region_ref(r); }
    void rift(const AnomalyNode* a) {
        auto it = a ? rifts.find(a) : rifts.end();
        w.u16(it == rifts.end() ? 0u : it->second);
    }
    // A count followed by its entries: written as it stands.
    template <class T>
    void count16(T& n, size_t, size_t) { w.u16(static_cast<uint16_t>(n)); }
    template <class T>
    void count8(T& n, size_t, size_t) { w.u8(static_cast<uint8_t>(n)); }
    template <class V>
    void fit(V& vec, size_t n) {
        if (vec.size() < n) vec.resize(n);  // the writer never shrinks what it writes from
    }
};

// ---- Reading ----

struct PendingLink {
    int region = 0;
    int32_t number = 0;
    RegionObject** field = nullptr;
    DynamicObject** dynamic_field = nullptr;
};

// A fault found while only checking a file: where the reader stopped, or the model that keeps it
// from being read (then why).
struct CheckFault {
    size_t at = 0;
    bool ended = false;  // a read went past the end of the bytes
    std::string model_refused;
};

// Why objects of a kind cannot be read or written as the file holds them: its model was refused in
// this run (damaged), so the kind has none of the launch points, tubes and turrets their records
// hold. Empty when the kind's model is whole.
std::string kind_model_refused(int kind) {
    if (kind < 0 || static_cast<size_t>(kind) >= object_kind_names().size()) return {};
    const std::string& file = object_kind_names()[static_cast<size_t>(kind)].model_file;
    const std::string why = model_refusal(file);
    return why.empty() ? std::string() : "model " + file + " cannot be loaded (" + why + ")";
}

// Reads a file into the world, or (checking) only reads it through: then the world stays as it
// is, every record goes into scratch objects that are thrown away, and a fault throws CheckFault
// instead of ending the program.
class SaveIn {
public:
    static constexpr bool reading = true;
    SaveIn(std::span<const uint8_t> bytes, std::string file, bool checking)
        : r(bytes.data(), bytes.size()), data(bytes), file(std::move(file)), checking(checking) {}

    plat::ByteReader r;
    std::span<const uint8_t> data;
    std::string file;
    const bool checking;
    std::vector<PendingLink> links;
    std::vector<AnomalyNode*> region_rifts;  // rifts of the region being read, by number - 1
    std::vector<std::unique_ptr<AnomalyNode>> scratch_rifts;  // checking: the rifts read

    [[noreturn]] void fail() {
        if (checking) throw CheckFault{r.pos(), !r.ok(), {}};
        savegame_format_error(kFormatError, data, r.pos());
    }
    // The file holds an object whose model was refused: the model is named, never the file as
    // damaged, and the file is kept as it is (never written over) for when the model is mended.
    [[noreturn]] void model_fail(const std::string& refused) {
        if (checking) throw CheckFault{r.pos(), false, refused};
        g_blocked = true;
        const std::string text = "Cannot restore the flight save " + file + ": it holds objects whose " + refused +
                                 "; mend the model and the flight save is read again";
        game_log_printf("%s\n", text.c_str());
        key_flush();
        throw GameExit(text + "\n", 1);
    }
    void check() {
        if (!r.ok()) fail();
    }

    void u8(uint8_t& v) { v = r.u8(); }
    void i8(int8_t& v) { v = r.i8(); }
    template <class T>
    void u16(T& v) { v = static_cast<T>(r.u16()); }
    void i32(int32_t& v) { v = r.i32(); }
    void u32(uint32_t& v) { v = r.u32(); }
    void f32(float& v) { v = r.f32(); }
    void f64(double& v) { v = r.f64(); }
    void raw(uint8_t* p, size_t n) {
        const uint8_t* s = r.take(n);
        if (s && n) std::memcpy(p, s, n);
    }
    void str(std::string& s) {
        s.clear();
        const uint8_t n = r.u8();
        if (n == 0) return;
        const uint8_t* p = r.take(n + 1u);
        if (!p) fail();
        s.assign(reinterpret_cast<const char*>(p), n);
        if (const size_t nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    }
    void marker(const char*) {
        std::string dropped;
        str(dropped);
    }
    int region_index() {
        const uint16_t index = r.u16();
        if (index >= static_cast<uint16_t>(region_count())) fail();
        return index;
    }
    // Notes a pending link; the field stays null until the links are resolved.
    // Checking leaves the fields as they are and notes nothing.
    void ref_into(RegionObject** field, DynamicObject** dynamic_field) {
        const int32_t number = r.i32();
        if (!checking) {
            if (field) *field = nullptr;
            if (dynamic_field) *dynamic_field = nullptr;
        }
        if (number == 0) return;
        const int region = region_index();
        if (number < 0) fail();
        if (!checking) links.push_back({region, number, field, dynamic_field});
    }
    void ref_field(RegionObject*& o) { ref_into(&o, nullptr); }
    void ref_field(DynamicObject*& o) { ref_into(nullptr, &o); }
    RegionRecord* region_ref() {
        const uint16_t v = r.u16();
        if (v == 0) return nullptr;
        if (v > static_cast<uint16_t>(region_count())) fail();
        return region_at(v - 1);
    }
    void region_field(RegionRecord*& out) { out = region_ref(); }
    void rift(AnomalyNode*& a) {
        const uint16_t n = r.u16();
        if (n > region_rifts.size()) fail();
        a = n ? region_rifts[n - 1] : nullptr;
    }
    // A count whose entries take at least min_entry bytes each and number at most max.
    template <class T>
    void count16(T& n, size_t min_entry, size_t max) {
        const uint16_t v = r.u16();
        checked(v, min_entry, max);
        n = static_cast<T>(v);
    }
    template <class T>
    void count8(T& n, size_t min_entry, size_t max) {
        const uint8_t v = r.u8();
        checked(v, min_entry, max);
        n = static_cast<T>(v);
    }
    void checked(size_t v, size_t min_entry, size_t max) {
        if (!r.ok() || v > max || !r.has(static_cast<uint64_t>(v) * min_entry)) fail();
    }
    template <class V>
    void fit(V& vec, size_t n) { vec.resize(n); }
};

// ---- Records ----

// The 282-byte object header: model record name, kind, life state, hit points, placement, the
// fields from position to radius, race, caste, disabled.
template <class Io, class O>
void header_io(Io& io, O& o, std::string& model_name) {
    io.str(model_name);
    io.u16(o.kind);
    io.i8(o.life_state);
    io.u8(o.hit_points);
    placement_io(io, o.placement);
    vec3(io, o.position);
    io.f64(o.save_region);
    io.f64(o.save_number);
    io.raw(o.spare, sizeof o.spare);
    io.f32(o.radius);
    io.u8(o.race);
    io.u8(o.caste);
    io.u8(o.disabled);
}

// Script positions as offsets from the script's start (0 for none).
template <class Io>
void script_pointer_io(Io& io, DynamicObject& o, const uint8_t*& p) {
    if constexpr (Io::reading) {
        int32_t at = 0;
        io.i32(at);
        if (at < 0 || (at != 0 && static_cast<size_t>(at) >= o.script.size())) io.fail();
        p = at ? o.script.data() + at : nullptr;
    } else {
        io.i32(p && !o.script.empty() ? static_cast<int32_t>(p - o.script.data()) : 0);
    }
}

// The object body, item by item.
template <class Io>
void body_io(Io& io, DynamicObject& o) {
    int16_t slot = o.craft_slot;
    io.u16(slot);
    if constexpr (Io::reading) {
        // A fleet record keeps its own slot; any other object holds none of the fleet's, which
        // would make the region lists take it for a fleet record.
        const bool fleet_slot = slot >= kSlotCommandCraft && slot <= kSlotAlterEgo;
        if (!fleet_record(&o)) {
            if (fleet_slot) io.fail();
            o.craft_slot = slot;
        }
    }
    io.u16(o.crew_index);
    io.u8(o.order);
    io.u8(o.manoeuvre);
    io.u8(o.autopilot);
    io.u8(o.jink_mode);
    io.i32(o.jink_time);
    io.i32(o.order_timer);
    io.i32(o.sos_time);
    io.u8(o.store_count);
    io.ref_field(o.order_target);
    io.ref_field(o.leader);
    io.ref_field(o.attack_target);
    io.ref_field(o.wing_target);
    io.count8(o.contact_capacity, 4, kContactCapacityMax);
    io.fit(o.contacts, static_cast<size_t>(o.contact_capacity));
    for (int i = 0; i < o.contact_capacity; ++i) io.ref_field(o.contacts[static_cast<size_t>(i)]);
    io.ref_field(o.home);
    io.ref_field(o.orbit_center);
    io.ref_field(o.route_gate);
    io.ref_field(o.tractor_target);
    io.ref_field(o.surface_structure);
    vec3(io, o.offset_point);
    io.ref_field(o.tow_target);
    io.ref_field(o.towed_by);
    io.ref_field(o.tow_destination);
    io.i32(o.order_param);
    io.u16(o.route_step);
    io.u16(o.route_spare);
    io.i32(o.retarget_time);
    io.i32(o.retarget_period);
    io.i32(o.hold_time);
    io.f32(o.goal_distance);
    io.f32(o.ground_height);
    io.f32(o.steer_spare);
    for (float& f : o.steer_state) io.f32(f);
    int32_t target_entry = -1;  // not kept: the target list numbers its entries anew
    io.i32(target_entry);
    vec3(io, o.orbit_point);
    io.i32(o.orbit_radius);
    vec3(io, o.velocity);
    for (int32_t& s : o.spin) io.i32(s);
    for (int16_t& s : o.turn_step) io.u16(s);
    vec3(io, o.tumble_axis);
    io.i32(o.tumble_rate);
    int16_t kind = o.kind;
    io.u16(kind);
    if (kind != o.kind) io.fail();
    io.f32(o.thrust);
    io.f32(o.speed);
    io.i32(o.lifetime);
    io.i32(o.hit_timer);
    io.i32(o.jump_countdown);
    io.i32(o.gun_recharge);
    io.i32(o.shield);
    io.i32(o.shield_max);
    io.i32(o.hull);
    io.i32(o.hull_max);
    // The launch points, tubes and turrets number as the kind gives them (the set-up sized them).
    for (int16_t& link : o.bay_links) io.u16(link);
    io.count16(o.fighter_count, 11, 0x7fff);
    io.fit(o.bays, static_cast<size_t>(o.fighter_count));
    for (int i = 0; i < o.fighter_count; ++i) {
        BaySlot& b = o.bays[static_cast<size_t>(i)];
        io.u16(b.state);
        io.ref_field(b.craft);
        io.u8(b.spare);
        io.i32(b.ready_time);
    }
    for (TubeRecord& t : o.tubes) {
        io.i32(t.lock_time);
        io.i32(t.reload_timer);
        io.ref_field(t.target);
    }
    io.count16(o.ordnance_kinds, 4, 0x7fff);
    io.u16(o.ordnance_total);
    io.fit(o.ordnance, static_cast<size_t>(o.ordnance_kinds));
    for (int i = 0; i < o.ordnance_kinds; ++i) {
        io.u16(o.ordnance[static_cast<size_t>(i)].count);
        io.u16(o.ordnance[static_cast<size_t>(i)].kind);
    }
    for (size_t i = 0; i < o.turrets.size(); ++i) {
        TurretRecord& t = o.turrets[i];
        placement_io(io, t.placement);
        if constexpr (Io::reading) {
            // A turret stands on its kind's mount; a save written before turrets kept it holds 0.
            const std::vector<MountPlacement>& mounts = object_data()[static_cast<size_t>(o.kind)].turrets.placements;
            if (i < mounts.size()) t.placement.position = mounts[i].position;
        }
        io.i32(t.reload);
        io.ref_field(t.target);
    }
    if constexpr (Io::reading) io.checked(o.store_count, 4, 0xff);
    io.fit(o.stores, o.store_count);
    for (size_t i = 0; i < o.store_count; ++i) {
        io.u16(o.stores[i].kind);
        io.u16(o.stores[i].count);
    }
    uint16_t relations = static_cast<uint16_t>(o.relations.size());
    io.count16(relations, 13, 0xffff);
    if constexpr (Io::reading) o.relations.resize(relations);
    for (RelationNode& n : o.relations) {
        io.ref_field(n.other);
        io.u8(n.value);
        io.i32(n.a);
        io.i32(n.b);
    }
    io.u16(o.payload);
    io.i8(o.aggression_level);
    for (std::string& name : o.names) io.str(name);
    int16_t length = static_cast<int16_t>(o.script.size());
    io.count16(length, 1, 0x7fff);
    io.fit(o.script, static_cast<size_t>(length));
    io.raw(o.script.data(), static_cast<size_t>(length));
    if constexpr (Io::reading) o.script_length = length;
    script_pointer_io(io, o, o.script_move);
    script_pointer_io(io, o, o.script_action);
    script_pointer_io(io, o, o.script_first_handler);
    io.u16(o.script_id);
    io.u16(o.script_group);
    io.u16(o.launcher_script_id);
    io.u16(o.integrity);
    io.u16(o.integrity_low);
    io.u16(o.attack_count);
    vec3(io, o.formation_offset);
    io.rift(o.anomaly);
    vec3(io, o.break_point);
    vec3(io, o.surface_point);
    io.region_field(o.dest_region);
    io.region_field(o.home_region);
    io.i32(o.identification);
    io.i32(o.cloak);
    io.i32(o.cloak_shimmer);
    io.i32(o.cloak_detect_time);
    io.u8(o.evade_count);
    io.u8(o.landed);
    io.u16(o.route_region);
    io.u8(o.route_hops);
    io.count16(o.patrol_region_count, 2, 0x7fff);
    io.u16(o.patrol_region_index);
    io.fit(o.patrol_regions, static_cast<size_t>(o.patrol_region_count));
    for (int i = 0; i < o.patrol_region_count; ++i) io.u16(o.patrol_regions[static_cast<size_t>(i)]);
    io.count16(o.patrol_point_count, 4, 0x7fff);
    io.u16(o.patrol_point_index);
    io.fit(o.patrol_points, static_cast<size_t>(o.patrol_point_count));
    for (int i = 0; i < o.patrol_point_count; ++i) io.ref_field(o.patrol_points[static_cast<size_t>(i)]);
    io.i32(o.task_timer);
    for (uint8_t* b : {&o.damage_flags, &o.hold_engines, &o.hold_weapons, &o.hold_launches, &o.hold_cloak,
                       &o.invulnerable, &o.neutral, &o.kind_flag})
        io.u8(*b);
    for (uint8_t& b : o.system_level) io.u8(b);
    io.u8(o.cloak_mode);
    io.u8(o.pod_count);
    io.u8(o.surface_byte);
    io.i32(o.surface_word);
    io.u16(o.dest_region_index);
    io.ref_field(o.dock_target);
    io.i32(o.dock_time);
    vec3(io, o.search_point);
    vec3(io, o.prev_position);
    io.f32(o.walk_speed);
    io.i32(o.reach_id);
    io.u8(o.state_bits);
    io.i32(o.held_item);
    for (uint8_t& b : o.person_bytes) io.u8(b);
    io.i32(o.air);
}

// The craft's own fields after its object image in the 1824-byte record; the pointers are slots
// (their objects follow the body as references), the rest is zero padding, where later craft
// fields go.
template <class Io, class R>
void craft_fields_io(Io& io, R& c) {
    io.u8(c.in_service);
    for (uint8_t* b : {&c.is_command_ship, &c.is_fighter, &c.is_shuttle, &c.is_vehicle, &c.is_team, &c.is_person})
        io.u8(*b);
    for (uint8_t& b : c.defaults) io.u8(b);
    for (int32_t& v : c.counters) io.i32(v);
    io.i32(c.control_word);
    io.i16(c.control_short);
    io.i16(c.field_level);
    io.i32(c.speed_limit);
    io.i32(c.fuel);
    // The byte after the thrust input is a spare kept for the layout: written 0, ignored on read
    // (the guns follow the aim while the sight iod_on, saved below, is on).
    uint8_t spare = 0;
    for (uint8_t* b : {&c.docked, &c.launch_flags, &c.reactor_running, &c.engines_running, &c.thrust_input, &spare})
        io.u8(*b);
    placement_io(io, c.aim_rotation);
    io.u8(c.pta_level);
    io.text(c.group_name, 16);
    io.text(c.hud_picture, 16);
    io.text(c.label, 16);
    io.pointer();  // selected_target
    io.u8(c.target_trail);
    vec3(io, c.autopilot_destination);
    for (uint8_t* b : {&c.sequence_autopilot, &c.autopilot_bits, &c.pta_flag, &c.pta_setting[0], &c.pta_setting[1],
                       &c.look_around, &c.missile_lock_warnings, &c.missile_warnings[0], &c.missile_warnings[1],
                       &c.missile_warning_flags[0], &c.missile_warning_flags[1], &c.hud_flags, &c.hud_panels[0],
                       &c.hud_panels[1], &c.hud_panels[2], &c.flight_assist, &c.landing_bits, &c.player_order_flag,
                       &c.launch_request})
        io.u8(*b);
    io.block(c.passengers);
    io.i32(c.shield_charge);
    io.i32(c.engine_thrust);
    io.i32(c.throttle_percent);
    for (int16_t* v : {&c.pitch_word, &c.roll_word, &c.yaw_word, &c.lift_word}) io.i16(*v);
    for (float* f : {&c.pitch_input, &c.yaw_input, &c.roll_input}) io.f32(*f);
    for (double* d : {&c.roll_rate, &c.pitch_rate, &c.yaw_rate, &c.roll_applied, &c.pitch_applied, &c.yaw_applied})
        io.f64(*d);
    io.f32(c.track_roll_memory);
    io.f32(c.thrust_accel);
    // The manned station is kept twice: this byte, and the word of the view fields below that the
    // reader keeps.
    uint8_t manned = static_cast<uint8_t>(c.view.turret_station);
    for (uint8_t* b : {&c.brake, &c.reverse, &c.track_mode, &c.iod_on, &manned}) io.u8(*b);
    io.pointer();  // secondary_target
    io.u8(c.craft_status);
    io.i32(c.cloak_reserve);
    io.u8(c.weapons_armed);
    for (ProbeSlot& p : c.probe_slots) {
        io.pointer();  // probe
        for (int32_t* v : {&p.launch_time, &p.state, &p.silent, &p.spare, &p.item, &p.number}) io.i32(*v);
    }
    io.u8(c.deployed);
    io.i16(c.last_damaged_system);
    io.i32(c.last_damaged_time);
    io.i32(c.shield_gauge);
    for (int32_t& v : c.landing_values) io.i32(v);
    for (EnergyConsumer& e : c.consumers)
        for (int32_t* v : {&e.demand, &e.granted, &e.extra, &e.weight, &e.time_scale}) io.i32(*v);
    // The third word once held a second fuel store; it is written 0 and ignored on read.
    int32_t retired = 0;
    for (int32_t* v : {&c.energy_pool, &c.weapon_charge, &retired, &c.cloak_heat, &c.field_drain,
                       &c.field_energy})
        io.i32(*v);
    for (int16_t& v : c.fuel_divisors) io.i16(v);
    io.i16(c.pilot_reported);
    io.i16(c.copilot_reported);
    io.i32(c.solar_gain);
    for (uint8_t& b : c.scan_switches) io.u8(b);
    for (int i = 0; i < 4; ++i) io.pointer();  // drones
    for (uint8_t& b : c.view.cockpitKind) io.u8(b);
    io.i32(c.view.turret_station);
    io.u8(c.view.stationSelect);
    io.i8(c.hud_scheme);
    for (uint8_t* b : {&c.nid_on, &c.tacscan_on, &c.cvd_on, &c.hud_focus, &c.tacscan_mode, &c.nid_page, &c.cvd_page})
        io.u8(*b);
    io.i8(c.nid_cursor);
    for (uint8_t* b : {&c.crew_sublist, &c.cargo_page, &c.power_half, &c.crew_row, &c.support_index, &c.panel_display,
                       &c.panel_popout, &c.expanded_groups})
        io.u8(*b);
    io.i32(c.scanner_filter);
    io.u8(c.iod_level);
    // Once a second copy of the main gun's charge (the weapon charge above holds it); written 0
    // and ignored on read.
    int32_t retired_charge = 0;
    io.i32(retired_charge);
    io.i32(c.set_speed);
    io.f32(c.terrain_clearance);
    for (uint8_t* b : {&c.alarm, &c.afterburner, &c.rest_recover, &c.flight_mode, &c.station_lamps[0],
                       &c.station_lamps[1], &c.station_lamps[2]})
        io.u8(*b);
    io.i32(c.cloak_time);
    io.u8(c.target_lock);
    io.i32(c.scanner_scale);
    for (uint8_t* b : {&c.hud_colour2, &c.sensor_mode, &c.hud_alt_panel, &c.crew_page_mode, &c.mfd_previous,
                       &c.nid_line, &c.nid_scroll, &c.cvd_page_shown})
        io.u8(*b);
    for (uint8_t& b : c.cvd_line) io.u8(b);
    for (uint8_t& b : c.cvd_mark) io.u8(b);
    io.u8(c.pta_active);
    io.pointer();  // waypoint_object
    io.i16(c.waypoint_index);
    io.u8(c.power_on);
    io.u8(c.unlimited_power);
    io.u8(c.court_martial);
    io.i32(c.launcher_visible);
    io.u8(c.nav_mode);
    io.u8(c.route_follow);
    io.u8(c.route_follow_hops);
    io.pointer();  // orbit_structure
    io.u8(c.orbit_state);
    vec3(io, c.planet_position);
    vec3(io, c.planet_exit_point);
    io.u8(c.region_kind);
    io.u32(c.region_flags);
    io.i32(c.landing_hold);
    io.i16(c.pilot_condition);
    io.i16(c.copilot_condition);
    // Written after every field the record held before; an older save has zeros here.
    for (uint8_t& b : c.probe_health) io.u8(b);
}

// ---- Numbering ----

// Every region's entries in walk order: each object gets its region's index and each object
// with flag bit 31 the next number of its region. visit(object, number, region) sees them.
template <class F>
void number_objects(F&& visit) {
    for (RegionRecord& region : region_array()) {
        int32_t next = 0;
        for (RegionEntry e = region_iter_first(region); e; e = region_iter_next(region)) {
            RegionObject* o = e.object();
            if (!o) continue;
            o->save_region = region.index;
            if (!(o->flags & kFlagRegionObject)) continue;
            o->save_number = ++next;
            visit(o, next, region);
        }
    }
}

// The objects of a freshly loaded model group with flag bit 31, numbered 1, 2, ... in list order
// (the numbers the save's numbering gave them, group objects coming first in a region's walk).
std::vector<RegionObject*> group_numbered(const ModelGroup* group) {
    std::vector<RegionObject*> out;
    for (RegionObject* o = group ? group->objects : nullptr; o; o = o->next)
        if (o->flags & kFlagRegionObject) out.push_back(o);
    return out;
}

bool group_record_kept(const RegionObject* o) {
    return (o->flags & kFlagRegionObject) && (o->life_state != kLifeLive || o->hit_points != 255);
}

// ---- The order queues, the tail ----

template <class Io>
void queues_io(Io& io, OrderQueue* table, int8_t* team) {
    for (int q = 0; q < kOrderQueueCount; ++q) {
        OrderQueue& queue = table[q];
        for (int i = 0; i < kOrderQueueEntries; ++i) {
            io.u8(queue.kinds[i]);
            if constexpr (Io::reading) {
                if (queue.kinds[i] > kQueueEntryObject) io.fail();
                queue.targets[i] = nullptr;
                queue.regions[i] = nullptr;
            }
            if (queue.kinds[i] == kQueueEntryPosition) {
                vec3(io, queue.positions[i]);
                io.region_field(queue.regions[i]);
            } else if (queue.kinds[i] == kQueueEntryObject) {
                io.ref_field(queue.targets[i]);
            }
            io.u8(queue.grounded[i]);
            io.u8(queue.codes[i]);
        }
        io.i8(queue.current);
        io.i8(queue.reached);
        io.i32(queue.wait_time);
        io.raw(reinterpret_cast<uint8_t*>(team), kTeamMapSize);
    }
}

}  // namespace

// ---- The format error ----

bool& savegame_blocked() { return g_blocked; }
bool& savegame_world_loaded() { return g_world_loaded; }

std::string savegame_dump(std::span<const uint8_t> bytes, size_t at) {
    std::string out;
    char cell[8];
    for (int line = 0; line < 20 && at < bytes.size(); ++line) {
        const size_t n = bytes.size() - at < 16 ? bytes.size() - at : 16;
        std::string chars;
        for (size_t i = 0; i < 16; ++i) {
            if (i < n) {
                const uint8_t b = bytes[at + i];
                std::snprintf(cell, sizeof cell, " %02X", b);
                out += cell;
                chars += b >= 0x20 && b <= 0x7e ? static_cast<char>(b) : '.';
            } else {
                out += "   ";
            }
        }
        out += "  " + chars + "\n";
        at += n;
    }
    return out;
}

void savegame_format_error(const char* text, std::span<const uint8_t> bytes, size_t at) {
    g_blocked = true;
    if (game_log()) {
        game_log_printf("%s\n", text);
        game_log_printf("%s", savegame_dump(bytes, at).c_str());
    }
    key_flush();
    throw GameExit(std::string(text) + "\n", 1);
}

// ---- Writing ----

std::vector<uint8_t> savegame_image() {
    SaveOut out;
    char banner[64];
    std::snprintf(banner, sizeof banner, "KVL Save Game, Saved using %s.\n%c", kSaveVersionText, 0x1a);
    out.w.bytes(banner, std::strlen(banner));
    out.i32(kSaveFormatVersion);
    out.i32(0);
    out.i32(1);
    number_objects([&](RegionObject* o, int32_t number, RegionRecord& region) {
        out.numbers[o] = {number, static_cast<uint16_t>(region.index)};
    });

    out.marker("\n==== REGIONS ====");
    for (RegionRecord& region : region_array()) {
        const bool loaded = region.loaded && region.group;
        out.u8(loaded ? 1 : 0);
        if (loaded) {
            for (RegionObject* o = region.group->objects; o; o = o->next) {
                if (!group_record_kept(o)) continue;
                out.u16(static_cast<int32_t>(o->save_number));
                out.i8(o->life_state);
                out.u8(o->hit_points);
            }
            out.u16(0);
        }
        out.u16(region.flags);
        out.i32(region.save_value);
    }

    out.marker("\n==== ROUTES ====");
    int routes = 0;
    for (RouteNode* n = route_cache(); n; n = n->next) ++routes;
    out.u16(routes);
    for (RouteNode* n = route_cache(); n; n = n->next) {
        out.u16(n->uses);
        out.u16(n->from);
        out.u16(n->to);
        out.u16(n->spare);
        for (const RouteStep& s : n->steps) {
            out.u16(s.connection);
            out.u16(s.from);
            out.u16(s.to);
        }
    }

    out.marker("\n==== CONTENTS ====");
    for (RegionRecord& region : region_array()) {
        uint16_t rifts = 0;
        for (AnomalyNode* a = region.anomalies; a; a = a->next) ++rifts;
        out.u16(rifts);
        uint16_t number = 0;
        for (AnomalyNode* a = region.anomalies; a; a = a->next) {
            out.rifts[a] = ++number;
            out.u16(number);
            out.i32(a->elapsed);
            out.i32(a->duration);
            out.i32(a->state);
            vec3(out, a->entry);
            vec3(out, a->exit);
        }
        uint16_t refs = 0;
        for (SurfaceRef* s = region.surface_refs; s; s = s->next)
            if (!(s->flags & kSurfaceRefNoRespawn)) ++refs;
        out.u16(refs);
        for (SurfaceRef* s = region.surface_refs; s; s = s->next) {
            if (s->flags & kSurfaceRefNoRespawn) continue;
            vec3(out, s->position);
            out.i32(s->first_id);
            out.i32(s->second_id);
            out.i32(s->keep_alive);
            out.u32(s->flags);
            if (!s->object)
                game_log_printf("PIO NULL instance pointer %d,%d,%02X\n", s->first_id, s->second_id, s->flags);
            out.ref(s->object);
        }
        for (RegionObject* at = region.objects; at; at = at->next) {
            DynamicObject* o = at->as_dynamic();
            if (!o) continue;
            std::string model_name = o->model_group ? o->model_group->name : std::string();
            FleetCraftRecord* craft = fleet_record(o);
            if (craft) {
                out.u8(kRecordCraft);
                out.marker("\n==== CRAFT ====");
                out.u16(craft->craft_slot);
                const size_t start = out.w.size();
                if (craft->craft_slot == kSlotCommandCraft) probe_health_store(*craft);
                dynamic_image_write(out.w, *craft);
                plat::FieldWriter fw{out.w};
                craft_fields_io(fw, *craft);
                out.w.zeros(kCraftRecordSize - (out.w.size() - start));
            } else {
                out.u8(kRecordDynamic);
                out.marker("\n==== DYN ====");
            }
            out.u16(o->kind);
            header_io(out, *o, model_name);
            body_io(out, *o);
            if (!craft) continue;
            out.region_ref(craft->region);
            int structure = -1, holder = -1;
            if (StaticStructure* s = craft->orbit_structure) {
                for (RegionRecord* r : {craft->region ? craft->region->parent : nullptr, craft->region}) {
                    if (!r || structure >= 0) continue;
                    for (size_t i = 0; i < r->structures.size(); ++i)
                        if (&r->structures[i] == s) {
                            structure = static_cast<int>(i);
                            holder = r->index;
                        }
                }
            }
            out.u16(structure);
            out.u16(holder);
            out.ref(craft->selected_target);
            if (craft->is_command_ship) {
                for (RegionObject* d : craft->drones) out.ref(d);
                for (const ProbeSlot& p : craft->probe_slots) out.ref(p.probe);
            }
            if (!craft->weapon_locks.empty()) {
                const size_t n = craft->is_command_ship ? kCommandShipWeaponLocks : 1;
                for (size_t i = 0; i < n; ++i) {
                    const WeaponLock lock = i < craft->weapon_locks.size() ? craft->weapon_locks[i] : WeaponLock{};
                    out.u16(lock.x);
                    out.u16(lock.y);
                    out.i8(lock.state);
                    out.i32(lock.phase_p);
                    out.i32(lock.phase_q);
                    out.i8(lock.slot);
                    out.ref(lock.target);
                }
            }
        }
        out.u8(kRegionEnd);
    }

    out.marker("\n==== EVENTS ====");
    events_save(out.w, event_queue);
    out.marker("\n== WAYPOINTS ====");
    queues_io(out, order_queue_table(), order_team_map());

    // The tail.
    out.u8(static_cast<uint8_t>(g_player_race));
    out.u8(static_cast<uint8_t>(g_player_caste));
    out.u16(PlayerCraft ? static_cast<DynamicObject*>(PlayerCraft)->craft_slot : -1);
    out.u16(WingGenerationOn);
    out.u16(ViewState);
    out.u16(HideCockpit);
    out.u16(ExternalCameraMode);
    out.u32(CameraYaw);
    out.u32(CameraPitch);
    out.f32(CameraZoom);
    out.ref(ViewTarget);
    out.u8(acm_timeline().skip_allowed);
    out.u8(static_cast<uint8_t>(capture_count));
    out.u8(static_cast<uint8_t>(acm_timeline().stage + 1));  // 0 in an older save
    out.u8(0);
    out.i32(acm_timeline().current);
    out.i32(acm_timeline().due);
    out.i32(static_cast<int32_t>(acm_timeline().entries.size()));
    for (RegionObject* o : ordered_list) out.ref(o);
    for (RegionObject* o : observed_list) out.ref(o);
    for (RegionObject* o : priority_list) out.ref(o);
    for (auto& row : race_matrix) out.raw(row, kRaceCount);
    visitors_save(out.w);
    for (int id = kScriptStateFirst; id < kScriptStateEnd; ++id) out.u16(script_state_word(id));
    out.i32(MessageDelay);
    out.i32(MessageIcons);
    out.i32(MessageLines);
    int32_t lines = 0;
    for (const std::string& line : MessageLog) lines += line.empty() ? 0 : 1;
    out.i32(lines);
    for (const std::string& line : MessageLog)
        if (!line.empty()) out.str(line);
    out.u32(TacopsDisplay);
    out.u32(TacopsFilter);
    return std::move(out.w.data());
}

bool savegame_write(std::string* error) {
    const int slot = game_config().GetPlayerProfile();
    if (g_blocked) {
        game_log_printf("Flight save not written after a format error\n");
        return true;
    }
    if (gamer && gamer->NoSave) return true;
    // Before the first flight of the run there is no world in memory: the file on disk (restored
    // from a player file or a saved game, or left by an earlier run) is the current one.
    if (!g_world_loaded) {
        game_log_above(0, "Flight save not written: no world loaded in this run\n");
        return true;
    }
    // The debris slots' objects are marked for removal and the slots emptied, so no debris craft
    // is saved: after a load none would belong to a slot.
    ExternalCameraMode = 1;
    stars_init();
    if (slot < 0 || slot > 9) {
        game_log_printf("Flight save not written: profile slot %d lies outside 0..9\n", slot);
        return true;
    }
    // An object whose model was refused would be written without the launch points, tubes and
    // turrets its kind has once the model is mended, and the file could not be read back then: the
    // flight save on disk (the world before) is kept instead.
    for (RegionRecord& region : region_array())
        for (RegionObject* at = region.objects; at; at = at->next)
            if (const DynamicObject* o = at->as_dynamic(); o && !o->model_group)
                if (const std::string refused = kind_model_refused(o->kind); !refused.empty()) {
                    game_log_printf("Flight save not written: %s holds an object whose %s; the flight save on disk is kept\n",
                                    region.name ? region.name : "a region", refused.c_str());
                    return true;
                }
    const std::string name = save_file_path(kFlightSaveName);
    game_log_above(0, "saving %s\n", name.c_str());
    const std::vector<uint8_t> bytes = savegame_image();
    std::string why;
    if (file_write_whole(name, bytes, &why)) return true;
    game_log_printf("Cannot write the flight save %s: %s\n", name.c_str(), why.c_str());
    if (error) *error = why;
    return false;
}

// ---- Reading ----

namespace {

// The player's own person wears the jetpack the commander holds (the space kit's in space) and
// takes up its held item again.
void person_after_load(DynamicObject& person) {
    if (const int16_t* items = commander_item_counts(); items && items[kItemKindJetpack] > 0) {
        if (person.person_bytes[3]) {
            person_jetpack_embed(&person);
        } else {
            Matrix4 t;
            t.RotateX(-90.0f);
            person.model_embed("jetpack.3d", "~imped0", t);
        }
    }
    const int held = person.held_item;
    person.held_item = -1;
    if (held >= 0 && held <= 17) person_item_select(&person, held);
}

// Reads one object record ('D' or 'C', the byte already read) into region after prev. Checking
// reads it into a scratch object (a scratch craft record for 'C') that is thrown away.
DynamicObject* object_read(SaveIn& in, RegionRecord& region, DynamicObject* prev, bool craft_record,
                           std::vector<bool>& slots_read) {
    plat::ByteReader& r = in.r;
    in.marker(nullptr);
    FleetCraftRecord* craft = nullptr;
    std::unique_ptr<FleetCraftRecord> scratch_craft;
    int manned = 0;  // the weapon station the record has manned
    if (craft_record) {
        const uint16_t slot = r.u16();
        in.check();
        if (slot >= kFleetCraftCount || slots_read[slot]) in.fail();
        slots_read[slot] = true;
        if (in.checking) {
            scratch_craft = std::make_unique<FleetCraftRecord>();
            craft = scratch_craft.get();
        } else {
            craft = &fleet_craft(slot);
        }
        if (!r.has(kCraftRecordSize)) in.fail();
        const size_t start = r.pos();
        const std::vector<WeaponLock> locks = fleet_craft(slot).weapon_locks;  // the record keeps its own
        std::string error;
        if (!dynamic_image_read(r, *craft, &error)) in.fail();
        plat::FieldReader fr{r};
        craft_fields_io(fr, *craft);
        manned = craft->view.turret_station;
        r.seek(start + kCraftRecordSize);
        craft->weapon_locks = locks;
        craft->craft_slot = static_cast<int16_t>(slot);
        // The alert switches as the run sets them up: the command craft's follow its PTA level in
        // use, every other craft's are on (a save written before they were set up holds zeros).
        craft->pta_setting[0] = craft->pta_setting[1] = slot == kSlotCommandCraft ? (craft->pta_active ? 1 : 0) : 1;
        if (slot == kSlotCommandCraft && !in.checking) probe_health_restore(*craft);
    }
    const uint32_t craft_flags = craft ? craft->flags : 0;
    const uint16_t kind = r.u16();
    in.check();
    if (kind >= object_data().size()) in.fail();
    std::unique_ptr<DynamicObject> made(craft ? nullptr : new DynamicObject);
    DynamicObject* o = craft ? craft : made.get();
    // A scratch object's model goes with it.
    struct ModelDrop {
        DynamicObject* o;
        ~ModelDrop() {
            if (o) {
                delete o->model;
                o->model = nullptr;
            }
        }
    } model_drop{in.checking ? o : nullptr};
    dynamic_init(o, &region, kind, nullptr, craft != nullptr);
    if (!o->model_group)
        if (const std::string refused = kind_model_refused(o->kind); !refused.empty()) in.model_fail(refused);
    // The set-up leaves a manned station that is not one of the craft's unmanned.
    if (craft && !in.checking && craft->view.turret_station != manned)
        game_log_printf("%s: ship %d's manned weapon station %d is not one of its %d: left unmanned\n", in.file.c_str(),
                        craft->craft_slot, manned, craft->view.stationCount);
    // A craft keeps the flags of its record (the set-up's region bits among them).
    if (craft) craft->flags = (craft_flags & ~kFlagProjectile) | kFlagRegionObject | kFlagDynamic;
    if (!in.checking) {
        region_object_insert(region, o, prev);
        made.release();  // the region's list owns it now
    }
    std::string model_name;
    header_io(in, *o, model_name);
    in.check();
    if (o->kind != static_cast<int16_t>(kind)) in.fail();
    if (!in.checking) {
        if (!model_name.empty()) {
            if (ModelGroup* g = group_find(model_name.c_str())) {
                if (g != o->model_group) {
                    delete o->model;
                    o->model = nullptr;
                }
                o->model_group = g;
            }
        }
        dynamic_model_create(o);
    }
    o->attached_item = nullptr;
    body_io(in, *o);
    in.check();
    if (!in.checking) {
        o->object_data = o->object_data_p;
        o->air_draining = 0;
        o->person_anim = -1;
        o->embedded_model = nullptr;
        o->weapon_model = nullptr;
        if (o->craft_slot == kSlotAlterEgo) person_after_load(*o);
        if (o->anomaly) {
            if (o->anomaly->state == kRiftEntryEffect) o->anomaly->state = kRiftTravelling;
            if (o->anomaly->state == kRiftExitEffect) o->anomaly->state = kRiftFinished;
        }
        o->cloak_after_load();
    }
    if (craft) {
        in.region_ref();  // the list the record was read into is its region
        const int16_t structure = r.i16();
        const int16_t holder = r.i16();
        in.check();
        StaticStructure* orbit = nullptr;
        if (structure >= 0 && holder >= 0) {
            RegionRecord* h = region_at(holder);
            if (!h || static_cast<size_t>(structure) >= h->structures.size()) in.fail();
            orbit = &h->structures[static_cast<size_t>(structure)];
        }
        if (!in.checking) {
            craft->region = &region;
            craft->orbit_structure = orbit;
        }
        in.ref_field(craft->selected_target);
        if (craft->is_command_ship) {
            for (RegionObject*& d : craft->drones) in.ref_field(d);
            for (ProbeSlot& p : craft->probe_slots) in.ref_field(p.probe);
        } else {
            craft->drones.fill(nullptr);
        }
        if (!craft->weapon_locks.empty()) {
            craft->weapon_locks.resize(craft->is_command_ship ? kCommandShipWeaponLocks : 1);
            for (WeaponLock& lock : craft->weapon_locks) {
                lock.x = r.i16();
                lock.y = r.i16();
                lock.state = r.i8();
                lock.phase_p = r.i32();
                lock.phase_q = r.i32();
                lock.slot = r.i8();
                in.ref_field(lock.target);
            }
        }
        in.check();
        if (!in.checking) game_log_above(2, "loaded ship %d,%s\n", craft->craft_slot, model_name.c_str());
    } else if (!in.checking) {
        game_log_above(2, "loaded %s\n", model_name.c_str());
    }
    return in.checking ? prev : o;
}

void region_contents_read(SaveIn& in, RegionRecord& region, std::vector<bool>& slots_read) {
    plat::ByteReader& r = in.r;
    if (!in.checking) {
        const std::string where = std::string("LOCATION: ") + (region.name ? region.name : "");
        loading_screen_show("RESTORING GAME, PLEASE WAIT...", where.c_str());
    }
    uint16_t rifts = 0;
    in.count16(rifts, 62, 0xffff);
    in.region_rifts.clear();
    AnomalyNode** rift_tail = &region.anomalies;
    for (uint16_t i = 0; i < rifts; ++i) {
        uint16_t number = 0;
        in.u16(number);
        if (number != i + 1) in.fail();
        auto* a = new AnomalyNode;
        if (in.checking) {
            in.scratch_rifts.emplace_back(a);
        } else {
            *rift_tail = a;  // kept in file order, so that the numbers stay the same
            rift_tail = &a->next;
        }
        a->elapsed = r.i32();
        a->duration = r.i32();
        a->state = r.i32();
        vec3(in, a->entry);
        vec3(in, a->exit);
        in.region_rifts.push_back(a);
    }
    in.check();
    uint16_t refs = 0;
    in.count16(refs, 44, 0xffff);
    SurfaceRef** ref_tail = &region.surface_refs;
    for (uint16_t i = 0; i < refs; ++i) {
        auto s = std::make_unique<SurfaceRef>();
        vec3(in, s->position);
        s->first_id = r.i32();
        s->second_id = r.i32();
        s->keep_alive = r.i32();
        s->flags = r.u32();
        in.ref_field(s->object);
        if (!in.checking) {
            *ref_tail = s.release();
            ref_tail = &(*ref_tail)->next;
        }
        in.check();
    }
    DynamicObject* prev = nullptr;
    int stray = 0;
    for (;;) {
        if (r.at_end()) in.fail();
        const size_t at = r.pos();
        const uint8_t b = r.u8();
        if (b == kRegionEnd) break;
        if (b == kRecordDynamic || b == kRecordCraft) {
            stray = 0;
            prev = object_read(in, region, prev, b == kRecordCraft, slots_read);
            continue;
        }
        if (!in.checking) game_log_printf("Extra byte %02X skipped\n", b);
        if (++stray > kStrayBytesMax) {
            r.seek(at);
            in.fail();
        }
    }
    if (in.checking) return;
    int16_t count = 0;
    for (DynamicObject* o = region.objects; o; o = static_cast<DynamicObject*>(o->next)) ++count;
    region.object_count = count;
}

// The whole file, through `in`: restored into the world, or (checking) only read through. False
// for another format version.
bool savegame_parse(SaveIn& in) {
    const bool apply = !in.checking;
    plat::ByteReader& r = in.r;
    while (!r.at_end() && r.u8() != 0x1a) {
    }
    const int32_t version = r.i32();
    if (apply) game_log_above(1, "Misc\n");
    if (!r.ok() || version != kSaveFormatVersion) return false;
    r.i32();
    r.i32();
    if (apply) game_log_above(1, "Regions\n");

    // REGIONS.
    in.marker(nullptr);
    if (apply) {
        region_live_head() = nullptr;
        for (RegionRecord& region : region_array()) {
            region.next_live = nullptr;
            region.objects = nullptr;
            region.objects_tail = nullptr;
            region.transients = nullptr;
            region.group = nullptr;
            region.anomalies = nullptr;
            region.object_count = 0;
            region.list_stamp = 0;
            region.surface_refs = nullptr;
        }
    }
    for (RegionRecord& region : region_array()) {
        if (apply) region.loaded = 0;
        const uint8_t loaded = r.u8();
        in.check();
        if (loaded > 1) in.fail();
        if (loaded) {
            std::vector<RegionObject*> numbered;
            if (apply) {
                region_load(&region, 0, 0);
                numbered = group_numbered(region.group);
            }
            // Every record up to the terminating 0; those that find no object are skipped.
            for (;;) {
                const uint16_t number = r.u16();
                in.check();
                if (number == 0) break;
                const int8_t life = r.i8();
                const uint8_t hits = r.u8();
                in.check();
                if (number <= numbered.size()) {
                    numbered[number - 1u]->life_state = life;
                    numbered[number - 1u]->hit_points = hits;
                }
            }
        }
        const int16_t flags = r.i16();
        const int32_t save_value = r.i32();
        in.check();
        if (apply) {
            region.flags = flags;
            region.save_value = save_value;
            region_items_free(region);
        }
    }

    // ROUTES.
    in.marker(nullptr);
    if (apply) route_cache_free();
    uint16_t routes = 0;
    in.count16(routes, 8 + 6 * kRouteMaxSteps, 0xffff);
    std::vector<std::unique_ptr<RouteNode>> read_routes;
    for (uint16_t i = 0; i < routes; ++i) {
        RouteNode* n = read_routes.emplace_back(std::make_unique<RouteNode>()).get();
        n->uses = r.i16();
        n->from = r.i16();
        n->to = r.i16();
        n->spare = r.i16();
        for (RouteStep& s : n->steps) {
            s.connection = r.i16();
            s.from = r.i16();
            s.to = r.i16();
        }
    }
    // The cache takes each at its head: the last first keeps the file's order.
    in.check();
    if (apply)
        for (auto it = read_routes.rbegin(); it != read_routes.rend(); ++it) route_cache_push(it->release());

    // CONTENTS.
    in.marker(nullptr);
    std::vector<bool> slots_read(kFleetCraftCount, false);
    for (RegionRecord& region : region_array()) region_contents_read(in, region, slots_read);

    // Renumbering: what the links resolve against.
    std::map<std::pair<int, int32_t>, RegionObject*> by_number;
    if (apply) {
        std::vector<bool> live(region_array().size(), false);
        for (RegionRecord* l = region_live_head(); l; l = l->next_live) live[static_cast<size_t>(l->index)] = true;
        number_objects([&](RegionObject* o, int32_t number, RegionRecord& region) {
            o->region = &region;
            if (live[static_cast<size_t>(region.index)]) by_number[{region.index, number}] = o;
        });
    }

    in.marker(nullptr);
    if (apply) {
        events_free(event_queue);
        events_load(r, event_queue, in.file);
    } else {
        EventNode* scratch = nullptr;
        events_load(r, scratch, in.file, true);
        events_free(scratch);
    }
    in.check();
    if (apply) game_log_above(1, "Load Waypoints\n");
    in.marker(nullptr);
    if (apply) {
        queues_io(in, order_queue_table(), order_team_map());
    } else {
        std::vector<OrderQueue> table(kOrderQueueCount);
        std::vector<int8_t> team(kTeamMapSize);
        queues_io(in, table.data(), team.data());
    }
    in.check();

    // The tail: read whole, then applied.
    const uint8_t race = r.u8();
    const uint8_t caste = r.u8();
    const int16_t player_slot = r.i16();
    in.check();
    if (player_slot < -1 || player_slot >= kFleetCraftCount) in.fail();
    const uint16_t wing_generation = r.u16();
    const int16_t view_state = r.i16();
    const uint16_t hide_cockpit = r.u16();
    const int16_t camera_mode = r.i16();
    const uint32_t camera_yaw = r.u32();
    const uint32_t camera_pitch = r.u32();
    const float camera_zoom = r.f32();
    DynamicObject* view_target = nullptr;
    in.ref_field(apply ? ViewTarget : view_target);
    const uint8_t skip_allowed = r.u8();
    const uint8_t captures = r.u8();
    const uint8_t timeline_stage = r.u8();
    r.u8();
    const int32_t timeline_current = r.i32();
    const int32_t timeline_due = r.i32();
    const int32_t entries = r.i32();
    in.check();
    if (entries < 0 || timeline_stage > kAcmOff + 1) in.fail();
    auto list_read = [&](auto& list) {
        for (RegionObject*& o : list) {
            RegionObject* scratch = nullptr;
            in.ref_field(apply ? o : scratch);
        }
    };
    list_read(ordered_list);
    list_read(observed_list);
    list_read(priority_list);
    in.check();
    if (apply) {
        g_player_race = race;
        g_player_caste = caste;
        PlayerCraft = player_slot >= 0 ? &fleet_craft(player_slot) : nullptr;
        WingGenerationOn = static_cast<uint8_t>(wing_generation);
        ViewState = view_state;
        HideCockpit = hide_cockpit ? 1 : 0;
        ExternalCameraMode = camera_mode;
        CameraYaw = camera_yaw;
        CameraPitch = camera_pitch;
        CameraZoom = camera_zoom;
        acm_timeline().skip_allowed = skip_allowed ? 1 : 0;
        capture_count = captures;
        acm_timeline().current = timeline_current;
        acm_timeline().due = timeline_due;
        // The entry under way goes on where it was, not started again (its HQ lines and start
        // event are not repeated); an older save, which kept no stage, has it started.
        acm_timeline().stage = timeline_stage ? timeline_stage - 1 : timeline_current >= 0 ? kAcmStarted : kAcmNotStarted;
        if (static_cast<size_t>(entries) < acm_timeline().entries.size())
            acm_timeline().entries.resize(static_cast<size_t>(entries));
        if (acm_timeline().current >= static_cast<int>(acm_timeline().entries.size())) acm_timeline().current = -1;

        // Linking.
        game_log_above(1, "Re-link instances\n");
        loading_screen_show("RESTORING GAME, PLEASE WAIT...", "LINKING OBJECTS");
        for (const PendingLink& link : in.links) {
            auto it = by_number.find({link.region, link.number});
            RegionObject* o = it == by_number.end() ? nullptr : it->second;
            if (link.field) *link.field = o;
            if (link.dynamic_field) *link.dynamic_field = o ? o->as_dynamic() : nullptr;
        }
        in.links.clear();
        loading_screen_show("RESTORING GAME, PLEASE WAIT...", "LINKING SURFACE STRUCTURES");
        for (RegionRecord& region : region_array()) {
            for (SurfaceRef* s = region.surface_refs; s; s = s->next) {
                if (s->object) {
                    s->object->attached_item = s;
                    game_log_printf("PIO %d,%d,%02X linked to %s\n", s->first_id, s->second_id, s->flags,
                                   s->object->model_group ? s->object->model_group->name.c_str() : "");
                } else {
                    game_log_printf("PIO NULL object reference %d,%d,%02X\n", s->first_id, s->second_id, s->flags);
                }
            }
        }
    }

    uint8_t scratch_matrix[kRaceCount][kRaceCount];
    for (size_t row = 0; row < kRaceCount; ++row) in.raw(apply ? race_matrix[row] : scratch_matrix[row], kRaceCount);
    in.check();
    if (!visitors_load(r, in.file, apply)) in.fail();
    for (int id = kScriptStateFirst; id < kScriptStateEnd; ++id) {
        const uint16_t state = r.u16();
        if (apply) script_state_set(nullptr, id, state);
    }
    const int32_t delay = r.i32();
    const int32_t icons = r.i32();
    const int32_t line_setting = r.i32();
    const int32_t lines = r.i32();
    in.check();
    if (lines < 0 || lines > kMessageLogLines) in.fail();
    std::vector<std::string> read_lines(static_cast<size_t>(lines));
    for (std::string& line : read_lines) in.str(line);
    const uint32_t tacops_display = r.u32();
    const uint32_t tacops_filter = r.u32();
    in.check();
    if (!apply) return true;
    MessageDelay = delay;
    MessageIcons = icons;
    MessageLines = line_setting;
    for (std::string& line : MessageLog) line.clear();
    for (size_t i = 0; i < read_lines.size(); ++i) MessageLog[i] = std::move(read_lines[i]);
    TacopsDisplay = tacops_display;
    TacopsFilter = tacops_filter;
    game_log_above(0, "Loaded %s\n", in.file.c_str());
    loading_screen_show("RESTORING GAME, PLEASE WAIT...", "GAME LOADED OK");
    return true;
}

}  // namespace

bool savegame_restore(std::span<const uint8_t> bytes, const std::string& file) {
    script_states_clear();
    if (bytes.empty()) return false;
    SaveIn in(bytes, file, false);
    return savegame_parse(in);
}

bool savegame_check(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.empty()) return true;
    SaveIn in(bytes, std::string(), true);
    try {
        if (!savegame_parse(in)) return fail("it is not a flight save of format version " + std::to_string(kSaveFormatVersion));
    } catch (const CheckFault& f) {
        if (!f.model_refused.empty())
            return fail("it holds objects whose " + f.model_refused + "; it is kept for when the model is mended");
        const std::string where = "byte " + std::to_string(f.at) + " of " + std::to_string(bytes.size());
        return fail(f.ended ? "it ends inside a record (at " + where + "): cut short, or a count in it is wrong"
                            : "it is damaged at " + where);
    } catch (const GameExit& e) {
        std::string why = e.message;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        return fail(why);
    } catch (const std::exception& e) {  // a world without its tables cannot judge a file
        return fail(std::string("it cannot be checked: ") + e.what());
    }
    return true;
}

bool savegame_read() {
    script_states_clear();
    if (!gamer) return false;
    const std::string name = save_file_path(kFlightSaveName);
    game_log_above(0, "Attempting to load %s\n", name.c_str());
    std::vector<uint8_t> bytes;
    std::string why;
    const plat::FileRead read = plat::fs_read_plain_file(name, plat::kPlayerFileLimit, bytes, &why);
    // While the career keeps a flight save its load could not put in place, what stands there (a
    // link to no file, another career's file that could not be replaced) is no world of this
    // career: the flight starts without one and the career's world stays in its file.
    if (!gamer->FlightSaveKept.empty() && (read != plat::FileRead::ok || bytes == gamer->FlightSaveOnDisk)) {
        if (read != plat::FileRead::missing)
            game_log_printf("Flight save %s not loaded: the career's own is kept in its player file\n", name.c_str());
        return false;
    }
    if (read == plat::FileRead::missing) return false;
    if (read != plat::FileRead::ok) {
        // Refused as a damaged file is: named, kept as it is, and the game ends.
        g_blocked = true;
        const std::string text = "Cannot read the flight save " + name + ": " + why;
        game_log_printf("%s\n", text.c_str());
        key_flush();
        throw GameExit(text + "\n", 1);
    }
    if (bytes.empty()) return false;
    return savegame_restore(bytes, name);
}
