// Special effects drawn through the OpenGL back end with the sample textures: one frame of each
// class lights pixels around the point where the effect projects and nothing far from it
// (effects_gl_<class>.tga in the build folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/DeviceEnum.h"
#include "gfx/GfxD3D.h"
#include "gfx/ParamFile.h"
#include "gfx/zqSpecialFX.h"
#include "gl_fixture.h"
#include "platform/clock.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/window.h"
#include "resource/mfs.h"
#include "support/mkdata_suite.h"
#include "support/support.h"

namespace {

namespace d3d = plat::d3d;

constexpr uint32_t kEffectsBackground = 0xFF000000;

class EffectsOnOpenGL : public glfix::GlRendererSuite {
protected:
    const char* title() const override { return "effects gl test"; }
    void TearDown() override {
        list_.Clear();  // the effects hold textures of the renderer
        GlRendererSuite::TearDown();
    }

    // The background, and a camera above and in front of the point at, lights off, depth on.
    void camera_at(const Vector3& at) {
        GfxD3D& g = *g_;
        g.SetClearValue(1, &kEffectsBackground);
        g.SetPerspective(60.0f, 1.0f, 2000.0f);
        g.LoadView(glfix::look_at(at + Vector3(0, 20, -40), at));
        g.LoadWorldIdentity();
        g.SetState(RS_LIGHTING, 0);
        g.SetState(RS_ZENABLE, 1);
    }
    // One frame with the effect that make() adds to the list, seen by a camera above and in front
    // of the point at; returns the pixel where at projects (x right, y down).
    void frame(const std::string& shot, const Vector3& at, const std::function<void()>& make) {
        GfxD3D& g = *g_;
        camera_at(at);
        make();
        g.BeginScene();
        g.Clear(d3d::kClearTarget | d3d::kClearZBuffer);
        clock_.advance(16);
        list_.RunFrame();
        g.EndScene();
        ASSERT_TRUE(g.SaveScreenShot(((testsupport::binary_dir() + "/effects_gl_") + shot + ".tga").c_str()));
        ASSERT_EQ(d3d::read_surface_bgra(g.pddsTarget, bgra_, w_, h_), d3d::kOk);
        Vector3 p;
        g.Project(p, at);
        px_ = static_cast<int>(p.x);
        py_ = static_cast<int>(h_) - 1 - static_cast<int>(p.y);
    }
    bool lit(uint32_t x, uint32_t y) const {
        const uint8_t* p = &bgra_[(static_cast<size_t>(y) * w_ + x) * 4];
        return (p[0] | p[1] | p[2]) > 8;
    }
    // Lit pixels within r of the projected point, and lit pixels farther than far from it.
    void count(int r, int far, int& near, int& away) const {
        near = away = 0;
        for (uint32_t y = 0; y < h_; ++y)
            for (uint32_t x = 0; x < w_; ++x) {
                if (!lit(x, y)) continue;
                const double d = std::hypot(static_cast<int>(x) - px_, static_cast<int>(y) - py_);
                if (d <= r) ++near;
                if (d > far) ++away;
            }
    }

