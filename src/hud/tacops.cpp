// The tactical map's state, entry and exit, camera, keys, mouse, picking and frame.
#include "hud/tacops.h"
#include "hud/tacops_panels.h"

#include <algorithm>
#include <vector>
#include <cmath>

#include "controls/controls.h"
#include "controls/menu_driver.h"
#include "controls/menu_utils.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/g2d_batch.h"
#include "hud/hud_host.h"
#include "hud/hud_hotspots.h"
#include "player/datatables.h"
#include "regions/script_handlers.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "player/craft_stores.h"
#include "controls/info.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/object_lists.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "world/objects.h"
#include "world/anomaly.h"
#include "hud/hud_world.h"
#include "hud/view.h"
#include "hud/zqplanet.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/transition.h"
#include "terrain/zqpte.h"
#include "world/damage.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/region_step.h"
#include "world/target_list.h"

RegionRecord* TacOpsOrderRegion = nullptr;
DynamicObject* TacOpsTracked = nullptr;
Vector3d TacOpsCentre;
float TacOpsZoom = kTacopsZoomMax;
DynamicObject* TacOpsSelected = nullptr;
int32_t TacOpsCraftSlot = 0;
int32_t TacOpsMenuState = 0;
int32_t TacOpsPickMode = 0;
int32_t TacOpsLeaveRequest = 0;
int32_t TacOpsMouseHold = 0;
int32_t TacOpsOtsStep = 0;
int32_t TacOpsOtsCountdown = 0;
Vector3d TacOpsDetonationPoint;
int32_t TacOpsTransporterStep = 0;
Vector3d TacOpsTransporterPoint;
Vector3d TacOpsCursorPoint;
Vector3d TacOpsGrabPoint;
Angle TacOpsVideoAngles[3] = {};
float TacOpsVideoZoom = 1.0f;
int32_t TacOpsElapsed = 0;
int32_t TacOpsZoomClass = 0;
const PhysicalPlanet* TacOpsPlanet = nullptr;
bool TacOpsPlanetLooked = false;
int32_t TacOpsSurfaceZoom = 0;
int32_t TacOpsPickedZone = -1;
std::string TacOpsCaption;
int32_t TacOpsMouseX = 0, TacOpsMouseY = 0, TacOpsMouseButtons = 0;

