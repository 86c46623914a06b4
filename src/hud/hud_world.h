// Services of the neighbouring subsystems that the flight view calls: the player craft and the
// viewed objects (space objects), the tactical map's region, the roster window and the pop-up
// menus. Until their owners land, each gives the least behaviour: no player craft exists, so no
// object is viewed; no tactical map region is set. The two menu calls are the menu driver's
// (controls/menu_driver.cpp).
#pragma once

#include <cstdint>

#include "core/types.h"
#include "core/view_state.h"  // TacOpsRegion
#include "world/fleet_craft.h"  // CraftViewFields

struct DynamicObject;
struct RegionRecord;

// --- Space objects ---
// The object the player controls; null while no flight is under way.
DynamicObject* flight_player_craft();
RegionRecord* object_region(DynamicObject* object);
Placement* object_placement(DynamicObject* object);
const Vector3d* object_position(DynamicObject* object);
float object_radius(DynamicObject* object);
bool object_is_dynamic(DynamicObject* object);
DynamicObject* object_destination(DynamicObject* object);
DynamicObject* craft_target(DynamicObject* craft);
// The craft's player-fleet fields, null for an object that is not a fleet craft.
CraftViewFields* craft_view_fields(DynamicObject* craft);
// The placement of weapon station n's turret (1-based) in the craft's own axes, null when the
// craft has no such turret.
Placement* craft_station_placement(DynamicObject* craft, int n);
// One 100 ms step of the player craft's flight control (controls/flight_control.h); nothing for
// another craft.
void flight_control_step(DynamicObject* craft);

// --- Tactical map and menus ---
extern RegionRecord* TacOpsDrawnRegion;  // the region the tactical map drew last
extern DynamicObject* TacOpsTracked;     // the object the tactical map tracks (hud/tacops.cpp)
extern int RosterWindowFlag;             // the fleet roster window is open
// The HUD's pointer pass for the menus, then the pop-up menu frame unless the drawn view state
// changed since the last call.
void menus_frame_guarded();
// Draws the pending hover help of the menus.
void menu_help_draw();
