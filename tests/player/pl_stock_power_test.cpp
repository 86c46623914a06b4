// The ship's stock with its bay space, the cargo pods, and the power levels and load shedding of
// the player record.
#include <gtest/gtest.h>

#include <vector>

#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/player.h"

namespace {

// Checks what a player record does with its stock, cargo pods and power levels, using a small item
// table and ship class made up for the test. The stock tests pair CheckItemStockChange, which
// tells what would not fit, with AdjustItemStock, which makes the change and moves the free bay
// space with it. The power tests set the first levels by hand and let the record step, sum or shed
// them. Both fixtures give the record its class by pointer, which must be set before any power
// call.
class StockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The item table is shared by the whole program, so it is saved here and put back in
        // TearDown; otherwise the made-up items would reach later tests.
        saved_items_ = data_tables().items;
        data_tables().items.assign(kItemCount, ItemRecord{});
        item(5, 0, 10);   // cargo bay 1, 10 units each
        item(6, 2, 4);    // weapon bay 1
        item(71, 5, 1);   // a mineral with its own cap
        item(300, 6, 3);  // carried in no bay
        cls_.cargo_bay = {2, 400};
        cls_.weapon_bay = {2, 200};
        rec_.AssetClassCache = &cls_;
        rec_.BayFree = {100, 200, 100, 100};
    }
    void TearDown() override { data_tables().items = saved_items_; }
    static void item(int n, uint8_t bay, int16_t units) {
        ItemRecord& r = data_tables().items[static_cast<size_t>(n)];
        r.cargo_bay = bay;
        r.displacement = units;
    }
    AssetClass cls_;
    PlayerRecord rec_;
    std::vector<ItemRecord> saved_items_;
};

TEST_F(StockTest, StockChangesByWhatFitsAndMovesTheBaySpace) {
    struct Case {
        const char* what;
        int item, stock, count;
        // The shortfall is the part of the change that can't be made and carries its sign: taking
        // 7 from a stock of 3 leaves -4 undone, and the 3 removed give back 30 units, so 100
        // becomes 130. Adding 15 at 10 units each fits only 10 times, leaving 5.
        int shortfall, stock_after, bay, bay_after;
    } const cases[] = {
        {"fits whole", 5, 0, 8, 0, 8, 0, 20},
        {"only ten fit a bay of 100", 5, 0, 15, 5, 10, 0, 0},
        {"removal within the stock", 5, 9, -4, 0, 5, 0, 140},
        {"removal beyond the stock takes what there is", 5, 3, -7, -4, 0, 0, 130},
        {"weapon items use weapon bay 1", 6, 0, 20, 0, 20, 2, 20},
        {"a capped mineral above its cap", 71, 24990, 20, 10, 25000, 0, 100},
        {"an item in no bay changes the stock only", 300, 0, 50, 0, 50, 0, 100},
    };
    for (const Case& c : cases) {
        rec_.BayFree = {100, 200, 100, 100};
        rec_.Stock = {};
        rec_.Stock[static_cast<size_t>(c.item)] = static_cast<uint16_t>(c.stock);
        // The check has to come before the change, since it works from the present stock and bay;
        // asked afterwards about the row of 15, it would find the bay full.
        EXPECT_EQ(rec_.CheckItemStockChange(c.item, c.count), c.shortfall) << c.what;
        rec_.AdjustItemStock(c.item, c.count);
        EXPECT_EQ(rec_.GetItemStock(c.item), c.stock_after) << c.what;
        EXPECT_EQ(rec_.BayFree[static_cast<size_t>(c.bay)], c.bay_after) << c.what;
    }
}

TEST_F(StockTest, CrewItemsAndItemsOutsideTheTableNeverChangeTheStock) {
    for (int item : {386, 395, 401, -1, kItemCount}) {
        rec_.AdjustItemStock(item, 3);
        if (item >= 0 && item < kItemCount) {
            EXPECT_EQ(rec_.Stock[static_cast<size_t>(item)], 0) << item;
        }
    }
    // Without crew the counts: one of each officer, eight pilots, nobody of the hired groups.
    EXPECT_EQ(rec_.GetItemStock(386), 1);
    EXPECT_EQ(rec_.GetItemStock(395), 8);
    EXPECT_EQ(rec_.GetItemStock(401), 0);
    EXPECT_EQ(rec_.GetItemStock(-1), 0);
    EXPECT_EQ(rec_.BayFree, (std::array<int16_t, 4>{100, 200, 100, 100}));
}

