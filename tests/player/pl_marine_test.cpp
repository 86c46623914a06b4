// Marines and hostile persons: the marines' routine on a small deck (gear cycle, sweep, rations,
// fighting), the persons' routine and the prisoners' escape, and aboard the small test carrier the
// fight's prisoner, the hijack of fighters and shuttles and the marine watch rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "core/random.h"
#include "player/compartment.h"
#include "player/crew_classes.h"
#include "player/pl_system.h"
#include "player/player.h"
#include "ship_fixture.h"

namespace {

// ---------------------------------------------------------------- a small deck

// Quarters 10 and 12, a corridor 1 joining the troop deployment bay 54 (a gear store of `gear`
// sets), operations 6, the medibay 17 and the detention hold 19, whose lock is system `lock`.
// The members live after the compartments and leave them first.
class Deck : public ::testing::Test {
protected:
    // Reseeding before each test gives every test the same random sequence, whichever tests ran
    // before it. The global player record is set aside, so the members' routines run here without
    // one.
    void SetUp() override {
        keep_gamer_ = gamer;
        gamer = nullptr;
        kvl::srand(1234);
        // The compartments differ only in id, bits and name; the other arguments are the same for
        // all of them.
        auto init = [](Compartment& c, int id, int bits, const char* name) { c.Init(id, 20, bits, name, -1, nullptr, nullptr); };
        init(quarters1_, 10, COMP_REST, "TROOP QTRS 1");
        init(quarters2_, 12, COMP_REST, "TROOP QTRS 2");
        init(corridor_, 1, 0, "CORRIDOR");
        init(bay_, 54, 0, "TROOP DEPLOYMENT BAY");
        init(ops_, 6, 0, "OPERATIONS");
        init(medibay_, 17, COMP_MEDICAL, "MEDIBAY");
        init(hold_, 19, 0, "DETENTION HOLD");
        // The links form a star: two rooms are always two steps apart by way of corridor 1, for
        // example 10 -> 1 -> 54. The minute counts in the tests rest on this.
        for (Compartment* c : std::initializer_list<Compartment*>{&quarters1_, &quarters2_, &bay_, &ops_, &medibay_, &hold_})
            link(corridor_, *c);
        // The hold is given the address of a fixture field, so TearDown has to take the lock out
        // again.
        hold_.AddSystem(&lock_);
    }
    // Every member leaves its compartment while both still exist; a member that stands nowhere is
    // passed over. The lock leaves the hold next, and the player record set aside by SetUp comes
    // back last.
    void TearDown() override {
        for (CrewMember* m : members_)
            if (Compartment* c = m->GetCompartment()) c->RemoveCrew(m);
        hold_.RemoveSystem(&lock_);
        gamer = keep_gamer_;
    }
    // A neighbour entry works in one direction only, so both sides are entered; otherwise a marine
    // could walk into a room and find no way back.
    static void link(Compartment& a, Compartment& b) {
        a.AddNeighbour(&b);
        b.AddNeighbour(&a);
    }
    // Makes a member of class T, initialises it with its crew index and only then places it. The
    // fixture does not tie class to index: 78 is a MarineA in one test and a MarineB in another,
    // so the caller picks a pair that suits its test.
    template <class T>
    T* add(int index, Compartment& where) {
        auto m = std::make_unique<T>();
        m->Init(index);
        m->PlaceIn(&where);
        // The plain pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The object itself does not move, so the pointer stays good for the whole test.
        T* raw = m.get();
        members_.push_back(raw);
        owned_.push_back(std::move(m));
        return raw;
    }
    // A minute of a member's routine, then its walk (one step toward its target).
    static void minute(CrewMember* m) {
        // The duty runs before the walk, so a target set by the duty is already walked toward in
        // the same minute, while a duty tied to a room first runs there the minute after arrival.
        m->DutyTick();
        m->StepTowardTarget();
    }

