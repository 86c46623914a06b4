// The shuttles, ground vehicles and cargo drones of the player's fleet: load space, launch from and
// return to the shuttle launch bay, acquisition, loss and damage, loading and unloading vehicles
// and drones, crew moves between a shuttle and its vehicle, the minute steps, repair times and the
// texts the screens and menus show.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/random.h"
#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

// A compartment index for room(), whereas kShuttleBaySystem below indexes ShipSystems; the two
// numbers are not interchangeable.
constexpr int kLaunchBay = 53;
constexpr int kShuttleBaySystem = 58;  // "SHUTTLE LAUNCH BAY"
constexpr int kConsumerLaunchControl = 14;
constexpr int kTacticalOfficer = 8;
constexpr int kMsgShuttleLaunched = 211, kMsgShuttleRecovered = 213, kMsgShuttleLost = 214;
// Both are in item_displacement units, the measure in which cargo and a carried vehicle or drone
// are charged.
constexpr int kShuttleSpace = 2000, kVehicleSpace = 500;
constexpr int kVehicleItem = 98, kDroneItem = 188;
// Positions inside a craft's own Systems array. Damage at any other position stops at that system;
// damage here goes on to the cabin and the load.
constexpr int kShuttleHull = 11, kVehicleHull = 13;
// Besides limiting the crew query at launch, these give the full-cabin test for crew moves: an
// answer at the last position, 19 or 3, means no place is left.
constexpr int kShuttleCrewQuery = 20, kVehicleCrewQuery = 4;
constexpr int kLastCrewIndex = 236;
constexpr int kCraftRecords = 16, kDroneRecords = 4;
// Items a drone finds where it works: 42 + a draw of 52.
constexpr int kFirstLootItem = 42, kLootItems = 52;

// Free space held to the signed 16-bit range the records and screens use: a load beyond the
// craft's room reads as negative space, never as a wrapped-round large one.
int hold16(int64_t space) { return static_cast<int>(std::clamp<int64_t>(space, INT16_MIN, INT16_MAX)); }

// The array index is the item number. The sum is kept in 64 bits so that large counts times
// displacements stay exact until hold16 narrows the result.
template <size_t N>
int64_t load_units(const std::array<int16_t, N>& counts) {
    int64_t used = 0;
    for (size_t i = 0; i < N; ++i) used += int64_t{counts[i]} * item_displacement(static_cast<int>(i));
    return used;
}

// Serves shuttles and ground vehicles alike. It is also applied to LoadedVehicle before that value
// is used as an index, so a shuttle with nothing loaded takes the same way out as a bad index.
bool craft_ok(int n) { return n >= 0 && n < kCraftRecords; }
bool drone_ok(int d) { return d >= 0 && d < kDroneRecords; }

// Compares addresses, not contents: the question is whether this very object is linked in the
// list.
template <class List, class T>
bool holds(const List& list, const T* entry) {
    for (auto* n = list.Head(); n; n = n->next)
        if (n->entry == entry) return true;
    return false;
}

// A draw of a fraction of `amount` (amount / 3 and up to another third) in per cent.
int loss_percent(int amount) { return amount / 3 + kvl::rand() * (amount / 3) / 32768; }

}  // namespace

// Uses the cached asset class when there is one, otherwise looks it up by model. The clamp to
// 0..16 lets callers index Shuttles and GroundVehicles with any number below the result, and an
// unknown class gives an empty fleet.
int PlayerRecord::FleetCraftCount(int (*count)(const ::AssetClass&)) const {
    const ::AssetClass* cls = AssetClassCache ? AssetClassCache : asset_manager().FindByModel(AssetModel);
    return cls ? std::clamp(count(*cls), 0, kCraftRecords) : 0;
}

// ---- the launch bay's links ----

