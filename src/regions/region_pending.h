// Services the region loader, the region step, the event queue and the mission scripts call
// whose owners have not landed yet (see region_pending.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"
#include "world/collision.h"
#include "world/npc_weapons.h"
#include "regions/script_handlers.h"

struct RegionRecord;
struct DynamicObject;
struct RegionObject;
struct WingGenerator;

// ---- Region step ----
// The weapons step of a computer-controlled object (npc_weapons_step) is world/npc_weapons.h's.
// The player's weapon release is DynamicObject::LaunchWeapon (world/dynamic.h).
// Whether the craft may release guns, missiles (guns_release_allowed, missiles_release_allowed)
// is world/info_services.h's.
#include "world/info_services.h"
// Destroying an object (craft or shot) is world/damage.h's dynamic_destroy.
// The collision pass (region_collisions) is world/collision.h's.

// ---- Mission scripts and the event queue ----
// user_event_signal and the other triggers: regions/script_handlers.h.
// Wing generation (wing_generate, WingGenerationOn), random offsets (random_offset_vector) and
// formations (formation_create, FormationRequest) are world/formation.h's.
#include "world/formation.h"

// ---- Services the script actions call (stand-ins, each logged) ----
// The speaker lookup and the terrain services of the script actions are ScriptServices
// (regions/script_handlers.h).
// The record's race and caste go to the fleet with fleet_race_caste_apply (regions/region.h).
// The XC game type's fighter reset and loadout of n.
void xc_fighter_reset();
void xc_loadout_rearm(int n);
// Breaking off a wing (wing_target_break) is world/dyn_ai.h's.
#include "world/dyn_ai.h"
// Capture and the tow delivery test (object_capture, tow_delivery_ok) are world/tow_dock.h's.
#include "world/tow_dock.h"
