/*
 * Shows the crew roster: a statistics page 0 and eight table pages, each laid out by a row of
 * RosterLayout. RosterScreen loads the pictures and font, draws page 0, waits for a choice and
 * then releases what it loaded. In between, hot-spot callbacks do the work: RosterPageMenu changes
 * the page, paging_callback the first visible slot, and portrait_callback the portrait under the
 * pointer. They share g_roster, so its pictures and font must be loaded before a page is drawn.
 * The row and line builders produce plain text and positions, apart from the code that draws them.
 */
#include "frontend/fe_roster.h"

#include <strings.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/options.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/tactical.h"
#include "platform/kit2d.h"
#include "player/crew_classes.h"
#include "player/datatables.h"
#include "player/pl_log.h"
#include "player/player.h"

namespace {

// Works as a terminator because column kinds are 0 or greater; roster_column_count stops at the
// first negative entry.
constexpr int N = -1;  // ends a column list

// Holds what must survive between callbacks, which receive a HotSpot and nothing else. The
// pictures in pages are indexed by page and then unlit or lit; portraits 0 to 8 belong to table 0
// and 9 to 16 to table 1.
struct RosterState {
    int page = 0;
    int first_slot = 0;
    int last_hover = -1;
    FontRecord font;
    ScreenImage pages[9][2];
    ScreenImage portraits[17];
};
RosterState g_roster;

uint32_t kit_rgb(int r, int g, int b) { return plat::kit2d().colour_from_rgb(r, g, b); }

std::string number(int v) { return std::to_string(v); }

// The arcade game of the player records (GameType 2).
bool arcade_game(const PlayerRecord& p) { return p.GameType == 2; }

}  // namespace

// One entry per table page, so page n uses entry n - 1. The column kinds and widths run in
// parallel, and a kind also indexes RosterRow's text and colour and the header captions. Changing
// a row limit here means changing kRosterGroupFirst as well.
const RosterTable RosterLayout[8] = {
    {90, 20, {0, 1, 2, 3, 4, 9, N}, {140, 140, 60, 60, 80, 60}, {50, 0}, 1, 0, 9},
    {90, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, N}, {100, 55, 55, 80, 64, 66, 60, 55, 55}, {25, 0}, 1, 0, 8},
    {95, 20, {10, 2, 3, 4, 9, N}, {20, 55, 55, 80, 54}, {28, 340}, 2, 10, 20},
    {95, 20, {10, 2, 3, 4, 9, N}, {20, 55, 55, 80, 54}, {28, 340}, 2, 10, 20},
    {69, 15, {10, 2, 3, 4, 9, N}, {20, 60, 60, 80, 60}, {180, 0}, 1, 20, 20},
    {69, 15, {10, 2, 3, 4, 9, N}, {20, 55, 55, 80, 55}, {30, 335}, 2, 20, 40},
    {69, 15, {1, 2, 3, 4, 9, N}, {140, 60, 60, 80, 80}, {100, 0}, 1, 20, 40},
    {69, 15, {10, 2, 3, 4, 9, N}, {20, 55, 55, 80, 55}, {30, 335}, 2, 20, 40},
};
// Crew index of slot 0 in each table. The steps equal the tables' max_rows: table 0 has 9 slots,
// so table 1 starts at 9, and its 8 slots put table 2 at 17. Slot 3 of table 2 is therefore crew
// member 20.
const int32_t kRosterGroupFirst[8] = {0, 9, 17, 37, 57, 77, 117, 157};

// An index outside the item table gives an empty string. Otherwise the pointer refers to the
// record's own text, so it must not outlive that record.
const char* item_record_name(int item) {
    const auto& items = data_tables().items;
    return item >= 0 && static_cast<size_t>(item) < items.size() ? items[static_cast<size_t>(item)].name.c_str() : "";
}

// A zero rows_per_half means the table is not split and shows all its slots. Table 6 shows 20 * 1
// = 20 of its 40 slots, which is what makes rows_draw add paging arrows.
int roster_visible_rows(const RosterTable& t) { return t.rows_per_half ? t.rows_per_half * t.halves : t.max_rows; }
int roster_column_count(const RosterTable& t) {
    int n = 0;
    while (n < 12 && t.kinds[static_cast<size_t>(n)] >= 0) ++n;
    return n;
}

