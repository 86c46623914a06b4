// Model drawing on the Null device: culling, grouping nodes, boxes, overrides, and every kind of
// fade with a test clock (including uptimes beyond 32 bits of milliseconds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "model_fixture.h"
#include "platform/clock.h"
#include "platform/d3d/null/d3d_null.h"

namespace {

namespace d3d = plat::d3d;
using modelfix::box_node;
using modelfix::near;

// hull (2 x 2 x 4 box) with a fin above it.
ModelWriterNode ship() {
    ModelWriterNode root = box_node("hull", Vector3(0, 0, 0), Vector3(1, 1, 2));
    root.children = {box_node("fin", Vector3(0, 1.5f, 0), Vector3(0.1f, 0.5f, 1))};
    return root;
}

class ModelDraw : public modelfix::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        files.main["ship.3d"] = write_model(ship());
        model = std::make_unique<zqModel>("ship.3d", nullptr);
        ASSERT_NE(model->GetMesh(), nullptr) << model->loadError;
        place(Vector3(0, 0, 20));
    }
    void TearDown() override {
        model.reset();
        ModelFixture::TearDown();
    }
    // The object's matrix on the world stack, as the scene drawing places it.
    void place(const Vector3& at) {
        Matrix4 m;
        m.SetTranslation(at);
        gfx->LoadWorld(m);
    }
    // Mesh draws (triangle lists) of one Draw call.
    size_t draw_meshes(int drawMeshes = 1) {
        gfx->BeginScene();
        dev().clear_record();
        model->Draw(1, drawMeshes);
        gfx->EndScene();
        size_t n = 0;
        for (const d3d::NullDraw& d : dev().draws()) n += d.type == d3d::PrimitiveType::TriangleList ? 1 : 0;
        return n;
    }
    // The colours of the lines drawn by the last Draw call.
    std::vector<uint32_t> line_colours() {
        std::vector<uint32_t> out;
        for (const d3d::NullDraw& d : dev().draws()) {
            if (d.type != d3d::PrimitiveType::LineList || d.vertices.size() < 16) continue;
            uint32_t c;
            std::memcpy(&c, d.vertices.data() + 12, 4);
            out.push_back(c);
        }
        return out;
    }
    // Texel alphas of the model's fade texture.
    std::vector<int> fade_alphas() {
        const int h = gfx->FindTexture(model->FadeTextureName().c_str(), true);
        EXPECT_GE(h, 0);
        std::vector<int> out;
        int format = 0, bpp = 0;
        auto* px = static_cast<uint8_t*>(gfx->LockTexture(h, &format, &bpp));
        if (!px) return out;
        EXPECT_EQ(format, 6);
        for (int c = 0; c < 256; ++c) out.push_back(px[c * 4 + 3]);
        gfx->UnlockTexture(h, px);
        return out;
    }
    uint32_t render_state(d3d::RenderState s) {
        uint32_t v = 0;
        gfx->pd3dDevice->GetRenderState(s, v);
        return v;
    }

    plat::TestClock clock{1000};
    std::unique_ptr<zqModel> model;
};

TEST_F(ModelDraw, VisibleTreesDrawEveryMeshOnTheObjectsMatrix) {
    EXPECT_EQ(draw_meshes(), 2u);
    // The fin is drawn on its model-space matrix times the object's.
    const zqModel* fin = model->GetChild(0);
    Matrix4 want = fin->worldMatrix;
    want.m[14] += 20.0f;
    EXPECT_EQ(fin->lastWorld, want);
    EXPECT_EQ(fin->visible, 1u);
    // Behind the eye nothing is drawn, and the culled root hides its children.
    place(Vector3(0, 0, -50));
    EXPECT_EQ(draw_meshes(), 0u);
    EXPECT_EQ(model->visible, 0u);
    // drawMeshes 0 draws nothing but still walks the tree.
    place(Vector3(0, 0, 20));
    draw_meshes(0);
    EXPECT_TRUE(dev().draws().empty());
    EXPECT_EQ(model->GetChild(0)->visible, 1u);
}

TEST_F(ModelDraw, AGroupingNodeAlwaysDrawsItsChildren) {
    ModelWriterNode group;
    group.name = "group";  // no positions: an empty mesh
    group.children = {box_node("a", Vector3(-3, 0, 0), Vector3(1, 1, 1)), box_node("b", Vector3(3, 0, 0), Vector3(1, 1, 1))};
    files.main["group.3d"] = write_model(group);
    model = std::make_unique<zqModel>("group.3d", nullptr);
    ASSERT_NE(model->GetMesh(), nullptr) << model->loadError;
    ASSERT_TRUE(model->GetMesh()->flags & MESH_NO_POSITIONS);
    EXPECT_EQ(draw_meshes(), 2u);
    EXPECT_EQ(model->visible, 0u);
}

