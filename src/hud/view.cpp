/*
 * Turns the player's choice of view into a camera and draws a flight frame with it. The selectors
 * write ViewState, the external mode, the camera angles and the turret station; draw_all turns
 * these into CameraPlacement, EyePosition and CameraOffset. view_rotation_apply then replaces the
 * camera's world rotation with a view transform, so whatever needs the world rotation, such as
 * write_attitude, must run before it. Drawing goes from the cleared background through horizon or
 * backdrop, scene and effects to the cockpit and menus. The flash colour and brightness persist
 * between frames and show as the colour the target is cleared to.
 */
#include "hud/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/g2d_batch.h"
#include "hud/hud_host.h"
#include "hud/hud_world.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "regions/region.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/random.h"

// Written by destination_camera even when it then returns false, so it can hold null or an object
// in another region.
DynamicObject* CameraLookTarget = nullptr;
// The point camera mode 3 aims at. It keeps its last value when the viewed object has no
// placement.
Vector3d FlyByPoint;
// World-axes vector from the camera to the place where EyePosition is drawn. draw_all zeroes it
// first, so a mode that sets no offset puts the camera at the eye itself.
Vector3d CameraOffset;
// draw_all does not move this in mode 3, which is what lets the object fly past a camera that
// stands still.
Vector3d CameraPosition;
uint8_t HideCockpit = 0;
// Set after the cockpit drawer has run, so during that call it still holds the previous frame's
// view state.
int DrawnViewState = 0;
Matrix4 FrameProjection;
int HudCentreX = 0, HudCentreY = 0;
int HudHalfHeight = 240;
uint32_t FlashColour = 0;
int FlashBrightness = 0;
Viewport* FlightViewport = nullptr;

FlightDrawers& flight_drawers() {
    static FlightDrawers drawers;
    return drawers;
}

