// The region's sky box as the flight view draws it, on the OpenGL back end: six pictures, each
// of four quarters in colours of their own, seen from a view placement turned six ways. Each
// turn shows one picture around the screen centre, its quarters in the picture's own turn (it may
// be turned, never reversed, so "_LF" and "_RT" keep their sides), and the six turns see the six
// pictures. The frames are saved under /tmp (kvl_backdrop_*.tga).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/mathlib.h"
#include "gfx/GfxD3D.h"
#include "gfx/SkyBox.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/horizon.h"
#include "hud/hud_host.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/image/tga.h"
#include "regions/region.h"
#include "support/gfxfix.h"
#include "support/gl_window.h"

namespace {

namespace d3d = plat::d3d;

constexpr const char* kSuffix[SkyBox::kFaces] = {"_BK", "_FR", "_LF", "_RT", "_DN", "_UP"};

// The colour of quarter q (0 top left, 1 top right, 2 bottom right, 3 bottom left) of face f's
// picture: all 24 distinct and exact in a 16-bit texture.
uint32_t quarter_colour(int f, int q) { return uint32_t(0x20 + 0x28 * f) << 16 | uint32_t(0x20 + 0x40 * q) << 8 | 0x80; }

std::vector<uint8_t> face_picture(int f) {
    std::vector<uint32_t> px(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int q = y < 16 ? (x < 16 ? 0 : 1) : (x < 16 ? 3 : 2);
            px[static_cast<size_t>(y * 32 + x)] = 0xFF000000u | quarter_colour(f, q);
        }
    return plat::tga_write(32, 32, px.data());
}

// The face and quarter whose colour a pixel shows, or false.
bool which(uint32_t rgb, int& face, int& quarter) {
    for (int f = 0; f < SkyBox::kFaces; ++f)
        for (int q = 0; q < 4; ++q) {
            const uint32_t want = quarter_colour(f, q);
            bool near = true;
            for (int sh = 0; sh < 24; sh += 8)
                if (std::abs(int(rgb >> sh & 0xFF) - int(want >> sh & 0xFF)) > 10) near = false;
            if (near) {
                face = f, quarter = q;
                return true;
            }
        }
    return false;
}

struct Look {
    const char* name;
    void (*turn)(Placement&, Angle);
    Angle angle;
};

TEST(BackdropOnOpenGL, EveryTurnShowsOnePictureNeverReversed) {
    testsupport::GfxFiles files;
    for (int f = 0; f < SkyBox::kFaces; ++f) files.main[std::string("GLSKY") + kSuffix[f] + ".tga"] = face_picture(f);
    std::string error;
    auto window = testsupport::gl_window("backdrop gl test", 640, 480, error);
    ASSERT_NE(window, nullptr) << error;
    sine_table_build();
    const Look looks[] = {
        {"ahead", placement_rotate_z, 0},
        {"pitched_up", placement_rotate_y, 0xC0000000u},
        {"pitched_down", placement_rotate_y, 0x40000000u},
        {"rolled_left", placement_rotate_x, 0xC0000000u},
        {"rolled_right", placement_rotate_x, 0x40000000u},
        {"turned_round", placement_rotate_y, 0x80000000u},
    };
    {
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, window->handle()), 1);
        g.MakeCurrent();
        hud_host_set(&g, g.width, g.height);
        RegionRecord region;
        region.system_name = "GLSKY SYSTEM";
        region.backdrop_name = "GLSKY";
        int seen = 0;
        for (const Look& look : looks) {
            SCOPED_TRACE(look.name);
            Placement camera;
            placement_identity(camera);
            look.turn(camera, look.angle);
            const uint32_t black = 0xFF000000u;
            g.SetClearValue(1, &black);
            g.SetPerspective(60.0f, 1.0f, 10000.0f);
            g.SetState(RS_LIGHTING, 0);
            g.BeginScene();
            g.Clear(d3d::kClearTarget | d3d::kClearZBuffer);
            backdrop_draw(camera, &region);
            g.EndScene();
            EXPECT_TRUE(g.SaveScreenShot((std::string("/tmp/kvl_backdrop_") + look.name + ".tga").c_str()));
            std::vector<uint8_t> bgra;
            uint32_t w = 0, h = 0;
            ASSERT_EQ(d3d::read_surface_bgra(g.pddsTarget, bgra, w, h), d3d::kOk);
            const auto rgb = [&](uint32_t x, uint32_t y) {
                const uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
                return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            };
            // The four screen quarters around the centre, clockwise from the top left.
            const uint32_t cx = w / 2, cy = h / 2, d = 40;
            const uint32_t at[4][2] = {{cx - d, cy - d}, {cx + d, cy - d}, {cx + d, cy + d}, {cx - d, cy + d}};
            int face[4], quarter[4];
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(which(rgb(at[i][0], at[i][1]), face[i], quarter[i]))
                    << "screen quarter " << i << ": " << std::hex << rgb(at[i][0], at[i][1]);
            for (int i = 1; i < 4; ++i) EXPECT_EQ(face[i], face[0]) << "one picture ahead";
            // Clockwise on the screen is clockwise in the picture: it may be turned, never reversed.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(quarter[(i + 1) % 4], (quarter[i] + 1) % 4) << "picture " << kSuffix[face[0]] << " reversed";
            seen |= 1 << face[0];
        }
        EXPECT_EQ(seen, 0x3F) << "the six looks see the six pictures";
        backdrop_free();
        g2d_shutdown();
        texture_cache_free();
        hud_host_set(nullptr, 640, 480);
        g.Shutdown();
    }
    d3d::set_driver_factory(nullptr);
}

}  // namespace