    plat::TestClock clock_{10000};
    EffectList list_;
    std::vector<uint8_t> bgra_;
    uint32_t w_ = 0, h_ = 0;
    int px_ = 0, py_ = 0;
};

TEST_F(EffectsOnOpenGL, OneFrameOfEachClassLightsPixelsWhereItProjects) {
    const Vector3 at(5, 4, 30);
    struct Case {
        const char* name;
        std::function<SpecialEffect*()> make;
    };
    const std::vector<Case> cases = {
        {"manual", [&] {
             auto* e = new SpecialEffect(6, at, BLEND_ADD_ALPHA, "spark.tga", EFFECT_MANUAL, 0);
             e->Init();
             return e;
         }},
        {"sparks", [&] {
             SparksParams p;
             p.size = 1.0f;
             p.speed = 2.0f;
             p.birthRate = 1000.0f;
             return new SparksEffect(20, at, &p, BLEND_ADD_ALPHA, "spark.tga", EFFECT_SPARKS);
         }},
        {"sparkring", [&] {
             SparkRingParams p;
             p.radius = 4.0f;
             p.size = 1.0f;
             p.birthRate = 1000.0f;
             return new SparkRingEffect(100, at, &p, BLEND_ADD_ALPHA, "particle_silver.tga", EFFECT_SPARKRING);
         }},
        {"smoke", [&] {
             SmokeParams p;
             p.initEnergyMin = 150.0f;
             p.initEnergyMax = 10.0f;
             return new SmokeEffect(10, at, &p, BLEND_ALPHA_BLEND, "smoke.tga", EFFECT_SMOKE);
         }},
        {"blood", [&] {
             BloodParams p;
             p.size = 1.0f;
             p.birthRate = 1000.0f;
             return new BloodEffect(10, at, &p, BLEND_ALPHA_BLEND, "spark.tga", EFFECT_BLOOD);
         }},
        {"laser", [&] {
             LaserParams p;
             p.endPoint = at + Vector3(8, 0, 0);
             p.thickness = 0.8f;
             return new LaserEffect(at, &p, BLEND_ADD_ALPHA, "beam19.tga", EFFECT_LASER);
         }},
        {"electricity", [&] {
             ElectricityParams p;
             p.endPoint = at + Vector3(0, 8, 0);
             p.thickness = 0.4f;
             return new ElectricityEffect(at, &p, BLEND_ADD_ALPHA, "beam19.tga", EFFECT_ELECTRICITY);
         }},
        {"shockwave", [&] {
             ShockWaveParams p;
             p.outerRadius = 7.0f;
             p.innerRadius = 3.0f;
             return new ShockWaveEffect(at, &p, BLEND_ADD_ALPHA, "shock7.tga", EFFECT_SHOCKWAVE);
         }},
        {"shockwave3d", [&] {
             ShockWave3DParams p;
             p.radius = 5.0f;
             return new ShockWave3DEffect(at, &p, BLEND_ADD_ALPHA, "shock7.tga", EFFECT_SHOCKWAVE3D);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame(c.name, at, [&] { list_.Add(c.make()); });
        ASSERT_GT(px_, 0);
        ASSERT_LT(px_, static_cast<int>(w_));
        int near = 0, away = 0;
        // The effects reach about 8 units from the point, about 120 pixels at this distance.
        count(static_cast<int>(h_ / 8), static_cast<int>(h_ / 2), near, away);
        EXPECT_GT(near, 12);
        EXPECT_EQ(away, 0);
        list_.Clear();
    }
}

// Additive beams and flares drawn together by the list light every pixel as each laser's own
// draws do, where they overlap too (a beam over a flare over a beam), to the last bit.
TEST_F(EffectsOnOpenGL, LasersDrawnTogetherLightThePixelsTheirOwnDrawsLight) {
    GfxD3D& g = *g_;
    const Vector3 at(0, 0, 30);
    camera_at(at);
    // Crossing beams, half of them fading towards their end, two kinds of beam texture, flares.
    for (int i = 0; i < 12; ++i) {
        LaserParams p;
        const float a = static_cast<float>(i) * 0.5f;
        p.endPoint = at + Vector3(10.0f * std::cos(a), 3.0f * std::sin(a), 10.0f * std::sin(a));
        p.thickness = 0.3f + 0.1f * static_cast<float>(i % 4);
        p.endAlpha = i % 2 ? 90.0f : 255.0f;
        p.tiling = 2.0f;
        if (i % 3 != 1) p.flareTexture = "energy1.tga";
        list_.Add(new LaserEffect(at + Vector3(0.2f * static_cast<float>(i), 0, 0), &p, BLEND_ADD_ALPHA,
                                  i % 2 ? "beam19.tga" : "beam7.tga", EFFECT_LASER));
    }
    list_.StepAll();
    list_.UpdateTransforms();
    list_.CollectBatches();
    const auto picture = [&](const std::function<void()>& draw) {
        g.BeginScene();
        g.Clear(d3d::kClearTarget | d3d::kClearZBuffer);
        draw();
        g.EndScene();
        std::vector<uint8_t> bgra;
        EXPECT_EQ(d3d::read_surface_bgra(g.pddsTarget, bgra, w_, h_), d3d::kOk);
        return bgra;
    };
    const std::vector<uint8_t> together = picture([&] { list_.DrawBatches(); });
    const std::vector<uint8_t> apart = picture([&] {
        for (SpecialEffect* e : list_.effects) e->Draw();
    });
    ASSERT_EQ(together.size(), apart.size());
    size_t lit = 0, differ = 0;
    for (size_t i = 0; i < together.size(); i += 4) {
        lit += (together[i] | together[i + 1] | together[i + 2]) > 8;
        differ += std::memcmp(&together[i], &apart[i], 4) != 0;
    }
    EXPECT_GT(lit, 500u);
    EXPECT_EQ(differ, 0u);
}

}  // namespace
