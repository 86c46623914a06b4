/*
 * Draws the scanner disc, the markers over the main view, the weapon locks with their range dial,
 * and the turret station's sight. hud_tacscan_draw rebuilds the target list, places blips through
 * scope_polar, marks the selected target in the view and then advances the weapon locks. The lock
 * positions are shared: weapon_range_dial moves a seeking lock and draws it, and
 * weapon_lock_advance catches it once it comes near its target. MarkerColour carries the last
 * marker's colour to target_marker_draw, which uses it up. Marker drawing leaves the clip at full
 * screen, so callers set their own again afterwards.
 */
#include "hud/tacscan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/random.h"
#include "core/view_state.h"
#include "hud/g2d.h"
#include "hud/hud.h"
#include "hud/g2d_batch.h"
#include "hud/hud_host.h"
#include "hud/hud_world.h"
#include "hud/mfd_frame.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "player/craft_stores.h"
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
#include "world/anomaly.h"
#include "hud/region_scene.h"
#include "hud/symbology.h"
#include "hud/view.h"
#include "hud/weapon_line.h"
#include "regions/region.h"
#include "world/guided.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/objects.h"
#include "world/target_list.h"
#include "world/world_events.h"

// Palette index given to the latest object_marker_draw, or -1 when target_marker_draw has used it
// up since; target_marker_draw then falls back to the HUD colour.
int MarkerColour = -1;
// Non-zero adds the intercept markers for a selected dynamic object in hud_tacscan_draw and makes
// a disrupted target's marker flicker more; zero draws the plain object marker.
uint8_t TacscanLockDisplay = 1;

