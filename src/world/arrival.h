// What reaching a destination means for an object's order, the waypoint actions, and the text of
// a planet entry point (world/arrival.cpp; planetfall is DynamicObject's).
#pragma once

#include <string>

#include "core/types.h"

struct DynamicObject;
struct RegionObject;
struct OrderQueue;

// The object reached `reached` (the route gate, else its order target): docking, capture, tow
// delivery and its follow-up, leaving the region or jumping, by its order. Nothing for an object
// that is not live.
void order_arrival(DynamicObject& obj, RegionObject* reached);
// The action of the queue's current waypoint: 1 when done and the queue may advance, 0 while the
// object stays there.
int waypoint_action_run(DynamicObject& obj, OrderQueue* q);
// "xxxxxxxx,yyyyyyyy,zzzzzzzz": each coordinate truncated to a 32-bit integer (held at its
// limits), printed as unsigned hex.
std::string planet_coords_text(const Vector3d& p);
