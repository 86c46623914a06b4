// Stand-ins for player-record services whose owning code has not landed yet. Each keeps the least
// behaviour its callers rely on and is replaced when that code arrives.
#include <algorithm>
#include <string>

#include "core/game_log.h"
#include "player/crew_access.h"
#include "player/crew_query.h"
#include "player/assetmgr.h"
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

// ---- stand-in until the fighters' seats, the craft's passengers and the player log land
// (player/crew_query.h): no seat is taken, and player-log lines go to the game log ----
uint8_t fc_pilot_aboard(int) { return kSeatEmpty; }
uint8_t fc_copilot_aboard(int) { return kSeatEmpty; }
int crew_riding_craft(int) { return -1; }
void player_log_entry(const char* speaker, const char* text) {
    game_log_printf("player log: %s: %s\n", speaker ? speaker : "", text ? text : "");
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
    // The crew: every member made, the ship's complement present, the visitors' slots empty
    // (placing them at their stations comes with the set-up).
    CreateCrew();
    for (int i = 0; i <= 116; ++i) GetCrewMember(i)->Init(i);
    for (int r = 0; r < 10; ++r) Crew[static_cast<size_t>(kCrewSystemEngineers + 20 + r)]->Init(17 + r);
    for (int i = 117; i <= 156; ++i) VacateGuest(i);
    for (int i = 157; i <= 236; ++i) VacateCrewSlot(i);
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

// ---- stand-ins until the crew roster lands (player/crew_access.h): nobody is aboard. The
// bodies move to the roster (Crew roster and crew index) ----
bool crew_aboard(int) { return false; }
int crew_skill(int) { return -1; }
int crew_duty(int) { return 0x7fff; }
int crew_task(int) { return -1; }
int crew_health(int) { return -1; }
std::string crew_own_name(int) { return {}; }

// ---- stand-in until the ship systems' set-up and damage land (Ship systems and the system
// index): a system the player's asset class fits is in full order ----
int fleet_system_condition(int system) { return system >= 0 && system <= 736 ? 100 : 0; }

// ---- stand-ins until power distribution lands (Power): the reactor outputs less the
// consumers' levels of the class's POWER list; a change moves one level without balancing ----
int power_net_spare() {
    if (!gamer) return 0;
    const AssetClass* ass = gamer->GetAssetClass();
    int used = 0;
    const int n = ass ? std::min(ass->PowerEntryCount(), 19) : 0;
    for (int p = 0; p < n; ++p) used += gamer->PowerLevel[static_cast<size_t>(p)];
    return gamer->NuclearReactorOutput + gamer->SolarReactorOutput - used;
}
void power_level_change(int position, int delta) {
    if (!gamer || position < 0 || position > 18) return;
    int16_t& level = gamer->PowerLevel[static_cast<size_t>(position)];
    level = static_cast<int16_t>(std::max(0, level + delta));
}

// ---- stand-in until the craft records' set-up lands (Flight craft records; Shuttles, ground
// vehicles and drones): a craft's store places are empty ----
int craft_store_place(int, int) { return 9999; }
void craft_store_place_set(int craft_slot, int place, int item) {
    game_log_above(1, "store place %d of craft %d set to %d: the craft records are not built yet\n", place,
                   craft_slot, item);
}
