// The personnel scanner on the OpenGL back end in the shipped fonts, at 640 x 480 and 1024 x 768,
// judged by pixel rules: with a long name and a long place every text of a row stops before the
// column after it (the two pixel columns before each column's start stay free of text), so the
// columns never overprint. The frames are saved as /tmp/kvl_perscan_<width>.tga.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "controls/roster_fixture.h"
#include "controls/roster_window.h"
#include "core/input_state.h"
#include "core/language.h"
#include "gfx/GfxD3D.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/gl_frame.h"
#include "hud/hud_host.h"
#include "support/support.h"

namespace {

// Text pixels: bright ones other than the window's outline (255, 192, 0).
bool roster_ink(uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (hudgl::near(rgb, 0xFFC000, 40)) return false;
    return r + g + b > 300;
}

class PerscanOnOpenGL : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PerscanOnOpenGL, EveryTextStopsBeforeTheNextColumn) {
    const auto [w, h] = GetParam();
    language_clear();
    std::string error;
    ASSERT_TRUE(language_load_file(testsupport::source_dir() + "/data/lang/ENGLISH.LNG", &error)) << error;
    AssetClass cls;
    rosterfix::Complement c;
    c.officers = 8;
    auto rec = rosterfix::roster_record(cls, c);
    rec->Name = "Commander Alexandrina Montgomery-Whitfield";
    rec->GetCrewMember(0)->GetCompartment()->Init(3, 60, 0, "STARBOARD OBSERVATION AND SENSOR GALLERY", -1, nullptr,
                                                   nullptr);
    RosterRect area;
    int x = 0;
    std::array<int, 5> starts{};
    const hudgl::Frame f =
        hudgl::gl_frame("perscan gl test", w, h, "/tmp/kvl_perscan_" + std::to_string(w) + ".tga", [&](GfxD3D& g) {
            resource_file_reader_set([](const char*, size_t*) -> const uint8_t* { return nullptr; });
            MouseX = MouseY = MouseButtons = 0;
            roster_open();
            for (int frame = 0; frame < 2; ++frame) {  // the first frame lays the list out
                g.BeginScene();
                g.Clear(3);
                g2d_clip_full();
                g2d_begin();
                roster_window();
                g2d_end();
                g.FlushText();
                g.EndScene();
            }
            area = RosterGroups[0].area;
            x = RosterWindow.x;
            starts = roster_columns(x + muldiv_saturate(70, w, 640) + 2);  // in the drawn fonts
            resource_file_reader_set({});
            texture_cache_free();
        });
    gamer = nullptr;
    language_free();
    ASSERT_EQ(f.width, static_cast<uint32_t>(w));
    // The officers' nine rows, 9 pixels each from the area's top; the values start at x + 70
    // units + 2. Before each column 2 pixels stay free, and after each number 4: a number cut
    // just before the next column ("100" shown as "10") would read with its neighbours as one
    // ("100000020").
    const auto u = [w = w](int v) { return muldiv_saturate(v, w, 640); };
    const int values = x + u(70) + 2;
    EXPECT_EQ(starts[4], values + u(3 * 16 + 120)) << "ASSIGNMENT starts where the layout puts it";
    int text = 0;
    for (int row = 0; row < 9; ++row) {
        const int y0 = area.y0 + 9 * row;
        for (size_t k = 0; k < 5; ++k) {
            int hits = 0;
            const int gap = k >= 1 && k <= 3 ? 4 : 2;  // after each number column 4 pixels
            for (int y = y0; y < y0 + 9 && y < area.y1; ++y)
                for (int px = starts[k] - gap; px < starts[k]; ++px) hits += roster_ink(f.at(px, y));
            EXPECT_EQ(hits, 0) << "row " << row << " runs into column " << k;
        }
        for (int y = y0; y < y0 + 9; ++y)
            for (int px = x; px < x + u(318); ++px) text += roster_ink(f.at(px, y));
    }
    EXPECT_GT(text, 200) << "no rows drawn";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PerscanOnOpenGL, ::testing::Values(std::make_pair(640, 480), std::make_pair(1024, 768)));

}  // namespace
