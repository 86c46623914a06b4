// Special effects: short-lived visual systems placed in the 3D world (spark fountains and spark
// rings, smoke, blood, laser beams, electric arcs, shock-wave rings and shells).
//
// Every live effect belongs to one EffectList, which owns it, runs it once per frame and deletes
// it when its Update reports that nothing of it is left. A frame runs the list in five passes:
// StepAll, UpdateTransforms, Update, CollectBatches, DrawBatches. Particle effects do not draw
// themselves: each frame they hand one camera-facing triangle per live particle to the batch of
// their (blend mode, texture, type) key, and the list draws every batch with one texture bind and
// one draw call per 6667 triangles. Effects with procedural meshes (beams, arcs, rings, shells)
// build their vertices in AddToBatch and draw them in Draw.
//
// Presets live in the parameter file (gfx/ParamFile.h, "kvlsfx.ini") in the section
// [group.<type name>.name]. Presets are outside input: counts that are negative, zero where they
// divide or too large for 16-bit indices are refused (logged to the graphics debug log) and the
// value the effect had is kept.
//
// Times: particle clocks are the program's millisecond clock (platform/clock.h) times 0.001, in
// seconds as floats. Random numbers come from the game's generator through the graphics engine's
// shell services (gfx_shell_services().rand).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfxmath.h"
#include "gfx/zqModel.h"
#include "platform/d3d/d3d.h"

class GfxD3D;
class ParamFile;
class ParamSection;

// Effect type indices; the index names the preset section's middle name and is part of the batch key.
enum EffectType : int {
    EFFECT_MANUAL = 0, EFFECT_SPARKS = 1, EFFECT_SMOKE = 2, EFFECT_FLARELIGHT = 3, EFFECT_BITMAPEXPLOSION = 4,
    EFFECT_BUBBLES = 5, EFFECT_SNOW = 6, EFFECT_SHOCKWAVE = 7, EFFECT_LASER = 8, EFFECT_ELECTRICITY = 9,
    EFFECT_SHOCKWAVE3D = 10, EFFECT_SHIELD = 11, EFFECT_SPARKRING = 12, EFFECT_BLOOD = 13, EFFECT_BLOODSPLAT = 14,
    EFFECT_ANIMATION = 15, EFFECT_DECAL = 16, EFFECT_TYPE_COUNT = 17,
};
// "Manual", "Sparks", ... ; null outside 0..16.
const char* EffectTypeName(int type);

// Blend modes: 0 additive ("AddAlpha"), 1 ordinary alpha blending ("AlphaBlend").
enum BlendMode : int { BLEND_ADD_ALPHA = 0, BLEND_ALPHA_BLEND = 1 };

// Most particles a preset may give an effect.
constexpr int kMaxEffectParticles = 1000000;
// Vertices the batch draw sends in one call (a full call is 6667 triangles, 20001 vertices).
constexpr int kBatchVertexLimit = 20000;

// Nearest integer; halfway values go to the even neighbour. Not a number gives 0, a value beyond
// the int range the nearest end of it.
int NearestInt(float f);
// The game's random generator, 0..32767 (0 while none is installed).
int EffectRand();
// The 812 unit directions spread over the sphere, starting with the icosahedron's vertices.
const Vector3* UnitSphereTable();
// A random entry of UnitSphereTable times scale.
Vector3 RandomDirection(float scale);
// (NearestInt(alpha) << 24) | the low 24 bits of rgb.
inline uint32_t EffectColour(float alpha, uint32_t rgb = 0xFFFFFF) {
    return (static_cast<uint32_t>(NearestInt(alpha)) << 24) | (rgb & 0x00FFFFFFu);
}

// The placement of an effect: its local offset, in the space of the model it follows (world space
// when it follows none), and where that puts it this frame.
struct EffectAttachment {
    Vector3 world;           // the local offset transformed by the node matrix
    Vector3 local;
    zqModel* model = nullptr;         // followed directly; no reference held
    ModelHandle* handle = nullptr;    // followed through the shared handle; one reference held
    Matrix4 node;                     // the model's world transform at the last update, or identity

