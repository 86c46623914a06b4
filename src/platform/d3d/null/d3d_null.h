// The Null back end of d3d: draws nothing, keeps every state and records what reached the device,
// so that tests can run the graphics engine without a display and check the calls it made.
// Surfaces hold real pixel memory (lock, clear, blit and flip work on it).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3d/d3d.h"

namespace plat::d3d {

struct NullOptions {
    uint32_t display_width = 1024, display_height = 768, display_bits = 32;  // the desktop
    int32_t client_width = 640, client_height = 480;  // the window's client area
    int32_t window_left = 100, window_top = 100;      // outer rectangle = client + border
    int32_t window_border = 4, window_caption = 20;
    bool hardware = true;
    uint32_t tri_raster_caps = kRasterFogVertex | kRasterFogTable | kRasterFogRange;
    // Texture formats the device reports; empty: 5:6:5, 1:5:5:5, 4:4:4:4, 8:8:8, 8:8:8:8 and a
    // du/dv bump format.
    std::vector<PixelFormat> texture_formats;
    // Z-buffer formats; empty: 16, 24 and 32 bits.
    std::vector<PixelFormat> zbuffer_formats;
    // Display modes as (width, height, bits); empty: 640 x 480, 800 x 600 and 1024 x 768 at 16
    // and 32 bits, and 640 x 480 at 8 bits.
    std::vector<std::array<uint32_t, 3>> display_modes;
    // Devices; empty: one hardware device that renders to 16 and 32 bits.
    std::vector<DeviceDesc> devices;
    bool windowed = true;  // the driver can render into a window
    // Failures to inject (kOk: none).
    Result fail_create_device = kOk;
    Result fail_set_viewport = kOk;
    Result fail_create_zbuffer = kOk;
};

// The standard formats of the Null back end.
PixelFormat null_format_565();
PixelFormat null_format_1555();
PixelFormat null_format_4444();
PixelFormat null_format_888();   // 32 bits per pixel, no alpha
PixelFormat null_format_8888();
PixelFormat null_format_bump_dudv();
PixelFormat null_format_z(uint32_t bits);

Result create_null_driver(const NullOptions& options, Driver** out);

// One call that reached a Null device, with its arguments.
struct NullCall {
    std::string op;                  // the Device method, e.g. "SetRenderState"
    uint32_t a = 0, b = 0, c = 0;    // its integer arguments in order (states, stages, values,
                                     // primitive type, fvf, counts, flags)
    Matrix matrix;                   // SetTransform, MultiplyTransform
    Viewport viewport;               // SetViewport
};

// One drawing call, with copies of what was drawn and the state it was drawn with.
struct NullDraw {
    PrimitiveType type = PrimitiveType::TriangleList;
    uint32_t fvf = 0;
    uint32_t vertex_count = 0;
    std::vector<uint8_t> vertices;   // vertex_count * fvf_stride(fvf) bytes (empty when strided)
    std::vector<uint16_t> indices;   // empty for DrawPrimitive
    bool strided = false;
    Matrix world, view, projection;
    uint32_t texture0 = 0;           // NullSurface id bound to stage 0, 0 for none
};

class NullSurface;

class NullDevice final : public Device {
public:
    NullDevice(const NullOptions& options, Surface* target);
    ~NullDevice() override;

    // The record.
    const std::vector<NullCall>& calls() const { return calls_; }
    const std::vector<NullDraw>& draws() const { return draws_; }
    void clear_record() { calls_.clear(); draws_.clear(); }
    // Calls of the named method (and, when given, with first argument a).
    size_t count(std::string_view op) const;
    size_t count(std::string_view op, uint32_t a) const;
    bool in_scene() const { return in_scene_; }

