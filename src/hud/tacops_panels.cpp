// The tactical map's 2D layer: message band, OTS countdown, right column, command panel, target
// camera and hover list; the command predicate and the asset labels.
#include "hud/tacops_panels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "controls/controls.h"
#include "player/craft_stores.h"
#include "controls/crew_messages.h"
#include "player/crew_stations.h"
#include "controls/info.h"
#include "controls/menu_text.h"
#include "controls/menu_utils.h"
#include "controls/popup_menu.h"
#include "core/frame_clock.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "gfx/GfxD3D.h"
#include "hud/animate.h"
#include "hud/cockpit.h"
#include "hud/g2d.h"
#include "hud/hud_cvd.h"
#include "hud/hud_host.h"
#include "hud/hud_hotspots.h"
#include "hud/hud_layout.h"
#include "hud/hud_panel.h"
#include "controls/roster_window.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/hsd_menus.h"
#include "controls/object_lists.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "controls/commlink_menus.h"
#include "world/objects.h"
#include "world/anomaly.h"
#include "hud/hud_world.h"
#include "hud/symbology.h"
#include "hud/tacops.h"
#include "hud/view.h"
#include "player/crew_access.h"
#include "player/player.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "sound/zqsound.h"
#include "terrain/pte.h"
#include "player/datatables.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/world_events.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/target_list.h"

// Draws the flat layer over the tactical map once per frame and decides which commands can be
// used. tacops_panels_draw sets the order: OTS clock, right column, hot spots, command panel,
// camera, then the hover list when nothing else claims the mouse. The parts share the TacOps
// globals instead of passing state: the OTS tick writes this text and panel row 28 shows it later
// in the same frame. Row numbers double as command ids, so tacops_panel_row asks
// tacops_command_enabled for its colours. That query can itself change TacOpsCraftSlot.
std::string TacOpsLaunchText;

namespace {

// Positions are written for a 640 x 480 screen and scaled here, each axis on its own. At 1280
// pixels wide, sx(8) is 16. Where a shape must keep its proportions on a wide screen, the code
// below uses sy for widths too.
int sx(int v) { return muldiv_saturate(v, hud_screen_width(), 640); }
int sy(int v) { return muldiv_saturate(v, hud_screen_height(), 480); }

FleetCraftRecord* player_craft_record() { return fleet_record(flight_player_craft()); }

bool surface_shown() { return TacOpsRegion && TacOpsRegion->surface != 0; }

bool command_craft_jumping() { return fleet_craft(kSlotCommandCraft).order == kOrderJump; }

// Task and duty must both match for a crew member to count as waiting in the transporter.
constexpr int kTransporterTask = 5, kTransporterDuty = 841;
constexpr uint32_t kRightColumnBacking = 0xB0101018u;  // the portrait places' translucent dark

// Crew members waiting in the transporter.
int transporter_crew() {
    int n = 0;
    // The upper bound is inclusive, so 237 crew indices are checked.
    for (int i = 0; i <= 236; ++i)
        if (crew_task(i) == kTransporterTask && crew_duty(i) == kTransporterDuty) ++n;
    return n;
}

// Cargo loaded for transport: the sum of amount x the item's value.
long long transporter_cargo() {
    if (!gamer) return 0;
    long long sum = 0;
    for (int item = 0; item < kItemCount; ++item) {
        const int amount = gamer->GetCargoHoldAmount(item);
        // The product is widened before multiplying so that large holds do not overflow int. The
        // item's value is read as unsigned 16 bit, so one above 32767 does not turn negative and
        // lower the sum.
        if (amount) sum += static_cast<long long>(amount) * static_cast<uint16_t>(item_displacement(item));
    }
    return sum;
}

bool cargo_loaded() {
    if (!gamer) return false;
    for (int item = 0; item < kItemCount; ++item)
        if (gamer->GetCargoHoldAmount(item) != 0) return true;
    return false;
}

// Waiting crew count only for the commander, while loaded cargo counts for everyone. Commands 29
// and 32 and the colour of row 29 all rest on this test.
bool something_to_transport() { return (tacops_commander() && transporter_crew() > 0) || cargo_loaded(); }

// Gives null when the selected slot has no queue, including the -1 that stands for no craft, so
// the table is never indexed out of range.
OrderQueue* slot_queue() {
    return TacOpsCraftSlot >= 0 && TacOpsCraftSlot < kOrderQueueCount ? order_queue_table() + TacOpsCraftSlot : nullptr;
}

// A personnel object of the player's crew in the map's region.
bool crew_on_foot_in_region() {
    if (!TacOpsRegion) return false;
    // Walks the region's linked object list and stops at the first match, so the cost grows with
    // the number of objects ahead of it.
    for (RegionObject* o = TacOpsRegion->objects; o; o = o->next) {
        const DynamicObject* d = o->as_dynamic();
        if (tacops_is_personnel(d)) return true;
    }
    return false;
}

// Rows count from 1 and the table from 0, so row 1 is entry 0. There is no range check here: the
// caller must have ruled out row 0 and rows past the end.
const HudLayoutEntry& panel_row(int row) { return hud_layout_table(kHudTableTacOps)[row - 1]; }

// Colour 90 marks a usable command and the caller picks the dimmed one. Asking has the side effect
// of tacops_command_enabled: for a player who is not the commander it resets TacOpsCraftSlot.
int enabled_colour(int row, int off) { return tacops_command_enabled(row) ? 90 : off; }

const char* mission_key(int mission) {
    static const char* const keys[7] = {"HUD_STRIKE", "HUD_INTERCEPT", "HUD_PATROL", "HUD_SAD",
                                        "HUD_ESCORT", "HUD_CAP", "HUD_SEAD"};
    // Anything outside 0..6 falls back to HUD_DEF, including the -1 that row 18 passes when there
    // is no gamer.
    return mission >= 0 && mission < 7 ? keys[mission] : "HUD_DEF";
}

// Crew aboard a craft slot 1..48: pilot and copilot of a fighter (255 = none), the 20 seats of a
// shuttle, the 4 of another craft.
int crew_in_craft(int slot) {
    if (!gamer) return 0;
    if (slot >= kSlotFirstFighter && slot <= kSlotLastFighter) {
        const int f = slot - kSlotFirstFighter;
        // For fighter seats 253 and 254 count as empty as well as 255, whereas the shuttle and
        // vehicle seats below treat 255 alone as empty.
        return (gamer->FindFcPilot(f) < 253 ? 1 : 0) + (gamer->FindFcCopilot(f) < 253 ? 1 : 0);
    }
    int n = 0;
    if (slot >= kSlotFirstShuttle && slot <= kSlotLastShuttle) {
        for (int k = 0; k < 20; ++k)
            if (gamer->FindShuttleCrew(slot - kSlotFirstShuttle, k) != 255) ++n;
    } else if (slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle) {
        for (int k = 0; k < 4; ++k)
            if (gamer->FindAtvCrew(slot - kSlotFirstVehicle, k) != 255) ++n;
    }
    // Slot 0 and slots outside the three ranges match no branch and give 0.
    return n;
}

void outline(int x0, int y0, int x1, int y1) {
    constexpr uint32_t kAmber = 0xFFFFC000u;
    g2d_line_rgb(x0, y0, x1, y0, kAmber, 0);
    g2d_line_rgb(x1, y0, x1, y1, kAmber, 0);
    g2d_line_rgb(x1, y1, x0, y1, kAmber, 0);
    g2d_line_rgb(x0, y1, x0, y0, kAmber, 0);
}

// Called between the parts of the layer, so that the text of one part is out before the next part
// draws over it. Without a renderer it does nothing.
void flush_text() {
    if (GfxD3D* r = hud_renderer()) r->FlushText();
}

}  // namespace