    EffectAttachment() = default;
    EffectAttachment(const EffectAttachment&) = delete;
    EffectAttachment& operator=(const EffectAttachment&) = delete;
    ~EffectAttachment();

    void Update();
    void AttachModel(zqModel* m);
    // Takes a reference on h (a second handle replaces the first, whose reference is let go).
    void AttachHandle(ModelHandle* h);
    const Vector3& GetWorldPosition() const { return world; }
    const Vector3& GetLocalPosition() const { return local; }
    void SetLocalPosition(const Vector3& v) { local = v; }
};

struct EffectParticle {
    uint8_t alive = 0;
    Vector3 origin;
    Vector3 position;   // world space, except for Sparks (the attached model's space)
    Vector3 previous;
    Vector3 velocity;   // units per second
    uint32_t colour = 0;
    float energy = 0.0f;  // 0..255, the triangle's alpha; dead at <= 0
    float size = 0.0f;    // half-width of the textured square; dead at <= 0
    float birthTime = 0.0f;
};

// One camera-facing triangle per particle, in view space.
struct EffectTriangle {
    Vector3 corner[3];
    uint32_t colour = 0;
};

// The device vertex of the batches and beams (format 0x142): position, diffuse colour, u, v.
struct EffectVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(EffectVertex) == 24);

// A vertex with two texture-coordinate sets (format 0x242), for the shock waves.
struct EffectVertex2 {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
};
static_assert(sizeof(EffectVertex2) == 32);

struct EffectBatch {
    int blendMode = 0;
    int texture = -1;
    std::vector<EffectTriangle*> triangles;
    int type = 0;
};

// Sets the blend states of a blend mode: stage 1 off, the source and destination blend and the
// stage-0 alpha operation. The cached states are set without pushing.
void ApplyEffectBlendMode(GfxD3D& g, int blendMode);
// Pushes the six states every effect draw uses: z-write off, the cull mode (0 none, 2
// counter-clockwise), z-compare less-or-equal, alpha blending on, and the source and destination
// blend as they are. EffectPopStates pops them.
void EffectPushStates(GfxD3D& g, int cull);
void EffectPopStates(GfxD3D& g);
// A texture-stage state through the renderer.
void EffectStage(GfxD3D& g, int stage, plat::d3d::TextureStageState type, uint32_t value);

class EffectList;

// The base effect; instantiated directly as the "Manual" effect, whose particles keep their start
// values until the effect is removed.
class SpecialEffect {
public:
    // n particles (n >= 0) at position; texture may be null. Does not run Init.
    SpecialEffect(int n, Vector3 position, int blendMode, const char* texture, int type, int user);
    SpecialEffect(const SpecialEffect&) = delete;
    SpecialEffect& operator=(const SpecialEffect&) = delete;

    // The operations in slot order.
    virtual int Init();                                   // 0
    virtual void Release();                               // 1
    virtual ~SpecialEffect();                             // 2
    virtual void EmitParticle(EffectParticle& p);         // 3
    virtual void Step() {}                                // 4
    virtual void UpdateTransform() { attachment.Update(); }  // 5
    virtual bool Update();                                // 6
    virtual void AddToBatch();                            // 7
    virtual void BuildGeometry();                         // 8
    virtual void Restart();                               // 9
    virtual void Draw() {}                                // 10
    virtual int LoadParams(const char* group, const char* name);  // 11: 0, or -1 without the section
    virtual int SaveParams(const char* group, const char* name);  // 12: 0, or -1 when it cannot be made

    // Resizes the particle and triangle arrays to n (0 changes nothing).
    void SetParticleCount(int n);
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    const char* TypeName() const { return EffectTypeName(type); }

