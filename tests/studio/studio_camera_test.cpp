// Cameras, viewports and view types: the view transform of each view type for the Track and Fly
// cameras, the viewport records split and parallel, the camera keys and their limits, linked views,
// the angle dialogs' enabling, the orbit and the revolving lights on the view's timer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/appkit/appkit_dialogs.h"
#include "studio/ViewDialogs.h"
#include "studio/resource.h"
#include "studio/studio_camera.h"
#include "studio_fix.h"

namespace {

namespace appkit = plat::appkit;
using studiotest::near;

class StudioCamera : public studiotest::StudioApp {
protected:
    void SetUp() override {
        StudioApp::SetUp();
        OrbitOn = false;
        LightsMoving = false;
        CameraOrbit().axis = 1;
        CameraOrbit().speed = 0.0f;
        for (int i = 0; i < 8; ++i) saved_[i] = ViewPresets[i].angles;
    }
    void TearDown() override {
        for (int i = 0; i < 8; ++i) ViewPresets[i].angles = saved_[i];
        OrbitOn = false;
        LightsMoving = false;
        RevolvingLightList.clear();
        StudioApp::TearDown();
    }
    // The view matrix the view sets for viewport 0.
    Matrix4 view_matrix() {
        view()->drawnViewport = 0;
        view()->SetCameraView();
        Matrix4 m;
        CurrentRenderer->GetView(m);
        return m;
    }
    bool run(int id) { return view()->OnCommand(id); }
    Vector3 saved_[8];
};

// A direction through the view matrix (no translation): where a world axis points in view space.
Vector3 direction(const Matrix4& m, const Vector3& d) {
    return m.Transform(d) - m.Transform(Vector3(0, 0, 0));
}

struct TypeCase {
    int type;
    Vector3 depthAxis;  // the world axis along which the view looks (either way)
};

TEST_F(StudioCamera, EachAxisViewLooksAlongItsAxisInTrackAndFly) {
    const TypeCase cases[] = {
        {1, Vector3(0, 1, 0)}, {2, Vector3(0, 1, 0)}, {3, Vector3(1, 0, 0)},
        {4, Vector3(1, 0, 0)}, {5, Vector3(0, 0, 1)}, {6, Vector3(0, 0, 1)},
    };
    for (bool fly : {false, true}) {
        for (const TypeCase& c : cases) {
            view()->flyCamera = fly;
            view()->viewTypes[0] = c.type;
            view()->cameras[0] = Vector3(1, 2, 30);
            const Vector3 depth = direction(view_matrix(), c.depthAxis);
            EXPECT_NEAR(std::fabs(depth.z), 1.0f, 1e-4f) << ViewPresets[c.type].name << (fly ? " fly" : " track");
        }
    }
}

// The model's axes on the screen of each view type: which one points right, which up, which at
// the eye (view space: x right, y up, z away from the eye). A mirrored view gets one of them the
// wrong way round; a view from the wrong side gets the last.
TEST_F(StudioCamera, EachViewTypeShowsItsSideOfTheModelTheRightWayRound) {
    struct Case {
        int type;
        Vector3 right, up, towardEye;
    } const cases[] = {
        {1, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},     // Top: from above, the nose up the screen
        {2, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},   // Bottom: from below, turned over about x
        {3, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},   // Left: from the model's left (-x)
        {4, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},     // Right: from its right (+x)
        {5, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // Front: facing the nose, its right wing on the left
        {6, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},    // Back: behind it, its right wing on the right
        {0, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // Free without angles: the Front view
    };
    view()->cameraAngles = Vector3(0, 0, 0);
    for (bool fly : {false, true}) {
        for (const Case& c : cases) {
            if (fly && c.type != 0) continue;  // Fly shows the Free view only
            view()->flyCamera = fly;
            view()->viewTypes[0] = c.type;
            view()->cameras[0] = Vector3(1, 2, 30);
            const Matrix4 m = view_matrix();
            const std::string what = std::string(ViewPresets[c.type].name) + (fly ? " fly" : " track");
            EXPECT_TRUE(near(direction(m, c.right), Vector3(1, 0, 0))) << what << " right";
            EXPECT_TRUE(near(direction(m, c.up), Vector3(0, 1, 0))) << what << " up";
            EXPECT_TRUE(near(direction(m, c.towardEye), Vector3(0, 0, -1))) << what << " toward the eye";
        }
    }
    // Isometric: from above, in front and to the right, the model's up still upwards.
    view()->flyCamera = false;
    view()->viewTypes[0] = 7;
    const Matrix4 iso = view_matrix();
    for (const Vector3& axis : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)})
        EXPECT_LT(direction(iso, axis).z, -0.3f) << axis.x << axis.y << axis.z;
    EXPECT_GT(direction(iso, Vector3(0, 1, 0)).y, 0.3f);
    // No angles of any type turn a view into a mirror: the turn keeps its handedness.
    for (bool fly : {false, true})
        for (int type = 0; type < 8; ++type)
            for (const Vector3& a : {Vector3(10, 20, 30), Vector3(-75, 140, -20), Vector3(90, -90, 180)}) {
                view()->flyCamera = fly;
                view()->viewTypes[0] = type;
                view()->cameraAngles = a;
                const Matrix4 m = view_matrix();
                const Vector3 x = direction(m, Vector3(1, 0, 0)), y = direction(m, Vector3(0, 1, 0)),
                              z = direction(m, Vector3(0, 0, 1));
                EXPECT_NEAR(x.Cross(y).Dot(z), 1.0f, 1e-4f) << type << (fly ? " fly" : " track");
            }
}

TEST_F(StudioCamera, TheInPlaneAngleOfAnAxisViewTurnsTheScreenButNotTheDepth) {
    view()->viewTypes[0] = 1;  // Top
    view()->cameras[0] = Vector3(0, 0, 10);
    const Vector3 before = direction(view_matrix(), Vector3(1, 0, 0));
    ViewPresets[1].angles.y += 30.0f;
    const Matrix4 turned = view_matrix();
    EXPECT_NEAR(std::fabs(direction(turned, Vector3(0, 1, 0)).z), 1.0f, 1e-4f);  // still looks down y
    const Vector3 after = direction(turned, Vector3(1, 0, 0));
    EXPECT_NEAR(before.x * after.x + before.y * after.y, std::cos(30.0f * 0.017453292f), 1e-4f);
}

TEST_F(StudioCamera, FreeUsesTheCameraAnglesAndFlyPutsTheCameraAtTheViewOrigin) {
    view()->viewTypes[0] = 0;
    view()->cameraAngles = Vector3(0, 0, 0);
    view()->cameras[0] = Vector3(0, 0, 10);
    const Matrix4 front = view_matrix();
    view()->viewTypes[0] = 5;
    EXPECT_TRUE(front == view_matrix());  // Free with no angles is the Front view
    view()->viewTypes[0] = 0;
    view()->cameraAngles = Vector3(0, 90, 0);
    EXPECT_NEAR(std::fabs(direction(view_matrix(), Vector3(1, 0, 0)).z), 1.0f, 1e-4f);
    // Fly: the camera's own place is the eye.
    view()->flyCamera = true;
    for (const Vector3& c : {Vector3(3, -4, 12), Vector3(-7, 1, 0.5f)}) {
        view()->cameras[0] = c;
        EXPECT_TRUE(near(view_matrix().Transform(c), Vector3(0, 0, 0), 1e-3f));
    }
}

TEST_F(StudioCamera, ViewportsSplitIntoQuartersAndParallelTakesTheOrthographicWidth) {
    view()->SetClientSize(641, 481);
    view()->OnSize(0, 641, 481);
    struct {
        int i, x, y, w, h;
    } const rects[] = {{0, 0, 0, 641, 481}, {1, 0, 0, 320, 240}, {2, 0, 240, 320, 240}, {3, 320, 0, 320, 240},
                       {4, 320, 240, 320, 240}, {5, 0, 0, 800, 600}};
    for (const auto& r : rects) {
        const Viewport& v = view()->viewports[r.i];
        EXPECT_EQ(v.x, r.x) << r.i;
        EXPECT_EQ(v.y, r.y) << r.i;
        EXPECT_EQ(v.width, r.w) << r.i;
        EXPECT_EQ(v.height, r.h) << r.i;
        EXPECT_EQ(v.orthographic, 0);
        EXPECT_FLOAT_EQ(v.fov, 60.0f);
    }
    // Parallel projection: each viewport's width is 2 z tan 30 of its camera (camera 0 while linked).
    view()->cameras[0] = Vector3(0, 0, 10);
    view()->cameras[3] = Vector3(0, 0, 20);
    run(ID_PARALLEL);
    EXPECT_TRUE(view()->parallel);
    EXPECT_NEAR(view()->viewports[3].fov, 11.547f, 1e-3f);
    EXPECT_EQ(view()->viewports[3].orthographic, 1);
    view()->linkViews = false;
    view()->LayoutViewports();
    EXPECT_NEAR(view()->viewports[3].fov, 23.094f, 1e-3f);
    run(ID_PARALLEL);
    EXPECT_EQ(view()->viewports[3].orthographic, 0);
}

TEST_F(StudioCamera, SplitViewMakesQuarterOneActiveAndViewTypesActOnTheActivePane) {
    run(ID_SPLIT_VIEW);
    EXPECT_TRUE(view()->split);
    EXPECT_EQ(view()->activePane, 1);
    run(ID_VIEW_TYPE_FIRST + 2);  // Alt+F3: Bottom
    EXPECT_EQ(view()->viewTypes[1], 2);
    EXPECT_EQ(view()->viewTypes[2], 0);  // the other panes keep theirs
    for (int type = 0; type < 8; ++type) {
        appkit::CmdUI ui{ID_VIEW_TYPE_FIRST + type};
        view()->OnUpdateCommand(ui);
        EXPECT_EQ(ui.checked, type == 2) << type;
    }
    EXPECT_FALSE(view()->flyCamera);  // a view type takes the Track camera
    // The second display's types are greyed without a second display.
    appkit::CmdUI second{ID_SECOND_TYPE_FIRST};
    view()->OnUpdateCommand(second);
    EXPECT_FALSE(second.enabled);
    appkit::CmdUI dual{ID_DUAL_HEAD};
    view()->OnUpdateCommand(dual);
    EXPECT_FALSE(dual.enabled);
}

TEST_F(StudioCamera, IsoAnglesAndRotationAngleAreEnabledByViewType) {
    for (int type = 0; type < 8; ++type) {
        view()->viewTypes[0] = type;
        appkit::CmdUI iso{ID_ISO_ANGLES}, rotation{ID_ROTATION_ANGLE};
        view()->OnUpdateCommand(iso);
        view()->OnUpdateCommand(rotation);
        const bool free = type == 0 || type == 7;
        EXPECT_EQ(iso.enabled, free) << type;
        EXPECT_EQ(rotation.enabled, !free) << type;
    }
    EXPECT_EQ(rotation_angle_axis(1), 1);
    EXPECT_EQ(rotation_angle_axis(4), 0);
    EXPECT_EQ(rotation_angle_axis(6), 2);
}

TEST_F(StudioCamera, TheAngleDialogsShowAndStoreTheActiveTypesAngles) {
    // Isometric: the table entry; 4 significant digits shown.
    view()->viewTypes[0] = 7;
    std::string shownX;
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        shownX = d.GetItemText(IsoAnglesDialog::kX);
        d.SetItemText(IsoAnglesDialog::kX, "30");
        d.SetItemText(IsoAnglesDialog::kY, " -12.5 ");
        d.Click(appkit::kIdOk);
    });
    ViewPresets[7].angles.x = 33.33333f;
    run(ID_ISO_ANGLES);
    EXPECT_EQ(shownX, "33.33");
    EXPECT_FLOAT_EQ(ViewPresets[7].angles.x, 30.0f);
    EXPECT_FLOAT_EQ(ViewPresets[7].angles.y, -12.5f);
    // Front: the z angle of the table entry.
    view()->viewTypes[0] = 5;
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        EXPECT_EQ(d.Title(), "Roatation Angle");
        d.SetItemText(RotationAngleDialog::kAngle, "90");
        d.Click(appkit::kIdOk);
    });
    run(ID_ROTATION_ANGLE);
    EXPECT_FLOAT_EQ(ViewPresets[5].angles.z, 90.0f);
    EXPECT_FLOAT_EQ(ViewPresets[5].angles.x, 0.0f);
}

