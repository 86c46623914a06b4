// The own ship's upkeep: the ship condition, the radiation of decks, the minute's systems step
// (suspended repairs, the chief engineer's reports, the core leak, hazardous cargo, the loss of
// the core) and the cloning step, run over simulated minutes.
#include <gtest/gtest.h>

#include "player/crew_member.h"
#include "player/pl_log.h"
#include "ship_fixture.h"
#include "support/support.h"

namespace {

using shipfix::Ship;
using shipfix::Report;

using Upkeep = Ship;

// Each row damages one system alone and gives the condition that must follow. Neighbouring values
// pin the limits: system 51 is RED at 16 and EVACUATE at 15, system 63 still GREEN at 36 and
// YELLOW at 35.
TEST_F(Upkeep, ShipConditionThresholds) {
    struct Case {
        int system, condition;
        int16_t expected;
    } const cases[] = {
        {54, 76, SHIP_GREEN}, {54, 75, SHIP_YELLOW}, {54, 50, SHIP_RED},    {54, 25, SHIP_EVACUATE},
        {51, 51, SHIP_YELLOW}, {51, 16, SHIP_RED},   {51, 15, SHIP_EVACUATE}, {14, 50, SHIP_YELLOW},
        {14, 25, SHIP_RED},    {14, 0, SHIP_EVACUATE}, {5, 1, SHIP_RED},     {5, 0, SHIP_EVACUATE},
        {63, 36, SHIP_GREEN},  {63, 35, SHIP_YELLOW}, {63, 11, SHIP_RED},   {63, 10, SHIP_EVACUATE},
        {64, 26, SHIP_YELLOW}, {64, 25, SHIP_RED},    {64, 10, SHIP_EVACUATE},
    };
    for (const Case& c : cases) {
        // Needed before each row, because EVACUATE is never left by UpdateShipCondition and would
        // carry over into the rows after it.
        rec_.ShipCondition = SHIP_GREEN;
        sys(c.system).SetCondition(c.condition);
        rec_.UpdateShipCondition();
        EXPECT_EQ(rec_.ShipCondition, c.expected) << "system " << c.system << " at " << c.condition;
        sys(c.system).SetCondition(100);
    }
    // Hostile persons aboard make it YELLOW.
    rec_.ShipCondition = SHIP_GREEN;
    const int prisoner = rec_.AddPrisoner(19);
    ASSERT_NE(prisoner, 255);
    rec_.UpdateShipCondition();
    EXPECT_EQ(rec_.ShipCondition, SHIP_GREEN) << "a detained prisoner is no threat";
    // The same prisoner now counts as escaped. Custody is judged by duty, so changing it is enough
    // to turn the condition YELLOW.
    crew(prisoner)->AssignDuty(DUTY_AT_LARGE);
    EXPECT_EQ(rec_.CountEscaped(), 1);
    rec_.UpdateShipCondition();
    EXPECT_EQ(rec_.ShipCondition, SHIP_YELLOW);
    // Frees the slot so that the escaped count drops to 0; an intruder is counted separately and
    // does not show up there.
    rec_.VacateCrewSlot(prisoner);
    rec_.AddIntruder(20);
    EXPECT_EQ(rec_.CountIntruders(), 1);
    EXPECT_EQ(rec_.CountEscaped(), 0);
    rec_.UpdateShipCondition();
    EXPECT_EQ(rec_.ShipCondition, SHIP_YELLOW);

    // EVACUATE holds for good: repairing the hull brings nothing back.
    sys(63).SetCondition(10);
    rec_.UpdateShipCondition();
    sys(63).SetCondition(100);
    rec_.UpdateShipCondition();
    EXPECT_EQ(rec_.ShipCondition, SHIP_EVACUATE);
}

// Deck 1 covers compartments 13 to 21, and both ends are checked along with 12 just outside.
// Contaminating a deck also turns the ship condition RED without a separate update.
TEST_F(Upkeep, DecksAreContaminatedTestedAndCleaned) {
    for (int d = 0; d < 4; ++d) EXPECT_FALSE(rec_.IsDeckContaminated(d)) << d;
    rec_.ContaminateDeck(1);
    for (int id = 13; id <= 21; ++id) EXPECT_TRUE(radiated(id)) << id;
    EXPECT_FALSE(radiated(12));
    EXPECT_TRUE(rec_.IsDeckContaminated(1));
    EXPECT_FALSE(rec_.IsDeckContaminated(0)) << "the turbo shaft is never entered";
    EXPECT_TRUE(rec_.AnyDeckContaminated());
    EXPECT_EQ(rec_.ShipCondition, SHIP_RED);

    // Radiation in the turbo shaft belongs to deck 0; in a deck's start compartment to that deck.
    room(1)->SetStatusBits(COMP_RADIATION);
    EXPECT_TRUE(rec_.IsDeckContaminated(0));
    room(31)->SetStatusBits(COMP_RADIATION);
    EXPECT_TRUE(rec_.IsDeckContaminated(2));

    rec_.DecontaminateDeck(1);
    EXPECT_FALSE(rec_.IsDeckContaminated(1));
    for (int id = 13; id <= 21; ++id) EXPECT_FALSE(radiated(id)) << id;
    EXPECT_TRUE(reports().empty()) << "decks 0 and 2 still carry radiation";
    // Deck 0 is cleaned through the turbo shaft, compartment 1. The report and the return to GREEN
    // come only with the last contaminated deck, here deck 2, so cleaning in another order would
    // move the report to whichever deck is last.
    rec_.DecontaminateDeck(0);
    EXPECT_FALSE(radiated(1));
    rec_.DecontaminateDeck(2);
    EXPECT_FALSE(rec_.AnyDeckContaminated());
    EXPECT_EQ(reports(), (std::vector<Report>{{6, 320, 0}})) << "the medical officer reports clean decks";
    EXPECT_EQ(rec_.ShipCondition, SHIP_GREEN);
}

// System 12 has no engineers and system 13 has one. The worker count alone decides which repair
// the minute's step suspends.
TEST_F(Upkeep, RepairsLeftWithoutWorkersAreSuspended) {
    sys(12).SetStatus(SYSTEM_UNDER_REPAIR);
    sys(13).SetStatus(SYSTEM_UNDER_REPAIR);
    rec_.SetEngineersOnSystem(13, 1);
    rec_.SystemsTick();
    EXPECT_EQ(sys(12).Status(), SYSTEM_SUSPENDED);
    EXPECT_EQ(sys(13).Status(), SYSTEM_UNDER_REPAIR);
}

TEST_F(Upkeep, AConditionAboveAHundredIsLogged) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    rec_.GameClock = 90;
    // SetCondition takes 120 as it is; the systems step is what notices and logs it. The log is
    // read from the working directory, hence the temporary one set up first.
    sys(12).SetCondition(120);
    rec_.SystemsTick();
    EXPECT_NE(testsupport::read_file(dir / kGeneralDebugLog).find(" is above 100% at " + game_time_text(90)),
              std::string::npos);
}

