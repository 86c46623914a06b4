// The tactical map over the Null device with scripted keys and mouse: entry, the zoom history,
// the keyboard camera, the mouse pass (clicks, drags, picks per pick mode), the link check,
// the key codes it hands back, the label search and the overlays (grid, surface zones,
// waypoint paths).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../terrain/terrain_fixture.h"
#include "../world/target_list_fixture.h"
#include "controls/controls.h"
#include "controls/popup_menu.h"
#include "core/frame_clock.h"
#include "core/input_state.h"
#include "hud/hud_world.h"
#include "hud/tacops.h"
#include "hud/tacscan.h"
#include "hud/tacops_panels.h"
#include "core/language.h"
#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "player/player.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "hud_fixture.h"
#include "platform/input.h"
#include "regions/order_queue.h"
#include "support/sdl_events.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"

namespace {

using target_fixture::World;

class TacopsTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        world = std::make_unique<World>();
        plat::Input& in = plat::input_devices();
        in.focus_lost();
        in.focus_gained();
        FlightDrawers& d = flight_drawers();
        d = FlightDrawers{};
        d.sunGlowAndDust = [this](Placement&, int) { log.push_back("dust"); };
        d.horizon = [this](uint32_t, uint32_t, Placement&, int, int) { log.push_back("horizon"); };
        d.objectsTick = [](RegionRecord*) {};
        d.regionScene = [this](RegionRecord*, Placement&) { log.push_back("scene"); };
        d.effects = [this] { log.push_back("effects"); };
        MouseX = 320, MouseY = 240, MouseButtons = 0;
        order_queues_reset();
        TacopsDisplay = 0x7F;
        TacOpsRegion = nullptr;
        tacops_start_local();
        ASSERT_EQ(TacOpsRegion, &world->region);
        tacops_enter(1);  // the camera of an earlier test does not carry over
        Frame();
        log.clear();
    }
    void TearDown() override {
        MouseButtons = 0;
        if (TacOpsRegion) tacops_close();
        TacOpsRegion = nullptr;
        TacOpsOrderRegion = nullptr;
        TacOpsSelected = nullptr;
        TacOpsPickMode = 0;
        TacOpsCraftSlot = 0;
        TacOpsLabelCount = 0;
        ViewState = 0;
        order_queues_reset();
        plat::input_devices().focus_lost();
        plat::input_devices().focus_gained();
        flight_drawers() = FlightDrawers{};
        tacops_viewport_free();
        world.reset();
        HudTest::TearDown();
    }
    // One frame of the map as the flight loop runs it: the drawing (hot spots, menus, the copy of
    // the pointer), then the keys with the mouse pass (through a key code 0).
    void Frame(int32_t ms = 20) {
        tacops_draw(ms);
        tacops_key(0);
    }
    // The pointer as the map's last frame copied it, for a mouse pass run alone.
    static void Pointer(int x, int y, int buttons) {
        MouseX = TacOpsMouseX = x, MouseY = TacOpsMouseY = y;
        MouseButtons = TacOpsMouseButtons = buttons;
    }
    // The mouse at (x, y) with these buttons for one frame.
    void Mouse(int x, int y, int buttons) {
        MouseX = x, MouseY = y, MouseButtons = buttons;
        Frame();
    }
    static void Key(bool down, SDL_Scancode sc) { plat::input_devices().handle_event(testsupport::sdl_key(down, sc)); }

    std::unique_ptr<World> world;
    std::vector<std::string> log;
};

// Drawing inside a scene, as a frame draws: the queued texts stay in the queue (where a test reads
// them) until the scene ends.
struct InScene {
    explicit InScene(GfxD3D& g) : gfx(g) { gfx.BeginScene(); }
    ~InScene() { gfx.EndScene(); }
    GfxD3D& gfx;
};

TEST_F(TacopsTest, EntryShowsThePlayersRegionFromStraightAbove) {
    EXPECT_EQ(ViewState, 32);
    // The one listed object, the player craft without a radius, is framed as a pick frames it.
    EXPECT_EQ(TacOpsZoom, kTacopsZoomMin);
    EXPECT_EQ(CameraYaw, 0u);
    EXPECT_EQ(CameraPitch, kTacopsStraightDown);
    EXPECT_EQ(CameraRoll, 0u);
    EXPECT_EQ(TacOpsCentre.x, 0.0);
    EXPECT_EQ(TacOpsTracked, nullptr);
    EXPECT_EQ(tacops_history_size(), 0);
    // Straight down (to the sine table's precision): the eye stands zoom above the centre.
    EXPECT_NEAR(CameraPlacement.position.z, TacOpsZoom, TacOpsZoom * 1e-4);
    Vector3d forward;
    vec3d_mul_matrix_t(forward, Vector3d{0, 0, 1}, CameraPlacement.rot);
    EXPECT_NEAR(forward.z, -1.0, 1e-4) << "the view looks down the world's z axis";
    // The screen centre lies over the centre.
    int sx, sy;
    ASSERT_TRUE(tacops_project(Vector3d{0, 0, 0}, sx, sy));
    EXPECT_EQ(sx, 320);
    EXPECT_EQ(sy, 240);
    // The frame drew the map, not the cockpit: dust, the scene and the effects.
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"dust", "scene", "effects"}));
    // Closing hands the screen back.
    tacops_close();
    EXPECT_EQ(TacOpsRegion, nullptr);
}

TEST_F(TacopsTest, ZoomInAndOutWalkTheHistoryThenDoubleThenReset) {
    TacOpsZoom = 1000.0f;
    TacOpsCentre = Vector3d{0, 0, 7.25};
    TacOpsCursorPoint = Vector3d{100, 50, 99};
    tacops_zoom_in();
    EXPECT_EQ(TacOpsZoom, 500.0f);
    EXPECT_EQ(TacOpsCentre.x, 100.0);
    EXPECT_EQ(TacOpsCentre.y, 50.0);
    EXPECT_EQ(TacOpsCentre.z, 7.25) << "the centre keeps its height";
    TacOpsCursorPoint = Vector3d{-40, 0, 0};
    tacops_zoom_in();
    EXPECT_EQ(TacOpsZoom, 250.0f);
    EXPECT_EQ(tacops_history_size(), 2);
    // Out: the pops stop at the first zoom above the current one.
    tacops_zoom_out();
    EXPECT_EQ(TacOpsZoom, 500.0f);
    EXPECT_EQ(TacOpsCentre.x, 100.0);
    tacops_zoom_out();
    EXPECT_EQ(TacOpsZoom, 1000.0f);
    EXPECT_EQ(TacOpsCentre.x, 0.0);
    EXPECT_EQ(tacops_history_size(), 0);
    // An empty history doubles, until 2^30; one more resets the camera to the region centre.
    tacops_zoom_out();
    EXPECT_EQ(TacOpsZoom, 2000.0f);
    TacOpsZoom = kTacopsZoomMax;
    TacOpsCentre = Vector3d{5, 5, 5};
    CameraYaw = 123;
    tacops_zoom_out();
    EXPECT_EQ(TacOpsCentre.x, 0.0);
    EXPECT_EQ(CameraYaw, 0u);
    // Zoom in at the floor only holds it there.
    TacOpsZoom = 1.5f;
    tacops_zoom_in();
    EXPECT_EQ(TacOpsZoom, 1.5f);
    EXPECT_EQ(tacops_history_size(), 0);
}

TEST_F(TacopsTest, HistoryKeepsOneNodePerTrackedObjectAndForgetsLeavers) {
    DynamicObject& a = world->add(target_fixture::kCraft, {100, 0, 0});
    TacOpsTracked = &a;
    tacops_zoom_set(100.0f);
    tacops_zoom_set(50.0f);
    EXPECT_EQ(tacops_history_size(), 1) << "the same tracked object is pushed once";
    TacOpsTracked = nullptr;
    tacops_zoom_set(25.0f);
    EXPECT_EQ(tacops_history_size(), 2);
    TacOpsSelected = &a;
    TacOpsTracked = &a;
    tacops_view_forget(&a);
    EXPECT_EQ(TacOpsSelected, nullptr);
    EXPECT_EQ(TacOpsTracked, nullptr);
    EXPECT_EQ(tacops_history_size(), 1);
}

