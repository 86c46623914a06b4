// The view's mouse: camera drags by their flags with the angle wrap, the drawing tools' rubber
// bands, the light pick's threshold, the pane under the cursor, and the handlers on a view with a
// renderer (orbit, light pick and drag, camera modes).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/appkit/appkit.h"
#include "platform/debugout.h"
#include "studio/resource.h"
#include "studio/studio_mouse.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"
#include "studio_fix.h"

namespace {

namespace appkit = plat::appkit;

using studiotest::near;

TEST(StudioMouse, CameraDragsByTheirFlagsComparedWhole) {
    struct Case {
        const char* what;
        int flags;
        bool fly;
        float dx, dy;
        Vector3 angles, position;  // before
        bool applied;
        Vector3 wantAngles, wantPosition;
    } cases[] = {
        {"orbit: 100 px left lowers the yaw by 30", 2, false, 100, 0, {0, 0, 0}, {0, 0, 0}, true, {0, -30, 0}, {0, 0, 0}},
        {"orbit: pitch from dy", 2, false, 0, -10, {0, 0, 0}, {0, 0, 0}, true, {3, 0, 0}, {0, 0, 0}},
        {"orbit: yaw passing -180 comes in at +180", 2, false, 100, 0, {0, -170, 0}, {0, 0, 0}, true, {0, 160, 0}, {0, 0, 0}},
        {"orbit: yaw passing +180 comes in at -180", 2, false, -100, 0, {0, 170, 0}, {0, 0, 0}, true, {0, -160, 0}, {0, 0, 0}},
        {"track pan (Shift)", 6, false, 10, 4, {0, 0, 0}, {1, 1, 1}, true, {0, 0, 0}, {2, 0.6f, 1}},
        {"track dolly (Ctrl)", 10, false, 0, 5, {0, 0, 0}, {0, 0, 10}, true, {0, 0, 0}, {0, 0, 9}},
        {"fly pan along the world's right and up rows", 6, true, 10, 5, {0, 0, 0}, {0, 0, 0}, true, {0, 0, 0}, {-2, 1, 0}},
        {"fly dolly along the forward row", 10, true, 0, 5, {0, 0, 0}, {0, 0, 0}, true, {0, 0, 0}, {0, 0, -1}},
        {"Shift and Ctrl together (14) do nothing", 14, false, 10, 10, {0, 0, 0}, {1, 2, 3}, false, {0, 0, 0}, {1, 2, 3}},
        {"left with right (3) does nothing", 3, false, 10, 10, {0, 0, 0}, {1, 2, 3}, false, {0, 0, 0}, {1, 2, 3}},
        {"no button: angles are still wrapped", 0, false, 10, 10, {0, 190, -200}, {0, 0, 0}, false, {0, -170, 160}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CameraDrag cam;
        cam.fly = c.fly;
        cam.angles = c.angles;
        cam.position = c.position;
        EXPECT_EQ(camera_drag(c.flags, c.dx, c.dy, cam), c.applied) << c.what;
        EXPECT_TRUE(near(cam.angles, c.wantAngles)) << c.what << ": " << cam.angles.x << " " << cam.angles.y << " "
                                                     << cam.angles.z;
        EXPECT_TRUE(near(cam.position, c.wantPosition)) << c.what << ": " << cam.position.x << " " << cam.position.y
                                                         << " " << cam.position.z;
    }
}

TEST(StudioMouse, BoxCornersAndTheShiftSquare) {
    using Corners = std::array<std::array<int, 2>, 4>;
    struct Case {
        int flags, x, y;
        Corners want;
    } cases[] = {
        {0, 140, 110, {{{100, 100}, {140, 100}, {140, 110}, {100, 110}}}},
        {4, 140, 110, {{{100, 100}, {140, 100}, {140, 140}, {100, 140}}}},  // 40 right, 10 down: 40 by 40
        {4, 60, 110, {{{100, 100}, {60, 100}, {60, 140}, {100, 140}}}},     // the width keeps its sign
        {4, 110, 70, {{{100, 100}, {130, 100}, {130, 70}, {100, 70}}}},     // the taller side wins
        {5, 140, 110, {{{100, 100}, {140, 100}, {140, 110}, {100, 110}}}},  // Shift with a button is not 4
    };
    for (const Case& c : cases) EXPECT_EQ(box_corners(c.flags, 100, 100, c.x, c.y), c.want) << c.flags << " " << c.x;
}

TEST(StudioMouse, PolygonCornersTurnByTheStepFromTheCursorsAngle) {
    const float quarter = 1.5707964f;
    // Corners are truncated, so a corner on an axis may land a pixel short.
    auto at = [](const std::array<int, 2>& p, int x, int y) { return std::abs(p[0] - x) <= 1 && std::abs(p[1] - y) <= 1; };
    auto p = polygon_corners(100, 100, 100, 150, quarter, 3);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(at(p[0], 100, 150));
    EXPECT_TRUE(at(p[1], 50, 100));
    EXPECT_TRUE(at(p[2], 100, 50));
    // Left of the centre the angle turns by half a turn more: the first corner is opposite.
    p = polygon_corners(100, 100, 60, 100, quarter, 1);
    EXPECT_TRUE(at(p[0], 140, 100));
    EXPECT_TRUE(polygon_corners(0, 0, 5, 5, quarter, 0).empty());
}

TEST(StudioMouse, ALightIsHitWithinTheCosineThreshold) {
    const Vector3 start(0, 0, 0), end(0, 0, 100);
    struct Case {
        float degrees;
        bool hit;
    } cases[] = {{0, true}, {5, true}, {8, true}, {8.2f, false}, {10, false}, {90, false}};
    for (const Case& c : cases) {
        const float r = c.degrees * 3.14159265f / 180.0f;
        const Vector3 light(50 * std::sin(r), 0, 50 * std::cos(r));
        EXPECT_EQ(light_ray_hits(light_ray_cosine(start, end, light)), c.hit) << c.degrees;
    }
    // A light at the ray's start has no direction: no hit.
    EXPECT_FALSE(light_ray_hits(light_ray_cosine(start, end, start)));
}

TEST(StudioMouse, PanesAndTheCursorHeldInsideOne) {
    Viewport panes[5];
    const int quarters[4][2] = {{0, 0}, {0, 100}, {200, 0}, {200, 100}};
    for (int i = 0; i < 4; ++i) {
        panes[i + 1].x = quarters[i][0];
        panes[i + 1].y = quarters[i][1];
        panes[i + 1].width = 200;
        panes[i + 1].height = 100;
    }
    EXPECT_EQ(pane_at(panes, 10, 10), 1);
    EXPECT_EQ(pane_at(panes, 10, 150), 2);
    EXPECT_EQ(pane_at(panes, 250, 10), 3);
    EXPECT_EQ(pane_at(panes, 399, 199), 4);
    EXPECT_EQ(pane_at(panes, 400, 10), 0);
    // Pane 2 is the top-left quarter of a 200-pixel-high window: rows 0..99 from the top.
    int x = 300, y = 150;
    clamp_to_pane(panes[2], 200, x, y);
    EXPECT_EQ(x, 199);
    EXPECT_EQ(y, 99);
    x = -5;
    y = -5;
    clamp_to_pane(panes[1], 200, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100);
}

class StudioViewMouse : public studiotest::StudioFiles {
protected:
    void SetUp() override {
        StudioFiles::SetUp();
        view_ = std::make_unique<zqStudioView>();
        view_->Attach(doc_.get(), nullptr, nullptr);
        view_->SetClientSize(400, 300);
        view_->OnSize(0, 400, 300);
        ASSERT_NE(CurrentRenderer, nullptr);
        RevolvingLightList.clear();
    }
    void TearDown() override {
        RevolvingLightList.clear();
        view_.reset();
        doc_.reset();
        StudioFiles::TearDown();
    }
    // The client pixel (y down) where a scene point shows.
    void screen_of(const Vector3& p, int& x, int& y) {
        view_->PreparePick();
        Vector3 s;
        CurrentRenderer->Project(s, p);
        x = static_cast<int>(std::lround(s.x));
        y = view_->ClientHeight() - static_cast<int>(std::lround(s.y));
    }
    std::unique_ptr<zqStudioDoc> doc_ = std::make_unique<zqStudioDoc>();
    std::unique_ptr<zqStudioView> view_;
    // A revolving light added at `at`, as the Lights dialog adds one; its index.
    int revolving_light_at(const Vector3& at) {
        GfxD3D* g = CurrentRenderer;
        const int index = g->AddLight();
        g->SetLightPosition(index, at);
        RevolvingLight record;
        record.index = index;
        RevolvingLightList.push_back(record);
        return index;
    }
};

TEST_F(StudioViewMouse, RightDragOrbitsAndFlags14DoNothing) {
    view_->OnRButtonDown(appkit::MK_RBUTTON, 300, 100);
    view_->OnMouseMove(appkit::MK_RBUTTON, 200, 100);
    EXPECT_NEAR(view_->cameraAngles.y, -30.0f, 1e-4f);
    const Vector3 angles = view_->cameraAngles, camera = view_->cameras[0];
    view_->OnMouseMove(appkit::MK_RBUTTON | appkit::MK_SHIFT | appkit::MK_CONTROL, 100, 50);
    EXPECT_TRUE(near(view_->cameraAngles, angles));
    EXPECT_TRUE(near(view_->cameras[0], camera));
    // Without a renderer a move is ignored altogether.
    delete MainRenderer;
    MainRenderer = CurrentRenderer = nullptr;
    view_->OnMouseMove(appkit::MK_RBUTTON, 0, 0);
    EXPECT_TRUE(near(view_->cameraAngles, angles));
}

TEST_F(StudioViewMouse, AClickOnALightPicksItAndADragMovesItAndItsRecord) {
    GfxD3D* g = CurrentRenderer;
    view_->cameras[0] = Vector3(0, 0, 10);  // the view looks down -z at the model's nose
    view_->cameraAngles = Vector3(0, 0, 0);
    const Vector3 at(0, 0, 0);
    const int index = revolving_light_at(at);
    int x = 0, y = 0;
    screen_of(at, x, y);

    plat::DebugOutputCapture log;
    view_->OnLButtonDown(appkit::MK_LBUTTON, x, y);
    EXPECT_EQ(view_->pickedLight, index);
    EXPECT_NE(log.text().find("Light source / View ray angle cos: "), std::string::npos);
    EXPECT_NE(log.text().find("Light source hit!"), std::string::npos);

    view_->OnMouseMove(appkit::MK_LBUTTON, x + 40, y);
    Vector3 moved;
    g->GetLightPosition(index, moved);
    EXPECT_LT(moved.x - at.x, 0.0f) << "the light follows the cursor to the right, the model's -x seen from the front";
    EXPECT_TRUE(near(RevolvingLightList[0].position, moved));
    int mx = 0, my = 0;
    screen_of(moved, mx, my);
    EXPECT_NEAR(mx, x + 40, 1);
    EXPECT_NEAR(my, y, 1);

    // A light without a record is moved and the miss is logged.
    RevolvingLightList.clear();
    view_->OnMouseMove(appkit::MK_LBUTTON, x + 20, y);
    EXPECT_NE(log.text().find("Error! can't find light in base!"), std::string::npos);

    view_->OnLButtonUp(appkit::MK_LBUTTON, x + 20, y);
    EXPECT_EQ(view_->pickedLight, -1);
    // A click far from the light picks nothing.
    view_->OnLButtonDown(appkit::MK_LBUTTON, 0, 0);
    EXPECT_EQ(view_->pickedLight, -1);
}

TEST_F(StudioViewMouse, CameraModesSwapTheSavedCameraAndFlySetsEveryPaneFree) {
    view_->cameras[0] = Vector3(1, 2, 3);
    view_->cameraAngles = Vector3(10, 20, 0);
    view_->savedPosition = Vector3(7, 8, 9);
    view_->savedAngles = Vector3(0, 45, 0);
    EXPECT_TRUE(view_->OnCommand(ID_CAMERA_TRACK));  // already Track: nothing changes
    EXPECT_TRUE(near(view_->cameras[0], Vector3(1, 2, 3)));
    EXPECT_TRUE(view_->OnCommand(ID_CAMERA_FLY));
    EXPECT_TRUE(view_->flyCamera);
    EXPECT_TRUE(near(view_->cameras[0], Vector3(7, 8, 9)));
    EXPECT_TRUE(near(view_->cameraAngles, Vector3(0, 45, 0)));
    for (int type : view_->viewTypes) EXPECT_EQ(type, 0);
    EXPECT_TRUE(view_->OnCommand(ID_CAMERA_TRACK));
    EXPECT_FALSE(view_->flyCamera);
    EXPECT_TRUE(near(view_->cameras[0], Vector3(1, 2, 3)));
    appkit::CmdUI ui;
    ui.id = ID_CAMERA_TRACK;
    EXPECT_TRUE(view_->OnUpdateCommand(ui));
    EXPECT_TRUE(ui.checked);
}

// A right drag turns the camera and, in Rotate mode, a left drag turns the selection so that the
// side facing the eye follows the mouse: to the right with a drag to the right, down with a drag
// down (the model's nose faces the Free view after a fit; its tail faces the Back view).
TEST_F(StudioViewMouse, DragsTurnTheSideFacingTheEyeWithTheMouse) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    zqModel* ship = doc_->GetModel(0);
    const auto near_side = [&](const Vector3& p, int& x, int& y) {
        ship->Update(0.0f);
        screen_of(ship->worldMatrix.Transform(p), x, y);
    };
    const auto drag = [&](int flags, int dx, int dy) {
        view_->OnMouseMove(0, 200, 150);
        view_->OnMouseMove(flags, 200 + dx, 150 + dy);
    };
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The camera.
    view_->FitCameraToScene();
    near_side(Vector3(0, 0, 1), x0, y0);
    drag(appkit::MK_RBUTTON, 20, 0);
    near_side(Vector3(0, 0, 1), x1, y1);
    EXPECT_GT(x1, x0) << "a drag right turns the camera's near side right";
    drag(appkit::MK_RBUTTON, 0, 20);
    near_side(Vector3(0, 0, 1), x0, y0);
    EXPECT_GT(y0, y1) << "a drag down turns it down";
    // The selection in Rotate mode, seen from the front and from behind.
    for (int type : {0, 6}) {
        const Vector3 side(0, 0, type == 0 ? 1.0f : -1.0f);
        view_->viewTypes[0] = type;
        view_->FitCameraToScene();
        ship->SetRotation(Vector3(0, 0, 0));
        view_->OnCommand(ID_MODE_ROTATE);
        view_->SelectObject(ship, 0);
        near_side(side, x0, y0);
        drag(appkit::MK_LBUTTON, 20, 0);
        near_side(side, x1, y1);
        EXPECT_GT(x1, x0) << ViewPresets[type].name << ": a drag right turns the near side right";
        if (type == 0) {
            drag(appkit::MK_LBUTTON, 0, 20);
            near_side(side, x0, y0);
            EXPECT_GT(y0, y1) << "a drag down turns the nose down";
        }
        view_->OnCommand(ID_MODE_ROTATE);
    }
}

// Angles stay within a turn however long the step: whole turns are dropped first.
TEST(StudioMouse, AnglesAreWrappedWithinATurnWhateverTheirSize) {
    const struct {
        float in, out;
    } cases[] = {{190, -170}, {-200, 160}, {180, 180}, {-180, -180}, {540, 180}, {6000, -120}, {-6000, 120}, {720, 0}};
    for (const auto& c : cases) EXPECT_NEAR(wrap_degrees(c.in), c.out, 1e-3f) << c.in;
}

TEST_F(StudioViewMouse, ARotateDragWithALongStepKeepsTheAnglesWithinATurn) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    zqModel* ship = doc_->GetModel(0);
    view_->FitCameraToScene();
    view_->OnCommand(ID_MODE_ROTATE);
    view_->SelectObject(ship, 0);
    view_->moveStep = 1000.0f;
    for (int i = 0; i < 5; ++i) {
        view_->OnMouseMove(0, 200, 150);
        view_->OnMouseMove(appkit::MK_LBUTTON, 223, 131);
        EXPECT_LE(std::fabs(ship->rotation.x), 180.0f);
        EXPECT_LE(std::fabs(ship->rotation.y), 180.0f);
    }
    view_->OnCommand(ID_MODE_ROTATE);
}

