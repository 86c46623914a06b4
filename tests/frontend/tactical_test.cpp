// The tactical computer's rules over a new commander of the sample carrier (8 fighters, 4
// shuttles, 4 ground vehicles): the duty stepping with its kept duties, wraps and the allowed sets
// at each alert level, the duty list and the duty it leaves in place, the packing of crew rows
// over scroll pages, the medical bay's patients and paging, and when each treatment is possible.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/game_exit.h"
#include "frontend/fe_roster.h"
#include "frontend/tactical.h"
#include "player/assetmgr.h"
#include "player/cmdlist.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/player.h"
#include "career_suite.h"
#include "support/mkdata_suite.h"

namespace {

// The slot of a CrewIndex in PlayerRecord::Crew (ten reserve engineers sit before CrewIndex 37).
size_t slot_of(int index) { return static_cast<size_t>(index < 37 ? index : index + 10); }

// Gives each test a freshly prepared commander, reached through the shared gamer pointer. A table
// test that changes the ship in its rows can call fresh_player again to get back to the same
// starting state without leaving the test.
class TacticalRules : public CareerSuite {
protected:
    // A fatal assertion inside a called function returns only from that function, so the failure
    // has to be checked here before gamer is touched. The same check follows new_commander and the
    // reset inside the duty table's loop.
    void SetUp() override {
        CareerSuite::SetUp();
        if (HasFatalFailure()) return;
        fresh_player();
    }
    // A new commander on a quiet ship: everyone off duty with no history, not ready, every craft
    // ready and aboard, no vehicle loaded, the alert level green.
    void fresh_player() {
        new_commander("JANE ROE");
        if (HasFatalFailure()) return;
        PlayerRecord& p = *gamer;
        quiet_crew_and_craft(p);
        // The index range has slots for which GetCrewMember gives null, so each result is tested.
        // Only the ready and temporary-duty bits are cleared and the other flags stay. The duty
        // table relies on this: a temporary-duty bit found after a step must have been set by that
        // step.
        for (int i = 0; i <= 236; ++i)
            if (CrewMember* m = p.GetCrewMember(i))
                m->Flags = static_cast<int16_t>(m->Flags & ~(CREW_READY | CREW_TEMPORARY_DUTY));
        // The rules tested here depend on these systems: the transporter duty closes when system 6
        // is at 0, and cloning when system 23 is. They start at full condition so that a refusal
        // comes from what the test itself changed.
        for (int system : {3, 6, 23}) p.GetSystemRecord(system).SetCondition(100);
        p.ShipCondition = 1;
    }
    // Dereferences without a null check, so pass only an index whose slot is filled.
    CrewMember& member(int index) { return *gamer->GetCrewMember(index); }
    // Keeps the duty codes and drops the texts. A set also drops order and duplicates, so a test
    // that cares about order must look at the list itself, as the is_sorted check does.
    static std::set<int> codes(const std::vector<std::pair<int, std::string>>& list) {
        std::set<int> out;
        for (const auto& e : list) out.insert(e.first);
        return out;
    }
};

// Each row makes one call to next_allowed_duty from a known duty, with a step of 1 or -1. The step
// moves on past duties the member may not take until it meets an allowed one: an engineer going up
// from 845 lands on 860, because nothing between is open to that member.
TEST_F(TacticalRules, NextAllowedDutyTable) {
    // The index has to agree with the page given in the row: pilots go with page 2, engineers with
    // 3, flight engineers with 4 and marines with 6. The commander is index 0 on page 1.
    constexpr int kPilot = 9, kOtherPilot = 10, kEngineer = 17, kFlightEngineer = 37, kMarine = 77;
    using Setup = std::function<void(PlayerRecord&)>;
    const Setup none = [](PlayerRecord&) {};
    struct Case {
        const char* what;
        int page, index, duty, step, alert;
        Setup setup;
        int expected;
        bool temporary_flag;
    };
    // Builds a setup with the craft away and the member in a given compartment. Both are needed
    // for the duty to be kept: craft 2 goes with duty 747 (745 + 2) and compartment 61, while
    // compartment 62 lets the duty step on to 748. The capture is by value because the setup runs
    // long after these parameters are gone.
    auto flying = [](int f, int member, int compartment) {
        return [=](PlayerRecord& p) {
            p.FlightCraft[static_cast<size_t>(f)].Status = CRAFT_DEPLOYED;
            p.GetCrewMember(member)->CompartmentId = static_cast<int16_t>(compartment);
        };
    };
    // Columns are page, index, starting duty, step, alert level, setup, expected duty and whether
    // the temporary-duty flag must be set afterwards. A kept duty gives itself back in both
    // directions and leaves the flag clear, even at alert level 4.
    const Case cases[] = {
        // Kept duties.
        {"pilot flying a craft that is away keeps it", 2, kPilot, 747, 1, 1, flying(2, kPilot, 61), 747, false},
        {"... also stepping down", 2, kPilot, 747, -1, 1, flying(2, kPilot, 61), 747, false},
        {"... at alert level 4", 2, kPilot, 747, 1, 4, flying(2, kPilot, 61), 747, false},
        {"pilot duty of a craft aboard steps on", 2, kPilot, 747, 1, 1, none, 748, false},
        {"pilot duty, craft away but someone else's cockpit", 2, kPilot, 747, 1, 1, flying(2, kPilot, 62), 748, false},
        {"copilot flying a craft that is away keeps it", 2, kPilot, 763, 1, 1, flying(2, kPilot, 61), 763, false},
        {"flight-craft duty of an existing craft stays", 2, kPilot, 780, 1, 1, none, 780, false},
        {"flight-craft duty of a craft the class lacks steps", 2, kPilot, 790, 1, 1, none, 841, false},
        {"shuttle pilot of a shuttle that is away", 6, kMarine, 843, 1, 1,
         [](PlayerRecord& p) {
             // Shuttle duties count from 842, so 843 belongs to shuttle 1. Its pilot is recognised
             // by compartment 76. The next row sends the same shuttle away without moving the
             // member, and the duty steps on to 844.
             p.Shuttles[1].Status = CRAFT_DEPLOYED;
             p.GetCrewMember(77)->CompartmentId = 76;
         },
         843, false},
        {"shuttle away, member not its pilot", 6, kMarine, 843, 1, 1,
         [](PlayerRecord& p) { p.Shuttles[1].Status = CRAFT_DEPLOYED; }, 844, false},
        {"shuttle duty of an existing shuttle stays", 3, kEngineer, 864, 1, 1, none, 864, false},
        {"vehicle driver of a vehicle that is away", 6, kMarine, 884, 1, 1,
         [](PlayerRecord& p) {
             // Vehicle duties count from 883, so 884 is vehicle 1, with compartment 92 for its
             // driver.
             p.GroundVehicles[1].Status = CRAFT_DEPLOYED;
             p.GetCrewMember(77)->CompartmentId = 92;
         },
         884, false},
        {"vehicle driver, vehicle on a shuttle not aboard", 6, kMarine, 884, 1, 1,
         [](PlayerRecord& p) {
             // LoadedVehicle holds a vehicle index, so this puts vehicle 1 on shuttle 0. The
             // vehicle's own status is left alone: being on a shuttle that is away is enough to
             // count as away.
             p.Shuttles[0].LoadedVehicle = 1;
             p.Shuttles[0].Status = CRAFT_DEPLOYED;
             p.GetCrewMember(77)->CompartmentId = 92;
         },
         884, false},
        {"vehicle driver, vehicle at home", 6, kMarine, 884, 1, 1,
         [](PlayerRecord& p) { p.GetCrewMember(77)->CompartmentId = 92; }, 885, false},
        {"at base stays", 3, kEngineer, 859, 1, 1, none, 859, false},
        {"at large stays", 3, kEngineer, 862, -1, 4, none, 862, false},
        {"extraction stays", 3, kEngineer, 882, 1, 1, none, 882, false},
        // Stepping and its wraps.
        {"off duty up wraps to 743, then on station", 3, kEngineer, kDutyOff, 1, 1, none, 744, false},
        {"a repair duty up enters the cycle", 3, kEngineer, 100, 1, 1, none, 744, false},
        {"899 up wraps to off duty", 3, kEngineer, 899, 1, 1, none, kDutyOff, false},
        {"743 down leaves the cycle for off duty", 3, kEngineer, 743, -1, 1, none, kDutyOff, false},
        {"a repair duty down is off duty", 3, kEngineer, 100, -1, 1, none, kDutyOff, false},
        {"off duty down wraps to 899 and on to the last vehicle", 3, kEngineer, kDutyOff, -1, 1, none, 886, false},
        {"on station down is off duty", 3, kEngineer, 744, -1, 1, none, kDutyOff, false},
        // The allowed set at ordinary alert levels.
        {"pilot seat taken: the next free one", 2, kPilot, 744, 1, 1,
         [](PlayerRecord& p) { p.GetCrewMember(kOtherPilot)->Duty = 745; }, 746, false},
        {"no pilot seat in a craft the class lacks", 2, kPilot, 752, 1, 1, none, 761, false},
        {"copilot seats only in existing craft", 2, kPilot, 768, 1, 1, none, 841, false},
        {"the commander may pilot", 1, 0, 744, 1, 1, none, 745, false},
        {"the commander is no copilot", 1, 0, 760, 1, 1, none, 841, false},
        {"an engineer flies nothing", 3, kEngineer, 744, 1, 1, none, 841, false},
        {"a flight engineer readies a craft", 4, kFlightEngineer, 744, 1, 1, none, 793, false},
        {"two readiers already on craft 0", 4, kFlightEngineer, 744, 1, 1,
         [](PlayerRecord& p) {
             // Readying duties count from 793, one per craft, and two members fill one. With both
             // places on craft 0 taken, the step goes on to craft 1 at 794.
             p.GetCrewMember(38)->Duty = 793;
             p.GetCrewMember(39)->Duty = 793;
         },
         794, false},
        {"transporter full", 3, kEngineer, 744, 1, 1,
         [](PlayerRecord& p) {
             // Ten members, 20 to 29, fill the transporter duty, so 841 is passed over for the
             // first shuttle at 842.
             for (int i = 20; i < 30; ++i) p.GetCrewMember(i)->Duty = 841;
         },
         842, false},
        {"transporter room destroyed", 3, kEngineer, 744, 1, 1,
         [](PlayerRecord& p) { p.GetSystemRecord(6).SetCondition(0); }, 842, false},
        {"destroyed and away shuttles are skipped", 3, kEngineer, 841, 1, 1,
         [](PlayerRecord& p) {
             // Shuttle 0 is closed because it is destroyed and shuttle 1 because it is away. The
             // step from 841 therefore passes 842 and 843 and stops at 844.
             p.Shuttles[0].Status = CRAFT_DESTROYED;
             p.Shuttles[1].Status = CRAFT_DEPLOYED;
         },
         844, false},
        {"after the shuttles an engineer goes to the medical bay", 3, kEngineer, 845, 1, 1, none, 860, false},
        {"a destroyed medical bay takes nobody in", 3, kEngineer, 845, 1, 1,
         [](PlayerRecord& p) { p.GetSystemRecord(kMedibaySystem).SetCondition(14); }, 861, false},
        {"a badly damaged one still does", 3, kEngineer, 845, 1, 1,
         [](PlayerRecord& p) { p.GetSystemRecord(kMedibaySystem).SetCondition(15); }, 860, false},
        {"a marine searches", 6, kMarine, 845, 1, 1, none, 858, false},
        {"a marine not ready prepares for combat", 6, kMarine, 878, 1, 1, none, 879, false},
        {"a ready marine does not", 6, kMarine, 878, 1, 1,
         [](PlayerRecord& p) { p.GetCrewMember(77)->Flags |= CREW_READY; }, 883, false},
        {"no vehicle seat when its shuttle is away", 6, kMarine, 879, 1, 1,
         [](PlayerRecord& p) {
             // Index 0 is a real vehicle here, not a mark for an empty shuttle. Vehicle 0 is away
             // with shuttle 2, so its duty 883 is skipped and 884 is next.
             p.Shuttles[2].LoadedVehicle = 0;
             p.Shuttles[2].Status = CRAFT_DEPLOYED;
         },
         884, false},
        {"vehicle full", 6, kMarine, 879, 1, 1,
         [](PlayerRecord& p) {
             // Four other marines, 78 to 81, fill vehicle 0. The marine being stepped is not among
             // them, so the seats are taken purely by others.
             for (int i = 78; i < 82; ++i) p.GetCrewMember(i)->Duty = 883;
         },
         884, false},
        // Alert level 4: evacuation seats only, and each step marks the member.
        {"evacuation: no on-station duty", 3, kEngineer, kDutyOff, 1, 4, none, 841, true},
        {"evacuation: no medical bay", 3, kEngineer, 845, 1, 4, none, 861, true},
        {"evacuation: no searching marines", 6, kMarine, 845, 1, 4, none, 861, true},
        {"evacuation: a pilot still takes a seat", 2, kPilot, kDutyOff, 1, 4, none, 745, true},
        {"evacuation: no readying", 4, kFlightEngineer, 792, 1, 4, none, 841, true},
        {"evacuation: vehicles", 3, kEngineer, 882, -1, 4, none, 882, false},
        {"evacuation: down from off duty", 3, kEngineer, kDutyOff, -1, 4, none, 886, true},
    };
    for (const Case& c : cases) {
        // The setups deploy craft, wreck systems and move crew, so every row needs its own reset;
        // otherwise a shuttle lost in one row would change the answers of the rows after it.
        fresh_player();
        if (HasFatalFailure()) return;
        // Read from gamer again after the reset rather than kept from an earlier pass.
        PlayerRecord& p = *gamer;
        // The reset puts the alert level back to 1, so the row's level can only be set after it.
        p.ShipCondition = static_cast<int16_t>(c.alert);
        c.setup(p);
        EXPECT_EQ(next_allowed_duty(p, c.page, c.index, c.duty, c.step), c.expected) << c.what;
        // The reset cleared this flag, so finding it set shows that the call did it. A real step
        // at level 4 sets it; a kept duty at level 4, such as 862, does not.
        EXPECT_EQ((member(c.index).GetFlags() & CREW_TEMPORARY_DUTY) != 0, c.temporary_flag) << c.what;
    }
}

// Checks which duties are offered to each kind of member, and that building the list leaves the
// member's stored duty as it was.
TEST_F(TacticalRules, DutyListPerPageAndTheRealDutyStays) {
    PlayerRecord& p = *gamer;
    // A system engineer on station with a history.
    CrewMember& e = member(17);
    // Duty and previous duty get different values, so if collecting the list overwrote one or
    // swapped the two, the checks below would show it.
    e.Duty = 744;
    e.PreviousDuty = 100;
    e.CompartmentId = 30;
    auto list = duty_list_collect(p, 3, 17);
    // The full set for an engineer: on station, the transporter, shuttles 842 to 845, the medical
    // bay, 861, vehicles 883 to 886 and off duty. Flying, readying, searching and combat
    // preparation are missing because they belong to other crew.
    EXPECT_EQ(codes(list), (std::set<int>{744, 841, 842, 843, 844, 845, 860, 861, 883, 884, 885, 886, kDutyOff}));
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
    // The list ascends by code and kDutyOff is the highest code in it, so the off-duty entry is
    // last.
    EXPECT_EQ(list.back().second, "OFF DUTY") << "off duty with a task";
    EXPECT_EQ(e.Duty, 744);
    EXPECT_EQ(e.PreviousDuty, 100);
    EXPECT_EQ(tac_duty_text(p, 17), p.CrewDutyText(17)) << "on station reads the record's text";

    // Pilots: eight pilot and eight copilot seats besides the common duties.
    const auto pilot = codes(duty_list_collect(p, 2, 9));
    // Eight fighters give pilot duties 745 to 752 and copilot duties 761 to 768.
    for (int f = 0; f < 8; ++f) {
        EXPECT_TRUE(pilot.count(745 + f)) << f;
        EXPECT_TRUE(pilot.count(761 + f)) << f;
    }
    // 753 would be the pilot seat of a ninth craft, which this carrier lacks.
    EXPECT_FALSE(pilot.count(753));
    EXPECT_FALSE(pilot.count(793));
    // Flight engineers ready craft; marines search and prepare; the commander only pilots.
    EXPECT_TRUE(codes(duty_list_collect(p, 4, 37)).count(793));
    const auto marine = codes(duty_list_collect(p, 6, 77));
    EXPECT_TRUE(marine.count(858) && marine.count(879));
    const auto commander = codes(duty_list_collect(p, 1, 0));
    EXPECT_TRUE(commander.count(745));
    EXPECT_FALSE(commander.count(761));

    // A pilot flying a craft that is away: the list holds only that duty.
    p.FlightCraft[2].Status = CRAFT_DEPLOYED;
    // The craft being away is not enough; the pilot must also hold its duty and sit in its
    // compartment. Then every step gives 747 back, so the list can hold nothing else.
    member(9).Duty = 747;
    member(9).CompartmentId = 61;
    list = duty_list_collect(p, 2, 9);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].first, 747);
    EXPECT_EQ(member(9).Duty, 747);

    // Evacuation: never on station or the medical bay.
    p.ShipCondition = 4;
    const auto evacuate = codes(duty_list_collect(p, 3, 17));
    EXPECT_FALSE(evacuate.count(744));
    EXPECT_FALSE(evacuate.count(860));
    EXPECT_TRUE(evacuate.count(861) && evacuate.count(kDutyOff) && evacuate.count(841));
    EXPECT_EQ(member(17).Duty, 744) << "the real duty is back after the list";
}

