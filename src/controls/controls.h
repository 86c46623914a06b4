// In-flight keys, flight input, crew messages and pop-up menus: what the game shell calls. The key
// commands themselves are controls/flight_keys.h.
#pragma once

#include <cstdint>

#include "core/input_state.h"  // key_flush
#include "controls/controller.h"  // control_open

// KeyCode values: scan code, plus 100 with Shift, 200 with Alt, 400 with Ctrl.
constexpr int kKeyShift = 100, kKeyAlt = 200, kKeyCtrl = 400;
// Turns a scan-ring entry (scan * 256 + character, bit 16 Shift, bit 17 Alt, bit 18 Ctrl) into a
// KeyCode. A modifier counts when the entry recorded it (held as the key went down) or when it is
// held now, so a quick Ctrl+G released before the frame reads it is still Ctrl+G.
int key_code_from_scan_entry(int32_t entry);
// The next KeyCode: a posted one first (as posted), then the scan ring; 0 when none. repeated
// (when given) says whether the code is a keyboard auto-repeat of a key held down (a posted code
// never is).
int key_next(bool* repeated = nullptr);
// Queues a KeyCode as if typed; dropped when 10 codes already wait.
void key_post(int code);
// True while the game window has the focus and the key of this scan code is held.
bool key_down(int scan_code);
// Empties the key queue and the keyboard rings at start-up and after a management screen; a mouse
// button still held then counts as held, not as a new press for the menus.
void keyboard_open();
// A mouse button down now opens no menu in flight until it has been released.
void mouse_presses_disarm();
// The crew message queue: crew_messages_reset, crew_messages_draw, crew_messages_free.
#include "controls/crew_messages.h"
// The key commands of flight and of the person on foot (controls/flight_keys.h); system_keys is
// flight_keys.
#include "controls/flight_keys.h"
void system_keys();
// True while a pop-up menu chain is open; menus_frame runs one frame of it.
bool menu_chain_open();
void menus_frame();
// How many times menus_frame ran (the menu driver's frame count).
int64_t menus_frame_count();
// Opens or closes the root pop-up menu (the command menu key).
void menu_chain_set_open(bool open);
