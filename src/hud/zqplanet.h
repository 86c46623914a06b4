// Planets and rings: every planet or moon of a region is drawn as one shared textured sphere
// (`planet_mesh`, radius 200000, built once at start-up) with an optional ring in its equator
// plane. The surface image of the body being drawn (1024 x 512, eight 256 x 256 tiles) is loaded
// into the mesh's texture slots when the body changes; the ring points move when the ring's
// proportions change.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"

struct Bitmap;
struct ModelGroup;
struct RegionObject;
struct RegionRecord;

constexpr int kPlanetSpherePoints = 427;
constexpr int kPlanetRingPoints = 96;
constexpr int kPlanetSphereTriangles = 800;
constexpr int kPlanetRingTriangles = 96;

// The shared mesh (null before planet_init and after planet_free) and the RING texture.
extern ModelGroup* planet_mesh;
extern Bitmap* ring_texture;
// The average colour of the loaded planet image (each 0..255).
extern int planet_average_rgb[3];
// The surface region whose image is loaded; none at start and after planet_current_clear.
extern RegionRecord* planet_current_region;

// Builds the RING texture and the mesh (each only when absent) with the radius.
void planet_init(int32_t radius);
// Frees the RING texture, the mesh and its tables (the image tiles belong to the texture cache).
void planet_free();
// Draws one planet object in the frame of the view placement (at most one a frame).
void planet_draw(const Placement& view, RegionObject* planet);
// The next planet drawn reloads its image.
void planet_current_clear();
// Loads the surface region's planet image into the mesh (the region's name, else its body
// picture, "%s.bmp"); 1. Neither loads: fatal, "Error opening <name>/<picture>" and exit code 1.
int planet_texture_load(RegionRecord* region);
// True when the point lies at or beyond the radius from the origin.
bool point_outside_sphere(const Vector3d& point, float radius);
// The planet light's colour: red << 16 | green << 8 | blue.
uint32_t planet_average_colour();

// ---- Pieces exposed for tests ----
// Prepares one image for the mesh: scales another size to 1024 x 512, computes the average
// colour, blends the seams and cuts it into the eight tiles of slots 2-9. False when bitmap is null.
bool planet_image_prepare(Bitmap*& bitmap);
// Moves the ring points for the radius and inner and outer per cent.
void planet_ring_vertices(int32_t radius, int inner, int outer);
// Ring dimensions of the last ring build (inner per cent, outer per cent, radius).
void planet_ring_dimensions(int& inner, int& outer, int& radius);
// How many images were loaded since start (tests).
int planet_image_loads();
