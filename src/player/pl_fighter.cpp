// The fighters aboard the command ship: who sits in a cockpit, the bays they dock in, the launch
// with its refusals, the recovery into a bay, the loss of a fighter and its escape pods, and hits on
// a fighter's systems. Readying, charging and the loadouts are pl_readying.cpp's.
#include <algorithm>
#include <cstdio>

#include "core/random.h"
#include "player/assetmgr.h"
#include "player/crew_classes.h"
#include "player/player.h"

namespace {

// Returned for a cockpit seat whose holder is missing or not in the cockpit.
constexpr int kNobody = 255;
// The pilot seat value that stands for the commander; recovery uses it to put crew index 0 back on
// station.
constexpr int kSeatCommander = 253;
constexpr int kCommander = 0, kTacticalOfficer = 8;
constexpr int kFlightDeck = 32;
// Bay b, counted from 0, is compartment 33 + b and ship system 34 + b. The two bases differ by one
// and must not be swapped.
constexpr int kFirstBayRoom = 33;
constexpr int kFirstBaySystem = 34;
constexpr int kSystemFlightDeck = 55;
constexpr int kConsumerLaunchControl = 14;
constexpr int kFighterHull = 15;
constexpr int kSystemFcCharger1 = 32, kSystemFcCharger2 = 33;
// FighterBay holds the number of the docked fighter or this value.
constexpr uint8_t kEmptyBay = 255;
// Reports of the tactical officer.
constexpr int kMsgCrewAboard = 201, kMsgRecovered = 203, kMsgEjected = 204, kMsgPodRescued = 205,
              kMsgFighterLost = 207;

// One buffer for every refusal of the launch and the recovery, valid until the next call.
char g_refusal[64];

// Prints the number as given, so callers pass it counted from 1, while refuse_fc takes the index
// from 0 and adds the 1 itself.
const char* refuse(const char* format, int number) {
    std::snprintf(g_refusal, sizeof g_refusal, format, number);
    return g_refusal;
}

const char* refuse_fc(int f, const char* what) {
    std::snprintf(g_refusal, sizeof g_refusal, "FC %d %s", f + 1, what);
    return g_refusal;
}

// The refusal of a fighter that is not READY, by its status.
const char* status_refusal(int f, int status) {
    switch (status) {
    case CRAFT_DESTROYED:
    case CRAFT_EJECTED: return refuse_fc(f, "IS DESTROYED");
    case CRAFT_READYING: return refuse_fc(f, "IS STILL READYING");
    case CRAFT_ENGINEERING: return refuse_fc(f, "IS UNDER REPAIR");
    case CRAFT_OFFLINE: return refuse_fc(f, "IS OFFLINE");
    case CRAFT_DEPLOYED: return refuse_fc(f, "IS ALREADY DEPLOYED");
    default: return refuse_fc(f, "IS NOT READY");
    }
}

}  // namespace

// Fighters 0 and 1 share the first charger, 2 and 3 the second. The rest get -1, which must be
// tested before it is used as an index.
int fighter_charger_system(int f) {
    if (f == 0 || f == 1) return kSystemFcCharger1;
    if (f == 2 || f == 3) return kSystemFcCharger2;
    return -1;
}

int PlayerRecord::FighterCount() {
    const ::AssetClass* cls = GetAssetClass();
    // Bounded to 16 because the count drives loops over the bays; without an asset class there are
    // no bays to dock in.
    return cls ? std::clamp(asset_fighter_count(*cls), 0, 16) : 0;
}

bool PlayerRecord::OfficerOnStation(int index) const {
    const CrewMember* m = GetCrewMember(index);
    return m && m->IsPresent() && m->GetDuty() == DUTY_ON_STATION;
}

// ---- who is aboard ----

int PlayerRecord::GetFcPilotAboard(int f) const {
    // Being assigned to the seat is not enough: the holder must stand in this fighter's cockpit
    // compartment. The result is the seat's crew number, not a pointer.
    const CrewMember* m = GetCrewSlot(FindFcPilot(f));
    return m && m->GetCompartmentId() == kCompartmentFighter1 + f ? FindFcPilot(f) : kNobody;
}

int PlayerRecord::GetFcCopilotAboard(int f) const {
    const CrewMember* m = GetCrewSlot(FindFcCopilot(f));
    return m && m->GetCompartmentId() == kCompartmentFighter1 + f ? FindFcCopilot(f) : kNobody;
}

