// The region scene on the Null device: the view-space tools (object matrix, screen projection
// and its inverse, far-clamped lines), the scene's lights and materials, which objects are drawn
// with their meshes, and the structures the flight view leaves out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/zqModel.h"
#include "hud/hud_world.h"
#include "hud/region_scene.h"
#include "hud_fixture.h"
#include "regions/region.h"
#include "core/game_log.h"
#include "shell/mainloop.h"
#include "support/gamefix.h"
#include "support/regionfix.h"
#include "world/dynamic.h"
#include "world/model_group.h"

namespace {

// The camera of draw_all for an unturned craft: view x = world y, view y = world z, view z =
// world x (forward).
Placement forward_camera() {
    Placement c;
    const float v[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    std::memcpy(c.rot, v, sizeof v);
    return c;
}

class RegionScene : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        FrameProjection.m[0] = 1.5f;
        FrameProjection.m[5] = 2.0f;
        FrameProjection.m[14] = -2.0f;
        model = std::make_unique<zqModel>();
        ASSERT_EQ(model->LoadFromMemory(testsupport::box_model_file(20), "box.3d", nullptr), 1);
        group.name = "box.3d";
        group.model = model.get();
        group.radius = 35;
        region.structure_base = 1;
        region.structure_count = 3;
        region.structures.resize(3);
        region.structures[0].kind = 8;   // a station
        region.structures[1].kind = 10;  // a debris field
        region.structures[2].kind = 4;   // a gate
        region.group = &structures;
        EyePosition = {};
    }
    void TearDown() override {
        for (RegionObject* o : made) {
            delete o->model;
            delete o;
        }
        PlayerCraft = nullptr;
        ExternalCameraOn = 0;
        ViewState = 0;
        HudTest::TearDown();
    }
    // An object of the region's group (a structure with its id) or of its object list.
    DynamicObject* object(int16_t kind, const Vector3d& at, bool in_group) {
        auto* o = new DynamicObject;
        o->flags = 0x80000000u | kFlagDynamic;
        o->kind = kind;
        o->position = at;
        o->placement.position = at;
        o->model_group = &group;
        o->model = new zqModel(*model);
        o->region = &region;
        RegionObject*& head = in_group ? structures.objects : reinterpret_cast<RegionObject*&>(region.objects);
        o->next = head;
        head = o;
        made.push_back(o);
        return o;
    }
    size_t mesh_draws() const {
        size_t n = 0;
        for (const auto& d : const_cast<RegionScene*>(this)->dev().draws()) n += d.strided;
        return n;
    }
    void draw() {
        dev().clear_record();
        gfx->BeginScene();
        region_scene_draw(&region, forward_camera());
        gfx->EndScene();
    }

    std::unique_ptr<zqModel> model;
    ModelGroup group, structures;
    RegionRecord region;
    std::vector<RegionObject*> made;
};

// ---- View-space tools ----

TEST_F(RegionScene, ViewAxisLandsOnTheScreenCentreAndScreenToViewInvertsIt) {
    int sx = 0, sy = 0;
    view_to_screen(0, 0, 1000, sx, sy);
    EXPECT_EQ(sx, 320);
    EXPECT_EQ(sy, 240);
    view_to_screen(100, 50, 502, sx, sy);
    EXPECT_EQ(sx, 320 + 96);  // trunc(1.5 * 100 * 320 / 500)
    EXPECT_EQ(sy, 240 - 48);  // trunc(2.0 * 50 * 240 / 500)
    Vector3d v;
    screen_to_view(v, sx, sy, 502);
    EXPECT_NEAR(v.x, 100, 0.5);
    EXPECT_NEAR(v.y, 50, 0.5);
    EXPECT_DOUBLE_EQ(v.z, 502);
}

