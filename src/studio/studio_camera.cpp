// Cameras and viewports of the view, and the grids drawn with the scene.
#include <algorithm>
#include <cmath>

#include "studio/studio_camera.h"
#include "studio/studio_display.h"
#include "studio/zqStudioView.h"

// Lays out the view's six viewports, loads the view matrix of the one being drawn, and draws the
// cross, screen grid and ground plane as lines. Clip planes, parallel mode and camera distance are
// copied into the viewports by the layout, so a change to them shows there only after it runs
// again. Both grids measure the world through the renderer's current transforms, so the camera and
// projection must be loaded before they are drawn.
ViewPreset ViewPresets[8] = {
    {"Free", 1, Vector3(45, 45, 0)},   {"Top", 0, Vector3(90, 180, 0)},   {"Bottom", 0, Vector3(-90, 180, 0)},
    {"Left", 0, Vector3(0, -90, 0)},   {"Right", 0, Vector3(0, 90, 0)},   {"Front", 0, Vector3(0, 0, 0)},
    {"Back", 0, Vector3(0, 180, 0)},   {"Isometric", 0, Vector3(45, 45, 0)},
};

// Brings the pair into range before storing it, then lays out again because each viewport holds
// its own copy of the planes.
void zqStudioView::SetClipPlanes(float nearPlane, float farPlane) {
    const ClipPlanes p = clip_planes_within(nearPlane, farPlane);
    nearClip = p.nearClip;
    farClip = p.farClip;
    LayoutViewports();
}

void zqStudioView::LayoutViewports() {
    const int w = ClientWidth(), h = ClientHeight();
    for (int i = 0; i < 6; ++i) {
        Viewport& v = viewports[i];
        v.near = nearClip;
        v.far = farClip;
        v.fov = 60.0f;
        v.orthographic = parallel ? 1 : 0;
        // In parallel mode fov carries the view's width in world units, not an angle: a camera
        // distance of 10 gives about 11.55. Linked views all take camera 0's distance.
        if (parallel) v.fov = 2.0f * cameras[linkViews ? 0 : i].z * std::tan(30.0f * 0.017453292f);
    }
    viewports[0].x = viewports[0].y = 0;
    viewports[0].width = w;
    viewports[0].height = h;
    // Halves round down, so a client width of 801 gives two panes of 400 and leaves the last
    // column uncovered.
    const int hw = w / 2, hh = h / 2;
    const int quarters[4][2] = {{0, 0}, {0, hh}, {hw, 0}, {hw, hh}};
    for (int i = 0; i < 4; ++i) {
        viewports[i + 1].x = quarters[i][0];
        viewports[i + 1].y = quarters[i][1];
        viewports[i + 1].width = hw;
        viewports[i + 1].height = hh;
    }
    viewports[5].x = viewports[5].y = 0;
    viewports[5].width = 800;
    viewports[5].height = 600;
}

void zqStudioView::SetCameraView() {
    GfxD3D* g = CurrentRenderer;
    const int vp = drawnViewport;
    const int type = std::clamp(viewTypes[vp], 0, 7);
    // Linking shares camera 0's place but not the direction: each viewport keeps its own type, and
    // only Free follows cameraAngles.
    const Vector3 a = ViewPresets[type].useCameraAngles ? cameraAngles : ViewPresets[type].angles;
    g->LoadView(studio_view_matrix(type, a, flyCamera, cameras[linkViews ? 0 : vp]));
}

namespace {

// Identity world, view and projection while it lives (drawing in device coordinates), then the
// transforms as they were.
struct DeviceSpace {
    // The destructor undoes these pushes, so an early return cannot leave the identity transforms
    // behind.
    explicit DeviceSpace(GfxD3D& g) : g(g) {
        g.PushWorld();
        g.PushView();
        g.PushProjection();
        g.LoadWorldIdentity();
        g.LoadViewIdentity();
        g.LoadProjectionIdentity();
    }
    ~DeviceSpace() {
        g.PopProjection();
        g.PopView();
        g.PopWorld();
    }
    GfxD3D& g;
};

}  // namespace

void draw_screen_cross(GfxD3D& g, const Viewport& v, int x, int y, uint32_t colour, bool full) {
    if (v.width <= 0 || v.height <= 0) return;
    DeviceSpace space(g);
    // Pixels become device coordinates from -1 to 1: in a width of 800, x = 600 gives 0.5. A y of
    // 0 gives -1, so y counts up from the bottom edge.
    const float cx = 2.0f * static_cast<float>(x) / static_cast<float>(v.width) - 1.0f;
    const float cy = 2.0f * static_cast<float>(y) / static_cast<float>(v.height) - 1.0f;
    // Two device units span the viewport, so 20 / width is an arm of 10 pixels. A full arm of 2
    // reaches both edges from any point inside.
    const float dx = full ? 2.0f : 20.0f / static_cast<float>(v.width);
    const float dy = full ? 2.0f : 20.0f / static_cast<float>(v.height);
    g.DrawLineXYZ(cx - dx, cy, 0.0f, cx + dx, cy, 0.0f, colour);
    g.DrawLineXYZ(cx, cy - dy, 0.0f, cx, cy + dy, 0.0f, colour);
}