// Fills one row by column kind, not by column position, so callers look cells up through the
// table's kinds. The row is reset first; on false it holds just the defaults: an unknown table, a
// slot past max_rows, or a place that is not staffed.
bool roster_row_fill(const PlayerRecord& p, int table, int slot, RosterRow& row) {
    row.text.fill("--");
    // The value -1 means that the cell sets no colour and is drawn in the one used before it.
    row.colour.fill(-1);
    if (table < 0 || table > 7 || slot < 0 || slot >= RosterLayout[table].max_rows) return false;
    const int index = kRosterGroupFirst[table] + slot;
    const CrewMember* m = p.GetCrewMember(index);
    if (!m || !m->IsStaffed()) return false;
    // Colours are held in 64 bits so that the full unsigned 32-bit range fits beside the -1
    // marker.
    const int64_t grey = kit_rgb(170, 170, 170);
    const int64_t status = m->GetStatusColour();
    // A member in the cloning tank (growing or suspended) has no figures to show.
    const bool figures = (m->Flags & (CREW_DEAD | CREW_VACANT | CREW_CLONING | CREW_CLONE_SUSPENDED)) == 0;
    // Without figures the cells keep their "--", which roster_cell_text later turns into "N/A".
    // With all set to false, only the condition is filled in.
    auto gauges = [&](bool all) {
        if (!figures) return;
        row.text[2] = number(m->GetCondition());
        if (all) {
            row.text[3] = number(m->GetFatigue());
            row.text[4] = number(m->GetSkill());
        }
    };
    row.text[9] = m->GetStatusText();
    switch (table) {
    case 0:
        // Slot 0 is the player, titled by rank; slots 1 to 8 take their titles from item records
        // 387 to 394.
        row.text[0] = slot == 0 ? p.RankName() : item_record_name(386 + slot);
        row.colour[0] = grey;
        row.text[1] = slot == 0 ? p.Name : p.CrewName(index);
        row.colour[1] = status;
        // The player's own row shows condition alone, so fatigue and skill stay at "--".
        gauges(slot != 0);
        break;
    case 1: {
        row.text[1] = p.CrewName(index);
        row.colour[1] = grey;
        // The life factor cell switches to the status colour, and the cells after it set none, so
        // the rest of the row is drawn in that colour too.
        row.colour[2] = status;
        gauges(true);
        if (figures) {
            // The four pilot columns need a PilotMember; for another kind of member the cast gives
            // null and they stay "--".
            if (const auto* pilot = dynamic_cast<const PilotMember*>(m)) {
                row.text[5] = number(pilot->RatingDF);
                row.text[6] = number(pilot->RatingBA);
                row.text[7] = number(pilot->CountCM);
                row.text[8] = number(pilot->CountCK);
            }
        }
        break;
    }
    case 6:
        row.text[1] = p.CrewName(index);
        row.colour[1] = status;
        gauges(true);
        break;
    default:
        // These tables show a slot number in place of a name, counted from 1: slot 0 reads "1.".
        row.text[10] = std::to_string(slot + 1) + ".";
        row.colour[10] = grey;
        row.colour[2] = status;
        gauges(true);
        break;
    }
    return true;
}

// Kinds 2 to 6 are percentages, while 7 and 8 are plain counts: "85" becomes "85%" for kind 2 but
// stays "85" for kind 7. The "--" test comes first so that an unset cell does not become "--%".
std::string roster_cell_text(int kind, const std::string& text) {
    if (text == "--") return "N/A";
    if (kind >= 2 && kind <= 6) return text + "%";
    return text;
}

// Lists the staffed slots with their half and screen row, closing the gaps left by unstaffed ones.
// The table must be 0 to 7, as it indexes RosterLayout directly.
std::vector<RosterPlaced> roster_rows_place(const PlayerRecord& p, int table, int first_slot) {
    std::vector<RosterPlaced> out;
    const RosterTable& t = RosterLayout[table];
    // Each half counts its own drawn rows: a member of the second half goes to that half's top
    // row however many the first half skipped.
    int drawn[2] = {0, 0};
    RosterRow row;
    for (int i = 0; i < roster_visible_rows(t); ++i) {
        const int slot = first_slot + i;
        if (slot >= t.max_rows) break;
        if (!roster_row_fill(p, table, slot, row)) continue;
        // The half follows from the slot's position, not from how many rows were drawn. In table
        // 2, slot 10 opens the second half at y = 95 + 42 = 137 even if just three of slots 0 to 9
        // are staffed.
        const int half = t.rows_per_half && t.halves == 2 && i >= t.rows_per_half ? 1 : 0;
        out.push_back({slot, half, drawn[half] * t.row_height + t.top + 42});
        ++drawn[half];
    }
    return out;
}

