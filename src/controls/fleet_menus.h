// The fleet craft menus: the menus of one fighter or shuttle (launch, orders, target, radio gag,
// crew), the orders menus of one craft or of a range of craft, the fighters' loadout, the
// shuttles' deploy, extract and tow menus, and the crew menus of a shuttle or ground vehicle
// (riders, transfers, the away team, deploying it as a team and the orders of the teams on foot).
//
// Numbering: fighter FC-n is craft slot n, shuttle SC-n slot 16 + n, ground vehicle OC-n slot
// 32 + n (n = 1..16). The menus act on the craft craft_first..craft_last of one group (0-based);
// the HUD's craft hot spots and the command craft menu set them. Every menu is a MenuBuilder
// (controls/menu_driver.h); a menu whose rows depend on conditions keeps a row-to-action map, so
// that a row left out never shifts the meaning of the others.
#pragma once

#include <cstdint>
#include <string>

#include "controls/popup_menu.h"
#include "world/dynamic.h"

struct FleetCraftRecord;
struct RegionRecord;

// ---- The shared selection ----
// 0-based craft numbers within one group; a single craft has craft_first == craft_last.
extern int32_t craft_first, craft_last;
// The craft last chosen through a craft hot spot (the team-deploy menu lands its team from it).
extern FleetCraftRecord* hud_selected_craft;
// The craft panel shown on the HUD: 1 fighters, 2 shuttles, 3 ground vehicles.
extern int32_t hud_craft_panel;
// Sets craft_first and craft_last to one craft.
void craft_select(int n);

// Mission profile code of loadout row 1..7 (strike, CAP, SEAD, intercept, patrol, SAD, escort);
// -1 outside.
int loadout_row_profile(int row);

// ---- Fighter menus (fighter craft_first; orders and loadout over craft_first..craft_last) ----
PopupMenu* menu_fighter(PopupMenu* menu, int row);
PopupMenu* menu_fighter_orders(PopupMenu* menu, int row);
PopupMenu* menu_loadout(PopupMenu* menu, int row);

// ---- Shuttle menus ----
PopupMenu* menu_shuttle(PopupMenu* menu, int row);
PopupMenu* menu_shuttle_orders(PopupMenu* menu, int row);
// What shuttle craft_first puts down / picks up where it next arrives: only its order byte is
// written (extract row 3 waits for a cargo target instead).
PopupMenu* menu_sc_deploy(PopupMenu* menu, int row);
PopupMenu* menu_sc_extract(PopupMenu* menu, int row);
// The tow list: one row per shuttle aboard or out; a pick sends it to recover or tow the object
// the object menu shows (shuttle_recover_target). Always opens on its first row.
PopupMenu* menu_shuttle_options(PopupMenu* menu, int row);

// ---- Crew, away team and deployed team menus ----
// The craft concerned: shuttle craft_first on the shuttle panel (2), vehicle craft_first on the
// vehicle panel (3).
// Destinations menu_transfer_to offers (bits).
enum CrewTransferTargets : int32_t { kTransferShuttle = 1, kTransferVehicle = 2, kTransferAwayTeam = 4 };
extern int32_t crew_transfer_targets;
// The evacuate mark of a person on foot shares the flags word's bit with "home elsewhere": a
// marked person is taken home.
constexpr uint32_t kFlagEvacuate = kFlagHomeElsewhere;
// The first and last team code; any other code is "No Team".
constexpr int kTeamFirst = 49, kTeamLast = 57;
// "SC-1 Team" .. "SC-4 Team" (49-52), "OC-1 Team" .. "OC-4 Team" (53-56), "Transporter Team"
// (57), else "No Team".
const char* team_name(int code);
// The ground vehicle (0..15) shuttle s carries, -1 none.
int shuttle_carried_vehicle(int s);
// A crew root's pick: the marks cleared and the destinations of the shuttle's (panel 2) or the
// vehicle's (panel 3) transfers set, less the list about to open (a CrewTransferTargets bit).
void crew_transfer_begin(int panel, int craft, int32_t opened);
// Rider lists may be changed: the player flies another craft than the command craft and the
// tactical map is not shown.
bool crew_transfers_allowed();
// A person of the player's fleet on foot (crew index 0..116).
bool fleet_person_on_foot(const RegionObject* object);

PopupMenu* menu_crew(PopupMenu* menu, int row);
PopupMenu* menu_atv_crew(PopupMenu* menu, int row);
PopupMenu* menu_shuttle_crew(PopupMenu* menu, int row);
PopupMenu* menu_other_craft_crew(PopupMenu* menu, int row);
PopupMenu* menu_transfer_to(PopupMenu* menu, int row);
PopupMenu* menu_away_team(PopupMenu* menu, int row);
PopupMenu* menu_team_deploy_new(PopupMenu* menu, int row);
PopupMenu* menu_deployed_teams(PopupMenu* menu, int row);
// Orders to the selected persons (pending_order.selection).
PopupMenu* menu_group_orders(PopupMenu* menu, int row);

