// The lights dialog.
#include "studio/LightsDlg.h"

#include <cstdio>
#include <vector>

namespace appkit = plat::appkit;

// Edits the renderer's lights through members that stand between the controls and the renderer.
// EditLine turns a list line into a light index, LoadLight reads that light into the members and
// FillControls shows them. On the way back StoreControls has to fill the members before ApplyLight
// sends them on. A light's base position, axis and speed also live in its RevolvingLightList
// record, which is matched by the renderer's index and not by list line. Add and Remove act on the
// renderer at once, so Cancel does not take them back.
int light_type_of_entry(int entry) { return entry == 1 || entry == 2 ? entry : 0; }

namespace {

using appkit::Rect;

// The dialog's places: window 460 x 280; labels without a number of their own from 2100.
constexpr int kWindowWidth = 460, kWindowHeight = 280;
// The largest magnitude of a light's numbers, and the widest cone (a half turn, in radians).
constexpr float kMaxLightNumber = 1.0e6f, kMaxConeAngle = 3.1416f;

}  // namespace

// Creates the controls first and collects their rectangles in `places`, which one loop at the end
// applies by id. The number boxes, the check and the colour buttons are bound to members by
// address.
LightsDialog::LightsDialog(GfxD3D& renderer) : Dialog("Lights Setup"), g_(renderer) {
    struct Place {
        int id;
        Rect rect;
    };
    std::vector<Place> places;
    int label = 2100;
    // Both uses of `label` in one call need the same number, so it is raised only after the
    // rectangle is stored: the first caption gets 2100, the next 2101.
    auto text = [&](const char* caption, Rect r) {
        AddStatic(label, caption);
        places.push_back({label++, r});
    };
    // Places, directions, range and attenuation within kMaxLightNumber (the range and the
    // attenuation not below 0), the cone angles in radians from 0 to a half turn.
    auto number = [&](int id, const char* caption, float* value, Rect r, float min = -kMaxLightNumber,
                      float max = kMaxLightNumber) {
        AddNumber(id, caption, value);
        SetNumberRange(id, min, max);
        places.push_back({id, r});
    };
    text("Lights", {10, 30, 55, 46});
    AddList(kList, "Lights", {});
    SetDropDown(kList);
    places.push_back({kList, {60, 28, 200, 48}});
    text("Type:", {210, 30, 245, 46});
    AddList(kType, "Type:", {});
    SetDropDown(kType);
    // The order of the names is the light type itself: entries 0, 1 and 2 are what
    // light_type_of_entry maps and what FillControls chooses by `type`.
    for (const char* name : {"Point", "Spot", "Direct"}) ListAdd(kType, name, 0);
    places.push_back({kType, {250, 28, 350, 48}});
    AddCheck(kEnabled, "On", &enabled);
    SetPushLike(kEnabled);
    places.push_back({kEnabled, {360, 28, 450, 48}});
    text("Position", {10, 56, 80, 72});
    number(kPosX, "Position X", &posX, {85, 54, 165, 74});
    number(kPosY, "Position Y", &posY, {170, 54, 250, 74});
    number(kPosZ, "Position Z", &posZ, {255, 54, 335, 74});
    text("Direction", {10, 80, 80, 96});
    number(kDirX, "Direction X", &dirX, {85, 78, 165, 98});
    number(kDirY, "Direction Y", &dirY, {170, 78, 250, 98});
    number(kDirZ, "Direction Z", &dirZ, {255, 78, 335, 98});
    text("Range", {10, 104, 80, 120});
    number(kRange, "Range", &range, {85, 102, 165, 122}, 0.0f);
    text("Falloff", {175, 104, 250, 120});
    number(kFalloff, "Falloff", &falloff, {255, 102, 335, 122}, 0.0f);
    text("Inner Cone", {10, 128, 80, 144});
    number(kInner, "Inner Cone", &inner, {85, 126, 165, 146}, 0.0f, kMaxConeAngle);
    text("Outr Cone", {175, 128, 250, 144});
    number(kOuter, "Outr Cone", &outer, {255, 126, 335, 146}, 0.0f, kMaxConeAngle);
    text("Attenuate", {10, 152, 80, 168});
    // With the captions between its boxes the row reads att0 + att1*D + att2*D^2.
    number(kAtt0, "Attenuate", &att0, {85, 150, 145, 170}, 0.0f);
    text("+", {148, 152, 160, 168});
    number(kAtt1, "*D+", &att1, {162, 150, 222, 170}, 0.0f);
    text("*D+", {225, 152, 252, 168});
    number(kAtt2, "*D^2", &att2, {255, 150, 315, 170}, 0.0f);
    text("*D^2", {318, 152, 350, 168});
    text("Diffuse", {10, 180, 90, 196});
    text("Specular", {100, 180, 180, 196});
    text("Ambient", {190, 180, 270, 196});
    // A click writes the chosen colour straight into the bound member, but the renderer sees it
    // only at the next ApplyLight.
    diffuseButton_.Attach(*this, kDiffuse, "Diffuse", &diffuse);
    specularButton_.Attach(*this, kSpecular, "Specular", &specular);
    ambientButton_.Attach(*this, kAmbient, "Ambient", &ambient);
    places.push_back({kDiffuse, {10, 198, 90, 218}});
    places.push_back({kSpecular, {100, 198, 180, 218}});
    places.push_back({kAmbient, {190, 198, 270, 218}});
    // This button and the ones below carry no callback; OnClick tells them apart by id.
    AddButton(kRevolve, "Static", {});
    places.push_back({kRevolve, {290, 196, 380, 218}});
    AddButton(kAdd, "Add", {});
    AddButton(kRemove, "Remove", {});
    AddButton(appkit::kIdOk, "OK", {});
    AddButton(appkit::kIdCancel, "Cancel", {});
    places.push_back({kAdd, {10, 240, 90, 262}});
    places.push_back({kRemove, {100, 240, 180, 262}});
    places.push_back({appkit::kIdOk, {270, 240, 350, 262}});
    places.push_back({appkit::kIdCancel, {360, 240, 440, 262}});
    for (const Place& p : places) SetControlRect(p.id, p.rect);
    SetLayout(kWindowWidth, kWindowHeight, false);
}

