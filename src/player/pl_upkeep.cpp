// The own ship's upkeep: the minute's systems step (suspended repairs, the chief engineer's
// reports, the reactor core's leak, hazardous cargo), the cloning step, the ship condition and
// the radiation of whole decks; and the counts of hostile persons aboard.
#include <algorithm>
#include <string>
#include <vector>

#include "core/game_log.h"
#include "core/random.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/pl_log.h"
#include "player/player.h"

namespace {

constexpr int kChiefEngineer = 1, kCargoOfficer = 7, kMedicalOfficer = 6;
constexpr int kMainComputer = 3, kCargoBay1 = 21, kCloningModule = 23, kReactorCore = 54, kNuclearReactor = 51;
constexpr int kMainLifeSupport = 14, kAuxLifeSupport = 5, kHull = 63, kShield = 64;
constexpr int kConsumerCloning = 18;
constexpr int kTurboShaft = 1;
constexpr int kCoreLost = 5;
// Report messages of the chief engineer.
constexpr int kMsgDamaged = 439, kMsgDestroyed = 440, kMsgUnderRepair = 441, kMsgRepairEnded = 442;
constexpr int kMsgHazardBlows = 448, kMsgDecksClean = 320, kMsgClonesGrowing = 334, kMsgCloningSuspended = 335;

// Hazardous items of a damaged cargo bay with the cargo officer's message for each.
struct Hazard {
    int item, message;
};
constexpr Hazard kHazards[] = {{85, 445}, {94, 446}, {92, 447}};

// Decks: first and last compartment, and where the search for radiation starts.
struct Deck {
    int first, last, start;
};
constexpr Deck kDecks[] = {{1, 12, 7}, {13, 21, 16}, {22, 49, 31}, {50, 58, 52}};
// The core leak reaches the decks in this order, one every 30 minutes.
constexpr int kLeakOrder[] = {2, 1, 0, 3};

// Message number of own-ship system i as the subject of the chief engineer's reports.
int report_subject(int i) {
    if (i == 9) return 366;
    if (i == 10) return 365;
    if (i == 26) return 383;
    if (i == 27) return 400;
    if (i == 28) return 382;
    if (i >= 29 && i <= 33) return 355 + i;
    if (i >= 34 && i <= 49) return 389;
    if (i == 52) return 405;
    if (i >= 53 && i <= 56) return 339 + i;
    if (i == 57) return 397;
    if (i == 58) return 398;
    if (i == 59) return 396;
    if (i == 60) return 399;
    if (i >= 50) return 340 + i;  // 50, 51, 61..64
    return 356 + i;               // 0..8, 11..25
}

bool on_station(const CrewMember* m) { return m && m->GetDuty() == DUTY_ON_STATION; }

}  // namespace

// ---- hostile persons ----

int PlayerRecord::CountEscaped() const {
    int n = 0;
    for (int i = 117; i <= 196; ++i)
        if (GetCrewDuty(i) == DUTY_AT_LARGE && IsAboard(i)) ++n;
    return n;
}

int PlayerRecord::CountIntruders() const {
    int n = 0;
    for (int i = 197; i <= 236; ++i)
        if (IsAboard(i)) ++n;
    return n;
}

// ---- radiation ----

bool PlayerRecord::DeckRadiation(int deck, bool clear) const {
    if (deck < 0 || deck > 3 || !Compartments) return false;
    bool found = false;
    auto visit = [&](Compartment* c) {
        if (!(c->Status() & COMP_RADIATION)) return;
        found = true;
        if (clear) c->ClearStatus(COMP_RADIATION);
    };
    if (deck == 0)
        if (Compartment* shaft = Compartments->Nth(kTurboShaft)) visit(shaft);
    // The deck is what its start compartment reaches without passing the turbo shaft. The start
    // compartment counts too: radiation released there (a failing cloak's) must be found and
    // cleared like any other.
    Compartment* start = Compartments->Nth(kDecks[deck].start);
    std::vector<Compartment*> seen, todo;
    if (start) todo.push_back(start);
    while (!todo.empty()) {
        Compartment* c = todo.back();
        todo.pop_back();
        if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
        seen.push_back(c);
        visit(c);
        for (auto* n = c->Neighbours.Head(); n; n = n->next)
            if (n->entry->GetId() != kTurboShaft) todo.push_back(n->entry);
    }
    return found;
}