namespace {

// Look states of the five craft kinds: forward, rear, left, right, up, down.
constexpr int kLookStates[5][6] = {
    {0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}, {12, 13, 14, 15, 16, 17}, {18, 19, 30, 21, 22, 23}, {24, 25, 26, 27, 28, 29},
};

// The craft kind group of a view state, or -1; look: 0 forward .. 5 down.
int look_of(int state, int& look) {
    // A search of the table: state 8 is found in row 1, column 2, so group 1 looking left. States
    // outside the table, such as 31 (external) and 33 (station), return -1 and leave look
    // untouched.
    for (int g = 0; g < 5; ++g)
        for (int l = 0; l < 6; ++l)
            if (kLookStates[g][l] == state) {
                look = l;
                return g;
            }
    return -1;
}


// Yaw, then pitch, then roll. Rotations do not commute, so another order would give a different
// view for the same three angles.
void turn(Placement& p) {
    placement_rotate_z(p, CameraYaw);
    placement_rotate_y(p, CameraPitch);
    placement_rotate_x(p, CameraRoll);
}

Vector3d column0(const Placement& p) { return Vector3d{p.rot[0][0], p.rot[1][0], p.rot[2][0]}; }

// A rotation whose first column is the unit direction; the others from the up axis (fixed axes
// when the direction is within 0.99 of it).
void orient_along(Placement& p, const Vector3d& direction) {
    Vector3d f;
    vec3d_normalise(f, direction);
    Vector3d up{0, 0, 1};
    // A direction close to the up axis would make the cross product below nearly zero and its
    // normalised result meaningless, so another axis stands in.
    if (std::fabs(f.z) > 0.99) up = Vector3d{1, 0, 0};
    Vector3d side, top;
    vec3d_cross(side, up, f);
    vec3d_normalise(side, side);
    vec3d_cross(top, f, side);
    placement_set_column(p, 0, f.x, f.y, f.z);
    placement_set_column(p, 1, side.x, side.y, side.z);
    placement_set_column(p, 2, top.x, top.y, top.z);
    p.dirty = 1;
}

Vector3d scaled(const Vector3d& v, double s) { return Vector3d{v.x * s, v.y * s, v.z * s}; }

// Modes 5 and 6: true when the camera looks past the viewed object toward its target.
bool destination_camera(DynamicObject* viewed, DynamicObject* player) {
    if (!object_is_dynamic(viewed)) return false;
    // The player's craft looks toward its selected target, other objects toward their own
    // destination.
    CameraLookTarget = viewed == player ? craft_target(player) : object_destination(viewed);
    DynamicObject* t = CameraLookTarget;
    // Positions are compared directly below, which makes sense only inside one region.
    if (!t || t == viewed || object_region(t) != object_region(viewed)) return false;
    Placement* vp = object_placement(viewed);
    Placement* tp = object_placement(t);
    if (!vp || !tp) return false;
    Vector3d u;
    // Mode 5 measures between the placements, mode 6 between the object positions.
    if (ExternalCameraMode == 5) vec3d_sub(u, tp->position, vp->position);
    else vec3d_sub(u, *object_position(t), *object_position(viewed));
    const double len = vec3d_length(u);
    // Written as a negated comparison so that a NaN length is rejected along with a tiny one,
    // before the division.
    if (!(len > std::ldexp(1.0, -21))) return false;
    u = scaled(u, 1.0 / len);
    orient_along(CameraPlacement, u);
    Placement q;
    placement_identity(q);
    placement_rotate_z(q, CameraYaw);
    // Adds a sixteenth of a turn to the pitch, in the upper 16 bits, and lets it wrap: 0xFC000000
    // becomes 0x0C000000. The low 16 bits of the pitch are dropped.
    placement_rotate_y(q, static_cast<Angle>(((CameraPitch >> 16) + 0x1000u) << 16));
    placement_rotate_x(q, CameraRoll);
    Vector3d w;
    // The player's turn is applied in the camera's own axes: into them with R^T, turned by Q^T,
    // then back to world axes with R. The turn is thus relative to the line of sight, not to the
    // world.
    vec3d_mul_matrix_t(w, u, CameraPlacement.rot);  // R^T u
    // The input is copied because w is also the output.
    vec3d_mul_matrix_t(w, Vector3d(w), q.rot);        // Q^T R^T u
    vec3d_mul_matrix(w, Vector3d(w), CameraPlacement.rot);
    const bool mode5 = ExternalCameraMode == 5;
    // Mode 5 circles the viewed object, mode 6 the target. Both the distance and the eye position
    // come from the object chosen here.
    DynamicObject* basis = mode5 ? viewed : t;
    CameraOffset = scaled(w, 2.0 * CameraZoom * object_radius(basis));
    CameraPosition = *object_position(basis);
    EyePosition = CameraPosition;
    return true;
}

// Writes the craft's attitude angles from the camera before its look turn.
void write_attitude(CraftViewFields& f) {
    const auto& m = CameraPlacement.rot;
    // Limits the value before the cast, since 1.0 scaled by 2^31 does not fit in an int32_t.
    const auto fix = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0)); };
    // Row 2 of column 0 is the height component of the forward axis, that is, the sine of the
    // pitch.
    f.pitch = fixed_asin(fix(2147483648.0 * m[2][0]));
    fixed_sincos(f.pitchCos, f.pitchSin, static_cast<Angle>(f.pitch) << 16);
    // With a pitch cosine of 0 the division is impossible, so the ratios keep their earlier values
    // and roll and heading are taken from those.
    if (f.pitchCos != 0) {
        // The ratios are at half scale (2^30 for 1.0) and are doubled for the arcsine below. The
        // limit of 0x3FFFFFFF keeps that doubling inside int32_t: it gives 0x7FFFFFFE.
        f.ratio[0] = std::clamp(fixed_div(fix(1073741824.0 * m[2][1]), f.pitchCos), int32_t(0xC0000001), int32_t(0x3FFFFFFF));
        f.ratio[1] = fixed_div(fix(1073741824.0 * m[2][2]), f.pitchCos);
        f.ratio[2] = fixed_div(fix(1073741824.0 * m[0][0]), f.pitchCos);
        f.ratio[3] = std::clamp(fixed_div(fix(1073741824.0 * m[1][0]), f.pitchCos), int32_t(0xC0000001), int32_t(0x3FFFFFFF));
    }
    f.roll = fixed_asin(2 * f.ratio[0]);
    f.heading = fixed_asin(2 * f.ratio[3]);
    // The arcsine covers only half a turn. A negative forward x means the other half, so the angle
    // is mirrored: 0x1000 becomes 0x7000.
    if (f.ratio[2] < 0) f.heading = 0x8000 - f.heading;
}

}  // namespace

