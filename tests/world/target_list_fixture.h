// A small world for the target list and the choosers that read it: an object table with a craft,
// a missile, a navigation beacon and a kind without class flags; one space region whose objects
// the test adds; the player in a fleet craft record of that region.
#pragma once

#include <memory>
#include <vector>

#include "core/flight_state.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "regions/region.h"
#include "world/alliance.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/target_list.h"

namespace target_fixture {

enum Kind : int16_t { kCraft = 0, kMissile = 1, kBeacon = 2, kNoFlags = 3 };

struct World {
    RegionRecord region;
    std::vector<std::unique_ptr<DynamicObject>> owned;
    DynamicObject* tail = nullptr;
    FleetCraftRecord* player = nullptr;

    explicit World(int player_slot = kSlotFirstFighter) {
        sine_table_build();
        alliance_init();
        region_record_clear(region);
        region.name = "TESTZ";
        object_kind_names() = {{"CRAFT.3D", "craft", 0x1030}, {"MISSILE.3D", "missile", 0x1300},
                               {"BEACON.3D", "beacon", 0x100A}, {"ROCK.3D", "rock", 0}};
        object_data().assign(4, ObjectData{});
        fleet_craft_records_init();
        player = &fleet_craft(player_slot);
        join(*player, {0, 0, 0});
        player->in_service = kCraftOut;
        PlayerCraft = player;
        TacOpsRegion = nullptr;
        target_list_init();
    }
    ~World() {
        PlayerCraft = nullptr;
        for (FleetCraftRecord& r : fleet_craft_records()) {
            fleet_record_reset(r);
            r.next = nullptr;
            r.relations.clear();
            r.selected_target = r.tractor_target = r.tow_target = r.dock_target = nullptr;
            r.life_state = kLifeLive;
            r.drones.fill(nullptr);
            for (ProbeSlot& p : r.probe_slots) p.probe = nullptr;
        }
        object_kind_names().clear();
        object_data().clear();
        target_list_free();
    }
    // Appends an object to the region's list.
    void join(DynamicObject& o, Vector3d at) {
        o.flags |= kFlagRegionObject | kFlagDynamic;
        o.region = &region;
        o.position = o.placement.position = at;
        o.next = nullptr;
        if (tail) tail->next = &o;
        else region.objects = &o;
        tail = &o;
    }
    // A new object of a kind; caste kCasteHazard is neither friend nor foe of the player.
    DynamicObject& add(int16_t kind, Vector3d at, uint8_t caste = kCasteHazard) {
        owned.push_back(std::make_unique<DynamicObject>());
        DynamicObject& o = *owned.back();
        o.kind = kind;
        o.caste = caste;
        o.radius = 10;
        join(o, at);
        return o;
    }
    // A fleet craft of a slot in this region.
    FleetCraftRecord& fleet(int slot, Vector3d at) {
        FleetCraftRecord& r = fleet_craft(slot);
        r.kind = kCraft;
        r.caste = player->caste;
        r.in_service = kCraftOut;
        join(r, at);
        return r;
    }
    // Makes the object hostile to the player.
    void hostile(DynamicObject& o) { player->relation_add(&o, 1); }
    int rebuild() {
        target_list_invalidate();
        return target_list_build(&region);
    }
    int count() const { return target_list_count(); }
    const TargetEntry& entry(int i) const { return target_list_entries()[i]; }
    // The entry of an object, or null.
    const TargetEntry* find(const RegionObject* o) const {
        for (int i = 0; i < count(); ++i)
            if (entry(i).object == o) return &entry(i);
        return nullptr;
    }
};

}  // namespace target_fixture
