// Repair plans by mode, the engineers and repair units put on a system, the done time, and the
// hits on the own ship's systems with what each breaks besides itself.
#include <gtest/gtest.h>

#include "player/crew_member.h"
#include "player/pl_fatal.h"
#include "ship_fixture.h"

namespace {

using shipfix::Ship;

constexpr int kSystem = 12;  // "TACTICAL COMPUTER"

// Fixture for the repair tests: SetUp() lays four known rows over the ship that Ship prepares, and
// damaged() puts a system's record into a given state. ConsumeRepairParts() then reads the stock
// and writes target, work and status into that same record.
class Repair : public Ship {
protected:
    void SetUp() override {
        Ship::SetUp();
        // Main component 150, four parts, ten hours from 0 to 100.
        row(kSystem, {150, 20, 21, 22, 23}, 10);
        // Rows 13 and 14 have no fixed main item to take from stock: 999 yields none, and 991 is
        // an exchangeable kind whose item follows from LoadoutChoice[1].
        row(13, {999, 20}, 10);
        row(14, {991, 20}, 10);
        row(kFighterFirstRow + 3, {150, 20}, 10);
    }
    // Returns a reference to the ship's own record, so a test sees what later rec_ calls write.
    // The parts fill PartsNeeded from index 0, the main component; a shorter list leaves the later
    // counts as they were. WorkLeft is not touched either, which is why tests that plan a system
    // twice clear it between the plans.
    SystemRecord& damaged(int s, int condition, std::initializer_list<uint8_t> parts, int mode) {
        SystemRecord& r = sys(s);
        r.SetCondition(condition);
        r.UpdateStatus();
        size_t k = 0;
        for (uint8_t p : parts) r.PartsNeeded[k++] = p;
        r.SetRepairMode(mode);
        return r;
    }
    int stock(int item) { return rec_.Stock[static_cast<size_t>(item)]; }
    void stock(int item, int n) { rec_.Stock[static_cast<size_t>(item)] = static_cast<uint16_t>(n); }
};

// PartsNeeded[k] goes with item k of the system's row, so indexes 1 to 4 ask for items 20 to 23.
// Items 20, 21 and 22 are in stock, 23 is not.
TEST_F(Repair, ModeOneTakesThePartsAtHandAndRepairsInProportion) {
    stock(20, 1), stock(21, 1), stock(22, 5), stock(23, 0);
    SystemRecord& r = damaged(kSystem, 40, {1, 1, 1, 1, 1}, 1);
    rec_.ConsumeRepairParts(kSystem, false);
    // Three of four found: 75 % of the missing 60, at 45 x 10 x 60 / 100 units; the chief engineer
    // is on station and engineering is sound, so no extra work.
    EXPECT_EQ(r.RepairTarget, 85);
    EXPECT_EQ(r.GetWorkLeft(), 270);
    EXPECT_EQ(r.Status(), SYSTEM_NOT_SCHEDULED);
    EXPECT_EQ(stock(20), 0);
    EXPECT_EQ(stock(22), 4);
    EXPECT_EQ(r.PartsNeeded[4], 1) << "the fourth part is still needed";
    EXPECT_EQ(r.PartsNeeded[1], 0);
    EXPECT_EQ(r.PartsNeeded[0], 1) << "the main component with it";

    stock(23, 1);
    // The 270 units of the first plan are cleared. The second plan needs one part and finds one,
    // so the target becomes 40 + 60 = 100.
    r.WorkLeft = 0;
    rec_.ConsumeRepairParts(kSystem, false);
    EXPECT_EQ(r.PartsNeeded[4], 0);
    EXPECT_EQ(r.PartsNeeded[0], 0) << "nothing missing any more";
    EXPECT_EQ(r.RepairTarget, 100);
}

// No stock is set here, so the case rests on the fixture starting without item 20. Two are needed
// and none is found: the target is 0, not the current 40, and the need is kept for a later try.
TEST_F(Repair, ModeOneWithNothingFoundPlansNothing) {
    SystemRecord& r = damaged(kSystem, 40, {1, 2, 0, 0, 0}, 1);
    rec_.ConsumeRepairParts(kSystem, false);
    EXPECT_EQ(r.GetWorkLeft(), 0);
    EXPECT_EQ(r.RepairTarget, 0);
    EXPECT_EQ(r.PartsNeeded[1], 2);
    EXPECT_EQ(r.Status(), SYSTEM_NOT_SCHEDULED) << "the status still becomes NOT SCHEDULED";
}

// With no part needed there is no share of found parts to work out, 0 of 0. The plan must treat
// this as complete and not as nothing found, which ends with target 0 in the test above.
TEST_F(Repair, ModeOneWithNoPartsNeededRepairsByWorkAlone) {
    // A unit with no parts of its own draws none when hit; nor does a later small hit on a system
    // whose needs are all met. The repair the screen offers then runs to 100 on work alone.
    row(15, {150}, 3);
    struct Case {
        const char* what;
        int system;
        int condition;
        // Missing points x hours x 60 / 100 in whole numbers: 2 x 3 x 60 / 100 = 3.6 gives 3, and
        // 60 x 10 x 60 / 100 gives 360.
        int work;
    } const cases[] = {
        {"a system that is one unit only", 15, 98, 2 * 3 * 60 / 100},
        {"a system whose parts are all at hand", kSystem, 40, 60 * 10 * 60 / 100},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < kItemCount; ++i) stock(i, 3);
        SystemRecord& r = damaged(c.system, c.condition, {0, 0, 0, 0, 0}, 1);
        r.WorkLeft = 0;
        rec_.ConsumeRepairParts(c.system, false);
        for (int i = 0; i < kItemCount; ++i) ASSERT_EQ(stock(i), 3) << c.what << ": item " << i;
        EXPECT_EQ(r.RepairTarget, 100) << c.what;
        EXPECT_EQ(r.GetWorkLeft(), c.work) << c.what;
        // The cap of 10000 lies far above the 360 units of work and turns a repair that does not
        // end into a failed check instead of a hang.
        int steps = 0;
        while (r.RepairStep() == 0 && steps < 10000) ++steps;
        EXPECT_EQ(r.Condition(), 100) << c.what << ": the work done raises it";
    }
}