// The external camera and the turret station are switched off before the direction is checked, so
// an invalid direction still leaves those views while ViewState stays as it was.
void cockpit_view_select(int direction) {
    ExternalCameraOn = 0;
    ViewTarget = nullptr;
    FreeCameraRegion = nullptr;
    CraftViewFields* f = craft_view_fields(flight_player_craft());
    if (!f) return;
    f->turret_station = 0;
    int group = -1;
    // The first kind that is set wins, so the order of cockpitKind is a priority.
    for (int g = 0; g < 5 && group < 0; ++g)
        if (f->cockpitKind[g]) group = g;
    if (group < 0) return;
    // direction 1 forward, 2 left, 3 right, 4 rear, 5 up, 6 down -> look index.
    constexpr int kLook[7] = {-1, 0, 2, 3, 1, 4, 5};
    if (direction < 1 || direction > 6) return;
    // Direction 4 (rear) in group 1 gives look 1 and so state 7.
    const int state = kLookStates[group][kLook[direction]];
    // Choosing forward while already looking forward shows or hides the cockpit instead.
    if (direction == 1 && ViewState == state) HideCockpit = HideCockpit ? 0 : 1;
    else ViewState = state;
}

// Mode 8 is a request, not a stored mode: it steps through 1, 5, 2, 6 and back to 1. From another
// mode, such as 3 or 4, it goes to 1.
void external_mode_set(int mode) {
    if (mode != 8) {
        ExternalCameraMode = mode;
        return;
    }
    const int m = ExternalCameraMode;
    // Coming from a view other than the external one, a mode that belongs to the cycle is kept, so
    // the first request resumes it and the next one steps on.
    if (ViewState != 31 && (m == 1 || m == 2 || m == 5 || m == 6)) return;
    ExternalCameraMode = m == 1 ? 5 : m == 5 ? 2 : m == 2 ? 6 : 1;
}

void external_view_select(int preset, int mode) {
    DynamicObject* pc = flight_player_craft();
    ExternalCameraOn = 1;
    CameraZoom = 2.0f;
    ViewTarget = pc;
    switch (preset) {
        // Angles are fractions of a full 32-bit turn: 0x80000000 is half a turn and 0xFC000000 is
        // -5.625 degrees. Presets 0 to 4 leave CameraRoll as it is.
        case 0: CameraYaw = 0x00100000, CameraPitch = 0xFC000000; break;
        case 1: CameraYaw = 0x60000000, CameraPitch = 0xFC000000; break;
        case 2: CameraYaw = 0xA0000000, CameraPitch = 0xFC000000; break;
        case 3: CameraYaw = 0x80000000, CameraPitch = 0xFC000000; break;
        case 4: CameraYaw = 0, CameraPitch = 0xC4000000; break;
        case 5: {
            DynamicObject* t = pc ? craft_target(pc) : nullptr;
            // The target is viewed only when its scan percentage is above 99; otherwise the view
            // stays on the player's craft.
            ViewTarget = object_scan_percent(t) > 99 ? t : pc;
            CameraYaw = 0x00100000, CameraPitch = 0xFC000000, CameraRoll = 0;
            break;
        }
        case 6:
            if (TacOpsRegion) ViewTarget = TacOpsTracked;
            break;
        default: break;
    }
    // Must come before ViewState becomes 31, because external_mode_set uses the old state to tell
    // a first request from a repeated one.
    external_mode_set(mode);
    ViewState = 31;
    // Puts the camera behind the player's craft, along the freshly chosen angles, at four radii
    // (zoom 2). Mode 3 depends on this, as it does not place the camera itself. The turn is made
    // on a copy, so the craft keeps its attitude.
    if (Placement* p = object_placement(pc)) {
        Placement t = *p;
        turn(t);
        Vector3d back;
        vec3d_sub(back, *object_position(pc), scaled(column0(t), 2.0 * CameraZoom * object_radius(pc)));
        CameraPosition = back;
    }
    if (ViewTarget) game_log_above(1, "external view %d of %s\n", preset, object_name_long(ViewTarget));
}

