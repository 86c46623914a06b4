// The shared picture readers and writers: TGA and PCX round trips through every variant the
// writers make, hand-made files for what the writers never make, and damaged files refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/image/bmp.h"
#include "platform/image/pcx.h"
#include "platform/image/tga.h"

namespace {

// A 5 x 3 picture with runs and single pixels in every row, opaque.
std::vector<uint32_t> sample_picture() {
    // Pixels are 0xAARRGGBB, top row first. The top byte is 0xFF throughout because the 16 and 24
    // bit files carry no alpha and are read back as opaque, so the source can be compared
    // directly.
    return {0xFF112233, 0xFF112233, 0xFF112233, 0xFFABCDEF, 0xFF000000,
            0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFFFFFFFF,
            0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080};
}

// What a 16-bit writer keeps of a colour, widened again.
uint32_t through_565(uint32_t c) {
    // Red and blue keep five bits and green six. 0xFF112233 gives 2, 8 and 6, packed as 0x1106;
    // widening repeats the top bits of each, so it comes back as 0xFF102031.
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return plat::rgb565_to_argb(static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3));
}

// Runs all 24 combinations of depth, packing, row order and scan-line table. The decoded picture
// has to be the same top-first array each time, so neither the stored row order nor the table may
// show in the result.
TEST(TgaImage, RoundTripsEveryDepthOrderAndEncoding) {
    const std::vector<uint32_t> src = sample_picture();
    for (int bits : {16, 24, 32}) {
        for (bool rle : {false, true}) {
            for (bool top_down : {false, true}) {
                for (bool table : {false, true}) {
                    plat::TgaWriteOptions o;
                    o.bits = bits;
                    o.rle = rle;
                    o.top_down = top_down;
                    o.scanline_table = table;
                    // The attribute count decides what the reader reports as alpha, so only the 32
                    // bit files ask for it. At 16 bits a zero here also selects the 5-6-5 layout
                    // that through_565 imitates.
                    o.attribute_bits = bits == 32 ? 8 : 0;
                    const std::vector<uint8_t> file = plat::tga_write(5, 3, src.data(), o);
                    ASSERT_FALSE(file.empty());
                    // Byte 2 of the header is the picture type: 2 is plain true colour, 10 the
                    // run-length form. Bit 0x20 of byte 17 says that the top row is stored first.
                    EXPECT_EQ(file[2], rle ? 10 : 2);
                    EXPECT_EQ(file[17] & 0x20, top_down ? 0x20 : 0);
                    plat::TgaImage img;
                    std::string error;
                    const std::string what = std::to_string(bits) + (rle ? " rle" : "") + (top_down ? " top-down" : "") +
                                             (table ? " table" : "");
                    ASSERT_TRUE(plat::tga_decode(file.data(), file.size(), img, &error)) << what << ": " << error;
                    EXPECT_EQ(img.width, 5);
                    EXPECT_EQ(img.height, 3);
                    EXPECT_EQ(img.alpha, bits == 32) << what;
                    for (size_t i = 0; i < src.size(); ++i)
                        EXPECT_EQ(img.pixels[i], bits == 16 ? through_565(src[i]) : src[i]) << what << " pixel " << i;
                }
            }
        }
    }
}

TEST(TgaImage, SixteenBitsWithAttributeBitsAre1555AndAlphaIsKeptAt32) {
    // The two alphas differ in their top bit, so a reader that passed on the single attribute bit
    // of a 16 bit file would give the pixels different alphas. Both must come back as 0xFF there,
    // even though img.alpha is true; at 32 bits the whole byte survives.
    const uint32_t px[2] = {0x80FF0000, 0x1200FF00};
    plat::TgaWriteOptions o;
    o.bits = 16;
    o.attribute_bits = 1;
    std::vector<uint8_t> file = plat::tga_write(2, 1, px, o);
    plat::TgaImage img;
    ASSERT_TRUE(plat::tga_decode(file.data(), file.size(), img));
    EXPECT_TRUE(img.alpha);
    EXPECT_EQ(img.pixels[0], 0xFFFF0000u);  // the attribute bit is not kept
    EXPECT_EQ(img.pixels[1], 0xFF00FF00u);
    o.bits = 32;
    o.attribute_bits = 8;
    file = plat::tga_write(2, 1, px, o);
    ASSERT_TRUE(plat::tga_decode(file.data(), file.size(), img));
    EXPECT_EQ(img.pixels[0], 0x80FF0000u);
    EXPECT_EQ(img.pixels[1], 0x1200FF00u);
}