// The right column's text lines, bottom up from row 458 of 480.
void right_column_texts(const FleetCraftRecord& craft) {
    const int x = hud_screen_width() - sx(8);
    int y = sy(458);
    const uint32_t colour = static_cast<uint32_t>(hud_scheme_colour(craft.hud_scheme));
    // Lines stack upward one font height apart (the font is taller than 12 pixels), each on a dark
    // backing so that it reads over a bright planet or the grid.
    const int step = g2d_font_slot(0).height;
    // A line that reaches up into the rows of the column's buttons and pictures (from row 400 up)
    // ends left of them instead of running under them.
    const int column_left = std::min(sx(596), hud_screen_width() - 1 - sy(40)) - sx(4);
    // Draws one line and moves y up for the next, so the order of the calls is the order from
    // bottom to top. It returns the right edge actually used, which the tracking log needs.
    auto line = [&](const char* text, uint32_t c) {
        const int h = g2d_text_height(0);
        // The test uses the top of the backing, not the middle of the text. At 480 rows with a 14
        // pixel font, a line centred on row 408 has its top at 400 and is already shortened.
        const int right = y - h / 2 - 1 <= sy(400) ? std::min(x, column_left) : x;
        if (*text) {
            const int w = g2d_text_width(text, 0);
            g2d_rect_fill(right - w - 2, y - h / 2 - 1, right + 2, y + h / 2 + 1, kRightColumnBacking, 1);
        }
        g2d_text_palette(text, right, y, 5, 0, c);
        // An empty text draws no backing but still takes up its row, so the lines above it keep
        // their places.
        y -= step;
        return right;
    };
    const bool surface = surface_shown();
    std::string date = game_date_text();
    // The planet's time is appended to the end of the string, so it lands in the time line below
    // and leaves the first ten characters alone.
    if (surface) date += "( " + planet_time_text(TacOpsRegion) + " )";
    // Characters from 11 on form the bottom line and the first ten the line above it; the
    // separator at 10 is dropped. The length test keeps the pointer inside a short string.
    line(date.size() > 11 ? date.c_str() + 11 : "", colour);
    line(date.substr(0, 10).c_str(), colour);
    char text[256];
    std::string location;
    if (surface) {
        const PhysicalPlanet* planet = TacOpsPlanet;
        if (TacOpsSurfaceZoom && game_log_level() != 0 && planet && TacOpsPickedZone >= 0 &&
            TacOpsPickedZone < static_cast<int>(planet->zones.size())) {
            const MapZone& z = planet->zones[static_cast<size_t>(TacOpsPickedZone)];
            // Half the side of the map in metres, with zones 204000 m wide and the origin at the
            // centre. World x falls as the zone's y grows, and world y rises with its x. For size
            // 4 and zone (1, 1), l is 408000, zx is 204000 and zy is -204000, so a cursor at
            // (200000, -200000) reads X 4 km, Y 4 km from that corner.
            const double l = planet->size * 204000.0 / 2;
            const double zx = l - z.y * 204000.0, zy = z.x * 204000.0 - l;
            std::snprintf(text, sizeof text, "X %fkm,Y %fkm", (zx - TacOpsCursorPoint.x) * 0.001,
                          (TacOpsCursorPoint.y - zy) * 0.001);
        } else {
            // Negative x is south and positive y is east, both cut to whole kilometres. A cursor
            // at (-12500, 3200) gives SOUTH 00000012 and EAST 00000003. A value that cuts to 0
            // reads as north or west.
            const long a = static_cast<long>(-TacOpsCursorPoint.x * 0.001), b = static_cast<long>(TacOpsCursorPoint.y * 0.001);
            // Each label ("SOUTH: ") before its distance in km, as the labels read.
            std::snprintf(text, sizeof text, "%s%08ld %s%08ld ", text_lookup(a > 0 ? "HUD_L_SOUTH" : "HUD_L_NORTH"),
                          a > 0 ? a : -a, text_lookup(b > 0 ? "HUD_L_EAST" : "HUD_L_WEST"), b > 0 ? b : -b);
        }
        location = text;
    }
    // A region without a name leaves the part after the colon empty. In space the location holds
    // nothing else; on a surface this follows the coordinates on the same line.
    std::snprintf(text, sizeof text, "LOCATION:%s", TacOpsRegion && TacOpsRegion->name ? name_strip_z(TacOpsRegion->name) : "");
    location += text;
    const int location_y = y;
    line(location.c_str(), colour);
    const int caption_y = y;
    line(TacOpsCaption.c_str(), 15);
    // At log level 2 the caption and the rows of the first lines, whenever they change.
    if (game_log_level() >= 2) {
        static std::string last;
        char report[320];
        // The date is the second line drawn, hence one step above the start row. The other rows
        // were saved before their calls because line() moves y.
        std::snprintf(report, sizeof report, "tacops right column: date at %d, location at %d, caption at %d: %s\n", sy(458) - step,
                      location_y, caption_y, TacOpsCaption.c_str());
        if (last != report) {
            last = report;
            game_log_printf("%s", report);
        }
    }
    if (TacOpsTracked) {
        std::snprintf(text, sizeof text, "%s:%s", text_lookup("TACOPS_TRACKING"), object_name_long(TacOpsTracked));
        // Must be worked out before the call to line(), which moves y on to the next row.
        const int top = y - g2d_text_height(0) / 2 - 1;
        const int right = line(text, 15);
        if (game_log_level() >= 2) {
            static std::string last;
            char report[320];
            std::snprintf(report, sizeof report, "tacops tracking line: x %d..%d from row %d: %s\n",
                          right - g2d_text_width(text, 0), right, top, text);
            if (last != report) {
                last = report;
                game_log_printf("%s", report);
            }
        }
    }
    // Shown in one half of the blink cycle only. Being the topmost line, it can come and go
    // without shifting the others.
    if (craft.tacscan_mode == 3 && !hud_blink_phase()) line("SUL", 15);
}

