// Beams and arcs: camera-facing textured ribbons built in view space and drawn by the effects
// themselves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/ParamFile.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqSpecialFX.h"

namespace d3d = plat::d3d;

namespace {

// Two effects turn thin shapes into textured quads: a straight beam with an optional glow at its
// start, and a branching arc grown at random between two points. Update fades and scrolls an
// effect and reports whether it still lives, AddToBatch computes vertices for the current view,
// and the draw calls submit them, so AddToBatch has to come first. As those vertices are already
// in view space, drawing sets the view to identity and restores it afterwards. Lasers can also be
// drawn as one run grouped by texture. Init resets the running state, and loading a preset ends
// with it.
constexpr int kTriangleList = static_cast<int>(d3d::PrimitiveType::TriangleList);

EffectVertex vertex(float x, float y, float z, float u, float v, uint32_t colour) {
    EffectVertex e;
    e.x = x;
    e.y = y;
    e.z = z;
    e.u = u;
    e.v = v;
    e.colour = colour;
    return e;
}

}  // namespace

// --- Laser ---

LaserEffect::LaserEffect(Vector3 position, const LaserParams* p, int blend, const char* tex, int type_)
    : SpecialEffect(0, position, blend, tex, type_, 0) {
    if (p) params = *p;
    // Runs after params is filled in, because Init loads the flare named there.
    LaserEffect::Init();
}

LaserEffect::~LaserEffect() { ReleaseFlare(); }

// Resetting the handle to -1 makes a repeated call do nothing, which matters because Init,
// LoadParams and the destructor all come through here.
void LaserEffect::ReleaseFlare() {
    if (flareHandle >= 0 && RendererList) RendererList->ReleaseTexture(flareHandle);
    flareHandle = -1;
}

int LaserEffect::Init() {
    SpecialEffect::Init();
    liveCount = 1;
    scroll = 0.0f;
    // These match the corners set in AddToBatch: u = 0.5 + 0.5 * x and v = 0.5 + 0.5 * y, so x =
    // -1.732 gives -0.366 and y = 2 gives 1.5. Change both tables together.
    const float uv[3][2] = {{-0.366f, 0.0f}, {1.366f, 0.0f}, {0.5f, 1.5f}};
    for (int k = 0; k < 3; ++k) {
        flare[k].u = uv[k][0];
        flare[k].v = uv[k][1];
    }
    // A second Init (a preset load) must not leak the flare texture it already holds.
    ReleaseFlare();
    if (!params.flareTexture.empty() && RendererList) {
        flareHandle = RendererList->LoadTexture(params.flareTexture.c_str(), 0, 0);
        // Folds every failure code into -1, the single "no flare" value that DrawLaserRun counts
        // on.
        if (flareHandle < 0) flareHandle = -1;
    }
    return 0;
}

bool LaserEffect::Update() {
    // Without a renderer the time step is zero, so nothing fades or scrolls.
    const float dt = RendererList ? RendererList->frameTime : 0.0f;
    // Speeds are alpha units per unit of frameTime: 255 at speed 100 and a step of 0.1 becomes
    // 245. A negative speed brightens, up to 255.
    params.startAlpha = std::clamp(params.startAlpha - dt * params.startAlphaSpeed, 0.0f, 255.0f);
    params.endAlpha = std::clamp(params.endAlpha - dt * params.endAlphaSpeed, 0.0f, 255.0f);
    scroll += dt * params.scrollSpeed;
    // The laser ends only when both ends have faded out; one visible end keeps it alive.
    if (params.startAlpha <= 0.0f && params.endAlpha <= 0.0f) liveCount = 0;
    return liveCount > 0;
}