namespace {

// The range that makes one full turn of the dial in range_tick_angle; weapon_range_dial also sizes
// its circle as a share of it.
constexpr int64_t kDialRange = 110000;

FleetCraftRecord* player_record() { return fleet_record(PlayerCraft); }
int sx(int n) { return hud_scale_x(n); }
int sy(int n) { return hud_scale_y(n); }
bool blink_phase() { return Clock.blink750 != 0; }

// A sine or cosine ratio as fixed_asin / fixed_acos take it (v / 2^31), held below 2^31.
int32_t ratio31(double num, double den) {
    // A zero denominator gives ratio 0 instead of a division by zero. The clamp matters at the
    // ends: 1.0 would become 2147483648, one more than int32_t holds, while 0.5 becomes
    // 1073741824.
    const double r = den > 0 ? num / den : 0.0;
    return static_cast<int32_t>(std::clamp(r * 2147483648.0, -2147483647.0, 2147483647.0));
}

// Null and objects that are not dynamic count as undisturbed, so markers without an object can be
// passed in unchecked.
bool disrupted(const RegionObject* o) {
    const DynamicObject* d = o ? o->as_dynamic() : nullptr;
    return d && (d->state_bits & kStateEmd);
}

double length(const Vector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// h is half the side, measured from the centre at x, y.
void square(int x, int y, int h, int colour) { g2d_rect(x - h, y - h, x + h, y + h, colour, 1); }

void text(const char* s, int x, int y, int flags, int colour) {
    g2d_text_palette(s, x, y, flags, 0, static_cast<uint32_t>(colour & 0xFF));
}

// The labels of the markers drawn since marker_labels_begin, as screen boxes; none are kept
// outside such a pass.
struct LabelBox {
    int x0, y0, x1, y1;
};
// Set between marker_labels_begin and marker_labels_end. While it is set, g_labels grows with each
// label accepted, so the order of drawing decides which of two overlapping labels shows.
bool g_label_pass = false;
std::vector<LabelBox> g_labels;

// Whether a marker label (text at x, y with the text flags, font 0) may show: outside a label
// pass always; inside one only when it overlaps no label placed before it, and then it is placed.
bool label_place(const char* s, int x, int y, int flags) {
    if (!g_label_pass) return true;
    // The box follows the text flags: 8 centres on x, 4 ends at x, 2 lifts the box by four fifths
    // of its height, 1 by two fifths. A text 40 wide and 10 high at 200,100 with flags 8 and 2
    // takes x 180 to 220 and y 92 to 102.
    const int w = g2d_text_width(s, 0), h = g2d_text_height(0);
    LabelBox b{x, y, x + w, y + h};
    if (flags & 8) b.x0 = x - w / 2, b.x1 = b.x0 + w;
    else if (flags & 4) b.x0 = x - w, b.x1 = x;
    if (flags & 2) b.y0 = y - h * 4 / 5, b.y1 = b.y0 + h;
    else if (flags & 1) b.y0 = y - h * 2 / 5, b.y1 = b.y0 + h;
    // Boxes that merely touch count as overlapping. A refused label is not recorded, so it does
    // not block later ones.
    for (const LabelBox& o : g_labels)
        if (b.x0 <= o.x1 && o.x0 <= b.x1 && b.y0 <= o.y1 && o.y0 <= b.y1) return false;
    g_labels.push_back(b);
    return true;
}

// The view tests of the markers: in front, inside the view's opening.
bool in_view_cone(const Vector3d& v) {
    // The height is stretched by the screen's aspect so that both axes compare against z. On a 640
    // x 480 screen a point at z 400 passes with x within 400 and y within 300 of the axis, bounds
    // excluded. The lower bound on z keeps points behind or at the eye away from the projection.
    if (v.z < 1.0 / 2097152.0) return false;
    const int w = std::max(1, hud_screen_width()), h = std::max(1, hud_screen_height());
    const double d = std::fabs(v.y * w / h);
    return d < v.z && std::fabs(v.x) < v.z;
}

// The weapon class row of a lock's item against its target (0: it cannot engage it).
const ObjectData* weapon_row(int row) {
    // Row 0 and rows outside the table come back as null, which callers take as no usable weapon.
    return row > 0 && row < objects_kind_count() ? &object_data()[static_cast<size_t>(row)] : nullptr;
}

}  // namespace

// Called by weapon_locks_update on the step into state 2, so it sounds once per lock gained and
// not on each frame held. A command ship beeps for a hostile target and gets a crew message for
// any other; a craft that is neither command ship nor fighter stays silent.
void lock_announce(FleetCraftRecord& c, const RegionObject* target) {
    const bool hostile = c.is_hostile(target, 0);
    if (c.is_command_ship) {
        world_voice_queue("ZQV5.WAV", 2000);
        if (hostile) world_effect_play("BEEP10.WAV", nullptr, nullptr, 0.0f, 0.9f);
        else crew_message_post(3, text_lookup("ZQV83CCM"), "ZQV83CCM.WAV", nullptr, 500, 15, 4);
    } else if (c.is_fighter) {
        pilot_voice_message(c.craft_slot, text_lookup("PILOT_LOCK"));
        world_effect_play("BEEP10.WAV", nullptr, nullptr, 0.0f, 0.9f);
    }
}

namespace {

// The intercept points of the craft's guns on the target (corner markers, colour 4 when the shot
// would not live to get there) and, for guns that aim by lead, the lead symbol two target radii
// ahead of it (colour 4 while the target lies within the craft's gun range).
void intercept_markers_draw(const FleetCraftRecord& c, const DynamicObject& t, const Placement& view) {
    // The craft's whole speed is added to the shot's when its velocity has any forward part, and
    // nothing is added otherwise. With max_thrust 1000 and a craft speed of 200 the shot is
    // reckoned at 1200 moving forward and 1000 backing away.
    const Vector3d fwd = placement_column(c.placement, 0);
    const double own = length(c.velocity);
    const bool forward = c.velocity.x * fwd.x + c.velocity.y * fwd.y + c.velocity.z * fwd.z > 0;
    bool lead = false;
    MarkerRequest m;
    m.reference = c.position;
    m.style = 3;
    for (const GunMountRecord& g : c.gun_mounts) {
        const ObjectData* row = weapon_row(g.weapon_kind);
        if (!row) continue;
        // Guns with this flag get no corner marker of their own; however many there are, they
        // share the one lead symbol drawn after the loop.
        if (row->behaviour_flags & 0x20000) {
            lead = true;
            continue;
        }
        const float speed = static_cast<float>(row->max_thrust + (forward ? own : 0.0));
        Vector3d p;
        float time = 0;
        if (!ray_sphere_intersect(&p, &time, t.position, t.velocity, c.position, speed)) continue;
        m.view = world_to_view(view, p);
        // The flight time is multiplied by 1000 to compare with shot_lifetime: a time of 2.5
        // against a lifetime of 2000 gives 2500, too long, so colour 4. The request has no object,
        // so no labels follow.
        m.colour = time * 1000.0f > static_cast<float>(row->shot_lifetime) ? 4 : 2;
        object_marker_draw(m);
    }
    if (!lead) return;
    const double v = length(t.velocity);
    // A target at rest keeps the symbol on its centre, which also avoids dividing by a zero speed.
    // A moving one with radius 50 has it 100 units ahead along its velocity.
    Vector3d p = t.position;
    if (v > 0) p += Vector3d{t.velocity.x / v * 2 * t.radius, t.velocity.y / v * 2 * t.radius, t.velocity.z / v * 2 * t.radius};
    const double dist = length({t.position.x - c.position.x, t.position.y - c.position.y, t.position.z - c.position.z});
    m.view = world_to_view(view, p);
    m.colour = c.object_data && c.object_data->weapon_range > dist ? 4 : 2;
    object_marker_draw(m);
}

// The name of an object as the markers show it.
const char* name_of(const RegionObject* o) { return object_name_long(o); }

}  // namespace

// Projects a view-space direction onto the disc: the bearing around the view axis gives the angle
// on the disc, and the angle away from the axis gives the distance from its centre. A zero vector
// counts as the centre and returns true; on a false return both offsets may hold no usable place,
// so the caller must skip the blip.
bool scope_polar(const Vector3d& v, int& ox, int& oy, int radius) {
    ox = oy = 0;
    if (v.x == 0 && v.y == 0 && v.z == 0) return true;
    const double h = std::hypot(v.x, v.y), n = length(v);
    // The larger of h and the component is used as divisor so that rounding cannot push the ratio
    // past 1. The arcsine covers just the right half; a negative x is mirrored by taking it from
    // half a turn, 0x8000. Straight ahead has no bearing and takes 0.
    int32_t a = h > 0 ? fixed_asin(ratio31(v.y, std::max(h, std::fabs(v.y)))) : 0;
    if (v.x < 0) a = 0x8000 - a;
    // Anything within 10 units of the eye is refused, as its direction would jump about with tiny
    // movements.
    if (n <= 10) return false;
    int32_t e = fixed_acos(ratio31(v.z, std::max(n, std::fabs(v.z))));
    if (v.z < 0) e = 0x8000 - e;
    // Half a turn off the axis reaches the rim and a quarter turn half of it: with radius 80, an
    // angle of 0x4000 gives 40. The product is taken in 64 bits before the division.
    const int32_t r = static_cast<int32_t>(static_cast<int64_t>(e) * radius / 0x8000);
    int32_t c = 0, s = 0;
    fixed_sincos(c, s, static_cast<Angle>(a) << 16);
    ox = fixed_mul(r, c);
    oy = fixed_mul(r, s);
    return std::abs(ox) <= radius && std::abs(oy) <= radius;
}

// Half size in pixels, falling with distance: radius 50 at 3000 gives 10. Results below 2 or above
// 200 both become 2, so a very near object gets the smallest marker and not a huge one; so do a
// missing object and a zero distance.
int marker_size(const RegionObject* o, double view_distance) {
    if (!o || view_distance <= 0) return 2;
    const double r = std::trunc(o->radius * 600.0 / view_distance);
    return r < 2 || r > 200 ? 2 : static_cast<int>(r);
}

void object_marker_draw(const MarkerRequest& q) {
    // A disrupted object's marker drops out at random, and MarkerColour keeps its former value on
    // such a call.
    if (disrupted(q.object) && (kvl::rand() & 4)) return;
    // Stored before the view tests so that target_marker_draw has the target's colour even when
    // the marker itself is off the screen, which is when its pointer line is needed.
    MarkerColour = q.colour;
    if (!in_view_cone(q.view)) return;
    int x = 0, y = 0;
    view_to_screen(q.view.x, q.view.y, q.view.z, x, y);
    // The bounds test below reads the clip globals, so the full clip has to be set first. It stays
    // set on return, and a caller drawing inside a panel must set its clip again.
    g2d_clip_full();
    if (x < ClipLeft || x >= ClipRight || y < ClipTop || y >= ClipBottom) return;
    const int r = marker_size(q.object, length(q.view));
    const DynamicObject* d = q.object ? q.object->as_dynamic() : nullptr;
    if (d && q.distress_ring && d->sos_time > 0) g2d_circle(x, y, r + 2, 9, 255);
    // The distance from the centre at which the name goes below and the figure above; the bracket
    // and plus styles replace it to suit their own size.
    int s = r + 2;
    const int style = q.style & 0xFF, opaque = q.style & 0x100;
    char buf[64];
    switch (style) {
        case 1: {
            const int a = r + 1, l = std::max(2, r / 2);
            g2d_line(x - a, y - a, x - a + l, y - a, q.colour, 1), g2d_line(x - a, y - a, x - a, y - a + l, q.colour, 1);
            g2d_line(x + a, y - a, x + a - l, y - a, q.colour, 1), g2d_line(x + a, y - a, x + a, y - a + l, q.colour, 1);
            g2d_line(x - a, y + a, x - a + l, y + a, q.colour, 1), g2d_line(x - a, y + a, x - a, y + a - l, q.colour, 1);
            g2d_line(x + a, y + a, x + a - l, y + a, q.colour, 1), g2d_line(x + a, y + a, x + a, y + a - l, q.colour, 1);
            s = r + 3;
            break;
        }
        case 2:
            g2d_line(x - 3, y, x + 3, y, q.colour, 1), g2d_line(x, y - 3, x, y + 3, q.colour, 1);
            s = 5;
            break;
        // Four corners opening inward, sized in scaled pixels and not from the object. This style
        // returns before the labels, as do the two numbered ones.
        case 3: {
            const int a = sx(4), l = sx(3);
            for (int dx : {-1, 1})
                for (int dy : {-1, 1}) {
                    g2d_line(x + dx * a, y + dy * a, x + dx * (a - l), y + dy * a, q.colour, 1);
                    g2d_line(x + dx * a, y + dy * a, x + dx * a, y + dy * (a - l), q.colour, 1);
                }
            return;
        }
        // The number is kept from zero and shown from one; flags 9 centre it both ways on the
        // filled shape.
        case 4:
            g2d_circle(x, y, sx(6), q.colour, 255);
            std::snprintf(buf, sizeof buf, "%d", q.number + 1);
            text(buf, x, y, 9, 0);
            return;
        case 5:
            g2d_rect_fill(x - sx(6), y - sx(6), x + sx(6), y + sx(6), palette_argb(q.colour, 255), 1);
            std::snprintf(buf, sizeof buf, "%d", q.number + 1);
            text(buf, x, y, 9, 0);
            return;
        default: square(x, y, r, q.colour); break;
    }
    if (!q.object) return;
    // Each label keeps its place in a label pass while the rotating bit hides it for a moment.
    const int rot = Clock.rotating_bit;
    if (label_place(name_of(q.object), x, y + s + 1, 8) && !(rot & 1))
        text(name_of(q.object), x, y + s + 1, 8 | opaque, q.colour);
    // The upper label is the integrity once the object is fully scanned or the request asks for
    // it, and otherwise the distance.
    if (d && (object_scan_percent(d) == 100 || q.full_health)) {
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(d->integrity));
        if (label_place(buf, x, y - s, 8 | 2) && !(rot & 2)) text(buf, x, y - s, 8 | 2 | opaque, q.colour);
    } else {
        // Measured from hull to hull: centres 5000 apart with radii 200 and 100 give 4700. The
        // result goes negative when the two spheres overlap.
        const double dist = length({q.object->position.x - q.reference.x, q.object->position.y - q.reference.y,
                                    q.object->position.z - q.reference.z}) -
                            q.object->radius - (PlayerCraft ? PlayerCraft->radius : 0.0f);
        milli_text(buf, sizeof buf, nullptr, static_cast<int64_t>(dist));
        if (label_place(buf, x, y - s + 1, 8 | 2) && !(rot & 2)) text(buf, x, y - s + 1, 8 | 2 | opaque, q.colour);
    }
}