    // The order of these fields matters. bay_ keeps the addresses of gear_ and bay_free_, so they
    // are declared first and outlive it; owned_ comes after the compartments, so the members are
    // destroyed before the rooms they refer to.
    uint16_t gear_ = 2;
    int16_t bay_free_ = 100;
    SystemRecord lock_{19, 19};
    Compartment quarters1_, quarters2_, corridor_, ops_, medibay_, hold_;
    BulkStockCompartment bay_{&gear_, &bay_free_};
    std::vector<std::unique_ptr<CrewMember>> owned_;
    std::vector<CrewMember*> members_;
    PlayerRecord* keep_gamer_ = nullptr;
};

// The marine starts in quarters 10 and needs two minutes to reach 54. The countdown is -1 until
// the duty first runs inside the store; that tick sets 15, and the fifteen after it bring it to 0.
TEST_F(Deck, AnOrderedPreparationCountsFifteenMinutesInTheGearStoreThenEquips) {
    auto* m = add<MarineA>(77, quarters1_);
    m->AssignDuty(kDutyPrepForCombat);
    EXPECT_EQ(m->PrepCountdown, -1);
    EXPECT_EQ(m->GetTargetCompartmentId(), 54);
    // On the way the countdown waits.
    minute(m);
    EXPECT_EQ(m->GetCompartmentId(), 1);
    EXPECT_EQ(m->PrepCountdown, -1);
    minute(m);
    ASSERT_EQ(m->GetCompartmentId(), 54);
    std::vector<int> seen;
    // The flag ends the loop; the bound of 16 only keeps a countdown that never finishes from
    // running on. A longer or shorter countdown shows up as a different list.
    for (int i = 0; i < 16 && !(m->GetFlags() & CREW_READY); ++i) {
        m->DutyTick();
        seen.push_back(m->PrepCountdown);
    }
    const std::vector<int> expected{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(seen, expected) << "equipped on the minute the countdown reaches 0";
    EXPECT_TRUE(m->GetFlags() & CREW_READY);
    EXPECT_EQ(m->GearA + m->GearB + m->GearC, 300);
    EXPECT_EQ(m->Ammunition, 10);
    EXPECT_EQ(m->Rations, 1);
    // The store began with two sets, so 2 - 1 = 1.
    EXPECT_EQ(gear_, 1) << "one set out of the store";
    EXPECT_EQ(m->GetDuty(), kDutyReadyToDeploy) << "no previous duty";
    // Without a previous duty to go back to, the equipped marine is sent to operations,
    // compartment 6.
    EXPECT_EQ(m->GetTargetCompartmentId(), 6);
}

// A countdown that runs out by itself equips in the tick that reaches 0. Here event 7 takes the
// count from 3 to 0 outside a tick, so the marine has no gear yet and the following tick equips
// it.
TEST_F(Deck, HurryingAtThreeGivesZeroAndTheNextMinuteEquips) {
    auto* m = add<MarineB>(90, bay_);
    m->AssignDuty(kDutyPrepForCombat);
    // The marine already stands in the store, so this first tick starts the count at 15 and the
    // loop below brings it down to 3.
    m->DutyTick();
    while (m->PrepCountdown > 3) m->DutyTick();
    m->OnEvent(7);
    EXPECT_EQ(m->PrepCountdown, 0);
    EXPECT_FALSE(m->GetFlags() & CREW_READY);
    m->DutyTick();
    EXPECT_TRUE(m->GetFlags() & CREW_READY);
}

// An empty store has two effects: a marine ordered to prepare waits in the bay with its countdown
// at -1, and a guard without gear does not set out at all.
TEST_F(Deck, AnEmptyGearStoreKeepsTheMarineWaitingAndOnItsDuty) {
    gear_ = 0;
    auto* waiting = add<MarineA>(77, bay_);
    waiting->AssignDuty(kDutyPrepForCombat);
    // Thirty ticks are nearly twice the sixteen a full countdown takes, so a countdown that did
    // start would have equipped the marine by now.
    for (int i = 0; i < 30; ++i) waiting->DutyTick();
    EXPECT_EQ(waiting->PrepCountdown, -1) << "no gear store here without gear";
    EXPECT_FALSE(waiting->GetFlags() & CREW_READY);

    auto* guard = add<MarineA>(78, ops_);
    guard->AssignDuty(DUTY_ON_STATION);
    guard->DutyTick();
    EXPECT_EQ(guard->GetDuty(), DUTY_ON_STATION) << "no gear store to be found";
}

// The guard's own trip for gear keeps the old duty in PreviousDuty and switches to the preparation
// duty. Since nobody ordered it, the marine equips on its first tick in the store and takes the
// old duty up again.
TEST_F(Deck, AGuardWithoutGearFetchesItAndGoesBackToItsDuty) {
    auto* m = add<MarineA>(77, ops_);
    m->AssignDuty(DUTY_ON_STATION);
    m->DutyTick();
    EXPECT_EQ(m->GetDuty(), kDutyPrepForCombat);
    EXPECT_EQ(m->PreviousDuty, DUTY_ON_STATION);
    EXPECT_EQ(m->GetTargetCompartmentId(), 54);
    // Three minutes are enough: 6 -> 1, 1 -> 54, then the tick in 54 equips. The fourth is a
    // spare.
    for (int i = 0; i < 4 && !(m->GetFlags() & CREW_READY); ++i) minute(m);
    EXPECT_TRUE(m->GetFlags() & CREW_READY) << "not ordered: no countdown";
    EXPECT_EQ(m->GetDuty(), DUTY_ON_STATION);
    EXPECT_EQ(m->GetTargetCompartmentId(), 6);
    EXPECT_EQ(gear_, 1);

    // A marine on a temporary duty goes on with it.
    auto* busy = add<MarineA>(78, ops_);
    busy->AssignDuty(DUTY_ON_STATION);
    // This marine has no gear either and the store still holds a set, so only the temporary duty
    // keeps it from setting out.
    busy->StartTemporaryDuty(DUTY_TRANSPORTER, 6);
    busy->DutyTick();
    EXPECT_EQ(busy->GetDuty(), DUTY_TRANSPORTER);
}

// A marine whose new duty needs no gear goes to the bay first and to the duty's own compartment
// only after handing the set in. Off duty, the target shows which quarters belong to which class:
// 10 for MarineA, 12 for MarineB.
TEST_F(Deck, GearIsHandedBackOnTheWayToQuartersMedibayOrDetention) {
    struct Case {
        const char* what;
        bool marine_b;
        int duty, then_target;
    } const cases[] = {
        {"off duty, A", false, DUTY_NONE, 10},
        {"off duty, B", true, DUTY_NONE, 12},
        {"medibay", false, DUTY_MEDIBAY, 17},
        {"detention", true, DUTY_DETENTION, 19},
    };
    int index = 77;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case hands in one set, so both figures start afresh; otherwise the second case
        // would end with 2 sets and 96 free.
        gear_ = 0;
        bay_free_ = 100;
        // MarineA* and MarineB* have no common type of their own, so the conditional needs both
        // turned into pointers to the base.
        MarineMember* m = c.marine_b ? static_cast<MarineMember*>(add<MarineB>(index++, ops_))
                                     : static_cast<MarineMember*>(add<MarineA>(index++, ops_));
        // Equip fills the marine's gear without drawing on the store: gear_ is 0 here and 1 once
        // the set has been handed in.
        m->Equip();
        // Stands for a preparation under way; the first tick of the new duty must cancel it.
        m->PrepCountdown = 5;
        m->AssignDuty(c.duty);
        m->DutyTick();
        EXPECT_EQ(m->PrepCountdown, 0);
        EXPECT_EQ(m->GetTargetCompartmentId(), 54) << "first back to the troop bay";
        for (int i = 0; i < 4 && (m->GetFlags() & CREW_READY); ++i) minute(m);
        EXPECT_FALSE(m->GetFlags() & CREW_READY);
        EXPECT_EQ(m->GearA + m->GearB + m->GearC + m->Ammunition + m->Rations, 0);
        EXPECT_EQ(gear_, 1) << "the set is stored";
        // One stored set takes two units of the bay's free space, 100 - 2 = 98.
        EXPECT_EQ(bay_free_, 98);
        EXPECT_EQ(m->GetDuty(), c.duty);
        EXPECT_EQ(m->GetTargetCompartmentId(), c.then_target);
    }
}

// A searcher without a hostile to look for moves about at random, and heads straight for one as
// soon as there is one. The last part is about hunger and rations on the base duty.
TEST_F(Deck, SearchersSweepTowardHostilesElseRoamAndRationsFeedAtABase) {
    auto* m = add<MarineA>(77, corridor_);
    m->AssignDuty(DUTY_SEARCHING);
    m->Equip();
    EXPECT_EQ(m->GetTargetCompartmentId(), 1) << "nobody hostile to find";
    std::set<int> roamed;
    // Putting the marine back in the corridor counts as an arrival, so each tick chooses again
    // among the six neighbours. More than two different targets in 40 draws shows a varying choice
    // without depending on one particular random sequence.
    for (int i = 0; i < 40; ++i) {
        m->DutyTick();
        roamed.insert(m->GetTargetCompartmentId());
        m->PlaceIn(&corridor_);
    }
    EXPECT_GT(roamed.size(), 2u) << "a random neighbour each time it arrives";
    EXPECT_FALSE(roamed.count(1)) << "only neighbours";

    auto* intruder = add<Intruder>(197, medibay_);
    intruder->AssignDuty(DUTY_AT_LARGE);
    m->DutyTick();
    EXPECT_EQ(m->GetTargetCompartmentId(), 17);

    auto* away = add<MarineC>(100, ops_);
    away->AssignDuty(DUTY_AT_BASE);
    away->Equip();
    // The set from Equip holds one ration. At 500 the first tick eats it and hunger falls below
    // 480; the second tick finds none. The checks are bounds, not exact values, so that the tick's
    // own change to hunger does not matter.
    away->HungerAccumulator = 500;
    away->DutyTick();
    EXPECT_EQ(away->Rations, 0);
    EXPECT_LT(away->HungerAccumulator, 480);
    away->HungerAccumulator = 500;
    away->DutyTick();
    EXPECT_GE(away->HungerAccumulator, 500) << "no rations left";
}

// The marine has no gear, and a guard in that state normally leaves for the store. A hostile in
// the same compartment comes first, so the duty is unchanged after the tick and the intruder is
// hurt.
TEST_F(Deck, AMarineFightsAHostileInItsCompartmentInsteadOfItsDuty) {
    auto* m = add<MarineA>(77, ops_);
    m->AssignDuty(DUTY_ON_STATION);
    auto* intruder = add<Intruder>(197, ops_);
    intruder->AssignDuty(DUTY_AT_LARGE);
    m->DutyTick();
    EXPECT_LT(intruder->GetCondition(), 100);
    EXPECT_EQ(m->GetDuty(), DUTY_ON_STATION) << "no trip to the gear store while fighting";
    // A detained prisoner is no foe.
    auto* prisoner = add<Prisoner>(157, ops_);
    // The intruder has to be out of the fight; otherwise the marine would turn on it and the
    // prisoner would stay unhurt for the wrong reason.
    intruder->Die();
    prisoner->AssignDuty(DUTY_DETENTION);
    m->DutyTick();
    EXPECT_EQ(prisoner->GetCondition(), 100);
}

// The routine is a chain in which each step shuts out the later ones: attack someone present, else
// perhaps damage a system, else perhaps move on. The parts of the test take these steps away one
// by one.
TEST_F(Deck, HostilePersonsAttackFirstThenSabotageThenWander) {
    auto* intruder = add<Intruder>(197, ops_);
    intruder->AssignDuty(DUTY_AT_LARGE);
    auto* medic = add<Medic>(57, ops_);
    // The console is a local whose address goes into ops_, so it must be removed again before the
    // test function ends.
    SystemRecord console(6, 6);
    ops_.AddSystem(&console);
    // Twenty seeds show that the attack does not depend on luck. The medic is restored each time,
    // so every seed has to cause a fresh wound.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        kvl::srand(seed);
        medic->Condition = 100;
        intruder->DutyTick();
        EXPECT_LT(medic->GetCondition(), 100) << "seed " << seed;
    }
    EXPECT_EQ(console.Condition(), 100) << "an attack leaves no time for sabotage";

