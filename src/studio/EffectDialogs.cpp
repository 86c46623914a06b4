// The effect settings dialogs: the templates' table, the dialog family and its two special members.
#include "studio/EffectDialogs.h"

#include <algorithm>
#include <memory>

#include "gfx/GfxD3D.h"
#include "gfx/bitmap.h"
#include "gfx/zqSpecialFX.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

namespace {

using T = FxType;

// Control ids of the templates.
const std::vector<FxTemplate>& templates() {
    // Built on the first call and kept for the run, so dialogs can hold references into it. The
    // order of the controls matters: it fixes the order on screen and the slot index, and radio
    // buttons of one group must stand next to each other. An id has a meaning only together with
    // its template: 1084 is Gravity in 147 but Decay Speed in 149.
    static const std::vector<FxTemplate> table = {
        {146,
         {{1074, "Max Thickness", T::Float, 1, nullptr},
          {1077, "Spread", T::Float, 1, nullptr},
          {1078, "Animation Strength", T::Float, 1, nullptr},
          {1075, "Alpha Decay Speed Min", T::Float, 10, nullptr},
          {1076, "Max", T::Float, 20, nullptr},
          {1079, "Burst Rate", T::Int, 0, nullptr},
          {1082, "Burst Density", T::Int, 0, nullptr},
          {1081, "File", T::Name, 0, "beam19.tga"}},
         {{1080, 1081}}},
        {147,
         {{1072, "Speed", T::Float, 10, nullptr},
          {1077, "Variation", T::Float, 30, nullptr},
          {1083, "Size", T::Float, 4, nullptr},
          {1084, "Gravity", T::Float, 3, nullptr},
          {1079, "Burst Rate", T::Int, 2000, nullptr},
          {1082, "Num Particles", T::Int, 50, nullptr},
          {1085, "Decay Speed", T::Float, 100, nullptr},
          {1081, "File", T::Name, 0, "particle_fire.tga"}},
         {{1080, 1081}}},
        {148,
         {{1087, "Alpha Decay Speed Start", T::Float, 500, nullptr},
          {1077, "Alpha Decay Speed End", T::Float, 1000, nullptr},
          {1085, "Scroll Speed", T::Float, 5, nullptr},
          {1086, "Tiling", T::Float, 10, nullptr},
          {1074, "Thickness", T::Float, 2, nullptr},
          {1083, "Length = TAG Vector *", T::Float, 10, nullptr},
          {1079, "Burst Rate", T::Int, 2000, nullptr},
          {1115, "Use Flare", T::Check, 0, nullptr},
          {1160, "Fade Flare", T::Check, 0, nullptr},
          {1081, "File", T::Name, 0, "beam7.tga"},
          {1089, "File", T::Name, 0, "energy1.tga"}},
         {{1080, 1081}, {1088, 1089}}},
        {149,
         {{1072, "Speed", T::Float, 20, nullptr},
          {1077, "Variation", T::Float, 2, nullptr},
          {1083, "Size", T::Float, 2, nullptr},
          {1079, "Burst Rate", T::Int, 0, nullptr},
          {1082, "Num Particles", T::Int, 50, nullptr},
          {1084, "Decay Speed", T::Float, 100, nullptr},
          {1112, "Colorify!", T::Check, 0, nullptr},
          {1081, "File", T::Name, 0, "particle_fire.tga"}},
         {{1080, 1081}}},
        {150,
         {{1101, "2D Shockwave", T::Radio, 0, nullptr},
          {1102, "3D Shockwave", T::Radio, 0, nullptr},
          {1088, "Alpha Speed  Inner", T::Float, 100, nullptr},
          {1091, "Alpha Speed  Outer", T::Float, 200, nullptr},
          {1089, "Alpha  Inner", T::Float, 64, nullptr},
          {1092, "Alpha  Outer", T::Float, 200, nullptr},
          {1090, "Scale Speed  Inner", T::Float, 10, nullptr},
          {1093, "Scale Speed  Outer", T::Float, 25, nullptr},
          {1094, "Num Segments  Inner", T::Int, 32, nullptr},
          {1103, "Num Segments  Outer", T::Int, 32, nullptr},
          {1095, "Texture 1  U Scrolling Speed", T::Float, 1, nullptr},
          {1096, "Texture 1  V Scrolling Speed", T::Float, 0, nullptr},
          {1086, "Texture 1  Tiling", T::Int, 10, nullptr},
          {1108, "Texture 1  Scroll/Tile Effect", T::Check, 1, nullptr},
          {1111, "Filename", T::Name, 0, "shock3.tga"},
          {1099, "Texture 2  U Scrolling Speed", T::Float, 1, nullptr},
          {1100, "Texture 2  V Scrolling Speed", T::Float, 0, nullptr},
          {1087, "Texture 2  Tiling", T::Int, 10, nullptr},
          {1110, "Texture 2  Scroll/Tile Effect", T::Check, 1, nullptr},
          {1109, "Filename", T::Name, 0, "cloud128.tga"},
          {1104, "Use Second Texture", T::Check, 0, nullptr},
          {1107, "Cull Backface", T::Check, 1, nullptr},
          {1105, "Radius", T::Float, 1, nullptr},
          {1106, "Radius Speed", T::Float, 10, nullptr}},
         {{1080, 1111}, {1081, 1109}}},
        {151,
         {{1116, "Start Alpha", T::Float, 55, nullptr},
          {1072, "Alpha Speed", T::Float, 55, nullptr},
          {1117, "Hit rate (secs)", T::Int, 3, nullptr},
          {1123, "Size of decal", T::Float, 100, nullptr},
          {1119, "Segments U", T::Int, 16, nullptr},
          {1120, "V", T::Int, 16, nullptr},
          {1118, "Visible", T::Check, 1, nullptr},
          {1107, "Cull Faces", T::Check, 0, nullptr},
          {1081, "File", T::Name, 0, "shield1.tga"}},
         {{1080, 1081}}},
        {152,
         {{1083, "Particle Size Rel", T::Float, 0.2f, nullptr},
          {1082, "Num Particles", T::Int, 500, nullptr},
          {1084, "Decay Speed", T::Float, 100, nullptr},
          {1112, "Colorify!", T::Check, 0, nullptr},
          {1119, "Jump In/Out", T::Check, 0, nullptr},
          {1120, "Transport", T::Check, 0, nullptr},
          {1081, "File", T::Name, 0, "particle_silver.tga"}},
         {{1080, 1081}}},
        {153,
         {{1121, "Scale Speed", T::Float, 0.3f, nullptr},
          {1127, "Energy Speed", T::Float, 4, nullptr},
          {1122, "Init Size Min", T::Float, 3, nullptr},
          {1123, "Max", T::Float, 0.5f, nullptr},
          {1125, "Init Energy Min", T::Float, 0.5f, nullptr},
          {1124, "Max", T::Float, 20, nullptr},
          {1082, "Num Particles", T::Int, kMaxSmokeParticles, nullptr},
          {1086, "Variation", T::Float, 1, nullptr},
          {1072, "Spd", T::Float, 5, nullptr},
          {1081, "File", T::Name, 0, "smoke3.tga"}},
         {{1080, 1081}}},
        {154,
         {{1128, "Blood Spray  Size", T::Float, 1, nullptr},
          {1072, "Speed", T::Float, 1, nullptr},
          {1129, "Variation", T::Float, 1, nullptr},
          {1097, "Birth Rate", T::Float, 100, nullptr},
          {1084, "Gravity", T::Float, 1, nullptr},
          {1079, "Burst Rate", T::Int, 3000, nullptr},
          {1082, "Density", T::Int, 50, nullptr},
          {1111, "Filename", T::Name, 0, "blood2.tga"},
          {1130, "Blood Splat  Life Time", T::Float, 10, nullptr},
          {1131, "Alpha Speed", T::Float, 0, nullptr},
          {1132, "Size", T::Float, 1, nullptr},
          {1109, "Filename", T::Name, 0, "blood1.tga"}},
         {{1080, 1111}, {1081, 1109}}},
        {169,
         {{1147, "Life Time", T::Float, 5, nullptr},
          {1084, "Decay Time", T::Float, 5, nullptr},
          {1149, "Decal Size", T::Float, 15, nullptr},
          {1150, "AVI FPS", T::Float, 15, nullptr},
          {1148, "Loop", T::Check, 0, nullptr},
          {1161, "Additive", T::Check, 0, nullptr},
          {1151, "Center  X:", T::Float, 0, nullptr},
          {1153, "Y:", T::Float, 0, nullptr},
          {1154, "Z:", T::Float, 0, nullptr},
          {1155, "Point1  X:", T::Float, 1, nullptr},
          {1156, "Y:", T::Float, 0, nullptr},
          {1157, "Z:", T::Float, 0, nullptr},
          {1158, "Point2  X:", T::Float, 0, nullptr},
          {1159, "Y:", T::Float, 0, nullptr},
          {1160, "Z:", T::Float, 1, nullptr},
          {1081, "Filename", T::Name, 0, "energy1.tga"}},
         {}},
    };
    return table;
}

// Name() returns a reference, so its answer for an unknown id must be an object that outlives the
// call.
const std::string kNoName;

// Decimals that are amounts and so take no value below 0: the Laser's texture Tiling and the
// Blood's particle Birth Rate (template, control).
bool amount_field(int templateId, int id) { return (templateId == 148 && id == 1086) || (templateId == 154 && id == 1097); }

// A bottom-up bitmap stretched over width x height pixels, top row first (nearest pixel).
std::vector<uint32_t> stretch(const GfxBitmap& b, int width, int height, bool alpha) {
    // Both sizes must be 0 or more, since a negative one would turn into a huge count in the cast.
    // With either at 0 the result is empty.
    std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom first, so the index is counted down from the top. For a bitmap
        // 256 high drawn at 60, y = 0 reads row 255 and y = 59 reads 255 - 251 = row 4. The
        // product is taken in 64 bits so that large sizes do not overflow.
        const uint32_t* row = b.Row(b.height - 1 - static_cast<int>(static_cast<long long>(y) * b.height / height));
        for (int x = 0; x < width; ++x) {
            // The division rounds down, and x stays below width, so the index stays below b.width:
            // at 256 to 60, x = 59 reads column 251.
            const uint32_t p = row[static_cast<long long>(x) * b.width / width];
            // Without an alpha channel the top byte of the source means nothing, so it is set to
            // 255 to make the pixel opaque.
            out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = alpha ? p : p | 0xFF000000u;
        }
    }
    return out;
}

}  // namespace

