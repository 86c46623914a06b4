// World-space particle classes: smoke puffs, blood drops and the splats the drops leave.
#include <algorithm>
#include <cmath>

#include "gfx/GfxD3D.h"
#include "gfx/ParamFile.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"

namespace {

// Gives absolute clock time, against which blood drops and splats compare their birth times. The
// scaling is done in double before the result is narrowed.
float now_seconds() { return static_cast<float>(static_cast<double>(plat::clock_ms()) * 0.001); }

// A random value from about lo (at 0) to about hi + lo (at 32767).
float random_span(float lo, float hi) { return (static_cast<float>(EffectRand()) * hi - lo) / 32767.0f + lo; }

}  // namespace

// --- Smoke ---

SmokeEffect::SmokeEffect(int n, Vector3 position, const SmokeParams* p, int blend, const char* tex, int type_)
    : SpecialEffect(n, position, blend, tex, type_, 0), builtCount(std::max(n, 0)) {
    // Without parameters the defaults of SmokeParams stay in force.
    if (p) params = *p;
    SmokeEffect::Init();
}

int SmokeEffect::Init() {
    // Makes the next Update measure a step of 0, so that a restart does not jump by the time since
    // the last run.
    lastMs = -1;
    return SpecialEffect::Init();
}

void SmokeEffect::EmitParticle(EffectParticle& p) {
    p.alive = 1;
    p.position = attachment.world;
    // The second value acts as a width above the first, not as an upper bound: a Min of 200 and a
    // Max of 50 give energies from about 200 to 250. The same holds for the size below.
    p.energy = random_span(params.initEnergyMin, params.initEnergyMax);
    p.colour = EffectColour(p.energy);
    p.size = random_span(params.initSizeMin, params.initSizeMax);
    // The velocity is fixed at birth, and the position is in world space, so puffs already out do
    // not follow the attachment when it moves.
    p.velocity = params.windDirection + RandomDirection(params.windDistortion);
}

// Moves each puff by the elapsed time and ends it when energy or size runs out. Energy 200 with an
// energySpeed of 100 lasts 2 s, unless a negative scaleSpeed uses up the size sooner.
bool SmokeEffect::Update() {
    const int64_t now = plat::clock_ms();
    if (lastMs < 0) lastMs = now;
    const float dt = static_cast<float>(static_cast<double>(now - lastMs) * 0.001);
    lastMs = now;
    liveCount = 0;
    for (EffectParticle& p : particles) {
        if (!p.alive) continue;
        p.position += p.velocity * dt;
        p.size += dt * params.scaleSpeed;
        p.energy -= dt * params.energySpeed;
        if (params.alwaysAlive) {
            // In this mode a spent puff is born again at the present place of the attachment. The
            // loop does not count here; the line after it reports every particle as live, so the
            // effect goes on for as long as it has particles.
            if (p.energy <= 0.0f || p.size <= 0.0f) EmitParticle(p);
        } else if (p.energy <= 0.0f || p.size <= 0.0f) {
            p.alive = 0;
        } else {
            ++liveCount;
        }
    }
    if (params.alwaysAlive) liveCount = ParticleCount();
    return liveCount > 0;
}

int SmokeEffect::LoadParams(const char* group, const char* name) {
    params = SmokeParams();
    ParamSection* s = FindPreset(group, name);
    if (!s) return -1;
    LoadCommon(s);  // releases the effect first
    ParamFile pf;
    pf.GetFloat(s, "EnergySpeed", params.energySpeed);
    pf.GetFloat(s, "ScaleSpeed", params.scaleSpeed);
    pf.GetVector(s, "WindDirection", params.windDirection);
    pf.GetFloat(s, "WindDistortion", params.windDistortion);
    pf.GetBool(s, "AlwaysAlive", params.alwaysAlive);
    pf.GetFloat(s, "InitSizeMin", params.initSizeMin);
    pf.GetFloat(s, "InitSizeMax", params.initSizeMax);
    pf.GetFloat(s, "InitEnergyMin", params.initEnergyMin);
    pf.GetFloat(s, "InitEnergyMax", params.initEnergyMax);
    pf.GetFloat(s, "BirthRate", params.birthRate);
    // Comes after all values are read, so that the restart works with the new ones.
    Init();
    return 0;
}

