/*
 * Reads and writes uncompressed BMP pictures held in memory. read_layout checks the headers and
 * works out where colour table and rows lie; bmp_info returns just its summary, while bmp_decode
 * relies on its bounds to read the data without further checks. Decoded pixels are 0x00RRGGBB with
 * the top row first, whatever the row order in the file. bmp_write goes the other way, building a
 * colour table first for 8-bit output, then headers, table and padded rows.
 */
#include "platform/image/bmp.h"

#include <algorithm>
#include <map>

#include "platform/bytes.h"

namespace plat {
namespace {

int32_t get_i32(const uint8_t* p) { return static_cast<int32_t>(le32(p)); }

constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;

// Returns false so that a failed check can report and leave in one statement; error may be null.
bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// Bytes of one stored row: bits x width rounded up to whole 32-bit words.
uint64_t stride_of(int bits, int width) { return ((static_cast<uint64_t>(bits) * width + 31) / 32) * 4; }

// Offsets are byte positions from the start of the file, kept in 64 bits so that sums with 32-bit
// header values don't wrap before they are compared with the size.
struct Layout {
    BmpInfo info;
    uint64_t palette_at = 0;
    uint32_t palette_count = 0;
    uint64_t pixels_at = 0;
    uint64_t stride = 0;
};

bool read_layout(const uint8_t* data, size_t size, Layout& l, std::string* error) {
    // These 54 bytes cover all the fixed fields read below, so they need no bounds checks of their
    // own.
    if (!data || size < kFileHeader + kInfoHeader) return fail(error, "picture too short for its headers");
    if (data[0] != 'B' || data[1] != 'M') return fail(error, "not a BMP picture");
    uint32_t header_size = le32(data + 14);
    if (header_size < kInfoHeader) return fail(error, "unsupported BMP header");
    if (kFileHeader + static_cast<uint64_t>(header_size) > size) return fail(error, "BMP header runs past the end");
    int32_t width = get_i32(data + 18);
    int32_t height = get_i32(data + 22);
    uint16_t planes = le16(data + 26);
    uint16_t bits = le16(data + 28);
    uint32_t compression = le32(data + 30);
    uint32_t colours_used = le32(data + 46);
    if (planes != 1) return fail(error, "BMP planes must be 1");
    if (compression != 0) return fail(error, "compressed BMP pictures are not supported");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return fail(error, "unsupported BMP bits per pixel");
    if (width < 1 || width > kPictureMaxSide) return fail(error, "BMP width out of range");
    // A negative height marks rows stored top first. The range is checked before the sign is
    // removed below, so the negation can't overflow.
    if (height == 0 || height < -kPictureMaxSide || height > kPictureMaxSide) return fail(error, "BMP height out of range");

    l.info.width = width;
    l.info.height = height < 0 ? -height : height;
    l.info.bits = bits;
    l.info.top_down = height < 0;
    // A 24-bit row of 5 pixels has 120 bits, which round up to 4 words: 16 bytes, one of them
    // padding.
    l.stride = stride_of(bits, width);
    l.palette_at = kFileHeader + static_cast<uint64_t>(header_size);
    if (bits <= 8) {
        uint32_t max_colours = 1u << bits;
        if (colours_used > max_colours) return fail(error, "BMP colour table too large");
        // A count of zero means the full table for the depth, for instance 16 entries at 4 bits.
        l.palette_count = colours_used ? colours_used : max_colours;
        if (l.palette_at + 4ull * l.palette_count > size) return fail(error, "BMP colour table runs past the end");
    }
    l.pixels_at = le32(data + 10);
    // A gap between the table and the pixels is accepted; an overlap is not. For 24 and 32 bits
    // palette_count stays 0, so a colour table there isn't looked at.
    if (l.pixels_at < l.palette_at + 4ull * l.palette_count) return fail(error, "BMP pixels overlap its headers");
    if (l.pixels_at + l.stride * l.info.height > size) return fail(error, "BMP pixels run past the end");
    return true;
}

}  // namespace

bool bmp_info(const uint8_t* data, size_t size, BmpInfo& out, std::string* error) {
    Layout l;
    if (!read_layout(data, size, l, error)) return false;
    out = l.info;
    return true;
}

bool bmp_decode(const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, BmpInfo& info, std::string* error,
                std::vector<uint8_t>* indices) {
    Layout l;
    if (!read_layout(data, size, l, error)) return false;
    info = l.info;
    const int w = info.width, h = info.height, bits = info.bits;

    uint32_t palette[256] = {};
    for (uint32_t i = 0; i < l.palette_count; ++i) {
        const uint8_t* q = data + l.palette_at + 4ull * i;
        // Entries are stored blue, green, red and a fourth byte, which is dropped.
        palette[i] = (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
    }

    pixels.assign(static_cast<size_t>(w) * h, 0);
    // For 24 and 32 bits the index list is emptied, so nothing from an earlier picture stays in
    // it.
    if (indices) indices->assign(bits <= 8 ? static_cast<size_t>(w) * h : 0, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + l.pixels_at + l.stride * static_cast<uint64_t>(y);
        // Bottom-up files are flipped: with h = 3, stored row 0 lands in output row 2.
        int out_row = info.top_down ? y : h - 1 - y;
        uint32_t* dst = pixels.data() + static_cast<size_t>(out_row) * w;
        for (int x = 0; x < w; ++x) {
            if (bits >= 24) {
                const uint8_t* q = row + static_cast<size_t>(x) * (bits / 8);
                dst[x] = (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
                continue;
            }
            size_t bit = static_cast<size_t>(x) * bits;
            // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts at
            // bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half; x = 2 gets shift 4, the high
            // half.
            uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            // A short table can leave indices without a colour. Such pixels become black, but
            // indices still receives the stored value.
            dst[x] = index < l.palette_count ? palette[index] : 0;
            if (indices) (*indices)[static_cast<size_t>(out_row) * w + x] = static_cast<uint8_t>(index);
        }
    }
    return true;
}

// Returns an empty vector when the size, the depth or a null pixel pointer rules the picture out,
// or when 8 bits can't hold its colours.
std::vector<uint8_t> bmp_write(int width, int height, const uint32_t* pixels, const BmpWriteOptions& options) {
    if (width < 1 || height < 1 || width > kPictureMaxSide || height > kPictureMaxSide || !pixels) return {};
    if (options.bits != 24 && options.bits != 8 && options.bits != 32) return {};
    const size_t count = static_cast<size_t>(width) * height;

    std::vector<uint32_t> table;
    std::map<uint32_t, uint8_t> index_of;
    if (options.bits == 8) {
        for (size_t i = 0; i < count; ++i) {
            // The top byte is masked off, so pixels that differ only there share one entry.
            // Colours are numbered in the order they are first met.
            uint32_t c = pixels[i] & 0xFFFFFF;
            if (index_of.count(c)) continue;
            // A 257th distinct colour has no index left; colours are not reduced to fit.
            if (table.size() == 256) return {};
            index_of[c] = static_cast<uint8_t>(table.size());
            table.push_back(c);
        }
    }

    const uint64_t stride = stride_of(options.bits, width);
    // An 8-bit picture with two colours has its pixels at 14 + 40 + 8 = 62; without a table they
    // start at 54.
    const uint32_t pixels_at = static_cast<uint32_t>(kFileHeader + kInfoHeader + 4 * table.size());
    const uint64_t file_size = pixels_at + stride * height;
    ByteWriter w;
    w.data().reserve(file_size);
    w.u8('B');
    w.u8('M');
    w.u32(static_cast<uint32_t>(file_size));
    w.u32(0);
    w.u32(pixels_at);
    w.u32(kInfoHeader);
    w.u32(static_cast<uint32_t>(width));
    w.u32(static_cast<uint32_t>(options.top_down ? -height : height));
    w.u16(1);
    w.u16(static_cast<uint32_t>(options.bits));
    w.u32(0);  // no compression
    w.u32(static_cast<uint32_t>(stride * height));
    w.u32(2835);  // 72 dots per inch
    w.u32(2835);
    w.u32(static_cast<uint32_t>(table.size()));
    w.u32(0);
    for (uint32_t c : table) w.u32(c);
    std::vector<uint8_t>& out = w.data();
    for (int i = 0; i < height; ++i) {
        int y = options.top_down ? i : height - 1 - i;
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            uint32_t c = src[x] & 0xFFFFFF;
            if (options.bits == 8) {
                // The first pass went over these same pixels with the same mask, so the lookup
                // finds an entry and doesn't insert one.
                w.u8(index_of[c]);
            } else if (options.bits == 32) {
                // The whole pixel is written, top byte included, unlike the other depths;
                // bmp_decode ignores that byte.
                w.u32(src[x]);
            } else {
                w.u8(c);
                w.u8(c >> 8);
                w.u8(c >> 16);
            }
        }
        // Pads the row with zeros to the stride: 3 pixels of 24 bits take 9 bytes and get 3 more.
        out.resize(start + stride, 0);
    }
    // out is a reference to the writer's buffer, so without the move the return would copy the
    // whole picture.
    return std::move(out);
}

}  // namespace plat
