// Small utilities of the menus module: two vector functions, the selection marks of the crew and
// cargo menus, the passenger list of a fleet craft, the special-weapon selector, and readers of
// records owned elsewhere (craft records, objects). The asset-class readers (asset_name and the
// craft counts) are the player module's (player/assetmgr.h).
#pragma once

#include <array>
#include <cstdint>

#include "player/craft_stores.h"  // special_weapon_slot
#include "core/types.h"

struct FleetCraftRecord;
struct DynamicObject;

// vec3_within is core/mathlib.h's.
#include "core/mathlib.h"
// Column c (0..2) of a row-major 3 x 3 matrix as doubles; returns out.
Vector3d& matrix_column_get(const float m[9], Vector3d& out, int c);

// One byte per CrewIndex (237), 0 unmarked; the cargo menus' amount marked per item (0..402), 0
// unmarked.
extern std::array<uint8_t, 237> crew_marks;
extern std::array<int16_t, 403> cargo_marks;
void crew_marks_clear();
void cargo_marks_clear();

// The passenger list of a fleet craft: CrewIndex codes, 0xFF empty.
bool object_item_find(const FleetCraftRecord& craft, uint8_t code);
bool object_item_any(const FleetCraftRecord& craft);
// True when the code is there already or was stored; false when the list is full.
bool object_item_add(FleetCraftRecord& craft, uint8_t code);
// False when the code is not listed.
bool object_item_remove(FleetCraftRecord& craft, uint8_t code);

// The tactical map's special-weapon step: 0 choosing the weapon, 1 picking its detonation point.
extern int32_t tacops_special_state;
// Steps to the next loaded slot holding another item (wrapping to the first loaded slot), -1 when
// none is loaded; clears the tactical map's special-weapon state.
void special_weapon_next();

// The name of item 0..402 in the item table, "" for one the table does not hold.
const char* item_table_name(int item);
// The load space one unit of the item takes (0 for one the table does not hold).
int item_load_size(int item);

// Sets the craft's scanner (TACSCAN) mode; a change asks for a target-list rebuild.
void player_view_set(FleetCraftRecord& craft, uint8_t mode);
// The craft is in space (status 1 or 5).
bool craft_is_out(const FleetCraftRecord& craft);
// The wing number of an object: its script id when not 0, else its script group (the craft it
// launched carry it as their launcher's script id).
int object_wing_number(const DynamicObject& object);
// The object's kind has behaviour flag 0x4000 and a type code other than 10.
bool object_kind_flag_set(const DynamicObject& object);
