#include "controls/controls.h"

#include "controls/menu_driver.h"
#include "controls/screen_shot.h"
#include "frontend/fe_hotspot.h"
#include "core/game_config.h"
#include "core/flight_state.h"
#include "core/input_state.h"
#include "core/game_log.h"

int key_code_from_scan_entry(int32_t entry) {
    if (entry == 0) return 0;
    int code = (entry >> 8) & 0xFF;
    if ((entry & (1 << 16)) || key_is_down(42)) code += kKeyShift;
    if ((entry & (1 << 17)) || key_is_down(56)) code += kKeyAlt;
    if ((entry & (1 << 18)) || key_is_down(29)) code += kKeyCtrl;
    return code;
}

int key_next(bool* repeated) {
    if (repeated) *repeated = false;
    if (PostedKeys.count > 0) return PostedKeys.take();
    const int32_t entry = scan_ring_pop();
    if (repeated) *repeated = (entry & kScanRepeat) != 0;
    return key_code_from_scan_entry(entry);
}

void key_post(int code) { PostedKeys.post(code); }

bool key_down(int scan_code) { return key_is_down(scan_code); }

void keyboard_open() {
    PostedKeys.reset();
    key_flush();
    key_repeats_hold_back();
    bound_command_presses_forget();
    mouse_presses_disarm();
}

void mouse_presses_disarm() {
    // Count every button as already down: a button still held (or whose release is still queued)
    // from a management screen or the main menu is no new press in flight. A press after its
    // release is.
    menu_buttons_previous = ~0;
}

