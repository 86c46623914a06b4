// Crew stations and command authority: who mans which craft, whether the player holds Fleet
// Command & Control, the power check that raises a consumer on demand, the readiness tests of
// the command craft's special hardware, the special-weapon deployment and the condition figures.
// The flight loop runs fleet_command_toggle and crew_stations_update every frame. The tests the
// world floor calls (officers_can_act, jump_officers_ready, turret_rate, object_crew_skill,
// guns/missiles_release_allowed, power_ensure) are declared in world/info_services.h.
#pragma once

#include <array>

#include "world/info_services.h"

// Power consumers (their names key the asset class's POWER list).
enum PowerConsumer : int {
    kPowerSolar, kPowerMainLife, kPowerAuxLife, kPowerEngine, kPowerTactical, kPowerComms, kPowerNavigation,
    kPowerWeapons, kPowerShieldControl, kPowerIonDisruptor, kPowerTurretPrimary, kPowerTurretSecondary,
    kPowerTurretAuxiliary, kPowerCloak, kPowerLaunchControl, kPowerCharging, kPowerTransporter, kPowerTractor,
    kPowerCloning
};

// The crew index of each officer on station (the officer classes number their posts otherwise,
// player/crew_classes.h); 0 is the player's own person.
enum OfficerCrewIndex : int {
    kCrewAlterEgo = 0, kCrewChiefEngineer = 1, kCrewFlightOfficer = 2, kCrewCommsOfficer = 3,
    kCrewNavigationOfficer = 4, kCrewResearchEngineer = 7, kCrewTacticalOfficer = 8
};
constexpr int kDutyOnStation = 744;

// Living crew both assigned to and aboard craft slot s (1..48); entry 0 counts the living
// members assigned to no craft. Rebuilt every frame by crew_stations_update.
extern std::array<int, 49> CraftCrewCount;
// 0 the player does not hold Fleet Command & Control, 1 holds it, 2 holds it unconditionally
// (the game log is open).
extern int FleetCommand;
// Why Fleet Command is not held: up to 20 texts, null-terminated; rebuilt every frame.
extern std::array<const char*, 21> FleetCommandReasons;

// Every frame: FleetCommand and its reasons; a change is announced once by a crew message and
// marks the target list for rebuilding.
void fleet_command_toggle();
// Every frame: CraftCrewCount.
void crew_stations_update();
// The crew-ready tests (fighter_crew_ready, shuttle_crew_ready, other_craft_crew_ready,
// craft_slot_crew_ready) are declared in world/info_services.h.

// Power consumer 0..18 of the player's craft served at level or above (power_ensure of it).
bool power_ensure(int consumer, int level);
// The cockpit displays' power check: the command craft serves the consumer at the level
// (power_ensure, moving spare power to it); any other craft passes while it has unlimited power or
// energy left in its reserve. False without a craft.
bool stores_consume(const FleetCraftRecord* craft, int consumer, int level);

// Readiness of the command craft's hardware. Each gives way above log level 1 (hsd, anomaly
// jump, ion disruptor; officers_can_act for the player's craft only); the launcher tests never.
bool system20_fitted();
// The craft is the command craft and the player's asset class lists its cloaking device (20).
bool cloak_device_usable(const DynamicObject* craft);
bool pod_launch_available(const DynamicObject* obj);
bool missile_launch_available(const DynamicObject* obj);
bool hsd_ready(const DynamicObject* obj);
bool anomaly_jump_ready(const DynamicObject* obj);
bool ion_disruptor_ready(const DynamicObject* obj);

// Deploys the special weapon from the command craft; a refusal is posted as a crew message
// (speaker 0) and gives false.
bool special_weapon_deploy(const DynamicObject* obj);

// Condition figures, 0..100.
int object_systems_condition(const DynamicObject* obj);
int object_weapons_condition(const DynamicObject* obj);
// object_weapons_ready: world/info_services.h.
// The charge the craft's ion disruptor needs at its level, (level + 10) x 1500, once its weapon
// charge has reached it while weapon systems are powered at level 5; else 0 (also at level 0).
int weapon_charge_ready(const DynamicObject* obj);
// Turret efficiency of shot number n of the command craft.
int turret_efficiency(int shot);
// Hyperspace jump bonus in per cent from the two loadout choices; 0 while a drive system is
// below condition 20.
int score_bonus_table();
