// The free-standing forms of towing, delivery and capture that the command code and the mission
// scripts call (world/tow_dock.cpp; the members are DynamicObject's).
#pragma once

struct DynamicObject;
struct RegionObject;

// Whether tower's towed object may be delivered to destination (DynamicObject::tow_delivery_ok).
bool tow_delivery_ok(const DynamicObject* tower, const RegionObject* towed, const RegionObject* destination);
// The taker captures the victim (victim->capture(taker)).
void object_capture(DynamicObject* taker, DynamicObject* victim);
