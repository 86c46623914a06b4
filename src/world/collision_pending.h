// Services the collision pass calls whose owners have not landed yet (see collision_pending.cpp).
// The reactions walk_reverse and jink are DynamicObject members (world/dynamic.h).
#pragma once

#include "core/types.h"

struct DynamicObject;

// The weapon slots of a fleet craft whose ordnance entries ran out are marked unarmed (stand-in
// until the fleet craft's weapon slots land: logged at debug level 3).
void ordnance_slots_sync(DynamicObject* craft);

// ---- Guided weapons (stand-in: this block is removed when guided weapons land) ----
// Where a weapon leaving shooter at speed (units per second) meets a target at target_pos moving
// with target_vel: the point and the time in seconds. False when there is none.
bool ray_sphere_intersect(Vector3d* point, float* time, const Vector3d& target_pos, const Vector3d& target_vel,
                          const Vector3d& shooter, float speed);