// Returns a pointer into the vector, so it is good only until RevolvingLightList grows or is
// replaced, as Add and RebuildList do. When two records share an index, the first one wins.
RevolvingLight* LightsDialog::Record(int light) {
    for (RevolvingLight& r : RevolvingLightList)
        if (r.index == light) return &r;
    return nullptr;
}

void LightsDialog::RebuildList() {
    ListReset(kList);
    // The kept records are collected apart because Record still searches the old list during the
    // loop. A record whose light is gone from the renderer is never copied, which is how Remove
    // gets rid of it.
    std::vector<RevolvingLight> kept;
    const int n = g_.GetLightCount();
    for (int i = 0; i < n; ++i) {
        const int light = g_.GetLightIndex(i);
        char text[32];
        std::snprintf(text, sizeof text, "Light %d", light);
        ListAdd(kList, text, light);
        if (const RevolvingLight* r = Record(light)) kept.push_back(*r);
    }
    RevolvingLightList = std::move(kept);
}

// With no edited light the members keep their last values and only the captions are refreshed.
void LightsDialog::LoadLight() {
    if (edited >= 0) {
        g_.IsLightEnabled(edited, enabled);
        // `v` serves twice: the direction is copied out before the position overwrites it.
        Vector3 v;
        g_.GetLightDirection(edited, v);
        dirX = v.x;
        dirY = v.y;
        dirZ = v.z;
        g_.GetLightDiffuse(edited, diffuse);
        g_.GetLightSpecular(edited, specular);
        g_.GetLightAmbient(edited, ambient);
        g_.GetLightRange(edited, range);
        g_.GetLightFalloff(edited, falloff);
        g_.GetLightAttenuation(edited, att0, att1, att2);
        g_.GetLightCone(edited, inner, outer);
        g_.GetLightType(edited, type);
        // A record holds the base that the light turns about, so its position is preferred to the
        // renderer's. A light without one shows the renderer's position and counts as static, with
        // speed 0.
        if (const RevolvingLight* r = Record(edited)) {
            v = r->position;
            orbit.axis = r->axis;
            orbit.speed = r->speed;
        } else {
            g_.GetLightPosition(edited, v);
            orbit.axis = 0;
            orbit.speed = 0.0f;
        }
        posX = v.x;
        posY = v.y;
        posZ = v.z;
    }
    Captions();
}

