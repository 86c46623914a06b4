/*
 * Implements a driver, device and surfaces that need no display: pixels live in ordinary memory
 * and device calls are logged. create_null_driver builds the driver, which creates surfaces and
 * devices. A device keeps its state in maps and members, appends its state-changing and drawing
 * calls to one log, and adds accepted draws to a second log together with the matrices and texture
 * id in force. Clears, blits, flips and text change surface memory. Drawing needs BeginScene
 * first, and surfaces are shared by reference count, so a stored pointer is matched by a later
 * Release.
 */
#include "platform/d3d/null/d3d_null.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace plat::d3d {
namespace {

// Ids start at 1 because the records use 0 for "no texture". Back buffers and mipmap levels take
// ids from the same counter.
uint32_t g_next_surface_id = 1;

PixelFormat rgb(uint32_t bits, uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return rgb_format(bits, a, r, g, b); }

void read_pixel(const uint8_t* p, uint32_t bytes, uint32_t& v) {
    // Pixels narrower than four bytes overwrite only part of v, so it is cleared first. Otherwise
    // leftover bits would spoil the colour key comparison in Blt.
    v = 0;
    std::memcpy(&v, p, bytes);
}

void write_pixel(uint8_t* p, uint32_t bytes, uint32_t v) { std::memcpy(p, &v, bytes); }

// The Null display object.
class NullDriver final : public Driver {
public:
    // Empty lists are filled in once, here, so the enumerations and the format checks in
    // CreateSurface read the same lists. A list that the caller filled is used as it is, without
    // the defaults added.
    explicit NullDriver(const NullOptions& o) : options_(o) {
        if (options_.texture_formats.empty()) {
            options_.texture_formats = {null_format_565(), null_format_1555(), null_format_4444(),
                                        null_format_888(), null_format_8888(), null_format_bump_dudv()};
        }
        if (options_.zbuffer_formats.empty()) {
            options_.zbuffer_formats = {null_format_z(16), null_format_z(24), null_format_z(32)};
        }
        if (options_.display_modes.empty()) {
            options_.display_modes = {{640, 480, 8},   {640, 480, 16},  {640, 480, 32}, {800, 600, 16},
                                      {800, 600, 32},  {1024, 768, 16}, {1024, 768, 32}};
        }
        if (options_.devices.empty()) {
            DeviceDesc d;
            d.name = "null";
            d.description = "Null hardware device";
            d.hardware = options_.hardware;
            d.render_depths = kDepth16 | kDepth32;
            options_.devices.push_back(d);
        }
        // The current mode is kept apart from options_, which still holds the desktop mode for
        // RestoreDisplayMode.
        mode_width_ = options_.display_width;
        mode_height_ = options_.display_height;
        mode_bits_ = options_.display_bits;
    }

    std::string Description() override { return "Null device"; }
    std::string Name() override { return "null"; }

    Result SetCooperativeLevel(void*, uint32_t flags) override {
        if (!(flags & (kCoopNormal | kCoopExclusive))) return kErrInvalidParams;
        return kOk;
    }
    Result SetDisplayMode(uint32_t w, uint32_t h, uint32_t bits) override {
        // The mode is not looked up in display_modes: a nonzero size at 16 or 32 bits passes. An
        // 8-bit mode is refused, even though the default list enumerates one.
        if (w == 0 || h == 0 || (bits != 16 && bits != 32)) return kErrInvalidMode;
        mode_width_ = w;
        mode_height_ = h;
        mode_bits_ = bits;
        return kOk;
    }
    Result RestoreDisplayMode() override {
        mode_width_ = options_.display_width;
        mode_height_ = options_.display_height;
        mode_bits_ = options_.display_bits;
        return kOk;
    }
    Result GetDisplayMode(SurfaceDesc& out) override {
        out = SurfaceDesc{};
        out.width = mode_width_;
        out.height = mode_height_;
        out.has_pixel_format = true;
        out.pixel_format = display_format();
        return kOk;
    }
    Result GetWindowRect(void*, Rect& out) override {
        const NullOptions& o = options_;
        out.left = o.window_left;
        out.top = o.window_top;
        // With the default options the right edge is 100 + 640 + 2 * 4 = 748 and the bottom is 100
        // + 480 + 20 + 2 * 4 = 608. The caption adds to the height only.
        out.right = o.window_left + o.client_width + 2 * o.window_border;
        out.bottom = o.window_top + o.client_height + o.window_caption + 2 * o.window_border;
        return kOk;
    }
    Result GetClientRect(void*, Rect& out) override {
        out = Rect{0, 0, options_.client_width, options_.client_height};
        return kOk;
    }

