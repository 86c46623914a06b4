// Stand-ins for player-record services whose owning code has not landed yet. Each keeps the least
// behaviour its callers rely on and is replaced when that code arrives.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/game_log.h"
#include "player/crew_access.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/crew_query.h"
#include "player/assetmgr.h"
#include "core/flight_state.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/pl_log.h"
#include "player/player.h"

// ---- stand-in until the craft's passengers land (player/crew_query.h): nobody rides a craft ----
int crew_riding_craft(int) { return -1; }

// ---- stand-in until the ship systems' set-up and damage land (Ship systems and the system
// index): a system the player's asset class fits is in full order ----
int fleet_system_condition(int system) { return system >= 0 && system <= 736 ? 100 : 0; }

// ---- stand-ins until the flight craft and shuttle records' launch and recovery land (Flight
// craft; Shuttles, ground vehicles and drones): no bay, power or damage check; the status moves
// between ready (6) and out (10) and the move is logged ----
namespace {
const char* craft_status_move(int16_t& status, int16_t to, const char* what, int n) {
    game_log_printf("%s %d: status %d -> %d (no bay or power check yet)\n", what, n + 1, status, to);
    status = to;
    return nullptr;
}
}  // namespace
const char* PlayerRecord::LaunchFlightCraft(int16_t f) {
    if (f < 0 || f >= static_cast<int16_t>(FlightCraft.size())) return "NO SUCH CRAFT";
    return craft_status_move(FlightCraft[static_cast<size_t>(f)].Status, 10, "FC", f);
}
const char* PlayerRecord::LandFlightCraft(int16_t f) {
    if (f < 0 || f >= static_cast<int16_t>(FlightCraft.size())) return "NO SUCH CRAFT";
    return craft_status_move(FlightCraft[static_cast<size_t>(f)].Status, 6, "FC", f);
}

// ---- stand-ins until the flight craft's and the shuttles' damage and destruction land (Flight
// craft; Shuttles, ground vehicles and drones): the hit damages the craft's system record only
// (no cockpit hit, no loss effects) and a destroyed craft only takes status DESTROYED (3) ----
namespace {
template <class Records>
SystemRecord* craft_system(Records& craft, int n, int position) {
    if (n < 0 || n >= static_cast<int>(craft.size())) return nullptr;
    auto& systems = craft[static_cast<size_t>(n)].Systems;
    return position >= 0 && position < static_cast<int>(systems.size()) ? &systems[static_cast<size_t>(position)] : nullptr;
}
}  // namespace
void PlayerRecord::DamageFcSystem(int f, int position, int amount) {
    if (SystemRecord* s = craft_system(FlightCraft, f, position)) s->Damage(std::min(amount, 100));
}
void PlayerRecord::DestroyFlightCraft(int f) {
    if (f >= 0 && f < static_cast<int>(FlightCraft.size())) FlightCraft[static_cast<size_t>(f)].Status = CRAFT_DESTROYED;
}

// ---- stand-ins until the craft's minute steps land (Fighter readying, flight engineers and
// loadouts; Shuttles, ground vehicles and drones): the minute tick's craft phase changes nothing
// yet ----
void PlayerRecord::FlightCraftTick(int, int) {}

// ---- stand-ins until the hostile persons' hijack check and the officers' advisories land
// (Marines, hostile persons and the marine watch; Crew advisories and duty rotations): no craft
// is hijacked and no advisory is given ----
int PlayerRecord::HijackCheck() { return 0; }
void PlayerRecord::CrewAdvisories() {}

namespace {
constexpr int16_t kStatusReady = 6;  // the fighters' readying stand-in below makes a fighter ready
}  // namespace

// ---- stand-ins until the fighters' crews, bays and readying land (Fighter readying, flight
// engineers and loadouts; Flight craft): the pilot counts as aboard, no hostile is seen, a new
// fighter takes the first empty bay, readying makes the fighter ready at once and the rota and
// rearming do nothing ----
int PlayerRecord::GetFcPilotAboard(int f) const { return FindFcPilot(f); }
int PlayerRecord::GetFcCopilotAboard(int f) const { return FindFcCopilot(f); }
bool PlayerRecord::HasHostileInCockpit(int) const { return false; }
void PlayerRecord::AssignFighterBay(int f) {
    for (auto& bay : FighterBay)
        if (bay == 255) {
            bay = static_cast<uint8_t>(f);
            return;
        }
}
void PlayerRecord::StartReadying(int f) {
    if (f >= 0 && f < static_cast<int>(FlightCraft.size())) FlightCraft[static_cast<size_t>(f)].Status = kStatusReady;
}
int PlayerRecord::FindFcReadier(int f, int n) const {
    int found = 0;
    for (int i = 37; i <= 56; ++i) {  // the flight engineers
        const CrewMember* m = GetCrewMember(i);
        if (m && m->GetDuty() == 793 + f && found++ == n) return i;
    }
    return 255;
}
void PlayerRecord::ManageFlightEngineers() {}
int32_t PlayerRecord::GetFcReadyTime(int) const { return GameClock; }
void PlayerRecord::RearmFlightCraft(int) {}
