/*
 * Turns SDL events into keyboard, mouse and joystick states that the program polls. handle_event
 * records what is held and, separately, what was pressed; a read combines the two and then forgets
 * the presses, so a short tap between two reads is not lost. Dropping a press hides a held key or
 * mouse button until it is let go or pressed anew. Keyboard and mouse are recorded only with the
 * focus and cleared when it goes, while the joystick is followed throughout and merely hidden from
 * reads.
 */
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>

namespace plat {
namespace {

struct ScanPair {
    SDL_Scancode sdl;
    uint8_t code;
};

// SDL scancodes (USB usage ids) to PC set-1 scan codes; grey keys carry bit 7.
constexpr ScanPair kScanTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},  // the ISO key beside Return sits where '\' does
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_LANG3, 0x70},           // kana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},  // ro
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},  // convert
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},  // no convert
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},  // yen
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90}, {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0}, {SDL_SCANCODE_AUDIOPLAY, 0xA2}, {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE}, {SDL_SCANCODE_SLEEP, 0xDF},
};

// The pair list spread into an array indexed by SDL scancode, so a lookup costs one access.
// Scancodes not in the list stay 0, which the rest of the code takes as "no key". Two scancodes
// may share a code, as the two for 0x2B do.
struct ScanMap {
    std::array<uint8_t, SDL_NUM_SCANCODES> codes{};
    ScanMap() {
        for (const auto& p : kScanTable) codes[p.sdl] = p.code;
    }
};

// Built on the first call and kept for the life of the program.
const ScanMap& scan_map() {
    static const ScanMap map;
    return map;
}

// SDL axis value -32768..32767 to 0..65535.
int32_t axis_value(int16_t v) { return static_cast<int32_t>(v) + kAxisCentre; }

// Angles are hundredths of a degree, clockwise from up, so right is 9000. Because up is 0, the
// centred position needs a value of its own, which unknown combinations get as well.
uint32_t hat_angle(uint8_t hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kHatCentred;
    }
}

// SDL button numbers (1 left, 2 middle, 3 right, 4 and 5 side buttons) to the mouse's
// button order (0 left, 1 right, 2 middle, ...). -1 beyond eight buttons.
int mouse_button_index(uint8_t sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    // The remaining buttons move down by one: SDL's 4 becomes 3 and its 8 becomes 7.
    default: return sdl_button >= 4 && sdl_button <= 8 ? sdl_button - 1 : -1;
    }
}

}  // namespace

uint8_t scan_code_from_sdl(int sdl_scancode) {
    // The range test comes before the cast, since a negative number would turn into a huge index.
    if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
    return scan_map().codes[static_cast<size_t>(sdl_scancode)];
}

// A stick at rest. Zeros would not do: 0 is the far end of an axis and, for a hat, means up.
JoystickState JoystickState::neutral() {
    JoystickState s;
    s.x = s.y = s.z = s.rx = s.ry = s.rz = kAxisCentre;
    s.sliders = {kAxisCentre, kAxisCentre};
    s.hats.fill(kHatCentred);
    return s;
}

// Opens nothing yet; a device comes later through an added event, open_joystick or
// attach_joystick. With false, open_joystick refuses, but attach_joystick still works.
Input::Input(bool sdl_joysticks) : sdl_joysticks_(sdl_joysticks) {}

Input::~Input() { detach_joystick(); }

