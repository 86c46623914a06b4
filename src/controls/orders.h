// Pending orders and the order setters.
//
// A menu that offers an order needing a target stores it in pending_order (which objects, which
// kind) and opens a target menu; the target menu stores the picked object or region and calls
// order_execute. The setters write a DynamicObject's order, manoeuvre, targets, timers and order
// area; the per-object update flies and fights by them. The AI, wing orders, scripts and
// transitions use the same setters.
#pragma once

#include <array>
#include <cstdint>

#include "world/order_setters.h"

struct DynamicObject;
struct PopupMenu;
struct RegionObject;
struct RegionRecord;
struct FleetCraftRecord;

// What a menu asks order_execute to do.
enum PendingOrderKind : int32_t {
    kPendingNone = 0,
    kPendingFlyTo = 1,
    kPendingJumpAt = 2,
    kPendingAttack = 3,
    kPendingEscort = 4,
    kPendingDefend = 5,
    kPendingTow = 6,
    kPendingDeliver = 7,
    kPendingCollect = 8,
    kPendingLeave = 12,
    kPendingPlayerTarget = 13,
    kPendingResupply = 22,
    kPendingHyperjump = 23,
    kPendingViewRegion = 24,
    kPendingOrdersFor = 25,
    kPendingMissile = 26,
    kPendingCraftKind = 27,
    kPendingPriorityOnly = 29,
    kPendingZoomTo = 30,
    kPendingFatal = 31,
};

constexpr int kSelectionMax = 237;

struct PendingOrder {
    int32_t kind = kPendingNone;            // stays set after execution until a menu sets another
    std::array<DynamicObject*, kSelectionMax> selection{};  // the objects that receive the order
    int32_t selection_count = 0;
    RegionObject* target = nullptr;         // the picked target
    RegionRecord* region = nullptr;         // the picked region
    int32_t target_menu_mode = 0;           // what the target-class menu lists
    RegionRecord* listed_region = nullptr;  // the region whose objects the target menus list
    int32_t create_kind = 0;                // not 0: selection[0] first launches a craft of this kind
};
extern PendingOrder pending_order;

// Runs the pending order; returns a menu to open (the priority list to replace an entry, or the
// orders-for menu) or null. A pick whose target has left the world (or was never set, for the
// kinds that need one) is refused: nothing changes and null is returned.
PopupMenu* order_execute();
// The target menus' "Nothing (disable)" row: runs the pending order with no target on purpose,
// which clears the escort, strike and tow targets of the selected objects.
PopupMenu* order_execute_without_target();
// The region becomes the tactical map's (loaded, the current planet forgotten, the map entered)
// unless the map shows it already; null does nothing.
void map_show_region(RegionRecord* region);
// Drops the references of the pending order, the orders-for menu and the object lists to an
// object that leaves the world.
void pending_order_forget(const RegionObject* object);

// The order setters: world/order_setters.h (world/order_set.cpp).

// ---- Fleet craft orders against TacOpsSelected ----
// Fighter slot n + 1 strikes the selected object / escorts it.
void fighter_strike_target(int n);
void fighter_escort_target(int n);
// Shuttle slot n + 17 recovers (or tows, by the object menu's tow mode) the selected object.
void shuttle_recover_target(int n);
// The object of support craft n (1-16 fighters, 17-32 shuttles), launching it when it is aboard
// and ready; null when it cannot fly.
DynamicObject* support_craft_get(int n);
