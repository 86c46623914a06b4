// The shared screen background of the management screens ("locbak.bmp" with a screen's own
// overlay keyed over it), the interlaced wipe that brings pictures onto the screen, the restore
// of a background region, the ship's condition line, the hover highlight of buttons and tabs,
// and the small queries about the player's vehicle and where the player is docked.
#pragma once

#include <cstdint>
#include <functional>

#include "frontend/fe_image.h"

struct HotSpot;

// The current full-screen background, replaced by every background load; screens cut pieces of
// it to erase panels.
extern ScreenImage ScreenBackground;

// Loads "locbak.bmp" with the overlay and wipes it onto the screen, selects the default font and,
// except on the options, navigation, missions, roster and commlink screens (7, 8, 10, 11, 17),
// draws the condition line at row 450, column 470 while the player is aboard the capital ship
// and not docked.
void LoadScreenBackground(const char* overlay);
// Loads the picture (missing: fatal) into ScreenBackground, keys the overlay (when named) over
// it, and wipes it onto the screen at (0, 0) by rows with a random step of 4 to 7, waiting for
// the next 32 ms tick after each pass.
void background_set(const char* picture, const char* overlay);
// Wipes the region (row, column, rows, columns) of ScreenBackground back onto the screen without
// waiting: by columns with step 5, by rows with step 5 when the region is wider than 400
// columns or higher than 250 rows.
void background_restore(int row, int column, int rows, int columns);
// Draws an image at (row, column) in interlaced passes. step < 0: pass i draws the image rows
// i, i + |step|, ...; step > 0: pass i draws the columns i, i + step, .... With wait set each
// pass ends when the front-end tick count changes.
void ScreenWipe(const ScreenImage& image, int row, int column, bool keyed, int step, bool wait);
// Called after each wipe pass with the pass number (tests watch the wipe through it).
extern std::function<void(int pass)> WipePassObserver;

// Level names of the condition line, by alert level 1..4; "" outside.
const char* condition_level_name(int level);
// With the player's alert level 1..4: restores the background strip of 15 rows by 300 columns
// from (row, column - 150) and draws "CONDITION: <level>  <date time>" centred at (row, column)
// in the level's colour. Other levels (or no player) draw nothing.
void ShowCondition(int row, int column);
// ShowCondition at (450, 470) when the active screen shows it and the player is aboard the
// capital ship and not docked (the event loop's redraw after a time step).
void condition_line_refresh();

// Brightens the hot spot's rectangle (each colour channel x 1.5, clipped) after restoring the
// previously highlighted one from the background; the same rectangle and value again does
// nothing; a rectangle outside 640 x 480 is ignored. An every-pass call (event 0) restores and
// forgets. Returns 0 (a hot-spot callback).
int32_t hover_highlight(HotSpot spot);
// Forgets the highlighted rectangle without restoring it (a screen about to redraw).
void hover_highlight_forget();
// The event loop's hook: a hot spot is highlighted; null restores the last one and forgets it.
void hover_highlight_hook(const HotSpot* spot);
// Brightens image pixels in place: bytes_per_pixel 2 (5-6-5: red and blue 5-bit, green by its
// upper 5 bits, each x 1.5 clipped to 31, the lowest green bit 0) or 3 (each byte x 1.5 clipped
// to 255).
void brighten_pixels(uint8_t* pixels, size_t bytes, int bytes_per_pixel);

// The kind of vehicle the player is aboard: 0 the capital ship, 1 a flight craft, 2 a shuttle,
// 3 a ground vehicle, 4 none; 0 without a player. Any other stored value is a fatal assertion.
int PlayerVehicleKind();
// Current_Craft = PlayerVehicleKind(); Current_Index = the vehicle's number, -1 aboard the
// capital ship.
void current_craft_refresh();
extern int32_t Current_Craft, Current_Index;
// Where the player is docked: 1 without a player or at "VIDEZOHQ" (any case), 0 not docked or
// at an unknown name, 2 at a planet's star station, 3 at its starbase (planets in chart order).
int location_kind();
extern int32_t LocationKind;
int location_kind_get();
void location_kind_set(int kind);
// True when the player's caste is EARTHCOM, INSURGENT, MILITARY or POLICE (0, 1, 2, 6).
bool player_caste_official();
// a + (b - a) / 2 in integers.
inline int midpoint(int a, int b) { return a + (b - a) / 2; }
