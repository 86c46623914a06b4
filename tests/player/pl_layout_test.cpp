// The ship's compartment layout for a fixture asset class: the 109 compartments in id order with
// their kinds and bindings, every neighbour list (golden), excluded locations, the craft links by
// the class's craft counts, the systems where the layout puts them, and the bay of a stock item.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

// Works on a bare PlayerRecord with a hand-made asset class. Tests adjust cls_ or the item table
// first and then call BuildCompartments, since the layout reads them while it is built.
class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        // The item table is shared by the whole process, so it is saved here and put back in
        // TearDown; other tests would otherwise see these blank records.
        saved_items_ = data_tables().items;
        data_tables().items.assign(kItemRecords, ItemRecord{});
        data_tables().items[26].cargo_bay = 1;  // meals
        data_tables().items[6].cargo_bay = 3;   // troop gear
        // The first element is the number of bays. With two of each kind, categories 1 and 3 keep
        // their own bay, which the binding checks below depend on.
        cls_.cargo_bay = {2, 400};
        cls_.weapon_bay = {2, 200};
        crafts(2, 1, 1);
        rec_.AssetClassCache = &cls_;
        for (int i = 0; i < kShipSystemCount; ++i) rec_.ShipSystems[static_cast<size_t>(i)] = SystemRecord(i, i);
    }
    void TearDown() override { data_tables().items = saved_items_; }
    // Only the lengths of these lists matter to the layout. The pointers merely need to be
    // non-null, so the class points to itself.
    void crafts(int fighters, int shuttles, int vehicles) {
        cls_.fighters.assign(static_cast<size_t>(fighters), &cls_);
        cls_.shuttles.assign(static_cast<size_t>(shuttles), &cls_);
        cls_.other_craft.assign(static_cast<size_t>(vehicles), &cls_);
    }
    // Needs a built layout, and the reference must not be kept across another BuildCompartments,
    // which replaces the compartments.
    Compartment& at(int id) { return *rec_.Compartments->Nth(id); }
    // Keeps the list's own order, so comparisons also catch links made in a different sequence.
    std::vector<int> neighbours(int id) {
        std::vector<int> out;
        for (auto* n = at(id).Neighbours.Head(); n; n = n->next) out.push_back(n->entry->GetId());
        return out;
    }

    // Declared before rec_, which holds a pointer to it, so it is destroyed after rec_.
    AssetClass cls_;
    PlayerRecord rec_;
    std::vector<ItemRecord> saved_items_;
};

