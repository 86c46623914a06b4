/*
 * Starts SDL's video, makes the window and turns SDL events into window messages. The pump drains
 * SDL's queue into dispatch, which gives the raw event to the input devices first and then sends
 * what translate makes of it to the handler. A Close also latches a flag, so the close callback
 * runs once until the flag is cleared. Video must run before a window or a mode list can be had:
 * Window::create starts it, display_largest_mode only checks for it.
 */
#include "platform/window.h"

#include <SDL.h>
#include <signal.h>

#include <csignal>
#include <cstdint>

#include "platform/clock.h"
#include "platform/input.h"

namespace plat {
namespace {

// A hang-up (the terminal the program was started from closed) ends the program as SIGTERM and
// SIGINT do, for which SDL posts a quit event: the pump turns it into a close request.
volatile std::sig_atomic_t g_hangup = 0;
// Signal context allows little more than setting a sig_atomic_t flag; the pump does the work at
// its next call.
void on_hangup(int) { g_hangup = 1; }

void hangup_closes() {
    struct sigaction now {};
    // With a null new action sigaction changes nothing and just reports the present one.
    if (::sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;  // nohup: stays ignored
    struct sigaction act {};
    act.sa_handler = on_hangup;
    sigemptyset(&act.sa_mask);
    // SA_RESTART lets system calls such as a blocked read resume after the signal where they would
    // otherwise fail with EINTR.
    act.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &act, nullptr);
}

// The unshifted character a key types, from its SDL key code (printable ASCII only).
uint8_t key_character(SDL_Keycode key) {
    // SDL's key codes for printable keys are their ASCII values: SDLK_a is 97, which is 'a'.
    if (key >= 32 && key < 127) return static_cast<uint8_t>(key);
    // SDL numbers the keypad 1 to 9 in a row and puts 0 after 9, so 0 needs its own case below.
    // Keypad 5 gives '1' + 4 = '5'.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint8_t>('1' + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_KP_0: return '0';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    default: return 0;
    }
}

// The -1 for other keys is also the default of WindowMessage::keypad_digit, so translate can store
// the result unchecked.
int keypad_digit(SDL_Keycode key) {
    if (key == SDLK_KP_0) return 0;
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 1 + (key - SDLK_KP_1);
    return -1;
}

// The control character a key types that SDL reports no text for: Return, Backspace, Escape,
// Tab, and Ctrl with a letter (1..26). 0 for none.
uint32_t control_character(SDL_Keycode key, bool ctrl) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_ESCAPE: return 27;
    case SDLK_TAB: return 9;
    default: break;
    }
    // Key codes name the unshifted letter, so Shift makes no difference: Ctrl+C is 99 - 97 + 1 =
    // 3.
    if (ctrl && key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>(key - SDLK_a + 1);
    return 0;
}

// Decodes UTF-8 text into code points; malformed bytes are skipped.
std::vector<uint32_t> utf8_code_points(const char* s) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        uint32_t c = *p;
        int extra = 0;
        // The lead byte tells how many bytes follow and keeps its low bits. For C3 A9, C3 leaves 3
        // with one byte to come, and (3 << 6) | 0x29 gives 0xE9.
        if (c < 0x80) extra = 0;
        else if ((c & 0xE0) == 0xC0) { c &= 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { c &= 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { c &= 0x07; extra = 3; }
        else { ++p; continue; }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The closing NUL is no continuation byte either, so a sequence cut short at the end
            // of the text stops here and is not read past. The byte that failed is not consumed:
            // the outer loop takes it as a new start.
            if ((*p & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        if (ok) out.push_back(c);
    }
    return out;
}

// SDL counts left 1, middle 2, right 3 and the side buttons 4 and 5. Right and middle change
// places here, and the side buttons become 3 and 4.
int mouse_button(uint8_t sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdl_button - 1;
    }
}

// Buttons held in SDL's button mask, as WindowMessage::buttons bits.
int held_buttons(uint32_t state) {
    int held = 0;
    // Each held button moves from SDL's bit to the bit of its message number: the right button,
    // bit 2 in SDL's mask, comes out as bit 1.
    for (uint8_t b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X2; ++b)
        if (state & SDL_BUTTON(b)) held |= 1 << mouse_button(b);
    return held;
}

// Shift, Ctrl and Alt as held when a mouse event is translated (SDL keeps no modifiers in them).
void mouse_modifiers(WindowMessage& m) {
    // Without the video subsystem, as with events fed in by hand, no modifier counts as held.
    const SDL_Keymod mod = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetModState() : KMOD_NONE;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_ALT) != 0;
}

