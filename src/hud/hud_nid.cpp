// The NID frame and its pages: radar, jump route, waypoint list, probes and location.
#include "hud/hud_nid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "controls/info.h"
#include "hud/g2d.h"
#include "hud/hud_cvd.h"
#include "hud/hud_host.h"
#include "hud/mfd_frame.h"
#include "player/datatables.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/world_events.h"
#include "player/crew_stations.h"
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
#include "hud/region_scene.h"
#include "hud/symbology.h"
#include "hud/tacscan.h"
#include "player/pl_log.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/route.h"
#include "terrain/zqpte.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/probes.h"
#include "world/target_list.h"

namespace {

// Layout sizes below are in reference units and go through these two; small offsets such as 1 or 2
// are plain pixels.
int sx(int n) { return hud_scale_x(n); }
int sy(int n) { return hud_scale_y(n); }
int line_height() { return sy(12); }
bool blink_phase() { return Clock.blink750 != 0; }

// A null string draws as empty. The calls below pass flag 4 with an x at the right edge, 8 with a
// centre x and 2 with a y at the bottom edge.
void text(const char* s, int x, int y, int flags, int font, int colour) {
    g2d_text_palette(s ? s : "", x, y, flags, font, static_cast<uint32_t>(colour));
}

// The radar's zoom exponent of the craft, 0..26.
int radar_zoom(const FleetCraftRecord& c) { return std::clamp(static_cast<int>(c.scanner_scale), 0, 26); }

// The list colour drawn on the radar (colour 9 shows as 135).
int blip_colour(int colour) { return colour == 9 ? 135 : colour; }

// Region index and name (for the route's pair and lines).
int region_index_of(const RegionRecord* r) { return r ? r->index : -1; }
// Gives an empty string without a region, so callers can print the result directly.
const char* region_text(const RegionRecord* r) { return r ? name_strip_z(region_name(*r)) : ""; }
// The region the craft's course leads to (its destination region index), null without a course.
RegionRecord* course_destination(const FleetCraftRecord& c) { return region_at(c.dest_region_index); }

// The cached route of the NID: the route (one use held), its craft and region pair. A pair whose
// search found no route is remembered too (g_route null, g_route_searched set), so a craft with
// no way to its destination (on a planet surface, say) is not searched again on every draw.
RouteNode* g_route = nullptr;
// Tells "searched, no route" from "not searched yet"; g_route is null in both cases.
bool g_route_searched = false;
// The view placement of the frame the NID last drew (the route page's fall-back list marks with it).
Placement g_view;
// Together with the two region indices this is the key of the cached route; -1 stands for no
// region.
const DynamicObject* g_route_craft = nullptr;
int g_route_from = -1, g_route_to = -1;

// The cached route is still the planner's (a flush of the planner's cache drops it unreleased).
bool route_still_cached() {
    // Compares addresses before it reads a node, so g_route itself is not followed and may already
    // be stale. The region pair is checked too, in case a new route now occupies the same address.
    // A null g_route matches nothing.
    for (const RouteNode* r = route_cache(); r; r = r->next)
        if (r == g_route) return r->from == g_route_from && r->to == g_route_to;
    return false;
}

// A marker in the flight view (the marker drawer opens the clip to the whole screen; the page's
// clip is put back).
void marker_draw(const MarkerRequest& m) {
    const G2dClip clip = g2d_clip_save();
    object_marker_draw(m);
    g2d_clip_restore(clip);
}

// The labels of the selected target on the radar (R, C, name, bracket marker).
void target_labels(int left, int right, int top, const FleetCraftRecord& c, const TargetEntry& e, const Vector3d& v,
                   const Placement& view) {
    const int L = line_height(), cx = (left + right) / 2;
    const int colour = e.colour;
    const double length = vec3d_length(v);
    char buffer[64];
    // The figure is the gap between the two hulls: the centre distance less both radii, negative
    // when they overlap. The colour below is chosen by the centre distance, so it changes at
    // 1,000,000 units between centres.
    milli_text(buffer, sizeof buffer, "R ", static_cast<int64_t>(length - c.radius - e.object->radius));
    text(buffer, left + 1, top + L, 0, 0, length < 1000000.0 ? 79 : 95);
    Vector3d to, unit;
    vec3d_sub(to, e.position, c.position);
    vec3d_normalise(unit, to);
    // The sign of the product says whether the craft moves away from the target. At rest it is 0,
    // which counts as not moving away. The C figure itself is the craft's own speed.
    const bool behind = vec3d_dot(unit, c.velocity) < 0;
    std::snprintf(buffer, sizeof buffer, "C %ld", static_cast<long>(vec3d_length(c.velocity)));
    text(buffer, right - 1, top + L, 4, 0, behind ? 79 : 95);
    text(object_name_long(e.object), cx, top + 1, 8, 0, colour);
    // The marker goes to the flight view and not onto the panel, so it needs the position in view
    // coordinates.
    MarkerRequest m;
    m.object = e.object;
    m.reference = c.position;
    m.view = world_to_view(view, e.position);
    m.colour = colour;
    m.style = 1;
    marker_draw(m);
}

// The blips of the target list: space (top-down in the view frame, with direction lines) or
// surface (north up in world axes). Returns whether a target label was drawn; the selected
// target's blip is remembered.
bool blips_draw(int left, int right, int top, int bottom, const Placement& view, bool surface, int& bx, int& by,
                int& bcolour) {
    // Not checked for null: the radar pages that call this have returned already when there is no
    // craft.
    FleetCraftRecord* c = cvd_craft();
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Pixels per world unit, halved by each zoom step. At zoom 20 a target 100,000,000 units away
    // lands about 95 pixels from the centre.
    const double scale = std::ldexp(1.0, -radar_zoom(*c));
    bool labelled = false;
    const int n = target_list_count();
    const TargetEntry* entries = target_list_entries();
    for (int i = 0; entries && i < n; ++i) {
        const TargetEntry& e = entries[i];
        if (!e.object) continue;
        const bool nav = (object_class_flags(e.object) & kClassNavigation) != 0;
        const bool selected = e.object == c->selected_target;
        // Navigation objects are all shown; any other object appears only while it is the selected
        // target.
        if (!nav && !selected) continue;
        Vector3d d, v;
        vec3d_sub(d, e.position, c->position);
        vec3d_mul_matrix(v, d, view.rot);
        // Comes before the bounds test, so a selected navigation object keeps its labels and
        // marker when its blip is off the panel.
        if (selected && nav) {
            target_labels(left, right, top, *c, e, v, view);
            labelled = true;
        }
        // In space the view's x runs right and its z up the panel, and height is dropped. On a
        // surface the world's x runs up and its y right, whatever way the craft faces.
        const double px = surface ? d.y : v.x, py = surface ? d.x : v.z;
        const double fx = cx + px * scale, fy = cy - py * scale;
        // Tested as doubles, since a far target at a close zoom can exceed an int. Written as a
        // negation, the test also rejects a value that is not a number.
        if (!(fx > left && fx < right && fy > top && fy < bottom)) continue;
        const int x = static_cast<int>(fx), y = static_cast<int>(fy);
        const int colour = blip_colour(e.colour);
        g2d_circle(x, y, 2, colour, 255);
        if (!surface) {
            Vector3d u;
            vec3d_normalise(u, v);
            // Ten pixels along the target's direction, flattened to the panel: straight up for a
            // target dead ahead, shrinking to a dot for one directly above or below.
            g2d_line(x, y, static_cast<int>(fx + 10 * u.x), static_cast<int>(fy - 10 * u.z), colour, 1);
        }
        // Left alone when the selected blip is not drawn, so the caller's starting colour of -1
        // then means there is nothing to blink.
        if (selected) bx = x, by = y, bcolour = colour;
    }
    return labelled;
}

void radar_tail(int left, int right, int top, int bottom, bool labelled, bool surface, int bx, int by, int bcolour) {
    FleetCraftRecord* c = cvd_craft();
    const int L = line_height();
    // Fills the label places when blips_draw put no labels there, as it does without a selected
    // navigation object. The colour shows whether sensor_mode is set.
    if (!labelled) {
        const int colour = c->sensor_mode ? hud_colour_index() : 111;
        text("R 0", left + 1, top + L, 0, 0, colour);
        text("C 0", right - 1, top + L, 4, 0, colour);
    }
    // Drawn after the blips so that the blinking outline lies over the selected one.
    if (HudBlink && bcolour >= 0) {
        if (surface) g2d_rect(bx - 1, by - 1, bx + 1, by + 1, bcolour, 1);
        else g2d_circle(bx, by, 4, bcolour, 255);
    }
    text(radar_scale_text(c->scanner_scale).c_str(), left + 1, bottom - 1, 2, 0, 15);
}

// One grid point: the plane point (u, w) of the grid turned into the view and put on the panel.
void grid_point(const Vector3d& a, const Vector3d& b, double u, double w, const float rot[3][3], int cx, int cy,
                int& x, int& y) {
    // The view's depth is dropped after the turn, so the grid has no perspective. Coordinates are
    // already pixels, which keeps the fixed-point products well inside 32 bits.
    const Vector3d p{a.x * u + b.x * w, a.y * u + b.y * w, a.z * u + b.z * w};
    Vector3d q;
    vec3d_mul_matrix(q, p, rot);
    // 16.16 fixed point about the panel centre, rounded to pixels.
    const int32_t fx = static_cast<int32_t>(q.x * 65536.0), fy = static_cast<int32_t>(q.y * 65536.0);
    // The shift rounds down, not toward zero: 0.5 gives 0 and -0.5 gives -1, so lines crossing the
    // centre have no double-width step there.
    x = cx + (fx >> 16);
    y = cy - (fy >> 16);
}

}  // namespace

