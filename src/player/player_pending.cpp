// Stand-ins for player-record services whose owning code has not landed yet. Each keeps the least
// behaviour its callers rely on and is replaced when that code arrives.
#include <string>

#include "core/flight_state.h"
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

// ---- stand-in until the new-player set-up lands (crew objects, data indexes, ship systems,
// stock, power, pods, probes): the clock, the lists, the scenario and the counters of a new career ----
PlayerRecord& PlayerRecord::SetupNewPlayer(int16_t launch_base) {
    static const char* const kScenarioPrefix[] = {"cmdr", "pps", "pef", "mmi", "mef", "msf"};
    LaunchBaseIndex = launch_base;
    GameClock = 5406540;
    new_player_flag = 1;
    AssetClassCache = nullptr;
    Commands = std::make_unique<CommandList>();
    Checks = std::make_unique<CheckList>();
    Compartments = std::make_unique<CompartmentList>();
    ScenarioFile = std::string(Career < 6 ? kScenarioPrefix[Career] : "") + "_ZQR0000";
    Violations = 0;
    Fines = 0;
    Warrants = 0;
    Unlimited = 0;
    Reserved70001 = 0;
    TowDueTime = 0;
    TowRequests = 0;
    TowState = 0;
    CargoHazardTimer = 0;
    CoreLeakTimer = 0;
    MinutesElapsed = 0;
    ActiveScreen = 11;
    ReturnScreen = 2;
    Tally = {};
    SetupMarker = 6;
    return *this;
}
