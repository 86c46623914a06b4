// The object, short-lived and item lists of a region, the walk over them and the purge.
#include <strings.h>

#include "world/alliance.h"
#include "world/target_list.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "core/game_exit.h"
#include "gfx/zqModel.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "player/player.h"
#include "core/flight_state.h"
#include "world/model_group.h"
#include "world/objects.h"
#include "world/objrefs.h"

namespace {

// Keeps a region's lists: long-lived objects with a remembered tail, short-lived ones placed by
// kind, and timed items. Inserting and removing an object also updates the counters, list_stamp
// and the target list, which editing `next` by hand would miss. The walk covers the group's
// objects, the region's objects, the transients and the items in that order; its position is
// stored in the region, so starting a second walk of the same region disturbs the first. The purge
// and the item ageing unlink an entry and clear what refers to it before freeing it.
constexpr int kCyclicListGuard = 1024;

DynamicObject* next_dynamic(const DynamicObject* obj) { return static_cast<DynamicObject*>(obj->next); }

bool list_holds(const RegionRecord& region, const RegionObject* obj) {
    for (const DynamicObject* at = region.objects; at; at = next_dynamic(at))
        if (at == obj) return true;
    return false;
}

// The last object of the list: the kept tail when it belongs to this region, followed to the
// real end (the list may have grown by hand); else a walk from the head.
DynamicObject* list_tail(RegionRecord& region) {
    // The list must not be empty, or the loop below would read through null; region_object_insert
    // deals with an empty list before it calls this.
    DynamicObject* tail = region.objects_tail;
    if (!tail || tail->region != &region) tail = region.objects;
    while (tail->next) tail = next_dynamic(tail);
    return tail;
}

// Kind parameters of an object, or null when its kind lies outside the object table.
const ObjectData* kind_data(const RegionObject& obj) {
    if (obj.kind < 0 || obj.kind >= objects_kind_count()) return nullptr;
    return &object_data()[static_cast<size_t>(obj.kind)];
}

}  // namespace

// Returned by reference so that callers can set the head too: region_load appends through it and
// regions_reset clears it.
RegionRecord*& region_live_head() {
    static RegionRecord* head = nullptr;
    return head;
}

// The object must already be off any other list, because its `next` is overwritten here and
// whatever followed it there would be lost.
void region_object_insert(RegionRecord& region, DynamicObject* obj, RegionObject* after) {
    region.list_stamp = 0;
    target_list_invalidate();
    ++region.object_count;
    if (region.group) ++region.group->object_counter;
    obj->region = &region;
    obj->target_entry = -1;
    // Surface regions and NULSPACE leave home_region untouched, so an object keeps the last
    // ordinary space region it was inserted into.
    if (region.surface == 0 && !(region.name && strcasecmp(region.name, "NULSPACE") == 0)) obj->home_region = &region;

    obj->next = nullptr;
    // `after` counts only when it is a dynamic object of this very list; otherwise the object goes
    // to the end. With A, B in the list, X after A gives A, X, B and the tail stays B, while X
    // after B makes X the tail.
    if (after && after->is_dynamic() && after != obj && list_holds(region, after)) {
        obj->next = after->next;
        after->next = obj;
    } else if (!region.objects) {
        region.objects = obj;
    } else {
        list_tail(region)->next = obj;
    }
    if (!obj->next) region.objects_tail = obj;

    if (game_log_level() > 0) {
        int count = 0;
        for (const DynamicObject* at = region.objects; at; at = next_dynamic(at)) {
            // Checked only when logging is on. A cycle would never reach null, so the count stops
            // it; 1023 objects pass and the 1024th is fatal.
            if (++count >= kCyclicListGuard) {
                game_log_printf("Cyclic List suspected\n");
                throw GameExit("Cyclic List suspected\n", 1);
            }
        }
    }
}

void region_object_remove(RegionRecord& region, DynamicObject* obj, bool full) {
    if (!obj || !region.objects) return;
    DynamicObject* prev = nullptr;
    DynamicObject* at = region.objects;
    while (at && at != obj) {
        prev = at;
        at = next_dynamic(at);
    }
    // An object that is not in this list changes nothing, so the counters go down only for a real
    // removal.
    if (!at) return;
    region.list_stamp = 0;
    if (prev) prev->next = obj->next;
    else region.objects = next_dynamic(obj);
    // When the only object leaves, prev is null and the tail becomes null with the head. The
    // object is unlinked but not freed; that is left to the caller.
    if (region.objects_tail == obj) region.objects_tail = prev;
    --region.object_count;
    if (region.group) --region.group->object_counter;
    obj->next = nullptr;
    object_references_clear(obj, full);
    target_list_invalidate();
}

void region_transient_insert(RegionRecord& region, RegionObject* obj) {
    if (!region.group) return;
    ++region.group->object_counter;
    obj->region = &region;
    obj->next = nullptr;
    if (!region.transients) {
        region.transients = obj;
        return;
    }
    RegionObject* tail = nullptr;
    for (RegionObject* at = region.transients; at; at = at->next) {
        // Goes behind the first object of the same kind, so equal kinds stay together: kinds 3, 5
        // plus another 3 become 3, 3, 5. A match on the last entry falls through to the append
        // below, which puts it in the same place.
        if (at->kind == obj->kind && at->next) {
            obj->next = at->next;
            at->next = obj;
            return;
        }
        tail = at;
    }
    tail->next = obj;
}

