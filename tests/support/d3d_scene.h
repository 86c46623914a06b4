// A test scene drawn through any d3d back end: a textured, lit and fogged cube, a
// pre-transformed 1-pixel line and filled box, and text. Used by the OpenGL tests and the frame
// rate benchmark (header only: the benchmark does not link the test support library).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/d3d.h"
#include "platform/font.h"

namespace testscene {

namespace d3d = plat::d3d;

constexpr uint32_t kClearColour = 0xFF102040;
constexpr uint32_t kFogColour = 0xFFFF0000;
constexpr uint32_t kLineColour = 0xFFFFFFFF;
constexpr uint32_t kBoxColour = 0xFF00FF00;
constexpr uint32_t kTextColour = 0xFFFFFF00;
constexpr int kLineY = 400, kLineX0 = 20, kLineX1 = 300;
constexpr int kBoxLeft = 400, kBoxTop = 350, kBoxRight = 500, kBoxBottom = 420;
constexpr int kTextX = 40, kTextY = 40;
constexpr plat::ClipBox kTextClip{40, 40, 120, 80};
constexpr const char* kText = "CLIPPED TEXT RUNS ON";
constexpr int kTextureSize = 64;
constexpr int kHoleFrom = 24, kHoleTo = 40;  // texels of the transparent square in the middle

struct Options {
    bool fog = true;
    bool alpha_test = true;
    bool lighting = true;
    float angle = 0.5f;  // cube turn about y, radians
};

// A render target with its z-buffer and a device on it.
struct Target {
    d3d::Surface* surface = nullptr;
    d3d::Surface* zbuffer = nullptr;
    d3d::Device* device = nullptr;
    ~Target() {
        if (device) device->Release();
        if (zbuffer) zbuffer->Release();
        if (surface) surface->Release();
    }
};

// Makes a width x height target with the deepest z-buffer that works and a device; false on failure.
inline bool make_target(d3d::Driver& driver, uint32_t width, uint32_t height, Target& t) {
    d3d::SurfaceDesc desc;
    desc.width = width;
    desc.height = height;
    desc.caps = d3d::kCapsOffscreenPlain | d3d::kCaps3DDevice;
    if (d3d::failed(driver.CreateSurface(desc, &t.surface))) return false;
    std::vector<d3d::PixelFormat> zf;
    driver.EnumZBufferFormats(zf);
    for (auto it = zf.rbegin(); it != zf.rend() && !t.zbuffer; ++it) {
        d3d::SurfaceDesc zd;
        zd.width = width;
        zd.height = height;
        zd.caps = d3d::kCapsZBuffer;
        zd.has_pixel_format = true;
        zd.pixel_format = *it;
        driver.CreateSurface(zd, &t.zbuffer);
    }
    if (!t.zbuffer || d3d::failed(t.surface->AddAttachedSurface(t.zbuffer))) return false;
    return !d3d::failed(driver.CreateDevice(0, t.surface, &t.device));
}

// The cube's texture: orange with a blue frame, a transparent square in the middle; 8:8:8:8.
inline d3d::Surface* make_texture(d3d::Driver& driver) {
    d3d::SurfaceDesc desc;
    desc.width = desc.height = kTextureSize;
    desc.caps = d3d::kCapsTexture;
    desc.has_pixel_format = true;
    desc.pixel_format = d3d::rgb_format(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF);
    d3d::Surface* s = nullptr;
    if (d3d::failed(driver.CreateSurface(desc, &s))) return nullptr;
    d3d::LockedRect lr;
    if (d3d::failed(s->Lock(nullptr, lr, d3d::kLockWait | d3d::kLockWriteOnly))) {
        s->Release();
        return nullptr;
    }
    for (int y = 0; y < kTextureSize; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + static_cast<ptrdiff_t>(y) * lr.pitch);
        for (int x = 0; x < kTextureSize; ++x) {
            uint32_t c = 0xFFFF8000;
            if (x < 4 || y < 4 || x >= kTextureSize - 4 || y >= kTextureSize - 4) c = 0xFF0000FF;
            if (x >= kHoleFrom && x < kHoleTo && y >= kHoleFrom && y < kHoleTo) c = 0x00000000;
            row[x] = c;
        }
    }
    s->Unlock();
    return s;
}

inline d3d::Matrix rotation_y(float a) {
    d3d::Matrix m;
    m.m[0] = std::cos(a);
    m.m[2] = -std::sin(a);
    m.m[8] = std::sin(a);
    m.m[10] = std::cos(a);
    return m;
}