    const EffectId id;  // never reused in the run (EffectList::Find)
    EffectAttachment attachment;
    int texture = -1;
    std::string textureName;
    int blendMode = 0;
    int type = 0;
    int user = 0;
    std::vector<EffectParticle> particles;
    std::vector<EffectTriangle> triangles;
    int liveCount = 0;

protected:
    // The preset section of this effect's type, or null.
    ParamSection* FindPreset(const char* group, const char* name) const;
    // Base load after the class has found its section: Release, common keys, Init.
    int LoadCommon(ParamSection* s);
    // Appends the triangles of the alive particles to their batch in the current list.
    void AppendToBatch();
    // The name "group.Type.name" for log lines.
    std::string PresetName(const char* group, const char* name) const;
};

// The effects of a scene. The list that last took an effect (Add) is the current list: effects
// that spawn children and the batch collection use it.
class EffectList {
public:
    EffectList();
    ~EffectList();
    EffectList(const EffectList&) = delete;
    EffectList& operator=(const EffectList&) = delete;

    // Takes ownership (effect must not be null); this list becomes the current list.
    SpecialEffect* Add(SpecialEffect* effect);
    // Deletes the effect when it is in the list; otherwise nothing.
    void Remove(SpecialEffect* effect);
    void Clear();
    void StepAll();
    void UpdateTransforms();
    void Update();
    void ClearBatches();
    void CollectBatches();
    void DrawBatches();
    // The five passes of a frame in order.
    void RunFrame();
    bool Contains(const SpecialEffect* effect) const;
    // The effect of that identity while this list holds it, else null (also for 0).
    SpecialEffect* Find(EffectId id) const;
    // Deletes the effect of that identity when this list holds it; false otherwise.
    bool RemoveById(EffectId id);
    size_t Count() const { return effects.size(); }

    std::vector<SpecialEffect*> effects;
    std::string version = "0.02";
    std::vector<EffectVertex> vertices;
    std::vector<EffectBatch> batches;

    // The batch of a key, appended when missing.
    EffectBatch& BatchFor(int blendMode, int texture, int type);

private:
    void ResizeVertices(size_t n);
    // Draws effects[first, end), additive lasers all, as their own Draws would: the beams, then
    // the flares, grouped by texture.
    void DrawLaserRun(size_t first, size_t end);

    std::vector<EffectVertex> runVertices;
    std::vector<uint16_t> runIndices;
};

// The program's one list (made on first use, destroyed at exit).
EffectList& GlobalEffectList();
// What the program's graphics start-up does once: one base effect without particles is added to
// the global list and removed again, which makes the global list the current list.
void EffectListStart();
// The current list (the global list before any Add).
EffectList& CurrentEffectList();
// Deletes the effect from whichever live list holds it; false when none does.
bool RemoveEffectFromItsList(SpecialEffect* effect);

// --- Sparks ---

struct SparksParams {
    bool stretch = false;
    float size = 1.0f;
    float speed = 1.0f;
    bool useDirection = false;
    Vector3 direction{0.0f, 1.0f, 0.0f};
    bool alwaysAlive = false;
    float variation = 1.0f;
    float gravity = -1.0f;
    float birthRate = 0.0f;
    float decaySpeed = 100.0f;
    bool colorify = false;
};

class SparkRingEffect;

// A timed fountain: particles are born in a steady stream at the effect's position, fly along
// straight paths, fall under gravity and fade over 256 / decay speed seconds. Its particles live in
// the attached model's space.
class SparksEffect : public SpecialEffect {
public:
    SparksEffect(int n, Vector3 position, const SparksParams* params, int blendMode, const char* texture, int type);
    ~SparksEffect() override;
    int Init() override;
    void EmitParticle(EffectParticle& p) override;
    bool Update() override;
    void BuildGeometry() override;
    int LoadParams(const char* group, const char* name) override;
    int SaveParams(const char* group, const char* name) override;

    SparksParams params;
    float birthInterval = 0.0f;
    float lastUpdate = -1.0f;
    SparkRingEffect* ring = nullptr;  // the ring that drives this system, if any
};

// The colour of a colorified spark of the given energy.
uint32_t SparkRampColour(float energy);