// Covers how crew entries are cut into scroll pages and where each row is drawn.
TEST_F(TacticalRules, RowsPackAcrossScrollPages) {
    PlayerRecord& p = *gamer;
    const TacCrewLayout& marines = tac_layout(6);
    // Forty entries at twenty a page make exactly two scroll pages, numbered 0 and 1. The
    // expectations below depend on these two figures, so the test stops if they differ.
    ASSERT_EQ(marines.rows_per_page, 20);
    ASSERT_EQ(marines.entries, 40);
    // Every marine listed: page 2 shows marines 97-116.
    for (int k = 0; k < 40; ++k)
        if (!tac_listed(p.GetCrewMember(77 + k))) p.Crew[slot_of(77 + k)] = std::make_unique<CrewMember>();
    // Page 1 begins twenty entries after marine 77, hence 97.
    auto rows = tac_rows_place(p, 6, 1);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows.front().index, 97);
    EXPECT_EQ(rows.back().index, 116);
    EXPECT_EQ(rows.front().y, 69 + 42);
    // Rows are 15 apart and the first is at 111, so the twentieth is at 111 + 19 * 15 = 396.
    EXPECT_EQ(rows.back().y, 69 + 42 + 19 * 15);
    EXPECT_TRUE(tac_scroll_down(6, 0));
    EXPECT_FALSE(tac_scroll_down(6, 1));
    EXPECT_FALSE(tac_scroll_down(1, 0)) << "nine officers fit one page";
    // Unlisted members leave no gap within the scroll page.
    p.Crew[slot_of(98)] = std::make_unique<Unlisted>();
    // Crew is addressed by slot, not by index: index 99 is slot 109. The assignment destroys the
    // member that was there, so a reference taken earlier to that member must not be used
    // afterwards.
    p.Crew[slot_of(99)] = std::make_unique<Unlisted>();
    rows = tac_rows_place(p, 6, 1);
    // A page covers a fixed range of entries, so two unlisted members make it shorter: 18 rows.
    // Marine 100 moves up to the second row, at 111 + 15 = 126.
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[1].index, 100);
    EXPECT_EQ(rows[1].y, 69 + 42 + 15);
    // The first scroll page is untouched by them.
    EXPECT_EQ(tac_rows_place(p, 6, 0).size(), 20u);
    // Guests: ten rows of 20 from row 90.
    const TacCrewLayout& guests = tac_layout(7);
    EXPECT_EQ(guests.rows_per_page, 10);
    // The table is centred on x 310 by its column widths. They add up to 535, and integer division
    // makes the half 267, so the left edge is at 43.
    EXPECT_EQ(tac_table_left(tac_layout(1)), 310 - (120 + 55 + 55 + 80 + 55 + 170) / 2);
}