TEST_F(Layout, HundredAndNineCompartmentsInIdOrderWithTheirNamesKindsAndBindings) {
    rec_.BuildCompartments();
    // Must stop the test on failure, because the loop below dereferences every id up to 108.
    ASSERT_EQ(rec_.Compartments->Count(), 109);
    for (int id = 0; id < 109; ++id) EXPECT_EQ(at(id).GetId(), id);

    // A main_system of -1 means the compartment has none; other values index ShipSystems.
    struct Row {
        int id;
        const char* name;
        int capacity, bits, main_system;
    };
    // Each craft block is sampled at both ends, for example FC 1 at 59 and FC 16 at 59 + 15 = 74,
    // so a shifted or shortened block shows up.
    const Row rows[] = {
        {0, "KORVANE", 0, 0, -1},         {3, "BRIDGE", 50, 0, 1},         {5, "TRANSPORTER ROOM", 10, 128, 6},
        {15, "OFFICERS QTRS", 9, 8, 16},  {17, "MEDIBAY", 200, 16, 17},    {33, "FC BAY 1", 15, 0, 34},
        {48, "FC BAY 16", 15, 0, 49},     {49, "ENGINE ROOM", 30, 0, -1},  {54, "TROOP DEPLOYMENT BAY", 200, 64, 60},
        {58, "LIBRARY", 25, 8, -1},       {59, "FC 1", 2, 0, -1},          {74, "FC 16", 2, 0, -1},
        {75, "SHUTTLE 1", 20, 0, -1},     {90, "SHUTTLE 16", 20, 0, -1},   {91, "ATV 1", 4, 0, -1},
        {106, "ATV 16", 4, 0, -1},        {107, "PLANET", 0, 0, -1},       {108, "SPACE", 0, 0, -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(at(r.id).GetName(), r.name);
        EXPECT_EQ(at(r.id).GetCapacity(), r.capacity) << r.name;
        EXPECT_EQ(at(r.id).GetStatusBits(), r.bits) << r.name;
        EXPECT_EQ(at(r.id).GetMainSystem(), r.main_system) << r.name;
    }

    // Three rooms draw on one stock entry and one bay counter, so using the item in any of them
    // lowers the same ship-wide figures.
    for (int id : {8, 17, 19}) {
        auto* c = dynamic_cast<StockCompartment*>(&at(id));
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->StockPtr, &rec_.Stock[26]);
        EXPECT_EQ(c->BayFreePtr, &rec_.BayFree[1]);
    }
    auto* troops = dynamic_cast<BulkStockCompartment*>(&at(54));
    ASSERT_NE(troops, nullptr);
    EXPECT_EQ(troops->StockPtr, &rec_.Stock[6]);
    EXPECT_EQ(troops->BayFreePtr, &rec_.BayFree[3]);
    // The cast also tells plain rooms from stock rooms: compartment 9 must not be a stock type.
    EXPECT_EQ(dynamic_cast<StockCompartment*>(&at(9)), nullptr);

    // Life support and the ship-condition binding.
    const SystemRecord* main = &rec_.ShipSystems[14];
    const SystemRecord* aux = &rec_.ShipSystems[5];
    EXPECT_EQ(at(0).LinkedSystem, nullptr);
    EXPECT_EQ(at(0).ValuePtr, nullptr);
    EXPECT_EQ(at(1).LinkedSystem, main);
    EXPECT_EQ(at(5).LinkedSystem, aux);
    EXPECT_EQ(at(15).LinkedSystem, main);
    EXPECT_EQ(at(48).LinkedSystem, aux);
    EXPECT_EQ(at(58).LinkedSystem, aux);
    // Every room of the ship itself points at the same condition value; compartment 0, the craft
    // and the last two ids do not.
    for (int id = 1; id <= 58; ++id) EXPECT_EQ(at(id).ValuePtr, &rec_.ShipCondition) << id;
    for (int k = 0; k < 16; ++k) {
        // Each craft depends on its own system, at index 9 for fighters and shuttles but 12 for
        // ground vehicles.
        EXPECT_EQ(at(59 + k).LinkedSystem, &rec_.FlightCraft[k].Systems[9]);
        EXPECT_EQ(at(75 + k).LinkedSystem, &rec_.Shuttles[k].Systems[9]);
        EXPECT_EQ(at(91 + k).LinkedSystem, &rec_.GroundVehicles[k].Systems[12]);
        EXPECT_EQ(at(59 + k).ValuePtr, nullptr);
    }
    EXPECT_EQ(at(107).LinkedSystem, nullptr);
    EXPECT_EQ(at(108).ValuePtr, nullptr);
    // Changed after the build on purpose: the compartment reads through its pointer and holds no
    // copy.
    rec_.ShipCondition = 4;
    EXPECT_EQ(at(30).Value(), 4);
}

