// Stand-ins for services the per-object update and the motion code call. Each keeps the least
// behaviour its caller relies on; the owning code replaces them as it lands.
#include "world/motion_pending.h"

#include "world/dynamic.h"
#include "world/fleet_craft.h"

// ---- stand-in until the object record's pilot query lands ----

int DynamicObject::pilot_skill() const {
    if (craft_slot >= 0 && craft_slot < kFleetCraftCount) return 100;
    return disabled ? 0 : system_level[0];
}
