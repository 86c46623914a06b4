// The tactical map's 2D layer, drawn after the map: the crew-message band, the OTS arming
// countdown, the right column's texts, craft group boxes and button art, the command panel (rows
// 1-33 of the map's hot-spot table: the left button column and the bottom bar), the target-camera
// panel and the hover list naming what lies under the pointer. Also the command predicate the
// hot-spot handler asks before it runs a panel button, and the craft slots' asset labels.
//
// Layout is given in the 640 x 480 reference space and scaled to the screen; colours are palette
// indices unless named ARGB.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The whole layer; frame_ms counts the OTS arming down.
void tacops_panels_draw(int32_t frame_ms);
// The right column's texts (date, location, caption, tracked object, support mode), queued
// bottom up from y 458 one font height apart, anchored at the screen's right edge.
struct FleetCraftRecord;
void right_column_texts(const FleetCraftRecord& craft);
// Whether the map's command id may run now (the hot-spot handler's predicate). Without Commander
// status it first moves TacOpsCraftSlot to the player craft's own slot.
bool tacops_command_enabled(int id);
bool tacops_slot_valid();
// The slot's craft is out: fighters and shuttles with their crew aboard and in state 6, other
// craft with their crew aboard; false for slot 0 and anything else.
bool tacops_slot_launched(int slot);
// The map shows a planet surface below the command craft's region and the player craft is not
// cloaked.
bool tacops_transporter_usable();
// The Commander test of the hot spots: career 0 with the command craft in the world.
bool tacops_commander();
// The craft slots' labels are world/dynamic.h's asset_label.

// The target-camera panel's rectangle and whether the pointer is in it (display flag 0x080 on).
void tacops_camera_rect(int& left, int& right, int& top, int& bottom);
bool tacops_mouse_in_camera();

// The OTS arming step: the countdown runs down by frame_ms; when it has run out while arming
// outside pick mode 3 the weapon is ready ("ZQV5.WAV" is queued). Refreshes TacOpsLaunchText.
void tacops_ots_tick(int32_t frame_ms);
extern std::string TacOpsLaunchText;

// A command panel row's label (empty: none) and colour (90 lit or enabled, 83 off, 79 disabled);
// false when the row is not shown (rows 2-33 need the panel open and the row's page).
bool tacops_panel_row(int row, std::string& label, int& colour);
void tacops_command_panel_draw();
void tacops_camera_draw();

// The hover list's rows: (row kind of the popup menu, element text), built from the labels under
// the pointer; empty when none matches.
struct TacopsHoverRow {
    int kind = 0;  // MenuRowKind: 0 free text, 2 selectable item
    std::string text;
};
std::vector<TacopsHoverRow> tacops_hover_rows(int mx, int my);
// Draws the hover list at the pointer for this frame only.
void tacops_hover_list();
