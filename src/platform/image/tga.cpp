/*
 * Converts TGA pictures to 0xAARRGGBB pixels with the top row first, and back. The reader takes an
 * optional table of row starts from the footer's extension area, checks the header, then decodes
 * row by row; run-length data is walked once without output to check it, then again to store
 * pixels. The writer records where each row starts while encoding, so that it can append the same
 * kind of table and footer. Both sides choose the 16-bit layout by the attribute bits.
 */
#include "platform/image/tga.h"

#include <cstring>

namespace plat {
namespace {

constexpr size_t kHeader = 18;
constexpr size_t kFooter = 26;
constexpr size_t kExtension = 495;
constexpr char kSignature[] = "TRUEVISION-XFILE.";  // with its terminating zero: 18 bytes

bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// Pixels are stored blue first, so the 24-bit bytes 10 20 30 (hex) give 0xFF302010. A 32-bit pixel
// keeps its stored top byte, while the narrower true-colour forms come out opaque.
uint32_t read_pixel(const uint8_t* p, int bpp, bool true_colour, bool attribute) {
    switch (bpp) {
        case 4: return true_colour ? le32(p) : 0;
        case 3: return true_colour ? 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0] : 0;
        case 2: return attribute ? rgb555_to_argb(le16(p)) : rgb565_to_argb(le16(p));
        default: return 0;  // colour-mapped and greyscale pixels are not converted
    }
}

// Must mirror read_pixel. At 16 bits the low bits of each channel are lost: 0xFFFF8000 becomes
// 0xFC00 as 5:6:5, and 0xFE00 as 1:5:5:5, where the top bit of alpha is kept.
void write_pixel(ByteWriter& w, uint32_t argb, const TgaWriteOptions& o) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (o.bits == 32) {
        w.u32(argb);
    } else if (o.bits == 24) {
        w.u8(b);
        w.u8(g);
        w.u8(r);
    } else if (o.attribute_bits) {
        w.u16(((argb >> 31) << 15) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    } else {
        w.u16((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    }
}

}  // namespace

bool tga_decode(const uint8_t* data, size_t size, TgaImage& out, std::string* error) {
    if (!data || size < kHeader) return fail(error, "picture too short for its header");

    // TGA 2.0 footer: the extension area may hold a table of row starts.
    uint64_t scanline_table = 0;
    if (size >= kHeader + kFooter &&
        std::memcmp(data + size - kFooter + 8, kSignature, sizeof kSignature) == 0) {
        // The footer starts with the extension area's file offset; zero means there is none. Held
        // in 64 bits, the additions in the range test cannot wrap.
        const uint64_t ext = le32(data + size - kFooter);
        if (ext != 0) {
            if (ext < kHeader || ext + kExtension > size - kFooter) return fail(error, "TGA extension area out of range");
            scanline_table = le32(data + ext + 490);
        }
    }

    ByteReader r(data, size);
    const uint8_t id_length = r.u8();
    const uint8_t map_type = r.u8();
    const uint8_t image_type = r.u8();
    r.u16();  // first colour-map entry
    const uint16_t map_length = r.u16();
    const uint8_t map_entry_bits = r.u8();
    r.u16();  // x origin
    r.u16();  // y origin
    const int width = r.u16();
    const int height = r.u16();
    const int depth = r.u8();
    const uint8_t descriptor = r.u8();

    // Pixel data follows the identification field and the colour map: an id of 4 bytes and 256
    // entries of 24 bits put it at 18 + 4 + 768 = 790.
    uint64_t start = kHeader + id_length;
    if (map_type == 1 || map_type == 9) {
        start += static_cast<uint64_t>(map_length) * ((map_entry_bits + 7) / 8);
    } else if (map_type != 0) {
        return fail(error, "unknown TGA colour-map type");
    }
    if (start > size) return fail(error, "TGA colour map runs past the end");
    const bool rle = image_type == 9 || image_type == 10 || image_type == 11;
    if (!rle && image_type != 1 && image_type != 2 && image_type != 3) return fail(error, "unsupported TGA image type");
    // Depths round up to whole bytes, so 15 bits take two.
    const int bpp = (depth + 7) / 8;
    if (width == 0 || height == 0 || bpp == 0) return fail(error, "TGA size out of range");
    if (bpp > 4) return fail(error, "unsupported TGA pixel depth");
    if (width > kPictureMaxSide || height > kPictureMaxSide) return fail(error, "TGA size out of range");
    const bool true_colour = image_type == 2 || image_type == 10;
    const bool attribute = (descriptor & 0x0F) != 0;
    const bool top_down = (descriptor & 0x20) != 0;
    const uint64_t row_bytes = static_cast<uint64_t>(width) * bpp;

    // Only run-length rows vary in length and need the table; uncompressed rows are found by
    // multiplication, so their table is ignored.
    if (scanline_table != 0 && rle) {
        if (scanline_table < kHeader || scanline_table + 4ull * height > size) return fail(error, "TGA scan-line table out of range");
    } else {
        scanline_table = 0;
    }
    if (!rle && start + row_bytes * height > size) return fail(error, "TGA pixels run past the end");

    // Decodes every row into pixels, or with pixels null only walks the packets: a run-length
    // picture is walked whole before anything is allocated, so a short file cannot ask for a
    // large picture.
    auto decode = [&](uint32_t* pixels) {
        // Without a table pos runs on from one row to the next; with one it is set afresh for each
        // row from a file offset.
        uint64_t pos = start;
        for (int row = 0; row < height; ++row) {
            // File row `row` is picture row `row` counted from the bottom, or from the top.
            const int out_row = top_down ? row : height - 1 - row;
            uint32_t* dst = pixels ? pixels + static_cast<size_t>(out_row) * width : nullptr;
            if (!rle) {
                const uint8_t* p = data + start + row_bytes * row;
                if (dst)
                    for (int x = 0; x < width; ++x)
                        dst[x] = read_pixel(p + static_cast<size_t>(x) * bpp, bpp, true_colour, attribute);
                continue;
            }
            if (scanline_table) {
                pos = le32(data + scanline_table + 4ull * row);
                if (pos < kHeader || pos >= size) return fail(error, "TGA row start out of range");
            }
            int x = 0;
            while (x < width) {
                if (pos >= size) return fail(error, "TGA pixel data ends early");
                const uint8_t h = data[pos++];
                // The low seven bits hold the count less one: 0x83 repeats one pixel four times,
                // 0x03 is followed by four separate pixels.
                const int count = (h & 0x7F) + 1;
                const int used = count < width - x ? count : width - x;  // a packet is cut at the row's end
                if (h & 0x80) {
                    if (pos + bpp > size) return fail(error, "TGA pixel data ends early");
                    if (dst) {
                        const uint32_t v = read_pixel(data + pos, bpp, true_colour, attribute);
                        for (int i = 0; i < used; ++i) dst[x + i] = v;
                    }
                    pos += bpp;
                } else {
                    if (pos + static_cast<uint64_t>(count) * bpp > size) return fail(error, "TGA pixel data ends early");
                    if (dst)
                        for (int i = 0; i < used; ++i)
                            dst[x + i] = read_pixel(data + pos + static_cast<size_t>(i) * bpp, bpp, true_colour, attribute);
                    // The whole packet is skipped even when the row used only part of it: with two
                    // columns left and five pixels in the packet, two are stored and pos moves by
                    // five.
                    pos += static_cast<uint64_t>(count) * bpp;
                }
                x += used;
            }
        }
        return true;
    };
    // Uncompressed data needs no trial walk, as its full length was checked above. Once this walk
    // succeeds, the storing walk reads the same bytes and cannot fail, so out changes only for a
    // good picture.
    if (rle && !decode(nullptr)) return false;

    out.width = width;
    out.height = height;
    out.bits = depth;
    out.alpha = attribute;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    return decode(out.pixels.data());
}

// The fields must add up to 18 bytes in this order, since tga_decode reads them by position.
void tga_write_header(ByteWriter& w, int image_type, int width, int height, int bits, int descriptor) {
    w.u8(0);  // no identification field
    w.u8(0);  // no colour map
    w.u8(static_cast<uint32_t>(image_type));
    w.zeros(5);  // colour-map fields: first entry, length, entry size
    w.u16(0);    // x origin
    w.u16(0);    // y origin
    w.u16(static_cast<uint32_t>(width));
    w.u16(static_cast<uint32_t>(height));
    w.u8(static_cast<uint32_t>(bits));
    w.u8(static_cast<uint32_t>(descriptor));
}

std::vector<uint8_t> tga_write(int width, int height, const uint32_t* pixels, const TgaWriteOptions& o) {
    if (width < 1 || height < 1 || width > kPictureMaxSide || height > kPictureMaxSide || !pixels) return {};
    if (o.bits != 16 && o.bits != 24 && o.bits != 32) return {};
    if (o.attribute_bits < 0 || o.attribute_bits > 8) return {};
    ByteWriter w;
    // The attribute bits go into the descriptor's low bits, from which the reader tells 1:5:5:5
    // from 5:6:5.
    tga_write_header(w, o.rle ? 10 : 2, width, height, o.bits, o.attribute_bits | (o.top_down ? 0x20 : 0));
    std::vector<uint32_t> row_starts;
    for (int row = 0; row < height; ++row) {
        const int y = o.top_down ? row : height - 1 - row;
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        row_starts.push_back(static_cast<uint32_t>(w.size()));
        if (!o.rle) {
            for (int x = 0; x < width; ++x) write_pixel(w, src[x], o);
            continue;
        }
        int x = 0;
        // Packets never cross rows, so each recorded row start is also the start of a packet. The
        // row A A A B C C becomes 0x82 A, 0x00 B, 0x81 C: the raw packet stops after B because two
        // equal pixels follow.
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 128 && src[x + run] == src[x]) ++run;
            if (run > 1) {
                w.u8(0x80 | static_cast<uint32_t>(run - 1));
                write_pixel(w, src[x], o);
                x += run;
                continue;
            }
            int n = 1;  // raw packet: up to the next run of two
            while (x + n < width && n < 128 && !(x + n + 1 < width && src[x + n] == src[x + n + 1])) ++n;
            w.u8(static_cast<uint32_t>(n - 1));
            for (int i = 0; i < n; ++i) write_pixel(w, src[x + i], o);
            x += n;
        }
    }
    if (o.scanline_table) {
        // The extension area comes after the pixels, the table of row starts directly after it.
        // The area is 2 + 488 + 4 + 1 = 495 bytes, which puts the table's offset at byte 490,
        // where tga_decode looks for it.
        const uint32_t ext = static_cast<uint32_t>(w.size());
        const uint32_t table = ext + static_cast<uint32_t>(kExtension);
        w.u16(kExtension);
        w.zeros(kExtension - 2 - 5);
        w.u32(table);  // bytes 490..493: scan-line table
        w.u8(0);
        for (uint32_t s : row_starts) w.u32(s);
        // The footer must be the last 26 bytes of the file, because the reader finds it by
        // counting back from the end.
        w.u32(ext);
        w.u32(0);  // no developer area
        w.bytes(kSignature, sizeof kSignature);
    }
    return std::move(w.data());
}

}  // namespace plat
