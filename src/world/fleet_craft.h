// The player's fleet: one FleetCraftRecord per craft slot (0 the command craft, 1-16 fighters,
// 17-32 shuttles, 33-48 ground vehicles, 49-65 teams and the rest, 66 the player's own person).
// Each record is the craft's DynamicObject followed by the craft's own fields; the object's
// craft_slot equals the record's index. Only the craft fields that the object update and the
// motion code read are named here; the rest belong to the fleet code.
#pragma once

#include <array>
#include <cstdint>

#include "shell/types.h"
#include "world/dynamic.h"

struct FleetCraftRecord : DynamicObject {
    uint8_t in_service = 0;              // 0 aboard, 1 in space, 2 abandoned, 3 lost, 4 stolen, 5 left
    RegionObject* selected_target = nullptr;  // chosen with the target keys
    uint8_t target_trail = 0;            // lay flight-path trail markers behind the selected target
    Vector3d autopilot_destination;
    uint8_t sequence_autopilot = 0;      // a transition sequence flies the craft
    uint8_t autopilot_bits = 0;          // bit 0 autopilot engaged, bit 1 computer pilot reviews
    uint8_t pta_flag = 0;                // point-defence turrets engaged
    uint8_t pta_setting[2] = {};
    uint8_t look_around = 0;             // the cockpit looks elsewhere than forward
    uint8_t missile_lock_warnings = 0;   // locks held on this craft in this frame
    uint8_t hud_flags = 0;               // 0x20: a cloak shimmer was seen
    uint8_t hud_panels[3] = {};
    uint8_t flight_assist = 0;           // the player's flight-assist switch
    uint8_t landing_bits = 0;            // bit 1: airborne (landing gear up)
    int32_t shield_charge = 0;
    int16_t shield_setting = 0;
};

constexpr uint8_t kAutopilotEngaged = 0x01;
constexpr uint8_t kAutopilotReviews = 0x02;
constexpr uint8_t kHudCloakShimmer = 0x20;
constexpr uint8_t kLandingAirborne = 0x02;

// The 67 records (static storage; their objects are never freed by the region purge).
std::array<FleetCraftRecord, kFleetCraftCount>& fleet_craft_records();
// The fleet record an object is (a DynamicObject with a craft slot 0..66 held in a
// FleetCraftRecord), else null.
FleetCraftRecord* fleet_record(RegionObject* obj);
const FleetCraftRecord* fleet_record(const RegionObject* obj);
