// The player's minute tick aboard the small test carrier: five phases to a minute, whole minutes
// from any phase, the daily date header, what the arcade combat mode freezes, the self-repair kit,
// the marines' readiness report, deck crews released, the ship's loss and a saved minute.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/bytes.h"
#include "player/compartment.h"
#include "player/crew_classes.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "player/player_file.h"
#include "player/setup_paths.h"
#include "support/support.h"
#include "ship_fixture.h"

namespace {

class Tick : public shipfix::Ship {
protected:
    void SetUp() override {
        Ship::SetUp();
        rec_.PowerLevel[static_cast<size_t>(rec_.PowerPosition(2))] = 5;  // auxiliary life support
        keep_phase_ = TickPhase;
        TickPhase = 0;
        rec_.DateHeaderCountdown = 30000;  // no career log unless a test wants one
    }
    void TearDown() override {
        TickPhase = keep_phase_;
        Ship::TearDown();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) rec_.Tick();
    }
    int16_t keep_phase_ = 0;
};

TEST_F(Tick, FiveTicksMakeAMinuteAndWholeMinutesFinishTheOneBegun) {
    const int32_t clock = rec_.GameClock, elapsed = rec_.MinutesElapsed;
    ticks(5);
    EXPECT_EQ(rec_.GameClock, clock + 1);
    EXPECT_EQ(rec_.MinutesElapsed, elapsed + 1);
    EXPECT_EQ(TickPhase, 0);

    // From each phase: the minute begun is completed (its clock step already ran unless the phase
    // is 0), then whole minutes; the pay countdown counts phase 3 once per minute.
    struct Case {
        int phase;
        unsigned count;
        int clock, pay;
    };
    const Case cases[] = {{0, 0, 0, 0}, {0, 3, 3, 3}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1},
                          {4, 0, 0, 0}, {4, 2, 2, 2}, {2, 1, 1, 2}, {1, 4, 4, 5}};
    for (const Case& c : cases) {
        TickPhase = 0;
        ticks(c.phase);
        const int32_t before = rec_.GameClock;
        const int16_t pay = rec_.PayCountdown;
        rec_.AdvanceMinutes(c.count);
        EXPECT_EQ(TickPhase, 0) << c.phase << "+" << c.count;
        EXPECT_EQ(rec_.GameClock - before, c.clock) << c.phase << "+" << c.count;
        EXPECT_EQ(rec_.PayCountdown - pay, c.pay) << c.phase << "+" << c.count;
        EXPECT_EQ(rec_.GameClock - rec_.MinutesElapsed, clock - elapsed) << "the two clocks move together";
    }
}

TEST_F(Tick, TheTimeStepTicksOnlyForACareerAndReportsTheShipsLoss) {
    EXPECT_EQ(rec_.TimeStep(16), 0);
    EXPECT_EQ(TickPhase, 1);
    EXPECT_EQ(rec_.TimeStepsRun, 16);
    rec_.AdvanceMinutes(0);

    // A reactor core lost while the reactor still gives power loses the ship: 5, once the
    // phase-0 tick ran.
    rec_.NuclearReactorOutput = 100;
    sys(54).SetCondition(10);
    EXPECT_EQ(rec_.Tick(), 5);
    EXPECT_EQ(rec_.Tick(), 0) << "other phases speak only of the ship's loss";
    EXPECT_EQ(rec_.TimeStep(4), 5) << "phases 2, 3, 4 and 0";
    rec_.AdvanceMinutes(0);

    // A record no career was set up in asks for time but nothing ticks.
    PlayerRecord blank;
    gamer = &blank;
    EXPECT_EQ(blank.TimeStep(12), 0);
    EXPECT_EQ(blank.TimeStepsRun, 12);
    EXPECT_EQ(blank.GameClock, 0);
    EXPECT_EQ(TickPhase, 0);
}

