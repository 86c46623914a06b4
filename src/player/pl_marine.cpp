// Marines and hostile persons aboard: the marines' minute routine (the gear cycle through the troop
// deployment bay, the sweep, rations at a base, fighting what shares their compartment), the
// hostile persons' routine (attack, sabotage, wander) with the prisoners' escape from the
// detention hold, the hijack of a fighter or a shuttle by a person at large, and the combat
// officer's watch rotation with its check-list reports.
#include <algorithm>

#include "core/random.h"
#include "player/assetmgr.h"
#include "player/compartment.h"
#include "player/crew_classes.h"
#include "player/datatables.h"
#include "player/pl_shift.h"
#include "player/pl_system.h"
#include "player/player.h"

namespace {

constexpr int kPlanet = kCompartmentPlanet, kSpace = 108;
constexpr int kTroopBay = 54, kDetentionHold = 19;
constexpr int kPrepMinutes = 15;
constexpr int kHungry = 480;

constexpr int kFirstMarine = 77, kMarineCount = 40;
constexpr int kFirstHostile = 117, kLastHostile = 236;
constexpr int kCombatOfficer = 5;
constexpr int kMsgEscapees = 299, kMsgIntruders = 300, kMsgSearchersOut = 301, kMsgNoSearchers = 302,
              kMsgHijacked = 307;
constexpr int kHijackAttempts = 50;
constexpr int kLastCargoItem = 385;
constexpr int kRequiredSearchers = 5, kRequiredGuards = 10;

bool away(int compartment_id) { return compartment_id == kPlanet || compartment_id == kSpace; }
bool gone(const CrewMember& m) {
    const int flags = m.Flags;
    return (flags & CREW_VACANT) || ((flags & CREW_DEAD) && !(flags & CREW_CLONING));
}

}  // namespace

// ---- marines ----

void MarineMember::DutyTick() {
    Compartment* c = (Flags & (CREW_VACANT | CREW_DEAD)) ? nullptr : CompartmentPtr;
    if (c && (c->Status() & COMP_HOSTILE) && !away(CompartmentId)) {
        Fight();
    } else if (c) {
        const bool gear_here = (c->Status() & COMP_GEAR) != 0;
        if (Duty == kDutyPrepForCombat) {
            if (gear_here) {
                if (PrepCountdown == -1) PrepCountdown = kPrepMinutes;
                else if (PrepCountdown > 0) --PrepCountdown;
                if (PrepCountdown == 0 && (c->Status() & COMP_GEAR)) {
                    c->Use(1);  // one set of gear out of the store
                    Equip();
                    if (PreviousDuty != -1) ResumePreviousDuty();
                    else AssignDuty(kDutyReadyToDeploy);
                }
            }
        } else if (Duty == DUTY_SEARCHING) {
            if (CompartmentId == TargetCompartmentId) {
                Compartment* next = c->FindByStatus(COMP_HOSTILE, CompartmentId);
                if (!next) next = c->RandomNeighbour();
                if (next) SetTarget(next->GetId());
            }
        } else if (Duty == DUTY_AT_BASE) {
            if (HungerAccumulator >= kHungry && Rations > 0) {
                HungerAccumulator = static_cast<uint16_t>(HungerAccumulator - kHungry);
                --Rations;
            }
        } else if (Duty == DUTY_MEDIBAY || Duty == DUTY_DETENTION || Duty == DUTY_NONE) {
            PrepCountdown = 0;
            if (Flags & CREW_READY) {
                if (CompartmentId == kTroopBay) {
                    c->Use(2);  // the gear handed back
                    Unequip();
                    AssignDuty(Duty);
                } else if (TargetCompartmentId != kTroopBay) {
                    SetTarget(kTroopBay);
                }
            }
        } else if (!(Flags & (CREW_TEMPORARY_DUTY | CREW_READY))) {
            if (Compartment* store = c->FindByStatus(COMP_GEAR, CompartmentId)) SetDuty(kDutyPrepForCombat, store->GetId());
        }
    }
    CrewMember::DutyTick();
}

// ---- hostile persons ----

void PersonMember::DutyTick() {
    if (gone(*this)) return;
    if (Duty == DUTY_AT_LARGE && CompartmentPtr && !away(CompartmentId))
        if (!Attack() && !Sabotage()) Wander();
    CrewMember::DutyTick();
}

void Prisoner::DutyTick() {
    if (gone(*this)) return;
    if (CompartmentPtr && CompartmentId == kDetentionHold && Duty != DUTY_AT_LARGE) {
        // The hold's lock is its first system: the worse it is, the likelier a skilled prisoner
        // slips out (at once when it is destroyed).
        const SystemRecord* lock = CompartmentPtr->Systems.Head() ? CompartmentPtr->Systems.Head()->entry : nullptr;
        const int condition = lock ? lock->Condition() : 100;
        if (condition * 50 * kvl::rand() / 32768 < Skill) AssignDuty(DUTY_AT_LARGE);
    }
    PersonMember::DutyTick();
}

