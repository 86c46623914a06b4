// The CVD's target camera on the OpenGL back end at 640 x 480: with a station set as the player
// craft's target, page 1 shows the station's model (lit pixels inside the CVD panel, the panel's
// corners left dark) and its name. The frame is saved as /tmp/kvl_cvd_camera.tga.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "gfx/model_writer.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/hud_cvd.h"
#include "hud/hud_host.h"
#include "hud/view.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/image/bmp.h"
#include "platform/window.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "support/gfxfix.h"
#include "support/regionfix.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"

namespace {

namespace d3d = plat::d3d;

TEST(CvdCameraOnOpenGL, TargetCameraShowsTheTargetsModelAndName) {
    testsupport::GfxFiles files;
    std::vector<uint32_t> grey(16 * 16, 0xFFE0E0E0);
    files.main["hull.bmp"] = plat::bmp_write(16, 16, grey.data());
    files.main["STATION.3D"] = testsupport::box_model_file(60);
    // The station 1000 ahead: the forward view shows it about the screen's centre, away from the CVD.
    const RegionDesc desc = testsupport::region_with_stations("GLZ", {{1000, 0, 0}});
    files.main["GLZ.3DC"] = group_file_write(testsupport::region_group(desc, "STATION.3D"));

    std::string error;
    plat::WindowOptions o;
    o.title = "cvd camera gl test";
    o.width = 640;
    o.height = 480;
    auto window = plat::Window::create(o, &error);
    ASSERT_NE(window, nullptr) << error;
    d3d::use_gl_driver(window->sdl());
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;
    std::vector<std::string> texts;
    std::string name;
    {
        GfxD3D g;
        ASSERT_EQ(g.Initialize(nullptr, window->handle()), 1);
        hud_host_set(&g, g.width, g.height);
        sine_table_build();
        palette_load(0);
        testsupport::galaxy_load({testsupport::region_with_stations("nulspace", {}), desc});
        RegionRecord& region = region_array()[1];
        region_load(&region, 0, 0);
        RegionObject* station = region.structures[0].object;
        ASSERT_NE(station, nullptr);
        name = object_name_long(station);
        fleet_craft_records_init();
        FleetCraftRecord& craft = fleet_craft(kSlotCommandCraft);
        craft.is_command_ship = 1;
        fleet_craft_hud_reset(craft);
        craft.region = &region;
        craft.selected_target = station;
        craft.cvd_page = 1;
        DynamicObject* saved = PlayerCraft;
        PlayerCraft = &craft;
        TacOpsRegion = &region;
        EyePosition = {};
        flight_drawers().cockpit = [&](RegionRecord*, Placement&, int) {
            TextQueue.clear();
            hud_cvd_draw(442, 344, 637, 477);
            for (const TextItem& t : TextQueue)
                if (!t.text.empty()) texts.push_back(t.text);
        };
        draw_all();
        EXPECT_EQ(d3d::read_surface_bgra(g.pddsTarget, bgra, width, height), d3d::kOk);
        EXPECT_TRUE(screenshot_save("/tmp/kvl_cvd_camera.tga"));
        flight_drawers() = FlightDrawers{};
        craft.selected_target = nullptr;
        PlayerCraft = saved;
        TacOpsRegion = nullptr;
        fleet_craft_records_init();
        testsupport::world_free();
        g2d_shutdown();
        texture_cache_free();
        flight_view_free();
        cvd_camera_free();
        hud_host_set(nullptr, 640, 480);
    }
    d3d::set_driver_factory(nullptr);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 480u);
    const auto brightness = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
        return bgra[i] + bgra[i + 1] + bgra[i + 2];
    };
    // The station fills the middle of the camera (2 radii away), lit well above the panel fill.
    int lit = 0;
    const int cx = (444 + 635) / 2, cy = (346 + 475) / 2;
    for (int dy = -20; dy <= 20; dy += 10)
        for (int dx = -20; dx <= 20; dx += 10) lit += brightness(cx + dx, cy + dy) > 90;
    EXPECT_GE(lit, 20) << "the station's model inside the CVD";
    // Nothing of it outside the panel: the forward view's sky left of it stays dark.
    EXPECT_LT(brightness(300, 400), 60);
    EXPECT_FALSE(name.empty());
    bool named = false;
    for (const std::string& t : texts) named = named || t == name;
    EXPECT_TRUE(named) << "the target's name among the CVD's texts";
}

}  // namespace
