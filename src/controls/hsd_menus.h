// Six small menus of the flight: the hyperspace destination chain (quadrant, then star system,
// then locale) that hands the picked region to the pending order, the mission menu, and the IOD
// and PTA level menus of the player's craft.
#pragma once

#include <cstdint>

struct PopupMenu;

constexpr int kHsdQuadrants = 8, kHsdSystems = 20, kHsdLocales = 24;
// The quadrant and system names picked in the first two menus (shared region texts).
extern const char* HsdQuadrant;
extern const char* HsdSystem;

// The menus (MenuBuilders).
PopupMenu* menu_hsd_quadrant(PopupMenu* menu, int row);
PopupMenu* menu_hsd_system(PopupMenu* menu, int row);
// A pick closes every menu, sets the pending order's region and runs the order; a menu the
// order opens becomes a new root.
PopupMenu* menu_hsd_locale(PopupMenu* menu, int row);
// Row 1 shows the right display's mission page; row 2 posts the scenario-timeline key.
PopupMenu* menu_mission(PopupMenu* menu, int row);
// Rows 1-11 set the IOD level 0-10; row 12 switches the IOD (switching it on ends track mode).
PopupMenu* menu_iod_set(PopupMenu* menu, int row);
// Rows 1-11 set the PTA level 0-10; leaving level 0 engages the PTA with a voice cue.
PopupMenu* menu_pta_set(PopupMenu* menu, int row);
