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
void PlayerRecord::DamageShuttleSystem(int s, int position, int amount) {
    if (SystemRecord* r = craft_system(Shuttles, s, position)) r->Damage(std::min(amount, 100));
}
void PlayerRecord::DestroyShuttle(int s) {
    if (s >= 0 && s < static_cast<int>(Shuttles.size())) Shuttles[static_cast<size_t>(s)].Status = CRAFT_DESTROYED;
}

// ---- stand-ins until the craft's minute steps land (Fighter readying, flight engineers and
// loadouts; Shuttles, ground vehicles and drones): the minute tick's craft phase changes nothing
// yet ----
void PlayerRecord::FlightCraftTick(int, int) {}
void PlayerRecord::ShuttleTick(int) {}
void PlayerRecord::AtvTick(int) {}
void DroneRecord::Tick() {}

// ---- stand-ins until the hostile persons' hijack check and the officers' advisories land
// (Marines, hostile persons and the marine watch; Crew advisories and duty rotations): no craft
// is hijacked and no advisory is given ----
int PlayerRecord::HijackCheck() { return 0; }
void PlayerRecord::CrewAdvisories() {}

// ---- stand-ins until the shuttles' load and drone operations and the crew moves land (Shuttles,
// ground vehicles and drones): the load sum, the drone's status and place and the cabin moves
// without the launch bay's compartment links; every change is logged ----
namespace {
constexpr int kShuttleCapacity = 2000;
constexpr int kVehicleItem = 98, kDroneItem = 188;
constexpr int16_t kStatusReady = 6, kStatusDeployed = 10;
constexpr int kShuttleCabin = 75, kVehicleCabin = 91;
constexpr int kTransporterRoom = 5, kPlanet = 107;

int item_displacement(int item) {
    const auto& items = data_tables().items;
    return item >= 0 && item < static_cast<int>(items.size()) ? items[static_cast<size_t>(item)].Displacement() : 0;
}
bool shuttle_ok(int s) { return s >= 0 && s < 16; }
}  // namespace

int PlayerRecord::GetShuttleLoadSpace(int s) const {
    if (!shuttle_ok(s)) return 0;
    const ShuttleRecord& r = Shuttles[static_cast<size_t>(s)];
    int64_t used = 0;
    for (size_t k = 0; k < r.Cargo.size(); ++k)
        if (r.Cargo[k] > 0) used += int64_t{r.Cargo[k]} * item_displacement(static_cast<int>(k));
    if (r.LoadedVehicle != kNoCraftLoaded) used += item_displacement(kVehicleItem);
    if (r.LoadedDrone != kNoCraftLoaded) used += item_displacement(kDroneItem);
    return static_cast<int16_t>(kShuttleCapacity - used);
}

int PlayerRecord::LoadDroneIntoShuttle(int d, int s) {
    if (d < 0 || d >= static_cast<int>(Drones.size()) || !shuttle_ok(s)) return 1;
    DroneRecord& drone = Drones[static_cast<size_t>(d)];
    ShuttleRecord& shuttle = Shuttles[static_cast<size_t>(s)];
    if (drone.Status != kStatusDeployed || shuttle.LoadedDrone != kNoCraftLoaded ||
        GetShuttleLoadSpace(s) < item_displacement(kDroneItem)) {
        game_log_printf("drone %d into SC-%d refused\n", d + 1, s + 1);
        return 1;
    }
    drone.Location = 0;
    drone.Status = kStatusReady;
    shuttle.LoadedDrone = static_cast<uint8_t>(d);
    game_log_printf("drone %d loaded into SC-%d\n", d + 1, s + 1);
    return 0;
}

void PlayerRecord::UnloadDrone(int s, int location) {
    if (!shuttle_ok(s)) return;
    ShuttleRecord& shuttle = Shuttles[static_cast<size_t>(s)];
    if (shuttle.LoadedDrone >= Drones.size()) return;
    DroneRecord& drone = Drones[shuttle.LoadedDrone];
    drone.Status = kStatusDeployed;
    drone.Location = static_cast<int16_t>(location);
    game_log_printf("drone %d unloaded from SC-%d at %d\n", shuttle.LoadedDrone + 1, s + 1, location);
    shuttle.LoadedDrone = kNoCraftLoaded;
}

namespace {
// Member m from cabin `from` to cabin `to`, a seat duty `seat` becoming `taken`; refused (0) when
// the member is not in `from` or the destination holds `full` already (its crew query at full - 1
// finds somebody).
int cabin_move(PlayerRecord& r, int m, int from, int to, int seat, int taken, bool full) {
    CrewMember* member = r.GetCrewMember(m);
    if (!member || member->GetCompartmentId() != from || full) return 0;
    r.PlaceCrewIn(m, to);
    if (member->GetDuty() == seat) r.SetCrewDuty(m, taken);
    game_log_printf("crew %d from cabin %d to cabin %d\n", m, from, to);
    return 1;
}
}  // namespace

int PlayerRecord::MoveCrewToAtv(int m, int s) {
    const int v = shuttle_ok(s) ? Shuttles[static_cast<size_t>(s)].LoadedVehicle : kNoCraftLoaded;
    if (v >= 16) return 0;
    return cabin_move(*this, m, kShuttleCabin + s, kVehicleCabin + v, DUTY_SHUTTLE + s, DUTY_ATV + v, FindAtvCrew(v, 3) != 255);
}

