// The sample tables that mkdata signs and packs: every table loads from the game folder's first
// library, and the player record built at start-up finds them.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>

#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "resource/digest.h"
#include "resource/mfs.h"
#include "support/mkdata_suite.h"

namespace {

// What keeps a class from starting a career with every bay at 0 or more, one line a fault: a new
// career's stock is every item's default stock, counted into the bays (a class with fewer than two
// bays of a kind keeps both categories of that kind in its first bay) before the class's excluded
// items are taken out. So a bay the class has must hold the whole default stock it takes, and a
// bay it lacks may take nothing the class keeps.
std::vector<std::string> bay_faults(const AssetClass& c, const std::vector<ItemRecord>& items) {
    std::array<int, 4> all{}, kept{};
    for (size_t i = 0; i < items.size(); ++i) {
        const int category = items[i].CargoBay();
        if (category > 3) continue;
        const int bay = category < 2 ? (c.CargoBays() >= 2 ? category : 0) : (c.WeaponBays() >= 2 ? category : 2);
        const int units = items[i].DefaultStock() * items[i].Displacement();
        all[static_cast<size_t>(bay)] += units;
        if (c.HasItem(static_cast<int>(i))) kept[static_cast<size_t>(bay)] += units;
    }
    static const char* const kBays[4] = {"CARGO BAY 1", "CARGO BAY 2", "WEAPON BAY 1", "WEAPON BAY 2"};
    const std::array<int16_t, 4> capacity = c.BayCapacities();
    std::vector<std::string> faults;
    for (size_t b = 0; b < 4; ++b) {
        const bool has = b < 2 ? static_cast<int>(b) < c.CargoBays() : static_cast<int>(b) - 2 < c.WeaponBays();
        if (has && all[b] > capacity[b])
            faults.push_back(c.Name() + " " + kBays[b] + ": stock of " + std::to_string(all[b]) + " units in " +
                             std::to_string(capacity[b]));
        else if (!has && kept[b] > 0)
            faults.push_back(c.Name() + " " + kBays[b] + ": stock of " + std::to_string(kept[b]) +
                             " units and no such bay");
    }
    return faults;
}

TEST(BayFaults, AnOverfullOrMissingBayIsReported) {
    std::vector<ItemRecord> items(4);
    items[0].cargo_bay = 0, items[0].displacement = 10, items[0].default_stock = 30;  // 300 units
    items[1].cargo_bay = 1, items[1].displacement = 5, items[1].default_stock = 20;   // 100
    items[2].cargo_bay = 2, items[2].displacement = 3, items[2].default_stock = 10;   // 30
    items[3].cargo_bay = 5, items[3].displacement = 1, items[3].default_stock = 999;  // no bay
    AssetClass c;
    c.model = "TEST";
    c.cargo_bay = {2, 800};
    c.weapon_bay = {1, 30};
    EXPECT_TRUE(bay_faults(c, items).empty());
    c.cargo_bay = {1, 399};  // one hold for both cargo categories
    EXPECT_EQ(bay_faults(c, items), (std::vector<std::string>{"TEST CARGO BAY 1: stock of 400 units in 399"}));
    c.cargo_bay = {2, 800};
    c.weapon_bay = {0, 0};
    EXPECT_EQ(bay_faults(c, items), (std::vector<std::string>{"TEST WEAPON BAY 1: stock of 30 units and no such bay"}));
    c.item_excludes = {2};  // the weapon taken out: nothing is kept for the missing bay
    EXPECT_TRUE(bay_faults(c, items).empty());
}

class SampleTables : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        mount_game_folder();
        if (HasFatalFailure()) return;
        data_tables_free();
        asset_manager().Clear();
    }
    void TearDown() override {
        player_record_destroy();
        data_tables_free();
        asset_manager().Clear();
        player_library_set(0);
        unmount_game_folder();
    }
};