TEST_F(TacopsTest, NumpadTurnsZoomsAndShiftPans) {
    struct Case {
        SDL_Scancode key;
        int angle;  // 0 yaw, 1 pitch, 2 roll
        int sign;
    } const turns[] = {
        {SDL_SCANCODE_KP_6, 0, 1}, {SDL_SCANCODE_KP_4, 0, -1}, {SDL_SCANCODE_KP_2, 1, 1},
        {SDL_SCANCODE_KP_8, 1, -1}, {SDL_SCANCODE_KP_0, 2, 1}, {SDL_SCANCODE_KP_PERIOD, 2, -1},
    };
    for (const Case& c : turns) {
        Angle* angles[3] = {&CameraYaw, &CameraPitch, &CameraRoll};
        const Angle before = *angles[c.angle];
        Key(true, c.key);
        tacops_keyboard_camera(100);
        Key(false, c.key);
        EXPECT_EQ(static_cast<Angle>(*angles[c.angle] - before), static_cast<Angle>(c.sign * 100 * 10 * 65536))
            << c.key;
    }
    // Zoom factors: -1, +1, +5, -5 per second.
    struct Zoom {
        SDL_Scancode key;
        float after;
    } const zooms[] = {{SDL_SCANCODE_KP_1, 900.0f}, {SDL_SCANCODE_KP_7, 1100.0f}, {SDL_SCANCODE_KP_9, 1500.0f},
                       {SDL_SCANCODE_KP_3, 500.0f}};
    for (const Zoom& z : zooms) {
        TacOpsZoom = 1000.0f;
        Key(true, z.key);
        tacops_keyboard_camera(100);
        Key(false, z.key);
        EXPECT_NEAR(TacOpsZoom, z.after, 0.01) << z.key;
    }
    // A very long frame would drive the zoom negative: the floor brings it back.
    Key(true, SDL_SCANCODE_KP_1);
    tacops_keyboard_camera(2500);
    Key(false, SDL_SCANCODE_KP_1);
    EXPECT_EQ(TacOpsZoom, kTacopsZoomMin);
    // Shift pans along the screen axes instead of turning.
    CameraYaw = 0, CameraPitch = kTacopsStraightDown, CameraRoll = 0;
    TacOpsZoom = 65536.0f;
    TacOpsCentre = Vector3d{};
    tacops_camera_build();
    Vector3d screen_right;
    vec3d_mul_matrix_t(screen_right, Vector3d{1, 0, 0}, CameraPlacement.rot);
    Key(true, SDL_SCANCODE_LSHIFT);
    Key(true, SDL_SCANCODE_KP_6);
    tacops_keyboard_camera(10);
    Key(false, SDL_SCANCODE_KP_6);
    Key(false, SDL_SCANCODE_LSHIFT);
    const double s = 10.0 * 10 * 65536;
    EXPECT_NEAR(TacOpsCentre.x, screen_right.x * s, 1e-3);
    EXPECT_NEAR(TacOpsCentre.y, screen_right.y * s, 1e-3);
    EXPECT_EQ(CameraYaw, 0u) << "shift keeps the angles";
    // Numpad 5 resets the camera to the first view.
    world->player->position = Vector3d{400, 300, 0};
    tacops_enter(1);
    const float first = TacOpsZoom;
    CameraYaw = 77;
    TacOpsZoom = 5000.0f;
    TacOpsCentre = Vector3d{9, 9, 9};
    Key(true, SDL_SCANCODE_KP_5);
    tacops_keyboard_camera(10);
    Key(false, SDL_SCANCODE_KP_5);
    EXPECT_EQ(CameraYaw, 0u);
    EXPECT_EQ(TacOpsZoom, first);
    EXPECT_EQ(TacOpsCentre.x, 400.0);
    world->player->position = Vector3d{};
}

TEST_F(TacopsTest, EscTwiceFromAPickModeLeaves) {
    TacOpsPickMode = 5;
    EXPECT_EQ(tacops_key(1), 0);
    EXPECT_EQ(TacOpsPickMode, 1);
    EXPECT_EQ(TacOpsRegion, &world->region);
    EXPECT_EQ(tacops_key(1), 0);
    EXPECT_EQ(TacOpsRegion, nullptr);
}

TEST_F(TacopsTest, KeyCodesTheMapDoesNotHandleComeBackUnchanged) {
    for (int code : {2, 11, 16, 30, 44, 58, 69, 87, 110, 203, 230, 246, 300}) {
        EXPECT_EQ(tacops_key(code), code) << code;
        ASSERT_EQ(TacOpsRegion, &world->region) << code;
    }
    // Handled ones: the display flags flip and the map stays open.
    const uint32_t flags = TacopsDisplay;
    EXPECT_EQ(tacops_key(28), 0);
    EXPECT_EQ(tacops_key(57), 0);
    EXPECT_EQ(TacopsDisplay, flags ^ 0x003u);
    for (int code : {75, 76, 218, 68, 221}) EXPECT_EQ(tacops_key(code), 0) << code;
    EXPECT_EQ(TacOpsRegion, &world->region);
    // The leave request closes at the next key handling.
    TacOpsLeaveRequest = 1;
    EXPECT_EQ(tacops_key(0), 0);
    EXPECT_EQ(TacOpsRegion, nullptr);
    EXPECT_EQ(TacOpsLeaveRequest, 0);
}

TEST_F(TacopsTest, LeftClickZoomsInAroundThePointerAndADragPans) {
    TacOpsZoom = 100000.0f;
    Frame();
    // Click without moving: zoom in around the pointer.
    Mouse(400, 240, 1);
    Mouse(400, 240, 0);
    EXPECT_FLOAT_EQ(TacOpsZoom, 50000.0f);
    EXPECT_GT(std::fabs(TacOpsCentre.x) + std::fabs(TacOpsCentre.y), 1000.0) << "the centre moved to the pointer";
    const Vector3d clicked = TacOpsCentre;
    // Drag: the grabbed point follows the pointer, the zoom stays.
    Frame();
    Mouse(320, 240, 1);
    const Vector3d grabbed = TacOpsCursorPoint;
    Mouse(360, 200, 1);
    Mouse(360, 200, 0);
    EXPECT_FLOAT_EQ(TacOpsZoom, 50000.0f);
    EXPECT_NE(TacOpsCentre.x, clicked.x);
    Frame();
    EXPECT_NEAR(TacOpsCursorPoint.x, grabbed.x, 1.0) << "the grabbed point stays under the mouse";
    EXPECT_NEAR(TacOpsCursorPoint.y, grabbed.y, 1.0);
}

// A press on a panel button (MENU: x 1..61, y 466..478 of the 640 x 480 reference) is the
// button's alone: a click or a held press opens the panel, and the map neither zooms on the
// release nor lets go of the object it follows. Beside the button a click still zooms.
TEST_F(TacopsTest, APressOnAPanelButtonIsTheButtonsAlone) {
    DynamicObject& a = world->add(target_fixture::kCraft, {1000, 0, 0});
    for (int held : {1, 4}) {  // frames the button stays down
        SCOPED_TRACE(held);
        TacOpsMenuState = 0;
        TacOpsZoom = 100000.0f;
        TacOpsTracked = &a;
        Mouse(30, 472, 0);
        for (int i = 0; i < held; ++i) Mouse(30, 472, 1);
        Mouse(30, 472, 0);
        Frame();
        EXPECT_EQ(TacOpsMenuState, 1) << "MENU opens the panel";
        EXPECT_FLOAT_EQ(TacOpsZoom, 100000.0f) << "the map zoomed under the button";
        EXPECT_EQ(TacOpsTracked, &a) << "the map let go of the object it follows";
        EXPECT_EQ(TacOpsCentre.x, 1000.0);
    }
    // A quick click whose press and release both reach the game between the map's drawing and
    // its keys, as the flight loop runs them (pump, drawing with the hot spots, keys with the map's
    // mouse pass): the map's pass sees the press first and must leave it for the hot spots.
    TacOpsMenuState = 0;
    mouse_buttons_clear();
    Mouse(30, 472, 0);
    mouse_button_event(1, true, 0);
    mouse_button_event(1, false, 0);
    tacops_key(0);
    for (int i = 0; i < 3; ++i) {
        mouse_buttons_look();
        tacops_draw(20);
        tacops_key(0);
    }
    EXPECT_EQ(TacOpsMenuState, 1) << "the hot spots never saw the quick click";
    EXPECT_FLOAT_EQ(TacOpsZoom, 100000.0f);
    mouse_buttons_clear();
    TacOpsMenuState = 0;
    TacOpsTracked = nullptr;
    Frame();
    Mouse(400, 240, 1);  // beside the craft at the centre
    Mouse(400, 240, 0);
    EXPECT_FLOAT_EQ(TacOpsZoom, 50000.0f);
}

TEST_F(TacopsTest, RightClickLeavesModeOneElseZoomsOut) {
    struct Case {
        int mode;
        float zoom_after;
    } const cases[] = {{1, 1000.0f}, {0, 2000.0f}, {2, 2000.0f}, {5, 2000.0f}};
    for (const Case& c : cases) {
        TacOpsZoom = 1000.0f;
        Frame();
        TacOpsPickMode = c.mode;
        Mouse(300, 200, 2);
        TacOpsPickMode = c.mode;  // the pass of the press may have moved the waypoint, not the mode
        Mouse(300, 200, 0);
        EXPECT_FLOAT_EQ(TacOpsZoom, c.zoom_after) << "mode " << c.mode;
        EXPECT_EQ(TacOpsPickMode, 0) << "mode " << c.mode;
    }
    // A right drag turns the camera instead: half the screen width is half a turn.
    TacOpsZoom = 1000.0f;
    Frame();
    CameraYaw = 0;
    Mouse(100, 200, 2);
    Mouse(100 + 639 / 2, 200, 2);
    Mouse(100 + 639 / 2, 200, 0);
    EXPECT_FLOAT_EQ(TacOpsZoom, 1000.0f);
    EXPECT_NEAR(static_cast<double>(CameraYaw), 2147483648.0, 65536.0 * 200);
}

