// The 2D cockpit laid over a flight frame: the full cockpit HUD of a forward look (three
// multi-function displays, centre instruments, gauge column, control column, lamps, status
// words), the small panel of a weapon-station view, or a caption naming the view.
// Everything is laid out in the 640 x 480 reference space and scaled to the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

struct ClassRecord;
struct FleetCraftRecord;
struct RegionRecord;
struct RegionObject;
struct TurretRecord;

// The flight view's cockpit drawer: by ViewState the cockpit HUD, the station panel or the view
// caption. Returns value unchanged.
int cockpit_overlay_draw(RegionRecord* region, Placement& camera, int value);
void cockpit_hud_draw(Placement& camera, RegionRecord* region);
void station_panel_draw(Placement& camera);

// The view caption of a look state or the external camera: the language texts and names
// substituted; empty when the state has none. The names may be null.
std::string cockpit_caption(int view_state, int camera_mode, const char* player_name, const char* target_name,
                            const char* destination_name);
// The heading in degrees 0..359 of an orientation (a stable 0 when it points straight up or down).
int orientation_heading_degrees(const Placement& p);

// Lamp and status tests of the player craft.
bool target_friendly_lamp();
bool target_disabled_lamp();
bool autopilot_lamp();
bool weapon_lock_any();
const char* flight_mode_text();

// Rows of the left gauge column.
enum class GaugeRow { Nuclear, Solar, Shield, Hull, System63, Cloak, Hyperdrive, HeldItem, MainGun, Equipment, Pta };
// The rows a craft shows, in order.
std::vector<GaugeRow> gauge_rows(const FleetCraftRecord& craft, bool cloak_usable, bool gun_usable);
// The text a hovered gauge row shows instead of its bar, and its palette colour; empty for rows
// without one (and for the cloak timer's last ten seconds outside the blink phase).
std::string gauge_label_text(const FleetCraftRecord& craft, GaugeRow row, int* colour);
// A bar value 0..100 of part / whole, full when the whole is 0 (a class value of 0).
int gauge_percent_left(int64_t part, int64_t whole);
// The bar value 0..100 a gauge row shows now; -1 for a row without a bar (or one shown only
// while the weapons are armed, when they are not).
int gauge_value(const FleetCraftRecord& craft, GaugeRow row);
// A turret's heat limit: the reload time of its weapon kind, which its reload countdown starts
// from when it fires (0 for an unknown kind).
int32_t turret_heat_limit(const TurretRecord& turret);
// The PTA charge: over the craft's weapon stations, the average of 100 - 100 x heat / heat
// limit, at least 0 each (100 without a station).
int pta_charge(const FleetCraftRecord& craft);
// The PTA gauge's hover text in pieces of one palette colour each: "PWR:%d%%" and, for each of
// own-ship systems 27, 61, 62 that the asset class lists, " %03d " of the system's condition
// times its consumer's power / 5. Empty when the class lists none of them.
struct ColouredText {
    std::string text;
    int colour = 15;
};
std::vector<ColouredText> pta_label_parts(const FleetCraftRecord& craft);
// A person's carried item groups (world/itemmgr: one-handed weapons, two-handed weapons, grenades,
// equipment) that hold an owned item, in that order, each as its first owned item, whose icon
// stands for the group: the right column shows them all, the equipment row the first three.
// Empty without an item manager.
std::vector<int> person_group_icons(const FleetCraftRecord& person);
// The four groups as the game log names them: "1hw N (item I), 2hw N, grenades N, equipment N
// (item I)", the first owned item after each count above 0.
std::string person_groups_text(const FleetCraftRecord& person);
// The number over a fighter's, shuttle's or other craft's column: its place in its group, 1..16.
int craft_group_number(int craft_slot);
// The objects of the region's short-lived list (shots and the like).
int region_short_lived_count(const RegionRecord* region);
// The cockpit's indicator lamps 1..8 as drawn now: their tint, 0 for a lamp that is not drawn.
uint32_t indicator_lamp_tint(const FleetCraftRecord& craft, int lamp);

// Draws the class's icon (sheet and cell of its icon attribute, 64 x 64 cells four to a row of
// "zqicons%d.tga") into the rectangle; nothing for a class without icon or sheet.
void class_icon_draw(int top, int bottom, int left, int right, const ClassRecord* c);
