/*
 * Turns a binary table into two parallel vectors and back again, and answers lookups by kind
 * number. One field walk serves both directions, so the layout read and the layout written stay
 * the same. Parsing builds everything in local vectors, checks it, also against the class
 * database, and then replaces the globals together. The class file therefore has to be loaded
 * first for its kind numbers to be checked. Lookups hand out pointers and references into the
 * globals, which hold until the next parse or free.
 */
#include "world/objects.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/bytes.h"
#include "platform/fs.h"
#include "resource/mfs.h"
#include "core/data_error.h"
#include "core/game_log.h"
#include "world/class.h"

namespace {

std::vector<ObjectData> g_data;
std::vector<ObjectKindName> g_names;
int g_drift_kind = 0;

[[noreturn]] void fail(std::string_view file, std::string_view why) { data_file_fatal(file, why); }

// The record's fields in file order, for the reader and the writer alike.
template <class IO>
void record_fields(IO& io, ObjectData& d) {
    // The order and width of these calls are the file format: moving, adding or widening one
    // shifts the fields after it and breaks the 205 bytes a record that objects_parse counts on. A
    // new run-time member of ObjectData must stay out of this walk.
    io.i16(d.shot_damage);
    io.raw(d.spare_2);
    io.f64(d.cockpit_point.x);
    io.f64(d.cockpit_point.y);
    io.f64(d.cockpit_point.z);
    io.i32(d.shot_lifetime);
    io.i32(d.shield_max);
    io.i32(d.hull_max);
    io.i16(d.type_code);
    io.i32(d.behaviour_flags);
    io.i32(d.arming_time);
    io.i32(d.respawn_minutes);
    io.raw(d.spare_54);
    io.f32(d.ground_offset);
    io.raw(d.spare_66);
    io.i32(d.arrival_distance);
    io.f32(d.accel_factor);
    io.raw(d.spare_82);
    io.i32(d.max_thrust);
    io.i32(d.cruise_speed);
    io.i32(d.min_speed);
    io.i32(d.jump_time);
    io.i32(d.jump_recharge);
    for (int32_t& s : d.spin) io.i32(s);
    io.f32(d.agility_yaw);
    io.f32(d.agility_roll);
    io.f32(d.agility_pitch);
    io.i32(d.bay_turnaround);
    io.i32(d.weapon_range);
    io.i32(d.reload_time);
    io.i32(d.tube_reload_time);
    io.i32(d.lock_time);
    io.f32(d.blast_radius);
    io.f32(d.min_range);
    io.f32(d.max_range);
    io.u8(d.weapon_category);
    // Each group takes six bytes, an int16 count and a four-byte pointer slot, so the five fill
    // offsets 163 to 192 and the last pointer starts at 193.
    for (MountGroup* g : {&d.turrets, &d.gun_mounts, &d.tubes, &d.bays, &d.escape_points}) {
        io.i16(g->count);
        io.pointer();  // run-time placements
    }
    io.pointer();  // run-time pointer
    io.raw(d.spare_197);
}

using plat::FieldReader;
using plat::FieldWriter;

ObjectData read_record(plat::ByteReader& r) {
    ObjectData d;
    FieldReader io{r};
    record_fields(io, d);
    d.ground_offset = -1.0f;  // computed again from the model
    return d;
}

// A counted text whose L = 0 is still followed by its zero byte.
std::string counted_text(plat::ByteReader& r, std::string_view file) {
    int16_t len = r.i16();
    if (len < 0) fail(file, "negative text length");
    // The stored length leaves out the zero byte, hence the extra one: CARGO1.3D is stored as 9
    // and followed by 10 bytes.
    std::string s = r.fixed_text(static_cast<size_t>(len) + 1);
    if (!r.ok()) fail(file, "truncated");
    return s;
}

void write_text(plat::ByteWriter& w, const std::string& s) {
    w.i16(static_cast<int32_t>(s.size()));
    w.bytes(s.data(), s.size());
    w.u8(0);
}

}  // namespace

int objects_kind_count() { return static_cast<int>(g_data.size()); }
std::vector<ObjectData>& object_data() { return g_data; }
std::vector<ObjectKindName>& object_kind_names() { return g_names; }
int objects_drift_kind() { return g_drift_kind; }