namespace {
// Gives null while the record has no compartments, so the callers test the result before they
// touch a list.
Compartment* room(const PlayerRecord& pr, int id) { return pr.Compartments ? pr.Compartments->Nth(id) : nullptr; }

// Puts a craft's systems on the launch bay's list. Systems already there are skipped, so joining
// twice adds no second entry, and AttachShuttle, AttachAtv and RecoverShuttle can repeat it
// freely.
template <size_t N>
void systems_join(const PlayerRecord& pr, std::array<SystemRecord, N>& systems) {
    Compartment* bay = room(pr, kLaunchBay);
    if (!bay) return;
    for (SystemRecord& s : systems)
        if (!holds(bay->Systems, &s)) {
            // The old room must let go first, or the system would stay listed in two compartments.
            if (Compartment* was = s.GetCompartment()) was->RemoveSystem(&s);
            bay->AddSystem(&s);
        }
}

// The reverse of systems_join: entries found in the bay are taken out and put nowhere else. A
// system the bay does not list is left as it is.
template <size_t N>
void systems_leave(const PlayerRecord& pr, std::array<SystemRecord, N>& systems) {
    Compartment* bay = room(pr, kLaunchBay);
    if (!bay) return;
    for (SystemRecord& s : systems)
        if (holds(bay->Systems, &s)) bay->RemoveSystem(&s);
}

// A cabin and the launch bay become neighbours both ways (once), or stop being neighbours.
void cabin_join(const PlayerRecord& pr, int cabin) {
    Compartment* bay = room(pr, kLaunchBay);
    Compartment* c = room(pr, cabin);
    if (!bay || !c) return;
    // Each direction is checked by itself, so a link that exists on one side only is completed
    // rather than doubled.
    if (!holds(bay->Neighbours, c)) bay->AddNeighbour(c);
    if (!holds(c->Neighbours, bay)) c->AddNeighbour(bay);
}

void cabin_part(const PlayerRecord& pr, int cabin) {
    Compartment* bay = room(pr, kLaunchBay);
    Compartment* c = room(pr, cabin);
    if (!bay || !c) return;
    // Remove is repeated until it reports nothing more to take out, so a neighbour entered several
    // times is cleared completely, on both sides.
    while (bay->Neighbours.Remove(c)) {}
    while (c->Neighbours.Remove(bay)) {}
}
}  // namespace

// ---- load space ----

int PlayerRecord::GetShuttleLoadSpace(int s) const {
    if (!craft_ok(s)) return 0;
    const ShuttleRecord& r = Shuttles[static_cast<size_t>(s)];
    // A carried vehicle or drone is charged the fixed displacement of its item, whatever it holds
    // itself. Cargo of 2100 units with nothing else aboard reads as -100, and the loading methods
    // then refuse because that is below what they need.
    int64_t used = load_units(r.Cargo);
    if (r.LoadedVehicle != kNoCraftLoaded) used += item_displacement(kVehicleItem);
    if (r.LoadedDrone != kNoCraftLoaded) used += item_displacement(kDroneItem);
    return hold16(kShuttleSpace - used);
}

int PlayerRecord::GetAtvLoadSpace(int v) const {
    if (!craft_ok(v)) return 0;
    return hold16(kVehicleSpace - load_units(GroundVehicles[static_cast<size_t>(v)].Load));
}

// ---- launch and return ----

