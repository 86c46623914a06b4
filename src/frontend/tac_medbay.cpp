// The tactical computer's medical bay page: the patients, twenty a page, and the four treatments
// of the selected one.
#include <algorithm>
#include <cstdio>

#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "frontend/tactical.h"
#include "platform/kit2d.h"
#include "player/crew_member.h"
#include "player/player.h"

namespace {

constexpr int kListTop = 100, kRowStep = 16, kButtonRow = 150, kButtonColumn = 500, kDestroyedRow = 300;
constexpr const char* kDestroyed = "MEDIBAY IS DESTROYED";

// State the page's callbacks share. patients is gathered once, when the page opens, and is not
// rebuilt after a treatment, so a position keeps naming the same member and a released one stays
// listed. Change selected before redrawing: row_draw and buttons_draw read it to decide what is
// lit and offered.
struct MedState {
    std::vector<int> patients;
    // Counted in pages, not rows: scroll 2 starts the list at position 40.
    int scroll = 0;
    int selected = -1;  // position in patients
    // First index is the action, second is 0 for the unavailable picture and 1 for the available
    // one.
    ScreenImage buttons[4][2];
    FontRecord font;
};
MedState g_med;

const ScreenImage& arrow(int kind, int lit) { return frontend_pictures().arrows[kind][lit]; }

void list_draw();
void row_draw(int i, bool redraw);
void buttons_draw();

int32_t select_callback(HotSpot spot) {
    const int old = g_med.selected;
    if (old == spot.value) return 0;
    g_med.selected = -1;
    // The old row is redrawn while selected is -1, so it comes out unlit. It goes before the new
    // row because a row restores 18 lines of background against a step of 16, which can reach into
    // a neighbour's highlight.
    if (old >= 0) row_draw(old, true);
    g_med.selected = spot.value;
    buttons_draw();
    row_draw(spot.value, true);
    return 0;
}

int32_t scroll_callback(HotSpot spot) {
    g_med.scroll = std::max(0, g_med.scroll + spot.value);
    // The selected row is about to leave the screen; dropping it makes buttons_draw wipe the
    // treatments.
    g_med.selected = -1;
    buttons_draw();
    list_draw();
    return 0;
}

void action_clicked(int position, int action) {
    if (!gamer || position < 0 || position >= static_cast<int>(g_med.patients.size())) return;
    const int patient = g_med.patients[static_cast<size_t>(position)];
    // Availability is tested again at the click; a refusal leaves the selection and the screen as
    // they were.
    if (!medical_action_run(*gamer, patient, action)) return;
    game_log_printf("medical action %d on member %d\n", action, patient);
    g_med.selected = -1;
    buttons_draw();
    row_draw(position, true);
}

// Offers the treatments of the selected patient. An unavailable one gets its picture but no
// hotspot; an available one gets a button whose handler carries the list position, not the
// member's index.
void buttons_draw() {
    hotspots_clear(4, true);
    const ScreenImage& b = g_med.buttons[0][1];
    if (g_med.selected < 0 || !gamer) {
        // Each button is followed by a gap of 10: pictures 25 high give 4 * 25 + 40 = 140 lines,
        // which is four of the steps of 35 used below.
        background_restore(kButtonRow, kButtonColumn, 4 * b.rows + 40, std::max(b.columns, 1));
        return;
    }
    const int position = g_med.selected;
    const int patient = g_med.patients[static_cast<size_t>(position)];
    for (int a = 0; a < 4; ++a) {
        const int row = kButtonRow + a * (b.rows + 10);
        if (medical_action_possible(*gamer, patient, a))
            image_button_add(g_med.buttons[a][1], row, kButtonColumn, 4, patient, [position, a](HotSpot) {
                action_clicked(position, a);
                return 0;
            });
        else
            DrawImage(g_med.buttons[a][0], row, kButtonColumn, true);
    }
}

// Paints the patient at list position i: position 25 is slot 5 of its page, so y is 100 + 5 * 16 =
// 180. With redraw the background is restored and the row's existing hotspot serves on; without it
// the row is new and gets its hotspot. Pass true for a row already on the screen, or it would be
// registered twice.
void row_draw(int i, bool redraw) {
    if (!gamer || i < 0 || i >= static_cast<int>(g_med.patients.size())) return;
    const int y = kListTop + (i % kMedRowsPerPage) * kRowStep;
    const int patient = g_med.patients[static_cast<size_t>(i)];
    SelectFont(&g_med.font);
    if (redraw) background_restore(y - 4, 50, 18, 411);
    else AddRectHotSpot(y - 2, 50, y + 14, 460, 3, i, select_callback);
    auto& kit = plat::kit2d();
    const uint32_t colour = gamer->CrewSummaryColour(patient);
    kit.set_colour(colour);
    if (i == g_med.selected) {
        kit.fill_rect(50, 460, y - 3, y + 12);
        kit.set_colour(0);
    }
    const auto texts = medical_row_texts(*gamer, patient);
    DrawText(y, 50, kAlignLeft, texts[0]);
    DrawText(y, 190, kAlignCentre, texts[1]);
    DrawText(y, 250, kAlignCentre, texts[2]);
    DrawText(y, 310, kAlignCentre, texts[3]);
    DrawText(y, 460, kAlignRight, texts[4]);
}

void list_draw() {
    hotspots_clear(3, true);
    // The arrows end at column 45. With arrows 12 wide the wiped strip starts at 33 and is 428
    // wide, so it ends at 461 and covers the rows' right edge at 460.
    const int column = 45 - arrow(0, 0).columns;
    background_restore(kListTop, column, 320, arrow(0, 0).columns + 416);
    if (g_med.scroll > 0) image_button_add(arrow(0, 1), kListTop, column, 3, -1, scroll_callback);
    else DrawImage(arrow(0, 0), kListTop, column, true);
    const int count = static_cast<int>(g_med.patients.size());
    if (medical_scroll_down(g_med.scroll, count)) image_button_add(arrow(1, 1), kListTop + 20, column, 3, 1, scroll_callback);
    else DrawImage(arrow(1, 0), kListTop + 20, column, true);
    for (int r = 0; r < kMedRowsPerPage; ++r) {
        const int i = g_med.scroll * kMedRowsPerPage + r;
        if (i >= count) break;
        row_draw(i, false);
    }
    game_log_printf("medical bay list from %d: %d patients\n", g_med.scroll * kMedRowsPerPage, count);
}

void header_draw() {
    SelectFont(&g_med.font);
    set_colour_rgb(170, 170, 170);
    DrawText(68, 50, kAlignLeft, "NAME");
    DrawText(52, 190, kAlignCentre, "LIFE");
    DrawText(68, 190, kAlignCentre, "FACTOR");
    DrawText(52, 250, kAlignCentre, "FATIGUE");
    DrawText(68, 250, kAlignCentre, "FACTOR");
    DrawText(68, 310, kAlignCentre, "STATUS");
    DrawText(68, 460, kAlignRight, "ASSIGNMENT");
    plat::kit2d().line(50, 84, 460, 84);
    plat::kit2d().line(50, 86, 460, 86);
}

}  // namespace

