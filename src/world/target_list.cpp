/*
 * Builds and keeps the list of objects in one region that the player's target displays can show,
 * each entry with a position and a colour. A build walks the region and sends its objects through
 * target_list_insert to target_list_add, which filters, colours and places them. The array, the
 * count and the built region are shared state, and each dynamic object carries the index of its
 * own entry. A count of -1 asks for a rebuild, so target_list_init must come first and
 * target_list_build next before the update, move and colour functions find anything. Those
 * functions work on single entries between builds.
 */
#include "world/target_list.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/view_state.h"
#include "regions/region.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/objects.h"

// Optional hook, null until it is set. target_list_build calls it after the region's own objects,
// and only for a region whose surface is not 0.
void (*TargetListSurfaceAdd)(RegionRecord*, const Placement&) = nullptr;

namespace {

std::unique_ptr<TargetEntry[]> g_entries;
// The region the entries were last built for, not owned here. target_list_build compares against
// it to tell a region change from a repeated call.
RegionRecord* g_built_region = nullptr;

FleetCraftRecord* player_record() { return fleet_record(PlayerCraft); }

// The filter word: the tactical map's own options while the map is shown (view state 32), else
// the player craft's scanner word.
uint32_t filter_word(const FleetCraftRecord* player) {
    if (ViewState == 32) return TacopsFilter;
    // With no player craft the word is 0, so the two group tests in target_list_add turn away
    // every unforced object.
    return player ? static_cast<uint32_t>(player->scanner_filter) : 0u;
}

// Colours of the region structures by kind (0: the default colour stays).
int structure_colour(int kind) {
    switch (kind) {
        case 1: case 3: return 99;
        case 2: return 40;
        case 4: return 111;
        case 5: return 92;
        case 6: return 127;
        case 7: case 8: case 9: case 10: return 74;
        default: return 0;
    }
}

// Every object of every live region forgets its list index.
void indices_clear() {
    for (RegionRecord* r = region_live_head(); r; r = r->next_live)
        for (DynamicObject* o = r->objects; o; o = static_cast<DynamicObject*>(o->next)) o->target_entry = -1;
}

// Forced insert of a support-mode object with its own colour; false when the list is full.
bool support_insert(RegionObject* o, RegionRecord* region, const Placement& p, uint16_t colour) {
    const int32_t before = target_list_count();
    if (!target_list_insert(o, region, p, 1)) return false;
    // target_list_insert also reports success when nothing was added, so only a grown count proves
    // that the last entry belongs to this object and may take its colour.
    if (target_list_count() > before) g_entries[static_cast<size_t>(target_list_count() - 1)].colour = colour;
    return true;
}

// The support-mode build: the player's fleet, probes, drones and persons by their own colours,
// then the navigation objects through the filter. False when the list filled up.
bool support_build(RegionRecord* region, const Placement& p, const FleetCraftRecord& player) {
    const uint32_t filter = filter_word(&player);
    for (int slot = 0; slot <= kSlotLastVehicle; ++slot) {
        FleetCraftRecord& c = fleet_craft(slot);
        if (!c.region || c.in_service == 2 || c.in_service == 3 || c.in_service == 4) continue;
        // Slot 0 is tested before the craft flags, so it keeps bit 0x10000 and colour 9 whatever
        // its flags say. A craft that is neither fighter nor shuttle falls through to 0x80000 and
        // colour 99.
        const uint32_t bit = slot == 0 ? 0x10000 : c.is_fighter ? 0x20000 : c.is_shuttle ? 0x40000 : 0x80000;
        const uint16_t colour = slot == 0 ? 9 : c.is_fighter ? 11 : c.is_shuttle ? 14 : 99;
        // The player's own craft is left out, as is a craft that is in another region.
        if (!(filter & bit) || c.region != region || &c == &player) continue;
        if (!support_insert(&c, region, p, colour)) return false;
    }
    const FleetCraftRecord& command = fleet_craft(0);
    if (filter & 0x100000)
        for (const ProbeSlot& s : command.probe_slots)
            if (s.probe && s.probe->region == region && !support_insert(s.probe, region, p, 15)) return false;
    if (filter & 0x200000)
        for (RegionObject* d : command.drones)
            if (d && d->region == region && !support_insert(d, region, p, 7)) return false;
    if (filter & 0x400000)
        for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next))
            if (o->crew_index >= 0 && !support_insert(o, region, p, 79)) return false;
    // These objects go in unforced, so they must pass the class filter as well as carry the
    // navigation class.
    for (RegionEntry e = region_iter_first(*region); e; e = region_iter_next(*region)) {
        RegionObject* o = e.object();
        if (!o || !(o->flags & kFlagRegionObject) || (o->flags & kFlagProjectile)) continue;
        if (!(object_class_flags(o) & kClassNavigation)) continue;
        if (!target_list_insert(o, region, p, 0)) return false;
    }
    return true;
}

