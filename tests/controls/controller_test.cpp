// The joystick as flight controller, driven by synthetic SDL events through the platform's input
// object that the settings object reads.
#include <gtest/gtest.h>

#include "controls/controller.h"
#include "controls/controls.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "controls/ship_systems.h"
#include "core/display.h"
#include "core/game_config.h"
#include "core/input_state.h"
#include "core/view_state.h"
#include "core/flight_state.h"
#include "world/fleet_craft.h"
#include "platform/input.h"
#include "support/sdl_events.h"

using namespace testsupport;

namespace {

// Feeds synthetic joystick and key events into a private input object and checks what the
// controller code makes of them: axis values, throttle, hat keys, display pages and hat modes.
// Settings are changed through the game configuration and take effect when control_open runs
// again, so a test that alters one calls both. Axis events are polled as they are sent, while a
// hat event shows its effect only after Frame. Results are read back from globals such as HatMode,
// AxisValue and PostedKeys, which the fixture sets up and puts back around each test.
constexpr int32_t kStick = 7;

class ControllerTest : public ::testing::Test {
protected:
    // The order matters: the stick is attached before the settings object opens its devices, and
    // the settings are written before control_open reads them. PrimaryHatMode 0 is what makes the
    // tests start with HatMode 0.
    void SetUp() override {
        input.focus_gained();
        input.attach_joystick(kStick, plat::DeviceCaps{12, 3, 2});
        ASSERT_TRUE(game_config().OpenInputDevices(&input));
        game_config().SetInt("Controller", 1);
        game_config().SetInt("Throttle", 1);
        game_config().SetInt("PrimaryHatMode", 0);
        FocusLost = 0;
        ExternalCameraOn = 0;
        LastExternalHat = kHatNone;
        HatPrevious[0] = HatPrevious[1] = kHatNone;
        keyboard_open();
        control_open();
        fleet_craft(1) = FleetCraftRecord{};
        fleet_craft_records_init();
        PlayerCraft = &fleet_craft(1);
    }
    // The input object is a member of the fixture, so the settings object has to let go of it
    // here, before the fixture is destroyed. control_open then runs again so that the cleared
    // settings reach the controller's globals.
    void TearDown() override {
        for (const char* s : {"Controller", "Throttle"}) game_config().SetInt(s, 0);
        game_config().SetInt("PrimaryHatMode", 1);
        game_config().CloseInputDevices();
        control_open();
        ExternalCameraOn = 0;
        FocusLost = 0;
        keyboard_open();
        PlayerCraft = nullptr;
        fleet_craft(1) = FleetCraftRecord{};
    }
    // Raw axis position 0..65535 (SDL reports it less 32768).
    void Axis(uint8_t axis, int raw) {
        // SDL axes are signed, so raw 0x9000 (36864) goes out as 4096 and raw 0 as -32768.
        input.handle_event(sdl_joy_axis(kStick, axis, static_cast<int16_t>(raw - 32768)));
        controller_poll();
    }
    // Only queues the event; unlike Axis it does not poll, so a Frame has to follow.
    void Hat(uint8_t hat, uint8_t value) { input.handle_event(sdl_joy_hat(kStick, hat, value)); }
    // One frame of the controller as flight control runs it.
    void Frame() {
        controller_poll();
        joystick_hat_read();
        controller_frame();
    }
    // Empties the queue as it reads, so a second call in a test returns just the keys posted since
    // the first.
    std::vector<int> Posted() {
        std::vector<int> out;
        while (PostedKeys.count > 0) out.push_back(PostedKeys.take());
        return out;
    }
    plat::Input input;
};

// Small deflections are damped and larger ones are not: 0x3000 off centre is 196 and comes out as
// 153, while 20000 off centre comes out as 320. Full travel is limited to 500 either way.
TEST_F(ControllerTest, AxisCurve) {
    struct Case {
        int raw;
        int value;
    } const cases[] = {
        {0x8000, 0},            // centre
        {0xFFFF, 500},          // 524 before the clamp
        {0x0000, -500},
        {0x8000 + 0x3000, 153}, // 196 before the curve
        {0x8000 - 0x3000, -153},
        {0x8000 - 15542, -248}, // -249 before the curve
        {0x8000 + 15604, 250},  // the seam stays linear
        {0x8000 + 20000, 320},
    };
    for (const Case& c : cases) {
        Axis(0, c.raw);
        EXPECT_EQ(joystick_axis(0), c.value) << std::hex << c.raw;
        EXPECT_EQ(AxisValue[0], c.value);
    }
}

TEST_F(ControllerTest, LostFocusKeepsTheLastValueAndOffReadsNothing) {
    Axis(1, 0xFFFF);
    EXPECT_EQ(joystick_axis(1), 500);
    FocusLost = 1;
    Axis(1, 0x8000);
    EXPECT_EQ(joystick_axis(1), 500);
    FocusLost = 0;
    // No new event is sent here: the centred position arrived while focus was lost and shows as
    // soon as the flag clears.
    EXPECT_EQ(joystick_axis(1), 0);
    game_config().SetInt("Controller", 0);
    control_open();
    Axis(0, 0xFFFF);
    EXPECT_EQ(joystick_axis(0), 0);
    EXPECT_EQ(joystick_throttle(), 100) << "no controller: no throttle either";
}

// Attaching the same stick id again replaces its capabilities; the next poll sees one axis and
// clears ControllerOn.
TEST_F(ControllerTest, FewerThanTwoAxesTurnTheControllerOff) {
    input.attach_joystick(kStick, plat::DeviceCaps{4, 1, 0});
    controller_poll();
    EXPECT_EQ(joystick_axis(0), 0);
    EXPECT_EQ(ControllerOn, 0);
}

TEST_F(ControllerTest, CentreResetTakesThePresentPositions) {
    std::vector<std::string> said;
    // The callback captures nothing, so it reaches the local vector through a static pointer. The
    // outputs are reset before the checks, so no later message can write to the vector once it is
    // gone.
    static std::vector<std::string>* sink;
    sink = &said;
    ship_system_outputs().message = [](int, const char* text, const char*, int32_t, int, int) { sink->push_back(text); };
    Axis(0, 0x9000);
    joystick_centre_reset();
    ship_system_outputs_reset();
    EXPECT_EQ(AxisCentre[0], 0x9000);
    EXPECT_EQ(joystick_axis(0), 0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "JOYSTICK CENTRE HAS BEEN RESET");
    control_open();
    EXPECT_EQ(AxisCentre[0], 0x8000) << "the settings read centres again";
}

// Axis 2 is the throttle and runs backwards: 0xFFFF gives 0 and 0x8000 gives 32767 / 656 = 49. At
// 0 it gives way to axis 6, whose own zero gives 65535 / 656 = 99; 100 is seen only with the
// throttle setting off.
TEST_F(ControllerTest, ThrottleAndSlider) {
    Axis(6, 0x8000);
    Axis(2, 0xFFFF);
    EXPECT_EQ(joystick_throttle(), 0);
    Axis(2, 0x8000);
    EXPECT_EQ(joystick_throttle(), (65535 - 0x8000) / 656);
    Axis(2, 0);
    EXPECT_EQ(joystick_throttle(), (65535 - 0x8000) / 656) << "axis 2 at 0 reads the slider";
    Axis(6, 0);
    EXPECT_EQ(joystick_throttle(), 99);
    game_config().SetInt("Throttle", 0);
    control_open();
    EXPECT_EQ(joystick_throttle(), 100);
}

TEST_F(ControllerTest, HeldHatPostsOnce) {
    ASSERT_EQ(HatMode, 0);
    Hat(0, SDL_HAT_LEFT);
    // Four frames with the hat held must post one key; the next needs a change of direction or a
    // return to centre.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(Posted(), std::vector<int>{60});
    Hat(0, SDL_HAT_CENTERED);
    Frame();
    Hat(0, SDL_HAT_LEFT);
    Frame();
    Hat(0, SDL_HAT_UP);
    Frame();
    Hat(0, SDL_HAT_LEFTUP);  // a diagonal reads as centred
    Frame();
    Hat(0, SDL_HAT_DOWN);
    Frame();
    EXPECT_EQ(Posted(), (std::vector<int>{60, 59, 62}));
}

TEST_F(ControllerTest, TargetHatWorksTheRightDisplay) {
    game_config().SetInt("PrimaryHatMode", 1);
    control_open();
    ASSERT_EQ(HatMode, 1);
    FleetCraftRecord& c = fleet_craft(1);
    c.hud_focus = 2;
    c.cvd_on = 0;
    Hat(0, SDL_HAT_RIGHT);
    Frame();
    EXPECT_EQ(c.cvd_page, 1);
    EXPECT_EQ(c.cvd_on, 1) << "the right display is shown";
    EXPECT_EQ(c.hud_focus, 0) << "the centre display becomes the active one";
    Hat(0, SDL_HAT_LEFT);
    Frame();
    Hat(0, SDL_HAT_DOWN);
    Frame();
    EXPECT_EQ(c.cvd_page, 0);
    // Three presses leave two keys in the queue, so at least one press works the display without
    // posting a key.
    EXPECT_EQ(Posted(), (std::vector<int>{52, 51}));
}

// A held command toggles once and is armed again by a call with false, which is why each press
// below is followed by a release.
TEST_F(ControllerTest, HatToggleOncePerPress) {
    ASSERT_EQ(HatMode, 0);
    for (int i = 0; i < 5; ++i) controller_hat_command(true);
    EXPECT_EQ(HatMode, 1);
    EXPECT_EQ(fleet_craft(1).cvd_page, 1);
    controller_hat_command(false);
    controller_hat_command(true);
    EXPECT_EQ(HatMode, 0);
    controller_hat_command(false);
    // Into target mode while the cockpit looks aside: the forward view is asked for.
    ViewState = 8;
    controller_hat_command(true);
    controller_hat_command(false);
    EXPECT_EQ(HatMode, 1);
    EXPECT_EQ(Posted(), std::vector<int>{59});
    // Two presses bring the mode back to 1 or leave it there, so the empty key queue is the
    // telling check: no forward view is asked for.
    ViewState = 20;  // never a look direction
    controller_hat_command(true);
    controller_hat_command(false);
    controller_hat_command(true);
    controller_hat_command(false);
    EXPECT_EQ(HatMode, 1);
    EXPECT_TRUE(Posted().empty());
    ViewState = 0;
    controller_hat_command(true);
    controller_hat_command(false);
    ASSERT_EQ(HatMode, 0);
    ExternalCameraOn = 1;
    controller_hat_command(true);
    EXPECT_EQ(HatMode, 0) << "no toggle while an external camera is shown";
    controller_hat_command(false);
    ExternalCameraOn = 0;
    // The binding: Alt+J held reads as the command held.
    plat::Input& keys = plat::input_devices();
    keys.focus_gained();
    EXPECT_FALSE(controller_hat_binding_held());
    keys.handle_event(sdl_key(true, SDL_SCANCODE_LALT));
    keys.handle_event(sdl_key(true, SDL_SCANCODE_J));
    EXPECT_TRUE(controller_hat_binding_held());
    keys.handle_event(sdl_key(false, SDL_SCANCODE_LALT));
    EXPECT_FALSE(controller_hat_binding_held()) << "J alone is another binding";
    keys.handle_event(sdl_key(false, SDL_SCANCODE_J));
}

// The external view outlasts the release of the hat; pressing the remembered direction again is
// what ends it and clears LastExternalHat.
TEST_F(ControllerTest, SecondHatTwiceReturnsToTheCockpit) {
    Hat(1, SDL_HAT_LEFT);
    Frame();
    EXPECT_EQ(ExternalCameraOn, 1);
    EXPECT_EQ(LastExternalHat, kHatLeft);
    Hat(1, SDL_HAT_CENTERED);
    Frame();
    EXPECT_EQ(ExternalCameraOn, 1);
    Hat(1, SDL_HAT_LEFT);
    Frame();
    EXPECT_EQ(ExternalCameraOn, 0);
    EXPECT_EQ(LastExternalHat, kHatNone);
}

// Two axes keep the controller on, but without hats both modes become -1 and the hat state reads
// as none.
TEST_F(ControllerTest, MissingHatsSetTheirModes) {
    input.attach_joystick(kStick, plat::DeviceCaps{4, 2, 0});
    Frame();
    EXPECT_EQ(HatMode, -1);
    EXPECT_EQ(Hat2Mode, -1);
    EXPECT_EQ(HatState[0], kHatNone);
    EXPECT_TRUE(Posted().empty());
}

}  // namespace