void objects_parse(std::span<const uint8_t> bytes, std::string_view file) {
    plat::ByteReader r(bytes);
    uint16_t n = r.u16();
    r.u16();  // has no effect
    // Testing before the reserve keeps a wrong count from asking for records the file doesn't
    // hold: 100 kinds need 20500 bytes after the four-byte header. This covers the records alone;
    // the names and the drift kind have their own checks below.
    if (!r.ok() || static_cast<size_t>(n) * kObjectDataSize > r.remaining()) fail(file, "truncated");
    std::vector<ObjectData> data;
    data.reserve(n);
    for (int i = 0; i < n; ++i) data.push_back(read_record(r));
    std::vector<ObjectKindName> names(n);
    for (auto& k : names) {
        k.model_file = counted_text(r, file);
        k.display_name = counted_text(r, file);
        k.kind_flags = r.u16();
    }
    uint16_t drift = r.u16();
    if (!r.ok()) fail(file, "truncated");
    // An unsigned value is at least 0, so a table of no kinds fails here whatever its drift kind
    // is.
    if (drift >= n) fail(file, "drift kind " + std::to_string(drift) + " out of range");
    // The class file, read before, names kinds of this table.
    for (const ClassRecord& c : class_database().classes)
        if (c.concrete_id >= n)
            fail(file, "class " + c.name.value_or("(unnamed)") + " names kind " + std::to_string(c.concrete_id) +
                           " of " + std::to_string(n));
    // fail doesn't return, so this point is reached with a fully checked table. Pointers taken
    // from the old vectors are stale from here on.
    g_data = std::move(data);
    g_names = std::move(names);
    g_drift_kind = drift;
}

void objects_load(int library, std::string_view path) {
    std::string name(path);
    game_log_printf("Loading %s\n", name.c_str());
    ResourceEntry* e = MFSstat(library, name.c_str());
    const uint8_t* data = e ? MFSread(library, e) : nullptr;
    if (!data) fail(name, "");
    std::vector<uint8_t> copy(data, data + e->size);
    objects_parse(copy, name);
}

void objects_free() {
    g_data.clear();
    g_names.clear();
    g_drift_kind = 0;
}

int objects_find_model(std::string_view model_file) {
    for (size_t i = 0; i < g_names.size(); ++i) {
        if (plat::fs_name_equal(g_names[i].model_file, model_file)) return static_cast<int>(i);
    }
    return -1;
}

const ObjectData* object_kind_entry(int kind) {
    return kind >= 0 && kind < objects_kind_count() ? &object_data()[static_cast<size_t>(kind)] : nullptr;
}

uint16_t object_kind_flags(int kind) {
    return kind >= 0 && kind < static_cast<int>(g_names.size()) ? g_names[static_cast<size_t>(kind)].kind_flags : 0;
}

const std::string& object_kind_name(int kind) {
    // The function returns a reference, so the answer for an unknown kind has to outlive the call.
    static const std::string none;
    return kind >= 0 && kind < static_cast<int>(g_names.size()) ? g_names[static_cast<size_t>(kind)].display_name : none;
}

void object_data_write(std::vector<uint8_t>& out, const ObjectData& d) {
    plat::ByteWriter w;
    // The shared field walk takes a changeable record because the reader fills one through it; the
    // copy lets the caller's stay const.
    ObjectData copy = d;
    FieldWriter io{w};
    record_fields(io, copy);
    out.insert(out.end(), w.data().begin(), w.data().end());
}

std::vector<uint8_t> objects_file_write(const std::vector<ObjectData>& records,
                                        const std::vector<ObjectKindName>& names, uint16_t drift_kind,
                                        uint16_t second_word) {
    plat::ByteWriter w;
    w.u16(static_cast<uint32_t>(records.size()));
    w.u16(second_word);
    // Records go straight into the writer's own buffer, between header and names. The header
    // counts the records alone, so a names list of another length would make a reader lose its
    // place.
    for (const auto& d : records) object_data_write(w.data(), d);
    for (const auto& k : names) {
        write_text(w, k.model_file);
        write_text(w, k.display_name);
        w.u16(k.kind_flags);
    }
    w.u16(drift_kind);
    return std::move(w.data());
}