TEST_F(Layout, EveryNeighbourListInLinkOrder) {
    rec_.BuildCompartments();  // 2 fighters, 1 shuttle, 1 ground vehicle
    // Lists are in the order the links were made, which is not always numeric: 22 has 26 before
    // 24. Each link appears on both sides, and an id missing from the map must have no neighbours.
    const std::map<int, std::vector<int>> golden = {
        {1, {7, 16, 31, 52}},
        {2, {3, 4}},
        {3, {2}},
        {4, {2, 5, 6, 7}},
        {5, {4}},
        {6, {4}},
        {7, {4, 8, 9, 10, 11, 12, 1}},
        {8, {7}},
        {9, {7}},
        {10, {7}},
        {11, {7}},
        {12, {7}},
        {13, {14}},
        {14, {13, 15, 16}},
        {15, {14}},
        {16, {14, 17, 18, 19, 20, 21, 1}},
        {17, {16}},
        {18, {16}},
        {19, {16}},
        {20, {16}},
        {21, {16}},
        {22, {23, 26, 24, 25, 27}},
        {23, {22}},
        {24, {22}},
        {25, {22}},
        {26, {22}},
        {27, {22, 28, 29, 30, 31}},
        {28, {27}},
        {29, {27}},
        {30, {27}},
        {31, {27, 32, 49, 1}},
        {32, {31, 33, 34}},
        {33, {32, 59}},
        {34, {32, 60}},
        {49, {31}},
        {50, {51, 52}},
        {51, {50}},
        {52, {50, 53, 54, 55, 56, 57, 58, 1}},
        {53, {52, 75, 91}},
        {54, {52}},
        {55, {52}},
        {56, {52}},
        {57, {52}},
        {58, {52}},
        {59, {33}},
        {60, {34}},
        {75, {53}},
        {91, {53}},
    };
    for (int id = 0; id < 109; ++id) {
        auto it = golden.find(id);
        EXPECT_EQ(neighbours(id), it == golden.end() ? std::vector<int>{} : it->second) << "compartment " << id;
    }
    // Crew can walk from the bridge to a fighter's cockpit: the first step leaves the bridge.
    EXPECT_EQ(at(3).NextHopTo(59, 3), &at(2));
    // The reverse search succeeds only if the links can be walked back. The route is 59, 33, 32,
    // 31, 1, 7, 4, 2, 3.
    EXPECT_EQ(at(59).FindById(3, 59), &at(3));
}

TEST_F(Layout, AnExcludedLocationExistsButGetsNoLinks) {
    // Has to be set before the build, which consults it for every link.
    cls_.location_excludes = {49};
    rec_.BuildCompartments();
    EXPECT_EQ(at(49).GetName(), "ENGINE ROOM");
    EXPECT_TRUE(neighbours(49).empty());
    // The usual list is 27, 32, 49, 1; only 49 drops out and the others keep their order.
    EXPECT_EQ(neighbours(31), (std::vector<int>{27, 32, 1}));
    // The exclusion outlives the build and holds whichever side the excluded room is on.
    EXPECT_FALSE(rec_.LinkCompartments(31, 49));
    EXPECT_FALSE(rec_.LinkCompartments(49, 31));
    // A pair the layout does not join by itself. The new link goes to the end of the other room's
    // list as well.
    EXPECT_TRUE(rec_.LinkCompartments(31, 50));
    EXPECT_EQ(neighbours(50).back(), 31);
    EXPECT_FALSE(rec_.LinkCompartments(3, 200)) << "no such compartment";
}

