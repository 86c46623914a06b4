#include "shell/restart.h"

#include "regions/region.h"
#include "regions/region_load.h"
#include "shell/winmain.h"

namespace {
bool g_empty_flight = false;
}

void restart() {
    game_log_printf("restart(): no world data, starting an empty flight\n");
    // Every space region is loaded with its static structures.
    for (RegionRecord& region : region_array())
        if (region.surface == 0) region_load(&region, 1, 0);
    g_empty_flight = true;
}

bool empty_flight_running() { return g_empty_flight; }
void empty_flight_end() { g_empty_flight = false; }

void savegame_write() { game_log_printf("savegame_write(): no world to save\n"); }

void elapse_time() {}
