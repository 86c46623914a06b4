// Computer pilots and carriers: the review every computer-flown object makes of its situation
// (contact list, threat announcements, picking and dropping targets, breaking off, fleeing,
// handing a wing to a successor), the carriers' bays (launches against threats and to search, the
// tugs sent to craft in trouble, rescue and departure behaviours), stores lists and their merge
// table, cargo pods, and the three parts of a resupply. The review itself is
// DynamicObject::ai_update (world/dynamic.h); the per-object update calls it when the object's
// retarget time runs out.
#pragma once

#include <array>
#include <cstdint>

struct DynamicObject;
struct RegionObject;

// The diagnostic menu's object-tracking switch: while set, reviews make no hostile scan.
extern uint8_t DisableObjectTracking;

// ---- Targets ----
// Search flags of target_find_nearest.
constexpr int kFindTargetsReference = 2;  // only objects whose order target is the reference
constexpr int kFindTargetsSearcher = 4;   // only objects whose order target is the searcher
// The nearest enemy of obj measured from reference that obj's order admits; range 0 means no
// limit. Null when none qualifies.
DynamicObject* target_find_nearest(DynamicObject& obj, RegionObject* reference, float range, int flags);
// Rebuilds the contact list, announces new threats, lets a carrier launch against them, then runs
// the object's sensor search.
void hostiles_scan(DynamicObject& obj);
// A random static structure of the object's region: of kind 1..3 when allow_bodies, 4..6 when
// allow_gates; null on a planet surface, without structures or after 10 misses.
RegionObject* refuge_pick(DynamicObject& obj, bool allow_gates, bool allow_bodies);
// Every object launched by script id, in every live region, breaks off.
void wing_target_break(int script_id);
// Every object in every live region that carries the fleet-command mark returns to base, each
// named in the game log.
void fleet_command_recall();

// ---- Bays and launches ----
// Launches up to count craft of the carrier's ready bays (type code and kind 0 = any), against
// target or, without one, to search. The leading craft, or null (see dyn_ai.cpp for the rules).
DynamicObject* fighters_launch(DynamicObject& carrier, RegionObject* target, int type_code, int kind, int count);
// Wanted numbers by type code, served in this order.
constexpr std::array<int, 8> kLaunchMixTypes = {9, 18, 19, 22, 23, 24, 21, 20};
void fighters_launch_mix(DynamicObject& carrier, RegionObject* target, const std::array<int, 8>& wanted);
// Sends a tug to every launched craft of the carrier in trouble that nobody tows yet.
void tug_dispatch(DynamicObject& carrier);
// Tows a disabled object of the region to a friendly station, else returns to base.
void rescue_disabled(DynamicObject& obj);
// Leaves the region through a random body (or flees when it has none).
void depart_via_structure(DynamicObject& obj);

// ---- Stores ----
constexpr int kStoreKinds = 403;
constexpr int16_t kStoreCountMax = 32767;
// The merge table of stores lists: one count per item kind.
std::array<int16_t, kStoreKinds>& stores_scratch();
void stores_scratch_clear();
// Counts from..to (to lowered to 402) become 0; nothing when from is negative or above to.
void stores_scratch_clear_range(int from, int to);
// Adds the object's stores (and a fleet craft's player-record load) to the table; counts
// saturate at 32767.
void stores_add_to_scratch(const DynamicObject& obj);
// The object's stores become the table's nonzero counts in item order; more than 255 kinds keep
// the first 255 and the loss is logged.
void stores_from_scratch(DynamicObject& obj);
// A shuttle's load is dropped as a cargo pod (the load stays aboard when no pod can be made).
DynamicObject* cargo_drop(DynamicObject& shuttle);
// The collector takes what it may of the pod's stores.
void cargo_take_from(DynamicObject& collector, DynamicObject* pod);

// ---- Cargo field (the debug keys) ----
// 14 cargo pods of the "CARGO1.3D" kind round the player's craft; nothing without that kind.
void cargo_field_spawn();
// Every object of the player's region of the 13 kinds from the CARGO1.3D kind on vanishes.
void cargo_field_remove();
