// d3d: the small 3D device the graphics engine draws through.
//
// The model is a classic fixed-function device:
// - A Driver (the display object) sets the display mode, makes Surfaces and makes a Device on a
//   render-target surface.
// - Surfaces are pixel rectangles (primary, render target, z-buffer, textures with mipmap
//   chains) with lock/unlock, a source colour key, attached surfaces, blits and flips.
// - The Device keeps render states, texture stage states (separate colour and alpha operations),
//   bound textures, the world, view and projection transforms, lights, the material and the
//   viewport, and draws primitives.
//
// Conventions kept by every back end:
// - Matrices are row-major with row vectors: a point is (x, y, z, 1) x M, the translation is in
//   elements 12..14, and world x view x projection is the full transform (world first).
// - The coordinate system is left-handed; clip-space depth runs 0..1 (near..far).
// - Pre-transformed vertices (kFvfXyzRhw) are in pixels of the render target, y downward, with
//   pixel centres on integer coordinates.
// - Rectangles are top-down pixel rectangles of the render target, right and bottom exclusive.
// - Colours are 0xAARRGGBB words.
// - Enumerated values (blend factors, compare functions, texture operations, ...) keep the
//   classic numbering listed below, because callers store and compute with them.
//
// Objects are reference counted: a new object (or one handed out by GetAttachedSurface,
// GetTexture or GetRenderTarget) holds one reference for the caller, who gives it back with
// Release. Back ends live in folders beside this header (null/ keeps state and records calls for
// tests); the program picks one with set_driver_factory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::d3d {

// ---------------------------------------------------------------------------------------------
// Result codes. 0 is success; failures use the classic display error numbers.
using Result = uint32_t;
constexpr Result kOk = 0;
constexpr Result kErrUnsupported = 0x80004001;
constexpr Result kErrGeneric = 0x80004005;
constexpr Result kErrOutOfMemory = 0x8007000E;
constexpr Result kErrInvalidParams = 0x80070057;
constexpr Result kErrInvalidObject = 0x88760082;
constexpr Result kErrInvalidPixelFormat = 0x88760091;
constexpr Result kErrInvalidMode = 0x88760078;
constexpr Result kErrNoZBufferHw = 0x88760154;
constexpr Result kErrSurfaceBusy = 0x887601AE;  // locked already
constexpr Result kErrSurfaceLost = 0x887601C2;
constexpr Result kErrNotLocked = 0x88760248;
constexpr Result kErrNotFound = 0x887600FF;     // no such attached surface or light
constexpr Result kErrLightNotSet = 0x887602A0;  // GetLight of a light never set
constexpr Result kErrViewportHasNoDevice = 0x88760306;
constexpr Result kErrNotInScene = 0x887602FE;
constexpr Result kErrInScene = 0x887602FF;
inline bool failed(Result r) { return r != kOk; }

// ---------------------------------------------------------------------------------------------
// Plain records.

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // top-down; right and bottom exclusive
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// A 4x4 matrix, row-major, row vectors.
struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool operator==(const Matrix&) const = default;
};
// a x b (a applies first).
Matrix multiply(const Matrix& a, const Matrix& b);
// The same on sixteen-float row-major arrays; out may be a or b.
void multiply_4x4(float out[16], const float a[16], const float b[16]);

struct Vector {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vector&) const = default;
};

// A colour as four floats 0..1.
struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ColorValue&) const = default;
};

// The device viewport: a top-down pixel rectangle of the render target and its depth range.
struct Viewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float min_z = 0.0f, max_z = 1.0f;
    bool operator==(const Viewport&) const = default;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0.0f;
    bool operator==(const Material&) const = default;
};

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse{1, 1, 1, 0};
    ColorValue specular;
    ColorValue ambient;
    Vector position;
    Vector direction{0, 0, 1};
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
    float theta = 0.0f, phi = 0.0f;  // spot cone angles in radians
    bool operator==(const Light&) const = default;
};

// Pixel format of a surface.
enum PixelFormatFlags : uint32_t {
    kPfAlphaPixels = 0x00000001,  // a_mask is meaningful
    kPfFourCC = 0x00000004,
    kPfRgb = 0x00000040,
    kPfZBuffer = 0x00000400,      // bit_count is the depth bits, r_mask the depth mask
    kPfStencilBuffer = 0x00004000,
    kPfLuminance = 0x00020000,
    kPfBumpLuminance = 0x00040000,  // b_mask is the luminance mask
    kPfBumpDuDv = 0x00080000,       // r_mask is du, g_mask dv
};

