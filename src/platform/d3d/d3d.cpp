#include "platform/d3d/d3d.h"

#include <bit>
#include <cstring>

#include "platform/d3d/null/d3d_null.h"

namespace plat::d3d {
namespace {

DriverFactory& factory_slot() {
    static DriverFactory factory;
    return factory;
}

}  // namespace

void multiply_4x4(float out[16], const float a[16], const float b[16]) {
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

Result read_surface_bgra(Surface* surface, std::vector<uint8_t>& out, uint32_t& width, uint32_t& height) {
    if (!surface) return kErrInvalidParams;
    SurfaceDesc d;
    Result r = surface->GetDesc(d);
    if (failed(r)) return r;
    LockedRect lr;
    r = surface->Lock(nullptr, lr, kLockWait | kLockReadOnly);
    if (failed(r)) return r;
    width = d.width;
    height = d.height;
    const uint32_t bpp = bytes_per_pixel(d.pixel_format);
    out.resize(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        const auto* row = static_cast<const uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, row + x * bpp, bpp);
            const uint32_t argb = unpack_pixel(d.pixel_format, v);
            std::memcpy(&out[(static_cast<size_t>(y) * width + x) * 4], &argb, 4);
        }
    }
    return surface->Unlock();
}

uint32_t fvf_stride(uint32_t fvf) {
    const bool xyz = fvf & kFvfXyz;
    const bool rhw = fvf & kFvfXyzRhw;
    if (xyz == rhw) return 0;
    uint32_t bytes = xyz ? 12 : 16;
    if (fvf & kFvfNormal) bytes += 12;
    if (fvf & kFvfDiffuse) bytes += 4;
    if (fvf & kFvfSpecular) bytes += 4;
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
    ++g_factory_generation;
}

uint32_t driver_factory_generation() { return g_factory_generation; }

DriverFactory driver_factory() { return factory_slot(); }

Result create_driver(Driver** out) {
    if (!out) return kErrInvalidParams;
    *out = nullptr;
    if (factory_slot()) return factory_slot()(out);
    return create_null_driver(NullOptions{}, out);
}

}  // namespace plat::d3d