TEST_F(TacopsTest, TheCursorPointIsTheWorldPointUnderTheMouseWhenTilted) {
    TacOpsZoom = 5000.0f;
    TacOpsCentre = Vector3d{1000, -2000, 300};
    CameraYaw = 0x10000000u, CameraPitch = 0xD0000000u, CameraRoll = 0;
    tacops_camera_build();
    Pointer(320, 240, 0);
    tacops_mouse_pass();
    // (the rotation is as orthogonal as the sine table makes it: within 1/200 of the distance;
    // a point left off by the camera distance would lie 5000 away)
    EXPECT_NEAR(TacOpsCursorPoint.x, 1000, 25);
    EXPECT_NEAR(TacOpsCursorPoint.y, -2000, 25);
    EXPECT_NEAR(TacOpsCursorPoint.z, 300, 25);
    // Off centre the point projects back under the mouse.
    Pointer(500, 100, 0);
    tacops_mouse_pass();
    int sx, sy;
    ASSERT_TRUE(tacops_project(TacOpsCursorPoint, sx, sy));
    EXPECT_NEAR(sx, 500, 1);
    EXPECT_NEAR(sy, 100, 1);
}

TEST_F(TacopsTest, LinkLossShowsOneNoiseFrameAndResets) {
    RegionRecord far;
    region_record_clear(far);
    TacOpsRegion = &far;
    TacOpsZoom = 1234.0f;
    TacOpsSelected = PlayerCraft;
    log.clear();
    dev().clear_record();
    tacops_draw(20);
    EXPECT_TRUE(log.empty()) << "no map was drawn";
    int scenes = 0;
    for (const auto& c : dev().calls()) scenes += c.op == "BeginScene";
    EXPECT_EQ(scenes, 1) << "one frame of noise";
    EXPECT_EQ(TacOpsRegion, &world->region);
    EXPECT_EQ(TacOpsZoom, kTacopsZoomMin) << "the first view of the player's region";
    EXPECT_EQ(TacOpsSelected, nullptr);
    // The next frame shows the map again.
    tacops_draw(20);
    EXPECT_EQ(log, (std::vector<std::string>{"dust", "scene", "effects"}));
    // A region opened by an order keeps its link.
    TacOpsRegion = TacOpsOrderRegion = &far;
    log.clear();
    tacops_draw(20);
    EXPECT_EQ(TacOpsRegion, &far);
    EXPECT_FALSE(log.empty());
}

// The view the map keeps while it is closed belongs to its region: opened again there it comes
// back; opened after a jump it is the new region's first view, on what is listed there.
TEST_F(TacopsTest, AfterAJumpTheMapOpensOnTheNewRegionsFirstView) {
    TacOpsZoom = 5000.0f;
    TacOpsCentre = Vector3d{1000, 2000, 0};
    tacops_close();
    tacops_start_local();
    EXPECT_EQ(TacOpsZoom, 5000.0f) << "the same region: the view kept";
    EXPECT_EQ(TacOpsCentre.x, 1000.0);
    tacops_close();

    RegionRecord other;
    region_record_clear(other);
    other.name = "OTHERZ";
    FleetCraftRecord& craft = *world->player;
    world->region.objects = nullptr;
    world->tail = nullptr;
    craft.next = nullptr;
    craft.region = &other;
    other.objects = &craft;
    craft.position = craft.placement.position = Vector3d{5000, 6000, 0};
    tacops_start_local();
    EXPECT_EQ(TacOpsRegion, &other);
    EXPECT_EQ(TacOpsCentre.x, 5000.0) << "on the craft, the one object listed there";
    EXPECT_EQ(TacOpsCentre.y, 6000.0);
    EXPECT_EQ(TacOpsZoom, kTacopsZoomMin);
    tacops_close();
    other.objects = nullptr;
    craft.region = &world->region;
    world->region.objects = world->tail = &craft;
}

