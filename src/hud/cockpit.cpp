/*
 * Draws the 2D cockpit layer over a finished view. cockpit_overlay_draw is the entry point: by
 * ViewState it picks the full HUD, the roster window, the turret station panel or a two-line
 * caption. The full HUD runs in a fixed order (displays, hot spots, centre, gauges, lamps, control
 * column), switching the shared clip between the view window and the whole screen on the way.
 * Positions are mostly given in a 640 x 480 layout and scaled by sx and sy just before drawing.
 * The functions outside the anonymous namespace mostly turn the player's craft record into texts,
 * percentages and tints, so their results can be had without drawing.
 */
#include "hud/cockpit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/controls.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "hud/g2d.h"
#include "hud/g2d_batch.h"
#include "hud/hud_cvd.h"
#include "hud/hud_host.h"
#include "hud/hud_hotspots.h"
#include "hud/hud_nid.h"
#include "hud/hud_panel.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "player/crew_stations.h"
#include "controls/info.h"
#include "controls/roster_window.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/object_lists.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "controls/crew_messages.h"
#include "world/objects.h"
#include "world/anomaly.h"
#include "hud/hud_world.h"
#include "hud/mfd_frame.h"
#include "hud/symbology.h"
#include "hud/tacscan.h"
#include "hud/view.h"
#include "hud/weapon_line.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/class.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/dynamic.h"
#include "world/itemmgr/zqitemmgr.h"
#include "world/kills.h"
#include "core/input_state.h"
#include "player/assetmgr.h"

