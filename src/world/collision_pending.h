// Services the collision pass calls whose owners have not landed yet (see collision_pending.cpp).
// The reactions walk_reverse and jink are DynamicObject members (world/dynamic.h).
#pragma once

#include "core/types.h"

struct DynamicObject;

// The weapon slots of a fleet craft whose ordnance entries ran out are marked unarmed (stand-in
// until the fleet craft's weapon slots land: logged at debug level 3).
void ordnance_slots_sync(DynamicObject* craft);

