// The terrain mesh round the viewer and the surface objects realised from the map cells under
// it. Each surface frame the glue (terrain/zqpte.h) rebuilds the mesh when the viewer has moved
// to another cell; every map object of the cells under the mesh becomes a game object of the
// region with a SurfaceRef (regions/surface_ref.h), kept while something touches it.
#pragma once

#include <cstdint>

struct DynamicObject;
struct Placement;
struct PteTerrainMesh;
struct RegionObject;
struct RegionRecord;
struct Vector3d;

// Mesh radius in cells for a view range in km: integer part of range / 0.8 + 1 (10 gives 13).
int pte_mesh_radius_for(float view_range);
// Builds the mesh round the viewer's cell from the local height bytes: buffers (re)allocated when
// the radius changes; heights, normals and bounds refreshed when the cell changed, force is set
// or the buffers were reallocated; then the objects of the area are realised. Cells outside the
// 256 x 256 map have height 0 and no objects.
void pte_mesh_build(const uint8_t* heights, PteTerrainMesh& mesh, float view_range, bool force);
// The glue's mesh (for the terrain pass, tools and tests) and its world origin: the world
// position of mesh point (0, 0, 0) (x = world x, z = world y, y = height).
const PteTerrainMesh& pte_mesh();
const Vector3d& pte_mesh_origin();
int pte_mesh_cell_x();
int pte_mesh_cell_y();

// Realises the map objects of local cells [x0, x1] x [y0, y1] (clamped to the map) in the current
// region, gives the mesh polygons their cell textures, keeps what the player's side refers to and
// releases the surface objects no longer needed.
void pte_realise_area(int x0, int y0, int x1, int y1);
// The region whose objects are realised (the one whose planet is entered); tests may set it.
void pte_realise_region_set(RegionRecord* region);
RegionRecord* pte_realise_region();

// Forgets the glue's own surface list (the region's list holds the references).
void pte_surface_list_forget();
// Adds to the target list (target_list_add with the scanner's placement, forced or filtered)
// every visible surface object of the region whose reference is neither released nor dead,
// while the list has room. The target list's build does not call it (TargetListSurfaceAdd stays
// unset): the realised surface objects are objects of the region's own list, which the build
// walks, so they are listed once already.
void pte_surface_targets_add(RegionRecord* region, const Placement& placement, int forced);
// The debug purge of a surface region: every object of the region that is not a fleet craft
// or one of the fleet's persons is removed silently; the region's surface references are
// written to the game log, one "PIO: flags %02X " line each (the object's flags and model name,
// or '<NULL>', then "key: %d,%d"), and freed; "DPIOS: %d, DYNS:%d" (references listed, objects
// removed) goes out as a crew message; then the region is purged.
void pte_surface_debug_purge(RegionRecord* region);
// Ages the region's surface references by dt ms.
void pte_surface_refs_age(RegionRecord* region, int32_t dt);
