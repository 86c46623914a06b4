// The editor's effect drivers under a test clock with a list of their own: beams and sprays at gun
// tags by their budget, contrails by type, the shield with timed hits, sparks and blood at random
// vertices, shock waves, decals, the break-up; and the Effects menu's toggles and types.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/random.h"
#include "gfx/GfxD3D.h"
#include "gfx/model_tag_drivers.h"
#include "gfx/model_writer.h"
#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"
#include "studio/EffectDialogs.h"
#include "studio/EffectPresets.h"
#include "studio/resource.h"
#include "studio/studio_effect_drivers.h"
#include "studio/zqStudioDoc.h"
#include "studio_fix.h"

namespace {

namespace appkit = plat::appkit;

// A hull with two gun nodes (one gun tag each, pointing along +Z) and a contrail tag on the hull
// pointing back; `preset` names the guns' presets.
std::vector<uint8_t> armed_model() {
    ModelWriterNode root;
    root.name = "hull";
    ModelWriterMaterial m;
    m.textures[0] = "grey.bmp";
    root.mesh.materials = {m};
    add_box(root.mesh, Vector3(0, 0, 0), Vector3(1, 0.5f, 2));
    root.tags.push_back({"/CONTRAIL:TRAIL1", 0xFFFFFFFF, {Vector3(0, 0, -2), Vector3(0, 0, -3)}});
    for (int i = 0; i < 2; ++i) {
        ModelWriterNode gun;
        gun.name = i == 0 ? "gun1" : "gun2";
        gun.pivot.SetTranslation(Vector3(i == 0 ? -1.5f : 1.5f, 0, 0));
        gun.mesh.materials = {m};
        add_box(gun.mesh, Vector3(0, 0, 0), Vector3(0.1f, 0.1f, 0.5f));
        gun.tags.push_back({i == 0 ? "/GUN:1,Cannon" : "/GUN:2,Cannon", 0xFFFFFFFF,
                            {Vector3(0, 0, 0.5f), Vector3(0, 0, 1.5f)}});
        root.children.push_back(gun);
    }
    return write_model(root);
}

// A root node whose mesh holds n vertices at x = 1, 2, ..., n.
std::unique_ptr<zqModel> vertex_model(int n) {
    auto m = std::make_unique<zqModel>();
    m->pMesh = new zqMesh();
    m->pMesh->AddRef();
    for (int i = 0; i < n; ++i) {
        MeshVertex v;
        v.x = static_cast<float>(i + 1);
        m->pMesh->vertices.push_back(v);
    }
    return m;
}

template <class T>
std::vector<T*> effects_of(EffectList& list) {
    std::vector<T*> out;
    for (SpecialEffect* e : list.effects)
        if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
    return out;
}

class StudioFxDrivers : public studiotest::StudioApp {
protected:
    void SetUp() override {
        StudioApp::SetUp();
        Reset();
        EffectDriverList = &list_;
        ASSERT_TRUE(model_.LoadFromMemory(armed_model(), "armed.3d", nullptr));
        model_.Update(0.0f);
        for (int i = 0; i < model_.GetChildCount(); ++i) guns_.push_back(model_.GetChild(i));
    }
    void TearDown() override {
        list_.Clear();
        model_.ReleaseMeshes();
        EffectDriverList = nullptr;
        Reset();
        StudioApp::TearDown();
    }
    static void Reset() {
        studiotest::reset_effect_dialogs();
        Effects = EffectSwitches{};
        BumpMapping = BumpMappingFlags{};
        EffectDrivers = EffectDriverState{};
        SceneEffects = SceneEffectSwitches{};
        LaserRestart = ContrailRestart = false;
    }
    // One draw of the model at time t: the gun nodes' tags first (children draw before their
    // parent), then the root's contrail tag and the root's own call.
    void frame(int64_t t) {
        clock_.set(t);
        for (zqModel* g : guns_) DriveGunTagEffects(*g, g->GetTag(0));
        DriveContrailTagEffects(model_, model_.GetTag(0));
        DriveGunTagEffects(model_, nullptr);
        DriveContrailTagEffects(model_, nullptr);
    }
    // The times (ms) at which each gun tag got a new effect over frames every `step` ms up to `end`.
    std::map<int, std::vector<int64_t>> gun_emissions(int64_t end, int64_t step) {
        std::map<int, std::vector<int64_t>> out;
        std::vector<EffectId> last(guns_.size(), 0);
        for (int64_t t = 0; t <= end; t += step) {
            frame(t);
            for (size_t i = 0; i < guns_.size(); ++i) {
                const EffectId e = guns_[i]->GetTag(0)->effect;
                if (e && e != last[i]) out[static_cast<int>(i)].push_back(t);
                last[i] = e;
            }
        }
        return out;
    }