// ---- Pure rules ----

NidPage nid_page_select(FleetCraftRecord& c, bool destination) {
    // Writes to the record as well as reading it. Page 2 becomes 3 on a craft that is not the
    // command ship, and an unknown page becomes 0, so later readers of nid_page see the page that
    // is really shown. Page 1 keeps its number whether it shows the route or the waypoint list.
    const bool command = c.is_command_ship != 0;
    switch (c.nid_page) {
        case 0: return kNidRadar;
        case 1: return command && destination ? kNidRoute : kNidWaypoints;
        case 2:
            if (command) return kNidProbes;
            c.nid_page = 3;
            return kNidLocation;
        case 3: return kNidLocation;
        default: c.nid_page = 0; return kNidRadar;
    }
}

std::string radar_scale_text(int z) {
    // Runs against the zoom exponent: 26 prints x1, 20 prints x64 and 0 prints x67108864.
    const int shift = 26 - std::clamp(z, 0, 26);
    return "x" + std::to_string(1LL << shift);
}

const char* route_word(int cursor, int step) {
    // The step is the number of jumps made. With 2 made, cursors 0 and 1 are prior, 2 is next and
    // 3 is upcoming.
    if (cursor == step) return "HUD_W_NEXT";
    return cursor < step ? "HUD_W_PRIOR" : "HUD_W_UPCOMING";
}

