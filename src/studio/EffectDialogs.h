// The effect settings dialogs: one small modal dialog per kind of special effect whose values the
// view's effect commands and the preset save read. Ten templates (their controls, labels, value
// types and defaults) are one table; the fourteen dialogs are single objects for the whole run, so
// what the user typed stays from one opening to the next.
//
// A texture is shown on a picture button (the renderer's bitmap loader finds it by its bare name
// in the renderer's archives; nothing is shown when it cannot be loaded); a click on the button
// chooses another file, stored without its folder. The shock-wave dialog remembers one texture-1
// name per wave type; the decal dialog's "..." button chooses a still picture or a film.
#pragma once

#include <string>
#include <vector>

#include "platform/appkit/appkit_dialogs.h"

// The kind of value a control edits: a float, a 32-bit integer, a check box (0 or 1), a bare file
// name (shown on a static), or one button of a radio group (the group is the run of Radio
// controls; its index is stored with the first of them).
enum class FxType { Float, Int, Check, Name, Radio };

struct FxControl {
    int id;
    const char* label;
    FxType type;
    float number;      // default of Float, Int, Check and Radio
    const char* name;  // default of Name
};

// A texture picture button and the Name control it shows and sets.
struct FxPicture {
    int button;
    int name;
};

struct FxTemplate {
    int id;
    std::vector<FxControl> controls;
    std::vector<FxPicture> pictures;  // drawn in this order; the second is skipped when the first fails
};

// The ten templates (146 to 154 and 169).
const std::vector<FxTemplate>& EffectTemplates();
const FxTemplate* FindEffectTemplate(int id);

// The dialogs of the run.
enum FxInstance : int {
    FX_ELECTRICITY,          // ElectricityDialog (146): "Electricity", "Cloak"
    FX_SPARKS,               // SparksDialog (147): "Sparks"
    FX_LASER,                // LaserDialog, first (148): "Laser 1"
    FX_CONTRAIL_BITMAP,      // LaserDialog, second (148): "Contrail 1"
    FX_ARMOR,                // ParticleDialog, first (149): "Armor"
    FX_LASER_PARTICLES,      // ParticleDialog, second (149): "Laser 2"
    FX_CONTRAIL_PARTICLES,   // ParticleDialog, third (149): "Contrail 2"
    FX_SHOCKWAVE,            // ShockwaveDialog (150): "Shockwave 2D", "Shockwave 3D"
    FX_SHIELD,               // ShieldDialog (151)
    FX_HYPERJUMP,            // HyperJumpDialog (152): "Hyperjump"
    FX_CONTRAIL_DUST,        // SmokeDialog, first (153): "Contrail 4"
    FX_CONTRAIL_SMOKE,       // SmokeDialog, second (153): "Contrail 3"
    FX_BLOOD,                // BloodDialog (154): "Blood"
    FX_DECAL,                // DecalDialog (169): "Decal"
    FX_INSTANCE_COUNT
};
// The template of each dialog of the run.
extern const int kEffectInstanceTemplate[FX_INSTANCE_COUNT];
// The title of each dialog of the run, naming its effect ("Sparks Settings", "Hyper Jump
// Settings", "Decal Properties"), and for the laser and the contrails the type the dialog's values
// are for ("Laser Type 2 Settings",
// "Contrail Type 3 (Smoke) Settings"): dialogs of one template, alike field for field, hold
// separate values.
extern const char* const kEffectInstanceTitle[FX_INSTANCE_COUNT];

