// The transporter: its four checks in order, the worn room's malfunction, deployment with the
// cargo hold, extraction with the duties by crew index, and the transporter team.
#include <gtest/gtest.h>

#include <string>

#include "core/random.h"
#include "fleet_fixture.h"

namespace {

using fleetfix::Fleet;

using shipfix::kBridge;

// Room and planet are compartment ids: a party waits in compartment 5, and a successful deployment
// leaves its members in 107.
constexpr int kRoom = 5, kPlanet = 107;
// A structure id used only for matching. Extraction compares it with each waiting member's
// structure, so kBase + 1 serves as a different place.
constexpr int kBase = 4321;

class Transporter : public Fleet {
protected:
    void SetUp() override {
        Fleet::SetUp();
        power_ = rec_.PowerLevel;
    }
    // n system engineers from 17 on waiting in the transporter room.
    void party(int n) {
        // Fills consecutive crew indices from 17, so party(10) means 17 to 26. The tests' own
        // loops over the dead and the survivors rely on that same range.
        for (int i = 17; i < 17 + n; ++i) place(i, kRoom, DUTY_TRANSPORTER);
    }
    // Member i waiting at a structure to be beamed up.
    void waiting(int i, int structure) {
        place(i, kPlanet, DUTY_EXTRACT);
        crew(i)->SetStructure(structure);
    }
    // The level is stored by position in the power list, not by system number, so system 16 is
    // first translated by PowerPosition.
    void transporter_power(int level) { rec_.PowerLevel[static_cast<size_t>(rec_.PowerPosition(16))] = static_cast<int16_t>(level); }
    std::array<int16_t, 20> power_{};
};

// Most refusal rows also break the checks that come later, so the text returned shows which check
// ran first. In the first row officers, room, power and computer all fail, yet only the officers
// are named. The last row sets power to exactly 5, which passes and lets the computer's refusal
// through.
TEST_F(Transporter, TheChecksComeInOrderAndEitherOfficerOnStationWillDo) {
    struct Case {
        const char* what;
        bool tactical, chief;   // on station
        int room, computer;     // conditions of systems 6 and 12
        int power;              // transporter control's level (minimum 5)
        const char* refusal;    // null: it runs
    };
    const Case cases[] = {
        {"both officers off station, before the rest", false, false, 0, 0, 0, "TACTICAL OFFICER OR CHIEF ENGINEER NOT ON-STATION"},
        {"only the chief engineer", false, true, 100, 100, 10, nullptr},
        {"only the tactical officer", true, false, 100, 100, 10, nullptr},
        {"room destroyed, before power", true, true, 14, 0, 0, "TRANSPORTER IS DESTROYED"},
        {"power below the minimum, before the computer", true, true, 100, 0, 4, "TRANSPORTER NEEDS POWER"},
        {"computer destroyed", true, true, 100, 14, 5, "TACTICAL COMPUTER IS DESTROYED"},
    };
    for (const Case& c : cases) {
        place(8, kBridge, c.tactical ? DUTY_ON_STATION : DUTY_NONE);
        place(1, kBridge, c.chief ? DUTY_ON_STATION : DUTY_NONE);
        sys(6).SetCondition(c.room);
        sys(12).SetCondition(c.computer);
        transporter_power(c.power);
        // Loaded anew for each case, because a deployment that passes the checks empties the hold
        // even when nobody is waiting to go.
        rec_.CargoHold[5] = 3;
        const std::string deploy = rec_.TransporterDeploy(kBase);
        const std::string extract = rec_.TransporterExtract(kBase);
        if (c.refusal) {
            EXPECT_EQ(deploy, c.refusal) << c.what;
            EXPECT_EQ(extract, c.refusal) << c.what;
            EXPECT_EQ(rec_.CargoHold[5], 3) << c.what << ": a refusal changes nothing";
        } else {
            // No party is placed in this test, so "nobody is ready" is the proof that all four
            // checks were passed.
            EXPECT_EQ(deploy, "NOBODY IS READY TO TRANSPORT") << c.what;
            EXPECT_EQ(rec_.CargoHold[5], 0) << c.what;
        }
    }
    // An absent officer does not count even with the duty.
    place(8, kBridge, DUTY_ON_STATION);
    place(1, kBridge, DUTY_NONE);
    crew(8)->Die();
    // The duty is written straight into the field after the death, giving a dead officer who still
    // carries the on-station duty. With the chief engineer off duty, the refusal can only come
    // from the tactical officer not counting.
    crew(8)->Duty = DUTY_ON_STATION;
    EXPECT_STREQ(rec_.TransporterDeploy(kBase), "TACTICAL OFFICER OR CHIEF ENGINEER NOT ON-STATION");
}

// Both sides of the limit are run with twenty seeds of ten people each: at 26 all 200 must arrive,
// at 25 some must die.
TEST_F(Transporter, AWornRoomKillsOnlyAtTwentyFiveOrBelow) {
    sys(6).SetCondition(26);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        kvl::srand(seed);
        party(10);
        EXPECT_STREQ(rec_.TransporterDeploy(kBase), "10 PEOPLE DEPLOYED") << seed;
    }
    sys(6).SetCondition(25);
    int dead = 0, people = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        kvl::srand(seed);
        // Revives those lost under the previous seed; party() only places members and gives them
        // the duty, so the dead would otherwise be counted again.
        for (int i = 17; i < 27; ++i) crew(i)->Init(i);
        party(10);
        const std::string text = rec_.TransporterDeploy(kBase);
        int lost = 0;
        for (int i = 17; i < 27; ++i) lost += (rec_.GetCrewFlags(i) & CREW_DEAD) != 0;
        dead += lost;
        people += 10;
        // A malfunction replaces the usual text: it gives the number of dead and leaves out how
        // many arrived.
        if (lost > 0) EXPECT_EQ(text, "TRANSPORTER MALFUNCTION - " + std::to_string(lost) + " DEAD") << seed;
        else EXPECT_EQ(text, "10 PEOPLE DEPLOYED") << seed;
    }
    // With 200 people the bounds are more than 5 and fewer than 50 dead, wide enough around the
    // expected 20 to hold for these fixed seeds.
    EXPECT_GT(dead, people / 40) << "about one in ten";
    EXPECT_LT(dead, people / 4);
}

