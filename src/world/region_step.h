// The region step: one simulation step of a live region, run by the flight loop once per frame
// for every region flagged to step, in this fixed order: each object's update (objects held in
// tow by a tower that still holds them are moved by their tower instead), the weapons step of
// objects that asked to weigh firing, the player's pending weapon release, the ageing and motion
// of the region's shots, the collision pass and the purge of dead objects; then the cinematic
// motion of the external camera when it shows this region.
#pragma once

#include <cstdint>
#include <functional>

#include "core/types.h"

struct RegionRecord;
struct RegionObject;
struct DynamicObject;

// Region flag bits the step writes: more than 16 guided weapons launched by objects without a
// fleet slot are in flight (0x100); more than 8 of them by type-26 objects (0x200); more than 4
// by type-24 objects (0x400). The weapons step holds back launches by them.
constexpr int16_t kRegionManyGuided = 0x100;
constexpr int16_t kRegionManyGuided26 = 0x200;
constexpr int16_t kRegionManyGuided24 = 0x400;

// Set by an object's update when it should weigh firing; cleared before each object's update.
extern uint8_t FireRequest;
// The position of the shot being moved (shared with the shot motion).
extern Vector3d ShotWorkPosition;
// The external camera's cinematic motion: 0 idle, 1 following a strike, 2 strike descent,
// 3 hand-back. It turns CameraYaw and CameraPitch and changes CameraZoom (the distance) toward
// CameraSweepTarget.
extern int CameraSweepState;
extern float CameraSweepTarget;

// What the step calls in the object code. An empty entry calls the game's own function; tests
// put their recorders here.
struct RegionStepServices {
    std::function<void(DynamicObject*, int32_t)> update;              // the per-object update
    std::function<void(DynamicObject*)> npc_weapons;                  // weapons step
    std::function<void(DynamicObject*, int)> launch_weapon;           // player release: 1 guns, 4 missiles
    std::function<bool(DynamicObject*, int)> release_allowed;         // kind 1 guns, 4 missiles
    std::function<void(RegionObject*, RegionObject*, int)> destroy;   // object, killer, flags
    std::function<void(DynamicObject*, RegionObject*)> collisions;    // object and short-lived lists
};
RegionStepServices& region_step_services();

// One step of region R over dt ms.
void region_step(int32_t dt, RegionRecord* region);
// The flight loop's choice of the regions to simulate this frame: loose items age (or go during
// a transition); every live space region (unless the Q option keeps the world quiet), the player
// craft's region, the tactical map's region and the view target's region get the step bit
// (0x02), the player craft's and the view target's regions also the watched bit (0x10).
void regions_mark_for_step();
// Steps every live region flagged with 0x02 (the flight loop's simulation pass).
void live_regions_step(int32_t dt);
