// The sample tables that mkdata signs and packs: every table loads from the game folder's first
// library, and the player record built at start-up finds them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "resource/digest.h"
#include "resource/mfs.h"
#include "support/mkdata_suite.h"

namespace {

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
    EXPECT_EQ(ship->BayCapacities(), (std::array<int16_t, 4>{3000, 3000, 1500, 1500}));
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
    EXPECT_EQ(t.stars.size(), 4u);
    EXPECT_EQ(t.planets.size(), 10u);
    EXPECT_EQ(t.planets[0].station, "ASHBY DOCK");
    EXPECT_EQ(t.nav_names.Lookup(100), "ASHBY DOCK");
    EXPECT_EQ(t.nav_names.Lookup(9999), "SPACE");
    EXPECT_EQ(t.messages[2].Text(), "HULL BREACH ON DECK %d");
    EXPECT_EQ(t.messages[0].Text(), "ALL DECKS REPORT READY");
    EXPECT_EQ(t.messages[0].Sound(), "SFXV000");
    // Every report the crew posts has a text; the four system reports take the system's name.
    EXPECT_EQ(t.messages[479].Text(), "RESEARCH OFFICER AT THE RESEARCH LAB");
    EXPECT_EQ(t.messages[389].Text(), "FIGHTER BAYS");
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
    EXPECT_EQ(station_map_of(3).Find("PLANETARY SUPPORT PILOT"), -1) << "VANTA RING takes the default section";
    EXPECT_EQ(base_map_of(1).Find("ELITE FORCE PILOT"), 2) << "CORVIN HOLD takes the default section";
    EXPECT_EQ(base_map_of(1).Find("MOBILE INFANTRY MARINE"), 0);
    EXPECT_EQ(base_map_of(2).Find("COMMANDER"), 0) << "MIRE has no starbase";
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