// Starts a pass with no boxes held, so labels from an earlier pass cannot block new ones. Pair it
// with marker_labels_end, or later single markers would still lose their labels to the boxes kept
// here.
void marker_labels_begin() {
    g_label_pass = true;
    g_labels.clear();
}

void marker_labels_end() {
    g_label_pass = false;
    g_labels.clear();
}

void hud_clip_view() { g2d_clip_set(HudViewClip.left, HudViewClip.top, HudViewClip.right, HudViewClip.bottom); }

// Draws a line from the view's centre toward a selected target that lies outside the given
// rectangle, with a boxed cross near the edge. It belongs after the markers, since it takes its
// colour from the last of them.
void target_marker_draw(int centre_y, const Placement& view, int left, int top, int right, int bottom) {
    const int hud = hud_colour_index();
    const int colour = MarkerColour >= 0 ? MarkerColour : hud;
    // Cleared before the early returns, so a frame without a pointer does not hand its colour on
    // to a later one.
    MarkerColour = -1;
    const FleetCraftRecord* c = player_record();
    const RegionObject* t = c ? c->selected_target : nullptr;
    if (!t) return;
    Vector3d v = world_to_view(view, t->position);
    // For a target behind the eye z is turned positive and x and y are kept, so the line still
    // leads to the side to turn to: (300, 0, -400) is projected as (300, 0, 400). Such a pointer
    // shows in just one HudBlink phase.
    if (v.z < 0) {
        if (!HudBlink) return;
        v.z = -v.z;
    }
    if (v.z < 0.01) return;
    int x = 0, y = 0;
    view_to_screen(v.x, v.y, v.z, x, y);
    // Pull far points in along the line to the centre so the clip works in int range.
    const int cx = hud_screen_width() / 2;
    const double far = 1e6;
    // Both offsets shrink by the same factor, which keeps the line's direction. Offsets of 4000000
    // and 1000000 give k = 0.25 and become 1000000 and 250000.
    if (std::fabs(static_cast<double>(x) - cx) > far || std::fabs(static_cast<double>(y) - centre_y) > far) {
        const double k = far / std::max(std::fabs(static_cast<double>(x) - cx), std::fabs(static_cast<double>(y) - centre_y));
        x = cx + static_cast<int>((x - cx) * k), y = centre_y + static_cast<int>((y - centre_y) * k);
    }
    if (x >= left && x <= right && y >= top && y <= bottom) return;  // inside the view: the marker shows it
    g2d_clip_set(left, top, right, bottom);
    // line_clip works against the rectangle set just before, returns true when nothing of the line
    // is left, and otherwise puts the ends in the LineClip globals. The full clip must be put back
    // on this way out too.
    if (line_clip(x, y, cx, centre_y)) {
        g2d_clip_full();
        return;
    }
    // Reads the LineClip globals, so it must run after each successful line_clip and before the
    // next. Offsets near a million square to about 10^12, hence the 64-bit sums.
    const auto inner_first = [&](int& ex, int& ey, int& ix, int& iy) {
        // The end nearer the target is the edge end.
        const int64_t d0 = int64_t(LineClipX0 - x) * (LineClipX0 - x) + int64_t(LineClipY0 - y) * (LineClipY0 - y);
        const int64_t d1 = int64_t(LineClipX1 - x) * (LineClipX1 - x) + int64_t(LineClipY1 - y) * (LineClipY1 - y);
        ex = d0 <= d1 ? LineClipX0 : LineClipX1, ey = d0 <= d1 ? LineClipY0 : LineClipY1;
        ix = d0 <= d1 ? LineClipX1 : LineClipX0, iy = d0 <= d1 ? LineClipY1 : LineClipY0;
    };
    int ex, ey, ix, iy;
    inner_first(ex, ey, ix, iy);
    g2d_line(ex, ey, ix, iy, colour, 1);
    const int p = sx(2);
    g2d_line(ix - p, iy, ix + p, iy, hud, 1), g2d_line(ix, iy - p, ix, iy + p, hud, 1);
    // The line is clipped again to a rectangle 12 pixels smaller, so the cross, whose arms are 12
    // long, reaches no further than the outer rectangle. The cross blinks while the box around it
    // stays.
    g2d_clip_set(left + 12, top + 12, right - 12, bottom - 12);
    if (!line_clip(x, y, cx, centre_y)) {
        inner_first(ex, ey, ix, iy);
        if (!blink_phase()) {
            g2d_line(ex - 12, ey - 12, ex + 12, ey + 12, colour, 0);
            g2d_line(ex - 12, ey + 12, ex + 12, ey - 12, colour, 0);
        }
        square(ex, ey, 6, colour);
        square(ex, ey, 5, colour);
    }
    g2d_clip_full();
}

