/*
 * Turns font file bytes into an FgfFont and back, and looks up glyphs by character code. Parsing
 * goes over the glyph table twice: the first pass adds up the bitmap sizes and demands an exact
 * match with the file size, the second unpacks each row into one coverage byte per pixel. Writing
 * first checks the font against the limits of the file's fields, then emits the header, the whole
 * glyph table and the bitmaps.
 */
#include "platform/kit2d/fgf.h"

#include "platform/bytes.h"

namespace plat {
namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 4;
constexpr uint16_t kVersion = 1;

bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// Rounds 1-bit rows up to whole bytes: width 9 takes 2 bytes, width 0 takes none.
size_t row_bytes(int bits, int width) {
    return bits == 1 ? (static_cast<size_t>(width) + 7) / 8 : static_cast<size_t>(width);
}

}  // namespace

// The range test comes before the subtraction, so the index can't wrap. The size test covers a
// font whose first and last don't match its glyph count. A default font has last = -1 and gives
// null for every code.
const FgfGlyph* FgfFont::glyph(unsigned char code) const {
    if (code < first || code > last) return nullptr;
    size_t i = static_cast<size_t>(code - first);
    return i < glyphs.size() ? &glyphs[i] : nullptr;
}

// A refused file leaves out as an empty font, because it is reset here and the result is built in
// a local that is moved in at the end.
bool fgf_parse(const uint8_t* data, size_t size, FgfFont& out, std::string* error) {
    out = FgfFont{};
    if (!data || size < kHeaderSize) return fail(error, "font file too short for its header");
    if (data[0] != 'K' || data[1] != 'F' || data[2] != 'G' || data[3] != 'F')
        return fail(error, "not a font file (bad magic)");
    if (le16(data + 4) != kVersion) return fail(error, "unsupported font file version");
    int bits = data[6];
    if (bits != 1 && bits != 8) return fail(error, "font bits per pixel must be 1 or 8");
    if (data[7] != 0 || le16(data + 14) != 0) return fail(error, "font header reserved bytes not zero");
    int height = le16(data + 8);
    int baseline = le16(data + 10);
    if (height < 1 || height > 255) return fail(error, "font height outside 1..255");
    if (baseline > height) return fail(error, "font baseline below the cell");
    int first = data[12], last = data[13];
    if (last < first) return fail(error, "font character range is empty");

    size_t count = static_cast<size_t>(last - first + 1);
    size_t table_end = kHeaderSize + count * kEntrySize;
    if (size < table_end) return fail(error, "font file too short for its glyph table");

    // Sum the bitmap sizes first, so a short or long file is refused before allocating.
    size_t needed = table_end;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kHeaderSize + i * kEntrySize;
        if (e[3] != 0) return fail(error, "font glyph entry reserved byte not zero");
        needed += row_bytes(bits, e[2]) * static_cast<size_t>(height);
    }
    // This equality is what lets p walk through the bitmaps below without a bounds check of its
    // own.
    if (needed != size) return fail(error, size < needed ? "font file truncated" : "font file has trailing bytes");

    FgfFont f;
    f.bits = bits;
    f.height = height;
    f.baseline = baseline;
    f.first = first;
    f.last = last;
    f.glyphs.resize(count);
    const uint8_t* p = data + table_end;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kHeaderSize + i * kEntrySize;
        FgfGlyph& g = f.glyphs[i];
        g.advance = e[0];
        g.x_offset = static_cast<int8_t>(e[1]);
        g.width = e[2];
        g.coverage.assign(static_cast<size_t>(g.width) * height, 0);
        size_t rb = row_bytes(bits, g.width);
        for (int y = 0; y < height; ++y, p += rb) {
            uint8_t* dst = g.coverage.data() + static_cast<size_t>(y) * g.width;
            // In a 1-bit row, column 10 is read from byte 1, shifted right by 5.
            for (int x = 0; x < g.width; ++x)
                dst[x] = bits == 8 ? p[x] : ((p[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0);
        }
    }
    out = std::move(f);
    return true;
}

std::vector<uint8_t> fgf_write(const FgfFont& font) {
    if ((font.bits != 1 && font.bits != 8) || font.height < 1 || font.height > 255 || font.baseline < 0 ||
        font.baseline > font.height || font.first < 0 || font.last > 255 || font.last < font.first ||
        font.glyphs.size() != static_cast<size_t>(font.last - font.first + 1))
        return {};
    // The bitmap loop below reads height rows of width bytes through a raw pointer, so the
    // coverage size must match exactly.
    for (const FgfGlyph& g : font.glyphs)
        if (g.advance < 0 || g.advance > 255 || g.x_offset < -128 || g.x_offset > 127 || g.width < 0 ||
            g.width > 255 || g.coverage.size() != static_cast<size_t>(g.width) * font.height)
            return {};

    ByteWriter w;
    std::vector<uint8_t>& out = w.data();
    out.insert(out.end(), {'K', 'F', 'G', 'F'});
    w.u16(kVersion);
    w.u8(font.bits);
    w.u8(0);
    w.u16(font.height);
    w.u16(font.baseline);
    w.u8(font.first);
    w.u8(font.last);
    w.u16(0);
    for (const FgfGlyph& g : font.glyphs) {
        w.u8(g.advance);
        // An offset of -3 goes out as 0xFD, which fgf_parse casts back to -3.
        w.u8(static_cast<uint8_t>(static_cast<int8_t>(g.x_offset)));
        w.u8(g.width);
        w.u8(0);
    }
    for (const FgfGlyph& g : font.glyphs) {
        for (int y = 0; y < font.height; ++y) {
            const uint8_t* row = g.coverage.data() + static_cast<size_t>(y) * g.width;
            if (font.bits == 8) {
                out.insert(out.end(), row, row + g.width);
                continue;
            }
            size_t base = out.size();
            // Zero filling leaves the padding bits clear, so the loop only has to set bits: column
            // 10 sets 0x20 in byte base + 1.
            out.resize(base + row_bytes(1, g.width), 0);
            for (int x = 0; x < g.width; ++x)
                if (row[x] >= 128) out[base + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    return out;
}

}  // namespace plat
