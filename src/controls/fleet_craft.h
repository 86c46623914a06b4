// The fleet craft records the menus and order setters read and write: one per craft slot 0-66
// (0 the command craft, 1-16 fighters FC-1..16, 17-32 shuttles SC-1..16, 33-48 other craft,
// 66 the player's own person), each holding its craft's object while the craft is in space and
// the fleet fields kept beside it. Objects find their record through their craft_slot.
#pragma once

#include <array>
#include <cstdint>

struct DynamicObject;
struct RegionObject;

// A lock of the player's craft on a target for a store place.
struct WeaponLock {
    uint8_t state = 0;
    uint8_t store_place = 0xFF;  // 0xFF none
    RegionObject* target = nullptr;
    // No store place, no target, state 0; the target list is rebuilt.
    static void Clear(WeaponLock* lock);
};

// craft_status values.
constexpr int8_t kCraftAboard = 0;      // aboard and ready
constexpr int8_t kCraftOut = 1;         // out in space
constexpr int8_t kCraftCollect = 2;     // a fighter awaiting collection
constexpr int8_t kCraftOutAlso = 5;     // out

struct CraftSlotRecord {
    DynamicObject* object = nullptr;     // the craft's object while it exists
    int8_t craft_status = kCraftAboard;
    RegionObject* craft_target = nullptr;  // the craft's target (the player's, on the player's record)
    uint8_t player_order_flag = 0;
    uint8_t mfd_centre_mode = 0;
    std::array<uint8_t, 64> passengers{};  // CrewIndex codes; 0xFF empty (filled at reset)
    std::array<WeaponLock, 9> weapon_locks{};
};

constexpr int kFleetCraftSlots = 67;
// The record of a craft slot (0..66); null outside.
CraftSlotRecord* craft_slot_record(int slot);
// The record of an object's craft slot; null for an object outside the fleet.
CraftSlotRecord* craft_record_of(const DynamicObject* object);
// Empties every record (no objects, status aboard, passenger lists empty).
void craft_slots_reset();
