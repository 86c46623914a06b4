// The 12-second game-time step that the management screens run while they are open.
#pragma once

// Advances the game world and the player by one 12-second step: runs the step the shell
// installed (nothing before that).
void game_time_step();
void game_time_step_install(void (*step)());