bool CasteHasMedals(const PlayerRecord& p) { return p.Caste == 0 || p.Caste == 1 || p.Caste == 2; }

// Builds label and value pairs in display order. Panel 16 gives the medals; other values give the
// player's statistics. Nothing is drawn here, so the same lines serve both the panel and the log.
std::vector<std::pair<std::string, std::string>> statistics_lines(const PlayerRecord& p, int panel) {
    std::vector<std::pair<std::string, std::string>> out;
    const bool commander = p.Career == 0 || p.Career >= 6;
    char text[128];
    if (panel == 16) {
        static const char* const kMedals[8] = {"ORDER OF THE UNIVERSE", "STAR OF MERIT",       "EYE OF ANDROMEDA",
                                               "COMMANDER'S SHIELD",    "PLANETARY SHIELD",    "ORDER OF THE WRAITH",
                                               "COMBAT SHIELD",         "AWARD FOR GALLANTRY"};
        for (int i = 0; i < 8; ++i) {
            // Medals 0 and 2 are left out for careers 1 to 5, which leaves six lines. The index
            // still counts them, so the other names stay matched to their Tally entries.
            if (!commander && (i == 0 || i == 2)) continue;
            // The cast shows the tally as an unsigned 16-bit number, so a stored -1 would read
            // 65535.
            out.emplace_back(kMedals[i], number(static_cast<uint16_t>(p.Tally[static_cast<size_t>(i)])));
        }
        return out;
    }
    std::snprintf(text, sizeof text, "%s/%d", p.Name.c_str(), p.PlayerAge());
    out.emplace_back("NAME/AGE", text);
    std::snprintf(text, sizeof text, "%s/%s", race_text(p.Race), caste_text(p.Caste));
    out.emplace_back("RACE/CASTE", text);
    out.emplace_back("CAREER", p.CareerName());
    out.emplace_back("RANK", player_caste_official() ? p.RankName() : "N/A");
    out.emplace_back("STATUS", status_text(p.Status));
    const bool no_asset = strcasecmp(p.AssetClass.c_str(), "none") == 0;
    out.emplace_back("PRIMARY ASSET", no_asset ? "" : p.AssetClass);
    // In the arcade game the asset flies under a fixed callsign.
    out.emplace_back("ASSET NAME", arcade_game(p) ? (no_asset ? "N/A" : "RED LEADER") : p.AssetName);
    out.emplace_back("PRIMARY BASE", p.PrimaryLaunchBase);
    if (arcade_game(p)) {
        if (p.ArcadeMode == 0) out.emplace_back("ASSIGNMENT", "ZORORO REZURAZ");
        // Arcade records end here, without violations, finances, experience, launch status or
        // dates.
        return out;
    }
    out.emplace_back("ASSIGNMENT", p.GameType == 1 ? "CAMPAIGN" : "ROAM");
    out.emplace_back("VIOLATIONS", p.Race == 1 && (p.Caste == 0 || p.Caste == 2) ? number(p.Violations) : "N/A");
    if (commander) {
        // The cast gives the argument exactly the width that PRIu64 expects, which a variadic call
        // cannot check.
        std::snprintf(text, sizeof text, "%" PRIu64, static_cast<uint64_t>(p.Finances));
        out.emplace_back("FINANCES", text);
        out.emplace_back("SALARY", player_caste_official() ? number(p.Salary) : "N/A");
        out.emplace_back("INVENTORY VALUE", std::to_string(p.TotalValue()));
    }
    out.emplace_back("EXPERIENCE POINTS", number(p.Experience));
    std::string launch;
    // The order sets the priority: status comes before place, and a dock before a region. A player
    // with status 4 reads "MIA" even when DockLocation is filled, and one with both places set
    // reads "DOCKED AT".
    if (p.Status == 4) launch = "MIA";
    else if (p.Status == 2 || p.Status == 3 || p.Status == 5) launch = "- - - - -";
    else if (!p.DockLocation.empty()) launch = "DOCKED AT " + p.DockLocation;
    else if (!p.CurrentLocation.empty()) launch = "IN " + p.CurrentLocation + " REGION";
    else launch = "UNKNOWN";
    out.emplace_back("LAUNCH STATUS", launch);
    out.emplace_back("COMMISSION DATE", game_time_text(5406540));
    out.emplace_back("CURRENT DATE", game_time_text(p.GameClock));
    return out;
}