// AdjustCargoPod returns what was really moved, with the sign of the request: 300 and 150 leave 50
// of the 500 free, so a request for 100 yields 50.
TEST_F(StockTest, CargoPodsHoldFiveHundredUnitsInTwentyEntries) {
    EXPECT_EQ(rec_.AdjustCargoPod(5, 300), 300);
    EXPECT_EQ(rec_.AdjustCargoPod(5, 150), 150) << "the item's own entry grows";
    EXPECT_EQ(rec_.AdjustCargoPod(6, 100), 50) << "only what is left of 500";
    EXPECT_EQ(rec_.AdjustCargoPod(7, 1), 0) << "a full pod takes nothing";
    EXPECT_EQ(rec_.CargoPodTotal(), 500);
    EXPECT_EQ(rec_.CargoPodAmount(5), 450);
    EXPECT_EQ(rec_.AdjustCargoPod(6, -80), -50) << "a removal takes at most what is held";
    EXPECT_EQ(rec_.AdjustCargoPod(9, -1), 0) << "nothing to remove";
    EXPECT_EQ(rec_.AdjustCargoPod(-1, 5), 0);
    EXPECT_EQ(rec_.AdjustCargoPod(5, 0), 0);

    // A new record is used so that the number of entries is the limit: one unit in each entry
    // stays well below 500 units.
    PlayerRecord full;
    for (int i = 0; i < kCargoPods; ++i) EXPECT_EQ(full.AdjustCargoPod(i, 1), 1);
    EXPECT_EQ(full.AdjustCargoPod(40, 1), 0) << "every entry in use";
    EXPECT_EQ(full.AdjustCargoPod(3, 1), 1) << "an item already held still grows";
}

TEST_F(StockTest, UnloadingReturnsThePodsToTheStockAndEmptyingLosesThem) {
    rec_.AdjustCargoPod(5, 6);
    rec_.AdjustCargoPod(300, 40);
    rec_.UnloadCargoPods();
    EXPECT_EQ(rec_.GetItemStock(5), 6);
    EXPECT_EQ(rec_.GetItemStock(300), 40);
    // Six of item 5 at 10 units each take 60 of the 100 free units; item 300 takes up no bay.
    EXPECT_EQ(rec_.BayFree[0], 40);
    EXPECT_EQ(rec_.CargoPodTotal(), 0);
    for (const CargoPod& p : rec_.CargoPods) EXPECT_EQ(p.item, -1);

    // Loading the pod doesn't draw on the stock, so the 6 already there remain after the pod's 6
    // are thrown away.
    rec_.AdjustCargoPod(5, 6);
    rec_.EmptyCargoPods();
    EXPECT_EQ(rec_.CargoPodTotal(), 0);
    EXPECT_EQ(rec_.GetItemStock(5), 6) << "dumped cargo does not come back";
}

class PowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        cls_.power = {{"main life support", 10, 40}, {"engine", 5, 60}, {"launch control", 4, 10}, {"tractor beam", 0, 20}};
        rec_.AssetClassCache = &cls_;
        for (int i = 0; i < kShipSystemCount; ++i) rec_.ShipSystems[static_cast<size_t>(i)] = SystemRecord(i, i);
        rec_.NuclearReactorOutput = 100;
    }
    void levels(std::array<int16_t, 4> l) { std::copy(l.begin(), l.end(), rec_.PowerLevel.begin()); }
    std::array<int16_t, 4> levels() const { return {rec_.PowerLevel[0], rec_.PowerLevel[1], rec_.PowerLevel[2], rec_.PowerLevel[3]}; }
    AssetClass cls_;
    PlayerRecord rec_;
};

TEST_F(PowerTest, FiguresFollowTheReactorsAndTheLevels) {
    rec_.ShipSystems[50].SetCondition(80);
    rec_.ShipSystems[51].SetCondition(60);
    rec_.ShipSystems[54].SetCondition(90);
    rec_.SolarReactorOutput = 50;
    rec_.ShipSystems[53].SetCondition(50);
    levels({10, 5, 0, 7});
    // The lowest of the conditions 80, 60 and 90 gives 100 * 60 / 100 = 60; the solar side gives
    // 50 * 50 / 100 = 25.
    EXPECT_EQ(rec_.GetNuclearPower(), 60) << "the weakest of reactor, core and cooling";
    EXPECT_EQ(rec_.GetSolarPower(), 25);
    EXPECT_EQ(rec_.GetGeneratedPower(), 85);
    EXPECT_EQ(rec_.GetPowerConsumption(), 22);
    EXPECT_EQ(rec_.NetPower(), 63);
    EXPECT_EQ(rec_.SumPowerMinimum(), 19);
    EXPECT_EQ(rec_.SumPowerMaximum(), 130);
}