    // Alone, the person sometimes damages a system, and wanders (to a neighbour in better
    // condition: operations' main system is missing) only when it did not.
    medic->PlaceIn(&medibay_);
    ops_.MainSystem = 99;
    int sabotaged = 0, wandered = 0;
    kvl::srand(77);
    // Each minute starts from the same state, the person in operations and the console whole, so
    // that damage or a move can only come from this one tick. The two must never happen together.
    for (int minute = 0; minute < 200; ++minute) {
        intruder->PlaceIn(&ops_);
        console.SetCondition(100);
        intruder->DutyTick();
        const bool hit = console.Condition() < 100;
        const bool moved = intruder->GetCompartmentId() != 6;
        sabotaged += hit;
        wandered += moved;
        EXPECT_FALSE(hit && moved) << "minute " << minute;
    }
    // The lower bounds only show that both outcomes occur in 200 minutes; they do not fix their
    // odds.
    EXPECT_GT(sabotaged, 5);
    EXPECT_GT(wandered, 5);
    ops_.RemoveSystem(&console);

    // A guest or prisoner that is not at large does none of it.
    auto* guest = add<Guest>(117, ops_);
    guest->AssignDuty(DUTY_NONE);
    medic->PlaceIn(&ops_);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        kvl::srand(seed);
        medic->Condition = 100;
        guest->DutyTick();
        EXPECT_EQ(medic->GetCondition(), 100);
    }
}