TEST_F(TacticalRules, PatientsAndPaging) {
    PlayerRecord& p = *gamer;
    EXPECT_TRUE(medical_patients(p).empty());
    // A living patient needs both the duty and the compartment. Member 58 below has the duty but
    // is still elsewhere, and is not listed.
    auto in_bay = [&](int i) {
        member(i).Duty = DUTY_MEDIBAY;
        member(i).CompartmentId = kCompartmentMedibay;
    };
    member(3).Flags = CREW_DEAD;                            // dead officer: always
    member(4).Flags = CREW_CLONING | CREW_PRESENT;          // cloning officer: always
    member(10).Flags = CREW_DEAD;                           // dead pilot: always
    // An ordinary duty, to show that a dead pilot is listed without being assigned to the bay.
    member(10).Duty = 744;
    member(17).Flags = CREW_DEAD;                           // dead engineer: never
    // Even with the bay's duty and compartment, a dead engineer stays off the list.
    in_bay(17);
    in_bay(18);                                             // engineer in the bay
    in_bay(57);                                             // medic in the bay
    member(58).Duty = DUTY_MEDIBAY;                         // on the way, not there yet
    member(58).CompartmentId = 11;
    in_bay(5);                                              // officer in the bay
    // Patients come in ascending index order, whatever order they were set up in: 5 was placed
    // last but stands third.
    EXPECT_EQ(medical_patients(p), (std::vector<int>{3, 4, 5, 10, 18, 57}));

    // Paging at 20 and 21 patients.
    for (int i = 0; i <= 196; ++i)
        if (CrewMember* m = p.GetCrewMember(i)) m->Flags = static_cast<int16_t>(m->Flags & ~(CREW_DEAD | CREW_CLONING));
    // Members 5, 18 and 57 still have the bay as their compartment. Taking away the duty is enough
    // to remove them, so the count starts from zero.
    for (int i = 0; i <= 196; ++i)
        if (CrewMember* m = p.GetCrewMember(i)) m->Duty = kDutyOff;
    for (int i = 20; i < 40; ++i) in_bay(i);
    ASSERT_EQ(medical_patients(p).size(), 20u);
    // Twenty patients fill page 0 exactly, so there is nothing to scroll to. The twenty-first
    // opens page 1, which is then the last.
    EXPECT_FALSE(medical_scroll_down(0, 20));
    in_bay(40);
    ASSERT_EQ(medical_patients(p).size(), 21u);
    EXPECT_TRUE(medical_scroll_down(0, 21));
    EXPECT_FALSE(medical_scroll_down(1, 21));

    // The medical officer on station: duty 744 in the bay.
    member(6).Duty = 744;
    member(6).CompartmentId = kCompartmentMedibay;
    EXPECT_TRUE(medical_officer_on_station(p));
    // The duty is still 744, so the false result comes from the compartment alone.
    member(6).CompartmentId = 3;
    EXPECT_FALSE(medical_officer_on_station(p));
}

