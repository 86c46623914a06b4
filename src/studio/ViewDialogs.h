// The small dialogs with which view commands ask for one or two values: clip planes, move step,
// depth buffering mode, grid settings, isometric view angles, the 2D rotation angle, opacity, and
// the orbit axis and speed (the camera's orbit and the revolving lights use one each).
#pragma once

#include <cstdint>
#include <string>

#include "platform/appkit/appkit_dialogs.h"
#include "studio/GfxFileDlg.h"
#include "studio/studio_camera.h"

class zqStudioView;

// A field's text as a number: true (and out set) when the text, blanks around it aside, is one
// finite number of magnitude at most 1e30.
bool studio_field_number(const std::string& text, float& out);
// What a number dialog says of a field's text that must be a number from min to max: "Please
// enter a number." when it is none, "Please enter a number from MIN to MAX." when it is outside,
// "" when it is taken.
std::string studio_number_refusal(const std::string& text, float min, float max);
// The range "Set Move Step" takes, and the angles "Isometric View Angles" and "Roatation Angle"
// take (degrees, either way).
constexpr float kMinMoveStep = 0.01f, kMaxMoveStep = 1000.0f;
constexpr float kMaxViewAngle = 360.0f;
// The orbit speed "Orbit Properties" takes (either way), and the largest grid size (in length units).
constexpr float kMaxOrbitSpeed = 100.0f;
constexpr int kMaxGridSize = 10000;
// A number with 4 significant digits ("%.4g").
std::string studio_angle_text(float degrees);

// The clip planes typed in "Set Clip Planes": true (and both stored) when each text is a finite
// number within the range above and near < far; false leaves both as they were.
bool studio_clip_planes(const std::string& nearText, const std::string& farText, float& nearClip, float& farClip);

// "Set Clip Planes": 1008 "Near", 1009 "Far", shown with "%.6f"; OK stores both into the view
// when studio_clip_planes takes them, else says what they must be and stays open.
class ClipPlanesDialog : public plat::appkit::Dialog {
public:
    static constexpr int kNear = 1008, kFar = 1009;
    explicit ClipPlanesDialog(zqStudioView& view);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    zqStudioView& view_;
};

// "Set Move Step": 1040, shown with "%.2f"; OK stores it into the view when it is a number from
// kMinMoveStep to kMaxMoveStep, else says so and stays open.
class MoveStepDialog : public plat::appkit::Dialog {
public:
    static constexpr int kStep = 1040;
    explicit MoveStepDialog(zqStudioView& view);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    zqStudioView& view_;
};

// "Select Depth Buffering Mode": 1042 "None", 1043 "Z-Buffer", 1044 "W-Buffer" (index, 1 at
// first); W-Buffer is offered only when the renderer supports it.
class DepthBufferDialog : public plat::appkit::Dialog {
public:
    static constexpr int kNone = 1042, kZBuffer = 1043, kWBuffer = 1044;
    DepthBufferDialog();
    int mode = 1;

protected:
    bool OnInitDialog() override;
};

// "Grid Settings": 1134 "Type &1", 1135 "Type &2" (index), 1136 "Grid Size X", 1137 "Y" (each from 1
// to kMaxGridSize), 1138 "Color" (0xAARRGGBB). One instance for the run (GridSettings).
class GridDialog : public plat::appkit::Dialog {
public:
    static constexpr int kType1 = 1134, kType2 = 1135, kSizeX = 1136, kSizeY = 1137, kColour = 1138;
    GridDialog();
    int type = 0;
    int sizeX = 1, sizeY = 1;
    uint32_t colour = 0x7F7F7F;

private:
    ColourButton colourButton_;
};
GridDialog& GridSettings();

// "Isometric View Angles": 1070 "X Angle", 1071 "Y Angle", editable lists of 0, 90, 180, 270. OK
// takes numbers from -kMaxViewAngle to kMaxViewAngle; anything else is refused with a message and
// the dialog stays open.
class IsoAnglesDialog : public plat::appkit::Dialog {
public:
    static constexpr int kX = 1070, kY = 1071;
    IsoAnglesDialog();
    float x = 0.0f, y = 0.0f;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string textX_, textY_;
};

// "Roatation Angle" (so spelt): 1145 "Angle", an editable list of 0, 90, 180, 270; OK takes what
// "Isometric View Angles" takes.
class RotationAngleDialog : public plat::appkit::Dialog {
public:
    static constexpr int kAngle = 1145;
    RotationAngleDialog();
    float angle = 0.0f;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string text_;
};

// "Opacity": 1161 "Global Opacity", 1162 "Gridwork Blend", each from 0 to 1.
class OpacityDialog : public plat::appkit::Dialog {
public:
    static constexpr int kOpacity = 1161, kBlend = 1162;
    OpacityDialog();
    float opacity = 0.0f, blend = 0.0f;
};

// "Orbit Properties": the radio group "Orbit Axis" 1070 "X - Axis", 1071 "Y - Axis", 1043 "Z -
// Axis" (index, 1 at first) and 1072 "Speed" (turns per second, 0 at first; from -kMaxOrbitSpeed to
// kMaxOrbitSpeed).
class OrbitDialog : public plat::appkit::Dialog {
public:
    static constexpr int kX = 1070, kY = 1071, kZ = 1043, kSpeed = 1072;
    OrbitDialog();
    int axis = 1;
    float speed = 0.0f;
};
// The camera orbit's settings: one instance for the run.
OrbitDialog& CameraOrbit();
