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
// The craft's fleet record allows weapons release.
bool craft_weapons_release_allowed(DynamicObject* craft);

// ---- Mission scripts and the event queue ----
// user_event_signal and the other triggers: regions/script_handlers.h.
// Wing generation (wing_generate, WingGenerationOn), random offsets (random_offset_vector) and
// formations (formation_create, FormationRequest) are world/formation.h's.
#include "world/formation.h"
// The centre of the terrain object named name on the terrain map of a planet-surface region;
// false when there is none.
bool terrain_object_centre(RegionRecord* region, const char* name, Vector3d& centre);

// ---- Services the script actions call (stand-ins, each logged) ----
// The speaker number of a portrait file, 0 when none (defined with the crew messages).
int portrait_find(const char* portrait);
// The record's race and caste go to the fleet with fleet_race_caste_apply (regions/region.h).
// The XC game type's fighter reset and loadout of n.
void xc_fighter_reset();
void xc_loadout_rearm(int n);
// Breaking off a wing (wing_target_break) is world/dyn_ai.h's.
#include "world/dyn_ai.h"
// Capture and the tow delivery test (object_capture, tow_delivery_ok) are world/tow_dock.h's.
#include "world/tow_dock.h"
// A terrain object of a class name generated on the region's terrain map.
void pte_autogen_object(RegionRecord* region, const char* class_name, int32_t a, int32_t b, int32_t c, int32_t d);