const char* PlayerRecord::LaunchShuttle(int16_t s) {
    // Refusals that name the shuttle are written here, so such a text lasts until the next one
    // overwrites it. A null result means the launch went through. The number shown is the index
    // plus one: shuttle 0 reads as SHUTTLE 1.
    static char text[64];
    if (!craft_ok(s)) return "NO SUCH CRAFT";
    ShuttleRecord& r = Shuttles[static_cast<size_t>(s)];
    auto refuse = [s](const char* why) {
        std::snprintf(text, sizeof text, "SHUTTLE %d %s", s + 1, why);
        return text;
    };
    // All refusals, from here to the crew check, come before the first change, so a refused launch
    // leaves status, duties and links as they were.
    switch (r.Status) {
    case CRAFT_DESTROYED: return refuse("IS DESTROYED");
    case CRAFT_DEPLOYED: return refuse("IS ALREADY DEPLOYED");
    case CRAFT_STOLEN: return refuse("IS STOLEN");
    case CRAFT_READY: break;
    // Engineering, offline and the rest have no text of their own; a refusal is never silent.
    default: return refuse("IS NOT READY");
    }
    if (GetConsumerPower(kConsumerLaunchControl) == 0) return "LAUNCH CONTROL NEEDS POWER";
    if (ShipSystems[kShuttleBaySystem].IsDestroyed()) return "SHUTTLE LAUNCH BAY IS DESTROYED";

    const int cabin = kCompartmentShuttle1 + s;
    // Collected in full before any duty changes, so the loop that drops duties does not depend on
    // numbered queries whose answers it may be altering. The value 255 ends the list early.
    std::vector<int> crew;
    for (int n = 0; n < kShuttleCrewQuery; ++n) {
        const int m = FindShuttleCrew(s, n);
        if (m == 255) break;
        crew.push_back(m);
    }
    // One member of the list standing in the cabin is enough to launch. Members elsewhere do not
    // count, and a missing record is passed over.
    const bool anybody_aboard = std::any_of(crew.begin(), crew.end(), [&](int m) {
        const CrewMember* member = GetCrewMember(m);
        return member && member->GetCompartmentId() == cabin;
    });
    if (!anybody_aboard) return refuse("HAS NO CREW ON BOARD");
    // Those assigned but elsewhere on the ship stay behind and drop the duty.
    for (int m : crew)
        if (CrewMember* member = GetCrewMember(m); member && member->GetCompartmentId() != cabin)
            member->RemoveDuty(DUTY_SHUTTLE + s);

    r.Status = CRAFT_DEPLOYED;
    // This scans the whole crew, indexes 0 to 236, rather than the list above: whoever is
    // searching in the cabin flies along and changes from searching to the shuttle's duty.
    for (int i = 0; i <= kLastCrewIndex; ++i)
        if (CrewMember* m = GetCrewMember(i); m && m->GetDuty() == DUTY_SEARCHING && m->GetCompartmentId() == cabin)
            m->AssignDuty(DUTY_SHUTTLE + s);

    // Once away, the craft must no longer be reachable from the bay. A carried vehicle leaves with
    // it, so its systems and its cabin are unlinked too.
    systems_leave(*this, r.Systems);
    if (craft_ok(r.LoadedVehicle)) {
        systems_leave(*this, GroundVehicles[r.LoadedVehicle].Systems);
        cabin_part(*this, kCompartmentAtv1 + r.LoadedVehicle);
    }
    cabin_part(*this, cabin);
    if (GetCrewDuty(kTacticalOfficer) == DUTY_ON_STATION) PostCommand(kTacticalOfficer, kMsgShuttleLaunched);
    return nullptr;
}

const char* PlayerRecord::RecoverShuttle(int16_t s) {
    if (!craft_ok(s)) return "NO SUCH CRAFT";
    if (GetConsumerPower(kConsumerLaunchControl) == 0) return "LAUNCH CONTROL NEEDS POWER";
    if (ShipSystems[kShuttleBaySystem].IsDestroyed()) return "SHUTTLE LAUNCH BAY IS DESTROYED";
    ShuttleRecord& r = Shuttles[static_cast<size_t>(s)];
    // Joining skips what is already linked, so it does no harm if some of these systems are still
    // on the bay's list.
    systems_join(*this, r.Systems);
    if (r.LoadedVehicle != kNoCraftLoaded) {
        // A link to a destroyed vehicle, or one out of range, is dropped here; otherwise a wreck's
        // systems and cabin would be joined to the bay.
        if (!craft_ok(r.LoadedVehicle) || GroundVehicles[r.LoadedVehicle].Status == CRAFT_DESTROYED) {
            r.LoadedVehicle = kNoCraftLoaded;
        } else {
            systems_join(*this, GroundVehicles[r.LoadedVehicle].Systems);
            cabin_join(*this, kCompartmentAtv1 + r.LoadedVehicle);
        }
    }
    const int cabin = kCompartmentShuttle1 + s;
    cabin_join(*this, cabin);
    r.Status = CRAFT_READY;
    if (GetCrewDuty(kTacticalOfficer) == DUTY_ON_STATION) PostCommand(kTacticalOfficer, kMsgShuttleRecovered);
    // Crew index 0 goes back to station duty on return, but only when actually in this cabin.
    // Other members keep the duty they flew with.
    if (const CrewMember* commander = GetCrewMember(0); commander && commander->GetCompartmentId() == cabin)
        SetCrewDuty(0, DUTY_ON_STATION);
    return nullptr;
}

