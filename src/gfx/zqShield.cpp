// The shield flash (a sphere lit around a hit) and the animated textured plane.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "gfx/AviTexture.h"
#include "gfx/GfxD3D.h"
#include "gfx/ParamFile.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"

namespace d3d = plat::d3d;

namespace {

constexpr int kTriangleStrip = static_cast<int>(d3d::PrimitiveType::TriangleStrip);
constexpr int kTriangleList = static_cast<int>(d3d::PrimitiveType::TriangleList);
// Largest sphere a shield may build (its indices stay 16-bit).
constexpr long long kMaxShieldVertices = 65535;

// A grid of u by v segments has one more vertex each way: 16 by 16 needs 289, while 255 by 255
// needs 65536 and is refused. The product is taken in 64 bits so that it cannot wrap.
bool sphere_fits(int u, int v) {
    return u >= 1 && v >= 1 && static_cast<long long>(u + 1) * (v + 1) <= kMaxShieldVertices;
}

}  // namespace

// Rows run from the +Y pole to the -Y pole, each with U + 1 vertices. The last vertex of a row
// repeats the position of the first, and a pole row collapses to one point. Refused segment counts
// leave both arrays empty, which Hit and Draw check for.
void BuildSphereMesh(const Vector3& centre, const Vector3& scale, int U, int V, float radius,
                     std::vector<EffectVertex2>& vertices, std::vector<uint16_t>& indices) {
    vertices.clear();
    indices.clear();
    if (!sphere_fits(U, V)) return;
    vertices.resize(static_cast<size_t>((U + 1) * (V + 1)));
    const double pi = std::numbers::pi;
    for (int j = 0; j <= V; ++j) {
        const double t = j * pi / V;
        const double rho = radius * std::sin(t);
        for (int k = 0; k <= U; ++k) {
            const double a = k * 2.0 * pi / U;
            EffectVertex2& v = vertices[static_cast<size_t>(j * (U + 1) + k)];
            v.x = centre.x + scale.x * static_cast<float>(rho * std::cos(a));
            v.y = centre.y + scale.y * static_cast<float>(radius * std::cos(t));
            v.z = centre.z + scale.z * static_cast<float>(rho * std::sin(a));
            v.colour = 0xFFFFFFFF;
        }
    }
    indices = ShockShellIndices(U, V);
}

// --- Shield ---

ShieldEffect::ShieldEffect(Vector3 position, const ShieldParams* p, int blend, const char* tex, int type_)
    : SpecialEffect(0, position, blend, tex, type_, 0) {
    if (p) params = *p;
    // This has to come before Init, since BuildSphereMesh would return an empty mesh for such
    // counts.
    if (!sphere_fits(params.uSegs, params.vSegs)) {
        GfxLog.Write("Shield segments refused (the sphere would be too large)");
        params.uSegs = params.vSegs = 16;
    }
    ShieldEffect::Init();
}

ShieldEffect::~ShieldEffect() { ShieldEffect::Release(); }

// The handle is reset to -1, so the destructor can run this again without releasing the decal
// twice.
void ShieldEffect::Release() {
    if (decalHandle >= 0 && RendererList) RendererList->ReleaseTexture(decalHandle);
    decalHandle = -1;
    SpecialEffect::Release();
}

// Can be run again: the old decal is released before a new one is loaded. A decal that fails to
// load is only logged; the result is that of the base Init.
int ShieldEffect::Init() {
    if (decalHandle >= 0 && RendererList) RendererList->ReleaseTexture(decalHandle);
    decalHandle = -1;
    if (!params.decalTexture.empty()) {
        decalHandle = RendererList ? RendererList->LoadTexture(params.decalTexture.c_str(), 0, 4) : -1;
        if (decalHandle < 0) {
            decalHandle = -1;
            GfxLog.Write("Cannot load decal shield texture");
        }
    }
    // No flash means Draw shows nothing until the first Hit.
    flash = 0.0f;
    lastFadeMs = -1;
    // The vertices are centred on attachment.local; Hit has to subtract the same point, and Draw
    // supplies the node's matrix.
    BuildSphereMesh(attachment.local, params.scale, params.uSegs, params.vSegs, params.radius, vertices, indices);
    for (EffectVertex2& v : vertices) v.colour = EffectColour(flash, 0x1F1FFF);
    const int r = SpecialEffect::Init();
    liveCount = 1;
    return r;
}

