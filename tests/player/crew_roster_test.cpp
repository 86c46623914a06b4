// The crew roster of the player record: which class each slot gets from the ship's complement,
// the CrewIndex map around the reserve engineers, groups, counts and per-index operations, display
// names, filling and emptying visitor slots, and the seat searches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/flight_state.h"
#include "core/random.h"
#include "player/assetmgr.h"
#include "player/crew_access.h"
#include "player/crew_classes.h"
#include "player/crew_message_queue.h"
#include "player/crew_query.h"
#include "player/pl_system.h"
#include "regions/region.h"
#include "player/player.h"
#include "world/fleet_craft.h"

namespace {

// A record with the given complement (capacities of the CREW entries), its roster created and
// made as a new career makes it: the complement present, the visitor slots empty. Compartments
// 0..108 stand around the bridge (3), in id order in the list.
class Roster : public ::testing::Test {
protected:
    // These defaults fill every group: posts 0..7 staff officer indexes 1..8 beside the commander
    // at 0, call signs 0..7 staff pilots 9..16, and the counts match the group sizes, such as 20
    // medics for 57..76. A test changes only the numbers it cares about.
    struct Complement {
        std::vector<int32_t> officers{0, 1, 2, 3, 4, 5, 6, 7};
        std::vector<int32_t> pilots{0, 1, 2, 3, 4, 5, 6, 7};
        int syseng = 20, flteng = 20, medics = 20, marines = 40, guests = 40, prisoners = 40;
        int fighters = 0, shuttles = 0;
    };
    void SetUp() override { Build(Complement{}); }
    // The global must let go of the record here, because the record itself goes only with the
    // fixture object and later tests would otherwise see a pointer to a destroyed one.
    void TearDown() override { gamer = nullptr; }

    // May be called again in mid-test to change the complement. The whole record is replaced, so
    // member, compartment and record pointers taken before the call are stale after it and must be
    // fetched again.
    void Build(const Complement& c) {
        // Starting from a blank class keeps capacities and posts of an earlier Build from leaking
        // into this one.
        cls_ = AssetClass{};
        cls_.officer_posts = c.officers;
        cls_.pilot_callsigns = c.pilots;
        cls_.crew[kCrewSyseng].capacity = c.syseng;
        cls_.crew[kCrewFlteng].capacity = c.flteng;
        cls_.crew[kCrewMedic].capacity = c.medics;
        cls_.crew[kCrewMarine].capacity = c.marines;
        cls_.crew[kCrewGuest].capacity = c.guests;
        cls_.crew[kCrewPrisoner].capacity = c.prisoners;
        // The craft entries are null, so these lists carry nothing but their length.
        // FindFighterSeat is later held to that length: with three entries a fourth ready fighter
        // is passed over.
        cls_.fighters.assign(static_cast<size_t>(c.fighters), nullptr);
        cls_.shuttles.assign(static_cast<size_t>(c.shuttles), nullptr);
        rec_ = std::make_unique<PlayerRecord>();
        rec_->Name = "Commander Ames";
        // Must be set before CreateCrew, which chooses the staffed and empty member classes from
        // the asset class. The record keeps a plain pointer to the fixture's object.
        rec_->AssetClassCache = &cls_;
        rec_->Compartments = std::make_unique<CompartmentList>();
        // Appending in ascending order makes the list position equal the id, which is what lets
        // room() look a compartment up with Nth(id).
        for (int id = 0; id <= 108; ++id) {
            auto* room = new Compartment;
            room->Init(id, 60, 0, "R" + std::to_string(id), -1, nullptr, nullptr);
            rec_->Compartments->Append(room);
        }
        // The layout is a star: the bridge is linked both ways with each other compartment, so any
        // of them is one step from it. IsAboard depends on reaching the member's compartment from
        // the bridge.
        Compartment* bridge = room(3);
        for (int id = 0; id <= 108; ++id) {
            if (id == 3) continue;
            bridge->AddNeighbour(room(id));
            room(id)->AddNeighbour(bridge);
        }
        rec_->CreateCrew();
        // Init makes a staffed member present, while a member of an unstaffed class ends up with
        // CREW_DEAD alone. The three ranges below cover indexes 0..236 without overlap, and the
        // reserve engineers are left out because no index leads to them.
        for (int i = 0; i <= 116; ++i) rec_->GetCrewMember(i)->Init(i);
        // Guests go through VacateGuest and not VacateCrewSlot, since only the former resets the
        // name to "- - -", which the name checks expect of an unused guest slot.
        for (int i = 117; i <= 156; ++i) rec_->VacateGuest(i);
        for (int i = 157; i <= 236; ++i) rec_->VacateCrewSlot(i);
        // The free functions such as crew_on_station and crew_riding_craft take no record and work
        // on this global, so it has to point at the record just built.
        gamer = rec_.get();
    }
    PlayerRecord& rec() { return *rec_; }
    Compartment* room(int id) { return rec_->Compartments->Nth(id); }
    // Dereferencing inside typeid gives the member's actual class, and the comparison is exact: an
    // object of a derived class does not match its base. The index must name a real member,
    // because typeid of a dereferenced null pointer throws.
    const std::type_info& type(int index) { return typeid(*rec_->GetCrewMember(index)); }

