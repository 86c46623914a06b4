// The window's event pump on synthetic SDL events: key messages with set-1 scan codes, system
// keys, characters, mouse, focus, size, and the close request.
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/input.h"
#include "support/sdl_events.h"

namespace {

using plat::WindowMessage;
using plat::WindowMessageKind;
using testsupport::sdl_key;

// The symbol and modifiers are set on top of the event sdl_key builds, because the tests need them
// apart from the scan code. mod is the modifier state carried by the event itself, so a held Alt
// or Ctrl is given here and no earlier key event has to be sent.
SDL_Event key(bool down, SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0) {
    SDL_Event e = sdl_key(down, sc);
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// The event starts zeroed and at most size - 1 bytes are copied, so the text stays terminated even
// if a longer string were cut.
SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// a and b are the event's two data values; for SDL_WINDOWEVENT_SIZE_CHANGED they are the width and
// height, and the other events here leave them 0.
SDL_Event window_event(uint8_t event, int32_t a = 0, int32_t b = 0) { return testsupport::sdl_window_event(event, a, b); }

TEST(EventPump, KeysCarrySetOneScanCodesAndTheirKind) {
    struct Case {
        SDL_Event event;
        WindowMessageKind kind;
        uint8_t scan;
        // Tells apart keys that share a set-1 code: the Up arrow and keypad 8 both give 72, and
        // only the arrow is extended.
        bool extended;
        // 0 stands for a key without a character, such as Shift or F1.
        uint8_t key_char;
    };
    const Case cases[] = {
        {key(true, SDL_SCANCODE_A, SDLK_a), WindowMessageKind::KeyDown, 0x1E, false, 'a'},
        {key(false, SDL_SCANCODE_A, SDLK_a), WindowMessageKind::KeyUp, 0x1E, false, 'a'},
        {key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), WindowMessageKind::KeyDown, 42, false, 0},
        {key(true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT), WindowMessageKind::KeyDown, 54, false, 0},
        {key(true, SDL_SCANCODE_F1, SDLK_F1), WindowMessageKind::KeyDown, 59, false, 0},
        {key(true, SDL_SCANCODE_F12, SDLK_F12), WindowMessageKind::KeyDown, 88, false, 0},
        {key(true, SDL_SCANCODE_UP, SDLK_UP), WindowMessageKind::KeyDown, 72, true, 0},
        {key(true, SDL_SCANCODE_KP_8, SDLK_KP_8), WindowMessageKind::KeyDown, 72, false, '8'},
        // System keys: F10, the Alt key itself, and any key while Alt is held.
        {key(true, SDL_SCANCODE_F10, SDLK_F10), WindowMessageKind::SysKeyDown, 68, false, 0},
        {key(true, SDL_SCANCODE_LALT, SDLK_LALT), WindowMessageKind::SysKeyDown, 56, false, 0},
        {key(true, SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT), WindowMessageKind::SysKeyDown, 59, false, 0},
        {key(false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), WindowMessageKind::SysKeyUp, 56, false, 0},
    };
    for (const Case& c : cases) {
        const auto msgs = plat::EventPump::translate(c.event);
        // One event may give several messages or none, so this guards the msgs[0] reads below. The
        // key message is expected first, whatever follows it.
        ASSERT_FALSE(msgs.empty());
        // scan is a uint8_t, which a stream would print as a character; the cast prints its
        // number.
        EXPECT_EQ(msgs[0].kind, c.kind) << int(c.scan);
        EXPECT_EQ(msgs[0].scan, c.scan);
        EXPECT_EQ(msgs[0].extended, c.extended) << int(c.scan);
        EXPECT_EQ(msgs[0].key_char, c.key_char) << int(c.scan);
    }
}

// Without Num Lock the digit is -1 and not 0, since 0 is itself a keypad digit. Shift and Ctrl are
// reported from either side of the keyboard: the right Shift and the left Ctrl are used here.
TEST(EventPump, KeypadDigitsOnlyWithNumLockAndModifiersAreReported) {
    auto m = plat::EventPump::translate(key(true, SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM));
    EXPECT_EQ(m[0].keypad_digit, 7);
    m = plat::EventPump::translate(key(true, SDL_SCANCODE_KP_7, SDLK_KP_7));
    EXPECT_EQ(m[0].keypad_digit, -1);
    m = plat::EventPump::translate(key(true, SDL_SCANCODE_Q, SDLK_q, KMOD_RSHIFT | KMOD_LCTRL));
    EXPECT_TRUE(m[0].shift);
    EXPECT_TRUE(m[0].ctrl);
    EXPECT_FALSE(m[0].alt);
}

// A printable key gives no character on its key press, or it would arrive twice, once more with
// the text event. Control keys give theirs on the press: Ctrl+C gives 3, the letter's place in the
// alphabet. Releases and Alt+Return give none. Text is decoded from UTF-8, so C3 A9 becomes 0x3 *
// 64 + 0x29 = 0xE9, while the euro sign, U+20AC, lies above 255 and is dropped.
TEST(EventPump, CharactersComeFromTextAndFromControlKeys) {
    struct Case {
        SDL_Event event;
        std::vector<uint32_t> chars;
    };
    const Case cases[] = {
        {text("a"), {'a'}},
        {text("Ab"), {'A', 'b'}},
        {text("\xC3\xA9"), {0xE9}},            // e acute: Latin-1 233
        {text("\xE2\x82\xAC"), {}},             // the euro sign has no 8-bit code here
        {key(true, SDL_SCANCODE_RETURN, SDLK_RETURN), {13}},
        {key(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {8}},
        {key(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {27}},
        {key(true, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), {3}},
        {key(true, SDL_SCANCODE_C, SDLK_c), {}},  // its character comes as text
        {key(false, SDL_SCANCODE_RETURN, SDLK_RETURN), {}},
        {key(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), {}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // Key presses also give key messages, so only Char messages are collected, in order: "Ab"
        // must come out as A, then b.
        for (const WindowMessage& m : plat::EventPump::translate(c.event))
            if (m.kind == WindowMessageKind::Char) got.push_back(m.character);
        EXPECT_EQ(got, c.chars);
    }
}

TEST(EventPump, MouseFocusSizeAndPaint) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 123;
    motion.motion.y = 45;
    auto m = plat::EventPump::translate(motion);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, WindowMessageKind::MouseMove);
    EXPECT_EQ(m[0].x, 123);
    EXPECT_EQ(m[0].y, 45);

    // Buttons are renumbered: SDL counts the right button as 3, the message as 1.
    m = plat::EventPump::translate(testsupport::sdl_mouse_button(true, SDL_BUTTON_RIGHT));
    EXPECT_EQ(m[0].kind, WindowMessageKind::MouseButtonDown);
    EXPECT_EQ(m[0].button, 1);
    m = plat::EventPump::translate(testsupport::sdl_mouse_wheel(-2));
    EXPECT_EQ(m[0].wheel, -2);

    EXPECT_EQ(plat::EventPump::translate(window_event(SDL_WINDOWEVENT_FOCUS_GAINED))[0].kind, WindowMessageKind::SetFocus);
    EXPECT_EQ(plat::EventPump::translate(window_event(SDL_WINDOWEVENT_FOCUS_LOST))[0].kind, WindowMessageKind::KillFocus);
    m = plat::EventPump::translate(window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600));
    EXPECT_EQ(m[0].kind, WindowMessageKind::Size);
    EXPECT_EQ(m[0].x, 800);
    EXPECT_EQ(m[0].y, 600);
    EXPECT_TRUE(plat::EventPump::translate(window_event(SDL_WINDOWEVENT_MINIMIZED))[0].minimized);
    EXPECT_EQ(plat::EventPump::translate(window_event(SDL_WINDOWEVENT_EXPOSED))[0].kind, WindowMessageKind::Paint);
    // A move of the window gives no message at all, so a caller must check for an empty result
    // before reading the first one.
    EXPECT_TRUE(plat::EventPump::translate(window_event(SDL_WINDOWEVENT_MOVED)).empty());
}

// The held buttons are a mask with left as 1 and right as 2, which is not SDL's own:
// SDL_BUTTON_RMASK is 4 and must come out as 2, and left with right, 5 in SDL, as 3.
TEST(EventPump, MouseMessagesCarryTheButtonsHeldAndTheDoubleClick) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
    EXPECT_EQ(plat::EventPump::translate(motion)[0].buttons, 3);
    motion.motion.state = SDL_BUTTON_RMASK;
    EXPECT_EQ(plat::EventPump::translate(motion)[0].buttons, 2);

