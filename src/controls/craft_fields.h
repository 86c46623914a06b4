// The fleet fields the menus and order setters keep beside the fleet craft records
// (world/fleet_craft.h: the craft's object, in_service, selected_target): one per craft slot 0-66
// (0 the command craft, 1-16 fighters FC-1..16, 17-32 shuttles SC-1..16, 33-48 other craft,
// 66 the player's own person). Objects find them through their craft_slot.
#pragma once

#include <array>
#include <cstdint>

#include "world/fleet_craft.h"  // WeaponLock

struct RegionObject;

// FleetCraftRecord::in_service values the menus test.
constexpr uint8_t kCraftAboard = 0;      // aboard and ready
constexpr uint8_t kCraftOut = 1;         // out in space
constexpr uint8_t kCraftOutAlso = 5;     // out

struct CraftSlotRecord {
    uint8_t player_order_flag = 0;
    uint8_t mfd_centre_mode = 0;
    std::array<uint8_t, 64> passengers{};  // CrewIndex codes; 0xFF empty (filled at reset)
    std::array<WeaponLock, 9> weapon_locks{};
};

constexpr int kFleetCraftSlots = 67;
// The fields of a craft slot (0..66); null outside.
CraftSlotRecord* craft_slot_record(int slot);
// The fields of a fleet craft record's slot; null for an object that is not a fleet craft record.
CraftSlotRecord* craft_record_of(const RegionObject* object);
// Empties every slot's fields (passenger lists empty, locks free).
void craft_slots_reset();