// Rebuilds the beam quad, and the flare triangle if there is one, from the current view. The eye
// is the origin in view space, so positions double as directions from the eye.
void LaserEffect::AddToBatch() {
    Matrix4 view;
    if (RendererList) RendererList->GetView(view);
    const Vector3 s = view.Transform(attachment.world);
    const Vector3 e = (attachment.node * view).Transform(params.endPoint);
    Vector3 f = e - s;
    f.Normalize();
    // The cross product is at right angles to both the beam and the sight line to its end, which
    // turns the ribbon's flat side to the camera. Thickness is therefore half the ribbon's width.
    Vector3 side = f.Cross(e);
    side.Normalize();
    side *= params.thickness;
    Vector3 toStart = s;
    toStart.Normalize();
    // Cosine of the angle between the beam and the direction from its start back to the eye: 1
    // means it points straight at the camera, negative means it points away.
    const float c = -toStart.Dot(f);
    float as = params.startAlpha, ae = params.endAlpha;
    // Seen nearly end-on, the ribbon would collapse into a sliver, so it fades out over the last
    // 0.03. For c = 0.985 the factor k is 0.5, and at c = 1 it is 0.
    if (c > 0.97f) {
        const float k = 1.0f - (c - 0.97f) / 0.03f;
        as *= k;
        ae *= k;
    }
    const uint32_t endColour = EffectColour(ae), startColour = EffectColour(as);
    // The order goes round the quad, end edge first, as the index pattern 0 1 2, 0 2 3 requires.
    // The v coordinate runs from scroll at the start to tiling + scroll at the end.
    beam[0] = vertex(e.x - side.x, e.y - side.y, e.z, 0.0f, params.tiling + scroll, endColour);
    beam[1] = vertex(e.x + side.x, e.y + side.y, e.z, 1.0f, params.tiling + scroll, endColour);
    beam[2] = vertex(s.x + side.x, s.y + side.y, s.z, 1.0f, scroll, startColour);
    beam[3] = vertex(s.x - side.x, s.y - side.y, s.z, 0.0f, scroll, startColour);
    if (flareHandle < 0) return;
    // Either the flare follows the viewing angle directly, or it moves towards fully on or off at
    // 1000 alpha units per unit of frameTime, so a full change takes 0.255 of that unit.
    if (params.fadeFlare) {
        flareAlpha = std::max(c, 0.0f) * 255.0f;
    } else {
        const float step = (RendererList ? RendererList->frameTime : 0.0f) * 1000.0f;
        flareAlpha = std::clamp(flareAlpha + (c > 0.0f ? step : -step), 0.0f, 255.0f);
    }
    // One triangle stands in for a quad: its inscribed circle has radius thickness, is centred on
    // the beam's start and covers the circle that fits inside the texture.
    const float t = params.thickness;
    const float corner[3][2] = {{-1.732f, -1.0f}, {1.732f, -1.0f}, {0.0f, 2.0f}};
    for (int k = 0; k < 3; ++k) {
        flare[k].x = s.x + t * corner[k][0];
        flare[k].y = s.y + t * corner[k][1];
        flare[k].z = s.z;
        flare[k].colour = EffectColour(flareAlpha);
    }
}

void LaserEffect::Draw() {
    GfxD3D* g = RendererList;
    if (!g) return;
    g->SetTexture(texture, 0);
    EffectPushStates(*g, 0);
    ApplyEffectBlendMode(*g, blendMode);
    g->PushView();
    // Any other view would transform the vertices a second time.
    g->LoadViewIdentity();
    EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg2);
    static const uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    g->DrawIndexed(beam, 0, 4, kQuad, 6, kTriangleList);
    if (flareHandle >= 0) {
        // The flare's coordinates run outside 0 to 1, so wrapping would show parts of repeated
        // copies around the glow. Wrap is put back after the draw.
        EffectStage(*g, 0, d3d::TextureStageState::Address, d3d::kTaddressClamp);
        // With the depth test always passing, the glow shows even where geometry covers the beam's
        // start. The renderer's value for this state is one below the D3D constant.
        g->SetState(RS_ZFUNC, static_cast<int32_t>(d3d::kCmpAlways) - 1);
        g->ApplyStates();
        g->SetTexture(flareHandle, 0);
        EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg2);
        if (g->pd3dDevice) g->pd3dDevice->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfLVertex, flare, 3, 0);
        EffectStage(*g, 0, d3d::TextureStageState::Address, d3d::kTaddressWrap);
    }
    EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg1);
    EffectPopStates(*g);
    g->PopView();
}