// A level is either 0 or between minimum and maximum. With a minimum of 10, one step up from 0
// gives 10 and one step down from 10 gives 0, not 1 or 9.
TEST_F(PowerTest, LevelStepsJumpToTheMinimumAndStayWithinTheMaximum) {
    struct Case {
        const char* what;
        int position, before, delta, after;
    } const cases[] = {
        {"switching on jumps to the minimum", 0, 0, 1, 10},
        {"a step within the range", 1, 7, 1, 8},
        {"held at the maximum", 1, 60, 1, 60},
        {"lowering below the minimum switches off", 0, 10, -1, 0},
        {"a step down within the range", 0, 30, -1, 29},
        {"a consumer without a minimum", 3, 0, 1, 1},
    };
    for (const Case& c : cases) {
        levels({0, 0, 0, 0});
        rec_.PowerLevel[static_cast<size_t>(c.position)] = static_cast<int16_t>(c.before);
        rec_.AdjustPower(c.position, c.delta);
        EXPECT_EQ(rec_.PowerLevel[static_cast<size_t>(c.position)], c.after) << c.what;
    }
    rec_.PowerLevel[19] = 3;
    rec_.AdjustPower(19, 1);
    EXPECT_EQ(rec_.PowerLevel[19], 3) << "the spare entry is never changed";
}

TEST_F(PowerTest, LoadSheddingTrimsTheLastEntriesFirst) {
    levels({40, 60, 10, 20});  // 130 of 100
    // From 30 over, the tractor beam drops to 0 and leaves 10 over, launch control to 4 and leaves
    // 4 over, the engine to 5 and leaves 51 spare. Life support is not reached and keeps 40.
    EXPECT_EQ(rec_.BalancePower(), 51);
    EXPECT_EQ(levels(), (std::array<int16_t, 4>{40, 5, 4, 0})) << "trimmed to minimums from the end until it fits";
    rec_.NuclearReactorOutput = 0;
    rec_.BalancePower();
    EXPECT_EQ(levels(), (std::array<int16_t, 4>{0, 0, 0, 0})) << "the reactor stopped: everything off";

    rec_.NuclearReactorOutput = 100;
    levels({40, 56, 0, 0});  // net 4, launch control needs 4: it fits at once
    rec_.ShipCondition = 4;
    rec_.BalancePower();
    EXPECT_EQ(levels(), (std::array<int16_t, 4>{40, 56, 4, 0}));
    // Cutting the engine from 60 to 5 frees 55, enough for the 4 of launch control, so life
    // support stays at 40.
    levels({40, 60, 0, 0});  // net 0: the others are cut to their minimums first
    rec_.BalancePower();
    EXPECT_EQ(levels(), (std::array<int16_t, 4>{40, 5, 4, 0}));
}

TEST_F(PowerTest, SheddingStopsAtZeroAndEvacuationNeedsRoomForLaunchControl) {
    // 19 is exactly the sum of the four minimums, 10 + 5 + 4 + 0.
    rec_.NuclearReactorOutput = 19;
    levels({40, 60, 4, 20});
    EXPECT_EQ(rec_.BalancePower(), 0);
    EXPECT_EQ(levels(), (std::array<int16_t, 4>{10, 5, 4, 0})) << "net 0 after trimming: nothing switched off";

    // In evacuation with launch control off and only 18 units made, the others are cut to their
    // minimums, its minimum of 4 still does not fit, and it stays off.
    rec_.NuclearReactorOutput = 18;
    rec_.ShipCondition = 4;
    levels({40, 60, 0, 20});
    EXPECT_EQ(rec_.BalancePower(), 3);
    EXPECT_EQ(levels(), (std::array<int16_t, 4>{10, 5, 0, 0}));
}

TEST_F(PowerTest, EntriesComeFromTheClassAndAMissingClassIsFatal) {
    EXPECT_EQ(rec_.PowerEntryFor(14).Minimum(), 4);
    EXPECT_EQ(rec_.PowerEntryFor(18).Name(), "default") << "no cloning module: the shared empty entry";
    EXPECT_EQ(rec_.PowerEntryFor(18).Maximum(), 0);
    // PowerEntryFor takes a consumer's number, where 14 is launch control; PowerEntryAt takes the
    // position in the class's list, so 1 is the engine and 7 lies past the end.
    EXPECT_EQ(rec_.PowerEntryAt(1).Name(), "engine");
    EXPECT_EQ(rec_.PowerEntryAt(7).Name(), "default");
    // A consumer the class lacks is sent to the spare entry 19, which AdjustPower leaves alone.
    EXPECT_EQ(rec_.PowerPosition(18), 19);

    PlayerRecord bare;
    EXPECT_THROW(bare.NetPower(), GameExit);
    EXPECT_THROW(bare.AdjustPower(0, 1), GameExit);
    EXPECT_THROW(bare.BalancePower(), GameExit);
}

}  // namespace
