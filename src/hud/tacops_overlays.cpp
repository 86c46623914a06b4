// What the tactical map draws besides the 3D scene: the label table it is picked through, the
// grid of the space map, the planet-surface map (climate bands, auto-generation regions, mission
// zones), altitude lines, object markers, the transporter and detonation points and the waypoint
// paths of the fleet's order queues.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "gfx/GfxD3D.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/g2d_batch.h"
#include "hud/hud_host.h"
#include "hud/hud_panel.h"
#include "player/datatables.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/world_events.h"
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
#include "hud/tacops.h"
#include "hud/tacscan.h"
#include "hud/view.h"
#include "hud/zqplanet.h"
#include "player/craft_stores.h"
#include "controls/menu_utils.h"
#include "core/flight_state.h"
#include "core/input_state.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "terrain/pte.h"
#include "terrain/zqpte.h"
#include "world/collision.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/update.h"
#include "world/info_services.h"
#include "world/objects.h"
#include "world/target_list.h"

// Entries of g_labels at or past this count are leftovers that tacops_label_search never looks at,
// so lowering the count to 0 is enough to empty the table.
int TacOpsLabelCount = 0;

namespace {

// A planet of size n is n cells across, so its half extent is n * kCell / 2: size 4 gives 408000.
// The same length is the border between zoom classes 0 and 1 and the half size of a picked zone's
// box.
constexpr double kCell = 204000.0;  // one surface map cell
// Fixed storage, so a pointer from tacops_label_add stays valid, but what it points at is
// overwritten once the count restarts and the slot is used again.
TacopsLabel g_labels[kTacopsLabelMax];

// Scales a length laid out for a screen 640 pixels wide: 5 becomes 10 at a width of 1280.
int sx640(int v) { return muldiv_saturate(v, hud_screen_width(), 640); }

// Draws through the global CameraPlacement, so the map camera must be built before any of the
// overlay lines.
void world_line(const Vector3d& a, const Vector3d& b, int colour) {
    line3d_draw(CameraPlacement, a, b, palette_argb(colour), 1);
}

bool is_probe(const RegionObject* o) {
    // Probes are told by identity with the command craft's probe slots. The null test on o matters
    // because an empty slot would otherwise match a null object.
    for (const ProbeSlot& s : fleet_craft(kSlotCommandCraft).probe_slots)
        if (o && s.probe == o) return true;
    return false;
}

// The corner of map cell (cx, cy) of a planet of half extent l.
Vector3d cell_corner(double l, double cx, double cy, double z) { return Vector3d{l - cy * kCell, cx * kCell - l, z}; }

// The four sides of a horizontal rectangle between two corners.
void rect_lines(const Vector3d& a, const Vector3d& b, int colour) {
    // The height comes from a alone and b.z is ignored. The corners may be any two opposite ones,
    // in either order.
    const Vector3d c1{a.x, b.y, a.z}, c2{b.x, a.y, a.z}, bb{b.x, b.y, a.z};
    world_line(a, c1, colour);
    world_line(c1, bb, colour);
    world_line(bb, c2, colour);
    world_line(c2, a, colour);
}

// The grid of the space map: 33 + 33 lines growing from the centre lines.
void grid_draw() {
    // A is 2^25, so the lines reach 16 * A = 2^29 to each side of the region's origin and the grid
    // spans 2^30, the same as the largest zoom.
    constexpr double A = 33554432.0;
    // The grid lies at the height of the camera's centre, so it rises and sinks as the centre
    // moves; altitude lines in space end on the same plane.
    const double z = TacOpsCentre.z;
    for (int t = -16; t <= 16; ++t) {
        const int colour = tacops_grid_colour(t, TacOpsElapsed);
        if (colour < 0) continue;
        world_line(Vector3d{A * t, 16 * A, z}, Vector3d{A * t, -16 * A, z}, colour);
        world_line(Vector3d{16 * A, A * t, z}, Vector3d{-16 * A, A * t, z}, colour);
    }
}

// Climate bands, auto-generation regions and mission zones of the whole planet.
void surface_map_draw(const PhysicalPlanet& planet) {
    const double l = planet.size * kCell / 2;
    // A reference, not a copy: the assignment below really moves the camera's centre onto the
    // ground. With display flag 0x004 clear the centre keeps its height and the outlines are drawn
    // at that height.
    double& cz = TacOpsCentre.z;
    if (TacopsDisplay & 0x004) {
        cz = pte_height_get(TacOpsCentre.x, TacOpsCentre.y);
        if (Bitmap* map = pte_tac_height()) {
            // From the first corner the image runs along +x and then +y. The zone image in
            // zone_draw is laid differently, along +y and then -x, so the two corner orders can't
            // be swapped.
            const Vector3d corners[3] = {{-l, -l, cz}, {l, -l, cz}, {-l, l, cz}};
            panel3d_draw(CameraPlacement, map, corners);
        }
        if (const PlanetDescriptor* d = pteLookupPlanet(planet.type.c_str())) {
            const int n = static_cast<int>(d->climates.size());
            for (int w = 0; w < n; ++w) {
                // The bands are mirrored about x = 0, so each climate gets a line and a name on
                // both sides.
                for (int s : {-1, 1}) {
                    const double x = s * l * w / n;
                    world_line(Vector3d{x, -l, cz}, Vector3d{x, l, cz}, 5);
                    const char* name = d->climates[static_cast<size_t>(w)].c_str();
                    // Names stand in the middle of their band, the first climate outermost. With n
                    // = 4, w = 0 gives 7/8 of l and w = 3 gives 1/8 of l, next to the middle line.
                    const double tx = s * (l * (n - w) / n - l / (2.0 * n));
                    world_text_draw(name, -(g2d_text_width(name) / 2 + 2), 0, Vector3d{tx, -l, cz}, 9, 1, 5, -1);
                }
            }
        }
    }
    // Auto-generation regions: one every 64 ms, each growing from its centre over 8 steps.
    static const char* const kRaces[15] = {"MUL", "TER", "EMP", "VES", "CRE", "KAN", "MAN", "ZEL",
                                           "VAL", "FAL", "GAM", "SYR", "DRO", "GAL", "---"};
    static const char* const kCastes[23] = {"MIL", "EXP", "COL", "SCI", "EAR", "POL", "RAI", "INS",
                                            "ASS", "DIP", "MER", "PAR", "HAC", "TRA", "CRI", "COM",
                                            "JOU", "WOR", "TOU", "HAZ", "HAR", "AGG", "ANY"};
    const int g = TacOpsElapsed >> 6;
    const int regions = static_cast<int>(planet.regions.size());
    for (int m = 1; m <= regions; ++m) {
        // Region m starts at step m + 1, so region 1 appears 128 ms after entry with age 1. Later
        // regions start later still, so the loop can end here.
        if (g <= m) break;
        const RegionOverride& r = planet.regions[static_cast<size_t>(m - 1)];
        const int age = g - m;
        // The colour runs from 158 at age 1 down to 152 at age 7 and then rests at 111.
        const int colour = age < 8 ? 159 - age : 111;
        // x2 and y2 name the last cell inside the region, hence the + 1: a region with x1 = x2 = 2
        // is one cell wide.
        const Vector3d a = cell_corner(l, r.x1, r.y1, cz), b = cell_corner(l, r.x2 + 1, r.y2 + 1, cz);
        // An eighth of the full size per step: age 1 draws 1/8 of the rectangle, age 8 and above
        // all of it.
        const double f = std::min(age, 8) / 8.0;
        const Vector3d mid{(a.x + b.x) / 2, (a.y + b.y) / 2, cz};
        const Vector3d a2{mid.x + (a.x - mid.x) * f, mid.y + (a.y - mid.y) * f, cz};
        const Vector3d b2{mid.x + (b.x - mid.x) * f, mid.y + (b.y - mid.y) * f, cz};
        rect_lines(a2, b2, colour);
        char text[16];
        const int race = r.zq_race, caste = r.zq_caste;
        // Out-of-range numbers fall back to the names for a mixed race and any caste, which also
        // keeps the table indices in bounds. Caste 22 takes the fallback too, with the same text
        // as its table entry.
        std::snprintf(text, sizeof text, "%s/%s", race < 0 || race > 14 ? "MUL" : kRaces[race],
                      caste < 0 || caste > 21 ? "ANY" : kCastes[caste]);
        // The text is typed out one character every two steps. At age 1 the limit is 0 and nothing
        // is drawn; the seven characters of a name pair are complete at age 14.
        world_text_draw(text, 2, -2, a2, 2, 1, static_cast<uint32_t>(colour), age / 2);
    }
    // Mission zones: after the regions, one every 32 ms, each shrinking onto its cell.
    const int gz = TacOpsElapsed / 32 - (regions + 24);
    if (gz <= 0) return;
    const bool blink = hud_blink_phase();
    for (int m = 0; m < static_cast<int>(planet.zones.size()); ++m) {
        // Zone m starts when gz reaches m, so every zone but the first begins at age 0.
        if (gz < m) break;
        const MapZone& z = planet.zones[static_cast<size_t>(m)];
        const int age = gz - m;
        const int colour = age < 24 ? 71 + age : 71;
        // The outline starts 24 times too large and closes in: 12 times at age 2, exact at age 24.
        // The max keeps age 0 from dividing by zero.
        const double scale = age < 24 ? 24.0 / std::max(age, 1) : 1.0;
        const Vector3d centre = cell_corner(l, z.x + 0.5, z.y + 0.5, cz);
        const double h = kCell / 2 * scale;
        int sx, sy;
        // The label goes in before the blink test below, so a zone can be picked while its outline
        // is hidden. A zone whose centre is off screen gets no label, though its outline is still
        // drawn.
        if (tacops_project(centre, sx, sy))
            tacops_label_add(sx, sy, m, 0, 3, static_cast<int>(centre.x), static_cast<int>(centre.y), 0);
        if (blink && z.name.find("zsbase") != std::string::npos) continue;
        rect_lines(Vector3d{centre.x - h, centre.y - h, cz}, Vector3d{centre.x + h, centre.y + h, cz}, colour);
    }
}

// The picked mission zone up close: the local map image over the zone's cell, then the outlines
// of its surface objects, one more every 32 ms, each fading in from colour 71.
void zone_draw(const PhysicalPlanet& planet) {
    // Covers both -1 for no zone and an index that is too large for this planet's zone list.
    if (TacOpsPickedZone < 0 || TacOpsPickedZone >= static_cast<int>(planet.zones.size())) return;
    // Leaves a note for surface_draw to reload the planet's palette when the map is next zoomed
    // out to the whole planet.
    TacOpsSurfaceZoom = 1;
    pte_view_update(TacOpsRegion, CameraPlacement, true);
    const MapZone& zone = planet.zones[static_cast<size_t>(TacOpsPickedZone)];
    const double l = planet.size * kCell / 2;
    // One height, taken under the camera's centre, serves all corners, so the image lies flat; the
    // object outlines below take their own ground heights.
    const double ground = pte_height_get(TacOpsCentre.x, TacOpsCentre.y);
    if (Bitmap* map = pte_map_bitmap(); map && map->width > 0) {
        const Vector3d corners[3] = {cell_corner(l, zone.x, zone.y, ground), cell_corner(l, zone.x + 1, zone.y, ground),
                                     cell_corner(l, zone.x, zone.y + 1, ground)};
        panel3d_draw(CameraPlacement, map, corners);
    }
    const int g = TacOpsElapsed >> 5;
    const bool blink = hud_blink_phase();
    int k = 0;
    for (const PteZoneObject& o : pte_zone_objects()) {
        const int kind_colour = pte_kind_colour(o.kind);
        if (kind_colour < 0) continue;
        // k counts only objects whose kind has a colour, so skipped kinds leave no gap in the
        // timing. Object k appears k * 32 ms after entry to the map, not after the zone was
        // picked: zooming in late shows all of them at once.
        if (g < ++k) break;
        const int colour = g - k < 24 ? 71 + (g - k) : kind_colour;
        // Sizes are fixed point, 65536 standing for 100 world units: a size of 65536 gives a half
        // size of 50.
        const double hx = o.size_x * 100.0 / 65536 / 2, hy = o.size_y * 100.0 / 65536 / 2;
        // Column and row divide the cell into 256 parts of 796.875 units; the 0.5 puts the point
        // in the middle of its part.
        Vector3d c = cell_corner(l, zone.x + (o.column + 0.5) / 256, zone.y + (o.row + 0.5) / 256, 0);
        c.z = pte_height_get(c.x, c.y);
        int sx, sy;
        if (tacops_project(c, sx, sy)) {
            // The map's x runs along world y, its y against world x.
            if (TacopsLabel* label = tacops_label_add(sx, sy, k, 0, 4, static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.z)))
                label->half = Vector3d{hy, hx, o.size_z * 100.0 / 65536 / 2};
        }
        // Skips only the outline, in one half of the blink. The label was added above, so the
        // object stays pickable.
        if (blink && o.name && o.name->find("red") != std::string::npos) continue;
        rect_lines(Vector3d{c.x - hy, c.y - hx, c.z}, Vector3d{c.x + hy, c.y + hx, c.z}, colour);
    }
}

