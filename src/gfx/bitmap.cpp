/*
 * Decodes image files into 32-bit bitmaps and prepares those pixels for textures. Each reader
 * hands the bytes to a platform decoder and returns null when that refuses them, so a caller can
 * try one format after another. Row order needs care: BMP and TGA rows are flipped on the way in,
 * PCX pixels keep their file order, and CopyBitmapToPixels flips rows on the way out. HalveBitmap
 * arranges its input so that BoxFilterHalve sees rows of even length.
 */
#include "gfx/bitmap.h"

#include <bit>
#include <cstring>

#include "gfx/gfx.h"
#include "platform/image/bmp.h"
#include "platform/image/pcx.h"
#include "platform/image/tga.h"

namespace d3d = plat::d3d;

namespace {

// With no generator installed the result is 0, which makes vary subtract 0 and return its channel
// unchanged.
int shell_rand() {
    const GfxShellServices& shell = gfx_shell_services();
    return shell.rand ? shell.rand() : 0;
}

// The random variation of one palette channel.
uint8_t vary(uint8_t c) {
    int v = c;
    // Adds 0-7 unless the first draw has both low bits clear, and otherwise subtracts 0-3. The
    // result is clamped: 250 + 7 becomes 255 and 2 - 3 becomes 0.
    if (shell_rand() & 3) v += shell_rand() % 8;
    else v -= shell_rand() % 4;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

GfxBitmapPtr ReadBmp(const uint8_t* data, size_t size, int& w, int& h) {
    std::vector<uint32_t> pixels;
    plat::BmpInfo info;
    if (!plat::bmp_decode(data, size, pixels, info)) return nullptr;
    auto b = std::make_unique<GfxBitmap>(info.width, info.height);
    for (int y = 0; y < info.height; ++y) {
        // The decoded rows run the opposite way to the bitmap's: with height 3, bitmap row 0 takes
        // decoded row 2.
        const uint32_t* src = pixels.data() + static_cast<size_t>(info.height - 1 - y) * info.width;
        uint32_t* dst = b->Row(y);
        for (int x = 0; x < info.width; ++x) dst[x] = 0xFF000000u | src[x];
    }
    w = info.width;
    h = info.height;
    return b;
}

GfxBitmapPtr ReadPcx(const uint8_t* data, size_t size, int& w, int& h) {
    plat::PcxImage image;
    if (!plat::pcx_decode(data, size, image)) return nullptr;
    auto b = std::make_unique<GfxBitmap>(image.width, image.height);
    if (image.planes == 1) {
        uint8_t* pal = image.palette;
        for (int e = 16; e < 64; ++e) {
            // Red and blue are varied for each entry, green only when a draw is divisible by 7, so
            // the number of random draws differs from picture to picture.
            uint8_t* c = pal + 3 * e;
            c[0] = vary(c[0]);
            if (shell_rand() % 7 == 0) c[1] = vary(c[1]);
            c[2] = vary(c[2]);
        }
        pal[0] = pal[1] = pal[2] = 0;
        // Pixels go in file order from the first position of the bitmap's memory.
        for (size_t i = 0; i < image.indices.size(); ++i) {
            // Palette entries are three bytes, red first: index 20 starts at byte 60, and bytes
            // 0x10, 0x20, 0x30 there give 0xFF102030.
            const uint8_t* c = pal + 3 * image.indices[i];
            b->pixels[i] = 0xFF000000u | (static_cast<uint32_t>(c[0]) << 16) | (c[1] << 8) | c[2];
        }
    } else {
        for (size_t i = 0; i < image.rgb.size(); ++i) b->pixels[i] = 0xFF000000u | image.rgb[i];
    }
    w = image.width;
    h = image.height;
    return b;
}

// Flips rows as ReadBmp does, but keeps the decoded alpha, so whole rows can be copied unchanged.
GfxBitmapPtr ReadTga(const uint8_t* data, size_t size, int& w, int& h, bool& alpha) {
    plat::TgaImage image;
    if (!plat::tga_decode(data, size, image)) return nullptr;
    auto b = std::make_unique<GfxBitmap>(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(b->Row(y), image.pixels.data() + static_cast<size_t>(image.height - 1 - y) * image.width,
                    static_cast<size_t>(image.width) * 4);
    w = image.width;
    h = image.height;
    alpha = image.alpha;
    return b;
}

uint32_t Rgb565ToArgb(uint16_t v) { return plat::rgb565_to_argb(v); }
uint32_t Rgb555ToArgb(uint16_t v) { return plat::rgb555_to_argb(v); }

int IntLog2(int a, int b) {
    const unsigned m = static_cast<unsigned>(a > b ? a : b);
    // bit_width is one more than the position sought: 256 has width 9, giving 8. Zero is handled
    // apart because it would give -1.
    return m == 0 ? 0 : std::bit_width(m) - 1;
}

void BoxFilterHalve(uint32_t* dst, const uint32_t* src, int halfWidth, int halfHeight) {
    const size_t srcRow = static_cast<size_t>(halfWidth) * 2;
    for (int y = 0; y < halfHeight; ++y) {
        // Two source rows feed one destination row. With halfWidth 4 and y = 1, s0 starts at pixel
        // 16 and s1 at pixel 24.
        const uint32_t* s0 = src + srcRow * 2 * y;
        const uint32_t* s1 = s0 + srcRow;
        uint32_t* d = dst + static_cast<size_t>(halfWidth) * y;
        for (int x = 0; x < halfWidth; ++x) {
            const uint32_t p[4] = {s0[2 * x], s0[2 * x + 1], s1[2 * x], s1[2 * x + 1]};
            uint32_t out = 0;
            // Channels are summed one by one so that none carries into the next. The shift rounds
            // down: 10, 11, 11, 11 sum to 43 and give 10.
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                for (uint32_t q : p) sum += (q >> shift) & 0xFF;
                sum >>= 2;
                out |= (sum > 255 ? 255 : sum) << shift;
            }
            d[x] = out;
        }
    }
}

GfxBitmapPtr HalveBitmap(const GfxBitmap& b) {
    // Rounds down, so 5 x 3 becomes 2 x 1. A side of 1 becomes 0, and the result then has no
    // pixels and skips the filter.
    const int hw = b.width / 2, hh = b.height / 2;
    auto out = std::make_unique<GfxBitmap>(hw, hh);
    if (hw > 0 && hh > 0) {
        // Only an odd width needs a copy. With an odd height the filter simply stops before the
        // last row.
        if (b.width == hw * 2) {
            BoxFilterHalve(out->pixels.data(), b.pixels.data(), hw, hh);
        } else {
            // An odd width: the last column is left out, as the filter's rows are 2 * hw long.
            std::vector<uint32_t> even(static_cast<size_t>(hw) * 2 * hh * 2);
            for (int y = 0; y < hh * 2; ++y)
                std::memcpy(even.data() + static_cast<size_t>(y) * hw * 2, b.Row(y), static_cast<size_t>(hw) * 2 * 4);
            BoxFilterHalve(out->pixels.data(), even.data(), hw, hh);
        }
    }
    return out;
}

uint32_t PackPixel(const d3d::PixelFormat& f, uint32_t argb) {
    auto channel = [](uint32_t value8, uint32_t mask) -> uint32_t {
        if (!mask) return 0;
        const int shift = std::countr_zero(mask);
        const int width = std::popcount(mask);
        // Keeps the top bits of the value. Mask 0xF800 has shift 11 and width 5, so 0x80 becomes
        // 16 and then 0x8000. The mask's bits must be contiguous for this to hold.
        const uint32_t v = width >= 8 ? value8 << (width - 8) : value8 >> (8 - width);
        return (v << shift) & mask;
    };
    const uint32_t alpha = (f.flags & d3d::kPfAlphaPixels) ? channel(argb >> 24, f.a_mask) : 0;
    return alpha | channel((argb >> 16) & 0xFF, f.r_mask) | channel((argb >> 8) & 0xFF, f.g_mask) |
           channel(argb & 0xFF, f.b_mask);
}

void CopyBitmapToPixels(const GfxBitmap& b, const d3d::PixelFormat& format, uint8_t* bits, int32_t pitch) {
    const uint32_t bpp = d3d::bytes_per_pixel(format);
    for (int row = 0; row < b.height; ++row) {
        // Row 0 of the surface is the top of the picture, which is the bitmap's last row.
        const uint32_t* src = b.Row(b.height - 1 - row);
        uint8_t* dst = bits + static_cast<ptrdiff_t>(row) * pitch;
        for (int x = 0; x < b.width; ++x) {
            const uint32_t v = PackPixel(format, src[x]);
            // Copies the low bpp bytes of the packed value, as memory is little-endian here, and
            // needs no alignment of dst.
            std::memcpy(dst + static_cast<size_t>(x) * bpp, &v, bpp);
        }
    }
}