namespace {

// Opaque ARGB tints. On the buttons beside the displays yellow marks the current choice and blue
// the others; the lamps use the same pair for on and off.
constexpr uint32_t kYellow = 0xFFFFFF3F, kBlue = 0xFF3F3FFF, kGreen = 0xFF3FFF3F, kRed = 0xFFFF3F3F,
                   kFullYellow = 0xFFFFFF00;

// Looked up afresh on each call, so the lamp and mode functions below follow a change of craft.
// The result can be null, and callers test it before use.
FleetCraftRecord* player_record() { return fleet_record(flight_player_craft()); }

// Layout units (640 x 480) to screen pixels. Values that have been through these must not go
// through them again: class_icon_draw, for one, takes pixels, while cell_draw and item_icon_draw
// take layout units.
int sx(int n) { return hud_scale_x(n); }
int sy(int n) { return hud_scale_y(n); }

// Callers show their blinking item while this is false. The cloak timer tests the clock directly
// and shows its text in the other half of the blink.
bool blink_phase() { return Clock.blink750 != 0; }

// A sheet cell (rows r0..r1, columns c0..c1) over a layout rectangle.
void cell_draw(int sheet, int x0, int y0, int x1, int y1, int r0, int r1, int c0, int c1, uint32_t tint) {
    // A sheet that can't be had draws nothing, so a missing picture costs one icon and not the
    // whole HUD. The quad call takes top and bottom before left and right, the reverse of this
    // function's own order.
    Bitmap* b = hud_icon_sheet(sheet);
    if (!b) return;
    g2d_quad_textured(sy(y0), sy(y1), sx(x0), sx(x1), b, r0, r1, c0, c1, 3, tint);
}

// An item's icon over a layout rectangle: cells of 64 x 64, four to a row, items 0..15 on sheet 1
// and the rest on sheet 4.
void item_icon_draw(int item, int x0, int y0, int x1, int y1) {
    // A negative item means none. Otherwise item 21, say, is cell 5 of sheet 4: row 5 / 4 = 1 and
    // column 5 % 4 = 1, so the cell starts at pixel row 64, column 64. The last row and column are
    // inclusive, hence the 63.
    if (item < 0) return;
    const int cell = item % 16, r0 = (cell / 4) * 64, c0 = (cell % 4) * 64;
    cell_draw(item < 16 ? 1 : 4, x0, y0, x1, y1, r0, r0 + 63, c0, c0 + 63, 0xFFFFFFFF);
}

void text_at(const char* s, int x, int y, int flags, int colour) {
    g2d_text_palette(s, sx(x), sy(y), flags, 0, static_cast<uint32_t>(colour & 0xFF));
}

void crew_messages_overlay() { crew_messages_draw_strip(); }

// The look state groups of the caption, by look: rear, left, right, up, down.
const char* caption_key(int state) {
    // A state in no group gives null, which cockpit_caption turns into an empty caption.
    switch (state) {
        case 1: case 7: case 13: case 19: case 25: return "COCKPIT_REAR_VIEW";
        case 2: case 8: case 14: case 26: case 30: return "COCKPIT_LEFT_VIEW";
        case 3: case 9: case 15: case 21: case 27: return "COCKPIT_RIGHT_VIEW";
        case 4: case 10: case 16: case 22: case 28: return "COCKPIT_UP_VIEW";
        case 5: case 11: case 17: case 23: case 29: return "COCKPIT_DOWN_VIEW";
        default: return nullptr;
    }
}

// Draws whichever of the three displays are switched on. Each puts its picture down first, then
// its column of mode buttons, then its frame, so the frame lies on top. hud_focus names the
// display with the bright frame: 0 tacscan, 1 NID, 2 CVD.
void mfds_draw(const FleetCraftRecord& c, const Placement& camera) {
    // The frame functions take red, green and blue separately, so the packed 0xRRGGBB colour is
    // split here.
    const auto frame = [](void (*f)(int, int, int), bool focused) {
        const uint32_t rgb = focused ? kMfdFocusRgb : kMfdDimRgb;
        f(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
    };
    if (c.tacscan_on) {
        hud_tacscan_draw(sx(220), sx(419), sy(344), sy(477), camera);
        // The buttons don't stand in the order of their mode numbers: from the top down they are
        // modes 2, 0, 1 and 3. Keep each cell paired with its number when moving one.
        cell_draw(3, 201, 351, 220, 361, 136, 148, 98, 125, c.tacscan_mode == 2 ? kYellow : kBlue);
        cell_draw(3, 201, 363, 220, 375, 136, 148, 162, 189, c.tacscan_mode == 0 ? kYellow : kBlue);
        cell_draw(3, 201, 377, 220, 389, 136, 148, 130, 157, c.tacscan_mode == 1 ? kYellow : kBlue);
        cell_draw(3, 201, 391, 220, 403, 136, 148, 194, 221, c.tacscan_mode == 3 ? kYellow : kBlue);
        frame(mfd_frame_tacscan, c.hud_focus == 0);
    }
    if (c.nid_on) {
        hud_nid_draw(sx(2), sx(197), sy(344), sy(477), camera);
        // Sheet cells as first row, last row, first column, last column, indexed by page number.
        // The buttons are 12 high at a pitch of 14, so page 3 stands at 418 + 42 = 460.
        static constexpr int kNidCells[4][4] = {{104, 116, 226, 253}, {136, 148, 2, 29}, {136, 148, 34, 61}, {136, 148, 66, 93}};
        for (int p = 0; p < 4; ++p) {
            const int y = 418 + 14 * p;
            const auto& k = kNidCells[p];
            cell_draw(3, 197, y, 216, y + 12, k[0], k[1], k[2], k[3], c.nid_page == p ? kYellow : kBlue);
        }
        frame(mfd_frame_nid, c.hud_focus == 1);
    }
    if (c.cvd_on) {
        hud_cvd_draw(sx(442), sy(344), sx(637), sy(477));
        // Same layout as the NID table, one cell per page; here the entries are scattered over the
        // sheet, so the order of the table is what ties a picture to its page.
        static constexpr int kCvdCells[8][4] = {{168, 180, 162, 189}, {136, 148, 226, 253}, {168, 180, 130, 157},
                                                 {168, 180, 2, 29},    {168, 180, 34, 61},   {168, 180, 66, 93},
                                                 {117, 128, 98, 125},  {168, 180, 98, 125}};
        for (int p = 0; p < 8; ++p) {
            const int y = 352 + 14 * p;
            const auto& k = kCvdCells[p];
            cell_draw(3, 423, y, 442, y + 12, k[0], k[1], k[2], k[3], c.cvd_page == p ? kYellow : kBlue);
        }
        frame(mfd_frame_cvd, c.hud_focus == 2);
    }
}

// A person's posture icon at the screen centre: standing, prone and floating share a cell,
// jumping has its own; crouching shows none.
void posture_icon_draw(const FleetCraftRecord& c) {
    const int posture = c.person_bytes[2];
    int c0 = -1;
    if (posture == 0 || posture == 2 || posture == 4 || posture == 5 || posture == 16) c0 = 0;
    else if (posture == 3) c0 = 64;
    if (c0 < 0) return;
    Bitmap* b = hud_icon_sheet(2);
    if (!b) return;
    // Half sizes in screen pixels, not layout units: the icon stays 32 x 32 at every resolution.
    const int cx = hud_screen_width() / 2, cy = hud_screen_height() / 2;
    g2d_quad_textured(cy - 16, cy + 16, cx - 16, cx + 16, b, 0, 63, c0, c0 + 63, 3, 0xFFFFFFFF);
}

// The left edge of the right status column beside a tape whose rightmost column is tape_right.
int right_column_x(int tape_right) { return std::max(sx(430), tape_right + sx(4)); }

// Draws the instruments around the middle of the view. A person gets the posture icon, plus two
// tapes when the game log is on, and returns early; the rest is for craft. It expects HudViewClip
// to be set already, because the target marker is kept inside it with a margin of 10 pixels left
// and right.
void centre_draw(FleetCraftRecord& c, Placement& camera) {
    const int colour = hud_colour_index();
    const bool surface = c.region && c.region->surface != 0;
    if (c.is_person) {
        posture_icon_draw(c);
        if (game_log()) {
            altitude_tape_draw(sx(570), sy(240), sy(100));
            heading_tape_draw(hud_screen_width() / 2, sy(20), sx(100), c.view.heading);
        }
        return;
    }
    heading_tape_draw(hud_screen_width() / 2, sy(kHeadingTapeTop), sx(100), c.view.heading);
    target_marker_draw(sy(240), camera, HudViewClip.left + 10, sy(128), HudViewClip.right - 10, sy(311));
    // The status words drawn below from x 220 reach into the ladder's box: its labels keep out
    // of each word's place (the weapon line's state word by its widest).
    const int h = g2d_text_height(0);
    // Reserves the box of one word at layout x 220, a pixel wider on both sides. With bottom set,
    // y is the lower edge of the word, so the box starts one text height above it; this matches
    // words drawn with flag 2, and false matches those drawn with flag 0.
    const auto keep_out = [&](const char* word, int y, bool bottom) {
        const int top = bottom ? sy(y) - h : sy(y);
        ladder_labels_keep_out(sx(220) - 1, top, sx(220) + g2d_text_width(word, 0) + 1, top + h);
    };
    // These tests mirror the ones that draw the words further down, and have to come before the
    // ladder is drawn. A word added or moved below needs the same change here, or the ladder's
    // labels will run through it.
    keep_out(c.weapons_armed ? "TAC" : "NAV", 270, true);
    keep_out(flight_mode_text(), 285, true);
    if (weapon_lock_any()) keep_out("FATAL", 255, false);
    if (c.afterburner) keep_out("A/B", 240, false);
    else if (c.rest_recover) keep_out("R/R", 240, false);
    if (c.weapons_armed)
        for (const char* key : {"HUD_ML_LOCK", "HUD_ML_TRACK", "HUD_ML_SCAN"}) keep_out(text_lookup(key), 300, true);
    flight_symbology_draw(sx(241), sy(140), sx(402), sy(317));
    // The boxes hold for this one ladder; they are dropped at once so that they don't pile up from
    // frame to frame.
    ladder_labels_keep_out_clear();
    // Vehicles get no altitude tape. The same flag later decides whether the right column has to
    // move aside.
    const bool altitude_tape = c.is_fighter || c.is_shuttle || c.is_command_ship;
    if (altitude_tape) altitude_tape_draw(sx(420), sy(218), sy(80));
    speed_tape_draw(sx(220), sy(218), sy(80));
    if (c.weapons_armed) weapon_range_dial(hud_screen_width() / 2, sy(240), 40);
    if (surface) {
        char vis[32];
        std::snprintf(vis, sizeof vis, "VIS:%4.1f km", static_cast<double>(flight_drawers().terrainVisibility));
        text_at(vis, 217, 140, 0, colour);
    }
    // Status words.
    weapon_lock_line_draw(sx(220), sy(300), sx(430), sy(315), sx(430), sy(300));
    text_at(flight_mode_text(), 220, 285, 2, colour);
    if (weapon_lock_any()) text_at("FATAL", 220, 255, 0, colour);
    if (c.afterburner) text_at("A/B", 220, 240, 0, colour);
    else if (c.rest_recover) text_at("R/R", 220, 240, 0, colour);
    // The right column of texts at 430 would lie over the altitude tape's labels and ticks: where
    // the tape is drawn (planet surfaces) the column starts right of it, past the view window's
    // right edge, so it is drawn with the whole screen's clip.
    const bool moved = surface && altitude_tape;
    const int right_x = moved ? right_column_x(altitude_tape_right(sx(420))) : sx(430);
    // Saved whether or not the column moves, and restored at the end, so the caller gets its clip
    // back either way.
    const G2dClip view_clip = g2d_clip_save();
    if (moved) g2d_clip_full();
    const auto right_text = [&](const char* s, int y, int text_colour) {
        g2d_text_palette(s, right_x, sy(y), 0, 0, static_cast<uint32_t>(text_colour & 0xFF));
    };
    if (c.selected_target) range_closing_text(c.selected_target, right_x, sy(285), 0, right_x, sy(270), 0, colour);
    if (game_log()) {
        right_text(time_scale_text(), 255, colour);
        char buf[32];
        // Two counts shown while the game log is on: the region's object count here, and below it
        // the length of its list of short-lived objects.
        std::snprintf(buf, sizeof buf, "%d", c.region ? c.region->object_count : 0);
        right_text(buf, 240, colour);
        std::snprintf(buf, sizeof buf, "%d", region_short_lived_count(c.region));
        right_text(buf, 225, colour);
        // The player's region is one of the command craft's patrol zones.
        if (!blink_phase() && c.region &&
            in_patrol_zones(c.region->index, &fleet_craft(kSlotCommandCraft)))
            right_text("PZ", 210, 95);
    }
    g2d_clip_restore(view_clip);
}


// The wider the screen, the lower the font number: 1024 pixels or more give 0, 800 to 1023 give 1,
// and 640 gives 2.
int gauge_label_font() {
    const int w = hud_screen_width();
    return w >= 1024 ? 0 : w >= 800 ? 1 : 2;
}

// Index into GaugeLabelRequest, or -1 for a row that has no text form and so shows its bar whether
// hovered or not. Callers must test for -1 before indexing.
int gauge_label_request_of(GaugeRow row) {
    switch (row) {
        case GaugeRow::Nuclear: return kLabelNuclear;
        case GaugeRow::Shield: return kLabelShield;
        case GaugeRow::Hyperdrive: return kLabelHyperdrive;
        case GaugeRow::MainGun: return kLabelMainGun;
        case GaugeRow::Pta: return kLabelPta;
        case GaugeRow::Cloak: return kLabelCloak;
        default: return -1;
    }
}

const char* gauge_row_name(GaugeRow row) {
    // Indexed by the enum value, so the names must stay in the order of GaugeRow; a row added
    // there needs its name at the same place here.
    static const char* const kNames[] = {"nuclear", "solar", "shield", "hull", "system63", "cloak",
                                         "hyperdrive", "held item", "main gun", "equipment", "pta"};
    return kNames[static_cast<int>(row)];
}

// Stacks the rows from layout y 112 downwards with no gaps for rows that are absent. For a command
// ship with shield and hull that puts nuclear at 112, solar at 132, shield at 152 and hull at 172;
// a person's rows are twice as tall.
void gauges_draw(FleetCraftRecord& c) {
    const int row_h = c.is_person ? 40 : 20;
    int y = 112;
    const std::vector<GaugeRow> rows = gauge_rows(c, cloak_device_usable(&c), pod_launch_available(&c));
    // The column's values in the game log, once each time they change.
    if (game_log_level() >= 2) {
        // Kept between frames so that a line is written when a value changes and not on each
        // frame.
        static std::string last;
        std::string text;
        for (GaugeRow row : rows) text += std::string(text.empty() ? "" : ", ") + gauge_row_name(row) + " " + std::to_string(gauge_value(c, row));
        if (text != last) game_log_above(1, "gauge column: %s\n", text.c_str());
        last = text;
    }
    for (GaugeRow row : rows) {
        int r0 = 0, c0 = 0;
        int value = gauge_value(c, row);
        switch (row) {
            case GaugeRow::Nuclear: r0 = 0, c0 = 0; break;
            case GaugeRow::Solar: r0 = 0, c0 = 64; break;
            case GaugeRow::Shield: r0 = 0, c0 = 192; break;
            case GaugeRow::Hull: r0 = 32, c0 = c.is_command_ship ? 0 : 64; break;
            case GaugeRow::System63: r0 = 32, c0 = 64; break;
            case GaugeRow::Cloak: r0 = 32, c0 = 128; break;
            case GaugeRow::Hyperdrive: r0 = 32, c0 = 192; break;
            case GaugeRow::MainGun: r0 = 64, c0 = 0; break;
            case GaugeRow::Pta: r0 = 64, c0 = 64; break;
            // The held item is a picture without bar or label. The continue skips the shared step
            // at the end of the loop, so y has to be advanced here.
            case GaugeRow::HeldItem:
                item_icon_draw(c.held_item, 0, y, 2 * row_h, y + row_h);
                y += row_h;
                continue;
            case GaugeRow::Equipment: {
                // The first three carried item groups in the square left of the bar (two above,
                // one below), each as its first owned item.
                const std::vector<int> icons = person_group_icons(c);
                // A person's row is 40 high, so each small icon is 20 square: the first at (0, y),
                // the second at (20, y), the third at (0, y + 20).
                const int half = row_h / 2;
                for (size_t k = 0; k < icons.size() && k < 3; ++k) {
                    const int x = static_cast<int>(k % 2) * half, top = y + static_cast<int>(k / 2) * half;
                    item_icon_draw(icons[k], x, top, x + half, top + half);
                }
                break;
            }
        }
        // Equipment has drawn its own icons in this square already; its bar is still drawn below
        // like that of other rows.
        if (row != GaugeRow::Equipment)
            cell_draw(3, 0, y, 2 * row_h, y + row_h, r0, r0 + 32, c0, c0 + 64, 0xFFFFFFFF);
        const int request = gauge_label_request_of(row);
        // A request is cleared as it is served, so the text lasts just as long as the flag is set
        // again before each draw. This row has its own branch because its label is made of parts
        // in different colours, laid end to end by moving x on by each part's width.
        if (request >= 0 && GaugeLabelRequest[request] && row == GaugeRow::Pta) {
            GaugeLabelRequest[request] = 0;
            int x = sx(42);
            for (const ColouredText& part : pta_label_parts(c)) {
                g2d_text_palette(part.text.c_str(), x, sy(y + row_h / 2), 1, gauge_label_font(),
                                 static_cast<uint32_t>(part.colour));
                x += g2d_text_width(part.text.c_str());
            }
        } else if (request >= 0 && GaugeLabelRequest[request]) {
            // The hovered gauge shows its text instead of the bar.
            GaugeLabelRequest[request] = 0;
            int colour = 15;
            const std::string text = gauge_label_text(c, row, &colour);
            // The text can be empty, as in the dark half of the cloak timer's blink. The row then
            // shows neither text nor bar, which is what makes the timer flash.
            if (!text.empty()) g2d_text_palette(text.c_str(), sx(42), sy(y + row_h / 2), 1, gauge_label_font(), static_cast<uint32_t>(colour));
        } else if (value >= 0) {
            // gauge_value passes the condition of system 63 through as it is, so the range is
            // enforced here before the bar is drawn.
            value = std::clamp(value, 0, 100);
            g2d_gauge(sx(42), sy(y + 4), sx(42 + 32), sy(y + row_h - 4), value, value, 1, 0);
        }
        y += row_h;
    }
}

void indicators_draw(const FleetCraftRecord& c) {
    static constexpr int kCells[8][3] = {{72, 84, 128}, {72, 84, 160}, {72, 84, 192}, {72, 84, 224},
                                         {104, 116, 0}, {104, 116, 32}, {104, 116, 64}, {104, 116, 96}};
    // Lamps are numbered from 1 in indicator_lamp_tint, hence k + 1. A tint of 0 hides the lamp
    // but keeps its place: x comes from k, so the others don't close up. The eight run from 206 to
    // 430 in steps of 28.
    for (int k = 0; k < 8; ++k) {
        const uint32_t tint = indicator_lamp_tint(c, k + 1);
        if (tint == 0) continue;
        const int x = 206 + 28 * k;
        cell_draw(3, x, 325, x + 28, 337, kCells[k][0], kCells[k][1], kCells[k][2], kCells[k][2] + 32, tint);
    }
}

// A row of the command craft's fighter or shuttle boxes: one box per craft of the asset class in
// columns of four, coloured by the craft's support state and numbered within the group, then the
// hovered class's icon.
void craft_box_row(int row_y, int group, int first_slot) {
    const int n = player_craft_count(group);
    // The boxes and their numbers are drawn outside the textured batch. It must be opened again
    // before returning, since the caller goes on drawing in it and closes it itself at the end.
    g2d_end();
    char number[8];
    for (int i = 0; i < n && i < 16; ++i) {
        const StoreBox b = store_box(i, row_y, 40);
        // Box i stands for slot first_slot + i, so box order is slot order, and the number i + 1
        // agrees with craft_group_number.
        g2d_rect_fill(sx(b.left), sy(b.top), sx(b.right), sy(b.bottom), palette_argb(support_state_colour(first_slot + i), 255), 0);
        std::snprintf(number, sizeof number, "%d", i + 1);
        g2d_text_palette(number, sx(b.column_x + 4), sy(b.top + 4) - 1, 9, 2, 0);
    }
    g2d_begin();
    // A reference, so the fallback is stored: until something else sets the hovered class, the row
    // shows the class of the group's first craft. With no craft in the group it may stay null,
    // which class_icon_draw accepts.
    ClassRecord*& hovered = HoveredCraftClass[group];
    if (!hovered && n > 0) {
        const char* name = group == 0 ? fighter_name(0) : shuttle_name(0);
        if (name) hovered = class_named(name);
    }
    class_icon_draw(sy(row_y), sy(row_y + 40), sx(599), sx(639), hovered);
}

// Builds a stack of 40-high squares at the right edge, from the craft's own icon at 300 upwards;
// what stands above it depends on the kind of craft. The focus and command buttons to its left are
// left out for a person.
void control_column_draw(FleetCraftRecord& c) {
    if (!c.is_person) {
        cell_draw(3, 568, 301, 594, 310, 116, 128, 130, 157, c.hud_focus == 1 ? kYellow : kBlue);
        cell_draw(3, 568, 311, 594, 320, 116, 128, 162, 189, c.hud_focus == 0 ? kYellow : kBlue);
        cell_draw(3, 568, 321, 594, 330, 116, 128, 194, 221, c.hud_focus == 2 ? kYellow : kBlue);
        cell_draw(3, 568, 331, 594, 340, 116, 128, 226, 253, c.is_command_ship ? kYellow : kBlue);
    }
    const auto icon = [&](int row_y) { class_icon_draw(sy(row_y), sy(row_y + 40), sx(599), sx(639), c.class_record); };
    const auto sheet4 = [](int row_y, int r0, int c0) { cell_draw(4, 599, row_y, 639, row_y + 40, r0, r0 + 64, c0, c0 + 64, 0xFFFFFFFF); };
    char number[16];
    std::snprintf(number, sizeof number, " %d ", craft_group_number(c.craft_slot));
    // The rows of a command ship have fixed places. A group that is not expanded leaves its row
    // empty, and the store grid stays at 180.
    if (c.is_command_ship) {
        icon(300);
        if (c.expanded_groups & 0x2) craft_box_row(260, 1, kSlotFirstShuttle);
        if (c.expanded_groups & 0x1) craft_box_row(220, 0, kSlotFirstFighter);
        store_grid_draw(180, 40);
        sheet4(180, 64, 192);
    } else if (c.is_fighter || c.is_vehicle) {
        g2d_text_palette(number, sx(619), sy(300), 266, 0, 87u << 16);
        icon(300);
        if (c.is_vehicle) {
            sheet4(260, 0, 128);
            sheet4(220, 64, 64);
        }
        // A vehicle has two more squares at 260 and 220, so its store grid and the grid's picture
        // move up together from 260 to 180. Both calls must use the same row.
        store_grid_draw(c.is_vehicle ? 180 : 260, 40);
        sheet4(c.is_vehicle ? 180 : 260, 64, 192);
    } else if (c.is_shuttle) {
        g2d_text_palette(number, sx(619), sy(300), 266, 0, 87u << 16);
        icon(300);
        sheet4(260, 0, 128);
        sheet4(220, 64, 64);
        sheet4(180, 0, 64);
        // The other craft it carries shows that craft's class; an empty hold the plain cell.
        const int index = c.craft_slot - kSlotFirstShuttle;
        // 99 stands for an empty hold and is meant to fail the count test on the next line. The
        // range check on index guards the array of shuttles, since the slot is turned into an
        // index by plain subtraction.
        const int carried = gamer && index >= 0 && index < 16 ? gamer->Shuttles[static_cast<size_t>(index)].LoadedVehicle : 99;
        const char* name = carried < player_craft_count(2) ? other_craft_name(carried) : nullptr;
        const ClassRecord* carried_class = name ? class_named(name) : nullptr;
        if (carried_class) class_icon_draw(sy(140), sy(180), sx(599), sx(639), carried_class);
        else sheet4(140, 128, 0);
    } else if (c.is_person) {
        // The carried item groups, one row each from the top row down.
        const std::vector<int> icons = person_group_icons(c);
        for (size_t k = 0; k < icons.size(); ++k) {
            // The first group stands at 300 and each further one 40 higher on the screen: 300,
            // 260, 220 and so on.
            const int row_y = 300 - 40 * static_cast<int>(k);
            item_icon_draw(icons[k], 599, row_y, 639, row_y + 40);
        }
        // The groups in the game log, once each time they change.
        if (game_log_level() >= 2) {
            static std::string last;
            const std::string text = person_groups_text(c);
            if (text != last) game_log_above(1, "person item groups drawn: %s\n", text.c_str());
            last = text;
        }
    }
    if (game_log() && CheatFlag) g2d_text_palette("CHEATS", hud_screen_width() - 1, sy(14), 4, 0, 15);
}

}  // namespace

// Builds the first caption line. State 31 is the outside camera, named by its mode and followed by
// the target and, in brackets, the target's own destination; dest is ignored without a target.
// Other states use the look direction and the player's name, and ignore mode, target and dest. The
// result is empty when neither applies.
std::string cockpit_caption(int state, int mode, const char* player, const char* target, const char* dest) {
    char buf[256];
    std::string out;
    if (state == 31) {
        switch (mode) {
            case 1: out = text_lookup("COCKPIT_VIEW_LOCKED"); break;
            case 2: out = text_lookup("COCKPIT_VIEW_FLOATING"); break;
            case 3: out = text_lookup("COCKPIT_VIEW_STATIC"); break;
            case 4: out = "SPECTATOR VIEW"; break;
            case 5: out = text_lookup("COCKPIT_VIEW_TACTICAL"); break;
            case 6: out = text_lookup("COCKPIT_VIEW_ITACTICAL"); break;
            case 7: out = "THIRD PERSON VIEW"; break;
            default: break;
        }
        if (target) {
            std::snprintf(buf, sizeof buf, " %s %s", text_lookup("COCKPIT_VIEW_OF"), target);
            out += buf;
            if (dest) {
                std::snprintf(buf, sizeof buf, "(%s %s)", text_lookup("COCKPIT_VIEW_TARGET"), dest);
                out += buf;
            }
        }
        return out;
    }
    if (const char* key = caption_key(state)) {
        // snprintf cuts an overlong name to fit the buffer; a null player name becomes an empty
        // one, since %s must not be given null.
        std::snprintf(buf, sizeof buf, "%s: %s", text_lookup(key), player ? player : "");
        out = buf;
    }
    return out;
}

// Gets the compass heading from the rotation matrix by undoing the pitch. The arcsine of m[2][0]
// gives the pitch; dividing m[1][0] and m[0][0] by its cosine leaves the sine and cosine of the
// heading. The result is in whole degrees from 0 to 359.
int orientation_heading_degrees(const Placement& p) {
    const auto& m = p.rot;
    // 1.0 times 2^31 is one more than an int32_t can hold, and converting such a value is
    // undefined, so the product is clamped first.
    const auto fix = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0)); };
    const int32_t a = fixed_asin(fix(2147483648.0 * m[2][0]));
    int32_t c = 0, s = 0;
    fixed_sincos(c, s, static_cast<Angle>(a) << 16);
    // Pointing straight up or down there is no heading to find, and the divisions below would be
    // by zero.
    if (c == 0) return 0;
    const double cosine = c / 1073741824.0;
    // Rounding in the matrix can push the quotient past 1; the clamp keeps it inside the arcsine's
    // domain.
    const double sine = std::clamp(m[1][0] / cosine, -0.999999, 0.999999);
    int32_t h = fixed_asin(fix(2147483648.0 * sine));
    // The arcsine covers just the half circle from -90 to 90 degrees. A negative cosine means the
    // other half, reached by 180 degrees minus h; 32768 is half of the 65536 units in a circle.
    if (m[0][0] / cosine < 0) h = 32768 - h;
    // A degree is about 182 units, so adding 91 rounds to the nearest degree. The mask wraps
    // negative angles: -16384 becomes 49243 after both steps, and 49243 * 360 >> 16 = 270.
    int deg = static_cast<int>((static_cast<uint32_t>(h + 91) & 0xFFFF) * 360 >> 16);
    if (deg >= 360) deg -= 360;
    return deg;
}

