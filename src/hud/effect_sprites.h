// The effect sprites of the region scene: what the special-effect list does not draw, added
// after a region's objects as textured, camera-space triangles with the states the region scene
// sets for them (no lighting, no culling, additive blending with source alpha, depth test without
// depth writes, identity world matrix): fading trail segments, weapon beams with muzzle flares,
// shield and impact flashes on hulls, sprite-drawn shots and tractor beams. Every texture is a
// TGA (or BMP) of the named texture cache at 32 bits per pixel, bound through the surface cache.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"

class Matrix4;
class zqModel;
struct RegionRecord;
struct RegionObject;

// A sprite vertex (device format XYZ | DIFFUSE | TEX1): view-space position, ARGB colour, u, v.
struct SpriteVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0xFFFFFFFF;
    float u = 0, v = 0;
};
static_assert(sizeof(SpriteVertex) == 24);

// Trail segments of the region's items: one triangle each, alpha and brightness falling with the
// remaining time (held to 5000 ms).
void trails_draw(RegionRecord* region, const Placement& camera);
// Weapon beams of every mount that fires one (up to 64 segments of 128 segment lengths) and the
// muzzle flares of the fixed mounts.
void beams_draw(RegionRecord* region, const Placement& camera);
// Shield and impact flashes (hull hit marks), one of sixteen frames by their remaining time.
void hits_draw(RegionRecord* region, const Placement& camera);
// Short-lived objects whose class draws them as a sprite: elongated bolts or square sprites.
void laser_sprites_draw(RegionRecord* region, const Placement& camera);
// Tractor beams from a towing object to the six extreme points of the object it tows (each drawn
// on an even rand()), computed once for its shape record.
void tractor_beams_draw(RegionRecord* region, const Placement& camera);
// Draws one triangle of three sprite vertices.
void sprite_triangle_draw(const SpriteVertex v[3]);

// The sprite texture of an object kind: the last SINGLEFRAME tag of its model's root, lower case,
// with ".tga"; empty when it has none. Found once per kind and kept on the kind's record, with
// its model's beam segment length.
const std::string& sprite_texture_name(int kind);
// The beam segment length L of an object kind (view units; 10 until its model has given one):
// a beam steps L x 128 a segment and is L wide.
float beam_segment_length(int kind);
// The six extreme points of a model, kept on the object's shape record (its model group) in game
// axes (x = model z, y = -model x, z = model y): largest x, smallest x, largest y, smallest y,
// largest z, smallest z, each the first vertex found that holds it. Every node's mesh positions
// are taken through the node's rest transform (its parents' included) and then matrix. Without
// a matrix, points already computed are kept; with one they are computed again.
void object_extremes_compute(RegionObject& object, const zqModel* model, const Matrix4* matrix);
// The hit frame (0..15) of a mark with remaining ms left, or -1 when it is not drawn.
int hit_frame(int32_t remaining);
// The colour of a trail segment with remaining ms left and palette colour index.
uint32_t trail_colour(int32_t remaining, int colour_index);
// Segments a beam of length (view units) with segment length L draws (1..64).
int beam_segment_count(double length, double L);
