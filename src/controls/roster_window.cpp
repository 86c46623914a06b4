// The personnel scanner overlay.
#include "controls/roster_window.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/game_log.h"
#include "core/input_state.h"
#include "core/language.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "platform/kit2d.h"
#include "player/assetmgr.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/player.h"

std::array<RosterGroup, kRosterGroupCount> RosterGroups = {{
    {"OFFICERS", 0, 8, false, nullptr, nullptr},
    {"PILOTS", 9, 16, false, nullptr, nullptr},
    {"MEDICS", 57, 76, true, nullptr, "medic.bmp"},
    {"SYSTEMS ENGINEERS", 17, 36, true, nullptr, "sengineer.bmp"},
    {"FLIGHT ENGINEERS", 37, 56, true, nullptr, "fengineer.bmp"},
    {"MARINES", 77, 116, true, nullptr, "marine_eforce.bmp"},
    {"GUESTS", 117, 156, false, "PERSCAN_NO_GUESTS", nullptr},
    {"PRISONERS", 157, 196, false, "PERSCAN_NO_PRISONERS", nullptr},
    {"INTRUDERS", 197, 236, false, "PERSCAN_NO_INTRUDERS", nullptr},
}};
RosterWindowState RosterWindow;

namespace {

// The complement type of each group (intruders have none: always 40).
constexpr int kGroupCrewType[kRosterGroupCount] = {kCrewOfficer, kCrewPilot, kCrewMedic, kCrewSyseng, kCrewFlteng,
                                                   kCrewMarine,  kCrewGuest, kCrewPrisoner, -1};
constexpr int kColumnWidth = 320, kBoxWidth = 318, kHeaderHeight = 12;  // layout units
constexpr int kPalette = 90;                                            // header and column-head text
constexpr uint32_t kOutline = 0xFFFFC000u;                              // RGB (255, 192, 0)

int screen_height() { return hud_screen_height(); }

// A text of the roster; nothing is drawn while the first frame only lays the list out. With a
// column end (a pixel column) the text is cut there, so that it never runs into the next column.
void text(const char* s, int x, int y, int flags, uint32_t colorref, int end = -1) {
    if (RosterWindow.first_frame) return;
    const G2dClip saved = g2d_clip_save();
    if (end >= 0) g2d_clip_set(saved.left, saved.top, std::min(saved.right, end + 1), saved.bottom);
    g2d_text(s, x, y, flags, RosterWindow.font, colorref, 0x010101u);
    g2d_clip_restore(saved);
}
void text_palette(const char* s, int x, int y, int flags, int colour) {
    if (RosterWindow.first_frame) return;
    g2d_text_palette(s, x, y, flags, RosterWindow.font, static_cast<uint32_t>(colour));
}

// A crew colour (the 2D kit's colour value, 16 or 24 bits) as a text colour reference.
uint32_t colorref_of(uint32_t kit_colour) {
    const uint32_t rgb = plat::kit2d().rgb_of(kit_colour);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// The mouse step: a press picks a header (to resize the group above it) or a group (to scroll
// it); moving with the button down resizes or scrolls; a release ends the drag on the next frame.
void roster_mouse() {
    RosterWindowState& w = RosterWindow;
    const int mx = MouseX, my = MouseY;
    const bool down = (mouse_buttons_read() & 1) != 0;
    if (w.drag == kRosterReleased) {
        w.press_x = mx, w.press_y = my;
        w.drag = kRosterIdle;
        return;
    }
    if (w.drag == kRosterIdle) {
        if (!down) return;
        w.press_x = mx, w.press_y = my;
        w.moved = false;
        w.drag = kRosterDragging;
        w.drag_header = w.scroll_group = -1;
        for (int g = 0; g < kRosterGroupCount; ++g) {
            if (RosterGroups[g].size <= 0) continue;
            if (RosterGroups[g].header.contains(mx, my)) {
                w.drag_header = g;
                break;
            }
            if (RosterGroups[g].area.contains(mx, my)) {
                w.scroll_group = g;
                break;
            }
        }
        return;
    }
    if (!down) {
        w.drag = kRosterReleased;
        return;
    }
    if (mx != w.press_x || my != w.press_y) w.moved = true;
    const int rows = (w.press_y - my) / w.row_height;
    if (w.drag_header >= 0) {
        // The nearest earlier group with a size; a header with none above it changes nothing.
        for (int g = w.drag_header - 1; g >= 0; --g) {
            RosterGroup& above = RosterGroups[g];
            if (above.size <= 0) continue;
            above.shown_rows = std::clamp(above.most_rows - rows, 0, above.most_rows);
            break;
        }
    } else if (w.scroll_group >= 0) {
        // The scroll counts crew places from the group's first; it reaches the group's last place
        // even where the places outnumber the complement (the officers' places hold the commander
        // too).
        RosterGroup& s = RosterGroups[w.scroll_group];
        const int places = std::max(s.size, s.last - s.first + 1);
        s.scroll = std::clamp(rows, 0, std::max(0, places - s.shown_rows));
    }
}

}  // namespace

void roster_open() {
    RosterWindowState& w = RosterWindow;
    w.drag = kRosterIdle;
    w.drag_header = w.scroll_group = -1;
    w.moved = false;
    w.first_frame = true;
    w.x = w.y = 0;
    const AssetClass* cls = gamer ? gamer->GetAssetClass() : nullptr;
    for (int g = 0; g < kRosterGroupCount; ++g) {
        RosterGroup& r = RosterGroups[g];
        const int type = kGroupCrewType[g];
        r.size = type < 0 ? 40 : cls ? cls->CrewComplement(type).capacity : 0;
        r.scroll = r.most_rows = r.shown_rows = 0;
        r.header = r.area = RosterRect{};
    }
    game_log_above(1, "roster window opened\n");
}

void roster_outline(int x0, int y0, int x1, int y1) {
    if (RosterWindow.first_frame) return;
    g2d_line_rgb(x0, y0, x1, y0, kOutline, 0);
    g2d_line_rgb(x1, y0, x1, y1, kOutline, 0);
    g2d_line_rgb(x1, y1, x0, y1, kOutline, 0);
    g2d_line_rgb(x0, y1, x0, y0, kOutline, 0);
}

void roster_frame_close(int x, int y) {
    RosterWindowState& w = RosterWindow;
    if (!w.frame_open) return;
    w.frame_open = false;
    const RosterRect r{w.frame_x, w.frame_y, x + hud_scale_x(kBoxWidth), y - 1};
    if (w.group >= 0) RosterGroups[w.group].area = r;
    roster_outline(r.x0, r.y0, r.x1, r.y1);
}

void roster_page_continue(int& x, int& y) {
    RosterWindowState& w = RosterWindow;
    roster_frame_close(x, screen_height() - 1);
    x += hud_scale_x(kColumnWidth);
    y = 1;
    ++w.column_breaks;
    if (!w.title.empty()) roster_headers(x, y, w.title + " (CONTINUED)", -1);
}

bool roster_line_step(int& x, int& y, int step) {
    const int old = y;
    y += step;
    if (old + 2 * step < screen_height()) return false;
    roster_page_continue(x, y);
    return true;
}

// The pixel columns of a row whose values start at `values`: LF, FF, AI, LOCATION, ASSIGNMENT.
// Each number column is 16 layout units wide, or as wide as "000" in the roster's font and a gap
// when that is wider (the numbers would otherwise run together); LOCATION gives up the room, and
// ASSIGNMENT starts where the layout puts it.
std::array<int, 5> roster_columns(int values) {
    const int number = std::max(hud_scale_x(16), g2d_text_width("000", RosterWindow.font) + hud_scale_x(5));
    const int assignment = values + hud_scale_x(3 * 16 + 120);
    std::array<int, 5> c{values, values + number, values + 2 * number, values + 3 * number, assignment};
    c[3] = std::min(c[3], assignment - hud_scale_x(40));
    return c;
}

void roster_headers(int& x, int& y, const std::string& title, int group) {
    RosterWindowState& w = RosterWindow;
    roster_frame_close(x, y);
    const int height = hud_scale_y(kHeaderHeight);
    if (y + height + w.row_height + 4 >= screen_height()) {
        if (group >= 0) w.title.clear();  // a new group starts the column without a continuation
        roster_page_continue(x, y);
    }
    const int x1 = x + hud_scale_x(kBoxWidth), y1 = y + height;
    roster_outline(x, y, x1, y1);
    if (group >= 0) {
        RosterGroup& g = RosterGroups[group];
        if (!w.first_frame && g.shown_rows < g.most_rows) {
            if (g.scroll > 0) g2d_pointer_up(x1 - 6, y + 2, x1 - 6, x1 - 6, kPalette, 4);
            if (g.scroll + g.shown_rows < g.most_rows) g2d_pointer_down(x1 - 16, y1 - 2, x1 - 16, x1 - 16, kPalette, 4);
        }
        g.header = RosterRect{x, y, x1, y1};
        w.group = group;
        w.title = g.title;
    }
    const int mid = (y + y1) / 2;
    text_palette(title.c_str(), x + hud_scale_x(4), mid, 1, kPalette);
    if (w.heads_pending) {
        w.heads_pending = false;
        static const char* const kHeads[] = {"LF", "FF", "AI", "LOCATION", "ASSIGNMENT"};
        const std::array<int, 5> columns = roster_columns(x + hud_scale_x(70) + 2);
        for (int i = 0; i < 5; ++i) text_palette(kHeads[i], columns[static_cast<size_t>(i)], mid, 1, kPalette);
    }
    y += height;
    w.frame_x = x, w.frame_y = y;
    w.frame_open = true;
}

std::string roster_duty_short(const std::string& duty) {
    if (duty == "PREP FOR COMBAT") return "COMBAT PREP";
    if (duty == "READY TO DEPLOY") return "READY";
    if (duty == "PERSONNEL QTRS 1" || duty == "PERSONNEL QTRS 2") return "QUARTERS";
    return duty;
}

bool roster_rows(bool numbered, int x, int y, int crew_index, int ordinal) {
    const CrewMember* m = gamer ? gamer->GetCrewMember(crew_index) : nullptr;
    if (!m || !m->IsPresent() || !m->GetCompartment()) return false;
    const char* duty_text = gamer->CrewDutyText(crew_index);
    if (!duty_text || !*duty_text) return false;
    if (RosterWindow.first_frame) return true;
    const std::string duty = roster_duty_short(duty_text);
    // Each text ends where the next column begins (two pixels before it), the last at the box.
    const int values = x + hud_scale_x(70) + 2;
    char buf[16];
    if (numbered) {
        std::snprintf(buf, sizeof buf, "%d", ordinal + 1);
        text(buf, x + hud_scale_x(70), y, 4, 0xFFFFFFu);
    } else {
        text(gamer->CrewName(crew_index), x + 2, y, 0, 0xFFFFFFu, values - 3);
    }
    const auto number = [](int v) {
        char b[16];
        std::snprintf(b, sizeof b, "%03d", v);
        return std::string(b);
    };
    struct Column {
        std::string text;
        uint32_t colour;
    };
    const Column columns[] = {{number(m->GetCondition()), colorref_of(m->GetConditionColour())},
                              {number(m->GetFatigue()), colorref_of(m->GetFatigueColour())},
                              {number(m->GetSkill()), 0xFFFFFFu},
                              {m->GetCompartment()->GetName(), colorref_of(m->GetSummaryColour())},
                              {duty, colorref_of(m->GetDutyColour())}};
    const std::array<int, 5> starts = roster_columns(values);
    for (size_t i = 0; i < 5; ++i) {
        const int next = i + 1 < 5 ? starts[i + 1] : x + hud_scale_x(kBoxWidth);
        text(columns[i].text.c_str(), starts[i], y, 0, columns[i].colour, next - 3);
    }
    return true;
}

void roster_window() {
    RosterWindowState& w = RosterWindow;
    w.frame_open = false;
    w.font = 2;
    w.row_height = 9;
    w.heads_pending = true;
    w.column_breaks = 0;
    w.group = -1;
    w.title.clear();
    if (!w.first_frame) roster_mouse();

    int x = w.x, y = w.y;
    for (int gi = 0; gi < kRosterGroupCount; ++gi) {
        RosterGroup& g = RosterGroups[gi];
        if (g.size <= 0) continue;
        char title[64];
        std::snprintf(title, sizeof title, "%s (%d)", g.title, g.size);
        roster_headers(x, y, title, gi);
        if (w.first_frame) g.scroll = 0;
        int count = 0;
        if (g.shown)
            for (int i = g.first + g.scroll; i <= g.last; ++i) {
                if (!w.first_frame && count >= g.shown_rows) break;
                if (!roster_rows(g.numbered, x, y, i, i - g.first)) continue;
                ++count;
                roster_line_step(x, y, w.row_height);
            }
        if (count == 0 && g.empty_key) {
            text(text_lookup(g.empty_key), x + 2, y, 0, 0xFFFFFFu);
            roster_line_step(x, y, w.row_height);
        }
        g.most_rows = std::max(g.most_rows, count);
        if (w.first_frame) g.shown_rows = g.most_rows;
        y += 4;
        roster_frame_close(x, y);
    }
    if (!w.first_frame)
        for (const RosterGroup& g : RosterGroups) {
            if (g.size <= 0 || !g.shown || !g.picture) continue;
            const int height = g.area.y1 - g.area.y0 + 1;
            const int side = std::min(hud_scale_x(60), height);
            if (side <= 16) continue;
            Bitmap* b = texture_load(g.picture, 2, 0x22B8);
            if (!b) continue;
            const int left = g.area.x0 + (hud_scale_x(60) - side) / 2, top = g.area.y0 + (height - side) / 2;
            g2d_bitmap(top, top + side - 1, left, left + side - 1, b, 2, 0xFFFFFFFFu);
        }
    roster_frame_close(x, y);
    if (w.first_frame) {
        // What the opened window lists, group by group (the first frame lays every row out).
        for (const RosterGroup& g : RosterGroups)
            if (g.size > 0) game_log_above(1, "roster group %s (%d): %d listed\n", g.title, g.size, g.most_rows);
        if (w.column_breaks == 0) {
            w.x = hud_scale_x(160);
            w.y = (screen_height() - 9 - y - 1) / 2;
        }
        w.first_frame = false;
    }
}
