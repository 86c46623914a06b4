// The trade computer's rules: buying, selling and recruiting in each trade context with their
// refusals, the contraband search, the categories offered, the capacity bars and the texts of
// the information page.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frontend/fe_background.h"
#include "frontend/fe_fixture.h"
#include "frontend/trade.h"
#include "player/assetmgr.h"
#include "player/compartment.h"
#include "player/datatables.h"
#include "player/player.h"
#include "player/setup_paths.h"
#include "support/support.h"

namespace {

// Table items start with displacement 2 and cargo_bay 0, so one unit of this item takes 2 from
// BayFree[0], the space the cases call bay 1.
constexpr int kGoods = 50;  // category 1, cargo bay 1, 2 units a piece
// Lies in the personnel range 396-399, so trade_buy treats it as recruiting and answers with its
// own set of messages.
constexpr int kMedics = 398;

// A commander aboard a carrier with two cargo bays, two shuttles, a ground vehicle and room for
// three medics (two aboard), bound to a base with 5 of everything at 100 credits.
class TradeRules : public ::testing::Test {
protected:
    // Fills the shared item table and the ship class once per test; the player and the base come
    // from fresh(), which the table-driven tests call again for each case.
    void SetUp() override {
        keep_gamer_ = gamer;
        saved_items_ = data_tables().items;
        // data_tables() is shared by the whole program, so the real items are copied first and put
        // back in TearDown. The blank table has kItemCount records, which keeps every item index
        // valid.
        data_tables().items.assign(kItemCount, ItemRecord{});
        for (int i = 0; i < kItemCount; ++i) {
            ItemRecord& r = data_tables().items[static_cast<size_t>(i)];
            r.name = "ITEM " + std::to_string(i);
            r.displacement = 2;
            r.cargo_bay = i >= 386 ? 4 : 0;
            // Differs from the base's price of 100 on purpose of the checks: a trade that charged
            // the table price would move Finances by 10 and fail.
            r.price = 10;
        }
        carrier_.cargo_bay = {2, 6000};
        carrier_.weapon_bay = {1, 900};
        // Both entries point to one class object. What differs between the two shuttles, such as
        // cargo and status, lives in the player record's Shuttles array.
        carrier_.shuttles = {&shuttle_, &shuttle_};
        carrier_.other_craft = {&rover_};
        // With two medics aboard, this leaves exactly one vacancy.
        carrier_.crew[kCrewMedic].capacity = 3;
        fresh();
    }
    void TearDown() override {
        // The global must stop pointing at record_ before the fixture, and the record with it, is
        // destroyed.
        gamer = keep_gamer_;
        data_tables().items = saved_items_;
    }
    // A new player record in the fixture's state.
    void fresh() {
        // The assignment below destroys the previous record, so the global pointer is cleared
        // first and set again only once the new record exists.
        gamer = nullptr;
        record_ = std::make_unique<PlayerRecord>();
        PlayerRecord& p = *record_;
        gamer = &p;
        // The record only points at carrier_ and base_, which belong to the fixture. Changes a
        // test makes to base_ are therefore seen at once by the trade functions.
        p.AssetClassCache = &carrier_;
        p.BayFree = {3000, 3000, 900, 0};
        p.CargoHoldFree = 1500;
        // Index 0 is a real craft (the contraband fixture loads vehicle 0), so an empty shuttle
        // needs the explicit marker.
        for (auto& s : p.Shuttles) s.LoadedDrone = s.LoadedVehicle = kNoCraftLoaded;
        base_ = BaseProperties{};
        base_.inv.fill(5);
        base_.price.fill(100);
        p.BaseProps = &base_;
        p.Compartments = std::make_unique<CompartmentList>();
        // Rooms 0 to 108 are in place before the crew is created, as crew members are given
        // compartment ids. The list receives raw pointers, and nothing here deletes them.
        for (int id = 0; id <= 108; ++id) {
            auto* room = new Compartment;
            room->Init(id, 60, 0, "R" + std::to_string(id), -1, nullptr, nullptr);
            p.Compartments->Append(room);
        }
        p.CreateCrew();
        // Slots 57-76 are the medics. Emptying them all and then filling 57 and 58 gives exactly
        // two aboard, whatever CreateCrew put there.
        for (int i = 57; i <= 76; ++i) p.GetCrewMember(i)->Vacate();
        p.GetCrewMember(57)->Init(57);
        p.GetCrewMember(58)->Init(58);
    }
    // Counts over the whole medic range rather than the first three slots, so a recruit placed in
    // an unexpected slot would still show up.
    int present_medics() const {
        int n = 0;
        for (int i = 57; i <= 76; ++i) n += record_->GetCrewMember(i)->IsPresent() ? 1 : 0;
        return n;
    }

