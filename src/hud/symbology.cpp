/*
 * Draws the flight instruments over the forward view and holds small helpers for colour, text,
 * clipping and region choice. The world side posts a steering cue; the next symbology pass turns
 * it into chevrons, then clears it, so the cue has to be posted again for each frame that should
 * show it. That pass also finds where the velocity points on the screen and hands the spot to the
 * pitch ladder as its origin. The altitude and speed tapes share one tick layout, worked out from
 * the value at their lower edge, and walk upward from there. Code that narrows the 2D clip saves
 * it first and puts it back, since the clip is global state that later drawing depends on.
 */
#include "hud/symbology.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/g2d_batch.h"
#include "hud/hud_host.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "player/crew_stations.h"
#include "controls/info.h"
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
#include "hud/region_scene.h"
#include "hud/view.h"
#include "regions/region.h"
#include "sound/zqsound.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "terrain/zqpte.h"
#include "world/update.h"

int32_t HudSteerCue = 0;
int32_t ProximityWarningTimer = 0;

void hud_steer_cue_set(int32_t cue) { HudSteerCue = cue; }
int LastIodState = 0;
int LadderOriginX = 0, LadderOriginY = 0;
// The order is left, right, top, bottom, as in SavedClip; g2d_clip_set takes left, top, right,
// bottom, so the values cannot be passed straight through.
SavedClip HudViewClip{190, 450, 110, 325};

Bitmap* hud_icon_sheet(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "zqicons%d.tga", n);
    return texture_load(name, kImageTga, kFormat8888);
}

namespace {

constexpr int kSchemeColours[8] = {0, 96, 99, 10, 84, 88, 91, 15};

FleetCraftRecord* player_record() { return fleet_record(flight_player_craft()); }

int sx(int n) { return hud_scale_x(n); }
int sy(int n) { return hud_scale_y(n); }

bool blink_phase() { return Clock.blink750 != 0; }

void text(const char* s, int x, int y, int flags, int colour) {
    g2d_text_palette(s, x, y, flags, 0, static_cast<uint32_t>(colour & 0xFF));
}

// The craft's axes: a world vector as (forward, right, up).
Vector3d craft_axes(const FleetCraftRecord& c, const Vector3d& v) {
    // Multiplying by the transposed rotation undoes it, which takes a world vector into craft
    // axes. A position must have the craft's own position subtracted first.
    Vector3d out;
    vec3d_mul_matrix_t(out, v, c.placement.rot);
    return out;
}

// Projects a direction in craft axes onto the screen about the centre with distance f.
void project(double fwd, double right, double up, int cx, int cy, int f, int& px, int& py) {
    // Plain perspective division, so fwd must not be zero. With f at half the screen width, a
    // direction 45 degrees to the right (right equal to fwd) lands on the screen's right edge. Up
    // is negated because screen y grows downward.
    px = cx + static_cast<int>(static_cast<float>(f) * static_cast<float>(right) / static_cast<float>(fwd));
    py = cy + static_cast<int>(static_cast<float>(f) * static_cast<float>(-up) / static_cast<float>(fwd));
}

// Clip to x range and y range, drawing a text twice with the readout band cut out.
void text_around_band(const char* s, int x, int y, int flags, int band_top, int band_bottom, int top, int bottom) {
    // The same text goes out once clipped to the part above the band and once to the part below
    // it, so a label scrolling past the readout box is cut at its edges instead of running through
    // the number.
    SavedClip saved;
    g2d_clip_save(&saved);
    g2d_clip_set(saved.left, top, saved.right, band_top);
    text(s, x, y, flags, hud_colour_index());
    g2d_clip_set(saved.left, band_bottom, saved.right, bottom);
    text(s, x, y, flags, hud_colour_index());
    g2d_clip_restore(&saved);
}

// The edges count as inside. Only the left and right limits are widened, never the top and bottom.
bool in_clip(int x, int y, int widen = 0) {
    return x >= ClipLeft - widen && x <= ClipRight + widen && y >= ClipTop && y <= ClipBottom;
}

}  // namespace

int hud_scheme_colour(int scheme) { return kSchemeColours[scheme >= 0 && scheme < 8 ? scheme : 3]; }

int hud_colour_index() {
    const FleetCraftRecord* c = player_record();
    return hud_scheme_colour(c ? c->hud_scheme : 3);
}

uint32_t hud_colour_argb() { return palette_argb(hud_colour_index(), 255); }

