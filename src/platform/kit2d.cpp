/*
 * Keeps a set of pixel buffers, draws into the active one, and hands the buffer chosen as the page
 * to the window as 32-bit pixels. Drawing calls fetch their buffer through drawing_target, which
 * moves the page version on when the active buffer is the page; vb_copy names its target and does
 * this itself. Buffers hold opaque RGB, while colours and images passed in or out use the
 * display's format, so rgb_of and colour_value_of_rgb sit at that border. Pictures and glyphs are
 * cut to the target by clip_block before their pixels are touched. A buffer must be allocated and
 * opened before drawing shows anything, and a font loaded and selected before text does.
 */
#include "platform/kit2d.h"

#include <algorithm>
#include <bit>
#include <new>

#include "platform/image/bmp.h"
#include "platform/kit2d/fgf.h"

namespace plat {

// A pixel 0xFFRRGGBB lies in little-endian memory as the bytes BB GG RR FF, which lets page_view
// pass the pixel array on without converting it.
static_assert(std::endian::native == std::endian::little, "the page view hands out 32-bit pixels as BGRA bytes");

// One drawing surface. Its depth is fixed when vb_alloc makes it, and a 16-bit buffer still spends
// 32 bits on a pixel; only the colours it can hold are coarser.
struct Kit2d::Buffer {
    int width = 0;
    int height = 0;
    int bits = 24;
    std::vector<uint32_t> pixels;  // 0xFFRRGGBB, top row first