// Labels: a fixture of target-list objects and labels at known screen points.
TEST_F(TacopsTest, LabelSearchMatchesWithinTenPixelsAndUnitesBoxes) {
    DynamicObject& a = world->add(target_fixture::kCraft, {1000, 0, 0});
    DynamicObject& b = world->add(target_fixture::kCraft, {-500, 200, 50});
    a.radius = 20, b.radius = 5;
    TargetEntry* e = target_list_entries();
    e[0] = TargetEntry{&a, 10, a.position};
    e[1] = TargetEntry{&b, 10, b.position};
    target_list_count() = 2;
    TacOpsLabelCount = 0;
    tacops_label_add(100, 100, 0, 0, 0, 0, 0, 0);
    tacops_label_add(109, 100, 1, 0, 0, 0, 0, 0);
    Vector3d lo, hi;
    int n = 0;
    // 9 px from the second, 0 from the first: both match, the nearer wins.
    EXPECT_EQ(tacops_label_search(100, 100, lo, hi, n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(lo.x, -505.0);
    EXPECT_EQ(hi.x, 1020.0);
    EXPECT_EQ(lo.z, -20.0);
    EXPECT_EQ(hi.z, 55.0);
    // 10 px from the first does not match.
    EXPECT_EQ(tacops_label_search(110, 100, lo, hi, n), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(tacops_labels()[0].match, 0);
    EXPECT_EQ(tacops_labels()[1].match, 1);
    // Ties go to the first.
    EXPECT_EQ(tacops_label_search(104, 103, lo, hi, n), 0);
    tacops_labels()[1].x = 104;
    tacops_labels()[0].x = 104;
    EXPECT_EQ(tacops_label_search(104, 100, lo, hi, n), 0);
    EXPECT_EQ(tacops_label_search(300, 300, lo, hi, n), -1);
    EXPECT_EQ(n, 0);
    // The table holds 1024 labels.
    TacOpsLabelCount = kTacopsLabelMax - 1;
    EXPECT_NE(tacops_label_add(0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(tacops_label_add(0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(TacOpsLabelCount, kTacopsLabelMax);
    TacOpsLabelCount = 0;
}

TEST_F(TacopsTest, PicksSelectTrackFitAndKeepTheSelectionOnAFollowWaypoint) {
    DynamicObject& a = world->add(target_fixture::kCraft, {1000, 0, 0});
    DynamicObject& b = world->add(target_fixture::kCraft, {3000, 0, 0});
    TargetEntry* e = target_list_entries();
    auto labels = [&](std::vector<std::pair<int, int>> points) {
        e[0] = TargetEntry{&a, 10, a.position};
        e[1] = TargetEntry{&b, 10, b.position};
        target_list_count() = 2;
        TacOpsLabelCount = 0;
        for (size_t i = 0; i < points.size(); ++i)
            tacops_label_add(points[i].first, points[i].second, static_cast<int>(i), 0, 0, 0, 0, 0);
    };
    // One object under the mouse: selected, tracked, zoomed to twice its box.
    TacOpsZoom = 1e6f;
    tacops_camera_build();
    labels({{200, 200}, {400, 400}});
    Pointer(202, 200, 1);
    tacops_mouse_pass();
    EXPECT_EQ(TacOpsSelected, &a);
    EXPECT_EQ(TacOpsTracked, &a);
    EXPECT_FLOAT_EQ(TacOpsZoom, 40.0f);
    EXPECT_EQ(TacOpsCentre.x, 1000.0);
    EXPECT_EQ(TacOpsMouseHold, 1) << "a pick holds the mouse until release";
    Pointer(TacOpsMouseX, TacOpsMouseY, 0);
    tacops_mouse_pass();
    EXPECT_FLOAT_EQ(TacOpsZoom, 40.0f) << "the release of a pick does not zoom";
    // Two objects: fit both, nothing tracked, the camera straight down.
    TacOpsSelected = nullptr;
    TacOpsZoom = 1e6f;
    CameraYaw = 99;
    tacops_camera_build();
    labels({{200, 200}, {205, 200}});
    Pointer(202, 200, 1);
    tacops_mouse_pass();
    EXPECT_EQ(TacOpsSelected, nullptr);
    EXPECT_EQ(TacOpsTracked, nullptr);
    EXPECT_FLOAT_EQ(TacOpsZoom, 2020.0f);
    EXPECT_EQ(TacOpsCentre.x, 2000.0);
    EXPECT_EQ(CameraYaw, 0u);
    Pointer(TacOpsMouseX, TacOpsMouseY, 0);
    tacops_mouse_pass();
    // A waypoint that follows an object: slot and waypoint picked, the selection kept.
    TacOpsSelected = &b;
    OrderQueue* q = order_queue_table() + 5;
    q->kinds[2] = kQueueEntryObject;
    q->targets[2] = &a;
    TacOpsLabelCount = 0;
    tacops_label_add(250, 250, 5, 2, 2, 0, 0, 0);
    Pointer(250, 250, 1);
    tacops_mouse_pass();
    EXPECT_EQ(TacOpsCraftSlot, 5);
    EXPECT_EQ(order_queue_current(q), 2);
    EXPECT_EQ(TacOpsPickMode, 4);
    EXPECT_EQ(TacOpsSelected, &b) << "the selection is not replaced by an unrelated entry";
    EXPECT_EQ(q->targets[2], &a) << "the waypoint waits for the next object pick";
    Pointer(TacOpsMouseX, TacOpsMouseY, 0);
    tacops_mouse_pass();
    // The next object pick chooses what the waypoint follows.
    labels({{300, 300}, {100, 100}});
    Pointer(300, 300, 1);
    tacops_mouse_pass();
    EXPECT_EQ(TacOpsSelected, &a);
    EXPECT_EQ(q->targets[2], &a);
    EXPECT_EQ(q->kinds[2], kQueueEntryObject);
    EXPECT_EQ(TacOpsPickMode, 1);
    Pointer(TacOpsMouseX, TacOpsMouseY, 0);
    tacops_mouse_pass();
    labels({{300, 300}, {100, 100}});
    TacOpsPickMode = 4;
    Pointer(100, 100, 1);
    tacops_mouse_pass();
    EXPECT_EQ(q->targets[2], &b);
    Pointer(TacOpsMouseX, TacOpsMouseY, 0);
    tacops_mouse_pass();
}

// Where the map last drew the label of an object; false when it drew none.
bool label_of(const RegionObject* o, int& x, int& y) {
    const TargetEntry* e = target_list_entries();
    for (int i = 0; i < TacOpsLabelCount; ++i) {
        const TacopsLabel& l = tacops_labels()[i];
        if (l.kind == 0 && l.index >= 0 && l.index < target_list_count() && e[l.index].object == o) {
            x = l.x, y = l.y;
            return true;
        }
    }
    return false;
}

// A zoom-to-fit of a pile frames every label of the pile inside the map area, clear of the
// buttons (MENU, the bottom bar, the right column) and of the target camera while it is shown:
// at the box's largest extent when that already does, else at the least distance that does
// (within a per cent). Piles spread along the map, across it, one far above the rest, a large
// body among craft, with the camera panel shown.
TEST_F(TacopsTest, AZoomToFitFramesEveryLabelOfThePileInsideTheMap) {
    struct Thing {
        Vector3d at;  // from the pile's place, far from the player
        float radius;
    };
    struct Pile {
        const char* what;
        std::vector<Thing> things;
        int32_t display;
        bool part_zoom;  // the box's largest extent already frames it
    };
    const Pile piles[] = {
        {"three craft in a row", {{{0, 0, 0}, 10}, {{2000, 0, 0}, 10}, {{4000, 0, 0}, 10}}, 0x7F, true},
        {"spread across the map", {{{0, -3000, 0}, 10}, {{0, 3000, 0}, 10}, {{100, 0, 0}, 10}}, 0x7F, true},
        {"a carrier of a station's size among craft", {{{0, 0, 0}, 3000}, {{400, 300, 0}, 10}, {{-300, -200, 0}, 10}}, 0x7F, true},
        {"one high above to the side", {{{0, 0, 0}, 10}, {{1000, 0, 1000}, 10}, {{0, 600, 0}, 10}}, 0x7F, false},
        {"one high above, one far across", {{{0, 0, 0}, 10}, {{0, -1500, 1500}, 10}, {{300, 1500, 0}, 10}}, 0x7F, false},
        {"craft above a large body", {{{0, 0, 0}, 5000}, {{4000, 3000, 4500}, 10}, {{4200, 3100, 0}, 10}}, 0x7F, false},
        {"the target camera shown", {{{2000, 1500, 0}, 10}, {{-2000, 1500, 0}, 10}, {{2000, -1500, 0}, 10}, {{-2000, -1500, 0}, 10}}, 0xFF, false},
    };
    const Vector3d place{5000000, 2000000, 0};
    for (const Pile& pile : piles) {
        SCOPED_TRACE(pile.what);
        TacopsDisplay = pile.display;
        std::vector<DynamicObject*> things;
        Vector3d lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
        for (const Thing& t : pile.things) {
            DynamicObject& o = world->add(target_fixture::kCraft, {place.x + t.at.x, place.y + t.at.y, place.z + t.at.z});
            o.radius = t.radius;
            things.push_back(&o);
            lo = Vector3d{std::min(lo.x, o.position.x - t.radius), std::min(lo.y, o.position.y - t.radius),
                          std::min(lo.z, o.position.z - t.radius)};
            hi = Vector3d{std::max(hi.x, o.position.x + t.radius), std::max(hi.y, o.position.y + t.radius),
                          std::max(hi.z, o.position.z + t.radius)};
        }
        const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
        target_list_invalidate();
        // From far out the pile is one spot under the pointer.
        TacOpsCentre = place;
        TacOpsZoom = 4e7f;
        CameraYaw = 0, CameraPitch = kTacopsStraightDown, CameraRoll = 0;
        Frame();
        int mx = 0, my = 0;
        ASSERT_TRUE(label_of(things[0], mx, my)) << TacOpsLabelCount << " labels, " << target_list_count() << " listed";
        for (DynamicObject* o : things) {
            int x, y;
            ASSERT_TRUE(label_of(o, x, y));
            ASSERT_LT((x - mx) * (x - mx) + (y - my) * (y - my), 100) << "piled under the pointer";
        }
        TacOpsPickMode = 0;
        Pointer(mx, my, 0);  // every button up first: the press is a fresh one
        tacops_mouse_pass();
        Pointer(mx, my, 1);
        tacops_mouse_pass();
        Pointer(mx, my, 0);
        tacops_mouse_pass();
        const float zoom = TacOpsZoom;
        ASSERT_NE(zoom, 4e7f) << "the pile was picked";
        EXPECT_EQ(TacOpsTracked, nullptr);
        Frame();
        // Every label of the pile stands inside the map area by the margin, where a press picks it.
        const TacopsMapArea area = tacops_map_area();
        const int m = tacops_fit_margin();
        int cl, cr, ct, cb;
        tacops_camera_rect(cl, cr, ct, cb);
        for (DynamicObject* o : things) {
            int x, y;
            ASSERT_TRUE(label_of(o, x, y)) << "on screen";
            EXPECT_TRUE(x >= area.left + m && x <= area.right - m && y >= area.top + m && y <= area.bottom - m)
                << x << "," << y << " in " << area.left << ".." << area.right << " x " << area.top << ".." << area.bottom;
            EXPECT_FALSE(pile.display & 0x080 && x >= cl && x <= cr && y >= ct && y <= cb) << "under the camera panel";
        }
        EXPECT_LE(area.right, 545) << "clear of the right column";
        EXPECT_LE(area.bottom, 465) << "clear of MENU and the bottom bar";
        EXPECT_GE(area.left, 64);
        if (pile.part_zoom) {
            EXPECT_FLOAT_EQ(zoom, static_cast<float>(extent)) << "the box's largest extent";
        } else {
            // A little nearer, some label would leave the area.
            EXPECT_GT(zoom, static_cast<float>(extent));
            TacOpsZoom = zoom * 0.97f;
            tacops_camera_build();
            bool left_out = false;
            for (DynamicObject* o : things) {
                int x, y;
                left_out = left_out || !tacops_project(o->position, x, y) || x < area.left + m || x > area.right - m ||
                           y < area.top + m || y > area.bottom - m;
            }
            EXPECT_TRUE(left_out) << "the least distance that frames them, zoom " << zoom;
        }
        // Out of the way of the next pile.
        for (DynamicObject* o : things) o->position = o->placement.position = Vector3d{-4e8, -4e8, 0};
    }
    TacopsDisplay = 0x7F;
}

// A click on an object's marker opens the object's menu, which stays open through the click and
// after it for a pick, wherever the press falls in the frame: seen first by the drawing's hot
// spots, or arriving between the drawing and the keys (the map's mouse pass then sees it no
// sooner than the menus do: read live, it opened the menu that the next frame's hot spots took
// for a fresh press outside it and closed). A planet's marker opens a menu that offers Observe.
TEST_F(TacopsTest, AClickOnAMarkerOpensItsMenuAndLeavesItOpen) {
    DynamicObject& craft = world->add(target_fixture::kCraft, {3000, 0, 0});
    DynamicObject& body = world->add(target_fixture::kCraft, {-3000, 0, 0});
    body.flags &= ~kFlagDynamic;  // a planet is its structure's object
    StaticStructure planet;
    planet.kind = 1;
    planet.object = &body;
    world->region.structures.push_back(planet);
    struct Case {
        DynamicObject* object;
        bool after_drawing;
    } const cases[] = {{&craft, false}, {&craft, true}, {&body, false}, {&body, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object == &body ? "planet" : "craft") + (c.after_drawing ? ", press after the drawing" : ""));
        popup_menu_close_all();
        mouse_buttons_clear();
        TacOpsSelected = TacOpsTracked = nullptr;
        TacOpsCentre = Vector3d{};
        TacOpsZoom = 20000.0f;
        target_list_invalidate();
        Frame();
        int x = 0, y = 0;
        ASSERT_TRUE(label_of(c.object, x, y));
        MouseX = x, MouseY = y;
        Frame();
        Frame();
        if (c.after_drawing) {
            tacops_draw(20);
            mouse_button_event(1, true, 0);
            tacops_key(0);
        } else {
            mouse_button_event(1, true, 0);
            Frame();
        }
        for (int i = 0; i < 3; ++i) mouse_buttons_look(), Frame();
        mouse_button_event(1, false, 0);
        for (int i = 0; i < 3; ++i) mouse_buttons_look(), Frame();
        EXPECT_EQ(TacOpsSelected, c.object);
        ASSERT_NE(menu_root, nullptr) << "the menu did not stay open";
        bool observe = false;
        for (const PopupMenuItem& row : menu_root->items) observe |= row.text == text_lookup("MENU_GEN_OBSERVE");
        EXPECT_EQ(observe, c.object == &body);
    }
    popup_menu_close_all();
}

TEST_F(TacopsTest, GridGrowsFromTheCentreAndSettles) {
    struct Case {
        int32_t ms;
        int t;
        int colour;
    } const cases[] = {
        {0, 0, 159},    {0, 1, -1},    {0, -1, -1},  {256, 0, 151}, {256, 8, 159}, {256, 9, -1},
        {256, -8, 159}, {512, 0, 106}, {512, 1, 144}, {512, 16, 159}, {512, -16, 159}, {2000, 16, 106},
    };
    for (const Case& c : cases) EXPECT_EQ(tacops_grid_colour(c.t, c.ms), c.colour) << c.ms << " ms, line " << c.t;
    // The drawn lines: 2 at entry, 66 once the grid is complete.
    auto lines = [&](int32_t elapsed) {
        TacopsDisplay = 0x010;
        TacOpsElapsed = elapsed;
        tacops_camera_build();
        dev().clear_record();
        tacops_overlays_draw();
        int n = 0;
        for (const auto& c : dev().calls()) n += c.op == "DrawPrimitive";
        return n;
    };
    EXPECT_EQ(lines(0), 2);
    EXPECT_EQ(lines(512), 66);
}

// A surface region with a fake physical-planet descriptor: its zones add labels once they have
// grown in, each at its cell's centre.
TEST_F(TacopsTest, MissionZonesOfTheSurfaceMapBecomeLabels) {
    RegionRecord surface;
    region_record_clear(surface);
    surface.surface = 7;
    surface.parent = &world->region;
    PhysicalPlanet planet;
    planet.size = 4;  // half extent 408000
    planet.zones = {{"alpha", 1, 2}, {"beta zsbase", 3, 0}, {"gamma", 0, 0}};
    TacOpsRegion = &surface;
    TacOpsPlanet = &planet;
    TacOpsPlanetLooked = true;
    TacopsDisplay = 0;
    TacOpsZoom = 2000000.0f;
    TacOpsCentre = Vector3d{};
    CameraYaw = 0, CameraPitch = kTacopsStraightDown, CameraRoll = 0;
    tacops_camera_build();
    // Nothing before 24 steps of 32 ms.
    TacOpsElapsed = 24 * 32;
    TacOpsLabelCount = 0;
    tacops_overlays_draw();
    EXPECT_EQ(TacOpsLabelCount, 0);
    EXPECT_EQ(TacOpsZoomClass, 0);
    // Zones 0 and 1 after one more step, zone 2 after two.
    TacOpsElapsed = 25 * 32;
    tacops_overlays_draw();
    ASSERT_EQ(TacOpsLabelCount, 2);
    TacOpsLabelCount = 0;
    TacOpsElapsed = 26 * 32;
    tacops_overlays_draw();
    ASSERT_EQ(TacOpsLabelCount, 3);
    const TacopsLabel& z0 = tacops_labels()[0];
    EXPECT_EQ(z0.kind, 3);
    EXPECT_EQ(z0.index, 0);
    // Cell (1, 2): x = l - 2.5 cells, y = 1.5 cells - l.
    EXPECT_EQ(z0.world.x, 408000.0 - 2.5 * 204000.0);
    EXPECT_EQ(z0.world.y, 1.5 * 204000.0 - 408000.0);
    EXPECT_EQ(tacops_labels()[1].world.x, 408000.0 - 0.5 * 204000.0);
    TacOpsLabelCount = 0;
    TacOpsPlanet = nullptr;
    TacOpsRegion = &world->region;
}

// The map's first look at a surface's planet: a region marked barren makes its planet barren
// (no climate bands of a world never visited), as landing there does; others keep their type.
// The map finds a surface's planet as the flight's terrain does: by the body's picture ("vesk"
// below "VESK SURFZ"), else by the region's name; a barren region's planet is barren on it.
TEST_F(TacopsTest, ABarrenRegionsPlanetIsBarrenOnTheMap) {
    const struct {
        const char* what;
        int16_t flags;
        const char* type;
        const char* name;
        const char* picture;
    } cases[] = {{"barren region", kRegionBarren, "barren", "VESK", nullptr},
                 {"ordinary region", 0x10, "ice", "VESK", nullptr},
                 {"surface named apart from its body", 0, "ice", "VESK SURFZ", "vesk"}};
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        testsupport::ScopedCwd cwd{dir.path()};
        ::unsetenv("PTELOG");
        pte_stream_reset();
        testsupport::write_file(dir / "kvlsetup.ini",
                                "[setup]\nhome=C:\\games\\terrain\ncdrom=D\nptefiles=PTE.RES\ntoolsres=TOOLS.RES\n"
                                "[RESOURCE]\narchive=PTE.RES\ndirectory=pte\\\ninclude=*.*\n"
                                "archive=TOOLS.RES\ndirectory=tools\\\ninclude=*.*\n");
        testsupport::write_file(dir / "pte/pte.cfg",
                                "[planet]\ntype=ice\nclimate=glacier\nmap=vesk1\n"
                                "[physical_planet]\nname=vesk\ntype=ice\nsize=4\ntechlev=1\ndeflev=2\nseed=9\nfog=4\n"
                                "[include]\nfile=climates\n[end]\n");
        testsupport::write_file(dir / "tools/climates.cfg",
                                "[climate]\ntype=glacier\nplanet=ice\npalette=icepal\nrock=a\nsoil=b\nvegetation=c\nwater=d\n[end]\n");
        std::string error;
        ASSERT_TRUE(MFSinit("kvlsetup.ini", &error)) << error;
        ASSERT_EQ(terrain_test::fatal_text([] { pteConfigure("kvlsetup.ini"); }), "(none)");

        RegionRecord surface;
        region_record_clear(surface);
        surface.surface = 7;
        surface.parent = &world->region;
        surface.name = c.name;
        surface.body_picture = c.picture;
        surface.flags = c.flags;
        TacOpsRegion = &surface;
        TacOpsPlanet = nullptr;
        TacOpsPlanetLooked = false;
        TacopsDisplay = 0;
        TacOpsZoom = 2000000.0f;
        tacops_camera_build();
        tacops_overlays_draw();
        ASSERT_NE(TacOpsPlanet, nullptr) << c.what;
        EXPECT_EQ(TacOpsPlanet->type, c.type) << c.what;
        EXPECT_EQ(pteLookupPhysicalPlanet("vesk")->type, c.type) << c.what;

        TacOpsPlanet = nullptr;
        TacOpsRegion = &world->region;
        TacOpsLabelCount = 0;
        pteShutdown();
        MFScloseall();
        pte_stream_reset();
    }
}

// The picked zone up close: the local map's objects of the outlined kinds become compound
// labels one every 32 ms in cell order, each at its cell's centre within the zone with a box
// half as large as the object; other kinds, and a map with no zone picked, add none.
TEST_F(TacopsTest, CompoundsOfThePickedZoneAppearInCellOrder) {
    RegionRecord surface;
    region_record_clear(surface);
    surface.surface = 7;
    surface.parent = &world->region;
    PhysicalPlanet planet;
    planet.size = 4;  // half extent 408000
    planet.zones = {{"alpha", 1, 2}};
    ObjectDescriptor barge, post, mast;
    barge.type = "marsh barge", barge.class_name = "naval";
    barge.extents = {0, 0, 0, 0, 0, 0, 786432, 262144, 196608};  // 1200 x 400 x 300 world units
    post.type = "red post", post.class_name = "compound";
    post.extents = {0, 0, 0, 0, 0, 0, 131072, 131072, 65536};
    mast.type = "relay mast", mast.class_name = "static";
    PteLocalMap& map = pte_local_map();
    map.clear_lists();
    auto put = [&](int col, int row, const ObjectDescriptor& d) {
        auto o = std::make_unique<pteObject>();
        o->type = d.type;
        o->desc = &d;
        map.objects[static_cast<size_t>(row) * kPteMapSide + col].push_back(std::move(o));
    };
    put(130, 128, barge);  // row 128: second
    put(126, 127, mast);   // not outlined
    put(127, 127, post);   // row 127: first
    TacOpsRegion = &surface;
    TacOpsPlanet = &planet;
    TacOpsPlanetLooked = true;
    TacopsDisplay = 0;
    TacOpsZoom = 20000.0f;
    const double l = 408000.0, cell = 204000.0;
    TacOpsCentre = Vector3d{l - 2.5 * cell, 1.5 * cell - l, 0};
    CameraYaw = 0, CameraPitch = kTacopsStraightDown, CameraRoll = 0;
    tacops_camera_build();
    TacOpsPickedZone = -1;
    TacOpsElapsed = 10 * 32;
    TacOpsLabelCount = 0;
    tacops_overlays_draw();
    EXPECT_EQ(TacOpsZoomClass, 1);
    EXPECT_EQ(TacOpsLabelCount, 0);
    TacOpsPickedZone = 0;
    TacOpsSurfaceZoom = 0;
    TacOpsElapsed = 0;
    tacops_overlays_draw();
    EXPECT_EQ(TacOpsLabelCount, 0);
    EXPECT_EQ(TacOpsSurfaceZoom, 1);  // the palette is reloaded on the way back out
    TacOpsElapsed = 32;
    tacops_overlays_draw();
    ASSERT_EQ(TacOpsLabelCount, 1);
    TacOpsLabelCount = 0;
    TacOpsElapsed = 2 * 32;
    tacops_overlays_draw();
    ASSERT_EQ(TacOpsLabelCount, 2);
    const TacopsLabel& first = tacops_labels()[0];
    const TacopsLabel& second = tacops_labels()[1];
    EXPECT_EQ(first.kind, 4);
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(second.index, 2);
    // Cell (127, 127) of zone (1, 2): map x along world y, map y against world x.
    EXPECT_EQ(first.world.x, std::trunc(l - (2 + 127.5 / 256) * cell));
    EXPECT_EQ(first.world.y, std::trunc((1 + 127.5 / 256) * cell - l));
    // The barge's box: 12 units across the map's x (world y), 4 along its y (world x).
    Vector3d lo, hi;
    int n = 0;
    EXPECT_EQ(tacops_label_search(second.x, second.y, lo, hi, n), 1);
    EXPECT_EQ(n, 1);
    EXPECT_DOUBLE_EQ(hi.y - lo.y, 1200.0);
    EXPECT_DOUBLE_EQ(hi.x - lo.x, 400.0);
    EXPECT_DOUBLE_EQ(hi.z - lo.z, 300.0);
    map.clear_lists();
    TacOpsLabelCount = 0;
    TacOpsPickedZone = -1;
    TacOpsPlanet = nullptr;
    TacOpsRegion = &world->region;
}

// A fake order queue in the map's region: its waypoints are drawn and labelled in order, point
// waypoints as kind 1, the one following an object as kind 2; waypoints elsewhere are left out.
TEST_F(TacopsTest, WaypointPathsComeFromTheOrderQueues) {
    DynamicObject& t = world->add(target_fixture::kCraft, {0, 3000, 0});
    RegionRecord elsewhere;
    region_record_clear(elsewhere);
    OrderQueue* q = order_queue_table() + 17;
    auto point = [&](int k, Vector3d p, RegionRecord* r) {
        q->kinds[k] = kQueueEntryPosition;
        q->positions[k] = p;
        q->regions[k] = r;
        q->codes[k] = kOrderCodeProceed;
    };
    point(0, {1000, 0, 0}, &world->region);
    q->kinds[1] = kQueueEntryObject;
    q->targets[1] = &t;
    q->codes[1] = kOrderCodeProceed;
    point(2, {5000, 5000, 0}, &elsewhere);
    point(3, {-1000, 0, 0}, &world->region);
    TacOpsZoom = 20000.0f;
    TacOpsCentre = Vector3d{};
    tacops_camera_build();
    TacOpsLabelCount = 0;
    tacops_waypoints_draw();
    ASSERT_EQ(TacOpsLabelCount, 3);
    struct Want {
        int sub, kind;
        double x, y;
    } const want[] = {{0, 1, 1000, 0}, {1, 2, 0, 3000}, {3, 1, -1000, 0}};
    for (int i = 0; i < 3; ++i) {
        const TacopsLabel& l = tacops_labels()[i];
        EXPECT_EQ(l.index, 17);
        EXPECT_EQ(l.sub, want[i].sub);
        EXPECT_EQ(l.kind, want[i].kind);
        EXPECT_EQ(l.world.x, want[i].x);
        EXPECT_EQ(l.world.y, want[i].y);
        int sx, sy;
        ASSERT_TRUE(tacops_project(l.world, sx, sy));
        EXPECT_EQ(l.x, sx);
        EXPECT_EQ(l.y, sy);
    }
    // Display flag 0x020 off: the frame draws no paths.
    TacopsDisplay &= ~0x020u;
    Frame();
    for (int i = 0; i < TacOpsLabelCount; ++i) EXPECT_NE(tacops_labels()[i].kind, 1);
    TacOpsLabelCount = 0;
}

}  // namespace

namespace {

// Surface objects: the player's fleet, its probes and what the command craft launched are always
// shown; anything else only up close, or carrying personnel, or selected.
TEST(TacopsSurfaceShown, WhatTheCommandCraftLaunchedIsAlwaysShown) {
    fleet_craft_records_init();
    const int32_t saved_class = TacOpsZoomClass;
    TacOpsZoomClass = 0;
    DynamicObject mine, other, stranger;
    mine.home = &fleet_craft(kSlotCommandCraft);
    other.home = &fleet_craft(kSlotFirstFighter);
    EXPECT_TRUE(tacops_surface_shown(&mine));
    EXPECT_FALSE(tacops_surface_shown(&other)) << "a fighter's launch is not the command craft's";
    EXPECT_FALSE(tacops_surface_shown(&stranger));
    TacOpsZoomClass = 2;
    EXPECT_TRUE(tacops_surface_shown(&stranger)) << "up close everything shows";
    TacOpsZoomClass = saved_class;
}

TEST(TacopsRadarRing, OnlyShownSweepingEmittersOfTheRadarKindsGetARing) {
    ObjectData emitter;
    emitter.type_code = 13;
    emitter.behaviour_flags = 0x200;
    ObjectData plain = emitter;
    plain.behaviour_flags = 0;
    ObjectData craft = emitter;
    craft.type_code = 22;
    struct Case {
        int radar;
        int32_t display;
        const ObjectData* data;
        int sweep;
        int colour;
    } const cases[] = {
        {2, 0x040, &emitter, 10, 85}, {2, 0x040, &emitter, 1, 94}, {2, 0x041, &emitter, 30, 65},
        {1, 0x040, &emitter, 10, -1}, {2, 0x000, &emitter, 10, -1}, {2, 0x040, &emitter, 0, -1},
        {2, 0x040, &plain, 10, -1},   {2, 0x040, &craft, 10, -1},   {2, 0x040, nullptr, 10, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tacops_radar_ring_colour(c.radar, c.display, c.data, c.sweep), c.colour)
            << c.radar << " " << c.display << " " << c.sweep;
}

}  // namespace

// ---- The 2D layer: asset labels, OTS countdown, command panel rows, predicate, hover list ----

TEST(TacopsAssetLabel, SlotsNameTheirGroupAndOthersLeaveTheBuffer) {
    const struct {
        int slot;
        const char* label;
    } cases[] = {{0, "CC"}, {1, "FC1"}, {16, "FC16"}, {17, "SC1"}, {33, "OC1"}, {49, "TEAM1"}, {64, "TEAM16"}, {65, "kept"}, {-1, "kept"}};
    for (const auto& c : cases) {
        char out[16] = "kept";
        asset_label(c.slot, out, sizeof out);
        EXPECT_STREQ(out, c.label) << "slot " << c.slot;
    }
    char tiny[3] = "xx";
    asset_label(64, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "TE");  // cut to the buffer, never past it
}

TEST_F(TacopsTest, OtsCountdownReadsSecondsAndHundredthsThenReady) {
    TacOpsOtsStep = 1;
    TacOpsOtsCountdown = 12340;
    TacOpsPickMode = 0;
    tacops_ots_tick(0);
    EXPECT_EQ(TacOpsLaunchText, "012.34");
    // Running out while the detonation point is being placed (mode 3) waits.
    TacOpsPickMode = 3;
    tacops_ots_tick(12340);
    EXPECT_EQ(TacOpsOtsStep, 1);
    TacOpsPickMode = 0;
    tacops_ots_tick(20);
    EXPECT_EQ(TacOpsOtsStep, 2);
    EXPECT_EQ(TacOpsOtsCountdown, 0);
    EXPECT_EQ(TacOpsLaunchText, text_lookup("TACOPS_LAUNCH"));
    TacOpsOtsStep = 0;
}

TEST_F(TacopsTest, TheClosedPanelShowsOnlyMenuAndEachPageItsOwnRows) {
    std::string label;
    int colour = 0;
    auto shown = [&] {
        std::vector<int> rows;
        for (int r = 1; r <= 33; ++r)
            if (tacops_panel_row(r, label, colour)) rows.push_back(r);
        return rows;
    };
    TacOpsMenuState = 0;
    EXPECT_EQ(shown(), std::vector<int>{1});
    ASSERT_TRUE(tacops_panel_row(1, label, colour));
    EXPECT_EQ(label, "MENU");
    EXPECT_EQ(colour, 90);
    TacOpsMenuState = 1;
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    TacOpsMenuState = 2;  // the waypoint page
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
    TacOpsMenuState = 3;  // the transporter page
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 29, 30, 31, 32, 33}));
    TacOpsMenuState = 4;  // the OTS page
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 26, 27, 28}));
    // Display toggles light their rows.
    TacOpsMenuState = 1;
    TacopsDisplay = 0x010;
    tacops_panel_row(2, label, colour);
    EXPECT_EQ(label, "VIDEO");
    EXPECT_EQ(colour, 83);
    tacops_panel_row(3, label, colour);
    EXPECT_EQ(colour, 90);
    TacOpsMenuState = 0;
}

