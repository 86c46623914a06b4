// The crew class tree: each class's Init (draws, items and kits), the compartments its duties
// send it to, the saved forms with their sizes and byte layout, cloning, the empty classes and
// the hostile and radiation exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "platform/bytes.h"
#include "player/compartment.h"
#include "player/crew_classes.h"
#include "player/pl_system.h"

// A namespace of its own: the fixture Ship here is another than the ship fixture's (shipfix::Ship)
// that the other files of this program compiled in one batch with it may name.
namespace crew_classes {
namespace {

using Make = std::function<std::unique_ptr<CrewMember>()>;
// Table rows hold a recipe instead of an object, so one row can make several fresh members; the
// saved-form test makes three from the same row.
template <class T>
Make make() {
    return [] { return std::make_unique<T>(); };
}

// The first n draws of the generator after srand(seed), the generator left seeded again.
std::vector<int> draws(uint32_t seed, int n) {
    kvl::srand(seed);
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(kvl::rand());
    // Without the second seeding the code under test would start at draw n + 1 and the predictions
    // would not match.
    kvl::srand(seed);
    return v;
}
// Maps a draw of 0..32767 to 0..n-1 in integers. For n = 11 the largest draw gives 360437 / 32768
// = 10, so n itself is never reached.
int scaled(int r, int n) { return r * n / 32768; }
// True from a draw of 16384 upward: 16383 / 32767 is just under 0.5 and 16384 / 32767 just over.
bool half(int r) { return r / 32767.0 >= 0.5; }

// The member's items that are not zero.
std::map<int, int> items_of(const CrewMember& m) {
    // Listing all non-zero items lets a test compare whole maps, which also catches an item the
    // member should not carry.
    std::map<int, int> out;
    for (int i = 0; i < kCrewItemCount; ++i)
        if (m.Items[static_cast<size_t>(i)]) out[i] = m.Items[static_cast<size_t>(i)];
    return out;
}

// ---------------------------------------------------------------- Init

TEST(CrewClassInit, OfficersPilotsAndTheCommanderDrawInOrder) {
    for (uint32_t seed : {1u, 77u, 4242u}) {
        // Both draws must be predicted although r[0] leaves no trace: the base Init uses it for a
        // skill that the officer's own replaces. r[1] then gives 15 to 25.
        std::vector<int> r = draws(seed, 2);  // base skill, officer skill
        FirstOfficer o;
        o.Init(2);
        EXPECT_EQ(o.GetSkill(), 15 + scaled(r[1], 11));
        EXPECT_EQ(o.BaseSkill, o.GetSkill());
        EXPECT_EQ(o.Reserved, 0);
        EXPECT_EQ(o.GetFlags(), CREW_PRESENT);
        EXPECT_EQ(items_of(o), (std::map<int, int>{{25, 1}, {26, 2}, {292, 1}, {298, 2}, {309, 1}}));

        // A pilot draws its two ratings before the officer and base parts run, so the final skill
        // depends on the fourth draw, r[3].
        r = draws(seed, 4);  // DF, BA, base skill, officer skill
        Pilot3 p;
        // Non-zero values beforehand, so the zeros checked below must come from Init.
        p.CountCM = 4;
        p.CountCK = 9;
        p.Init(11);
        EXPECT_EQ(p.RatingDF, 5 + scaled(r[0], 11));
        EXPECT_EQ(p.RatingBA, 5 + scaled(r[1], 11));
        EXPECT_EQ(p.BaseRatingDF, p.RatingDF);
        EXPECT_EQ(p.BaseRatingBA, p.RatingBA);
        EXPECT_EQ(p.CountCM, 0);
        EXPECT_EQ(p.CountCK, 0);
        EXPECT_EQ(p.GetSkill(), 15 + scaled(r[3], 11));
        EXPECT_EQ(p.GetCrewIndex(), 11);

        r = draws(seed, 4);
        CommanderMember c;
        c.Init(0);
        EXPECT_EQ(c.RatingDF, 5 + scaled(r[0], 11));
        EXPECT_EQ(items_of(c), (std::map<int, int>{{25, 1}, {26, 2}, {292, 1}, {298, 2}, {309, 1}, {310, 1}}));
    }
}

TEST(CrewClassInit, EngineersAndMedicsCarryTheirTools) {
    for (uint32_t seed : {3u, 900u, 31337u}) {
        const std::vector<int> r = draws(seed, 6);  // skill, then five spare parts
        SystemEngineer e;
        e.Init(17);
        std::map<int, int> want{{25, 1}, {26, 2}, {96, 1}, {116, 1}, {128, 1}, {236, 1}};
        // Spare parts may repeat, hence the increment. This scaling divides by 32767, so draws
        // give items 83 to 93 and only the very top draw, 32767, gives 94; using scaled() here
        // would miss that case.
        for (int i = 1; i <= 5; ++i) ++want[83 + static_cast<int>(r[static_cast<size_t>(i)] / 32767.0 * 11)];
        EXPECT_EQ(items_of(e), want) << "seed " << seed;
        EXPECT_EQ(e.GetSkill(), 5 + scaled(r[0], 15));
    }
    // Flight engineers and medics carry a fixed set that does not depend on a draw, so no seed is
    // set for them.
    FlightEngineer f;
    f.Init(37);
    EXPECT_EQ(items_of(f), (std::map<int, int>{{25, 1}, {26, 2}, {128, 1}, {236, 1}}));
    Medic m;
    m.Init(57);
    EXPECT_EQ(items_of(m), (std::map<int, int>{{25, 10}, {26, 10}, {38, 10}}));
}

TEST(CrewClassInit, MarinesTakeTheCommonItemsAndTheirKits) {
    const std::map<int, int> common{{25, 2}, {26, 2}, {292, 1}, {304, 2}, {305, 2}, {309, 1}};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::vector<int> r = draws(seed, 4);  // skill, kit, two halves
        MarineA a;
        // A leftover countdown, which Init has to reset to 0.
        a.PrepCountdown = 9;
        a.Init(77);
        std::map<int, int> want = common;
        // The two tables are read with the same index, so one draw picks a matching set: k = 0
        // gives one of item 307 and two of 301, k = 2 gives one of 311 and two of 297.
        static constexpr int kOneA[] = {307, 308, 311}, kTwoA[] = {301, 302, 297};
        const int k = scaled(r[1], 3);
        want[kOneA[k]] = 1;
        want[kTwoA[k]] = 2;
        want[half(r[2]) ? 287 : 290] = 1;
        want[half(r[3]) ? 295 : 291] = 1;
        EXPECT_EQ(items_of(a), want) << "seed " << seed;
        EXPECT_EQ(a.PrepCountdown, 0);

        r = draws(seed, 4);
        MarineB b;
        b.Init(90);
        want = common;
        static constexpr int kOneB[] = {303, 306}, kTwoB[] = {296, 300};
        const int j = scaled(r[1], 2);
        want[kOneB[j]] = 1;
        want[kTwoB[j]] = 2;
        want[half(r[2]) ? 289 : 288] = 1;
        // Truncation gives 293 for the lower half of the draws and 294 for the upper; only a draw
        // of 32767 would give 295.
        want[293 + static_cast<int>(r[3] / 32767.0 * 2)] = 1;
        EXPECT_EQ(items_of(b), want) << "seed " << seed;
    }
    // This class adds a fixed kit to the common items, so its expected items need no prediction.
    MarineC c;
    c.Init(100);
    std::map<int, int> fixed = common;
    for (auto [item, n] : {std::pair{287, 1}, {312, 1}, {293, 1}, {299, 4}, {301, 4}}) fixed[item] = n;
    EXPECT_EQ(items_of(c), fixed);
}

TEST(CrewClassInit, GuestsAreNamedAndSkilled) {
    // The first draw goes to the base skill, which the guest's own replaces; r[1] gives a skill
    // from 35 to 80.
    const std::vector<int> r = draws(5, 2);
    Guest g;
    g.InitNamed(117, "An extraordinarily long visitor name");
    EXPECT_EQ(std::string(g.GuestName.data()), "An extraordinarily ") << "19 characters and the terminator";
    EXPECT_EQ(g.GetSkill(), 35 + scaled(r[1], 46));
    EXPECT_EQ(g.GetFlags(), CREW_PRESENT);
    // Vacating overwrites the name with a placeholder besides setting the vacant flag.
    g.Vacate();
    EXPECT_EQ(std::string(g.GuestName.data()), "- - -");
    EXPECT_EQ(g.GetFlags(), CREW_VACANT);
    // A null name is accepted and stored as an empty string.
    g.InitNamed(118, nullptr);
    EXPECT_EQ(std::string(g.GuestName.data()), "");
}

TEST(CrewClassInit, EmptyClassesAreDeadFromInitAndNeverStaffed) {
    struct Case {
        const char* name;
        Make make;
    };
    const Case cases[] = {{"EmptyOfficer", make<EmptyOfficer>()},   {"EmptyPilot", make<EmptyPilot>()},
                          {"EmptySystemEngineer", make<EmptySystemEngineer>()},
                          {"EmptyFlightEngineer", make<EmptyFlightEngineer>()},
                          {"EmptyMedic", make<EmptyMedic>()},       {"EmptyMarine", make<EmptyMarine>()},
                          {"EmptyPrisoner", make<EmptyPrisoner>()}};
    for (const Case& tc : cases) {
        std::unique_ptr<CrewMember> m = tc.make();
        m->Init(20);
        EXPECT_EQ(m->GetFlags(), CREW_DEAD) << tc.name;
        EXPECT_EQ(m->GetCondition(), 0) << tc.name;
        EXPECT_EQ(m->IsStaffed(), 0) << tc.name;
        // Treatment is ignored by these classes, so recovery points cannot bring a placeholder
        // back to health.
        m->SetRecovery(25);
        EXPECT_EQ(m->RecoveryPoints, 0) << tc.name << " takes no treatment";
    }
    EmptyMarine em;
    em.Init(80);
    // All three single kit items are checked because a drawn kit would contain exactly one of
    // them. The common items are still handed out, as the two of item 304 show.
    EXPECT_EQ(em.Items[307] + em.Items[308] + em.Items[311], 0) << "an empty marine draws no kit";
    EXPECT_EQ(em.Items[304], 2);

    EmptyGuest eg;
    eg.Init(120);
    EXPECT_EQ(eg.GetFlags(), CREW_PRESENT) << "the empty guest keeps the base Init";
    // It is InitNamed, not Init, that turns the empty guest into a dead placeholder, and it
    // replaces the name passed in.
    eg.InitNamed(120, "Zed");
    EXPECT_EQ(eg.GetFlags(), CREW_DEAD);
    EXPECT_EQ(std::string(eg.GuestName.data()), "Empty Guest");
    EXPECT_EQ(eg.IsStaffed(), 0);

    // The contrast to the rows above: an ordinary medic does count as staffed.
    Medic staffed;
    staffed.Init(60);
    EXPECT_EQ(staffed.IsStaffed(), 1);
}

TEST(CrewClassNames, OfficersPilotsAndEmptySlots) {
    struct Case {
        Make make;
        const char* name;
    };
    const Case cases[] = {{make<Pilot1>(), "SCORPION"}, {make<Pilot2>(), "NIGHTWING"}, {make<Pilot3>(), "HELLRAISER"},
                          {make<Pilot4>(), "ROAMER"},   {make<Pilot5>(), "LACE"},      {make<Pilot6>(), "ROGUE"},
                          {make<Pilot7>(), "SHADOW"},   {make<Pilot8>(), "STARFIRE"},
                          {make<EmptyOfficer>(), "Empty Officer"}, {make<EmptyPilot>(), "Empty Pilot"},
                          {make<CommanderMember>(), ""}};
    for (const Case& tc : cases) {
        std::unique_ptr<CrewMember> m = tc.make();
        // The cast to a reference throws if a class does not derive from OfficerMember, so the
        // table checks the class tree as well as the name.
        EXPECT_STREQ(dynamic_cast<OfficerMember&>(*m).GetName(), tc.name);
    }
    const Make posts[] = {make<ChiefEngineerOfficer>(), make<FirstOfficer>(), make<CommsOfficer>(),
                          make<NavigationOfficer>(),    make<CombatOfficer>(), make<MedicalOfficer>(),
                          make<ResearchOfficer>(),      make<TacticalOfficer>()};
    std::vector<std::string> names;
    for (const Make& mk : posts) {
        std::unique_ptr<CrewMember> m = mk();
        names.emplace_back(dynamic_cast<OfficerMember&>(*m).GetName());
        EXPECT_FALSE(names.back().empty());
    }
    // std::unique drops only adjacent duplicates, so the names are sorted first; if its end equals
    // the old end, no name occurs twice.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "each post has its own name";
}

// ---------------------------------------------------------------- AssignDuty targets

// Every compartment 0..108 around a hub (id 100) where the member stands; the hub is the target
// left by a duty without an entry.
class Ship : public ::testing::Test {
protected:
    // The hub is an ordinary id within 0..108. A target of 100 is read as "no entry", so a duty
    // that really led to room 100 could not be told apart here.
    static constexpr int kHub = 100;
    void SetUp() override {
        for (int id = 0; id <= 108; ++id) {
            rooms_[id] = std::make_unique<Compartment>();
            rooms_[id]->Init(id, 50, 0, "R" + std::to_string(id), -1, nullptr, nullptr);
        }
        for (int id = 0; id <= 108; ++id) {
            // The hub must not become its own neighbour. All other rooms are linked to it both
            // ways, which puts every target one step away from the member.
            if (id == kHub) continue;
            rooms_[kHub]->AddNeighbour(rooms_[id].get());
            rooms_[id]->AddNeighbour(rooms_[kHub].get());
        }
    }
    Compartment* room(int id) { return rooms_[id].get(); }
    std::unique_ptr<Compartment> rooms_[109];
};

TEST_F(Ship, AssignDutyTargetsByClass) {
    struct Case {
        const char* cls;
        Make make;
        int duty, target;
    };
    const int none = DUTY_NONE, station = DUTY_ON_STATION;
    // Rows test the edges of the numbered duties. For a pilot 745 and 760 lead to rooms 59 and 74,
    // which is the duty less 686; 761 and 776 lead to the same two rooms, the duty less 702. For
    // the first officer 761 has no entry, so the target stays at the hub.
    const Case cases[] = {
        {"ChiefEngineer", make<ChiefEngineerOfficer>(), station, 30},
        {"FirstOfficer", make<FirstOfficer>(), station, 3},
        {"Comms", make<CommsOfficer>(), station, 3},
        {"Navigation", make<NavigationOfficer>(), station, 3},
        {"Combat", make<CombatOfficer>(), station, 6},
        {"Medical", make<MedicalOfficer>(), station, 17},
        {"Research", make<ResearchOfficer>(), station, 18},
        {"Tactical", make<TacticalOfficer>(), station, 3},
        {"FirstOfficer", make<FirstOfficer>(), none, 15},
        {"FirstOfficer", make<FirstOfficer>(), 747, 61},
        {"FirstOfficer", make<FirstOfficer>(), 761, kHub},
        {"FirstOfficer", make<FirstOfficer>(), DUTY_MEDIBAY, 17},
        {"EmptyOfficer", make<EmptyOfficer>(), station, kHub},
        {"EmptyOfficer", make<EmptyOfficer>(), none, 15},
        {"Pilot", make<Pilot2>(), station, 32},
        {"Pilot", make<Pilot2>(), 745, 59},
        {"Pilot", make<Pilot2>(), 760, 74},
        {"Pilot", make<Pilot2>(), 761, 59},
        {"Pilot", make<Pilot2>(), 776, 74},
        {"Pilot", make<Pilot2>(), none, 11},
        {"Pilot", make<Pilot2>(), DUTY_TRANSPORTER, 5},
        {"EmptyPilot", make<EmptyPilot>(), station, 32},
        {"Commander", make<CommanderMember>(), station, 3},
        {"Commander", make<CommanderMember>(), none, 15},
        {"Commander", make<CommanderMember>(), 750, 64},
        {"Commander", make<CommanderMember>(), 766, kHub},
        {"SystemEngineer", make<SystemEngineer>(), station, 30},
        {"SystemEngineer", make<SystemEngineer>(), none, 11},
        {"SystemEngineer", make<SystemEngineer>(), 738, 1},
        {"SystemEngineer", make<SystemEngineer>(), 739, 16},
        {"SystemEngineer", make<SystemEngineer>(), 740, 31},
        {"SystemEngineer", make<SystemEngineer>(), 741, 52},
        {"SystemEngineer", make<SystemEngineer>(), 742, kHub},
        {"SystemEngineer", make<SystemEngineer>(), 743, kHub},
        {"SystemEngineer", make<SystemEngineer>(), DUTY_DETENTION, 19},
        {"FlightEngineer", make<FlightEngineer>(), station, 32},
        {"FlightEngineer", make<FlightEngineer>(), 793, 59},
        {"FlightEngineer", make<FlightEngineer>(), 808, 74},
        {"FlightEngineer", make<FlightEngineer>(), 809, 53},
        {"FlightEngineer", make<FlightEngineer>(), 840, 53},
        {"FlightEngineer", make<FlightEngineer>(), none, 11},
        {"FlightEngineer", make<FlightEngineer>(), 842, 75},
        {"Medic", make<Medic>(), station, 17},
        {"Medic", make<Medic>(), none, 9},
        {"Medic", make<Medic>(), 883, 91},
        {"MarineA", make<MarineA>(), none, 10},
        {"MarineB", make<MarineB>(), none, 12},
        {"MarineC", make<MarineC>(), none, 12},
        {"EmptyMarine", make<EmptyMarine>(), none, 10},
        {"MarineA", make<MarineA>(), station, 6},
        {"MarineC", make<MarineC>(), kDutyReadyToDeploy, 6},
        {"MarineB", make<MarineB>(), kDutyPrepForCombat, 54},
        {"MarineA", make<MarineA>(), DUTY_SEARCHING, kHub},
        {"MarineA", make<MarineA>(), DUTY_MEDIBAY, 17},
        {"Guest", make<Guest>(), station, 9},
        {"Guest", make<Guest>(), none, 9},
        {"Guest", make<Guest>(), DUTY_AT_LARGE, kHub},
        {"Guest", make<Guest>(), DUTY_DETENTION, 19},
        {"Prisoner", make<Prisoner>(), station, 19},
        {"Prisoner", make<Prisoner>(), none, 19},
        {"Intruder", make<Intruder>(), station, kHub},
        {"Intruder", make<Intruder>(), none, kHub},
        {"Intruder", make<Intruder>(), DUTY_MEDIBAY, 17},
    };
    for (const Case& tc : cases) {
        std::unique_ptr<CrewMember> m = tc.make();
        m->Init(20);
        m->PlaceIn(room(kHub));
        m->PreviousDuty = 5;
        m->AssignDuty(tc.duty);
        EXPECT_EQ(m->GetTargetCompartmentId(), tc.target) << tc.cls << " duty " << tc.duty;
        EXPECT_EQ(m->GetDuty(), tc.duty) << tc.cls;
        // The member is destroyed at the end of this pass while the hub is used again by the next
        // row, so it must leave the crew list first.
        room(kHub)->RemoveCrew(m.get());
    }
}

TEST_F(Ship, RepairsTargetTheSystemAndMarinesKeepTheirHistoryOffDuty) {
    // The record's two numbers differ, which shows that a repair duty is matched with the first
    // one: duty 300 finds this system in room 44.
    SystemRecord s(300, 90);
    room(44)->AddSystem(&s);
    SystemEngineer e;
    e.Init(17);
    e.PlaceIn(room(kHub));
    e.AssignDuty(300);
    EXPECT_EQ(e.GetTargetCompartmentId(), 44);
    room(44)->RemoveSystem(&s);
    room(kHub)->RemoveCrew(&e);

    MarineB m;
    m.Init(95);
    m.PlaceIn(room(kHub));
    // Duty is written directly to start the history. The two SetDuty calls then push it along,
    // leaving ON_STATION as the previous duty and 858 as the one before.
    m.Duty = 858;
    m.SetDuty(DUTY_ON_STATION, -1);
    m.SetDuty(DUTY_MEDIBAY, -1);  // history: 858 before 744
    m.AssignDuty(DUTY_NONE);
    EXPECT_EQ(m.PreviousDuty, DUTY_ON_STATION) << "going off duty keeps a marine's history";
    EXPECT_EQ(m.DutyBeforePrevious, 858);
    EXPECT_EQ(m.GetTargetCompartmentId(), 12);
    // Going on station wipes both history fields to -1, unlike going off duty just before.
    m.AssignDuty(DUTY_ON_STATION);
    EXPECT_EQ(m.PreviousDuty, -1);
    EXPECT_EQ(m.DutyBeforePrevious, -1);

    // 0 becomes -1 when the duty is given, while a countdown already running, 6 below, is kept.
    // Giving the order again therefore does not restart the preparation.
    m.PrepCountdown = 0;
    m.AssignDuty(kDutyPrepForCombat);
    EXPECT_EQ(m.PrepCountdown, -1) << "a preparation not yet started";
    m.PrepCountdown = 6;
    m.AssignDuty(kDutyPrepForCombat);
    EXPECT_EQ(m.PrepCountdown, 6);

    // Searching: the compartment with a hostile person who is at large.
    Intruder foe;
    foe.Init(197);
    foe.PlaceIn(room(40));
    m.AssignDuty(DUTY_SEARCHING);
    EXPECT_EQ(m.GetTargetCompartmentId(), 40);
    // Both members are locals that die before the fixture's rooms, so they are taken off the crew
    // lists while still alive.
    room(40)->RemoveCrew(&foe);
    room(kHub)->RemoveCrew(&m);
}

TEST_F(Ship, HomeListsAndTheEngineersExceptions) {
    struct Case {
        Make make;
        std::vector<int> homes;
    };
    const Case cases[] = {{make<TacticalOfficer>(), {15, 9, 11, 10, 12, 57, 58}},
                          {make<Pilot5>(), {11, 9, 10, 12, 57, 58, 15}},
                          {make<CommanderMember>(), {11, 9, 10, 12, 57, 58, 15}},
                          {make<SystemEngineer>(), {11, 9, 10, 12, 57, 58, 15}},
                          {make<FlightEngineer>(), {11, 9, 10, 12, 57, 58, 15}},
                          {make<Medic>(), {9, 11, 10, 12, 57, 58, 15}},
                          {make<MarineA>(), {10, 12, 57, 58, 9, 11, 15}},
                          {make<EmptyMarine>(), {10, 12, 57, 58, 9, 11, 15}},
                          {make<MarineC>(), {12, 10, 57, 58, 9, 11, 15}},
                          {make<Guest>(), {9, 11, 10, 12, 57, 58, 15}},
                          {make<Prisoner>(), {19}},
                          {make<Intruder>(), {}}};
    for (const Case& tc : cases) {
        std::unique_ptr<CrewMember> m = tc.make();
        std::vector<int> got;
        // A home list ends at -1. The bound of 20 makes a list without that end fail the
        // comparison instead of looping forever.
        for (int i = 0; m->PreferredCompartment(i) != -1 && i < 20; ++i) got.push_back(m->PreferredCompartment(i));
        EXPECT_EQ(got, tc.homes);
    }

    // A system engineer enters its repair site whatever its state; another member does not.
    std::vector<std::unique_ptr<SystemRecord>> keep;
    keep.push_back(std::make_unique<SystemRecord>(7, 7));
    // The room's main system is at 0, so the room as a whole is in the worst state; without the
    // exception nobody tested here would stay in it.
    keep.back()->SetCondition(0);
    room(44)->MainSystem = 7;
    room(44)->AddSystem(keep.back().get());
    // A second system in the same room serves as the repair job, so the engineer's duty of 301
    // makes room 44 its repair site.
    SystemRecord broken(301, 301);
    room(44)->AddSystem(&broken);
    SystemEngineer e;
    e.Init(17);
    e.PlaceIn(room(kHub));
    e.AssignDuty(301);
    ASSERT_EQ(e.GetTargetCompartmentId(), 44);
    EXPECT_TRUE(e.CanStayIn(room(44)));
    // The exception hangs on the current duty, not on the class: once on station, the same
    // engineer refuses the same room.
    e.AssignDuty(DUTY_ON_STATION);
    EXPECT_FALSE(e.CanStayIn(room(44)));
    FlightEngineer f;
    f.Init(37);
    EXPECT_FALSE(f.CanStayIn(room(44)));

    // Radiation does not stick during a repair.
    e.AssignDuty(301);
    // Both flags are set in one call, and only the radiation flag is dropped during the repair;
    // the infection stays.
    e.SetFlag(CREW_RADIATED | CREW_INFECTED);
    EXPECT_EQ(e.GetFlags(), CREW_PRESENT | CREW_INFECTED);
    e.AssignDuty(DUTY_ON_STATION);
    e.SetFlag(CREW_RADIATED);
    EXPECT_TRUE(e.GetFlags() & CREW_RADIATED);
    // The records are locals and go before the rooms do, so they are unlisted here.
    room(44)->RemoveSystem(&broken);
    room(44)->RemoveSystem(keep.back().get());
    room(kHub)->RemoveCrew(&e);
}

TEST(CrewClassFlags, HostilePersons) {
    struct Case {
        Make make;
        int duty;
        bool hostile;
    };
    const Case cases[] = {{make<Guest>(), DUTY_NONE, false},    {make<Guest>(), DUTY_AT_LARGE, true},
                          {make<Prisoner>(), DUTY_DETENTION, false}, {make<Prisoner>(), DUTY_AT_LARGE, true},
                          {make<Intruder>(), DUTY_NONE, true},   {make<Intruder>(), DUTY_AT_LARGE, true},
                          {make<MarineA>(), DUTY_AT_LARGE, false}};
    for (const Case& tc : cases) {
        std::unique_ptr<CrewMember> m = tc.make();
        m->Init(150);
        // Setting the field directly avoids AssignDuty and its target search; no compartment
        // exists in this test.
        m->Duty = static_cast<int16_t>(tc.duty);
        // Class and duty decide together: a guest turns hostile at large and a prisoner is not
        // hostile in detention, an intruder is hostile under both duties tried, and a marine at
        // large is not.
        EXPECT_EQ((m->GetFlags() & CREW_HOSTILE) != 0, tc.hostile) << "duty " << tc.duty;
        // Reads the stored field past GetFlags(), to show that the hostile bit is worked out on
        // each call.
        EXPECT_EQ(m->Flags & CREW_HOSTILE, 0) << "never stored";
    }
}

// ---------------------------------------------------------------- cloning

TEST(CrewClassCloning, FourteenGrowthMinutesFinishTheClone) {
    kvl::srand(11);
    Pilot4 p;
    p.Init(12);
    // Remembered before the current values are changed below, because the finished clone must
    // return to the base values and not to those it died with.
    const int base_skill = p.BaseSkill, base_df = p.BaseRatingDF, base_ba = p.BaseRatingBA;
    p.RatingDF = 99;
    p.RatingBA = 1;
    p.Skill = 77;
    p.Items[400] = 3;
    p.Die();
    ASSERT_EQ(p.GetCondition(), 0);
    // The events used here: 2 starts the cloning, 3 suspends it, 4 resumes it and 5 is one minute
    // of growth, which returns 1 when the clone is finished.
    EXPECT_EQ(p.OnEvent(5), 0) << "no growth before cloning starts";
    EXPECT_EQ(p.OnEvent(2), 0);
    EXPECT_EQ(p.GetFlags(), CREW_DEAD | CREW_CLONING);
    EXPECT_EQ(p.GetDuty(), DUTY_MEDIBAY);
    for (int minute = 1; minute <= 13; ++minute) {
        EXPECT_EQ(p.OnEvent(5), 0) << "minute " << minute;
        // Growth comes in steps of 15 on every second minute. The division is done first, so
        // minute 5 gives 2 * 15 = 30 and minute 13 gives 90.
        EXPECT_EQ(p.GetCondition(), minute / 2 * 15) << "minute " << minute;
        if (minute == 4) {
            p.OnEvent(3);  // suspended: no growth
            EXPECT_EQ(p.GetFlags(), CREW_DEAD | CREW_CLONE_SUSPENDED);
            // A minute during suspension is not counted towards the next step. If it were, minute
            // 5 would already be the sixth and show 45 instead of 30.
            EXPECT_EQ(p.OnEvent(5), 0);
            EXPECT_EQ(p.GetCondition(), 30);
            p.OnEvent(4);
            EXPECT_EQ(p.GetFlags(), CREW_DEAD | CREW_CLONING);
        }
    }
    // Minute 14 would bring 7 * 15 = 105. Reaching 100 ends the cloning, and the condition is held
    // at 100.
    EXPECT_EQ(p.OnEvent(5), 1) << "the fourteenth minute reaches 105";
    EXPECT_EQ(p.GetFlags(), CREW_PRESENT);
    EXPECT_EQ(p.GetCondition(), 100);
    EXPECT_EQ(p.GetSkill(), base_skill);
    EXPECT_EQ(p.GetDuty(), DUTY_MEDIBAY);
    EXPECT_EQ(p.PreviousDuty, -1);
    EXPECT_EQ(p.DutyBeforePrevious, -1);
    EXPECT_EQ(p.RatingDF, base_df);
    EXPECT_EQ(p.RatingBA, base_ba);
    // The member is made anew, with items and duty history emptied, but its crew index has to
    // survive.
    EXPECT_EQ(p.GetCrewIndex(), 12);
    EXPECT_EQ(p.Items[400], 0);
}

TEST(CrewClassCloning, AFinishedCloneLeavesTheCompartmentListAndRestoreHeals) {
    Compartment bay;
    bay.Init(17, 5, 0, "MEDIBAY", -1, nullptr, nullptr);
    MedicalOfficer o;
    o.Init(6);
    o.PlaceIn(&bay);
    o.OnEvent(2);  // cloning started on a member still listed in a compartment
    // Close to the end already, so two minutes are enough: the second adds 15 to 95, passes 100
    // and finishes the clone.
    o.Condition = 95;
    o.OnEvent(5);
    EXPECT_EQ(o.OnEvent(5), 1);
    EXPECT_EQ(bay.Crew.Count(), 0) << "the re-made member is in no crew list";
    EXPECT_EQ(o.GetCompartment(), nullptr);

    Pilot1 p;
    p.Init(9);
    p.Injure(60);
    p.SetFlag(CREW_INFECTED);
    // Restore lifts both ratings to 100, far above the 5 to 15 that Init draws, and clears the
    // infection along with the wounds.
    p.Restore();
    EXPECT_EQ(p.RatingDF, 100);
    EXPECT_EQ(p.RatingBA, 100);
    EXPECT_EQ(p.GetCondition(), 100);
    EXPECT_EQ(p.GetFlags(), CREW_PRESENT);
    o.Restore();
    EXPECT_EQ(o.GetSkill(), 100);

    // Event 6 still reaches the base behaviour.
    FirstOfficer f;
    f.Init(2);
    EXPECT_EQ(f.OnEvent(6), 0);
}

// ---------------------------------------------------------------- marines

TEST(CrewClassMarine, GearEventsAndWounds) {
    MarineA m;
    m.Init(77);
    m.Equip();
    EXPECT_EQ(m.GetFlags(), CREW_PRESENT | CREW_READY);
    // Three pieces of gear at 100 each.
    EXPECT_EQ(m.GearA + m.GearB + m.GearC, 300);
    EXPECT_EQ(m.Ammunition, 10);
    EXPECT_EQ(m.Rations, 1);
    m.PrepCountdown = 7;
    EXPECT_EQ(m.OnEvent(1), 7);
    EXPECT_TRUE(m.IsPreparing());

    Compartment bay;
    bay.Init(54, 10, COMP_GEAR, "TROOP DEPLOYMENT BAY", -1, nullptr, nullptr);
    // Without a compartment there is no gear store to draw on, so the event leaves the countdown
    // alone.
    m.OnEvent(7);
    EXPECT_EQ(m.PrepCountdown, 7) << "hurrying needs a gear store";
    m.PlaceIn(&bay);
    // Each hurry takes off 4: 7 becomes 3, and the next would give -1 but stops at 0. The stop
    // matters because -1 stands for a preparation not yet started.
    m.OnEvent(7);
    EXPECT_EQ(m.PrepCountdown, 3);
    m.OnEvent(7);
    EXPECT_EQ(m.PrepCountdown, 0) << "not below 0";
    // bay is declared after m and so destroyed first; m has to leave it while both still exist.
    bay.RemoveCrew(&m);

    // A wound of 40 always costs 40 condition; at most one piece of gear is hit first.
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        // Seeded before Init, so each pass runs with its own draws and the 30 passes can hit
        // different pieces, or none.
        kvl::srand(seed);
        MarineB b;
        b.Init(90);
        b.Equip();
        b.Injure(40);
        EXPECT_EQ(b.GetCondition(), 60);
        // Each comparison counts as 0 or 1, so the sum is the number of pieces below their full
        // value.
        const int worn = (b.GearA < 100) + (b.GearB < 100) + (b.GearC < 100) + (b.EquipmentA < 100) +
                         (b.EquipmentB < 100) + (b.Ammunition < 10) + (b.Rations < 1);
        EXPECT_LE(worn, 1);
        // A hit piece loses the size of the wound, 100 - 40 = 60. Ammunition and rations are
        // counted above but hold other amounts, so they are left out here.
        for (int v : {int(b.GearA), int(b.GearB), int(b.GearC), int(b.EquipmentA), int(b.EquipmentB)})
            EXPECT_TRUE(v == 100 || v == 60);
    }
    m.Unequip();
    EXPECT_EQ(m.GetFlags(), CREW_PRESENT);
    EXPECT_EQ(m.GearA + m.GearB + m.GearC + m.Ammunition + m.Rations, 0);
}

