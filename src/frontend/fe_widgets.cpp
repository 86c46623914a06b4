/*
 * Lets the mouse pick from an unrolling icon strip or a framed list of texts, and draws small
 * sprites that carry a lit flag. IconMenu turns the player's situation into a state number, which
 * selects both the strip's pictures and its screen numbers; IconStrip then runs the picking and
 * the returned index is mapped to a screen. PopupList takes its layout from popup_geometry and
 * works with positions among the non-empty items until a pick is converted. Both pickers save the
 * screen under them, loop until a click or until the mouse leaves a zone, wait for the button's
 * release and restore the background.
 */
#include "frontend/fe_widgets.h"

#include <strings.h>

#include <algorithm>

#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "platform/clock.h"
#include "platform/kit2d.h"
#include "player/player.h"
#include "core/display.h"
#include "core/game_log.h"

// Any nonzero value makes IconMenu return before it even reads the mouse.
int32_t IconMenuLocked = 0;

namespace {

// Indexed by menu state. The order inside a row has to match the icons of that state's pictures
// from top to bottom, because IconMenu uses the clicked index directly: state 1, item 3 gives
// screen 9.
const std::vector<int> kMenuStates[6] = {
    {20, 18, 19, 8, 11, 10, 17, 7}, {20, 18, 19, 9, 8, 10, 17, 7}, {20, 18, 8, 10, 17, 7},
    {20, 18, 9, 8, 10, 17, 7},      {20, 8, 10, 17, 7},             {20},
};

bool in_zone(int row, int column, int top, int left, int bottom, int right) {
    return row >= top && row <= bottom && column >= left && column <= right;
}

// Reads the mouse once after the screen loop's idle routine.
void pass_read(int& row, int& column, int& buttons) {
    screen_loop_idle();
    mouse_read(row, column, buttons);
}

// Waits until no button is held (or the window closes).
void wait_release() {
    // The count starts at 1 so that the mouse is read at least once. Waiting here keeps the press
    // that ended a picker from being taken as a new click by whatever reads the mouse next; the
    // pass limit ends the wait even if a release is never reported.
    int row = 0, column = 0, buttons = 1;
    for (int i = 0; i < 100000 && buttons != 0 && !window_close_requested(); ++i) {
        mouse_read(row, column, buttons);
        if (buttons != 0) frontend_pass_wait(10);
    }
}

}  // namespace

// A caller that changes the lock for a while keeps the returned value and passes it back
// afterwards, as exit_confirm does, so an outer lock survives.
int32_t icon_menu_lock(int32_t value) {
    const int32_t old = IconMenuLocked;
    IconMenuLocked = value;
    return old;
}

int icon_menu_state() {
    int state = 0;
    const bool docked = gamer && !gamer->DockLocation.empty();
    if (gamer && gamer->GameType == 2 && gamer->ArcadeMode == 0) {
        state = 5;
    } else {
        // Being docked changes the strip for kinds 0 to 2 only: kind 1 gives 2 when docked and 4
        // when not, while kind 3 gives 2 either way.
        switch (PlayerVehicleKind()) {
        case 0: state = docked ? 1 : 0; break;
        case 1: state = docked ? 2 : 4; break;
        case 2: state = docked ? 3 : 2; break;
        case 3: state = 2; break;
        default: state = 4; break;
        }
    }
    // Tested last, so the asset class "None", in any letter case, overrides even state 5.
    if (gamer && strcasecmp(gamer->AssetClass.c_str(), "None") == 0) state = 4;
    return state;
}

std::vector<int> icon_menu_entries(int state) {
    return state >= 0 && state < 6 ? kMenuStates[state] : std::vector<int>{};
}

int IconMenu() {
    if (IconMenuLocked) return -1;
    const int state = icon_menu_state();
    // The pictures lie in pairs, normal before lit: state 3 uses icons 6 and 7.
    const ScreenImage& normal = frontend_pictures().icons[2 * state];
    const ScreenImage& lit = frontend_pictures().icons[2 * state + 1];
    const int zone_bottom = normal.rows + kIconStripRow;
    int row = 0, column = 0, buttons = 0;
    mouse_read(row, column, buttons);
    // The event loop calls in from column 392; outside the strip's own zone nothing opens.
    if (!in_zone(row, column, kIconZoneTop, kIconZoneLeft, zone_bottom, kIconZoneRight)) return -1;
    const std::vector<int> entries = icon_menu_entries(state);
    game_log_above(0, "icon menu: strip %d opened\n", state);
    const int item = IconStrip(normal, lit, kIconStripRow, kIconStripColumn, static_cast<int>(entries.size()),
                               kIconFirstItem, kIconItemHeight, kIconZoneTop, kIconZoneLeft, zone_bottom, kIconZoneRight);
    int screen = item >= 0 && item < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(item)] : -1;
    // The entry is still visible in the strip; only its pick is turned into "no choice".
    if (screen == 8 && gamer && gamer->ArcadeMode != 0) screen = -1;
    game_log_above(0, "icon menu: item %d, screen %d\n", item, screen);
    return screen;
}

