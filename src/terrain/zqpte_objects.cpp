// Surface objects: the map objects of the cells under the terrain mesh realised as game objects
// of the region, each with a SurfaceRef that keeps it while something touches it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

#include "core/frame_clock.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "terrain/pte.h"
#include "terrain/ptemap.h"
#include "terrain/ptepof.h"
#include "terrain/zqpte.h"
#include "terrain/zqpte_mesh.h"
#include "terrain/zqpte_state.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/damage.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/model_group.h"
#include "world/objects.h"
#include "world/objrefs.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/target_list.h"

namespace {

// Turns the map objects of the cells under the terrain mesh into game objects of a region, and
// takes them out again when nothing needs them. pte_realise_area drives this: it textures the
// polygons, hands each cell's objects to cell_objects_realise, which places them and calls
// ref_create, and then releases what is no longer needed. Each SurfaceRef and its object point at
// each other, so the object's pointer is cleared before a reference is deleted. Placements rest on
// the glue's origin and centre cell, which must be current before any of this runs. The region set
// here overrides the glue's own.
RegionRecord* g_region = nullptr;

// A terrain-axis vector (x along world y, y against world x) in world axes.
Vector3d terrain_to_world(double tx, double ty, double tz) { return {-ty, tx, tz}; }

// A map that names a type with neither a model nor a group ends the game, with the type's name in
// both the log and the exit text.
[[noreturn]] void unknown_object(const std::string& type) {
    game_log_printf("PTE reference to unknown object: %s\n", type.c_str());
    throw GameExit("PTE reference to unknown object: " + type + "\n", 1);
}

SurfaceRef* find_ref(RegionRecord& region, int32_t id, int32_t sub) {
    // Both numbers must match: an object made from a single model has sub 0, while the members of
    // a group share the id and count from 1.
    for (SurfaceRef* s = region.surface_refs; s; s = s->next)
        if (s->first_id == id && s->second_id == sub) return s;
    return nullptr;
}

// Creates or refreshes the reference (id, sub) of a map object of the given kind at a world
// placement.
void ref_create(RegionRecord& region, int32_t id, int32_t sub, int kind, const Placement& at, const pteObject& map) {
    SurfaceRef* ref = find_ref(region, id, sub);
    // A reference that has lost its object or has been released does not count; a new one with the
    // same key is made instead.
    const bool live = ref && ref->object && !(ref->flags & kSurfaceRefNoRespawn);
    if (live) {
        ref->Touch();
        if (ref->flags & kSurfaceRefDestroyed) {
            // The object of a destroyed reference is marked vanished again rather than brought
            // back to life.
            if (DynamicObject* d = ref->object->as_dynamic()) d->life_state = kLifeVanished;
        }
        // An object already placed keeps its present position, so one that has moved is not pulled
        // back to its map place at each rebuild.
        if (ref->flags & kSurfaceRefPlaced) return;
    } else {
        ref = new SurfaceRef();
        ref->Touch();
        ref->flags = kSurfaceRefCreated;
        ref->first_id = id;
        ref->second_id = sub;
        // From here the region's list owns the reference; the release pass in pte_realise_area or
        // the debug purge deletes it.
        region_surface_ref_push(region, ref);
        const ObjectData& od = object_data()[static_cast<size_t>(kind)];
        // The flag is only noted here. The halt itself waits until the object is in the region and
        // linked to its reference.
        if (!(od.behaviour_flags & 0x20)) ref->flags |= kSurfaceRefOrdersReset;
        auto* obj = new DynamicObject();
        dynamic_init(obj, &region, kind, nullptr, false);
        obj->placement = at;
        obj->position = at.position;
        obj->velocity = {0, 0, 0};
        region_object_insert(region, obj, nullptr);
        // Request codes such as "any" or "hostile" are drawn once here, at creation, so a
        // refreshed object keeps its race and caste.
        const int race = race_pick(static_cast<int16_t>(map.race));
        const int caste = caste_pick(static_cast<int16_t>(map.caste));
        // Results beyond the tables are brought into range: a race of 20 becomes 14, a caste of 25
        // becomes 0.
        obj->race = static_cast<uint8_t>(race > 14 ? 14 : race);
        obj->caste = static_cast<uint8_t>(caste > 19 ? 0 : caste);
        // No line end here: the position logged further down completes the line.
        game_log_above(1, "%s id %d,%3d created on surface ", object_name_long(obj), id, sub);
        obj->attached_item = ref;
        ref->object = obj;
        if (ref->flags & kSurfaceRefOrdersReset) order_halt(obj);
    }
    ref->position = at.position;
    game_log_above(1, "at %f,%f,%f\n", at.position.x, at.position.y, at.position.z);
    // This also moves an existing object whose reference was not yet marked as placed.
    if (DynamicObject* d = ref->object ? ref->object->as_dynamic() : nullptr) {
        d->placement = at;
        d->position = at.position;
    }
    ref->flags |= kSurfaceRefPlaced;
}

// The world placement of a map object of local cell (col, row).
Placement object_placement(const pteObject& o, const ObjectDescriptor* desc) {
    const PteGlueState& g = pte_glue();
    // 64 bits, so that adding the extents cannot overflow the map coordinate.
    int64_t x = o.x, y = o.y;
    if (desc) {
        // Moves the point from the model's origin to the middle of its extents. With extents of
        // -100 and 300 the shift is (300 - 100) / 2 = 100.
        x += (static_cast<int64_t>(desc->extents[1]) - std::llabs(desc->extents[0])) / 2;
        y += (static_cast<int64_t>(desc->extents[3]) - std::llabs(desc->extents[2])) / 2;
    }
    // The cell comes from the object's own map coordinate, before the shift by the extents.
    const int col = o.x >> kPteCellShift, row = o.y >> kPteCellShift;
    const int64_t cell = int64_t{1} << kPteCellShift;
    // Adding the cell size and taking the remainder again keeps the offset from going negative.
    // The shift then drops the low 16 bits, so positions fall on steps of 100: an offset of
    // 0x28000 gives 200.
    const double fx = static_cast<double>(((x % cell) + cell) % cell >> 16) * 100.0;
    const double fy = static_cast<double>(((y % cell) + cell) % cell >> 16) * 100.0;
    Placement p;
    // The origin belongs to the glue's centre cell. One row further on is 800 less in world x, one
    // column further on is 800 more in world y.
    p.position.x = g.origin.x - 800.0 * (row - g.cy) - fy;
    p.position.y = g.origin.y + 800.0 * (col - g.cx) + fx;
    // The ground height is looked up at the final x and y, so both must be set first.
    p.position.z = pte_height_get(p.position.x, p.position.y);
    const std::array<int32_t, 3>* axes[3] = {&o.axis1, &o.axis2, &o.axis3};
    // An object with all axes zero has no orientation of its own and keeps the rotation a new
    // Placement starts with.
    const bool none = o.axis1 == std::array<int32_t, 3>{} && o.axis2 == std::array<int32_t, 3>{} && o.axis3 == std::array<int32_t, 3>{};
    for (int c = 0; c < 3 && !none; ++c) {
        // The axes are fixed point with 65536 as one; each becomes a column of the rotation
        // matrix.
        const Vector3d w = terrain_to_world((*axes[c])[0] / 65536.0, (*axes[c])[1] / 65536.0, (*axes[c])[2] / 65536.0);
        p.rot[0][c] = static_cast<float>(w.x);
        p.rot[1][c] = static_cast<float>(w.y);
        p.rot[2][c] = static_cast<float>(w.z);
    }
    return p;
}

void cell_objects_realise(RegionRecord& region, const PteCellList& list) {
    for (const auto& po : list) {
        const pteObject& o = *po;
        const Placement at = object_placement(o, o.desc);
        // A single model is tried first. A miss comes back as objects_kind_count(), and then the
        // name is tried as a group.
        const int kind = pte_class_find((o.type + ".3D").c_str());
        if (kind < objects_kind_count()) {
            ref_create(region, o.id, 0, kind, at, o);
            continue;
        }
        ModelGroup* group = group_from_3dg((o.type + ".3DG").c_str());
        if (!group || !(group->flags & kGroupFrom3dg)) unknown_object(o.type);
        std::vector<RegionObject*> members;
        // Inserting at the front reverses the group's list.
        for (RegionObject* m = group->objects; m; m = m->next)
            if (m->flags & kGroupInstanceFlag) members.insert(members.begin(), m);  // file order
        // The number is part of the reference's key, so the members must come in the same order on
        // every pass, or an existing object would be taken for a different member.
        int sub = 0;
        for (RegionObject* m : members) {
            Placement mp = at;
            // The member's offset along the object's axes (the rotation's columns).
            const Vector3d& q = m->position;
            for (int r = 0; r < 3; ++r) {
                // The rotated offset is added to height as well, so members keep their heights
                // relative to the group's anchor instead of each following the ground below it.
                const double off = at.rot[r][0] * q.x + at.rot[r][1] * q.y + at.rot[r][2] * q.z;
                (r == 0 ? mp.position.x : r == 1 ? mp.position.y : mp.position.z) += off;
            }
            ref_create(region, o.id, ++sub, m->kind, mp, o);
        }
    }
}

// Still needed: no reference, keep-alive left, not plainly live, or referring to a live object.
bool needed(DynamicObject& d) {
    // Objects that did not come from the map have no reference and are never released here.
    if (!d.attached_item) return true;
    if (d.attached_item->keep_alive > 0) return true;
    // An object already on its way out is left to finish; only plainly live ones are released.
    if (d.life_state != kLifeLive) return true;
    bool refers = false;
    object_references_each(d, [&](RegionObject* o) { refers = refers || (o && o->is_live()); });
    return refers;
}

}  // namespace

