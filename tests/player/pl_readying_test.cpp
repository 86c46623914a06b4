// Readying the fighters of the ship fixture's carrier: readying time with one and two readiers,
// charging from the charge units, the offline fighters, the flight engineers' rota, the ready-time
// estimate and rearming from stock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player.h"
#include "ship_fixture.h"

namespace {

using shipfix::kChief;
using shipfix::kCombat;
using shipfix::kTactical;
// Crew index of the first flight engineer; the tests address twenty of them, 37 to 56, as this
// plus j.
constexpr int kFirstFlteng = 37;
// Index into Stock of the units that charging a fighter's reactor uses up.
constexpr int kChargeUnits = 71;

// Fixture for working on the carrier's fighters one minute at a time. Fighters and flight
// engineers are both numbered from 0 here, so fc(0) is the fighter that the comments call fighter
// 1.
class Readying : public shipfix::Ship {
protected:
    void SetUp() override {
        Ship::SetUp();
        // Plenty for the tests that are not about stock; a test of shortage sets its own amount.
        rec_.Stock[kChargeUnits] = 500;
    }
    FlightCraftRecord& fc(int f) { return rec_.FlightCraft[static_cast<size_t>(f)]; }
    // Fighter f readying by hand: the chief engineer away (no rota) and the given readiers.
    void ready_by_hand(int f, std::vector<int> readiers) {
        rec_.SetCrewDuty(kChief, DUTY_NONE);
        // The duty code itself carries the fighter: DUTY_FC_READYING + f. The duties must be set
        // before StartReadying, which sends a fighter without a readier straight to OFFLINE.
        for (int j : readiers) rec_.SetCrewDuty(kFirstFlteng + j, DUTY_FC_READYING + f);
        rec_.StartReadying(f);
    }
    // Minutes of the fighter's step until it leaves READYING (at most limit).
    int minutes_to_ready(int f, int limit = 100) {
        int minutes = 0;
        // The loop also ends when the fighter goes offline or the limit is reached, so a caller
        // that cares must check the status as well as the minutes.
        while (fc(f).Status == CRAFT_READYING && minutes < limit) {
            rec_.FlightCraftTick(f, 1);
            ++minutes;
        }
        return minutes;
    }
    void tire(int j, int fatigue) { crew(kFirstFlteng + j)->Fatigue = static_cast<int8_t>(fatigue); }
    int count_duty(int duty) {
        int n = 0;
        for (int j = 0; j < 20; ++j) n += crew(kFirstFlteng + j)->GetDuty() == duty;
        return n;
    }
};

// The work is 15 whatever the number of readiers, and each readier takes off one a minute. Two of
// them need 15 / 2 rounded up, 8 minutes.
TEST_F(Readying, TimeWithOneAndTwoReadiers) {
    const std::pair<std::vector<int>, int> cases[] = {{{0}, 15}, {{0, 1}, 8}};
    for (const auto& [readiers, minutes] : cases) {
        SCOPED_TRACE(readiers.size());
        // The second round reuses the fighter the first one left READY, so it is put back to a
        // state from which it has to be readied.
        fc(1).Status = CRAFT_DEPLOYED;
        ready_by_hand(1, readiers);
        ASSERT_EQ(fc(1).Status, CRAFT_READYING);
        EXPECT_EQ(fc(1).ReadyTimeLeft, 15);
        EXPECT_EQ(minutes_to_ready(1), minutes);
        EXPECT_EQ(fc(1).Status, CRAFT_READY);
        EXPECT_EQ(rec_.FindFcReadier(1, 0), 255) << "the readiers go back on station";
        EXPECT_EQ(crew(kFirstFlteng)->GetDuty(), DUTY_ON_STATION);
    }
}

// With the combat officer on duty the time is exactly 15. Without him the test only bounds it, 25
// to 35, and starts the readying twenty times to sample that range.
TEST_F(Readying, WithoutTheCombatOfficerItTakesLonger) {
    rec_.SetCrewDuty(kCombat, DUTY_NONE);
    for (int i = 0; i < 20; ++i) {
        ready_by_hand(0, {0});
        EXPECT_GE(fc(0).ReadyTimeLeft, 25);
        EXPECT_LE(fc(0).ReadyTimeLeft, 35);
    }
}

// Each case has its own fighter and its own engineer, so no state left by one can decide the next.
// A system under repair leads to ENGINEERING, the other three causes to OFFLINE.
TEST_F(Readying, NoReadierOrABrokenFighterGoesOffline) {
    ready_by_hand(0, {});
    EXPECT_EQ(fc(0).Status, CRAFT_OFFLINE) << "nobody readies it";
    fc(1).Systems[15].SetCondition(10);
    ready_by_hand(1, {3});
    EXPECT_EQ(fc(1).Status, CRAFT_OFFLINE) << "the hull is destroyed";
    fc(2).Systems[4].SetStatus(SYSTEM_UNDER_REPAIR);
    ready_by_hand(2, {4});
    EXPECT_EQ(fc(2).Status, CRAFT_ENGINEERING);
    // A charge of 9 is too low to start readying, even with a readier assigned.
    fc(3).ReactorCharge = 9;
    ready_by_hand(3, {5});
    EXPECT_EQ(fc(3).Status, CRAFT_OFFLINE);
}

// The estimate is a time on the game clock, not a duration, and 0 means there is none to give. Two
// readiers give 15 / 2 cut to 7, while the ticks themselves take 8 minutes; a single readier gives
// 15.
TEST_F(Readying, ReadyTimeEstimate) {
    const int32_t clock = rec_.GameClock;
    fc(0).Status = CRAFT_READY;
    EXPECT_EQ(rec_.GetFcReadyTime(0), 0);
    ready_by_hand(0, {0, 1});
    EXPECT_EQ(rec_.GetFcReadyTime(0), clock + 7);
    TickPhase = 2;
    EXPECT_EQ(rec_.GetFcReadyTime(0), clock + 6) << "the minute counted before its craft step";
    TickPhase = 3;
    EXPECT_EQ(rec_.GetFcReadyTime(0), clock + 7);
    // Back to the phase of the first estimate, so that only the number of readiers changes from
    // here on.
    TickPhase = 0;
    rec_.SetCrewDuty(kFirstFlteng, DUTY_ON_STATION);
    EXPECT_EQ(rec_.GetFcReadyTime(0), clock + 15);
    rec_.SetCrewDuty(kFirstFlteng + 1, DUTY_ON_STATION);
    EXPECT_EQ(rec_.GetFcReadyTime(0), 0);
    fc(0).Status = CRAFT_ENGINEERING;
    EXPECT_EQ(rec_.GetFcReadyTime(0), 0) << "no repair under way";
}

// Charging moves units from stock to reactor one for one, up to the reactor's condition: 95 to 100
// takes 5 of the 500. The four ticks use up 8 of the 15 minutes of work, so the fighter is still
// READYING at the end.
TEST_F(Readying, ChargingPerMinuteAndTheDropToADamagedReactor) {
    ready_by_hand(0, {0, 1});
    fc(0).ReactorCharge = 95;
    rec_.FlightCraftTick(0, 1);
    EXPECT_EQ(fc(0).ReactorCharge, 100);
    EXPECT_EQ(rec_.Stock[kChargeUnits], 495);

    // At condition 70 the reactor holds no more than 70. The surplus 30 is lost and does not
    // return to stock.
    fc(0).Systems[6].SetCondition(70);
    rec_.FlightCraftTick(0, 1);
    EXPECT_EQ(fc(0).ReactorCharge, 70);
    EXPECT_EQ(rec_.Stock[kChargeUnits], 495);

    fc(0).Systems[6].SetCondition(100);
    fc(0).ReactorCharge = 20;
    rec_.Stock[kChargeUnits] = 4;
    rec_.FlightCraftTick(0, 1);
    EXPECT_EQ(fc(0).ReactorCharge, 24) << "the last units go in";
    EXPECT_EQ(rec_.Stock[kChargeUnits], 0);
    rec_.FlightCraftTick(0, 1);
    EXPECT_EQ(fc(0).ReactorCharge, 24) << "nothing left to charge with";
}

TEST_F(Readying, ChargingKeepsTheFighterReadyingUntilFull) {
    ready_by_hand(1, {0, 1});
    // Set after StartReadying, so the low charge affects only the ticks. The fighter needs both
    // its work done and a full reactor to become READY.
    fc(1).ReactorCharge = 12;
    // Eight minutes of work, but 88 units of charge take nine minutes and the tenth finds it full.
    EXPECT_EQ(minutes_to_ready(1), 10);
    EXPECT_EQ(fc(1).ReactorCharge, 100);
    EXPECT_EQ(fc(1).Status, CRAFT_READY);
}

// Fighter index 6 lies beyond the four of the class. It has a readier and just one minute of work
// left, so the charge of 8 is what takes it offline, and without a charger it can never climb
// back.
TEST_F(Readying, AFighterWithoutAChargerStaysOffline) {
    fc(6).Status = CRAFT_READYING;
    fc(6).ReadyTimeLeft = 1;
    fc(6).ReactorCharge = 8;
    rec_.SetCrewDuty(kFirstFlteng + 2, DUTY_FC_READYING + 6);
    rec_.FlightCraftTick(6, 1);
    EXPECT_EQ(fc(6).Status, CRAFT_OFFLINE);
    EXPECT_EQ(fc(6).ReactorCharge, 8);
    for (int i = 0; i < 5; ++i) rec_.FlightCraftTick(6, 1);
    EXPECT_EQ(fc(6).Status, CRAFT_OFFLINE);

    // Fighter 1 goes offline alike but its charger brings it back.
    fc(0).Status = CRAFT_OFFLINE;
    fc(0).ReactorCharge = 50;
    rec_.FlightCraftTick(0, 1);
    EXPECT_EQ(fc(0).Status, CRAFT_READYING);
    fc(0).Status = CRAFT_OFFLINE;
    // System 32 is the charger of fighter index 0.
    sys(32).SetCondition(5);
    rec_.FlightCraftTick(0, 1);
    EXPECT_EQ(fc(0).Status, CRAFT_OFFLINE) << "not with its charger destroyed";
}

TEST_F(Readying, EngineeringWaitsForTheRepairs) {
    SystemRecord& engine = fc(2).Systems[7];
    engine.SetStatus(SYSTEM_UNDER_REPAIR);
    // A system engineer's duty is the index of the system being repaired, which is how the tick
    // finds out whether anyone works on it.
    rec_.SetCrewDuty(17, engine.GetIndex());  // a system engineer on it
    fc(2).Status = CRAFT_ENGINEERING;
    rec_.FlightCraftTick(2, 1);
    EXPECT_EQ(fc(2).Status, CRAFT_ENGINEERING);
    EXPECT_EQ(engine.Status(), SYSTEM_UNDER_REPAIR);
    rec_.SetCrewDuty(17, DUTY_ON_STATION);
    // One tick does both steps: it suspends the abandoned repair and then, with no repair under
    // way, moves the fighter on to READYING.
    rec_.FlightCraftTick(2, 1);
    EXPECT_EQ(engine.Status(), SYSTEM_SUSPENDED) << "nobody works on it";
    EXPECT_EQ(fc(2).Status, CRAFT_READYING) << "the chief engineer's rota readies it";
}

TEST_F(Readying, RotaSendsFitEngineersAndRestsTiredOnes) {
    fc(1).Status = CRAFT_READYING;
    rec_.ManageFlightEngineers();
    EXPECT_NE(rec_.FindFcReadier(1, 1), 255);
    // FindFcReadier returns a crew index, not an engineer number, hence the subtraction before
    // tire. Its second argument picks the first or second readier, and 255 means there is none.
    const int first = rec_.FindFcReadier(1, 0);
    // A tired reader of a fighter beyond the class's four is relieved as well.
    tire(first - kFirstFlteng, 60);
    rec_.SetCrewDuty(kFirstFlteng + 19, DUTY_FC_READYING + 9);
    tire(19, 60);
    rec_.ManageFlightEngineers();
    // Relieved engineers go off duty to rest, not on station, where the rota could pick them again
    // at once.
    EXPECT_EQ(crew(first)->GetDuty(), DUTY_NONE);
    EXPECT_EQ(crew(kFirstFlteng + 19)->GetDuty(), DUTY_NONE);
    EXPECT_NE(rec_.FindFcReadier(1, 1), 255) << "replaced";
    EXPECT_NE(rec_.FindFcReadier(9, 0), 255) << "replaced";

    fc(1).Status = CRAFT_READY;
    rec_.ManageFlightEngineers();
    EXPECT_EQ(rec_.FindFcReadier(1, 0), 255) << "a ready fighter needs no readiers";
}

TEST_F(Readying, RotaWithEveryEngineerTired) {
    fc(0).Status = CRAFT_READYING;
    // The sum DUTY_FC_READYING + 0, so this engineer is already at work on fighter index 0 when
    // the rota runs.
    rec_.SetCrewDuty(kFirstFlteng, DUTY_FC_READYING);
    for (int j = 0; j < 20; ++j) tire(j, 50);
    // Without someone standing by beforehand, the zero expected after the rota would prove
    // nothing.
    ASSERT_GT(count_duty(DUTY_ON_STATION), 0);
    rec_.ManageFlightEngineers();
    EXPECT_EQ(count_duty(DUTY_ON_STATION), 0) << "nobody is left standing by";
    EXPECT_EQ(rec_.FindFcReadier(0, 0), kFirstFlteng) << "no fresh one to relieve it";
    // Twenty engineers less the one who stays with the fighter.
    EXPECT_EQ(count_duty(DUTY_NONE), 19);
}

// No fighter needs readying here, so the rota only fills the standby group, and stops at ten
// although all twenty are off duty.
TEST_F(Readying, RotaBringsRestedEngineersOnStationUpToTen) {
    for (int j = 0; j < 20; ++j) rec_.SetCrewDuty(kFirstFlteng + j, DUTY_NONE);
    rec_.ManageFlightEngineers();
    EXPECT_EQ(count_duty(DUTY_ON_STATION), 10);
    EXPECT_EQ(count_duty(DUTY_NONE), 10);
}

// Adds a known set of weapons to the readying fixture. Rearming first tries the item the mission
// row names, then another of the same family, and otherwise leaves the place empty, shown as 9999
// in the expected lists.
class Rearming : public Readying {
protected:
    void SetUp() override {
        Readying::SetUp();
        // Families by their first three letters: LAN 270 and 271, ARR 272 and 273, VIP 259 and 260.
        const std::pair<int, const char*> names[] = {
            {257, "SPARROW ROCKET"}, {258, "SPARTAN BOMB"}, {259, "VIPER MISSILE"}, {260, "VIPER II MISSILE"},
            {261, "MAULER TORPEDO"}, {262, "MAGPIE ROCKET"}, {268, "STORMCLOUD BOMB"}, {270, "LANCE MISSILE"},
            {271, "LANCE MK2 MISSILE"}, {272, "ARROW ROCKET"}, {273, "ARROW II ROCKET"},
        };
        for (auto [n, name] : names) data_tables().items[static_cast<size_t>(n)].name = name;
        // With every weapon at zero, a fighter can load only what its test puts in stock.
        for (int n = 257; n <= 285; ++n) rec_.Stock[static_cast<size_t>(n)] = 0;
        fc(0).WeaponSlot.fill(kEmptySlot);
        fc(0).Mission = 1;
        fc(0).Status = CRAFT_READY;
    }
    std::vector<int> slots(int f) { return {fc(f).WeaponSlot.begin(), fc(f).WeaponSlot.end()}; }
};

// Row 1 asks for four 270, four 272 and two 271. Of the 270 four go to their own places and one
// replaces the second 271, so 10 - 5 = 5 remain.
TEST_F(Rearming, EmptyPlacesTakeTheMissionRowFromStock) {
    rec_.Stock[270] = 10;
    rec_.Stock[271] = 1;
    rec_.Stock[272] = 10;
    rec_.RearmFlightCraft(0);
    EXPECT_EQ(slots(0), (std::vector<int>{270, 270, 270, 270, 272, 272, 272, 272, 271, 270}))
        << "the last place finds no 271 left and takes the first LAN item in stock";
    EXPECT_EQ(rec_.Stock[270], 5);
    EXPECT_EQ(rec_.Stock[271], 0);
    EXPECT_EQ(rec_.Stock[272], 6);
}

// Item 271 stands in for the four 270 and also fills its own two places: 20 - 6 = 14. The two 273
// run out after two of the four ARR places.
TEST_F(Rearming, AMissingItemFallsBackToItsFamily) {
    rec_.Stock[271] = 20;
    rec_.Stock[273] = 2;
    rec_.RearmFlightCraft(0);
    EXPECT_EQ(slots(0), (std::vector<int>{271, 271, 271, 271, 273, 273, 9999, 9999, 271, 271}));
    EXPECT_EQ(rec_.Stock[271], 14);
    EXPECT_EQ(rec_.Stock[273], 0);
}

TEST_F(Rearming, TheSeadMissionUsesRowThree) {
    fc(0).SetMission(6);
    EXPECT_EQ(fc(0).WeaponSlot[0], 264) << "setting the mission loads its own row";
    // Stocked after SetMission, so the counts start at 10 whatever that call did to them. The
    // final 13 and 12 then show three 264 and two 262 unloaded.
    for (int n : {270, 272, 268, 261, 264, 265, 263, 262}) rec_.Stock[static_cast<size_t>(n)] = 10;
    rec_.RearmFlightCraft(0);
    EXPECT_EQ(slots(0), (std::vector<int>{270, 270, 270, 270, 272, 272, 268, 268, 261, 261}));
    EXPECT_EQ(rec_.Stock[264], 13) << "the old loads went back";
    EXPECT_EQ(rec_.Stock[262], 12);
    EXPECT_EQ(rec_.Stock[270], 6);
}

// Unloading is decided place by place. Item 258 has no room in bay 2 and keeps its place, while
// the 270 goes back and is loaded anew: 10 + 1 - 5 = 6.
TEST_F(Rearming, ALoadThatCannotGoBackStays) {
    item(258, 2, 5);
    rec_.BayFree[2] = 0;
    fc(0).WeaponSlot[0] = 258;
    fc(0).WeaponSlot[1] = 270;
    rec_.Stock[270] = 10;
    rec_.RearmFlightCraft(0);
    EXPECT_EQ(fc(0).WeaponSlot[0], 258) << "the weapon bay is full";
    EXPECT_EQ(slots(0), (std::vector<int>{258, 270, 270, 270, 9999, 9999, 9999, 9999, 270, 270}));
    EXPECT_EQ(rec_.Stock[270], 6);
}

TEST_F(Rearming, NothingForManualDeployedOrUnassigned) {
    rec_.Stock[270] = 10;
    // The first entry spells out the pair type so that auto can deduce the list. The lambdas
    // capture nothing, which lets them convert to plain function pointers.
    const auto cases = {
        std::pair<void (*)(FlightCraftRecord&), const char*>{[](FlightCraftRecord& r) { r.LoadoutMode = LOADOUT_MANUAL; }, "manual"},
        {[](FlightCraftRecord& r) { r.Status = CRAFT_DEPLOYED; }, "deployed"},
        {[](FlightCraftRecord& r) { r.Mission = kMissionUnassigned; }, "unassigned"},
    };
    for (auto [change, what] : cases) {
        FlightCraftRecord& r = fc(0);
        // Everything is reset to a state that would be rearmed, so the one change applied next is
        // the sole reason for the empty places.
        r.LoadoutMode = LOADOUT_AUTO;
        r.Status = CRAFT_READY;
        r.Mission = 1;
        change(r);
        rec_.RearmFlightCraft(0);
        EXPECT_EQ(r.WeaponSlot[0], kEmptySlot) << what;
    }
    EXPECT_EQ(rec_.Stock[270], 10);
}

// Here the test never calls RearmFlightCraft; the tick that makes the fighter READY does the
// loading, provided the tactical officer is on duty.
TEST_F(Rearming, AFighterThatBecomesReadyIsRearmed) {
    rec_.Stock[270] = 10;
    ready_by_hand(0, {0, 1});
    EXPECT_EQ(minutes_to_ready(0), 8);
    EXPECT_EQ(fc(0).WeaponSlot[0], 270);
    rec_.SetCrewDuty(kTactical, DUTY_NONE);
    // SetUp prepares only fighter index 0, so this one needs its empty places and mission set
    // here.
    fc(1).WeaponSlot.fill(kEmptySlot);
    fc(1).Mission = 1;
    ready_by_hand(1, {2});
    minutes_to_ready(1);
    EXPECT_EQ(fc(1).Status, CRAFT_READY);
    EXPECT_EQ(fc(1).WeaponSlot[0], kEmptySlot) << "the tactical officer is away";
}

}  // namespace