// Joystick and window events are dealt with in the first switch and return from it; keyboard and
// mouse events fall through to the second, which runs only with the focus.
void Input::handle_event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus_gained();
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus_lost();
        return;
    case SDL_JOYDEVICEADDED:
        // One joystick is followed at a time, so devices added while one is present are ignored.
        if (!has_joystick()) open_joystick();
        return;
    case SDL_JOYDEVICEREMOVED:
        // For a removal SDL gives the instance id, the same number that the motion and button
        // events carry, so it can be compared directly.
        if (e.jdevice.which == joystick_id_) detach_joystick();
        return;
    case SDL_JOYAXISMOTION:
        // Events of other open devices must not move this one's axes.
        if (e.jaxis.which != joystick_id_) return;
        switch (e.jaxis.axis) {
        case 0: joystick_.x = axis_value(e.jaxis.value); break;
        case 1: joystick_.y = axis_value(e.jaxis.value); break;
        case 2: joystick_.z = axis_value(e.jaxis.value); break;
        case 3: joystick_.rx = axis_value(e.jaxis.value); break;
        case 4: joystick_.ry = axis_value(e.jaxis.value); break;
        case 5: joystick_.rz = axis_value(e.jaxis.value); break;
        case 6: joystick_.sliders[0] = axis_value(e.jaxis.value); break;
        case 7: joystick_.sliders[1] = axis_value(e.jaxis.value); break;
        default: break;
        }
        return;
    case SDL_JOYHATMOTION:
        // The hat number comes from the device and may exceed the array, hence the bound; buttons
        // are tested the same way below.
        if (e.jhat.which == joystick_id_ && e.jhat.hat < kJoystickHats) joystick_.hats[e.jhat.hat] = hat_angle(e.jhat.value);
        return;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (e.jbutton.which == joystick_id_ && e.jbutton.button < kJoystickButtons)
        {
            const bool down = e.type == SDL_JOYBUTTONDOWN;
            joystick_.buttons[e.jbutton.button] = down ? kInputDown : 0;
            // Kept apart from the held state, so that a release arriving before the next read does
            // not wipe out the press.
            if (down) joystick_pressed_[e.jbutton.button] = kInputDown;
        }
        return;
    default:
        break;
    }
    // The joystick is followed all the time (reads hide it while the window lacks focus), so
    // it reads true at once when the focus comes back; keys and mouse belong to the window.
    if (!focus_) return;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uint8_t code = scan_code_from_sdl(e.key.keysym.scancode);
        if (code != 0) {
            const bool down = e.type == SDL_KEYDOWN;
            // The held state follows auto-repeats too, even for a dropped key; only the record of
            // a new press is withheld from those.
            keys_[code] = down ? kInputDown : 0;
            // A dropped key's auto-repeats are not new presses; its release or a new press ends
            // the drop.
            if (down && e.key.repeat && keys_dropped_[code]) break;
            keys_dropped_[code] = 0;
            if (down) keys_pressed_[code] = kInputDown;
        }
        break;
    }
    case SDL_MOUSEMOTION:
        // Movement adds up until read_mouse takes it: events of 3 and 4 between two reads give 7.
        mouse_.x += e.motion.xrel;
        mouse_.y += e.motion.yrel;
        break;
    case SDL_MOUSEWHEEL: {
        int32_t notches = e.wheel.y;
        // SDL reports a flipped wheel with its sign reversed, so turning it back makes both kinds
        // agree. One notch counts 120: a flipped -2 ends up as +240.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        mouse_.z += notches * 120;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int i = mouse_button_index(e.button.button);
        if (i >= 0) {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            mouse_.buttons[static_cast<size_t>(i)] = down ? kInputDown : 0;
            // A press or a release both end a drop. Unlike keys, mouse buttons send no
            // auto-repeats, so no test for those is needed.
            mouse_dropped_[static_cast<size_t>(i)] = 0;
            if (down) mouse_pressed_[static_cast<size_t>(i)] = kInputDown;
        }
        break;
    }
    default:
        break;
    }
}

void Input::focus_gained() { focus_ = true; }

// Releases made while another window has the focus never reach this one, so a key left as held
// would seem stuck. Everything of the keyboard and mouse is therefore cleared, pending presses,
// drops and unread movement included. The joystick's state is left alone.
void Input::focus_lost() {
    focus_ = false;
    keys_.fill(0);
    keys_pressed_.fill(0);
    keys_dropped_.fill(0);
    mouse_ = MouseState{};
    mouse_pressed_.fill(0);
    mouse_dropped_.fill(0);
}

