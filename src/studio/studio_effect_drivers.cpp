// The editor's effect drivers: tag effects at a controlled rate, the shield with timed hits, sparks
// and blood at random vertices, shock waves, repeated decals and the break-up clock.
#include "studio/studio_effect_drivers.h"

#include <algorithm>
#include <climits>

#include "gfx/GfxD3D.h"
#include "gfx/model_tag_drivers.h"
#include "gfx/zqModel.h"
#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"
#include "platform/debugout.h"
#include "studio/EffectDialogs.h"
#include "studio/EffectPresets.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

EffectSwitches Effects;
BumpMappingFlags BumpMapping;
EffectDriverState EffectDrivers;
EffectList* EffectDriverList = nullptr;

EffectList& DriverList() { return EffectDriverList ? *EffectDriverList : GlobalEffectList(); }

bool SpawnClock::Due(int64_t now, int64_t interval) {
    if (!started) {
        started = true;
        last = now;
    }
    if (now < last + interval) return false;
    last = now;
    return true;
}

int64_t SprayInterval(int64_t interval, int64_t count) {
    return std::max(interval, std::clamp<int64_t>(count, 0, kMaxDialogParticles) * 1000 / kMaxDialogParticles);
}

int RandomVertexIndex(int r, int n) {
    if (n < 2) return -1;
    return static_cast<int>(static_cast<unsigned>(r) % static_cast<unsigned>(n - 1));
}