    // Does no range check: callers test contains or clip first.
    uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The stored form of a colour: opaque, and cut to 5-6-5 bits in a 16-bit buffer.
    uint32_t stored(uint32_t rgb) const;
};

namespace {

// Drops the low 3, 2 and 3 bits of red, green and blue. 0xFF8040 gives 31, 32 and 8, packed as
// 0xFC08.
uint32_t pack565(uint32_t rgb) {
    return (((rgb >> 19) & 0x1F) << 11) | (((rgb >> 10) & 0x3F) << 5) | ((rgb >> 3) & 0x1F);
}

// Widens each part by repeating its top bits in the low ones, so that full strength comes back as
// 255 and not 248. 0xFC08 becomes 0xFF8242, and packing that again gives 0xFC08, so repeated round
// trips lose nothing more.
uint32_t unpack565(uint32_t v) {
    uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
}

// A block copy of w x h pixels from (sx, sy) of a source area to (dx, dy) of a destination
// area, cut to both areas. False when nothing is left.
struct Block {
    int sx, sy, dx, dy, w, h;
};

// Takes 64-bit values so that callers can pass positions computed from any int, such as y - height
// + 1, without overflow. It leaves out untouched when it returns false.
bool clip_block(int64_t sx, int64_t sy, int64_t dx, int64_t dy, int64_t w, int64_t h, int source_w, int source_h,
                int dest_w, int dest_h, Block& out) {
    // Pixels cut from the left of the source also move the destination: sx = -3, dx = 0, w = 10
    // becomes sx = 0, dx = 3, w = 7.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    // The same cut seen from the destination. It comes second because dx may still be negative
    // after the source cut; it only raises sx, so the source start stays at 0 or above.
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    // A start beyond the right or bottom edge makes the remaining room zero or negative, which the
    // next test turns into false.
    w = std::min({w, source_w - sx, dest_w - dx});
    h = std::min({h, source_h - sy, dest_h - dy});
    if (w <= 0 || h <= 0) return false;
    // By now the starts and sizes lie within areas measured in int, so the casts lose nothing.
    out = Block{static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(dx), static_cast<int>(dy),
                static_cast<int>(w), static_cast<int>(h)};
    return true;
}

int clamp16(int v) { return std::clamp(v, -32768, 32767); }

}  // namespace

// Passing a 16-bit buffer's colours through 5-6-5 and back makes later reads return what such a
// surface could really hold.
uint32_t Kit2d::Buffer::stored(uint32_t rgb) const {
    return 0xFF000000u | (bits == 16 ? unpack565(pack565(rgb)) : (rgb & 0xFFFFFF));
}

// An empty window yields an empty rectangle. Otherwise the area is centred with bars on the spare
// sides: 1920 x 1080 gives 1440 x 1080 at left 240, top 0.
WindowRect page_rect(int window_width, int window_height) {
    if (window_width <= 0 || window_height <= 0) return {};
    // The widest 4:3 area that fits: limited by the width or by the height.
    int64_t w = window_width, h = window_height;
    // Comparing cross products avoids the rounding of a division, and 64 bits keep the products
    // from overflowing.
    if (w * kPageHeight > h * kPageWidth)
        w = h * kPageWidth / kPageHeight;
    else
        h = w * kPageHeight / kPageWidth;
    WindowRect r;
    // A very thin window can round a side to 0. Keeping at least 1 means that zero width marks
    // only an empty window, which map_mouse_to_page relies on before it divides.
    r.width = static_cast<int>(std::max<int64_t>(w, 1));
    r.height = static_cast<int>(std::max<int64_t>(h, 1));
    r.left = (window_width - r.width) / 2;
    r.top = (window_height - r.height) / 2;
    return r;
}

void map_mouse_to_page(int window_x, int window_y, int window_width, int window_height, int& x, int& y) {
    WindowRect r = page_rect(window_width, window_height);
    if (r.width == 0) {
        x = y = 0;
        return;
    }
    // Takes the bar's offset off before scaling. In a 1920 x 1080 window the page starts at x 240,
    // so a pointer at 100 gives a negative value and the clamp below puts it on column 0.
    int64_t px = (static_cast<int64_t>(window_x) - r.left) * kPageWidth / r.width;
    int64_t py = (static_cast<int64_t>(window_y) - r.top) * kPageHeight / r.height;
    x = static_cast<int>(std::clamp<int64_t>(px, 0, kPageWidth - 1));
    y = static_cast<int>(std::clamp<int64_t>(py, 0, kPageHeight - 1));
}

Kit2d::Kit2d() = default;
Kit2d::~Kit2d() = default;

Kit2d& kit2d() {
    static Kit2d kit;
    return kit;
}

// --- Display and colours ---------------------------------------------------------------------

bool Kit2d::set_display_bits(int bits) {
    // 24 and 32 share the same colour values; only 16 switches the conversions to 5-6-5. Nothing
    // already held is converted, so colour values and images belong to the depth they were made
    // under.
    if (bits != 16 && bits != 24 && bits != 32) return false;
    display_bits_ = bits;
    return true;
}

// Returns 0 for an empty or negative size, which the image methods treat as a refusal.
size_t Kit2d::image_size(int width, int height) const {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * image_bytes_per_pixel();
}

uint32_t Kit2d::colour_value_of_rgb(uint32_t rgb) const {
    return display_bits_ == 16 ? pack565(rgb) : (rgb & 0xFFFFFF);
}

uint32_t Kit2d::colour_from_rgb(int red, int green, int blue) const {
    uint32_t r = static_cast<uint32_t>(std::clamp(red, 0, 255));
    uint32_t g = static_cast<uint32_t>(std::clamp(green, 0, 255));
    uint32_t b = static_cast<uint32_t>(std::clamp(blue, 0, 255));
    return colour_value_of_rgb((r << 16) | (g << 8) | b);
}

// The way back from colour_value_of_rgb. At 16 bits the colour lost in packing stays lost, and
// bits above the format are ignored.
uint32_t Kit2d::rgb_of(uint32_t colour) const {
    return display_bits_ == 16 ? unpack565(colour & 0xFFFF) : (colour & 0xFFFFFF);
}

// Image bytes are stored low byte first: two at 16 bits, otherwise blue, green, red.
uint32_t Kit2d::read_image_pixel(const uint8_t* p) const {
    if (display_bits_ == 16) return static_cast<uint32_t>(p[0] | (p[1] << 8));
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}

void Kit2d::write_image_pixel(uint8_t* p, uint32_t value) const {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    if (display_bits_ != 16) p[2] = static_cast<uint8_t>(value >> 16);
}

// --- Virtual buffers and the page ------------------------------------------------------------

bool Kit2d::set_vb_bits(int bits) {
    // Affects only buffers allocated from now on; existing ones keep their own depth.
    if (bits != 16 && bits != 24) return false;
    vb_bits_ = bits;
    return true;
}

// The one check of a handle: null for a number out of range or a free slot. An unset page of -1
// therefore needs no test of its own.
Kit2d::Buffer* Kit2d::buffer(int handle) const {
    if (handle < 0 || handle >= kMaxVirtualBuffers) return nullptr;
    return buffers_[static_cast<size_t>(handle)].get();
}

// Called by drawing methods before they write. The version moves even if the drawing then falls
// outside the buffer, so a change of version means the page may differ, not that it must.
Kit2d::Buffer* Kit2d::drawing_target() {
    if (active_ >= 0 && active_ == page_) ++page_version_;
    return active();
}

int Kit2d::vb_alloc(int width, int height) {
    // The lowest free slot becomes the handle, so a freed handle can come back for a new buffer. A
    // full table is reported ahead of a bad size.
    auto free_slot = std::find(buffers_.begin(), buffers_.end(), nullptr);
    if (free_slot == buffers_.end()) return kVbTableFull;
    if (width < 1 || height < 1 || width > kVbMaxSide || height > kVbMaxSide) return kVbNoMemory;
    auto b = std::unique_ptr<Buffer>(new (std::nothrow) Buffer);
    if (!b) return kVbNoMemory;
    b->width = width;
    b->height = height;
    b->bits = vb_bits_;
    // The slot is filled only after the pixels exist, so running out of memory leaves the table as
    // it was.
    try {
        b->pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    } catch (const std::bad_alloc&) {
        return kVbNoMemory;
    }
    *free_slot = std::move(b);
    return static_cast<int>(free_slot - buffers_.begin());
}

bool Kit2d::vb_open(int handle) {
    if (!buffer(handle)) return false;
    active_ = handle;
    return true;
}

bool Kit2d::vb_free(int handle) {
    if (!buffer(handle)) return false;
    // Views taken from page_view point into this buffer and end here. The active and page handles
    // are cleared below so that a later buffer in the same slot does not inherit either role.
    buffers_[static_cast<size_t>(handle)].reset();
    if (active_ == handle) active_ = -1;
    if (page_ == handle) {
        page_ = -1;
        ++page_version_;
    }
    return true;
}

int Kit2d::vb_width(int handle) const { return buffer(handle) ? buffer(handle)->width : 0; }
int Kit2d::vb_height(int handle) const { return buffer(handle) ? buffer(handle)->height : 0; }
int Kit2d::vb_bits(int handle) const { return buffer(handle) ? buffer(handle)->bits : 0; }

// The new buffer has to be opened before erase, which works on the active one. An earlier page
// buffer is not freed and stays with its handle.
int Kit2d::open_page() {
    int handle = vb_alloc(kPageWidth, kPageHeight);
    if (handle < 0) return handle;
    vb_open(handle);
    set_page(handle);
    erase();
    return handle;
}

bool Kit2d::set_page(int handle) {
    if (!buffer(handle)) return false;
    if (page_ != handle) ++page_version_;
    page_ = handle;
    return true;
}

// Hands out a pointer to the live pixels, not a copy: later drawing shows through it, and it is
// valid only while the buffer exists. Pitch is in bytes, four to a pixel.
PageView Kit2d::page_view() const {
    const Buffer* b = buffer(page_);
    if (!b) return {};
    PageView v;
    v.width = b->width;
    v.height = b->height;
    v.pitch = static_cast<size_t>(b->width) * 4;
    v.bgra = reinterpret_cast<const uint8_t*>(b->pixels.data());
    v.version = page_version_;
    return v;
}

// --- Drawing ---------------------------------------------------------------------------------

int64_t Kit2d::read_pixel(int x, int y) const {
    const Buffer* b = active();
    if (!b || !b->contains(x, y)) return -1;
    return colour_value_of_rgb(b->row(y)[x] & 0xFFFFFF);
}

void Kit2d::put_pixel(int x, int y) {
    Buffer* b = drawing_target();
    if (b && b->contains(x, y)) b->row(y)[x] = b->stored(rgb_of(colour_));
}

void Kit2d::erase() {
    if (Buffer* b = drawing_target()) std::fill(b->pixels.begin(), b->pixels.end(), 0xFF000000u);
}

void Kit2d::fill_page() {
    if (Buffer* b = drawing_target()) std::fill(b->pixels.begin(), b->pixels.end(), b->stored(rgb_of(colour_)));
}

// Both ends are included and may come in either order: x from 12 to 10 fills three columns.
void Kit2d::fill_rect(int min_x, int max_x, int min_y, int max_y) {
    Buffer* b = drawing_target();
    if (!b) return;
    if (min_x > max_x) std::swap(min_x, max_x);
    if (min_y > max_y) std::swap(min_y, max_y);
    min_x = std::max(min_x, 0);
    min_y = std::max(min_y, 0);
    max_x = std::min(max_x, b->width - 1);
    max_y = std::min(max_y, b->height - 1);
    if (min_x > max_x || min_y > max_y) return;
    uint32_t c = b->stored(rgb_of(colour_));
    for (int y = min_y; y <= max_y; ++y) std::fill(b->row(y) + min_x, b->row(y) + max_x + 1, c);
}

// Four one-pixel strips drawn inside the bounds. The corners are painted twice, which does not
// show because the colour is opaque.
void Kit2d::outline_rect(int min_x, int max_x, int min_y, int max_y) {
    if (min_x > max_x) std::swap(min_x, max_x);
    if (min_y > max_y) std::swap(min_y, max_y);
    fill_rect(min_x, max_x, min_y, min_y);
    fill_rect(min_x, max_x, max_y, max_y);
    fill_rect(min_x, min_x, min_y, max_y);
    fill_rect(max_x, max_x, min_y, max_y);
}

void Kit2d::line(int x0, int y0, int x1, int y1) {
    Buffer* b = drawing_target();
    if (!b) return;
    // Limiting the ends to 16 bits keeps the error terms well within int and bounds the number of
    // steps.
    x0 = clamp16(x0);
    y0 = clamp16(y0);
    x1 = clamp16(x1);
    y1 = clamp16(y1);
    const uint32_t c = b->stored(rgb_of(colour_));
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int step_x = x0 < x1 ? 1 : -1, step_y = y0 < y1 ? 1 : -1;
    // Bresenham's method for all directions, with dy held negative. From (0,0) to (3,1) err starts
    // at 2 and the points are (0,0), (1,0), (2,1), (3,1); both ends are drawn.
    int err = dx + dy;
    for (;;) {
        // Tests each point instead of cutting the ends, so a line partly outside keeps the same
        // path inside.
        if (b->contains(x0, y0)) b->row(y0)[x0] = c;
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += step_x; }
        if (e2 <= dx) { err += dx; y0 += step_y; }
    }
}

