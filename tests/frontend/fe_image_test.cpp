// Screen images, aligned text and the tooltip.
#include "fe_fixture.h"

namespace {

using fetest::FrontEndTest;

// Helpers shared by the image tests. An image keeps three bytes a pixel, blue first, with the
// lowest picture row at the start of the buffer; pixel() and filled() both depend on that layout.
class ScreenImageTest : public FrontEndTest {
protected:
    // Loads a BMP given as bytes through a library of its own.
    ScreenImage load(const std::vector<uint8_t>& bmp) {
        // The library is destroyed when this returns, so the returned image has to own its pixels.
        testsupport::FolderLibrary lib({{"pic.bmp", bmp}});
        ScreenImage im;
        res_bitmap_load(lib.handle(), "pic.bmp", im);
        return im;
    }
    // The 0xRRGGBB of picture row r, column c of an image (rows counted from the top).
    static uint32_t pixel(const ScreenImage& im, int r, int c) {
        // Turns a row counted from the top into a buffer offset. In an image of 3 rows and 4
        // columns, row 0, column 3 is pixel (3 - 1 - 0) * 4 + 3 = 11, so its blue is byte 33, its
        // green 34 and its red 35.
        const size_t at = (static_cast<size_t>(im.rows - 1 - r) * im.columns + c) * 3;
        return uint32_t{im.pixels[at + 2]} << 16 | uint32_t{im.pixels[at + 1]} << 8 | im.pixels[at];
    }
    static ScreenImage filled(int rows, int columns, uint32_t rgb) {
        ScreenImage im;
        image_create(im, nullptr, rows, columns);
        // Needs image_create to have sized the buffer already, since the loop runs over its length
        // in whole triples; 0x102030 is stored as 0x30, 0x20, 0x10.
        for (size_t i = 0; i < im.pixels.size(); i += 3) {
            im.pixels[i] = rgb & 255;
            im.pixels[i + 1] = rgb >> 8 & 255;
            im.pixels[i + 2] = rgb >> 16 & 255;
        }
        return im;
    }
};

TEST_F(ScreenImageTest, BitmapIsStoredBottomRowFirstAndDrawnByItsTopLeftCorner) {
    // Row y of the picture has red y * 40, column x blue x * 40.
    const ScreenImage im = load(fetest::bmp_of(4, 3, [](int x, int y) { return uint32_t(y * 40) << 16 | uint32_t(x * 40 + 10); }));
    ASSERT_EQ(im.rows, 3);
    ASSERT_EQ(im.columns, 4);
    ASSERT_EQ(im.pixels.size(), 4u * 3u * 3u);
    // Buffer row 0 is the lowest picture row (red 80).
    EXPECT_EQ(im.pixels[2], 80);
    // Picture row 0 has red 0, and column 3 has blue 3 * 40 + 10 = 130.
    EXPECT_EQ(pixel(im, 0, 3), 0x00000000u | 130u);
    // DrawImage takes the row first and the column second, while rgb_at takes x and then y, so
    // this corner is read back as (200, 100).
    DrawImage(im, 100, 200, false);
    EXPECT_EQ(rgb_at(200, 100), 0x00000Au);         // top-left
    EXPECT_EQ(rgb_at(203, 102), (80u << 16) | 130u);  // bottom-right
    EXPECT_EQ(rgb_at(200, 103), 0u);                  // nothing below
}

TEST_F(ScreenImageTest, KeyedDrawLeavesBlackTransparent) {
    const ScreenImage im = load(fetest::bmp_of(3, 1, [](int x, int) { return x == 1 ? 0u : 0xFF0000u; }));
    set_colour_rgb(0, 0, 255);
    // The blue ground tells a skipped pixel from one drawn in black; on a blank page both would
    // read 0.
    plat::kit2d().fill_rect(0, 10, 0, 10);
    DrawImage(im, 5, 5, true);
    EXPECT_EQ(rgb_at(5, 5), 0xFF0000u);
    EXPECT_EQ(rgb_at(6, 5), 0x0000FFu);  // black pixel skipped
    DrawImage(im, 5, 5, false);
    EXPECT_EQ(rgb_at(6, 5), 0u);
}

TEST_F(ScreenImageTest, MissingPictureIsFatalAndNamesTheFile) {
    testsupport::FolderLibrary lib({{"other.bmp", fetest::solid_bmp(1, 1, 1)}});
    ScreenImage im;
    const GameExit e = testsupport::expect_game_exit([&] { res_bitmap_load(lib.handle(), "gone.bmp", im); });
    EXPECT_EQ(e.exit_code, -1);
    EXPECT_NE(e.message.find("Could not find gone.bmp"), std::string::npos);
}

TEST_F(ScreenImageTest, UndecodablePictureLeavesAnEmptyImageThatDrawsNothing) {
    // The entry exists and starts with the BMP letters but ends long before a full header, so
    // loading returns normally instead of ending the game as a missing entry does.
    const ScreenImage im = load({'B', 'M', 1, 2, 3});
    EXPECT_TRUE(im.empty());
    EXPECT_EQ(im.rows, 0);
    // Nothing is asserted about these two calls; they have to return normally, even though the
    // second asks for 5x5 pixels of an image that has none.
    DrawImage(im, 0, 0, false);
    image_draw_part(im, 0, 0, 5, 5, 0, 0, false);
}

TEST_F(ScreenImageTest, BlitClipsAtEveryEdge) {
    struct Case {
        const char* what;
        int src_row, src_col, rows, cols, dst_row, dst_col;
        int red_cells;  // destination cells that became red
    };
    // A negative source start moves to 0 and keeps the full 2x2 size, giving 4 cells. A negative
    // destination start shortens the copy instead: 3x3 at row -2, column -1 leaves 1 row and 2
    // columns, so 2 cells. A 4x4 copy to row 4, column 4 of the 6x6 image keeps 2x2.
    const Case cases[] = {
        {"inside", 0, 0, 2, 2, 1, 1, 4},
        {"source past its edge is cut", 2, 2, 5, 5, 0, 0, 4},      // 4x4 source: 2x2 remain
        {"negative source start becomes 0", -3, -3, 2, 2, 0, 0, 4},
        {"negative destination loses the part off the image", 0, 0, 3, 3, -2, -1, 2},
        {"destination start outside", 0, 0, 2, 2, 10, 0, 0},
        {"cut at the destination edge", 0, 0, 4, 4, 4, 4, 4},
        {"nothing left", 0, 0, 0, 3, 0, 0, 0},
    };
    const ScreenImage src = filled(4, 4, 0xFF0000);
    for (const Case& c : cases) {
        // A fresh destination for each case keeps the red cells of an earlier blit out of the
        // count.
        ScreenImage dst = filled(6, 6, 0x000010);
        BlitImage(dst, src, c.src_row, c.src_col, c.rows, c.cols, c.dst_row, c.dst_col, false);
        int red = 0;
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 6; ++col) red += pixel(dst, r, col) == 0xFF0000u;
        EXPECT_EQ(red, c.red_cells) << c.what;
    }
}

