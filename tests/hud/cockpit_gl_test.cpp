// The cockpit HUD of a fighter's forward view on the OpenGL back end at 640 x 480, judged by
// pixel rules: the three display outlines along their rectangles, the focused TACSCAN one in
// (255, 169, 42) and the others in (160, 106, 26), and the heading and speed tape boxes in the HUD
// colour. The frame is saved as /tmp/kvl_cockpit_frame.tga.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/flight_state.h"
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

Frame draw_cockpit() {
    return hudgl::gl_frame("cockpit gl test", 640, 480, "/tmp/kvl_cockpit_frame.tga", [](GfxD3D&) {
        palette_load(0);
        resource_file_reader_set([](const char*, size_t*) -> const uint8_t* { return nullptr; });
        fleet_craft_records_init();
        FleetCraftRecord& craft = fleet_craft(kSlotFirstFighter);
        fleet_craft_hud_reset(craft);
        RegionRecord region;
        craft.region = &region;
        DynamicObject* saved = PlayerCraft;
        PlayerCraft = &craft;
        const int saved_state = ViewState;
        ViewState = 6;
        ExternalCameraOn = 0;
        flight_drawers() = FlightDrawers{};
        flight_drawers().regionScene = nullptr;
        flight_drawers().effects = nullptr;
        draw_all();
        PlayerCraft = saved;
        ViewState = saved_state;
        craft.region = nullptr;
        resource_file_reader_set({});
        texture_cache_free();
    });
}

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

}  // namespace