// Null hands the choice back to the region index held by the glue.
void pte_realise_region_set(RegionRecord* region) { g_region = region; }

RegionRecord* pte_realise_region() {
    if (g_region) return g_region;
    return region_at(pte_glue().region_index);
}

void pte_surface_list_forget() {}

int pte_class_find(const char* name) {
    const int k = objects_find_model(name ? name : "");
    // A miss is reported as the number of kinds, not as -1, so callers test for a result below
    // objects_kind_count().
    return k < 0 ? objects_kind_count() : k;
}

bool pte_object_centre(RegionRecord* region, const char* name, Vector3d& centre) {
    // The local map covers the current region only, so any other region gets false and centre is
    // left untouched.
    if (!region || !name || !*name || region->index != pte_current_region()) return false;
    for (const PteCellList& cell : pte_local_map().objects)
        for (const auto& o : cell)
            if (strcasecmp(o->type.c_str(), name) == 0) {
                // Worked out from the map entry, so the object need not be realised. The first
                // match in cell order wins.
                centre = object_placement(*o, o->desc).position;
                return true;
            }
    return false;
}

void pte_region_autogen(RegionRecord* region, const char* type, int32_t map, int32_t count, int32_t x, int32_t y) {
    const std::string planet = pte_region_planet(region);
    std::string why;
    // An id of 0 means nothing was placed, and the reason goes to the log only.
    const int32_t next = pteAutoGenObj(planet.c_str(), type, map, count, x, y, &why);
    if (next)
        game_log_above(1, "autogen %s on %s map %d: next id %d\n", type ? type : "", planet.c_str(), map, next);
    else
        game_log_above(1, "autogen %s on %s map %d: nothing placed: %s\n", type ? type : "", planet.c_str(), map, why.c_str());
}