// The spot is a randomly picked vertex; of the arguments only size has an effect. Texture
// coordinates are then laid out around that vertex, so the mesh itself does not change.
void ShieldEffect::Hit(float, float, float size) {
    flash = params.flashPeak;
    // -1 makes the next Update start the fade clock, so time spent before it does not dim the
    // flash.
    lastFadeMs = -1;
    if (vertices.empty()) return;
    const int U = params.uSegs, V = params.vSegs;
    const auto& hv = vertices[static_cast<size_t>(EffectRand()) % vertices.size()];
    // Every vertex is taken relative to the sphere's centre, as the hit offset is: a shield centred
    // away from its attachment's origin marks the same cap as one centred on it.
    const Vector3 centre = attachment.local;
    const Vector3 h = Vector3(hv.x, hv.y, hv.z) - centre;
    Vector3 g = h;
    g.Normalize();
    float d = h.Length();
    // Raising d to at least size keeps the square root's argument from going negative. c is the
    // cosine of the cap's half-angle: with distance 10 and size 6 it is sqrt(1 - 0.36) = 0.8,
    // about 37 degrees. A size at or beyond the distance gives 0, half the sphere.
    if (size > d) d = size;
    const float c = d > 0.0f ? std::sqrt(std::max(0.0f, 1.0f - size * size / (d * d))) : 0.0f;
    // Far outside 0..1, so with the clamp addressing set in Draw the unmarked vertices sample the
    // texture's edge.
    for (EffectVertex2& v : vertices) v.u = v.v = -100.0f;
    Vector3 f = h.Cross(Vector3(0, 1, 0));
    // At a pole h is parallel to Y and the first cross product can vanish; Z then serves instead.
    // f and e end up perpendicular to h and to each other.
    if (f.LengthSquared() == 0.0f) f = h.Cross(Vector3(0, 0, 1));
    Vector3 e = h.Cross(f);
    f.Normalize();
    e.Normalize();
    const float s = size != 0.0f ? size : 1.0f;
    // The hit vertex lands at (0.5, 0.5), and the texture spans size units across the tangent
    // plane: for size 6, an offset of 3 along f gives u = 1.
    auto map = [&](EffectVertex2& v) {
        const Vector3 r = Vector3(v.x, v.y, v.z) - centre - h;
        v.u = r.Dot(f) / s + 0.5f;
        v.v = r.Dot(e) / s + 0.5f;
    };
    static const int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    const size_t count = vertices.size();
    for (int row = 0; row <= V; ++row)
        for (int col = 0; col <= U; ++col) {
            EffectVertex2& w = vertices[static_cast<size_t>(row * (U + 1) + col)];
            Vector3 p = Vector3(w.x, w.y, w.z) - centre;
            p.Normalize();
            if (p.Dot(g) < c) continue;
            map(w);
            // The eight neighbours are mapped too, so triangles crossing the cap's rim get real
            // coordinates at their outer corners instead of stretching towards -100.
            for (const auto& o : kOffsets) {
                int n = row + o[1];
                int column = col + o[0];
                // Stepping over a pole comes back down the other side, half a turn away. With U =
                // 16, row -1 column 3 becomes row 1 column 11.
                if (n < 0) {
                    n = -n;
                    column += U / 2;
                }
                if (n > V) {
                    // This equals 2V - n, so row V + 1 folds back to V - 1.
                    n = 2 * (V + 1) - n - 2;
                    column += U / 2;
                }
                while (column < 0) column += U;
                while (column >= U) column -= U;
                const long long at = static_cast<long long>(n) * (U + 1) + column;
                if (at >= 0 && static_cast<size_t>(at) < count) map(vertices[static_cast<size_t>(at)]);
            }
        }
}