int SmokeEffect::SaveParams(const char* group, const char* name) {
    // The section looked up below must exist by then, which rests on the base call returning 0.
    if (SpecialEffect::SaveParams(group, name) != 0) return -1;
    ParamFile pf;
    ParamSection* s = FindPreset(group, name);
    pf.SetFloat(s, "EnergySpeed", params.energySpeed);
    pf.SetFloat(s, "ScaleSpeed", params.scaleSpeed);
    pf.SetVector(s, "WindDirection", params.windDirection);
    pf.SetFloat(s, "WindDistortion", params.windDistortion);
    pf.SetBool(s, "AlwaysAlive", params.alwaysAlive);
    pf.SetFloat(s, "InitSizeMin", params.initSizeMin);
    pf.SetFloat(s, "InitSizeMax", params.initSizeMax);
    pf.SetFloat(s, "InitEnergyMin", params.initEnergyMin);
    pf.SetFloat(s, "InitEnergyMax", params.initEnergyMax);
    pf.SetFloat(s, "BirthRate", params.birthRate);
    return 0;
}

// --- Blood splats ---

BloodSplatEffect::BloodSplatEffect(int n, const BloodSplatParams* p, const char* tex, int type_)
    : SpecialEffect(n, Vector3(0, 0, 0), BLEND_ALPHA_BLEND, tex, type_, 0) {
    if (p) params = *p;
    Restart();
    liveCount = 0;
    ownerGone = false;
    // The list starts without entries whatever n is; splats come in only through AddSplat as drops
    // land.
    particles.clear();
    triangles.clear();
    if (!textureName.empty()) {
        texture = RendererList ? RendererList->LoadTexture(textureName.c_str(), 6, 4) : -1;
        if (texture < 0) {
            texture = -1;
            GfxLog.Write("Cannot load particle texture");
        }
    }
}

BloodSplatEffect::~BloodSplatEffect() {
    // Keeps the blood effect from holding a pointer to a deleted object. The comparison leaves the
    // owner alone if it has since taken another companion.
    if (owner && owner->companion == this) owner->companion = nullptr;
}

// Fills in a splat that is not yet alive; AddSplat then sets its time and place, and the next
// Update brings it to life. The height stays 0, the level at which BloodEffect lets drops land.
void BloodSplatEffect::EmitParticle(EffectParticle& p) {
    p.alive = 0;
    p.birthTime = 0.0f;
    p.colour = 0xFFFFFFFFu;
    p.energy = 255.0f;
    p.position = Vector3(0, 0, 0);
    p.size = params.size;
}

void BloodSplatEffect::AddSplat(float x, float z, float now) {
    EffectParticle p;
    EmitParticle(p);
    p.birthTime = now;
    p.position.x = x;
    p.position.z = z;
    particles.push_back(p);
}

bool BloodSplatEffect::Update() {
    const float now = now_seconds();
    liveCount = 0;
    for (EffectParticle& p : particles) {
        const float age = now - p.birthTime;
        if (age > params.lifeTime) {
            p.alive = 0;
            continue;
        }
        p.alive = 1;
        // Worked out from the age and not step by step, so the frame rate has no effect on the
        // fade: with a fadeSpeed of 51 the energy reaches 0 after 5 s.
        p.energy = 255.0f - age * params.fadeSpeed;
        if (p.energy <= 0.0f) p.alive = 0;
        ++liveCount;
    }
    // While the blood effect still holds it, this reports itself as running even with no splats,
    // as drops may yet land. Once let go, it ends with its last splat.
    return ownerGone ? liveCount > 0 : true;
}

