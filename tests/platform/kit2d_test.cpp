/*
 * Checks the Kit2d drawing kit by drawing small scenes and reading the pixels back. Most drawing
 * goes to the one buffer that is open, with a current colour, position and font held in the kit,
 * so a test sets these before it draws. Colours are 0xRRGGBB on a 24-bit display, images are
 * stored bottom row first, and (0, 0) is the top left pixel. Further tests cover the BMP and FGF
 * file formats, the mapping of the mouse onto the page, the key queue and the mkfgf program, which
 * is run through the shell.
 */
#include "platform/kit2d.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "platform/file_open.h"
#include "platform/image/bmp.h"
#include "platform/kit2d/fgf.h"
#include "platform/kit2d/fontgen.h"
#include "support/odd_files.h"
#include "support/support.h"

using plat::HJustify;
using plat::Kit2d;
using plat::VJustify;

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
// The tests that generate a font read this file from the system, so they need it installed.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A kit with one active buffer of the given size (24-bit display and buffer).
struct Canvas {
    // The kit has to stay declared before the handle: members are built in this order, and the
    // handle's initialiser already allocates from the kit.
    Kit2d kit;
    int handle;
    Canvas(int w, int h) : handle(kit.vb_alloc(w, h)) { EXPECT_TRUE(kit.vb_open(handle)); }
    // A pixel outside the buffer reads as -1, which becomes 0xFFFFFFFF here and so cannot be
    // mistaken for black or white.
    uint32_t at(int x, int y) const { return static_cast<uint32_t>(kit.read_pixel(x, y)); }
    void colour(uint32_t rgb) { kit.set_colour(kit.colour_from_rgb(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)); }
    // The set of (x, y) pixels that are not black.
    std::set<std::pair<int, int>> lit() const {
        // The size comes from this canvas's handle, but the pixels come from whichever buffer is
        // open. If a test opens another buffer, it must open this one again before calling lit.
        // Black drawing does not show in the result.
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < kit.vb_height(handle); ++y)
            for (int x = 0; x < kit.vb_width(handle); ++x)
                if (at(x, y) != 0) s.insert({x, y});
        return s;
    }
};

// A 24-bit image (bottom row first) from rows given top row first.
std::vector<uint8_t> image24(const std::vector<std::vector<uint32_t>>& rows_top_first) {
    // Rows are walked backwards and each colour is written blue, green, red, without padding at
    // the end of a row. kRed becomes the bytes 0, 0, 0xFF.
    std::vector<uint8_t> out;
    for (auto r = rows_top_first.rbegin(); r != rows_top_first.rend(); ++r)
        for (uint32_t c : *r) out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    return out;
}

}  // namespace

// --- Colours, display and buffers ----------------------------------------------------------------

TEST(Kit2dColour, ValuesFollowTheDisplayDepth) {
    // Colour values and image sizes depend on the display depth. The same kit is switched from 24
    // to 32 and then to 16 bits to show what changes with it.
    Kit2d kit;
    EXPECT_EQ(kit.display_bits(), 24);
    EXPECT_EQ(kit.colour_from_rgb(0x12, 0x34, 0x56), 0x123456u);
    EXPECT_EQ(kit.colour_from_rgb(300, -5, 255), 0xFF00FFu);  // clamped
    // 5 x 3 pixels of 3 bytes make 45. Rows are packed, so there is no rounding of the 15-byte row
    // to 16.
    EXPECT_EQ(kit.image_size(5, 3), 45u);
    EXPECT_EQ(kit.image_size(0, 3), 0u);

    EXPECT_FALSE(kit.set_display_bits(8));
    ASSERT_TRUE(kit.set_display_bits(32));  // a desktop of 32 bits: 3-byte image pixels
    EXPECT_EQ(kit.image_size(5, 3), 45u);
    EXPECT_EQ(kit.colour_from_rgb(0x12, 0x34, 0x56), 0x123456u);
    ASSERT_TRUE(kit.set_display_bits(16));
    // With 16 bits the colour is packed as 5 bits of red, 6 of green and 5 of blue, so full red is
    // 31 << 11 = 0xF800.
    EXPECT_EQ(kit.colour_from_rgb(255, 0, 0), 0xF800u);
    EXPECT_EQ(kit.colour_from_rgb(0, 255, 0), 0x07E0u);
    EXPECT_EQ(kit.colour_from_rgb(0, 0, 255), 0x001Fu);
    // On the way back the 5 bits are stretched to the full range: 31 becomes 255, not 248.
    EXPECT_EQ(kit.rgb_of(0xF800), 0xFF0000u);
    // Two bytes a pixel now: 5 x 3 x 2.
    EXPECT_EQ(kit.image_size(5, 3), 30u);
}

// Fills the buffer table, frees a slot and takes it again. Impossible sizes and a full table give
// different error codes, so a caller can tell them apart.
TEST(Kit2dBuffers, TableHandlesDepthAndErrors) {
    Kit2d kit;
    EXPECT_EQ(kit.vb_alloc(0, 10), plat::kVbNoMemory);
    EXPECT_EQ(kit.vb_alloc(10, -1), plat::kVbNoMemory);
    EXPECT_EQ(kit.vb_alloc(100000, 10), plat::kVbNoMemory);
    std::vector<int> handles;
    // Handles are given out from 0 upwards, so the last one is the table size less one.
    for (int i = 0; i < plat::kMaxVirtualBuffers; ++i) handles.push_back(kit.vb_alloc(2, 2));
    EXPECT_EQ(handles.front(), 0);
    EXPECT_EQ(handles.back(), plat::kMaxVirtualBuffers - 1);
    EXPECT_EQ(kit.vb_alloc(2, 2), plat::kVbTableFull);
    ASSERT_TRUE(kit.vb_free(5));
    EXPECT_FALSE(kit.vb_free(5));
    EXPECT_FALSE(kit.vb_open(5));
    // The depth applies to buffers allocated afterwards: buffer 5 gets 16 bits while buffer 4
    // keeps its 24. The refused 8 must leave the 16 in force.
    ASSERT_TRUE(kit.set_vb_bits(16));
    EXPECT_FALSE(kit.set_vb_bits(8));
    EXPECT_EQ(kit.vb_alloc(3, 4), 5);  // the freed slot
    EXPECT_EQ(kit.vb_bits(5), 16);
    EXPECT_EQ(kit.vb_bits(4), 24);
    EXPECT_EQ(kit.vb_width(5), 3);
    EXPECT_EQ(kit.vb_height(5), 4);
    // A handle that was never allocated has a width of 0.
    EXPECT_EQ(kit.vb_width(99), 0);

    // Freeing the active buffer leaves drawing harmless.
    ASSERT_TRUE(kit.vb_open(4));
    // Afterwards no buffer is active, the handle is -1, drawing does nothing and reading gives -1
    // even for (0, 0).
    kit.vb_free(4);
    EXPECT_EQ(kit.vb_active(), -1);
    kit.fill_rect(0, 10, 0, 10);
    kit.line(0, 0, 5, 5);
    EXPECT_EQ(kit.read_pixel(0, 0), -1);
}

