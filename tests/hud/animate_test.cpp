// The texture cache (PCX, TGA and BMP pictures into bitmaps), tiles and sprite sheets, and the
// surface cache that binds bitmaps to the device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hud/g2d_batch.h"
#include "hud_fixture.h"
#include "platform/image/bmp.h"
#include "platform/image/pcx.h"
#include "platform/image/tga.h"
#include "core/game_log.h"

namespace {

namespace d3d = plat::d3d;

// Runs the picture loader, tile cutter, scaler, surface cache and sprite drawing against pictures
// that exist only in memory. Each test writes encoded bytes into a map, the installed reader hands
// them to the loader by name, and the test then checks the resulting bitmap, the captured log text
// or the calls recorded by the device. The log is a memory stream that opens before a test body
// and closes only after the base fixture has torn down, because that teardown still writes to it.
// Bitmaps made directly with bitmap_create are freed by the tests themselves.
class AnimateTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The reader returns a pointer into the map's own vector, so an entry must not be resized
        // or replaced while the loader is still using it. An unknown name gives null and leaves
        // the size untouched.
        resource_file_reader_set([this](const char* name, size_t* size) -> const uint8_t* {
            auto it = files.find(name);
            if (it == files.end()) return nullptr;
            *size = it->second.size();
            return it->second.data();
        });
        // open_memstream allocates and regrows the buffer itself, so log_text and log_size are
        // current only after a flush or close.
        log = open_memstream(&log_text, &log_size);
        game_log_set(log, 2);
    }
    void TearDown() override {
        HudTest::TearDown();  // frees the cache (with its log lines)
        // The logger has to let go of the stream before it is closed. The buffer is freed last,
        // since fclose may still write to it.
        game_log_set(nullptr, 0);
        std::fclose(log);
        std::free(log_text);
    }
    std::string log_lines() {
        // Without this flush the pointer and size could be stale, and the string would miss the
        // latest lines.
        std::fflush(log);
        return std::string(log_text, log_size);
    }
    // Joins two bytes with the low byte first: 0x00 then 0xFC reads as 0xFC00. x counts pixels,
    // hence the factor of 2.
    uint16_t word(const Bitmap* b, int x, int y) { return static_cast<uint16_t>(b->rows[y][2 * x] | b->rows[y][2 * x + 1] << 8); }
    // Copies four bytes instead of casting the row pointer, so the row needs no particular
    // alignment.
    uint32_t dword(const Bitmap* b, int x, int y) {
        uint32_t v;
        std::memcpy(&v, b->rows[y] + 4 * x, 4);
        return v;
    }
    std::map<std::string, std::vector<uint8_t>> files;
    FILE* log = nullptr;
    char* log_text = nullptr;
    size_t log_size = 0;
};

// The palette is 256 black entries of three bytes, so only the indices tell pixels apart. They are
// given row by row, w * h of them.
std::vector<uint8_t> pcx_of(std::vector<uint8_t> indices, int w, int h) {
    std::vector<uint8_t> palette(768, 0);
    return plat::pcx_write(w, h, indices.data(), palette.data());
}

TEST_F(AnimateTest, PcxKeepsIndicesBelow160AndReportsTransparency) {
    files["solid.pcx"] = pcx_of({1, 255, 200, 159}, 2, 2);
    files["holes.pcx"] = pcx_of({0, 5, 6, 7}, 2, 2);
    Bitmap* solid = texture_load("solid.pcx", kImagePcx, kFormatIndexed);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->flags, kBitmapOpaque);
    // 1 and 159 pass through unchanged, while 255 comes out as 159 and 200 as 16.
    EXPECT_EQ(std::vector<uint8_t>(solid->pixels.begin(), solid->pixels.end()), (std::vector<uint8_t>{1, 159, 16, 159}));
    Bitmap* holes = texture_load("holes.pcx", kImagePcx, kFormatIndexed);
    ASSERT_NE(holes, nullptr);
    // A single pixel of index 0 is enough to lose the opaque flag.
    EXPECT_EQ(holes->flags & kBitmapOpaque, 0);
    const std::string text = log_lines();
    EXPECT_NE(text.find("Opaque texture: solid.pcx (2,2)loaded\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Transparent texture: holes.pcx (2,2)loaded\n"), std::string::npos) << text;
}

TEST_F(AnimateTest, SameNameInAnyCaseIsOneRecord) {
    files["icons.pcx"] = pcx_of({1, 2, 3, 4}, 2, 2);
    Bitmap* a = texture_load("icons.pcx", kImagePcx, kFormatIndexed);
    // The file map is case-sensitive and holds no "ICONS.PCX", so getting the same pointer back
    // shows that the cached record answered.
    EXPECT_EQ(texture_load("ICONS.PCX", kImageTga, kFormat8888), a);  // type and format of later requests ignored
    EXPECT_EQ(texture_cache_head(), a);
}