Vector3 origin_of(const zqModel& node) {
    return Vector3(node.worldMatrix.m[12], node.worldMatrix.m[13], node.worldMatrix.m[14]);
}

// Move mode: the node follows the cursor at its depth; in the Front view a drag straight up
// changes its y alone (the depth value's rounding moved it toward the eye and sideways).
TEST_F(StudioViewMouse, AMoveDragKeepsTheNodeUnderTheCursorAndAnUpDragInFrontMovesOnlyY) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    zqModel* ship = doc_->GetModel(0);
    view_->viewTypes[0] = 5;  // Front
    view_->FitCameraToScene();
    view_->OnCommand(ID_MODE_MOVE);
    view_->SelectObject(ship, 0);
    ship->Update(0.0f);
    const Vector3 start = ship->position;
    int x = 0, y = 0;
    screen_of(origin_of(*ship), x, y);
    view_->OnMouseMove(0, x, y);
    for (int step = 1; step <= 6; ++step) view_->OnMouseMove(appkit::MK_LBUTTON, x, y - 9 * step);
    EXPECT_EQ(ship->position.x, start.x);
    EXPECT_EQ(ship->position.z, start.z);
    EXPECT_GT(ship->position.y, start.y);
    int mx = 0, my = 0;
    screen_of(origin_of(*ship), mx, my);
    EXPECT_NEAR(mx, x, 1);
    EXPECT_NEAR(my, y - 54, 1);
    // A slanting drag: the node stays under the cursor.
    view_->OnMouseMove(appkit::MK_LBUTTON, x + 35, y - 80);
    screen_of(origin_of(*ship), mx, my);
    EXPECT_NEAR(mx, x + 35, 1);
    EXPECT_NEAR(my, y - 80, 1);
    EXPECT_EQ(ship->position.z, start.z);
}

