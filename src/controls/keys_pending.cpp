// Stand-ins for the services the key commands call (see keys_pending.h).
#include "controls/keys_pending.h"

#include <cmath>
#include <limits>

#include "controls/menus_pending.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "regions/region.h"
#include "world/alliance.h"
#include "world/dyn_gen.h"
#include "world/fleet_craft.h"
#include "world/motion_pending.h"
#include "world/target_list.h"

// ---- Services without their owners yet: each says so in the game log ----

void service_not_built(const char* name) { game_log_printf("not built yet: %s\n", name); }

void debug_service(const char* name) { service_not_built(name); }