inline d3d::Matrix translation(float x, float y, float z) {
    d3d::Matrix m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// The perspective projection the renderer builds: vertical field of view, left-handed, depth 0..1.
inline d3d::Matrix perspective(float fov_degrees, float aspect, float near_z, float far_z) {
    const float c = 1.0f / std::tan(fov_degrees * 3.14159265f / 360.0f);
    const float q = far_z / (far_z - near_z);
    d3d::Matrix p;
    std::memset(p.m, 0, sizeof p.m);
    p.m[0] = c / aspect;
    p.m[5] = c;
    p.m[10] = q;
    p.m[11] = 1.0f;
    p.m[14] = -near_z * q;
    return p;
}

inline d3d::Matrix cube_world(const Options& o) { return d3d::multiply(rotation_y(o.angle), translation(0, 0, 5)); }

// Where a point in the cube's own space lands on a width x height target: pixel column and row
// (pixel centres on integers).
inline void project(const Options& o, uint32_t width, uint32_t height, const float p[3], float& px, float& py) {
    const d3d::Matrix m = d3d::multiply(cube_world(o), perspective(60.0f, float(width) / float(height), 0.5f, 100.0f));
    const float x = p[0] * m.m[0] + p[1] * m.m[4] + p[2] * m.m[8] + m.m[12];
    const float y = p[0] * m.m[1] + p[1] * m.m[5] + p[2] * m.m[9] + m.m[13];
    const float w = p[0] * m.m[3] + p[1] * m.m[7] + p[2] * m.m[11] + m.m[15];
    px = (x / w + 1.0f) * 0.5f * float(width) - 0.5f;
    py = (1.0f - y / w) * 0.5f * float(height) - 0.5f;
}

// The front face (facing the camera before the turn) point at texture coordinates (u, v).
inline void front_face_point(float u, float v, float out[3]) {
    out[0] = -1.0f + 2.0f * u;
    out[1] = 1.0f - 2.0f * v;
    out[2] = -1.0f;
}

struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};
using TLVertex = d3d::TLVertex;

// Six faces of a cube of half size 1, each wound clockwise as seen from outside.
inline void cube_mesh(std::vector<MeshVertex>& v, std::vector<uint16_t>& idx) {
    // For each face: normal, and the axes u (right) and w (down) on it as seen from outside.
    const float faces[6][9] = {
        {0, 0, -1, 1, 0, 0, 0, -1, 0},  {0, 0, 1, -1, 0, 0, 0, -1, 0}, {1, 0, 0, 0, 0, 1, 0, -1, 0},
        {-1, 0, 0, 0, 0, -1, 0, -1, 0}, {0, 1, 0, 1, 0, 0, 0, 0, -1},  {0, -1, 0, 1, 0, 0, 0, 0, 1},
    };
    for (const auto& f : faces) {
        const auto base = static_cast<uint16_t>(v.size());
        for (int k = 0; k < 4; ++k) {
            const float su = (k == 1 || k == 2) ? 1.0f : -1.0f, sw = (k >= 2) ? 1.0f : -1.0f;
            MeshVertex mv;
            mv.x = f[0] + su * f[3] + sw * f[6];
            mv.y = f[1] + su * f[4] + sw * f[7];
            mv.z = f[2] + su * f[5] + sw * f[8];
            mv.nx = f[0];
            mv.ny = f[1];
            mv.nz = f[2];
            mv.u = su > 0 ? 1.0f : 0.0f;
            mv.v = sw > 0 ? 1.0f : 0.0f;
            v.push_back(mv);
        }
        // top-left, top-right, bottom-right, bottom-left: clockwise on screen.
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<uint16_t>(base + i));
    }
}