// Draws effects[first] up to but not including effects[end]. Every entry must be a LaserEffect,
// because the casts are unchecked, and the run must hold at least one. AddToBatch must already
// have filled each laser's vertices.
void EffectList::DrawLaserRun(size_t first, size_t end) {
    GfxD3D* g = RendererList;
    if (!g) return;
    // The textures in the order the run first uses them.
    auto textures_of = [&](auto handle) {
        // A linear search is enough to drop duplicates while keeping first-use order, which a
        // sorted set would lose.
        std::vector<int> seen;
        for (size_t i = first; i < end; ++i) {
            const int h = handle(static_cast<const LaserEffect&>(*effects[i]));
            if (std::find(seen.begin(), seen.end(), h) == seen.end()) seen.push_back(h);
        }
        return seen;
    };
    // One laser's states, set once for the run.
    EffectPushStates(*g, 0);
    // One blend mode serves the whole run and each laser's own blendMode is not consulted, so the
    // result matches Draw only for lasers that use this mode.
    ApplyEffectBlendMode(*g, BLEND_ADD_ALPHA);
    g->PushView();
    g->LoadViewIdentity();
    // The beams of each texture in calls of at most kBatchVertexLimit vertices.
    constexpr size_t kBeamsPerCall = kBatchVertexLimit / 4;
    for (const int tex : textures_of([](const LaserEffect& l) { return l.texture; })) {
        g->SetTexture(tex, 0);
        EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg2);
        size_t i = first;
        // The index i carries on across calls, so a full buffer is submitted and the scan resumes
        // at the next laser. Each pass also skips lasers with another texture, and may end with
        // nothing to draw.
        while (i < end) {
            runVertices.clear();
            runIndices.clear();
            for (; i < end && runVertices.size() < 4 * kBeamsPerCall; ++i) {
                const auto& l = static_cast<const LaserEffect&>(*effects[i]);
                if (l.texture != tex) continue;
                // Indices are relative to the current call's vertices, so base starts again at 0
                // whenever the buffer is cleared.
                const auto base = static_cast<uint16_t>(runVertices.size());
                runVertices.insert(runVertices.end(), l.beam, l.beam + 4);
                for (const uint16_t k : {0, 1, 2, 0, 2, 3}) runIndices.push_back(static_cast<uint16_t>(base + k));
            }
            if (!runVertices.empty())
                g->DrawIndexed(runVertices.data(), 0, static_cast<int>(runVertices.size()), runIndices.data(),
                               static_cast<int>(runIndices.size()), kTriangleList);
        }
    }
    // The flares over everything, as each laser draws its own.
    const std::vector<int> flares = textures_of([](const LaserEffect& l) { return l.flareHandle; });
    // The handles are distinct and -1 is the only negative one, so two or more entries must
    // include a real texture. A single entry has to be tested itself.
    if (flares.size() > 1 || flares.front() >= 0) {
        EffectStage(*g, 0, d3d::TextureStageState::Address, d3d::kTaddressClamp);
        g->SetState(RS_ZFUNC, static_cast<int32_t>(d3d::kCmpAlways) - 1);
        g->ApplyStates();
        for (const int tex : flares) {
            if (tex < 0) continue;
            g->SetTexture(tex, 0);
            EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg2);
            size_t i = first;
            while (i < end) {
                runVertices.clear();
                // Flares are plain triangle lists without indices, three vertices each, with the
                // same number of lasers per call as the beams.
                for (; i < end && runVertices.size() < 3 * kBeamsPerCall; ++i) {
                    const auto& l = static_cast<const LaserEffect&>(*effects[i]);
                    if (l.flareHandle == tex) runVertices.insert(runVertices.end(), l.flare, l.flare + 3);
                }
                if (!runVertices.empty() && g->pd3dDevice)
                    g->pd3dDevice->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfLVertex, runVertices.data(),
                                                 static_cast<uint32_t>(runVertices.size()), 0);
            }
        }
        EffectStage(*g, 0, d3d::TextureStageState::Address, d3d::kTaddressWrap);
    }
    EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg1);
    EffectPopStates(*g);
    g->PopView();
}

