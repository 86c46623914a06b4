/*
 * Backs the menus with small pieces of shared state and with lookups on item, craft and object
 * records. The item readers go through one bounds-checked lookup, and the passenger functions
 * treat 0xFF as a free place in a fixed list. Changing the special weapon also resets the tactical
 * map's state, so a half-finished detonation pick does not carry over.
 */
#include "controls/menu_utils.h"

#include <algorithm>
#include <cmath>

#include "player/craft_stores.h"
#include "controls/object_lists.h"
#include "player/datatables.h"
#include "world/target_list.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

std::array<uint8_t, 237> crew_marks{};
std::array<int16_t, 403> cargo_marks{};
int32_t tacops_special_state = 0;

Vector3d& matrix_column_get(const float m[9], Vector3d& out, int c) {
    out = {m[c], m[c + 3], m[c + 6]};
    return out;
}

void crew_marks_clear() { crew_marks.fill(0); }
void cargo_marks_clear() { cargo_marks.fill(0); }

namespace {
// Returns null outside the table, which the two readers below turn into an empty name or a zero
// size.
const ItemRecord* item_record(int item) {
    const auto& items = data_tables().items;
    return item >= 0 && item < static_cast<int>(items.size()) ? &items[static_cast<size_t>(item)] : nullptr;
}
}  // namespace

const char* item_table_name(int item) {
    const ItemRecord* r = item_record(item);
    return r ? r->Name().c_str() : "";
}

int item_load_size(int item) {
    const ItemRecord* r = item_record(item);
    return r ? r->Displacement() : 0;
}

// The code must not be 0xFF, since that would match a free place.
bool object_item_find(const FleetCraftRecord& craft, uint8_t code) {
    return std::find(craft.passengers.begin(), craft.passengers.end(), code) != craft.passengers.end();
}

bool object_item_any(const FleetCraftRecord& craft) {
    return std::any_of(craft.passengers.begin(), craft.passengers.end(), [](uint8_t c) { return c != 0xFF; });
}

bool object_item_add(FleetCraftRecord& craft, uint8_t code) {
    if (object_item_find(craft, code)) return true;
    for (uint8_t& e : craft.passengers)
        if (e == 0xFF) {
            e = code;
            return true;
        }
    return false;
}

bool object_item_remove(FleetCraftRecord& craft, uint8_t code) {
    for (uint8_t& e : craft.passengers)
        if (e == code) {
            e = 0xFF;
            return true;
        }
    return false;
}

// The first pass looks past the current slot for a different item; the second wraps to the first
// loaded slot, whatever it holds. With one item in slots 2 and 3 and another in 7, slot 2 steps to
// 7 and 7 steps back to 2. From -1 the first pass starts at slot 0.
void special_weapon_next() {
    constexpr int kLast = 20;
    const int current_item = special_weapon_slot >= 0 ? special_weapon_item(special_weapon_slot) : -1;
    int found = -1;
    for (int s = special_weapon_slot + 1; s <= kLast && found < 0; ++s)
        if (special_weapon_loaded(s) && special_weapon_item(s) != current_item) found = s;
    for (int s = 0; s <= kLast && found < 0; ++s)
        if (special_weapon_loaded(s)) found = s;
    special_weapon_slot = found;
    tacops_special_state = 0;
}

void player_view_set(FleetCraftRecord& craft, uint8_t mode) {
    // An unchanged mode leaves the target list valid, so no rebuild is asked for.
    if (craft.tacscan_mode == mode) return;
    craft.tacscan_mode = mode;
    target_list_invalidate();
}

bool craft_is_out(const FleetCraftRecord& craft) {
    return craft.in_service == kCraftOut || craft.in_service == kCraftOutAlso;
}

int object_wing_number(const DynamicObject& object) {
    return object.script_id != 0 ? object.script_id : object.script_group;
}

bool object_kind_flag_set(const DynamicObject& object) {
    const ObjectData* d = object.object_data;
    return d && (d->behaviour_flags & 0x4000) && d->type_code != 10;
}
