#include "controls/controls.h"

#include "shell/mainloop.h"
#include "shell/winmain.h"

namespace {
bool g_menu_open = false;
int64_t g_menu_frames = 0;
}  // namespace

int key_code_from_scan_entry(int32_t entry) {
    if (entry == 0) return 0;
    int code = (entry >> 8) & 0xFF;
    if (entry & (1 << 16)) code += kKeyShift;
    if (entry & (1 << 17)) code += kKeyAlt;
    if (key_is_down(29)) code += kKeyCtrl;
    return code;
}

int key_next() { return key_code_from_scan_entry(scan_ring_pop()); }

void key_flush() {
    KeyRing.reset();
    ScanRing.reset();
}

void keyboard_open() { key_flush(); }

void control_open() {}

void crew_messages_reset() {}
void crew_messages_draw() {}

void flight_keys() {
    for (int code; (code = key_next()) != 0;) {
        game_log_above(1, "key %d\n", code);
        if (code == 1 || code == 16 + kKeyAlt) {  // Esc, or the "exit" binding Alt+Q
            game_log_printf("Quit requested\n");
            ActiveScreen = kScreenQuit;
            return;
        }
    }
}

void system_keys() { flight_keys(); }

bool menu_chain_open() { return g_menu_open; }
void menus_frame() { ++g_menu_frames; }
int64_t menus_frame_count() { return g_menu_frames; }
void menu_chain_set_open(bool open) { g_menu_open = open; }
