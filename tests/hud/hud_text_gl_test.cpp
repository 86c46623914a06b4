// HUD texts of a fighter's cockpit on the OpenGL back end in the shipped fonts, judged by pixel
// rules at 640 x 480 and 1024 x 768: "LOC" and the region's name stand apart; the pause notice in
// the message strip and the frame-rate line beside it never touch; a message wider than the strip
// shows its first letters (it is cut at its end); and the outside view's two caption lines stand
// whole inside the window. The frames are saved as /tmp/kvl_hud_text_<case>_<width>.tga.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/crew_messages.h"
#include "core/flight_state.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "gl_frame.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/view.h"
#include "player/crew_message_queue.h"
#include "regions/region.h"
#include "world/fleet_craft.h"

namespace {

using hudgl::Frame;

// Bright pixels: the HUD's texts (palette 10 and white) over the dark sky, strip and panels.
bool ink(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) > 300; }

struct Scene {
    bool paused = false, frame_rate = false;
    std::string message;      // a timed message on the common channel
    bool outside = false;     // the locked outside view of the craft instead of the cockpit
};

// One flight frame of the fighter FC-1 in region "XC1Z" with the scene's messages.
Frame draw_scene(const std::string& name, int w, int h, const Scene& s) {
    const std::string shot = "/tmp/kvl_hud_text_" + name + "_" + std::to_string(w) + ".tga";
    return hudgl::gl_frame("hud text gl test", w, h, shot, [&](GfxD3D&) {
        palette_load(0);
        resource_file_reader_set([](const char*, size_t*) -> const uint8_t* { return nullptr; });
        fleet_craft_records_init();
        FleetCraftRecord& craft = fleet_craft(kSlotFirstFighter);
        fleet_craft_hud_reset(craft);
        craft.names[0] = "FC-1";
        RegionRecord region;
        region.name = "XC1Z";
        craft.region = &region;
        DynamicObject* saved = PlayerCraft;
        PlayerCraft = &craft;
        const int saved_state = ViewState;
        const uint16_t saved_screen = ActiveScreen;
        ActiveScreen = kScreenFlight;
        ExternalCameraOn = 0;
        ViewState = 6;
        if (s.outside) external_view_select(0, 1);
        crew_messages_free();
        crew_message_outputs_reset();
        crew_message_outputs().comms = [] { return true; };
        crew_message_outputs().voice = [](const char*, const char*, float) {};
        if (s.paused) crew_message_post(0, "PAUSED", nullptr, nullptr, 0, 15, 2);
        if (!s.message.empty()) crew_message_post(0, s.message.c_str(), nullptr, nullptr, 2000, 15, 0);
        ShowFrameRate = s.frame_rate ? 1 : 0;
        flight_drawers() = FlightDrawers{};
        flight_drawers().regionScene = nullptr;
        flight_drawers().effects = nullptr;
        draw_all();
        ShowFrameRate = 0;
        crew_messages_free();
        crew_message_outputs_reset();
        PendingQuestion = 0;
        ExternalCameraOn = 0;
        ViewTarget = nullptr;
        PlayerCraft = saved;
        ViewState = saved_state;
        ActiveScreen = saved_screen;
        craft.region = nullptr;
        resource_file_reader_set({});
        texture_cache_free();
    });
}

// The columns x0..x1 that hold ink within rows y0..y1.
std::vector<bool> ink_columns(const Frame& f, int x0, int x1, int y0, int y1) { return hudgl::columns_with(f, x0, x1, y0, y1, ink); }

class HudTextOnOpenGL : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(HudTextOnOpenGL, LocationWordAndRegionNameStandApart) {
    const auto [w, h] = GetParam();
    const Frame f = draw_scene("loc", w, h, Scene{});
    ASSERT_EQ(f.width, static_cast<uint32_t>(w));
    const auto sx = [w = w](int v) { return muldiv_saturate(v, w, 640); };
    const auto sy = [h = h](int v) { return muldiv_saturate(v, h, 480); };
    // "LOC" from x 1, the name from x 34 (reference units), centred on row 302.
    const int y0 = sy(302) - 8, y1 = sy(302) + 8;
    const std::vector<bool> gap = ink_columns(f, sx(34) - 3, sx(34) - 1, y0, y1);
    EXPECT_EQ(std::count(gap.begin(), gap.end(), true), 0) << "LOC runs into the region's name";
    const std::vector<bool> name = ink_columns(f, sx(34), sx(34) + 30, y0, y1);
    EXPECT_GT(std::count(name.begin(), name.end(), true), 5) << "no region name";
}