RegionRecord* display_region_get() {
    FleetCraftRecord* c = player_record();
    // This getter also writes: the cursor wraps here, from below 0 to 9 and from above 9 to 0, so
    // a caller that moved it gets a valid row only after asking for the region.
    if (c && c->is_command_ship && c->nid_page == 2) {
        if (c->nid_cursor < 0) c->nid_cursor = 9;
        else if (c->nid_cursor > 9) c->nid_cursor = 0;
    }
    // Both conditions are needed: without a tactical region the view state alone falls through to
    // the craft's region, which may itself be null.
    if (ViewState == 32 && TacOpsRegion) return TacOpsRegion;
    return c ? c->region : object_region(flight_player_craft());
}

const char* name_strip_z(const char* s) {
    static std::string buffer;
    buffer = region_shown_name(std::string_view(s ? s : ""));
    return buffer.c_str();
}

void milli_text(char* out, size_t size, const char* label, int64_t v) {
    if (!out || size == 0) return;
    if (v < 0) v = 0;
    const char* l = label ? label : "";
    // Digits are cut off, not rounded: 9999 gives 9.999, 10000 gives 10.0 and 123456 gives 123.4.
    if (v < 10000)
        std::snprintf(out, size, "%s%01lld.%03d", l, static_cast<long long>(v / 1000), static_cast<int>(v % 1000));
    else
        std::snprintf(out, size, "%s%lld.%01lld", l, static_cast<long long>(v / 1000), static_cast<long long>((v / 100) % 10));
}

int heading_degrees(int angle) {
    // 91 is half a degree in angle units (65536 / 360 is about 182). 16384 gives 90; 65500 reaches
    // 360 and the last modulo brings it to 0. A negative angle gets one turn added, so it may lie
    // at most about one turn below zero.
    int64_t a = static_cast<int64_t>(angle) + 91;
    if (a < 0) a += 65536;
    return static_cast<int>((a * 360 / 65536) % 360);
}

void g2d_clip_save(SavedClip* s) {
    if (!s) return;
    s->left = ClipLeft, s->right = ClipRight, s->top = ClipTop, s->bottom = ClipBottom;
}

void g2d_clip_restore(const SavedClip* s) {
    if (s) g2d_clip_set(s->left, s->top, s->right, s->bottom);
}

ChevronShape chevron_shape(int32_t cue, bool blink, int32_t timer, int w) {
    ChevronShape out;
    if (cue == 0) return out;
    // The tips close in as the cue grows: a cue of 400 leaves a gap of 30, 1000 leaves 0. From a
    // gap of 0 downward the shape shows only in the blink phase.
    int g = 50 - std::abs(cue / 20);
    if (!(g > 0 || blink)) return out;
    out.drawn = true;
    out.size = muldiv_saturate(9, w, 640);
    // Reached from a cue of 1020 either way, and only while blinking on. The size doubles, the gap
    // is held at -1 however large the cue is, and the warning is asked for only once the timer has
    // run out.
    if (g < 0) {
        out.warning = timer == 0;
        out.size = muldiv_saturate(18, w, 640);
        g = -1;
    }
    out.gap = g;
    return out;
}

TapeTicks tape_ticks(int64_t value, int y, int hh, int pixels, int unit, int ten) {
    // ten = the value of ten ticks; unit = one tick step in value units
    TapeTicks t;
    // The value at the tape's lower edge. For a speed of 1234 with hh 60, 6 pixels and unit 100 it
    // is 1234 - 1000 = 234.
    const int64_t b = value - static_cast<int64_t>(hh) * unit / pixels;
    const int64_t wrap = static_cast<int64_t>(ten) * 100;  // a multiple of ten above any value shown
    if (b >= 0) {
        // The first labelled tick is the multiple of ten at or below the edge value, so it starts
        // on or under the edge and the caller's clip hides what sticks out. An edge value of 234
        // gives label 0 at y + 60 + 14, which is where zero belongs for a readout of 1234.
        t.label = b / ten;
        t.first_y = static_cast<int>(y + hh + ((b + wrap) % ten) * pixels / unit);
    } else {
        // Integer division rounds toward zero, so one is taken off to reach the labelled tick
        // below. An edge value of -234 with ten 1000 gives label -1, placed 765 value units under
        // the edge.
        t.label = b / ten - 1;
        t.first_y = static_cast<int>(y + hh + (ten - 1 - (wrap * 10 - b) % ten) * pixels / unit);
    }
    return t;
}

