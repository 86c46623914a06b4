// The CVD, the cockpit's right-hand display: its frame (panel fill, display power, page choice by
// craft kind, interference) and its pages: system damage (0), power (3), crew (4), support craft
// (5), career status (6) and the TACSCAN filter list (7); the target camera (1) and the cargo
// manifest (2) (hud_cvd_camera.cpp). Also the support-craft state texts and colours
// the cockpit's craft boxes and the tactical map share, and the system icons of the damage page.
//
// Panel rectangles are screen pixels; sizes "per 640" / "per 480" are scaled by the screen width or
// height (muldiv_saturate). The line height L of the pages is 12 per 480. Colours are palette
// indices unless they are ARGB words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/fleet_craft.h"

struct SystemRecord;

// ---- Frame and page choice ----
// The pages' cursor bytes (signed when read) are the key commands' line and mark of their page
// (cvd_line, cvd_mark): the crew page's sub-list (or page) and row, the power page's half and
// the support page's craft index.
inline uint8_t& cvd_crew_sublist(FleetCraftRecord& c) { return c.cvd_line[4]; }
inline uint8_t& cvd_crew_row(FleetCraftRecord& c) { return c.cvd_mark[4]; }
inline uint8_t& cvd_power_half(FleetCraftRecord& c) { return c.cvd_line[3]; }
inline uint8_t& cvd_support_index(FleetCraftRecord& c) { return c.cvd_mark[5]; }
inline uint8_t& cvd_manifest_page(FleetCraftRecord& c) { return c.cvd_line[2]; }
// The player craft's fleet record; null without one.
FleetCraftRecord* cvd_craft();
// A page text in a palette colour (font 0 display, 2 small; flags of g2d_text).
void cvd_text(const char* text, int x, int y, int flags, int font, int colour);
// The CVD of the player craft over its panel, each frame.
void hud_cvd_draw(int left, int top, int right, int bottom);
// The page the CVD draws this frame for the craft's kind and cvd_page, storing the page the craft
// falls back to ("page becomes n"); -1 when the page was out of range (it is reset and nothing is
// drawn this frame).
int cvd_page_select(FleetCraftRecord& craft);
// One frame's reliability test of a system condition rho 0..100: false (the page is left empty)
// when rho is below a fresh threshold rand() % 15 + 10.
bool cvd_reliable(int rho);

// ---- Crew page (page 4) ----
void hud_crew_page(int left, int right, int top, int bottom);
// One officer or pilot line: the caption at (x, y), the location at x + 85; nothing when rho is 0.
void hud_crew_line(int crew_index, const char* caption, int x, int y, int rho);
// The cursor rules of the crew list of a shuttle, other craft or person: 9 rows a page, n listed.
void crew_list_wrap(int& page, int& row, int n);
// The cursor rules of the command craft's two sub-lists (0 officers, 9 rows; 1 pilots, 8 rows);
// pilots: the class carries flight craft pilots.
void crew_sublist_wrap(int& sublist, int& row, bool pilots);
// The command craft's officer lines in order: caption key and crew index.
struct OfficerLine {
    const char* key;
    int crew_index;
};
extern const OfficerLine kCvdOfficers[9];
// A location text and its colour.
struct CvdText {
    std::string text;
    int colour = 0;
};
// The location shown for a member: has_record and flags (CrewFlag bits) of his record, code his
// duty (0x7FFF without a record). Language keys are looked up.
CvdText crew_location(bool has_record, int flags, int code);
// A location code scrambled at reliability rho (0..100): unchanged at 90 and above, else moved by
// +- rand() % ((100 - rho) / 4 + 1) when rand() % 100 > rho.
int crew_code_scramble(int code, int rho);

// ---- Support craft (page 5) ----
// State code of a craft slot: 10 for the command craft (0), the craft's state for 1..48 with a
// ready craft (6) without crew aboard as 17 (unmanned), 0 above 48.
int support_state(int slot);
int support_state_colour(int slot);
const char* support_state_text(int slot);
// The game minute a craft slot's readying or repair is done: a fighter's ready time, a shuttle's
// or ground vehicle's repair time (0 when none runs or the slot is another).
int32_t support_ready_minute(int slot);
// The state text of ground vehicle index 0..15.
const char* atv_state_text(int index);
// The craft the support page shows for an index over F fighters, S shuttles and O other craft
// (the index wraps into range first): its slot, group letter ('F', 'S' or 'O') and 1-based
// number within the group. Slot -1 when there is no craft at all.
struct SupportPick {
    int slot = -1;
    char group = 0;
    int number = 0;
};
SupportPick support_pick(int& index, int fighters, int shuttles, int others);
void hud_support_page(int left, int right, int top, int bottom);

// ---- Power (page 3) ----
// Font and name column of the power page for a screen width: the names end at right - percent %
// of the panel width.
struct PowerLayout {
    int font;
    int percent;
};
PowerLayout power_layout(int screen_width);
void hud_power_page(int left, int right, int top, int bottom);

