// The officers' advisories aboard the small test carrier: station messages once and their opposite
// cleared, nothing off station, the stock level reports, lost contact per craft kind, the medical
// officer's skill gates, the research reports that stay given, and the medics' and engineers'
// shifts.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "player/assetmgr.h"
#include "player/compartment.h"
#include "player/crew_classes.h"
#include "player/pl_system.h"
#include "player/player.h"
#include "ship_fixture.h"

namespace {

using shipfix::Report;

// Starts from a ship with nothing to report, so that a message in a test comes from what the test
// itself changed. Two lists matter: Commands receives the messages, and Checks remembers which
// have been given so that they are not repeated.
class Advice : public shipfix::Ship {
protected:
    void SetUp() override {
        Ship::SetUp();
        rec_.Checks->Clear();
        // Every officer off duty, away from his station; stock where no report is due.
        for (int i = 1; i <= 8; ++i) {
            crew(i)->AssignDuty(DUTY_AT_BASE);
            rec_.PlaceCrewIn(i, 40);
        }
        // These amounts lie above the levels at which the stock reports begin; item 71, for one,
        // is still reported at 49. A test then lowers the one item it is about.
        for (auto [item, n] : {std::pair{6, 50}, {25, 50}, {26, 500}, {38, 50}, {58, 500}, {67, 500}, {71, 500}})
            rec_.Stock[static_cast<size_t>(item)] = static_cast<uint16_t>(n);
        // The research samples work the other way round: having one is what causes a report, so
        // they start at 0.
        for (int i = 376; i <= 385; ++i) rec_.Stock[static_cast<size_t>(i)] = 0;
    }
    // An officer speaks when both the duty and the room are right, so both are set here.
    void on_station(int officer, int room_id) {
        crew(officer)->AssignDuty(DUTY_ON_STATION);
        rec_.PlaceCrewIn(officer, room_id);
    }
    // The messages posted since the last call, all by that speaker.
    std::vector<int> said(int speaker) {
        std::vector<int> out;
        for (const Report& r : reports()) {
            EXPECT_EQ(r.speaker, speaker) << "message " << r.message;
            out.push_back(r.message);
        }
        // The messages are cleared after reading, so the next call returns just those that came
        // later. Calling it twice in a row gives an empty list the second time.
        rec_.Commands->Clear();
        return out;
    }
    // Returns the message numbers in list order. The tests compare that order too, so a new check
    // has to be added at the end.
    std::vector<int> checks() {
        std::vector<int> out;
        for (auto* n = rec_.Checks->Head(); n; n = n->next) out.push_back(n->entry->A);
        return out;
    }
};

// The index is both the crew number and the speaker of the messages. The two message numbers are
// for arriving at the station and for leaving it, and the last member is the method under test.
struct OfficerCase {
    const char* name;
    int index, station, on, off;
    void (PlayerRecord::*advise)();
};
const OfficerCase kOfficers[] = {
    {"first", 2, 3, 164, 163, &PlayerRecord::AdviseFirstOfficer},
    {"navigation", 4, 3, 183, 182, &PlayerRecord::AdviseNavigationOfficer},
    {"comms", 3, 3, 200, 199, &PlayerRecord::AdviseCommsOfficer},
    {"tactical", 8, 3, 273, 272, &PlayerRecord::AdviseTacticalOfficer},
    {"combat", 5, 6, 310, 309, &PlayerRecord::AdviseCombatOfficer},
    {"medical", 6, 17, 355, 354, &PlayerRecord::AdviseMedicalOfficer},
    {"chief engineer", 1, 30, 444, 443, &PlayerRecord::AdviseChiefEngineer},
    {"research", 7, 18, 479, 478, &PlayerRecord::AdviseResearchOfficer},
};

TEST_F(Advice, EachOfficerAnnouncesHisStationOnceAndTheOppositeIsClearedNextPass) {
    for (const OfficerCase& o : kOfficers) {
        SCOPED_TRACE(o.name);
        rec_.Checks->Clear();
        rec_.Commands->Clear();
        on_station(o.index, o.station);
        // Plants the leaving check as if the officer had gone off earlier, so that its removal can
        // be followed.
        rec_.AddCheck(o.off, 0, 0);
        (rec_.*o.advise)();
        EXPECT_EQ(said(o.index), (std::vector<int>{o.on}));
        EXPECT_TRUE(rec_.HasCheck(o.on, 0, 0));
        // A pass works on the checks as it goes: the first one finds the arrival unannounced,
        // gives the message and adds the check, and the second finds it held and removes its
        // opposite. Until then both are present.
        EXPECT_TRUE(rec_.HasCheck(o.off, 0, 0)) << "cleared on the next pass";
        (rec_.*o.advise)();
        EXPECT_TRUE(said(o.index).empty());
        EXPECT_FALSE(rec_.HasCheck(o.off, 0, 0));
        EXPECT_TRUE(rec_.HasCheck(o.on, 0, 0));

        // Off duty: the leaving message once, then the station check goes.
        crew(o.index)->AssignDuty(DUTY_NONE);
        (rec_.*o.advise)();
        // Going off duty runs the same two steps with the roles of the messages exchanged.
        EXPECT_EQ(said(o.index), (std::vector<int>{o.off}));
        (rec_.*o.advise)();
        EXPECT_TRUE(said(o.index).empty());
        EXPECT_FALSE(rec_.HasCheck(o.on, 0, 0));
        EXPECT_TRUE(rec_.HasCheck(o.off, 0, 0));
        crew(o.index)->AssignDuty(DUTY_AT_BASE);
    }
}

TEST_F(Advice, NothingAtAllOnStationElsewhereOnAnotherDutyOrAbsent) {
    for (const OfficerCase& o : kOfficers) {
        SCOPED_TRACE(o.name);
        rec_.Checks->Clear();
        rec_.AddCheck(o.on, 0, 0);
        // Both checks are planted at once, a state in which a pass at the station would remove
        // one. That they both survive shows that the method did not get that far.
        rec_.AddCheck(o.off, 0, 0);
        rec_.Stock[6] = rec_.Stock[26] = rec_.Stock[71] = 0;  // reports that would be due
        rec_.Stock[376] = 1;
        // Taken after the planting and compared after the three passes, so an addition, a removal
        // or a change of order would show.
        const std::vector<int> held = checks();
        // On station, but not at his station.
        on_station(o.index, o.station == 3 ? 6 : 3);
        (rec_.*o.advise)();
        // On another duty (a craft's seat).
        crew(o.index)->AssignDuty(DUTY_SHUTTLE);
        rec_.PlaceCrewIn(o.index, o.station);
        (rec_.*o.advise)();
        // Absent.
        crew(o.index)->AssignDuty(DUTY_ON_STATION);
        // He has the right duty and still stands in the right room, so his death alone must keep
        // him silent.
        crew(o.index)->Die();
        (rec_.*o.advise)();
        EXPECT_TRUE(reports().empty());
        EXPECT_EQ(checks(), held);
        // Makes the member living again for the tests of the next officer.
        crew(o.index)->Init(o.index);
    }
}

TEST_F(Advice, StockLevelsAreReportedByStepsAsTheStockRises) {
    // One change of stock: the new amount, the messages expected from the next pass, and the
    // checks that should be held besides the station's own.
    struct Step {
        int stock;
        std::vector<int> said;
        std::vector<int> held;
    };
    struct Case {
        // The steps run in order on one ship, so a step depends on the one before. For the cryo
        // regulators, 0 gives 298, 5 replaces it with 297, 20 clears it, and a return to 0 gives
        // 298 again because its check is gone. Reports are therefore repeated when a level is
        // entered anew, whether the stock rises or falls.
        const char* what;
        int officer, station, item;
        std::vector<Step> steps;
    } const cases[] = {
        {"cryo filters", 6, 17, 26, {{0, {324}, {324}}, {30, {322}, {322}}, {150, {}, {}}, {10, {323}, {323}}}},
        {"medical item 25", 6, 17, 25, {{0, {327}, {327}}, {2, {326}, {326}}, {5, {325}, {325}}, {6, {}, {}}}},
        {"medical item 38", 6, 17, 38, {{0, {330}, {330}}, {4, {328}, {328}}, {9, {}, {}}}},
        {"deuterium", 1, 30, 71, {{0, {432}, {432}}, {24, {429}, {429}}, {49, {426}, {426}}, {50, {}, {}}}},
        {"engineering item 67", 1, 30, 67, {{0, {433}, {433}}, {40, {427}, {427}}, {60, {}, {}}}},
        {"cloak item 58", 1, 30, 58, {{0, {434}, {434}}, {10, {431}, {431}}}},
        {"cryo regulators", 5, 6, 6, {{0, {298}, {298}}, {5, {297}, {297}}, {20, {}, {}}, {0, {298}, {298}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        on_station(c.officer, c.station);
        // The medical officer's stock reports need a skill of 25 and his deck report 65, so 50
        // opens the ones wanted here.
        crew(c.officer)->Skill = 50;
        const int saved = rec_.Stock[static_cast<size_t>(c.item)];
        rec_.CrewAdvisories();  // the station message first
        rec_.Commands->Clear();
        // What is held before the steps, such as the arrival check. The expected list is this one
        // with the step's checks behind it, so a check of the previous level that stayed would
        // fail the comparison.
        const std::vector<int> base = checks();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.stock);
            rec_.Stock[static_cast<size_t>(c.item)] = static_cast<uint16_t>(s.stock);
            rec_.CrewAdvisories();
            EXPECT_EQ(said(c.officer), s.said);
            std::vector<int> expected = base;
            expected.insert(expected.end(), s.held.begin(), s.held.end());
            EXPECT_EQ(checks(), expected);
        }
        // The old amount goes back before the next case, which may have the same officer; a low
        // stock left behind would add its own message there.
        rec_.Stock[static_cast<size_t>(c.item)] = static_cast<uint16_t>(saved);
        rec_.CrewAdvisories();
        crew(c.officer)->AssignDuty(DUTY_AT_BASE);
        rec_.Checks->Clear();
        rec_.Commands->Clear();
    }
}

TEST_F(Advice, ACraftClassWithoutCloakingHasNoCloakReport) {
    // Works on a copy, so that the excluded system does not stay in the class the ship shares with
    // other code.
    AssetClass plain = *rec_.GetAssetClass();
    plain.system_excludes.push_back(20);
    rec_.AssetClassCache = &plain;
    on_station(1, 30);
    // With the stock at 0 a class that has the cloak would get message 434, as the stock cases
    // show; here just the arrival is announced.
    rec_.Stock[58] = 0;
    rec_.AdviseChiefEngineer();
    EXPECT_EQ(said(1), (std::vector<int>{444}));
    // The pointer refers to a local variable, so it must be reset before the test ends.
    rec_.AssetClassCache = nullptr;
}

TEST_F(Advice, LostContactIsCheckedCraftByCraftPerKind) {
    AssetClass with_vehicles = *rec_.GetAssetClass();
    // The entries are null because the number of them is what the test needs: it sets how many
    // vehicles are looked at.
    with_vehicles.other_craft.assign(2, nullptr);
    rec_.AssetClassCache = &with_vehicles;
    on_station(3, 3);
    rec_.AdviseCommsOfficer();
    ASSERT_EQ(said(3), (std::vector<int>{200}));

    // Two deployed fighters, the first without communications: the second clears what the first
    // set, so each pass reports again.
    rec_.FlightCraft[0].Status = rec_.FlightCraft[1].Status = CRAFT_DEPLOYED;
    // A condition of 10 counts as lost contact, and the 15 set further down counts as contact
    // restored.
    rec_.FlightCraft[0].Systems[4].SetCondition(10);
    rec_.AdviseCommsOfficer();
    // The craft of one kind share a single check. The first fighter adds it and the second, which
    // is in contact, removes it in the same pass, so the message comes again in the next.
    EXPECT_EQ(said(3), (std::vector<int>{196}));
    rec_.AdviseCommsOfficer();
    EXPECT_EQ(said(3), (std::vector<int>{196}));
    // A class of one fighter: its lost contact is reported once while it lasts.
    with_vehicles.fighters.assign(1, nullptr);
    rec_.AdviseCommsOfficer();
    rec_.AdviseCommsOfficer();
    // Two passes gave one message: the second fighter is still deployed but now beyond the count,
    // so nothing removes the check.
    EXPECT_EQ(said(3), (std::vector<int>{196}));
    rec_.FlightCraft[0].Systems[4].SetCondition(15);
    rec_.AdviseCommsOfficer();
    EXPECT_TRUE(said(3).empty());
    EXPECT_FALSE(rec_.HasCheck(196, 0, 0)) << "contact is back";
    with_vehicles.fighters.assign(4, nullptr);
    rec_.FlightCraft[0].Status = rec_.FlightCraft[1].Status = CRAFT_READY;
    // A fighter beyond the class's count is not looked at.
    rec_.FlightCraft[5].Status = CRAFT_DEPLOYED;
    // Index 5 lies beyond a class of four, so even a condition of 0 is not reported.
    rec_.FlightCraft[5].Systems[4].SetCondition(0);
    rec_.AdviseCommsOfficer();
    EXPECT_TRUE(said(3).empty());

    // Shuttles by their system 2, ground vehicles by their system 3.
    rec_.Shuttles[1].Status = CRAFT_DEPLOYED;
    rec_.Shuttles[1].Systems[2].SetCondition(0);
    // System 4 is set to full and system 2 to nothing, the reverse of what would pass if shuttles
    // were read like fighters. The values are exchanged below to prove it from the other side.
    rec_.Shuttles[1].Systems[4].SetCondition(100);
    rec_.GroundVehicles[1].Status = CRAFT_DEPLOYED;
    rec_.GroundVehicles[1].Systems[3].SetCondition(5);
    rec_.AdviseCommsOfficer();
    EXPECT_EQ(said(3), (std::vector<int>{197, 198}));
    rec_.Shuttles[1].Systems[2].SetCondition(100);
    rec_.Shuttles[1].Systems[4].SetCondition(0);
    rec_.AdviseCommsOfficer();
    EXPECT_FALSE(rec_.HasCheck(197, 0, 0)) << "the shuttle's system 4 is not its communications";
    // Must come before the local class goes out of scope, as the ship still points to it.
    rec_.AssetClassCache = nullptr;
}

TEST_F(Advice, TheMedicalOfficersReportsNeedSkill) {
    on_station(6, 17);
    rec_.Stock[26] = 0;
    // Both the missing filters and the contaminated deck are due from the start, so the officer's
    // skill is what holds their messages back.
    rec_.ContaminateDeck(1);
    ASSERT_TRUE(rec_.IsDeckContaminated(1));
    // Several tired medics searching and rested ones off duty: the rotation runs at any skill.
    for (int i = 57; i < 60; ++i) {
        crew(i)->AssignDuty(DUTY_SEARCHING);
        crew(i)->Fatigue = 50;
    }
    // The skill rises over one ship with the checks kept. Message 324 appears at 25 and not at 24,
    // and 313 at 65 and not at 64; a report already given does not come again at the next skill.
    struct Case {
        int skill;
        std::vector<int> said;
    } const cases[] = {{20, {355}}, {24, {}}, {25, {324}}, {64, {}}, {65, {313}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        crew(6)->Skill = static_cast<uint8_t>(c.skill);
        rec_.AdviseMedicalOfficer();
        EXPECT_EQ(said(6), c.said);
        // Checked from the first case on, where a skill of 20 is below both limits, to show that
        // relieving tired medics does not depend on it.
        for (int i = 57; i < 60; ++i) EXPECT_NE(crew(i)->GetDuty(), DUTY_SEARCHING) << "medic " << i;
    }
    rec_.DecontaminateDeck(1);
    rec_.AdviseMedicalOfficer();
    EXPECT_FALSE(rec_.HasCheck(313, 0, 0));
}

TEST_F(Advice, ResearchSamplesAreReportedOnceForGood) {
    on_station(7, 18);
    rec_.AdviseResearchOfficer();
    // Drops the arrival message, so that the lists below hold samples alone.
    rec_.Commands->Clear();
    rec_.Stock[376] = 2;
    rec_.Stock[380] = 5;  // not a sample the lab reports
    rec_.Stock[385] = 1;
    rec_.AdviseResearchOfficer();
    // The amount does not matter, 2 or 1 give one message each, and item 380 between them gives
    // none.
    EXPECT_EQ(said(7), (std::vector<int>{459, 467}));
    // The samples go to 0 and one comes back. A stock report would be repeated here, but these
    // checks stay when the stock is gone, so both passes are silent.
    rec_.Stock[376] = rec_.Stock[385] = 0;
    rec_.AdviseResearchOfficer();
    rec_.Stock[376] = 3;
    rec_.AdviseResearchOfficer();
    EXPECT_TRUE(said(7).empty());
    EXPECT_TRUE(rec_.HasCheck(459, 0, 0));
    EXPECT_TRUE(rec_.HasCheck(467, 0, 0));
    rec_.Stock[379] = 1;
    rec_.Stock[381] = 1;
    rec_.AdviseResearchOfficer();
    EXPECT_EQ(said(7), (std::vector<int>{462, 463}));
}

TEST_F(Advice, TheCombatOfficerHurriesPreparingMarinesInTheGearStore) {
    on_station(5, 6);
    // The cast gives null if the crew member is not a marine, which the assertion catches before
    // the pointers are used.
    auto* quick = dynamic_cast<MarineMember*>(crew(80));
    auto* far = dynamic_cast<MarineMember*>(crew(81));
    ASSERT_TRUE(quick && far);
    rec_.PlaceCrewIn(80, 54);
    rec_.PlaceCrewIn(81, 40);
    ASSERT_TRUE(room(54)->Status() & COMP_GEAR) << "the troop bay holds gear";
    quick->PrepCountdown = 9;
    far->PrepCountdown = 9;
    rec_.AdviseCombatOfficer();
    // One pass brings the countdown from 9 to 5 for the marine beside the gear, while the other
    // one's is not touched.
    EXPECT_EQ(quick->PrepCountdown, 5);
    EXPECT_EQ(far->PrepCountdown, 9) << "no gear store there";
}

// ---------------------------------------------------------------- shifts

class Shifts : public shipfix::Ship {
protected:
    // Member i: duty, fatigue and condition (a vacant or dead slot made a living member first).
    void set(int i, int duty, int fatigue = 0, int condition = 100) {
        // Init has to come first, as the duty, fatigue and condition written after it would
        // otherwise be open to being replaced.
        CrewMember* m = crew(i);
        if (m->GetFlags() & (CREW_VACANT | CREW_DEAD)) m->Init(i);
        m->AssignDuty(duty);
        m->Fatigue = static_cast<int8_t>(fatigue);
        m->Condition = static_cast<int8_t>(condition);
    }
    // Looks at twenty members from the first: medics are 57 to 76 and engineers 17 to 36. Tired
    // means a fatigue above 25 or a condition below 75, so 25 and 75 themselves still count as
    // fit.
    int count(int first, int duty, bool tired) {
        int k = 0;
        for (int i = first; i < first + 20; ++i) {
            const CrewMember* m = crew(i);
            k += m->GetDuty() == duty && (m->GetFatigue() > 25 || m->GetCondition() < 75) == tired;
        }
        return k;
    }
};

TEST_F(Shifts, MedicsFiveSearchingAndTenAtWork) {
    // Everyone starts on a duty the rotation does not touch, and the groups for the test are then
    // taken out of them. Medics 73 to 76 remain as they are, the four counted at the end.
    for (int i = 57; i < 77; ++i) set(i, DUTY_MEDIBAY);  // no class
    for (int i = 57; i < 60; ++i) set(i, DUTY_SEARCHING, 40);
    for (int i = 60; i < 62; ++i) set(i, DUTY_ON_STATION);
    for (int i = 62; i < 72; ++i) set(i, DUTY_NONE, 10, 90);
    set(72, DUTY_ON_STATION, 0, 70);  // tired on station
    rec_.MedicRotation();
    for (int i = 57; i < 60; ++i) EXPECT_EQ(crew(i)->GetDuty(), DUTY_NONE) << "medic " << i;
    EXPECT_EQ(crew(72)->GetDuty(), DUTY_NONE);
    EXPECT_EQ(count(57, DUTY_SEARCHING, false), 5);
    EXPECT_EQ(count(57, DUTY_SEARCHING, true), 0);
    // Twelve medics are fit, two on station and ten off duty. Five search and five stand on
    // station, which makes the ten at work and leaves two in reserve.
    EXPECT_EQ(count(57, DUTY_ON_STATION, false) + count(57, DUTY_SEARCHING, false), 10);
    EXPECT_EQ(count(57, DUTY_ON_STATION, true), 0);
    EXPECT_EQ(count(57, DUTY_MEDIBAY, false), 4) << "the others are left alone";

    // Not enough rested medics: the searchers come first.
    for (int i = 57; i < 77; ++i) set(i, DUTY_MEDIBAY);
    // Three rested medics are fewer than the five searchers wanted, so they all search and none is
    // left for the station.
    for (int i = 57; i < 60; ++i) set(i, DUTY_NONE);
    set(60, DUTY_NONE, 20);  // off, not rested
    rec_.MedicRotation();
    EXPECT_EQ(count(57, DUTY_SEARCHING, false), 3);
    // A fatigue of 20 is not tired by the limit of 25, yet is too much for being called up; the
    // ten that were called above had 10.
    EXPECT_EQ(crew(60)->GetDuty(), DUTY_NONE);
}

TEST_F(Shifts, EngineersTakeOverTiredOnesDutiesAndTheStationIsFilled) {
    // The others are put at the base, so that engineers 20 and 21 are the ones who can relieve
    // somebody.
    for (int i = 17; i < 37; ++i) set(i, DUTY_AT_BASE);
    set(17, 12, 60);                    // tired, repairing system 12
    set(18, kDutyDeconDeck1 + 2, 0, 60);  // tired, decontaminating deck 3
    set(19, 40, 50);                    // tired, repairing system 40
    set(20, DUTY_ON_STATION);           // fit
    set(21, DUTY_NONE, 0, 100);         // rested
    set(22, DUTY_ON_STATION, 30);       // tired on station
    rec_.EngineerRotation();
    // Two fresh engineers took over two of the three tired ones' duties; the third works on.
    std::vector<int> duties;
    // Engineer 20 was fit on station and 21 rested off duty; both are drawn on for relief.
    for (int i = 20; i <= 21; ++i) duties.push_back(crew(i)->GetDuty());
    int working_on = 0;
    for (int i = 17; i <= 19; ++i) {
        // A tired engineer is off duty once relieved. One who finds no relief keeps his duty, so
        // that the work does not stop.
        if (crew(i)->GetDuty() == DUTY_NONE) continue;
        ++working_on;
        EXPECT_TRUE(crew(i)->GetDuty() == 12 || crew(i)->GetDuty() == kDutyDeconDeck1 + 2 || crew(i)->GetDuty() == 40);
    }
    EXPECT_EQ(working_on, 1) << "nobody left to relieve the third";
    // The test does not fix who relieves whom or which of the three works on, so both lists of
    // duties are sorted before they are compared.
    std::sort(duties.begin(), duties.end());
    std::vector<int> taken;
    for (int i = 17; i <= 19; ++i)
        if (crew(i)->GetDuty() == DUTY_NONE) taken.push_back(i == 17 ? 12 : i == 18 ? kDutyDeconDeck1 + 2 : 40);
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(duties, taken) << "each takes over the relieved one's own duty";
    EXPECT_EQ(crew(22)->GetDuty(), DUTY_NONE) << "tired on station goes off";

    // Fewer than ten at work: rested engineers go to the station until ten.
    for (int i = 17; i < 37; ++i) set(i, DUTY_NONE, 5, 90);
    // The duties are 47, 48 and 49, which are repairs and count as being at work.
    for (int i = 17; i < 20; ++i) set(i, 30 + i);  // three fit repairers
    rec_.EngineerRotation();
    // Three repairers and seven on station make ten; the other ten rested engineers stay off.
    EXPECT_EQ(count(17, DUTY_ON_STATION, false), 7);
}

}  // namespace