// The template has to be tested along with the id: 1119 and 1120 are segment counts in 151 but
// check boxes in 152.
bool IsSegmentField(int templateId, int id) {
    return (templateId == 150 && (id == 1094 || id == 1103)) || (templateId == 151 && (id == 1119 || id == 1120));
}

FxRange EffectFieldRange(int templateId, const FxControl& c) {
    // Decimals may be negative down to the same magnitude, apart from the two amounts. The type is
    // tested first, so the rules below concern integers: 1086 is a decimal in 148 and takes 0 to
    // 1000000 here, while in 150 it is an integer and gets that range from the last line.
    if (c.type == T::Float) return {amount_field(templateId, c.id) ? 0.0 : -kMaxEffectNumber, kMaxEffectNumber};
    // Counts, rates, segments and tilings: none below 0.
    if (c.id == kParticleCountField) return {0, static_cast<double>(MaxDialogParticles(templateId))};
    // The lower end is 1 because a shape needs at least one segment; this must come before the
    // general range, which starts at 0.
    if (IsSegmentField(templateId, c.id)) return {1, kMaxEffectSegments};
    return {0, kMaxEffectNumber};
}

// Gives the upper end of the count field's range and the limit DialogParticles() applies, so the
// field and the built effect agree. Templates not named here, such as 149, get the general limit
// of 100000.
int MaxDialogParticles(int templateId) {
    switch (templateId) {
    case 147: return kMaxSparksParticles;     // sparks at a vertex and at every joint of the instance
    case 152: return kMaxHyperJumpParticles;  // hyper-jump sparks, on every node of the instance
    case 153: return kMaxSmokeParticles;      // smoke and dust puffs
    case 154: return kMaxBloodParticles;      // blood drops and their splats
    default: return kMaxDialogParticles;
    }
}