bool ladder_segment_draw(int x0, int y0, int x1, int y1, int32_t c, int32_t s, bool dashed) {
    // Turns both ends about the ladder origin by the roll, in fixed point; the results are screen
    // pixels.
    const int ax = LadderOriginX + fixed_mul(x0, c) - fixed_mul(y0, s);
    const int ay = LadderOriginY + fixed_mul(y0, c) + fixed_mul(x0, s);
    const int bx = LadderOriginX + fixed_mul(x1, c) - fixed_mul(y1, s);
    const int by = LadderOriginY + fixed_mul(y1, c) + fixed_mul(x1, s);
    // Rejects only a segment with both ends past the same side. One that misses the rectangle
    // across a corner still gets drawn, returns true, and is left to the clip.
    if ((ax < ClipLeft && bx < ClipLeft) || (ax > ClipRight && bx > ClipRight) || (ay < ClipTop && by < ClipTop) ||
        (ay > ClipBottom && by > ClipBottom))
        return false;
    const int colour = hud_colour_index();
    if (!dashed) {
        g2d_line(ax, ay, bx, by, colour, 1);
        return true;
    }
    const int dx = bx - ax, dy = by - ay;
    // Dash ends in sixteenths of the segment: half dashes at both ends and three full ones
    // between, so the pattern is the same from either end. For a length of 24 pixels the second
    // dash runs from 4 to 7.
    static constexpr int kDash[5][2] = {{0, 1}, {3, 5}, {7, 9}, {11, 13}, {15, 16}};
    for (const auto& d : kDash)
        g2d_line(ax + dx * d[0] / 16, ay + dy * d[0] / 16, ax + dx * d[1] / 16, ay + dy * d[1] / 16, colour, 1);
    return true;
}

namespace {
struct KeepOut {
    int x0, y0, x1, y1;
};
// Kept from frame to frame until cleared, so boxes added without a clear pile up and go on
// suppressing labels.
std::vector<KeepOut> g_keep_out;
}  // namespace

void ladder_labels_keep_out(int x0, int y0, int x1, int y1) { g_keep_out.push_back(KeepOut{x0, y0, x1, y1}); }
void ladder_labels_keep_out_clear() { g_keep_out.clear(); }

void ladder_label_draw(int x, int y, int32_t c, int32_t s, const char* label) {
    // Only the label's anchor point turns with the roll; the text itself stays upright.
    const int px = LadderOriginX + fixed_mul(x, c) - fixed_mul(y, s);
    const int py = LadderOriginY + fixed_mul(y, c) + fixed_mul(x, s);
    // Ten pixels of slack at the sides let a label whose centre is just outside the clip still
    // show its inner part.
    if (!in_clip(px, py, 10)) return;
    if (!g_keep_out.empty()) {
        // The label's box, centred on its point.
        const int w = g2d_text_width(label, 0), h = g2d_text_height(0);
        const int x0 = px - w / 2, y0 = py - h / 2;
        // Two boxes overlap when they overlap on both axes; boxes that merely touch count too.
        for (const KeepOut& k : g_keep_out)
            if (x0 <= k.x1 && k.x0 <= x0 + w && y0 <= k.y1 && k.y0 <= y0 + h) return;
    }
    text(label, px, py, 9, hud_colour_index());
}

