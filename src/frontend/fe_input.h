// The management screens' view of the mouse buttons and keys beyond the event loop: one click
// code per button press, keys with their modifiers, the first held key of the keyboard, a
// one-line edit, and text drawn at a column-first position.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The button state that produced the last click code; cleared when the button state changes.
extern uint16_t ButtonLatch;
// Reads the mouse: 13 (Enter) for a new left press, 32 (space) for a new right press, else 0.
// A held button gives its code once; the next comes after the button state changed.
int click_code();
// Shift, Alt and Ctrl held (the window's modifier flags).
bool shift_held();
bool alt_held();
bool ctrl_held();
// The next key upper-cased with 0x100 added for Shift, 0x200 for Alt and 0x400 for Ctrl, when
// there is a key or no button is down; otherwise the click code.
int key_with_modifiers();
// The lowest set-1 scan code (1..255) held down, leaving out Shift, Ctrl and Alt; 0 when none.
// `down` replaces the keyboard state (tests).
int first_held_key(const std::function<bool(int scan)>& down = {});
// Waits for the buttons to be released, then for a key or a click, at most `polls` passes of
// 10 ms (0: no limit); the key or click code, 0 when none came. *clicked tells a click (13 or
// 32) from the key of the same code.
int key_or_click_wait(int polls, bool* clicked = nullptr);

// ---- One line edit at a time, positions column first ----
// Starts an edit of at most mask-length characters at (column, row) in the current colour,
// over the screen colour found there; draws the cursor "_".
void line_edit_start(const std::string& mask, int column, int row);
// Handles a key: Backspace removes, Enter ends with the text, Esc ends with "", other keys are
// taken by the mask rules. True when the edit ended (the text in *result).
bool line_edit_key(int key, std::string* result);
bool line_edit_active();
void line_edit_free();

// ---- Text at a column-first position ----
// Draws the text with its top at row; a text of exactly one space only moves the position on.
void text_draw_at(int column, int row, const std::string& text);
void text_draw_right_at(int column, int row, const std::string& text);
void text_draw_centre_at(int column, int row, const std::string& text);
// The text in the current colour with "[" and "]" in white just outside it (alignment as
// DrawText's).
void text_draw_bracketed(int column, int row, int alignment, const std::string& text);
