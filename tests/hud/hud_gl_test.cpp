// A flight frame on the OpenGL back end: the red screen flash, a 640 x 480 layout of 2D lines,
// boxes and a gauge scaled to the screen, and HUD text in the shipped fonts, judged by pixel
// rules at 640 x 480 and 1024 x 768. The frame is saved as /tmp/kvl_hud_frame_<width>.tga.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/hud_world.h"
#include "hud/view.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/window.h"
#include "regions/region.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "gl_frame.h"
#include "support/support.h"

namespace {

namespace d3d = plat::d3d;

using hudgl::Frame;
using hudgl::kFont;
using hudgl::near;

// The layout in 640 x 480 units.
void draw_layout(RegionRecord*, Placement&, int) {
    auto x = hud_scale_x;
    auto y = hud_scale_y;
    g2d_rect(x(40), y(40), x(600), y(440), 15, 0);               // white frame
    g2d_line(x(320), y(200), x(320), y(280), 10, 0);             // light green cross-hair
    g2d_hline(x(280), x(360), y(240), 10);
    g2d_rect_fill(x(500), y(60), x(560), y(100), 0xFF2040E0, 0);  // blue box
    g2d_rect_blend(x(80), x(200), y(360), y(420), 0x80FFFFFF);    // translucent white box
    g2d_gauge(x(300), y(400), x(101), y(410), 70, 70, 1, 0);
    g2d_text("HUD TEXT 1234", x(60), y(60), 0, 3, 0x0000FFFF, 0x010101);  // yellow
    g2d_text_palette("SHIELDS", x(60), y(100), 0, 0, 0x0000000A);
}

Frame draw_frame(int width, int height) {
    const std::string shot = "/tmp/kvl_hud_frame_" + std::to_string(width) + ".tga";
    return hudgl::gl_frame("hud gl test", width, height, shot, [](GfxD3D&) {
        RegionRecord region;
        TacOpsRegion = &region;
        flight_drawers().cockpit = draw_layout;
        screen_flash_start(0);
        draw_all();
        TacOpsRegion = nullptr;
        FlashBrightness = 0;
    });
}

class HudFrameOnOpenGL : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(HudFrameOnOpenGL, LinesBoxesAndTextLandWhereTheLayoutPutsThem) {
    const auto [w, h] = GetParam();
    const Frame f = draw_frame(w, h);
    ASSERT_EQ(f.width, static_cast<uint32_t>(w));
    ASSERT_EQ(f.height, static_cast<uint32_t>(h));
    const auto x = [w = w](int v) { return muldiv_saturate(v, w, 640); };
    const auto y = [h = h](int v) { return muldiv_saturate(v, h, 480); };
    const uint32_t flash = 0x7F0000, white = 0xFCFCFC, green = 0x54FC54;
    struct Rule { const char* what; int px, py; uint32_t rgb; };
    const Rule rules[] = {
        {"background: the red flash at half brightness", x(320), y(330), flash},
        {"frame top edge", x(320), y(40), white},
        {"frame bottom edge", x(320), y(440), white},
        {"frame left edge", x(40), y(240), white},
        {"frame right edge", x(600), y(300), white},
        {"outside the frame", x(20), y(20), flash},
        {"just inside the frame", x(40) + 2, y(40) + 2 + 30, flash},
        {"cross-hair vertical", x(320), y(210), green},
        {"cross-hair horizontal", x(290), y(240), green},
        {"blue box", x(530), y(80), 0x2040E0},
        {"translucent box: white over the flash", x(140), y(390), 0xBF7F7F},
        {"gauge spine in the ramp's colour", x(290), y(400), 0},
    };
    for (const Rule& r : rules) {
        const uint32_t got = f.at(r.px, r.py);
        if (r.rgb == 0) {  // any colour but the background
            EXPECT_FALSE(near(got, flash, 30)) << r.what << " at " << r.px << "," << r.py;
            continue;
        }
        EXPECT_TRUE(near(got, r.rgb)) << r.what << " at " << r.px << "," << r.py << ": " << std::hex << got;
    }
    // The edges are one pixel wide: the pixel beside the top edge is background.
    EXPECT_TRUE(near(f.at(x(320), y(40) + 1), flash)) << std::hex << f.at(x(320), y(40) + 1);
    // Text: yellow glyph pixels in the caption's box, none far right of it.
    int yellow = 0, stray = 0;
    for (int py = y(60); py < y(60) + 20; ++py) {
        for (int px = x(60); px < x(60) + 200; ++px) yellow += near(f.at(px, py), 0xFFFF00, 40);
        for (int px = x(400); px < x(480); ++px) stray += near(f.at(px, py), 0xFFFF00, 40);
    }
    EXPECT_GT(yellow, 60);
    EXPECT_EQ(stray, 0);
    int caption = 0;  // palette 10 in the Microgramma slot
    for (int py = y(100); py < y(100) + 20; ++py)
        for (int px = x(60); px < x(60) + 120; ++px) caption += near(f.at(px, py), green, 40);
    EXPECT_GT(caption, 30);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudFrameOnOpenGL, ::testing::Values(std::make_pair(640, 480), std::make_pair(1024, 768)));

}  // namespace
