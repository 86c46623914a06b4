// The ground under the world: the terrain engine (terrain/zqpte.h) answers for the entered planet.
// The world and the regions ask through this narrow hook table, which the shell installs at
// start-up (shell/game_hooks.cpp); until then there is no ground (height 0, off the map) and a
// reset does nothing.
#pragma once

struct TerrainGround {
    // Ground height (world units) under a world point of the entered planet; 0 off the terrain map
    // or while no planet is entered.
    float (*height)(double x, double y) = nullptr;
    // Whether the last height asked found the terrain map.
    bool (*on_map)() = nullptr;
    // Frees the mesh polygons and forgets the entered planet: the next surface frame enters it again.
    void (*planet_reset)() = nullptr;
};
TerrainGround& terrain_ground();

// The calls the world makes.
float ground_height(double x, double y);
bool ground_height_on_map();
void ground_planet_reset();
