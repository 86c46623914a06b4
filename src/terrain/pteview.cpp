// The engine's own view path: window upkeep, the terrain mesh, object realisation and slope
// textures.
#include "terrain/pteview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "terrain/pte_host.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptetex.h"
#include "terrain/ptewindow.h"

namespace {

// Keeps the terrain mesh and the objects around the viewer up to date, and derives texture ids
// from the slope of the height map. pteUpdateView drives the first part: the map window is checked
// and may recentre the viewer, then the mesh is rebuilt or just transformed again, then objects
// are matched with the map once the viewer has moved far enough. Drawing and object work go
// through a replaceable table of host functions. The last mesh and object cells are remembered
// between calls.
void no_mesh(PteMesh&) {}
void no_polygon(PteMeshPolygon&) {}
bool not_visible(const PteMeshPolygon&) { return false; }
void no_transform(std::vector<std::array<float, 3>>&, const PteViewer&) {}

PteViewHost make_host() {
    PteViewHost h{pte_call_create_object, pte_call_remove_object, no_mesh, no_mesh, no_polygon, not_visible, no_transform};
    return h;
}

// The starting values lie far outside the map, so the first update builds the mesh and realises
// the objects without force.
struct ViewState {
    int mesh_x = -100000, mesh_y = -100000;
    int real_x = -100000, real_y = -100000;
};

ViewState& view() {
    static ViewState s;
    return s;
}

// Coordinates past the map repeat its edge. A stored 23 gives 8; 15 and below give 0.
int cell_height(const uint8_t* heights, int column, int row) {
    column = std::clamp(column, 0, kPteMapSide - 1);
    row = std::clamp(row, 0, kPteMapSide - 1);
    const int h = heights[static_cast<size_t>(row) * kPteMapSide + column] - 15;
    return h > 0 ? h : 0;
}

// Six u, v pairs, three for each triangle, in the vertex order pteBuildMesh uses: k, k+n+1, k+n+2,
// then k, k+n+2, k+1.
constexpr std::array<int, 12> kSquareCoords = {1, 1, 1, 62, 62, 62, 1, 1, 62, 62, 62, 1};

}  // namespace

// 16.16 fixed point: 0x18000 x 0x20000 (1.5 x 2) gives 0x30000. The product needs 64 bits before
// the shift.
int32_t fixmul(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16); }

// b / c in 16.16, with the upper half of a as the low bits of the dividend: fixdiv(0x20000,
// 0x10000, 0x20000) is 0x8000, or 0.5. A zero divisor gives 0.
int32_t fixdiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return 0;
    const int64_t top = static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(b)) << 16) | ((a >> 16) & 0xffff);
    return static_cast<int32_t>(top / c);
}

// The largest component plus half the sum of the others, which avoids a square root: 3.0, 4.0 and
// 0 give 5.5, the exact length being 5.
int32_t vec3i_length_approx(const vec3i& v) {
    int64_t a[3] = {std::llabs(v[0]), std::llabs(v[1]), std::llabs(v[2])};
    std::sort(a, a + 3);
    return static_cast<int32_t>(a[2] + (a[0] + a[1]) / 2);
}

void vec3i_normalise(vec3i& v) {
    const int32_t l = vec3i_length_approx(v);
    // Tiny vectors stay as they are; the reciprocal of a length of 1 or 2 would not fit in 32
    // bits.
    if (l >= -5 && l <= 5) return;
    const int32_t inverse = fixdiv(l, 0x10000, l);
    for (auto& c : v) c = fixmul(c, inverse);
}

bool vec3i_equal(const vec3i& a, const vec3i& b) { return a == b; }

PteViewHost& pte_view_host() {
    static PteViewHost h = make_host();
    return h;
}

// The acos table goes with the old host, so pte_fill_acos_table has to run again before
// pteSlopeAngle is used.
void pte_view_reset() {
    pte_view_host() = make_host();
    view() = ViewState{};
}

void pte_fill_acos_table() {
    auto& t = pte_view_host().acos_table;
    for (int i = 0; i <= 1000; ++i) t[i] = static_cast<int32_t>(std::lround(std::acos(i / 1000.0) * 65536.0));
}

int pte_mesh_radius(bool reallocate, float view_range) { return reallocate ? 12 : (static_cast<int>(view_range) >> 3) + 1; }

