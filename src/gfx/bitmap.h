// Bitmaps of the graphics engine: BMP, PCX and TGA files read into 32-bit bitmaps, 16-bit pixel
// widening, the 2 x 2 box filter of mipmap chains, and 32-bit pixels packed into a surface's
// pixel format. The file formats themselves are read by platform/image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/d3d.h"

// A 32-bit bitmap, bottom-up: the first row in memory is the bottom row of the picture. Pixels
// are 0xAARRGGBB (blue in bits 0..7, alpha in 24..31).
struct GfxBitmap {
    GfxBitmap(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
    int width;
    int height;
    std::vector<uint32_t> pixels;
    // Row y counted from the bottom.
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
};
using GfxBitmapPtr = std::unique_ptr<GfxBitmap>;

// Readers over a whole file's bytes. Each returns none, without a log line, for data it does not
// take or that is damaged; on success w and h are the picture's size (and alpha whether a TGA
// names attribute bits).
// BMP: pixels get alpha 0xFF.
GfxBitmapPtr ReadBmp(const uint8_t* data, size_t size, int& w, int& h);
// PCX: the palette's entries 16..63 get the engine's random variation (drawn through the shell's
// random generator) and entry 0 becomes black; the file's first scan line becomes the bottom
// row of the bitmap.
GfxBitmapPtr ReadPcx(const uint8_t* data, size_t size, int& w, int& h);
// TGA: 16-bit pixels are 1:5:5:5 with attribute bits, else 5:6:5; colour-mapped and greyscale
// pictures come out with every pixel 0.
GfxBitmapPtr ReadTga(const uint8_t* data, size_t size, int& w, int& h, bool& alpha);

// 16-bit pixels widened to 0xFFRRGGBB by repeating each channel's top bits.
uint32_t Rgb565ToArgb(uint16_t v);
uint32_t Rgb555ToArgb(uint16_t v);  // the top bit is ignored

// Position of the highest set bit of the larger of a and b (256, 128: 8); 0 for 0.
int IntLog2(int a, int b);

// Each destination pixel is, per byte, the sum of the 2 x 2 source pixels it covers shifted right
// by 2. The source rows are 2 * halfWidth pixels long.
void BoxFilterHalve(uint32_t* dst, const uint32_t* src, int halfWidth, int halfHeight);
// A bitmap of half the width and height, filtered with BoxFilterHalve.
GfxBitmapPtr HalveBitmap(const GfxBitmap& b);

// A 0xAARRGGBB pixel in a surface pixel format (each channel cut to the mask's width).
uint32_t PackPixel(const plat::d3d::PixelFormat& format, uint32_t argb);
// Copies a bitmap into a locked surface level of the given format (rows top-down, pitch bytes
// apart), the bitmap's top row first. The level must be at least the bitmap's size.
void CopyBitmapToPixels(const GfxBitmap& b, const plat::d3d::PixelFormat& format, uint8_t* bits, int32_t pitch);