TEST_F(SampleTables, StartUpOrderLoadsEveryTable) {
    // What the game's initialisation does: the asset classes from the first library, then the
    // player record, whose construction loads the data tables.
    player_library_set(lib_);
    ASSERT_EQ(asset_manager().Load("assets.ini"), 0);
    EXPECT_TRUE(asset_manager().Problems().empty()) << asset_manager().Problems().front();
    GameExit fatal;
    ASSERT_NE(player_record_create(player_library(), &fatal), nullptr);
    ASSERT_NE(gamer, nullptr);
    const DataTables& t = data_tables();
    EXPECT_TRUE(t.systems_loaded && t.items_loaded && t.navchart_loaded && t.navdata_loaded && t.soundfx_loaded &&
                t.assetsmp_loaded)
        << testsupport::read_file(kGeneralDebugLog);

    const AssetClass* ship = asset_manager().FindByModel("KORVANE.3D");
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(asset_name(*ship), "KORVANE");
    EXPECT_EQ(asset_fighter_count(*ship), 8);
    EXPECT_EQ(asset_name(*asset_fighter(*ship, 7)), "WASP");
    EXPECT_EQ(asset_shuttle_count(*ship), 4);
    EXPECT_EQ(asset_other_craft_count(*ship), 4);
    EXPECT_EQ(ship->BayCapacities(), (std::array<int16_t, 4>{7500, 7500, 250, 250}));
    EXPECT_EQ(ship->OfficerList().size(), 8u);
    EXPECT_FALSE(ship->HasSystem(23));
    EXPECT_TRUE(ship->HasSystem(41));
    EXPECT_FALSE(ship->HasSystem(42));

    ASSERT_EQ(t.systems.size(), 107u);
    EXPECT_EQ(t.systems[0].values[1], 999);
    ASSERT_EQ(t.items.size(), 403u);
    EXPECT_EQ(t.items[196].Name(), "SURVEY PROBE");
    EXPECT_EQ(t.items[284].Name(), "PROXIMITY MINE");
    EXPECT_EQ(t.items[58].CargoBay(), 5);
    EXPECT_EQ(t.items[400].CargoBay(), 4);
    // The command table's officer titles and the crew groups the statistics count in the plural.
    EXPECT_EQ(t.items[387].Name(), "CHIEF ENGINEER");
    EXPECT_EQ(t.items[394].Name(), "TACTICAL OFFICER");
    EXPECT_EQ(t.items[395].Name(), "PILOT");
    EXPECT_EQ(t.items[396].Name(), "SYSTEM ENGINEER");
    EXPECT_EQ(t.items[401].Name(), "PRISONER");
    // The spare craft the replacement offers draw on, kept in the craft's own bays.
    EXPECT_EQ(t.items[168].CargoBay(), 5);
    EXPECT_EQ(t.items[225].CargoBay(), 5);
    EXPECT_EQ(t.stars.size(), 4u);
    EXPECT_EQ(t.planets.size(), 11u);
    EXPECT_EQ(t.planets[0].station, "ASHBY DOCK");
    EXPECT_EQ(t.nav_names.Lookup(100), "ASHBY DOCK");
    EXPECT_EQ(t.nav_names.Lookup(9999), "SPACE");
    EXPECT_EQ(t.messages[2].Text(), "HULL BREACH ON DECK %d");
    EXPECT_EQ(t.messages[0].Text(), "ALL DECKS REPORT READY");
    EXPECT_EQ(t.messages[0].Sound(), "SFXV000");
    // Every report the crew posts has a text; the four system reports take the system's name.
    EXPECT_EQ(t.messages[479].Text(), "RESEARCH OFFICER AT THE RESEARCH LAB");
    EXPECT_EQ(t.messages[389].Text(), "FIGHTER BAY");  // one bay: each is reported on its own
    for (int predicate = 439; predicate <= 442; ++predicate) {
        const std::string& text = t.messages[static_cast<size_t>(predicate)].Text();
        EXPECT_EQ(text.find("%s"), text.rfind('%')) << predicate << ": one %s and no other conversion";
        EXPECT_NE(text.find("%s"), std::string::npos) << predicate;
    }
    for (int m : {163, 164, 196, 201, 214, 297, 302, 308, 315, 320, 324, 335, 356, 405, 426, 434, 445, 448, 459, 467})
        EXPECT_EQ(t.messages[static_cast<size_t>(m)].Text().find("CREW REPORT"), std::string::npos) << m;
    // The base markets are drawn once the tables are in.
    EXPECT_TRUE(base_properties_table().Initialised());
    EXPECT_EQ(base_properties_table()[0].planet, 0);
    EXPECT_GT(base_properties_table()[0].price[1], 0);
    EXPECT_EQ(station_map_of(0).FindFor("COMMANDER", "HAULER"), 2) << "ASHBY DOCK has its own section";
    EXPECT_EQ(station_map_of(4).Find("PLANETARY SUPPORT PILOT"), -1) << "VANTA RING takes the default section";
    // Every station and base of the chart keeps a market: the quick start's headquarters too.
    for (size_t i = 0; i < t.planets.size(); ++i) {
        const PlanetRecord& p = t.planets[i];
        if (p.station == "-" && p.starbase == "-") continue;
        EXPECT_GT(base_properties_table()[static_cast<int>(i)].price[1], 0) << p.Name();
    }
    const auto hq = std::find_if(t.planets.begin(), t.planets.end(), [](const PlanetRecord& p) { return p.station == "VIDEZOHQ"; });
    ASSERT_NE(hq, t.planets.end()) << "the headquarters of the quick start is on the chart";
    EXPECT_EQ(hq->Name(), "XC1") << "named as the quick start's location";
    EXPECT_EQ(base_map_of(1).Find("ELITE FORCE PILOT"), 2) << "CORVIN HOLD takes the default section";
    EXPECT_EQ(base_map_of(1).Find("MOBILE INFANTRY MARINE"), 0);
    EXPECT_EQ(base_map_of(2).Find("COMMANDER"), 0) << "MIRE has no starbase";
}

