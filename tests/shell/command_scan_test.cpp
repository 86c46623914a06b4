// The command scan of the settings object, driven by synthetic SDL input.
#include "core/game_config.h"

#include <gtest/gtest.h>

#include "support/sdl_events.h"
#include "support/support.h"

using namespace testsupport;

namespace {

// These are the numbers BindKey takes and the scan returns. Zero can't be a command, because the
// scan returns it to say that nothing is left.
enum {
    kLogistix = 1, kConfig = 8, kQuit = 15, kExit = 11, kElapseTime1 = 12, kElapseTime2 = 13, kFireLaser = 17, kRoll = 18,
    kFireWeapon = 32, kMoveForward = 33, kMoveBackward = 34, kStrafeLeft = 35, kRollLeft = 41,
    kCameraType = 59, kLookUp = 66,
};

constexpr int32_t kStick = 3;  // instance id of the stand-in joystick

// Each test gets its own folder, settings and input state, so a rebinding in one can't reach
// another. The folder is declared before the settings because their initialiser builds the file
// path from it.
struct ScanTest : ::testing::Test {
    TempDir dir;
    GameConfig cfg{dir / "kvlconfig.ini"};
    plat::Input input;

    void SetUp() override {
        input.focus_gained();
        // The capabilities are 12 buttons, 3 axes and 2 hats, which JoystickQueries reads back and
        // the button limit test depends on.
        input.attach_joystick(kStick, plat::DeviceCaps{12, 3, 2});
        ASSERT_TRUE(cfg.OpenInputDevices(&input));
    }
    void key(bool down, SDL_Scancode sc) { input.handle_event(sdl_key(down, sc)); }
    // Every command of a table one frame delivers.
    std::vector<int32_t> frame(CommandScope scope = CommandScope::Play) {
        std::vector<int32_t> out;
        // NextCommand starts a frame's scan on the chosen table and gives its first command;
        // ScanCommands carries the same scan on until it returns 0. Held keys stay held between
        // calls, so a test needs no new press to see a command again.
        for (int32_t c = cfg.NextCommand(scope); c != 0; c = cfg.ScanCommands()) out.push_back(c);
        return out;
    }
};

TEST_F(ScanTest, ShiftChoosesTheShiftedBinding) {
    key(true, SDL_SCANCODE_A);
    EXPECT_EQ(frame(), std::vector<int32_t>{kStrafeLeft});
    // A is still held from above, so only the modifier changes between the two frames. Either
    // Shift key serves: the right one here, the left one below.
    key(true, SDL_SCANCODE_RSHIFT);
    EXPECT_EQ(frame(), std::vector<int32_t>{kRollLeft});
    key(false, SDL_SCANCODE_RSHIFT);
    key(false, SDL_SCANCODE_A);
    key(true, SDL_SCANCODE_LCTRL);
    key(true, SDL_SCANCODE_LSHIFT);
    key(true, SDL_SCANCODE_T);
    EXPECT_EQ(frame(CommandScope::Screens), std::vector<int32_t>{kElapseTime2});
    // Modifiers must match exactly: Ctrl+Shift+T gives 13, and the same held T gives 12 once Shift
    // is up.
    key(false, SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(frame(CommandScope::Screens), std::vector<int32_t>{kElapseTime1});
    key(false, SDL_SCANCODE_LCTRL);
    key(false, SDL_SCANCODE_T);
    key(true, SDL_SCANCODE_RALT);
    key(true, SDL_SCANCODE_Q);
    EXPECT_EQ(frame(CommandScope::Screens), std::vector<int32_t>{kExit});
}

// A key of both tables delivers the command of the table the scan reads: the shipped F8 is the
// options screen's on a management screen and the camera type's in play.
TEST_F(ScanTest, EachTableDeliversItsOwnCommandOfAKey) {
    key(true, SDL_SCANCODE_F8);
    EXPECT_EQ(frame(CommandScope::Screens), std::vector<int32_t>{kConfig});
    EXPECT_EQ(frame(), std::vector<int32_t>{kCameraType});
    key(true, SDL_SCANCODE_W);
    key(true, SDL_SCANCODE_F1);
    // F8 was pressed first yet comes last, since keys are delivered in the order of their codes
    // and not of their presses.
    EXPECT_EQ(frame(CommandScope::Screens), (std::vector<int32_t>{kLogistix, kConfig})) << "W moves only in play";
    EXPECT_EQ(frame(), (std::vector<int32_t>{kMoveForward, kCameraType})) << "F1 opens a screen only from a screen";
}

TEST_F(ScanTest, ModifierKeysAloneDeliverNothing) {
    // Strafe is bound to ALT alone; it is never delivered.
    for (SDL_Scancode m : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL,
                           SDL_SCANCODE_LALT, SDL_SCANCODE_RALT})
        key(true, m);
    // Both calls are checked because a scan that finds nothing must also stay finished when it is
    // continued.
    EXPECT_EQ(cfg.NextCommand(CommandScope::Play), 0);
    EXPECT_EQ(cfg.ScanCommands(), 0);
}

TEST_F(ScanTest, OneCommandPerCallInOrder) {
    key(true, SDL_SCANCODE_S);  // 0x1F
    key(true, SDL_SCANCODE_W);  // 0x11
    // W comes out before S although S went down first, because code 0x11 is lower than 0x1F.
    EXPECT_EQ(cfg.NextCommand(CommandScope::Play), kMoveForward);
    EXPECT_EQ(cfg.ScanCommands(), kMoveBackward);
    EXPECT_EQ(cfg.ScanCommands(), 0);
    EXPECT_EQ(cfg.ScanCommands(), 0) << "the scan stays at its end";
    // Keys still held: the next frame delivers them again.
    EXPECT_EQ(frame(), (std::vector<int32_t>{kMoveForward, kMoveBackward}));

    // Mouse buttons first, then joystick buttons, then keys.
    input.handle_event(sdl_joy_button(kStick, true, 1));
    input.handle_event(sdl_joy_button(kStick, true, 0));
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_LEFT));
    // The order follows the devices, not the command numbers: mouse gives 32, joystick buttons 0
    // and 1 give 17 and 18 though pressed in reverse, then the keys give 33 and 34.
    EXPECT_EQ(frame(), (std::vector<int32_t>{kFireWeapon, kFireLaser, kRoll, kMoveForward, kMoveBackward}));
}

