// Picking widgets of the management screens: the icon menu bar (a strip of screen icons that
// unrolls under the top right corner when the mouse reaches it), the generic icon strip, the
// popup list of texts, and the small state sprites and rectangles of the roster screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/fe_image.h"

struct HotSpot;

// ---- Icon menu bar ----
// Sets the lock (while set the bar does not open); returns the previous value.
int32_t icon_menu_lock(int32_t value);
extern int32_t IconMenuLocked;
// Where the strip of the bar stands and the zone that keeps it open (rows 24 to the strip's
// height + 50, columns 452 to 564).
constexpr int kIconStripRow = 50, kIconStripColumn = 452;
constexpr int kIconZoneTop = 24, kIconZoneLeft = 452, kIconZoneRight = 564;
constexpr int kIconFirstItem = 11, kIconItemHeight = 19;
// The menu state of the player: 5 for game type 2 with sub-kind 0, else by the vehicle kind and
// whether the player is docked; an asset class "None" gives 4.
int icon_menu_state();
// The screens of a menu state, top to bottom (empty outside 0..5).
std::vector<int> icon_menu_entries(int state);
// The bar: -1 while locked or while the mouse is outside its zone; otherwise unrolls the
// state's strip and returns the clicked entry's screen number, or -1. Navigation (8) is never
// given to a player whose game sub-kind is not 0.
int IconMenu();

// Unrolls a strip of count items at (row, column) (normal and highlighted pictures of the same
// size; item n's band starts at first_item + n * item_height) and returns the clicked item's
// index, or -1 when the mouse leaves the zone (inclusive edges).
int IconStrip(const ScreenImage& normal, const ScreenImage& lit, int row, int column, int count, int first_item,
              int item_height, int zone_top, int zone_left, int zone_bottom, int zone_right);

// ---- Popup list ----
struct PopupGeometry {
    std::vector<int> shown;  // indices of the non-empty items, in order
    int line_height = 0;
    int width = 0;           // of one list column
    int rows_per_column = 0;
    int columns = 0;
    int row = 0, column = 0; // top-left of the whole list
    int corner_height = 0;
    int height() const { return rows_per_column * line_height + 4 * corner_height; }
    int area_width() const { return (width + 2) * columns; }
};
// The layout of a popup list of these items opened at (row, column); anchor 1 opens it to the
// left; width -1 takes the widest text + 20. No shown items: shown is empty.
PopupGeometry popup_geometry(const std::vector<std::string>& items, int row, int column, int anchor, int width);
// Shows the list framed with the menu corners and lets the mouse pick a text; returns the index
// in items of the clicked text, -1 when the mouse leaves the list or nothing is shown. With the
// hot spot that opened the list (`opener`), the list stays open while the mouse rests on that
// hot spot or crosses from it into the list: the list's area then reaches over to it.
int PopupList(const std::vector<std::string>& items, int row, int column, int anchor, int width,
              const HotSpot* opener = nullptr);

// ---- State sprites ----
// A sprite drawn from rectangles of a virtual buffer: lit, unlit, pressed and a fourth form.
// The screen position's row is the sprite's bottom row; source positions are top-left corners.
struct StateSprite {
    int16_t column = 0, row = 0;
    int16_t source_x[4] = {}, source_y[4] = {};  // lit, unlit, pressed, fourth
    int16_t width = 0, height = 0;
    int16_t state = 1;
    int32_t buffer = -1;
    int32_t value = -1;

    void SetUp(int32_t virtual_buffer, int column, int row, int width, int height);
    void SetValue(int32_t v) { value = v; }
    void SetSource(int form, int x, int y);
    void DrawLit();       // state 1
    void DrawPressed();   // state 0
    void DrawFourth();    // state 0
    void Unlight();       // lit -> unlit
    void Light();         // unlit -> lit
    void SetState(int16_t s) { state = s; }
    // The value when the point lies on the sprite (columns column..column + width, rows
    // row - height..row) and the sprite is lit; otherwise 0.
    int32_t HitTest(int column, int row) const;
private:
    void Draw(int form);
};

// A rectangle with an inclusive point test.
struct RectArea {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t active = 0;
    bool Contains(int column, int row) const { return column >= left && column <= right && row >= top && row <= bottom; }
};