    std::unique_ptr<PlayerRecord> record_;
    // Fetch the reference anew after fresh(): one kept from before refers to a destroyed record.
    PlayerRecord& player() { return *record_; }
    PlayerRecord* keep_gamer_ = nullptr;
    AssetClass carrier_, shuttle_, rover_;
    BaseProperties base_;
    std::vector<ItemRecord> saved_items_;
};

// Each case makes one purchase and compares the message, the stock in that context, the funds and
// the base's stock. A refusal must leave all of these as they were.
TEST_F(TradeRules, BuyingOneUnitByContextAndState) {
    struct Case {
        const char* what;
        // As the cases use it: 0 is the ship, 1 a flight craft, 2 a shuttle, 3 a ground vehicle
        // and 4 the transporter hold.
        int kind;
        int64_t funds;
        int bay_free;       // the ship's cargo bay 1
        int shuttle_cargo;  // units of item 0 already in shuttle 1 (2 apiece)
        int base_stock;
        std::string message;
    };
    // The shuttle limits follow from 2 units a piece: 999 pieces fill 1998 of 2000 and leave room
    // for exactly one more, while 1000 fill it. The "funds first" case fails on money, space and
    // stock together, which fixes that the money is tested before the other two.
    const Case cases[] = {
        {"ship, funds exactly the price", 0, 100, 3000, 0, 5, ""},
        {"ship, a credit short", 0, 99, 3000, 0, 5, "Insufficient funds for purchase"},
        {"ship, bay holds only 1 unit of space", 0, 1000, 1, 0, 5, "Insufficient cargo space for purchase"},
        {"ship, the base has none", 0, 1000, 3000, 0, 0, "Insufficient inventory for purchase"},
        {"shuttle, room for exactly one", 2, 100, 3000, 999, 5, ""},
        {"shuttle, full", 2, 1000, 3000, 1000, 5, "Insufficient cargo space for purchase"},
        {"shuttle, the base has none", 2, 1000, 3000, 0, 0, "Insufficient inventory for purchase"},
        {"shuttle, funds first", 2, 10, 3000, 1000, 0, "Insufficient funds for purchase"},
        {"flight craft", 1, 1000, 3000, 0, 5, "Insufficient cargo space for purchase"},
        {"ground vehicle", 3, 1000, 3000, 0, 5, "Insufficient cargo space for purchase"},
        {"transporter hold", 4, 1000, 3000, 0, 5, "Insufficient cargo space for purchase"},
    };
    for (const Case& c : cases) {
        // A purchase changes the player and the base, so each case starts from a new record.
        fresh();
        player().Finances = c.funds;
        player().BayFree[0] = static_cast<int16_t>(c.bay_free);
        // Shuttle 1 is the craft that index 1 in the context below selects; in the other contexts
        // this load plays no part.
        player().Shuttles[1].Cargo[0] = static_cast<int16_t>(c.shuttle_cargo);
        base_.inv[kGoods] = static_cast<uint16_t>(c.base_stock);
        const TradeContext context{c.kind, 1};
        // Read before the trade so that the later check measures the change, not an absolute
        // count.
        const int before = trade_current_stock(player(), context, kGoods);
        EXPECT_EQ(trade_buy(player(), context, kGoods), c.message) << c.what;
        // An empty message means the trade went through, so the expected text also decides whether
        // the amounts below should move.
        const bool done = c.message.empty();
        EXPECT_EQ(trade_current_stock(player(), context, kGoods), before + (done ? 1 : 0)) << c.what;
        EXPECT_EQ(player().Finances, c.funds - (done ? 100 : 0)) << c.what;
        EXPECT_EQ(base_.inv[kGoods], c.base_stock - (done ? 1 : 0)) << c.what;
        // The ship's bay is compared only for purchases into the ship. For the first case that is
        // 3000 - 2 = 2998.
        if (c.kind == 0) {
            EXPECT_EQ(player().BayFree[0], c.bay_free - (done ? 2 : 0)) << c.what << ": the bay space";
        }
    }
}

// Selling mirrors buying: one unit leaves the context, the base gains one and pays the same 100 it
// charges. Vehicles and the transporter hold report their load but refuse to sell it.
TEST_F(TradeRules, SellingOneUnitByContext) {
    struct Case {
        const char* what;
        int kind;
        int held;
        std::string message;
    };
    const Case cases[] = {
        {"ship", 0, 2, ""},
        {"ship, nothing held", 0, 0, "Insufficient inventory for sale"},
        {"shuttle", 2, 1, ""},
        {"shuttle, nothing held", 2, 0, "Insufficient inventory for sale"},
        {"ground vehicle, even with a load", 3, 3, "Insufficient inventory for sale"},
        {"transporter hold, even with a load", 4, 3, "Insufficient inventory for sale"},
    };
    for (const Case& c : cases) {
        fresh();
        // A small odd starting sum shows that the price is added to the funds: 7 becomes 107, not
        // 100.
        player().Finances = 7;
        // The goods go only into the place the context names and the others get zero, so a lookup
        // in the wrong place would give 0 instead of the held count.
        player().Stock[kGoods] = static_cast<uint16_t>(c.kind == 0 ? c.held : 0);
        player().Shuttles[1].Cargo[kGoods] = static_cast<int16_t>(c.kind == 2 ? c.held : 0);
        player().GroundVehicles[1].Load[kGoods] = static_cast<int16_t>(c.kind == 3 ? c.held : 0);
        player().CargoHold[kGoods] = static_cast<int16_t>(c.kind == 4 ? c.held : 0);
        const TradeContext context{c.kind, 1};
        // Checked before the sale, which proves that the refusals for kinds 3 and 4 happen
        // although the load of 3 is visible.
        EXPECT_EQ(trade_current_stock(player(), context, kGoods), c.held) << c.what;
        EXPECT_EQ(trade_sell(player(), context, kGoods), c.message) << c.what;
        const bool done = c.message.empty();
        EXPECT_EQ(trade_current_stock(player(), context, kGoods), c.held - (done ? 1 : 0)) << c.what;
        EXPECT_EQ(player().Finances, 7 + (done ? 100 : 0)) << c.what;
        EXPECT_EQ(base_.inv[kGoods], 5 + (done ? 1 : 0)) << c.what;
    }
}

// Recruiting uses the same trade_buy call as goods, but the limit is the class's crew capacity
// instead of bay space. The fee is the base's price of 100.
TEST_F(TradeRules, RecruitingFillsAVacancyAndPutsTheNewMemberOffDutyInQuarters) {
    struct Case {
        const char* what;
        int64_t funds;
        int present;  // medics aboard of the class's three
        int base_stock;
        std::string message;
    };
    const Case cases[] = {
        {"funds exactly the fee", 100, 2, 5, ""},
        {"a credit short", 99, 2, 5, "Insufficient funds to recruit"},
        {"no vacancy", 1000, 3, 5, "No vacancies at that position"},
        {"nobody to hire", 1000, 2, 0, "No recruits for that position"},
    };
    for (const Case& c : cases) {
        fresh();
        // Medic 59 takes the third and last place beside 57 and 58.
        if (c.present == 3) player().GetCrewMember(59)->Init(59);
        player().Finances = c.funds;
        base_.inv[kMedics] = static_cast<uint16_t>(c.base_stock);
        // Context {0, -1} is the ship itself, with no craft index.
        EXPECT_EQ(trade_buy(player(), {0, -1}, kMedics), c.message) << c.what;
        const bool done = c.message.empty();
        EXPECT_EQ(present_medics(), c.present + (done ? 1 : 0)) << c.what;
        EXPECT_EQ(player().Finances, c.funds - (done ? 100 : 0)) << c.what;
        EXPECT_EQ(base_.inv[kMedics], c.base_stock - (done ? 1 : 0)) << c.what;
        if (done) {
            // Covers the two medics who were already aboard as well as slot 59, the one the
            // recruit is expected to take.
            for (int i = 57; i <= 59; ++i) {
                const CrewMember* m = player().GetCrewMember(i);
                EXPECT_NE(m->GetCompartmentId(), -1) << c.what << ": medic " << i << " has a task";
                EXPECT_EQ(m->GetDuty(), 32767) << c.what << ": medic " << i;
            }
        }
    }
    // Uses the record left by the last case, which still has two medics aboard, so the refusal is
    // not for lack of anyone to dismiss.
    EXPECT_EQ(trade_sell(player(), {0, -1}, kMedics), "Personnel can only be recruited");
}

// Spreads items from 357-375 over the ship, two shuttles and two vehicles, some within reach of a
// search and some not. The setup paths lead into a temporary directory, where the tests read the
// player log back to count entries.
class TradeContraband : public TradeRules {
protected:
    void SetUp() override {
        TradeRules::SetUp();
        // The escapes after "home=." are one backslash and then a newline. The home is relative,
        // so it depends on cwd_ having already moved into the temporary directory.
        testsupport::write_file(dir_ / "KVLSETUP.INI", std::string("[setup]\nhome=.\\\ncdrom=D\n"));
        // Puts a file under save/ so that the folder is there when the log is written.
        testsupport::write_file(dir_ / "save/keep", std::string());
        // A fatal failure here makes gtest skip the test body, though TearDown still runs.
        ASSERT_EQ(setup_paths_load(), 0);
        player().Race = 1;
        player().Caste = 2;
        player().Experience = 250;
        player().Stock[360] = 4;
        player().Stock[361] = 2;
        player().Stock[kGoods] = 3;
        player().Shuttles[0].Status = 6;
        player().Shuttles[0].Cargo[370] = 1;
        // Puts vehicle 0 inside shuttle 0, which is how a search of that shuttle reaches the
        // vehicle's load.
        player().Shuttles[0].LoadedVehicle = 0;
        player().Shuttles[1].Status = 10;  // deployed: out of reach
        player().Shuttles[1].Cargo[360] = 5;
        player().GroundVehicles[0].Status = 6;
        player().GroundVehicles[0].Load[365] = 3;
        player().GroundVehicles[1].Load[365] = 7;  // beyond the class's one vehicle
    }
    void TearDown() override {
        setup_paths_free();
        TradeRules::TearDown();
    }
    // Returns 0 unless the full sentence occurs. From the first hit on, each further VIOLATION
    // counts, with the search resuming one character past the last hit.
    int violations_logged() const {
        const std::string log = testsupport::read_file(dir_ / "save/player.log");
        int n = 0;
        for (size_t at = log.find("VIOLATION : ILLEGAL ITEMS DETECTED IN CARGO BAY"); at != std::string::npos;
             at = log.find("VIOLATION", at + 1))
            ++n;
        return n;
    }
    testsupport::TempDir dir_;
    // Must stay declared after dir_: its initialiser reads dir_.path(), and in reverse destruction
    // it goes while dir_ still exists.
    testsupport::ScopedCwd cwd_{dir_.path()};
};

TEST_F(TradeContraband, AtALegalPlanetEverythingAboardIsTakenForOneViolation) {
    // The result counts kinds of item per place, not units: Stock[360], Stock[361], shuttle 0's
    // 370 and vehicle 0's 365 make 4, although 10 units are taken.
    EXPECT_EQ(trade_contraband_check(player(), {0, -1}, 0), 4) << "two ship items, a shuttle and a vehicle";
    EXPECT_EQ(player().Stock[360], 0);
    EXPECT_EQ(player().Stock[361], 0);
    EXPECT_EQ(player().Stock[kGoods], 3) << "goods stay";
    EXPECT_EQ(player().Shuttles[0].Cargo[370], 0);
    EXPECT_EQ(player().GroundVehicles[0].Load[365], 0);
    EXPECT_EQ(player().Shuttles[1].Cargo[360], 5) << "a deployed shuttle is not searched";
    EXPECT_EQ(player().GroundVehicles[1].Load[365], 7) << "a vehicle the class lacks is not searched";
    // One search adds one violation and one log entry however much it finds, and costs 100
    // experience (250 to 150).
    EXPECT_EQ(player().Violations, 1);
    EXPECT_EQ(player().Experience, 150);
    EXPECT_EQ(violations_logged(), 1);
    // Only the ship's own 4 + 2 units give space back to its bay, 2 apiece; the shuttle's and the
    // vehicle's loads were not stored there.
    EXPECT_EQ(player().BayFree[0], 3000 + 6 * 2) << "the bay space comes back";

    // Repeated on the same record: a search that finds nothing must not count or log another
    // violation.
    EXPECT_EQ(trade_contraband_check(player(), {0, -1}, 0), 0) << "nothing is left to find";
    EXPECT_EQ(player().Violations, 1);
    EXPECT_EQ(violations_logged(), 1);
}

TEST_F(TradeContraband, AnIllegalPlanetSearchesNothing) {
    // Both levels run on the same untouched record; only level 0 starts a search in these tests.
    for (int level : {1, 2}) EXPECT_EQ(trade_contraband_check(player(), {0, -1}, level), 0);
    EXPECT_EQ(player().Stock[360], 4);
    EXPECT_EQ(player().Shuttles[0].Cargo[370], 1);
    EXPECT_EQ(player().Violations, 0);
    EXPECT_EQ(violations_logged(), 0);
}

TEST_F(TradeContraband, InAShuttleItsHoldAndItsVehicleAreSearched) {
    // Finds 370 in the shuttle's hold and 365 in the vehicle loaded in it, hence 2.
    EXPECT_EQ(trade_contraband_check(player(), {2, 0}, 0), 2);
    EXPECT_EQ(player().Shuttles[0].Cargo[370], 0);
    EXPECT_EQ(player().GroundVehicles[0].Load[365], 0);
    EXPECT_EQ(player().Stock[360], 4) << "the ship is not searched";
    EXPECT_EQ(player().Violations, 1);
    EXPECT_EQ(violations_logged(), 1);
    // Other castes and races are searched alike, with no violation counted.
    player().Shuttles[0].Cargo[371] = 2;
    player().Caste = 13;
    // The earlier finds are gone, so only the new item 371 counts, once for its 2 units. The log
    // gains an entry while Violations stays at 1.
    EXPECT_EQ(trade_contraband_check(player(), {2, 0}, 0), 1);
    EXPECT_EQ(player().Violations, 1);
    EXPECT_EQ(violations_logged(), 2);
}

// In these cases category 5 appears only for castes 1 and 13, and category 7 only aboard the ship
// (kind 0) with career 0. Only caste 13 opens at category 0; the others open at 2.
TEST(TradeCategories, OfferedByCasteCareerAndVehicle) {
    struct Case {
        int caste, career, kind;
        std::vector<int> offered;
        int first;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 1, 2, 3, 4, 7}, 2},     {2, 0, 0, {0, 1, 2, 3, 4, 7}, 2}, {6, 0, 0, {0, 1, 2, 3, 4, 7}, 2},
        {1, 0, 0, {0, 1, 2, 3, 4, 5, 7}, 2},  {13, 0, 0, {0, 1, 2, 3, 4, 5, 7}, 0},
        {13, 0, 2, {0, 1, 2, 3, 4, 5}, 0},    {0, 0, 3, {0, 1, 2, 3, 4}, 2},
        {13, 6, 0, {0, 1, 2, 3, 4, 5}, 0},    {0, 1, 0, {0, 1, 2, 3, 4}, 2},
    };
    for (const Case& c : cases) {
        // Caste and career are the only fields set; no ship class or base is bound for these
        // lookups.
        PlayerRecord p;
        p.Caste = static_cast<uint16_t>(c.caste);
        p.Career = static_cast<uint16_t>(c.career);
        EXPECT_EQ(trade_categories(p, c.kind), c.offered) << "caste " << c.caste << " career " << c.career << " kind " << c.kind;
        EXPECT_EQ(trade_first_category(p), c.first) << "caste " << c.caste;
    }
    // Ranges include both ends: 357-375 is followed directly by 376-385. An unknown category gives
    // 0 to -1, so a loop from first to last does not run at all.
    EXPECT_EQ(trade_category_range(0), std::make_pair(0, 41));
    EXPECT_EQ(trade_category_range(5), std::make_pair(357, 375));
    EXPECT_EQ(trade_category_range(6), std::make_pair(376, 385));
    EXPECT_EQ(trade_category_range(kTradePersonnel), std::make_pair(396, 399));
    EXPECT_EQ(trade_category_range(8), std::make_pair(0, -1));
}