int route_cursor_wrap(int cursor, int n) {
    // With no steps both ends lead to 0: cursor 0 is above n - 1 = -1, and cursor -1 falls through
    // to max(0, -1). The result is a valid index only when n is above 0.
    if (cursor > n - 1) return 0;
    if (cursor < 0) return std::max(0, n - 1);
    return cursor;
}

// Speed (the velocity's length) is in world units per second and the distance in world units, so
// the time left is distance / speed seconds, printed as h:mm:ss. Scaling it by 1000 (as for a
// speed in units per ms) would put a craft 50,000 units out at 5,000 units/s at 10,000 s, past the
// two-hour cut-off, and the ETA would show only in the last seconds of a leg.
int64_t waypoint_eta_seconds(double distance, double speed) {
    // A result of 0 means "print no ETA". It covers speeds up to 1000, times above two hours and
    // times under a second, which truncate to 0. Exactly 7200 is still shown.
    if (!(speed > 1000.0)) return 0;
    const int64_t t = static_cast<int64_t>(distance / speed);
    return t > 7200 ? 0 : t;
}

std::string waypoint_eta_text(int64_t t) {
    char out[48];
    // Hours have no leading zero, minutes and seconds have two digits: 3725 gives "ETA: 1:02:05".
    std::snprintf(out, sizeof out, "ETA: %d:%02d:%02d", static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60),
                  static_cast<int>(t % 60));
    return out;
}

