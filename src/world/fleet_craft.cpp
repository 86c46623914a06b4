#include "world/fleet_craft.h"

#include "world/target_list.h"

int32_t HudSteerCue = 0;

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

FleetCraftRecord& fleet_craft(int slot) { return fleet_craft_records().at(static_cast<size_t>(slot)); }

void fleet_craft_records_init() {
    for (int slot = 0; slot < kFleetCraftCount; ++slot) {
        FleetCraftRecord& r = fleet_craft(slot);
        r.region = nullptr;
        r.craft_slot = static_cast<int16_t>(slot);
        r.flags |= kFlagRegionObject | kFlagDynamic;
        for (auto& c : r.counters) c = 0;
        r.control_word = 0;
        r.control_short = 0;
        r.in_service = 0;
        r.is_command_ship = slot == kSlotCommandCraft;
        r.is_fighter = slot >= kSlotFirstFighter && slot <= kSlotLastFighter;
        r.is_shuttle = slot >= kSlotFirstShuttle && slot <= kSlotLastShuttle;
        r.is_vehicle = slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle;
        r.is_person = slot == kSlotAlterEgo;
        r.is_team = slot > kSlotLastVehicle && !r.is_person;
        r.weapon_locks.assign(slot == kSlotCommandCraft ? kCommandShipWeaponLocks : 1, WeaponLock{});
        r.player_order_flag = 0;
        r.launch_request = 0;
        r.mfd_centre_mode = 0;
        r.passengers = no_passengers();
        for (auto& b : r.defaults) b = slot == kSlotCommandCraft ? 0 : 1;
        fleet_craft_hud_reset(r);
    }
}

void fleet_craft_hud_reset(FleetCraftRecord& r) {
    const uint8_t kinds[5] = {r.is_command_ship, r.is_fighter, r.is_shuttle, r.is_vehicle, r.is_person};
    for (int i = 0; i < 5; ++i) r.view.cockpitKind[i] = kinds[i] ? 1 : 0;
    r.hud_scheme = 3;
    r.nid_on = r.tacscan_on = r.cvd_on = 1;
    r.hud_focus = 0;
    r.tacscan_mode = 2;
    r.nid_page = r.cvd_page = 0;
    r.nid_cursor = 0;
    r.panel_display = 0x3;
    r.panel_popout = 0;
    r.expanded_groups = 0;
    r.scanner_filter = kScannerFilterAll;
    r.speed_match = nullptr;
}

void WeaponLock::Clear(WeaponLock* lock) {
    if (!lock) return;
    lock->slot = -1;
    lock->target = nullptr;
    lock->state = 0;
    target_list_invalidate();
}