// Returns true even when the flash is out: the shield stays alive and waits for the next Hit.
bool ShieldEffect::Update() {
    liveCount = 1;
    if (flash <= 0.0f) return true;
    const int64_t now = plat::clock_ms();
    if (lastFadeMs == -1) lastFadeMs = now;
    const float dt = static_cast<float>(static_cast<double>(now - lastFadeMs) * 0.001);
    lastFadeMs = now;
    // fadeSpeed is in flash units per second: from 255 at speed 510, 100 ms leaves 204. The clamp
    // also brings a peak above 255 down to 255.
    flash = std::clamp(flash - dt * params.fadeSpeed, 0.0f, 255.0f);
    return true;
}

void ShieldEffect::Draw() {
    GfxD3D* g = RendererList;
    if (!g || flash <= 0.0f || vertices.empty()) return;
    g->PushWorld();
    // The mesh is in the attachment's local space, so the node's matrix has to be loaded for both
    // passes.
    g->LoadWorld(attachment.node);
    EffectPushStates(*g, params.cull ? 2 : 0);
    g->SetTexture(texture, 0);
    ApplyEffectBlendMode(*g, blendMode);
    // Brightness is measured against the peak, so a flash of 50 out of 100 gives 127.5. The
    // fallback of 1 avoids dividing by zero.
    const float peak = params.flashPeak != 0.0f ? params.flashPeak : 1.0f;
    g->SetTextureFactor(EffectColour(std::clamp(flash * 255.0f / peak, 0.0f, 255.0f)));
    EffectStage(*g, 0, d3d::TextureStageState::ColorOp, d3d::kTopSelectArg1);
    EffectStage(*g, 0, d3d::TextureStageState::Address, d3d::kTaddressClamp);
    // Alpha comes from the texture factor alone, so the whole flash fades through one state,
    // without rewriting the vertex colours.
    EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg2);
    EffectStage(*g, 0, d3d::TextureStageState::AlphaArg2, d3d::kTaTFactor);
    const auto vn = static_cast<int>(vertices.size()), in = static_cast<int>(indices.size());
    g->DrawIndexed(vertices.data(), 1, vn, indices.data(), in, kTriangleStrip);
    // The second pass draws the same mesh with its colour from the second argument, and with the
    // flash value itself, not its share of the peak.
    if (params.tintPass) {
        g->SetTextureFactor(EffectColour(std::clamp(flash, 0.0f, 255.0f)));
        EffectStage(*g, 0, d3d::TextureStageState::AlphaArg2, d3d::kTaTFactor);
        EffectStage(*g, 0, d3d::TextureStageState::ColorOp, d3d::kTopSelectArg2);
        g->DrawIndexed(vertices.data(), 1, vn, indices.data(), in, kTriangleStrip);
    }
    // Stage 0 is set back to wrapping and modulating, so later draws do not inherit the clamp. The
    // pops then mirror the pushes in reverse.
    EffectStage(*g, 0, d3d::TextureStageState::Address, d3d::kTaddressWrap);
    EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg1);
    EffectStage(*g, 0, d3d::TextureStageState::ColorOp, d3d::kTopModulate);
    EffectPopStates(*g);
    g->PopWorld();
}

// --- Animated plane ---

AnimationEffect::AnimationEffect(const AnimationParams* p, int blend, const char* tex)
    : SpecialEffect(1, Vector3(0, 0, 0), blend, nullptr, EFFECT_DECAL, 0) {
    if (p) params = *p;
    // The base was given no texture name; it has to be stored before Init, which picks the loader
    // from its extension.
    textureName = tex ? tex : "";
    AnimationEffect::Init();
}

AnimationEffect::~AnimationEffect() { AnimationEffect::Release(); }

void AnimationEffect::Release() {
    delete video;
    video = nullptr;
    film = false;
    SpecialEffect::Release();
}