// An event's time on the program clock. SDL stamps each event with its millisecond ticks when it
// takes the event from the window system; the event's age at this moment is taken off the program
// clock's now. An event without a stamp (made by hand) is taken as now.
int64_t event_time_ms(uint32_t stamp) {
    const int64_t now = clock_ms();
    if (stamp == 0) return now;
    // Unsigned subtraction stays right when the 32-bit tick count wraps: ticks 5 less stamp
    // 0xFFFFFFFB is an age of 10.
    const uint32_t age = SDL_GetTicks() - stamp;
    // A stamp slightly ahead of the ticks wraps to a huge age; anything over half the range is
    // taken as now, not as weeks ago.
    return age > 0x7fffffffu ? now : now - static_cast<int64_t>(age);
}

}  // namespace

EventPump::EventPump(Input* input) : input_(input) {}

// An event may give no message, one or several: pressing Return gives a key down followed by a
// Char of 13, and a text input event gives a Char for each character that fits.
std::vector<WindowMessage> EventPump::translate(const SDL_Event& e) {
    std::vector<WindowMessage> out;
    WindowMessage m;
    m.time_ms = event_time_ms(e.common.timestamp);
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const uint8_t code = scan_code_from_sdl(e.key.keysym.scancode);
        const SDL_Keycode key = e.key.keysym.sym;
        const uint16_t mod = e.key.keysym.mod;
        m.scan = scan_code_without_extended(code);
        // Bit 7 of the scan code marks a grey key; it goes into `extended`, since `scan` is stored
        // without it.
        m.extended = (code & 0x80) != 0;
        m.repeat = e.key.repeat != 0;
        m.key_char = key_character(key);
        m.shift = (mod & KMOD_SHIFT) != 0;
        m.ctrl = (mod & KMOD_CTRL) != 0;
        m.alt = (mod & KMOD_ALT) != 0;
        const bool alt_key = key == SDLK_LALT || key == SDLK_RALT;
        // The Alt keys are also known by key code, because on Alt's own release the modifier may
        // already be gone from `mod`.
        const bool system = m.alt || alt_key || key == SDLK_F10;
        if (down) {
            m.kind = system ? WindowMessageKind::SysKeyDown : WindowMessageKind::KeyDown;
            // SDL gives keypad keys the same key codes with Num Lock on or off, so the modifier
            // decides whether a digit is meant.
            if (!system && (mod & KMOD_NUM)) m.keypad_digit = keypad_digit(key);
        } else {
            m.kind = system ? WindowMessageKind::SysKeyUp : WindowMessageKind::KeyUp;
        }
        out.push_back(m);
        // Printable characters come through SDL_TEXTINPUT; this covers the keys that give no such
        // event. With Alt held, no character is made.
        if (down && !m.alt) {
            if (const uint32_t c = control_character(key, m.ctrl)) {
                WindowMessage ch;
                ch.kind = WindowMessageKind::Char;
                ch.character = c;
                out.push_back(ch);
            }
        }
        break;
    }
    case SDL_TEXTINPUT:
        for (uint32_t c : utf8_code_points(e.text.text)) {
            if (c == 0 || c > 255) continue;  // only what fits the 8-bit character set
            WindowMessage ch;
            ch.kind = WindowMessageKind::Char;
            ch.character = c;
            out.push_back(ch);
        }
        break;
    case SDL_MOUSEMOTION:
        m.kind = WindowMessageKind::MouseMove;
        m.x = e.motion.x;
        m.y = e.motion.y;
        m.buttons = held_buttons(e.motion.state);
        mouse_modifiers(m);
        out.push_back(m);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        m.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowMessageKind::MouseButtonDown : WindowMessageKind::MouseButtonUp;
        m.button = mouse_button(e.button.button);
        m.x = e.button.x;
        m.y = e.button.y;
        // SDL keeps counting through a run of quick clicks, so a third or later click is reported
        // as 2.
        m.clicks = e.button.clicks >= 2 ? 2 : 1;
        // SDL's live button state may lag behind or run ahead of this event: the event decides.
        int held = SDL_WasInit(SDL_INIT_VIDEO) ? held_buttons(SDL_GetMouseState(nullptr, nullptr)) : 0;
        // With left held and right going down, 1 | 2 gives 3; on right's release the bit is
        // cleared again and 1 is left.
        if (e.type == SDL_MOUSEBUTTONDOWN) held |= 1 << m.button;
        else held &= ~(1 << m.button);
        m.buttons = held;
        mouse_modifiers(m);
        out.push_back(m);
        break;
    }
    case SDL_MOUSEWHEEL:
        m.kind = WindowMessageKind::MouseWheel;
        // A flipped wheel (natural scrolling) reports the opposite sign; negating it keeps
        // positive away from the user.
        m.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        out.push_back(m);
        break;
    case SDL_QUIT:
        m.kind = WindowMessageKind::Close;
        out.push_back(m);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: m.kind = WindowMessageKind::SetFocus; out.push_back(m); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m.kind = WindowMessageKind::KillFocus; out.push_back(m); break;
        case SDL_WINDOWEVENT_CLOSE: m.kind = WindowMessageKind::Close; out.push_back(m); break;
        // SDL sends this for resizes made by the program and by the user alike, so
        // SDL_WINDOWEVENT_RESIZED can fall to the default.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m.kind = WindowMessageKind::Size;
            m.x = e.window.data1;
            m.y = e.window.data2;
            out.push_back(m);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m.kind = WindowMessageKind::Size;
            // `x` and `y` stay 0 here, so a handler must look at `minimized` before it takes them
            // as a size.
            m.minimized = true;
            out.push_back(m);
            break;
        case SDL_WINDOWEVENT_EXPOSED: m.kind = WindowMessageKind::Paint; out.push_back(m); break;
        default: break;
        }
        break;
    default: break;
    }
    return out;
}

