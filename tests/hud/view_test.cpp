// The flight view over the Null device: draw_all's fixed order in space and on a planet
// surface, the flight viewport, the screen flash, the palette reset and the view states.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hud/hud_world.h"
#include "hud_fixture.h"
#include "regions/region.h"
#include "core/game_exit.h"
#include "world/dynamic.h"

namespace {

namespace d3d = plat::d3d;

class ViewTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        FlightDrawers& d = flight_drawers();
        d = FlightDrawers{};
        d.backdrop = [this](Placement&, RegionRecord* r) { log.push_back(r == &region ? "backdrop" : "backdrop?"); };
        d.sunGlowAndDust = [this](Placement&, int) { log.push_back("sunGlowAndDust"); };
        d.lightRamp = [this] { log.push_back("lightRamp"); };
        d.horizon = [this](uint32_t a, uint32_t b, Placement&, int, int) {
            log.push_back("horizon " + std::to_string(a) + " " + std::to_string(b));
        };
        d.objectsTick = [this](RegionRecord*) { log.push_back("objectsTick"); };
        d.regionScene = [this](RegionRecord*, Placement&) {
            log.push_back("regionScene fog=" + std::to_string(gfx->rstates[RS_FOGENABLE].value) +
                          " z=" + std::to_string(gfx->rstates[RS_ZENABLE].value));
        };
        d.sun = [this] { log.push_back("sun"); };
        d.effects = [this] { log.push_back("effects"); };
        d.cockpit = [this](RegionRecord*, Placement&, int world) {
            log.push_back("cockpit " + std::to_string(world) + " 2d=" + std::to_string(G2dMode));
        };
        d.lightRampColours[0] = 0xFF102030;
        d.lightRampColours[1] = 0xFF405060;
        TacOpsRegion = &region;  // no player craft yet: the tactical map's region is drawn
    }
    void TearDown() override {
        flight_drawers() = FlightDrawers{};
        TacOpsRegion = nullptr;
        TacOpsDrawnRegion = nullptr;
        RosterWindowFlag = 0;
        ViewState = 0;
        FlashBrightness = 0;
        HudTest::TearDown();
    }
    RegionRecord region;
    std::vector<std::string> log;
};

TEST_F(ViewTest, WithoutAnInstalledPassTheRegionsObjectsAgeBeforeDrawing) {
    flight_drawers().objectsTick = nullptr;
    DynamicObject wreck;
    wreck.flags = kFlagRegionObject | kFlagDynamic;
    wreck.life_state = kLifeExploding;
    region.objects = &wreck;
    draw_all();
    draw_all();
    region.objects = nullptr;
    EXPECT_EQ(wreck.life_state, kLifeExploding + 2) << "each drawn frame counts the wreck's clock on";
}

TEST_F(ViewTest, SpaceFrameDrawsInTheFixedOrder) {
    draw_all();
    EXPECT_EQ(log, (std::vector<std::string>{"backdrop", "sunGlowAndDust", "objectsTick", "regionScene fog=0 z=1", "sun",
                                             "effects", "cockpit 1 2d=0"}));
    // One scene on the device, cleared depth first and then the target, then presented.
    std::vector<std::string> ops;
    for (const auto& c : dev().calls())
        if (c.op == "BeginScene" || c.op == "EndScene" || c.op == "Clear") ops.push_back(c.op + std::to_string(c.a));
    EXPECT_EQ(ops, (std::vector<std::string>{"BeginScene0", "Clear2", "Clear1", "EndScene0"}));
    EXPECT_EQ(gfx->sceneLevel, 0);
    ASSERT_NE(FlightViewport, nullptr);
    EXPECT_EQ(FlightViewport->far, 80000000.0f);
    EXPECT_EQ(FlightViewport->fov, 60.0f);
    EXPECT_EQ(FlightViewport->width, 640);
    EXPECT_EQ(HudCentreX, 320);
    EXPECT_EQ(HudCentreY, 240);
    EXPECT_EQ(gfx->rstates[RS_CULLMODE].value, 2);
    EXPECT_EQ(gfx->rstates[RS_FOGENABLE].saved.size(), 1u);  // pushes balanced
}

