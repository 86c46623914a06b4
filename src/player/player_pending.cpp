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

// ---- stand-in until the repair planning from parts lands (parts taken from the ship's or the
// base's stock, the extra work of the engineering section, the craft's engineering status) ----
// Plans a full repair as if every part were at hand.
void PlayerRecord::ConsumeRepairParts(int system, bool) {
    SystemRecord& r = GetSystemRecord(system);
    r.PlanRepair(1, 0);
    if (r.Status() != SYSTEM_UNDER_REPAIR && r.Status() != SYSTEM_SUSPENDED) r.SetStatus(SYSTEM_NOT_SCHEDULED);
}

// ---- stand-in until the craft's passengers land (player/crew_query.h): nobody rides a craft ----
int crew_riding_craft(int) { return -1; }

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

// ---- stand-in until the power distribution lands: the power figures over the class's POWER list
// and the level rules, with the reactors' conditions read from the own-ship systems ----
namespace {
const AssetClass& power_class(PlayerRecord& pr) {
    const AssetClass* c = pr.GetAssetClass();
    if (!c) throw assertion_failed_error("ass != 0");
    return *c;
}
int power_entries(PlayerRecord& pr) { return std::min(power_class(pr).PowerEntryCount(), 19); }
}  // namespace

int16_t PlayerRecord::GetNuclearPower() {
    power_class(*this);
    const int condition = std::min({ShipSystems[51].Condition(), ShipSystems[54].Condition(), ShipSystems[50].Condition()});
    return static_cast<int16_t>(NuclearReactorOutput * condition / 100);
}
int16_t PlayerRecord::GetSolarPower() {
    power_class(*this);
    return static_cast<int16_t>(SolarReactorOutput * ShipSystems[53].Condition() / 100);
}
int16_t PlayerRecord::GetGeneratedPower() { return static_cast<int16_t>(GetNuclearPower() + GetSolarPower()); }
int16_t PlayerRecord::GetPowerConsumption() {
    int16_t sum = 0;
    for (int i = 0, n = power_entries(*this); i < n; ++i) sum = static_cast<int16_t>(sum + PowerLevel[static_cast<size_t>(i)]);
    return sum;
}
int16_t PlayerRecord::NetPower() { return static_cast<int16_t>(GetGeneratedPower() - GetPowerConsumption()); }
int16_t PlayerRecord::SumPowerMinimum() {
    int16_t sum = 0;
    for (const PowerEntry& e : power_class(*this).PowerList()) sum = static_cast<int16_t>(sum + e.Minimum());
    return sum;
}
int16_t PlayerRecord::SumPowerMaximum() {
    int16_t sum = 0;
    for (const PowerEntry& e : power_class(*this).PowerList()) sum = static_cast<int16_t>(sum + e.Maximum());
    return sum;
}

int16_t PlayerRecord::AdjustPower(int position, int delta) {
    const ::AssetClass& c = power_class(*this);
    if (position < 0 || position > 18) return 0;
    const PowerEntry& e = c.PowerEntryAt(position);
    int16_t& level = PowerLevel[static_cast<size_t>(position)];
    int value = level + delta;
    if (delta < 0) {
        if (value < e.Minimum()) value = 0;
    } else {
        value = std::clamp(value, e.Minimum(), std::max(e.Minimum(), e.Maximum()));
    }
    level = static_cast<int16_t>(value);
    return BalancePower();
}

int16_t PlayerRecord::BalancePower() {
    const ::AssetClass& c = power_class(*this);
    const int n = power_entries(*this);
    const int launch = PowerPosition(14);
    if (ShipCondition == 4 && launch < n) {
        const int minimum = c.PowerEntryAt(launch).Minimum();
        if (PowerLevel[static_cast<size_t>(launch)] < minimum) {
            for (int i = n - 1; i >= 0 && NetPower() < minimum; --i) {
                if (i == launch) continue;
                const int m = c.PowerEntryAt(i).Minimum();
                if (PowerLevel[static_cast<size_t>(i)] > m) PowerLevel[static_cast<size_t>(i)] = static_cast<int16_t>(m);
            }
            if (NetPower() >= minimum) PowerLevel[static_cast<size_t>(launch)] = static_cast<int16_t>(minimum);
        }
    }
    if (NetPower() > 0) return NetPower();
    for (int i = n - 1; i >= 0 && NetPower() < 0; --i) {
        const int m = c.PowerEntryAt(i).Minimum();
        if (PowerLevel[static_cast<size_t>(i)] > m) PowerLevel[static_cast<size_t>(i)] = static_cast<int16_t>(m);
    }
    for (int i = n - 1; i >= 0 && NetPower() < 0; --i) PowerLevel[static_cast<size_t>(i)] = 0;
    return NetPower();
}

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
const char* PlayerRecord::LaunchShuttle(int16_t s) {
    if (s < 0 || s >= static_cast<int16_t>(Shuttles.size())) return "NO SUCH CRAFT";
    return craft_status_move(Shuttles[static_cast<size_t>(s)].Status, 10, "SHUTTLE", s);
}
const char* PlayerRecord::LandFlightCraft(int16_t f) {
    if (f < 0 || f >= static_cast<int16_t>(FlightCraft.size())) return "NO SUCH CRAFT";
    return craft_status_move(FlightCraft[static_cast<size_t>(f)].Status, 6, "FC", f);
}
const char* PlayerRecord::LandShuttle(int16_t s) {
    if (s < 0 || s >= static_cast<int16_t>(Shuttles.size())) return "NO SUCH CRAFT";
    return craft_status_move(Shuttles[static_cast<size_t>(s)].Status, 6, "SHUTTLE", s);
}

