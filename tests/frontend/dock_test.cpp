// The dock screen's rules over a new commander of the sample carrier: the station picture by the
// docked-at base's key, the station's crew taken on (repair units aboard, engineers standing
// down, intruders made prisoners) and released (a replacement the units leave unfinished drops
// to condition 0, a plain repair keeps its condition).
#include <gtest/gtest.h>

#include <string>

#include "core/game_exit.h"
#include "frontend/dock.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/pl_system.h"
#include "player/player.h"
#include "career_suite.h"
#include "support/mkdata_suite.h"

namespace {

// Keys match without regard to case, as sstat8 shows. Numbered stations and starbases run from 1
// to 8, so SSTAT9 and SBASE0 find nothing and return null.
TEST(DockPictures, KeysNameTheStationPictures) {
    struct Case {
        const char* key;
        const char* picture;
    } cases[] = {
        {"SSTAT1", "STATION01.BMP"}, {"sstat8", "STATION08.BMP"},  {"Gammula_", "STATION09.BMP"},
        {"VIDEZOHQ", "STATION10.BMP"}, {"newamerica", "STATION11.BMP"}, {"SBASE1", "STARBASE01.BMP"},
        {"SBASE8", "STARBASE08.BMP"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(station_picture(c.key), nullptr) << c.key;
        EXPECT_STREQ(station_picture(c.key), c.picture) << c.key;
    }
    for (const char* none : {"SSTAT9", "SBASE0", "", "lbashby"}) EXPECT_EQ(station_picture(none), nullptr) << none;
}

// The base's name is first looked up to get its key, and the key then gives the picture. A bare
// PlayerRecord is enough, as only DockLocation is set.
TEST(DockPictures, TheDockedAtBaseGivesThePictureAndAnUnknownBaseIsFatal) {
    PlayerRecord p;
    p.DockLocation = "ashby dock";
    EXPECT_STREQ(dock_picture(p), "STATION01.BMP");
    p.DockLocation = "VIDEZOHQ";
    EXPECT_STREQ(dock_picture(p), "STATION10.BMP");
    p.DockLocation = "BRISK FORT";
    EXPECT_STREQ(dock_picture(p), "STARBASE01.BMP");
    p.DockLocation = "NOWHERE";
    try {
        dock_picture(p);
        FAIL() << "an unknown base must be fatal";
    } catch (const GameExit& e) {
        // The fatal message quotes the failed condition, so the test looks for that text inside it
        // and not for the whole message.
        EXPECT_NE(std::string(e.what()).find("found != false"), std::string::npos) << e.what();
    }
}

class DockCrew : public CareerSuite {
protected:
    void SetUp() override {
        CareerSuite::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it must be
        // checked here before a commander is created on assets that may not be loaded.
        if (HasFatalFailure()) return;
        new_commander();
    }
    // The repair units sit in the crew list from 20 places after the first system engineer, with k
    // running from 0 to 9.
    CrewMember& unit(int k) { return *gamer->Crew[static_cast<size_t>(kCrewSystemEngineers + 20 + k)]; }
};

TEST_F(DockCrew, TakingOnPutsTheUnitsAboardAndStandsTheEngineersDown) {
    PlayerRecord& p = *gamer;
    const int staffed = p.GetAssetClass()->CrewComplement(kCrewSyseng).capacity;
    ASSERT_GT(staffed, 0);
    // Killing the units first means that finding them present afterwards proves the docking
    // brought them back.
    for (int k = 0; k < 10; ++k) unit(k).Die();
    p.GetCrewMember(17)->AssignDuty(5);  // an engineer repairing system 5
    dock_crew_take_on(p);
    EXPECT_EQ(p.CountAvailableRepairUnits(), 10);
    for (int k = 0; k < 10; ++k) {
        EXPECT_TRUE(unit(k).IsPresent()) << k;
        EXPECT_EQ(unit(k).GetDuty(), DUTY_NONE) << k;
        EXPECT_EQ(unit(k).GetCrewIndex(), 17 + k) << "the units stand in for crew 17..26";
        EXPECT_EQ(unit(k).GetCompartmentId(), kCompartmentPlanet) << k;
    }
    // Every staffed engineer from crew 17 on must be off duty, including the one put on system 5
    // above.
    for (int i = 0; i < staffed; ++i) EXPECT_EQ(p.GetCrewMember(17 + i)->GetDuty(), DUTY_NONE) << i;
}

TEST_F(DockCrew, IntrudersAboardBecomeDetainedPrisoners) {
    PlayerRecord& p = *gamer;
    const int a = p.AddIntruder(3), b = p.AddIntruder(3);
    // The test treats 255 as a refusal to add an intruder; going on with it would index the crew
    // with a bad number.
    ASSERT_NE(a, 255);
    ASSERT_NE(b, 255);
    p.GetCrewMember(a)->Condition = 70;
    p.GetCrewMember(b)->Condition = 100;
    // Prisoners may already be aboard, so the new ones are checked relative to this count.
    const int before = p.CountPrisoners();
    dock_crew_take_on(p);
    EXPECT_EQ(p.CountIntruders(), 0);
    EXPECT_FALSE(p.GetCrewMember(a)->IsPresent());
    ASSERT_EQ(p.CountPrisoners(), before + 2);
    // Prisoners fill the crew list from index 157 without gaps, so the first new one is at 157 +
    // before. The order of the intruders is kept: condition 70 comes first and gives fatigue 30.
    const CrewMember& first = *p.GetCrewMember(157 + before);
    const CrewMember& second = *p.GetCrewMember(158 + before);
    EXPECT_EQ(first.GetFatigue(), 30) << "100 less the intruder's condition";
    EXPECT_EQ(second.GetFatigue(), 0);
    EXPECT_EQ(first.GetDuty(), DUTY_DETENTION);
    EXPECT_EQ(second.GetDuty(), DUTY_DETENTION);
}

// Repair mode 2 is a replacement and mode 1 a plain repair. Both systems start partly done, at 40
// and 55, so the release has something to lose or keep.
TEST_F(DockCrew, LeavingDropsOnlyAnUnfinishedReplacement) {
    PlayerRecord& p = *gamer;
    dock_crew_take_on(p);
    constexpr int kReplaced = 5, kRepaired = 6;
    SystemRecord& replaced = p.GetSystemRecord(kReplaced);
    SystemRecord& repaired = p.GetSystemRecord(kRepaired);
    replaced.SetCondition(40);
    replaced.SetRepairMode(2);
    repaired.SetCondition(55);
    repaired.SetRepairMode(1);
    // Units must be at work on both systems before the release, since it is their leaving that
    // abandons the replacement.
    p.AddRepairUnits(kReplaced, 3);
    p.AddRepairUnits(kRepaired, 2);
    ASSERT_EQ(p.CountRepairUnitsOnSystem(kReplaced), 3);
    ASSERT_EQ(replaced.Status(), SYSTEM_UNDER_REPAIR);
    dock_crew_release(p);
    EXPECT_EQ(replaced.Condition(), 0) << "the replacement is lost";
    EXPECT_EQ(p.CountRepairUnitsOnSystem(kReplaced), 0);
    EXPECT_EQ(repaired.Condition(), 55) << "a plain repair keeps what was done";
    EXPECT_EQ(p.CountRepairUnitsOnSystem(kRepaired), 0);
    // Zero available units shows that those taken off the two systems left with the rest instead
    // of returning to the pool.
    EXPECT_EQ(p.CountAvailableRepairUnits(), 0) << "the station's crew left";
}

}  // namespace
