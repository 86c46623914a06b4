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

// Guided weapons (guided_weapon_step, guided_weapon_coast) are world/guided.h's.
#include "world/guided.h"

// Missile tubes and turrets of computer-controlled objects (tube_fire_step, turret_fire_step)
// are world/npc_weapons.h's.
#include "world/npc_weapons.h"

// The ground query (ground_height_below, deck_hit, ground_normal) is world/collision.h's.
#include "world/collision.h"

// The travel through a hyperspace rift (rift_travel) is world/anomaly.h's.
#include "world/anomaly.h"

// Whether a transition sequence runs (transition_sequence_running) is regions/transition.h's.
#include "regions/transition.h"

// Object names and the crew-station tests (officers_can_act, jump_officers_ready, turret_rate,
// object_crew_skill) are world/info_services.h's.
#include "world/info_services.h"

// ---- Crew messages ----
// The crew message queue (defined by controls/crew_messages.cpp): a message from a speaker with
// up to two voice files, shown display_ms (0: waits for an answer to question kind `question`).
void crew_message_post(int speaker, const char* text, const char* voice1, const char* voice2, int32_t display_ms,
                       int colour, int question);
// A fighter's (craft slot 1..16) pilot says the pilot message of spec "N,V"; 0 for a slot out of
// range, else 1.
int pilot_voice_message(int craft_slot, const char* spec);

// ---- Target list (target_list_update, target_list_colour) and tactical map (stand-in) ----
#include "world/target_list.h"

// The skill of the officer on advisory watch (advisory_watch_skill) is player/crew_access.h's;
// the own ship's and the shuttles' systems are damaged by PlayerRecord::DamageShipSystem and
// PlayerRecord::DamageShuttleSystem (player/player.h).
#include "player/crew_access.h"