// Every number dialog refuses what is not a finite number in its range, saying which, and stays
// open (here then cancelled); the view keeps its values.
TEST_F(StudioCamera, TheNumberDialogsRefuseWhatIsNoNumberInTheirRange) {
    struct Case {
        int command, viewType, field;
        const char* text;
        const char* said;
    } const cases[] = {
        {ID_SET_MOVE_STEP, 0, MoveStepDialog::kStep, "nan", "Please enter a number."},
        {ID_SET_MOVE_STEP, 0, MoveStepDialog::kStep, "1e39", "Please enter a number."},
        {ID_SET_MOVE_STEP, 0, MoveStepDialog::kStep, "inf", "Please enter a number."},
        {ID_SET_MOVE_STEP, 0, MoveStepDialog::kStep, "2x", "Please enter a number."},
        {ID_SET_MOVE_STEP, 0, MoveStepDialog::kStep, "", "Please enter a number."},
        {ID_SET_MOVE_STEP, 0, MoveStepDialog::kStep, "1000000", "Please enter a number from 0.01 to 1000."},
        {ID_SET_MOVE_STEP, 0, MoveStepDialog::kStep, "0", "Please enter a number from 0.01 to 1000."},
        {ID_SET_MOVE_STEP, 0, MoveStepDialog::kStep, "-1", "Please enter a number from 0.01 to 1000."},
        {ID_ISO_ANGLES, 7, IsoAnglesDialog::kX, "abc", "Please enter a number."},
        {ID_ISO_ANGLES, 7, IsoAnglesDialog::kY, "nan", "Please enter a number."},
        {ID_ISO_ANGLES, 0, IsoAnglesDialog::kX, "400", "Please enter a number from -360 to 360."},
        {ID_ROTATION_ANGLE, 1, RotationAngleDialog::kAngle, "-inf", "Please enter a number."},
        {ID_ROTATION_ANGLE, 1, RotationAngleDialog::kAngle, "1e7", "Please enter a number from -360 to 360."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        view()->viewTypes[0] = c.viewType;
        view()->moveStep = 2.5f;
        view()->cameraAngles = Vector3(10, 20, 0);
        ViewPresets[7].angles = Vector3(45, 45, 0);
        ViewPresets[1].angles = Vector3(90, 0, 0);
        std::vector<std::string> messages;
        const appkit::MessageHandler old = appkit::SetMessageHandler([&](const std::string& text, const std::string&, int) {
            messages.push_back(text);
            return appkit::IDOK;
        });
        bool open = false;
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            d.SetItemText(c.field, c.text);
            d.Click(appkit::kIdOk);
            d.RunPending();
            open = d.IsOpen();
        });
        run(c.command);
        appkit::SetMessageHandler(old);
        EXPECT_EQ(messages, std::vector<std::string>{c.said});
        EXPECT_TRUE(open);
        EXPECT_FLOAT_EQ(view()->moveStep, 2.5f);
        EXPECT_TRUE(near(view()->cameraAngles, Vector3(10, 20, 0)));
        EXPECT_TRUE(near(ViewPresets[7].angles, Vector3(45, 45, 0)));
        EXPECT_TRUE(near(ViewPresets[1].angles, Vector3(90, 0, 0)));
    }
}

