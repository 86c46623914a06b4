// The view's mouse: the active pane, the drawing tools' rubber bands, placing, moving and rotating
// models and nodes, camera orbit, pan and dolly, light picking and dragging, and the two camera
// modes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/gfxdebug.h"
#include "studio/studio_mouse.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

void zqStudioView::PreparePick() {
    GfxD3D* g = CurrentRenderer;
    if (!g) return;
    const int vp = split ? activePane : 0;
    drawnViewport = vp;
    g->SetViewport(vp, viewports[vp]);
    g->SelectViewport(vp);
    g->LoadWorldIdentity();
    SetCameraView();
}

void zqStudioView::ViewRay(int x, int y, Vector3& start, Vector3& end) {
    GfxD3D* g = CurrentRenderer;
    if (!g) return;
    PreparePick();
    const float sx = static_cast<float>(x), sy = static_cast<float>(ClientHeight() - y);
    g->Unproject(start, Vector3(sx, sy, 0.0f));
    g->Unproject(end, Vector3(sx, sy, 1.0f));
}

namespace {

// The scene position of a node's origin.
Vector3 node_origin(const zqModel& node) {
    return Vector3(node.worldMatrix.m[12], node.worldMatrix.m[13], node.worldMatrix.m[14]);
}

// A point moved by a scene vector with the float noise of the camera's axes dropped: a
// coordinate the move does not touch (the depth of an axis view) stays exactly as it was.
Vector3 moved_exactly(const Vector3& from, const Vector3& sceneMove) {
    const Vector3 move = without_axis_noise(sceneMove);
    Vector3 p = from;
    if (move.x != 0.0f) p.x += move.x;
    if (move.y != 0.0f) p.y += move.y;
    if (move.z != 0.0f) p.z += move.z;
    return p;
}

// A scene point put under client pixel (x, y) at its screen depth (the view prepared for picking):
// moved along the camera's right and up axes by the size of a pixel at that depth, not taken
// back through the depth value, whose rounding would move it toward or away from the eye.
Vector3 under_cursor(GfxD3D& g, const Vector3& point, int x, int y, int clientHeight) {
    Vector3 s, a, b;
    g.Project(s, point);
    g.Unproject(a, s);
    g.Unproject(b, Vector3(s.x + 1.0f, s.y, s.z));
    const float pixel = (b - a).Length();
    Matrix4 view;
    g.GetView(view);
    Vector3 right(view.m[0], view.m[4], view.m[8]), up(view.m[1], view.m[5], view.m[9]);
    right.Normalize();
    up.Normalize();
    const float dx = static_cast<float>(x) - s.x, dy = static_cast<float>(clientHeight - y) - s.y;
    return moved_exactly(point, right * (dx * pixel) + up * (dy * pixel));
}

// Moves a node's origin by a scene vector (its position is in its parent's space). Coordinates
// the move does not touch are kept as they were, not computed again through the matrices.
void move_node_by(zqModel& node, const Vector3& sceneMove) {
    Vector3 move = sceneMove;
    if (node.parent) {
        const Matrix4& inverse = node.parent->inverseWorld;
        move = inverse.Transform(sceneMove) - inverse.Transform(Vector3(0, 0, 0));
    }
    node.SetPosition(moved_exactly(node.position, move));
    node.Update(0.0f);
}

}  // namespace

void zqStudioView::ToolFollows(int flags, int x, int y) {
    Cursor3D = ToolPointAt(x, y);
    if (DrawingMode == 1) {
        if (!DrawingPoints.empty()) DrawingPoints.back() = Cursor3D;
    } else if (DrawingMode == 2) {
        if (!anchorFixed) {
            anchorX = x;
            anchorY = y;
        }
        DrawingPoints.clear();
        for (const auto& c : box_corners(flags, anchorX, anchorY, x, y)) DrawingPoints.push_back(ToolPointAt(c[0], c[1]));
    } else if (DrawingMode == 3) {
        if (!anchorFixed) {
            anchorX = x;
            anchorY = y;
        }
        const int n = static_cast<int>(DrawingPoints.size());
        DrawingPoints.clear();
        for (const auto& c : polygon_corners(anchorX, anchorY, x, y, polygonStep, n))
            DrawingPoints.push_back(ToolPointAt(c[0], c[1]));
    }
}