// A model point in view space through the object matrix is the placement applied to its object
// point, (x, y, z) of the object = (z, x, y) of the model, as the mount points take it; so a craft
// seen from behind shows its right (model +x) on the right and its top above, not mirrored.
TEST_F(RegionScene, ObjectMatrixTakesModelPointsToTheirObjectPointsAndDoesNotMirror) {
    Placement p;
    const float r[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};  // forward = +y, lateral = -x
    std::memcpy(p.rot, r, sizeof r);
    p.position = {10, 20, 30};
    Matrix4 m;
    placement_to_matrix(m, p);
    const float want[16] = {-1, 0, 0, 0, /**/ 0, 0, 1, 0, /**/ 0, 1, 0, 0, /**/ 10, 20, 30, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], want[i]) << i;
    // Any turn: the model point through the matrix, and its object point through the placement.
    placement_rotate_z(p, 0x12345678u);
    placement_rotate_y(p, 0x2468ACE0u);
    placement_rotate_x(p, 0x0F0F0F0Fu);
    placement_to_matrix(m, p);
    for (const Vector3& v : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(3, -2, 5)}) {
        Vector3d object{v.z, v.x, v.y}, q;
        vec3d_mul_matrix(q, object, p.rot);
        q += p.position;
        const Vector3 drawn = m.Transform(v);
        EXPECT_NEAR(drawn.x, q.x, 1e-4) << v.x << v.y << v.z;
        EXPECT_NEAR(drawn.y, q.y, 1e-4);
        EXPECT_NEAR(drawn.z, q.z, 1e-4);
    }
    // An unturned craft 100 ahead of the unturned camera, seen from behind.
    DynamicObject* craft = object(5, {100, 0, 0}, false);
    Placement seen;
    placement_compose(seen, forward_camera(), craft->placement);
    seen.position = world_to_view(forward_camera(), craft->position);
    placement_to_matrix(m, seen);
    int cx = 0, cy = 0, rx = 0, ry = 0, ux = 0, uy = 0;
    const auto screen = [](const Vector3& v, int& x, int& y) { view_to_screen(v.x, v.y, v.z, x, y); };
    screen(m.Transform(Vector3(0, 0, 0)), cx, cy);
    screen(m.Transform(Vector3(5, 0, 0)), rx, ry);
    screen(m.Transform(Vector3(0, 5, 0)), ux, uy);
    EXPECT_GT(rx, cx) << "the model's right shows on the screen's right";
    EXPECT_EQ(ry, cy);
    EXPECT_LT(uy, cy) << "its top above";
}

TEST_F(RegionScene, FarLineIsPulledToHalfScaleAndKeepsItsScreenPosition) {
    Placement p = forward_camera();
    gfx->BeginScene();
    dev().clear_record();
    line3d_draw(p, {1000, 100, 0}, {100000, 3000, 2000}, 0xFFFFFFFF, 1);
    ASSERT_EQ(dev().draws().size(), 1u);
    const auto& d = dev().draws()[0];
    ASSERT_EQ(d.vertex_count, 2u);
    const size_t stride = d.vertices.size() / 2;
    float a[3], b[3];
    std::memcpy(a, d.vertices.data(), 12);
    std::memcpy(b, d.vertices.data() + stride, 12);
    EXPECT_FLOAT_EQ(b[2], 50000.0f);
    EXPECT_FLOAT_EQ(a[2], 500.0f);
    EXPECT_FLOAT_EQ(b[0] / b[2], 3000.0f / 100000.0f);
    EXPECT_FLOAT_EQ(a[0], 50.0f);
    // Without the clamp the line is drawn where it lies.
    dev().clear_record();
    line3d_draw(p, {1000, 100, 0}, {100000, 3000, 2000}, 0xFFFFFFFF, 0);
    ASSERT_EQ(dev().draws().size(), 1u);
    std::memcpy(b, dev().draws()[0].vertices.data() + stride, 12);
    EXPECT_FLOAT_EQ(b[2], 100000.0f);
    gfx->EndScene();
}

// ---- The scene ----

TEST_F(RegionScene, LightsAndMaterialsAreSetUpForSpaceAndSurface) {
    draw();
    ASSERT_GE(SceneSunLight, 0);
    ASSERT_GE(SceneViewLight, 0);
    int kind = -1;
    gfx->GetLightType(SceneSunLight, kind);
    EXPECT_EQ(kind, 2);
    gfx->GetLightType(SceneViewLight, kind);
    EXPECT_EQ(kind, 0);
    uint32_t ambient = 0;
    gfx->GetLightAmbient(SceneSunLight, ambient);
    EXPECT_EQ(ambient, 0xFF7F7F7Fu);
    EXPECT_FLOAT_EQ(SceneMaterials[0].diffuse.r, 1.5f);
    EXPECT_FLOAT_EQ(SceneMaterials[0].ambient.g, 0.3f);
    EXPECT_FLOAT_EQ(SceneMaterials[4].ambient.b, 0.4f);
    EXPECT_FLOAT_EQ(SceneMaterials[3].ambient.r, 1.0f);
    // Both lights are switched off again at the end of the scene; the view light is switched on
    // for space only.
    bool on = true;
    gfx->IsLightEnabled(SceneSunLight, on);
    EXPECT_FALSE(on);
    const size_t enables_space = dev().count("LightEnable");
    region.surface = 7;
    draw();
    EXPECT_LT(dev().count("LightEnable"), enables_space + 1);
    const int sun = SceneSunLight;
    draw();
    EXPECT_EQ(SceneSunLight, sun) << "the light indices are kept for the run";
}

