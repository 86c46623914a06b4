#include "world/fleet_craft.h"

std::array<FleetCraftRecord, kFleetCraftCount>& fleet_craft_records() {
    static std::array<FleetCraftRecord, kFleetCraftCount> records = [] {
        std::array<FleetCraftRecord, kFleetCraftCount> r{};
        for (int i = 0; i < kFleetCraftCount; ++i) {
            r[i].craft_slot = static_cast<int16_t>(i);
            r[i].flags = kFlagRegionObject | kFlagDynamic;
        }
        return r;
    }();
    return records;
}

FleetCraftRecord* fleet_record(RegionObject* obj) {
    if (!obj || !obj->is_dynamic()) return nullptr;
    const int16_t slot = static_cast<DynamicObject*>(obj)->craft_slot;
    if (slot < 0 || slot >= kFleetCraftCount) return nullptr;
    return dynamic_cast<FleetCraftRecord*>(obj);
}

const FleetCraftRecord* fleet_record(const RegionObject* obj) {
    return fleet_record(const_cast<RegionObject*>(obj));
}
