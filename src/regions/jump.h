// Hyperspace jumps: through a jump structure (gate 4, flux field 5, wormhole 6), to a named
// region by the command craft's hyperspace drive, or into "nulspace" for a craft that strays
// too far. The proximity watch of the player's craft announces structures, starts jumps through
// armed gates and the planet entry and exit sequences; the orbit request and its completion.
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;
struct RegionObject;
struct RegionRecord;
struct StaticStructure;

// Structure kinds beyond the gates and wormholes of regions/region.h.
constexpr int16_t kStructureMoon = 2;
constexpr int16_t kStructureFluxField = 5;
constexpr int16_t kStructureBlackHole = 7;
constexpr int16_t kStructureIgnored = 11;
// Beyond this distance from its region's origin a craft is lost in "nulspace".
constexpr double kStrayDistance = 53687091200.0;
// The hyperspace drive item of the player record's stock.
constexpr int kItemHyperspaceDrive = 376;

// Moves obj through structure s (null: to the region named, or "nulspace" when the name is
// null too); for the player's craft continues a planned route and says where it arrived.
void jump_perform(DynamicObject* obj, StaticStructure* s, const char* region_name);
// Where an object jumping into region arrives: beside structure i (a random one when i lies
// outside the table), or at the origin looking along +X in a region without structures.
void jump_arrival_point(RegionObject& obj, RegionRecord* region, int i, Vector3d& position, Vector3d& look);
// Once a frame for the player's craft, outside transition sequences.
void proximity_watch();
// The flight loop counts the proximity message cooldown down by the frame time.
void proximity_cooldown_tick(int32_t dt);
int32_t proximity_cooldown();
// The pull of a wormhole within its middle radius, added to the steering input.
int32_t wormhole_pull();
// The player's hyperspace-drive command with its crew checks.
void hsd_jump_command();
// Debug key: jumps through the selected target's structure at once (game log open only).
void debug_jump();
// Puts the player's craft into orbit around its selected planet, or takes it out of orbit.
void orbit_request();
// ENTER ORBIT arrived for a fighter or the command craft.
void orbit_reached(DynamicObject& obj);
// The hyperspace nav point name of the player record ("" when none).
const char* hsd_nav_point();
// The structure of region whose object is obj, or null.
StaticStructure* structure_of_object(RegionRecord* region, const RegionObject* obj);
