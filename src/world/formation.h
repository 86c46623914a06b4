// Craft made on the spot: a single craft at a point facing another (instant_create), a group in a
// two-column formation behind its leader (formation_create), and the traffic that each region's
// wing generators spawn at intervals (wing_generate, run by the event queue's AG events). Also
// the table of 256 random unit directions and the random offsets built from it, and the choice
// of a fighter kind by level.
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;
struct RegionObject;
struct RegionRecord;
struct WingGenerator;

// Fills the direction table and finds the fighter kind range (start-up, after the object table).
void iam_init();
// A copy of a random entry of the direction table.
Vector3d random_direction();
// A random direction times min + (rand() mod steps) x (max - min) / steps (steps below 1 count 1).
Vector3d random_offset_vector(float min, float max, int steps);
// The first and last fighter kinds (type code 22, not an ejection seat); 0 and 0 when none.
int fighter_kind_first();
int fighter_kind_last();
// A fighter kind for level 0..11: higher levels reach further down the range. Never below the
// first fighter kind; 0 when the table has none.
int fighter_kind_pick(int level);

// A new object of the class concrete id, in region, at position facing the point facing, with
// its cruise speed as the speed demand and its orders reset. Null when the class is unknown.
DynamicObject* instant_create(RegionRecord* region, int kind, const Vector3d& position, const Vector3d& facing);

struct FormationRequest {
    RegionRecord* region = nullptr;
    int race = 0;
    int caste = 0;
    int count = 0;
    Vector3d position;
    Vector3d facing;  // the point the group faces
    int kind = 0;     // class concrete id
    RegionObject* target = nullptr;
    RegionObject* home = nullptr;
    bool escorting = false;
    bool cloak_copy = false;
};
// The leader of the new group, or null when none was created.
DynamicObject* formation_create(const FormationRequest& request);
// A standing order by caste for a craft without a home; false for castes that have none.
bool caste_mission_assign(DynamicObject& obj);

// The global wing-generation switch (scripts turn it on and off).
extern uint8_t WingGenerationOn;
// One attempt of a wing generator; queues the generator's next AG event.
void wing_generate(WingGenerator* generator);