    // Checks the request, builds the top surface, then hangs back buffers or mipmap levels below
    // it. *out is cleared before the checks, so a refused request leaves it null.
    Result CreateSurface(const SurfaceDesc& desc, Surface** out) override {
        if (!out) return kErrInvalidParams;
        *out = nullptr;
        SurfaceDesc d = desc;
        // A primary surface covers the current display mode, so a size given by the caller is
        // overwritten before the zero check.
        if (d.caps & kCapsPrimarySurface) {
            d.width = mode_width_;
            d.height = mode_height_;
        }
        if (d.width == 0 || d.height == 0) return kErrInvalidParams;
        PixelFormat format = d.has_pixel_format ? d.pixel_format : display_format();
        // The depth test comes first, so a surface with both the z-buffer and texture flags is
        // judged by the z-buffer rules. The injected failure is returned before the format is
        // looked at.
        if (d.caps & kCapsZBuffer) {
            if (failed(options_.fail_create_zbuffer)) return options_.fail_create_zbuffer;
            if (!(format.flags & kPfZBuffer)) return kErrInvalidPixelFormat;
            const bool known = std::find(options_.zbuffer_formats.begin(), options_.zbuffer_formats.end(),
                                         format) != options_.zbuffer_formats.end();
            if (!known) return kErrInvalidPixelFormat;
        } else if (d.caps & kCapsTexture) {
            const bool known = std::find(options_.texture_formats.begin(), options_.texture_formats.end(),
                                         format) != options_.texture_formats.end();
            // A texture may also use the display's own format, even when the texture list lacks
            // it.
            if (!known && format != display_format()) return kErrInvalidPixelFormat;
        }
        // Pixels are read and written through a uint32_t, so a format wider than 32 bits could not
        // be handled.
        if (format.bit_count == 0 || format.bit_count > 32) return kErrInvalidPixelFormat;

        auto* top = new NullSurface(d, format);
        // Builds a chain rather than a flat list: with two back buffers the primary holds the
        // first and the first holds the second. Each link owns the next surface's initial
        // reference, so no Release is needed here.
        if ((d.caps & kCapsPrimarySurface) && (d.caps & kCapsFlip)) {
            Surface* previous = top;
            for (uint32_t i = 0; i < d.back_buffer_count; ++i) {
                SurfaceDesc bd = d;
                // Back buffers drop the flip flag, so Flip works only on the front surface, and
                // gain the flag by which Flip finds them.
                bd.caps = (d.caps & ~(kCapsPrimarySurface | kCapsFlip)) | kCapsBackBuffer | kCaps3DDevice;
                auto* back = new NullSurface(bd, format);
                static_cast<NullSurface*>(previous)->attach(back);
                previous = back;
            }
        }
        if ((d.caps & kCapsMipMap) && d.mipmap_count > 1) {
            NullSurface* previous = top;
            uint32_t w = d.width, h = d.height;
            // Sizes halve, rounding down but never below 1, and the chain ends at 1 x 1 even if
            // more levels were asked for. An 8 x 2 texture with mipmap_count 10 gets 4 x 1, 2 x 1
            // and 1 x 1 below the top level.
            for (uint32_t level = 1; level < d.mipmap_count && (w > 1 || h > 1); ++level) {
                w = std::max(1u, w / 2);
                h = std::max(1u, h / 2);
                SurfaceDesc md = d;
                md.width = w;
                md.height = h;
                // The top surface carries the level count; the levels below it report 0.
                md.mipmap_count = 0;
                auto* next = new NullSurface(md, format);
                previous->attach(next);
                previous = next;
            }
        }
        *out = top;
        return kOk;
    }

    bool CanRenderWindowed() override { return options_.windowed; }

    Result EnumDisplayModes(std::vector<SurfaceDesc>& out) override {
        out.clear();
        for (const auto& m : options_.display_modes) {
            SurfaceDesc d;
            d.width = m[0];
            d.height = m[1];
            d.has_pixel_format = true;
            // This is what a depth other than 16 or 32 keeps: the flag and bit count, with no
            // masks set. The two lines below replace the whole format for the other depths.
            d.pixel_format.flags = kPfRgb;
            d.pixel_format.bit_count = m[2];
            if (m[2] == 16) d.pixel_format = null_format_565();
            if (m[2] == 32) d.pixel_format = rgb(32, 0, 0xFF0000, 0xFF00, 0xFF);
            out.push_back(d);
        }
        return kOk;
    }

