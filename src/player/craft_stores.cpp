// Craft stores and weapon slots.
#include "player/craft_stores.h"

#include <strings.h>

#include <string>

#include "core/flight_state.h"
#include "player/crew_access.h"
#include "player/player.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

int32_t special_weapon_slot = -1;

namespace {

bool is_command(const FleetCraftRecord* c) { return c && c->craft_slot == kSlotCommandCraft; }
bool has_ten_places(const FleetCraftRecord* c) { return c && (c->IsFighterSlot() || c->IsVehicleSlot()); }

// The store place a weapon slot names; negative for none.
int slot_place(const FleetCraftRecord* craft, int slot) {
    if (!craft || slot < 0 || slot >= static_cast<int>(craft->weapon_locks.size())) return -1;
    return craft->weapon_locks[static_cast<size_t>(slot)].slot;
}

bool in_stock(int item) { return gamer && gamer->Stock[static_cast<size_t>(item)] > 0; }

struct LaunchModel {
    int item;
    const char* model;
    int kind;  // cached object kind; -1 until looked up
};
// Not const, because item_table_index keeps each found kind in its entry. Items 196 to 198 share
// one model name and so lead to the same kind.
LaunchModel kLaunchModels[] = {
    {257, "CLUSTER.3D", -1},   {258, "MAGELLAN.3D", -1},  {259, "MARINER.3D", -1},   {262, "WARRIOR.3D", -1},
    {260, "PILGRIM.3D", -1},   {261, "SEEKER.3D", -1},    {277, "VAGRANT.3D", -1},   {271, "PERSEUS.3D", -1},
    {272, "QUESTOR.3D", -1},   {275, "STARFLASH.3D", -1}, {276, "STARSEEKER.3D", -1}, {270, "FIRESTAR.3D", -1},
    {274, "STARCHILD.3D", -1}, {273, "RALIX.3D", -1},     {269, "ANALOG.3D", -1},    {268, "SPYDER.3D", -1},
    {266, "LYNX.3D", -1},      {267, "MAVERICK.3D", -1},  {264, "HARPOON.3D", -1},   {263, "GAINER.3D", -1},
    {265, "HYPERDYNE.3D", -1}, {280, "STALLION.3D", -1},  {282, "TANIX.3D", -1},     {278, "BUGNOR.3D", -1},
    {279, "SKYFLASH.3D", -1},  {281, "SUNBEAM.3D", -1},   {379, "RANDOM.3D", -1},    {283, "RADIX.3D", -1},
    {284, "CRAB.3D", -1},      {285, "LEECH.3D", -1},     {196, "PROBE.3D", -1},     {197, "PROBE.3D", -1},
    {198, "PROBE.3D", -1},
};

}  // namespace

int item_table_index(int item) {
    for (LaunchModel& m : kLaunchModels) {
        if (m.item != item) continue;
        const auto& kinds = object_kind_names();
        // The cache holds while the loaded table still names the model at that kind.
        const bool cached = m.kind >= 0 && m.kind < static_cast<int>(kinds.size()) &&
                            strcasecmp(kinds[static_cast<size_t>(m.kind)].model_file.c_str(), m.model) == 0;
        // An item whose kind is cached as 40 is searched for again only when entry 40 of the table
        // no longer names its model; a negative kind never counts as cached.
        if (!cached) m.kind = objects_find_model(m.model);
        return m.kind;
    }
    return -1;
}

// On the command craft places 0 to 19 are weapon pods and 20 to 29 mine slots, so place 23 reads
// MineSlot[3]; fighter and vehicle slots have places 0 to 9. -1 stands for no such place, and
// hardpoint_item turns it into kStoreEmpty for callers that need no difference.
int store_item(const FleetCraftRecord* craft, int place) {
    if (place < 0) return -1;
    if (is_command(craft)) {
        if (!gamer || place >= 30) return -1;
        return place < 20 ? gamer->WeaponPodSlot[static_cast<size_t>(place)] : gamer->MineSlot[static_cast<size_t>(place - 20)];
    }
    if (has_ten_places(craft) && place < 10) return craft_store_place(craft->craft_slot, place);
    return -1;
}

int same_store_count(const FleetCraftRecord* craft, int item) {
    if (!has_ten_places(craft)) return 0;
    int n = 0;
    for (int p = 0; p < 10; ++p) n += craft_store_place(craft->craft_slot, p) == item;
    return n;
}

int hardpoint_item(const FleetCraftRecord* craft, int place) {
    const int item = store_item(craft, place);
    return item == -1 ? kStoreEmpty : item;
}

int weapon_slot_item(const FleetCraftRecord* craft, int slot) {
    const int place = slot_place(craft, slot);
    return place < 0 ? kStoreEmpty : hardpoint_item(craft, place);
}

