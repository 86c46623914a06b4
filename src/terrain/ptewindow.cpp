// The map window: entering a planet, climates, the global tile table and the window refill.
#include "terrain/ptewindow.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/fs.h"
#include "terrain/pte_host.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptetext.h"
#include "terrain/ptestream.h"
#include "terrain/ptetex.h"

namespace {

const char* const kRule = "===================================================\n";

// Shared state behind the functions below, filled in order: the planet first, since
// circumference() and the tile table need its size, then type, climate and palette, then tiles,
// and the origin on each window reload. The three descriptor pointers come from lookups, are not
// freed here and are null until set. tiles is row-major, planet->size entries per row.
struct WindowState {
    const PhysicalPlanet* planet = nullptr;
    const PlanetDescriptor* type = nullptr;
    const ClimateDescriptor* climate = nullptr;
    int climate_index = 0;
    std::string map_name;
    int32_t origin_x = 0, origin_y = 0;
    std::vector<uint8_t> tiles;
    std::array<uint8_t, 768> palette{};
    int32_t fog = 0;
    int bitmap = 0;
    bool entered_once = false;
};

WindowState& win() {
    static WindowState s;
    return s;
}

using ptetext::format;

void log_banner(const char* text) {
    pteLogString(kRule);
    pteLogString(text);
    pteLogString(kRule);
}

// Pins kPteMaxPlanetSize to the largest size whose circumference still fits in int32_t.
// circumference() multiplies in 32 bits, so changing either constant alone must fail here instead
// of overflowing there.
static_assert(static_cast<int64_t>(kPteMaxPlanetSize) * kPteTileUnits <= INT32_MAX &&
              static_cast<int64_t>(kPteMaxPlanetSize + 1) * kPteTileUnits > INT32_MAX);
int32_t circumference() { return win().planet->size * kPteTileUnits; }

// Euclidean remainder: C++ % keeps the sign of v, so a negative result is moved up by c. With c =
// 100, -5 becomes 95 and 205 becomes 5. c must be above zero, which the size check on planet entry
// ensures.
int32_t wrap(int64_t v, int32_t c) {
    v %= c;
    if (v < 0) v += c;
    return static_cast<int32_t>(v);
}

// Loads palette name from the primary path, else the alternate one; fatal when neither.
void load_palette(const std::string& name) {
    const std::string file = name + ".pal";
    uint8_t palette[768];
    if (!pteLoadPalette((pte_install().primary + "pte\\" + file).c_str(), palette) &&
        !pteLoadPalette((pte_install().alternate + "pte\\" + file).c_str(), palette))
        pteFatalError("Could not load palette: " + file);
    std::copy(palette, palette + 768, win().palette.begin());
    pte_call_palette(palette);
    pte_call_palette(palette);
    // win().climate must already be the new climate here, so callers assign it before they load
    // the palette.
    pte_set_texture_climate(win().climate);
    pte_set_texture_palette(palette);
    // Transition textures and overlays keep the colours of the palette they were made with.
    pte_free_texture_cache();
}

// Works in two passes because the edge masks need the neighbours' values. The first stores the map
// value of each tile; the second rewrites values of 240 and up according to which neighbours are
// below 240. Needs planet and type to be set.
void build_global_map() {
    WindowState& s = win();
    const int n = s.planet->size;
    s.tiles.assign(static_cast<size_t>(n) * n, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            s.tiles[static_cast<size_t>(i) * n + j] =
                static_cast<uint8_t>(pteGlobalMapIndex(*s.type, j * kPteTileUnits, i * kPteTileUnits));
    // Neighbour indices wrap round the planet, so tiles on the border of the table see those on
    // the opposite side. Adding n first keeps an index of -1 non-negative.
    auto low = [&](int i, int j) { return s.tiles[static_cast<size_t>((i + n) % n) * n + (j + n) % n] < 240; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            uint8_t& v = s.tiles[static_cast<size_t>(i) * n + j];
            if (v < 240) continue;
            // One bit per low neighbour: 1 for the row before, 2 for the next column, 4 for the
            // next row, 8 for the column before. The first two together give m = 3 and the value
            // 252, which pte_tile_map_name turns into omap_3. Results stay within 240..255, so
            // rewriting in place does not disturb the tests of later tiles.
            const int m = (low(i - 1, j) ? 1 : 0) + (low(i, j + 1) ? 2 : 0) + (low(i + 1, j) ? 4 : 0) + (low(i, j - 1) ? 8 : 0);
            v = static_cast<uint8_t>(255 - m);
        }
}

// An override sets the race as given, while -1 for caste or skill falls back to the object's
// descriptor. Without an override the race is left alone. An object with no descriptor keeps
// whatever has no other source.
void set_race_caste_skill(pteObject& o, const RegionOverride* r) {
    if (r) {
        o.race = r->zq_race;
        if (r->zq_caste != -1) o.caste = r->zq_caste;
        else if (o.desc) o.caste = o.desc->zq_caste;
        if (r->zq_skill != -1) o.skill = r->zq_skill;
        else if (o.desc) o.skill = o.desc->zq_skill;
    } else if (o.desc) {
        o.caste = o.desc->zq_caste;
        o.skill = o.desc->zq_skill;
    }
}

// Swaps the cell part of a fixed-point coordinate and keeps the offset inside the cell: 5 cells
// plus 300 moved to cell 9 becomes 9 cells plus 300. Doing it again with the same cell changes
// nothing.
int32_t move_into_cell(int32_t v, int cell) { return (cell << kPteCellShift) + v % (1 << kPteCellShift); }

}  // namespace

// Splits half the circumference into count equal bands and mirrors them in the other half, so
// climates run 0..count-1 and back to 0. With count 4, a gy in band 5 gives 2 * 4 - 5 - 1 = 2.
int pte_climate_index(int32_t gy, int32_t size, int count) {
    if (count <= 0 || size <= 0) return 0;
    const int64_t c = static_cast<int64_t>(size) * kPteTileUnits;
    const int64_t half = c / 2;
    const int64_t band = half / count;
    if (band <= 0) return 0;
    const int64_t n = gy < half ? gy / band : 2 * count - gy / band - 1;
    // Integer division of half by count can leave a remainder, so a gy at the end of either half
    // may land one band too far; the clamp brings it back to the last or the first climate.
    return static_cast<int>(n < 0 ? 0 : n >= count ? count - 1 : n);
}

// A cell spans 8000 units: a remainder of 20500 within the tile gives 20, then 20 >> 3 = cell 2.
// Expects a coordinate already wrapped to be non-negative.
int pteCellInTile(int32_t coordinate) { return ((coordinate % kPteTileUnits) / 1000) >> 3; }

// Uses the largest n by n square that the map list fills and repeats it across the planet. Ten
// maps give n = 3, so tile column 4, row 2 reads map 1 + 3 * 2 = 7. An empty list gives 0.
int pteTileMapIndex(const PlanetDescriptor& planet, int32_t gx, int32_t gy) {
    const int n = static_cast<int>(std::sqrt(static_cast<double>(planet.maps.size())));
    if (n <= 0) return 0;
    return (gx / kPteTileUnits) % n + n * ((gy / kPteTileUnits) % n);
}

// A zone placed on the tile takes precedence over the repeating pattern, and the first zone listed
// for a tile wins. Zone values start at 16, the offset that pte_tile_map_name subtracts again.
int pteGlobalMapIndex(const PlanetDescriptor& planet, int32_t gx, int32_t gy) {
    if (const PhysicalPlanet* p = win().planet) {
        const int32_t col = gx / kPteTileUnits, row = gy / kPteTileUnits;
        for (size_t k = 0; k < p->zones.size(); ++k)
            if (p->zones[k].x == col && p->zones[k].y == row) return 16 + static_cast<int>(k);
    }
    return pteTileMapIndex(planet, gx, gy);
}

// Bounds are inclusive and in tiles, not units. Returns null when no region covers the tile or no
// planet is entered; the pointer refers into the planet's own region list.
const RegionOverride* pteFindRegionOverride(int32_t gx, int32_t gy) {
    const PhysicalPlanet* p = win().planet;
    if (!p) return nullptr;
    const int32_t col = gx / kPteTileUnits, row = gy / kPteTileUnits;
    const RegionOverride* found = nullptr;
    for (const RegionOverride& r : p->regions) {
        if (col < r.x1 || col > r.x2 || row < r.y1 || row > r.y2) continue;
        // A later region replaces the current choice only when it lies wholly within it, so nested
        // regions resolve to the innermost. Of two identical rectangles the later wins; of two
        // that merely overlap, the earlier stays.
        if (!found || (r.x1 >= found->x1 && r.y1 >= found->y1 && r.x2 <= found->x2 && r.y2 <= found->y2)) found = &r;
    }
    if (found) pteLogString(format("region override: gridX:%d gridY:%d\n", col, row));
    return found;
}

// Decodes a value of the tile table: 240 and up is an omap, 16..239 a zone of the planet, lower
// values a height map of the planet type. Planet and type must be set, as they are read without a
// check.
std::string pte_tile_map_name(int value) {
    const WindowState& s = win();
    if (value >= 240) return "omap_" + std::to_string(255 - value);
    if (value >= 16) {
        const size_t k = static_cast<size_t>(value - 16);
        if (k >= s.planet->zones.size())
            pteFatalError(format("physical planet %s has no map zone %d (tile value %d)", s.planet->name.c_str(), value - 16, value));
        return s.planet->zones[k].name;
    }
    if (static_cast<size_t>(value) >= s.type->maps.size())
        pteFatalError(format("physical planet %s has no height map %d", s.planet->name.c_str(), value));
    return s.type->maps[value];
}

// Returns 0 with the window state untouched when the type is unknown, its climate list lacks the
// name, or the climate has no descriptor. climate_index is not updated here;
// pteEnterPhysicalPlanet sets it beforehand.
int pteSetEnvironment(const char* planet_type, const char* climate) {
    WindowState& s = win();
    const PlanetDescriptor* type = pteLookupPlanet(planet_type);
    if (!type) return 0;
    bool named = false;
    for (const std::string& c : type->climates) named = named || c == climate;
    const ClimateDescriptor* desc = pteLookupClimate(climate, planet_type);
    if (!named || !desc) return 0;
    s.type = type;
    s.climate = desc;
    if (type->maps.empty()) pteFatalError("pteSetEnvironment(): could not read map file");
    s.map_name = type->maps.front();
    if (!pteReadPteFile(s.map_name.c_str())) pteFatalError("pteSetEnvironment(): could not read map file");
    load_palette(desc->palette);
    return 1;
}

// Changes climate and palette only; planet type, tiles and window contents stay. A number out of
// range, or a call before a type is set, leaves desc null and ends in the fatal error, which must
// not return because desc is dereferenced below.
void pteSetClimate(int n) {
    WindowState& s = win();
    const ClimateDescriptor* desc = nullptr;
    if (s.type && n >= 0 && static_cast<size_t>(n) < s.type->climates.size())
        desc = pteLookupClimate(s.type->climates[n].c_str(), s.type->type.c_str());
    if (!desc) pteFatalError(format("pteSetClimate(): invalid climate number <%d>", n));
    s.climate = desc;
    s.climate_index = n;
    load_palette(desc->palette);
}

// Order matters: the planet is stored before its tiles are built, the climate is chosen from the
// viewer's gy, and the viewer is put at the window centre before the reload. An unknown or null
// name falls back to the planet called default.
int pteEnterPhysicalPlanet(const char* name, PteViewer& viewer) {
    WindowState& s = win();
    if (!s.entered_once) {
        s.entered_once = true;
        s.bitmap = 0;
    }
    pteLogString(kRule);
    pteLogString(format("$EPP$  Entering Physical Planet: %s\n", name ? name : ""));
    pteLogString(kRule);
    const PhysicalPlanet* planet = pteLookupPhysicalPlanet(name ? name : "");
    if (!planet) planet = pteLookupPhysicalPlanet("default");
    if (!planet) pteFatalError("pteEnterPhysicalPlanet(): could not find PPlanet Descriptor");
    // Both size limits are checked before the size is used in the climate, tile and circumference
    // arithmetic.
    if (planet->size <= 0) pteFatalError("pteEnterPhysicalPlanet(): physical planet " + planet->name + " has no size");
    if (planet->size > kPteMaxPlanetSize)
        pteFatalError("pteEnterPhysicalPlanet(): physical planet " + planet->name + " is larger than the engine holds");
    s.planet = planet;
    pte_set_map_planet(planet);

    if (planet->gbmstyle == 1) {
        std::string path;
        for (const std::string& base : {pte_install().primary, pte_install().alternate}) {
            path = base + "ptetex\\" + planet->gbm + ".bmp";
            if (plat::fs_resolve(path)) break;
            path.clear();
        }
        // A bitmap found under neither path gives only a warning, and the alternate path is still
        // handed to the host hook.
        if (path.empty()) {
            pte_call_warning("Cannot load GBM");
            path = pte_install().alternate + "ptetex\\" + planet->gbm + ".bmp";
        }
        int handle = 0;
        pte_call_planet_bitmap(path, &handle, 1, 16);
        s.bitmap = handle;
    }

    const PlanetDescriptor* type = pteLookupPlanet(planet->type.c_str());
    if (!type) pteFatalError("pteEnterPhysicalPlanet(): could not find Planet Descriptor");
    s.type = type;
    if (type->climates.empty()) pteFatalError("pteEnterPhysicalPlanet(): planet type " + type->type + " has no climate");
    const int n = pte_climate_index(viewer.gy, planet->size, static_cast<int>(type->climates.size()));
    s.climate_index = n;
    if (!pteSetEnvironment(type->type.c_str(), type->climates[n].c_str()))
        pteFatalError("pteEnterPhysicalPlanet(): no climate " + type->climates[n] + " of planet type " + type->type);
    build_global_map();
    // 0xa0000 is 10 in 16.16, so fog 0 gives 10 and fog 2 gives 30.
    s.fog = planet->fog * 0xa0000 + 0xa0000;
    viewer.x = viewer.y = kPteWindowCentre;
    // Dividing first drops the part below 1000: gz 2500 becomes 2, stored as 2 * 65536.
    viewer.z = (viewer.gz / 1000) * 65536;
    // The reload inserts objects without clearing the map, so those of the previous planet have to
    // go first.
    if (pte_objects_enabled()) pteRemoveAllObjects();
    return pteDynamicMapReload(viewer);
}

// Finds the tile under each of the window's four corners and copies from each tile's map the part
// that falls inside the window. Needs an entered planet with its tile table built; returns 1
// whenever it returns.
int pteDynamicMapReload(const PteViewer& viewer) {
    WindowState& s = win();
    if (!s.planet) pteFatalError("pteDynamicMapReload(): no physical planet entered");
    log_banner("Dynamic Map Reload Start\n");
    const int32_t c = circumference();
    const int32_t xs[4] = {viewer.gx - kPteWindowBack, viewer.gx + kPteWindowAhead, viewer.gx - kPteWindowBack, viewer.gx + kPteWindowAhead};
    const int32_t ys[4] = {viewer.gy - kPteWindowBack, viewer.gy - kPteWindowBack, viewer.gy + kPteWindowAhead, viewer.gy + kPteWindowAhead};
    struct Corner {
        int32_t x, y;
        int value, tile, pattern;
        const RegionOverride* over;
        int col, row;
    } k[4];
    const int size = s.planet->size;
    for (int i = 0; i < 4; ++i) {
        Corner& q = k[i];
        // Near coordinate 0 a corner goes negative; wrapping takes it to the far side of the
        // planet, which also keeps the tile index below inside the table.
        q.x = wrap(static_cast<int64_t>(xs[i]), c);
        q.y = wrap(static_cast<int64_t>(ys[i]), c);
        q.tile = (q.y / kPteTileUnits) * size + q.x / kPteTileUnits;
        q.value = s.tiles[static_cast<size_t>(q.tile)];
        q.over = pteFindRegionOverride(q.x, q.y);
        q.pattern = pteTileMapIndex(*s.type, q.x, q.y);
        q.col = pteCellInTile(q.x);
        q.row = pteCellInTile(q.y);
    }
    s.origin_x = k[0].x;
    s.origin_y = k[0].y;
    // Width and height of the part supplied by the first corner's tile, and so the place where the
    // other tiles begin. A first column of 100 gives w = 155.
    const int w = std::min(k[0].col + 255, 255) - k[0].col;
    const int h = std::min(k[0].row + 255, 255) - k[0].row;
    // Each row holds the source x1, y1, x2, y2 and the destination column and row. With w = 155, a
    // second corner in column 99 copies source columns 0..98 to window columns 155..253.
    const int rect[4][6] = {
        {k[0].col, k[0].row, std::min(k[0].col + 255, 255), std::min(k[0].row + 255, 255), 0, 0},
        {std::max(k[1].col - 255, 0), k[1].row, k[1].col, std::min(k[1].row + 255, 255), w, 0},
        {k[2].col, std::max(k[2].row - 255, 0), std::min(k[2].col + 255, 255), k[2].row, 0, h},
        {std::max(k[3].col - 255, 0), std::max(k[3].row - 255, 0), k[3].col, k[3].row, w, h},
    };
    for (int i = 0; i < 4; ++i) {
        const std::string map = pte_tile_map_name(k[i].value);
        GlobalSection* section = pteReadGlobalSection(map.c_str());
        DoDataTransfer(*section, rect[i][0], rect[i][1], rect[i][2], rect[i][3], rect[i][4], rect[i][5], k[i].value, k[i].tile,
                       k[i].pattern, k[i].over);
    }
    log_banner("Dynamic Map Reload Finished\n");
    return 1;
}

// Copies a rectangle of one map section, with x2 and y2 exclusive, to local cell (dc, dr). value
// goes into the object ids, while tile_number and pattern are used only for the log.
void DoDataTransfer(GlobalSection& section, int x1, int y1, int x2, int y2, int dc, int dr, int value, int tile_number,
                    int pattern, const RegionOverride* override_region) {
    pteLogString(format("\n$DMR$  map %d data transfer: locals x1:%d,y1:%d,x2:%d,y2:%d\n", value, x1, y1, x2, y2));
    pteLogString(format("$DMR$ globals: x:%d y:%d global map:%d tile:%d\n", dc, dr, tile_number, pattern));
    // Reached when the window starts exactly on a tile edge: a first column of 0 gives w = 255, so
    // the tiles to the right have nothing to supply. The change counter is then left alone.
    if (dc > 254 || dr > 254) {
        pteLogString("$DMR$ nothing to do!\n");
        return;
    }
    PteLocalMap& local = pte_local_map();
    ++local.change_counter;
    const int32_t seed = win().planet ? win().planet->seed : 0;
    for (int k = y1; k < y2; ++k)
        for (int l = x1; l < x2; ++l) {
            const int lc = dc + (l - x1), lr = dr + (k - y1);
            if (lc < 0 || lc > 255 || lr < 0 || lr > 255 || l < 0 || l > 255 || k < 0 || k > 255) continue;
            const size_t from = static_cast<size_t>(k) * kPteMapSide + l, to = static_cast<size_t>(lr) * kPteMapSide + lc;
            local.textures[to] = section.textures[from];
            local.colours[to] = section.colours[from];
            local.heights[to] = section.heights[from];
            // Ids from 2048 refer to a separate record, found by the source cell. The record is
            // copied before it gets its new key, so the section's own one can still be found on a
            // later transfer.
            if (section.textures[from] >= 2048) {
                const ExtendedTexture* e = pteFindExtendedTexture(l, k, section.extended);
                if (!e) pteFatalError(format("DoDataTransfer(): Extended texture not found, id,x,y:%d,%d,%d", section.textures[from], l, k));
                ExtendedTexture copy = *e;
                copy.key = lc + lr * 255;
                pteMarkExtendedTexture(copy);
            }
            if (!pte_objects_enabled()) continue;
            // The section's own objects are modified in place, so coordinates and ids are rebuilt
            // from parts that survive a repeated transfer: the offset within the cell and the low
            // 12 bits of the id.
            for (auto& o : section.objects[from]) {
                o->x = move_into_cell(o->x, lc);
                o->y = move_into_cell(o->y, lr);
                set_race_caste_skill(*o, override_region);
                // Seed 2, value 18 and file id 5 give 0x20000 + 0x2000 + 5 = 0x22005. The sum is
                // unsigned, so a value below 16 wraps instead of overflowing a signed shift.
                o->id = static_cast<int32_t>((static_cast<uint32_t>(seed) << 16) + (static_cast<uint32_t>(value - 16) << 12) +
                                             (static_cast<uint32_t>(o->id) & 0xfffu));
                pteInsertObject(*o, lc, lr);
                pteLogString(format("$DMR$ transfer .pte object:%s  ", o->desc ? o->desc->type.c_str() : o->type.c_str()));
                pteLogString(format("obj.id:%d obj.x:%d  obj.y:%d  mapx:%d mapy:%d\n", o->id, o->x >> kPteCellShift,
                                 o->y >> kPteCellShift, lc, lr));
            }
        }
}

// The loop ends only because pteRemoveObject takes the object off its cell's list; it must be
// given the cell the object is stored under.
void pteRemoveAllObjects() {
    PteLocalMap& local = pte_local_map();
    for (int cell = 0; cell < kPteMapCells; ++cell) {
        auto& list = local.objects[cell];
        while (!list.empty()) pteRemoveObject(list.front().get(), cell % kPteMapSide, cell / kPteMapSide);
    }
}

// Takes local window coordinates, not planet ones. Height bytes up to 15 count as ground level 0,
// and each step above adds 8192, an eighth in 16.16: byte 23 gives 65536, or 1.0. Positions
// outside the map give 0.
int32_t pteGetHeight(int32_t x, int32_t y) {
    const int c = x >> kPteCellShift, r = y >> kPteCellShift;
    if (c < 0 || c >= kPteMapSide || r < 0 || r >= kPteMapSide) return 0;
    const int h = pte_local_map().heights[static_cast<size_t>(r) * kPteMapSide + c] - 15;
    return h > 0 ? h * 8192 : 0;
}

const PhysicalPlanet* pte_current_planet() { return win().planet; }
const PlanetDescriptor* pte_current_planet_type() { return win().type; }
const ClimateDescriptor* pte_current_climate() { return win().climate; }
int pte_current_climate_index() { return win().climate_index; }
int32_t pte_window_origin_x() { return win().origin_x; }
int32_t pte_window_origin_y() { return win().origin_y; }
const std::vector<uint8_t>& pte_global_tiles() { return win().tiles; }
int32_t pte_fog_distance() { return win().fog; }
int pte_planet_bitmap() { return win().bitmap; }

// Resets everything except entered_once. Afterwards the descriptor accessors return null and the
// tile table is empty until a planet is entered again.
void pte_window_shutdown() {
    WindowState& s = win();
    const bool once = s.entered_once;
    s = WindowState{};
    s.entered_once = once;
}