// At log level 2 and above, the entries with their colours whenever they differ from the last
// ones written.
void entries_trace() {
    if (game_log_level() < 2) return;
    // Kept between calls, so a rebuild that gives the same objects and colours writes nothing.
    // Positions are not compared.
    static std::vector<std::pair<const RegionObject*, uint16_t>> last;
    std::vector<std::pair<const RegionObject*, uint16_t>> now;
    for (int i = 0; i < target_list_count(); ++i) now.emplace_back(g_entries[static_cast<size_t>(i)].object, g_entries[static_cast<size_t>(i)].colour);
    if (now == last) return;
    last = now;
    game_log_printf("target list: %d entries\n", target_list_count());
    for (const auto& [o, colour] : now)
        game_log_printf("target entry: %s colour %u rgb %06x\n", object_name_long(o), static_cast<unsigned>(colour),
                        static_cast<unsigned>(palette_argb(colour) & 0xFFFFFF));
}

}  // namespace

int32_t& target_list_count() {
    // Starts at -1, meaning not built, while 0 is a built but empty list. Callers write through
    // the returned reference.
    static int32_t count = -1;
    return count;
}

void target_list_init() {
    // A second call keeps the existing array but still invalidates the list.
    if (!g_entries) g_entries = std::make_unique<TargetEntry[]>(kTargetListSize);
    target_list_invalidate();
}

void target_list_free() {
    // Objects may still hold an index after this. The g_entries tests in the update, move and
    // lookup functions keep such an index from being used.
    g_entries.reset();
    g_built_region = nullptr;
    target_list_invalidate();
}

TargetEntry* target_list_entries() { return g_entries.get(); }
RegionRecord* target_list_region() { return g_built_region; }

StaticStructure* object_structure(const RegionObject* obj) {
    if (!obj || !obj->region) return nullptr;
    RegionRecord* r = obj->region;
    // The pointer match comes first and works for dynamic objects too. The result points into the
    // region's own structures and is not a copy.
    for (StaticStructure& s : r->structures)
        if (s.object == obj) return &s;
    // A structure's own object carries its structure number in place of a kind.
    if (obj->is_dynamic()) return nullptr;
    // With a structure_base of 100, kind 103 gives slot 3. The slot is checked against both the
    // stated count and the real size, as either may be the smaller.
    const int slot = obj->kind - r->structure_base;
    if (slot < 0 || slot >= r->structure_count || slot >= static_cast<int>(r->structures.size())) return nullptr;
    return &r->structures[static_cast<size_t>(slot)];
}

uint32_t object_class_flags(const RegionObject* obj) {
    if (!obj) return 0;
    if (const StaticStructure* s = object_structure(obj)) {
        // 4226 is 0x1082: bit 0x1000 meets the first group test in target_list_add (0x1C00) and
        // 0x80 the second (0x63F9), so the filter needs both bits set. Kinds 4 to 6 (0x100A) pass
        // the second test by 0x8, kinds 7 to 10 (0x1003) by 0x1.
        if (s->kind >= 1 && s->kind <= 3) return 4226;
        if (s->kind >= 4 && s->kind <= 6) return 4106;
        if (s->kind >= 7 && s->kind <= 10) return 4099;
        return 0;
    }
    return object_kind_flags(obj->kind);
}

bool object_is_planet(const RegionObject* obj) {
    const StaticStructure* s = object_structure(obj);
    return s && s->kind >= kStructureBodyKind1 && s->kind <= kStructureBodyKind3;
}

