// The TACSCAN and the edge marker of a fighter's cockpit HUD on the OpenGL back end at 640 x 480,
// judged by pixel rules: with a selected target its name shows over the disc in the HUD colour,
// and with the target outside the view the edge marker's squares sit at the view's edge on the
// target's side, in the target's list colour. The frames are saved as /tmp/kvl_tacscan_*.tga.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/flight_state.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "hud/animate.h"
#include "gl_frame.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "regions/region.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/objects.h"
#include "world/target_list.h"

namespace {

using hudgl::Frame;

struct Shot {
    Frame frame;
    double view_x = 0;  // the target's view-space x after the frame
    uint32_t list_rgb = 0;
    std::string shown_name;  // the target's long name as the display names it
};

Shot draw_tacscan(bool with_target, const std::string& name = "BANDIT") {
    Shot s;
    const std::string shot = !with_target ? "/tmp/kvl_tacscan_none.tga"
                             : name == "BANDIT" ? "/tmp/kvl_tacscan_target.tga"
                                                : "/tmp/kvl_tacscan_long_name.tga";
    s.frame = hudgl::gl_frame("tacscan gl test", 640, 480, shot, [&](GfxD3D&) {
        palette_load(0);
        resource_file_reader_set([](const char*, size_t*) -> const uint8_t* { return nullptr; });
        object_kind_names() = {{"CRAFT.3D", "craft", 0x1030}};
        object_data().assign(1, ObjectData{});
        fleet_craft_records_init();
        target_list_init();
        FleetCraftRecord& craft = fleet_craft(kSlotFirstFighter);
        fleet_craft_hud_reset(craft);
        craft.fuel = 100000000;  // a fuelled reactor powers the display
        craft.life_state = kLifeLive;
        RegionRecord region;
        region_record_clear(region);
        craft.region = &region;
        DynamicObject target;
        target.flags = kFlagRegionObject | kFlagDynamic;
        target.region = &region;
        target.radius = 20;
        target.names[0] = name;
        // A little ahead and far to one side: on the disc, outside the view.
        target.position = target.placement.position = {300, 6000, 0};
        region.objects = &target;
        craft.selected_target = with_target ? &target : nullptr;
        DynamicObject* saved = PlayerCraft;
        PlayerCraft = &craft;
        const int saved_state = ViewState;
        ViewState = 6;
        ExternalCameraOn = 0;
        flight_drawers() = FlightDrawers{};
        flight_drawers().regionScene = nullptr;
        flight_drawers().effects = nullptr;
        draw_all();
        s.view_x = world_to_view(CameraPlacement, target.position).x;
        s.shown_name = object_name_long(&target);
        const TargetEntry* e = target_list_entries();
        const uint32_t argb = e && target_list_count() > 0 ? palette_argb(e[0].colour, 255) : 0;
        s.list_rgb = argb & 0xFFFFFF;
        PlayerCraft = saved;
        ViewState = saved_state;
        craft.selected_target = nullptr;
        craft.region = nullptr;
        target_list_free();
        object_kind_names().clear();
        object_data().clear();
        resource_file_reader_set({});
        texture_cache_free();
    });
    return s;
}

int count(const Frame& f, int x0, int x1, int y0, int y1, uint32_t rgb) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += hudgl::near(f.at(x, y), rgb, 24);
    return n;
}

TEST(TacscanOnOpenGL, TargetNameOverTheDiscAndEdgeMarker) {
    const Shot none = draw_tacscan(false);
    const Shot with = draw_tacscan(true);
    ASSERT_EQ(with.frame.width, 640u);
    const uint32_t hud = 0x54FC54;  // palette 10, the default scheme's HUD colour
    // The name band over the disc: the target's name in the HUD colour, nothing without a target.
    EXPECT_GE(count(with.frame, 270, 370, 346, 364, hud), 15);
    EXPECT_LT(count(none.frame, 270, 370, 346, 364, hud), 3);
    // The edge marker: two squares about the edge point 12 pixels inside the marker box
    // (x 200..440, y 128..311 less 12), at the screen centre's height, on the target's side.
    ASSERT_NE(with.list_rgb, 0u) << "the target is not in the list";
    ASSERT_GT(std::fabs(with.view_x), 1.0);
    const bool right = with.view_x > 0;
    const int ex = right ? 428 : 212;
    const int near_side = count(with.frame, ex - 8, ex + 8, 232, 248, with.list_rgb);
    const int far_side = count(with.frame, 640 - ex - 8, 640 - ex + 8, 232, 248, with.list_rgb);
    EXPECT_GE(near_side, 20) << "edge marker missing at x " << ex;
    EXPECT_LT(far_side, near_side / 2) << "edge marker on the wrong side";
    EXPECT_LT(count(none.frame, ex - 8, ex + 8, 232, 248, with.list_rgb), near_side / 2);
}

// A name wider than the disc's panel starts at the panel's left (x 224 after its 4-pixel margin,
// row 347) and is cut at its right: the panel shows the name's first letters.
TEST(TacscanOnOpenGL, ANameWiderThanThePanelShowsItsFirstLetters) {
    const Shot with = draw_tacscan(true, "Videzo picket of the eastern approaches, second escort wing");
    ASSERT_EQ(with.frame.width, 640u);
    const auto hud = [](uint32_t rgb) { return hudgl::near(rgb, 0x54FC54, 60); };
    const Frame start = hudgl::text_alone(640, 480, with.shown_name, 224, 347, 0, 0, 10);
    const std::vector<bool> shown = hudgl::columns_with(with.frame, 224, 284, 347, 362, hud);
    const std::vector<bool> expected = hudgl::columns_with(start, 224, 284, 347, 362, hud);
    EXPECT_GT(std::count(expected.begin(), expected.end(), true), 10);
    EXPECT_EQ(shown, expected) << "the panel does not begin with the name's first letters";
    const std::vector<bool> beside = hudgl::columns_with(with.frame, 420, 440, 347, 362, hud);
    EXPECT_EQ(std::count(beside.begin(), beside.end(), true), 0) << "the name runs past the panel";
}

}  // namespace
