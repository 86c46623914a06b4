// ---- stand-ins until the repair of ship systems and the own-ship upkeep land in the player
// record (its engineers, repair units, done times, repair planning and deck radiation); each is
// replaced by the PlayerRecord member of the same name ----
#include "frontend/lx_pending.h"

#include <algorithm>

#include "frontend/logistix.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

// Slots below this number hold the system engineers and slots from it up to 29 the repair units,
// so the two counts never overlap.
constexpr int kRepairUnitSlot = 20;

// Gives a borrowed pointer that is null for an empty slot, so callers test it before use. The slot
// number itself is not checked.
CrewMember* engineer(const PlayerRecord& p, int slot) {
    return p.Crew[static_cast<size_t>(kCrewSystemEngineers + slot)].get();
}
// Both bounds are inclusive. A negative code counts the workers who are available; a code from 0
// up counts those whose duty equals it.
int count_slots(const PlayerRecord& p, int first, int last, int code) {
    int n = 0;
    for (int s = first; s <= last; ++s)
        if (const CrewMember* m = engineer(p, s); m && (code < 0 ? m->IsAvailable() : m->GetDuty() == code)) ++n;
    return n;
}
// Exactly n workers of slots first..last on the code: idle ones first, then available ones;
// released ones go back to the idle duty.
void set_workers(PlayerRecord& p, int first, int last, int idle, int code, int n) {
    int current = count_slots(p, first, last, code);
    // Pass 0 takes workers who are present on the idle duty, and pass 1 takes whoever else is
    // available. If both run out first, the number reached stays below n and nothing reports it.
    for (int pass = 0; pass < 2 && current < n; ++pass)
        for (int s = first; s <= last && current < n; ++s) {
            CrewMember* m = engineer(p, s);
            // Workers already on the code are part of `current`, so taking them again would count
            // them twice.
            if (!m || m->GetDuty() == code) continue;
            if (pass == 0 ? m->GetDuty() == idle && m->IsPresent() : m->IsAvailable()) {
                m->AssignDuty(code);
                ++current;
            }
        }
    // Surplus workers leave from the highest slot down: with five on the code and n = 2, the three
    // in the highest slots go back to the idle duty.
    for (int s = last; s >= first && current > n; --s)
        if (CrewMember* m = engineer(p, s); m && m->GetDuty() == code) {
            m->AssignDuty(idle);
            --current;
        }
    // A code above the last system index is a plain duty with no system record to stamp. The stamp
    // is renewed even when no worker moved.
    if (code >= 0 && code <= kLastSystemIndex) p.GetSystemRecord(code).SetWorkforceStamp(p.GameClock);
}
void follow_workers(PlayerRecord& p, int code, int workers) {
    if (code >= 0 && code <= kLastSystemIndex)
        p.GetSystemRecord(code).SetStatus(workers > 0 ? SYSTEM_UNDER_REPAIR : SYSTEM_SUSPENDED);
}

// First and last compartment id of decks 0 to 3, both inclusive: id 21 is on deck 1 and id 22 on
// deck 2.
constexpr int kDeckCompartments[4][2] = {{1, 12}, {13, 21}, {22, 49}, {50, 58}};

// The walk moves the list's own cursor although the player record is const, so `each` must not
// rewind or step the same list. A deck outside 0..3, or a record with no compartments, visits
// nothing.
template <typename F>
void deck_compartments(const PlayerRecord& p, int deck, F each) {
    if (!p.Compartments || deck < 0 || deck > 3) return;
    CompartmentList& list = *p.Compartments;
    list.Rewind();
    for (Compartment* c = list.Current(); c; c = list.Next())
        if (c->GetId() >= kDeckCompartments[deck][0] && c->GetId() <= kDeckCompartments[deck][1]) each(*c);
}

}  // namespace

int CountAvailableEngineers(const PlayerRecord& p) { return count_slots(p, 0, kRepairUnitSlot - 1, -1); }
int CountEngineersOnSystem(const PlayerRecord& p, int code) { return count_slots(p, 0, kRepairUnitSlot - 1, code); }
void SetEngineersOnSystem(PlayerRecord& p, int code, int n) {
    set_workers(p, 0, kRepairUnitSlot - 1, DUTY_ON_STATION, code, n);
}
// The count is held at zero or above: two engineers with a delta of -5 give 0, which releases both
// and leaves the system suspended.
void AddEngineers(PlayerRecord& p, int code, int delta) {
    const int n = std::max(0, CountEngineersOnSystem(p, code) + delta);
    SetEngineersOnSystem(p, code, n);
    follow_workers(p, code, n);
}
int CountAvailableRepairUnits(const PlayerRecord& p) { return count_slots(p, kRepairUnitSlot, 29, -1); }
int CountRepairUnitsOnSystem(const PlayerRecord& p, int code) { return count_slots(p, kRepairUnitSlot, 29, code); }
// Released repair units go to DUTY_NONE, while engineers go back to DUTY_ON_STATION.
void SetRepairUnitsOnSystem(PlayerRecord& p, int code, int n) { set_workers(p, kRepairUnitSlot, 29, DUTY_NONE, code, n); }
void AddRepairUnits(PlayerRecord& p, int code, int delta) {
    const int n = std::max(0, CountRepairUnitsOnSystem(p, code) + delta);
    SetRepairUnitsOnSystem(p, code, n);
    follow_workers(p, code, n);
}

