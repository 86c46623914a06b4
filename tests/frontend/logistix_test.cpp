// The logistics computer: the shared helpers (deck names, labels, level colours, gauges, bays by
// vehicle kind), the tabs and loadout button, the power page's raise and lower rules, the cargo
// page's transfers and pod buttons, the loadout's slots, and runs of the screen itself.
#include "frontend/logistix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/flight_state.h"
#include "fe_fixture.h"
#include "frontend/fe_background.h"
#include "frontend/frontend.h"
#include "player/assetmgr.h"
#include "player/datatables.h"

namespace {

using fetest::logistix_files;
using fetest::PlayerFrontEndTest;

// Codes 65 to 320 are split 16 to a craft, so 80 is still FC 1 and 81 starts FC 2. Codes 738 to
// 741 repeat the four deck names one by one, and their neighbours 737 and 742 fall through to the
// placeholder "DECK NAME".
TEST(LogistixLabels, DeckNamesBySystemIndexAndCleanUpDuty) {
    struct Case {
        int code;
        const char* name;
    } const cases[] = {
        {0, "DECK 1"},   {11, "DECK 1"},    {738, "DECK 1"},  {12, "DECK 2"},     {739, "DECK 2"},
        {55, "DECK 3"},  {740, "DECK 3"},   {56, "SUB DECK"}, {64, "SUB DECK"},   {741, "SUB DECK"},
        {65, "FC 1"},    {80, "FC 1"},      {81, "FC 2"},     {320, "FC 16"},     {321, "SH 1"},
        {512, "SH 16"},  {513, "OC 1"},     {736, "OC 16"},   {737, "DECK NAME"}, {742, "DECK NAME"},
    };
    for (const Case& c : cases) EXPECT_STREQ(DeckName(c.code), c.name) << c.code;
}

// The index is zero-based and the printed number one-based, so category 2 with 15 gives "SC  16".
// An index of -1 asks for the bare category name, which for category 0 is an empty long label but
// "CC" in short form.
TEST(LogistixLabels, ItemLabelsLongAndShort) {
    struct Case {
        int category, n;
        const char* label;
        const char* short_label;
    } const cases[] = {
        {0, 0, "  DECK  1", "CC DECK 1"}, {0, 2, "  DECK  3", "CC DECK 3"}, {0, 3, "  S-DECK", "CC S-DECK"},
        {1, 0, "FC  1", "FC1"},           {2, 15, "SC  16", "SC16"},        {3, 4, "OC  5", "OC5"},
        {4, 2, "TP", "TP"},               {5, 1, "DRONE  2", "DR2"},        {1, -1, "FC", "FC"},
        {0, -1, "", "CC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemLabel(c.category, c.n), c.label) << c.category << "/" << c.n;
        EXPECT_EQ(ItemShortLabel(c.category, c.n), c.short_label) << c.category << "/" << c.n;
    }
}

// Both colour rules are probed on each side of their thresholds, so a change from "at least" to
// "more than" shows up here.
TEST(LogistixColours, LevelAndSystemColours) {
    const LxColour green{0, 170, 0}, yellow{255, 255, 0}, red{170, 0, 0};
    // Green starts at 90% of the reference and yellow at 50%. With a reference of 0 there is no
    // ratio to take: a positive value is green, and zero or less is red.
    struct Level {
        double value, reference;
        LxColour colour;
    } const levels[] = {
        {90, 100, green}, {89, 100, yellow}, {50, 100, yellow}, {49, 100, red},
        {1, 0, green},    {0, 0, red},       {-3, 0, red},      {500, 500, green},
    };
    for (const Level& l : levels)
        EXPECT_EQ(LevelColour(l.value, l.reference), l.colour) << l.value << " of " << l.reference;
    // Status 0, 4 and 5 have colours of their own even at condition 10, which would otherwise be
    // red. For status 1 and 2 the condition decides: red up to 14, yellow from 15 to 89, green
    // from 90.
    struct System {
        int status, condition;
        LxColour colour;
    } const systems[] = {
        {0, 100, {255, 210, 185}}, {5, 10, {255, 210, 185}},   {4, 10, {85, 255, 255}},
        {1, 14, {255, 0, 0}},      {2, 15, {255, 255, 0}},     {2, 89, {255, 255, 0}},
        {1, 90, {85, 255, 85}},
    };
    for (const System& s : systems)
        EXPECT_EQ(SystemStatusColour(s.status, s.condition), s.colour) << s.status << "/" << s.condition;
}

// The expected widths fit 4 + (fill - 4) * percent / 100, rounded down, with the percentage held
// to 0..100. For 33% of 82 that is 4 + 25.74, so 29; an empty gauge still shows 4.
TEST(LogistixGauges, FillWidthHeldToTheGauge) {
    struct Case {
        int percent, fill, width;
    } const cases[] = {{0, 44, 4}, {50, 44, 24}, {100, 44, 44}, {150, 44, 44}, {-20, 44, 4}, {33, 82, 29}};
    for (const Case& c : cases) EXPECT_EQ(bar_fill_width(c.percent, c.fill), c.width) << c.percent;
}

// The loadout button takes the place of a tab the vehicle lacks: tab 2 for kind 1, tab 3 for kind
// 3. A result of 0 means no button, as for the other kinds, a class excluding systems 4 and 5, or
// a null class.
TEST(LogistixTabs, TabsAndLoadoutButtonByVehicleKind) {
    AssetClass armed, unarmed;
    unarmed.system_excludes = {4, 5};
    struct Case {
        int kind;
        bool tabs[3];
        const AssetClass* cls;
        int loadout_tab;
    } const cases[] = {
        {0, {true, true, true}, &armed, 0},    {1, {true, false, false}, &armed, 2},
        {1, {true, false, false}, &unarmed, 0}, {2, {true, true, false}, &armed, 0},
        {3, {true, true, false}, &armed, 3},   {3, {true, true, false}, &unarmed, 0},
        {4, {true, true, true}, &armed, 0},    {1, {true, false, false}, nullptr, 0},
    };
    for (const Case& c : cases) {
        for (int t = 1; t <= 3; ++t) EXPECT_EQ(tab_offered(c.kind, t), c.tabs[t - 1]) << c.kind << " tab " << t;
        EXPECT_EQ(loadout_button_tab(c.kind, c.cls), c.loadout_tab) << "kind " << c.kind;
    }
    for (int kind = 0; kind <= 4; ++kind) EXPECT_EQ(category_menu_size(kind), kind == 2 ? 8 : 7) << kind;
}


// The player aboard a carrier with two fighters, a shuttle and a ground vehicle; the items table
// with named items of known sizes.
class Logistix : public PlayerFrontEndTest {
protected:
    // Builds the state shared by the fixture tests. The item table and the screen state are
    // globals, so each test has to start from known values here, whatever ran before it.
    void SetUp() override {
        PlayerFrontEndTest::SetUp();
        // Released first because make_unique would otherwise build the new library while the old
        // one was still alive; the assignment destroys the old object only afterwards.
        library_.reset();
        library_ = std::make_unique<testsupport::FolderLibrary>(logistix_files());
        frontend_library_set(library_->handle());
        // Kept so that TearDown can put the global table back for tests outside this fixture.
        saved_items_ = data_tables().items;
        data_tables().items.assign(kItemCount, ItemRecord{});
        for (int i = 0; i < kItemCount; ++i) {
            ItemRecord& r = data_tables().items[static_cast<size_t>(i)];
            r.name = "ITEM " + std::to_string(i);
            // Two units of space per item make the bay arithmetic visible: 100 items must take 200
            // from a bay, so counting items instead of space fails the test.
            r.displacement = 2;
            r.cargo_bay = i >= 257 && i <= 285 ? 2 : 0;
        }
        // Two bays share 6000, so each is expected to hold 3000; the single weapon bay has the
        // whole 900.
        carrier_.cargo_bay = {2, 6000};
        carrier_.weapon_bay = {1, 900};
        // The two numbers are the consumer's minimum and maximum power level, which the raise and
        // lower cases rely on: 10 to 40 for entry 0, and nothing at all for entry 2.
        carrier_.power = {{"main life support", 10, 40}, {"engine", 5, 60}, {"tractor beam", 0, 0}};
        // The classes are held by pointer, so the same fighter can stand in both places; the
        // objects are members of the fixture and outlive the test body.
        carrier_.fighters = {&fighter_, &fighter_};
        carrier_.shuttles = {&shuttle_};
        carrier_.other_craft = {&rover_};
        player_.AssetClassCache = &carrier_;
        for (int i = 0; i < kShipSystemCount; ++i) player_.ShipSystems[static_cast<size_t>(i)] = SystemRecord(i, i);
        player_.NuclearReactorOutput = 100;
        player_.BayFree = {3000, 3000, 900, 0};
        // Item numbers start at 0, so an empty slot needs its own marker. The same goes for the
        // shuttles' drone index below.
        for (auto& f : player_.FlightCraft) f.WeaponSlot.fill(kEmptySlot);
        for (auto& v : player_.GroundVehicles) v.WeaponSlot.fill(kEmptySlot);
        for (auto& s : player_.Shuttles) s.LoadedDrone = kNoCraftLoaded;
        logistix_state() = LogistixState{};
    }
    void TearDown() override {
        data_tables().items = saved_items_;
        PlayerFrontEndTest::TearDown();
    }
    // Puts the player in the given craft. Kind 0 is the capital ship, 1 a flight craft, 2 a
    // shuttle and 3 a ground vehicle.
    void aboard(int kind, int index) {
        player_.PlayerCraftGroup = kind;
        player_.PlayerCraftIndex = static_cast<int16_t>(index);
    }
    AssetClass carrier_, fighter_, shuttle_, rover_;
    std::vector<ItemRecord> saved_items_;
};

// One item, 300, is spread over stock, slots, holds and a drone at once, so each vehicle kind must
// count its own places and leave out the others.
TEST_F(Logistix, BaysAndItemsAboardByVehicleKind) {
    player_.Stock[300] = 7;
    // Four slots are filled, three of them with item 300, which gives the count of 3 and 10 - 4 =
    // 6 free slots expected below.
    player_.FlightCraft[1].WeaponSlot = {300, 300, 260, kEmptySlot, kEmptySlot, kEmptySlot, 300, 9999, 9999, 9999};
    ShuttleRecord& shuttle = player_.Shuttles[0];
    shuttle.Cargo[300] = 100;
    shuttle.LoadedDrone = 2;
    DroneRecord& drone = player_.Drones[2];
    drone.Status = CRAFT_READY;
    // Item 300 appears twice and both amounts count: 5 + 20 from the drone plus 100 in the shuttle
    // is 125. All 35 units take 70 of the drone bay's 1000, leaving 930.
    drone.CargoItem = {300, 12, 300, kEmptySlot, kEmptySlot};
    drone.CargoAmount = {5, 10, 20, 0, 0};
    AtvRecord& rover = player_.GroundVehicles[3];
    // The hold carries 54 units of size 2, so 500 - 108 = 392 stays free. The one loaded slot adds
    // to the count of item 300 but takes no hold space.
    rover.Load[300] = 4;
    rover.Load[12] = 50;
    rover.WeaponSlot = {300, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot, 9999, 9999, 9999, 9999};
    struct Case {
        const char* what;
        int kind, index;
        int aboard;               // of item 300
        int capacity[4], free[4];
    } const cases[] = {
        {"capital ship: the class's bays", 0, -1, 7, {3000, 3000, 900, 0}, {3000, 3000, 900, 0}},
        {"flight craft: its weapon slots", 1, 1, 3, {10, 0, 0, 0}, {6, 0, 0, 0}},
        {"shuttle with a drone", 2, 0, 125, {2000, 1000, 0, 0}, {1800, 930, 0, 0}},
        {"ground vehicle: hold and slots", 3, 3, 5, {500, 10, 0, 0}, {392, 9, 0, 0}},
    };
    for (const Case& c : cases) {
        aboard(c.kind, c.index);
        EXPECT_EQ(ItemAboardCount(300), c.aboard) << c.what;
        for (int bay = 0; bay < 4; ++bay) {
            EXPECT_EQ(BayCapacity(bay), c.capacity[bay]) << c.what << " bay " << bay;
            EXPECT_EQ(BayFreeSpace(bay), c.free[bay]) << c.what << " bay " << bay;
        }
    }
    aboard(2, 0);
    // The drone is still recorded as loaded and its cargo is untouched; the status alone must take
    // its load and its bay out of the figures.
    drone.Status = CRAFT_DEPLOYED;
    EXPECT_EQ(ItemAboardCount(300), 100) << "a deployed drone's load is not aboard";
    EXPECT_EQ(BayCapacity(1), 0);
    EXPECT_EQ(BayFreeSpace(1), 0);
    shuttle.LoadedDrone = kNoCraftLoaded;
    EXPECT_EQ(BayCapacity(1), 0) << "no drone loaded: the drone bay is not shown";
    EXPECT_EQ(BayFreeSpace(1), 0);
}

// Counts for kinds 1 to 3 come from the carrier's class lists, while kind 0 has the four decks.
// CraftClass accepts an index outside the list and still returns a class.
TEST_F(Logistix, ItemCountsAndCraftClasses) {
    EXPECT_EQ(ItemCount(0), 4);
    EXPECT_EQ(ItemCount(1), 2);
    EXPECT_EQ(ItemCount(2), 1);
    EXPECT_EQ(ItemCount(3), 1);
    EXPECT_EQ(ItemCount(4), 0);
    EXPECT_EQ(CraftClass(0, 3), &carrier_);
    EXPECT_EQ(CraftClass(1, 9), &fighter_) << "held to the last fighter";
    EXPECT_EQ(CraftClass(2, -1), &shuttle_);
    EXPECT_EQ(CraftClass(3, 0), &rover_);
}

// Free power is the reactor's 100 less the sum of all levels. With level 20 and 79 used elsewhere
// one unit is left, so the level reaches 21; with 80 elsewhere it stays at 20.
TEST_F(Logistix, RaiseAndLowerFollowTheLimitsAndTheFreePower) {
    struct Case {
        const char* what;
        int entry, level, other_use;  // the engine's level: what else takes power
        bool raise;
        bool changed;
        int after;
    } const cases[] = {
        {"below the minimum: jumps to it", 0, 0, 0, true, true, 10},
        {"below the minimum without enough free power", 0, 0, 91, true, false, 0},
        {"one step with one unit free", 0, 20, 79, true, true, 21},
        {"no unit free", 0, 20, 80, true, false, 20},
        {"at the maximum", 0, 40, 5, true, false, 40},
        {"a consumer whose maximum is 0", 2, 0, 5, true, false, 0},
        {"lowering within the range", 0, 20, 5, false, true, 19},
        {"lowering from the minimum switches off", 0, 10, 5, false, true, 0},
        {"lowering at 0", 0, 0, 5, false, false, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case because levels left by an earlier one would count as power in use.
        player_.PowerLevel = {};
        player_.PowerLevel[static_cast<size_t>(c.entry)] = static_cast<int16_t>(c.level);
        if (c.entry != 1) player_.PowerLevel[1] = static_cast<int16_t>(c.other_use);
        EXPECT_EQ(c.raise ? power_raise(c.entry) : power_lower(c.entry), c.changed) << c.what;
        EXPECT_EQ(player_.GetPowerLevel(c.entry), c.after) << c.what;
    }
    player_.PowerLevel[19] = 4;
    EXPECT_FALSE(power_raise(19));
    EXPECT_FALSE(power_lower(19));
    EXPECT_EQ(player_.GetPowerLevel(19), 4) << "entry 19 is never changed";
}

// A value of 1 or -1 moves one unit and 0 moves as many as possible. The pod holds 500 units over
// all items, counted by number and not by size: 497 aboard leave room for 3 of the 5 in stock.
TEST_F(Logistix, PodTransfersMoveWhatThePodAndTheStockAllow) {
    struct Case {
        const char* what;
        int stock, in_pod, other_in_pod;
        int value;
        int moved, stock_after, pod_after;
    } const cases[] = {
        {"one more", 5, 0, 0, 1, 1, 4, 1},
        {"one back", 5, 3, 0, -1, -1, 6, 2},
        {"all of the stock", 5, 2, 0, 0, 5, 0, 7},
        {"all with an empty stock", 0, 2, 0, 0, 0, 0, 2},
        {"more with an empty stock", 0, 2, 0, 1, 0, 0, 2},
        {"more into a full pod", 5, 0, 500, 1, 0, 5, 0},
        {"all into a pod with 3 units of room", 5, 0, 497, 0, 3, 2, 3},
        {"back from an empty pod", 5, 0, 0, -1, 0, 5, 0},
    };
    for (const Case& c : cases) {
        player_.CargoPods = {};
        player_.Stock[40] = static_cast<uint16_t>(c.stock);
        // Fills the pod without drawing on the stock, so the stock figure set above stays the
        // starting point.
        if (c.in_pod) player_.AdjustCargoPod(40, c.in_pod);
        if (c.other_in_pod) player_.AdjustCargoPod(41, c.other_in_pod);
        // The transfer adds the signed amount moved to this running figure, so starting from 0 it
        // must end equal to the return value.
        logistix_state().quantity = 0;
        EXPECT_EQ(pod_transfer(40, c.value), c.moved) << c.what;
        EXPECT_EQ(logistix_state().quantity, c.moved) << c.what;
        EXPECT_EQ(player_.GetItemStock(40), c.stock_after) << c.what;
        EXPECT_EQ(player_.CargoPodAmount(40), c.pod_after) << c.what;
    }
    player_.CargoPods = {};
    player_.Stock[40] = 0;
    player_.AdjustCargoPod(40, 6);
    pod_button(0);
    EXPECT_EQ(player_.GetItemStock(40), 6) << "unloading returns the pod";
    player_.AdjustCargoPod(40, 6);
    pod_button(1);
    EXPECT_EQ(player_.CargoPodTotal(), 0);
    EXPECT_EQ(player_.GetItemStock(40), 6) << "dumping loses the pod";
}

// The page's quantity, the craft's slots and the ship's stock must move together at each step, and
// a refused step must change none of them.
TEST_F(Logistix, LoadoutStaysWithinTenSlots) {
    aboard(1, 0);
    logistix_state().quantity = 0;
    // Two more than the slots can take, so the eleventh step is refused for want of a slot and not
    // of stock.
    player_.Stock[260] = 12;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(loadout_step(260, 1)) << i;
    EXPECT_FALSE(loadout_step(260, 1)) << "no eleventh slot";
    EXPECT_FALSE(loadout_plus_lit(260)) << "no free slot";
    EXPECT_EQ(logistix_state().quantity, 10);
    EXPECT_EQ(ItemAboardCount(260), 10);
    EXPECT_EQ(player_.GetItemStock(260), 2) << "each unit loaded comes from the ship's stock";
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(loadout_step(260, -1)) << i;
    EXPECT_FALSE(loadout_step(260, -1)) << "never below 0";
    EXPECT_EQ(logistix_state().quantity, 0);
    EXPECT_EQ(player_.GetItemStock(260), 12) << "and goes back to it";
    EXPECT_TRUE(loadout_plus_lit(260));
    player_.Stock[260] = 0;
    EXPECT_FALSE(loadout_plus_lit(260)) << "nothing to load";

    aboard(3, 0);
    player_.Stock[283] = 1;
    player_.GroundVehicles[0].Load[283] = 2;
    // The quantity starts at 2, all of it in the hold, so the refusal that follows comes from the
    // slots and not from the quantity having reached 0.
    logistix_state().quantity = ItemAboardCount(283);
    EXPECT_FALSE(loadout_step(283, -1)) << "a hold load has no slot to empty";
    EXPECT_TRUE(loadout_step(283, 1));
    EXPECT_EQ(player_.GroundVehicles[0].WeaponSlot[0], 283);
    EXPECT_EQ(loadout_range(), (std::pair{283, 283}));
    aboard(1, 0);
    EXPECT_EQ(loadout_range(), (std::pair{257, 277}));
    aboard(2, 0);
    EXPECT_THROW(loadout_step(283, 1), GameExit) << "a shuttle has no weapon slots";
}

// A page is at most 21 lines from the given first item and stops at the end of the category:
// starting at 83, category 2 has only 12 left. Category 6 lists just the items in stock, so its
// lines can skip numbers.
TEST_F(Logistix, CargoListsShowTwentyOneLinesAndCarriedSpecialsOnly) {
    EXPECT_EQ(cargo_lines(0, 0, false).size(), 21u);
    EXPECT_EQ(cargo_lines(0, 21, false), (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                                                            36, 37, 38, 39, 40, 41}));
    EXPECT_EQ(cargo_lines(2, 83, false).size(), 12u);
    EXPECT_TRUE(cargo_lines(6, 376, false).empty());
    player_.Stock[378] = 1;
    player_.Stock[384] = 2;
    EXPECT_EQ(cargo_lines(6, 376, false), (std::vector<int>{378, 384}));
    EXPECT_EQ(cargo_category_range(7), (std::pair{386, 401}));
    // An unknown category gives a last item below the first, so a loop from first to last runs
    // zero times.
    EXPECT_EQ(cargo_category_range(8), (std::pair{0, -1}));
}

// ---- Runs of the screen ----
class LogistixScreenRun : public fetest::ScreenRun<Logistix> {
protected:
    // Starts undocked, since docking lets the screen work even with the computer destroyed. The
    // base setup has to come first, or it could overwrite this.
    void SetUp() override {
        ScreenRun::SetUp();
        player_.DockLocation.clear();
    }
};

TEST_F(LogistixScreenRun, AnotherScreenWordAsksForNothing) {
    ActiveScreen = 4;
    EXPECT_EQ(LogistixScreen(), 0);
    EXPECT_EQ(hotspot_count(1), 0);
}

// Clicks are given as row and column, and must be set up before LogistixScreen is called. Each
// consumer takes 17 rows; column 600 raises and 500 lowers. Entry 0 goes 0, 10, 11.
TEST_F(LogistixScreenRun, PowerTabRaisesAndLowersAConsumer) {
    player_.PowerLevel = {0, 5};
    click(440, 190);                  // the power tab
    click(77 + 17 * 0, 600);          // raise entry 0: from 0 to its minimum
    click(77 + 17 * 0, 600);          // and one more
    click(77 + 17 * 1, 500);          // lower entry 1 from its minimum: off
    EXPECT_EQ(LogistixScreen(), 20);
    EXPECT_EQ(player_.GetPowerLevel(0), 11);
    EXPECT_EQ(player_.GetPowerLevel(1), 0);
    EXPECT_EQ(hotspot_count(1), 0) << "the layers are cleared on leaving";
}

TEST_F(LogistixScreenRun, CargoTabMovesTheWholeStockOfAnItemIntoThePod) {
    player_.Stock[2] = 9;
    click(440, 130);                  // the cargo tab
    // Lines are 15 rows apart from row 75, and the extra 4 lands inside the line instead of on its
    // edge.
    click(75 + 15 * 2 + 4, 60);       // item 2's line
    click(320, 550);                  // all of it into the pod
    EXPECT_EQ(LogistixScreen(), 20);
    EXPECT_EQ(player_.CargoPodAmount(2), 9);
    EXPECT_EQ(player_.GetItemStock(2), 0);
}

TEST_F(LogistixScreenRun, DestroyedComputerShowsOnlyTheMessageUnlessDocked) {
    // Condition 14 is the highest that still counts as destroyed in the colour test above; 15 is
    // already yellow.
    player_.ShipSystems[15].SetCondition(14);
    player_.PowerLevel = {0, 5};
    click(440, 190);
    click(77, 600);
    EXPECT_EQ(LogistixScreen(), 20);
    EXPECT_EQ(player_.GetPowerLevel(0), 0) << "no page opens";

    // The condition stays at 14, so the dock alone makes the difference between the two runs.
    player_.DockLocation = "STATION";
    click(440, 190);
    click(77, 600);
    EXPECT_EQ(LogistixScreen(), 20);
    EXPECT_EQ(player_.GetPowerLevel(0), 10) << "docked, the screen works";
}

TEST_F(LogistixScreenRun, FlightCraftGetsOneTabAndTheLoadoutButton) {
    aboard(1, 1);
    int tabs = -1;
    const auto read = frontend_input().read_mouse;
    // The hot spots exist only while the screen runs and are cleared on leaving, so they are
    // counted from inside its mouse reading. The count is taken once, after the first layer is
    // filled, and each call is then passed on to the saved reader.
    frontend_input().read_mouse = [&](int& r, int& c, int& b) {
        if (tabs < 0 && hotspot_count(1) > 0) {
            tabs = 0;
            // An ordinary tab adds 1 and the loadout button, whose value is 99, adds 100. The
            // expected 101 therefore means one of each, with nothing in the third place.
            for (int column : {80, 130, 190})
                if (HotSpot* s = HitTestHotSpots(440, column)) tabs += s->value == 99 ? 100 : 1;
        }
        read(r, c, b);
    };
    player_.Stock[260] = 3;
    click(440, 130);                  // the loadout button in tab 2's place
    // The flight craft's list starts at item 257, so item 260 is three lines down.
    click(75 + 15 * 3 + 4, 60);       // item 260's line
    click(300, 575);                  // plus
    click(300, 575);
    EXPECT_EQ(LogistixScreen(), 20);
    EXPECT_EQ(tabs, 101) << "tab 1 and the loadout button";
    EXPECT_EQ(ItemAboardCount(260), 2);
    EXPECT_EQ(player_.GetItemStock(260), 1) << "loaded from the ship's stock";
}

}  // namespace
