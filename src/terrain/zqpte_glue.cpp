// The terrain glue: start and stop, coordinates, the entered planet kept in step with the camera,
// ground heights, the map image and its drawing.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/frame_clock.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "regions/region.h"
#include "terrain/pte.h"
#include "terrain/pte_host.h"
#include "terrain/ptemap.h"
#include "terrain/ptepof.h"
#include "terrain/ptetex.h"
#include "terrain/zqpte.h"
#include "terrain/zqpte_mesh.h"
#include "terrain/zqpte_state.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/terrain_ground.h"
#include "world/update.h"

namespace {

// A power of two, so a shift splits a local coordinate into its cell and a mask gives the offset
// inside it.
constexpr int32_t kCellUnits = 1 << kPteCellShift;

// The remainder in C++ takes the sign of v, so negative results are lifted by c: with c = 2040000,
// -1 becomes 2039999. A c of zero or less returns v unwrapped and avoids a division by zero.
int32_t wrap(int64_t v, int32_t c) {
    if (c <= 0) return static_cast<int32_t>(v);
    v %= c;
    if (v < 0) v += c;
    return static_cast<int32_t>(v);
}

// The clamp comes before the cast because converting a double outside the int32 range is
// undefined; the fraction is cut towards zero.
int32_t clamp32(double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); }

// Reads g.h, so the planet's half circumference must be set first. The viewer's local position
// stays stale until pte_area_realise derives it from these globals.
void set_viewer_global(PteGlueState& g, const Vector3d& world) {
    const PteGlobal p = pte_world_to_global(world, g.h, pte_glue_circumference());
    g.viewer.gx = p.x;
    g.viewer.gy = p.y;
    g.viewer.gz = p.z;
}

std::string lower(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

PteGlueState& pte_glue() {
    static PteGlueState state;
    return state;
}

// Derived from h on each call, so the two cannot disagree after a planet change.
int32_t pte_glue_circumference() { return pte_glue().h * 2; }

// ---- Coordinates ----

PteGlobal pte_world_to_global(const Vector3d& world, int32_t h, int32_t circumference) {
    PteGlobal g;
    // With h = 1020000, world y = -200000 gives -980000, which wraps to 1060000 on a circumference
    // of 2040000. The clamp keeps llround within the 64-bit range.
    g.x = wrap(static_cast<int64_t>(std::llround(std::clamp(10.0 * world.y + h, -4e18, 4e18))), circumference);
    g.y = wrap(static_cast<int64_t>(std::llround(std::clamp(h - 10.0 * world.x, -4e18, 4e18))), circumference);
    // Height has no seam, so it saturates instead of wrapping.
    g.z = clamp32(10.0 * world.z);
    return g;
}

// A point 1016000 global units past the origin gives 1016000 x 65536 / 1000 = 66584576, which is
// kPteWindowCentre. The difference is taken in 64 bits so that it cannot overflow, and it is not
// wrapped at the planet's seam.
int32_t pte_global_to_local(int32_t global, int32_t origin) {
    const int64_t d = static_cast<int64_t>(global) - origin;
    return muldiv_saturate(static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX)), 65536, 1000);
}

void pte_viewer_orientation(const Placement& camera, int32_t out[9]) {
    const auto& m = camera.rot;
    // Each row takes the components (1, -0, 2) of a camera row, the same axis swap as for
    // positions: global x runs along world y and global y against world x. The rows come from
    // camera rows 2, 0 and 1, the last one negated.
    const float rows[9] = {m[2][1], -m[2][0], m[2][2], m[0][1], -m[0][0], m[0][2], -m[1][1], m[1][0], -m[1][2]};
    for (int i = 0; i < 9; ++i) out[i] = clamp32(static_cast<double>(rows[i]) * 65536.0);
}

// ---- Start and stop ----