OffsetLine location_offset_line(int32_t offset, bool north_south) {
    OffsetLine out;
    char buffer[32];
    // The sign goes into the key and the text holds the size alone: -250 north-south gives
    // HUD_L_NORTH and "00000250 km". Widening first keeps the lowest 32-bit value from
    // overflowing.
    std::snprintf(buffer, sizeof buffer, "%08lld km", static_cast<long long>(std::llabs(static_cast<long long>(offset))));
    out.text = buffer;
    // An offset of 0 counts as north, or as west on the other axis.
    if (north_south) out.key = offset < 1 ? "HUD_L_NORTH" : "HUD_L_SOUTH";
    else out.key = offset < 1 ? "HUD_L_WEST" : "HUD_L_EAST";
    return out;
}

// ---- Route cache ----

void hud_route_cache_free() {
    // Releases the held use only while the planner still has the node; after a flush the pointer
    // is stale and must just be dropped. The test needs the old region pair, so it comes before
    // the resets.
    if (g_route && route_still_cached()) route_release(g_route);
    g_route = nullptr;
    g_route_searched = false;
    g_route_craft = nullptr;
    g_route_from = g_route_to = -1;
}

// Null also when the planner has flushed the route since the last draw. Callers should ask again
// instead of keeping the pointer.
const RouteNode* hud_route_cached() { return g_route && route_still_cached() ? g_route : nullptr; }
int hud_route_from() { return g_route_from; }
int hud_route_to() { return g_route_to; }

// ---- Frame ----

void hud_nid_draw(int left, int right, int top, int bottom, const Placement& view) {
    FleetCraftRecord* c = cvd_craft();
    if (!c) return;
    // There is no return between here and the restore at the end, so the caller's clip comes back
    // on every path.
    const G2dClip saved = g2d_clip_save();
    g2d_clip_set(left, top, right, bottom);
    // Kept for route_page, which gets no view of its own and needs one when it falls back to the
    // waypoint list.
    g_view = view;
    if (c->nid_on) {
        g2d_rect_blend(left, right, top, bottom, c->hud_focus == 1 ? kMfdFillFocus : kMfdFill);
        // The fill covers the whole panel; the pages draw two pixels inside it.
        left += 2, right -= 2, top += 2, bottom -= 2;
        // Asked on each draw while the display is on. A refusal replaces the page with the
        // malfunction text.
        if (!stores_consume(c, 6, 5)) {
            text(text_lookup("MALFUNCTION"), (left + right) / 2, (top + bottom) / 2, 9, 1, 4);
        } else {
            // Runs before the log line below, which prints nid_page after any correction made
            // here.
            const NidPage page = nid_page_select(*c, course_destination(*c) != nullptr);
            static int logged = -1;  // the page last named in the game log
            // The variable lives across calls, so the log gets a line when the page changes and
            // not on each frame.
            if (page != logged) {
                logged = page;
                game_log_above(1, "nid page %d, grid colour rgb %06x\n", static_cast<int>(c->nid_page),
                               palette_argb(106) & 0xFFFFFFu);
            }
            switch (page) {
                case kNidRadar: radar_page(left, right, top, bottom, view); break;
                case kNidRoute: route_page(left, right, top, bottom); break;
                case kNidWaypoints: waypoint_list_page(left, right, top, bottom, view); break;
                case kNidProbes: probe_page(left, right, top, bottom); break;
                case kNidLocation: location_page(left, right, top, bottom); break;
            }
        }
        // Last, so that the noise covers the page or the malfunction text.
        if ((c->state_bits & kStateEmd) || (c->damage_flags & 0x20)) g2d_noise(left, top, right, bottom);
    }
    g2d_clip_restore(saved);
}

// ---- Radar ----