// Mode two swaps the whole unit: one item 150 leaves the stock, the needs for the small parts
// lapse with it, and the work is 360 / 2 = 180.
TEST_F(Repair, ModeTwoReplacesTheMainComponent) {
    stock(150, 2);
    SystemRecord& r = damaged(kSystem, 40, {1, 1, 1, 0, 0}, 2);
    rec_.ConsumeRepairParts(kSystem, false);
    EXPECT_EQ(stock(150), 1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.PartsNeeded[static_cast<size_t>(k)], 0) << k;
    EXPECT_EQ(r.RepairTarget, 100);
    EXPECT_EQ(r.GetWorkLeft(), 60 * 10 * 60 / 100 / 2) << "a replacement takes half the time";

    // Without stock the count stays at 0; availability is the screen's matter.
    SystemRecord& again = damaged(kSystem, 40, {1}, 2);
    again.WorkLeft = 0;
    // With the count at 0 an unchecked decrement would wrap the 16-bit value round to 65535, and
    // the expectation below would show it.
    stock(150, 0);
    rec_.ConsumeRepairParts(kSystem, false);
    EXPECT_EQ(stock(150), 0);
}

TEST_F(Repair, ModeTwoWithoutAReplaceableComponentTakesNoStock) {
    struct Case {
        const char* what;
        int system;
        uint8_t choice;
    } const cases[] = {
        {"main component 999", 13, 0},
        {"an exchangeable kind whose chosen model is beyond its list", 14, 9},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < kItemCount; ++i) stock(i, 3);
        rec_.LoadoutChoice[1] = c.choice;
        SystemRecord& r = damaged(c.system, 30, {1, 1}, 2);
        r.WorkLeft = 0;
        rec_.ConsumeRepairParts(c.system, false);
        for (int i = 0; i < kItemCount; ++i) ASSERT_EQ(stock(i), 3) << c.what << ": item " << i;
        // Taking nothing from stock does not stop the plan: target and cleared needs come out as
        // for a normal replacement.
        EXPECT_EQ(r.RepairTarget, 100) << c.what;
        EXPECT_EQ(r.PartsNeeded[1], 0) << c.what;
    }
    // A chosen model within the list is taken.
    rec_.LoadoutChoice[1] = 3;  // kind 1, model 3: item 194
    damaged(14, 30, {1}, 2).WorkLeft = 0;
    rec_.ConsumeRepairParts(14, false);
    EXPECT_EQ(stock(194), 2);
}

