// Stand-ins for services the script actions call, each until its owner lands; the lead removes
// each when the real one is merged.
#include "regions/region_pending.h"

#include "core/game_log.h"

// ---- stand-ins for the services of script actions: each logs what it was asked ----

// stand-in until the XC game type lands.
void xc_fighter_reset() { game_log_printf("xc fighter reset requested: no XC game yet\n"); }
void xc_loadout_rearm(int n) { game_log_printf("xc loadout %d requested: no XC game yet\n", n); }