TEST_F(StudioCamera, KeyStepsAndTheirLimits) {
    struct Case {
        int id;
        float step, nearClip, farClip;
        float wantStep, wantNear, wantFar;
    } const cases[] = {
        {ID_MOVE_STEP_UP, 9.9f, 1, 100, 10.0f, 1, 100},
        {ID_MOVE_STEP_UP, 10.0f, 1, 100, 0.1f, 1, 100},  // the sum passes 10
        {ID_MOVE_STEP_UP, 1.0f, 1, 100, 1.1f, 1, 100},
        {ID_MOVE_STEP_DOWN, 0.15f, 1, 100, 0.1f, 1, 100},
        {ID_MOVE_STEP_DOWN, 0.5f, 1, 100, 0.4f, 1, 100},
        {ID_NEAR_UP, 1, 0.5f, 100, 1, 0.51f, 100},
        {ID_NEAR_UP, 1, 99.995f, 100, 1, 99.995f, 100},  // would reach the far plane: stays
        {ID_NEAR_DOWN, 1, 0.005f, 100, 1, 0.001f, 100},  // would pass the floor: stops at it
        {ID_NEAR_DOWN, 1, 0.01f, 100, 1, 0.001f, 100},
        {ID_NEAR_DOWN, 1, 0.001f, 100, 1, 0.001f, 100},  // at the floor: stays
        {ID_NEAR_DOWN, 1, 0.5f, 100, 1, 0.49f, 100},
        {ID_FAR_UP, 1, 1, 100, 1, 1, 110},
        {ID_FAR_UP, 1, 1, 999995, 1, 1, 1000000},  // stops at the ceiling
        {ID_FAR_UP, 1, 1, 1000000, 1, 1, 1000000},
        {ID_FAR_DOWN, 1, 1, 100, 1, 1, 90},
        {ID_FAR_DOWN, 1, 10, 20, 1, 10, 20},  // would reach the near plane: stays
        {ID_FAR_DOWN, 1, 10, 15, 1, 10, 15},  // would pass it: stays
    };
    for (const Case& c : cases) {
        view()->moveStep = c.step;
        view()->nearClip = c.nearClip;
        view()->farClip = c.farClip;
        run(c.id);
        EXPECT_NEAR(view()->moveStep, c.wantStep, 1e-5f) << c.id << " " << c.step;
        EXPECT_NEAR(view()->nearClip, c.wantNear, 1e-5f) << c.id << " " << c.nearClip;
        EXPECT_NEAR(view()->farClip, c.wantFar, 1e-5f) << c.id << " " << c.farClip;
        if (c.id == ID_MOVE_STEP_UP || c.id == ID_MOVE_STEP_DOWN) continue;
        EXPECT_NEAR(view()->viewports[0].near, c.wantNear, 1e-5f);  // the viewports take the planes
        EXPECT_NEAR(view()->viewports[0].far, c.wantFar, 1e-5f);
    }
}

