// The target list: the one shared list of the objects the HUD's sensors show for the region on
// screen (TACSCAN, radar, target cycling, the target camera, the tactical map). Each entry holds
// the object, a palette colour that says what it is to the player, and its world position.
//
// The list is rebuilt lazily: whatever may change its contents marks it stale (count -1), and the
// next reader rebuilds it with target_list_build. It lives on the world floor because the object
// update recolours entries when objects are hit or change state.
#pragma once

#include <cstdint>

#include "core/types.h"

struct RegionObject;
struct RegionRecord;
struct DynamicObject;
struct StaticStructure;

constexpr int kTargetListSize = 250;

struct TargetEntry {
    RegionObject* object = nullptr;
    uint16_t colour = 0;  // palette index
    Vector3d position;    // world coordinates
};

// Class flag bits of objects (object_class_flags) and the scanner filter word.
constexpr uint32_t kClassMisc = 0x1, kClassNavigation = 0x2, kClassNavFilter = 0x8, kClassTactical = 0x10,
                   kClassCraft = 0x20, kClassStrategic = 0x40, kClassEmission = 0x100, kClassMissile = 0x200,
                   kClassGround = 0x400, kClassAir = 0x800, kClassSpace = 0x1000, kClassNoPick = 0x4000;
constexpr uint32_t kFilterEnemy = 0x2000, kFilterFriendly = 0x4000;

// Entries of the target list; -1 while it is marked for rebuilding.
int32_t& target_list_count();
// Marks the target list for rebuilding.
inline void target_list_invalidate() { target_list_count() = -1; }

// The 250 entries, made at start-up and freed at shutdown (null while not made).
void target_list_init();
void target_list_free();
TargetEntry* target_list_entries();
// The region the list was last built for.
RegionRecord* target_list_region();

// Rebuilds the list for the region (the tactical map's region replaces it while set). 1 when the
// list was rebuilt and is complete; 0 when it was already valid for the region (no work) or it
// filled up (the entries found so far stay).
int target_list_build(RegionRecord* region);
// 0 when the list is full; else adds the object (target_list_add), stores the new index (or -1
// when refused) in a DynamicObject's target_entry and returns 1.
int target_list_insert(RegionObject* object, RegionRecord* region, const Placement& placement, int forced);
// The new entry's index, or -1 when the object is refused. A forced add skips every test and the
// caller sets the colour.
int target_list_add(RegionObject* object, const Placement& placement, int forced);
// Recolours the object's entry when it is listed.
void target_list_update(DynamicObject* object);
// Moves the object's entry, when it is listed, to the world position p: every mover of an object
// calls it (DynamicObject::position_set), so that the markers drawn from the list stay on the
// object between rebuilds.
void target_list_move(const DynamicObject* object, const Vector3d& p);
// Whether the list as it stands holds an entry for the object (a DynamicObject's entry).
bool target_list_holds(const RegionObject* object);
// The palette colour of an object with these class flags.
uint16_t target_colour(const RegionObject* object, uint32_t class_flags);
// The list colour of a listed object, else the colour it would get (0 for null).
uint32_t target_list_colour(const DynamicObject* object);

// The class flag word of an object: a structure's by its kind (1-3 4226, 4-6 4106, 7-10 4099,
// else 0), else its object kind's flags from the object table; 0 for none.
uint32_t object_class_flags(const RegionObject* object);
// The region structure the object stands for (its own entry, or the structure number a
// structure's object carries in place of a kind), or null.
StaticStructure* object_structure(const RegionObject* object);
// The object stands for a planet: its structure entry is of kind 1 to 3.
bool object_is_planet(const RegionObject* object);
// How far the player's sensors have identified an object, 0..100: 0 for none, 100 for anything
// that is not a DynamicObject. An object whose kind needs no identification (class flag 0x200)
// or whose progress has reached 0x7FFFFF is marked identified for good.
int object_scan_percent(const RegionObject* object);
// The object a docked craft is held by, else null.
RegionObject* object_host(const RegionObject* object);
// One of the player's own fleet craft.
bool object_is_player_asset(const RegionObject* object);

// Adds a planet-surface region's objects kept outside its object list through target_list_add.
// Unset: nothing is added. The terrain glue leaves it unset: its realised surface objects are
// objects of the region's list, which the build walks (pte_surface_targets_add would list them a
// second time).
extern void (*TargetListSurfaceAdd)(RegionRecord* region, const Placement& placement);