namespace {

// One group of craft boxes: up to 4 columns from the right and 4 rows, numbered from 1.
void group_boxes(int x, int y, int w, int count, int (*colour)(int k)) {
    // Adds one unit of space after each eight boxes, so the rows read as blocks of eight.
    int gap = 0;
    for (int k = 0; k < count; ++k) {
        if (k == 8 || k == 16) ++gap;
        const int col = k % 4, row = k / 4 % 4;
        // With w = 40 and the origin at (575, 360), box 6 (k = 5) is in column 1, row 1 and lands
        // at (562, 350). Box 10 (k = 9) is in column 1, row 2, past the first gap, and lands at
        // (561, 340).
        const int bx = x - col * w / 3 - gap, by = y - row * w / 4;
        const int size = w / 5;
        // Keeps the palette's red, green and blue and replaces its alpha with C0, about three
        // quarters opaque.
        const uint32_t argb = (palette_argb(colour(k)) & 0x00FFFFFFu) | 0xC0000000u;
        g2d_rect_fill(sx(bx), sy(by), sx(bx + size), sy(by + size), argb, 0);
        char number[8];
        std::snprintf(number, sizeof number, "%d", k + 1);
        g2d_text_palette(number, sx(bx + 4), sy(by + 4), 9, 2, 0);
    }
}

// States 0 and 1 have fixed colours. In any other state, a probe whose destination is something
// other than itself shows 14; one that is its own destination, or has no dynamic object, shows 15.
// The const_cast is there because destination() is not a const method.
int probe_colour(int k) {
    const ProbeSlot& s = fleet_craft(kSlotCommandCraft).probe_slots[static_cast<size_t>(k)];
    if (s.state == 0) return 4;
    if (s.state == 1) return 10;
    const DynamicObject* d = s.probe ? s.probe->as_dynamic() : nullptr;
    return d && const_cast<DynamicObject*>(d)->destination() != s.probe ? 14 : 15;
}
int other_colour(int k) { return support_state_colour(kSlotFirstVehicle + k); }
int shuttle_colour(int k) { return support_state_colour(kSlotFirstShuttle + k); }
int fighter_colour(int k) { return support_state_colour(kSlotFirstFighter + k); }

void right_column_boxes(const FleetCraftRecord& craft) {
    constexpr int w = 40;
    const int x = 640 - 65;
    int y = 360;
    struct Group {
        uint8_t bit;
        int count;
        int (*colour)(int);
    };
    const Group groups[4] = {{kExpandProbes, kProbeSlots, probe_colour},
                             {kExpandOtherCraft, player_craft_count(2), other_colour},
                             {kExpandShuttles, player_craft_count(1), shuttle_colour},
                             {kExpandFighters, player_craft_count(0), fighter_colour}};
    for (const Group& g : groups) {
        // Capped at 16 because group_boxes has four rows of four: a seventeenth box would wrap
        // round to the bottom row again.
        if (craft.expanded_groups & g.bit) group_boxes(x, y, w, std::min(g.count, 16), g.colour);
        // The step is taken for collapsed groups too, so each group keeps its own band: probes
        // from row 360, other craft from 320, shuttles from 280 and fighters from 240.
        y -= w;
    }
}

void right_column_art(const FleetCraftRecord&) {
    const int w = hud_screen_width();
    // The width is taken from sy(40), the same scale as the height, so the pictures keep their
    // shape on a wide screen. The class icon is drawn over the same rectangle and must come after
    // this backing.
    if (Bitmap* icons4 = hud_icon_sheet(4))
        g2d_quad_textured(sy(360), sy(400), w - 1 - sy(40), w - 1, icons4, 64, 128, 128, 192, 3, 0xFFFFFFFFu);
    class_icon_draw(sy(360), sy(400), w - 1 - sy(40), w - 1, fleet_craft(kSlotCommandCraft).class_record);
    static constexpr int kTiles[4][4] = {{192, 224, 128, 192}, {192, 224, 192, 256}, {192, 224, 64, 128}, {224, 256, 0, 64}};
    if (Bitmap* icons3 = hud_icon_sheet(3))
        for (int i = 0; i < 4; ++i) {
            // The tiles are 32 rows high at a pitch of 40, which leaves 8 rows between them: tops
            // at 320, 280, 240 and 200.
            const int top = 320 - 40 * i;
            g2d_quad_textured(sy(top), sy(top + 32), w - 1 - sy(40), w - 1, icons3, kTiles[i][0], kTiles[i][1], kTiles[i][2],
                              kTiles[i][3], 3, 0xFFFFFFFFu);
        }
}

}  // namespace