inline uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Draws one frame of the scene into the device's target (which must have `width` x `height`).
inline void draw(d3d::Driver& driver, d3d::Device& dev, d3d::Surface* texture, plat::Font* font, uint32_t width,
                 uint32_t height, const Options& o) {
    using RS = d3d::RenderState;
    using TS = d3d::TextureStageState;
    d3d::Viewport vp;
    vp.width = static_cast<int32_t>(width);
    vp.height = static_cast<int32_t>(height);
    dev.SetViewport(vp);
    dev.BeginScene();
    dev.Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, kClearColour, 1.0f, 0);

    // The cube.
    dev.SetTransform(d3d::TransformKind::Projection, perspective(60.0f, float(width) / float(height), 0.5f, 100.0f));
    dev.SetTransform(d3d::TransformKind::View, d3d::Matrix{});
    dev.SetTransform(d3d::TransformKind::World, cube_world(o));
    dev.SetRenderState(RS::ZEnable, d3d::kZTrue);
    dev.SetRenderState(RS::ZWriteEnable, 1);
    dev.SetRenderState(RS::CullMode, d3d::kCullCCW);
    dev.SetRenderState(RS::AlphaTestEnable, o.alpha_test ? 1 : 0);
    dev.SetRenderState(RS::AlphaFunc, d3d::kCmpGreater);
    dev.SetRenderState(RS::AlphaRef, 31);
    dev.SetRenderState(RS::Lighting, o.lighting ? 1 : 0);
    dev.SetRenderState(RS::Ambient, 0xFF404040);
    d3d::Material mat;
    mat.diffuse = {1, 1, 1, 1};
    mat.ambient = {1, 1, 1, 1};
    dev.SetMaterial(mat);
    d3d::Light light;
    light.type = d3d::LightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0.0f, 0.0f, 1.0f};  // shining away from the camera
    dev.SetLight(0, light);
    dev.LightEnable(0, true);
    dev.SetRenderState(RS::FogEnable, o.fog ? 1 : 0);
    dev.SetRenderState(RS::FogColor, kFogColour);
    dev.SetRenderState(RS::FogTableMode, d3d::kFogLinear);
    dev.SetRenderState(RS::FogStart, float_bits(3.0f));
    dev.SetRenderState(RS::FogEnd, float_bits(9.0f));
    dev.SetTexture(0, texture);
    dev.SetTextureStageState(0, TS::ColorOp, d3d::kTopModulate);
    dev.SetTextureStageState(0, TS::ColorArg1, d3d::kTaTexture);
    dev.SetTextureStageState(0, TS::ColorArg2, d3d::kTaDiffuse);
    dev.SetTextureStageState(0, TS::AlphaOp, d3d::kTopSelectArg1);
    dev.SetTextureStageState(0, TS::AlphaArg1, d3d::kTaTexture);
    dev.SetTextureStageState(0, TS::MagFilter, d3d::kTfPoint);
    dev.SetTextureStageState(0, TS::MinFilter, d3d::kTfPoint);
    std::vector<MeshVertex> verts;
    std::vector<uint16_t> idx;
    cube_mesh(verts, idx);
    d3d::StridedData sd;
    sd.position = {&verts[0].x, sizeof(MeshVertex)};
    sd.normal = {&verts[0].nx, sizeof(MeshVertex)};
    sd.tex[0] = {&verts[0].u, sizeof(MeshVertex)};
    dev.DrawIndexedPrimitiveStrided(d3d::PrimitiveType::TriangleList, d3d::kFvfMesh, sd,
                                    static_cast<uint32_t>(verts.size()), idx.data(), static_cast<uint32_t>(idx.size()), 0);

    // 2D: a 1-pixel line and a filled box in pre-transformed pixels, untextured.
    dev.SetRenderState(RS::FogEnable, 0);
    dev.SetRenderState(RS::AlphaTestEnable, 0);
    dev.SetRenderState(RS::ZEnable, d3d::kZFalse);
    dev.SetRenderState(RS::CullMode, d3d::kCullNone);
    dev.SetTextureStageState(0, TS::ColorOp, d3d::kTopDisable);
    const auto fx = [](int v) { return static_cast<float>(v); };
    const TLVertex line[2] = {{fx(kLineX0), fx(kLineY), 0, 1, kLineColour, 0, 0, 0},
                              {fx(kLineX1), fx(kLineY), 0, 1, kLineColour, 0, 0, 0}};
    dev.DrawPrimitive(d3d::PrimitiveType::LineList, d3d::kFvfTLVertex, line, 2, 0);
    const TLVertex box[4] = {{fx(kBoxLeft), fx(kBoxTop), 0, 1, kBoxColour, 0, 0, 0},
                             {fx(kBoxRight), fx(kBoxTop), 0, 1, kBoxColour, 0, 0, 0},
                             {fx(kBoxRight), fx(kBoxBottom), 0, 1, kBoxColour, 0, 0, 0},
                             {fx(kBoxLeft), fx(kBoxBottom), 0, 1, kBoxColour, 0, 0, 0}};
    dev.DrawPrimitive(d3d::PrimitiveType::TriangleFan, d3d::kFvfTLVertex, box, 4, 0);
    dev.SetTextureStageState(0, TS::ColorOp, d3d::kTopModulate);

    // Text, clipped to its box.
    if (font) {
        plat::Font::DrawOptions to;
        to.clip = &kTextClip;
        font->draw(driver, dev, kText, kTextX, kTextY, kTextColour, to);
    }
    dev.EndScene();
}

}  // namespace testscene
