// The CVD's target camera (page 1) and cargo manifest (page 2): a small live view of one object
// in viewport 1 of the renderer, with its names, status overlays or manifest, the followed
// weapon's data, the tractor reticle and the corner marks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/hud_cvd.h"
#include "hud/hud_host.h"
#include "regions/order_queue.h"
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
#include "hud/region_scene.h"
#include "hud/symbology.h"
#include "hud/tacops.h"
#include "hud/view.h"
#include "player/datatables.h"
#include "regions/region.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/model_group.h"
#include "world/anomaly.h"
#include "world/objects.h"
#include "gfx/zqModel.h"
#include "world/info_services.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"

// While set, this replaces the selected target on the camera page and is dereferenced there, so it
// must be null before the object is destroyed.
DynamicObject* missile_camera = nullptr;

namespace {

int sx(int n) { return hud_scale_x(n); }
int sy(int n) { return hud_scale_y(n); }
bool blink_phase() { return Clock.blink750 != 0; }

// Made by the first camera draw that has a renderer and reused by later ones; cvd_camera_free owns
// its deletion.
Viewport* g_viewport1 = nullptr;

// The shown object's radius: its own, else its model's (structures carry none of their own), else 1.
float shown_radius(const RegionObject* o) {
    // The result is above 0 in every case. cvd_viewport multiplies it into both clip planes and
    // the camera distance is twice it, so a radius of 0 would collapse the view.
    if (o->radius > 0) return o->radius;
    if (o->model_group && o->model_group->radius > 0) return o->model_group->radius;
    if (o->model && o->model->radius > 0) return o->model->radius;
    return 1.0f;
}

// Null is accepted, so callers can pass a target that was never chosen. An object needs both the
// top flag bit and a region to count.
bool in_world(const RegionObject* o) { return o && (o->flags & 0x80000000u) && o->region; }

// The object's list colour when the target list holds it, else the HUD colour.
int name_colour(const RegionObject* o) {
    const int n = target_list_count();
    const TargetEntry* e = target_list_entries();
    for (int i = 0; e && i < n; ++i)
        if (e[i].object == o) return e[i].colour;
    return hud_colour_index();
}

// An item outside the table gives an empty name, so its manifest line shows the count alone.
const char* item_name(int item) {
    const auto& items = data_tables().items;
    return item >= 0 && item < static_cast<int>(items.size()) ? items[static_cast<size_t>(item)].Name().c_str() : "";
}

void manifest_draw(int x0, int x1, int y0, int y1, const DynamicObject& d) {
    FleetCraftRecord* c = cvd_craft();
    const int L = sy(12);
    const int x = x0 + sx(32);
    int y = y0 + sy(4);
    // The scratch counts are shared, so they are cleared first; otherwise counts left by an
    // earlier use would show up in this manifest.
    stores_scratch_clear();
    stores_add_to_scratch(d);
    const auto& counts = stores_scratch();
    int k = 0;
    // k counts the kinds with a nonzero count, not the units carried, because each kind takes one
    // line.
    for (int16_t n : counts) k += n != 0;
    const int asked = c ? static_cast<int8_t>(cvd_manifest_page(*c)) : 0;
    const ManifestPaging p = manifest_paging(y0, y1, L, k, asked);
    // The page is written back after being held in range, so key steps past either end do not pile
    // up in the byte.
    if (c) cvd_manifest_page(*c) = static_cast<uint8_t>(p.page);
    char line[96];
    std::snprintf(line, sizeof line, "%s %d/%d", text_lookup("HUD_CARGO_MANIFEST"), p.page + 1, p.pages);
    cvd_text(line, (x0 + x1) / 2, y, 8, 0, 15);
    y += L;
    int index = 0;
    for (int item = 0; item < kStoreKinds; ++item) {
        const int count = counts[static_cast<size_t>(item)];
        if (count == 0) continue;
        ++index;
        // index numbers the nonzero kinds from 1. With 8 lines a page, page 1 skips kinds 1 to 8,
        // shows 9 to 16 and skips the rest.
        if (index <= p.page * p.lines || index > p.page * p.lines + p.lines) continue;
        std::snprintf(line, sizeof line, "%d: ", count);
        cvd_text(line, x, y, 4, 0, 15);
        cvd_text(item_name(item), x, y, 0, 0, 15);
        y += L;
    }
}

void missile_data_draw(int x0, int x1, int y0, const DynamicObject& m) {
    const int cx = (x0 + x1) / 2, colour = hud_colour_index();
    char line[96];
    // The lifetime is in milliseconds and is cut to whole seconds: 4500 shows 4, and a negative
    // value shows 0.
    std::snprintf(line, sizeof line, "%s: %2d", text_lookup("HUD_MC_BURN"), std::max(0, m.lifetime) / 1000);
    cvd_text(line, cx, y0 + sy(14), 8, 0, colour);
    std::snprintf(line, sizeof line, "%s: %5f", text_lookup("HUD_MC_SPEED"), vec3d_length(m.velocity) * 0.001);
    cvd_text(line, cx, y0 + sy(26), 8, 0, colour);
    DynamicObject& mm = const_cast<DynamicObject&>(m);
    Vector3d to;
    vec3d_sub(to, mm.destination_position(), m.position);
    char range[48];
    milli_text(range, sizeof range, nullptr, static_cast<int64_t>(vec3d_length(to)));
    std::snprintf(line, sizeof line, "%s %s", text_lookup("HUD_MC_RANGE"), range);
    cvd_text(line, cx, y0 + sy(38), 8, 0, colour);
}

// value is a reference into the shown object, so the clamp below changes the object's own shield
// or hull, not just the picture. With a maximum of 1 or less nothing is drawn and nothing is
// clamped.
void gauge_draw(int x_label, int bar0, int bar1, int y0, int y1, int label_flags, const char* label, int32_t& value,
                int32_t maximum, int style) {
    if (maximum <= 1) return;
    value = std::clamp(value, 0, maximum);
    cvd_text(label, x_label, y0 + sy(12), label_flags, 0, 15);
    // The fill is a whole percentage, 450 of 600 giving 75; the 64-bit 100 keeps the product from
    // overflowing for large values.
    g2d_gauge_vertical(bar0, y1 - sy(14), bar1, y0 + sy(14), static_cast<int>(100LL * value / maximum), value, style);
}

void status_draw(int x0, int x1, int y0, int y1, DynamicObject& d) {
    const int cx = (x0 + x1) / 2;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) values[i] = d.system_level[i];
    // Without object data the mask is 0, and all four values print as dashes.
    const int mask = status_mask_of_systems(d.object_data ? d.object_data->CountedSystems() : 0);
    const std::string line = status_line_text(values, mask);
    cvd_text(line.c_str(), cx, y0 + sy(12), 8, 0, d.integrity > 9 ? hud_colour_index() : 4);
    if (d.state_bits & kStateEmd) cvd_text(" EMD ", x0 + sx(18), y1 - sy(14), 0x102, 2, 0x30000);
    gauge_draw(x0 + sx(2), x0 + sx(6), x0 + sx(9), y0, y1, 2, "S", d.shield, d.shield_max, 1);
    // Both words use the same corner, so the distress call takes precedence over the disabled
    // state.
    if (d.sos_time > 0) cvd_text(" SOS ", x1 - sx(18), y1 - sy(14), 0x106, 2, 0x30000);
    else if (d.disabled) cvd_text(" DISABLED ", x1 - sx(18), y1 - sy(14), 0x106, 2, 0x30000);
    gauge_draw(x1 - sx(2), x1 - sx(6), x1 - sx(9), y0, y1, 6, "A", d.hull, d.hull_max, 0);
    StateFacts facts;
    facts.towed = d.towed_by != nullptr;
    facts.hyperjump = d.jump_countdown > 0;
    facts.orbit = d.orbit_center != nullptr;
    facts.nav = d.route_gate != nullptr;
    facts.order = d.order;
    if (const char* word = state_word(facts)) cvd_text(word, cx, y1 - sy(14), 0x10A, 2, 0x30000);
}

