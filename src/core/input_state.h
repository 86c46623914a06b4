// The input the window procedure collects: two small input rings, the mouse and the modifier
// flags, and the message pump that fills them (installed by the shell).
#pragma once

#include <cstdint>

// A ring of 16 int32 slots. A push into a full ring drops the new entry (the unread entries
// are kept); empty when both positions are equal, so it holds at most 15 entries.
struct InputRing {
    static constexpr int kSlots = 16;
    int32_t slots[kSlots] = {};
    int read = 0, write = 0;

    bool push(int32_t value);   // false when the ring is full (the value is dropped)
    int32_t pop();              // the next entry, 0 when empty
    bool empty() const { return read == write; }
    void reset() { read = write = 0; }
};

extern int32_t MouseX, MouseY, MouseButtons;

// MouseButtons (bit 0 left, bit 1 right) is the buttons as the game's readers see them. It moves on
// only at a look (mouse_buttons_look: once a flight frame, once a pass of a screen's loop), never
// between two reads of one frame, and by one change of each button a look, and only once a reader
// has seen the change shown: a press and its release that arrive together show down to one look's
// readers and up from a later look, so every reader of that look sees the click once. Each change
// keeps its event time (the program clock's milliseconds when the window system gave it).
int32_t mouse_buttons_read();                                     // MouseButtons, its changes now seen
void mouse_button_event(int32_t bit, bool down, int64_t time_ms);  // a button went down or up
void mouse_buttons_look();                 // a new look: shows the next waiting change of each seen button
void mouse_buttons_clear();                // no button down, nothing waiting
// The event time of the press of a button shown down; -1 when it is shown up.
int64_t mouse_button_pressed_ms(int32_t bit);
// How long the press of a button shown down lasted by the events' own times: to its release's time
// when the release has come (and waits to be shown), else to `now_ms`; -1 when it is shown up.
int64_t mouse_button_held_ms(int32_t bit, int64_t now_ms);
extern int32_t ShiftFlag, AltFlag, CtrlFlag, CharConsumed;
extern uint8_t CheatFlag;
extern InputRing KeyRing;                  // characters; extended keys as 0 then the scan code
extern InputRing ScanRing;                 // scan * 256 + character, bit 16 Shift, bit 17 Alt, bit 18 Ctrl,
                                           // kScanRepeat for a keyboard auto-repeat
constexpr int32_t kScanRepeat = 1 << 19;

// The key queue: key codes that menus, hot spots and the controller post as if typed. The key
// reader (controls' key_next) takes them before the scan ring. Holds at most 10 codes.
struct KeyQueue {
    static constexpr int kSlots = 10;
    int32_t slots[kSlots] = {};
    int count = 0, read = 0, write = 0;

    void post(int32_t code);  // dropped when 10 codes wait
    int32_t take();           // the oldest waiting code, 0 when none
    void reset() { count = read = write = 0; }
};
extern KeyQueue PostedKeys;

// Services streaming sound, then handles every waiting window event (the pump the shell
// installed; nothing before that). Returns 1.
int pump_messages();
void pump_messages_install(void (*pump)());

int32_t key_ring_pop();   // pumps messages, then the next key-ring entry (0 when empty)
int32_t scan_ring_pop();  // pumps messages, then the next scan-ring entry (0 when empty)
bool key_is_down(int scan_code);
// Drains the key queue and the scan and key rings.
void key_flush();
// A key pressed on a screen to leave it and still held when the flight takes the keyboard back
// auto-repeats into the flight (Alt+Q held a moment on the navigation computer would ask to leave
// the flight). key_repeats_hold_back marks every key held now; key_press_counts says whether a
// key's down message counts as a press (not a marked key's auto-repeat; a fresh press ends the
// mark); key_released forgets the key's hold and mark. The window procedure reports each message.
void key_repeats_hold_back();
bool key_press_counts(int scan, bool repeat);
void key_released(int scan);
