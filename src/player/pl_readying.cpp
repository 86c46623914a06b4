// Readying the fighters that come back aboard: the readying start, a fighter's minute step with
// its repairs and its charging from the ship's charge units, the flight engineers' rota, the
// ready-time estimate and rearming from stock by the mission's standard loadout.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/random.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

constexpr int kNobody = 255;
constexpr int kChiefEngineer = 1, kCombatOfficer = 5, kTacticalOfficer = 8;
constexpr int kFirstFlightEngineer = 37, kFlightEngineers = 20;
constexpr int kChargeUnits = 71;
constexpr int kReactor = 6, kEngine = 7, kLifeSupport = 9, kHull = 15;
constexpr int kFirstFighterItem = 257, kLastFighterItem = 285;
constexpr int kMissionSead = 6, kMissionSadRow = 3;

// The duty code itself carries the fighter: DUTY_FC_READYING + f for fighters 0..15.
bool is_readying_duty(int duty) { return duty >= DUTY_FC_READYING && duty < DUTY_FC_READYING + 16; }

// Systems under repair that nobody works on are suspended; whether any is still under repair.
bool suspend_idle_repairs(const PlayerRecord& r, FlightCraftRecord& fc) {
    bool under_repair = false;
    for (SystemRecord& s : fc.Systems) {
        if (s.Status() != SYSTEM_UNDER_REPAIR) continue;
        // Suspending takes the system out of the under-repair state, so a later StartReadying no
        // longer sends the craft back to engineering because of it.
        if (r.CountEngineersOnSystem(s.GetIndex()) == 0) s.SetStatus(SYSTEM_SUSPENDED);
        else under_repair = true;
    }
    return under_repair;
}

}  // namespace

// Running repairs outrank broken vital systems, and those outrank readying. ReadyTimeLeft is set
// only in the last branch; the other two leave its old value.
void FlightCraftRecord::StartReadying(int time) {
    const auto& s = Systems;
    if (std::any_of(s.begin(), s.end(), [](const SystemRecord& r) { return r.Status() == SYSTEM_UNDER_REPAIR; })) {
        Status = CRAFT_ENGINEERING;
    } else if (s[kReactor].IsDestroyed() || s[kEngine].IsDestroyed() || s[kLifeSupport].IsDestroyed() ||
               s[kHull].IsDestroyed() || ReactorCharge <= 9) {
        Status = CRAFT_OFFLINE;
    } else {
        Status = time > 0 ? CRAFT_READYING : CRAFT_READY;
        ReadyTimeLeft = static_cast<int16_t>(time);
    }
}

bool PlayerRecord::ChargerIntact(int f) const {
    const int charger = fighter_charger_system(f);
    // The sign test comes first because a fighter without a charger gives a negative number, which
    // must not become an index.
    return charger >= 0 && !ShipSystems[static_cast<size_t>(charger)].IsDestroyed();
}

void PlayerRecord::ReleaseReadiers(int f) {
    for (int j = 0; j < kFlightEngineers; ++j)
        if (CrewMember* m = GetCrewMember(kFirstFlightEngineer + j); m && m->GetDuty() == DUTY_FC_READYING + f)
            m->AssignDuty(DUTY_ON_STATION);
}

// Picks the readying time, lets the craft choose its status, then finds it engineers.
// FlightCraftTick comes back here when repairs stop or an offline craft has its charger intact.
void PlayerRecord::StartReadying(int f) {
    if (f < 0 || f >= 16) return;
    int time = 15;
    // Without the combat officer readying takes 25 to 35 instead of 15; a draw of 16384 adds 5 to
    // the 25.
    if (!OfficerOnStation(kCombatOfficer)) time = 15 + 10 + kvl::rand() * 11 / 32768;
    FlightCraftRecord& fc = FlightCraft[static_cast<size_t>(f)];
    fc.StartReadying(time);
    // Runs after the status is set, because the rota gives engineers only to fighters already in
    // CRAFT_READYING. If the craft still has no readier afterwards, it goes offline.
    if (OfficerOnStation(kChiefEngineer)) ManageFlightEngineers();
    if (fc.Status == CRAFT_READYING && FindFcReadier(f, 0) == kNobody && FindFcReadier(f, 1) == kNobody)
        fc.Status = CRAFT_OFFLINE;
}