// A lock at condition 0 frees the prisoner on the first tick and makes him hostile. With a whole
// lock the escape is a rare chance: skill 20 gives 20 / 5000 a minute, about 2 in 500 minutes, so
// the limit of 15 leaves ample room.
TEST_F(Deck, APrisonerEscapesTheHoldAtOnceWhenItsLockIsDestroyedAndRarelyOtherwise) {
    auto* p = add<Prisoner>(157, hold_);
    lock_.SetCondition(0);
    p->AssignDuty(DUTY_DETENTION);
    p->DutyTick();
    EXPECT_EQ(p->GetDuty(), DUTY_AT_LARGE);
    EXPECT_TRUE(p->GetFlags() & CREW_HOSTILE);

    int escapes = 0;
    kvl::srand(99);
    for (int minute = 0; minute < 500; ++minute) {
        lock_.SetCondition(100);  // an escapee may have sabotaged it
        p->PlaceIn(&hold_);
        // An escape changes the duty, so the prisoner is put back into the hold and into detention
        // before every draw.
        p->AssignDuty(DUTY_DETENTION);
        p->Skill = 20;
        p->DutyTick();
        escapes += p->GetDuty() == DUTY_AT_LARGE;
    }
    EXPECT_LT(escapes, 15) << "about skill / 5000 a minute";

    // Outside the hold nobody escapes.
    lock_.SetCondition(0);
    p->PlaceIn(&medibay_);
    p->AssignDuty(DUTY_DETENTION);
    // Placed once more after the assignment, so that the tick finds the prisoner in the medibay
    // whatever the new duty did to his whereabouts.
    p->PlaceIn(&medibay_);
    p->DutyTick();
    EXPECT_EQ(p->GetDuty(), DUTY_DETENTION);
}

