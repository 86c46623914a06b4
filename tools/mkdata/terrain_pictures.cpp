// Terrain pictures and maps drawn here from the sample pte.cfg: a palette for every climate
// ("<name>.pal", 256 x red, green, blue of 0..63), every [texture] picture (64 x 64 version-5 PCX of
// palette indices, or a 24-bit BMP for format=bmp; a size-7 texture is 128 x 128), the four edge
// overlays of every transition name (index 0 see-through) into the engine library, and the
// planets' height maps (terraced noise with lakes, ground textures by slope as the engine
// assigns them) with a few objects and one extended-texture patch as loose "pte\*.pte"
// files (the engine reads maps from disk), and an empty AutoGen file "pof\<planet>.pof" per
// physical planet.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "mkdata.h"
#include "mkdata_tools.h"
#include "platform/image/bmp.h"
#include "platform/image/pcx.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptepof.h"
#include "terrain/ptestream.h"
#include "terrain/pteview.h"

namespace {

constexpr const char* kLibrary = "RESLIB4.RES";
const char* const kEdgeSuffix[4] = {"tn", "rn", "bn", "ln"};

using mkdata_tools::mix;
using mkdata_tools::name_salt;

// Palette: 0 black (see-through in overlays); sixteen families of sixteen shades, each family a
// hue (grey 32, red 64, green 160, brown 192, blue 224 among them), tinted per climate.
std::vector<uint8_t> climate_palette(const std::string& name) {
    static const std::map<std::string, std::array<double, 3>> tints = {
        {"frostpal", {0.85, 0.9, 1.0}}, {"steppal", {1.0, 0.95, 0.8}}, {"dunepal", {1.0, 0.88, 0.7}},
        {"icepal", {0.85, 0.93, 1.0}},  {"tundpal", {0.9, 0.95, 0.88}}, {"highpal", {0.95, 1.0, 0.9}},
        {"greenpal", {0.85, 1.0, 0.85}}, {"swamppal", {0.8, 0.9, 0.72}}, {"greypal", {0.9, 0.9, 0.9}}};
    static const double hues[16][3] = {{0.5, 0.5, 0.5},  {1.0, 1.0, 1.0}, {0.75, 0.75, 0.75}, {0.6, 0.65, 0.8},
                                       {1.0, 0.3, 0.25}, {1.0, 0.6, 0.2}, {1.0, 0.85, 0.55}, {0.8, 0.4, 0.25},
                                       {0.6, 0.65, 0.3}, {0.2, 0.55, 0.25}, {0.3, 0.85, 0.35}, {0.7, 0.9, 0.3},
                                       {0.65, 0.45, 0.25}, {0.45, 0.3, 0.2}, {0.2, 0.4, 1.0}, {0.3, 0.85, 0.95}};
    const auto it = tints.find(name);
    const std::array<double, 3> tint = it == tints.end() ? std::array<double, 3>{1, 1, 1} : it->second;
    std::vector<uint8_t> pal(768, 0);
    for (int i = 1; i < 256; ++i) {
        const double bright = 12 + (i % 16) * 3;
        for (int c = 0; c < 3; ++c) {
            const int v = static_cast<int>(std::lround(bright * hues[i / 16][c] * tint[c]));
            pal[3 * i + c] = static_cast<uint8_t>(std::clamp(v, 2, 63));
        }
    }
    return pal;
}

// Palette indices of a base picture: the pattern of its ground type, shades 2..15 of the
// descriptor's colour ranges (ranges taken in turn where it has several).
std::vector<uint8_t> ground_indices(const TextureDescriptor& t, int kind) {
    const int side = 1 << t.size;
    const uint32_t salt = name_salt(t.name);
    std::vector<uint8_t> out(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t h = mix(x, y, salt);
            int shade = 0;
            switch (kind) {
                case 0: shade = 5 + ((x / 8 + y / 8) & 1) * 3 + static_cast<int>(h % 4) - ((x % 8 == 0 || y % 8 == 0) ? 3 : 0); break;
                case 1: shade = 4 + static_cast<int>(h % 7); break;
                case 2: shade = 3 + static_cast<int>((x * 3 + y * 5 + h % 3) % 11); break;
                case 3: shade = 6 + static_cast<int>(std::lround(4 * std::sin((x + 2 * y) * 0.3))) + static_cast<int>(h % 2); break;
                default: shade = 4 + static_cast<int>(((x / 16) ^ (y / 16)) & 3) * 2 + static_cast<int>(h % 3); break;
            }
            const int pairs = std::max(1, t.pair_count);
            const int base = t.pair_count ? t.base[(h >> 8) % pairs] : 16;
            out[static_cast<size_t>(y) * side + x] = static_cast<uint8_t>(base + std::clamp(shade, 2, 15));
        }
    return out;
}

// A rock picture as direct colours, for a texture of format "bmp".
std::vector<uint32_t> rock_colours(int side) {
    std::vector<uint32_t> out(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t h = mix(x, y, 77);
            const bool crack = (x + y / 3) % 21 == 0 || (y + x / 4) % 17 == 0;
            const uint32_t v = crack ? 50 : 110 + h % 40;
            out[static_cast<size_t>(y) * side + x] = (v + 10) << 16 | v << 8 | (v - 20);
        }
    return out;
}

// An edge overlay (64 x 64): a ragged band along edge c of shades of the range at base; 0 elsewhere.
std::vector<uint8_t> overlay_indices(int c, int base, uint32_t salt) {
    std::vector<uint8_t> out(64 * 64, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int along = (c == 0 || c == 2) ? x : y;
            const int depth = c == 0 ? y : c == 1 ? 63 - x : c == 2 ? 63 - y : x;
            const int reach = 7 + static_cast<int>(std::lround(3 * std::sin(along * 0.35))) + static_cast<int>(mix(along, c, salt) % 3);
            if (depth < reach) out[y * 64 + x] = static_cast<uint8_t>(base + 4 + (along + depth) % 10);
        }
    return out;
}

// Smooth value noise in 0..1 over cells: a lattice of scrambled values every `step` cells,
// blended with a smooth curve.
double value_noise(int c, int r, int step, uint32_t salt) {
    const int gc = c / step, gr = r / step;
    const double fc = static_cast<double>(c % step) / step, fr = static_cast<double>(r % step) / step;
    auto at = [&](int x, int y) { return (mix(static_cast<uint32_t>(x), static_cast<uint32_t>(y), salt) % 1024) / 1023.0; };
    auto ease = [](double t) { return t * t * (3 - 2 * t); };
    const double top = at(gc, gr) + (at(gc + 1, gr) - at(gc, gr)) * ease(fc);
    const double bottom = at(gc, gr + 1) + (at(gc + 1, gr + 1) - at(gc, gr + 1)) * ease(fc);
    return top + (bottom - top) * ease(fr);
}

// A height map of terraces: noise in a few octaves stepped into plateaus, so that the plateaus'
// edges are steep (rock and soil slopes between vegetation); everything at byte 15 or below is
// height 0, under the water level. The fallback map is flat land.
constexpr int kStartPlain = 14;  // cells from the corner

std::vector<uint8_t> sample_heights(const std::string& name) {
    std::vector<uint8_t> heights(kPteMapCells, 60);
    if (name == "default") return heights;
    const uint32_t salt = name_salt(name);
    for (int r = 0; r < kPteMapSide; ++r)
        for (int c = 0; c < kPteMapSide; ++c) {
            const double n = 0.55 * value_noise(c, r, 48, salt) + 0.3 * value_noise(c, r, 16, salt + 1) + 0.15 * value_noise(c, r, 6, salt + 2);
            // Below 0.36 lakes; above, terraces with a slight rise on each, their edges in turn 24
            // bytes high (soil slopes) and 36 (rock faces).
            static const int kTerrace[7] = {20, 44, 80, 104, 140, 164, 200};
            const double level = (n - 0.36) / 0.64 * 6;
            int h = 8;
            if (level > 0) {
                const int step = std::min(static_cast<int>(level), 6);
                h = kTerrace[step] + static_cast<int>(4 * (level - step));
            }
            // Round the map's corner, where a craft starting at a surface region's origin stands,
            // a plain: the view from the start runs to the fog over open ground.
            const int dc = std::min(c, kPteMapSide - 1 - c), dr = std::min(r, kPteMapSide - 1 - r);
            if (dc <= kStartPlain && dr <= kStartPlain) h = kTerrace[2];
            heights[static_cast<size_t>(r) * kPteMapSide + c] = static_cast<uint8_t>(std::clamp(h, 0, 255));
        }
    return heights;
}

std::string sample_map(const std::string& name, const std::vector<std::string>& objects, bool patch) {
    const uint32_t salt = name_salt(name);
    // Ground textures from the slope of each square and the water level, as the engine assigns
    // them, with transition edges towards lower ground types.
    PteLocalMap& cells = pte_local_map();
    cells.clear_lists();
    cells.heights = sample_heights(name);
    std::fill(cells.textures.begin(), cells.textures.end(), 0);
    std::fill(cells.colours.begin(), cells.colours.end(), 0);
    pte_fill_acos_table();
    pte_view_host().water_level = 0;
    pteAssignSlopeTextures(cells.heights.data(), true);
    // Objects spread over the map (never in column or row 255, the edge the window does not use),
    // and each kind once more on a ring around the map's corner, where four maps meet under a
    // craft starting at a surface region's origin, so some are in sight whichever way it faces;
    // and the first two kinds once more about 5 km ahead of such a craft, which faces along world
    // x (map rows downwards from the corner).
    const size_t spread = objects.size();
    for (size_t i = 0; i < (spread ? 2 * spread + 2 : 0); ++i) {
        auto o = std::make_unique<pteObject>();
        o->type = objects[(i >= 2 * spread ? i - 2 * spread : i) % spread];
        int col = 20 + static_cast<int>(mix(i, 1, salt) % 200), row = 20 + static_cast<int>(mix(i, 2, salt) % 200);
        if (i >= 2 * spread) {
            row = 248;
            col = i == 2 * spread ? 0 : 254;
        } else if (i >= spread) {
            const double angle = 6.283185307179586 * static_cast<double>(i - spread) / static_cast<double>(spread);
            col = static_cast<int>((255 + std::lround(4.0 * std::cos(angle))) % 255);
            row = static_cast<int>((255 + std::lround(4.0 * std::sin(angle))) % 255);
        }
        o->x = (col << kPteCellShift) + 0x40000;
        o->y = (row << kPteCellShift) + 0x40000;
        o->z = std::max(0, cells.heights[row * kPteMapSide + col] - 15) * 8192;
        o->axis1 = {65536, 0, 0};
        o->axis2 = {0, 65536, 0};
        o->axis3 = {0, 0, 65536};
        o->id = static_cast<int32_t>(i + 1);
        o->race = 0;
        o->caste = static_cast<int32_t>(i % 3);
        o->skill = static_cast<int32_t>(1 + i % 4);
        cells.objects[row * kPteMapSide + col].push_back(std::move(o));
    }
    if (patch) {  // the 128 x 128 configured texture over 2 x 2 cells
        for (int r = 40; r < 42; ++r)
            for (int c = 40; c < 42; ++c) {
                cells.textures[r * kPteMapSide + c] = 2048;
                ExtendedTexture e;
                e.id = 2048;
                e.key = c + r * 255;
                const int u = (c - 40) * 64, v = (r - 40) * 64, n = 64;
                e.corners = {u, v, u + n - 1, v, u + n - 1, v + n - 1, u, v + n - 1};
                pte_mark_extended(cells.extended, e);
            }
    }
    PteMapHeader header;
    header.name = name;
    header.second_name = name;
    const std::vector<uint8_t> bytes = pte_map_bytes(header, cells.heights.data(), cells);
    return std::string(bytes.begin(), bytes.end());
}

void make_terrain_pictures(Mkdata& m) {
    const std::string cfg_text = m.read_source("terrain/pte.cfg");
    static std::string objects_text;
    objects_text = m.read_source("terrain/objects.cfg");
    PteConfig config;
    TerrainStream* cfg = pteOpenMemory(cfg_text.data(), cfg_text.size(), "pte.cfg");
    pteParseConfig(cfg, "pte.cfg", [](const char* name) { return pteOpenMemory(objects_text.data(), objects_text.size(), name); },
                   config);
    MFSfclose(cfg);

    std::set<std::string> palettes;
    std::map<std::string, int> kinds;  // texture name -> ground type of a climate naming it
    for (const auto& c : config.climates) {
        palettes.insert(c.palette);
        for (int t = 0; t < 4; ++t) kinds.emplace(c.base[t], t);
    }
    for (const auto& p : palettes) m.add(kLibrary, p + ".pal", climate_palette(p));

    const std::vector<uint8_t> no_palette(768, 0);  // the engine colours pictures with the climate's palette
    std::map<std::string, const TextureDescriptor*> transitions;
    for (const auto& t : config.textures) {
        if (!t.transition.empty()) transitions.emplace(t.transition, &t);
        const int side = 1 << t.size;
        if (t.format == "bmp") {
            m.add(kLibrary, t.name + ".bmp", plat::bmp_write(side, side, rock_colours(side).data()));
            continue;
        }
        const auto k = kinds.find(t.name);
        const std::vector<uint8_t> indices = ground_indices(t, k == kinds.end() ? -1 : k->second);
        m.add(kLibrary, t.name + ".pcx", plat::pcx_write(side, side, indices.data(), no_palette.data()));
    }
    for (const auto& [name, desc] : transitions) {
        const int base = desc->pair_count ? desc->base[0] : 16;
        for (int c = 0; c < 4; ++c) {
            const std::vector<uint8_t> indices = overlay_indices(c, base, name_salt(name));
            m.add(kLibrary, name + kEdgeSuffix[c] + ".pcx", plat::pcx_write(64, 64, indices.data(), no_palette.data()));
        }
    }
    for (const auto& c : config.climates)
        for (const auto& n : c.base)
            if (std::none_of(config.textures.begin(), config.textures.end(),
                                                                       [&](const TextureDescriptor& t) { return t.name == n; }))
                throw std::runtime_error("terrain/pte.cfg: climate " + c.type + " names texture " + n + " without a [texture] section");

    // Height maps of every planet type and the fallback map.
    std::vector<std::string> types;
    for (const auto& o : config.objects) types.push_back(o.type);
    std::set<std::string> done;
    // Names from pte.cfg become file names: each must stay inside the game folder.
    auto where = [&](const std::string& name) { return "terrain/pte.cfg:" + std::to_string(line_of_word(cfg_text, name)); };
    for (const auto& p : config.planets)
        for (const auto& map : p.maps)
            if (done.insert(map).second) {
                loose_path_check(map, where(map));
                m.write_loose("pte/" + map + ".pte", sample_map(map, types, map == p.maps.front()), where(map));
            }
    m.write_loose("pte/default.pte", sample_map("default", {}, false));

    // An empty, properly closed AutoGen file for every planet: AutoGen adds to existing files.
    for (const auto& p : config.physical_planets) {
        PofHeader h;
        h.closed = 1;
        h.next_id = 1;
        h.name = p.name;
        const std::vector<uint8_t> bytes = pte_pof_header_bytes(h);
        loose_path_check(p.name, where(p.name));
        m.write_loose("pof/" + p.name + ".pof", std::string(bytes.begin(), bytes.end()), where(p.name));
    }
}

}  // namespace

MKDATA_STEP(410, "terrain pictures and maps", make_terrain_pictures);
