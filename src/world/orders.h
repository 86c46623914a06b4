// The orders and navigation step: once per frame, for every object under computer control,
// the object's manoeuvre (read in the light of its order) decides where it heads, the speed
// and steering steps fly it there, arrival is detected, and what arrival means for the order
// is run.
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;

// The position of the object's destination as taken by the current frame.
extern Vector3d order_destination;

// The diagnostic switch "Disable Gun Tracking": pursuers do not ask to weigh firing.
extern bool disable_gun_tracking;

// One orders step of obj; dt is the frame time in ms. Reads and writes the shared update
// state (update_position, update_goal, update_goal_set).
void UpdateOrders(DynamicObject* obj, int32_t dt);

// The reach of obj: its radius + 100, plus the order target's radius when it has one.
float order_reach(const DynamicObject& obj);