// A slanting drag along each axis view's plane leaves the coordinate along the view's depth
// exactly as it was (the camera's axes carry float noise there), on a model away from the origin
// and on a node inside a turned parent.
TEST_F(StudioViewMouse, AMoveDragInAnAxisViewLeavesTheDepthCoordinateExactly) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    zqModel* ship = doc_->GetModel(0);
    const struct {
        const char* what;
        int viewType;
        int depth;  // the coordinate the view looks along
    } cases[] = {{"Front", 5, 2}, {"Back", 6, 2}, {"Top", 1, 1}, {"Bottom", 2, 1}, {"Left", 3, 0}, {"Right", 4, 0}};
    auto at = [](const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ship->SetPosition(Vector3(3.7f, -1.3f, 2.9f));
        ship->SetRotation(Vector3(0, 0, 0));
        ship->Update(0.0f);
        view_->viewTypes[0] = c.viewType;
        view_->FitCameraToScene();
        view_->selectionMode = 2;
        view_->SelectObject(ship, 0);
        const Vector3 start = ship->position;
        int x = 0, y = 0;
        screen_of(origin_of(*ship), x, y);
        view_->OnMouseMove(0, x, y);
        for (int step = 1; step <= 5; ++step) view_->OnMouseMove(appkit::MK_LBUTTON, x + 7 * step, y - 11 * step);
        EXPECT_EQ(at(ship->position, c.depth), at(start, c.depth));
        EXPECT_GT((ship->position - start).Length(), 0.01f) << "the drag moved it";
    }
    // A node of a model turned a quarter about y: its position is in the turned parent's space,
    // whose x and z an up drag in the Front view does not touch.
    ModelWriterNode root = studiotest::box_node("hull");
    ModelWriterNode turret = studiotest::box_node("turret", Vector3(0, 0, 0), Vector3(0.3f, 0.3f, 0.3f));
    turret.pivot.SetTranslation(Vector3(1.25f, 0.5f, -0.75f));
    root.children.push_back(turret);
    testsupport::write_file(dir_ / "turret.3d", write_model(root));
    view_->SelectObject(nullptr, 0);
    doc_->OnNewDocument();
    ASSERT_TRUE(doc_->OnOpenDocument(path("turret.3d")));
    zqModel* hull = doc_->GetModel(0);
    hull->SetRotation(Vector3(0, 90, 0));
    hull->Update(0.0f);
    ASSERT_EQ(hull->GetChildCount(), 1);
    zqModel* node = hull->GetChild(0);
    view_->viewTypes[0] = 5;
    view_->FitCameraToScene();
    view_->selectionMode = 2;
    view_->SelectObject(node, 0);
    ASSERT_EQ(view_->selectedNode, node);
    const Vector3 before = node->position;
    int x = 0, y = 0;
    screen_of(origin_of(*node), x, y);
    view_->OnMouseMove(0, x, y);
    view_->OnMouseMove(appkit::MK_LBUTTON, x, y - 30);
    EXPECT_EQ(node->position.x, before.x);
    EXPECT_EQ(node->position.z, before.z);
    EXPECT_GT(node->position.y, before.y);
}