void radar_grid_draw(int left, int right, int top, int bottom, const Placement& view) {
    FleetCraftRecord* c = cvd_craft();
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    Placement facing;
    const RegionObject* target = c ? c->selected_target : nullptr;
    Vector3d dir{1, 0, 0};
    if (target && c) {
        vec3d_sub(dir, target->position, c->position);
        // A target at the craft's own position has no direction. It is treated as no target, which
        // leaves the grid flat and skips the pyramid.
        if (vec3d_length(dir) > 0) matrix_from_direction(facing, dir);
        else target = nullptr;
    }
    // These two columns span the grid plane. With no target they come from the default placement.
    const Vector3d a = placement_column(facing, 1), b = placement_column(facing, 2);
    // Half the panel's width serves both directions, so the grid is square; what exceeds the
    // panel's height is cut by the clip.
    const double half = (right - left) / 2.0;
    constexpr int kColour = 106;
    for (int i = 0; i <= 10; ++i) {
        // Eleven lines each way, from -half at i = 0 through 0 at i = 5 to half at i = 10. With
        // half = 95 they stand 19 pixels apart.
        const double k = half * (i - 5) / 5.0;
        int x0, y0, x1, y1;
        grid_point(a, b, k, -half, view.rot, cx, cy, x0, y0);
        grid_point(a, b, k, half, view.rot, cx, cy, x1, y1);
        g2d_line(x0, y0, x1, y1, kColour, 1);
        grid_point(a, b, -half, k, view.rot, cx, cy, x0, y0);
        grid_point(a, b, half, k, view.rot, cx, cy, x1, y1);
        g2d_line(x0, y0, x1, y1, kColour, 1);
    }
    if (!target) return;
    // With a target: the grid's two diagonals, and four lines from its corners to the point half
    // a grid toward the target (a pyramid pointing at it).
    Vector3d u;
    vec3d_normalise(u, dir);
    Vector3d apex_view;
    const Vector3d apex{u.x * half, u.y * half, u.z * half};
    vec3d_mul_matrix(apex_view, apex, view.rot);
    // The same conversion as in grid_point, done here because the apex lies off the grid plane and
    // cannot be given as a pair (u, w).
    const int ax = cx + (static_cast<int32_t>(apex_view.x * 65536.0) >> 16);
    const int ay = cy - (static_cast<int32_t>(apex_view.y * 65536.0) >> 16);
    int corners[4][2];
    // The corners run round the square, so 0 and 2 are opposite, as are 1 and 3. The two diagonals
    // below rely on this order.
    const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        grid_point(a, b, signs[k][0] * half, signs[k][1] * half, view.rot, cx, cy, corners[k][0], corners[k][1]);
        g2d_line(corners[k][0], corners[k][1], ax, ay, kColour, 1);
    }
    g2d_line(corners[0][0], corners[0][1], corners[2][0], corners[2][1], kColour, 1);
    g2d_line(corners[1][0], corners[1][1], corners[3][0], corners[3][1], kColour, 1);
}

void radar_page(int left, int right, int top, int bottom, const Placement& view) {
    FleetCraftRecord* c = cvd_craft();
    if (!c) return;
    RegionRecord* region = display_region_get();
    // Has to precede the drawing of the blips, which read the list this fills.
    if (region) target_list_build(region);
    if (region && region->surface) {
        const int z = radar_zoom(*c);
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        // The terrain map appears at the wider scales only, and goes first so that the heading
        // line and blips lie on top.
        if (z > 20) pte_map_draw(left, bottom, right, top, z);
        int32_t cs = 0, sn = 0;
        // Moves the 16-bit heading to the top of a 32-bit angle. The cast comes first so that a
        // negative heading is not shifted as a signed number.
        fixed_sincos(cs, sn, static_cast<Angle>(static_cast<uint32_t>(c->view.heading) << 16));
        const double length = (right - left) / 2.0 + 2;
        // The sine and cosine are scaled by 2^30 = 1073741824. A heading of 0 points straight up,
        // and one with the full sine to the right. The two extra pixels reach across the margin
        // taken off by hud_nid_draw.
        g2d_line(cx, cy, cx + static_cast<int>(length * sn / 1073741824.0),
                 cy - static_cast<int>(length * cs / 1073741824.0), 95, 1);
        radar_surface_page(left, right, top, bottom, view);
        return;
    }
    // The grid goes down first, then the blips, then the labels and the blinking outline that
    // depend on what the blips reported.
    radar_grid_draw(left, right, top, bottom, view);
    int bx = 0, by = 0, bcolour = -1;
    const bool labelled = blips_draw(left, right, top, bottom, view, false, bx, by, bcolour);
    radar_tail(left, right, top, bottom, labelled, false, bx, by, bcolour);
}