TEST_F(TradeRules, CapacityBarsByTradeContext) {
    // Free space, not used space. Percent is the used share: 6000 free of 7500 gives 1500 / 7500 =
    // 20, and 25 free of 250 gives 90.
    player().BayFree = {6000, 7500, 25, 0};
    player().Shuttles[1].Cargo[0] = 300;  // 600 units
    player().Shuttles[1].LoadedVehicle = 0;
    player().GroundVehicles[1].Load[0] = 50;
    player().CargoHoldFree = 1200;
    // A plain copy of a bar that stores the result of percent() as a value, so it can be listed
    // beside the expected fields.
    struct Bar {
        std::string caption;
        int row, column, capacity, free, percent;
    };
    // Asks for index 1 in every context, which is why the loads above go into shuttle 1 and
    // vehicle 1.
    auto bars = [&](int kind) {
        std::vector<Bar> out;
        for (const TradeBar& b : trade_capacity_bars(player(), {kind, 1}))
            out.push_back({b.caption, b.row, b.column, b.capacity, b.free, b.percent()});
        return out;
    };
    const std::vector<Bar> ship = bars(0);
    // Fatal on a wrong size, because the loop below indexes four bars.
    ASSERT_EQ(ship.size(), 4u);
    const Bar ship_expected[4] = {{"CARGO BAY 1:", 350, 35, 7500, 6000, 20},
                                  {"CARGO BAY 2:", 350, 175, 7500, 7500, 0},
                                  {"WEAPON BAY 1:", 375, 35, 250, 25, 90},
                                  {"WEAPON BAY 2:", 375, 175, 250, 0, 100}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ship[i].caption, ship_expected[i].caption);
        EXPECT_EQ(ship[i].row, ship_expected[i].row) << i;
        EXPECT_EQ(ship[i].column, ship_expected[i].column) << i;
        EXPECT_EQ(ship[i].capacity, ship_expected[i].capacity) << i;
        EXPECT_EQ(ship[i].free, ship_expected[i].free) << i;
        EXPECT_EQ(ship[i].percent, ship_expected[i].percent) << i;
    }
    const std::vector<Bar> shuttle = bars(2);
    ASSERT_EQ(shuttle.size(), 2u);
    EXPECT_EQ(shuttle[0].caption, "Cargo Bay");
    EXPECT_EQ(shuttle[0].free, 2000 - 600 - 2) << "the cargo and the loaded vehicle";
    EXPECT_EQ(shuttle[1].caption, "Personnel");
    EXPECT_EQ(shuttle[1].capacity, 20);
    EXPECT_EQ(shuttle[1].free, 20);
    const std::vector<Bar> vehicle = bars(3);
    ASSERT_EQ(vehicle.size(), 1u);
    EXPECT_EQ(vehicle[0].column, 105);
    EXPECT_EQ(vehicle[0].capacity, 500);
    // 50 pieces at 2 units take 100 of the 500, which also gives the 20 percent.
    EXPECT_EQ(vehicle[0].free, 400);
    EXPECT_EQ(vehicle[0].percent, 20);
    const std::vector<Bar> hold = bars(4);
    ASSERT_EQ(hold.size(), 1u);
    EXPECT_EQ(hold[0].capacity, 1500);
    // Taken from CargoHoldFree directly: 1200 free means 300 of the 1500 are in use.
    EXPECT_EQ(hold[0].free, 1200);
    EXPECT_TRUE(bars(1).empty()) << "a flight craft has no bar";
}

