// Shock waves: an expanding flat ring and an expanding flattened shell, in world space, with up to
// two scrolling textures, drawn by the effects themselves.
#include <algorithm>
#include <cmath>

#include "gfx/GfxD3D.h"
#include "gfx/ParamFile.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"

namespace d3d = plat::d3d;

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;
constexpr int kTriangleStrip = static_cast<int>(d3d::PrimitiveType::TriangleStrip);
// Most segments a ring may have (2S + 2 vertices with 16-bit indices).
constexpr int kMaxRingSegments = (65535 - 2) / 2;
// Most vertices a shell may have.
constexpr long long kMaxShellVertices = 65535;

// Takes v by value, so Normalize works on a copy. The shell relies on this: it takes the direction
// of an offset whose length it still needs for the position.
Vector3 unit(Vector3 v) {
    v.Normalize();
    return v;
}

}  // namespace

// Pairs each vertex k of the first ring with vertex k of the second, which starts at segments + 1;
// this must match the layout AddToBatch writes. With 2 segments the strip is 0, 3, 1, 4, 2, 5. The
// loop includes k == segments, because the ring is closed by an extra pair at the full turn and
// not by going back to index 0.
std::vector<uint16_t> ShockRingIndices(int segments) {
    std::vector<uint16_t> out;
    for (int k = 0; k <= segments; ++k) {
        out.push_back(static_cast<uint16_t>(k));
        out.push_back(static_cast<uint16_t>(segments + 1 + k));
    }
    return out;
}

std::vector<uint16_t> ShockShellIndices(int u, int v) {
    // Each row is a strip of U + 1 pairs (the last pair closes the shell); rows are joined by
    // repeating the last index of one row and the first of the next, which makes only degenerate
    // triangles and starts every row on an even position, so that all rows keep one winding.
    std::vector<uint16_t> out;
    // Each row of the grid holds u + 1 vertices, so adding row to an index gives the vertex below
    // it. With u = 2 and v = 2 the list is 0, 3, 1, 4, 2, 5, then the join 5, 3, then 3, 6, 4, 7,
    // 5, 8: 14 indices, with the second row starting at position 8.
    const int row = u + 1;
    for (int q = 0; q < v; ++q) {
        if (q > 0) {
            out.push_back(out.back());
            out.push_back(static_cast<uint16_t>(q * row));
        }
        for (int k = 0; k <= u; ++k) {
            out.push_back(static_cast<uint16_t>(q * row + k));
            out.push_back(static_cast<uint16_t>(q * row + k + row));
        }
    }
    return out;
}

// --- Shared part ---

ShockWaveBase::~ShockWaveBase() { ReleaseSecond(); }

// A negative handle means that no second texture is held. The handle is reset after release, so
// calling this again, as the destructor does after an InitWave without a texture, gives nothing
// back twice.
void ShockWaveBase::ReleaseSecond() {
    if (secondHandle >= 0 && RendererList) RendererList->ReleaseTexture(secondHandle);
    secondHandle = -1;
}

// Puts the shared part back to its starting state, after the base Init of the ring or shell. The
// old second texture is released before the new one is loaded, since the handle is about to be
// overwritten.
void ShockWaveBase::InitWave(const std::string& secondTexture) {
    ReleaseSecond();
    if (!secondTexture.empty() && RendererList) {
        secondHandle = RendererList->LoadTexture(secondTexture.c_str(), 0, 4);
        // A failed load is only logged. The wave still runs with its first texture, because Draw
        // sets up stage 1 only for a handle of 0 or more.
        if (secondHandle < 0) {
            secondHandle = -1;
            GfxLog.Write("Cannot load second shockwave texture");
        }
    } else if (!secondTexture.empty()) {
        GfxLog.Write("Cannot load second shockwave texture");
    }
    std::fill(std::begin(scroll), std::end(scroll), 0.0f);
    // A negative time tells Tick that there is no earlier call to measure from.
    lastMs = -1;
    // The whole wave counts as one live item; Update of the ring or shell sets this to 0 when the
    // wave has ended.
    liveCount = 1;
    // Empty vertices are the signal for AddToBatch to size the buffers and build the indices
    // again. A changed segment count therefore has to pass through here before the next
    // AddToBatch, or the loops there would no longer match the buffers.
    vertices.clear();
    indices.clear();
}