void PlayerRecord::AttachShuttle(int s) {
    // With the bay destroyed there is nothing to link to, so the call does nothing and reports
    // nothing.
    if (!craft_ok(s) || ShipSystems[kShuttleBaySystem].IsDestroyed()) return;
    systems_join(*this, Shuttles[static_cast<size_t>(s)].Systems);
    cabin_join(*this, kCompartmentShuttle1 + s);
}

void PlayerRecord::AttachAtv(int v) {
    if (!craft_ok(v) || ShipSystems[kShuttleBaySystem].IsDestroyed()) return;
    systems_join(*this, GroundVehicles[static_cast<size_t>(v)].Systems);
    cabin_join(*this, kCompartmentAtv1 + v);
}

// ---- loss ----

void PlayerRecord::DestroyShuttle(int s) {
    if (!craft_ok(s)) return;
    ShuttleRecord& r = Shuttles[static_cast<size_t>(s)];
    const int cabin = kCompartmentShuttle1 + s;
    // Everyone in the cabin dies whatever the shuttle's status was. The carried vehicle's cabin is
    // handled by DestroyAtv further down.
    if (Compartment* c = room(*this, cabin)) c->KillAll(-1);
    if (r.LoadedDrone != kNoCraftLoaded) {
        if (drone_ok(r.LoadedDrone)) Drones[r.LoadedDrone].Status = CRAFT_DESTROYED;
        r.LoadedDrone = kNoCraftLoaded;
    }
    // Only a ready shuttle is unlinked here; LaunchShuttle has already cut the links of a deployed
    // one. LoadedVehicle must still be set at this point, because the vehicle's systems leave the
    // bay as well.
    if (r.Status == CRAFT_READY) {
        systems_leave(*this, r.Systems);
        if (craft_ok(r.LoadedVehicle)) systems_leave(*this, GroundVehicles[r.LoadedVehicle].Systems);
        cabin_part(*this, cabin);
    }
    if (craft_ok(r.LoadedVehicle)) DestroyAtv(r.LoadedVehicle);
    r.LoadedVehicle = kNoCraftLoaded;
    if (r.Status != CRAFT_STOLEN && GetCrewDuty(kTacticalOfficer) == DUTY_ON_STATION)
        PostCommand(kTacticalOfficer, kMsgShuttleLost);
    // The status is written last. The steps above, and DestroyAtv in its scan of the shuttles,
    // still need the old value to tell whether the craft was deployed or stolen.
    r.Status = CRAFT_DESTROYED;
}

void PlayerRecord::DestroyAtv(int v) {
    if (!craft_ok(v)) return;
    if (Compartment* c = room(*this, kCompartmentAtv1 + v)) c->KillAll(-1);
    GroundVehicles[static_cast<size_t>(v)].Status = CRAFT_DESTROYED;
    // Looks for the shuttle that carries the vehicle and clears its link, so no shuttle of the
    // fleet goes on charging load space for a wreck.
    for (int s = 0; s < FleetCraftCount(asset_shuttle_count); ++s) {
        ShuttleRecord& shuttle = Shuttles[static_cast<size_t>(s)];
        if (shuttle.LoadedVehicle != v) continue;
        // A deployed shuttle has no bay link left to cut, since the launch already parted the
        // vehicle's cabin from the bay.
        if (shuttle.Status != CRAFT_DEPLOYED) cabin_part(*this, kCompartmentAtv1 + v);
        shuttle.LoadedVehicle = kNoCraftLoaded;
    }
}

// ---- damage ----

