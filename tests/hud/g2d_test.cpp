// The 2D primitive batch, the 2D drawing layer and HUD text over the Null device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "hud/g2d_batch.h"
#include "hud_fixture.h"

namespace {

namespace d3d = plat::d3d;
// These are Direct3D's own primitive type numbers for point, line and triangle lists; draws()
// pairs one of them with a vertex count for each device call.
constexpr uint32_t kPoints = 1, kLines = 2, kTriangles = 4;

// Copies the recorded bytes of one draw into typed vertices. The record must hold at least
// vertex_count ScreenVertex values, since the copy length comes from that count and not from the
// size of the recorded data.
std::vector<ScreenVertex> vertices_of(const d3d::NullDraw& d) {
    std::vector<ScreenVertex> v(d.vertex_count);
    std::memcpy(v.data(), d.vertices.data(), v.size() * sizeof(ScreenVertex));
    return v;
}

using BatchTest = HudTest;

TEST_F(BatchTest, SendsOneDeviceCallPerRunOfEqualPrimitives) {
    {  // 128 lines: 127 go out together when the 128th comes, the last one at the flush
        PrimitiveBatch b;
        b.SetColour(255, 0, 0, 255);
        for (int i = 0; i < 128; ++i) b.AddLine(0, i, 10, i);
        // The only call so far was forced by the 128th line. The line itself is still queued, so
        // without the Flush below the second pair would be absent.
        EXPECT_EQ(draws().size(), 1u);
        b.Flush();
    }
    // The counts are vertices, two to a line: 127 lines make 254, and one more would need 256.
    // Together with the 85 triangles below, which make exactly 255, this fits a run of at most 255
    // vertices that never splits a primitive.
    EXPECT_EQ(draws(), (std::vector<std::pair<uint32_t, uint32_t>>{{kLines, 254}, {kLines, 2}}));
    dev().clear_record();
    {  // 85 triangles fill one run of 255 vertices; the 86th draws it first
        PrimitiveBatch b;
        for (int i = 0; i < 86; ++i) b.AddTriangle(0, 0, 5, 0, 5, 5);
        b.Flush();
    }
    EXPECT_EQ(draws(), (std::vector<std::pair<uint32_t, uint32_t>>{{kTriangles, 255}, {kTriangles, 3}}));
    dev().clear_record();
    {  // a kind change sends the queued lines before the point
        PrimitiveBatch b;
        b.AddLine(0, 0, 5, 5);
        b.AddLine(1, 0, 5, 5);
        b.AddPoint(3, 3);
        b.Flush();
    }
    EXPECT_EQ(draws(), (std::vector<std::pair<uint32_t, uint32_t>>{{kLines, 4}, {kPoints, 1}}));
    // Pre-transformed coloured vertices, no texture, nested inside no open scene.
    for (const auto& d : dev().draws()) {
        EXPECT_EQ(d.fvf, d3d::kFvfXyzRhw | d3d::kFvfDiffuse);
        EXPECT_EQ(d.texture0, 0u);
    }
}

TEST_F(BatchTest, ColoursAreCopiedWithTheirVertices) {
    PrimitiveBatch b;
    b.SetColour(255, 0, 0, 255);
    b.AddLine(0, 0, 1, 1);
    b.SetColour(0, 255, 0, 255);  // no draw: the queued line keeps red
    b.AddLine(2, 2, 3, 3);
    // Both lines wait in one run although their colours differ, because colour is stored per
    // vertex. Only SetPaletteColour below forces a call, so draw 0 holds both lines and draw 1 the
    // third.
    EXPECT_TRUE(draws().empty());
    b.SetPaletteColour(9, 255);   // draws first
    EXPECT_EQ(draws().size(), 1u);
    b.AddLine(4, 4, 5, 5);
    b.Flush();
    const auto v0 = vertices_of(dev().draws()[0]);
    // Colours are packed as 0xAARRGGBB. Index 0 is the first end of the red line and index 2 the
    // first end of the green one.
    EXPECT_EQ(v0[0].colour, 0xFFFF0000u);
    EXPECT_EQ(v0[2].colour, 0xFF00FF00u);
    EXPECT_EQ(v0[0].z, 0.01f);
    EXPECT_EQ(v0[0].rhw, 1.0f);
    EXPECT_EQ(vertices_of(dev().draws()[1])[0].colour, 0xFF5454FCu);  // palette 9 = (21, 21, 63) x 4
}

TEST_F(BatchTest, TranslucentRunsPushAndPopTheBlendStates) {
    for (int alpha : {255, 254}) {
        // Runs before the record is cleared, so that any state calls it sends are not counted as
        // the batch's own.
        gfx->ApplyStates();
        dev().clear_record();
        PrimitiveBatch b;
        // Alpha 254 gives 0xFEFFFFFF, the nearest value to opaque, so the pair of cases pins the
        // switch to blending exactly between 254 and 255.
        b.SetColourValue(static_cast<uint32_t>(alpha) << 24 | 0xFFFFFF);
        b.AddTriangle(0, 0, 10, 0, 10, 10);
        b.Flush();
        const bool blended = dev().count("SetRenderState", static_cast<uint32_t>(d3d::RenderState::AlphaBlendEnable)) > 0;
        EXPECT_EQ(blended, alpha == 254) << alpha;
        // One saved entry is the resting depth. A push without its pop would leave two here, and a
        // pop too many would leave none.
        EXPECT_EQ(gfx->rstates[RS_ALPHABLENDENABLE].saved.size(), 1u);  // balanced
    }
}

TEST_F(BatchTest, ClipsPointsAndLinesToTheClipRectangle) {
    g2d_clip_set(10, 10, 100, 50);
    PrimitiveBatch b;
    b.SetClipping(1);
    b.AddPoint(100, 20);  // right is exclusive for points
    b.AddPoint(99, 20);
    b.Flush();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(dev().draws()[0].vertex_count, 1u);
    dev().clear_record();
    b.AddLine(50, 20, 100, 20);   // a line may end on the right edge
    b.AddLine(0, 0, 5, 5);        // wholly outside
    b.AddLine(0, 30, 200, 30);    // cut at both ends
    b.Flush();
    const auto v = vertices_of(dev().draws()[0]);
    // Two lines of two vertices each: the line wholly outside adds nothing to the run.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1].x, 100.0f);
    // The clipper may hand the ends back in either order, so the cut line is checked by its
    // smallest and largest x.
    EXPECT_EQ(std::min(v[2].x, v[3].x), 10.0f);
    EXPECT_EQ(std::max(v[2].x, v[3].x), 100.0f);
}

TEST(LineClip, CutsSegmentsWithIntegerArithmetic) {
    // This test has no fixture and writes the shared clip globals directly, which is why the last
    // line puts the 640 x 480 rectangle back for whatever runs next.
    ClipLeft = 0, ClipTop = 0, ClipRight = 100, ClipBottom = 100;
    // The outside field is the expected return value, and the cx and cy fields are the ends
    // expected in the LineClip globals. For a line that is outside they are only fillers and are
    // not compared.
    struct Case { int x0, y0, x1, y1, outside, cx0, cy0, cx1, cy1; };
    const Case cases[] = {
        {10, 10, 20, 20, 0, 10, 10, 20, 20},      // inside: unchanged
        {-10, 50, 50, 50, 0, 0, 50, 50, 50},      // left edge
        {50, 50, 50, 150, 0, 50, 100, 50, 50},    // first point inside: the stored segment comes back reversed
        {-10, -10, -5, 200, 1, 0, 0, 0, 0},       // both left
        {-50, 0, 50, 200, 0, 0, 100, 0, 100},     // enters through the left edge, leaves through the bottom
    };
    // In the last case y rises by 2 for each x, so the line meets x = 0 at y = 100, which is also
    // the bottom edge. Both ends become (0, 100), and this single point still counts as inside
    // because the edges are inclusive.
    for (const Case& c : cases) {
        EXPECT_EQ(line_clip(c.x0, c.y0, c.x1, c.y1), c.outside) << c.x0 << "," << c.y0;
        if (c.outside) continue;
        EXPECT_EQ(LineClipX0, c.cx0) << c.x0 << "," << c.y0;
        EXPECT_EQ(LineClipY0, c.cy0) << c.x0 << "," << c.y0;
        EXPECT_EQ(LineClipX1, c.cx1) << c.x0 << "," << c.y0;
        EXPECT_EQ(LineClipY1, c.cy1) << c.x0 << "," << c.y0;
    }
    ClipRight = 640, ClipBottom = 480;
}

// --- Palette and gauges ---

TEST(Palette, LoadCopiesTheGamePaletteAndWhitensTheLastEntry) {
    // Two marker values: the first must survive a load that keeps the palette, the second must be
    // overwritten by it.
    palette[3][0] = 1;
    palette[255][1] = 0;
    palette_load(1);  // keep: only entry 255 changes
    EXPECT_EQ(palette[3][0], 1);
    // Palette components run from 0 to 63 and are multiplied by 4, so full white is 63 x 4 = 252 =
    // 0xFC and not 0xFF.
    EXPECT_EQ(palette_argb(255), 0xFFFCFCFCu);
    palette_load(0);
    struct Case { int index; uint32_t argb; };
    const Case cases[] = {{0, 0xFF000000}, {1, 0xFF0000A8}, {6, 0xFFA85400}, {15, 0xFFFCFCFC}, {16, 0xFF000000},
                          {63, 0xFFBCBCBC}, {64, 0xFF280000}, {79, 0xFFFC0000}, {95, 0xFFFCFC00}, {103, 0xFF20B820},
                          {111, 0xFF405890}, {127, 0xFFFCD0B4}, {143, 0xFFECCCBC}, {159, 0xFFFCF8F8}, {160, 0xFF000000},
                          {254, 0xFF000000}, {255, 0xFFFCFCFC}};
    for (const Case& c : cases) EXPECT_EQ(palette_argb(c.index), c.argb) << c.index;
    EXPECT_EQ(palette_argb(9, 0x80), 0x805454FCu);
    EXPECT_EQ(palette_colorref(1), 0x00A80000u);  // 0x00BBGGRR
}

TEST(Gauge, RampsRunBlueWhiteAndRedYellowGreen) {
    const uint32_t* blue = gauge_ramp(0);
    const uint32_t* traffic = gauge_ramp(1);
    // A ramp is indexed 0 to 20. Read as 0xAARRGGBB, ramp 0 gains alpha together with red and
    // green, from 0x40 to 0xE7, while ramp 1 stays opaque.
    EXPECT_EQ(blue[0], 0x404040FFu);
    EXPECT_EQ(blue[20], 0xE7E7E7FFu);
    EXPECT_EQ(traffic[0], 0xFFC01010u);
    EXPECT_EQ(traffic[9], 0xFFEBD910u);
    EXPECT_EQ(traffic[10], 0xFFF0F010u);  // pure yellow
    EXPECT_EQ(traffic[20], 0xFF25F010u);
}

using GaugeTest = HudTest;

TEST_F(GaugeTest, TicksStepsAndNumber) {
    // Value 0: one full tick at x zero, the extra tick beside it, and the number.
    g2d_gauge(200, 100, 101, 110, 0, 0, 1, 0);
    auto v = vertices_of(dev().draws().at(0));
    ASSERT_EQ(v.size(), 6u);  // tick, extra tick, spine
    EXPECT_EQ(v[0].x, 200.0f);
    EXPECT_EQ(v[1].y, 110.0f);
    EXPECT_EQ(v[2].x, 199.0f);
    EXPECT_EQ(v[0].colour, 0xFFC01010u);
    // The queue already holds one entry before the gauge adds its number, so sizes in these tests
    // are one more than the texts drawn, and resize(1) drops just the added ones.
    ASSERT_EQ(TextQueue.size(), 2u);
    EXPECT_EQ(TextQueue.back().text, "0");
    EXPECT_EQ(TextQueue.back().x, 204);
    EXPECT_EQ(TextQueue.back().colour, 0x1010C0u);  // red and blue exchanged
    EXPECT_EQ(TextQueue.back().background, 0x010101u);
    EXPECT_EQ(G2dMode, 1);  // returns in 2D mode
    gfx->FlushText();
    TextQueue.resize(1);

    // Value 100: 21 ticks (one colour run each) and the extra tick past the full end.
    dev().clear_record();
    g2d_gauge(200, 100, 101, 110, 100, 100, 1, 1);
    size_t lines = 0;
    for (const auto& d : dev().draws()) lines += d.vertex_count / 2;
    EXPECT_EQ(dev().draws().size(), 21u);
    EXPECT_EQ(lines, 21u * 2 + 2);  // tick and spine per step, two extra ticks
    const auto last = vertices_of(dev().draws().back());
    EXPECT_EQ(last[0].colour, 0xFF25F010u);
    EXPECT_EQ(last[2].x, 101.0f);  // x zero - L = 100; the extra tick one pixel outside
    EXPECT_EQ(TextQueue.back().text, "100");
    TextQueue.resize(1);
}

// --- Shapes ---

using ShapeTest = HudTest;

TEST_F(ShapeTest, RectangleBottomEdgeRunsOnePixelFurther) {
    g2d_rect(10, 10, 20, 20, 15, 0);
    const auto v = vertices_of(dev().draws().at(0));
    // Four edges of two vertices each; the bottom edge is the second one, at indices 2 and 3.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[2].x, 10.0f);
    EXPECT_EQ(v[3].x, 21.0f);  // (10..21, 20)
    EXPECT_EQ(v[3].y, 20.0f);
}

TEST_F(ShapeTest, PointerBeyondItsLimitsBlinksAtTheLimit) {
    HudBlink = 1;
    // Position 500 lies above the upper limit of 300, so the pointer is held at 300 and shown only
    // while HudBlink is 0.
    g2d_pointer_up(500, 100, 0, 300, 15, 4);
    EXPECT_TRUE(draws().empty());
    HudBlink = 0;
    g2d_pointer_up(500, 100, 0, 300, 15, 4);
    const auto v = vertices_of(dev().draws().at(0));
    ASSERT_EQ(v.size(), 8u);  // 4 x 640 / 640 lines
    EXPECT_EQ(v[0].x, 300.0f);
    EXPECT_EQ(v[7].x, 303.0f);
    EXPECT_EQ(v[7].y, 103.0f);
}

TEST_F(ShapeTest, CircleAndDiscFollowTheMidpointRule) {
    g2d_circle(100, 100, 10, 15, 255);
    auto v = vertices_of(dev().draws().at(0));
    for (const auto& p : v) {
        const double d = std::hypot(p.x - 100.0, p.y - 100.0);
        // Vertices lie on whole pixels, so their distance from the centre can only be close to the
        // radius.
        EXPECT_NEAR(d, 10.0, 0.75) << p.x << "," << p.y;
    }
    dev().clear_record();
    g2d_disc(100, 100, 10, 15, 128);
    v = vertices_of(dev().draws().at(0));
    float top = 1000, bottom = 0;
    for (const auto& p : v) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    EXPECT_EQ(top, 90.0f);
    EXPECT_EQ(bottom, 110.0f);
    EXPECT_EQ(v[0].colour >> 24, 128u);
}

TEST_F(ShapeTest, FilledRectangleIsClampedAndTranslucent) {
    g2d_clip_set(0, 0, 50, 50);
    g2d_rect_fill(40, 40, 10, 80, 0x80FF0000, 1);
    ASSERT_EQ(dev().draws().size(), 3u);  // three fan triangles
    float maxy = 0, maxx = 0;
    for (const auto& d : dev().draws())
        for (const auto& p : vertices_of(d)) maxx = std::max(maxx, p.x), maxy = std::max(maxy, p.y);
    // The bottom, 80, is clamped to the clip edge at 50 and then runs one pixel further, to 51. In
    // x the corners come in reverse order, 40 then 10, and the larger one gives 40 + 1 = 41.
    EXPECT_EQ(maxy, 51.0f);
    EXPECT_EQ(maxx, 41.0f);
    g2d_rect_fill(60, 60, 70, 70, 0x80FF0000, 1);  // outside the clip rectangle
    EXPECT_EQ(dev().draws().size(), 3u);
}

// --- Text ---

using TextTest = HudTest;

TEST_F(TextTest, FontSlotsAreMadeOnFirstUseAndSpacedForMicrogramma) {
    // The count is compared as a difference, so font files added before this test do not matter.
    // The second text uses the same slot and must add none.
    const int added = g2d_font_files_added();
    g2d_text("ONE", 10, 20, 0, 2, 0xFFFFFF, 0x010101);
    g2d_text("TWO", 10, 40, 0, 2, 0xFFFFFF, 0x010101);
    EXPECT_EQ(g2d_font_files_added(), added + 1);
    EXPECT_TRUE(g2d_font_slot(2).created);
    EXPECT_STREQ(g2d_font_slot(2).file, "ARIALBD.TTF");
    EXPECT_EQ(g2d_font_slot(2).height, 12);
    EXPECT_EQ(g2d_font_slot(2).width, 4);
    g2d_text("WIDE", 0, 0, 8, 0, 0xFFFFFF, 0x010101);
    ASSERT_EQ(TextQueue.size(), 4u);
    EXPECT_EQ(TextQueue[1].flags & 0x200, 0);
    // Slot 0 adds 0x200 to the caller's flags, 8 | 0x200 = 0x208, while the text in slot 2 above
    // must not have that bit.
    EXPECT_EQ(TextQueue[3].flags, 0x208);
    EXPECT_TRUE(TextQueue[3].clip);
    EXPECT_EQ(TextQueue[3].clipRight, 640);
    TextQueue.resize(1);
}

TEST_F(TextTest, PaletteColoursAndBackgrounds) {
    // The last argument packs two palette indices: the text colour in the low 16 bits and the
    // background in the high 16 bits. A high half of 0 selects the 0x010101 background and not
    // palette entry 0.
    g2d_text_palette("A", 0, 0, 0, 3, 0x0000000F);
    g2d_text_palette("B", 0, 0, 0, 3, 0x0001000F);
    ASSERT_EQ(TextQueue.size(), 3u);
    EXPECT_EQ(TextQueue[1].colour, 0xFCFCFCu);
    EXPECT_EQ(TextQueue[1].background, 0x010101u);
    EXPECT_EQ(TextQueue[2].background, 0xA80000u);  // entry 1 (0, 0, 168) as 0x00BBGGRR
    TextQueue.resize(1);
}

TEST_F(TextTest, WidthIsMeasuredOnTheTargetOrTenPerCharacter) {
    EXPECT_EQ(g2d_text_width("HELLO"), 5 * d3d::kNullTextCellWidth);
    // The cast relies on the fixture's target being a Null surface. Once its text context fails,
    // the width falls back to ten per character: 12 characters, the space included, give 120.
    static_cast<d3d::NullSurface*>(gfx->pddsTarget)->set_text_context_fails(true);
    EXPECT_EQ(g2d_text_width("TWELVE CHARS"), 120);
    hud_host_set(nullptr, 640, 480);
    EXPECT_EQ(g2d_text_width("ABC"), 30);
}

}  // namespace