// The class line is left out when it equals the object's short name, ignoring case, so an object
// named after its class is not labelled twice. Static objects get only the long name.
void names_draw(int x0, int x1, int y0, int y1, RegionObject* o) {
    const int colour = name_colour(o);
    DynamicObject* d = o->as_dynamic();
    if (d) {
        const char* own = object_name_short(o);
        const std::string& class_name = object_kind_name(o->kind);
        if (!class_name.empty() && strcasecmp(own ? own : "", class_name.c_str()) != 0)
            g2d_text_palette_within(class_name.c_str(), x0, x1, y0 + sy(24), 8, 0, static_cast<uint32_t>(colour));
    }
    g2d_text_palette_within(object_name_long(o), x0, x1, y0, 8, 0, static_cast<uint32_t>(colour));
    FleetCraftRecord* c = cvd_craft();
    // With a tow target set, the destination is withheld because reticle_draw writes the capture
    // text on this same bottom line. An object that is its own destination shows none either.
    if (d && c && !c->tow_target) {
        RegionObject* dest = d->destination();
        if (dest && dest != o) {
            char line[96];
            std::snprintf(line, sizeof line, "(%s)", object_name_long(dest));
            g2d_text_palette_within(line, x0, x1, y1 - 1, 10, 0, static_cast<uint32_t>(hud_colour_index()));
        }
    }
}

