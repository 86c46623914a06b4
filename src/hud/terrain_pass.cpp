// The terrain pass of the region scene: the terrain glue's mesh drawn as textured, lit triangles
// in view space.
#include <cstring>

#include "core/mathlib.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "hud/animate.h"
#include "hud/hud_host.h"
#include "hud/terrain_pass.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "terrain/zqpte.h"
#include "terrain/zqpte_mesh.h"
#include "terrain/zqpte_state.h"

namespace {

struct TerrainVertex {  // XYZ | NORMAL | DIFFUSE | TEX1
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(TerrainVertex) == 36);

Vector3d view_direction(const Placement& camera, const Vector3d& d) {
    Vector3d q;
    vec3d_mul_matrix(q, d, camera.rot);
    return q;
}

}  // namespace

void terrain_polygons_draw(RegionRecord* region, const Placement& camera) {
    GfxD3D* r = hud_renderer();
    if (!r || !region) return;
    Placement eye = camera;
    eye.position = EyePosition;
    if (!pte_view_update(region, eye, false)) return;
    flight_drawers().terrainVisibility = pte_view_range();
    const PteTerrainMesh& mesh = pte_mesh();
    if (mesh.polygons.empty()) return;
    r->PushState(RS_CULLMODE, 1);
    r->PushWorld();
    r->LoadWorldIdentity();
    surface_cache_forget_bound();
    // Mesh axes in world terms: x along world x, y up (world z), z along world y; the mesh origin
    // lies at pte_mesh_origin().
    const Vector3d ax = view_direction(camera, {1, 0, 0});
    const Vector3d ay = view_direction(camera, {0, 0, 1});
    const Vector3d az = view_direction(camera, {0, 1, 0});
    Vector3d o;
    vec3d_sub(o, pte_mesh_origin(), EyePosition);
    o = view_direction(camera, o);
    o += camera.position;
    Matrix4 m;
    const float rows[16] = {float(ax.x), float(ax.y), float(ax.z), 0, float(ay.x), float(ay.y), float(ay.z), 0,
                            float(az.x), float(az.y), float(az.z), 0, float(o.x),  float(o.y),  float(o.z),  1};
    std::memcpy(m.m, rows, sizeof rows);
    r->LoadWorld(m);
    r->ApplyStates();
    // The visible polygons in the mesh's order, each run of one texture drawn as one triangle
    // list: the same triangles in the same order as one draw each, at a fraction of the calls.
    static std::vector<TerrainVertex> run;
    run.clear();
    const auto flush = [&] {
        if (!run.empty() && r->pd3dDevice)
            r->pd3dDevice->DrawPrimitive(plat::d3d::PrimitiveType::TriangleList,
                                         plat::d3d::kFvfXyz | plat::d3d::kFvfNormal | plat::d3d::kFvfDiffuse | plat::d3d::kFvfTex1,
                                         run.data(), static_cast<uint32_t>(run.size()), 0);
        run.clear();
    };
    int bound = -1;
    bool have_texture = false;
    for (int at = mesh.first_visible; at >= 0; at = mesh.polygons[static_cast<size_t>(at)].next) {
        const PteMeshPoly& p = mesh.polygons[static_cast<size_t>(at)];
        if (!(p.flags & kPteMeshDrawn) || p.active == 0) continue;
        const Vector3 centre(static_cast<float>(p.centre[1]), static_cast<float>(p.centre[2]), static_cast<float>(p.centre[0]));
        if (!r->IsSphereVisible(m, centre, p.radius, 0)) continue;
        if (p.texture != bound) {
            flush();
            bound = p.texture;
            // A texture's pixels are converted only when its surface is not cached yet.
            const int id = p.texture & 0xfff;
            have_texture = surface_cache_bind_cached(pte_texture_name(id));
            if (!have_texture) {
                Bitmap* b = pte_texture_get(id);
                have_texture = b && (surface_cache_bind(b, &SceneMaterials[2]) || surface_cache_bind(b, &SceneMaterials[2]));
            }
        }
        if (!have_texture) continue;
        for (int c = 0; c < 3; ++c) {
            const PteMeshVertex& s = mesh.vertices[static_cast<size_t>(p.v[c])];
            run.push_back({s.x, s.y, s.z, s.nx, s.ny, s.nz, s.colour, p.uv[c][0], p.uv[c][1]});
        }
    }
    flush();
    r->PopState(RS_CULLMODE);
    r->PopWorld();
}

