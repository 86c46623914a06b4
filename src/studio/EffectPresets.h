// Special-effect presets in the editor: the preset database (the parameter file's tree, read from
// and written to "kvlsfx.ini" in the start folder), "SFX Preset Save" (stores the values of an
// effect dialog as a preset of a model and rewrites the whole file), "Use SFX Preset" (the model
// whose presets the view uses) and "Xplosion Preset" (picks a section of "kvlxpl.ini").
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/ParamFile.h"
#include "gfx/gfxmath.h"
#include "platform/appkit/appkit_dialogs.h"
#include "studio/EffectDialogs.h"

class EffectList;
class zqModel;
class SpecialEffect;

// The editor's handle on the preset tree (model, effect type, preset).
extern ParamFile PresetDatabase;

// "<start folder>/kvlsfx.ini" and "<start folder>/kvlxpl.ini".
std::string PresetFilePath();
std::string ExplosionFilePath();
// Replaces the database by the preset file (empty when it cannot be read); false then.
bool ReadPresetFile();

// The entries of "Save/Load Preset of": the entry, the name "FX Name" shows, the effect type that
// is built and saved, and the dialog whose values it takes.
struct SfxPresetKind {
    const char* entry;
    const char* fxName;
    int effectType;
    FxInstance values;
};
constexpr int kSfxPresetKindCount = 15;
extern const SfxPresetKind kSfxPresetKinds[kSfxPresetKindCount];

// Where an effect built from a dialog goes: its position; a beam ends at `end`; an aimed spray of
// particles flies along end - at (the others take their direction from the dialog).
struct EffectPlace {
    Vector3 at{0, 0, 0};
    Vector3 end{0, 0, 1};
    bool aimed = false;
};
// Kinds of kSfxPresetKinds by entry.
enum SfxPresetKindIndex : int {
    SFX_ELECTRICITY, SFX_SPARKS, SFX_LASER_BEAM, SFX_LASER_SPARKS, SFX_CONTRAIL_BITMAP, SFX_CONTRAIL_SPARKS,
    SFX_CONTRAIL_SMOKE, SFX_CONTRAIL_DUST, SFX_SHOCKWAVE_2D, SFX_SHOCKWAVE_3D, SFX_ARMOR, SFX_HYPERJUMP, SFX_CLOAK,
    SFX_BLOOD, SFX_DECAL,
};
// A new effect of an entry from its dialog's current values, placed at `at`; effects it starts
// besides itself go to the current list. Null for an index out of range.
std::unique_ptr<SpecialEffect> BuildDialogEffect(int kind, const EffectPlace& at);
// The temporary effect of an entry built from its dialog's current values at `place` (null for an
// index out of range); effects it starts besides itself go to `list`.
std::unique_ptr<SpecialEffect> BuildPresetEffect(int kind, EffectList& list, const EffectPlace& place = {});
// Where a beam entry ("Laser 1": the first gun tag, "Contrail 1": the first contrail tag of the
// model tree) is measured, as the view makes that tag's beam: from the origin along the tag's
// direction for the dialog's "Length = TAG Vector *". False (place untouched) for other entries
// and for a model without such a tag.
bool PresetBeamPlace(int kind, const zqModel* model, EffectPlace& place);
// Builds the entry's effect and lets it store its keys in the database under (model, its type
// name, preset); -1 when the names cannot be stored (see ParamFile::AddSection). A preset it
// replaces keeps its stored values of the keys the entry's dialog does not set; a beam entry
// measured on no tag of sceneModel keeps the stored "Length" (a new one gets none), and a beam
// without a flare texture has no "FlareTexture" key.
int StorePreset(int kind, const std::string& model, const std::string& preset, const zqModel* sceneModel = nullptr);

// Writes the whole database: per preset its "[model.type.preset]" line, its key=value lines and an
// empty line, every line ended by CR LF. -1 when the stream has failed (nothing is written), else 0.
int EffectPresetWriter(std::ostream& out);
// The text of a preset file (`file`, "" for none) with the database's section (model, type,
// preset) written into it, as "Save" writes kvlsfx.ini: the key lines of that section take the
// database's values (a key it lacks is added after its last key, a key line whose key the
// section no longer holds is removed), or a section the file lacks
// is added after the last section of its model and type (else of its model, else at the end).
// Every other byte stays as it was; new lines end as the file's own lines do (CR LF in a file
// without lines). Names are compared without regard to case, as the reader does. The file
// unchanged when the database has no such section.
std::string PresetFileWithSection(const std::string& file, const std::string& model, const std::string& type,
                                  const std::string& preset);

// Messages of the preset dialogs.
constexpr const char* kPresetNamesMissing =
    "Model name and modification name (1st and 3rd fields) have to be fullfilled for saving presets";
constexpr const char* kPresetNamesRefused =
    "The preset cannot be saved under these names: a model name may not contain \".\", a preset name may "
    "not contain \"]\", and no name may contain a line break.";

// "SFX Preset Save". Its line under Save tells what the last save wrote ("Saved model.type.name").
class SfxPresetSaveDialog : public plat::appkit::Dialog {
public:
    static constexpr int kKind = 1153, kTree = 1154, kModel = 1155, kFx = 1156, kPreset = 1157, kSave = 32987,
                         kSaved = 1160;
    SfxPresetSaveDialog();

    int kind = 0;
    std::string model, fx, preset;
    // The scene's first model: the beam entries' "Length" is measured on its tags.
    const zqModel* sceneModel = nullptr;

    // Fills the tree from the database: models, their effect types, their presets.
    void PresetTreeFill();
    // The names of the selected tree item and its ancestors into the three fields.
    void TreeItemChosen();
    // An entry of the list chosen: its FX name.
    void KindChosen();
    // "Save": the preset stored and the whole file written; false with a message when not (the
    // database then is the file's again and the "Saved" line is empty). A preset the database
    // holds already is replaced only after the user said yes (No: false, nothing written).
    bool Save();

protected:
    bool OnInitDialog() override;

private:
    bool Store();
    void Load();
};

// "Use SFX Preset": whether presets are used and the model whose presets are.
class UseSfxPresetDialog : public plat::appkit::Dialog {
public:
    static constexpr int kUse = 1158, kModel = 1002;
    UseSfxPresetDialog();
    bool use = false;
    std::string modelName;

protected:
    bool OnInitDialog() override;
};
// The dialog of the run.
UseSfxPresetDialog& UseSfxPreset();

// The text of "kvlxpl.ini"; none, after the message "Can't open file <path>" (with the reason when it is
// there: no plain file, too large, written in UTF-16), when it cannot be read.
std::optional<std::string> ReadExplosionFile();
// The preset names of an explosion preset file: for each line (leading blanks skipped) that starts
// with "[" and holds "]", the text between them; sorted as the list shows them (letter case
// ignored, equal names both kept).
std::vector<std::string> ExplosionPresetNames(std::string_view text);

// "Xplosion Preset": the sections of "kvlxpl.ini" and "Remove Xpl".
class XplosionPresetDialog : public plat::appkit::Dialog {
public:
    static constexpr int kList = 1002, kRemove = 1059;
    XplosionPresetDialog();
    std::string name;  // the chosen line after OK ("" when none)
    bool remove = false;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