// The corner marks at the end are drawn for every object; the moving reticle and capture texts
// appear only when the shown object is the player craft's tow target.
void reticle_draw(int x0, int x1, int y0, int y1, RegionObject* o) {
    FleetCraftRecord* c = cvd_craft();
    const int w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const ReticleSize base = tractor_reticle_size(w, h, 0, false);
    if (c && c->tow_target == o) {
        Vector3d v;
        vec3d_sub(v, o->position, c->formation_position());
        const int64_t D = static_cast<int64_t>(vec3d_length(v));
        Vector3d u;
        vec3d_normalise(u, v);
        const Vector3d side = placement_column(c->placement, 1), up = placement_column(c->placement, 2);
        // The unit direction's parts along the craft's side and up columns shift the reticle from
        // the panel centre, so it shows where the object lies relative to the craft, not to this
        // camera. The up part is subtracted because rows grow downward.
        const int mx = cx + fixed_scale(static_cast<float>(w), static_cast<float>(vec3d_dot(u, side)), 2.0f);
        const int my = cy - fixed_scale(static_cast<float>(h), static_cast<float>(vec3d_dot(u, up)), 2.0f);
        DynamicObject* d = o->as_dynamic();
        if (d && d->towed_by == c) {
            // Once the player's craft has the object in tow the text stands steady; until then the
            // range and reticle are drawn only in the off phase and so blink.
            cvd_text(text_lookup("HUD_CAPTURE"), cx, y1 - 1, 10, 0, 11);
        } else if (!blink_phase()) {
            char range[48], line[96];
            milli_text(range, sizeof range, nullptr, D);
            std::snprintf(line, sizeof line, "%s %s", text_lookup("HUD_CAPTURE_RNG"), range);
            cvd_text(line, cx, y1 - 1, 10, 0, 11);
            const ReticleSize r = tractor_reticle_size(w, h, D, true);
            // A craft's own tow was handled above, so a tower found here is another craft. That,
            // kind 5 or a true tow_cycle_check draws a cross instead of the box, each stroke three
            // lines wide.
            if ((d && d->towed_by) || o->kind == 5 || c->tow_cycle_check()) {
                for (int k = -1; k <= 1; ++k) {
                    g2d_line(mx - r.a + k, my - r.a, mx + r.a + k, my + r.a, 79, 1);
                    g2d_line(mx - r.a + k, my + r.a, mx + r.a + k, my - r.a, 79, 1);
                }
            } else {
                g2d_rect(mx - r.b, my - r.a, mx + r.b, my + r.a, 11, 1);
            }
        }
    }
    // Each corner sits on the ungrown reticle size, and its two arms run back toward the centre.
    const int n = sx(3);
    for (int sxn = -1; sxn <= 1; sxn += 2)
        for (int syn = -1; syn <= 1; syn += 2) {
            const int px = cx + sxn * base.b, py = cy + syn * base.a;
            g2d_line(px, py, px - sxn * n, py, 3, 1);
            g2d_line(px, py, px, py - syn * n, 3, 1);
        }
}

}  // namespace

