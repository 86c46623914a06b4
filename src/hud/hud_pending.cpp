// Stand-ins for services the region scene calls, each until its owner lands; the lead removes
// each when the real one is merged.
#include "hud/hud_pending.h"

#include <cstdio>

#include "controls/menu_driver.h"
#include "controls/command_menus.h"
#include "controls/target_menus.h"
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



// stand-in until object set-up and the class database's build times land: nothing is built.
int32_t object_build_countdown(const DynamicObject*) { return 0; }
int32_t object_class_build_minutes(const DynamicObject*) { return 0; }



// stand-ins until Items and stores lands: no store slot is counted and no item has flags.
int same_store_count(const FleetCraftRecord*, int) { return 0; }
uint32_t item_flags(int) { return 0; }
int object_item(const RegionObject*) { return 0; }
// stand-in until the ground vehicle records land: the ground vehicle's rearming is only logged.
void vehicle_rearm(FleetCraftRecord*) { game_log_above(1, "ground vehicle rearm asked for\n"); }

// The displays' power check: always powered, until the power check of a small craft's energy
// reserve is settled (power_ensure refuses every consumer above level 1 of a small craft: its
// reserve never exceeds 32767, so consumer x level must stay below 7).
bool stores_consume(const FleetCraftRecord*, int consumer, int level) {
    static bool told = false;
    if (!told) game_log_above(1, "display power of consumer %d at level %d: not charged\n", consumer, level);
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
// stand-in until Crew portraits lands: the CVD shows no portrait.
void cvd_portrait_draw(int, int) {}
// stand-in until Crew portraits lands: no portrait.
void crew_portrait_draw() {}

// stand-ins until the radar emitters land: no object sweeps, and the craft's radar byte is its
// sensor mode (2: scans shown).
int object_radar_sweep(const DynamicObject*) { return 0; }
int craft_radar_byte(const FleetCraftRecord* craft) { return craft ? craft->sensor_mode : 0; }

// ---- Services of the hot spots, each until its owner lands ----

// stand-in until In-flight key dispatcher lands: no typed text entry exists yet.
bool key_text_entry_active() { return false; }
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



// Until the special weapons' object data lands their arming time and blast radius are unknown:
// a detonation point is ready at once and drawn with the smallest disc.
int32_t special_weapon_arming_ms(int) { return 0; }
float special_weapon_blast_radius(int) { return 0.0f; }
