/*
 * Keeps the picture behind the current front-end screen and draws what depends on it: wipes, the
 * condition line and the highlight under the mouse. background_set loads picture and overlay into
 * ScreenBackground, and background_restore later cuts pieces from it to erase whatever was drawn
 * on top, so a background must be set before anything is restored. The highlight is one remembered
 * rectangle, which has to be forgotten when the picture changes. The last functions work out the
 * player's craft and location from gamer, with fixed answers when there is no player.
 */
#include "frontend/fe_background.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "platform/clock.h"
#include "platform/kit2d.h"
#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "core/display.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/random.h"

// Holds the overlay as well as the picture, so a restored piece brings back both.
ScreenImage ScreenBackground;
// When set, it is called after each pass of a wipe, whether or not the pass is waited on.
std::function<void(int pass)> WipePassObserver;
int32_t Current_Craft = 0, Current_Index = 0;
int32_t LocationKind = 0;

namespace {

// The highlighted rectangle; valid while `lit` is set.
struct Highlight {
    bool lit = false;
    int32_t top = 0, left = 0, bottom = 0, right = 0, value = 0;
} g_highlight;

void wait_next_tick() {
    const int32_t start = FrontEndTicks();
    // Bounded: a clock that stops cannot hold the wipe (32 ms ticks, 1 ms sleeps).
    for (int i = 0; i < 200 && FrontEndTicks() == start; ++i) plat::clock_sleep_ms(1);
}

bool screen_without_condition(int screen) {
    return screen == 7 || screen == 8 || screen == 10 || screen == 11 || screen == 17;
}

// Without a player this can still be true; ShowCondition then returns before it draws.
bool condition_shown_aboard() { return PlayerVehicleKind() == 0 && (!gamer || gamer->DockLocation.empty()); }

}  // namespace

// Only a pass that is waited on is shown at once: passes without a wait follow each other within
// one tick, so the window shows the page as the screen's next read of the mouse leaves it, and a
// screen that restores dozens of fields does not upload the whole page dozens of times.
void ScreenWipe(const ScreenImage& image, int row, int column, bool keyed, int step, bool wait) {
    if (image.empty() || step == 0) return;
    if (step < 0) {
        const int n = -step;
        for (int pass = 0; pass < n; ++pass) {
            for (int r = pass; r < image.rows; r += n) image_draw_part(image, r, 0, 1, image.columns, row + r, column, keyed);
            if (wait) frontend_show();
            if (WipePassObserver) WipePassObserver(pass);
            if (wait) wait_next_tick();
        }
        return;
    }
    // By columns: each pass copies its columns into a work copy of the screen region, which
    // then goes onto the screen in one put.
    ScreenImage work;
    // The copy starts from what is on the screen, so pixels a keyed image leaves out keep their
    // old content and the finished copy can be put back unkeyed.
    if (!GrabScreenRect(work, row, column, image.rows, image.columns, 0)) return;
    for (int pass = 0; pass < step; ++pass) {
        for (int c = pass; c < image.columns; c += step) BlitImage(work, image, 0, c, image.rows, 1, 0, c, keyed);
        DrawImage(work, row, column, false);
        if (wait) frontend_show();
        if (WipePassObserver) WipePassObserver(pass);
        if (wait) wait_next_tick();
    }
}

void background_set(const char* picture, const char* overlay) {
    tooltip_expire(true, false);
    FreeImage(ScreenBackground);
    res_bitmap_load(frontend_library(), picture, ScreenBackground);
    if (overlay && *overlay) {
        ScreenImage top;
        res_bitmap_load(frontend_library(), overlay, top);
        BlitImage(ScreenBackground, top, 0, 0, top.rows, top.columns, 0, 0, true);
    }
    // Gives 4 to 7 passes; negated below, it makes the wipe go by rows.
    const int step = 4 + kvl::rand() % 4;
    ScreenWipe(ScreenBackground, 0, 0, false, -step, true);
}

void background_restore(int row, int column, int rows, int columns) {
    if (rows <= 0 || columns <= 0) return;
    ScreenImage part;
    image_cut(ScreenBackground, part, row, column, rows, columns);
    // Large pieces go by rows, others by columns; the condition line's 15 by 300 strip goes by
    // columns. Nothing is waited on, so a restore does not hold up the screen.
    ScreenWipe(part, row, column, false, columns > 400 || rows > 250 ? -5 : 5, false);
}

void LoadScreenBackground(const char* overlay) {
    tooltip_expire(true, false);
    background_set("locbak.bmp", overlay);
    SelectFont(nullptr);
    // ActiveScreen must already hold the new screen's number here, or the condition line is
    // decided for the previous screen.
    if (!screen_without_condition(ActiveScreen) && condition_shown_aboard()) ShowCondition(450, 470);
}

const char* condition_level_name(int level) {
    static const char* const kNames[] = {"GREEN", "YELLOW", "RED", "EVACUATE"};
    return level >= 1 && level <= 4 ? kNames[level - 1] : "";
}

void ShowCondition(int row, int column) {
    if (!gamer) return;
    const int level = gamer->ShipCondition;
    if (level < 1 || level > 4) return;
    // Erases the old line first, since the clock text changes. The strip is 300 pixels wide around
    // the centre: for column 470 it covers 320 to 619.
    background_restore(row, column - 150, 15, 300);
    if (level == 1) set_colour_rgb(0, 170, 0);
    else if (level == 2) set_colour_rgb(255, 255, 0);
    else set_colour_rgb(170, 0, 0);
    const std::string text = std::string("CONDITION: ") + condition_level_name(level) + "  " +
                             game_time_text(gamer->GameClock);
    DrawText(row, column, kAlignCentre, text);
    game_log_above(1, "condition line: %s\n", condition_level_name(level));
}