// ---- Pure rules ----

Viewport cvd_viewport(int x0, int x1, int y0, int y1, float radius, int screen_height) {
    // Rows count down from the top but v.y is measured up from the bottom: on a 480-high screen y1
    // = 470 gives 10. The edges are inclusive, hence the + 1. The object stands 2 radii ahead and
    // spans about 1 to 3 radii, well inside the far plane at 6.
    Viewport v;
    v.x = x0;
    v.y = screen_height - y1;
    v.width = x1 - x0 + 1;
    v.height = y1 - y0 + 1;
    v.orthographic = 0;
    v.fov = 60.0f;
    v.near = 6.0f * radius / 65536.0f;
    v.far = 6.0f * radius;
    return v;
}

// The right axis is world up crossed with the view direction, and up is then forward crossed with
// right: d = (5, 0, 0) gives right (0, 1, 0) and up (0, 0, 1). A zero d leaves axes unset, so the
// result must be checked.
bool camera_basis(const Vector3d& d, Vector3d axes[3]) {
    Vector3d z;
    vec3d_normalise(z, d);
    if (z.x == 0 && z.y == 0 && z.z == 0) return false;
    axes[2] = z;
    Vector3d first;
    vec3d_cross(first, Vector3d{0, 0, 1}, z);
    // Looking straight up or down makes the cross product with world up vanish, so the y axis
    // serves instead: d = (0, 0, 3) gives up (1, 0, 0) and right (0, -1, 0).
    if (vec3d_length(first) < 1e-9) {
        Vector3d second;
        vec3d_cross(second, Vector3d{0, 1, 0}, z);
        vec3d_normalise(axes[1], second);
        vec3d_cross(first, axes[1], z);
        vec3d_normalise(axes[0], first);
    } else {
        vec3d_normalise(axes[0], first);
        Vector3d second;
        vec3d_cross(second, z, axes[0]);
        vec3d_normalise(axes[1], second);
    }
    return true;
}

// For example, 3725000 ms gives 1:02:05. The blink form puts a blank in place of each colon, so
// the text keeps its character count.
std::string transit_eta_text(int64_t t, bool blink) {
    if (t < 0) t = 0;
    char out[64];
    const long long h = t / 3600000, m = t / 60000 % 60, s = t / 1000 % 60;
    std::snprintf(out, sizeof out, blink ? "  ETA: %lld %02lld %02lld  " : "  ETA: %lld:%02lld:%02lld  ", h, m, s);
    return out;
}

// A panel 120 high with 12-pixel lines holds (120 - 15) / 12 = 8 lines; 20 items then need 3
// pages, and asking for page 5 shows page 2. Without items the page is 0.
ManifestPaging manifest_paging(int y0, int y1, int line_height, int items, int asked) {
    ManifestPaging p;
    // A panel shorter than two lines still shows one line a page.
    p.lines = line_height > 0 ? std::max(1, (y1 - y0 - 15) / line_height) : 1;
    p.pages = items > 0 ? (items + p.lines - 1) / p.lines : 0;
    p.page = asked < 0 ? 0 : asked;
    if (p.page >= p.pages) p.page = std::max(0, p.pages - 1);
    return p;
}

