// Fighters aboard the small carrier of the ship fixture (four fighters, pilot slots 2f and 2f + 1
// seated in fighter f): launch refusals and their order, the bay choice, recovery, losses and
// escape pods, hits on a fighter's hull.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "player/crew_classes.h"
#include "player/player.h"
#include "ship_fixture.h"

namespace {

using shipfix::Report;

using shipfix::kChief;
using shipfix::kCombat;
using shipfix::kTactical;
// Rooms run in step with the craft: fighter f's cockpit is compartment 59 + f and bay b is
// compartment 33 + b, so adding the same index to both constants gives a matching pair.
constexpr int kCockpit = 59, kBayRoom = 33, kFlightDeckRoom = 32;

// Helpers take zero-based fighter and bay indexes, while the texts count from one: launch(0)
// answers about "FC 1".
class Fighters : public shipfix::Ship {
protected:
    // Launch control without power refuses every launch, so a fixture that started unpowered would
    // fail the tests below for the wrong reason; the assertion stops such a run here.
    void SetUp() override {
        Ship::SetUp();
        ASSERT_GT(rec_.GetConsumerPower(14), 0) << "launch control starts powered";
    }
    // A null return means the craft was launched. It becomes an empty string, so success and
    // refusal are both checked with one string comparison; recover() does the same.
    std::string launch(int f) {
        const char* t = rec_.LaunchFlightCraft(static_cast<int16_t>(f));
        return t ? t : "";
    }
    std::string recover(int f) {
        const char* t = rec_.RecoverFlightCraft(static_cast<int16_t>(f));
        return t ? t : "";
    }
    FlightCraftRecord& fc(int f) { return rec_.FlightCraft[static_cast<size_t>(f)]; }
    // Looks only at a's own neighbour list. A link is stored on both sides, so a test that cares
    // about both directions has to ask twice.
    bool linked(int a, int b) {
        for (auto* n = room(a)->Neighbours.Head(); n; n = n->next)
            if (n->entry->GetId() == b) return true;
        return false;
    }
    // Fighter f out of its bay as a launch leaves it (bay b).
    void take_out(int f, int b) {
        // An ASSERT in a helper leaves only the helper, not the calling test. A launch with both
        // seats filled also leaves a report behind, which is why callers that check reports clear
        // Commands afterwards.
        ASSERT_EQ(launch(f), "");
        ASSERT_EQ(rec_.FighterBay[static_cast<size_t>(b)], 255);
    }
    // PowerLevel is indexed by position, not by consumer number, so consumer 14 has to be looked
    // up first.
    void set_launch_power(int level) { rec_.PowerLevel[static_cast<size_t>(rec_.PowerPosition(14))] = static_cast<int16_t>(level); }
    // Gives the crew index, not the pilot slot: slot s is crew member 9 + s. Fighter 1 has crew 11
    // and 12, in slots 2 and 3.
    int pilot(int f) { return 9 + 2 * f; }
    int copilot(int f) { return 10 + 2 * f; }
};

// The "aboard" queries answer with a pilot slot, 255 for nobody or 253 for the commander, who has
// no slot. They demand both the duty and the right cockpit, while FindFcPilot is content with the
// duty.
TEST_F(Fighters, SeatsAboardNeedTheMemberInTheCockpit) {
    EXPECT_EQ(rec_.GetFcPilotAboard(1), 2);
    EXPECT_EQ(rec_.GetFcCopilotAboard(1), 3);
    rec_.PlaceCrewIn(pilot(1), 9);
    EXPECT_EQ(rec_.GetFcPilotAboard(1), 255) << "the duty alone does not seat the pilot";
    EXPECT_EQ(rec_.FindFcPilot(1), 2);
    EXPECT_EQ(rec_.GetFcPilotAboard(3), 6);
    // The seat belongs to whoever holds the duty, so the regular pilot must give it up before the
    // commander can be found in it.
    rec_.ClearCrewDuty(pilot(3));
    rec_.PlaceCrewIn(0, kCockpit + 1);
    rec_.SetCrewDuty(0, DUTY_FC_PILOT + 3);
    EXPECT_EQ(rec_.GetFcPilotAboard(3), 255) << "the commander sits in another fighter";
    rec_.PlaceCrewIn(0, kCockpit + 3);
    EXPECT_EQ(rec_.GetFcPilotAboard(3), 253);
    EXPECT_EQ(rec_.GetFcCopilotAboard(3), 7);
    EXPECT_FALSE(rec_.HasHostileInCockpit(2));
    // The intruder sits in fighter 2 only; the two checks below show that the search is limited to
    // one cockpit.
    const int intruder = rec_.AddIntruder(kCockpit + 2);
    ASSERT_NE(intruder, 255);
    EXPECT_TRUE(rec_.HasHostileInCockpit(2));
    EXPECT_FALSE(rec_.HasHostileInCockpit(1));
}

TEST_F(Fighters, ALaunchLeavesTheBayAndReportsAFullCrew) {
    // Two readiers on different craft: member 37 works on the fighter that leaves and is released,
    // member 38 works on fighter 1 and must keep the duty.
    rec_.SetCrewDuty(37, DUTY_FC_READYING);
    rec_.SetCrewDuty(38, DUTY_FC_READYING + 1);
    const int searcher = rec_.AddIntruder(kCockpit);  // any member searching the cockpit
    ASSERT_NE(searcher, 255);
    rec_.GetCrewMember(searcher)->Duty = DUTY_SEARCHING;
    // CountCM belongs to the derived pilot type, hence the casts. The launch raises it by one for
    // both seats.
    auto* p = dynamic_cast<PilotMember*>(crew(pilot(0)));
    auto* c = dynamic_cast<PilotMember*>(crew(copilot(0)));
    ASSERT_TRUE(p && c);
    const int sorties = p->CountCM;

    EXPECT_EQ(launch(0), "");
    EXPECT_EQ(fc(0).Status, CRAFT_DEPLOYED);
    EXPECT_EQ(rec_.FighterBay[0], 255);
    EXPECT_EQ(rec_.FighterBay[1], 1);
    EXPECT_FALSE(linked(kCockpit, kBayRoom));
    EXPECT_FALSE(linked(kBayRoom, kCockpit));
    EXPECT_TRUE(linked(kBayRoom + 1, kCockpit + 1));
    // All the fighter's systems leave the bay room with it. Otherwise later damage or repair in
    // the bay would still find them there.
    for (const SystemRecord& s : fc(0).Systems) EXPECT_NE(s.GetCompartment(), room(kBayRoom));
    EXPECT_EQ(sys(34).GetCompartment(), room(kBayRoom)) << "the bay's own system stays";
    EXPECT_EQ(crew(37)->GetDuty(), DUTY_ON_STATION);
    EXPECT_EQ(crew(38)->GetDuty(), DUTY_FC_READYING + 1);
    // Someone who is only searching the cockpit is put out into the bay before the links are cut,
    // instead of flying along.
    EXPECT_EQ(crew(searcher)->GetCompartmentId(), kBayRoom);
    EXPECT_EQ(p->CountCM, sorties + 1);
    EXPECT_EQ(c->CountCM, 1);
    // The whole list is compared, so an extra or repeated report fails too.
    EXPECT_EQ(reports(), (std::vector<Report>{{kTactical, 201, 0}}));
    EXPECT_EQ(launch(0), "FC 1 IS ALREADY DEPLOYED");
}

TEST_F(Fighters, APilotAloneLaunchesWithoutTheReport) {
    // Only the copilot leaves. One seated pilot is enough to fly, but report 201 needs both seats
    // filled.
    rec_.PlaceCrewIn(copilot(1), 9);
    EXPECT_EQ(launch(1), "");
    EXPECT_TRUE(reports().empty());
}

// Each row adds its fault to those of the rows below it: the refusal is the row's own.
TEST_F(Fighters, LaunchRefusalsInOrderOfPrecedence) {
    // The closures look up the record when they are called, not when the table is built, so they
    // stay valid after each row rebuilds the ship.
    struct Fault {
        const char* text;
        std::function<void()> apply;
    };
    // Highest precedence first. A new refusal must be inserted at the place where the launch
    // checks it, because the loop relies on this order.
    const Fault faults[] = {
        {"FC 1 IS STILL READYING", [this] { fc(0).Status = CRAFT_READYING; }},
        {"FC 1 IS MISSING PILOT(S)", [this] { rec_.PlaceCrewIn(pilot(0), 9); }},  // copilot only
        {"FC BAY 1 IS BADLY DAMAGED", [this] { sys(34).SetCondition(14); }},
        {"FLIGHT DECK IS BADLY DAMAGED", [this] { sys(55).SetCondition(0); }},
        {"LAUNCH CONTROL NEEDS POWER", [this] { set_launch_power(0); }},
        {"FC 1 CHARGER IS BADLY DAMAGED", [this] { sys(32).SetCondition(10); }},
        {"FC 1 IC REACTOR POWER LESS THAN 10", [this] { fc(0).ReactorCharge = 9; }},
    };
    const int n = static_cast<int>(std::size(faults));
    // Works upwards from the last row. With first = 4 the power, charger and reactor faults are
    // all present and the power text must win, which proves that it is checked before the other
    // two.
    for (int first = n - 1; first >= 0; --first) {
        SCOPED_TRACE(faults[first].text);
        // Rebuilds the ship by hand so that no fault or drained charge carries over from the
        // previous row.
        TearDown();
        SetUp();
        for (int k = first; k < n; ++k) faults[k].apply();
        // Taken after the faults, because the first row itself changes the status.
        const int16_t status = fc(0).Status;
        EXPECT_EQ(launch(0), faults[first].text);
        EXPECT_EQ(rec_.FighterBay[0], 0);
        EXPECT_TRUE(linked(kCockpit, kBayRoom));
        // A weak reactor is the one refusal that changes the status, putting the fighter offline;
        // the other rows must leave it as it was.
        EXPECT_EQ(fc(0).Status, first == n - 1 ? int16_t{CRAFT_OFFLINE} : status);
        // With seven rows this covers rows 0 to 4, which refuse before the charger is reached. Row
        // 5 is the charger itself.
        if (first < n - 2) {
            EXPECT_EQ(fc(0).ReactorCharge, 9) << "only the charger step drains";
        }
    }
}

// Destroyed and ejected share one text. A stolen craft and values without a text of their own,
// here 0 and 14, fall through to "NOT READY".
TEST_F(Fighters, EveryStatusButReadyRefusesWithAText) {
    const std::pair<int16_t, const char*> cases[] = {
        {CRAFT_DESTROYED, "FC 2 IS DESTROYED"},   {CRAFT_EJECTED, "FC 2 IS DESTROYED"},
        {CRAFT_READYING, "FC 2 IS STILL READYING"}, {CRAFT_ENGINEERING, "FC 2 IS UNDER REPAIR"},
        {CRAFT_OFFLINE, "FC 2 IS OFFLINE"},       {CRAFT_DEPLOYED, "FC 2 IS ALREADY DEPLOYED"},
        {CRAFT_STOLEN, "FC 2 IS NOT READY"},      {0, "FC 2 IS NOT READY"},
        {14, "FC 2 IS NOT READY"},
    };
    for (auto [status, text] : cases) {
        fc(1).Status = status;
        EXPECT_EQ(launch(1), text) << status;
        EXPECT_EQ(fc(1).Status, status);
    }
}

TEST_F(Fighters, AHostileFliesWithoutAPilot) {
    // Both seats are emptied first, so the refusal that follows proves that the intruder alone
    // makes the second launch possible.
    rec_.PlaceCrewIn(pilot(2), 9);
    rec_.PlaceCrewIn(copilot(2), 9);
    EXPECT_EQ(launch(2), "FC 3 IS MISSING PILOT(S)");
    ASSERT_NE(rec_.AddIntruder(kCockpit + 2), 255);
    EXPECT_EQ(launch(2), "");
    EXPECT_EQ(fc(2).Status, CRAFT_DEPLOYED);
}

// System 33 serves fighters 2 and 3, system 32 serves fighters 0 and 1. Each refused attempt costs
// a varying amount of reactor charge.
TEST_F(Fighters, ABrokenChargerDrainsEveryAttemptButNeverBelowZero) {
    sys(33).SetCondition(0);  // FC CHARGER 2
    int charge = fc(2).ReactorCharge;
    for (int attempt = 0; attempt < 15; ++attempt) {
        EXPECT_EQ(launch(2), "FC 3 CHARGER IS BADLY DAMAGED");
        const int drop = charge - fc(2).ReactorCharge;
        // A drop is between 5 and 20, but below a charge of 20 the floor at zero may cut it short,
        // so the range is checked only above that.
        if (charge >= 20) {
            EXPECT_GE(drop, 5);
            EXPECT_LE(drop, 20);
        }
        EXPECT_GE(fc(2).ReactorCharge, 0);
        charge = fc(2).ReactorCharge;
    }
    EXPECT_EQ(charge, 0);
    // The charger refusal comes before the reactor check, so even an empty reactor does not put
    // the fighter offline here.
    EXPECT_EQ(fc(2).Status, CRAFT_READY);
    EXPECT_EQ(launch(0), "") << "fighter 1 depends on the other charger";
}

TEST_F(Fighters, FightersBeyondTheFourthIgnoreTheChargers) {
    sys(32).SetCondition(0);
    sys(33).SetCondition(0);
    // The regular pilots cover fighters 0 to 3 only, so the commander takes the seat of fighter 4.
    rec_.PlaceCrewIn(0, kCockpit + 4);
    rec_.SetCrewDuty(0, DUTY_FC_PILOT + 4);
    EXPECT_EQ(launch(4), "");
    EXPECT_EQ(fc(4).Status, CRAFT_DEPLOYED);
    // Fighter 3 is the last one tied to a charger, which pins the boundary from the other side.
    EXPECT_EQ(launch(3), "FC 4 CHARGER IS BADLY DAMAGED");
}

// Bays 2 and 3 free; bay 2, bay 3 and "FC CHARGER 2" at the given conditions.
TEST_F(Fighters, RecoveryTakesTheBestScoringFreeBay) {
    struct Case {
        int bay2, bay3, charger, expected;
    };
    const Case cases[] = {
        {100, 80, 60, 2},  // 80 against 70
        {50, 80, 60, 3},   // 55 against 70
        {80, 80, 90, 2},   // a tie keeps the first
        {80, 82, 100, 3},  // 90 against 91
        {10, 80, 60, 3},   // bay 2 destroyed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bay2 << " " << c.bay3 << " " << c.charger);
        TearDown();
        SetUp();
        // Bays 0 and 1 stay occupied, leaving just two candidates. The damage comes after both
        // launches, since a badly damaged bay would refuse them.
        take_out(2, 2);
        take_out(3, 3);
        sys(36).SetCondition(c.bay2);
        sys(37).SetCondition(c.bay3);
        sys(33).SetCondition(c.charger);
        // Fighter 3 comes back while fighter 2 stays out, so an expected bay of 2 also shows that
        // a craft need not return to the bay it left.
        EXPECT_EQ(recover(3), "");
        const int other = c.expected == 2 ? 3 : 2;
        EXPECT_EQ(rec_.FighterBay[static_cast<size_t>(c.expected)], 3);
        EXPECT_EQ(rec_.FighterBay[static_cast<size_t>(other)], 255);
        EXPECT_TRUE(linked(kCockpit + 3, kBayRoom + c.expected));
        EXPECT_TRUE(linked(kBayRoom + c.expected, kCockpit + 3));
        EXPECT_EQ(fc(3).Systems[0].GetCompartment(), room(kBayRoom + c.expected));
    }
}

// Bay 1 is never vacated, so bays 0, 2 and 3 compete with 60, 95 and 70. The first craft takes bay
// 2, the next takes bay 3, and bay 0 is left for the final refusal.
TEST_F(Fighters, WithBothChargersDestroyedTheBestFreeBayWins) {
    take_out(0, 0);
    take_out(2, 2);
    take_out(3, 3);
    sys(32).SetCondition(0);
    sys(33).SetCondition(0);
    sys(34).SetCondition(60);
    sys(36).SetCondition(95);
    sys(37).SetCondition(70);
    rec_.AssignFighterBay(0);
    EXPECT_EQ(rec_.FighterBay[2], 0);
    EXPECT_EQ(fc(0).Systems[5].GetCompartment(), room(kBayRoom + 2));
    rec_.AssignFighterBay(2);
    EXPECT_EQ(rec_.FighterBay[3], 2);
    sys(34).SetCondition(5);
    EXPECT_EQ(recover(3), "NO INTERCEPTOR BAYS ARE AVAILABLE") << "the last free bay is destroyed";
    EXPECT_EQ(fc(3).Status, CRAFT_DEPLOYED);
}

TEST_F(Fighters, RecoveryRefusalsChangeNothing) {
    take_out(1, 1);
    rec_.Commands->Clear();
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[this] { sys(55).SetCondition(3); }, "FLIGHT DECK IS BADLY DAMAGED"},
        {[this] { set_launch_power(0); }, "LAUNCH CONTROL NEEDS POWER"},
        {[this] { rec_.FighterBay[1] = 7; }, "NO INTERCEPTOR BAYS ARE AVAILABLE"},
    };
    // All three faults: the flight deck speaks first; each repair shows the next.
    for (auto& [fault, text] : cases) fault();
    // Rows stand in order of precedence and each repair uncovers the next fault. The last row
    // needs no repair because nothing follows it.
    for (auto& [fault, text] : cases) {
        EXPECT_EQ(recover(1), text);
        EXPECT_EQ(fc(1).Status, CRAFT_DEPLOYED);
        if (std::string(text) == "FLIGHT DECK IS BADLY DAMAGED") sys(55).SetCondition(100);
        if (std::string(text) == "LAUNCH CONTROL NEEDS POWER") set_launch_power(4);
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(Fighters, RecoveryStartsReadyingAndSendsTheCommanderBack) {
    rec_.PlaceCrewIn(pilot(0), 9);
    // Moving the pilot away is not enough: the duty would still name him as the pilot, so it is
    // cleared before the commander receives it.
    rec_.ClearCrewDuty(pilot(0));
    rec_.PlaceCrewIn(0, kCockpit);
    rec_.SetCrewDuty(0, DUTY_FC_PILOT);
    take_out(0, 0);
    rec_.Commands->Clear();
    EXPECT_EQ(recover(0), "");
    EXPECT_EQ(rec_.FighterBay[0], 0);
    EXPECT_EQ(fc(0).Status, CRAFT_READYING);
    EXPECT_NE(rec_.FindFcReadier(0, 0), 255) << "the chief engineer's rota sent readiers";
    EXPECT_NE(rec_.FindFcReadier(0, 1), 255);
    EXPECT_EQ(fc(0).ReadyTimeLeft, 15) << "the combat officer is on station";
    // The commander is released from the pilot duty as part of the recovery, without a separate
    // order.
    EXPECT_EQ(crew(0)->GetDuty(), DUTY_ON_STATION);
    EXPECT_EQ(reports(), (std::vector<Report>{{kTactical, 203, 0}}));
}

// With GameType 2 only the status changes; the links, the crew and the report list stay as they
// were.
TEST_F(Fighters, ArcadeLossKeepsBayAndCockpitCrew) {
    rec_.GameType = 2;
    rec_.DestroyFlightCraft(1);
    EXPECT_EQ(fc(1).Status, CRAFT_DESTROYED);
    EXPECT_EQ(rec_.FighterBay[1], 1);
    EXPECT_TRUE(linked(kCockpit + 1, kBayRoom + 1));
    EXPECT_FALSE(crew(pilot(1))->GetFlags() & CREW_DEAD);
    EXPECT_EQ(crew(pilot(1))->GetCompartmentId(), kCockpit + 1);
    EXPECT_TRUE(reports().empty());
}

TEST_F(Fighters, LossKillsTheCockpitAndFreesTheBay) {
    // A readier of the lost fighter, who must be sent back on station because the work no longer
    // exists.
    rec_.SetCrewDuty(40, DUTY_FC_READYING + 1);
    rec_.DestroyFlightCraft(1);
    EXPECT_EQ(fc(1).Status, CRAFT_DESTROYED);
    EXPECT_EQ(rec_.FighterBay[1], 255);
    EXPECT_FALSE(linked(kCockpit + 1, kBayRoom + 1));
    EXPECT_TRUE(crew(pilot(1))->GetFlags() & CREW_DEAD);
    EXPECT_TRUE(crew(copilot(1))->GetFlags() & CREW_DEAD);
    EXPECT_FALSE(crew(pilot(0))->GetFlags() & CREW_DEAD) << "only that cockpit";
    EXPECT_EQ(crew(40)->GetDuty(), DUTY_ON_STATION);
    EXPECT_EQ(reports(), (std::vector<Report>{{kTactical, 207, 0}}));
    rec_.Commands->Clear();
    // The status before the loss decides whether report 207 is raised, so it is set first.
    fc(2).Status = CRAFT_STOLEN;
    rec_.DestroyFlightCraft(2);
    EXPECT_TRUE(reports().empty()) << "a stolen fighter is not reported";
}

// An ejected crew member carries duty 777 + f, which records whose pod he is in. That lets rescue
// and loss settle one fighter's crew without touching the other's.
TEST_F(Fighters, EscapePodsAreRescuedOrLost) {
    for (int f : {0, 1}) take_out(f, f);
    rec_.Commands->Clear();
    rec_.EjectFlightCraft(0);
    rec_.EjectFlightCraft(1);
    EXPECT_EQ(fc(0).Status, CRAFT_EJECTED);
    EXPECT_EQ(crew(pilot(0))->GetDuty(), 777);
    EXPECT_EQ(crew(copilot(0))->GetDuty(), 777);
    EXPECT_EQ(crew(pilot(1))->GetDuty(), 778);
    EXPECT_EQ(launch(0), "FC 1 IS DESTROYED");

    rec_.RescueFcCrew(0);
    // Ejected is a waiting state; both rescue and loss end it as destroyed.
    EXPECT_EQ(fc(0).Status, CRAFT_DESTROYED);
    for (int m : {pilot(0), copilot(0)}) {
        EXPECT_EQ(crew(m)->GetCompartmentId(), kFlightDeckRoom);
        EXPECT_EQ(crew(m)->GetDuty(), DUTY_NONE);
    }
    EXPECT_EQ(crew(pilot(1))->GetDuty(), 778) << "the other pod waits";

    rec_.LoseFcCrew(1);
    EXPECT_EQ(fc(1).Status, CRAFT_DESTROYED);
    EXPECT_TRUE(crew(pilot(1))->GetFlags() & CREW_DEAD);
    EXPECT_TRUE(crew(copilot(1))->GetFlags() & CREW_DEAD);
    EXPECT_FALSE(crew(pilot(0))->GetFlags() & CREW_DEAD);
    EXPECT_EQ(reports(), (std::vector<Report>{{kTactical, 204, 0}, {kTactical, 204, 0}, {kTactical, 205, 0}}));
}

// The commander passes through the same pod duty, here 777 + 2 = 779, but returns on station,
// while an ordinary pilot comes back with no duty.
TEST_F(Fighters, ARescuedCommanderGoesBackOnStation) {
    rec_.PlaceCrewIn(pilot(2), 9);
    rec_.ClearCrewDuty(pilot(2));
    rec_.PlaceCrewIn(0, kCockpit + 2);
    rec_.SetCrewDuty(0, DUTY_FC_PILOT + 2);
    take_out(2, 2);
    rec_.EjectFlightCraft(2);
    EXPECT_EQ(crew(0)->GetDuty(), 779);
    rec_.RescueFcCrew(2);
    EXPECT_EQ(crew(0)->GetDuty(), DUTY_ON_STATION);
    EXPECT_EQ(crew(0)->GetCompartmentId(), kFlightDeckRoom);
    EXPECT_EQ(crew(copilot(2))->GetDuty(), DUTY_NONE);
}

TEST_F(Fighters, HullHitsReachTheCockpit) {
    rec_.DamageFcSystem(1, 7, 30);
    EXPECT_EQ(fc(1).Systems[7].Condition(), 70);
    rec_.DamageFcSystem(1, 15, 250);
    EXPECT_EQ(fc(1).Systems[15].Condition(), 0) << "at most 100";
    // A hull hit of 100 injures one in three of the cockpit's crew: over many hits someone is hurt.
    for (int i = 0; i < 20; ++i) rec_.DamageFcSystem(1, 15, 100);
    // Injuries are random, so the check accepts either crew member and either sign of harm, a
    // lowered condition or death.
    const bool hurt = crew(pilot(1))->GetCondition() < 100 || crew(copilot(1))->GetCondition() < 100 ||
                      (crew(pilot(1))->GetFlags() & CREW_DEAD) || (crew(copilot(1))->GetFlags() & CREW_DEAD);
    EXPECT_TRUE(hurt);
    EXPECT_EQ(crew(pilot(0))->GetCondition(), 100);
    // Valid indexes are 0 to 15 for both arguments. Nothing is asserted afterwards; the calls only
    // have to return.
    rec_.DamageFcSystem(1, 16, 10);   // no such position
    rec_.DamageFcSystem(16, 0, 10);   // no such fighter
}

}  // namespace