// ---- Predicates ----

bool tacops_commander() { return gamer && gamer->Career == 0 && fleet_craft(kSlotCommandCraft).region != nullptr; }

bool tacops_slot_valid() { return TacOpsCraftSlot >= 0; }

// Slot 0, the command craft, never counts as launched. Fighters and shuttles need crew and the
// status CRAFT_READY, while a vehicle needs crew alone and so does not depend on gamer. The range
// check comes first because the slot indexes CraftCrewCount.
bool tacops_slot_launched(int slot) {
    if (slot < 1 || slot > kSlotLastVehicle) return false;
    const bool crewed = CraftCrewCount[static_cast<size_t>(slot)] > 0;
    if (slot >= kSlotFirstVehicle) return crewed;
    if (!crewed || !gamer) return false;
    const int status = slot <= kSlotLastFighter ? gamer->FlightCraft[static_cast<size_t>(slot - kSlotFirstFighter)].Status
                                                : gamer->Shuttles[static_cast<size_t>(slot - kSlotFirstShuttle)].Status;
    return status == CRAFT_READY;
}

bool tacops_transporter_usable() {
    const FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    const DynamicObject* pc = flight_player_craft();
    // The command craft must be in the region directly above the surface shown, and the player's
    // own craft must be fully uncloaked.
    return surface_shown() && cc.region && TacOpsRegion->parent == cc.region && pc && pc->cloak == kCloakOff;
}