// Mode three fits the model in ExchangeChoice in place of the one in LoadoutChoice[1]. The cases
// fix these rules: the old model returns to stock at condition 95 but not at 80, the new one is
// taken, and the condition falls to 50 unless it was lower already. A choice beyond the list moves
// no stock and keeps the fitted model, though condition, target and work are still set.
TEST_F(Repair, ModeThreeExchangesTheModelAndReturnsASoundOldOne) {
    struct Case {
        const char* what;
        int condition, choice;
        int old_stock, new_stock, loadout, target_condition;
    } const cases[] = {
        {"a sound system gives its old model back", 95, 2, 4, 2, 2, 50},
        {"a damaged one does not", 80, 2, 3, 2, 2, 50},
        {"a low condition stays", 30, 4, 3, 2, 4, 30},
        {"a model index beyond the list exchanges nothing", 95, 7, 3, 3, 0, 50},
    };
    for (const Case& c : cases) {
        for (int i : {232, 138, 193}) stock(i, 3);
        rec_.LoadoutChoice[1] = 0;  // item 232 fitted
        rec_.ExchangeChoice = c.choice;
        SystemRecord& r = damaged(14, c.condition, {1, 1}, 3);
        r.WorkLeft = 0;
        r.RepairTarget = 0;
        rec_.ConsumeRepairParts(14, false);
        const int fresh = c.choice == 2 ? 138 : 193;
        EXPECT_EQ(stock(232), c.old_stock) << c.what;
        EXPECT_EQ(stock(fresh), c.new_stock) << c.what;
        EXPECT_EQ(rec_.LoadoutChoice[1], c.loadout) << c.what;
        EXPECT_EQ(r.Condition(), c.target_condition) << c.what;
        EXPECT_EQ(r.RepairTarget, 100) << c.what;
        // The work starts from the condition after the exchange: from 50 it is 50 x 10 x 60 / 100
        // / 2 = 150, from 30 it is 210.
        EXPECT_EQ(r.GetWorkLeft(), (100 - c.target_condition) * 10 * 60 / 100 / 2) << c.what;
    }
    EXPECT_THROW(rec_.ConsumeRepairParts(14, true), GameExit) << "never on a base";
}

// The plain replacement costs 180 units. Engineering at 70 lacks 30 points, and 30 units come on
// top; the chief engineer without a duty adds a varying amount, checked as 5 to 25. So 215 to 235
// passes.
TEST_F(Repair, AnAbsentChiefEngineerAndADamagedEngineeringSectionAddWork) {
    sys(31).SetCondition(70);
    crew(1)->AssignDuty(DUTY_NONE);
    stock(150, 1);
    SystemRecord& r = damaged(kSystem, 40, {1}, 2);
    rec_.ConsumeRepairParts(kSystem, false);
    const int base = 60 * 10 * 60 / 100 / 2 + 30;
    EXPECT_GE(r.GetWorkLeft(), base + 5);
    EXPECT_LE(r.GetWorkLeft(), base + 25);
}