// Every way to the clip planes keeps them within the one range the dialog takes: ten presses of
// Ctrl+Shift+N from 0.1 stop Near at 0.001 (not 1.5e-8), Shift+F stops at 1e6, and Zoom Extents
// (which every view type runs) on a scene too large or too small for the range brings its planes
// within it.
TEST_F(StudioCamera, EveryWayToTheClipPlanesKeepsThemInOneRange) {
    view()->nearClip = 0.1f;
    view()->farClip = 20000.0f;
    for (int i = 0; i < 10; ++i) run(ID_NEAR_DOWN);
    EXPECT_EQ(view()->nearClip, kMinNearClip);
    EXPECT_EQ(view()->viewports[0].near, kMinNearClip);
    for (int i = 0; i < 3; ++i) run(ID_NEAR_DOWN);
    EXPECT_EQ(view()->nearClip, kMinNearClip);
    view()->farClip = kMaxFarClip - 25.0f;
    for (int i = 0; i < 5; ++i) run(ID_FAR_UP);
    EXPECT_EQ(view()->farClip, kMaxFarClip);

    const float big = std::numeric_limits<float>::max();
    const struct {
        const char* what;
        float nearIn, farIn, nearOut, farOut;
    } planes[] = {
        {"within: kept", 0.5f, 2000.0f, 0.5f, 2000.0f},
        {"the ends: kept", kMinNearClip, kMaxFarClip, kMinNearClip, kMaxFarClip},
        {"near below the floor", 1.49e-8f, 2000.0f, kMinNearClip, 2000.0f},
        {"near 0", 0.0f, 2000.0f, kMinNearClip, 2000.0f},
        {"near negative", -5.0f, 2000.0f, kMinNearClip, 2000.0f},
        {"far beyond the ceiling", 1.0f, 1.0e9f, 1.0f, kMaxFarClip},
        {"far the largest float", 1.0f, big, 1.0f, kMaxFarClip},
        {"far infinite", 1.0f, std::numeric_limits<float>::infinity(), 1.0f, kMaxFarClip},
        {"not numbers", std::nanf(""), std::nanf(""), kMinNearClip, kMaxFarClip},
        {"near past far", 50.0f, 10.0f, std::nextafter(10.0f, 0.0f), 10.0f},
    };
    for (const auto& p : planes) {
        SCOPED_TRACE(p.what);
        const ClipPlanes c = clip_planes_within(p.nearIn, p.farIn);
        EXPECT_EQ(c.nearClip, p.nearOut);
        EXPECT_EQ(c.farClip, p.farOut);
        EXPECT_TRUE(clip_planes_valid(c.nearClip, c.farClip));
        view()->SetClipPlanes(p.nearIn, p.farIn);
        EXPECT_EQ(view()->nearClip, p.nearOut);
        EXPECT_EQ(view()->viewports[0].far, p.farOut);
    }

    // Zoom Extents of a scene far larger and one far smaller than the range holds.
    for (const float size : {4.0e6f, 1.0e-4f}) {
        SCOPED_TRACE(size);
        ModelWriterNode hull = studiotest::box_node("hull", Vector3(0, 0, 0), Vector3(size, size, size));
        testsupport::write_file(dir_ / "sized.3d", write_model(hull));
        doc()->OnNewDocument();
        ASSERT_TRUE(doc()->OnOpenDocument(path("sized.3d")));
        for (int type = 0; type < 8; ++type) {
            view()->viewTypes[0] = type;
            view()->FitCameraToScene();
            EXPECT_TRUE(clip_planes_valid(view()->nearClip, view()->farClip))
                << type << ": " << view()->nearClip << " " << view()->farClip;
        }
    }
}

