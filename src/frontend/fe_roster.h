// The roster screen (screen 11): page 0 is the player's statistics, the medals and the crew head
// count; pages 1-8 list one crew group each as a table shaped by RosterLayout. The statistics
// panels are shared with the commlink screen, the page images, page menu and portrait loader with
// the tactical screen's crew page. The table rules (which member goes on which row, what each
// column shows) and the panels' lines are plain functions, so tests read them without drawing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/fe_image.h"

class PlayerRecord;

// One crew table's shape.
struct RosterTable {
    int32_t top;                      // y of the first header line; rows from top + 42
    int32_t row_height;
    std::array<int32_t, 12> kinds;    // column kinds, ended by a negative entry
    std::array<int32_t, 12> widths;
    std::array<int32_t, 2> left;      // left x of each half
    int32_t halves;                   // 1 or 2
    int32_t rows_per_half;            // 0: one half holds every row
    int32_t max_rows;                 // slots of the group
};
extern const RosterTable RosterLayout[8];
// First crew index of each table's group (officers 0, pilots 9, ... prisoners 157).
extern const int32_t kRosterGroupFirst[8];
// The name of an item of the data tables; "" outside them.
const char* item_record_name(int item);
// Rows a table shows at once.
int roster_visible_rows(const RosterTable& t);
// Number of columns (kinds before the first negative entry).
int roster_column_count(const RosterTable& t);

// The texts and colours of one table row, indexed by column kind 0..11. colour -1 keeps the
// previous column's colour; other values are the kit's colours.
struct RosterRow {
    std::array<std::string, 12> text;
    std::array<int64_t, 12> colour;
};
// Fills the row of slot `slot` (0-based in the group) of table `table`; false when the member is
// not listed (no member, or a slot the ship's class leaves unstaffed).
bool roster_row_fill(const PlayerRecord& player, int table, int slot, RosterRow& row);
// The text a cell shows: "N/A" for "--"; "%" after kinds 2-6.
std::string roster_cell_text(int kind, const std::string& text);

// Where the listed members of a page go: slot, half (0 or 1) and y of each drawn row.
struct RosterPlaced {
    int slot, half, y;
};
std::vector<RosterPlaced> roster_rows_place(const PlayerRecord& player, int table, int first_slot);

// The label and value lines of a statistics panel: 14 the personal statistics, 16 the medals.
std::vector<std::pair<std::string, std::string>> statistics_lines(const PlayerRecord& player, int panel);
// The crew head count lines ("COMMAND PERSONNEL", the groups, "TOTAL ON BOARD").
std::vector<std::pair<std::string, std::string>> crew_statistics_lines(const PlayerRecord& player);
// The player's caste is EARTHCOM, INSURGENT or MILITARY.
bool CasteHasMedals(const PlayerRecord& player);

// Draws a statistics panel (title for variant 0, two lines, then the label and value lines).
void StatisticsPanel(const PlayerRecord& player, int panel, int variant, int top, int left, int right);
// Draws the crew head count panel (at y 275, or 85 without the medals panel above it).
void CrewStatisticsPanel(const PlayerRecord& player);

// Loads (load true) or frees the 18 page images "ros<page><lit>.bmp".
void RosterImages(int library, bool load);
const ScreenImage& roster_page_image(int page, int lit);
// Loads (flag 1) or frees (any other flag) the officer portraits (the commander's by the player's
// sex) and the eight pilots' pictures; index 0-8 officers, 9-16 pilots.
void crew_portraits(int flag);
const ScreenImage& crew_portrait(int index);

// Draws page 0 (statistics) or 1-8 (a crew table).
void RosterShowPage(int page);
void RosterTableHeader(int table);
void RosterTableRows(int table);
// The page button's hover callback: the page menu.
int32_t RosterPageMenu(struct HotSpot spot);
// The current page (shared with the tactical screen's crew page).
int roster_current_page();

// Runs the screen; returns the next screen number.
int RosterScreen();