// ---- stand-in until duties and the duty tick land: the duty texts of the duty codes, without
// the base's structure name (duty 859 reads "AT BASE") and the marines' preparation countdown
// (duty 879 reads "PREP FOR COMBAT") ----
const char* PlayerRecord::CrewDutyText(int index) const {
    static char buffer[72];
    const CrewMember* m = GetCrewMember(index);
    if (!m) return "";
    const int flags = m->GetFlags();
    if ((flags & CREW_VACANT) || ((flags & CREW_DEAD) && !(flags & (CREW_CLONING | CREW_CLONE_SUSPENDED))))
        return "- - - - -";
    const int d = m->GetDuty();
    auto numbered = [&](const char* format, int n) {
        std::snprintf(buffer, sizeof buffer, format, n);
        return static_cast<const char*>(buffer);
    };
    if (d >= 0 && d <= 64) return d <= 11 ? "REPAIRS ON DECK1" : d <= 23 ? "REPAIRS ON DECK2" : d <= 55 ? "REPAIRS ON DECK3" : "REPAIRS ON SDECK";
    if (d >= 65 && d <= 320) return numbered("REPAIRS ON IC%d", (d - 65) / 16 + 1);
    if (d >= 321 && d <= 512) return numbered("REPAIRS ON SH%d", (d - 321) / 12 + 1);
    if (d >= 513 && d <= 736) return numbered("REPAIRS ON OC%d", (d - 513) / 14 + 1);
    if (d >= 738 && d <= 741) {
        static const char* const kDecks[] = {"REPAIRS ON DECK1", "REPAIRS ON DECK2", "REPAIRS ON DECK3", "REPAIRS ON SDECK"};
        return kDecks[d - 738];
    }
    if (d == DUTY_ON_STATION) return "ON-STATION";
    if (d >= 745 && d <= 760) return numbered("FC%d PILOT", d - 744);
    if (d >= 761 && d <= 776) return numbered("FC%d COPILOT", d - 760);
    if (d >= 777 && d <= 792) return numbered("FC%d EVAC POD", d - 776);
    if (d >= 793 && d <= 808) return numbered("READYING FC%d", d - 792);
    if (d == DUTY_TRANSPORTER) return "TRANSPORTER";
    if (d >= 842 && d <= 857) return numbered("SHUTTLE %d", d - 841);
    if (d == DUTY_SEARCHING) return "SEARCHING";
    if (d == DUTY_AT_BASE) return "AT BASE";
    if (d == DUTY_MEDIBAY) {
        if (flags & CREW_CLONE_SUSPENDED) return "SUSPENDED";
        if (flags & CREW_CLONING) return numbered("%d%% COMPLETE", m->GetCondition());
        return "MEDIBAY";
    }
    if (d == DUTY_DETENTION) return "DETENTION HOLD";
    if (d == DUTY_AT_LARGE) return "ESCAPED";
    if (d >= 863 && d <= 878) return numbered("HIJACKED SC%d", d - 862);
    if (d == 879) return "PREP FOR COMBAT";
    if (d == 880) return "READY TO DEPLOY";
    if (d == 882) return "EXTRACT";
    if (d >= 883 && d <= 898) return numbered("ATV %d", d - 882);
    if (d == DUTY_NONE) {
        const Compartment* c = m->GetCompartment();
        if (!c) return "";
        std::snprintf(buffer, sizeof buffer, "%s", c->GetName().c_str());
        return buffer;
    }
    return "UNKNOWN";
}
