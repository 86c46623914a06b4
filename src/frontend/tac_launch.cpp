// The launch page of the tactical computer (tab 2): one craft at a time with its systems, status,
// assignment, readying engineers, pilots or crew, and the combat pilots' list.
#include <algorithm>
#include <memory>

#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "frontend/logistix.h"
#include "frontend/tac_craft.h"
#include "frontend/tactical.h"
#include "platform/kit2d.h"
#include "player/crew_classes.h"
#include "player/player.h"
#include "sound/sndFXMgr.h"

namespace {

// Shared by the page and its callbacks, which receive only a hot spot. The pictures, font and
// sound are valid from LaunchScreen's loading until its clean-up. A shown_pilot of -1 means no
// portrait is on screen.
struct LaunchState {
    int kind = 1, n = 0;
    int shown_pilot = -1;
    ScreenImage menu[2];
    FontRecord font;
    std::unique_ptr<sndBuffer> sound;
};
LaunchState g_launch;

constexpr int kCaptionColumn = 25, kValueColumn = 240, kExtraColumn = 250;
constexpr int kStatusRow = 50, kLineStep = 15, kSystemRow = 145, kSystemStep = 14;
constexpr int kPortraitRow = 280, kPortraitColumn = 427, kListCentre = 491;
// Right edges of the seven figures, used for the headings and each pilot's row alike, so the order
// of kHeads and figures must match.
constexpr int kPilotColumns[7] = {460, 485, 510, 535, 560, 585, 610};

const ScreenImage& arrow(int kind, int lit) { return frontend_pictures().arrows[kind][lit]; }
void rgb(LxColour c) { set_colour_rgb(c.r, c.g, c.b); }

// Declared ahead because the callbacks redraw the page, and the page in turn registers those
// callbacks.
void page_draw();
void pilot_list_draw();

// The spot's value is -1 or 1 from the two arrows, and launch_step wraps at either end of the
// list.
int32_t step_callback(HotSpot spot) {
    g_launch.n = launch_step(g_launch.n, spot.value, ItemCount(g_launch.kind));
    game_log_printf("launch craft %d %d\n", g_launch.kind, g_launch.n);
    page_draw();
    return 0;
}

int32_t kind_menu_callback(HotSpot) {
    const ScreenImage& m = g_launch.menu[0];
    const int chosen = IconStrip(g_launch.menu[0], g_launch.menu[1], 15, kCaptionColumn, 3, 0, 23, 15, kCaptionColumn,
                                 15 + m.rows - 1, kCaptionColumn + m.columns - 1);
    // The strip counts its entries from 0 and the kinds start at 1. A negative choice, the kind
    // already shown or a kind without craft leaves the page alone; a new kind starts at craft 0,
    // as the old number may not exist there.
    const int kind = chosen + 1;
    if (chosen >= 0 && kind != g_launch.kind && ItemCount(kind) > 0) {
        g_launch.kind = kind;
        g_launch.n = 0;
        game_log_printf("launch craft %d %d\n", g_launch.kind, g_launch.n);
        page_draw();
    }
    return 0;
}

// A line's button: what it does with the button's value.
int32_t line_callback(HotSpot spot) {
    if (!gamer) return 0;
    PlayerRecord& p = *gamer;
    const int f = g_launch.n;
    // The tens hold the line's button and the units which arrow was pressed. For the engineers, 1
    // adds one and 2 becomes -1, which frees them all.
    switch (spot.value / 10) {
    case kLaunchEngineers: launch_engineers(p, f, spot.value % 10 == 1 ? 1 : -1); break;
    case kLaunchAssignment: launch_assignment_step(p, g_launch.kind, f); break;
    case kLaunchAutoArm: launch_auto_arm_flip(p, f); break;
    case kLaunchPilot: launch_remove_pilot(p, f, false); break;
    case kLaunchCopilot: launch_remove_pilot(p, f, true); break;
    default: return 0;
    }
    game_log_printf("launch line %d: craft %d %d\n", spot.value / 10, g_launch.kind, f);
    page_draw();
    return 0;
}

// Puts the background back only if a portrait is showing, so repeated calls cost nothing.
void portrait_forget() {
    if (g_launch.shown_pilot < 0) return;
    background_restore(kPortraitRow, 350, 150, 275);
    g_launch.shown_pilot = -1;
}

int32_t pilot_callback(HotSpot spot) {
    if (!gamer) return 0;
    // An event of 0, or the spot with value -1 added at the end of the list, takes the portrait
    // away.
    if (spot.event == 0 || spot.value < 0) {
        portrait_forget();
        return 0;
    }
    // A pressed button assigns the pilot and a plain hover only shows him. After an assignment the
    // page is redrawn, which also registers the list's hot spots again.
    if (MouseButtonState != 0) {
        if (launch_assign_pilot(*gamer, g_launch.n, spot.value)) {
            game_log_printf("launch pilot %d assigned to craft %d\n", spot.value, g_launch.n);
            page_draw();
        }
        return 0;
    }
    // Staying on the same pilot neither redraws the portrait nor plays the sound again.
    if (spot.value == g_launch.shown_pilot) return 0;
    portrait_forget();
    g_launch.shown_pilot = spot.value;
    const ScreenImage& picture = crew_portrait(9 + spot.value);
    DrawImage(picture, kPortraitRow, kPortraitColumn, true);
    frontend_sound_play(g_launch.sound);
    SelectFont(nullptr);
    set_colour_rgb(0, 170, 170);
    const int name_row = kPortraitRow + picture.rows + 5;
    DrawTextCentre(name_row, kListCentre, gamer->CrewName(9 + spot.value));
    DrawTextCentre(name_row + 10 + text_height(), kListCentre, launch_pilot_craft_text(*gamer, spot.value));
    return 0;
}

void pilot_list_draw() {
    // Group 3 holds only the pilot list and group 2 the craft's own controls, so the list can be
    // rebuilt without touching the others.
    hotspots_clear(3, false);
    background_restore(70, 350, 355, 275);
    g_launch.shown_pilot = -1;
    if (!gamer) return;
    SelectFont(nullptr);
    set_colour_rgb(170, 170, 170);
    DrawTextCentre(70, kListCentre, "COMBAT PILOTS");
    SelectFont(&g_launch.font);
    static const char* const kHeads[7] = {"LF", "FF", "AI", "DF", "BA", "CM", "CK"};
    for (int c = 0; c < 7; ++c) DrawTextRight(85, kPilotColumns[c], kHeads[c]);
    // j counts the rows drawn and k the pilot slots, so unlisted pilots leave no gap: the third
    // one listed stands at 100 + 17 * 2 = 134. The hot spot keeps k, which is what
    // launch_assign_pilot expects.
    int j = 0;
    for (int k = 0; k < 8; ++k) {
        const CrewMember* m = gamer->GetCrewMember(9 + k);
        if (!tac_listed(m)) continue;
        const int row = 100 + 17 * j++;
        background_restore(row, 350, 16, 238);
        plat::kit2d().set_colour(m->GetSummaryColour());
        DrawTextLeft(row, 373, gamer->CrewName(9 + k));
        if (m->IsAvailable()) DrawImage(arrow(3, 0), row, 350, true);
        plat::kit2d().set_colour(m->GetSummaryColour());
        if (m->GetFlags() & (CREW_DEAD | CREW_CLONING)) {
            DrawTextCentre(row, 535, (m->GetFlags() & CREW_CLONING) ? "- - CLONING - -" : "- - DEAD - -");
        } else {
            // The last four figures exist only in a PilotMember; for any other crew class the cast
            // gives null and they show as 0.
            const auto* pilot = dynamic_cast<const PilotMember*>(m);
            const int figures[7] = {m->GetCondition(), m->GetFatigue(), m->GetSkill(), pilot ? pilot->RatingDF : 0,
                                    pilot ? pilot->RatingBA : 0, pilot ? pilot->CountCM : 0, pilot ? pilot->CountCK : 0};
            for (int c = 0; c < 7; ++c) DrawTextRight(row, kPilotColumns[c], std::to_string(figures[c]));
        }
        if (HotSpot* h = AddRectHotSpot(row, 350, row + 13, 610, 3, k, pilot_callback)) h->flags |= kHotHover;
    }
    if (HotSpot* h = hotspot_add(3, 0, 0, -1, -1, -1, pilot_callback)) h->flags |= kHotEveryPass;
    SelectFont(nullptr);
}

void line_buttons(const LaunchLine& l, int row) {
    // Values are base + 1 or base + 2, which line_callback takes apart again by dividing by ten.
    const int base = l.button * 10;
    switch (l.button) {
    case kLaunchEngineers:
        image_button_add(arrow(0, 1), row, 245, 2, base + 1, line_callback);
        image_button_add(arrow(1, 1), row, 265, 2, base + 2, line_callback);
        break;
    case kLaunchAssignment:
    case kLaunchAutoArm: image_button_add(arrow(0, 1), row, 245, 2, base + 1, line_callback); break;
    case kLaunchPilot:
    case kLaunchCopilot: image_button_add(arrow(3, 1), row, 245, 2, base + 1, line_callback); break;
    default: break;
    }
}

// Wipes the page and its hot spots before drawing, since each draw registers them anew; without
// the clearing they would pile up at every redraw. Kinds other than 1 have no pilot list, so that
// area is emptied.
void page_draw() {
    background_restore(15, 25, 415, 321);
    hotspots_clear(2, false);
    if (g_launch.kind == 1) pilot_list_draw();
    else {
        hotspots_clear(3, false);
        background_restore(70, 350, 355, 275);
    }
    if (!gamer) return;
    PlayerRecord& p = *gamer;
    const int kind = g_launch.kind, n = g_launch.n;
    Current_Craft = kind;
    Current_Index = n;
    const ScreenImage& menu = g_launch.menu[0];
    // The menu picture holds one 23-row band per kind, so kind 3 is cut from row 46.
    image_draw_part(menu, (kind - 1) * 23, 0, 23, menu.columns, 15, kCaptionColumn, true);
    if (HotSpot* h = AddRectHotSpot(15, kCaptionColumn, 15 + 22, kCaptionColumn + menu.columns - 1, 2, 0, kind_menu_callback))
        h->flags |= kHotHover;
    const ScreenImage& picture = craft_picture(n, 1);
    const int picture_column = kCaptionColumn + menu.columns + 8;
    DrawImage(picture, 15, picture_column, true);
    // The arrows are placed from the widths of the menu and the craft picture, so they follow a
    // picture of another size.
    const int arrows_column = picture_column + picture.columns + 6;
    image_button_add(arrow(2, 1), 15, arrows_column, 2, -1, step_callback);
    image_button_add(arrow(3, 1), 15, arrows_column + 20, 2, 1, step_callback);
    game_log_printf("launch shown: craft %d %d\n", kind, n);

    SelectFont(nullptr);
    // The menu and arrows are already in place, so the player can still leave a destroyed craft;
    // its systems and buttons are left out.
    if (launch_destroyed(p, kind, n)) {
        set_colour_rgb(170, 0, 0);
        DrawTextLeft(kStatusRow, kCaptionColumn, "FLIGHT STATUS :");
        DrawTextRight(kStatusRow, kValueColumn, "DESTROYED");
        return;
    }
    const auto systems = launch_systems(p, kind, n);
    SelectFont(&g_launch.font);
    for (size_t i = 0; i < systems.size(); ++i) {
        const LaunchSystemLine& s = systems[i];
        const int row = kSystemRow + kSystemStep * static_cast<int>(i);
        rgb(SystemStatusColour(s.status, s.condition));
        DrawTextLeft(row, kCaptionColumn, s.name);
        DrawTextRight(row, kValueColumn, s.value);
        if (!s.done.empty()) DrawTextLeft(row, kExtraColumn, s.done);
    }
    SelectFont(nullptr);
    rgb(kLxGreen);
    // The averages start below the last system line: with 5 systems at 14 rows each, at row 225.
    int row = 155 + kSystemStep * static_cast<int>(systems.size());
    for (const LaunchLine& l : launch_average_lines(p, kind, n)) {
        DrawTextLeft(row, kCaptionColumn, l.caption);
        DrawTextRight(row, kValueColumn, l.value);
        row += kSystemStep;
    }
    // Asked once for the whole page: the status lines appear in either case, their buttons only
    // while the craft can be changed.
    const bool changeable = launch_changeable(p, kind, n);
    row = kStatusRow;
    for (const LaunchLine& l : launch_status_lines(p, kind, n)) {
        SelectFont(nullptr);
        rgb(kLxGrey);
        DrawTextLeft(row, kCaptionColumn, l.caption);
        if (l.caption == "TOTAL MISSILES:") DrawTextLeft(row, 150, l.value);
        else DrawTextRight(row, kValueColumn, l.value);
        if (!l.extra.empty()) {
            SelectFont(&g_launch.font);
            DrawTextLeft(row, kExtraColumn, l.extra);
        }
        if (changeable) line_buttons(l, row);
        row += kLineStep;
    }
    SelectFont(nullptr);
}

}  // namespace