void Kit2d::draw_to(int x, int y) {
    line(pos_x_, pos_y_, x, y);
    move_to(x, y);
}

// --- Images ----------------------------------------------------------------------------------

bool Kit2d::get_image(std::span<uint8_t> out, int width, int height) const {
    size_t size = image_size(width, height);
    if (size == 0 || out.size() < size) return false;
    const Buffer* b = active();
    if (!b) return false;
    // Parts of the area outside the buffer stay zero, which a keyed put_image later skips. An area
    // wholly outside still counts as success.
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size), 0);
    Block k;
    // Image rows are taken top row first here and stored bottom row first below.
    if (!clip_block(pos_x_, static_cast<int64_t>(pos_y_) - height + 1, 0, 0, width, height, b->width, b->height,
                          width, height, k))
        return true;
    const int bpp = image_bytes_per_pixel();
    for (int r = 0; r < k.h; ++r) {
        const uint32_t* src = b->row(k.sy + r) + k.sx;
        uint8_t* dst = out.data() + (static_cast<size_t>(height - 1 - (k.dy + r)) * width + k.dx) * bpp;
        for (int i = 0; i < k.w; ++i, dst += bpp) write_image_pixel(dst, colour_value_of_rgb(src[i] & 0xFFFFFF));
    }
    return true;
}