    // Declared before rec_ so that it is destroyed after it: the record points here through
    // AssetClassCache.
    AssetClass cls_;
    std::unique_ptr<PlayerRecord> rec_;
};

// ---------------------------------------------------------------- CreateCrew

TEST_F(Roster, MarinesSplitHalfAQuarterBAndTheRestC) {
    struct Case {
        int complement;
        std::string classes;  // A, B, C, E(mpty) for marines 0..39
    };
    // The strings follow integer halves: A gets n/2, B gets half of what is left, C gets the
    // remainder. For 7 that is 3, then 4/2 = 2, then 2; a plain 7/4 would give B only 1. For 1
    // both halves round to 0 and the single marine is a C.
    const Case cases[] = {{10, "AAAAABBCCC"}, {0, ""}, {7, "AAABBCC"}, {1, "C"}, {2, "AC"}, {40, std::string(20, 'A') + std::string(10, 'B') + std::string(10, 'C')}};
    for (const Case& tc : cases) {
        Complement c;
        c.marines = tc.complement;
        Build(c);
        // Padding to the group's 40 slots makes the comparison cover the unstaffed tail too, so 10
        // marines must be followed by exactly 30 empty ones.
        std::string want = tc.classes + std::string(40 - tc.classes.size(), 'E');
        std::string got;
        for (int i = 77; i <= 116; ++i) {
            const std::type_info& t = type(i);
            // One letter per index lets a failure print the whole layout side by side. An
            // unexpected class shows as '?' and cannot match any wanted string.
            got += t == typeid(MarineA) ? 'A' : t == typeid(MarineB) ? 'B' : t == typeid(MarineC) ? 'C'
                 : t == typeid(EmptyMarine) ? 'E' : '?';
        }
        EXPECT_EQ(got, want) << "complement " << tc.complement;
        EXPECT_EQ(rec().CountMarines(), tc.complement);
        // With the full complement of 40 the range starts at 117 and the loop does not run.
        for (int i = 77 + tc.complement; i <= 116; ++i)
            EXPECT_EQ(rec().GetCrewFlags(i), CREW_DEAD) << "unstaffed marine " << i << " is dead from the start";
    }
}

// Staffing is judged by class here and by presence in the counts, and the two can differ: a slot
// may be staffed and still hold nobody.
TEST_F(Roster, TheComplementPicksStaffedAndEmptyClasses) {
    Complement c;
    c.officers = {0, 4, 9, -1};  // out-of-range posts are ignored
    c.pilots = {2, 7};
    c.syseng = 3;
    c.flteng = 1;
    // The excess is cut at the group size: index 76, the last medic, is staffed, and the count
    // below is 20, so nothing spills over into the marines from 77 on.
    c.medics = 25;  // more than the group holds
    c.guests = 2;
    c.prisoners = 0;
    Build(c);
    struct Case {
        int index;
        const std::type_info& type;
    };
    // Post p lands at index p + 1 and call sign p at index p + 9. Posts 0 and 4 therefore staff
    // indexes 1 and 5, and call signs 2 and 7 staff 11 and 16. For the counted groups the first n
    // indexes are staffed: 3 system engineers are 17, 18 and 19, with 20 the first empty one.
    const Case cases[] = {{0, typeid(CommanderMember)},  {1, typeid(ChiefEngineerOfficer)}, {2, typeid(EmptyOfficer)},
                          {5, typeid(CombatOfficer)},    {8, typeid(EmptyOfficer)},          {9, typeid(EmptyPilot)},
                          {11, typeid(Pilot3)},          {16, typeid(Pilot8)},               {19, typeid(SystemEngineer)},
                          {20, typeid(EmptySystemEngineer)}, {36, typeid(EmptySystemEngineer)},
                          {37, typeid(FlightEngineer)},  {38, typeid(EmptyFlightEngineer)},  {76, typeid(Medic)},
                          {118, typeid(Guest)},          {119, typeid(EmptyGuest)},          {157, typeid(EmptyPrisoner)},
                          {197, typeid(Intruder)},       {236, typeid(Intruder)}};
    for (const Case& tc : cases) EXPECT_EQ(type(tc.index), tc.type) << "index " << tc.index;
    // These are raw positions in Crew, not indexes. The ten reserve engineers are real although
    // the complement allows just three system engineers.
    for (size_t r = 37; r < 47; ++r) EXPECT_EQ(typeid(*rec().Crew[r]), typeid(SystemEngineer)) << "reserve slot " << r;
    // The commander counts as an officer: he and the two valid posts make three.
    EXPECT_EQ(rec().CountOfficers(), 3);
    EXPECT_EQ(rec().CountPilots(), 2);
    EXPECT_EQ(rec().CountSystemEngineers(), 3);
    EXPECT_EQ(rec().CountFlightEngineers(), 1);
    EXPECT_EQ(rec().CountMedics(), 20);
    // Two guest slots are staffed, but Build vacated them, and the count covers people present and
    // not slots that could hold someone.
    EXPECT_EQ(rec().CountGuests(), 0);
    EXPECT_EQ(rec().CountPrisoners(), 0);

    // Without an asset class only the commander, the reserve engineers and the intruders are real.
    PlayerRecord bare;
    // With no cached class and a model name that leads to no class, CreateCrew has no complement
    // to read and falls back to the minimum roster. Init is not run on this record, so only the
    // classes are checked.
    bare.AssetModel = "no such class";
    bare.CreateCrew();
    EXPECT_EQ(typeid(*bare.GetCrewMember(0)), typeid(CommanderMember));
    EXPECT_EQ(typeid(*bare.GetCrewMember(3)), typeid(EmptyOfficer));
    EXPECT_EQ(typeid(*bare.GetCrewMember(17)), typeid(EmptySystemEngineer));
    EXPECT_EQ(typeid(*bare.Crew[40]), typeid(SystemEngineer));
    EXPECT_EQ(typeid(*bare.GetCrewMember(156)), typeid(EmptyGuest));
    EXPECT_EQ(typeid(*bare.GetCrewMember(200)), typeid(Intruder));
}

TEST_F(Roster, CreatingAgainReplacesMembersAndEmptiesTheCrewLists) {
    // The member must stand in a crew list before the roster is replaced. The count of 1 proves
    // that he did, so the 0 afterwards shows a removal and not a list that was empty all along.
    rec().GetCrewMember(60)->PlaceIn(room(17));
    ASSERT_EQ(room(17)->Crew.Count(), 1);
    rec().CreateCrew();
    EXPECT_NE(rec().GetCrewMember(60), nullptr);
    EXPECT_EQ(room(17)->Crew.Count(), 0) << "no list keeps a replaced member";
}

// ---------------------------------------------------------------- the index map

TEST_F(Roster, TheReserveEngineersAreNeverReturned) {
    // Indexes up to 36 equal the position in Crew; from 37 on ten is added to step over the
    // reserve at 37..46. So 37 maps to 47, and the last index, 236, maps to 246.
    EXPECT_EQ(rec().GetCrewMember(36), rec().Crew[36].get());
    EXPECT_EQ(rec().GetCrewMember(37), rec().Crew[47].get());
    EXPECT_EQ(rec().GetCrewMember(236), rec().Crew[246].get());
    // Compares object addresses for every index against all ten reserve positions, so a wrong
    // offset anywhere in the map is caught and not just one at the edges.
    for (int i = 0; i <= 236; ++i)
        for (size_t r = 37; r < 47; ++r) ASSERT_NE(rec().GetCrewMember(i), rec().Crew[r].get()) << i;
    EXPECT_EQ(rec().GetCrewMember(-1), nullptr);
    EXPECT_EQ(rec().GetCrewMember(237), nullptr);
    // 255 is the value the searches and the Add calls return for nobody. Passing such a result
    // straight back in must give null and not a member.
    EXPECT_EQ(rec().GetCrewMember(255), nullptr);

    // Seat slots have their own numbering: 0..7 are the pilots at index 9 + slot, and 253 stands
    // for the commander. The neighbours 8, 252 and 254 show that neither range is any wider.
    EXPECT_EQ(rec().GetCrewSlot(0), rec().GetCrewMember(9));
    EXPECT_EQ(rec().GetCrewSlot(7), rec().GetCrewMember(16));
    EXPECT_EQ(rec().GetCrewSlot(253), rec().GetCrewMember(0));
    for (int slot : {-1, 8, 252, 254, 255}) EXPECT_EQ(rec().GetCrewSlot(slot), nullptr) << slot;

    PlayerRecord fresh;
    // A record whose CreateCrew has not run has no members at all, so lookups, additions and
    // counts must each cope with an empty roster.
    EXPECT_EQ(fresh.GetCrewMember(5), nullptr) << "nobody before the roster is created";
    EXPECT_EQ(fresh.AddGuest("Early", 3), 255);
    EXPECT_EQ(fresh.CountOfficers(), 0);
}

TEST(RosterGroups, FirstIndexAtTheGroupEdges) {
    // Each pair is an index and the first index of its group, taken at both ends of a group.
    // Prisoners and intruders share 157, so this function cannot number the intruders: 197 - 157 +
    // 1 would be 41, while CrewName calls that one INTRUDER #1.
    const int cases[][2] = {{0, 0},     {8, 0},     {9, 9},     {16, 9},    {17, 17},   {36, 17},   {37, 37},
                            {56, 37},   {57, 57},   {76, 57},   {77, 77},   {116, 77},  {117, 117}, {156, 117},
                            {157, 157}, {196, 157}, {197, 157}, {200, 157}, {236, 157}};
    for (const auto& c : cases) EXPECT_EQ(PlayerRecord::GroupFirstIndex(c[0]), c[1]) << c[0];
}

TEST_F(Roster, NamesByGroupInOneSharedBuffer) {
    // Puts one named guest next to a vacated slot, so the table below can check both 117 and 118.
    ASSERT_EQ(rec().AddGuest("Lady Mirelle", 9), 117);
    struct Case {
        int index;
        std::string name;
    };
    // Numbers count from one within the group: 36 - 17 + 1 = 20 for system engineers and 236 - 197
    // + 1 = 40 for intruders. Prisoner and intruder names do not depend on anyone being there,
    // since Build vacated all of those slots.
    const Case cases[] = {{0, "Commander Ames"},  {9, "SCORPION"},         {16, "STARFIRE"},
                          {17, "SYSTEM ENG. #1"}, {36, "SYSTEM ENG. #20"}, {37, "FLIGHT ENG. #1"},
                          {56, "FLIGHT ENG. #20"}, {57, "MEDIC #1"},       {76, "MEDIC #20"},
                          {77, "MARINE #1"},      {116, "MARINE #40"},     {117, "Lady Mirelle"},
                          {118, "- - -"},         {157, "PRISONER #1"},    {196, "PRISONER #40"},
                          {197, "INTRUDER #1"},   {236, "INTRUDER #40"}};
    for (const Case& tc : cases) EXPECT_EQ(std::string(rec().CrewName(tc.index)), tc.name) << tc.index;
    // An officer's name comes from his class and not from the record, so a freshly made officer of
    // the same class gives the text to compare with.
    EXPECT_STREQ(rec().CrewName(1), ChiefEngineerOfficer().GetName());
    const char* first = rec().CrewName(20);
    const char* second = rec().CrewName(21);
    EXPECT_EQ(first, second) << "one buffer";
    // The first pointer now reads as index 21, number 21 - 17 + 1 = 5, because the second call
    // overwrote the text. A caller who needs two names at once has to copy the first.
    EXPECT_STREQ(first, "SYSTEM ENG. #5");

    Complement c;
    // Empty lists leave all posts and call signs unfilled, which brings out the placeholder names
    // of the empty classes.
    c.officers = {};
    c.pilots = {};
    Build(c);
    EXPECT_STREQ(rec().CrewName(4), "Empty Officer");
    EXPECT_STREQ(rec().CrewName(12), "Empty Pilot");
}

// ---------------------------------------------------------------- per-index operations

TEST_F(Roster, PerIndexOperationsTreat255AsNobody) {
    // Search results can be handed to these calls unchecked: for 255 the reads give the neutral
    // values and the writes are dropped.
    EXPECT_EQ(rec().GetCrewFlags(255), CREW_VACANT);
    EXPECT_EQ(rec().GetCrewDuty(255), DUTY_NONE);
    rec().SetCrewDuty(255, DUTY_ON_STATION);
    rec().SetCrewFlag(255, CREW_INFECTED);
    rec().InjureCrew(255, 50);
    rec().KillCrew(255);
    rec().TreatCrew(255);
    rec().CureCrew(255);
    rec().VacateCrewSlot(255);
    // Status is what a commander's death changes, so 0 shows that killing nobody was not taken for
    // killing member 0.
    EXPECT_EQ(rec().Status, 0);

    rec().GetCrewMember(60)->PlaceIn(room(3));
    rec().SetCrewDuty(60, DUTY_ON_STATION);
    EXPECT_EQ(rec().GetCrewDuty(60), DUTY_ON_STATION);
    // The duty was set on the bridge, compartment 3, yet the target is 17: where someone on
    // station heads depends on the member's kind and not on where he stands.
    EXPECT_EQ(rec().GetCrewMember(60)->GetTargetCompartmentId(), 17) << "the medic's own target";
    rec().ClearCrewDuty(60);
    EXPECT_EQ(rec().GetCrewDuty(60), DUTY_NONE);
    rec().SetCrewFlag(60, CREW_INFECTED);
    // Flags are added to those already set. Infection leaves CREW_PRESENT in place, and the cure
    // takes away only its own bit.
    EXPECT_EQ(rec().GetCrewFlags(60), CREW_PRESENT | CREW_INFECTED);
    rec().CureCrew(60);
    EXPECT_EQ(rec().GetCrewFlags(60), CREW_PRESENT);
    rec().InjureCrew(60, 30);
    // Condition starts at 100, so an injury of 30 leaves 70. The treatment that follows is checked
    // in RecoveryPoints, a field apart from the condition.
    EXPECT_EQ(rec().GetCrewMember(60)->GetCondition(), 70);
    rec().TreatCrew(60);
    EXPECT_EQ(rec().GetCrewMember(60)->RecoveryPoints, 25);
    EXPECT_TRUE(rec().IsAboard(60));
    EXPECT_TRUE(crew_on_station(0) == false);

    rec().KillCrew(5);
    EXPECT_EQ(rec().Status, 0);
    // Death replaces the flags and does not add to them: CREW_PRESENT is gone, so a dead member
    // drops out of whatever tests for presence.
    EXPECT_EQ(rec().GetCrewFlags(5), CREW_DEAD);
    rec().KillCrew(0);
    EXPECT_EQ(rec().Status, 2) << "the commander's death ends the career";
    EXPECT_EQ(rec().IsCareerActive(), 0);
    // The career goes on with Status 0 and 1, and is over with the 2 set by the commander's death
    // and with 3.
    for (int status : {0, 1}) {
        rec().Status = static_cast<uint16_t>(status);
        EXPECT_EQ(rec().IsCareerActive(), 1);
    }
    rec().Status = 3;
    EXPECT_EQ(rec().IsCareerActive(), 0);
}

TEST_F(Roster, ATaskMoveChangesTheCompartmentAndTheDutyTogether) {
    // The task is read back from the compartment the member stands in, so placing him in 3 is
    // enough to make the task 3.
    rec().PlaceCrewIn(0, 3);
    rec().SetCrewDuty(0, DUTY_ON_STATION);
    EXPECT_EQ(rec().CrewTask(0), 3);
    // The commander boards fighter 2: the seat is the task, the pilot's duty goes with it.
    rec().MoveCrewToTask(0, 58 + 2, DUTY_ON_STATION + 2);
    EXPECT_EQ(rec().CrewTask(0), 60);
    // The pilot duties follow directly on the station duty. In the duty texts 744 is ON-STATION
    // and 747 is FC3 PILOT, so an offset of 2 gives 746, the pilot's seat of fighter 2.
    EXPECT_EQ(rec().GetCrewDuty(0), DUTY_ON_STATION + 2);
    EXPECT_EQ(rec().GetCrewMember(0)->GetCompartment(), room(60)) << "out of the bridge's list";
    // No duty given: none; an unknown task leaves the member where it stands.
    rec().MoveCrewToTask(0, 107, -1);
    EXPECT_EQ(rec().CrewTask(0), 107);
    EXPECT_EQ(rec().GetCrewDuty(0), DUTY_NONE);
    // Compartment ids in this fixture end at 108, so 500 names no place and the member stays in
    // 107.
    rec().MoveCrewToTask(0, 500, 859);
    EXPECT_EQ(rec().CrewTask(0), 107);
    // Nobody has no task, and a move of nobody changes nothing.
    EXPECT_EQ(rec().CrewTask(255), -1);
    rec().MoveCrewToTask(255, 3, DUTY_ON_STATION);
    EXPECT_EQ(rec().CrewTask(255), -1);
}

// The command craft, the player's person and the first fighter of a fresh fleet as the officers'
// message cases take them, the player log's lines caught in logged(); the fleet, the queue and the
// outputs are put back on leaving.
struct MessageCrafts {
    // The comma expression runs the fleet reset before the first reference is taken. Members are
    // initialised in the order they are declared, so ship has to stay the first of the three for
    // the reset to come before all of them.
    MessageCrafts()
        : ship((fleet_craft_records_init(), fleet_craft(kSlotCommandCraft))),
          person(fleet_craft(kSlotAlterEgo)),
          fighter(fleet_craft(kSlotFirstFighter)) {
        logged().clear();
        // The defaults go in first and the log hook after them; the other way round, the capture
        // would be undone.
        crew_message_outputs_defaults();
        crew_message_outputs().log = [](const char*, const char* text) { logged().emplace_back(text); };
        ship.is_command_ship = 1;
        person.is_person = 1;
    }
    // Runs at the end of the test body, before TearDown, so the crew record is still in place
    // while the queue is freed. PlayerCraft is cleared because it points at one of the fleet
    // records reset here.
    ~MessageCrafts() {
        PlayerCraft = nullptr;
        crew_messages_free();
        crew_message_outputs_defaults();
        fleet_craft_records_init();
    }
    // A function-local static lets the log hook reach the list without capturing anything. It
    // outlives a single test, which is why the constructor clears it.
    static std::vector<std::string>& logged() {
        static std::vector<std::string> lines;
        return lines;
    }
    FleetCraftRecord& ship;
    FleetCraftRecord& person;
    FleetCraftRecord& fighter;
};

// An officer's report reaches the message strip aboard the command craft and on foot (the suit's
// radio), and only the player log from another craft; on foot the strip's communication is the
// command craft's, not a power store of the suit's own.
TEST_F(Roster, OfficersAreHeardAboardTheCommandCraftAndOnFoot) {
    // The officer has to be on the bridge and on station, or he would have nothing to say in any
    // of the cases and the choice of craft would not be what decides.
    rec().GetCrewMember(2)->PlaceIn(room(3));
    rec().SetCrewDuty(2, DUTY_ON_STATION);
    ASSERT_TRUE(crew_on_station(2));
    MessageCrafts crafts;
    std::vector<std::string>& logged = MessageCrafts::logged();
    FleetCraftRecord &ship = crafts.ship, &person = crafts.person, &fighter = crafts.fighter;
    // Neither the suit nor the fighter has any fuel, so a report heard on foot cannot owe anything
    // to the suit's own store.
    person.fuel = fighter.fuel = 0;
    struct Case {
        const char* what;
        FleetCraftRecord* craft;
        bool queued;
    };
    for (const Case c : {Case{"aboard the command craft", &ship, true}, Case{"on foot", &person, true},
                         Case{"in a fighter", &fighter, false}}) {
        // Queue and log are both emptied for each case; a message left from the case before would
        // satisfy the check on MessageQueue[2].
        crew_messages_free();
        logged.clear();
        PlayerCraft = c.craft;
        crew_message_post(2, "No target selected for docking.", nullptr, nullptr, 500, 15, 0);
        EXPECT_EQ(MessageQueue[2] != nullptr, c.queued) << c.what;
        // A report goes one way or the other at this point: a queued one adds no log line, an
        // unqueued one adds exactly one.
        EXPECT_EQ(logged.size(), c.queued ? 0u : 1u) << c.what;
    }
    // The suit's radio answers as the command craft's communication does, while the command
    // craft is in the world; a career without one (the marines) has the suit's radio alone,
    // which always answers.
    RegionRecord region;
    region_record_clear(region);
    ship.region = &region;
    // The level is stored by position, so system number 5 has to go through PowerPosition before
    // it can serve as an index.
    rec().PowerLevel[static_cast<size_t>(rec().PowerPosition(5))] = 2;  // communication powered
    for (const uint8_t power : {1, 0}) {
        ship.power_on = power;
        PlayerCraft = &ship;
        // The answer is taken aboard first and then on foot with nothing else changed, so both
        // must follow the ship's power_on: true for 1 and false for 0.
        const bool aboard = crew_message_outputs().comms();
        EXPECT_EQ(aboard, power != 0);
        PlayerCraft = &person;
        EXPECT_EQ(crew_message_outputs().comms(), aboard) << "power " << int{power};
    }
    // The loop ended with the ship's power off. That the suit answers all the same shows that a
    // ship without a region is not consulted.
    ship.region = nullptr;
    PlayerCraft = &person;
    EXPECT_TRUE(crew_message_outputs().comms()) << "on foot without a command craft";
}

// On foot with the suit's radio alone (no command craft in the world: the marines' careers) an
// officer's answer that has no officer to say it (a career other than the commander's hears no
// officers; an officer not on station says nothing) reaches the strip on the common channel as
// the player's own line, without the officer's voice. With a command craft in the world, or from
// a craft, the officers' rules stand; a gagged officer still reaches only the player log.
TEST_F(Roster, OnFootWithTheSuitsRadioAloneTheOfficersAnswersReachTheStrip) {
    MessageCrafts crafts;
    std::vector<std::string>& logged = MessageCrafts::logged();
    FleetCraftRecord &ship = crafts.ship, &person = crafts.person, &fighter = crafts.fighter;
    RegionRecord region;
    region_record_clear(region);
    // The four outcomes differ in where the text ends up: the common channel 0, the officer's
    // channel 2, the log alone, or nowhere.
    enum Outcome { kDropped, kOfficer, kPlayer, kLogOnly };
    struct Case {
        const char* what;
        uint16_t career;
        bool on_station, gagged, ship_in_world;
        FleetCraftRecord* craft;
        Outcome outcome;
    };
    // Neighbouring rows differ in few fields, so each isolates one condition. The gag, for
    // instance, is tried with an officer who could otherwise speak, and the last row repeats the
    // third with only the ship's presence changed.
    const Case cases[] = {
        {"a marine on foot", 5, false, false, false, &person, kPlayer},
        {"a marine on foot, the officer on station", 5, true, false, false, &person, kPlayer},
        {"a commander on foot, no officer aboard", 0, false, false, false, &person, kPlayer},
        {"a commander on foot, the officer on station", 0, true, false, false, &person, kOfficer},
        {"a commander on foot, the officer gagged", 0, true, true, false, &person, kLogOnly},
        {"a marine in a fighter", 5, false, false, false, &fighter, kDropped},
        {"a commander on foot beside a command craft in the world", 0, false, false, true, &person, kDropped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        crew_messages_free();
        logged.clear();
        rec().Career = c.career;
        rec().GetCrewMember(2)->PlaceIn(room(3));
        // Some duty other than the station is needed to silence the officer while he still stands
        // on the bridge. The assertion below makes sure of this before the outcome is judged.
        rec().SetCrewDuty(2, c.on_station ? DUTY_ON_STATION : DUTY_SHUTTLE_BAY);
        ASSERT_EQ(crew_on_station(2), c.on_station);
        // The call toggles and the gag carries over from case to case, so it is flipped only when
        // it differs from the wanted state. The case after the gagged one relies on this to lift
        // it again.
        if (crew_gagged(2) != c.gagged) crew_gag_flip(2);
        ship.region = c.ship_in_world ? &region : nullptr;
        PlayerCraft = c.craft;
        crew_message_post(2, "No target selected for docking.", "ZQV81KFO.WAV", nullptr, 500, 15, 0);
        const CrewMessage* common = MessageQueue[0];
        const CrewMessage* officer = MessageQueue[2];
        switch (c.outcome) {
        case kPlayer:
            EXPECT_NE(common, nullptr) << "not queued for the strip";
            // The failed expectation is already recorded; leaving the switch avoids reading
            // through null and still lets the log check and the remaining cases run, which an
            // ASSERT would prevent.
            if (!common) break;
            EXPECT_EQ(common->speaker, 0);
            EXPECT_EQ(common->text, "No target selected for docking.");
            EXPECT_TRUE(common->voiceFile[0].empty()) << "not in the voice of an officer who is not there";
            EXPECT_EQ(MessageShown[0], common) << "the strip shows it";
            EXPECT_EQ(officer, nullptr);
            break;
        case kOfficer:
            EXPECT_NE(officer, nullptr);
            if (!officer) break;
            EXPECT_EQ(officer->speaker, 2);
            EXPECT_EQ(officer->voiceFile[0], "ZQV81KFO.WAV");
            EXPECT_EQ(common, nullptr);
            break;
        case kLogOnly:
        case kDropped:
            EXPECT_EQ(common, nullptr);
            EXPECT_EQ(officer, nullptr);
            break;
        }
        // This is what tells kLogOnly from kDropped, since both leave the two channels empty. A
        // message that reached a channel must not be logged here as well.
        EXPECT_EQ(logged.size(), c.outcome == kLogOnly ? 1u : 0u);
    }
}

TEST_F(Roster, AboardMeansLivingAndInACompartmentReachedFromTheBridge) {
    // The member is alive and present after Build, so being present is not enough to count as
    // aboard.
    EXPECT_FALSE(rec().IsAboard(20)) << "in no compartment";
    rec().PlaceCrewIn(20, 30);
    EXPECT_TRUE(rec().IsAboard(20));
    EXPECT_EQ(rec().GetCrewMember(20)->GetCompartmentId(), 30);
    // Placing a member takes him out of the list he was in, so callers need not remove him first.
    // A member left in two lists would be counted twice.
    rec().PlaceCrewIn(20, 31);
    EXPECT_EQ(room(30)->Crew.Count(), 0) << "a member stands in one crew list";
    EXPECT_EQ(room(31)->Crew.Count(), 1);
    rec().KillCrew(20);
    EXPECT_FALSE(rec().IsAboard(20));
    EXPECT_FALSE(rec().IsAboard(255));

    // The key commands' view of the same roster (roster slots).
    rec().GetCrewMember(2)->PlaceIn(room(3));
    rec().SetCrewDuty(2, DUTY_ON_STATION);
    EXPECT_TRUE(crew_on_station(2));
    EXPECT_FALSE(crew_gagged(2));
    crew_gag_flip(2);
    EXPECT_TRUE(crew_gagged(2));
    crew_gag_flip(2);
    EXPECT_FALSE(crew_gagged(2));
    crew_injure(2, 15);
    EXPECT_EQ(crew_condition(2), 85);
    EXPECT_EQ(crew_condition(500), -1);
    rec().GetCrewMember(40)->PlaceIn(room(32));
    rec().SetCrewDuty(40, DUTY_ON_STATION);
    // crew_on_station takes the position in Crew and not the CrewIndex: 40 + 10 = 50. Below 37 the
    // two are the same, which is why the calls for officer 2 need no conversion.
    EXPECT_TRUE(crew_on_station(50)) << "slot 50 is CrewIndex 40";
    EXPECT_FALSE(crew_on_station(40)) << "a reserve engineer has no station";
}

TEST_F(Roster, TemporaryDutiesAreCountedInIndexOrder) {
    // The duties are started in the order 90, 12, 60 so that a search in order of assignment would
    // give a different answer from one in index order.
    rec().GetCrewMember(90)->StartTemporaryDuty(DUTY_SEARCHING, -1);
    rec().GetCrewMember(12)->StartTemporaryDuty(DUTY_TRANSPORTER, -1);
    rec().GetCrewMember(60)->StartTemporaryDuty(DUTY_TRANSPORTER, -1);
    rec().KillCrew(60);  // no longer present
    EXPECT_EQ(rec().CountTemporaryDuty(), 2);
    // The argument is a zero-based rank among those on temporary duty, not an index; a rank past
    // the last one gives 255.
    EXPECT_EQ(rec().FindTemporaryDuty(0), 12);
    EXPECT_EQ(rec().FindTemporaryDuty(1), 90);
    EXPECT_EQ(rec().FindTemporaryDuty(2), 255);
}

// ---------------------------------------------------------------- guests, prisoners, intruders

TEST_F(Roster, VacantSlotsAreTakenBeforeDeadOnes) {
    // Brings prisoner slots 0..4 to life. After the first is killed the group has one dead, four
    // living and 35 vacant slots.
    for (int i = 157; i <= 161; ++i) rec().GetCrewMember(i)->Init(i);
    rec().KillCrew(157);
    EXPECT_EQ(rec().AddPrisoner(19), 162) << "slot 5 is vacant, slot 0 only dead";
    for (int i = 163; i <= 196; ++i) ASSERT_EQ(rec().AddPrisoner(19), i);
    EXPECT_EQ(rec().AddPrisoner(19), 157) << "the dead slot once no vacant one is left";
    EXPECT_EQ(rec().AddPrisoner(19), 255) << "all 40 alive";
    // The total is the 4 living ones, 162, the 34 from 163 to 196, and the reused 157. The refused
    // addition before it changed nothing.
    EXPECT_EQ(rec().CountPrisoners(), 40);

    const CrewMember* p = rec().GetCrewMember(162);
    EXPECT_EQ(p->GetCompartmentId(), 19);
    EXPECT_EQ(p->GetDuty(), DUTY_NONE);
    EXPECT_EQ(p->GetTargetCompartmentId(), 19);
    EXPECT_EQ(p->GetCrewIndex(), 162);
}

TEST_F(Roster, UnstaffedSlotsAreNeverFilled) {
    Complement c;
    c.guests = 1;
    c.prisoners = 2;
    Build(c);
    EXPECT_EQ(rec().AddPrisoner(19), 157);
    EXPECT_EQ(rec().AddPrisoner(19), 158);
    EXPECT_EQ(rec().AddPrisoner(19), 255) << "the other 38 slots are the ship's unstaffed ones";
    EXPECT_EQ(rec().AddGuest("Ilka", 9), 117);
    EXPECT_EQ(rec().AddGuest("Juno", 9), 255);
    // States the rule over both visitor groups: whoever is present sits in a staffed slot. The
    // failed additions above must not have left anyone in one of the ship's unstaffed slots.
    for (int i = 117; i <= 196; ++i)
        if (rec().GetCrewMember(i)->IsPresent()) {
            EXPECT_TRUE(rec().GetCrewMember(i)->IsStaffed()) << i;
        }
}

TEST_F(Roster, NewPersonsArePlacedAboardOrAtABase) {
    const int guest = rec().AddGuest("Prof. Adair", 12);
    ASSERT_EQ(guest, 117);
    const CrewMember* g = rec().GetCrewMember(guest);
    EXPECT_EQ(g->GetCompartmentId(), 12);
    EXPECT_EQ(g->GetDuty(), DUTY_NONE);
    EXPECT_EQ(g->GetTargetCompartmentId(), 9) << "guests head for their quarters";
    // The name is compared without regard to case but as a whole, so the leading part tried in the
    // next line does not match.
    EXPECT_TRUE(rec().GuestAboard("PROF. ADAIR"));
    EXPECT_FALSE(rec().GuestAboard("Prof."));
    EXPECT_TRUE(rec().IsAboard(guest));

    const int intruder = rec().AddIntruder(40);
    ASSERT_EQ(intruder, 197);
    EXPECT_EQ(rec().GetCrewDuty(intruder), DUTY_AT_LARGE);
    EXPECT_TRUE(rec().GetCrewFlags(intruder) & CREW_HOSTILE);
    EXPECT_EQ(rec().GetCrewMember(intruder)->GetCompartmentId(), 40);

    // A place above 1000 is a structure id and not a compartment: the prisoner goes to compartment
    // 107 with DUTY_AT_BASE and the id is kept in StructureId.
    const int at_base = rec().AddPrisoner(2045);
    ASSERT_EQ(at_base, 157);
    const CrewMember* b = rec().GetCrewMember(at_base);
    EXPECT_EQ(b->GetCompartmentId(), 107);
    EXPECT_EQ(b->GetDuty(), DUTY_AT_BASE);
    EXPECT_EQ(b->StructureId, 2045);
    // The slot is taken and its index returned even though the list has no position 1000, so a
    // valid index does not prove that the person stands anywhere.
    EXPECT_EQ(rec().AddGuest("Quartermaster", 1000), 118) << "1000 itself is a compartment position";
    EXPECT_EQ(rec().GetCrewMember(118)->GetCompartmentId(), -1) << "no compartment at that position";

    // The first intruder already holds 197; these 39 fill 198..236, and the next one is refused.
    for (int i = 1; i < 40; ++i) ASSERT_EQ(rec().AddIntruder(40), 197 + i);
    EXPECT_EQ(rec().AddIntruder(40), 255);
}

TEST_F(Roster, EmptyingASlotTakesThePersonOutOfItsCompartment) {
    const int guest = rec().AddGuest("Orrin", 9);
    rec().VacateCrewSlot(guest);
    EXPECT_EQ(room(9)->Crew.Count(), 0);
    EXPECT_EQ(rec().GetCrewFlags(guest), CREW_VACANT);
    EXPECT_STREQ(rec().CrewName(guest), "Orrin") << "the plain form keeps the name";
    // The name is still in the slot, so GuestAboard must also look at presence and not just at the
    // text.
    EXPECT_FALSE(rec().GuestAboard("Orrin"));

    ASSERT_EQ(rec().AddGuest("Perrin", 9), guest);
    rec().VacateGuest(guest);
    EXPECT_EQ(room(9)->Crew.Count(), 0);
    EXPECT_STREQ(rec().CrewName(guest), "- - -");

    rec().GetCrewMember(20)->PlaceIn(room(30));
    rec().VacateCrewSlot(20);
    EXPECT_EQ(rec().GetCrewFlags(20), CREW_PRESENT) << "only indexes from 37 on";
    ASSERT_EQ(rec().AddPrisoner(19), 157);
    // VacateGuest serves the guest range only, so a prisoner's index leaves him as he was.
    rec().VacateGuest(157);
    EXPECT_EQ(rec().GetCrewFlags(157), CREW_PRESENT) << "not a guest's index";
    // The refused call left member 20 standing in compartment 30, so he is taken out of its list
    // by hand.
    room(30)->RemoveCrew(rec().GetCrewMember(20));
}

// ---------------------------------------------------------------- seats

TEST_F(Roster, PilotsAndCopilotsAreFoundByAnyDutyOfTheirHistory) {
    CrewMember* p3 = rec().GetCrewMember(12);  // pilot slot 3
    p3->AssignDuty(DUTY_FC_PILOT + 4);
    p3->SetDuty(DUTY_MEDIBAY, -1);
    p3->SetDuty(DUTY_NONE, -1);  // fighter 5 is now two duties back
    // The search answers with the pilot slot, 12 - 9 = 3, and not the CrewIndex. It matches
    // earlier duties too, so a pilot sent to the medibay still holds his seat.
    EXPECT_EQ(rec().FindFcPilot(4), 3);
    EXPECT_EQ(rec().FindFcPilot(5), 255);
    rec().GetCrewMember(0)->AssignDuty(DUTY_FC_PILOT + 5);
    // The commander has no pilot slot, so his seat is reported by a value of its own; callers must
    // handle it apart from the slot numbers and from 255.
    EXPECT_EQ(rec().FindFcPilot(5), kSeatPlayer);
    rec().GetCrewMember(0)->AssignDuty(DUTY_FC_COPILOT + 5);
    EXPECT_EQ(rec().FindFcCopilot(5), 255) << "the commander is never a copilot";
    // Slot 7 is assigned before slot 1, yet 1 is found: the lowest slot wins, not the earliest
    // assignment.
    rec().GetCrewMember(16)->AssignDuty(DUTY_FC_COPILOT + 5);
    rec().GetCrewMember(10)->AssignDuty(DUTY_FC_COPILOT + 5);
    EXPECT_EQ(rec().FindFcCopilot(5), 1) << "the first pilot slot";
}

TEST_F(Roster, CraftCrewInIndexOrderWithHostilesInTheCabin) {
    rec().GetCrewMember(80)->AssignDuty(DUTY_SHUTTLE + 2);
    rec().GetCrewMember(40)->AssignDuty(DUTY_SHUTTLE + 2);
    rec().GetCrewMember(60)->AssignDuty(kDutyHijackedShuttle + 2);
    // The intruder has no shuttle duty; he counts because his compartment is this shuttle's cabin.
    // The other three are matched by their duties, the hijacker's included.
    const int intruder = rec().AddIntruder(kCompartmentShuttle1 + 2);
    // The second argument is a rank in index order, so callers can walk a craft's crew by counting
    // up from 0 until 255 comes back.
    EXPECT_EQ(rec().FindShuttleCrew(2, 0), 40);
    EXPECT_EQ(rec().FindShuttleCrew(2, 1), 60);
    EXPECT_EQ(rec().FindShuttleCrew(2, 2), 80);
    EXPECT_EQ(rec().FindShuttleCrew(2, 3), intruder);
    EXPECT_EQ(rec().FindShuttleCrew(2, 4), 255);
    EXPECT_EQ(rec().FindShuttleCrew(1, 0), 255);

    rec().GetCrewMember(100)->AssignDuty(DUTY_ATV + 6);
    rec().GetCrewMember(101)->AssignDuty(DUTY_ATV + 6);
    // The later medibay duty does not take this marine off the vehicle's crew, because earlier
    // duties are searched as well.
    rec().GetCrewMember(101)->SetDuty(DUTY_MEDIBAY, -1);
    EXPECT_EQ(rec().FindAtvCrew(6, 0), 100);
    EXPECT_EQ(rec().FindAtvCrew(6, 1), 101);
    EXPECT_EQ(rec().FindAtvCrew(6, 2), 255);
    const int in_cab = rec().AddIntruder(kCompartmentAtv1 + 6);
    EXPECT_EQ(rec().FindAtvCrew(6, 2), in_cab);
}

// The member riding a craft is the first of its crew whose task (compartment) is the craft's own.
TEST_F(Roster, TheRiderOfACraftIsTheFirstCrewMemberInItsCompartment) {
    rec().GetCrewMember(40)->AssignDuty(DUTY_SHUTTLE + 2);
    rec().GetCrewMember(80)->AssignDuty(DUTY_SHUTTLE + 2);
    // Craft slots number the shuttles from 17 and the ground vehicles from 33, so shuttle 2
    // counted from zero is slot 19 and vehicle 6 is slot 39.
    EXPECT_EQ(crew_riding_craft(19), -1) << "assigned but still aboard the command craft";
    rec().PlaceCrewIn(80, kCompartmentShuttle1 + 2);
    EXPECT_EQ(crew_riding_craft(19), 80) << "the first assigned member is not in the cabin";
    rec().PlaceCrewIn(40, kCompartmentShuttle1 + 2);
    // Once both are in the cabin the lower index wins, although member 80 got there first.
    EXPECT_EQ(crew_riding_craft(19), 40);

    rec().GetCrewMember(100)->AssignDuty(DUTY_ATV + 6);
    rec().PlaceCrewIn(100, kCompartmentAtv1 + 6);
    EXPECT_EQ(crew_riding_craft(39), 100);
    // Fighters, the command craft, other shuttles and slots outside 17..48 have no rider.
    for (int slot : {0, 1, 16, 18, 40, 49, -1}) EXPECT_EQ(crew_riding_craft(slot), -1) << slot;
    gamer = nullptr;
    EXPECT_EQ(crew_riding_craft(19), -1);
}

// Ship-system conditions are the records' own, by system index; outside 0..736 or without a
// record they read 0.
TEST_F(Roster, FleetSystemConditionReadsTheSystemRecord) {
    rec().GetSystemRecord(13).SetCondition(40);
    rec().GetSystemRecord(736).SetCondition(75);
    EXPECT_EQ(fleet_system_condition(13), 40);
    // 736 is the last valid index. Setting it to a value other than 0 keeps a wrongly refused
    // index from looking like a correct answer.
    EXPECT_EQ(fleet_system_condition(736), 75);
    EXPECT_EQ(fleet_system_condition(737), 0);
    EXPECT_EQ(fleet_system_condition(-1), 0);
    gamer = nullptr;
    EXPECT_EQ(fleet_system_condition(13), 0);
}

TEST_F(Roster, SeatSearchesTakeTheFirstReadyCraftWithRoom) {
    Complement c;
    c.fighters = 3;
    c.shuttles = 3;
    Build(c);
    // The class has three fighters and three shuttles, but craft records do not start out ready,
    // so having craft is not enough to offer a seat.
    EXPECT_EQ(rec().FindFighterSeat(), DUTY_NONE) << "no fighter is ready";
    EXPECT_EQ(rec().FindShuttleSeat(), DUTY_NONE);
    EXPECT_EQ(rec().FindAtvSeat(), DUTY_NONE);

    // Readies one fighter more than the class has, so that the final search can show the limit
    // comes from the class and not from the craft records.
    for (int f = 0; f < 4; ++f) rec().FlightCraft[static_cast<size_t>(f)].Status = CRAFT_READY;
    rec().FlightCraft[0].Status = CRAFT_DEPLOYED;
    EXPECT_EQ(rec().FindFighterSeat(), DUTY_FC_PILOT + 1);
    rec().GetCrewMember(9)->AssignDuty(DUTY_FC_PILOT + 1);
    // With the pilot's seat taken the same fighter is offered again for its copilot; the search
    // moves on only when both seats are filled.
    EXPECT_EQ(rec().FindFighterSeat(), DUTY_FC_COPILOT + 1);
    rec().GetCrewMember(10)->AssignDuty(DUTY_FC_COPILOT + 1);
    EXPECT_EQ(rec().FindFighterSeat(), DUTY_FC_PILOT + 2);
    rec().GetCrewMember(0)->AssignDuty(DUTY_FC_PILOT + 2);
    rec().GetCrewMember(11)->AssignDuty(DUTY_FC_COPILOT + 2);
    // Nothing is left: the first fighter is deployed, the second and third are full, and the
    // fourth is outside the class.
    EXPECT_EQ(rec().FindFighterSeat(), DUTY_NONE) << "fighter 4 is beyond the class's three";

    // Shuttles: an empty one first, else one with room.
    for (int s = 0; s < 3; ++s) rec().Shuttles[static_cast<size_t>(s)].Status = CRAFT_READY;
    rec().GetCrewMember(40)->AssignDuty(DUTY_SHUTTLE + 0);
    // The first shuttle has plenty of room but one person in it, so the empty second one is
    // preferred.
    EXPECT_EQ(rec().FindShuttleSeat(), DUTY_SHUTTLE + 1);
    rec().GetCrewMember(41)->AssignDuty(DUTY_SHUTTLE + 1);
    rec().GetCrewMember(42)->AssignDuty(DUTY_SHUTTLE + 2);
    EXPECT_EQ(rec().FindShuttleSeat(), DUTY_SHUTTLE + 0) << "all occupied: the first with room";
    // Indexes 77..95 are 19 marines; with member 40 already assigned the first shuttle reaches 20
    // and is full.
    for (int i = 77; i < 96; ++i) rec().GetCrewMember(i)->AssignDuty(DUTY_SHUTTLE + 0);
    EXPECT_EQ(rec().FindShuttleSeat(), DUTY_SHUTTLE + 1) << "shuttle 1 holds 20";

    // Ground vehicles: carried by a ready shuttle, ready themselves, fewer than 4 aboard.
    rec().Shuttles[0].LoadedVehicle = kNoCraftLoaded;
    rec().Shuttles[1].LoadedVehicle = 5;
    rec().Shuttles[2].LoadedVehicle = 7;
    rec().GroundVehicles[5].Status = CRAFT_OFFLINE;
    rec().GroundVehicles[7].Status = CRAFT_READY;
    // Vehicle 5 comes first, being carried by an earlier shuttle, but it is offline, so the search
    // goes on to vehicle 7.
    EXPECT_EQ(rec().FindAtvSeat(), DUTY_ATV + 7);
    for (int i = 100; i < 104; ++i) rec().GetCrewMember(i)->AssignDuty(DUTY_ATV + 7);
    EXPECT_EQ(rec().FindAtvSeat(), DUTY_NONE) << "four aboard";
    rec().GroundVehicles[5].Status = CRAFT_READY;
    // Vehicle 7 is still full; 5 turns up as soon as its own status allows, with the shuttles
    // unchanged.
    EXPECT_EQ(rec().FindAtvSeat(), DUTY_ATV + 5);
}

// ---------------------------------------------------------------- fights and treatment

TEST_F(Roster, MarinesFightHostilesAndSometimesTakeAPrisoner) {
    auto* marine = dynamic_cast<MarineMember*>(rec().GetCrewMember(80));
    ASSERT_NE(marine, nullptr);
    rec().PlaceCrewIn(80, 40);
    EXPECT_EQ(marine->Fight(), 0) << "nobody hostile in the compartment";
    int captured = 0, escaped = 0;
    // Each round uses up one intruder slot, because vacant slots are taken before dead ones. Forty
    // rounds fill exactly the group's 40 slots; a longer loop would start to reuse dead ones.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        kvl::srand(seed);
        const int foe = rec().AddIntruder(40);
        ASSERT_NE(foe, 255);
        // The smallest wound is 5, so any hit kills, and each round settles whether the foe is
        // captured.
        rec().GetCrewMember(foe)->Condition = 1;
        const int prisoners = rec().CountPrisoners();
        EXPECT_EQ(marine->Fight(), 1);
        EXPECT_EQ(rec().GetCrewFlags(foe) & CREW_DEAD, CREW_DEAD) << "a wound of 5 or more kills at condition 1";
        // The foe is marked dead either way. A capture shows only as an added prisoner, who is a
        // separate member in the prisoner group.
        if (rec().CountPrisoners() == prisoners) {
            ++escaped;
            continue;
        }
        ++captured;
        // Prisoner slots fill upwards from 157, so with two earlier captives the new one is at
        // 159.
        const int p = 157 + prisoners;  // the earlier captives stay alive in the lower slots
        const CrewMember* taken = rec().GetCrewMember(p);
        EXPECT_EQ(taken->GetCompartmentId(), 40);
        EXPECT_EQ(taken->GetDuty(), DUTY_DETENTION);
        // The captive stands where the fight was, in compartment 40, and is sent to 19. His
        // condition is set anew to 100 less 30..59, that is 41..70, and does not carry over the
        // foe's.
        EXPECT_EQ(taken->GetTargetCompartmentId(), 19);
        EXPECT_GE(taken->GetCondition(), 100 - 59);
        EXPECT_LE(taken->GetCondition(), 100 - 30);
    }
    EXPECT_GT(captured, 0);
    EXPECT_GT(escaped, captured) << "one chance in five";

    // A living foe only loses 5..29.
    const int foe = 197;
    // All 40 intruder slots hold the dead by now. Emptying this one makes it the single vacant
    // slot, so the next intruder is sure to get it, at full condition.
    rec().VacateCrewSlot(foe);
    ASSERT_EQ(rec().AddIntruder(40), foe);
    marine->Fight();
    const int condition = rec().GetCrewMember(foe)->GetCondition();
    EXPECT_GE(condition, 100 - 29);
    EXPECT_LE(condition, 100 - 5);
}

TEST_F(Roster, HostilePersonsAttackSabotageAndWander) {
    const int intruder = rec().AddIntruder(44);
    auto* person = dynamic_cast<PersonMember*>(rec().GetCrewMember(intruder));
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->Attack(), 0) << "only hostiles in the compartment";
    rec().PlaceCrewIn(90, 44);  // a marine
    rec().PlaceCrewIn(60, 44);  // a medic
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        kvl::srand(seed);
        // Both possible victims are restored before each attack, so the losses below come from a
        // single attack.
        rec().GetCrewMember(90)->Condition = 100;
        rec().GetCrewMember(60)->Condition = 100;
        EXPECT_EQ(person->Attack(), 1);
        const int marine_loss = 100 - rec().GetCrewMember(90)->GetCondition();
        const int medic_loss = 100 - rec().GetCrewMember(60)->GetCondition();
        // Exactly one of the two may have lost anything: the comparison fails both when neither is
        // hurt and when both are.
        EXPECT_TRUE((marine_loss == 0) != (medic_loss == 0)) << "one victim";
        EXPECT_LE(marine_loss, 49);
        EXPECT_LE(medic_loss, 29);
        EXPECT_TRUE(marine_loss >= 5 || medic_loss >= 5);
    }

    int sabotaged = 0;
    // Many seeds are tried, so the zero cannot be put down to an unlucky roll: without a system in
    // the compartment there is nothing to damage.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        kvl::srand(seed);
        sabotaged += person->Sabotage();
    }
    EXPECT_EQ(sabotaged, 0) << "a compartment without systems";
    SystemRecord target(300, 300);
    room(44)->AddSystem(&target);
    // Stops at the first success, so the system is hit just once and its condition must lie
    // between 50 and 90.
    for (uint32_t seed = 1; seed <= 60 && !sabotaged; ++seed) {
        kvl::srand(seed);
        sabotaged = person->Sabotage();
    }
    EXPECT_EQ(sabotaged, 1);
    EXPECT_GE(target.Condition(), 100 - 50);
    EXPECT_LE(target.Condition(), 100 - 10);
    // The system record is a local variable, while the compartment lives on until the record is
    // destroyed, so it must be taken out of the list before the test returns.
    room(44)->RemoveSystem(&target);

    // Wandering only once arrived.
    kvl::srand(8);
    rec().GetCrewMember(intruder)->SetTarget(9);
    int moves = 0;
    for (int i = 0; i < 30; ++i) moves += person->Wander();
    EXPECT_EQ(moves, 0) << "still on the way";
    // Making the target the compartment he stands in counts as having arrived, so the same thirty
    // tries can now yield moves, though fewer than half of them.
    rec().GetCrewMember(intruder)->SetTarget(44);
    for (int i = 0; i < 30; ++i) moves += person->Wander();
    EXPECT_GT(moves, 0);
    EXPECT_LT(moves, 15);
}