// A report carries the sender, the subject and the message. Conditions 50 and 80 give message 439,
// while 10 gives 440. What has been reported is remembered in Checks, separately from the queue in
// Commands, and that memory keeps a standing condition from being repeated each minute.
TEST_F(Upkeep, TheChiefEngineerReportsEachStandingConditionOnce) {
    sys(12).SetCondition(50);       // subject 368
    sys(36).SetCondition(10);       // FC bay 3: subject 389, the bay's number in the check
    sys(52).SetCondition(80);       // subject 405
    rec_.SystemsTick();
    EXPECT_EQ(reports(), (std::vector<Report>{{1, 368, 439}, {1, 389, 440}, {1, 405, 439}}));
    // The bay number in the check counts from zero, so bay 3 is kept as 2. It tells apart bays
    // that share subject 389.
    EXPECT_TRUE(rec_.HasCheck(389, 440, 2));
    // Only the queue is emptied; the checks stay, and so the next step has nothing new to say.
    rec_.Commands->Clear();
    rec_.SystemsTick();
    EXPECT_TRUE(reports().empty()) << "nothing new";

    // Under repair, then the repair ends: one report each; a suspension ends it silently.
    sys(12).SetStatus(SYSTEM_UNDER_REPAIR);
    // A worker is required here, or the same systems step would suspend the repair for lack of
    // engineers.
    rec_.SetEngineersOnSystem(12, 1);
    sys(52).SetStatus(SYSTEM_UNDER_REPAIR);
    rec_.SetEngineersOnSystem(52, 1);
    rec_.SystemsTick();
    EXPECT_EQ(reports(), (std::vector<Report>{{1, 368, 441}, {1, 405, 441}}));
    rec_.Commands->Clear();
    sys(12).SetCondition(100);
    // Ends the repair of system 12 at full condition, which is reported as 442. System 52 leaves
    // repair by suspension instead and adds nothing to the queue.
    sys(12).UpdateStatus();
    sys(52).SetStatus(SYSTEM_SUSPENDED);
    rec_.SystemsTick();
    EXPECT_EQ(reports(), (std::vector<Report>{{1, 368, 442}}));
    EXPECT_FALSE(rec_.HasCheck(368, 439, 0)) << "sound again";

    // Off station nothing is reported; back on station the standing conditions come once.
    rec_.Commands->Clear();
    // Forgets what was reported, so the standing conditions count as new. The step run while the
    // chief engineer is off station must not record them, or nothing would be left to report on
    // return. System 12 is sound by then and stays out of the list.
    rec_.Checks->Clear();
    crew(1)->AssignDuty(DUTY_NONE);
    rec_.SystemsTick();
    EXPECT_TRUE(reports().empty());
    crew(1)->AssignDuty(DUTY_ON_STATION);
    rec_.SystemsTick();
    EXPECT_EQ(reports(), (std::vector<Report>{{1, 389, 440}, {1, 405, 439}}));
}