// ---- Walk ----

namespace {

void* list_head(RegionRecord& region, int32_t phase) {
    switch (phase) {
    case 0: return region.group ? region.group->objects : nullptr;
    case 1: return region.objects;
    case 2: return region.transients;
    case 3: return region.items;
    default: return nullptr;
    }
}

// The first entry of the lists from phase on.
RegionEntry walk_from(RegionRecord& region, int32_t phase) {
    // Empty lists are skipped, so the walk moves straight to the next list that has an entry.
    // Phase 4 with a null current marks the end.
    for (; phase <= 3; ++phase) {
        if (void* head = list_head(region, phase)) {
            region.walk_phase = phase;
            region.walk_current = head;
            return {head, phase};
        }
    }
    region.walk_phase = 4;
    region.walk_current = nullptr;
    return {};
}

}  // namespace

RegionEntry region_iter_first(RegionRecord& region) { return walk_from(region, 0); }

RegionEntry region_iter_next(RegionRecord& region) {
    if (!region.walk_current) return {};
    RegionEntry cur{region.walk_current, region.walk_phase};
    // The link is read from the current entry, so that entry must not be freed during the walk. If
    // region_object_remove took it off, its `next` is null and the walk goes on with the following
    // list, passing over the rest of this one.
    void* next = cur.phase == 3 ? static_cast<void*>(cur.item()->next) : static_cast<void*>(cur.object()->next);
    if (next) {
        region.walk_current = next;
        return {next, cur.phase};
    }
    return walk_from(region, cur.phase + 1);
}

// ---- Purge and ageing ----

void region_object_free(RegionObject* obj) {
    // Every region object is destroyed through its own record type, with its own model copy; a
    // DynamicObject's hit marks, a person's items and embedded model go first, off the body.
    if (!obj) return;
    if (DynamicObject* d = obj->as_dynamic()) d->release();
    delete obj->model;
    obj->model = nullptr;
    delete obj;
}

void region_purge(RegionRecord& region, bool respawn) {
    DynamicObject* at = region.objects;
    while (at) {
        // An object whose effect_time is not zero stays even when its life is over.
        const bool dead = (at->lifetime < 0 || (at->life_state == kLifeVanished && at->hold_time == 0)) &&
                          at->effect_time == 0;
        if (!dead) {
            at = next_dynamic(at);
            continue;
        }
        const ObjectData* d = kind_data(*at);
        if (respawn && d && d->respawn_minutes > 0 &&
            !(at->attached_item && (at->attached_item->flags & kSurfaceRefNoRespawn))) {
            // The respawn time is given in minutes and held in milliseconds: 5 minutes become
            // 300000. While hold_time is not zero, a vanished object no longer counts as dead by
            // its life_state.
            at->hold_time = muldiv_saturate(d->respawn_minutes, 60000, 1);
            at = next_dynamic(at);
            continue;
        }
        // Read before the removal, which clears the object's `next`.
        DynamicObject* next = next_dynamic(at);
        region_object_remove(region, at, true);
        if (at->craft_slot < 0 || at->craft_slot > kFleetCraftCount) region_object_free(at);
        at = next;
    }

    RegionObject* tprev = nullptr;
    RegionObject* t = region.transients;
    while (t) {
        RegionObject* next = t->next;
        // kLifetimeStruck is tested by itself so that a shot or other transient with that value
        // survives whatever its sign; a vanished one goes in any case.
        const bool stays = (t->lifetime == kLifetimeStruck || t->lifetime >= 0) && t->life_state != kLifeVanished;
        if (stays) {
            tprev = t;
        } else {
            if (tprev) tprev->next = next;
            else region.transients = next;
            t->next = nullptr;
            object_references_clear(t, true);
            region_object_free(t);
        }
        t = next;
    }
}

void region_objects_tick(RegionRecord& region, bool paused) {
    for (RegionEntry e = region_iter_first(region); e; e = region_iter_next(region)) {
        RegionObject* obj = e.object();
        if (!obj || paused || !(obj->flags & kFlagRegionObject)) continue;
        const int8_t s = obj->life_state;
        // Any other life_state is a running count of explosion steps.
        if (s == kLifeLive || s == kLifeVanished || s == kLifeHeld) continue;
        if (DynamicObject* d = obj->as_dynamic()) d->explosion_tick(Clock.frame_time);  // may throw the blast
        // Counts calls, not milliseconds. The test is for exactly 30, so references are cleared
        // once, on the step from 29, and not again at 31.
        if (++obj->life_state == 30) {
            target_list_invalidate();
            object_references_clear(obj, true);
        }
    }
}

// ---- Items ----

