// Stand-ins for services that damage, destruction, cloaking and probes call (see
// damage_pending.h). Each names the code that replaces it.
#include "world/damage_pending.h"

#include <algorithm>
#include <array>
#include <strings.h>

#include "core/game_log.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"
#include "world/objects.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/steering_pending.h"

namespace {

constexpr int kSystemsPerCraft = 65;
std::array<std::array<int16_t, kSystemsPerCraft>, kFleetCraftCount>& system_levels() {
    static std::array<std::array<int16_t, kSystemsPerCraft>, kFleetCraftCount> levels = [] {
        std::array<std::array<int16_t, kSystemsPerCraft>, kFleetCraftCount> l{};
        for (auto& craft : l) craft.fill(100);
        return l;
    }();
    return levels;
}

std::array<int16_t, kProbeSlots> g_probe_health = [] {
    std::array<int16_t, kProbeSlots> h{};
    h.fill(255);
    return h;
}();

bool valid_slot(int slot) { return slot >= 0 && slot < kFleetCraftCount; }

}  // namespace

// ---- stand-in until the fleet craft's system records land: the systems of the fleet craft and
// the probe entries are kept here ----

int fleet_system_level(int slot, int system) {
    if (!valid_slot(slot) || system < 0 || system >= kSystemsPerCraft) return 0;
    return system_levels()[static_cast<size_t>(slot)][static_cast<size_t>(system)];
}

void fleet_system_damage(int slot, int system, int amount) {
    if (!valid_slot(slot) || system < 0 || system >= kSystemsPerCraft) return;
    int16_t& level = system_levels()[static_cast<size_t>(slot)][static_cast<size_t>(system)];
    level = static_cast<int16_t>(std::max(0, level - amount));
    game_log_above(1, "craft %d system %d damaged by %d to %d\n", slot, system, amount, level);
}

// The second critical system of small craft is their flight control: system 0.
int fleet_critical_system_level(int slot) { return fleet_system_level(slot, 0); }

bool fleet_system_fitted(int slot, int system) {
    if (slot == kSlotCommandCraft && gamer)
        if (const AssetClass* c = gamer->GetAssetClass()) return c->HasSystem(system);
    return true;
}

void fleet_systems_restore() {
    for (auto& craft : system_levels()) craft.fill(100);
    g_probe_health.fill(255);
}

// The crew's ability follows the craft's hull condition until the crew stations land.
int object_crew_ability(const DynamicObject* craft) {
    if (!craft) return 0;
    const int hull_system = craft->IsCommandCraft()     ? 63
                            : craft->IsFighterSlot()    ? 15
                            : craft->IsShuttleSlot()    ? 11
                            : craft->IsVehicleSlot()    ? 13
                                                        : -1;
    return hull_system < 0 ? craft->integrity : fleet_system_level(craft->craft_slot, hull_system);
}

void player_probe_damage(int slot, int amount) {
    if (slot < 0 || slot >= kProbeSlots) return;
    int16_t& h = g_probe_health[static_cast<size_t>(slot)];
    h = static_cast<int16_t>(std::max(0, h - std::clamp(amount, 0, 255)));
    game_log_printf("probe %d damaged by %d\n", slot, amount);
}

int player_probe_state(int slot) {
    if (slot < 0 || slot >= kProbeSlots) return 0;
    return g_probe_health[static_cast<size_t>(slot)] == 0 ? 3 : 2;
}

// The slot is refilled from the ship's stock by the player record; its health entry starts over.
void player_probe_reload(int slot) {
    if (slot < 0 || slot >= kProbeSlots) return;
    g_probe_health[static_cast<size_t>(slot)] = 255;
    if (gamer) gamer->ReloadProbeSlot(slot);
    game_log_printf("probe slot %d reload\n", slot);
}