int pteCheckMapWindow(PteViewer& viewer) {
    const PhysicalPlanet* planet = pte_current_planet();
    const PlanetDescriptor* type = pte_current_planet_type();
    if (!planet || !type) pteFatalError("pteCheckMapWindow(): no physical planet entered");
    const int count = static_cast<int>(type->climates.size());
    const int64_t half = static_cast<int64_t>(planet->size) * kPteTileUnits / 2;
    const int64_t band = count > 0 ? half / count : 0;
    if (band > 0) {
        // Climate bands mirror around the middle: with half = 300 and three climates a band is
        // 100, gy 250 and 350 both give 2, and gy 599 gives 0. The clamp catches the remainder of
        // an uneven division.
        int64_t n = viewer.gy < half ? viewer.gy / band : count - (viewer.gy - half) / band - 1;
        n = std::clamp<int64_t>(n, 0, count - 1);
        if (n != pte_current_climate_index()) pteSetClimate(static_cast<int>(n));
    }
    if (viewer.x > 0x17fffff && viewer.x < 0x6800000 && viewer.y > 0x17fffff && viewer.y < 0x6800000) return 0;
    // Objects are removed while the old window still stands, and the reload gets the viewer's old
    // position; x and y move to the centre only afterwards.
    if (pte_objects_enabled()) pteRemoveAllObjects();
    const int result = pteDynamicMapReload(viewer);
    viewer.x = viewer.y = kPteWindowCentre;
    return result;
}

void pteBuildMesh(const PteViewer& viewer, const uint8_t* heights, PteMesh& mesh, bool reallocate, float view_range, bool force) {
    PteViewHost& host = pte_view_host();
    ViewState& s = view();
    const int a = pte_mesh_radius(reallocate, view_range);
    const int cx = viewer.x >> kPteCellShift, cy = viewer.y >> kPteCellShift;
    // Within the same cell the geometry is kept and just the transform and the visibility bit (4)
    // are refreshed, so new heights or textures need force to show.
    if (cx == s.mesh_x && cy == s.mesh_y && !force) {
        host.transform_vertices(mesh.vertices, viewer);
        for (auto& p : mesh.polygons) p.flags = host.polygon_visible(p) ? (p.flags | 4) : (p.flags & ~4);
        return;
    }
    s.mesh_x = cx;
    s.mesh_y = cy;
    const int n = 2 * a;
    if (reallocate) {
        pteLogString("$M2P$  reallocating terrain");
        host.release_mesh(mesh);
        mesh.kind = 2;
        mesh.name = "terrain";
    }
    mesh.vertices.resize(static_cast<size_t>(n + 1) * (n + 1));
    mesh.polygons.resize(static_cast<size_t>(2) * n * n);
    mesh.tcoords.resize(static_cast<size_t>(n) * n);
    size_t v = 0;
    for (int i = cy - a; i <= cy + a; ++i)
        for (int j = cx - a; j <= cx + a; ++j)
            mesh.vertices[v++] = {static_cast<float>(j << 3), static_cast<float>(i << 3),
                                  static_cast<float>((cell_height(heights, j, i) * 8192) >> 3)};
    host.transform_vertices(mesh.vertices, viewer);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // Rows have n + 1 vertices but n squares. With n = 24, row 1 and column 0 are square
            // 24 and k = 25, giving triangles 25, 50, 51 and 25, 51, 26.
            const int square = r * n + c, k = r * (n + 1) + c;
            PteMeshPolygon& p1 = mesh.polygons[2 * square];
            PteMeshPolygon& p2 = mesh.polygons[2 * square + 1];
            p1.vertices = {k, k + n + 1, k + n + 2};
            p2.vertices = {k, k + n + 2, k + 1};
            mesh.tcoords[square] = kSquareCoords;
            for (PteMeshPolygon* p : {&p1, &p2}) {
                if (reallocate) {
                    p->kind = 3;
                    host.polygon_setup(*p);
                }
                p->flags = host.polygon_visible(*p) ? (p->flags | 4) : (p->flags & ~4);
            }
        }
    pteSetMeshTextures(mesh, cx - a, cy - a, cx + a, cy + a);
}

