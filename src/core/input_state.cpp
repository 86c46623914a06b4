#include "core/input_state.h"

#include "platform/input.h"

int32_t MouseX = -1, MouseY = -1, MouseButtons = 0;
int32_t ShiftFlag = 0, AltFlag = 0, CtrlFlag = 0, CharConsumed = 0;
uint8_t CheatFlag = 0;
InputRing KeyRing;
InputRing ScanRing;
KeyQueue PostedKeys;

namespace {
void (*g_pump)() = nullptr;
bool g_key_held[256] = {};       // a down message seen and no up message since
bool g_key_held_back[256] = {};  // held when the flight took the keyboard back
int32_t g_buttons_unread = 0;       // bits of MouseButtons whose last change no reader has seen
int g_button_changes_waiting[2] = {};  // changes of the left and right button still to show
}  // namespace

int32_t mouse_buttons_read() {
    g_buttons_unread = 0;
    return MouseButtons;
}

void mouse_button_event(int32_t bit, bool down) {
    if (bit != 1 && bit != 2) return;
    int& waiting = g_button_changes_waiting[bit == 1 ? 0 : 1];
    const bool shown = (MouseButtons & bit) != 0;
    if (waiting == 0 && !(g_buttons_unread & bit)) {
        if (shown != down) {
            MouseButtons ^= bit;
            g_buttons_unread |= bit;
        }
        return;
    }
    const bool last = shown != ((waiting & 1) != 0);  // the state after the waiting changes
    if (last == down) return;
    // Up to two clicks are kept for the coming frames; a third between two frames is one too many.
    waiting = waiting >= 3 ? waiting - 1 : waiting + 1;
}

void mouse_buttons_pump() {
    for (int i = 0; i < 2; ++i) {
        const int32_t bit = 1 << i;
        if (g_button_changes_waiting[i] > 0 && !(g_buttons_unread & bit)) {
            MouseButtons ^= bit;
            g_buttons_unread |= bit;
            --g_button_changes_waiting[i];
        }
    }
}

void mouse_buttons_clear() {
    MouseButtons = 0;
    g_buttons_unread = 0;
    g_button_changes_waiting[0] = g_button_changes_waiting[1] = 0;
}

bool InputRing::push(int32_t value) {
    const int next = (write + 1) % kSlots;
    if (next == read) return false;  // full: keep what is unread
    slots[write] = value;
    write = next;
    return true;
}

int32_t InputRing::pop() {
    if (read == write) return 0;
    const int32_t v = slots[read];
    read = (read + 1) % kSlots;
    return v;
}

void KeyQueue::post(int32_t code) {
    if (count >= kSlots) return;
    slots[write] = code;
    write = (write + 1) % kSlots;
    ++count;
}

int32_t KeyQueue::take() {
    if (count <= 0) return 0;
    const int32_t code = slots[read];
    read = (read + 1) % kSlots;
    --count;
    return code;
}

void pump_messages_install(void (*pump)()) { g_pump = pump; }

int pump_messages() {
    if (g_pump) g_pump();
    return 1;
}

int32_t key_ring_pop() {
    pump_messages();
    return KeyRing.pop();
}

int32_t scan_ring_pop() {
    pump_messages();
    return ScanRing.pop();
}

bool key_is_down(int scan_code) { return plat::input_devices().key_is_down(scan_code); }

void key_flush() {
    PostedKeys.reset();
    KeyRing.reset();
    ScanRing.reset();
}

void key_repeats_hold_back() {
    for (int i = 0; i < 256; ++i) g_key_held_back[i] = g_key_held[i];
}

bool key_press_counts(int scan, bool repeat) {
    if (scan < 0 || scan > 255) return true;
    g_key_held[scan] = true;
    if (repeat && g_key_held_back[scan]) return false;
    g_key_held_back[scan] = false;
    return true;
}

void key_released(int scan) {
    if (scan < 0 || scan > 255) return;
    g_key_held[scan] = g_key_held_back[scan] = false;
}
