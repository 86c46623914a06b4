// The map window: a physical planet is a square of size x size global tiles wrapping round in
// both directions, each tile one 256 x 256 map (255 x 255 cells used). The engine keeps a local
// map of 255 x 255 cells round the viewer, assembled from up to four tiles, and refills it when
// the viewer nears its edge, moving the tiles' objects with it.
//
// Global position: 8000 units a cell, 2040000 a tile; local position: 2^19 units a cell, the
// window's centre is local cell 127 (0x3f80000). The window origin is the global position of
// local cell (0, 0).
//
// Global tile table value v: 0..15 height map v of the planet type; 16..239 the map of map zone
// v - 16; 240..255 the map "omap_<255 - v>".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ClimateDescriptor;
struct GlobalSection;
struct PhysicalPlanet;
struct PlanetDescriptor;
struct RegionOverride;

constexpr int32_t kPteUnitsPerCell = 8000;
constexpr int32_t kPteTileUnits = 2040000;     // 255 cells
constexpr int32_t kPteWindowBack = 1016000;    // 127 cells: viewer to the window origin
constexpr int32_t kPteWindowAhead = 1024000;   // 128 cells
constexpr int32_t kPteWindowCentre = 0x3f80000;  // local coordinate of cell 127

// What the host hands the engine about its viewer.
struct PteViewer {
    std::array<int32_t, 9> orientation{};  // three rows of three, 16.16
    int32_t x = 0, y = 0, z = 0;           // local position
    int32_t gx = 0, gy = 0, gz = 0;        // global position
};

// Enters a physical planet by name (else the one named "default"; neither is fatal): the climate
// of the viewer's latitude, the global tile table, the fog distance, the viewer put at the window
// centre and the window filled. Returns the reload's result (1).
int pteEnterPhysicalPlanet(const char* name, PteViewer& viewer);
// Makes a planet type and one of its climates current and reads the type's first height map as
// the local map; 0 when the type lacks that climate or its descriptor is missing.
int pteSetEnvironment(const char* planet_type, const char* climate);
// Makes climate n of the current planet type current, loads its palette and empties the texture
// and overlay caches. Fatal for a climate the type does not have.
void pteSetClimate(int n);
// Refills the window round the viewer from the four tiles under its corners; returns 1.
int pteDynamicMapReload(const PteViewer& viewer);
// Copies source columns [x1, x2) and rows [y1, y2) of a section into the window at (dc, dr) with
// the objects of those cells (new ids, race, caste and skill); nothing when dc or dr is past 254.
void DoDataTransfer(GlobalSection& section, int x1, int y1, int x2, int y2, int dc, int dr, int value, int tile_number,
                    int pattern, const RegionOverride* override_region);
// Removes every object of the local map.
void pteRemoveAllObjects();
// (height byte of the local cell under (x, y) - 15, at least 0) x 8192; 0 outside the window.
int32_t pteGetHeight(int32_t x, int32_t y);
// 16 + k for the first map zone k of the current planet on the position's tile, else the pattern
// index.
int pteGlobalMapIndex(const PlanetDescriptor& planet, int32_t gx, int32_t gy);
// (column mod n) + n x (row mod n), n the integer square root of the type's height-map count.
int pteTileMapIndex(const PlanetDescriptor& planet, int32_t gx, int32_t gy);
// The innermost region override of the current planet holding the position's tile (of equal ones
// the later); null when none.
const RegionOverride* pteFindRegionOverride(int32_t gx, int32_t gy);

// The climate band of a global y on a planet of size tiles with count climates, north pole
// towards the equator and back: y / band before the equator, 2 x count - y / band - 1 beyond it,
// clamped to 0..count - 1 (a count that does not divide half the circumference leaves a few
// positions short of the equator one band too far).
int pte_climate_index(int32_t gy, int32_t size, int count);
// The cell of a coordinate inside its tile, 0..254.
int pteCellInTile(int32_t coordinate);
// The map name a tile value shows on the current planet; fatal naming the planet for a zone or
// height map it does not have.
std::string pte_tile_map_name(int value);

// Engine state of the entered planet.
const PhysicalPlanet* pte_current_planet();
const PlanetDescriptor* pte_current_planet_type();
const ClimateDescriptor* pte_current_climate();
int pte_current_climate_index();
// The global position of local cell (0, 0).
int32_t pte_window_origin_x();
int32_t pte_window_origin_y();
// size x size tile values, row-major.
const std::vector<uint8_t>& pte_global_tiles();
// The fog distance the host is given, 16.16.
int32_t pte_fog_distance();
// The planet bitmap handle the host returned (0: none).
int pte_planet_bitmap();
// Forgets the entered planet (pteShutdown).
void pte_window_shutdown();
