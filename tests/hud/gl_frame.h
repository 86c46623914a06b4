// A frame read back from the OpenGL back end for pixel rules, and the fonts the HUD window tests
// put into their game folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/mathlib.h"
#include "core/palette.h"
#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/window.h"
#include "support/gl_window.h"
#include "support/support.h"

namespace hudgl {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Whether two 0xRRGGBB colours agree within the tolerance in every component.
inline bool near(uint32_t rgb, uint32_t want, int tolerance = 12) {
    for (int sh = 0; sh < 24; sh += 8)
        if (std::abs(int(rgb >> sh & 0xFF) - int(want >> sh & 0xFF)) > tolerance) return false;
    return true;
}

struct Frame {
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;
    uint32_t at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
        return uint32_t(bgra[i + 2]) << 16 | uint32_t(bgra[i + 1]) << 8 | bgra[i];
    }
    // The best share of pixels near the colour along a row (x0..x1) or a column (y0..y1), one
    // pixel either side allowed.
    double row_share(int y, int x0, int x1, uint32_t rgb, int tolerance = 24) const {
        double best = 0;
        for (int yy = y - 1; yy <= y + 1; ++yy) {
            int hits = 0;
            for (int x = x0; x <= x1; ++x) hits += near(at(x, yy), rgb, tolerance);
            best = std::max(best, double(hits) / (x1 - x0 + 1));
        }
        return best;
    }
    double column_share(int x, int y0, int y1, uint32_t rgb, int tolerance = 24) const {
        double best = 0;
        for (int xx = x - 1; xx <= x + 1; ++xx) {
            int hits = 0;
            for (int y = y0; y <= y1; ++y) hits += near(at(xx, y), rgb, tolerance);
            best = std::max(best, double(hits) / (y1 - y0 + 1));
        }
        return best;
    }
};

// Opens a window of the size on the OpenGL back end, with the HUD fonts in a scratch game folder,
// the HUD host on its device and the sine table built; draw(device) draws the frame, which is
// read back and saved as the screen shot file; the 2D layer and the flight view are freed after.
template <class Draw>
Frame gl_frame(const char* title, int width, int height, const std::string& shot, Draw draw) {
    namespace d3d = plat::d3d;
    std::string error;
    auto window = testsupport::gl_window(title, width, height, error);
    EXPECT_NE(window, nullptr) << error;
    if (!window) return {};
    testsupport::TempDir dir;
    testsupport::write_file(dir / "MICROGBE.TTF", testsupport::read_file(kFont));
    testsupport::write_file(dir / "ARIALBD.TTF", testsupport::read_file(kFont));
    testsupport::ScopedCwd cwd(dir.path());
    Frame f;
    {
        GfxD3D g;
        // The scene's two lights belong to a renderer: this new one has none yet.
        SceneSunLight = SceneViewLight = -1;
        EXPECT_EQ(g.Initialize(nullptr, window->handle()), 1);
        EXPECT_EQ(g.width, width);
        hud_host_set(&g, g.width, g.height);
        sine_table_build();
        draw(g);
        EXPECT_EQ(d3d::read_surface_bgra(g.pddsTarget, f.bgra, f.width, f.height), d3d::kOk);
        EXPECT_TRUE(screenshot_save(shot.c_str()));
        flight_drawers() = FlightDrawers{};
        g2d_shutdown();
        flight_view_free();
        hud_host_set(nullptr, 640, 480);
    }
    SceneSunLight = SceneViewLight = -1;
    d3d::set_driver_factory(nullptr);
    return f;
}

// A text alone on a cleared frame, drawn by the 2D layer from (x, y) with the flags, font and
// colours (palette indices as g2d_text_palette takes them): what the text looks like when it
// starts there. Saved as /tmp/kvl_text_alone.tga.
inline Frame text_alone(int width, int height, const std::string& text, int x, int y, int flags, int font,
                        uint32_t colours) {
    return gl_frame("text alone", width, height, "/tmp/kvl_text_alone.tga", [&](GfxD3D& g) {
        palette_load(0);
        g.BeginScene();
        g.Clear(3);
        g2d_clip_full();
        g2d_text_palette(text.c_str(), x, y, flags, font, colours);
        g.FlushText();
        g.EndScene();
    });
}

// For each column x0..x1: whether a pixel of rows y0..y1 passes the test.
template <class Test>
std::vector<bool> columns_with(const Frame& f, int x0, int x1, int y0, int y1, Test test) {
    std::vector<bool> out;
    for (int x = x0; x <= x1; ++x) {
        bool any = false;
        for (int y = y0; y <= y1 && !any; ++y) any = test(f.at(x, y));
        out.push_back(any);
    }
    return out;
}

}  // namespace hudgl