    Result EnumDevices(std::vector<DeviceDesc>& out) override {
        out = options_.devices;
        return kOk;
    }

    Result EnumZBufferFormats(std::vector<PixelFormat>& out) override {
        out = options_.zbuffer_formats;
        return kOk;
    }

    // The device argument is an index into options_.devices, the list that EnumDevices returns.
    // The injected failure is reported only once the arguments have passed.
    Result CreateDevice(uint32_t device, Surface* target, Device** out) override {
        if (!out || !target) return kErrInvalidParams;
        *out = nullptr;
        if (device >= options_.devices.size()) return kErrInvalidParams;
        *out = nullptr;
        if (failed(options_.fail_create_device)) return options_.fail_create_device;
        // The device gets its own copy of the options, with the hardware flag of the chosen entry,
        // so GetCaps agrees with what EnumDevices said about it.
        NullOptions o = options_;
        o.hardware = options_.devices[device].hardware;
        *out = new NullDevice(o, target);
        return kOk;
    }

    Result RestoreAllSurfaces() override { return kOk; }

private:
    // Depends on the current mode, so surfaces created without a format after SetDisplayMode
    // follow the new depth. Existing surfaces keep theirs.
    PixelFormat display_format() const {
        return mode_bits_ == 16 ? null_format_565() : rgb(32, 0, 0xFF0000, 0xFF00, 0xFF);
    }

    NullOptions options_;
    uint32_t mode_width_, mode_height_, mode_bits_;
};

}  // namespace

PixelFormat null_format_565() { return rgb(16, 0, 0xF800, 0x07E0, 0x001F); }
PixelFormat null_format_1555() { return rgb(16, 0x8000, 0x7C00, 0x03E0, 0x001F); }
PixelFormat null_format_4444() { return rgb(16, 0xF000, 0x0F00, 0x00F0, 0x000F); }
// Has the same masks as the 32-bit display format, so the two are interchangeable in the checks of
// CreateSurface.
PixelFormat null_format_888() { return rgb(32, 0, 0xFF0000, 0xFF00, 0xFF); }
PixelFormat null_format_8888() { return rgb(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF); }

// The red and green masks are reused for the two bump components: the first is the low byte, the
// second the high byte.
PixelFormat null_format_bump_dudv() {
    PixelFormat f;
    f.flags = kPfBumpDuDv;
    f.bit_count = 16;
    f.r_mask = 0x00FF;
    f.g_mask = 0xFF00;
    return f;
}

PixelFormat null_format_z(uint32_t bits) {
    PixelFormat f;
    f.flags = kPfZBuffer;
    f.bit_count = bits;
    // Shifting a 32-bit value by 32 is undefined, so that width gets its mask directly. For 16
    // bits the shift gives 0xFFFF, for 24 bits 0xFFFFFF.
    f.r_mask = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return f;
}

Result create_null_driver(const NullOptions& options, Driver** out) {
    if (!out) return kErrInvalidParams;
    *out = new NullDriver(options);
    return kOk;
}

uint32_t null_pack_color(const PixelFormat& f, uint32_t argb) { return pack_pixel(f, argb); }

// --- NullSurface ---

NullSurface::NullSurface(const SurfaceDesc& desc, const PixelFormat& format) : desc_(desc), id_(g_next_surface_id++) {
    // The stored description is completed with the format and pitch really used, so GetDesc
    // reports them even if the caller left them out.
    desc_.has_pixel_format = true;
    desc_.pixel_format = format;
    // Rows are packed without padding: 640 pixels of 16 bits give a pitch of 1280 bytes. The pixel
    // offsets in Lock, fill and Blt all build on this value.
    desc_.pitch = static_cast<int32_t>(desc_.width * bytes_per_pixel(format));
    pixels_.assign(static_cast<size_t>(desc_.pitch) * desc_.height, 0);
}

NullSurface::~NullSurface() {
    // Each entry owns one reference, whether attach took it over or AddAttachedSurface added it.
    for (Surface* s : attached_) s->Release();
}

