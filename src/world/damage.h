// Everything that hurts or ends an object: hits on any region object, the damage model of a
// DynamicObject, destruction (explosion, pods, bail-out, fleet bookkeeping, kill credit) and
// silent removal. Objects are never freed here: their life_state leaves live and the region's
// ageing and purge remove them later.
#pragma once

#include <cstdint>

struct DynamicObject;
struct RegionObject;

// A hit of damage points on any region object by culprit (or null; culprit_text names it then).
// A DynamicObject goes to dynamic_hit; other objects lose hit points and are destroyed below 0.
// Returns the object's life_state afterwards.
int8_t object_hit(RegionObject* obj, int32_t damage, RegionObject* culprit, const char* culprit_text,
                  int bypass_shields);
// The damage model of a DynamicObject: shields, hull, system levels, reactions, destruction.
void dynamic_hit(DynamicObject* obj, int32_t damage, RegionObject* culprit, const char* culprit_text,
                 int bypass_shields);
// Ends a live object. explode nonzero lets it drop pods and a fighter's pilot bail out. A
// projectile only logs; every other object leaves the live state (-127) and ages out.
void dynamic_destroy(RegionObject* obj, RegionObject* culprit, int explode);
// Removes an object without explosion, pods or kill credit.
void dynamic_vanish(DynamicObject* obj);
// The player craft's voice cues after a fleet hit and the fleet record's shield gauge.
void damage_cues(DynamicObject* obj, int old_hull_level, int old_integrity, int32_t old_shield, int new_hull_level);

