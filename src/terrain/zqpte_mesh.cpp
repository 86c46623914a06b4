// The terrain mesh round the viewer.
#include "terrain/zqpte_mesh.h"

#include <cmath>

#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/palette.h"
#include "terrain/ptemap.h"
#include "terrain/zqpte.h"
#include "terrain/zqpte_state.h"

namespace {

// Builds a square grid of terrain triangles round the viewer's cell and keeps its bookkeeping in
// the shared glue state. allocate lays out the points, the texture coordinates and a linked list
// of the polygons that touch a circle round the centre. pte_mesh_build calls it when the radius
// changes or the buffers are empty, then walks the list to fill in heights, normals and bounds.
// The world origin has to be set before its closing call to pte_realise_area, which places objects
// from that origin and the glue's current cell.
constexpr float kUvLow = 0.01559375f, kUvHigh = 0.96681255f;
constexpr float kCellWorld = 800.0f;

// The forced top byte keeps the result from ever being 0, the value that marks a vertex no visible
// polygon uses.
uint32_t light_colour() { return (light_colour_bright ? light_colour_bright : 0xFFFFFFFFu) | 0xFF000000u; }

void normalise(double v[3]) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays as it is, which avoids a division by zero.
    if (l > 0) {
        v[0] /= l;
        v[1] /= l;
        v[2] /= l;
    }
}

void allocate(PteTerrainMesh& mesh, int r) {
    if (game_log_level() > 1) game_log_printf("Allocating PTE mesh structures\n");
    // A radius of 13 gives 27 points a side: 729 vertices and 2 * 26 * 26 = 1352 polygons.
    const int n = 2 * r + 1;
    mesh.vertices.assign(static_cast<size_t>(n) * n, PteMeshVertex{});
    mesh.normal_sums.assign(static_cast<size_t>(n) * n, {0.0, 0.0, 0.0});
    mesh.polygons.assign(static_cast<size_t>(2) * (n - 1) * (n - 1), PteMeshPoly{});
    const uint32_t light = light_colour();
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j) {
            PteMeshVertex& v = mesh.vertices[static_cast<size_t>(i + r) * n + (j + r)];
            v.x = -kCellWorld * i;
            v.y = 0;
            v.z = kCellWorld * j;
            const double d = kCellWorld * std::sqrt(double(i) * i + double(j) * j);
            // Points outside the circle get 0 for now, and the polygon pass below culls by it.
            // With r = 13 the corner point lies about 18.4 cells out, so it is dark.
            v.colour = d <= kCellWorld * r ? light : 0;
        }
    static const float uv1[3][2] = {{kUvLow, kUvLow}, {kUvLow, kUvHigh}, {kUvHigh, kUvHigh}};
    static const float uv2[3][2] = {{kUvLow, kUvLow}, {kUvHigh, kUvHigh}, {kUvHigh, kUvLow}};
    int last = -1;
    mesh.first_visible = -1;
    for (int row = 0; row < n - 1; ++row)
        for (int col = 0; col < n - 1; ++col) {
            const int k = row * n + col;
            for (int t = 0; t < 2; ++t) {
                const int index = 2 * (row * (n - 1) + col) + t;
                PteMeshPoly& p = mesh.polygons[static_cast<size_t>(index)];
                p.v[0] = k;
                // The two triangles of a square share the diagonal from k to k + n + 1. This
                // corner order makes the normal computed in pte_mesh_build point to +y on flat
                // ground.
                p.v[1] = t == 0 ? k + n : k + n + 1;
                p.v[2] = t == 0 ? k + n + 1 : k + 1;
                for (int c = 0; c < 3; ++c)
                    for (int u = 0; u < 2; ++u) p.uv[c][u] = t == 0 ? uv1[c][u] : uv2[c][u];
                const PteMeshVertex& a = mesh.vertices[static_cast<size_t>(k)];
                const PteMeshVertex& b = mesh.vertices[static_cast<size_t>(k + n + 1)];
                // The centre is kept as (z, x, height), not in the vertex order. The height
                // follows in pte_mesh_build.
                p.centre[0] = (a.z + b.z) / 2.0;
                p.centre[1] = (a.x + b.x) / 2.0;
                p.centre[2] = 0;
                bool coloured = false;
                // One corner inside the circle is enough, so the drawn area reaches slightly past
                // it.
                for (int c = 0; c < 3; ++c) coloured = coloured || mesh.vertices[static_cast<size_t>(p.v[c])].colour != 0;
                p.active = coloured ? 4 : 0;
                // Culled polygons stay in the array, so an index can still be computed from row
                // and column, but they never join the list.
                if (!coloured) continue;
                if (last < 0) mesh.first_visible = index;
                else mesh.polygons[static_cast<size_t>(last)].next = index;
                last = index;
            }
        }
}

}  // namespace

int pte_mesh_radius_for(float view_range) { return static_cast<int>(view_range / 0.8f + 1.0f); }

