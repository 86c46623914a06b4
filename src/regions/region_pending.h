// Services the region loader and the region step call whose owners have not landed yet (see
// region_pending.cpp).
#pragma once

#include <cstdint>

struct RegionRecord;
struct DynamicObject;
struct RegionObject;

// Creates the region's scripted craft from the mission world.
void region_craft_load(RegionRecord* region);
// Places a scripted object at its start.
void script_start_place(DynamicObject* object);

// ---- Region step ----
// The weapons step of a computer-controlled object that asked to weigh firing.
void npc_weapons_step(DynamicObject* object);
// The player's weapon release: kind 1 guns, kind 4 missiles.
void dynamic_launch_weapon(DynamicObject* object, int kind);
// Whether the craft may release guns, missiles.
bool guns_release_allowed(DynamicObject* object);
bool missiles_release_allowed(DynamicObject* object);
// Destroying an object (craft or shot) is world/damage.h's dynamic_destroy.
// The collision pass over a region's object and short-lived lists.
void region_collisions(DynamicObject* objects, RegionObject* transients);
// The craft's fleet record allows weapons release.
bool craft_weapons_release_allowed(DynamicObject* craft);
// Diagnostic switch: the collision pass is skipped while it is set.
extern uint8_t DisableCollisionDetect;