void station_view_select(int n) {
    DynamicObject* pc = flight_player_craft();
    CraftViewFields* f = craft_view_fields(pc);
    // The range check also protects the n - 1 indexing of stationAim and stationEye below.
    if (!f || !f->cockpitKind[0] || n > f->stationCount || n < 1) return;
    // Saved because cockpit_view_select(1) may flip HideCockpit when the forward view is already
    // on; the last line puts it back.
    const uint8_t hidden = HideCockpit;
    if (n == f->turret_station) {
        f->turret_station = 0;
        cockpit_view_select(1);
        game_log_above(1, "station view off\n");
    } else {
        f->stationSelect = 0;
        // This call clears turret_station, so the new station has to be stored after it.
        cockpit_view_select(1);
        ViewState = 33;
        f->turret_station = n;
        // The turret turns to face along its mount; the flight control's step then swings it to
        // the mount's horizon, where the player's steering takes it on.
        if (Placement* turret = craft_station_placement(pc, n)) {
            Vector3d d;
            vec3d_sub(d, f->stationAim[n - 1], f->stationEye[n - 1]);
            orient_along(*turret, d);
        }
        flight_control_step(pc);
        game_log_above(1, "station view %d\n", n);
    }
    HideCockpit = hidden;
}

void screen_flash_start(int kind) {
    // The bytes from the top are red, green and blue. frame_clear does not read the lowest one.
    constexpr uint32_t kColours[4] = {0xFF0000FF, 0xFFFFFFFF, 0x00FFFFFF, 0xA65338FF};
    if (kind < 0 || kind > 3) return;
    FlashColour = kColours[kind];
    // 500 on a scale of 1000 is half brightness, and at one unit per millisecond it lasts half a
    // second.
    FlashBrightness = 500;
}

// A negative frame time counts as 0, so the flash cannot grow brighter.
void screen_flash_fade(int32_t frame_ms) { FlashBrightness = std::max(0, FlashBrightness - std::max(0, frame_ms)); }

void frame_clear() {
    GfxD3D* r = hud_renderer();
    if (!r) return;
    const float depth = 1.0f;
    r->SetClearValue(2, &depth);
    r->Clear(2);
    const int32_t b = FlashBrightness;
    // At brightness 200 a full channel gives 255 * 200 / 1000 = 51. With brightness 0 the target
    // is cleared to opaque black.
    const uint32_t red = static_cast<uint32_t>(muldiv_saturate(b, static_cast<int32_t>(FlashColour >> 24), 1000)) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(muldiv_saturate(b, static_cast<int32_t>(FlashColour >> 16 & 0xFF), 1000)) & 0xFF;
    const uint32_t blue = static_cast<uint32_t>(muldiv_saturate(b, static_cast<int32_t>(FlashColour >> 8 & 0xFF), 1000)) & 0xFF;
    const uint32_t colour = 0xFF000000u | red << 16 | green << 8 | blue;
    r->SetClearValue(1, &colour);
    r->Clear(1);
}

void view_rotation_apply(Placement& camera, const Vector3d& offset) {
    const auto& m = camera.rot;
    // Collected in a separate array because writing the rows straight into camera.rot would
    // overwrite columns still to be read.
    float v[3][3];
    for (int j = 0; j < 3; ++j) {
        v[0][j] = m[j][1];
        v[1][j] = m[j][2];
        v[2][j] = m[j][0];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) camera.rot[i][j] = v[i][j];
    // With an identity rotation an offset of (200, 0, 0) becomes the position (0, 0, 200): the eye
    // position is drawn 200 units ahead. Applying the function twice to one placement would
    // permute the axes again.
    vec3d_mul_matrix(camera.position, offset, v);
}

void random_offsets_fill(DynamicObject* craft, int n) {
    CraftViewFields* f = craft_view_fields(craft);
    if (!f) return;
    // Fills the tables with values from 0 to n. n + 1 is the divisor, so n must not be -1, and
    // results above 255 would be cut to a byte.
    for (auto& table : f->jitter)
        for (auto& b : table) b = static_cast<uint8_t>(kvl::rand() % (n + 1));
}

void flight_view_free() {
    // The pointer is cleared so that a later draw_all creates a new viewport.
    delete FlightViewport;
    FlightViewport = nullptr;
}

namespace {
// Counted on entry to draw_all, so a frame that ends early for want of a renderer is included.
int64_t g_frames_drawn = 0;
}

int64_t frames_drawn() { return g_frames_drawn; }

