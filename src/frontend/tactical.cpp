// The tactical computer's entry, tab loop and crew page.
#include "frontend/tactical.h"

#include <algorithm>
#include <memory>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/display.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "frontend/tac_craft.h"
#include "platform/clock.h"
#include "platform/kit2d.h"
#include "player/assetmgr.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/player.h"
#include "sound/sndFXMgr.h"

namespace {

// State of the crew page, shared by its callbacks through g_tac. font and sound are loaded and
// freed by TacticalScreen, so the crew page has to run inside it. page runs from 1 to 8. view
// survives a change of page or tab, whereas TacCrewPage sets scroll back to 0.
struct TacState {
    int page = 1;
    int scroll = 0;
    int view = 0;      // last column: 0 assignment, 1 location, 2 inventory
    // The member whose portrait is on the screen, -1 for none.
    int portrait = -1;
    FontRecord font;
    std::unique_ptr<sndBuffer> sound;
};
TacState g_tac;

struct TabRect {
    int left, right, value;
};
constexpr TabRect kTabs[4] = {{52, 108, kTacCrew}, {108, 164, kTacLaunch}, {164, 220, kTacLoadout}, {220, 275, kTacMedical}};
constexpr int kTabTop = 429, kTabBottom = 459;
constexpr int kPortraitRow = 310, kPortraitColumn = 466;

const ScreenImage& arrow(int kind, int lit) { return frontend_pictures().arrows[kind][lit]; }

void colour_set(uint32_t c) { plat::kit2d().set_colour(c); }

// Turns a cell's left edge into the anchor for its alignment: x 43 and width 120 give 43 for left,
// 103 for centre and 163 for right.
int column_at(int x, int width, int alignment) {
    return alignment == kAlignLeft ? x : alignment == kAlignRight ? x + width : x + width / 2;
}

// The texts and colours of one row, indexed by column kind.
struct RowCells {
    std::array<std::string, 12> text;
    std::array<uint32_t, 12> colour{};
    bool figures = false;
};

// Fills the cells by column kind without regard to the layout; row_draw picks the ones its page
// shows. Kinds 5 to 8 stay empty. An unknown member gives blank cells with figures false, which
// also keeps the duty arrow off the row.
RowCells row_cells(const PlayerRecord& p, int page, int index) {
    RowCells r;
    const CrewMember* m = p.GetCrewMember(index);
    if (!m) return r;
    const TacCrewLayout& t = tac_layout(page);
    auto& kit = plat::kit2d();
    const uint32_t grey = kit.colour_from_rgb(170, 170, 170);
    const int slot = index - t.first;
    std::string first;
    // On page 1 member 0 is labelled by rank and the others by item record, so member 3 reads
    // record 389. Pages 2 and 7 show names. The rest show a number: on page 3, which starts at 17,
    // member 19 is "3.".
    if (page == 1) first = index == 0 ? p.RankName() : item_record_name(386 + slot);
    else if (page == 2 || page == 7) first = p.CrewName(index);
    else first = std::to_string(slot + 1) + ".";
    // These three kinds are alternatives for the first column and each layout uses one of them, so
    // all get the same text.
    for (int k : {0, 1, 10}) {
        r.text[static_cast<size_t>(k)] = first;
        r.colour[static_cast<size_t>(k)] = grey;
    }
    const uint32_t status = m->GetStatusColour();
    r.figures = (m->GetFlags() & (CREW_VACANT | CREW_DEAD | CREW_CLONING)) == 0;
    r.text[2] = r.text[3] = r.text[4] = "N/A";
    r.colour[2] = r.colour[3] = r.colour[4] = status;
    if (r.figures) {
        r.text[2] = std::to_string(m->GetCondition()) + "%";
        r.colour[2] = m->GetConditionColour();
        // Member 0 shows a condition but keeps "N/A" for fatigue and skill.
        if (index != 0) {
            r.text[3] = std::to_string(m->GetFatigue()) + "%";
            r.colour[3] = m->GetFatigueColour();
            r.text[4] = std::to_string(m->GetSkill()) + "%";
        }
    }
    r.text[9] = m->GetStatusText();
    r.colour[9] = status;
    switch (g_tac.view) {
    case 0:
        r.text[11] = tac_duty_text(p, index);
        r.colour[11] = m->GetDuty() == kDutyOff && tac_task_id(*m) != -1 ? grey : m->GetDutyColour();
        break;
    case 1:
        r.text[11] = m->GetCompartment() ? m->GetCompartment()->GetName() : "N/A";
        r.colour[11] = m->GetCompartment() ? kit.colour_from_rgb(85, 255, 85) : grey;
        break;
    default:
        break;
    }
    return r;
}

void rows_draw();
void row_draw(int index, int y, bool redraw);

// Driven by the pointer rather than by clicks, so an unchanged value returns at once; otherwise
// the portrait and its sound would be repeated on each call. A value of -1 wipes the portrait and
// draws none.
int32_t portrait_callback(HotSpot spot) {
    const int value = spot.value;
    if (value == g_tac.portrait) return 0;
    // Fetched before g_tac.portrait changes, because the old picture's size decides how much to
    // wipe.
    const ScreenImage& shown = crew_portrait(g_tac.portrait >= 0 ? g_tac.portrait : 0);
    if (g_tac.portrait >= 0)
        background_restore(kPortraitRow, kPortraitColumn, std::max(shown.rows, 1), std::max(shown.columns, 1));
    g_tac.portrait = value;
    if (value < 0 || value > 16) return 0;
    DrawImage(crew_portrait(value), kPortraitRow, kPortraitColumn, true);
    frontend_sound_play(g_tac.sound);
    return 0;
}

int32_t scroll_callback(HotSpot spot) {
    const TacCrewLayout& t = tac_layout(g_tac.page);
    g_tac.scroll = std::max(0, g_tac.scroll + spot.value);
    // Wipes down to 450 in every layout: on page 1 from 90 + 42 = 132 for 318 lines. The heading
    // above is untouched and needs no redraw.
    background_restore(t.header_row + 42, 20, 408 - t.header_row, 600);
    rows_draw();
    return 0;
}

int32_t view_callback(HotSpot spot) {
    g_tac.view = spot.value;
    // The heading, the last column and what a row's arrow opens all depend on view, so the whole
    // page is redrawn.
    TacCrewShowPage(g_tac.page);
    return 0;
}

// A popup list opened by a click on a row's arrow: once the button is up, the list opens at
// the arrow (its left edge `column`), moved left as far as it takes to fit the page and to hold
// the pointer, since the list closes as soon as the pointer is outside it. The chosen index, -1
// for none.
int popup_at_arrow(const std::vector<std::string>& texts, int top, int column) {
    int row = 0, pointer = 0, buttons = 1;
    // Waits for the release of the click that opened the list. The pass limit and the close
    // request end the wait if no release is seen.
    for (int i = 0; i < 100000 && buttons != 0 && !window_close_requested(); ++i) {
        mouse_read(row, pointer, buttons);
        if (buttons != 0) frontend_pass_wait(10);
    }
    PopupGeometry g = popup_geometry(texts, top, column, 0, -1);
    // With column 600, a list 120 wide and the pointer at 610, the smallest term is 639 - 120 =
    // 519. The pointer - 1 term keeps the left edge on the pointer's left.
    column = std::max(0, std::min({column, 639 - g.area_width(), pointer - 1}));
    g = popup_geometry(texts, top, column, 0, -1);
    game_log_printf("tactical popup: %zu lines from row %d at column %d, line %d\n", texts.size(),
                    g.row + 2 * g.corner_height, g.column, g.line_height);
    return PopupList(texts, top, column, 0, -1);
}

// The duty list of a row: the chosen duty becomes the member's, else the real one stays.
void duty_choose(int index, int y, int column) {
    if (!gamer) return;
    const auto list = duty_list_collect(*gamer, g_tac.page, index);
    if (list.empty()) return;
    // texts keeps the order of list, so the index the popup returns also picks the code.
    std::vector<std::string> texts;
    std::string codes;
    for (const auto& e : list) {
        texts.push_back(e.second);
        codes += " " + std::to_string(e.first);
    }
    SelectFont(nullptr);
    // Measured after the default font is selected. With text 10 high and 6 duties this is 12 * 10
    // = 120, so the list starts no lower than 360 and keeps clear of the bottom of a page 480
    // high.
    const int needed = (text_height() + 2) * (static_cast<int>(list.size()) + 4);
    const int top = std::max(0, std::min(y, 480 - needed));
    game_log_printf("tactical duty list: member %d duty %d, codes%s\n", index, gamer->GetCrewDuty(index), codes.c_str());
    const int chosen = popup_at_arrow(texts, top, column);
    if (chosen >= 0 && chosen < static_cast<int>(list.size()) &&
        list[static_cast<size_t>(chosen)].first != gamer->GetCrewDuty(index))
        gamer->SetCrewDuty(index, list[static_cast<size_t>(chosen)].first);
    game_log_printf("tactical duty: member %d duty %d '%s'\n", index, gamer->GetCrewDuty(index),
                    tac_duty_text(*gamer, index).c_str());
    // Passing true repaints the cells and leaves the row's hotspots, one of which led here, in
    // place.
    row_draw(index, y, true);
}

void inventory_show(int index, int y, int column) {
    const CrewMember* m = gamer ? gamer->GetCrewMember(index) : nullptr;
    if (!m) return;
    SelectFont(nullptr);
    popup_at_arrow(inventory_lines(*m), y, column);
}

// Paints one member's row at y. With redraw, only the strip between the table's edges is wiped, so
// the arrow, 5 columns past the right edge, stays along with the hotspots. Without it the row also
// gets its hotspots, so the old ones must be cleared first, as rows_draw does.
void row_draw(int index, int y, bool redraw) {
    if (!gamer) return;
    const TacCrewLayout& t = tac_layout(g_tac.page);
    const RowCells cells = row_cells(*gamer, g_tac.page, index);
    const int left = tac_table_left(t), right = left + tac_table_width(t);
    if (redraw) background_restore(y, left, t.row_height, right - left);
    int x = left;
    for (int c = 0; c < tac_column_count(t); ++c) {
        const int kind = t.kinds[static_cast<size_t>(c)];
        const int width = tac_column_width(t, c);
        const TacColumnKind& k = kTacColumnKinds[kind];
        SelectFont(kind == 0 || kind == 1 || kind == 9 ? &g_tac.font : nullptr);
        colour_set(cells.colour[static_cast<size_t>(kind)]);
        DrawText(y, column_at(x, width, k.alignment), k.alignment, cells.text[static_cast<size_t>(kind)]);
        x += width;
    }
    SelectFont(nullptr);
    if (redraw) return;
    // Pages 1 and 2 hold members 0 to 16, the range portrait_callback draws.
    if (g_tac.page <= 2) {
        if (HotSpot* h = AddRectHotSpot(y, left, y + t.row_height - 1, right, 4, index, portrait_callback))
            h->flags |= kHotHover;
    }
    if (g_tac.view == 2) {
        image_button_add(arrow(3, 1), y, right + 5, 4, index, [index, y](HotSpot spot) {
            inventory_show(index, y, spot.left);
            return 0;
        });
    } else if (g_tac.view == 0 && cells.figures) {
        const ScreenImage& a = arrow(3, 1);
        // The clickable area runs 15 columns past the arrow: one 12 wide takes clicks over 27
        // columns. A row without figures gets neither, so a vacant, dead or cloning member cannot
        // be given a duty here.
        AddRectHotSpot(y, right + 5, y + t.row_height - 2, right + 5 + a.columns + 15 - 1, 4, index,
                       [index, y](HotSpot spot) {
                           duty_choose(index, y, spot.left + 10);
                           return 0;
                       });
        DrawImage(a, y, right + 5, true);
    }
}

// Rebuilds everything below the heading for the current scroll. An arrow with nowhere to go is
// drawn unlit and takes no click; a lit one carries the -1 or 1 that scroll_callback adds.
void rows_draw() {
    if (!gamer) return;
    const TacCrewLayout& t = tac_layout(g_tac.page);
    hotspots_clear(3, true);
    const int x = tac_table_left(t) - (arrow(0, 0).columns + 5);
    if (g_tac.scroll > 0) image_button_add(arrow(0, 1), t.header_row + 42, x, 3, -1, scroll_callback);
    else DrawImage(arrow(0, 0), t.header_row + 42, x, true);
    if (tac_scroll_down(g_tac.page, g_tac.scroll)) image_button_add(arrow(1, 1), t.header_row + 62, x, 3, 1, scroll_callback);
    else DrawImage(arrow(1, 0), t.header_row + 62, x, true);
    if (g_tac.page <= 2)
        if (HotSpot* h = hotspot_add(4, 0, 0, -1, -1, -1, portrait_callback)) h->flags |= kHotEveryPass;
    const auto rows = tac_rows_place(*gamer, g_tac.page, g_tac.scroll);
    for (const TacRow& r : rows) row_draw(r.index, r.y, false);
    game_log_printf("tactical crew page %d scroll %d: %zu rows\n", g_tac.page, g_tac.scroll, rows.size());
}

void header_draw() {
    const TacCrewLayout& t = tac_layout(g_tac.page);
    static const char* const kViews[3] = {"ASSIGNMENT", "LOCATION", "INVENTORY"};
    SelectFont(&g_tac.font);
    set_colour_rgb(170, 170, 170);
    const int left = tac_table_left(t);
    for (int line = 0; line < 2; ++line) {
        const int row = t.header_row + 14 * line;
        int x = left;
        for (int c = 0; c < tac_column_count(t); ++c) {
            const int kind = t.kinds[static_cast<size_t>(c)];
            const int width = tac_column_width(t, c);
            const TacColumnKind& k = kTacColumnKinds[kind];
            // The second line of kind 11 follows the view, not the table of column kinds. The
            // button beside it carries the view to show next: 1 after 0, 2 after 1, and 0 after 2.
            const std::string text = kind == 11 && line == 1 ? kViews[g_tac.view] : line == 0 ? k.line1 : k.line2;
            DrawText(row, column_at(x, width, k.alignment), k.alignment, text);
            x += width;
            if (kind == 11 && line == 1) image_button_add(arrow(3, 1), row, x + 5, 2, (g_tac.view + 1) % 3, view_callback);
        }
    }
    auto& kit = plat::kit2d();
    const int right = left + tac_table_width(t);
    kit.line(left, t.header_row + 28, right, t.header_row + 28);
    kit.line(left, t.header_row + 30, right, t.header_row + 30);
    SelectFont(nullptr);
}

int32_t tab_callback(HotSpot spot) {
    hover_highlight(spot);
    return spot.value;
}

// False without a player or an asset class, so the launch tab is then left out.
bool launch_offered() {
    const AssetClass* c = gamer ? gamer->GetAssetClass() : nullptr;
    return c && c->CrewComplement(kCrewPilot).listed != 0;
}

}  // namespace