TEST_F(StudioCamera, CameraKeysMoveTheActiveCameraAndTurnTheAngles) {
    view()->moveStep = 2.0f;
    view()->movementSpeed = 0.5f;
    view()->rotationSpeed = 0.3f;
    view()->cameras[0] = Vector3(5, 5, 5);
    struct Case {
        int id;
        Vector3 camera, angles;
    } const cases[] = {
        {ID_CAMERA_FORWARD, Vector3(5, 5, 3), Vector3(0, 0, 0)}, {ID_CAMERA_BACK, Vector3(5, 5, 5), Vector3(0, 0, 0)},
        {ID_PAN_LEFT, Vector3(6, 5, 5), Vector3(0, 0, 0)},       {ID_PAN_RIGHT, Vector3(5, 5, 5), Vector3(0, 0, 0)},
        {ID_PAN_UP, Vector3(5, 4, 5), Vector3(0, 0, 0)},         {ID_PAN_DOWN, Vector3(5, 5, 5), Vector3(0, 0, 0)},
        {ID_TURN_UP, Vector3(5, 5, 5), Vector3(0, 2, 0)},        {ID_TURN_DOWN, Vector3(5, 5, 5), Vector3(0, 0, 0)},
        {ID_TURN_LEFT, Vector3(5, 5, 5), Vector3(0.3f, 0, 0)},   {ID_TURN_RIGHT, Vector3(5, 5, 5), Vector3(0, 0, 0)},
        {ID_MODEL_RESET, Vector3(0, 0, 5), Vector3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        run(c.id);
        EXPECT_TRUE(near(view()->cameras[0], c.camera)) << c.id;
        EXPECT_TRUE(near(view()->cameraAngles, c.angles)) << c.id;
    }
}

TEST_F(StudioCamera, LinkedViewsShareOneCameraUntilUnlinkedThenEachKeepsThatPlace) {
    run(ID_SPLIT_VIEW);
    view()->cameras[0] = Vector3(0, 0, 10);
    view()->moveStep = 1.0f;
    view()->activePane = 3;
    run(ID_CAMERA_FORWARD);  // moves the shared camera: every quarter sees it
    EXPECT_FLOAT_EQ(view()->cameras[0].z, 9.0f);
    run(ID_LINK_VIEWS);
    EXPECT_FALSE(view()->linkViews);
    for (int i = 1; i < 6; ++i) EXPECT_TRUE(near(view()->cameras[i], Vector3(0, 0, 9))) << i;
    run(ID_CAMERA_FORWARD);  // now only quarter 3's own camera moves
    EXPECT_FLOAT_EQ(view()->cameras[3].z, 8.0f);
    EXPECT_FLOAT_EQ(view()->cameras[1].z, 9.0f);
}

TEST_F(StudioCamera, TheOrbitTurnsTheAxisAngleBySixPointTwoEightDegreesPerSecondAtSpeedOne) {
    EXPECT_NEAR(orbit_degrees(1000, 1.0f), 6.28318f, 1e-3f);
    EXPECT_NEAR(orbit_degrees(10, 2.0f), 0.125664f, 1e-5f);
    CameraOrbit().axis = 0;
    CameraOrbit().speed = 1.0f;
    OrbitOn = true;
    view()->cameraAngles = Vector3(0, 0, 0);
    view()->TimerTick(5000);
    for (int t = 5010; t <= 6000; t += 10) view()->TimerTick(t);
    EXPECT_NEAR(view()->cameraAngles.x, 6.283f, 1e-2f);
    EXPECT_FLOAT_EQ(view()->cameraAngles.y, 0.0f);
    EXPECT_NEAR(SceneTime, 1.0f, 1e-4f);
    // Speed 0 switches the orbit off at the next tick.
    CameraOrbit().speed = 0.0f;
    view()->TimerTick(6010);
    EXPECT_FALSE(OrbitOn);
}

TEST_F(StudioCamera, TheOrbitDialogSwitchesTheOrbitOnOrOffBySpeed) {
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        EXPECT_EQ(d.RadioChosen(OrbitDialog::kY), 1);  // Y at first
        d.SetRadio(OrbitDialog::kZ, 2);
        d.SetItemText(OrbitDialog::kSpeed, "0.5");
        d.Click(appkit::kIdOk);
    });
    run(ID_ORBIT);
    EXPECT_TRUE(OrbitOn);
    EXPECT_EQ(CameraOrbit().axis, 2);
    appkit::CmdUI ui{ID_ORBIT};
    view()->OnUpdateCommand(ui);
    EXPECT_TRUE(ui.checked);
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        d.SetItemText(OrbitDialog::kSpeed, "0");
        d.Click(appkit::kIdOk);
    });
    run(ID_ORBIT);
    EXPECT_FALSE(OrbitOn);
}