void AnimationEffect::EmitParticle(EffectParticle& p) {
    p.alive = 1;
    p.birthTime = 0.0f;
    p.colour = 0xFFFFFFFF;
    p.energy = 255.0f;
    p.position = params.centre;
    p.size = params.size;
}

// Can be run again: the old texture and video go first. The plane is a single particle, and the
// code here and in Update relies on particles[0] existing.
int AnimationEffect::Init() {
    attachment.Update();
    if (texture >= 0 && RendererList) RendererList->ReleaseTexture(texture);
    texture = -1;
    delete video;
    video = nullptr;
    film = false;
    SetParticleCount(1);
    if (particles.size() != 1) particles.resize(1);
    if (triangles.size() != 1) triangles.resize(1);
    Restart();
    // Update measures age from birthMs; birthTime holds the same moment in seconds.
    birthMs = plat::clock_ms();
    particles[0].birthTime = static_cast<float>(static_cast<double>(birthMs) * 0.001);
    liveCount = 1;
    axisA = params.plane0 - params.centre;
    // The double cross product keeps the part of plane1's offset that is perpendicular to axisA.
    // For offsets (1,0,0) and (1,1,0) it gives (0,1,0). The three points must not lie on one line,
    // or axisB has no length.
    axisB = (axisA.Cross(params.plane1 - params.centre)).Cross(axisA);
    axisA.Normalize();
    axisB.Normalize();
    attachment.SetLocalPosition(params.centre);
    attachment.Update();
    // No frame has been copied yet, so even frame 0 counts as new in Update.
    lastFilmFrame = -1;
    // No name is a valid untextured plane, while a name without an extension returns -1. The
    // particle and axes are already set up in both cases.
    if (textureName.empty()) return 0;
    const size_t dot = textureName.rfind('.');
    if (dot == std::string::npos) return -1;
    std::string ext = textureName.substr(dot + 1);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    GfxD3D* g = RendererList;
    if (ext == "avi") {
        film = true;
        video = new AviTexture();
        video->Open(textureName.substr(0, dot).c_str());
        // The texture takes the video's dimensions and is filled later, by CopyFrame in Update.
        texture = g && video->IsOpen() ? g->CreateTexture(video->width, video->height, textureName.c_str(), 6, 2) : -1;
    } else {
        texture = g ? g->LoadTexture(textureName.c_str(), 6, 4) : -1;
    }
    if (texture < 0) {
        // A failed load is logged but still returns 0, so the plane carries on without a texture.
        texture = -1;
        GfxLog.Write("Cannot load particle texture");
    }
    return 0;
}

bool AnimationEffect::Update() {
    if (particles.empty() || !particles[0].alive) return false;
    EffectParticle& p = particles[0];
    const double age = static_cast<double>(plat::clock_ms() - birthMs) * 0.001;
    double alpha = 255.0;
    if (age > params.lifetime) {
        // Full strength lasts for lifetime, then falls linearly. With lifetime 2 and decayTime 1,
        // age 2.25 gives 191.25. A decayTime of zero or less ends the effect at once and avoids
        // the division.
        const double e = age - params.lifetime;
        if (e > params.decayTime || !(params.decayTime > 0.0f)) {
            p.alive = 0;
            liveCount = 0;
            return false;
        }
        alpha = (params.decayTime - e) * 255.0 / params.decayTime;
    }
    p.energy = static_cast<float>(alpha);
    if (p.energy == 0.0f) {
        p.alive = 0;
        liveCount = 0;
        return false;
    }
    if (film && video && video->IsOpen()) {
        const double f = age * params.fps;
        // Clamped before the cast, because converting a double outside the target's range is
        // undefined. At 15 fps, an age of 0.5 s gives 7.5 and so frame 7.
        const auto frame = static_cast<uint32_t>(std::clamp(f, 0.0, 4.0e9));
        // Copying only when the number changes saves repeated uploads when drawing runs faster
        // than the film.
        if (static_cast<int>(frame) != lastFilmFrame) {
            video->CopyFrame(texture, frame, params.loop);
            lastFilmFrame = static_cast<int>(frame);
        }
    }
    liveCount = 1;
    return true;
}

