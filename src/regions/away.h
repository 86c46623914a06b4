// What the player's shuttles put down on planet surfaces and pick up again: their ground
// vehicles (ATVs) and cargo drones, the crew moves between a shuttle and the vehicle it carries,
// away teams put down from a craft's passenger list, and the command craft's transporter, which
// beams a waiting party and the cargo hold down to a site and beams the people there back up.
// Only shuttles 0..3 (craft slots 17..20) carry a vehicle or a drone; there are four of each.
// Every answer reaches the player as a crew message; a refusal changes nothing.
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;
struct FleetCraftRecord;
struct RegionRecord;

inline constexpr int kCarrierShuttles = 4;  // shuttles 0..3 carry vehicles and drones
inline constexpr int kDroneCount = 4;
inline constexpr int kTransporterParty = 10;  // people beamed down at once, at most

// ---- Ground vehicles ----
// The shuttle puts its vehicle down on the surface (refused in space or without a ready one).
void atv_deploy(DynamicObject* shuttle);
// Vehicle v (0..3): a ready one leaves the player's shuttle that carries it; a deployed one is
// sent to recover the player's target, else drives back into the player's shuttle.
void atv_launch_from_shuttle(int v);
// The vehicle drives into the shuttle.
void atv_return_to_shuttle(DynamicObject* vehicle, DynamicObject* shuttle);
// Takes vehicle v (-1: the first of the fleet out in the shuttle's region) aboard the shuttle.
void atv_retrieve(DynamicObject* shuttle, int v);

// ---- Drones (the deployed ones are the command craft's FleetCraftRecord::drones) ----
// The shuttle puts down the drone it carries (a new "MDRONE.3D" object that holds its place).
void drone_deploy(DynamicObject* shuttle);
// Takes drone d (-1: the first deployed drone in the shuttle's region) aboard the shuttle.
void drone_retrieve(DynamicObject* shuttle, int d);
// The cargo of the shuttle's drone moves into the shuttle unit by unit while it fits.
void drone_cargo_unload(DynamicObject* shuttle);
// 1 when the shuttle carries a drone that holds anything, else 0.
int drone_has_cargo(const DynamicObject* shuttle);

// ---- Crew ----
// Member c moves from the shuttle into the vehicle it carries / back into the shuttle.
void shuttle_crew_to_atv(DynamicObject* shuttle, int crew_index);
void atv_crew_to_shuttle(DynamicObject* shuttle, int crew_index);
// The people of the craft's passenger list stand on the surface beside it as team t (a queue
// number 49..57 of the team map): the first leads, the others escort him.
void team_disembark(int team, FleetCraftRecord* craft);

// ---- Transporter ----
// The waiting party (duty 841, task 5; at most ten) and whatever left the cargo hold go down to
// site in region; returns the last person object made (null when none).
DynamicObject* transporter_beam_down(RegionRecord* region, const Vector3d& site);
// The people of the region who wait to go up (or any not left there) beam up.
void transporter_beam_up(RegionRecord* region);
