// Steering and autopilot: the attitude alignment machine that turns an object toward the point
// its orders chose, the autopilot flight step that feeds it (or flies a fixed orbit, or lands),
// ground following over planet surfaces, the evade (jink) step, the forward-thrust correction,
// lift-off, and the two waypoint-list operations of the orders step.
//
// Axes: column 0 of an object's orientation is forward, column 1 lateral, column 2 up; world
// up is +Z. Heading errors are pseudo-angles (0 aligned, 1024 at a right angle, 2048
// opposite). Turns are fixed-point angles (one turn = 2^32; 11930464 units are about one
// degree).
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;
struct OrderQueue;

// The unit vector from the working position toward the goal; set by autopilot_fly before the
// alignment machine runs.
extern Vector3d steer_direction;
// (0, 0, 1).
extern const Vector3d world_up;

// The rate step of every turn: error e (pseudo-angle) with its side, the float turn state
// (updated in place), rate factor F in degrees per second at full skill, dt in seconds, a
// limit in degrees (0 = none) and a divisor. The turn is capped at F x (skill + 25) / 125
// degrees per second and eased in a quarter of the way per call. Returns the new state: the
// fixed-point angle to turn by.
float steer_turn_rate(const DynamicObject& obj, int error, int side, float& state, float factor, float dt, float limit,
                      float divisor);

// The alignment machine: turns obj toward steer_direction by its autopilot state (FOLLOW,
// AVOID COLLISION, YAW ALIGN, PITCH ALIGN, ROLL ALIGN). dt in seconds.
void SteerToward(DynamicObject* obj, float dt);

// The autopilot flight step (dt in seconds): fixed orbit, landing, or steering toward
// update_goal through SteerToward.
void autopilot_fly(DynamicObject* obj, float dt);

// One ground-following step over a planet surface (dt in ms): looks 0.1 to 1.6 seconds ahead
// and pulls up when the terrain comes closer than 106.68; holds the object's height above the
// ground while it follows its goal.
void terrain_follow(DynamicObject* obj, int32_t dt);

// One evade (jink) step by jink_mode: a sideways or vertical slide of the working position
// and a roll or pitch turn. dt in seconds.
void evade_step(DynamicObject* obj, float dt);

// Bends a velocity that points backward toward the nose (dt in ms).
void forward_thrust_correct(DynamicObject* obj, int32_t dt);

// A landed flying kind on a planet surface leaves the ground: (150, 0, 300) upward, FOLLOW.
void lift_off(DynamicObject* obj);

// Each component of v divided by f; a zero f leaves v unchanged.
Vector3d vector_divide_float(const Vector3d& v, float f);

// ---- Waypoint lists ----
// The waypoints of an order queue: the entry flown to is the one after `reached` (the last
// entry completed, -1 none); kinds are the waypoint bytes (0 unset) and codes the action bytes.

constexpr uint8_t kWaypointRepeat = 211;  // action that starts the list over

// The action byte of the entry flown to (0 beyond the list).
uint8_t waypoint_action(const OrderQueue& q);
// Steps past the entry flown to: true when the list moved on, or when a repeat action started
// it over (`reached` back to -1, the byte 255); false, changing nothing, when no further
// entry is set.
bool waypoint_advance(OrderQueue& q);