// One step of a fighter aboard. Only a readying craft goes past the switch; there it charges,
// counts down, and ends as ready, offline or back in engineering.
void PlayerRecord::FlightCraftTick(int f, int units) {
    if (f < 0 || f >= 16) return;
    FlightCraftRecord& fc = FlightCraft[static_cast<size_t>(f)];
    switch (fc.Status) {
    case CRAFT_ENGINEERING:
        if (!suspend_idle_repairs(*this, fc)) StartReadying(f);
        return;
    case CRAFT_OFFLINE:
        if (ChargerIntact(f)) StartReadying(f);
        return;
    case CRAFT_READYING: break;
    default: return;
    }
    const int readiers = (FindFcReadier(f, 0) != kNobody) + (FindFcReadier(f, 1) != kNobody);
    if (readiers == 0) {
        fc.Status = CRAFT_OFFLINE;
        return;
    }
    int charged = 0;
    if (ChargerIntact(f) && GetItemStock(kChargeUnits) > 0) {
        const int reactor = fc.Systems[kReactor].Condition();
        if (fc.ReactorCharge < reactor) {
            // Each point of charge costs one unit from stock, at most 10 a step. The cap is 100,
            // not the reactor's condition: with condition 80, a charge of 75 can rise to 85, and
            // the next step brings it down to 80.
            charged = std::min({10, 100 - fc.ReactorCharge, static_cast<int>(GetItemStock(kChargeUnits))});
            fc.ReactorCharge = static_cast<int16_t>(fc.ReactorCharge + charged);
            AdjustItemStock(kChargeUnits, -charged);
        } else {
            // A charge above a damaged reactor's condition drops to it.
            fc.ReactorCharge = static_cast<int16_t>(reactor);
        }
    }
    // Two readiers work twice as fast: with units 1, a time of 15 falls to 13. It may end below 0,
    // so the tests here ask for greater than 0 rather than for equality.
    if (fc.ReadyTimeLeft > 0) fc.ReadyTimeLeft = static_cast<int16_t>(fc.ReadyTimeLeft - units * readiers);
    // Even with the time used up, the craft stays in readying as long as a step still added
    // charge. With no stock or no working charger nothing is added, so the charge reached so far
    // decides below.
    if (fc.ReadyTimeLeft > 0 || charged > 0) return;
    const auto& s = fc.Systems;
    if (s[kReactor].IsDestroyed() || s[kEngine].IsDestroyed() || s[kLifeSupport].IsDestroyed() || fc.ReactorCharge < 10) {
        fc.Status = CRAFT_OFFLINE;
    } else {
        fc.Status = CRAFT_READY;
        if (OfficerOnStation(kTacticalOfficer)) RearmFlightCraft(f);
    }
    // The readiers are freed whether the craft ended ready or offline, so the rota can use them
    // elsewhere.
    ReleaseReadiers(f);
    // Comes last so that a repair still being worked on overrides the status just set.
    if (suspend_idle_repairs(*this, fc)) fc.Status = CRAFT_ENGINEERING;
}

// Finds the readier number n, counted from 0 in crew order. Nobody at n = 1 therefore means fewer
// than two readiers, which is how the rota tests for a free place.
int PlayerRecord::FindFcReadier(int f, int n) const {
    int found = 0;
    for (int j = 0; j < kFlightEngineers; ++j) {
        const CrewMember* m = GetCrewMember(kFirstFlightEngineer + j);
        if (m && m->GetDuty() == DUTY_FC_READYING + f && found++ == n) return kFirstFlightEngineer + j;
    }
    return kNobody;
}

// Sorts the engineers into classes, staffs the readying fighters with up to two each, frees those
// of other craft aboard, relieves tired readiers, and lastly refills the standby. The order
// matters: each step draws on the classes the one before has left.
void PlayerRecord::ManageFlightEngineers() {
    // Classes: 1 readying and tired, 2 readying and fit, 3 on station and tired, 4 on station and
    // fit, 5 resting and not yet rested, 6 resting and rested; 0 left out. Readiers of every
    // fighter count as readying.
    std::array<int, kFlightEngineers> cls{};
    std::array<int, 7> count{};
    auto member = [this](int j) { return GetCrewMember(kFirstFlightEngineer + j); };
    for (int j = 0; j < kFlightEngineers; ++j) {
        const CrewMember* m = member(j);
        if (!m || !m->IsPresent() || (m->GetFlags() & CREW_DEAD)) continue;
        // Tiredness starts above fatigue 25 but rest ends only at 15 or less, so nobody flips back
        // and forth: at fatigue 20 with good condition, a member on station stays and a resting
        // one rests on.
        const bool tired = m->GetFatigue() > 25 || m->GetCondition() < 75;
        const int duty = m->GetDuty();
        if (is_readying_duty(duty)) cls[j] = tired ? 1 : 2;
        else if (duty == DUTY_ON_STATION) cls[j] = tired ? 3 : 4;
        else if (duty == DUTY_NONE) cls[j] = m->GetFatigue() > 15 || m->GetCondition() < 85 ? 5 : 6;
        ++count[static_cast<size_t>(cls[j])];
    }
    // Every change of duty in the rota goes through here, keeping class, count and duty in step.
    // The loops end on the counts, and draw would never return if a count claimed a member who is
    // not there.
    auto move = [&](int j, int to, int duty) {
        --count[static_cast<size_t>(cls[j])];
        cls[j] = to;
        ++count[static_cast<size_t>(to)];
        member(j)->AssignDuty(duty);
    };
    // A member of the class drawn at random; the caller makes sure the class is not empty.
    auto draw = [&](int wanted) {
        for (;;)
            if (const int j = kvl::rand() * kFlightEngineers / 32768; cls[j] == wanted) return j;
    };
    auto rest_or_stand_by = [&](int j) {
        if (j < 0) return;
        const CrewMember* m = member(j);
        if (m->GetFatigue() > 25 || m->GetCondition() < 75) move(j, 5, DUTY_NONE);
        else move(j, 4, DUTY_ON_STATION);
    };
    const int fighters = FighterCount();
    for (int f = 0; f < fighters; ++f) {
        const int status = FlightCraft[static_cast<size_t>(f)].Status;
        if (status == CRAFT_READYING) {
            // Those standing by go first; rested ones are woken only when no fit member is left on
            // station.
            for (int from : {4, 6})
                while (FindFcReadier(f, 1) == kNobody && count[static_cast<size_t>(from)] > 0)
                    move(draw(from), 2, DUTY_FC_READYING + f);
        } else if (status == CRAFT_READY || status == CRAFT_ENGINEERING || status == CRAFT_OFFLINE) {
            // Both are looked up before either is moved, since releasing the first would make the
            // second number 0.
            const int second = FindFcReadier(f, 1), first = FindFcReadier(f, 0);
            // Class 0 is skipped: a dead or absent member can still hold the duty but must not be
            // given a new one.
            for (int index : {second, first})
                if (index != kNobody && cls[index - kFirstFlightEngineer] != 0) rest_or_stand_by(index - kFirstFlightEngineer);
        }
    }
    for (int from : {4, 6})
        while (count[1] > 0 && count[static_cast<size_t>(from)] > 0) {
            const int tired = draw(1), fresh = draw(from);
            // The replacement takes over the tired member's duty, and with it the fighter, so this
            // must be read before the next line clears it.
            move(fresh, 2, member(tired)->GetDuty());
            move(tired, 5, DUTY_NONE);
        }
    // Whoever is still tired on station goes to rest. After that, rested members are called until
    // ten are on duty: with 3 standing by and 4 readying, three more are called if there are that
    // many.
    for (int j = 0; j < kFlightEngineers; ++j)
        if (cls[j] == 3) move(j, 5, DUTY_NONE);
    while (count[4] + count[2] + count[1] < 10 && count[6] > 0) move(draw(6), 4, DUTY_ON_STATION);
}