// The value dialogs of the View and Display menus take numbers within a range: a value outside is
// refused with the range, the dialog stays open and the value the view has stays. Within the
// range, up to its ends, the value is taken.
TEST_F(StudioCamera, TheValueDialogsTakeNumbersWithinTheirRange) {
    constexpr int kGridSettings = 32848;  // Display > Grid > Settings
    // The grid dialog lives for the run: what the commands put into it goes back at the end.
    GridDialog& grid = GridSettings();
    const int gridType = grid.type, gridX = grid.sizeX, gridY = grid.sizeY;
    const uint32_t gridColour = grid.colour;
    struct Case {
        int command, field;
        const char* text;
        const char* said;  // "" when the value is taken
        std::function<float()> value;
        float after;
    };
    const auto speed = [] { return CameraOrbit().speed; };
    const auto opacity = [] { return ModelOpacity; };
    const auto blend = [] { return GridworkBlend; };
    const auto sizeX = [] { return static_cast<float>(GridSizeX); };
    const auto sizeY = [] { return static_cast<float>(GridSizeY); };
    const Case cases[] = {
        {ID_ORBIT, OrbitDialog::kSpeed, "1e38", "Please enter a number from -100 to 100.", speed, 0.0f},
        {ID_ORBIT, OrbitDialog::kSpeed, "100.5", "Please enter a number from -100 to 100.", speed, 0.0f},
        {ID_ORBIT, OrbitDialog::kSpeed, "-101", "Please enter a number from -100 to 100.", speed, 0.0f},
        {ID_ORBIT, OrbitDialog::kSpeed, "100", "", speed, 100.0f},
        {ID_ORBIT, OrbitDialog::kSpeed, "-100", "", speed, -100.0f},
        {ID_SET_OPACITY, OpacityDialog::kOpacity, "1.5", "Please enter a number from 0 to 1.", opacity, 1.0f},
        {ID_SET_OPACITY, OpacityDialog::kOpacity, "-0.25", "Please enter a number from 0 to 1.", opacity, 1.0f},
        {ID_SET_OPACITY, OpacityDialog::kOpacity, "0.25", "", opacity, 0.25f},
        {ID_SET_OPACITY, OpacityDialog::kBlend, "2", "Please enter a number from 0 to 1.", blend, 0.0f},
        {ID_SET_OPACITY, OpacityDialog::kBlend, "1", "", blend, 1.0f},
        {kGridSettings, GridDialog::kSizeX, "0", "Please enter an integer from 1 to 10000.", sizeX, 1.0f},
        {kGridSettings, GridDialog::kSizeY, "-3", "Please enter an integer from 1 to 10000.", sizeY, 1.0f},
        {kGridSettings, GridDialog::kSizeY, "10001", "Please enter an integer from 1 to 10000.", sizeY, 1.0f},
        {kGridSettings, GridDialog::kSizeX, "10000", "", sizeX, 10000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CameraOrbit().speed = 0.0f;
        OrbitOn = false;
        ModelOpacity = 1.0f;
        GridworkBlend = 0.0f;
        GridSizeX = GridSizeY = 1;
        std::vector<std::string> messages;
        const appkit::MessageHandler old = appkit::SetMessageHandler([&](const std::string& text, const std::string&, int) {
            messages.push_back(text);
            return appkit::IDOK;
        });
        bool open = false;
        int focus = 0;
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            d.SetItemText(c.field, c.text);
            d.Click(appkit::kIdOk);
            d.RunPending();
            open = d.IsOpen();
            focus = d.Focus();
            if (open) d.PressEscape();
        });
        run(c.command);
        appkit::SetDialogHandler(nullptr);
        appkit::SetMessageHandler(old);
        const bool taken = *c.said == '\0';
        EXPECT_EQ(messages, taken ? std::vector<std::string>{} : std::vector<std::string>{c.said});
        EXPECT_EQ(open, !taken);
        if (!taken) EXPECT_EQ(focus, c.field);
        EXPECT_FLOAT_EQ(c.value(), c.after);
    }
    CameraOrbit().speed = 0.0f;
    OrbitOn = false;
    ModelOpacity = 1.0f;
    GridworkBlend = 0.0f;
    GridSizeX = GridSizeY = 1;
    grid.type = gridType;
    grid.sizeX = gridX;
    grid.sizeY = gridY;
    grid.colour = gridColour;
}

