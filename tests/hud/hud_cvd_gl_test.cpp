// The CVD's target camera on the OpenGL back end at 640 x 480: with a station set as the player
// craft's target, page 1 shows the station's model (lit pixels inside the CVD panel, the panel's
// corners left dark) and its name. The frame is saved as /tmp/kvl_cvd_camera.tga.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "gfx/model_writer.h"
#include "gl_frame.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/hud_cvd.h"
#include "hud/hud_host.h"
#include "hud/view.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/image/bmp.h"
#include "platform/window.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "support/gfxfix.h"
#include "support/regionfix.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"

namespace {

TEST(CvdCameraOnOpenGL, TargetCameraShowsTheTargetsModelAndName) {
    testsupport::GfxFiles files;
    std::vector<uint32_t> grey(16 * 16, 0xFFE0E0E0);
    files.main["hull.bmp"] = plat::bmp_write(16, 16, grey.data());
    files.main["STATION.3D"] = testsupport::box_model_file(60);
    // The station 1000 ahead: the forward view shows it about the screen's centre, away from the CVD.
    const RegionDesc desc = testsupport::region_with_stations("GLZ", {{1000, 0, 0}});
    files.main["GLZ.3DC"] = group_file_write(testsupport::region_group(desc, "STATION.3D"));

    std::vector<std::string> texts;
    std::string name;
    const hudgl::Frame f = hudgl::gl_frame("cvd camera gl test", 640, 480, "/tmp/kvl_cvd_camera.tga", [&](GfxD3D&) {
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
        // The ship's record powers the display: its class lists no consumer, so the level of an
        // unlisted one counts.
        AssetClass asset;
        auto player = std::make_unique<PlayerRecord>();
        player->AssetClassCache = &asset;
        player->PowerLevel[kPowerNotListed] = 5;
        for (SystemRecord& s : player->ShipSystems) s.SetCondition(100);
        PlayerRecord* saved_gamer = gamer;
        gamer = player.get();
        TacOpsRegion = &region;
        EyePosition = {};
        flight_drawers().cockpit = [&](RegionRecord*, Placement&, int) {
            TextQueue.clear();
            hud_cvd_draw(442, 344, 637, 477);
            for (const TextItem& t : TextQueue)
                if (!t.text.empty()) texts.push_back(t.text);
        };
        draw_all();
        craft.selected_target = nullptr;
        PlayerCraft = saved;
        gamer = saved_gamer;
        TacOpsRegion = nullptr;
        fleet_craft_records_init();
        testsupport::world_free();
        texture_cache_free();
        cvd_camera_free();
    });
    ASSERT_EQ(f.width, 640u);
    ASSERT_EQ(f.height, 480u);
    const auto brightness = [&](int x, int y) {
        const uint32_t rgb = f.at(x, y);
        return int(rgb >> 16 & 0xFF) + int(rgb >> 8 & 0xFF) + int(rgb & 0xFF);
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