bool PlayerRecord::HasHostileInCockpit(int f) const {
    for (int i = 0; i < kCrewSlots; ++i) {
        const CrewMember* m = Crew[static_cast<size_t>(i)].get();
        // The launch accepts a hostile in the cockpit in place of a pilot, which is how a fighter
        // can leave without its own crew.
        if (m && m->GetCompartmentId() == kCompartmentFighter1 + f && (m->GetFlags() & CREW_HOSTILE)) return true;
    }
    return false;
}

// ---- bays ----

namespace {
// Fighter f's cockpit joined to (or parted from) the compartment of a bay, its systems standing in
// that bay while joined.
void join_bay(PlayerRecord& r, int f, int bay, bool join) {
    Compartment* cockpit = r.Compartments ? r.Compartments->Nth(kCompartmentFighter1 + f) : nullptr;
    Compartment* room = r.Compartments ? r.Compartments->Nth(kFirstBayRoom + bay) : nullptr;
    // Without both compartments nothing is linked, though the callers have already changed
    // FighterBay.
    if (!cockpit || !room) return;
    // Choosing the operation once keeps docking and leaving exact mirrors: both directions of the
    // link and every system are undone just as they were made.
    auto link = join ? &Compartment::AddNeighbour : &Compartment::RemoveNeighbour;
    (cockpit->*link)(room);
    (room->*link)(cockpit);
    auto place = join ? &Compartment::AddSystem : &Compartment::RemoveSystem;
    // The bay is given the addresses of the fighter's own records, not copies, so leaving must
    // pass the same addresses.
    for (SystemRecord& s : r.FlightCraft[static_cast<size_t>(f)].Systems) (room->*place)(&s);
}
}  // namespace

void PlayerRecord::DockInBay(int f, int bay) {
    // Overwrites the bay's entry without a check, so the caller must pass a free bay, as
    // ChooseFighterBay returns, and a fighter number in range.
    FighterBay[static_cast<size_t>(bay)] = static_cast<uint8_t>(f);
    join_bay(*this, f, bay, true);
}

bool PlayerRecord::LeaveBays(int f) {
    const int fighters = FighterCount();
    bool left = false;
    for (int b = 0; b < fighters; ++b) {
        // The loop does not stop at the first match, so no entry for this fighter is left behind.
        // The result tells whether it was docked at all.
        if (FighterBay[static_cast<size_t>(b)] != f) continue;
        FighterBay[static_cast<size_t>(b)] = kEmptyBay;
        left = true;
        join_bay(*this, f, b, false);
    }
    return left;
}

int PlayerRecord::ChooseFighterBay() {
    const int fighters = FighterCount();
    auto free_bay = [this](int b) {
        // A bay is free when no fighter is entered in it and its own system is not destroyed.
        return FighterBay[static_cast<size_t>(b)] == kEmptyBay && !ShipSystems[static_cast<size_t>(kFirstBaySystem + b)].IsDestroyed();
    };
    int best = -1, best_score = -1;
    for (int b = 0; b < fighters; ++b) {
        // Bays 0 and 1 go with the first charger, the later ones with the second.
        const SystemRecord& charger = ShipSystems[static_cast<size_t>(b < 2 ? kSystemFcCharger1 : kSystemFcCharger2)];
        if (!free_bay(b) || charger.IsDestroyed()) continue;
        // The mean of bay and charger: a bay at 80 with a charger at 60 scores 70. On equal scores
        // the lower bay wins, since only a higher score replaces the best.
        const int score = (ShipSystems[static_cast<size_t>(kFirstBaySystem + b)].Condition() + charger.Condition()) / 2;
        if (score > best_score) best = b, best_score = score;
    }
    // Bays with a working charger come first; even a perfect bay with a destroyed one waits for
    // the second pass, which judges by the bay alone. Both passes empty give -1.
    if (best >= 0) return best;
    for (int b = 0; b < fighters; ++b) {
        if (!free_bay(b)) continue;
        const int score = ShipSystems[static_cast<size_t>(kFirstBaySystem + b)].Condition();
        if (score > best_score) best = b, best_score = score;
    }
    return best;
}

