// Internals the decks and craft page shares with its repair panel (lx_decks.cpp, lx_repair.cpp).
#pragma once

#include <array>
#include <string>

#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"

// The page's pictures, loaded while it runs.
struct DecksImages {
    ScreenImage next[2];  // "ar50.bmp", "ar51.bmp": the strip's right arrow, plain and lit
    ScreenImage back;     // "ar41.bmp"
    std::array<std::array<ScreenImage, 2>, 5> buttons;  // "lxcbut%d%d.bmp": replace, repair, variant, -, status
    std::array<ScreenImage, 4> decks;                  // "lx-deck%d.bmp"
    ScreenImage categories, strip, picture, service;
};
DecksImages& decks_images();

// True once per press of the mouse button; a callback that is only hovered (button up) gets false
// and the press latch opens again.
bool decks_press();
// Adds the hover flag (the latch opens while the pointer rests on the hot spot); returns it.
HotSpot* decks_hover(HotSpot* spot);

// Redraws the chosen item (picture, title and system list) with no row selected.
void ItemDetails();
// The engineer list from slot `offset`, and its paging arrows.
void EngineeringAssignments(int offset);
// Redraws the selected system row (after its repair state changed).
void selected_row_redraw();
// The repair panel of a system: flag 1 the second page of components, flag 16 only the component
// area.
void PartsPanel(int system, int flags);
void RepairStatusPanel(int system, bool values_only);
void VariantList(int system);
// What the page shows now, so that it follows the world as it steps: the right-hand area (the
// engineers' assignments or the item's system list), the details area (a system's parts, its
// repair's status or the variant list) and a note of the state each was drawn from.
struct DecksShown {
    enum Right { kRightNone, kRightEngineers, kRightSystems };
    enum Details { kDetailsNone, kDetailsParts, kDetailsStatus, kDetailsVariant };
    Right right = kRightNone;
    Details details = kDetailsNone;
    int parts_flags = 0;       // the parts panel's page (flag 1)
    std::string right_drawn;   // the rows' or engineer lines' state as drawn
    std::string details_drawn; // the selected system's repair state as drawn
    bool following = false;    // the panel is being redrawn after a world step (its own log line)
};
DecksShown& decks_shown();
// The selected system's repair state as the details area shows it (status, condition, progress,
// start, completion, workers).
std::string decks_system_state(int system);
// After a world step: redraws the list rows, the engineer lines and the open repair panel whose
// state changed since they were drawn (a repair completed, an engineer freed).
void decks_world_stepped();
// The service of the vehicle the player is aboard: each damaged system repaired by the base,
// the charge to 100. Returns the repairs refused for want of funds.
int vehicle_service();
