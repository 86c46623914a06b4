// Bitmap loading and the texture table over the Null device: the engine's readers, mipmap chains,
// the format fallback rows, counted sharing by name, eviction and reload with a test clock.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/bitmap.h"
#include "gfx/gfxdebug.h"
#include "platform/clock.h"
#include "platform/debugout.h"
#include "platform/image/bmp.h"
#include "platform/image/pcx.h"
#include "platform/image/tga.h"
#include "support/gfxfix.h"

namespace {

namespace d3d = plat::d3d;
using testsupport::GfxFiles;
using testsupport::NullDriverScope;

// A w x h picture, top row first, with a distinct colour per pixel.
std::vector<uint32_t> picture(int w, int h) {
    // Red grows by 40 per row and green by 30 per column, with alpha 0xFF and blue 0x11: the pixel
    // at x = 2, y = 1 is 0xFF283C11. The values fit their bytes up to 9 columns and 7 rows; a
    // larger picture would spill into the next channel.
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back(0xFF000000u | static_cast<uint32_t>(y * 40) << 16 | static_cast<uint32_t>(x * 30) << 8 | 0x11);
    return p;
}

// The picture (top row first) a bottom-up bitmap shows.
std::vector<uint32_t> top_first(const GfxBitmap& b) {
    std::vector<uint32_t> out;
    // Row(0) is the bottom line of the picture, so the rows are taken from the last to the first.
    for (int y = b.height - 1; y >= 0; --y) out.insert(out.end(), b.Row(y), b.Row(y) + b.width);
    return out;
}

// The source is opaque, so 24-bit files lose nothing, and its 12 colours fit an 8-bit palette.
// That lets every depth be compared with the same source exactly.
TEST(BitmapReaders, EachReaderGivesTheUprightPictureBottomUp) {
    const std::vector<uint32_t> src = picture(4, 3);
    int w = 0, h = 0;
    // Starts as true so that the false expected below must have been set by ReadTga.
    bool alpha = true;
    for (int bits : {8, 24, 32}) {
        // The row order in the file must not show in the result: both orders have to end as the
        // same bottom-up bitmap.
        for (bool top_down : {false, true}) {
            plat::BmpWriteOptions o;
            o.bits = bits;
            o.top_down = top_down;
            const std::vector<uint8_t> f = plat::bmp_write(4, 3, src.data(), o);
            GfxBitmapPtr b = ReadBmp(f.data(), f.size(), w, h);
            ASSERT_TRUE(b) << bits;
            EXPECT_EQ(w, 4);
            EXPECT_EQ(h, 3);
            EXPECT_EQ(top_first(*b), src) << bits << (top_down ? " top-down" : "");
        }
    }
    // A 24-bit TGA stored top-down and one stored bottom-up give the same bitmap.
    for (bool top_down : {false, true}) {
        plat::TgaWriteOptions o;
        o.top_down = top_down;
        // Compression is tied to the row order, so the two passes also cover run-length and plain
        // data. A failure in the top-down pass can come from either.
        o.rle = top_down;
        const std::vector<uint8_t> f = plat::tga_write(4, 3, src.data(), o);
        GfxBitmapPtr b = ReadTga(f.data(), f.size(), w, h, alpha);
        ASSERT_TRUE(b);
        EXPECT_FALSE(alpha);
        EXPECT_EQ(top_first(*b), src);
    }
    // Each reader refuses the others' files.
    const std::vector<uint8_t> bmp = plat::bmp_write(4, 3, src.data());
    // A refusal is an empty pointer.
    EXPECT_FALSE(ReadPcx(bmp.data(), bmp.size(), w, h));
    const std::vector<uint8_t> tga = plat::tga_write(4, 3, src.data());
    EXPECT_FALSE(ReadBmp(tga.data(), tga.size(), w, h));
}

// The scripted numbers are used up in order. Entry 16 takes seven (1,5 for red, 7,4,2 for green,
// 1,1 for blue) and entry 17 takes five (0,3 for red, 1 for green, 2,0 for blue), because a green
// that is kept draws no amount. One draw more or less in the reader would shift all the later
// ones.
TEST(BitmapReaders, PcxVariesPaletteEntries16To63InTheRandomOrderAndBlackensEntry0) {
    GfxFiles files;
    // Every palette byte is 100 (0x64), so an expected channel is 100 plus or minus its variation.
    std::vector<uint8_t> pal(768, 100);
    // Index 0 is the blackened entry, 16 and 17 are varied, and 64 is the first entry past the
    // varied range.
    const uint8_t idx[4] = {0, 16, 17, 64};
    const std::vector<uint8_t> f = plat::pcx_write(2, 2, idx, pal.data());
    // Entry 16: red (&3 != 0: +5), green test 7 (% 7 == 0: changed; &3 == 0: -(2 % 4)), blue (+1).
    // Entry 17: red (&3 == 0: -3), green test 1 (kept), blue (+0). Later entries draw zeros.
    files.random = {1, 5, 7, 4, 2, 1, 1, 0, 3, 1, 2, 0};
    int w = 0, h = 0;
    GfxBitmapPtr b = ReadPcx(f.data(), f.size(), w, h);
    ASSERT_TRUE(b);
    // The file's first scan line becomes the bottom row of the bitmap.
    EXPECT_EQ(b->Row(0)[0], 0xFF000000u);              // entry 0 is black
    // 100 + 5, 100 - 2 and 100 + 1, as worked out for entry 16 above.
    EXPECT_EQ(b->Row(0)[1], 0xFF000000u | 105u << 16 | 98u << 8 | 101u);
    EXPECT_EQ(b->Row(1)[0], 0xFF000000u | 97u << 16 | 100u << 8 | 100u);
    EXPECT_EQ(b->Row(1)[1], 0xFF646464u);              // entry 64 is not varied

    // A run byte 0xC5 followed by index 7 gives five pixels of colour 7.
    std::vector<uint8_t> five = plat::pcx_write(5, 1, std::vector<uint8_t>(5, 7).data(), pal.data());
    // The data starts after the 128-byte header. A run byte has its two top bits set and the
    // length in the low six: 0xC0 + 5.
    EXPECT_EQ(five[128], 0xC5);
    EXPECT_EQ(five[129], 7);
    b = ReadPcx(five.data(), five.size(), w, h);
    ASSERT_TRUE(b);
    // Index 7 lies below 16, so its colour stays the grey of the palette.
    EXPECT_EQ(b->pixels, std::vector<uint32_t>(5, 0xFF646464u));
}

TEST(BitmapReaders, ThirtyTwoBitTgaWithAttributeBitsKeepsAlpha) {
    // Two different alphas, neither 0 nor 255, so a reader that filled in a constant would be
    // noticed.
    const uint32_t px[2] = {0x40FF0000, 0xC000FF00};
    plat::TgaWriteOptions o;
    o.bits = 32;
    o.attribute_bits = 8;
    const std::vector<uint8_t> f = plat::tga_write(2, 1, px, o);
    int w = 0, h = 0;
    // Starts as false, the opposite of what is expected.
    bool alpha = false;
    GfxBitmapPtr b = ReadTga(f.data(), f.size(), w, h, alpha);
    ASSERT_TRUE(b);
    EXPECT_TRUE(alpha);
    // With a single row, the bottom-up order makes no difference and the pixels compare directly.
    EXPECT_EQ(b->pixels, (std::vector<uint32_t>{0x40FF0000, 0xC000FF00}));
}

TEST(BitmapPixels, ConversionsHalvingAndLevels) {
    // Full 5-bit and 6-bit channels must widen to 255, not to 248 or 252.
    EXPECT_EQ(Rgb565ToArgb(0xFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(Rgb565ToArgb(0x07E0), 0xFF00FF00u);
    // The top bit of a 5:5:5 pixel is not colour: the result is opaque black.
    EXPECT_EQ(Rgb555ToArgb(0x8000), 0xFF000000u);
    // The larger side counts and the result is rounded down: 200 lies between 128 and 256, which
    // gives 7.
    EXPECT_EQ(IntLog2(256, 128), 8);
    EXPECT_EQ(IntLog2(1, 1), 0);
    EXPECT_EQ(IntLog2(3, 200), 7);

    // Per byte: the sum of four shifted right by 2 (low bits dropped).
    const uint32_t src[8] = {0xFF0000FF, 0xFF000001, 0, 0, 0xFF000002, 0x00000003, 0, 0};
    uint32_t dst[2] = {};
    // The size passed is that of the result, 2 x 1, so the source is read as 4 x 2. dst[0] comes
    // from src[0], src[1], src[4] and src[5].
    BoxFilterHalve(dst, src, 2, 1);
    EXPECT_EQ(dst[0], 0xBF000041u);  // alpha (3 x 255) >> 2 = 191; blue (255+1+2+3) >> 2 = 65
    EXPECT_EQ(dst[1], 0u);

    // An odd side is halved rounding down, 3 to 1. Four times 0x80 is 0x200, more than a byte
    // holds, so a carry into the next channel would change the result.
    GfxBitmap odd(3, 3);
    for (uint32_t& p : odd.pixels) p = 0x80808080;
    GfxBitmapPtr half = HalveBitmap(odd);
    EXPECT_EQ(half->width, 1);
    EXPECT_EQ(half->height, 1);
    EXPECT_EQ(half->pixels[0], 0x80808080u);

    const d3d::PixelFormat f565 = d3d::null_format_565();
    EXPECT_EQ(PackPixel(f565, 0xFFFFFFFF), 0xFFFFu);
    EXPECT_EQ(PackPixel(f565, 0xFF00FF00), 0x07E0u);
    // Each channel keeps its top four bits: alpha 0x80 becomes 8 and red 0xFF becomes F.
    EXPECT_EQ(PackPixel(d3d::null_format_4444(), 0x80FF0000), 0x8F00u);
    EXPECT_EQ(PackPixel(d3d::null_format_888(), 0x80123456), 0x123456u);  // no alpha channel
}

// --- The texture table ---

class TextureTest : public ::testing::Test {
protected:
    // Called by the tests, not by SetUp, so that a test can choose the device's options first. The
    // driver scope has to exist before Initialize, and the start-up messages are dropped so that
    // tests can compare the whole log.
    void Start(d3d::NullOptions options = {}) {
        driver = std::make_unique<NullDriverScope>(options);
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
        out.clear();
    }
    // An opaque picture in the main archive, one with alpha in the supplemental archive only, and
    // a file that is no picture.
    void SetUp() override {
        const std::vector<uint32_t> p = picture(8, 4);
        files.main["wall.bmp"] = plat::bmp_write(8, 4, p.data());
        plat::TgaWriteOptions alpha;
        alpha.bits = 32;
        alpha.attribute_bits = 8;
        files.supplemental["glow.tga"] = plat::tga_write(8, 4, p.data(), alpha);
        files.main["junk.bmp"] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    }
    // The renderer goes first, while the driver it was initialized on is still in place.
    void TearDown() override {
        gfx.reset();
        driver.reset();
    }
    // For handles that have a record. Tests that expect none call FindTextureRecord themselves, as
    // the result is dereferenced here.
    TextureRecord& record(int h) {
        TextureRecord* r = gfx->FindTextureRecord(h);
        EXPECT_NE(r, nullptr);
        return *r;
    }
    // Valid only after Start, which creates the renderer and its device.
    d3d::NullDevice& dev() { return *dynamic_cast<d3d::NullDevice*>(gfx->pd3dDevice); }

    // Milliseconds, moved only by advance, so the one-minute limit is tested without waiting.
    plat::TestClock clock{1000};
    GfxFiles files;
    plat::DebugOutputCapture out;
    std::unique_ptr<NullDriverScope> driver;
    std::unique_ptr<GfxD3D> gfx;
};

TEST_F(TextureTest, SameNameSharesOneHandleAndReleasesCountDown) {
    Start();
    const int h = gfx->LoadTexture("wall.bmp", 0, 0);
    ASSERT_GE(h, 0);
    EXPECT_NE(out.text().find("Image loaded: wall.bmp\n"), std::string::npos);
    EXPECT_EQ(gfx->LoadTexture("wall.bmp", 0, 0), h);
    EXPECT_EQ(record(h).count, 2);
    // The surface holds one reference for each load, in step with the record's count.
    EXPECT_EQ(record(h).surface->RefCount(), 2u);
    EXPECT_EQ(gfx->GetTextureCount(), 1);
    EXPECT_STREQ(gfx->GetTextureName(h), "wall.bmp");
    EXPECT_EQ(gfx->GetTextureWidth(h), 8);
    EXPECT_EQ(gfx->GetTextureHeight(h), 4);
    // 64 bytes: the 32 pixels of the top level at 2 bytes each.
    EXPECT_EQ(gfx->GetTextureMemorySize(h), 8 * 4 * 2);  // default format 5:6:5
    EXPECT_EQ(record(h).format, 4);

    gfx->ReleaseTexture(h);
    // The record and its handle stay until the last release.
    EXPECT_EQ(record(h).count, 1);
    gfx->ReleaseTexture(h);
    EXPECT_EQ(gfx->FindTextureRecord(h), nullptr);
    gfx->ReleaseTexture(h);  // a third release does nothing
    gfx->ReleaseTexture(-1);
    EXPECT_EQ(gfx->GetTextureCount(), 0);
    EXPECT_EQ(gfx->GetTextureName(h), nullptr);
    EXPECT_EQ(gfx->GetTextureWidth(h), 0);

    // Names are compared exactly, and handles are never reused.
    const int again = gfx->LoadTexture("wall.bmp", 0, 0);
    // Greater, not merely different: handles keep counting up after a release.
    EXPECT_GT(again, h);
    files.main["WALL.BMP"] = files.main["wall.bmp"];
    EXPECT_NE(gfx->LoadTexture("WALL.BMP", 0, 0), again);
}

TEST_F(TextureTest, PathsAreLookedUpByBareNameInMainThenSupplementalArchive) {
    Start();
    // Forgets earlier reads, so the list below is that of one load.
    files.reads.clear();
    EXPECT_GE(gfx->LoadTexture("gfx\\fx\\glow.tga", 0, 0), 0);
    // The number before the colon is the archive, 1 for main and 2 for supplemental. The
    // directories are cut off before the first lookup.
    EXPECT_EQ(files.reads, (std::vector<std::string>{"1:glow.tga", "2:glow.tga"}));
    out.clear();
    EXPECT_EQ(gfx->LoadTexture("missing.bmp", 0, 0), -1);
    EXPECT_EQ(out.text(), "Can't load image file: missing.bmp\n");
    out.clear();
    EXPECT_EQ(gfx->LoadTexture("junk.bmp", 0, 0), -1);
    // The file is found here, but no reader accepts it, so the readers' message comes before the
    // loader's.
    EXPECT_EQ(out.text(), "file\nis not a TGA, BMP or PCX bitmap\nCan't load image file: junk.bmp\n");
}

TEST_F(TextureTest, PixelsReachTheSurfaceInItsFormatWithAMipChain) {
    Start();
    const int h = gfx->LoadTexture("glow.tga", 4, 0);  // alpha bits: 8:8:8:8 instead of 5:6:5
    ASSERT_GE(h, 0);
    EXPECT_EQ(record(h).format, 6);
    d3d::SurfaceDesc d;
    record(h).surface->GetDesc(d);
    EXPECT_EQ(d.pixel_format, d3d::null_format_8888());
    // The count is the IntLog2 of the larger side, so the chain ends at 2 x 1 and has no 1 x 1
    // level.
    EXPECT_EQ(d.mipmap_count, 3u);  // 8 x 4: 8, 4, 2
    EXPECT_NE(d.caps & d3d::kCapsMipMap, 0u);
    auto& px = static_cast<d3d::NullSurface*>(record(h).surface)->pixels();
    const std::vector<uint32_t> src = picture(8, 4);
    uint32_t first, last;
    std::memcpy(&first, px.data(), 4);
    std::memcpy(&last, px.data() + px.size() - 4, 4);
    // The surface starts with the top row while the bitmap starts with the bottom one, so the copy
    // has to turn the rows over. Without that, the first pixel would have the red of row 3 (120)
    // instead of 0.
    EXPECT_EQ(first, src.front());
    EXPECT_EQ(last, src.back());
    // The second level is the 2 x 2 average of the first.
    d3d::Surface* level = nullptr;
    // The attached surface comes back with a reference of its own, which the Release below gives
    // up.
    ASSERT_EQ(record(h).surface->GetAttachedSurface(d3d::kCapsMipMap, &level), d3d::kOk);
    uint32_t l1;
    std::memcpy(&l1, static_cast<d3d::NullSurface*>(level)->pixels().data(), 4);
    level->Release();
    // Pixels 8 and 9 lie under 0 and 1 in the 8-wide picture. Red is (0 + 0 + 40 + 40) / 4 = 20
    // and green (0 + 30 + 0 + 30) / 4 = 15, so the value is 0xFF140F11.
    EXPECT_EQ(l1, (src[0] & 0xFF000000u) | ((src[0] >> 16 & 0xFF) + (src[1] >> 16 & 0xFF) + (src[8] >> 16 & 0xFF) + (src[9] >> 16 & 0xFF)) / 4 << 16 |
                      ((src[0] >> 8 & 0xFF) + (src[1] >> 8 & 0xFF) + (src[8] >> 8 & 0xFF) + (src[9] >> 8 & 0xFF)) / 4 << 8 | 0x11);

    // Flags 4 (no mipmaps) make one level; a 256 x 256 texture gets 8 levels.
    const int flat = gfx->CreateTexture(16, 16, "flat", 0, 4);
    record(flat).surface->GetDesc(d);
    EXPECT_EQ(d.caps & d3d::kCapsMipMap, 0u);
    const int big = gfx->CreateTexture(256, 256, nullptr, 0, 0);
    record(big).surface->GetDesc(d);
    EXPECT_EQ(d.mipmap_count, 8u);
    // A texture made without a name is named after its handle.
    EXPECT_EQ(record(big).name, "Bitmap " + std::to_string(big));
    EXPECT_FALSE(record(big).fileBacked);
}

TEST_F(TextureTest, FormatFallbackRowsPickTheFirstFormatTheDeviceHas) {
    struct Case {
        std::vector<d3d::PixelFormat> device;
        int asked;
        int used;  // 0: none found
    };
    const d3d::PixelFormat f565 = d3d::null_format_565(), f1555 = d3d::null_format_1555(),
                           f4444 = d3d::null_format_4444(), f888 = d3d::null_format_888(),
                           f8888 = d3d::null_format_8888(), bump = d3d::null_format_bump_dudv();
    // 5:6:5 with green cut to five bits and red moved down by one.
    d3d::PixelFormat f555 = f565;
    f555.g_mask = 0x03E0;
    f555.r_mask = 0x7C00;
    // The row for the asked format sets the order, not the device's list: asked for 6 with 4:4:4:4
    // listed first, the choice is still 1:5:5:5. A bump format does not stand in for a colour
    // format, and the unlisted code 9 finds nothing.
    const Case cases[] = {
        {{f565, f1555, f4444, f888, f8888}, 1, 1},
        {{f565, f4444, f888, f8888}, 2, 6},   // no 16-bit alpha format: 8:8:8:8
        {{f565, f888}, 2, 4},
        {{f565, f888}, 3, 4},
        {{f555, f565}, 4, 4},
        {{f555, f1555}, 4, 3},
        {{f1555, f888}, 4, 2},
        {{f565, f8888}, 5, 6},
        {{f4444, f1555}, 6, 2},
        {{f4444, bump}, 5, 0},
        {{f565}, 9, 0},
    };
    for (const Case& c : cases) {
        // The format list is set directly, so the renderer here needs no Initialize and no device.
        TexturePixelFormats = c.device;
        GfxD3D g;
        // Passed by reference: the asked format goes in and the chosen one comes out.
        int code = c.asked;
        out.clear();
        const d3d::PixelFormat f = g.ChooseTextureFormat(code);
        if (c.used == 0) {
            EXPECT_EQ(f, d3d::PixelFormat{}) << c.asked;
            EXPECT_EQ(out.text(), "Can't find texture format!\n");
        } else {
            EXPECT_EQ(code, c.used) << "asked " << c.asked;
        }
    }
}

TEST_F(TextureTest, SurfaceCreationFailureIsLoggedWithFormatAndDescription) {
    d3d::NullOptions o;
    // With a bump format alone, every colour request runs out of fallbacks.
    o.texture_formats = {d3d::null_format_bump_dudv()};
    Start(o);
    // The failure is reported even with this flag at 0.
    GraphicsLoggingFlag = 0;
    EXPECT_EQ(gfx->CreateTexture(4, 4, "x", 4, 0), -1);
    EXPECT_NE(out.text().find("Can't find texture format!\nLoadBMPSurface: can't create surface: "), std::string::npos);
    EXPECT_NE(out.text().find("Format : 565\nDDSURFACEDESC2\n"), std::string::npos);
    EXPECT_EQ(gfx->GetTextureCount(), 0);
    // The handle counter did not move.
    const int before = TextureHandleCounter;
    EXPECT_EQ(gfx->LoadTexture("wall.bmp", 0, 0), -1);
    EXPECT_NE(out.text().find("Error creating surface: wall.bmp"), std::string::npos);
    // A failed load uses up no handle.
    EXPECT_EQ(TextureHandleCounter, before);
}

TEST_F(TextureTest, IdleFileTexturesAreEvictedAtFlipAndReloadedWhenBound) {
    Start();
    gfx->Flip();
    const int h = gfx->LoadTexture("wall.bmp", 0, 0);
    gfx->LoadTexture("wall.bmp", 0, 0);
    const int made = gfx->CreateTexture(4, 4, "made", 0, 0);
    // One millisecond short of the limit. The next advance makes it exactly 60000, which already
    // counts as idle.
    clock.advance(59999);
    gfx->Flip();
    EXPECT_TRUE(record(h).resident);
    clock.advance(1);
    gfx->Flip();
    EXPECT_FALSE(record(h).resident);
    EXPECT_EQ(record(h).surface, nullptr);
    // Eviction gives up the surface only. The record keeps its count, so both holders' handles
    // stay valid.
    EXPECT_EQ(record(h).count, 2);
    EXPECT_TRUE(record(made).resident);  // made textures stay

    dev().clear_record();
    gfx->SetTexture(h, 0);
    ASSERT_TRUE(record(h).resident);
    EXPECT_EQ(record(h).count, 2);
    // The reload must restore a reference for each holder, or the later releases would not
    // balance.
    EXPECT_EQ(record(h).surface->RefCount(), 3u);  // two references and the device's binding
    EXPECT_EQ(dev().count("SetTexture", 0), 1u);
    EXPECT_EQ(dev().count("SetTextureStageState", 0), 2u);  // modulate colour, texture alpha

    // Used within the minute: kept.
    clock.advance(30000);
    gfx->Flip();
    gfx->SetTexture(h, 0);
    // 89 seconds after the reload but 59 after the last SetTexture: idle time runs from the last
    // use.
    clock.advance(59000);
    gfx->Flip();
    EXPECT_TRUE(record(h).resident);
}

TEST_F(TextureTest, ReleasingAnEvictedTextureFreesIt) {
    Start();
    const int h = gfx->LoadTexture("wall.bmp", 0, 0);
    gfx->LoadTexture("wall.bmp", 0, 0);
    clock.advance(60000);
    gfx->Flip();
    ASSERT_FALSE(record(h).resident);
    // There is no surface to release at this point, yet the count must still go down and the last
    // release must remove the record.
    gfx->ReleaseTexture(h);
    EXPECT_EQ(record(h).count, 1);
    gfx->ReleaseTexture(h);
    EXPECT_EQ(gfx->FindTextureRecord(h), nullptr);
}

TEST_F(TextureTest, LockWritesPixelsAndReloadReadsFilesAgain) {
    Start();
    const int h = gfx->CreateTexture(4, 2, "canvas", 6, 0);
    int format = 0, bpp = 0;
    auto* p = static_cast<uint32_t*>(gfx->LockTexture(h, &format, &bpp));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(format, 6);
    // Bytes per pixel, not bits.
    EXPECT_EQ(bpp, 4);
    p[0] = 0x12345678;
    EXPECT_EQ(gfx->LockTexture(h, &format, &bpp), nullptr);  // already locked
    EXPECT_EQ(gfx->UnlockTexture(h, p), 0);
    uint32_t v;
    std::memcpy(&v, static_cast<d3d::NullSurface*>(record(h).surface)->pixels().data(), 4);
    EXPECT_EQ(v, 0x12345678u);
    EXPECT_EQ(gfx->LockTexture(999999, &format, &bpp), nullptr);

    const int a = gfx->LoadTexture("wall.bmp", 0, 0);
    const int b = gfx->LoadTexture("glow.tga", 0, 0);
    // A second holder, so that the reload has two references to restore.
    gfx->LoadTexture("glow.tga", 0, 0);
    // Scribble over the loaded pixels: a reload must read the file again, whatever surface (and
    // address) it ends up in.
    auto pixels_of = [&](int h) { return static_cast<d3d::NullSurface*>(record(h).surface)->pixels(); };
    // pixels_of returns a copy, so these bytes survive the scribbling. For the same reason the
    // fill below goes to the surface itself.
    const std::vector<uint8_t> from_file = pixels_of(b);
    ASSERT_FALSE(from_file.empty());
    std::fill(static_cast<d3d::NullSurface*>(record(b).surface)->pixels().begin(),
              static_cast<d3d::NullSurface*>(record(b).surface)->pixels().end(), uint8_t{0xA5});
    // Had the fill not taken effect, the comparison after the reload would prove nothing.
    ASSERT_NE(pixels_of(b), from_file);
    out.clear();
    gfx->ReloadTextures();
    // The canvas texture has no file and is passed over.
    EXPECT_EQ(out.text(), "Image loaded: wall.bmp\nImage loaded: glow.tga\n");
    ASSERT_NE(record(b).surface, nullptr);
    EXPECT_EQ(pixels_of(b), from_file);
    EXPECT_EQ(record(b).surface->RefCount(), 2u);
    // A file gone from the archives ends the pass.
    files.main.erase("wall.bmp");
    out.clear();
    gfx->ReloadTextures();
    EXPECT_EQ(out.text(), "Error opening: wall.bmp\n");
    EXPECT_EQ(record(a).surface, nullptr);
    // The pass stopped at wall.bmp before reaching this texture, which keeps the surface it had.
    EXPECT_TRUE(record(b).resident);
}

TEST_F(TextureTest, ASecondRendererFindsAndCopiesTheFirstRenderersTexture) {
    Start();
    const int h = gfx->LoadTexture("wall.bmp", 0, 0);
    gfx->LoadTexture("wall.bmp", 0, 0);
    GfxD3D second;
    ASSERT_EQ(second.Initialize(nullptr, nullptr), 1);
    // With true only the renderer's own table is searched. With false the other renderer's texture
    // is found and copied under the same handle.
    EXPECT_EQ(second.FindTexture("wall.bmp", true), -1);
    EXPECT_EQ(second.FindTexture("wall.bmp", false), h);
    TextureRecord* copy = second.FindTextureRecord(h);
    ASSERT_NE(copy, nullptr);
    // The copy starts its own count at 1, although the first renderer holds the texture twice, and
    // has its own surface with equal pixels.
    EXPECT_EQ(copy->count, 1);
    EXPECT_NE(copy->surface, record(h).surface);
    EXPECT_EQ(static_cast<d3d::NullSurface*>(copy->surface)->pixels(),
              static_cast<d3d::NullSurface*>(record(h).surface)->pixels());
    second.Shutdown();
    EXPECT_EQ(second.FindTextureRecord(h)->surface, nullptr);  // shutdown blanks the records
    // The blanked record is still in the table and still counted.
    EXPECT_EQ(second.GetTextureCount(), 1);
}

}  // namespace