TEST_F(Roster, AMedicTreatsSomeoneBelowFullCondition) {
    auto* medic = dynamic_cast<Medic*>(rec().GetCrewMember(57));
    ASSERT_NE(medic, nullptr);
    rec().PlaceCrewIn(57, 17);
    rec().PlaceCrewIn(20, 17);
    medic->TreatPatient();
    EXPECT_EQ(rec().GetCrewMember(20)->RecoveryPoints, 0) << "nobody is wounded";
    rec().InjureCrew(20, 40);
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        kvl::srand(seed);
        medic->TreatPatient();
        const int points = rec().GetCrewMember(20)->RecoveryPoints;
        EXPECT_GE(points, 5);
        // Treatments do not add up: ten rounds of at least 5 points would come to 50 or more, yet
        // the total has to stay within 5..14.
        EXPECT_LE(points, 14);
        // The medic is in the same compartment but at full condition, so he must not be chosen as
        // his own patient.
        EXPECT_EQ(medic->RecoveryPoints, 0);
    }
}

// ---------------------------------------------------------------- crew accessors (CrewIndex)

// The advisory watch is the tactical officer (CrewIndex 8): his skill counts only while he is
// present and on station.
TEST_F(Roster, TheAdvisoryWatchIsTheTacticalOfficerPresentAndOnStation) {
    CrewMember* officer = rec().GetCrewMember(8);
    ASSERT_NE(officer, nullptr);
    officer->Skill = 82;
    officer->SetFlag(CREW_PRESENT);
    rec().SetCrewDuty(8, DUTY_ON_STATION);
    EXPECT_EQ(advisory_watch_skill(), 82);
    rec().SetCrewDuty(8, DUTY_NONE);
    EXPECT_EQ(advisory_watch_skill(), -1) << "off station";
    rec().SetCrewDuty(8, DUTY_ON_STATION);
    officer->ClearFlag(CREW_PRESENT);
    EXPECT_EQ(advisory_watch_skill(), -1) << "not present";
    // Presence is restored first, so that the absent record is the only reason left for the -1
    // that follows.
    officer->SetFlag(CREW_PRESENT);
    gamer = nullptr;
    EXPECT_EQ(advisory_watch_skill(), -1) << "no record";
    // Without a tactical officer's post nobody keeps the watch.
    Complement c;
    // Post 7 is left out, and post p sits at index p + 1, so index 8 is an empty officer. The
    // officer pointer above belongs to the replaced record and is not used after Build.
    c.officers = {0, 1, 2, 3, 4, 5, 6};
    Build(c);
    EXPECT_EQ(advisory_watch_skill(), -1);
}