// The planet-surface part of the overlays: zoom class, descriptor, the whole-planet map and the
// picked zone up close.
void surface_draw() {
    // Exactly 204000 already counts as class 1, and 6375 is 1/32 of a cell.
    TacOpsZoomClass = TacOpsZoom > kCell ? 0 : TacOpsZoom > 6375.0f ? 1 : 2;
    // The flag is set before the look-up and whatever its result, so a region without a planet
    // isn't searched again on every frame.
    if (!TacOpsPlanetLooked) {
        TacOpsPlanetLooked = true;
        // The planet as the flight's terrain finds it: by the surface's body picture ("ashby" for
        // ASHBY SURFZ), else by the region's own name, else the default planet.
        TacOpsPlanet = pte_region_physical_planet(TacOpsRegion);
        // The terrain enters the map's planet (opening the map forgot the flight's), which makes
        // the map's picture of its ground.
        if (TacOpsPlanet && pte_current_region() != TacOpsRegion->index) {
            // Keeps the camera's angles but hands the terrain the point being looked at, which can
            // be far from the camera itself.
            Placement at = CameraPlacement;
            at.position = TacOpsCentre;
            pte_view_update(TacOpsRegion, at, true);
        }
        // A barren region's planet takes the barren type, as entering the surface makes it, so
        // the map shows no climate bands of a world it has never visited.
        if (TacOpsPlanet && (TacOpsRegion->flags & kRegionBarren) && TacOpsPlanet->type != "barren") {
            // TacOpsPlanet points to a const descriptor, so the new type is set on a copy that is
            // then handed over for the replacement.
            PhysicalPlanet copy = *TacOpsPlanet;
            copy.type = "barren";
            pteReplacePhysicalPlanet(copy);
        }
        // Keeps a small planet from being viewed from farther away than its extent.
        if (TacOpsPlanet && pte_planet_extent() < TacOpsZoom) TacOpsZoom = static_cast<float>(pte_planet_extent());
    }
    if (!TacOpsPlanet) return;
    if (TacOpsZoomClass != 0) {
        zone_draw(*TacOpsPlanet);
        return;
    }
    // Set by zone_draw, so the palette is reloaded once on the way back out and not on each frame
    // of the whole-planet map.
    if (TacOpsSurfaceZoom) {
        planet_texture_load(TacOpsRegion);
        game_log_above(0, "Tacops palette %s\n", TacOpsRegion->palette_name ? TacOpsRegion->palette_name : "");
        TacOpsSurfaceZoom = 0;
    }
    surface_map_draw(*TacOpsPlanet);
}

}  // namespace