TEST_F(Layout, FourFightersLinkFourBaysAndCockpitsOnly) {
    crafts(4, 0, 0);
    rec_.BuildCompartments();
    EXPECT_EQ(neighbours(32), (std::vector<int>{31, 33, 34, 35, 36}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(neighbours(33 + i), (std::vector<int>{32, 59 + i}));
        EXPECT_EQ(neighbours(59 + i), (std::vector<int>{33 + i}));
    }
    // Bays without a fighter stay unlinked. The next loop covers the remaining cockpits, 63 to 74,
    // together with all shuttles and ground vehicles, 75 to 106.
    for (int id = 37; id <= 48; ++id) EXPECT_TRUE(neighbours(id).empty()) << id;
    for (int id = 63; id <= 106; ++id) EXPECT_TRUE(neighbours(id).empty()) << id;
    EXPECT_EQ(neighbours(53), (std::vector<int>{52}));
}

TEST_F(Layout, SystemsStandWhereTheLayoutPutsThem) {
    rec_.BuildCompartments();
    rec_.AttachSystems();
    // Systems 34 to 49 are left out because they follow a formula in the loop: system 34 + i
    // stands in bay room 33 + i. Any other gap would make at() throw.
    const std::map<int, int> ship = {
        {0, 3},   {1, 3},   {2, 3},   {3, 3},   {4, 3},   {5, 4},   {6, 5},   {7, 6},   {8, 9},   {9, 10},
        {10, 11}, {11, 12}, {12, 13}, {13, 13}, {14, 13}, {15, 13}, {16, 15}, {17, 17}, {18, 18}, {19, 19},
        {20, 16}, {21, 20}, {22, 21}, {23, 17}, {24, 22}, {25, 23}, {26, 24}, {27, 25}, {28, 26}, {29, 28},
        {30, 29}, {31, 30}, {32, 32}, {33, 32}, {50, 49}, {51, 49}, {52, 49}, {53, 49}, {54, 49}, {55, 32},
        {56, 52}, {57, 53}, {58, 53}, {59, 52}, {60, 54}, {61, 51}, {62, 55}, {63, 56}, {64, 56},
    };
    for (int s = 0; s < kShipSystemCount; ++s) {
        const int expected = s >= 34 && s <= 49 ? 33 + (s - 34) : ship.at(s);
        EXPECT_EQ(rec_.ShipSystems[s].GetCompartmentId(), expected) << "system " << s;
        EXPECT_EQ(rec_.ShipSystems[s].GetCompartment(), &at(expected));
    }
    // A room lists its systems in the order they were attached, so 17 precedes 23.
    EXPECT_EQ(at(17).Systems.Nth(0), &rec_.ShipSystems[17]);
    EXPECT_EQ(at(17).Systems.Nth(1), &rec_.ShipSystems[23]);
    EXPECT_EQ(at(3).Condition(), 100) << "the bridge's main system is in its list";
    EXPECT_EQ(at(49).Condition(), 100) << "no main system";

    // A docked fighter's systems stand in its bay room, not in its cockpit, so they share the
    // bay's fate until launch.
    for (int i = 0; i < 2; ++i)
        for (const SystemRecord& s : rec_.FlightCraft[i].Systems) EXPECT_EQ(s.GetCompartmentId(), 33 + i);
    // Craft beyond the class's counts have records too, but their systems are placed nowhere.
    for (const SystemRecord& s : rec_.FlightCraft[2].Systems) EXPECT_EQ(s.GetCompartment(), nullptr);
    for (const SystemRecord& s : rec_.Shuttles[0].Systems) EXPECT_EQ(s.GetCompartmentId(), 53);
    for (const SystemRecord& s : rec_.GroundVehicles[0].Systems) EXPECT_EQ(s.GetCompartmentId(), 53);
    for (const SystemRecord& s : rec_.Shuttles[1].Systems) EXPECT_EQ(s.GetCompartment(), nullptr);
    // Two ship systems (57 and 58), twelve of the shuttle and fourteen of the ground vehicle share
    // this room. A bay holds its own system plus the fighter's sixteen.
    EXPECT_EQ(at(53).Systems.Count(), 2 + 12 + 14);
    EXPECT_EQ(at(33).Systems.Count(), 1 + 16);
}

TEST_F(Layout, BuildingAgainReplacesTheCompartmentsAndRebindsNothingStale) {
    rec_.BuildCompartments();
    rec_.AttachSystems();
    CrewMember m;
    m.Init(20);
    m.PlaceIn(&at(9));
    // The old compartments go away, so whatever stood in them must lose its pointer instead of
    // keeping one to a destroyed room.
    rec_.BuildCompartments();
    EXPECT_EQ(rec_.Compartments->Count(), 109);
    EXPECT_EQ(m.GetCompartment(), nullptr);
    // Building does not attach systems. They stay without a compartment until AttachSystems runs
    // again, so the two calls belong together in this order.
    EXPECT_EQ(rec_.ShipSystems[8].GetCompartment(), nullptr);
    rec_.AttachSystems();
    EXPECT_EQ(rec_.ShipSystems[8].GetCompartment(), &at(9));
}

// Category 1 falls back to bay 0 when the class has fewer than two cargo bays, and category 3 to
// bay 2 when it has fewer than two weapon bays. Other values, -1 included, pass through unchanged.
TEST_F(Layout, BayForCategoryFollowsTheClassBayCounts) {
    struct Case {
        int cargo_bays, weapon_bays, category, bay;
    };
    const Case cases[] = {
        {2, 2, 0, 0}, {2, 2, 1, 1}, {1, 2, 1, 0}, {0, 2, 1, 0}, {2, 2, 3, 3},
        {2, 1, 3, 2}, {2, 1, 2, 2}, {2, 2, 4, 4}, {1, 1, 5, 5}, {2, 2, -1, -1},
    };
    for (const Case& tc : cases) {
        // No rebuild is needed, since the counts are read from the class at each call.
        cls_.cargo_bay[0] = tc.cargo_bays;
        cls_.weapon_bay[0] = tc.weapon_bays;
        EXPECT_EQ(rec_.BayForCategory(tc.category), tc.bay) << tc.cargo_bays << tc.weapon_bays << tc.category;
    }
}

TEST_F(Layout, AStockItemCarriedInNoBayGetsNoBayPointer) {
    // Categories 4 and 7 pass through unchanged and match none of the bays, so the binding must
    // become null rather than an address beyond the counters.
    data_tables().items[26].cargo_bay = 4;
    data_tables().items[6].cargo_bay = 7;
    rec_.BuildCompartments();
    // Casting to a reference throws if the room has the wrong type, so the check cannot pass on a
    // plain compartment.
    EXPECT_EQ(dynamic_cast<StockCompartment&>(at(8)).BayFreePtr, nullptr);
    EXPECT_EQ(dynamic_cast<BulkStockCompartment&>(at(54)).BayFreePtr, nullptr);
    rec_.Stock[26] = 5;
    // The slots are filled with a marker so that a stray write from the bay counters would show.
    // Using the item must still lower the stock, from 5 to 4.
    rec_.WeaponPodSlot.fill(9999);
    at(8).Use(1);
    EXPECT_EQ(rec_.Stock[26], 4);
    for (int16_t slot : rec_.WeaponPodSlot) EXPECT_EQ(slot, 9999) << "nothing written past the bays";
}

// CreateCompartment sets the type, name and pointers from the id; Read then fills in only the
// saved values. The order matters because the pointers must refer to this record, not to anything
// in the file.
TEST_F(Layout, ACompartmentReadFromAFileKeepsTheBindingsOfItsId) {
    EXPECT_EQ(rec_.CreateCompartment(-1), nullptr);
    EXPECT_EQ(rec_.CreateCompartment(109), nullptr);
    std::unique_ptr<Compartment> saved = rec_.CreateCompartment(54);
    // Differs from the 64 (0x40) the layout gives this room, so finding 0x41 after Read proves
    // that the stored value replaced the default.
    saved->StatusBits = 0x41;
    plat::ByteWriter w;
    saved->Write(w);

    std::unique_ptr<Compartment> back = rec_.CreateCompartment(54);
    plat::ByteReader r(w.data());
    ASSERT_TRUE(back->Read(r));
    auto* troops = dynamic_cast<BulkStockCompartment*>(back.get());
    ASSERT_NE(troops, nullptr);
    EXPECT_EQ(troops->StockPtr, &rec_.Stock[6]);
    EXPECT_EQ(troops->ValuePtr, &rec_.ShipCondition);
    EXPECT_EQ(troops->LinkedSystem, &rec_.ShipSystems[5]);
    EXPECT_EQ(troops->GetStatusBits(), 0x41) << "the values come from the file";
    EXPECT_EQ(troops->GetName(), "TROOP DEPLOYMENT BAY");
    // Shuttles start at 75, so 80 is index 5, shown as number 6. The binding works without a built
    // layout.
    std::unique_ptr<Compartment> cabin = rec_.CreateCompartment(80);
    EXPECT_EQ(cabin->GetName(), "SHUTTLE 6");
    EXPECT_EQ(cabin->LinkedSystem, &rec_.Shuttles[5].Systems[9]);
}

}  // namespace
