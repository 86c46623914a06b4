// The object menu and the menus of the command craft.
//
// The object menu (menu_object) opens the right menu for the object the tactical map or an object
// list picked (TacOpsSelected): a fleet craft's own menu, a team's orders, a probe's menu, the
// orders of a fleet-controlled ship (menu_orders_for), or a small generic menu (collection by
// shuttles, the fighter and shuttle options, observation of a planet or moon). The orders-for
// menus also send out a ship's bay craft by kind and launch its missiles; menu_tac_ic sends the
// command craft's fighters against the object or to escort it.
//
// The command craft menus (command_craft_menus.cpp): the command craft's menu and orders, the
// system controls of an ordered ship, the cockpit displays' craft and crew choices, and the
// compact choices of the tactical map's waypoint panel (craft, mission profile, waypoint and
// waypoint action).
//
// Every menu is a MenuBuilder (controls/menu_driver.h); menus whose rows depend on conditions keep
// a row-to-action map, so that a row left out never shifts the meaning of the others.
#pragma once

#include <array>
#include <cstdint>

#include "hud/tacops.h"

class MenuText;
struct DynamicObject;
struct PopupMenu;
struct RegionObject;

// ---- Object menu ----
// The fleet ship the orders-for menus order and its class type (19-26).
extern RegionObject* orders_for_object;
extern int32_t orders_for_kind;
// The bay class chosen in the orders-for menu: 24 carriers, 23 cruisers, 22 fighters,
// 21 transports, 20 shuttles.
extern int32_t orders_for_class;
// What the generic object menu offers: 0 collection of a cargo object, 1 collection of a fleet
// fighter, 2 observation of a planet or moon, 3 the fighter and shuttle options. A shuttle sent
// to the object recovers it in mode 0 and takes it in tow otherwise (shuttle_recover_target).
extern int32_t object_menu_mode;
// The row picked in menu_tac_ic: 1 attack, other values escort.
extern int32_t fighter_order_choice;
// The craft rows of the last menu that listed craft: row i stands for fighter or shuttle
// craft_row_map[i] (0-based); craft_row_count rows.
extern std::array<int32_t, 16> craft_row_map;
extern int32_t craft_row_count;

// The tactical map's pick: marks the menu as opened from an object, forgets a pending launch,
// puts the selected object at the front of the recently-observed list and opens its menu as the
// root; returns it (null when the object offers nothing).
PopupMenu* menu_object_open();
PopupMenu* menu_object(PopupMenu* menu, int row);
// The own menu of one of the player's fleet craft (slots 0..48, that craft chosen): the command
// craft's, a fighter's, a shuttle's or another craft's; null for any other object and for a craft
// that has left the fleet (status 5).
PopupMenu* fleet_craft_menu(DynamicObject& craft);
PopupMenu* menu_orders_for(PopupMenu* menu, int row);
PopupMenu* menu_select_craft_kind(PopupMenu* menu, int row);
PopupMenu* menu_craft_kind_orders(PopupMenu* menu, int row);
PopupMenu* menu_select_missile(PopupMenu* menu, int row);
PopupMenu* menu_tac_ic(PopupMenu* menu, int row);
PopupMenu* menu_tac_ic_orders(PopupMenu* menu, int row);

// The aboard bay entries (status 0) of the object whose kind has the class type orders_for_class,
// counted per kind: kinds[i] with counts[i], in order of first appearance; both arrays (n
// entries) are cleared first and unused entries stay 0. Returns the number of kinds counted.
int craft_kind_count(const DynamicObject& object, int16_t* kinds, int16_t* counts, int n);
// One "FC-n (name)" row per fighter of the player's class that is aboard or out (status 0 or 1),
// recorded in the craft row map, which starts afresh.
void fighter_items_append(MenuText& text);
// The same for shuttles: "SC-n (name) label".
void shuttle_items_append(MenuText& text, const char* label);

// ---- Command craft and selection menus ----
// The type code (19-26) of the ship whose system controls menu_system_controls shows (the first
// object of the pending order's selection); set when its orders-for menu is built.
extern int32_t system_controls_type;
// The asset slot whose order queue the waypoint panel edits (0 the command craft, 1-16 fighters,
// 17-32 shuttles, 33-48 other craft, -1 none): the tactical map's selected craft slot.
inline int32_t& waypoint_asset = TacOpsCraftSlot;

PopupMenu* menu_command_craft(PopupMenu* menu, int row);
PopupMenu* menu_command_craft_orders(PopupMenu* menu, int row);
PopupMenu* menu_system_controls(PopupMenu* menu, int row);
PopupMenu* menu_craft(PopupMenu* menu, int row);
PopupMenu* menu_cvd_person_class(PopupMenu* menu, int row);
PopupMenu* menu_officer(PopupMenu* menu, int row);
PopupMenu* menu_pilot(PopupMenu* menu, int row);
PopupMenu* menu_select_craft(PopupMenu* menu, int row);
PopupMenu* menu_select_profile(PopupMenu* menu, int row);
PopupMenu* menu_select_waypoint(PopupMenu* menu, int row);
PopupMenu* menu_select_waypoint_action(PopupMenu* menu, int row);

// The remembered row of the profile menu for a fighter's mission type: 1 -> 4, 2 -> 5, 3 -> 6,
// 4 -> 7, 5 -> 2, 6 -> 3, any other -> 1 (the inverse of loadout_row_profile).
int profile_row_of_mission(int mission);
