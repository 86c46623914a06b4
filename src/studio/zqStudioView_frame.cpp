// The editor's frame: the frame routine, the scene pass of one viewport and fitting the camera.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"
#include "studio/studio_camera.h"
#include "studio/studio_capture.h"
#include "studio/studio_tags.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace {

uint32_t now_ms() { return static_cast<uint32_t>(plat::clock_ms()); }

// The colour of a tag picked from the Tags List while it is moved (yellow).
constexpr uint32_t kPickedTagColour = 0xFFFFFF00;

// The five render states the overlays of the scene pass push (additive drawing).
constexpr int kOverlayStates[] = {RS_CULLMODE, RS_LIGHTING, RS_ALPHABLENDENABLE, RS_SRCBLEND, RS_DESTBLEND};

}  // namespace

void FrameRate::Count(uint32_t now) {
    if (!started) {
        started = true;
        last = now;
    }
    ++frames;
    const uint32_t elapsed = now - last;
    if (elapsed > 2000) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1fFPS", frames / (elapsed * 0.001));
        text = buffer;
        frames = 0;
        last = now;
    }
}

int zqStudioView::RenderFrame() {
    GfxD3D* g = CurrentRenderer;
    if (!g) return 0;
    zqStudioDoc* doc = GetDocument();
    if (doc && doc->loaded == 1) FitCameraToScene();
    DriveDecals();
    g->BeginScene();
    if (doc) AdvanceDestroy(*doc, plat::clock_ms());
    if (doc)
        for (int i = 0; i < doc->GetModelCount(); ++i)
            if (zqModel* m = doc->GetModel(i)) m->Update(AnimClock.step);
    if (!split) {
        drawnViewport = 0;
        g->SetViewport(0, viewports[0]);
        g->SelectViewport(0);
        OnDraw3D();
        draw_screen_grid(*g, viewports[0]);
        if (DrawingMode != 0) draw_screen_cross(*g, viewports[0], prevMouseX, ClientHeight() - prevMouseY, 0x7F7F7F7F, true);
    } else {
        for (int i = 1; i <= 4; ++i) {
            drawnViewport = i;
            g->SetViewport(i, viewports[i]);
            g->SelectViewport(i);
            OnDraw3D();
        }
        drawnViewport = 0;
        g->SetViewport(0, viewports[0]);
        g->SelectViewport(0);
        const Viewport& v = viewports[0];
        draw_screen_cross(*g, v, v.width / 2 - 1, v.height / 2, 0xFFFFFFFF, true);
        if (DrawingMode != 0) draw_screen_cross(*g, v, prevMouseX, ClientHeight() - prevMouseY, 0x7F7F7F7F, true);
        const Viewport& p = viewports[activePane];
        g->SelectViewport(activePane);
        draw_screen_cross(*g, p, 1, 1, 0xFFFFFF00);
        draw_screen_cross(*g, p, p.width - 1, p.height - 1, 0xFFFFFF00);
        g->SelectViewport(0);
        draw_screen_grid(*g, viewports[0]);
    }
    // A requested screen shot is taken before the scene ends (without the queued text); its
    // failure is told once the frame is out.
    bool shotFailed = false;
    std::string shotPath;
    if (screenShotRequested) {
        screenShotRequested = false;
        shotFailed = !studio_save_screen_shot(*g, shotPath);
    }
    g->EndScene();
    g->Flip();
    int result = 1;
    if (Movie().recording) result = Movie().WriteFrame(*g, plat::clock_ms()) ? 1 : 0;
    // The second display shows its own view type through its own renderer.
    if (SecondRenderer) {
        CurrentRenderer = SecondRenderer;
        drawnViewport = 5;
        SecondRenderer->BeginScene();
        SecondRenderer->SetViewport(0, viewports[5]);
        SecondRenderer->SelectViewport(0);
        OnDraw3D();
        SecondRenderer->EndScene();
        SecondRenderer->Flip();
        drawnViewport = 0;
        CurrentRenderer = g;
    }
    if (shotFailed) studio_screen_shot_failed(shotPath);
    return result;
}