// ---------------------------------------------------------------- saved forms

TEST(CrewClassFile, EveryClassSavesItsSizeAndReadsBackByteExact) {
    struct Case {
        const char* name;
        Make make;
        // The sizes build on each other: 834 bytes for the base, 2 more for officers, another 9
        // for pilots and the commander, 6 over the base for marines and 20 for a guest's name.
        size_t size;
    };
    const Case cases[] = {
        {"Commander", make<CommanderMember>(), 845},   {"ChiefEngineer", make<ChiefEngineerOfficer>(), 836},
        {"FirstOfficer", make<FirstOfficer>(), 836},   {"Comms", make<CommsOfficer>(), 836},
        {"Navigation", make<NavigationOfficer>(), 836}, {"Combat", make<CombatOfficer>(), 836},
        {"Medical", make<MedicalOfficer>(), 836},      {"Research", make<ResearchOfficer>(), 836},
        {"Tactical", make<TacticalOfficer>(), 836},    {"EmptyOfficer", make<EmptyOfficer>(), 836},
        {"Pilot1", make<Pilot1>(), 845},               {"Pilot8", make<Pilot8>(), 845},
        {"EmptyPilot", make<EmptyPilot>(), 845},       {"SystemEngineer", make<SystemEngineer>(), 834},
        {"EmptySystemEngineer", make<EmptySystemEngineer>(), 834},
        {"FlightEngineer", make<FlightEngineer>(), 834},
        {"EmptyFlightEngineer", make<EmptyFlightEngineer>(), 834},
        {"Medic", make<Medic>(), 834},                 {"EmptyMedic", make<EmptyMedic>(), 834},
        {"MarineA", make<MarineA>(), 840},             {"MarineB", make<MarineB>(), 840},
        {"MarineC", make<MarineC>(), 840},             {"EmptyMarine", make<EmptyMarine>(), 840},
        {"Guest", make<Guest>(), 854},                 {"EmptyGuest", make<EmptyGuest>(), 854},
        {"Prisoner", make<Prisoner>(), 834},           {"EmptyPrisoner", make<EmptyPrisoner>(), 834},
        {"Intruder", make<Intruder>(), 834},
    };
    kvl::srand(3);
    for (const Case& tc : cases) {
        std::unique_ptr<CrewMember> m = tc.make();
        m->Init(33);
        // Two different bytes in one item, so that a lost or swapped byte would show.
        m->Items[100] = 0xabcd;
        plat::ByteWriter w;
        m->Write(w);
        ASSERT_EQ(w.size(), tc.size) << tc.name;

        std::unique_ptr<CrewMember> back = tc.make();
        plat::ByteReader r(w.data());
        ASSERT_TRUE(back->Read(r)) << tc.name;
        EXPECT_EQ(r.pos(), tc.size) << tc.name;
        plat::ByteWriter again;
        back->Write(again);
        // Comparing the second writing with the first covers all saved fields without naming them.
        EXPECT_EQ(again.data(), w.data()) << tc.name;

        std::unique_ptr<CrewMember> partial = tc.make();
        // A marker value. Read has to find the form one byte short before it stores anything, or
        // the skill would already be overwritten.
        partial->Skill = 55;
        plat::ByteReader short_read(w.data().data(), w.size() - 1);
        EXPECT_FALSE(partial->Read(short_read)) << tc.name;
        EXPECT_EQ(partial->GetSkill(), 55) << tc.name << ": a short form changes nothing";
    }
}