struct SparkRingParams {
    float size = 2.0f;
    float variation = 4.0f;
    float gravity = -0.2f;
    float birthRate = 0.0f;
    float decaySpeed = 100.0f;
    bool colorify = false;
    int numSystems = 10;
    float radius = 40.0f;
    float rotateSpeed = 0.1f;
    Vector3 axis0{1.0f, 0.0f, 0.0f};
    Vector3 axis1{0.0f, 1.0f, 0.0f};
    Vector3 moveAxis{0.0f, 0.0f, 1.0f};
    float moveSpeed = 0.0f;
    float lifeTime = 10.0f;
};
// Most child systems a ring may have.
constexpr int kMaxRingSystems = 1000;

// A ring of Sparks systems circling an axis, each spraying backwards along the ring, the whole ring
// drifting along a direction; it lives for a set time, its children fade after it.
class SparkRingEffect : public SpecialEffect {
public:
    SparkRingEffect(int n, Vector3 position, const SparkRingParams* params, int blendMode, const char* texture, int type);
    ~SparkRingEffect() override;
    int Init() override;
    void Release() override;
    void Step() override;
    bool Update() override;
    int LoadParams(const char* group, const char* name) override;
    int SaveParams(const char* group, const char* name) override;

    // Lets the children fade out and forgets them.
    void LetChildrenGo();

    SparkRingParams params;
    std::vector<SparksEffect*> children;  // owned by the effect list
    int64_t startTime = 0;
    int builtCount = 0;     // the particle count the ring was built with
    int childCount = 0;     // particles per child of the last Init
};

// Starts the spark ring of a model's hyper-jump fade in the current list.
void StartSparkRingForFade(const FadeSparkRing& ring);

// --- Smoke and blood ---

struct SmokeParams {
    float scaleSpeed = 0.3f;
    float energySpeed = 2.0f;
    float windDistortion = 0.1f;
    float initSizeMin = 0.5f;
    float initSizeMax = 3.0f;
    float initEnergyMin = 0.5f;
    float initEnergyMax = 10.0f;
    Vector3 windDirection{0.0f, 0.5f, 0.0f};
    bool alwaysAlive = false;
    float birthRate = 0.0f;
};

// A puff of world-space particles that drift with a wind, grow and fade.
class SmokeEffect : public SpecialEffect {
public:
    SmokeEffect(int n, Vector3 position, const SmokeParams* params, int blendMode, const char* texture, int type);
    ~SmokeEffect() override = default;
    int Init() override;
    void EmitParticle(EffectParticle& p) override;
    bool Update() override;
    int LoadParams(const char* group, const char* name) override;
    int SaveParams(const char* group, const char* name) override;

    SmokeParams params;
    int builtCount = 0;
    int64_t lastMs = -1;  // -1 before the first update
};

struct BloodSplatParams {
    float lifeTime = 10.0f;
    float fadeSpeed = 0.0f;
    float size = 1.0f;
};

struct BloodParams {
    float size = 1.0f;
    float speed = 1.0f;
    bool useDirection = false;
    Vector3 direction{0.0f, 1.0f, 0.0f};
    float variation = 1.0f;
    float gravity = -1.0f;
    float birthRate = 50.0f;
    std::string splatTexture = "blood1.bmp";
    BloodSplatParams splat;
};

class BloodEffect;

// The splats of a blood effect, flat on the ground plane.
class BloodSplatEffect : public SpecialEffect {
public:
    BloodSplatEffect(int n, const BloodSplatParams* params, const char* texture, int type);
    ~BloodSplatEffect() override;
    void EmitParticle(EffectParticle& p) override;
    bool Update() override;
    void BuildGeometry() override;
    // A splat at (x, 0, z) born at now (seconds).
    void AddSplat(float x, float z, float now);

    BloodSplatParams params;
    bool ownerGone = false;
    BloodEffect* owner = nullptr;
};