// The other things a drag takes again from the screen keep the depth of an axis view exactly too:
// a light dragged straight up in the Front view, and a loaded instance following the mouse
// straight up and dropped there (its place goes into a saved group).
TEST_F(StudioViewMouse, ALightAndAPlacedInstanceDraggedUpInFrontKeepTheirDepthExactly) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    view_->viewTypes[0] = 5;
    view_->FitCameraToScene();
    GfxD3D* g = CurrentRenderer;
    const Vector3 at(0.37f, -0.21f, 0.29f);
    const int index = revolving_light_at(at);
    int x = 0, y = 0;
    screen_of(at, x, y);
    view_->OnLButtonDown(appkit::MK_LBUTTON, x, y);
    ASSERT_EQ(view_->pickedLight, index);
    for (int step = 1; step <= 5; ++step) view_->OnMouseMove(appkit::MK_LBUTTON, x, y - 13 * step);
    Vector3 moved;
    g->GetLightPosition(index, moved);
    EXPECT_EQ(moved.z, at.z);
    EXPECT_GT(moved.y, at.y + 0.01f);
    view_->OnLButtonUp(0, x, y - 65);

    // An instance waiting to be placed: Space picks up the selected model, which then follows.
    zqModel* ship = doc_->GetModel(0);
    ship->SetPosition(Vector3(0.13f, -0.07f, 0.31f));
    ship->Update(0.0f);
    view_->SelectObject(ship, 0);
    view_->OnCommand(ID_PICK_UP);
    ASSERT_EQ(view_->placedObject, ship);
    const Vector3 start = ship->position;
    screen_of(start, x, y);
    view_->OnMouseMove(0, x, y);
    for (int step = 1; step <= 5; ++step) view_->OnMouseMove(0, x, y - 9 * step);
    view_->OnLButtonUp(0, x, y - 45);
    EXPECT_EQ(view_->placedObject, nullptr);
    EXPECT_EQ(ship->position.z, start.z);
    EXPECT_GT(ship->position.y, start.y + 0.01f);
}