// Fighter systems are numbered in blocks of kFighterSystems, so this index is system 3 of fighter
// 2. Planning its repair changes the craft's status as well as the system's record.
TEST_F(Repair, ACraftSystemPutsTheCraftInEngineering) {
    const int index = kFirstFighterSystem + 2 * kFighterSystems + 3;
    stock(150, 1);
    damaged(index, 40, {1}, 2);
    rec_.ConsumeRepairParts(index, false);
    EXPECT_EQ(rec_.FlightCraft[2].Status, CRAFT_ENGINEERING);
    EXPECT_EQ(sys(index).RepairTarget, 100);
}

TEST_F(Repair, DamageDuringARepairPlansItAgainFromTheShip) {
    stock(150, 2);
    SystemRecord& r = damaged(kSystem, 40, {1}, 2);
    rec_.ConsumeRepairParts(kSystem, false);
    rec_.AddEngineers(kSystem, 1);
    r.Damage(10);
    EXPECT_EQ(r.ReplanPending, 1);
    while (r.GetWorkLeft() > 1) r.RepairStep();
    // The loop stops at one unit, so this step uses up the old plan. It answers 0 because the new
    // plan has put work back, and the engineer keeps the job.
    EXPECT_EQ(r.RepairStep(), 0) << "the worker stays";
    EXPECT_EQ(stock(150), 0) << "a second main component taken";
    EXPECT_GT(r.GetWorkLeft(), 0);
    EXPECT_EQ(rec_.CountEngineersOnSystem(kSystem), 1);
}

// ---------------------------------------------------------------- workers

TEST_F(Repair, EngineersAreTakenOnStationFirstAndReleasedFromTheTop) {
    // Slots 17 to 26 are on station and 27 to 36 off duty. A demand for 12 therefore takes the
    // first ten and then 27 and 28, while 29 stays idle.
    ASSERT_EQ(rec_.CountAvailableEngineers(), 20);  // ten on station, ten off duty
    rec_.GameClock = 777;
    rec_.SetEngineersOnSystem(kSystem, 12);
    EXPECT_EQ(rec_.CountEngineersOnSystem(kSystem), 12);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(crew(17 + k)->GetDuty(), kSystem) << "engineer slot " << k;
    EXPECT_EQ(crew(29)->GetDuty(), DUTY_NONE);
    EXPECT_EQ(sys(kSystem).WorkforceStamp, 777);
    EXPECT_EQ(rec_.CountAvailableEngineers(), 8);

    // The number is the new total, not a change: going from 12 to 9 releases slots 26, 27 and 28.
    // The last two were off duty before, yet they too end up on station.
    rec_.SetEngineersOnSystem(kSystem, 9);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(crew(17 + k)->GetDuty(), kSystem) << "engineer slot " << k;
    for (int k = 9; k < 12; ++k) EXPECT_EQ(crew(17 + k)->GetDuty(), DUTY_ON_STATION) << "released to its station: slot " << k;

    // A deck code has no record; the engineers still go.
    rec_.SetEngineersOnSystem(739, 2);
    EXPECT_EQ(rec_.CountEngineersOnSystem(739), 2);

    // Nobody dead or missing is put to work.
    for (int k = 0; k < 20; ++k)
        if (crew(17 + k)->GetDuty() != kSystem) crew(17 + k)->Die();
    // The loop killed the 11 engineers not on system 12, the two on 739 among them, so a demand
    // for 15 finds nobody to add.
    rec_.SetEngineersOnSystem(kSystem, 15);
    EXPECT_EQ(rec_.CountEngineersOnSystem(kSystem), 9);
}