// Returns the seconds since the previous call, and 0 on the first call after InitWave. It moves
// lastMs on, so call it once per Update and keep the result: a second call would measure only the
// time since the first. Clock values of 5000 and then 5016 give 0.016.
float ShockWaveBase::Tick() {
    const int64_t now = plat::clock_ms();
    if (lastMs < 0) lastMs = now;
    // The subtraction is done in 64-bit integers and only the small difference becomes a float, so
    // a large clock value costs no precision.
    const float dt = static_cast<float>(static_cast<double>(now - lastMs) * 0.001);
    lastMs = now;
    return dt;
}

// Draws what AddToBatch last wrote, and does nothing before its first call after InitWave, as
// vertices are then empty. Every path past the early return must reach EffectPopStates, to balance
// the push.
void ShockWaveBase::Draw() {
    GfxD3D* g = RendererList;
    if (!g || vertices.empty()) return;
    EffectPushStates(*g, CullMode());
    g->SetTexture(texture, 0);
    ApplyEffectBlendMode(*g, blendMode);
    // Stage 1 adds the colour of the second texture to the result of stage 0. Alpha is passed
    // through from the current value, so the alpha channel of the second texture has no effect.
    if (secondHandle >= 0) {
        g->SetTexture(secondHandle, 1);
        EffectStage(*g, 1, d3d::TextureStageState::ColorArg1, d3d::kTaTexture);
        EffectStage(*g, 1, d3d::TextureStageState::ColorOp, d3d::kTopAdd);
        EffectStage(*g, 1, d3d::TextureStageState::ColorArg2, d3d::kTaCurrent);
        EffectStage(*g, 1, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg2);
        EffectStage(*g, 1, d3d::TextureStageState::AlphaArg2, d3d::kTaCurrent);
    }
    // Stage 0 takes alpha from its second argument for this draw only. In Direct3D that argument
    // is Current unless changed, which at stage 0 means the vertex colour.
    EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg2);
    g->DrawIndexed(vertices.data(), 1, static_cast<int>(vertices.size()), indices.data(),
                   static_cast<int>(indices.size()), kTriangleStrip);
    // Stage states stay set in Direct3D until they are changed, so stage 0 goes back to its first
    // argument and stage 1 is switched off. Otherwise a later draw with one texture could still
    // add the second one.
    EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg1);
    if (secondHandle >= 0) {
        EffectStage(*g, 1, d3d::TextureStageState::ColorOp, d3d::kTopDisable);
        EffectStage(*g, 1, d3d::TextureStageState::AlphaOp, d3d::kTopDisable);
    }
    EffectPopStates(*g);
}

// --- Ring ---

ShockWaveEffect::ShockWaveEffect(Vector3 position, const ShockWaveParams* p, int blend, const char* tex, int type_)
    : ShockWaveBase(0, position, blend, tex, type_, 0) {
    if (p) params = *p;
    // At least 1, because AddToBatch divides by the count. At the upper limit of 32766 the ring
    // has 65534 vertices and its highest index is 65533, which fits in 16 bits.
    params.segments = std::clamp(params.segments, 1, kMaxRingSegments);
    ShockWaveEffect::Init();
}

// The base Init comes first, so that the live count and cleared buffers set by InitWave are what
// remains. The radii and alphas are left as they stand in params.
int ShockWaveEffect::Init() {
    SpecialEffect::Init();
    InitWave(params.secondTexture);
    return 0;
}

// Advances the wave by the time from Tick. The running radii and alphas are kept in params itself,
// so SaveParams writes the values of the moment.
bool ShockWaveEffect::Update() {
    const float dt = Tick();
    params.outerRadius += dt * params.outerScaleSpeed;
    params.innerRadius += dt * params.innerScaleSpeed;
    // The clamp works both ways: a negative speed makes the edge brighter up to 255. With alpha
    // 255, speed 100 and a step of 0.5 s the result is 205.
    params.outerAlpha = std::clamp(params.outerAlpha - dt * params.outerAlphaSpeed, 0.0f, 255.0f);
    params.innerAlpha = std::clamp(params.innerAlpha - dt * params.innerAlphaSpeed, 0.0f, 255.0f);
    scroll[0] += dt * params.uSpeed;
    scroll[1] += dt * params.vSpeed;
    scroll[2] += dt * params.secUSpeed;
    scroll[3] += dt * params.secVSpeed;
    // One edge may fade out long before the other; the wave ends only when both have reached 0.
    if (params.outerAlpha <= 0.0f && params.innerAlpha <= 0.0f) liveCount = 0;
    return liveCount > 0;
}