void NullSurface::attach(Surface* s) { attached_.push_back(s); }

Result NullSurface::GetDesc(SurfaceDesc& out) {
    out = desc_;
    return kOk;
}

// Allows one lock at a time, and a busy surface is reported before a lost one. A rectangle must be
// non-empty and lie fully inside the surface; a refused lock leaves the surface unlocked.
Result NullSurface::Lock(const Rect* rect, LockedRect& out, uint32_t) {
    if (locked_) return kErrSurfaceBusy;
    if (lost_) return kErrSurfaceLost;
    Rect r{0, 0, static_cast<int32_t>(desc_.width), static_cast<int32_t>(desc_.height)};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > r.right || rect->bottom > r.bottom ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return kErrInvalidParams;
        r = *rect;
    }
    locked_ = true;
    out.pitch = desc_.pitch;
    // Points at the rectangle's top left pixel, while the pitch stays that of the whole surface.
    // On a 640-pixel-wide 32-bit surface, left 10 and top 2 give 2 * 2560 + 10 * 4 = 5160 bytes.
    out.bits = pixels_.data() + static_cast<size_t>(r.top) * desc_.pitch + r.left * bytes_per_pixel(desc_.pixel_format);
    return kOk;
}

Result NullSurface::Unlock() {
    if (!locked_) return kErrNotLocked;
    locked_ = false;
    return kOk;
}

// A null key removes the key; GetColorKey then returns kErrNotFound and Blt ignores kBltKeySrc for
// this source.
Result NullSurface::SetColorKey(const ColorKey* key) {
    desc_.has_color_key = key != nullptr;
    desc_.color_key = key ? *key : ColorKey{};
    return kOk;
}

Result NullSurface::GetColorKey(ColorKey& out) {
    if (!desc_.has_color_key) return kErrNotFound;
    out = desc_.color_key;
    return kOk;
}

// A surface found here comes with a reference for the caller, which is why Flip and GetRenderState
// release it after use.
Result NullSurface::GetAttachedSurface(uint32_t caps, Surface** out) { return find_attached_surface(attached_, caps, out); }

// Unlike attach, this adds a reference, so the caller keeps its own. A surface cannot be attached
// to itself, as it would then hold itself alive. The same surface attached twice is listed twice.
Result NullSurface::AddAttachedSurface(Surface* s) {
    if (!s || s == this) return kErrInvalidParams;
    s->AddRef();
    attached_.push_back(s);
    return kOk;
}

Result NullSurface::IsLost() { return lost_ ? kErrSurfaceLost : kOk; }

Result NullSurface::Restore() {
    // Only the flag changes; the pixels are still those from before the loss.
    lost_ = false;
    return kOk;
}

void NullSurface::fill(const Rect* rect, uint32_t argb) {
    const uint32_t bpp = bytes_per_pixel(desc_.pixel_format);
    const uint32_t v = null_pack_color(desc_.pixel_format, argb);
    const int32_t w = static_cast<int32_t>(desc_.width), h = static_cast<int32_t>(desc_.height);
    Rect r{0, 0, w, h};
    // The rectangle is cut to the surface instead of refused: on a 640-pixel width, -5 to 700
    // becomes 0 to 640. One that lies outside or is inverted leaves the loops with nothing to do.
    if (rect) {
        r.left = std::clamp(rect->left, 0, w);
        r.right = std::clamp(rect->right, 0, w);
        r.top = std::clamp(rect->top, 0, h);
        r.bottom = std::clamp(rect->bottom, 0, h);
    }
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            write_pixel(&pixels_[static_cast<size_t>(y) * desc_.pitch + x * bpp], bpp, v);
}