// Repair units are counted apart from engineers on the same system. AddRepairUnits() takes a
// change, here +3 and -3, and moves the system's status with it.
TEST_F(Repair, RepairUnitsAreTheReserveEngineers) {
    EXPECT_EQ(rec_.CountAvailableRepairUnits(), 10);
    rec_.AddRepairUnits(kSystem, 3);
    EXPECT_EQ(rec_.CountRepairUnitsOnSystem(kSystem), 3);
    EXPECT_EQ(rec_.CountEngineersOnSystem(kSystem), 0);
    EXPECT_EQ(sys(kSystem).Status(), SYSTEM_UNDER_REPAIR);
    rec_.AddRepairUnits(kSystem, -3);
    EXPECT_EQ(rec_.CountAvailableRepairUnits(), 10);
    EXPECT_EQ(rec_.Crew[static_cast<size_t>(kCrewSystemEngineers + 20)]->GetDuty(), DUTY_NONE) << "idle without a duty";
    EXPECT_EQ(sys(kSystem).Status(), SYSTEM_SUSPENDED);
}

TEST_F(Repair, DoneTimeAndSuspensionFollowTheWorkforce) {
    SystemRecord& r = sys(kSystem);
    // The work is set by hand, so the sums are plain: 270 / 2 workers = 135 minutes after 5000,
    // and 270 / 3 = 90 once a repair unit joins. With nobody assigned the answer is 0.
    r.WorkLeft = 270;
    rec_.GameClock = 5000;
    EXPECT_EQ(rec_.GetRepairDoneTime(kSystem), 0) << "nobody on it";
    rec_.AddEngineers(kSystem, 2);
    EXPECT_EQ(rec_.GetRepairDoneTime(kSystem), 5135);
    EXPECT_EQ(r.Status(), SYSTEM_UNDER_REPAIR);
    rec_.AddRepairUnits(kSystem, 1);
    EXPECT_EQ(rec_.GetRepairDoneTime(kSystem), 5090);
    rec_.AddRepairUnits(kSystem, -1);
    EXPECT_EQ(r.Status(), SYSTEM_UNDER_REPAIR) << "engineers still work on it";
    rec_.AddEngineers(kSystem, -1);
    EXPECT_EQ(r.Status(), SYSTEM_UNDER_REPAIR);
    rec_.AddEngineers(kSystem, -1);
    EXPECT_EQ(r.Status(), SYSTEM_SUSPENDED) << "the last worker went";
    EXPECT_EQ(std::string(r.ScheduleText()), "SUSPENDED");
}

// The minute a repair ends its panel reads COMPLETED 100 % and the whole team is back on
// standby, those that worked before the last unit and one still on its way included; a repair
// its workers left keeps its progress, and a later hit ends the complete reading.
TEST_F(Repair, AFinishedRepairReadsCompleteAndSendsTheWholeTeamBackAtOnce) {
    // With no parts and three hours, 2 missing points x 3 x 60 / 100 give 3 units of work, as many
    // as there are engineers placed at the system.
    row(kSystem, {150}, 3);
    SystemRecord& r = damaged(kSystem, 98, {0}, 1);
    rec_.ConsumeRepairParts(kSystem, false);
    ASSERT_EQ(r.GetWorkLeft(), 3);
    rec_.AddEngineers(kSystem, 4);
    ASSERT_EQ(r.Status(), SYSTEM_UNDER_REPAIR);
    Compartment* at = r.GetCompartment();
    ASSERT_NE(at, nullptr);
    for (int k = 0; k < 3; ++k) crew(17 + k)->PlaceIn(at);
    Compartment* elsewhere = room(at->GetId() == shipfix::kBridge ? 0 : shipfix::kBridge);
    ASSERT_NE(elsewhere, at);
    crew(20)->PlaceIn(elsewhere);
    crew(20)->SetTarget(at->GetId());
    // The three engineers on the spot use up the three units. The fourth ticks when the job is
    // done and must be sent back without having arrived.
    for (int k = 0; k < 4; ++k) crew(17 + k)->DutyTick();
    EXPECT_EQ(r.Condition(), 100);
    EXPECT_EQ(rec_.CountEngineersOnSystem(kSystem), 0) << "nobody left on the finished job";
    for (int k = 0; k < 4; ++k) EXPECT_EQ(crew(17 + k)->GetDuty(), DUTY_ON_STATION) << "engineer slot " << k;
    EXPECT_EQ(rec_.CountAvailableEngineers(), 20);
    EXPECT_EQ(r.RepairProgress(), 100);
    EXPECT_EQ(std::string(r.ScheduleText()), "NOT SCHEDULED");
    r.Damage(10);
    EXPECT_EQ(r.RepairProgress(), 0) << "hit again: nothing complete";

    SystemRecord& half = damaged(13, 40, {0, 0}, 1);
    row(13, {999, 20}, 10);
    // Progress goes by condition: (60 - 40) / (80 - 40) = 50 %. With WorkLeft equal to WorkTotal,
    // a reading taken from the work would give 0.
    half.RepairStart = 40, half.RepairTarget = 80, half.WorkLeft = half.WorkTotal = 100;
    rec_.AddEngineers(13, 1);
    half.SetCondition(60);
    rec_.AddEngineers(13, -1);
    ASSERT_EQ(half.Status(), SYSTEM_SUSPENDED);
    EXPECT_EQ(half.RepairProgress(), 50) << "a suspended repair keeps what was done";
}