struct PixelFormat {
    uint32_t flags = 0;
    uint32_t fourcc = 0;
    uint32_t bit_count = 0;
    uint32_t r_mask = 0, g_mask = 0, b_mask = 0, a_mask = 0;
    bool operator==(const PixelFormat&) const = default;
};
// An RGB format of bit_count bits with these channel masks (an alpha mask of 0: no alpha).
PixelFormat rgb_format(uint32_t bit_count, uint32_t a_mask, uint32_t r_mask, uint32_t g_mask, uint32_t b_mask);
// Bytes per pixel of a format ((bit_count + 7) / 8).
inline uint32_t bytes_per_pixel(const PixelFormat& f) { return (f.bit_count + 7) / 8; }
// Number of set bits of a mask.
int mask_bits(uint32_t mask);
// Converts 0xAARRGGBB into a pixel value of a format (each channel scaled to its mask).
uint32_t pack_pixel(const PixelFormat& f, uint32_t argb);
// Converts a pixel value of a format into 0xAARRGGBB; channels are widened to 8 bits by
// repeating their top bits, and alpha is 255 in a format without alpha.
uint32_t unpack_pixel(const PixelFormat& f, uint32_t value);

// A format's channel layout worked out once (shifts, widths and widening tables), for converting
// whole rows: the results are those of pack_pixel and unpack_pixel, bit for bit. The common
// layouts (32-bit 8-8-8 with or without alpha, 16-bit 5-6-5 and 5-5-5) take straight loops;
// other contiguous masks go through tables, and anything else through the per-pixel routines.
class PixelCodec {
public:
    explicit PixelCodec(const PixelFormat& f);
    const PixelFormat& format() const { return format_; }
    uint32_t bytes_per_pixel() const { return bpp_; }
    // One value, as unpack_pixel / pack_pixel.
    uint32_t unpack(uint32_t value) const;
    uint32_t pack(uint32_t argb) const;
    // `count` pixels of this format (bytes_per_pixel() each, any alignment) to 0xAARRGGBB, and back.
    void unpack_row(const void* src, uint32_t* argb, uint32_t count) const;
    void pack_row(const uint32_t* argb, void* dst, uint32_t count) const;

private:
    enum class Layout { Generic, Tables, Xrgb8888, Argb8888, Rgb565, Rgb555 };
    struct Channel {
        uint32_t mask = 0;
        uint8_t shift = 0;       // lowest bit of the mask
        uint8_t width = 0;       // bits in the mask
        uint8_t pack_right = 0;  // an 8-bit value is shifted right by this, then left by pack_left
        uint8_t pack_left = 0;
    };
    PixelFormat format_;
    uint32_t bpp_ = 0;
    Layout layout_ = Layout::Generic;
    bool alpha_ = false;  // the alpha channel is read (else alpha is 255)
    Channel ch_[4];       // a, r, g, b
    uint8_t widen_[4][256] = {};  // channels of 1..8 bits: value -> 8 bits
};

// Surface capabilities (caps) and second capability word (caps2).
enum SurfaceCaps : uint32_t {
    kCapsBackBuffer = 0x00000004,
    kCapsComplex = 0x00000008,
    kCapsFlip = 0x00000010,
    kCapsOffscreenPlain = 0x00000040,
    kCapsPrimarySurface = 0x00000200,
    kCapsSystemMemory = 0x00000800,
    kCapsTexture = 0x00001000,
    kCaps3DDevice = 0x00002000,
    kCapsVideoMemory = 0x00004000,
    kCapsZBuffer = 0x00020000,
    kCapsMipMap = 0x00400000,
};
enum SurfaceCaps2 : uint32_t {
    kCaps2TextureManage = 0x00000010,
    kCaps2HintDynamic = 0x00000004,
};

struct ColorKey {
    uint32_t low = 0, high = 0;  // pixel values (in the surface's format) that are not drawn
    bool operator==(const ColorKey&) const = default;
};

