// How a scripted craft comes into the world and moves: its start placement (the script's first
// opcode 5) and its movement program (the steps after it), and the resolution of script ids to
// objects.
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;
struct RegionObject;
struct RegionRecord;

// Object flag: the object was placed without an activation time (it starts at once).
constexpr uint32_t kFlagScriptActive = 0x01000000u;
// state_bits: a start placement put the object into the world (its route may begin).
constexpr uint8_t kStatePlaced = 0x01;

// The object a script id names, relative to the owner: 4096 the owner, 4113 its home, 4114 its
// leader, 4115 its order target; 1..2047 a static structure (the owner's region first, then the
// live regions); 2048..4095 the craft with that script id; 4097 any other object, 4098 a craft of
// the player's fleet, 4117 a disabled and 4118 an SOS-emitting object; other values the objects
// whose second id equals the value. Null (logged, for a non-zero id) when nothing matches.
RegionObject* script_object_find(DynamicObject* owner, int id);
// Places a scripted object by its start placement (see the placement kinds of the script text
// in regions/script_code.h); an object with an activation time is held for it.
void script_start_place(DynamicObject* object);
// Moves the object to the next step of its movement program and gives the step's order; the
// program ends at opcode 6 or at the first handler block.
void script_route_advance(DynamicObject* object);
// A random point near one of the region's structures: within 2 to 4 radii of a body, 10 to 50 of
// anything else; the origin in a region without structures.
Vector3d region_spawn_point(RegionRecord& region);
