/*
 * Chooses the weapon of the player craft's primary lock and the object it has selected. The weapon
 * half reduces the craft's slots to a list of distinct items, and stepping looks up the lock's
 * current item in that list afresh on each call, so no cursor is kept between calls. The target
 * half rebuilds the shared target list of the shown region, filters it, and hands the chosen
 * object to one helper that writes the selection. Without a player craft record the choosers
 * return without changing anything.
 */
#include "hud/target_select.h"

#include <cmath>
#include <limits>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/view_state.h"
#include "hud/hud.h"
#include "hud/hud_nid.h"
#include "player/craft_stores.h"
#include "player/crew_access.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/object_lists.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "world/objects.h"
#include "world/anomaly.h"
#include "hud/symbology.h"
#include "regions/region.h"
#include "regions/route.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"

namespace {

FleetCraftRecord* player_record() { return fleet_record(PlayerCraft); }

int weapon_slots(const FleetCraftRecord& c) { return c.is_command_ship ? 20 : 10; }

// A command craft's weapon pod (places 0..19) loaded with a special weapon is kept out of the
// weapon choices: the special weapon has its own release.
bool place_special(const FleetCraftRecord& c, int place) {
    // The range test comes first, so special_weapon_loaded is asked only about places 0 to 19;
    // higher places count as ordinary.
    return c.is_command_ship && place >= 0 && place < 20 && special_weapon_loaded(place);
}

// The chosen object becomes the selected target and, unless the tactical map is on screen, the
// map's selection; named in the game log at level 2 and above.
void target_take(FleetCraftRecord& c, RegionObject* t) {
    c.selected_target = t;
    // While the map is on screen (view 32) its own selection is left alone here.
    if (ViewState != 32) TacOpsSelected = t ? t->as_dynamic() : nullptr;
    if (t) game_log_above(1, "target: %s\n", object_name_long(t));
}

// The eligible entries of the shown region's target list, in list order (never the player craft).
std::vector<RegionObject*> eligible_targets(const FleetCraftRecord& c) {
    std::vector<RegionObject*> out;
    // The list is shared and must be rebuilt for the region before its entries are read. The
    // result holds copies of the object pointers in list order, but does not own the objects.
    target_list_build(display_region_get());
    const TargetEntry* e = target_list_entries();
    for (int i = 0; e && i < target_list_count(); ++i) {
        RegionObject* o = e[i].object;
        if (o && o != &c && target_eligible(object_class_flags(o), c.hud_focus)) out.push_back(o);
    }
    return out;
}

}  // namespace

// Each usable slot either raises the count of an item already listed or appends a new choice with
// that slot as its first. Slots holding items 5, 9999, 8, 5 give item 5 (count 2, first slot 0),
// then item 8 (count 1, first slot 2).
std::vector<WeaponChoice> weapon_choices(int slots, bool missiles_only, const std::function<int(int)>& item_of,
                                         const std::function<bool(int)>& reserved) {
    std::vector<WeaponChoice> list;
    for (int i = 0; i < slots; ++i) {
        const int item = item_of(i);
        if (item == 9999 || reserved(i)) continue;
        if (missiles_only && item != 273 && item != 277) continue;
        bool known = false;
        for (WeaponChoice& w : list)
            if (w.item == item) ++w.count, known = true;
        if (!known) list.push_back({item, 1, i});
    }
    return list;
}

// The position is found by item, not by slot, so a lock on any slot holding the item steps on to
// the next distinct weapon. With choices whose first slots are 0 and 2, the lock goes 0, 2, -1,
// and then, having no slot, back to 0.
int weapon_choice_next(const std::vector<WeaponChoice>& list, bool has_slot, int current_item) {
    if (has_slot)
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].item == current_item) return i + 1 < list.size() ? list[i + 1].first_slot : -1;
    return list.empty() ? -1 : list.front().first_slot;
}

std::vector<WeaponChoice> weapon_select_list(bool missiles_only) {
    FleetCraftRecord* c = player_record();
    if (!c) return {};
    return weapon_choices(
        weapon_slots(*c), missiles_only, [c](int slot) { return hardpoint_item(c, slot); },
        [c](int place) { return place_special(*c, place); });
}

void weapon_select_default() {
    FleetCraftRecord* c = player_record();
    if (!c || c->weapon_locks.empty()) return;
    if (c->is_vehicle) {
        // A vehicle whose ten slots are all empty is rearmed first, so that the list built below
        // sees the new load.
        bool empty = true;
        for (int i = 0; i < 10; ++i) empty = empty && hardpoint_item(c, i) == 9999;
        if (empty) vehicle_rearm(c->craft_slot);
    }
    WeaponLock& lock = c->weapon_locks[0];
    const bool has_slot = lock.slot >= 0;
    const int slot = weapon_choice_next(weapon_select_list(false), has_slot, has_slot ? weapon_slot_item(c, 0) : 9999);
    // A negative slot clears the whole lock record, and the next call then starts from the first
    // choice.
    if (slot < 0) WeaponLock::Clear(&lock);
    else lock.slot = static_cast<int8_t>(slot);
}

void weapon_select_item(int item) {
    FleetCraftRecord* c = player_record();
    if (!c || c->weapon_locks.empty()) return;
    // A command ship's search covers 30 slots, but weapon_select_list covers 20. An item found
    // only in slots 20 to 29 can be put on the lock, yet it is unlisted, so the next step goes to
    // the first choice.
    const int slots = c->is_command_ship ? 30 : 10;
    for (int i = 0; i < slots; ++i)
        if (hardpoint_item(c, i) == item && !place_special(*c, i)) {
            c->weapon_locks[0].slot = static_cast<int8_t>(i);
            return;
        }
    weapon_select_default();
}