TEST_F(AnimateTest, PicturesComeOutTopRowFirstInTheAskedFormat) {
    // Top row red and near-black, bottom row black and blue-ish white.
    const std::vector<uint32_t> px = {0xFFFF0000, 0xFF010101, 0xFF000000, 0xFF8090FF};
    plat::TgaWriteOptions bottom_up;
    // The pixels are listed top row first for all three files. Only the stored row order and
    // packing differ, so the same four checks fit each one.
    files["a.tga"] = plat::tga_write(2, 2, px.data(), bottom_up);
    plat::TgaWriteOptions top_down;
    top_down.top_down = true;
    top_down.rle = true;
    files["b.tga"] = plat::tga_write(2, 2, px.data(), top_down);
    files["c.bmp"] = plat::bmp_write(2, 2, px.data());  // bottom-up (positive height)
    for (const char* name : {"a.tga", "b.tga", "c.bmp"}) {
        const int type = std::string(name).find(".bmp") != std::string::npos ? kImageBmp : kImageTga;
        Bitmap* b = texture_load(name, type, kFormat1555);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->flags & (kBitmap1555 | kBitmap8888 | kBitmap565), kBitmap1555) << name;
        EXPECT_EQ(word(b, 0, 0), 0xFC00) << name;  // red, alpha bit set
        EXPECT_EQ(word(b, 1, 0), 0x0000) << name;  // (1, 1, 1) packs to 0: transparent
        EXPECT_EQ(word(b, 0, 1), 0x0000) << name;  // black
        // Each channel keeps its top five bits: 0x80 gives 16, 0x90 gives 18 and 0xFF gives 31,
        // with the alpha bit on top.
        EXPECT_EQ(word(b, 1, 1), 0x8000 | 16 << 10 | 18 << 5 | 31) << name;
    }
    Bitmap* wide = texture_load("A8.tga", kImageTga, kFormat8888);
    EXPECT_EQ(wide, nullptr);  // missing file
    // A new name is needed because a.tga is already cached as 1555, and asking for it again would
    // return that record whatever the format.
    files["d.tga"] = files["a.tga"];
    Bitmap* d = texture_load("d.tga", kImageTga, kFormat8888);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags & kBitmap8888, kBitmap8888);
    EXPECT_EQ(dword(d, 0, 0), 0xFFFF0000u);  // bytes blue, green, red, alpha
    EXPECT_EQ(dword(d, 1, 1), 0xFF8090FFu);
}

TEST_F(AnimateTest, EightBitBmpColourZeroIsTransparentOtherBlacksAreLifted) {
    // Colour table in first-seen order: black (index 0), white (1); a second black cannot be
    // written by the writer, so the lift is seen through index 0's neighbour colours.
    const std::vector<uint32_t> px = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
    plat::BmpWriteOptions o;
    o.bits = 8;
    files["pal.bmp"] = plat::bmp_write(2, 2, px.data(), o);
    Bitmap* keep = texture_load("pal.bmp", kImageBmp, kFormatIndexed);
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->bytes_per_pixel(), 1);
    EXPECT_EQ(keep->pixels[0], 0);
    EXPECT_EQ(keep->pixels[1], 1);
    // Same bytes under a second name, so the picture is decoded again as 8888 instead of coming
    // back as the cached indexed bitmap.
    files["pal2.bmp"] = files["pal.bmp"];
    Bitmap* argb = texture_load("pal2.bmp", kImageBmp, kFormat8888);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(dword(argb, 0, 0), 0u);  // index 0: transparent black
    EXPECT_EQ(dword(argb, 1, 0), 0xFFFFFFFFu);
    files["tc.bmp"] = plat::bmp_write(1, 1, px.data());
    Bitmap* t = texture_load("tc.bmp", kImageBmp, kFormat565);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->flags & kBitmap565, kBitmap565);
}

