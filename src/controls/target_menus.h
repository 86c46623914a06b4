// The target menus: after an order menu has set the pending order (controls/orders.h), the
// player picks its target here. The objects of the pending order's listed region are grouped by
// target class (the target list's class code, world/target_list.h); the menus also offer the
// recently-observed and priority lists and can run the order without a target ("Nothing").
// "Fleet Orders" uses the same menus to pick a ship to give orders to.
#pragma once

#include <cstdint>

struct PopupMenu;
struct RegionObject;

// Classes of menu_target_classes, by target_menu_mode.
enum TargetMenuMode : int32_t {
    kTargetPlanet = 0, kTargetMoon, kTargetNavigation, kTargetHazard, kTargetFriendly, kTargetEnemy,
    kTargetDisabled, kTargetThreat, kTargetTractor, kTargetFatal, kTargetSos, kTargetOther, kTargetCargo,
    kTargetHostile,  // 13
};
// Rows of the class menu at most.
constexpr int kTargetClassRows = 25;

// Whether the class menu of mode lists an object whose target-list class code is code, while the
// pending order is of kind.
bool target_entry_accepted(int mode, int kind, const RegionObject* object, int code);
// Drops an object that leaves the world from the class menu's rows.
void target_rows_forget(const RegionObject* object);

// The menus (MenuBuilders).
PopupMenu* menu_target_classes(PopupMenu* menu, int row);
PopupMenu* menu_targets(PopupMenu* menu, int row);
PopupMenu* menu_nav_targets(PopupMenu* menu, int row);
PopupMenu* menu_tac_targets(PopupMenu* menu, int row);
// The reasons why the player does not hold Fleet Command (and "OK"), else "Fleet Orders".
PopupMenu* menu_fleet_orders(PopupMenu* menu, int row);
