/*
 * Turns raw joystick readings into steering, throttle and hat actions for the player's craft.
 * joystick_settings_read must come first, since it sets the on/off switches and the axis centres
 * the other functions depend on. controller_poll then fetches the device state, joystick_hat_read
 * turns it into HatState, and controller_frame compares that with HatPrevious to act on changes,
 * by posting key codes for the first hat and choosing views for the second. While the window has
 * lost focus, the axis functions repeat the last values kept in AxisValue.
 */
#include "controls/controller.h"

#include <algorithm>

#include "controls/controls.h"
#include "controls/crew_messages.h"
#include "controls/ship_systems.h"
#include "core/display.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "hud/view.h"
#include "platform/input.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"

int ControllerOn = 0;
int ThrottleOn = 0;
int PrimaryHatOn = 0;
int32_t AxisCentre[4] = {0x8000, 0x8000, 0x8000, 0x8000};
int32_t AxisValue[3] = {};
int32_t HatMode = 0;
int32_t Hat2Mode = 0;
int32_t HatState[2] = {kHatNone, kHatNone};
int32_t HatPrevious[2] = {kHatNone, kHatNone};
int32_t LastExternalHat = kHatNone;

namespace {

// The right cockpit display (the CVD) of the player's craft turns to page p.
void right_display_page(int page) {
    // When the player's craft has no fleet record the call does nothing, so callers need no check
    // of their own.
    if (FleetCraftRecord* c = fleet_record(PlayerCraft)) c->cvd_page = static_cast<uint8_t>(page);
}

// The view states of the cockpit look directions other than forward.
bool looking_aside(int state) {
    return (state >= 1 && state <= 5) || (state >= 7 && state <= 11) || (state >= 13 && state <= 17) ||
           state == 19 || (state >= 21 && state <= 23) || state == 30;
}

// Angles are in hundredths of a degree, so 9000 is a quarter turn to the right. Diagonals such as
// 4500, and the value of a hat at rest, match no case and count as no direction.
int hat_direction(int32_t angle) {
    switch (angle) {
        case 0: return kHatUp;
        case 9000: return kHatRight;
        case 18000: return kHatDown;
        case 27000: return kHatLeft;
        default: return kHatNone;
    }
}

}  // namespace

int option_controller() { return game_config().GetInt("Controller"); }
int option_throttle() { return game_config().GetInt("Throttle"); }
int option_primary_hat_mode() { return game_config().GetInt("PrimaryHatMode"); }
int option_flight_dynamics() { return game_config().GetInt("FlightDynamics"); }

void joystick_settings_read() {
    ControllerOn = option_controller();
    ThrottleOn = ControllerOn ? option_throttle() : 0;
    PrimaryHatOn = option_primary_hat_mode();
    HatMode = PrimaryHatOn ? 1 : 0;
    game_config().ReadJoystick();
    for (int32_t& c : AxisCentre) c = 0x8000;
}

int control_open() {
    joystick_settings_read();
    return 1;
}

int joystick_axis(int index) {
    if (!ControllerOn || index < 0 || index > 3) return 0;
    // A device with fewer than two axes cannot steer, so the controller is switched off until the
    // settings are read again.
    if (game_config().GetJoystickAxisCount() < 2) {
        ControllerOn = 0;
        return 0;
    }
    // Only axes 0-2 have a stored value to repeat; axis 3 reads as 0 without focus.
    if (FocusLost) return index < 3 ? AxisValue[index] : 0;
    // A deflection of 32768 from the centre scales to 525, so after the clamp full steering is
    // reached a little before the end of travel.
    int v = muldiv_saturate(game_config().GetJoystickAxis(index) - AxisCentre[index], 1050, 65536);
    v = std::clamp(v, -500, 500);
    // The curve softens small movements and meets the straight part at 250, where 250 * 250 / 250
    // is 250 again; 125 becomes 62. Squaring loses the sign, so negative values are negated
    // separately.
    if (v > -250 && v < 250) v = v < 0 ? -(v * v / 250) : v * v / 250;
    if (index < 3) AxisValue[index] = v;
    return v;
}

int joystick_throttle() {
    if (!ThrottleOn) return 100;
    if (FocusLost) return AxisValue[2];
    uint32_t a = static_cast<uint32_t>(std::max(0, game_config().GetJoystickAxis(2)));
    // Axis 6 stands in when axis 2 reads zero or less.
    if (a == 0) a = static_cast<uint32_t>(std::max(0, game_config().GetJoystickAxis(6)));
    a = std::min<uint32_t>(a, 65535);
    // The axis runs backwards: raw 0 gives 65535 / 656 = 99, raw 32768 gives 49 and raw 65535
    // gives 0.
    AxisValue[2] = static_cast<int32_t>((65535u - a) / 656u);
    return AxisValue[2];
}

