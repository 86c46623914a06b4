// Services the region scene calls whose owners have not landed yet (see hud_pending.cpp).
#pragma once

#include <cstdint>

#include "gfx/gfxmath.h"
#include "core/types.h"

struct RegionRecord;
struct RegionObject;
struct DynamicObject;

// Whether the most recent terrain height query found the terrain map.
bool terrain_height_on_map();
// Fills the stores of a stores-carrying object (count, mode).
void stores_random_fill(DynamicObject* object, int count, int mode);
// The terrain polygons of a planet surface for this frame's view.
void terrain_polygons_draw(RegionRecord* region, const Placement& camera);
// The effect sprites of the region: trails, beams, shield and impact flashes, sprite-drawn
// shots, tractor beams.
void trails_draw(RegionRecord* region, const Placement& camera);
void beams_draw(RegionRecord* region, const Placement& camera);
void hits_draw(RegionRecord* region, const Placement& camera);
void laser_sprites_draw(RegionRecord* region, const Placement& camera);
void tractor_beams_draw(RegionRecord* region, const Placement& camera);
// The build countdown of an object under construction (ms) and its class's build time (game
// minutes); 0 when it is not being built.
int32_t object_build_countdown(const DynamicObject* object);
int32_t object_class_build_minutes(const DynamicObject* object);
