// Synthetic SDL input events for tests that drive the input layer without a window.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace testsupport {

inline SDL_Event sdl_key(bool down, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    return e;
}

// SDL's video started for the scope (its dummy driver unless SDL_VIDEODRIVER names another), so
// that the keyboard's layout is known without a window.
struct SdlVideo {
    SdlVideo() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~SdlVideo() {
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool ok = false;
};

// button: SDL's numbering (SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, ...).
inline SDL_Event sdl_mouse_button(bool down, uint8_t button) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = button;
    return e;
}

inline SDL_Event sdl_mouse_motion(int32_t xrel, int32_t yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

inline SDL_Event sdl_mouse_wheel(int32_t notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

inline SDL_Event sdl_joy_button(int32_t joystick, bool down, uint8_t button) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.which = joystick;
    e.jbutton.button = button;
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event sdl_joy_axis(int32_t joystick, uint8_t axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.which = joystick;
    e.jaxis.axis = axis;
    e.jaxis.value = value;
    return e;
}

// value: SDL_HAT_CENTERED, SDL_HAT_UP, SDL_HAT_RIGHTUP, ...
inline SDL_Event sdl_joy_hat(int32_t joystick, uint8_t hat, uint8_t value) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.which = joystick;
    e.jhat.hat = hat;
    e.jhat.value = value;
    return e;
}

// event: SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_CLOSE, ...; a and b its two numbers.
inline SDL_Event sdl_window_event(uint8_t event, int32_t a = 0, int32_t b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

inline SDL_Event sdl_window_focus(bool gained) {
    return sdl_window_event(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

}  // namespace testsupport