bool tacops_command_enabled(int id) {
    const bool commander = tacops_commander();
    if (!commander) {
        const DynamicObject* pc = flight_player_craft();
        // Anyone but the commander is tied to their own craft, so merely asking about a command
        // overwrites the selected slot, with -1 when there is no craft. The slot is therefore read
        // after this step.
        TacOpsCraftSlot = pc ? pc->craft_slot : -1;
    }
    const int slot = TacOpsCraftSlot;
    switch (id) {
        // These test the career alone. Unlike tacops_commander, they stay enabled when the command
        // craft is in no region.
        case 5: case 7: case 8: case 9: case 12: case 13: return gamer && gamer->Career == 0;
        case 11: {
            const FleetCraftRecord* c = player_craft_record();
            // A missing record leaves the command enabled; it is off only for a player whose craft
            // is a person.
            return !(c && c->is_person);
        }
        case 17: return commander;
        case 18: case 19: return slot >= 0 && slot <= kSlotLastVehicle && tacops_slot_launched(slot);
        // These act on existing orders, so the queue needs at least one entry; adding, just below,
        // needs a free one instead.
        case 20: case 22: case 23: case 24: case 25: return tacops_slot_valid() && order_queue_count(slot_queue()) >= 1;
        case 21: return tacops_slot_valid() && order_queue_count(slot_queue()) < kOrderQueueEntries;
        case 26: return surface_shown() && commander;
        case 27: return special_weapon_slot >= 0 && surface_shown() && commander;
        // Step 2 is set by tacops_ots_tick when the countdown has run out, so launching stays
        // disabled until then.
        case 28: return TacOpsOtsStep == 2 && special_weapon_slot >= 0 && surface_shown() && commander;
        case 29: return something_to_transport() && tacops_transporter_usable();
        case 32:
            return !command_craft_jumping() && something_to_transport() && tacops_transporter_usable() &&
                   TacOpsTransporterStep == 1 && TacOpsPickMode != 2;
        // Evacuating needs crew on foot in the region shown rather than a load to send, so
        // something_to_transport is not asked.
        case 33: return !command_craft_jumping() && TacOpsPickMode != 2 && crew_on_foot_in_region() && tacops_transporter_usable();
        default: return true;
    }
}

// ---- Target camera ----

void tacops_camera_rect(int& left, int& right, int& top, int& bottom) {
    // An open menu moves the panel right to clear the button column. At 640 x 480 it spans x
    // 1..195 when closed and 63..257 when open, with rows 340..463 in both cases.
    const int a = TacOpsMenuState != 0 ? 62 : 0;
    left = sx(a + 1), right = sx(a + 195);
    top = hud_screen_height() - sy(140), bottom = hud_screen_height() - sy(17);
}

bool tacops_video_panel_contains(int x, int y) {
    // A hidden panel contains no point, so the map keeps its mouse input there. The edges count as
    // inside.
    if (!(TacopsDisplay & 0x080)) return false;
    int l, r, t, b;
    tacops_camera_rect(l, r, t, b);
    return x >= l && x <= r && y >= t && y <= b;
}

bool tacops_mouse_in_camera() { return tacops_video_panel_contains(MouseX, MouseY); }

TacopsMapArea tacops_map_area() {
    // Clear of the hot-spot table's buttons: the left column (x 1..61) and the bottom bar (from
    // row 466), the right column with its slot boxes (from x 546) and the commlink strip (rows
    // 0..12).
    TacopsMapArea a{sx(64), sy(13), sx(545), sy(465)};
    if (TacopsDisplay & 0x080) {
        // The target-camera panel at the bottom left: the larger of the parts above and right of it.
        int l, r, t, b;
        tacops_camera_rect(l, r, t, b);
        // Compares the two areas left by the panel. At 640 x 480 with the menu closed, above is
        // 481 x 326 = 156806 and beside is 349 x 452 = 157748, so the map starts at x 196. With
        // the menu open, beside drops to 287 x 452 = 129724 and the map instead ends at row 339.
        const int64_t above = int64_t{a.right - a.left} * (t - 1 - a.top);
        const int64_t beside = int64_t{a.right - (r + 1)} * (a.bottom - a.top);
        if (above >= beside) a.bottom = std::min(a.bottom, t - 1);
        else a.left = std::max(a.left, r + 1);
    }
    return a;
}

void tacops_camera_draw() {
    if (!(TacopsDisplay & 0x080)) return;
    int l, r, t, b;
    tacops_camera_rect(l, r, t, b);
    // The caller's clip is put back at the end, so the panel can draw at full size without
    // disturbing what follows.
    const G2dClip saved = g2d_clip_save();
    g2d_clip_full();
    g2d_rect_blend(l, r, t, b, 0xB0181864u);
    outline(l, t, r + 1, b + 1);
    // The selection is dropped for good, not just hidden, once its object is in another region
    // than the one shown. This happens only while the video panel is on.
    if (TacOpsSelected && TacOpsSelected->region != TacOpsRegion) TacOpsSelected = nullptr;
    RegionObject* shown = TacOpsSelected && TacOpsSelected->model ? TacOpsSelected : nullptr;
    if (shown) {
        // The camera turned about z, y and x looks at the object from zoom x its diameter.
        Placement view;
        placement_rotate_z(view, TacOpsVideoAngles[0]);
        placement_rotate_y(view, TacOpsVideoAngles[1]);
        placement_rotate_x(view, TacOpsVideoAngles[2]);
        // The distance is the zoom times the diameter: zoom 3 and radius 50 give 300.
        view.position = Vector3d{0, 0, static_cast<double>(TacOpsVideoZoom) * shown->radius * 2};
        Placement local = shown->placement;
        // Clearing the position puts the object at the origin the camera looks at, while its own
        // attitude is kept.
        local.position = {};
        Placement placed;
        placement_compose(placed, view, local);
        hud_target_camera(l, r, t, b, placed, shown, 0);
    } else {
        g2d_text_palette(text_lookup("HUD_NO_TARGET"), (l + r) / 2, (t + b) / 2, 9, 1, 4);
    }
    g2d_clip_restore(saved);
    if (GfxD3D* rd = hud_renderer()) {
        // The main viewport and its projection are put back after the camera picture, so later
        // drawing and picking do not work with the panel's view.
        rd->SelectViewport(0);
        rd->GetProjection(FrameProjection);
    }
}