const PteTerrainMesh& pte_mesh() { return pte_glue().mesh; }
const Vector3d& pte_mesh_origin() { return pte_glue().origin; }
int pte_mesh_cell_x() { return pte_glue().cx; }
int pte_mesh_cell_y() { return pte_glue().cy; }

void pte_mesh_build(const uint8_t* heights, PteTerrainMesh& mesh, float view_range, bool force) {
    PteGlueState& g = pte_glue();
    const int r = pte_mesh_radius_for(view_range);
    // The radius compared here belongs to the glue, not to the mesh passed in.
    const bool reallocate = r != g.radius || mesh.vertices.empty() || mesh.polygons.empty();
    const int cx = g.viewer.x >> kPteCellShift, cy = g.viewer.y >> kPteCellShift;
    // Returning here also skips pte_realise_area, so surface objects are refreshed only along with
    // the mesh.
    if (cx == g.cx && cy == g.cy && !force && !reallocate && g.built) return;
    if (reallocate) {
        allocate(mesh, r);
        g.radius = r;
    }
    g.cx = cx;
    g.cy = cy;
    const int n = 2 * r + 1;
    // From here on, colour means use by a listed polygon: the walk below lights all three corners,
    // even those outside the circle.
    for (PteMeshVertex& v : mesh.vertices) v.colour = 0;
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j) {
            PteMeshVertex& v = mesh.vertices[static_cast<size_t>(i + r) * n + (j + r)];
            const int col = cx + j, row = cy + i;
            const bool inside = heights && col >= 0 && row >= 0 && col < kPteMapSide && row < kPteMapSide;
            const int b = inside ? heights[static_cast<size_t>(row) * kPteMapSide + col] : 0;
            // Bytes up to 15 are flat ground. 16 gives 12.5 and 255 gives 3000.
            v.y = b > 15 ? (b - 15) * 12.5f : 0.0f;
            v.nx = v.ny = 0;
            v.nz = -1;
        }
    for (auto& s : mesh.normal_sums) s = {0.0, 0.0, 0.0};
    const uint32_t light = light_colour();
    for (int at = mesh.first_visible; at >= 0; at = mesh.polygons[static_cast<size_t>(at)].next) {
        PteMeshPoly& p = mesh.polygons[static_cast<size_t>(at)];
        if (p.flags & 0x80000000u) throw GameExit("PTE mesh is corrupt\n", 1);
        PteMeshVertex* v[3];
        for (int c = 0; c < 3; ++c) {
            v[c] = &mesh.vertices[static_cast<size_t>(p.v[c])];
            v[c]->colour = light;
        }
        double e1[3] = {v[1]->x - v[0]->x, v[1]->y - v[0]->y, v[1]->z - v[0]->z};
        double e2[3] = {v[2]->x - v[1]->x, v[2]->y - v[1]->y, v[2]->z - v[1]->z};
        normalise(e1);
        normalise(e2);
        // The cross product of unit edges is made unit length again, so a triangle's area does not
        // weight its share in the vertex normals.
        double nrm[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        normalise(nrm);
        for (int c = 0; c < 3; ++c) {
            p.normal[c] = static_cast<float>(nrm[c]);
            for (int k = 0; k < 3; ++k) mesh.normal_sums[static_cast<size_t>(p.v[c])][static_cast<size_t>(k)] += nrm[k];
        }
        p.centre[2] = (v[0]->y + v[1]->y) / 2.0;
        const float lo = std::fmin(v[0]->y, std::fmin(v[1]->y, v[2]->y));
        const float hi = std::fmax(v[0]->y, std::fmax(v[1]->y, v[2]->y));
        const double spread = hi - lo;
        // 566 is half the diagonal of an 800 square, rounded up from 565.7. Past a spread of 800
        // half the spread counts too: 1000 gives about 755.
        p.radius = spread <= 800.0 ? 566.0f : static_cast<float>(std::sqrt(400.0 * 400.0 * 2 + spread * spread / 4));
    }
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        PteMeshVertex& v = mesh.vertices[i];
        // Vertices without a visible polygon keep the default normal (0, 0, -1).
        if (!v.colour) continue;
        double s[3] = {mesh.normal_sums[i][0], mesh.normal_sums[i][1], mesh.normal_sums[i][2]};
        normalise(s);
        v.nx = static_cast<float>(s[0]);
        v.ny = static_cast<float>(s[1]);
        v.nz = static_cast<float>(s[2]);
    }
    const double h = g.h;
    // Map rows run against world x, hence the minus sign; map columns run along world y.
    g.origin = {-((pte_window_origin_y() - h) * 0.1 + 800.0 * cy), (pte_window_origin_x() - h) * 0.1 + 800.0 * cx, 0.0};
    g.built = true;
    pte_realise_area(cx - r, cy - r, cx + r, cy + r);
}