// The orbit keeps its angle within a turn at any speed and for any time between ticks, so a Free
// view never turns into numbers that draw nothing: at the fastest speed for a day, and at a speed
// no dialog gives, the angle stays a finite angle, and once the speed is set back to 0 the view
// matrix is a plain turn again.
TEST_F(StudioCamera, TheOrbitAngleStaysWithinATurnAtAnySpeed) {
    struct Case {
        float speed;
        int64_t step;  // ms between ticks
    } const cases[] = {{100.0f, 10}, {100.0f, 86400000}, {-100.0f, 86400000}, {1.0e38f, 10}, {3.0e38f, 86400000}};
    int64_t now = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        view()->viewTypes[0] = 0;
        view()->cameraAngles = Vector3(10, 20, 0);
        CameraOrbit().axis = 1;
        CameraOrbit().speed = c.speed;
        OrbitOn = true;
        for (int i = 0; i < 20; ++i) view()->TimerTick(now += c.step);
        const float y = view()->cameraAngles.y;
        EXPECT_TRUE(std::isfinite(y));
        EXPECT_LT(std::fabs(y), 360.0f);
        EXPECT_FLOAT_EQ(view()->cameraAngles.x, 10.0f);
        CameraOrbit().speed = 0.0f;
        view()->TimerTick(now += 10);
        EXPECT_FALSE(OrbitOn);
        const Matrix4 m = view_matrix();
        for (int k = 0; k < 16; ++k) EXPECT_TRUE(std::isfinite(m.m[k])) << k;
        // The view looks along a unit direction: the matrix is a turn, not a collapse.
        EXPECT_NEAR(direction(m, Vector3(0, 1, 0)).Length(), 1.0f, 1e-3f);
    }
    // Speed 1 for one second still turns by 6.28 degrees from wherever the angle stands.
    view()->cameraAngles = Vector3(0, 359, 0);
    CameraOrbit().speed = 1.0f;
    OrbitOn = true;
    for (int t = 0; t < 100; ++t) view()->TimerTick(now += 10);
    EXPECT_NEAR(view()->cameraAngles.y, 365.283f - 360.0f, 1e-2f);
}

TEST_F(StudioCamera, ARevolvingLightTurnsAboutItsAxisOnceASecondAtSpeedOne) {
    struct Case {
        int axis;
        int64_t ms;
        Vector3 want;
    } const cases[] = {
        {1, 0, Vector3(0, 0, 5)},   {1, 250, Vector3(5, 0, 0)}, {1, 500, Vector3(0, 0, -5)},
        {1, 1000, Vector3(0, 0, 5)}, {0, 250, Vector3(0, 5, 0)}, {2, 250, Vector3(0, 0, 5)},  // z keeps z
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(revolve_position(Vector3(0, 0, 5), c.axis, 1.0f, c.ms), c.want, 1e-3f)) << c.axis << " " << c.ms;
    EXPECT_TRUE(near(revolve_position(Vector3(3, 7, 4), 1, 1.0f, 250), Vector3(4, 7, -3), 1e-3f));  // y kept

    // On the timer: the first tick starts the light's clock; later ticks move the renderer's light.
    const int light = CurrentRenderer->AddLight();
    RevolvingLight r;
    r.index = light;
    r.speed = 1.0f;
    r.axis = 1;
    r.position = Vector3(0, 0, 5);
    RevolvingLightList = {r};
    LightsMoving = true;
    view()->TimerTick(100);
    view()->TimerTick(350);
    Vector3 p;
    CurrentRenderer->GetLightPosition(light, p);
    EXPECT_TRUE(near(p, Vector3(5, 0, 0), 1e-3f));
}