TEST_F(Transporter, DeploymentSendsTheWaitingPartyAndEmptiesTheHold) {
    // Find a seed in which, of three beamed from a worn room, exactly one dies.
    sys(6).SetCondition(20);
    for (uint32_t seed = 1;; ++seed) {
        // Ends the search with a failure instead of looping forever if no seed gives exactly one
        // death.
        ASSERT_LT(seed, 2000u);
        for (int i = 17; i < 20; ++i) crew(i)->Init(i);
        party(3);
        // Loaded on each attempt, since the deployment of a rejected seed has already emptied the
        // hold.
        rec_.AdjustCargoHold(5, 4);
        kvl::srand(seed);
        const std::string text = rec_.TransporterDeploy(kBase);
        int lost = 0;
        for (int i = 17; i < 20; ++i) lost += (rec_.GetCrewFlags(i) & CREW_DEAD) != 0;
        if (lost != 1) continue;
        EXPECT_EQ(text, "TRANSPORTER MALFUNCTION - 1 DEAD") << "the survivors are not counted";
        for (int i = 17; i < 20; ++i) {
            if (rec_.GetCrewFlags(i) & CREW_DEAD) continue;
            EXPECT_EQ(crew(i)->GetCompartmentId(), kPlanet);
            EXPECT_EQ(rec_.GetCrewDuty(i), DUTY_AT_BASE);
            EXPECT_EQ(crew(i)->StructureId, kBase);
            EXPECT_EQ(crew(i)->TeamOrderKind, 0);
        }
        EXPECT_EQ(rec_.GetCargoHoldAmount(5), 0);
        EXPECT_EQ(rec_.GetCargoHoldSpace(), 1500);
        break;
    }

    // Only those in the room with the duty go; one person is one.
    place(30, kBridge, DUTY_TRANSPORTER);
    place(31, kRoom, DUTY_NONE);
    place(32, kRoom, DUTY_TRANSPORTER);
    // Back to full condition so that no random death can disturb the count. Of the three members
    // placed, one has the duty but stands on the bridge, one is in the room without the duty, and
    // only 32 meets both conditions.
    sys(6).SetCondition(100);
    EXPECT_STREQ(rec_.TransporterDeploy(kBase), "1 PERSON DEPLOYED");
    EXPECT_EQ(crew(30)->GetCompartmentId(), kBridge);
    EXPECT_EQ(crew(31)->GetCompartmentId(), kRoom);
    EXPECT_EQ(crew(32)->GetCompartmentId(), kPlanet);
}

