// Launches of the player's fleet craft: a fighter, shuttle, ground vehicle or the player's own
// person leaves its carrier (readiness in the player record, the craft's object built from its
// class, its crew rated, placed at its bay exit, moved into the carrier's region and, when the
// player is aboard it, taken over). Menu-level entries launch a fighter or shuttle, call a shuttle
// back, and carry out the departure of a stolen craft.
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;
struct FleetCraftRecord;
struct RegionObject;
struct RegionRecord;

// Launches craft (a fleet craft record) from carrier into region (null: the carrier's region):
// nonzero when it was launched, 0 when refused (nothing changed).
int asset_launch(DynamicObject* craft, DynamicObject* carrier, RegionRecord* region = nullptr);
// The object kind of the player's own person on a planet surface: the kind whose model is the
// player record's `SelfModel` ("COMMANDER_A.3D" when it is empty) and that a class builds; 0
// when none, and the person cannot leave a craft there.
int own_model_kind();
// The player's own person set out into region as the player's craft, from a carrier or, for a
// career without a ship of its own, at its base: crew member 0 goes to the on-planet or in-space
// task with duty away (on a planet at the region's structure); the kind the person is built as
// is returned (own_model_kind() on a planet surface, the space suit's class in space), 0 when
// the data have none (logged; nothing changed).
int person_set_out(RegionRecord* region);
// The person's object, once built from its kind: crew index 0, seek and destroy, the person's
// script identity.
void person_object_setup(FleetCraftRecord& person);
// The person stands on the ground of its surface region below where it is (on deck when given).
void person_stand(FleetCraftRecord& person, RegionObject* deck);
// Fighter n (0..15, craft slot n + 1): its launch, or the departure of a stolen fighter.
void fighter_launch(int n);
// Shuttle n (0..15, craft slot n + 17): launch, recall, or the departure of a stolen shuttle.
void support_craft_launch(int n);
// The ground crew call the shuttle back and it returns to base.
void shuttle_recall(DynamicObject* shuttle);

// Where a craft of a slot leaves its carrier, in the carrier's frame (first, second, third axis),
// and the look direction added in world axes.
struct LaunchExit {
    Vector3d point;
    Vector3d look;
};
LaunchExit launch_exit(int slot, double carrier_radius, double own_radius);
// A fighter's pilot rating from the pilot's byte v (100 for the commander) and the two skills
// (0 without co-pilot): (v + (pilot + copilot) x 4 + 181) / 181 in integers.
int pilot_rating(int v, int pilot_skill, int copilot_skill);