TEST_F(TacopsTest, CraftRowsBySlotAndThePredicateWithoutCommanderStatus) {
    PlayerRecord player;
    player.Career = 3;
    player.FlightCraft[0].Mission = 1;
    gamer = &player;
    std::string label;
    int colour = 0;
    TacOpsMenuState = 2;
    // Without Commander status the examined slot becomes the player craft's own (fighter 1).
    TacOpsCraftSlot = 40;
    EXPECT_TRUE(tacops_command_enabled(1));
    EXPECT_EQ(TacOpsCraftSlot, kSlotFirstFighter);
    EXPECT_FALSE(tacops_command_enabled(17));
    EXPECT_FALSE(tacops_command_enabled(5));  // the Perscan button wants a Commander career
    // An empty queue: waypoints can be added, none deleted.
    EXPECT_TRUE(tacops_command_enabled(21));
    EXPECT_FALSE(tacops_command_enabled(22));
    tacops_panel_row(18, label, colour);
    EXPECT_EQ(label, text_lookup("HUD_INTERCEPT"));
    tacops_panel_row(20, label, colour);
    EXPECT_EQ(label, "NONE");
    tacops_panel_row(22, label, colour);
    EXPECT_EQ(colour, 79);  // DEL, disabled
    // Slot 0 reads NONE with no crew count; a slot past 48 leaves both rows empty.
    player.Career = 0;
    fleet_craft(kSlotCommandCraft).region = &world->region;
    ASSERT_TRUE(tacops_commander());
    TacOpsCraftSlot = 0;
    tacops_panel_row(18, label, colour);
    EXPECT_EQ(label, "NONE");
    tacops_panel_row(19, label, colour);
    EXPECT_EQ(label, "");
    TacOpsCraftSlot = 50;
    tacops_panel_row(17, label, colour);
    EXPECT_EQ(label, "TEAM2");
    tacops_panel_row(18, label, colour);
    EXPECT_EQ(label, "");
    tacops_panel_row(19, label, colour);
    EXPECT_EQ(label, "");
    fleet_craft(kSlotCommandCraft).region = nullptr;
    TacOpsMenuState = 0;
    TacOpsCraftSlot = 0;
    gamer = nullptr;
}