TEST_F(ScreenImageTest, KeyedBlitSkipsBlackAndCutPartIsCopied) {
    ScreenImage src = filled(2, 2, 0x00FF00);
    src.pixels[0] = src.pixels[1] = src.pixels[2] = 0;  // bottom-left black
    ScreenImage dst = filled(2, 2, 0x0000FF);
    BlitImage(dst, src, 0, 0, 2, 2, 0, 0, true);
    EXPECT_EQ(pixel(dst, 1, 0), 0x0000FFu);
    EXPECT_EQ(pixel(dst, 0, 0), 0x00FF00u);
    ScreenImage part;
    // The start row counts from the top: row 1 is the lower row, with the blue pixel the keyed
    // blit left alone and the green one it copied.
    image_cut(dst, part, 1, 0, 1, 2);
    ASSERT_EQ(part.rows, 1);
    EXPECT_EQ(pixel(part, 0, 0), 0x0000FFu);
    EXPECT_EQ(pixel(part, 0, 1), 0x00FF00u);
}

TEST_F(ScreenImageTest, GrabWithCapacityReusesTheBufferOrFails) {
    set_colour_rgb(9, 8, 7);
    plat::kit2d().fill_rect(0, 639, 0, 479);
    ScreenImage im;
    ASSERT_EQ(GrabScreenRect(im, 10, 10, 4, 4, 0), 1);
    EXPECT_EQ(pixel(im, 3, 3), 0x090807u);
    // A last argument other than 0 is the room available in bytes. The 4x4 grab took 48, so 5x5
    // with 75 is refused, while the 2x2 below needs only 12.
    EXPECT_EQ(GrabScreenRect(im, 0, 0, 5, 5, im.pixels.size()), 0);  // 5x5 needs more
    EXPECT_EQ(GrabScreenRect(im, 0, 0, 2, 2, im.pixels.size()), 1);
    EXPECT_EQ(im.rows, 2);
}