// The end point belongs to the placed effect and not to the preset, so it survives the reset to
// defaults. An unknown preset returns -1 with the other parameters at their defaults.
int LaserEffect::LoadParams(const char* group, const char* name) {
    const Vector3 end = params.endPoint;
    params = LaserParams();
    params.endPoint = end;
    ParamSection* s = FindPreset(group, name);
    if (!s) return -1;
    ReleaseFlare();
    LoadCommon(s);  // releases the effect first
    ParamFile pf;
    pf.GetFloat(s, "EndAlpha", params.endAlpha);
    // The odd capital L is part of the key and is spelled the same in SaveParams; changing one
    // alone would lose the value.
    pf.GetFloat(s, "StartALpha", params.startAlpha);
    pf.GetFloat(s, "Thickness", params.thickness);
    pf.GetFloat(s, "StartAlphaSpeed", params.startAlphaSpeed);
    pf.GetFloat(s, "EndAlphaSpeed", params.endAlphaSpeed);
    pf.GetFloat(s, "Tiling", params.tiling);
    pf.GetFloat(s, "ScrollSpeed", params.scrollSpeed);
    pf.GetBool(s, "FadeFlare", params.fadeFlare);
    const char* flareName = pf.GetString(s, "FlareTexture");
    params.flareTexture = flareName ? flareName : "";
    float length = 0.0f;
    // Length moves the end point along the existing direction: from a start at the origin and an
    // end at (0, 0, 4), a Length of 10 gives (0, 0, 10). Without the key the end point stays put.
    if (pf.GetString(s, "Length")) {
        pf.GetFloat(s, "Length", length);
        const Vector3 start = attachment.local;
        Vector3 d = params.endPoint - start;
        d.Normalize();
        params.endPoint = start + d * length;
    }
    // Comes last because it loads the flare texture by the name just read.
    Init();
    return 0;
}

// The base class saves first, and the section is then looked up and used unchecked, so that call
// must have left one under this name.
int LaserEffect::SaveParams(const char* group, const char* name) {
    if (SpecialEffect::SaveParams(group, name) != 0) return -1;
    ParamFile pf;
    ParamSection* s = FindPreset(group, name);
    pf.SetString(s, "Texture", textureName.c_str());
    pf.SetFloat(s, "EndAlpha", params.endAlpha);
    pf.SetFloat(s, "StartALpha", params.startAlpha);
    pf.SetFloat(s, "Thickness", params.thickness);
    pf.SetFloat(s, "StartAlphaSpeed", params.startAlphaSpeed);
    pf.SetFloat(s, "EndAlphaSpeed", params.endAlphaSpeed);
    pf.SetFloat(s, "Tiling", params.tiling);
    pf.SetFloat(s, "ScrollSpeed", params.scrollSpeed);
    pf.SetString(s, "FlareTexture", params.flareTexture.c_str());
    pf.SetBool(s, "FadeFlare", params.fadeFlare);
    // Only the distance is stored, not the direction, which is what LoadParams expects.
    pf.SetFloat(s, "Length", (params.endPoint - attachment.local).Length());
    return 0;
}

// --- Electricity ---

