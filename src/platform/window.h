// window: the program's one SDL window and its event pump.
//
// The pump turns SDL events into the window messages the game handles (key down and up with PC
// set-1 scan codes, characters, mouse, focus, close, size, paint) and hands every event to the
// input devices (plat::input_devices()) as well. Closing the window never ends the program by
// itself: it sets the close-requested flag and calls the close callback, and the game runs its
// orderly shutdown when it sees them.
//
// EventPump does the translation without a window, so tests can feed it synthetic SDL events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace plat {

class Input;

enum class WindowMessageKind {
    KeyDown,     // a key went down (or repeats); not while Alt is held, see SysKeyDown
    KeyUp,
    SysKeyDown,  // a key went down while Alt is held, the Alt key itself, or F10
    SysKeyUp,
    Char,        // a character typed: `character` 1..255 (Latin-1), control characters included
    MouseMove,   // `x`, `y` in client pixels
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,  // `wheel` in notches, positive away from the user
    SetFocus,
    KillFocus,
    Close,       // the user asked to close the window
    Size,        // the client area is now `x` by `y` pixels (`minimized` when iconified)
    Paint,       // the window's contents must be shown again
};

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::Paint;
    uint8_t scan = 0;          // keys: the set-1 scan code without the grey-key bit (42 left Shift)
    bool extended = false;     // keys: a grey key (cursor block, right Ctrl and Alt, keypad Enter)
    bool repeat = false;       // KeyDown / SysKeyDown: auto-repeat
    uint8_t key_char = 0;      // keys: the key's unshifted character ('a', '1', ' '), 0 for none
    int keypad_digit = -1;     // KeyDown: 0..9 for a keypad digit key while Num Lock is on
    bool shift = false, ctrl = false, alt = false;  // modifiers held with a key or a mouse message
    uint32_t character = 0;    // Char
    int x = 0, y = 0;          // mouse position, or the new client size
    int button = 0;            // mouse buttons: 0 left, 1 right, 2 middle, 3 and 4 side buttons
    int buttons = 0;           // mouse messages: buttons held after the event (bit n: button n)
    int clicks = 1;            // MouseButtonDown: 2 for the second press of a double click
    int wheel = 0;
    bool minimized = false;    // Size
    int64_t time_ms = 0;       // when the event happened, on the program clock (plat::clock_ms)
};

using WindowHandler = std::function<void(const WindowMessage&)>;

// Translates SDL events into window messages and forwards them.
class EventPump {
public:
    // Events also go to `input` (null: plat::input_devices()).
    explicit EventPump(Input* input = nullptr);

    void set_handler(WindowHandler handler) { handler_ = std::move(handler); }
    void set_close_callback(std::function<void()> on_close) { on_close_ = std::move(on_close); }

    // The messages an event stands for, in order (pure: no state besides the close flag).
    static std::vector<WindowMessage> translate(const SDL_Event& event);

    // Takes one event: forwards it to the input devices, then hands its messages to the
    // handler. A Close message sets the close-requested flag and calls the close callback.
    void dispatch(const SDL_Event& event);
    // Handles every waiting SDL event; returns how many there were.
    int pump();

    bool close_requested() const { return close_requested_; }
    void clear_close_request() { close_requested_ = false; }

private:
    Input* input_;
    WindowHandler handler_;
    std::function<void()> on_close_;
    bool close_requested_ = false;
};

struct WindowOptions {
    std::string title = "kvl";
    int width = 640, height = 480;  // client area (full screen: the display mode)
    bool full_screen = false;
    bool hidden = false;            // make the window without showing it
};

// Starts SDL's video subsystem when it is not running; false with `error` set when it cannot.
// From then on SIGHUP, like SIGTERM and SIGINT, comes to the pump as a close request.
// Without a display SDL would fall back to a driver that shows nothing: unless SDL_VIDEODRIVER
// asks for a driver by name, that is refused with kNoDisplayMessage (the subsystem is stopped
// again).
bool video_start(std::string* error = nullptr);
// What video_start says when there is no display to show the window on.
extern const char* const kNoDisplayMessage;
// Whether a video driver shows windows to a person: false for SDL's drivers without a display
// ("offscreen", "dummy", "evdev"), unless `requested` (SDL_VIDEODRIVER; null or empty when
// unset) named a driver on purpose.
bool video_driver_shows(const char* driver, const char* requested);
// The largest mode the first display offers; false while the video subsystem is not running or
// the display reports no mode.
bool display_largest_mode(int& width, int& height);

class Window {
public:
    // Starts SDL's video subsystem and makes an OpenGL-capable window; null with `error` set
    // when that fails.
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    // The handle the graphics device takes (the SDL window).
    void* handle() const { return window_; }
    EventPump& events() { return pump_; }

    bool full_screen() const { return full_screen_; }
    void client_size(int& width, int& height) const;
    // Resizes the client area (windowed: centred on the display); SDL then reports a Size message.
    void set_client_size(int width, int height);
    // Resizes the client area where the window is (its place is kept).
    void resize_client(int width, int height);
    void set_title(const std::string& title);
    void show();

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    EventPump pump_;
    bool full_screen_ = false;
};

}  // namespace plat