    Result GetCaps(DeviceCaps& out) override;
    Result EnumTextureFormats(std::vector<PixelFormat>& out) override;
    Result SetRenderTarget(Surface* target) override;
    Result GetRenderTarget(Surface** out) override;
    Result SetRenderState(RenderState state, uint32_t value) override;
    Result GetRenderState(RenderState state, uint32_t& out) override;
    Result SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override;
    Result GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t& out) override;
    Result SetTexture(uint32_t stage, Surface* texture) override;
    Result GetTexture(uint32_t stage, Surface** out) override;
    Result SetTransform(TransformKind kind, const Matrix& m) override;
    Result GetTransform(TransformKind kind, Matrix& out) override;
    Result MultiplyTransform(TransformKind kind, const Matrix& m) override;
    Result SetViewport(const Viewport& vp) override;
    Result GetViewport(Viewport& out) override;
    Result SetMaterial(const Material& m) override;
    Result GetMaterial(Material& out) override;
    Result SetLight(uint32_t index, const Light& light) override;
    Result GetLight(uint32_t index, Light& out) override;
    Result LightEnable(uint32_t index, bool on) override;
    Result GetLightEnable(uint32_t index, bool& out) override;
    Result BeginScene() override;
    Result EndScene() override;
    Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                 uint32_t stencil) override;
    Result DrawPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices, uint32_t vertex_count,
                         uint32_t flags) override;
    Result DrawIndexedPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices,
                                uint32_t vertex_count, const uint16_t* indices, uint32_t index_count,
                                uint32_t flags) override;
    Result DrawIndexedPrimitiveStrided(PrimitiveType type, uint32_t fvf, const StridedData& data,
                                       uint32_t vertex_count, const uint16_t* indices,
                                       uint32_t index_count, uint32_t flags) override;
    Result ValidateDevice(uint32_t& passes) override;

private:
    NullCall& record(std::string_view op, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0);
    Result draw(PrimitiveType type, uint32_t fvf, const void* vertices, uint32_t vertex_count,
                const uint16_t* indices, uint32_t index_count, bool strided);
    Matrix& transform(TransformKind kind);

    NullOptions options_;
    Surface* target_ = nullptr;
    std::map<uint32_t, uint32_t> render_states_;
    std::map<uint32_t, uint32_t> stage_states_[kMaxTextureStages];
    Surface* textures_[kMaxTextureStages] = {};
    Matrix world_, view_, projection_;
    Viewport viewport_;
    Material material_;
    std::map<uint32_t, Light> lights_;
    std::map<uint32_t, bool> light_enabled_;
    bool in_scene_ = false;
    std::vector<NullCall> calls_;
    std::vector<NullDraw> draws_;
};

// The Null back end's text output: a fixed-width stand-in so that placement is exact in tests.
// Every character is a cell kNullTextCellWidth x kNullTextCellHeight pixels (plus the extra
// spacing); a character other than a space fills its cell with the text colour, an opaque text
// first fills all its cells with the background. The font is not looked at.
constexpr int32_t kNullTextCellWidth = 8;
constexpr int32_t kNullTextCellHeight = 16;
constexpr int32_t kNullTextAscent = 12;

// One text drawn on a Null surface.
struct NullText {
    std::string text;
    int32_t x = 0, y = 0;
    TextStyle style;
    Rect clip;
};

class NullSurface final : public Surface {
public:
    NullSurface(const SurfaceDesc& desc, const PixelFormat& format);
    ~NullSurface() override;

    uint32_t id() const { return id_; }
    // Marks the surface lost (as after a display change) until Restore.
    void set_lost(bool lost) { lost_ = lost; }
    int flip_count() const { return flips_; }
    // The pixel memory (pitch bytes per row, top row first).
    std::vector<uint8_t>& pixels() { return pixels_; }

    Result GetDesc(SurfaceDesc& out) override;
    Result Lock(const Rect* rect, LockedRect& out, uint32_t flags) override;
    Result Unlock() override;
    Result SetColorKey(const ColorKey* key) override;
    Result GetColorKey(ColorKey& out) override;
    Result GetAttachedSurface(uint32_t caps, Surface** out) override;
    Result AddAttachedSurface(Surface* s) override;
    Result IsLost() override;
    Result Restore() override;
    Result Blt(const Rect* dst, Surface* src, const Rect* src_rect, uint32_t flags) override;
    Result Flip(uint32_t flags) override;

    // Fills a rectangle (null: all) with a colour given as 0xAARRGGBB.
    void fill(const Rect* rect, uint32_t argb);
    // Attaches a surface (back buffer, mipmap level), taking over the caller's reference.
    void attach(Surface* s);
    // Texts drawn through GetTextContext, in order.
    std::vector<NullText>& texts() { return texts_; }
    // Makes GetTextContext fail (as a surface whose drawing context cannot be had).
    void set_text_context_fails(bool fails) { text_fails_ = fails; }
    Result GetTextContext(TextContext** out) override;

private:
    SurfaceDesc desc_;
    std::vector<uint8_t> pixels_;
    std::vector<Surface*> attached_;
    bool locked_ = false;
    bool lost_ = false;
    int flips_ = 0;
    uint32_t id_;
    std::vector<NullText> texts_;
    bool text_fails_ = false;
};

// Converts 0xAARRGGBB into a pixel value of a format.
uint32_t null_pack_color(const PixelFormat& f, uint32_t argb);

}  // namespace plat::d3d
