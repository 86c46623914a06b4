// "Lights Setup": the renderer's lights, one edited at a time: type, switch, position, direction,
// colours, range, fall-off, attenuation, cones, and whether it revolves (through its own "Orbit
// Properties"). Changes reach the renderer when they are applied: before another light is chosen,
// before Add, and on OK; Esc leaves what was not applied yet.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/GfxD3D.h"
#include "platform/appkit/appkit_dialogs.h"
#include "studio/GfxFileDlg.h"
#include "studio/ViewDialogs.h"
#include "studio/zqStudioView.h"

// The renderer's light type of a Type entry: 1 spot, 2 directional, anything else point.
int light_type_of_entry(int entry);

class LightsDialog : public plat::appkit::Dialog {
public:
    static constexpr int kList = 1043, kType = 1045, kEnabled = 1044, kPosX = 1046, kPosY = 1061, kPosZ = 1062,
                         kDirX = 1063, kDirY = 1064, kDirZ = 1065, kRange = 1051, kFalloff = 1052, kInner = 1056,
                         kOuter = 1057, kAtt0 = 1053, kAtt1 = 1054, kAtt2 = 1055, kDiffuse = 1047, kSpecular = 1049,
                         kAmbient = 1050, kRevolve = 1073, kAdd = 1058, kRemove = 1059;
    explicit LightsDialog(GfxD3D& renderer);

    // Empties the list and fills it with the renderer's lights in its order ("Light %d", item
    // data the light's index); RevolvingLightList keeps only the records of those lights, in that order.
    void RebuildList();
    // The record of a light in RevolvingLightList, or null.
    static RevolvingLight* Record(int light);
    // The edited light's settings from the renderer (and its record) into the members, and back.
    void LoadLight();
    void ApplyLight();
    // The members from the controls (false when a number does not parse) and back.
    bool StoreControls();
    void FillControls();
    // Chooses the list line of a light (-1: the line `fallback`), makes it the edited light, loads it.
    void EditLine(int line);

    int edited = -1;  // the renderer's index of the edited light, -1 none
    OrbitDialog orbit;
    int type = 0;
    bool enabled = true;
    float posX = 0, posY = 0, posZ = 0, dirX = 0, dirY = 0, dirZ = 0;
    float range = 0, falloff = 0, inner = 0, outer = 0, att0 = 0, att1 = 0, att2 = 0;
    uint32_t diffuse = 0, specular = 0, ambient = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnClick(int id) override;

private:
    void Captions();
    void Add();
    void Remove();

    GfxD3D& g_;
    ColourButton diffuseButton_, specularButton_, ambientButton_;
};