void pte_init() {
    PteGlueState& g = pte_glue();
    // The shifts fit palette components of 0..63: red and blue lose their lowest bit and green
    // keeps all six, so 63, 63, 63 becomes 0xFFFF.
    for (int i = 0; i < 256; ++i)
        g.colours[static_cast<size_t>(i)] = static_cast<uint16_t>(((palette[i][0] >> 1) << 11) | (palette[i][1] << 5) | (palette[i][2] >> 1));
    // The renderer's 5-6-5 formats: 140 for the terrain texture, 132 for the map image.
    g.texture.width = g.texture.height = 64;
    g.texture.flags = 140;
    g.texture.pixels.assign(64 * 64 * 2, 0);
    g.texture.rows.resize(64);
    // The rows point into the pixel buffer, 128 bytes (64 pixels of two bytes) apart, so they must
    // be set again whenever that buffer is reallocated.
    for (int r = 0; r < 64; ++r) g.texture.rows[static_cast<size_t>(r)] = g.texture.pixels.data() + r * 128;
    g.texture.name = "0.pte";
    g.map.width = g.map.height = 256;
    g.map.flags = 132;
    // The map bitmap owns no pixels: its rows point into map_image, so what pte_map_colours writes
    // there is at once the bitmap's content.
    g.map.rows.resize(256);
    for (int r = 0; r < 256; ++r)
        g.map.rows[static_cast<size_t>(r)] = reinterpret_cast<uint8_t*>(g.map_image.data() + static_cast<size_t>(r) * 256);
    g.map_number = 0;
    g.map.name = "0:PTEMAP";
    pteSetObjectsEnabled(true);
    pte_visibility_load();
    // pte_view_update returns 0 until this flag is set, and again after pte_close clears it.
    g.mesh_record = true;
    pteConfigure("kvlsetup.ini");
    g.viewer = PteViewer{};
    g.climate = -1;
    pte_planet_reset();
}

void pte_close() {
    pte_surface_list_forget();
    ptePofClose(nullptr, nullptr);
    pte_glue().mesh_record = false;
    pteLogClose();
}

// The tactical height image is freed here too and its pointer cleared, so a second call does not
// free it twice and pte_map_colours can create it afresh.
void pte_free() {
    PteGlueState& g = pte_glue();
    g.mesh = PteTerrainMesh{};
    g.radius = 0;
    g.built = false;
    if (g.tac_height) {
        bitmap_free(g.tac_height);
        g.tac_height = nullptr;
    }
}

void pte_planet_reset() {
    PteGlueState& g = pte_glue();
    g.mesh.polygons.clear();
    g.mesh.first_visible = -1;
    g.built = false;
    // With -1 the next pte_view_update sees a different region and enters its planet; until then
    // pte_height_get answers 0. The viewer, h and climate keep their last values.
    g.region_index = -1;
    g.planet.clear();
    g.normal_valid = false;
}

double pte_planet_extent() {
    // The engine's planet counts only while the glue has a region entered. A size of 4 gives 4 x
    // 256 x 800 = 819200.
    const PhysicalPlanet* p = pte_glue().region_index >= 0 ? pte_current_planet() : nullptr;
    return p ? static_cast<double>(p->size) * 256.0 * 800.0 : 33554432.0;
}

// Division truncates towards zero and the remainder keeps the sign of the difference: -25000 gives
// -2 with remainder -5000. One grid step of 10000 global units is 1000 world units.
int32_t pte_grid_x_get(int32_t* remainder) {
    const PteGlueState& g = pte_glue();
    const int32_t d = g.viewer.gx - g.h;
    if (remainder) *remainder = d % 10000;
    return d / 10000;
}

int32_t pte_grid_y_get(int32_t* remainder) {
    const PteGlueState& g = pte_glue();
    const int32_t d = g.viewer.gy - g.h;
    if (remainder) *remainder = d % 10000;
    return d / 10000;
}

int pte_current_region() { return pte_glue().region_index; }
const PteViewer& pte_viewer() { return pte_glue().viewer; }
int32_t pte_half_circumference() { return pte_glue().h; }
int pte_glue_climate() { return pte_glue().climate; }

// ---- Entering and following ----

