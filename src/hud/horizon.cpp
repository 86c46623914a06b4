/*
 * Draws the scenery behind the flight view: sky and ground polygons, the sun's glow and lens
 * flares, drifting dust points and the sky box. It also places the debris objects that share their
 * slots with the dust. scenery_drawers_install enters the drawing functions in the flight view's
 * table. sun_glow_and_dust_draw has to run before sun_draw, because it sets sun_visible and
 * sun_view_direction, from which the flares are drawn. The debris table, the sun's direction and
 * the loaded sky box persist between frames.
 */
#include "hud/horizon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "gfx/GfxD3D.h"
#include "gfx/SkyBox.h"
#include "controls/orders.h"
#include "gfx/zqModel.h"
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
#include "controls/info.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/object_lists.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "world/anomaly.h"
#include "hud/hud_world.h"
#include "hud/region_scene.h"
#include "hud/view.h"
#include "core/palette.h"
#include "regions/light_ramp.h"
#include "regions/region.h"
#include "core/frame_clock.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "core/view_state.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/collision.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/projectile.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "terrain/zqpte.h"
#include "world/update.h"

DebrisSlot debris_table[kDebrisSlots];
// The sun's direction in view axes: x right, y up, z forward. The start value has length 1 and
// points behind the eye.
Vector3d sun_view_direction{0.48, 0.6, -0.64};
// Cleared and set again by each sun_glow_and_dust_draw; sun_draw does nothing while it is 0.
int sun_visible = 0;
int sun_screen_point[2] = {0, 0};