Result NullSurface::Blt(const Rect* dst, Surface* src_surface, const Rect* src_rect, uint32_t flags) {
    // The cast also yields null for a null source, so both cases are refused here.
    auto* src = dynamic_cast<NullSurface*>(src_surface);
    if (!src) return kErrInvalidParams;
    if (lost_ || src->lost_) return kErrSurfaceLost;
    const uint32_t bpp = bytes_per_pixel(desc_.pixel_format);
    // Only the pixel size must match. Values are copied raw, with no conversion between two
    // formats of equal size.
    if (bytes_per_pixel(src->desc_.pixel_format) != bpp) return kErrUnsupported;
    const Rect whole_dst{0, 0, static_cast<int32_t>(desc_.width), static_cast<int32_t>(desc_.height)};
    const Rect whole_src{0, 0, static_cast<int32_t>(src->desc_.width), static_cast<int32_t>(src->desc_.height)};
    const Rect d = dst ? *dst : whole_dst;
    const Rect s = src_rect ? *src_rect : whole_src;
    if (d.width() <= 0 || d.height() <= 0 || s.width() <= 0 || s.height() <= 0) return kErrInvalidParams;
    // The source must lie wholly inside its surface because the sampled positions are not clamped.
    // The destination may hang over the edge; the loops below cut it.
    if (s.left < 0 || s.top < 0 || s.right > whole_src.right || s.bottom > whole_src.bottom) return kErrInvalidParams;
    const bool keyed = (flags & kBltKeySrc) && src->desc_.has_color_key;
    for (int32_t y = std::max(d.top, 0); y < std::min(d.bottom, whole_dst.bottom); ++y) {
        // Picks the nearest source row, rounding down: 4 rows stretched to 8 map y - d.top = 5 to
        // row 2. The distance is measured from the uncut edge, so clipping does not shift the
        // picture: with d.top = -4 the first visible row is also source row 2. The product is
        // 64-bit to avoid overflow.
        const int32_t sy = s.top + static_cast<int32_t>(static_cast<int64_t>(y - d.top) * s.height() / d.height());
        for (int32_t x = std::max(d.left, 0); x < std::min(d.right, whole_dst.right); ++x) {
            const int32_t sx = s.left + static_cast<int32_t>(static_cast<int64_t>(x - d.left) * s.width() / d.width());
            uint32_t v;
            read_pixel(&src->pixels_[static_cast<size_t>(sy) * src->desc_.pitch + sx * bpp], bpp, v);
            // The key is a range of raw pixel values with both ends included; a matching source
            // pixel leaves the destination untouched.
            if (keyed && v >= src->desc_.color_key.low && v <= src->desc_.color_key.high) continue;
            write_pixel(&pixels_[static_cast<size_t>(y) * desc_.pitch + x * bpp], bpp, v);
        }
    }
    return kOk;
}

// Swaps the pixel memory, not the surfaces, so pointers and ids held by callers still name the
// same front and back buffer. Without a back buffer the flip still succeeds and is counted.
Result NullSurface::Flip(uint32_t) {
    if (!(desc_.caps & kCapsFlip)) return kErrInvalidParams;
    if (lost_) return kErrSurfaceLost;
    Surface* back = nullptr;
    if (GetAttachedSurface(kCapsBackBuffer, &back) == kOk) {
        pixels_.swap(static_cast<NullSurface*>(back)->pixels_);
        back->Release();
    }
    ++flips_;
    return kOk;
}

namespace {

// Draws text as filled cells and logs it on the surface. It holds a reference, so the surface
// outlives the context.
class NullTextContext final : public TextContext {
public:
    explicit NullTextContext(NullSurface* s) : surface_(s) { surface_->AddRef(); }
    ~NullTextContext() override { surface_->Release(); }
    int32_t Ascent(const void*) override { return kNullTextAscent; }
    int32_t Extent(const void*, std::string_view text, int32_t extra) override {
        // The extra spacing counts after the last character too: three characters with extra 2
        // measure 3 * (8 + 2) = 30.
        return static_cast<int32_t>(text.size()) * (kNullTextCellWidth + extra);
    }
    Result Draw(int32_t x, int32_t y, std::string_view text, const TextStyle& style, const Rect& clip) override {
        // The text is logged before clipping, so it appears in texts() even when none of it is
        // visible.
        surface_->texts().push_back(NullText{std::string(text), x, y, style, clip});
        const int32_t step = kNullTextCellWidth + style.extra;
        // NullSurface::fill cuts only to the surface, so the clip rectangle is applied here and an
        // empty result is skipped.
        auto fill = [&](Rect r, uint32_t argb) {
            r.left = std::max(r.left, clip.left);
            r.top = std::max(r.top, clip.top);
            r.right = std::min(r.right, clip.right);
            r.bottom = std::min(r.bottom, clip.bottom);
            if (r.left < r.right && r.top < r.bottom) surface_->fill(&r, argb);
        };
        // The background goes first, or it would cover the characters. It spans the extra spacing,
        // which the character cells do not: "a b" at x = 10 with extra 2 fills 10 to 40, then
        // cells 10 to 18 and 30 to 38.
        if (style.opaque)
            fill(Rect{x, y, x + static_cast<int32_t>(text.size()) * step, y + kNullTextCellHeight}, style.background);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == ' ') continue;
            const int32_t left = x + static_cast<int32_t>(i) * step;
            fill(Rect{left, y, left + kNullTextCellWidth, y + kNullTextCellHeight}, style.color);
        }
        return kOk;
    }