    // SDL's button event names only the button that changed, not those held, so the message's mask
    // has to take in the change itself: the bit is set on the press and clear on the release.
    SDL_Event down = testsupport::sdl_mouse_button(true, SDL_BUTTON_LEFT);
    down.button.clicks = 2;
    auto m = plat::EventPump::translate(down);
    EXPECT_EQ(m[0].clicks, 2);
    EXPECT_TRUE(m[0].buttons & 1) << "the button pressed counts as held";
    down.button.clicks = 1;
    EXPECT_EQ(plat::EventPump::translate(down)[0].clicks, 1);
    m = plat::EventPump::translate(testsupport::sdl_mouse_button(false, SDL_BUTTON_LEFT));
    EXPECT_FALSE(m[0].buttons & 1) << "the button released is no longer held";
}

// dispatch does both jobs for one event: it updates the Input given to the pump and passes each
// translated message to the handler. The W key is looked up by its set-1 code, 0x11, and not by
// SDL's scan code.
TEST(EventPump, EveryEventReachesTheInputDevicesAndTheHandler) {
    plat::Input input;
    plat::EventPump pump(&input);
    std::vector<WindowMessageKind> seen;
    pump.set_handler([&](const WindowMessage& m) { seen.push_back(m.kind); });
    pump.dispatch(testsupport::sdl_window_focus(true));
    pump.dispatch(key(true, SDL_SCANCODE_W, SDLK_w));
    EXPECT_TRUE(input.has_focus());
    EXPECT_TRUE(input.key_is_down(0x11));
    pump.dispatch(key(false, SDL_SCANCODE_W, SDLK_w));
    EXPECT_FALSE(input.key_is_down(0x11));
    // The whole list is compared, so an extra message, such as a Char for the plain W, would fail
    // here.
    EXPECT_EQ(seen, (std::vector<WindowMessageKind>{WindowMessageKind::SetFocus, WindowMessageKind::KeyDown,
                                                    WindowMessageKind::KeyUp}));
}

// The handler gets a Close message for each event, but the callback runs only when no request is
// pending. The window's close and the quit after it therefore give two messages and one callback.
TEST(EventPump, ClosingRequestsTheShutdownOnce) {
    plat::Input input;
    plat::EventPump pump(&input);
    int closes = 0, close_messages = 0;
    pump.set_close_callback([&] { ++closes; });
    pump.set_handler([&](const WindowMessage& m) { close_messages += m.kind == WindowMessageKind::Close; });
    EXPECT_FALSE(pump.close_requested());
    pump.dispatch(window_event(SDL_WINDOWEVENT_CLOSE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    pump.dispatch(quit);  // SDL follows the window's close with a quit
    EXPECT_TRUE(pump.close_requested());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(close_messages, 2);
    // Clearing the request arms the callback again, as when a close was declined, so the next quit
    // raises closes from 1 to 2.
    pump.clear_close_request();
    pump.dispatch(quit);
    EXPECT_EQ(closes, 2);
}

}  // namespace