void PlayerRecord::AssignFighterBay(int f) {
    if (f < 0 || f >= 16) return;
    // With no bay free the fighter simply stays undocked, and the caller is not told.
    if (const int bay = ChooseFighterBay(); bay >= 0) DockInBay(f, bay);
}

// ---- launch and recovery ----

const char* PlayerRecord::LaunchFlightCraft(int16_t f) {
    if (f < 0 || f >= 16) return refuse_fc(f, "IS NOT READY");
    FlightCraftRecord& fc = FlightCraft[static_cast<size_t>(f)];
    // Null means launched, a text means refused. The checks run in order and the first that fails
    // gives the reason; nothing about the bay or crew has changed by then.
    if (fc.Status != CRAFT_READY) return status_refusal(f, fc.Status);
    if (!HasHostileInCockpit(f) && GetFcPilotAboard(f) == kNobody) return refuse_fc(f, "IS MISSING PILOT(S)");
    if (ShipSystems[static_cast<size_t>(kFirstBaySystem + f)].IsDestroyed()) return refuse("FC BAY %d IS BADLY DAMAGED", f + 1);
    if (ShipSystems[kSystemFlightDeck].IsDestroyed()) return "FLIGHT DECK IS BADLY DAMAGED";
    if (GetConsumerPower(kConsumerLaunchControl) == 0) return "LAUNCH CONTROL NEEDS POWER";
    if (const int charger = fighter_charger_system(f); charger >= 0 && ShipSystems[static_cast<size_t>(charger)].IsDestroyed()) {
        // The refused attempt still costs charge: 5 plus a scaled random share, held at 0 from
        // below. Trying again and again therefore drains the fighter.
        fc.ReactorCharge = static_cast<int16_t>(std::max(0, fc.ReactorCharge - (5 + kvl::rand() * 16 / 32768)));
        return refuse("FC %d CHARGER IS BADLY DAMAGED", f + 1);
    }
    if (fc.ReactorCharge < 10) {
        // The refusal also changes the status, so a second attempt is turned away as offline
        // before the charge is looked at.
        fc.Status = CRAFT_OFFLINE;
        return refuse_fc(f, "IC REACTOR POWER LESS THAN 10");
    }
    ReleaseReadiers(f);
    // Parts the cockpit from the bay and frees the bay for another fighter.
    LeaveBays(f);
    fc.Status = CRAFT_DEPLOYED;
    // Searchers in the cockpit stay behind in the bay of the same number.
    if (Compartment* bay = Compartments ? Compartments->Nth(kFirstBayRoom + f) : nullptr)
        for (int i = 0; i < kCrewSlots; ++i) {
            CrewMember* m = Crew[static_cast<size_t>(i)].get();
            if (!m || m->GetDuty() != DUTY_SEARCHING || m->GetCompartmentId() != kCompartmentFighter1 + f) continue;
            // Removed from the old compartment before being added to the new one, so the searcher
            // is not listed in both.
            if (Compartment* c = m->GetCompartment()) c->RemoveCrew(m);
            bay->AddCrew(m);
        }
    const int pilot = GetFcPilotAboard(f), copilot = GetFcCopilotAboard(f);
    for (int seat : {pilot, copilot})
        if (auto* p = dynamic_cast<PilotMember*>(GetCrewSlot(seat))) ++p->CountCM;
    // Reported when both seats are filled; a lone pilot launches without this message.
    if (pilot != kNobody && copilot != kNobody && OfficerOnStation(kTacticalOfficer)) PostCommand(kTacticalOfficer, kMsgCrewAboard);
    return nullptr;
}

const char* PlayerRecord::RecoverFlightCraft(int16_t f) {
    if (f < 0 || f >= 16) return refuse_fc(f, "IS NOT READY");
    if (ShipSystems[kSystemFlightDeck].IsDestroyed()) return "FLIGHT DECK IS BADLY DAMAGED";
    if (GetConsumerPower(kConsumerLaunchControl) == 0) return "LAUNCH CONTROL NEEDS POWER";
    // Chosen after the refusals above and before anything is changed, so a refused recovery leaves
    // the bays as they were.
    const int bay = ChooseFighterBay();
    if (bay < 0) return "NO INTERCEPTOR BAYS ARE AVAILABLE";
    DockInBay(f, bay);
    if (OfficerOnStation(kTacticalOfficer)) PostCommand(kTacticalOfficer, kMsgRecovered);
    StartReadying(f);
    // The commander has no pilot's duty to fall back on here and goes straight back to station.
    if (FindFcPilot(f) == kSeatCommander) SetCrewDuty(kCommander, DUTY_ON_STATION);
    return nullptr;
}

