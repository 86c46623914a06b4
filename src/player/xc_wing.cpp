/*
 * Applies one change to all flight craft of a player record, a rebuild or a mission choice; in the
 * reset, n only reaches the log.
 */
#include "player/xc_wing.h"

#include "core/game_log.h"
#include "player/player.h"

void xc_wing_reset(PlayerRecord& record, int n) {
    for (size_t i = 0; i < record.FlightCraft.size(); ++i) record.FlightCraft[i].Rebuild(static_cast<int>(i));
    game_log_above(1, "xc wing %d reset: %zu fighters rebuilt\n", n, record.FlightCraft.size());
}

void xc_loadout_set(PlayerRecord& record, int n) {
    for (FlightCraftRecord& f : record.FlightCraft) f.SetMission(n);
    game_log_above(1, "xc loadout %d set on %zu fighters\n", n, record.FlightCraft.size());
}