namespace {

void chevrons_draw(int cx, int cy) {
    const ChevronShape ch = chevron_shape(HudSteerCue, HudBlink != 0, ProximityWarningTimer, hud_screen_width());
    if (!ch.drawn) return;
    SavedClip saved;
    g2d_clip_save(&saved);
    // A column 50 pixels to either side of the centre, the same as the largest gap, so chevrons of
    // a weak cue slide in from its edges.
    g2d_clip_set(cx - 50, HudViewClip.top, cx + 50, HudViewClip.bottom);
    if (ch.warning) {
        sound_play_effect("ZQV15.WAV", nullptr, nullptr, 0.0f, 0.8f);
        // Holds the sound back for 500 ms; flight_symbology_draw counts the timer down by the
        // frame time.
        ProximityWarningTimer = 500;
    }
    const int n = ch.size, colour = hud_colour_index();
    // Three passes one pixel apart thicken the strokes. Each side has its tip toward the centre
    // and its arms outward; with a gap of -1 the two sides cross into an X.
    for (int i = ch.gap; i <= ch.gap + 2; ++i) {
        g2d_line(cx + i, cy, cx + n + i + 1, cy + n + 1, colour, 1);
        g2d_line(cx + i, cy, cx + n + i, cy - n, colour, 1);
        g2d_line(cx - i, cy, cx - n - 1 - i, cy + n + 1, colour, 1);
        g2d_line(cx - i, cy, cx - n - i, cy - n, colour, 1);
    }
    g2d_clip_restore(&saved);
}

void ladder_draw(const FleetCraftRecord& craft, int px, int py, int cx, int cy, int w, int l, int t, int r, int b) {
    LadderOriginX = px, LadderOriginY = py;
    constexpr int v = 20, p = 24;
    const int pitch = static_cast<int16_t>(craft.view.pitch);
    int32_t qc = 0, qs = 0;
    // A quarter of the pitch stays within 45 degrees either way, so the cosine cannot reach zero
    // and the bend below stays within 24 pixels.
    fixed_sincos(qc, qs, static_cast<Angle>((pitch / 4) & 0xFFFF) << 16);
    // Dropping 15 bits leaves words of at most 2^15, so that 24 * qs fits in 32 bits.
    qc >>= 15, qs >>= 15;
    const int k = qc != 0 ? 24 * qs / qc : 0;
    const int32_t c = craft.view.ratio[1], s = craft.view.ratio[0];
    // The marker's offset from the screen centre, measured along the ladder's own vertical axis.
    // Taking it off each rung lets the ladder follow the marker sideways while its rungs keep
    // their pitch position relative to the screen centre. With no roll it is simply py - cy.
    const int h = fixed_mul(py - cy, c) - fixed_mul(px - cx, s);
    SavedClip saved;
    g2d_clip_save(&saved);
    g2d_clip_set(l, t, r, b);
    char label[32];
    for (int a = -120; a <= 120; a += 10) {
        // 182 units are one degree and 19656 are 108 degrees, which span the screen width: at 640
        // pixels, rungs 10 degrees apart lie 59 pixels apart. Negative a is above the horizon,
        // since y grows downward. The product is formed in 64 bits.
        const int y = static_cast<int>((static_cast<int64_t>(pitch) + 182 * a) * 2 * (w / 2) / 19656) - h;
        if (a == 0) {
            ladder_segment_draw(v, y, v + p, y, c, s, false);
            ladder_segment_draw(-v, y, -v - p, y, c, s, false);
            ladder_label_draw(-v - p - 16, y, c, s, "0");
            ladder_label_draw(v + p + 16, y, c, s, "0");
            continue;
        }
        // Straight up and straight down are crosses instead of split rungs; as with the other
        // rungs, those below the horizon are dashed.
        if (a == -90 || a == 90) {
            std::snprintf(label, sizeof label, "%s", text_lookup(a < 0 ? "HUD_PL_UP" : "HUD_PL_DOWN"));
            ladder_segment_draw(v + p, y, -v - p, y, c, s, a > 0);
            ladder_segment_draw(0, y - p, 0, y + p, c, s, a > 0);
        } else {
            const int mag = std::abs(a);
            // Past the vertical the numbers count back down, so the rung at 100 reads 80.
            std::snprintf(label, sizeof label, "%d", mag < 90 ? mag : 180 - mag);
            const int bend = mag < 90 ? k : -k;
            // The end ticks point to the nearer horizon: down for a rung 10 degrees up, but up for
            // one at -100, which is closer to the inverted horizon.
            const int tick = (mag < 90) == (a < 0) ? 8 : -8;
            for (int side : {1, -1}) {
                ladder_segment_draw(side * v, y + bend, side * (v + p), y, c, s, a > 0);
                ladder_segment_draw(side * (v + p), y, side * (v + p), y + tick, c, s, false);
            }
        }
        ladder_label_draw(-v - p - 16, y, c, s, label);
        ladder_label_draw(v + p + 16, y, c, s, label);
    }
    g2d_clip_restore(&saved);
}

}  // namespace

bool iod_state_step(int ready, bool command_craft, bool iod_sight) {
    if (ready == LastIodState) return false;
    // The state is stored even when no beep results, so switching the sight on while already ready
    // stays silent until readiness changes again.
    LastIodState = ready;
    return ready != 0 && command_craft && iod_sight;
}