namespace {
bool g_markers_report_again = false;  // the game log names the markers' points once more
}  // namespace

// Both tests are needed: an object with a crew index that also has a craft slot is a craft and not
// a person on foot.
bool tacops_is_personnel(const DynamicObject* o) { return o && o->crew_index >= 0 && o->craft_slot < 0; }

// ---- Labels ----

TacopsLabel* tacops_labels() { return g_labels; }

TacopsLabel* tacops_label_add(int x, int y, int index, int sub, int kind, int wx, int wy, int wz) {
    if (TacOpsLabelCount >= kTacopsLabelMax) return nullptr;
    TacopsLabel& l = g_labels[TacOpsLabelCount++];
    // The slot may hold a label of an earlier frame; clearing it keeps an old half size or match
    // mark out of the new one.
    l = TacopsLabel{};
    l.x = x, l.y = y, l.index = index, l.sub = sub, l.kind = kind;
    l.world = Vector3d{static_cast<double>(wx), static_cast<double>(wy), static_cast<double>(wz)};
    return &l;
}

int tacops_label_search(int mx, int my, Vector3d& lo, Vector3d& hi, int& matches) {
    matches = 0;
    int best = -1;
    int64_t best_d = 0;
    // lo and hi are written only when something matches, so a caller must check matches or the
    // result before using the box.
    const TargetEntry* entries = target_list_entries();
    const int listed = std::max(0, target_list_count());
    for (int i = 0; i < TacOpsLabelCount; ++i) {
        TacopsLabel& l = g_labels[i];
        l.match = 0;
        const int64_t dx = mx - l.x, dy = my - l.y, d = dx * dx + dy * dy;
        // The limit is exclusive: an offset of (6, 8) gives 100 and misses, (6, 7) gives 85 and
        // matches.
        if (d >= 100) continue;
        l.match = 1;
        Vector3d c = l.world;
        double r = 0;
        Vector3d half{};
        switch (l.kind) {
            case 0:
                if (entries && l.index >= 0 && l.index < listed && entries[l.index].object) {
                    // Object labels are stored with a zero world point, so the place is read live
                    // from the target list. The index must therefore still refer to the list the
                    // label was made from.
                    c = entries[l.index].object->position;
                    r = entries[l.index].object->radius;
                }
                break;
            case 1:
            case 2: {
                OrderQueue* q = l.index >= 0 && l.index < kOrderQueueCount ? order_queue_table() + l.index : nullptr;
                if (q && l.sub >= 0 && l.sub < kOrderQueueEntries) {
                    // A waypoint that follows an object uses the object's present position, and
                    // the queue's stored point when the target is null.
                    RegionObject* t = q->kinds[l.sub] == kQueueEntryObject ? q->targets[l.sub] : nullptr;
                    c = t ? t->position : q->positions[l.sub];
                    r = order_queue_target_radius(q, l.sub);
                }
                break;
            }
            case 3: r = kCell; break;
            case 4: half = l.half; break;
            default: break;
        }
        // A radius replaces the half size with a cube. Only compounds bring their own half size; a
        // label with neither adds just its point to the box.
        if (r > 0) half = Vector3d{r, r, r};
        const Vector3d a{c.x - half.x, c.y - half.y, c.z - half.z}, b{c.x + half.x, c.y + half.y, c.z + half.z};
        if (matches == 0) {
            lo = a, hi = b;
        } else {
            lo = Vector3d{std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
            hi = Vector3d{std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
        }
        ++matches;
        // The strict comparison keeps the earlier label on a tie.
        if (best < 0 || d < best_d) best = i, best_d = d;
    }
    return best;
}

// ---- Drawing tools ----

bool tacops_project(const Vector3d& world, int& sx, int& sy, Vector3d* view) {
    const Vector3d v = world_to_view(CameraPlacement, world);
    // Filled before the tests, so the view point is set even when the function returns false.
    if (view) *view = v;
    // Written as a negated comparison so that a NaN depth is rejected as well as points behind or
    // at the camera.
    if (!(v.z > 1.0 / 2097152.0)) return false;
    // Coordinates too large for 32 bits can't be converted to int32_t, so they are tested in
    // floating point; the other branch applies the same limits to whole numbers.
    if (v.z > 2147483647.0 || std::fabs(v.x) >= 2147483647.0 || std::fabs(v.y) >= 2147483647.0) {
        if (std::fabs(v.x) >= v.z || std::fabs(v.y) * hud_screen_height() >= v.z * hud_screen_width()) return false;
    } else {
        // The fraction is dropped before the test, so a point slightly past the edge still counts:
        // x = 100.7 passes at a depth of 100.5.
        const int32_t tx = static_cast<int32_t>(v.x), ty = static_cast<int32_t>(v.y);
        if (!(std::abs(static_cast<double>(tx)) < v.z)) return false;
        if (!(std::abs(static_cast<double>(muldiv_saturate(ty, hud_screen_height() / 2, hud_screen_width() / 2))) < v.z))
            return false;
    }
    view_to_screen(v.x, v.y, v.z, sx, sy);
    return true;
}

void world_text_draw(const char* text, int dx, int dy, const Vector3d& world, int flags, int slot, uint32_t colours,
                     int max_len) {
    int sx, sy;
    if (!text || !tacops_project(world, sx, sy)) return;
    std::string t = text;
    // A limit of 0 leaves an empty string and draws nothing, which the growing region names rely
    // on; a negative limit means the whole text.
    if (max_len >= 0 && static_cast<int>(t.size()) > max_len) t.resize(static_cast<size_t>(max_len));
    if (t.empty()) return;
    g2d_text_palette(t.c_str(), sx + dx, sy + dy, flags, slot, colours);
}

void tacops_dot(int x, int y, int colour) {
    if (x < ClipLeft || x > ClipRight || y < ClipTop || y > ClipBottom) return;
    PrimitiveBatch b;
    b.SetPaletteColour(colour, 255);
    b.AddPoint(x, y);
    b.Flush();
}

void tacops_altitude_line(const Placement& camera, const Vector3d& from, const Vector3d& to, int colour, int foot,
                          int height_label) {
    // The lower end takes x and y from `to`, which is also where the search for the ground starts;
    // only its height is replaced.
    Vector3d low = to;
    if (TacOpsRegion && TacOpsRegion->surface != 0)
        low.z = ground_height_below(TacOpsRegion, to, Vector3d{0, 0, -1}, nullptr);
    else
        low.z = TacOpsCentre.z;
    line3d_draw(camera, from, low, palette_argb(colour), 1);
    if (foot) {
        // Horizontal directions across and along the view (the view's x and forward rows).
        Vector3d u{camera.rot[0][0], camera.rot[0][1], 0}, w{camera.rot[2][0], camera.rot[2][1], 0};
        if (std::hypot(u.x, u.y) < 1e-6) u = Vector3d{1, 0, 0};
        // Looking straight down leaves the forward row without a horizontal part, and its length
        // would divide by zero below. The replacement is u turned by a quarter, so u has to be
        // settled first.
        if (std::hypot(w.x, w.y) < 1e-6) w = Vector3d{-u.y, u.x, 0};
        const double lu = std::hypot(u.x, u.y), lw = std::hypot(w.x, w.y);
        // Across, along and one diagonal between them. Each is drawn 8 units to both sides, making
        // a star 16 units wide at the foot.
        const Vector3d dirs[3] = {{u.x / lu, u.y / lu, 0}, {w.x / lw, w.y / lw, 0},
                                  {(u.x / lu + w.x / lw) * 0.7071, (u.y / lu + w.y / lw) * 0.7071, 0}};
        for (const Vector3d& d : dirs)
            for (double s : {-8.0, 8.0})
                line3d_draw(camera, low, Vector3d{low.x + d.x * s, low.y + d.y * s, low.z}, palette_argb(colour), 1);
    }
    if (height_label) {
        char text[24];
        // Converts metres to feet after dropping the fraction: a height of 100 prints as 328.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<int64_t>(from.z - low.z) / 0.3048));
        const Vector3d mid{(from.x + low.x) / 2, (from.y + low.y) / 2, (from.z + low.z) / 2};
        world_text_draw(text, 0, 0, mid, 0x109, 0, 10, -1);
    }
}

bool tacops_surface_shown(const DynamicObject* o) {
    if (!o) return false;
    // Craft, crew and the command craft's probes show at every zoom. Other objects wait for the
    // closest zoom class unless they are selected or were launched by the command craft.
    if (o->craft_slot >= 0 || o->crew_index >= 0 || is_probe(o)) return true;
    // A shot's home is the object that launched it.
    if (o->home && o->home == &fleet_craft(kSlotCommandCraft)) return true;
    return TacOpsZoomClass == 2 || tacops_is_personnel(o) || o == TacOpsSelected;
}

int tacops_radar_ring_colour(int radar_byte, int32_t display, const ObjectData* data, int sweep) {
    if (radar_byte != 2 || !(display & 0x040) || !data || sweep == 0) return -1;
    if (data->type_code < 12 || data->type_code > 15 || !(data->behaviour_flags & 0x200)) return -1;
    // A sweep of 20 gives colour 75. A sweep above 95 makes the result negative, which the caller
    // treats as no ring.
    return 95 - sweep;
}

int tacops_grid_colour(int t, int32_t elapsed) {
    const int g = elapsed >> 5, a = std::abs(t);
    if (a > 16 || a > g) return -1;
    return g - a < 16 ? 159 - (g - a) : 106;
}

// ---- The overlays ----

void tacops_overlays_draw() {
    const bool surface = TacOpsRegion && TacOpsRegion->surface != 0;
    // This flag governs the altitude lines and the space grid only; the surface map is drawn
    // whether or not it is set.
    if (TacopsDisplay & 0x010) {
        if (TacopsDisplay & 0x001) {
            const TargetEntry* e = target_list_entries();
            for (int i = 0; e && i < target_list_count(); ++i) {
                const DynamicObject* d = e[i].object ? e[i].object->as_dynamic() : nullptr;
                if (surface && !tacops_surface_shown(d)) continue;
                tacops_altitude_line(CameraPlacement, e[i].position, e[i].position, e[i].colour, surface, 0);
            }
        }
        if (!surface) grid_draw();
    }
    if (surface) surface_draw();
}

void tacops_markers_report() { g_markers_report_again = true; }

void tacops_markers_draw(bool surface) {
    const int w = hud_screen_width();
    const bool blink = hud_blink_phase();
    int sx, sy;
    Vector3d v;
    if (TacOpsOtsStep && tacops_project(TacOpsDetonationPoint, sx, sy, &v)) {
        const int blast = static_cast<int>(special_weapon_blast_radius(special_weapon_item(special_weapon_slot)));
        // Blast radius scaled by depth: 1000 units at depth 10000 on a screen 640 wide gives 32,
        // halved to 16, plus 1. The depth is capped so that it fits the 32-bit conversion.
        const int r = (muldiv_saturate(blast, w / 2, static_cast<int32_t>(std::min(v.z, 2147483647.0))) >> 1) + 1;
        g2d_disc(sx, sy, r, 0, 255);
        g2d_circle(sx, sy, r, TacOpsOtsStep == 2 || blink ? 15 : 4, 255);
    }
    DynamicObject* pc = PlayerCraft;
    // When the player's craft is in another region its position means nothing here, so the markers
    // get the origin as reference.
    const Vector3d reference = pc && pc->region == TacOpsRegion ? pc->position : Vector3d{};
    const TargetEntry* e = target_list_entries();
    int sel_x = -1, sel_y = -1;
    // Once per entry, when the grid has grown, the game log names every marked object's point.
    static int32_t logged_at = -1;
    // The request is used up whatever the log level. Asked for before 600 ms, the report simply
    // waits until then.
    if (g_markers_report_again) logged_at = -1, g_markers_report_again = false;
    const bool report = game_log_level() >= 2 && TacOpsElapsed >= 600 && logged_at < 0;
    // Runs during the first 600 ms of each entry and so arms the report again for that visit.
    if (TacOpsElapsed < 600) logged_at = -1;
    if (report) logged_at = TacOpsElapsed;
    // Where objects pile up, the first marker's labels show and the others' are left out.
    marker_labels_begin();
    for (int i = 0; e && i < target_list_count(); ++i) {
        RegionObject* o = e[i].object;
        if (!o || !tacops_project(e[i].position, sx, sy, &v)) continue;
        DynamicObject* d = o->as_dynamic();
        const bool shown = !surface || tacops_surface_shown(d);
        const bool personnel = tacops_is_personnel(d);
        const bool selected = TacOpsSelected && o == TacOpsSelected;  // a planet too
        if (personnel) {
            g2d_text_palette(" EVAC ", sx, sy - 1, 0x109, 2, 0xF0000u);
            if (selected) g2d_circle(sx, sy, 17, 15, 255);
        } else if (selected) {
            g2d_circle(sx, sy, sx640(5), 15, 255);
        }
        if (selected) sel_x = sx, sel_y = sy;
        // With flag 0x001 every shown object gets a marker; without it, flag 0x002 still marks the
        // selected object and people on foot.
        const bool marker = (TacopsDisplay & 0x001) ? shown : (TacopsDisplay & 0x002) && (selected || personnel);
        if (marker) {
            MarkerRequest m;
            m.object = o;
            m.reference = reference;
            m.view = v;
            m.colour = e[i].colour;
            m.style = (TacopsDisplay & 0x800) ? 0x101 : 1;
            m.full_health = game_log() ? 1 : 0;
            m.distress_ring = 1;
            object_marker_draw(m);
            if (report) {
                // The object's place in the region and the world's units a pixel stands for at
                // its depth, so that a reader can tell markers of objects close together from
                // markers drawn on the wrong point.
                Vector3d a, b;
                screen_to_view(a, sx, sy, v.z);
                screen_to_view(b, sx + 1, sy, v.z);
                game_log_printf("tacops marker: %s at %d,%d; world %.0f %.0f %.0f; %.1f a pixel\n", object_name_long(o),
                                sx, sy, e[i].position.x, e[i].position.y, e[i].position.z, std::fabs(b.x - a.x));
            }
        }
        // Independent of the marker flags, so an object remains visible as a dot and pickable with
        // its marker switched off.
        if (shown) {
            tacops_label_add(sx, sy, i, 0, 0, 0, 0, 0);
            tacops_dot(sx, sy, e[i].colour);
        }
        // Radar scans: the ring of an emitter's sweep.
        if (d) {
            // The radar mode is the player craft's, not the emitter's. Without a fleet record it
            // counts as 0 and no ring is drawn.
            const FleetCraftRecord* pr = fleet_record(static_cast<RegionObject*>(pc));
            const int sweep = d->radar_sweep;
            const int colour = tacops_radar_ring_colour(pr ? pr->sensor_mode : 0, TacopsDisplay, object_kind_data(d), sweep);
            if (colour >= 0) g2d_circle(sx, sy, sweep, colour, 255);
        }
    }
    marker_labels_end();
    if (TacOpsTransporterStep == 1 && tacops_project(TacOpsTransporterPoint, sx, sy, &v)) {
        // A radius of 1000 units at the point's depth: 3 pixels at depth 500. The least depth
        // tacops_project accepts keeps this quotient within an int.
        const int r = static_cast<int>(1000.0 / v.z) + 1;
        g2d_circle(sx, sy, r, 15, 255);
        g2d_line(sx + r, sy, sx + r + 25, sy, 15, 1);
        g2d_line(sx - r, sy, sx - r - 25, sy, 15, 1);
        g2d_line(sx, sy - r, sx, sy - r - 25, 15, 1);
        g2d_line(sx, sy + r, sx, sy + r + 25, 15, 1);
    }
    if (TacOpsPickMode == 4) {
        // The cross sits on the selected object, or follows the mouse when that object wasn't
        // projected this frame.
        const int cx = sel_x >= 0 ? sel_x : MouseX, cy = sel_x >= 0 ? sel_y : MouseY;
        g2d_line(cx - 25, cy - 25, cx + 25, cy + 25, 15, 1);
        g2d_line(cx - 25, cy + 25, cx + 25, cy - 25, 15, 1);
    }
}

void tacops_waypoints_draw() {
    const bool surface = TacOpsRegion && TacOpsRegion->surface != 0;
    const int s3 = sx640(3), s5 = sx640(5);
    for (int q = 0; q < kOrderQueueCount; ++q) {
        OrderQueue* queue = order_queue_table() + q;
        const bool chosen = q == TacOpsCraftSlot;
        // The chosen craft's colour wins over its group's; the groups end at queues 0, 16, 32 and
        // 48, and the rest share colour 4.
        const int colour = chosen ? 15 : q == 0 ? 7 : q <= 16 ? 10 : q <= 32 ? 14 : q <= 48 ? 9 : 4;
        // While a waypoint is being placed, heights and distances show even if display flags 0x200
        // and 0x400 hide them.
        const bool placing = chosen && TacOpsPickMode == 5;
        const int n = order_queue_count(queue);
        int px[kOrderQueueEntries], py[kOrderQueueEntries];
        bool kept[kOrderQueueEntries] = {};
        bool have_prev = false;
        Vector3d prev;
        for (int k = 0; k < n; ++k) {
            RegionObject* t = queue->kinds[k] == kQueueEntryObject ? queue->targets[k] : nullptr;
            RegionRecord* region = queue->kinds[k] == kQueueEntryObject ? (t ? t->region : nullptr) : queue->regions[k];
            // prev is left alone for entries of other regions, so with entry 2 elsewhere the line
            // runs straight from entry 1 to entry 3.
            if (!region || region != TacOpsRegion) continue;
            const Vector3d p = t ? t->position : queue->positions[k];
            if (surface) tacops_altitude_line(CameraPlacement, p, p, colour, 1, placing || !(TacopsDisplay & 0x200));
            if (have_prev) {
                world_line(prev, p, colour);
                if (placing || !(TacopsDisplay & 0x400)) {
                    char text[32];
                    const double dist = std::sqrt((p.x - prev.x) * (p.x - prev.x) + (p.y - prev.y) * (p.y - prev.y) +
                                                  (p.z - prev.z) * (p.z - prev.z));
                    milli_text(text, sizeof text, "", static_cast<int64_t>(dist));
                    world_text_draw(text, 0, 0, Vector3d{(p.x + prev.x) / 2, (p.y + prev.y) / 2, (p.z + prev.z) / 2},
                                    0x109, 0, 15, -1);
                }
            }
            prev = p, have_prev = true;
            // Only the symbol depends on this; the line was drawn above even if its end is off
            // screen. px and py hold values only where kept is true.
            kept[k] = tacops_project(p, px[k], py[k]);
        }
        bool first = true;
        // A second pass, so that a queue's symbols and numbers are drawn over its own lines.
        for (int k = 0; k < n; ++k) {
            if (!kept[k]) continue;
            const int x = px[k], y = py[k];
            const bool follows = queue->kinds[k] == kQueueEntryObject;
            const RegionObject* t = follows ? queue->targets[k] : nullptr;
            const Vector3d p = t ? t->position : queue->positions[k];
            if (follows) g2d_circle(x, y, s3, colour, 255);
            else g2d_rect_fill(x - s3, y - s3, x + s3, y + s3, palette_argb(colour), 1);
            tacops_label_add(x, y, q, k, follows ? 2 : 1, static_cast<int>(p.x), static_cast<int>(p.y),
                             static_cast<int>(p.z));
            char number[16];
            // The number is the place in the whole queue, so entries in other regions leave gaps
            // in the numbers seen here.
            std::snprintf(number, sizeof number, "%d", k + 1);
            g2d_text_palette(number, x, y, 9, 2, 0);
            // The entry after the one last reached is boxed: with reached = 1 that is the waypoint
            // numbered 3.
            const bool current = queue->reached + 1 == k;
            if (current) g2d_rect(x - s5, y - s5, x + s5, y + s5, colour, 1);
            // The craft's name stands at its first visible waypoint; the chosen craft has it at
            // the current one as well.
            if (first || (chosen && current)) {
                char label[16] = "";
                asset_label(q, label, sizeof label);
                g2d_text_palette(label, x, y + s5 + 8, 9, 0,
                                 static_cast<uint32_t>(colour));
            }
            first = false;
        }
    }
}