// Writes all vertices anew on each call, since radii, colours and scroll change, but builds the
// indices only when the buffers are empty, as they depend on the segment count alone. The outer
// ring fills entries 0 to S and the inner ring S + 1 to 2S + 1.
void ShockWaveEffect::AddToBatch() {
    const int S = params.segments;
    if (vertices.empty()) {
        vertices.resize(static_cast<size_t>(2 * S + 2));
        indices = ShockRingIndices(S);
    }
    const Vector3 c = attachment.world;
    Matrix4 r = attachment.node;
    // Only directions are wanted from the node; the centre already comes from attachment.world.
    // Making X and Z unit length also keeps any scale in the node from changing the radius.
    r.ClearTranslation();
    const Vector3 X = unit(r.Transform(Vector3(1, 0, 0))), Z = unit(r.Transform(Vector3(0, 0, 1)));
    for (int ring = 0; ring < 2; ++ring) {
        const float radius = ring == 0 ? params.outerRadius : params.innerRadius;
        const uint32_t colour = EffectColour(ring == 0 ? params.outerAlpha : params.innerAlpha);
        // Runs to S inclusive, so the last vertex lies where the first one does but carries its
        // own texture coordinate. With S = 4, k = 1 is a quarter turn, along Z, and k = 4 is back
        // at X.
        for (int k = 0; k <= S; ++k) {
            const float a = static_cast<float>(k) * kTwoPi / static_cast<float>(S);
            const Vector3 p = c + (X * std::cos(a) + Z * std::sin(a)) * radius;
            EffectVertex2& v = vertices[static_cast<size_t>(ring * (S + 1) + k)];
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
            v.colour = colour;
            // The texture repeats textureTiling times around the ring: with a tiling of 4 and 16
            // segments u grows by 0.25 per step. Only a whole number makes the pattern meet at the
            // seam.
            v.u = scroll[0] + static_cast<float>(k) * params.textureTiling / static_cast<float>(S);
            v.v = scroll[1] + static_cast<float>(ring);
            v.u2 = scroll[2] + static_cast<float>(k) * params.secondTiling / static_cast<float>(S);
            v.v2 = scroll[3] + static_cast<float>(ring);
        }
    }
}

int ShockWaveEffect::LoadParams(const char* group, const char* name) {
    params = ShockWaveParams();
    ParamSection* s = FindPreset(group, name);
    if (!s) return -1;
    LoadCommon(s);  // releases the effect first
    ParamFile pf;
    const std::string preset = s->name;
    pf.GetFloat(s, "InnerAlpha", params.innerAlpha);
    pf.GetFloat(s, "OuterAlpha", params.outerAlpha);
    pf.GetFloat(s, "InnerRadius", params.innerRadius);
    pf.GetFloat(s, "OuterRadius", params.outerRadius);
    pf.GetFloat(s, "InnerScaleSpeed", params.innerScaleSpeed);
    pf.GetFloat(s, "OuterScaleSpeed", params.outerScaleSpeed);
    pf.GetFloat(s, "InnerAlphaSpeed", params.innerAlphaSpeed);
    pf.GetFloat(s, "OuterAlphaSpeed", params.outerAlphaSpeed);
    pf.GetFloat(s, "TextureTiling", params.textureTiling);
    // Uses the same limits as the clamp in the constructor, which this path does not go through.
    effectpreset::ReadCount(pf, s, "NRSegments", params.segments, 1, kMaxRingSegments, preset);
    pf.GetFloat(s, "uSpeed", params.uSpeed);
    pf.GetFloat(s, "vSpeed", params.vSpeed);
    pf.GetFloat(s, "secUSpeed", params.secUSpeed);
    pf.GetFloat(s, "secVSpeed", params.secVSpeed);
    pf.GetFloat(s, "SecondTiling", params.secondTiling);
    const char* second = pf.GetString(s, "SecondTexture");
    // Assigning a null pointer to a std::string is undefined, so null is replaced first.
    params.secondTexture = second ? second : "";
    pf.GetBool(s, "UseTransform", params.useTransform);
    // Has to come last: it loads the second texture just read and clears the buffers, so that they
    // are rebuilt for the new segment count.
    Init();
    return 0;
}

