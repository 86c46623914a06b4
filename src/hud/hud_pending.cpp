// Stand-ins for services the region scene calls, each until its owner lands; the lead removes
// each when the real one is merged.
#include "hud/hud_pending.h"

#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"
#include "hud/g2d.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "regions/region.h"
#include "shell/mathlib.h"
#include "world/dynamic.h"
#include "world/objects.h"

// stand-in until Stars, debris, lens flares, horizon and backdrop lands: the sun stands fixed
// behind the viewer's right shoulder.
Vector3d sun_direction{0.6, -0.48, 0.64};
Vector3d sun_view_direction{0.48, 0.6, -0.64};

// stand-in until Planets and rings lands: a neutral grey planet light.
uint32_t planet_average_colour() { return 0x404040; }

// stand-in until Planets and rings lands: the planet is drawn as a disc.
void planet_draw(const Placement& camera, RegionObject* planet) {
    if (!planet) return;
    Vector3d d, q;
    vec3d_sub(d, planet->position, EyePosition);
    vec3d_mul_matrix(q, d, camera.rot);
    q += camera.position;
    if (q.z <= 1.0) return;
    int sx = 0, sy = 0;
    view_to_screen(q.x, q.y, q.z, sx, sy);
    g2d_disc(sx, sy, static_cast<int>(512.0 * planet->radius / q.z), 0x69, 255);
}

// stand-in until the terrain glue lands: the terrain engine accepts no view yet.
void terrain_polygons_draw(RegionRecord*, const Placement&) {}

// stand-ins until Effect sprites of the region scene lands: no sprite is drawn yet.
void trails_draw(RegionRecord*, const Placement&) {}
void beams_draw(RegionRecord*, const Placement&) {}
void hits_draw(RegionRecord*, const Placement&) {}
void laser_sprites_draw(RegionRecord*, const Placement&) {}
void tractor_beams_draw(RegionRecord*, const Placement&) {}

namespace {

void node_draw(GfxD3D* r, zqModel* node, const Matrix4& parent) {
    const Matrix4 m = node->userMatrix * node->PivotTM * parent;
    if (node->GetMesh() && !node->ignoreFlag) {
        r->PushWorld();
        r->MultiplyWorld(m);
        node->GetMesh()->Draw(r);
        r->PopWorld();
    }
    for (int i = 0; i < node->ChildCount(); ++i) node_draw(r, node->Child(i), m);
}

}  // namespace

// stand-in until Model drawing and fade effects lands (zqModel::Draw): the meshes of the tree,
// each under its node's transform, without tag quads, effects or fades.
void model_draw(zqModel* model, int, int draw_meshes) {
    if (!model || !draw_meshes || !RendererList) return;
    node_draw(RendererList, model, Matrix4());
}

// stand-in until Model tree, transforms and animation lands (zqModel::GetWorldMatrix).
Matrix4 model_world_matrix(const zqModel* model) { return model ? model->worldMatrix : Matrix4(); }
void model_world_matrix_set(zqModel* model, const Matrix4& m) {
    if (model) model->worldMatrix = m;
}

// stand-in until object set-up and the class database's build times land: nothing is built.
int32_t object_build_countdown(const DynamicObject*) { return 0; }
int32_t object_class_build_minutes(const DynamicObject*) { return 0; }

// stand-in until ObjectData::IsWeapon lands: kinds with a weapon category.
bool object_kind_is_weapon(int kind) {
    if (kind < 0 || kind >= objects_kind_count()) return false;
    return object_data()[static_cast<size_t>(kind)].weapon_category != 0;
}