TEST(TradeInformation, TextsByLetterAndLevel) {
    struct Case {
        char letter;
        const char *type, *weather, *temperature;
    };
    // The same letter goes to all three functions, and each knows only its own set: M is both
    // Mineral and Moderate, C both Calm and Cold. Matching is case-sensitive, so 'b' is unknown.
    const Case cases[] = {{'B', "Biological", "Unknown", "Unknown"}, {'G', "Gas", "Unknown", "Unknown"},
                          {'M', "Mineral", "Moderate", "Unknown"},   {'W', "Water", "Unknown", "Unknown"},
                          {'C', "Unknown", "Calm", "Cold"},          {'V', "Unknown", "Violent", "Unknown"},
                          {'H', "Unknown", "Unknown", "Hot"},        {'T', "Unknown", "Unknown", "Temperate"},
                          {'b', "Unknown", "Unknown", "Unknown"},    {'\0', "Unknown", "Unknown", "Unknown"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(planet_type_text(c.letter), c.type) << c.letter;
        EXPECT_STREQ(planet_weather_text(c.letter), c.weather) << c.letter;
        EXPECT_STREQ(planet_temperature_text(c.letter), c.temperature) << c.letter;
    }
    EXPECT_STREQ(security_level_text(0), "Legal");
    EXPECT_STREQ(security_level_text(1), "Illegal");
    EXPECT_STREQ(security_level_text(2), "");
}

TEST(TradeInformation, ThePlanetPageEndsWithoutABase) {
    PlanetRecord p;
    p.name = "MIRE";
    p.type = 'G';
    p.weather = 'V';
    p.temp = 'C';
    p.satellites = 1;
    p.lifeforms = 2;
    p.minerals = 30;
    // "-" stands for no station or base. The tech, class and security values are set from the
    // start, yet they must stay off the page until a base is named.
    p.station = "-";
    p.starbase = "-";
    p.tech_level = 9;
    p.class_level = "HT";
    p.security_level = 0;
    StarRecord s;
    s.name = "HELIOS MINOR";
    s.planets = 3;
    // Joins caption and value so that whole pages compare as text; the positions are checked
    // separately.
    auto texts = [](const std::vector<TradeInfoLine>& lines) {
        std::vector<std::string> out;
        for (const TradeInfoLine& l : lines) out.push_back(l.caption + l.value);
        return out;
    };
    // Gives 14 lines: 0-6 for the star and 7-13 for the planet.
    const std::vector<TradeInfoLine> bare = trade_info_lines(&p, &s, 115);
    const std::vector<std::string> star_texts = {"System:HELIOS MINOR", "Species:", "Alliance:", "Location:",
                                                 "Planets:3", "Starstations:0", "Starbases:0"};
    const std::vector<std::string> planet_texts = {"Planet:MIRE", "Type:Gas", "Weather:Violent", "Temperature:Cold",
                                                   "Satellites:1", "Lifeforms:2%", "Minerals:30%"};
    std::vector<std::string> expected = star_texts;
    expected.insert(expected.end(), planet_texts.begin(), planet_texts.end());
    EXPECT_EQ(texts(bare), expected);
    EXPECT_EQ(bare[0].row, 90);
    EXPECT_EQ(bare[0].caption_column, 340);
    EXPECT_EQ(bare[0].value_column, 610);
    EXPECT_EQ(bare[7].row, 90);
    // The planet block starts again at row 90 in its own columns and steps 20 a line, so its
    // seventh line is at 90 + 6 * 20 = 210.
    EXPECT_EQ(bare[13].row, 210);
    EXPECT_EQ(bare[13].caption_column, 30);
    EXPECT_EQ(bare[13].value_column, 310);

    p.starbase = "MIRE KEEP";
    p.security_level = 2;
    // Naming the base appends five lines and leaves the earlier ones alone. Inflation is the last
    // argument less 100: 115 shows 15%, and 90 below shows -10%.
    expected.insert(expected.end(), {"S/Base:MIRE KEEP", "Tech Level:9", "Class Level:HT", "Infl. Level:15%", "Sec. Level:"});
    EXPECT_EQ(texts(trade_info_lines(&p, &s, 115)), expected);
    p.security_level = 1;
    EXPECT_EQ(texts(trade_info_lines(&p, &s, 90)).back(), "Sec. Level:Illegal");
    // The inflation line is the last but one, just before the security level.
    EXPECT_EQ(texts(trade_info_lines(&p, &s, 90))[expected.size() - 2], "Infl. Level:-10%");
}

}  // namespace