TEST_F(ScanTest, KeyWithoutBindingForTheModifiersIsConsumed) {
    key(true, SDL_SCANCODE_LCTRL);
    key(true, SDL_SCANCODE_W);  // Ctrl+W is bound to nothing
    key(true, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(cfg.NextCommand(CommandScope::Screens), 0) << "Ctrl+Esc is bound to nothing either";
    // Consuming clears the key's entry in the settings' own copy of the keyboard: 0x11 is W, 0x01
    // is Escape and 0x1D is left Ctrl, which must survive so that later keys in the scan still see
    // it.
    EXPECT_EQ(cfg.LastKeyboard()[0x11], 0);
    EXPECT_EQ(cfg.LastKeyboard()[0x01], 0);
    EXPECT_EQ(cfg.LastKeyboard()[0x1D], plat::kInputDown) << "modifier keys are not consumed";
    key(false, SDL_SCANCODE_LCTRL);
    // Escape gets no new press here. Consuming it touched only that frame's copy, so the next
    // frame finds it held, now without Ctrl, and delivers its plain binding.
    EXPECT_EQ(frame(CommandScope::Screens), std::vector<int32_t>{kQuit});
    EXPECT_EQ(frame(), std::vector<int32_t>{kMoveForward}) << "each table's scan reads the keys held";
}

TEST_F(ScanTest, ButtonsBeyondTheDeviceCountAreNeverDelivered) {
    // Mouse names count from 0 and joystick names from 1. MBUTTON06 is therefore index 6, past a
    // 5-button mouse, while JBUTTON12 is index 11, the last of 12, and JBUTTON13 is index 12, one
    // too many.
    cfg.BindKey(kQuit, "MBUTTON06");
    cfg.BindKey(kExit, "JBUTTON12");
    cfg.BindKey(kLookUp, "JBUTTON13");
    input.handle_event(sdl_mouse_button(true, 7));   // SDL's button 7 is the mouse's button 6
    input.handle_event(sdl_joy_button(kStick, true, 11));
    input.handle_event(sdl_joy_button(kStick, true, 12));
    EXPECT_EQ(frame(CommandScope::Screens), std::vector<int32_t>{kExit}) << "mouse reports 5 buttons, joystick 12";
    EXPECT_EQ(frame(), std::vector<int32_t>{});
    // The mouse button is still down from before; with 8 buttons reported, index 6 is in range and
    // its command now arrives ahead of the joystick's.
    input.set_mouse_button_count(8);
    cfg.OpenInputDevices(&input);
    EXPECT_EQ(frame(CommandScope::Screens), (std::vector<int32_t>{kQuit, kExit}));
}

TEST_F(ScanTest, RebindingTakesEffectAtOnce) {
    // The new binding replaces the shipped one, so W must stop moving the ship as well as Up
    // starting to.
    cfg.BindKey(kMoveForward, "UP");
    key(true, SDL_SCANCODE_W);
    EXPECT_EQ(frame(), std::vector<int32_t>{});
    key(true, SDL_SCANCODE_KP_8);
    EXPECT_EQ(frame(), std::vector<int32_t>{}) << "keypad 8 is not the grey Up key";
    key(true, SDL_SCANCODE_UP);
    EXPECT_EQ(frame(), std::vector<int32_t>{kMoveForward});
    key(true, SDL_SCANCODE_PAGEUP);
    EXPECT_EQ(frame(), (std::vector<int32_t>{kMoveForward, kLookUp}));
}

TEST_F(ScanTest, NothingWhileTheWindowLacksFocus) {
    key(true, SDL_SCANCODE_W);
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_LEFT));
    input.handle_event(sdl_joy_button(kStick, true, 0));
    input.handle_event(sdl_joy_axis(kStick, 0, 32767));
    input.handle_event(sdl_window_focus(false));
    // The read fails here because a joystick is attached and can't be read without focus.
    // JoystickQueries shows the other case, where losing focus with no joystick still returns
    // true.
    EXPECT_FALSE(cfg.ReadDevices());
    EXPECT_EQ(cfg.NextCommand(CommandScope::Play), 0);
    EXPECT_EQ(cfg.GetPressedKeyName(), std::nullopt);
    EXPECT_FALSE(cfg.ReadJoystick());
    EXPECT_EQ(cfg.GetJoystickAxis(0), plat::kAxisCentre) << "the stick reads at rest";
    EXPECT_EQ(cfg.GetJoystickHat(0), -1);

    input.handle_event(sdl_window_focus(true));
    // The joystick is seen as it is; keys and mouse buttons held before wait for new presses.
    EXPECT_EQ(frame(), std::vector<int32_t>{kFireLaser});
    // The axis was never moved again, so this is the position sent before the focus was lost:
    // 32767 + 32768 = 65535.
    EXPECT_EQ(cfg.GetJoystickAxis(0), 65535);
    key(true, SDL_SCANCODE_W);
    EXPECT_EQ(frame(), (std::vector<int32_t>{kFireLaser, kMoveForward}));
}

