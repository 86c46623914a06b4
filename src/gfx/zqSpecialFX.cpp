// The special-effect base: placement on a model, particles, camera-facing triangles, the common
// preset keys, the effect list and its render batches.
#include "gfx/zqSpecialFX.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>

#include "gfx/GfxD3D.h"
#include "gfx/ParamFile.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqMesh.h"

namespace d3d = plat::d3d;

namespace {

// Indexed by EffectType, so the order must match that enum. The names are also the middle part of
// preset section names, so renaming one loses its saved presets.
const char* const kTypeNames[EFFECT_TYPE_COUNT] = {
    "Manual", "Sparks", "Smoke", "FlareLight", "BitmapExplosion", "Bubbles", "Snow", "ShockWave", "Laser",
    "Electricity", "ShockWave3D", "Shield", "SparkRing", "Blood", "BloodSplat", "Animation", "Decal",
};

// The corner directions of a particle's triangle: an equilateral triangle whose inscribed circle
// has radius 1, so that the fixed texture coordinates put the texture's unit square on -s..+s.
const Vector3 kCorner[3] = {Vector3(-1.732f, -1.0f, 0.0f), Vector3(1.732f, -1.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f)};
const float kCornerUV[3][2] = {{-0.366f, 0.0f}, {1.366f, 0.0f}, {0.5f, 1.5f}};

EffectList* current_list = nullptr;

// The next effect identity; 0 is kept for "no effect".
EffectId next_effect_id() {
    // Atomic, so effects made on different threads still get different ids; relaxed order is
    // enough because no other data depends on it.
    static std::atomic<EffectId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void EffectStage(GfxD3D& g, int s, d3d::TextureStageState type, uint32_t value) {
    g.SetTextureStageState(s, static_cast<int>(type), value);
}

// The cached states take the device constants less one, hence the subtraction here and in the
// blend and draw code. The two blend states are pushed without a value so that a draw may change
// them and the pop brings them back.
void EffectPushStates(GfxD3D& g, int cull) {
    g.PushState(RS_ZWRITEENABLE, 0);
    g.PushState(RS_CULLMODE, cull);
    g.PushState(RS_ZFUNC, static_cast<int32_t>(d3d::kCmpLessEqual) - 1);
    g.PushState(RS_ALPHABLENDENABLE, 1);
    g.PushState(RS_SRCBLEND);
    g.PushState(RS_DESTBLEND);
}

void EffectPopStates(GfxD3D& g) {
    g.PopState(RS_SRCBLEND);
    g.PopState(RS_ZWRITEENABLE);
    g.PopState(RS_CULLMODE);
    g.PopState(RS_ZFUNC);
    g.PopState(RS_ALPHABLENDENABLE);
    g.PopState(RS_DESTBLEND);
}

const char* EffectTypeName(int type) { return type >= 0 && type < EFFECT_TYPE_COUNT ? kTypeNames[type] : nullptr; }

int NearestInt(float f) {
    // An effect's values come from preset files: a value no int holds (not a number, infinite,
    // beyond +-2^31) gives 0 or the nearest end of the range instead of an undefined conversion.
    if (std::isnan(f)) return 0;
    // The largest int has no exact float and would round up to 2^31, so the test is against 2^31
    // itself. The lower end, -2^31, is exact and passes through.
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (f < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(std::nearbyint(f));
}

int EffectRand() {
    const GfxShellServices& s = gfx_shell_services();
    return s.rand ? s.rand() : 0;
}

const Vector3* UnitSphereTable() { return NormalTable().data(); }

// The cast to unsigned keeps the index inside the table even for a negative random value. Without
// an installed generator the result is the first entry.
Vector3 RandomDirection(float scale) {
    const int r = EffectRand();
    return UnitSphereTable()[static_cast<unsigned>(r) % kNormalTableSize] * scale;
}

// --- Placement ---

EffectAttachment::~EffectAttachment() {
    if (handle) ModelHandle::Release(handle);
}

// A model pointer wins over the handle. With neither, the node is identity and world equals local.
void EffectAttachment::Update() {
    if (model) {
        model->GetWorldMatrix(node);
    } else if (handle) {
        // Once the handle's model is gone the node keeps its last value, so the effect stays where
        // the model was.
        if (handle->GetModel()) handle->GetModel()->GetWorldMatrix(node);
    } else {
        node.SetIdentity();
    }
    world = node.Transform(local);
    world.w = 1.0f;
}

// Takes no reference, so ForgetModelInEffects has to clear the pointer when the model is
// destroyed. A handle already held is kept and is used again when model becomes null.
void EffectAttachment::AttachModel(zqModel* m) {
    model = m;
    Update();
}

void EffectAttachment::AttachHandle(ModelHandle* h) {
    // SparkRingEffect::Step attaches the same handle to its children every frame, so this path
    // leaves the reference count alone.
    if (h == handle) {
        Update();
        return;
    }
    if (h) h->AddRef();
    if (handle) ModelHandle::Release(handle);
    handle = h;
    Update();
}

// --- Blend states ---

void ApplyEffectBlendMode(GfxD3D& g, int blendMode) {
    assert((blendMode == BLEND_ADD_ALPHA || blendMode == BLEND_ALPHA_BLEND) && "blend mode");
    EffectStage(g, 1, d3d::TextureStageState::ColorOp, d3d::kTopDisable);
    EffectStage(g, 1, d3d::TextureStageState::AlphaOp, d3d::kTopDisable);
    EffectStage(g, 0, d3d::TextureStageState::AlphaArg2, d3d::kTaDiffuse);
    g.SetState(RS_SRCBLEND, static_cast<int32_t>(d3d::kBlendSrcAlpha) - 1);
    // Here the pixel's alpha is texture alpha times vertex alpha, and the background is dimmed by
    // it. In the additive case below the vertex alpha alone scales the colour and the background
    // is kept in full: alpha 128 adds about half the pixel's colour.
    if (blendMode == BLEND_ALPHA_BLEND) {
        g.SetState(RS_DESTBLEND, static_cast<int32_t>(d3d::kBlendInvSrcAlpha) - 1);
        EffectStage(g, 0, d3d::TextureStageState::AlphaArg1, d3d::kTaTexture);
        EffectStage(g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopModulate);
    } else {
        g.SetState(RS_DESTBLEND, static_cast<int32_t>(d3d::kBlendOne) - 1);
        EffectStage(g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg2);
    }
}

// --- The base effect ---

SpecialEffect::SpecialEffect(int n, Vector3 position, int blendMode_, const char* texture_, int type_, int user_)
    : id(next_effect_id()), blendMode(blendMode_), type(type_), user(user_) {
    assert(n >= 0 && "nr>=0");
    attachment.local = position;
    if (texture_) textureName = texture_;
    // No Init here: a virtual call from this constructor would reach the base versions, not those
    // of a derived class.
    SetParticleCount(std::max(n, 0));
}

SpecialEffect::~SpecialEffect() { SpecialEffect::Release(); }

void SpecialEffect::SetParticleCount(int n) {
    if (n <= 0) return;
    particles.assign(static_cast<size_t>(n), EffectParticle());
    triangles.assign(static_cast<size_t>(n), EffectTriangle());
}

// The attachment is updated first because Restart emits particles at its world position. A texture
// that fails to load is logged and the effect goes on with -1; the result is still 0.
int SpecialEffect::Init() {
    attachment.Update();
    // A second start (a preset load starts an effect twice) gives back the texture it holds.
    if (texture >= 0 && RendererList) RendererList->ReleaseTexture(texture);
    texture = -1;
    liveCount = 0;
    Restart();
    if (!textureName.empty()) {
        GfxD3D* g = RendererList;
        texture = g ? g->LoadTexture(textureName.c_str(), 6, 4) : -1;
        if (texture < 0) {
            texture = -1;
            GfxLog.Write("Cannot load particle texture");
        }
    }
    return 0;
}

void SpecialEffect::Release() {
    particles.clear();
    triangles.clear();
    if (texture >= 0 && RendererList) RendererList->ReleaseTexture(texture);
    texture = -1;
}

void SpecialEffect::EmitParticle(EffectParticle& p) {
    p.position = attachment.world;
    p.alive = 1;
    // Random energy from 55 to 254 and, below, size from 1 to 11, so a new particle passes the
    // checks in Update.
    p.energy = static_cast<float>(EffectRand() % 200 + 55);
    p.colour = EffectColour(p.energy);
    p.velocity = Vector3();
    p.size = static_cast<float>(EffectRand()) * 10.0f / 32767.0f + 1.0f;
}

void SpecialEffect::Restart() {
    liveCount = 0;
    for (EffectParticle& p : particles) EmitParticle(p);
}

bool SpecialEffect::Update() {
    liveCount = 0;
    for (EffectParticle& p : particles) {
        if (!p.alive) continue;
        if (p.energy > 0.0f && p.size > 0.0f) ++liveCount;
        else p.alive = 0;
    }
    return liveCount > 0;
}

void SpecialEffect::BuildGeometry() {
    Matrix4 view;
    if (RendererList) RendererList->GetView(view);
    const size_t n = std::min(particles.size(), triangles.size());
    for (size_t i = 0; i < n; ++i) {
        const EffectParticle& p = particles[i];
        if (!p.alive) continue;
        // The centre is transformed first and the corner offsets are added in view space, so the
        // triangle stays parallel to the screen at any camera angle.
        const Vector3 c = view.Transform(p.position);
        EffectTriangle& t = triangles[i];
        for (int k = 0; k < 3; ++k) {
            t.corner[k].x = c.x + kCorner[k].x * p.size;
            t.corner[k].y = c.y + kCorner[k].y * p.size;
            t.corner[k].z = c.z;
        }
        t.colour = EffectColour(p.energy, p.colour);
    }
}

void SpecialEffect::AddToBatch() {
    GfxD3D* g = RendererList;
    if (g) {
        g->PushWorld();
        g->LoadWorldIdentity();
    }
    BuildGeometry();
    if (g) g->PopWorld();
    AppendToBatch();
}

// The batch stores pointers, not copies, so the triangles must stay in place until DrawBatches has
// read them.
void SpecialEffect::AppendToBatch() {
    EffectBatch& b = CurrentEffectList().BatchFor(blendMode, texture, type);
    const size_t n = std::min(particles.size(), triangles.size());
    for (size_t i = 0; i < n; ++i)
        if (particles[i].alive) b.triangles.push_back(&triangles[i]);
}

// --- Presets ---

ParamSection* SpecialEffect::FindPreset(const char* group, const char* name) const {
    return ParamFile().FindSection(group, TypeName(), name);
}

std::string SpecialEffect::PresetName(const char* group, const char* name) const {
    const char* t = TypeName();
    return std::string(group ? group : "") + "." + (t ? t : "?") + "." + (name ? name : "");
}

int SpecialEffect::LoadParams(const char* group, const char* name) {
    ParamSection* s = FindPreset(group, name);
    if (!s) return -1;
    return LoadCommon(s);
}

int SpecialEffect::LoadCommon(ParamSection* s) {
    ParamFile pf;
    // Read before Release empties the array. A refused NumParticles keeps this count, so 50 stays
    // 50 when the preset says -5, while a missing key leaves the effect with no particles.
    const int before = ParticleCount();
    Release();
    const char* tex = pf.GetString(s, "Texture");
    textureName = tex ? tex : "";
    if (const char* mode = pf.GetString(s, "BlendMode"))
        blendMode = ParamEntry("AlphaBlend").NameEquals(mode) ? BLEND_ALPHA_BLEND : BLEND_ADD_ALPHA;
    int n = 0;
    if (pf.GetString(s, "NumParticles")) {
        n = before;
        effectpreset::ReadCount(pf, s, "NumParticles", n, 0, kMaxEffectParticles, s->name);
    }
    SetParticleCount(n);
    // Virtual: a derived effect starts here with the parameters it has now, which is why the
    // Sparks and ring loads call Init again after reading their own keys.
    Init();
    return 0;
}

int SpecialEffect::SaveParams(const char* group, const char* name) {
    ParamFile pf;
    ParamSection* s = pf.AddSection(group, TypeName(), name);
    if (!s) return -1;
    pf.SetString(s, "Texture", textureName.c_str());
    pf.SetString(s, "BlendMode", blendMode == BLEND_ALPHA_BLEND ? "AlphaBlend" : "AddAlpha");
    pf.SetInt(s, "NumParticles", ParticleCount());
    return 0;
}

namespace effectpreset {

void ReadCount(ParamFile& pf, const ParamSection* s, const char* key, int& value, int lo, int hi,
               const std::string& preset) {
    const char* text = pf.GetString(s, key);
    if (!text) return;
    int v = value;
    pf.GetInt(s, key, v);
    if (v < lo || v > hi) {
        char line[256];
        std::snprintf(line, sizeof line, "Effect preset %s: %s = %d refused (allowed %d to %d)", preset.c_str(), key,
                      v, lo, hi);
        GfxLog.Write(line);
        return;
    }
    value = v;
}

void ReadPositive(ParamFile& pf, const ParamSection* s, const char* key, float& value, const std::string& preset) {
    if (!pf.GetString(s, key)) return;
    float v = value;
    pf.GetFloat(s, key, v);
    // Written as a negation so that not-a-number, which is not greater than anything, is refused
    // too.
    if (!(v > 0.0f) || !std::isfinite(v)) {
        GfxLog.Write("Effect preset " + preset + ": " + key + " refused (must be greater than 0)");
        return;
    }
    value = v;
}

}  // namespace effectpreset

// --- The list ---

EffectList& GlobalEffectList() {
    static EffectList list;
    return list;
}

void EffectListStart() {
    auto* manual = new SpecialEffect(0, Vector3(0, 0, 0), BLEND_ADD_ALPHA, nullptr, EFFECT_MANUAL, 0);
    GlobalEffectList().Add(manual);
    GlobalEffectList().Remove(manual);
}

EffectList& CurrentEffectList() { return current_list ? *current_list : GlobalEffectList(); }

namespace {

// Every effect list alive (never destroyed itself, so a model deleted late at exit finds it).
std::vector<EffectList*>& live_lists() {
    static auto* lists = new std::vector<EffectList*>();
    return *lists;
}

}  // namespace

EffectList::EffectList() { live_lists().push_back(this); }

EffectList::~EffectList() {
    Clear();
    if (current_list == this) current_list = nullptr;
    auto& lists = live_lists();
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

// An effect whose pointer is cleared falls back to its handle or, without one, to its local offset
// in world space at the next attachment update.
void ForgetModelInEffects(const zqModel* node) {
    for (EffectList* list : live_lists())
        for (SpecialEffect* e : list->effects)
            if (e && e->attachment.model == node) e->attachment.model = nullptr;
}

bool RemoveEffectFromItsList(SpecialEffect* effect) {
    for (EffectList* list : live_lists())
        if (list->Contains(effect)) {
            list->Remove(effect);
            return true;
        }
    return false;
}

SpecialEffect* EffectList::Add(SpecialEffect* effect) {
    assert(effect && "newSystem");
    current_list = this;
    if (effect) effects.push_back(effect);
    return effect;
}

bool EffectList::Contains(const SpecialEffect* effect) const {
    return std::find(effects.begin(), effects.end(), effect) != effects.end();
}

SpecialEffect* EffectList::Find(EffectId id) const {
    if (id == 0) return nullptr;
    for (SpecialEffect* e : effects)
        if (e && e->id == id) return e;
    return nullptr;
}

bool EffectList::RemoveById(EffectId id) {
    SpecialEffect* e = Find(id);
    if (!e) return false;
    Remove(e);
    return true;
}

void EffectList::Remove(SpecialEffect* effect) {
    auto it = std::find(effects.begin(), effects.end(), effect);
    if (it == effects.end()) return;
    // The batches may point into the effect's triangles until they are collected again.
    ClearBatches();
    // Out of the list before deletion, so a destructor that works on the list does not meet the
    // dying effect.
    effects.erase(it);
    delete effect;
}

void EffectList::Clear() {
    // An effect's destructor may reach effects after it (a ring's children, a blood effect's
    // splats); each is taken out of the list before it is deleted.
    while (!effects.empty()) {
        SpecialEffect* e = effects.front();
        effects.erase(effects.begin());
        delete e;
    }
    ClearBatches();
}

void EffectList::StepAll() {
    // The size is read again in each round and access is by index, so a Step that adds effects
    // does not break the loop, and the new ones are stepped too.
    for (size_t i = 0; i < effects.size(); ++i) effects[i]->Step();
}

void EffectList::UpdateTransforms() {
    for (size_t i = 0; i < effects.size(); ++i) effects[i]->UpdateTransform();
}

void EffectList::Update() {
    for (size_t i = 0; i < effects.size();) {
        SpecialEffect* e = effects[i];
        if (e->Update()) {
            ++i;
            continue;
        }
        // The index stays put because the next effect moves into this slot: when B ends in A, B,
        // C, C is updated next.
        effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
        delete e;
    }
}

void EffectList::ClearBatches() {
    for (EffectBatch& b : batches) b.triangles.clear();
}

// The reference lasts until another key is appended, since the vector may then move its batches.
EffectBatch& EffectList::BatchFor(int blendMode, int texture, int type) {
    for (EffectBatch& b : batches)
        if (b.blendMode == blendMode && b.texture == texture && b.type == type) return b;
    EffectBatch b;
    b.blendMode = blendMode;
    b.texture = texture;
    b.type = type;
    batches.push_back(std::move(b));
    return batches.back();
}

void EffectList::CollectBatches() {
    ClearBatches();
    EffectList* previous = current_list;
    // AppendToBatch writes to the current list, so this list takes that role while its effects
    // hand over triangles.
    current_list = this;
    for (size_t i = 0; i < effects.size(); ++i) effects[i]->AddToBatch();
    current_list = previous;
}

// The texture coordinates repeat every three vertices and are written once: vertex 7 is corner 1.
// DrawBatches then fills in position and colour, three vertices at a time from the start of the
// buffer.
void EffectList::ResizeVertices(size_t n) {
    vertices.resize(n);
    for (size_t i = 0; i < n; ++i) {
        vertices[i].u = kCornerUV[i % 3][0];
        vertices[i].v = kCornerUV[i % 3][1];
    }
}

namespace {

bool batchable_laser(const SpecialEffect* e) {
    const auto* laser = dynamic_cast<const LaserEffect*>(e);
    return laser && laser->Batchable();
}

}  // namespace

void EffectList::DrawBatches() {
    // Neighbouring additive lasers are drawn as one run, a lone one by its own Draw. In laser,
    // laser, sparks, laser the first two form a run and the last is drawn alone.
    for (size_t i = 0; i < effects.size();) {
        size_t end = i;
        while (end < effects.size() && batchable_laser(effects[end])) ++end;
        if (end - i > 1) {
            DrawLaserRun(i, end);
            i = end;
        } else {
            effects[i++]->Draw();
        }
    }
    if (batches.empty()) return;
    GfxD3D* g = RendererList;
    if (!g) return;
    // The triangles are already in view space, so the view must be identity while they are drawn.
    g->PushView();
    g->LoadViewIdentity();
    EffectPushStates(*g, static_cast<int32_t>(d3d::kCullNone) - 1);
    // The corner coordinates reach outside 0..1, so wrapping would repeat the texture in the
    // triangle's tips.
    EffectStage(*g, 0, d3d::TextureStageState::Address, d3d::kTaddressClamp);
    // The alpha test is the device's own state, outside the cached states: saved and put back.
    uint32_t alphaTest = 0;
    d3d::Device* dev = g->pd3dDevice;
    if (dev) {
        dev->GetRenderState(d3d::RenderState::AlphaTestEnable, alphaTest);
        dev->SetRenderState(d3d::RenderState::AlphaTestEnable, 0);
    }
    for (const EffectBatch& b : batches) {
        const size_t k = std::min<size_t>(3 * b.triangles.size(), kBatchVertexLimit);
        // A full call sends one triangle past the limit (20001 vertices): the buffer must hold it.
        const size_t need = std::min<size_t>(3 * b.triangles.size(), kBatchVertexLimit + 1);
        // The slack avoids a resize for small changes: 100 triangles need 300 vertices, get 325,
        // and the buffer shrinks when it holds more than 5300.
        if (vertices.size() < need || vertices.size() > k + 5000) ResizeVertices(k + 25);
        if (b.triangles.empty()) continue;
        g->SetTexture(b.texture, 0);
        ApplyEffectBlendMode(*g, b.blendMode);
        size_t next = 0;
        while (next < b.triangles.size()) {
            size_t filled = 0;
            // Checked before a whole triangle is added: at 19998 vertices one more goes in, which
            // gives 20001. The rest goes into the next call.
            while (filled < kBatchVertexLimit && next < b.triangles.size()) {
                const EffectTriangle* t = b.triangles[next++];
                assert(t && "poly != 0");
                for (int c = 0; c < 3; ++c) {
                    EffectVertex& v = vertices[filled++];
                    v.x = t->corner[c].x;
                    v.y = t->corner[c].y;
                    v.z = t->corner[c].z;
                    v.colour = t->colour;
                }
            }
            g->ApplyStates();
            if (dev)
                dev->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfLVertex, vertices.data(),
                                   static_cast<uint32_t>(filled), 0);
        }
    }
    EffectStage(*g, 0, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg1);
    EffectStage(*g, 0, d3d::TextureStageState::Address, d3d::kTaddressWrap);
    if (dev) dev->SetRenderState(d3d::RenderState::AlphaTestEnable, alphaTest);
    g->PopView();
    EffectPopStates(*g);
}

// The order matters: Step moves effects such as ring children, the transforms turn that into world
// positions, and Update emits from them and deletes the finished. Collecting after Update means no
// batch points into an effect deleted there.
void EffectList::RunFrame() {
    StepAll();
    UpdateTransforms();
    Update();
    CollectBatches();
    DrawBatches();
}
