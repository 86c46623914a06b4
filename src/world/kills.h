// What the player's standing gains or loses when an object is destroyed, delivered in tow or
// captured: experience, finances and medals of the player record.
#pragma once

#include <cstdint>

struct DynamicObject;
struct RegionObject;

// Type-26 objects captured in this game (the restart sets it to 0).
extern int32_t capture_count;

// The destruction body's consequences of a destroyed object and its culprit (or null).
void kill_consequences(DynamicObject* obj, RegionObject* culprit);
// Whether region_index is one of the object's patrol zones.
bool in_patrol_zones(int16_t region_index, const DynamicObject* obj);
// A towed object handed over at its destination (type codes 21 to 24 pay).
void delivery_reward(DynamicObject* obj);
// A captured object (type code 26 counts, medals on the 3rd, 6th, 9th and 10th).
void capture_reward(DynamicObject* obj);