TEST(CrewClassFile, APilotWritesItsFieldsThenTheOfficersThenTheBase) {
    Pilot2 p;
    // A different value in each field, so two fields written in the wrong order cannot pass
    // unnoticed.
    p.RatingDF = 0x01;
    p.RatingBA = 0x02;
    p.CountCM = 0x0304;
    p.CountCK = -2;
    p.BaseRatingDF = 0x05;
    p.BaseRatingBA = 0x06;
    p.PilotSpare = 0x07;
    p.BaseSkill = 0x08;
    p.Reserved = 0x09;
    p.Skill = 0x0a;
    p.Spare = 0x0b;
    p.CrewIndex = 10;
    p.Items[402] = 0x1234;
    plat::ByteWriter w;
    p.Write(w);
    const std::vector<uint8_t>& b = w.data();
    ASSERT_EQ(b.size(), kPilotSaveSize);
    // Nine bytes of the pilot's own, two of the officer's (0x08, 0x09), then the base from byte 11
    // on. The -2 appears as 0xfe, 0xff, low byte first.
    const std::vector<uint8_t> head = {0x01, 0x02, 0x04, 0x03, 0xfe, 0xff, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b};
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 13), head);
    EXPECT_EQ(b[11 + 26], 10) << "CrewIndex at base offset 26";
    // The last item ends the form: 11 bytes in front, 28 in the base before the items and 402 * 2
    // bytes of earlier items give 843.
    EXPECT_EQ(b[843], 0x34);
    EXPECT_EQ(b[844], 0x12);

    Pilot2 back;
    plat::ByteReader r(b);
    ASSERT_TRUE(back.Read(r));
    EXPECT_EQ(back.CountCK, -2);
    EXPECT_EQ(back.BaseSkill, 0x08);
    EXPECT_EQ(back.Items[402], 0x1234);
}