TEST_F(ScanTest, WithoutDevicesReadsFailAndNothingFires) {
    cfg.CloseInputDevices();
    key(true, SDL_SCANCODE_W);
    EXPECT_FALSE(cfg.ReadDevices());
    EXPECT_EQ(cfg.NextCommand(CommandScope::Play), 0);
    EXPECT_EQ(cfg.GetJoystickAxisCount(), 0);
    // With the devices closed an axis reads 0, not the centre value that an attached stick gives
    // while the window lacks focus.
    EXPECT_EQ(cfg.GetJoystickAxis(0), 0);
    EXPECT_EQ(cfg.GetJoystickHat(0), -1);
    EXPECT_FALSE(cfg.OpenInputDevices(nullptr));
}

TEST_F(ScanTest, PressedKeyName) {
    EXPECT_EQ(cfg.GetPressedKeyName(), std::nullopt);
    key(true, SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(cfg.GetPressedKeyName(), std::nullopt) << "modifiers alone name nothing";
    key(true, SDL_SCANCODE_NONUSBACKSLASH);
    EXPECT_EQ(cfg.GetPressedKeyName(), std::nullopt) << "a key without a name";
    key(true, SDL_SCANCODE_RCTRL);
    key(true, SDL_SCANCODE_LALT);
    key(true, SDL_SCANCODE_F5);
    key(true, SDL_SCANCODE_PAGEDOWN);
    // Modifiers are named in a fixed order whatever the order or side pressed. F5 is chosen over
    // Page Down, and the nameless key, still held, is passed over.
    EXPECT_EQ(cfg.GetPressedKeyName(), "SHIFT+CTRL+ALT+F5");
    EXPECT_EQ(cfg.LastKeyboard()[0x3F], plat::kInputDown) << "nothing is consumed";
    input.handle_event(sdl_joy_button(kStick, true, 127));
    input.handle_event(sdl_joy_button(kStick, true, 2));
    // A joystick button outranks the keys and takes no modifier prefix, though Shift, Ctrl and Alt
    // are all down. Index 2 is named JBUTTON3, and button 127 doesn't win by being pressed first.
    EXPECT_EQ(cfg.GetPressedKeyName(), "JBUTTON3");
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_RIGHT));
    EXPECT_EQ(cfg.GetPressedKeyName(), "MBUTTON01");
    EXPECT_EQ(cfg.CaptureBinding(), "MBUTTON01");

    // What is captured binds the same input.
    for (SDL_Scancode m : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_F5})
        key(false, m);
    // The buttons must be let go first, since a held mouse or joystick button would be named
    // instead of the key.
    input.handle_event(sdl_mouse_button(false, SDL_BUTTON_RIGHT));
    input.handle_event(sdl_joy_button(kStick, false, 2));
    input.handle_event(sdl_joy_button(kStick, false, 127));
    key(true, SDL_SCANCODE_KP_PLUS);
    key(true, SDL_SCANCODE_LSHIFT);
    auto text = cfg.GetPressedKeyName();
    ASSERT_EQ(text, "SHIFT+NUM+");
    cfg.BindKey(kQuit, *text);
    // Page Down has been held since the first half of the test, so the scan meets it under Shift
    // too and must deliver only the new binding.
    EXPECT_EQ(frame(CommandScope::Screens), std::vector<int32_t>{kQuit}) << "Shift+PgDn is bound to nothing";
}

