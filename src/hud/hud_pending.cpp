// Stand-ins for services the region scene calls, each until its owner lands; the lead removes
// each when the real one is merged.
#include "hud/hud_pending.h"

#include "hud/g2d.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "regions/region.h"
#include "core/mathlib.h"
#include "world/dynamic.h"

// stand-in until the stores of dynamic objects land: the draw is made by the caller, no stores
// are filled yet.
void stores_random_fill(DynamicObject*, int, int) {}

// stand-in until the target list lands: what is added is kept in order.
namespace {
std::vector<RegionObject*> g_targets_added;
}  // namespace
void target_list_add(RegionObject* object) { g_targets_added.push_back(object); }
const std::vector<RegionObject*>& target_list_added() { return g_targets_added; }
void target_list_added_clear() { g_targets_added.clear(); }


// stand-in until object set-up and the class database's build times land: nothing is built.
int32_t object_build_countdown(const DynamicObject*) { return 0; }
int32_t object_class_build_minutes(const DynamicObject*) { return 0; }

// stand-ins until Flight keys and ship systems lands: the IOD is never charged, the weapons
// computer has no solution, the main gun and the cloaking device cannot be used.
int main_gun_ready(const FleetCraftRecord*) { return 0; }
bool weapons_computer_ready(const FleetCraftRecord*) { return false; }
bool main_gun_usable(const FleetCraftRecord*) { return false; }
bool cloak_device_usable(const FleetCraftRecord*) { return false; }

// stand-in until Object set-up lands: the model's bottom lies at its origin.
float object_ground_offset(const DynamicObject*) { return 0.0f; }

// stand-ins until Items and stores lands: every store slot is empty and no item has texts or
// flags, so the weapon line shows the no-weapons text and the store grid boxes stay colour 4.
int weapon_slot_item(const FleetCraftRecord*, int) { return 9999; }
int hardpoint_item(const FleetCraftRecord*, int) { return 9999; }
int same_store_count(const FleetCraftRecord*, int) { return 0; }
bool object_stores_empty(const FleetCraftRecord*, int, int) { return true; }
const char* stores_range_text(int) { return ""; }
uint32_t item_flags(int) { return 0; }
int object_item(const RegionObject*) { return 0; }

// stand-ins until the TACSCAN, NID and CVD display pages land: the pages draw nothing (their
// outlines and buttons are drawn by the cockpit).
void hud_tacscan_draw(int, int, int, int) {}
void hud_nid_draw(int, int, int, int) {}
void hud_cvd_draw(int, int, int, int) {}
// stand-ins until Target markers and the weapon range dial land: nothing is drawn.
void target_marker_draw(const Placement&, int, int, int, int, int) {}
void weapon_range_dial(int, int, int) {}
// stand-in until Weapon-station views lands: the station page draws nothing.
void turret_view_hud(const Placement&, int) {}
// stand-in until the fleet roster window lands: nothing is drawn.
void roster_window() {}
// stand-in until Crew portraits lands: no portrait.
void crew_portrait_draw() {}
// stand-ins until Target range texts, the time scale and the game calendar land: empty texts.
const char* range_closing_text(int) { return ""; }
const char* time_scale_text() { return ""; }
const char* game_date_text() { return ""; }