void zqStudioView::OnMouseMove(int flags, int x, int y) {
    GfxD3D* g = CurrentRenderer;
    if (!g) return;
    const int h = ClientHeight();
    const bool drawing = DrawingMode >= 1 && DrawingMode <= 3;
    // The pointer left the pixel the keyboard put it on.
    if (x != keyedX || y != keyedY) keyedX = keyedY = -1;
    if (split && !drawing) {
        const int pane = pane_at(viewports, x, h - y);
        if (pane != 0 && pane != activePane) {
            activePane = pane;
            RenderFrame();
        }
    }
    if (editedTag) {
        // The tag follows the pointer's motion along the drawing plane (it was put under the
        // pointer when picked), with the float noise of the plane's depth dropped: a drag
        // straight up in the Front view changes only the points' y.
        const Vector3 from = WorldPointAt(static_cast<float>(prevMouseX), static_cast<float>(prevMouseY));
        const Vector3 to = WorldPointAt(static_cast<float>(x), static_cast<float>(y));
        const Vector3 step = without_axis_noise(to - from);
        for (Vector3& p : DrawingPoints) p = p + step;  // a coordinate the step leaves at 0 stays as it was
        Cursor3D = Cursor3D + step;  // the 3D cursor stays on the tag's centre, for the keys
        RenderFrame();
        prevMouseX = x;
        prevMouseY = y;
        return;
    }
    if (drawing) clamp_to_pane(viewports[split ? activePane : 0], h, x, y);
    if (placedObject) selectionMode = 5;
    if (selectionMode == 0) SetCursor(appkit::CursorShape::Arrow);
    else if (selectionMode == 2 || selectionMode == 5) SetCursor(appkit::CursorShape::SizeAll);
    else if (selectionMode == 3) SetCursor(appkit::CursorShape::Cross);
    const float dx = static_cast<float>(prevMouseX - x), dy = static_cast<float>(prevMouseY - y);

    if (drawing) {
        ToolFollows(flags, x, y);
        RenderFrame();
        prevMouseX = x;
        prevMouseY = y;
        return;
    }

    if (pickedLight >= 0 && flags == appkit::MK_LBUTTON) {
        // Light drag: the light stays at its screen depth under the cursor.
        PreparePick();
        Vector3 p;
        g->GetLightPosition(pickedLight, p);
        p = under_cursor(*g, p, x, y, h);
        g->SetLightPosition(pickedLight, p);
        bool found = false;
        for (RevolvingLight& light : RevolvingLightList)
            if (light.index == pickedLight) {
                light.position = p;
                found = true;
            }
        if (!found) GfxLog.Write("Error! can't find light in base!");
        RenderFrame();
        prevMouseX = x;
        prevMouseY = y;
        return;
    }

    bool applied = false;
    if (selectionMode == 5 && placedObject) {
        PreparePick();
        Vector3 p = placedObject->position;
        if (flags & appkit::MK_CONTROL) {
            Vector3 s;
            g->Project(s, p);
            const float height = h > 0 ? static_cast<float>(h) : 1.0f;
            s.z = std::clamp(s.z + static_cast<float>(y - prevMouseY) * moveStep * 0.01f / height, 0.0f, 1.0f);
            Vector3 deeper;
            g->Unproject(deeper, s);
            p = moved_exactly(p, deeper - p);
        } else {
            p = under_cursor(*g, p, x, y, h);
        }
        placedObject->SetPosition(p);
        placedObject->Update(0.0f);
        applied = true;
    } else if (selectedNode && flags == appkit::MK_LBUTTON && (selectionMode == 2 || selectionMode == 3)) {
        if (selectionMode == 2) {
            // The node keeps under the cursor at its screen depth: it follows the cursor's motion
            // along the camera's right and up axes, by the size of a pixel at that depth (taken
            // through the depth value, whose rounding would otherwise move the node toward or
            // away from the eye and sideways: a vertical drag in the Front view moves only y).
            PreparePick();
            const Vector3 origin = node_origin(*selectedNode);
            Vector3 s, a, b;
            g->Project(s, origin);
            g->Unproject(a, s);
            g->Unproject(b, Vector3(s.x + 1.0f, s.y, s.z));
            const float pixel = (b - a).Length();
            Matrix4 view;
            g->GetView(view);
            Vector3 right(view.m[0], view.m[4], view.m[8]), up(view.m[1], view.m[5], view.m[9]);
            right.Normalize();
            up.Normalize();
            move_node_by(*selectedNode, right * (-dx * pixel) + up * (dy * pixel));
        } else {
            Vector3 r = selectedNode->rotation;
            // A drag down turns the node's nose down; a drag to the right turns its side that
            // faces the eye to the right, in any view.
            // Within a turn, as the camera's angles are.
            r.x = wrap_degrees(r.x - dy * moveStep * rotationSpeed);
            r.y = wrap_degrees(r.y + dx * moveStep * rotationSpeed);
            selectedNode->SetRotation(r);
            selectedNode->Update(0.0f);
        }
        NotePlaced(selectedNode);
        applied = true;
    }
    CameraDrag camera;
    camera.angles = cameraAngles;
    camera.position = cameras[CameraSlot()];
    camera.fly = flyCamera;
    g->GetWorld(camera.world);
    camera.moveStep = moveStep;
    camera.movementSpeed = movementSpeed;
    camera.rotationSpeed = rotationSpeed;
    if (camera_drag(flags, dx, dy, camera)) applied = true;
    cameraAngles = camera.angles;
    cameras[CameraSlot()] = camera.position;
    prevMouseX = x;
    prevMouseY = y;
    if ((applied && !AnimClock.playing) || selectionMode == 5) RenderFrame();
}