// Friendly means of the player's own race. Without a player craft or a selected target the lamp is
// off.
bool target_friendly_lamp() {
    const FleetCraftRecord* c = player_record();
    const RegionObject* t = c ? c->selected_target : nullptr;
    return t && t->race == c->race;
}

bool target_disabled_lamp() {
    const FleetCraftRecord* c = player_record();
    const RegionObject* t = c ? c->selected_target : nullptr;
    return t && t->disabled != 0;
}

bool autopilot_lamp() {
    const FleetCraftRecord* c = player_record();
    return c && (c->autopilot_bits & kAutopilotEngaged) != 0;
}

// True when at least one weapon has both lock state 2 and a target. Locks left in the record while
// the weapons are not armed don't count.
bool weapon_lock_any() {
    const FleetCraftRecord* c = player_record();
    if (!c || !c->weapons_armed) return false;
    for (const WeaponLock& l : c->weapon_locks)
        if (l.state == 2 && l.target) return true;
    return false;
}

// The autopilot outranks the flight assist: with both on, the text is that of the autopilot.
const char* flight_mode_text() {
    const FleetCraftRecord* c = player_record();
    if (!c) return "";
    if (c->autopilot_bits & kAutopilotEngaged) return text_lookup("HUD_FM_AUTO");
    return text_lookup(c->flight_assist ? "HUD_FM_ASSIST" : "HUD_FM_MANUAL");
}

