// The menus of the stores of the craft the player flies: launching a mine, choosing the weapon of
// a store place or designating a FATAL target for it, and the command craft's probes (launch,
// jump, normal or silent running, detach, viewing the probe's region).
//
// The store hot spots set selected_store_slot and the probe hot spots selected_probe_slot; the
// menus act on those.
#pragma once

#include <cstdint>

#include "controls/popup_menu.h"

extern int32_t selected_store_slot;     // store place 0-29 of the last store hot spot
extern int32_t selected_probe_slot;     // probe slot 0-9 of the last probe hot spot

struct DynamicObject;
struct FleetCraftRecord;
struct RegionObject;
struct RegionRecord;

PopupMenu* menu_launch_mine(PopupMenu* menu, int row);
PopupMenu* menu_weapon_select(PopupMenu* menu, int row);
PopupMenu* menu_probe(PopupMenu* menu, int row);
PopupMenu* menu_detach_confirm(PopupMenu* menu, int row);
PopupMenu* menu_probe_select(PopupMenu* menu, int row);

// ---- What the menus call of other components. Tests put fakes in. ----
struct StoreMenuServices {
    // The weapon release of the player's craft (kind 8 a mine); the object made or null.
    RegionObject* (*launch_weapon)(DynamicObject* craft, int kind);
    void (*probe_launch)(int slot);
    // The probe launcher place is refilled from stock when the crew can.
    void (*probe_reload)(int place);
    void (*object_destroy)(RegionObject* object);
    // The tactical map shows the region (loaded; the current planet forgotten; the map entered).
    void (*map_show)(RegionRecord* region);
    void (*tacops_view_pop)();
};
StoreMenuServices& store_menu_services();
// Puts the game's own services back.
void store_menu_services_reset();