int DialogParticles(const EffectSettingsDialog& d) {
    // SetInt() stores a value without looking at the field's range, so the count is held to it
    // again here. For template 153 a stored 80 gives 50, and a stored -5 gives 0.
    return std::clamp(d.Int(kParticleCountField), 0, MaxDialogParticles(d.Template().id));
}

const std::vector<FxTemplate>& EffectTemplates() { return templates(); }

// The pointer leads into the static table and stays valid for the run. An unknown id gives null,
// and the dialog constructors in this file dereference the result at once, so the ids they pass
// must be in the table.
const FxTemplate* FindEffectTemplate(int id) {
    for (const FxTemplate& t : templates())
        if (t.id == id) return &t;
    return nullptr;
}

// Indexed by FxInstance, so the entries must keep the order of that enum, as must the titles
// below. Index 3, for example, is FX_CONTRAIL_BITMAP: template 148 with the title "Contrail Type 1
// (Bitmap) Settings".
const int kEffectInstanceTemplate[FX_INSTANCE_COUNT] = {146, 147, 148, 148, 149, 149, 149,
                                                        150, 151, 152, 153, 153, 154, 169};

const char* const kEffectInstanceTitle[FX_INSTANCE_COUNT] = {
    "Electricity Settings",
    "Sparks Settings",
    "Laser Type 1 Settings",
    "Contrail Type 1 (Bitmap) Settings",
    "Armor Settings",
    "Laser Type 2 Settings",
    "Contrail Type 2 (Sparks) Settings",
    "Shockwave Settings",
    "Shield Settings",
    "Hyper Jump Settings",
    "Contrail Type 4 (Dust) Settings",
    "Contrail Type 3 (Smoke) Settings",
    "Blood Settings",
    "Decal Properties",
};