int ShockWaveEffect::SaveParams(const char* group, const char* name) {
    // The base writes its part first, and the lookup below relies on it having left the section in
    // place when it returns 0. The key names must stay the same as in LoadParams.
    if (SpecialEffect::SaveParams(group, name) != 0) return -1;
    ParamFile pf;
    ParamSection* s = FindPreset(group, name);
    pf.SetFloat(s, "InnerAlpha", params.innerAlpha);
    pf.SetFloat(s, "OuterAlpha", params.outerAlpha);
    pf.SetFloat(s, "InnerRadius", params.innerRadius);
    pf.SetFloat(s, "OuterRadius", params.outerRadius);
    pf.SetFloat(s, "InnerScaleSpeed", params.innerScaleSpeed);
    pf.SetFloat(s, "OuterScaleSpeed", params.outerScaleSpeed);
    pf.SetFloat(s, "InnerAlphaSpeed", params.innerAlphaSpeed);
    pf.SetFloat(s, "OuterAlphaSpeed", params.outerAlphaSpeed);
    pf.SetFloat(s, "TextureTiling", params.textureTiling);
    pf.SetInt(s, "NRSegments", params.segments);
    pf.SetFloat(s, "uSpeed", params.uSpeed);
    pf.SetFloat(s, "vSpeed", params.vSpeed);
    pf.SetFloat(s, "secUSpeed", params.secUSpeed);
    pf.SetFloat(s, "secVSpeed", params.secVSpeed);
    pf.SetFloat(s, "SecondTiling", params.secondTiling);
    pf.SetString(s, "SecondTexture", params.secondTexture.c_str());
    pf.SetBool(s, "UseTransform", params.useTransform);
    return 0;
}

// --- Shell ---

namespace {

// Both counts must be at least 1, as AddToBatch divides by them, and the whole grid must be
// reachable with 16-bit indices. 254 by 254 gives 65025 vertices and fits; 255 by 255 gives 65536
// and does not. The product is formed in 64 bits, because two counts of 65534 would overflow an
// int.
bool shell_fits(int u, int v) {
    return u >= 1 && v >= 1 && static_cast<long long>(u + 1) * (v + 1) <= kMaxShellVertices;
}

}  // namespace

ShockWave3DEffect::ShockWave3DEffect(Vector3 position, const ShockWave3DParams* p, int blend, const char* tex,
                                     int type_)
    : ShockWaveBase(0, position, blend, tex, type_, 0) {
    if (p) params = *p;
    // The limit applies to the product, so a bad pair is replaced as a whole by the default pair
    // instead of clamping either count.
    if (!shell_fits(params.uSegs, params.vSegs)) {
        params.uSegs = ShockWave3DParams().uSegs;
        params.vSegs = ShockWave3DParams().vSegs;
    }
    ShockWave3DEffect::Init();
}

int ShockWave3DEffect::Init() {
    SpecialEffect::Init();
    InitWave(params.secondTexture);
    return 0;
}

bool ShockWave3DEffect::Update() {
    const float dt = Tick();
    // Only the upper end is limited; a value of 0 or less ends the wave a few lines below.
    params.startAlpha = std::min(params.startAlpha - dt * params.alphaSpeed, 255.0f);
    params.radius += dt * params.radiusSpeed;
    scroll[0] += dt * params.uScrollSpeed;
    scroll[1] += dt * params.vScrollSpeed;
    scroll[2] += dt * params.secUScrollSpeed;
    scroll[3] += dt * params.secVScrollSpeed;
    // A shrinking shell also ends: radius 2 with a speed of -4 is used up after 0.5 s.
    if (params.startAlpha <= 0.0f || params.radius <= 0.0f) liveCount = 0;
    return liveCount > 0;
}