private:
    NullSurface* surface_;
};

}  // namespace

Result NullSurface::GetTextContext(TextContext** out) {
    if (!out) return kErrInvalidParams;
    *out = nullptr;
    // A lost surface and the switch set by set_text_context_fails give the same error, with *out
    // already null.
    if (text_fails_ || lost_) return kErrGeneric;
    *out = new NullTextContext(this);
    return kOk;
}

// --- NullDevice ---

NullDevice::NullDevice(const NullOptions& options, Surface* target) : options_(options), target_(target) {
    // The device holds its own reference to the target, given back in SetRenderTarget or the
    // destructor.
    target_->AddRef();
}

NullDevice::~NullDevice() {
    for (Surface*& t : textures_) {
        if (t) t->Release();
        t = nullptr;
    }
    if (target_) target_->Release();
}

size_t NullDevice::count(std::string_view op) const {
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const NullCall& c) { return c.op == op; }));
}

size_t NullDevice::count(std::string_view op, uint32_t a) const {
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const NullCall& c) { return c.op == op && c.a == a; }));
}

// Returns the new entry so that SetTransform, MultiplyTransform and SetViewport can add their
// larger argument. Use the reference at once: the next record may move the vector's contents.
NullCall& NullDevice::record(std::string_view op, uint32_t a, uint32_t b, uint32_t c) {
    NullCall call;
    call.op = std::string(op);
    call.a = a;
    call.b = b;
    call.c = c;
    calls_.push_back(std::move(call));
    return calls_.back();
}

Result NullDevice::GetCaps(DeviceCaps& out) {
    out = DeviceCaps{};
    out.hardware = options_.hardware;
    out.tri_raster_caps = options_.tri_raster_caps;
    out.max_texture_width = out.max_texture_height = 4096;
    out.max_active_lights = 8;
    return kOk;
}

Result NullDevice::EnumTextureFormats(std::vector<PixelFormat>& out) {
    out = options_.texture_formats;
    // The default lists are filled in by the driver, so a device constructed directly with empty
    // options needs the same fallback here.
    if (out.empty()) {
        out = {null_format_565(), null_format_1555(), null_format_4444(),
               null_format_888(), null_format_8888(), null_format_bump_dudv()};
    }
    return kOk;
}

Result NullDevice::SetRenderTarget(Surface* target) {
    if (!target) return kErrInvalidParams;
    record("SetRenderTarget", static_cast<NullSurface*>(target)->id());
    // The new target is referenced before the old one is released, so setting the current target
    // again cannot destroy it. Null is refused, which lets other methods use target_ unchecked.
    target->AddRef();
    if (target_) target_->Release();
    target_ = target;
    return kOk;
}

Result NullDevice::GetRenderTarget(Surface** out) {
    if (!out) return kErrInvalidParams;
    *out = target_;
    // The caller receives a reference and must release it.
    if (target_) target_->AddRef();
    return kOk;
}

Result NullDevice::SetRenderState(RenderState state, uint32_t value) {
    record("SetRenderState", static_cast<uint32_t>(state), value);
    render_states_[static_cast<uint32_t>(state)] = value;
    return kOk;
}

Result NullDevice::GetRenderState(RenderState state, uint32_t& out) {
    auto it = render_states_.find(static_cast<uint32_t>(state));
    if (it != render_states_.end()) {
        out = it->second;
        return kOk;
    }
    // A state never set has a default that depends on whether the current target has a z-buffer
    // attached. It is worked out on each query and not stored, so it follows a change of target.
    Surface* z = nullptr;
    target_->GetAttachedSurface(kCapsZBuffer, &z);
    out = default_render_state(state, z != nullptr);
    if (z) z->Release();
    return kOk;
}

