// Services the region loader, the region step, the event queue and the mission scripts call
// whose owners have not landed yet (see region_pending.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"
#include "world/collision.h"
#include "world/npc_weapons.h"

struct RegionRecord;
struct DynamicObject;
struct RegionObject;
struct WingGenerator;

// ---- Region step ----
// The weapons step of a computer-controlled object (npc_weapons_step) is world/npc_weapons.h's.
// The player's weapon release: kind 1 guns, kind 4 missiles.
void dynamic_launch_weapon(DynamicObject* object, int kind);
// Whether the craft may release guns, missiles.
bool guns_release_allowed(DynamicObject* object);
bool missiles_release_allowed(DynamicObject* object);
// Destroying an object (craft or shot) is world/damage.h's dynamic_destroy.
// The collision pass (region_collisions) is world/collision.h's.
// The craft's fleet record allows weapons release.
bool craft_weapons_release_allowed(DynamicObject* craft);
// Diagnostic switch: the collision pass is skipped while it is set.
extern uint8_t DisableCollisionDetect;

// ---- Mission scripts and the event queue ----
// Runs the user-event handlers of every live object for user event n.
void user_event_signal(int16_t n);
// One attempt of a wing generator; queues the generator's next AG event.
void wing_generate(WingGenerator* generator);
// The global wing-generation switch.
extern uint8_t WingGenerationOn;
// The date text of a game time (minutes since 1 January 3000 00:00).
std::string game_date_text(int32_t minutes);
// Starts the player's log at name with its date header.
void player_log_date_header(const std::string& name);
// A random direction times a length of min + (rand() mod steps) x (max - min) / steps.
Vector3d random_offset_vector(float min, float max, int steps);
// The centre of the terrain object named name on the terrain map of a planet-surface region;
// false when there is none.
bool terrain_object_centre(RegionRecord* region, const char* name, Vector3d& centre);
