// Queued text on the OpenGL back end: texts queued through the renderer are drawn with their
// FreeType font when the scene ends, inside their clip box only; a text without a font uses the
// device's fallback face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/DeviceEnum.h"
#include "gfx/GfxD3D.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/debugout.h"
#include "platform/font.h"
#include "platform/window.h"

namespace {

namespace d3d = plat::d3d;

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Lit {
    int inside = 0, outside = 0;
};

// Counts pixels brighter than dark grey inside and outside a box of the target.
Lit count_lit(d3d::Surface* s, const d3d::Rect& box) {
    std::vector<uint8_t> bgra;
    uint32_t w = 0, h = 0;
    EXPECT_EQ(d3d::read_surface_bgra(s, bgra, w, h), d3d::kOk);
    Lit lit;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            if (p[0] + p[1] + p[2] < 96) continue;
            const bool in = static_cast<int>(x) >= box.left && static_cast<int>(x) < box.right &&
                            static_cast<int>(y) >= box.top && static_cast<int>(y) < box.bottom;
            (in ? lit.inside : lit.outside)++;
        }
    return lit;
}

class QueuedTextOnOpenGL : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        plat::WindowOptions o;
        o.title = "queued text gl test";
        window = plat::Window::create(o, &error);
        ASSERT_NE(window, nullptr) << error;
        d3d::use_gl_driver(window->sdl());
        ASSERT_EQ(g.Initialize(nullptr, window->handle()), 1) << out.text();
        const uint32_t black = 0xFF000000;
        g.SetClearValue(1, &black);
    }
    void TearDown() override {
        g.Shutdown();
        d3d::set_driver_factory(nullptr);
        DeviceEnum::FreeAll();
    }
    plat::DebugOutputCapture out;
    std::unique_ptr<plat::Window> window;
    GfxD3D g;
};

TEST_F(QueuedTextOnOpenGL, TextIsDrawnAtSceneEndInsideItsClipBox) {
    std::string error;
    auto font = plat::Font::load(kFontPath, 32, &error);
    ASSERT_NE(font, nullptr) << error;
    // "WWWWWW" at 32 pixels is far wider than the box: the clip must cut it.
    const d3d::Rect box{100, 100, 160, 150};
    g.BeginScene();
    g.Clear(d3d::kClearTarget | d3d::kClearZBuffer);
    g.QueueText("WWWWWW", 100, 105, 0x00FFFFFF, gfx_font_handle(font.get()), 0, true, box.left, box.top, box.right,
                box.bottom, 0);
    EXPECT_EQ(count_lit(g.pddsTarget, box).inside, 0);  // queued, not drawn yet
    g.EndScene();
    const Lit lit = count_lit(g.pddsTarget, box);
    EXPECT_GT(lit.inside, 200);
    EXPECT_EQ(lit.outside, 0);
    EXPECT_EQ(TextQueue.size(), 1u);  // only the bottom item is left

    // The device's scene was closed by the renderer: a new scene opens cleanly.
    EXPECT_EQ(g.pd3dDevice->BeginScene(), d3d::kOk);
    EXPECT_EQ(g.pd3dDevice->EndScene(), d3d::kOk);
}

TEST_F(QueuedTextOnOpenGL, TextWithoutAFontUsesTheFallbackFaceAndItsPlacementFlags) {
    auto font = plat::Font::load(kFontPath, 20);
    ASSERT_NE(font, nullptr);
    // Right-aligned at x = 400 (flag 4): the text ends at 400.
    g.BeginScene();
    g.Clear(d3d::kClearTarget);
    g.QueueText("Right", 400, 200, 0x0000FF00, gfx_font_handle(font.get()), 4, false, 0, 0, 0, 0, 0);
    g.EndScene();
    const int width = font->measure("Right").width;
    const d3d::Rect expected{400 - width - 1, 195, 401, 230};
    const Lit right = count_lit(g.pddsTarget, expected);
    EXPECT_GT(right.inside, 50);
    EXPECT_EQ(right.outside, 0);

    g.BeginScene();
    g.Clear(d3d::kClearTarget);
    g.QueueText("fallback", 20, 20, 0x00FFFFFF, nullptr, 0, false, 0, 0, 0, 0, 0);
    g.EndScene();
    const Lit fallback = count_lit(g.pddsTarget, d3d::Rect{20, 20, 160, 45});
    EXPECT_GT(fallback.inside, 50);
    EXPECT_EQ(fallback.outside, 0);
}

}  // namespace
