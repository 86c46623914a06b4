// Where the services of other subsystems and of other menu components that the menus and order
// setters call are declared: this header only gathers their headers.
#pragma once

#include <array>
#include <cstdint>

#include "controls/craft_stores.h"
#include "controls/crew_stations.h"
#include "controls/info.h"
#include "world/order_setters.h"

struct DynamicObject;
struct PopupMenu;
struct RegionObject;
struct RegionRecord;

// ---- Space objects ----
// Bay launches are world/dyn_ai.h's fighters_launch; object_tow_start (order TOW) is declared in
// world/order_setters.h.
// The jump-point approach is DynamicObject::jump_point_approach; object_can_take_orders is
// world/navigation.h's.
#include "world/navigation.h"

// ---- Regions and transitions ----
// The hyperspace jump of an object (jump_perform) is regions/jump.h's.
#include "regions/jump.h"
// asset_launch is declared on the regions floor (regions/launch.h).

// ---- HUD and tactical map ----
// The object the object menus and the HUD show is the tactical map's TacOpsSelected, and
// tacops_zoom_set is the map's (hud/tacops.h).
#include "hud/tacops.h"
// selected_store_slot and selected_probe_slot are controls/store_menus.h's.
#include "controls/store_menus.h"
// target_cycle (0: keep or re-select the player's target) is hud/target_select.h's.
#include "hud/target_select.h"

// ---- Object lists and target menus ----
#include "controls/object_lists.h"
#include "controls/target_menus.h"

// ---- Object menus, crew and stores ----
// The object menu, the orders-for menus and the command craft menus are controls/object_menus.h's.
#include "controls/object_menus.h"
// The command menu (menu_command) is controls/command_menus.h's.
#include "controls/command_menus.h"
// The crew-ready tests (fighter_crew_ready, shuttle_crew_ready) and power_ensure are
// controls/crew_stations.h's; the special-weapon places (special_weapon_loaded,
// special_weapon_item) controls/craft_stores.h's; craft_asset controls/info.h's.
// tacops_special_state is controls/menu_utils.h's.
#include "controls/menu_utils.h"

// The crew moves between a shuttle and its vehicle, away teams put down, and the drones' cargo
// (shuttle_crew_to_atv, atv_crew_to_shuttle, team_disembark, drone_has_cargo, drone_cargo_unload)
// are regions/away.h's.
#include "regions/away.h"

// ---- Ship systems, power and the player's craft classes ----
struct AssetClass;
struct FleetCraftRecord;
// The drive's consumption is the craft's energy demand (energy_demand_add, world/fleet_upkeep.h).

// A mine place of the command craft is refilled from stock by PlayerRecord::ReloadMineSlot.

// ---- Crew questions and the cockpit displays ----
// question_pending is controls/crew_messages.h's.
#include "controls/crew_messages.h"
// The cockpit displays are the craft record's (hud_focus, nid_page, cvd_page, world/fleet_craft.h).

// ---- Cockpit views ----
// The view after a craft switch is regions/transition.h's player_view_reset.
