// The game's side of the terrain engine: start and stop, the game's world coordinates against
// the engine's terrain coordinates, the planet of the viewed surface region kept in step with the
// camera, ground heights, the terrain map image and the hooks the engine calls back into the game.
//
// Units: one terrain cell is 800 world units (8000 global units, 2^19 local units); one height
// step of a map byte is 12.5 world units (8192 terrain units); world z is up. The terrain's global
// x runs along world y and its global y against world x:
//   global x = 10 x world y + H, global y = H - 10 x world x, global z = 10 x world z,
// H being half the planet's circumference (1020000 without a planet), both wrapped into
// [0, circumference). Local = (global - window origin) x 65536 / 1000.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

struct Bitmap;
struct PhysicalPlanet;
struct PteViewer;
struct RegionRecord;

// The ground heights the world asks through its hook (world/terrain_ground.h, installed at
// start-up). Ground height (world units) under a world point of the entered planet; 0 off the
// terrain map or while no planet is entered.
float pte_height_get(double x, double y);
// Whether the last pte_height_get found the terrain map.
bool terrain_height_on_map();
// Frees the mesh polygons and forgets the entered planet: the next surface frame enters it again.
void pte_planet_reset();

// The engine's fatal exit: throws GameExit with "FATAL ERROR, PTE: <message>\n" and exit code
// 1; the game entry runs the orderly shutdown, prints the text to standard error and exits.
[[noreturn]] void pte_fatal(const std::string& message);
// The engine has opened its libraries (handles, 0 for not open); this game does nothing.
void pte_host_libraries_opened(int engine_library, int tools_library);

// Start and stop of the terrain glue. pte_init builds the colour table and the two bitmaps,
// enables map objects, reads the view range, allocates the mesh record, configures the engine
// from kvlsetup.ini (its fatal paths throw GameExit), zeroes the viewer and resets the planet.
// pte_close forgets the surface list, closes an open AutoGen file and frees the mesh record;
// pte_free frees the mesh's polygons, vertices and normal sums. The engine itself stops with
// pteShutdown (terrain/pte.h).
void pte_init();
void pte_close();
void pte_free();

// The planet's side in world units (size x 256 x 800), 33554432 without a planet.
double pte_planet_extent();
// (viewer global - H) / 10000 and its remainder, for x and y.
int32_t pte_grid_x_get(int32_t* remainder = nullptr);
int32_t pte_grid_y_get(int32_t* remainder = nullptr);

// One surface frame: enters the region's planet (its name in lower case) when the region
// changed, keeps the viewer, climate, window, mesh and surface objects in step with the camera.
// 1, or 0 when the viewer's global y lies outside the planet or the glue was not started.
// map_only skips the mesh.
int pte_view_update(RegionRecord* region, const Placement& camera, bool map_only);
// Climate and window upkeep round the viewer, then the mesh (unless skip_mesh); true when the
// window was rebuilt.
bool pte_area_realise(bool force_mesh, bool skip_mesh);

// The view range in km (2..20) and its upkeep: load from the PlanetaryVisibility setting ("10KM"
// gives 10), one step up to 20 or down to 2; each change asks for a new mesh.
float pte_view_range();
void pte_visibility_load();
void pte_visibility_increase();
void pte_visibility_decrease();

// The terrain map image: each pixel the height colour of its cell, cells with objects in the
// colour of their first object's class; renamed "<n>:PTEMAP" with n one higher each rebuild.
void pte_map_colours();
// Draws the local map into the screen rectangle (left, bottom, right, top) at the zoom (lowered
// until the rectangle shows at most 256 cells), with the view-range circle when it fits.
void pte_map_draw(int left, int bottom, int right, int top, int zoom);
// The terrain map image (256 x 256, 5-6-5) and the terrain texture of an id ("<id>.pte",
// 64 x 64, 5-6-5, pixels replaced on each call); null when the engine has no texture.
Bitmap* pte_map_bitmap();
Bitmap* pte_texture_get(int id);
// The name pte_texture_get gives the texture of an id, under which the drawing caches its surface.
std::string pte_texture_name(int id);
// The 5-6-5 colour of a palette index from the glue's table (built from the game palette).
uint16_t pte_colour_565(int index);
// The tactical map's height image "TacHgt" (256 x 256, 5-6-5: the terrain map image as it was
// last built while the tactical map showed); null before that.
Bitmap* pte_tac_height();

// A surface object of the local map as the tactical map outlines it: its cell, the kind letter
// (the second letter of its class word: 'a' naval, 'f' nfleet, 'o' compound, 'i' airborne, 'y'
// dynamic, ...), its sizes along x, y and z (16.16) and its type name.
struct PteZoneObject {
    int column = 0, row = 0;
    char kind = 0;
    int32_t size_x = 0, size_y = 0, size_z = 0;
    const std::string* name = nullptr;  // the descriptor's; valid while the map keeps the object
};
// The map colour of a kind letter (95 naval, 15 nfleet and compound, 11 airborne, 10 dynamic);
// -1 for kinds the maps leave out.
int pte_kind_colour(char kind);
// The local map's objects that have a descriptor, cell by cell in row order, each cell's objects
// in list order.
std::vector<PteZoneObject> pte_zone_objects();

// With the game log open: the viewer's positions and the ground height as 2D text.
void pte_debug_text();

// --- Coordinates (pure; also for tests and tools) ---
// Global position of a world point on a planet whose half circumference is h.
struct PteGlobal {
    int32_t x = 0, y = 0, z = 0;
};
PteGlobal pte_world_to_global(const Vector3d& world, int32_t h, int32_t circumference);
// Local position of a global one for a window origin.
int32_t pte_global_to_local(int32_t global, int32_t origin);
// The viewer record's three orientation rows (16.16) from a camera rotation.
void pte_viewer_orientation(const Placement& camera, int32_t out[9]);

// --- Glue state (read by the terrain pass, the tools and tests) ---
// The index of the region whose planet is entered, -1 for none.
int pte_current_region();
// The viewer record handed to the engine.
const PteViewer& pte_viewer();
// H and the circumference of the entered planet (1020000 and 2040000 without one).
int32_t pte_half_circumference();
// The climate index the glue set last (-1 before any).
int pte_glue_climate();
// Enters the planet of that name with the viewer at a world point, without a mesh (ptetool).
void pte_enter_at(const char* planet, const Vector3d& world);

// The unit ground normal under the point of the last pte_height_get, in world axes; false when
// the last query found no terrain.
bool pte_ground_normal(Vector3d* normal);

// Index of the object-table entry of that name (any case); the table's count when absent.
int pte_class_find(const char* name);
// The planet of a planet-surface region: its body picture ("ashby"), else its own name, in lower
// case.
std::string pte_region_planet(const RegionRecord* region);
// The physical planet the terrain shows for a surface region: its planet's descriptor, else the
// "default" one; null when neither exists.
const PhysicalPlanet* pte_region_physical_planet(const RegionRecord* region);
// The world position of the first map object of the viewer's window whose type is name (any case),
// while region is the entered one; false otherwise (another region, no such object).
bool pte_object_centre(RegionRecord* region, const char* name, Vector3d& centre);
// Places count objects of a type on map number map of the region's planet (pteAutoGenObj).
void pte_region_autogen(RegionRecord* region, const char* type, int32_t map, int32_t count, int32_t x, int32_t y);
