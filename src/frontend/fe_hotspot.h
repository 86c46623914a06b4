// Hot spots (clickable rectangles in eight layers), masked text fields and the event loop of
// the management screens. The loop tracks the mouse, keys and time, fires hot spots (with
// auto-repeat while the button is held), switches screens on the bound keys and keeps the game
// world stepping while the player reads the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frontend/fe_image.h"

struct TextField;

// Hot-spot flags.
constexpr int32_t kHotHover = 1;      // call the callback while hovered (button up)
constexpr int32_t kHotEveryPass = 2;  // never hit; its callback runs on passes with nothing under the mouse
constexpr int32_t kHotTextField = 4;
constexpr int32_t kHotReturnResult = 8;  // a non-zero callback result ends the loop with it

constexpr int kHotSpotLayers = 8;

struct HotSpot;
using HotSpotCallback = std::function<int32_t(HotSpot)>;

struct HotSpot {
    int32_t top = 0, left = 0, bottom = 0, right = 0;  // inclusive edges
    int32_t value = 0;
    HotSpotCallback callback;
    const ScreenImage* picture = nullptr;  // picture buttons only; not owned
    int32_t event = 0;                     // in callback copies: 1 hover or press, 0 every-pass
    int32_t flags = 0;
    std::shared_ptr<TextField> field;      // with kHotTextField
    int32_t layer = 0;
};

// A masked text-entry field. Mask characters: '9' a digit, 'A' a letter, 'X' any printable
// character; any other mask character refuses.
struct TextField {
    std::string* buffer = nullptr;  // the caller's text, filled in place
    std::string mask;
    int row = 0;                    // top row of the field
    int column = 0;                 // left column of the field
    int cursor_column = 0;
    uint32_t text_colour = 0;
    uint32_t background_colour = 0;
    int length = 0;
    HotSpot* owner = nullptr;
};

// ---- Adding and clearing ----
HotSpot* hotspot_add(int layer, int top, int left, int bottom, int right, int32_t value, HotSpotCallback callback);
HotSpot* AddRectHotSpot(int top, int left, int bottom, int right, int layer, int32_t value, HotSpotCallback callback);
// Draws the picture keyed at (row, column) and adds a hot spot covering it.
HotSpot* image_button_add(const ScreenImage& picture, int row, int column, int layer, int32_t value,
                          HotSpotCallback callback);
// Drains the key queue, draws the text aligned at (row, column) and adds a hot spot 2 pixels
// larger than the text on every side.
HotSpot* AddTextButton(int layer, int row, int column, int alignment, const std::string& text, int32_t value,
                       HotSpotCallback callback);
inline HotSpot* AddTextButtonLeft(int layer, int row, int column, const std::string& t, int32_t v, HotSpotCallback cb = {}) {
    return AddTextButton(layer, row, column, kAlignLeft, t, v, std::move(cb));
}
inline HotSpot* AddTextButtonCentre(int layer, int row, int column, const std::string& t, int32_t v, HotSpotCallback cb = {}) {
    return AddTextButton(layer, row, column, kAlignCentre, t, v, std::move(cb));
}
inline HotSpot* AddTextButtonRight(int layer, int row, int column, const std::string& t, int32_t v, HotSpotCallback cb = {}) {
    return AddTextButton(layer, row, column, kAlignRight, t, v, std::move(cb));
}
// A text field of 14 rows by the mask's width at (row, column) editing *buffer; becomes the
// active field.
HotSpot* text_field_add(int row, int column, const std::string& mask, std::string* buffer, int layer, int32_t value,
                        HotSpotCallback callback);
// Frees layer `first`, or with all set every layer from `first` to 7.
void hotspots_clear(int first, bool all);

// ---- Finding and firing ----
bool point_in_rect(const HotSpot& spot, int row, int column);
// The first hot spot (layer 0 first, newest first in a layer) containing the point that is not
// an every-pass hot spot; null when none.
HotSpot* HitTestHotSpots(int row, int column);
// Runs the callbacks of all every-pass hot spots (event kind 0).
void hotspots_run_every_pass();
// Hit-tests the point and runs the found hot spot's callback on a copy; the copy's value (or the
// callback's result when it has one); -1 when nothing is hit.
int32_t hotspot_call_at(int row, int column);
// The number of hot spots on a layer.
int hotspot_count(int layer);
// The active text field's hot spot; null when none.
HotSpot* active_text_field();
// Makes a text field's hot spot the active field (its cursor drawn); other hot spots are ignored.
void text_field_focus(HotSpot* spot);

// ---- The loop ----
// One pass only: the caller's own loop ends each of its passes with frontend_pass_wait.
constexpr int kLoopOnePass = 1;
constexpr int kLoopIconMenu = 2;
// Runs the event loop; returns the value that ended it (hot-spot value, callback result or
// screen number); -1 when a single pass decided nothing.
int32_t screen_loop_run(int flags);
// The loop with the icon menu bar live, until something is decided.
int32_t choice_wait();
// Installs the routine run at the start of every pass (none: nothing runs).
void screen_loop_set_idle(std::function<void()> idle);
// Runs the installed idle routine once (the loops of the strips and lists call it each pass).
void screen_loop_idle();
// Installs the routine run after the world stepped while a screen waits (the 12-second step and
// the time keys): a page that shows changing state (a repair's progress, an engineer's duty)
// redraws it there. None: nothing runs.
void screen_loop_set_world_stepped(std::function<void()> redraw);

// The screen a front-end key command opens (1 logistix 18, 2 tactical 19, 3 navitron 8,
// 4 tradcom 9, 5 miscon 10, 6 roster 11, 7 commlink 17, 8 config 7, 11 exit 98); 0 for others.
int32_t frontend_screen_for_command(int32_t command);

// Ticks of 32 ms since the first call, never going backwards.
int32_t FrontEndTicks();
// Ticks from a held button's first firing to its first repeat (about 0.42 s); the repeats after
// it come every 5 ticks, then faster.
constexpr int32_t kFirstRepeatTicks = 13;
constexpr int64_t kFirstRepeatMs = kFirstRepeatTicks * 32;
void frontend_ticks_reset();

// Handles one key in a text field: 1 accepted with Enter, -1 cancelled with Esc (the field is
// emptied on screen and in the buffer), 0 otherwise.
int TextFieldKey(TextField& field, int key);

// Told which picture button the mouse is over (null: forget). Starts as the shared hover
// highlight (hover_highlight_hook of fe_background.h); tests may install their own.
extern std::function<void(const HotSpot*)> HoverHighlight;

// Forgets the press, hover and text-field state (a fresh front end).
void hotspots_reset();
