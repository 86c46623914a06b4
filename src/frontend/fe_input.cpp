/*
 * Turns keys and mouse buttons into plain key codes, waits for either, and edits one masked line
 * of text directly on the screen. ButtonLatch is shared by the click functions, so that a held
 * button is reported once. The line editor keeps its state in g_edit: line_edit_start begins a
 * line, and line_edit_key then takes one key at a time until it returns true. The text helpers at
 * the end take the column before the row, the reverse of DrawText.
 */
#include "frontend/fe_input.h"

#include <cctype>

#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_screen.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/kit2d.h"
#include "core/display.h"
#include "core/input_state.h"

// The button value already reported by click_code, or 0 when a new press may be reported.
uint16_t ButtonLatch = 0;

namespace {

struct LineEdit {
    bool active = false;
    std::string mask;
    std::string text;
    // Where the next character goes, and so where the cursor stands; it moves with each character
    // typed or deleted.
    int column = 0, row = 0;
    uint32_t text_colour = 0, background_colour = 0;
} g_edit;

bool modifier_scan(int scan) {
    return scan == plat::kScanLeftShift || scan == plat::kScanRightShift || scan == plat::kScanLeftCtrl ||
           scan == plat::kScanRightCtrl || scan == plat::kScanLeftAlt || scan == plat::kScanRightAlt;
}

// The cursor is erased by drawing the same underscore in the background colour, so column must not
// change between showing and hiding it. The current colour is changed; callers put it back.
void edit_cursor(bool visible) {
    auto& kit = plat::kit2d();
    kit.set_colour(visible ? g_edit.text_colour : g_edit.background_colour);
    DrawText(g_edit.row, g_edit.column, kAlignLeft, "_");
}

}  // namespace

// A press gives its code once, 13 for button value 1 and 32 for 2. Successive readings 1, 1, 0, 1
// return 13, 0, 0, 13.
int click_code() {
    int row = 0, column = 0, buttons = 0;
    mouse_read(row, column, buttons);
    if (ButtonLatch) {
        // The call that sees the change only releases the latch and still returns 0; a new press
        // is reported by the next call at the earliest.
        if (buttons != ButtonLatch) ButtonLatch = 0;
        return 0;
    }
    if (buttons == 1) {
        ButtonLatch = 1;
        return 13;
    }
    if (buttons == 2) {
        ButtonLatch = 2;
        return 32;
    }
    return 0;
}

bool shift_held() { return ShiftFlag != 0; }
bool alt_held() { return AltFlag != 0; }
bool ctrl_held() { return CtrlFlag != 0; }

int key_with_modifiers() {
    int key = key_read();
    // Upper case makes the code independent of shift, which is reported by its own bit below.
    if (key > 0 && key < 256) key = std::toupper(key);
    if (key == 0) {
        int row = 0, column = 0, buttons = 0;
        mouse_read(row, column, buttons);
        // Clicks come back without modifier bits.
        if (buttons != 0) return click_code();
        ButtonLatch = 0;  // the button state changed to none
    }
    // Shift and Ctrl with 'a' give 0x41 + 0x100 + 0x400 = 0x541. A modifier held with no key still
    // gives its own bit, so the result is then not 0.
    if (shift_held()) key += 0x100;
    if (alt_held()) key += 0x200;
    if (ctrl_held()) key += 0x400;
    return key;
}

// Returns the lowest held scan code, skipping modifiers, or 0 for none. An empty function means
// the real keyboard state is asked.
int first_held_key(const std::function<bool(int)>& down) {
    for (int scan = 1; scan < 256; ++scan) {
        if (modifier_scan(scan)) continue;
        if (down ? down(scan) : key_is_down(scan)) return scan;
    }
    return 0;
}

int key_or_click_wait(int polls, bool* clicked) {
    if (clicked) *clicked = false;
    int row = 0, column = 0, buttons = 1;
    // Waits for the buttons to be released first, so that the press that led here is not taken as
    // the answer. buttons starts at 1 to make the loop read the mouse at least once.
    for (int i = 0; i < 100000 && buttons != 0 && !window_close_requested(); ++i) {
        mouse_read(row, column, buttons);
        if (buttons != 0) frontend_pass_wait(10);
    }
    ButtonLatch = 0;
    // With polls 0 there is no limit; otherwise 0 is returned after that many passes. A waiting
    // key goes before a click.
    for (int i = 0; polls == 0 || i < polls; ++i) {
        if (window_close_requested()) return 0;
        if (key_waiting()) return key_read();
        if (const int c = click_code()) {
            if (clicked) *clicked = true;
            return c;
        }
        frontend_pass_wait(10);
    }
    return 0;
}