    plat::TestClock clock_{0};
    EffectList list_;
    zqModel model_;
    std::vector<zqModel*> guns_;
};

TEST_F(StudioFxDrivers, BeamsLeaveEachGunTagOncePerIntervalAlongTheTag) {
    EffectDialog(FX_LASER).SetInt(1079, 100);
    EffectDialog(FX_LASER).SetFloat(1083, 3.0f);
    Effects.laserType = 1;
    const auto emitted = gun_emissions(1000, 10);
    ASSERT_EQ(emitted.size(), 2u);
    for (const auto& [gun, times] : emitted) {
        EXPECT_GE(times.size(), 8u) << gun;
        EXPECT_LE(times.size(), 10u) << gun;
        for (size_t k = 1; k < times.size(); ++k) {
            EXPECT_GE(times[k] - times[k - 1], 100) << gun;
            EXPECT_LE(times[k] - times[k - 1], 120) << gun;
        }
    }
    const auto beams = effects_of<LaserEffect>(list_);
    ASSERT_EQ(beams.size(), emitted.at(0).size() + emitted.at(1).size());
    // From the tag's first point three units along its direction, following the gun's node.
    EXPECT_TRUE(studiotest::near(beams[0]->attachment.local, Vector3(0, 0, 0.5f)));
    EXPECT_TRUE(studiotest::near(beams[0]->params.endPoint, Vector3(0, 0, 3.5f)));
    EXPECT_TRUE(beams[0]->attachment.model == guns_[0] || beams[0]->attachment.model == guns_[1]);
}

TEST_F(StudioFxDrivers, TheSparksBudgetIsTheCountPerIntervalPassed) {
    EffectDialog(FX_LASER_PARTICLES).SetInt(1079, 100);
    EffectDialog(FX_LASER_PARTICLES).SetInt(1082, 5);
    Effects.laserType = 2;
    frame(0);
    EXPECT_EQ(EffectDrivers.gun.budget, -5);
    // 250 ms later: two whole intervals, ten sparks; each frame then spends five, one spray per tag.
    frame(250);
    EXPECT_EQ(EffectDrivers.gun.budget, 10);
    EXPECT_TRUE(effects_of<SparksEffect>(list_).empty());
    frame(260);
    EXPECT_EQ(EffectDrivers.gun.budget, 5);
    frame(270);
    EXPECT_EQ(EffectDrivers.gun.budget, 0);
    frame(280);
    const auto sprays = effects_of<SparksEffect>(list_);
    EXPECT_EQ(sprays.size(), 4u);  // two frames with budget, two tags
    ASSERT_FALSE(sprays.empty());
    EXPECT_EQ(sprays[0]->ParticleCount(), 5);
    EXPECT_TRUE(sprays[0]->params.useDirection);
    EXPECT_TRUE(studiotest::near(sprays[0]->params.direction, Vector3(0, 0, 1)));
}

TEST_F(StudioFxDrivers, AZeroIntervalStopsEmissionButARestartStillMakesOne) {
    EffectDialog(FX_LASER).SetInt(1079, 0);
    Effects.laserType = 1;
    for (int64_t t = 0; t <= 500; t += 10) frame(t);
    EXPECT_TRUE(list_.effects.empty());
    LaserRestart = true;
    frame(510);
    EXPECT_EQ(effects_of<LaserEffect>(list_).size(), 2u);
    // Laser off: a restart takes the tags' effects away and makes none.
    Effects.laserType = 0;
    frame(520);
    EXPECT_TRUE(list_.effects.empty());
    for (zqModel* g : guns_) EXPECT_EQ(g->GetTag(0)->effect, 0u);
}

TEST_F(StudioFxDrivers, SmokeAndDustContrailsAreMadeOncePerTagOnRestart) {
    for (int type : {3, 4}) {
        list_.Clear();
        SceneEffects.contrailType = type;
        ContrailRestart = true;
        frame(0);
        ContrailRestart = false;
        for (int64_t t = 10; t <= 3000; t += 10) frame(t);
        const auto smoke = effects_of<SmokeEffect>(list_);
        ASSERT_EQ(smoke.size(), 1u) << type;
        EXPECT_EQ(smoke[0]->attachment.model, &model_);
        EXPECT_TRUE(studiotest::near(smoke[0]->attachment.local, Vector3(0, 0, -2)));
        EXPECT_EQ(smoke[0]->textureName, type == 3 ? "smoke3.tga" : EffectDialog(FX_CONTRAIL_DUST).Name(1081)) << type;
    }
    // Bitmap trails come back by their interval (the budget's clock starting anew).
    list_.Clear();
    EffectDrivers = EffectDriverState{};
    EffectDialog(FX_CONTRAIL_BITMAP).SetInt(1079, 500);
    SceneEffects.contrailType = 1;
    for (int64_t t = 4000; t <= 6000; t += 10) frame(t);
    EXPECT_GE(effects_of<LaserEffect>(list_).size(), 3u);
    EXPECT_LE(effects_of<LaserEffect>(list_).size(), 4u);
}

TEST_F(StudioFxDrivers, TagEffectsLoadTheirPresetWhilePresetsAreApplied) {
    PresetDatabase.AddSection("armed", "Laser", "Cannon");
    ParamSection* s = PresetDatabase.FindSection("armed", "Laser", "Cannon");
    ASSERT_NE(s, nullptr);
    PresetDatabase.SetString(s, "Thickness", "7.5");
    Effects.laserType = 1;
    LaserRestart = true;
    frame(0);
    for (LaserEffect* beam : effects_of<LaserEffect>(list_)) EXPECT_FLOAT_EQ(beam->params.thickness, 2.0f);
    Effects.presetApplied = true;
    Effects.presetName = "armed";
    frame(10);
    const auto beams = effects_of<LaserEffect>(list_);
    ASSERT_EQ(beams.size(), 2u);  // the restart replaced the tags' beams
    for (LaserEffect* beam : beams) EXPECT_FLOAT_EQ(beam->params.thickness, 7.5f);
    ParamFile::Clear();
}

// --- kept identities after the list lost the effects they named ---
//
// The list deletes an effect that ended and an emptied list deletes all; the effects made next
// (here "strays" of the same classes, which an allocator readily puts where the old ones were)
// must never be taken for the drivers' old effects.

// Effects of the kinds the drivers make, added to the list but made by no driver.
std::vector<EffectId> add_strays(EffectList& list, int n) {
    std::vector<EffectId> ids;
    for (int i = 0; i < n; ++i) {
        SpecialEffect* e = nullptr;
        switch (i % 5) {
        case 0: e = new LaserEffect(Vector3(0, 9, 0), nullptr, 0, nullptr, EFFECT_LASER); break;
        case 1: e = new SmokeEffect(4, Vector3(0, 9, 0), nullptr, 0, nullptr, EFFECT_SMOKE); break;
        case 2: e = new ShieldEffect(Vector3(0, 9, 0), nullptr, 0, nullptr, EFFECT_SHIELD); break;
        case 3: e = new ShockWaveEffect(Vector3(0, 9, 0), nullptr, 0, nullptr, EFFECT_SHOCKWAVE); break;
        default: e = new SparksEffect(4, Vector3(0, 9, 0), nullptr, 0, nullptr, EFFECT_SPARKS); break;
        }
        ids.push_back(list.Add(e)->id);
    }
    return ids;
}

int missing(const EffectList& list, const std::vector<EffectId>& ids) {
    int n = 0;
    for (EffectId id : ids) n += list.Find(id) ? 0 : 1;
    return n;
}

// Effects of class T in the list that follow node.
template <class T>
std::vector<T*> effects_on(EffectList& list, const zqModel* node) {
    std::vector<T*> out;
    for (T* e : effects_of<T>(list))
        if (e->attachment.model == node) out.push_back(e);
    return out;
}

TEST_F(StudioFxDrivers, ALaserRestartReplacesOnlyEachGunTagsOwnBeam) {
    Effects.laserType = 1;
    EffectDialog(FX_LASER).SetInt(1079, 0);  // no beams by the budget: only restarts make them
    // Once after an emptied list, once after every beam ended by itself while other effects came.
    for (const bool emptied : {true, false}) {
        list_.Clear();
        LaserRestart = true;
        frame(0);
        LaserRestart = false;
        ASSERT_EQ(effects_of<LaserEffect>(list_).size(), 2u) << emptied;
        std::vector<EffectId> strays;
        if (emptied) {
            list_.Clear();
            strays = add_strays(list_, 10);
        } else {
            // Each beam fades out at an update of the list, and new effects follow each end.
            for (LaserEffect* beam : effects_of<LaserEffect>(list_)) {
                beam->params.startAlpha = beam->params.endAlpha = 0.0f;
                list_.Update();
                for (EffectId id : add_strays(list_, 5)) strays.push_back(id);
            }
        }
        for (zqModel* g : guns_) ASSERT_EQ(list_.Find(g->GetTag(0)->effect), nullptr) << emptied;
        LaserRestart = true;
        frame(10);
        LaserRestart = false;
        EXPECT_EQ(missing(list_, strays), 0) << emptied;
        for (zqModel* g : guns_) {
            const auto beams = effects_on<LaserEffect>(list_, g);
            ASSERT_EQ(beams.size(), 1u) << emptied;
            EXPECT_EQ(g->GetTag(0)->effect, beams[0]->id) << emptied;
        }
        // A second restart swaps each tag's beam for a new one and touches nothing else.
        const size_t before = list_.Count();
        LaserRestart = true;
        frame(20);
        LaserRestart = false;
        EXPECT_EQ(list_.Count(), before) << emptied;
        EXPECT_EQ(missing(list_, strays), 0) << emptied;
        for (zqModel* g : guns_) EXPECT_EQ(effects_on<LaserEffect>(list_, g).size(), 1u) << emptied;
    }
}

TEST_F(StudioFxDrivers, ASmokeOrDustRestartAfterAnEmptiedListGivesOneEmitterPerContrailTag) {
    for (int type : {3, 4}) {
        list_.Clear();
        SceneEffects.contrailType = type;
        ContrailRestart = true;
        frame(0);
        list_.Clear();
        const std::vector<EffectId> strays = add_strays(list_, 10);
        frame(10);
        ContrailRestart = false;
        for (int64_t t = 20; t <= 500; t += 10) frame(t);
        EXPECT_EQ(missing(list_, strays), 0) << type;
        const auto smoke = effects_on<SmokeEffect>(list_, &model_);
        ASSERT_EQ(smoke.size(), 1u) << type;
        EXPECT_EQ(model_.GetTag(0)->effect, smoke[0]->id) << type;
    }
}

TEST_F(StudioFxDrivers, AStaleShieldOrWaveIsNeverTakenForAnotherEffect) {
    EffectDialog(FX_SHIELD).SetInt(1117, 1);
    SceneEffects.shield = SceneEffects.shockwave = true;
    clock_.set(0);
    view()->DriveShockwave();
    view()->DriveShield(&model_);
    ASSERT_EQ(list_.Count(), 2u);
    // A new document: the driven shield and wave are gone, other effects come.
    list_.Clear();
    std::vector<EffectId> strays = add_strays(list_, 20);
    // Switching the shield off now has nothing of its own to remove.
    SceneEffects.shield = false;
    view()->DriveShield(&model_);
    EXPECT_EQ(list_.Count(), strays.size());
    // On again: a shield of its own on the model; the repeating wave starts anew.
    SceneEffects.shield = true;
    view()->DriveShield(&model_);
    view()->DriveShockwave();
    EXPECT_EQ(missing(list_, strays), 0);
    ASSERT_EQ(effects_on<ShieldEffect>(list_, &model_).size(), 1u);
    ShieldEffect* shield = effects_on<ShieldEffect>(list_, &model_)[0];
    EXPECT_EQ(list_.Find(EffectDrivers.shield), shield);
    SpecialEffect* wave = list_.Find(EffectDrivers.shockwave);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(std::count(strays.begin(), strays.end(), wave->id), 0);
    EXPECT_EQ(list_.Count(), strays.size() + 2);
    // Hits land on the driver's shield only.
    for (int64_t t = 100; t <= 2100; t += 100) {
        clock_.set(t);
        view()->DriveShield(&model_);
    }
    for (ShieldEffect* s : effects_of<ShieldEffect>(list_)) EXPECT_EQ(s->flash > 0.0f, s == shield);
    // Stale once more, with effects made since: the shield is rebuilt and switched off alone.
    list_.Clear();
    strays = add_strays(list_, 20);
    clock_.set(2200);
    view()->DriveShield(&model_);
    view()->DriveShockwave();
    EXPECT_EQ(missing(list_, strays), 0);
    EXPECT_EQ(effects_on<ShieldEffect>(list_, &model_).size(), 1u);
    EXPECT_EQ(list_.Count(), strays.size() + 2);
    SceneEffects.shield = false;
    view()->DriveShield(&model_);
    EXPECT_TRUE(effects_on<ShieldEffect>(list_, &model_).empty());
    EXPECT_EQ(missing(list_, strays), 0);
    EXPECT_EQ(list_.Count(), strays.size() + 1);
}

TEST_F(StudioFxDrivers, NoEffectMadeAfterAClearAnswersToAnEarlierIdentity) {
    std::vector<EffectId> before = add_strays(list_, 50);
    list_.Clear();
    const std::vector<EffectId> after = add_strays(list_, 50);
    EXPECT_EQ(missing(list_, before), 50);
    EXPECT_EQ(missing(list_, after), 0);
    for (SpecialEffect* e : list_.effects) {
        EXPECT_EQ(list_.Find(e->id), e);
        EXPECT_EQ(std::count(before.begin(), before.end(), e->id), 0);
    }
    EXPECT_EQ(list_.Find(0), nullptr);
    EXPECT_FALSE(list_.RemoveById(before[0]));
    EXPECT_EQ(list_.Count(), 50u);
    EXPECT_TRUE(list_.RemoveById(after[0]));
    EXPECT_EQ(list_.Find(after[0]), nullptr);
}

TEST_F(StudioFxDrivers, TheShieldIsRebuiltOnRestartAndHitOncePerInterval) {
    EffectDialog(FX_SHIELD).SetInt(1117, 1);
    SceneEffects.shield = true;
    std::vector<int64_t> hits;
    ShieldEffect* first = nullptr;
    for (int64_t t = 0; t <= 3050; t += 50) {
        clock_.set(t);
        view()->DriveShield(&model_);
        const auto shields = effects_of<ShieldEffect>(list_);
        ASSERT_EQ(shields.size(), 1u);
        if (!first) first = shields[0];
        ASSERT_EQ(shields[0], first);
        if (shields[0]->flash > 0.0f) hits.push_back(t);
        shields[0]->flash = 0.0f;
    }
    EXPECT_EQ(hits, (std::vector<int64_t>{1000, 2000, 3000}));
    EXPECT_EQ(first->attachment.model, &model_);
    EXPECT_FALSE(Effects.shieldRestart);
    // Settings changed and the restart flag set: a new shield of the new settings.
    EffectDialog(FX_SHIELD).SetInt(1119, 8);
    Effects.shieldRestart = true;
    view()->DriveShield(&model_);
    auto shields = effects_of<ShieldEffect>(list_);
    ASSERT_EQ(shields.size(), 1u);
    EXPECT_EQ(shields[0]->params.uSegs, 8);
    // Switched off, or without a model, no shield stays.
    SceneEffects.shield = false;
    view()->DriveShield(&model_);
    EXPECT_TRUE(list_.effects.empty());
    SceneEffects.shield = true;
    view()->DriveShield(nullptr);
    EXPECT_TRUE(list_.effects.empty());
}

TEST_F(StudioFxDrivers, TheRandomVertexIsNeverTheLast) {
    const struct {
        int r, n, want;
    } cases[] = {{0, 2, 0}, {1, 2, 0}, {32767, 2, 0}, {7, 4, 1}, {5, 3, 1}, {9, 1, -1}, {0, 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(RandomVertexIndex(c.r, c.n), c.want) << c.r << " of " << c.n;
    for (int n = 2; n <= 12; ++n)
        for (int r = 0; r < 500; ++r) ASSERT_LT(RandomVertexIndex(r, n), n - 1);
}

TEST_F(StudioFxDrivers, SparksAndBloodSpawnAtVerticesByTheirIntervals) {
    int next = 0;
    const GfxShellServices saved = gfx_shell_services();
    GfxShellServices counting = saved;
    counting.rand = [&] { return next++ * 7919; };
    gfx_set_shell_services(counting);
    auto two = vertex_model(2);
    Effects.sparks = true;
    std::vector<EffectId> spawned;
    for (int64_t t = 0; t <= 3000; t += 100) {
        clock_.set(t);
        view()->DriveVertexSparks(two.get());
        for (SparksEffect* s : effects_of<SparksEffect>(list_))
            if (std::find(spawned.begin(), spawned.end(), s->id) == spawned.end()) spawned.push_back(s->id);
    }
    // The first call spawns at once and gives the settings their defaults (one a second); each
    // spray takes the place of the one before.
    EXPECT_EQ(spawned.size(), 4u);
    auto sparks = effects_of<SparksEffect>(list_);
    EXPECT_EQ(sparks.size(), 1u);
    for (SparksEffect* s : sparks) {
        EXPECT_TRUE(studiotest::near(s->attachment.local, Vector3(1, 0, 0)));  // always the first vertex
        EXPECT_EQ(s->attachment.model, two.get());
        EXPECT_FLOAT_EQ(s->params.speed, 200.0f);
        EXPECT_FLOAT_EQ(s->params.decaySpeed, 800.0f);
        EXPECT_FALSE(s->params.useDirection);
    }
    // Blood by the blood dialog's burst rate, one spray (with its splats) at a time.
    list_.Clear();
    EffectDialog(FX_BLOOD).SetInt(1079, 500);
    Effects.blood = true;
    spawned.clear();
    for (int64_t t = 0; t <= 2000; t += 100) {
        clock_.set(t);
        view()->DriveVertexBlood(two.get());
        for (BloodEffect* b : effects_of<BloodEffect>(list_))
            if (std::find(spawned.begin(), spawned.end(), b->id) == spawned.end()) spawned.push_back(b->id);
    }
    EXPECT_EQ(spawned.size(), 4u);
    EXPECT_EQ(effects_of<BloodEffect>(list_).size(), 1u);
    EXPECT_EQ(effects_of<BloodSplatEffect>(list_).size(), 1u);
    // Off ends the spray and its splats.
    Effects.blood = false;
    view()->DriveVertexBlood(two.get());
    EXPECT_TRUE(list_.effects.empty());
    // Fewer than two vertices, or no model: nothing.
    list_.Clear();
    auto one = vertex_model(1);
    for (int64_t t = 3000; t <= 9000; t += 500) {
        clock_.set(t);
        view()->DriveVertexSparks(one.get());
        view()->DriveVertexBlood(one.get());
        view()->DriveVertexSparks(nullptr);
        view()->DriveVertexBlood(nullptr);
    }
    EXPECT_TRUE(list_.effects.empty());
    gfx_set_shell_services(saved);
}

// Sparks at the top of the dialog's range for a minute of frames: one spray alive at a time, so
// the effects and their particles stay as they were after the first second; Off lets the last go.
TEST_F(StudioFxDrivers, AMinuteOfSparksAtTheMostParticlesKeepsOneSprayAlive) {
    auto hull = vertex_model(8);
    EffectDialog(FX_SPARKS).SetInt(kParticleCountField, kMaxSparksParticles);
    Effects.sparks = true;
    size_t most_effects = 0;
    int64_t most_particles = 0;
    for (int64_t t = 0; t <= 60000; t += 250) {
        clock_.set(t);
        view()->DriveVertexSparks(hull.get());
        list_.RunFrame();
        int64_t particles = 0;
        for (SpecialEffect* e : list_.effects) particles += e->ParticleCount();
        most_effects = std::max(most_effects, list_.effects.size());
        most_particles = std::max(most_particles, particles);
    }
    EXPECT_EQ(most_effects, 1u);
    EXPECT_EQ(most_particles, kMaxSparksParticles);
    Effects.sparks = false;
    view()->DriveVertexSparks(hull.get());
    EXPECT_TRUE(list_.effects.empty());
    // A count past the range (a value set before the range was known) is held to it.
    EffectDialog(FX_SPARKS).SetInt(kParticleCountField, kMaxEffectParticles);
    Effects.sparks = true;
    clock_.set(70000);
    view()->DriveVertexSparks(hull.get());
    ASSERT_EQ(list_.effects.size(), 1u);
    EXPECT_EQ(list_.effects[0]->ParticleCount(), kMaxSparksParticles);
}

TEST_F(StudioFxDrivers, ShockwavesRepeatOneAtATimeAndSinglesAddOne) {
    SceneEffects.shockwave = true;
    view()->DriveShockwave();
    view()->DriveShockwave();
    EXPECT_EQ(effects_of<ShockWaveEffect>(list_).size(), 1u);
    Effects.shockwaveSingle = true;
    view()->DriveShockwave();
    EXPECT_EQ(effects_of<ShockWaveEffect>(list_).size(), 2u);
    EXPECT_FALSE(Effects.shockwaveSingle);
    // The repeating wave ended: the next pass makes another; the 3D kind by the dialog's type.
    EXPECT_TRUE(list_.RemoveById(EffectDrivers.shockwave));
    EffectDialog(FX_SHOCKWAVE).SetInt(ShockwaveDialog::kType, 1);
    view()->DriveShockwave();
    EXPECT_EQ(effects_of<ShockWave3DEffect>(list_).size(), 1u);
    // Off: only a single request makes one.
    list_.Clear();
    SceneEffects.shockwave = false;
    view()->DriveShockwave();
    EXPECT_TRUE(list_.effects.empty());
    Effects.shockwaveSingle = true;
    view()->DriveShockwave();
    EXPECT_EQ(list_.Count(), 1u);
    EXPECT_EQ(list_.effects[0]->attachment.model, nullptr);
}

TEST_F(StudioFxDrivers, DecalsRepeatAfterTheirLifeAndDecay) {
    // Life 5 s, decay 5 s: one decal each 11 s; the first call only starts the clock.
    Effects.decals = true;
    for (int64_t t = 0; t <= 35000; t += 500) {
        clock_.set(t);
        DriveDecals();
    }
    // Three made, each in the place of the last (here no frame ran to let one end by itself).
    EXPECT_EQ(effects_of<AnimationEffect>(list_).size(), 1u);
    EXPECT_EQ(EffectDrivers.decalEffect, list_.effects.back()->id);
    EXPECT_EQ(EffectDrivers.decal.last, 34500);  // 11001 ms apart, frames every 500
    // Off ends the last.
    Effects.decals = false;
    clock_.set(100000);
    DriveDecals();
    EXPECT_TRUE(effects_of<AnimationEffect>(list_).empty());
}

// A spray of many particles is built at most once per count / 100 ms (100000 particles a second),
// whatever its burst interval; small sprays keep theirs.
TEST_F(StudioFxDrivers, LargeSpraysAreBuiltAtMostOneHundredThousandParticlesASecond) {
    const struct {
        int64_t interval, count, want;
    } cases[] = {{0, 100000, 1000}, {1, 100000, 1000}, {3000, 100000, 3000}, {1, 50, 1},
                 {0, 0, 0},         {10, 5000, 50},    {1, 1000000, 1000}};
    for (const auto& c : cases) EXPECT_EQ(SprayInterval(c.interval, c.count), c.want) << c.interval << " " << c.count;
    // Blood at Burst Rate 0 and a count past its top (set before the top was known): the count is
    // held to the top, 500 drops, and a spray comes every 5 ms.
    auto hull = vertex_model(8);
    EffectDialog(FX_BLOOD).SetInt(1079, 0);
    EffectDialog(FX_BLOOD).SetInt(kParticleCountField, kMaxDialogParticles);
    Effects.blood = true;
    std::vector<EffectId> spawned;
    for (int64_t t = 0; t <= 50; ++t) {
        clock_.set(t);
        view()->DriveVertexBlood(hull.get());
        const EffectId now = EffectDrivers.bloodEffect;
        if (now && (spawned.empty() || spawned.back() != now)) spawned.push_back(now);
    }
    EXPECT_EQ(spawned.size(), 10u);  // at 5, 10, ..., 50 ms
    ASSERT_NE(list_.Find(EffectDrivers.bloodEffect), nullptr);
    EXPECT_EQ(list_.Find(EffectDrivers.bloodEffect)->ParticleCount(), kMaxBloodParticles);
}

// Shockwave Off ends the repeating wave; a Single takes the place of the last Single's wave.
TEST_F(StudioFxDrivers, ShockwaveOffEndsItsWaveAndSinglesReplaceTheirLast) {
    EffectDialog(FX_SHOCKWAVE).SetFloat(1088, 0.0f);  // waves that never fade
    EffectDialog(FX_SHOCKWAVE).SetFloat(1091, 0.0f);
    for (int i = 0; i < 20; ++i) {
        Effects.shockwaveSingle = true;
        view()->DriveShockwave();
        list_.RunFrame();
    }
    EXPECT_EQ(list_.Count(), 1u);
    SceneEffects.shockwave = true;
    view()->DriveShockwave();
    EXPECT_EQ(list_.Count(), 2u);
    SceneEffects.shockwave = false;
    view()->DriveShockwave();
    ASSERT_EQ(list_.Count(), 1u);
    EXPECT_EQ(list_.effects[0]->id, EffectDrivers.singleShockwave);
}

// Each driver that replaces its effect builds the new one before the last goes, and holds the
// textures of its last while it runs: whether the last is replaced or has ended by itself (drops
// landed, sparks and decal faded), the textures stay loaded (the same handles) instead of being
// given back and read again for every effect. Off gives them back.
TEST_F(StudioFxDrivers, AReplacedSprayWaveOrDecalKeepsItsTexturesLoaded) {
    std::unique_ptr<GfxD3D> renderer;
    if (!RendererList) {
        renderer = std::make_unique<GfxD3D>();
        ASSERT_EQ(renderer->Initialize(nullptr, nullptr), 1);
    }
    // Pictures nothing else holds (the fixture's model holds grey.bmp).
    std::vector<uint32_t> px(8 * 8, 0xFFFF8040);
    testsupport::write_file(dir_ / "puff.bmp", plat::bmp_write(8, 8, px.data()));
    testsupport::write_file(dir_ / "splat.bmp", plat::bmp_write(8, 8, px.data()));
    auto hull = vertex_model(8);
    const struct {
        const char* what;
        std::function<void()> on, drive;
        std::function<EffectId()> made;
    } cases[] = {
        {"sparks", [] { Effects.sparks = true; }, [&] { view()->DriveVertexSparks(hull.get()); },
         [] { return EffectDrivers.vertexSparkEffect; }},
        {"blood", [] { Effects.blood = true; }, [&] { view()->DriveVertexBlood(hull.get()); },
         [] { return EffectDrivers.bloodEffect; }},
        {"shockwave single", [] {}, [&] {
             Effects.shockwaveSingle = true;
             view()->DriveShockwave();
         },
         [] { return EffectDrivers.singleShockwave; }},
        {"decal", [] { Effects.decals = true; }, [] { DriveDecals(); }, [] { return EffectDrivers.decalEffect; }},
        // A beam fades in half a second; the next burst comes after two.
        {"gun beams", [] { Effects.laserType = 1; }, [&] {
             RendererList->frameTime = 0.1f;
             frame(plat::clock_ms());
         },
         [&] { return guns_[0]->GetTag(0)->effect; }},
    };
    for (const auto& c : cases) {
        list_.Clear();
        Reset();
        for (FxInstance fx : {FX_SPARKS, FX_DECAL, FX_LASER}) EffectDialog(fx).SetName(1081, "puff.bmp");
        EffectDialog(FX_BLOOD).SetName(1111, "puff.bmp");  // the spray's
        EffectDialog(FX_BLOOD).SetName(1109, "splat.bmp");  // the splats'
        EffectDialog(FX_SHOCKWAVE).SetName(1111, "puff.bmp");
        EffectDialog(FX_BLOOD).SetInt(1079, 500);
        c.on();
        // The textures every effect of the list holds, by handle.
        const auto held = [&] {
            std::vector<int> handles;
            for (const SpecialEffect* e : list_.effects) handles.push_back(e->texture);
            std::sort(handles.begin(), handles.end());
            handles.erase(std::unique(handles.begin(), handles.end()), handles.end());
            return handles;
        };
        std::vector<EffectId> made;
        std::vector<int> first;
        bool ended = false;  // an effect ended by itself before the next was made
        for (int64_t t = 0; t <= 60000 && made.size() < 4; t += 100) {
            clock_.set(t);
            c.drive();
            const EffectId id = c.made();
            if (id && (made.empty() || made.back() != id)) {
                ended = ended || (!made.empty() && !list_.Find(made.back()));
                made.push_back(id);
                if (first.empty()) first = held();
                EXPECT_EQ(held(), first) << c.what << ": effect " << made.size() - 1;
            }
            list_.RunFrame();
        }
        ASSERT_EQ(made.size(), 4u) << c.what;
        ASSERT_FALSE(first.empty()) << c.what;
        EXPECT_GE(first.front(), 0) << c.what << ": no texture loaded";
        if (std::string(c.what) != "shockwave single") EXPECT_TRUE(ended) << c.what;
        // Off (no more Singles for the wave) ends the effect and gives the textures back.
        Effects.sparks = Effects.blood = Effects.decals = false;
        Effects.laserType = 0;
        LaserRestart = true;
        c.drive();
        list_.Clear();
        if (std::string(c.what) != "shockwave single")
            for (const int t : first) EXPECT_EQ(RendererList->FindTextureRecord(t), nullptr) << c.what;
    }
}

// --- the Effects menu ---

class StudioFxCommands : public StudioFxDrivers {
protected:
    bool checked(int id) {
        appkit::CmdUI ui;
        ui.id = id;
        EXPECT_TRUE(view()->OnUpdateCommand(ui)) << id;
        return ui.checked;
    }
};

TEST_F(StudioFxCommands, InstanceEffectsWithoutASelectionChangeNothing) {
    ASSERT_TRUE(doc()->OnOpenDocument(path("ship.3d")));
    view()->SelectObject(nullptr, 0);
    for (int id : {ID_ELECTRICITY_ON, ID_SPARKS_ON, ID_HYPERJUMP_ON, ID_CLOAKING_ON}) {
        EXPECT_TRUE(view()->OnCommand(id)) << id;
        EXPECT_FALSE(checked(id)) << id;
    }
    EXPECT_FALSE(Effects.electricity || Effects.sparks || SceneEffects.hyperJump || SceneEffects.cloaking);
    zqModel* ship = doc()->GetModel(0);
    EXPECT_EQ(ship->sparksOn, 0);
    EXPECT_EQ(ship->fadeKind, FADE_NONE);
    // With the instance selected each acts and is checked.
    view()->SelectObject(ship, 0);
    ASSERT_EQ(view()->SelectedInstance(), ship);
    view()->OnCommand(ID_ELECTRICITY_ON);
    EXPECT_TRUE(checked(ID_ELECTRICITY_ON));
    EXPECT_EQ(ship->sparksOn, 1);
    view()->OnCommand(ID_SPARKS_ON);
    EXPECT_TRUE(checked(ID_SPARKS_ON));
    EXPECT_EQ(ship->jointSparksOn, 1);
    EXPECT_FLOAT_EQ(ship->jointSparkParams.rate, 50.0f);
    view()->OnCommand(ID_CLOAKING_ON);
    EXPECT_TRUE(checked(ID_CLOAKING_ON));
    EXPECT_EQ(Effects.cloakPhase, 1);
    EXPECT_EQ(ship->fadeKind, FADE_CLOAK);
    view()->OnCommand(ID_CLOAKING_ON);
    EXPECT_FALSE(checked(ID_CLOAKING_ON));
    EXPECT_EQ(Effects.cloakPhase, 2);
    EXPECT_EQ(ship->fadeKind, FADE_DECLOAK);
    view()->OnCommand(ID_HYPERJUMP_ON);
    EXPECT_TRUE(checked(ID_HYPERJUMP_ON));
    EXPECT_EQ(ship->fadeKind, FADE_HYPERJUMP);
}

TEST_F(StudioFxCommands, TypeItemsSetTheTypeAndTheRestartAndCheckTheirItem) {
    const struct {
        int id;
        int laser, contrail;
    } cases[] = {{ID_LASER_TYPE1, 1, 0},    {ID_LASER_TYPE2, 2, 0},    {ID_LASER_OFF, 0, 0},
                 {ID_CONTRAIL_TYPE3, 0, 3}, {ID_CONTRAIL_TYPE4, 0, 4}, {ID_CONTRAIL_TYPE1, 0, 1},
                 {ID_CONTRAIL_TYPE2, 0, 2}, {ID_CONTRAIL_OFF, 0, 0}};
    const int laserItems[] = {ID_LASER_OFF, ID_LASER_TYPE1, ID_LASER_TYPE2};
    const int contrailItems[] = {ID_CONTRAIL_OFF, ID_CONTRAIL_TYPE1, ID_CONTRAIL_TYPE2, ID_CONTRAIL_TYPE3,
                                 ID_CONTRAIL_TYPE4};
    for (const auto& c : cases) {
        LaserRestart = ContrailRestart = false;
        // Drawing clears the restart flags: the command's own redraw runs without a renderer here.
        CurrentRenderer = nullptr;
        view()->OnCommand(c.id);
        CurrentRenderer = MainRenderer;
        const bool laser = c.id == ID_LASER_OFF || c.id == ID_LASER_TYPE1 || c.id == ID_LASER_TYPE2;
        EXPECT_EQ(laser ? LaserRestart : ContrailRestart, true) << c.id;
        if (laser) EXPECT_EQ(Effects.laserType, c.laser) << c.id;
        else EXPECT_EQ(SceneEffects.contrailType, c.contrail) << c.id;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(checked(laserItems[i]), Effects.laserType == i) << c.id;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(checked(contrailItems[i]), SceneEffects.contrailType == i) << c.id;
    }
    // The laser's settings follow its type; the shield's OK asks for a new shield.
    std::vector<const appkit::Dialog*> seen;
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        seen.push_back(&d);
        d.Click(appkit::kIdOk);
    });
    Effects.laserType = 2;
    view()->OnCommand(ID_LASER_SETTINGS);
    Effects.laserType = 1;
    view()->OnCommand(ID_LASER_SETTINGS);
    Effects.shieldRestart = false;
    view()->OnCommand(ID_SHIELD_SETTINGS);
    appkit::SetDialogHandler(nullptr);
    EXPECT_EQ(seen, (std::vector<const appkit::Dialog*>{&EffectDialog(FX_LASER_PARTICLES), &EffectDialog(FX_LASER),
                                                         &EffectDialog(FX_SHIELD)}));
    EXPECT_TRUE(Effects.shieldRestart);
}

TEST_F(StudioFxCommands, PlainTogglesFlipTheirSwitchAndCheck) {
    const struct {
        int id;
        bool* on;
    } toggles[] = {{ID_SHOCKWAVE_ON, &SceneEffects.shockwave}, {ID_SHIELD_ON, &SceneEffects.shield},
                   {ID_ARMOR_ON, &Effects.armor},              {ID_BLOOD_ON, &Effects.blood},
                   {ID_DECAL_ON, &Effects.decals}};
    for (const auto& t : toggles) {
        view()->OnCommand(t.id);
        EXPECT_TRUE(*t.on) << t.id;
        EXPECT_TRUE(checked(t.id)) << t.id;
        view()->OnCommand(t.id);
        EXPECT_FALSE(*t.on) << t.id;
        EXPECT_FALSE(checked(t.id)) << t.id;
    }
    EffectDriverList = nullptr;
    GlobalEffectList().Clear();
    view()->OnCommand(ID_SHOCKWAVE_SINGLE);
    // The command's redraw fired the wave into the view's list.
    EXPECT_FALSE(Effects.shockwaveSingle);
    EXPECT_EQ(effects_of<ShockWaveEffect>(GlobalEffectList()).size(), 1u);
    GlobalEffectList().Clear();
    ASSERT_TRUE(doc()->OnOpenDocument(path("ship.3d")));
    view()->OnCommand(ID_DECAL_CREATE);
    const auto decals = effects_of<AnimationEffect>(GlobalEffectList());
    ASSERT_EQ(decals.size(), 1u);
    EXPECT_EQ(decals[0]->attachment.model, doc()->GetModel(0));
    GlobalEffectList().Clear();
}

TEST_F(StudioFxCommands, DestroyObjectBreaksTheInstancesUpAndPutsThemBack) {
    ASSERT_TRUE(doc()->OnOpenDocument(path("pair.3dg")));
    GroundPlaneOn = true;
    view()->OnCommand(ID_DESTROY_OBJECT);
    EXPECT_TRUE(checked(ID_DESTROY_OBJECT));
    for (int i = 0; i < doc()->GetModelCount(); ++i) {
        EXPECT_GT(doc()->GetModel(i)->breakTime, 0) << i;
        EXPECT_FLOAT_EQ(doc()->GetModel(i)->gravity, 9.8f) << i;
    }
    // Frames advance the clocks by the time since the last frame (the command drew one).
    const int64_t before = doc()->GetModel(0)->breakTime;
    clock_.advance(250);
    view()->RenderFrame();
    clock_.advance(100);
    view()->RenderFrame();
    EXPECT_EQ(doc()->GetModel(0)->breakTime, before + 350);
    view()->OnCommand(ID_DESTROY_OBJECT);
    EXPECT_FALSE(checked(ID_DESTROY_OBJECT));
    for (int i = 0; i < doc()->GetModelCount(); ++i) EXPECT_EQ(doc()->GetModel(i)->breakTime, 0) << i;
    GroundPlaneOn = false;
}

TEST_F(StudioFxCommands, BumpMappingWithoutTheDeviceSaysSoAndChangesNothing) {
    view()->OnCommand(ID_BUMP_ON);
    EXPECT_EQ(messages_, (std::vector<std::string>{"No HW Bumpmapping!: Switching To Software Mode"}));
    EXPECT_FALSE(BumpMapping.on);
    EXPECT_FALSE(BumpMapping.environment);
    EXPECT_FALSE(checked(ID_BUMP_ON));
    // A device that can: on and off twice leaves the environment map as it was.
    BumpMapping.deviceTextureOps = kTextureOpBumpEnvMapLuminance;
    for (int k = 0; k < 4; ++k) {
        view()->OnCommand(ID_BUMP_ON);
        EXPECT_EQ(checked(ID_BUMP_ON), k % 2 == 0);
        EXPECT_EQ(checked(ID_BUMP_ENVIRONMENT), k % 2 == 0);
    }
    EXPECT_FALSE(BumpMapping.environment);
    view()->OnCommand(ID_BUMP_FALLBACK);
    EXPECT_TRUE(checked(ID_BUMP_FALLBACK));
    view()->OnCommand(ID_BUMP_ENVIRONMENT);
    EXPECT_TRUE(BumpMapping.environment);
    EXPECT_EQ(messages_.size(), 1u);
}

// The real scene pass: the model's draw calls the tag drivers, and beams leave the guns.
// Every effect of the Effects menu at once for a simulated minute of frames (two seconds apart:
// every burst interval has passed at each), each dialog at the
// worst its ranges allow: every count and segment number at the top of its range, every burst
// interval at its shortest, every decimal 1 (so that nothing fades, falls or decays within the
// minute) and the Blood's Birth Rate at its top. Each driver keeps only its own effects (one per
// tag kind's share, one spray, one wave, one shield, one decal, one spray per joint): the live
// effects and their particles over the last 40 s stay within what the first 20 s reached. Off ends
// what each made.
TEST_F(StudioFxCommands, AMinuteOfEveryEffectAtTheTopOfItsRangesKeepsItsMemoryFlat) {
    testsupport::write_file(dir_ / "armed.3d", armed_model());
    ASSERT_TRUE(doc()->OnOpenDocument(path("armed.3d")));
    EffectDriverList = nullptr;
    GlobalEffectList().Clear();
    kvl::srand(4242);  // the same births whichever tests ran before in this program
    for (int fx = 0; fx < FX_INSTANCE_COUNT; ++fx) {
        EffectSettingsDialog& d = EffectDialog(static_cast<FxInstance>(fx));
        for (const FxControl& c : d.Template().controls) {
            const FxRange r = EffectFieldRange(d.Template().id, c);
            if (c.type == FxType::Float) d.SetFloat(c.id, 1.0f);
            if (c.type != FxType::Int) continue;
            const bool interval = c.id == 1079 || c.id == 1117;  // burst intervals (ms), hit rate (s)
            d.SetInt(c.id, interval ? std::max(1, static_cast<int>(r.lo)) : static_cast<int>(r.hi));
        }
    }
    EffectDialog(FX_BLOOD).SetFloat(1097, kMaxEffectNumber);  // Birth Rate
    EffectDialog(FX_BLOOD).SetFloat(1084, 0.0f);              // no gravity: drops that go up never land
    EXPECT_EQ(EffectDialog(FX_SPARKS).Int(kParticleCountField), kMaxSparksParticles);
    EXPECT_EQ(EffectDialog(FX_BLOOD).Int(kParticleCountField), kMaxBloodParticles);
    EXPECT_EQ(EffectDialog(FX_SHIELD).Int(1119), kMaxEffectSegments);
    zqModel* armed = doc()->GetModel(0);
    view()->SelectObject(armed, 0);
    ASSERT_EQ(view()->SelectedInstance(), armed);
    clock_.set(0);
    for (int id : {ID_LASER_TYPE2, ID_CONTRAIL_TYPE2, ID_SHOCKWAVE_ON, ID_SHIELD_ON, ID_BLOOD_ON, ID_DECAL_ON,
                   ID_SPARKS_ON, ID_ELECTRICITY_ON})
        EXPECT_TRUE(view()->OnCommand(id)) << id;
    struct Load {
        size_t effects = 0;
        int64_t particles = 0;
    };
    // Electricity's arcs (a few a second on each node, each fading within 26 s) are counted apart:
    // they grow to their steady number over their life time. So are the blood's splats, one for
    // each drop of the spray that has landed.
    size_t arcs = 0;
    int64_t splats = 0, drops = 0;
    const auto load = [&arcs, &splats, &drops] {
        Load l;
        for (SpecialEffect* e : GlobalEffectList().effects) {
            if (dynamic_cast<ElectricityEffect*>(e)) {
                ++arcs;
                continue;
            }
            ++l.effects;
            if (dynamic_cast<BloodSplatEffect*>(e)) splats = std::max<int64_t>(splats, e->ParticleCount());
            else l.particles += e->ParticleCount();
            if (dynamic_cast<BloodEffect*>(e)) drops = std::max<int64_t>(drops, e->ParticleCount());
        }
        return l;
    };
    Load first, rest;
    for (int64_t t = 2000; t <= 60000; t += 2000) {
        clock_.set(t);
        Effects.shockwaveSingle = true;  // Single pressed every frame
        view()->RenderFrame();
        const Load l = load();
        Load& most = t <= 20000 ? first : rest;
        most.effects = std::max(most.effects, l.effects);
        most.particles = std::max(most.particles, l.particles);
    }
    EXPECT_GT(first.particles, 2 * kMaxDialogParticles) << "guns and contrail at their top";
    EXPECT_EQ(drops, kMaxBloodParticles) << "the blood at its top";
    EXPECT_GT(arcs, 0u);
    EXPECT_LE(splats, kMaxBloodParticles);
    // Flat, not growing: the last 40 s hold what the first 20 s reached, give or take the few
    // effects and particles that random births and landings move from one frame to the next (a
    // driver that kept an effect a burst grew by thousands in that time).
    EXPECT_LE(rest.effects, first.effects + 2);
    EXPECT_LE(rest.particles, first.particles + first.particles / 20);
    for (int id : {ID_LASER_OFF, ID_CONTRAIL_OFF, ID_SHOCKWAVE_ON, ID_SHIELD_ON, ID_BLOOD_ON, ID_DECAL_ON,
                   ID_SPARKS_ON, ID_ELECTRICITY_ON})
        EXPECT_TRUE(view()->OnCommand(id)) << id;
    clock_.set(60500);
    view()->RenderFrame();
    EXPECT_EQ(load().particles, 0);
    for (SpecialEffect* e : GlobalEffectList().effects)
        EXPECT_TRUE(dynamic_cast<ElectricityEffect*>(e) || e->id == EffectDrivers.singleShockwave)
            << "left after Off: " << EffectTypeName(e->type);
    GlobalEffectList().Clear();
}

TEST_F(StudioFxCommands, TheSceneDrawMakesBeamsAtTheGunTags) {
    testsupport::write_file(dir_ / "armed.3d", armed_model());
    ASSERT_TRUE(doc()->OnOpenDocument(path("armed.3d")));
    EffectDriverList = nullptr;
    GlobalEffectList().Clear();
    view()->OnCommand(ID_LASER_TYPE1);
    zqModel* armed = doc()->GetModel(0);
    std::vector<const zqModel*> owners;
    for (SpecialEffect* e : GlobalEffectList().effects)
        if (dynamic_cast<LaserEffect*>(e)) owners.push_back(e->attachment.model);
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_NE(owners[0], owners[1]);
    for (const zqModel* o : owners) EXPECT_EQ(o->parent, armed);
    EXPECT_FALSE(LaserRestart);  // cleared by the pass
    // A draw that may not start effects (the file dialog's preview) leaves the tags alone.
    GlobalEffectList().Clear();
    LaserRestart = true;
    armed->Draw(0, 1);
    EXPECT_TRUE(GlobalEffectList().effects.empty());
    armed->Draw(1, 1);
    EXPECT_EQ(effects_of<LaserEffect>(GlobalEffectList()).size(), 2u);
    GlobalEffectList().Clear();
}

}  // namespace
