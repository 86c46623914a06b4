// The view's effect settings commands (each opens its dialog of the run) and the preset commands.
#include <optional>

#include "platform/appkit/appkit.h"
#include "platform/debugout.h"
#include "studio/EffectDialogs.h"
#include "studio/EffectPresets.h"
#include "studio/resource.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

namespace {

// The dialog a settings command opens (lasers and contrails by their type: no contrail dialog while
// they are off).
bool settings_dialog(int id, FxInstance& which) {
    // The return value tells whether the id is a settings command at all; `which` tells which
    // dialog it opens, with FX_INSTANCE_COUNT for none.
    switch (id) {
    case ID_ELECTRICITY_SETTINGS: which = FX_ELECTRICITY; return true;
    case ID_SPARKS_SETTINGS: which = FX_SPARKS; return true;
    // Types 0 and 1 share the plain laser dialog, so the settings can be opened while the laser is
    // off.
    case ID_LASER_SETTINGS: which = Effects.laserType == 2 ? FX_LASER_PARTICLES : FX_LASER; return true;
    case ID_SHOCKWAVE_SETTINGS: which = FX_SHOCKWAVE; return true;
    case ID_SHIELD_SETTINGS: which = FX_SHIELD; return true;
    case ID_ARMOR_SETTINGS: which = FX_ARMOR; return true;
    case ID_HYPERJUMP_SETTINGS: which = FX_HYPERJUMP; return true;
    case ID_BLOOD_SETTINGS: which = FX_BLOOD; return true;
    case ID_DECAL_SETTINGS: which = FX_DECAL; return true;
    case ID_CONTRAIL_SETTINGS: {
        // Indexed by the contrail type, so type 3 opens the smoke dialog. Entry 0 stands for off
        // and has no dialog.
        static const FxInstance byType[5] = {FX_INSTANCE_COUNT, FX_CONTRAIL_BITMAP, FX_CONTRAIL_PARTICLES,
                                             FX_CONTRAIL_SMOKE, FX_CONTRAIL_DUST};
        const int type = SceneEffects.contrailType;
        // A type outside 1 to 4 opens nothing, but the command still counts as handled.
        which = type >= 1 && type <= 4 ? byType[type] : FX_INSTANCE_COUNT;
        return true;
    }
    default: return false;
    }
}

}  // namespace

bool zqStudioView::EffectCommand(int id) {
    FxInstance which = FX_INSTANCE_COUNT;
    if (settings_dialog(id, which)) {
        // A missing dialog is treated like Cancel, so the restarts that depend on OK do not
        // happen.
        const int answer = which != FX_INSTANCE_COUNT ? EffectDialog(which).DoModal() : appkit::IDCANCEL;
        if (id == ID_LASER_SETTINGS && answer == appkit::IDOK) LaserRestart = true;
        if (id == ID_SHIELD_SETTINGS && answer == appkit::IDOK) Effects.shieldRestart = true;
        // Contrails restart after any answer, unlike the laser and the shield, which restart only
        // on OK. Nothing is drawn here; the flag waits for the next pass.
        if (id == ID_CONTRAIL_SETTINGS) {
            ContrailRestart = true;
        }
        return true;
    }
    switch (id) {
    case ID_SFX_PRESET_SAVE: {
        SfxPresetSaveDialog dialog;
        if (const zqStudioDoc* doc = GetDocument()) dialog.sceneModel = doc->GetModel(0);
        dialog.DoModal();
        return true;
    }
    case ID_SFX_PRESET_LOAD: {
        UseSfxPresetDialog& dialog = UseSfxPreset();
        // The dialog object is kept between uses, so its switch is set from the current state
        // before it opens. Cancel leaves both preset fields alone.
        dialog.use = Effects.presetApplied;
        if (dialog.DoModal() == appkit::IDOK) {
            Effects.presetApplied = dialog.use;
            Effects.presetName = dialog.modelName;
        }
        RenderFrame();
        return true;
    }
    case ID_SFX_BASE_RELOAD: ReadPresetFile(); return true;
    case ID_XPL_PRESET_LOAD: ExplosionPresetCommand(); return true;
    // Ids not handled here go on to the toggles, whose false becomes the final answer.
    default: return EffectToggleCommand(id);
    }
}

bool zqStudioView::UpdateEffectCommand(appkit::CmdUI& ui) {
    FxInstance which = FX_INSTANCE_COUNT;
    // Only the return value matters here; settings items have no check mark.
    if (settings_dialog(ui.id, which)) return true;
    switch (ui.id) {
    case ID_SFX_PRESET_LOAD: ui.checked = Effects.presetApplied; return true;
    case ID_SFX_PRESET_SAVE:
    case ID_SFX_BASE_RELOAD:
    case ID_XPL_PRESET_LOAD: return true;
    default: return UpdateEffectToggle(ui);
    }
}

void zqStudioView::ExplosionPresetCommand() {
    XplosionPresetDialog dialog;
    if (dialog.DoModal() != appkit::IDOK) return;
    // An empty name is refused before the preset file is read.
    if (dialog.name.empty()) {
        appkit::MessageBox("ERROR!\nName of preset should be a bit longer than zero");
        return;
    }
    const std::optional<std::string> text = ReadExplosionFile();
    if (!text) return;
    zqStudioDoc* doc = GetDocument();
    zqModel* first = doc ? doc->GetModel(0) : nullptr;
    // A missing model and a preset that cannot be applied give the same message, since
    // ApplyExplosionPreset reports success as 0. The view is redrawn in both cases.
    if (!first || first->ApplyExplosionPreset(*text, dialog.name.c_str(), dialog.remove ? 1 : 0) != 0)
        appkit::MessageBox("Can't load preset " + dialog.name);
    else
        plat::debug_output("explosion preset attached: " + dialog.name + "\n");
    RenderFrame();
}
