// Stand-ins for the player record's craft operations (see fleet_pending.h).
#include "player/fleet_pending.h"

#include "core/game_log.h"
#include "player/crew_member.h"
#include "player/pl_craft.h"
#include "player/player.h"

namespace {
constexpr int16_t kStatusDestroyed = 3;

template <class Records>
bool in_range(const Records& r, int n) {
    return n >= 0 && n < static_cast<int>(r.size());
}
}  // namespace

bool fighter_launch_allowed(int fighter) {
    game_log_above(1, "FC-%d launch control: no control bytes yet, allowed\n", fighter + 1);
    return true;
}

bool shuttle_launch_allowed(int shuttle) {
    game_log_above(1, "SC-%d launch control: no control bytes yet, allowed\n", shuttle + 1);
    return true;
}

void player_write_off_flight_craft(int fighter) {
    if (!gamer || !in_range(gamer->FlightCraft, fighter)) return;
    game_log_printf("FC-%d written off (no escape-pod duties yet)\n", fighter + 1);
    gamer->FlightCraft[static_cast<size_t>(fighter)].Status = kStatusDestroyed;
}