std::vector<std::pair<std::string, std::string>> crew_statistics_lines(const PlayerRecord& p) {
    std::vector<std::pair<std::string, std::string>> out;
    // The order must match the item records that supply the labels: groups 1 to 7 are named by
    // items 395 to 401. Group 0 has a fixed label.
    const int counts[8] = {p.CountOfficers(), p.CountPilots(),  p.CountSystemEngineers(), p.CountFlightEngineers(),
                           p.CountMedics(),   p.CountMarines(), p.CountGuests(),          p.CountPrisoners()};
    int16_t total = 0;
    for (int g = 0; g < 8; ++g) {
        std::string name = "COMMAND PERSONNEL";
        if (g > 0) {
            name = item_record_name(394 + g);
            while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.pop_back();
            // Trailing blanks and control characters were cut first so that the plural letter
            // joins the word: a name stored as "MEDIC  " becomes "MEDICS".
            name += "S";
        }
        out.emplace_back(name, number(counts[g]));
        total = static_cast<int16_t>(total + counts[g]);
    }
    out.emplace_back("TOTAL ON BOARD", number(total));
    return out;
}

namespace {

void panel_title(const char* title, int top, int left, int right) {
    set_colour_rgb(255, 255, 255);
    DrawText(top, midpoint(left, right), kAlignCentre, title);
    auto& kit = plat::kit2d();
    kit.line(left, top + 14, right, top + 14);
    kit.line(left, top + 16, right, top + 16);
}

// Starts 32 below the title's top, clear of the double rule at 14 and 16, and steps 16 per line.
// With top 85 the first line is at 117 and the eighth at 229.
void panel_lines(const std::vector<std::pair<std::string, std::string>>& lines, int top, int left, int right) {
    set_colour_rgb(170, 170, 170);
    int y = top + 32;
    for (const auto& [label, value] : lines) {
        DrawText(y, left, kAlignLeft, label);
        DrawText(y, right, kAlignRight, value);
        y += 16;
    }
}

}  // namespace

// Variant 0 adds the title; other variants draw the lines alone, at the same height. The lines are
// built once and reused for the log, which is written for panels 14 and 16.
void StatisticsPanel(const PlayerRecord& p, int panel, int variant, int top, int left, int right) {
    if (variant == 0) panel_title(panel == 16 ? "MEDALS AWARDED" : "STATISTICS", top, left, right);
    const auto lines = statistics_lines(p, panel);
    panel_lines(lines, top, left, right);
    if (panel == 14)
        for (const auto& [label, value] : lines) game_log_printf("roster statistics: %s %s\n", label.c_str(), value.c_str());
    if (panel == 16)
        for (const auto& [label, value] : lines) game_log_printf("roster medals: %s %s\n", label.c_str(), value.c_str());
}

void CrewStatisticsPanel(const PlayerRecord& p) {
    // The medals panel uses the same columns from 85 down, with its last possible line at 229, so
    // the crew panel moves below it to 275. Without medals it takes that upper place.
    const int top = CasteHasMedals(p) ? 275 : 85;
    panel_title("CREW STATISTICS", top, 344, 610);
    panel_lines(crew_statistics_lines(p), top, 344, 610);
}

// Loads or frees all 18 page pictures, and the library matters only when loading. File names
// combine page and lit state, so the lit picture of page 3 is "ros31.bmp".
void RosterImages(int library, bool load) {
    char name[32];
    for (int page = 0; page < 9; ++page)
        for (int lit = 0; lit < 2; ++lit) {
            ScreenImage& image = g_roster.pages[page][lit];
            if (load) {
                std::snprintf(name, sizeof name, "ros%d%d.bmp", page, lit);
                res_bitmap_load(library, name, image);
            } else {
                FreeImage(image);
            }
        }
}

