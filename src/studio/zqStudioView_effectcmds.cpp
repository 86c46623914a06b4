// The Effects menu's toggles and types: electricity, sparks, laser and contrail types, shock waves,
// shield, armour, hyper-jump, cloaking, blood, decals, Destroy Object and bump mapping. Each flips or
// sets a switch that the scene pass (the effect drivers) or the model reads; the check marks
// follow the switches.
#include "gfx/zqSpecialFX.h"
#include "platform/appkit/appkit.h"
#include "platform/clock.h"
#include "platform/debugout.h"
#include "studio/EffectDialogs.h"
#include "studio/resource.h"
#include "studio/studio_effect_drivers.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

namespace {

// Switches the effects on and off and picks the laser and contrail types. A command changes a
// field of the shared Effects, SceneEffects or BumpMapping state, and the RenderFrame call that
// follows shows the result. Electricity, sparks, hyper-jump and cloaking are also set directly on
// the selected model and do nothing without one. UpdateEffectToggle reads the same fields back for
// the check marks. In the type tables the position of an item is the type it stores, so their
// order must not change.
constexpr int kLaserTypes[3] = {ID_LASER_OFF, ID_LASER_TYPE1, ID_LASER_TYPE2};
// The position also picks the settings dialog in EffectCommand, so the order here and in that
// table must agree.
constexpr int kContrailTypes[5] = {ID_CONTRAIL_OFF, ID_CONTRAIL_TYPE1, ID_CONTRAIL_TYPE2, ID_CONTRAIL_TYPE3,
                                   ID_CONTRAIL_TYPE4};

// The type a type item sets (-1 for another command).
int type_of(int id, const int* items, int count) {
    // ID_CONTRAIL_TYPE2 stands at position 2 and gives type 2. The off items give 0, which is a
    // valid type, so callers test for 0 or more.
    for (int i = 0; i < count; ++i)
        if (items[i] == id) return i;
    return -1;
}

// Hyper-jump and cloaking run the model's fade on the instance.
void start_hyper_jump(zqModel& m, bool on) {
    // The settings are read from the dialog at each toggle. They are passed when switching off
    // too, where FADE_NONE takes the place of the fade.
    const EffectSettingsDialog& d = EffectDialog(FX_HYPERJUMP);
    m.SetHyperJumpEffect(on ? FADE_HYPERJUMP : FADE_NONE, d.Float(1084), DialogParticles(d), d.Name(1081).c_str(),
                         d.Int(1119), d.Int(1120), d.Int(1112));
}

// The sparks dialog's values on the instance's tree: sprays at the joints of its pieces.
void set_tree_sparks(zqModel& m, bool on) {
    // Read afresh at each toggle, as for the hyper-jump; the first argument alone tells on from
    // off.
    const EffectSettingsDialog& d = EffectDialog(FX_SPARKS);
    m.SetJointSparks(on ? 1 : 0, static_cast<float>(DialogParticles(d)), static_cast<float>(d.Int(1079)), d.Float(1072),
                     d.Float(1083), d.Float(1077), d.Float(1084), d.Name(1081).c_str());
}

}  // namespace