// Opens the first device SDL lists and starts following it. True also when one is already
// attached; false when SDL joysticks are switched off, the subsystem does not start, or no device
// can be opened.
bool Input::open_joystick() {
    if (has_joystick()) return true;
    if (!sdl_joysticks_) return false;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    if (SDL_NumJoysticks() <= 0) return false;
    SDL_Joystick* j = SDL_JoystickOpen(0);
    if (!j) return false;
    DeviceCaps caps;
    // SDL reports a failed count as a negative number, which becomes 0 here. Hats and buttons are
    // also cut to what JoystickState can hold.
    caps.axes = std::max(0, SDL_JoystickNumAxes(j));
    caps.hats = std::min(kJoystickHats, std::max(0, SDL_JoystickNumHats(j)));
    caps.buttons = std::min(kJoystickButtons, std::max(0, SDL_JoystickNumButtons(j)));
    attach_joystick(SDL_JoystickInstanceID(j), caps);
    // The handle is stored only after attach_joystick, which begins by detaching: stored earlier,
    // the device just opened would be closed again.
    sdl_joystick_ = j;
    return true;
}

// Starts following the device with this instance id, replacing the one before. It opens nothing
// itself, so it also serves without an SDL handle. The caps are clamped here again because a
// caller may pass counts of its own.
void Input::attach_joystick(int32_t instance_id, DeviceCaps caps) {
    detach_joystick();
    joystick_id_ = instance_id;
    caps.buttons = std::clamp(caps.buttons, 0, kJoystickButtons);
    caps.hats = std::clamp(caps.hats, 0, kJoystickHats);
    caps.axes = std::max(0, caps.axes);
    joystick_caps_ = caps;
    joystick_ = JoystickState::neutral();
    joystick_pressed_.fill(0);
}