namespace {

// The left button went down on a tag being drawn or reshaped: its release is the tool's too (it
// selects nothing, also when the click has just ended the tool).
bool TagToolClick = false;

}  // namespace

void zqStudioView::OnLButtonDown(int flags, int x, int y) {
    (void)flags;
    // A click does what Enter does while drawing or reshaping a tag.
    TagToolClick = DrawingMode != 0 || editedTag;
    if (TagToolClick) {
        prevMouseX = x;
        prevMouseY = y;
        TagEnter();
    }
    GfxD3D* g = CurrentRenderer;
    if (!g) return;
    Vector3 start, end;
    ViewRay(x, y, start, end);
    if (selectionMode != 5 && selectionMode == 2 && selectedNode) {
        Vector3 s;
        g->Project(s, node_origin(*selectedNode));
        const int cx = static_cast<int>(s.x), cy = ClientHeight() - static_cast<int>(s.y);
        SetCursorPos(cx, cy);
        prevMouseX = cx;
        prevMouseY = cy;
    }
    pickedLight = -1;
    for (int n = 0; n < g->GetLightCount(); ++n) {
        const int index = g->GetLightIndex(n);
        Vector3 p;
        g->GetLightPosition(index, p);
        const double cosine = light_ray_cosine(start, end, p);
        char value[64];
        std::snprintf(value, sizeof value, "%f", cosine);
        GfxLog.Write2("Light source / View ray angle cos: ", value);
        if (light_ray_hits(cosine)) {
            GfxLog.Write("Light source hit!");
            pickedLight = index;
        }
    }
}

void zqStudioView::OnLButtonUp(int flags, int x, int y) {
    (void)flags;
    pickedLight = -1;
    const bool toolClick = TagToolClick;
    TagToolClick = false;
    if (toolClick || (DrawingMode >= 1 && DrawingMode <= 3)) return;
    GfxD3D* g = CurrentRenderer;
    if (!g) return;
    zqStudioDoc* doc = GetDocument();
    if (selectionMode == 5 && placedObject) {
        PreparePick();
        placedObject->SetPosition(under_cursor(*g, placedObject->position, x, y, ClientHeight()));
        placedObject->Update(0.0f);
        zqModel* dropped = placedObject;
        PlaceInstance(dropped, ++placedCount);
        SelectObject(dropped, 0);
        OnMouseMove(0, x, y);
        return;
    }
    Vector3 start, end;
    ViewRay(x, y, start, end);
    Matrix4 world, view;
    g->GetWorld(world);
    g->GetView(view);
    Vector3 c = cameras[CameraSlot()] * -1.0f;
    c.TransformInPlace(world);
    c.TransformInPlace(view);
    lookPoint = c;
    if (selectionMode == 4) {
        PlaceInstance(nullptr, 0);
        RenderFrame();
        return;
    }
    SelectObject(nullptr, 0);
    for (int i = 0; doc && i < doc->GetModelCount(); ++i) {
        zqModel* m = doc->GetModel(i);
        if (!m) continue;
        Vector3 hit;
        zqModel* node = m->Pick(hit, start, end);
        if (!node) continue;
        if (selectionMode == 0) node = m;
        SelectObject(node, selectionMode == 0 ? 0 : 1);
        if (node->GetAnimationName(0) == nullptr) node->SetAnimation(-1, 0);
    }
    RenderFrame();
}

void zqStudioView::OnLButtonDblClk(int flags, int x, int y) {
    (void)flags;
    if (!selectedNode) return;
    TrackPopupMenu(NodePopup(), x, y);
}

void zqStudioView::OnRButtonDown(int flags, int x, int y) {
    (void)flags;
    prevMouseX = x;
    prevMouseY = y;
    if (DrawingMode != 0 || editedTag) {
        TagRightButton();
        return;
    }
    // The right button cancels a placement as "D" does.
    if (selectionMode == 5 && placedObject) {
        UnloadSelected();
        selectionMode = 0;
    }
}

void zqStudioView::SetCameraMode(bool fly) {
    if (fly != flyCamera) {
        flyCamera = fly;
        std::swap(cameras[CameraSlot()], savedPosition);
        std::swap(cameraAngles, savedAngles);
        // Fly shows every pane Free; the fit frames the scene as the pane shows it.
        if (fly)
            for (int& type : viewTypes) type = 0;
        const Vector3 c = cameras[CameraSlot()];
        if (c.x == 0.0f && c.y == 0.0f && c.z == 0.0f) FitCameraToScene();
    }
    RenderFrame();
}
