// The transporter: people beamed between the transporter room and a structure on the surface
// below, the ship's cargo hold going down with a deployment, and the transporter team's list.
#include <cstdio>

#include "core/random.h"
#include "player/assetmgr.h"
#include "player/player.h"

namespace {

constexpr int kTransporterSystem = 6;      // "TRANSPORTER ROOM"
constexpr int kTacticalComputer = 12;      // "TACTICAL COMPUTER"
constexpr int kTransporterRoom = 5;        // compartment
constexpr int kConsumerTransporter = 16;   // "transporter control"
constexpr int kChiefEngineer = 1, kTacticalOfficer = 8;
constexpr int kLastCrewIndex = 236;
constexpr int kCargoHoldCapacity = 1500;
// A worn transporter room (at or below this condition) kills one person in ten.
constexpr int kMalfunctionCondition = 25;

bool present_on_station(const CrewMember* m) { return m && m->IsPresent() && m->GetDuty() == DUTY_ON_STATION; }

// The outcome: the dead when anybody died, else the people moved.
const char* outcome(char* text, size_t size, int dead, int moved, const char* verb) {
    if (dead > 0) std::snprintf(text, size, "TRANSPORTER MALFUNCTION - %d DEAD", dead);
    else if (moved == 1) std::snprintf(text, size, "1 PERSON %s", verb);
    else std::snprintf(text, size, "%d PEOPLE %s", moved, verb);
    return text;
}

// The checks both directions make, in order; null when the transporter may run.
const char* transporter_refusal(PlayerRecord& pr) {
    if (!present_on_station(pr.GetCrewMember(kTacticalOfficer)) && !present_on_station(pr.GetCrewMember(kChiefEngineer)))
        return "TACTICAL OFFICER OR CHIEF ENGINEER NOT ON-STATION";
    if (pr.ShipSystems[kTransporterSystem].IsDestroyed()) return "TRANSPORTER IS DESTROYED";
    // A class that lists no transporter control (or no class) has the default entry's minimum, 0.
    const int minimum = pr.GetAssetClass() ? pr.PowerEntryFor(kConsumerTransporter).Minimum() : 0;
    if (pr.GetConsumerPower(kConsumerTransporter) < minimum) return "TRANSPORTER NEEDS POWER";
    if (pr.ShipSystems[kTacticalComputer].IsDestroyed()) return "TACTICAL COMPUTER IS DESTROYED";
    return nullptr;
}

// One person through the transporter: false when a worn room lost the person (who died).
bool beam(PlayerRecord& pr, CrewMember& m) {
    if (pr.ShipSystems[kTransporterSystem].Condition() <= kMalfunctionCondition && kvl::rand() * 10 / 32768 == 0) {
        m.Die();
        return false;
    }
    return true;
}

}  // namespace

const char* PlayerRecord::TransporterDeploy(int structure) {
    static char text[64];
    if (const char* refused = transporter_refusal(*this)) return refused;
    int dead = 0, moved = 0;
    for (int i = 0; i <= kLastCrewIndex; ++i) {
        CrewMember* m = GetCrewMember(i);
        if (!m || m->GetDuty() != DUTY_TRANSPORTER || m->GetCompartmentId() != kTransporterRoom) continue;
        if (!beam(*this, *m)) {
            ++dead;
            continue;
        }
        m->AssignDuty(DUTY_AT_BASE);
        m->SetStructure(structure);
        m->SetOrderKind(0);
        PlaceCrewIn(i, kCompartmentPlanet);
        ++moved;
    }
    CargoHold.fill(0);
    CargoHoldFree = kCargoHoldCapacity;
    if (dead == 0 && moved == 0) return "NOBODY IS READY TO TRANSPORT";
    return outcome(text, sizeof text, dead, moved, "DEPLOYED");
}

const char* PlayerRecord::TransporterExtract(int structure) {
    static char text[64];
    if (const char* refused = transporter_refusal(*this)) return refused;
    int dead = 0, moved = 0;
    for (int i = 0; i <= kLastCrewIndex; ++i) {
        CrewMember* m = GetCrewMember(i);
        if (!m || m->GetDuty() != DUTY_EXTRACT || m->StructureId != structure) continue;
        if (!beam(*this, *m)) {
            ++dead;
            continue;
        }
        PlaceCrewIn(i, kTransporterRoom);
        // The commander, the officers, prisoners and intruders stand at their posts; the rest are free.
        m->AssignDuty(i < 9 || i > 156 ? DUTY_ON_STATION : DUTY_NONE);
        ++moved;
    }
    if (dead == 0 && moved == 0) return "NOBODY IS READY TO TRANSPORT";
    if (const CrewMember* commander = GetCrewMember(0); commander && commander->GetCompartmentId() == kTransporterRoom)
        SetCrewDuty(0, DUTY_ON_STATION);
    return outcome(text, sizeof text, dead, moved, "EXTRACTED");
}

int PlayerRecord::FindTransporterTeam(int n) const {
    for (int i = 0; i <= kLastCrewIndex; ++i) {
        const CrewMember* m = GetCrewMember(i);
        if (!m) continue;
        if ((m->Duty == DUTY_TRANSPORTER || m->PreviousDuty == DUTY_TRANSPORTER || m->DutyBeforePrevious == DUTY_TRANSPORTER) &&
            n-- == 0)
            return i;
    }
    return 255;
}