// ---- the hijack check ----

int PlayerRecord::HijackCheck() {
    const ::AssetClass* cls = GetAssetClass();
    const int fighters = cls ? std::min(asset_fighter_count(*cls), kCraftSlots) : 0;
    const int shuttles = cls ? std::min(asset_shuttle_count(*cls), kCraftSlots) : 0;
    for (int i = kFirstHostile; i <= kLastHostile; ++i) {
        CrewMember* m = GetCrewMember(i);
        if (!m || m->GetDuty() != DUTY_AT_LARGE || !IsAboard(i)) continue;
        const int where = m->GetCompartmentId();
        int result = 0;
        if (where >= kCompartmentFighter1 && where < kCompartmentFighter1 + kCraftSlots) {
            const int f = where - kCompartmentFighter1;
            if (!LaunchFlightCraft(static_cast<int16_t>(f))) {
                FlightCraft[static_cast<size_t>(f)].Status = CRAFT_STOLEN;
                result = f + 6;
            }
        } else if (where >= kCompartmentShuttle1 && where < kCompartmentShuttle1 + kCraftSlots) {
            const int s = where - kCompartmentShuttle1;
            ShuttleRecord& shuttle = Shuttles[static_cast<size_t>(s)];
            int space = GetShuttleLoadSpace(s);
            if (space >= 0) {
                // Whatever the stock offers and fits goes aboard with them.
                for (int attempt = 0; attempt < kHijackAttempts; ++attempt) {
                    int e;
                    do e = kvl::rand_below(kItemCount);
                    while (e > kLastCargoItem);
                    const int units = item_displacement(e);
                    if (GetItemStock(e) == 0 || units > space) continue;
                    ++shuttle.Cargo[static_cast<size_t>(e)];
                    AdjustItemStock(e, -1);
                    space -= units;
                }
            }
            if (!LaunchShuttle(static_cast<int16_t>(s))) {
                shuttle.Status = CRAFT_STOLEN;
                result = s + 1;
            }
        } else {
            // Looking for a way off the ship: now and then the person heads for a craft.
            const int r = kvl::rand_below(10);
            if (r == 0 && shuttles > 0) m->SetTarget(kCompartmentShuttle1 + kvl::rand_below(shuttles));
            else if (r == 1 && fighters > 0) m->SetTarget(kCompartmentFighter1 + kvl::rand_below(fighters));
        }
        if (result) {
            if (GetCrewDuty(kCombatOfficer) == DUTY_ON_STATION) PostCommand(kCombatOfficer, kMsgHijacked);
            return result;
        }
    }
    return 0;
}

// ---- the marine watch ----

void PlayerRecord::MarineWatchRotation() {
    ShiftTeam team(*this, kFirstMarine, kMarineCount);
    team.Classify([](const CrewMember* m) {
        const int duty = m ? m->GetDuty() : DUTY_NONE;
        return shift_class(m, duty == DUTY_SEARCHING,
                           duty == DUTY_ON_STATION || duty == kDutyPrepForCombat || duty == kDutyReadyToDeploy,
                           duty == DUTY_NONE);
    });
    const int searchers_before = team.count[kShiftWorkTired] + team.count[kShiftWorkFit];
    const int searchers = CountEscaped() + CountIntruders() > 0 ? kRequiredSearchers : 0;

    // Tired searchers relieved by fit guards, then by rested marines, the rest sent off duty.
    team.Relieve(kShiftWorkTired, kShiftStationFit, kShiftWorkFit, kShiftOffResting, DUTY_SEARCHING);
    team.Relieve(kShiftWorkTired, kShiftOffRested, kShiftWorkFit, kShiftOffResting, DUTY_SEARCHING);
    team.SendAll(kShiftWorkTired, DUTY_NONE, kShiftOffResting);
    // Enough searchers, then the tired guards off and the guard filled up.
    team.FillFrom(kShiftStationFit, DUTY_SEARCHING, kShiftWorkFit, searchers);
    team.FillFrom(kShiftOffRested, DUTY_SEARCHING, kShiftWorkFit, searchers);
    team.SendAll(kShiftStationTired, DUTY_NONE, kShiftOffResting);
    team.FillFrom(kShiftOffRested, DUTY_ON_STATION, kShiftStationFit, kRequiredGuards);

    auto report = [this](int message) { ReportOnce(kCombatOfficer, message); };
    auto clear = [this](int message) { ClearReport(message); };
    if (CountEscaped() > 0) report(kMsgEscapees);
    else clear(kMsgEscapees);
    if (CountIntruders() > 0) report(kMsgIntruders);
    else clear(kMsgIntruders);
    const int fit_searchers = team.count[kShiftWorkFit];
    if (searchers_before == 0 && fit_searchers > 0) report(kMsgSearchersOut);
    else if (fit_searchers == 0) clear(kMsgSearchersOut);
    if (searchers > 0 && fit_searchers == 0) report(kMsgNoSearchers);
    else if (fit_searchers > 0) clear(kMsgNoSearchers);
}