void joystick_hat_read() {
    if (!ControllerOn) return;
    for (int h = 0; h < 2; ++h) HatState[h] = hat_direction(game_config().GetJoystickHat(h));
}

bool joystick_has_hat() { return game_config().GetJoystickHatCount() >= 1; }
bool joystick_has_two_hats() { return game_config().GetJoystickHatCount() > 1; }

void joystick_centre_reset() {
    if (!ControllerOn) return;
    for (int i = 0; i < 4; ++i) AxisCentre[i] = game_config().GetJoystickAxis(i);
    ship_system_outputs().message(0, "JOYSTICK CENTRE HAS BEEN RESET", "BEEP10.WAV", 500, 15, 4);
}

void controller_hat_toggle() {
    if (!joystick_has_hat() || ExternalCameraOn) return;
    // Counting up first makes 0 become 1, and 1 become 2, which the last branch wraps to 0. A mode
    // of -1 becomes view mode.
    ++HatMode;
    if (HatMode == 0) {
        right_display_page(0);
    } else if (HatMode == 1) {
        right_display_page(1);
    } else {
        HatMode = 0;
        right_display_page(0);
    }
    // In target mode the hat no longer posts view keys, so a sideways view is left by posting F1,
    // the key that hat up posts in view mode.
    if (HatMode == 1 && looking_aside(ViewState)) key_post(59);
}

// Must also be called with held false, because only that call rearms the toggle for the next
// press.
void controller_hat_command(bool held) {
    static bool was_held = false;
    if (held && !was_held) controller_hat_toggle();
    was_held = held;
}

bool controller_hat_binding_held() {
    constexpr int32_t kHatModeCommand = 16;
    const GameConfig& cfg = game_config();
    const plat::JoystickState& js = cfg.LastJoystick();
    for (int b = 0; b < cfg.GetJoystickButtonCount() && b < plat::kJoystickButtons; ++b)
        if ((js.buttons[static_cast<size_t>(b)] & plat::kInputDown) &&
            cfg.JoystickButtonCommand(b, CommandScope::Play) == kHatModeCommand)
            return true;
    int mods = 0;
    if (key_down(42)) mods |= kModShift;
    if (key_down(29)) mods |= kModCtrl;
    if (key_down(56)) mods |= kModAlt;
    // The modifiers are part of the binding, so letting go of Shift, Ctrl or Alt while the key
    // stays down ends the hold.
    for (int scan = 1; scan < 128; ++scan)
        if (cfg.KeyCommand(scan, mods, CommandScope::Play) == kHatModeCommand && key_down(scan)) return true;
    return false;
}

void controller_poll() { game_config().ReadJoystick(); }

void controller_frame() {
    // HatPrevious is not updated on this path, so a hat pushed during a question and still held
    // afterwards acts then.
    if (!ControllerOn || question_pending()) return;
    // A mode of -1 matches neither branch below, so the first hat does nothing.
    if (!joystick_has_hat()) HatMode = -1;
    if (!joystick_has_two_hats()) Hat2Mode = -1;
    const int h1 = HatState[0];
    if (h1 != kHatNone && h1 != HatPrevious[0] && !ExternalCameraOn) {
        if (HatMode == 1) {
            right_display_page(1);
            if (FleetCraftRecord* c = fleet_record(PlayerCraft)) {
                // Shown, and the centre display takes over when the right one was active.
                c->cvd_on = 1;
                if (c->hud_focus == 2) c->hud_focus = 0;
            }
            switch (h1) {
                case kHatLeft: key_post(51); break;
                case kHatRight: key_post(52); break;
                case kHatDown: right_display_page(0); break;
                case kHatUp:
                    pta_engage(fleet_record(PlayerCraft));
                    key_post(14);
                    break;
            }
        } else if (HatMode == 0) {
            constexpr int kViewKeys[4] = {60, 62, 61, 59};  // left F2, down F4, right F3, up F1
            key_post(kViewKeys[h1]);
        }
    }
    // Stored even when nothing was done, so a held hat acts once, and one held in the external
    // view does not fire on the return to the cockpit.
    HatPrevious[0] = h1;
    const int h2 = HatState[1];
    if (h2 != HatPrevious[1]) {
        // Pushing the same direction a second time goes back to the cockpit. For example, right
        // picks preset 1 and is remembered, release does nothing, and right again calls
        // cockpit_view_select.
        if (h2 == LastExternalHat && h2 != kHatNone) {
            cockpit_view_select(1);
            LastExternalHat = kHatNone;
        } else {
            constexpr int kPresets[4] = {2, 0, 1, 3};  // left, down, right, up
            if (h2 != kHatNone) {
                external_view_select(kPresets[h2], 1);
                LastExternalHat = h2;
            }
        }
    }
    HatPrevious[1] = h2;
}