int IconStrip(const ScreenImage& normal, const ScreenImage& lit, int row, int column, int count, int first_item,
              int item_height, int zone_top, int zone_left, int zone_bottom, int zone_right) {
    // The picking loop divides by item_height and clamps to count - 1, so both have to be
    // positive.
    if (normal.empty() || count <= 0 || item_height <= 0) return -1;
    auto& sounds = frontend_sounds();
    frontend_sound_play(sounds.strip);
    ScreenImage under;
    // Taken before the first row of the strip is drawn; each later redraw and the final clean-up
    // start from this copy.
    GrabScreenRect(under, row, column, normal.rows, normal.columns, 0);
    image_draw_part(normal, 0, 0, 10, normal.columns, row, column, true);
    int result = -1;
    bool left_zone = false;
    int mrow = 0, mcolumn = 0, buttons = 0;

    // Unroll: the bottom `shown` rows of the strip at its top, growing 1 row per millisecond.
    const int64_t start = plat::clock_ms();
    double shown = 4.0;
    while (shown < normal.rows) {
        // The height follows the clock and not the number of passes, so slow passes skip rows
        // instead of stretching the roll. After 30 ms n is 34, and the strip's last 34 rows stand
        // at its top position.
        const int n = static_cast<int>(shown);
        DrawImage(under, row, column, false);
        image_draw_part(normal, normal.rows - n, 0, n, normal.columns, row, column, true);
        pass_read(mrow, mcolumn, buttons);
        if (!in_zone(mrow, mcolumn, zone_top, zone_left, zone_bottom, zone_right) || window_close_requested()) {
            left_zone = true;
            break;
        }
        frontend_pass_wait(1);
        shown = 4.0 + static_cast<double>(plat::clock_ms() - start);
    }

    if (!left_zone) {
        // The unroll loop ends without drawing the full height, so the whole strip is drawn once
        // here before any highlight goes on top.
        DrawImage(under, row, column, false);
        DrawImage(normal, row, column, true);
        frontend_sound_stop(sounds.strip);
        int highlighted = -1;
        for (;;) {
            frontend_pass_wait(10);
            pass_read(mrow, mcolumn, buttons);
            if (!in_zone(mrow, mcolumn, zone_top, zone_left, zone_bottom, zone_right) || window_close_requested())
                break;
            // With the menu bar's numbers (row 50, first item 11, height 19) mouse row 100 gives
            // 39 / 19 = item 2. The zone is taller than the items, so rows above the first or
            // below the last one clamp to the nearest item.
            const int item = std::clamp((mrow - row - first_item) / item_height, 0, count - 1);
            if (item != highlighted) {
                if (highlighted >= 0) {
                    const int band = first_item + highlighted * item_height;
                    // The background band goes back before the normal band, so nothing of the lit
                    // picture remains where the normal one does not cover it.
                    image_draw_part(under, band, 0, item_height, under.columns, row + band, column, false);
                    image_draw_part(normal, band, 0, item_height, normal.columns, row + band, column, true);
                }
                frontend_sound_play(sounds.popup);
                const int band = first_item + item * item_height;
                image_draw_part(lit, band, 0, item_height, lit.columns, row + band, column, true);
                highlighted = item;
            }
            // The first pass has already replaced the -1, so highlighted is a valid index whenever
            // a click is seen.
            if (buttons != 0) {
                result = highlighted;
                break;
            }
        }
    }
    // Reached from every way out, including a mouse that left during the unroll while the strip
    // sound was still playing.
    frontend_sound_stop(sounds.strip);
    DrawImage(under, row, column, false);
    // Shown before the wait, so the strip disappears even while the button is still held down.
    frontend_show();
    wait_release();
    return result;
}