void zqStudioView::OnDraw3D() {
    GfxD3D* g = CurrentRenderer;
    zqStudioDoc* doc = GetDocument();
    const int n = doc ? doc->GetModelCount() : 0;
    g->LoadWorldIdentity();
    SetCameraView();
    Matrix4 view;
    g->GetView(view);

    if (backgroundOn && backgroundKind == 1) {
        g->Clear(2);
        g->BlitTexture(backgroundTexture, 0, 0);
    } else if (backgroundOn && backgroundKind == 2 && skyBox && g == MainRenderer) {
        g->Clear(3);
        skyBox->SetOrientation(view);
        g->PushState(RS_LIGHTING, 0);
        g->PushState(RS_ZWRITEENABLE, 0);
        skyBox->Draw();
        g->PopState(RS_ZWRITEENABLE);
        g->PopState(RS_LIGHTING);
        g->Clear(2);
    } else {
        g->Clear(3);
    }
    if (GroundPlaneOn && n > 0) draw_ground_plane(*g, ClientWidth());

    const bool overlay = GridworkBlend > 0.0f;
    if (overlay) {
        int h = g->FindTexture("gridwork.tga", false);
        if (h < 0) h = g->LoadTexture("gridwork.tga", 6, 0);
        g->SetTexture(h, 1);
        g->SetTextureFactor(static_cast<uint32_t>(static_cast<int>(GridworkBlend * 255.0f)) << 24);
        using TS = plat::d3d::TextureStageState;
        g->SetTextureStageState(1, static_cast<int>(TS::ColorOp), 14);
        g->SetTextureStageState(1, static_cast<int>(TS::ColorArg1), 2);
        g->SetTextureStageState(1, static_cast<int>(TS::ColorArg2), 1);
        g->SetTextureStageState(1, static_cast<int>(TS::AlphaOp), 4);
        g->SetTextureStageState(1, static_cast<int>(TS::AlphaArg1), 2);
        g->SetTextureStageState(1, static_cast<int>(TS::AlphaArg2), 1);
        g->SetTextureStageState(1, static_cast<int>(TS::TexCoordIndex), 0);
    }
    g->PushView();
    // The models' front faces show clockwise: the counter-clockwise ones are their backs.
    g->PushState(RS_CULLMODE, 2);
    for (int i = 0; i < n; ++i) {
        zqModel* m = doc->GetModel(i);
        if (!m) continue;
        m->SetOpacity(ModelOpacity, 1);
        m->Draw(1, 1);
    }
    g->PopState(RS_CULLMODE);
    if (overlay) {
        using TS = plat::d3d::TextureStageState;
        g->SetTextureStageState(1, static_cast<int>(TS::ColorOp), plat::d3d::kTopDisable);
        g->SetTextureStageState(1, static_cast<int>(TS::AlphaOp), plat::d3d::kTopDisable);
    }
    if (lighting) g->DrawLightFlares();
    // Effect upkeep: shock waves, then the shield, sparks and blood on the first model.
    zqModel* first = doc ? doc->GetModel(0) : nullptr;
    DriveShockwave();
    DriveShield(first);
    DriveVertexSparks(first);
    DriveVertexBlood(first);
    GlobalEffectList().RunFrame();
    g->PopView();
    g->LoadWorldIdentity();
    g->PushState(RS_LIGHTING, 0);
    g->PushState(RS_CULLMODE, 0);
    g->PushState(RS_SRCBLEND, 1);
    g->PushState(RS_DESTBLEND, 1);
    g->PushState(RS_ALPHABLENDENABLE, 1);

    g->PushWorld();
    if (first) {
        g->LoadWorld(first->worldMatrix);
        // A tag picked from the Tags List shows where it goes in the highlight colour, through
        // the hull, with a cross at each of its points.
        const bool picked = editedTag != nullptr;
        const uint32_t colour = picked ? kPickedTagColour : DrawingColour;
        if (picked) g->PushState(RS_ZENABLE, 0);
        for (size_t i = 1; i < DrawingPoints.size(); ++i) g->DrawLine(DrawingPoints[i - 1], DrawingPoints[i], colour);
        if ((DrawingMode == 2 || DrawingMode == 3) && DrawingPoints.size() > 1)
            g->DrawLine(DrawingPoints.back(), DrawingPoints.front(), picked ? colour : 0xFFFFFFFF);
        if (picked) {
            const float r = std::max(movementSpeed * 3.0f, 0.01f);
            for (const Vector3& p : DrawingPoints) {
                g->DrawLine(p - Vector3(r, 0, 0), p + Vector3(r, 0, 0), colour);
                g->DrawLine(p - Vector3(0, r, 0), p + Vector3(0, r, 0), colour);
                g->DrawLine(p - Vector3(0, 0, r), p + Vector3(0, 0, r), colour);
            }
            g->PopState(RS_ZENABLE);
        }
    }
    g->PopWorld();

    // Tags of every model; their names in the tag font.
    TagLabels.clear();
    int quads = 0;
    for (int i = 0; i < n; ++i)
        if (zqModel* m = doc->GetModel(i))
            quads += draw_tag_tree(*g, *m, ShowTagPrimitives, HiddenTagColour, ClientHeight(), TagLabels);
    AnimatedTags = quads > 0;
    AnimatedTagsStep = TagTickSource ? TagTickSource() : 0;
    if (ShowTagNames)
        for (const TagLabel& label : TagLabels)
            g->QueueText(label.text.c_str(), label.x, label.y, swap_red_blue(label.colour),
                         gfx_font_handle(tagFont.get()), 0, false, 0, 0, 0, 0, 0);

    FPS.Count(now_ms());
    if (ShowFPS) g->QueueText(FPS.text.c_str(), 10, 10, 0xFFFFFF, nullptr, 0, false, 0, 0, 0, 0, 0);

    for (int id : kOverlayStates) g->PopState(id);
    ContrailRestart = false;
    LaserRestart = false;
}

