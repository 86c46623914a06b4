// The base markets: restocking on fixture planets (illegal goods, class-level prices, small
// stocks), repricing, the drift and its resets, fluctuation and its clamps, the stored form and the
// player record's bound base.
#include <gtest/gtest.h>

#include "core/random.h"
#include "platform/bytes.h"
#include "player/baseprop.h"
#include "player/datatables.h"
#include "player/player.h"
#include "support/gamefix.h"

namespace {

// Two planets (0 legal, class "IN"; 1 trading illegal goods, class "AG") and 403 items: most of
// type "IN" priced 1000 with a maximum inventory of 800, item 5 of type "AG", item 7 with a
// maximum inventory of 5.
class Markets : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are global to the test program, so a copy is taken before the changes and put
        // back in TearDown.
        saved_ = data_tables();
        DataTables& t = data_tables();
        t.items.assign(kItemRecords, ItemRecord{});
        for (ItemRecord& i : t.items) {
            i.type = "IN";
            i.price = 1000;
            i.max_inventory = 800;
        }
        t.items[5].type = "AG";
        t.items[7].max_inventory = 5;
        // Only planets 0 and 1 have records, although the market table holds 81 bases. The binding
        // test relies on this gap.
        t.planets.assign(2, PlanetRecord{});
        t.planets[0].name = "ASHBY";
        t.planets[0].class_level = "IN";
        t.planets[0].tech_level = 2;
        t.planets[0].influence_level = 1;
        t.planets[0].security_level = 0;
        t.planets[1].name = "CORVIN";
        t.planets[1].class_level = "AG";
        t.planets[1].security_level = 3;
        // A fixed seed gives the same draws on each run, so a failure can be repeated.
        kvl::srand(99);
    }
    void TearDown() override {
        data_tables() = saved_;
        // The market table is global as well; clearing it keeps one test's Init from reaching the
        // next.
        base_properties_table().Clear();
    }
    static BaseProperties base(int planet, float factor = 100) {
        BaseProperties b;
        b.planet = planet;
        b.price_factor = factor;
        return b;
    }
    DataTables saved_;
};

TEST_F(Markets, RestockDrawsStocksAndClassLevelPricesAndKeepsIllegalGoodsOffALegalPlanet) {
    // Stocks are drawn at random, so the bounds are tried over several rounds.
    for (int round = 0; round < 20; ++round) {
        BaseProperties b = base(0);
        // 7777 marks the entries, so that one Restock leaves alone can be told from one it sets to
        // 0.
        b.inv.fill(7777);
        b.price.fill(7777);
        b.Restock();
        // Items 357 to 375 are the illegal goods. A legal planet has both their stock and their
        // price set to 0, not just skipped.
        for (int i = 357; i <= 375; ++i) {
            EXPECT_EQ(b.inv[static_cast<size_t>(i)], 0) << i;
            EXPECT_EQ(b.price[static_cast<size_t>(i)], 0) << i;
        }
        // At a factor of 100 the price starts at 1000 and moves by 100: down to 900 for the
        // planet's own class, up to 1100 for another.
        EXPECT_EQ(b.price[0], 900) << "an item of the planet's class costs less";
        EXPECT_EQ(b.price[5], 1100);
        EXPECT_LT(b.inv[0], 80 * 12) << "bound (800 / 10) x (tech 2 + 10)";
        // An item of another class may reach a quarter more: 960 x 5 / 4 = 1200.
        EXPECT_LE(b.inv[5], 80 * 12 * 5 / 4);
        // 5 / 10 is 0 in whole numbers, which would leave nothing to draw from. The bound of 2
        // gives a stock of 0 or 1.
        EXPECT_LE(b.inv[7], 1) << "a small maximum still gets a bound of 2";
        EXPECT_EQ(b.inv[402], 7777) << "item 402 and the spares are not drawn";
        EXPECT_EQ(b.service_flag <= 1, true);
        EXPECT_GE(b.service_countdown, 3600);
        EXPECT_LE(b.service_countdown, 3600 + 7200);
    }
    BaseProperties illegal = base(1);
    illegal.Restock();
    EXPECT_EQ(illegal.price[360], 1100) << "goods of another class than AG";
    // Item 7 has the small bound, where a plain draw could give 0. On this planet its class is
    // foreign, and the stock is raised to 1.
    EXPECT_GE(illegal.inv[7], 1) << "a stock of another class is at least 1";
}