// Moves a lock one step per call: 0 seeking, 1 on the target, 2 locked. A seeking lock therefore
// needs at least two calls to reach 2. The return is true just on the step from 1 to 2, so a lock
// that loses its range band and regains it is announced again.
bool weapon_lock_advance(WeaponLock& lock, bool primary, const LockFrame& f, int tolerance) {
    // An unseen target sends the primary lock back to seeking, while the others keep their state
    // until the target is seen again. The screen position in f is not read here, as it is filled
    // in for visible targets alone.
    if (!f.visible) {
        if (primary) lock.state = 0;
        return false;
    }
    if (f.disrupted) {
        if (lock.state != 0) lock.state = 0;
        return false;
    }
    bool announce = false;
    switch (lock.state) {
        case 0:
            // Both axes must be within the tolerance: with 8 and a lock at x 100, a target at x
            // 107 is caught if y is near too, one at 109 is not. weapon_range_dial supplies the
            // movement that brings the lock there.
            if (std::abs(lock.x - f.sx) <= tolerance && std::abs(lock.y - f.sy) <= tolerance) lock.state = 1;
            break;
        case 1:
            if (f.armed && f.in_band) lock.state = 2, announce = true;
            break;
        default:
            if (!f.armed || !f.in_band) lock.state = 1;
            break;
    }
    // Once caught, the lock rides on the target's screen position; in state 0 the place is left to
    // weapon_range_dial.
    if (lock.state != 0) lock.x = static_cast<int16_t>(f.sx), lock.y = static_cast<int16_t>(f.sy);
    return announce;
}

void weapon_locks_update(const Placement& view) {
    FleetCraftRecord* c = player_record();
    if (!c || !weapon_locks_active(*c)) return;
    // Craft other than command ships use the first lock alone; the smaller of the two counts keeps
    // the loop inside the vector.
    const size_t n = std::min(c->weapon_locks.size(), size_t(c->is_command_ship ? kCommandShipWeaponLocks : 1));
    for (size_t i = 0; i < n; ++i) {
        WeaponLock& l = c->weapon_locks[i];
        if (!l.target || l.slot < 0) continue;
        const int item = weapon_slot_item(c, static_cast<int>(i));
        // Item 9999 empties the lock here, before the item table is asked for a row.
        if (item == 9999) {
            WeaponLock::Clear(&l);
            continue;
        }
        const double D = length({l.target->position.x - c->position.x, l.target->position.y - c->position.y,
                                 l.target->position.z - c->position.z});
        const Vector3d v = world_to_view(view, l.target->position);
        const ObjectData* k = weapon_row(weapon_target_row(item_table_index(item), l.target));
        LockFrame f;
        // A null weapon row makes the target count as unseen, so the test on k also guards the
        // reads of its ranges below.
        f.visible = k && v.z >= 512 && in_view_cone(v);
        if (f.visible) {
            view_to_screen(v.x, v.y, v.z, f.sx, f.sy);
            if (i > 0) {
                hud_clip_view();
                square(f.sx, f.sy, 2, 95);
                g2d_clip_full();
            }
            f.disrupted = disrupted(c) || disrupted(l.target);
            f.armed = c->weapons_armed != 0;
            // D runs from centre to centre, unlike the hull-to-hull range shown in the panel, so
            // the lock can drop while the figure still reads below max_range. Both limits
            // themselves lie outside the band.
            f.in_band = D > k->min_range && D < k->max_range;
        }
        if (weapon_lock_advance(l, i == 0, f, sx(8))) lock_announce(*c, l.target);
    }
}

// Converts a range to a dial angle with 65536 to the turn; values outside the dial are held at its
// ends. 27500 gives 16384, a quarter turn, which range_tick_draw puts at the right of the circle.
int range_tick_angle(int64_t range) {
    range = std::clamp<int64_t>(range, 0, kDialRange);
    return static_cast<int>(65536 * range / kDialRange);
}