// The first half asks which of the four actions is possible for many patients; the second runs
// actions and checks what they change.
TEST_F(TacticalRules, ActionAvailabilityAndEffects) {
    PlayerRecord& p = *gamer;
    // A class that carries the cloning module.
    AssetClass cloning_class = *p.GetAssetClass();
    // With no system excluded, the copied class carries the cloning module, so the clone column
    // can be true. Without this, each clone expectation would be false whatever the patient's
    // state.
    cloning_class.system_excludes.clear();
    p.AssetClassCache = &cloning_class;
    // Puts a member in the bay and replaces all flags rather than adding to them, so nothing is
    // left from the row before. The condition is stored in eight signed bits; the 0 to 100 used
    // here fits.
    auto patient = [&](int i, int flags, int condition) {
        CrewMember& m = member(i);
        m.Flags = static_cast<int16_t>(flags);
        m.Condition = static_cast<int8_t>(condition);
        m.Duty = DUTY_MEDIBAY;
        m.CompartmentId = kCompartmentMedibay;
    };
    using Setup = std::function<void(PlayerRecord&)>;
    // The usual state for treatment: the medical officer on duty 744, and three each of items 25
    // and 38, which treating and curing use up.
    const Setup ready = [](PlayerRecord& q) {
        q.GetCrewMember(6)->Duty = 744;
        q.Stock[25] = 3;
        q.Stock[38] = 3;
    };
    struct Case {
        const char* what;
        int index, flags, condition;
        Setup setup;
        // These answers match action numbers 0 to 3 in this order.
        bool treat, clone, release, cure;
    };
    const int present = CREW_PRESENT;
    // Treating takes a patient below full condition, and the dead and vacant rows count as such.
    // Curing takes an infection. Releasing takes a living patient in the bay and needs neither the
    // officer nor supplies.
    const Case cases[] = {
        {"wounded engineer", 20, present, 60, ready, true, false, true, false},
        {"healthy engineer cannot be treated", 20, present, 100, ready, false, false, true, false},
        {"infected engineer", 20, present | CREW_INFECTED, 60, ready, true, false, true, true},
        {"medical officer away", 20, present | CREW_INFECTED, 60,
         [](PlayerRecord& q) {
             // Supplies are present, so the missing officer is the only thing that blocks treating
             // and curing.
             q.Stock[25] = 3;
             q.Stock[38] = 3;
         },
         false, false, true, false},
        {"the medical officer treats itself", 6, present | CREW_INFECTED, 60,
         [](PlayerRecord& q) {
             // Member 6 is both patient and medical officer. Its duty is that of a patient, not
             // 744, and still it can treat and cure itself.
             q.Stock[25] = 3;
             q.Stock[38] = 3;
         },
         true, false, true, true},
        {"no supplies", 20, present | CREW_INFECTED, 60,
         [](PlayerRecord& q) {
             // The officer is on station here, so the empty stock alone is what blocks treating
             // and curing.
             q.GetCrewMember(6)->Duty = 744;
             q.Stock[25] = 0;
             q.Stock[38] = 0;
         },
         false, false, true, false},
        {"dead officer", 3, CREW_DEAD, 0, ready, true, true, false, false},
        {"dead engineer is no clone", 20, CREW_DEAD, 0, ready, true, false, false, false},
        {"cloning officer", 3, CREW_DEAD | CREW_CLONING, 0, ready, false, false, false, false},
        {"suspended clone", 3, CREW_DEAD | CREW_CLONE_SUSPENDED, 0, ready, false, false, false, false},
        {"cloning module destroyed", 3, CREW_DEAD, 0,
         [&](PlayerRecord& q) {
             ready(q);
             // Comes after ready, so losing the module is the only difference from the dead
             // officer's row: treating stays possible and cloning does not.
             q.GetSystemRecord(23).SetCondition(0);
         },
         true, false, false, false},
        {"main computer destroyed, officer on station", 3, CREW_DEAD, 0,
         [&](PlayerRecord& q) {
             ready(q);
             // An officer on station is enough for cloning when system 3 is out.
             q.GetSystemRecord(3).SetCondition(0);
         },
         true, true, false, false},
        {"main computer destroyed, officer away", 3, CREW_DEAD, 0,
         [](PlayerRecord& q) { q.GetSystemRecord(3).SetCondition(0); }, false, false, false, false},
        {"vacant slot", 20, CREW_VACANT, 0, ready, true, false, false, false},
        {"released engineer", 20, present, 60,
         [&](PlayerRecord& q) {
             ready(q);
             // The compartment still says medical bay, but without the duty the member is no
             // longer a patient and no action is left.
             q.GetCrewMember(20)->Duty = kDutyOff;
         },
         false, false, false, false},
    };
    for (const Case& c : cases) {
        // This loop does not build a new commander for each row, so it undoes by hand what the
        // setups change: the officer's duty, both stocks and systems 3 and 23. A new setup that
        // touches something else needs its own reset here.
        member(6).Duty = kDutyOff;
        p.Stock[25] = p.Stock[38] = 0;
        for (int s : {3, 23}) p.GetSystemRecord(s).SetCondition(100);
        patient(c.index, c.flags, c.condition);
        // Must follow patient, which sets duty and flags; the released row works by overwriting
        // that duty.
        c.setup(p);
        EXPECT_EQ(medical_action_possible(p, c.index, 0), c.treat) << c.what;
        EXPECT_EQ(medical_action_possible(p, c.index, 1), c.clone) << c.what;
        EXPECT_EQ(medical_action_possible(p, c.index, 2), c.release) << c.what;
        EXPECT_EQ(medical_action_possible(p, c.index, 3), c.cure) << c.what;
    }
    // The sample carrier itself has no cloning module.
    p.AssetClassCache = nullptr;
    patient(3, CREW_DEAD, 0);
    ready(p);
    // Patient, officer and supplies are the same as in the dead officer's row, where cloning was
    // possible. Only the class differs.
    EXPECT_FALSE(medical_action_possible(p, 3, 1));
    p.AssetClassCache = &cloning_class;

    // Effects: a treatment takes one of item 25, a cure one of item 38 and clears the infection,
    // a release puts the patient off duty; an action no longer possible does nothing.
    for (int s : {3, 23}) p.GetSystemRecord(s).SetCondition(100);
    patient(20, present | CREW_INFECTED, 60);
    ready(p);
    EXPECT_TRUE(medical_action_run(p, 20, 0));
    EXPECT_EQ(p.Stock[25], 2);
    // The treatment left the infection in place, so a cure is still possible after it.
    EXPECT_TRUE(medical_action_run(p, 20, 3));
    EXPECT_EQ(p.Stock[38], 2);
    EXPECT_EQ(member(20).GetFlags() & CREW_INFECTED, 0);
    EXPECT_FALSE(medical_action_run(p, 20, 3)) << "cured already";
    // A refused action must not use up supplies: the stock stays at the 2 left by the first cure.
    EXPECT_EQ(p.Stock[38], 2);
    EXPECT_TRUE(medical_action_run(p, 20, 2));
    EXPECT_EQ(member(20).GetDuty(), kDutyOff);
    EXPECT_FALSE(medical_action_run(p, 20, 2)) << "released already";
    EXPECT_EQ(medical_row_texts(p, 20)[4], "RELEASED");
    // Cloning starts the clone.
    patient(3, CREW_DEAD, 0);
    EXPECT_TRUE(medical_action_run(p, 3, 1));
    // Either flag will do, since a started clone may be running or suspended. Both also block a
    // second start, as the table's rows for them show.
    EXPECT_NE(member(3).GetFlags() & (CREW_CLONING | CREW_CLONE_SUSPENDED), 0);
    EXPECT_FALSE(medical_action_run(p, 3, 1)) << "already cloning";
}