TEST_P(HudTextOnOpenGL, PauseNoticeAndFrameRateNeverTouch) {
    const auto [w, h] = GetParam();
    Scene paused, rate, both;
    paused.paused = true;
    rate.frame_rate = true;
    both.paused = both.frame_rate = true;
    const Frame a = draw_scene("paused", w, h, paused);
    const Frame b = draw_scene("rate", w, h, rate);
    const Frame ab = draw_scene("paused_rate", w, h, both);
    const int band = muldiv_saturate(12, h, 480) + 4;
    const std::vector<bool> pa = ink_columns(a, 0, w - 1, 0, band), ra = ink_columns(b, 0, w - 1, 0, band);
    const auto last = [](const std::vector<bool>& v) { return static_cast<int>(v.rend() - std::find(v.rbegin(), v.rend(), true)) - 1; };
    const auto first = [](const std::vector<bool>& v) { return static_cast<int>(std::find(v.begin(), v.end(), true) - v.begin()); };
    ASSERT_LT(first(pa), w) << "no pause notice";
    ASSERT_LT(first(ra), w) << "no frame-rate line";
    EXPECT_LT(last(pa) + 3, first(ra)) << "the pause notice runs into the frame-rate line";
    // Together they are both there: the strip shows what each shows alone.
    const std::vector<bool> both_ink = ink_columns(ab, 0, w - 1, 0, band);
    for (int x = 0; x < w; ++x)
        if (pa[static_cast<size_t>(x)] || ra[static_cast<size_t>(x)]) {
            EXPECT_TRUE(both_ink[static_cast<size_t>(x)]) << x;
        }
}

TEST_P(HudTextOnOpenGL, AMessageWiderThanTheStripShowsItsFirstLetters) {
    const auto [w, h] = GetParam();
    std::string text = "Scout released from the station, heading for the lane";
    while (static_cast<int>(text.size()) * 6 < w + 200) text += ", and on again past the gate";
    Scene s;
    s.message = text;
    const Frame f = draw_scene("long_message", w, h, s);
    // The strip's line 0 is centred on half the strip's height; the same text from the left end.
    const int strip = muldiv_saturate(12, h, 480);
    const Frame start = hudgl::text_alone(w, h, text, 0, strip / 2, 1, 0, 15);
    const int y0 = 0, y1 = strip + 4;
    const std::vector<bool> shown = ink_columns(f, 0, 60, y0, y1), expected = ink_columns(start, 0, 60, y0, y1);
    EXPECT_GT(std::count(expected.begin(), expected.end(), true), 10);
    EXPECT_EQ(shown, expected) << "the strip does not begin with the message's first letters";
}

TEST_P(HudTextOnOpenGL, OutsideViewCaptionStandsWholeInsideTheWindow) {
    const auto [w, h] = GetParam();
    Scene s;
    s.outside = true;
    const Frame f = draw_scene("caption", w, h, s);
    // The caption's second line ("Heading: 000 Region:XC1Z") at the lower left: its letters end
    // above the window's last two rows.
    const std::vector<bool> bottom = ink_columns(f, 0, w / 2, h - 2, h - 1);
    EXPECT_EQ(std::count(bottom.begin(), bottom.end(), true), 0) << "the second line is cut at the window's bottom";
    const std::vector<bool> second = ink_columns(f, 0, w / 2, h - 16, h - 3);
    EXPECT_GT(std::count(second.begin(), second.end(), true), 40) << "no second line";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudTextOnOpenGL, ::testing::Values(std::make_pair(640, 480), std::make_pair(1024, 768)));

}  // namespace
