// The tactical map: an overhead 3D view of one region (the player's, the surface below it, a
// region a probe watches or one an order opened) drawn instead of the flight view while
// TacOpsRegion is set. Its state, entry and exit, the map camera (distance TacOpsZoom behind
// TacOpsCentre, looking along the camera angles), its keys and mouse, picking through the label
// table, and one complete frame. The overlays (grid, surface map, markers, waypoint paths,
// labels) are in tacops_overlays.cpp.
//
// Angles are 32-bit (one turn 2^32); distances are world units; times are ms; screen points are
// pixels; colours are palette indices unless named ARGB.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"
#include "core/view_state.h"  // TacOpsRegion, TacopsDisplay, TacopsFilter

struct DynamicObject;
struct RegionObject;
struct RegionRecord;
struct PhysicalPlanet;

// Zoom limits of the map camera.
constexpr float kTacopsZoomMax = 1073741824.0f;  // 2^30: the whole region
constexpr float kTacopsZoomMin = 1.5f;
constexpr Angle kTacopsStraightDown = 0xC0000000u;

// --- State ---
extern RegionRecord* TacOpsOrderRegion;  // opened for viewing by an order
extern Vector3d TacOpsCentre;            // the point the camera looks at
extern float TacOpsZoom;                 // camera distance from the centre
extern DynamicObject* TacOpsSelected;    // the object of the object menus and orders
extern int32_t TacOpsCraftSlot;          // selected craft slot of the fleet, -1 none
extern int32_t TacOpsMenuState;          // 0 panel closed, 1 open, 2 waypoints, 3 transporter, 4 OTS weapons
// What a map click does: 0 navigate, 1 panel idle, 2 transporter position, 3 detonation point,
// 4 waypoint target object, 5 waypoint position.
extern int32_t TacOpsPickMode;
extern int32_t TacOpsLeaveRequest;       // the next key handling closes the map
extern int32_t TacOpsMouseHold;          // the mouse is ignored until every button is up
extern int32_t TacOpsOtsStep;            // 0 none, 1 arming, 2 ready
extern int32_t TacOpsOtsCountdown;       // ms of arming left
extern Vector3d TacOpsDetonationPoint;   // z = 0
extern int32_t TacOpsTransporterStep;    // 0 none, 1 position set
extern Vector3d TacOpsTransporterPoint;  // z = 0
extern Vector3d TacOpsCursorPoint;       // world point under the mouse at the centre's depth
extern Vector3d TacOpsGrabPoint;         // the cursor point when a left drag began
extern Angle TacOpsVideoAngles[3];       // target-camera panel camera
extern float TacOpsVideoZoom;
extern int32_t TacOpsElapsed;            // ms since entry; drives the overlays' growth
extern int32_t TacOpsZoomClass;          // on a surface: 0 above 204000, 1 above 6375, 2 below
extern const PhysicalPlanet* TacOpsPlanet;  // descriptor of a surface region, looked up once
extern bool TacOpsPlanetLooked;          // the look-up ran (with or without a result)
extern int32_t TacOpsSurfaceZoom;        // the surface-zoom flag: reload the planet palette
extern int32_t TacOpsPickedZone;         // last picked mission zone, -1 none
extern std::string TacOpsCaption;        // caption of the panel
extern int32_t TacOpsMouseX, TacOpsMouseY, TacOpsMouseButtons;  // copied at the end of every frame

// --- Entry, exit and frame ---
// The in-flight key command: opens the map on the player craft's region.
void tacops_start_local();
// Enters the map on TacOpsRegion; reset (or the first entry) puts the camera on the region centre.
void tacops_enter(int reset);
// Leaves the map and hands the player back to the craft of the player craft's slot.
void tacops_close();
// Handles a key code (scan code, +200 with Alt); 0 when handled, else the code unchanged. Runs the
// mouse pass first.
int tacops_key(int code);
// One complete frame of the map (its own scene begin, end and flip).
void tacops_draw(int32_t frame_ms);
// An object leaves the world: selection, tracking and every history node that tracks it go.
void tacops_view_forget(const RegionObject* object);
// Pushes the view, then sets the zoom.
void tacops_zoom_set(float zoom);
// The previous view back (the menus' zoom-back entries).
void tacops_view_pop();
void tacops_cursor_to_centre();