TEST_F(Tick, OneDateHeaderWhenTheCountdownRunsOut) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    testsupport::write_file(dir / "KVLSETUP.INI", std::string("[setup]\nhome=.\\\ncdrom=D\n"));
    ASSERT_EQ(setup_paths_load(), 0);
    std::filesystem::create_directories(dir / "save");
    auto headers = [&] {
        const std::string log = testsupport::read_file(dir / "save/player.log");
        int n = 0;
        for (size_t at = 0; (at = log.find('[', at)) != std::string::npos; ++at) ++n;
        return n;
    };
    rec_.DateHeaderCountdown = 2;
    ticks(5);
    EXPECT_EQ(headers(), 0);
    EXPECT_EQ(rec_.DateHeaderCountdown, 1);
    ticks(1);
    EXPECT_EQ(headers(), 1);
    EXPECT_EQ(rec_.DateHeaderCountdown, 1440);
    ticks(4 + 5 * 3);
    EXPECT_EQ(headers(), 1);
    EXPECT_EQ(rec_.DateHeaderCountdown, 1437);
    setup_paths_free();
}

TEST_F(Tick, ArcadeCombatFreezesTheCrewAndCareerButNotTheClockSystemsOrReserves) {
    for (const bool arcade : {false, true}) {
        SCOPED_TRACE(arcade ? "arcade" : "career");
        rec_.SetupNewPlayer(0);
        rec_.DateHeaderCountdown = 30000;
        TickPhase = 0;
        rec_.GameType = arcade ? 2 : 0;
        rec_.ArcadeMode = 0;
        rec_.Experience = 60000;
        rec_.Rank = 0;
        rec_.PayCountdown = 0;
        // A member healing from treatment, a member and a reserve engineer far from their targets.
        CrewMember* patient = crew(57);
        patient->Condition = 50;
        patient->SetRecovery(50);
        CrewMember* walker = crew(20);
        rec_.PlaceCrewIn(20, 52);
        walker->SetDuty(DUTY_SEARCHING, 3);
        CrewMember* reserve = rec_.Crew[40].get();
        reserve->PlaceIn(room(52));
        reserve->SetTarget(3);
        // A repair without workers, a damaged system and the self-repair kit.
        sys(20).Damage(50);
        sys(20).SetStatus(SYSTEM_UNDER_REPAIR);
        rec_.Stock[384] = 1;
        sys(21).Damage(30);
        const int32_t clock = rec_.GameClock;
        rec_.AdvanceMinutes(60);

        EXPECT_EQ(rec_.GameClock, clock + 60);
        if (arcade) {
            EXPECT_EQ(sys(20).Status(), SYSTEM_SUSPENDED) << "the systems step runs";
        }
        EXPECT_NE(reserve->GetCompartmentId(), 52) << "the reserve engineers walk";
        EXPECT_EQ(patient->GetCondition() > 50, !arcade) << "duties";
        EXPECT_EQ(walker->GetCompartmentId() != 52, !arcade) << "the crew's walk";
        EXPECT_EQ(rec_.PayCountdown, arcade ? 0 : 60) << "pay";
        EXPECT_EQ(rec_.Rank, arcade ? 0 : 2) << "rank";
        EXPECT_EQ(sys(21).Condition() == 100, !arcade) << "self-repair";
    }
    // Evacuation moves the crew in the arcade mode too.
    rec_.ShipCondition = SHIP_EVACUATE;
    CrewMember* walker = crew(20);
    rec_.PlaceCrewIn(20, 52);
    walker->SetTarget(3);
    ticks(10);
    EXPECT_NE(walker->GetCompartmentId(), 52);
}

TEST_F(Tick, SelfRepairOnlyWithTheKitInStockAndTheSystemStaysBound) {
    sys(21).Damage(60);
    Compartment* where = sys(21).GetCompartment();
    ASSERT_NE(where, nullptr);
    rec_.Stock[384] = 0;
    rec_.AdvanceMinutes(300);
    EXPECT_EQ(sys(21).Condition(), 40) << "never without item 384";

    rec_.Stock[384] = 2;
    sys(5).Damage(20);
    for (int minute = 0; minute < 300 && (sys(21).Condition() < 100 || sys(5).Condition() < 100); ++minute)
        rec_.AdvanceMinutes(1);
    EXPECT_EQ(sys(21).Condition(), 100);
    EXPECT_EQ(sys(21).Status(), SYSTEM_OPERATIONAL);
    EXPECT_EQ(sys(21).GetCompartment(), where);
    EXPECT_EQ(sys(21).GetCompartmentId(), where->GetId());
    EXPECT_EQ(sys(5).Condition(), 100);
    EXPECT_EQ(sys(5).PowerLink, &rec_.PowerLevel[static_cast<size_t>(rec_.PowerPosition(2))])
        << "aux life support keeps its power link";
    EXPECT_EQ(rec_.Stock[384], 2) << "the kit is not used up";
}