Result NullDevice::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) {
    if (stage >= kMaxTextureStages) return kErrInvalidParams;
    record("SetTextureStageState", stage, static_cast<uint32_t>(type), value);
    // Address sets both directions, so a later read of AddressU or AddressV sees it. Setting one
    // of those afterwards changes that direction alone.
    if (type == TextureStageState::Address) {
        stage_states_[stage][static_cast<uint32_t>(TextureStageState::AddressU)] = value;
        stage_states_[stage][static_cast<uint32_t>(TextureStageState::AddressV)] = value;
    }
    stage_states_[stage][static_cast<uint32_t>(type)] = value;
    return kOk;
}

Result NullDevice::GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t& out) {
    if (stage >= kMaxTextureStages) return kErrInvalidParams;
    auto it = stage_states_[stage].find(static_cast<uint32_t>(type));
    out = it == stage_states_[stage].end() ? default_stage_state(stage, type) : it->second;
    return kOk;
}

Result NullDevice::SetTexture(uint32_t stage, Surface* texture) {
    if (stage >= kMaxTextureStages) return kErrInvalidParams;
    record("SetTexture", stage, texture ? static_cast<NullSurface*>(texture)->id() : 0);
    // Same order as in SetRenderTarget: rebinding the bound texture must not drop its last
    // reference. A null texture empties the stage and is logged as id 0.
    if (texture) texture->AddRef();
    if (textures_[stage]) textures_[stage]->Release();
    textures_[stage] = texture;
    return kOk;
}

Result NullDevice::GetTexture(uint32_t stage, Surface** out) {
    if (stage >= kMaxTextureStages || !out) return kErrInvalidParams;
    *out = textures_[stage];
    if (*out) (*out)->AddRef();
    return kOk;
}

Matrix& NullDevice::transform(TransformKind kind) {
    switch (kind) {
        case TransformKind::World: return world_;
        case TransformKind::View: return view_;
        // A kind other than World or View ends up at the projection matrix.
        default: return projection_;
    }
}

Result NullDevice::SetTransform(TransformKind kind, const Matrix& m) {
    record("SetTransform", static_cast<uint32_t>(kind)).matrix = m;
    transform(kind) = m;
    return kOk;
}

Result NullDevice::GetTransform(TransformKind kind, Matrix& out) {
    out = transform(kind);
    return kOk;
}

Result NullDevice::MultiplyTransform(TransformKind kind, const Matrix& m) {
    record("MultiplyTransform", static_cast<uint32_t>(kind)).matrix = m;
    // The new matrix is the left factor, and the order matters because matrix products do not
    // commute. The log holds m itself, not the product.
    transform(kind) = multiply(m, transform(kind));
    return kOk;
}

Result NullDevice::SetViewport(const Viewport& vp) {
    // An injected failure leaves no trace in the log, whereas a viewport refused by the range
    // check below is logged but not stored.
    if (failed(options_.fail_set_viewport)) return options_.fail_set_viewport;
    record("SetViewport").viewport = vp;
    SurfaceDesc d;
    target_->GetDesc(d);
    // The sums are 64-bit so that large values cannot wrap past the test. On a 640-pixel-wide
    // target, x = 600 with width 40 just fits and width 41 is refused.
    if (vp.x < 0 || vp.y < 0 || vp.width < 0 || vp.height < 0 ||
        static_cast<int64_t>(vp.x) + vp.width > d.width || static_cast<int64_t>(vp.y) + vp.height > d.height)
        return kErrInvalidParams;
    viewport_ = vp;
    return kOk;
}

Result NullDevice::GetViewport(Viewport& out) {
    out = viewport_;
    return kOk;
}

Result NullDevice::SetMaterial(const Material& m) {
    record("SetMaterial");
    material_ = m;
    return kOk;
}

Result NullDevice::GetMaterial(Material& out) {
    out = material_;
    return kOk;
}

Result NullDevice::SetLight(uint32_t index, const Light& light) {
    record("SetLight", index);
    lights_[index] = light;
    return kOk;
}

Result NullDevice::GetLight(uint32_t index, Light& out) {
    auto it = lights_.find(index);
    if (it == lights_.end()) return kErrLightNotSet;
    out = it->second;
    return kOk;
}

Result NullDevice::LightEnable(uint32_t index, bool on) {
    record("LightEnable", index, on ? 1 : 0);
    // Switching a light that was never set creates a default one, so GetLight finds it afterwards.
    if (!lights_.count(index)) lights_[index] = Light{};
    light_enabled_[index] = on;
    return kOk;
}