// ---- Ground vehicle and drone menus ----
// Vehicle V (0-based, craft_first) is craft slot 33 + V; drone k (0..3) is entry k of the command
// craft's drones (null while aboard) and DroneRecord k. The option and drone menus act for shuttle
// craft_first and offer their rows only on a planet surface.
// The drone whose cargo menu_drone_cargo lists.
extern int32_t selected_drone;
PopupMenu* menu_other_craft(PopupMenu* menu, int row);
PopupMenu* menu_other_craft_orders(PopupMenu* menu, int row);
PopupMenu* menu_atv_options(PopupMenu* menu, int row);
PopupMenu* menu_atv_extract(PopupMenu* menu, int row);
PopupMenu* menu_drone_options(PopupMenu* menu, int row);
PopupMenu* menu_target_drone(PopupMenu* menu, int row);
PopupMenu* menu_drone_extract(PopupMenu* menu, int row);
PopupMenu* menu_show_cargo(PopupMenu* menu, int row);
PopupMenu* menu_drone_cargo(PopupMenu* menu, int row);
// The drone number shuttle s carries (0..3), -1 none.
int shuttle_carried_drone(int s);

// ---- Cargo menus and cargo transfer ----
// The cargo lists mark items (cargo_marks, controls/menu_utils.h) and move them to the vehicle the
// shuttle carries, back into the shuttle, or into a cargo pod dropped on the spot.
enum CargoTransferTargets : int32_t { kCargoToShuttle = 1, kCargoToVehicle = 2, kCargoToPod = 4 };
extern int32_t cargo_transfer_targets;
// 0 the shuttle's cargo, 1 a vehicle's load.
extern int32_t cargo_transfer_source;
PopupMenu* menu_shuttle_cargo(PopupMenu* menu, int row);
PopupMenu* menu_other_craft_cargo(PopupMenu* menu, int row);
PopupMenu* menu_cargo_transfer(PopupMenu* menu, int row);
// A dynamic object whose kind is a cargo pod.
bool cargo_pod(const RegionObject* object);
// The craft takes over its targeted cargo pod when it lies within (its radius + 100 + the pod's
// radius) in every coordinate and in distance; otherwise a crew message says why not.
void cargo_collect(FleetCraftRecord& craft);

// ---- What the fleet menu files share ----
// Shuttle s / ground vehicle v (0..15) of the fleet; null outside.
FleetCraftRecord* fleet_shuttle(int s);
FleetCraftRecord* fleet_vehicle(int v);
// The pending order's selection becomes the object alone (none for null).
void fleet_select_only(DynamicObject* object);
// The player's target becomes the object, shown on the right display's target page.
void fleet_target_show(RegionObject* object);
// An order needing a target: kind and listed region, and the target menu as child when the
// region exists; the menu stays open either way (mode < 0 leaves the target menu mode).
PopupMenu* fleet_target_order(PopupMenu* menu, int kind, RegionRecord* region, MenuBuilder targets, int mode = -1);

// ---- What the menus call of other components. Tests put fakes in. ----
struct FleetMenuServices {
    void (*fighter_launch)(int fighter);            // 0..15
    void (*support_craft_launch)(int shuttle);      // 0..15
    void (*tacops_view_pop)();
    // Moves member c from the vehicle carried by the shuttle into the shuttle / from the shuttle
    // into its carried vehicle; a member not riding the source or a full destination stays.
    void (*crew_move_to_shuttle)(FleetCraftRecord* shuttle, int crew_index);
    void (*crew_move_to_atv)(FleetCraftRecord* shuttle, int crew_index);
    // Puts the away team of craft down as team code (49-57).
    void (*team_deploy)(int code, FleetCraftRecord* craft);
    // A shuttle puts down the vehicle / drone it carries, picks up vehicle / drone n, unloads its
    // drone's cargo.
    void (*atv_deploy)(DynamicObject* shuttle);
    void (*atv_retrieve)(DynamicObject* shuttle, int n);
    void (*drone_deploy)(DynamicObject* shuttle);
    void (*drone_retrieve)(DynamicObject* shuttle, int n);
    void (*drone_cargo_unload)(DynamicObject* shuttle);
    // The collector takes what it may of the pod's stores.
    void (*cargo_take_from)(DynamicObject& collector, DynamicObject* pod);
    // A new cargo pod dropped astern of the craft in its region; null when none can be made.
    RegionObject* (*cargo_pod_create)(DynamicObject& craft);
};
FleetMenuServices& fleet_menu_services();
// Puts the game's own services back.
void fleet_menu_services_reset();