namespace {

// Gives back the textures a hold has (a hold of a renderer that is no longer the current one is
// forgotten: its handles are not this renderer's).
void drop_textures(TextureHold& h) {
    if (h.renderer && h.renderer == RendererList)
        for (const int t : h.handles) h.renderer->ReleaseTexture(t);
    h.renderer = nullptr;
    h.handles.clear();
}

// Holds the textures of the effects a driver has just made, in place of those it held.
void hold_textures(TextureHold& h, std::initializer_list<const SpecialEffect*> made) {
    TextureHold next;
    next.renderer = RendererList;
    if (next.renderer)
        for (const SpecialEffect* e : made) {
            if (!e) continue;
            int handles[2] = {e->texture, -1};
            if (const auto* wave = dynamic_cast<const ShockWaveBase*>(e)) handles[1] = wave->secondHandle;
            if (const auto* beam = dynamic_cast<const LaserEffect*>(e)) handles[1] = beam->flareHandle;
            for (const int t : handles) {
                TextureRecord* r = t >= 0 ? next.renderer->FindTextureRecord(t) : nullptr;
                if (!r || !r->surface) continue;
                r->AddRef();
                next.handles.push_back(t);
            }
        }
    drop_textures(h);
    h = std::move(next);
}

// Effects that start others (blood splats) put them into the current list: the drivers' list.
void make_current(EffectList& list) {
    if (&CurrentEffectList() == &list) return;
    SpecialEffect* marker = list.Add(new SpecialEffect(0, Vector3(0, 0, 0), BLEND_ADD_ALPHA, nullptr, EFFECT_MANUAL, 0));
    list.Remove(marker);
}

// Adds an effect built from a dialog to the drivers' list, following model when there is one.
SpecialEffect* add_effect(std::unique_ptr<SpecialEffect> effect, zqModel* model) {
    if (!effect) return nullptr;
    SpecialEffect* e = DriverList().Add(effect.release());
    if (model) e->attachment.AttachModel(model);
    return e;
}

int dialog_int(FxInstance which, int id) { return EffectDialog(which).Int(id); }
float dialog_float(FxInstance which, int id) { return EffectDialog(which).Float(id); }

// What one kind of tag makes: its budget, restart flag and type, the intervals (ms) of the
// budget's two types (I1 for type 1, I2 and its count N2 for type 2) and the entries whose dialogs
// build its effects by type (1 to 4; -1 none).
struct TagKind {
    TagBudget& budget;
    bool restart;
    int type;
    FxInstance beamDialog, sparksDialog;
    int entries[5];
    bool laser;
};

TagKind gun_kind() {
    return {EffectDrivers.gun, LaserRestart, Effects.laserType, FX_LASER, FX_LASER_PARTICLES,
            {-1, SFX_LASER_BEAM, SFX_LASER_SPARKS, -1, -1}, true};
}

TagKind contrail_kind() {
    return {EffectDrivers.contrail, ContrailRestart, SceneEffects.contrailType, FX_CONTRAIL_BITMAP,
            FX_CONTRAIL_PARTICLES, {-1, SFX_CONTRAIL_BITMAP, SFX_CONTRAIL_SPARKS, SFX_CONTRAIL_SMOKE, SFX_CONTRAIL_DUST},
            false};
}

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Makes room for `added` among the live effects of one kind of tag (effects that never fade or
// decay would otherwise pile up burst on burst): the oldest go until the others and `added` are
// at most kMaxTagEffects effects of kMaxTagParticles particles in all.
void keep_within_share(TagBudget& b, EffectList& list, const SpecialEffect& added, const ModelTag* tag) {
    std::erase_if(b.made, [&list](const TagBudget::Made& m) { return !list.Find(m.id); });
    int64_t particles = added.ParticleCount();
    for (const TagBudget::Made& m : b.made) particles += list.Find(m.id)->ParticleCount();
    while (!b.made.empty() && (b.made.size() + 1 > kMaxTagEffects || particles > kMaxTagParticles)) {
        particles -= list.Find(b.made.front().id)->ParticleCount();
        list.RemoveById(b.made.front().id);
        b.made.erase(b.made.begin());
    }
    b.made.push_back({added.id, tag});
}

void drive_tag(const TagKind& k, zqModel& node, ModelTag* tag) {
    const int64_t now = plat::clock_ms();
    TagBudget& b = k.budget;
    if (!b.started) {
        b.started = true;
        b.lastRefill = now;
    }
    if (k.restart) {
        if (!tag) return;
        // The tag's own effects, those that have not ended or been cleared away since.
        DriverList().RemoveById(tag->effect);
        tag->effect = 0;
        std::erase_if(b.made, [tag](const TagBudget::Made& m) {
            if (m.tag != tag) return false;
            DriverList().RemoveById(m.id);
            return true;
        });
    } else {
        // Smoke and dust contrails are made once, at a restart, and live on.
        if (!k.laser && k.type >= 3) return;
        const bool sparks = k.type == 2;
        const int64_t count = sparks ? DialogParticles(EffectDialog(k.sparksDialog)) : 1;
        int64_t interval = dialog_int(sparks ? k.sparksDialog : k.beamDialog, 1079);
        if (interval <= 0) return;
        interval = SprayInterval(interval, count);
        if (!tag) {
            b.budget = clamp32(int64_t{b.budget} - count);
            if (now > b.lastRefill + interval) {
                b.budget = clamp32(count * ((now - b.lastRefill) / interval));
                b.lastRefill = now;
            }
            return;
        }
        if (b.budget < 1) return;
    }
    if (k.type < 1 || k.type > 4 || k.entries[k.type] < 0) {
        if (k.restart) drop_textures(b.textures);  // Off
        return;
    }
    Vector3 d = tag->quad[1] - tag->quad[0];
    d.Normalize();
    EffectPlace place;
    place.at = tag->quad[0];
    const float length = k.type == 1 ? dialog_float(k.beamDialog, 1083) : 1.0f;
    place.end = tag->quad[0] + d * length;
    place.aimed = k.type == 2;
    make_current(DriverList());
    SpecialEffect* e = add_effect(BuildDialogEffect(k.entries[k.type], place), &node);
    if (!e) return;
    // An earlier effect of the tag stays in the list until it ends by itself, or until the kind's
    // share is full: then the oldest gives its place.
    keep_within_share(b, DriverList(), *e, tag);
    tag->effect = e->id;
    if (Effects.presetApplied && tag->text[0] != 0) e->LoadParams(Effects.presetName.c_str(), tag->text);
    // Beams fade before the next burst, at the dialog's burst rates: the kind keeps their
    // textures loaded.
    hold_textures(b.textures, {e});
}

}  // namespace

void DriveGunTag(zqModel& node, ModelTag* tag) { drive_tag(gun_kind(), node, tag); }
void DriveContrailTag(zqModel& node, ModelTag* tag) { drive_tag(contrail_kind(), node, tag); }

void InstallTagDrivers() {
    GunTagEffectDriver = DriveGunTag;
    ContrailTagEffectDriver = DriveContrailTag;
}

void zqStudioView::DriveShockwave() {
    EffectList& list = DriverList();
    // Off ends the repeating wave (one that never fades would stay for good).
    if (!SceneEffects.shockwave && EffectDrivers.shockwave) {
        list.RemoveById(EffectDrivers.shockwave);
        EffectDrivers.shockwave = 0;
    }
    if (!SceneEffects.shockwave) drop_textures(EffectDrivers.shockwaveTextures);
    if (!SceneEffects.shockwave && !Effects.shockwaveSingle) return;
    const bool single = Effects.shockwaveSingle;
    Effects.shockwaveSingle = false;
    // One repeating wave at a time.
    if (!single && list.Find(EffectDrivers.shockwave)) return;
    const bool shell = EffectDialog(FX_SHOCKWAVE).Int(ShockwaveDialog::kType) == 1;
    make_current(list);
    SpecialEffect* e = add_effect(BuildDialogEffect(shell ? SFX_SHOCKWAVE_3D : SFX_SHOCKWAVE_2D, EffectPlace{}), nullptr);
    // A single wave takes the place of the last single one (a wave whose alpha never fades would
    // otherwise stay for good beside every later one); it goes once the new one holds the
    // textures they share, so they stay loaded.
    if (single) {
        list.RemoveById(EffectDrivers.singleShockwave);
        EffectDrivers.singleShockwave = 0;
    }
    if (!e) return;
    (single ? EffectDrivers.singleShockwave : EffectDrivers.shockwave) = e->id;
    // Each repeating wave ends by itself before the next is made.
    if (!single) hold_textures(EffectDrivers.shockwaveTextures, {e});
}

void zqStudioView::DriveShield(zqModel* model) {
    EffectList& list = DriverList();
    EffectDriverState& st = EffectDrivers;
    const int64_t now = plat::clock_ms();
    // The driver's own shield, while the list still holds it.
    auto* live = dynamic_cast<ShieldEffect*>(list.Find(st.shield));
    if (!SceneEffects.shield) {
        if (live) list.Remove(live);
        st.shield = 0;
        return;
    }
    const EffectSettingsDialog& d = EffectDialog(FX_SHIELD);
    if (Effects.shieldRestart || !live) {
        Effects.shieldRestart = false;
        // The shield it replaces goes once the new one holds the texture they share.
        ShieldEffect* old = live;
        st.shield = 0;
        live = nullptr;
        if (!model) {
            if (old) list.Remove(old);
            return;
        }
        // The root's box is the whole tree's in the model's space.
        const Vector3 mn = model->boxMin, mx = model->boxMax;
        ShieldParams p;
        p.radius = 1.0f;
        p.scale = (mx - mn) * 0.7f;
        p.flashPeak = d.Float(1116);
        p.fadeSpeed = d.Float(1072);
        p.uSegs = std::clamp(d.Int(1119), 1, kMaxEffectSegments);
        p.vSegs = std::clamp(d.Int(1120), 1, kMaxEffectSegments);
        p.tintPass = d.Int(1118) != 0;
        p.cull = d.Int(1107) != 0;
        const Vector3 centre = (mn + mx) * 0.5f;
        make_current(list);
        live = static_cast<ShieldEffect*>(list.Add(new ShieldEffect(centre, &p, BLEND_ADD_ALPHA, d.Name(1081).c_str(),
                                                                    EFFECT_SHIELD)));
        live->attachment.AttachModel(model);
        st.shield = live->id;
        if (old) list.Remove(old);
    }
    if (st.shieldHit.Due(now, int64_t{d.Int(1117)} * 1000)) {
        live->Hit(0.0f, 0.0f, d.Float(1123));
        plat::debug_output("shield hit\n");
    }
}

void zqStudioView::DriveVertexSparks(zqModel* model) {
    // One spray at a time: a new one takes the place of the last, and Off (or no model) ends it,
    // so a large count never piles up spray on spray.
    if (!Effects.sparks || !model) {
        if (EffectDrivers.vertexSparkEffect) DriverList().RemoveById(EffectDrivers.vertexSparkEffect);
        EffectDrivers.vertexSparkEffect = 0;
        drop_textures(EffectDrivers.sparkTextures);
        return;
    }
    VertexSparkSettings& s = EffectDrivers.vertexSparks;
    if (!EffectDrivers.sparks.Due(plat::clock_ms(), s.interval)) return;
    const zqMesh* mesh = model->GetMesh();
    const int k = RandomVertexIndex(EffectRand(), mesh ? static_cast<int>(mesh->vertices.size()) : 0);
    if (k < 0) return;
    if (!s.initialised) {
        s.initialised = true;
        s.size = 4.0f;
        s.speed = 200.0f;
        s.decaySpeed = 800.0f;
        s.interval = 1000;
    }
    const MeshVertex& v = mesh->vertices[static_cast<size_t>(k)];
    SparksParams p;
    p.size = s.size;
    p.speed = s.speed;
    p.decaySpeed = s.decaySpeed;
    p.variation = 200.0f;
    p.gravity = 0.0f;
    p.birthRate = 1000.0f;
    p.direction = Vector3(0, 1, 0);
    p.stretch = p.useDirection = p.alwaysAlive = false;
    const EffectSettingsDialog& d = EffectDialog(FX_SPARKS);
    make_current(DriverList());
    const EffectId last = EffectDrivers.vertexSparkEffect;
    SpecialEffect* e = DriverList().Add(new SparksEffect(std::max(DialogParticles(d), 1),
                                                         Vector3(v.x, v.y, v.z), &p, BLEND_ADD_ALPHA,
                                                         d.Name(1081).c_str(), EFFECT_SPARKS));
    e->attachment.AttachModel(model);
    EffectDrivers.vertexSparkEffect = e->id;
    // The last spray goes once the new one holds its texture: the texture stays loaded.
    if (last) DriverList().RemoveById(last);
    hold_textures(EffectDrivers.sparkTextures, {e});
}

namespace {

// Ends a blood spray and its splats (which outlive a spray that ended by itself, all its drops
// down, for their life time).
void end_blood(EffectList& list, EffectId spray, EffectId splats) {
    list.RemoveById(splats);
    list.RemoveById(spray);
}

void end_blood(EffectList& list) {
    end_blood(list, EffectDrivers.bloodEffect, EffectDrivers.bloodSplats);
    EffectDrivers.bloodEffect = EffectDrivers.bloodSplats = 0;
}

}  // namespace

void zqStudioView::DriveVertexBlood(zqModel* model) {
    // One spray at a time, with its splats: a new one takes the place of the last, and Off (or no
    // model) ends it, so the largest density never piles up spray on spray.
    EffectList& list = DriverList();
    if (!Effects.blood || !model) {
        end_blood(list);
        drop_textures(EffectDrivers.bloodTextures);
        return;
    }
    const EffectSettingsDialog& d = EffectDialog(FX_BLOOD);
    if (!EffectDrivers.blood.Due(plat::clock_ms(), SprayInterval(d.Int(1079), DialogParticles(d)))) return;
    const zqMesh* mesh = model->GetMesh();
    const int k = RandomVertexIndex(EffectRand(), mesh ? static_cast<int>(mesh->vertices.size()) : 0);
    if (k < 0) return;
    const MeshVertex& v = mesh->vertices[static_cast<size_t>(k)];
    EffectPlace place;
    place.at = Vector3(v.x, v.y, v.z);
    make_current(list);
    auto* spray = static_cast<BloodEffect*>(add_effect(BuildDialogEffect(SFX_BLOOD, place), model));
    // The last spray and its splats go once the new ones hold the textures they share: the
    // textures stay loaded instead of being read again for every spray.
    end_blood(list);
    if (!spray) return;
    EffectDrivers.bloodEffect = spray->id;
    EffectDrivers.bloodSplats = spray->companion ? spray->companion->id : 0;
    hold_textures(EffectDrivers.bloodTextures, {spray, spray->companion});
}

SpecialEffect* MakeDecal(zqModel* model) {
    make_current(DriverList());
    return add_effect(BuildDialogEffect(SFX_DECAL, EffectPlace{}), model);
}

void DriveDecals() {
    EffectList& list = DriverList();
    if (!Effects.decals) {
        // Off ends the repeated decal.
        if (EffectDrivers.decalEffect) list.RemoveById(EffectDrivers.decalEffect);
        EffectDrivers.decalEffect = 0;
        drop_textures(EffectDrivers.decalTextures);
        return;
    }
    const EffectSettingsDialog& d = EffectDialog(FX_DECAL);
    const auto every = static_cast<int64_t>((d.Float(1147) + d.Float(1084) + 1.0f) * 1000.0f);
    // The first call only starts the clock.
    const bool first = !EffectDrivers.decal.started;
    if (!EffectDrivers.decal.Due(plat::clock_ms(), every + 1) || first) return;
    // The last one has ended by now; one that has not gives its place, once the new one holds
    // the texture they share.
    const EffectId last = EffectDrivers.decalEffect;
    SpecialEffect* e = MakeDecal(nullptr);
    EffectDrivers.decalEffect = e ? e->id : 0;
    if (last) list.RemoveById(last);
    hold_textures(EffectDrivers.decalTextures, {e});
}

void StartDestroy(zqStudioDoc& doc, bool on) {
    for (int i = 0; i < doc.GetModelCount(); ++i) {
        zqModel* m = doc.GetModel(i);
        if (!m || !m->GetMesh()) continue;
        if (on) {
            m->StartBreakUp();
            m->SetBreakUpGravity(GroundPlaneOn ? 9.8f : 0.0f);
        } else {
            m->ResetBreakUp();
        }
    }
    EffectDrivers.lastBreakUp = -1;
}

void AdvanceDestroy(zqStudioDoc& doc, int64_t now) {
    if (!Effects.destroy) return;
    const int64_t dt = EffectDrivers.lastBreakUp < 0 ? 0 : now - EffectDrivers.lastBreakUp;
    EffectDrivers.lastBreakUp = now;
    if (dt <= 0) return;
    for (int i = 0; i < doc.GetModelCount(); ++i)
        if (zqModel* m = doc.GetModel(i)) m->AdvanceBreakUp(dt);
}
