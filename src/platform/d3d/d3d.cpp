/*
 * Holds what does not depend on a back end: matrix products, pixel conversion, vertex sizes, the
 * state values of a new device and the choice of driver. Pixels pass through 0xAARRGGBB words.
 * pack_pixel and unpack_pixel define the conversion, and PixelCodec precomputes it from them for
 * whole rows, which read_surface_bgra uses to copy out a locked surface. The factory slot and its
 * generation counter are the shared state: set_driver_factory changes both, and create_driver
 * reads the slot on every call.
 */
#include "platform/d3d/d3d.h"

#include <bit>
#include <cstring>

#include "platform/d3d/null/d3d_null.h"

namespace plat::d3d {
namespace {

// A local static is built on first use, so a factory set during another file's static
// initialisation finds the slot ready.
DriverFactory& factory_slot() {
    static DriverFactory factory;
    return factory;
}

}  // namespace

void multiply_4x4(float out[16], const float a[16], const float b[16]) {
    // The product is built aside because every row of out needs all of b, and out may be the same
    // array as a or b.
    float r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[4 * i + k] * b[4 * k + j];
            r[4 * i + j] = sum;
        }
    }
    std::memcpy(out, r, sizeof r);
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    multiply_4x4(r.m, a.m, b.m);
    return r;
}

int mask_bits(uint32_t mask) { return std::popcount(mask); }

PixelFormat rgb_format(uint32_t bits, uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    PixelFormat f;
    f.flags = kPfRgb | (a ? kPfAlphaPixels : 0u);
    f.bit_count = bits;
    f.a_mask = a;
    f.r_mask = r;
    f.g_mask = g;
    f.b_mask = b;
    return f;
}

Result find_attached_surface(const std::vector<Surface*>& attached, uint32_t caps, Surface** out) {
    if (!out) return kErrInvalidParams;
    *out = nullptr;
    // The first surface in list order whose caps include all the requested bits wins; extra bits
    // on it do not matter. On kErrNotFound *out stays null.
    for (Surface* s : attached) {
        SurfaceDesc d;
        s->GetDesc(d);
        if ((d.caps & caps) == caps) {
            s->AddRef();
            *out = s;
            return kOk;
        }
    }
    return kErrNotFound;
}

namespace {

// Keeps the top bits of an 8-bit value in a narrow channel: 200 under mask 0xF800 (5 bits, shift
// 11) becomes 200 >> 3 = 25, stored as 0xC800. A channel wider than 8 bits gets zeros below the
// value.
uint32_t pack_channel(uint32_t value8, uint32_t mask) {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int width = mask_bits(mask);
    const uint32_t v = width >= 8 ? value8 << (width - 8) : value8 >> (8 - width);
    return (v << shift) & mask;
}

uint32_t unpack_channel(uint32_t value, uint32_t mask) {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int width = mask_bits(mask);
    const uint32_t v = (value & mask) >> shift;
    if (width >= 8) return v >> (width - 8);
    uint32_t out = 0;  // repeat the bits until 8 are filled: 5 bits abcde -> abcdeabc
    for (int filled = 0; filled < 8; filled += width) out = (out << width) | v;
    // total is the number of bits the loop produced, width rounded up to at least 8. For 5 bits it
    // is 10, so the value 25 (11001) repeats to 1100111001 and loses its last 2 bits, giving
    // 11001110 = 206.
    const int total = ((8 + width - 1) / width) * width;
    return (out >> (total - 8)) & 0xFF;
}

}  // namespace

uint32_t pack_pixel(const PixelFormat& f, uint32_t argb) {
    return pack_channel((argb >> 24) & 0xFF, f.a_mask) | pack_channel((argb >> 16) & 0xFF, f.r_mask) |
           pack_channel((argb >> 8) & 0xFF, f.g_mask) | pack_channel(argb & 0xFF, f.b_mask);
}

uint32_t unpack_pixel(const PixelFormat& f, uint32_t value) {
    const uint32_t a = (f.flags & kPfAlphaPixels) && f.a_mask ? unpack_channel(value, f.a_mask) : 0xFF;
    return a << 24 | unpack_channel(value, f.r_mask) << 16 | unpack_channel(value, f.g_mask) << 8 |
           unpack_channel(value, f.b_mask);
}

