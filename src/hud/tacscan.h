// The TACSCAN (the cockpit's tactical scanner disc with the selected target's range and closing
// speed), the object markers of the flight view, the edge marker that points at the selected
// target, the weapon lock records' state machine and the weapon range dial, and the HUD of the
// weapon-station view.
//
// Coordinates are screen pixels; sizes "per 640" or "per 480" are scaled from the 640 x 480
// layout. Angles are 16-bit (65536 per turn); cosine and sine words are 2^30.
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;
struct FleetCraftRecord;
struct RegionObject;
struct WeaponLock;

// The scanner position of a view-space vector on a disc of radius R: straight ahead at the
// centre, straight behind on the rim, the off-axis angle scaled to the radius. A zero vector
// gives (0, 0); a vector of length 10 or less is not shown (false).
bool scope_polar(const Vector3d& v, int& ox, int& oy, int radius);

// What object_marker_draw puts on an object in the flight view.
struct MarkerRequest {
    RegionObject* object = nullptr;
    Vector3d reference;   // the player craft's position
    Vector3d view;        // view space: x right, y up, z forward
    int colour = 0;       // palette index
    int style = 0;        // low byte: 1 brackets, 2 plus, 3 corners, 4 numbered circle, 5 numbered box,
                          // other a square; 0x100 opaque label backgrounds
    int full_health = 0;  // label as fully scanned
    int distress_ring = 0;
    int number = 0;       // shown + 1 by styles 4 and 5
};
void object_marker_draw(const MarkerRequest& request);
// A pass of markers drawn together (the tactical map's): between begin and end a marker's label
// that would lie over a label drawn before it in the pass is left out, so piled objects show one
// readable label (the hover list names them all, and zooming in sets them apart).
void marker_labels_begin();
void marker_labels_end();
// The symbol half size of an object of that radius at a view distance: radius x 600 / distance,
// and 2 below 2 or above 200 (and without an object).
int marker_size(const RegionObject* object, double view_distance);
// The colour the last object marker used; target_marker_draw takes it and clears it (-1 none).
extern int MarkerColour;

// Points at the player's selected target from the edge of the view rectangle when it lies
// outside it; centre_y: the y the pointer line starts from (at the screen's horizontal centre).
void target_marker_draw(int centre_y, const Placement& view, int left, int top, int right, int bottom);
// The 2D clip becomes the flight view rectangle.
void hud_clip_view();

// One frame of a weapon lock record. The state at the frame's start decides; a lock moves at most
// one state per frame: seeking (0) starts tracking (1) when its symbol lies within tolerance of
// the target's screen point; tracking locks (2) when the weapons are armed and the target is in
// the weapon's range band; locked falls back to tracking outside it or unarmed. Disruption drops
// tracking and locking to seeking; a primary lock whose target is out of view seeks again.
// Returns true when the lock was just made (the announcement is due).
struct LockFrame {
    bool visible = false;  // the target's point passes the view tests
    int sx = 0, sy = 0;    // its screen point
    bool disrupted = false, armed = false, in_band = false;
};
bool weapon_lock_advance(WeaponLock& lock, bool primary, const LockFrame& frame, int tolerance);
// Runs the player craft's lock records for the frame (view: the view placement).
void weapon_locks_update(const Placement& view);
// A lock newly made on a target: the command craft's voice and beep (or, on a target that is not
// hostile, the combat officer's message), a fighter pilot's call.
void lock_announce(FleetCraftRecord& craft, const RegionObject* target);
// The dial of the primary lock's weapon range and the lock symbols, centred at (cx, cy).
void weapon_range_dial(int cx, int cy, int radius);
// The tick angle of a range (0..110000) on the dial: 65536 x range / 110000, clockwise from the top.
int range_tick_angle(int64_t range);
void range_tick_draw(int cx, int cy, int radius, int64_t range, int colour, bool filled);
// A 16.16 value to the nearest integer, halves away from zero.
int32_t fixed_round(int32_t v);

// "R " and the range (colour 79 below 1,000,000, else 95) at (rx, ry), and "C " and the closing
// speed at (cx, cy) in the colour, or 4 when the object moves away from the craft.
void range_closing_text(const RegionObject* object, int rx, int ry, int rflags, int cx, int cy, int cflags,
                        int colour);
// The range (surface to surface) and the closing speed of an object from the craft; away: the
// object moves away from the craft.
struct RangeClosing {
    int64_t range = 0;
    int64_t closing = 0;
    bool away = false;
};
RangeClosing range_closing(const RegionObject& craft, const RegionObject& object);

// The lock display byte of the player's scanner: the TACSCAN marks the selected target's
// intercept points and lead symbol (on by default).
extern uint8_t TacscanLockDisplay;
// The TACSCAN display in its panel (view: the view placement).
void hud_tacscan_draw(int left, int right, int top, int bottom, const Placement& view);
// The weapon-station view's HUD: markers on the station's targets, the gun's heading and pitch,
// the station title, the heat bar and the sight.
void turret_view_hud(const Placement& view, int station);
// A weapon station's heading (0..0xFFFF, 1/65536 turns off the ship's bow, growing to the right
// as the view shows it) and pitch (1/65536 turns, positive up the view) from its facing in the
// ship's axes.
void station_attitude(const Placement& facing, int32_t& heading, int32_t& pitch);
// The pitch scale at x with half height h for a 16-bit pitch angle (positive up the view): its
// labels rise up the screen and its box sits at the pitch's place among them.
void pitch_scale_draw(int x, int half_height, int angle);
// The pitch scale's box row for a 16-bit pitch angle on a scale of half height h centred on row
// cy: up the view is up the screen, 90 degrees at the scale's end.
int pitch_scale_row(int cy, int half_height, int angle);
// The pitch scale's readout: the 16-bit angle's size in whole degrees, to the nearest.
long pitch_scale_degrees(int angle);
// The heat bar's half size when closed, in pixels of the flight view now drawn: 16 of a 480-row
// view, and the same angle at any size, as many pixels as the view's projection gives it (as the
// turret sight's square is sized), so that the closed bar stays just inside the sight's square.
int heat_bar_half();
// The heat bar's ends for heat h of maximum m on a screen of width w: from the sides (160 and 475
// of 640) at full heat to `half` pixels either way of the middle when cold (nothing when m is 0).
bool heat_bar_span(int32_t heat, int32_t maximum, int width, int half, int& x0, int& x1);
// True for object kinds of type codes 12 to 15.
bool object_type_12_to_15(const RegionObject* object);
