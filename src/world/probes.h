// The command ship's ten probe slots: launching probes, their reports of what happens in the
// regions they watch, the detection bonus they give those regions, and the upkeep that keeps the
// slots in step with the player record.
#pragma once

#include <cstdint>

struct DynamicObject;
struct FleetCraftRecord;
struct RegionObject;
struct RegionRecord;
struct ProbeSlot;

// Range in jumps and detection bonus of a probe item (196: 8 and 100, 197: 6 and 75, 198: 4 and
// 50, anything else 0).
int probe_item_range(int32_t item);
int probe_item_bonus(int32_t item);
int probe_range(const ProbeSlot& slot);
// Empty slot: no probe, item 9999, every other field 0.
void probe_slot_reset(ProbeSlot& slot);
// Launches the probe of slot i from the command ship.
void probe_launch(int i);
// Posts text as a crew message when a reporting probe (navigating or in orbit, not silent)
// watches region and the command ship is deployed; nothing otherwise.
void probe_report(RegionRecord* region, const char* text);
// Sum of the bonuses of the reporting probes in region, cached in its list_stamp.
int region_detection_bonus(RegionRecord* region);
// Brings the slots in step with the player record (restart, return from the management screens).
void probe_update();
// The slot (0..9) whose launched probe is obj, or -1.
int probe_slot_of(const RegionObject* obj);
// Whether obj is one of the command ship's launched probes.
bool probe_entry_for(const DynamicObject* obj);
// obj leaves the world: its slot is refilled from the player record and reset.
void probe_detached(const RegionObject* obj);
// The player record refills slot i from the ship's stock after its probe left the world.
void probe_slot_reload(int i);
// The flight save keeps each launched probe's health (PlayerRecord::ProbeHealth, 15..100) in the
// command craft record's probe_health bytes (a slot's spare word is its jump count):
// probe_health_store fills them before the record is written (0 for a slot without a launched
// probe), probe_health_restore takes them back after it is read for the slots whose probe the
// player record has launched (status 10). A byte outside 1..100 (an older save's 0) reads as full
// health, 100. Nothing without a player record.
void probe_health_store(FleetCraftRecord& command_craft);
void probe_health_restore(const FleetCraftRecord& command_craft);