// The buffer has 16 bits but the display still has 24, so a colour loses its low bits when stored
// and is read back as a 24-bit value.
TEST(Kit2dBuffers, SixteenBitBufferKeepsFiveSixFiveBits) {
    Kit2d kit;
    kit.set_vb_bits(16);
    int h = kit.vb_alloc(2, 1);
    kit.vb_open(h);
    kit.set_colour(kit.colour_from_rgb(13, 7, 200));
    kit.put_pixel(0, 0);
    // 13 -> 5 bits 1 -> 8; 7 -> 6 bits 1 -> 4; 200 -> 5 bits 25 -> 206
    EXPECT_EQ(kit.read_pixel(0, 0), 0x0804CE);
    // A black pixel inside reads 0 and a place outside reads -1, so the two can be told apart.
    EXPECT_EQ(kit.read_pixel(1, 0), 0);
    EXPECT_EQ(kit.read_pixel(2, 0), -1);
    EXPECT_EQ(kit.read_pixel(0, -1), -1);
}

// The page is a buffer like the others, but it can also be viewed as rows of blue, green, red and
// alpha bytes for showing on the screen. Without a page the view's pointer is null.
TEST(Kit2dPage, ViewIsTopDownBgraOfThePageBuffer) {
    Kit2d kit;
    EXPECT_EQ(kit.page_view().bgra, nullptr);
    int page = kit.open_page();
    ASSERT_GE(page, 0);
    EXPECT_EQ(kit.vb_active(), page);
    kit.set_colour(kit.colour_from_rgb(10, 20, 30));
    kit.put_pixel(3, 2);
    plat::PageView v = kit.page_view();
    ASSERT_NE(v.bgra, nullptr);
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.height, 480);
    EXPECT_EQ(v.pitch, 640u * 4);
    // Row 2 counted from the top, pixel 3, at 4 bytes a pixel: 2 x 2560 + 12 bytes from the start.
    const uint8_t* p = v.bgra + 2 * v.pitch + 3 * 4;
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(v.bgra[3], 255);  // black pixels are opaque too
    EXPECT_EQ(v.bgra[0], 0);

    // Drawing into another buffer leaves the page alone; freeing the page hides it.
    int other = kit.vb_alloc(4, 4);
    kit.vb_open(other);
    kit.fill_page();
    // The first byte is the blue of pixel (0, 0). It would be 30 if the fill had reached the page
    // instead of the open buffer.
    EXPECT_EQ(kit.page_view().bgra[0], 0);
    kit.vb_free(page);
    EXPECT_EQ(kit.page_view().bgra, nullptr);
}

// --- Fills, outlines and lines ------------------------------------------------------------------

TEST(Kit2dDraw, FillsAndOutlinesAreClippedAndInclusive) {
    // Edges are given as both x values and then both y values, and they belong to the rectangle.
    // Swapped edges mean the same rectangle, and parts outside the 5 x 4 buffer are dropped.
    struct Case {
        const char* name;
        bool outline;
        int min_x, max_x, min_y, max_y;
        std::set<std::pair<int, int>> want;
    };
    const std::vector<Case> cases = {
        {"inside", false, 1, 2, 1, 2, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {"swapped edges", false, 2, 1, 2, 1, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {"off the top left", false, -100, 0, -3, 1, {{0, 0}, {0, 1}}},
        {"off the bottom right", false, 4, 1000, 3, 1000, {{4, 3}}},
        {"outside", false, 10, 20, 0, 3, {}},
        {"outline", true, 0, 2, 0, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {"clipped outline", true, 3, 7, -1, 1, {{3, 1}, {4, 1}, {3, 0}}},
    };
    // The clipped outline spans x 3 to 7 and y -1 to 1, so its left and bottom edges show. Pixel
    // (4, 0) stays dark: clipping must not draw a new edge along the buffer's border.
    for (const Case& c : cases) {
        Canvas cv(5, 4);
        cv.colour(kGreen);
        if (c.outline)
            cv.kit.outline_rect(c.min_x, c.max_x, c.min_y, c.max_y);
        else
            cv.kit.fill_rect(c.min_x, c.max_x, c.min_y, c.max_y);
        EXPECT_EQ(cv.lit(), c.want) << c.name;
        // The set comparison finds the right places in whatever colour; this confirms that the
        // colour is green.
        for (auto [x, y] : c.want) EXPECT_EQ(cv.at(x, y), kGreen) << c.name;
    }
}

TEST(Kit2dDraw, PageFillAndErase) {
    Canvas cv(3, 2);
    cv.colour(kBlue);
    cv.kit.fill_page();
    EXPECT_EQ(cv.lit().size(), 6u);
    EXPECT_EQ(cv.at(2, 1), kBlue);
    // Erasing clears to black even though blue is still the current colour.
    cv.kit.erase();
    EXPECT_TRUE(cv.lit().empty());
}

TEST(Kit2dDraw, LinesMatchTheUnclippedLineInsideTheBuffer) {
    // A clipped line lights exactly the pixels of the full line that lie inside.
    Canvas full(40, 40), clipped(10, 10);
    full.colour(kWhite);
    clipped.colour(kWhite);
    full.kit.line(5, 2, 35, 19);
    // The same line moved by (-15, -5), so the small buffer acts as a window on the big one with
    // its corner at (15, 5). A clipper that simply restarted the line at the border could round
    // differently and miss some of these pixels.
    clipped.kit.line(5 - 15, 2 - 5, 35 - 15, 19 - 5);
    std::set<std::pair<int, int>> want;
    for (auto [x, y] : full.lit())
        if (x - 15 >= 0 && x - 15 < 10 && y - 5 >= 0 && y - 5 < 10) want.insert({x - 15, y - 5});
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(clipped.lit(), want);
    // Both ends are drawn, and the line is unbroken (one pixel per column for a flat line).
    EXPECT_EQ(full.at(5, 2), kWhite);
    EXPECT_EQ(full.at(35, 19), kWhite);
    // From x = 5 to x = 35 there are 35 - 5 + 1 = 31 columns.
    EXPECT_EQ(full.lit().size(), 31u);
}

TEST(Kit2dDraw, LineCasesAndDrawTo) {
    Canvas cv(6, 6);
    cv.colour(kRed);
    cv.kit.line(-3, -3, 10, 10);  // the diagonal, both ends outside
    std::set<std::pair<int, int>> diag;
    for (int i = 0; i < 6; ++i) diag.insert({i, i});
    EXPECT_EQ(cv.lit(), diag);

    cv.kit.erase();
    // The distance between these ends does not fit in an int, so it must not be computed from them
    // as they stand.
    cv.kit.line(INT_MIN, 2, INT_MAX, 2);  // far ends are clamped, not walked for ever
    EXPECT_EQ(cv.lit().size(), 6u);
    cv.kit.erase();
    cv.kit.line(100, -5, 100, 50);  // entirely outside
    EXPECT_TRUE(cv.lit().empty());
    cv.kit.line(4, 4, 4, 4);  // a single point
    EXPECT_EQ(cv.lit(), (std::set<std::pair<int, int>>{{4, 4}}));

    cv.kit.erase();
    // draw_to starts at the current position and leaves it at the new end, so the second call
    // continues from (2, 5) and the corner joins both strokes.
    cv.kit.move_to(0, 5);
    cv.kit.draw_to(2, 5);
    cv.kit.draw_to(2, 3);
    EXPECT_EQ(cv.kit.pos_x(), 2);
    EXPECT_EQ(cv.kit.pos_y(), 3);
    EXPECT_EQ(cv.lit(), (std::set<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}, {2, 4}, {2, 3}}));
}

// --- Images -------------------------------------------------------------------------------------

TEST(Kit2dImage, PutsByLowerLeftCornerKeyedAndOpaque) {
    // 3 x 2 image: top row red, black, green; bottom row blue, white, red.
    auto img = image24({{kRed, 0, kGreen}, {kBlue, kWhite, kRed}});
    // 3 x 2 pixels of 3 bytes, without row padding.
    ASSERT_EQ(img.size(), 18u);
    // The first stored pixel is the bottom-left one.
    EXPECT_EQ(img[0], 0xFF);  // blue's blue byte
    for (bool keyed : {false, true}) {
        Canvas cv(6, 5);
        cv.colour(0x808080);
        // The grey ground shows whether a black image pixel was written or skipped. On a black
        // ground the two cases would look the same.
        cv.kit.fill_page();
        cv.kit.move_to(2, 3);  // lower-left corner: the image covers columns 2..4, rows 2..3
        cv.kit.put_image(img, 3, 2, keyed);
        // The top row lands on y = 2 and the bottom row on y = 3. At (3, 2) the image is black, so
        // a keyed put leaves the grey there and an opaque one writes 0.
        EXPECT_EQ(cv.at(2, 2), kRed);
        EXPECT_EQ(cv.at(3, 2), keyed ? 0x808080u : 0u) << "keyed " << keyed;
        EXPECT_EQ(cv.at(4, 2), kGreen);
        EXPECT_EQ(cv.at(2, 3), kBlue);
        EXPECT_EQ(cv.at(3, 3), kWhite);
        EXPECT_EQ(cv.at(4, 3), kRed);
        // The neighbours on all four sides must still be grey, so the image did not spill over its
        // rectangle.
        EXPECT_EQ(cv.at(1, 2), 0x808080u);
        EXPECT_EQ(cv.at(2, 1), 0x808080u);
        EXPECT_EQ(cv.at(2, 4), 0x808080u);
        EXPECT_EQ(cv.at(5, 3), 0x808080u);
        EXPECT_EQ(cv.kit.pos_x(), 2);  // the position does not move
    }
}

TEST(Kit2dImage, PutIsClippedAndShortImagesAreRefused) {
    auto img = image24({{kRed, kGreen, kBlue}, {kWhite, kRed, kGreen}});
    Canvas cv(3, 3);
    cv.kit.move_to(-1, 0);  // columns -1..1, rows -1..0: only the bottom row's last two land
    cv.kit.put_image(img, 3, 2, false);
    EXPECT_EQ(cv.lit(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}}));
    // The bottom row is white, red, green on columns -1 to 1. White falls off the left, so red
    // must land on column 0; clipping has to skip the image's own pixels too.
    EXPECT_EQ(cv.at(0, 0), kRed);
    EXPECT_EQ(cv.at(1, 0), kGreen);

    cv.kit.erase();
    cv.kit.move_to(0, 2);
    // 17 bytes is one short of the 18 needed, and a width of 0 holds no picture. Both are refused
    // as a whole, with no partial drawing.
    cv.kit.put_image(std::span(img).first(17), 3, 2, false);
    cv.kit.put_image(img, 0, 2, false);
    EXPECT_TRUE(cv.lit().empty());
}