// The answer follows from the place alone and not from what is loaded there: an empty pod place of
// the command craft still gives 4.
int weapon_slot_kind(const FleetCraftRecord* craft, int slot) {
    const int place = slot_place(craft, slot);
    if (place < 0) return 0;
    if (is_command(craft)) return place < 20 ? 4 : place < 30 ? 8 : 0;
    return place < 10 ? 4 : 0;
}

void weapon_slot_reload(FleetCraftRecord* craft, int slot) {
    const int place = slot_place(craft, slot);
    if (place < 0) return;
    if (is_command(craft)) {
        // Without a gamer both tests fail, so place 5 cannot fall through to ReloadMineSlot with
        // -15; place 25 reloads mine slot 5.
        if (place < 20 && gamer) gamer->ReloadWeaponPod(place);
        else if (place < 30 && gamer) gamer->ReloadMineSlot(place - 20);
    } else if (has_ten_places(craft) && place < 10) {
        craft_store_place_set(craft->craft_slot, place, kStoreEmpty);  // no reload in flight
    }
}

int player_store_id(int n) {
    if (!gamer || n < 0 || n >= 20) return kStoreEmpty;
    return gamer->WeaponPodSlot[static_cast<size_t>(n)];
}

int special_weapon_item(int place) {
    // This place is backed by the stock and not by a pod: items 379 and 380 must both be there,
    // and 379 stands for the pair.
    if (place == kSpecialWeaponPlace) return in_stock(379) && in_stock(380) ? 379 : kStoreEmpty;
    return player_store_id(place);
}

int32_t special_weapon_arming_ms(int item) {
    const ObjectData* d = object_kind_entry(item_table_index(item));
    return d ? d->arming_time : 0;
}

float special_weapon_blast_radius(int item) {
    const ObjectData* d = object_kind_entry(item_table_index(item));
    return d ? d->blast_radius : 0.0f;
}

bool special_weapon_loaded(int place) {
    const uint16_t f = object_kind_flags(item_table_index(special_weapon_item(place)));
    // Both bits are needed: flags 0x1400 count as loaded, 0x0400 alone does not.
    return (f & 0x400) && (f & 0x1000);
}

// On the command craft a pod holding a special weapon counts as empty, and a check argument of 0
// skips its group, so with both at 0 the answer is true. Other craft ignore the two arguments, and
// a null craft or one without places counts as empty.
bool object_stores_empty(const FleetCraftRecord* craft, int check_pods, int check_mines) {
    if (is_command(craft)) {
        if (check_pods)
            for (int p = 0; p < 20; ++p)
                if (hardpoint_item(craft, p) != kStoreEmpty && !special_weapon_loaded(p)) return false;
        if (check_mines)
            for (int p = 20; p < 30; ++p)
                if (hardpoint_item(craft, p) != kStoreEmpty) return false;
        return true;
    }
    if (has_ten_places(craft))
        for (int p = 0; p < 10; ++p)
            if (hardpoint_item(craft, p) != kStoreEmpty) return false;
    return true;
}

// Slot 0 is not looked at. The place must not be negative, since slot_place gives -1 for a missing
// slot and that would match.
bool weapon_slot_designated(int place) {
    const FleetCraftRecord* c = fleet_record(PlayerCraft);
    if (!is_command(c)) return false;
    for (int s = 1; s <= 8; ++s)
        if (slot_place(c, s) == place) return true;
    return false;
}

// Entry p stands for store place p, so free places keep a default entry and are not closed up. The
// command craft lists its 20 pods and no mines. An item without a known model stays loaded, with
// kind 0.
int stores_list_rebuild(FleetCraftRecord* craft) {
    if (!is_command(craft) && !has_ten_places(craft)) return 0;
    const int count = is_command(craft) ? 20 : 10;
    craft->launchers.assign(static_cast<size_t>(count), LauncherEntry{});
    for (int p = 0; p < count; ++p) {
        const int item = hardpoint_item(craft, p);
        if (item == kStoreEmpty) continue;
        const int kind = item_table_index(item);
        craft->launchers[static_cast<size_t>(p)] = LauncherEntry{1, static_cast<int16_t>(kind < 0 ? 0 : kind)};
    }
    craft->launcher_visible = count / 2;
    return 1;
}

// Carries the list back into the stores, by the same positions as stores_list_rebuild: an entry
// whose loaded is 0 reloads an occupied pod of the command craft, or empties the place on a
// fighter or vehicle. Entries still loaded change nothing.
void stores_list_apply(FleetCraftRecord* craft) {
    if (!craft) return;
    for (size_t p = 0; p < craft->launchers.size(); ++p) {
        if (craft->launchers[p].loaded) continue;
        const int place = static_cast<int>(p);
        if (is_command(craft)) {
            if (place < 20 && hardpoint_item(craft, place) != kStoreEmpty && gamer) gamer->ReloadWeaponPod(place);
        } else if (has_ten_places(craft)) {
            craft_store_place_set(craft->craft_slot, place, kStoreEmpty);
        }
    }
}
