// Dropping every pointer to an object before it leaves the world or changes hands.
#pragma once

#include <functional>

struct DynamicObject;
struct RegionObject;

// Clears the references to x held by the objects of every region (live or not) and by the
// fleet's records, also those out of every list (aboard, lost): shooters of short-lived
// objects; relations, contacts, attack target and order target (always); last attacker,
// leader, home, wing target, orbit centre, tow links, tractor target, surface structure, route
// gate, dock target, bay craft, tow destination and patrol points (full only); turret and tube targets (always);
// the command ship's probe slot (full only); the fleet records' selections and weapon locks
// (and, full only, their speed partners and waypoints); the cockpit's followed missile; the
// outside camera's object (full only; the view then leaves the camera); the sound channels that
// follow it (full only: they stay where it was, world_object_gone); the obstacle the collision
// pass keeps for a walking person. full is true
// when x leaves the world for good, false when only its combat links are dropped.
// Also marks the surface references of x's region that point at x as released (and lets them
// forget x when full, in whichever region they lie).
void object_references_clear(RegionObject* x, bool full);

// x is freed with its whole region, the other objects with it (the world's reset): what keeps it
// outside the regions' objects forgets it (the menus, the sounds, the debris slots, the tactical
// map, the cockpit's missile, the scripts' detection, the dock command, the collision pass's
// obstacle, the waypoints, the fleet's records, their targets and locks, the drones and the outside
// camera), and nothing of the game changes with it (no view change, no probe refilled).
void object_references_unload(RegionObject* x);

// Calls f with each object a craft refers to (null slots skipped): attack and order targets,
// escort leader, wing target, contacts, bay craft, turret and tube targets.
void object_references_each(const DynamicObject& s, const std::function<void(RegionObject*)>& f);
