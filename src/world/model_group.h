// Model groups: the shared, named description of what an object or a region looks like.
//
// A model group is either one model (the .3d file of an object kind: `model` set, no objects),
// a composite read from a group file (.3DC: the static world of a region, whose instance
// objects are the region's stations, gates and bodies), or a composite built from a model-group
// file (.3dg) of the graphics engine for the terrain code. Loaded groups stay in one list,
// newest first, and are found by name (case-insensitive). Objects point at their kind's group
// and carry their own copy of its model.
//
// Group file (.3DC), little-endian, read whole from the models library ("RESLIB4.RES"):
//   u32 magic 0x0B6AD3D5
//   counted text: i16 length L, then L + 1 bytes (L = 0: one byte); the saved name, not used
//   i32 S: size of the group record, header included (at least 114)
//   114-byte header: i16 vertex count, object count, child count, slot count; three 4-byte
//     slots (vertices, objects, children); origin (3 f64); two 4-byte slots (name, slots); two
//     vectors (6 f64); f32 radius; i16 flags; two 4-byte slots (older, newer)
//   S - 114 bytes of body: vertex count x 37-byte vertices (3 f64, 3 u32, 1 byte); child count
//     x 4-byte placeholders; object count records, each i16 size n and n bytes:
//       n >= 144 with bit 31 of the flags word set: an instance of a child group (the leading
//         fields of the object record: link slot, u32 flags, position 3 f64, 2 f64 spare,
//         8 spare bytes, f32 radius, i32 child index, placement (9 f32, 3 f64, u8), i16 kind
//         (a structure's script id), i8 life state, u8 hit points, region slot, race, caste,
//         disabled, attached-item slot, model slot); longer records are cut to these fields
//       otherwise an outline face: link slot, u32 flags, centre 3 f64, f32 radius, i16 point
//         count P, i16 palette colour, normal 3 f32, P x i16 vertex indices, i16 texture,
//         P x (i16 u, i16 v)
//   then each child in order: a counted text; a name holding ".3D" is a model group found by
//   name (group_find); any other is an inline group: i32 size S' (at least 118), a 118-byte
//   header (the 114 above and a 4-byte model slot), S' - 118 bytes of body, its own children.
// Every count, index and size is checked; a damaged file is refused with a reason.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

struct RegionObject;
struct RegionRecord;
class zqModel;

// Group flags.
constexpr int16_t kGroupFrom3dg = 0x01;           // built from a model-group file
constexpr int16_t kGroupLinked = 0x04;            // in the group list
constexpr int16_t kGroupKept = 0x08;              // survives group_flush (cleared by the restart)
constexpr int16_t kGroupVerticesFloat = 0x100;    // vertices converted to the float form

constexpr uint32_t kGroupFileMagic = 0x0B6AD3D5;
constexpr int32_t kGroupHeaderSize = 114;
constexpr int32_t kGroupChildHeaderSize = 118;
constexpr int32_t kGroupVertexSize = 37;
constexpr int32_t kGroupInstanceSize = 144;       // the leading object fields an instance holds
constexpr int32_t kGroupFaceFixedSize = 54;       // an outline face without its per-point fields
constexpr uint32_t kGroupInstanceFlag = 0x80000000u;
// Radius of a group built from a model-group file.
constexpr float kGroup3dgRadius = 1073676288.0f;
// Deepest nesting of inline child groups a group file may have.
constexpr int kGroupMaxDepth = 16;

// An outline face of a group: lines drawn between its vertices (palette colour index).
struct GroupFace {
    uint32_t flags = 0;
    Vector3d centre;
    float radius = 0;
    int16_t colour = 0;
    float normal[3] = {};
    std::vector<int16_t> points;                 // vertex indices
    int16_t texture = 0;
    std::vector<std::array<int16_t, 2>> texels;  // one (u, v) per point
};

struct ModelGroup {
    int16_t vertex_count = 0;
    int16_t object_count = 0;   // records of the object list (instances and faces)
    int16_t child_count = 0;
    int16_t slot_count = 0;
    MeshVertexArray vertices;   // double form as read
    RegionObject* objects = nullptr;  // instance objects, linked through next, in file order
    std::vector<GroupFace> faces;     // outline faces, in file order
    std::vector<ModelGroup*> children;  // null where a child could not be loaded
    std::vector<bool> child_owned;      // inline children belong to this group
    Vector3d origin;
    std::string name;           // the name the group was loaded by
    std::vector<void*> slots;   // slot_count entries, all null after loading
    Vector3d vectors[2];
    float radius = 0;           // model groups: half the model's box diagonal
    int16_t flags = 0;
    ModelGroup* older = nullptr;
    ModelGroup* newer = nullptr;
    zqModel* model = nullptr;   // the model of a model group
    int32_t object_counter = 0; // objects of the region's lists counted against the group
    // The model's six extreme points in game axes, largest x, smallest x, largest y, smallest y,
    // largest z, smallest z; computed once (object_extremes_compute, hud/effect_sprites.h).
    Vector3d extremes[6];
    bool extremes_computed = false;
};