TEST_F(SampleTables, EveryClassStartsACareerWithRoomInItsBays) {
    player_library_set(lib_);
    ASSERT_EQ(asset_manager().Load("assets.ini"), 0);
    ASSERT_EQ(data_tables_load(lib_), 0);
    const auto& items = data_tables().items;
    ASSERT_EQ(items.size(), 403u);
    ASSERT_GT(asset_manager().Count(), 0);
    for (int i = 0; i < asset_manager().Count(); ++i)
        for (const std::string& fault : bay_faults(*asset_manager().GetClass(i), items)) ADD_FAILURE() << fault;
    // The carrier's stock holds every kind of store and craft its screens show.
    for (int item : {168, 225, 98, 188, 196, 284, 285, 257, 277, 283})
        EXPECT_GT(items[static_cast<size_t>(item)].DefaultStock(), 0) << item;
}

TEST_F(SampleTables, ATamperedAssetTableIsRefusedAndAMissingOneReported) {
    player_library_set(lib_);
    EXPECT_EQ(asset_manager().Load("nothere.ini"), -1);
    // The same library with a loose, tampered assets.ini in front of the archive member.
    const uint8_t* bytes = MFSload(lib_, "assets.ini");
    ASSERT_NE(bytes, nullptr);
    std::string text(reinterpret_cast<const char*>(bytes), MFSstat(lib_, "assets.ini")->size);
    EXPECT_GE(digest_verify_buffer(text.data(), text.size()), 0);
    text[text.size() - 2] ^= 0x20;
    MFScloseall();
    testsupport::write_file(dir_->path() + "/kvlsetup2.ini",
                            "[RESOURCE]\narchive=tampered.res\ndirectory=loose\\\ninclude=*.*\n");
    testsupport::write_file(dir_->path() + "/loose/assets.ini", text);
    ASSERT_TRUE(MFSinit("kvlsetup2.ini"));
    int lib = MFSopen(0, "tampered.res");
    ASSERT_GT(lib, 0);
    player_library_set(lib);
    EXPECT_EQ(asset_manager().Load("assets.ini"), 1);
    EXPECT_EQ(asset_manager().Count(), 0);
    EXPECT_NE(testsupport::read_file(kGeneralDebugLog).find("File ASSETS.INI authenticity verification failed"),
              std::string::npos);
    std::remove(kGeneralDebugLog);
}

}  // namespace