// The commander's item counts are crew member 0's own: the person's stock.
TEST_F(Roster, TheCommandersItemCountsAreCrewMemberZeros) {
    int16_t* items = commander_item_counts();
    ASSERT_NE(items, nullptr);
    // Writing through the returned pointer must change the member himself, which shows that the
    // caller holds his own array and not a copy.
    items[293] = 1;
    EXPECT_EQ(rec().GetCrewMember(0)->Items[293], 1);
    gamer = nullptr;
    EXPECT_EQ(commander_item_counts(), nullptr);
}

TEST_F(Roster, TheInformationAccessorsAnswerByCrewIndexAndForNobody) {
    Complement c;
    c.officers = {0, 4};   // officer 2 is an unfilled post
    c.guests = 2;
    Build(c);
    ASSERT_EQ(rec().AddGuest("Lady Mirelle", 9), 117);
    rec().PlaceCrewIn(40, 3);  // flight engineer #4 on the bridge
    rec().SetCrewDuty(40, DUTY_ON_STATION);
    rec().InjureCrew(40, 30);
    rec().GetCrewMember(40)->Skill = 77;
    // Unlike crew_on_station, these accessors take the CrewIndex, so 40 here is the flight
    // engineer at position 50 in Crew and not a reserve engineer.
    EXPECT_TRUE(crew_aboard(40));
    EXPECT_EQ(crew_skill(40), 77);
    EXPECT_EQ(crew_duty(40), DUTY_ON_STATION);
    EXPECT_EQ(crew_health(40), 70);
    EXPECT_EQ(crew_own_name(40), "") << "numbered groups have no own name";
    EXPECT_EQ(crew_own_name(0), "Commander Ames");
    EXPECT_EQ(crew_own_name(117), "Lady Mirelle");
    EXPECT_EQ(crew_own_name(1), ChiefEngineerOfficer().GetName());
    // A member in a fighter's compartment rides that craft (task = compartment 59..106).
    rec().PlaceCrewIn(9, 61);
    EXPECT_EQ(crew_task(9), 61);
    EXPECT_EQ(crew_task(40), 3);
    // Nobody: an unfilled post, a vacant guest slot, indexes outside the roster, no record.
    for (int nobody : {2, 118, 237, -1, 255}) {
        EXPECT_FALSE(crew_aboard(nobody)) << nobody;
        EXPECT_EQ(crew_skill(nobody), -1) << nobody;
        // For nobody the duty is 0x7fff, where skill, task and health give -1, so a caller that
        // checks for a negative number would not notice.
        EXPECT_EQ(crew_duty(nobody), 0x7fff) << nobody;
        EXPECT_EQ(crew_task(nobody), -1) << nobody;
        EXPECT_EQ(crew_health(nobody), -1) << nobody;
        EXPECT_EQ(crew_own_name(nobody), "") << nobody;
    }
    // Living but in no compartment is not aboard; dead is not aboard either.
    EXPECT_FALSE(crew_aboard(41));
    rec().KillCrew(40);
    EXPECT_FALSE(crew_aboard(40));
    gamer = nullptr;
    EXPECT_EQ(crew_health(0), -1);
    EXPECT_FALSE(crew_aboard(0));
}