int ElectricityMaxSegments(int mainSubDivs, int maxTreeDepth) {
    // Every inner point of the main chain may carry a branch of maxTreeDepth points.
    const long long n = static_cast<long long>(std::max(mainSubDivs, 0)) * (1 + std::max(maxTreeDepth, 0)) + 1;
    // Counts links rather than points: 10 inner points with a depth of 5 give 10 * 6 + 1 = 61, the
    // last being the link to the end point. The cap keeps the result within int.
    return static_cast<int>(std::min<long long>(n, 1LL << 30));
}

ElectricityEffect::ElectricityEffect(Vector3 position, const ElectricityParams* p, int blend, const char* tex,
                                     int type_)
    : SpecialEffect(0, position, blend, tex, type_, 0) {
    if (p) params = *p;
    // Both counts fall back together, since the limit applies to their combined size. Arcs use
    // four vertices per link and 16-bit indices, so kMaxArcSegments must not exceed 65536 / 4 =
    // 16384.
    if (params.mainSubDivs < 0 || params.maxTreeDepth < 0 ||
        ElectricityMaxSegments(params.mainSubDivs, params.maxTreeDepth) > kMaxArcSegments) {
        params.mainSubDivs = ElectricityParams().mainSubDivs;
        params.maxTreeDepth = ElectricityParams().maxTreeDepth;
    }
    ElectricityEffect::Init();
}

ElectricityEffect::~ElectricityEffect() { ElectricityEffect::Release(); }

// Dropping the tree makes the next AddToBatch grow a new one, so changes to the end point, spread
// or counts take effect only after this has run.
int ElectricityEffect::Init() {
    SpecialEffect::Init();
    liveCount = 1;
    vertices.clear();
    indices.clear();
    scroll = 0.0f;
    root.reset();
    // A bare pointer into the tree that root owns, so it has to be cleared whenever root is.
    endPoint = nullptr;
    pointCount = 0;
    return 0;
}

void ElectricityEffect::Release() {
    root.reset();
    endPoint = nullptr;
    pointCount = 0;
    SpecialEffect::Release();
}

bool ElectricityEffect::Update() {
    // Fading and scrolling are amounts per call here, not scaled by frame time as the laser's are.
    params.startAlpha -= params.alphaSpeed;
    scroll += params.scrollSpeed;
    if (params.startAlpha <= 0.0f) liveCount = 0;
    return liveCount > 0;
}

// Adds a single chain of at most depth points, each placed at random around the one before. The
// raw pointers remain valid because every point is its own heap object, even when a children
// vector grows.
void ElectricityEffect::GrowBranch(ArcPoint* from, int depth) {
    while (depth > 0) {
        auto p = std::make_unique<ArcPoint>();
        p->current = p->rest = from->rest + RandomDirection(1.0f) * params.spread;
        ArcPoint* next = p.get();
        from->children.push_back(std::move(p));
        ++pointCount;
        // The chain goes on for random values up to 25599, about 78 percent of the range 0 to
        // 32767, so most branches end before full depth.
        if (!(static_cast<float>(EffectRand()) * 256.0f / 32767.0f < 200.0f)) return;
        from = next;
        --depth;
    }
}

void ElectricityEffect::BuildTree() {
    Vector3 p = attachment.local;
    const int subdivs = std::max(params.mainSubDivs, 0);
    // Divides the distance into subdivs + 1 equal steps: a length of 10 with 4 inner points gives
    // steps of 2, at 2, 4, 6 and 8.
    const Vector3 step = (params.endPoint - p) * (1.0f / static_cast<float>(subdivs + 1));
    root = std::make_unique<ArcPoint>();
    root->current = root->rest = p;
    pointCount = 1;
    ArcPoint* last = root.get();
    for (int i = 0; i < subdivs; ++i) {
        p += step;
        auto n = std::make_unique<ArcPoint>();
        // The random offset goes on the point and not on p, so deviations do not add up along the
        // chain.
        n->current = n->rest = p + RandomDirection(1.0f) * params.spread;
        ArcPoint* next = n.get();
        last->children.push_back(std::move(n));
        last = next;
        ++pointCount;
        if (static_cast<float>(EffectRand()) * 256.0f / 32767.0f < 200.0f) GrowBranch(last, params.maxTreeDepth);
    }
    auto e = std::make_unique<ArcPoint>();
    e->current = e->rest = params.endPoint;
    endPoint = e.get();
    last->children.push_back(std::move(e));
    // The root is counted as well, so the number of links is pointCount - 1.
    ++pointCount;
}

