/*
 * Runs one game-time step, or nothing when no player record exists.
 */
#include "shell/game_time.h"

#include "player/player.h"
#include "shell/restart.h"

void game_time_step() {
    if (!gamer) return;
    elapse_time();
    gamer->TimeStep(1);
}