// --- Pieces the tests and the overlays use ---
// Zoom in around the cursor point, zoom out through the history.
void tacops_zoom_in();
void tacops_zoom_out();
// Entries in the view history (newest first).
int tacops_history_size();
// The numpad camera keys for a frame of frame_ms (reads the keyboard), then the zoom limits.
void tacops_keyboard_camera(int32_t frame_ms);
// Builds CameraPlacement, CameraOffset and EyePosition from the map camera.
void tacops_camera_build();
// The mouse pass of tacops_key: reads the pointer the last map frame copied (TacOpsMouseX, ...).
void tacops_mouse_pass();
// The link check: false when the region was lost (the map then reset on the player's region).
bool tacops_link_check();
// The frame of static noise shown when the link is lost.
void tacops_noise_frame();
// Releases the map's viewport (program exit).
void tacops_viewport_free();
// A pan or rotate drag of the mouse is running.
bool tacops_dragging();
// The point lies in the target-camera panel while it is shown (tacops_panels.cpp).
bool tacops_video_panel_contains(int x, int y);
// The screen rectangle the map owns (pixels, bounds inclusive): clear of the panel's buttons, the
// right column, the commlink strip and the target-camera panel while it is shown
// (tacops_panels.cpp). Fits keep the labels they frame inside it.
struct TacopsMapArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};
TacopsMapArea tacops_map_area();
// Pixels a framed label stands inside the map area's edges: its whole pick circle is in it.
int tacops_fit_margin();
// The least zoom, from `start` up to the largest, at which every point projects inside the map
// area by the fit margin, the camera looking at TacOpsCentre along the current angles; `start`
// itself when it already frames them. Leaves TacOpsZoom and the camera at the result.
double tacops_fit_zoom(const Vector3d* points, int count, double start);

// --- Overlays (tacops_overlays.cpp) ---
struct TacopsLabel {
    int x = 0, y = 0;     // screen
    int index = 0;        // target-list index, craft slot, zone or compound number
    int sub = 0;          // waypoint number
    int kind = 0;         // 0 object, 1 waypoint at a point, 2 waypoint following an object, 3 zone, 4 compound
    Vector3d world;       // world position
    Vector3d half;        // half size of its world box (compounds)
    int match = 0;        // set by the last search
};
constexpr int kTacopsLabelMax = 1024;
extern int TacOpsLabelCount;
TacopsLabel* tacops_labels();
// Adds a label; null when the table is full.
TacopsLabel* tacops_label_add(int x, int y, int index, int sub, int kind, int wx, int wy, int wz);
// The nearest label within 10 px of (mx, my) (squared distance below 100; first on ties), the union
// of the matches' world boxes and their count; -1 when none matches.
int tacops_label_search(int mx, int my, Vector3d& box_min, Vector3d& box_max, int& matches);
// Projects a world point through the camera; false when it is not on screen.
bool tacops_project(const Vector3d& world, int& sx, int& sy, Vector3d* view = nullptr);
// Writes text at the projected world point offset by (dx, dy); max_len >= 0 cuts it.
void world_text_draw(const char* text, int dx, int dy, const Vector3d& world, int flags, int slot,
                     uint32_t colours, int max_len);
// A single pixel inside the 2D clip rectangle.
void tacops_dot(int x, int y, int colour);
// The line from a point down to the centre's height (space) or the ground below it (surface).
void tacops_altitude_line(const Placement& camera, const Vector3d& from, const Vector3d& to, int colour, int foot,
                          int height_label);
// A crew member on foot (deployed personnel).
bool tacops_is_personnel(const DynamicObject* object);
// Whether an object's marker shows on a planet surface.
bool tacops_surface_shown(const DynamicObject* object);
// The grid (space), the surface map, the mission zones: drawn before the region scene.
void tacops_overlays_draw();
// The object markers, transporter and detonation points.
void tacops_markers_draw(bool surface);
// At log level 2 the next frame names every marker's screen point in the game log once more (as
// the first view's frames do): the view changed under the markers.
void tacops_markers_report();
// The waypoint paths of the 67 order queues.
void tacops_waypoints_draw();
// The grid colour of line t at elapsed ms (-1: not drawn yet).
int tacops_grid_colour(int t, int32_t elapsed);
// The colour of an object's radar-scan ring on the map (95 - sweep), -1 for none: the player
// craft's radar byte must be 2, display flag 0x040 set, the object's kind of type code 12..15
// with flag 0x200, and its sweep (the ring radius in pixels) not 0.
struct ObjectData;
int tacops_radar_ring_colour(int radar_byte, int32_t display, const ObjectData* data, int sweep);
