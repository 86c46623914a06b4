// Loading, unloading and finding regions.
#include "regions/region_load.h"

#include <strings.h>

#include <string>

#include "gfx/zqModel.h"
#include "regions/region.h"
#include "regions/mission.h"
#include "regions/script_move.h"
#include "regions/surface_ref.h"
#include "core/console.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "world/anomaly.h"
#include "world/dynamic.h"
#include "world/model_group.h"
#include "world/objrefs.h"

// Brings region records to life, empties them again, and resolves names to records. A load links
// the record into the live list, reads its group file and only then sets `loaded`, so a later call
// returns at once and creates or places no craft, whatever its arguments. An unload frees what the
// region holds but leaves `loaded` and the list head alone; regions_reset settles those for the
// whole region array.
RegionRecord* region_load(RegionRecord* region, int create_craft, int place_craft) {
    if (!region) {
        game_log_printf("NULL region in region_load\n");
        throw GameExit("NULL region in region_load\n", 1);
    }
    if (region->loaded) return region;

    RegionRecord*& head = region_live_head();
    // `at` holds the address of a link, so the walk ends on the link that already leads to this
    // region or on the empty one at the tail. A region is therefore not linked twice, and an empty
    // list needs no special case.
    RegionRecord** at = &head;
    while (*at && *at != region) at = &(*at)->next_live;
    if (!*at) {
        region->next_live = nullptr;
        *at = region;
    }

    const std::string name = region->surface ? std::string("NULL.3DC") : std::string(region->name ? region->name : "") + ".3DC";
    if (!group_file_load(name.c_str(), region)) {
        game_log_printf("Error Loading %s\n", name.c_str());
        std::fprintf(stderr, "Error Loading %s\n", name.c_str());
        console_key_wait();
        throw GameExit("", 1);
    }
    region->loaded = 1;
    if (create_craft) {
        region_craft_load(region);
        if (place_craft)
            for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next))
                if (o->has_script()) script_start_place(o);
    }
    return region;
}

void region_unload(RegionRecord* region) {
    if (!region) return;
    region_items_free(*region);
    anomalies_free(region);  // the objects still in the list forget their rifts first
    // Each entry is unlinked before it is freed, so the head does not point at a freed object
    // while references are dropped.
    while (RegionObject* t = region->transients) {
        region->transients = t->next;
        t->next = nullptr;
        object_references_unload(t);
        region_object_free(t);
    }
    while (DynamicObject* o = region->objects) {
        region->objects = static_cast<DynamicObject*>(o->next);
        o->next = nullptr;
        game_log_above(2, "freeing %s\n", o->model_group ? o->model_group->name.c_str() : "object");
        if (o->craft_slot >= kSlotCommandCraft && o->craft_slot <= kSlotAlterEgo) {
            o->release();  // a fleet craft's record stays, emptied
        } else {
            object_references_unload(o);
            region_object_free(o);  // released on its way
        }
    }
    region->objects_tail = nullptr;
    region->object_count = 0;
    while (SurfaceRef* s = region->surface_refs) {
        region->surface_refs = s->next;
        delete s;
    }
    region->next_live = nullptr;
}

void regions_reset() {
    // Goes through the array and not the live list: region_unload clears next_live, so a walk
    // along the list would end after its first region.
    for (RegionRecord& r : region_array()) {
        region_unload(&r);
        r.flags = 0;
        r.loaded = 0;
        r.group = nullptr;
        for (StaticStructure& s : r.structures) s.object = nullptr;
    }
    region_live_head() = nullptr;
}

RegionRecord* region_find_by_name(const char* name) {
    if (!name) return nullptr;
    for (RegionRecord& r : region_array())
        if (r.name && strcasecmp(r.name, name) == 0) return &r;
    return nullptr;
}

RegionRecord* start_region_find(const char* name) {
    if (!name || !*name) return nullptr;
    if (RegionRecord* r = region_find_by_name(name)) return r;
    const std::string marked = std::string(name) + "Z";
    RegionRecord* r = region_find_by_name(marked.c_str());
    // Only a space region is searched for surfaces; no match, or a surface region found directly,
    // goes back as it is.
    if (!r || r->surface != 0) return r;
    for (RegionRecord& s : region_array())
        if (s.surface != 0 && s.parent == r) return &s;
    return r;
}
