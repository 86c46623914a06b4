/*
 * Draws the tabbed outlines of three cockpit displays and the grid of numbered weapon store boxes.
 * An outline is worked out as 16 lines in layout coordinates, and the drawing step scales them to
 * the screen. The grid takes its box count, places and colours from small functions without state,
 * then reads the player craft's record to fill them in.
 */
#include "hud/mfd_frame.h"

#include <cstdio>

#include "player/craft_stores.h"
#include "controls/object_lists.h"
#include "core/palette.h"
#include "hud/g2d.h"
#include "hud/g2d_batch.h"
#include "hud/hud_host.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "hud/hud_world.h"
#include "world/fleet_craft.h"

const MfdFrameShape kMfdTacscan{220, 344, 419, 477, 201, 350, 402};
const MfdFrameShape kMfdNid{2, 344, 197, 477, 215, 416, 473};
const MfdFrameShape kMfdCvd{442, 344, 637, 477, 423, 351, 464};

// Gives a closed outline one pixel inside the shape: each segment starts where the previous one
// ends, and corners are cut by one pixel. The display's edge is left open between tab_top and
// tab_bottom, where the tab joins.
void mfd_frame_segments(const MfdFrameShape& f, int out[16][4]) {
    const int l = f.left + 1, r = f.right - 1, t = f.top + 1, b = f.bottom - 1;
    // Laid out for a tab on the left; a tab on the right is the mirror image about the display.
    const bool left_tab = f.tab_x < f.left;
    // For kMfdNid, l = 3, r = 196 and the tab at 215 give o = -16; mirroring back below, 199 + 16
    // restores 215.
    const int e = l, far = r, o = left_tab ? f.tab_x : l + r - f.tab_x;
    const int tt = f.tab_top, tb = f.tab_bottom;
    const int lines[16][4] = {
        {e + 1, t, far - 1, t},      {far - 1, t, far, t + 1},    {far, t + 1, far, b - 1},  {far, b - 1, far - 1, b},
        {far - 1, b, e + 1, b},      {e + 1, b, e, b - 1},        {e, b - 1, e, tb + 1},     {e, tb + 1, e - 1, tb},
        {e - 1, tb, o + 1, tb},      {o + 1, tb, o, tb - 1},      {o, tb - 1, o, tt + 1},    {o, tt + 1, o + 1, tt},
        {o + 1, tt, e - 1, tt},      {e - 1, tt, e, tt - 1},      {e, tt - 1, e, t + 1},     {e, t + 1, e + 1, t},
    };
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 4; ++k) out[i][k] = lines[i][k];
        if (!left_tab) {
            out[i][0] = l + r - out[i][0];
            out[i][2] = l + r - out[i][2];
        }
    }
}

namespace {

void frame_draw(const MfdFrameShape& f, int red, int green, int blue) {
    int seg[16][4];
    mfd_frame_segments(f, seg);
    PrimitiveBatch batch;
    batch.SetColour(red, green, blue, 255);
    for (const auto& s : seg) batch.AddLine(hud_scale_x(s[0]), hud_scale_y(s[1]), hud_scale_x(s[2]), hud_scale_y(s[3]));
    batch.Flush();
}

}  // namespace

void mfd_frame_tacscan(int red, int green, int blue) { frame_draw(kMfdTacscan, red, green, blue); }
void mfd_frame_nid(int red, int green, int blue) { frame_draw(kMfdNid, red, green, blue); }
void mfd_frame_cvd(int red, int green, int blue) { frame_draw(kMfdCvd, red, green, blue); }

int store_box_count(bool command_craft, bool fighter_or_other) { return command_craft ? 30 : fighter_or_other ? 10 : 0; }

// Columns of four fill downwards and then step left from the right edge. With step 60, box 5 is
// column 1, row 1: x = 639 - 60 - 40 = 539, y = top + 15. Widening moves only the left edge;
// column_x keeps the numbers aligned.
StoreBox store_box(int i, int top, int step) {
    const int column = i / 4, row = i % 4;
    const int x = 639 - step - (column + 1) * (step / 3);
    const int y = top + row * step / 4;
    const int widen = i < 8 ? 0 : i < 16 ? 1 : 2;
    return StoreBox{x - widen, y, x + step / 5, y + step / 5, x};
}

// The order decides: empty beats everything, then boxes from 20 up, and on a command craft station
// or special replaces the primary colour.
int store_box_colour(int i, bool empty, bool primary, bool station, bool special, bool command_craft) {
    if (empty) return 4;
    if (i >= 20) return 7;
    int colour = 10;
    if (primary) colour = 11;
    if (command_craft) {
        if (station) colour = 14;
        else if (special) colour = 9;
    }
    return colour;
}

void store_grid_draw(int top, int step) {
    FleetCraftRecord* c = fleet_record(flight_player_craft());
    // Returns before g2d_end, so the g2d state stays untouched when the group is not expanded.
    if (!c || !(c->expanded_groups & 0x10)) return;
    const int n = store_box_count(c->is_command_ship != 0, c->is_fighter || c->is_vehicle);
    g2d_end();
    char number[8];
    for (int i = 0; i < n && i / 4 < 8; ++i) {
        const StoreBox b = store_box(i, top, step);
        // Lock 0 is the primary weapon's; locks 1 to 8 mark the stations' slots.
        const bool primary = !c->weapon_locks.empty() && c->weapon_locks[0].slot == i;
        bool station = false;
        for (size_t k = 1; k < c->weapon_locks.size() && k <= 8; ++k) station |= c->weapon_locks[k].slot == i;
        const int colour = store_box_colour(i, hardpoint_item(c, i) == 9999, primary, station,
                                            special_weapon_loaded(i), c->is_command_ship != 0);
        g2d_rect_fill(hud_scale_x(b.left), hud_scale_y(b.top), hud_scale_x(b.right), hud_scale_y(b.bottom),
                      palette_argb(colour, 192), 0);
        std::snprintf(number, sizeof number, "%d", i + 1);
        g2d_text_palette(number, hud_scale_x(b.column_x + 4), hud_scale_y(b.top + 4) - 1, 9, 2, 0);
    }
    // Reopens the pass ended before the loop, which leaves g2d begun for the caller.
    g2d_begin();
}