// Decides which rows exist; the order of the pushes is the order on the screen from the top down.
// A shuttle has a hyperdrive row but no main gun, a vehicle the reverse. The two flags come in
// from the caller, so the result depends on nothing but the arguments.
std::vector<GaugeRow> gauge_rows(const FleetCraftRecord& c, bool cloak_usable, bool gun_usable) {
    std::vector<GaugeRow> rows;
    const bool command = c.is_command_ship != 0, person = c.is_person != 0;
    if (command) rows.push_back(GaugeRow::Nuclear), rows.push_back(GaugeRow::Solar);
    if (c.shield_max > 0) rows.push_back(GaugeRow::Shield);
    if (c.hull_max != 0) rows.push_back(GaugeRow::Hull);
    if (command) rows.push_back(GaugeRow::System63);
    if (command && cloak_usable) rows.push_back(GaugeRow::Cloak);
    if (!person && !c.is_vehicle) rows.push_back(GaugeRow::Hyperdrive);
    if (person && c.held_item >= 0) rows.push_back(GaugeRow::HeldItem);
    if (!c.is_shuttle && !person && gun_usable) rows.push_back(GaugeRow::MainGun);
    if (person) rows.push_back(GaugeRow::Equipment);
    if (c.view.stationCount > 0) rows.push_back(GaugeRow::Pta);
    return rows;
}