TEST_F(Markets, RepriceUsesTheCurrentFactorAndLeavesStocks) {
    BaseProperties b = base(0, 150);
    b.inv.fill(33);
    b.Reprice();
    // 1000 x 150 / 100 = 1500, then 100 off for the planet's own class. Item 5 goes up by 100
    // instead.
    EXPECT_EQ(b.price[0], 1400);
    EXPECT_EQ(b.price[5], 1600);
    EXPECT_EQ(b.price[360], 0);
    // Unlike Restock, repricing clears only the price of illegal goods and leaves their stock.
    EXPECT_EQ(b.inv[360], 33);
    // Four billion fits the unsigned item price, but times 4.75 it is far beyond the signed 32-bit
    // price of the base.
    data_tables().items[9].price = 4000000000u;
    b.price_factor = 475;
    b.Reprice();
    EXPECT_EQ(b.price[9], INT32_MAX) << "a price beyond the field is held at its largest value";
}

TEST_F(Markets, DriftResetsAFactorOutsideItsBounds) {
    for (int round = 0; round < 50; ++round) {
        // 9.9 is just under the lower bound and 480 above the upper one. Each is redrawn in a band
        // near its own end, not returned to 100, and the high band reaches 525.
        BaseProperties low = base(0, 9.9f);
        low.Drift(1);
        EXPECT_GE(low.price_factor, 7.0f);
        EXPECT_LE(low.price_factor, 14.0f);
        BaseProperties high = base(0, 480);
        high.Drift(1);
        EXPECT_GE(high.price_factor, 475.0f);
        EXPECT_LE(high.price_factor, 525.0f);
        BaseProperties mid = base(0, 200);
        mid.service_countdown = 10;
        mid.Drift(1);
        // One unit of time may move the factor by at most 1/720; the extra 1e-4 allows for float
        // rounding.
        EXPECT_NEAR(mid.price_factor, 200.0f, 1.0f / 720 + 1e-4);
        EXPECT_EQ(mid.service_countdown, 9);
        // The elapsed time is greater than the 9 left on the countdown, so the period ends and a
        // new one of at least 3600 is drawn.
        mid.Drift(720);
        EXPECT_GE(mid.service_countdown, 3600) << "a new service period";
    }
}

TEST_F(Markets, FluctuationHoldsStocksBetween0And65535) {
    BaseProperties b = base(0);
    // A stock of 30 is small enough for some of the random falls to pass below 0.
    b.inv.fill(30);
    b.Fluctuate();
    for (int i = 357; i <= 375; ++i) EXPECT_EQ(b.inv[static_cast<size_t>(i)], 30) << "not on a legal planet";
    // Entries from 376 on do not fluctuate on any planet's terms here: they keep their 30.
    for (int i = 376; i < kBaseItemEntries; ++i) EXPECT_EQ(b.inv[static_cast<size_t>(i)], 30);
    int zeros = 0;
    for (int i = 0; i < 357; ++i) zeros += b.inv[static_cast<size_t>(i)] == 0;
    EXPECT_GT(zeros, 0) << "a fall below 0 leaves 0";
    BaseProperties full = base(1);
    // 65500 is 35 below the 16-bit limit. A rise without the clamp would wrap to a small number,
    // which the lower bound in the loop would catch.
    full.inv.fill(65500);
    full.Fluctuate();
    int held = 0;
    for (int i = 0; i <= 375; ++i) {
        EXPECT_GE(full.inv[static_cast<size_t>(i)], 65500 - 5000) << "never wrapped to a small stock: " << i;
        held += full.inv[static_cast<size_t>(i)] == 65535;
    }
    EXPECT_GT(held, 0);
}

TEST_F(Markets, TheTableInitialisesFromThePlanetsAndRoundTripsItsStoredForm) {
    BasePropertiesTable& t = base_properties_table();
    t.Init();
    EXPECT_TRUE(t.Initialised());
    EXPECT_EQ(t[0].planet, 0);
    // Init numbers the entries up to 80, even those without a planet record behind them.
    EXPECT_EQ(t[80].planet, 80);
    EXPECT_FLOAT_EQ(t[0].price_factor, 110.0f);
    EXPECT_FLOAT_EQ(t[1].price_factor, 100.0f);
    t[3].price_factor = 123.5f;
    t[3].inv[4] = 4321;
    t[3].price[404] = -9;
    plat::ByteWriter w;
    t.Write(w);
    ASSERT_EQ(w.size(), 81 * kBaseRecordSize);
    EXPECT_EQ(plat::le32(&w.data()[3 * kBaseRecordSize + 4]), 3u);
    // A record holds the factor at byte 0, the planet at 4 and the stocks from 8, two bytes each,
    // so item 4 is at 8 + 2 x 4 = 16.
    EXPECT_EQ(plat::le16(&w.data()[3 * kBaseRecordSize + 8 + 2 * 4]), 4321);
    const std::vector<uint8_t> image = w.data();
    // The table is changed after the image is taken, so the values checked below can only have
    // come from Read.
    t[3].inv[4] = 0;
    t[3].service_flag = 1;
    plat::ByteReader in(image);
    ASSERT_TRUE(t.Read(in));
    EXPECT_EQ(t[3].inv[4], 4321);
    EXPECT_EQ(t[3].price[404], -9);
    EXPECT_EQ(t[3].service_flag, 1) << "the service state is not stored";
    plat::ByteWriter again;
    t.Write(again);
    // Writing what was just read must give the same bytes, which also covers fields not checked
    // one by one.
    EXPECT_EQ(again.data(), image);
}