// --- the family ---

EffectSettingsDialog::EffectSettingsDialog(const FxTemplate& t, const std::string& title) : Dialog(title), template_(t) {
    slots_.resize(t.controls.size());  // never resized again: the controls point into it
    // Radio buttons are gathered here until their run ends, because a group is added as a whole
    // with one value for all its buttons.
    std::vector<std::pair<int, std::string>> radio;
    int* radioValue = nullptr;
    for (size_t k = 0; k < t.controls.size(); ++k) {
        const FxControl& c = t.controls[k];
        Slot& s = slots_[k];
        // A control of another kind ends the run. In template 150 the buttons 1101 and 1102 are
        // added when 1088 is reached, before that field, which keeps the order of the table.
        if (c.type != T::Radio && !radio.empty()) {
            AddRadioGroup("", std::move(radio), radioValue);
            // A moved-from vector has no guaranteed content, and an empty one is the sign that no
            // group is pending.
            radio.clear();
        }
        switch (c.type) {
        case T::Float:
            // The default goes into the slot, and the control is bound to the slot's address;
            // UpdateData() later moves the value between the two.
            s.f = c.number;
            AddNumber(c.id, c.label, &s.f);
            SetNumberRange(c.id, EffectFieldRange(t.id, c).lo, EffectFieldRange(t.id, c).hi);
            break;
        case T::Int:
            s.i = static_cast<int>(c.number);
            AddInteger(c.id, c.label, &s.i);
            SetNumberRange(c.id, EffectFieldRange(t.id, c).lo, EffectFieldRange(t.id, c).hi);
            break;
        case T::Check:
            s.b = c.number != 0.0f;
            AddCheck(c.id, c.label, &s.b);
            break;
        case T::Radio:
            // The first button's slot holds the index of the chosen button for the whole group,
            // and its default is the group's default. The slots of the other buttons stay unused,
            // and SlotOf() leads their ids back to this one.
            if (radio.empty()) {
                s.i = static_cast<int>(c.number);
                radioValue = &s.i;
            }
            radio.emplace_back(c.id, c.label);
            break;
        case T::Name: {
            // A std::string must not be made from a null pointer, so a missing default becomes an
            // empty name.
            s.s = c.name ? c.name : "";
            for (const FxPicture& p : t.pictures)
                if (p.name == c.id)
                    AddPictureButton(p.button, "", kTexturePictureSize, kTexturePictureSize,
                                     [this, id = c.id] { ChooseTexture(id); });
            // The static is not bound to the slot as the number fields are, which is why Load()
            // writes the names itself.
            AddLabel(c.label);
            AddStatic(c.id, s.s);
            break;
        }
        }
    }
    // The loop adds a group when another kind of control follows it, so a run that ends the table
    // has to be added here.
    if (!radio.empty()) AddRadioGroup("", std::move(radio), radioValue);
}

