// Keyboard, mouse and joystick state, fed by SDL events and polled by the game.
//
// The window's event pump hands every SDL event to Input::handle_event (and tells it when the
// window gains or loses focus); the game polls the current states. States follow the shapes
// the game was written for:
//   keyboard  256 bytes indexed by PC set-1 scan codes; bit 7 of a byte set = key down.
//             Grey (extended) keys carry bit 7 in their code: grey Up is 0xC8, keypad 8 is 0x48.
//   mouse     X, Y, Z movement since the last read (Z in wheel units of 120 per notch), 8 button
//             bytes (0 left, 1 right, 2 middle, 3 and 4 the side buttons).
//   joystick  axes 0..65535 centred at 32768, hats in hundredths of a degree clockwise from up
//             or kHatCentred, 128 button bytes.
// While the window lacks focus nothing is down and nothing moves, and reads report failure.
#pragma once

#include <array>
#include <cstdint>

union SDL_Event;

namespace plat {

constexpr uint8_t kInputDown = 0x80;            // bit that marks a key or button held
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;   // a hat that points nowhere
constexpr int32_t kAxisCentre = 32768;
constexpr int kMouseButtons = 8;
constexpr int kJoystickButtons = 128;
constexpr int kJoystickHats = 4;

// Set-1 scan codes the game refers to by number.
enum ScanCode : uint8_t {
    kScanEscape = 0x01, kScanBackspace = 0x0E, kScanReturn = 0x1C, kScanLeftCtrl = 0x1D,
    kScanLeftShift = 0x2A, kScanRightShift = 0x36, kScanLeftAlt = 0x38, kScanSpace = 0x39,
    kScanF1 = 0x3B, kScanF10 = 0x44, kScanF11 = 0x57, kScanF12 = 0x58, kScanKeypadEnter = 0x9C,
    kScanRightCtrl = 0x9D, kScanRightAlt = 0xB8, kScanHome = 0xC7, kScanUp = 0xC8,
    kScanPageUp = 0xC9, kScanLeft = 0xCB, kScanRight = 0xCD, kScanEnd = 0xCF, kScanDown = 0xD0,
    kScanPageDown = 0xD1, kScanInsert = 0xD2, kScanDelete = 0xD3,
};

// Set-1 scan code of an SDL scancode (SDL_Scancode value); 0 for keys that have none.
uint8_t scan_code_from_sdl(int sdl_scancode);
// Set-1 scan code of the key that types a character (Esc 27, Enter 13, letters in either case)
// on the keyboard's layout; 256 + code for an extended key's code as the key queues carry it;
// 0 when no key types it.
uint8_t scan_code_of_character(int character);
// The scan code a key message carries: the set-1 code without the grey-key bit.
inline uint8_t scan_code_without_extended(uint8_t code) { return code & 0x7F; }

struct MouseState {
    int32_t x = 0, y = 0, z = 0;           // movement since the previous read; z 120 per notch
    std::array<uint8_t, kMouseButtons> buttons{};
};

struct JoystickState {
    int32_t x = 0, y = 0, z = 0;           // 0..65535
    int32_t rx = 0, ry = 0, rz = 0;        // rotations, 0..65535
    std::array<int32_t, 2> sliders{};      // 0..65535
    std::array<uint32_t, kJoystickHats> hats{};  // hundredths of a degree, or kHatCentred
    std::array<uint8_t, kJoystickButtons> buttons{};
    // The state of a joystick at rest: axes centred, hats centred, no button down.
    static JoystickState neutral();
};

// What a device reports about itself; an absent device reports zeros.
struct DeviceCaps {
    int buttons = 0;
    int axes = 0;
    int hats = 0;
};

class Input {
public:
    // With sdl_joysticks, open_joystick starts SDL's joystick subsystem and opens real
    // devices; without (tests), only stand-ins given to attach_joystick exist.
    explicit Input(bool sdl_joysticks = false);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Takes one SDL event: keys, mouse motion, buttons and wheel, joystick axes, hats and buttons,
    // joystick arrival and removal, window focus. Other events are ignored.
    void handle_event(const SDL_Event& event);
    void focus_gained();
    // Releases every key and button held: their key-up events go to another window.
    void focus_lost();
    bool has_focus() const { return focus_; }

    // Opens the first attached joystick through SDL (see the constructor); false when there is
    // none (then there is no joystick). True at once when a joystick is already there.
    bool open_joystick();
    // Describes a joystick whose events carry this instance id (open_joystick uses it; tests
    // use it to stand in for a device).
    void attach_joystick(int32_t instance_id, DeviceCaps caps);
    void detach_joystick();
    bool has_joystick() const { return joystick_id_ >= 0; }

    DeviceCaps keyboard_caps() const;
    DeviceCaps mouse_caps() const { return mouse_caps_; }
    DeviceCaps joystick_caps() const { return has_joystick() ? joystick_caps_ : DeviceCaps{}; }
    // The mouse's reported button count (5 unless told otherwise; at most 8).
    void set_mouse_button_count(int count);

    // True while the key of a key message's scan code is held: the plain key or its grey
    // twin (72 is keypad 8 or grey Up); either Shift, Ctrl or Alt key for 42, 29 or 56.
    // False while the window lacks focus.
    bool key_is_down(int scan_code) const;
    // The reads below show a key or button down while it is held and also once after a press
    // that was released before the read: a press and release between two reads shows down in
    // the first and up in the next, so no click is lost.
    // Copies the 256 key bytes. False (and all zeros) while the window lacks focus.
    bool read_keyboard(std::array<uint8_t, 256>& out);
    // Forgets the press of one key (a set-1 code) or mouse button (0 left, 1 right, ...) that
    // something else has answered to: reads show it up until it is let go and pressed anew.
    // The other keys and buttons keep their presses.
    void drop_key_press(int scan_code);
    void drop_mouse_press(int button);
    // The mouse state; movement counts from the previous read. False (and zeros) without focus.
    bool read_mouse(MouseState& out);
    // The joystick state. False (and a neutral state) without focus or without a joystick.
    bool read_joystick(JoystickState& out);

private:
    bool focus_ = false;
    std::array<uint8_t, 256> keys_{};
    MouseState mouse_{};
    JoystickState joystick_ = JoystickState::neutral();
    // Presses since the previous read of each device (kInputDown), shown by that read.
    std::array<uint8_t, 256> keys_pressed_{};
    std::array<uint8_t, kMouseButtons> mouse_pressed_{};
    // Keys and buttons whose press was dropped while they are still held (kInputDown).
    std::array<uint8_t, 256> keys_dropped_{};
    std::array<uint8_t, kMouseButtons> mouse_dropped_{};
    std::array<uint8_t, kJoystickButtons> joystick_pressed_{};
    DeviceCaps mouse_caps_{5, 3, 0};
    DeviceCaps joystick_caps_{};
    int32_t joystick_id_ = -1;
    bool sdl_joysticks_ = false;
    void* sdl_joystick_ = nullptr;  // SDL_Joystick opened by open_joystick
};

// The process's one input object (with SDL joysticks), made on first use; the window feeds it.
Input& input_devices();

}  // namespace plat