void zqStudioView::FitCameraToScene() {
    zqStudioDoc* doc = GetDocument();
    if (doc) doc->loaded = 0;
    cameraAngles = Vector3(0, 0, 0);
    Vector3& camera = cameras[linkViews ? 0 : activePane];
    camera = Vector3(0, 0, 0);
    std::vector<zqModel*> models;
    for (int i = 0; doc && i < doc->GetModelCount(); ++i) {
        zqModel* m = doc->GetModel(i);
        if (!m) continue;
        // The placement of a model just loaded reaches its matrices with its first update; the
        // fit comes before the frame's update, so the update runs here without advancing time.
        m->Update(0.0f);
        models.push_back(m);
    }
    // Everything the active pane draws of the models, framed as its view type sees it. The tags'
    // pictures and rectangles turn toward the eye, so what is drawn depends on where the camera
    // goes: the first fit takes the tags' points, each next one what the camera of the one before
    // sees, until the camera stays (in a step or two).
    const int type = std::clamp(ActiveViewType(), 0, 7);
    const Viewport& pane = viewports[split ? activePane : 0];
    const float aspect = pane.height > 0 ? static_cast<float>(pane.width) / static_cast<float>(pane.height) : 1.0f;
    const Vector3 angles = ViewPresets[type].useCameraAngles ? cameraAngles : ViewPresets[type].angles;
    const TagLines lines{ShowTagPrimitives, HiddenTagColour};
    std::vector<Vector3> corners;
    CameraFit fit;
    for (int pass = 0; pass < 8; ++pass) {
        const Matrix4 view = studio_view_matrix(type, angles, flyCamera, fit.camera);
        corners.clear();
        for (zqModel* m : models) model_drawn_points(*m, pass == 0 ? nullptr : &view, lines, corners);
        if (corners.empty()) break;
        const CameraFit next = studio_fit_camera(corners, type, angles, flyCamera, aspect, parallel);
        const bool stays = pass > 0 && (next.camera - fit.camera).Length() <= 1e-4f * std::max(std::fabs(next.distance), 1e-3f);
        fit = next;
        if (stays) break;
    }
    if (corners.empty()) {
        camera.z = 5.0f;
        return;
    }
    Vector3 lo, hi;
    points_box(corners, lo, hi);
    camera = fit.camera;
    rotationSpeed = 0.3f;
    movementSpeed = std::max({std::fabs(hi.z - lo.z), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)}) * 0.01f;
    // The clip planes hold the whole scene.
    SetClipPlanes(std::min(fit.distance * 0.001f, fit.nearest * 0.5f),
                  std::max({fit.distance * 10.0f, fit.farthest * 2.0f, 1000.0f}));
}