TEST_F(ModelDraw, BoxesTakeTheirHighlightColours) {
    model->SetHighlight(0);  // root white, children green
    EXPECT_EQ(model->highlight, 0);
    EXPECT_EQ(model->GetChild(0)->highlight, 1);
    draw_meshes();
    std::vector<uint32_t> colours = line_colours();
    ASSERT_EQ(colours.size(), 24u);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), 0xFFFFFFFFu), 12);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), 0xFF00FF00u), 12);
    // -1: no box, unless shown; a red box flag turns the unhighlighted colour red.
    model->SetHighlight(-1);
    draw_meshes();
    EXPECT_TRUE(line_colours().empty());
    model->SetRedBox(1);
    model->SetShowBox(1);
    draw_meshes();
    colours = line_colours();
    ASSERT_EQ(colours.size(), 12u);
    EXPECT_EQ(colours[0], 0xFFFF0000u);
    // Clearing a flag clears the lower ones with it; boxFrames shows a box for that many frames.
    model->SetShowAxes(1);
    model->SetShowAxes(0);
    EXPECT_EQ(model->displayFlags & 0xF, 0);
    model->boxFrames = 1;
    draw_meshes();
    EXPECT_EQ(line_colours().size(), 12u);
    draw_meshes();
    EXPECT_TRUE(line_colours().empty());
}

TEST_F(ModelDraw, TextureOverrideAndOpacityLastOneDraw) {
    const int other = gfx->CreateTexture(8, 8, "other", 6, 0);
    const int own = model->GetMesh()->materials[0].texture[0];
    draw_meshes();
    const uint32_t ownSurface = dev().draws()[1].texture0;
    model->SetTextureOverride(other);
    model->SetOpacity(0.5f, 1);
    EXPECT_FLOAT_EQ(model->GetChild(0)->opacity, 0.5f);
    draw_meshes();
    // The root's mesh is drawn last (children first) with the other texture, translucent.
    EXPECT_NE(dev().draws()[1].texture0, ownSurface);
    EXPECT_GE(dev().count("SetRenderState", static_cast<uint32_t>(d3d::RenderState::TextureFactor)), 1u);
    EXPECT_EQ(model->GetMesh()->materials[0].texture[0], own);
    EXPECT_FLOAT_EQ(model->GetMesh()->materials[0].opacity, 1.0f);
}

TEST(FadeTextures, RampAndFillAlphasBothDepths) {
    testsupport::NullDriverScope driver;
    testsupport::GfxFiles files;
    GfxD3D g;
    ASSERT_EQ(g.Initialize(nullptr, nullptr), 1);
    const int t32 = g.CreateTexture(256, 1, "t32", 6, 2);
    const int t16 = g.CreateTexture(256, 1, "t16", 2, 2);
    auto alphas = [&](int h) {
        std::vector<int> out;
        int format = 0, bpp = 0;
        auto* px = static_cast<uint8_t*>(g.LockTexture(h, &format, &bpp));
        for (int c = 0; c < 256; ++c) out.push_back(bpp == 4 ? px[c * 4 + 3] : px[c * 2 + 1]);
        g.UnlockTexture(h, px);
        return out;
    };
    struct Case {
        int a, appear, texel, want32, want16;
    };
    const Case cases[] = {
        {100, 0, 101, 0, 0x00},    {100, 0, 100, 0, 0xFF},   {100, 0, 95, 127, 0xFF}, {100, 0, 89, 255, 0xFF},
        {100, 1, 101, 255, 0xFF},  {100, 1, 100, 255, 0x00}, {100, 1, 95, 127, 0x00}, {100, 1, 89, 0, 0x00},
        {5, 0, 0, 127, 0xFF},      {255, 1, 255, 255, 0x00},
    };
    for (const Case& c : cases) {
        FadeRamp(t32, c.a, c.appear);
        FadeRamp(t16, c.a, c.appear);
        EXPECT_EQ(alphas(t32)[static_cast<size_t>(c.texel)], c.want32) << c.a << " " << c.appear << " " << c.texel;
        EXPECT_EQ(alphas(t16)[static_cast<size_t>(c.texel)], c.want16) << c.a << " " << c.appear << " " << c.texel;
    }
    for (auto [f, want32, want16] : {std::tuple{0.5f, 127, 0xFF}, {-1.0f, 0, 0}, {2.0f, 255, 0xFF}, {0.001f, 0, 0}}) {
        FadeFill(t32, f);
        FadeFill(t16, f);
        EXPECT_EQ(alphas(t32), std::vector<int>(256, want32)) << f;
        EXPECT_EQ(alphas(t16), std::vector<int>(256, want16)) << f;
    }
}