// ---------------------------------------------------------------- hits

using Damage = Ship;

TEST_F(Damage, ASystemAtZeroAndNumbersOutsideTheShipAreLeftAlone) {
    sys(1).SetCondition(0);
    CrewMember* officer = crew(2);
    rec_.PlaceCrewIn(2, 3);
    officer->Condition = 80;
    // This draw is compared with the first one after seed 4711, so the generator must stand at the
    // start of that seed here. A new random draw in the set-up or the lines above would break the
    // test without any change in the damage code.
    const int before = kvl::rand();
    kvl::srand(4711);
    rec_.DamageShipSystem(1, 90);
    EXPECT_EQ(kvl::rand(), before) << "no draw at all";
    EXPECT_EQ(officer->GetCondition(), 80);
    for (int s : {-1, 65, 200}) rec_.DamageShipSystem(s, 50);
    EXPECT_EQ(rec_.ShipCondition, SHIP_GREEN);
}

TEST_F(Damage, CrewInTheHitCompartmentAreWoundedOneInThree) {
    // The bridge (compartment 3) holds the commander's officers; replay the draws.
    std::vector<CrewMember*> inside;
    for (auto* n = room(3)->Crew.Head(); n; n = n->next) inside.push_back(n->entry);
    ASSERT_GE(inside.size(), 3u);
    std::vector<int> expected;
    kvl::srand(99);
    // One draw per person in list order: rand() * 3 / 32768 gives 0, 1 or 2, and 0 wounds. A draw
    // of 10000 gives 0, one of 20000 gives 1. Another draw before or between these in
    // DamageShipSystem() would shift the sequence and can fail the test.
    for (CrewMember* m : inside) expected.push_back(kvl::rand() * 3 / 32768 == 0 ? m->GetCondition() - 30 : m->GetCondition());
    kvl::srand(99);
    rec_.DamageShipSystem(1, 30);
    EXPECT_EQ(sys(1).Condition(), 70);
    for (size_t i = 0; i < inside.size(); ++i) EXPECT_EQ(inside[i]->GetCondition(), expected[i]) << i;
}

TEST_F(Damage, RadiationIsReleasedWhenAThresholdIsCrossed) {
    // Radiation comes out when a hit takes the system from its threshold or above to below it; a
    // system already below releases nothing more. System 54 shows it at 75: 80 to 70 and 75 to 74
    // release, 70 to 60 does not.
    struct Case {
        int system, from, amount, compartment;
        bool released;
    } const cases[] = {
        {54, 80, 10, 49, true},  {54, 70, 10, 49, false}, {54, 75, 1, 49, true},  {6, 65, 1, 5, true},
        {6, 64, 30, 5, false},   {20, 55, 10, 16, true},  {50, 70, 10, 49, true}, {51, 50, 1, 49, true},
        {52, 46, 2, 49, true},   {52, 44, 5, 49, false},  {12, 90, 80, 13, false},
    };
    for (const Case& c : cases) {
        for (auto* n = rec_.Compartments->Head(); n; n = n->next) n->entry->ClearStatus(COMP_RADIATION);
        sys(c.system).SetCondition(c.from);
        rec_.DamageShipSystem(c.system, c.amount);
        EXPECT_EQ(radiated(c.compartment), c.released) << "system " << c.system << " from " << c.from;
    }
    // The shield below 35 irradiates all of deck 3.
    sys(64).SetCondition(40);
    rec_.DamageShipSystem(64, 10);
    for (int id = 50; id <= 58; ++id) EXPECT_TRUE(radiated(id)) << id;
    EXPECT_EQ(rec_.ShipCondition, SHIP_RED);
}