TEST(Kit2dImage, GetImageRoundTripsBottomRowFirst) {
    Canvas cv(4, 4);
    cv.colour(kRed);
    // The position names the block's lower left corner, so a 2 x 2 grab at (1, 3) covers columns 1
    // to 2 and rows 2 to 3.
    cv.kit.put_pixel(1, 3);  // bottom-left of the grabbed 2 x 2 block
    cv.colour(kGreen);
    cv.kit.put_pixel(2, 2);  // its top-right
    cv.kit.move_to(1, 3);
    std::vector<uint8_t> img(cv.kit.image_size(2, 2));
    ASSERT_TRUE(cv.kit.get_image(img, 2, 2));
    EXPECT_EQ(img, image24({{0, kGreen}, {kRed, 0}}));
    // The grab needs 2 x 2 x 3 = 12 bytes, and 11 must be refused.
    EXPECT_FALSE(cv.kit.get_image(std::span(img).first(11), 2, 2));
    Kit2d no_buffer;
    // The span is large enough here, so the missing buffer is the reason for the refusal.
    EXPECT_FALSE(no_buffer.get_image(img, 2, 2));

    // Outside pixels come back black; putting the grab back elsewhere reproduces the block.
    cv.kit.move_to(3, 0);
    // Covers columns 3 to 4 and rows -1 to 0, mostly outside. The vector still held red and green,
    // so getting zeros shows that outside pixels are written as black and not left as they were.
    ASSERT_TRUE(cv.kit.get_image(img, 2, 2));
    EXPECT_EQ(img, image24({{0, 0}, {0, 0}}));
    cv.kit.move_to(1, 3);
    cv.kit.get_image(img, 2, 2);
    cv.kit.move_to(0, 1);
    cv.kit.put_image(img, 2, 2, true);
    // With the lower left corner at (0, 1), red lands there and green one up and one to the right.
    EXPECT_EQ(cv.at(0, 1), kRed);
    EXPECT_EQ(cv.at(1, 0), kGreen);
}

// Display and buffer both have 16 bits here, so a pixel takes two bytes and read_pixel gives the
// packed value unchanged.
TEST(Kit2dImage, SixteenBitImagesUseTwoBytesAndKeyBlack) {
    Kit2d kit;
    kit.set_display_bits(16);
    kit.set_vb_bits(16);
    int h = kit.vb_alloc(2, 1);
    kit.vb_open(h);
    kit.set_colour(kit.colour_from_rgb(0, 0, 255));
    kit.fill_page();
    const uint16_t red = 0xF800;
    // One red pixel, low byte first, followed by a black one. Black is the key colour here as
    // well, so the keyed put keeps the blue ground under it and the opaque put replaces it.
    std::vector<uint8_t> img = {uint8_t(red), uint8_t(red >> 8), 0, 0};
    kit.move_to(0, 0);
    kit.put_image(img, 2, 1, true);
    EXPECT_EQ(kit.read_pixel(0, 0), 0xF800);
    EXPECT_EQ(kit.read_pixel(1, 0), 0x001F);
    kit.put_image(img, 2, 1, false);
    EXPECT_EQ(kit.read_pixel(1, 0), 0);
}

// Scaling copies existing pixels and mixes no colours, as growing 2 x 2 to 4 x 4 shows: each pixel
// becomes a 2 x 2 block.
TEST(Kit2dImage, ScalingPicksTheNearestPixel) {
    Kit2d kit;
    auto src = image24({{kRed, kGreen}, {kBlue, kWhite}});
    std::vector<uint8_t> big(kit.image_size(4, 4));
    ASSERT_TRUE(kit.scale_image(src, 2, 2, big, 4, 4));
    EXPECT_EQ(big, image24({{kRed, kRed, kGreen, kGreen},
                            {kRed, kRed, kGreen, kGreen},
                            {kBlue, kBlue, kWhite, kWhite},
                            {kBlue, kBlue, kWhite, kWhite}}));
    std::vector<uint8_t> small(kit.image_size(2, 1));
    // A single output row has its centre at half of 4, which is stored row 2. Counted from the
    // bottom, that is one of the red and green rows.
    ASSERT_TRUE(kit.scale_image(big, 4, 4, small, 2, 1));
    EXPECT_EQ(small, image24({{kRed, kGreen}}));  // the stored row at the centre (rows are stored upwards)
    // 320 x 200 to 256 x 160 keeps the corners.
    std::vector<uint8_t> pic(kit.image_size(320, 200), 0);
    // Marks the first byte of the first pixel and the last byte of the last one, to catch a scale
    // that is off by one at either end.
    pic[0] = 0x11;
    pic.back() = 0x22;
    std::vector<uint8_t> out(kit.image_size(256, 160));
    ASSERT_TRUE(kit.scale_image(pic, 320, 200, out, 256, 160));
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out.back(), 0x22);
    // One byte too few in the source (11 of 12), one too few in the target (47 of 48), and a
    // target width of 0 are each refused.
    EXPECT_FALSE(kit.scale_image(std::span(src).first(11), 2, 2, big, 4, 4));
    EXPECT_FALSE(kit.scale_image(src, 2, 2, std::span(big).first(47), 4, 4));
    EXPECT_FALSE(kit.scale_image(src, 2, 2, big, 0, 4));
}

