// The per-object update: once per frame the region step hands every untowed DynamicObject of a
// live region to UpdateDynamic, which runs the object's clocks (timers, links, reloads, cloak,
// repair), its motion and ground contact, its AI review, orders and weapon steps, commits its
// new position, updates the object it tows and follows the ground.
#pragma once

#include <cstdint>

#include "core/types.h"

struct DynamicObject;

// Working state of the object being updated, valid only during one object's update.
extern Vector3d update_position;   // moved by the motion steps, stored by the position commit
extern Vector3d update_goal;       // the point the object heads for in this update
extern bool update_goal_set;       // update_goal holds a point for this update

// The "FlightPathTrails" setting as the flight loop copied it for this frame (1 on).
extern uint8_t FlightPathTrails;
// Pause (ms) before the next ground-collision sound; the frame loop counts it down.
extern int32_t CrashSoundPause;

// One update of obj over dt ms (the flight loop's frame time).
void UpdateDynamic(DynamicObject* obj, int32_t dt);
// Stores the two 16-bit values of the object's mission-script identity.
void set_script_identity(DynamicObject* obj, int16_t script_id, int16_t group);

// True in a frame in which the flight loop's accumulator for period_ms (150, 200, 250, 300,
// 350, 400, 500 or 2500) exceeds it; false for other periods.
bool flight_tick(int32_t period_ms);
// Cuts dt ms into ground-following pieces: 50 ms each while more than 50 remain, then the rest
// when it is not 0. Calls step(piece) for each; returns the number of pieces.
template <typename F>
int ground_follow_pieces(int32_t dt, F&& step) {
    int n = 0;
    for (; dt > 50; dt -= 50, ++n) step(50);
    if (dt > 0) {
        step(dt);
        ++n;
    }
    return n;
}
