// The region scene's terrain pass.
#pragma once

struct Placement;
struct RegionRecord;

// Draws the terrain glue's mesh of the planet surface for this frame's view: its visible triangles
// with their cell textures, lit, in view space.
void terrain_polygons_draw(RegionRecord* region, const Placement& camera);