// Both persons have what otherwise makes them act at once: the intruder stands beside a medic and
// the prisoner's lock is destroyed. Only the flags hold them back.
TEST_F(Deck, NobodyActsWhenVacantOrDead) {
    auto* intruder = add<Intruder>(197, ops_);
    intruder->AssignDuty(DUTY_AT_LARGE);
    auto* medic = add<Medic>(57, ops_);
    auto* prisoner = add<Prisoner>(157, hold_);
    lock_.SetCondition(0);
    prisoner->AssignDuty(DUTY_DETENTION);
    // The flags are set after the duties, and the assignment replaces the whole value instead of
    // adding one flag.
    intruder->Flags = CREW_DEAD;
    prisoner->Flags = CREW_VACANT;
    for (int i = 0; i < 20; ++i) {
        intruder->DutyTick();
        prisoner->DutyTick();
    }
    EXPECT_EQ(medic->GetCondition(), 100);
    EXPECT_EQ(prisoner->GetDuty(), DUTY_DETENTION);
}

// ---------------------------------------------------------------- aboard the test carrier

using Aboard = shipfix::Ship;
using shipfix::Report;

// With all 40 prisoner slots taken, a killed hostile must not push out a captive: the count stays
// at 40 and everyone in slots 157 to 196 stays in compartment 19.
TEST_F(Aboard, AKilledHostileYieldsAPrisonerOnlyWhileASlotIsFree) {
    auto* marine = dynamic_cast<MarineMember*>(crew(80));
    ASSERT_NE(marine, nullptr);
    rec_.PlaceCrewIn(80, 20);
    // Every prisoner slot held by a living prisoner.
    for (int i = 0; i < 40; ++i) ASSERT_NE(rec_.AddPrisoner(19), 255);
    int fights = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        kvl::srand(seed);
        const int foe = rec_.AddIntruder(20);
        ASSERT_NE(foe, 255);
        // At condition 1 a single fight is enough to kill under every seed.
        crew(foe)->Condition = 1;
        fights += marine->Fight();
        EXPECT_TRUE(rec_.GetCrewFlags(foe) & CREW_DEAD);
        EXPECT_EQ(rec_.CountPrisoners(), 40);
        for (int p = 157; p <= 196; ++p) EXPECT_EQ(crew(p)->GetCompartmentId(), 19) << "nobody replaced";
    }
    EXPECT_EQ(fights, 40);
}

class Hijack : public shipfix::Ship {
protected:
    // Every craft is ready, so a theft depends only on who is where. The combat officer gets his
    // duty and is also put in compartment 6 at once, because the theft report needs him at his
    // station.
    void SetUp() override {
        Ship::SetUp();
        for (FlightCraftRecord& f : rec_.FlightCraft) f.Status = CRAFT_READY;
        for (ShuttleRecord& s : rec_.Shuttles) s.Status = CRAFT_READY;
        crew(5)->AssignDuty(DUTY_ON_STATION);
        rec_.PlaceCrewIn(5, 6);
    }
    // Returns the crew index of the new intruder; the first one gets 197. EXPECT is used since
    // ASSERT cannot stand in a function that returns a value.
    int intruder_in(int compartment) {
        const int i = rec_.AddIntruder(compartment);
        EXPECT_NE(i, 255);
        return i;
    }
};

// Fighter n, counted from 0, has its cockpit in compartment 59 + n, and its theft makes
// HijackCheck return n + 6. Compartment 60 therefore gives fighter 1 and the result 7.
TEST_F(Hijack, AnIntruderInACockpitStealsThatFighter) {
    intruder_in(60);  // fighter 2
    ASSERT_TRUE(rec_.IsAboard(197));
    EXPECT_EQ(rec_.HijackCheck(), 1 + 6);
    EXPECT_EQ(rec_.FlightCraft[1].Status, CRAFT_STOLEN);
    EXPECT_EQ(rec_.FlightCraft[0].Status, CRAFT_READY);
    // The tactical officer reports the full crew leaving, the combat officer the theft.
    EXPECT_EQ(reports(), (std::vector<Report>{{8, 201, 0}, {5, 307, 0}}));

    // Without the combat officer at his station the theft goes unreported.
    rec_.Commands->Clear();
    crew(5)->AssignDuty(DUTY_NONE);
    // The first thief's slot is emptied, so the new intruder in 59 is the only person at large.
    rec_.VacateCrewSlot(197);
    intruder_in(59);
    EXPECT_EQ(rec_.HijackCheck(), 0 + 6);
    EXPECT_EQ(reports(), (std::vector<Report>{{8, 201, 0}}));
}