// Values 80, 5, 0, 100 under mask 13 give "080 005 --- 100": a masked-out value keeps its three
// columns, so the others stay in place.
std::string status_line_text(const int values[4], int mask) {
    std::string out;
    static const int kBits[4] = {8, 4, 2, 1};
    for (int i = 0; i < 4; ++i) {
        char part[16];
        const bool last = i == 3;
        if (mask & kBits[i]) std::snprintf(part, sizeof part, last ? "%03d" : "%03d ", values[i]);
        else std::snprintf(part, sizeof part, "%s", last ? "---" : "--- ");
        out += part;
    }
    return out;
}

// The bits are reordered because the line puts crew first: counted 9, flight deck and structure,
// becomes mask 3, the last two values.
int status_mask_of_systems(int counted) {
    // Crew (value 0), weapons (1), flight deck (2), structure (3).
    return ((counted & 4) ? 8 : 0) | ((counted & 2) ? 4 : 0) | ((counted & 1) ? 2 : 0) | ((counted & 8) ? 1 : 0);
}

const char* state_word(const StateFacts& f) {
    if (f.towed) return " TOWED ";
    if (f.hyperjump) return " HJ ";
    if (f.orbit) return " ORBIT ";
    if (f.nav) return " NAV ";
    if (f.order == kOrderDock) return " RTB ";
    if (f.order == kOrderLeave) return " FLEE ";
    return nullptr;
}

// The divisors are held at 1 or more so a tiny screen scale cannot divide by zero. Unscaled, a 160
// x 120 panel gives a = 20 and b = 40. A range of 40000 adds min(10, 40) / 2 = 5 to both, and the
// growth stops at 20 from range 160000 on.
ReticleSize tractor_reticle_size(int w, int h, int64_t range, bool grown) {
    ReticleSize r;
    const int a_div = std::max(1, sy(6)), b_div = std::max(1, sx(4));
    r.a = h / a_div;
    r.b = w / b_div;
    if (grown) {
        const int64_t e = std::min<int64_t>(std::max<int64_t>(range, 0) / 4000, r.b) / 2;
        r.a += static_cast<int>(e);
        r.b += static_cast<int>(e);
    }
    return r;
}

// ---- Drawing ----