void pteSetMeshTextures(PteMesh& mesh, int x0, int y0, int x1, int y1) {
    const PteLocalMap& local = pte_local_map();
    const int n = x1 - x0;
    for (int r = y0; r < std::min(y1, 255); ++r)
        for (int c = x0; c < std::min(x1, 255); ++c) {
            const size_t square = static_cast<size_t>(r - y0) * n + (c - x0);
            if (2 * square + 1 >= mesh.polygons.size()) continue;
            // Squares past the map show the nearest edge cell.
            const int cc = std::clamp(c, 0, 254), rr = std::clamp(r, 0, 254);
            const size_t cell = static_cast<size_t>(rr) * kPteMapSide + cc;
            const uint16_t t = local.textures[cell];
            int exponent = 6;
            if (t >= 2048) {
                const ExtendedTexture* e = pteFindExtendedTexture(cc, rr, local.extended);
                if (!e) pteFatalError("Extended Texture Descriptor not found");
                exponent = e->desc ? e->desc->size : pteGetTextureDescriptor(e->id).size;
                const auto& k = e->corners;
                // The corner pairs run around the square: k[0..1] at its first vertex, k[2..3] at
                // the next in the row, k[4..5] diagonally opposite, k[6..7] below the first. They
                // are reordered here to the two triangles.
                mesh.tcoords[square] = {k[0], k[1], k[6], k[7], k[4], k[5], k[0], k[1], k[4], k[5], k[2], k[3]};
            } else {
                mesh.tcoords[square] = kSquareCoords;
            }
            const TextureCacheEntry* texture = pteGetTerrainTexture(t);
            for (PteMeshPolygon* p : {&mesh.polygons[2 * square], &mesh.polygons[2 * square + 1]}) {
                p->texture = texture;
                p->colour = local.colours[cell];
                p->size_exponent = exponent;
                p->mask = 4095;
                p->width = p->height = 64;
                p->zero = 0;
                p->depth = pteInternalTextureBpp;
            }
        }
}

// Works by marking and sweeping: managed host objects are marked unconfirmed, an exact match with
// a map object in the rectangle clears the mark, unmatched map objects are created, and whatever
// is still marked is removed. Index 0 is skipped throughout.
void pteCreateObject3D(int x0, int y0, int x1, int y1) {
    PteViewHost& host = pte_view_host();
    for (size_t i = 1; i < host.objects.size(); ++i)
        if (host.objects[i].used && !(host.objects[i].flags & kPteHostUnmanaged)) host.objects[i].flags |= kPteHostUnconfirmed;
    const PteLocalMap& local = pte_local_map();
    for (int r = std::max(y0, 0); r < std::min(y1, kPteMapSide); ++r)
        for (int c = std::max(x0, 0); c < std::min(x1, kPteMapSide); ++c)
            for (const auto& o : local.objects[static_cast<size_t>(r) * kPteMapSide + c]) {
                const vec3i position{o->x, o->y, o->z};
                bool found = false;
                for (size_t i = 1; i < host.objects.size() && !found; ++i) {
                    PteHostObject& h = host.objects[i];
                    // Requiring the mark lets a host object match one map object per call, so two
                    // identical map objects need two host objects.
                    if (h.used && (h.flags & kPteHostUnconfirmed) && h.name == o->type && vec3i_equal(h.position, position) &&
                        vec3i_equal(h.axes[0], o->axis1) && vec3i_equal(h.axes[1], o->axis2) && vec3i_equal(h.axes[2], o->axis3)) {
                        h.flags &= ~kPteHostUnconfirmed;
                        found = true;
                    }
                }
                if (found) continue;
                host.create_object(*o, o->desc ? o->desc->class_name : std::string(), 1);
                pteLogString("$CLO$  calling o3dCreateObject(" + o->type + ")\n");
            }
    for (size_t i = 1; i < host.objects.size(); ++i)
        if (host.objects[i].used && (host.objects[i].flags & kPteHostUnconfirmed)) host.remove_object(static_cast<int>(i), 1);
}

void pteUpdateView(PteMesh& mesh, PteViewer& viewer, bool check, bool force) {
    PteViewHost& host = pte_view_host();
    ViewState& s = view();
    if (check) pteCheckMapWindow(viewer);
    pteBuildMesh(viewer, pte_local_map().heights.data(), mesh, host.reallocate, host.view_range, force);
    host.reallocate = false;
    host.mesh_updated(mesh);
    const int cx = viewer.x >> kPteCellShift, cy = viewer.y >> kPteCellShift;
    // Objects reach 12 cells out and are matched again after more than 4 cells of movement, so at
    // least 8 cells ahead stay covered, map edges aside.
    if (std::abs(cx - s.real_x) > 4 || std::abs(cy - s.real_y) > 4 || force) {
        s.real_x = cx;
        s.real_y = cy;
        if (!pte_objects_enabled()) return;
        int x0 = cx - 12, x1 = cx + 12, y0 = cy - 12, y1 = cy + 12;
        if (viewer.x <= 0x5fffff) x0 = 0;
        if (viewer.x >= 0x7a00000) x1 = 255;
        if (viewer.y <= 0x5fffff) y0 = 0;
        if (viewer.y >= 0x7a00000) y1 = 255;
        pteCreateObject3D(x0, y0, x1, y1);
    }
}

