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


// ---- stand-in until the tactical map lands ----


// ---- stand-in until fleet craft systems upkeep and target identification lands: every object
// counts as fully scanned ----

int object_scan_percent(const RegionObject* obj) { return obj ? 100 : 0; }


int advisory_watch_skill() { return -1; }