// The sample's medical supplies: TREAT takes item 25 and CURE item 38, so the sample names them
// so, every member's own medpak shows by that name, and no repair of a ship or craft system takes
// them as a part (a repair would empty the medical stock).
TEST_F(TacticalRules, TheSampleMedicalSuppliesAreNamedAndNoRepairTakesThem) {
    EXPECT_STREQ(item_record_name(25), "MEDPAK");
    EXPECT_STREQ(item_record_name(38), "ANTIVIRAL");
    // These lines are built with the item's record name, so this finds the medpak only if the name
    // and the carried count of one are both right.
    const auto carried = inventory_lines(member(20));
    EXPECT_NE(std::find(carried.begin(), carried.end(), "1x MEDPAK"), carried.end());
    const auto& rows = data_tables().systems;
    // With an empty table the loops below would check nothing and still pass.
    ASSERT_FALSE(rows.empty());
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].ComponentCount(); ++c) {
            EXPECT_NE(rows[r].Component(c), 25) << "system row " << r << " part " << c;
            EXPECT_NE(rows[r].Component(c), 38) << "system row " << r << " part " << c;
        }
    // A new ship carries enough of both that the medical officer has nothing to report.
    EXPECT_GE(gamer->GetItemStock(25), 6);
    EXPECT_GE(gamer->GetItemStock(38), 6);
}