TEST_F(ScanTest, JoystickQueries) {
    EXPECT_EQ(cfg.GetJoystickAxisCount(), 3);
    EXPECT_EQ(cfg.GetJoystickHatCount(), 2);
    EXPECT_EQ(cfg.GetJoystickButtonCount(), 12);
    // Signed axis values are shifted by 32768 into 0 to 65535: -32768 becomes 0, 1000 becomes
    // 33768 and -1 becomes 32767.
    input.handle_event(sdl_joy_axis(kStick, 0, -32768));
    input.handle_event(sdl_joy_axis(kStick, 1, 1000));
    input.handle_event(sdl_joy_axis(kStick, 2, -1));
    input.handle_event(sdl_joy_axis(kStick, 3, 500));
    input.handle_event(sdl_joy_axis(kStick, 6, 32767));
    input.handle_event(sdl_joy_hat(kStick, 0, SDL_HAT_LEFT));
    ASSERT_TRUE(cfg.ReadJoystick());
    EXPECT_EQ(cfg.GetJoystickAxis(0), 0);
    EXPECT_EQ(cfg.GetJoystickAxis(1), 33768);
    EXPECT_EQ(cfg.GetJoystickAxis(2), 32767);
    EXPECT_EQ(cfg.GetJoystickAxis(3), 0) << "only X, Y, Z and the first slider";
    EXPECT_EQ(cfg.GetJoystickAxis(6), 65535);
    EXPECT_EQ(cfg.GetJoystickAxis(-1), 0);
    // A hat reads as hundredths of a degree clockwise from up, so left is 270 degrees, or 27000. A
    // result of -1 stands for both a centred hat and a missing one, so callers can't tell them
    // apart.
    EXPECT_EQ(cfg.GetJoystickHat(0), 27000);
    EXPECT_EQ(cfg.GetJoystickHat(1), -1) << "centred";
    EXPECT_EQ(cfg.GetJoystickHat(2), -1) << "no such hat";
    EXPECT_EQ(cfg.GetJoystickHat(-1), -1);

    // Unplugged: no joystick, no buttons, axes read 0.
    input.detach_joystick();
    EXPECT_TRUE(cfg.ReadDevices());
    EXPECT_EQ(cfg.GetJoystickAxisCount(), 0);
    input.focus_lost();
    EXPECT_TRUE(cfg.ReadDevices()) << "without a joystick nothing failed";
    EXPECT_EQ(cfg.NextCommand(CommandScope::Play), 0);
    // Zero rather than the centre value: with the joystick gone there is no stick to report at
    // rest.
    EXPECT_EQ(cfg.GetJoystickAxis(0), 0);
    EXPECT_EQ(cfg.GetJoystickHat(0), -1);
}

}  // namespace