// Drops that fall under gravity; each that reaches the ground (y <= 0) leaves a splat and stays down.
class BloodEffect : public SpecialEffect {
public:
    BloodEffect(int n, Vector3 position, const BloodParams* params, int blendMode, const char* texture, int type);
    ~BloodEffect() override;
    int Init() override;
    void Release() override;
    void EmitParticle(EffectParticle& p) override;
    bool Update() override;
    int LoadParams(const char* group, const char* name) override;
    int SaveParams(const char* group, const char* name) override;

    // Lets the companion end when its splats are gone, and forgets it.
    void LetCompanionGo();

    BloodParams params;
    float birthInterval = 0.02f;
    float lastUpdate = -1.0f;
    BloodSplatEffect* companion = nullptr;  // owned by the effect list
    int builtCount = 0;
    std::vector<uint8_t> landed;  // per particle: the drop has landed and stays down
};

// --- Beams and arcs ---

struct LaserParams {
    Vector3 endPoint;
    float thickness = 2.0f;
    float startAlpha = 255.0f;
    float endAlpha = 255.0f;
    float startAlphaSpeed = 250.0f;
    float endAlphaSpeed = 250.0f;
    float tiling = 10.0f;
    float scrollSpeed = 0.0f;
    std::string flareTexture;
    bool fadeFlare = true;
};

// A straight beam from the effect's position to an end point, fading at both ends, with an
// optional flare at its start that shows when the beam points at the viewer.
class LaserEffect : public SpecialEffect {
public:
    LaserEffect(Vector3 position, const LaserParams* params, int blendMode, const char* texture, int type);
    ~LaserEffect() override;
    int Init() override;
    bool Update() override;
    void AddToBatch() override;
    void Draw() override;
    int LoadParams(const char* group, const char* name) override;
    int SaveParams(const char* group, const char* name) override;
    // Added beams: the list may draw it with the lasers beside it (a sum does not depend on the
    // order of its terms, and no beam writes depth).
    bool Batchable() const { return blendMode == BLEND_ADD_ALPHA; }

    LaserParams params;
    int flareHandle = -1;
    EffectVertex flare[3];
    EffectVertex beam[4];
    float scroll = 0.0f;
    float flareAlpha = 0.0f;

private:
    void ReleaseFlare();
};

struct ElectricityParams {
    Vector3 endPoint;
    float thickness = 1.0f;
    float startAlpha = 255.0f;
    float alphaSpeed = 150.0f;
    float tiling = 2.0f;
    float scrollSpeed = 1.0f;
    int maxTreeDepth = 10;
    int mainSubDivs = 8;
    bool animate = true;
    float animStrength = 0.5f;
    float spread = 2.0f;
    bool animateStart = true;
    bool animateEnd = true;
};

// A node of an arc's tree.
struct ArcPoint {
    Vector3 current;
    Vector3 rest;
    std::vector<std::unique_ptr<ArcPoint>> children;
};

// A jagged arc: a chain of random points to an end point with random side branches, one ribbon
// quad per segment; the points may jitter every frame.
class ElectricityEffect : public SpecialEffect {
public:
    ElectricityEffect(Vector3 position, const ElectricityParams* params, int blendMode, const char* texture, int type);
    ~ElectricityEffect() override;
    int Init() override;
    void Release() override;
    bool Update() override;
    void AddToBatch() override;
    void Draw() override;
    int LoadParams(const char* group, const char* name) override;
    int SaveParams(const char* group, const char* name) override;
    // Draws a line from every point of the subtree to each of its children (a diagnostic).
    void DrawTreeLines(const ArcPoint* point);

    ElectricityParams params;
    std::vector<EffectVertex> vertices;
    std::vector<uint16_t> indices;
    float scroll = 0.0f;
    std::unique_ptr<ArcPoint> root;
    ArcPoint* endPoint = nullptr;
    int pointCount = 0;
    int vertexAt = 0, indexAt = 0;

private:
    void BuildTree();
    void GrowBranch(ArcPoint* from, int depth);
    void Jitter(ArcPoint* p);
    void EmitQuads(const ArcPoint* p, const Matrix4& m, uint32_t colour);
};
// Most segments an arc's tree may have with the given settings.
int ElectricityMaxSegments(int mainSubDivs, int maxTreeDepth);
// Most segments an arc may have (its quads stay well within 16-bit indices).
constexpr int kMaxArcSegments = 4095;