// Subjects can't be computed from the system number: 0 gives 356 and 8 gives 364, but 9 gives 366
// and 10 gives 365. Such swapped pairs are why the table spells them out.
TEST_F(Upkeep, SubjectsOfTheReports) {
    const int subjects[][2] = {{0, 356},  {8, 364},  {9, 366},  {10, 365}, {11, 367}, {25, 381}, {26, 383},
                               {27, 400}, {28, 382}, {29, 384}, {33, 388}, {49, 389}, {50, 390}, {51, 391},
                               {52, 405}, {53, 392}, {56, 395}, {57, 397}, {58, 398}, {59, 396}, {60, 399},
                               {61, 401}, {64, 404}};
    for (const auto& [system, subject] : subjects) {
        rec_.Commands->Clear();
        sys(system).SetCondition(50);
        rec_.SystemsTick();
        sys(system).SetCondition(100);
        // A step with the system sound again clears its check, and any further report lands behind
        // the first one, which is the one compared.
        rec_.SystemsTick();
        ASSERT_FALSE(reports().empty()) << system;
        EXPECT_EQ(reports().front().message, subject) << "system " << system;
    }
}

TEST_F(Upkeep, AReactorCoreAtFortyFiveLeaksDeckByDeck) {
    sys(54).SetCondition(45);
    const int order[] = {2, 1, 0, 3};
    // Indexed by deck, with -1 for not reached yet. The expected {60, 30, 0, 90} therefore reads
    // as deck 0 at minute 60, deck 1 at 30, deck 2 at once and deck 3 at 90.
    std::vector<int> reached_at(4, -1);
    for (int minute = 0; minute < 120; ++minute) {
        EXPECT_EQ(rec_.SystemsTick(), 0);
        for (int d : order)
            if (reached_at[static_cast<size_t>(d)] < 0 && rec_.IsDeckContaminated(d)) reached_at[static_cast<size_t>(d)] = minute;
    }
    EXPECT_EQ(reached_at, (std::vector<int>{60, 30, 0, 90})) << "decks 2, 1, 0, 3 at minutes 0, 30, 60, 90";
    // The loop runs 120 steps, so a timer without a stop would be past 100 by now.
    EXPECT_EQ(rec_.CoreLeakTimer, 100) << "the timer stops";

    // Repairs have to reach 90 to reset the timer. At 80 the leak's progress is only held, neither
    // advanced nor forgotten.
    sys(54).SetCondition(80);
    rec_.SystemsTick();
    EXPECT_EQ(rec_.CoreLeakTimer, 100) << "between 50 and 89 it keeps its value";
    sys(54).SetCondition(90);
    rec_.SystemsTick();
    EXPECT_EQ(rec_.CoreLeakTimer, 0);
}

// The result 5 is returned before the leak is handled, so the timer stays 0. With the reactor's
// output at 0 the same core no longer loses the ship; the step goes on to the leak, which starts
// its timer at 1 and contaminates deck 2.
TEST_F(Upkeep, ALostCoreLosesTheShipOnlyWhileTheReactorProduces) {
    sys(54).SetCondition(10);
    EXPECT_EQ(rec_.SystemsTick(), 5);
    EXPECT_EQ(rec_.CoreLeakTimer, 0) << "the leak is not reached";
    rec_.NuclearReactorOutput = 0;
    EXPECT_EQ(rec_.SystemsTick(), 0);
    EXPECT_EQ(rec_.CoreLeakTimer, 1);
    EXPECT_TRUE(rec_.IsDeckContaminated(2));
}