// ---- OTS and the command panel ----

void tacops_ots_tick(int32_t frame_ms) {
    if (TacOpsOtsCountdown > 0) TacOpsOtsCountdown -= frame_ms;
    // Pick mode 3 holds back the change to step 2, even with the time used up, until the pick is
    // over. The voice is queued once, because the step no longer matches on the next frame.
    if (TacOpsOtsCountdown <= 0 && TacOpsOtsStep == 1 && TacOpsPickMode != 3) {
        TacOpsOtsStep = 2;
        TacOpsOtsCountdown = 0;
        sound_queue_voice("ZQV5.WAV", 4000);
    }
    if (TacOpsOtsStep == 1) {
        char text[32];
        // The countdown can be below zero while pick mode 3 holds the step, so it is clamped for
        // display. 12345 ms reads 012.34.
        const int c = std::max(0, TacOpsOtsCountdown);
        std::snprintf(text, sizeof text, "%03d.%02d", c / 1000, c % 1000 / 10);
        TacOpsLaunchText = text;
    } else {
        TacOpsLaunchText = text_lookup("TACOPS_LAUNCH");
    }
}

// Returns false for a row that is not on the current page; callers must then neither draw it nor
// use its label. A true result can still carry an empty label, which gives an empty box.
bool tacops_panel_row(int row, std::string& label, int& colour) {
    label.clear();
    colour = 90;
    if (row < 1 || row > 33) return false;
    if (row > 1) {
        if (TacOpsMenuState == 0) return false;
        const int32_t f = panel_row(row).flags;
        // A row tied to a page shows on that page alone, and a row without page flags shows on
        // every open page. For example, a row flagged for page 2 is rejected while the state is 3.
        for (int s = 1; s <= 4; ++s)
            if ((f & (kHudFlagTacMenu1 << (s - 1))) && TacOpsMenuState != s) return false;
    }
    char text[64];
    const int slot = TacOpsCraftSlot;
    const bool commander = tacops_commander();
    switch (row) {
        case 1: label = "MENU"; break;
        case 2: label = "VIDEO", colour = TacopsDisplay & 0x080 ? 90 : 83; break;
        case 3: label = text_lookup("TACOPS_GRID"), colour = TacopsDisplay & 0x010 ? 90 : 83; break;
        case 4: label = text_lookup("TACOPS_HOLD"), colour = Clock.paused != 0 ? 90 : 83; break;
        case 5: case 6: case 7: case 8: case 9: {
            static const char* const names[5] = {"PERSCAN", "COMMLINK", "NAVITRON", "LOGISTIX", "TACTICAL"};
            label = names[row - 5], colour = enabled_colour(row, 83);
            break;
        }
        case 10: {
            const DynamicObject* pc = flight_player_craft();
            // The button names where it leads: back to space when the surface shown is not the
            // player's own region, to the bridge aboard the command craft, otherwise out of the
            // map.
            const char* key = surface_shown() && (!pc || TacOpsRegion != pc->region) ? "TACOPS_SPACE"
                              : pc && pc->craft_slot == kSlotCommandCraft ? "TACOPS_BRIDGE"
                                                                          : "TACOPS_EXIT";
            label = text_lookup(key);
            break;
        }
        case 11: case 12: case 13: {
            static const char* const names[3] = {"WAYPOINT", "TRANSPORTER", "OTS"};
            label = names[row - 11], colour = enabled_colour(row, 79);
            break;
        }
        case 14: case 15: case 16: {
            static const char* const names[3] = {"WAYPOINT", "TRANSPORTER", "OTS"};
            label = names[row - 14];
            break;
        }
        case 17:
            // Emptied first so that the label never shows leftover stack contents.
            text[0] = 0;
            asset_label(slot, text, sizeof text);
            label = text;
            break;
        case 18:
            if (slot == 0 || (slot >= kSlotFirstShuttle && slot <= kSlotLastVehicle)) label = "NONE";
            else if (slot >= kSlotFirstFighter && slot <= kSlotLastFighter)
                label = text_lookup(mission_key(gamer ? gamer->FlightCraft[static_cast<size_t>(slot - 1)].Mission : -1));
            break;
        case 19:
            if (slot >= 1 && slot <= kSlotLastVehicle) label = std::to_string(crew_in_craft(slot));
            break;
        case 20: {
            const int current = order_queue_current(slot_queue());
            // The queue counts from 0 and the panel from 1; a negative index means no current
            // order.
            label = current >= 0 ? std::to_string(current + 1) : "NONE";
            break;
        }
        case 21: case 22: case 23: case 24: {
            static const char* const names[4] = {"ADD", "DEL", "SETPOS", "TARGET"};
            label = names[row - 21], colour = enabled_colour(row, 79);
            break;
        }
        case 25: label = order_queue_current_name(slot_queue()); break;
        case 26:
            if (special_weapon_slot < 0) {
                label = "NONE";
            } else {
                const std::string range = stores_range_text(special_weapon_item(special_weapon_slot));
                // The first four characters are cut off except for weapon slot 20. The length test
                // matters because substr throws when its start lies beyond the end.
                label = special_weapon_slot == 20 || range.size() < 4 ? range : range.substr(4);
            }
            break;
        case 27: label = "SETPOS", colour = enabled_colour(row, 79); break;
        case 28: label = TacOpsLaunchText, colour = enabled_colour(row, 79); break;
        // The same condition as command 29, tested directly, so this row's colour does not touch
        // TacOpsCraftSlot.
        case 29: label = "SETPOS", colour = something_to_transport() && tacops_transporter_usable() ? 90 : 79; break;
        case 30: label = TacOpsMenuState == 3 && commander ? std::to_string(transporter_crew()) : "---"; break;
        case 31:
            if (TacOpsMenuState == 3 && commander) {
                std::snprintf(text, sizeof text, "%-lld / %d", transporter_cargo(), 1500);
                label = text;
            } else {
                label = "---";
            }
            break;
        case 32: label = text_lookup("TACOPS_DEPLOY"), colour = enabled_colour(row, 79); break;
        case 33: label = text_lookup("TACOPS_EVAC"), colour = enabled_colour(row, 79); break;
        default: break;
    }
    return true;
}