// Offsets are taken from rest, not from the last jittered place, so the arc trembles around its
// shape without drifting away.
void ElectricityEffect::Jitter(ArcPoint* p) {
    p->current = p->rest + RandomDirection(1.0f) * params.animStrength;
    for (auto& c : p->children) Jitter(c.get());
}

// Writes one quad for each parent-child link, depth first. AddToBatch must have sized both buffers
// and set vertexAt and indexAt to zero, as nothing here checks bounds.
void ElectricityEffect::EmitQuads(const ArcPoint* p, const Matrix4& m, uint32_t colour) {
    for (const auto& child : p->children) {
        const Vector3 d = m.Transform(p->current), c = m.Transform(child->current);
        // The link's screen direction turned by 90 degrees: from d = (0, 0) to c = (4, 0) it is
        // (0, 4), or (0, thickness) once scaled.
        Vector3 side(d.y - c.y, c.x - d.x, 0.0f);
        side.Normalize();
        side *= params.thickness;
        const auto k = static_cast<uint16_t>(vertexAt);
        vertices[static_cast<size_t>(vertexAt++)] = vertex(c.x - side.x, c.y - side.y, c.z, 0.0f, scroll, colour);
        vertices[static_cast<size_t>(vertexAt++)] = vertex(c.x + side.x, c.y + side.y, c.z, 1.0f, scroll, colour);
        vertices[static_cast<size_t>(vertexAt++)] =
            vertex(d.x + side.x, d.y + side.y, d.z, 1.0f, params.tiling + scroll, colour);
        vertices[static_cast<size_t>(vertexAt++)] =
            vertex(d.x - side.x, d.y - side.y, d.z, 0.0f, params.tiling + scroll, colour);
        const uint16_t quad[6] = {k, static_cast<uint16_t>(k + 1), static_cast<uint16_t>(k + 2), k,
                                  static_cast<uint16_t>(k + 2), static_cast<uint16_t>(k + 3)};
        for (uint16_t i : quad) indices[static_cast<size_t>(indexAt++)] = i;
        EmitQuads(child.get(), m, colour);
    }
}

void ElectricityEffect::AddToBatch() {
    // The frame that builds the tree shows it at rest; jitter starts with the next call.
    if (!root) BuildTree();
    else if (params.animate) Jitter(root.get());
    const size_t segments = static_cast<size_t>(std::max(pointCount - 1, 0));
    const size_t needV = 4 * segments, needI = 6 * segments;
    // Spare vertices do no harm because no index refers to them. The index array gets no spare
    // room, since Draw submits all of it.
    if (vertices.size() < needV) vertices.resize(needV + 25);
    if (indices.size() < needI) indices.resize(needI);
    vertexAt = indexAt = 0;
    Matrix4 view;
    if (RendererList) RendererList->GetView(view);
    // The tree is kept in the attachment node's space, so moving the node carries the arc along
    // without a rebuild.
    EmitQuads(root.get(), attachment.node * view, EffectColour(params.startAlpha));
}

void ElectricityEffect::Draw() {
    GfxD3D* g = RendererList;
    if (!g || vertices.empty()) return;
    g->SetTexture(texture, 0);
    EffectPushStates(*g, 0);
    ApplyEffectBlendMode(*g, blendMode);
    g->PushView();
    g->LoadViewIdentity();
    g->DrawIndexed(vertices.data(), 0, static_cast<int>(vertices.size()), indices.data(),
                   static_cast<int>(indices.size()), kTriangleList);
    EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg1);
    EffectPopStates(*g);
    // The view the caller had is put back (later drawing in the same frame relies on it).
    g->PopView();
}

