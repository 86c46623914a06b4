// The logistics decks and craft page and its repair panel: item states by category and craft
// status, the system list's filtering and paging, the item strip, the engineer lines, the repair,
// replace and variant tests, the own-base test, the repair bought from a base, and a run of the
// page from the tab to a repair order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fe_fixture.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/frontend.h"
#include "frontend/logistix.h"
#include "frontend/lx_decks.h"
#include "player/assetmgr.h"
#include "player/baseprop.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/pl_log.h"
#include "core/frame_clock.h"
#include "core/game_time.h"

namespace {

using fetest::PlayerFrontEndTest;

// Fills one system row: values[0] holds the number of components, values[1] onwards their item
// numbers, and values[21] the hours of a full repair. The first component is the system's unit and
// the rest are its parts, so {80, 61, 42} with 10 hours gives 3, 80, 61, 42 and a 10 in slot 21. A
// list of more than 20 components would run into the hours.
SystemIndexRow row_of(std::vector<int16_t> components, int hours) {
    SystemIndexRow r;
    r.values[0] = static_cast<int16_t>(components.size());
    for (size_t i = 0; i < components.size(); ++i) r.values[i + 1] = components[i];
    r.values[21] = static_cast<int16_t>(hours);
    return r;
}

// The logistics pictures with the decks page's own: the overlay, the category strip, the deck
// pictures and the repair panel's buttons.
std::vector<std::pair<std::string, std::vector<uint8_t>>> decks_files() {
    using testsupport::solid_bmp;
    auto files = fetest::logistix_files();
    files.emplace_back("lx-cra.bmp", solid_bmp(640, 480, 0));
    files.emplace_back("lx-but.bmp", solid_bmp(264, 40, 0x1C3048));
    for (int d = 1; d <= 4; ++d) files.emplace_back("lx-deck" + std::to_string(d) + ".bmp", solid_bmp(64, 40, 0x182430));
    // Names run from lxcbut00.bmp to lxcbut41.bmp, the button first and then unlit or lit. The 18
    // rows given here are the button height from which the panel tests below work out their text
    // and arrow positions.
    for (int b = 0; b < 5; ++b)
        for (int lit = 0; lit < 2; ++lit)
            files.emplace_back("lxcbut" + std::to_string(b) + std::to_string(lit) + ".bmp",
                               solid_bmp(255, 18, lit ? 0x2C5078 : 0x202428));
    return files;
}

// The player aboard a carrier with `fighters` fighters, a shuttle and a ground vehicle; every
// own-ship system fresh; system rows: 0 (999, 61), 5 (80, 61, 42, 10 hours), 51 (a reactor
// variant, 61), 64 (a shield variant).
class Decks : public PlayerFrontEndTest {
protected:
    // Runs the shared setup first, then puts a library with the decks pictures in place of the one
    // it made and hands the new handle to the front end. The item and system tables are global, so
    // they are copied before being overwritten and TearDown puts the copies back.
    void SetUp() override {
        PlayerFrontEndTest::SetUp();
        library_.reset();
        library_ = std::make_unique<testsupport::FolderLibrary>(decks_files());
        frontend_library_set(library_->handle());
        saved_items_ = data_tables().items;
        saved_systems_ = data_tables().systems;
        data_tables().items.assign(kItemCount, ItemRecord{});
        for (int i = 0; i < kItemCount; ++i) data_tables().items[static_cast<size_t>(i)].name = "ITEM " + std::to_string(i);
        // Rows not set below have a unit marked 999, no parts and a one-hour repair, so a test
        // that meets them needs nothing from stock.
        data_tables().systems.assign(107, row_of({999}, 1));
        data_tables().systems[0] = row_of({999, 61}, 4);
        data_tables().systems[5] = row_of({80, 61, 42}, 10);
        data_tables().systems[51] = row_of({990, 61}, 6);
        data_tables().systems[64] = row_of({992}, 6);
        // The names go in last because assigning a row replaces the whole record, name included.
        for (int i = 0; i < 107; ++i) data_tables().systems[static_cast<size_t>(i)].name = "ROW " + std::to_string(i);
        fresh();
    }
    // The fixture's state again (each case of a table starts from it).
    void fresh() {
        // Everything a case may change is put back here rather than in SetUp, so table tests can
        // call this between cases. It leaves the item and system tables, the clock, the finances
        // and the base's own fields alone; a test that depends on those sets them itself.
        carrier_.category = "CARRIER";
        // Both entries point to the same class object, so a system excluded from fighter_ is
        // absent from both fighters.
        carrier_.fighters = {&fighter_, &fighter_};
        carrier_.shuttles = {&shuttle_};
        carrier_.other_craft = {&rover_};
        carrier_.system_excludes.clear();
        fighter_.system_excludes.clear();
        player_.AssetClassCache = &carrier_;
        player_.PlayerCraftGroup = 0;
        player_.PlayerCraftIndex = 0;
        // The first argument is the system's number and the second its row in the systems table.
        // For the ship's own systems the two are equal, while a fighter's systems use different
        // numbers for them.
        for (int i = 0; i < kShipSystemCount; ++i) player_.ShipSystems[static_cast<size_t>(i)] = SystemRecord(i, i);
        for (auto& s : player_.Shuttles) s.LoadedDrone = s.LoadedVehicle = kNoCraftLoaded;
        for (auto& f : player_.FlightCraft) f.Status = CRAFT_READY;
        for (auto& s : player_.Shuttles) s.Status = CRAFT_READY;
        for (auto& v : player_.GroundVehicles) v.Status = CRAFT_READY;
        // Empties the crew seats; a test has just those engineers it creates with engineer().
        for (auto& m : player_.Crew) m.reset();
        player_.Stock.fill(0);
        player_.LoadoutChoice = {};
        player_.Race = 1;
        player_.Caste = 0;
        player_.DockLocation.clear();
        player_.BaseProps = nullptr;
        logistix_state() = LogistixState{};
    }
    // BaseProps may point at base_, a member of this fixture, so it is dropped before the shared
    // teardown runs. The global tables go back to their saved contents for the tests that follow.
    void TearDown() override {
        player_.BaseProps = nullptr;
        data_tables().items = saved_items_;
        data_tables().systems = saved_systems_;
        PlayerFrontEndTest::TearDown();
    }
    // Sets how many fighters the carrier has, which decides the number of launch bays in the
    // system list and of pictures in the item strip.
    void fighters(int n) { carrier_.fighters.assign(static_cast<size_t>(n), &fighter_); }
    // Puts a new crew member in the given engineer slot, replacing whoever was there, so an
    // earlier reference to that slot is no longer valid. Slots below 20 are initialised with their
    // own seat number; slots from 20 up are repair units and are initialised with 255.
    CrewMember& engineer(int slot) {
        auto& m = player_.Crew[static_cast<size_t>(kCrewSystemEngineers + slot)];
        m = std::make_unique<CrewMember>();
        m->Init(slot < 20 ? kCrewSystemEngineers + slot : 255);
        return *m;
    }
    // Gives the player a base with empty stock and zero prices. The service flag is not touched,
    // so a test that looks at it has to set it.
    void bind_base() {
        base_.inv.fill(0);
        base_.price.fill(0);
        player_.BaseProps = &base_;
    }
    SystemRecord& system(int s) { return player_.GetSystemRecord(s); }
    AssetClass carrier_, fighter_, shuttle_, rover_;
    BaseProperties base_;
    std::vector<ItemRecord> saved_items_;
    std::vector<SystemIndexRow> saved_systems_;
};

// Checks four answers about item 0 of a category. Available covers a craft that is away but not
// lost, so a launched fighter is available yet not aboard. Serviceable normally needs the item
// aboard, but at location kind 2, docked at a base, a launched fighter can be serviced too.
TEST_F(Decks, ItemStatesByCategoryAndCraftStatus) {
    // For a vehicle loaded in a shuttle, the shuttle's status decides and the vehicle's own is
    // ignored: a READY vehicle in a DEPLOYED shuttle counts as deployed, and a DEPLOYED vehicle in
    // a READY shuttle counts as aboard.
    struct Case {
        const char* what;
        int category, status, shuttle_status;  // shuttle_status -1: not carried by the shuttle
        int aboard_kind, location_kind;
        bool deployed, aboard, available, serviceable;
    } const cases[] = {
        {"a deck", 0, 0, -1, 0, 0, false, true, true, true},
        {"a ready fighter", 1, CRAFT_READY, -1, 0, 0, false, true, true, true},
        {"a launched fighter", 1, CRAFT_DEPLOYED, -1, 0, 0, true, false, true, false},
        {"a destroyed fighter", 1, CRAFT_DESTROYED, -1, 0, 0, false, false, false, false},
        {"an ejected fighter", 1, CRAFT_EJECTED, -1, 0, 0, false, false, false, false},
        {"a fighter in engineering", 1, CRAFT_ENGINEERING, -1, 0, 0, false, true, true, true},
        {"an offline shuttle", 2, CRAFT_OFFLINE, -1, 0, 0, false, false, false, false},
        {"a deployed shuttle", 2, CRAFT_DEPLOYED, -1, 0, 0, true, false, true, false},
        {"a vehicle in a deployed shuttle", 3, CRAFT_READY, CRAFT_DEPLOYED, 0, 0, true, false, true, false},
        {"a vehicle in a shuttle aboard", 3, CRAFT_DEPLOYED, CRAFT_READY, 0, 0, false, true, true, true},
        {"a vehicle set down", 3, CRAFT_DEPLOYED, -1, 0, 0, true, false, true, false},
        {"an offline vehicle", 3, CRAFT_OFFLINE, -1, 0, 0, false, false, false, false},
        {"a launched fighter, player in a fighter", 1, CRAFT_DEPLOYED, -1, 1, 0, false, false, true, false},
        {"a launched fighter, docked at a base", 1, CRAFT_DEPLOYED, -1, 0, 2, true, false, true, true},
    };
    for (const Case& c : cases) {
        fresh();
        // fresh() leaves the craft index at 0, so with an aboard kind of 1 the fighter under test
        // is the one the player sits in. It is then neither deployed nor aboard, though still
        // available.
        player_.PlayerCraftGroup = c.aboard_kind;
        logistix_state().location_kind = c.location_kind;
        if (c.category == 1) player_.FlightCraft[0].Status = static_cast<int16_t>(c.status);
        if (c.category == 2) player_.Shuttles[0].Status = static_cast<int16_t>(c.status);
        if (c.category == 3) player_.GroundVehicles[0].Status = static_cast<int16_t>(c.status);
        // With -1 the shuttle stays empty, as fresh() left it, and the vehicle's own status
        // counts.
        if (c.shuttle_status >= 0) {
            player_.Shuttles[0].LoadedVehicle = 0;
            player_.Shuttles[0].Status = static_cast<int16_t>(c.shuttle_status);
        }
        EXPECT_EQ(ItemDeployed(c.category, 0), c.deployed) << c.what;
        EXPECT_EQ(ItemAboard(c.category, 0), c.aboard) << c.what;
        EXPECT_EQ(ItemAvailable(c.category, 0), c.available) << c.what;
        EXPECT_EQ(ItemServiceable(c.category, 0), c.serviceable) << c.what;
    }
}

// Systems 34 to 49 are the sixteen launch bays, and those beyond the number of fighters are
// dropped. Deck 3 has 32 systems with sixteen fighters, shown as 18 and then 14; with two
// fighters, bays 36 to 49 go and the remaining 18 fit one page.
TEST_F(Decks, SystemListSkipsAbsentSystemsAndSurplusBaysAndPagesByEighteen) {
    struct Case {
        const char* what;
        int fighters;
        std::vector<int32_t> excludes;
        int category, item;
        std::vector<size_t> pages;  // rows on each page
        int first_on_page_1;
    } const cases[] = {
        {"deck 3, two fighters: bays 3-16 left out", 2, {}, 0, 2, {18}, -1},
        {"deck 3, two fighters, a system excluded", 2, {30}, 0, 2, {17}, -1},
        {"deck 3, sixteen fighters", 16, {}, 0, 2, {18, 14}, 42},
        {"deck 1", 2, {}, 0, 0, {12}, -1},
        {"a fighter without its fourth system", 2, {kFighterFirstRow + 3}, 1, 1, {15}, -1},
    };
    for (const Case& c : cases) {
        fighters(c.fighters);
        // The exclusions go to the class of the category under test and the other class is
        // cleared, so nothing carries over from the previous case.
        carrier_.system_excludes = c.category == 0 ? c.excludes : std::vector<int32_t>{};
        fighter_.system_excludes = c.category == 1 ? c.excludes : std::vector<int32_t>{};
        for (size_t p = 0; p < c.pages.size(); ++p) {
            // Starts as true so that the last page has to clear it; a value left untouched would
            // fail there.
            bool more = true;
            const std::vector<int> rows = system_list_page(c.category, c.item, static_cast<int>(p), &more);
            EXPECT_EQ(rows.size(), c.pages[p]) << c.what << " page " << p;
            EXPECT_EQ(more, p + 1 < c.pages.size()) << c.what << " page " << p;
            for (int s : rows) {
                // The first bay without a fighter is 34 plus the number of fighters, so with two
                // fighters systems 36 to 49 must not appear.
                EXPECT_FALSE(s >= 34 + c.fighters && s <= 49 && c.category == 0) << c.what << ": bay system " << s;
                // A class excludes fighter systems by table row, while the list gives system
                // numbers. Item 1 is the second fighter, whose sixteen systems start at 65 + 16 =
                // 81, so the excluded fourth row corresponds to system 84.
                for (int32_t x : c.excludes) EXPECT_NE(s, c.category == 1 ? 65 + 16 + x - kFighterFirstRow : x) << c.what;
            }
            // Eighteen rows went on page 0, so with sixteen fighters page 1 of deck 3 starts at
            // system 42.
            if (p == 1) EXPECT_EQ(rows.front(), c.first_on_page_1) << c.what;
        }
    }
}

TEST_F(Decks, RowLabelsNameTheInstalledVariantAndAbsentSystems) {
    // The choices index the variant tables: row 51 has unit 990, so it takes entry 1 of table 0,
    // item 185; row 64 has unit 992, so it takes entry 3 of table 2, item 247.
    player_.LoadoutChoice = {1, 0, 3, 0};
    EXPECT_EQ(SystemRowLabel(0, 2, 5), "ROW 5");
    EXPECT_EQ(SystemRowLabel(0, 3, 51), "ROW 51 [ITEM 185]");
    EXPECT_EQ(SystemRowLabel(0, 3, 64), "ROW 64 [ITEM 247]");
    // Excluding a system from the class changes its label, even though its row and record are
    // still there.
    carrier_.system_excludes = {7};
    EXPECT_EQ(SystemRowLabel(0, 0, 7), "absent detail");
}

// The strip holds at most four items from the given first one. right is 1 when items follow the
// fourth, and left is -1 when the strip does not start at item 0. Five fighters from 0 give four
// items and right 1; from 4 they give the single item 4 and left -1.
TEST_F(Decks, ItemStripShowsFourAndPagesOnlyWhenMoreFollow) {
    struct Case {
        int fighters, first;
        std::vector<int> items;
        int right, left;
    } const cases[] = {
        {4, 0, {0, 1, 2, 3}, 0, 0},
        {5, 0, {0, 1, 2, 3}, 1, 0},
        {5, 4, {4}, 0, -1},
        {9, 4, {4, 5, 6, 7}, 1, -1},
        {0, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        fighters(c.fighters);
        const ItemStrip s = item_strip(1, c.first);
        EXPECT_EQ(s.items, c.items) << c.fighters << " from " << c.first;
        EXPECT_EQ(s.right, c.right) << c.fighters << " from " << c.first;
        EXPECT_EQ(s.left, c.left) << c.fighters << " from " << c.first;
    }
    // The four decks exactly fill the strip, so there is nothing to page to.
    const ItemStrip decks = item_strip(0, 0);
    EXPECT_EQ(decks.items.size(), 4u);
    EXPECT_EQ(decks.right, 0);
}

// Puts engineers on different duties and checks the text, number and colour of their lines. A
// repair's finishing time is the clock plus the work left for its one engineer: 5000 + 270 gives
// 5270 for system 5.
TEST_F(Decks, EngineerLinesByDuty) {
    player_.GameClock = 5000;
    engineer(0).AssignDuty(DUTY_ON_STATION);        // available
    engineer(1).AssignDuty(DUTY_MEDIBAY);
    engineer(2).AssignDuty(739);                    // clearing deck 2
    engineer(3).AssignDuty(5);                      // repairing system 5 (deck 1)
    engineer(4).AssignDuty(12);                     // repairing system 12, parts missing
    // An engineer who is not present is still listed, in grey, with the status text in place of a
    // duty.
    engineer(5).ClearFlag(CREW_PRESENT);
    engineer(21).AssignDuty(DUTY_NONE);             // an idle repair unit
    system(5).WorkLeft = 270;
    system(12).WorkLeft = 60;
    // A part still needed adds " (p)" after the finishing time; the time itself is worked out as
    // usual, 5000 + 60.
    system(12).PartsNeeded[1] = 2;
    // The table has to come after the duties are assigned, because some expected texts are read
    // from the player's crew while it is being built. Numbering restarts at slot 20, so slot 21
    // shows as "2)", and an empty slot such as 6 gives a line that is not listed.
    struct Case {
        int slot;
        bool listed;
        std::string number, text, system, done;
        LxColour colour;
    } const cases[] = {
        {0, true, "1)", "<AVAILABLE>", "", "", kLxGrey},
        {1, true, "2)", std::string("LOCATED IN ") + player_.CrewDutyText(kCrewSystemEngineers + 1), "", "", kLxGreen},
        {2, true, "3)", "CLEARING RADIATION FROM DECK 2", "", "", kLxGreen},
        {3, true, "4)", "DECK 1", system_index_name(5), game_time_text(5270), kLxGreen},
        {4, true, "5)", "DECK 2", system_index_name(12), game_time_text(5060) + " (p)", kLxGreen},
        {5, true, "6)", player_.Crew[kCrewSystemEngineers + 5]->GetStatusText(), "", "", kLxGrey},
        {6, false, "", "", "", "", kLxGrey},
        {21, true, "2)", "<AVAILABLE>", "", "", kLxGrey},
    };
    for (const Case& c : cases) {
        const EngineerLine l = engineer_line(c.slot);
        EXPECT_EQ(l.listed, c.listed) << c.slot;
        EXPECT_EQ(l.number, c.number) << c.slot;
        EXPECT_EQ(l.text, c.text) << c.slot;
        EXPECT_EQ(l.system, c.system) << c.slot;
        EXPECT_EQ(l.done, c.done) << c.slot;
        EXPECT_EQ(l.colour, c.colour) << c.slot;
    }
    // The list pages by ten slots. Filling slot 10 gives the first page a successor, but the page
    // from slot 10 has none, even with a repair unit in slot 21.
    EXPECT_FALSE(engineer_more(0)) << "slot 10 is empty";
    engineer(10);
    EXPECT_TRUE(engineer_more(0));
    EXPECT_FALSE(engineer_more(10));
}

// The arguments are the number needed and the number in stock. Nothing needed is green whatever
// the stock, a shortage is red, and enough is yellow; 3 of 3 already counts as enough.
TEST_F(Decks, PartsColourByNeedAndStock) {
    EXPECT_EQ(PartsColour(0, 0), kLxGreen);
    EXPECT_EQ(PartsColour(0, 5), kLxGreen);
    EXPECT_EQ(PartsColour(3, 2), (LxColour{170, 0, 0}));
    EXPECT_EQ(PartsColour(3, 3), (LxColour{255, 255, 0}));
}

// Tables 0 and 3 gain one more entry, 381 and 377, while that item is in the ship's stock. The
// table length therefore changes with the stock, and an index into it has to be checked against
// the current length.
TEST_F(Decks, VariantTablesOfferTheirLastEntryOnlyWhileInStock) {
    EXPECT_EQ(variant_table(0), (std::vector<int>{171, 185, 170, 242, 144, 251}));
    EXPECT_EQ(variant_table(3), (std::vector<int>{231, 176, 177, 178}));
    player_.Stock[381] = 1;
    player_.Stock[377] = 1;
    EXPECT_EQ(variant_table(0).back(), 381);
    EXPECT_EQ(variant_table(3).back(), 377);
    EXPECT_EQ(variant_table(1), (std::vector<int>{232, 133, 138, 194, 193}));
    EXPECT_EQ(variant_table(2), (std::vector<int>{244, 245, 246, 247}));
    // A unit marked 999 has no item and gives -1, an ordinary unit gives its own number, and 992
    // goes through the choice for table 2.
    EXPECT_EQ(installed_unit_item(999), -1);
    EXPECT_EQ(installed_unit_item(80), 80);
    player_.LoadoutChoice[2] = 9;
    EXPECT_EQ(installed_unit_item(992), 247) << "a choice past the table is held to its last entry";
}

// Sets up one system per case and asks the three questions the repair panel's buttons depend on. A
// destroyed system can only be replaced, unless its unit is marked 999, in which case it is
// repaired instead.
TEST_F(Decks, RepairReplaceAndVariantTests) {
    // A repair needs some of a missing part in stock, not all of it: two of item 61 needed and one
    // aboard still allows a repair. None at all forbids it.
    struct Case {
        const char* what;
        int system, status, condition, unit_needed, part_needed;
        std::vector<std::pair<int, int>> stock;  // ship's stock
        // At location kind 2 a replacement needs both the base's flag and the unit in the base's
        // stock. A unit in the ship's own stock does not help there, as the case without the flag
        // shows.
        int location_kind, base_unit_stock, base_flag;
        // A different variant can be chosen on a carrier or a cruiser but not on a frigate, and
        // not while at a base.
        std::string category;
        bool repair, replace, variant;
    } const cases[] = {
        {"scheduled: always repairable", 5, SYSTEM_UNDER_REPAIR, 100, 0, 0, {}, 0, 0, 0, "CARRIER", true, false, false},
        {"in full order", 5, SYSTEM_OPERATIONAL, 100, 0, 0, {{80, 1}}, 0, 0, 0, "CARRIER", false, false, false},
        {"damaged, nothing needed", 5, SYSTEM_DAMAGED, 60, 0, 0, {}, 0, 0, 0, "CARRIER", true, false, false},
        {"damaged, part out of stock", 5, SYSTEM_DAMAGED, 60, 0, 2, {}, 0, 0, 0, "CARRIER", false, false, false},
        {"damaged, part in stock", 5, SYSTEM_DAMAGED, 60, 0, 2, {{61, 1}}, 0, 0, 0, "CARRIER", true, false, false},
        {"destroyed: only replaced", 5, SYSTEM_DESTROYED, 10, 1, 2, {{61, 5}, {80, 1}}, 0, 0, 0, "CARRIER", false, true, false},
        {"destroyed, unit not in stock", 5, SYSTEM_DESTROYED, 10, 1, 0, {}, 0, 0, 0, "CARRIER", false, false, false},
        {"destroyed, unit marked 999", 0, SYSTEM_DESTROYED, 10, 1, 1, {{61, 1}}, 0, 0, 0, "CARRIER", true, false, false},
        {"at a base without the replacement flag", 5, SYSTEM_DAMAGED, 40, 1, 0, {{80, 1}}, 2, 1, 0, "CARRIER", true, false, false},
        {"at a base with the replacement flag", 5, SYSTEM_DAMAGED, 40, 1, 0, {}, 2, 1, 1, "CARRIER", true, true, false},
        {"variant unit in stock", 51, SYSTEM_DAMAGED, 40, 1, 0, {{171, 1}}, 0, 0, 0, "CARRIER", true, true, false},
        {"another variant in stock", 51, SYSTEM_DAMAGED, 40, 1, 0, {{185, 1}}, 0, 0, 0, "CARRIER", true, false, true},
        {"another variant, a cruiser", 51, SYSTEM_DAMAGED, 40, 0, 0, {{185, 1}}, 0, 0, 0, "Cruiser", true, false, true},
        {"another variant, a frigate", 51, SYSTEM_DAMAGED, 40, 0, 0, {{185, 1}}, 0, 0, 0, "FRIGATE", true, false, false},
        {"another variant, at a base", 51, SYSTEM_DAMAGED, 40, 0, 0, {{185, 1}}, 2, 0, 1, "CARRIER", true, false, false},
        {"the seventh reactor in stock", 51, SYSTEM_DAMAGED, 40, 0, 0, {{381, 1}}, 0, 0, 0, "CARRIER", true, false, true},
    };
    for (const Case& c : cases) {
        fresh();
        // Clears what the previous case left in the base's stock.
        bind_base();
        carrier_.category = c.category;
        SystemRecord& r = system(c.system);
        r.SetStatus(c.status);
        r.SetCondition(c.condition);
        r.PartsNeeded[0] = static_cast<uint8_t>(c.unit_needed);
        r.PartsNeeded[1] = static_cast<uint8_t>(c.part_needed);
        for (auto [item, n] : c.stock) player_.Stock[static_cast<size_t>(item)] = static_cast<uint16_t>(n);
        logistix_state().location_kind = c.location_kind;
        base_.inv[80] = static_cast<uint16_t>(c.base_unit_stock);
        base_.service_flag = static_cast<uint8_t>(c.base_flag);
        EXPECT_EQ(CanRepair(c.system), c.repair) << c.what;
        EXPECT_EQ(CanReplace(c.system), c.replace) << c.what;
        EXPECT_EQ(CanChooseVariant(c.system), c.variant) << c.what;
    }
}

// An empty dock name means the player is not docked, so the answer is false before caste or race
// matter. After that the explorer caste and other races are accepted at any base, and for the rest
// the side of the base decides.
TEST_F(Decks, DockedAtOwnBaseByCasteRaceAndBaseSide) {
    struct Case {
        int caste, race;
        const char* dock;
        bool own;
    } const cases[] = {
        {0, 1, "", false},
        {3, 1, "CORVIN HOLD", true},         // an explorer is served everywhere
        {0, 2, "CORVIN HOLD", true},         // so is a non-Terran
        {0, 1, "ASHBY DOCK", true},          // EARTHCOM at an EARTHCOM base
        {0, 1, "VANTA RING", true},          // EARTHCOM at a MILITARY base
        {2, 1, "ASHBY DOCK", true},
        {2, 1, "CORVIN HOLD", false},        // a raiders' base
        {0, 1, "WICK HAVEN", false},         // traders'
        {1, 1, "ASHBY DOCK", false},         // an insurgent at EARTHCOM's
        {1, 1, "VANTA RING", false},
    };
    for (const Case& c : cases) {
        player_.Caste = static_cast<uint16_t>(c.caste);
        player_.Race = static_cast<uint16_t>(c.race);
        player_.DockLocation = c.dock;
        EXPECT_EQ(DockedAtOwnBase(), c.own) << c.caste << "/" << c.race << " at '" << c.dock << "'";
    }
    player_.Caste = 0;
    player_.Race = 1;
    // For caste 0 and race 1 the side of the base has to be found, and a dock name that matches no
    // base ends in GameExit rather than a plain false.
    player_.DockLocation = "NOWHERE";
    EXPECT_THROW(DockedAtOwnBase(), GameExit);
}

// Labour is 10 hours at 30 minutes each for the 60 points below full, so 10 * 30 * 60 / 100 = 180
// minutes, and 180 * 500 / 30 = 3000 credits. Two of item 61 at 100 and one of item 42 at 50 bring
// it to 3250.
TEST_F(Decks, BaseRepairTakesThePartsTheBaseHasAndChargesUnlessOwnBase) {
    struct Case {
        const char* what;
        int need1, need2, stock1, stock2;
        int64_t finances;
        const char* dock;
        bool made;
        // When one of five parts is found, a fifth of the repair is done: 60 / 5 = 12 points takes
        // 40 to 52, 180 / 5 is 36 minutes, and the cost is 600 for labour plus 100 for the part.
        // The parts not found stay on the needed list.
        int target, work, taken, missing;
        // The cost is worked out and reported even when it is not charged, at an own base, or when
        // the repair is refused.
        int64_t cost;
        int left1, left2, base1, base2, unit_need;
    } const cases[] = {
        // 10 hours from condition 40: 180 minutes of labour, 3000 credits.
        {"no parts needed", 0, 0, 0, 0, 10000, "", true, 100, 180, 0, 0, 3000, 0, 0, 0, 0, 0},
        {"all parts found", 2, 1, 5, 3, 10000, "", true, 100, 180, 3, 0, 3250, 0, 0, 3, 2, 0},
        // One of four of part 1 found, part 2 missing altogether (one missing): 1 of 5.
        {"some parts missing", 4, 2, 1, 0, 10000, "", true, 52, 36, 1, 4, 700, 3, 2, 0, 0, 1},
        {"an own base: free", 2, 1, 5, 3, 10000, "ASHBY DOCK", true, 100, 180, 3, 0, 3250, 0, 0, 3, 2, 0},
        {"finances short: refused", 2, 1, 5, 3, 1000, "", false, 100, 180, 3, 0, 3250, 2, 1, 5, 3, 1},
    };
    for (const Case& c : cases) {
        fresh();
        bind_base();
        player_.Caste = 0;
        player_.DockLocation = c.dock;
        player_.Finances = c.finances;
        base_.inv[61] = static_cast<uint16_t>(c.stock1);
        base_.inv[42] = static_cast<uint16_t>(c.stock2);
        base_.price[61] = 100;
        base_.price[42] = 50;
        SystemRecord& r = system(5);
        r.SetCondition(40);
        r.SetStatus(SYSTEM_DAMAGED);
        r.PartsNeeded = {};
        // The unit is marked as needed although the base has none of item 80. It does not count as
        // missing; a complete repair clears the need and a partial one leaves it.
        r.PartsNeeded[0] = 1;
        r.PartsNeeded[1] = static_cast<uint8_t>(c.need1);
        r.PartsNeeded[2] = static_cast<uint8_t>(c.need2);
        // Somebody is on the system beforehand, so the test can see that a repair made at the base
        // takes the engineers off it and a refused one leaves them there.
        engineer(0).AssignDuty(5);
        const BaseRepairResult got = BaseRepair(5);
        EXPECT_EQ(got.made, c.made) << c.what;
        EXPECT_EQ(got.cost, c.cost) << c.what;
        EXPECT_EQ(got.work, c.work) << c.what;
        EXPECT_EQ(got.taken, c.taken) << c.what;
        EXPECT_EQ(got.missing, c.missing) << c.what;
        // Money leaves the account just when the repair is made away from an own base; the cases
        // with an empty dock name are those.
        const bool charged = c.made && std::string(c.dock).empty();
        EXPECT_EQ(player_.Finances, charged ? c.finances - c.cost : c.finances) << c.what;
        EXPECT_EQ(r.Condition(), c.made ? c.target : 40) << c.what;
        EXPECT_EQ(r.PartsNeeded[1], c.left1) << c.what;
        EXPECT_EQ(r.PartsNeeded[2], c.left2) << c.what;
        EXPECT_EQ(r.PartsNeeded[0], c.unit_need) << c.what;
        EXPECT_EQ(base_.inv[61], c.base1) << c.what;
        EXPECT_EQ(base_.inv[42], c.base2) << c.what;
        EXPECT_EQ(player_.CountEngineersOnSystem(5), c.made ? 0 : 1) << c.what;
        if (c.made) {
            EXPECT_EQ(r.Status(), c.target >= 90 ? SYSTEM_OPERATIONAL : SYSTEM_DAMAGED) << c.what;
        }
    }
}

// A clean-up is offered when the deck has radiation and an item 33 is in stock. It uses up one,
// clears the pending mark and lifts the block on repairs for that deck. Decks are counted from 0
// here, so 1 is deck 2.
TEST_F(Decks, RadiationCleanUpOnlyWhileItemThirtyThreeCanBeTaken) {
    player_.BuildCompartments();
    EXPECT_FALSE(cleanup_offered(1)) << "a clean deck";
    for (int d = 0; d < 4; ++d) EXPECT_FALSE(DeckRepairBlocked(d));
    // Radiation in a compartment of deck 2.
    CompartmentList& list = *player_.Compartments;
    // The list keeps a current position, so it is rewound before walking it; otherwise the walk
    // could begin partway through and miss the compartment.
    list.Rewind();
    for (Compartment* c = list.Current(); c; c = list.Next())
        if (c->GetId() == 16) c->SetStatusBits(COMP_RADIATION);
    EXPECT_TRUE(DeckRepairBlocked(1));
    EXPECT_FALSE(DeckRepairBlocked(0));
    EXPECT_FALSE(cleanup_offered(1)) << "no item 33 aboard";
    // Without the item the call itself refuses too, not just the offer.
    EXPECT_FALSE(radiation_cleanup(1));
    player_.Stock[33] = 2;
    player_.DeckCleanupPending[1] = 1;
    EXPECT_TRUE(cleanup_offered(1));
    EXPECT_TRUE(radiation_cleanup(1));
    EXPECT_EQ(player_.Stock[33], 1);
    EXPECT_EQ(player_.DeckCleanupPending[1], 0);
    EXPECT_FALSE(DeckRepairBlocked(1));
}

// The repair panel's notes: "<SYSTEM CANNOT BE REPLACED>" under the replace button when the unit
// is marked so, "<SYSTEM CAN ONLY BE REPLACED>" lower down when the unit is all the system has. A
// system that has nothing but a unit that cannot be replaced is repaired without parts: only the
// first note, never both.
TEST_F(Decks, RepairPanelNotesNeverContradictEachOther) {
    // PartsPanel is called directly here without running the page, so the test loads the shared
    // button pictures itself and frees them at the end.
    auto& buttons = decks_images().buttons;
    for (int b = 0; b < 5; ++b)
        for (int lit = 0; lit < 2; ++lit)
            res_bitmap_load(frontend_library(),
                            ("lxcbut" + std::to_string(b) + std::to_string(lit) + ".bmp").c_str(),
                            buttons[static_cast<size_t>(b)][static_cast<size_t>(lit)]);
    screen_background_draw("lx-cra.bmp");
    // With 18 rows to a button, the first note is looked for at 250 + 18 + 4 = 272 and the second
    // at 2 * 18 + 272 = 308.
    const int h = buttons[0][0].rows;
    // Whether grey text stands in the text line at row y.
    auto grey_line = [](int y) {
        for (int row = y; row < y + text_height(); ++row)
            for (int x = 45; x <= 300; ++x)
                if (rgb_at(x, row) == 0xAAAAAAu) return true;
        return false;
    };
    struct Case {
        std::vector<int16_t> components;
        bool cannot, only;
    } cases[] = {
        {{999}, true, false},
        {{80}, false, true},
        {{999, 61}, true, false},
        {{80, 61, 42}, false, false},
    };
    for (const Case& c : cases) {
        // Replaces the row for system 5 in the global table; TearDown restores it.
        data_tables().systems[5] = row_of(c.components, 4);
        system(5).SetCondition(50);
        system(5).SetStatus(SYSTEM_DAMAGED);
        // Wipes the screen so a note drawn for the previous case cannot be taken for this one's.
        plat::kit2d().erase();
        PartsPanel(5, 0);
        EXPECT_EQ(grey_line(250 + h + 4), c.cannot) << c.components.size() << " components, unit " << c.components[0];
        EXPECT_EQ(grey_line(2 * h + 272), c.only) << c.components.size() << " components, unit " << c.components[0];
    }
    for (auto& b : buttons)
        for (ScreenImage& i : b) FreeImage(i);
}

// The screen run; the strips slide by real time, so every mouse read moves the clock on 10 ms.
class DecksRun : public fetest::ScreenRun<Decks> {
protected:
    void SetUp() override {
        ScreenRun::SetUp();
        tick_ms_ = 10;
    }
};

// The clicks are queued first and LogistixScreen then reads them as it runs, so they must follow
// the page's order: each opens the choice the next one lands on. The arguments are row and column.
TEST_F(DecksRun, TabCategoryDeckAndRowOpenTheRepairThatTakesTheParts) {
    player_.GameClock = 6000;
    SystemRecord& bridge = system(0);
    bridge.SetCondition(60);
    bridge.SetStatus(SYSTEM_DAMAGED);
    // Index 1 is the second component of row 0, item 61. Its unit is marked 999, so this is a
    // repair with parts: 2 of the 5 in stock are taken and 3 stay.
    bridge.PartsNeeded[1] = 2;
    player_.Stock[61] = 5;
    click(440, 80);    // the decks tab
    click(225, 100);   // decks, the category strip's first part
    click(225, 100);   // deck 1, the item strip's first picture
    click(80, 400);    // the bridge, deck 1's first row
    click(290, 100);   // the repair button under the replacement unit's line
    EXPECT_EQ(LogistixScreen(), 20);
    EXPECT_EQ(logistix_state().category, 0);
    EXPECT_EQ(logistix_state().item, 0);
    EXPECT_EQ(logistix_state().system, 0);
    EXPECT_EQ(bridge.GetRepairMode(), 1);
    EXPECT_EQ(player_.Stock[61], 3) << "the two parts left the ship's stock";
    EXPECT_EQ(bridge.PartsNeeded[1], 0);
    EXPECT_EQ(bridge.Status(), SYSTEM_NOT_SCHEDULED) << "planned, nobody on it yet";
    EXPECT_EQ(bridge.WorkforceStamp, 6000) << "commenced when ordered";
}

// The status panel's engineer arrows repeat while held, as every held button of the screens does:
// a click puts one engineer on the system, a press held about a second puts on several, and
// holding the down arrow takes them off again until none is left.
TEST_F(DecksRun, TheEngineerArrowsRepeatWhileHeld) {
    // Eight available engineers set the upper limit for the held arrow and the number expected
    // back at the end.
    for (int slot = 0; slot < 8; ++slot) engineer(slot).AssignDuty(DUTY_ON_STATION);
    system(5).SetCondition(50);
    system(5).SetStatus(SYSTEM_NOT_SCHEDULED);
    // The panel is drawn without the page's own row click, so the selected system is set by hand.
    logistix_state().system = 5;
    auto& buttons = decks_images().buttons;
    for (int b = 0; b < 5; ++b)
        for (int lit = 0; lit < 2; ++lit)
            res_bitmap_load(frontend_library(), ("lxcbut" + std::to_string(b) + std::to_string(lit) + ".bmp").c_str(),
                            buttons[static_cast<size_t>(b)][static_cast<size_t>(lit)]);
    screen_background_draw("lx-cra.bmp");
    RepairStatusPanel(5, false);
    const int y = buttons[0][0].rows + 254;
    // With y at 18 + 254 = 272, the arrows are pressed at rows 330 and 346, column 307, a few
    // pixels inside their hot spots.
    const int up_row = y + 56 - 2 + 4, down_row = y + 70 + 4, column = 303 + 4;
    // Scripts a released pointer, a press lasting held_passes reads and a release, then runs
    // enough single passes to use up all of it. The released reads on both sides keep one press
    // from merging with the next, and clearing the script leaves nothing for the next run.
    auto run = [this, column](int row, int held_passes) {
        mouse(row, column, 0, 2);
        mouse(row, column, 1, held_passes);
        mouse(row, column, 0, 2);
        for (int i = 0; i < held_passes + 4; ++i) screen_loop_run(kLoopOnePass);
        script_.clear();
    };
    run(up_row, 2);
    EXPECT_EQ(player_.CountEngineersOnSystem(5), 1) << "a click is one step";
    run(up_row, 60);
    const int held = player_.CountEngineersOnSystem(5);
    EXPECT_GE(held, 4) << "a held arrow steps on";
    EXPECT_LE(held, 8);
    // Held for longer than the upward press, so there is time to step off all the engineers it put
    // on; the count stops at 0.
    run(down_row, 120);
    EXPECT_EQ(player_.CountEngineersOnSystem(5), 0) << "the down arrow steps them all off";
    EXPECT_EQ(player_.CountAvailableEngineers(), 8);
    for (auto& b : buttons)
        for (ScreenImage& i : b) FreeImage(i);
}

// The decks page follows the world while it is open: a repair that completes as the world steps
// shows at once in the open repair panel (its status values, or its parts and buttons), in the
// system's row and in the engineers' list, exactly as a fresh draw of them (a click on the row
// again) shows it; nothing is redrawn while nothing changed.
TEST_F(DecksRun, TheOpenPanelRowAndEngineersFollowARepairThatCompletes) {
    auto& buttons = decks_images().buttons;
    for (int b = 0; b < 5; ++b)
        for (int lit = 0; lit < 2; ++lit)
            res_bitmap_load(frontend_library(), ("lxcbut" + std::to_string(b) + std::to_string(lit) + ".bmp").c_str(),
                            buttons[static_cast<size_t>(b)][static_cast<size_t>(lit)]);
    const int h = buttons[0][0].rows;
    // Copies a rectangle of screen pixels, so two drawings can be compared exactly.
    auto grab = [](int top, int left, int rows, int columns) {
        std::vector<uint32_t> out;
        for (int y = top; y < top + rows; ++y)
            for (int x = left; x < left + columns; ++x) out.push_back(rgb_at(x, y));
        return out;
    };
    // A game minute of the engineers' work, as the world's steps make it: the clock moves on, the
    // repair steps on, and the engineer on a finished repair goes back on station.
    static PlayerRecord* worked;
    // The step handler is a plain function pointer, so the lambda cannot capture this and reaches
    // the player through a static instead. The unary plus makes the conversion to a pointer
    // explicit.
    worked = &player_;
    game_time_step_install(+[] {
        ++worked->GameClock;
        // A result of 1 means this step finished the repair; the engineer is released in the same
        // step, so the panel and the engineers' list change together.
        if (worked->GetSystemRecord(5).RepairStep() == 1)
            worked->Crew[static_cast<size_t>(kCrewSystemEngineers)]->AssignDuty(DUTY_ON_STATION);
    });
    screen_loop_set_world_stepped(decks_world_stepped);  // as the page installs it while it waits
    // One pass of the screen's loop in which the world steps (the pointer on no hot spot).
    auto world_step = [this] {
        // A countdown below zero makes the world step due, so the single pass that follows
        // advances the game by one step without waiting for real time.
        Clock.world_step_countdown = -1;
        mouse(470, 20, 0, 1);
        screen_loop_run(kLoopOnePass);
        script_.clear();
    };
    enum Shown { kStatus, kParts, kEngineers };
    for (Shown shown : {kStatus, kParts, kEngineers}) {
        SCOPED_TRACE(shown);
        // Starts each panel kind from the same state, since the previous round finished the repair
        // and released the engineer.
        fresh();
        engineer(0).AssignDuty(DUTY_ON_STATION);
        SystemRecord& r = system(5);
        r.SetCondition(99);
        r.SetStatus(SYSTEM_DAMAGED);
        // The order matters: the condition sets how much there is to repair, the plan turns that
        // into work, and adding the engineer puts the system under repair. One point of a ten-hour
        // repair is 600 / 100 = 6 minutes.
        r.SetRepairMode(1);
        r.PlanRepair(1, 0);  // one point to go: six minutes of work (a ten-hour repair)
        player_.AddEngineers(5, 1);
        ASSERT_EQ(r.Status(), SYSTEM_UNDER_REPAIR);
        screen_background_draw("lx-cra.bmp");
        // Forgets what the page last recorded as shown, so this round is not compared with the
        // previous one.
        decks_shown() = DecksShown{};
        if (shown == kEngineers) {
            EngineeringAssignments(0);
        } else {
            ItemDetails();  // deck 1: systems 0-11, system 5 on line 5
            logistix_state().system = 5;
            logistix_state().system_line = 5;
            selected_row_redraw();
            if (shown == kStatus) RepairStatusPanel(5, false);
            else PartsPanel(5, 0);
        }
        const int row_top = 75 + 17 * 5 - 2;
        const auto details = [&] { return grab(250, 45, 180, 275); };
        const auto row = [&] { return grab(row_top, 330, 17, 274); };
        const auto engineers = [&] { return grab(100, 330, 40, 300); };
        auto drawn = shown == kEngineers ? engineers() : details();
        // Steps that change nothing shown leave the page as it is.
        for (int i = 0; i < 5; ++i) world_step();
        ASSERT_EQ(r.Condition(), 99);
        EXPECT_EQ(shown == kEngineers ? engineers() : details(), drawn) << "nothing changed, nothing redrawn";
        world_step();
        ASSERT_EQ(r.Condition(), 100) << "the sixth minute of work completes the repair";
        ASSERT_EQ(r.Status(), SYSTEM_OPERATIONAL);
        ASSERT_EQ(player_.CountEngineersOnSystem(5), 0);
        if (shown == kEngineers) {
            // The pixels are taken before the fresh draw, which paints over the same area; taken
            // afterwards, the comparison would prove nothing.
            const auto followed = engineers();
            EXPECT_NE(followed, drawn) << "the engineer's line changed";
            EngineeringAssignments(0);
            EXPECT_EQ(engineers(), followed) << "as a fresh draw shows it";
            continue;
        }
        // Both areas are saved before anything is redrawn by hand, so they hold what the world
        // step itself put on the screen.
        const auto followed = details();
        const auto row_followed = row();
        EXPECT_NE(followed, drawn) << "the open panel changed";
        // A click on the row again draws the row and the parts panel; the status panel's values
        // as its own buttons redraw them.
        selected_row_redraw();
        if (shown == kStatus) RepairStatusPanel(5, true);
        else PartsPanel(5, 0);
        EXPECT_EQ(details(), followed) << "the panel as a fresh draw shows it";
        EXPECT_EQ(row(), row_followed) << "the row as a fresh draw shows it";
    }
    // Both hooks are global and the first uses a pointer to this test's player, so they are
    // removed before the fixture goes away.
    game_time_step_install(nullptr);
    screen_loop_set_world_stepped({});
    for (auto& b : buttons)
        for (ScreenImage& i : b) FreeImage(i);
}

// Tries the same service with too little money and then with enough. The refusal returns 1 and
// changes neither the system nor the finances; the second call returns 0, repairs the system and
// takes the cost.
TEST_F(DecksRun, AVehiclesServiceIsRefusedWhenTheFinancesFallShort) {
    player_.PlayerCraftGroup = 1;  // aboard fighter 1
    bind_base();
    player_.Finances = 10;
    // fresh() sets up just the ship's own systems, so the fighter's are filled in here, with
    // system numbers and table rows counted from their separate starts.
    for (int i = 0; i < kFighterSystems; ++i)
        player_.FlightCraft[0].Systems[static_cast<size_t>(i)] = SystemRecord(kFirstFighterSystem + i, kFighterFirstRow + i);
    SystemRecord& hull = system(kFirstFighterSystem + 3);
    hull.SetCondition(50);
    hull.SetStatus(SYSTEM_DAMAGED);
    // A row without parts and with a unit marked 999 leaves labour as the whole price.
    data_tables().systems[kFighterFirstRow + 3] = row_of({999}, 2);
    EXPECT_EQ(vehicle_service(), 1);
    EXPECT_EQ(hull.Condition(), 50);
    EXPECT_EQ(player_.Finances, 10);
    EXPECT_EQ(player_.FlightCraft[0].ReactorCharge, 100);
    player_.Finances = 100000;
    EXPECT_EQ(vehicle_service(), 0);
    EXPECT_EQ(hull.Condition(), 100);
    // Two hours at 30 minutes for 50 points is 2 * 30 * 50 / 100 = 30 minutes, and 30 * 500 / 30 =
    // 500 credits, which leaves 99500. That is also why 10 credits were not enough.
    EXPECT_EQ(player_.Finances, 100000 - 2 * 30 * 50 / 100 * 500 / 30);
}

}  // namespace