// All three items together with the bay at 40 start the hazard. The first step is minute 0: it
// sends three reports and contaminates deck 1. A warning, 448, follows at minute 13, and at minute
// 16 the items are destroyed and the bay loses 25 to 49 points.
TEST_F(Upkeep, HazardousCargoInADamagedBayPoisonsADeckAndExplodes) {
    crew(1)->AssignDuty(DUTY_NONE);  // only the cargo reports
    sys(21).SetCondition(40);
    for (int item : {85, 92, 94}) rec_.Stock[static_cast<size_t>(item)] = 1;
    rec_.SystemsTick();
    EXPECT_EQ(reports(), (std::vector<Report>{{7, 445, 0}, {7, 446, 0}, {7, 447, 0}}));
    EXPECT_TRUE(rec_.IsDeckContaminated(1)) << "at once";
    for (int minute = 1; minute <= 15; ++minute) {
        // Emptied before every step, so the size counts that minute's reports alone; a repeat of
        // the first three would show up here.
        rec_.Commands->Clear();
        rec_.SystemsTick();
        EXPECT_EQ(reports().size(), minute == 13 ? 1u : 0u) << minute;
        if (minute == 13) {
            EXPECT_EQ(reports().front(), (Report{7, 448, 0}));
        }
        EXPECT_EQ(rec_.Stock[85], 1) << minute;
    }
    rec_.SystemsTick();  // minute 16
    for (int item : {85, 92, 94}) EXPECT_EQ(rec_.Stock[static_cast<size_t>(item)], 0) << item;
    // From 40 the loss gives a range of -9 to 15, so the lower bound also admits a condition below
    // zero.
    EXPECT_GE(sys(21).Condition(), 40 - 49);
    EXPECT_LE(sys(21).Condition(), 40 - 25);

    // Bought again while the bay stays below 50: they explode the next minute.
    sys(21).SetCondition(40);
    for (int item : {85, 92, 94}) rec_.Stock[static_cast<size_t>(item)] = 2;
    rec_.SystemsTick();
    EXPECT_EQ(rec_.Stock[92], 0);

    // The bay repaired: checks and timer cleared.
    sys(21).SetCondition(60);
    rec_.SystemsTick();
    EXPECT_EQ(rec_.CargoHazardTimer, 0);
    EXPECT_FALSE(rec_.HasCheck(445, 0, 0));
}

// Without item 92 the set is incomplete: the two warnings come once in thirty steps, the timer
// never starts and the deck stays clear. Report 447 is missing too.
TEST_F(Upkeep, TwoHazardousItemsWarnButNeverExplode) {
    crew(1)->AssignDuty(DUTY_NONE);
    sys(21).SetCondition(40);
    rec_.Stock[85] = 1;
    rec_.Stock[94] = 1;
    for (int minute = 0; minute < 30; ++minute) rec_.SystemsTick();
    EXPECT_EQ(reports(), (std::vector<Report>{{7, 445, 0}, {7, 446, 0}}));
    EXPECT_EQ(rec_.CargoHazardTimer, 0);
    EXPECT_EQ(rec_.Stock[85], 1);
    EXPECT_FALSE(rec_.IsDeckContaminated(1));
}

// ---------------------------------------------------------------- cloning

class Cloning : public Ship {
protected:
    // An index into PowerLevel, so the level lists in these tests set the module through their
    // fourth value, or leave it at 0 when they are shorter.
    static constexpr int kClonePosition = 3;  // "cloning module" in the fixture's POWER list
    void SetUp() override {
        Ship::SetUp();
        medic_ = crew(6);
        // Every cloning test starts with the medical officer dead; a test that needs one on
        // station must call Init(6) first.
        medic_->Die();
    }
    CrewMember* medic_ = nullptr;
};

