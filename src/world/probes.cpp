/*
 * Moves each probe slot of the command craft between loaded, launched and empty, with the slot
 * array in the craft record and the player record's slot states as the shared data. probe_update
 * loads a slot from the player record, probe_launch puts a missile object in it, and
 * probe_detached refills and clears it once that object goes. Reports and detection bonuses read
 * the same slots through one common test. The health functions copy between the player record and
 * the craft record around a save.
 */
#include "world/probes.h"

#include <string>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/damage.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/target_list.h"

namespace {

FleetCraftRecord& command_ship() { return fleet_craft(kSlotCommandCraft); }

// The probe pointer is part of the test, so callers may read s.probe->region once this returns
// true. A loaded slot in state 1 does not report.
bool reporting(const ProbeSlot& s) { return (s.state == 2 || s.state == 3) && s.silent == 0 && s.probe; }

// The key serves twice: as the text lookup and, with .WAV added, as the voice file, so ZQV82JNO
// plays ZQV82JNO.WAV.
void post_keyed(int speaker, const char* key, int32_t ms, int priority) {
    const std::string voice = std::string(key) + ".WAV";
    crew_message_post(speaker, text_lookup(key), voice.c_str(), nullptr, ms, 15, priority);
}

}  // namespace

int probe_item_range(int32_t item) { return item == 196 ? 8 : item == 197 ? 6 : item == 198 ? 4 : 0; }
int probe_item_bonus(int32_t item) { return item == 196 ? 100 : item == 197 ? 75 : item == 198 ? 50 : 0; }
int probe_range(const ProbeSlot& slot) { return probe_item_range(slot.item); }

void probe_slot_reset(ProbeSlot& slot) { slot = ProbeSlot{}; }

// Every check that can refuse the launch comes before the slot is written, so a failed launch
// leaves the slot as it was. slot.item is not set here; it keeps what probe_update stored, and the
// bonus and range are worked out from it.
void probe_launch(int i) {
    if (i < 0 || i >= kProbeSlots) return;
    FleetCraftRecord& cc = command_ship();
    if (cc.anomaly) return;  // travelling through a rift
    if (!power_ensure(&fleet_craft(kSlotCommandCraft), 5, 2)) {
        post_keyed(3, "ZQV83KCM", 1000, 4);
        return;
    }
    // Without a player record the item counts as none, which ends the launch on the next line.
    const int32_t item = gamer ? gamer->GetProbeSlot(i) : kProbeItemNone;
    if (item == kProbeItemNone || item == 9998) return;
    const int kind = item_table_index(item);
    if (kind < 0) return;
    RegionObject* made = cc.region ? dynamic_create(cc.region, kCreateMissile, 0, nullptr, &cc, kind, "") : nullptr;
    DynamicObject* probe = made ? made->as_dynamic() : nullptr;
    if (!probe) return;
    ProbeSlot& slot = cc.probe_slots[static_cast<size_t>(i)];
    slot.probe = probe;
    slot.number = i;
    slot.state = 2;
    slot.silent = 0;
    slot.launch_time = Clock.game_minutes;
    slot.spare = 0;
    probe->region = cc.region;
    probe->order_target_set(nullptr);
    probe->order = kOrderPatrol;
    if (gamer) gamer->MarkProbeLaunched(i);
    post_keyed(4, "ZQV82JNO", 500, 0);
}

void probe_report(RegionRecord* region, const char* text) {
    FleetCraftRecord& cc = command_ship();
    if (!region || cc.deployed != 1) return;
    // Returns at the first match, so several probes in one region still give a single message.
    for (const ProbeSlot& s : cc.probe_slots)
        if (reporting(s) && s.probe->region == region) {
            crew_message_post(0, text, nullptr, nullptr, 500, 15, 0);
            return;
        }
}

int region_detection_bonus(RegionRecord* region) {
    if (!region) return 0;
    // A stamp of 0 means not yet summed, so a region without a bonus is summed again on each call.
    // A nonzero stamp is returned as it stands, even if probes have since come or gone or the
    // craft is no longer deployed.
    if (region->list_stamp != 0) return region->list_stamp;
    FleetCraftRecord& cc = command_ship();
    if (cc.deployed != 1) return 0;
    int sum = 0;
    // Bonuses add up: reporting probes of items 196 and 198 in one region give 100 + 50 = 150.
    for (const ProbeSlot& s : cc.probe_slots)
        if (reporting(s) && s.probe->region == region) sum += probe_item_bonus(s.item);
    region->list_stamp = sum;
    return sum;
}

void probe_update() {
    if (!gamer || !PlayerCraft) return;
    FleetCraftRecord& cc = command_ship();
    for (int i = 0; i < kProbeSlots; ++i) {
        ProbeSlot& slot = cc.probe_slots[static_cast<size_t>(i)];
        const int status = gamer->ProbeSlotState[static_cast<size_t>(i)];
        const int32_t item = gamer->GetProbeSlot(i);
        if (i == 0) {
            game_log_printf("probe 0 status is %d\n", status);
            game_log_printf("probe 0 itm is %d\n", item);
        }
        if (item == kProbeItemNone && slot.probe) dynamic_destroy(slot.probe, nullptr, 1);
        // Status 10 marks a launched probe, whose slot must keep its object and state; any other
        // status rebuilds the slot below.
        if (status == 10) continue;
        if (slot.probe) dynamic_destroy(slot.probe, nullptr, 1);
        probe_slot_reset(slot);
        slot.number = i;
        slot.item = item;
        if (item != kProbeItemNone) slot.state = 1;
    }
}

namespace {
constexpr int16_t kProbeLaunched = 10;
bool probe_launched(int i) { return gamer->ProbeSlotState[static_cast<size_t>(i)] == kProbeLaunched; }
}  // namespace

void probe_health_store(FleetCraftRecord& cc) {
    if (!gamer) return;
    for (int i = 0; i < kProbeSlots; ++i)
        cc.probe_health[static_cast<size_t>(i)] = probe_launched(i) ? gamer->ProbeHealth[static_cast<size_t>(i)] : 0;
}

void probe_health_restore(const FleetCraftRecord& cc) {
    if (!gamer) return;
    for (int i = 0; i < kProbeSlots; ++i) {
        if (!probe_launched(i)) continue;
        // A stored 0 or 130 comes back as 100, while 15 stays 15.
        const uint8_t health = cc.probe_health[static_cast<size_t>(i)];
        gamer->ProbeHealth[static_cast<size_t>(i)] = health >= 1 && health <= 100 ? health : 100;
    }
}

void probe_slot_reload(int i) {
    if (gamer) gamer->ReloadProbeSlot(i);
    game_log_printf("probe slot %d reload\n", i);
}

int probe_slot_of(const RegionObject* obj) {
    // Empty slots hold a null probe, so a null obj would otherwise match the first of them.
    if (!obj) return -1;
    FleetCraftRecord& cc = command_ship();
    for (int i = 0; i < kProbeSlots; ++i)
        if (cc.probe_slots[static_cast<size_t>(i)].probe == obj) return i;
    return -1;
}

bool probe_entry_for(const DynamicObject* obj) { return probe_slot_of(obj) >= 0; }

void probe_detached(const RegionObject* obj) {
    // The index is found first because the reset below clears the pointer that the search
    // compares.
    const int i = probe_slot_of(obj);
    if (i < 0) return;
    probe_slot_reload(i);
    game_log_printf("Probe in slot %d detached\n", i);
    probe_slot_reset(command_ship().probe_slots[static_cast<size_t>(i)]);
}