TEST_F(ModelDraw, CloakHidesTheTreeAfterItsDurationAndStaysHidden) {
    model->SetHyperJumpEffect(FADE_CLOAK, 1.0f, 50, "spark.tga", 0, 0, 0);
    model->SetHyperJumpDuration(3.0f);
    EXPECT_NE(model->handle, nullptr);
    EXPECT_EQ(model->GetChild(0)->handle, model->handle);
    // The game keeps alpha testing on for colour-keyed textures: the fade must give it back.
    gfx->pd3dDevice->SetRenderState(d3d::RenderState::AlphaTestEnable, 1);
    gfx->pd3dDevice->SetRenderState(d3d::RenderState::AlphaRef, 8);
    EXPECT_EQ(draw_meshes(), 2u);
    EXPECT_EQ(model->fadePhase, 17);
    EXPECT_EQ(model->GetChild(0)->sparksOn, 1);
    EXPECT_GE(dev().count("SetRenderState", static_cast<uint32_t>(d3d::RenderState::AlphaFunc)), 1u);
    EXPECT_EQ(render_state(d3d::RenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(render_state(d3d::RenderState::AlphaRef), 8u);
    uint32_t op = 0;
    gfx->pd3dDevice->GetTextureStageState(1, d3d::TextureStageState::ColorOp, op);
    EXPECT_EQ(op, d3d::kTopDisable);
    // Fade coordinates run along Z, bottom to top of the model's box.
    EXPECT_TRUE(model->displayFlags & DISPLAY_FADE_Z);
    for (const MeshVertex& v : model->GetMesh()->vertices) {
        EXPECT_GE(v.u2, 0.0099f);
        EXPECT_LE(v.u2, 0.9901f);
    }
    // Half way: texels above the ramp's end are clear.
    clock.advance(1500);
    draw_meshes();
    const std::vector<int> half = fade_alphas();
    EXPECT_EQ(half[200], 0);
    EXPECT_EQ(half[50], 255);
    // Over: sparks off, the phase back to 1, and nothing more is drawn.
    clock.advance(2000);
    EXPECT_EQ(draw_meshes(), 0u);
    EXPECT_EQ(model->fadePhase, 1);
    EXPECT_EQ(model->GetChild(0)->sparksOn, 0);
    clock.advance(60000);
    EXPECT_EQ(draw_meshes(), 0u);
    EXPECT_EQ(model->fadeKind, FADE_CLOAK);
}

TEST_F(ModelDraw, DecloakAndBeamDownSwitchThemselvesOff) {
    for (int kind : {FADE_DECLOAK, FADE_BEAM_DOWN}) {
        model->SetHyperJumpEffect(kind, 1.0f, 50, "spark.tga", 0, 0, 0);
        model->SetHyperJumpDuration(2.0f);
        EXPECT_EQ(draw_meshes(), 2u) << kind;
        EXPECT_EQ(model->fadePhase, 18) << kind;
        clock.advance(1000);
        draw_meshes();
        if (kind == FADE_BEAM_DOWN) EXPECT_EQ(fade_alphas()[0], 127);  // opacity rising through one half
        clock.advance(1500);
        EXPECT_EQ(draw_meshes(), 2u) << kind;
        EXPECT_EQ(model->fadeKind, FADE_NONE) << kind;
        EXPECT_EQ(model->GetChild(0)->fadeKind, FADE_NONE) << kind;
        EXPECT_EQ(model->fadePhase, 0) << kind;
        EXPECT_EQ(draw_meshes(), 2u) << kind;
    }
}

TEST_F(ModelDraw, BeamUpTimesTheWholeTreeByTheRoot) {
    model->SetHyperJumpEffect(FADE_BEAM_UP, 1.0f, 50, "spark.tga", 0, 0, 0);
    model->SetHyperJumpDuration(2.0f);
    clock.advance(60000);  // long after the effect was set: the fade starts at the first draw
    EXPECT_EQ(draw_meshes(), 2u);
    clock.advance(1000);
    EXPECT_EQ(draw_meshes(), 2u);  // the fin too, while its root fades
    EXPECT_EQ(fade_alphas()[0], 127);
    clock.advance(1500);
    EXPECT_EQ(draw_meshes(), 0u);
    EXPECT_EQ(model->fadeKind, FADE_BEAM_UP);
}

TEST_F(ModelDraw, HyperJumpStartsItsSparkRingAndRampsTheAlphas) {
    static std::vector<FadeSparkRing> rings;
    rings.clear();
    auto* const starter = StartFadeSparkRing;
    StartFadeSparkRing = [](const FadeSparkRing& r) { rings.push_back(r); };
    model->SetHyperJumpEffect(FADE_HYPERJUMP, 2.0f, 80, "spark.tga", 0, 0, 1);
    model->SetHyperJumpDuration(4.0f);
    EXPECT_FLOAT_EQ(model->GetHyperJumpProgress(), 0.0f);
    draw_meshes();
    ASSERT_EQ(rings.size(), 1u);
    Vector3 mn, mx;
    model->GetWorldBox(mn, mx);
    // Without the axis flag: from the top in Z, drifting down Z over the fade's duration.
    EXPECT_TRUE(near(rings[0].start, Vector3(0, 0, mx.z)));
    EXPECT_TRUE(near(rings[0].driftAxis, Vector3(0, 0, 1)));
    EXPECT_NEAR(rings[0].driftSpeed, -(mx.z - mn.z) / 4.0f, 1e-5f);
    EXPECT_NEAR(rings[0].ringRadius, 0.5f * std::sqrt((mx.x - mn.x) * (mx.x - mn.x) + (mx.y - mn.y) * (mx.y - mn.y)),
                1e-5f);
    EXPECT_TRUE(rings[0].colorify);
    EXPECT_EQ(rings[0].particleCount, 80);
    EXPECT_FLOAT_EQ(rings[0].lifetime, 4.0f);
    clock.advance(2000);
    draw_meshes();
    EXPECT_EQ(rings.size(), 1u);
    EXPECT_FLOAT_EQ(model->GetHyperJumpProgress(), 0.5f);
    const std::vector<int> a = fade_alphas();
    EXPECT_EQ(a[200], 0);
    EXPECT_EQ(a[50], 255);
    // Along Y with the appear flag: the ring starts at the top in Y; the ramp turns round.
    rings.clear();
    model->SetHyperJumpEffect(FADE_HYPERJUMP, 2.0f, 80, "spark.tga", 1, 1, 0);
    draw_meshes();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(near(rings[0].start, Vector3(0, mx.y, 0)));
    EXPECT_TRUE(near(rings[0].driftAxis, Vector3(0, 1, 0)));
    EXPECT_TRUE(model->displayFlags & DISPLAY_FADE_Y);
    clock.advance(2000);
    draw_meshes();
    EXPECT_EQ(fade_alphas()[200], 255);
    StartFadeSparkRing = starter;
}

// A 32-bit millisecond clock wraps after 49.7 days and reads as negative after 24.8: fades must
// start, run and end whatever the uptime.
TEST_F(ModelDraw, FadesCompleteAtAnyUptime) {
    for (int64_t uptime : {int64_t{0x7FFFFFFF} - 500, int64_t{0xFFFFFFFF} - 500, int64_t{0x1234567890}}) {
        clock.set(uptime);
        model->SetHyperJumpEffect(FADE_HYPERJUMP, 1.0f, 10, "spark.tga", 0, 0, 0);
        model->SetHyperJumpDuration(1.0f);
        draw_meshes();
        clock.advance(1200);
        EXPECT_GT(model->GetHyperJumpProgress(), 1.0f) << uptime;
        model->SetHyperJumpEffect(FADE_BEAM_DOWN, 1.0f, 10, "spark.tga", 0, 0, 0);
        draw_meshes();
        clock.advance(1200);
        draw_meshes();
        EXPECT_EQ(model->fadeKind, FADE_NONE) << uptime;
    }
}

TEST_F(ModelDraw, HandlesFollowTheirNodesAndOutliveThemWhileHeld) {
    EXPECT_EQ(model->CreateHandle(true), 1);
    EXPECT_EQ(model->CreateHandle(true), 0);
    ModelHandle* h = model->handle;
    EXPECT_EQ(h->model, model.get());
    EXPECT_EQ(model->GetChild(0)->handle, h);
    h->refCount = 1;  // an effect holds it
    model.reset();
    EXPECT_EQ(h->model, nullptr);
    h->refCount = 0;
    ModelHandle::CheckFree(h);
    model = std::make_unique<zqModel>("ship.3d", nullptr);
    EXPECT_EQ(model->CreateHandle(false), 0);
    model->CreateHandle(true);
    EXPECT_EQ(model->CreateHandle(false), 1);
    EXPECT_EQ(model->handle, nullptr);
    EXPECT_EQ(model->GetChild(0)->handle, nullptr);
}

}  // namespace
