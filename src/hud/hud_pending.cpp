// Stand-ins for services the region scene calls, each until its owner lands; the lead removes
// each when the real one is merged.
#include "hud/hud_pending.h"

#include "hud/g2d.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "regions/region.h"
#include "core/mathlib.h"
#include "world/dynamic.h"

// stand-in until Stars, debris, lens flares, horizon and backdrop lands: the sun stands fixed
// behind the viewer's right shoulder.
Vector3d sun_direction{0.6, -0.48, 0.64};
Vector3d sun_view_direction{0.48, 0.6, -0.64};

// stand-in until Planets and rings lands: a neutral grey planet light.
uint32_t planet_average_colour() { return 0x404040; }

// stand-in until Planets and rings lands: the planet is drawn as a disc.
void planet_draw(const Placement& camera, RegionObject* planet) {
    if (!planet) return;
    Vector3d d, q;
    vec3d_sub(d, planet->position, EyePosition);
    vec3d_mul_matrix(q, d, camera.rot);
    q += camera.position;
    if (q.z <= 1.0) return;
    int sx = 0, sy = 0;
    view_to_screen(q.x, q.y, q.z, sx, sy);
    g2d_disc(sx, sy, static_cast<int>(512.0 * planet->radius / q.z), 0x69, 255);
}

// stand-in until the terrain glue lands: the terrain engine accepts no view yet.
void terrain_polygons_draw(RegionRecord*, const Placement&) {}


// stand-in until object set-up and the class database's build times land: nothing is built.
int32_t object_build_countdown(const DynamicObject*) { return 0; }
int32_t object_class_build_minutes(const DynamicObject*) { return 0; }
