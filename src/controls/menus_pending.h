// Services of other subsystems (and of later menu components) that the menus and order setters
// call, with the least behaviour each needs until its owner lands (menus_pending.cpp).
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
// The object heads for the jump connection that target stands for.
void object_jump_point_approach(DynamicObject* object, RegionObject* target);
// A fleet-controlled ship accepts the player's orders.
bool object_can_take_orders(DynamicObject* object);

// ---- Regions and transitions ----
// The hyperspace jump of an object (jump_perform) is regions/jump.h's.
#include "regions/jump.h"
// asset_launch is declared on the regions floor (regions/launch.h).

// ---- HUD and tactical map ----
// The object the object menus and the HUD show is the tactical map's TacOpsSelected, and
// tacops_zoom_set is the map's (hud/tacops.h).
#include "hud/tacops.h"
extern int32_t selected_store_slot;     // store place 0-29 of the last store hot spot
extern int32_t selected_probe_slot;     // probe slot 0-9 of the last probe hot spot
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
extern int32_t tacops_special_state;

// The crew moves between a shuttle and its vehicle, away teams put down, and the drones' cargo
// (shuttle_crew_to_atv, atv_crew_to_shuttle, team_disembark, drone_has_cargo, drone_cargo_unload)
// are regions/away.h's.
#include "regions/away.h"

// ---- Ship systems, power and the player's craft classes ----
struct AssetClass;
struct FleetCraftRecord;
// Charges the drive consumption of a power consumer.
void consumption_add(int consumer, int amount);
extern int64_t DriveConsumption[19];


// ---- Crew questions and the cockpit displays ----
// A question to the player waits for its Y or N answer (PendingQuestion, controls/crew_messages.h).
bool question_pending();
constexpr int kMfdLeft = 0, kMfdCentre = 1, kMfdRight = 2;
extern int32_t ActiveMfd;                 // the display the display keys work
extern int32_t MfdPage[3];                // page shown by each display
void mfd_page_set(int display, int page);

// ---- Cockpit views ----
// After a craft switch: the view becomes the forward cockpit view of the new player craft, its
// target is taken over and the target list rebuilt (previous craft and view state).
void view_follow_player_craft(DynamicObject* previous, int previous_view);