TEST_F(TacopsTest, TheCameraPanelMovesRightWithTheMenuOpen) {
    int l, r, t, b;
    TacOpsMenuState = 0;
    tacops_camera_rect(l, r, t, b);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(r, 195);
    EXPECT_EQ(t, 480 - 140);
    EXPECT_EQ(b, 480 - 17);
    TacOpsMenuState = 1;
    tacops_camera_rect(l, r, t, b);
    EXPECT_EQ(l, 63);
    // The pointer counts as in the panel only while the panel shows (bounds inclusive).
    TacopsDisplay = 0x7F;
    EXPECT_FALSE(tacops_video_panel_contains(63, 340));
    TacopsDisplay |= 0x080;
    EXPECT_TRUE(tacops_video_panel_contains(63, 340));
    EXPECT_TRUE(tacops_video_panel_contains(257, 463));
    EXPECT_FALSE(tacops_video_panel_contains(258, 463));
    TacopsDisplay = 0x7F;
    TacOpsMenuState = 0;
}

// Thirty objects under the pointer: the zoom line, 26 object lines and the more-not-shown line;
// a single zone or compound gets its own line.
TEST_F(TacopsTest, HoverListCapsObjectLinesAndNamesZonesAndCompounds) {
    TargetEntry* e = target_list_entries();
    for (int i = 0; i < 30; ++i) {
        DynamicObject& o = world->add(target_fixture::kCraft, {1000.0 * i, 0, 0});
        e[i] = TargetEntry{&o, 10, o.position};
    }
    target_list_count() = 30;
    TacOpsLabelCount = 0;
    for (int i = 0; i < 30; ++i) tacops_label_add(200, 200, i, 0, 0, 0, 0, 0);
    std::vector<TacopsHoverRow> rows = tacops_hover_rows(200, 200);
    ASSERT_EQ(rows.size(), 28u);
    EXPECT_EQ(rows.front().text, text_lookup("TACOPS_ZOOM_TO"));
    EXPECT_EQ(rows.back().text, text_lookup("TACOPS_MORE_NOT_SHOWN"));
    EXPECT_EQ(rows[1].kind, 0);  // several matches: not selectable
    EXPECT_NE(rows[1].text.find("SHE:"), std::string::npos);
    // One object alone: selectable, led by the zoom text.
    TacOpsLabelCount = 0;
    tacops_label_add(200, 200, 0, 0, 0, 0, 0, 0);
    rows = tacops_hover_rows(200, 200);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, 2);
    EXPECT_NE(rows[0].text.find(text_lookup("TACOPS_ZOOM_TO")), std::string::npos);
    // A compound, then nothing under the pointer.
    TacOpsLabelCount = 0;
    tacops_label_add(100, 100, 7, 0, 4, 0, 0, 0);
    rows = tacops_hover_rows(101, 101);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "\t\tCOMPOUND 7");
    EXPECT_TRUE(tacops_hover_rows(300, 300).empty());
    TacOpsLabelCount = 0;
    target_list_count() = 0;
}