// A triangle with its tip on the circle and its base sx(8) further out, turned to follow the
// angle. At a quarter turn the sine is 1 and the cosine 0, so the tip is at cx + radius, cy and
// the base stands upright.
void range_tick_draw(int cx, int cy, int radius, int64_t range, int colour, bool filled) {
    const int a = range_tick_angle(range);
    int32_t c = 0, s = 0;
    fixed_sincos(c, s, static_cast<Angle>(a) << 16);
    // Clockwise from the top: x grows with the sine, y falls with the cosine.
    const double sn = s / 1073741824.0, cs = c / 1073741824.0;
    const double out = radius + sx(8), half = sx(4);
    const int ax = cx + static_cast<int>(std::lround(radius * sn)), ay = cy - static_cast<int>(std::lround(radius * cs));
    const double bx = cx + out * sn, by = cy - out * cs;
    const int b0x = static_cast<int>(std::lround(bx + half * cs)), b0y = static_cast<int>(std::lround(by + half * sn));
    const int b1x = static_cast<int>(std::lround(bx - half * cs)), b1y = static_cast<int>(std::lround(by - half * sn));
    if (filled) {
        // g2d_triangle is handed its points with y first and x second, the reverse of the line
        // calls below.
        const int p0[3] = {ay, ax, 0}, p1[3] = {b0y, b0x, 0}, p2[3] = {b1y, b1x, 0};
        g2d_triangle(palette_argb(colour, 255), p0, p1, p2);
    } else {
        g2d_line(ax, ay, b0x, b0y, colour, 1);
        g2d_line(b0x, b0y, b1x, b1y, colour, 1);
        g2d_line(b1x, b1y, ax, ay, colour, 1);
    }
}

// Rounds a 16.16 value to the nearest integer with halves going away from zero: 0x18000 gives 2
// and -0x18000 gives -2. The 64-bit copy keeps the negation and the added half from overflowing at
// the ends of int32_t.
int32_t fixed_round(int32_t v) {
    const int64_t w = v;
    return static_cast<int32_t>(w >= 0 ? (w + 0x8000) >> 16 : -((-w + 0x8000) >> 16));
}

void weapon_range_dial(int cx, int cy, int R) {
    FleetCraftRecord* c = player_record();
    if (!c || !weapon_locks_active(*c) || c->weapon_locks.empty()) return;
    const int hud = hud_colour_index();
    WeaponLock& primary = c->weapon_locks[0];
    if (primary.slot >= 0) {
        const int item = weapon_slot_item(c, 0);
        // k is null when the weapon cannot engage the target, which turns the dial to colour 4 and
        // makes it blink. The ranges come from the weapon's own row, so the dial keeps its size in
        // that case.
        const ObjectData* k = weapon_row(weapon_target_row(item_table_index(item), primary.target));
        const ObjectData* own = weapon_row(item_table_index(item));
        const int colour = k ? hud : 4;
        const double max_range = own ? own->max_range : 0.0, min_range = own ? own->min_range : 0.0;
        // With R 100 a max_range of 55000 gives 50 before scaling. The upper bound is never below
        // 20 because std::clamp needs its bounds in order, even for a tiny R.
        int rr = static_cast<int>(R * max_range / kDialRange);
        rr = sx(std::clamp(rr, 20, std::max(20, R)));
        if (colour == hud || !blink_phase()) {
            g2d_circle(cx, cy, rr, colour, 255);
            range_tick_draw(cx, cy, rr, static_cast<int64_t>(std::min<double>(max_range, kDialRange)), colour, false);
            range_tick_draw(cx, cy, rr, static_cast<int64_t>(min_range), colour, false);
            if (primary.target) {
                const RangeClosing rc = range_closing(*c, *primary.target);
                const int64_t d = std::clamp<int64_t>(rc.range, 0, kDialRange);
                // A target at or beyond the dial's end is held at the full turn, and its tick
                // blinks to tell it from one truly in range.
                if (d < kDialRange || !blink_phase()) range_tick_draw(cx, cy, rr, d, colour, true);
            }
        }
    }
    const size_t n = std::min(c->weapon_locks.size(), size_t(c->is_command_ship ? kCommandShipWeaponLocks : 1));
    for (size_t i = 0; i < n; ++i) {
        WeaponLock& l = c->weapon_locks[i];
        if (!l.target || l.slot < 0) continue;
        // A primary lock whose target left the view's opening goes back to seeking at once, so the
        // branch below gives it a new place in this same draw.
        if (i == 0 && l.state != 0 &&
            (l.x < HudViewClip.left || l.x > HudViewClip.right || l.y < HudViewClip.top || l.y > HudViewClip.bottom))
            l.state = 0;
        int colour = i == 0 ? hud : 95;
        if (l.state == 1) {
            if (blink_phase()) continue;
            colour = 15;
        } else if (l.state == 2) {
            if (!HudBlink) continue;
            colour = 15;
        }
        if (l.state != 0) {
            // The cross marks a lock on a target that is not hostile.
            if (!c->is_hostile(l.target, 0) && HudBlink) {
                const int a = sx(8);
                g2d_line(l.x - a, l.y - a, l.x + a, l.y + a, colour, 1);
                g2d_line(l.x - a, l.y + a, l.x + a, l.y - a, colour, 1);
            }
        } else {
            // A seeking lock wanders on a curve made of two phases. The sines and cosines reach
            // 2^30, so the shift by 25 leaves at most 32 either way, and the lock stays within 128
            // pixels of cx and 64 of cy. weapon_lock_advance tests this place on its next call.
            int32_t cp = 0, sp = 0, cq = 0, sq = 0;
            fixed_sincos(cp, sp, static_cast<Angle>(l.phase_p & 0xFFFF) << 16);
            fixed_sincos(cq, sq, static_cast<Angle>(l.phase_q & 0xFFFF) << 16);
            l.x = static_cast<int16_t>(cx + 2 * (cp >> 25) - 2 * (sq >> 25));
            l.y = static_cast<int16_t>(cy + (cq >> 25) - (sp >> 25));
            if (!Clock.paused) {
                // The phases advance by elapsed time and wrap at a full turn; a frame_time of 16
                // adds 1024 to phase_p, which then comes round in 64 frames. The unequal rates
                // vary the path, and a pause holds it still.
                l.phase_p = (l.phase_p + 64 * Clock.frame_time) & 0xFFFF;
                l.phase_q = (l.phase_q + 29 * Clock.frame_time) & 0xFFFF;
            }
        }
        const int h = sx(6);
        g2d_line(l.x, l.y - h, l.x + h, l.y, colour, 1), g2d_line(l.x + h, l.y, l.x, l.y + h, colour, 1);
        g2d_line(l.x, l.y + h, l.x - h, l.y, colour, 1), g2d_line(l.x - h, l.y, l.x, l.y - h, colour, 1);
    }
}