void draw_all() {
    ++g_frames_drawn;
    FlightDrawers& d = flight_drawers();
    // 1-2. The region.
    if (ExternalCameraMode != 4) FreeCameraRegion = nullptr;
    DynamicObject* pc = flight_player_craft();
    RegionRecord* region = TacOpsRegion ? TacOpsRegion : object_region(pc);
    // Without a player craft no flight world exists yet: the frame is drawn without the world.
    // A craft without a region is fatal.
    if (!region && pc) throw GameExit("NULL region in draw_all()\n", 1);

    // 3. Viewed object and camera.
    CameraOffset = Vector3d{};
    DynamicObject* viewed = pc;
    if (ExternalCameraOn && ViewTarget) {
        viewed = ViewTarget;
        // The region follows the viewed object, so that its surroundings are drawn and not the
        // player's. An object without a region leaves the earlier choice standing.
        region = object_region(viewed) ? object_region(viewed) : region;
        if (Placement* p = object_placement(viewed)) CameraPlacement = *p;
    } else if (Placement* p = object_placement(pc)) {
        CraftViewFields* f = craft_view_fields(pc);
        const int station = f ? f->turret_station : 0;
        Placement* turret = station >= 1 && station <= 3 ? craft_station_placement(pc, station) : nullptr;
        if (f && turret) {
            // The eye point is negated since EyePosition stays at the craft's own position: the
            // world is shifted the opposite way instead.
            vec3d_mul_matrix(CameraOffset, scaled(f->stationEye[station - 1], -1.0), p->rot);
            placement_compose(CameraPlacement, *p, *turret);
        } else {
            // The eye: a person's head, else the cockpit point of the craft's kind (above the
            // plane of its guns, so that their beams show from the cockpit).
            const ObjectData* kind = pc->object_data;
            const Vector3d eye = f && f->cockpitKind[4] ? Vector3d{0, 0, 1.5} : kind ? kind->cockpit_point : Vector3d{};
            vec3d_mul_matrix(CameraOffset, scaled(eye, -1.0), p->rot);
            CameraPlacement = *p;
        }
    } else {
        placement_identity(CameraPlacement);  // nothing viewed: the camera stands at the origin
    }
    Placement* vp = object_placement(viewed);

    if (ExternalCameraOn) {
        // 4. External camera.
        const double dist = 2.0 * CameraZoom * object_radius(viewed);
        int mode = ExternalCameraMode;
        // Without a usable target, modes 5 and 6 fall back to circling the object. The stored mode
        // is unchanged, so the view returns by itself once a target qualifies.
        if ((mode == 5 || mode == 6) && !destination_camera(viewed, pc)) mode = object_is_dynamic(viewed) ? 1 : 0;
        switch (mode) {
            case 0: break;  // modes 5 and 6 without a dynamic object: nothing more this frame
            case 1:
            case 2:
                // Mode 1 starts from the object's rotation and turns with it; mode 2 starts from
                // the world axes, so the object can roll beneath a steady camera.
                if (mode == 2) placement_identity(CameraPlacement);
                turn(CameraPlacement);
                CameraOffset = scaled(column0(CameraPlacement), dist);
                if (vp) CameraPosition = *object_position(viewed);
                EyePosition = CameraPosition;
                break;
            case 3: {
                if (vp) FlyByPoint = *object_position(viewed);
                Vector3d dir;
                vec3d_sub(dir, FlyByPoint, CameraPosition);
                orient_along(CameraPlacement, dir);
                EyePosition = CameraPosition;
                break;
            }
            case 4:
                placement_identity(CameraPlacement);
                turn(CameraPlacement);
                // The free camera has no object to size its distance by, so the zoom is the
                // distance itself.
                CameraOffset = scaled(column0(CameraPlacement), CameraZoom);
                CameraPosition = FreeCameraPoint;
                region = FreeCameraRegion;
                EyePosition = CameraPosition;
                break;
            case 5:
            case 6: break;  // set by destination_camera
            default: turn(CameraPlacement); break;
        }
    } else {
        // 5. Cockpit camera.
        if (vp) CameraPosition = EyePosition = *object_position(viewed);
        // Has to run before the look turn below, or a glance to the side would change the craft's
        // heading.
        if (CraftViewFields* f = craft_view_fields(pc)) write_attitude(*f);
        HudHalfHeight = hud_screen_height() / 2;
        int look = 0;
        if (look_of(ViewState, look) >= 0) {
            switch (look) {
                // A half turn for rear, a quarter for left and three quarters for right, on the
                // 32-bit circle.
                case 1: placement_rotate_z(CameraPlacement, 0x80000000u); break;
                case 2: placement_rotate_z(CameraPlacement, 0x40000000u); break;
                case 3: placement_rotate_z(CameraPlacement, 0xC0000000u); break;
                case 4: placement_rotate_y(CameraPlacement, 0x40010000u); break;
                case 5: placement_rotate_y(CameraPlacement, 0xC0010000u); break;
                default: break;
            }
        }
    }

    // 6. The working palette, unless the tactical map drew this region.
    if (region != TacOpsDrawnRegion) palette_load(0);

    // 7. View rotation and position.
    view_rotation_apply(CameraPlacement, CameraOffset);

    // 8. Clip rectangle and HUD centre.
    g2d_clip_full();
    HudCentreX = (ClipRight + 1 - ClipLeft) >> 1;
    HudCentreY = (ClipBottom + 1 - ClipTop) >> 1;

    // 9. World visible unless the roster window covers the command craft's forward view.
    const bool world = region && !(RosterWindowFlag && ViewState == 0);
    const bool surface = region && region->surface != 0;

    GfxD3D* r = hud_renderer();
    // Without a renderer the camera and HUD centre are already up to date, but the region's
    // objects are not ticked, since that happens among the drawing steps.
    if (!r) return;
    // 10-12.
    r->BeginScene();
    r->SetState(RS_CULLMODE, 2);
    frame_clear();
    if (!FlightViewport) FlightViewport = new Viewport;
    Viewport& fv = *FlightViewport;
    fv.x = 0, fv.y = 0, fv.width = hud_screen_width(), fv.height = hud_screen_height();
    // The far plane is 4000 times nearer on a surface than in space.
    fv.orthographic = 0, fv.fov = 60.0f, fv.near = 2.0f, fv.far = surface ? 20000.0f : 80000000.0f;
    r->SetViewport(0, fv);
    r->SelectViewport(0);
    r->GetProjection(FrameProjection);
    r->SetState(RS_FOGENABLE, 0);
    r->SetState(RS_LIGHTING, 0);
    r->SetState(RS_ZENABLE, 0);
    r->SetState(RS_ZWRITEENABLE, 1);
    r->SetState(RS_AMBIENT, static_cast<int32_t>(0xFFFFFFFE));
    g2d_begin();

    // 13. The world.
    if (world) {
        if (surface) {
            if (d.lightRamp) d.lightRamp();
            const bool daylight = (region->surface & 2) != 0;
            if (d.horizon)
                d.horizon(daylight ? d.lightRampColours[0] : 0, daylight ? d.lightRampColours[1] : 0, CameraPlacement, 1, 0);
        } else {
            if (d.backdrop) d.backdrop(CameraPlacement, region);
            if (d.sunGlowAndDust) d.sunGlowAndDust(CameraPlacement, 0);
        }
        // Horizon and backdrop were drawn with the depth test off; it has to be on from here so
        // that scene objects hide one another.
        r->SetState(RS_ZENABLE, 1);
        r->SetState(RS_ZWRITEENABLE, 1);
        if (d.objectsTick) d.objectsTick(region);
        else region_objects_tick(*region, Clock.paused != 0);  // wrecks age out of the region
        // With the default terrainVisibility of 6 the fog distances are 4800 and 5400, well inside
        // the surface far plane of 20000.
        if (surface)
            r->SetFog(0, d.terrainVisibility * 800.0f, d.terrainVisibility * 900.0f, 0.002f, d.lightRampColours[0]);
        r->PushState(RS_FOGENABLE, surface ? 1 : 0);
        if (d.regionScene) d.regionScene(region, CameraPlacement);
        r->PopState(RS_FOGENABLE);
        if (d.sun) d.sun();
        g2d_end();
        if (game_log() && (!game_config().IsEffectsOn() || game_log_level() < 2) && ExternalCameraOn && !HideCockpit &&
            ViewTarget && d.objectDebugText)
            d.objectDebugText(ViewTarget, 12 * hud_screen_height() / 480, "SHIP");
        if (d.effects) d.effects();
    }
    // 14-16.
    if (d.cockpit) d.cockpit(region, CameraPlacement, world ? 1 : 0);
    DrawnViewState = ViewState;
    menus_frame_guarded();
    menu_help_draw();
    r->EndScene();
    r->Flip();
}