namespace {

// The right column: date, location, caption and the tracked object stack upward from row 458 of
// 480 (the screen's bottom right at any size) one font height apart, right-aligned at the same x,
// so no two lines overlap, and none runs under the column's buttons and pictures above them.
TEST_F(TacopsTest, RightColumnLinesStandOneFontHeightApart) {
    TacOpsCaption = "TACLINK LOCAL";
    TacOpsTracked = world->player;
    struct Size {
        int width, height, bottom;
    };
    for (const Size size : {Size{640, 480, 458}, Size{1024, 768, 732}}) {
        SCOPED_TRACE(size.width);
        hud_host_set(gfx.get(), size.width, size.height);
        TextQueue.clear();
        const InScene scene(*gfx);
        right_column_texts(*world->player);
        const int step = g2d_font_slot(0).height;
        ASSERT_GE(step, 18);
        std::vector<const TextItem*> lines;
        for (const TextItem& t : TextQueue)
            if (!t.text.empty()) lines.push_back(&t);
        // Time, date, location, caption, tracked object: bottom up, one font height apart,
        // right-aligned at one x.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[2]->text, "LOCATION:TEST");
        EXPECT_EQ(lines[3]->text, "TACLINK LOCAL");
        EXPECT_EQ(lines[4]->text.rfind(std::string(text_lookup("TACOPS_TRACKING")) + ":", 0), 0u);
        EXPECT_EQ(lines[0]->y, size.bottom);
        // A line reaching up into the rows of the column's buttons and pictures (row 400 of 480
        // and above: the command craft's picture, the buttons from column 596) ends left of them,
        // where nothing covers it: at 640 x 480 the tracked object's line does.
        const int column_left = std::min(size.width * 596 / 640, size.width - 1 - size.height * 40 / 480);
        const int half = g2d_text_height(0) / 2;
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]->y, lines[i - 1]->y - step) << lines[i]->text;
            if (lines[i]->y - half - 1 <= size.height * 400 / 480) EXPECT_LT(lines[i]->x, column_left) << lines[i]->text;
            else EXPECT_EQ(lines[i]->x, lines[0]->x) << lines[i]->text;
        }
        if (size.width == 640) EXPECT_LT(lines[4]->x, column_left) << "the tracking line reaches the column's rows";
    }
    hud_host_set(gfx.get(), 640, 480);
    TextQueue.clear();
    TacOpsTracked = nullptr;
}

