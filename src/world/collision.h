// The collision pass of a region and its geometry: swept-sphere contacts between objects and
// shots, confirmation against the larger object's model triangles, the bounce between two bodies,
// the responses (ship against ship, shot and weapon impacts, fragments, standing on a platform),
// the beams of gun mounts and turrets, the ground height below a point and the lead-aim solution.
//
// Axes: world and object space have Z up; model space maps to object space as
// (x, y, z) object = (z, x, y) model (world/dyn_gen.h). contact_normal is given in the
// graphics axes (x, z, -y) of the world.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "gfx/gfxmath.h"

struct DynamicObject;
struct RegionObject;
struct RegionRecord;
class zqModel;

// ---- State written by the contact tests and read by the responses ----
extern Vector3d contact_point;        // the point of the last confirmed contact (world)
extern Vector3 contact_normal;        // its surface normal (graphics axes, unit)
extern DynamicObject* avoid_obstacle;  // obstacle ahead of the current object (none qualifies)
extern float avoid_range, avoid_clearance;
// The object whose model the last ground-height query found below the point; null when none.
extern RegionObject* deck_hit;
// The surface normal the last ground-height query found (world axes, unit).
extern Vector3d ground_normal;

// Pairs of candidates are pruned by their sweep boxes before the contact tests when set (the
// default); the responses run in the same order either way.
extern bool CollisionBroadPhase;

// The diagnostic menu's collision switch: while set (not 0) the region step skips the collision
// pass.
extern uint8_t DisableCollisionDetect;

// The collision pass over a region's object list and its short-lived list (the region step runs
// it once per frame after every update).
void region_collisions(DynamicObject* objects, RegionObject* transients);

// Swept contact of two records over the frame (mode 1 spheres only, mode 2 spheres then the
// larger object's model). Sets contact_point and contact_normal on contact.
bool collision_test(RegionObject* a, RegionObject* b, int mode);
// The probe's sweep (lengthened by its radius at both ends) against the target's model at
// target_position. Unless forced, a target below radius 80 or under four times the probe's
// radius counts as hit on sphere contact alone. A hit sets contact_point and contact_normal.
bool object_segment_test(RegionObject* target, RegionObject* probe, const Vector3d& target_position, bool force);
// Whether a beam from start (a mount on the ship) to end crosses the ship's own hull on its way:
// it enters a face of the ship's model (faces it leaves by, and the hull round the mount it starts
// from, do not count); without a model, it enters the ship's sphere from outside. A crossing sets
// contact_point and contact_normal.
bool own_hull_crossed(RegionObject* ship, const Vector3d& start, const Vector3d& end);

// The nearest triangle a segment meets in a model tree: t is the hit parameter along the segment
// (0 start, 1 end), normal the triangle's (not normalised) normal in the node's axes, node the
// node that holds it, first_index the position of its first index in the mesh's list.
struct SegmentHit {
    double t = 0.0;
    Vector3d normal;
    int first_index = -1;
    zqModel* node = nullptr;
};
// The segment a..b (in node's parent axes) against node's triangles and its children's; only
// triangles facing the segment's start count. hit.t above 0 on entry limits the search to
// nearer hits. True when a triangle was hit (hit then holds the nearest).
bool model_segment_test(zqModel* node, SegmentHit& hit, const Vector3d& a, const Vector3d& b);
// The node of the object's model that the world segment from .. from + along meets first; null
// when it meets none or the object has no model.
zqModel* object_segment_node(RegionObject* object, const Vector3d& from, const Vector3d& along);

// Two bodies meeting: body 1 and body 2 exchange momentum along the line between their positions.
struct ImpulseBodies {
    Vector3d position[2];
    Vector3d velocity[2];
    RegionObject* object[2] = {nullptr, nullptr};
    float size[2] = {0, 0};  // mass grows with (4 x size) cubed (squared with square_law)
    float restitution = 0.75f;
    bool square_law = false;
    bool keep[2] = {false, false};  // a kept body's object keeps its velocity
};
// The bounce: normal speeds exchanged with the restitution, tangential ones kept; a closing speed
// below 1000 is raised to the sum of the sizes first. Each body's new velocity (held to its kind's
// top speed) goes into its object unless kept; velocity[] holds the results either way.
void impulse_exchange(ImpulseBodies& bodies);

// ---- Responses ----
void ship_collision(DynamicObject* a, DynamicObject* b, bool with_damage, bool keep_a, bool keep_b);
void shot_impact(DynamicObject* object, RegionObject* shot);
void weapon_impact(DynamicObject* weapon, RegionObject* target);
void fragment_hit(DynamicObject* object, RegionObject* projectile);
void platform_land(DynamicObject* object, RegionObject* platform);
// Sets a tumble from a hit at contact_point by something of radius other_radius moving at
// relative_velocity.
void impact_tumble(DynamicObject* object, float other_radius, const Vector3d& relative_velocity);

// Height of the surface below point: without an object the terrain height; with one, the first
// face of its model along the segment from point to point + direction (deck_hit and
// ground_normal then set), else the terrain height.
float ground_height_below(RegionRecord* region, const Vector3d& point, const Vector3d& direction,
                          RegionObject* object);

// Lead aim: where a shot leaving shooter at speed meets a target at target_pos moving with
// target_vel (time in seconds). False when the target is as fast as the shot or faster.
bool intercept_point(Vector3d* aim, float* time, const Vector3d& target_pos, const Vector3d& target_vel,
                     const Vector3d& shooter, float speed);

// Multiplies v by f in place.
void vector_scale_float(Vector3d& v, float f);
