// Stand-ins for services the region scene calls, each until its owner lands; the lead removes
// each when the real one is merged.
#include "hud/hud_pending.h"

#include <cstdio>

#include "controls/menu_driver.h"
#include "controls/menus_pending.h"
#include "core/flight_state.h"
#include "controls/popup_menu.h"
#include "core/game_log.h"
#include "hud/g2d.h"
#include "player/assetmgr.h"
#include "world/motion_pending.h"
#include "player/player.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "regions/region.h"
#include "core/mathlib.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"

// stand-in until the stores of dynamic objects land: the draw is made by the caller, no stores
// are filled yet.
void stores_random_fill(DynamicObject*, int, int) {}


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

// stand-ins until Items and stores lands: no store slot is counted and no item has flags.
int same_store_count(const FleetCraftRecord*, int) { return 0; }
uint32_t item_flags(int) { return 0; }
int object_item(const RegionObject*) { return 0; }
// stand-in until the ground vehicle records land: the ground vehicle's rearming is only logged.
void vehicle_rearm(FleetCraftRecord*) { game_log_above(1, "ground vehicle rearm asked for\n"); }
// stand-in until power management allocates the displays' power: the displays are powered (the
// first ask is logged at level 2 and above).
bool stores_consume(const FleetCraftRecord*, int consumer, int level) {
    static bool told = false;
    if (!told) game_log_above(1, "display power of consumer %d at level %d: power management is not built yet\n", consumer, level);
    told = true;
    return true;
}

// stand-in until Hyperspace transit records land: no object is in transit.
int64_t object_transit_left_ms(const DynamicObject*) { return -1; }
// stand-in until the object classes give each kind its status values: the four system levels
// (crew, weapons, flight deck, structure), all shown.
int object_status_values(const DynamicObject& object, int values[4]) {
    for (int i = 0; i < 4; ++i) values[i] = object.system_level[i];
    return 0xF;
}
// stand-in until Flight keys and ship systems gives the red-filter key: the filter is off.
bool craft_red_filter(const FleetCraftRecord*) { return false; }
// stand-ins until Guided weapon launch lands: a weapon's launcher is its home object and its
// burn time its lifetime left.
const RegionObject* missile_launcher(const DynamicObject* weapon) { return weapon ? weapon->home : nullptr; }
int32_t missile_burn_ms(const DynamicObject* weapon) { return weapon && weapon->lifetime > 0 ? weapon->lifetime : 0; }
// stand-in until Crew portraits lands: the CVD shows no portrait.
void cvd_portrait_draw(int, int) {}
// stand-in until Crew portraits lands: no portrait.
void crew_portrait_draw() {}

// stand-ins until the radar emitters land: no object sweeps, and the craft's radar byte is its
// sensor mode (2: scans shown).
int object_radar_sweep(const DynamicObject*) { return 0; }
int craft_radar_byte(const FleetCraftRecord* craft) { return craft ? craft->sensor_mode : 0; }
// stand-in until Probes counts a probe's jumps: none made.
int probe_jumps_made(const ProbeSlot&) { return 0; }

// ---- Services of the hot spots, each until its owner lands ----

// stand-in until In-flight key dispatcher lands: no typed text entry exists yet.
bool key_text_entry_active() { return false; }
// stand-in until the craft records' slot reloads land: the pod is not refilled.
void weapon_pod_reload(int kind) { game_log_above(1, "weapon pod %d reload asked for\n", kind); }
// stand-ins until Crew member classes and Crew roster and crew index land: no crew member is
// known to sit in a craft, so the pilot lines are left out and nobody is counted.
std::vector<std::string> fighter_crew_lines(int) { return {}; }
int craft_personnel_count(bool, int) { return 0; }
// stand-in until the crew messages' commlink strip lands: its hover flag is kept here.
int32_t CommlinkHover = 0;
// stand-in until Hyperspace jumps lands: no hyperjump is under way.
bool command_craft_in_hyperjump() { return false; }
// stand-in until the tactical map's fleet command centre (Tactical map) and the in-flight key
// for it land: a new right press over no hot spot opens the fleet orders.
void hotspots_right_press(int buttons, int previous) {
    if (ViewState == 32) return;  // on the tactical map the right button turns and zooms the map
    if ((buttons & 2) && !(previous & 2) && !menu_root) menu_fleet_orders(nullptr, 0);
}

// stand-in until the launch run hands the view over to the cockpit and the In-flight key
// dispatcher opens these menus by key: presses in a view without hot spots open them.
void presses_without_hotspots(int32_t previous) {
    // The tactical map takes its own presses (its hot spots run only while no button is down).
    if (menu_root || ActiveScreen != kScreenFlight || ViewState == 32) return;
    if ((menu_buttons & 1) && !(previous & 1)) menu_command(nullptr, 0);
    else hotspots_right_press(menu_buttons, previous);
}


// ---- Tactical map: stand-ins until their owners land ----

// Until craft slot switching lands the player stays in the craft it flies (logged).
void craft_slot_switch(int slot) { game_log_above(1, "craft slot switch to %d not built yet\n", slot); }


// Until the special weapons' object data lands their arming time and blast radius are unknown:
// a detonation point is ready at once and drawn with the smallest disc.
int32_t special_weapon_arming_ms(int) { return 0; }
float special_weapon_blast_radius(int) { return 0.0f; }