void flight_symbology_draw(int left, int top, int right, int bottom) {
    FleetCraftRecord* craft = player_record();
    // Leaving here at a turret station also skips the timer countdown and the clearing of the cue.
    if (!craft || craft->view.turret_station != 0) return;
    ProximityWarningTimer = std::max(0, ProximityWarningTimer - Clock.frame_time);
    const int w = hud_screen_width(), f = w / 2;
    const int cx = w / 2, cy = HudHalfHeight;
    const int colour = hud_colour_index();
    // 1. Flight-path marker.
    int px = cx, py = cy;
    bool drawn = false;
    Vector3d d = craft_axes(*craft, craft->velocity);
    const double len = vec3d_length(d);
    // A craft at rest keeps a zero vector, fails the test below and gets no marker; the ladder
    // then hangs from the screen centre.
    if (len > 0) d = Vector3d{d.x / len, d.y / len, d.z / len};
    constexpr double kTiny = 4.76837158203125e-07;
    // Motion straight across the view would divide by almost zero, so it gets no marker either.
    if (d.x > kTiny || d.x < -kTiny) {
        const bool ahead = d.x > kTiny;
        const double sgn = ahead ? 1.0 : -1.0;
        // When flying backward the opposite direction is projected, and the missing circle tells
        // the two cases apart.
        project(sgn * d.x, sgn * d.y, sgn * d.z, cx, cy, f, px, py);
        if (ahead) g2d_circle(px, py, sx(4), colour, 255);
        g2d_line(px + sx(4), py, px + sx(10), py, colour, 1);
        g2d_line(px - sx(4), py, px - sx(10), py, colour, 1);
        g2d_line(px, py - sy(4), px, py - sy(8), colour, 1);
        drawn = true;
    }
    // From here on px and py serve only as the ladder origin; a marker outside the clip must not
    // drag the ladder off with it.
    if (!drawn || !in_clip(px, py)) px = cx, py = cy;
    // 2. Ground-proximity chevrons.
    if (HudSteerCue != 0) chevrons_draw(cx, cy);
    HudSteerCue = 0;
    // 3-4. IOD state and sight.
    const int ready = weapon_charge_ready(craft);
    const int sight = ready ? colour : 4;
    if (craft->iod_on || craft->is_vehicle) {
        const auto& m = craft->aim_rotation.rot;
        // Column 0 of the aim rotation is its forward axis. Only its direction matters after the
        // projection, so the scale makes it a far point and the camera position is left out.
        const Vector3d a{m[0][0] * 1e6, m[1][0] * 1e6, m[2][0] * 1e6};
        Vector3d q;
        vec3d_mul_matrix(q, a, CameraPlacement.rot);
        int ax = cx, ay = cy;
        // An aim direction behind the camera cannot be projected, so the sight stays at the screen
        // centre.
        if (q.z > 0) view_to_screen(q.x, q.y, q.z, ax, ay);
        const int s = sy(16);
        SavedClip saved;
        g2d_clip_save(&saved);
        // The sight may leave the view window, so it is drawn with the clip fully open.
        g2d_clip_full();
        const bool computer = ion_disruptor_ready(craft);
        g2d_quad_textured(ay - s, ay + s, ax - s, ax + s, hud_icon_sheet(2), 64, 127, computer ? 64 : 0,
                          computer ? 127 : 63, 3, 0xFFFFFFFFu);
        g2d_clip_restore(&saved);
    } else {
        g2d_line(cx - sx(3), cy, cx - sx(2), cy, sight, 1);
        g2d_line(cx + sx(2), cy, cx + sx(3), cy, sight, 1);
        g2d_line(cx, cy - sx(3), cx, cy - sx(2), sight, 1);
        g2d_line(cx, cy + sx(2), cx, cy + sx(3), sight, 1);
    }
    // 5. IOD beep once per change.
    if (iod_state_step(ready, craft->is_command_ship != 0, craft->iod_on != 0))
        sound_play_effect("BEEP09.WAV", nullptr, nullptr, 0.0f, 0.9f);
    // 6. Pitch ladder.
    const bool surface = craft->region && craft->region->surface != 0;
    // Armed weapons hide the ladder only away from a planet surface; the command ship and vehicles
    // go without it everywhere.
    if ((!surface && craft->weapons_armed) || craft->is_command_ship || craft->is_vehicle) return;
    ladder_draw(*craft, px, py, cx, cy, w, left, top, right, bottom);
}

// Must stay in step with altitude_tape_draw: half the box width, 4 pixels to the spine, then the
// width of the bars.
int altitude_tape_right(int x) { return x + sx(24) + 4 + sx(4); }

