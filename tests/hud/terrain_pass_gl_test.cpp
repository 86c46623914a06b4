// The terrain pass on the OpenGL back end: a surface region of a small planet (rolling hills
// textured with a striped ground picture) drawn by the flight view from 150 units above the
// ground looking along world +x. Pixel rules: textured ground fills the lower half, the sky above
// the horizon stays black. The frame is saved as kvl_surface.tga in the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../terrain/terrain_fixture.h"
#include "gfx/GfxD3D.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/hud_world.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/image/pcx.h"
#include "platform/window.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "regions/region.h"
#include "support/regionfix.h"
#include "terrain/ptemap.h"
#include "terrain/zqpte.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/update.h"
#include "support/support.h"

namespace {

namespace d3d = plat::d3d;

const char* const kCfg =
    "[planet]\ntype=hills\nclimate=green\nmap=hills\n"
    "[physical_planet]\nname=glhill\ntype=hills\nsize=1\ntechlev=1\ndeflev=1\nseed=1\nfog=0\n"
    "[physical_planet]\nname=default\ntype=hills\nsize=1\ntechlev=1\ndeflev=1\nseed=1\nfog=0\n"
    "[climate]\ntype=green\nplanet=hills\npalette=grn\nrock=gr\nsoil=gr\nvegetation=gr\nwater=gr\n"
    "[texture]\nname=gr\nbase=16\nmapto=grey\n"
    "[end]\n";

class TerrainPassGl : public terrain_test::EngineFolder {};

TEST_F(TerrainPassGl, TexturedGroundBelowTheHorizon) {
    setup("home=.\\\ncdrom=alt\\\nptefiles=PTE.RES\ntoolsres=TOOLS.RES\n");
    engine_file("pte.cfg", kCfg);
    std::string pal(768, '\0');
    for (int i = 0; i < 256; ++i) {  // greens of rising brightness
        pal[static_cast<size_t>(3 * i)] = static_cast<char>(i / 8);
        pal[static_cast<size_t>(3 * i + 1)] = static_cast<char>(16 + i / 6);
        pal[static_cast<size_t>(3 * i + 2)] = static_cast<char>(i / 10);
    }
    engine_file("grn.pal", pal);
    std::vector<uint8_t> idx(64 * 64), none(768, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) idx[static_cast<size_t>(y * 64 + x)] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 220 : 60);
    testsupport::write_file(dir / "pte/gr.pcx", plat::pcx_write(64, 64, idx.data(), none.data()));
    PteMapCells cells;
    std::vector<uint8_t> heights(kPteMapCells);
    for (int r = 0; r < kPteMapSide; ++r)
        for (int c = 0; c < kPteMapSide; ++c)
            heights[static_cast<size_t>(r * kPteMapSide + c)] =
                static_cast<uint8_t>(40 + 20 * std::sin(c * 0.3) + 20 * std::cos(r * 0.25));
    PteMapHeader h;
    h.name = "hills";
    testsupport::write_file(dir / "pte/hills.pte", pte_map_bytes(h, heights.data(), cells));

    std::string error;
    plat::WindowOptions o;
    o.title = "kvl_surface";
    o.width = 640;
    o.height = 480;
    auto window = plat::Window::create(o, &error);
    ASSERT_NE(window, nullptr) << error;
    d3d::use_gl_driver(window->sdl());
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;
    {
        GfxD3D g;
        // The scene's two lights belong to a renderer: this new one has none yet.
        SceneSunLight = SceneViewLight = -1;
        ASSERT_EQ(g.Initialize(nullptr, window->handle()), 1);
        hud_host_set(&g, g.width, g.height);
        sine_table_build();
        palette_load(0);
        pte_init();
        RegionDesc space = testsupport::region_with_stations("nulspace", {});
        RegionDesc surface = testsupport::region_with_stations("GLHILLZ", {});
        surface.surface = 7;
        surface.body_picture = "glhill";
        testsupport::galaxy_load({space, surface});
        RegionRecord& region = region_array()[1];
        region.surface = 7;
        TacOpsRegion = &region;
        // Enter the planet once for the ground height under the eye, then draw from above it.
        Placement at;
        ASSERT_EQ(pte_view_update(&region, at, true), 1);
        const double ground = pte_height_get(0, 0);
        EXPECT_GT(ground, 0.0);
        EyePosition = {0, 0, ground + 150};
        draw_all();
        EXPECT_EQ(d3d::read_surface_bgra(g.pddsTarget, bgra, width, height), d3d::kOk);
        EXPECT_TRUE(screenshot_save((testsupport::binary_dir() + "/kvl_surface.tga").c_str()));
        TacOpsRegion = nullptr;
        pte_free();
        pte_close();
        testsupport::world_free();
        g2d_shutdown();
        texture_cache_free();
        flight_view_free();
        hud_host_set(nullptr, 640, 480);
    }
    SceneSunLight = SceneViewLight = -1;
    d3d::set_driver_factory(nullptr);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 480u);
    std::vector<uint32_t> argb(bgra.size() / 4);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = 0xFF000000u | uint32_t(bgra[4 * i + 2]) << 16 | uint32_t(bgra[4 * i + 1]) << 8 | bgra[4 * i];
    auto px = [&](int x, int y) { return argb[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] & 0xFFFFFF; };
    auto green = [&](int x, int y) { return int(px(x, y) >> 8 & 0xFF); };
    // The ground: the lower rows are lit ground, not black, and the stripes of the texture show
    // as different greens along a row.
    int lit = 0, levels = 0;
    for (int y = 300; y < 470; y += 10) {
        int lo = 255, hi = 0;
        for (int x = 10; x < 630; x += 4) {
            lit += green(x, y) > 20;
            lo = std::min(lo, green(x, y));
            hi = std::max(hi, green(x, y));
        }
        levels += hi - lo > 20;
    }
    EXPECT_GT(lit, 17 * 155 * 9 / 10) << "ground not drawn";
    EXPECT_GT(levels, 10) << "ground not textured";
    // Above the horizon: the black sky.
    for (auto [x, y] : {std::pair{20, 20}, {320, 30}, {620, 20}}) EXPECT_EQ(px(x, y), 0u) << x << "," << y;
}

}  // namespace
