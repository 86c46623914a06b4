// The preview file dialog and the colour buttons.
#include "studio/GfxFileDlg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "gfx/gfxdebug.h"
#include "gfx/model_group.h"
#include "platform/d3d/d3d.h"
#include "studio/studio_camera.h"
#include "studio/studio_files.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The extension after the name's last '.', in lower case ("" without one).
std::string extension_lower(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return lower(path.substr(dot + 1));
}

// Makes `renderer` the engine's current renderer (and the editor's) while it lives.
class RendererSwap {
public:
    explicit RendererSwap(GfxD3D* renderer) : editor_(CurrentRenderer) {
        engine_ = renderer ? renderer->MakeCurrent() : nullptr;
        if (renderer) CurrentRenderer = renderer;
    }
    ~RendererSwap() {
        if (engine_) engine_->MakeCurrent();
        CurrentRenderer = editor_;
    }
    RendererSwap(const RendererSwap&) = delete;
    RendererSwap& operator=(const RendererSwap&) = delete;

private:
    GfxD3D* editor_;
    GfxD3D* engine_ = nullptr;
};

}  // namespace

void studio_preview_fit(PreviewCamera& c, const std::vector<std::pair<Vector3, Vector3>>& boxes, int width,
                        int height) {
    c.angleX = -45.0f;
    c.angleY = 45.0f;
    c.angleZ = 0.0f;
    c.scale = 1.0f;
    if (boxes.empty()) {
        c.distance = 5.0f;
    } else {
        Vector3 lo(1e21f, 1e21f, 1e21f), hi(-1e21f, -1e21f, -1e21f);
        for (const auto& [a, b] : boxes) {
            lo = Vector3(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
            hi = Vector3(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
        }
        c.centreX = (lo.x + hi.x) * 0.5f;
        c.centreY = (lo.y + hi.y) * 0.5f;
        const float d = std::max(hi.z, std::max(hi.x, hi.y));
        c.distance = std::max(2.0f * (std::tan(30.0f * 0.017453292f) + 1.0f) * d, 0.001f);
    }
    c.viewport.near = std::max(c.distance * 0.001f, 0.001f);
    c.viewport.far = std::max(c.distance * 10.0f, 1000.0f);
    c.viewport.x = 0;
    c.viewport.y = 0;
    c.viewport.width = width;
    c.viewport.height = height;
    c.viewport.fov = 60.0f;
}

Matrix4 preview_view(const PreviewCamera& c) {
    // Moved to the centre and away, then turned about x, y and z; each later turn meets the
    // point first.
    Matrix4 move, x, y, z;
    move.SetTranslation(Vector3(-c.centreX, -c.centreY, c.distance));
    x.RotateX(c.angleX);
    y.RotateY(c.angleY);
    z.RotateZ(c.angleZ);
    return z * y * x * move;
}

// --- CGfxFileDlg ---

CGfxFileDlg::CGfxFileDlg(bool open, const std::string& defaultExt, const std::string& fileName, int flags,
                         const std::string& filter)
    : FileDialog(open, defaultExt, fileName, flags, filter) {
    SetPreviewSize(kPreviewWidth, kPreviewHeight);
}

CGfxFileDlg::~CGfxFileDlg() { OnDestroy(); }

void CGfxFileDlg::FreeModels() {
    RendererSwap swap(renderer_);  // the models' textures belong to the preview's renderer
    for (zqModel* m : models_) {
        m->ReleaseMeshes();
        delete m;
    }
    models_.clear();
}

bool CGfxFileDlg::OnInitDialog() {
    FreeModels();
    FileDialog::OnInitDialog();
    StartRenderer();
    return true;
}

void CGfxFileDlg::StartRenderer() {
    if (renderer_) return;
    appkit::App* app = appkit::App::Current();
    const bool windowed = app && app->MainWindow();
    // In the running editor the renderer draws into a hidden window of its own (its pictures are
    // read back into the panel); without a window (tests) it starts on the driver in use.
    const bool made = windowed && window_.Create(kPreviewWidth, kPreviewHeight);
    if (windowed && !made) {
        appkit::MessageBox(kPreviewStartFailed);
        return;
    }
    GfxD3D* editor = RendererList;
    int started = -1;
    {
        std::unique_ptr<appkit::HiddenRenderWindow::Scope> scope;
        if (made) scope = std::make_unique<appkit::HiddenRenderWindow::Scope>(window_);
        renderer_ = new GfxD3D(false);
        renderer_->SetDisplayMode(true, 0, 0, 0, 2, false);
        started = renderer_->Initialize(nullptr, made ? window_.Handle() : nullptr);
    }
    // A new renderer heads the renderer list: the editor's goes back in front.
    if (editor) editor->MakeCurrent();
    if (started < 0) {
        delete renderer_;
        renderer_ = nullptr;
        if (editor) editor->MakeCurrent();
        appkit::MessageBox(kPreviewStartFailed);
    }
}

void CGfxFileDlg::OnDestroy() {
    FreeModels();
    if (renderer_) {
        GfxD3D* editor = RendererList == renderer_ ? nullptr : RendererList;
        delete renderer_;  // leaves the renderer list
        renderer_ = nullptr;
        if (editor) editor->MakeCurrent();
    }
    ClearPreviewPicture();
}

void CGfxFileDlg::OnFileNameChange() {
    if (LoadPreview(SelectedPath())) DrawPreview();
}

bool CGfxFileDlg::LoadPreview(const std::string& path) {
    FreeModels();
    const std::string ext = extension_lower(path);
    if (ext != "3d" && ext != "3dg") {
        ClearPreviewPicture();  // an empty panel
        return false;
    }
    RendererSwap swap(renderer_);  // the models load their textures into the preview's renderer
    if (ext == "3d") {
        std::vector<uint8_t> bytes;
        std::string error;
        auto model = std::make_unique<zqModel>();
        const std::string name = studio_bare_name(path);
        if (studio_read_disk_file(path, bytes, error) && model->LoadFromMemory(bytes, name.c_str(), nullptr)) {
            models_.push_back(model.release());
        } else {
            model->ReleaseMeshes();
            GfxLog.Write("Preview: cannot load " + path);
        }
        return true;
    }
    // A group's instances are found beside it.
    const std::string saved = studio_files_document_folder();
    studio_files_set_document_folder(studio_folder_of(path));
    std::vector<std::unique_ptr<zqModel>> group = LoadModelGroup(studio_bare_name(path).c_str());
    studio_files_set_document_folder(saved);
    for (auto& m : group) {
        if (m && !m->GetMesh()) {  // the loader refused its file: the preview shows what loaded
            m->ReleaseMeshes();
            m.reset();
        }
        if (m) models_.push_back(m.release());
    }
    return true;
}

void CGfxFileDlg::FitCamera() {
    if (!renderer_) return;
    // The models with the pictures of their tags (the preview draws no tag lines): first by the
    // tags' points, then as the camera of that fit sees the pictures.
    for (int pass = 0; pass < 2; ++pass) {
        const Matrix4 view = preview_view(camera_);
        std::vector<std::pair<Vector3, Vector3>> boxes;
        for (zqModel* m : models_) {
            std::vector<Vector3> corners;
            model_drawn_points(*m, pass == 0 ? nullptr : &view, TagLines{}, corners);
            if (corners.empty()) continue;
            Vector3 a, b;
            points_box(corners, a, b);
            boxes.emplace_back(a, b);
        }
        studio_preview_fit(camera_, boxes, PreviewWidth(), PreviewHeight());
    }
}

void CGfxFileDlg::DrawPreview() {
    if (!renderer_) return;
    RendererSwap swap(renderer_);
    for (zqModel* m : models_) m->Update(0.0f);
    FitCamera();
    GfxD3D& g = *renderer_;
    g.SetViewport(0, camera_.viewport);
    g.SelectViewport(0);
    g.BeginScene();
    g.LoadWorldIdentity();
    g.LoadView(preview_view(camera_));
    g.Clear(3);
    g.PushState(RS_CULLMODE, 2);  // the models' backs (counter-clockwise as seen) are culled
    for (zqModel* m : models_) m->Draw(0, 1);
    g.PopState(RS_CULLMODE);
    g.EndScene();
    // The panel shows the picture read back from the renderer's target (the viewport's corner).
    std::vector<uint8_t> bgra;
    uint32_t w = 0, h = 0;
    if (g.pddsTarget && plat::d3d::read_surface_bgra(g.pddsTarget, bgra, w, h) == plat::d3d::kOk) {
        const int pw = std::min<int>(PreviewWidth(), static_cast<int>(w));
        const int ph = std::min<int>(PreviewHeight(), static_cast<int>(h));
        std::vector<uint32_t> pixels(static_cast<size_t>(pw) * static_cast<size_t>(ph));
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                const uint8_t* p = &bgra[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4];
                pixels[static_cast<size_t>(y) * static_cast<size_t>(pw) + static_cast<size_t>(x)] =
                    0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            }
        SetPreviewPicture(pw, ph, std::move(pixels));
    }
    g.Flip();
}

// --- Colours ---

namespace {

// 0xAARRGGBB <-> the chooser's 0x00BBGGRR.
uint32_t to_colorref(uint32_t argb) { return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16; }

}  // namespace

uint32_t PickColour(uint32_t colour) {
    appkit::ColourDialog dialog(to_colorref(colour));
    if (dialog.DoModal() != appkit::IDOK) return colour;
    return 0xFF000000u | to_colorref(dialog.GetColor());
}

void ColourButton::Attach(appkit::Dialog& dialog, int id, const std::string& label, uint32_t* colour) {
    colour_ = colour;
    dialog.AddColourButton(id, label, colour, [this] { Click(); });
}

bool ColourButton::Click() {
    if (!colour_) return false;
    const uint32_t before = *colour_;
    *colour_ = PickColour(*colour_);
    if (appkit::App* app = appkit::App::Current()) app->RequestPaint();
    return *colour_ != before;
}