RegionItem* region_item_new(RegionRecord& region) {
    // A full region gives null, which callers must expect.
    if (region.item_count >= kRegionItemMax) return nullptr;
    ++region.item_count;
    auto* item = new RegionItem();
    item->next = region.items;
    region.items = item;
    return item;
}

namespace {

void trails_forget(RegionRecord& region, const RegionItem* item) {
    // A null item means every trail in the region is dropped.
    for (DynamicObject* at = region.objects; at; at = next_dynamic(at))
        if (!item || at->trail_item == item) at->trail_item = nullptr;
}

}  // namespace

void region_items_age(RegionRecord& region, int32_t frame_ms) {
    RegionItem* prev = nullptr;
    RegionItem* item = region.items;
    while (item) {
        RegionItem* next = item->next;
        // An item with 50 ms left and 16 ms frames goes 34, 18, 2, -14 and is deleted on the
        // fourth call.
        item->lifetime -= frame_ms;
        if (item->lifetime <= 0) {
            trails_forget(region, item);
            if (prev) prev->next = next;
            else region.items = next;
            delete item;
            --region.item_count;
        } else {
            prev = item;
        }
        item = next;
    }
}

void region_items_free(RegionRecord& region) {
    if (region.item_count == 0 && !region.items) return;
    trails_forget(region, nullptr);
    while (RegionItem* item = region.items) {
        region.items = item->next;
        delete item;
        --region.item_count;
    }
    region.item_count = 0;
}

// ---- Small services ----

const char* region_name(const RegionRecord& region) {
    const RegionRecord* r = region_at(region.index);
    return r ? r->name : nullptr;
}

std::string region_shown_name(std::string_view name) {
    // Takes off one marker letter at most: "ASHBYZ" becomes "ASHBY", and a name without it is
    // unchanged.
    if (!name.empty() && (name.back() == 'Z' || name.back() == 'z')) name.remove_suffix(1);
    return std::string(name);
}
std::string region_shown_name(const RegionRecord* region) {
    return region && region->name ? region_shown_name(std::string_view(region->name)) : std::string();
}

void pte_surface_ref_mark(RegionObject* object, bool forget) {
    if (!object) return;
    const auto mark = [object, forget](RegionRecord& region) {
        for (SurfaceRef* s = region.surface_refs; s; s = s->next) {
            if (s->object != object) continue;
            s->flags |= kSurfaceRefDestroyed;
            if (forget) s->object = nullptr;
        }
    };
    if (object->region) mark(*object->region);
    // An object of a surface's map that flew out of that region (up to space) leaves its reference
    // there: when it leaves for good, that reference lets go of it too.
    if (forget && object->attached_item)
        for (RegionRecord& r : region_array())
            if (&r != object->region) mark(r);
}

// The region takes ownership: region_unload deletes each reference, so it must have been made with
// new.
void region_surface_ref_push(RegionRecord& region, SurfaceRef* ref) {
    ref->next = region.surface_refs;
    region.surface_refs = ref;
}

StaticStructure* structure_zone_find(RegionRecord& region, const Vector3d& point) {
    for (StaticStructure& s : region.structures) {
        // Both zones are percentages of the radius, and an inner zone not below the outer one
        // leaves no shell to be in.
        if (!s.object || !s.object->model_group || s.inner_zone >= s.outer_zone) continue;
        const bool body = s.kind >= kStructureBodyKind1 && s.kind <= kStructureBodyKind3;
        const int32_t r = body ? 200000 : static_cast<int32_t>(s.object->model_group->radius);
        Vector3d d;
        vec3d_sub(d, point, s.object->position);
        // With radius 5000, inner 50 and outer 120 the shell runs from 2500 to 6000, so a point
        // 3000 away matches and one 2000 away does not. An inner zone of 0 leaves no hole, and the
        // first structure that fits wins.
        if (vec3d_exceeds(d, static_cast<float>(muldiv_saturate(r, s.outer_zone, 100)))) continue;
        if (s.inner_zone > 0 && !vec3d_exceeds(d, static_cast<float>(muldiv_saturate(r, s.inner_zone, 100))))
            continue;
        return &s;
    }
    return nullptr;
}

void fleet_race_caste_apply() {
    if (!gamer) return;
    const auto race = static_cast<uint8_t>(g_player_race), caste = static_cast<uint8_t>(g_player_caste);
    const auto stamp = [race, caste](RegionObject* o) {
        if (!o) return;
        o->race = race;
        o->caste = caste;
    };
    for (int s = 0; s < kFleetCraftCount; ++s) stamp(&fleet_craft(s));
    // Probes and drones are stamped through the player's record; empty slots are passed over by
    // the null test in `stamp`.
    if (FleetCraftRecord* c = fleet_record(PlayerCraft)) {
        for (ProbeSlot& p : c->probe_slots) stamp(p.probe);
        for (RegionObject* d : c->drones) stamp(d);
    }
    for (RegionRecord* r = region_live_head(); r; r = r->next_live)
        for (RegionObject* o = r->objects; o; o = o->next)
            if (DynamicObject* d = o->as_dynamic(); d && d->crew_index >= 0) stamp(d);
}