// The loss hangs on the system being destroyed after a hit, not on the moment it becomes so: from
// 10 a hit of 1 empties the bay again, while at 0 the hit is ignored.
TEST_F(Damage, CargoBaysLoseTheirCategoryAndTheLossRepeats) {
    rec_.AdjustItemStock(5, 10);
    rec_.AdjustItemStock(7, 10);
    rec_.DamageShipSystem(21, 100);  // a certain hit, then the loss
    EXPECT_EQ(rec_.GetItemStock(5), 0);
    EXPECT_EQ(rec_.GetItemStock(7), 10) << "the other bay's cargo";
    EXPECT_EQ(rec_.BayFree[0], 2000) << "bay spaces recounted";
    rec_.AdjustItemStock(5, 4);
    rec_.DamageShipSystem(21, 1);
    EXPECT_EQ(rec_.GetItemStock(5), 4) << "a system at 0 is left alone";
    sys(21).SetCondition(10);
    rec_.DamageShipSystem(21, 1);  // destroyed but not at 0: the loss again
    EXPECT_EQ(rec_.GetItemStock(5), 0);
}

// Systems 25 and 28 hold ten weapon pod slots each. Hitting 25 first shows that slots 10 to 19
// survive it; hitting 26 before 30 shows that the probes outlast the mines.
TEST_F(Damage, LaunchersLoseTheirLoads) {
    rec_.WeaponPodSlot.fill(60);
    rec_.MineSlot.fill(284);
    rec_.ProbeSlot.fill(196);
    rec_.DamageShipSystem(25, 100);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rec_.WeaponPodSlot[static_cast<size_t>(i)], i < 10 ? kEmptySlot : 60) << i;
    rec_.DamageShipSystem(28, 100);
    for (int16_t p : rec_.WeaponPodSlot) EXPECT_EQ(p, kEmptySlot);
    rec_.DamageShipSystem(26, 100);
    for (int16_t p : rec_.MineSlot) EXPECT_EQ(p, kEmptySlot);
    EXPECT_EQ(rec_.ProbeSlot[0], 196);
    rec_.DamageShipSystem(30, 100);
    for (int16_t p : rec_.ProbeSlot) EXPECT_EQ(p, kEmptySlot);
}

// System 36 is FighterBay[2] and 39 is FighterBay[5]. The number held in the bay picks the fighter
// that shares the hit, and 255 marks a bay that has lost its fighter.
TEST_F(Damage, ABayHitsItsFighterAndLosesItWhenDestroyed) {
    ASSERT_EQ(rec_.FighterBay[2], 2);
    rec_.DamageShipSystem(36, 150);  // "FC BAY 3": counts as 100
    EXPECT_EQ(sys(36).Condition(), 0);
    EXPECT_EQ(rec_.FlightCraft[2].Systems[15].Condition(), 0) << "the docked fighter's hull";
    EXPECT_EQ(rec_.FlightCraft[2].Status, CRAFT_DESTROYED);
    EXPECT_EQ(rec_.FighterBay[2], 255);

    // A bay holding a number beyond the class's four fighters hits no fighter.
    rec_.FighterBay[5] = 9;
    rec_.DamageShipSystem(39, 40);
    EXPECT_EQ(rec_.FlightCraft[9].Systems[15].Condition(), 100);
    EXPECT_EQ(rec_.FighterBay[5], 9) << "not destroyed: the bay keeps it";
}