namespace {

// The order matters: the planet's size fixes h, h fixes the viewer's global position, and the
// engine picks the climate and fills the window from that position. Callers pass the name in lower
// case.
void enter_planet(PteGlueState& g, const std::string& name, bool barren, const Vector3d& world) {
    g.planet = name;
    const PhysicalPlanet* p = pteLookupPhysicalPlanet(name.c_str());
    if (!p) p = pteLookupPhysicalPlanet("default");
    // The type is replaced before the planet is entered, so that the engine enters it as barren.
    // Comparing the type first skips the replacement when the planet is entered again.
    if (p && barren && p->type != "barren") {
        PhysicalPlanet copy = *p;  // the planet stays barren for the rest of the run
        copy.type = "barren";
        pteReplacePhysicalPlanet(copy);
    }
    // The product is taken in 64 bits before halving: size 1 gives 1020000 and size 2 gives
    // 2040000. Without a planet of positive size the fallback half is used.
    g.h = p && p->size > 0 ? static_cast<int32_t>(static_cast<int64_t>(p->size) * kPteTileUnits / 2) : kPteNoPlanetHalf;
    set_viewer_global(g, world);
    g.climate = -1;
    g.built = false;
    pteEnterPhysicalPlanet(name.c_str(), g.viewer);
    // Taking over the climate the engine chose keeps pte_area_realise from setting the same one
    // again straight away.
    g.climate = pte_current_climate_index();
}

}  // namespace

// A null region gives an empty name, as does a region with neither a picture nor a name.
std::string pte_region_planet(const RegionRecord* region) {
    if (!region) return std::string();
    // A surface region names its planet by its body picture ("ashby"), else by its own name.
    const char* name = region->body_picture && *region->body_picture ? region->body_picture : region->name;
    return lower(name);
}

const PhysicalPlanet* pte_region_physical_planet(const RegionRecord* region) {
    const PhysicalPlanet* p = pteLookupPhysicalPlanet(pte_region_planet(region).c_str());
    return p ? p : pteLookupPhysicalPlanet("default");
}

// Runs once a frame. The orientation is refreshed first, then a changed region is entered, and
// only then is the viewer moved to the camera, because the conversion needs the entered planet's
// h.
int pte_view_update(RegionRecord* region, const Placement& camera, bool map_only) {
    PteGlueState& g = pte_glue();
    if (!region || !g.mesh_record) return 0;  // the glue was not started (pte_init)
    pte_viewer_orientation(camera, g.viewer.orientation.data());
    // Entering forces a mesh build unless map_only is set, and redraws the map image whether or
    // not the window was refilled. The ordinary upkeep below still runs in the same frame.
    if (region->index != g.region_index) {
        g.region_index = region->index;
        enter_planet(g, pte_region_planet(region), (region->flags & kRegionBarren) != 0, camera.position);
        pte_area_realise(true, map_only);
        pte_map_colours();
        palette_to_565();
        g2d_surface_cache_free();
    }
    pte_surface_refs_age(region, Clock.frame_time);
    set_viewer_global(g, camera.position);
    // Leaving here keeps range_changed set, so a pending view-range change still reaches the mesh
    // on a later frame.
    if (g.viewer.gy < 0 || g.viewer.gy >= pte_glue_circumference()) return 0;
    // The map image follows the window's cells and objects, so it is redrawn only when the window
    // was refilled; a new view range alone rebuilds just the mesh.
    if (pte_area_realise(g.range_changed, map_only)) pte_map_colours();
    g.range_changed = false;
    return 1;
}

void pte_enter_at(const char* planet, const Vector3d& world) {
    PteGlueState& g = pte_glue();
    // A non-negative index marks a planet as entered, which pte_height_get requires, without
    // naming a real region. A later pte_view_update for a region with another index enters that
    // region's planet.
    g.region_index = 0x7fff;
    enter_planet(g, lower(planet), false, world);
    set_viewer_global(g, world);
    pte_area_realise(true, true);
}