void hud_target_camera(int x0, int x1, int y0, int y1, const Placement& camera, RegionObject* o, int manifest) {
    if (!o) return;
    GfxD3D* r = hud_renderer();
    // These shared centre values are overwritten for the small view and must be put back, or later
    // drawing would be centred on the panel.
    const int saved_cx = HudCentreX, saved_cy = HudCentreY, saved_hh = HudHalfHeight;
    const G2dClip saved_clip = g2d_clip_save();
    const int cx = (x0 + x1) >> 1, cy = (y0 + y1) >> 1;
    DynamicObject* d = o->as_dynamic();
    if (r) {
        // Setting a viewport leaves its size as the renderer's; the flight view's is put back below
        // so that its projection is rebuilt with the screen's aspect.
        const int saved_width = r->width, saved_height = r->height;
        if (!g_viewport1) g_viewport1 = new Viewport;
        *g_viewport1 = cvd_viewport(x0, x1, y0, y1, shown_radius(o), hud_screen_height());
        r->SetViewport(1, *g_viewport1);
        r->SelectViewport(1);
        // FrameProjection must belong to the selected viewport, so it is fetched again after each
        // switch, here and on the return to viewport 0.
        r->GetProjection(FrameProjection);
        r->Clear(2);
        HudCentreX = cx, HudCentreY = cy, HudHalfHeight = y1 - cy + 1;
        g2d_clip_set(x0 - 1, y0 - 1, x1, y1);
        RegionRecord* region = o->region;
        FlightDrawers& fd = flight_drawers();
        // The horizon is drawn only on a planet surface and once a drawer is installed. It gets
        // the camera's rotation with the position cleared, since the horizon split depends on
        // direction alone.
        if (region && region->surface && fd.horizon) {
            Placement view = camera;
            view.position = {};
            fd.horizon(fd.lightRampColours[0], fd.lightRampColours[1], view, 1, 0);
        }
        // This global is set for the one object_draw call and then restored, so the surrounding
        // scene keeps its own value.
        const int8_t saved_kind = DrawnObjectSpecialKind;
        DrawnObjectSpecialKind = o->life_state;
        // Lit by the region scene's lights and ambient, as the flight view draws objects.
        r->PushState(RS_LIGHTING, 1);
        r->PushState(RS_AMBIENT, 0x3F3F3F3F);
        r->PushState(RS_ZENABLE, 1);
        r->PushState(RS_ZWRITEENABLE, 1);
        // The scene's lights (the sun, and in space the light at the eye) are switched off after
        // the scene; they light the camera's object too.
        const bool space = !region || !region->surface;
        if (SceneSunLight >= 0) r->EnableLight(SceneSunLight, true);
        if (SceneViewLight >= 0) r->EnableLight(SceneViewLight, space);
        object_draw(region, o, camera, 1, 1, 1);
        if (SceneSunLight >= 0) r->EnableLight(SceneSunLight, false);
        if (SceneViewLight >= 0) r->EnableLight(SceneViewLight, false);
        // The four states are popped in the reverse order of their pushes; a new push needs its
        // matching pop here.
        r->PopState(RS_ZWRITEENABLE);
        r->PopState(RS_ZENABLE);
        r->PopState(RS_AMBIENT);
        r->PopState(RS_LIGHTING);
        DrawnObjectSpecialKind = saved_kind;
        if (d) {
            const int64_t left = anomaly_transit_left_ms(*d);
            // A negative time means no transit is running. Otherwise noise covers the view except
            // a margin of a twelfth on each side, with the remaining time written over it.
            if (left >= 0) {
                g2d_noise(x0 + (x1 - x0) / 12, y0 + (y1 - y0) / 12, x1 - (x1 - x0) / 12, y1 - (y1 - y0) / 12);
                const std::string eta = transit_eta_text(left, blink_phase());
                cvd_text(eta.c_str(), cx, cy, 0x109, 0, 0x30000);
            }
        }
        r->SelectViewport(0);
        r->GetProjection(FrameProjection);
        r->width = saved_width, r->height = saved_height;
        HudCentreX = saved_cx, HudCentreY = saved_cy, HudHalfHeight = saved_hh;
    }
    FleetCraftRecord* c = cvd_craft();
    // The red tint, about half opaque, goes over the picture but under the texts drawn below.
    if ((c && c->red_filter) || missile_camera) g2d_bevel_fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 10, 0x7FFF0000u);
    if (manifest && !d) {  // a static object has no manifest: nothing more
        g2d_clip_restore(saved_clip);
        return;
    }
    if (manifest) {
        manifest_draw(x0, x1, y0, y1, *d);
    } else if (d) {
        // A followed weapon whose home is not the player craft shows neither its own data nor the
        // object's status.
        if (missile_camera && missile_camera->home == PlayerCraft) {
            missile_data_draw(x0, x1, y0, *missile_camera);
        } else if (!missile_camera) {
            status_draw(x0, x1, y0, y1, *d);
        }
    }
    names_draw(x0, x1, y0, y1, o);
    // The noise is drawn over the names and status, while the reticle comes after it and stays
    // readable.
    if (c && ((c->state_bits & kStateEmd) || (c->damage_flags & 0x20))) g2d_noise(x0, y0, x1, y1);
    reticle_draw(x0, x1, y0, y1, o);
    g2d_clip_restore(saved_clip);
}

