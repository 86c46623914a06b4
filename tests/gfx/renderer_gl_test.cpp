// The renderer started on the OpenGL back end in a real window: start-up on the enumerated
// device, clear and present, and a window resize that re-creates the target.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/DeviceEnum.h"
#include "gfx/GfxD3D.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/debugout.h"
#include "platform/window.h"

namespace {

namespace d3d = plat::d3d;

// Reads the surface back on each call and packs one pixel as 0xAARRGGBB from bytes stored in the
// order B, G, R, A. Row y counts down from the top. The alpha byte is forced to 0xFF, so a
// comparison with an opaque colour depends on the three colour bytes alone.
uint32_t pixel(d3d::Surface* s, int x, int y) {
    std::vector<uint8_t> bgra;
    uint32_t w = 0, h = 0;
    EXPECT_EQ(d3d::read_surface_bgra(s, bgra, w, h), d3d::kOk);
    const size_t i = (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4;
    return 0xFF000000u | uint32_t(bgra[i + 2]) << 16 | uint32_t(bgra[i + 1]) << 8 | bgra[i];
}

TEST(RendererOnOpenGL, StartsClearsPresentsAndFollowsAResize) {
    std::string error;
    plat::WindowOptions o;
    o.title = "renderer gl test";
    auto window = plat::Window::create(o, &error);
    ASSERT_NE(window, nullptr) << error;
    // The driver is built on the SDL window, so the window must exist first, and the driver must
    // be in place before Initialize enumerates devices.
    d3d::use_gl_driver(window->sdl());
    {
        plat::DebugOutputCapture out;
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, window->handle()), 1) << out.text();
        EXPECT_NE(out.text().find("Initalizing Direct3D using OpenGL "), std::string::npos) << out.text();
        DeviceInfo* dev = nullptr;
        ASSERT_EQ(DeviceEnum::GetSelected(nullptr, &dev), 0);
        EXPECT_EQ(dev->name, "OpenGL");
        EXPECT_TRUE(dev->windowed);
        EXPECT_EQ(g.width, 640);
        EXPECT_EQ(g.height, 480);

        const uint32_t red = 0xFFFF0000;
        g.SetClearValue(1, &red);
        g.BeginScene();
        g.BeginScene();  // nested: one scene on the device
        g.Clear(d3d::kClearTarget | d3d::kClearZBuffer);
        g.EndScene();
        g.EndScene();
        g.Flip();
        EXPECT_EQ(pixel(g.pddsTarget, 10, 10), red);

        // A viewport clears only its own rectangle, counted upward from the bottom.
        Viewport v = g.viewports[0];
        v.x = 0;
        v.y = 0;
        v.width = 100;
        v.height = 50;
        g.SetViewport(1, v);
        g.SelectViewport(1);
        const uint32_t blue = 0xFF0000FF;
        g.SetClearValue(1, &blue);
        g.Clear(d3d::kClearTarget);
        // The rectangle covers rows 0 to 49 from the bottom, which are rows 430 to 479 from the
        // top of a 480-row target. Row 479 therefore turns blue while row 10 keeps the red of the
        // earlier clear.
        EXPECT_EQ(pixel(g.pddsTarget, 10, 479), blue);
        EXPECT_EQ(pixel(g.pddsTarget, 10, 10), red);
        g.SelectViewport(0);

        window->set_client_size(800, 600);
        window->events().pump();
        d3d::Rect r;
        // The rectangle passed is a default one, yet the size becomes 800 x 600: it comes from the
        // window, not from the argument.
        g.OnResize(r);
        EXPECT_EQ(g.width, 800);
        EXPECT_EQ(g.height, 600);
        d3d::SurfaceDesc d;
        g.pddsTarget->GetDesc(d);
        EXPECT_EQ(d.width, 800u);
        // The last pixel of the new target lies outside the old 640 x 480 area, so it is blue only
        // if the resize cleared the full new size.
        EXPECT_EQ(pixel(g.pddsTarget, 799, 599), blue);  // cleared with the clear colour
        g.Shutdown();
    }
    // The renderer's block has ended by now, so nothing uses the driver any more. Both the factory
    // and the enumerated devices are dropped before the window goes, and the next test enumerates
    // afresh.
    d3d::set_driver_factory(nullptr);
    DeviceEnum::FreeAll();
}

TEST(RendererOnOpenGL, FullScreenFlipsItsBackBufferIntoTheWindow) {
    std::string error;
    plat::WindowOptions o;
    o.title = "renderer gl full screen test";
    auto window = plat::Window::create(o, &error);
    ASSERT_NE(window, nullptr) << error;
    d3d::use_gl_driver(window->sdl());
    {
        plat::DebugOutputCapture out;
        GfxD3D g;
        // The mode has to be chosen before Initialize, which creates the target from it. The first
        // argument false asks for full screen.
        g.SetDisplayMode(false, 800, 600, 16, 2, false);
        ASSERT_EQ(g.Initialize(nullptr, window->handle()), 1) << out.text();
        EXPECT_EQ(g.width, 800);
        EXPECT_EQ(g.height, 600);
        d3d::SurfaceDesc d;
        g.pddsTarget->GetDesc(d);
        EXPECT_TRUE(d.caps & d3d::kCapsBackBuffer);
        EXPECT_EQ(d.pixel_format.bit_count, 16u);  // the 16-bit mode's 5:6:5 target
        const uint32_t green = 0xFF00FF00;
        g.SetClearValue(1, &green);
        g.BeginScene();
        g.Clear(d3d::kClearTarget | d3d::kClearZBuffer);
        g.EndScene();
        g.Flip();
        // Full green survives the 16-bit target exactly: 255 becomes 63 in six bits and reads back
        // as 255, so an exact comparison works.
        EXPECT_EQ(pixel(g.pddsTarget, 400, 300), green);
        g.Shutdown();
    }
    int w = 0, h = 0;
    window->client_size(w, h);
    EXPECT_FALSE(SDL_GetWindowFlags(window->sdl()) & SDL_WINDOW_FULLSCREEN);  // the display mode is given back
    d3d::set_driver_factory(nullptr);
    DeviceEnum::FreeAll();
}

}  // namespace