// With nothing to show the remaining fields stay 0, rows_per_column included, so callers have to
// test shown before they divide by it.
PopupGeometry popup_geometry(const std::vector<std::string>& items, int row, int column, int anchor, int width) {
    PopupGeometry g;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].empty()) g.shown.push_back(static_cast<int>(i));
    if (g.shown.empty()) return g;
    g.line_height = text_height() + 2;
    g.width = width;
    if (width == -1) {
        int widest = 0;
        for (int i : g.shown) widest = std::max(widest, text_width(items[static_cast<size_t>(i)]));
        g.width = widest + 20;
    }
    g.corner_height = frontend_pictures().corners[0].rows;
    const int n = static_cast<int>(g.shown.size());
    // The four corner heights are the margins, two above the lines and two below, the same sum as
    // in height(). If all lines fit under row, one column is enough.
    if (row + n * g.line_height + 4 * g.corner_height <= plat::kPageHeight) {
        g.rows_per_column = n;
        g.columns = 1;
    } else {
        // At least one line a column, even for a list opened near the bottom.
        g.rows_per_column = std::max(1, (plat::kPageHeight - row - 4 * g.corner_height) / g.line_height);
        // Only the columns the items fill.
        g.columns = (n + g.rows_per_column - 1) / g.rows_per_column;
    }
    g.row = row;
    // For anchor 1 the given column is the right edge: column 500 with two columns of width 100
    // starts the list at 500 - 204 = 296.
    g.column = anchor == 1 ? column - (g.width + 2) * g.columns : column;
    return g;
}

namespace {

void popup_item_draw(const PopupGeometry& g, const std::string& text, int position, bool lit) {
    const int k = position / g.rows_per_column, line = position % g.rows_per_column;
    const int left = g.column + (g.width + 1) * k;
    const int top = g.row + 2 * g.corner_height + line * g.line_height;
    auto& kit = plat::kit2d();
    kit.set_colour(0);
    // Clears the old text before it is redrawn in the other colour, and stops one pixel inside
    // each side so the frame lines stay.
    kit.fill_rect(left + 1, left + g.width - 2, top, top + g.line_height - 1);
    if (lit) set_colour_rgb(255, 255, 0);
    else set_colour_rgb(170, 170, 170);
    DrawText(top + 1, left + 10, kAlignLeft, text);
}

}  // namespace