// Describes a surface to make (CreateSurface) or one that exists (Surface::GetDesc).
struct SurfaceDesc {
    uint32_t width = 0, height = 0;  // 0 for a primary surface: the display's size
    uint32_t caps = 0, caps2 = 0;
    uint32_t back_buffer_count = 0;  // flipping primary surfaces
    uint32_t mipmap_count = 0;       // with kCapsMipMap: levels including the top one
    bool has_pixel_format = false;   // false: the display's format
    PixelFormat pixel_format;
    int32_t pitch = 0;               // bytes per row (filled in by GetDesc)
    bool has_color_key = false;      // the source colour key (filled in by GetDesc)
    ColorKey color_key;
};

struct LockedRect {
    void* bits = nullptr;  // first pixel of the locked rectangle
    int32_t pitch = 0;     // bytes from one row to the next
};

enum LockFlags : uint32_t {
    kLockWait = 0x00000001,
    kLockReadOnly = 0x00000010,
    kLockWriteOnly = 0x00000020,
};

enum BltFlags : uint32_t {
    kBltWait = 0x01000000,
    kBltKeySrc = 0x00008000,  // skip source pixels matching the source colour key
};

enum FlipFlags : uint32_t {
    kFlipWait = 0x00000001,
    kFlipNoVSync = 0x00000008,
};

// ---------------------------------------------------------------------------------------------
// Device enumerations (classic numbering).

enum class RenderState : uint32_t {
    TexturePerspective = 4,  // bool
    ZEnable = 7,             // 0 off, 1 z-buffer, 2 w-buffer
    FillMode = 8,            // Fill
    ShadeMode = 9,           // Shade
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,           // Blend
    DestBlend = 20,          // Blend
    CullMode = 22,           // Cull
    ZFunc = 23,              // Cmp
    AlphaRef = 24,           // 0..255
    AlphaFunc = 25,          // Cmp
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    FogColor = 34,           // 0xAARRGGBB
    FogTableMode = 35,       // FogMode
    FogStart = 36,           // float bits
    FogEnd = 37,             // float bits
    FogDensity = 38,         // float bits
    ColorKeyEnable = 41,
    ZBias = 47,              // 0..16
    RangeFogEnable = 48,
    TextureFactor = 60,      // 0xAARRGGBB
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,           // 0xAARRGGBB
    FogVertexMode = 140,     // FogMode
    ColorVertex = 141,
    NormalizeNormals = 143,
};

enum Blend : uint32_t {
    kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4, kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8, kBlendDestColor = 9,
    kBlendInvDestColor = 10, kBlendSrcAlphaSat = 11, kBlendBothSrcAlpha = 12, kBlendBothInvSrcAlpha = 13,
};
enum Cull : uint32_t { kCullNone = 1, kCullCW = 2, kCullCCW = 3 };
enum Cmp : uint32_t {
    kCmpNever = 1, kCmpLess = 2, kCmpEqual = 3, kCmpLessEqual = 4, kCmpGreater = 5,
    kCmpNotEqual = 6, kCmpGreaterEqual = 7, kCmpAlways = 8,
};
enum Fill : uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };
enum Shade : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };
enum ZBufferType : uint32_t { kZFalse = 0, kZTrue = 1, kZUseW = 2 };
enum FogMode : uint32_t { kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3 };

enum class TextureStageState : uint32_t {
    ColorOp = 1, ColorArg1 = 2, ColorArg2 = 3,
    AlphaOp = 4, AlphaArg1 = 5, AlphaArg2 = 6,
    BumpEnvMat00 = 7, BumpEnvMat01 = 8, BumpEnvMat10 = 9, BumpEnvMat11 = 10,  // float bits
    TexCoordIndex = 11,
    AddressU = 13, AddressV = 14, BorderColor = 15,
    MagFilter = 16, MinFilter = 17, MipFilter = 18,
    MipMapLodBias = 19, MaxMipLevel = 20, MaxAnisotropy = 21,
    BumpEnvLScale = 22, BumpEnvLOffset = 23,  // float bits
    TextureTransformFlags = 24,
    Address = 12,  // sets AddressU and AddressV together
};