// Copies rectangles from a 4 x 4 buffer to a 3 x 3 one, so a rectangle can stick out on either
// side. Pixels cut off at one end must be skipped at the other, or the copy shifts.
TEST(Kit2dImage, BufferCopiesClipAtBothBuffers) {
    Kit2d kit;
    int src = kit.vb_alloc(4, 4);
    int dst = kit.vb_alloc(3, 3);
    kit.vb_open(src);
    // Source: pixel colour encodes its position.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // x + 1 goes into the bits from 20 up and y + 1 into those from 4 up, so (1, 0) is
            // 0x200010. Adding 1 keeps every source pixel from being black, which the lit test
            // below relies on.
            kit.set_colour(0x100000u * (x + 1) + 0x10u * (y + 1));
            kit.put_pixel(x, y);
        }
    auto src_colour = [](int x, int y) { return 0x100000u * (x + 1) + 0x10u * (y + 1); };

    struct Case {
        const char* name;
        // The source rectangle, then the place of its lower left corner in the target. In the
        // first case rows 0 to 1 go to y = 2, so source row 1 lands on row 2 and source row 0 on
        // row 1.
        int min_x, max_x, min_y, max_y, x, y;
        std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> want;  // dest <- source
    };
    // In the second case columns -2 to 0 start at target column 0. Source column 0 is the third of
    // them and so lands on column 2, not on column 0.
    const std::vector<Case> cases = {
        {"inside", 1, 2, 0, 1, 0, 2, {{{0, 1}, {1, 0}}, {{1, 1}, {2, 0}}, {{0, 2}, {1, 1}}, {{1, 2}, {2, 1}}}},
        {"source off the left", -2, 0, 3, 3, 0, 0, {{{2, 0}, {0, 3}}}},
        {"dest off the bottom right", 0, 1, 0, 1, 2, 3, {{{2, 2}, {0, 0}}}},
        {"dest off the top", 0, 0, 0, 2, 1, 0, {{{1, 0}, {0, 2}}}},
    };
    for (const Case& c : cases) {
        kit.vb_open(dst);
        // The target is shared by the cases, so pixels left by the previous one would count as
        // lit.
        kit.erase();
        ASSERT_TRUE(kit.vb_copy(src, c.min_x, c.max_x, c.min_y, c.max_y, dst, c.x, c.y)) << c.name;
        std::set<std::pair<int, int>> lit;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                if (kit.read_pixel(x, y) != 0) lit.insert({x, y});
        std::set<std::pair<int, int>> want_lit;
        for (auto& [d, s] : c.want) {
            want_lit.insert(d);
            // Checks where each pixel came from; the set comparison below then catches pixels that
            // should not have been copied.
            EXPECT_EQ(kit.read_pixel(d.first, d.second), src_colour(s.first, s.second)) << c.name;
        }
        EXPECT_EQ(lit, want_lit) << c.name;
    }
    // The widest rectangle, placed so that it maps each pixel onto itself, copies the overlap.
    kit.vb_open(dst);
    kit.erase();
    // Left edge INT_MIN goes to INT_MIN and bottom edge INT_MAX to INT_MAX, so the offset is 0.
    // The rectangle's width is 2^32, which does not fit in an int, so the clipping must not rely
    // on one for it.
    ASSERT_TRUE(kit.vb_copy(src, INT_MIN, INT_MAX, INT_MIN, INT_MAX, dst, INT_MIN, INT_MAX));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(kit.read_pixel(x, y), src_colour(x, y));
    // Two buffers were allocated, so 17 is no valid handle.
    EXPECT_FALSE(kit.vb_copy(src, 0, 1, 0, 1, 17, 0, 0));
}

TEST(Kit2dImage, KeyedAndOverlappingBufferCopies) {
    Canvas cv(4, 1);
    cv.colour(kRed);
    cv.kit.put_pixel(0, 0);
    cv.colour(kGreen);
    cv.kit.put_pixel(1, 0);
    // Shift right by one inside the same buffer: the source is read before it is overwritten.
    cv.kit.vb_copy(cv.handle, 0, 2, 0, 0, cv.handle, 1, 0);
    EXPECT_EQ(cv.at(0, 0), kRed);
    EXPECT_EQ(cv.at(1, 0), kRed);
    EXPECT_EQ(cv.at(2, 0), kGreen);
    EXPECT_EQ(cv.at(3, 0), 0u);
    // A keyed copy of [red, black] over the last two leaves the black one's target alone.
    cv.colour(kBlue);
    cv.kit.put_pixel(3, 0);
    cv.kit.vb_copy(cv.handle, 2, 3, 0, 0, cv.handle, 2, 0, false);  // no change
    int other = cv.kit.vb_alloc(2, 1);
    // put_pixel draws into the open buffer, so the other one has to be opened to be painted.
    // vb_copy names both of its buffers and does not depend on which is open.
    cv.kit.vb_open(other);
    cv.colour(kWhite);
    cv.kit.put_pixel(0, 0);
    cv.kit.vb_copy(other, 0, 1, 0, 0, cv.handle, 2, 0, true);
    // at reads the open buffer, so the canvas's own must be opened again before the checks.
    cv.kit.vb_open(cv.handle);
    EXPECT_EQ(cv.at(2, 0), kWhite);
    EXPECT_EQ(cv.at(3, 0), kBlue);
}

// --- BMP pictures -------------------------------------------------------------------------------

TEST(Kit2dBmp, DecodesWrittenPicturesOfEveryLayout) {
    // Goes through both depths, both row orders and several widths. BMP rows are padded to 4
    // bytes, and the widths vary the padding: at 8 bits, widths 1, 3 and 8 need 3, 1 and 0 bytes,
    // and at 24 bits width 3 needs 3.
    for (int bits : {8, 24})
        for (bool top_down : {false, true})
            for (int width : {1, 3, 5, 8}) {
                const int height = 3;
                std::vector<uint32_t> px(static_cast<size_t>(width) * height);
                // Gives each pixel a colour of its own, none of them black, so a swapped row or
                // column shows. The largest picture has 8 x 3 = 24 colours, which fits the table
                // of an 8-bit file.
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) px[static_cast<size_t>(y) * width + x] = 0x102030u * (x + 1) + 0x40u * y;
                auto file = plat::bmp_write(width, height, px.data(), {bits, top_down});
                ASSERT_FALSE(file.empty());
                std::string what = "bits " + std::to_string(bits) + " top-down " + std::to_string(top_down) +
                                   " width " + std::to_string(width);

                // Narrower than the widest picture and one row taller than any of them. Width 8
                // tests the clipping on the right, and row 3 must stay black.
                Canvas cv(6, 4);
                int w = 0, h = 0;
                ASSERT_TRUE(cv.kit.bmp_size(file, w, h)) << what;
                EXPECT_EQ(w, width) << what;
                EXPECT_EQ(h, height) << what;
                std::string error;
                ASSERT_TRUE(cv.kit.bmp_show(file, &error)) << what << ": " << error;
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 6; ++x) {
                        uint32_t want = (x < width && y < height) ? px[static_cast<size_t>(y) * width + x] : 0;
                        EXPECT_EQ(cv.at(x, y), want) << what << " at " << x << "," << y;
                    }
            }
}

