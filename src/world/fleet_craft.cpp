/*
 * Owns the fixed array of fleet craft records and puts them into known states at start-up, on
 * restart and when an object they point to goes away. Callers reach a record by slot or by
 * narrowing a region object, and both ways lead to the same static storage. Start-up sets the kind
 * bytes from the slot number first, since the cockpit reset and the station binding read them. The
 * restart reset clears flight, combat and probe state but leaves the kind bytes and the weapon
 * lock list alone. Target pointers here are borrowed, so dropping one means setting it to null.
 */
#include "world/fleet_craft.h"

#include <algorithm>

#include "world/dyn_gen.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/world_events.h"
#include "core/flight_state.h"
#include "core/mathlib.h"
#include "player/player.h"


// The array is built on the first call, with slot numbers and object flags already in place, so a
// record can be recognised by its slot before fleet_craft_records_init has run. Later calls return
// the same array, so references to records stay valid for the rest of the run.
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
    // A slot in range is not proof enough: a dynamic object of another type may carry one, and the
    // checked cast then gives null instead of a wrong record.
    return dynamic_cast<FleetCraftRecord*>(obj);
}

// Casting const away is harmless here because the other overload only reads the object, and the
// result is const again.
const FleetCraftRecord* fleet_record(const RegionObject* obj) {
    return fleet_record(const_cast<RegionObject*>(obj));
}

// A slot out of range throws std::out_of_range. A negative one does too, because the cast to
// size_t turns it into a huge index.
FleetCraftRecord& fleet_craft(int slot) { return fleet_craft_records().at(static_cast<size_t>(slot)); }

void fleet_records_forget(const RegionObject* x, bool full) {
    if (!x) return;
    // x is only compared by address and never read, so its contents do not matter here.
    for (FleetCraftRecord& rec : fleet_craft_records()) {
        if (rec.selected_target == x) rec.selected_target = nullptr;
        if (full && rec.secondary_target == x) rec.secondary_target = nullptr;
        if (full && rec.waypoint_object == x) {
            rec.waypoint_object = nullptr;
            rec.waypoint_index = -1;
        }
        // Every craft's locks: a ground vehicle's target key locks its target too.
        const size_t locks = rec.is_command_ship ? kCommandShipWeaponLocks : 1;
        // The second bound matters before start-up has sized the lists, when weapon_locks is still
        // empty.
        for (size_t i = 0; i < locks && i < rec.weapon_locks.size(); ++i) {
            WeaponLock& lock = rec.weapon_locks[i];
            if (lock.target != x) continue;
            // The primary lock keeps its chosen weapon slot and loses only target and state. The
            // other locks go through Clear, which also resets the slot and invalidates the target
            // list.
            if (i == 0) {
                lock.target = nullptr;
                lock.state = 0;
            } else {
                WeaponLock::Clear(&lock);
            }
        }
    }
}

int craft_load_space(int slot) {
    if (!gamer) return 0;
    // The player's load tables count from 0 within each kind, so slot 20 with shuttles starting at
    // 17 asks for shuttle 3.
    if (slot >= kSlotFirstShuttle && slot <= kSlotLastShuttle) return std::max(0, gamer->GetShuttleLoadSpace(slot - kSlotFirstShuttle));
    if (slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle) return std::max(0, gamer->GetAtvLoadSpace(slot - kSlotFirstVehicle));
    return 0;
}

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
        // Whatever lies above the vehicle slots is a team, except the player's own person, so
        // is_person has to be set before this line.
        r.is_team = slot > kSlotLastVehicle && !r.is_person;
        // assign replaces the whole list, so pointers to earlier WeaponLock entries must not be
        // kept across this call.
        r.weapon_locks.assign(slot == kSlotCommandCraft ? kCommandShipWeaponLocks : 1, WeaponLock{});
        r.player_order_flag = 0;
        r.launch_request = 0;
        r.passengers = no_passengers();
        for (auto& b : r.defaults) b = slot == kSlotCommandCraft ? 0 : 1;
        // The alert switches: the command craft's follow its PTA level (P, the PTA menu); every
        // other craft's pilot reports and arms on contact.
        r.pta_setting[0] = r.pta_setting[1] = slot == kSlotCommandCraft ? 0 : 1;
        // Must follow the kind bytes above, which it copies into the view's cockpit kind.
        fleet_craft_hud_reset(r);
    }
}

void fleet_craft_hud_reset(FleetCraftRecord& r) {
    // The order here is the index order of cockpitKind. Teams have no entry, so a team's record
    // ends with all five at 0.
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
    r.scanner_filter = kScannerFilterAll | 0x1000;  // with the space bit the TACSCAN sets in space mode
    r.secondary_target = nullptr;
    // The key commands' display and scanner state.
    r.target_lock = 0;
    r.scanner_scale = 25;
    r.hud_colour2 = 0;
    r.sensor_mode = 1;
    r.hud_alt_panel = r.crew_page_mode = 0;
    r.mfd_previous = 0;
    r.nid_line = r.nid_scroll = 0;
    r.cvd_page_shown = 0;
    for (int i = 0; i < 8; ++i) r.cvd_line[i] = r.cvd_mark[i] = 0;
    r.waypoint_object = nullptr;
    r.waypoint_index = -1;
}

