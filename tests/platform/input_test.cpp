/*
 * Sends made-up SDL events to an Input and compares the keyboard, mouse and joystick snapshots it
 * hands out with the expected states. An event changes the live state, and a press is also
 * latched; a read reports both and uses the latch up, so the order of events, drops and reads
 * matters in these tests. Focus gates the flow: without it reads are refused and report everything
 * at rest, which is why the fixture grants it before a test body runs. The scan code tests check
 * the functions that turn SDL scancodes and characters into one-byte codes, with bit 7 set for
 * extended keys.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include "support/sdl_events.h"

using namespace plat;
using namespace testsupport;

namespace {

// Runs a table of SDL keys through scan_code_from_sdl, then tries values that are no key at all.
// Code 0 means "no code", so a caller can test the result without a separate flag.
TEST(InputScanCodes, MapsSdlKeysToSetOneCodes) {
    struct Case {
        SDL_Scancode sdl;
        uint8_t code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
        {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F15, 0x66},
        // keypad keys have the plain codes, grey keys the same codes with bit 7
        {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_LGUI, 0xDB},
        // keys the game has no code for
        {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_F20, 0}, {SDL_SCANCODE_AC_BACK, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scan_code_from_sdl(c.sdl), c.code) << SDL_GetScancodeName(c.sdl);
    // The nearest values outside SDL's range, one below it and one past its end, must give 0 like
    // an unknown key.
    EXPECT_EQ(scan_code_from_sdl(-1), 0);
    EXPECT_EQ(scan_code_from_sdl(SDL_NUM_SCANCODES), 0);
    // Dropping bit 7 turns 0xC8 into 0x48, so grey Up and keypad 8 meet on one code.
    EXPECT_EQ(scan_code_without_extended(0xC8), 0x48);
}

// Walks the whole SDL range and notes in owner which scancode claimed a code first. A second claim
// fails and names both keys, since two keys on one code could not be told apart in the 256-entry
// key table.
TEST(InputScanCodes, NoTwoKeysShareACodeExceptTheIsoHash) {
    // 0 marks a free code. That works because the walk starts at 1, so no real owner is ever
    // stored as 0.
    int owner[256] = {};
    for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc) {
        uint8_t code = scan_code_from_sdl(sc);
        // Keys without a code all give 0 and would collide with one another. The ISO hash key is
        // left out because it is allowed to share its code.
        if (code == 0 || sc == SDL_SCANCODE_NONUSHASH) continue;
        EXPECT_EQ(owner[code], 0) << "code " << int(code) << " from " << owner[code] << " and " << sc;
        owner[code] = sc;
    }
}

// Gives a test a fresh Input that has the focus, and a key table that starts out all up. The table
// is kept between reads within one test, so a later check sees what the latest read put there.
struct InputTest : ::testing::Test {
    Input input;
    std::array<uint8_t, 256> keys{};
    void SetUp() override { input.focus_gained(); }
};

// W has code 0x11 and grey Up 0xC8. Letting W go must clear its entry alone, so the second read
// still shows Up as held.
TEST_F(InputTest, KeysGoDownAndUp) {
    input.handle_event(sdl_key(true, SDL_SCANCODE_W));
    input.handle_event(sdl_key(true, SDL_SCANCODE_UP));
    ASSERT_TRUE(input.read_keyboard(keys));
    EXPECT_EQ(keys[0x11], kInputDown);
    EXPECT_EQ(keys[0xC8], kInputDown);
    EXPECT_EQ(keys[0x48], 0);  // grey Up is not keypad 8
    input.handle_event(sdl_key(false, SDL_SCANCODE_W));
    input.read_keyboard(keys);
    EXPECT_EQ(keys[0x11], 0);
    EXPECT_EQ(keys[0xC8], kInputDown);
}

// A press something else answered to (a box's key) reads up while the key stays held, its
// auto-repeats included; let go and pressed anew it counts again. Other presses stay.
TEST_F(InputTest, ADroppedPressReadsUpUntilTheKeyIsPressedAnew) {
    input.handle_event(sdl_key(true, SDL_SCANCODE_ESCAPE));
    input.handle_event(sdl_key(true, SDL_SCANCODE_F1));
    input.handle_event(sdl_key(false, SDL_SCANCODE_F1));
    // F1 was tapped and Escape is still held at this point, both before the first read. The drop
    // names Escape, so F1's latched press must survive it.
    input.drop_key_press(kScanEscape);
    ASSERT_TRUE(input.read_keyboard(keys));
    EXPECT_EQ(keys[kScanEscape], 0) << "held, but dropped";
    EXPECT_EQ(keys[kScanF1], kInputDown) << "another key's press stays";
    // The third argument marks the event as an auto-repeat. SDL sends these while a key stays
    // held, so counting one as a press would undo the drop at once.
    input.handle_event(sdl_key(true, SDL_SCANCODE_ESCAPE, true));
    input.read_keyboard(keys);
    EXPECT_EQ(keys[kScanEscape], 0) << "an auto-repeat is no new press";
    // key_is_down reports the live state, which a drop leaves as it is; read_keyboard is what
    // hides the dropped press.
    EXPECT_TRUE(input.key_is_down(kScanEscape)) << "the key itself is still held";
    input.handle_event(sdl_key(false, SDL_SCANCODE_ESCAPE));
    input.handle_event(sdl_key(true, SDL_SCANCODE_ESCAPE));
    input.read_keyboard(keys);
    EXPECT_EQ(keys[kScanEscape], kInputDown);
    // A key tapped and let go before the drop loses its press only.
    input.handle_event(sdl_key(false, SDL_SCANCODE_ESCAPE));
    input.handle_event(sdl_key(true, SDL_SCANCODE_Y));
    input.handle_event(sdl_key(false, SDL_SCANCODE_Y));
    // Y (0x15) is already up, so there is a latched press to clear but no held key to hide. The
    // next press of Y must therefore show at once, without another key-up first.
    input.drop_key_press(0x15);
    input.read_keyboard(keys);
    EXPECT_EQ(keys[0x15], 0);
    input.handle_event(sdl_key(true, SDL_SCANCODE_Y));
    input.read_keyboard(keys);
    EXPECT_EQ(keys[0x15], kInputDown);

    MouseState m;
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_LEFT));
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_RIGHT));
    // The argument is an index into MouseState's buttons and not SDL's button number: 0 is left, 1
    // is right. The right button has to stay down.
    input.drop_mouse_press(0);
    ASSERT_TRUE(input.read_mouse(m));
    EXPECT_EQ(m.buttons[0], 0);
    EXPECT_EQ(m.buttons[1], kInputDown);
    input.handle_event(sdl_mouse_button(false, SDL_BUTTON_LEFT));
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_LEFT));
    input.read_mouse(m);
    EXPECT_EQ(m.buttons[0], kInputDown);
    // Indexes outside the tables. Nothing is expected of these calls except that they return
    // without harm.
    input.drop_key_press(-1);
    input.drop_key_press(256);
    input.drop_mouse_press(kMouseButtons);
}

// Looks up the key for a character, with SDL's video running. Upper and lower case give the same
// key, and values from 256 up carry a key number instead of a character: 256 + 59 is 0x3B, F1. For
// 600 the number would be 344, which fits no byte, so the result is 0, as it is for 0 and for
// negative values.
TEST(InputScanCodes, TheKeyOfACharacterOnTheLayout) {
    SdlVideo video;
    ASSERT_TRUE(video.ok) << SDL_GetError();
    struct Case {
        int character;
        uint8_t code;
    } cases[] = {{27, kScanEscape}, {13, kScanReturn}, {'Y', 0x15}, {'y', 0x15}, {'N', 0x31},
                 {' ', kScanSpace}, {'1', 0x02}, {256 + 59, kScanF1}, {256 + 0xC8, kScanUp}, {0, 0}, {-3, 0}, {600, 0}};
    for (const Case& c : cases) EXPECT_EQ(scan_code_of_character(c.character), c.code) << c.character;
}

// Loses the focus with A and the left button held, sends input meanwhile, and takes the focus
// back. Reads are refused in between, and afterwards neither the old holds nor the input sent
// meanwhile may show.
TEST_F(InputTest, NothingWithoutFocus) {
    input.handle_event(sdl_key(true, SDL_SCANCODE_A));
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_LEFT));
    input.handle_event(sdl_window_focus(false));
    EXPECT_FALSE(input.has_focus());
    MouseState m;
    EXPECT_FALSE(input.read_keyboard(keys));
    EXPECT_FALSE(input.read_mouse(m));
    EXPECT_EQ(keys[0x1E], 0);
    EXPECT_EQ(m.buttons[0], 0);
    // Input meant for another window is not recorded.
    input.handle_event(sdl_key(true, SDL_SCANCODE_S));
    input.handle_event(sdl_mouse_motion(5, 5));
    input.handle_event(sdl_window_focus(true));
    ASSERT_TRUE(input.read_keyboard(keys));
    ASSERT_TRUE(input.read_mouse(m));
    // Keys held when the focus went are released; their key-ups went elsewhere.
    EXPECT_EQ(keys[0x1E], 0);
    // S (0x1F) and the motion of 5 arrived without focus, so they must not turn up late in the
    // first read after it returns.
    EXPECT_EQ(keys[0x1F], 0);
    EXPECT_EQ(m.buttons[0], 0);
    EXPECT_EQ(m.x, 0);
}

// Motion and wheel steps add up between reads, while buttons keep their state. Here x is 3 + 2 = 5
// and y is -4 + 1 = -3.
TEST_F(InputTest, MouseMovesAndButtons) {
    MouseState m;
    input.handle_event(sdl_mouse_motion(3, -4));
    input.handle_event(sdl_mouse_motion(2, 1));
    input.handle_event(sdl_mouse_wheel(2));
    input.handle_event(sdl_mouse_wheel(-1));
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_LEFT));
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_RIGHT));
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_X1));
    ASSERT_TRUE(input.read_mouse(m));
    EXPECT_EQ(m.x, 5);
    EXPECT_EQ(m.y, -3);
    // One wheel step counts 120, so 2 steps up and 1 back leave 1 x 120.
    EXPECT_EQ(m.z, 120);
    EXPECT_EQ(m.buttons[0], kInputDown);  // left
    EXPECT_EQ(m.buttons[1], kInputDown);  // right
    // The table's order is left, right, middle, while SDL numbers the middle button before the
    // right one. Using SDL's number less one as the index would swap the two.
    EXPECT_EQ(m.buttons[2], 0);           // middle
    EXPECT_EQ(m.buttons[3], kInputDown);  // first side button
    // Movement counts from the previous read; buttons stay held.
    ASSERT_TRUE(input.read_mouse(m));
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.z, 0);
    EXPECT_EQ(m.buttons[0], kInputDown);
    input.handle_event(sdl_mouse_button(false, SDL_BUTTON_LEFT));
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_MIDDLE));
    input.read_mouse(m);
    EXPECT_EQ(m.buttons[0], 0);
    EXPECT_EQ(m.buttons[2], kInputDown);
    // Five buttons are reported until a count is set; a count of 12 is then cut to 8.
    EXPECT_EQ(input.mouse_caps().buttons, 5);
    input.set_mouse_button_count(12);
    EXPECT_EQ(input.mouse_caps().buttons, 8);
}

TEST_F(InputTest, JoystickAxesHatsAndButtons) {
    JoystickState j;
    // The read fails, yet it still fills in a joystick at rest: axes centred and the hat at
    // kHatCentred. A caller that ignores the result sees no movement.
    EXPECT_FALSE(input.read_joystick(j)) << "no joystick yet";
    EXPECT_EQ(j.x, kAxisCentre);
    EXPECT_EQ(j.hats[0], kHatCentred);
    EXPECT_EQ(input.joystick_caps().buttons, 0);

    // The 7 is the id that the events below carry, and the first number of the caps is the button
    // count. That count does not limit what is recorded: button 127 is accepted below although the
    // caps say 12.
    input.attach_joystick(7, plat::DeviceCaps{12, 3, 1});
    EXPECT_EQ(input.joystick_caps().buttons, 12);
    // An axis value is shifted by 32768 into the range 0 to 65535: -32768 gives 0, 32767 gives
    // 65535, 0 gives 32768, and 100 gives 32868. Axis 6 lands in the first slider.
    input.handle_event(sdl_joy_axis(7, 0, -32768));
    input.handle_event(sdl_joy_axis(7, 1, 32767));
    input.handle_event(sdl_joy_axis(7, 2, 0));
    input.handle_event(sdl_joy_axis(7, 6, 100));
    input.handle_event(sdl_joy_hat(7, 0, SDL_HAT_RIGHT));
    input.handle_event(sdl_joy_button(7, true, 127));
    input.handle_event(sdl_joy_button(7, true, 2));
    input.handle_event(sdl_joy_button(8, true, 3));  // another joystick
    ASSERT_TRUE(input.read_joystick(j));
    EXPECT_EQ(j.x, 0);
    EXPECT_EQ(j.y, 65535);
    EXPECT_EQ(j.z, 32768);
    EXPECT_EQ(j.sliders[0], 32868);
    EXPECT_EQ(j.buttons[127], kInputDown);
    EXPECT_EQ(j.buttons[2], kInputDown);
    EXPECT_EQ(j.buttons[3], 0);

    // Hat angles are hundredths of a degree, clockwise from up, so an eighth of a turn is 4500.
    // Since 0 already means up, the centred hat needs a value of its own.
    struct Hat {
        uint8_t sdl;
        uint32_t angle;
    } hats[] = {{SDL_HAT_UP, 0}, {SDL_HAT_RIGHTUP, 4500}, {SDL_HAT_RIGHT, 9000}, {SDL_HAT_RIGHTDOWN, 13500},
                {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000},
                {SDL_HAT_LEFTUP, 31500}, {SDL_HAT_CENTERED, kHatCentred}};
    for (const auto& h : hats) {
        input.handle_event(sdl_joy_hat(7, 0, h.sdl));
        input.read_joystick(j);
        EXPECT_EQ(j.hats[0], h.angle) << int(h.sdl);
    }

    // Removal is matched by the same id, 7. Button 127 was never let go and j still shows it down,
    // so the last check proves that the refused read clears the caller's old state.
    SDL_Event removed{};
    removed.type = SDL_JOYDEVICEREMOVED;
    removed.jdevice.which = 7;
    input.handle_event(removed);
    EXPECT_FALSE(input.has_joystick());
    EXPECT_FALSE(input.read_joystick(j));
    EXPECT_EQ(j.buttons[127], 0);
}

// Unlike keys and mouse buttons, joystick state is still followed without the focus. Reads report
// rest meanwhile, and once the focus is back the first read shows the true position, including a
// button held throughout.
TEST_F(InputTest, JoystickReadsAtRestWithoutFocusAndTrueWhenItReturns) {
    JoystickState j;
    input.attach_joystick(1, plat::DeviceCaps{4, 2, 1});
    input.handle_event(sdl_joy_button(1, true, 0));
    input.handle_event(sdl_window_focus(false));
    // Moved while another window had the focus.
    input.handle_event(sdl_joy_axis(1, 0, 32767));
    EXPECT_FALSE(input.read_joystick(j));
    EXPECT_EQ(j.x, kAxisCentre);
    EXPECT_EQ(j.hats[0], kHatCentred);
    EXPECT_EQ(j.buttons[0], 0);
    input.handle_event(sdl_window_focus(true));
    ASSERT_TRUE(input.read_joystick(j));
    EXPECT_EQ(j.x, 65535);
    EXPECT_EQ(j.buttons[0], kInputDown);
}

TEST(Input, TestInputOpensNoRealJoystick) {
    Input input;
    // In this test opening must fail without starting SDL's joystick subsystem, so the result does
    // not depend on the devices plugged into the machine.
    EXPECT_FALSE(input.open_joystick());
    EXPECT_FALSE(input.has_joystick());
    EXPECT_EQ(input.joystick_caps().axes, 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u) << "SDL's joystick subsystem is left alone";
    // A stand-in counts as the joystick.
    input.attach_joystick(2, plat::DeviceCaps{4, 2, 1});
    // With a joystick attached already, open_joystick succeeds and keeps it: the button count is
    // still 4.
    EXPECT_TRUE(input.open_joystick());
    EXPECT_EQ(input.joystick_caps().buttons, 4);
}

}  // namespace

namespace {

// key_is_down also takes codes without the extended bit and then answers for either key of a pair:
// 0x48 is met by 0xC8, 0x2A by right Shift, and 0x1D by right Ctrl. Codes 0 and 300 name no key
// and give false.
TEST_F(InputTest, KeyIsDownByMessageScanCode) {
    input.handle_event(sdl_key(true, SDL_SCANCODE_UP));
    input.handle_event(sdl_key(true, SDL_SCANCODE_RSHIFT));
    input.handle_event(sdl_key(true, SDL_SCANCODE_RCTRL));
    EXPECT_TRUE(input.key_is_down(0x48)) << "grey Up answers for its scan code";
    EXPECT_TRUE(input.key_is_down(0xC8));
    EXPECT_TRUE(input.key_is_down(0x2A)) << "either Shift";
    EXPECT_TRUE(input.key_is_down(0x1D)) << "either Ctrl";
    EXPECT_FALSE(input.key_is_down(0x38));
    EXPECT_FALSE(input.key_is_down(0x11));
    EXPECT_FALSE(input.key_is_down(0));
    EXPECT_FALSE(input.key_is_down(300));
    // Losing the focus clears the live state as well, although no key-up has arrived.
    input.focus_lost();
    EXPECT_FALSE(input.key_is_down(0x48));
}

}  // namespace

// A key or button pressed and released between two reads shows down in the first read and up
// in the next: a quick click or tap is one click, never none.
TEST_F(InputTest, PressAndReleaseBetweenReadsShowsOnce) {
    input.attach_joystick(7, plat::DeviceCaps{8, 2, 0});
    MouseState m;
    JoystickState j;
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_LEFT));
    input.handle_event(sdl_mouse_button(false, SDL_BUTTON_LEFT));
    input.handle_event(sdl_key(true, SDL_SCANCODE_L));
    input.handle_event(sdl_key(false, SDL_SCANCODE_L));
    input.handle_event(sdl_joy_button(7, true, 3));
    input.handle_event(sdl_joy_button(7, false, 3));
    EXPECT_FALSE(input.key_is_down(0x26)) << "the live state is up";
    ASSERT_TRUE(input.read_mouse(m));
    ASSERT_TRUE(input.read_keyboard(keys));
    ASSERT_TRUE(input.read_joystick(j));
    EXPECT_EQ(m.buttons[0], kInputDown);
    EXPECT_EQ(keys[0x26], kInputDown);
    EXPECT_EQ(j.buttons[3], kInputDown);
    // The first reads used the latched presses up, and the live state is already up, so the second
    // reads must show nothing.
    input.read_mouse(m);
    input.read_keyboard(keys);
    input.read_joystick(j);
    EXPECT_EQ(m.buttons[0], 0);
    EXPECT_EQ(keys[0x26], 0);
    EXPECT_EQ(j.buttons[3], 0);

    // Held across reads: down in each; released: up at the next read.
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_RIGHT));
    for (int i = 0; i < 3; ++i) {
        input.read_mouse(m);
        EXPECT_EQ(m.buttons[1], kInputDown) << i;
    }
    input.handle_event(sdl_mouse_button(false, SDL_BUTTON_RIGHT));
    input.read_mouse(m);
    EXPECT_EQ(m.buttons[1], 0);

    // A press the window loses focus on is no click.
    input.handle_event(sdl_mouse_button(true, SDL_BUTTON_LEFT));
    input.handle_event(sdl_mouse_button(false, SDL_BUTTON_LEFT));
    // The click is still latched because no read came in between. Losing the focus has to discard
    // it, or it would show up as soon as the focus returned.
    input.focus_lost();
    input.focus_gained();
    input.read_mouse(m);
    EXPECT_EQ(m.buttons[0], 0);
}

namespace {

// A chord held and let go, then a plain key: the events as SDL delivers them under X for a held
// Ctrl+Shift+T (presses in order, releases in order) and a tap of Y. Nothing of the chord stays
// held or latched, and the tap reads as Y (0x15), never as another key.
TEST_F(InputTest, AChordHeldAndReleasedLeavesNothingBehind) {
    const SDL_Scancode chord[] = {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_T};
    for (SDL_Scancode sc : chord) input.handle_event(sdl_key(true, sc));
    ASSERT_TRUE(input.read_keyboard(keys));
    // Codes of left Ctrl, left Shift and T, in the order of the chord.
    for (uint8_t code : {0x1D, 0x2A, 0x14}) EXPECT_EQ(keys[code], kInputDown) << int(code);
    for (SDL_Scancode sc : chord) input.handle_event(sdl_key(false, sc));
    input.read_keyboard(keys);
    for (uint8_t code : {0x1D, 0x2A, 0x14}) EXPECT_EQ(keys[code], 0) << int(code);

    input.handle_event(sdl_key(true, SDL_SCANCODE_Y));
    input.handle_event(sdl_key(false, SDL_SCANCODE_Y));
    ASSERT_TRUE(input.read_keyboard(keys));
    // Checks the whole table, so a press reported under some other code fails too.
    for (int code = 0; code < 256; ++code) EXPECT_EQ(keys[code], code == 0x15 ? kInputDown : 0) << code;
    for (int code : {0x1D, 0x2A, 0x38, 0x14, 0x10}) EXPECT_FALSE(input.key_is_down(code)) << code;
}

}  // namespace
