// The 67 fleet craft records of the player's fleet, one per craft slot (0 the command ship,
// 1-16 fighters, 17-32 shuttles, 33-48 ground vehicles, 49-65 teams and the rest, 66 the player's
// own person). Each record is the craft's DynamicObject followed by the craft's own fields. The
// records live for the whole run and are never freed by the region code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/types.h"
#include "world/dynamic.h"

// A weapon station's lock on a target.
struct WeaponLock {
    RegionObject* target = nullptr;
    int32_t time = 0;  // ms the lock has been held
};

constexpr int kCommandShipWeaponLocks = 9;

struct FleetCraftRecord : DynamicObject {
    uint8_t in_service = 0;  // 0 aboard, 1 in space, 2 abandoned, 3 lost, 4 stolen, 5 stolen and gone
    // Kind bytes: exactly one is set, by slot.
    uint8_t is_command_ship = 0, is_fighter = 0, is_shuttle = 0, is_vehicle = 0, is_team = 0, is_person = 0;
    std::vector<WeaponLock> weapon_locks;  // 9 for the command ship, 1 otherwise
    uint8_t defaults[3] = {};              // 1 for every slot but the command ship
    int32_t counters[4] = {};
    int32_t control_word = 0;
    int16_t control_short = 0;
    RegionObject* selected_target = nullptr;
    int16_t field_level = 0;          // starts at the craft's maximum shield points
    int32_t speed_limit = 0;
    int32_t fuel = 0;
    uint8_t docked = 0;               // 0 free, 1 on the ground, 2 in space
    uint8_t launch_flags = 0;         // the two low bits: launched by the restart
    uint8_t reactor_running = 0;
    uint8_t engines_running = 0;
    uint8_t thrust_input = 0;         // forward or reverse thrust asked for this frame
    uint8_t turret_aim = 0;           // the command ship's guns follow aim_rotation
    Placement aim_rotation;
    std::array<uint8_t, 8> turret_rate{100, 100, 100, 100, 100, 100, 100, 100};  // per cent
    uint8_t pta_level = 0;            // the point-defence level chosen in the menus
    std::string group_name;           // the player's group, copied at set-up
    std::string hud_picture;          // "FLO.BMP", "SCORPION.BMP"
    std::string label;                // "COMMAND CRAFT", "FC", "SC", "OC"
    std::vector<int16_t> order_buffer;
};

// The record of a slot (0..66).
FleetCraftRecord& fleet_craft(int slot);
// The record whose object is obj, or null when obj is not a fleet craft record.
FleetCraftRecord* fleet_craft_of(const RegionObject* obj);
// Sets up every record for the start of the run: slot numbers, kind bytes, weapon locks,
// counters cleared, out of service, no region.
void fleet_craft_records_init();