Result NullDevice::GetLightEnable(uint32_t index, bool& out) {
    // lights_ decides whether a light exists. One that was set but never switched has no entry in
    // light_enabled_, and the lookup below then yields false.
    if (!lights_.count(index)) return kErrLightNotSet;
    out = light_enabled_[index];
    return kOk;
}

Result NullDevice::BeginScene() {
    // A nested BeginScene is refused before it is logged, as is an unmatched EndScene, so the log
    // counts only scenes that really began or ended.
    if (in_scene_) return kErrInScene;
    record("BeginScene");
    in_scene_ = true;
    return kOk;
}

Result NullDevice::EndScene() {
    if (!in_scene_) return kErrNotInScene;
    record("EndScene");
    in_scene_ = false;
    return kOk;
}

// With no rectangles the viewport is cleared; given rectangles are cut to the surface but not to
// the viewport. Depth and stencil values are neither used nor logged.
Result NullDevice::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float, uint32_t) {
    if (count && !rects) return kErrInvalidParams;
    record("Clear", flags, color, count);
    if (flags & kClearTarget) {
        auto* t = static_cast<NullSurface*>(target_);
        if (count == 0) {
            const Rect r{viewport_.x, viewport_.y, viewport_.x + viewport_.width, viewport_.y + viewport_.height};
            t->fill(&r, color);
        }
        for (uint32_t i = 0; i < count; ++i) t->fill(&rects[i], color);
    }
    return kOk;
}

// Validates a draw and stores a self-contained copy. The public methods log the call first, so a
// refused draw is in calls() but not in draws(). Bad arguments are reported before a missing
// BeginScene.
Result NullDevice::draw(PrimitiveType type, uint32_t fvf, const void* vertices, uint32_t vertex_count,
                        const uint16_t* indices, uint32_t index_count, bool strided) {
    const uint32_t stride = fvf_stride(fvf);
    if (stride == 0 || vertex_count == 0 || (!strided && !vertices)) return kErrInvalidParams;
    if (index_count && !indices) return kErrInvalidParams;
    // Every index must name a given vertex: with 4 vertices the highest allowed is 3.
    for (uint32_t i = 0; i < index_count; ++i)
        if (indices[i] >= vertex_count) return kErrInvalidParams;
    if (!in_scene_) return kErrNotInScene;
    NullDraw d;
    d.type = type;
    d.fvf = fvf;
    d.vertex_count = vertex_count;
    if (!strided) {
        const auto* bytes = static_cast<const uint8_t*>(vertices);
        // The bytes are copied because the caller may reuse its buffer after the call. Strided
        // draws keep only the vertex count and indices.
        d.vertices.assign(bytes, bytes + static_cast<size_t>(vertex_count) * stride);
    }
    if (indices) d.indices.assign(indices, indices + index_count);
    d.strided = strided;
    // Matrices and texture id are captured now, so later state changes do not alter draws already
    // stored.
    d.world = world_;
    d.view = view_;
    d.projection = projection_;
    d.texture0 = textures_[0] ? static_cast<NullSurface*>(textures_[0])->id() : 0;
    draws_.push_back(std::move(d));
    return kOk;
}

Result NullDevice::DrawPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices, uint32_t vertex_count,
                                 uint32_t) {
    record("DrawPrimitive", static_cast<uint32_t>(type), fvf, vertex_count);
    return draw(type, fvf, vertices, vertex_count, nullptr, 0, false);
}

Result NullDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices,
                                        uint32_t vertex_count, const uint16_t* indices, uint32_t index_count,
                                        uint32_t) {
    record("DrawIndexedPrimitive", static_cast<uint32_t>(type), fvf, index_count);
    return draw(type, fvf, vertices, vertex_count, indices, index_count, false);
}

Result NullDevice::DrawIndexedPrimitiveStrided(PrimitiveType type, uint32_t fvf, const StridedData& data,
                                               uint32_t vertex_count, const uint16_t* indices,
                                               uint32_t index_count, uint32_t) {
    record("DrawIndexedPrimitiveStrided", static_cast<uint32_t>(type), fvf, index_count);
    // draw skips its vertex pointer check for strided data, so the position pointer is checked
    // here.
    if (!data.position.data) return kErrInvalidParams;
    return draw(type, fvf, nullptr, vertex_count, indices, index_count, true);
}

Result NullDevice::ValidateDevice(uint32_t& passes) {
    passes = 1;
    return kOk;
}

}  // namespace plat::d3d
