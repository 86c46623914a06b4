/*
 * Decodes run-length PCX bytes into palette indices or 0x00RRGGBB pixels, and encodes palette
 * pictures. Decoding checks the header, walks the runs once only to count their bytes, then walks
 * them again into a raw buffer and copies the visible columns out. The output is touched only
 * after the last check, so a refused picture leaves it as it was.
 */
#include "platform/image/pcx.h"

#include "platform/bytes.h"

namespace plat {
namespace {

constexpr size_t kHeader = 128;
constexpr size_t kPalette = 768;

bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

}  // namespace

bool pcx_decode(const uint8_t* data, size_t size, PcxImage& out, std::string* error) {
    if (!data || size < kHeader) return fail(error, "picture too short for its header");
    ByteReader r(data, size);
    const uint8_t maker = r.u8();
    const uint8_t version = r.u8();
    const uint8_t encoding = r.u8();
    const uint8_t bits = r.u8();
    const int xmin = r.u16(), ymin = r.u16(), xmax = r.u16(), ymax = r.u16();
    if (maker != 10 || version > 5) return fail(error, "not a PCX picture");
    if (encoding != 1) return fail(error, "PCX encoding must be run-length");
    const uint8_t planes = data[65];
    const int bytes_per_line = le16(data + 66);
    if (bits != 8 || (planes != 1 && planes != 3)) return fail(error, "unsupported PCX bits or planes");
    if (xmax < xmin || ymax < ymin) return fail(error, "PCX size out of range");
    // Both corners belong to the picture: xmin 0 and xmax 319 make a width of 320.
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (width > kPictureMaxSide || height > kPictureMaxSide) return fail(error, "PCX size out of range");
    if (bytes_per_line < width) return fail(error, "PCX scan lines shorter than the width");

    size_t end = size;
    if (planes == 1) {
        if (size < kHeader + kPalette) return fail(error, "PCX palette missing");
        // The last 768 bytes are the palette, so neither walk may take pixel bytes from them.
        end = size - kPalette;
    }
    // The encoded stream: every scan line is planes x bytes_per_line bytes, one plane after the other.
    // The runs are counted before anything is allocated, so a short file cannot ask for a large
    // picture (a two-byte run gives at most 63 bytes).
    const size_t line = static_cast<size_t>(planes) * bytes_per_line;
    const size_t total = line * height;
    size_t have = 0, pos = kHeader;
    // A byte such as 0xC5 means five copies of the byte after it; a byte below 0xC0 stands for
    // itself. A run of length zero (0xC0) adds nothing but still moves pos by two, so the loop
    // always ends.
    while (have < total) {
        if (pos >= end) return fail(error, "PCX pixel data ends early");
        size_t count = 1;
        if (data[pos++] >= 0xC0) {
            count = data[pos - 1] & 0x3F;
            if (pos++ >= end) return fail(error, "PCX pixel data ends early");
        }
        have += count;
    }
    std::vector<uint8_t> raw(total);
    have = 0;
    pos = kHeader;
    // These are the packets counted above, already shown to lie before end, so pos needs no test
    // here.
    while (have < raw.size()) {
        uint8_t b = data[pos++];
        size_t count = 1;
        if (b >= 0xC0) {
            count = b & 0x3F;
            b = data[pos++];
        }
        if (count > raw.size() - have) count = raw.size() - have;  // a run is cut at the picture's end
        for (size_t i = 0; i < count; ++i) raw[have++] = b;
    }

    out.width = width;
    out.height = height;
    out.planes = planes;
    out.indices.clear();
    out.rgb.clear();
    if (planes == 1) {
        out.indices.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.indices[static_cast<size_t>(y) * width + x] = raw[static_cast<size_t>(y) * line + x];
        for (size_t i = 0; i < kPalette; ++i) out.palette[i] = data[size - kPalette + i];
    } else {
        out.rgb.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            // A scan line holds its red bytes, then green, then blue, each bytes_per_line long
            // with the padding included, so the three bytes of a pixel lie bytes_per_line apart.
            const uint8_t* s = raw.data() + static_cast<size_t>(y) * line;
            for (int x = 0; x < width; ++x)
                out.rgb[static_cast<size_t>(y) * width + x] = (static_cast<uint32_t>(s[x]) << 16) |
                                                              (static_cast<uint32_t>(s[bytes_per_line + x]) << 8) |
                                                              s[2 * bytes_per_line + x];
        }
    }
    return true;
}

std::vector<uint8_t> pcx_write(int width, int height, const uint8_t* indices, const uint8_t* palette) {
    if (width < 1 || height < 1 || width > kPictureMaxSide || height > kPictureMaxSide || !indices || !palette) return {};
    const int bytes_per_line = (width + 1) & ~1;  // even, as readers expect
    ByteWriter w;
    w.u8(10);
    w.u8(5);
    w.u8(1);
    w.u8(8);
    w.u16(0);
    w.u16(0);
    w.u16(static_cast<uint32_t>(width - 1));
    w.u16(static_cast<uint32_t>(height - 1));
    w.u16(72);
    w.u16(72);
    w.zeros(48);  // 16-colour palette
    w.u8(0);
    w.u8(1);  // planes
    w.u16(static_cast<uint32_t>(bytes_per_line));
    w.u16(1);  // colour palette
    // The fields above take 70 bytes; zeros fill the rest, so the pixel data starts at byte 128.
    w.zeros(kHeader - w.size());
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = indices + static_cast<size_t>(y) * width;
        int x = 0;
        while (x < bytes_per_line) {
            const uint8_t v = x < width ? row[x] : 0;
            int n = 1;
            while (x + n < bytes_per_line && n < 63 && (x + n < width ? row[x + n] : 0) == v) ++n;
            // A lone value of 0xC0 or more would read back as a run byte, so it is written as a
            // run of one: 0xC8 becomes 0xC1 0xC8. A row 5 5 5 of width 3 gets one padding zero and
            // becomes 0xC3 5 0.
            if (n > 1 || v >= 0xC0) w.u8(0xC0 | static_cast<uint32_t>(n));
            w.u8(v);
            x += n;
        }
    }
    w.u8(12);  // palette marker
    w.bytes(palette, kPalette);
    return std::move(w.data());
}

}  // namespace plat