// Finds the slot for a control id; slots and controls share their index. The accessors below turn
// -1 into 0, an empty name or no change.
int EffectSettingsDialog::SlotOf(int id) const {
    for (size_t k = 0; k < template_.controls.size(); ++k) {
        const FxControl& c = template_.controls[k];
        if (c.id != id) continue;
        if (c.type != T::Radio) return static_cast<int>(k);
        // A radio button's value is the group's, kept with its first button.
        size_t first = k;
        while (first > 0 && template_.controls[first - 1].type == T::Radio) --first;
        // For 1102 in template 150 the match is at index 1 and the walk back ends at 0, the slot
        // of 1101, so both ids read and set the same value.
        return static_cast<int>(first);
    }
    return -1;
}

// Reads the decimal member whatever the control's type is, so the caller must know the type: 1086
// is read with Float() for templates 148 and 153 but with Int() for 150, where the value lies in
// the integer member.
float EffectSettingsDialog::Float(int id) const {
    const int k = SlotOf(id);
    return k >= 0 ? slots_[static_cast<size_t>(k)].f : 0.0f;
}

int EffectSettingsDialog::Int(int id) const {
    const int k = SlotOf(id);
    if (k < 0) return 0;
    const Slot& s = slots_[static_cast<size_t>(k)];
    // A check box keeps its state in the bool, not in the integer, and is given out as 0 or 1.
    return template_.controls[static_cast<size_t>(k)].type == T::Check ? (s.b ? 1 : 0) : s.i;
}

// The reference leads into the slot, so a later SetName() for the same id changes the text behind
// it and may invalidate a c_str() taken from it.
const std::string& EffectSettingsDialog::Name(int id) const {
    const int k = SlotOf(id);
    return k >= 0 ? slots_[static_cast<size_t>(k)].s : kNoName;
}

// Changes the slot and not the control on screen. While the dialog is open, Load() must follow
// before the next Store(), or the old text of the field overwrites the value.
void EffectSettingsDialog::SetFloat(int id, float v) {
    if (const int k = SlotOf(id); k >= 0) slots_[static_cast<size_t>(k)].f = v;
}

// The value is not held to the field's range, so code that builds effects has to limit counts
// itself.
void EffectSettingsDialog::SetInt(int id, int v) {
    const int k = SlotOf(id);
    if (k < 0) return;
    Slot& s = slots_[static_cast<size_t>(k)];
    if (template_.controls[static_cast<size_t>(k)].type == T::Check) s.b = v != 0;
    else s.i = v;
}

void EffectSettingsDialog::SetName(int id, const std::string& v) {
    if (const int k = SlotOf(id); k >= 0) slots_[static_cast<size_t>(k)].s = v;
}

// UpdateData() serves the bound controls; the loop then puts the names on their statics.
void EffectSettingsDialog::Load() {
    UpdateData(false);
    for (size_t k = 0; k < template_.controls.size(); ++k)
        if (template_.controls[k].type == T::Name) SetItemText(template_.controls[k].id, slots_[k].s);
}

// File names are not affected, as their statics are not bound to the slots; they change through
// SetName().
bool EffectSettingsDialog::Store() { return UpdateData(true); }

void EffectSettingsDialog::RefreshPictures() {
    for (const FxPicture& p : template_.pictures) {
        const appkit::Rect r = ControlRect(p.button);
        // The old picture goes before the load is tried, so a texture that fails to load does not
        // leave the previous one showing.
        SetPicture(p.button, 0, 0, {});
        int w = 0, h = 0;
        bool alpha = false;
        // Without a renderer the result is null and is handled like a failed load.
        GfxBitmapPtr b = CurrentRenderer ? CurrentRenderer->LoadBitmap(Name(p.name).c_str(), w, h, alpha) : nullptr;
        // Leaves the method rather than going on to the next button: in template 150, when the
        // picture for 1111 fails, the button for 1109 is not reached in this call.
        if (!b || b->width <= 0 || b->height <= 0) return;
        SetPicture(p.button, r.Width(), r.Height(), stretch(*b, r.Width(), r.Height(), alpha));
    }
}

void EffectSettingsDialog::ChooseTexture(int nameId) {
    appkit::FileDialog dialog(true, ".bmp", "", appkit::OFN_HIDEREADONLY, "All Files (*.*)|*.*||");
    // A cancelled file dialog leaves the slots, controls and pictures as they were.
    if (dialog.DoModal() != appkit::IDOK) return;
    TakeTexture(nameId, dialog.GetFileName());
}

void EffectSettingsDialog::TakeTexture(int nameId, const std::string& fileName) {
    // Must come first: Load() refills the controls from the slots, so numbers typed but not yet
    // stored would be lost. The name has to be set before Load() shows it and RefreshPictures()
    // loads the texture by it.
    Store();
    SetName(nameId, fileName);
    Load();
    RefreshPictures();
}

