// Stand-ins for services the region scene calls, each until its owner lands; the lead removes
// each when the real one is merged.
#include "hud/hud_pending.h"

#include "hud/g2d.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "regions/region.h"
#include "core/mathlib.h"
#include "world/dynamic.h"

// stand-in until the terrain glue lands: no height query has found the terrain map, so no
// surface rock is made.
bool terrain_height_on_map() { return false; }

// stand-in until the stores of dynamic objects land: the draw is made by the caller, no stores
// are filled yet.
void stores_random_fill(DynamicObject*, int, int) {}

// stand-in until the terrain glue lands: the terrain engine accepts no view yet.
void terrain_polygons_draw(RegionRecord*, const Placement&) {}

// stand-ins until Effect sprites of the region scene lands: no sprite is drawn yet.
void trails_draw(RegionRecord*, const Placement&) {}
void beams_draw(RegionRecord*, const Placement&) {}
void hits_draw(RegionRecord*, const Placement&) {}
void laser_sprites_draw(RegionRecord*, const Placement&) {}
void tractor_beams_draw(RegionRecord*, const Placement&) {}


// stand-in until object set-up and the class database's build times land: nothing is built.
int32_t object_build_countdown(const DynamicObject*) { return 0; }
int32_t object_class_build_minutes(const DynamicObject*) { return 0; }
