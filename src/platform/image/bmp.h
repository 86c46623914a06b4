// Windows BMP pictures for the 2D kit and the graphics engine: reading (pictures are outside input: every size and
// offset is checked before use) and a small writer for the data builder and the tests.
//
// Read: uncompressed pictures with an information header of 40 bytes or more, 1, 4 or 8 bits
// through a colour table, or 24 or 32 bits; rows bottom-up (positive height) or top-down
// (negative height).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/picture.h"

namespace plat {

struct BmpInfo {
    int width = 0;          // columns
    int height = 0;         // rows (always positive)
    int bits = 0;           // bits per pixel in the file
    bool top_down = false;  // rows stored top row first
};

// Reads and checks the headers. False, with a message in error, when the picture cannot be decoded.
bool bmp_info(const uint8_t* data, size_t size, BmpInfo& out, std::string* error = nullptr);

// Decodes a whole picture into width x height pixels 0x00RRGGBB, top row first. Colour-table
// indices past the table's end give black. Pictures of 8 bits or fewer also give their colour
// indices in `indices` when it is given (same order; empty for deeper pictures).
bool bmp_decode(const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, BmpInfo& info,
                std::string* error = nullptr, std::vector<uint8_t>* indices = nullptr);

struct BmpWriteOptions {
    int bits = 24;          // 24; 32 (the pixel's top byte kept); or 8 with a colour table built
                            // from the picture's colours
    bool top_down = false;  // write a negative height and the top row first
};

// Encodes width x height pixels 0x00RRGGBB (0xAARRGGBB at 32 bits; top row first). Empty when the size is outside
// 1..kPictureMaxSide or an 8-bit picture has more than 256 colours.
std::vector<uint8_t> bmp_write(int width, int height, const uint32_t* pixels, const BmpWriteOptions& options = {});

}  // namespace plat