TEST_F(Roster, StorePlacesAreTheFightersAndGroundVehiclesWeaponSlots) {
    // Filling with the empty mark first means that any other value found later must come from the
    // calls under test.
    rec().FlightCraft[2].WeaponSlot.fill(kEmptySlot);
    rec().GroundVehicles[0].WeaponSlot.fill(kEmptySlot);
    // Craft slots are turned into record positions: slot 3 is FlightCraft[3 - 1] and slot 33 is
    // GroundVehicles[33 - 33].
    craft_store_place_set(3, 4, 120);    // fighter 3
    craft_store_place_set(33, 9, 283);   // ground vehicle 1
    EXPECT_EQ(rec().FlightCraft[2].WeaponSlot[4], 120);
    EXPECT_EQ(rec().GroundVehicles[0].WeaponSlot[9], 283);
    EXPECT_EQ(craft_store_place(3, 4), 120);
    EXPECT_EQ(craft_store_place(33, 9), 283);
    EXPECT_EQ(craft_store_place(3, 5), kEmptySlot);
    // Outside: shuttles (17..32), no craft, places outside 0..9 read empty and change nothing.
    struct Case { int slot, place; };
    for (const Case tc : {Case{0, 0}, Case{17, 0}, Case{49, 0}, Case{3, 10}, Case{3, -1}}) {
        craft_store_place_set(tc.slot, tc.place, 77);
        EXPECT_EQ(craft_store_place(tc.slot, tc.place), kEmptySlot) << tc.slot << "/" << tc.place;
    }
    // Place 9 is the last one, next to the refused place 10, so this would show a write that had
    // been clamped to the end.
    EXPECT_EQ(rec().FlightCraft[2].WeaponSlot[9], kEmptySlot);
    gamer = nullptr;
    EXPECT_EQ(craft_store_place(3, 4), kEmptySlot);
    // Without a record the write has nowhere to go; the call merely has to return.
    craft_store_place_set(3, 4, 1);
}