TEST_F(ScreenImageTest, ColourReplaceForms) {
    const ScreenImage src = filled(1, 2, 0x102030);
    image_replace_colour_draw(src, plat::kit2d().colour_from_rgb(0x10, 0x20, 0x30), plat::kit2d().colour_from_rgb(1, 2, 3), 0, 0);
    EXPECT_EQ(rgb_at(0, 0), 0x010203u);
    ScreenImage dst = filled(1, 2, 0);
    // Matches single bytes, not whole colours: in 0x102030 only the middle byte equals 0x20, so
    // red and blue stay and the result is 0x109930.
    image_replace_byte_blit(dst, src, 0x20, 0x99, 0, 0);
    EXPECT_EQ(pixel(dst, 0, 1), 0x109930u);
}

using TextTest = FrontEndTest;

TEST_F(TextTest, AlignmentMovesTheStartColumn) {
    // "abc" is 18 wide, "abi" 15 (odd).
    EXPECT_EQ(aligned_column(100, kAlignLeft, "abc"), 100);
    // The column given is the one just past the text: 100 - 18 = 82. Centring takes off half the
    // width, 100 - 9 = 91.
    EXPECT_EQ(aligned_column(100, kAlignRight, "abc"), 82);
    EXPECT_EQ(aligned_column(100, kAlignCentre, "abc"), 91);
    EXPECT_EQ(aligned_column(100, kAlignCentre, "abi"), 93);  // 15 / 2 = 7: half a pixel further left
}

TEST_F(TextTest, FittingKeepsTheWholeCharactersThatFitTheWidth) {
    // Characters are 6 wide, 'i' 3: "abc" 18, "abi" 15.
    const struct {
        const char* text;
        int width;
        const char* shown;
    } cases[] = {{"abc", 18, "abc"}, {"abc", 17, "ab"}, {"abi", 15, "abi"}, {"abcd", 13, "ab"},
                 {"abc", 5, ""}, {"", 10, ""}, {"abc", -1, ""}};
    // An exact fit counts as fitting. "abcd" in 13 keeps two characters, since 12 fits and 18 does
    // not; a width below the first character, or a negative one, gives an empty text.
    for (const auto& c : cases) EXPECT_EQ(text_fitting(c.text, c.width), c.shown) << c.text << " in " << c.width;
}

TEST_F(TextTest, DrawTextPutsTheTopAtTheRowAndRestoresJustification) {
    auto& kit = plat::kit2d();
    // Left in force, this setting would put the text above the row, so the pixel checks need
    // DrawText to use its own and the last two checks need it to put this one back.
    kit.set_justify(plat::HJustify::Right, plat::VJustify::Bottom);
    set_colour_rgb(255, 255, 255);
    DrawText(50, 100, kAlignRight, "ab");  // 12 wide: columns 88..99
    EXPECT_EQ(rgb_at(88, 50), 0xFFFFFFu);
    EXPECT_EQ(rgb_at(87, 50), 0u);
    EXPECT_EQ(rgb_at(88, 49), 0u);
    EXPECT_EQ(rgb_at(98, 61), 0xFFFFFFu);  // the glyph's 12th row
    EXPECT_EQ(rgb_at(100, 55), 0u);
    EXPECT_EQ(kit.hjustify(), plat::HJustify::Right);
    EXPECT_EQ(kit.vjustify(), plat::VJustify::Bottom);
}

