// The hover feedback of a hot-spot row: hud_panel_frame highlights or outlines the row, previews
// the display mode the row would select, pops a hidden panel group out and draws the red cross of
// a row that is not available; hud_panel_draw adds the row's contents: gauge label requests,
// craft name labels and status boxes, weapon store and probe boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hud/hud_layout.h"

struct AssetClass;
struct ClassRecord;
struct DynamicObject;
struct FleetCraftRecord;
struct PopupMenu;

void hud_panel_frame(const HudLayoutEntry& row);
void hud_panel_draw(const HudLayoutEntry& row);
// Gives back the saved previews: 0x1 the NID page, 0x2 the scanner mode, 0x4 the CVD page.
void hud_preview_restore(int mask);

// What a preview saved (-1: nothing).
struct PreviewMemory {
    int32_t tacscan_mode = -1, nid_page = -1, cvd_page = -1;
};
extern PreviewMemory HudPreview;

// Gauge label requests: the cockpit's gauge column shows a text instead of the bar of that row
// while its request is set, and clears it.
enum GaugeLabel : int { kLabelNuclear, kLabelShield, kLabelHyperdrive, kLabelMainGun, kLabelPta, kLabelCloak, kLabelCount };
extern uint8_t GaugeLabelRequest[kLabelCount];
// The request of a command id (39, 41, 44, 45, 46, 104); -1 for others.
int gauge_label_of_id(int id);

// Pop-out timers (ms) of the three panel groups (right column, left column, centre); the group
// bits live in the player craft's panel_popout.
extern int32_t PanelPopOutTimer[3];
// The flight loop's count-down: each running timer loses the frame time and, reaching 0, clears
// its group's bit in the craft's pop-out byte.
void panel_popout_tick(FleetCraftRecord* craft, int32_t frame_ms);

// Classes of the craft boxes last hovered (fighter, shuttle, other craft); the cockpit shows
// their icons.
extern ClassRecord* HoveredCraftClass[3];

// The player craft has a selected target that is a dynamic object.
bool player_target_is_object();
// The player's own asset class; null without one.
const AssetClass* player_asset_class();
// Craft counts of the player's asset class (0 without one): 0 fighters, 1 shuttles, 2 other craft.
int player_craft_count(int group);

// The blink phase: on while the millisecond clock modulo 750 exceeds 600.
bool hud_blink_phase();

// The lines of a craft's status box (kind-2 texts; "-" stands for a separator).
std::vector<std::string> craft_status_lines(FleetCraftRecord& craft);
// The cloak text of a craft: "%02d:%02d" of the time left (the colon a blank while the blink
// phase is on), empty in the last ten seconds outside the blink phase, "--:--" uncloaked.
std::string cloak_text(const FleetCraftRecord& craft, bool blink_phase);
// The label of weapon store n of the player craft (" EMPTY " or " name [-> target] ") and its
// background colour.
std::string store_box_text(const FleetCraftRecord& craft, int n, int* background);
// The lines of probe slot p's status box (first line the probe text, "-" a separator); a
// single-line label for a ready or empty slot with its background colour; empty for none.
std::vector<std::string> probe_box_lines(const FleetCraftRecord& craft, int p, int* background);
