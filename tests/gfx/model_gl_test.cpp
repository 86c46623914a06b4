// Sample models drawn through the OpenGL back end. A ship: its silhouette is not empty, lies
// inside the picture with a margin and is centred where the camera looks (model_gl_test.tga in the
// build folder). A model group: every instance shows where it is placed, in one frame
// (model_group_gl_test.tga).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/DeviceEnum.h"
#include "gfx/GfxD3D.h"
#include "gfx/model_group.h"
#include "gfx/zqModel.h"
#include "gl_fixture.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/window.h"
#include "resource/mfs.h"
#include "support/mkdata_suite.h"
#include "support/support.h"

namespace {

namespace d3d = plat::d3d;

void draw_tree(GfxD3D& g, zqModel* node) {
    if (node->GetMesh() && node->GetMesh()->name[0] != '~') {
        g.LoadWorld(node->worldMatrix);
        node->GetMesh()->Draw(&g);
    }
    for (int i = 0; i < node->GetChildCount(); ++i) draw_tree(g, node->GetChild(i));
}

constexpr uint32_t kModelBackground = 0xFF101828;

class ModelOnOpenGL : public glfix::GlRendererSuite {
protected:
    const char* title() const override { return "model gl test"; }
    // A lit scene seen from eye towards at, cleared to the background; the scene is open after it.
    void begin_scene(const Vector3& eye, const Vector3& at) {
        GfxD3D& g = *g_;
        g.SetClearValue(1, &kModelBackground);
        g.SetPerspective(60.0f, 1.0f, 2000.0f);
        g.LoadView(glfix::look_at(eye, at));
        d3d::Material mat;
        mat.diffuse = mat.ambient = {1, 1, 1, 1};
        g.SetMaterial(mat);
        const int light = g.AddLight();
        g.SetLightDirection(light, Vector3(-0.3f, -1.0f, 0.5f));
        g.SetLightDiffuse(light, 0xFFFFFFFF);
        g.SetState(RS_LIGHTING, 1);
        g.SetState(RS_AMBIENT, static_cast<int32_t>(0xFF505050));
        g.SetState(RS_ZENABLE, 1);
        g.BeginScene();
        g.Clear(d3d::kClearTarget | d3d::kClearZBuffer);
    }
    // Ends the scene, saves a screen shot and reads the picture (BGRA rows, top first).
    void end_scene(const char* shot) {
        g_->EndScene();
        if (shot) {
            ASSERT_TRUE(g_->SaveScreenShot(((testsupport::binary_dir() + "/") + shot).c_str()));
        }
        ASSERT_EQ(d3d::read_surface_bgra(g_->pddsTarget, bgra_, w_, h_), d3d::kOk);
    }
    bool lit(uint32_t x, uint32_t y) const {
        const uint8_t* p = &bgra_[(static_cast<size_t>(y) * w_ + x) * 4];
        return (0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]) != kModelBackground;
    }

    std::vector<uint8_t> bgra_;
    uint32_t w_ = 0, h_ = 0;
};

TEST_F(ModelOnOpenGL, TheSampleFighterShowsAFramedSilhouette) {
    auto ship = std::make_unique<zqModel>("icmk2.3d", nullptr);
    ASSERT_NE(ship->GetMesh(), nullptr) << ship->loadError;
    const Vector3 centre = (ship->boxMin + ship->boxMax) * 0.5f;
    const float size = (ship->boxMax - ship->boxMin).Length();
    begin_scene(centre + Vector3(size * 0.6f, size * 0.5f, -size * 0.7f), centre);
    draw_tree(*g_, ship.get());
    end_scene("model_gl_test.tga");

    const auto w = w_, h = h_;
    int left = static_cast<int>(w), right = -1, top = static_cast<int>(h), bottom = -1;
    long count = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if (!lit(x, y)) continue;
            ++count;
            left = std::min(left, static_cast<int>(x));
            right = std::max(right, static_cast<int>(x));
            top = std::min(top, static_cast<int>(y));
            bottom = std::max(bottom, static_cast<int>(y));
        }
    // Not empty, not touching the edges, a good share of the picture, centred.
    EXPECT_GT(count, static_cast<long>(w * h / 20));
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    EXPECT_LT(right, static_cast<int>(w) - 1);
    EXPECT_LT(bottom, static_cast<int>(h) - 1);
    EXPECT_GT(right - left, static_cast<int>(w) / 4);
    EXPECT_NEAR((left + right) / 2.0, w / 2.0, w / 8.0);
    EXPECT_NEAR((top + bottom) / 2.0, h / 2.0, h / 8.0);
}