namespace {

// Moved down to bit 0, an unbroken run of ones shares no bit with itself plus one: 0x3F & 0x40 is
// 0, but 5 & 6 is 4. A full 32-bit mask passes too, since the addition wraps to 0.
bool contiguous(uint32_t mask) {
    if (!mask) return true;
    const uint32_t v = mask >> std::countr_zero(mask);
    return (v & (v + 1)) == 0;
}

}  // namespace

PixelCodec::PixelCodec(const PixelFormat& f) : format_(f), bpp_(d3d::bytes_per_pixel(f)) {
    alpha_ = (f.flags & kPfAlphaPixels) && f.a_mask;
    const uint32_t masks[4] = {f.a_mask, f.r_mask, f.g_mask, f.b_mask};
    // Tables need a pixel of 1 to 4 bytes and unbroken masks. Otherwise layout_ stays Generic and
    // each value goes through pack_pixel and unpack_pixel.
    bool tables = bpp_ >= 1 && bpp_ <= 4;
    for (int c = 0; c < 4; ++c) {
        Channel& ch = ch_[c];
        ch.mask = masks[c];
        if (!ch.mask) continue;
        if (!contiguous(ch.mask)) tables = false;
        ch.shift = static_cast<uint8_t>(std::countr_zero(ch.mask));
        ch.width = static_cast<uint8_t>(mask_bits(ch.mask));
        if (ch.width >= 8) {
            // pack_right stays 0 here, and one left shift does both steps of pack_channel: a
            // 10-bit channel at bit 20 gets 20 + 10 - 8 = 22.
            ch.pack_left = static_cast<uint8_t>(ch.shift + ch.width - 8);
        } else {
            ch.pack_right = static_cast<uint8_t>(8 - ch.width);
            ch.pack_left = ch.shift;
        }
        if (ch.width <= 8) {
            // Each entry comes from unpack_pixel itself, with the channel posing as a blue mask at
            // bit 0, so the tables cannot drift from the per-pixel routine. The cast drops the
            // opaque alpha that comes back above the low byte.
            for (uint32_t v = 0; v < (1u << ch.width); ++v)
                widen_[c][v] = static_cast<uint8_t>(unpack_pixel(rgb_format(32, 0, 0, 0, ch.mask >> ch.shift), v));
        }
    }
    if (!tables) return;
    layout_ = Layout::Tables;
    if (f.bit_count == 32 && f.r_mask == 0xFF0000 && f.g_mask == 0xFF00 && f.b_mask == 0xFF) {
        // A format with alpha bits in a_mask but no kPfAlphaPixels flag matches neither case and
        // stays with Tables: its alpha reads as 255, yet pack still writes those bits, as
        // pack_pixel does.
        if (alpha_ && f.a_mask == 0xFF000000u) layout_ = Layout::Argb8888;
        else if (!f.a_mask) layout_ = Layout::Xrgb8888;
    } else if (f.bit_count == 16 && !f.a_mask && f.b_mask == 0x1F) {
        if (f.r_mask == 0xF800 && f.g_mask == 0x07E0) layout_ = Layout::Rgb565;
        else if (f.r_mask == 0x7C00 && f.g_mask == 0x03E0) layout_ = Layout::Rgb555;
    }
}

uint32_t PixelCodec::unpack(uint32_t value) const {
    switch (layout_) {
    case Layout::Argb8888: return value;
    case Layout::Xrgb8888: return value | 0xFF000000u;
    case Layout::Rgb565:
        return 0xFF000000u | uint32_t{widen_[1][(value >> 11) & 0x1F]} << 16 | uint32_t{widen_[2][(value >> 5) & 0x3F]} << 8 |
               widen_[3][value & 0x1F];
    case Layout::Rgb555:
        return 0xFF000000u | uint32_t{widen_[1][(value >> 10) & 0x1F]} << 16 | uint32_t{widen_[2][(value >> 5) & 0x1F]} << 8 |
               widen_[3][value & 0x1F];
    case Layout::Tables: {
        uint32_t out = alpha_ ? 0 : 0xFF000000u;
        // Channels run a, r, g, b, so channel c lands at bit 8 * (3 - c). Without readable alpha
        // the loop starts at red, and the top byte keeps its preset 0xFF.
        for (int c = alpha_ ? 0 : 1; c < 4; ++c) {
            const Channel& ch = ch_[c];
            if (!ch.mask) continue;
            const uint32_t v = (value & ch.mask) >> ch.shift;
            const uint32_t v8 = ch.width <= 8 ? widen_[c][v] : v >> (ch.width - 8);
            out |= v8 << (8 * (3 - c));
        }
        return out;
    }
    case Layout::Generic: break;
    }
    return unpack_pixel(format_, value);
}

