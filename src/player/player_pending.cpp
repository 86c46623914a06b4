// Stand-ins for player-record services whose owning code has not landed yet. Each keeps the least
// behaviour its callers rely on and is replaced when that code arrives.
#include <string>

#include "player/pl_log.h"
#include "player/player.h"

// ---- stand-in until the repair planning from parts lands (parts taken from the ship's or the
// base's stock, the extra work of the engineering section, the craft's engineering status) ----
// Plans a full repair as if every part were at hand.
void PlayerRecord::ConsumeRepairParts(int system, bool) {
    SystemRecord& r = GetSystemRecord(system);
    r.PlanRepair(1, 0);
    if (r.Status() != SYSTEM_UNDER_REPAIR && r.Status() != SYSTEM_SUSPENDED) r.SetStatus(SYSTEM_NOT_SCHEDULED);
}

// ---- stand-in until the career log lands: the entry goes to the general debug log ----
void PlayerRecord::LogCurrentCommand() {
    if (!Commands || !Commands->Current()) return;
    const CommandEntry& e = *Commands->Current();
    debug_log_write("command list entry " + std::to_string(e.Speaker) + ": " + e.Text);
}