bool zqStudioView::EffectToggleCommand(int id) {
    if (const int type = type_of(id, kLaserTypes, 3); type >= 0) {
        Effects.laserType = type;
        // Choosing a type restarts the lasers even if it was already chosen. The flag has to be
        // set before the frame is drawn, because OnDraw3D clears it at the end of its pass.
        LaserRestart = true;
        RenderFrame();
        return true;
    }
    if (const int type = type_of(id, kContrailTypes, 5); type >= 0) {
        SceneEffects.contrailType = type;
        ContrailRestart = true;
        RenderFrame();
        return true;
    }
    zqModel* selected = SelectedInstance();
    switch (id) {
    case ID_ELECTRICITY_ON:
        // The switch stays as it was without a selected model, so it cannot show on for an effect
        // that was never set. There is one switch for the editor, while the effect goes to the
        // model selected at that moment.
        if (!selected) return true;
        Effects.electricity = !Effects.electricity;
        selected->SetEffectPhaseFlag(Effects.electricity ? 1 : 0);
        break;
    case ID_SPARKS_ON:
        if (!selected) return true;
        Effects.sparks = !Effects.sparks;
        set_tree_sparks(*selected, Effects.sparks);
        break;
    case ID_HYPERJUMP_ON:
        if (!selected) return true;
        SceneEffects.hyperJump = !SceneEffects.hyperJump;
        start_hyper_jump(*selected, SceneEffects.hyperJump);
        break;
    case ID_CLOAKING_ON:
        if (!selected) return true;
        // The phase and the fade are both chosen from the state before the flip. With cloaking
        // off, the phase becomes 1, FADE_CLOAK runs and the flag turns true; the next command
        // gives phase 2 and FADE_DECLOAK. Flipping the flag earlier would swap the two.
        Effects.cloakPhase = SceneEffects.cloaking ? 2 : 1;
        selected->SetHyperJumpEffect(SceneEffects.cloaking ? FADE_DECLOAK : FADE_CLOAK, 100.0f, 100,
                                     "particle_silver.tga", 1, 0, 0);
        SceneEffects.cloaking = !SceneEffects.cloaking;
        // The millisecond clock is cut to 32 bits, which wrap around after about 49.7 days.
        SceneEffects.cloakingStart = static_cast<uint32_t>(plat::clock_ms());
        break;
    case ID_SHOCKWAVE_ON: SceneEffects.shockwave = !SceneEffects.shockwave; break;
    // Set rather than flipped: choosing it again before it has been dealt with still asks for a
    // single wave.
    case ID_SHOCKWAVE_SINGLE: Effects.shockwaveSingle = true; break;
    case ID_SHIELD_ON: SceneEffects.shield = !SceneEffects.shield; break;
    case ID_ARMOR_ON: Effects.armor = !Effects.armor; break;
    case ID_BLOOD_ON: Effects.blood = !Effects.blood; break;
    case ID_DECAL_ON: Effects.decals = !Effects.decals; break;
    case ID_DECAL_CREATE: {
        zqStudioDoc* doc = GetDocument();
        // The decal is made for the document's first model, not for the selected one.
        MakeDecal(doc ? doc->GetModel(0) : nullptr);
        break;
    }
    case ID_DESTROY_OBJECT:
        Effects.destroy = !Effects.destroy;
        DestroyObjectRunning = Effects.destroy;  // the pieces move from frame to frame
        // Comes before the RenderFrame call below, which advances the destruction of the same
        // document.
        if (zqStudioDoc* doc = GetDocument()) StartDestroy(*doc, Effects.destroy);
        plat::debug_output(Effects.destroy ? "destroy object started\n" : "destroy object reset\n");
        break;
    case ID_BUMP_ON:
        // The device is asked only on the way on, so bump mapping can be switched off whatever it
        // supports. Without the capability bit no switch changes and nothing is redrawn.
        if (!BumpMapping.on && !(BumpMapping.deviceTextureOps & kTextureOpBumpEnvMapLuminance)) {
            appkit::MessageBox("Switching To Software Mode", "No HW Bumpmapping!", appkit::MB_OK);
            return true;
        }
        BumpMapping.on = !BumpMapping.on;
        BumpMapping.environment = !BumpMapping.environment;
        break;
    case ID_BUMP_FALLBACK: BumpMapping.fallback = !BumpMapping.fallback; break;
    case ID_BUMP_ENVIRONMENT: BumpMapping.environment = !BumpMapping.environment; break;
    // False tells EffectCommand's caller that the id belongs to no effect command.
    default: return false;
    }
    RenderFrame();
    return true;
}

bool zqStudioView::UpdateEffectToggle(appkit::CmdUI& ui) {
    if (const int type = type_of(ui.id, kLaserTypes, 3); type >= 0) {
        // Compares the item's position with the stored type, so with type 2 only the third item is
        // checked.
        ui.checked = Effects.laserType == type;
        return true;
    }
    if (const int type = type_of(ui.id, kContrailTypes, 5); type >= 0) {
        ui.checked = SceneEffects.contrailType == type;
        return true;
    }
    switch (ui.id) {
    case ID_ELECTRICITY_ON: ui.checked = Effects.electricity; return true;
    case ID_SPARKS_ON: ui.checked = Effects.sparks; return true;
    case ID_HYPERJUMP_ON: ui.checked = SceneEffects.hyperJump; return true;
    case ID_CLOAKING_ON: ui.checked = SceneEffects.cloaking; return true;
    case ID_SHOCKWAVE_ON: ui.checked = SceneEffects.shockwave; return true;
    // A one-time action, like creating a decal, so it has no state to show as a check mark.
    case ID_SHOCKWAVE_SINGLE: return true;
    case ID_SHIELD_ON: ui.checked = SceneEffects.shield; return true;
    case ID_ARMOR_ON: ui.checked = Effects.armor; return true;
    case ID_BLOOD_ON: ui.checked = Effects.blood; return true;
    case ID_DECAL_ON: ui.checked = Effects.decals; return true;
    case ID_DECAL_CREATE: return true;
    case ID_DESTROY_OBJECT: ui.checked = Effects.destroy; return true;
    case ID_BUMP_ON: ui.checked = BumpMapping.on; return true;
    case ID_BUMP_FALLBACK: ui.checked = BumpMapping.fallback; return true;
    case ID_BUMP_ENVIRONMENT: ui.checked = BumpMapping.environment; return true;
    default: return false;
    }
}
