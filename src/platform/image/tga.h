// Truevision TGA pictures: a checked reader (pictures are outside input: every size, offset and
// run is checked against the file and the picture) and a writer for screen shots, the data
// builder and tests.
//
// Read: image types 1, 2, 3 (uncompressed) and 9, 10, 11 (run-length encoded); 16-bit pixels
// (5:6:5, or 1:5:5:5 when the descriptor has attribute bits), 24-bit and 32-bit pixels; rows
// bottom-up or top-down (descriptor bit 0x20); the TGA 2.0 footer and extension area with its
// scan-line table. Colour-mapped and 8-bit greyscale pictures are taken with their size, every
// pixel 0 (their colour map is skipped, not applied). A run-length packet running past the end of
// a row is cut there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/picture.h"

#include "platform/bytes.h"

namespace plat {

// 16-bit pixels widened to 0xFFRRGGBB, each channel by repeating its top bits.
inline uint32_t rgb565_to_argb(uint16_t v) {
    const uint32_t r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}
inline uint32_t rgb555_to_argb(uint16_t v) {  // the top bit is ignored
    const uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
}

struct TgaImage {
    int width = 0;
    int height = 0;
    int bits = 0;                  // pixel depth in the file
    bool alpha = false;            // the descriptor names attribute bits
    std::vector<uint32_t> pixels;  // width x height, 0xAARRGGBB, top row first
};

// Decodes a picture. False, with a message in error, when it is not a TGA picture this reader
// takes or it is damaged.
bool tga_decode(const uint8_t* data, size_t size, TgaImage& out, std::string* error = nullptr);

// Writes the 18-byte header of a picture without identification field or colour map.
void tga_write_header(ByteWriter& w, int image_type, int width, int height, int bits, int descriptor);

struct TgaWriteOptions {
    int bits = 24;               // 16 (5:6:5, or 1:5:5:5 with attribute bits), 24 or 32
    int attribute_bits = 0;      // descriptor's attribute bits (8 for 32-bit alpha, 1 for 1:5:5:5)
    bool rle = false;            // run-length encoded (types 10 instead of 2)
    bool top_down = false;       // first row at the top (descriptor 0x20)
    bool scanline_table = false; // adds a TGA 2.0 extension area with a scan-line table and footer
};

// Encodes width x height pixels 0xAARRGGBB (top row first). Empty when the size is outside
// 1..kPictureMaxSide or the options are not ones listed above.
std::vector<uint8_t> tga_write(int width, int height, const uint32_t* pixels, const TgaWriteOptions& options = {});

}  // namespace plat