// Works out the four corners in view space for Draw, so it has to run first in each frame.
void AnimationEffect::AddToBatch() {
    GfxD3D* g = RendererList;
    Matrix4 view;
    if (g) g->GetView(view);
    const Matrix4 m = attachment.node * view;
    const Vector3 o = m.Transform(Vector3(0, 0, 0));
    // Subtracting the transformed origin removes the translation and leaves pure directions.
    const Vector3 A = m.Transform(axisA) - o;
    const Vector3 B = m.Transform(axisB) - o;
    if (triangles.size() != particles.size()) triangles.resize(particles.size());
    if (particles.empty() || !particles[0].alive) return;
    const Vector3 f = view.Transform(attachment.GetWorldPosition());
    const float s = params.size;
    const uint32_t colour = EffectColour(std::clamp(particles[0].energy, 0.0f, 255.0f));
    // The corners go round the outline, so Draw's indices split the quad along the diagonal from 0
    // to 2. With unit axes, size is half a side: 3 gives a quad 6 wide.
    const Vector3 c[4] = {f + (A + B) * s, f + (A - B) * s, f - (A + B) * s, f - (A - B) * s};
    const float uv[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) quad[i] = {c[i].x, c[i].y, c[i].z, colour, uv[i][0], uv[i][1]};
}

void AnimationEffect::Draw() {
    GfxD3D* g = RendererList;
    if (!g || particles.empty() || !particles[0].alive) return;
    static const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    g->PushView();
    // The corners are already in view space; the camera matrix would otherwise be applied twice.
    g->LoadViewIdentity();
    EffectPushStates(*g, 0);
    EffectStage(*g, 0, d3d::TextureStageState::Address, d3d::kTaddressClamp);
    g->SetTexture(texture, 0);
    ApplyEffectBlendMode(*g, blendMode);
    g->DrawIndexed(quad, 0, 4, kIndices, 6, kTriangleList);
    EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg1);
    EffectStage(*g, 0, d3d::TextureStageState::Address, d3d::kTaddressWrap);
    EffectPopStates(*g);
    // The view transform is put back for whatever draws next.
    g->PopView();
}

int AnimationEffect::LoadParams(const char* group, const char* name) {
    // A missing preset returns before anything changes, so the current settings stay.
    ParamSection* s = FindPreset(group, name);
    if (!s) return -1;
    // Starting from defaults keeps values of the previous preset from carrying over.
    params = AnimationParams();
    ParamFile pf;
    pf.GetFloat(s, "LifeTime", params.lifetime);
    pf.GetFloat(s, "DecayTime", params.decayTime);
    pf.GetFloat(s, "Size", params.size);
    pf.GetVector(s, "Plane0", params.plane0);
    pf.GetVector(s, "Plane1", params.plane1);
    pf.GetVector(s, "Center", params.centre);
    pf.GetFloat(s, "FPS", params.fps);
    pf.GetBool(s, "Loop", params.loop);
    // Comes last because Init derives the axes and position from the plane points and centre just
    // read.
    LoadCommon(s);  // Release, the common keys, Init
    return 0;
}

// The base saves first, and its failure stops the rest. The key names have to match those in
// LoadParams, or a saved preset will not read back.
int AnimationEffect::SaveParams(const char* group, const char* name) {
    if (SpecialEffect::SaveParams(group, name) != 0) return -1;
    ParamFile pf;
    ParamSection* s = FindPreset(group, name);
    pf.SetFloat(s, "LifeTime", params.lifetime);
    pf.SetFloat(s, "DecayTime", params.decayTime);
    pf.SetFloat(s, "Size", params.size);
    pf.SetVector(s, "Plane0", params.plane0);
    pf.SetVector(s, "Plane1", params.plane1);
    pf.SetVector(s, "Center", params.centre);
    pf.SetFloat(s, "FPS", params.fps);
    pf.SetBool(s, "Loop", params.loop);
    return 0;
}