void Kit2d::put_image(std::span<const uint8_t> image, int width, int height, bool keyed) {
    size_t size = image_size(width, height);
    Buffer* b = drawing_target();
    Block k;
    if (size == 0 || image.size() < size || !b ||
        !clip_block(0, 0, pos_x_, static_cast<int64_t>(pos_y_) - height + 1, width, height, width, height, b->width,
                    b->height, k))
        return;
    const int bpp = image_bytes_per_pixel();
    for (int r = 0; r < k.h; ++r) {
        // Turns a row counted from the top into the stored order: with height 10, top row 0 is the
        // tenth row in memory.
        const uint8_t* src = image.data() + (static_cast<size_t>(height - 1 - (k.sy + r)) * width + k.sx) * bpp;
        uint32_t* dst = b->row(k.dy + r) + k.dx;
        for (int i = 0; i < k.w; ++i, src += bpp) {
            uint32_t v = read_image_pixel(src);
            // The key is tested on the display value, before conversion. At 16 bits a very dark
            // colour such as 0x070307 has already packed to 0 and is left out as well.
            if (keyed && v == 0) continue;
            dst[i] = b->stored(rgb_of(v));
        }
    }
}

bool Kit2d::scale_image(std::span<const uint8_t> source, int source_width, int source_height, std::span<uint8_t> dest,
                        int dest_width, int dest_height) const {
    size_t source_size = image_size(source_width, source_height);
    size_t dest_size = image_size(dest_width, dest_height);
    if (source_size == 0 || dest_size == 0 || source.size() < source_size || dest.size() < dest_size) return false;
    const size_t bpp = static_cast<size_t>(image_bytes_per_pixel());
    // Each destination pixel takes the source pixel under its centre.
    for (int y = 0; y < dest_height; ++y) {
        // Doubling both sides expresses the half-pixel centre in integers. Going from 4 rows to 2
        // picks rows 1 and 3; from 2 to 4 picks 0, 0, 1, 1. The result stays below source_height.
        // Both images store rows in the same order, so no flip is needed.
        size_t sy = (static_cast<size_t>(y) * 2 + 1) * source_height / (2 * static_cast<size_t>(dest_height));
        for (int x = 0; x < dest_width; ++x) {
            size_t sx = (static_cast<size_t>(x) * 2 + 1) * source_width / (2 * static_cast<size_t>(dest_width));
            const uint8_t* s = source.data() + (sy * source_width + sx) * bpp;
            std::copy(s, s + bpp, dest.data() + (static_cast<size_t>(y) * dest_width + x) * bpp);
        }
    }
    return true;
}