// An out-of-range page is clamped to 0 or 8, and a nonzero lit selects the lit picture.
const ScreenImage& roster_page_image(int page, int lit) { return g_roster.pages[std::clamp(page, 0, 8)][lit ? 1 : 0]; }

// Flag 1 loads the portraits; other values free them. RosterScreen calls it in such a pair.
void crew_portraits(int flag) {
    if (flag != 1) {
        for (ScreenImage& i : g_roster.portraits) FreeImage(i);
        return;
    }
    // The portraits live in the third resource library; test set-ups without one use the front
    // end's.
    const int library = LibraryHandles[2] ? LibraryHandles[2] : frontend_library();
    // The order is tied to portrait_callback: entries 0 to 8 follow the slots of table 0, and
    // entries 9 to 16 those of table 1.
    static const char* const kNames[17] = {"cmdr.bmp",     "ce.bmp",        "flo.bmp",        "cmo.bmp",
                                           "no.bmp",       "co.bmp",        "mo.bmp",         "re.bmp",
                                           "to.bmp",       "scorpion.bmp",  "nightwing.bmp",  "hellraiser.bmp",
                                           "roamer.bmp",   "lace.bmp",      "rogue.bmp",      "shadow.bmp",
                                           "starfire.bmp"};
    for (int i = 0; i < 17; ++i) {
        std::string name = kNames[i];
        // The commander's portrait has two versions, "fcmdr.bmp" and "mcmdr.bmp"; without a player
        // the second is used.
        if (i == 0) name = std::string(gamer && gamer->Sex ? "f" : "m") + name;
        res_bitmap_load(library, name.c_str(), g_roster.portraits[i]);
    }
}

const ScreenImage& crew_portrait(int index) { return g_roster.portraits[std::clamp(index, 0, 16)]; }

int roster_current_page() { return g_roster.page; }

namespace {

int32_t portrait_callback(HotSpot spot) {
    const int value = spot.value;
    // Repeated calls for the same row stop here, so the portrait is not redrawn and the click does
    // not sound again until the hovered value changes.
    if (value == g_roster.last_hover) return 0;
    g_roster.last_hover = value;
    const ScreenImage& first_pilot = g_roster.portraits[9];
    // Erases the previous portrait before the next is drawn. The area has the size of portrait 9,
    // whichever was showing, and is at least 1 by 1 if that picture is empty.
    background_restore(320, 256, std::max(first_pilot.rows, 1), std::max(first_pilot.columns, 1));
    if (value < 0) return 0;
    // Undoes the table * 16 + slot packing from rows_draw. Value 19 is table 1, slot 3, which
    // gives portrait 9 + 3 = 12, "roamer.bmp". Both tables have fewer than 16 slots, so the values
    // cannot overlap.
    const int slot = value % 16;
    const int table = value / 16;
    const int index = table == 0 ? slot : 9 + slot;
    if (index >= 0 && index < 17) DrawImage(g_roster.portraits[index], 320, 256, true);
    ClickSound();
    return 0;
}

// Declared ahead because rows_draw attaches it to the arrows, and it calls rows_draw in turn.
int32_t paging_callback(HotSpot spot);

// Redraws the rows from first_slot and rebuilds their hot spots. It reads gamer without a test, so
// a player must be loaded, and it does not erase old rows; the callers restore the background
// first.
void rows_draw(int table) {
    const RosterTable& t = RosterLayout[table];
    hotspots_clear(3, true);
    // Carries the value -1, which makes portrait_callback remove the portrait without drawing
    // another.
    HotSpot* clear = hotspot_add(4, 0, 0, -1, -1, -1, portrait_callback);
    if (clear) clear->flags |= kHotEveryPass;
    if (roster_visible_rows(t) < t.max_rows) {
        const auto& arrows = frontend_pictures().arrows;
        const int x = t.left[0] - 20;
        // The button's value is the slot to show first. From slot 0 the lower arrow leads to slot
        // 20 in table 6; from there the upper arrow leads back to 0. The arrow with nowhere to go
        // is a plain picture.
        if (g_roster.first_slot == 0) {
            DrawImage(arrows[0][0], t.top, x, true);
            image_button_add(arrows[1][1], t.top + 14, x, 3, roster_visible_rows(t), paging_callback);
        } else {
            image_button_add(arrows[0][1], t.top, x, 3, 0, paging_callback);
            DrawImage(arrows[1][0], t.top + 14, x, true);
        }
    }
    RosterRow row;
    const int columns = roster_column_count(t);
    for (const RosterPlaced& placed : roster_rows_place(*gamer, table, g_roster.first_slot)) {
        roster_row_fill(*gamer, table, placed.slot, row);
        int x = t.left[static_cast<size_t>(placed.half)];
        const int left = x;
        for (int c = 0; c < columns; ++c) {
            const int kind = t.kinds[static_cast<size_t>(c)];
            const int width = t.widths[static_cast<size_t>(c)];
            SelectFont(kind == 0 || kind == 1 || kind == 9 ? &g_roster.font : nullptr);
            if (row.colour[static_cast<size_t>(kind)] >= 0)
                plat::kit2d().set_colour(static_cast<uint32_t>(row.colour[static_cast<size_t>(kind)]));
            const std::string text = roster_cell_text(kind, row.text[static_cast<size_t>(kind)]);
            const int align = kind <= 1 ? kAlignLeft : kind >= 9 ? kAlignRight : kAlignCentre;
            // The anchor depends on alignment: left edge, right edge or middle of the column. In
            // table 0 the columns start at 50, 190 and 330, so the 60-wide life factor is centred
            // on 360.
            const int at = align == kAlignLeft ? x : align == kAlignRight ? x + width : x + width / 2;
            DrawText(placed.y, at, align, text);
            x += width;
        }
        // Just these two tables have portraits. After the column loop x is the row's right edge,
        // so the hot spot spans the whole row.
        if (table <= 1) {
            HotSpot* h = hotspot_add(4, placed.y, left, placed.y + text_height(), x, table * 16 + placed.slot, portrait_callback);
            if (h) h->flags |= kHotHover;
        }
    }
    game_log_printf("roster table %d drawn from slot %d\n", table, g_roster.first_slot);
}

int32_t paging_callback(HotSpot spot) {
    const int table = g_roster.page - 1;
    if (table < 0) return 0;
    const RosterTable& t = RosterLayout[table];
    g_roster.first_slot = spot.value;
    // Clears from the first row's y down to 440 whatever the table's top, leaving the header in
    // place.
    background_restore(t.top + 42, 25, 398 - t.top, 600);
    rows_draw(table);
    return 0;
}

}  // namespace

