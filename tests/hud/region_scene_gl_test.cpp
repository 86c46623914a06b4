// Region scenes on the OpenGL back end, each a region loaded from its group file and drawn by the
// flight view from the origin looking along world +x; judged by pixel rules: a station straight
// ahead on the black sky, an asymmetric station (which faces survive culling, which side its
// marker lands on) and a ringed planet. The frames are saved under /tmp (kvl_*.tga).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/hud_world.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/image/bmp.h"
#include "platform/window.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "support/asymmetric_model.h"
#include "support/gfxfix.h"
#include "support/regionfix.h"
#include "gfx/model_writer.h"
#include "hud/animate.h"
#include "hud/zqplanet.h"
#include "world/model_group.h"

namespace {

namespace d3d = plat::d3d;

// One flight frame of a region as 640 x 480 BGRA pixels.
struct RegionFrame {
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;
    uint32_t rgb(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
        return uint32_t(bgra[i + 2]) << 16 | uint32_t(bgra[i + 1]) << 8 | bgra[i];
    }
    // Channel 0 red, 1 green, 2 blue.
    int channel(int x, int y, int c) const { return int(rgb(x, y) >> (16 - 8 * c) & 0xFF); }
};

// Opens a window on OpenGL, loads the galaxy (files served by the caller's GfxFiles), draws
// region 1 through the tactical map's region with the eye at the origin and saves the frame as
// /tmp/<shot>. With planets the shared planet mesh is built first.
void draw_region_frame(const std::vector<RegionDesc>& galaxy, const char* shot, bool planets, RegionFrame& out) {
    std::string error;
    plat::WindowOptions o;
    o.title = shot;
    o.width = 640;
    o.height = 480;
    auto window = plat::Window::create(o, &error);
    ASSERT_NE(window, nullptr) << error;
    d3d::use_gl_driver(window->sdl());
    {
        GfxD3D g;
        // The scene's two lights belong to a renderer: this new one has none yet, whatever an
        // earlier case's renderer had.
        SceneSunLight = SceneViewLight = -1;
        ASSERT_EQ(g.Initialize(nullptr, window->handle()), 1);
        hud_host_set(&g, g.width, g.height);
        sine_table_build();
        palette_load(0);
        if (planets) planet_init(200000);
        testsupport::galaxy_load(galaxy);
        RegionRecord& region = region_array()[1];
        region_load(&region, 0, 0);
        EXPECT_NE(region.structures[0].object, nullptr);
        TacOpsRegion = &region;
        EyePosition = {};
        draw_all();
        EXPECT_EQ(d3d::read_surface_bgra(g.pddsTarget, out.bgra, out.width, out.height), d3d::kOk);
        EXPECT_TRUE(screenshot_save((std::string("/tmp/") + shot).c_str()));
        TacOpsRegion = nullptr;
        testsupport::world_free();
        if (planets) planet_free();
        g2d_shutdown();
        texture_cache_free();
        flight_view_free();
        hud_host_set(nullptr, 640, 480);
    }
    // The scene's two lights belong to the renderer just closed (the game keeps one renderer for
    // the run); the next case's renderer adds its own.
    SceneSunLight = SceneViewLight = -1;
    d3d::set_driver_factory(nullptr);
    ASSERT_EQ(out.width, 640u);
    ASSERT_EQ(out.height, 480u);
}

TEST(RegionSceneOnOpenGL, StationStraightAheadIsDrawnOnTheBlackSky) {
    testsupport::GfxFiles files;
    std::vector<uint32_t> grey(16 * 16, 0xFFB0B0B0);
    files.main["hull.bmp"] = plat::bmp_write(16, 16, grey.data());
    files.main["STATION.3D"] = testsupport::box_model_file(60);
    const RegionDesc desc = testsupport::region_with_stations("GLZ", {{1000, 0, 0}});
    files.main["GLZ.3DC"] = group_file_write(testsupport::region_group(desc, "STATION.3D"));
    RegionFrame f;
    ASSERT_NO_FATAL_FAILURE(
        draw_region_frame({testsupport::region_with_stations("nulspace", {}), desc}, "kvl_region_scene.tga", false, f));
    auto brightness = [&](int x, int y) { return f.channel(x, y, 0) + f.channel(x, y, 1) + f.channel(x, y, 2); };
    // The station (a 120-unit box 1000 units ahead) covers the screen centre.
    int lit = 0;
    for (int dy = -10; dy <= 10; dy += 5)
        for (int dx = -10; dx <= 10; dx += 5) lit += brightness(320 + dx, 240 + dy) > 60;
    EXPECT_EQ(lit, 25) << "centre " << std::hex << f.rgb(320, 240);
    // Around it the sky stays black.
    for (auto [x, y] : {std::pair{20, 20}, {620, 20}, {20, 460}, {620, 460}, {320, 60}, {100, 240}})
        EXPECT_EQ(f.rgb(x, y), 0u) << x << "," << y;
}

// An asymmetric station: its near face red, its far face blue, the other faces grey, and a green
// marker on its model +x side. Seen from straight ahead the near face covers the centre (the far
// face would show through if fronts were culled), and the marker lies on the side the object
// matrix puts model +x: the station is seen from behind, so its right, model +x, is on the screen's
// right (model x is the lateral axis, as its mount points take it, and so is the view's x).
TEST(RegionSceneOnOpenGL, AsymmetricStationShowsItsNearFaceAndTheMarkerOnItsSide) {
    testsupport::GfxFiles files;
    testsupport::asymmetric_model(files.main, "STATION");
    const RegionDesc desc = testsupport::region_with_stations("GLZ", {{1000, 0, 0}});
    files.main["GLZ.3DC"] = group_file_write(testsupport::region_group(desc, "STATION.3D"));
    RegionFrame f;
    ASSERT_NO_FATAL_FAILURE(
        draw_region_frame({testsupport::region_with_stations("nulspace", {}), desc}, "kvl_winding.tga", false, f));
    auto dominant = [&](int x, int y, int c) {
        return f.channel(x, y, c) > f.channel(x, y, (c + 1) % 3) + 30 && f.channel(x, y, c) > f.channel(x, y, (c + 2) % 3) + 30;
    };
    for (auto [dx, dy] : {std::pair{0, 0}, {-15, -15}, {15, 15}})
        EXPECT_TRUE(dominant(320 + dx, 240 + dy, 0)) << "near face not red at " << dx << "," << dy << ": " << std::hex
                                                     << f.rgb(320 + dx, 240 + dy);
    EXPECT_TRUE(dominant(357, 240, 1)) << "no marker on the right";
    EXPECT_FALSE(dominant(283, 240, 1)) << "marker on the left: the station is drawn mirrored";
}

// A ringed planet below the eye: its sunlit side shows the surface image's orange, the ring its
// grey bands beside the sphere, and the corners stay black (no sky box in this scene).
TEST(RegionSceneOnOpenGL, RingedPlanetAheadShowsItsImageAndRing) {
    testsupport::GfxFiles files;
    std::map<std::string, std::vector<uint8_t>> hud_files;
    std::vector<uint32_t> orange(1024 * 512, 0xFFE08020);
    hud_files["glplanet.bmp"] = plat::bmp_write(1024, 512, orange.data());
    resource_file_reader_set([&](const char* name, size_t* size) -> const uint8_t* {
        auto it = hud_files.find(name);
        if (it == hud_files.end()) return nullptr;
        *size = it->second.size();
        return it->second.data();
    });
    files.main["STATION.3D"] = testsupport::box_model_file(60);
    RegionDesc desc = testsupport::region_with_stations("GLZ", {});
    StructureDesc body;
    body.id = 1;
    body.kind = 1;
    body.position = {1000000, 0, -250000};  // below the eye: the ring is seen from above
    body.links = {2};
    body.name = "planet";
    body.inner_zone = 130;
    body.outer_zone = 230;
    body.effect_scale = 300;
    desc.structures.push_back(body);
    RegionDesc surface = testsupport::region_with_stations("GL SURFACEZ", {});
    surface.surface = 7;
    surface.parent = 1;
    surface.body_picture = "glplanet";
    surface.palette_name = "ashby";
    files.main["GLZ.3DC"] = group_file_write(testsupport::region_group(desc, "STATION.3D"));
    RegionFrame f;
    draw_region_frame({testsupport::region_with_stations("nulspace", {}), desc, surface}, "kvl_planet.tga", true, f);
    resource_file_reader_set({});
    ASSERT_EQ(f.width, 640u);
    // The planet lies 14 degrees below the centre: its sunlit upper right shows the image's orange
    // (red above green above blue); left of it the ring's grey bands.
    int orange_pixels = 0, grey = 0;
    for (int y = 270; y < 330; ++y)
        for (int x = 330; x < 400; ++x) {
            const int r = f.channel(x, y, 0), gr = f.channel(x, y, 1), b = f.channel(x, y, 2);
            orange_pixels += r > 60 && r > gr + 20 && gr > b + 10;
        }
    for (int y = 330; y < 420; ++y)
        for (int x = 100; x < 210; ++x) {
            const int r = f.channel(x, y, 0), gr = f.channel(x, y, 1), b = f.channel(x, y, 2);
            grey += r > 40 && std::abs(r - gr) < 25 && std::abs(r - b) < 25;
        }
    EXPECT_GT(orange_pixels, 100);
    EXPECT_GT(grey, 100);
    for (auto [x, y] : {std::pair{5, 5}, {634, 5}, {5, 474}, {634, 474}}) EXPECT_EQ(f.rgb(x, y), 0u) << x << "," << y;
}

}  // namespace