bool Kit2d::vb_copy(int source, int min_x, int max_x, int min_y, int max_y, int dest, int x, int y, bool keyed) {
    const Buffer* s = buffer(source);
    Buffer* d = buffer(dest);
    if (!s || !d) return false;
    // The copy writes to dest whether or not it is active, so it bypasses drawing_target and must
    // move the page version itself.
    if (dest == page_) ++page_version_;
    if (min_x > max_x) std::swap(min_x, max_x);
    if (min_y > max_y) std::swap(min_y, max_y);
    int64_t w = static_cast<int64_t>(max_x) - min_x + 1, h = static_cast<int64_t>(max_y) - min_y + 1;
    Block k;
    // x and y name the bottom left pixel of the whole rectangle, as in put_image, and clipping
    // then shifts source and destination together.
    if (!clip_block(min_x, min_y, x, static_cast<int64_t>(y) - h + 1, w, h, s->width, s->height, d->width, d->height,
                    k))
        return true;
    // A copy inside one buffer may overlap itself: take the source rows first.
    std::vector<uint32_t> rows(static_cast<size_t>(k.w) * k.h);
    for (int r = 0; r < k.h; ++r)
        std::copy_n(s->row(k.sy + r) + k.sx, k.w, rows.data() + static_cast<size_t>(r) * k.w);
    for (int r = 0; r < k.h; ++r) {
        const uint32_t* src = rows.data() + static_cast<size_t>(r) * k.w;
        uint32_t* dst = d->row(k.dy + r) + k.dx;
        // The key is tested on the source's stored colour, before the destination's depth cuts it.
        for (int i = 0; i < k.w; ++i)
            if (!keyed || (src[i] & 0xFFFFFF) != 0) dst[i] = d->stored(src[i]);
    }
    return true;
}

// --- BMP pictures ----------------------------------------------------------------------------

bool Kit2d::bmp_size(std::span<const uint8_t> file, int& width, int& height) const {
    BmpInfo info;
    if (!bmp_info(file.data(), file.size(), info)) return false;
    width = info.width;
    height = info.height;
    return true;
}

bool Kit2d::bmp_show(std::span<const uint8_t> file, std::string* error) {
    Buffer* b = drawing_target();
    if (!b) {
        if (error) *error = "no active buffer";
        return false;
    }
    std::vector<uint32_t> pixels;
    BmpInfo info;
    // Decoding finishes before any pixel is written, so a bad file leaves the picture in the
    // buffer unchanged.
    if (!bmp_decode(file.data(), file.size(), pixels, info, error)) return false;
    Block k;
    // Shows the picture from the buffer's top left corner, whatever the current position. With all
    // starts at 0 the block's offsets stay 0, so the loop uses only its width and height.
    if (!clip_block(0, 0, 0, 0, info.width, info.height, info.width, info.height, b->width, b->height, k)) return true;
    for (int r = 0; r < k.h; ++r) {
        const uint32_t* src = pixels.data() + static_cast<size_t>(r) * info.width;
        uint32_t* dst = b->row(r);
        for (int i = 0; i < k.w; ++i) dst[i] = b->stored(src[i]);
    }
    return true;
}

// --- Fonts and text --------------------------------------------------------------------------

int Kit2d::font_load(std::span<const uint8_t> file, std::string* error) {
    auto font = std::make_unique<FgfFont>();
    if (!fgf_parse(file.data(), file.size(), *font, error)) return 0;
    auto slot = std::find(fonts_.begin(), fonts_.end(), nullptr);
    if (slot == fonts_.end()) slot = fonts_.insert(fonts_.end(), nullptr);
    *slot = std::move(font);
    return static_cast<int>(slot - fonts_.begin()) + 1;
}