// --- Shock waves ---

struct ShockWaveParams {
    float innerScaleSpeed = 5.0f;
    float outerScaleSpeed = 10.0f;
    float innerAlphaSpeed = 100.0f;
    float outerAlphaSpeed = 100.0f;
    float innerRadius = 0.01f;
    float outerRadius = 0.01f;
    float innerAlpha = 200.0f;
    float outerAlpha = 255.0f;
    float textureTiling = 10.0f;
    float uSpeed = 1.0f;
    float vSpeed = 0.0f;
    float secondTiling = 10.0f;
    float secUSpeed = 1.0f;
    float secVSpeed = 0.0f;
    int segments = 32;
    std::string secondTexture;
    bool useTransform = false;
};

struct ShockWave3DParams {
    float radius = 1.0f;
    float radiusSpeed = 10.0f;
    float startAlpha = 255.0f;
    float alphaSpeed = 100.0f;
    int uSegs = 32;
    int vSegs = 32;
    bool backfaceCull = true;
    bool useTransform = false;
    float uScrollSpeed = 1.0f;
    float vScrollSpeed = 1.0f;
    float secUScrollSpeed = 1.0f;
    float secVScrollSpeed = 1.0f;
    bool scrollFX = true;
    bool secScrollFX = true;
    std::string secondTexture;
};

// What the two shock waves share: the mesh buffers, the second texture, the scroll offsets, the
// clock and the drawing.
class ShockWaveBase : public SpecialEffect {
public:
    using SpecialEffect::SpecialEffect;
    ~ShockWaveBase() override;
    void Draw() override;

    std::vector<EffectVertex2> vertices;
    std::vector<uint16_t> indices;
    int secondHandle = -1;
    float scroll[4] = {0, 0, 0, 0};  // u, v, second u, second v
    int64_t lastMs = -1;             // -1 before the first update

protected:
    // The shared part of Init (after the base Init) with the second texture's name.
    void InitWave(const std::string& secondTexture);
    void ReleaseSecond();
    // Seconds since the last update (0 at the first).
    float Tick();
    virtual int CullMode() const { return 0; }
};

// A flat ring between an inner and an outer circle in the attached model's horizontal plane.
class ShockWaveEffect : public ShockWaveBase {
public:
    ShockWaveEffect(Vector3 position, const ShockWaveParams* params, int blendMode, const char* texture, int type);
    int Init() override;
    bool Update() override;
    void AddToBatch() override;
    int LoadParams(const char* group, const char* name) override;
    int SaveParams(const char* group, const char* name) override;

    ShockWaveParams params;
};

// A closed shell, a sphere flattened to half height, that grows and fades.
class ShockWave3DEffect : public ShockWaveBase {
public:
    ShockWave3DEffect(Vector3 position, const ShockWave3DParams* params, int blendMode, const char* texture, int type);
    int Init() override;
    bool Update() override;
    void AddToBatch() override;
    int LoadParams(const char* group, const char* name) override;
    int SaveParams(const char* group, const char* name) override;

    ShockWave3DParams params;

protected:
    int CullMode() const override { return params.backfaceCull ? 2 : 0; }
};

// --- Shield flash and animated plane ---

struct ShieldParams {
    float radius = 1000.0f;     // sphere radius before scaling
    float flashPeak = 55.0f;    // flash value a hit starts with
    float fadeSpeed = 55.0f;    // flash lost per second
    int uSegs = 16;             // segments around
    int vSegs = 16;             // segments from top to bottom
    bool cull = false;          // cull counter-clockwise faces instead of none
    bool tintPass = true;       // draw the second, tinted pass
    std::string decalTexture;   // loaded and held; both passes draw with the main texture
    Vector3 scale{1.0f, 1.0f, 1.0f};
};