TEST(CrewClassFile, AMarineWritesItsGearThenTheBaseAndAGuestItsName) {
    MarineC m;
    m.PrepCountdown = -1;
    m.GearA = 0x11;
    m.GearB = 0x12;
    m.GearC = 0x13;
    m.Ammunition = 0x14;
    m.Rations = 0x15;
    m.Skill = 0x16;
    m.Condition = 0x17;
    plat::ByteWriter w;
    m.Write(w);
    const std::vector<uint8_t>& b = w.data();
    ASSERT_EQ(b.size(), kMarineSaveSize);
    // Six bytes of the marine's own come first, with -1 stored as 0xff, and then the skill as the
    // first base byte. EquipmentA and EquipmentB are not among the six.
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 7),
              (std::vector<uint8_t>{0xff, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16}));
    EXPECT_EQ(b[6 + 18], 0x17) << "Condition at base offset 18";
    MarineC back;
    plat::ByteReader r(b);
    ASSERT_TRUE(back.Read(r));
    EXPECT_EQ(back.PrepCountdown, -1);
    EXPECT_EQ(back.Rations, 0x15);

    Guest g;
    g.InitNamed(117, "Vale");
    plat::ByteWriter gw;
    g.Write(gw);
    ASSERT_EQ(gw.size(), kGuestSaveSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gw.data().data())), "Vale");
    // The name fills a fixed field of 20 bytes whatever its length. Its last byte is 0, and the
    // base starts at byte 20 with the skill.
    EXPECT_EQ(gw.data()[19], 0);
    EXPECT_EQ(gw.data()[20], g.GetSkill());
}

}  // namespace
}  // namespace crew_classes