namespace {

// The world vector that spans the viewport's width (or height) at the origin's depth.
Vector3 span_at_origin(GfxD3D& g, const Viewport& v, bool vertical) {
    Vector3 o;
    // The projected origin supplies the depth at which both edge points are turned back into world
    // space.
    g.Project(o, Vector3(0, 0, 0));
    Vector3 a(static_cast<float>(v.x), o.y, o.z), b(static_cast<float>(v.x + v.width), o.y, o.z);
    if (vertical) {
        a = Vector3(o.x, static_cast<float>(v.y), o.z);
        b = Vector3(o.x, static_cast<float>(v.y + v.height), o.z);
    }
    Vector3 wa, wb;
    g.Unproject(wa, a);
    g.Unproject(wb, b);
    return wb - wa;
}

}  // namespace

void draw_screen_grid(GfxD3D& g, const Viewport& v) {
    if (!ScreenGridOn || v.width <= 0 || v.height <= 0) return;
    // Both spans must be measured before DeviceSpace replaces the transforms they depend on.
    const float worldW = span_at_origin(g, v, false).Length();
    const float worldH = span_at_origin(g, v, true).Length();
    // Written as a negated test so that a NaN span is refused too.
    if (!(worldW > 0.0f) || !(worldH > 0.0f)) return;
    const GridSteps steps = screen_grid_steps(worldW, worldH, UnitFactor, GridSizeX, GridSizeY);
    const float sx = steps.x, sy = steps.y;
    // A grid finer than a pixel shows nothing but a filled screen; it is left out.
    if (!(sx >= 2.0f / static_cast<float>(v.width)) || !(sy >= 2.0f / static_cast<float>(v.height))) return;
    DeviceSpace space(g);
    g.ApplyStates();
    if (ScreenGridType == 0) {
        for (float x = 0.0f; x <= 1.0f; x += sx) g.DrawLineXYZ(x, -1, 0, x, 1, 0, GridColour);
        // Starts one step out, since the loop above already drew the centre line.
        for (float x = -sx; x >= -1.0f; x -= sx) g.DrawLineXYZ(x, -1, 0, x, 1, 0, GridColour);
        for (float y = 0.0f; y <= 1.0f; y += sy) g.DrawLineXYZ(-1, y, 0, 1, y, 0, GridColour);
        for (float y = -sy; y >= -1.0f; y -= sy) g.DrawLineXYZ(-1, y, 0, 1, y, 0, GridColour);
    } else {
        g.DrawLineXYZ(-1, -1, 0, 1, -1, 0, GridColour);
        // Ticks are counted from the lower left corner, and the count chooses each tick's length.
        int k = 0;
        for (float x = -1.0f; x <= 1.0f; x += sx, ++k) g.DrawLineXYZ(x, -1, 0, x, -1 + ruler_tick_length(k), 0, GridColour);
        k = 0;
        for (float y = -1.0f; y <= 1.0f; y += sy, ++k) g.DrawLineXYZ(-1, y, 0, -1 + ruler_tick_length(k), y, 0, GridColour);
    }
}

void draw_ground_plane(GfxD3D& g, int clientWidth) {
    Viewport v;
    v.width = clientWidth;
    const Vector3 span = span_at_origin(g, v, false);
    // Twenty cells of a twentieth each make the plane as wide as the span's larger horizontal
    // part: a span of (40, 0, 30) gives s = 2 and lines from -20 to 20. Taking the larger of x and
    // z keeps a size for side views, whose width runs along z.
    const float s = 0.05f * std::max(std::fabs(span.x), std::fabs(span.z));
    if (!(s > 0.0f) || !std::isfinite(s)) return;
    g.PushState(RS_LIGHTING, 0);
    g.PushWorld();
    g.LoadWorldIdentity();
    for (int i = -10; i <= 10; ++i) {
        const float k = static_cast<float>(i) * s;
        g.DrawLineXYZ(k, 0, -10 * s, k, 0, 10 * s, 0xFFFFFFFF);
        g.DrawLineXYZ(-10 * s, 0, k, 10 * s, 0, k, 0xFFFFFFFF);
    }
    g.PopWorld();
    g.PopState(RS_LIGHTING);
}
