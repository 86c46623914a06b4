// The small value dialogs of the view commands.
#include "studio/ViewDialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

namespace {

// Value dialogs for the view commands, which check typed numbers before storing them. The text
// fields are filled in OnInitDialog and parsed in OnOK through studio_field_number; EndDialog is
// reached only once the values are accepted, and a refusal shows a message and returns the focus
// to a field. The clip plane and move step dialogs write straight into the zqStudioView they hold
// by reference, so that view must outlive them. The others keep their result in public fields, and
// the grid and camera orbit settings last for the run in function-local statics.
std::string printed(const char* format, float v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, static_cast<double>(v));
    return buffer;
}

const std::vector<std::string> kQuarterTurns = {"0", "90", "180", "270"};

}  // namespace

bool studio_field_number(const std::string& text, float& out) {
    const char* begin = text.c_str();
    while (*begin == ' ') ++begin;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // strtod leaves end at begin when it finds no number, so an empty or blank field is refused
    // here instead of counting as 0.
    if (end == begin) return false;
    while (*end == ' ') ++end;
    // Text left over, as in "12 m", is refused, and so are the "inf" and "nan" that strtod
    // accepts. The 1e30 bound keeps the conversion to float below in range.
    if (*end != '\0' || !std::isfinite(v) || std::fabs(v) > 1.0e30) return false;
    out = static_cast<float>(v);
    return true;
}

std::string studio_number_refusal(const std::string& text, float min, float max) {
    float v = 0.0f;
    if (!studio_field_number(text, v)) return appkit::kPromptNumber;
    // Both ends are allowed: as a move step 1000 passes and 1000.5 does not.
    if (v < min || v > max) return appkit::RangePrompt(min, max);
    return std::string();
}

namespace {

// Reads field id of a dialog into out when it holds a number from min to max; otherwise says what
// it must hold, puts the focus there and leaves out as it was.
bool take_number(appkit::Dialog& dialog, int id, const std::string& text, float min, float max, float& out) {
    if (const std::string refusal = studio_number_refusal(text, min, max); !refusal.empty()) {
        appkit::MessageBox(refusal, dialog.Title(), appkit::MB_OK | appkit::MB_ICONINFORMATION);
        dialog.SetFocus(id);
        return false;
    }
    // The text has just passed the same parser, so the result needs no test. Since out is written
    // only here, a caller may pass the live value itself.
    studio_field_number(text, out);
    return true;
}

}  // namespace

std::string studio_angle_text(float degrees) { return printed("%.4g", degrees); }

// --- Set Clip Planes ---

ClipPlanesDialog::ClipPlanesDialog(zqStudioView& view) : Dialog("Set Clip Planes"), view_(view) {
    AddText(kNear, "Near", nullptr);
    AddText(kFar, "Far", nullptr);
}

bool ClipPlanesDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    // Six decimals keep the smallest near plane readable: 0.001 shows as 0.001000, where two
    // decimals would show 0.00.
    SetItemText(kNear, printed("%.6f", view_.nearClip));
    SetItemText(kFar, printed("%.6f", view_.farClip));
    return true;
}

bool studio_clip_planes(const std::string& nearText, const std::string& farText, float& nearClip, float& farClip) {
    float n = 0.0f, f = 0.0f;
    // Both texts go into locals first, so near "1" with far "abc" changes neither plane.
    if (!studio_field_number(nearText, n) || !studio_field_number(farText, f) || !clip_planes_valid(n, f)) return false;
    nearClip = n;
    farClip = f;
    return true;
}

void ClipPlanesDialog::OnOK() {
    if (!studio_clip_planes(GetItemText(kNear), GetItemText(kFar), view_.nearClip, view_.farClip)) {
        // The planes the view has stay; the dialog stays open for other values.
        appkit::MessageBox("The clip planes must be numbers with 0.001 <= Near < Far <= 1000000:\nbeyond that the "
                           "view cannot tell the near side of a model from its far side.",
                           Title(),
                           appkit::MB_OK | appkit::MB_ICONINFORMATION);
        // The check answers for the pair as a whole, so the focus goes to Near even when Far was
        // the bad field.
        SetFocus(kNear);
        return;
    }
    EndDialog(appkit::kIdOk);
}

// --- Set Move Step ---

MoveStepDialog::MoveStepDialog(zqStudioView& view) : Dialog("Set Move Step"), view_(view) {
    AddText(kStep, "Move step", nullptr);
}

