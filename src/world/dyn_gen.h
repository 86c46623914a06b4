// Setting up objects from their class, and making new objects and shots out of existing ones
// (gunfire, turret fire, missiles, fighters from bays, escape and cargo pods, objects placed
// beside a launcher). Mount points (guns, turrets, tubes, bays, escape points, the cockpit
// control point) come from the tagged nodes of the kind's model and are kept, once taken, in the
// kind's ObjectData for every later object of the kind.
//
// Axes: object space has X forward, Y to the side, Z up; model space maps to object space as
// (x, y, z) object = (z, x, y) model.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "world/objects.h"

struct DynamicObject;
struct RegionObject;
struct RegionRecord;
struct ClassRecord;
class zqModel;
class Matrix4;

// Mount groups come from the model tag kinds TAG_POD (escape points), TAG_MISSILE (tubes),
// TAG_SHIP (bays), TAG_TURRET, TAG_COCKPIT and TAG_GUN (gfx/zqModel.h).

// Class attribute keys read at set-up.
constexpr int16_t kAttrGunWeapons = 1;
constexpr int16_t kAttrTurretWeapons = 2;
constexpr int16_t kAttrOrdnance = 3;
constexpr int16_t kAttrFighters = 4;
constexpr int16_t kAttrEscapePods = 8;

// Creation types of dynamic_create.
enum CreationType : int {
    kCreateGunfire = 1,
    kCreateTurretAim = 2,     // along the turret's aim
    kCreateTurretLead = 3,    // at the lead point of the target
    kCreateMissile = 4,
    kCreateFighter = 5,
    kCreateEscapePod = 6,
    kCreateAhead = 9,
    kCreateAstern = 10,
    kCreatePlusY = 11,
    kCreateMinusY = 12,
    kCreateCargo1 = 13,
    kCreateCargo2 = 14,
};

// One entry of a class list attribute: (count or slot value, kind of the class referred to).
struct ClassListEntry {
    int32_t value = 0;
    int kind = 0;
};
// The entries of the list attribute tag of c; false when the class has no such list. Entries that
// are not (number, class reference) pairs give value 0 and kind 0.
bool class_list(const ClassRecord* c, int16_t tag, std::vector<ClassListEntry>& out);

// Fills obj from the class whose concrete id is kind, in region, launched by launcher (or null).
// keep leaves the crew index, craft slot and script identity as they are (fleet craft records).
// Missing class: fatal (GameExit) as class_find_by_id says.
void dynamic_init(DynamicObject* obj, RegionRecord* region, int kind, DynamicObject* launcher, bool keep);

// Makes a new object or shot of the given creation type from launcher, mount n. target is what
// is aimed at (missiles, fighters, turret lead); kind is the missile kind of type 4; name the model
// file of types 9-12. The new object is linked into region. Null when nothing is made (missing
// mounts, an index beyond a mount group, a beam weapon, a zero turret rate, no lead solution,
// an unknown kind or class).
RegionObject* dynamic_create(RegionRecord* region, int type, int n, RegionObject* target, DynamicObject* launcher,
                             int kind, std::string_view name);

// Places obj at launcher's transform of position, facing the transform of aim (both points in
// launcher's object space), with its orientation re-orthonormalised.
void launch_place(const DynamicObject& launcher, RegionObject& obj, const Vector3d& position, const Vector3d& aim);
// Places obj at position facing the point facing: forward = normalise(facing - position), side
// = normalise(world up x forward), up = normalise(forward x side); position, prev_position and
// search_point become position. Facing straight up or down uses matrix_from_direction.
void place_at(RegionObject& obj, const Vector3d& position, const Vector3d& facing);
// Orientation with column 0 = the normalised direction; column 1 = normalise(world up x column 0)
// and column 2 = normalise(column 0 x column 1), or, within 0.99 of straight up or down, the
// fixed frame with column 1 = +Y (always a rotation).
void matrix_from_direction(Placement& p, const Vector3d& direction);
// The orientation's column c as a vector.
Vector3d placement_column(const Placement& p, int c);
// m * v for the placement's rotation (object space to world directions).
Vector3d placement_apply(const Placement& p, const Vector3d& v);

// Adds to count the number of tags of tag_kind in the model tree (a node's own tags, then its
// children, depth first). A null model adds nothing.
void model_node_count(int tag_kind, int& count, const zqModel* model);
// For each tag of tag_kind, in the order model_node_count counts them, writes the node's
// position and its direction point (one model unit along the node's +Z), each through the
// transform and mapped into object space, at the cursor and advances it. Children take their
// transform composed onto the parent's. Writes no further than end.
void model_node_positions(int tag_kind, MountPlacement*& cursor, MountPlacement* end, const zqModel* model,
                          const Matrix4& transform);

// Takes a kind's mount group from its model the first time (negative count, or a count whose
// placements were never built): the count becomes the model's number of tags of that kind and
// the placements are filled. Later calls leave the group as it is.
void mount_group_take(MountGroup& group, int tag_kind, const zqModel* model);

// The explosion preset name of an ObjectData's type code (null when the kind has none).
const char* explosion_preset_name(const ObjectData& d);
// Closes the shared explosion preset stream ("kvlxpl.ini") when it is open.
void explosion_presets_close();
// Adds the explosion quads of the kind's preset (kvlxpl.ini) to model, replacing those it had.
// 0, or 1 when the kind has no preset, the file or its section is missing, or model is null.
int explosion_preset_apply(zqModel* model, const ObjectData& d);