// Works from the viewer's global position, which the caller must have set. It derives the local
// position, switches the climate, refills the window if needed and builds the mesh last, so the
// mesh uses the final heights.
bool pte_area_realise(bool force_mesh, bool skip_mesh) {
    PteGlueState& g = pte_glue();
    PteViewer& v = g.viewer;
    v.x = pte_global_to_local(v.gx, pte_window_origin_x());
    v.y = pte_global_to_local(v.gy, pte_window_origin_y());
    v.z = muldiv_saturate(v.gz, 65536, 1000);
    const PlanetDescriptor* type = pte_current_planet_type();
    const PhysicalPlanet* planet = pte_current_planet();
    if (type && planet && !type->climates.empty() && v.gy > 0 && v.gy < pte_glue_circumference()) {
        const int n = pte_climate_index(v.gy, planet->size, static_cast<int>(type->climates.size()));
        if (n != g.climate) {
            // The new climate brings its own palette, so the 5-6-5 table is rebuilt and the cached
            // surfaces are dropped with it. Comparing with g.climate first limits this to the
            // frame in which the viewer crosses into another band.
            pteSetClimate(n);
            palette_to_565();
            g2d_surface_cache_free();
            g.climate = n;
        }
    }
    bool rebuilt = false;
    // Besides nearing an edge, a request from pte_map_draw also refills the window, through
    // force_reload.
    if (v.x < kPteLowEdge || v.y < kPteLowEdge || v.x > kPteHighEdge || v.y > kPteHighEdge || g.force_reload) {
        // The old window's objects go before the refill, which creates the objects of the copied
        // cells under new ids.
        pteRemoveAllObjects();
        pteDynamicMapReload(v);
        g.force_reload = false;
        // The refill moved the window origin to suit the viewer, so the local position computed
        // above no longer holds; the viewer now stands at the centre.
        v.x = v.y = kPteWindowCentre;
        rebuilt = true;
    }
    // A refilled window forces the mesh, since its old polygons belong to the previous heights.
    if (!skip_mesh) pte_mesh_build(pte_local_map().heights.data(), g.mesh, g.view_range, force_mesh || rebuilt);
    return rebuilt;
}

// ---- Heights ----

double pte_cell_height(int column, int row) {
    if (column < 0 || row < 0 || column >= kPteMapSide || row >= kPteMapSide) return 0.0;
    const int b = pte_local_map().heights[static_cast<size_t>(row) * kPteMapSide + column];
    // Bytes up to 15 are level 0; 16 gives 12.5 and 255 gives 240 x 12.5 = 3000. Cells outside the
    // map also count as 0.
    return b > 15 ? (b - 15) * 12.5 : 0.0;
}

float pte_height_get(double x, double y) {
    PteGlueState& g = pte_glue();
    // Cleared first, so that an early return leaves pte_ground_normal and terrain_height_on_map
    // reporting no terrain.
    g.normal_valid = false;
    if (g.region_index < 0) return 0.0f;
    const PteGlobal p = pte_world_to_global(Vector3d{x, y, 0}, g.h, pte_glue_circumference());
    int32_t lx = kPteWindowCentre, ly = kPteWindowCentre;
    if (p.x - pte_window_origin_x() >= 0 && p.y - pte_window_origin_y() >= 0) {
        lx = pte_global_to_local(p.x, pte_window_origin_x());
        ly = pte_global_to_local(p.y, pte_window_origin_y());
    }
    const int col = lx >> kPteCellShift, row = ly >> kPteCellShift;
    // Column and row stop at 254 because the corners of the cell include column + 1 and row + 1.
    if (col < 0 || row < 0 || col > 254 || row > 254) return 0.0f;
    // Terrain heights (8192 a height step) at the four corners.
    auto th = [](int c, int r) { return pte_cell_height(c, r) * 655.36; };
    const double h00 = th(col, row), h10 = th(col + 1, row), h01 = th(col, row + 1), h11 = th(col + 1, row + 1);
    const double fx = static_cast<double>(lx & (kCellUnits - 1)) / kCellUnits;
    const double fy = static_cast<double>(ly & (kCellUnits - 1)) / kCellUnits;
    double h, d1, d2;
    // The cell is split into two flat triangles along the diagonal from (0, 0) to (1, 1); d1 and
    // d2 are the slopes along x and y of the one holding the point. With h00 = 0, h10 = 8192, h11
    // = 16384 and the point at (0.75, 0.25), the height is 6144 + 2048 = 8192, or 12.5 world
    // units.
    if (fx > fy) {
        d1 = h10 - h00;
        d2 = h11 - h10;
    } else {
        d1 = h11 - h01;
        d2 = h01 - h00;
    }
    h = h00 + fx * d1 + fy * d2;
    // (S, 0, d1) x (0, S, d2) = (-d1 S, -d2 S, S^2), S = 2^19.
    const double s = kCellUnits;
    const double n[3] = {-d1 * s, -d2 * s, s * s};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Turns the normal from terrain to world axes: world x is minus global y and world y is global
    // x. The length cannot be zero, because the third component is s squared.
    g.normal = {-n[1] / len, n[0] / len, n[2] / len};
    g.normal_valid = true;
    return static_cast<float>(h / 655.36);
}

