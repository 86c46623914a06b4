// Compartments on small hand-built graphs (chain, star, cycle): the status word with its derived
// bits, the stock rules, the depth-first searches, killing and hitting the occupants, conditions
// and the player-file forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "platform/bytes.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/pl_system.h"

namespace {

// A member whose flags carry the hostile bit, as the hostile person classes report it.
class HostileMember : public CrewMember {
public:
    // The bit is or-ed in on each read and stays out of the stored Flags, so changing the stored
    // flags cannot take it away.
    int GetFlags() const override { return Flags | CREW_HOSTILE; }
};

// Compartments with ids 0..n-1 (capacity 10, no bits, no main system) and members to put in them.
struct Graph {
    explicit Graph(int n) {
        for (int i = 0; i < n; ++i) {
            // Each room is allocated on its own, so its address stays fixed while the vector
            // grows. The links and the members refer to rooms by raw pointer.
            rooms.push_back(std::make_unique<Compartment>());
            rooms.back()->Init(i, 10, 0, "ROOM " + std::to_string(i), -1, nullptr, nullptr);
        }
    }
    // The index is not range-checked and must lie in 0..n-1. It equals the compartment id until a
    // test calls Init again with another id.
    Compartment& operator[](int i) { return *rooms[static_cast<size_t>(i)]; }
    // Each direction needs its own AddNeighbour call. The order of the link calls fixes the
    // neighbour order that the searches and tie cases rely on: link(0, 1) then link(0, 2) gives
    // room 0 the order 1, 2.
    void link(int a, int b) {
        (*this)[a].AddNeighbour(&(*this)[b]);
        (*this)[b].AddNeighbour(&(*this)[a]);
    }
    // The condition is written after Init, so Init cannot overwrite the requested value, and the
    // member enters the room fully set up. The Graph keeps ownership; the caller gets a reference
    // valid for the Graph's lifetime.
    template <class M = CrewMember>
    M& member(int room, int crew_index, int condition = 100) {
        auto m = std::make_unique<M>();
        m->Init(crew_index);
        m->Condition = static_cast<int8_t>(condition);
        // Taken before the move, because m is null afterwards while the object itself stays where
        // it is on the heap.
        M& ref = *m;
        members.push_back(std::move(m));
        ref.PlaceIn(&(*this)[room]);
        return ref;
    }
    // Declared before rooms and so destroyed after them: the members still exist while the
    // compartments that list them are torn down.
    std::vector<std::unique_ptr<CrewMember>> members;
    std::vector<std::unique_ptr<Compartment>> rooms;
};

// Null becomes -1, so a search that finds nothing compares as a number and a failed check prints
// ids instead of pointers.
int id_of(const Compartment* c) { return c ? c->GetId() : -1; }

// The habitable bit is worked out when Status() is called. The record's condition changes after
// Init, with no further call on the compartment, and the next Status() already shows it.
TEST(CompartmentStatus, LifeSupportDecidesTheHabitableBit) {
    Compartment c;
    c.Init(3, 10, COMP_REST, "BRIDGE", -1, nullptr, nullptr);
    EXPECT_EQ(c.Status(), COMP_REST | COMP_HABITABLE) << "no life-support system: always habitable";
    SystemRecord support(14, 14);
    c.Init(3, 10, COMP_REST, "BRIDGE", -1, nullptr, &support);
    EXPECT_EQ(c.Status(), COMP_REST | COMP_HABITABLE);
    support.SetCondition(0);
    EXPECT_EQ(c.Status(), COMP_REST) << "a destroyed life support gives no output";
}

// Occupants are taken in list order. For {1, 3, 0} the wounded crewman adds WOUNDED and OCCUPIED,
// the free hostile adds HOSTILE and stops the walk. For {3, 1} the walk stops at once, so the
// wounded crewman behind the hostile leaves no trace.
TEST(CompartmentStatus, OccupantsAddTheirBitsAndAFreeHostileEndsTheCount) {
    struct Case {
        const char* what;
        std::vector<int> kinds;  // 0 crewman at 100, 1 wounded crewman (80), 2 detained hostile, 3 free hostile
        int expected;
    };
    const Case cases[] = {
        {"empty", {}, COMP_HABITABLE},
        {"detained hostile and wounded crewman", {2, 1}, COMP_HABITABLE | COMP_OCCUPIED | COMP_WOUNDED},
        {"fit crewman", {0}, COMP_HABITABLE | COMP_OCCUPIED},
        {"wounded crewman then free hostile", {1, 3, 0}, COMP_HABITABLE | COMP_WOUNDED | COMP_OCCUPIED | COMP_HOSTILE},
        {"free hostile first", {3, 1}, COMP_HABITABLE | COMP_HOSTILE},
        {"a wounded hostile is not counted as wounded", {2}, COMP_HABITABLE | COMP_OCCUPIED},
    };
    for (const Case& tc : cases) {
        Graph g(1);
        for (int k : tc.kinds) {
            if (k <= 1) {
                g.member(0, 20, k == 1 ? 80 : 100);
            } else {
                // Hostiles get condition 40, well below the wounded crewman's 80, so a hostile
                // counted as wounded would show up in the expected bits.
                CrewMember& h = g.member<HostileMember>(0, 200, 40);
                // HostileMember reports the hostile bit in both cases, so the duty alone separates
                // a detained hostile, who counts as an occupant, from a free one.
                h.Duty = k == 2 ? DUTY_DETENTION : DUTY_AT_LARGE;
            }
        }
        EXPECT_EQ(g[0].Status(), tc.expected) << tc.what;
    }
}

TEST(CompartmentStatus, ClearStatusKeepsFourteenBitsAndClearsRadiationFlagsOnlyForExactlyOne) {
    Graph g(1);
    CrewMember& m = g.member(0, 20);
    m.SetFlag(CREW_RADIATED);
    g[0].StatusBits = static_cast<int16_t>(0xffff);
    // From 0xffff the clear takes off the two named bits, together 0x0009, and also bits 14 and
    // 15: 0x3fff without 0x0009 is 0x3ff6.
    g[0].ClearStatus(COMP_RADIATION | COMP_REST);
    EXPECT_EQ(g[0].GetStatusBits() & 0xffff, 0x3ff6) << "bits 14 and 15 go too";
    EXPECT_TRUE(m.GetFlags() & CREW_RADIATED) << "only a clear of exactly the radiation bit cures";
    // The bit went with the combined clear above, so it is set again. This time the argument is
    // the radiation bit alone, and the occupants lose their radiation flag as well.
    g[0].SetStatusBits(COMP_RADIATION);
    g[0].ClearStatus(COMP_RADIATION);
    EXPECT_FALSE(g[0].GetStatusBits() & COMP_RADIATION);
    EXPECT_FALSE(m.GetFlags() & CREW_RADIATED);
}

TEST(StockCompartments, MealsAndGearFollowTheirUseRules) {
    struct Case {
        bool bulk;
        int kind;
        uint16_t stock;
        int16_t bay;
        uint16_t stock_after;
        int16_t bay_after;
    };
    // Kind 1 takes one from the stock and adds 1 to the bay in the plain class, 2 in the bulk
    // class. Kind 2 stores one in the bulk class for 2 bay units: stock 4 and bay 3 become 5 and
    // 1, while bay 2 leaves both unchanged.
    const Case cases[] = {
        {false, 1, 1, 10, 1, 10},  // one meal is never handed out
        {false, 1, 2, 10, 1, 11},
        {false, 2, 5, 10, 5, 10},  // other kinds: the base's
        {true, 1, 0, 10, 0, 10},
        {true, 1, 1, 10, 0, 12},
        {true, 2, 4, 2, 4, 2},     // the bay needs more than two units free
        {true, 2, 4, 3, 5, 1},
        {true, 3, 4, 9, 4, 9},
    };
    for (const Case& tc : cases) {
        // The compartment works on these locals through pointers, so they are fresh copies for
        // each row and are declared before c in order to outlive it.
        uint16_t stock = tc.stock;
        int16_t bay = tc.bay;
        std::unique_ptr<Compartment> c;
        if (tc.bulk) c = std::make_unique<BulkStockCompartment>(&stock, &bay);
        else c = std::make_unique<StockCompartment>(&stock, &bay);
        c->Init(8, 25, 0, "GALLEY", -1, nullptr, nullptr);
        // The kind comes back whether or not anything was moved, so a refusal can be seen in the
        // two counters alone.
        EXPECT_EQ(c->Use(tc.kind), tc.kind);
        EXPECT_EQ(stock, tc.stock_after) << "bulk " << tc.bulk << " kind " << tc.kind << " stock " << tc.stock;
        EXPECT_EQ(bay, tc.bay_after) << "bulk " << tc.bulk << " kind " << tc.kind << " stock " << tc.stock;
    }
}

TEST(StockCompartments, StockShowsInTheStatusAndAMissingBayIsNeverWritten) {
    uint16_t meals = 0, gear = 0;
    StockCompartment galley(&meals, nullptr);
    BulkStockCompartment troops(&gear, nullptr);
    galley.Init(8, 25, 0, "GALLEY", -1, nullptr, nullptr);
    troops.Init(54, 200, COMP_GEAR, "TROOP DEPLOYMENT BAY", -1, nullptr, nullptr);
    EXPECT_EQ(galley.Status(), COMP_HABITABLE);
    EXPECT_EQ(troops.Status(), COMP_HABITABLE | COMP_GEAR) << "the base bit stays without stock";
    // Only the counters change here; Status() reads them through the pointers handed to the
    // constructors.
    meals = 3;
    gear = 1;
    EXPECT_EQ(galley.Status(), COMP_HABITABLE | COMP_MEALS);
    // With the stored bits wiped, the gear bit can come from nowhere but the stock of 1.
    troops.StatusBits = 0;
    EXPECT_EQ(troops.Status(), COMP_HABITABLE | COMP_GEAR);
    // Taking out works without a bay: meals go from 3 to 2 and gear from 1 to 0. The Use(2) that
    // follows would need bay units, so gear stays at 0.
    galley.Use(1);
    troops.Use(1);
    troops.Use(2);
    EXPECT_EQ(meals, 2);
    EXPECT_EQ(gear, 0) << "nothing is stored without a bay to take it from";
}

// Chain 0-1-2-3 with a branch 1-4.
TEST(CompartmentSearch, DepthFirstFindsOnAChain) {
    Graph g(5);
    g.link(0, 1);
    g.link(1, 2);
    g.link(2, 3);
    g.link(1, 4);
    SystemRecord s(21, 21);
    // Adding a system sets both sides: the compartment lists the record, and the record knows its
    // compartment.
    g[3].AddSystem(&s);
    EXPECT_EQ(s.GetCompartmentId(), 3);
    g.member(4, 57);

    // The second argument is -1 or the start's own id in these calls, and both search the whole
    // graph. KillAll differs: there -1 keeps it to the one compartment.
    EXPECT_EQ(id_of(g[0].FindById(3, -1)), 3);
    EXPECT_EQ(id_of(g[0].FindById(0, 0)), 0) << "the compartment itself counts";
    EXPECT_EQ(g[0].FindById(9, -1), nullptr);
    EXPECT_EQ(id_of(g[0].FindBySystem(21, -1)), 3);
    EXPECT_EQ(id_of(g[2].FindByCrew(57, 2)), 4);
    EXPECT_EQ(g[2].FindByCrew(58, 2), nullptr);
    EXPECT_EQ(id_of(g[3].FindById(0, 3)), 0) << "searches go back along the chain from the other end";

    // NextHopTo runs the same kind of search but returns the neighbour to step into, not the
    // target. From 3 to 4 the path is 3-2-1-4, so the answer is 2.
    EXPECT_EQ(id_of(g[0].NextHopTo(3, -1)), 1) << "the first step of the path";
    EXPECT_EQ(id_of(g[3].NextHopTo(4, 3)), 2);
    EXPECT_EQ(id_of(g[1].NextHopTo(4, 1)), 4) << "a neighbour that is the target";
    EXPECT_EQ(g[0].NextHopTo(9, -1), nullptr);
}

TEST(CompartmentSearch, FindByStatusLooksAtNeighboursFirstAndNeverReturnsItself) {
    // Star: 0 in the middle with neighbours 1, 2, 3; 1 has a further neighbour 4.
    Graph g(5);
    g.link(0, 1);
    g.link(0, 2);
    g.link(0, 3);
    g.link(1, 4);
    g[0].SetStatusBits(COMP_MEDICAL);
    g[4].SetStatusBits(COMP_MEDICAL | COMP_REST);
    g[3].SetStatusBits(COMP_REST);
    // Room 4 has the rest bit too and lies behind room 1, the first neighbour. Going straight down
    // that branch would return 4, so the answer 3 shows that all direct neighbours are tested
    // before the search goes deeper.
    EXPECT_EQ(id_of(g[0].FindByStatus(COMP_REST, 0)), 3) << "a neighbour before a deeper compartment";
    EXPECT_EQ(id_of(g[0].FindByStatus(COMP_MEDICAL, -1)), 4) << "not the compartment itself";
    // Every bit of the mask must be present. Room 0 has only the medical bit and room 3 only the
    // rest bit, so room 4 is the sole match, and as the start it is left out.
    EXPECT_EQ(id_of(g[4].FindByStatus(COMP_MEDICAL | COMP_REST, 4)), -1);
    EXPECT_EQ(id_of(g[2].FindByStatus(COMP_MEDICAL | COMP_REST, 2)), 4);
    // Rooms 0 and 4 are both neighbours of 1 with the medical bit; 0 was linked first and wins.
    EXPECT_EQ(id_of(g[1].FindByStatus(COMP_MEDICAL, 1)), 0);
    EXPECT_EQ(g[1].FindByStatus(COMP_TRAINING, 1), nullptr);
    g[1].SetStatusBits(COMP_TRAINING);
    EXPECT_EQ(g[1].FindByStatus(COMP_TRAINING, -1), nullptr) << "only the compartment itself has the bit";
}

TEST(CompartmentSearch, ACycleEndsEverySearch) {
    // 0-1-2-0 plus 2-3: a stray link that closes a ring.
    Graph g(4);
    g.link(0, 1);
    g.link(1, 2);
    g.link(2, 0);
    g.link(2, 3);
    g.member(1, 30);
    g.member(3, 31);
    // Targets that do not exist force each search through the whole graph, so a search that did
    // not notice visited rooms would circle 0-1-2 without end.
    EXPECT_EQ(g[0].FindById(9, -1), nullptr);
    EXPECT_EQ(g[0].FindBySystem(9, -1), nullptr);
    EXPECT_EQ(g[0].FindByCrew(99, -1), nullptr);
    EXPECT_EQ(g[0].FindByStatus(COMP_MEDICAL, -1), nullptr);
    EXPECT_EQ(g[0].NextHopTo(9, -1), nullptr);
    // The hop is not the shortest one: room 2 is next to both 0 and 3, but room 1 comes first in
    // the list and leads there by 0-1-2-3.
    EXPECT_EQ(id_of(g[0].NextHopTo(3, -1)), 1) << "the first neighbour that leads there";
    EXPECT_EQ(id_of(g[0].FindByCrew(31, 0)), 3);
    g[0].KillAll(0);
    for (auto& m : g.members) EXPECT_TRUE(m->GetFlags() & CREW_DEAD);
}

TEST(CompartmentKillAll, MinusOneKillsOnlyTheOwnOccupantsAnIdGoesOutward) {
    Graph g(3);
    g.link(0, 1);
    g.link(1, 2);
    CrewMember& a = g.member(1, 20);
    CrewMember& b = g.member(1, 21);
    CrewMember& c = g.member(2, 22);
    CrewMember& d = g.member(0, 23);
    g[1].KillAll(-1);
    EXPECT_EQ(g[1].Crew.Count(), 0);
    EXPECT_EQ(a.GetFlags(), CREW_DEAD);
    EXPECT_EQ(b.GetCompartment(), nullptr);
    EXPECT_TRUE(c.IsPresent());
    EXPECT_TRUE(d.IsPresent());
    // Room 1 is already empty by now. That does not stop the blow from spreading outward to rooms
    // 0 and 2.
    g[1].KillAll(1);
    EXPECT_FALSE(c.IsPresent());
    EXPECT_FALSE(d.IsPresent());
    EXPECT_EQ(g[0].Crew.Count() + g[2].Crew.Count(), 0);
}

TEST(CompartmentKillAll, AVacantMemberLeftInTheListDoesNotHangIt) {
    Graph g(1);
    CrewMember& m = g.member(0, 20);
    // The member is now vacant but still listed. It does not die, so KillAll must take it off the
    // list by itself for the list to become empty.
    m.Vacate();  // without leaving the compartment
    g[0].KillAll(-1);
    EXPECT_EQ(g[0].Crew.Count(), 0);
    EXPECT_EQ(m.GetFlags(), CREW_VACANT) << "a vacant member does not die";
}

TEST(CompartmentCondition, MainSystemDecidesAndBestNeighbourMustBeStrictlyBetter) {
    Graph g(4);
    g.link(0, 1);
    g.link(0, 2);
    g.link(0, 3);
    EXPECT_EQ(g[0].Condition(), 100) << "no main system";
    SystemRecord s0(7, 7), s1(8, 8), s2(9, 9), s3(10, 10);
    // The three outcomes of Condition(): 100 without a main system, -1 when the named system is
    // not in the list, otherwise the condition of that system.
    g[0].MainSystem = 7;
    EXPECT_EQ(g[0].Condition(), -1) << "main system not in the list";
    g[0].AddSystem(&s0);
    s0.SetCondition(40);
    EXPECT_EQ(g[0].Condition(), 40);
    for (int i = 1; i < 4; ++i) g[i].MainSystem = static_cast<int16_t>(7 + i);
    g[1].AddSystem(&s1);
    g[2].AddSystem(&s2);
    g[3].AddSystem(&s3);
    // Room 0 stands at 40. Neighbours at 40, 70 and 70 give room 2, the first of the best; at 40,
    // 30 and 20 none exceeds 40 and the result is null.
    s1.SetCondition(40);
    s2.SetCondition(70);
    s3.SetCondition(70);
    EXPECT_EQ(id_of(g[0].BestNeighbour()), 2) << "the first of two equal best";
    s2.SetCondition(30);
    s3.SetCondition(20);
    EXPECT_EQ(g[0].BestNeighbour(), nullptr) << "equal is not better";
    Compartment lone;
    lone.Init(5, 1, 0, "X", -1, nullptr, nullptr);
    EXPECT_EQ(lone.BestNeighbour(), nullptr);
    EXPECT_EQ(lone.RandomNeighbour(), nullptr);
}

TEST(CompartmentCondition, RandomNeighbourScalesTheDrawToTheCount) {
    Graph g(4);
    g.link(0, 1);
    g.link(0, 2);
    g.link(0, 3);
    kvl::srand(99);
    std::vector<int> draws;
    for (int i = 0; i < 40; ++i) draws.push_back(kvl::rand());
    kvl::srand(99);
    // Each call must use exactly one draw, or the rest of the recorded sequence would shift. A
    // draw of 10922 gives 32766 / 32768 = 0 and room 1; 10923 gives 1 and room 2.
    for (int d : draws) EXPECT_EQ(id_of(g[0].RandomNeighbour()), 1 + d * 3 / 32768);
}

TEST(CompartmentValueAndRepair, ValueReadsThePointerAndRepairNeedsTheSystemHere) {
    int16_t condition = 4;
    Compartment c;
    c.Init(3, 1, 0, "X", -1, &condition, nullptr);
    EXPECT_EQ(c.Value(), 4);
    condition = 2;
    EXPECT_EQ(c.Value(), 2);
    c.Init(3, 1, 0, "X", -1, nullptr, nullptr);
    EXPECT_EQ(c.Value(), 0);
    SystemRecord s(12, 12);
    s.SetStatus(SYSTEM_UNDER_REPAIR);
    s.WorkLeft = s.WorkTotal = 3;
    s.RepairTarget = 90;
    EXPECT_EQ(c.RepairTick(12), 0) << "the system is not here";
    EXPECT_EQ(s.WorkLeft, 3);
    c.AddSystem(&s);
    EXPECT_EQ(c.RepairTick(12), 0) << "work is left";
    EXPECT_EQ(s.WorkLeft, 2);
    // Set to 0 directly instead of ticking down. A tick that finds work takes one unit and returns
    // 0; a tick that finds none left ends the repair and returns 1.
    s.WorkLeft = 0;
    EXPECT_EQ(c.RepairTick(12), 1) << "the repair is over";
    c.RemoveSystem(&s);
    EXPECT_EQ(s.GetCompartment(), nullptr);
    EXPECT_EQ(c.Systems.Count(), 0);
}

TEST(CompartmentHit, ASeededBlowWoundsOneInThreeAndSurvivorsLeaveAFailingRoom) {
    // Room 0 (main system at condition 5, below what anybody stays in) next to room 1.
    Graph g(2);
    g.link(0, 1);
    SystemRecord sys(7, 7);
    g[0].MainSystem = 7;
    g[0].AddSystem(&sys);
    sys.SetCondition(5);
    std::vector<CrewMember*> inside;
    // Conditions alternate 30 and 40, so the blow of 35 kills the wounded at even places and
    // leaves those at odd places with 5. The check below repeats this formula and must change with
    // it.
    for (int i = 0; i < 8; ++i) inside.push_back(&g.member(0, 20 + i, 30 + 10 * (i % 2)));

    kvl::srand(2024);
    std::vector<bool> wounded;
    // Predicts the wounded with one draw per occupant in list order: a draw below 10923 scales to
    // 0 and means a wound. The generator is seeded again afterwards so Hit sees the same draws.
    for (size_t i = 0; i < inside.size(); ++i) wounded.push_back(kvl::rand() * 3 / 32768 == 0);
    ASSERT_NE(std::count(wounded.begin(), wounded.end(), true), 0) << "the seed must wound somebody";
    kvl::srand(2024);
    g[0].Hit(35);
    for (size_t i = 0; i < inside.size(); ++i) {
        const int before = 30 + 10 * static_cast<int>(i % 2);
        const CrewMember& m = *inside[i];
        if (!wounded[i]) {
            EXPECT_EQ(m.GetCondition(), before) << i;
            EXPECT_EQ(m.GetCompartmentId(), 1) << "a survivor leaves the failing room";
        } else if (before <= 35) {
            EXPECT_EQ(m.GetFlags(), CREW_DEAD) << i;
            EXPECT_EQ(m.GetCompartment(), nullptr);
        } else {
            EXPECT_EQ(m.GetCondition(), before - 35) << i;
            EXPECT_EQ(m.GetFatigue(), 35) << "condition 5 is below 50";
            EXPECT_EQ(m.GetCompartmentId(), 1);
        }
    }
    EXPECT_EQ(g[0].Crew.Count(), 0);
}

TEST(CompartmentFile, RecordAndLinksAreWrittenByteForByte) {
    Graph g(3);
    g.link(0, 1);
    g.link(0, 2);
    // Each number has two different bytes, so a swapped byte order would show. Rooms 1 and 2 were
    // linked above already, yet the expected bytes hold one link record for each.
    g[0].Init(0x0102, 0x0304, 0x0506, "AB", 0x0708, nullptr, nullptr);
    g[0].AddNeighbour(&g[1]);
    g[0].AddNeighbour(&g[2]);
    plat::ByteWriter w;
    g[0].Write(w);
    g[0].WriteLinks(w);
    const std::vector<uint8_t> expected = {'A', 'B', 0, 0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07,
                                           0x0e, 0x27, 0x02, 0x01, 0x01, 0x00,   // 9998, 0x0102, 1
                                           0x0e, 0x27, 0x02, 0x01, 0x02, 0x00};  // 9998, 0x0102, 2
    EXPECT_EQ(w.data(), expected);

    plat::ByteReader r(w.data());
    Compartment back;
    // A neighbour is added beforehand so that the check for an empty list after Read means
    // something.
    back.AddNeighbour(&g[1]);
    ASSERT_TRUE(back.Read(r));
    EXPECT_EQ(back.GetName(), "AB");
    EXPECT_EQ(back.GetId(), 0x0102);
    EXPECT_EQ(back.GetCapacity(), 0x0304);
    EXPECT_EQ(back.GetStatusBits(), 0x0506);
    EXPECT_EQ(back.GetMainSystem(), 0x0708);
    EXPECT_EQ(back.Neighbours.Count(), 0) << "reading empties the lists";
    // Two letters, the terminator and four 16-bit numbers make 11 bytes; the link records behind
    // them stay unread.
    EXPECT_EQ(r.pos(), 11u);
}

TEST(CompartmentFile, ALongNameOrAShortRecordIsRefused) {
    const std::string longest(62, 'N');
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
    };
    std::vector<uint8_t> good(longest.begin(), longest.end());
    // The first 0 ends the name, and the rest are the four 16-bit numbers 1 to 4, low byte first.
    good.insert(good.end(), {0, 1, 0, 2, 0, 3, 0, 4, 0});
    std::vector<uint8_t> too_long(63, 'N');
    too_long.insert(too_long.end(), {0, 1, 0, 2, 0, 3, 0, 4, 0});
    std::vector<uint8_t> no_end(20, 'N');
    std::vector<uint8_t> short_numbers = {'A', 0, 1, 0, 2};
    const Case cases[] = {{good, true}, {too_long, false}, {no_end, false}, {short_numbers, false}, {{}, false}};
    for (const Case& tc : cases) {
        plat::ByteReader r(tc.bytes);
        Compartment c;
        EXPECT_EQ(c.Read(r), tc.ok) << tc.bytes.size();
        if (tc.ok) EXPECT_EQ(c.GetName(), longest);
    }
    Compartment c;
    // Init cuts an overlong name to the limit, whereas Read refuses the whole record.
    c.Init(1, 1, 0, std::string(80, 'x'), -1, nullptr, nullptr);
    EXPECT_EQ(c.GetName().size(), kCompartmentNameMax) << "a name is kept to 62 characters";
}

TEST(CompartmentLists, RemovingAPayloadKeepsTheCursorAndNthCountsFromTheHead) {
    CursorList<int> list(true);
    int a = 1, b = 2, c = 3;
    list.Append(&a);
    list.Append(&b);
    list.Append(&c);
    list.Rewind();
    list.Next();  // cursor on b
    // Removing a node ahead of the cursor leaves the cursor on b; removing b itself moves it to
    // the next node, c.
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_EQ(list.Current(), &b);
    EXPECT_TRUE(list.Remove(&b));
    EXPECT_EQ(list.Current(), &c) << "a cursor on the removed node moves on";
    EXPECT_FALSE(list.Remove(&a));
    EXPECT_EQ(list.Nth(0), &c);
    EXPECT_EQ(list.Nth(1), nullptr);
    EXPECT_EQ(list.Nth(-1), nullptr);
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