enum TextureOp : uint32_t {
    kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4, kTopModulate2x = 5,
    kTopModulate4x = 6, kTopAdd = 7, kTopAddSigned = 8, kTopAddSigned2x = 9, kTopSubtract = 10,
    kTopAddSmooth = 11, kTopBlendDiffuseAlpha = 12, kTopBlendTextureAlpha = 13,
    kTopBlendFactorAlpha = 14, kTopBlendTextureAlphaPM = 15, kTopBlendCurrentAlpha = 16,
    kTopPreModulate = 17, kTopModulateAlphaAddColor = 18, kTopModulateColorAddAlpha = 19,
    kTopModulateInvAlphaAddColor = 20, kTopModulateInvColorAddAlpha = 21, kTopBumpEnvMap = 22,
    kTopBumpEnvMapLuminance = 23, kTopDotProduct3 = 24,
};
// Texture arguments: a source, optionally with the modifier bits.
enum TextureArg : uint32_t {
    kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3, kTaSpecular = 4,
    kTaComplement = 0x10, kTaAlphaReplicate = 0x20,
};
enum TextureAddress : uint32_t { kTaddressWrap = 1, kTaddressMirror = 2, kTaddressClamp = 3, kTaddressBorder = 4 };
// Magnification and minification filters; mipmap filters.
enum TextureFilter : uint32_t { kTfPoint = 1, kTfLinear = 2, kTfAnisotropic = 5 };
enum MipFilter : uint32_t { kMipNone = 1, kMipPoint = 2, kMipLinear = 3 };

// Number of texture stages a device has.
constexpr int kMaxTextureStages = 8;

// The value a render state has on a new device (z-buffering is on when the target had a
// z-buffer attached when the device was made).
uint32_t default_render_state(RenderState state, bool has_zbuffer);
// The value a texture stage state has on a new device.
uint32_t default_stage_state(uint32_t stage, TextureStageState type);

enum class TransformKind : uint32_t { World = 1, View = 2, Projection = 3 };

enum class PrimitiveType : uint32_t {
    PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6,
};

// Vertex formats: which fields a vertex holds, in this order, each a float unless noted:
// position (x, y, z) or pre-transformed position (x, y, z, rhw); normal (x, y, z); diffuse colour
// (uint32); specular colour (uint32); then 0, 1 or 2 texture-coordinate pairs (u, v).
enum Fvf : uint32_t {
    kFvfXyz = 0x002,
    kFvfXyzRhw = 0x004,
    kFvfNormal = 0x010,
    kFvfDiffuse = 0x040,
    kFvfSpecular = 0x080,
    kFvfTex1 = 0x100,
    kFvfTex2 = 0x200,
};
// Bytes per vertex of a format; 0 for a format without exactly one position kind.
uint32_t fvf_stride(uint32_t fvf);
// The formats the engine draws with.
constexpr uint32_t kFvfLVertex = kFvfXyz | kFvfDiffuse | kFvfTex1;           // 24 bytes
constexpr uint32_t kFvfLVertex2 = kFvfXyz | kFvfDiffuse | kFvfTex2;          // 32 bytes
constexpr uint32_t kFvfTLVertex = kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1;  // 32 bytes
constexpr uint32_t kFvfMesh = kFvfXyz | kFvfNormal | kFvfTex1;               // strided streams
constexpr uint32_t kFvfMesh2 = kFvfXyz | kFvfNormal | kFvfTex2;

// A vertex of kFvfTLVertex: pixel position (pixel centres on integers), depth 0..1, 1/w,
// diffuse and specular colours, one texture-coordinate pair.
struct TLVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t diffuse = 0xFFFFFFFF, specular = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(TLVertex) == 32);

// Separate streams for DrawIndexedPrimitiveStrided: each a pointer to the first element and the
// bytes from one element to the next. Streams the format does not name are not read.
struct StridedStream {
    const void* data = nullptr;
    uint32_t stride = 0;
};
struct StridedData {
    StridedStream position, normal, diffuse, specular;
    StridedStream tex[2];
};

enum ClearFlags : uint32_t { kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4 };

// What a device can do.
enum RasterCaps : uint32_t {
    kRasterFogVertex = 0x00000080,
    kRasterFogTable = 0x00000100,
    kRasterWBuffer = 0x00040000,
    kRasterFogRange = 0x00010000,
};
struct DeviceCaps {
    bool hardware = false;        // rasterises in hardware
    uint32_t tri_raster_caps = 0; // RasterCaps bits
    uint32_t max_texture_width = 0, max_texture_height = 0;
    uint32_t max_active_lights = 0;
    uint32_t max_texture_stages = kMaxTextureStages;
};

// A device a driver can make (for the start-up's choice of device and display mode).
enum RenderDepths : uint32_t { kDepth32 = 0x100, kDepth24 = 0x200, kDepth16 = 0x400 };
struct DeviceDesc {
    std::string name;         // short name
    std::string description;  // for logs and lists
    bool hardware = false;    // rasterises in hardware
    uint32_t render_depths = 0;  // RenderDepths bits: display depths it can render to
};

