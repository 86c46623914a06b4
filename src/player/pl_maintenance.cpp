// Whole-ship operations: the ship emptied when it is lost, and the maintenance commands that set
// crew, systems, craft, stock and career back to good order.
#include <algorithm>
#include <array>
#include <tuple>

#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/player.h"

namespace {

constexpr int kBridge = 3;
// Crew indexes run in blocks: officers 0..16, system engineers 17..36, flight engineers 37..56,
// medics 57..76 and marines 77..116.
constexpr int kFirstSysEngineer = 17, kFirstFlightEngineer = 37, kFirstMedic = 57, kFirstMarine = 77;
// Duties the systems' re-initialisation leaves without work: repairs (below 742) and readying
// fighters 1..4 (793..796).
constexpr int kFirstNonRepairDuty = 742, kFirstReadying = 793, kLastReadying = 796;
// The weapon pods' default items, five slots each.
constexpr int16_t kDefaultPods[4] = {269, 277, 275, 272};

// As new, staying where it stands and keeping its power link.
void renew(SystemRecord& s) {
    // Both are read first because the assignment below replaces the whole record, its compartment
    // and power link included.
    Compartment* where = s.GetCompartment();
    const int16_t* link = s.PowerLink;
    s = SystemRecord(s.GetIndex(), s.GetRow());
    if (where) s.BindCompartment(where);
    s.SetPowerLink(link);
}

template <size_t N>
void renew_all(std::array<SystemRecord, N>& systems) {
    for (SystemRecord& s : systems) renew(s);
}

// A craft made anew whose systems stay in the compartments that list them.
template <class Craft>
void remake(Craft& craft, const Craft& fresh) {
    std::array<Compartment*, std::tuple_size_v<decltype(craft.Systems)>> where{};
    // Compartments list these systems by address, and assigning in place keeps the addresses. What
    // the assignment overwrites is each system's own reference to its compartment, so that is
    // saved here and bound again afterwards.
    for (size_t p = 0; p < where.size(); ++p) where[p] = craft.Systems[p].GetCompartment();
    craft = fresh;
    for (size_t p = 0; p < where.size(); ++p)
        if (where[p]) craft.Systems[p].BindCompartment(where[p]);
}

}  // namespace

void PlayerRecord::ClearShipContents() {
    if (Compartment* bridge = Compartments ? Compartments->Nth(kBridge) : nullptr) bridge->KillAll(kBridge);
    const int fighters = FleetCraftCount(asset_fighter_count);
    const int shuttles = FleetCraftCount(asset_shuttle_count);
    const int vehicles = FleetCraftCount(asset_other_craft_count);
    // Only craft aboard are lost with the ship; those away from it are passed over, and the
    // shuttles below are treated alike.
    for (int f = 0; f < fighters; ++f)
        if (FlightCraft[static_cast<size_t>(f)].IsAboard()) DestroyFlightCraft(f);
    for (int s = 0; s < shuttles; ++s)
        if (Shuttles[static_cast<size_t>(s)].IsAboard()) DestroyShuttle(s);
    auto carried = [&](auto loaded) {
        // Looks through as many shuttles as the ship's class has. A vehicle or drone loaded in one
        // of them is not destroyed in its own right below.
        for (int s = 0; s < shuttles; ++s)
            if (loaded(Shuttles[static_cast<size_t>(s)])) return true;
        return false;
    };
    for (int v = 0; v < vehicles; ++v)
        if (GroundVehicles[static_cast<size_t>(v)].Status == CRAFT_READY &&
            !carried([v](const ShuttleRecord& s) { return s.LoadedVehicle == v; }))
            DestroyAtv(v);
    for (int d = 0; d < 4; ++d)
        if (Drones[static_cast<size_t>(d)].IsAboard() && !carried([d](const ShuttleRecord& s) { return s.LoadedDrone == d; }))
            Drones[static_cast<size_t>(d)].Status = CRAFT_DESTROYED;
    Stock.fill(0);
    CargoHold.fill(0);
    // Crew member 0 is looked at after KillAll has run on the bridge, so a death there counts. If
    // the flag is not set, Status keeps its value.
    if (GetCrewFlags(0) & CREW_DEAD) Status = 2;  // killed in action
    DockLocation.clear();
    CurrentLocation.clear();
    SetupMarker = 3;
}

