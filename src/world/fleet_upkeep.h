// The per-frame systems upkeep of the player's fleet craft: an energy pool, a shield charge and
// a weapon charge kept from the condition of the craft's ship systems, the pool shared among
// five energy consumers (0 the reactor, 1 weapons, 2 shields, 3 and 4 the engines), shield in
// step with the shield charge, and the identification of the craft's selected target.
//
// Units: the pool 0..32767, the shield charge 0..50000, the weapon charge 0..30000; times in ms;
// identification progress up to 0x800000, then INT_MAX (identified).
#pragma once

#include <cstdint>

#include "core/types.h"

struct FleetCraftRecord;
struct DynamicObject;
struct RegionObject;

// The upkeep of one record (nothing unless it is in service: status 1 or 5).
void fleet_craft_upkeep(FleetCraftRecord& craft);
// Adds b to consumer i's demand, scaled by 256 / its weight and, with a time scale s, by the
// frame time / s (rounded up). Nothing for b below 1 or a weight of 0.
void energy_demand_add(FleetCraftRecord& craft, int consumer, int32_t amount);
// Shares the pool among the consumers' demands: each in full when the pool holds them all,
// else every consumer the same fraction (weighted) and the pool empties. Demands are cleared.
void energy_share(FleetCraftRecord& craft);
// Scanning craft C raises the identification of target T by amount a (the officer flag lets it
// scan cloaked targets).
void identify_progress(DynamicObject& target, const DynamicObject& scanner, int32_t amount, bool officer);

// The unit direction toward the sun in the world: the sky drawing (hud/horizon.cpp) sets it every
// frame from the region's star.
extern Vector3d sun_direction;