bool pte_ground_normal(Vector3d* normal) {
    const PteGlueState& g = pte_glue();
    // Without a valid normal the output is still written, as straight up, so a caller that ignores
    // the result gets a usable vector.
    if (normal) *normal = g.normal_valid ? g.normal : Vector3d{0, 0, 1};
    return g.normal_valid;
}

bool terrain_height_on_map() { return pte_ground_normal(nullptr); }

// ---- View range ----

float pte_view_range() { return pte_glue().view_range; }

void pte_visibility_load() {
    const char* text = game_config().GetPlanetaryVisibility();
    // atoi reads the leading digits and gives 0 when there are none, so a missing setting ends at
    // 2 and "30KM" at 20.
    const float v = static_cast<float>(std::atoi(text ? text : ""));
    pte_glue().view_range = std::clamp(v, 2.0f, 20.0f);
    pte_glue().range_changed = true;
}

// Loading yields whole numbers from 2 to 20, so steps of one land exactly on the limits here and
// in pte_visibility_decrease.
void pte_visibility_increase() {
    PteGlueState& g = pte_glue();
    if (g.view_range < 20.0f) {
        g.view_range += 1.0f;
        g.range_changed = true;
    }
}

void pte_visibility_decrease() {
    PteGlueState& g = pte_glue();
    if (g.view_range > 2.0f) {
        g.view_range -= 1.0f;
        g.range_changed = true;
    }
}

// ---- Map image and textures ----

uint16_t pte_colour_565(int index) { return pte_glue().colours[static_cast<size_t>(index & 255)]; }

Bitmap* pte_map_bitmap() { return &pte_glue().map; }

Bitmap* pte_tac_height() { return pte_glue().tac_height; }

int pte_kind_colour(char kind) {
    switch (kind) {
        case 'a': return 95;           // naval
        case 'f': case 'o': return 15; // nfleet, compound
        case 'i': return 11;           // airborne
        case 'y': return 10;           // dynamic
        default: return -1;
    }
}

std::vector<PteZoneObject> pte_zone_objects() {
    std::vector<PteZoneObject> out;
    const PteLocalMap& map = pte_local_map();
    for (int row = 0; row < kPteMapSide; ++row)
        for (int col = 0; col < kPteMapSide; ++col)
            for (const auto& o : map.objects[static_cast<size_t>(row) * kPteMapSide + col]) {
                const ObjectDescriptor* d = o->desc;
                if (!d) continue;
                PteZoneObject z;
                z.column = col, z.row = row;
                // A class name shorter than two letters gives kind 0, for which pte_kind_colour
                // returns -1.
                z.kind = d->class_name.size() > 1 ? d->class_name[1] : 0;
                z.size_x = d->extents[6], z.size_y = d->extents[7], z.size_z = d->extents[8];
                z.name = &d->type;
                out.push_back(z);
            }
    return out;
}