// The lowest bit alone shows the rule: a five-bit 1 becomes 1 << 3 | 1 >> 2, which is 8, while a
// full field reaches 0xFF. In the 5-5-5 form the top bit is ignored, so 0x8000 is opaque black.
TEST(TgaImage, WideningRepeatsTopBits) {
    EXPECT_EQ(plat::rgb565_to_argb(0xFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(plat::rgb565_to_argb(0x07E0), 0xFF00FF00u);
    EXPECT_EQ(plat::rgb565_to_argb(0x0001), 0xFF000008u);
    EXPECT_EQ(plat::rgb555_to_argb(0x8000), 0xFF000000u);
    EXPECT_EQ(plat::rgb555_to_argb(0x7FFF), 0xFFFFFFFFu);
    EXPECT_EQ(plat::rgb555_to_argb(0x0020), 0xFF000800u);
}

// A header-only picture of the given type and depth, followed by data.
std::vector<uint8_t> tga_raw(int type, int map_type, int width, int height, int depth, int descriptor,
                             const std::vector<uint8_t>& data, int map_length = 0, int map_bits = 0) {
    // Writes the 18 header bytes in file order: no identification text, map type, picture type,
    // map start, length and entry size, then origin, width, height, depth and descriptor. Nothing
    // is checked, which lets the tests below ask for impossible headers; sides must still fit in
    // 16 bits.
    plat::ByteWriter w;
    w.u8(0);
    w.u8(static_cast<uint32_t>(map_type));
    w.u8(static_cast<uint32_t>(type));
    w.u16(0);
    w.u16(static_cast<uint32_t>(map_length));
    w.u8(static_cast<uint32_t>(map_bits));
    w.u16(0);
    w.u16(0);
    w.u16(static_cast<uint32_t>(width));
    w.u16(static_cast<uint32_t>(height));
    w.u8(static_cast<uint32_t>(depth));
    w.u8(static_cast<uint32_t>(descriptor));
    w.bytes(data);
    return w.data();
}

TEST(TgaImage, GreyscaleAndColourMappedPicturesComeOutBlankWithTheirSize) {
    plat::TgaImage img;
    // Four data bytes are exactly what 2 x 2 at 8 bits needs, so the file is complete. Blank means
    // zero in all four channels, alpha included, with one entry for each pixel.
    std::vector<uint8_t> grey = tga_raw(3, 0, 2, 2, 8, 0, {10, 20, 30, 40});
    ASSERT_TRUE(plat::tga_decode(grey.data(), grey.size(), img));
    EXPECT_EQ(img.pixels, std::vector<uint32_t>(4, 0));
    // The colour map (2 entries of 24 bits) is skipped; a map type 9 is taken like 1.
    std::vector<uint8_t> mapped = tga_raw(1, 9, 2, 1, 8, 0, {1, 2, 3, 4, 5, 6, 0, 1}, 2, 24);
    ASSERT_TRUE(plat::tga_decode(mapped.data(), mapped.size(), img));
    EXPECT_EQ(img.pixels, std::vector<uint32_t>(2, 0));
}

TEST(TgaImage, PacketsRunningPastTheRowAreCutThere) {
    // A 2 x 2 run-length picture whose first packet repeats one pixel 3 times.
    std::vector<uint8_t> data = {0x82, 1, 2, 3, 0x81, 7, 8, 9};
    // A packet byte of 0x82 means 2 + 1 repeats of the blue, green, red value 1, 2, 3. The row
    // holds two, so the third is dropped and not carried over; 0x81 then fills the second row with
    // 0xFF090807. Descriptor 0x20 keeps the first stored row on top.
    std::vector<uint8_t> file = tga_raw(10, 0, 2, 2, 24, 0x20, data);
    plat::TgaImage img;
    ASSERT_TRUE(plat::tga_decode(file.data(), file.size(), img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF030201, 0xFF030201, 0xFF090807, 0xFF090807}));
}

TEST(TgaImage, DamagedFilesAreRefused) {
    const std::vector<uint32_t> src = sample_picture();
    plat::TgaWriteOptions rle;
    rle.rle = true;
    rle.scanline_table = true;
    // The base for the last two cases. It ends with a table of three 4-byte row starts and then a
    // 26-byte footer, and the offsets patched below count back from the end on that basis.
    const std::vector<uint8_t> good = plat::tga_write(5, 3, src.data(), rle);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // One byte short of the 18-byte header.
    cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 17)});
    cases.push_back({"unknown type", tga_raw(4, 0, 1, 1, 24, 0, {1, 2, 3})});
    cases.push_back({"unknown map type", tga_raw(2, 2, 1, 1, 24, 0, {1, 2, 3})});
    cases.push_back({"zero width", tga_raw(2, 0, 0, 1, 24, 0, {})});
    cases.push_back({"zero depth", tga_raw(2, 0, 1, 1, 0, 0, {})});
    // Five data bytes are enough for one 40 bit pixel, so only the depth can be the reason for the
    // refusal. The too wide case likewise brings all of its 17000 bytes.
    cases.push_back({"depth over 32", tga_raw(2, 0, 1, 1, 40, 0, std::vector<uint8_t>(5))});
    cases.push_back({"too wide", tga_raw(2, 0, 17000, 1, 8, 0, std::vector<uint8_t>(17000))});
    // 2 x 2 pixels of 3 bytes need 12, one more than is given.
    cases.push_back({"pixels cut", tga_raw(2, 0, 2, 2, 24, 0, std::vector<uint8_t>(11))});
    cases.push_back({"colour map past end", tga_raw(1, 1, 1, 1, 8, 0, {0}, 1000, 24)});
    // 0x81 announces a repeated pixel, but only two of its three bytes follow.
    cases.push_back({"run value cut", tga_raw(10, 0, 2, 1, 24, 0, {0x81, 1, 2})});
    // 0x01 announces two literal pixels, 6 bytes, and 4 follow. In the next case 0x00 brings one
    // whole pixel, which fills the first row and leaves nothing for the second.
    cases.push_back({"raw packet cut", tga_raw(10, 0, 2, 1, 24, 0, {0x01, 1, 2, 3, 4})});
    cases.push_back({"rows missing", tga_raw(10, 0, 1, 2, 24, 0, {0x00, 1, 2, 3})});
    std::vector<uint8_t> bad_table = good;
    // The table starts 12 bytes before the footer. Setting the lowest and highest bytes of its
    // first little-endian entry moves that row's start to roughly 2 GB.
    bad_table[bad_table.size() - 26 - 12] = 0xFF;  // a row start of the scan-line table far past the end
    bad_table[bad_table.size() - 26 - 9] = 0x7F;
    cases.push_back({"row start past end", bad_table});
    std::vector<uint8_t> bad_ext = good;
    // The footer opens with the 4-byte offset of the extension area; 0x40 in its highest byte puts
    // that offset beyond 1 GB.
    bad_ext[bad_ext.size() - 26 + 3] = 0x40;  // extension area past the end
    cases.push_back({"extension past end", bad_ext});
    for (const Case& c : cases) {
        plat::TgaImage img;
        std::string error;
        EXPECT_FALSE(plat::tga_decode(c.file.data(), c.file.size(), img, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The writer refuses what it cannot make.
    EXPECT_TRUE(plat::tga_write(0, 1, src.data()).empty());
    // The writer reports refusal by an empty result. Eight bits is a depth the reader accepts in
    // the grey and mapped files above, but the writer does not make it.
    plat::TgaWriteOptions o;
    o.bits = 8;
    EXPECT_TRUE(plat::tga_write(1, 1, src.data(), o).empty());
}

// --- PCX ---

std::vector<uint8_t> palette_ramp() {
    // Red equals the index, so no two entries are alike and a palette read from the wrong offset
    // cannot compare equal. Entry 10, for example, is 10, 245, 5.
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 256; ++i) {
        pal[3 * i] = static_cast<uint8_t>(i);
        pal[3 * i + 1] = static_cast<uint8_t>(255 - i);
        pal[3 * i + 2] = static_cast<uint8_t>(i / 2);
    }
    return pal;
}

TEST(PcxImage, RoundTripsOddWidthsRunsAndHighIndices) {
    const std::vector<uint8_t> pal = palette_ramp();
    for (int width : {1, 3, 8, 70, 130}) {
        std::vector<uint8_t> idx(static_cast<size_t>(width) * 3);
        // Every fifth index is 0xC7. A PCX byte with both top bits set is a run count, so such an
        // index has to be written as a run of one, or it would be read as a count of 7. The other
        // values change every seven pixels, which gives short runs; widths 1 and 3 test that
        // padding at the end of a line does not reach the indices.
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i % 5 == 0 ? 0xC7 : (i / 7) * 13);
        const std::vector<uint8_t> file = plat::pcx_write(width, 3, idx.data(), pal.data());
        plat::PcxImage img;
        std::string error;
        ASSERT_TRUE(plat::pcx_decode(file.data(), file.size(), img, &error)) << width << ": " << error;
        EXPECT_EQ(img.width, width);
        EXPECT_EQ(img.height, 3);
        EXPECT_EQ(img.planes, 1);
        EXPECT_EQ(img.indices, idx) << width;
        EXPECT_EQ(std::memcmp(img.palette, pal.data(), 768), 0);
    }
}