TEST_F(AnimateTest, DamagedOrUnsupportedPicturesAreRefusedWithTheirName) {
    files["cut.pcx"] = pcx_of({1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3);
    // A PCX header takes 128 bytes, so only two bytes of pixel data are left for nine pixels.
    files["cut.pcx"].resize(130);  // pixel data ends early
    EXPECT_EQ(texture_load("cut.pcx", kImagePcx, kFormatIndexed), nullptr);
    const std::vector<uint32_t> px(4, 0xFF00FF00);
    plat::TgaWriteOptions rle;
    rle.rle = true;
    auto tga = plat::tga_write(2, 2, px.data(), rle);
    // Bytes 12 and 13 of a TGA header hold the width, low byte first, so 0x00, 0x10 reads as
    // 0x1000.
    tga[12] = 0x00, tga[13] = 0x10;  // 4096 columns claimed: runs past the file
    files["wide.tga"] = tga;
    EXPECT_EQ(texture_load("wide.tga", kImageTga, kFormat1555), nullptr);
    plat::BmpWriteOptions o32;
    o32.bits = 32;
    files["deep.bmp"] = plat::bmp_write(2, 2, px.data(), o32);
    EXPECT_EQ(texture_load("deep.bmp", kImageBmp, kFormat8888), nullptr);
    // This picture is written like c.bmp, which loads, so the two refusals below come from the
    // type and format arguments.
    files["ok.bmp"] = plat::bmp_write(2, 2, px.data());
    EXPECT_EQ(texture_load("ok.bmp", 3, kFormat8888), nullptr);     // unknown type
    EXPECT_EQ(texture_load("ok.bmp", kImageBmp, 1234), nullptr);    // unknown format
    // A refused load must leave no record behind, or a later request for that name would find a
    // half-made bitmap.
    EXPECT_EQ(texture_cache_head(), nullptr);
    const std::string text = log_lines();
    for (const char* name : {"cut.pcx", "wide.tga", "deep.bmp"})
        EXPECT_NE(text.find(std::string(name) + ": "), std::string::npos) << text;
}

TEST_F(AnimateTest, TilesShareThePixelsOfTheirSource) {
    Bitmap* b = bitmap_create(1024, 512, "planet", kBitmap1555, 0);
    EXPECT_EQ(bitmap_tile(b, 256), b);
    // 1024 / 256 gives four columns and 512 / 256 two rows. Tiles are numbered along each row, so
    // tile 4 starts at row 256, column 0.
    ASSERT_EQ(b->tileCount, 8);
    EXPECT_EQ(b->tiles[0]->name, "planet:0");
    EXPECT_EQ(b->tiles[7]->name, "planet:7");
    EXPECT_EQ(b->tiles[3]->rows[0], b->rows[0] + 3 * 256 * 2);  // tiles 0-3 on the upper half
    EXPECT_EQ(b->tiles[4]->rows[0], b->rows[256]);
    // A tile owns no pixels and its rows point into the source, so it is usable only while the
    // source lives.
    EXPECT_TRUE(b->tiles[5]->pixels.empty());
    Bitmap* odd = bitmap_create(300, 200, "odd", kBitmap1555, 0);
    EXPECT_EQ(bitmap_tile(odd, 256), odd);  // refused: the width is no multiple of the tile
    EXPECT_EQ(odd->tileCount, 0);
    EXPECT_NE(log_lines().find("bitmap odd not tiled"), std::string::npos);
    Bitmap* short_one = bitmap_create(512, 300, "short", kBitmap1555, 0);
    bitmap_tile(short_one, 256);
    // Height, unlike width, may leave a remainder: 300 rows round up to two tile rows, times two
    // columns.
    EXPECT_EQ(short_one->tileCount, 4);
    // Tile 2 starts at source row 256, so its row 255 would be source row 511, which is held at
    // the last one, 299.
    EXPECT_EQ(short_one->tiles[2]->rows[255], short_one->rows[299]);  // rows past the end repeat the last
    bitmap_free(b);
    bitmap_free(odd);
    bitmap_free(short_one);
}

TEST_F(AnimateTest, ScalingSamplesNearestPixels) {
    Bitmap* b = bitmap_create(2, 2, "s", kBitmap8888, 0);
    const uint32_t px[4] = {1, 2, 3, 4};
    for (int y = 0; y < 2; ++y) std::memcpy(b->rows[y], px + 2 * y, 8);
    Bitmap* s = bitmap_scale(4, 4, b);
    EXPECT_EQ(s->name, "s");
    // Doubling the size halves each coordinate and drops the fraction: 1 falls back to 0, while 2
    // and 3 both read source pixel 1.
    EXPECT_EQ(dword(s, 1, 1), 1u);
    EXPECT_EQ(dword(s, 2, 0), 2u);
    EXPECT_EQ(dword(s, 3, 3), 4u);
    bitmap_free(s);
}

TEST_F(AnimateTest, SurfacesAreMadeOnceAndRebound) {
    Bitmap* b = bitmap_create(4, 2, "pal8", 0, 0);
    b->pixels[0] = 16;  // the grey ramp's black: a not-quite-black so it is not keyed away
    b->pixels[1] = 15;
    ASSERT_EQ(surface_cache_bind(b, &FullAmbientMaterial), 1);
    EXPECT_EQ(surface_cache_size(), 1);
    EXPECT_EQ(dev().count("SetTextureStageState", 1), 1u);  // stage 1 disabled on creation
    EXPECT_EQ(dev().count("SetMaterial"), 1u);
    // Bound already: nothing reaches the device.
    const size_t calls = dev().calls().size();
    EXPECT_EQ(surface_cache_bind(b, &FullAmbientMaterial), 1);
    EXPECT_EQ(dev().calls().size(), calls);
    // After g2d_end it is bound again without making a surface or touching stage 1.
    g2d_end();
    // Clearing the record makes the counts below cover the second bind alone.
    dev().clear_record();
    EXPECT_EQ(surface_cache_bind(b, &FullAmbientMaterial), 1);
    EXPECT_EQ(surface_cache_size(), 1);
    EXPECT_EQ(dev().count("SetTextureStageState", 1), 0u);
    EXPECT_EQ(dev().count("SetMaterial"), 0u);
    // The surface holds the palette colours as 5:6:5 words.
    d3d::Surface* s = nullptr;
    // GetTexture hands out a counted reference, which the Release below gives back. The Unlock
    // must come before it.
    ASSERT_EQ(gfx->pd3dDevice->GetTexture(0, &s), d3d::kOk);
    ASSERT_NE(s, nullptr);
    d3d::LockedRect lr;
    ASSERT_EQ(s->Lock(nullptr, lr, d3d::kLockReadOnly), d3d::kOk);
    const auto* row = static_cast<const uint16_t*>(lr.bits);
    // 0x0821 is 1 in each of the three channels (1 << 11 | 1 << 5 | 1), the darkest grey that
    // still differs from 0.
    EXPECT_EQ(row[0], 0x0821);
    EXPECT_EQ(row[1], 0xFFFF & (31 << 11 | 63 << 5 | 31));
    s->Unlock();
    s->Release();

    // A bitmap without pixels takes the failure path: no surface, the cache dropped.
    Bitmap empty;
    empty.name = "empty";
    EXPECT_EQ(surface_cache_bind(&empty, &FullAmbientMaterial), 0);
    // The failure also drops the surface made earlier for pal8, so the size falls from 1 to 0.
    EXPECT_EQ(surface_cache_size(), 0);
    EXPECT_NE(log_lines().find("surface empty not made"), std::string::npos);
    bitmap_free(b);
}

TEST_F(AnimateTest, SpriteFramesPickTheirCellOnTheSheet) {
    Bitmap* sheet = bitmap_create(256, 128, "sheet", kBitmap8888, 0);
    gfx->BeginScene();  // textured quads draw inside the frame's scene
    // The 256-wide sheet holds four cells of 64 per row, so frame 5 lies in column 5 % 4 = 1, row
    // 5 / 4 = 1.
    g2d_sprite_frame(10, 20, 74, 84, 0xFFFFFFFF, 5, 64, 64, 0, 63, sheet);
    gfx->EndScene();
    ASSERT_EQ(dev().draws().size(), 1u) << log_lines();
    const auto& d = dev().draws()[0];
    EXPECT_EQ(d.fvf, d3d::kFvfXyzRhw | d3d::kFvfDiffuse | d3d::kFvfTex1);
    ASSERT_EQ(d.vertex_count, 6u);
    float uv[6][2];
    // A vertex is 28 bytes: four position floats (16), the colour (4), then u and v (8), which
    // puts the texture pair at byte 20.
    for (int i = 0; i < 6; ++i) std::memcpy(uv[i], d.vertices.data() + i * 28 + 20, 8);
    EXPECT_FLOAT_EQ(uv[0][0], 66.0f / 256);   // column 1: texels 65 .. 126, one texel of offset
    EXPECT_FLOAT_EQ(uv[1][0], 127.0f / 256);
    EXPECT_FLOAT_EQ(uv[0][1], 65.0f / 128);   // row 1
    EXPECT_NE(d.texture0, 0u);
    EXPECT_EQ(gfx->rstates[RS_ZENABLE].saved.size(), 1u);
    bitmap_free(sheet);
}

TEST_F(AnimateTest, ShutdownFreesEveryBitmapWithALogLine) {
    files["x.pcx"] = pcx_of({1, 2, 3, 4}, 2, 2);
    ASSERT_NE(texture_load("x.pcx", kImagePcx, kFormatIndexed), nullptr);
    // Freed here by hand so the log can be read within the test; the fixture's teardown then meets
    // an empty cache.
    texture_cache_free();
    EXPECT_EQ(texture_cache_head(), nullptr);
    const std::string text = log_lines();
    EXPECT_NE(text.find("Total bitmaps loaded: 52 bytes\n"), std::string::npos) << text;  // 40 + 4 x 2 + 4
    EXPECT_NE(text.find("Freeing texture x.pcx\n"), std::string::npos);
}

}  // namespace