void PlayerRecord::MaintenanceCommand(int n) {
    switch (n) {
    case 1:
        // Slots the ship's class leaves unstaffed stay empty: restoring them would conjure crew.
        for (int i = 0; i < kFirstSysEngineer; ++i)
            if (auto* officer = dynamic_cast<OfficerMember*>(GetCrewMember(i)); officer && officer->IsStaffed()) officer->Restore();
        // Runs over indexes 17..116, the forty marines being the last block.
        for (int i = kFirstSysEngineer; i < kFirstMarine + 40; ++i)
            if (CrewMember* m = GetCrewMember(i); m && m->IsStaffed()) m->RestoreFully();
        break;
    case 2: {
        renew_all(ShipSystems);
        // Walks all sixteen records, not just as many as the ship's class carries.
        for (int f = 0; f < 16; ++f) {
            FlightCraftRecord& craft = FlightCraft[static_cast<size_t>(f)];
            // A fighter that still exists gets new systems and keeps the rest of its state; a
            // destroyed one is built anew and put back in its compartments.
            if (craft.Status != CRAFT_DESTROYED) {
                renew_all(craft.Systems);
                continue;
            }
            remake(craft, FlightCraftRecord(f));
        }
        for (int s = 0; s < 16; ++s) {
            ShuttleRecord& shuttle = Shuttles[static_cast<size_t>(s)];
            // Shuttles that still exist are left alone, systems included, unlike the fighters
            // above.
            if (shuttle.Status != CRAFT_DESTROYED) continue;
            remake(shuttle, ShuttleRecord(s));
            AttachShuttle(s);  // ready again, so it stands in the launch bay
        }
        for (DroneRecord& d : Drones)
            if (d.Status == CRAFT_DESTROYED) d = DroneRecord::Made();
        for (int i = kFirstSysEngineer; i < kFirstFlightEngineer; ++i)
            if (CrewMember* m = GetCrewMember(i); m && m->GetDuty() < kFirstNonRepairDuty) m->AssignDuty(DUTY_NONE);
        for (int i = kFirstFlightEngineer; i < kFirstMedic; ++i)
            if (CrewMember* m = GetCrewMember(i); m && m->GetDuty() >= kFirstReadying && m->GetDuty() <= kLastReadying)
                m->AssignDuty(DUTY_NONE);
        break;
    }
    case 3: LoadoutChoice = {5, 4, 3, 3}; break;
    case 4:
        // max lifts a low value and never cuts a higher one: 50000 becomes 200000, while 300000
        // stays. Finances below work the same way.
        Experience = std::max(Experience, int32_t{200000});
        UpdateRank();
        Status = 0;
        Violations = 0;
        Finances = std::max(Finances, int64_t{1000000000});
        break;
    case 5: {
        // A toggle, yet the empty pod and fighter slots below are filled whichever way it turns.
        Unlimited = Unlimited ? 0 : 1;
        // Dividing by 5 picks the pod: slots 0..4 get 269, slot 7 gets 277 and slots 15..19 get
        // 272. Slots already holding something are kept.
        for (int slot = 0; slot < 20; ++slot)
            if (WeaponPodSlot[static_cast<size_t>(slot)] == kEmptySlot) WeaponPodSlot[static_cast<size_t>(slot)] = kDefaultPods[slot / 5];
        const int fighters = FleetCraftCount(asset_fighter_count);
        for (int f = 0; f < fighters; ++f)
            if (FlightCraft[static_cast<size_t>(f)].Status != CRAFT_DESTROYED) FlightCraft[static_cast<size_t>(f)].FillEmptySlots();
        break;
    }
    case 6:
        // Sets each of the ten items to exactly 1 and does not add to what is there, so repeating
        // the command changes nothing.
        for (int item = 376; item <= 385; ++item) Stock[static_cast<size_t>(item)] = 1;
        break;
    case 7:
        if (GameType == 2) FlightCraft[0].SetMission(7);
        break;
    default: break;
    }
}