// Builds V + 1 rows of U + 1 vertices, from the end at +Y to the end at -Y. In the first and last
// row the ring radius is practically 0, so all their vertices meet at one point.
void ShockWave3DEffect::AddToBatch() {
    const int U = params.uSegs, V = params.vSegs;
    if (vertices.empty()) {
        vertices.resize(static_cast<size_t>((U + 1) * (V + 1)));
        indices = ShockShellIndices(U, V);
    }
    const Vector3 c = attachment.world;
    Matrix4 r = attachment.node;
    r.ClearTranslation();
    const Vector3 X = unit(r.Transform(Vector3(1, 0, 0))), Y = unit(r.Transform(Vector3(0, 1, 0))),
                  Z = unit(r.Transform(Vector3(0, 0, 1)));
    const uint32_t colour = EffectColour(params.startAlpha);
    for (int j = 0; j <= V; ++j) {
        const float t = static_cast<float>(j) * kPi / static_cast<float>(V);
        const float rho = params.radius * std::sin(t);
        // The factor 0.5 flattens the shell to half its height. With radius 10 and V = 4, row 0 is
        // 5 above the centre, row 2 is level with it and 10 wide, and row 4 is 5 below.
        const Vector3 up = Y * (params.radius * std::cos(t) * 0.5f);
        for (int k = 0; k <= U; ++k) {
            const float a = static_cast<float>(k) * kTwoPi / static_cast<float>(U);
            const Vector3 o = X * (rho * std::cos(a)) + up + Z * (rho * std::sin(a));
            const Vector3 p = c + o;
            // The direction from the centre serves only for texture coordinates. Its x and z are
            // world components, so the pattern does not turn with the attachment.
            const Vector3 n = unit(o);
            EffectVertex2& v = vertices[static_cast<size_t>(j * (U + 1) + k)];
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
            v.colour = colour;
            // With scrollFX the scroll is added and the image slides over the shell. Without it
            // the scroll is a factor: u is 0 everywhere at scroll 0, and at 0.5 it spans -0.5 to
            // 0.5, so the image changes scale instead.
            v.u = params.scrollFX ? n.x + scroll[0] : n.x * scroll[0];
            v.v = params.scrollFX ? n.z + scroll[1] : n.z * scroll[1];
            v.u2 = params.secScrollFX ? n.x + scroll[2] : n.x * scroll[2];
            v.v2 = params.secScrollFX ? n.z + scroll[3] : n.z * scroll[3];
        }
    }
}

int ShockWave3DEffect::LoadParams(const char* group, const char* name) {
    params = ShockWave3DParams();
    ParamSection* s = FindPreset(group, name);
    if (!s) return -1;
    LoadCommon(s);  // releases the effect first
    ParamFile pf;
    const std::string preset = s->name;
    pf.GetFloat(s, "Radius", params.radius);
    pf.GetFloat(s, "RadiusSpeed", params.radiusSpeed);
    pf.GetFloat(s, "StartAlpha", params.startAlpha);
    pf.GetFloat(s, "AlphaSpeed", params.alphaSpeed);
    // Read into locals, so that a refused pair leaves the defaults in params. Each count may be
    // acceptable alone while the pair is not: 32766 by 1 gives 65534 vertices and is taken, 40000
    // by 1 gives 80002 and is refused.
    int u = params.uSegs, v = params.vSegs;
    effectpreset::ReadCount(pf, s, "nrUSegs", u, 1, 65534, preset);
    effectpreset::ReadCount(pf, s, "nrVSegs", v, 1, 65534, preset);
    if (shell_fits(u, v)) {
        params.uSegs = u;
        params.vSegs = v;
    } else {
        GfxLog.Write("Effect preset " + preset + ": nrUSegs and nrVSegs refused (the shell would be too large)");
    }
    pf.GetBool(s, "BackfaceCull", params.backfaceCull);
    pf.GetBool(s, "UseTransform", params.useTransform);
    pf.GetFloat(s, "uScrollSpeed", params.uScrollSpeed);
    pf.GetFloat(s, "vScrollSpeed", params.vScrollSpeed);
    const char* second = pf.GetString(s, "SecondTexture");
    params.secondTexture = second ? second : "";
    pf.GetFloat(s, "secUScrollSpeed", params.secUScrollSpeed);
    pf.GetFloat(s, "secVScrollSpeed", params.secVScrollSpeed);
    pf.GetBool(s, "ScrollFX", params.scrollFX);
    pf.GetBool(s, "secScrollFX", params.secScrollFX);
    Init();
    return 0;
}