int32_t GetRepairDoneTime(const PlayerRecord& p, int system) {
    const int workers = CountEngineersOnSystem(p, system) + CountRepairUnitsOnSystem(p, system);
    // The test for no workers also guards the division below.
    if (workers == 0 || system < 0 || system > kLastSystemIndex) return 0;
    // The fraction is dropped: 100 of work left, 3 workers and a clock of 5000 give 5033. The cast
    // is there because the record is const here; it is only read.
    return const_cast<PlayerRecord&>(p).GetSystemRecord(system).GetWorkLeft() / workers + p.GameClock;
}

bool IsDeckContaminated(const PlayerRecord& p, int deck) {
    bool found = false;
    // The walk has no early exit, so `found` keeps an earlier hit while the remaining compartments
    // are visited.
    deck_compartments(p, deck, [&](Compartment& c) { found = found || (c.GetStatusBits() & COMP_RADIATION) != 0; });
    return found;
}
void DecontaminateDeck(PlayerRecord& p, int deck) {
    deck_compartments(p, deck, [](Compartment& c) {
        if (c.GetStatusBits() & COMP_RADIATION) c.ClearStatus(COMP_RADIATION);
    });
}

void ConsumeRepairParts(PlayerRecord& p, int system, bool on_base) {
    SystemRecord& r = p.GetSystemRecord(system);
    const SystemIndexRow* row = system_index_row(system);
    // Without an index row the count is 0, so the component loops below never run and never touch
    // the null row.
    const int count = row ? std::clamp<int>(row->ComponentCount(), 0, 21) : 0;
    // Stock cannot drop below zero here: taking 5 from a stock of 3 leaves 0. An item number out
    // of range is ignored.
    auto take = [&](int item, int n) {
        if (item < 0 || item >= kItemCount || n <= 0) return;
        if (on_base) p.AdjustBaseStock(item, -std::min<int>(n, p.GetBaseStock(item)));
        else p.Stock[static_cast<size_t>(item)] = static_cast<uint16_t>(std::max(0, p.Stock[static_cast<size_t>(item)] - n));
    };
    switch (r.GetRepairMode()) {
    // Mode 1 takes single components and may be filled in part. With 4 needed and 3 at hand, 3 are
    // taken, the need falls to 1, and found and missing grow by 3 and 1, so a later call asks only
    // for the rest.
    case 1: {
        int found = 0, missing = 0;
        for (int c = 1; c < count; ++c) {
            const int needed = r.PartsNeeded[static_cast<size_t>(c)];
            if (needed <= 0) continue;
            const int item = row->Component(c);
            // An item number out of range counts as none at hand, so its whole need goes into
            // `missing`.
            const int at_hand = item < 0 || item >= kItemCount ? 0 : on_base ? p.GetBaseStock(item) : p.GetItemStock(item);
            const int taken = std::min(needed, at_hand);
            take(item, taken);
            r.PartsNeeded[static_cast<size_t>(c)] = static_cast<uint8_t>(needed - taken);
            found += taken;
            missing += needed - taken;
        }
        // Entry 0 is left out of the loop above and is cleared only once no component is missing.
        if (missing == 0) r.PartsNeeded[0] = 0;
        r.PlanRepair(found, missing);
        break;
    }
    case 2: {
        // The number to take is read from entry 0, so this must come before the loop that clears
        // the needs.
        take(row ? installed_unit_item(row->Component(0)) : -1, r.PartsNeeded[0]);
        for (int c = 0; c < count; ++c) r.PartsNeeded[static_cast<size_t>(c)] = 0;
        r.PlanRepair(1, 0);
        break;
    }
    case 3: {
        // The variant the page chose (logistix_state().variant_choice) replaces the installed one.
        const int code = row ? row->Component(0) : 0;
        // Codes 990 to 993 become indexes 0 to 3, used for both the variant table and the loadout
        // choice.
        if (code >= 990 && code <= 993) {
            const int k = code - 990, j = logistix_state().variant_choice;
            const std::vector<int> items = variant_table(k, false);
            // The old unit goes back into the ship's stock only if it is still in operational
            // condition.
            if (r.Condition() >= kOperationalCondition) p.AdjustItemStock(installed_unit_item(code), 1);
            if (j >= 0 && j < static_cast<int>(items.size())) {
                take(items[static_cast<size_t>(j)], 1);
                p.LoadoutChoice[static_cast<size_t>(k)] = static_cast<uint8_t>(j);
            }
            for (int c = 0; c < count; ++c) r.PartsNeeded[static_cast<size_t>(c)] = 0;
        }
        // This only lowers the condition: 80 becomes 50, while 30 stays 30.
        if (r.Condition() > 50) r.SetCondition(50);
        r.PlanRepair(1, 0);
        break;
    }
    default: break;
    }
    // A repair already running or suspended keeps its status; any other status is reset, also when
    // the repair mode matched no case.
    if (r.Status() != SYSTEM_UNDER_REPAIR && r.Status() != SYSTEM_SUSPENDED) r.SetStatus(SYSTEM_NOT_SCHEDULED);
}