namespace {

// One saved view: centre, angles, zoom and the tracked object.
struct ViewNode {
    Vector3d centre;
    Angle angles[3] = {};
    float zoom = 0;
    DynamicObject* tracked = nullptr;
    ViewNode* next = nullptr;
};
ViewNode* g_history = nullptr;
bool g_entered = false;
// The region whose view the camera holds (compared, never followed: it may be gone).
const RegionRecord* g_view_region = nullptr;
Viewport* g_viewport = nullptr;

// The map's viewport (the whole screen, 60 degrees, near 2, far 80,000,000) selected, and its
// projection taken into FrameProjection.
void map_viewport_select(GfxD3D& r) {
    if (!g_viewport) g_viewport = new Viewport;
    Viewport& v = *g_viewport;
    v.x = 0, v.y = 0, v.width = hud_screen_width(), v.height = hud_screen_height();
    v.orthographic = 0, v.fov = 60.0f, v.near = 2.0f, v.far = 80000000.0f;
    r.SetViewport(0, v);
    r.SelectViewport(0);
    r.GetProjection(FrameProjection);
}

// The mouse pass's drag state.
struct Drag {
    bool left = false, right = false;     // the button counts as down
    bool pan = false, rotate = false;     // drags running
    bool pan_moved = false, rotate_moved = false;
    bool panel_press = false;             // the left press began in the target-camera panel
    bool rotate_in_panel = false, zoom_in_panel = false;
    int last_x = -1, last_y = -1;
    int start_x = 0, start_y = 0;
    Angle angles[3] = {};
    float zoom = 0;
} g_drag;

void history_free() {
    while (ViewNode* n = g_history) {
        g_history = n->next;
        delete n;
    }
}

void view_push() {
    if (TacOpsTracked && g_history && g_history->tracked == TacOpsTracked) return;
    auto* n = new (std::nothrow) ViewNode;
    if (!n) alloc_failed("Tacops", __LINE__);
    n->centre = TacOpsCentre;
    n->angles[0] = CameraYaw, n->angles[1] = CameraPitch, n->angles[2] = CameraRoll;
    n->zoom = TacOpsZoom;
    n->tracked = TacOpsTracked;
    n->next = g_history;
    g_history = n;
}

void angles_reset() {
    CameraYaw = 0;
    CameraPitch = kTacopsStraightDown;
    CameraRoll = 0;
}

bool surface_region() { return TacOpsRegion && TacOpsRegion->surface != 0; }

// The world point under a screen point at a depth: the camera's offset comes off in view space
// before the point turns back to world axes.
Vector3d world_under(int sx, int sy, double depth) {
    Vector3d v, w;
    screen_to_view(v, sx, sy, depth);
    vec3d_sub(v, v, CameraPlacement.position);
    vec3d_mul_matrix_t(w, v, CameraPlacement.rot);
    return w;
}

OrderQueue* slot_queue() {
    if (TacOpsCraftSlot < 0 || TacOpsCraftSlot >= kOrderQueueCount) return nullptr;
    return order_queue_table() + TacOpsCraftSlot;
}

// The current waypoint of the selected craft slot goes to the cursor point.
void waypoint_to_cursor() {
    if (OrderQueue* q = slot_queue()) {
        Vector3d p = TacOpsCursorPoint;
        p.z = 1524.0000188350677;  // the stored ground reference height
        order_queue_set_position(TacOpsRegion, q, p);
    }
}

// The current waypoint of the selected craft slot follows the selected object.
void waypoint_to_selected() {
    if (OrderQueue* q = slot_queue()) order_queue_set_target(TacOpsRegion, q, TacOpsSelected);
}

void box_middle(const Vector3d& lo, const Vector3d& hi, Vector3d& out) {
    out = Vector3d{(lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5};
}

double box_extent(const Vector3d& lo, const Vector3d& hi) {
    return std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
}

void centre_on(const Vector3d& p) { TacOpsCentre = TacOpsCursorPoint = TacOpsGrabPoint = p; }

// Whether every point projects inside the map area by the fit margin with the camera at `zoom`.
bool points_framed(const Vector3d* points, int count, double zoom) {
    TacOpsZoom = static_cast<float>(zoom);
    tacops_camera_build();
    const TacopsMapArea a = tacops_map_area();
    const int m = tacops_fit_margin();
    for (int i = 0; i < count; ++i) {
        int sx, sy;
        if (!tacops_project(points[i], sx, sy)) return false;
        if (sx < a.left + m || sx > a.right - m || sy < a.top + m || sy > a.bottom - m) return false;
    }
    return true;
}

// The first view of a space region: the box of the objects the map lists, framed as a
// zoom-to-fit pick frames several (centre its middle, distance its largest extent) or a pick
// frames one (twice its extent), then drawn back until every marker stands in the map area. With
// nothing listed the view stays on the region centre at the largest distance. A camera at 2^30
// alone would put objects 200,000 units apart on one pixel and beyond the far plane.
void first_view_frame() {
    if (!TacOpsRegion || surface_region()) return;
    target_list_build(TacOpsRegion);
    const TargetEntry* e = target_list_entries();
    const int n = e ? std::max(0, target_list_count()) : 0;
    if (n == 0) return;
    Vector3d lo = e[0].position, hi = e[0].position;
    for (int i = 0; i < n; ++i) {
        const double r = e[i].object ? std::max(0.0f, e[i].object->radius) : 0.0;
        const Vector3d& p = e[i].position;
        lo = Vector3d{std::min(lo.x, p.x - r), std::min(lo.y, p.y - r), std::min(lo.z, p.z - r)};
        hi = Vector3d{std::max(hi.x, p.x + r), std::max(hi.y, p.y + r), std::max(hi.z, p.z + r)};
    }
    Vector3d mid;
    box_middle(lo, hi, mid);
    TacOpsCentre = mid;
    double zoom = box_extent(lo, hi) * (n == 1 ? 2.0 : 1.0);
    zoom = std::clamp(zoom, static_cast<double>(kTacopsZoomMin), static_cast<double>(kTacopsZoomMax));
    if (GfxD3D* r = hud_renderer()) {
        map_viewport_select(*r);
        std::vector<Vector3d> points;
        for (int i = 0; i < n; ++i) points.push_back(e[i].position);
        zoom = tacops_fit_zoom(points.data(), n, zoom);
    }
    TacOpsZoom = static_cast<float>(zoom);
    tacops_camera_build();
    game_log_above(1, "tacops first view %.1f centre %.0f %.0f %.0f, %d objects\n", TacOpsZoom, TacOpsCentre.x,
                   TacOpsCentre.y, TacOpsCentre.z, n);
}

// A left press on the map in pick modes 0 and 4: true when a label was under the mouse.
bool pick(int mx, int my) {
    Vector3d lo, hi;
    int n = 0;
    const int i = tacops_label_search(mx, my, lo, hi, n);
    if (i < 0) return false;
    const TacopsLabel& l = tacops_labels()[i];
    const bool shift = key_down(42);
    Vector3d mid;
    box_middle(lo, hi, mid);
    if (n > 1 && !shift) {
        centre_on(mid);
        view_push();
        TacOpsTracked = nullptr;
        angles_reset();
        // The box's largest extent, drawn back until every label of the pile stands in the map
        // area, clear of the buttons, where the next press can pick it.
        std::vector<Vector3d> points;
        const TargetEntry* e = target_list_entries();
        const int listed = e ? std::max(0, target_list_count()) : 0;
        for (int k = 0; k < TacOpsLabelCount; ++k) {
            const TacopsLabel& m = tacops_labels()[k];
            if (!m.match) continue;
            if (m.kind == 0) {
                if (m.index >= 0 && m.index < listed) points.push_back(e[m.index].position);
            } else {
                points.push_back(m.world);
            }
        }
        tacops_fit_zoom(points.data(), static_cast<int>(points.size()), box_extent(lo, hi));
        game_log_above(1, "tacops zoom to fit %d labels: %.1f\n", n, TacOpsZoom);
        tacops_markers_report();
        return true;
    }
    switch (l.kind) {
        case 0: {
            TargetEntry* e = target_list_entries();
            RegionObject* o = e && l.index >= 0 && l.index < std::max(0, target_list_count()) ? e[l.index].object : nullptr;
            DynamicObject* d = o ? o->as_dynamic() : nullptr;
            // A planet, moon or other body of the region is its structure's object: selected so,
            // its menu offers Observe.
            if (!d)
                if (StaticStructure* s = object_structure(o)) d = s->object;
            TacOpsSelected = d;
            if (!shift) {
                centre_on(mid);
                double z = box_extent(lo, hi);
                if (n == 1) {
                    z *= 2;
                    TacOpsTracked = TacOpsSelected;
                }
                tacops_zoom_set(static_cast<float>(z));
                if (n > 1) {
                    TacOpsTracked = nullptr;
                    angles_reset();
                }
            }
            if (n == 1 && TacOpsPickMode == 0) menu_object_open();
            break;
        }
        case 1:
        case 2:
            // A waypoint that follows an object keeps the selection: the next object pick chooses
            // the object it follows.
            TacOpsCraftSlot = l.index;
            if (OrderQueue* q = slot_queue()) order_queue_current_set(q, l.sub);
            if (n == 1) TacOpsPickMode = l.kind == 1 ? 5 : 4;
            break;
        case 3:
            if (!shift) {
                TacOpsPickedZone = l.index;
                centre_on(l.world);
                tacops_zoom_set(204000.0f);
                TacOpsTracked = nullptr;
                angles_reset();
                TacOpsElapsed = 0;
            }
            break;
        case 4:
            if (!shift) {
                centre_on(mid);
                tacops_zoom_set(1593.0f);
                TacOpsTracked = nullptr;
                angles_reset();
            }
            break;
        default: break;
    }
    return true;
}

RegionRecord* player_region() {
    DynamicObject* pc = flight_player_craft();
    return pc ? pc->region : nullptr;
}

}  // namespace

int tacops_fit_margin() { return std::max(10, hud_screen_width() * 16 / 640); }

double tacops_fit_zoom(const Vector3d* points, int count, double start) {
    const double top = kTacopsZoomMax;
    double framed = std::clamp(start, static_cast<double>(kTacopsZoomMin), top);
    if (points_framed(points, count, framed)) return framed;
    // Drawn back by halves until they stand in the area, then narrowed to within a per cent.
    double short_of = framed;
    while (framed < top && !points_framed(points, count, framed)) {
        short_of = framed;
        framed = std::min(framed * 1.5, top);
    }
    for (int i = 0; i < 40 && framed - short_of > short_of * 0.01; ++i) {
        const double mid = (short_of + framed) * 0.5;
        if (points_framed(points, count, mid)) framed = mid;
        else short_of = mid;
    }
    TacOpsZoom = static_cast<float>(framed);
    tacops_camera_build();
    return framed;
}

// ---- View history and zoom ----

int tacops_history_size() {
    int n = 0;
    for (ViewNode* p = g_history; p; p = p->next) ++n;
    return n;
}

void tacops_view_pop() {
    const float z0 = TacOpsZoom;
    while (ViewNode* n = g_history) {
        TacOpsCentre = n->centre;
        CameraYaw = n->angles[0], CameraPitch = n->angles[1], CameraRoll = n->angles[2];
        TacOpsZoom = n->zoom;
        TacOpsTracked = n->tracked;
        g_history = n->next;
        delete n;
        if (TacOpsZoom > z0) break;
    }
}

void tacops_zoom_set(float zoom) {
    view_push();
    TacOpsZoom = zoom;
}

void tacops_zoom_in() {
    if (TacOpsZoom > kTacopsZoomMin) {
        view_push();
        const double z = static_cast<float>(TacOpsCentre.z);
        TacOpsCentre = TacOpsCursorPoint;
        TacOpsCentre.z = z;
        TacOpsZoom *= 0.5f;
    } else {
        TacOpsZoom = kTacopsZoomMin;
    }
    game_log_above(1, "tacops zoom %.1f centre %.0f %.0f\n", TacOpsZoom, TacOpsCentre.x, TacOpsCentre.y);
}

void tacops_zoom_out() {
    if (TacOpsZoom >= kTacopsZoomMax) tacops_enter(1);
    else if (g_history) tacops_view_pop();
    else TacOpsZoom *= 2.0f;
    game_log_above(1, "tacops zoom %.1f centre %.0f %.0f\n", TacOpsZoom, TacOpsCentre.x, TacOpsCentre.y);
}

void tacops_cursor_to_centre() {
    TacOpsCursorPoint = TacOpsCentre;
    planet_current_clear();
}

void tacops_view_forget(const RegionObject* object) {
    if (!object) return;
    if (TacOpsSelected == object) TacOpsSelected = nullptr;
    if (TacOpsTracked == object) TacOpsTracked = nullptr;
    for (ViewNode** p = &g_history; *p;) {
        if ((*p)->tracked == object) {
            ViewNode* gone = *p;
            *p = gone->next;
            delete gone;
        } else {
            p = &(*p)->next;
        }
    }
}

// ---- Entry and exit ----

void tacops_start_local() {
    TacOpsSurfaceZoom = 0;
    CameraSweepState = 0;
    TacOpsMouseButtons = mouse_buttons_read();
    pte_planet_reset();
    TacOpsCaption = text_lookup("TACOPS_TACLINK_LOCAL");
    TacOpsPickMode = 0;
    TacOpsLeaveRequest = 0;
    if (!TacOpsRegion) TacOpsRegion = player_region();
    if (!TacOpsRegion) return;
    ViewTarget = nullptr;
    TacOpsTracked = nullptr;
    // The view kept from the last opening belongs to its region: after a jump the map opens on
    // the new region's first view.
    const bool other_region = TacOpsRegion != g_view_region;
    tacops_enter(other_region ? 1 : 0);
    if (other_region) game_log_above(1, "tactical map: first view of %s\n", TacOpsRegion->name ? TacOpsRegion->name : "");
    TacOpsCursorPoint = TacOpsCentre;
    game_log_above(1, "tactical map opened\n");
}

void tacops_enter(int reset) {
    TacOpsSurfaceZoom = 0;
    CameraSweepState = 0;
    TacOpsPlanet = nullptr;
    TacOpsPlanetLooked = false;
    TacOpsElapsed = 0;
    TacOpsZoomClass = 0;
    TacOpsPickedZone = -1;
    const bool fresh = reset || !g_entered;
    if (fresh) {
        ViewTarget = nullptr;
        angles_reset();
        TacOpsTracked = nullptr;
        TacOpsCentre = Vector3d{};
        TacOpsZoom = kTacopsZoomMax;
        g_entered = true;
    }
    g_view_region = TacOpsRegion;
    TacOpsMouseHold = 1;
    history_free();
    TacOpsTransporterStep = 0;
    TacOpsOtsStep = 0;
    TacOpsLabelCount = 0;
    target_list_invalidate();
    LastMenuViewKey = -1;
    ViewState = 32;
    if (fresh) {
        first_view_frame();
        target_list_invalidate();  // the frame rebuilds it
    }
    FlashBrightness = 0;
    frame_clear();
}

void tacops_close() {
    history_free();
    Clock.paused = 0;
    TacOpsRegion = nullptr;
    target_list_invalidate();
    planet_current_clear();
    const FleetCraftRecord* craft = fleet_record(flight_player_craft());
    player_craft_switch(craft ? craft->craft_slot : 0);
    game_log_above(1, "tactical map closed\n");
}

// ---- Keys and mouse ----

void tacops_keyboard_camera(int32_t frame_ms) {
    const Angle p = static_cast<Angle>(frame_ms) * 10u * 65536u;
    if (key_down(76)) {
        TacOpsTracked = nullptr;
        angles_reset();
        TacOpsCentre = Vector3d{};
        TacOpsZoom = surface_region() && TacOpsPlanet ? static_cast<float>(pte_planet_extent()) : kTacopsZoomMax;
        first_view_frame();
    } else if (!key_down(42)) {
        if (key_down(80)) CameraPitch += p;
        else if (key_down(72)) CameraPitch -= p;
        if (key_down(77)) CameraYaw += p;
        else if (key_down(75)) CameraYaw -= p;
        if (key_down(82)) CameraRoll += p;
        else if (key_down(83)) CameraRoll -= p;
        const int d = key_down(79) ? -1 : key_down(71) ? 1 : key_down(73) ? 5 : key_down(81) ? -5 : 0;
        if (d) TacOpsZoom = static_cast<float>((frame_ms * d + 1000.0) * 0.001 * TacOpsZoom);
    } else {
        const double s = TacOpsZoom / 65536.0 * p;
        Vector3d v{};
        if (key_down(80)) v.y += s;
        else if (key_down(72)) v.y -= s;
        if (key_down(77)) v.x += s;
        else if (key_down(75)) v.x -= s;
        Vector3d w;
        vec3d_mul_matrix_t(w, v, CameraPlacement.rot);
        vec3d_add(TacOpsCentre, TacOpsCentre, w);
    }
    TacOpsZoom = std::clamp(TacOpsZoom, kTacopsZoomMin, kTacopsZoomMax);
}

void tacops_camera_build() {
    if (TacOpsTracked) TacOpsCentre = TacOpsTracked->position;
    if (TacOpsPickMode == 2 || TacOpsPickMode == 3 || TacOpsPickMode == 5) CameraPitch = kTacopsStraightDown;
    placement_identity(CameraPlacement);
    placement_rotate_z(CameraPlacement, CameraYaw);
    placement_rotate_y(CameraPlacement, CameraPitch);
    placement_rotate_x(CameraPlacement, CameraRoll);
    const auto& m = CameraPlacement.rot;
    CameraOffset = Vector3d{m[0][0] * TacOpsZoom, m[1][0] * TacOpsZoom, m[2][0] * TacOpsZoom};
    EyePosition = TacOpsCentre;
    view_rotation_apply(CameraPlacement, CameraOffset);
}

void tacops_mouse_pass() {
    // The pointer as the map's last frame copied it, after its hot spots and open menus had seen
    // it: a press reaches the map no sooner than the menus. Read live, a press that came between
    // the drawing and the keys opened an object's menu that the next frame's hot spots took for a
    // fresh press outside it, and closed.
    const int mx = TacOpsMouseX, my = TacOpsMouseY, b = TacOpsMouseButtons;
    Drag& g = g_drag;
    if (TacOpsMouseHold) {
        if (b & 3) return;
        TacOpsMouseHold = 0;
        // The press the hold covered was a hot spot's, a menu's or a pick's: its release neither
        // zooms nor ends a drag on the map.
        g.left = g.right = g.pan = g.rotate = g.panel_press = false;
    }
    if (mx != g.last_x || my != g.last_y) {
        if (g.pan) g.pan_moved = true;
        if (g.rotate) g.rotate_moved = true;
        g.last_x = mx, g.last_y = my;
    }
    const double depth = surface_region() && TacOpsPickMode == 5 ? TacOpsZoom - 1524.0 : TacOpsZoom;
    vec3d_add(TacOpsCursorPoint, TacOpsCentre, world_under(mx, my, depth));
    switch (TacOpsPickMode) {
        case 5: waypoint_to_cursor(); break;
        case 3:
            TacOpsDetonationPoint = TacOpsCursorPoint;
            TacOpsDetonationPoint.z = 0;
            TacOpsOtsStep = 1;
            TacOpsOtsCountdown = special_weapon_arming_ms(special_weapon_item(special_weapon_slot));
            break;
        case 2:
            TacOpsTransporterPoint = TacOpsCursorPoint;
            TacOpsTransporterPoint.z = 0;
            TacOpsTransporterStep = 1;
            break;
        default: break;
    }
    const bool in_panel = tacops_video_panel_contains(mx, my);
    const int w = hud_screen_width(), h = hud_screen_height();
    // Right button: rotate drag; a click without movement leaves mode 1 or zooms out.
    if (b & 2) {
        if (!g.right) {
            g.right = g.rotate = true;
            g.rotate_moved = false;
            g.rotate_in_panel = in_panel;
            Angle* a = in_panel ? TacOpsVideoAngles : nullptr;
            g.angles[0] = a ? a[0] : CameraYaw;
            g.angles[1] = a ? a[1] : CameraPitch;
            g.start_x = mx, g.start_y = my;
        } else if (g.rotate && !(b & 1)) {
            const Angle yaw = g.angles[0] + (static_cast<Angle>(muldiv_saturate(65536, mx - g.start_x, w - 1)) << 16);
            const Angle pitch = g.angles[1] + (static_cast<Angle>(muldiv_saturate(65536, my - g.start_y, h - 1)) << 16);
            if (g.rotate_in_panel) TacOpsVideoAngles[0] = yaw, TacOpsVideoAngles[1] = pitch;
            else CameraYaw = yaw, CameraPitch = pitch;
        }
    } else if (g.right) {
        if (!g.rotate_moved) {
            if (TacOpsPickMode != 1) tacops_zoom_out();
        }
        g.right = g.rotate = false;
        TacOpsPickMode = 0;
    }
    // Left button: pick, pan drag, zoom drag with the right button, click to zoom in.
    if (b & 1) {
        if (!g.left) {
            if (!(b & 2)) {
                g.pan_moved = false;
                if ((TacOpsPickMode == 0 || TacOpsPickMode == 1) && hotspot_at(mx, my)) {
                    // A press on a panel button belongs to the button (the hot spots run it
                    // after this pass): the map takes none of it.
                    TacOpsMouseHold = 1;
                    return;
                }
                if (in_panel) {
                    g.panel_press = true;
                } else {
                    // A press that begins in mode 4 hands the waypoint the selected object; a
                    // press that picks a waypoint label (entering mode 4) waits for the next pick.
                    const int mode = TacOpsPickMode;
                    if (mode == 0 || mode == 4) {
                        if (pick(mx, my)) {
                            TacOpsMouseHold = 1;
                        } else {
                            g.pan = true;
                            TacOpsTracked = nullptr;
                            TacOpsGrabPoint = TacOpsCursorPoint;
                        }
                    }
                    if (TacOpsSelected && TacOpsPickMode == 4 && mode == 4) {
                        waypoint_to_selected();
                        TacOpsPickMode = 1;
                    }
                }
            } else {
                g.zoom_in_panel = in_panel;
                g.zoom = in_panel ? TacOpsVideoZoom : TacOpsZoom;
                g.start_y = my;
                g.pan_moved = g.rotate_moved = true;
            }
        } else if (b & 2) {
            if (g.zoom_in_panel) TacOpsVideoZoom = std::max(100.0f, g.zoom + static_cast<float>(my - g.start_y) * 4.0f);
            else TacOpsZoom = g.zoom + static_cast<float>(my - g.start_y) * (2147483648.0f / static_cast<float>(h));
        } else if (!g.panel_press && TacOpsPickMode == 0 && g.pan) {
            vec3d_sub(TacOpsCentre, TacOpsGrabPoint, world_under(mx, my, TacOpsZoom));
        }
        if (!TacOpsMouseHold) g.left = true;
    } else if (g.left) {
        if (!g.panel_press) {
            switch (TacOpsPickMode) {
                case 0:
                case 1:
                    TacOpsPickMode = 0;
                    if (!g.pan_moved) tacops_zoom_in();
                    break;
                case 2:
                case 3: TacOpsPickMode = 1; break;
                case 4:
                    if (TacOpsSelected) {
                        waypoint_to_selected();
                        TacOpsPickMode = 1;
                    }
                    break;
                case 5:
                    waypoint_to_cursor();
                    TacOpsPickMode = 1;
                    break;
                default: break;
            }
            g.pan = false;
        }
        g.left = false;
        g.panel_press = false;
    }
}

int tacops_key(int code) {
    if (!menu_chain_open()) tacops_mouse_pass();
    else TacOpsMouseHold = 1;
    if (TacOpsLeaveRequest) {
        TacOpsLeaveRequest = 0;
        TacOpsPickMode = 0;
        tacops_close();
        return 0;
    }
    switch (code) {
        case 1:
            if (TacOpsPickMode == 1) tacops_close();
            else TacOpsPickMode = 1;
            return 0;
        case 12: tacops_zoom_out(); return 0;
        case 13: tacops_zoom_in(); return 0;
        case 28: TacopsDisplay ^= 0x002; return 0;
        case 57: TacopsDisplay ^= 0x001; return 0;
        case 59: case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 67:
            if (ExternalCameraOn) {
                tacops_enter(1);
                ViewTarget = nullptr;
            } else {
                tacops_close();
            }
            return 0;
        case 68:
            if (TacOpsSelected) external_view_select(6, 8);
            return 0;
        case 75: case 76: case 218: return 0;
        case 216: case 231: tacops_close(); return 0;
        case 221:
            if (game_log()) key_flush();
            return 0;
        case 245:
            if (game_log() && TacOpsSelected && TacOpsSelected->is_dynamic()) {  // never a planet
                dynamic_destroy(TacOpsSelected, flight_player_craft(), 0);
                TacOpsSelected = nullptr;
            }
            return 0;
        default: return code;
    }
}

// ---- Frame ----

bool tacops_link_check() {
    RegionRecord* own = player_region();
    RegionRecord* r = TacOpsRegion;
    bool kept = r && (r == own || (own && r->parent == own) || r == TacOpsOrderRegion || (r->flags & 0x10));
    if (r && !kept)
        for (const ProbeSlot& s : fleet_craft(kSlotCommandCraft).probe_slots)
            if (s.probe && s.probe->region == r) kept = true;
    if (kept) return true;
    TacOpsRegion = own;
    tacops_enter(1);
    TacOpsSelected = nullptr;
    TacOpsCursorPoint = TacOpsCentre;
    game_log_above(1, "tactical link lost\n");
    return false;
}

void tacops_noise_frame() {
    FlashBrightness = 0;
    frame_clear();
    GfxD3D* r = hud_renderer();
    if (!r) return;
    r->BeginScene();
    g2d_noise(0, 0, hud_screen_width(), hud_screen_height(), 3);
    pump_messages();
    r->EndScene();
    r->Flip();
}

namespace {

// The menus' frame with the view key 32 (the hide-cockpit flag cleared around it).
void menus_pass() {
    const uint8_t hidden = HideCockpit;
    HideCockpit = 0;
    DrawnViewState = 32;
    menus_frame_guarded();
    HideCockpit = hidden;
}
}  // namespace

bool tacops_dragging() { return g_drag.pan || g_drag.rotate; }

void tacops_viewport_free() {
    delete g_viewport;
    g_viewport = nullptr;
}

void tacops_draw(int32_t frame_ms) {
    TacOpsElapsed += frame_ms;
    if (!TacOpsRegion) {  // nothing to show: only the menus run
        menus_pass();
        return;
    }
    if (!tacops_link_check()) {
        tacops_noise_frame();
        menus_pass();
        return;
    }
    TacOpsDrawnRegion = TacOpsRegion;
    tacops_keyboard_camera(frame_ms);
    tacops_camera_build();
    g2d_clip_full();
    HudCentreX = (ClipRight + 1 - ClipLeft) >> 1;
    HudCentreY = (ClipBottom + 1 - ClipTop) >> 1;
    HudHalfHeight = HudCentreY;
    GfxD3D* r = hud_renderer();
    if (!r) {
        menus_pass();
        return;
    }
    map_viewport_select(*r);
    r->BeginScene();
    frame_clear();
    r->SetState(RS_FOGENABLE, 0);
    r->SetState(RS_LIGHTING, 0);
    r->SetState(RS_ZENABLE, 0);
    r->SetState(RS_ZWRITEENABLE, 1);
    r->SetState(RS_CULLMODE, 2);
    r->SetState(RS_AMBIENT, static_cast<int32_t>(0xFFFFFFFE));
    g2d_begin();
    FlightDrawers& d = flight_drawers();
    const bool surface = surface_region();
    if (surface && TacOpsZoomClass > 0) {
        if (d.lightRamp) d.lightRamp();
        if (d.horizon) d.horizon(0xFF203020u, d.lightRampColours[1], CameraPlacement, 1, 0);
    } else if (d.sunGlowAndDust) {
        d.sunGlowAndDust(CameraPlacement, 0);
    }
    r->SetState(RS_ZENABLE, 1);
    r->SetState(RS_ZWRITEENABLE, 1);
    if (d.objectsTick) d.objectsTick(TacOpsRegion);
    else region_objects_tick(*TacOpsRegion, Clock.paused != 0);
    DrawnObjectSpecialKind = -128;
    TacOpsLabelCount = 0;
    target_list_build(TacOpsRegion);
    tacops_overlays_draw();
    if ((TacopsDisplay & 0x002) && (!surface || TacOpsZoomClass > 1)) {
        GameConfig& cfg = game_config();
        const bool clouds = cfg.GetBool("PlanetaryClouds");
        cfg.SetBool("PlanetaryClouds", (TacopsDisplay & 0x100) != 0);
        if (d.regionScene) d.regionScene(TacOpsRegion, CameraPlacement);
        cfg.SetBool("PlanetaryClouds", clouds);
    }
    if (d.effects) d.effects();
    g2d_end();
    if (!special_weapon_loaded(special_weapon_slot)) {
        special_weapon_slot = -1;
        TacOpsOtsStep = 0;
        if (TacOpsPickMode == 3) TacOpsPickMode = 1;
    }
    tacops_markers_draw(surface);
    if (TacopsDisplay & 0x020) {
        r->FlushText();
        tacops_waypoints_draw();
    }
    tacops_panels_draw(frame_ms);
    TacOpsMouseX = MouseX, TacOpsMouseY = MouseY, TacOpsMouseButtons = mouse_buttons_read();
    menus_pass();
    r->FlushText();
    menu_help_draw();
    r->EndScene();
    r->Flip();
}