int PlayerRecord::MoveCrewToShuttle(int m, int s) {
    const int v = shuttle_ok(s) ? Shuttles[static_cast<size_t>(s)].LoadedVehicle : kNoCraftLoaded;
    if (v >= 16) return 0;
    return cabin_move(*this, m, kVehicleCabin + v, kShuttleCabin + s, DUTY_ATV + v, DUTY_SHUTTLE + s,
                      FindShuttleCrew(s, 19) != 255);
}

// ---- stand-ins until the transporter lands: no officer, power or system checks and no
// malfunction; the people move and the texts are the outcome's ----
namespace {
const char* people_text(char* buffer, size_t size, int n, const char* verb) {
    if (n == 1) std::snprintf(buffer, size, "1 PERSON %s", verb);
    else std::snprintf(buffer, size, "%d PEOPLE %s", n, verb);
    return buffer;
}
}  // namespace

const char* PlayerRecord::TransporterDeploy(int structure) {
    static char buffer[64];
    int moved = 0;
    for (int i = 0; i <= 236; ++i) {
        CrewMember* m = GetCrewMember(i);
        if (!m || m->GetDuty() != DUTY_TRANSPORTER || m->GetCompartmentId() != kTransporterRoom) continue;
        PlaceCrewIn(i, kPlanet);
        SetCrewDuty(i, DUTY_AT_BASE);
        m->SetStructure(structure);
        m->SetOrderKind(0);
        ++moved;
    }
    CargoHold.fill(0);
    CargoHoldFree = 1500;
    game_log_printf("transporter: %d beamed down to %d (no checks yet)\n", moved, structure);
    return people_text(buffer, sizeof buffer, moved, "DEPLOYED");
}

const char* PlayerRecord::TransporterExtract(int structure) {
    static char buffer[64];
    int moved = 0;
    for (int i = 0; i <= 236; ++i) {
        CrewMember* m = GetCrewMember(i);
        if (!m || m->GetDuty() != DUTY_EXTRACT || m->StructureId != structure) continue;
        PlaceCrewIn(i, kTransporterRoom);
        SetCrewDuty(i, i < 9 || i > 156 ? DUTY_ON_STATION : DUTY_NONE);
        ++moved;
    }
    game_log_printf("transporter: %d beamed up from %d (no checks yet)\n", moved, structure);
    if (moved == 0) return "NOBODY IS READY TO TRANSPORT";
    return people_text(buffer, sizeof buffer, moved, "EXTRACTED");
}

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

// ---- stand-ins until the vehicles', shuttles' and drones' records land (Shuttles, ground
// vehicles and drones; Transporter): the vehicle's load sum, no repair time, plain location
// texts, no vehicle loading and no launch bay links ----
int PlayerRecord::GetAtvLoadSpace(int v) const {
    if (!shuttle_ok(v)) return 0;
    int64_t used = 0;
    const auto& load = GroundVehicles[static_cast<size_t>(v)].Load;
    for (size_t k = 0; k < load.size(); ++k) used += int64_t{load[k]} * item_displacement(static_cast<int>(k));
    return static_cast<int16_t>(500 - used);
}
int32_t PlayerRecord::GetShuttleRepairTime(int) const { return 0; }
int32_t PlayerRecord::GetAtvRepairTime(int) const { return 0; }
const char* PlayerRecord::AtvLocationText(int) const { return "UNKNOWN"; }
const char* PlayerRecord::DroneLocationText(int) const { return "UNKNOWN"; }
int PlayerRecord::LoadAtvIntoShuttle(int, int) { return 1; }
void PlayerRecord::UnloadAtv(int, int) {}
void PlayerRecord::AttachShuttle(int) {}
void PlayerRecord::AttachAtv(int) {}
int PlayerRecord::FindTransporterTeam(int n) const {
    int found = 0;
    for (int i = 0; i <= 236; ++i) {
        const CrewMember* m = GetCrewMember(i);
        if (!m) continue;
        if ((m->Duty == DUTY_TRANSPORTER || m->PreviousDuty == DUTY_TRANSPORTER || m->DutyBeforePrevious == DUTY_TRANSPORTER) &&
            found++ == n)
            return i;
    }
    return 255;
}

// ---- stand-ins until the launchers' reloads, the stock's value and discipline land (Stock, bays,
// cargo hold and launchers): no reload, no value, and the violations and court martial as the
// front end needs them ----
void PlayerRecord::ReloadWeaponPod(int) {}
void PlayerRecord::ReloadMineSlot(int) {}
void PlayerRecord::ReloadProbeSlot(int) {}
int32_t PlayerRecord::TotalValue() const { return 0; }
void PlayerRecord::AddViolations(int16_t n) {
    if (Race != 1 || (Caste != 0 && Caste != 2)) return;
    Violations = static_cast<uint16_t>(std::max(0, static_cast<int>(Violations) + n));
    if (Violations == 0) return;
    const int32_t loss = 100 * static_cast<int32_t>(n);
    Experience = Experience < loss ? 0 : Experience - loss;
}
int PlayerRecord::CheckCourtMartial() {
    if (Violations < 10) return 0;
    Status = 1;
    return 10;
}