// Persons are looked at in crew order, and guest 117 comes before intruder 197. While the guest is
// not at large he is passed over and 197 takes fighter 1; once he is, he goes first and takes
// fighter 3.
TEST_F(Hijack, OnlyTheFirstPersonAtLargeInCrewOrderTakesACraft) {
    intruder_in(59);                              // 197, fighter 1
    const int guest = rec_.AddGuest("Vell", 61);  // 117, fighter 3
    ASSERT_NE(guest, 255);
    EXPECT_EQ(rec_.HijackCheck(), 0 + 6) << "a guest that is not at large takes nothing";
    EXPECT_EQ(rec_.FlightCraft[0].Status, CRAFT_STOLEN);
    EXPECT_EQ(rec_.FlightCraft[2].Status, CRAFT_READY);
    // Fighter 1 is made available again with 197's cockpit as its place, so its staying ready in
    // the second check shows that one theft ends the search.
    rec_.FlightCraft[0].Status = CRAFT_READY;
    crew(guest)->AssignDuty(DUTY_AT_LARGE);
    rec_.PlaceCrewIn(guest, 61);
    EXPECT_EQ(rec_.HijackCheck(), 2 + 6);
    EXPECT_EQ(rec_.FlightCraft[2].Status, CRAFT_STOLEN);
    EXPECT_EQ(rec_.FlightCraft[0].Status, CRAFT_READY) << "one craft a minute";
}

// The thief loads the shuttle out of the stores before leaving. Each unit aboard must be missing
// from the stock, and the load must stay within the space measured beforehand.
TEST_F(Hijack, AShuttleLeavesWithWhatTheStockOffersAndFits) {
    // Every cargo item in stock, 300 units each: at most six fit the shuttle's space.
    for (int e = 0; e < kItemCount; ++e) {
        item(e, 6, 300);
        rec_.Stock[static_cast<size_t>(e)] = 3;
    }
    const std::array<uint16_t, kItemCount> before = rec_.Stock;
    const int space = rec_.GetShuttleLoadSpace(1);
    // With less than 300 free not even one item would fit, and the later check for a load would
    // say nothing.
    ASSERT_GE(space, 300);
    intruder_in(76);  // shuttle 2
    // Shuttle n, counted from 0, gives n + 1, so shuttle results lie below the fighters' n + 6 and
    // 0 is left for no theft.
    const int result = rec_.HijackCheck();
    int loaded = 0;
    for (int e = 0; e < kItemCount; ++e) {
        const int aboard = rec_.Shuttles[1].Cargo[static_cast<size_t>(e)];
        EXPECT_EQ(before[static_cast<size_t>(e)] - rec_.Stock[static_cast<size_t>(e)], aboard) << "item " << e;
        if (e > 385) {
            EXPECT_EQ(aboard, 0) << "crew items are no cargo";
        }
        loaded += aboard;
    }
    EXPECT_GT(loaded, 0);
    EXPECT_LE(loaded * 300, space);
    EXPECT_GE(rec_.GetShuttleLoadSpace(1), 0);
    // The shuttle's launch lets it get away.
    EXPECT_EQ(result, 1 + 1);
    EXPECT_EQ(rec_.Shuttles[1].Status, CRAFT_STOLEN);
    EXPECT_EQ(reports(), (std::vector<Report>{{8, 211, 0}, {5, 307, 0}}));
}

// Away from a cockpit nothing is stolen, and the check returns 0, but now and then it gives the
// person a craft as its target. The walk there is left to the member's own routine.
TEST_F(Hijack, ElsewhereAPersonAtLargeSometimesHeadsForACraft) {
    const int i = intruder_in(20);
    std::set<int> targets;
    for (int minute = 0; minute < 300; ++minute) {
        rec_.PlaceCrewIn(i, 20);
        EXPECT_EQ(rec_.HijackCheck(), 0);
        targets.insert(crew(i)->GetTargetCompartmentId());
    }
    // 20 is where the person stands and is the target whenever no craft was chosen; 59 to 62 are
    // fighters, 75 and 76 shuttles.
    const std::set<int> craft{20, 59, 60, 61, 62, 75, 76};
    for (int t : targets) EXPECT_TRUE(craft.count(t)) << "target " << t;
    EXPECT_TRUE(std::any_of(targets.begin(), targets.end(), [](int t) { return t >= 75; })) << "a shuttle";
    EXPECT_TRUE(std::any_of(targets.begin(), targets.end(), [](int t) { return t >= 59 && t < 75; })) << "a fighter";
    for (FlightCraftRecord& f : rec_.FlightCraft) EXPECT_EQ(f.Status, CRAFT_READY);

    // A detained prisoner takes nothing, even in a cockpit.
    rec_.VacateCrewSlot(i);
    const int p = rec_.AddPrisoner(59);
    crew(p)->AssignDuty(DUTY_DETENTION);
    EXPECT_EQ(rec_.HijackCheck(), 0);
    EXPECT_EQ(rec_.FlightCraft[0].Status, CRAFT_READY);
}

