// CGfxFileDlg: the editor's open-file dialog with a live 3D preview of the selected model (.3d)
// or model group (.3dg), drawn by a renderer of the dialog's own off-screen into its preview
// panel; and the colour swatch button with its colour chooser (PickColour).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"
#include "platform/appkit/appkit.h"
#include "platform/appkit/appkit_dialogs.h"

// The preview's camera: turns about X, Y and Z in degrees, scale, the centre and distance, and
// the viewport it draws into.
struct PreviewCamera {
    float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f;
    float scale = 1.0f;
    float centreX = 0.0f, centreY = 0.0f, distance = 5.0f;
    Viewport viewport;
};

// The view matrix of the preview's camera.
Matrix4 preview_view(const PreviewCamera& camera);
// Fits the camera to the models' boxes (min, max corners) for a panel of width x height pixels.
void studio_preview_fit(PreviewCamera& camera, const std::vector<std::pair<Vector3, Vector3>>& boxes, int width,
                        int height);

// The preview panel's size in pixels (a frame of 148 x 136 dialog units).
constexpr int kPreviewWidth = 222, kPreviewHeight = 221;
// The message when the preview's renderer cannot start.
constexpr const char* kPreviewStartFailed = "Can't intialize zqGFX";

class CGfxFileDlg : public plat::appkit::FileDialog {
public:
    // As the framework's file dialog; one file is chosen (callers read one path).
    CGfxFileDlg(bool open, const std::string& defaultExt, const std::string& fileName, int flags,
                const std::string& filter);
    ~CGfxFileDlg() override;

    // The selected file changed: loads its models and draws them.
    void OnFileNameChange() override;
    // Loads the preview models of a file (by extension, any case): one model of a .3d, every
    // model of a .3dg; none for another kind (false: nothing to draw).
    bool LoadPreview(const std::string& path);
    // Fits the camera to the preview models (when a renderer exists).
    void FitCamera();
    // Draws the preview with the dialog's renderer and shows the picture in the panel.
    void DrawPreview();

    GfxD3D* Renderer() const { return renderer_; }
    const std::vector<zqModel*>& Models() const { return models_; }
    const PreviewCamera& Camera() const { return camera_; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;

private:
    void FreeModels();
    void StartRenderer();

    plat::appkit::HiddenRenderWindow window_;
    GfxD3D* renderer_ = nullptr;
    std::vector<zqModel*> models_;
    PreviewCamera camera_;
};

// Shows the colour chooser with a colour (0xAARRGGBB): the chosen colour with alpha 0xFF on OK,
// the colour unchanged on Cancel.
uint32_t PickColour(uint32_t colour);

// A colour swatch button of a dialog: filled with its colour; a click picks a new one.
class ColourButton {
public:
    // Adds the button to the dialog, bound to the colour member.
    void Attach(plat::appkit::Dialog& dialog, int id, const std::string& label, uint32_t* colour);
    // A click: the chooser, the result stored; true when the colour changed.
    bool Click();

private:
    uint32_t* colour_ = nullptr;
};
