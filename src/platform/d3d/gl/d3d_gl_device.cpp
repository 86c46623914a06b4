// The OpenGL device: keeps the fixed-function state as the device interface numbers it and sets
// OpenGL up from it at every draw.
//
// Conventions carried over (see d3d.h):
// - Row-vector matrices stored row-major are column-vector matrices stored column-major, so they
//   load into OpenGL unchanged; world x view becomes the model-view matrix.
// - The projection is followed by a fix-up: depth 0..1 becomes OpenGL's -1..1, y is turned over
//   (targets keep their top row first) and everything moves by half a pixel, so that pixel
//   centres sit on integer coordinates.
// - With y turned over, a triangle the device calls clockwise is counter-clockwise for OpenGL:
//   culling counter-clockwise triangles culls OpenGL's back faces.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/d3d/gl/gl_objects.h"

namespace plat::d3d::gl {
namespace {

// Render states are stored as plain 32-bit words, so a float state such as FogStart arrives as its
// bit pattern. The bits are copied, not converted: 0x3F800000 comes out as 1.0, where a cast would
// give about a thousand million.
float bits_float(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Splits a packed colour into the red, green, blue, alpha order OpenGL takes, each byte divided by
// 255. For example 0x80FF0000 gives 1, 0, 0 and about 0.502.
void argb_floats(uint32_t argb, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

void colour_floats(const ColorValue& c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Serves both the depth test and the alpha test. A value outside the list, zero included, becomes
// GL_ALWAYS, so an unknown comparison lets every pixel through.
GLenum compare(uint32_t cmp) {
    switch (cmp) {
    case kCmpNever: return GL_NEVER;
    case kCmpLess: return GL_LESS;
    case kCmpEqual: return GL_EQUAL;
    case kCmpLessEqual: return GL_LEQUAL;
    case kCmpGreater: return GL_GREATER;
    case kCmpNotEqual: return GL_NOTEQUAL;
    case kCmpGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The two "both" blend modes set source and destination together and are not handled here;
// apply_states replaces them before calling this, otherwise they would fall to GL_ONE.
GLenum blend(uint32_t b) {
    switch (b) {
    case kBlendZero: return GL_ZERO;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum primitive(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
    }
}

GLint address(uint32_t a) {
    switch (a) {
    case kTaddressMirror: return GL_MIRRORED_REPEAT;
    case kTaddressClamp: return GL_CLAMP_TO_EDGE;
    case kTaddressBorder: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// A combiner source and operand for a texture argument.
void argument(uint32_t arg, bool alpha, GLint& source, GLint& operand) {
    switch (arg & 0x0F) {
    case kTaCurrent: source = GL_PREVIOUS; break;
    case kTaTexture: source = GL_TEXTURE; break;
    case kTaTFactor: source = GL_CONSTANT; break;
    default: source = GL_PRIMARY_COLOR; break;  // diffuse; specular is folded into it
    }
    // Alpha combiners accept only alpha operands, so the colour operands are chosen just for the
    // colour channel and only without the replicate flag. A complemented, alpha-replicated texture
    // argument gives GL_TEXTURE with GL_ONE_MINUS_SRC_ALPHA, even for colour.
    const bool complement = arg & kTaComplement;
    if (alpha || (arg & kTaAlphaReplicate)) operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// Vertex fields of a format: byte offsets in a vertex, -1 when absent.
struct Layout {
    bool rhw = false;
    int normal = -1, diffuse = -1, specular = -1;
    int tex[2] = {-1, -1};
    int tex_sets = 0;
    uint32_t stride = 0;
};

// Walks the fields in their fixed order in memory, adding each one's size when its flag is set. A
// position with normal and one texture set puts the normal at 12 and the coordinates at 24, for a
// stride of 32; a pre-transformed position takes 16 bytes instead of 12. Each texture set is taken
// as two floats.
Layout layout(uint32_t fvf) {
    Layout l;
    l.rhw = fvf & kFvfXyzRhw;
    int off = l.rhw ? 16 : 12;
    if (fvf & kFvfNormal) { l.normal = off; off += 12; }
    if (fvf & kFvfDiffuse) { l.diffuse = off; off += 4; }
    if (fvf & kFvfSpecular) { l.specular = off; off += 4; }
    l.tex_sets = (fvf & kFvfTex2) ? 2 : (fvf & kFvfTex1) ? 1 : 0;
    for (int i = 0; i < l.tex_sets; ++i) { l.tex[i] = off; off += 8; }
    l.stride = static_cast<uint32_t>(off);
    return l;
}

// Geometry moves up and left by this fraction of a pixel beyond the half-pixel shift, so that an
// edge running exactly through pixel centres takes the pixels below and to its right (the
// device's top-left fill rule) whatever OpenGL's own tie-breaking does.
constexpr double kEdgeNudge = 1.0 / 256.0;

// These are the sizes of the state tables and also the bounds the setters and getters check, so a
// state number at or above them is refused rather than written past the end.
constexpr size_t kRenderStates = 256;
constexpr size_t kStageStates = 32;

// The setters only record values; nothing reaches OpenGL until draw, which sends the whole state
// again each time. OpenGL state changed by other code between draws therefore matters only where
// draw and its helpers do not set it. The device holds one reference on its target and one on each
// texture it has set, and gives them up when they are replaced or in the destructor.
class GlDevice final : public Device {
public:
    GlDevice(ContextPtr ctx, GlSurface* target) : ctx_(std::move(ctx)), target_(target) {
        target_->AddRef();
        viewport_.width = static_cast<int32_t>(target_->width());
        viewport_.height = static_cast<int32_t>(target_->height());
        // Must come after target_ is set, because the defaults depend on whether the target has a
        // depth buffer attached.
        set_defaults();
        ctx_->devices.push_back(this);
    }
    ~GlDevice() override {
        // The context's list holds a plain pointer, so the device takes itself off before it goes;
        // otherwise the list would keep a pointer to a destroyed object.
        std::erase(ctx_->devices, static_cast<Device*>(this));
        for (GlSurface*& t : textures_) {
            if (t) t->Release();
            t = nullptr;
        }
        target_->Release();
    }

    Result GetCaps(DeviceCaps& out) override {
        out = DeviceCaps{};
        const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        out.hardware = renderer.find("llvmpipe") == std::string::npos && renderer.find("softpipe") == std::string::npos;
        out.tri_raster_caps = kRasterFogVertex | kRasterFogTable;
        out.max_texture_width = out.max_texture_height = static_cast<uint32_t>(ctx_->max_texture_size);
        // Matches the eight light slots apply_lights fills, which is also the least number OpenGL
        // guarantees.
        out.max_active_lights = 8;
        out.max_texture_stages = static_cast<uint32_t>(ctx_->texture_units);
        return kOk;
    }
    Result EnumTextureFormats(std::vector<PixelFormat>& out) override;

    Result SetRenderTarget(Surface* target) override {
        auto* t = dynamic_cast<GlSurface*>(target);
        if (!t || t->kind() != Kind::Target) return kErrInvalidParams;
        // The new target gains its reference before the old one is released, so setting the target
        // that is already current cannot destroy it in between. A null pointer fails the cast
        // above and is refused.
        t->AddRef();
        target_->Release();
        target_ = t;
        return kOk;
    }
    Result GetRenderTarget(Surface** out) override {
        if (!out) return kErrInvalidParams;
        *out = target_;
        // The caller receives its own reference and has to release it; the device's own stays in
        // place.
        target_->AddRef();
        return kOk;
    }
    Result SetRenderState(RenderState state, uint32_t value) override {
        const auto i = static_cast<size_t>(state);
        if (i >= kRenderStates) return kErrInvalidParams;
        rs_[i] = value;
        return kOk;
    }
    Result GetRenderState(RenderState state, uint32_t& out) override {
        const auto i = static_cast<size_t>(state);
        if (i >= kRenderStates) return kErrInvalidParams;
        out = rs_[i];
        return kOk;
    }
    Result SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override {
        const auto t = static_cast<size_t>(type);
        if (stage >= kMaxTextureStages || t >= kStageStates) return kErrInvalidParams;
        // Address is shorthand for both directions, and apply_stages reads only the separate U and
        // V slots. The shorthand's own slot is stored too, so reading it back works, but it does
        // not follow a later change to U or V alone.
        if (type == TextureStageState::Address) {
            ts_[stage][static_cast<size_t>(TextureStageState::AddressU)] = value;
            ts_[stage][static_cast<size_t>(TextureStageState::AddressV)] = value;
        }
        ts_[stage][t] = value;
        return kOk;
    }
    Result GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t& out) override {
        const auto t = static_cast<size_t>(type);
        if (stage >= kMaxTextureStages || t >= kStageStates) return kErrInvalidParams;
        out = ts_[stage][t];
        return kOk;
    }
    Result SetTexture(uint32_t stage, Surface* texture) override {
        if (stage >= kMaxTextureStages) return kErrInvalidParams;
        // Null is allowed and empties the stage, which then draws with the white texture if its
        // colour operation is on. A surface that is not one of this back end's textures is refused
        // before any reference count changes.
        auto* t = texture ? dynamic_cast<GlSurface*>(texture) : nullptr;
        if (texture && (!t || t->kind() != Kind::Texture)) return kErrInvalidParams;
        if (t) t->AddRef();
        if (textures_[stage]) textures_[stage]->Release();
        textures_[stage] = t;
        return kOk;
    }
    Result GetTexture(uint32_t stage, Surface** out) override {
        if (stage >= kMaxTextureStages || !out) return kErrInvalidParams;
        *out = textures_[stage];
        if (*out) (*out)->AddRef();
        return kOk;
    }
    Result SetTransform(TransformKind kind, const Matrix& m) override {
        transform(kind) = m;
        return kOk;
    }
    Result GetTransform(TransformKind kind, Matrix& out) override {
        out = transform(kind);
        return kOk;
    }
    Result MultiplyTransform(TransformKind kind, const Matrix& m) override {
        // The new matrix goes on the left, so with row vectors it acts on a vertex before the
        // transform already stored. Swapping the operands would apply it afterwards.
        transform(kind) = multiply(m, transform(kind));
        return kOk;
    }
    Result SetViewport(const Viewport& vp) override {
        // The sums are made in 64 bits so that a large x plus a large width cannot wrap round and
        // pass. On a target 640 wide, x 600 with width 40 is accepted and width 41 is refused. An
        // empty viewport is accepted, and draw guards its divisions against it.
        if (vp.x < 0 || vp.y < 0 || vp.width < 0 || vp.height < 0 ||
            static_cast<int64_t>(vp.x) + vp.width > target_->width() ||
            static_cast<int64_t>(vp.y) + vp.height > target_->height())
            return kErrInvalidParams;
        viewport_ = vp;
        return kOk;
    }
    Result GetViewport(Viewport& out) override {
        out = viewport_;
        return kOk;
    }
    Result SetMaterial(const Material& m) override {
        material_ = m;
        return kOk;
    }
    Result GetMaterial(Material& out) override {
        out = material_;
        return kOk;
    }
    Result SetLight(uint32_t index, const Light& light) override {
        // Lights live under whatever index the program picks, with no upper limit here. Replacing
        // a light leaves its on or off flag alone, because the flags are in a separate map.
        lights_[index] = light;
        return kOk;
    }
    Result GetLight(uint32_t index, Light& out) override {
        auto it = lights_.find(index);
        if (it == lights_.end()) return kErrLightNotSet;
        out = it->second;
        return kOk;
    }
    Result LightEnable(uint32_t index, bool on) override {
        // Switching on a light that was never set creates one with default values, so that a later
        // GetLight or GetLightEnable on that index succeeds.
        if (!lights_.count(index)) lights_[index] = Light{};
        enabled_[index] = on;
        return kOk;
    }
    Result GetLightEnable(uint32_t index, bool& out) override {
        if (!lights_.count(index)) return kErrLightNotSet;
        // A light that was set but never switched on has no flag yet; the lookup adds one that is
        // false, and false is reported.
        out = enabled_[index];
        return kOk;
    }
    Result BeginScene() override {
        // Scenes do not nest. The flag set here is what draw checks, so drawing outside a
        // BeginScene and EndScene pair is refused, while Clear works either way.
        if (in_scene_) return kErrInScene;
        in_scene_ = true;
        ctx_->make_current();
        return kOk;
    }
    Result EndScene() override {
        if (!in_scene_) return kErrNotInScene;
        in_scene_ = false;
        glFlush();
        return kOk;
    }
    Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    Result DrawPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices, uint32_t vertex_count,
                         uint32_t) override {
        // This check matters beyond the null access: draw takes a null vertex pointer as the sign
        // that the data is strided. The StridedData passed along is empty and is not read.
        if (!vertices) return kErrInvalidParams;
        StridedData sd;
        return draw(type, fvf, static_cast<const uint8_t*>(vertices), sd, vertex_count, nullptr, 0);
    }
    Result DrawIndexedPrimitive(PrimitiveType type, uint32_t fvf, const void* vertices, uint32_t vertex_count,
                                const uint16_t* indices, uint32_t index_count, uint32_t) override {
        // Without indices draw would fall back to drawing the vertices in order, so null or empty
        // indices are refused here instead of drawing something else.
        if (!vertices || !indices || index_count == 0) return kErrInvalidParams;
        StridedData sd;
        return draw(type, fvf, static_cast<const uint8_t*>(vertices), sd, vertex_count, indices, index_count);
    }
    Result DrawIndexedPrimitiveStrided(PrimitiveType type, uint32_t fvf, const StridedData& data,
                                       uint32_t vertex_count, const uint16_t* indices, uint32_t index_count,
                                       uint32_t) override {
        if (!data.position.data || !indices || index_count == 0) return kErrInvalidParams;
        // The null in place of the vertex pointer tells draw to read each field from its own
        // stream.
        return draw(type, fvf, nullptr, data, vertex_count, indices, index_count);
    }
    // Checks stages up to the first disabled one, as apply_stages does, so settings left behind in
    // later stages do not matter. A stage beyond the texture units of the driver, or one asking
    // for bump mapping, makes the set-up unsupported; anything else is drawn in one pass.
    Result ValidateDevice(uint32_t& passes) override {
        passes = 1;
        for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
            const uint32_t op = ts_[s][static_cast<size_t>(TextureStageState::ColorOp)];
            if (op == kTopDisable) break;
            if (static_cast<int>(s) >= ctx_->texture_units || op == kTopBumpEnvMap || op == kTopBumpEnvMapLuminance)
                return kErrUnsupported;
        }
        return kOk;
    }

private:
    Matrix& transform(TransformKind kind) {
        switch (kind) {
        case TransformKind::World: return world_;
        case TransformKind::View: return view_;
        // Every kind other than world and view shares the projection matrix, for reading as well
        // as writing.
        default: return projection_;
        }
    }
    uint32_t rs(RenderState s) const { return rs_[static_cast<size_t>(s)]; }
    uint32_t ts(uint32_t stage, TextureStageState t) const { return ts_[stage][static_cast<size_t>(t)]; }

    void set_defaults();
    void bind_target();
    void apply_states(bool rhw, bool lit, bool has_diffuse);
    void apply_lights();
    void apply_stages(const Layout& l);
    Result draw(PrimitiveType type, uint32_t fvf, const uint8_t* vertices, const StridedData& sd,
                uint32_t vertex_count, const uint16_t* indices, uint32_t index_count);

    ContextPtr ctx_;
    GlSurface* target_;
    std::array<uint32_t, kRenderStates> rs_{};
    std::array<std::array<uint32_t, kStageStates>, kMaxTextureStages> ts_{};
    GlSurface* textures_[kMaxTextureStages] = {};
    Matrix world_, view_, projection_;
    Viewport viewport_;
    Material material_;
    // The map keeps lights sorted by index, which decides which eight win when more are enabled.
    std::map<uint32_t, Light> lights_;
    std::map<uint32_t, bool> enabled_;
    bool in_scene_ = false;
    // Scratch arrays of the last draw.
    std::vector<float> pos_, nrm_, tex_[2];
    // Four bytes per vertex in red, green, blue, alpha order. Like the float arrays, it is a
    // member so that its memory is reused from draw to draw and stays put while OpenGL reads from
    // it.
    std::vector<uint8_t> col_;
};

Result GlDevice::EnumTextureFormats(std::vector<PixelFormat>& out) {
    // The formats of the texture table; no bump formats (OpenGL 2.1 has no bump mapping).
    out = {rgb_format(16, 0, 0xF800, 0x07E0, 0x001F), rgb_format(16, 0x8000, 0x7C00, 0x03E0, 0x001F),
           rgb_format(16, 0xF000, 0x0F00, 0x00F0, 0x000F), rgb_format(32, 0, 0xFF0000, 0xFF00, 0xFF),
           rgb_format(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF)};
    return kOk;
}

void GlDevice::set_defaults() {
    Surface* z = nullptr;
    const bool has_z = target_->GetAttachedSurface(kCapsZBuffer, &z) == kOk;
    // Only the presence of a depth buffer matters, so the reference the query handed out is given
    // back at once.
    if (z) z->Release();
    for (size_t i = 0; i < kRenderStates; ++i) rs_[i] = default_render_state(static_cast<RenderState>(i), has_z);
    for (uint32_t s = 0; s < kMaxTextureStages; ++s)
        for (size_t t = 0; t < kStageStates; ++t) ts_[s][t] = default_stage_state(s, static_cast<TextureStageState>(t));
}

void GlDevice::bind_target() {
    // Frame buffer bindings belong to a context, so the right context has to be current before the
    // bind; the OpenGL calls in Clear and draw rely on this having been done first.
    ctx_->make_current();
    ctx_->api.BindFramebuffer(GL_FRAMEBUFFER, target_->fbo());
}

Result GlDevice::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t) {
    if (count && !rects) return kErrInvalidParams;
    bind_target();
    GLbitfield mask = 0;
    if (flags & kClearTarget) mask |= GL_COLOR_BUFFER_BIT;
    if (flags & kClearZBuffer) mask |= GL_DEPTH_BUFFER_BIT;
    if (!mask) return kOk;
    float c[4];
    argb_floats(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    // glClear obeys the write masks, and an earlier draw with depth writes off leaves the depth
    // mask closed. Both are opened here or the clear could silently do nothing; the next draw sets
    // its own masks again.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // glClear ignores the viewport and fills the whole frame buffer, so the scissor box is what
    // keeps it to the wanted area.
    glEnable(GL_SCISSOR_TEST);
    const Rect whole{viewport_.x, viewport_.y, viewport_.x + viewport_.width, viewport_.y + viewport_.height};
    const int32_t tw = static_cast<int32_t>(target_->width()), th = static_cast<int32_t>(target_->height());
    // With no rectangles the loop still runs once, for the viewport.
    for (uint32_t i = 0; i < std::max(count, 1u); ++i) {
        const Rect& r = count ? rects[i] : whole;
        // Each rectangle is cut to the target, since glScissor rejects negative sizes. On a 640 by
        // 480 target, left -10, top 5, right 20, bottom 700 becomes x 0, y 5, width 20, height
        // 475. One that ends up empty is skipped.
        const int32_t l = std::clamp(r.left, 0, tw), t = std::clamp(r.top, 0, th);
        const int32_t rr = std::clamp(r.right, 0, tw), b = std::clamp(r.bottom, 0, th);
        if (rr <= l || b <= t) continue;
        glScissor(l, t, rr - l, b - t);  // rows count from the top in the target
        glClear(mask);
    }
    // Draws do not set the scissor test, so leaving it on would cut them to the last cleared
    // rectangle.
    glDisable(GL_SCISSOR_TEST);
    return kOk;
}

void GlDevice::apply_lights() {
    // Light positions and directions are given in world space: load the view alone first.
    glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms a light's position and spot direction by the model-view matrix current at
    // the moment they are given. Were the world matrix already in it, lights would move with each
    // object. The caller has to load the full model-view matrix afterwards.
    glLoadMatrixf(view_.m);
    int gl_index = 0;
    for (const auto& [index, light] : lights_) {
        if (gl_index >= 8) break;
        auto en = enabled_.find(index);
        if (en == enabled_.end() || !en->second) continue;
        // Enabled lights are packed into consecutive OpenGL slots whatever their own index: if
        // only lights 3 and 7 are on, they use slots 0 and 1.
        const GLenum L = GL_LIGHT0 + static_cast<GLenum>(gl_index++);
        glEnable(L);
        float c[4];
        colour_floats(light.diffuse, c);
        glLightfv(L, GL_DIFFUSE, c);
        colour_floats(light.specular, c);
        glLightfv(L, GL_SPECULAR, c);
        colour_floats(light.ambient, c);
        glLightfv(L, GL_AMBIENT, c);
        if (light.type == LightType::Directional) {
            // OpenGL wants the direction towards the light, with w 0 marking it as infinitely far
            // away, so the vector is negated: light shining down along 0, -1, 0 is given as 0, 1,
            // 0, 0. The cut-off and attenuation are reset because the slot may have held a spot or
            // point light in an earlier draw.
            const float p[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 0.0f};
            glLightfv(L, GL_POSITION, p);
            glLightf(L, GL_SPOT_CUTOFF, 180.0f);
            glLightf(L, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(L, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(L, GL_QUADRATIC_ATTENUATION, 0.0f);
        } else {
            const float p[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
            glLightfv(L, GL_POSITION, p);
            // OpenGL divides the light by the attenuation sum, which would be zero with all three
            // factors at zero. A constant factor of 1 then gives a light that does not fade with
            // distance.
            const bool none = light.attenuation0 == 0 && light.attenuation1 == 0 && light.attenuation2 == 0;
            glLightf(L, GL_CONSTANT_ATTENUATION, none ? 1.0f : light.attenuation0);
            glLightf(L, GL_LINEAR_ATTENUATION, light.attenuation1);
            glLightf(L, GL_QUADRATIC_ATTENUATION, light.attenuation2);
            if (light.type == LightType::Spot) {
                const float d[3] = {light.direction.x, light.direction.y, light.direction.z};
                glLightfv(L, GL_SPOT_DIRECTION, d);
                // The device gives the full cone angle in radians, OpenGL takes the half angle in
                // degrees: a phi of 1.0472, or 60 degrees, becomes a cut-off of 30. Apart from the
                // special value 180, OpenGL accepts only 0 to 90, hence the clamp.
                glLightf(L, GL_SPOT_CUTOFF, std::clamp(light.phi * 0.5f * 57.29578f, 0.0f, 90.0f));
                glLightf(L, GL_SPOT_EXPONENT, std::clamp(light.falloff, 0.0f, 128.0f));
            } else {
                glLightf(L, GL_SPOT_CUTOFF, 180.0f);
            }
        }
    }
    // Slots that an earlier draw used and this one does not must be switched off, or their old
    // lights would still shine.
    for (int i = gl_index; i < 8; ++i) glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
}

void GlDevice::apply_states(bool rhw, bool lit, bool has_diffuse) {
    using RS = RenderState;
    const uint32_t zenable = rs(RS::ZEnable);
    if (zenable != kZFalse) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthFunc(compare(rs(RS::ZFunc)));
    glDepthMask(rs(RS::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (rs(RS::AlphaTestEnable)) {
        glEnable(GL_ALPHA_TEST);
        // Only the low byte of the reference counts, scaled to 0..1: 0x80 becomes about 0.502.
        glAlphaFunc(compare(rs(RS::AlphaFunc)), static_cast<float>(rs(RS::AlphaRef) & 0xFF) / 255.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    if (rs(RS::AlphaBlendEnable)) {
        glEnable(GL_BLEND);
        uint32_t src = rs(RS::SrcBlend), dst = rs(RS::DestBlend);
        // The combined modes name only a source and override the destination that was set. After
        // the first replacement the source is plain source alpha, so the second test cannot match
        // as well.
        if (src == kBlendBothSrcAlpha) { src = kBlendSrcAlpha; dst = kBlendInvSrcAlpha; }
        if (src == kBlendBothInvSrcAlpha) { src = kBlendInvSrcAlpha; dst = kBlendSrcAlpha; }
        glBlendFunc(blend(src), blend(dst));
    } else {
        glDisable(GL_BLEND);
    }
    switch (rs(RS::CullMode)) {
    case kCullCW: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    case kCullCCW: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    default: glDisable(GL_CULL_FACE); break;
    }
    glFrontFace(GL_CCW);
    const uint32_t fill = rs(RS::FillMode);
    glPolygonMode(GL_FRONT_AND_BACK, fill == kFillPoint ? GL_POINT : fill == kFillWireframe ? GL_LINE : GL_FILL);
    glShadeModel(rs(RS::ShadeMode) == kShadeFlat ? GL_FLAT : GL_SMOOTH);
    if (rs(RS::DitherEnable)) glEnable(GL_DITHER);
    else glDisable(GL_DITHER);
    // A larger bias pulls geometry nearer so that coplanar decals win the depth test, hence the
    // minus sign: a bias of 4 gives an offset of -4 depth units. Values above 16 count as 16, and
    // the slope of the polygon plays no part.
    const uint32_t bias = rs(RS::ZBias);
    if (bias) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0.0f, -static_cast<float>(std::min(bias, 16u)));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Fog: per pixel from the table mode, else per vertex; pre-transformed vertices are not fogged.
    const uint32_t table = rs(RS::FogTableMode), vertex = rs(RS::FogVertexMode);
    // The table mode wins when both are set. Start, end and density were stored as float bits and
    // are turned back before they go to OpenGL.
    const uint32_t mode = table != kFogNone ? table : vertex;
    if (!rhw && rs(RS::FogEnable) && mode != kFogNone) {
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, mode == kFogLinear ? GL_LINEAR : mode == kFogExp ? GL_EXP : GL_EXP2);
        glFogf(GL_FOG_START, bits_float(rs(RS::FogStart)));
        glFogf(GL_FOG_END, bits_float(rs(RS::FogEnd)));
        glFogf(GL_FOG_DENSITY, bits_float(rs(RS::FogDensity)));
        float c[4];
        argb_floats(rs(RS::FogColor), c);
        glFogfv(GL_FOG_COLOR, c);
        glHint(GL_FOG_HINT, table != kFogNone ? GL_NICEST : GL_FASTEST);
    } else {
        glDisable(GL_FOG);
    }

    if (lit) {
        glEnable(GL_LIGHTING);
        float c[4];
        argb_floats(rs(RS::Ambient), c);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
        // With specular on, the highlight is kept apart and added after texturing, so a dark
        // texture does not dim it. With it off, the material's specular colour below also stays
        // black.
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                      rs(RS::SpecularEnable) ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        colour_floats(material_.ambient, c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
        colour_floats(material_.diffuse, c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
        float s[4] = {0, 0, 0, 0};
        if (rs(RS::SpecularEnable)) colour_floats(material_.specular, s);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s);
        colour_floats(material_.emissive, c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.power, 0.0f, 128.0f));
        // Vertex colours replace the material's diffuse colour only if the state asks for it and
        // the vertices carry one; otherwise the white filler in the colour array would take its
        // place. The tracked property is chosen before tracking is switched on, since OpenGL
        // begins copying the current colour into the material at once.
        if (rs(RS::ColorVertex) && has_diffuse) {
            glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
        } else {
            glDisable(GL_COLOR_MATERIAL);
        }
        // A world matrix that scales also changes the length of normals, which alters the
        // brightness; renormalising costs time, so it is done only on request.
        if (rs(RS::NormalizeNormals)) glEnable(GL_NORMALIZE);
        else glDisable(GL_NORMALIZE);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
    }
}

void GlDevice::apply_stages(const Layout& l) {
    const Api& a = ctx_->api;
    using TS = TextureStageState;
    float factor[4];
    argb_floats(rs(RenderState::TextureFactor), factor);
    bool on = true;
    // The stage number also indexes ts_ and textures_, so the context's texture_units must not
    // exceed kMaxTextureStages.
    for (uint32_t s = 0; s < static_cast<uint32_t>(ctx_->texture_units); ++s) {
        a.ActiveTexture(GL_TEXTURE0 + s);
        a.ClientActiveTexture(GL_TEXTURE0 + s);
        const uint32_t op = ts(s, TS::ColorOp);
        // The first disabled stage ends the chain, and every later unit is switched off whatever
        // its own settings. The coordinate arrays go off as well, since their pointers may refer
        // to scratch memory from an earlier draw.
        if (op == kTopDisable) on = false;
        if (!on) {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            continue;
        }
        glEnable(GL_TEXTURE_2D);
        GlSurface* tex = textures_[s];
        if (tex) {
            // The parameters set below apply to the texture bound to the active unit, so this
            // relies on upload leaving the texture bound there.
            tex->upload();
            const bool mips = tex->levels() > 1;
            const uint32_t mip = ts(s, TS::MipFilter);
            const bool min_linear = ts(s, TS::MinFilter) != kTfPoint;
            GLint min = min_linear ? GL_LINEAR : GL_NEAREST;
            // Mipmap filters are used only when the texture has more than one level, because
            // OpenGL treats a texture lacking the levels its filter needs as incomplete and does
            // not sample it. Linear minification with point mipmapping, for example, becomes
            // GL_LINEAR_MIPMAP_NEAREST.
            if (mips && mip == kMipPoint) min = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            if (mips && mip == kMipLinear) min = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, ts(s, TS::MagFilter) != kTfPoint ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, address(ts(s, TS::AddressU)));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, address(ts(s, TS::AddressV)));
        } else {
            // White is neutral under modulation, so a stage without a texture passes the other
            // argument through instead of turning black.
            glBindTexture(GL_TEXTURE_2D, ctx_->white_texture);
        }
        // The low 16 bits name the coordinate set, and several stages may share one. If the
        // vertices lack that set, the whole draw samples at 0, 0 rather than reading an array that
        // was not filled.
        const uint32_t set = ts(s, TS::TexCoordIndex) & 0xFFFF;
        if (set < static_cast<uint32_t>(l.tex_sets)) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, tex_[set].data());
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            a.MultiTexCoord2f(GL_TEXTURE0 + s, 0.0f, 0.0f);
        }

        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        // Colour then alpha, each: operation, arguments, scale.
        for (int channel = 0; channel < 2; ++channel) {
            const bool alpha = channel == 1;
            uint32_t o = alpha ? ts(s, TS::AlphaOp) : op;
            uint32_t a1 = ts(s, alpha ? TS::AlphaArg1 : TS::ColorArg1);
            uint32_t a2 = ts(s, alpha ? TS::AlphaArg2 : TS::ColorArg2);
            // A disabled colour operation has already ended the chain, so only the alpha channel
            // can get here.
            if (o == kTopDisable) {  // alpha passes on unchanged
                o = kTopSelectArg1;
                a1 = kTaCurrent;
            }
            GLint combine = GL_MODULATE;
            float scale = 1.0f;
            GLint third = -1;  // interpolation factor source, alpha operand
            switch (o) {
            case kTopSelectArg1: combine = GL_REPLACE; break;
            // GL_REPLACE reads the first source only, so the second argument is moved into its
            // place.
            case kTopSelectArg2: combine = GL_REPLACE; a1 = a2; break;
            case kTopModulate2x: scale = 2.0f; break;
            case kTopModulate4x: scale = 4.0f; break;
            case kTopAdd: combine = GL_ADD; break;
            case kTopAddSigned: combine = GL_ADD_SIGNED; break;
            case kTopAddSigned2x: combine = GL_ADD_SIGNED; scale = 2.0f; break;
            case kTopSubtract: combine = GL_SUBTRACT; break;
            // GL_INTERPOLATE gives first × f + second × (1 - f), where f is the alpha of the third
            // source. The four blend operations differ only in where that alpha comes from.
            case kTopBlendDiffuseAlpha: combine = GL_INTERPOLATE; third = GL_PRIMARY_COLOR; break;
            case kTopBlendTextureAlpha: combine = GL_INTERPOLATE; third = GL_TEXTURE; break;
            case kTopBlendFactorAlpha: combine = GL_INTERPOLATE; third = GL_CONSTANT; break;
            case kTopBlendCurrentAlpha: combine = GL_INTERPOLATE; third = GL_PREVIOUS; break;
            // GL_DOT3_RGB is not a valid alpha combiner, so the alpha channel multiplies its
            // arguments instead.
            case kTopDotProduct3: combine = alpha ? GL_MODULATE : GL_DOT3_RGB; break;
            case kTopAddSmooth: combine = GL_ADD; break;
            default: combine = GL_MODULATE; break;
            }
            GLint src0, op0, src1, op1;
            argument(a1, alpha, src0, op0);
            argument(a2, alpha, src1, op1);
            glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, combine);
            glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB, src0);
            glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, op0);
            glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB, src1);
            glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, op1);
            if (third >= 0) {
                glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC2_ALPHA : GL_SRC2_RGB, third);
                glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB, GL_SRC_ALPHA);
            }
            // The scale is set even when it is 1, because the unit keeps the value of the last
            // draw. With modulate 2x, 0.5 times 0.5 comes out as 0.5 instead of 0.25.
            glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
        }
    }
    // Unit 0 is made active again so that texture calls made outside this function do not land on
    // the last unit of the loop.
    a.ActiveTexture(GL_TEXTURE0);
    a.ClientActiveTexture(GL_TEXTURE0);
}

Result GlDevice::draw(PrimitiveType type, uint32_t fvf, const uint8_t* v, const StridedData& sd,
                      uint32_t n, const uint16_t* indices, uint32_t index_count) {
    const Layout l = layout(fvf);
    if (fvf_stride(fvf) == 0 || n == 0) return kErrInvalidParams;
    // Every index is checked before anything is gathered or drawn, since OpenGL would read past
    // the end of the scratch arrays for one that is too large. Without indices the count is zero
    // and the loop does nothing.
    for (uint32_t i = 0; i < index_count; ++i)
        if (indices[i] >= n) return kErrInvalidParams;
    if (!in_scene_) return kErrNotInScene;
    const bool strided = v == nullptr;
    if (strided && l.rhw) return kErrInvalidParams;

    // Gather the fields into plain arrays.
    auto field = [&](int offset, const StridedStream& stream, uint32_t i) -> const uint8_t* {
        // Strided fields come from their own stream with its own stride, and the format's offset
        // is ignored; interleaved fields lie at their offset within the vertex. Null means the
        // field is absent. The index is widened first so that the product cannot overflow 32 bits.
        if (strided) return stream.data ? static_cast<const uint8_t*>(stream.data) + static_cast<size_t>(i) * stream.stride : nullptr;
        return offset < 0 ? nullptr : v + static_cast<size_t>(i) * l.stride + offset;
    };
    pos_.resize(static_cast<size_t>(n) * 4);
    // A field counts as present only if the format names it and, for strided data, its stream has
    // a pointer.
    const bool has_normal = l.normal >= 0 && (!strided || sd.normal.data);
    const bool has_diffuse = l.diffuse >= 0 && (!strided || sd.diffuse.data);
    nrm_.resize(has_normal ? static_cast<size_t>(n) * 3 : 0);
    col_.resize(static_cast<size_t>(n) * 4);
    for (int t = 0; t < l.tex_sets; ++t) tex_[t].resize(static_cast<size_t>(n) * 2);
    for (uint32_t i = 0; i < n; ++i) {
        // An untransformed position fills only the first three values and keeps w at 1.
        float p[4] = {0, 0, 0, 1};
        std::memcpy(p, field(0, sd.position, i), l.rhw ? 16 : 12);
        if (l.rhw) {
            // Pixel coordinates with 1/w: scale back to clip space for perspective-correct textures.
            const float w = p[3] > 0.0f ? 1.0f / p[3] : 1.0f;
            p[0] *= w;
            p[1] *= w;
            p[2] *= w;
            p[3] = w;
        }
        std::memcpy(&pos_[static_cast<size_t>(i) * 4], p, sizeof p);
        if (has_normal) std::memcpy(&nrm_[static_cast<size_t>(i) * 3], field(l.normal, sd.normal, i), 12);
        // Vertices without a colour are white, so the colour array can be switched on for every
        // draw.
        uint32_t c = 0xFFFFFFFF;
        if (has_diffuse) std::memcpy(&c, field(l.diffuse, sd.diffuse, i), 4);
        uint8_t* out = &col_[static_cast<size_t>(i) * 4];
        // Shifting the packed value apart puts the bytes in OpenGL's order on any machine:
        // 0x80FF4020 is stored as FF, 40, 20, 80.
        out[0] = static_cast<uint8_t>(c >> 16);
        out[1] = static_cast<uint8_t>(c >> 8);
        out[2] = static_cast<uint8_t>(c);
        out[3] = static_cast<uint8_t>(c >> 24);
        for (int t = 0; t < l.tex_sets; ++t) {
            const uint8_t* src = field(l.tex[t], sd.tex[t], i);
            if (src) std::memcpy(&tex_[t][static_cast<size_t>(i) * 2], src, 8);
            else tex_[t][static_cast<size_t>(i) * 2] = tex_[t][static_cast<size_t>(i) * 2 + 1] = 0.0f;
        }
    }

    bind_target();
    const float tw = static_cast<float>(target_->width()), th = static_cast<float>(target_->height());
    glMatrixMode(GL_PROJECTION);
    if (l.rhw) {
        // Pixels of the whole target, centres on integers, depth 0..1 as given.
        glViewport(0, 0, static_cast<GLsizei>(tw), static_cast<GLsizei>(th));
        glDepthRange(0.0, 1.0);
        glLoadIdentity();
        const double c = 0.5 - kEdgeNudge;
        // Column 0 lands at 0.5 minus the nudge, about 0.496, just short of the pixel centre at
        // 0.5, so an edge on that column includes its pixel. The near and far values 0 and -1 turn
        // depth z into 2z - 1, and the bottom being the smaller y puts row 0 first in the target.
        glOrtho(-c, tw - c, -c, th - c, 0.0, -1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    } else {
        glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        glDepthRange(viewport_.min_z, viewport_.max_z);
        // An empty viewport is allowed, so 1 stands in for a zero size to keep the shift below
        // from dividing by zero.
        const float vw = viewport_.width > 0 ? static_cast<float>(viewport_.width) : 1.0f;
        const float vh = viewport_.height > 0 ? static_cast<float>(viewport_.height) : 1.0f;
        // Only the entries that differ from identity are written, so this relies on a new Matrix
        // being the identity. Depth becomes 2z - w, so 0.25 at w 1 turns into -0.5. A pixel is 2 /
        // width wide in clip space, so the shift of nearly 1 / width is half a pixel less the
        // nudge, the same as in the pre-transformed case.
        Matrix fix;
        fix.m[5] = -1.0f;
        fix.m[10] = 2.0f;
        fix.m[12] = static_cast<float>(1.0 - 2.0 * kEdgeNudge) / vw;
        fix.m[13] = static_cast<float>(1.0 - 2.0 * kEdgeNudge) / vh;
        fix.m[14] = -1.0f;
        const Matrix p = multiply(projection_, fix);
        glLoadMatrixf(p.m);
    }
    const bool lit = !l.rhw && rs(RenderState::Lighting) != 0;
    // Comes before the model-view matrix is built, because apply_lights leaves the view alone in
    // it.
    if (lit) apply_lights();
    if (!l.rhw) {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(view_.m);
        // OpenGL applies the matrix multiplied last to the vertex first, so vertices go through
        // the world and then the view.
        glMultMatrixf(world_.m);
    }
    apply_states(l.rhw, lit, has_diffuse);

    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL keeps only the pointer and reads the data during the draw call, so the scratch arrays
    // must not be resized between here and there.
    glVertexPointer(4, GL_FLOAT, 0, pos_.data());
    if (has_normal) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, nrm_.data());
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        // A zero normal faces no light, so lit vertices without normals get no diffuse light from
        // any source.
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, col_.data());
    // Has to follow the gathering loop, since it hands out pointers into the filled coordinate
    // arrays.
    apply_stages(l);

    // The count is that of vertices or indices, not of primitives. The index pointer is read as
    // plain memory, which holds only while no element buffer is bound.
    if (indices) glDrawElements(primitive(type), static_cast<GLsizei>(index_count), GL_UNSIGNED_SHORT, indices);
    else glDrawArrays(primitive(type), 0, static_cast<GLsizei>(n));
    return kOk;
}

}  // namespace

// Both pointers must be valid, as neither is checked. The device takes its own reference on the
// target, so the caller keeps, and must still release, the one it had.
Result create_device(ContextPtr ctx, GlSurface* target, Device** out) {
    *out = new GlDevice(std::move(ctx), target);
    return kOk;
}

}  // namespace plat::d3d::gl
