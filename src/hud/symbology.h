// The small utilities every HUD page uses (the HUD colour, the region the HUD shows, name
// trimming, thousandths formatting, saving the 2D clip) and the flight symbology of the forward
// cockpit view: flight-path marker, ground-proximity chevrons, gun sight, pitch ladder and the
// altitude, speed and heading tapes with their markers.
//
// Coordinates are screen pixels; sizes "per 640" or "per 480" are given in the 640 x 480 layout
// and scaled to the screen. Angles are 16-bit (65536 per turn); cosine and sine words are 2^30.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"

struct FleetCraftRecord;
struct RegionRecord;

// The palette index of the player craft's HUD colour scheme (scheme 0..7 -> 0, 96, 99, 10, 84,
// 88, 91, 15); the default scheme's index 10 without a player craft.
int hud_colour_index();
// The scheme table entry of a scheme (out-of-range schemes read as 3).
int hud_scheme_colour(int scheme);
// The HUD colour as 0xAARRGGBB (the palette entry, alpha 255).
uint32_t hud_colour_argb();
// The region the HUD pages show: the tactical map's region while it is shown, else the player
// craft's. Keeps the command craft's NID cursor within 0..9 on page 2 (wrapping).
RegionRecord* display_region_get();
// A copy of the text (a static buffer, overwritten by each call) without a final 'z' or 'Z';
// empty for null.
const char* name_strip_z(const char* text);
// label (none when null) followed by v in thousandths: "1.234" below 10000, "123.4" from there;
// a negative v counts as 0. Writes at most size bytes.
void milli_text(char* out, size_t size, const char* label, int64_t v);
// The degrees 0..359 of a heading angle (rounded by half a degree).
int heading_degrees(int angle);

struct SavedClip {
    int left = 0, right = 0, top = 0, bottom = 0;
};
void g2d_clip_save(SavedClip* saved);
void g2d_clip_restore(const SavedClip* saved);
// The cockpit's view window (x 190..450, y 110..325 in the layout) as the cockpit HUD last set it.
extern SavedClip HudViewClip;

struct Bitmap;
// Icon sheet n (1..4: "zqicons1.tga".."zqicons4.tga") from the texture cache; null when missing.
Bitmap* hud_icon_sheet(int n);

// The steering cue of the ground-proximity logic (hud_steer_cue_set writes it; the symbology
// clears it once drawn), the proximity warning timer (ms) and the last IOD ready state.
extern int32_t HudSteerCue;
// Keeps the cue until the next symbology draw (the world's ground following reports it).
void hud_steer_cue_set(int32_t cue);
extern int32_t ProximityWarningTimer;
extern int LastIodState;

// What the chevrons of a steering cue look like: nothing when not drawn; else the half gap g of
// their tips (-1 crossed at the warning), the size n in pixels and whether the warning sounds.
struct ChevronShape {
    bool drawn = false;
    int gap = 0;
    int size = 0;
    bool warning = false;
};
// blink: the HUD blink phase; timer: the warning timer (0 lets the warning sound).
ChevronShape chevron_shape(int32_t cue, bool blink, int32_t timer, int screen_width);

// Takes this frame's IOD ready state: true when the ready beep sounds (a change to ready on the
// command craft with its IOD sight on); LastIodState follows ready.
bool iod_state_step(int ready, bool command_craft, bool iod_sight);

// Draws the symbology of the forward cockpit view; the ladder is clipped to the box.
void flight_symbology_draw(int left, int top, int right, int bottom);
// The altitude tape at (x, y) with half height hh (planet surfaces only).
void altitude_tape_draw(int x, int y, int hh);
// The rightmost pixel column of the altitude tape drawn at x: its spine and the predicted-height bars.
int altitude_tape_right(int x);
// The speed tape at (x, y) with half height hh.
void speed_tape_draw(int x, int y, int hh);
// The heading tape centred at x, top y, half width hw, for a heading angle.
void heading_tape_draw(int x, int y, int hw, int angle);
// The top of the heading tape of the cockpit and of a weapon station's view (480-high layout
// units): below the eight lines of the crew messages at the top of the screen.
constexpr int kHeadingTapeTop = 123;
// One marker under the heading tape: kind 0 target, 1 destination, 2 waypoint; direction in the
// craft's axes (forward, right, up).
void tape_marker_draw(int x, int y, int hw, int th, int step, int kind, const Vector3d& direction);
// The horizontal offset of a tape marker for a direction in craft axes, before it is held
// within the half width (32 pixels per 10 degrees).
int tape_marker_offset(const Vector3d& direction);

// Tick layout of a tape: the label counter at its lowest tick, the lowest tick's y, and whether
// the lowest tick lies below zero. value: the readout; scale: pixels per unit step; unit: the
// value of one tick step (1000 altitude, 100 speed); ten: the value of a labelled tick.
struct TapeTicks {
    int64_t label = 0;
    int first_y = 0;
};
TapeTicks tape_ticks(int64_t value, int y, int hh, int pixels, int unit, int ten);

// The pitch ladder's origin (set by flight_symbology_draw) and its segments and labels in
// ladder coordinates (x right, y down), turned by the roll cosine and sine about the origin.
extern int LadderOriginX, LadderOriginY;
// False when the segment lies wholly beyond one side of the clip rectangle (nothing drawn).
bool ladder_segment_draw(int x0, int y0, int x1, int y1, int32_t c, int32_t s, bool dashed);
void ladder_label_draw(int x, int y, int32_t c, int32_t s, const char* text);
// Screen boxes the ladder's labels keep out of (the cockpit's status words beside the ladder): a
// label that would lie over one is left out. The cockpit adds them before flight_symbology_draw
// and clears them after it.
void ladder_labels_keep_out(int x0, int y0, int x1, int y1);
void ladder_labels_keep_out_clear();
