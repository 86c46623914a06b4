// Services that steering, orders and navigation call in other parts of the game. Each is a
// stand-in with the least real behaviour until its owner lands; the owner's Part is named at
// each group. The DynamicObject members among them are declared in world/dynamic.h.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "world/motion_pending.h"
#include "world/update.h"

struct DynamicObject;
struct RegionObject;
struct RegionRecord;

// The lead aim (intercept_point) and the ground query are world/collision.h's.
#include "world/collision.h"

// The terrain glue's ground height and planet reset (pte_height_get, terrain_height_on_map,
// pte_planet_reset) are world/terrain_ground.h's.
#include "world/terrain_ground.h"

// ---- Order setters ----
// (stand-in until the order setters land)
void order_halt(DynamicObject* obj);
// The setters the movement program of mission scripts gives (controls/orders.h has the rest).
void order_intercept(DynamicObject* object, RegionObject* t);
void order_fly_to(DynamicObject* object, RegionObject* t, int32_t time, int32_t param);
void order_leave(DynamicObject* object, int n);

// The order and waypoint queues (OrderQueue, order_queue_find, order_queue_position,
// order_queue_target) are regions/order_queue.h's.
#include "regions/order_queue.h"

// Arrival and waypoint actions (order_arrival, waypoint_action_run) are world/arrival.h's.
#include "world/arrival.h"

// ---- Drones, ground vehicles and the crew roster ----
// The shuttles' drone and ground vehicle deploys and retrievals (drone_deploy, atv_deploy,
// drone_retrieve, atv_retrieve) are regions/away.h's.
#include "regions/away.h"

// Region changes (craft_region_change) are regions/transition.h's; jumps and the orbit entry
// (jump_perform, orbit_reached) regions/jump.h's; the route planner's first gate
// (route_first_gate) regions/route.h's.
#include "regions/jump.h"
#include "regions/route.h"
#include "regions/transition.h"

// The AI pilots' hostile scan (hostiles_scan) is world/dyn_ai.h's.
#include "world/dyn_ai.h"

// ---- Object set-up and creation ----
// Object set-up (dynamic_init) and placing (place_at) are world/dyn_gen.h's.
#include "world/dyn_gen.h"

// Random directions (random_direction) are world/formation.h's.
#include "world/formation.h"
