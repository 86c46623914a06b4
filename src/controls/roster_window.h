// The personnel scanner: an overlay over the flight view listing everybody aboard, group by
// group (officers, pilots, medics, engineers, marines, guests, prisoners, intruders), each row
// with condition, fatigue, skill, location and assignment. The list flows down the screen in
// columns 320 units wide (of 640) and continues in the next column under a "(CONTINUED)" header.
// Dragging a header with the left button shrinks the group above it; dragging inside a group
// scrolls it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct RosterRect {
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive screen pixels; empty by default
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct RosterGroup {
    RosterGroup(const char* t, int32_t f, int32_t l, bool n, const char* e, const char* p)
        : title(t), first(f), last(l), numbered(n), empty_key(e), picture(p) {}
    const char* title;
    int32_t first, last;     // CrewIndex range
    bool numbered;           // rows show "%d" (ordinal + 1) instead of the member's name
    const char* empty_key;   // language key drawn when no row is; null none
    const char* picture;     // BMP drawn at the left of the group's area; null none
    int32_t size = 0;        // the class's complement for the group (set by roster_open)
    uint8_t shown = 1;
    RosterRect header, area;  // of the last frame drawn
    int32_t most_rows = 0, shown_rows = 0, scroll = 0;
};

constexpr int kRosterGroupCount = 9;
extern std::array<RosterGroup, kRosterGroupCount> RosterGroups;

enum RosterDrag : int32_t { kRosterIdle = 1, kRosterDragging = 2, kRosterReleased = 3 };

struct RosterWindowState {
    int32_t x = 0, y = 0;            // window position, screen pixels
    bool first_frame = true;
    int32_t column_breaks = 0;       // of the frame being drawn
    int32_t drag = kRosterIdle;
    int32_t press_x = 0, press_y = 0;
    bool moved = false;
    int32_t drag_header = -1, scroll_group = -1;  // group indexes; -1 none
    int32_t frame_x = 0, frame_y = 0;
    bool frame_open = false;
    int32_t group = -1;              // the group being drawn (takes the closed frame as its area)
    std::string title;               // of the group being drawn, for continuation headers
    bool heads_pending = false;      // the column heads follow the next header
    int32_t font = 2, row_height = 9;
};
extern RosterWindowState RosterWindow;

// Opens the window: idle drag, no scrolling, the first-frame layout at (0, 0) next, and every
// group's size from the player's asset class (intruders always 40).
void roster_open();
// Draws and handles the window for one frame (the cockpit overlay calls it while the window is
// shown).
void roster_window();

// The parts of a frame. Positions are screen pixels and advance as the list is drawn.
// A header box with its title (group -1: a continuation header).
void roster_headers(int& x, int& y, const std::string& title, int group);
// The pixel columns where the texts of a row whose values start at pixel `values` begin: LF, FF,
// AI, LOCATION, ASSIGNMENT (each number column at least as wide as "000" and a gap).
std::array<int, 5> roster_columns(int values);
// The row of a member; true when it was drawn (in the first frame: counted).
bool roster_rows(bool numbered, int x, int y, int crew_index, int ordinal);
// y advances by step; true when that started a new column.
bool roster_line_step(int& x, int& y, int step);
void roster_page_continue(int& x, int& y);
void roster_frame_close(int x, int y);
// A frame in RGB (255, 192, 0); nothing in the first frame.
void roster_outline(int x0, int y0, int x1, int y1);
// A duty text as the roster shows it ("PREP FOR COMBAT" -> "COMBAT PREP", ...).
std::string roster_duty_short(const std::string& duty);