TEST_F(Cloning, TheMedicalOfficerIsClonedWithTheModuleSwitchedOn) {
    // The three levels sum to 19, and the module's 10 brings them to 29. The medical officer's
    // clone is started by the step itself, without the event that the pilot needs in the other
    // tests.
    rec_.PowerLevel = {10, 5, 4};  // 19 of 100 used: room for the module's minimum of 10
    rec_.CloningTick();
    EXPECT_EQ(rec_.PowerLevel[kClonePosition], 10) << "switched on at its minimum";
    EXPECT_TRUE(medic_->GetFlags() & CREW_CLONING);
    EXPECT_EQ(medic_->GetDuty(), DUTY_MEDIBAY);

    // Growing: 15 points every second minute from 0; the finished clone wakes in the medibay.
    int minutes = 0;
    // Growth needs seven gains of 15, since six give only 90 and seven give 105. At two minutes
    // each that is 14 steps, one of which ran before this loop, leaving 13. The limit of 40 stops
    // the loop if the clone never wakes.
    while (!(medic_->GetFlags() & CREW_PRESENT) && minutes < 40) {
        rec_.CloningTick();
        ++minutes;
    }
    EXPECT_EQ(minutes, 13) << "fourteen minutes of growth with the first step's";
    EXPECT_EQ(medic_->GetCompartmentId(), 17);
    EXPECT_TRUE(reports().empty()) << "the medical officer was not on station to report";
}

TEST_F(Cloning, WithoutPowerTheCloneStartsSuspendedAndResumesLater) {
    rec_.PowerLevel = {30, 30, 10, 0, 20};  // 90 of 100 used: the minimum of 10 does not fit
    // The levels already sum to 90, so the minimum of 10 would make 100, more than the 95 the
    // reactor gives. The module stays off, and the clone is started but marked suspended.
    rec_.NuclearReactorOutput = 95;
    rec_.CloningTick();
    EXPECT_EQ(rec_.PowerLevel[kClonePosition], 0);
    EXPECT_TRUE(medic_->GetFlags() & CREW_CLONE_SUSPENDED);
    EXPECT_FALSE(medic_->GetFlags() & CREW_CLONING);

    // Another member's clone is suspended with the module below 10, with the medical officer's
    // report only while one is on station.
    CrewMember* pilot = crew(9);
    pilot->Die();
    // Event 2 starts the pilot's clone, which the next step suspends because the module is still
    // at 0.
    pilot->OnEvent(2);
    rec_.CloningTick();
    EXPECT_TRUE(pilot->GetFlags() & CREW_CLONE_SUSPENDED);
    EXPECT_TRUE(reports().empty());

    // Raising the module to its minimum is enough for one step to resume both clones.
    rec_.PowerLevel[kClonePosition] = 10;
    rec_.CloningTick();
    EXPECT_TRUE(pilot->GetFlags() & CREW_CLONING) << "resumed";
    EXPECT_TRUE(medic_->GetFlags() & CREW_CLONING);
}

TEST_F(Cloning, SuspensionIsReportedByAMedicalOfficerOnStation) {
    // Brings the officer back from the death in SetUp, so that there is someone on station both to
    // stand in for the computer and to report.
    medic_->Init(6);
    medic_->AssignDuty(DUTY_ON_STATION);
    CrewMember* pilot = crew(9);
    pilot->Die();
    pilot->OnEvent(2);
    rec_.PowerLevel[kClonePosition] = 10;
    sys(3).SetCondition(10);  // the main computer lost: no cloning without it and its officer off station
    rec_.CloningTick();
    EXPECT_TRUE(pilot->GetFlags() & CREW_CLONING) << "the officer on station keeps it growing";
    // Below the minimum of 10 the officer's presence no longer helps: the clone is suspended, and
    // this time the officer reports it as 335.
    rec_.PowerLevel[kClonePosition] = 5;
    rec_.CloningTick();
    EXPECT_TRUE(pilot->GetFlags() & CREW_CLONE_SUSPENDED);
    EXPECT_EQ(reports(), (std::vector<Report>{{6, 335, 0}}));
}

// Each half leaves a single cause: first the module, system 23, is lost with the computer sound,
// then the computer is lost with the module repaired. The level is held at 10 so that power is not
// the reason. Comparing all the flags with CREW_DEAD also rules out a clone that was started and
// suspended.
TEST_F(Cloning, NoCloneWithoutTheMainComputerOrTheModule) {
    sys(23).SetCondition(10);
    rec_.PowerLevel[kClonePosition] = 10;
    rec_.CloningTick();
    EXPECT_EQ(medic_->GetFlags(), CREW_DEAD);
    sys(23).SetCondition(100);
    sys(3).SetCondition(0);
    rec_.CloningTick();
    EXPECT_EQ(medic_->GetFlags(), CREW_DEAD);
}

}  // namespace
