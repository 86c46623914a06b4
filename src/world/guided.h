// Guided weapons (missiles and torpedoes: kinds with behaviour flag 0x4000), the strike of a
// missile that falls on a planet surface, the explosion of a dying object and the blast of
// shots and fragments it throws, and the turning helpers the guidance, steering and manoeuvres
// share (DynamicObject::turn_toward, level_out, nose_to_velocity in world/dynamic.h).
//
// Units: positions in world units, speeds in world units per second, dt in ms; angles of the
// turning helpers in 1/65536 turn.
#pragma once

#include <cstdint>
#include <functional>

#include "core/types.h"

struct DynamicObject;
struct RegionObject;

// One homing step of a guided weapon that holds its target (also the strike descent of a weapon
// with order OTS TARGET LOCK on a planet surface).
void guided_weapon_step(DynamicObject* weapon, int32_t dt);
// One straight step of a guided weapon that has lost its target: it speeds up toward its top
// speed along its nose.
void guided_weapon_coast(DynamicObject* weapon, int32_t dt);
// The blast of an exploding object: shots and fragments thrown outward from it (none for weapon
// kinds, while the strike camera runs, or for a kind of size class 0).
void blast_create(DynamicObject* object);
// The size step 0..6 of a blast by the model radius: the largest step whose threshold (1, 3, 12,
// 36, 122, 367, 1224) lies below twice the radius; 0 when none.
int blast_size_step(float radius);
// Forgets the shot and fragment kinds looked up at the first blast (the class table changed).
void blast_kinds_reset();

// Where a weapon leaving shooter at speed (units per second) meets a target at target_pos moving
// with target_vel: the point and the time in seconds. False when there is none (the target is
// as fast as the weapon or faster).
bool ray_sphere_intersect(Vector3d* point, float* time, const Vector3d& target_pos, const Vector3d& target_vel,
                          const Vector3d& shooter, float speed);

// The ground under a point of a guided weapon's planet-surface region: its height and whether
// the terrain map was found there. Empty: the game's terrain (tests put a fake terrain here).
std::function<float(double x, double y, bool* valid)>& guided_ground();

// ---- State the cockpit reads (and resets) ----
// The nearest guided weapon homing on the player's craft in its region this frame: its distance
// (a large value when none) and working position.
extern float NearestMissileDistance;
extern Vector3d NearestMissilePosition;
// The strike of a random weapon (category 10) was launched (1) and has struck (1).
extern uint8_t RandomWeaponStrikeMark;
extern uint8_t RandomWeaponResultMark;
// The ground height under the falling strike weapon (kept for the cockpit).
extern float StrikeGroundHeight;