bool target_eligible(uint32_t flags, int focus) {
    if (focus == 0) return !(flags & kClassNavigation);
    if (focus == 1) return (flags & kClassNavigation) != 0;
    return true;
}

void target_cycle(int mode) {
    FleetCraftRecord* c = player_record();
    if (!c) return;
    const std::vector<RegionObject*> list = eligible_targets(*c);
    const int n = static_cast<int>(list.size());
    // Read before the selection is cleared below, since the stepping still needs the old target's
    // place and kind.
    RegionObject* cur = c->selected_target;
    int at = -1;
    for (int i = 0; i < n && cur; ++i)
        if (list[static_cast<size_t>(i)] == cur) at = i;
    const int16_t kind = cur ? cur->kind : -1;
    // Without the target lock the old selection is dropped first, so an empty list leaves nothing
    // selected; with it, modes 1 to 4 keep the old target when nothing is chosen.
    if (!c->target_lock) {
        c->selected_target = nullptr;
        TacOpsSelected = nullptr;
    }
    RegionObject* chosen = nullptr;
    // Both steps wrap round the list; a target that is not listed steps back to the last entry or
    // on to the first.
    const auto previous = [&] { return n == 0 ? nullptr : at > 0 ? list[static_cast<size_t>(at - 1)] : list.back(); };
    const auto next = [&] { return n == 0 ? nullptr : at >= 0 && at + 1 < n ? list[static_cast<size_t>(at + 1)] : list.front(); };
    switch (mode) {
        case 0:
            if (at < 0) c->selected_target = nullptr;
            chosen = at >= 0 ? cur : nullptr;
            break;
        case 1: chosen = previous(); break;
        case 2: chosen = next(); break;
        case 3:
            // The search for another kind does not wrap. With kinds 5, 7, 7 and the target last,
            // it passes the 7 and takes the 5; with 7, 7, 5 and the target in the middle, it finds
            // none and falls back to the plain previous entry.
            for (int i = at - 1; i >= 0 && at >= 0 && !chosen; --i)
                if (list[static_cast<size_t>(i)]->kind != kind) chosen = list[static_cast<size_t>(i)];
            if (!chosen) chosen = previous();
            break;
        case 4:
            for (int i = at + 1; at >= 0 && i < n && !chosen; ++i)
                if (list[static_cast<size_t>(i)]->kind != kind) chosen = list[static_cast<size_t>(i)];
            if (!chosen) chosen = next();
            break;
        default: break;
    }
    if (chosen) target_take(*c, chosen);
}

void target_select_ahead() {
    FleetCraftRecord* c = player_record();
    if (!c) return;
    const Vector3d fwd = placement_column(c->placement, 0);
    RegionObject* best = nullptr;
    // The score is the cosine of the angle off the bow and must exceed 0, which rules out objects
    // abeam or behind. Distance does not count: 12 ahead and 5 aside (12/13) beats 3 ahead and 4
    // aside (3/5).
    double best_c = 0.0;
    for (RegionObject* o : eligible_targets(*c)) {
        const Vector3d d{o->position.x - c->position.x, o->position.y - c->position.y, o->position.z - c->position.z};
        const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // An object at the craft's own position has no direction, and dividing by its length would
        // be by zero.
        if (len <= 0) continue;
        const double along = (d.x * fwd.x + d.y * fwd.y + d.z * fwd.z) / len;
        if (along > best_c) best_c = along, best = o;
    }
    if (!best) return;
    target_take(*c, best);
    if (c->is_vehicle && !c->weapon_locks.empty()) {
        c->weapon_locks[0].target = best;
        // A vehicle's primary lock goes straight to tracking (1) on the new target, without
        // passing through seeking.
        c->weapon_locks[0].state = 1;
    }
}

void target_select_nearest(int flags) {
    FleetCraftRecord* c = player_record();
    if (!c) return;
    const RegionObject* ref = (flags & 1) ? c->selected_target : c;
    if (!ref) return;
    // The raw list is filtered here instead of through eligible_targets, so the focused display
    // does not limit the choice.
    target_list_build(display_region_get());
    const TargetEntry* e = target_list_entries();
    RegionObject* best = nullptr;
    double best_d = 0;
    for (int i = 0; e && i < target_list_count(); ++i) {
        RegionObject* o = e[i].object;
        const DynamicObject* d = o ? o->as_dynamic() : nullptr;
        if (!d || d == c || !d->is_live() || d->disabled || (object_class_flags(d) & kClassNoPick)) continue;
        if (!c->is_hostile(d, 0)) continue;
        if ((flags & 2) && d->GetOrderTarget() != ref) continue;
        const double dx = d->position.x - ref->position.x, dy = d->position.y - ref->position.y,
                     dz = d->position.z - ref->position.z;
        // Squared distances order the same as distances, so no root is needed; on a tie the
        // earlier entry stays.
        const double dist = dx * dx + dy * dy + dz * dz;
        if (!best || dist < best_d) best = o, best_d = dist;
    }
    if (best) target_take(*c, best);
}

void hud_route_release() {
    hud_route_cache_free();  // the NID's route first, then the planner's whole cache
    route_cache_free();
}