// ---- The group list ----
ModelGroup* group_newest();
ModelGroup* group_oldest();
// Pushes the group at the newest end of the list and sets kGroupLinked.
void group_link(ModelGroup* group);
// The loaded group of that name (any case), newest first; else "NULL.3DC" is read as a group
// file without a region (no group) and any other name is loaded as a model group.
ModelGroup* group_find(const char* name);
// Loads a model as a group: a trailing 'C' is dropped (X.3DC loads X.3D); "mcmdr.3d" and
// "fcmdr.3d" take the player's person skin. Null when the model cannot be loaded.
ModelGroup* model_group_load(const char* name);
// Why the model of that name (any case) was refused in this run (its file was read and found
// damaged), or empty. An object of a kind whose model was refused has no launch points, tubes or
// turrets: the flight save cannot hold it as it holds the same object with its model, so neither
// reading nor writing one goes on while it lasts. Kept for the run, a model mended meanwhile
// included (objects made before have no mounts still).
std::string model_refusal(std::string_view name);
// Forgets every refusal (a test's fresh start).
void model_refusals_clear();
// Reads a group file from the models library. With a region the group becomes the region's
// group, its structures are bound (fatal when one stays unbound), and it is linked and
// returned. Without a region nothing is returned. A missing or damaged file is fatal for a
// region (GameExit 1, "SCRIPT_BAD_GROUP" text and the name).
ModelGroup* group_file_load(const char* name, RegionRecord* region);
// A group from a model-group file (.3dg): one instance object per instance whose model file is
// the model file of an object kind. Null for an empty or missing file.
ModelGroup* group_from_3dg(const char* name);
// Frees the oldest group without kGroupKept (1), or nothing (0).
int group_flush();
// Clears kGroupKept on every group and flushes until nothing is left to free.
void groups_flush_all();
// Slot i of a group, null for a negative or out-of-range i.
void* group_slot_get(ModelGroup* group, int i);
// An object without a model gets a copy of its group's model when the group has one.
void dynamic_model_create(RegionObject* object);

// ---- Reading and writing group files ----

// Parses a group file. The children named ".3D" are found with group_find; a child that cannot
// be loaded is reported (standard error, "ERROR_LOADING" text and the name) and the group goes
// on without it unless the player answers 't' on a terminal (fatal). Null with a reason in
// error for a damaged file. The group is not linked; group_free frees it.
ModelGroup* group_file_parse(std::span<const uint8_t> bytes, const std::string& name, std::string* error);
// Frees a group that is not in the list, with its objects, faces and inline children.
void group_free(ModelGroup* group);

// What the writer puts into a group file.
struct GroupInstanceDesc {
    int16_t child = 0;          // index into the children
    int16_t kind = 0;           // a structure's script id
    Vector3d position;          // also the placement's position
    Placement placement;        // rotation (the position field is replaced by `position`)
    float radius = 0;
    uint32_t extra_flags = 0;   // ORed into the flags word beside bit 31
    int16_t record_size = kGroupInstanceSize;  // more pads with zeros
};
struct GroupFileDesc;
struct GroupChildDesc {
    std::string name;           // holds ".3D": a model group; otherwise an inline group
    std::vector<GroupFileDesc> inline_group;  // one entry for an inline child
};
struct GroupFileDesc {
    std::string saved_name;
    Vector3d origin;
    Vector3d vectors[2];
    float radius = 0;
    int16_t flags = 0;
    int16_t slot_count = 0;
    std::vector<MeshVertexDouble> vertices;
    std::vector<GroupFace> faces;
    std::vector<GroupInstanceDesc> instances;
    std::vector<GroupChildDesc> children;
    // Counts written into the header when set (to make damaged files in tests).
    std::optional<int16_t> vertex_count_override, object_count_override, child_count_override;
};
std::vector<uint8_t> group_file_write(const GroupFileDesc& group);

// Replaces the source of group files (tests); an empty function restores the models library.
using GroupFileReader = std::function<bool(const char* name, std::vector<uint8_t>& out)>;
void group_file_reader_set(GroupFileReader reader);

// ---- Small object operations ----
// Distance between the positions minus both radii; 0x3fffffff when b is null.
double object_surface_distance(const RegionObject& a, const RegionObject* b);
// The velocity of a dynamic object or projectile as (y, -x, z); zero for other objects.
void object_sound_velocity(const RegionObject& obj, float out[3]);
// The object's region is a planet surface.
bool object_on_surface(const RegionObject& obj);
// The object's second surface byte (surface_byte of a DynamicObject) is clear.
bool object_surface_byte_clear(const RegionObject& obj);