// Passes the points untransformed, so the lines appear in whatever space the caller has set up.
void ElectricityEffect::DrawTreeLines(const ArcPoint* point) {
    if (!point || !RendererList) return;
    for (const auto& c : point->children) {
        RendererList->DrawLineXYZ(point->current.x, point->current.y, point->current.z, c->current.x, c->current.y,
                                  c->current.z, 0xFF0000);
        DrawTreeLines(c.get());
    }
}

int ElectricityEffect::LoadParams(const char* group, const char* name) {
    const Vector3 end = params.endPoint;
    params = ElectricityParams();
    params.endPoint = end;
    ParamSection* s = FindPreset(group, name);
    if (!s) return -1;
    LoadCommon(s);  // releases the effect first
    ParamFile pf;
    const std::string preset = s->name;
    const int maxSegments = kMaxArcSegments;
    pf.GetFloat(s, "StartAlpha", params.startAlpha);
    int depth = params.maxTreeDepth;
    // This bounds each count on its own; their combined size is tested below, once both are known.
    effectpreset::ReadCount(pf, s, "MaxTreeDepth", depth, 0, maxSegments, preset);
    pf.GetFloat(s, "Thickness", params.thickness);
    pf.GetFloat(s, "Tiling", params.tiling);
    pf.GetFloat(s, "ScrollSpeed", params.scrollSpeed);
    pf.GetFloat(s, "AlphaSpeed", params.alphaSpeed);
    int subdivs = params.mainSubDivs;
    effectpreset::ReadCount(pf, s, "MainSubDivs", subdivs, 0, maxSegments, preset);
    // The pair is accepted or refused as a whole. On refusal params still holds the defaults set
    // at the top.
    if (ElectricityMaxSegments(subdivs, depth) <= maxSegments) {
        params.maxTreeDepth = depth;
        params.mainSubDivs = subdivs;
    } else if (depth != params.maxTreeDepth || subdivs != params.mainSubDivs) {
        GfxLog.Write("Effect preset " + preset + ": MainSubDivs and MaxTreeDepth refused (the arc would be too large)");
    }
    pf.GetBool(s, "Animate", params.animate);
    pf.GetFloat(s, "AnimStrength", params.animStrength);
    pf.GetFloat(s, "Spread", params.spread);
    pf.GetBool(s, "AnimateStart", params.animateStart);
    pf.GetBool(s, "AnimateEnd", params.animateEnd);
    Init();
    return 0;
}

int ElectricityEffect::SaveParams(const char* group, const char* name) {
    if (SpecialEffect::SaveParams(group, name) != 0) return -1;
    ParamFile pf;
    ParamSection* s = FindPreset(group, name);
    // The keys must stay the same as in LoadParams. The end point is not saved, and loading keeps
    // the one already set.
    pf.SetFloat(s, "StartAlpha", params.startAlpha);
    pf.SetInt(s, "MaxTreeDepth", params.maxTreeDepth);
    pf.SetFloat(s, "Thickness", params.thickness);
    pf.SetFloat(s, "Tiling", params.tiling);
    pf.SetFloat(s, "ScrollSpeed", params.scrollSpeed);
    pf.SetFloat(s, "AlphaSpeed", params.alphaSpeed);
    pf.SetInt(s, "MainSubDivs", params.mainSubDivs);
    pf.SetBool(s, "Animate", params.animate);
    pf.SetFloat(s, "AnimStrength", params.animStrength);
    pf.SetFloat(s, "Spread", params.spread);
    pf.SetBool(s, "AnimateStart", params.animateStart);
    pf.SetBool(s, "AnimateEnd", params.animateEnd);
    return 0;
}