void tacops_command_panel_draw() {
    flush_text();
    const int w = hud_screen_width(), h = hud_screen_height();
    std::string label;
    int colour = 0;
    // The rows are logged (level 2) when the panel's page changes, for the end-to-end tests.
    static int logged_state = -1;
    const bool log_rows = logged_state != TacOpsMenuState;
    logged_state = TacOpsMenuState;
    for (int row = 1; row <= 33; ++row) {
        if (!tacops_panel_row(row, label, colour)) continue;
        const HudRect r = hud_row_rect(panel_row(row), w, h);
        outline(r.x0, r.y0, r.x1, r.y1);
        // The fill is inset by one pixel so that it leaves the outline visible, and its alpha of
        // 8C lets the map show through.
        g2d_rect_fill(r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1, (palette_argb(20) & 0x00FFFFFFu) | 0x8C000000u, 0);
        if (!label.empty()) g2d_text_palette(label.c_str(), (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2 - 1, 9, 2, static_cast<uint32_t>(colour));
        if (log_rows)
            game_log_above(1, "tacops panel row %d \"%s\" at %d,%d-%d,%d colour %d\n", row, label.c_str(), r.x0, r.y0, r.x1, r.y1,
                           colour);
    }
    flush_text();
}

// ---- Hover list ----

std::vector<TacopsHoverRow> tacops_hover_rows(int mx, int my) {
    std::vector<TacopsHoverRow> rows;
    Vector3d lo, hi;
    int matches = 0;
    // The search has to run first, since the loop below relies on the labels' match flags. With
    // several matches a plain heading asks for the zoom; with one, the words go into the object's
    // own line.
    if (tacops_label_search(mx, my, lo, hi, matches) < 0 || matches == 0) return rows;
    if (matches > 1) rows.push_back({kRowFree, menu_text_escape(text_lookup("TACOPS_ZOOM_TO"))});
    const TargetEntry* entries = target_list_entries();
    const int listed = std::max(0, target_list_count());
    int object_lines = 0;
    const TacopsLabel* labels = tacops_labels();
    for (int i = 0; i < TacOpsLabelCount; ++i) {
        const TacopsLabel& l = labels[i];
        if (!l.match) continue;
        MenuText t;
        char text[160];
        switch (l.kind) {
            case 0: {
                // At most 26 objects are listed. The next matching object label adds the closing
                // line and ends the list, so zones, compounds and waypoints that come later are
                // left out too.
                if (object_lines == 26) {
                    rows.push_back({kRowFree, menu_text_escape(text_lookup("TACOPS_MORE_NOT_SHOWN"))});
                    return rows;
                }
                // A label can point past the end of the target list or at an entry without an
                // object; such a match is skipped.
                const RegionObject* o = entries && l.index >= 0 && l.index < listed ? entries[l.index].object : nullptr;
                if (!o) continue;
                t.colour(static_cast<int>(entries[l.index].colour));
                const std::string zoom = matches == 1 ? std::string(text_lookup("TACOPS_ZOOM_TO")) + " " : "";
                if (const DynamicObject* d = o->as_dynamic()) {
                    const RegionObject* target = d->order_target;
                    // A craft whose order targets itself leaves the target column empty.
                    t.columns({zoom + race_text(d->race), caste_text(d->caste), object_name_short(o), order_name(*d),
                               target && target != o ? object_name_short(target) : "", "", "SHE:" + std::to_string(d->shield),
                               "HUL:" + std::to_string(d->hull), "INT:" + std::to_string(d->integrity)});
                } else {
                    t.columns({zoom, "", object_name_long(o)});
                }
                // A lone object becomes a selectable item; among several, the lines are for
                // reading only.
                rows.push_back({matches == 1 ? kRowItem : kRowFree, t.str()});
                ++object_lines;
                break;
            }
            case 3: {
                const PhysicalPlanet* p = TacOpsPlanet;
                const std::string name = p && l.index >= 0 && l.index < static_cast<int>(p->zones.size())
                                             ? p->zones[static_cast<size_t>(l.index)].name
                                             : "";
                std::snprintf(text, sizeof text, "MISSION ZONE %d (%s)", l.index, name.c_str());
                rows.push_back({kRowFree, t.columns({"", "", text}).str()});
                break;
            }
            case 4:
                std::snprintf(text, sizeof text, "COMPOUND %d", l.index);
                rows.push_back({kRowFree, t.columns({"", "", text}).str()});
                break;
            case 1:
            case 2: {
                char label[16] = "";
                asset_label(l.index, label, sizeof label);
                const OrderQueue* q = l.index >= 0 && l.index < kOrderQueueCount ? order_queue_table() + l.index : nullptr;
                // The waypoint index counts from 0, so sub 0 reads as Waypoint 1.
                std::snprintf(text, sizeof text, "Waypoint %d:", l.sub + 1);
                rows.push_back({kRowFree, t.columns({label, text, order_queue_code_name(q, l.sub)}).str()});
                break;
            }
            default: break;
        }
    }
    return rows;
}

void tacops_hover_list() {
    static size_t logged_rows = 0;
    const std::vector<TacopsHoverRow> rows = tacops_hover_rows(MouseX, MouseY);
    if (rows.empty()) {
        // Reset while nothing is under the mouse, so a list that comes back with the same number
        // of rows is logged again.
        logged_rows = 0;
        return;
    }
    // The menu is built afresh each frame and freed on return, so it follows the mouse and holds
    // no state between frames.
    std::unique_ptr<PopupMenu> menu(PopupMenu::panel(kMenuCompact));
    if (!menu) alloc_failed("Tacops", __LINE__);
    int id = 0;
    // Selectable rows get ids from 1 and the others 0, so an id tells the two apart.
    for (const TacopsHoverRow& r : rows) menu->add_item(r.kind, r.text, r.kind == kRowItem ? ++id : 0);
    menu->layout_column(MouseX, MouseY);
    menu->draw();
    if (rows.size() != logged_rows)
        game_log_above(1, "tacops hover list: %d rows at %d,%d: %s\n", static_cast<int>(rows.size()), MouseX, MouseY,
                       menu->items.empty() ? "" : menu->items.back().text.c_str());
    logged_rows = rows.size();
}

// ---- The layer ----

void tacops_panels_draw(int32_t frame_ms) {
    g2d_clip_full();
    FlightDrawers& d = flight_drawers();
    if (surface_shown() && TacOpsZoomClass > 0 && d.lightRamp) d.lightRamp();
    crew_messages_draw(0, hud_screen_width() - 1, 0, sy(12));
    // Runs whether or not the panel is open, so the countdown keeps going with the menu closed,
    // and before the command panel so that row 28 shows this frame's time.
    tacops_ots_tick(frame_ms);
    const FleetCraftRecord* craft = player_craft_record();
    // Bit 0 of the craft's panel_display switches the whole right column, texts, boxes and
    // pictures alike. Boxes and pictures also need the commander.
    const bool text_on = craft && (craft->panel_display & 1);
    const bool commander = tacops_commander();
    if (craft && text_on) {
        right_column_texts(*craft);
        if (commander) right_column_boxes(*craft);
    }
    flush_text();
    // The hot spots see the buttons themselves (a click is a press they watch), so they run in
    // every frame of pick modes 0 and 1.
    if (TacOpsPickMode == 0 || TacOpsPickMode == 1) hud_hotspots();
    tacops_command_panel_draw();
    if (craft && text_on && commander) right_column_art(*craft);
    flush_text();
    tacops_camera_draw();
    flush_text();
    // The list gives way to an open menu, the held key, either of the first two mouse buttons, a
    // drag, a pick in progress and the camera panel, so it does not cover what the player is
    // working on.
    if (!menu_root && !key_down(42) && !(mouse_buttons_read() & 3) && !tacops_dragging() && TacOpsPickMode == 0 &&
        !tacops_mouse_in_camera())
        tacops_hover_list();
}
