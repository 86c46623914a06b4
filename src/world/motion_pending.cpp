// Stand-ins for services the per-object update and the motion code call. Each keeps the least
// behaviour its caller relies on; the owning code replaces them as it lands.
#include "world/motion_pending.h"

#include <algorithm>
#include <cmath>

#include "world/target_list.h"
#include "regions/region.h"
#include "regions/surface_ref.h"
#include "core/game_log.h"
#include "core/flight_state.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/objrefs.h"
#include "world/steering_pending.h"
#include "world/projectile.h"
#include "world/update.h"
#include "world/damage_pending.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

Vector3d column(const Placement& p, int c) { return {p.rot[0][c], p.rot[1][c], p.rot[2][c]}; }

}  // namespace

// ---- stand-in until the object record's pilot query and tractor test land ----

int DynamicObject::pilot_skill() const {
    if (craft_slot >= 0 && craft_slot < kFleetCraftCount) return 100;
    return disabled ? 0 : system_level[0];
}

bool DynamicObject::resists_tractor() const {
    if (game_log_level() >= 2 || craft_slot <= 0 || disabled) return false;
    const FleetCraftRecord* rec = fleet_record(this);
    if (!rec || rec->in_service != 5) return false;
    if (integrity >= 75) return true;
    if (integrity < 25) return false;
    return kvl::rand() % 50 > integrity - 25;
}

// ---- stand-in until the player record's load-space queries land (Shuttles, ground vehicles and
// drones): a shuttle holds 2000 load units and a ground vehicle 500, less the load size of every
// unit its load table already holds ----

int craft_load_space(int slot) {
    if (!gamer) return 0;
    const bool shuttle = slot >= kSlotFirstShuttle && slot <= kSlotLastShuttle;
    const bool vehicle = slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle;
    if (!shuttle && !vehicle) return 0;
    const auto& load = shuttle ? gamer->Shuttles[static_cast<size_t>(slot - kSlotFirstShuttle)].Cargo
                               : gamer->GroundVehicles[static_cast<size_t>(slot - kSlotFirstVehicle)].Load;
    const auto& items = data_tables().items;
    int64_t used = 0;
    for (size_t k = 0; k < load.size(); ++k)
        if (load[k] > 0 && k < items.size()) used += int64_t{load[k]} * items[k].Displacement();
    const int64_t space = (shuttle ? 2000 : 500) - used;
    return static_cast<int>(std::clamp<int64_t>(space, 0, 0x7fffffff));
}


// ---- stand-in until the tactical map lands ----


// ---- stand-in until fleet craft systems upkeep and target identification lands: every object
// counts as fully scanned ----

int object_scan_percent(const RegionObject* obj) { return obj ? 100 : 0; }

// ---- stand-in until the player record's systems land ----

void player_damage_shuttle_system(int shuttle, int system, int condition) {
    game_log_printf("shuttle %d system %d damaged to %d\n", shuttle, system, condition);
}
int advisory_watch_skill() { return -1; }