void pte_realise_area(int x0, int y0, int x1, int y1) {
    pte_surface_list_forget();
    game_log_above(1, "-- REALISE objects in area %d,%d,%d,%d\n --", x0, y0, x1, y1);
    RegionRecord* region = pte_realise_region();
    PteGlueState& g = pte_glue();
    PteTerrainMesh& mesh = g.mesh;
    const PteLocalMap& map = pte_local_map();
    const int n = x1 - x0 + 1;  // vertices a row; n - 1 squares
    const bool barren = region && (region->flags & kRegionBarren);
    // The upper bounds are left out because squares lie between vertices: 27 points a side make 26
    // squares.
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col) {
            const bool inside = col >= 0 && row >= 0 && col < kPteMapSide && row < kPteMapSide;
            const size_t square = static_cast<size_t>(row - y0) * static_cast<size_t>(n - 1) + static_cast<size_t>(col - x0);
            // This wraps round for cells off the map, so it may be used only after checking
            // inside.
            const size_t cell = static_cast<size_t>(row) * kPteMapSide + static_cast<size_t>(col);
            for (int t = 0; t < 2; ++t) {
                const size_t index = 2 * square + static_cast<size_t>(t);
                // An area larger than the mesh still gets its objects, but has no polygons to
                // texture.
                if (index >= mesh.polygons.size()) continue;
                PteMeshPoly& p = mesh.polygons[index];
                if (p.active) {
                    // Only the low 12 bits of the map entry go into the polygon. Squares off the
                    // map get texture 0.
                    p.texture = static_cast<int16_t>(inside ? map.textures[cell] & 0xfff : 0);
                    p.colour = inside ? map.colours[cell] : 0;
                }
            }
            // A barren region gets its ground textures but no objects.
            if (inside && region && !barren && !map.objects[cell].empty()) cell_objects_realise(*region, map.objects[cell]);
        }
    // Without a region the textures above are still set, but nothing is realised or released.
    if (!region) return;
    // What the player's side refers to stays.
    for (FleetCraftRecord& c : fleet_craft_records())
        if (c.region == region) c.TouchSurfaceRefs();
    // Must follow the touching of the fleet's references above, or objects the player's side still
    // refers to could be judged unneeded.
    for (DynamicObject* d = region->objects; d; d = static_cast<DynamicObject*>(d->next)) {
        if (!d->attached_item || needed(*d)) continue;
        // The mark tells the last loop to delete this reference, and ref_create not to reuse it.
        d->attached_item->flags |= kSurfaceRefNoRespawn;
        // The object stays in the list until region_purge, since the loop still has to read its
        // next pointer.
        dynamic_vanish(d);
    }
    region_purge(*region, false);
    // Walking by the address of the link lets the first reference be unlinked like any other.
    SurfaceRef** link = &region->surface_refs;
    while (SurfaceRef* s = *link) {
        if (s->flags & kSurfaceRefNoRespawn) {
            *link = s->next;
            // An object that is still there after the purge must not keep a pointer to the deleted
            // reference.
            if (s->object) s->object->attached_item = nullptr;
            delete s;
        } else {
            link = &s->next;
        }
    }
    target_list_invalidate();
}