void hud_scanner_page(int left, int right, int top, int bottom, int manifest) {
    FleetCraftRecord* c = cvd_craft();
    if (!c) return;
    RegionObject* o = c->selected_target;
    // The manifest choice is settled on the selected target before o may be replaced below;
    // hud_target_camera tests the final object again.
    if (!o || !(o->flags & kFlagDynamic)) manifest = 0;
    if (missile_camera) o = missile_camera->destination();
    // The tactical map's selection is applied last and so wins over both the followed weapon's
    // destination and the selected target.
    if (ViewState == 32) o = TacOpsSelected;
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    // A small blinking square marks that the region on display is not the one the player craft is
    // in.
    if (display_region_get() != c->region && HudBlink) g2d_rect_fill(left + 1, bottom - 3, left + 3, bottom - 1, palette_argb(15), 1);
    if (!in_world(o)) {
        cvd_text(text_lookup("HUD_NO_TARGET"), cx, cy, 9, 1, 4);
        return;
    }
    // Only the selected target has to be scanned first; another object reached through the weapon
    // or the tactical map is shown at once. The picture opens at 99 percent.
    if (o == c->selected_target) {
        const int percent = object_scan_percent(o);
        if (percent < 99) {
            if (!blink_phase()) cvd_text(text_lookup("HUD_SCANNING"), cx, cy, 10, 0, 4);
            // The bar covers the panel width less 4 pixels each side: a 208-wide panel at 50
            // percent fills 100 pixels. A negative percentage counts as 0 here.
            g2d_rect_fill(left + 4, cy + 2, left + 4 + (right - left - 8) * std::max(percent, 0) / 100, cy + 12,
                          palette_argb(105), 1);
            g2d_rect(left + 4, cy + 2, right - 4, cy + 12, 111, 1);
            char line[16];
            std::snprintf(line, sizeof line, "%d%%", percent);
            cvd_text(line, cx, cy + 4, 8, 0, 15);
            return;
        }
    }
    const Vector3d eye = ViewState == 32 ? EyePosition : c->position;
    Vector3d dir;
    vec3d_sub(dir, o->position, eye);
    Vector3d axes[3];
    Placement view;
    if (missile_camera) {
        Placement m;
        // Only the weapon's forward column goes in, so its roll about that axis does not turn the
        // picture.
        matrix_from_direction(m, placement_column(missile_camera->placement, 0));
        // View axes: x the missile's column 1, y column 2, z its forward column 0.
        for (int j = 0; j < 3; ++j) {
            view.rot[0][j] = m.rot[j][1];
            view.rot[1][j] = m.rot[j][2];
            view.rot[2][j] = m.rot[j][0];
        }
        Vector3d rel;
        vec3d_sub(rel, o->position, missile_camera->position);
        vec3d_mul_matrix(view.position, rel, view.rot);
    } else {
        // This fails when the eye is exactly at the object, where no view direction exists; the
        // page then reads as if there were no target.
        if (!camera_basis(dir, axes)) {
            cvd_text(text_lookup("HUD_NO_TARGET"), cx, cy, 9, 1, 4);
            return;
        }
        for (int i = 0; i < 3; ++i) {
            // The camera axes become the rows of the rotation, so multiplying a world vector by it
            // yields its right, up and forward parts.
            view.rot[i][0] = static_cast<float>(axes[i].x);
            view.rot[i][1] = static_cast<float>(axes[i].y);
            view.rot[i][2] = static_cast<float>(axes[i].z);
        }
        // The true distance is dropped: every object stands 2 of its radii ahead, so near and far
        // ones appear equally large. A radius of 50 puts it at 100.
        view.position = {0, 0, 2.0 * shown_radius(o)};
    }
    view.dirty = 1;
    // The object's own placement under the camera: its rotation in view axes, its origin 2 radii
    // ahead (or where the missile sees it).
    Placement local = o->placement;
    // The world position is cleared because view.position already says where the object stands;
    // keeping it would shift the object a second time.
    local.position = {};
    Placement shown;
    placement_compose(shown, view, local);
    hud_target_camera(left, right, top, bottom, shown, o, manifest);
}

// Deleting null is harmless, so this works even if no camera was ever drawn, and nulling the
// pointer lets a later draw allocate again.
void cvd_camera_free() {
    delete g_viewport1;
    g_viewport1 = nullptr;
}