void line_edit_start(const std::string& mask, int column, int row) {
    auto& kit = plat::kit2d();
    g_edit = LineEdit{};
    g_edit.mask = mask;
    g_edit.column = column;
    g_edit.row = row;
    g_edit.text_colour = kit.colour();
    // Read before the cursor is drawn, while the pixel still shows the background; a negative
    // reading falls back to 0.
    const int64_t under = kit.read_pixel(column, row);
    g_edit.background_colour = under < 0 ? 0 : static_cast<uint32_t>(under);
    g_edit.active = true;
    edit_cursor(true);
    kit.set_colour(g_edit.text_colour);
}

// Returns true only for the Enter or Esc that ends the line, and result is written only then. The
// caller's colour is restored in every case.
bool line_edit_key(int key, std::string* result) {
    if (!g_edit.active) return false;
    auto& kit = plat::kit2d();
    const uint32_t keep = kit.colour();
    bool ended = false;
    if (key == 8) {
        if (!g_edit.text.empty()) {
            const std::string last(1, g_edit.text.back());
            // The cursor is wiped at its old column before stepping back; the last character is
            // then wiped by drawing it in the background colour.
            edit_cursor(false);
            g_edit.column -= text_width(last);
            kit.set_colour(g_edit.background_colour);
            DrawText(g_edit.row, g_edit.column, kAlignLeft, last);
            g_edit.text.pop_back();
            edit_cursor(true);
        }
    } else if (key == 13 || key == 27) {
        edit_cursor(false);
        if (key == 27) g_edit.text.clear();
        if (result) *result = g_edit.text;
        g_edit.active = false;
        ended = true;
    } else if (key > 0 && key < 256 && g_edit.text.size() < g_edit.mask.size()) {
        // The mask character at the current length decides: with mask "99A" and text "12" only a
        // letter is taken. A full line ignores further characters.
        const char m = g_edit.mask[g_edit.text.size()];
        const bool ok = (m == '9' && std::isdigit(key)) || (m == 'A' && std::isalpha(key)) ||
                        (m == 'X' && key >= 32 && key < 127);
        if (ok) {
            const std::string ch(1, static_cast<char>(key));
            edit_cursor(false);
            kit.set_colour(g_edit.text_colour);
            DrawText(g_edit.row, g_edit.column, kAlignLeft, ch);
            g_edit.column += text_width(ch);
            g_edit.text += ch;
            edit_cursor(true);
        }
    }
    kit.set_colour(keep);
    return ended;
}

bool line_edit_active() { return g_edit.active; }
void line_edit_free() { g_edit = LineEdit{}; }

void text_draw_at(int column, int row, const std::string& text) {
    auto& kit = plat::kit2d();
    // A single space only moves the graphics position past its width; nothing is drawn.
    if (text == " ") {
        kit.move_to(column + text_width(" "), row);
        return;
    }
    kit.move_to(column, row);
    DrawText(row, column, kAlignLeft, text);
}

void text_draw_right_at(int column, int row, const std::string& text) { DrawText(row, column, kAlignRight, text); }
void text_draw_centre_at(int column, int row, const std::string& text) { DrawText(row, column, kAlignCentre, text); }

void text_draw_bracketed(int column, int row, int alignment, const std::string& text) {
    auto& kit = plat::kit2d();
    const uint32_t keep = kit.colour();
    // The brackets do not count in the alignment: a text 31 wide centred at 100 starts at 85, "["
    // ends there and "]" starts at 116.
    const int left = aligned_column(column, alignment, text);
    DrawText(row, left, kAlignLeft, text);
    set_colour_rgb(255, 255, 255);
    DrawText(row, left, kAlignRight, "[");
    DrawText(row, left + text_width(text), kAlignLeft, "]");
    kit.set_colour(keep);
}