// Harmless to call with nothing attached, which attach_joystick and the destructor rely on. The id
// becomes -1, which no SDL device has, so later joystick events match nothing.
void Input::detach_joystick() {
    // After SDL_Quit the device is already closed.
    if (sdl_joystick_ && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(static_cast<SDL_Joystick*>(sdl_joystick_));
    sdl_joystick_ = nullptr;
    joystick_id_ = -1;
    joystick_caps_ = DeviceCaps{};
    joystick_ = JoystickState::neutral();
    joystick_pressed_.fill(0);
}

// One entry for each byte of the array that read_keyboard fills.
DeviceCaps Input::keyboard_caps() const { return DeviceCaps{256, 0, 0}; }

// Changes only the reported count; events of buttons beyond it are still recorded.
void Input::set_mouse_button_count(int count) { mouse_caps_.buttons = std::clamp(count, 0, kMouseButtons); }

// Asks about the held state alone: it neither sees nor uses up pending presses, and it ignores
// drops. Left and right shift, ctrl and alt each count as one key.
bool Input::key_is_down(int scan_code) const {
    if (!focus_ || scan_code <= 0 || scan_code > 0xFF) return false;
    auto down = [&](int code) { return (keys_[static_cast<size_t>(code)] & kInputDown) != 0; };
    switch (scan_code) {
    case kScanLeftShift:
    case kScanRightShift: return down(kScanLeftShift) || down(kScanRightShift);
    case kScanLeftCtrl:
    case kScanRightCtrl: return down(kScanLeftCtrl) || down(kScanRightCtrl);
    case kScanLeftAlt:
    case kScanRightAlt: return down(kScanLeftAlt) || down(kScanRightAlt);
    default: break;
    }
    // Bit 7 tells a grey key from its plain twin, and either answers for both: 0x1C (Return) is
    // also down while 0x9C (keypad Enter) is held, and 0xC8 (up) while 0x48 (keypad 8) is.
    int plain = scan_code & 0x7F;
    return down(plain) || down(plain | 0x80);
}

namespace {
// A read shows a button or key down when it is held or was pressed since the previous read, so a
// press released before the read still shows once; the next read shows it up.
// A dropped press reads up while it is held.
template <size_t N>
void read_held_or_pressed(const std::array<uint8_t, N>& held, std::array<uint8_t, N>& pressed,
                          const std::array<uint8_t, N>& dropped, std::array<uint8_t, N>& out) {
    // The drop masks only the held part, so a press recorded after the drop still shows.
    for (size_t i = 0; i < N; ++i) out[i] = static_cast<uint8_t>((held[i] & ~dropped[i]) | pressed[i]);
    // Reading uses the presses up: a second read straight afterwards shows only what is still
    // held.
    pressed.fill(0);
}
template <size_t N>
void read_held_or_pressed(const std::array<uint8_t, N>& held, std::array<uint8_t, N>& pressed,
                          std::array<uint8_t, N>& out) {
    // For devices without drops, such as the joystick: an all-zero mask hides nothing.
    read_held_or_pressed(held, pressed, std::array<uint8_t, N>{}, out);
}
// Forgets entry i's press; held, it reads up until let go.
template <size_t N>
void drop_press(size_t i, const std::array<uint8_t, N>& held, std::array<uint8_t, N>& pressed,
                std::array<uint8_t, N>& dropped) {
    // An index past the array is ignored, so callers need to rule out only negative numbers.
    if (i >= N) return;
    pressed[i] = 0;
    // With the key already up nothing is marked, and the next press counts as usual.
    dropped[i] = held[i] & kInputDown;
}
}  // namespace

void Input::drop_key_press(int scan_code) {
    // Code 0 means "no key", so it is left out along with negative numbers.
    if (scan_code > 0) drop_press(static_cast<size_t>(scan_code), keys_, keys_pressed_, keys_dropped_);
}

void Input::drop_mouse_press(int button) {
    // Unlike scan code 0, button 0 is a real one, the left button.
    if (button >= 0) drop_press(static_cast<size_t>(button), mouse_.buttons, mouse_pressed_, mouse_dropped_);
}

uint8_t scan_code_of_character(int character) {
    if (character >= 256 && character < 512) return static_cast<uint8_t>(character - 256);
    if (character <= 0 || character >= 256) return 0;
    // SDL names letter keys by their small letters, so 'A' (65) is looked up as 'a' (97).
    const int lower = character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
    return scan_code_from_sdl(SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(lower)));
}

bool Input::read_keyboard(std::array<uint8_t, 256>& out) {
    // Without the focus the caller gets every key up as well as false, so old contents of out
    // cannot pass for held keys.
    if (!focus_) {
        out.fill(0);
        return false;
    }
    read_held_or_pressed(keys_, keys_pressed_, keys_dropped_, out);
    return true;
}

bool Input::read_mouse(MouseState& out) {
    if (!focus_) {
        out = MouseState{};
        return false;
    }
    // The copy brings the movement and wheel; its buttons are then overwritten with held and
    // pressed combined.
    out = mouse_;
    read_held_or_pressed(mouse_.buttons, mouse_pressed_, mouse_dropped_, out.buttons);
    // Movement is relative to the last read, so it starts again from zero, while the held buttons
    // stay.
    mouse_.x = mouse_.y = mouse_.z = 0;
    return true;
}

bool Input::read_joystick(JoystickState& out) {
    if (!focus_ || !has_joystick()) {
        // Neutral rather than zeros, so a caller that ignores the result sees a stick at rest.
        out = JoystickState::neutral();
        return false;
    }
    out = joystick_;
    read_held_or_pressed(joystick_.buttons, joystick_pressed_, out.buttons);
    return true;
}

// The one instance shared by the program, made on the first call. It is destroyed at program exit,
// possibly after SDL_Quit, which is why detach_joystick asks whether the joystick subsystem is
// still running.
Input& input_devices() {
    static Input input(true);
    return input;
}

}  // namespace plat