void condition_line_refresh() {
    if (screen_without_condition(ActiveScreen) || !condition_shown_aboard()) return;
    SelectFont(nullptr);
    ShowCondition(450, 470);
}

// Makes each colour value half as bright again, in place, and caps it so that it cannot spill into
// its neighbour. Black stays black.
void brighten_pixels(uint8_t* p, size_t bytes, int bytes_per_pixel) {
    if (bytes_per_pixel == 2) {
        for (size_t i = 0; i + 2 <= bytes; i += 2) {
            // The low byte comes first. Red is in bits 11 to 15, green is read from bits 6 to 10
            // and blue from bits 0 to 4, so bit 5 comes out as 0. A value of 20 becomes 30, and 24
            // would be 36 but stops at 31.
            const unsigned v = p[i] | p[i + 1] << 8;
            const unsigned r = std::min(31u, (v >> 11 & 31) * 3 / 2);
            const unsigned g = std::min(31u, (v >> 6 & 31) * 3 / 2);
            const unsigned b = std::min(31u, (v & 31) * 3 / 2);
            const unsigned out = r << 11 | g << 6 | b;
            p[i] = static_cast<uint8_t>(out);
            p[i + 1] = static_cast<uint8_t>(out >> 8);
        }
        return;
    }
    // Here 100 becomes 150, and 200 is capped at 255.
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(std::min(255u, p[i] * 3u / 2));
}

// Moves the single highlight to the given spot, or takes it away for event 0. It returns 0 in all
// cases, so a handler can call it without ending a wait.
int32_t hover_highlight(HotSpot spot) {
    if (spot.event == 0) {
        if (g_highlight.lit)
            background_restore(g_highlight.top, g_highlight.left, g_highlight.bottom - g_highlight.top + 1,
                               g_highlight.right - g_highlight.left + 1);
        g_highlight.lit = false;
        return 0;
    }
    // A rectangle that is empty or reaches off the page is ignored and the present highlight
    // stays.
    if (spot.top < 0 || spot.left < 0 || spot.bottom >= plat::kPageHeight || spot.right >= plat::kPageWidth ||
        spot.bottom < spot.top || spot.right < spot.left)
        return 0;
    // The same spot again must not be brightened twice: 100 would go to 150 and then 225.
    if (g_highlight.lit && g_highlight.top == spot.top && g_highlight.left == spot.left &&
        g_highlight.bottom == spot.bottom && g_highlight.right == spot.right && g_highlight.value == spot.value)
        return 0;
    if (g_highlight.lit)
        background_restore(g_highlight.top, g_highlight.left, g_highlight.bottom - g_highlight.top + 1,
                           g_highlight.right - g_highlight.left + 1);
    // Bottom and right are inclusive, so rows 410 to 441 make 32.
    const int rows = spot.bottom - spot.top + 1, columns = spot.right - spot.left + 1;
    ScreenImage area;
    if (GrabScreenRect(area, spot.top, spot.left, rows, columns, 0)) {
        brighten_pixels(area.pixels.data(), area.pixels.size(), plat::kit2d().image_bytes_per_pixel());
        DrawImage(area, spot.top, spot.left, false);
    }
    g_highlight = {true, spot.top, spot.left, spot.bottom, spot.right, spot.value};
    return 0;
}

void hover_highlight_forget() { g_highlight.lit = false; }

void hover_highlight_hook(const HotSpot* spot) {
    // Leaving a button: its brightened edge beyond the picture goes back too (the loop redraws
    // the picture itself).
    HotSpot copy = spot ? *spot : HotSpot{};
    // The event is forced to 1 for a real spot, as hover_highlight would read a stored 0 as
    // leaving; null gives 0 and clears the highlight.
    copy.event = spot ? 1 : 0;
    hover_highlight(copy);
}

int PlayerVehicleKind() {
    if (!gamer) return 0;
    const int32_t kind = gamer->PlayerCraftGroup;
    if (kind < 0 || kind > 4) throw assertion_failed_error("VehicleKind >= 0 && VehicleKind <= 4");
    return kind;
}

void current_craft_refresh() {
    Current_Craft = PlayerVehicleKind();
    // Uses the kind set just before; for kind 0 the index is -1.
    Current_Index = Current_Craft != 0 && gamer ? gamer->PlayerCraftIndex : -1;
}

// Works out the kind from the dock name without storing it: 0 for no dock or an unknown name, 1
// for the headquarters or no player, 2 for a planet's station, 3 for its starbase. Planet names
// must match exactly, while the headquarters' name matches in any case.
int location_kind() {
    if (!gamer) return 1;
    const std::string& at = gamer->DockLocation;
    if (at.empty()) return 0;
    if (strcasecmp(at.c_str(), "VIDEZOHQ") == 0) return 1;
    for (const PlanetRecord& p : data_tables().planets) {
        if (at == p.StationName()) return 2;
        if (at == p.StarbaseName()) return 3;
    }
    return 0;
}

int location_kind_get() { return LocationKind; }
// DockScreen reads this stored value, so it has to be set again when the player's location
// changes.
void location_kind_set(int kind) { LocationKind = kind; }

bool player_caste_official() {
    return gamer && PlayerRecord::IsSalariedCaste(gamer->Caste);
}