// Sends the members as they are; text typed since the last StoreControls is not in them yet.
void LightsDialog::ApplyLight() {
    if (edited < 0) return;
    g_.EnableLight(edited, enabled);
    g_.SetLightDiffuse(edited, diffuse);
    g_.SetLightSpecular(edited, specular);
    g_.SetLightAmbient(edited, ambient);
    Vector3 direction(dirX, dirY, dirZ);
    direction.w = 1.0f;
    g_.SetLightDirection(edited, direction);
    g_.SetLightRange(edited, range);
    g_.SetLightFalloff(edited, falloff);
    g_.SetLightAttenuation(edited, att0, att1, att2);
    g_.SetLightCone(edited, inner, outer);
    // An entry other than 1 or 2, such as -1 for no choice, becomes 0, a point light.
    g_.SetLightType(edited, light_type_of_entry(type));
    Vector3 position(posX, posY, posZ);
    position.w = 1.0f;
    g_.SetLightPosition(edited, position);
    if (RevolvingLight* r = Record(edited)) {
        r->speed = orbit.speed;
        r->axis = orbit.axis;
        r->position = position;
        r->startTime = -1;  // a new base or speed turns from its base again
    }
}

bool LightsDialog::StoreControls() {
    if (!UpdateData(true)) return false;
    // The type list is not bound to a member, so its choice is fetched by hand here and put back
    // by hand in FillControls. After a failed UpdateData it is not read, and callers must not
    // apply.
    type = ListChosen(kType);
    return true;
}

void LightsDialog::FillControls() {
    UpdateData(false);
    ListChoose(kType, type);
    // Captions reads the check's state from the control, not from `enabled`, so it has to follow
    // UpdateData(false).
    Captions();
}

void LightsDialog::Captions() {
    SetItemLabel(kEnabled, FindControl(kEnabled)->checked ? "On" : "Off");
    SetItemLabel(kRevolve, orbit.speed != 0.0f ? "Revolving" : "Static");
}

void LightsDialog::EditLine(int line) {
    ListChoose(kList, line);
    const int chosen = ListChosen(kList);
    // The item data is the renderer's light index, which need not equal the line number. Without a
    // chosen line `edited` becomes -1, and ApplyLight and Remove then do nothing.
    edited = chosen < 0 ? -1 : ListData(kList, chosen);
    LoadLight();
    FillControls();
}

bool LightsDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    edited = -1;
    RebuildList();
    EditLine(0);
    return true;
}

void LightsDialog::OnOK() {
    // A number that does not parse keeps the dialog open with nothing applied.
    if (!StoreControls()) return;
    ApplyLight();
    EndDialog(appkit::kIdOk);
}

void LightsDialog::Add() {
    const int light = g_.AddLight();
    // The light edited so far is saved before EditLine loads the new one over the members.
    if (edited >= 0) {
        if (!StoreControls()) return;
        ApplyLight();
    }
    // The record has to exist before EditLine runs, since LoadLight takes the new light's
    // position, the origin, from it.
    RevolvingLight record;
    record.index = light;
    record.position = Vector3(0, 0, 0);
    record.position.w = 1.0f;
    RevolvingLightList.push_back(record);
    RebuildList();
    int line = 0;
    for (int i = 0; i < g_.GetLightCount(); ++i)
        if (ListData(kList, i) == light) line = i;
    EditLine(line);
}

void LightsDialog::Remove() {
    if (edited < 0) return;
    int line = ListChosen(kList);
    g_.RemoveLight(edited);
    RebuildList();
    const int n = g_.GetLightCount();
    if (line >= n) line = n - 1;
    EditLine(line);
}

void LightsDialog::OnClick(int id) {
    switch (id) {
    case kList:
        // The list already shows the new choice while `edited` still names the previous light, so
        // the controls are stored to that one before EditLine moves on.
        if (edited >= 0) {
            if (!StoreControls()) return;
            ApplyLight();
        }
        EditLine(ListChosen(kList));
        return;
    case kEnabled: Captions(); return;
    case kRevolve:
        // The orbit dialog changes only `orbit`; its axis and speed reach the light's record in
        // ApplyLight.
        orbit.DoModal();
        Captions();
        return;
    case kAdd: Add(); return;
    case kRemove: Remove(); return;
    default: Dialog::OnClick(id); return;
    }
}