void altitude_tape_draw(int x, int y, int hh) {
    FleetCraftRecord* craft = player_record();
    if (!craft || !craft->region || craft->region->surface == 0) return;
    const int colour = hud_colour_index();
    const float above = static_cast<float>(craft->position.z) - craft->ground_offset() -
                        pte_height_get(craft->position.x, craft->position.y);
    // Height above the ground in feet, cut to whole feet and never below zero.
    int64_t alt = static_cast<int64_t>(std::max(0.0f, above / 0.3048f));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(alt));
    text(buf, x, y - 1, 9, colour);
    // Done after the readout is printed, so only the tape is magnified: at 20 feet the box reads
    // 20 while the tape stands at 2000, and a labelled tick is worth 100 feet instead of 10000.
    if (craft->is_person) alt *= 100;
    const int b = sx(24), t = sy(7);
    g2d_rect(x - b - 1, y - t, x + b + 1, y + t, colour, 0);
    const int spine = x + b + 4;
    TapeTicks ticks = tape_ticks(alt, y, hh, 4, 1000, 10000);
    int64_t label = ticks.label;
    // Ticks below ground level are drawn as slanted hatching without labels.
    bool below = label < 0;
    SavedClip saved;
    g2d_clip_save(&saved);
    g2d_clip_set(saved.left, y - hh, saved.right, y + hh);
    int lowest = y;
    int i = 0;
    for (int ty = ticks.first_y; ty >= y - hh; ty -= 4) {
        const bool longer = i == 0 || i == 5;
        if (below)
            g2d_line(spine, ty, spine - (longer ? 3 : sx(3)), ty + 3, colour, 1);
        else
            g2d_line(spine, ty, spine - (longer ? 3 : sx(1) - 1), ty, colour, 1);
        if (i == 0) {
            if (!below) {
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(label));
                text_around_band(buf, spine - 4, ty, 5, y - t, y + t, y - hh, y + hh);
            }
            ++label;
        }
        i = (i + 1) % 10;
        // The label was already counted up at the last labelled tick, so on wrapping to 0 it names
        // the tick that comes next; once that is zero the hatching ends.
        if (i == 0 && label >= 0) below = false;
        if (!below && ty > lowest) lowest = ty;
    }
    g2d_clip_restore(&saved);
    // The spine ends at the lowest tick above ground, or one tick below zero when hatching shows,
    // and never past the tape's lower edge.
    g2d_line(spine, y - hh, spine, std::min(lowest, y + hh), colour, 0);
    // Where the craft will be after 1.5 times its velocity, on a straight course.
    const Vector3d q{craft->position.x + 1.5 * craft->velocity.x, craft->position.y + 1.5 * craft->velocity.y,
                     craft->position.z + 1.5 * craft->velocity.z};
    // Converts the predicted height over the ground to feet and then to tape pixels: 5000 feet
    // puts the top of the ground bar about 20 pixels below the readout line.
    const int e = static_cast<int>(static_cast<int64_t>((q.z - pte_height_get(q.x, q.y)) / 0.3048) * 4 / 1000);
    g2d_clip_set(saved.left, y - hh, saved.right, y + hh);
    g2d_rect_fill(spine + 1, y + e + 1, spine + sx(4), y + e + sy(12), hud_colour_argb(), 1);
    // The same scale measured from terrain_clearance, drawn as a single line.
    const int g = static_cast<int>(static_cast<int64_t>((q.z - craft->terrain_clearance) / 0.3048) * 4 / 1000);
    g2d_line(spine + 1, y + g, spine + sx(4), y + g, colour, 1);
    g2d_clip_restore(&saved);
}