TEST_F(ViewTest, SurfaceFrameDrawsTheHorizonAndFogsTheScene) {
    region.surface = 7 & ~2;  // a surface without day light
    draw_all();
    EXPECT_EQ(log, (std::vector<std::string>{"lightRamp", "horizon 0 0", "objectsTick", "regionScene fog=1 z=1", "sun",
                                             "effects", "cockpit 1 2d=0"}));
    EXPECT_EQ(FlightViewport->far, 20000.0f);
    EXPECT_EQ(gfx->fogStart, 6.0f * 800.0f);
    EXPECT_EQ(gfx->fogEnd, 6.0f * 900.0f);
    EXPECT_EQ(gfx->fogColour, 0xFF102030u);
    log.clear();
    region.surface = 7;  // day light: the horizon gets the two light-ramp colours
    draw_all();
    EXPECT_EQ(log.at(1), "horizon " + std::to_string(0xFF102030u) + " " + std::to_string(0xFF405060u));
}

TEST_F(ViewTest, RosterWindowHidesTheWorldButNotTheCockpit) {
    RosterWindowFlag = 1;
    draw_all();
    EXPECT_EQ(log, (std::vector<std::string>{"cockpit 0 2d=1"}));
    EXPECT_EQ(dev().count("Clear"), 2u);  // still cleared with the flash colour
}

TEST_F(ViewTest, FlashClearsRedAndFades) {
    screen_flash_start(0);
    EXPECT_EQ(FlashColour, 0xFF0000FFu);
    EXPECT_EQ(FlashBrightness, 500);
    draw_all();
    EXPECT_EQ(gfx->clearColour, 0xFF7F0000u);  // 500 x 255 / 1000 = 127
    FlashBrightness = 0;  // 500 ms later
    draw_all();
    EXPECT_EQ(gfx->clearColour, 0xFF000000u);
    screen_flash_start(3);
    EXPECT_EQ(FlashColour, 0xA65338FFu);
    draw_all();
    EXPECT_EQ(gfx->clearColour, 0xFF53291Cu);  // (166, 83, 56) at half brightness
    screen_flash_start(9);  // unknown kinds change nothing
    EXPECT_EQ(FlashColour, 0xA65338FFu);
}

TEST_F(ViewTest, PaletteIsResetUnlessTheTacticalMapDrewTheRegion) {
    palette[1][2] = 7;
    TacOpsDrawnRegion = &region;
    draw_all();
    EXPECT_EQ(palette[1][2], 7);
    TacOpsDrawnRegion = nullptr;
    draw_all();
    EXPECT_EQ(palette[1][2], 42);
}

TEST_F(ViewTest, FarPlaneAndCentreFollowTheScreenSize) {
    Start(1024, 768);
    draw_all();
    EXPECT_EQ(FlightViewport->width, 1024);
    EXPECT_EQ(FlightViewport->height, 768);
    EXPECT_EQ(HudCentreX, 512);
    EXPECT_EQ(HudCentreY, 384);
}

TEST_F(ViewTest, ViewRotationTakesTheCameraColumnsAsRows) {
    // External camera in orbit mode without an object: identity turned by the yaw.
    ExternalCameraOn = 1;
    ExternalCameraMode = 2;
    CameraYaw = 0x40000000;  // a quarter turn about the up axis
    CameraPitch = CameraRoll = 0;
    draw_all();
    // Camera columns: forward (0,1,0), lateral (-1,0,0), up (0,0,1); rows of V: lateral, up, forward.
    const auto& v = CameraPlacement.rot;
    EXPECT_NEAR(std::fabs(v[0][0]), 1.0f, 1e-3);
    EXPECT_NEAR(v[0][0], -v[2][1], 1e-3);
    EXPECT_NEAR(v[1][2], 1.0f, 1e-3);
    EXPECT_NEAR(v[2][0], 0.0f, 1e-3);
    ExternalCameraOn = 0;
    CameraYaw = 0;
}