// ---- Runs of the screen ----
namespace {

// Runs the whole trade screen on scripted mouse input. A test queues its clicks first and then
// calls TradeScreen(), which works through them before it returns.
class TradeRun : public fetest::ScreenRun<fetest::PlayerFrontEndTest> {
protected:
    void SetUp() override {
        ScreenRun::SetUp();
        // Drops the library made by the base fixture; the one built below holds the logistix files
        // plus the bitmaps and font of the trade screen.
        library_.reset();
        auto files = fetest::logistix_files();
        for (const char* n : {"tra-trad.bmp", "tra-info.bmp"}) files.emplace_back(n, testsupport::solid_bmp(640, 480, 0));
        files.emplace_back("iibox.bmp", testsupport::solid_bmp(300, 190, 0x281014));
        files.emplace_back("crystl14.fgf", testsupport::test_font_bytes());
        // Makes six button images, tcbut00 to tcbut21: three buttons in two shades, the second
        // brighter.
        for (int k = 0; k < 3; ++k)
            for (int s = 0; s < 2; ++s)
                files.emplace_back("tcbut" + std::to_string(k) + std::to_string(s) + ".bmp",
                                   testsupport::solid_bmp(44, 14, s ? 0x284868 : 0x202428));
        library_ = std::make_unique<testsupport::FolderLibrary>(files);
        // Must follow the replacement above, since the handle belongs to the new library.
        frontend_library_set(library_->handle());
        saved_items_ = data_tables().items;
        data_tables().items.assign(kItemCount, ItemRecord{});
        for (ItemRecord& r : data_tables().items) {
            r.name = "GOODS";
            r.displacement = 2;
        }
        carrier_.cargo_bay = {2, 6000};
        carrier_.weapon_bay = {1, 900};
        player_.AssetClassCache = &carrier_;
        player_.Race = 1;  // TERRAN, caste EARTHCOM: the page opens at category 2 (items 83-94)
        player_.Finances = 1000;
        base_.inv.fill(5);
        base_.price.fill(100);
        player_.BaseProps = &base_;
        planet_.name = "VANTA";
        // Level 1 is an illegal planet, so no contraband search disturbs the ordinary runs; the
        // contraband test sets 0.
        planet_.security_level = 1;
        keep_planet_ = CurrentPlanet;
        CurrentPlanet = &planet_;
        ActiveScreen = kFeTrade;
        // Craft 0 and index -1 match the context {0, -1} for the ship itself.
        Current_Craft = 0;
        Current_Index = -1;
    }
    void TearDown() override {
        // CurrentPlanet points at a member of this fixture, so the global is restored before the
        // fixture goes.
        CurrentPlanet = keep_planet_;
        data_tables().items = saved_items_;
        ScreenRun::TearDown();
    }
    AssetClass carrier_;
    BaseProperties base_;
    PlanetRecord planet_;
    const PlanetRecord* keep_planet_ = nullptr;
    std::vector<ItemRecord> saved_items_;
};

TEST_F(TradeRun, BuyAndSellButtonsTradeTheRowsItem) {
    click(110 + 15 * 1 + 6, 430);  // buy item 84
    click(110 + 15 * 1 + 6, 430);  // and another
    click(110 + 15 * 1 + 6, 480);  // sell one back
    click(440, 180);               // the information page
    click(440, 90);                // and the trade page again
    EXPECT_EQ(TradeScreen(), 20);
    // Two bought and one sold: stock 1, base 5 - 2 + 1 = 4, funds 1000 - 200 + 100 = 900.
    EXPECT_EQ(player_.Stock[84], 1);
    EXPECT_EQ(base_.inv[84], 4);
    EXPECT_EQ(player_.Finances, 900);
    EXPECT_EQ(ReturnScreen, kFeTrade);
    EXPECT_EQ(hotspot_count(1), 0) << "the layers are cleared on leaving";
}

// A click on BUY held 0.15 s buys one unit; held a second, the button repeats after its first
// wait: the press and three repeats.
TEST_F(TradeRun, AShortClickBuysOneAndAHeldBuyRepeats) {
    // With the usual 5 in stock a sixth purchase would be refused, and one repeat too many would
    // go unnoticed.
    base_.inv[84] = 20;
    const int row = 110 + 15 * 1 + 6, column = 430;
    // Hovers for 3 passes, holds for the given number, then stays released for 60 (0.6 s), which
    // keeps the two presses apart.
    auto press = [&](int passes) {  // a pass sleeps 10 ms
        mouse(row, column, 0, 3);
        mouse(row, column, 1, passes);
        mouse(row, column, 0, 60);
    };
    press(15);
    press(100);
    EXPECT_EQ(TradeScreen(), 20);
    EXPECT_EQ(player_.Stock[84], 1 + 4);
    EXPECT_EQ(player_.Finances, 1000 - 5 * 100);
}

TEST_F(TradeRun, ContrabandAtALegalPlanetIsTakenBehindTheViolationBox) {
    planet_.security_level = 0;
    player_.Stock[360] = 2;
    // The box (300 x 190) centred on row 220, column 320; its button at (top + 150, left + 180).
    click(125 + 150 + 10, 170 + 180 + 20);
    EXPECT_EQ(TradeScreen(), 20);
    EXPECT_EQ(player_.Stock[360], 0);
    EXPECT_EQ(player_.Violations, 1);
}

TEST_F(TradeRun, WithoutABoundMarketTheCurrentPlanetsBaseIsBound) {
    player_.BaseProps = nullptr;
    // Only grows the table, and does so before the address of its first entry is taken, because a
    // resize can move the entries.
    data_tables().planets.resize(std::max<size_t>(data_tables().planets.size(), 1));
    // Points into the table rather than at planet_, so that the bound planet has an index, 0, to
    // report.
    CurrentPlanet = &data_tables().planets[0];
    EXPECT_EQ(TradeScreen(), 20);
    EXPECT_EQ(player_.BoundBasePlanet(), 0);
}

}  // namespace