void speed_tape_draw(int x, int y, int hh) {
    FleetCraftRecord* craft = player_record();
    if (!craft) return;
    const int colour = hud_colour_index();
    const Vector3d d = craft_axes(*craft, craft->velocity);
    int64_t v = static_cast<int64_t>(d.x);
    // Flying backward or past the five-digit limit makes the box and its number blink; the number
    // has no sign, so blinking is what marks reverse.
    const bool warning = v < 0 || v > 99999 || v < -99999;
    v = std::clamp<int64_t>(v, -99999, 99999);
    const bool hidden = warning && blink_phase();
    const int b = sx(24), t = sy(7);
    char buf[32];
    if (!hidden) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v < 0 ? -v : v));
        text(buf, x, y - 1, 9, colour);
        g2d_rect(x - b - 1, y - t, x + b + 1, y + t, colour, 0);
    }
    const TapeTicks ticks = tape_ticks(v, y, hh, 6, 100, 1000);
    int64_t label = ticks.label;
    const int spine = x - b - 4;
    SavedClip saved;
    g2d_clip_save(&saved);
    g2d_clip_set(saved.left, y - hh, saved.right, y + hh);
    int i = 0;
    for (int ty = ticks.first_y; ty >= y - hh; ty -= 6) {
        const bool longer = i == 0 || i == 5;
        g2d_line(spine, ty, spine + (longer ? sx(3) : sx(1) + 1), ty, colour, 1);
        if (i == 0) {
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(label < 0 ? -label : label));
            // With the box blinked off there is nothing to keep clear of, so the label may pass
            // through its place.
            if (hidden) text(buf, x - b, ty, 1, colour);
            else text_around_band(buf, x - b, ty, 1, y - t, y + t, y - hh, y + hh);
            ++label;
        }
        i = (i + 1) % 10;
    }
    g2d_line(spine, y - hh, spine, y + hh, colour, 0);
    // The speed asked for by the throttle. A set speed of 2000 at 50 percent gives 1000; flying at
    // 700, the pointer sits 18 pixels above the readout line.
    const int64_t k = static_cast<int64_t>(craft->set_speed) * craft->throttle_percent / 100;
    const int m = static_cast<int>((k - v) * 6 / 100);
    if (craft->throttle_percent > 5 || !blink_phase()) g2d_pointer_right(spine - 1, y - m, y - hh, y + hh, colour, 6);
    // The mark lies left of the spine and may fall outside the caller's clip, so its height is
    // clamped to the tape instead.
    g2d_clip_full();
    if (craft->secondary_target)
        g2d_text_palette(" M", spine - sx(6), std::clamp(y - m, y - hh, y + hh) - 2, 0x105, 0,
                         static_cast<uint32_t>(colour) << 16);
    g2d_clip_restore(&saved);
}

int tape_marker_offset(const Vector3d& direction) {
    const double len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A direction straight up or down has no bearing and counts as dead ahead.
    if (!(len > 0)) return 0;
    const double fwd = direction.x / len, side = direction.y / len;
    // The sine is held below 2^31: a marker straight to the side would overflow.
    const double sine = std::clamp(2147483648.0 * side, -2147483647.0, 2147483647.0);
    int a = fixed_asin(static_cast<int32_t>(sine)) & 0xFFFF;
    // Reads the 16-bit angle as signed, so left comes out negative.
    if (a > 0x8000) a -= 0x10000;
    // The arcsine cannot tell ahead from behind, so anything behind is set to half a turn on its
    // own side. That is 576 pixels; 30 degrees to the right gives 96.
    if (fwd < 0) a = a < 0 ? -0x8000 : 0x8000;
    return a * 32 / 1820;
}

void tape_marker_draw(int x, int y, int hw, int th, int, int kind, const Vector3d& direction) {
    int o = tape_marker_offset(direction);
    // A marker past the tape's end is held at that end and blinks, which sets it apart from one
    // that truly lies there.
    if (o > hw || o < -hw) {
        if (blink_phase()) return;
        o = o > 0 ? hw : -hw;
    }
    const int mx = x + o, my = y + th + 5, colour = hud_colour_index();
    if (kind == 0) {
        g2d_line(mx - sx(4), my + sy(4), mx, my, colour, 0);
        g2d_line(mx + sx(4), my + sy(4), mx, my, colour, 0);
    } else if (kind == 1) {
        g2d_pixel(mx, my, colour);
        for (int i = 1; i <= 4; ++i) g2d_line(mx - i, my + i, mx + i, my + i, colour, 0);
    } else {
        g2d_rect_fill(mx - sx(1), my, mx + sx(1), my + sy(5), hud_colour_argb(), 0);
    }
}