void PlayerRecord::DamageShuttleSystem(int s, int position, int amount) {
    if (!craft_ok(s) || position < 0 || position >= kShuttleSystems) return;
    // Held to a percentage, so the loss drawn from it below cannot exceed 65 per cent: 33 plus a
    // draw of 0 to 32.
    amount = std::clamp(amount, 0, 100);
    ShuttleRecord& r = Shuttles[static_cast<size_t>(s)];
    r.Systems[static_cast<size_t>(position)].Damage(amount);
    if (position != kShuttleHull) return;
    if (Compartment* c = room(*this, kCompartmentShuttle1 + s)) c->Hit(amount);
    // Each stack draws its own percentage. Damage 60 gives 20 to 39 per cent; at 25 per cent a
    // stack of 50 loses 12 and keeps 38. The division rounds the loss down, so a single unit
    // survives, and damage below 3 costs no cargo.
    for (int16_t& c : r.Cargo)
        if (c > 0) c = static_cast<int16_t>(c - loss_percent(amount) * c / 100);
    if (craft_ok(r.LoadedVehicle)) {
        // The vehicle takes a random share of the blow, at least 1: damage 50 gives a hit of 1 to
        // 50, and damage 0 still gives 1.
        const int hit = amount * kvl::rand() / 32768 + 1;
        // Each system position is about equally likely. When the draw falls on the vehicle's hull,
        // DamageAtvSystem carries the hit on to its cabin and load.
        const int where = kvl::rand() * kAtvSystems / 32768;
        DamageAtvSystem(r.LoadedVehicle, where, hit);
    }
    if (drone_ok(r.LoadedDrone)) {
        DroneRecord& d = Drones[r.LoadedDrone];
        if (d.Status == CRAFT_DESTROYED) return;
        for (int k = 0; k < DroneRecord::kCargoSlots; ++k) {
            int16_t& held = d.CargoAmount[static_cast<size_t>(k)];
            // Empty slots are skipped before any draw, so they use up no random numbers.
            if (d.CargoItem[static_cast<size_t>(k)] == kEmptySlot || held <= 0) continue;
            held = static_cast<int16_t>(held - held * loss_percent(amount) / 100);
            if (held <= 0) {
                held = 0;
                d.CargoItem[static_cast<size_t>(k)] = kEmptySlot;
            }
        }
    }
}

void PlayerRecord::DamageAtvSystem(int v, int position, int amount) {
    if (!craft_ok(v) || position < 0 || position >= kAtvSystems) return;
    amount = std::clamp(amount, 0, 100);
    AtvRecord& r = GroundVehicles[static_cast<size_t>(v)];
    r.Systems[static_cast<size_t>(position)].Damage(amount);
    if (position != kVehicleHull) return;
    // Only a hull hit gets this far. Those in the cabin take the full clamped amount, while each
    // stack of the load then shrinks by its own draw, as in a shuttle.
    if (Compartment* c = room(*this, kCompartmentAtv1 + v)) c->Hit(amount);
    for (int16_t& c : r.Load)
        if (c >= 1) c = static_cast<int16_t>(c - loss_percent(amount) * c / 100);
}

void PlayerRecord::DamageDrone(int d, int amount) {
    if (!drone_ok(d)) return;
    DroneRecord& r = Drones[static_cast<size_t>(d)];
    if (r.Status == CRAFT_DESTROYED) return;
    // A condition of 15 is the lowest that survives. From 60, damage 45 leaves 15 and the drone
    // lives; damage 46 would leave 14 and destroys it.
    if (r.Condition - amount > 14) {
        r.Condition = static_cast<uint8_t>(r.Condition - amount);
        return;
    }
    r.Status = CRAFT_DESTROYED;
    // The shuttle that carried the drone must forget it, or the lost drone would keep taking up
    // load space and block the loading of another.
    for (int s = 0; s < FleetCraftCount(asset_shuttle_count); ++s)
        if (Shuttles[static_cast<size_t>(s)].LoadedDrone == d) Shuttles[static_cast<size_t>(s)].LoadedDrone = kNoCraftLoaded;
}

// ---- loading and unloading ----