TEST_F(Markets, ADamagedStoredTableIsRefusedWhole) {
    BasePropertiesTable& t = base_properties_table();
    t.Init();
    plat::ByteWriter w;
    t.Write(w);
    const int32_t kept = t[0].inv[1];
    std::vector<uint8_t> bad_planet = w.data();
    // 81 is one above the highest planet number, 80, and sits in the middle of the table, after
    // forty good records.
    bad_planet[40 * kBaseRecordSize + 4] = 81;
    std::vector<uint8_t> short_image(w.data().begin(), w.data().end() - 1);
    std::vector<uint8_t> nan_factor = w.data();
    // With these two high bytes the little-endian float is a NaN, which a plain comparison with
    // limits can let through.
    nan_factor[2] = 0xc0, nan_factor[3] = 0x7f;
    for (auto& bytes : {bad_planet, short_image, nan_factor}) {
        std::vector<uint8_t> changed = bytes;
        // This change is valid in itself and comes early in the image. If Read stored records as
        // it went, it would show up in the table although the read fails later.
        changed[8 + 2] ^= 0x55;  // base 0, item 1's stock
        plat::ByteReader in(changed);
        std::string error;
        EXPECT_FALSE(t.Read(in, &error));
        EXPECT_NE(error.find("base "), std::string::npos);
        EXPECT_EQ(t[0].inv[1], kept);
        // The check without a table refuses it alike, for the same reason, at the same place.
        plat::ByteReader checked(changed);
        std::string why;
        EXPECT_FALSE(BasePropertiesTable::Check(checked, &why));
        EXPECT_EQ(why, error);
        // Both readers must stop at the same byte, so Check can stand in for Read when only the
        // answer is wanted.
        EXPECT_EQ(checked.pos(), in.pos());
        EXPECT_EQ(checked.ok(), in.ok());
    }
    plat::ByteReader whole(w.data()), checked(w.data());
    ASSERT_TRUE(t.Read(whole));
    EXPECT_TRUE(BasePropertiesTable::Check(checked));
    EXPECT_EQ(checked.pos(), whole.pos());
}

TEST_F(Markets, BindingRepricesTheBaseAndTradesGoThroughIt) {
    PlayerRecord p;
    EXPECT_EQ(p.BoundBasePlanet(), -1);
    // The plus sign turns each lambda into a plain function pointer, giving the three the one type
    // that the list needs. Each call must end the game while no base is bound.
    for (auto call : {+[](PlayerRecord& r) { r.GetBaseStock(1); }, +[](PlayerRecord& r) { r.GetBasePrice(1); },
                      +[](PlayerRecord& r) { r.AdjustBaseStock(1, 1); }}) {
        const GameExit e = testsupport::expect_game_exit([&] { call(p); });
        EXPECT_NE(e.message.find("baseProps != 0"), std::string::npos);
    }
    base_properties_table().Init();
    base_properties_table()[1].price_factor = 200.5f;
    p.BindBaseProperties(1);
    EXPECT_EQ(p.BoundBasePlanet(), 1);
    // The player's copy of the factor drops the fraction, but the price uses the full 200.5: 1000
    // x 2.005 + 100 = 2105.
    EXPECT_EQ(p.BasePriceFactor, 200);
    EXPECT_EQ(p.GetBasePrice(0), 2105);
    base_properties_table()[1].inv[3] = 10;
    EXPECT_EQ(p.GetBaseStock(3), 10);
    EXPECT_EQ(p.AdjustBaseStock(3, -4), 6);
    // The record works on the table's own entry and not on a copy, so a trade is seen there at
    // once.
    EXPECT_EQ(base_properties_table()[1].inv[3], 6);
    const GameExit e = testsupport::expect_game_exit([&] { p.AdjustBaseStock(3, -7); });
    EXPECT_NE(e.message.find("baseProps->inv[itm] >= 0"), std::string::npos);
    // 6 - 7 would be -1. The check comes before the store, so the refused trade leaves 6.
    EXPECT_EQ(p.GetBaseStock(3), 6);
    // 2 is inside the 81 entries but has no planet record in this fixture, and is refused like -1
    // and 81.
    for (int bad : {-1, 2, 81}) {
        const GameExit b = testsupport::expect_game_exit([&] { p.BindBaseProperties(bad); });
        EXPECT_NE(b.message.find("baseProps != 0"), std::string::npos) << bad;
    }
    // A refused bind leaves the earlier base bound.
    EXPECT_EQ(p.BoundBasePlanet(), 1);
}

}  // namespace