TEST(Kit2dBmp, HandMadePicturesDecodeInFileOrder) {
    // 2 x 2, 24 bits, bottom-up: the first stored row is the bottom one, pixels blue-green-red.
    std::vector<uint8_t> bmp24 = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                  40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                                  16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0xFF, 0, 0, 0, 0xFF, 0, 0, 0,   // bottom: blue, green, padding
                                  0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};  // top: red, white, padding
    // 3 x 1, 8 bits, two colours in the table, index 7 lies past it.
    std::vector<uint8_t> bmp8 = {'B', 'M', 66, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,
                                 40, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,
                                 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                 0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0,
                                 1, 0, 7, 0};
    std::vector<uint32_t> px;
    plat::BmpInfo info;
    ASSERT_TRUE(plat::bmp_decode(bmp24.data(), bmp24.size(), px, info));
    // The result is top row first although the file stores the bottom row first, and blue, green,
    // red bytes have become 0xRRGGBB.
    EXPECT_EQ(px, (std::vector<uint32_t>{kRed, kWhite, kBlue, kGreen}));
    EXPECT_FALSE(info.top_down);
    ASSERT_TRUE(plat::bmp_decode(bmp8.data(), bmp8.size(), px, info));
    // The indexes are 1, 0 and 7. Entry 1 is stored as 0x60, 0x50, 0x40 and reads 0x405060; index
    // 7 lies past the two-colour table and gives black instead of an error.
    EXPECT_EQ(px, (std::vector<uint32_t>{0x405060, 0x102030, 0}));
    EXPECT_EQ(info.bits, 8);
}

TEST(Kit2dBmp, OneFourAndThirtyTwoBitPictures) {
    // Seeds of the picture fuzz target, written by an independent script.
    const std::string dir = testsupport::source_dir() + "/tests/fuzz/corpus/kit2d_bmp/";
    // Uses EXPECT because a fatal assertion needs a function that returns nothing. A failed decode
    // therefore goes on with whatever is in px, and the caller has to check the size before taking
    // ranges from it.
    auto decode = [&](const char* name, plat::BmpInfo& info) {
        std::string bytes = testsupport::read_file(dir + name);
        std::vector<uint32_t> px;
        EXPECT_TRUE(plat::bmp_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), px, info)) << name;
        return px;
    };
    plat::BmpInfo info;
    auto one = decode("p1_9x2.bmp", info);
    EXPECT_EQ(info.bits, 1);
    // 9 pixels of one bit take two bytes, so the last pixel of a row comes from the second byte.
    EXPECT_EQ(one, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0,  // top row
                                          kWhite, 0, kWhite, 0, kWhite, 0, kWhite, 0, kWhite}));
    auto four = decode("p4_3x3_v5header.bmp", info);  // a 124-byte information header
    EXPECT_EQ(info.bits, 4);
    const std::vector<uint32_t> four_row = {0x100801, 0x201002, 0x301803};  // palette entries 1, 2, 3
    // Must be a fatal check: the loop below forms iterators up to element 9.
    ASSERT_EQ(four.size(), 9u);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::vector<uint32_t>(four.begin() + 3 * y, four.begin() + 3 * y + 3), four_row);
    auto wide = decode("rgb32_2x2.bmp", info);
    EXPECT_EQ(wide, (std::vector<uint32_t>{kBlue, kWhite, kRed, kGreen}));
}

