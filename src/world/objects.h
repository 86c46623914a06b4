// The object table: one ObjectData record of parameters and one ObjectKindName entry for every
// object kind (craft, stations, bases, shots, missiles, pods, debris, persons), loaded once at
// start-up from "objects.dat". A kind number is an index into both, valid from 0 to
// objects_kind_count() - 1.
//
// objects.dat, little-endian: uint16 kind count N; uint16 (ignored); N records of 205 bytes
// (kObjectDataSize); N name entries (counted model file, counted display name, uint16 kind
// flags; a counted text is int16 L then L + 1 bytes, L = 0 still has its zero byte); uint16
// drift kind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

constexpr size_t kObjectDataSize = 205;

// Where a mounted thing sits on the model (model space).
struct MountPlacement {
    Vector3d position;
    Vector3d direction;
};

// One group of mounts (turrets, gun mounts, missile tubes, bays, escape points). A negative
// count in the file means: count the model's nodes of the group's tag kind at the first set-up.
struct MountGroup {
    int16_t count = 0;
    std::vector<MountPlacement> placements;  // built at run time
};

// The parameters of one object kind, file offset of each field in the comment.
struct ObjectData {
    int16_t shot_damage = 0;            // 0: payload of a projectile of the kind
    uint8_t spare_2[2] = {};            // 2
    Vector3d cockpit_point;             // 4: cockpit control point, model space
    int32_t shot_lifetime = 0;          // 28
    int32_t shield_max = 0;             // 32
    int32_t hull_max = 0;               // 36
    int16_t type_code = 0;              // 40: 20 shuttle, 22 fighter, 23 cruiser, 24 carrier, 25 base, 26 station ...
    int32_t behaviour_flags = 0;        // 42
    int32_t arming_time = 0;            // 46: a special weapon's arming time (ms)
    int32_t respawn_minutes = 0;        // 50: 0 = a destroyed object is removed for good
    uint8_t spare_54[8] = {};           // 54
    float ground_offset = -1.0f;        // 62: height at rest above ground; -1 until computed (the loader's "radius")
    uint8_t spare_66[8] = {};           // 66
    int32_t arrival_distance = 0;       // 74
    float accel_factor = 0;             // 78: acceleration, per cent of the gap to top speed
    uint8_t spare_82[4] = {};           // 82
    int32_t max_thrust = 0;             // 86: top speed
    int32_t cruise_speed = 0;           // 90
    int32_t min_speed = 0;              // 94
    int32_t jump_time = 0;              // 98: hyperjump time base
    int32_t jump_recharge = 0;          // 102
    int32_t spin[3] = {};               // 106, 110, 114: constant spin about X, Y, Z
    float agility_yaw = 0;              // 118
    float agility_roll = 0;             // 122
    float agility_pitch = 0;            // 126
    int32_t bay_turnaround = 0;         // 130
    int32_t weapon_range = 0;           // 134
    int32_t reload_time = 0;            // 138
    int32_t tube_reload_time = 0;       // 142
    int32_t lock_time = 0;              // 146
    float blast_radius = 0;             // 150: a special weapon's blast radius
    float min_range = 0;                // 154
    float max_range = 0;                // 158
    uint8_t weapon_category = 0;        // 162
    MountGroup turrets;                 // 163 count, 165 run-time
    MountGroup gun_mounts;              // 169, 171
    MountGroup tubes;                   // 175, 177
    MountGroup bays;                    // 181, 183
    MountGroup escape_points;           // 187, 189
    void* runtime = nullptr;            // 193: run-time pointer, null at load
    uint8_t spare_197[8] = {};          // 197

    // Run time, not in the file: the kind's sprite texture name, found at its first use, and the
    // segment length of its weapon beams, copied from its model then (hud/effect_sprites.cpp).
    bool sprite_texture_found = false;
    std::string sprite_texture;
    float beam_length = 10.0f;

    // Weapon kinds: type codes 5, 7, 8 and 9.
    bool IsWeapon() const;
    // The system levels that count for the kind's integrity, by type code: bit 0 flight deck,
    // bit 1 weapons, bit 2 crew, bit 3 structure (world/damage.cpp).
    int CountedSystems() const;
    // Size class for impacts and blasts: 1, 2, 3, 5, or else behaviour flag bit 14 (0 or 1).
    int SizeClass() const;
};

// Kind flags of ObjectKindName.
constexpr uint16_t kKindSurfaceA = 0x400;
constexpr uint16_t kKindSurfaceB = 0x800;
constexpr uint16_t kKindSpace = 0x1000;

struct ObjectKindName {
    std::string model_file;    // e.g. "CARGO1.3D"; compared without regard to case
    std::string display_name;  // "random" marks kinds that random picks skip
    uint16_t kind_flags = 0;
};

// The loaded table.
int objects_kind_count();
std::vector<ObjectData>& object_data();
std::vector<ObjectKindName>& object_kind_names();
int objects_drift_kind();

// Loads objects.dat (or another name) from a resource library. Missing file: fatal with the
// language text of "ERROR_LOADING" and the name, exit status 1; a bad file likewise names it.
void objects_load(int library, std::string_view path);
// Parses an object table held in memory into the globals (replacing any loaded). When the
// class database is loaded, every concrete class must name a kind of the table.
void objects_parse(std::span<const uint8_t> bytes, std::string_view file);
void objects_free();
// The first kind whose model file equals name (any case), or -1.
int objects_find_model(std::string_view model_file);
// The parameter record of a kind; null outside the table.
const ObjectData* object_kind_entry(int kind);
// The kind flags of a kind (0x400, 0x800 and 0x1000 where it operates); 0 outside the table.
uint16_t object_kind_flags(int kind);
// The display name of a kind; empty outside the table.
const std::string& object_kind_name(int kind);

// ---- Writing objects.dat (mkdata and tests) ----

// One record's 205 bytes.
void object_data_write(std::vector<uint8_t>& out, const ObjectData& d);
// A whole file; names must have as many entries as records.
std::vector<uint8_t> objects_file_write(const std::vector<ObjectData>& records,
                                        const std::vector<ObjectKindName>& names, uint16_t drift_kind,
                                        uint16_t second_word = 0);
