// Flight control: the player's held keys, the joystick axes and the throttle become the steering
// and thrust of the craft the player controls, integrated into its velocity and orientation once
// a frame (after the world is drawn, while the game is not paused). Craft flown by the computer,
// and the player's craft with its autopilot engaged, are steered by the world.
//
// Angles are fixed-point, one turn 2^32 (11930464 units a degree). The control words run
// -500..500; the craft's engine thrust is FleetCraftRecord::engine_thrust, and the object's own
// thrust receives this frame's forward acceleration for the object update to apply.
#pragma once

#include <cstdint>

struct FleetCraftRecord;

// Scan codes of the flight keys (keypad and grey twins read alike).
enum FlightKey : int {
    kFlightKeyMinus = 12, kFlightKeyEquals = 13, kFlightKeyTab = 15, kFlightKeyQ = 16, kFlightKeyE = 18,
    kFlightKeyCtrl = 29, kFlightKeyGrave = 41, kFlightKeyHome = 71, kFlightKeyUp = 72, kFlightKeyPageUp = 73,
    kFlightKeyPadMinus = 74, kFlightKeyLeft = 75, kFlightKeyLevel = 76, kFlightKeyRight = 77, kFlightKeyPadPlus = 78,
    kFlightKeyEnd = 79, kFlightKeyDown = 80, kFlightKeyPageDown = 81, kFlightKeyInsert = 82, kFlightKeyDelete = 83,
};

extern float AimPitch, AimYaw;      // aim accumulators, fixed-point angles within +-2^29
extern uint8_t AimActive;           // the aiming frame was moved and wants a reset
extern double TurretElevation;      // the manned turret's elevation off its mount's level, 1/65536 turns,
                                    // within +-15474 (85 degrees); positive toward the mount's facing
extern double TurretClimb;          // the manned turret's climb rate, 1/65536 turns a second
extern double TurretSwing;          // the manned turret's swing rate about its mount's facing, 1/65536
                                    // turns a second; positive to the left
extern int RollBias;                // added to the roll word: the wormhole pull of the frame
extern uint8_t SwapYawRoll;         // the stick rolls instead of yawing
extern uint8_t RollModifier;        // the stick rolls while the roll modifier is held

// The per-frame entry: reads the inputs, then moves the player's craft (frame_ms in ms).
void flight_input(int32_t frame_ms);
// Flying craft: inputs to steering, then flight_integrate.
void flight_steer(FleetCraftRecord& craft, int32_t frame_ms);
// Thrust acceleration and rotation by the damping model; dt in seconds.
void flight_integrate(FleetCraftRecord& craft, float dt);
// Ground vehicles (the other-craft slots).
void vehicle_drive(FleetCraftRecord& craft, float dt);
// Turns the craft's nose and wings toward the horizon (the level-out key).
void flight_level_out(FleetCraftRecord& craft, int32_t frame_ms);
