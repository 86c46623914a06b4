// The cockpit HUD of a fighter's forward view on the OpenGL back end at 640 x 480, judged by
// pixel rules: the three display outlines along their rectangles, the focused TACSCAN one in
// (255, 169, 42) and the others in (160, 106, 26), and the heading and speed tape boxes in the HUD
// colour. The frame is saved as /tmp/kvl_cockpit_frame.tga. Also the player on foot: the heading
// tape at the top of the view shows its degrees in its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/view.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/window.h"
#include "regions/region.h"
#include "gl_frame.h"
#include "support/support.h"
#include "world/fleet_craft.h"

namespace {

namespace d3d = plat::d3d;

using hudgl::Frame;
using hudgl::kFont;

// Draws the forward view of the craft in each slot in turn (its view state with it); the frame
// read back is the last one.
Frame draw_cockpit(const std::vector<std::pair<int, int>>& slots_and_views, const std::string& shot,
                   bool bright_scene = false) {
    return hudgl::gl_frame("cockpit gl test", 640, 480, shot, [&](GfxD3D&) {
        palette_load(0);
        resource_file_reader_set([](const char*, size_t*) -> const uint8_t* { return nullptr; });
        fleet_craft_records_init();
        RegionRecord region;
        DynamicObject* saved = PlayerCraft;
        const int saved_state = ViewState;
        ExternalCameraOn = 0;
        flight_drawers() = FlightDrawers{};
        flight_drawers().regionScene = nullptr;
        if (bright_scene)  // a white planet filling the view behind the displays
            flight_drawers().regionScene = [](RegionRecord*, Placement&) {
                g2d_begin();
                g2d_rect_fill(0, 0, 639, 479, 0xFFFFFFFFu, 0);
                g2d_end();
            };
        flight_drawers().effects = nullptr;
        for (const auto& [slot, view] : slots_and_views) {
            FleetCraftRecord& craft = fleet_craft(slot);
            fleet_craft_hud_reset(craft);
            craft.region = &region;
            PlayerCraft = &craft;
            ViewState = view;
            draw_all();
            craft.region = nullptr;
        }
        PlayerCraft = saved;
        ViewState = saved_state;
        resource_file_reader_set({});
        texture_cache_free();
    });
}

Frame draw_cockpit() { return draw_cockpit({{kSlotFirstFighter, 6}}, "/tmp/kvl_cockpit_frame.tga"); }

TEST(CockpitOnOpenGL, DisplayOutlinesAndTapeBoxes) {
    const Frame f = draw_cockpit();
    ASSERT_EQ(f.width, 640u);
    ASSERT_EQ(f.height, 480u);
    const uint32_t focus = 0xFFA92A, dim = 0xA06A1A, hud = 0x54FC54;  // HUD colour: palette 10
    struct RowRule { const char* what; int y, x0, x1; uint32_t rgb; };
    const RowRule rows[] = {
        {"TACSCAN top", 345, 225, 414, focus},   {"TACSCAN bottom", 476, 225, 414, focus},
        {"NID top", 345, 7, 192, dim},           {"CVD top", 345, 447, 632, dim},
        {"heading box top", 121, 305, 335, hud}, {"heading box bottom", 134, 305, 335, hud},
        {"speed box top", 211, 197, 243, hud},   {"speed box bottom", 225, 197, 243, hud},
    };
    for (const RowRule& r : rows) EXPECT_GE(f.row_share(r.y, r.x0, r.x1, r.rgb), 0.7) << r.what;
    struct ColumnRule { const char* what; int x, y0, y1; uint32_t rgb; };
    const ColumnRule columns[] = {
        {"TACSCAN tab", 201, 354, 398, focus}, {"NID tab", 215, 420, 469, dim}, {"CVD tab", 423, 355, 460, dim},
        {"TACSCAN right side", 418, 350, 470, focus},
    };
    for (const ColumnRule& r : columns) EXPECT_GE(f.column_share(r.x, r.y0, r.y1, r.rgb), 0.7) << r.what;
    EXPECT_LT(f.row_share(345, 7, 192, focus), 0.1) << "NID drawn in the focus colour";
    EXPECT_LT(f.row_share(300, 230, 410, focus), 0.1) << "nothing of the outline inside the view";
}

// On foot the heading tape runs along the top of the view (shown while the game log is open). A
// craft's frame before it leaves its view window as the clip: the tape's degrees must not be cut
// by it, so the tape's box holds the number.
TEST(CockpitOnOpenGL, OnFootHeadingTapeShowsItsDegrees) {
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    game_log_set(log, 2);
    const Frame f = draw_cockpit({{kSlotFirstFighter, 6}, {kSlotAlterEgo, 24}}, "/tmp/kvl_cockpit_on_foot.tga");
    game_log_set(nullptr, 0);
    std::fclose(log);
    ASSERT_EQ(f.width, 640u);
    const uint32_t hud = 0x54FC54;
    // The box: x 303..337, y 18..31 at 640 x 480 (half width 16 + 1 round the centre, from two
    // above the tape's top to two below its text); the degrees sit inside it.
    EXPECT_GE(f.row_share(18, 305, 335, hud), 0.7) << "the heading box is drawn";
    int inside = 0;
    for (int y = 20; y <= 29; ++y)
        for (int x = 306; x <= 334; ++x) inside += hudgl::near(f.at(x, y), hud, 24);
    EXPECT_GE(inside, 12) << "the heading box on foot is empty";
}

// The displays' translucent backing over a white planet: the panel of the display with the focus
// (a fighter's TACSCAN) is filled with (24, 24, 100) at alpha 0x80, the other two at alpha 0x40.
// The backing's colour is the one most pixels of each display's panel show. The contrast of the
// HUD's green text against it (by relative luminance) goes to the log.
TEST(CockpitOnOpenGL, DisplaysFillTheirPanelsTranslucently) {
    const Frame f = draw_cockpit({{kSlotFirstFighter, 6}}, "/tmp/kvl_cockpit_bright.tga", true);
    ASSERT_EQ(f.width, 640u);
    const auto over_white = [](uint32_t argb) {
        const uint32_t a = argb >> 24;
        uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c) rgb |= (((argb >> (8 * c) & 0xFF) * a + 255 * (255 - a) + 127) / 255) << (8 * c);
        return rgb;
    };
    const auto luminance = [](uint32_t rgb) {
        double l = 0;
        const double weight[3] = {0.0722, 0.7152, 0.2126};  // blue, green, red
        for (int c = 0; c < 3; ++c) {
            const double v = double(rgb >> (8 * c) & 0xFF) / 255.0;
            l += weight[c] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return l;
    };
    const double text = luminance(0x54FC54);  // HUD colour: palette 10
    struct Panel { const char* name; int x0, x1; uint32_t fill; };
    for (const Panel& p : {Panel{"NID", 10, 190, 0x40181864u}, Panel{"TACSCAN", 228, 412, 0x80181864u},
                           Panel{"CVD", 450, 630, 0x40181864u}}) {
        std::map<uint32_t, int> seen;
        for (int y = 352; y <= 470; ++y)
            for (int x = p.x0; x <= p.x1; ++x) ++seen[f.at(x, y)];
        const auto most = std::max_element(seen.begin(), seen.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_TRUE(hudgl::near(most->first, over_white(p.fill), 4))
            << p.name << " backing " << std::hex << most->first << " wanted " << over_white(p.fill);
        std::printf("%s: backing %06x, text contrast %.2f : 1\n", p.name, most->first,
                    (text + 0.05) / (luminance(most->first) + 0.05));
    }
}

}  // namespace
