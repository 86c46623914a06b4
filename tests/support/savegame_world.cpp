/*
 * Builds a complete small world in memory by writing each table with the fixture writers and
 * parsing it back, then starts the player in it through the normal restart. The tables refer to
 * one another by position and number, so the order of the kinds, classes and regions matters.
 * Tests add objects, then empty the world or reload it from saved bytes; the destructor undoes the
 * global state the constructor set.
 */
#include "support/savegame_world.h"

#include "core/flight_state.h"
#include "core/game_config.h"
#include "gfx/GfxD3D.h"
#include "regions/connect.h"
#include "regions/region.h"
#include "shell/restart.h"
#include "shell/savegame.h"
#include "support/regionfix.h"
#include "world/class.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace testsupport {

SaveGameWorld::SaveGameWorld() {
    std::vector<ObjectData> recs(kKindCount);
    recs[kFighter].type_code = 22;
    recs[kShuttle].type_code = 20;
    recs[kCarrier].type_code = 24;
    recs[kStation].type_code = 26;
    // These names follow the order of Kind, so that entry 1, say, is the fighter in both lists.
    objects_parse(objects_file_write(recs, {{"RANDOM.3D", "random", 0}, {"FIGHTER.3D", "fighter", 0},
                                            {"SHUTTLE.3D", "shuttle", 0}, {"CARRIER.3D", "carrier", 0},
                                            {"STATION.3D", "station", 0}},
                                      0),
                  "objects.dat");
    // The carrier has two turrets (the scout's gun as their weapon) on mounts above and below.
    using V = ClassValueDesc;
    // Reference 1 is the number SCOUT has in the class list below.
    const auto turret = [](int16_t n) { return V::Structure({V::Short(n), V::Ref(1)}); };
    // The object table must be parsed before this, and the count of 2 matches the two turret
    // weapons given to KORVANE.
    MountGroup& mounts = object_data()[kCarrier].turrets;
    mounts.count = 2;
    mounts.placements = {MountPlacement{{0, 30, 5}, {0, 31, 5}}, MountPlacement{{0, -30, -5}, {0, -31, -5}}};
    class_parse(class_file_write({{"SCOUT", 1, kFighter, {}, {}},
                                  {"TRANSPORT_SHUTTLE", 2, kShuttle, {}, {}},
                                  {"KORVANE", 3, kCarrier, {}, {{kAttrTurretWeapons, V::List({turret(0), turret(1)})}}},
                                  {"STATION", 4, kStation, {}, {}}}),
                "objclass.dat");
    RegionDesc nul = region_with_stations("nulspace", {});
    RegionDesc start = region_with_stations("STARTZ", {{1000, 0, 0}, {-1000, 0, 0}});
    RegionDesc ground = region_with_stations("GROUNDZ", {});
    ground.surface = 7;
    ground.parent = 1;
    ground.palette_name = "ground";
    ground.body_picture = "ground";
    RegionDesc other = region_with_stations("OTHERZ", {{0, 500, 0}});
    // Position here is the region's index: nulspace 0, STARTZ 1, GROUNDZ 2, OTHERZ 3. That is why
    // the ground's parent is 1.
    connect_parse(connect_file_write({nul, start, ground, other}), "connect.dat");
    for (const char* m : {"STATION.3D", "FIGHTER.3D", "SHUTTLE.3D", "CARRIER.3D", "RANDOM.3D"})
        files_.main[m] = box_model_file(50);
    for (const RegionDesc* r : {&nul, &start, &other})
        files_.main[r->name + ".3DC"] = group_file_write(region_group(*r, "STATION.3D"));
    // Stored under NULL rather than the region's own name; having no stations, it holds a child
    // but no instances.
    files_.main["NULL.3DC"] = group_file_write(region_group(ground, "STATION.3D"));
    gfx_ = std::make_unique<GfxD3D>();
    if (gfx_->Initialize(nullptr, nullptr) != 1) return;
    fleet_craft_records_init();
    gamer = &player;
    // Cleared first, so that a craft found after the restart is one this restart made.
    PlayerCraft = nullptr;
    savegame_blocked() = false;
    player.AssetClass = "NONE";
    player.AssetModel = "FIGHTER.3D";
    player.StartRegion = "STARTZ";
    player.DockLocation = "HOME DOCK";
    restart();
    ok_ = PlayerCraft != nullptr;
}

// The world is emptied while the player record and renderer still exist. The global pointer is
// then cleared because it points into this object.
SaveGameWorld::~SaveGameWorld() {
    world_reset(false);
    model_refusals_clear();  // a case's damaged model is not the next case's
    gamer = nullptr;
    savegame_blocked() = false;
    world_free();
    class_free();
    objects_free();
    game_config().SetExitOption(0);
    gfx_.reset();
}

// The region must exist, since the lookup is dereferenced at once.
DynamicObject* SaveGameWorld::add(int region, int kind, const Vector3d& at) {
    RegionRecord& r = *region_at(region);
    auto* o = new DynamicObject;
    dynamic_init(o, &r, kind, nullptr, false);
    region_object_insert(r, o, nullptr);
    o->position_set(at);
    return o;
}

void SaveGameWorld::empty() {
    world_reset(false);
    for (FleetCraftRecord& r : fleet_craft_records()) fleet_record_reset(r);
}

// The previous world is gone even if the bytes are refused, because emptying comes first.
bool SaveGameWorld::reload(const std::vector<uint8_t>& bytes) {
    empty();
    return savegame_restore(bytes, "save\\player.sav");
}

}  // namespace testsupport
