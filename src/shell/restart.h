// Starting the game world for a flight, and the flight saved game.
//
// Until the world (objects, missions) can be built, restart loads every space region with its
// static structures and starts an empty flight:
// there is no player craft and nothing to simulate, and the flight loop draws empty frames
// until the player leaves. savegame_write then has no world to write and says so in the log.
#pragma once

// Starts or restarts the game world.
void restart();
// True while an empty flight (no world) runs.
bool empty_flight_running();
void empty_flight_end();
// Writes the flight saved game of the current slot.
void savegame_write();
// The 12-second world step.
void elapse_time();