int LaunchScreen() {
    LoadScreenBackground("tac-lau.bmp");
    hotspots_clear(2, true);
    for (int s = 0; s < 2; ++s) res_bitmap_load(frontend_library(), s ? "lamenu1.bmp" : "lamenu0.bmp", g_launch.menu[s]);
    g_launch.sound = frontend_sound_load("fe08.wav");
    res_font_load("cognac10.fgf", frontend_library(), g_launch.font);
    // page_draw overwrites both globals with the craft on show, so the caller's values are kept
    // here and put back on leaving.
    const int32_t saved_kind = Current_Craft, saved_index = Current_Index;
    g_launch.kind = launch_first_kind();
    g_launch.n = 0;
    craft_pictures(true);
    crew_portraits(1);
    // A first kind of 4 means there are no craft, so only a message appears, but the screen still
    // waits for a choice like any other.
    if (g_launch.kind <= 3) {
        page_draw();
    } else {
        message_show_centred("NO CRAFT TO LAUNCH");
        game_log_printf("launch shown: no craft\n");
    }
    const int32_t value = choice_wait();
    crew_portraits(0);
    craft_pictures(false);
    for (auto& m : g_launch.menu) FreeImage(m);
    // The hot spots go before the screen returns, as their callbacks use the pictures, font and
    // sound released here. The default font is selected before g_launch.font is freed, so the
    // freed one is not left in use.
    hotspots_clear(2, true);
    SelectFont(nullptr);
    FreeFont(g_launch.font);
    frontend_sound_free(g_launch.sound);
    Current_Craft = saved_kind;
    Current_Index = saved_index;
    return value;
}