// A marine who gets ready during its duty routine.
class ReadyingMarine : public MarineA {
public:
    void DutyTick() override { SetFlag(CREW_READY); }
};

TEST_F(Tick, MarinesBecomingReadyAreReportedByTheCombatOfficerOnStation) {
    for (const bool on_station : {true, false}) {
        rec_.Commands->Clear();
        TickPhase = 1;
        if (Compartment* c = crew(77)->GetCompartment()) c->RemoveCrew(crew(77));
        rec_.Crew[87] = std::make_unique<ReadyingMarine>();  // CrewIndex 77
        rec_.Crew[87]->Init(77);
        crew(5)->AssignDuty(on_station ? DUTY_ON_STATION : DUTY_NONE);
        crew(5)->Fatigue = 1;  // not fit enough to go back to station by itself
        rec_.Tick();
        EXPECT_EQ(rec_.MarinesReadyDelta, -1);
        const bool reported = !reports().empty() && reports().back() == shipfix::Report{5, 308, 0};
        EXPECT_EQ(reported, on_station);
        TickPhase = 1;
        rec_.Tick();
        EXPECT_EQ(rec_.MarinesReadyDelta, 0) << "already ready: nothing new";
    }
}

TEST_F(Tick, DeckCrewsGoWhenTheirDeckIsClean) {
    rec_.ContaminateDeck(1);
    rec_.SetEngineersOnSystem(739, 2);
    rec_.DeckCleanupPending[1] = 1;
    rec_.DeckCleanupPending[2] = 1;
    rec_.ReleaseDeckCrews();
    EXPECT_EQ(rec_.CountEngineersOnSystem(739), 2) << "deck 2 is still contaminated";
    EXPECT_EQ(rec_.DeckCleanupPending[1], 1);
    EXPECT_EQ(rec_.DeckCleanupPending[2], 0) << "a clean deck's cleanup ends";
    rec_.DecontaminateDeck(1);
    rec_.ReleaseDeckCrews();
    EXPECT_EQ(rec_.CountEngineersOnSystem(739), 0);
    EXPECT_EQ(rec_.DeckCleanupPending[1], 0);
}

// A career at the ends of its counters (the largest values a player file may hold) ticks on
// without an overflow: the clock stays at its last minute, the minutes flown and the finances
// stay at their largest, and the done times of the readying and the repairs stay on the calendar.
TEST_F(Tick, CountersAtTheirLargestHoldWithoutOverflow) {
    rec_.GameClock = kLastGameMinute;
    rec_.MinutesElapsed = INT32_MAX;
    rec_.PayCountdown = PlayerRecord::kPayMinutes - 1;
    rec_.Caste = 0;
    rec_.Experience = INT32_MAX;
    rec_.Salary = INT32_MAX;
    rec_.Finances = INT64_MAX - 5;
    ticks(5 * 3);
    EXPECT_EQ(rec_.GameClock, kLastGameMinute);
    EXPECT_EQ(rec_.MinutesElapsed, INT32_MAX);
    EXPECT_EQ(rec_.Finances, INT64_MAX) << "the pay fills the finances up to their largest";
    rec_.PayCountdown = PlayerRecord::kPayMinutes - 1;
    rec_.PayTick();
    EXPECT_EQ(rec_.Finances, INT64_MAX);

    // Done times: a clock at its last minute plus the work left is held there.
    EXPECT_EQ(game_minute_after(kLastGameMinute, INT32_MAX), kLastGameMinute);
    EXPECT_EQ(game_minute_after(100, 20), 120);
    EXPECT_EQ(game_minute_after(5, -10), 0);
    sys(12).WorkLeft = INT16_MAX;
    rec_.AddEngineers(12, 1);
    EXPECT_EQ(rec_.GetRepairDoneTime(12), kLastGameMinute);
}

TEST_F(Tick, SavingCompletesTheMinuteBegun) {
    ticks(3);
    const int16_t pay = rec_.PayCountdown;
    const int32_t clock = rec_.GameClock;
    plat::ByteWriter out;
    rec_.WriteBody(out);
    EXPECT_EQ(TickPhase, 0);
    EXPECT_EQ(rec_.PayCountdown, pay + 1) << "phases 3 and 4 ran";
    EXPECT_EQ(rec_.GameClock, clock);
}

}  // namespace