// Gives the angle between the line from high to low and the vertical, in 16.16 degrees: 0 is
// sheer, 90 is level. The dot product of the two unit vectors, scaled to 0..1000, indexes the acos
// table; 205887 is pi in 16.16 and 0xb40000 is 180. A run of 8.0 with a drop of 1.0 gives index
// 117, about 83 degrees.
int32_t pteSlopeAngle(const vec3i& low, const vec3i& high) {
    vec3i a{low[0] - high[0], low[1] - high[1], low[2] - high[2]};
    vec3i b{0, 0, -high[2]};
    vec3i_normalise(a);
    vec3i_normalise(b);
    const int32_t d = std::abs(fixmul(a[0], b[0]) + fixmul(a[1], b[1]) + fixmul(a[2], b[2]));
    // The approximate normalisation can take the product a little past 1.
    const int index = std::clamp(fixmul(d, 0x3e80000) >> 16, 0, 1000);
    const int32_t angle = pte_view_host().acos_table[static_cast<size_t>(index)];
    return fixmul(fixdiv(angle, angle, 205887), 0xb40000);
}

PteSlopeTexture pteSlopeTexture(const std::array<vec3i, 4>& corners) {
    const int32_t water = pte_view_host().water_level;
    if (std::all_of(corners.begin(), corners.end(), [&](const vec3i& c) { return water >= c[2]; })) return {1023, 224};
    size_t low = 0, high = 0;
    for (size_t i = 1; i < 4; ++i) {
        if (corners[i][2] < corners[low][2]) low = i;
        if (corners[i][2] > corners[high][2]) high = i;
    }
    const int32_t degrees = pteSlopeAngle(corners[low], corners[high]);
    // The limits are 70 and 75 degrees from the vertical, so steep squares get type 0, gentle ones
    // type 2 and those between type 1. On a level square low and high are the same corner, the dot
    // product is 0 and the angle 90.
    if (degrees < 0x460000) return {0, 32};
    if (degrees > 0x4affff) return {682, 160};
    return {341, 192};
}

void pteAssignSlopeTextures(const uint8_t* heights, bool write) {
    PteLocalMap& local = pte_local_map();
    auto h = [&](int i, int j) { return cell_height(heights, j, i) * 8192; };
    for (int i = 0; i < 255; ++i)
        for (int j = 0; j < 255; ++j) {
            const std::array<vec3i, 4> corners = {vec3i{(j - 128) << 19, (i - 128) << 19, h(i, j)},
                                                  vec3i{(j - 127) << 19, (i - 128) << 19, h(i, j + 1)},
                                                  vec3i{(j - 127) << 19, (i - 127) << 19, h(i + 1, j + 1)},
                                                  vec3i{(j - 128) << 19, (i - 127) << 19, h(i + 1, j)}};
            const PteSlopeTexture t = pteSlopeTexture(corners);
            if (!write) continue;
            const size_t cell = static_cast<size_t>(i) * kPteMapSide + j;
            // Bit 12 lasts until pteSmoothTransitions reduces the id to its pure base; left in, it
            // would put the id above 2047, which pteSetMeshTextures takes for an extended texture.
            local.textures[cell] = static_cast<uint16_t>(t.id | 0x1000);
            local.colours[cell] = t.colour;
        }
    pteSmoothTransitions();
}

// Climate cells are first reset to their pure base, which wipes the edges of an earlier run; ids
// with bit 10 or 11 set are configured textures and stay as they are.
void pteSmoothTransitions() {
    PteLocalMap& local = pte_local_map();
    for (auto& t : local.textures)
        if (!(t & 0xc00)) t = static_cast<uint16_t>(((t >> 8) & 3) * 341);
    // These bounds keep all four neighbours inside the map.
    for (int r = 2; r <= 254; ++r)
        for (int c = 1; c <= 253; ++c) {
            const int id = local.textures[static_cast<size_t>(r) * kPteMapSide + c];
            const int neighbours[4][2] = {{r - 1, c}, {r, c + 1}, {r + 1, c}, {r, c - 1}};
            for (int e = 0; e < 4; ++e) {
                uint16_t& n = local.textures[static_cast<size_t>(neighbours[e][0]) * kPteMapSide + neighbours[e][1]];
                // The neighbour changes only if its base type is higher: id 0 beside 682 on edge 1
                // gives 682 & 975 = 650. Bits 8-9 survive each merge, so the order of cells does
                // not affect the types compared.
                const uint16_t merged = pteTransitionMerge(id, n, pte_edge_mask(e));
                if (merged != 0xffff) n = merged;
            }
        }
}