void BloodSplatEffect::BuildGeometry() {
    // A triangle shares the index of its particle, so both lists must have the same length.
    if (triangles.size() != particles.size()) triangles.resize(particles.size());
    Matrix4 view;
    if (RendererList) RendererList->GetView(view);
    Matrix4 turn = view;
    // The corner offsets are directions and may only be turned; the translation comes in once,
    // with the centre.
    turn.ClearTranslation();
    // An equal-sided triangle lying flat in the world's xz plane, turned into view space. Each
    // corner is 2 units from the centre before scaling, so a size of 3 puts the corners 6 away.
    const Vector3 offset[3] = {turn.Transform(Vector3(-1.732f, 0.0f, -1.0f)), turn.Transform(Vector3(1.732f, 0.0f, -1.0f)),
                               turn.Transform(Vector3(0.0f, 0.0f, 2.0f))};
    for (size_t i = 0; i < particles.size(); ++i) {
        const EffectParticle& p = particles[i];
        if (!p.alive) continue;
        const Vector3 c = view.Transform(p.position);
        EffectTriangle& t = triangles[i];
        for (int k = 0; k < 3; ++k) t.corner[k] = Vector3(c.x, c.y, c.z) + offset[k] * p.size;
        t.colour = EffectColour(p.energy);
    }
}

// --- Blood ---

BloodEffect::BloodEffect(int n, Vector3 position, const BloodParams* p, int blend, const char* tex, int type_)
    : SpecialEffect(n, position, blend, tex, type_, 0), builtCount(std::max(n, 0)) {
    if (p) params = *p;
    BloodEffect::Init();
}

// By the time the base destructor runs, a virtual call would no longer reach this class, so its
// own Release is called here.
BloodEffect::~BloodEffect() { BloodEffect::Release(); }

// Cuts the pointers on both sides without deleting the splats. They fade out by themselves, and
// their destructor then no longer reaches back to this effect.
void BloodEffect::LetCompanionGo() {
    if (!companion) return;
    companion->ownerGone = true;
    companion->owner = nullptr;
    companion = nullptr;
}

int BloodEffect::Init() {
    // The splats of an earlier start end when they have expired.
    LetCompanionGo();
    companion = new BloodSplatEffect(builtCount, &params.splat, params.splatTexture.c_str(), EFFECT_BLOODSPLAT);
    companion->owner = this;
    CurrentEffectList().Add(companion);
    // A rate of 0 leaves the interval as it was instead of dividing by 0. A rate of 20 gives a
    // drop every 0.05 s; a negative one puts later drops further into the past, so all are due at
    // once.
    if (params.birthRate > 0.0f || params.birthRate < 0.0f) birthInterval = 1.0f / params.birthRate;
    // Tells the next Update to hand out birth times.
    lastUpdate = -1.0f;
    const int r = SpecialEffect::Init();
    // Done after the base Init, so that there is one flag for each particle it leaves.
    landed.assign(particles.size(), 0);
    return r;
}

void BloodEffect::Release() {
    LetCompanionGo();
    SpecialEffect::Release();
    landed.clear();
}

void BloodEffect::EmitParticle(EffectParticle& p) {
    p.alive = 0;
    // The origin is kept because Update works out each position from it and the age.
    p.origin = p.position = p.previous = attachment.world;
    p.energy = static_cast<float>(EffectRand()) * 55.0f / 32767.0f + 200.0f;
    p.colour = EffectColour(p.energy);
    p.size = params.size;
    if (params.useDirection) {
        Matrix4 turn = attachment.node;
        turn.ClearTranslation();
        // The direction is turned with the node but not made unit length, so its length also
        // scales the speed.
        p.velocity = turn.Transform(params.direction) * params.speed + RandomDirection(1.0f) * params.variation;
    } else {
        p.velocity = RandomDirection(1.0f) * params.speed;
    }
}

