// The crew member base: a new member, wounds, the duty history and temporary duties, walking toward
// a target within what the member will enter, status texts and colours, the life-cycle operations
// and the 834-byte saved form.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "platform/bytes.h"
#include "platform/kit2d.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/pl_system.h"

namespace {

// A member with a home list, as the classes of the tree give one.
class HomeMember : public CrewMember {
public:
    // Compartment ids in order of preference; tests fill it in, and while it is empty the member
    // has no home.
    std::vector<int> homes;
    // Returns -1 once i runs past the list, so an empty list gives -1 straight away. i must not be
    // negative, since it is cast to an unsigned index.
    int PreferredCompartment(int i) const override {
        return i < static_cast<int>(homes.size()) ? homes[static_cast<size_t>(i)] : -1;
    }
};

TEST(CrewMemberInit, AnActiveMemberWithItsItemsAndNoPlace) {
    // Skills are drawn at random, so a fixed seed keeps the 200 draws, and the extremes found
    // among them, the same on each run.
    kvl::srand(7);
    std::vector<int> skills;
    for (int i = 0; i < 200; ++i) {
        CrewMember m;
        m.Init(42);
        skills.push_back(m.GetSkill());
        // The fixed starting values are checked on the first member only; the later ones just add
        // a skill to the sample.
        if (i) continue;
        EXPECT_EQ(m.GetFlags(), CREW_PRESENT);
        EXPECT_EQ(m.GetCondition(), 100);
        EXPECT_EQ(m.GetFatigue(), 0);
        EXPECT_EQ(m.GetCrewIndex(), 42);
        EXPECT_EQ(m.GetDuty(), -1);
        EXPECT_EQ(m.GetCompartmentId(), -1);
        EXPECT_EQ(m.EquipmentA, 100);
        EXPECT_EQ(m.Items[25], 1);
        EXPECT_EQ(m.Items[26], 2);
        int others = 0;
        for (int k = 0; k < kCrewItemCount; ++k) others += k == 25 || k == 26 ? 0 : m.Items[k];
        EXPECT_EQ(others, 0);
    }
    // Exact equality checks both ends of the roll: 5 and 19 must each turn up, and nothing outside
    // them.
    EXPECT_EQ(*std::min_element(skills.begin(), skills.end()), 5);
    EXPECT_EQ(*std::max_element(skills.begin(), skills.end()), 19);
}

TEST(CrewMemberInjure, BoundariesOfDeathAndFatigue) {
    struct Case {
        int condition, fatigue, amount;
        bool dead;
        int condition_after, fatigue_after;
    };
    // A result of 0 or less kills. A survivor left at 50 or below also gains the amount as
    // fatigue, up to 100: 60 - 59 leaves 1, and 10 + 59 gives 69. In the last row 100 - 255 is
    // -155, which does not fit the int8_t field and would wrap to 101, so death has to be decided
    // before the result is stored.
    const Case cases[] = {
        {60, 10, 60, true, 0, 100},   // equal to the condition kills
        {60, 10, 59, false, 1, 69},   // one less leaves 1 and tires
        {60, 70, 59, false, 1, 100},  // fatigue stops at 100
        {100, 5, 49, false, 51, 5},   // above 50: no fatigue
        {100, 5, 50, false, 50, 55},  // 50 is tiring
        {30, 0, 0, false, 30, 0},
        {100, 0, 255, true, 0, 100},
    };
    for (const Case& tc : cases) {
        CrewMember m;
        m.Init(20);
        m.Condition = static_cast<int8_t>(tc.condition);
        m.Fatigue = static_cast<int8_t>(tc.fatigue);
        m.Injure(tc.amount);
        // Compares the whole flag word rather than testing one bit, because death must also clear
        // CREW_PRESENT.
        EXPECT_EQ(m.GetFlags() == CREW_DEAD, tc.dead) << tc.condition << " - " << tc.amount;
        EXPECT_EQ(m.GetCondition(), tc.condition_after) << tc.condition << " - " << tc.amount;
        EXPECT_EQ(m.GetFatigue(), tc.fatigue_after) << tc.condition << " - " << tc.amount;
    }
}

TEST(CrewMemberDuty, ResumePreviousAndRemoveWalkTheHistory) {
    CrewMember m;
    m.Init(20);
    // The three fields are written directly because assigning a duty empties the history, so it
    // could not be built up through AssignDuty.
    m.DutyBeforePrevious = 5;
    m.PreviousDuty = 7;
    m.Duty = 9;
    m.ResumePreviousDuty();
    EXPECT_EQ(m.GetDuty(), 7);
    EXPECT_EQ(m.PreviousDuty, -1) << "assigning empties the history";
    EXPECT_EQ(m.DutyBeforePrevious, -1);
    m.ResumePreviousDuty();
    EXPECT_EQ(m.GetDuty(), DUTY_NONE) << "nothing to resume";

    struct Case {
        int before, previous, duty, removed;
        int duty_after, previous_after, before_after;
    };
    // Removing a past duty closes the gap in the history, while removing the current one resumes
    // the previous duty and so empties the history. In the fifth row 9 is both the current and the
    // oldest entry: both go, and 7 becomes the duty with nothing behind it.
    const Case cases[] = {
        {5, 7, 9, 5, 9, 7, -1},          // the oldest entry goes
        {5, 7, 9, 7, 9, 5, -1},          // the older one moves up
        {5, 7, 9, 9, 7, -1, -1},         // the current one: resume the previous
        {-1, -1, 9, 9, DUTY_NONE, -1, -1},
        {9, 7, 9, 9, 7, -1, -1},         // dropped from the history too
        {5, 7, 9, 4, 9, 7, 5},           // not held: nothing changes
    };
    for (const Case& tc : cases) {
        CrewMember c;
        c.Init(20);
        c.DutyBeforePrevious = static_cast<int16_t>(tc.before);
        c.PreviousDuty = static_cast<int16_t>(tc.previous);
        c.Duty = static_cast<int16_t>(tc.duty);
        c.RemoveDuty(tc.removed);
        EXPECT_EQ(c.GetDuty(), tc.duty_after) << "remove " << tc.removed;
        EXPECT_EQ(c.PreviousDuty, tc.previous_after) << "remove " << tc.removed;
        EXPECT_EQ(c.DutyBeforePrevious, tc.before_after) << "remove " << tc.removed;
    }
}

TEST(CrewMemberDuty, TemporaryDutyPushesOnceAndResumesOnEnd) {
    CrewMember m;
    m.Init(20);
    m.AssignDuty(DUTY_ON_STATION);
    m.StartTemporaryDuty(DUTY_TRANSPORTER, -1);
    EXPECT_EQ(m.GetDuty(), DUTY_TRANSPORTER);
    EXPECT_EQ(m.PreviousDuty, DUTY_ON_STATION);
    EXPECT_TRUE(m.GetFlags() & CREW_TEMPORARY_DUTY);
    // The second request must not touch the history either. If it pushed the transporter duty,
    // ending would resume that instead of the station duty.
    m.StartTemporaryDuty(DUTY_MEDIBAY, -1);
    EXPECT_EQ(m.GetDuty(), DUTY_TRANSPORTER) << "ignored while one runs";
    m.EndTemporaryDuty();
    EXPECT_EQ(m.GetDuty(), DUTY_ON_STATION);
    EXPECT_FALSE(m.GetFlags() & CREW_TEMPORARY_DUTY);
    // Ending when no temporary duty is running must leave the duty alone and resume nothing from
    // the history.
    m.EndTemporaryDuty();
    EXPECT_EQ(m.GetDuty(), DUTY_ON_STATION);
}

// A line of rooms 0-1-2-3 plus 17 (medibay) and 8 (galley) off room 1.
class Walk : public ::testing::Test {
protected:
    // Runs before each test of the fixture, and one test also calls it by hand to get fresh rooms.
    // Assigning a new room to a slot frees the old one, so no member may still stand in it at that
    // moment. Besides the rooms named above, 5 hangs off room 0 and 19 off room 3.
    void SetUp() override {
        for (int id : {0, 1, 2, 3, 5, 8, 17, 19}) {
            rooms_[id] = std::make_unique<Compartment>();
            rooms_[id]->Init(id, 3, 0, "R" + std::to_string(id), -1, nullptr, nullptr);
        }
        link(0, 1);
        link(1, 2);
        link(2, 3);
        link(1, 17);
        link(1, 8);
        link(0, 5);
        link(3, 19);
        // Init leaves the member without a place, so it has to come before PlaceIn.
        m_.Init(20);
        m_.PlaceIn(room(0));
    }
    // Ids index the array directly, so they must be below 20; an id that SetUp did not create
    // gives null.
    Compartment* room(int id) { return rooms_[id].get(); }
    // A neighbour is recorded on one side only, so both calls are needed to make the passage work
    // in both directions.
    void link(int a, int b) {
        room(a)->AddNeighbour(room(b));
        room(b)->AddNeighbour(room(a));
    }
    // Gives room id a main system at the condition.
    void environment(int id, int condition) {
        // The fixture owns the record and the room gets only a raw pointer. The vector holds
        // pointers, so its growth does not move the records, and those from earlier calls stay
        // alive until the fixture ends.
        systems_.push_back(std::make_unique<SystemRecord>(id, id));
        systems_.back()->SetCondition(condition);
        // The main system is named by id, so this must be the id the record was built with.
        room(id)->MainSystem = static_cast<int16_t>(id);
        room(id)->AddSystem(systems_.back().get());
    }
    std::unique_ptr<Compartment> rooms_[20];
    std::vector<std::unique_ptr<SystemRecord>> systems_;
    // Declared last and therefore destroyed first, before the rooms it may point to.
    HomeMember m_;
};

TEST_F(Walk, OneHopPerStepUntilTheTarget) {
    EXPECT_EQ(m_.GetCompartment(), room(0));
    EXPECT_EQ(m_.GetTargetCompartmentId(), 0) << "placing sets the target too";
    m_.SetTarget(3);
    EXPECT_EQ(m_.GetTargetCompartment(), room(3));
    // The repeated 3 checks that a step taken at the target leaves the member there.
    for (int expected : {1, 2, 3, 3}) {
        m_.StepTowardTarget();
        EXPECT_EQ(m_.GetCompartmentId(), expected);
    }
    EXPECT_EQ(room(3)->Crew.Count(), 1);
    EXPECT_EQ(room(0)->Crew.Count() + room(1)->Crew.Count() + room(2)->Crew.Count(), 0);
    m_.SetTarget(99);
    EXPECT_EQ(m_.GetTargetCompartmentId(), 3) << "an unknown id: the current compartment";
}

TEST_F(Walk, StepsOnlyIntoACompartmentTheMemberMayEnter) {
    struct Case {
        int duty;
        int condition;  // of room 1's main system
        int others;     // members already in room 1 (capacity 3)
        bool enters;
    };
    // Without a duty the room's condition must be at least 25; on station 10 is enough. Two others
    // leave the third and last place free, while three fill the room and keep the member out even
    // at condition 100.
    const Case cases[] = {
        {DUTY_NONE, 24, 0, false}, {DUTY_NONE, 25, 0, true},  {DUTY_ON_STATION, 24, 0, true},
        {DUTY_ON_STATION, 9, 0, false}, {DUTY_ON_STATION, 10, 0, true}, {DUTY_ON_STATION, 100, 2, true},
        {DUTY_ON_STATION, 100, 3, false},
    };
    for (const Case& tc : cases) {
        // Builds new rooms for each case, so that room 1 does not keep the system of the case
        // before.
        SetUp();
        environment(1, tc.condition);
        std::vector<std::unique_ptr<CrewMember>> others;
        for (int i = 0; i < tc.others; ++i) {
            others.push_back(std::make_unique<CrewMember>());
            others.back()->Init(30 + i);
            others.back()->PlaceIn(room(1));
        }
        m_.Duty = static_cast<int16_t>(tc.duty);
        // The way from room 0 to room 3 leads through room 1, so a single step shows whether room
        // 1 may be entered.
        m_.SetTarget(3);
        m_.StepTowardTarget();
        EXPECT_EQ(m_.GetCompartmentId(), tc.enters ? 1 : 0)
            << "duty " << tc.duty << " condition " << tc.condition << " others " << tc.others;
        // The other members are destroyed at the end of this pass while room 1 lives on, so they
        // must leave its crew list first.
        for (auto& o : others) room(1)->RemoveCrew(o.get());
        // The next SetUp frees this room. Taking the member out first keeps it from holding a
        // pointer to a freed compartment when it is placed again.
        m_.GetCompartment()->RemoveCrew(&m_);
    }
}

TEST_F(Walk, AssignDutyPicksTheBaseTargetsAndSystemsAreFoundWhereTheyStand) {
    struct Case {
        int duty, target;
    };
    // The order of the rows matters: the last two duties have no target of their own, so they must
    // still show the 19 set by the detention row.
    const Case cases[] = {{DUTY_MEDIBAY, 17}, {DUTY_TRANSPORTER, 5}, {DUTY_DETENTION, 19}, {DUTY_ON_STATION, 19},
                          {DUTY_NONE, 19}};
    for (const Case& tc : cases) {
        m_.AssignDuty(tc.duty);
        EXPECT_EQ(m_.GetTargetCompartmentId(), tc.target) << "duty " << tc.duty << " (no entry keeps the target)";
    }
    SystemRecord s(300, 90);
    room(2)->AddSystem(&s);
    m_.SetTargetBySystem(300);
    EXPECT_EQ(m_.GetTargetCompartment(), room(2));
    // No room holds system 301, so the target falls back to where the member stands, which is
    // still room 0 because no step was taken.
    m_.SetTargetBySystem(301);
    EXPECT_EQ(m_.GetTargetCompartment(), room(0));
    // The record is local to this test and the room outlives it, so it must be taken out before it
    // goes out of scope.
    room(2)->RemoveSystem(&s);
}

TEST_F(Walk, FindCompartmentByStatusHomeAndMeal) {
    room(17)->SetStatusBits(COMP_MEDICAL);
    // Room 0 is where the member stands. Marking it as well shows that the search by status passes
    // over it and goes on to room 17.
    room(0)->SetStatusBits(COMP_MEDICAL);
    EXPECT_EQ(m_.FindCompartment(COMP_MEDICAL), room(17)) << "never the current compartment";
    EXPECT_EQ(m_.FindCompartment(COMP_HABITABLE), room(1));
    EXPECT_EQ(m_.FindCompartment(COMP_REST), nullptr) << "no home list";
    // Homes are tried in list order. There is no room 15 here, so it is skipped, and room 0 is
    // accepted although the member is already in it, unlike in the search by status.
    m_.homes = {15, 0, 2};
    EXPECT_EQ(m_.FindCompartment(COMP_REST), room(0)) << "the current compartment counts";
    m_.homes = {15, 3};
    EXPECT_EQ(m_.FindCompartment(COMP_REST), room(3));
    // No status bit or home was set for room 8; the meal search finds it by itself.
    EXPECT_EQ(m_.FindCompartment(COMP_MEALS), room(8));
    EXPECT_EQ(m_.FindCompartment(COMP_GEAR), nullptr);
    // Removing the member from the crew list also clears its own place, which leaves the search
    // without a starting point.
    room(0)->RemoveCrew(&m_);
    EXPECT_EQ(m_.FindCompartment(COMP_MEALS), nullptr) << "nowhere: nothing is reachable";
}

TEST_F(Walk, EventSixLeavesAFailingRoomForTheBestNeighbour) {
    // Condition 5 is below the 10 that a member on station needs, so the member may not stay in
    // room 0.
    environment(0, 5);
    environment(5, 60);
    m_.Duty = DUTY_ON_STATION;
    EXPECT_EQ(m_.OnEvent(2), 0);
    EXPECT_EQ(m_.GetCompartmentId(), 0) << "other kinds do nothing";
    m_.OnEvent(6);
    EXPECT_EQ(m_.GetCompartmentId(), 1) << "room 1 (no main system, 100) beats room 5 (60)";
    m_.OnEvent(6);
    EXPECT_EQ(m_.GetCompartmentId(), 1) << "a member who may stay stays";
}

TEST_F(Walk, EvacuationStepsOnlyAtFour) {
    int16_t ship_condition = 3;
    // The room keeps a pointer to the local variable, so changing the variable below is seen by
    // the next step without another call.
    room(0)->ValuePtr = &ship_condition;
    m_.SetTarget(2);
    EXPECT_EQ(m_.EvacuateStep(), 3);
    EXPECT_EQ(m_.GetCompartmentId(), 0);
    ship_condition = 4;
    // The 4 comes from room 0, the only room given a value, although the member ends this step in
    // room 1.
    EXPECT_EQ(m_.EvacuateStep(), 4);
    EXPECT_EQ(m_.GetCompartmentId(), 1);
    // A dead member has no compartment to read a value from, hence the 0.
    m_.Die();
    EXPECT_EQ(m_.EvacuateStep(), 0);
}

TEST_F(Walk, DieLeavesTheCompartmentAndVacantMembersCannotDie) {
    m_.SetFlag(CREW_INFECTED);
    m_.Duty = DUTY_ON_STATION;
    m_.PreviousDuty = 3;
    m_.Die();
    // The exact comparison shows that the infection and the present bit are both gone.
    EXPECT_EQ(m_.GetFlags(), CREW_DEAD);
    EXPECT_EQ(m_.GetCondition(), 0);
    EXPECT_EQ(m_.GetFatigue(), 100);
    EXPECT_EQ(m_.GetDuty(), DUTY_NONE);
    EXPECT_EQ(m_.PreviousDuty, -1);
    EXPECT_EQ(m_.GetCompartment(), nullptr);
    EXPECT_EQ(room(0)->Crew.Count(), 0);

    m_.Vacate();
    EXPECT_EQ(m_.GetFlags(), CREW_VACANT);
    // Had this taken effect, the flags would read dead and the fatigue would be 100, as after the
    // first Die.
    m_.Die();
    EXPECT_EQ(m_.GetFlags(), CREW_VACANT);
    EXPECT_EQ(m_.GetFatigue(), 0);

    m_.Init(20);
    m_.PlaceIn(room(1));
    m_.PlaceIn(room(2));
    EXPECT_EQ(room(1)->Crew.Count(), 0) << "a member is in one compartment at a time";
    EXPECT_EQ(room(2)->Crew.Count(), 1);
}

TEST(CrewMemberLife, ReviveRecoverAndRestoreBringTheDeadBack) {
    kvl::srand(3);
    CrewMember m;
    m.Init(20);
    m.Die();
    // Recover depends on the state it finds: the dead come back at full condition without a duty,
    // and only a second call, on a living member, puts them on station.
    m.Recover();
    EXPECT_TRUE(m.IsPresent());
    EXPECT_FALSE(m.GetFlags() & CREW_DEAD);
    EXPECT_EQ(m.GetCondition(), 100);
    EXPECT_EQ(m.GetDuty(), DUTY_NONE);
    m.Recover();
    EXPECT_EQ(m.GetDuty(), DUTY_ON_STATION) << "a living member goes back on station";
    EXPECT_TRUE(m.IsAvailable());

    m.Die();
    // Bits set on a dead member must not survive the restore, which leaves CREW_PRESENT alone.
    m.SetFlag(CREW_CLONING | CREW_INFECTED);
    m.RestoreFully();
    EXPECT_EQ(m.GetFlags(), CREW_PRESENT);
    EXPECT_EQ(m.GetSkill(), 100);
    EXPECT_EQ(m.GetDuty(), DUTY_NONE);

    m.Die();
    // The skill is 100 from the restore above, so a value between 5 and 19 afterwards proves that
    // Revive rolls it anew. The member is present again but its condition stays 0.
    m.Revive();
    EXPECT_EQ(m.GetFlags(), CREW_PRESENT);
    EXPECT_EQ(m.GetCondition(), 0) << "revive restores the condition only above 0";
    EXPECT_GE(m.GetSkill(), 5);
    EXPECT_LE(m.GetSkill(), 19);
}

TEST(CrewMemberText, StatusTextTakesTheFirstThatApplies) {
    struct Case {
        int flags;
        const char* text;
    };
    // Combinations come before their parts: infected, radiated and ready together give the
    // three-part text, and only without ready does radiated hide infected. Cloning wins over dead,
    // a temporary duty does not show, and no flags at all reads as vacant.
    const Case cases[] = {
        {CREW_PRESENT | CREW_INFECTED | CREW_RADIATED | CREW_READY, "RA/IN/RD"},
        {CREW_PRESENT | CREW_RADIATED | CREW_READY, "RAD/RDY"},
        {CREW_PRESENT | CREW_INFECTED | CREW_RADIATED, "RADIATED"},
        {CREW_PRESENT | CREW_INFECTED | CREW_READY, "INF/RDY"},
        {CREW_PRESENT | CREW_INFECTED, "INFECTED"},
        {CREW_PRESENT | CREW_READY, "READY"},
        {CREW_DEAD | CREW_CLONING, "CLONING"},
        {CREW_DEAD | CREW_CLONE_SUSPENDED, "CLONING"},
        {CREW_PRESENT | CREW_TEMPORARY_DUTY, "ACTIVE"},
        {CREW_DEAD, "DEAD"},
        {CREW_VACANT, "VACANT"},
        {0, "VACANT"},
    };
    for (const Case& tc : cases) {
        CrewMember m;
        // Set without Init, since the text depends on the flags alone.
        m.Flags = static_cast<int16_t>(tc.flags);
        EXPECT_STREQ(m.GetStatusText(), tc.text) << tc.flags;
    }
    CrewMember m;
    const char* orders[] = {"NONE", "S & D", "PATROL", "REPAIR", "STRIKE", "UNKNOWN"};
    // Kind 5 is one past the last named order; with the -1 below, both ends of the name lookup are
    // covered.
    for (int k = 0; k < 6; ++k) {
        m.SetOrderKind(k);
        EXPECT_STREQ(m.GetOrderKindName(), orders[k]);
    }
    m.SetOrderKind(-1);
    EXPECT_STREQ(m.GetOrderKindName(), "UNKNOWN");
}

TEST(CrewMemberColour, GreyOnlyForExactlyVacantAndTheSummaryTakesTheFirstWarning) {
    const plat::Kit2d& kit = plat::kit2d();
    const uint32_t green = kit.colour_from_rgb(85, 255, 85), grey = kit.colour_from_rgb(170, 170, 170),
                   yellow = kit.colour_from_rgb(255, 255, 0), red = kit.colour_from_rgb(255, 0, 0),
                   orange = kit.colour_from_rgb(255, 115, 0), cyan = kit.colour_from_rgb(85, 255, 255);
    CrewMember m;
    m.Flags = CREW_VACANT;
    EXPECT_EQ(m.GetStatusColour(), grey);
    m.Flags = CREW_VACANT | CREW_RADIATED;
    EXPECT_EQ(m.GetStatusColour(), orange) << "vacant with another bit is not grey";
    m.Flags = CREW_VACANT | CREW_PRESENT;
    EXPECT_EQ(m.GetStatusColour(), green);
    m.Flags = CREW_DEAD;
    EXPECT_EQ(m.GetStatusColour(), kit.colour_from_rgb(85, 85, 85));
    m.Flags = CREW_DEAD | CREW_CLONING;
    EXPECT_EQ(m.GetStatusColour(), kit.colour_from_rgb(255, 210, 185));

    // Sets the flags back to CREW_PRESENT, so that the status gives no warning and the numbers
    // below decide the colour.
    m.Init(20);
    struct Case {
        int condition, fatigue, duty;
        uint32_t summary;
    };
    // Condition is judged first: 90 and up passes, 15 to 89 is yellow, below 15 red. Fatigue
    // follows: up to 10 passes, 11 is yellow, 86 red. The duty counts only when both pass. So
    // condition 15 with fatigue 90 gives yellow, because the condition answers before the red
    // fatigue is looked at.
    const Case cases[] = {
        {90, 10, DUTY_NONE, green}, {89, 10, DUTY_NONE, yellow}, {14, 10, DUTY_NONE, red},
        {90, 11, DUTY_NONE, yellow}, {90, 86, DUTY_NONE, red},   {90, 0, DUTY_ON_STATION, cyan},
        {90, 0, DUTY_MEDIBAY, yellow}, {15, 90, DUTY_ON_STATION, yellow},
    };
    for (const Case& tc : cases) {
        m.Condition = static_cast<int8_t>(tc.condition);
        m.Fatigue = static_cast<int8_t>(tc.fatigue);
        m.Duty = static_cast<int16_t>(tc.duty);
        EXPECT_EQ(m.GetSummaryColour(), tc.summary) << tc.condition << " " << tc.fatigue << " " << tc.duty;
    }
    m.SetFlag(CREW_INFECTED);
    EXPECT_EQ(m.GetSummaryColour(), orange) << "the status comes first";
}

TEST(CrewMemberFile, TheBasePartIs834BytesAtItsOffsets) {
    CrewMember m;
    // Nearly all bytes differ from one another, so a swapped field or a wrong byte order shows up
    // in the comparison below.
    m.Skill = 0x11;
    m.Spare = 0x22;
    m.CompartmentId = 0x0304;
    m.TargetCompartmentId = 0x0506;
    m.DutyBeforePrevious = 0x0708;
    m.PreviousDuty = 0x090a;
    m.Duty = 0x0b0c;
    m.Flags = 0x0d0e;
    m.TeamOrderKind = 0x0f10;
    m.StructureId = 0x1112;
    m.Condition = 0x13;
    // A negative value checks that the signed byte is stored unchanged, as 0xfe.
    m.Fatigue = -2;
    m.HealAccumulator = 0x15;
    m.RestAccumulator = 0x16;
    m.HungerAccumulator = 0x1718;
    m.TrainingAccumulator = 0x191a;
    m.CrewIndex = 0x1b1c;
    m.Items[0] = 0x1d1e;
    // The last item: 28 bytes of fields come before the items, so it lies at 28 + 2 * 402 = 832
    // and ends the 834 bytes.
    m.Items[402] = 0xfffe;
    // These two fields have no place in the record: the 28 bytes of fields and 403 items of two
    // bytes fill all 834.
    m.EquipmentA = 7;
    m.RecoveryPoints = 9;
    plat::ByteWriter w;
    m.Write(w);
    const std::vector<uint8_t>& b = w.data();
    ASSERT_EQ(b.size(), kCrewMemberSaveSize);
    const std::vector<uint8_t> head = {0x11, 0x22, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 0x0a, 0x09,
                                       0x0c, 0x0b, 0x0e, 0x0d, 0x10, 0x0f, 0x12, 0x11, 0x13, 0xfe,
                                       0x15, 0x16, 0x18, 0x17, 0x1a, 0x19, 0x1c, 0x1b, 0x1e, 0x1d};
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 30), head);
    EXPECT_EQ(b[832], 0xfe);
    EXPECT_EQ(b[833], 0xff);

    CrewMember back;
    Compartment somewhere;
    // Set beforehand to show that Read clears the pointer rather than leaving an old one beside a
    // newly read id.
    back.CompartmentPtr = &somewhere;
    plat::ByteReader r(b);
    ASSERT_TRUE(back.Read(r));
    EXPECT_EQ(r.pos(), kCrewMemberSaveSize);
    // Writing the member out again and comparing the bytes checks the whole record without naming
    // each field.
    plat::ByteWriter again;
    back.Write(again);
    EXPECT_EQ(again.data(), b);
    EXPECT_EQ(back.GetCompartment(), nullptr) << "compartments are rebound from the ids by the caller";
    EXPECT_EQ(back.GetCompartmentId(), 0x0304);

    // One byte short, so only the last item is incomplete; even then none of the earlier fields
    // may be taken over.
    plat::ByteReader short_read(b.data(), b.size() - 1);
    CrewMember partial;
    partial.Skill = 55;
    EXPECT_FALSE(partial.Read(short_read));
    EXPECT_EQ(partial.GetSkill(), 55) << "a short record changes nothing";
}

}  // namespace