RangeClosing range_closing(const RegionObject& craft, const RegionObject& o) {
    RangeClosing r;
    const Vector3d d{o.position.x - craft.position.x, o.position.y - craft.position.y, o.position.z - craft.position.z};
    const double dist = length(d);
    // Negative when the two hulls overlap; callers that put it on the dial clamp it.
    r.range = static_cast<int64_t>(dist - craft.radius - o.radius);
    const Vector3d dv{craft.velocity.x - o.velocity.x, craft.velocity.y - o.velocity.y, craft.velocity.z - o.velocity.z};
    // The full relative speed, not just the part along the line between the two, so a craft
    // passing sideways also shows a figure. The sign of the dot product supplies away: a craft
    // moving at 100 straight toward a resting object gives closing 100 and away false.
    r.closing = static_cast<int64_t>(length(dv));
    r.away = dist > 0 && (d.x * dv.x + d.y * dv.y + d.z * dv.z) / dist < 0;
    return r;
}

void range_closing_text(const RegionObject* o, int rx, int ry, int rflags, int cx, int cy, int cflags, int colour) {
    const FleetCraftRecord* c = player_record();
    if (!c || !o) return;
    const RangeClosing rc = range_closing(*c, *o);
    char buf[48];
    milli_text(buf, sizeof buf, "R ", rc.range);
    text(buf, rx, ry, rflags, rc.range < 1000000 ? 79 : 95);
    std::snprintf(buf, sizeof buf, "C %ld", static_cast<long>(rc.closing));
    text(buf, cx, cy, cflags, rc.away ? 4 : colour);
}

bool object_type_12_to_15(const RegionObject* o) {
    const ObjectData* d = object_kind_data(o);
    return d && d->type_code >= 12 && d->type_code <= 15;
}

void hud_tacscan_draw(int left, int right, int top, int bottom, const Placement& view) {
    FleetCraftRecord* c = player_record();
    if (!c) return;
    SavedClip saved;
    g2d_clip_save(&saved);
    g2d_clip_set(left, top, right, bottom);
    g2d_rect_fill(left, top, right, bottom, c->hud_focus == 0 ? kMfdFillFocus : kMfdFill, 1);
    const int hud = hud_colour_index();
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    // When this returns false the disc is replaced by the malfunction text, and neither the
    // selection nor the locks are updated. The saved clip has to be restored here as well.
    if (!stores_consume(c, 4, 5)) {
        g2d_text_palette(text_lookup("MALFUNCTION"), cx, cy, 9, 1, 4);
        g2d_clip_restore(&saved);
        return;
    }
    top += 2;
    int R = cy - top - (c->is_command_ship ? 2 : 0);
    left += 4, bottom -= 2;
    if (c->is_command_ship && c->tacscan_mode > 3) c->tacscan_mode = 2;
    // The mode owns these three bits and leaves the rest of the filter alone: 0x1003 in mode 0
    // becomes 0x0803. Mode 3 sets all three and also drops target_lock, so the disc is not held to
    // the selected target.
    c->scanner_filter &= ~0x1C00;
    switch (c->tacscan_mode) {
        case 0: c->scanner_filter |= 0x800; break;
        case 1: c->scanner_filter |= 0x400; break;
        case 3: c->scanner_filter |= 0x1C00, c->target_lock = 0; break;
        default: c->scanner_filter |= 0x1000; break;
    }
    const int disc = c->sensor_mode == 2 ? (c->hud_focus == 0 ? 1 : 105) : (c->hud_focus == 0 ? 24 : 20);
    g2d_circle(cx, cy, R, disc, 255);
    // The inner circle marks a quarter turn off the view axis, as scope_polar puts that angle at
    // half the radius: what is inside it lies ahead, what is outside lies behind.
    g2d_circle(cx, cy, R / 2, disc, 255);
    g2d_line(cx - R, cy, cx + R, cy, disc, 1);
    g2d_line(cx, cy - R, cx, cy + R, disc, 1);
    const int q = R / 4;
    for (int t : {-3 * q, -q, q, 3 * q}) {
        g2d_line(cx + t, cy - 2, cx + t, cy + 2, disc, 1);
        g2d_line(cx - 2, cy + t, cx + 2, cy + t, disc, 1);
    }
    R += 1;
    const int L = sy(12);
    RegionRecord* region = display_region_get();
    target_list_build(region);
    const TargetEntry* entries = target_list_entries();
    int blip_x = 0, blip_y = 0, blip_colour = 0;
    bool blip = false;
    for (int i = 0; entries && i < target_list_count(); ++i) {
        const TargetEntry& e = entries[i];
        RegionObject* o = e.object;
        const uint32_t flags = object_class_flags(o);
        const bool selected = o == c->selected_target;
        // With target_lock on, everything but the selected target is dropped. The selected target
        // must still pass the class filter; if it fails, no blip is recorded and the zero readings
        // appear below.
        if ((c->target_lock && !selected) || (flags & kClassNavigation) || !(flags & static_cast<uint32_t>(c->scanner_filter)) ||
            o == c)
            continue;
        const Vector3d v = world_to_view(view, e.position);
        int ox = 0, oy = 0;
        if (!scope_polar(v, ox, oy, R)) continue;
        const int bx = cx + ox, by = cy - oy;
        const DynamicObject* d = o->as_dynamic();
        if (d && (flags & kClassMissile) && c->sensor_mode == 0 && !selected) continue;  // no emissions are kept yet
        g2d_circle(bx, by, 2, e.colour, 255);
        if (!selected) continue;
        g2d_text_palette_within(name_of(o), left, right, top + 1, 8, 0, static_cast<uint32_t>(hud & 0xFF));
        range_closing_text(o, left + 1, top + L, 0, right - 5, top + L, 4, 95);
        blip = true, blip_x = bx, blip_y = by, blip_colour = e.colour;
        MarkerRequest m;
        m.object = o;
        m.reference = c->position;
        m.view = v;
        m.colour = e.colour;
        if (!TacscanLockDisplay) object_marker_draw(m);
        else if (!disrupted(o) || !(kvl::rand() & 2)) object_marker_draw(m);
        if (TacscanLockDisplay && d) intercept_markers_draw(*c, *d, view);
        // The marker calls left the clip at full screen, and the remaining blips must stay in the
        // panel. The offsets undo the earlier shifts of left, top and bottom, giving the original
        // rectangle.
        g2d_clip_set(left - 4, top - 2, right, bottom + 2);
    }
    // The primary lock's target takes over the selection after the list has been drawn, so a
    // change shows on the next frame. It comes before weapon_locks_update, which may clear the
    // lock.
    if (!c->weapon_locks.empty() && c->weapon_locks[0].target) c->selected_target = c->weapon_locks[0].target;
    weapon_locks_update(view);
    g2d_clip_set(left - 4, top - 2, right, bottom + 2);
    if (blip && HudBlink) g2d_circle(blip_x, blip_y, 4, blip_colour, 255);
    if (!blip) {
        const int colour = c->reactor_running ? hud : 111;
        text("R 0", left + 1, top + L, 0, colour);
        text("C 0", right - 5, top + L, 4, colour);
    }
    if (disrupted(c)) g2d_noise(left, top, right, bottom);
    g2d_clip_restore(&saved);
}