bool EffectSettingsDialog::OnInitDialog() {
    // The pictures are made anew at every opening.
    for (const FxPicture& p : template_.pictures) SetPicture(p.button, 0, 0, {});
    Dialog::OnInitDialog();
    Load();
    RefreshPictures();
    return true;
}

// --- shock waves ---

ShockwaveDialog::ShockwaveDialog() : EffectSettingsDialog(*FindEffectTemplate(150), kEffectInstanceTitle[FX_SHOCKWAVE]) {}

// Works from the slots, so a changed type must be stored first. The ids in neither list, such as
// 1091 or 1094, serve both wave types and stay as they are; the two lists match the values that
// the 2D and the 3D effect alone read.
void ShockwaveDialog::EnableGroups() {
    // The group's value is the index of the button: 0 for 1101 (2D) and 1 for 1102 (3D).
    const bool flat = Int(kType) == 0;
    for (int id : {1088, 1089, 1090, 1093, 1086, 1087}) EnableItem(id, flat);
    for (int id : {1103, 1107, 1105, 1106, 1108, 1110}) EnableItem(id, !flat);
}

bool ShockwaveDialog::OnInitDialog() {
    // Set before the base method runs, because that one fills the static and draws the pictures
    // from this name.
    SetName(kTexture1, remembered[Int(kType) == 1 ? 1 : 0]);
    EffectSettingsDialog::OnInitDialog();
    EnableGroups();
    return true;
}

void ShockwaveDialog::OnOK() {
    // A texture choice is remembered on OK. One made before switching the type or leaving without
    // OK gives way to the remembered name when the type is clicked or the dialog opens again.
    remembered[Int(kType) == 1 ? 1 : 0] = Name(kTexture1);
    EffectSettingsDialog::OnOK();
}

void ShockwaveDialog::OnClick(int id) {
    if (id != kType && id != k3D) {
        EffectSettingsDialog::OnClick(id);
        return;
    }
    // Brings the newly clicked button's index into the slot; without it the next line would pick
    // the texture of the previous type.
    Store();
    SetName(kTexture1, remembered[Int(kType) == 1 ? 1 : 0]);
    Load();
    EnableGroups();
    RefreshPictures();
}

// --- decals ---

DecalDialog::DecalDialog() : EffectSettingsDialog(*FindEffectTemplate(169), kEffectInstanceTitle[FX_DECAL]) {
    // This button is not in the template's table, which lists no picture buttons for 169, so it is
    // added after the table's controls.
    AddButton(kFileButton, "...", [this] { ChooseFile(); });
}

void DecalDialog::ChooseFile() {
    appkit::FileDialog dialog(true, "", "", 0, kFilter);
    if (dialog.DoModal() != appkit::IDOK) return;
    // Keeps what was typed before Load() refills the controls, as TakeTexture() does. No pictures
    // are redrawn here, since template 169 has none.
    Store();
    SetName(kFileName, dialog.GetFileName());
    Load();
}

// --- the dialogs of the run ---

EffectSettingsDialog& EffectDialog(FxInstance which) {
    // Never destroyed: nothing at exit runs after the window kit's own state is gone.
    static auto* dialogs = new std::unique_ptr<EffectSettingsDialog>[FX_INSTANCE_COUNT];
    // A value outside the enum falls back to the first dialog, which keeps the array index in
    // bounds.
    const int k = which >= 0 && which < FX_INSTANCE_COUNT ? which : FX_ELECTRICITY;
    std::unique_ptr<EffectSettingsDialog>& d = dialogs[k];
    // Made on first use and never replaced, so the returned reference holds for the run, and
    // callers asking for the same instance share its values: the 2D and 3D shockwave presets both
    // read the one FX_SHOCKWAVE dialog.
    if (!d) {
        const int t = kEffectInstanceTemplate[k];
        // The two special classes choose their own template and title, which works because 150 and
        // 169 belong to one instance apiece; the others need both passed in.
        if (t == 150) d = std::make_unique<ShockwaveDialog>();
        else if (t == 169) d = std::make_unique<DecalDialog>();
        else d = std::make_unique<EffectSettingsDialog>(*FindEffectTemplate(t), kEffectInstanceTitle[k]);
    }
    return *d;
}
