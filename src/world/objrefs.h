// Dropping every pointer to an object before it leaves the world or changes hands.
#pragma once

struct RegionObject;

// Clears the references to x held by the objects of every live region: shooters of short-lived
// objects; relations, contacts, attack target and order target (always); last attacker,
// leader, home, wing target, orbit centre, tow links, tractor target, surface structure, route
// gate, dock target, bay craft, tow destination and patrol points (full only); turret and tube targets (always);
// the command ship's probe slot (full only). full is true
// when x leaves the world for good, false when only its combat links are dropped.
void object_references_clear(RegionObject* x, bool full);