void PlayerRecord::ContaminateDeck(int deck) {
    if (deck < 0 || deck > 3) return;
    if (Compartments)
        for (int id = kDecks[deck].first; id <= kDecks[deck].last; ++id)
            if (Compartment* c = Compartments->Nth(id)) c->SetStatusBits(COMP_RADIATION);
    UpdateShipCondition();
}

bool PlayerRecord::IsDeckContaminated(int deck) const { return DeckRadiation(deck, false); }

bool PlayerRecord::AnyDeckContaminated() const {
    for (int d = 0; d < 4; ++d)
        if (IsDeckContaminated(d)) return true;
    return false;
}

void PlayerRecord::DecontaminateDeck(int deck) {
    DeckRadiation(deck, true);
    if (on_station(GetCrewMember(kMedicalOfficer)) && !AnyDeckContaminated()) PostCommand(kMedicalOfficer, kMsgDecksClean);
    UpdateShipCondition();
}

// ---- ship condition ----

void PlayerRecord::UpdateShipCondition() {
    if (ShipCondition == SHIP_EVACUATE) return;
    const int16_t before = ShipCondition;
    auto cond = [this](int s) { return ShipSystems[static_cast<size_t>(s)].Condition(); };
    const int core = cond(kReactorCore), reactor = cond(kNuclearReactor), main = cond(kMainLifeSupport),
              aux = cond(kAuxLifeSupport), hull = cond(kHull), shield = cond(kShield);
    if (core < 26 || reactor < 16 || main == 0 || aux == 0 || hull < 11 || shield < 11)
        ShipCondition = SHIP_EVACUATE;
    else if (core < 51 || reactor < 51 || main < 26 || aux < 26 || hull < 26 || shield < 26 || AnyDeckContaminated())
        ShipCondition = SHIP_RED;
    else if (core < 76 || reactor < 76 || main < 51 || aux < 51 || hull < 36 || shield < 36 || CountEscaped() > 0 ||
             CountIntruders() != 0)
        ShipCondition = SHIP_YELLOW;
    else
        ShipCondition = SHIP_GREEN;
    static const char* const kNames[] = {"GREEN", "YELLOW", "RED", "EVACUATE"};
    if (ShipCondition != before && ShipCondition >= SHIP_GREEN && ShipCondition <= SHIP_EVACUATE)
        game_log_above(1, "ship condition %s\n", kNames[ShipCondition - SHIP_GREEN]);
}

// ---- the systems step ----

int PlayerRecord::SystemsTick() {
    // 1. Repairs that lost their workers wait; conditions out of range are noted.
    for (int i = 0; i < kShipSystemCount; ++i) {
        SystemRecord& r = ShipSystems[static_cast<size_t>(i)];
        if (r.Status() == SYSTEM_UNDER_REPAIR && CountEngineersOnSystem(i) == 0 && CountRepairUnitsOnSystem(i) == 0)
            r.SetStatus(SYSTEM_SUSPENDED);
        if (r.Condition() > 100)
            debug_log_write(std::string(r.Name()) + " is above 100% at " + game_time_text(GameClock));
    }
    // 2. The chief engineer on station reports each standing condition once.
    if (on_station(GetCrewMember(kChiefEngineer))) {
        for (int i = 0; i < kShipSystemCount; ++i) {
            const SystemRecord& r = ShipSystems[static_cast<size_t>(i)];
            const int subject = report_subject(i), arg = i >= 34 && i <= 49 ? i - 34 : 0;
            auto post_once = [&](int message) {
                if (HasCheck(subject, message, arg)) return;
                PostCommandPair(kChiefEngineer, subject, message);
                AddCheck(subject, message, arg);
            };
            auto clear = [&](int message) {
                if (HasCheck(subject, message, arg)) RemoveCheck(subject, message, arg);
            };
            if (r.IsDestroyed()) {
                post_once(kMsgDestroyed);
            } else {
                clear(kMsgDestroyed);
                if (r.IsDamaged()) post_once(kMsgDamaged);
                else clear(kMsgDamaged);
            }
            if (r.Status() == SYSTEM_UNDER_REPAIR) {
                post_once(kMsgUnderRepair);
            } else if (HasCheck(subject, kMsgUnderRepair, arg)) {
                RemoveCheck(subject, kMsgUnderRepair, arg);
                if (r.Status() != SYSTEM_SUSPENDED) PostCommandPair(kChiefEngineer, subject, kMsgRepairEnded);
            }
        }
    }
    // 3. A lost core while the reactor still produces loses the ship.
    const SystemRecord& core = ShipSystems[kReactorCore];
    if (core.IsDestroyed() && GetNuclearPower() != 0) return kCoreLost;
    // 4. A damaged core leaks, reaching one more deck every 30 minutes.
    if (core.Condition() < 50) {
        if (CoreLeakTimer % 30 == 0) {
            if (CoreLeakTimer / 30 < 4) ContaminateDeck(kLeakOrder[CoreLeakTimer / 30]);
            ++CoreLeakTimer;
        } else if (CoreLeakTimer < 100) {
            ++CoreLeakTimer;
        }
    } else if (core.Condition() >= 90) {
        CoreLeakTimer = 0;
    }
    // 5. Hazardous cargo in a damaged cargo bay poisons deck 1 and, kept aboard, explodes.
    if (ShipSystems[kCargoBay1].Condition() < 50) {
        bool all = true;
        for (const Hazard& h : kHazards) {
            if (GetItemStock(h.item) > 0) {
                if (!HasCheck(h.message, 0, 0)) {
                    PostCommand(kCargoOfficer, h.message);
                    AddCheck(h.message, 0, 0);
                }
            } else {
                all = false;
                if (HasCheck(h.message, 0, 0)) RemoveCheck(h.message, 0, 0);
            }
        }
        if (all) {
            if (CargoHazardTimer > 15) {
                for (const Hazard& h : kHazards) AdjustItemStock(h.item, -GetItemStock(h.item));
                DamageShipSystem(kCargoBay1, 25 + kvl::rand() * 25 / 32768);
            } else {
                if (CargoHazardTimer == 13) PostCommand(kCargoOfficer, kMsgHazardBlows);
                if (CargoHazardTimer == 0) ContaminateDeck(1);
                ++CargoHazardTimer;
            }
        }
    } else {
        for (const Hazard& h : kHazards)
            if (HasCheck(h.message, 0, 0)) RemoveCheck(h.message, 0, 0);
        CargoHazardTimer = 0;
    }
    // 6. The condition follows.
    UpdateShipCondition();
    return 0;
}