// ---- loss ----

void PlayerRecord::DestroyFlightCraft(int f) {
    if (f < 0 || f >= 16) return;
    FlightCraftRecord& fc = FlightCraft[static_cast<size_t>(f)];
    // In this game type the loss is a change of status alone: no report, no deaths in the cockpit
    // and no bay cleared.
    if (GameType == 2) {
        fc.Status = CRAFT_DESTROYED;
        return;
    }
    // Must come before the status is overwritten, because the loss of a stolen fighter is not
    // reported.
    if (fc.Status != CRAFT_STOLEN && OfficerOnStation(kTacticalOfficer)) PostCommand(kTacticalOfficer, kMsgFighterLost);
    fc.Status = CRAFT_DESTROYED;
    if (Compartment* cockpit = Compartments ? Compartments->Nth(kCompartmentFighter1 + f) : nullptr) cockpit->KillAll(-1);
    // Readiers are released only if the fighter stood in a bay; one lost in flight had them
    // released at launch.
    if (LeaveBays(f)) ReleaseReadiers(f);
}

void PlayerRecord::EjectFlightCraft(int f) {
    if (f < 0 || f >= 16) return;
    FlightCraft[static_cast<size_t>(f)].Status = CRAFT_EJECTED;
    const int pilot = GetFcPilotAboard(f), copilot = GetFcCopilotAboard(f);
    for (int seat : {pilot, copilot})
        if (CrewMember* m = GetCrewSlot(seat)) m->AssignDuty(DUTY_ESCAPE_POD + f);
    if (OfficerOnStation(kTacticalOfficer)) PostCommand(kTacticalOfficer, kMsgEjected);
}

void PlayerRecord::RescueFcCrew(int f) {
    if (f < 0 || f >= 16) return;
    // The crew indices that are searched for pod occupants; LoseFcCrew uses the same list and the
    // two must agree.
    for (int index : {0, 9, 10, 11, 12, 13, 14, 15, 16}) {
        CrewMember* m = GetCrewMember(index);
        if (!m || !m->IsPresent() || m->GetDuty() != DUTY_ESCAPE_POD + f) continue;
        // Takes the member out of the old compartment first, then onto the flight deck, so that
        // one place lists them.
        if (Compartment* c = m->GetCompartment()) c->RemoveCrew(m);
        if (Compartment* deck = Compartments ? Compartments->Nth(kFlightDeck) : nullptr) deck->AddCrew(m);
        // The commander resumes command at once, the others come back off duty.
        m->AssignDuty(index == kCommander ? DUTY_ON_STATION : DUTY_NONE);
    }
    // The fighter itself is not recovered: once the pods are dealt with, ejected becomes
    // destroyed.
    FlightCraft[static_cast<size_t>(f)].Status = CRAFT_DESTROYED;
    if (OfficerOnStation(kTacticalOfficer)) PostCommand(kTacticalOfficer, kMsgPodRescued);
}

void PlayerRecord::LoseFcCrew(int f) {
    if (f < 0 || f >= 16) return;
    // Unlike the rescue, this does not ask whether the member is present; the pod duty alone
    // decides.
    for (int index : {0, 9, 10, 11, 12, 13, 14, 15, 16})
        if (CrewMember* m = GetCrewMember(index); m && m->GetDuty() == DUTY_ESCAPE_POD + f) m->Die();
    FlightCraft[static_cast<size_t>(f)].Status = CRAFT_DESTROYED;
}

void PlayerRecord::DamageFcSystem(int f, int position, int amount) {
    if (f < 0 || f >= 16 || position < 0 || position >= kFighterSystems) return;
    // A single hit counts for 100 at most, and the cockpit below receives the same capped amount.
    amount = std::min(amount, 100);
    FlightCraft[static_cast<size_t>(f)].Systems[static_cast<size_t>(position)].Damage(amount);
    // A hit on the hull also strikes the cockpit compartment, while the other systems take their
    // damage alone.
    if (position == kFighterHull)
        if (Compartment* cockpit = Compartments ? Compartments->Nth(kCompartmentFighter1 + f) : nullptr) cockpit->Hit(amount);
}
