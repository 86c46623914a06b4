// The row converters of a pixel format give exactly what the per-pixel routines give.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/d3d/d3d.h"

namespace {

using namespace plat::d3d;

struct NamedFormat {
    const char* name;
    PixelFormat format;
};

PixelFormat with_alpha_flag_cleared(PixelFormat f) {
    f.flags &= ~kPfAlphaPixels;
    return f;
}

// Every layout the device meets, with the fast ones first, plus tables-only and per-pixel ones.
std::vector<NamedFormat> formats() {
    return {
        {"A8R8G8B8", rgb_format(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF)},
        {"X8R8G8B8", rgb_format(32, 0, 0xFF0000, 0xFF00, 0xFF)},
        {"R5G6B5", rgb_format(16, 0, 0xF800, 0x07E0, 0x1F)},
        {"X1R5G5B5", rgb_format(16, 0, 0x7C00, 0x03E0, 0x1F)},
        {"A1R5G5B5", rgb_format(16, 0x8000, 0x7C00, 0x03E0, 0x1F)},
        {"A4R4G4B4", rgb_format(16, 0xF000, 0x0F00, 0x00F0, 0x0F)},
        {"A8R8G8B8 without the alpha flag", with_alpha_flag_cleared(rgb_format(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF))},
        {"R8G8B8", rgb_format(24, 0, 0xFF0000, 0xFF00, 0xFF)},
        {"A8B8G8R8", rgb_format(32, 0xFF000000, 0xFF, 0xFF00, 0xFF0000)},
        {"A2R10G10B10", rgb_format(32, 0xC0000000, 0x3FF00000, 0x000FFC00, 0x3FF)},
        {"R3G3B2", rgb_format(8, 0, 0xE0, 0x1C, 0x03)},
        {"split masks", rgb_format(16, 0, 0x8421, 0x0842, 0x1084)},
    };
}

// Pixel values worth trying in a format: zero, all ones, each mask bit alone, each channel at
// its extremes and one step in from them, and the channel patterns mixed.
std::vector<uint32_t> values_of(const PixelFormat& f) {
    std::set<uint32_t> v{0u};
    const uint32_t all = f.bit_count >= 32 ? 0xFFFFFFFFu : (1u << f.bit_count) - 1;
    v.insert(all);
    for (int bit = 0; bit < static_cast<int>(f.bit_count); ++bit) v.insert(1u << bit);
    for (uint32_t mask : {f.a_mask, f.r_mask, f.g_mask, f.b_mask}) {
        if (!mask) continue;
        v.insert(mask);
        v.insert(all & ~mask);
        const uint32_t low = mask & (~mask + 1);  // lowest bit
        v.insert(low);
        v.insert(mask - low);
        v.insert(mask & ~(0x80000000u >> std::countl_zero(mask)));  // top bit cleared
    }
    v.insert(0x12345678u & all);
    v.insert(0xA5A5A5A5u & all);
    v.insert(0x5A5A5A5Au & all);
    return {v.begin(), v.end()};
}

// 0xAARRGGBB values: channel extremes, each bit alone, and mixtures.
std::vector<uint32_t> colours() {
    std::vector<uint32_t> c{0u, 0xFFFFFFFFu, 0xFF000000u, 0x00FFFFFFu, 0x80808080u, 0x7F7F7F7Fu, 0x12345678u, 0xFEDCBA98u};
    for (int bit = 0; bit < 32; ++bit) c.push_back(1u << bit);
    for (int ch = 0; ch < 4; ++ch) {
        c.push_back(0xFFu << (8 * ch));
        c.push_back(0x01u << (8 * ch));
        c.push_back(0xFEu << (8 * ch));
    }
    return c;
}

void write_value(std::vector<uint8_t>& bytes, uint32_t bpp, uint32_t v) {
    const size_t at = bytes.size();
    bytes.resize(at + bpp);
    std::memcpy(bytes.data() + at, &v, bpp);
}

TEST(PixelCodec, MatchesThePerPixelRoutinesInEveryFormat) {
    for (const NamedFormat& nf : formats()) {
        SCOPED_TRACE(nf.name);
        const PixelCodec codec(nf.format);
        const uint32_t bpp = bytes_per_pixel(nf.format);
        ASSERT_EQ(codec.bytes_per_pixel(), bpp);

        // One value at a time, and the same values as a row (odd offset: rows need no alignment).
        const std::vector<uint32_t> values = values_of(nf.format);
        std::vector<uint8_t> row{0xEE};
        for (uint32_t v : values) {
            EXPECT_EQ(codec.unpack(v), unpack_pixel(nf.format, v)) << std::hex << v;
            write_value(row, bpp, v);
        }
        std::vector<uint32_t> argb(values.size());
        codec.unpack_row(row.data() + 1, argb.data(), static_cast<uint32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(argb[i], unpack_pixel(nf.format, values[i])) << std::hex << values[i];

        const std::vector<uint32_t> in = colours();
        std::vector<uint8_t> packed(in.size() * bpp + 1, 0xEE);
        codec.pack_row(in.data(), packed.data() + 1, static_cast<uint32_t>(in.size()));
        for (size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(codec.pack(in[i]), pack_pixel(nf.format, in[i])) << std::hex << in[i];
            uint32_t got = 0;
            std::memcpy(&got, packed.data() + 1 + i * bpp, bpp);
            EXPECT_EQ(got, pack_pixel(nf.format, in[i])) << std::hex << in[i];
        }
        EXPECT_EQ(packed.front(), 0xEE) << "a row is written inside its bytes";
    }
}

TEST(PixelCodec, SixteenBitFormatsMatchOnEveryValue) {
    for (const NamedFormat& nf : formats()) {
        if (nf.format.bit_count != 16) continue;
        SCOPED_TRACE(nf.name);
        const PixelCodec codec(nf.format);
        int wrong = 0;
        for (uint32_t v = 0; v < 0x10000; ++v)
            if (codec.unpack(v) != unpack_pixel(nf.format, v) && ++wrong < 5) ADD_FAILURE() << std::hex << v;
        EXPECT_EQ(wrong, 0);
    }
}

// What a blit between two formats does to a pixel: read in one, written in the other.
TEST(PixelCodec, ConversionBetweenEachPairOfFormatsMatches) {
    const std::vector<NamedFormat> all = formats();
    for (const NamedFormat& from : all) {
        const PixelCodec src(from.format);
        for (const NamedFormat& to : all) {
            SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
            const PixelCodec dst(to.format);
            for (uint32_t v : values_of(from.format))
                EXPECT_EQ(dst.pack(src.unpack(v)), pack_pixel(to.format, unpack_pixel(from.format, v))) << std::hex << v;
        }
    }
}

}  // namespace
