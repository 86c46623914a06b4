// The ".fgf" bitmap font files of the 2D kit: reading (fonts are outside input, every field is
// checked) and writing.
//
// Layout, version 1; all numbers little-endian, offsets in bytes:
//
//   header (16 bytes)
//     0  4  magic "KFGF"
//     4  2  version, 1
//     6  1  bits per coverage pixel: 1 (on/off) or 8 (coverage 0..255)
//     7  1  reserved, 0
//     8  2  cell height in rows, 1..255 (the text height of the font)
//    10  2  baseline: rows from the cell's top row to the baseline, 0..height
//    12  1  first character code
//    13  1  last character code (>= first)
//    14  2  reserved, 0
//   glyph table: one 4-byte entry per character code first..last
//     0  1  advance: columns the pen moves after the character (0..255)
//     1  1  x offset of the bitmap from the pen, signed (-128..127)
//     2  1  bitmap width in columns (0..255)
//     3  1  reserved, 0
//   glyph bitmaps: for each character in code order, `height` rows top row first, each row
//     width bits packed most significant bit first and padded to whole bytes (1-bit fonts), or
//     width bytes of coverage (8-bit fonts).
//
// The file ends exactly after the last bitmap row; any other size is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// One character of a bitmap font.
struct FgfGlyph {
    int advance = 0;               // pen movement in columns
    int x_offset = 0;              // columns from the pen to the bitmap's left edge
    int width = 0;                 // bitmap columns
    std::vector<uint8_t> coverage; // width x cell height, top row first, 0..255 (1-bit fonts hold 0 or 255)
};

// A whole font in memory.
struct FgfFont {
    int bits = 1;       // 1 or 8: how the file stores coverage
    int height = 0;     // cell rows
    int baseline = 0;   // rows from the cell's top to the baseline
    int first = 0;      // first character code
    int last = -1;      // last character code
    std::vector<FgfGlyph> glyphs;  // last - first + 1 entries
    // The glyph of a character code; null outside first..last.
    const FgfGlyph* glyph(unsigned char code) const;
};

// Parses a font file held in memory. False, with a message in error, when anything is wrong.
bool fgf_parse(const uint8_t* data, size_t size, FgfFont& out, std::string* error = nullptr);

// Encodes a font (its `bits` decide the coverage storage; 1-bit keeps coverage >= 128).
// Empty when the font breaks a limit of the format (sizes, code range, glyph count).
std::vector<uint8_t> fgf_write(const FgfFont& font);

}  // namespace plat