int object_scan_percent(const RegionObject* obj) {
    if (!obj) return 0;
    const DynamicObject* d = obj->as_dynamic();
    if (!d) return 100;
    // Reaching the end marks the object identified for good, as every caller of 100 expects.
    DynamicObject* m = const_cast<DynamicObject*>(d);
    // This query can change the object: class bit 0x200 or a value of 0x7FFFFF raises
    // identification to its maximum. Below that, a negative value counts as 0 percent.
    if ((object_class_flags(obj) & 0x200) || m->identification >= 0x7FFFFF) {
        m->identification = 0x7FFFFFFF;
        return 100;
    }
    return muldiv_saturate(std::max(m->identification, 0), 100, 0x7FFFFF);
}

RegionObject* object_host(const RegionObject* o) {
    const DynamicObject* d = o ? o->as_dynamic() : nullptr;
    // Only a held object has a host, its dock target before its home. The result is null if
    // neither is set.
    if (!d || d->life_state != kLifeHeld) return nullptr;
    return d->dock_target ? d->dock_target : d->home;
}

bool object_is_player_asset(const RegionObject* o) {
    const FleetCraftRecord* r = fleet_record(o);
    return r && r->craft_slot <= kSlotLastVehicle;
}

uint16_t target_colour(const RegionObject* o, uint32_t c) {
    uint16_t colour = 9;
    // Below 99 percent scanned, an object keeps the neutral colour 9, and nothing about its side
    // or state shows.
    if (!o || object_scan_percent(o) < 99) return colour;
    const DynamicObject* d = o->as_dynamic();
    if (!o->is_projectile())
        if (const StaticStructure* s = object_structure(o))
            if (const int k = structure_colour(s->kind)) colour = static_cast<uint16_t>(k);
    const DynamicObject* player = PlayerCraft;
    // From here on later tests overwrite earlier ones, so their order is the priority. A hostile
    // craft with integrity 10 goes from 71 to 7, then to 8 if it is disabled, and to 11 if the
    // player tows it.
    if (player && player->is_friendly(o)) colour = d ? (object_is_player_asset(o) ? 10 : 101) : 10;
    if (player && player->is_hostile(o, 0)) colour = 71;
    if (c & kClassMissile) colour = 15;
    if (d && d->integrity < 15) colour = 7;
    if (d && d->disabled) colour = 8;
    if (const FleetCraftRecord* command = player_record(); command && command->is_command_ship)
        for (size_t i = 1; i < command->weapon_locks.size() && i < kCommandShipWeaponLocks; ++i)
            if (command->weapon_locks[i].target == o) colour = 14;
    if (player && player->tow_target == o) colour = 11;
    return colour;
}

int target_list_add(RegionObject* o, const Placement& p, int forced) {
    // A count of -1 is refused too, which is why target_list_build sets it to 0 before the first
    // insert.
    if (!g_entries || target_list_count() < 0 || target_list_count() >= kTargetListSize || !o) return -1;
    uint16_t colour = 0;
    // A forced insert skips the class, side, life state and cloak tests and leaves colour 0 for
    // the caller to replace.
    if (!forced) {
        uint32_t c = object_class_flags(o);
        if (c == 0) return -1;
        if (c & kClassMissile) c &= ~kClassEmission;
        const FleetCraftRecord* player = player_record();
        const uint32_t filter = filter_word(player);
        // The object must share a bit with the filter in this group and in the 0x63F9 group below;
        // one match is not enough.
        if (!(c & filter & 0x1C00)) return -1;
        if (player && player->is_friendly(o) && !(filter & kFilterFriendly)) return -1;
        if (player && player->is_hostile(o, 0) && !(filter & kFilterEnemy)) return -1;
        if (!(c & filter & 0x63F9)) return -1;
        if (game_log_level() < 2 && o->life_state >= 30 && o->life_state != kLifeVanished) return -1;
        const DynamicObject* d = o->as_dynamic();
        if (d && d->is_cloaked() && !officers_can_act(PlayerCraft)) return -1;
        colour = target_colour(o, c);
    }
    const int32_t n = target_list_count();
    TargetEntry& e = g_entries[static_cast<size_t>(n)];
    e.object = o;
    e.colour = colour;
    // A held object is shown at its host's position. With no host it falls back to its own, taken
    // through the placement.
    if (const RegionObject* host = object_host(o)) {
        e.position = host->position;
    } else {
        e.position = placement_apply(p, o->position);
        e.position.x += p.position.x, e.position.y += p.position.y, e.position.z += p.position.z;
    }
    target_list_count() = n + 1;
    return n;
}