int PopupList(const std::vector<std::string>& items, int row, int column, int anchor, int width,
              const HotSpot* opener) {
    const PopupGeometry g = popup_geometry(items, row, column, anchor, width);
    // A width of 0 or a negative one other than -1 comes straight from the caller and shows
    // nothing.
    if (g.shown.empty() || g.width <= 0) return -1;
    auto& kit = plat::kit2d();
    const uint32_t keep_colour = kit.colour();
    ScreenImage under;
    GrabScreenRect(under, g.row, g.column, g.height(), g.area_width(), 0);
    const auto& corners = frontend_pictures().corners;
    const int ch = g.corner_height;
    const int n = static_cast<int>(g.shown.size());
    for (int k = 0; k < g.columns; ++k) {
        const int left = g.column + (g.width + 1) * k, right = left + g.width - 1;
        const int bottom = g.row + g.height() - 1;
        kit.set_colour(0);
        kit.fill_rect(left, right, g.row, bottom);
        DrawImage(corners[0], g.row, left, true);
        DrawImage(corners[1], g.row, right - corners[1].columns + 1, true);
        DrawImage(corners[2], bottom - corners[2].rows + 1, left, true);
        DrawImage(corners[3], bottom - corners[3].rows + 1, right - corners[3].columns + 1, true);
        set_colour_rgb(8, 91, 207);
        const int cw = corners[0].columns;
        kit.line(left + cw, g.row, right - cw, g.row);
        kit.line(left + cw, bottom, right - cw, bottom);
        kit.line(left, g.row + ch, left, bottom - ch);
        kit.line(right, g.row + ch, right, bottom - ch);
    }
    for (int p = 0; p < n; ++p) popup_item_draw(g, items[static_cast<size_t>(g.shown[static_cast<size_t>(p)])], p, false);

    // Where the mouse keeps the list open: the list, and with an opener the rectangle that spans
    // the opener and the list (the way from the one to the other).
    const int bottom = g.row + g.height() - 1, right = g.column + g.area_width() - 1;
    int zone_top = g.row, zone_left = g.column, zone_bottom = bottom, zone_right = right;
    if (opener) {
        zone_top = std::min(zone_top, opener->top);
        zone_left = std::min(zone_left, opener->left);
        zone_bottom = std::max(zone_bottom, opener->bottom);
        zone_right = std::max(zone_right, opener->right);
    }
    int highlighted = -1, chosen = -1;
    int mrow = 0, mcolumn = 0, buttons = 0;
    for (;;) {
        frontend_pass_wait(10);
        pass_read(mrow, mcolumn, buttons);
        if (!in_zone(mrow, mcolumn, zone_top, zone_left, zone_bottom, zone_right) || window_close_requested()) break;
        int now = -1;
        if (in_zone(mrow, mcolumn, g.row, g.column, bottom, right)) {
            // The margins count as the first or last line of their column, so the whole framed
            // area responds to the mouse.
            const int line = std::clamp((mrow - g.row - 2 * ch) / g.line_height, 0, g.rows_per_column - 1);
            // Columns stand width + 1 apart but the area allows width + 2 for each, so the clamp
            // catches the remainder: two columns of 100 at offset 203 give 203 / 101 = 2, cut to
            // 1.
            const int k = std::clamp((mcolumn - g.column) / (g.width + 1), 0, g.columns - 1);
            const int position = k * g.rows_per_column + line;
            // The last column may be partly filled; its free lines highlight nothing.
            if (position < n) now = position;
        }
        if (now != highlighted) {
            if (highlighted >= 0)
                popup_item_draw(g, items[static_cast<size_t>(g.shown[static_cast<size_t>(highlighted)])], highlighted, false);
            if (now >= 0) {
                frontend_sound_play(frontend_sounds().popup);
                popup_item_draw(g, items[static_cast<size_t>(g.shown[static_cast<size_t>(now)])], now, true);
            }
            highlighted = now;
        }
        // On the way from the opener to the list nothing is highlighted, so a click there is
        // ignored and the list stays open.
        if (buttons != 0 && highlighted >= 0) {
            // Converts the position back to the caller's index: for "A", "", "B" the second
            // visible line returns 2.
            chosen = g.shown[static_cast<size_t>(highlighted)];
            break;
        }
    }
    wait_release();
    DrawImage(under, g.row, g.column, false);
    kit.set_colour(keep_colour);
    return chosen;
}

// Also resets the state to lit and the value to -1, so SetValue and SetState belong after this
// call. Source positions are left as they are.
void StateSprite::SetUp(int32_t virtual_buffer, int c, int r, int w, int h) {
    buffer = virtual_buffer;
    column = static_cast<int16_t>(c);
    row = static_cast<int16_t>(r);
    width = static_cast<int16_t>(w);
    height = static_cast<int16_t>(h);
    state = 1;
    value = -1;
}

void StateSprite::SetSource(int form, int x, int y) {
    if (form < 0 || form > 3) return;
    source_x[form] = static_cast<int16_t>(x);
    source_y[form] = static_cast<int16_t>(y);
}

void StateSprite::Draw(int form) {
    auto& kit = plat::kit2d();
    const int dest = kit.vb_active();
    if (dest < 0 || width <= 0 || height <= 0) return;
    // The source edges are inclusive: x 5 with width 20 copies columns 5 to 24.
    kit.vb_copy(buffer, source_x[form], source_x[form] + width - 1, source_y[form], source_y[form] + height - 1, dest,
                column, row);
}

// State 1 is what makes HitTest answer, so drawing this form also makes the sprite clickable; the
// pressed and fourth forms switch that off.
void StateSprite::DrawLit() {
    Draw(0);
    state = 1;
}
void StateSprite::DrawPressed() {
    Draw(2);
    state = 0;
}
void StateSprite::DrawFourth() {
    Draw(3);
    state = 0;
}
// Acts only on a lit sprite, so a pressed or fourth form already on screen is not painted over.
void StateSprite::Unlight() {
    if (state != 1) return;
    Draw(1);
    state = 0;
}
void StateSprite::Light() {
    if (state == 0) DrawLit();
}

// A miss returns 0, so a sprite given the value 0 cannot be told from a miss, while one never
// given a value answers -1.
int32_t StateSprite::HitTest(int c, int r) const {
    return state == 1 && c >= column && c <= column + width && r >= row - height && r <= row ? value : 0;
}
