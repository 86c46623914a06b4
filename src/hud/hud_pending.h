// Services the region scene calls whose owners have not landed yet (see hud_pending.cpp).
#pragma once

#include <cstdint>

#include "gfx/gfxmath.h"
#include "core/types.h"

struct RegionRecord;
struct RegionObject;
struct DynamicObject;

// The unit direction toward the sun in world axes and in view axes, set every frame.
extern Vector3d sun_direction;
extern Vector3d sun_view_direction;
// The planet light's colour: red << 16 | green << 8 | blue.
uint32_t planet_average_colour();
// Draws the planet structure as a sphere.
void planet_draw(const Placement& camera, RegionObject* planet);
// The terrain polygons of a planet surface for this frame's view.
void terrain_polygons_draw(RegionRecord* region, const Placement& camera);
// The build countdown of an object under construction (ms) and its class's build time (game
// minutes); 0 when it is not being built.
int32_t object_build_countdown(const DynamicObject* object);
int32_t object_class_build_minutes(const DynamicObject* object);