void radar_surface_page(int left, int right, int top, int bottom, const Placement& view) {
    FleetCraftRecord* c = cvd_craft();
    if (!c) return;
    // A bcolour of -1 says that no selected blip was drawn; radar_tail then blinks nothing.
    int bx = 0, by = 0, bcolour = -1;
    const bool labelled = blips_draw(left, right, top, bottom, view, true, bx, by, bcolour);
    radar_tail(left, right, top, bottom, labelled, true, bx, by, bcolour);
}

// ---- Waypoint list ----

void waypoint_list_page(int left, int right, int top, int bottom, const Placement& view) {
    FleetCraftRecord* c = cvd_craft();
    if (!c) return;
    const int cy = (top + bottom) / 2, L = line_height();
    OrderQueue* q = order_queue_find(*c);
    if (!q) {
        text(text_lookup("HUD_NO_WAY1"), (left + right) / 2, cy - 1, 10, 1, 4);
        text(text_lookup("HUD_NO_WAY2"), (left + right) / 2, cy + 1, 8, 1, 4);
        return;
    }
    const int x = left + 2;
    // Centres a block of ten lines. After the loop y stands just under the last entry, where the
    // ETA goes.
    int y = (top + bottom - 10 * L) / 2;
    const int current = q->current;
    int64_t eta = 0;
    char buffer[96];
    for (int i = 0; i < kOrderQueueEntries; ++i) {
        const bool empty = q->codes[i] == kOrderCodeEmpty;
        if (i == current) g2d_rect(left, y + 2, right, y + L + 3, 10, 1);
        std::snprintf(buffer, sizeof buffer, "%d: %s", i + 1, order_queue_code_name(q, i));
        text(buffer, x, y, 0, 1, empty ? 96 : 10);
        if (!empty) {
            const RegionRecord* where = q->regions[i];
            // An entry without a region counts as being in the craft's own. Distances make sense
            // only within one region, so the others show a region name instead.
            if (!where || where == c->region) {
                const Vector3d p = order_queue_position(q, *c, i);
                Vector3d d;
                vec3d_sub(d, p, c->position);
                const double distance = vec3d_length(d);
                milli_text(buffer, sizeof buffer, "R:", static_cast<int64_t>(distance));
                text(buffer, right - 2, y, 4, 1, 10);
                // Just the current entry gets a marker and an ETA. If it is empty or in another
                // region, eta stays 0 and no line appears.
                if (i == current) {
                    MarkerRequest m;
                    m.object = nullptr;
                    m.reference = c->position;
                    m.view = world_to_view(view, p);
                    m.colour = hud_colour_index();
                    // An entry that follows an object is marked with a different style from a
                    // fixed point. The number passed on counts from 0, while the list shows i + 1.
                    m.style = q->kinds[i] == kQueueEntryObject ? 4 : 5;
                    m.number = i;
                    marker_draw(m);
                    eta = waypoint_eta_seconds(distance, vec3d_length(c->velocity));
                }
            } else {
                // A surface region's name stands plain, a space region's in brackets.
                std::snprintf(buffer, sizeof buffer, where->surface ? "%s" : " (%s) ", region_text(where));
                text(buffer, right - 2, y, 4, 1, 10);
            }
        }
        y += L;
    }
    // From 4 seconds down the line vanishes in one half of the blink cycle.
    if (eta != 0 && !(blink_phase() && eta < 5)) text(waypoint_eta_text(eta).c_str(), right - 2, y, 4, 1, 10);
}