TEST_F(Roster, AGroundVehicleRearmsFromItsLoadWhileItLasts) {
    AtvRecord& v = rec().GroundVehicles[2];
    v.WeaponSlot.fill(kEmptySlot);
    v.Load[283] = 3;
    vehicle_rearm(35);  // ground vehicle 3
    // The extra parentheses keep the commas of the array literal from being read as separate macro
    // arguments. Three rounds in the load fill the first three places and the rest stay empty.
    EXPECT_EQ((std::array<int16_t, 10>{283, 283, 283, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot,
                                        kEmptySlot, kEmptySlot}),
              v.WeaponSlot);
    EXPECT_EQ(v.Load[283], 0);
    v.Load[283] = 20;
    vehicle_rearm(35);  // every place takes one, the rest stays in the load
    for (int16_t w : v.WeaponSlot) EXPECT_EQ(w, 283);
    // Places already holding one draw again: 20 - 10 leaves 10, although three were filled by the
    // first call. Filling just the seven empty places would have left 13.
    EXPECT_EQ(v.Load[283], 10);
    // A fighter or a slot outside the ground vehicles is left alone.
    rec().FlightCraft[0].WeaponSlot.fill(kEmptySlot);
    vehicle_rearm(1);
    vehicle_rearm(49);
    EXPECT_EQ(rec().FlightCraft[0].WeaponSlot[0], kEmptySlot);
}