bool MoveStepDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    // OK parses this text back, so a step of 0.126 shows as 0.13 and becomes 0.13 when confirmed
    // unedited.
    SetItemText(kStep, printed("%.2f", view_.moveStep));
    return true;
}

void MoveStepDialog::OnOK() {
    if (!take_number(*this, kStep, GetItemText(kStep), kMinMoveStep, kMaxMoveStep, view_.moveStep)) return;
    EndDialog(appkit::kIdOk);
}

// --- Select Depth Buffering Mode ---

DepthBufferDialog::DepthBufferDialog() : Dialog("Select Depth Buffering Mode") {
    AddRadioGroup("", {{kNone, "None"}, {kZBuffer, "Z-Buffer"}, {kWBuffer, "W-Buffer"}}, &mode);
}

bool DepthBufferDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    // With no current renderer the W-Buffer choice is disabled as well.
    EnableRadioButton(kWBuffer, CurrentRenderer && CurrentRenderer->SupportsWBuffer());
    return true;
}

// --- Grid Settings ---

GridDialog::GridDialog() : Dialog("Grid Settings") {
    AddRadioGroup("", {{kType1, "Type &1"}, {kType2, "Type &2"}}, &type);
    AddInteger(kSizeX, "Grid Size X", &sizeX);
    AddInteger(kSizeY, "Y", &sizeY);
    SetNumberRange(kSizeX, 1, kMaxGridSize);
    SetNumberRange(kSizeY, 1, kMaxGridSize);
    colourButton_.Attach(*this, kColour, "Color", &colour);
}

GridDialog& GridSettings() {
    static GridDialog dialog;
    return dialog;
}

// --- Isometric View Angles ---

IsoAnglesDialog::IsoAnglesDialog() : Dialog("Isometric View Angles") {
    AddText(kX, "X Angle", &textX_);
    AddText(kY, "Y Angle", &textY_);
    SetChoices(kX, kQuarterTurns);
    SetChoices(kY, kQuarterTurns);
}

bool IsoAnglesDialog::OnInitDialog() {
    // These strings are bound to the fields in the constructor, so they are set before the base
    // class initialises the dialog.
    textX_ = studio_angle_text(x);
    textY_ = studio_angle_text(y);
    return Dialog::OnInitDialog();
}

void IsoAnglesDialog::OnOK() {
    UpdateData(true);
    // Locals again: a good X followed by a refused Y must not leave half of the pair stored.
    float nx = x, ny = y;
    if (!take_number(*this, kX, textX_, -kMaxViewAngle, kMaxViewAngle, nx) ||
        !take_number(*this, kY, textY_, -kMaxViewAngle, kMaxViewAngle, ny))
        return;
    x = nx;
    y = ny;
    EndDialog(appkit::kIdOk);
}

// --- Roatation Angle ---

RotationAngleDialog::RotationAngleDialog() : Dialog("Roatation Angle") {
    AddText(kAngle, "Angle", &text_);
    SetChoices(kAngle, kQuarterTurns);
}

bool RotationAngleDialog::OnInitDialog() {
    text_ = studio_angle_text(angle);
    return Dialog::OnInitDialog();
}

void RotationAngleDialog::OnOK() {
    UpdateData(true);
    if (!take_number(*this, kAngle, text_, -kMaxViewAngle, kMaxViewAngle, angle)) return;
    EndDialog(appkit::kIdOk);
}

// --- Opacity ---

OpacityDialog::OpacityDialog() : Dialog("Opacity") {
    AddNumber(kOpacity, "Global Opacity", &opacity);
    AddNumber(kBlend, "Gridwork Blend", &blend);
    SetNumberRange(kOpacity, 0, 1);
    SetNumberRange(kBlend, 0, 1);
}

// --- Orbit Properties ---

OrbitDialog::OrbitDialog() : Dialog("Orbit Properties") {
    // The index follows the order of this list (0 X, 1 Y, 2 Z), not the ids, as kZ is numerically
    // below kX.
    AddRadioGroup("Orbit Axis", {{kX, "X - Axis"}, {kY, "Y - Axis"}, {kZ, "Z - Axis"}}, &axis);
    AddNumber(kSpeed, "Speed", &speed);
    SetNumberRange(kSpeed, -kMaxOrbitSpeed, kMaxOrbitSpeed);
}

OrbitDialog& CameraOrbit() {
    static OrbitDialog dialog;
    return dialog;
}
