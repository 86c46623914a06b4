// The outlines of the three multi-function displays (TACSCAN, NID, CVD), each with the tab that
// holds its page buttons, and the weapon store grid of the right-hand control column.
// Coordinates are in the 640 x 480 layout, scaled to the screen.
#pragma once

#include <cstdint>

// Colours of the outlines: the display with the input focus, the others, and hover feedback.
constexpr uint32_t kMfdFocusRgb = 0xFFA92A, kMfdDimRgb = 0xA06A1A, kMfdHoverRgb = 0xFFFFFF;
// The translucent fill behind a display's page (ARGB), darker on the display with the focus.
constexpr uint32_t kMfdFillFocus = 0x80181864u, kMfdFill = 0x40181864u;

// One outline: the display border one unit inside the rectangle with one-unit corner cuts, open
// on the button side where the tab (out to tab_x, from tab_top to tab_bottom) joins it.
struct MfdFrameShape {
    int left, top, right, bottom;  // display rectangle
    int tab_x, tab_top, tab_bottom;
};
extern const MfdFrameShape kMfdTacscan, kMfdNid, kMfdCvd;
// The sixteen segments of an outline in layout units, as x0, y0, x1, y1.
void mfd_frame_segments(const MfdFrameShape& shape, int out[16][4]);

void mfd_frame_tacscan(int red, int green, int blue);
void mfd_frame_nid(int red, int green, int blue);
void mfd_frame_cvd(int red, int green, int blue);

// Weapon store boxes: 30 on the command craft, 10 on a fighter or other craft, 0 otherwise.
int store_box_count(bool command_craft, bool fighter_or_other);
// Box i of a grid with this top and row step: its layout rectangle (right and bottom inclusive).
struct StoreBox {
    int left, top, right, bottom;
    int column_x;
};
StoreBox store_box(int i, int top, int step);
// Palette colour of a box: 4 empty; 7 for boxes 20 and up; 10; 11 when the primary lock has the
// store; on the command craft 14 when a station lock has it, else 9 with its special weapon loaded.
int store_box_colour(int i, bool empty, bool primary_lock, bool station_lock, bool special_loaded, bool command_craft);
// Draws the grid of the player craft while its Weapons Control group is expanded (leaves 2D
// sprite mode at its start and enters it again at its end).
void store_grid_draw(int top, int step);