// ---- Route ----

void route_page(int left, int right, int top, int bottom) {
    FleetCraftRecord* c = cvd_craft();
    if (!c) return;
    // nid_page_select already sends a craft without a course to the waypoint list; this covers a
    // call made directly.
    RegionRecord* destination = course_destination(*c);
    if (!destination) {
        waypoint_list_page(left, right, top, bottom, g_view);
        return;
    }
    const int from = region_index_of(c->region), to = region_index_of(destination);
    const bool same_pair = g_route_searched && g_route_craft == c && g_route_from == from && g_route_to == to;
    // Searches again when the craft or either region has changed, or when the planner has dropped
    // the route. A remembered failure has a null g_route, so the second test leaves it alone.
    if (!same_pair || (g_route && !route_still_cached())) {
        // Must come before the new key is stored: it checks the old route against the old region
        // pair and then clears the key.
        hud_route_cache_free();
        g_route = c->region ? route_find_regions(c->region, destination) : nullptr;
        g_route_searched = true;
        g_route_craft = c, g_route_from = from, g_route_to = to;
    }
    const int cx = (left + right) / 2, L = line_height();
    int y = top + sy(8);
    const auto line = [&](const char* s, int colour) {
        text(s, cx, y, 8, 1, colour);
        y += L;
    };
    char buffer[128];
    if (g_route) {
        // The steps end at the first one without a connection, or at the array's limit when all
        // are in use.
        int n = 0;
        while (n < kRouteMaxSteps && g_route->steps[n].connection != 0) ++n;
        // Written back, so a cursor moved past either end continues from the wrapped position at
        // the next key press.
        c->nid_cursor = static_cast<int8_t>(route_cursor_wrap(c->nid_cursor, n));
        const int cursor = c->nid_cursor;
        std::snprintf(buffer, sizeof buffer, "%s %d %s %d", text_lookup("HUD_W_WAYPOINT"), cursor + 1,
                      text_lookup("HUD_W_OF"), n);
        line(buffer, 15);
        std::snprintf(buffer, sizeof buffer, "%s %s:", text_lookup(route_word(cursor, c->route_hops)),
                      text_lookup("HUD_W_JUMP"));
        line(buffer, 15);
        // Guards against a route with no steps, where cursor 0 would name an unused entry.
        const RegionRecord* step_to = n > 0 ? region_at(g_route->steps[cursor].to) : nullptr;
        line(step_to && step_to->sector_name ? step_to->sector_name : "", 7);
        line(region_text(step_to), 7);
        line("---/---", 7);
    }
    // Printed with or without a route, so the pilot still sees where the course leads when the
    // search found none.
    line(text_lookup("HUD_W_DEST"), 15);
    const RegionRecord* last = destination;
    line(last && last->sector_name ? last->sector_name : "", 7);
    line(region_text(last), 7);
    line("---/---", 7);
}

// ---- Probes ----

