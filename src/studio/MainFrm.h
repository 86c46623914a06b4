// CMainFrame: the editor's main frame: menu 128, toolbar 128, the one-pane status bar that shows
// the active view's selection, animation and camera state, File New and File Open, and the menu
// preparation the view's switches and run-time menus need.
#pragma once

#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "platform/appkit/appkit.h"

// The window's place: 800 x 600 centred in a work area of the given size, never above or left
// of it (negative places become 0).
void studio_frame_placement(int workWidth, int workHeight, int& x, int& y);

// What the status line shows.
struct StatusLineState {
    const char* selectedName = nullptr;  // the selected node's name; null: none selected
    const char* modelName = nullptr;     // the current model's name
    const char* animationName = nullptr; // the selected node's current animation; null: none
    int frameCount = 0;
    int frame = 0;                       // current animation frame, from 0
    float moveStep = 1.0f, nearClip = 0.001f, farClip = 20000.0f;
    const char* viewName = "Free";
    int drawingMode = 0;                 // 1 line, 2 box, 3 polygon
    Vector3 cursor{0, 0, 0};             // the 3D cursor's scene point
    std::vector<Vector3> points;         // the points drawn so far
    std::string notice;                  // said at the start of the line when not empty
};
// The status line of a state, and the animation name it shows ("None" when none).
std::string studio_status_line(const StatusLineState& s, std::string* animationShown = nullptr);

// The picture file of toolbar 128 (mkdata makes it in the editor's folder).
constexpr const char* kToolbarPictureFile = "zqtoolbar.bmp";

class CMainFrame : public plat::appkit::Frame {
public:
    bool OnCreate() override;
    void PreCreateWindow(plat::appkit::CreateStruct& cs) override;
    bool PreRouteCommand(int id) override;
    void OnMove(int x, int y) override;
    void OnInitMenu() override;
    void OnUpdateStatus() override;
    // A file dropped on the window opens as File Open's does (OpenReplacing).
    void OnDropFile(const std::string& path) override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(plat::appkit::CmdUI& ui) override;

    // File New: the animation name becomes "None" and the document empties.
    void OnFileNew();
    // File Open through the preview file dialog.
    void OnFileOpen();
    // Opens a file in place of the scene (File Open, the recent files and a drop): unsaved changes are
    // asked about first; whatever Instance Load did before, the file's models replace the scene.
    // A file that cannot be opened leaves the document as it was. False when nothing was opened.
    bool OpenReplacing(const std::string& path);

    // The animation shown in the status line ("None" for a model without animations).
    void SetAnimationName(const std::string& name) { animationName_ = name; }
    const std::string& AnimationName() const { return animationName_; }
    int animationFrameCount = 0;
    int animationFrame = 0;

    // The animation list box is never made: filling it does nothing.
    void ResetAnimationList() {}
    void AddAnimationToList(const char*) {}
    void SelectAnimationInList(int) {}

    // The state the status line shows now (from the active view).
    StatusLineState StatusState() const;

private:
    std::string animationName_ = "None";
};

// Reads the toolbar's pictures (16 x 15 each, one row; magenta is transparent): false when the
// file is missing or not a picture.
bool studio_load_toolbar_pictures(const std::string& path, plat::appkit::ToolbarImage& out);
