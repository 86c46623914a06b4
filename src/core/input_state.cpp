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
int32_t g_buttons_unread = 0;  // bits of MouseButtons whose last change no reader has seen
// Each button's changes still to show (at most three: two clicks' worth beyond the shown one) with
// their event times, and the event time of the shown change.
struct ButtonChanges {
    int64_t waiting[3] = {};
    int count = 0;
    int64_t shown_ms = -1;
};
ButtonChanges g_button_changes[2];

int button_index(int32_t bit) { return bit == 1 ? 0 : bit == 2 ? 1 : -1; }
}  // namespace

int32_t mouse_buttons_read() {
    g_buttons_unread = 0;
    return MouseButtons;
}

void mouse_button_event(int32_t bit, bool down, int64_t time_ms) {
    const int i = button_index(bit);
    if (i < 0) return;
    ButtonChanges& c = g_button_changes[i];
    const bool shown = (MouseButtons & bit) != 0;
    if (c.count == 0 && !(g_buttons_unread & bit)) {
        if (shown != down) {
            MouseButtons ^= bit;
            g_buttons_unread |= bit;
            c.shown_ms = time_ms;
        }
        return;
    }
    const bool last = shown != ((c.count & 1) != 0);  // the state after the waiting changes
    if (last == down) return;
    // Up to two clicks are kept for the coming looks; a third between two looks is one too many:
    // the change waiting last is undone by this one.
    if (c.count >= 3) {
        --c.count;
        return;
    }
    c.waiting[c.count++] = time_ms;
}

void mouse_buttons_look() {
    for (int i = 0; i < 2; ++i) {
        const int32_t bit = 1 << i;
        ButtonChanges& c = g_button_changes[i];
        if (c.count > 0 && !(g_buttons_unread & bit)) {
            MouseButtons ^= bit;
            g_buttons_unread |= bit;
            c.shown_ms = c.waiting[0];
            for (int k = 1; k < c.count; ++k) c.waiting[k - 1] = c.waiting[k];
            --c.count;
        }
    }
}

void mouse_buttons_clear() {
    MouseButtons = 0;
    g_buttons_unread = 0;
    g_button_changes[0] = g_button_changes[1] = ButtonChanges{};
}

int64_t mouse_button_pressed_ms(int32_t bit) {
    const int i = button_index(bit);
    if (i < 0 || !(MouseButtons & bit)) return -1;
    return g_button_changes[i].shown_ms;
}

int64_t mouse_button_held_ms(int32_t bit, int64_t now_ms) {
    const int64_t pressed = mouse_button_pressed_ms(bit);
    if (pressed < 0) return -1;
    const ButtonChanges& c = g_button_changes[button_index(bit)];
    const int64_t end = c.count > 0 ? c.waiting[0] : now_ms;
    return end > pressed ? end - pressed : 0;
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