int MedicalBayPage() {
    SelectFont(nullptr);
    LoadScreenBackground("tac-med.bmp");
    char name[32];
    // Loaded before any drawing, since the button size also places the notice of a destroyed bay.
    for (int a = 0; a < 4; ++a)
        for (int s = 0; s < 2; ++s) {
            std::snprintf(name, sizeof name, "tmb%d%d.bmp", a, s);
            res_bitmap_load(frontend_library(), name, g_med.buttons[a][s]);
        }
    res_font_load("cognac10.fgf", frontend_library(), g_med.font);
    g_med.patients = gamer ? medical_patients(*gamer) : std::vector<int>{};
    set_colour_rgb(170, 170, 170);
    const bool on_station = gamer && medical_officer_on_station(*gamer);
    DrawText(430, 470, kAlignCentre, on_station ? "MEDICAL OFFICER IS ON STATION" : "MEDICAL OFFICER IS UNAVAILABLE");
    g_med.scroll = 0;
    g_med.selected = -1;
    hotspots_clear(2, true);
    // A destroyed bay says so where the list would stand, or, above a list (the dead waiting
    // for the cloning module), under the action buttons.
    const bool destroyed = gamer && medibay_destroyed(*gamer);
    if (!g_med.patients.empty()) {
        header_draw();
        list_draw();
        if (destroyed) {
            set_colour_rgb(255, 85, 85);
            DrawText(kDestroyedRow, kButtonColumn + g_med.buttons[0][1].columns / 2, kAlignCentre, kDestroyed);
        }
    } else if (destroyed) {
        set_colour_rgb(255, 85, 85);
        DrawText(200, 320, kAlignCentre, kDestroyed);
    } else {
        set_colour_rgb(170, 170, 170);
        DrawText(200, 320, kAlignCentre, "THERE IS NOBODY IN MEDIBAY");
    }
    game_log_printf("medical bay shown: %zu patients%s\n", g_med.patients.size(), destroyed ? ", medibay destroyed" : "");
    const int32_t value = choice_wait();
    for (auto& pair : g_med.buttons)
        for (auto& b : pair) FreeImage(b);
    FreeFont(g_med.font);
    // The page's font has just been freed, so it must not stay selected.
    SelectFont(nullptr);
    hotspots_clear(2, true);
    return value;
}