int tac_crew_page() { return g_tac.page; }

// Draws the page in full and keeps scroll as it is. portrait is reset because the wipe, rows 60 to
// 450 and columns 20 to 620, takes in the portrait's corner at 310, 466; with the old value kept,
// pointing at the same member again would draw nothing.
void TacCrewShowPage(int page) {
    g_tac.page = std::clamp(page, 1, 8);
    g_tac.portrait = -1;
    hotspots_clear(2, true);
    if (HotSpot* h = image_button_add(roster_page_image(g_tac.page, 1), 26, 183, 2, 0, RosterPageMenu))
        h->flags |= kHotHover;
    background_restore(60, 20, 390, 600);
    header_draw();
    rows_draw();
    game_log_printf("tactical crew page %d shown, view %d\n", g_tac.page, g_tac.view);
}

int TacCrewPage() {
    LoadScreenBackground("tac-cre.bmp");
    hotspots_clear(2, true);
    // Comes before TacCrewShowPage, which takes a roster picture for its page button.
    RosterImages(frontend_library(), true);
    g_tac.scroll = 0;
    TacCrewShowPage(1);
    crew_portraits(1);
    const int32_t value = choice_wait();
    crew_portraits(0);
    RosterImages(frontend_library(), false);
    hotspots_clear(2, true);
    return value;
}

