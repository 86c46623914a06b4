// Services the key commands call whose owners have not landed, with the least behaviour each
// needs (keys_pending.cpp). A service that would act writes "not built yet: NAME" to the game
// log and changes nothing; each group names the code that replaces it.
#pragma once

#include <cstdint>

struct DynamicObject;
struct FleetCraftRecord;
struct RegionObject;

// ---- Target selection (the cockpit HUD's targeting replaces these) ----
// mode 0 the nearest hostile, 2 the nearest object attacking the player, 3 the nearest attacking
// the current target; the choice becomes the player craft's target (nothing found: unchanged).
void target_select_nearest(int mode);
// The live object nearest the craft's forward axis, in front of it.
void target_select_ahead();
// target_cycle (controls/menus_pending.h): 0 keep, 1 previous, 2 next, 3 / 4 previous / next of
// another kind, through the region's live objects in list order.

// ---- Tactical map (stand-in until the TacOps map lands) ----
int tacops_key(int code);                 // the code unchanged
void tacops_start_local();
// ---- Roster window (stand-in until the personnel roster window lands) ----
void roster_open();
// ---- Jumps, docking and transitions (stand-ins until transitions and anomalies land) ----
void hyperspace_jump_request();
void asset_dock();
bool anomaly_jump_check(DynamicObject* craft);  // false: no jump is worthwhile
void tow_arrival_accept();
void deliver_answer(bool yes);
void recovery_accept();
void return_to_space();
void capture_answer(bool yes);
void commandeer_accept();
void commandeer_prompt(RegionObject* target);
void cargo_take_from_attached(DynamicObject* craft);
// ---- Weapons and pods (stand-ins until the weapons computer and pods land) ----
void weapon_select_default();
bool object_weapons_ready(const FleetCraftRecord* craft);  // the reactor runs
bool pod_launch_available();                               // false
// ---- Structures (stand-in until the information texts land): structure kinds of the region
// structure that the object stands for, 0 none ----
int object_structure_kind(const RegionObject* obj);
// ---- Debug tools (stand-ins until their owners land) ----
void debug_service(const char* name);
// The line every stand-in above writes.
void service_not_built(const char* name);