void pte_surface_debug_purge(RegionRecord* region) {
    if (!region) return;
    int removed = 0;
    for (DynamicObject* d = region->objects; d; d = static_cast<DynamicObject*>(d->next)) {
        // These objects stay in the region; the loop below still cuts their link to a surface
        // reference.
        if (d->craft_slot >= kSlotCommandCraft && d->craft_slot <= kSlotAlterEgo) continue;
        // Silently: no explosion, no departure trigger, no report; the purge below frees it.
        d->life_state = kLifeVanished;
        d->lifetime = kLifetimeExpired;
        d->hold_time = 0;
        d->effect_time = 0;
        ++removed;
    }
    int listed = 0;
    while (SurfaceRef* s = region->surface_refs) {
        // Taking the head each time leaves the region with an empty list.
        region->surface_refs = s->next;
        game_log_printf("PIO: flags %02X ", static_cast<unsigned>(s->flags & 0xFFu));
        if (s->object) {
            const ModelGroup* group = s->object->model_group;
            game_log_printf("%08X '%s' ", static_cast<unsigned>(s->object->flags), group ? group->name.c_str() : "");
            s->object->attached_item = nullptr;
        } else {
            game_log_printf("'<NULL>' ");
        }
        game_log_printf("key: %d,%d\n", s->first_id, s->second_id);
        delete s;
        ++listed;
    }
    // The longest text, with two 11-character numbers, takes 37 bytes including the end mark.
    char text[64];
    snprintf(text, sizeof text, "DPIOS: %d, DYNS:%d", listed, removed);
    crew_message_post(-15, text, nullptr, nullptr, 3000, 15, 0);
    // Runs after the references are gone, so the objects it handles no longer point at them.
    region_purge(*region, false);
    target_list_invalidate();
}

void pte_surface_refs_age(RegionRecord* region, int32_t dt) {
    if (!region) return;
    // Stops at 0: 500 aged by 200 leaves 300, aged by 800 leaves 0. Reaching 0 releases nothing by
    // itself; needed() merely stops holding the object for that reason.
    for (SurfaceRef* s = region->surface_refs; s; s = s->next) s->keep_alive = s->keep_alive > dt ? s->keep_alive - dt : 0;
}

void pte_surface_targets_add(RegionRecord* region, const Placement& placement, int forced) {
    if (!region) return;
    for (SurfaceRef* s = region->surface_refs; s; s = s->next) {
        // Tested before each add, since the list may fill up part way through.
        if (target_list_count() >= kTargetListSize) return;
        if (s->flags & (kSurfaceRefDestroyed | kSurfaceRefNoRespawn)) continue;
        if (s->object && (s->object->flags & 0x80000000u)) target_list_add(s->object, placement, forced);
    }
}