int PlayerRecord::LoadAtvIntoShuttle(int v, int s) {
    if (!craft_ok(v) || !craft_ok(s)) return 1;
    AtvRecord& vehicle = GroundVehicles[static_cast<size_t>(v)];
    ShuttleRecord& shuttle = Shuttles[static_cast<size_t>(s)];
    // Only a vehicle out in the field can be picked up, by a shuttle that carries none and has
    // room for the vehicle item. The result is 1 for a refusal and 0 for success, and a refusal
    // changes nothing.
    if (vehicle.Status != CRAFT_DEPLOYED || shuttle.LoadedVehicle != kNoCraftLoaded ||
        GetShuttleLoadSpace(s) < item_displacement(kVehicleItem))
        return 1;
    shuttle.LoadedVehicle = static_cast<uint8_t>(v);
    // Ready together with a shuttle's LoadedVehicle is what AtvLocationText reports as being
    // aboard, so the two are set as a pair.
    vehicle.Status = CRAFT_READY;
    return 0;
}

int PlayerRecord::LoadDroneIntoShuttle(int d, int s) {
    if (!drone_ok(d) || !craft_ok(s)) return 1;
    DroneRecord& drone = Drones[static_cast<size_t>(d)];
    ShuttleRecord& shuttle = Shuttles[static_cast<size_t>(s)];
    if (drone.Status != CRAFT_DEPLOYED || shuttle.LoadedDrone != kNoCraftLoaded ||
        GetShuttleLoadSpace(s) < item_displacement(kDroneItem))
        return 1;
    // Location 0 stands for no place. DroneRecord::Tick gathers only for a deployed drone with a
    // location, so a drone aboard finds nothing.
    drone.Location = 0;
    shuttle.LoadedDrone = static_cast<uint8_t>(d);
    drone.Status = CRAFT_READY;
    return 0;
}

void PlayerRecord::UnloadAtv(int s, int location) {
    if (!craft_ok(s)) return;
    ShuttleRecord& shuttle = Shuttles[static_cast<size_t>(s)];
    // The vehicle is put down at the given location only when the link is a valid index. The link
    // is cleared in either case, so the shuttle ends up without a vehicle even if the stored
    // number was bad.
    if (craft_ok(shuttle.LoadedVehicle)) {
        AtvRecord& vehicle = GroundVehicles[shuttle.LoadedVehicle];
        vehicle.Status = CRAFT_DEPLOYED;
        vehicle.Location = static_cast<int16_t>(location);
    }
    shuttle.LoadedVehicle = kNoCraftLoaded;
}

void PlayerRecord::UnloadDrone(int s, int location) {
    if (!craft_ok(s)) return;
    ShuttleRecord& shuttle = Shuttles[static_cast<size_t>(s)];
    // Follows the same pattern as UnloadAtv. If the location is not 0, the drone starts gathering
    // at its next Tick.
    if (drone_ok(shuttle.LoadedDrone)) {
        DroneRecord& drone = Drones[shuttle.LoadedDrone];
        drone.Status = CRAFT_DEPLOYED;
        drone.Location = static_cast<int16_t>(location);
    }
    shuttle.LoadedDrone = kNoCraftLoaded;
}

void PlayerRecord::SetDroneLocation(int d, int location) {
    if (drone_ok(d)) Drones[static_cast<size_t>(d)].Location = static_cast<int16_t>(location);
}

// A deployed drone without a location stops gathering, and its location text shows the cargo
// alone.
void PlayerRecord::ClearDroneLocation(int d) { SetDroneLocation(d, 0); }

// ---- crew moves between a shuttle and the vehicle it carries ----

namespace {
// Member m from cabin `from` to cabin `to`, a seat duty `seat` becoming `taken`; refused (0) when
// the member is not in `from` or the destination is full.
int cabin_move(PlayerRecord& pr, int m, int from, int to, int seat, int taken, bool full) {
    CrewMember* member = pr.GetCrewMember(m);
    // The caller works out `full` beforehand, so all refusals stand ahead of the move and a
    // refused member keeps both place and duty.
    if (!member || member->GetCompartmentId() != from || full) return 0;
    pr.PlaceCrewIn(m, to);
    // Only the seat duty of the craft being left is exchanged. A member with some other duty
    // changes cabin and keeps that duty.
    if (member->GetDuty() == seat) pr.SetCrewDuty(m, taken);
    return 1;
}
}  // namespace