TEST_F(Roster, DutyTextsByDutyCode) {
    // The member needs a compartment, because with DUTY_NONE the text is that compartment's name,
    // here "R30".
    rec().PlaceCrewIn(20, 30);
    CrewMember* m = rec().GetCrewMember(20);
    struct Case {
        int duty;
        std::string text;
    };
    // The codes sit at the edges of their ranges, such as 11 and 12 around the change from DECK1
    // to DECK2. Craft numbers count from one: FC3 PILOT at 747 puts fighter 1 at 745, and ATV 16
    // at 898 puts vehicle 1 at 883.
    const Case cases[] = {{0, "REPAIRS ON DECK1"},     {11, "REPAIRS ON DECK1"},  {12, "REPAIRS ON DECK2"},
                          {55, "REPAIRS ON DECK3"},    {64, "REPAIRS ON SDECK"},  {65, "REPAIRS ON IC1"},
                          {81, "REPAIRS ON IC2"},      {320, "REPAIRS ON IC16"},  {333, "REPAIRS ON SH2"},
                          {736, "REPAIRS ON OC16"},    {737, "UNKNOWN"},          {741, "REPAIRS ON SDECK"},
                          {744, "ON-STATION"},         {747, "FC3 PILOT"},        {776, "FC16 COPILOT"},
                          {777, "FC1 EVAC POD"},       {800, "READYING FC8"},     {820, "UNKNOWN"},
                          {841, "TRANSPORTER"},        {842, "SHUTTLE 1"},        {858, "SEARCHING"},
                          {860, "MEDIBAY"},            {861, "DETENTION HOLD"},   {862, "ESCAPED"},
                          {870, "HIJACKED SC8"},       {879, "PREP FOR COMBAT"},  {880, "READY TO DEPLOY"},
                          {881, "UNKNOWN"},            {882, "EXTRACT"},          {898, "ATV 16"},
                          {DUTY_NONE, "R30"},          {1000, "UNKNOWN"}};
    for (const Case& tc : cases) {
        // Writes the field directly and not through SetCrewDuty, so codes such as 737 that stand
        // for no duty can be tried as well.
        m->Duty = static_cast<int16_t>(tc.duty);
        EXPECT_EQ(std::string(rec().CrewDutyText(20)), tc.text) << tc.duty;
    }
    m->Duty = DUTY_MEDIBAY;
    m->SetFlag(CREW_CLONING);
    EXPECT_STREQ(rec().CrewDutyText(20), "100% COMPLETE");
    m->SetFlag(CREW_CLONE_SUSPENDED);
    // CREW_CLONING is still set, so the suspended flag has to take precedence over the progress
    // text.
    EXPECT_STREQ(rec().CrewDutyText(20), "SUSPENDED");
    rec().KillCrew(21);
    EXPECT_STREQ(rec().CrewDutyText(21), "- - - - -") << "dead and not cloning";
    EXPECT_STREQ(rec().CrewDutyText(118), "- - - - -") << "a vacant guest slot";
    rec().ClearCrewDuty(22);
    // Member 20 showed his compartment's name for the same duty; with no compartment either there
    // is nothing to show, and the text is empty, not null.
    EXPECT_STREQ(rec().CrewDutyText(22), "") << "off duty in no compartment";
    EXPECT_STREQ(rec().CrewDutyText(255), "");
}

}  // namespace