TEST_F(TextTest, TooltipRestoresTheBackgroundWhenReplacedForcedOrAfter91Ticks) {
    set_colour_rgb(0, 0, 80);
    // A ground that is not black shows that the saved pixels come back, rather than the area
    // merely being cleared.
    plat::kit2d().fill_rect(0, 639, 0, 479);
    set_colour_rgb(255, 255, 0);
    ShowTooltip(20, 30, "tip");
    EXPECT_EQ(rgb_at(30, 20), 0xFFFF00u);
    ShowTooltip(100, 100, "x");  // the first is gone
    EXPECT_EQ(rgb_at(30, 20), 0x000050u);
    // A tick is 32 ms here, so this is 2880 ms; the further 32 ms below make the 91st tick, at
    // which the tooltip goes.
    clock_.advance(90 * 32);
    tooltip_expire(false, true);
    EXPECT_TRUE(tooltip_showing()) << "90 ticks are not enough";
    clock_.advance(32);
    tooltip_expire(false, true);
    EXPECT_FALSE(tooltip_showing());
    EXPECT_EQ(rgb_at(100, 100), 0x000050u);
    ShowTooltip(200, 200, "y");
    // The first argument forces removal, so no clock time has to pass.
    tooltip_expire(true, true);
    EXPECT_FALSE(tooltip_showing());
    EXPECT_EQ(rgb_at(200, 200), 0x000050u);
}

TEST_F(TextTest, FontLoadingKeepsTheFileOrFailsClearly) {
    testsupport::FolderLibrary lib({{"good.fgf", fetest::test_font_bytes()}, {"bad.fgf", std::vector<uint8_t>{1, 2, 3}}});
    FontRecord good, bad;
    EXPECT_EQ(res_font_load("good.fgf", lib.handle(), good), 1);
    EXPECT_GT(good.handle, 0);
    {
        // A damaged font is named with the reason on standard error and in the game log.
        testsupport::CapturedLog log(1);
        // Capturing must start before the load and end with GetCapturedStderr, or the message
        // would be missed.
        testing::internal::CaptureStderr();
        EXPECT_EQ(res_font_load("bad.fgf", lib.handle(), bad), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("bad.fgf: font file too short for its header\n"), std::string::npos) << err;
        EXPECT_TRUE(log.has("bad.fgf: font file too short for its header\n")) << log.text();
    }
    EXPECT_TRUE(bad.data.empty());
    const GameExit e = testsupport::expect_game_exit([&] { FontRecord f; res_font_load("none.fgf", lib.handle(), f); });
    EXPECT_NE(e.message.find("Could not find none.fgf"), std::string::npos);
    FreeFont(good);
    EXPECT_EQ(good.handle, 0);
}

TEST_F(ScreenImageTest, PanelSlideOfA640WideImageTakes320Ms) {
    const ScreenImage out = filled(10, 640, 0xFF0000);
    const ScreenImage in = filled(10, 640, 0x00FF00);
    // Each mouse read of the slide moves the clock by 8 ms.
    frontend_input().read_mouse = [this](int& r, int& c, int& b) {
        // The slide is timed by the clock, so each read has to move it for the slide to reach its
        // end.
        r = c = b = 0;
        clock_.advance(8);
    };
    const int64_t start = plat::clock_ms();
    PanelSlide(out, in, 100, 0, 1);
    // The first frame shows at once; the frames go on until 320 ms have passed since it (its own
    // read included), then the final frame reads once more.
    EXPECT_EQ(plat::clock_ms() - start, 8 + 320 + 8);
    // Opposite corners of the 640 by 10 strip at row 100 both show the incoming picture, so the
    // final frame covers it fully.
    EXPECT_EQ(rgb_at(0, 100), 0x00FF00u);
    EXPECT_EQ(rgb_at(639, 109), 0x00FF00u);
}

}  // namespace