int PlayerRecord::MoveCrewToAtv(int m, int s) {
    const int v = craft_ok(s) ? Shuttles[static_cast<size_t>(s)].LoadedVehicle : kNoCraftLoaded;
    if (!craft_ok(v)) return 0;
    // Asking for crew position 3 tests for a fourth member; 255 means there is none, so one more
    // can enter.
    return cabin_move(*this, m, kCompartmentShuttle1 + s, kCompartmentAtv1 + v, DUTY_SHUTTLE + s, DUTY_ATV + v,
                      FindAtvCrew(v, kVehicleCrewQuery - 1) != 255);
}

int PlayerRecord::MoveCrewToShuttle(int m, int s) {
    const int v = craft_ok(s) ? Shuttles[static_cast<size_t>(s)].LoadedVehicle : kNoCraftLoaded;
    if (!craft_ok(v)) return 0;
    // The way back, with cabins and duties swapped. The shuttle counts as full once crew position
    // 19 is taken.
    return cabin_move(*this, m, kCompartmentAtv1 + v, kCompartmentShuttle1 + s, DUTY_ATV + v, DUTY_SHUTTLE + s,
                      FindShuttleCrew(s, kShuttleCrewQuery - 1) != 255);
}

// ---- minute steps ----

namespace {
// A craft in engineering: repairs nobody works on are suspended; with none under way it is ready.
template <size_t N>
void engineering_step(PlayerRecord& pr, int16_t& status, std::array<SystemRecord, N>& systems, int first_index) {
    if (status != CRAFT_ENGINEERING) return;
    bool under_repair = false;
    for (size_t p = 0; p < N; ++p) {
        SystemRecord& sys = systems[p];
        if (sys.Status() != SYSTEM_UNDER_REPAIR) continue;
        // Engineers are counted by the ship-wide system index, hence first_index plus the position
        // within this craft.
        if (pr.CountEngineersOnSystem(first_index + static_cast<int>(p)) == 0) sys.SetStatus(SYSTEM_SUSPENDED);
        else under_repair = true;
    }
    // Suspended repairs do not hold the craft back: when the last engineer leaves, the repair is
    // suspended and the craft becomes ready in the same step.
    if (!under_repair) status = CRAFT_READY;
}
}  // namespace

void PlayerRecord::ShuttleTick(int s) {
    if (!craft_ok(s)) return;
    ShuttleRecord& r = Shuttles[static_cast<size_t>(s)];
    // System indexes run on from shuttle to shuttle, so shuttle 2 starts two full sets of systems
    // after the first.
    engineering_step(*this, r.Status, r.Systems, kFirstShuttleSystem + kShuttleSystems * s);
}

void PlayerRecord::AtvTick(int v) {
    if (!craft_ok(v)) return;
    AtvRecord& r = GroundVehicles[static_cast<size_t>(v)];
    engineering_step(*this, r.Status, r.Systems, kFirstAtvSystem + kAtvSystems * v);
}

void DroneRecord::Tick() {
    const int total = CargoTotal();
    if (Status == CRAFT_DEPLOYED && Location != 0 && total < kCapacity) {
        // Finds 1 to 9 units, cut to the room left: with 3 units free, a draw of 7 yields 3.
        const int found = std::min(1 + kvl::rand() * 9 / 32768, kCapacity - total);
        const size_t k = static_cast<size_t>(kvl::rand() * kCargoSlots / 32768);
        // A slot in use keeps its item and only grows. A fresh slot draws items 42 to 93 until one
        // turns up that no slot holds yet, so the same item is not started in two slots.
        if (CargoItem[k] == kEmptySlot) {
            int16_t item;
            do item = static_cast<int16_t>(kFirstLootItem + kvl::rand() * kLootItems / 32768);
            while (std::find(CargoItem.begin(), CargoItem.end(), item) != CargoItem.end());
            CargoItem[k] = item;
            CargoAmount[k] = 0;  // an empty slot starts from nothing
        }
        CargoAmount[k] = static_cast<int16_t>(CargoAmount[k] + found);
    }
    // About one chance in three each time, and the draw is made only while the condition is below
    // 100.
    if (Condition < 100 && kvl::rand() * 3 / 32768 == 0) ++Condition;
}