// Draws the two caption lines and the double rule over each half, using the same column arithmetic
// as rows_draw so that both line up. A change to alignment in one must be made in the other.
void RosterTableHeader(int table) {
    static const char* const kHeader[12][2] = {
        {"", "TITLE"},         {"", "NAME"},      {"LIFE", "FACTOR"},     {"FATIGUE", "FACTOR"},
        {"ARTIFICIAL", "INTELLIGENCE"}, {"DOG", "FIGHTING"}, {"BOMBING", "ACCURACY"}, {"COMBAT", "MISSIONS"},
        {"COMBAT", "KILLS"},   {"", "STATUS"},    {"", ""},               {"", "ASSIGNMENT"},
    };
    const RosterTable& t = RosterLayout[table];
    SelectFont(&g_roster.font);
    set_colour_rgb(170, 170, 170);
    // A new table starts at its first slot. The header must therefore be drawn before the rows, or
    // they would use the previous table's offset.
    g_roster.first_slot = 0;
    const int columns = roster_column_count(t);
    for (int h = 0; h < t.halves; ++h) {
        for (int line = 0; line < 2; ++line) {
            int x = t.left[static_cast<size_t>(h)];
            for (int c = 0; c < columns; ++c) {
                const int kind = t.kinds[static_cast<size_t>(c)];
                const int width = t.widths[static_cast<size_t>(c)];
                const int align = kind <= 1 ? kAlignLeft : kind >= 9 ? kAlignRight : kAlignCentre;
                const int at = align == kAlignLeft ? x : align == kAlignRight ? x + width : x + width / 2;
                DrawText(t.top + 14 * line, at, align, kHeader[kind][line]);
                x += width;
            }
        }
        int right = t.left[static_cast<size_t>(h)];
        for (int c = 0; c < columns; ++c) right += t.widths[static_cast<size_t>(c)];
        plat::kit2d().line(t.left[static_cast<size_t>(h)], t.top + 28, right, t.top + 28);
        plat::kit2d().line(t.left[static_cast<size_t>(h)], t.top + 30, right, t.top + 30);
    }
}

