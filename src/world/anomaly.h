// Hyperspace rifts: a jump inside a region opens a rift with an entry point just ahead of the
// craft and an exit point just short of its destination. The craft brakes, turns toward the
// entry, shows the jump effect, travels from entry to exit on an eased curve over the rift's
// duration, shows the exit effect and leaves hyperspace. Rifts belong to their region's list.
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;
struct RegionRecord;

// States of a rift.
enum AnomalyState : int32_t {
    kRiftNew = 0,
    kRiftTurning = 1,
    kRiftEntryEffect = 2,
    kRiftTravelling = 3,
    kRiftArrived = 4,
    kRiftExitEffect = 5,
    kRiftFinished = 6,  // removed by the next anomaly_update
};

struct AnomalyNode {
    AnomalyNode* next = nullptr;
    Vector3d entry;
    Vector3d exit;
    int32_t elapsed = 0;   // ms travelled
    int32_t duration = 0;  // ms of the whole travel
    int32_t state = kRiftNew;

    // Computes the entry and exit points for craft (only while the rift is new).
    void place(DynamicObject& craft);
};

// The craft's start, its destination's position (a rift's exit when the destination itself
// travels through one) and the unit direction between them.
struct AnomalyRoute {
    Vector3d start;
    Vector3d destination;
    Vector3d direction;
};
AnomalyRoute anomaly_route(DynamicObject& craft);
// The ms left of the craft's travel through its rift (0 when overdue); -1 while it is not
// travelling through one.
int64_t anomaly_transit_left_ms(const DynamicObject& craft);
// start + direction x 5 craft radii.
Vector3d anomaly_entry_point(const DynamicObject& craft, const Vector3d& start, const Vector3d& direction);
// 350000 short of a destination object above radius 190000; else 5 x its radius (at most 100000)
// short, plus a random offset of one to two craft radii.
Vector3d anomaly_exit_point(DynamicObject& craft, const Vector3d& destination, const Vector3d& direction);

// Whether a jump toward the craft's destination saves more than 800000 units; the command craft
// also pays for it from the stock of item 71 (10 units with a ready jump crew).
bool anomaly_jump_check(DynamicObject* craft);
// A new rift of that duration at the head of the craft's region's list (the caller sets the
// craft's anomaly to it).
AnomalyNode* anomaly_add(DynamicObject* craft, int32_t duration);
// Per frame: travelling rifts age by dt; finished rifts are removed and release their craft.
void anomaly_update(RegionRecord* region, int32_t dt);
// Frees every rift of the region; objects of the region forget theirs.
void anomalies_free(RegionRecord* region);
// The eased progress 0..1 of d ms out of c (1 for a duration of 0 or less).
double anomaly_progress(int32_t elapsed, int32_t duration);
// The travel through the craft's rift, run by the motion update instead of normal motion.
void rift_travel(DynamicObject* craft, int32_t dt);
