#include "world/objects.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/bytes.h"
#include "resource/mfs.h"
#include "shell/data_error.h"
#include "shell/game_log.h"
#include "world/class.h"

namespace {

std::vector<ObjectData> g_data;
std::vector<ObjectKindName> g_names;
int g_drift_kind = 0;

[[noreturn]] void fail(std::string_view file, std::string_view why) { data_file_fatal(file, why); }

// Bytes the game keeps but does not read.
template <size_t N>
void raw(plat::ByteReader& r, uint8_t (&dst)[N]) {
    if (const uint8_t* p = r.take(N)) std::copy_n(p, N, dst);
}

void read_mount(plat::ByteReader& r, MountGroup& g) {
    g.count = r.i16();
    r.skip(4);  // run-time placements
}

ObjectData read_record(plat::ByteReader& r) {
    ObjectData d;
    d.shot_damage = r.i16();
    raw(r, d.spare_2);
    d.cockpit_point.x = r.f64();
    d.cockpit_point.y = r.f64();
    d.cockpit_point.z = r.f64();
    d.shot_lifetime = r.i32();
    d.shield_max = r.i32();
    d.hull_max = r.i32();
    d.type_code = r.i16();
    d.behaviour_flags = r.i32();
    raw(r, d.spare_46);
    d.respawn_minutes = r.i32();
    raw(r, d.spare_54);
    r.f32();  // ground offset: computed again from the model
    d.ground_offset = -1.0f;
    raw(r, d.spare_66);
    d.arrival_distance = r.i32();
    d.accel_factor = r.f32();
    raw(r, d.spare_82);
    d.max_thrust = r.i32();
    d.cruise_speed = r.i32();
    d.min_speed = r.i32();
    d.jump_time = r.i32();
    d.jump_recharge = r.i32();
    for (int32_t& s : d.spin) s = r.i32();
    d.agility_yaw = r.f32();
    d.agility_roll = r.f32();
    d.agility_pitch = r.f32();
    d.bay_turnaround = r.i32();
    d.weapon_range = r.i32();
    d.reload_time = r.i32();
    d.tube_reload_time = r.i32();
    d.lock_time = r.i32();
    raw(r, d.spare_150);
    d.min_range = r.f32();
    d.max_range = r.f32();
    d.weapon_category = r.u8();
    read_mount(r, d.turrets);
    read_mount(r, d.gun_mounts);
    read_mount(r, d.tubes);
    read_mount(r, d.bays);
    read_mount(r, d.escape_points);
    r.skip(4);  // run-time pointer
    raw(r, d.spare_197);
    return d;
}

// A counted text whose L = 0 is still followed by its zero byte.
std::string counted_text(plat::ByteReader& r, std::string_view file) {
    int16_t len = r.i16();
    if (len < 0) fail(file, "negative text length");
    std::string s = r.fixed_text(static_cast<size_t>(len) + 1);
    if (!r.ok()) fail(file, "truncated");
    return s;
}

void write_mount(plat::ByteWriter& w, const MountGroup& g) {
    w.i16(g.count);
    w.u32(0);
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
    if (drift >= n) fail(file, "drift kind " + std::to_string(drift) + " out of range");
    // The class file, read before, names kinds of this table.
    for (const ClassRecord& c : class_database().classes)
        if (c.concrete_id >= n)
            fail(file, "class " + c.name.value_or("(unnamed)") + " names kind " + std::to_string(c.concrete_id) +
                           " of " + std::to_string(n));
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
        const std::string& m = g_names[i].model_file;
        if (m.size() == model_file.size() &&
            std::equal(m.begin(), m.end(), model_file.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return static_cast<int>(i);
    }
    return -1;
}

void object_data_write(std::vector<uint8_t>& out, const ObjectData& d) {
    plat::ByteWriter w;
    w.i16(d.shot_damage);
    w.bytes(d.spare_2, 2);
    w.f64(d.cockpit_point.x);
    w.f64(d.cockpit_point.y);
    w.f64(d.cockpit_point.z);
    w.i32(d.shot_lifetime);
    w.i32(d.shield_max);
    w.i32(d.hull_max);
    w.i16(d.type_code);
    w.i32(d.behaviour_flags);
    w.bytes(d.spare_46, 4);
    w.i32(d.respawn_minutes);
    w.bytes(d.spare_54, 8);
    w.f32(d.ground_offset);
    w.bytes(d.spare_66, 8);
    w.i32(d.arrival_distance);
    w.f32(d.accel_factor);
    w.bytes(d.spare_82, 4);
    w.i32(d.max_thrust);
    w.i32(d.cruise_speed);
    w.i32(d.min_speed);
    w.i32(d.jump_time);
    w.i32(d.jump_recharge);
    for (int32_t s : d.spin) w.i32(s);
    w.f32(d.agility_yaw);
    w.f32(d.agility_roll);
    w.f32(d.agility_pitch);
    w.i32(d.bay_turnaround);
    w.i32(d.weapon_range);
    w.i32(d.reload_time);
    w.i32(d.tube_reload_time);
    w.i32(d.lock_time);
    w.bytes(d.spare_150, 4);
    w.f32(d.min_range);
    w.f32(d.max_range);
    w.u8(d.weapon_category);
    write_mount(w, d.turrets);
    write_mount(w, d.gun_mounts);
    write_mount(w, d.tubes);
    write_mount(w, d.bays);
    write_mount(w, d.escape_points);
    w.u32(0);
    w.bytes(d.spare_197, 8);
    out.insert(out.end(), w.data().begin(), w.data().end());
}

std::vector<uint8_t> objects_file_write(const std::vector<ObjectData>& records,
                                        const std::vector<ObjectKindName>& names, uint16_t drift_kind,
                                        uint16_t second_word) {
    plat::ByteWriter w;
    w.u16(static_cast<uint32_t>(records.size()));
    w.u16(second_word);
    for (const auto& d : records) object_data_write(w.data(), d);
    for (const auto& k : names) {
        write_text(w, k.model_file);
        write_text(w, k.display_name);
        w.u16(k.kind_flags);
    }
    w.u16(drift_kind);
    return std::move(w.data());
}
