// The scenery behind and around the world objects: the region backdrop (a sky box) in space, the
// sky and ground of a planet surface split at the horizon, the sun glow and the lens flares, and
// the 256 debris slots that serve at once as drifting space dust around the camera and as the
// places where rocks and the craft of debris zones are put into the world.
//
// World positions have +z up; view axes are x right, y up, z forward (a world vector times the
// view placement's rotation). A view point (x, y, z) with z > 2^-21 lands at column
// W/2 + (W/2) x / z and row H/2 - (W/2) y / z (a 90-degree horizontal field of view).
#pragma once

#include <cstdint>
#include <vector>

#include "core/types.h"
#include "world/fleet_upkeep.h"  // sun_direction

struct RegionRecord;
struct RegionObject;
struct StaticStructure;
class SkyBox;
class Matrix4;

constexpr int kDebrisSlots = 256;
struct DebrisSlot {
    Vector3d position;               // world axes of the viewed region
    RegionObject* object = nullptr;  // the object standing at it (not owned), or none
};
extern DebrisSlot debris_table[kDebrisSlots];

// The unit direction toward the sun in world axes (sun_direction, world/fleet_upkeep.h: the
// fleet's solar upkeep reads it) and in view axes, recomputed every frame.
extern Vector3d sun_view_direction;
// Set by the sun glow: whether the sun is on screen, and where (column, row).
extern int sun_visible;
extern int sun_screen_point[2];

// Every slot's object reference becomes none.
void debris_init();
// Every slot that refers to the object is set to none.
void debris_forget(const RegionObject* object);
// Re-places all 256 slots around the origin with no region: slot objects are marked for removal
// (special kind 126, expiry -1) and every slot ends up empty.
void stars_init();
// Gives the slot a random position at distance R..2R around centre and, with a region, a new
// object (a surface rock, or a zone entry or rock in space when a zone is given).
void debris_place(RegionRecord* region, Vector3d centre, int slot, StaticStructure* zone);
// Creates and links one debris object at position; none when nothing is made.
RegionObject* debris_spawn(RegionRecord* region, const Vector3d& position, StaticStructure* zone);
// The object kind of "AST1A.3D", or -1 (searched again after a failed search).
int debris_asteroid_kind();

// Copies view into dest and sets sun_direction; on a surface turns dest by the time of day.
void sun_direction_update(RegionRecord* region, int surface, Placement& dest, const Placement& view);
// The sun glow, then the space dust (setting "DynamicStarsFX", not in the tactical map's view).
void sun_glow_and_dust_draw(Placement& view, int unused);
// Planet surface: the view split at the horizon into sky (colour sky, then the sun glow when
// sun is set) and ground (colour ground). Colours 0xAARRGGBB. band is always 0.
void planet_horizon_draw(uint32_t ground, uint32_t sky, Placement& view, int sun, int band);
// The lens flares, unless the sun is hidden by an object of the region.
void sun_draw();
// The region's sky box, kept while the scenery key (the region's system name) stays the same.
void backdrop_draw(Placement& view, RegionRecord* region);
// The sky box's turn for a view placement (no translation).
void backdrop_matrix(Matrix4& out, const Placement& view);
// Deletes the sky box (2D layer shutdown).
void backdrop_free();
// The current sky box, or none.
SkyBox* backdrop_current();
// Installs the backdrop, sun glow and dust, horizon and lens flare drawers of the flight view.
// The surface light ramp for the viewed region (palette_light_ramp), its two colours handed to the
// flight view as the ground and fog colour and the sky colour.
void light_ramp_refresh();
void scenery_drawers_install();

// ---- Pieces exposed for tests ----
// One flat-coloured polygon of the horizon split: up to five screen points (column, row).
struct HorizonPolygon {
    int count = 0;
    int x[5] = {}, y[5] = {};
};
// Splits the view rectangle (centre cx, cy; half sizes hw, hh) along the horizon of the world up
// axis u (view axes): sky and ground parts, either possibly empty.
void horizon_split(const Vector3d& u, int cx, int cy, int hw, int hh, HorizonPolygon& sky, HorizonPolygon& ground);
// One lens flare sprite.
struct FlareSprite {
    int x = 0, y = 0, half = 0, alpha = 0;
    uint32_t colour = 0;
    bool big = false;  // "flare4.bmp" (else "flare3.bmp")
};
// The flares for the sun at view offsets (dx, dy) from the centre (cx, cy), half width hw.
std::vector<FlareSprite> lens_flares(int dx, int dy, int hw, int cx, int cy);