namespace {

// The map colour of an object class by the second letter of its name.
int class_colour(const std::string& name) { return name.size() < 2 ? -1 : pte_kind_colour(name[1]); }

}  // namespace

void pte_map_colours() {
    PteGlueState& g = pte_glue();
    const PteLocalMap& map = pte_local_map();
    // The whole image is painted in height colours first, which also erases the object marks of
    // the previous build.
    for (size_t i = 0; i < static_cast<size_t>(kPteMapCells); ++i) g.map_image[i] = g.colours[map.heights[i]];
    for (int row = 0; row < kPteMapSide; ++row)
        for (int col = 0; col < kPteMapSide; ++col) {
            const PteCellList& list = map.objects[static_cast<size_t>(row) * kPteMapSide + col];
            // Only the first object decides: if it has no descriptor or no map colour, the cell
            // keeps its height colour even when later objects have one.
            if (list.empty() || !list.front()->desc) continue;
            const int c = class_colour(list.front()->desc->class_name);
            if (c < 0) continue;
            const uint16_t colour = palette_565[c];
            // Each object is drawn as a block of two by two pixels, reaching one cell right and
            // one down. The bounds test drops what would run past column or row 255, and cells
            // scanned later paint over earlier blocks.
            auto put = [&](int cc, int rr) {
                if (cc < kPteMapSide && rr < kPteMapSide) g.map_image[static_cast<size_t>(rr) * kPteMapSide + cc] = colour;
            };
            put(col, row);
            put(col + 1, row);
            if (row < kPteMapSide - 1) {
                put(col, row + 1);
                put(col + 1, row + 1);
            }
        }
    g.map.name = std::to_string(++g.map_number) + ":PTEMAP";
    if (ViewState == 32) {
        // Created on first need and then kept. It holds a copy, so map rebuilds in other views
        // leave the tactical image as it was.
        if (!g.tac_height) g.tac_height = bitmap_create(256, 256, "TacHgt", kBitmap565, 0);
        if (g.tac_height)
            for (int r = 0; r < 256; ++r) {
                uint16_t* row = reinterpret_cast<uint16_t*>(g.tac_height->rows[static_cast<size_t>(r)]);
                for (int c = 0; c < 256; ++c) row[c] = g.map_image[static_cast<size_t>(r) * 256 + c];
            }
    }
    g2d_surface_cache_free();
}

void pte_map_draw(int a, int b, int c, int d, int z) {
    PteGlueState& g = pte_glue();
    while (z > -6 && (((b - d + 1) >> std::clamp(26 - z, 0, 31)) > 255 || ((c - a + 1) >> std::clamp(26 - z, 0, 31)) > 255)) --z;
    // At zoom 26 a pixel covers one cell, at 24 a quarter of one. A rectangle 512 pixels high
    // starting at 26 is lowered to 24, as 513 >> 1 is still 256 but 513 >> 2 is 128.
    const double s = 1.0 / std::ldexp(1.0, 26 - z);  // cells per unit
    const double cx = static_cast<double>(g.viewer.x) / kCellUnits, cy = static_cast<double>(g.viewer.y) / kCellUnits;
    // The viewer's cell lies at the middle of the rectangle, and the map edges are measured from
    // there: with b = 511, d = 0 and s = 0.25, v0 is cy + 64.
    const double v0 = cy - s * ((b + d) / 2 - b), u0 = cx - s * ((a + c) / 2 - a);
    const double v1 = v0 - s * (b - d), u1 = u0 + s * (c - a);
    // A view reaching past the window only asks for a refill, which the next pte_area_realise
    // carries out; this draw still uses the present image.
    if (std::min(v0, v1) < 0 || std::max(v0, v1) > 255 || std::min(u0, u1) < 0 || std::max(u0, u1) > 255) g.force_reload = true;
    g2d_quad_textured(d, b, a, c, &g.map, static_cast<int>(v0), static_cast<int>(v1), static_cast<int>(u0), static_cast<int>(u1), 0,
                      0xFFFFFFFF);
    g2d_end();
    // One km is 1000 world units or 1.25 cells, and dividing by cells per pixel gives pixels: a
    // range of 10 at s = 0.25 gives 50.
    const double radius = g.view_range * 1.25 / s;
    if (radius < b - d && radius < c - a) g2d_circle((a + c) / 2, (b + d) / 2, static_cast<int>(radius), 14, 255);
}