// The text a hovered gauge shows in place of its bar, with its palette colour stored through
// colour when that is not null. Rows without a text form give an empty string and the default
// colour 79.
std::string gauge_label_text(const FleetCraftRecord& c, GaugeRow row, int* colour) {
    char buf[64] = "";
    // Stock of an item, or 0 without a player record or for a number outside the item table.
    const auto stock = [](int item) { return gamer && item >= 0 && item < kItemCount ? static_cast<int>(gamer->Stock[item]) : 0; };
    int col = 79;
    switch (row) {
        case GaugeRow::Nuclear:
            if (c.reactor_running) {
                std::snprintf(buf, sizeof buf, "PWR:%03d%% RLVL:%5d", gamer ? gamer->NuclearReactorOutput : 0, stock(71));
                col = 10;
            } else {
                std::snprintf(buf, sizeof buf, "PWR:OFF  RLVL:%5d", stock(71));
            }
            break;
        case GaugeRow::Shield: {
            const int32_t full = shield_setting_full(c);
            // 100LL makes the product 64-bit, so a large field level can't overflow. A full value
            // of 0 gives 0 percent and no division.
            const int pct = full ? static_cast<int>(100LL * c.field_level / full) : 0;
            if (c.is_command_ship) std::snprintf(buf, sizeof buf, "PWR:%03d%% PLVL:%5d", pct, stock(67));
            else std::snprintf(buf, sizeof buf, "PWR:%03d%%", pct);
            col = c.field_level != 0 && c.shield > 25 ? 10 : 79;
            break;
        }
        case GaugeRow::Hyperdrive:
            std::snprintf(buf, sizeof buf, "%s", c.engines_running ? "ENGINE: ON" : "ENGINE: OFF");
            col = c.engines_running ? 10 : 79;
            break;
        case GaugeRow::MainGun:
            std::snprintf(buf, sizeof buf, "PWR:%d%%", c.iod_level * 10);
            // Three cases: 79 while the weapons are not armed, 10 when armed with some power, 71
            // when armed at level 0. The level counts in tenths, so 7 shows as 70%.
            col = !c.weapons_armed ? 79 : c.iod_level ? 10 : 71;
            break;
        case GaugeRow::Pta: {
            std::string text;
            for (const ColouredText& part : pta_label_parts(c)) text += part.text, col = part.colour;
            if (colour) *colour = col;
            return text;
        }
        case GaugeRow::Cloak: {
            // Time left in milliseconds: each unit of item 58 in stock is worth 24 seconds while
            // the officers can act and 6 otherwise, on top of the time already running. With 3
            // units, officers and a cloak_time of 5000 that is 77000, shown as 0:01:17.
            const int64_t ms = std::max<int64_t>(
                0, static_cast<int64_t>(stock(58)) * (officers_can_act(&c) ? 24000 : 6000) + c.cloak_time);
            // In the last ten seconds the text is left empty for half of each blink.
            if (ms <= 10000 && !Clock.blink750) break;
            const int64_t s = ms / 1000;
            // While the cloak is on, the colons give way to blanks whenever HudBlink is clear, so
            // they flash as the time runs.
            const char sep = !HudBlink && c.cloak == kCloakOn ? ' ' : ':';
            std::snprintf(buf, sizeof buf, "TIMER %d%c%02d%c%02d ILVL:%5d", static_cast<int>(s / 3600), sep,
                          static_cast<int>(s / 60 % 60), sep, static_cast<int>(s % 60), stock(58));
            break;
        }
        default: break;
    }
    if (colour) *colour = col;
    return buf;
}