TEST(StudioMouse, AxisNoiseIsDroppedAndRealPartsKept) {
    const struct {
        Vector3 move, want;
    } cases[] = {
        {{1.5f, 2.0f, -5.6e-6f}, {1.5f, 2.0f, 0.0f}},
        {{3e-9f, -0.25f, 0.0f}, {0.0f, -0.25f, 0.0f}},
        {{0.1f, 0.1f, 0.001f}, {0.1f, 0.1f, 0.001f}},  // a slant of half a degree is kept
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{1e-7f, 0.0f, 0.0f}, {1e-7f, 0.0f, 0.0f}},  // a tiny move alone is still a move
    };
    for (const auto& c : cases) {
        const Vector3 got = without_axis_noise(c.move);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.z, c.want.z);
    }
}

TEST_F(StudioViewMouse, SplitViewMakesThePaneUnderTheCursorActive) {
    EXPECT_TRUE(view_->OnCommand(ID_SPLIT_VIEW));
    EXPECT_EQ(view_->activePane, 1);
    view_->OnMouseMove(0, 300, 50);  // top right: pane 4 (x from 200, y up from 150)
    EXPECT_EQ(view_->activePane, 4);
    view_->OnMouseMove(0, 10, 290);  // bottom left
    EXPECT_EQ(view_->activePane, 1);
}

}  // namespace