bool BloodEffect::Update() {
    const float now = now_seconds();
    liveCount = 0;
    if (landed.size() != particles.size()) landed.assign(particles.size(), 0);
    if (lastUpdate == -1.0f) {
        for (size_t i = 0; i < particles.size(); ++i) {
            // Drops start one after another: with an interval of 0.05 s, drop 3 starts 0.15 s
            // after the first.
            particles[i].birthTime = now + static_cast<float>(i) * birthInterval;
            particles[i].alive = 0;
        }
    }
    lastUpdate = now;
    for (size_t i = 0; i < particles.size(); ++i) {
        EffectParticle& p = particles[i];
        if (landed[i]) continue;  // a drop that has landed stays down
        if (p.birthTime > now) {
            p.alive = 0;
            continue;
        }
        // Runs when the drop falls due, so it starts from where the attachment is then, not where
        // it was at Init.
        if (!p.alive) EmitParticle(p);
        p.alive = 1;
        p.previous = p.position;
        const float age = now - p.birthTime;
        Vector3 v = p.velocity;
        // Multiplied by age again below, gravity adds gravity * age * age to the height, with no
        // factor of one half. A value of -5 thus acts as an acceleration of -10, and it must be
        // negative to pull drops down.
        v.y += age * params.gravity;
        p.position = p.origin + v * age;
        // The ground is the plane y = 0. A drop that starts at or below it lands in the same
        // Update.
        if (p.position.y > 0.0f) {
            ++liveCount;
            continue;
        }
        p.alive = 0;
        landed[i] = 1;
        if (companion) companion->AddSplat(p.position.x, p.position.z, now);
    }
    return liveCount > 0;
}

int BloodEffect::LoadParams(const char* group, const char* name) {
    // The splat settings are not read from the preset below, so they are carried over the reset to
    // defaults.
    const BloodSplatParams splat = params.splat;
    params = BloodParams();
    params.splat = splat;
    ParamSection* s = FindPreset(group, name);
    if (!s) return -1;
    LoadCommon(s);  // releases the effect first
    ParamFile pf;
    const std::string preset = s->name;
    if (pf.GetString(s, "BirthRate")) {
        float rate = params.birthRate;
        pf.GetFloat(s, "BirthRate", rate);
        // Init divides by the rate, so 0 is refused, as are infinities and NaN, and the default
        // stays.
        if (rate != 0.0f && std::isfinite(rate)) params.birthRate = rate;
        else GfxLog.Write("Effect preset " + preset + ": BirthRate refused (must not be 0)");
    }
    pf.GetBool(s, "UseDirection", params.useDirection);
    pf.GetVector(s, "Direction", params.direction);
    pf.GetFloat(s, "Gravity", params.gravity);
    pf.GetFloat(s, "Size", params.size);
    pf.GetFloat(s, "Speed", params.speed);
    const char* splatTex = pf.GetString(s, "SplatTexture");
    params.splatTexture = splatTex ? splatTex : "";
    pf.GetFloat(s, "Variation", params.variation);
    // Also makes a new companion, which is how the splat texture just read comes into use.
    Init();
    return 0;
}

int BloodEffect::SaveParams(const char* group, const char* name) {
    if (SpecialEffect::SaveParams(group, name) != 0) return -1;
    ParamFile pf;
    ParamSection* s = FindPreset(group, name);
    pf.SetFloat(s, "BirthRate", params.birthRate);
    pf.SetBool(s, "UseDirection", params.useDirection);
    pf.SetVector(s, "Direction", params.direction);
    pf.SetFloat(s, "Gravity", params.gravity);
    pf.SetFloat(s, "Size", params.size);
    pf.SetFloat(s, "Speed", params.speed);
    pf.SetString(s, "SplatTexture", params.splatTexture.c_str());
    pf.SetFloat(s, "Variation", params.variation);
    return 0;
}