// Cooperative levels.
enum CooperativeFlags : uint32_t {
    kCoopNormal = 0x08,
    kCoopExclusive = 0x10,
    kCoopFullScreen = 0x01,
};

// ---------------------------------------------------------------------------------------------
// Objects.

class Object {
public:
    virtual ~Object() = default;
    uint32_t AddRef() { return ++refs_; }
    // Drops one reference; the object is deleted at 0. Returns the references left.
    uint32_t Release() {
        const uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    uint32_t RefCount() const { return refs_; }
protected:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
private:
    uint32_t refs_ = 1;
};

// Text output on a surface, for the renderer's queued text. A font is an opaque handle made by
// the font layer; every back end gives a font-less fallback for a null font.
struct TextStyle {
    const void* font = nullptr;
    uint32_t color = 0xFF000000;       // 0xAARRGGBB
    uint32_t background = 0xFF000000;  // 0xAARRGGBB, used when opaque
    bool opaque = false;               // the text's cells are filled with the background first
    int32_t extra = 0;                 // pixels added after every character
};
class TextContext : public Object {
public:
    // Pixels from the top of a line of the font to its baseline.
    virtual int32_t Ascent(const void* font) = 0;
    // Width in pixels of text in the font with extra pixels after every character.
    virtual int32_t Extent(const void* font, std::string_view text, int32_t extra) = 0;
    // Draws text with its top-left corner at (x, y) (target pixels), nothing outside clip.
    virtual Result Draw(int32_t x, int32_t y, std::string_view text, const TextStyle& style, const Rect& clip) = 0;
};

class Surface : public Object {
public:
    virtual Result GetDesc(SurfaceDesc& out) = 0;
    // Locks the whole surface (rect null) or a rectangle of it. A locked surface cannot be locked
    // again before Unlock (kErrSurfaceBusy).
    virtual Result Lock(const Rect* rect, LockedRect& out, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
    // Sets (key non-null) or removes (null) the source colour key.
    virtual Result SetColorKey(const ColorKey* key) = 0;
    virtual Result GetColorKey(ColorKey& out) = 0;  // kErrNotFound without a key
    // The attached surface with all of the given caps (back buffer, next mipmap level,
    // z-buffer), with a reference for the caller; kErrNotFound when there is none.
    virtual Result GetAttachedSurface(uint32_t caps, Surface** out) = 0;
    // Attaches a z-buffer to a render target (the target keeps a reference).
    virtual Result AddAttachedSurface(Surface* s) = 0;
    // kErrSurfaceLost when the surface's memory was lost (display change), else kOk.
    virtual Result IsLost() = 0;
    virtual Result Restore() = 0;
    // Copies src (or a rectangle of it; null: the whole) into dst (null: the whole of this
    // surface), stretching; with kBltKeySrc pixels matching src's colour key are skipped.
    virtual Result Blt(const Rect* dst, Surface* src, const Rect* src_rect, uint32_t flags) = 0;
    // Flipping primary surface: shows the back buffer.
    virtual Result Flip(uint32_t flags) = 0;
    // A text context drawing on this surface, with a reference for the caller; kErrUnsupported
    // where the back end has no text output.
    virtual Result GetTextContext(TextContext** out) {
        if (out) *out = nullptr;
        return kErrUnsupported;
    }
};

class Device : public Object {
public:
    virtual Result GetCaps(DeviceCaps& out) = 0;
    // The pixel formats textures can have, in the device's order.
    virtual Result EnumTextureFormats(std::vector<PixelFormat>& out) = 0;

    virtual Result SetRenderTarget(Surface* target) = 0;
    virtual Result GetRenderTarget(Surface** out) = 0;

    virtual Result SetRenderState(RenderState state, uint32_t value) = 0;
    virtual Result GetRenderState(RenderState state, uint32_t& out) = 0;
    virtual Result SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) = 0;
    virtual Result GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t& out) = 0;
    // Binds a texture (null unbinds) to a stage 0..kMaxTextureStages-1.
    virtual Result SetTexture(uint32_t stage, Surface* texture) = 0;
    virtual Result GetTexture(uint32_t stage, Surface** out) = 0;