TEST_F(RegionScene, RenderStatesAreLeftAsFound) {
    object(1, {1000, 0, 0}, true);
    object(50, {800, 0, 0}, false);
    int32_t before[RS_COUNT];
    for (int i = 0; i < RS_COUNT; ++i) before[i] = gfx->rstates[i].value;
    draw();
    for (int i = 0; i < RS_COUNT; ++i) EXPECT_EQ(gfx->rstates[i].value, before[i]) << i;
}

TEST_F(RegionScene, StationAndObjectsAreDrawnWithTheirMeshes) {
    object(1, {1000, 0, 0}, true);   // the station
    object(3, {1200, 0, 0}, true);   // the gate
    object(50, {800, 0, 0}, false);  // a craft of the object list
    draw();
    EXPECT_EQ(mesh_draws(), 3u);
    // Drawn with their back faces culled: those the eye sees counter-clockwise (the models' fronts
    // are wound clockwise).
    uint32_t cull = 0;
    size_t checked = 0;
    for (const auto& c : dev().calls()) {
        if (c.op == "SetRenderState" && c.a == static_cast<uint32_t>(plat::d3d::RenderState::CullMode)) cull = c.b;
        if (c.op == "DrawIndexedPrimitiveStrided") {
            EXPECT_EQ(cull, static_cast<uint32_t>(plat::d3d::kCullCCW));
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3u);
}

TEST_F(RegionScene, ZoneStructureIsDrawnOnlyOnTheMapOrWithTheLog) {
    object(2, {1000, 0, 0}, true);  // the debris field
    draw();
    EXPECT_EQ(mesh_draws(), 0u);
    ViewState = 32;
    draw();
    EXPECT_EQ(mesh_draws(), 1u);
    ViewState = 0;
    testsupport::CapturedLog log(1);
    draw();
    EXPECT_EQ(mesh_draws(), 1u);
}

TEST_F(RegionScene, PlayerCraftShowsNoMeshesFromItsOwnCockpit) {
    DynamicObject* pc = object(50, {0, 0, 0}, false);
    PlayerCraft = pc;
    ExternalCameraOn = 0;
    ViewState = 0;
    draw();
    EXPECT_EQ(mesh_draws(), 0u);
    ExternalCameraOn = 1;
    ViewState = 31;
    draw();
    EXPECT_EQ(mesh_draws(), 1u);
}

TEST_F(RegionScene, ExplodingObjectShowsOnlyItsOutlineFaces) {
    structures.vertex_count = 3;
    group.vertices.count = 3;
    group.vertices.doubles.resize(3);
    group.vertices.doubles[1].x = 10;
    group.vertices.doubles[2].y = 10;
    GroupFace f;
    f.flags = 0x100 | 8;  // drawn from both sides
    f.points = {0, 1, 2};
    f.colour = 15;
    group.faces.push_back(f);
    DynamicObject* o = object(50, {1000, 0, 0}, false);
    draw();
    EXPECT_EQ(mesh_draws(), 1u);
    o->life_state = 5;
    draw();
    EXPECT_EQ(mesh_draws(), 0u);
    size_t lines = 0;
    for (const auto& d : dev().draws()) lines += d.type == plat::d3d::PrimitiveType::LineList;
    EXPECT_EQ(lines, 2u) << "vertex 1 to 2 and 2 to 3: the outline is not closed";
    o->life_state = 127;  // not drawn by the scene at all
    draw();
    EXPECT_EQ(dev().draws().size(), 0u);
}

TEST_F(RegionScene, DiagnosticSwitchLeavesDynamicObjectsOut) {
    object(50, {800, 0, 0}, false);
    DisableDynamicRendering = 1;
    draw();
    DisableDynamicRendering = 0;
    EXPECT_EQ(mesh_draws(), 0u);
}

}  // namespace