int target_list_insert(RegionObject* o, RegionRecord*, const Placement& p, int forced) {
    if (target_list_count() >= kTargetListSize) return 0;
    const int index = target_list_add(o, p, forced);
    // An object the filter turned away gets -1 here, so no old index survives.
    if (DynamicObject* d = o ? o->as_dynamic() : nullptr) d->target_entry = index;
    // 1 does not mean the object was listed: 0 is kept for a full list, which tells the builders
    // to stop.
    return 1;
}

int target_list_build(RegionRecord* region) {
    Placement p;
    placement_init(p);
    // A region chosen for the tactical map overrides the caller's.
    if (TacOpsRegion) region = TacOpsRegion;
    if (!g_entries || !region) return 0;
    // 0 also means that the list already stands for this region, not only that it could not be
    // built.
    if (region == g_built_region && target_list_count() != -1) return 0;
    if (region != g_built_region) {
        FleetCraftRecord* player = player_record();
        // A selection in another region is dropped, since its object will not be in the new list.
        if (player && player->selected_target && player->selected_target->region != region)
            player->selected_target = nullptr;
        g_built_region = region;
    }
    // Must come before the inserts, which write the new indices that this would wipe.
    indices_clear();
    target_list_count() = 0;
    const FleetCraftRecord* player = player_record();
    if (player && player->tacscan_mode == 3) {
        if (!support_build(region, p, *player)) return 0;
    } else {
        for (RegionEntry e = region_iter_first(*region); e; e = region_iter_next(*region)) {
            RegionObject* o = e.object();
            if (!o || !(o->flags & kFlagRegionObject) || (o->flags & kFlagProjectile)) continue;
            if (!target_list_insert(o, region, p, 0)) return 0;
        }
    }
    if (region->surface != 0 && TargetListSurfaceAdd) TargetListSurfaceAdd(region, p);
    entries_trace();
    return 1;
}

void target_list_update(DynamicObject* o) {
    if (!o || !g_entries || o->target_entry < 0 || o->target_entry >= target_list_count()) return;
    // Only the colour is refreshed. The filter is not run again, so an object that no longer
    // passes it stays listed until the next build.
    TargetEntry& e = g_entries[static_cast<size_t>(o->target_entry)];
    if (e.object != o) return;
    uint32_t c = object_class_flags(o);
    if (c & kClassMissile) c &= ~kClassEmission;
    e.colour = target_colour(o, c);
}

void target_list_move(const DynamicObject* o, const Vector3d& p) {
    if (!o || !g_entries || o->target_entry < 0 || o->target_entry >= target_list_count()) return;
    TargetEntry& e = g_entries[static_cast<size_t>(o->target_entry)];
    // The position is stored as given, with no placement applied, so it must already be in the
    // list's coordinates.
    if (e.object == o) e.position = p;
}

bool target_list_holds(const RegionObject* object) {
    const DynamicObject* o = object ? object->as_dynamic() : nullptr;
    // The index alone is not proof, since the slot may now hold another object, so the entry's
    // pointer is compared too. An object that is not dynamic has no index and gives false even
    // when listed.
    return o && g_entries && o->target_entry >= 0 && o->target_entry < target_list_count() &&
           g_entries[static_cast<size_t>(o->target_entry)].object == o;
}

uint32_t target_list_colour(const DynamicObject* o) {
    if (!o) return 0;
    // The stored colour wins, so a probe listed by the support build gives 15 here and not the
    // colour target_colour would work out.
    if (target_list_holds(o)) return g_entries[static_cast<size_t>(o->target_entry)].colour;
    return target_colour(o, object_class_flags(o));
}

