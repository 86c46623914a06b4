// The view's camera commands: split and linked views, projection, view types and their angles,
// the camera keys, clip planes and move step, window resolution, the orbit, the second display,
// the view-type pop-up, and the view's 10 ms timer.
#include <algorithm>
#include <cmath>

#include "platform/appkit/appkit.h"
#include "platform/clock.h"
#include "studio/ViewDialogs.h"
#include "studio/command_table.h"
#include "studio/resource.h"
#include "studio/studio_camera.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

// Turns menu and key commands into changes of the view's camera state, and moves that state on
// with time. CameraCommand changes the fields and in most cases redraws, while UpdateCameraCommand
// answers for the same ids with check marks and enabled states, so a command added to one belongs
// in the other too. TimerTick works apart from the commands: it sets the scene time, then the
// lights, then the orbit angle, and leaves the drawing to others. Both work on the orbit settings
// held by CameraOrbit() and on the OrbitOn flag.
float SceneTime = 0.0f;

namespace {

// View type numbers, which also index ViewPresets.
constexpr int kFree = 0, kIsometric = 7;

// Returns a reference, so callers change the vector through it. Any axis other than 0 or 1 gives
// z, so a "no axis" value has to be caught before the call.
float& component(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// A case that breaks reaches the shared redraw at the end; one that returns true is handled
// without it, such as a cancelled dialog. False leaves the command to other handlers.
bool zqStudioView::CameraCommand(int id) {
    if (const int type = view_type_of_command(id); type >= 0) {
        viewTypes[activePane] = type;
        // Comes before the fit because a mode change swaps the camera with the saved one; the fit
        // must work on the camera that will be drawn.
        SetCameraMode(false);
        FitCameraToScene();
        RenderFrame();
        return true;
    }
    if (const int type = second_type_of_command(id); type >= 0) {
        viewTypes[5] = type;
        SetCameraMode(false);
        FitCameraToScene();
        RenderFrame();
        return true;
    }
    // Bound before the switch, so it stays on the slot that was active when the command came in,
    // even if the case changes linkViews.
    Vector3& camera = ActiveCamera();
    switch (id) {
    case ID_LINK_VIEWS:
        linkViews = !linkViews;
        // Unlinking starts every viewport from the shared camera, so no picture jumps. Linking
        // again copies nothing: slot 0 simply takes over, and the other slots are overwritten at
        // the next unlinking.
        if (!linkViews)
            for (int i = 1; i < 6; ++i) cameras[i] = cameras[0];
        break;
    case ID_PARALLEL:
        parallel = !parallel;
        LayoutViewports();  // the projection is part of the viewport records
        break;
    case ID_VIEW_TYPE_MENU:
        if (!MouseInside()) return true;
        TrackPopupMenu(studio_view_type_popup(), prevMouseX, prevMouseY);
        return true;
    case ID_ISO_ANGLES: {
        const int type = viewTypes[activePane];
        if (type != kFree && type != kIsometric) return true;
        // Free edits the view's own angles, but Isometric edits the global preset, so every pane
        // showing that type changes with it. Only x and y are written back; z keeps its value.
        Vector3& angles = type == kFree ? cameraAngles : ViewPresets[type].angles;
        IsoAnglesDialog dialog;
        dialog.x = angles.x;
        dialog.y = angles.y;
        if (dialog.DoModal() != appkit::kIdOk) return true;
        angles.x = dialog.x;
        angles.y = dialog.y;
        break;
    }
    case ID_ROTATION_ANGLE: {
        const int axis = rotation_angle_axis(viewTypes[activePane]);
        // A negative axis means the type has no angle to set. Without this check component() would
        // take it for z.
        if (axis < 0) return true;
        RotationAngleDialog dialog;
        float& angle = component(ViewPresets[viewTypes[activePane]].angles, axis);
        dialog.angle = angle;
        if (dialog.DoModal() != appkit::kIdOk) return true;
        angle = dialog.angle;
        break;
    }
    // Clears only the sideways and vertical offset; the distance in z stays.
    case ID_MODEL_RESET:
        camera.x = 0.0f;
        camera.y = 0.0f;
        break;
    case ID_CAMERA_FORWARD:
    case ID_CAMERA_BACK: {
        const float sign = id == ID_CAMERA_FORWARD ? -1.0f : 1.0f;
        if (!flyCamera) {
            // With a step of 1, forward takes z from 10 to 9 and back takes it to 11.
            camera.z += sign * moveStep;
        } else if (CurrentRenderer) {
            Matrix4 world;
            CurrentRenderer->GetWorld(world);
            // Fly mode moves along the direction held in elements 2, 6 and 10 of the renderer's
            // current world matrix. The vector is not normalised, so any scale in that matrix also
            // scales the step.
            camera = camera + Vector3(world.m[2], world.m[6], world.m[10]) * (sign * moveStep);
        }
        break;
    }
    // Pan steps are the product of both settings: 0.2 x 1.0 = 0.2 units at the start values.
    case ID_PAN_LEFT: camera.x += movementSpeed * moveStep; break;
    case ID_PAN_RIGHT: camera.x -= movementSpeed * moveStep; break;
    case ID_PAN_UP: camera.y -= movementSpeed * moveStep; break;
    case ID_PAN_DOWN: camera.y += movementSpeed * moveStep; break;
    case ID_TURN_UP: cameraAngles.y += moveStep; break;
    case ID_TURN_DOWN: cameraAngles.y -= moveStep; break;
    case ID_TURN_LEFT: cameraAngles.x += rotationSpeed; break;
    case ID_TURN_RIGHT: cameraAngles.x -= rotationSpeed; break;
    case ID_MOVE_STEP_UP: moveStep = move_step_up(moveStep); break;
    case ID_MOVE_STEP_DOWN: moveStep = move_step_down(moveStep); break;
    case ID_SET_MOVE_STEP: {
        MoveStepDialog dialog(*this);
        dialog.DoModal();
        break;
    }
    // The clip-plane commands reach the viewport records but draw nothing themselves.
    case ID_NEAR_UP: SetClipPlanes(near_clip_up(nearClip, farClip), farClip); return true;
    case ID_NEAR_DOWN: SetClipPlanes(near_clip_down(nearClip), farClip); return true;
    case ID_FAR_UP: SetClipPlanes(nearClip, far_clip_up(farClip)); return true;
    // The steps that bring the planes towards each other, near up and far down, are also given the
    // other plane; the opposite steps need only their own.
    case ID_FAR_DOWN: SetClipPlanes(nearClip, far_clip_down(farClip, nearClip)); return true;
    case ID_SET_CLIP_PLANES: {
        ClipPlanesDialog dialog(*this);
        // The fields go through SetClipPlanes even though they are its own values, because that
        // call enforces the range and rebuilds the viewport records.
        if (dialog.DoModal() == appkit::kIdOk) SetClipPlanes(nearClip, farClip);
        return true;
    }
    case ID_CAMERA_MODE_TOGGLE: SetCameraMode(!flyCamera); return true;
    case ID_RES_320: SetResolution(id, 320, 240); return true;
    case ID_RES_640: SetResolution(id, 640, 480); return true;
    case ID_RES_800: SetResolution(id, 800, 600); return true;
    case ID_RES_1024: SetResolution(id, 1024, 768); return true;
    case ID_ORBIT:
        // OK with speed 0 switches the orbit off; a negative speed counts as on.
        if (CameraOrbit().DoModal() == appkit::kIdOk) OrbitOn = CameraOrbit().speed != 0.0f;
        return true;
    case ID_DUAL_HEAD: ToggleDualHead(); break;
    // The value dialogs of the display settings and the length unit.
    case ID_DEPTH_BUFFER:
        if (depthBuffer.DoModal() == appkit::kIdOk && CurrentRenderer) CurrentRenderer->SetState(RS_ZENABLE, depthBuffer.mode);
        break;
    case ID_SET_OPACITY: {
        OpacityDialog dialog;
        dialog.opacity = ModelOpacity;
        dialog.blend = GridworkBlend;
        if (dialog.DoModal() != appkit::kIdOk) return true;
        ModelOpacity = dialog.opacity;
        GridworkBlend = dialog.blend;
        break;
    }
    case ID_UNITS_METERS:
    case ID_UNITS_FEET:
    case ID_UNITS_MILES: {
        // Letter and factor change as a pair. The menu marks are set here because
        // UpdateCameraCommand leaves the checked state of these items alone.
        UnitName = id == ID_UNITS_METERS ? "M" : id == ID_UNITS_FEET ? "F" : "L";
        UnitFactor = id == ID_UNITS_METERS ? 1.0f : id == ID_UNITS_FEET ? 3.1f : 0.000621f;
        if (appkit::App* app = appkit::App::Current(); app && app->MainFrame())
            for (int item : {ID_UNITS_METERS, ID_UNITS_FEET, ID_UNITS_MILES}) app->MainFrame()->CheckMenuItem(item, item == id);
        return true;
    }
    default: return false;
    }
    RenderFrame();
    return true;
}

bool zqStudioView::UpdateCameraCommand(appkit::CmdUI& ui) {
    if (const int type = view_type_of_command(ui.id); type >= 0) {
        ui.checked = viewTypes[activePane] == type;
        return true;
    }
    if (const int type = second_type_of_command(ui.id); type >= 0) {
        ui.checked = viewTypes[5] == type;
        // A view type for the second display can be chosen only while its renderer exists.
        ui.enabled = SecondRenderer != nullptr;
        return true;
    }
    switch (ui.id) {
    case ID_LINK_VIEWS: ui.checked = linkViews; return true;
    case ID_PARALLEL: ui.checked = parallel; return true;
    case ID_VIEW_TYPE_MENU: ui.enabled = MouseInside(); return true;
    case ID_ISO_ANGLES: ui.enabled = viewTypes[activePane] == kFree || viewTypes[activePane] == kIsometric; return true;
    case ID_ROTATION_ANGLE: ui.enabled = rotation_angle_axis(viewTypes[activePane]) >= 0; return true;
    case ID_ORBIT: ui.checked = OrbitOn; return true;
    case ID_DUAL_HEAD:
        ui.enabled = MainRenderer && MainRenderer->HasSecondaryDriver();
        ui.checked = SecondRenderer != nullptr;
        return true;
    case ID_MODEL_RESET:
    case ID_CAMERA_FORWARD:
    case ID_CAMERA_BACK:
    case ID_PAN_LEFT:
    case ID_PAN_RIGHT:
    case ID_PAN_UP:
    case ID_PAN_DOWN:
    case ID_TURN_UP:
    case ID_TURN_DOWN:
    case ID_TURN_LEFT:
    case ID_TURN_RIGHT:
    case ID_MOVE_STEP_UP:
    case ID_MOVE_STEP_DOWN:
    case ID_SET_MOVE_STEP:
    case ID_NEAR_UP:
    case ID_NEAR_DOWN:
    case ID_FAR_UP:
    case ID_FAR_DOWN:
    case ID_SET_CLIP_PLANES:
    case ID_CAMERA_MODE_TOGGLE:
    case ID_RES_320:
    case ID_DEPTH_BUFFER:
    case ID_SET_OPACITY:
    case ID_UNITS_METERS:
    case ID_UNITS_FEET:
    case ID_UNITS_MILES: return true;
    case ID_RES_640:
    case ID_RES_800:
    case ID_RES_1024: ui.checked = resolutionChecked == ui.id; return true;
    default: return false;
    }
}

void zqStudioView::SetResolution(int id, int width, int height) {
    // 320 x 240 is stored as 0, so choosing it clears the marks of the other three sizes. The
    // choice is recorded even when there is no window to resize.
    resolutionChecked = id == ID_RES_320 ? 0 : id;
    resolutionWidth = width;
    resolutionHeight = height;
    appkit::App* app = appkit::App::Current();
    if (app && app->MainFrame())
        for (int item : {ID_RES_640, ID_RES_800, ID_RES_1024}) app->MainFrame()->CheckMenuItem(item, item == resolutionChecked);
    plat::Window* window = app ? app->MainWindow() : nullptr;
    if (!window) return;
    // The window's rows above and below the view stay (the menu bar takes the rows it needs at
    // the new width); the view gets the wanted size. Asked twice, as a window manager may adjust
    // the first request.
    for (int pass = 0; pass < 2; ++pass) window->resize_client(width, height + app->ViewTop(width) + app->ViewBottomMargin());
}

void zqStudioView::ToggleDualHead() {
    if (SecondRenderer) {
        delete SecondRenderer;
        SecondRenderer = nullptr;
        // CurrentRenderer may still point at the renderer just deleted, so it goes back to the
        // main one.
        CurrentRenderer = MainRenderer;
        return;
    }
    if (!MainRenderer || !MainRenderer->HasSecondaryDriver()) return;
    // Copied before the second display starts, so that the pointer can be put back where it was
    // even if the members change meanwhile.
    const int mouseX = prevMouseX, mouseY = prevMouseY;
    auto* second = new GfxD3D(true);
    second->mipmaps = MainRenderer->mipmaps;
    second->SetDisplayMode(false, 800, 600, 32, 2, false);
    if (second->Initialize(nullptr, GetWindowHandle()) < 1) {
        delete second;  // the second display could not start: nothing changes
        appkit::MessageBox("The second display could not be started.", "Dual Head View", appkit::MB_ICONERROR);
    } else {
        // Published only after a successful start, so a non-null SecondRenderer means a started
        // one.
        SecondRenderer = second;
    }
    CurrentRenderer = MainRenderer;
    SetCursorPos(mouseX, mouseY);
}

void zqStudioView::OnTimer(int) { TimerTick(plat::clock_ms()); }

bool zqStudioView::TimerIdle(int) { return !OrbitOn && !LightsMoving; }

void zqStudioView::TimerTick(int64_t now) {
    // The first tick sets both times, so scene time and orbit begin with an elapsed time of 0.
    if (firstTick < 0) firstTick = lastTick = now;
    // The subtraction is done in integers and narrowed to float last, which keeps precision with
    // large clock values. A first tick at 5000 and now at 7500 give 2.5 seconds.
    SceneTime = static_cast<float>(static_cast<double>(now - firstTick) * 0.001);
    if (LightsMoving && CurrentRenderer) {
        for (RevolvingLight& light : RevolvingLightList) {
            if (light.speed == 0.0f) continue;
            // Each light counts from its own first turning tick. Its place is worked out from the
            // base position and the total time, so rounding errors do not add up from tick to
            // tick.
            if (light.startTime < 0) light.startTime = now;
            CurrentRenderer->SetLightPosition(light.index,
                                              revolve_position(light.position, light.axis, light.speed, now - light.startTime));
        }
    }
    OrbitDialog& orbit = CameraOrbit();
    if (orbit.speed == 0.0f) OrbitOn = false;
    if (OrbitOn) {
        float& angle = component(cameraAngles, std::clamp(orbit.axis, 0, 2));
        // Unlike the lights, the orbit adds to the present angle, so it takes only the time since
        // the last tick.
        angle = orbit_angle(angle, now - lastTick, orbit.speed);
    }
    // Updated on ticks without an orbit too; otherwise switching it on would turn the camera by
    // all the time it had been off.
    lastTick = now;
}