// A hand-made PCX header.
std::vector<uint8_t> pcx_header(int width, int height, int planes, int bytes_per_line, int version = 5) {
    // Bytes 4 to 7, the left and top edges, stay zero, so the right and bottom edges hold the size
    // less one, low byte first: a width of 16384 is stored as 0xFF, 0x3F. Byte 2 turns run-length
    // packing on and byte 3 gives 8 bits for each plane.
    std::vector<uint8_t> h(128, 0);
    h[0] = 10;
    h[1] = static_cast<uint8_t>(version);
    h[2] = 1;
    h[3] = 8;
    h[8] = static_cast<uint8_t>(width - 1);
    h[9] = static_cast<uint8_t>((width - 1) >> 8);
    h[10] = static_cast<uint8_t>(height - 1);
    h[11] = static_cast<uint8_t>((height - 1) >> 8);
    h[65] = static_cast<uint8_t>(planes);
    h[66] = static_cast<uint8_t>(bytes_per_line);
    h[67] = static_cast<uint8_t>(bytes_per_line >> 8);
    return h;
}

TEST(PcxImage, RunsCrossScanLinesAndThreePlanesGiveTrueColour) {
    // 5 x 2, 1 plane, 5 bytes per line: one run of 10 pixels of index 7 spans both lines.
    std::vector<uint8_t> file = pcx_header(5, 2, 1, 5);
    // 0xCA is 0xC0 plus a count of 10, so the line length of 5 must not end the run.
    file.insert(file.end(), {0xCA, 7});
    const std::vector<uint8_t> pal = palette_ramp();
    file.push_back(12);
    file.insert(file.end(), pal.begin(), pal.end());
    plat::PcxImage img;
    ASSERT_TRUE(plat::pcx_decode(file.data(), file.size(), img));
    EXPECT_EQ(img.indices, std::vector<uint8_t>(10, 7));

    // 2 x 1, 3 planes of 2 bytes: red 10 20, green 30 40, blue 50 60.
    file = pcx_header(2, 1, 3, 2);
    // Values below 0xC0 stand for themselves, so no run bytes are needed, and with three planes no
    // palette follows. The first pixel takes the first byte of each plane, 10, 30 and 50, giving
    // 0x0A1E32 with a zero top byte.
    file.insert(file.end(), {10, 20, 30, 40, 50, 60});
    ASSERT_TRUE(plat::pcx_decode(file.data(), file.size(), img));
    EXPECT_EQ(img.planes, 3);
    EXPECT_EQ(img.rgb, (std::vector<uint32_t>{0x0A1E32, 0x14283C}));
}