namespace {

constexpr double kTiny = 4.76837158203125e-07;  // 2^-21
constexpr int kRandomRepicks = 64;              // a class of placeholders only gives up after this many

int g_asteroid_kind = -1;
SkyBox* g_sky = nullptr;
// The region of the last backdrop_draw. Its system_name is read on the next call, so the record
// must still exist then, or backdrop_free must have been called.
RegionRecord* g_sky_region = nullptr;

// The three flare pictures, loaded once on first use: 0 "flare6.bmp", 1 "flare3.bmp", 2 "flare4.bmp".
Bitmap* flare_bitmap(int which) {
    static Bitmap* loaded[3] = {};
    static bool tried[3] = {};
    static const char* const kNames[3] = {"flare6.bmp", "flare3.bmp", "flare4.bmp"};
    if (!tried[which]) {
        // Set before loading, so a picture that fails to load is not tried again every frame;
        // callers then get null.
        tried[which] = true;
        loaded[which] = texture_load(kNames[which], 2, 0x613);
    }
    return loaded[which];
}

// Unit vector in a random direction. Triples with a zero component are drawn again, which also
// keeps a zero vector away from the normalising step.
Vector3d debris_direction() {
    Vector3d v;
    for (;;) {
        double c[3];
        for (double& x : c) {
            const int m = kvl::rand();
            x = (kvl::rand() & 1) ? m : -m;
        }
        if (c[0] != 0 && c[1] != 0 && c[2] != 0) {
            v = Vector3d{c[0], c[1], c[2]};
            break;
        }
    }
    vec3d_normalise(v, v);
    return v;
}

// A random point between the two distances from the origin, in 256 steps.
Vector3d random_offset_vector(double near_d, double far_d, int steps) {
    const Vector3d d = debris_direction();
    // The far distance itself is never reached. From 2097151 to 4194303 in 256 steps, one step is
    // 8192 and the largest result is 4186111.
    const double r = near_d + (far_d - near_d) * (kvl::rand() % steps) / steps;
    return Vector3d{d.x * r, d.y * r, d.z * r};
}

// Only flags the object as vanished and expired. Nothing is unlinked or freed here, so the caller
// must drop its own pointer.
void mark_for_removal(RegionObject* o) {
    if (!o) return;
    o->life_state = kLifeVanished;
    o->lifetime = kLifetimeExpired;
}

// The region shown in the tactical view takes precedence over the one the player's craft is in.
RegionRecord* viewed_region() {
    return TacOpsRegion ? TacOpsRegion : object_region(flight_player_craft());
}

// A concrete kind of the class that is not a "random" placeholder; -1 after bounded tries.
int pick_kind(int class_id) {
    for (int i = 0; i < kRandomRepicks; ++i) {
        const int kind = class_pick_concrete(class_id);
        if (kind < 0 || kind >= objects_kind_count()) return -1;
        if (strcasecmp(object_kind_names()[static_cast<size_t>(kind)].display_name.c_str(), "random") != 0) return kind;
    }
    return -1;
}

// Builds a halted dynamic object for one entry of a zone's debris list and inserts it into the
// region. Returns null, with nothing created, when the class yields no usable kind.
RegionObject* zone_object(RegionRecord* region, const Vector3d& position, const DebrisItem& e) {
    const int kind = pick_kind(e.class_id);
    if (kind < 0) return nullptr;
    auto* o = new DynamicObject;
    dynamic_init(o, region, kind, nullptr, false);
    region_object_insert(*region, o, nullptr);
    o->speed = 0.0f;
    order_halt(o);
    o->race = static_cast<uint8_t>(race_pick(e.race));
    o->caste = static_cast<uint8_t>(caste_pick(e.caste));
    place_at(*o, position, random_offset_vector(2097151.0, 4194303.0, 256));
    if (o->object_data && o->object_data->type_code == 4) o->stores_random_fill(kvl::rand() % 6, 1);
    return o;
}

// Builds a motionless rock as a Projectile, which goes into the region's transient list and not,
// as zone_object's result does, through region_object_insert.
RegionObject* rock(RegionRecord* region, int kind, const Vector3d& position, const Vector3d& facing) {
    auto* p = new Projectile;
    projectile_init(*p, region, kind, nullptr);
    p->speed = 0.0f;
    place_at(*p, position, facing);
    region_transient_insert(*region, p);
    return p;
}

// 16 standard colours of the built-in palette, 6-bit components.
constexpr uint8_t kEga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                 {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                 {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// k places the flare on the line through the screen centre and the sun, in twelfths of the sun's
// offset: 12 is on the sun, negative values lie across the centre. A nonzero size4 selects
// "flare4.bmp" with size4 and alpha4; otherwise "flare3.bmp" is used with size3 and alpha3. colour
// indexes kEga.
struct FlareEntry {
    int k, size3, size4, alpha3, alpha4, colour;
};
constexpr FlareEntry kFlares[] = {
    {18, 16, 0, 0, 0, 1},  {17, 64, 0, 0, 0, 4},  {13, 6, 0, 0, 0, 2},   {12, 64, 0, -128, 0, 15}, {11, 12, 0, 0, 0, 3},
    {7, 6, 0, 0, 0, 4},    {2, 1, 0, 20, 0, 5},   {-1, 1, 0, 20, 0, 6},  {-3, 14, 0, 0, 14, 0},    {-4, 10, 0, 0, 0, 15},
    {-5, 18, 0, 0, 0, 14}, {-7, 4, 0, 0, 0, 12}, {-11, 12, 40, 0, 1, 2}, {-13, 80, 160, 0, 2, 1},
};

// The screen point of a view direction, false when it is behind or too near the eye plane.
bool project(const Vector3d& s, int W, int H, int& column, int& row) {
    // Written as a negated comparison so that a NaN is rejected too.
    if (!(s.z > kTiny)) return false;
    const int hw = W >> 1, hh = H >> 1;
    // Half the width scales both axes, which keeps pixels square. At W = 640 a direction with x
    // equal to z lands on column 320 + 320 = 640, just past the right edge.
    column = hw + fixed_scale(static_cast<float>(hw), static_cast<float>(s.x), static_cast<float>(s.z));
    row = hh - fixed_scale(static_cast<float>(hw), static_cast<float>(s.y), static_cast<float>(s.z));
    return true;
}

// The split gives the corners clockwise on screen; the 2D primitives face the viewer when their
// corners run the other way (as a filled rectangle's do), so they are handed over in reverse.
void polygon_fill(const HorizonPolygon& p, uint32_t colour) {
    int pts[5][3];
    for (int i = 0; i < p.count; ++i) {
        const int k = p.count - 1 - i;
        pts[i][0] = p.y[k];
        pts[i][1] = p.x[k];
        pts[i][2] = 0xFFF9;
    }
    // An empty part has count 0, matches no branch and draws nothing.
    if (p.count == 3) g2d_triangle(colour, pts[0], pts[1], pts[2]);
    else if (p.count == 4) g2d_quad(colour, pts[0], pts[1], pts[2], pts[3]);
    else if (p.count == 5) g2d_fan5(colour, pts[0], pts[1], pts[2], pts[3], pts[4]);
}

}  // namespace

// ---- Debris ----

void debris_init() {
    // Only drops the pointers; the objects themselves are neither flagged nor freed.
    for (DebrisSlot& s : debris_table) s.object = nullptr;
}

// Must run before a debris object is deleted, since debris_place writes to the object its slot
// still points to.
void debris_forget(const RegionObject* object) {
    if (!object) return;
    for (DebrisSlot& s : debris_table)
        if (s.object == object) s.object = nullptr;
}

void stars_init() {
    // With no region this only scatters dust positions around the origin. Objects still held by
    // the slots are flagged for removal, so the pointers must be null or valid by now.
    for (int i = 0; i < kDebrisSlots; ++i) debris_place(nullptr, Vector3d{}, i, nullptr);
}

int debris_asteroid_kind() {
    if (g_asteroid_kind < 0) g_asteroid_kind = objects_find_model("AST1A.3D");
    return g_asteroid_kind;
}

// Gives a slot a new random position around centre and, on a surface or in a zone, a new object.
// In open space the slot is only a dust point.
void debris_place(RegionRecord* region, Vector3d centre, int slot, StaticStructure* zone) {
    if (slot < 0 || slot >= kDebrisSlots) return;
    DebrisSlot& s = debris_table[slot];
    const Vector3d dir = debris_direction();
    int32_t R = zone ? static_cast<int32_t>(static_cast<float>(zone->effect_scale * 1000) * 0.01f) : 3000;
    if (region && region->surface) R = static_cast<int32_t>(R * 0.05);
    // The distance runs from R to 2R - 1. In open space 3000 becomes 900, giving 900 to 1799; on a
    // surface 3000 becomes 150 and then 45, giving 45 to 89.
    R = static_cast<int32_t>(std::abs(R) * 0.3);
    if (R < 1) R = 1;  // a zone too small for a distance range still places at distance 1
    const int32_t d = R + kvl::rand() % R;
    s.position = Vector3d{centre.x + dir.x * d, centre.y + dir.y * d, centre.z + dir.z * d};
    // The old object is flagged while the slot still points to it; after that the slot is free for
    // a new one.
    mark_for_removal(s.object);
    s.object = nullptr;
    if (!region) return;
    if (region->surface) {
        if (RegionObject* o = debris_spawn(region, s.position, nullptr)) {
            s.object = o;
            // debris_spawn sets the height from the terrain, so the slot takes over the object's
            // real position.
            s.position = o->position;
        }
    } else if (zone) {
        s.object = debris_spawn(region, s.position, zone);
    }
}

RegionObject* debris_spawn(RegionRecord* region, const Vector3d& position, StaticStructure* zone) {
    if (!region) return nullptr;
    const int asteroid = debris_asteroid_kind();
    if (asteroid < 0) return nullptr;  // without the asteroid kind no debris of any sort is made
    if (zone && zone->debris && zone->debris_count > 0) {
        for (int i = 0; i < zone->debris_count; ++i) {
            const DebrisItem& e = zone->debris[i];
            // Entries are tried in list order with a fresh random number each, and the first hit
            // wins. If two entries each hit half the time, the second is chosen in a quarter of
            // cases. A hit that yields no object returns null and does not fall back to an
            // asteroid.
            if ((kvl::rand() & 0xFFFF) < e.probability) return zone_object(region, position, e);
        }
    }
    if (region->surface) {
        if (!terrain_height_on_map()) return nullptr;
        Vector3d at = position;
        // The chosen point's own height is discarded; the rock sits at terrain level.
        at.z = pte_height_get(at.x, at.y);
        Vector3d facing = random_offset_vector(2097151.0, 4194303.0, 256);
        facing.z = at.z;
        return rock(region, class_pick_concrete(22), at, facing);
    }
    // Offsets from the "AST1A.3D" kind, leaving out 4, 7 and 9. They depend on the order of the
    // object kind table, hence the range check below.
    static const int kOffsets[9] = {0, 1, 2, 3, 5, 6, 8, 10, 11};
    const int kind = asteroid + kOffsets[kvl::rand() % 9];
    if (kind >= objects_kind_count()) return nullptr;
    return rock(region, kind, position, random_offset_vector(2097151.0, 4194303.0, 256));
}

// ---- Sun ----

void sun_direction_update(RegionRecord* region, int surface, Placement& dest, const Placement& view) {
    // On a surface the sun's movement goes into this rotated copy of the view while sun_direction
    // stays fixed, so callers must transform sun_direction with dest and not with view.
    dest = view;
    if (surface) {
        const int32_t day = region && region->body ? region->body->day_length : 0;
        if (day > 0) {
            const uint32_t minutes = static_cast<uint32_t>(Clock.game_minutes) % static_cast<uint32_t>(day);
            // The time of day as a 16-bit fraction of a turn, multiplied in 64 bits to avoid
            // overflow. With a day of 1440 minutes, minute 360 gives 16384; negated and shifted up
            // it becomes 0xC0000000, a quarter turn backwards.
            const uint32_t a = static_cast<uint32_t>((static_cast<uint64_t>(minutes) * 65536u) / static_cast<uint32_t>(day));
            placement_rotate_x(dest, static_cast<Angle>(((0u - a) & 0xFFFFu) << 16));
        }
        sun_direction = Vector3d{0, 0, -1};
        return;
    }
    // Away from a surface the direction is constant, but it is set on each call because the
    // surface case overwrites the same global.
    Placement p;
    placement_identity(p);
    placement_rotate_z(p, 0xC4D00000u);
    placement_rotate_y(p, 0x105B0000u);
    const Vector3d c0{p.rot[0][0], p.rot[1][0], p.rot[2][0]};
    vec3d_normalise(sun_direction, c0);
}

void sun_glow_and_dust_draw(Placement& view, int) {
    RegionRecord* R = viewed_region();
    if (FreeCameraRegion) R = FreeCameraRegion;
    const int surface = R ? R->surface : 0;
    Placement local;
    sun_direction_update(R, surface, local, view);
    vec3d_mul_matrix(sun_view_direction, sun_direction, local.rot);

    const int W = hud_screen_width(), H = hud_screen_height();
    // Cleared first, so a sun behind the eye or off the screen also stops the flares.
    sun_visible = 0;
    int column = 0, row = 0;
    if (project(sun_view_direction, W, H, column, row) && column >= 0 && column < W - 1 && row >= 0 && row < H - 1) {
        sun_visible = 1;
        sun_screen_point[0] = column;
        sun_screen_point[1] = row;
        // The glow's half size follows the screen height: 10 pixels at 480, 20 at 960.
        const int r = muldiv_saturate(10, H, 480);
        if (Bitmap* glow = flare_bitmap(0)) g2d_bitmap(row - r, row + r, column - r, column + r, glow, 255, 0xFFFFFFFF);
    }

    if (!game_config().GetBool("DynamicStarsFX") || ViewState == 32 || surface) return;
    StaticStructure* zone = R ? structure_zone_find(*R, EyePosition) : nullptr;
    // The same range debris_place starts from before its 0.3 factor, so newly placed points fall
    // well inside the limits tested below.
    const double D = zone ? zone->effect_scale * 1000.0f * 0.01f : 3000.0f;
    PrimitiveBatch batch;
    batch.SetColourValue(0xFF9F9F9F);
    for (int i = 0; i < kDebrisSlots; ++i) {
        DebrisSlot& s = debris_table[i];
        Vector3d d, v;
        vec3d_sub(d, s.position, EyePosition);
        vec3d_mul_matrix(v, d, view.rot);
        // Points too far to either side, above, below or ahead are placed anew around the eye and
        // skipped for this frame.
        if (v.x > D || -v.x > D || v.y > D || -v.y > D || v.z > D) {
            debris_place(R, EyePosition, i, zone);
            continue;
        }
        // A point more than half the range behind is mirrored to the front, so dust keeps coming
        // while flying forward. At D = 3000, a depth of -1600 becomes 1600. The transposed
        // rotation turns it back into world axes, and it is drawn from the next frame on.
        if (D * 0.5 < -v.z) {
            v.z = -v.z;
            Vector3d back;
            vec3d_mul_matrix_t(back, v, view.rot);
            vec3d_add(s.position, EyePosition, back);
        } else if (v.z > 0) {
            // Scaling by 2W and shifting right by 2 gives half the width, as in project: 1280 / 4
            // = 320 at W = 640.
            const int x = (W >> 1) + (fixed_scale(static_cast<float>(2 * W), static_cast<float>(v.x), static_cast<float>(v.z)) >> 2);
            const int y = (H >> 1) - (fixed_scale(static_cast<float>(2 * W), static_cast<float>(v.y), static_cast<float>(v.z)) >> 2);
            if (x >= 0 && x < W - 1 && y >= 0 && y < H - 1) batch.AddPoint(x, y + 1);
        }
    }
    batch.Flush();
}

// ---- Horizon ----

void horizon_split(const Vector3d& u, int cx, int cy, int hw, int hh, HorizonPolygon& sky, HorizonPolygon& ground) {
    sky.count = ground.count = 0;
    // Corners clockwise on screen from the top left.
    const int cxs[4] = {cx - hw, cx + hw - 1, cx + hw - 1, cx - hw};
    const int cys[4] = {cy - hh, cy - hh, cy + hh, cy + hh};
    // Level directions satisfy u.x px + u.y py + u.z hw = 0 (px right, py up from the centre).
    auto side = [&](double x, double y) { return u.x * (x - cx) + u.y * (cy - y) + u.z * hw; };
    double sv[4];
    // Positive values are sky; zero counts as ground.
    for (int i = 0; i < 4; ++i) sv[i] = side(cxs[i], cys[i]);
    auto push = [](HorizonPolygon& p, int x, int y) {
        // Skips a point equal to the one before it, as happens when the horizon passes through a
        // corner.
        if (p.count < 5 && !(p.count > 0 && p.x[p.count - 1] == x && p.y[p.count - 1] == y)) {
            p.x[p.count] = x;
            p.y[p.count] = y;
            ++p.count;
        }
    };
    // Walks the four edges. Each corner goes to its own side, and a crossing goes to both parts. A
    // level view at 640 x 480 gives values 240, 240, -240, -240, crossings at y = 240 and two
    // four-cornered parts; cutting off one corner gives three and five.
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const bool skyI = sv[i] > 0, skyJ = sv[j] > 0;
        push(skyI ? sky : ground, cxs[i], cys[i]);
        if (skyI != skyJ) {
            // The signs differ here, so the divisor is not 0. Values 300 and -100 put the crossing
            // at t = 0.75 of the edge.
            const double t = sv[i] / (sv[i] - sv[j]);
            const int x = static_cast<int>(std::lround(cxs[i] + t * (cxs[j] - cxs[i])));
            const int y = static_cast<int>(std::lround(cys[i] + t * (cys[j] - cys[i])));
            push(sky, x, y);
            push(ground, x, y);
        }
    }
    // push compares neighbours only, so a last point equal to the first is removed here.
    for (HorizonPolygon* p : {&sky, &ground})
        if (p->count > 1 && p->x[0] == p->x[p->count - 1] && p->y[0] == p->y[p->count - 1]) --p->count;
    if (sky.count < 3) sky.count = 0;
    if (ground.count < 3) ground.count = 0;
}

void planet_horizon_draw(uint32_t ground, uint32_t sky, Placement& view, int sun, int) {
    RegionRecord* region = viewed_region();
    Placement local;
    sun_direction_update(region, region ? region->surface : 0, local, view);
    vec3d_mul_matrix(sun_view_direction, sun_direction, local.rot);
    const int hw = hud_screen_width() / 2, hh = hud_screen_height() / 2;
    const int cx = HudCentreX ? HudCentreX : hw, cy = HudCentreY ? HudCentreY : hh;
    // The world's up direction in view axes, the form horizon_split expects.
    const Vector3d u{view.rot[0][2], view.rot[1][2], view.rot[2][2]};
    HorizonPolygon skyPart, groundPart;
    horizon_split(u, cx, cy, hw, hh, skyPart, groundPart);
    // The order matters: the glow is painted over the sky and the ground over the glow, so a low
    // sun disappears behind the horizon.
    polygon_fill(skyPart, sky);
    if (sun && skyPart.count) sun_glow_and_dust_draw(view, 0);
    polygon_fill(groundPart, ground);
}

// ---- Lens flares ----

std::vector<FlareSprite> lens_flares(int dx, int dy, int hw, int cx, int cy) {
    std::vector<FlareSprite> out;
    int A = 128;
    if (dx != 0 || dy != 0) {
        const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
        // Brightness falls with the sun's distance from the centre. With hw = 320, a distance of
        // 150 gives 20480 / 160 = 128 and 630 gives 32. Exactly at the centre the preset 128
        // stands.
        A = muldiv_saturate(hw, 64, static_cast<int32_t>(len + 10.0));
    }
    if (A <= 0) return out;
    for (const FlareEntry& e : kFlares) {
        FlareSprite f;
        f.x = cx + muldiv_saturate(dx, e.k, 12);
        f.y = cy - muldiv_saturate(dy, e.k, 12);
        f.big = e.size4 != 0;
        f.half = f.big ? e.size4 : e.size3;
        // Keeps each flare's alpha within 1 to 255: with A = 128, the entry with -128 ends at 1.
        f.alpha = std::clamp(A + (f.big ? e.alpha4 : e.alpha3), 1, 255);
        // Expands the 6-bit component by 4 and darkens it by alpha: 42 at alpha 128 becomes 168 *
        // 128 / 256 = 84.
        const auto ch = [&](int c) { return static_cast<uint32_t>(muldiv_saturate(4 * kEga[e.colour][c], f.alpha, 256)); };
        f.colour = static_cast<uint32_t>(f.alpha) << 24 | ch(0) << 16 | ch(1) << 8 | ch(2);
        out.push_back(f);
    }
    return out;
}

void sun_draw() {
    if (!sun_visible) return;
    RegionRecord* region = viewed_region();
    DynamicObject* pc = flight_player_craft();
    if (region) {
        // The line from the actual eye towards the sun, 20000 long.
        const Vector3d eye{EyePosition.x - CameraOffset.x, EyePosition.y - CameraOffset.y, EyePosition.z - CameraOffset.z};
        const Vector3d along{sun_direction.x * 20000.0, sun_direction.y * 20000.0, sun_direction.z * 20000.0};
        for (RegionObject* o = region->objects; o; o = o->next) {
            // The player's own craft does not block the sun, except in view states 31 and 32.
            if (o == pc && ViewState != 31 && ViewState != 32) continue;
            if (zqModel* node = object_segment_node(o, eye, along)) {
                // Any object on the line suppresses all flares; the node is marked only while a
                // game log exists.
                if (game_log()) node->boxFrames = 25;
                return;
            }
        }
    }
    // Opens 2D mode only when it is not already on, and closes it only in that case, so a caller's
    // own g2d_begin stays in force.
    const bool began = !G2dMode;
    if (began) g2d_begin();
    const Vector3d& s = sun_view_direction;
    if (s.z > kTiny) {
        const int hw = hud_screen_width() / 2;
        const int cx = HudCentreX ? HudCentreX : hw, cy = HudCentreY ? HudCentreY : hud_screen_height() / 2;
        const int dx = fixed_scale(static_cast<float>(hw), static_cast<float>(s.x), static_cast<float>(s.z));
        const int dy = fixed_scale(static_cast<float>(hw), static_cast<float>(s.y), static_cast<float>(s.z));
        for (const FlareSprite& f : lens_flares(dx, dy, hw, cx, cy))
            if (Bitmap* b = flare_bitmap(f.big ? 2 : 1))
                g2d_bitmap(f.y - f.half, f.y + f.half, f.x - f.half, f.x + f.half, b, f.alpha, f.colour);
    }
    if (began) g2d_end();
}

// ---- Backdrop ----

SkyBox* backdrop_current() { return g_sky; }

void backdrop_free() {
    delete g_sky;
    g_sky = nullptr;
    g_sky_region = nullptr;
}

void backdrop_matrix(Matrix4& out, const Placement& view) {
    // The object matrix takes a model's x to the placement's second column; the sky box's faces
    // are laid out for the other side (its "_LF" picture on the left, none of them reversed).
    placement_to_matrix(out, view);
    for (int j = 0; j < 3; ++j) out.m[j] = -out.m[j];
    // Without a translation the box stays centred on the eye, so flying never brings it nearer.
    out.ClearTranslation();
}

void backdrop_draw(Placement& view, RegionRecord* region) {
    if (!g_sky) g_sky_region = nullptr;
    if (g_sky_region && region && g_sky) {
        const char* a = g_sky_region->system_name ? g_sky_region->system_name : "";
        const char* b = region->system_name ? region->system_name : "";
        // The box is reloaded only when the system name changes, ignoring case; regions of one
        // system keep the box already loaded.
        if (strcasecmp(a, b) != 0) backdrop_free();
    }
    g_sky_region = region;
    if (!g_sky) {
        g_sky = new SkyBox(2000.0f, 0xFFFFFF);
        g_sky->Load(region && region->backdrop_name ? region->backdrop_name : "", ".tga");
    }
    Matrix4 m;
    backdrop_matrix(m, view);
    g_sky->SetOrientation(m);
    if (GfxD3D* r = hud_renderer()) {
        // With depth test and depth writes off, whatever is drawn later covers the box, whatever
        // its distance. This function does not turn them back on itself.
        r->SetState(RS_ZENABLE, 0);
        r->SetState(RS_ZWRITEENABLE, 0);
    }
    g_sky->Draw();
    surface_cache_forget_bound();
}

void light_ramp_refresh() {
    palette_light_ramp();
    FlightDrawers& d = flight_drawers();
    if (light_level == 0) return;  // no ramp computed yet: the horizon keeps its colours
    d.lightRampColours[0] = light_colour_bright;  // ground and fog
    d.lightRampColours[1] = light_colour_dark;    // sky
}

// The signatures must match the table's function pointers, which is why two of the drawers carry
// an unused int parameter.
void scenery_drawers_install() {
    FlightDrawers& d = flight_drawers();
    d.lightRamp = light_ramp_refresh;
    d.backdrop = backdrop_draw;
    d.sunGlowAndDust = sun_glow_and_dust_draw;
    d.horizon = planet_horizon_draw;
    d.sun = sun_draw;
}
