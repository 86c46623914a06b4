// The terrain glue's answers the world and the regions ask for: the ground under a point of the
// entered planet and the planet's reset. The terrain floor defines them (terrain/zqpte_glue.cpp,
// whose contract terrain/zqpte.h includes this header); they are declared here so the floors
// below it can ask without including it.
#pragma once

// Ground height (world units) under a world point of the entered planet; 0 off the terrain map
// or while no planet is entered.
float pte_height_get(double x, double y);
// Whether the last pte_height_get found the terrain map.
bool terrain_height_on_map();
// Frees the mesh polygons and forgets the entered planet: the next surface frame enters it again.
void pte_planet_reset();