// What remains of whole after part is used up, in percent: 250 of 1000 leaves 75. A whole of 0
// counts as full, which callers rely on for a drive or weapon without a recharge time.
int gauge_percent_left(int64_t part, int64_t whole) {
    if (whole == 0) return 100;
    return static_cast<int>(std::clamp<int64_t>(100 - 100 * part / whole, 0, 100));
}

// The length of a row's bar in percent, or -1 for no bar. A missing player record or a zero
// maximum gives 0 where it would otherwise be followed or divided by.
int gauge_value(const FleetCraftRecord& c, GaugeRow row) {
    switch (row) {
        case GaugeRow::Nuclear: return gamer ? std::clamp<int>(gamer->NuclearReactorOutput, 0, 100) : 0;
        case GaugeRow::Solar: return gamer ? std::clamp<int>(gamer->SolarReactorOutput, 0, 100) : 0;
        // The factor makes the bar full a little below a charge of 50000: 49752 already gives 100,
        // and 25000 gives 50.
        case GaugeRow::Shield: return static_cast<int>(std::clamp<int64_t>(1005LL * c.shield_charge / 500000, 0, 100));
        case GaugeRow::Hull: return c.hull_max ? static_cast<int>(std::clamp<int64_t>(100LL * c.hull / c.hull_max, 0, 100)) : 0;
        case GaugeRow::System63: return gamer ? gamer->ShipSystems[63].Condition() : 0;
        // The bar stands for up to 400 seconds, 4000 milliseconds to the percent; a longer time
        // shows as full. Unlike the label it leaves out the stock of item 58.
        case GaugeRow::Cloak: return std::clamp(c.cloak_time / 4000, 0, 100);
        case GaugeRow::Hyperdrive:
            // In a jump the bar runs down the travel; else it fills as the drive recharges.
            if (c.anomaly) return gauge_percent_left(c.anomaly->elapsed, c.anomaly->duration);
            // Without class data the recharge time counts as 0 and the bar shows full.
            return gauge_percent_left(c.jump_countdown, c.object_data ? c.object_data->jump_recharge : 0);
        case GaugeRow::MainGun:
            return c.weapons_armed ? static_cast<int>(std::clamp<int64_t>(100LL * c.weapon_charge / 30000, 0, 100)) : -1;
        case GaugeRow::Pta: return c.weapons_armed && c.pta_setting[0] && c.pta_setting[1] ? pta_charge(c) : -1;
        case GaugeRow::Equipment: return std::clamp(static_cast<int>(100LL * c.air / 60000), 0, 100);
        case GaugeRow::HeldItem: return -1;
    }
    return -1;
}

// The reload time of the turret's weapon, against which pta_charge measures what is left to wait.
// A weapon kind outside the object table gives 0, and such a turret then counts as ready.
int32_t turret_heat_limit(const TurretRecord& t) {
    return t.weapon_kind >= 0 && t.weapon_kind < objects_kind_count()
               ? object_data()[static_cast<size_t>(t.weapon_kind)].reload_time
               : 0;
}

// The average readiness of the turrets. The station count is capped by the turrets really held, so
// the loop stays inside the vector; with none the answer is 100. One ready turret and one halfway
// through its reload give (100 + 50) / 2 = 75.
int pta_charge(const FleetCraftRecord& c) {
    const int n = std::min<int>(c.view.stationCount, static_cast<int>(c.turrets.size()));
    if (n <= 0) return 100;
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        const TurretRecord& t = c.turrets[static_cast<size_t>(i)];
        sum += gauge_percent_left(t.reload, turret_heat_limit(t));
    }
    return sum / n;
}