void heading_tape_draw(int x, int y, int hw, int angle) {
    FleetCraftRecord* craft = player_record();
    const int colour = hud_colour_index();
    const int th = sy(9), b = sx(16), ty = y + th / 2 - 1;
    const int deg = heading_degrees(angle);
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d", deg);
    text(buf, x, ty, 9, colour);
    DynamicObject* dest = craft ? object_destination(craft) : nullptr;
    if (craft && craft->view.turret_station == 0 && dest && dest != craft) {
        std::snprintf(buf, sizeof buf, "%s %s", text_lookup("HUD_FPP"), object_name_long(dest));
        text(buf, x, y - 3, 10, colour);
    }
    g2d_rect(x - b - 1, y - 2, x + b + 1, y + th + 2, colour, 0);
    g2d_line(x - hw, y + th + 4, x + hw, y + th + 4, colour, 0);
    // More labels than fit at 32 pixels each; the surplus falls outside the tape and is dropped by
    // the fit test or the clip.
    const int n = hw / 12;
    // The next multiple of ten to the right. At 347 it is 350, placed 9 pixels right of the
    // centre; at 350 it is 0, placed 32 pixels right.
    const int x0 = x + (10 - deg % 10) * 32 / 10;
    const int first = (deg / 10 + 1) * 10 % 360;
    SavedClip saved;
    g2d_clip_save(&saved);
    // A label that the box or the tape's end would cut is left out: a cut "350" beside the box
    // read as another heading ("34" next to "[347]").
    const auto label = [&](int value, int lx, int left, int right) {
        std::snprintf(buf, sizeof buf, "%d", value);
        const int w = g2d_text_width(buf, 0);
        if (lx - w / 2 < left || lx + (w + 1) / 2 > right) return;
        text(buf, lx, ty, 9, colour);
    };
    g2d_clip_set(x + b + 1, y - 2, x + hw, y + th + 4);
    for (int j = 0; j < n; ++j) label((first + 10 * j) % 360, x0 + 32 * j, x + b + 1, x + hw);
    g2d_clip_set(x - hw, y - 2, x - b - 1, y + th + 4);
    // The added turn keeps the remainder positive: one step left of 0 reads 350.
    for (int j = 1; j <= n; ++j) label(((first - 10 * j) % 360 + 360) % 360, x0 - 32 * j, x - hw, x - b - 1);
    g2d_clip_set(x - hw, y - 2, x + hw, y + th + 4);
    for (int j = 0; j <= 2 * n; ++j) {
        const int xk = x0 - 32 * n + 32 * j;
        g2d_line(xk, y + th + 2, xk, y + th + 4, colour, 1);
    }
    g2d_clip_restore(&saved);
    // The tape itself works without a player craft; the markers and waypoint text need one.
    if (!craft) return;
    const auto toward = [&](const Vector3d& p) {
        Vector3d dir;
        vec3d_sub(dir, p, craft->position);
        return dir;
    };
    if (dest && dest != craft) tape_marker_draw(x, y, hw, th, 32, 1, craft_axes(*craft, toward(dest->position)));
    RegionObject* target = craft->selected_target;
    if (target && target != craft) tape_marker_draw(x, y, hw, th, 32, 0, craft_axes(*craft, toward(target->position)));
    OrderQueue* q = order_queue_find(*craft);
    // The waypoint shown is the one after the current entry, so that entry must exist and index e
    // + 1 must stay within 0 to 7.
    if (!q || q->current < 0 || q->current + 1 >= 8) return;
    const int e = q->current;
    RegionRecord* wr = q->regions[e + 1];
    if (!wr) return;
    if (wr == craft->region) {
        const Vector3d dir = toward(order_queue_position(q, *craft, e + 1));
        tape_marker_draw(x, y, hw, th, 32, 2, craft_axes(*craft, dir));
        // The distance runs from surface to surface, less both radii where there is a target. When
        // they overlap it turns negative and milli_text shows 0.
        double r = vec3d_length(dir) - craft->radius;
        if (RegionObject* to = order_queue_target(q, e + 1)) r -= to->radius;
        milli_text(buf, sizeof buf, "R:", static_cast<int64_t>(r));
    } else if (craft->region && craft->region->surface != 0) {
        std::snprintf(buf, sizeof buf, "%s", wr->name ? wr->name : "");
    } else {
        std::snprintf(buf, sizeof buf, " (%s) ", name_strip_z(wr->name));
    }
    const int flags = colour == 0 ? 4 : 0x104;
    const uint32_t colours = colour == 0 ? 0u : static_cast<uint32_t>(colour) << 16;
    g2d_text_palette(buf, x + hw, y + sy(34), flags, 0, colours);
    // The waypoint's index is e + 1 and the display counts from one, so with entry 0 current it
    // reads WP 2.
    std::snprintf(buf, sizeof buf, "WP %d", e + 2);
    g2d_text_palette(buf, x + hw, y + sy(21), flags, 0, colours);
}
