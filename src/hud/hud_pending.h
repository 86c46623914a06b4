// Services the region scene calls whose owners have not landed yet (see hud_pending.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/gfxmath.h"
#include "core/types.h"
#include "world/damage_pending.h"  // item_table_index

struct RegionRecord;
struct RegionObject;
struct DynamicObject;

// Whether the most recent terrain height query found the terrain map (hud/terrain_pass.cpp).
bool terrain_height_on_map();
// Fills the stores of a stores-carrying object (count, mode).
void stores_random_fill(DynamicObject* object, int count, int mode);
// The terrain polygons of a planet surface for this frame's view (hud/terrain_pass.cpp).
void terrain_polygons_draw(RegionRecord* region, const Placement& camera);
// The target list's append (stand-in until the target list lands: the objects are kept in order
// for the callers' and tests' reading).
void target_list_add(RegionObject* object);
const std::vector<RegionObject*>& target_list_added();
void target_list_added_clear();
// The build countdown of an object under construction (ms) and its class's build time (game
// minutes); 0 when it is not being built.
int32_t object_build_countdown(const DynamicObject* object);
int32_t object_class_build_minutes(const DynamicObject* object);

// --- Services the cockpit HUD calls, each until its owner lands ---
struct FleetCraftRecord;
struct Placement;
// Flight keys and ship systems: the IOD has power and is charged for its level (1), else 0.
int main_gun_ready(const FleetCraftRecord* craft);
// Flight keys and ship systems: the weapons computer has a solution.
bool weapons_computer_ready(const FleetCraftRecord* craft);
// Flight keys and ship systems: the main gun and the cloaking device can be used.
bool main_gun_usable(const FleetCraftRecord* craft);
bool cloak_device_usable(const FleetCraftRecord* craft);
// Object set-up: distance from the object's origin down to the bottom of its model.
float object_ground_offset(const DynamicObject* object);
// Items and stores: the item in the store slot of a lock (9999 empty), the item in a store slot
// (9999 empty), the number of the craft's store slots holding an item, whether the craft's stores
// hold no weapon, the item's display text ("COD NAME"), its item table index, its flag word, and
// the item of an object's kind.
int weapon_slot_item(const FleetCraftRecord* craft, int lock);
int hardpoint_item(const FleetCraftRecord* craft, int slot);
int same_store_count(const FleetCraftRecord* craft, int item);
bool object_stores_empty(const FleetCraftRecord* craft, int weapons, int stores);
const char* stores_range_text(int item);
uint32_t item_flags(int item);
int object_item(const RegionObject* object);
// The three display pages (TACSCAN, NID, CVD) over their layout rectangles.
void hud_tacscan_draw(int left, int top, int right, int bottom);
void hud_nid_draw(int left, int top, int right, int bottom);
void hud_cvd_draw(int left, int top, int right, int bottom);
// The selected target's marker inside a box, the weapon range dial.
void target_marker_draw(const Placement& camera, int left, int top, int right, int bottom, int scale);
void weapon_range_dial(int x, int y, int radius);
// The weapon-station page of station n, the fleet roster window, the person's crew portrait.
void turret_view_hud(const Placement& camera, int station);
void roster_window();
void crew_portrait_draw();
// Status texts: range and closing speed of the selected target, the time scale, the game date.
const char* range_closing_text(int row);
const char* time_scale_text();
const char* game_date_text();