// The label in coloured pieces: the power level first, then one figure for each of the systems 27,
// 61 and 62 that the player's ship class has. It is empty when the class has none of them.
std::vector<ColouredText> pta_label_parts(const FleetCraftRecord& c) {
    static constexpr int kSystems[3] = {27, 61, 62};
    const AssetClass* a = gamer ? gamer->GetAssetClass() : nullptr;
    bool any = false;
    for (int s : kSystems) any = any || (a && a->HasSystem(s));
    // Past this point both gamer and a are known to be set, since any can't be true without them;
    // the code below uses them unchecked.
    if (!any) return {};
    const int colour = !(c.pta_setting[0] || c.pta_setting[1]) ? 71 : c.weapons_armed ? 10 : 79;
    std::vector<ColouredText> parts;
    char buf[32];
    std::snprintf(buf, sizeof buf, "PWR:%d%%", c.pta_level * 10);
    parts.push_back({buf, colour});
    for (int k = 0; k < 3; ++k) {
        if (!a->HasSystem(kSystems[k])) continue;
        // Condition scaled by the system's power setting, where 5 leaves it unchanged: a condition
        // of 80 at power 3 gives 240 / 5 = 48. Consumers 10, 11 and 12 belong to the three systems
        // in table order.
        const int value = gamer->ShipSystems[static_cast<size_t>(kSystems[k])].Condition() * gamer->GetConsumerPower(10 + k) / 5;
        std::snprintf(buf, sizeof buf, " %03d ", value);
        int col = colour;
        // Figures below 25 take colour 79 and those below 75 take 14. With both settings off every
        // part keeps 71, whatever its value.
        if (colour != 71) col = value < 25 ? 79 : value < 75 ? 14 : colour;
        parts.push_back({buf, col});
    }
    return parts;
}

// One item per group that holds something: the group's first. Empty groups are skipped, so a
// position in the result is not a group number.
std::vector<int> person_group_icons(const FleetCraftRecord& person) {
    std::vector<int> icons;
    if (!person.item_manager) return icons;
    for (const ItemGroupTally& g : person.item_manager->Groups())
        if (g.count > 0) icons.push_back(g.first);
    return icons;
}

// Unlike person_group_icons this lists empty groups too, so the log shows a group running out.
std::string person_groups_text(const FleetCraftRecord& person) {
    static const char* const kNames[kItemGroups] = {"1hw", "2hw", "grenades", "equipment"};
    std::string text;
    if (!person.item_manager) return text;
    const auto groups = person.item_manager->Groups();
    for (int g = 0; g < kItemGroups; ++g) {
        const ItemGroupTally& t = groups[static_cast<size_t>(g)];
        text += (g ? ", " : "") + std::string(kNames[g]) + " " + std::to_string(t.count);
        if (t.count > 0) text += " (item " + std::to_string(t.first) + ")";
    }
    return text;
}

// The craft's number within its group, counted from 1; the last shuttle slot, for instance, gives
// the number of shuttle slots. A slot outside the three groups is returned unchanged.
int craft_group_number(int slot) {
    if (slot >= kSlotFirstFighter && slot <= kSlotLastFighter) return slot - kSlotFirstFighter + 1;
    if (slot >= kSlotFirstShuttle && slot <= kSlotLastShuttle) return slot - kSlotFirstShuttle + 1;
    if (slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle) return slot - kSlotFirstVehicle + 1;
    return slot;
}

// Counts by walking the list, so the cost grows with its length. A null region gives 0.
int region_short_lived_count(const RegionRecord* region) {
    int n = 0;
    for (const RegionObject* o = region ? region->transients : nullptr; o; o = o->next) ++n;
    return n;
}

// The tint of lamps 1 to 8, or 0 for a lamp that is not shown. The first four are decided before
// the test for a person and so appear on foot as well; the others belong to craft.
uint32_t indicator_lamp_tint(const FleetCraftRecord& c, int lamp) {
    switch (lamp) {
        case 1: return c.alarm ? kRed : kGreen;
        case 2:
            // While the HUD blinks the lamp shows the ship's alert condition.
            if (!HudBlink) return kGreen;
            if (gamer && gamer->ShipCondition == SHIP_GREEN) return kGreen;
            if (gamer && gamer->ShipCondition == SHIP_YELLOW) return kFullYellow;
            return kBlue;
        case 3: return target_friendly_lamp() ? kYellow : kBlue;
        case 4: return target_disabled_lamp() ? kYellow : kBlue;
        default: break;
    }
    if (c.is_person) return 0;
    switch (lamp) {
        case 5: return kBlue;
        case 6:
            // Hidden unless the weapons are ready; then it flashes yellow while the kStateEmd bit
            // is set and is steady blue otherwise.
            if (!object_weapons_ready(&c)) return 0;
            return (c.state_bits & kStateEmd) && !blink_phase() ? kYellow : kBlue;
        case 7: return c.is_command_ship || c.is_shuttle ? (c.tow_target ? kYellow : kBlue) : 0;
        case 8: {
            const bool ai = (c.autopilot_bits & kAutopilotReviews) != 0;
            // Blue when the autopilot is off, green when it is engaged, and yellow when it is
            // engaged with the kAutopilotReviews bit set as well.
            return autopilot_lamp() ? (ai ? kYellow : kGreen) : kBlue;
        }
        default: return 0;
    }
}

// Draws the icon named by class attribute 23, a pair of sheet number and cell. The edges are
// screen pixels in the order top, bottom, left, right. A null class, a missing attribute or a
// value of another form draws nothing.
void class_icon_draw(int top, int bottom, int left, int right, const ClassRecord* c) {
    const ClassAttribute* a = c ? c->FindAttribute(23) : nullptr;
    if (!a || !a->value) return;
    const AttributeValue& v = *a->value;
    int sheet = 0, cell = 0;
    // The pair can be stored in two ways, as a list of shorts or as a list of separate values; the
    // size and null tests come before each read.
    if (v.kind == kAttrShortList && v.shorts.size() >= 2) {
        sheet = v.shorts[0], cell = v.shorts[1];
    } else if ((v.kind == kAttrList || v.kind == kAttrStructure) && v.elements.size() >= 2 && v.elements[0] &&
               v.elements[1]) {
        sheet = v.elements[0]->number, cell = v.elements[1]->number;
    } else {
        return;
    }
    // The pair comes from class data, so it is checked before use: a sheet has 16 cells in four
    // rows. Cell 6 starts at column 128, row 64.
    if (sheet < 1 || sheet > 99 || cell < 0 || cell > 15) return;
    Bitmap* b = hud_icon_sheet(sheet);
    if (!b) return;
    const int u = (cell % 4) * 64, w = (cell / 4) * 64;
    g2d_quad_textured(top, bottom, left, right, b, w, w + 63, u, u + 63, 3, 0xFFFFFFFFu);
}

