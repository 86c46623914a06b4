// Motion of short-lived shots and the rotation helpers it uses.
#pragma once

#include <cstdint>

#include "core/types.h"

struct RegionObject;
struct RegionRecord;

// The placement's rotation becomes the rotation by angle (one turn = 2^32) about the axis
// (x, y, z), taken as a unit vector; the dirty flag is set. An angle of 0, or an axis whose
// every component lies within +-2^-21, gives the identity instead.
void placement_axis_rotation(Placement& p, double x, double y, double z, Angle angle);
// Column 0 normalised; column 1 = normalise(column 2 x column 0); column 2 =
// normalise(column 0 x column 1); the dirty flag cleared.
void matrix_orthonormalize(Placement& p);
// One motion step of a shot over dt ms: gravity on a fragment over a planet surface, the
// kind's constant spins or the tumble, then the move by its velocity. Held shots (flag bit 22)
// and kinds with behaviour flag 0x800 stay where they are. A shot that is not a fragment marks
// its region (shots in flight this frame).
void projectile_move(RegionObject& shot, int32_t dt);
// Fills the leading fields of a shot (or of a DynamicObject being set up) of the given kind in
// region, fired by shooter (or null): the kind's model record, race and caste from the shooter
// (else the region's shot race and caste 0), home and last attacker the shooter, flag bit 30,
// speed the kind's cruise speed, lifetime and payload from the kind, thrust the kind's lowest
// speed x 0.001 plus the shooter's thrust, hit timer 3000 ms, no tumble, no velocity.
// A kind outside the object table is fatal (GameExit, 1).
void projectile_init(RegionObject& shot, RegionRecord* region, int kind, RegionObject* shooter);
