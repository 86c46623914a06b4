// Spark systems: the timed Sparks fountain and the SparkRing that drives a ring of them.
#include <algorithm>
#include <cmath>

#include "gfx/GfxD3D.h"
#include "gfx/ParamFile.h"
#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

// Floats between 16384 and 32768 lie about 0.002 apart, so after some hours very short lifetimes
// vanish in rounding, a case SparksEffect::Update handles.
float now_seconds() { return static_cast<float>(static_cast<double>(plat::clock_ms()) * 0.001); }

// Energy ramp of colorified sparks: energy, red, green, blue, alpha.
const float kRamp[5][5] = {
    {255, 255, 255, 255, 255}, {192, 255, 255, 0, 255}, {128, 255, 0, 0, 255}, {64, 0, 0, 255, 255}, {0, 0, 0, 0, 0},
};

}  // namespace

// Blends linearly between the two ramp rows around the energy. For 32 the rows are 64 and 0, the
// weight is 0.5, and blue and alpha both come to 127.5, rounded to 128, which gives 0x80000080.
uint32_t SparkRampColour(float energy) {
    if (energy == 0.0f) return 0;
    // Stops at the first row strictly below the energy, so exactly 192 uses rows 192 and 128 with
    // weight 1. Energies outside 0..255 extend an end segment and are clamped below.
    int row = 1;
    while (row < 4 && !(kRamp[row][0] < energy)) ++row;
    const float* up = kRamp[row - 1];
    const float* lo = kRamp[row];
    const float t = (energy - lo[0]) / (up[0] - lo[0]);
    uint32_t c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = static_cast<uint32_t>(std::clamp(NearestInt(up[k + 1] * t + lo[k + 1] * (1.0f - t)), 0, 255));
    return c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2];
}

// --- Sparks ---

SparksEffect::SparksEffect(int n, Vector3 position, const SparksParams* p, int blend, const char* tex, int type_)
    : SpecialEffect(n, position, blend, tex, type_, 0) {
    if (p) params = *p;
    SparksEffect::Init();
}

