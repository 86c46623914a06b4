// Stand-ins for the collision pass's reactions, each until its owner lands.
#include "world/collision_pending.h"

#include "core/game_log.h"
#include "core/random.h"
#include "world/dynamic.h"

// stand-in until the fleet craft's weapon slots land: the spent entries are only logged.
void ordnance_slots_sync(DynamicObject* craft) {
    if (!craft || craft->craft_slot < 0) return;
    for (const OrdnanceEntry& e : craft->ordnance)
        if (e.count <= 0) game_log_above(2, "craft %d ordnance kind %d spent\n", craft->craft_slot, e.kind);
}