// ---- System damage (page 0) ----
// Craft kinds of the damage grid and the icon drawers.
enum CvdKind : int { kCvdCommand, kCvdFighter, kCvdShuttle, kCvdOther };
struct IconCell {
    int x, y, system;
};
// The icon cells of a craft kind around the panel centre (cx, cy) with cells w x h.
std::vector<IconCell> damage_grid(int kind, int cx, int cy, int w, int h);
void hud_damage_page(int left, int right, int top, int bottom);

// ---- Career (page 6) ----
void hud_career_page(int left, int right, int top, int bottom);
// "%03d:%02d:%02d" of days, hours and minutes of a game-minute count, into a bounded buffer.
void minutes_text(char* buffer, size_t size, int minutes);

// ---- System icons ----
// Icon tints (ARGB).
constexpr uint32_t kIconGrey = 0xFF3F3F3F, kIconNormal = 0xFF7F0000, kIconWarning = 0xFFFFFF00,
                   kIconRepair = 0xFF3F3FFF, kIconCritical = 0xFFFF0000, kIconFaint = 0x0FFF0000;
// The tint of one present system of condition c; low: the tint of the off blink phase at 25 or
// below (kIconCritical for fighters, kIconFaint for the other kinds).
uint32_t icon_tint_condition(int condition, bool blink, uint32_t low);
// The tint of a fighter's, shuttle's or other craft's icon (kind) for one of the player craft's
// own systems: grey when its class lacks the system or the craft has no such system.
uint32_t craft_icon_tint(int kind, int system);
// The command-craft tint over the listed systems (null records are systems the class lacks).
uint32_t icon_tint_command(const std::vector<const SystemRecord*>& systems, bool blink);
// The four drawers: x, y, w, h of the cell, the icon cell; systems: the own-ship system list of
// the command-craft icon, the one system index of the other kinds.
void system_icon_cc(int x, int y, int w, int h, int cell, const std::vector<int>& systems);
void system_icon_fighter(int x, int y, int w, int h, int cell, int system);
void system_icon_shuttle(int x, int y, int w, int h, int cell, int system);
void system_icon_other(int x, int y, int w, int h, int cell, int system);
// Draws the icon; with the zoom flag and a running damage-flash timer, the timer runs down by the
// frame time and the icon is blown up toward the clip rectangle by the time left (of 500 ms).
void system_icon_draw(int x, int y, int w, int h, uint32_t tint, int cell, bool zoom);
// The icon rectangle blended toward the clip rectangle for t ms left of 500 (x, y, w, h in and out).
void icon_zoom_rect(int& x, int& y, int& w, int& h, int clip_left, int clip_top, int clip_right, int clip_bottom,
                    int t);

// ---- Target camera (page 1) and cargo manifest (page 2) ----
struct DynamicObject;
struct RegionObject;
struct Placement;
struct Vector3d;
struct Viewport;
// The weapon the player follows on the camera page (null none): the camera then looks from it at
// its destination.
extern DynamicObject* missile_camera;
// Page 1 (manifest 0) or page 2 (manifest 1): chooses the object and the camera placement and
// shows the scan progress while the object is still being scanned.
void hud_scanner_page(int left, int right, int top, int bottom, int manifest);
// The view of an object through a camera placement (the object's placement in view space) over
// the rectangle, and its overlays (the manifest instead of the status overlays when set).
void hud_target_camera(int x0, int x1, int y0, int y1, const Placement& camera, RegionObject* object, int manifest);
// Viewport record 1 for the rectangle on a screen of that height and an object of radius r.
Viewport cvd_viewport(int x0, int x1, int y0, int y1, float radius, int screen_height);
// The camera's axes (x right, y up, z along d) for a view direction d; false for a zero d.
bool camera_basis(const Vector3d& d, Vector3d axes[3]);
// "  ETA: h:mm:ss  " of the ms left (negative counts as 0); blanks for the colons when blink.
std::string transit_eta_text(int64_t ms_left, bool blink);
// Manifest paging over a panel: lines a page (at least 1), pages (0 for no item) and the page
// shown (the asked page held within range).
struct ManifestPaging {
    int lines = 1;
    int pages = 0;
    int page = 0;
};
ManifestPaging manifest_paging(int y0, int y1, int line_height, int items, int asked_page);
// The status line of four values under a mask (bits 8, 4, 2, 1 for values 0..3): "%03d " or
// "--- ", the last without its blank.
std::string status_line_text(const int values[4], int mask);
// The status mask of a kind whose integrity counts these systems (ObjectData::CountedSystems: bit
// 0 flight deck, 1 weapons, 2 crew, 3 structure): the line's values are the system levels crew,
// weapons, flight deck and structure, and a kind shows those it has.
int status_mask_of_systems(int counted_systems);
// The state word key of an object: the first of towed, hyperjump, orbit, navigation target,
// return to base (order kind 0) and flee (order kind LEAVE); null for none.
struct StateFacts {
    bool towed = false, hyperjump = false, orbit = false, nav = false;
    int order = -1;
};
const char* state_word(const StateFacts& facts);
// The tractor reticle: half height a and half width b for a rectangle w x h, grown by the range
// D (e = min(D / 4000, b) / 2) unless grown is false.
struct ReticleSize {
    int a = 0, b = 0;
};
ReticleSize tractor_reticle_size(int w, int h, int64_t range, bool grown);
// Releases viewport record 1 (program exit).
void cvd_camera_free();