// The largest magnitude a dialog's decimal field takes, and the top of its integer fields (rates,
// hit rates, tilings) other than the counts below.
constexpr float kMaxEffectNumber = 1.0e6f;
// The most particles one effect made from a dialog holds (about 11 MB of particles and
// triangles): each driver keeps one such effect alive at a time. The gun and contrail tags' sparks
// take this many; the dialogs whose particles are large pictures take fewer (MaxDialogParticles).
constexpr int kMaxDialogParticles = 100000;
constexpr int kMaxSparksParticles = 50;
constexpr int kMaxBloodParticles = 500;
constexpr int kMaxSmokeParticles = 50;
constexpr int kMaxHyperJumpParticles = 500;
// The particle count's field in every dialog that has one.
constexpr int kParticleCountField = 1082;
// The most segments of a shock-wave ring, a shock-wave shell or a shield a dialog takes (either
// way): a shell or shield of 64 x 64 segments (4225 vertices) is built and drawn every frame at 30
// frames a second or better on two cores (bench_studio_effects); one of 250 x 250 took 115 to
// 130 ms a frame.
constexpr int kMaxEffectSegments = 64;
// The range a dialog's number field takes (decimals and integers; inclusive).
struct FxRange {
    double lo = 0, hi = 0;
};
FxRange EffectFieldRange(int templateId, const FxControl& control);
// The top of a dialog's particle count: the most particles the editor draws at 30 frames a second
// or better (1024 x 768, Mesa's software renderer on two cores, the dialog's other values at their
// defaults; bench_studio_effects). A particle costs the pixels it covers: a spark a few, a blood
// drop, smoke puff or hyper-jump spark many, so those dialogs' counts stop far lower.
int MaxDialogParticles(int templateId);
class EffectSettingsDialog;
// The dialog's particle count held to its top (a larger value set before is taken as the top).
int DialogParticles(const EffectSettingsDialog& d);
// The segment counts: the Shockwave's Num Segments (1094, 1103) and the Shield's Segments U and V
// (1119, 1120).
bool IsSegmentField(int templateId, int id);

// Picture buttons are 40 x 40 dialog units.
constexpr int kTexturePictureSize = 60;

class EffectSettingsDialog : public plat::appkit::Dialog {
public:
    EffectSettingsDialog(const FxTemplate& t, const std::string& title);

    const FxTemplate& Template() const { return template_; }
    // The members by control id (0 or "" for an id the template lacks; Int also reads check
    // boxes and radio groups).
    float Float(int id) const;
    int Int(int id) const;
    const std::string& Name(int id) const;
    void SetFloat(int id, float v);
    void SetInt(int id, int v);
    void SetName(int id, const std::string& v);

    // Fills the controls from the members (the names onto their statics) or stores them (false
    // when a number does not parse: the prompt was shown).
    void Load();
    bool Store();
    // Draws the texture pictures: each button's picture is dropped and its texture loaded anew,
    // stretched over the button; a texture that does not load leaves its button empty and stops.
    void RefreshPictures();
    // The file button of a picture: the open-file dialog, then TakeTexture on OK.
    void ChooseTexture(int nameId);
    // A file chosen for a texture: every control stored, the name (without folder) set, the
    // controls filled again and the pictures drawn.
    void TakeTexture(int nameId, const std::string& fileName);

protected:
    bool OnInitDialog() override;

private:
    struct Slot {
        float f = 0.0f;
        int i = 0;
        bool b = false;
        std::string s;
    };
    int SlotOf(int id) const;

    const FxTemplate& template_;
    std::vector<Slot> slots_;  // one per control of the template, in its order
};

// "Shockwave Settings": texture 1 follows the wave type, which also greys the other type's controls.
class ShockwaveDialog : public EffectSettingsDialog {
public:
    static constexpr int kType = 1101, k3D = 1102, kTexture1 = 1111;
    ShockwaveDialog();
    // The remembered texture-1 names, 2D and 3D.
    std::string remembered[2] = {"shock3.tga", "shock11.tga"};
    // Enables the controls of the current type.
    void EnableGroups();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnClick(int id) override;
};

// "Decal Properties": "..." chooses the decal's picture or film.
class DecalDialog : public EffectSettingsDialog {
public:
    static constexpr int kFileButton = 1152, kFileName = 1081;
    static constexpr const char* kFilter =
        "Static Bitmaps (*.bmp;*.tga;*.pcx)|*.bmp;*.tga;*.pcx|Animated Bitmaps (*.avi)|*.avi|"
        "All Files (*.avi;*.bmp;*.tga;*.pcx))|*.avi;*.bmp;*.tga;*.pcx||";
    DecalDialog();
    void ChooseFile();
};

// The dialog of the run for an instance (made at its first use with the defaults).
EffectSettingsDialog& EffectDialog(FxInstance which);
