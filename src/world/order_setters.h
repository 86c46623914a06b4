// The order setters: how the world changes an object's orders. They write the DynamicObject's
// order, manoeuvre, targets, timers and order area (world/order_set.cpp); the per-object update
// flies and fights by them. Mission scripts, the movement program, the AI, transitions and the
// command menus share them.
#pragma once

#include <cstdint>

struct DynamicObject;
struct RegionObject;

// Object first; t another object.
RegionObject* order_target_set(DynamicObject* object, RegionObject* t);
void order_halt(DynamicObject* object);
// Region index n < 0: nothing.
void order_leave(DynamicObject* object, int n);
void order_intercept(DynamicObject* object, RegionObject* t);
// time in minutes (0 or less: no limit, stored as given); param not 0 becomes order_param.
void order_fly_to(DynamicObject* object, RegionObject* t, int32_t time, int32_t param);
// Escort station at 4 leader radii in a random direction beside and -4 radii below the leader.
void order_escort_station(DynamicObject* craft, RegionObject* leader);
// The manoeuvre to store (9 LEAVE PLANET or 2 COLLIDE), or -1 when t stands on a planet surface.
int order_recover_target(DynamicObject* craft, RegionObject* t);
// area >= 0 becomes the order area (region or waypoint index).
void order_sad(DynamicObject* object, int area);
void order_sead(DynamicObject* object, int area);
void order_patrol(DynamicObject* object, int area);
void order_cap(DynamicObject* object, int area);
void order_minelay(DynamicObject* object, int area, int count);
void order_sweep(DynamicObject* object, int area, int count);
bool order_recover(DynamicObject* object, RegionObject* t);
void order_strike(DynamicObject* object, RegionObject* t);
void order_escort(DynamicObject* object, RegionObject* leader);
// "Defend": an existing formation leader is kept.
void order_escort_join(DynamicObject* object, RegionObject* t);
// Starts a tow: object takes towed to destination (delivery and follow-up actions as the command
// code numbers them); a null towed ends the tow (world/tow_dock.cpp, DynamicObject::tow_start).
void object_tow_start(DynamicObject* object, RegionObject* towed, int delivery, RegionObject* destination,
                      int follow_up);

// Height of the climb point of an object leaving a planet surface for space.
constexpr double kLeavePlanetHeight = 152400.00188350677;