// A child may be deleted before its ring, so it leaves the ring's children; otherwise the ring's
// Step would write to a deleted effect.
SparksEffect::~SparksEffect() {
    if (ring) {
        auto& c = ring->children;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
}

int SparksEffect::Init() {
    // Without a birth rate the births are spread over one lifetime: at decaySpeed 100 a life is
    // 2.56 seconds, so 64 particles are born 0.04 seconds apart.
    if (params.birthRate != 0.0f) birthInterval = 1.0f / params.birthRate;
    else birthInterval = (256.0f / params.decaySpeed) / static_cast<float>(ParticleCount());
    lastUpdate = -1.0f;
    return SpecialEffect::Init();
}

// Starts at the local offset, because BuildGeometry applies the node matrix later. The particle
// stays dead until Update has aged it, and birthTime is left to the caller.
void SparksEffect::EmitParticle(EffectParticle& p) {
    p.alive = 0;
    p.origin = p.position = p.previous = attachment.local;
    p.energy = static_cast<float>(EffectRand()) * 55.0f / 32767.0f + 200.0f;
    p.colour = EffectColour(p.energy);
    p.velocity = RandomDirection(1.0f) * params.speed;
    p.size = params.size;
    // The random part is added to the aimed velocity: with a unit direction, speed 10 and
    // variation 4, speeds lie between 6 and 14.
    if (params.useDirection) p.velocity = params.direction * params.speed + RandomDirection(1.0f) * params.variation;
}

bool SparksEffect::Update() {
    const float now = now_seconds();
    liveCount = 0;
    // Staggers the births: with an interval of 0.04, particle 10 is due 0.4 seconds from now.
    // Setting lastUpdate here also makes the first dt zero, so gravity gets no jump.
    if (lastUpdate == -1.0f) {
        for (size_t i = 0; i < particles.size(); ++i) {
            EmitParticle(particles[i]);
            particles[i].birthTime = now + static_cast<float>(i) * birthInterval;
            particles[i].alive = 0;
        }
        lastUpdate = now;
    }
    const float dt = now - lastUpdate;
    lastUpdate = now;
    const float life = 256.0f / params.decaySpeed;
    const float cutoff = now - life;
    // A zero decay speed gives an infinite life and a negative one a negative life; neither can
    // step a birth time forward, so rebirth is ruled out.
    const bool lifeUsable = life > 0.0f && std::isfinite(life);
    for (EffectParticle& p : particles) {
        if (p.birthTime > now) continue;
        if (p.birthTime > cutoff) {
            // A particle that came due since the last update gets its start position and velocity
            // now, so a moving ring child leaves its sparks along its path.
            if (!p.alive) EmitParticle(p);
        } else if (!params.alwaysAlive || !lifeUsable) {
            p.alive = 0;
            continue;
        } else {
            EmitParticle(p);
            // Reborn as many lifetimes later as it takes to be inside the current one.
            p.birthTime += std::floor((cutoff - p.birthTime) / life) * life;
            // Whole lifetimes keep the particle's place in the stream. With life 2.56, cutoff 100
            // and birth at 94, the floor adds two lives to reach 99.12, and one more here gives
            // 101.68. The further tries absorb float rounding.
            for (int k = 0; k < 3 && p.birthTime <= cutoff; ++k) p.birthTime += life;
            // A lifetime too short to move a time this large: born just after the cutoff.
            if (p.birthTime <= cutoff) p.birthTime = std::nextafter(cutoff, now + 1.0f);
        }
        const float age = now - p.birthTime;
        p.previous = p.position;
        p.position = p.origin + p.velocity * age;
        p.velocity.y += dt * params.gravity;
        p.energy = 255.0f - age * params.decaySpeed;
        if (p.energy > 0.0f && p.size > 0.0f) {
            p.alive = 1;
            ++liveCount;
        } else {
            p.alive = 0;
        }
    }
    // False makes EffectList::Update delete the effect. That is how a ring's child ends: once
    // alwaysAlive is cleared, it goes when its last spark has faded.
    return params.alwaysAlive || liveCount > 0;
}

void SparksEffect::BuildGeometry() {
    Matrix4 view;
    if (RendererList) RendererList->GetView(view);
    // Positions are in the attached model's space, so the node matrix comes before the view; the
    // base class has world positions and needs the view alone.
    const Matrix4 m = attachment.node * view;
    const size_t n = std::min(particles.size(), triangles.size());
    for (size_t i = 0; i < n; ++i) {
        const EffectParticle& p = particles[i];
        if (!p.alive) continue;
        EffectTriangle& t = triangles[i];
        if (!params.stretch) {
            const Vector3 c = m.Transform(p.position);
            t.corner[0] = Vector3(c.x - 1.732f * p.size, c.y - p.size, c.z);
            t.corner[1] = Vector3(c.x + 1.732f * p.size, c.y - p.size, c.z);
            t.corner[2] = Vector3(c.x, c.y + 2.0f * p.size, c.z);
        }
        t.colour = params.colorify ? SparkRampColour(p.energy) : EffectColour(p.energy, p.colour);
    }
}

int SparksEffect::LoadParams(const char* group, const char* name) {
    // Direction has no preset key, so the caller's value is carried across the reset.
    const Vector3 direction = params.direction;
    params = SparksParams();
    params.direction = direction;
    ParamSection* s = FindPreset(group, name);
    if (!s) return -1;
    LoadCommon(s);  // releases the effect first
    ParamFile pf;
    const std::string preset = s->name;
    pf.GetBool(s, "Stretch", params.stretch);
    pf.GetFloat(s, "Speed", params.speed);
    pf.GetFloat(s, "Size", params.size);
    pf.GetBool(s, "UseDirection", params.useDirection);
    pf.GetBool(s, "AlwaysAlive", params.alwaysAlive);
    pf.GetFloat(s, "Variation", params.variation);
    pf.GetFloat(s, "Gravity", params.gravity);
    pf.GetFloat(s, "BirthRate", params.birthRate);
    effectpreset::ReadPositive(pf, s, "DecaySpeed", params.decaySpeed, preset);
    pf.GetBool(s, "Colorify", params.colorify);
    // LoadCommon has already run Init, but with the default parameters; this run derives the birth
    // interval from the loaded ones.
    Init();
    return 0;
}

int SparksEffect::SaveParams(const char* group, const char* name) {
    if (SpecialEffect::SaveParams(group, name) != 0) return -1;
    ParamFile pf;
    ParamSection* s = FindPreset(group, name);
    pf.SetBool(s, "Stretch", params.stretch);
    pf.SetFloat(s, "Speed", params.speed);
    pf.SetFloat(s, "Size", params.size);
    pf.SetBool(s, "UseDirection", params.useDirection);
    pf.SetBool(s, "AlwaysAlive", params.alwaysAlive);
    pf.SetFloat(s, "Variation", params.variation);
    pf.SetFloat(s, "Gravity", params.gravity);
    pf.SetFloat(s, "BirthRate", params.birthRate);
    pf.SetFloat(s, "DecaySpeed", params.decaySpeed);
    pf.SetBool(s, "Colorify", params.colorify);
    return 0;
}

// --- SparkRing ---

SparkRingEffect::SparkRingEffect(int n, Vector3 position, const SparkRingParams* p, int blend, const char* tex,
                                 int type_)
    : SpecialEffect(0, position, blend, tex, type_, 0), builtCount(std::max(n, 0)) {
    if (p) params = *p;
    SparkRingEffect::Init();
}

SparkRingEffect::~SparkRingEffect() { SparkRingEffect::Release(); }

// The children belong to the effect list, so they are not deleted here: without alwaysAlive each
// ends after its last spark, and a null ring keeps its destructor away from this one.
void SparkRingEffect::LetChildrenGo() {
    for (SparksEffect* c : children) {
        c->params.alwaysAlive = false;
        c->ring = nullptr;
    }
    children.clear();
}

int SparkRingEffect::Init() {
    // A ring that is started again lets its earlier children fade rather than keep them forever.
    LetChildrenGo();
    const int systems = std::max(params.numSystems, 1);
    // Integer division drops the remainder: 1000 particles over 12 systems give 83 each.
    childCount = builtCount / systems;
    SparksParams child;
    child.stretch = false;
    child.size = params.size;
    // Speed and direction stay zero until Step aims the child, so Step must run before the
    // children's first Update.
    child.speed = 0.0f;
    child.useDirection = true;
    child.direction = Vector3(0, 0, 0);
    child.alwaysAlive = true;
    child.variation = params.variation;
    child.gravity = params.gravity;
    child.birthRate = params.birthRate;
    child.decaySpeed = params.decaySpeed;
    child.colorify = params.colorify;
    startTime = plat::clock_ms();
    EffectList& list = CurrentEffectList();
    for (int i = 0; i < params.numSystems; ++i) {
        auto* s = new SparksEffect(childCount, attachment.local, &child, blendMode, textureName.c_str(), EFFECT_SPARKS);
        s->ring = this;
        children.push_back(s);
        list.Add(s);
    }
    return SpecialEffect::Init();
}

void SparkRingEffect::Release() {
    LetChildrenGo();
    SpecialEffect::Release();
}

void SparkRingEffect::Step() {
    const float t = static_cast<float>(static_cast<double>(plat::clock_ms() - startTime) * 0.001);
    Vector3 centre = attachment.local + params.moveAxis * (t * params.moveSpeed);
    // rotateSpeed counts turns per second: 0.1 gives a full turn in 10 seconds.
    float angle = t * kTwoPi * params.rotateSpeed;
    const float step = kTwoPi / static_cast<float>(std::max(params.numSystems, 1));
    // A fifteenth of the children's speed along the ring: radius 40 at 0.1 turns per second gives
    // about 1.68, and half of that as variation, which replaces the value set by Init.
    const float v = kTwoPi * params.radius * params.rotateSpeed / 15.0f;
    for (SparksEffect* c : children) {
        const float ca = std::cos(angle), sa = std::sin(angle);
        c->attachment.local = centre + (params.axis0 * ca + params.axis1 * sa) * params.radius;
        // The spray opposes the motion along the ring: at angle 0 the child sits on axis0 and
        // moves towards axis1, so it sprays along minus axis1.
        c->params.direction = params.axis0 * sa - params.axis1 * ca;
        c->params.speed = v;
        c->params.variation = v / 2.0f;
        if (attachment.handle) c->attachment.AttachHandle(attachment.handle);
        else c->attachment.AttachModel(attachment.model);
        angle += step;
    }
}

// Returning false makes the list delete the ring, whose destructor then lets the children fade.
bool SparkRingEffect::Update() {
    return static_cast<float>(static_cast<double>(plat::clock_ms() - startTime) * 0.001) < params.lifeTime;
}

int SparkRingEffect::LoadParams(const char* group, const char* name) {
    params = SparkRingParams();
    ParamSection* s = FindPreset(group, name);
    if (!s) return -1;
    LoadCommon(s);  // releases the effect first
    ParamFile pf;
    const std::string preset = s->name;
    pf.GetFloat(s, "Size", params.size);
    pf.GetFloat(s, "Variation", params.variation);
    pf.GetFloat(s, "Gravity", params.gravity);
    pf.GetFloat(s, "BirthRate", params.birthRate);
    effectpreset::ReadPositive(pf, s, "DecaySpeed", params.decaySpeed, preset);
    pf.GetBool(s, "Colorify", params.colorify);
    effectpreset::ReadCount(pf, s, "NumSystems", params.numSystems, 1, kMaxRingSystems, preset);
    pf.GetFloat(s, "Radius", params.radius);
    pf.GetFloat(s, "RotateSpeed", params.rotateSpeed);
    pf.GetVector(s, "Axis0", params.axis0);
    pf.GetVector(s, "Axis1", params.axis1);
    pf.GetVector(s, "MoveAxis", params.moveAxis);
    pf.GetFloat(s, "MoveSpeed", params.moveSpeed);
    pf.GetFloat(s, "LifeTime", params.lifeTime);
    Init();
    return 0;
}

int SparkRingEffect::SaveParams(const char* group, const char* name) {
    if (SpecialEffect::SaveParams(group, name) != 0) return -1;
    ParamFile pf;
    ParamSection* s = FindPreset(group, name);
    pf.SetFloat(s, "Size", params.size);
    pf.SetFloat(s, "Variation", params.variation);
    pf.SetFloat(s, "Gravity", params.gravity);
    pf.SetFloat(s, "BirthRate", params.birthRate);
    pf.SetFloat(s, "DecaySpeed", params.decaySpeed);
    pf.SetBool(s, "Colorify", params.colorify);
    pf.SetInt(s, "NumSystems", params.numSystems);
    pf.SetFloat(s, "Radius", params.radius);
    pf.SetFloat(s, "RotateSpeed", params.rotateSpeed);
    pf.SetVector(s, "Axis0", params.axis0);
    pf.SetVector(s, "Axis1", params.axis1);
    pf.SetVector(s, "MoveAxis", params.moveAxis);
    pf.SetFloat(s, "MoveSpeed", params.moveSpeed);
    pf.SetFloat(s, "LifeTime", params.lifeTime);
    return 0;
}

void StartSparkRingForFade(const FadeSparkRing& r) {
    SparkRingParams p;
    p.size = r.particleSize;
    p.variation = r.variation;
    // The decay speed divides later, so a value that is not positive falls back to the default.
    p.decaySpeed = r.decaySpeed > 0.0f ? r.decaySpeed : p.decaySpeed;
    p.colorify = r.colorify;
    p.numSystems = std::clamp(r.systems, 1, kMaxRingSystems);
    p.radius = r.ringRadius;
    p.rotateSpeed = r.rotateSpeed;
    p.axis0 = r.ringAxisA;
    p.axis1 = r.ringAxisB;
    p.moveAxis = r.driftAxis;
    p.moveSpeed = r.driftSpeed;
    p.lifeTime = r.lifetime;
    EffectList& list = CurrentEffectList();
    auto* ring = new SparkRingEffect(std::clamp(r.particleCount, 0, kMaxEffectParticles), r.start, &p, BLEND_ADD_ALPHA,
                                     r.texture.empty() ? nullptr : r.texture.c_str(), EFFECT_SPARKRING);
    // The ring follows the model through its handle, so that it outlives the model safely.
    if (r.root && r.root->handle) ring->attachment.AttachHandle(r.root->handle);
    else ring->attachment.AttachModel(r.root);
    list.Add(ring);
    // Init placed the children at the ring's centre with no speed; this puts them on the ring
    // before any Update emits a spark.
    ring->Step();
}