// On a planet surface the location line begins with the cursor's place: each label before its
// distance in km, north or south first, then east or west.
TEST_F(TacopsTest, TheSurfaceLocationLineNamesEachDistanceBeforeIt) {
    RegionRecord surface;
    region_record_clear(surface);
    surface.surface = 7;
    surface.parent = &world->region;
    surface.name = "ASHBY SURF";
    RegionRecord* keep = TacOpsRegion;
    TacOpsRegion = &surface;
    struct Case {
        Vector3d cursor;
        const char *first, *second;
        const char* distances[2];
    };
    const Case cases[] = {
        {{-12000.0, 34000.0, 0.0}, "HUD_L_SOUTH", "HUD_L_EAST", {"00000012", "00000034"}},
        {{5000.0, -7000.0, 0.0}, "HUD_L_NORTH", "HUD_L_WEST", {"00000005", "00000007"}},
    };
    for (const Case& c : cases) {
        TacOpsCursorPoint = c.cursor;
        TextQueue.clear();
        const InScene scene(*gfx);
        right_column_texts(*world->player);
        const std::string expected = std::string(text_lookup(c.first)) + c.distances[0] + " " + text_lookup(c.second) +
                                     c.distances[1] + " LOCATION:ASHBY SURF";
        bool found = false;
        for (const TextItem& t : TextQueue) found |= t.text == expected;
        EXPECT_TRUE(found) << "no line \"" << expected << "\"";
    }
    TacOpsRegion = keep;
    TextQueue.clear();
}

}  // namespace

namespace {

// The first view frames the objects the map lists: spread craft all land on distinct points on
// screen; one object is framed as a pick frames it; with none listed the camera stays on the
// region centre at 2^30. Zooming out past 2^30 and Numpad 5 come back to the same view.
// Markers drawn together on the map: where objects pile onto one spot only the first one's labels
// show (names and numbers would overprint), the others keep their markers; objects apart each show
// their own name.
TEST_F(TacopsTest, PiledMarkersShowOneSetOfLabelsAndSpreadOnesEachTheirOwn) {
    Clock.rotating_bit = 0;
    world->player->radius = 25;
    const char* const piled_names[] = {"ALPHA", "BRAVO", "CHARLIE"};
    std::vector<DynamicObject*> piled;
    for (int k = 0; k < 3; ++k) {
        DynamicObject& o = world->add(target_fixture::kCraft, {100000.0 + 5 * k, 0, 0});
        o.names[0] = piled_names[k];
        piled.push_back(&o);
    }
    DynamicObject& apart = world->add(target_fixture::kCraft, {-100000, 60000, 0});
    apart.names[0] = "DELTA";
    tacops_enter(1);
    Frame();
    const auto count_of = [](const std::string& text) {
        int n = 0;
        for (const TextItem& t : TextQueue) n += t.text == text;
        return n;
    };
    TextQueue.clear();
    const InScene scene(*gfx);
    tacops_markers_draw(false);
    int piled_shown = 0;
    for (DynamicObject* o : piled) piled_shown += count_of(object_name_long(o));
    EXPECT_EQ(piled_shown, 1) << "piled names overprint";
    EXPECT_EQ(count_of(object_name_long(&apart)), 1);
    EXPECT_EQ(count_of(object_name_long(world->player)), 1);
    // Outside the map's pass a marker always shows its labels.
    TextQueue.clear();
    MarkerRequest m;
    m.object = piled[1];
    m.view = {0, 0, 1000};
    m.colour = 15;
    m.style = 1;
    object_marker_draw(m);
    object_marker_draw(m);
    EXPECT_EQ(count_of(object_name_long(piled[1])), 2);
    TextQueue.clear();
}

TEST_F(TacopsTest, TheFirstViewFramesTheListedObjects) {
    const int w = hud_screen_width(), h = hud_screen_height();
    // Fourteen objects as a station's neighbourhood spreads them: a few near the station, others
    // tens of thousands of units out, one far above.
    const Vector3d spread[] = {{-1200, -900, 0},   {2000, 1500, 0},   {-3500, 800, 200},  {60000, -20000, 0},
                               {-45000, 30000, 0}, {120000, 5000, 0}, {15000, 90000, 0},  {-80000, -70000, 500},
                               {250, -400, 0},     {7000, 7000, 0},   {-150000, 0, 0},    {30000, -110000, 0},
                               {500, 500, 40000}};
    world->player->radius = 25;
    for (const Vector3d& p : spread) world->add(target_fixture::kCraft, p);
    tacops_enter(1);
    const float framed = TacOpsZoom;
    const Vector3d centre = TacOpsCentre;
    EXPECT_LT(framed, 2000000.0f) << "the region's objects span about 270,000 units";
    EXPECT_GT(framed, 270000.0f);
    Frame();
    ASSERT_EQ(target_list_count(), 14);
    std::set<std::pair<int, int>> points;
    int left = w, right = 0, top = h, bottom = 0;
    for (int i = 0; i < target_list_count(); ++i) {
        int sx, sy;
        ASSERT_TRUE(tacops_project(target_list_entries()[i].position, sx, sy)) << i;
        EXPECT_TRUE(sx >= 0 && sx < w && sy >= 0 && sy < h) << i << ": " << sx << "," << sy;
        points.emplace(sx, sy);
        left = std::min(left, sx), right = std::max(right, sx), top = std::min(top, sy), bottom = std::max(bottom, sy);
    }
    EXPECT_EQ(points.size(), 14u) << "every object on a point of its own";
    EXPECT_TRUE(right - left >= w / 2 || bottom - top >= h / 2) << "the objects fill the screen";

    // Zooming out with an empty history doubles to 2^30; once more gives the first view back.
    for (int i = 0; i < 40 && TacOpsZoom < kTacopsZoomMax; ++i) {
        tacops_zoom_out();
        Frame();
    }
    ASSERT_EQ(TacOpsZoom, kTacopsZoomMax);
    tacops_zoom_out();
    EXPECT_EQ(TacOpsZoom, framed);
    EXPECT_EQ(TacOpsCentre.x, centre.x);
    EXPECT_EQ(TacOpsCentre.y, centre.y);
    // So does Numpad 5 after a turn and a pan.
    CameraYaw = 0x10000000u;
    TacOpsCentre = Vector3d{1e6, 0, 0};
    TacOpsZoom = 5000.0f;
    Key(true, SDL_SCANCODE_KP_5);
    Frame();
    Key(false, SDL_SCANCODE_KP_5);
    EXPECT_EQ(TacOpsZoom, framed);
    EXPECT_EQ(TacOpsCentre.x, centre.x);
    EXPECT_EQ(CameraYaw, 0u);
}

TEST_F(TacopsTest, OneListedObjectIsFramedAsAPickAndNoneLeavesTheRegionCentre) {
    const uint32_t filter = TacopsFilter;
    const struct {
        const char* what;
        uint32_t filter;
        Vector3d at;
        float zoom;
    } cases[] = {
        {"one object: twice its box", filter, {3000, -2000, 50}, 4 * 25.0f},
        {"nothing listed", 0, {3000, -2000, 50}, kTacopsZoomMax},
    };
    for (const auto& c : cases) {
        world->player->radius = 25;
        world->player->position = c.at;
        TacopsFilter = c.filter;
        tacops_enter(1);
        EXPECT_EQ(TacOpsZoom, c.zoom) << c.what;
        const Vector3d expect = c.zoom == kTacopsZoomMax ? Vector3d{} : c.at;
        EXPECT_EQ(TacOpsCentre.x, expect.x) << c.what;
        EXPECT_EQ(TacOpsCentre.y, expect.y) << c.what;
        EXPECT_EQ(TacOpsTracked, nullptr) << c.what;
        EXPECT_EQ(target_list_count(), -1) << c.what << ": the frame rebuilds the list";
    }
    TacopsFilter = filter;
    world->player->position = Vector3d{};
}

}  // namespace