uint32_t PixelCodec::pack(uint32_t argb) const {
    switch (layout_) {
    case Layout::Argb8888: return argb;
    case Layout::Xrgb8888: return argb & 0x00FFFFFFu;
    // Each shift lines up a channel's top bits with its field: 0xFFFF8000 gives 0xF800 for red,
    // 0x0400 for green and 0 for blue, together 0xFC00.
    case Layout::Rgb565: return (argb >> 8 & 0xF800) | (argb >> 5 & 0x07E0) | (argb >> 3 & 0x1F);
    case Layout::Rgb555: return (argb >> 9 & 0x7C00) | (argb >> 6 & 0x03E0) | (argb >> 3 & 0x1F);
    case Layout::Tables: {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            const Channel& ch = ch_[c];
            if (!ch.mask) continue;
            const uint32_t v8 = (argb >> (8 * (3 - c))) & 0xFF;
            out |= ((v8 >> ch.pack_right) << ch.pack_left) & ch.mask;
        }
        return out;
    }
    case Layout::Generic: break;
    }
    return pack_pixel(format_, argb);
}

void PixelCodec::unpack_row(const void* src, uint32_t* argb, uint32_t count) const {
    const auto* p = static_cast<const uint8_t*>(src);
    switch (layout_) {
    case Layout::Argb8888: std::memcpy(argb, p, static_cast<size_t>(count) * 4); return;
    case Layout::Xrgb8888:
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t v;
            // Copied rather than read through a uint32_t pointer, because a row may start at any
            // address.
            std::memcpy(&v, p + 4 * i, 4);
            argb[i] = v | 0xFF000000u;
        }
        return;
    case Layout::Rgb565:
    case Layout::Rgb555:
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, p + 2 * i, 2);
            argb[i] = unpack(v);
        }
        return;
    default:
        for (uint32_t i = 0; i < count; ++i) {
            // Must start at 0: a pixel of 1 to 3 bytes fills only the low bytes of v on a
            // little-endian machine, and the rest would be left undefined.
            uint32_t v = 0;
            std::memcpy(&v, p + static_cast<size_t>(i) * bpp_, bpp_);
            argb[i] = unpack(v);
        }
        return;
    }
}

void PixelCodec::pack_row(const uint32_t* argb, void* dst, uint32_t count) const {
    auto* p = static_cast<uint8_t*>(dst);
    switch (layout_) {
    case Layout::Argb8888: std::memcpy(p, argb, static_cast<size_t>(count) * 4); return;
    case Layout::Rgb565:
    case Layout::Rgb555:
        for (uint32_t i = 0; i < count; ++i) {
            const auto v = static_cast<uint16_t>(pack(argb[i]));
            std::memcpy(p + 2 * i, &v, 2);
        }
        return;
    // Xrgb8888 comes here too, since its top byte has to be cleared and a plain copy would carry
    // the alpha over.
    default:
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = pack(argb[i]);
            std::memcpy(p + static_cast<size_t>(i) * bpp_, &v, bpp_);
        }
        return;
    }
}

Result read_surface_bgra(Surface* surface, std::vector<uint8_t>& out, uint32_t& width, uint32_t& height) {
    if (!surface) return kErrInvalidParams;
    SurfaceDesc d;
    // GetDesc comes before Lock so that its failure leaves nothing to unlock. The outputs are
    // written only after both succeed.
    Result r = surface->GetDesc(d);
    if (failed(r)) return r;
    LockedRect lr;
    r = surface->Lock(nullptr, lr, kLockWait | kLockReadOnly);
    if (failed(r)) return r;
    width = d.width;
    height = d.height;
    out.resize(static_cast<size_t>(width) * height * 4);
    const PixelCodec codec(d.pixel_format);
    std::vector<uint32_t> argb(width);
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are stepped by the lock's pitch, which can exceed width times the pixel size; the
        // output has no such padding.
        codec.unpack_row(static_cast<const uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch, argb.data(), width);
        // In little-endian memory a 0xAARRGGBB word lies as blue, green, red, alpha, so the row
        // needs no reordering.
        std::memcpy(&out[static_cast<size_t>(y) * width * 4], argb.data(), static_cast<size_t>(width) * 4);
    }
    return surface->Unlock();
}