void EventPump::dispatch(const SDL_Event& event) {
    (input_ ? *input_ : input_devices()).handle_event(event);
    for (const WindowMessage& m : translate(event)) {
        if (m.kind == WindowMessageKind::Close) {
            // Two close events (SDL sends a window close and then a quit) make one request.
            const bool first = !close_requested_;
            // Set before the callbacks run, so that code they call already sees the request. The
            // handler gets each Close; only on_close_ is held back after the first.
            close_requested_ = true;
            if (handler_) handler_(m);
            if (first && on_close_) on_close_();
            continue;
        }
        if (handler_) handler_(m);
    }
}

// The count takes in the quit event made for a hang-up and events that give no message.
int EventPump::pump() {
    SDL_Event e;
    int n = 0;
    if (g_hangup) {
        // Cleared before the dispatch, so a hang-up that comes while it runs is kept for the next
        // pump.
        g_hangup = 0;
        // This leaves the timestamp 0 as well, which event_time_ms takes as now.
        SDL_zero(e);
        e.type = SDL_QUIT;
        dispatch(e);
        ++n;
    }
    while (SDL_PollEvent(&e)) {
        dispatch(e);
        ++n;
    }
    return n;
}

// --- Window ---

const char* const kNoDisplayMessage = "no display: set DISPLAY or run it on a desktop";

bool video_driver_shows(const char* driver, const char* requested) {
    if (requested && *requested) return true;
    if (!driver) return false;
    for (const char* headless : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, headless) == 0) return false;
    return true;
}

bool video_start(std::string* error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("cannot start the video subsystem: ") + SDL_GetError();
        return false;
    }
    // The driver can be asked for only after the start, since SDL names none until the subsystem
    // runs.
    if (!video_driver_shows(SDL_GetCurrentVideoDriver(), SDL_GetHint("SDL_VIDEODRIVER"))) {
        // Without this the next call would find video running and return true on a driver that
        // shows nothing.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error) *error = kNoDisplayMessage;
        return false;
    }
    hangup_closes();
    return true;
}

bool display_largest_mode(int& width, int& height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    int best_w = 0, best_h = 0;
    // A negative count, SDL's sign of an error, skips the loop and leaves the desktop mode to try.
    const int modes = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < modes; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        // Size means area, taken in 64 bits so the product cannot overflow: 1920x1080 (2,073,600)
        // beats 1600x1200 (1,920,000). Of modes with equal area the first one stays.
        if (int64_t{m.w} * m.h > int64_t{best_w} * best_h) best_w = m.w, best_h = m.h;
    }
    SDL_DisplayMode desktop;
    if (best_w <= 0 && SDL_GetDesktopDisplayMode(0, &desktop) == 0) best_w = desktop.w, best_h = desktop.h;
    // On failure `width` and `height` keep the caller's values.
    if (best_w <= 0 || best_h <= 0) return false;
    width = best_w;
    height = best_h;
    return true;
}

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
    if (!video_start(error)) return nullptr;
    // SDL reads these attributes when it creates the window, so they must be set before that.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // drawing goes to off-screen targets with their own depth
    uint32_t flags = SDL_WINDOW_OPENGL | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    // This kind of full screen switches the display's mode to suit the size asked for, unlike
    // SDL's desktop full screen.
    if (options.full_screen) flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (!w) {
        if (error) *error = std::string("cannot create the window: ") + SDL_GetError();
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach. From here on the destructor
    // owns the SDL window.
    std::unique_ptr<Window> win(new Window());
    win->window_ = w;
    win->full_screen_ = options.full_screen;
    return win;
}

// Destroys the window alone; the video subsystem stays up, so another window can be made.
Window::~Window() {
    if (window_) SDL_DestroyWindow(window_);
}

void Window::client_size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Window::set_client_size(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    // A changed size shifts the window's middle, so it is centred anew; in full screen it has no
    // place to set.
    if (!full_screen_) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void Window::resize_client(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void Window::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::show() { SDL_ShowWindow(window_); }

}  // namespace plat
