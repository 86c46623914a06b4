/*
 * Holds the craft records in one static array indexed by slot, living until the process ends.
 * Lookups go from slot to record, with a bounds check that throws, or from object pointer to
 * record by comparing addresses. The set-up pass derives each record's kind bytes from its slot
 * number.
 */
#include "shell/fleet.h"

namespace {
std::array<FleetCraftRecord, kFleetCraftCount>& records() {
    static std::array<FleetCraftRecord, kFleetCraftCount> r;
    return r;
}
}  // namespace

FleetCraftRecord& fleet_craft(int slot) { return records().at(static_cast<size_t>(slot)); }

FleetCraftRecord* fleet_craft_of(const RegionObject* obj) {
    if (!obj) return nullptr;
    for (FleetCraftRecord& r : records())
        if (static_cast<const RegionObject*>(&r) == obj) return &r;
    return nullptr;
}

void fleet_craft_records_init() {
    for (int slot = 0; slot < kFleetCraftCount; ++slot) {
        FleetCraftRecord& r = records()[static_cast<size_t>(slot)];
        r.region = nullptr;
        r.craft_slot = static_cast<int16_t>(slot);
        for (auto& c : r.counters) c = 0;
        r.control_word = 0;
        r.control_short = 0;
        r.in_service = 0;
        r.is_command_ship = slot == kSlotCommandCraft;
        r.is_fighter = slot >= kSlotFirstFighter && slot <= kSlotLastFighter;
        r.is_shuttle = slot >= kSlotFirstShuttle && slot <= kSlotLastShuttle;
        r.is_vehicle = slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle;
        r.is_person = slot == kSlotAlterEgo;
        // Needs is_person from the line above: slot 66 lies past the last vehicle slot but is the
        // person, so it is not a team.
        r.is_team = slot > kSlotLastVehicle && !r.is_person;
        // assign replaces the old list, so a repeated set-up also drops held targets.
        r.weapon_locks.assign(slot == kSlotCommandCraft ? kCommandShipWeaponLocks : 1, WeaponLock{});
        for (auto& b : r.defaults) b = slot == kSlotCommandCraft ? 0 : 1;
    }
}
