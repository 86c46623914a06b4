// ZSoft PCX pictures: a checked reader (pictures are outside input: every size, run and offset is
// checked against the file and the picture) and a small writer for the data builder and tests.
//
// Read: version 0..5, run-length encoded, either one 8-bit plane through the 256-colour palette
// at the end of the file, or three 8-bit planes (red, green, blue) per scan line. Each scan line
// holds bytes-per-line bytes per plane (at least the width); runs may cross scan lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/picture.h"

namespace plat {

struct PcxImage {
    int width = 0;
    int height = 0;
    int planes = 0;                 // 1: indices through the palette; 3: true colour
    std::vector<uint8_t> indices;   // planes 1: width x height palette indices, first scan line first
    std::vector<uint32_t> rgb;      // planes 3: width x height pixels 0x00RRGGBB, first scan line first
    uint8_t palette[768] = {};      // planes 1: red, green, blue of 256 entries
};

// Decodes a picture. False, with a message in error, when it is not a PCX picture this reader
// takes or it is damaged (too short, sizes out of range, pixel data ending early).
bool pcx_decode(const uint8_t* data, size_t size, PcxImage& out, std::string* error = nullptr);

// Encodes an 8-bit picture: width x height palette indices (first scan line first) and a
// 768-byte palette. Empty when the size is outside 1..kPictureMaxSide or an input is missing.
std::vector<uint8_t> pcx_write(int width, int height, const uint8_t* indices, const uint8_t* palette);

}  // namespace plat