// Damages one field at a time in a good file and expects the same refusal from bmp_info,
// bmp_decode, bmp_size and bmp_show. bmp_info refuses already, so a caller learns of a short file
// before it makes room for pixels.
TEST(Kit2dBmp, DamagedPicturesAreRefused) {
    const uint32_t px[4] = {kRed, kGreen, kBlue, kWhite};
    const auto good8 = plat::bmp_write(2, 2, px, {8, false});
    const auto good24 = plat::bmp_write(2, 2, px, {24, false});
    // BMP numbers are stored low byte first.
    auto put32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* name;
        // Picks the 8-bit file as the base, for damage that concerns the colour table or needs one
        // byte a pixel.
        bool eight;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Some cases depend on sizes. Height 3 asks for one row more than the two stored. Width 5 at 8
    // bits needs rows of 8 bytes with padding, 16 in all, where the file holds two rows of 4.
    const std::vector<Case> cases = {
        {"empty", false, [](auto& f) { f.clear(); }},
        {"header cut", false, [](auto& f) { f.resize(40); }},
        {"bad magic", false, [](auto& f) { f[0] = 'X'; }},
        {"core header", false, [&](auto& f) { put32(f, 14, 12); }},
        {"header past end", false, [&](auto& f) { put32(f, 14, 0x7FFFFFF0); }},
        {"width zero", false, [&](auto& f) { put32(f, 18, 0); }},
        {"width negative", false, [&](auto& f) { put32(f, 18, 0xFFFFFFFE); }},
        {"width huge", false, [&](auto& f) { put32(f, 18, 100000); }},
        {"height zero", false, [&](auto& f) { put32(f, 22, 0); }},
        {"height most negative", false, [&](auto& f) { put32(f, 22, 0x80000000u); }},
        {"planes", false, [](auto& f) { f[26] = 2; }},
        {"bits 16", false, [](auto& f) { f[28] = 16; }},
        {"run-length compressed", true, [&](auto& f) { put32(f, 30, 1); }},
        {"too many colours", true, [&](auto& f) { put32(f, 46, 257); }},
        {"colour table past end", true, [&](auto& f) { put32(f, 46, 256); }},
        {"pixels inside the headers", true, [&](auto& f) { put32(f, 10, 20); }},
        {"pixel offset past end", false, [&](auto& f) { put32(f, 10, 0xFFFFFFF0u); }},
        {"last row short", false, [](auto& f) { f.pop_back(); }},
        {"taller than the data", false, [&](auto& f) { put32(f, 22, 3); }},
        {"wider than the data", true, [&](auto& f) { put32(f, 18, 5); }},
    };
    for (const Case& c : cases) {
        // Works on a copy, so the damage of one case does not carry over to the next.
        std::vector<uint8_t> f = c.eight ? good8 : good24;
        c.damage(f);
        std::string error;
        plat::BmpInfo info;
        std::vector<uint32_t> out;
        EXPECT_FALSE(plat::bmp_info(f.data(), f.size(), info, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(plat::bmp_decode(f.data(), f.size(), out, info)) << c.name;
        Canvas cv(2, 2);
        // A value no picture can have: if w is still -7 afterwards, the failed call did not write
        // to it.
        int w = -7, h = -7;
        EXPECT_FALSE(cv.kit.bmp_size(f, w, h)) << c.name;
        EXPECT_EQ(w, -7) << c.name;
        EXPECT_FALSE(cv.kit.bmp_show(f)) << c.name;
        // The damage has to be found before the first pixel is drawn, so that no half picture is
        // left behind.
        EXPECT_TRUE(cv.lit().empty()) << c.name;
    }
    // The undamaged files pass, and a picture needs an active buffer to land in.
    Kit2d kit;
    std::string error;
    // The file is good and the kit is new, so the missing buffer is the one reason left to refuse.
    EXPECT_FALSE(kit.bmp_show(good24, &error));
    EXPECT_EQ(error, "no active buffer");
}

// 300 different colours do not fit a table of 256, so the 8-bit file is refused, while 24 bits
// store them directly. A refusal is an empty vector.
TEST(Kit2dBmp, WriterRefusesWhatItCannotStore) {
    std::vector<uint32_t> many(300);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint32_t>(i);
    EXPECT_TRUE(plat::bmp_write(300, 1, many.data(), {8, false}).empty());
    EXPECT_FALSE(plat::bmp_write(300, 1, many.data(), {24, false}).empty());
    EXPECT_TRUE(plat::bmp_write(0, 1, many.data()).empty());
}

// --- Fonts and text -----------------------------------------------------------------------------

namespace {

// A 3-row font of characters 'A' and 'B': A is a 2 x 3 block with x offset 1, B is empty.
plat::FgfFont tiny_font(int bits) {
    plat::FgfFont f;
    f.bits = bits;
    f.height = 3;
    f.baseline = 2;
    f.first = 'A';
    f.last = 'B';
    plat::FgfGlyph a;
    a.advance = 4;
    a.x_offset = 1;
    a.width = 2;
    // Two values a row, top row first. 200 and 127 lie on either side of the middle, so they show
    // where coverage starts to count as ink.
    a.coverage = {255, 200, 255, 127, 255, 255};
    plat::FgfGlyph b;
    // B has no pixels but moves the position by 2, which makes "AB" 4 + 2 = 6 wide.
    b.advance = 2;
    f.glyphs = {a, b};
    return f;
}

}  // namespace

TEST(Kit2dFont, FileRoundTripAndStoredCoverage) {
    // Writes and parses the tiny font at both depths. At 8 bits coverage comes back unchanged; at
    // 1 bit it is rounded to on or off.
    for (int bits : {1, 8}) {
        auto bytes = plat::fgf_write(tiny_font(bits));
        ASSERT_FALSE(bytes.empty());
        // A header of 16 bytes, 4 bytes for each of the two glyphs, then the pixels. A row of 2
        // pixels takes one whole byte at 1 bit, so 3 rows take 3 bytes; at 8 bits it is 2 x 3 = 6.
        EXPECT_EQ(bytes.size(), 16u + 2 * 4 + (bits == 1 ? 3u : 6u));
        plat::FgfFont back;
        std::string error;
        ASSERT_TRUE(plat::fgf_parse(bytes.data(), bytes.size(), back, &error)) << error;
        EXPECT_EQ(back.height, 3);
        EXPECT_EQ(back.baseline, 2);
        ASSERT_NE(back.glyph('A'), nullptr);
        // C and @ are the characters just past and just before the range, and both must give null,
        // not a neighbour's glyph.
        EXPECT_EQ(back.glyph('C'), nullptr);
        EXPECT_EQ(back.glyph('@'), nullptr);
        EXPECT_EQ(back.glyph('A')->x_offset, 1);
        EXPECT_EQ(back.glyph('A')->advance, 4);
        // At 1 bit, 200 becomes 255 and 127 becomes 0.
        EXPECT_EQ(back.glyph('A')->coverage,
                  bits == 8 ? (std::vector<uint8_t>{255, 200, 255, 127, 255, 255})
                            : (std::vector<uint8_t>{255, 255, 255, 0, 255, 255}));
        EXPECT_EQ(back.glyph('B')->width, 0);
    }
    // The range A to B needs two glyphs. With one missing the writer returns nothing instead of a
    // file that the parser would misread.
    plat::FgfFont bad = tiny_font(1);
    bad.glyphs.pop_back();
    EXPECT_TRUE(plat::fgf_write(bad).empty());
}

// Changes one thing at a time in a good font file. The parser must refuse with a message, and
// font_load must then return 0, which is no font handle.
TEST(Kit2dFont, DamagedFontFilesAreRefused) {
    const auto good = plat::fgf_write(tiny_font(8));
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The sizes have to agree exactly. A width of 3 makes A need 9 bytes where 6 are stored, a
    // range up to Z needs 26 glyphs where there are 2, and even one extra byte at the end is
    // refused. Height 256 is written as the bytes 0 and 1, low byte first.
    const std::vector<Case> cases = {
        {"empty", [](auto& f) { f.clear(); }},
        {"header cut", [](auto& f) { f.resize(15); }},
        {"magic", [](auto& f) { f[1] = 'X'; }},
        {"version", [](auto& f) { f[4] = 2; }},
        {"bits 4", [](auto& f) { f[6] = 4; }},
        {"reserved header byte", [](auto& f) { f[7] = 1; }},
        {"height zero", [](auto& f) { f[8] = 0; }},
        {"height 256", [](auto& f) { f[8] = 0; f[9] = 1; }},
        {"baseline below the cell", [](auto& f) { f[10] = 4; }},
        {"range reversed", [](auto& f) { f[13] = 'A' - 1; }},
        {"range past the table", [](auto& f) { f[13] = 'Z'; }},
        {"reserved glyph byte", [](auto& f) { f[16 + 3] = 9; }},
        {"glyph wider than the data", [](auto& f) { f[16 + 2] = 3; }},
        {"truncated", [](auto& f) { f.pop_back(); }},
        {"trailing bytes", [](auto& f) { f.push_back(0); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = good;
        c.damage(f);
        plat::FgfFont out;
        std::string error;
        EXPECT_FALSE(plat::fgf_parse(f.data(), f.size(), out, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        Kit2d kit;
        EXPECT_EQ(kit.font_load(f), 0) << c.name;
    }
}

// Draws "AB" at (10, 5) and works out its top left corner. Centre gives x = 10 - 6 / 2 = 7 and y =
// 5 - 3 / 2 = 4, right gives x = 10 - 6 = 4, and bottom gives y = 5 - 3 + 1 = 3, because the
// position's own row is the last one of the text.
TEST(Kit2dFont, TinyFontDrawsAtEachJustification) {
    const auto bytes = plat::fgf_write(tiny_font(8));
    struct Case {
        HJustify h;
        VJustify v;
        int left, top;  // where the text "AB" (width 6, height 3) lands for the position (10, 5)
    };
    const std::vector<Case> cases = {
        {HJustify::Left, VJustify::Top, 10, 5},    {HJustify::Left, VJustify::Bottom, 10, 3},
        {HJustify::Centre, VJustify::Centre, 7, 4}, {HJustify::Right, VJustify::Bottom, 4, 3},
        {HJustify::Right, VJustify::Top, 4, 5},
    };
    for (const Case& c : cases) {
        Canvas cv(20, 10);
        int font = cv.kit.font_load(bytes);
        ASSERT_GT(font, 0);
        ASSERT_TRUE(cv.kit.font_select(font));
        EXPECT_EQ(cv.kit.text_width("AB"), 6);
        EXPECT_EQ(cv.kit.text_height(), 3);
        cv.colour(kGreen);
        cv.kit.set_justify(c.h, c.v);
        cv.kit.move_to(10, 5);
        cv.kit.draw_text("AB");
        // 'A': columns left+1, left+2; coverage 127 is not drawn.
        std::set<std::pair<int, int>> want = {{c.left + 1, c.top},     {c.left + 2, c.top},
                                              {c.left + 1, c.top + 1}, {c.left + 1, c.top + 2},
                                              {c.left + 2, c.top + 2}};
        EXPECT_EQ(cv.lit(), want) << "justify " << int(c.h) << "," << int(c.v);
        // Drawing moves the position to the right end of the text, counted from where the text
        // really started, so it depends on the justification. The row stays that of the call and
        // not of the text's top.
        EXPECT_EQ(cv.kit.pos_x(), c.left + 6);
        EXPECT_EQ(cv.kit.pos_y(), 5);
    }
}

TEST(Kit2dFont, FontTableSelectAndFree) {
    Kit2d kit;
    const auto bytes = plat::fgf_write(tiny_font(1));
    int a = kit.font_load(bytes);
    int b = kit.font_load(bytes);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    EXPECT_FALSE(kit.font_select(99));
    EXPECT_FALSE(kit.font_select(-1));
    ASSERT_TRUE(kit.font_select(a));
    // Freeing the selected font also deselects it: the current font becomes 0, and text has no
    // width or height.
    kit.font_free(a);
    EXPECT_EQ(kit.font(), 0);
    EXPECT_EQ(kit.text_width("AAA"), 0);
    EXPECT_EQ(kit.text_height(), 0);
    EXPECT_FALSE(kit.font_select(a));
    kit.draw_text("A");  // without a font: nothing, no crash
    EXPECT_EQ(kit.font_load(bytes), a);  // the freed handle is reused
    ASSERT_TRUE(kit.font_select(b));
    // A counts 4 and B counts 2; x and ? add nothing.
    EXPECT_EQ(kit.text_width("AxB?"), 6);  // characters the font lacks count 0
}

// Takes a real font through the whole chain: generate, write, load, measure and draw. Exact pixels
// depend on how the font is rendered, so the checks compare with the font's own measures and allow
// small margins.
TEST(Kit2dFont, GeneratedDejaVuFontMeasuresAndDraws) {
    ASSERT_TRUE(std::filesystem::exists(kDejaVu)) << "fonts-dejavu-core is missing";
    plat::FgfFont font;
    std::string error;
    ASSERT_TRUE(plat::fgf_generate(kDejaVu, 11, {}, font, &error)) << error;
    EXPECT_EQ(font.first, 32);
    EXPECT_EQ(font.last, 126);
    // The cell may be taller than the 11 asked for, since it must also hold ascenders and
    // descenders.
    EXPECT_GE(font.height, 11);
    EXPECT_LE(font.height, 16);
    EXPECT_GT(font.baseline, 6);
    EXPECT_LT(font.baseline, font.height);
    const auto bytes = plat::fgf_write(font);
    ASSERT_FALSE(bytes.empty());

    Canvas cv(200, 60);
    int handle = cv.kit.font_load(bytes, &error);
    ASSERT_GT(handle, 0) << error;
    cv.kit.font_select(handle);
    int sum = 0;
    // The cast matters where char is signed. The text's width must be the plain sum of the
    // advances, with no kerning between letters.
    for (char ch : std::string("HELLO")) sum += font.glyph(static_cast<unsigned char>(ch))->advance;
    const int width = cv.kit.text_width("HELLO");
    EXPECT_GT(width, 20);
    EXPECT_EQ(width, sum);
    EXPECT_EQ(cv.kit.text_width("HELLO HELLO"), 2 * width + font.glyph(' ')->advance);
    EXPECT_LT(cv.kit.text_width("iiii"), cv.kit.text_width("MMMM"));
    EXPECT_EQ(cv.kit.text_height(), font.height);

    struct Case {
        HJustify h;
        VJustify v;
    };
    for (Case c : {Case{HJustify::Left, VJustify::Top}, Case{HJustify::Centre, VJustify::Bottom},
                   Case{HJustify::Right, VJustify::Centre}, Case{HJustify::Left, VJustify::Bottom}}) {
        cv.kit.erase();
        cv.colour(0xFFFF00);
        cv.kit.set_justify(c.h, c.v);
        cv.kit.move_to(100, 30);
        cv.kit.draw_text("HELLO");
        // Uses whole-number division as the kit does, so an odd width or height rounds the same
        // way on both sides.
        int left = c.h == HJustify::Left ? 100 : c.h == HJustify::Centre ? 100 - width / 2 : 100 - width;
        int top = c.v == VJustify::Top ? 30 : c.v == VJustify::Bottom ? 30 - font.height + 1 : 30 - font.height / 2;
        auto lit = cv.lit();
        // A low bar that proves the letters were really drawn before the limits are measured.
        EXPECT_GT(lit.size(), 40u);
        int min_x = 1000, max_x = -1, min_y = 1000, max_y = -1;
        for (auto [x, y] : lit) {
            EXPECT_EQ(cv.at(x, y), 0xFFFF00u);
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
        }
        // Capitals sit between the cell top and the baseline, inside the text's width.
        EXPECT_GE(min_x, left) << int(c.h) << "," << int(c.v);
        EXPECT_LT(max_x, left + width);
        // Letters keep a little space at their sides, so up to two empty columns are allowed at
        // either end of the text.
        EXPECT_LE(min_x, left + 2);
        EXPECT_GE(max_x, left + width - 3);
        EXPECT_GE(min_y, top);
        // The baseline is the first row below the capitals: their lowest pixel must lie above it,
        // and at most two rows away from its top edge.
        EXPECT_LT(max_y, top + font.baseline);
        EXPECT_GE(max_y, top + font.baseline - 2);

        // Drawing the text again in black removes it entirely.
        cv.colour(0);
        // draw_text has moved the position, so it is set again. The second drawing must cover
        // exactly the same pixels, or some yellow would remain.
        cv.kit.move_to(100, 30);
        cv.kit.draw_text("HELLO");
        EXPECT_TRUE(cv.lit().empty());
    }
}

TEST(Kit2dFont, GeneratorOptionsAndErrors) {
    plat::FgfFont font;
    std::string error;
    // The options are the depth and the first and last character: 65 to 70 is A to F, six glyphs.
    ASSERT_TRUE(plat::fgf_generate(kDejaVu, 14, {8, 65, 70}, font, &error)) << error;
    EXPECT_EQ(font.bits, 8);
    EXPECT_EQ(font.glyphs.size(), 6u);
    // Antialiased coverage has values between on and off.
    bool partial = false;
    for (auto& g : font.glyphs)
        for (uint8_t v : g.coverage) partial |= (v > 0 && v < 255);
    EXPECT_TRUE(partial);
    plat::FgfFont round;
    auto bytes = plat::fgf_write(font);
    ASSERT_TRUE(plat::fgf_parse(bytes.data(), bytes.size(), round));
    EXPECT_EQ(round.glyph('C')->coverage, font.glyph('C')->coverage);

    EXPECT_FALSE(plat::fgf_generate("/nonexistent/font.ttf", 11, {}, font, &error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // Refused in turn: a size that is too small, a depth of 4 bits, and a last character of 300,
    // which is past one byte.
    EXPECT_FALSE(plat::fgf_generate(kDejaVu, 2, {}, font, &error));
    EXPECT_FALSE(plat::fgf_generate(kDejaVu, 11, {4, 32, 126}, font, &error));
    EXPECT_FALSE(plat::fgf_generate(kDejaVu, 11, {1, 40, 300}, font, &error));
    // The largest size still fits the format's one-byte widths and rows.
    ASSERT_TRUE(plat::fgf_generate(kDejaVu, 200, {1, 64, 90}, font, &error)) << error;
    EXPECT_FALSE(plat::fgf_write(font).empty());
}

// --- Mouse and keys -----------------------------------------------------------------------------

TEST(Kit2dInput, MouseMapsWindowToThePage) {
    struct Case {
        int wx, wy, ww, wh, x, y;
    };
    // At 1280 x 720 the page is 720 x 4 / 3 = 960 wide, with bars of (1280 - 960) / 2 = 160 at the
    // sides. So x = 640 gives (640 - 160) x 640 / 960 = 320, and x = 100 lies in the left bar and
    // gives 0. At 800 x 600, (5, 5) gives 4.
    const std::vector<Case> cases = {
        {0, 0, 800, 600, 0, 0},         {799, 599, 800, 600, 639, 479}, {400, 300, 800, 600, 320, 240},
        {5, 5, 800, 600, 4, 4},         {100, 50, 640, 480, 100, 50},   {-10, 700, 800, 600, 0, 479},
        {160, 0, 1280, 720, 0, 0},      {100, 10, 1280, 720, 0, 6},     {1119, 719, 1280, 720, 639, 479},
        {640, 360, 1280, 720, 320, 240}, {10, 10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        plat::map_mouse_to_page(c.wx, c.wy, c.ww, c.wh, x, y);
        EXPECT_EQ(x, c.x) << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh;
        EXPECT_EQ(y, c.y) << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh;
    }
    plat::WindowRect r = plat::page_rect(1280, 720);
    EXPECT_EQ(r.left, 160);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.width, 960);
    EXPECT_EQ(r.height, 720);
    r = plat::page_rect(800, 600);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.height, 600);

    Kit2d kit;
    // The position is given in window pixels together with the window's size, and comes back in
    // page pixels.
    kit.set_mouse(400, 300, 800, 600);
    int x, y;
    kit.mouse_position(x, y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
}

TEST(Kit2dInput, KeyQueueKeepsOrderAndRefusesWhenFull) {
    Kit2d kit;
    EXPECT_FALSE(kit.key_waiting());
    // An empty queue gives 0, so key_waiting is what tells whether there is a key.
    EXPECT_EQ(kit.next_key(), 0);
    for (int i = 1; i <= 32; ++i) EXPECT_TRUE(kit.push_key(i));
    // The queue holds 32 keys. A further one is refused and does not push out the oldest: the next
    // key is still 1, and 99 never appears in the sequence below.
    EXPECT_FALSE(kit.push_key(99));
    EXPECT_TRUE(kit.key_waiting());
    EXPECT_EQ(kit.next_key(), 1);
    EXPECT_TRUE(kit.push_key(33));  // wraps round the ring
    for (int i = 2; i <= 33; ++i) EXPECT_EQ(kit.next_key(), i);
    EXPECT_FALSE(kit.key_waiting());
    kit.push_key(5);
    kit.clear_keys();
    EXPECT_FALSE(kit.key_waiting());
}

// --- The mkfgf tool -----------------------------------------------------------------------------

TEST(Kit2dMkfgf, ToolWritesALoadableFontAndRefusesBadArguments) {
    testsupport::TempDir dir;
    const std::string tool = testsupport::binary_dir() + "/tools/mkfgf";
    ASSERT_TRUE(std::filesystem::exists(tool));
    const std::string out = dir / "crystl14.fgf";
    // The shell runs this line, so the tool's normal output can be thrown away here.
    std::string cmd = tool + " --bits 8 " + kDejaVu + " 14 " + out + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string bytes = testsupport::read_file(out);
    plat::FgfFont font;
    ASSERT_TRUE(plat::fgf_parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), font));
    EXPECT_EQ(font.bits, 8);
    // No temporary file may be left beside the finished font.
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));

    const std::string bad = dir / "bad.fgf";
    // A font that does not exist, a depth that is not supported and a size that is no number must
    // each end with an error status and without an output file.
    EXPECT_NE(std::system((tool + " /nonexistent.ttf 11 " + bad + " 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((tool + " --bits 3 " + kDejaVu + " 11 " + bad + " 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((tool + " " + kDejaVu + " eleven " + bad + " 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(bad));
}

// A font mkfgf cannot read is named with the reason (a folder, a link to nothing, a pipe, a file
// that is no font), and an empty OUT is refused with a clear message; nothing is written.
TEST(Kit2dMkfgf, ToolSaysWhyAFontCannotBeReadAndRefusesAnEmptyOutput) {
    namespace fs = std::filesystem;
    // Opening a pipe that nobody writes to can wait for ever, so a watchdog stands over this test.
    testsupport::Watchdog watchdog("mkfgf's font");
    testsupport::TempDir dir;
    const std::string tool = testsupport::binary_dir() + "/tools/mkfgf";
    const std::string font = dir / "f.ttf", out = dir / "out.fgf", said = dir / "said.txt";
    const struct {
        const char* what;
        std::function<void()> make;
        std::string reason;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(font); }, plat::kFolderHasName},
        {"a link to nothing", [&] { fs::create_symlink(dir / "gone.ttf", font); }, plat::kLinkToNothing},
        {"a pipe", [&] { testsupport::make_odd_file(font, testsupport::OddFile::pipe); }, plat::kNotPlainFile},
        {"no font", [&] { testsupport::write_file(font, "not a font at all"); }, "it is not a font FreeType can read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one font name, so the previous object must go first. For a symbolic link
        // this removes the link itself.
        fs::remove_all(font);
        c.make();
        const int status = std::system(("'" + tool + "' '" + font + "' 11 '" + out + "' 2>'" + said + "'").c_str());
        // A tool killed by a signal has no exit status and gives -1 here, so a crash cannot pass
        // for the expected 1.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
        // Compares all of the error output, so the message must be exact and nothing else may be
        // printed.
        EXPECT_EQ(testsupport::read_file(said), "mkfgf: cannot read font " + font + ": " + c.reason + "\n");
        EXPECT_FALSE(fs::exists(out));
    }
    // Runs inside the test's own folder, so anything written under a name built from the empty
    // OUT, such as ".new", would land there and be found below. The exit status is 2 here, apart
    // from the 1 for an unreadable font.
    const int status = std::system(("cd '" + dir.path() + "' && '" + tool + "' '" + kDejaVu + "' 11 '' 2>'" + said + "'").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    EXPECT_EQ(testsupport::read_file(said), "mkfgf: the OUT.fgf name is empty; name the font file to write\n");
    EXPECT_FALSE(fs::exists(dir / ".new"));
}

// mkfgf never writes over its font, whatever name leads to it (the same name, a symbolic link, a
// hard link): it says so, exits 1 and the font keeps every byte.
TEST(Kit2dMkfgf, ToolRefusesItsFontAsOutput) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const std::string tool = testsupport::binary_dir() + "/tools/mkfgf";
    const std::string font = dir / "MICROGBE.TTF";
    // Works on a copy, so a mistake in the tool cannot damage the system's font.
    fs::copy_file(kDejaVu, font);
    const std::string bytes = testsupport::read_file(font);
    fs::create_symlink(font, dir / "link.fgf");
    fs::create_hard_link(font, dir / "hard.fgf");
    const std::string said = dir / "said.txt";
    // Comparing names would catch the first of these. The links have names of their own, so the
    // tool has to find out that they lead to the same file.
    for (const std::string& out : {font, std::string(dir / "link.fgf"), std::string(dir / "hard.fgf")}) {
        SCOPED_TRACE(out);
        const int status = std::system((tool + " '" + font + "' 11 '" + out + "' 2>'" + said + "' >/dev/null").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(testsupport::read_file(said), "mkfgf: " + out + " is the font " + font + "; name another output\n");
        EXPECT_EQ(testsupport::read_file(font), bytes);
        // The link must still be a link: replacing it with a new file would leave the font's bytes
        // whole and so pass the check above.
        EXPECT_TRUE(fs::is_symlink(dir / "link.fgf"));
        EXPECT_FALSE(fs::exists(font + ".new"));
    }
}
