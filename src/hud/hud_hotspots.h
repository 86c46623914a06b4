// The cockpit's hot spots: once per frame hud_hotspots picks the layout table of what the player
// flies (hud/hud_layout.h), finds the row under the pointer, keeps the 500 ms hover-help delay,
// passes the pointer to an open pop-up menu, runs the command of a clicked row and draws the
// hover feedback (hud/hud_panel.h). The cockpit HUD, the weapon-station panel and the tactical map
// call it after their own artwork.
#pragma once

#include <cstdint>

#include "controls/popup_menu.h"  // MenuBuilder
#include "hud/hud_layout.h"

struct DynamicObject;
struct FleetCraftRecord;
struct RegionObject;
struct RegionRecord;

// The handler of one frame.
void hud_hotspots();
// The row under the screen point (x, y), which a press there runs; null over none or while a menu
// is open.
const HudLayoutEntry* hotspot_at(int x, int y);
// Set by hud_hotspots, cleared by the menu frame: the pointer went to the menus this frame.
extern bool HotspotsRanThisFrame;

// What the handler keeps between frames (the previous button word is the menu layer's
// menu_buttons_previous).
struct HotspotState {
    int32_t hover_timer = 0;             // ms until the help of the hovered row shows
    int32_t previous_x = -1, previous_y = -1;
    const HudLayoutEntry* hovered = nullptr;  // the row under the pointer this frame
    const HudLayoutEntry* help_entry = nullptr;
    int32_t kind = 0;                    // 0 command craft (and station), 1 fighter, 2 shuttle, 3 other craft, 4 person
    FleetCraftRecord* subject = nullptr; // the craft whose menus the control buttons open
};
HotspotState& hotspot_state();
// The menu layer's current craft index (within its group) set by a click on a hot spot.
extern int32_t HotspotCraftIndex;
// The visibility conditions of the rows for the player craft now.
HudHitContext hotspot_context(const FleetCraftRecord& craft);
// The table the player craft's kind chooses (the tactical map's in view state 32) and the kind
// index; null with no player craft.
const HudLayoutEntry* hotspot_table(const FleetCraftRecord& craft, int32_t* kind);

// A new right press over no hot spot opens the fleet orders (not on the tactical map, where the
// right button turns and zooms the map).
void hotspots_right_press(int buttons, int previous_buttons);
// The presses of a flight view without hot spots (the external views): a new left press opens the
// command menu, a new right press the fleet orders.
void presses_without_hotspots(int32_t previous_buttons);

// Runs the command of a row as a click on it does (the menu position first at the pointer).
void hotspot_command(const HudLayoutEntry& row);

// The menus the commands open. Tests put recording builders in.
struct HotspotMenus {
    MenuBuilder command, reactor_state, shield_set, engine_state, iod_set, pta_set, cloaking_system, thrust_set;
    MenuBuilder targets, tac_targets, nav_targets, command_craft, fighter, shuttle, other_craft;
    MenuBuilder atv_options, crew, atv_crew, drone_options, shuttle_cargo, other_craft_cargo;
    MenuBuilder fighter_orders, shuttle_orders, other_craft_orders, probe, probe_select, commlink;
    MenuBuilder fleet_orders, priority_list, tacops_filter, hsd_quadrant, cvd_person_class, officer, craft;
    MenuBuilder mission, diagnostic, select_craft, select_profile, select_waypoint, select_waypoint_action;
    MenuBuilder launch_mine, weapon_select;
};
HotspotMenus& hotspot_menus();
// Puts the game's own builders back.
void hotspot_menus_reset();

// The services the tactical map's OTS launch (id 28) uses. Tests put fakes in.
struct OtsLaunchServices {
    bool (*deploy)(int kind);  // the kind-20 weapon's own deployment; false refuses
    RegionObject* (*create)(RegionRecord* region, int type, int n, RegionObject* target, DynamicObject* launcher,
                            int kind);
    void (*stores_rebuild)(FleetCraftRecord* craft);
    void (*effect)(const char* wav);
    void (*message)(int speaker, const char* text, const char* voice, int32_t ms, int colour, int priority);
    bool (*stores_empty)(const FleetCraftRecord* craft);
    void (*voice)(const char* wav, int32_t window_ms);
    void (*reload_pod)(int kind);
    void (*stock_adjust)(int item, int delta);
};
OtsLaunchServices& ots_launch_services();
void ots_launch_services_reset();
// The OTS launch of the selected special weapon kind.
void ots_launch();