TEST_F(Damage, TheShuttleBayHitsTheShuttlesAboard) {
    rec_.Shuttles[1].Status = CRAFT_DEPLOYED;
    rec_.DamageShipSystem(58, 30);
    EXPECT_EQ(rec_.Shuttles[0].Systems[11].Condition(), 70);
    EXPECT_EQ(rec_.Shuttles[1].Systems[11].Condition(), 100);
    EXPECT_EQ(rec_.Shuttles[2].Systems[11].Condition(), 100) << "beyond the class's two shuttles";
    // The second hit leaves the bay at 100 - 30 - 60 = 10, and that is enough to lose shuttle 0
    // without reaching 0.
    rec_.DamageShipSystem(58, 60);
    EXPECT_EQ(rec_.Shuttles[0].Status, CRAFT_DESTROYED);
    EXPECT_EQ(rec_.Shuttles[1].Status, CRAFT_DEPLOYED);
}

// The 20 points lost by engineering become 20 extra units on repairs under way: 100 to 120 and 10
// to 30. A suspended repair and one on a craft outside engineering keep their work.
TEST_F(Damage, EngineeringSlowsEveryRepairUnderWay) {
    sys(12).SetStatus(SYSTEM_UNDER_REPAIR);
    sys(12).WorkLeft = 100;
    sys(13).SetStatus(SYSTEM_SUSPENDED);
    sys(13).WorkLeft = 100;
    rec_.FlightCraft[1].Status = CRAFT_ENGINEERING;
    rec_.FlightCraft[1].Systems[4].SetStatus(SYSTEM_UNDER_REPAIR);
    rec_.FlightCraft[1].Systems[4].WorkLeft = 10;
    rec_.FlightCraft[0].Systems[4].SetStatus(SYSTEM_UNDER_REPAIR);  // craft not in engineering
    rec_.FlightCraft[0].Systems[4].WorkLeft = 10;
    rec_.DamageShipSystem(31, 20);
    EXPECT_EQ(sys(12).GetWorkLeft(), 120);
    EXPECT_EQ(sys(13).GetWorkLeft(), 100);
    EXPECT_EQ(rec_.FlightCraft[1].Systems[4].GetWorkLeft(), 30);
    EXPECT_EQ(rec_.FlightCraft[0].Systems[4].GetWorkLeft(), 10);
}

TEST_F(Damage, LossesOfTheMedibayLabAndCloningModule) {
    rec_.Stock[383] = 4;
    rec_.Stock[376] = 2;
    rec_.Stock[377] = 2;
    rec_.DamageShipSystem(17, 90);
    EXPECT_EQ(rec_.Stock[383], 0);
    rec_.DamageShipSystem(18, 90);
    EXPECT_EQ(rec_.Stock[376], 0);
    EXPECT_EQ(rec_.Stock[377], 2) << "not a lab item";

    CrewMember* medic = crew(6);
    medic->OnEvent(2);  // dead, cloning
    ASSERT_TRUE(medic->GetFlags() & CREW_CLONING);
    rec_.DamageShipSystem(23, 90);
    EXPECT_EQ(medic->GetFlags(), CREW_DEAD);
}

TEST_F(Damage, ALostReactorSystemShedsLoadAndTheConditionFollows) {
    // With the reactor down to 10 units, at least 80 of the 90 in use must be switched off to keep
    // NetPower() from going negative.
    rec_.PowerLevel = {30, 30, 10, 0, 20};  // 90 of 100
    rec_.DamageShipSystem(50, 90);  // cooling at 10: 10 units made
    EXPECT_LE(rec_.GetPowerConsumption(), 10);
    EXPECT_GE(rec_.NetPower(), 0);
    rec_.DamageShipSystem(63, 90);
    EXPECT_EQ(rec_.ShipCondition, SHIP_EVACUATE);
}

}  // namespace