bool Kit2d::font_select(int handle) {
    // Only a live font can be selected, and font_free clears the selection when that font goes.
    // The text methods rely on this and look the font up without checking again.
    if (handle != 0 && (handle < 0 || static_cast<size_t>(handle) > fonts_.size() || !fonts_[handle - 1]))
        return false;
    font_ = handle;
    return true;
}

void Kit2d::font_free(int handle) {
    if (handle <= 0 || static_cast<size_t>(handle) > fonts_.size()) return;
    fonts_[static_cast<size_t>(handle) - 1].reset();
    if (font_ == handle) font_ = 0;
}

// Adds up the pen advances, not the inked width; characters without a glyph count as nothing. The
// cast to unsigned char keeps bytes from 128 up from turning negative where char is signed.
int Kit2d::text_width(std::string_view text) const {
    if (font_ == 0) return 0;
    const FgfFont& f = *fonts_[static_cast<size_t>(font_) - 1];
    int width = 0;
    for (char ch : text)
        if (const FgfGlyph* g = f.glyph(static_cast<unsigned char>(ch))) width += g->advance;
    return width;
}

int Kit2d::text_height() const {
    return font_ == 0 ? 0 : fonts_[static_cast<size_t>(font_) - 1]->height;
}

void Kit2d::draw_text(std::string_view text) {
    if (font_ == 0) return;
    const FgfFont& f = *fonts_[static_cast<size_t>(font_) - 1];
    const int width = text_width(text);
    int64_t left = pos_x_;
    if (hjust_ == HJustify::Centre) left -= width / 2;
    if (hjust_ == HJustify::Right) left -= width;
    int64_t top = pos_y_;
    // With height 10 and y at 50, Bottom covers rows 41 to 50 and Centre 45 to 54; otherwise the
    // text starts at row 50.
    if (vjust_ == VJustify::Bottom) top -= f.height - 1;
    if (vjust_ == VJustify::Centre) top -= f.height / 2;
    // Leaves the position at the text's right end, so left-justified calls run on from one
    // another. This happens before the buffer check, so the position moves even when nothing can
    // be drawn.
    pos_x_ = static_cast<int>(std::clamp<int64_t>(left + width, INT32_MIN, INT32_MAX));

    Buffer* b = drawing_target();
    if (!b) return;
    const uint32_t c = b->stored(rgb_of(colour_));
    int64_t pen = left;
    for (char ch : text) {
        const FgfGlyph* g = f.glyph(static_cast<unsigned char>(ch));
        if (!g) continue;
        Block k;
        // x_offset shifts this glyph alone; the pen moves on by the advance even when the glyph is
        // clipped away entirely.
        if (clip_block(0, 0, pen + g->x_offset, top, g->width, f.height, g->width, f.height,
                       b->width, b->height, k)) {
            for (int r = 0; r < k.h; ++r) {
                const uint8_t* cov = g->coverage.data() + static_cast<size_t>(k.sy + r) * g->width + k.sx;
                uint32_t* dst = b->row(k.dy + r) + k.dx;
                for (int i = 0; i < k.w; ++i)
                    if (cov[i] >= 128) dst[i] = c;
            }
        }
        pen += g->advance;
    }
}

// --- Mouse and keys --------------------------------------------------------------------------

void Kit2d::set_mouse(int window_x, int window_y, int window_width, int window_height) {
    map_mouse_to_page(window_x, window_y, window_width, window_height, mouse_x_, mouse_y_);
}

// Keys wait in a ring: with 8 places, the first at 6 and 3 waiting, the new code goes to place 1.
// When the ring is full the new key is refused and the waiting ones are kept.
bool Kit2d::push_key(int code) {
    if (key_count_ == static_cast<int>(keys_.size())) return false;
    keys_[static_cast<size_t>((key_first_ + key_count_) % static_cast<int>(keys_.size()))] = code;
    ++key_count_;
    return true;
}

// Gives the oldest key first. 0 means that none is waiting, so a code of 0 could not be told from
// an empty queue.
int Kit2d::next_key() {
    if (key_count_ == 0) return 0;
    int code = keys_[static_cast<size_t>(key_first_)];
    key_first_ = (key_first_ + 1) % static_cast<int>(keys_.size());
    --key_count_;
    return code;
}

}  // namespace plat