// 16 of the 240 rows of a 480-row view's half height, in the 60-degree view's tangent (tan 30).
constexpr double kHeatBarHalfTangent = 16.0 / 240.0 * 0.57735026918962576;

int heat_bar_half() { return static_cast<int>(std::lround(view_tangent_pixels(kHeatBarHalfTangent))); }

// The bar spreads from the centre as h rises to m. On a 640 wide view with half 16 it spans 304 to
// 336 at h = 0, 232 to 406 at half of m, and 160 to 475 at m. A limit of 0 returns false with the
// ends untouched, avoiding the division.
bool heat_bar_span(int32_t h, int32_t m, int w, int half, int& x0, int& x1) {
    if (m == 0) return false;
    const int64_t gap = m - h;
    x0 = sx(160) + static_cast<int>((w / 2 - half - sx(160)) * gap / m);
    x1 = sx(475) - static_cast<int>((sx(475) - w / 2 - half) * gap / m);
    return true;
}

// The low 16 bits are read as a signed angle, and a quarter turn spans h: 0x2000, 45 degrees, with
// h 128 gives 64 rows above cy, level with the 45 degree point of the labels in pitch_scale_draw.
int pitch_scale_row(int cy, int h, int angle) {
    const int a = static_cast<int16_t>(angle & 0xFFFF);
    return cy - a * 2 * h / 0x8000;
}

// The sign is dropped, as the box's height on the scale shows it: 0xE000 reads as -8192 and gives
// 45.
long pitch_scale_degrees(int angle) {
    const int a = static_cast<int16_t>(angle & 0xFFFF);
    return std::lround(std::abs(a) * 360.0 / 65536.0);
}

void pitch_scale_draw(int x, int h, int angle) {
    const int hud = hud_colour_index();
    const int cy = hud_screen_height() / 2;
    const int y = pitch_scale_row(cy, h, angle);
    const int w = sx(8), bh = sy(6);
    char buf[16];
    for (int v = -90; v <= 90; v += 10) {
        const int ly = cy - v * h / 90;
        // Labels that would run into the box with the current reading are left out.
        if (ly > y - bh - 4 && ly < y + bh + 4) continue;
        std::snprintf(buf, sizeof buf, "%d", std::abs(v));
        text(buf, x - w, ly, 1, hud);
    }
    // A step of at least 1 keeps the loop below from running forever when h is small.
    const int step = std::max(1, 2 * h / 18);
    for (int t = cy - h; t <= cy + h; t += step) g2d_line(x - w - 3, t, x - w - 1, t, hud, 1);
    g2d_line(x - w - 4, cy - h, x - w - 4, cy + h, hud, 1);
    g2d_rect(x - w - 1, y - bh, x + w + 1, y + bh, hud, 1);
    std::snprintf(buf, sizeof buf, "%ld", pitch_scale_degrees(angle));
    text(buf, x, y, 9, hud);
}

void station_attitude(const Placement& facing, int32_t& heading, int32_t& pitch) {
    // Read in the view's own sense: a station whose view is rolled half a turn against the ship
    // (its up toward the ship's down, as a mount facing down gives) mirrors the ship's side and
    // up axes, so that the tape and the scale move as the view does.
    Vector3d f = placement_column(facing, 0);
    if (placement_column(facing, 2).z < 0) f = Vector3d{f.x, -f.y, -f.z};
    pitch = fixed_asin(ratio31(f.z, 1.0));
    // The floor on the divisor covers a sight pointing straight up or down, where the heading
    // comes out as 0. The arcsine covers the forward half, so a negative f.x is mirrored through
    // half a turn; the mask then makes it positive, turning -0x4000 into 0xC000.
    heading = fixed_asin(ratio31(f.y, std::max(1e-9, std::hypot(f.x, f.y))));
    if (f.x < 0) heading = 0x8000 - heading;
    heading &= 0xFFFF;
}

constexpr int kPitchScaleHalfHeight = 128;

