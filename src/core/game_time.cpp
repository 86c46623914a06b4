/*
 * Forwards each step to one installed callback; installing null switches stepping off.
 */
#include "core/game_time.h"

namespace {
void (*g_step)() = nullptr;
}  // namespace

void game_time_step_install(void (*step)()) { g_step = step; }

void game_time_step() {
    if (g_step) g_step();
}