void RosterTableRows(int table) { rows_draw(table); }

// Switches to page 0 to 8; the number indexes the pictures directly. The page is stored before
// drawing because paging_callback works out its table from it.
void RosterShowPage(int page) {
    g_roster.page = page;
    // Forgets the last hovered row, as the same value on the new page must draw its portrait
    // again.
    g_roster.last_hover = -1;
    hotspots_clear(2, true);
    // The page button, and with it the menu to the other pages, is offered only when Craft is 1.
    if (gamer && gamer->Craft == 1) {
        HotSpot* h = image_button_add(g_roster.pages[page][1], 26, 183, 2, 0, RosterPageMenu);
        if (h) h->flags |= kHotHover;
    }
    background_restore(60, 20, 400, 600);
    if (page >= 1 && page <= 8) {
        RosterTableHeader(page - 1);
        RosterTableRows(page - 1);
    } else if (gamer) {
        SelectFont(nullptr);
        set_colour_rgb(170, 170, 170);
        StatisticsPanel(*gamer, 14, 0, 85, 26, 320);
        if (CasteHasMedals(*gamer)) StatisticsPanel(*gamer, 16, 0, 85, 344, 610);
        if (gamer->Craft == 1) CrewStatisticsPanel(*gamer);
    }
    game_log_printf("roster page %d shown\n", page);
}

// Joins the page pictures into an unlit and a lit strip and lets IconStrip pick an entry. It
// serves two screens: when ActiveScreen is 19 it offers pages 1 to 8 and leaves out the statistics
// page.
int32_t RosterPageMenu(HotSpot) {
    const bool tactical = ActiveScreen == 19;
    const int count = tactical ? 8 : 9;
    const int first = tactical ? 1 : 0;
    const int item_height = g_roster.pages[0][1].rows + 1;
    int width = 0;
    for (int i = 0; i < count; ++i) width = std::max(width, g_roster.pages[first + i][0].columns);
    // Without loaded pictures the sizes are zero and there is no strip to build.
    if (width <= 0 || item_height <= 1) return 0;
    ScreenImage normal, lit;
    image_create(normal, nullptr, item_height * count, width);
    image_create(lit, nullptr, item_height * count, width);
    for (int i = 0; i < count; ++i) {
        const ScreenImage& n = g_roster.pages[first + i][0];
        const ScreenImage& l = g_roster.pages[first + i][1];
        BlitImage(normal, n, 0, 0, n.rows, n.columns, i * item_height, 0, false);
        BlitImage(lit, l, 0, 0, l.rows, l.columns, i * item_height, 0, false);
    }
    int chosen = IconStrip(normal, lit, 26, 183, count, 0, item_height, 21, 178, normal.rows + 36, normal.columns + 193);
    // Both strips belong to this call and are freed before the early returns below, so a cancelled
    // menu frees them too.
    FreeImage(normal);
    FreeImage(lit);
    if (chosen < 0) return 0;
    if (tactical) {
        // The tactical strip begins at page 1, so entry 0 means page 1. Choosing the page already
        // shown changes nothing.
        if (++chosen != tac_crew_page()) TacCrewShowPage(chosen);
        return 0;
    }
    if (chosen == g_roster.page) return 0;
    RosterShowPage(chosen);
    return 0;
}

// Runs the screen from loading to release and returns the choice that ended it. The pictures,
// portraits and font are loaded before RosterShowPage, since its button, rows and hover callbacks
// use them.
int RosterScreen() {
    LoadScreenBackground("ros-on.bmp");
    set_colour_rgb(85, 255, 85);
    RosterImages(frontend_library(), true);
    crew_portraits(1);
    res_font_load("cognac10.fgf", frontend_library(), g_roster.font);
    hotspots_clear(1, true);
    hover_highlight_forget();
    RosterShowPage(0);
    game_log_printf("roster screen shown\n");
    const int32_t choice = choice_wait();
    ReturnScreen = ActiveScreen;
    crew_portraits(0);
    FreeFont(g_roster.font);
    // Drops the selection of the font just freed, so later text does not use it.
    SelectFont(nullptr);
    RosterImages(frontend_library(), false);
    hotspots_clear(1, true);
    game_log_printf("roster screen left with %d\n", choice);
    return choice;
}
