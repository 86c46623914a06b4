// The order setters that mission scripts, the movement program and the command code share. They
// are defined by the command code (controls/orders.cpp); the lower floors reach them through these
// declarations.
#pragma once

#include <cstdint>

struct DynamicObject;
struct RegionObject;

void order_halt(DynamicObject* object);
void order_intercept(DynamicObject* object, RegionObject* t);
void order_fly_to(DynamicObject* object, RegionObject* t, int32_t time, int32_t param);
void order_leave(DynamicObject* object, int n);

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