// ---------------------------------------------------------------- the marine watch

class Watch : public shipfix::Ship {
protected:
    // Marine n (0..39): duty, fatigue and condition; the others stay at a base.
    void marine(int n, int duty, int fatigue = 0, int condition = 100) {
        CrewMember* m = crew(77 + n);
        // The carrier does not fill every marine slot, so an empty or dead one is initialised
        // first; the duty and figures set afterwards then hold.
        if (m->GetFlags() & (CREW_VACANT | CREW_DEAD)) m->Init(77 + n);
        m->AssignDuty(duty);
        m->Fatigue = static_cast<int8_t>(fatigue);
        m->Condition = static_cast<int8_t>(condition);
    }
    // Marines at a base are neither searchers, guards nor rested reserves, so each test adds back
    // just the ones it needs.
    void all_away() {
        for (int n = 0; n < 40; ++n) marine(n, DUTY_AT_BASE);
    }
    // Counts the marines with this duty that are worn out, or that are not. Worn means fatigue
    // above 25 or condition below 75, so exactly 25 and 75 still pass as fit.
    int count(int duty, bool tired) {
        int k = 0;
        for (int i = 77; i <= 116; ++i) {
            const CrewMember* m = crew(i);
            const bool worn = m->GetFatigue() > 25 || m->GetCondition() < 75;
            k += m->GetDuty() == duty && worn == tired;
        }
        return k;
    }
    // Returns the message numbers in the order raised and empties the queue, so each call sees
    // only what came since the last one. All of them must come from speaker 5.
    std::vector<int> posted() {
        std::vector<int> out;
        for (const Report& r : reports()) {
            EXPECT_EQ(r.speaker, 5);
            out.push_back(r.message);
        }
        rec_.Commands->Clear();
        return out;
    }
};

// The fit marines are the two guards, the one ready to deploy and the twelve rested, 2 + 1 + 12 =
// 15, just enough for five searchers and ten guards. Worn searchers and the worn guard go off
// duty.
TEST_F(Watch, WithHostilesAboardFiveFitSearchersAndTenGuards) {
    all_away();
    for (int n = 0; n < 3; ++n) marine(n, DUTY_SEARCHING, 40);    // tired searchers
    for (int n = 3; n < 5; ++n) marine(n, DUTY_ON_STATION);       // fit guards
    marine(5, kDutyReadyToDeploy);                                // a fit guard too
    marine(6, DUTY_ON_STATION, 30);                               // a tired guard
    for (int n = 10; n < 22; ++n) marine(n, DUTY_NONE, 5, 95);    // rested
    // Fatigue 20 is not worn by the measure of count(), yet it is too much to be called from rest;
    // the twelve above, at 5 and 95, are called.
    marine(22, DUTY_NONE, 20);                                    // resting
    rec_.AddIntruder(20);
    rec_.MarineWatchRotation();
    EXPECT_EQ(count(DUTY_SEARCHING, true), 0);
    EXPECT_EQ(count(DUTY_SEARCHING, false), 5);
    EXPECT_EQ(count(DUTY_ON_STATION, true), 0) << "the tired guard is relieved";
    for (int n = 0; n < 3; ++n) EXPECT_EQ(crew(77 + n)->GetDuty(), DUTY_NONE);
    EXPECT_EQ(crew(77 + 6)->GetDuty(), DUTY_NONE);
    EXPECT_EQ(crew(77 + 22)->GetDuty(), DUTY_NONE) << "a resting marine stays off";
    // 15 fit marines in all: 5 search and 10 guard, the ready-to-deploy one still counted a guard.
    EXPECT_EQ(count(DUTY_ON_STATION, false) + count(kDutyReadyToDeploy, false), 10);
    EXPECT_EQ(posted(), (std::vector<int>{300}));
    EXPECT_TRUE(rec_.HasCheck(300, 0, 0));
    EXPECT_FALSE(rec_.HasCheck(301, 0, 0)) << "there were searchers before";
}