void fleet_craft_stations_bind(FleetCraftRecord& r) {
    CraftViewFields& v = r.view;
    // Only the command craft with its object data bound has stations; otherwise the pointer is
    // null and the count below becomes 0.
    const std::vector<MountPlacement>* turrets =
        r.is_command_ship && r.object_data ? &r.object_data->turrets.placements : nullptr;
    // Three is the size of stationEye and stationAim, so a craft with five turrets gets stations
    // for the first three only.
    const int n = turrets ? std::min(3, static_cast<int>(turrets->size())) : 0;
    for (int i = 0; i < n; ++i) {
        const MountPlacement& m = (*turrets)[static_cast<size_t>(i)];
        v.stationEye[i] = m.position;
        v.stationAim[i] = m.direction;
    }
    // Entries past the count keep their old values, so readers must stop at stationCount.
    v.stationCount = n;
    // Stations are numbered from 1, so n itself is valid: with two turrets, station 2 stays manned
    // and station 3 falls back to 0.
    if (v.turret_station < 0 || v.turret_station > n) v.turret_station = 0;
}

void WeaponLock::Clear(WeaponLock* lock) {
    if (!lock) return;
    lock->slot = -1;
    lock->target = nullptr;
    lock->state = 0;
    target_list_invalidate();
}

void shields_drop(FleetCraftRecord* record) {
    // Returning when both values are already 0 keeps repeated calls from queueing the voices
    // again.
    if (!record || (record->shield_charge == 0 && record->field_level == 0)) return;
    record->shield_charge = 0;
    record->field_level = 0;
    if (record == PlayerCraft) {
        world_voice_queue("ZQV15.WAV", 1000);
        world_voice_queue("ZQV29.WAV", 1000);
    }
}

// The upper bound is the largest value the 16-bit field_level can hold, and a negative maximum
// counts as no shield.
int32_t shield_setting_full(const FleetCraftRecord& record) { return std::clamp(record.shield_max, 0, 32767); }

int32_t shield_wanted_charge(const FleetCraftRecord& record) {
    const int32_t full = shield_setting_full(record);
    // Scales the setting to charge units: level 500 of a full 1000 asks for 25000 of 50000. The
    // test for 0 avoids dividing by zero on a craft without shields.
    return full != 0 ? muldiv_saturate(record.field_level, kShieldChargeMax, full) : 0;
}

void fleet_record_combat_reset(FleetCraftRecord& r) {
    // Assigning a fresh EnergyConsumer restores weight 256 and zeroes the rest, so the special
    // values for consumers 0 and 2 have to be set after this loop.
    for (EnergyConsumer& c : r.consumers) c = EnergyConsumer{};
    r.consumers[0].time_scale = 1000;
    r.consumers[2].time_scale = 200;
    r.consumers[2].extra = 1000;
    r.weapon_charge = 29999;
}

void fleet_record_reset(FleetCraftRecord& r) {
    r.region = nullptr;
    r.position = Vector3d{};
    r.velocity = Vector3d{};
    r.in_service = 0;
    for (auto& c : r.counters) c = 0;
    // The craft bytes at their start values: a new world's command craft is armed for gates only
    // once it has launched.
    for (auto& b : r.defaults) b = &r == &fleet_craft(kSlotCommandCraft) ? 0 : 1;
    r.control_word = 0;
    r.control_short = 0;
    r.docked = 0;
    r.launch_flags = 0;
    r.reactor_running = r.engines_running = 0;
    r.thrust_input = 0;
    r.sequence_autopilot = 0;
    r.autopilot_bits = 0;
    r.missile_lock_warnings = 0;
    r.launch_request = 0;
    r.player_order_flag = 0;
    r.deployed = 0;
    r.last_damaged_system = -1;
    r.last_damaged_time = 0;
    r.shield_gauge = 0;
    r.landing_values[0] = r.landing_values[1] = 0;
    r.landing_hold = 0;
    r.energy_pool = 0;
    r.cloak_heat = r.field_drain = r.field_energy = 0;
    r.fuel_divisors[0] = r.fuel_divisors[1] = 0;
    // These start at 100 rather than 0 because they hold the last condition reported for each crew
    // place.
    r.pilot_reported = r.copilot_reported = 100;
    r.missile_warnings[0] = r.missile_warnings[1] = 0;
    r.missile_warning_flags[0] = r.missile_warning_flags[1] = 0;
    fleet_record_combat_reset(r);
    for (ProbeSlot& s : r.probe_slots) probe_slot_reset(s);
    r.selected_target = nullptr;
    r.secondary_target = nullptr;
    r.engine_thrust = 0;
    r.pitch_word = r.roll_word = r.yaw_word = r.lift_word = 0;
    r.brake = r.reverse = 0;
    r.weapons_armed = 0;
    // Only the references are dropped; the drone objects themselves are not deleted here.
    r.drones.fill(nullptr);
    r.passengers = no_passengers();
}