// ---- the cloning step ----

void PlayerRecord::CloningTick() {
    // A career without a ship of its own has no cloning module (and no power list).
    if (!GetAssetClass()) return;
    CrewMember* m = GetCrewMember(kMedicalOfficer);
    const int minimum = PowerEntryFor(kConsumerCloning).Minimum();
    auto level = [this] { return GetConsumerPower(kConsumerCloning); };
    // 1. A dead medical officer is cloned while the computer and the module work.
    if (m && m->IsStaffed() && !(m->GetFlags() & CREW_VACANT) && (m->GetFlags() & CREW_DEAD) &&
        !(m->GetFlags() & (CREW_CLONING | CREW_CLONE_SUSPENDED)) && !ShipSystems[kMainComputer].IsDestroyed() &&
        !ShipSystems[kCloningModule].IsDestroyed()) {
        if (level() <= 0 && NetPower() < minimum) {
            m->OnEvent(2);
            m->OnEvent(3);
        } else {
            if (level() == 0) AdjustPower(PowerPosition(kConsumerCloning), minimum);
            m->OnEvent(2);
        }
    }
    // 2. Without power, or without the main computer and its medical officer, clones wait.
    const bool computer_out = ShipSystems[kMainComputer].IsDestroyed() && !on_station(m);
    if (level() < 10 || computer_out) {
        int suspended = 0;
        for (int i = 0; i <= 236; ++i)
            if (CrewMember* c = GetCrewMember(i); c && (c->GetFlags() & CREW_CLONING)) {
                c->OnEvent(3);
                ++suspended;
            }
        if (suspended > 0 && on_station(m)) PostCommand(kMedicalOfficer, kMsgCloningSuspended);
        return;
    }
    // 3. Otherwise clones resume and grow; a finished one wakes in the medibay.
    int finished = 0;
    for (int i = 0; i <= 236; ++i) {
        CrewMember* c = GetCrewMember(i);
        if (!c) continue;
        const int flags = c->GetFlags();
        if (flags & CREW_CLONE_SUSPENDED) {
            c->OnEvent(4);
        } else if ((flags & CREW_CLONING) && c->OnEvent(5) == 1) {
            PlaceCrewIn(i, kCompartmentMedibay);
            ++finished;
        }
    }
    if (finished > 0 && on_station(m)) PostCommand(kMedicalOfficer, kMsgClonesGrowing);
}