void probe_page(int left, int right, int top, int bottom) {
    (void)bottom;
    FleetCraftRecord* c = cvd_craft();
    if (!c) return;
    // The ten slots form a ring: one past 9 is 0, one before 0 is 9. The route page uses the same
    // cursor with its own wrap, so a value left by it is brought into range here before it serves
    // as an index.
    if (c->nid_cursor > 9) c->nid_cursor = 0;
    else if (c->nid_cursor < 0) c->nid_cursor = 9;
    const int p = c->nid_cursor, L = line_height(), x = left + 1;
    text(probe_text(p), (left + right) / 2, top + 1, 8, 0, 15);
    const ProbeSlot& slot = c->probe_slots[static_cast<size_t>(p)];
    RegionObject* probe = slot.probe;
    // Stays null for an empty slot or an object that is not dynamic; the planet and target rows
    // then show dashes.
    DynamicObject* d = probe ? probe->as_dynamic() : nullptr;
    int y = top + L + 1;
    char buffer[128];
    const auto row = [&](const char* key, const std::string& value) {
        std::snprintf(buffer, sizeof buffer, "%s: %s", text_lookup(key), value.c_str());
        text(buffer, x, y, 0, 0, 15);
        y += L;
    };
    row("HUD_P_STATUS", probe_state_text(p));
    row("HUD_P_REGION", probe && probe->region ? region_text(probe->region) : "---");
    row("HUD_P_PLANET2", d && d->orbit_center ? text_lookup("HUD_P_PLANET1") : "---");
    std::string date, time = "---";
    if (probe) {
        const std::string launched = game_time_text(slot.launch_time);
        // The launch time is one string split at its first blank. Without a blank the whole text
        // becomes the date and the time stays empty.
        const size_t blank = launched.find(' ');
        date = launched.substr(0, blank);
        time = blank == std::string::npos ? "" : launched.substr(blank + 1);
    }
    row("HUD_P_DATE", date);
    row("HUD_P_TIME", time);
    row("HUD_P_PROGRAM", probe ? text_lookup(slot.silent ? "HUD_P_SILENT" : "HUD_P_NORMAL") : "---");
    RegionObject* dest = d ? d->destination() : nullptr;
    // A destination that is the probe itself counts as no target.
    row("HUD_P_TARGET", dest && dest != probe ? object_name_long(dest) : "---");
    std::snprintf(buffer, sizeof buffer, "%s: %d/%d", text_lookup("HUD_P_JUMPS"), slot.spare,  // the slot's jump count
                  probe_range(slot));
    text(buffer, x, y, 0, 0, 15);
}

// ---- Location ----

void location_page(int left, int right, int top, int bottom) {
    (void)right;
    FleetCraftRecord* c = cvd_craft();
    if (!c) return;
    RegionRecord* region = c->region;
    const bool surface = region && region->surface;
    const int L = line_height();
    // The labels end at the values' column: 60 units in, or further when the widest label would
    // otherwise start outside the display ("UADRANT: RIM").
    int labels = 0;
    // Measured on each draw, because the label texts come from the language table and their widths
    // vary with it.
    for (const char* key : {"HUD_L_QUAD", "HUD_L_SECTOR", "HUD_L_REGION", "HUD_L_DATE", "HUD_L_TIME"})
        labels = std::max(labels, g2d_text_width(text_lookup(key), 0));
    const int x = left + std::max(sx(60), labels + sx(3));
    // The count must match the rows drawn below: six in space, and three more on a surface for the
    // planet time and the two offsets. Otherwise the block is off centre.
    int y = (top + bottom - (surface ? 9 : 6) * L) / 2;
    // On a surface the quadrant and sector come from the parent region when there is one; the
    // system and region names still come from the surface region itself.
    const RegionRecord* quadrant = surface && region->parent ? region->parent : region;
    const auto row = [&](const char* key, const std::string& value) {
        // A null key leaves the label column blank, and the value still takes a line.
        if (key) text(text_lookup(key), x, y, 4, 0, 10);
        text(value.c_str(), x, y, 0, 0, 10);
        y += L;
    };
    // Turns a missing name into an empty string, since building a std::string from null is
    // undefined.
    const auto field = [](const char* s) { return std::string(s ? s : ""); };
    row("HUD_L_QUAD", field(quadrant ? quadrant->quadrant_name : nullptr));
    row("HUD_L_SECTOR", field(quadrant ? quadrant->sector_name : nullptr));
    row(nullptr, field(region ? region->system_name : nullptr));
    row("HUD_L_REGION", region_text(region));
    // The game's date text is "MM/DD/YYYY HH:MM": the date before the blank, the time after it.
    const std::string date = field(game_date_text());
    const size_t blank = date.find(' ');
    row("HUD_L_DATE", date.substr(0, blank));
    row("HUD_L_TIME", blank == std::string::npos ? std::string() : date.substr(blank + 1));
    if (surface) {
        row(nullptr, planet_time_text(region));
        // The grid's y is the north-south offset and its x the east-west one; the sign picks the
        // label and the text shows the distance without it.
        const OffsetLine north = location_offset_line(pte_grid_y_get(), true);
        row(north.key, north.text);
        const OffsetLine east = location_offset_line(pte_grid_x_get(), false);
        row(east.key, east.text);
    }
}