// All ids share one bitmap, so a returned texture must be used or copied before the next call
// overwrites its pixels and name.
Bitmap* pte_texture_get(int id) {
    PteGlueState& g = pte_glue();
    const TextureCacheEntry* t = pteGetTerrainTexture(id);
    if (!t || t->side <= 0) return nullptr;
    const int side = std::min(t->side, 256);
    // The buffer is reallocated only when the side changes, and the row pointers are then set
    // again because the pixels may have moved.
    if (g.texture.width != side) {
        g.texture.width = g.texture.height = side;
        g.texture.pixels.assign(static_cast<size_t>(side) * side * 2, 0);
        g.texture.rows.resize(static_cast<size_t>(side));
        for (int r = 0; r < side; ++r) g.texture.rows[static_cast<size_t>(r)] = g.texture.pixels.data() + r * side * 2;
    }
    for (int i = 0; i < side * side; ++i) {
        // Eight-bit texels are palette indices and go through the glue's colour table; at other
        // depths the texel is stored as it is.
        const uint16_t p = pteInternalTextureBpp == 8 ? g.colours[t->pixel(static_cast<size_t>(i)) & 255] : t->pixel(static_cast<size_t>(i));
        // Stored low byte first, whatever the byte order of the machine.
        g.texture.pixels[static_cast<size_t>(i) * 2] = static_cast<uint8_t>(p & 0xff);
        g.texture.pixels[static_cast<size_t>(i) * 2 + 1] = static_cast<uint8_t>(p >> 8);
    }
    g.texture.name = pte_texture_name(id);
    return &g.texture;
}

std::string pte_texture_name(int id) { return std::to_string(id) + ".pte"; }

// ---- Diagnostics ----

void pte_debug_text() {
    if (!game_log()) return;
    const PteGlueState& g = pte_glue();
    const PteViewer& v = g.viewer;
    char line[128];
    auto put = [&](int row) { g2d_text_palette(line, 0, row, 0, 0, 15); };
    std::snprintf(line, sizeof line, "POS %08X:%08X:%08X:", unsigned(v.x), unsigned(v.y), unsigned(v.z));
    put(0);
    std::snprintf(line, sizeof line, "GLB %08X:%08X:%08X:", unsigned(v.gx), unsigned(v.gy), unsigned(v.gz));
    put(20);
    const PteGlobal cam = pte_world_to_global(EyePosition, g.h, pte_glue_circumference());
    std::snprintf(line, sizeof line, "LOC %08X:%08X:%08X:", unsigned(cam.x), unsigned(cam.y), unsigned(cam.z));
    put(40);
    const int32_t lx = pte_global_to_local(cam.x, pte_window_origin_x()), ly = pte_global_to_local(cam.y, pte_window_origin_y());
    // Shifting by 19 turns local units into cells, so this line shows the cell under the eye and
    // its height in cell lengths.
    std::snprintf(line, sizeof line, "HM  %08X:%08X:%08X:", unsigned(lx >> 19), unsigned(ly >> 19),
                  unsigned(muldiv_saturate(cam.z, 65536, 1000) >> 19));
    put(60);
    if (const ClimateDescriptor* c = pte_current_climate()) {
        // This query replaces the stored normal, so a later pte_ground_normal answers for the
        // eye's position.
        const float h = pte_height_get(EyePosition.x, EyePosition.y);
        std::snprintf(line, sizeof line, "%d,%s,%f", g.h, c->palette.c_str(), static_cast<double>(h));
        put(80);
    }
}