// ---- repair times ----

namespace {
// The latest done time over the craft's systems while it is in engineering, else 0.
int32_t craft_repair_time(const PlayerRecord& pr, int status, int first_index, int systems) {
    if (status != CRAFT_ENGINEERING) return 0;
    auto& record = const_cast<PlayerRecord&>(pr);  // the done time reads through the non-const accessor
    int32_t latest = 0;
    // The craft waits for its slowest repair: done times of 300 and 420 give 420, or 419 during
    // phases 1 and 2.
    for (int p = 0; p < systems; ++p) latest = std::max(latest, record.GetRepairDoneTime(first_index + p));
    // During the tick's phases 1 and 2 the clock has already moved on to the minute being worked.
    return TickPhase == 1 || TickPhase == 2 ? latest - 1 : latest;
}
}  // namespace

int32_t PlayerRecord::GetShuttleRepairTime(int s) const {
    if (!craft_ok(s)) return 0;
    const ShuttleRecord& r = Shuttles[static_cast<size_t>(s)];
    return craft_repair_time(*this, r.Status, kFirstShuttleSystem + kShuttleSystems * s, kShuttleSystems);
}

int32_t PlayerRecord::GetAtvRepairTime(int v) const {
    if (!craft_ok(v)) return 0;
    const AtvRecord& r = GroundVehicles[static_cast<size_t>(v)];
    return craft_repair_time(*this, r.Status, kFirstAtvSystem + kAtvSystems * v, kAtvSystems);
}

// ---- location texts ----

namespace {
// "LOADED ON SHUTTLE n" when a shuttle of the fleet carries the craft, else "AVAILABLE".
template <class Carried>
void aboard_text(char* text, size_t size, const PlayerRecord& pr, Carried carried) {
    // The first shuttle that matches decides the text, and its number is shown counted from 1.
    for (int s = 0; s < pr.FleetCraftCount(asset_shuttle_count); ++s)
        if (carried(pr.Shuttles[static_cast<size_t>(s)])) {
            std::snprintf(text, size, "LOADED ON SHUTTLE %d", s + 1);
            return;
        }
    std::snprintf(text, size, "AVAILABLE");
}
const char* place_name(int location) { return data_tables().nav_names.Lookup(static_cast<int16_t>(location)).c_str(); }
}  // namespace

const char* PlayerRecord::AtvLocationText(int v) const {
    // The buffer belongs to this method and is shared by its calls, so a caller needing two
    // vehicles' texts at once must copy the first.
    static char text[96];
    if (!craft_ok(v)) return "UNKNOWN";
    const AtvRecord& r = GroundVehicles[static_cast<size_t>(v)];
    switch (r.Status) {
    case CRAFT_DESTROYED: return "DESTROYED";
    case CRAFT_READY:
        aboard_text(text, sizeof text, *this, [v](const ShuttleRecord& s) { return s.LoadedVehicle == v; });
        return text;
    case CRAFT_DEPLOYED: std::snprintf(text, sizeof text, "DEPLOYED ON %s", place_name(r.Location)); return text;
    default: return "UNKNOWN";
    }
}

const char* PlayerRecord::DroneLocationText(int d) const {
    static char text[96];
    if (!drone_ok(d)) return "UNKNOWN";
    const DroneRecord& r = Drones[static_cast<size_t>(d)];
    switch (r.Status) {
    case CRAFT_DESTROYED: return "DESTROYED";
    case CRAFT_READY:
        aboard_text(text, sizeof text, *this, [d](const ShuttleRecord& s) { return s.LoadedDrone == d; });
        return text;
    case CRAFT_DEPLOYED:
        // Without a location there is no place to name, so the text is the cargo alone.
        if (r.Location != 0)
            std::snprintf(text, sizeof text, "%s - %s", place_name(r.Location), r.CargoText().c_str());
        else
            std::snprintf(text, sizeof text, "%s", r.CargoText().c_str());
        return text;
    default: return "UNKNOWN";
    }
}