int ShockWave3DEffect::SaveParams(const char* group, const char* name) {
    if (SpecialEffect::SaveParams(group, name) != 0) return -1;
    ParamFile pf;
    ParamSection* s = FindPreset(group, name);
    pf.SetFloat(s, "Radius", params.radius);
    pf.SetFloat(s, "RadiusSpeed", params.radiusSpeed);
    pf.SetFloat(s, "StartAlpha", params.startAlpha);
    pf.SetFloat(s, "AlphaSpeed", params.alphaSpeed);
    pf.SetInt(s, "nrUSegs", params.uSegs);
    pf.SetInt(s, "nrVSegs", params.vSegs);
    pf.SetBool(s, "BackfaceCull", params.backfaceCull);
    pf.SetBool(s, "UseTransform", params.useTransform);
    pf.SetFloat(s, "uScrollSpeed", params.uScrollSpeed);
    pf.SetFloat(s, "vScrollSpeed", params.vScrollSpeed);
    pf.SetString(s, "SecondTexture", params.secondTexture.c_str());
    pf.SetFloat(s, "secUScrollSpeed", params.secUScrollSpeed);
    pf.SetFloat(s, "secVScrollSpeed", params.secVScrollSpeed);
    pf.SetBool(s, "ScrollFX", params.scrollFX);
    pf.SetBool(s, "secScrollFX", params.secScrollFX);
    return 0;
}

// --- Making an effect by type ---

SpecialEffect* NewEffectOfType(int type, const Vector3& at) {
    // Each case makes a new object and nothing here keeps it, so the caller has to take charge of
    // the pointer. A type without a case gives nullptr, which the caller must check for.
    switch (type) {
    case EFFECT_MANUAL: return new SpecialEffect(0, at, BLEND_ADD_ALPHA, nullptr, type, 0);
    case EFFECT_SPARKS: return new SparksEffect(0, at, nullptr, BLEND_ADD_ALPHA, nullptr, type);
    case EFFECT_SPARKRING: return new SparkRingEffect(0, at, nullptr, BLEND_ADD_ALPHA, nullptr, type);
    case EFFECT_SMOKE: return new SmokeEffect(0, at, nullptr, BLEND_ADD_ALPHA, nullptr, type);
    case EFFECT_BLOOD: return new BloodEffect(0, at, nullptr, BLEND_ADD_ALPHA, nullptr, type);
    // Takes no position, since splats get their places one by one through AddSplat.
    case EFFECT_BLOODSPLAT: return new BloodSplatEffect(0, nullptr, nullptr, type);
    case EFFECT_LASER: {
        LaserParams p;
        // The end point is set relative to the start, one unit along z, so the new beam has a
        // length wherever it is placed.
        p.endPoint = at + Vector3(0, 0, 1);
        return new LaserEffect(at, &p, BLEND_ADD_ALPHA, nullptr, type);
    }
    case EFFECT_ELECTRICITY: return new ElectricityEffect(at, nullptr, BLEND_ADD_ALPHA, nullptr, type);
    case EFFECT_SHOCKWAVE: return new ShockWaveEffect(at, nullptr, BLEND_ADD_ALPHA, nullptr, type);
    case EFFECT_SHOCKWAVE3D: return new ShockWave3DEffect(at, nullptr, BLEND_ADD_ALPHA, nullptr, type);
    case EFFECT_SHIELD: return new ShieldEffect(at, nullptr, BLEND_ADD_ALPHA, nullptr, type);
    case EFFECT_DECAL: {
        AnimationParams p;
        p.centre = at;
        // The two points lie one unit from the centre along z and x; not being in line with it,
        // they fix a level plane.
        p.plane0 = at + Vector3(0, 0, 1);
        p.plane1 = at + Vector3(1, 0, 0);
        return new AnimationEffect(&p, BLEND_ADD_ALPHA, nullptr);
    }
    default: return nullptr;
    }
}
