// Services of neighbouring parts that the per-object update and the motion code call, with the
// least behaviour each needs until its owner lands. Each group names the code that replaces it.
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;
struct RegionObject;
struct RegionRecord;
struct FleetCraftRecord;
struct zqModel;

// Destruction, vanishing and damage (dynamic_destroy, dynamic_vanish, dynamic_hit), the probes
// (probe_entry_for) and the model's cloak effects (model_effect_progress, model_effect_phase_set).
#include "world/cloak.h"
#include "world/damage.h"
#include "world/probes.h"

// ---- Mission scripts: the triggers and script_id_present are in regions/script_handlers.h ----
#include "regions/script_handlers.h"

// ---- Guided weapons (stand-in): move by the velocity and commit ----
void guided_weapon_step(DynamicObject* weapon, int32_t dt);
void guided_weapon_coast(DynamicObject* weapon, int32_t dt);

// Missile tubes and turrets of computer-controlled objects (tube_fire_step, turret_fire_step)
// are world/npc_weapons.h's.
#include "world/npc_weapons.h"

// The ground query (ground_height_below, deck_hit, ground_normal) is world/collision.h's.
#include "world/collision.h"

// ---- Hyperspace rifts (stand-in): the object stays where it is ----
void rift_travel(DynamicObject* obj, int32_t dt);

// Whether a transition sequence runs (transition_sequence_running) is regions/transition.h's.
#include "regions/transition.h"

// ---- Menus, crew messages and object names (stand-ins) ----
const char* object_name_long(const RegionObject* obj);
// The crew message queue (defined by controls/crew_messages.cpp): a message from a speaker with
// up to two voice files, shown display_ms (0: waits for an answer to question kind `question`).
void crew_message_post(int speaker, const char* text, const char* voice1, const char* voice2, int32_t display_ms,
                       int colour, int question);
// A fighter's (craft slot 1..16) pilot says the pilot message of spec "N,V"; 0 for a slot out of
// range, else 1.
int pilot_voice_message(int craft_slot, const char* spec);
bool officers_can_act(const DynamicObject* obj);     // log level above 1 for the player craft
bool jump_officers_ready(const DynamicObject* obj);  // log level above 1
int turret_rate(const DynamicObject* command_craft, int turret);  // 100
int object_crew_skill(const FleetCraftRecord* record);            // 100
extern uint8_t DisableMissileTracking;
extern uint8_t DisableTurretTracking;

// ---- Target list and tactical map (stand-ins) ----
void target_list_update(DynamicObject* obj);         // recolours the entry: marks the list for rebuilding
uint32_t target_list_colour(const DynamicObject* obj);
extern int32_t TacOpsDisplayFlags;                   // bit 3: trails on the tactical map

// ---- Player record (stand-ins) ----
void player_damage_ship_system(int system, int condition);
void player_damage_shuttle_system(int shuttle, int system, int condition);
// Condition of the crew member on advisory watch (duty 744) when present, else -1.
int advisory_watch_skill();