// Builds a sphere of (U + 1)(V + 1) vertices (colour white, rows from top to bottom, the last
// column repeating the first) and its index strip (ShockShellIndices: every column closed).
void BuildSphereMesh(const Vector3& centre, const Vector3& scale, int U, int V, float radius,
                     std::vector<EffectVertex2>& vertices, std::vector<uint16_t>& indices);

// An invisible sphere around a model that lights up where it is hit: a hit lays the texture on
// the sphere around one random vertex and starts a flash that fades on the shield's own clock.
// It never ends by itself.
class ShieldEffect : public SpecialEffect {
public:
    ShieldEffect(Vector3 position, const ShieldParams* params, int blendMode, const char* texture, int type);
    ~ShieldEffect() override;
    int Init() override;
    void Release() override;
    bool Update() override;
    void AddToBatch() override {}
    void Draw() override;
    // Flashes the shield; size is the decal's radius in the attachment's units.
    void Hit(float, float, float size);

    ShieldParams params;
    std::vector<EffectVertex2> vertices;
    std::vector<uint16_t> indices;
    int decalHandle = -1;
    float flash = 0.0f;
    int64_t lastFadeMs = -1;  // -1: no fading step since the last hit
};

struct AnimationParams {
    float lifetime = 10.0f;   // seconds at full strength ("LifeTime")
    float decayTime = 10.0f;  // seconds of fading after it ("DecayTime")
    float size = 10.0f;       // half-width of the square ("Size")
    Vector3 plane0{0.0f, 0.0f, 1.0f};  // "Plane0"
    Vector3 plane1{1.0f, 0.0f, 0.0f};  // "Plane1"
    Vector3 centre{0.0f, 0.0f, 0.0f};  // "Center", in the attached model's space
    float fps = 15.0f;        // film speed ("FPS")
    bool loop = true;         // "Loop"
};

class AviTexture;

// One textured square in the attached model's space showing a still texture or a clip (a
// texture name ending ".avi", any case, plays <name>.avi from gfx\avi); it lives for its
// lifetime, then fades over its decay time. Its presets are stored as type "Decal".
class AnimationEffect : public SpecialEffect {
public:
    AnimationEffect(const AnimationParams* params, int blendMode, const char* texture);
    ~AnimationEffect() override;
    int Init() override;
    void Release() override;
    void EmitParticle(EffectParticle& p) override;
    bool Update() override;
    void AddToBatch() override;
    void Draw() override;
    int LoadParams(const char* group, const char* name) override;
    int SaveParams(const char* group, const char* name) override;

    AnimationParams params;
    Vector3 axisA, axisB;
    bool film = false;
    AviTexture* video = nullptr;  // owned
    int lastFilmFrame = -1;
    int64_t birthMs = 0;  // the program clock when the effect (re)started
    EffectVertex quad[4];
};

// A new effect of the class that carries a type index, with that class's defaults, at position
// (a laser points one unit along +Z, so that a preset's "Length" can set its length). Children and
// companions go to the current list. Null for the types no class carries.
SpecialEffect* NewEffectOfType(int type, const Vector3& position);

// The index patterns of the two meshes (also for tests): the ring's k, S + 1 + k pairs; the
// shell's rows of (U + 1) pairs joined by degenerate triangles.
std::vector<uint16_t> ShockRingIndices(int segments);
std::vector<uint16_t> ShockShellIndices(int uSegs, int vSegs);

// --- Preset helpers shared by the classes ---
namespace effectpreset {
// Reads an integer key into value when it lies in lo..hi; otherwise logs the refusal and keeps value.
void ReadCount(ParamFile& pf, const ParamSection* s, const char* key, int& value, int lo, int hi,
               const std::string& preset);
// Reads a float key that must be greater than 0; otherwise logs the refusal and keeps value.
void ReadPositive(ParamFile& pf, const ParamSection* s, const char* key, float& value, const std::string& preset);
}  // namespace effectpreset