// Three are beamed up from kBase, each from a different crew group: the officer and the prisoner
// come back on station, the marine without a duty. The commander is put on station as well but is
// not part of the count of three, having been in the room all along.
TEST_F(Transporter, ExtractionGivesDutiesByCrewIndexAndPutsTheCommanderOnStation) {
    const int prisoner = rec_.AddPrisoner(kBase);
    ASSERT_NE(prisoner, 255);
    waiting(3, kBase);          // an officer
    waiting(77, kBase);         // a marine
    waiting(prisoner, kBase);
    waiting(78, kBase + 1);     // somewhere else
    place(0, kRoom, DUTY_NONE); // the commander already stands in the transporter room

    EXPECT_STREQ(rec_.TransporterExtract(kBase), "3 PEOPLE EXTRACTED");
    EXPECT_EQ(rec_.GetCrewDuty(3), DUTY_ON_STATION);
    EXPECT_EQ(rec_.GetCrewDuty(77), DUTY_NONE);
    EXPECT_EQ(rec_.GetCrewDuty(prisoner), DUTY_ON_STATION);
    for (int i : {3, 77, prisoner}) EXPECT_EQ(crew(i)->GetCompartmentId(), kRoom) << i;
    EXPECT_EQ(crew(78)->GetCompartmentId(), kPlanet);
    EXPECT_EQ(rec_.GetCrewDuty(78), DUTY_EXTRACT);
    EXPECT_EQ(rec_.GetCrewDuty(0), DUTY_ON_STATION);

    // The first call takes 79 and ends its extraction duty, so a second call finds nobody at
    // kBase, while 78 goes on waiting at the other structure.
    waiting(79, kBase);
    EXPECT_STREQ(rec_.TransporterExtract(kBase), "1 PERSON EXTRACTED");
    EXPECT_STREQ(rec_.TransporterExtract(kBase), "NOBODY IS READY TO TRANSPORT") << "the others wait elsewhere";
    EXPECT_EQ(crew(78)->GetCompartmentId(), kPlanet);
}

// The argument is the number of matches to skip in crew order, and 255 means there are no more.
// Each SetDuty pushes the older duties back one place, so members 20, 40 and 60 hold the
// transporter duty as current, previous and earlier duty, and all three must be found.
TEST_F(Transporter, TheTeamIsFoundByCurrentOrRememberedDuty) {
    place(20, kBridge, DUTY_TRANSPORTER);
    place(40, kBridge, DUTY_TRANSPORTER);
    crew(40)->SetDuty(DUTY_MEDIBAY, 17);  // the transporter duty is now the previous one
    place(60, kBridge, DUTY_TRANSPORTER);
    crew(60)->SetDuty(DUTY_MEDIBAY, 17);
    crew(60)->SetDuty(DUTY_DETENTION, 19);  // and now the earlier one
    EXPECT_EQ(rec_.FindTransporterTeam(0), 20);
    EXPECT_EQ(rec_.FindTransporterTeam(1), 40);
    EXPECT_EQ(rec_.FindTransporterTeam(2), 60);
    EXPECT_EQ(rec_.FindTransporterTeam(3), 255);
}

}  // namespace