TEST_F(ViewTest, ExternalCameraFollowsTheViewedObject) {
    RegionRecord elsewhere;
    DynamicObject ship;
    ship.flags |= kFlagDynamic;
    ship.region = &elsewhere;
    ship.position = Vector3d{100, 200, 300};
    ship.radius = 10.0f;
    ExternalCameraOn = 1;
    ViewTarget = &ship;
    CameraYaw = CameraPitch = CameraRoll = 0;
    CameraZoom = 2.0f;
    for (int mode : {1, 5}) {  // mode 5 without a target falls back to the chase camera
        log.clear();
        ExternalCameraMode = mode;
        draw_all();
        EXPECT_EQ(log.at(0), "backdrop?") << mode;  // the viewed object's region, not the map's
        EXPECT_EQ(EyePosition.x, 100.0) << mode;
        EXPECT_EQ(EyePosition.z, 300.0) << mode;
        // Eye 2 x zoom x radius behind along forward: offset (40, 0, 0) becomes (0, 0, 40) in view axes.
        EXPECT_NEAR(CameraOffset.x, 40.0, 1e-4) << mode;
        EXPECT_NEAR(CameraPlacement.position.z, 40.0, 1e-4) << mode;
        EXPECT_NEAR(CameraPlacement.position.x, 0.0, 1e-4) << mode;
    }
    ExternalCameraOn = 0;
    ViewTarget = nullptr;
    ExternalCameraMode = 1;
}

TEST(ExternalMode, CyclingKeysStepThroughTheModes) {
    ViewState = 0;
    ExternalCameraMode = 2;  // after any cockpit frame
    external_mode_set(8);
    EXPECT_EQ(ExternalCameraMode, 2);  // entering keeps the mode
    ViewState = 31;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        external_mode_set(8);
        seen.push_back(ExternalCameraMode);
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 1, 5, 2}));
    for (int m : {3, 4}) {
        ExternalCameraMode = m;
        external_mode_set(8);
        EXPECT_EQ(ExternalCameraMode, 1);
    }
    external_mode_set(4);
    EXPECT_EQ(ExternalCameraMode, 4);
    ViewState = 0;
    ExternalCameraMode = 1;
}

TEST(ExternalView, PresetsSetTheAnglesAndEnterState31) {
    struct Case { int preset; Angle yaw, pitch; };
    const Case cases[] = {{0, 0x00100000, 0xFC000000}, {1, 0x60000000, 0xFC000000}, {2, 0xA0000000, 0xFC000000},
                          {3, 0x80000000, 0xFC000000}, {4, 0, 0xC4000000}, {5, 0x00100000, 0xFC000000}};
    for (const Case& c : cases) {
        CameraRoll = 0x1234;
        external_view_select(c.preset, 1);
        EXPECT_EQ(CameraYaw, c.yaw) << c.preset;
        EXPECT_EQ(CameraPitch, c.pitch) << c.preset;
        EXPECT_EQ(CameraRoll, c.preset == 5 ? 0u : 0x1234u) << c.preset;
        EXPECT_EQ(ViewState, 31);
        EXPECT_EQ(ExternalCameraOn, 1);
        EXPECT_EQ(CameraZoom, 2.0f);
        EXPECT_EQ(ViewTarget, nullptr);  // no player craft yet
    }
    cockpit_view_select(1);  // ends the external camera
    EXPECT_EQ(ExternalCameraOn, 0);
    ViewState = 0;
}

TEST(ViewFailures, NoPlayerCraftAndNoRegionDrawsNoWorld) {
    // Without a flight world the frame still runs (no renderer here: nothing is drawn).
    hud_host_set(nullptr, 640, 480);
    EXPECT_NO_THROW(draw_all());
    flight_view_free();
}

}  // namespace