// Returns 0 when there is no estimate: another status, no readiers, or repairs without workers.
int32_t PlayerRecord::GetFcReadyTime(int f) const {
    if (f < 0 || f >= 16) return 0;
    const FlightCraftRecord& fc = FlightCraft[static_cast<size_t>(f)];
    int32_t done = 0;
    if (fc.Status == CRAFT_READYING) {
        const int readiers = (FindFcReadier(f, 0) != kNobody) + (FindFcReadier(f, 1) != kNobody);
        // Whole minutes, rounded down: 15 left with two readiers gives 7. Charging that outlasts
        // the countdown is not included.
        if (readiers > 0) done = game_minute_after(GameClock, fc.ReadyTimeLeft / readiers);
    } else if (fc.Status == CRAFT_ENGINEERING) {
        // The repair estimate only reads the record; it is not const because it looks the system up.
        auto& self = const_cast<PlayerRecord&>(*this);
        // The craft is done when its slowest repair is; systems nobody works on give 0 and do not
        // count.
        for (const SystemRecord& s : fc.Systems) done = std::max(done, self.GetRepairDoneTime(s.GetIndex()));
    }
    // In phases 1 and 2 the clock already counts the minute whose craft step has not run yet.
    if (done != 0 && (TickPhase == 1 || TickPhase == 2)) --done;
    return done;
}

void PlayerRecord::RearmFlightCraft(int f) {
    if (f < 0 || f >= 16) return;
    FlightCraftRecord& fc = FlightCraft[static_cast<size_t>(f)];
    if (fc.LoadoutMode == LOADOUT_MANUAL || fc.Status == CRAFT_DEPLOYED || fc.Mission < 0 || fc.Mission > 9) return;
    const int row = fc.Mission == kMissionSead ? kMissionSadRow : fc.Mission;
    const auto& items = data_tables().items;
    auto name = [&items](int item) {
        return item >= 0 && item < static_cast<int>(items.size()) ? items[static_cast<size_t>(item)].Name().c_str() : "";
    };
    for (int i = 0; i < 10; ++i) {
        int16_t& place = fc.WeaponSlot[static_cast<size_t>(i)];
        const int have = place, want = fighter_loadout(row, i);
        // A place is also left alone when its present weapon could not go back into stock.
        if (have == want || (have != kEmptySlot && CheckItemStockChange(have, 1) != 0)) continue;
        // The wanted item comes first. Failing that, the first fighter item in stock whose name
        // shares its first three characters is taken.
        int take = GetItemStock(want) > 0 ? want : -1;
        for (int k = kFirstFighterItem; take < 0 && k <= kLastFighterItem; ++k)
            if (std::strncmp(name(k), name(want), 3) == 0 && GetItemStock(k) > 0) take = k;
        if (take < 0) continue;
        // The old weapon goes back only once a replacement is certain; without one the place keeps
        // what it holds.
        if (have != kEmptySlot) AdjustItemStock(have, 1);
        place = static_cast<int16_t>(take);
        AdjustItemStock(take, -1);
    }
}
