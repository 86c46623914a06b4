// Stand-ins for the player record's craft operations (see fleet_pending.h).
#include "player/fleet_pending.h"

#include "core/game_log.h"
#include "player/crew_member.h"
#include "player/pl_craft.h"
#include "player/player.h"

bool fighter_launch_allowed(int fighter) {
    // The log shows fighters counted from 1, so fighter 0 appears as FC-1; the index itself is not
    // range checked.
    game_log_above(1, "FC-%d launch control: no control bytes yet, allowed\n", fighter + 1);
    return true;
}

bool shuttle_launch_allowed(int shuttle) {
    game_log_above(1, "SC-%d launch control: no control bytes yet, allowed\n", shuttle + 1);
    return true;
}