namespace {

// The game log (level 2) names where the station view draws a marker and the gap its figure
// reads (the craft's hull to the ship's, in units), each time the marker comes to another pixel,
// and every marker drawn on the frame its sight comes to rest: what the player sees at the sight,
// in screen pixels from the top left. A marked craft off the screen is named on that frame too,
// with its bearing from the sight's middle in the view's own sense (right, up).
void station_mark_log(int station, const RegionObject* o, const Vector3d& v, bool all) {
    struct Mark {
        const RegionObject* object;
        int x, y;
    };
    // The marks of the frame before, against which this frame's are compared. The object pointers
    // are compared and not followed, so they may outlast their objects.
    static std::vector<Mark> logged;
    static int64_t frame = -1;
    static std::vector<Mark> seen;
    if (game_log_level() < 2) return;
    if (frames_drawn() != frame) {  // a new frame: what the last one drew becomes the reference
        frame = frames_drawn();
        logged.swap(seen);
        seen.clear();
    }
    Vector3d to;
    const double gap = PlayerCraft ? vec3d_length(vec3d_sub(to, o->position, PlayerCraft->position)) - o->radius - PlayerCraft->radius : 0.0;
    int x = 0, y = 0;
    if (in_view_cone(v)) view_to_screen(v.x, v.y, v.z, x, y);
    if (!in_view_cone(v) || x < 0 || y < 0 || x >= hud_screen_width() || y >= hud_screen_height()) {
        // Not on the screen: the resting sight names which way it lies from the sight's middle.
        if (all)
            game_log_above(1, "station %d marks %s off the view, %ld degrees right and %ld up, gap %lld\n", station,
                           object_name_long(o), std::lround(std::atan2(v.x, v.z) * 180.0 / std::numbers::pi),
                           std::lround(std::atan2(v.y, std::hypot(v.x, v.z)) * 180.0 / std::numbers::pi), static_cast<long long>(gap));
        return;
    }
    seen.push_back({o, x, y});
    if (!all)
        for (const Mark& k : logged)
            if (k.object == o && k.x == x && k.y == y) return;
    game_log_above(1, "station %d marks %s at %d,%d, gap %lld\n", station, object_name_long(o), x, y,
                   static_cast<long long>(gap));
}

// Whether the manned turret's sight has come to rest on this frame: it held still since the frame
// before, which drew it turning or was the station's first. Its facing is kept per frame drawn.
bool station_sight_rests(int station, const Placement& facing) {
    // Keeps the last facing between calls, so it answers once per frame: a second call on the same
    // frame returns false. If a sight stops turning after frame 10, frame 11 returns true and
    // frame 12 false.
    static int last_station = 0;
    static int64_t last_frame = -2;
    static Vector3d forward, up;
    static bool turning = true;
    const int64_t now = frames_drawn();
    if (now == last_frame) return false;
    const Vector3d f = placement_column(facing, 0), u = placement_column(facing, 2);
    const auto same = [](const Vector3d& a, const Vector3d& b) {
        Vector3d d;
        return vec3d_length(vec3d_sub(d, a, b)) < 1e-7;
    };
    // A skipped frame or another station breaks the hold, so a view that is opened anew has to
    // stay still for one more frame before it counts as resting.
    const bool held = station == last_station && now == last_frame + 1 && same(f, forward) && same(u, up);
    const bool rests = held && turning;
    turning = !held;
    last_station = station, last_frame = now, forward = f, up = u;
    return rests;
}

}  // namespace

void turret_view_hud(const Placement& view, int station) {
    FleetCraftRecord* c = player_record();
    if (!c) return;
    const int hud = hud_colour_index();
    const int W = hud_screen_width(), H = hud_screen_height();
    target_list_build(display_region_get());
    // Stations run from 1 to 3 and the turrets from 0; a station outside that range uses the first
    // turret's placement, title and heat.
    const int s = station >= 1 && station <= 3 ? station - 1 : 0;
    const Placement* facing = craft_station_placement(c, s + 1);
    // The frame the sight comes to rest names it before the markers it draws: those that follow
    // are where the resting sight sees them.
    const bool rests = facing && game_log_level() >= 2 && station_sight_rests(station, *facing);
    if (rests) game_log_above(1, "station %d sight at rest\n", station);
    const TargetEntry* entries = target_list_entries();
    for (int i = 0; entries && i < target_list_count(); ++i) {
        RegionObject* o = entries[i].object;
        if (o == c->selected_target || (object_class_flags(o) & kClassNavigation)) continue;
        bool listed = false;
        // Just the objects that some turret has as its target get a marker here, whichever station
        // is manned.
        for (const TurretRecord& t : c->turrets) listed = listed || t.target == o;
        if (!listed) continue;
        MarkerRequest m;
        m.object = o;
        m.reference = c->position;
        m.view = world_to_view(view, entries[i].position);
        m.colour = entries[i].colour;
        object_marker_draw(m);
        station_mark_log(station, o, m.view, rests);
    }
    g2d_clip_full();
    if (c->reactor_running && facing) {
        int32_t heading = 0, pitch = 0;
        station_attitude(*facing, heading, pitch);
        heading_tape_draw(W / 2, sy(kHeadingTapeTop), sx(100), heading);
        // Its half height keeps the top and its 90 label (row 112 of 480) below the crew portraits
        // (rows 40..98), which would cover them.
        pitch_scale_draw(sx(20), sy(kPitchScaleHalfHeight), pitch);
    }
    static const char* const kTitles[3] = {"HUD_FORE_TURRET", "HUD_MID_TURRET", "HUD_AFT_TURRET"};
    text(text_lookup(kTitles[s]), W / 2, H - 29, 6, hud);
    // The station's heat is its turret's reload countdown, out of its weapon kind's reload time.
    const TurretRecord* turret = s < static_cast<int>(c->turrets.size()) ? &c->turrets[static_cast<size_t>(s)] : nullptr;
    const int32_t heat = turret ? turret->reload : 0;
    // The bar and the sight's square are sized by the view alike: the closed bar stays just inside
    // the square at every screen size.
    int x0 = 0, x1 = 0;
    const int half = heat_bar_half();
    if (turret && heat_bar_span(heat, turret_heat_limit(*turret), W, half, x0, x1)) {
        g2d_rect(x0, H / 2 - half, x1, H / 2 + half, hud, 1);
        if (rests) game_log_above(1, "station %d heat bar %d..%d, rows %d..%d\n", station, x0, x1, H / 2 - half, H / 2 + half);
    }
    // The sight's square spans the cone in which a marked craft is led by the station's shot:
    // the same angle at every screen size, so as many pixels as the view's projection gives it.
    const int mx = W / 2, my = H / 2, a = static_cast<int>(std::lround(view_tangent_pixels(kSightHalfWidth)));
    if (rests) game_log_above(1, "station %d sight square %d pixels either way of %d,%d\n", station, a, mx, my);
    // While the turret reloads, four blinking strokes take the place of the cross and square. Each
    // runs from a corner of the square halfway to the centre: with a = 40, from 40,40 off the
    // middle to 20,20.
    if (heat > 0) {
        if (!HudBlink)
            for (int dx : {-1, 1})
                for (int dy : {-1, 1}) g2d_line(mx + dx * a, my + dy * a, mx + dx * a / 2, my + dy * a / 2, hud, 1);
    } else {
        g2d_line(mx, my - 28, mx, my - 2, hud, 1);
        g2d_line(mx, my + 2, mx, my + 28, hud, 1);
        square(mx, my, a, hud);
    }
}