int TacticalScreen() {
    LoadScreenBackground("tac-on.bmp");
    hotspots_clear(1, true);
    hover_highlight_forget();
    g_tac.sound = frontend_sound_load("fe02.wav");
    res_font_load("cognac10.fgf", frontend_library(), g_tac.font);
    int32_t result = 0;
    const bool docked = gamer && !gamer->DockLocation.empty();
    // A docked ship skips this test, so the tabs open there even with system 12 or 3 destroyed.
    // They also open when there is no player.
    if (gamer && !docked && (gamer->GetSystemRecord(12).IsDestroyed() || gamer->GetSystemRecord(3).IsDestroyed())) {
        message_show_centred("Tactical computer is destroyed");
        game_log_printf("tactical destroyed shown\n");
        result = choice_wait();
    } else {
        if (HotSpot* s = AddRectHotSpot(0, 0, -1, -1, 1, -1, [](HotSpot h) { return hover_highlight(h); }))
            s->flags |= kHotEveryPass;
        for (const TabRect& t : kTabs) {
            if (t.value == kTacLaunch && !launch_offered()) continue;
            if (HotSpot* s = AddRectHotSpot(kTabTop, t.left, kTabBottom, t.right, 1, t.value, tab_callback))
                s->flags |= kHotHover | kHotReturnResult;
        }
        game_log_printf("tactical shown\n");
        int32_t pending = 0;
        // Each page returns the value that ended its wait, and the next round handles it like a
        // tab clicked here. Leaving the medical page by the crew tab returns kTacCrew, which opens
        // TacCrewPage without another wait. A page that returns 0 ends the loop with result 0; a
        // value that names no tab becomes the result.
        for (;;) {
            const int32_t value = pending != 0 ? pending : choice_wait();
            pending = 0;
            if (value == kTacLoadout) pending = LoadoutScreen();
            else if (value == kTacLaunch) pending = LaunchScreen();
            else if (value == kTacCrew) pending = TacCrewPage();
            else if (value == kTacMedical) pending = MedicalBayPage();
            else {
                result = value;
                break;
            }
            if (pending == 0) break;
        }
    }
    // Both branches meet here, so the font and sound loaded at the top are also freed after the
    // notice of a destroyed computer.
    hotspots_clear(1, true);
    FreeFont(g_tac.font);
    frontend_sound_free(g_tac.sound);
    SelectFont(nullptr);
    ReturnScreen = ActiveScreen;
    game_log_printf("tactical left with %d\n", result);
    return result;
}
