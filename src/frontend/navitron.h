// The navigation computer (front-end screen 8): a scrollable galaxy map ("galaxy.bmp", 590 x 350
// of it shown at row 60, column 20) on which the player picks the destination (the nav point) by
// clicking a location. The rules it follows (clamping, the held-arrow speed, picking, the display
// names, the computer's state) are plain functions so tests read them without drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PlayerRecord;
struct PlanetRecord;

inline constexpr int kNavViewWidth = 590, kNavViewHeight = 350;
inline constexpr int kNavViewRow = 60, kNavViewColumn = 20;
// Scan codes of the arrow keys.
inline constexpr int kNavKeyUp = 0xC8, kNavKeyDown = 0xD0, kNavKeyLeft = 0xCB, kNavKeyRight = 0xCD;

// Computer state: 1 working, 2 damaged (works, with a warning), 3 destroyed.
enum NavComputerState : int { kNavWorking = 1, kNavDamaged = 2, kNavDestroyed = 3 };
// Destroyed when own-ship system 2 (navigation computer) or 3 (main computer) is destroyed;
// damaged when system 2's condition is below 90.
int nav_computer_state(PlayerRecord& player);

// The view's scroll offsets (map pixels at its top-left corner) and the held arrows.
struct NavScroll {
    float x = 0, y = 0;
    int horizontal_key = 0, vertical_key = 0;  // the held arrow of each pair, 0 none
    int64_t horizontal_start = 0, vertical_start = 0;
};
// Keeps the view inside a map of that size: an offset past the far edge comes back to it, and
// no offset is ever below 0 (a map smaller than the view shows from its corner).
void nav_clamp(NavScroll& s, int map_width, int map_height);
// Moves the offsets by the held arrows at time now_ms (milliseconds): each held arrow moves by
// 1 + 0.002 x the milliseconds since its pair's key went down (restarted when the pair's held key
// changes). True when any arrow is held. Not clamped.
bool nav_arrows_step(NavScroll& s, const std::function<bool(int scan)>& down, int64_t now_ms);

// The first location in table order strictly within 10 pixels of the map point on both axes; -1
// when none.
int nav_pick_index(const std::vector<PlanetRecord>& locations, int map_x, int map_y);
// What a pick of the location does to the player: nothing for the marine careers (3, 4) or the
// current location; otherwise the nav point is toggled, and the hyperspace nav point too when the
// player holds item 376 and commands the carrier (Craft 1). True when anything changed.
bool nav_pick_apply(PlayerRecord& player, const std::string& name);
// "NAME/STAR SYSTEM" of a location name (upper-cased), from the location table; the previous
// text when the name or its star is not in the tables.
std::string nav_display_name(const std::string& name, const std::string& previous);

// The place the view opens on for the player's current location text (a location's name, or the
// name of the region the ship is in: a space region's without its marker letter, a surface
// region's whole). A location of that name; else the location whose region it is (a surface
// counts as its planet's space region); else the star system of that name or of the region, the
// view on the middle of its locations, CURRENT LOCATION reading the system's name.
struct NavPlace {
    int location = -1;   // index in the location table, -1 for a star system or nothing
    std::string text;    // what CURRENT LOCATION reads; empty when nothing was found
    int x = 0, y = 0;    // the map point the view is centred on
};
NavPlace nav_place_find(const std::string& current);

// Runs the screen: the screen number the event loop delivered, or ReturnScreen (also made the
// active screen) when the player left with Alt+Q (or any key on a destroyed computer); 0 when
// started with another screen active.
int NavitronScreen();