uint32_t fvf_stride(uint32_t fvf) {
    const bool xyz = fvf & kFvfXyz;
    const bool rhw = fvf & kFvfXyzRhw;
    // Equal flags mean both position kinds or neither. For kFvfTLVertex the sum is 16 + 4 + 4 + 8
    // = 32.
    if (xyz == rhw) return 0;
    uint32_t bytes = xyz ? 12 : 16;
    if (fvf & kFvfNormal) bytes += 12;
    if (fvf & kFvfDiffuse) bytes += 4;
    if (fvf & kFvfSpecular) bytes += 4;
    // Tex2 stands for both coordinate pairs, so it takes precedence and Tex1 adds nothing beside
    // it.
    if (fvf & kFvfTex2) bytes += 16;
    else if (fvf & kFvfTex1) bytes += 8;
    return bytes;
}

uint32_t default_render_state(RenderState state, bool has_zbuffer) {
    switch (state) {
    case RenderState::TexturePerspective: return 1;
    case RenderState::ZEnable: return has_zbuffer ? kZTrue : kZFalse;
    case RenderState::FillMode: return kFillSolid;
    case RenderState::ShadeMode: return kShadeGouraud;
    case RenderState::ZWriteEnable: return 1;
    case RenderState::SrcBlend: return kBlendOne;
    case RenderState::DestBlend: return kBlendZero;
    case RenderState::CullMode: return kCullCCW;
    case RenderState::ZFunc: return kCmpLessEqual;
    case RenderState::AlphaFunc: return kCmpAlways;
    // Float states travel as their bit patterns, not as converted integers.
    case RenderState::FogEnd: return 0x3F800000;      // 1.0
    case RenderState::FogDensity: return 0x3F800000;  // 1.0
    case RenderState::TextureFactor: return 0xFFFFFFFF;
    case RenderState::Clipping: return 1;
    case RenderState::Lighting: return 1;
    case RenderState::ColorVertex: return 1;
    default: return 0;
    }
}

uint32_t default_stage_state(uint32_t stage, TextureStageState type) {
    using TS = TextureStageState;
    switch (type) {
    // Only stage 0 starts enabled; a later stage needs its operations set before it takes part.
    case TS::ColorOp: return stage == 0 ? kTopModulate : kTopDisable;
    case TS::AlphaOp: return stage == 0 ? kTopSelectArg1 : kTopDisable;
    case TS::ColorArg1:
    case TS::AlphaArg1: return kTaTexture;
    case TS::ColorArg2:
    case TS::AlphaArg2: return kTaCurrent;
    case TS::TexCoordIndex: return stage;
    case TS::Address:
    case TS::AddressU:
    case TS::AddressV: return kTaddressWrap;
    case TS::MagFilter:
    case TS::MinFilter: return kTfPoint;
    case TS::MipFilter: return kMipNone;
    default: return 0;
    }
}

static uint32_t g_factory_generation = 0;

void set_driver_factory(DriverFactory factory) {
    factory_slot() = std::move(factory);
    // Counts every call, even one that sets the same or an empty factory, so compare generations
    // for inequality.
    ++g_factory_generation;
}

uint32_t driver_factory_generation() { return g_factory_generation; }

// Returns a copy, which a later set_driver_factory call does not change.
DriverFactory driver_factory() { return factory_slot(); }

Result create_driver(Driver** out) {
    if (!out) return kErrInvalidParams;
    *out = nullptr;
    // An empty std::function tests false, which is how clearing the factory leads back to the null
    // driver.
    if (factory_slot()) return factory_slot()(out);
    return create_null_driver(NullOptions{}, out);
}

}  // namespace plat::d3d