// Draws the whole HUD for the player's craft or person. The steps depend on one another through
// the clip, the open batch and the text shadow, so check all three when moving a call. The region
// argument is not used; the craft's own region is.
void cockpit_hud_draw(Placement& camera, RegionRecord*) {
    if (HideCockpit) return;
    FleetCraftRecord* c = player_record();
    if (!c) return;
    g2d_begin();
    // This draw changes game state: a person's autopilot bits are cleared on each frame the HUD is
    // shown.
    if (c->is_person) c->autopilot_bits = 0;
    if (!c->is_person) {
        // The view window in screen pixels. It has to be set before centre_draw, which reads it
        // for the target marker, and before the clip is restored from it below.
        HudViewClip = SavedClip{sx(190), sx(450), sy(110), sy(325)};
        g2d_clip_full();
    }
    if (!c->is_person || game_log()) mfds_draw(*c, camera);
    // The hot spots: their hover feedback lies over the displays and under the panels.
    g2d_clip_full();
    hud_hotspots();
    // A person's view has no view window: its instruments (the heading tape at the top) keep the
    // whole screen, not the window a craft's HUD left behind.
    if (c->is_person) g2d_clip_full();
    else g2d_clip_restore(&HudViewClip);
    const int colour = hud_colour_index();
    // The centre works the other way round from the two side panels: bit 0x4 of panel_display
    // hides it, while bits 0x2 and 0x1 show theirs. In all three cases the matching panel_popout
    // bit shows the panel regardless.
    const bool centre = (c->panel_display & 0x4) == 0 || (c->panel_popout & 0x4) != 0;
    // Over a planet's pale sky the texts outside the displays get a dark shadow.
    const bool shadow = g2d_text_shadow(c->region && c->region->surface != 0);
    if (centre) centre_draw(*c, camera);
    g2d_clip_full();
    if ((c->panel_display & 0x2) || (c->panel_popout & 0x2)) gauges_draw(*c);
    const int loc_y = c->is_person ? 317 : 302;
    text_at("LOC", 1, loc_y, 1, colour);
    text_at(name_strip_z(c->region ? c->region->name : nullptr), 34, loc_y, 1, colour);
    text_at(game_date_text(), 1, loc_y + 15, 1, colour);
    if (centre) indicators_draw(*c);
    if ((c->panel_display & 0x1) || (c->panel_popout & 0x1)) control_column_draw(*c);
    // The batch is closed before the portrait and the crew messages, which are drawn after it and
    // over the rest.
    g2d_end();
    g2d_clip_full();
    if (c->is_person) crew_portrait_draw(0, 0);
    g2d_text_shadow(shadow);
    crew_messages_overlay();
}

// The view from a turret station: hot spots, the turret's own HUD, then three lamps. The clip is
// opened to the full screen again after each call that may have narrowed it.
void station_panel_draw(Placement& camera) {
    FleetCraftRecord* c = player_record();
    g2d_clip_full();
    if (!c) return;
    hud_hotspots();
    g2d_clip_full();
    turret_view_hud(camera, c->view.turret_station);
    g2d_clip_full();
    // The station shown, in the game log on the first frame of each station's view (the frame
    // before drew another view or another station).
    if (game_log_level() >= 2) {
        static int last = -1;
        if (c->view.turret_station != last || DrawnViewState != 33) game_log_above(1, "station panel drawn: station %d of %d\n", c->view.turret_station, c->view.stationCount);
        last = c->view.turret_station;
    }
    const uint32_t lit = palette_argb(79, 255), dark = palette_argb(213, 255);
    // The first lamp is steady. The second and third blink on different flags, so they need not
    // flash together.
    const bool on[3] = {c->station_lamps[0] != 0, c->station_lamps[1] && !blink_phase(), HudBlink && c->station_lamps[2]};
    static constexpr int kX[3][2] = {{283, 297}, {313, 326}, {344, 357}};
    for (int i = 0; i < 3; ++i)
        g2d_rect_fill(sx(kX[i][0]), sy(376), sx(kX[i][1]), sy(382), on[i] ? lit : dark, 0);
    crew_messages_overlay();
}

// Entry point of the overlay. State 0 is the cockpit, where the roster window can take the HUD's
// place; states 6, 12, 18 and 24 show the HUD as well, and 33 is a turret station. Other states
// get the caption lines. value is handed back unchanged on every path.
int cockpit_overlay_draw(RegionRecord* region, Placement& camera, int value) {
    g2d_clip_full();
    const int state = ViewState;
    if (state == 0) {
        if (RosterWindowFlag) roster_window();
        else cockpit_hud_draw(camera, region);
        return value;
    }
    if (state == 6 || state == 12 || state == 18 || state == 24) {
        cockpit_hud_draw(camera, region);
        return value;
    }
    if (state == 33) {
        station_panel_draw(camera);
        return value;
    }
    DynamicObject* pc = flight_player_craft();
    // A view target need not be a dynamic object; then it has no destination and the caption names
    // the target alone.
    DynamicObject* target = ViewTarget ? ViewTarget->as_dynamic() : nullptr;
    DynamicObject* dest = target ? object_destination(target) : nullptr;
    const std::string caption = cockpit_caption(state, ExternalCameraMode, pc ? object_name_long(pc) : "",
                                                ViewTarget ? object_name_long(ViewTarget) : nullptr,
                                                dest && dest != target ? object_name_long(dest) : nullptr);
    // The two caption lines stand at 456 and 468 of 480, moved up together when the second would
    // run into the window's last two rows (a line of font 0 is taller than the 12 below it at 480
    // rows).
    const int lift = std::max(0, sy(468) + g2d_text_height(0) + 2 - hud_screen_height());
    if (!caption.empty()) g2d_text_palette(caption.c_str(), 1, sy(456) - lift, 0, 0, 15);
    if (ViewTarget) {
        char buf[256];
        const RegionRecord* r = ViewTarget->region;
        std::snprintf(buf, sizeof buf, "%s: %03d %s:%s", text_lookup("HEADING"), orientation_heading_degrees(ViewTarget->placement),
                      text_lookup("REGION"), region_shown_name(r).c_str());
        std::string line = buf;
        if (r && r->surface != 0) {
            // The factor turns feet into metres, so a height of 1000 prints as 304.800000.
            std::snprintf(buf, sizeof buf, " %s: %f MSL", text_lookup("ALTITUDE"), ViewTarget->position.z * 0.3048);
            line += buf;
        }
        g2d_text_palette(line.c_str(), 1, sy(468) - lift, 0, 0, 15);
    }
    crew_messages_overlay();
    return value;
}