// With nobody hostile the search is not raised to five; it keeps its size of three. Marine 0
// stays, and two of the sixteen rested replace marines 1 and 2. Nine more bring the single guard
// up to ten, which leaves five resting.
TEST_F(Watch, WithoutHostilesFitSearchersKeepSearchingAndTiredOnesAreStillReplaced) {
    all_away();
    marine(0, DUTY_SEARCHING);             // fit
    marine(1, DUTY_SEARCHING, 60);         // tired
    marine(2, DUTY_SEARCHING, 0, 50);      // tired
    for (int n = 3; n < 5; ++n) marine(n, DUTY_NONE, 0, 100);
    marine(5, DUTY_ON_STATION);
    for (int n = 6; n < 20; ++n) marine(n, DUTY_NONE);
    rec_.MarineWatchRotation();
    EXPECT_EQ(crew(77)->GetDuty(), DUTY_SEARCHING);
    EXPECT_EQ(count(DUTY_SEARCHING, true), 0);
    EXPECT_EQ(count(DUTY_SEARCHING, false), 3) << "each tired searcher replaced";
    EXPECT_EQ(crew(78)->GetDuty(), DUTY_NONE);
    EXPECT_EQ(crew(79)->GetDuty(), DUTY_NONE);
    EXPECT_EQ(count(DUTY_ON_STATION, false), 10) << "the guard filled from rested marines";
    EXPECT_TRUE(posted().empty()) << "searchers before, nobody hostile";
}

// The twelve guards are the only fit marines, so five go searching and seven remain. Message 299
// belongs to the escaped prisoner, 300 to the intruder and 301 to the start of a search.
TEST_F(Watch, TheSearchReportsAreRaisedOnceAndCleared) {
    all_away();
    for (int n = 0; n < 12; ++n) marine(n, DUTY_ON_STATION);
    const int intruder = rec_.AddIntruder(20);
    const int prisoner = rec_.AddPrisoner(19);
    crew(prisoner)->AssignDuty(DUTY_AT_LARGE);
    rec_.MarineWatchRotation();
    EXPECT_EQ(posted(), (std::vector<int>{299, 300, 301}));
    EXPECT_EQ(count(DUTY_SEARCHING, false), 5);
    EXPECT_EQ(count(DUTY_ON_STATION, false), 7) << "no rested marines to fill the guard";
    // The situation is unchanged and its three checks are still recorded, so the second rotation
    // raises nothing.
    rec_.MarineWatchRotation();
    EXPECT_TRUE(posted().empty()) << "nothing twice";

    // The escapee back in detention and the intruder dead: their reports are cleared, the search
    // goes on while its searchers are fit.
    crew(prisoner)->AssignDuty(DUTY_DETENTION);
    rec_.KillCrew(intruder);
    rec_.MarineWatchRotation();
    EXPECT_TRUE(posted().empty());
    EXPECT_FALSE(rec_.HasCheck(299, 0, 0));
    EXPECT_FALSE(rec_.HasCheck(300, 0, 0));
    EXPECT_TRUE(rec_.HasCheck(301, 0, 0));
    // Worn-out searchers with nobody to relieve them: the search is over.
    for (int i = 77; i <= 116; ++i)
        if (crew(i)->GetDuty() == DUTY_SEARCHING) crew(i)->Fatigue = 50;
    // The guards have to be worn as well, since the first rotation drew its searchers from them.
    for (int i = 77; i <= 116; ++i)
        if (crew(i)->GetDuty() == DUTY_ON_STATION) crew(i)->Condition = 60;
    rec_.MarineWatchRotation();
    EXPECT_EQ(count(DUTY_SEARCHING, false) + count(DUTY_SEARCHING, true), 0);
    EXPECT_FALSE(rec_.HasCheck(301, 0, 0));
}

// Message 302 says that a search is needed and nobody is fit for it. Like the others it is raised
// once; as soon as a rested marine can go, its check is cleared and 301 follows, without a second
// 300.
TEST_F(Watch, SearchersNeededButNoneAvailable) {
    all_away();
    marine(0, DUTY_ON_STATION, 50);  // tired guard only
    rec_.AddIntruder(20);
    rec_.MarineWatchRotation();
    EXPECT_EQ(posted(), (std::vector<int>{300, 302}));
    rec_.MarineWatchRotation();
    EXPECT_TRUE(posted().empty());
    marine(1, DUTY_NONE);  // rested: sent searching
    rec_.MarineWatchRotation();
    EXPECT_EQ(crew(78)->GetDuty(), DUTY_SEARCHING);
    EXPECT_FALSE(rec_.HasCheck(302, 0, 0));
    EXPECT_EQ(posted(), (std::vector<int>{301}));
}

}  // namespace