TEST(PcxImage, DamagedFilesAreRefused) {
    const std::vector<uint8_t> pal = palette_ramp();
    auto with_palette = [&](std::vector<uint8_t> f) {
        f.insert(f.end(), pal.begin(), pal.end());
        return f;
    };
    std::vector<uint8_t> bad_maker = pcx_header(2, 2, 1, 2);
    bad_maker[0] = 11;
    std::vector<uint8_t> inverted = pcx_header(2, 2, 1, 2);
    inverted[8] = 0;
    inverted[4] = 5;  // xmin 5 > xmax 1
    std::vector<uint8_t> four_bits = pcx_header(2, 2, 1, 2);
    four_bits[3] = 4;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"header cut", std::vector<uint8_t>(100, 10)},
        {"not pcx", with_palette(bad_maker)},
        {"version 6", with_palette(pcx_header(2, 2, 1, 2, 6))},
        {"xmin past xmax", with_palette(inverted)},
        {"4 bits", with_palette(four_bits)},
        {"2 planes", with_palette(pcx_header(2, 2, 2, 2))},
        {"lines shorter than width", with_palette(pcx_header(4, 1, 1, 2))},
        {"palette missing", pcx_header(1, 1, 1, 2)},
        {"pixel data cut", with_palette([&] {
             // The run supplies 3 of the 16 pixels. The palette bytes that follow must not be read
             // as the missing ones.
             auto f = pcx_header(4, 4, 1, 4);
             f.insert(f.end(), {0xC3, 1});
             return f;
         }())},
        {"run value missing", [&] {
             // 0xC4 asks for four copies, but the file ends before the value. Three planes are
             // used so that a missing palette cannot be the reason.
             auto f = pcx_header(2, 1, 3, 2);
             f.push_back(0xC4);
             return f;
         }()},
    };
    for (const Case& c : cases) {
        plat::PcxImage img;
        std::string error;
        EXPECT_FALSE(plat::pcx_decode(c.file.data(), c.file.size(), img, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(BmpImage, ThirtyTwoBitWriterKeepsTheTopByteAndReadsBack) {
    const uint32_t px[4] = {0x80112233, 0xFF445566, 0x00778899, 0x12ABCDEF};
    for (bool top_down : {false, true}) {
        plat::BmpWriteOptions o;
        o.bits = 32;
        o.top_down = top_down;
        const std::vector<uint8_t> file = plat::bmp_write(2, 2, px, o);
        ASSERT_FALSE(file.empty());
        // Pixel data starts after a 14-byte file header and a 40-byte information header. The raw
        // file is looked at here because the reader clears the top byte, so decoding alone could
        // not show that the writer kept it. Without top_down the last row comes first, hence
        // px[2].
        EXPECT_EQ(plat::le32(file.data() + 54), top_down ? 0x80112233u : 0x00778899u);  // the first stored row
        std::vector<uint32_t> out;
        plat::BmpInfo info;
        ASSERT_TRUE(plat::bmp_decode(file.data(), file.size(), out, info));
        EXPECT_EQ(info.bits, 32);
        EXPECT_EQ(out, (std::vector<uint32_t>{0x112233, 0x445566, 0x778899, 0xABCDEF}));
    }
}

// --- Every reader ---

// A header may ask for any size: a reader takes a side of up to 16384 pixels, and only as many
// pixels as its data can hold; it refuses the rest before it allocates the picture, leaving the
// output as it was.
TEST(PictureReaders, SizesTheDataCannotHoldAreRefused) {
    enum Kind { Tga, Pcx, Bmp };
    const std::vector<uint8_t> pal = palette_ramp();
    // Puts the palette straight after the runs without a marker byte of 12, and the 16384 wide
    // case is expected to be taken in this form.
    auto pcx = [&pal](std::vector<uint8_t> f, const std::vector<uint8_t>& runs) {
        f.insert(f.end(), runs.begin(), runs.end());
        f.insert(f.end(), pal.begin(), pal.end());
        return f;
    };
    auto repeat = [](std::vector<uint8_t> unit, size_t times) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
        return out;
    };
    // Starts from a valid 2 x 2 file so that the other header fields are right, cuts or zero-fills
    // the pixel data to body bytes, then overwrites the sides at offsets 18 and 22, low byte
    // first. A negative height becomes two's complement through the cast, which marks the rows as
    // top-down.
    auto bmp = [](int width, int height, size_t body) {
        const uint32_t px[4] = {};
        std::vector<uint8_t> f = plat::bmp_write(2, 2, px);
        f.resize(54 + body);
        for (int i = 0; i < 4; ++i) {
            f[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * i));
            f[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
        }
        return f;
    };
    // 16384 pixels of one line: 260 runs of 63 and one of 4.
    std::vector<uint8_t> long_line = repeat({0xFF, 9}, 260);
    // 260 runs of 63 make 16380 pixels, and 0xC4 adds the last four.
    long_line.insert(long_line.end(), {0xC4, 9});
    struct Case {
        const char* what;
        Kind kind;
        std::vector<uint8_t> file;
        size_t pixels;  // 0: refused
    };
    // Each limit is met from both sides. A TGA packet covers at most 128 pixels, so 16384 x 2 fits
    // exactly in 256 packets, while a 300 wide row needs three and gets two. The files one pixel
    // over the side limit carry enough data, 300 PCX runs giving 18900 bytes for a line of 16386,
    // so only the side can cause their refusal.
    const Case cases[] = {
        {"TGA run-length 8192 x 8192 in 23 bytes", Tga, tga_raw(10, 0, 8192, 8192, 24, 0, {0xFF, 1, 2, 3, 0xFF}), 0},
        {"TGA run-length 16384 x 16384 in one run a row short",
         Tga, tga_raw(10, 0, 16384, 16384, 8, 0, repeat({0xFF, 7}, 128 * 16384 - 1)), 0},
        {"TGA run-length row needing three packets", Tga, tga_raw(10, 0, 300, 1, 24, 0, repeat({0xFF, 1, 2, 3}, 2)), 0},
        {"TGA uncompressed 16384 x 16384 in 23 bytes", Tga, tga_raw(3, 0, 16384, 16384, 8, 0, {1, 2, 3, 4, 5}), 0},
        {"TGA 16385 wide", Tga, tga_raw(3, 0, 16385, 1, 8, 0, std::vector<uint8_t>(16385)), 0},
        {"TGA 16384 wide", Tga, tga_raw(3, 0, 16384, 1, 8, 0, std::vector<uint8_t>(16384)), 16384},
        {"TGA run-length 16384 x 2", Tga, tga_raw(11, 0, 16384, 2, 8, 0, repeat({0xFF, 7}, 256)), 2 * 16384},
        {"PCX 16384 x 16384 in a few runs", Pcx, pcx(pcx_header(16384, 16384, 1, 16384), repeat({0xFF, 1}, 50)), 0},
        {"PCX three planes of 65535-byte lines", Pcx, pcx(pcx_header(1, 16384, 3, 65535), repeat({0xFF, 1}, 500)), 0},
        {"PCX 16385 wide", Pcx, pcx(pcx_header(16385, 1, 1, 16386), repeat({0xFF, 1}, 300)), 0},
        {"PCX 16384 wide", Pcx, pcx(pcx_header(16384, 1, 1, 16384), long_line), 16384},
        {"BMP 10000 x 10000 in 100 bytes", Bmp, bmp(10000, 10000, 100), 0},
        {"BMP 16385 wide", Bmp, bmp(16385, 1, 16385 * 3 + 4), 0},
        {"BMP 16385 tall, top-down", Bmp, bmp(1, -16385, 16385 * 4), 0},
        {"BMP 16384 wide", Bmp, bmp(16384, 1, 16384 * 3), 16384},
    };
    for (const Case& c : cases) {
        std::string error;
        bool taken = false;
        size_t pixels = 0;
        if (c.kind == Tga) {
            plat::TgaImage img;
            taken = plat::tga_decode(c.file.data(), c.file.size(), img, &error);
            pixels = img.pixels.size();
            // The picture object is new for each case, so a width still at 0 shows that a refused
            // header was not copied into it.
            if (!taken) {
                EXPECT_EQ(img.width, 0) << c.what;
            }
        } else if (c.kind == Pcx) {
            plat::PcxImage img;
            taken = plat::pcx_decode(c.file.data(), c.file.size(), img, &error);
            // Indexed files fill indices and three-plane files fill rgb, so the sum is the pixel
            // count in either case.
            pixels = img.indices.size() + img.rgb.size();
            if (!taken) {
                EXPECT_EQ(img.width, 0) << c.what;
            }
        } else {
            std::vector<uint32_t> px;
            plat::BmpInfo info;
            taken = plat::bmp_decode(c.file.data(), c.file.size(), px, info, &error);
            pixels = px.size();
            if (!taken) {
                EXPECT_EQ(info.width, 0) << c.what;
            }
        }
        EXPECT_EQ(taken, c.pixels != 0) << c.what << ": " << error;
        // For a refused file the expected count is 0, which also proves that no pixels were left
        // in the output.
        EXPECT_EQ(pixels, c.pixels) << c.what;
        if (!taken) {
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
}

}  // namespace