TEST_F(ModelOnOpenGL, EveryInstanceOfTheSampleGroupShowsWhereItIsPlaced) {
    std::vector<std::unique_ptr<zqModel>> group = LoadModelGroup("OUTPOST.3DG");
    ASSERT_EQ(group.size(), 5u);
    Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (auto& m : group) {
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->GetMesh(), nullptr) << m->loadError;
        m->Update(0.0f);  // the placement reaches the node matrices
        Vector3 mn, mx;
        m->GetWorldBox(mn, mx);
        ExpandBox(lo, hi, mn, mx);
        ExpandBox(lo, hi, mx, mn);
    }
    const Vector3 centre = (lo + hi) * 0.5f;
    const float size = (hi - lo).Length();
    const Vector3 eye = centre + Vector3(size * 0.35f, size * 0.45f, -size * 0.75f);
    // One frame with the whole group, then one without each instance in turn.
    auto draw_group = [&](size_t skip, const char* shot, std::vector<Vector3>* at) {
        begin_scene(eye, centre);
        g_->LoadWorldIdentity();  // the group's own space
        for (size_t i = 0; i < group.size(); ++i) {
            if (i == skip) continue;
            group[i]->Draw(1, 1);
            Vector3 p;
            g_->Project(p, group[i]->centre);
            if (at) at->push_back(p);
        }
        end_scene(shot);
    };
    std::vector<Vector3> at;
    draw_group(group.size(), "model_group_gl_test.tga", &at);
    const std::vector<uint8_t> whole = bgra_;
    // Each instance covers pixels around the point its centre projects to.
    for (size_t i = 0; i < group.size(); ++i) {
        const int px = static_cast<int>(at[i].x), py = static_cast<int>(h_) - 1 - static_cast<int>(at[i].y);
        ASSERT_GE(px, 3);
        ASSERT_GE(py, 3);
        ASSERT_LT(px, static_cast<int>(w_) - 3);
        ASSERT_LT(py, static_cast<int>(h_) - 3);
        int count = 0;
        for (int y = py - 3; y <= py + 3; ++y)
            for (int x = px - 3; x <= px + 3; ++x) count += lit(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        EXPECT_GT(count, 20) << group[i]->name << " at " << px << "," << py;
    }
    // Each instance adds pixels of its own to the frame.
    for (size_t i = 0; i < group.size(); ++i) {
        draw_group(i, nullptr, nullptr);
        size_t differing = 0;
        for (size_t k = 0; k + 3 < whole.size(); k += 4)
            differing += (whole[k] != bgra_[k] || whole[k + 1] != bgra_[k + 1] || whole[k + 2] != bgra_[k + 2]) ? 1 : 0;
        EXPECT_GT(differing, 20u) << group[i]->name;
    }
}


// The lit pixels' horizontal extent (left, right) of the last frame.
std::pair<int, int> lit_extent(const std::function<bool(uint32_t, uint32_t)>& lit, uint32_t w, uint32_t h) {
    int left = static_cast<int>(w), right = -1;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (lit(x, y)) {
                left = std::min(left, static_cast<int>(x));
                right = std::max(right, static_cast<int>(x));
            }
    return {left, right};
}

TEST_F(ModelOnOpenGL, TheFightersEngineFlameShowsWhereItsQuadProjects) {
    auto ship = std::make_unique<zqModel>("icmk2.3d", nullptr);
    ASSERT_NE(ship->GetMesh(), nullptr) << ship->loadError;
    ship->Update(0.0f);
    const ModelTag* flame = nullptr;
    for (int i = 0; i < ship->GetTagCount(); ++i)
        if (ship->GetTag(i)->type == TAG_ANIMATE) flame = ship->GetTag(i);
    ASSERT_NE(flame, nullptr);
    const Vector3 at = (flame->quad[0] + flame->quad[2]) * 0.5f;
    // Seen from behind and a little above, so the flame lies in front of the hull.
    // A tick inside the flame's pictures (a frame past them draws nothing and ends the cycle).
    int64_t (*savedTicks)() = TagTickSource;
    TagTickSource = [] { return static_cast<int64_t>(2); };
    begin_scene(at + Vector3(2.0f, 3.0f, -9.0f), at);
    g_->LoadWorldIdentity();
    ship->Draw(1, 1);
    TagTickSource = savedTicks;
    Vector3 p;
    g_->Project(p, at);
    end_scene("model_flame_gl_test.tga");
    const int px = static_cast<int>(p.x), py = static_cast<int>(h_) - 1 - static_cast<int>(p.y);
    int flamePixels = 0;
    for (int y = py - 6; y <= py + 6; ++y)
        for (int x = px - 6; x <= px + 6; ++x) {
            if (x < 0 || y < 0 || x >= static_cast<int>(w_) || y >= static_cast<int>(h_)) continue;
            const uint8_t* c = &bgra_[(static_cast<size_t>(y) * w_ + static_cast<size_t>(x)) * 4];
            // Orange to yellow-white: red strongest, blue weakest.
            if (c[2] > 150 && c[2] >= c[1] && c[1] > c[0] + 20) ++flamePixels;
        }
    EXPECT_GT(flamePixels, 10) << "around " << px << "," << py;
    EXPECT_EQ(flame->source, TAG_SOURCE_FRAMES);
}

TEST_F(ModelOnOpenGL, ABrokenUpModelsPiecesSpreadOverFrames) {
    auto ship = std::make_unique<zqModel>("icmk2.3d", nullptr);
    ASSERT_NE(ship->GetMesh(), nullptr) << ship->loadError;
    ship->Update(0.0f);
    const Vector3 centre = (ship->boxMin + ship->boxMax) * 0.5f;
    const float size = (ship->boxMax - ship->boxMin).Length();
    auto frame = [&](const char* shot) {
        begin_scene(centre + Vector3(0.0f, size * 6.0f, -size * 0.6f), centre);
        g_->LoadWorldIdentity();
        ship->Draw(0, 1);
        end_scene(shot);
        return lit_extent([this](uint32_t x, uint32_t y) { return lit(x, y); }, w_, h_);
    };
    const auto whole = frame(nullptr);
    ship->StartBreakUp();
    ship->AdvanceBreakUp(15000);  // every piece's delay has passed
    ship->AdvanceBreakUp(500);
    const auto early = frame(nullptr);
    ship->AdvanceBreakUp(3000);
    const auto late = frame("model_breakup_gl_test.tga");
    EXPECT_GT(early.second - early.first, whole.second - whole.first);
    EXPECT_GT(late.second - late.first, early.second - early.first);
    EXPECT_EQ(ship->AnyPieceFlying(), 1);
    ship->ResetBreakUp();
    const auto again = frame(nullptr);
    EXPECT_EQ(again, whole);
}

}  // namespace