    virtual Result SetTransform(TransformKind kind, const Matrix& m) = 0;
    virtual Result GetTransform(TransformKind kind, Matrix& out) = 0;
    // The transform becomes m x current (m acts first).
    virtual Result MultiplyTransform(TransformKind kind, const Matrix& m) = 0;

    virtual Result SetViewport(const Viewport& vp) = 0;
    virtual Result GetViewport(Viewport& out) = 0;

    virtual Result SetMaterial(const Material& m) = 0;
    virtual Result GetMaterial(Material& out) = 0;
    virtual Result SetLight(uint32_t index, const Light& light) = 0;
    // kErrLightNotSet for an index never set or enabled.
    virtual Result GetLight(uint32_t index, Light& out) = 0;
    // Enabling an index never set makes a default light there.
    virtual Result LightEnable(uint32_t index, bool on) = 0;
    virtual Result GetLightEnable(uint32_t index, bool& out) = 0;

    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    // Clears rectangles (count 0: the whole viewport) of the target, z-buffer and stencil.
    virtual Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                         uint32_t stencil) = 0;

    virtual Result DrawPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices,
                                 uint32_t vertex_count, uint32_t flags) = 0;
    virtual Result DrawIndexedPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices,
                                        uint32_t vertex_count, const uint16_t* indices,
                                        uint32_t index_count, uint32_t flags) = 0;
    virtual Result DrawIndexedPrimitiveStrided(PrimitiveType type, uint32_t fvf, const StridedData& data,
                                               uint32_t vertex_count, const uint16_t* indices,
                                               uint32_t index_count, uint32_t flags) = 0;
    // kOk when the current stage set-up can be drawn in one pass.
    virtual Result ValidateDevice(uint32_t& passes) = 0;
};

// The display object: display mode, surfaces and devices. A window is the program's window
// handle, passed through as it is.
class Driver : public Object {
public:
    virtual std::string Description() = 0;  // for logs
    virtual std::string Name() = 0;
    virtual Result SetCooperativeLevel(void* window, uint32_t flags) = 0;
    virtual Result SetDisplayMode(uint32_t width, uint32_t height, uint32_t bits_per_pixel) = 0;
    virtual Result RestoreDisplayMode() = 0;
    // The current display mode (width, height, pixel format).
    virtual Result GetDisplayMode(SurfaceDesc& out) = 0;
    // The window's outer rectangle and its client rectangle (client: left and top 0), in pixels.
    virtual Result GetWindowRect(void* window, Rect& out) = 0;
    virtual Result GetClientRect(void* window, Rect& out) = 0;
    // True when the driver can render into a window (not only full screen).
    virtual bool CanRenderWindowed() = 0;
    // The display modes (width, height, pixel format), in the driver's order.
    virtual Result EnumDisplayModes(std::vector<SurfaceDesc>& out) = 0;
    // The devices the driver can make; CreateDevice takes an index into this list.
    virtual Result EnumDevices(std::vector<DeviceDesc>& out) = 0;
    virtual Result CreateSurface(const SurfaceDesc& desc, Surface** out) = 0;
    // The z-buffer formats a device can use, in the driver's order.
    virtual Result EnumZBufferFormats(std::vector<PixelFormat>& out) = 0;
    // Makes device number `device` of EnumDevices drawing into target.
    virtual Result CreateDevice(uint32_t device, Surface* target, Device** out) = 0;
    // Re-creates the memory of every lost surface.
    virtual Result RestoreAllSurfaces() = 0;
};

// The surface of `attached` that has all of `caps` (see Surface::GetAttachedSurface), with a
// reference for the caller; kErrNotFound when none has.
class Surface;
Result find_attached_surface(const std::vector<Surface*>& attached, uint32_t caps, Surface** out);

// Reads a whole surface through Lock into 4 bytes a pixel (blue, green, red, alpha), top row
// first: kOk, or the failure of GetDesc or Lock.
Result read_surface_bgra(Surface* surface, std::vector<uint8_t>& out, uint32_t& width, uint32_t& height);

// Makes a driver of the chosen back end (the Null one until the program picks another).
using DriverFactory = std::function<Result(Driver** out)>;
void set_driver_factory(DriverFactory factory);  // an empty factory restores the Null default
DriverFactory driver_factory();                  // the factory in use (empty: the Null default)
// Counts set_driver_factory calls, so that lists built from a back end's drivers know when
// another back end was picked.
uint32_t driver_factory_generation();
Result create_driver(Driver** out);

}  // namespace plat::d3d
