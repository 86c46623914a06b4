// The editor's effect drivers: what the view does each frame with the Effects menu's switches and
// the settings dialogs' values. The gun-tag and contrail-tag drivers run from the model's effect
// pass (gfx calls them through GunTagEffectDriver and ContrailTagEffectDriver) and create beams,
// sprays, smoke and dust at the tags at a controlled rate; the view's scene pass then fires shock
// waves, keeps a shield with timed hits on the first model, spawns sparks and blood at random
// vertices of the first model, and repeats decals.
//
// Times come from the program clock (plat::clock_ms, which tests replace). The drivers keep the
// identities (EffectId) of the effects they made: a tag's effect, the shield, the repeating shock
// wave. The list deletes an effect that ended, and an emptied list (a new document, a new view
// update) deletes them all, so a driver looks its effect up by identity (EffectList::Find) and
// acts only on what it finds; an identity is never given again, so a new effect that takes the
// memory of an old one is never mistaken for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/zqModel.h"

class EffectList;
class GfxD3D;
class SpecialEffect;
class zqModel;
class zqStudioDoc;
struct ModelTag;

// The Effects menu's switches that live for the whole run (SceneEffects holds those a new document
// resets).
struct EffectSwitches {
    bool electricity = false;
    bool sparks = false;
    int laserType = 0;             // 0 off, 1 beams, 2 sparks
    bool shockwaveSingle = false;  // Shockwave Single: one wave at the next scene pass
    bool shieldRestart = true;     // rebuild the shield from its settings at the next scene pass
    bool armor = false;
    bool blood = false;
    bool decals = false;
    bool destroy = false;
    int cloakPhase = 0;            // 0 none, 1 cloaking, 2 uncloaking
    bool presetApplied = false;    // effects made at tags load the presets of presetName
    std::string presetName;
};
extern EffectSwitches Effects;

// Bump mapping of the renderer as the Effects menu sets it: switched on, its automatic fallback and
// environment mapping (the drawing does not read them), and the texture operations the device
// offers; bump mapping needs bump environment mapping with luminance, which our devices lack.
struct BumpMappingFlags {
    bool on = false;
    bool fallback = false;
    bool environment = false;
    uint32_t deviceTextureOps = 0;
};
constexpr uint32_t kTextureOpBumpEnvMapLuminance = 0x400000;
extern BumpMappingFlags BumpMapping;
// Restart flags of the tag drivers: a new laser or contrail type, a new document or new settings
// rebuild the tags' effects in the next scene pass, which clears both.
extern bool ContrailRestart;
extern bool LaserRestart;

// The textures of a driver's last effect, held while the driver runs: an effect that ends by
// itself before the next is made (a beam faded before the next burst, a spray whose drops have landed, a decal that has faded) would
// otherwise unload them, and the next read them again.
struct TextureHold {
    GfxD3D* renderer = nullptr;  // the renderer the handles belong to
    std::vector<int> handles;    // one reference held on each
};

// The emission budget of one kind of tag: effects the tags may still make, and when it was last
// refilled (ms; the first call's time at start).
struct TagBudget {
    int32_t budget = 0;
    int64_t lastRefill = 0;
    bool started = false;
    // The effects this kind made that may still be alive, oldest first, and the tag of each.
    struct Made {
        EffectId id = 0;
        const ModelTag* tag = nullptr;
    };
    std::vector<Made> made;
    TextureHold textures;  // those of the kind's last effect, while the kind is on
};
// The share of the effects list one kind of tag (guns, contrails) may hold: beams and sprays
// overlap while each fades, but effects that never fade are not piled up burst on burst: at most
// 64 effects, holding two sprays of the most particles a dialog gives.
constexpr size_t kMaxTagEffects = 64;
constexpr int64_t kMaxTagParticles = 200000;

// A timed spawn: the time of the last one (ms; the first call's time at start).
struct SpawnClock {
    int64_t last = 0;
    bool started = false;
    // Starts the clock at its first call; true (and the time taken) once interval ms have passed.
    bool Due(int64_t now, int64_t interval);
};

// The sparks at random vertices: their own settings, given defaults at their first use.
struct VertexSparkSettings {
    bool initialised = false;
    float size = 0.0f, speed = 0.0f, decaySpeed = 0.0f;
    int interval = 0;  // ms
};

struct EffectDriverState {
    TagBudget gun, contrail;
    EffectId shield = 0;                 // the shield the driver made (0 none)
    SpawnClock shieldHit, sparks, blood, decal;
    EffectId shockwave = 0;              // the repeating wave the driver made (0 none)
    EffectId singleShockwave = 0;        // the last wave Single made (0 none)
    EffectId bloodEffect = 0;            // the last blood spray at a vertex (0 none)
    EffectId bloodSplats = 0;            // and its splats
    EffectId decalEffect = 0;            // the last repeated decal (0 none)
    VertexSparkSettings vertexSparks;
    EffectId vertexSparkEffect = 0;      // the last spray at a vertex (0 none)
    TextureHold bloodTextures, sparkTextures, decalTextures, shockwaveTextures;
    int64_t lastBreakUp = -1;            // the last frame's time while Destroy Object is on
};
extern EffectDriverState EffectDrivers;

// The list the drivers add to: the global list, unless a test puts its own here.
extern EffectList* EffectDriverList;
EffectList& DriverList();

// The tag drivers (installed as the model's hooks by InstallTagDrivers).
void DriveGunTag(zqModel& node, ModelTag* tag);
void DriveContrailTag(zqModel& node, ModelTag* tag);
void InstallTagDrivers();

// The time (ms) a driver waits between two sprays of `count` particles at a tag or a vertex: the
// dialog's burst interval, but at least count / 100 ms, so that a driver builds at most 100000
// particles a second (one spray of the largest count) and the editor keeps its frame time.
int64_t SprayInterval(int64_t interval, int64_t count);

// The vertex that random number r picks among n: r modulo (n - 1), so never the last one; -1
// with fewer than two vertices.
int RandomVertexIndex(int r, int n);

// Decal repetition: while decals are on, a new decal each (LifeTime + DecayTime + 1) s.
void DriveDecals();
// The decal of the decal dialog's values, added to the list and following model (when not null).
SpecialEffect* MakeDecal(zqModel* model);

// Destroy Object: starts the break-up of every instance with a mesh (falling when the ground
// plane shows), or puts every instance back together.
void StartDestroy(zqStudioDoc& doc, bool on);
// Advances the break-up clocks of a destroyed scene by the time since the last frame.
void AdvanceDestroy(zqStudioDoc& doc, int64_t now);
