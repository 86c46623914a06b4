// Services the region scene calls whose owners have not landed yet (see hud_pending.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/gfxmath.h"
#include "core/types.h"
#include "world/damage_pending.h"  // item_table_index
#include "controls/craft_stores.h"
#include "controls/crew_stations.h"
#include "controls/info.h"

struct RegionRecord;
struct RegionObject;
struct DynamicObject;

// The build countdown of an object under construction (ms) and its class's build time (game
// minutes); 0 when it is not being built.
int32_t object_build_countdown(const DynamicObject* object);
int32_t object_class_build_minutes(const DynamicObject* object);

// --- Services the cockpit HUD calls, each until its owner lands ---
struct FleetCraftRecord;
struct Placement;
// The IOD's charge and the weapons computer (weapon_charge_ready, ion_disruptor_ready), the main
// gun (pod_launch_available) and the cloaking device (cloak_device_usable) are
// controls/crew_stations.h's.
// Items and stores: the number of the craft's store slots holding an item, the item's flag word,
// and the item of an object's kind. The store places and weapon slots (weapon_slot_item,
// hardpoint_item, object_stores_empty, stores_list_rebuild) are controls/craft_stores.h's; the
// information texts (stores_range_text, craft and probe names, time and date texts)
// controls/info.h's; the crew-station tests (object_weapons_ready, special_weapon_deploy,
// hsd_ready) controls/crew_stations.h's.
int same_store_count(const FleetCraftRecord* craft, int item);
uint32_t item_flags(int item);
int object_item(const RegionObject* object);
// Ground vehicle records: the ground vehicle's rearming of its empty slots from its store of
// item 283.
void vehicle_rearm(FleetCraftRecord* craft);
// The displays' power check of a consumer at a level (true: powered).
bool stores_consume(const FleetCraftRecord* craft, int consumer, int level);
// Hyperspace transit records: the ms left of an object's transit, -1 when it is not in transit.
int64_t object_transit_left_ms(const DynamicObject* object);
// Object classes: the four status values of an object the CVD prints and the mask of those its
// class kind shows (bits 8, 4, 2, 1 for values 0..3).
int object_status_values(const DynamicObject& object, int values[4]);
// Flight keys and ship systems: the craft's red-filter toggle of the camera page.
bool craft_red_filter(const FleetCraftRecord* craft);
// A guided weapon's launcher is its home (set when it is launched) and its burn time left its
// lifetime.
// Radar emitters: an object's radar sweep (the ring radius in pixels, 0 none) and the player
// craft's radar byte (2: radar scans shown).
int object_radar_sweep(const DynamicObject* object);
int craft_radar_byte(const FleetCraftRecord* craft);
// A crew member's portrait in a CVD portrait slot (0, or 1 for a fighter's copilot).
void cvd_portrait_draw(int crew_index, int slot);
// The person's crew portrait (the roster window, roster_window, is controls/roster_window.h's).
#include "controls/roster_window.h"
void crew_portrait_draw();

// --- Services the hot spots call, each until its owner lands ---
struct PopupMenu;
// In-flight key dispatcher: a typed text entry of the key commands is in progress.
bool key_text_entry_active();
// The transporter actions of the tactical map (transporter_beam_down, transporter_beam_up) are
// regions/away.h's.
#include "regions/away.h"
// The commlink-hover flag the crew message drawing reads (the weapon the CVD follows is
// hud_cvd.h's missile_camera; the probe slot the probe menu acts on is controls/store_menus.h's
// selected_probe_slot).
extern int32_t CommlinkHover;
// Hyperspace jumps: the command craft is in a hyperjump.
bool command_craft_in_hyperjump();
// The hot spots' stand-in for the fleet orders: a new right press over no hot spot opens them
// until the tactical map's fleet command centre and its key land.
void hotspots_right_press(int buttons, int previous_buttons);

// The presses of a flight view without hot spots (the external views): a new left press opens the
// command menu, a new right press the fleet orders, until the launch run hands the view to the
// cockpit and the in-flight keys open these menus.
void presses_without_hotspots(int32_t previous_buttons);

// The target, object-list, hyperspace destination, mission, IOD and PTA menus are the controls'.
// The fighter, shuttle, crew, ground vehicle, drone and cargo menus are controls/fleet_menus.h's;
// the probe, mine and weapon menus controls/store_menus.h's.
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/hsd_menus.h"
#include "controls/object_lists.h"
#include "controls/target_menus.h"
// The command craft, cockpit display and waypoint panel menus and the object menu (menu_object_open)
// are controls/object_menus.h's.
#include "controls/object_menus.h"
// menu_diagnostic is controls/command_menus.h's; menu_commlink and menu_tacops_filter
// controls/commlink_menus.h's.
#include "controls/command_menus.h"
#include "controls/commlink_menus.h"

// --- Services the tactical map calls, each until its owner lands ---
// Special weapons' object data: the arming time (ms) and blast radius of a special weapon item.
int32_t special_weapon_arming_ms(int item);
float special_weapon_blast_radius(int item);
// The object lists' mru_lists_clear is controls/object_lists.h's.
#include "controls/object_lists.h"