// The chief engineer reports each damaged fighter bay on its own, so the subject names one bay.
TEST_F(TacticalRules, EachDamagedFighterBayIsReportedAsOneBay) {
    PlayerRecord& p = *gamer;
    // The fixture leaves everyone off duty, so the reporting officer has to be put on station
    // first.
    member(1).Duty = DUTY_ON_STATION;
    // Drops messages queued while the commander was set up, so the ones counted below come from
    // this tick.
    if (p.Commands) p.Commands->Clear();
    for (int bay : {34, 35}) p.GetSystemRecord(bay).SetCondition(50);
    p.SystemsTick();
    std::vector<std::string> reports;
    // Without a command list the walk is empty, and the comparison below fails instead of the loop
    // crashing.
    for (auto* n = p.Commands ? p.Commands->Head() : nullptr; n; n = n->next)
        if (n->entry->Id == 389) reports.push_back(n->entry->Text);
    // The vector keeps duplicates, which is the point: two damaged bays give two equal texts, and
    // one combined report would fail.
    EXPECT_EQ(reports, (std::vector<std::string>{"FIGHTER BAY IS DAMAGED", "FIGHTER BAY IS DAMAGED"}));
}

TEST_F(TacticalRules, InventoryLinesAndRowTexts) {
    CrewMember& m = member(17);
    // Removes what the member carries from the start, so the two counts set next are the only ones
    // in play.
    m.Items.fill(0);
    m.Items[25] = 2;
    m.Items[386] = 5;  // past the listed items
    const auto lines = inventory_lines(m);
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks the count
    // prefix without fixing the item's name.
    EXPECT_EQ(lines[0].rfind("2x ", 0), 0u);
    // Replaces all flags, so the slot reads as vacant though the member object is still there; the
    // row then shows placeholders for the first two texts.
    m.Flags = CREW_VACANT;
    EXPECT_EQ(medical_row_texts(*gamer, 17)[0], "<VACANT>");
    EXPECT_EQ(medical_row_texts(*gamer, 17)[1], "N/A");
}

}  // namespace