TEST_F(StudioCamera, ResolutionChecksTheChosenSizeAndAnotherSizeUnchecksIt) {
    run(ID_RES_800);
    auto checked = [&](int id) {
        const appkit::MenuItem* item = frame()->FindMenuItem(id);
        return item && item->checked;
    };
    EXPECT_TRUE(checked(ID_RES_800));
    EXPECT_FALSE(checked(ID_RES_640));
    view()->SetClientSize(800, 600);
    view()->OnSize(0, 800, 600);  // the size asked for keeps the mark
    EXPECT_TRUE(checked(ID_RES_800));
    view()->OnSize(0, 700, 600);
    EXPECT_FALSE(checked(ID_RES_800));
    run(ID_RES_640);
    run(ID_RES_320);  // checks none
    for (int id : {ID_RES_640, ID_RES_800, ID_RES_1024}) EXPECT_FALSE(checked(id)) << id;
}

TEST_F(StudioCamera, TheValueDialogsReadAndWriteTheViewsClipPlanesAndMoveStep) {
    view()->nearClip = 0.25f;
    view()->farClip = 1500.0f;
    std::string shownNear, shownFar;
    // Planes that are not finite numbers with 0.001 <= near < far <= 1e6 (depths the view can
    // tell apart) are refused with a message: the dialog stays open (here then cancelled) and the
    // view keeps its planes.
    struct Planes {
        const char* nearText;
        const char* farText;
    } const refused[] = {{"nan", "1000"}, {"0.5", "-1"},   {"-1", "1000"},     {"0", "1000"},     {"10", "10"},
                         {"20", "10"},    {"0.5", "far"},  {"0.5", "inf"},     {"0.5x", "1000"},  {"", "1000"},
                         {"1e-30", "1e30"}, {"1e-30", "1000"}, {"0.0009", "1000"}, {"0.5", "1000001"}, {"0.5", "1e30"}};
    for (const Planes& p : refused) {
        SCOPED_TRACE(std::string(p.nearText) + " " + p.farText);
        std::vector<std::string> messages;
        const appkit::MessageHandler old = appkit::SetMessageHandler([&](const std::string& text, const std::string&, int) {
            messages.push_back(text);
            return appkit::IDOK;
        });
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            d.SetItemText(ClipPlanesDialog::kNear, p.nearText);
            d.SetItemText(ClipPlanesDialog::kFar, p.farText);
            d.Click(appkit::kIdOk);
        });
        run(ID_SET_CLIP_PLANES);
        appkit::SetMessageHandler(old);
        EXPECT_EQ(messages, std::vector<std::string>{"The clip planes must be numbers with 0.001 <= Near < Far <= "
                                                     "1000000:\nbeyond that the view cannot tell the near side of a "
                                                     "model from its far side."});
        EXPECT_FLOAT_EQ(view()->nearClip, 0.25f);
        EXPECT_FLOAT_EQ(view()->farClip, 1500.0f);
    }
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        shownNear = d.GetItemText(ClipPlanesDialog::kNear);
        shownFar = d.GetItemText(ClipPlanesDialog::kFar);
        d.SetItemText(ClipPlanesDialog::kNear, " 0.5");
        d.SetItemText(ClipPlanesDialog::kFar, "2e3 ");
        d.Click(appkit::kIdOk);
    });
    run(ID_SET_CLIP_PLANES);
    EXPECT_EQ(shownNear, "0.250000");
    EXPECT_EQ(shownFar, "1500.000000");
    EXPECT_FLOAT_EQ(view()->nearClip, 0.5f);
    EXPECT_FLOAT_EQ(view()->farClip, 2000.0f);
    // The ends of the range, and the planes the view starts with as the dialog shows them.
    for (const Planes& p : {Planes{"0.001", "1000000"}, Planes{"0.001000", "20000.000000"}}) {
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            d.SetItemText(ClipPlanesDialog::kNear, p.nearText);
            d.SetItemText(ClipPlanesDialog::kFar, p.farText);
            d.Click(appkit::kIdOk);
        });
        run(ID_SET_CLIP_PLANES);
        EXPECT_FLOAT_EQ(view()->nearClip, 0.001f) << p.farText;
        EXPECT_FLOAT_EQ(view()->farClip, std::stof(p.farText)) << p.farText;
    }
    view()->moveStep = 1.234f;
    std::string shownStep;
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        shownStep = d.GetItemText(MoveStepDialog::kStep);
        d.SetItemText(MoveStepDialog::kStep, "3.5");
        d.Click(appkit::kIdOk);
    });
    run(ID_SET_MOVE_STEP);
    EXPECT_EQ(shownStep, "1.23");
    EXPECT_FLOAT_EQ(view()->moveStep, 3.5f);
    // Cancel keeps the values.
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        d.SetItemText(MoveStepDialog::kStep, "9");
        d.PressEscape();
    });
    run(ID_SET_MOVE_STEP);
    EXPECT_FLOAT_EQ(view()->moveStep, 3.5f);
}

}  // namespace
