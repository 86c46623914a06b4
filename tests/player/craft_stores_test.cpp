// Craft stores and weapon slots: store places by craft, weapon-slot kinds, the special weapon and
// its decoder, the launch model table over a small object table, the empty-stores test and the
// launcher list rebuild.
#include <gtest/gtest.h>

#include "player/craft_stores.h"
#include "core/flight_state.h"
#include "player/player.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"

namespace {

class CraftStoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        fleet_craft_records_init();
        gamer = &player;
        player.WeaponPodSlot.fill(9999);
        player.MineSlot.fill(9999);
        // The fighters' and ground vehicles' store places start empty, as a new career's do.
        for (auto& f : player.FlightCraft) f.WeaponSlot.fill(9999);
        for (auto& v : player.GroundVehicles) v.WeaponSlot.fill(9999);
        object_kind_names() = {{"CARGO1.3D", "Freighter", 0},
                               {"cluster.3d", "Cluster", 0x1000},
                               {"RANDOM.3D", "Random", 0x1400},
                               {"PROBE.3D", "Probe", 0x1000}};
    }
    void TearDown() override {
        object_kind_names().clear();
        for (int s = 0; s < kFleetCraftCount; ++s) fleet_craft(s) = FleetCraftRecord{};
        fleet_craft_records_init();
        PlayerCraft = nullptr;
        gamer = nullptr;
    }
    // Weapon slot `slot` of a craft names store place `place`.
    static void Names(FleetCraftRecord& c, int slot, int place) {
        c.weapon_locks[static_cast<size_t>(slot)].slot = static_cast<int8_t>(place);
    }
    PlayerRecord player;
    FleetCraftRecord& cc = fleet_craft(kSlotCommandCraft);
    FleetCraftRecord& fighter = fleet_craft(3);
};

TEST_F(CraftStoresTest, StorePlacesByCraft) {
    player.WeaponPodSlot[0] = 257;
    player.WeaponPodSlot[19] = 258;
    player.MineSlot[0] = 290;
    player.MineSlot[9] = 291;
    const struct {
        int slot, place, item;
    } cases[] = {{0, -1, -1},  {0, 0, 257},   {0, 19, 258}, {0, 20, 290}, {0, 29, 291}, {0, 30, -1},
                 {3, 0, 9999}, {3, 9, 9999},  {3, 10, -1},  {40, 0, 9999}, {20, 0, -1}, {66, 0, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(store_item(&fleet_craft(c.slot), c.place), c.item) << c.slot << "/" << c.place;
        EXPECT_EQ(hardpoint_item(&fleet_craft(c.slot), c.place), c.item == -1 ? 9999 : c.item);
    }
    EXPECT_EQ(store_item(nullptr, 0), -1);
    EXPECT_EQ(player_store_id(19), 258);
    EXPECT_EQ(player_store_id(20), 9999);
}

TEST_F(CraftStoresTest, WeaponSlotKindsAndItems) {
    player.WeaponPodSlot[3] = 260;
    Names(cc, 1, 25);
    Names(cc, 2, 3);
    Names(cc, 3, 30);
    Names(fighter, 0, 25);
    EXPECT_EQ(weapon_slot_kind(&cc, 1), 8);
    EXPECT_EQ(weapon_slot_kind(&cc, 2), 4);
    EXPECT_EQ(weapon_slot_kind(&cc, 3), 0);
    EXPECT_EQ(weapon_slot_kind(&cc, 4), 0);  // names no place
    EXPECT_EQ(weapon_slot_kind(&cc, 99), 0);
    EXPECT_EQ(weapon_slot_kind(&fighter, 0), 0);  // the same place on a fighter is none
    Names(fighter, 0, 3);
    EXPECT_EQ(weapon_slot_kind(&fighter, 0), 4);
    EXPECT_EQ(weapon_slot_item(&cc, 2), 260);
    EXPECT_EQ(weapon_slot_item(&cc, 4), 9999);
    // Slots 1-8 of the player's command craft designate places; slot 0 does not.
    Names(cc, 0, 7);
    PlayerCraft = &cc;
    EXPECT_TRUE(weapon_slot_designated(25));
    EXPECT_FALSE(weapon_slot_designated(7));
    PlayerCraft = &fighter;
    EXPECT_FALSE(weapon_slot_designated(25));
}

TEST_F(CraftStoresTest, TheSpecialWeaponNeedsItsDecoder) {
    player.WeaponPodSlot[2] = 257;
    player.Stock[379] = 1;
    EXPECT_EQ(special_weapon_item(20), 9999);
    EXPECT_FALSE(special_weapon_loaded(20));
    player.Stock[380] = 1;
    EXPECT_EQ(special_weapon_item(20), 379);
    EXPECT_TRUE(special_weapon_loaded(20));  // RANDOM.3D is flagged 0x400 and 0x1000
    EXPECT_EQ(special_weapon_item(2), 257);
    EXPECT_FALSE(special_weapon_loaded(2));  // the cluster lacks 0x400
    EXPECT_EQ(special_weapon_item(21), 9999);
}

TEST_F(CraftStoresTest, LaunchModelsAreLookedUpByNameAndRecached) {
    EXPECT_EQ(item_table_index(257), 1);  // "CLUSTER.3D" against "cluster.3d"
    EXPECT_EQ(item_table_index(379), 2);
    EXPECT_EQ(item_table_index(196), 3);
    EXPECT_EQ(item_table_index(198), 3);
    EXPECT_EQ(item_table_index(12), -1);   // no row
    EXPECT_EQ(item_table_index(258), -1);  // a row whose model has no kind
    EXPECT_EQ(item_table_index(9999), -1);
    // A reloaded object table moves the kind: the cached index follows it.
    object_kind_names().insert(object_kind_names().begin(), ObjectKindName{"BUOY.3D", "Buoy", 0});
    EXPECT_EQ(item_table_index(257), 2);
    object_kind_names().clear();
    EXPECT_EQ(item_table_index(257), -1);
}

TEST_F(CraftStoresTest, StoresAreEmptyWhenOnlySpecialWeaponsAreLeft) {
    player.WeaponPodSlot[4] = 379;  // a special weapon
    EXPECT_TRUE(object_stores_empty(&cc, 1, 1));
    player.MineSlot[2] = 290;
    EXPECT_FALSE(object_stores_empty(&cc, 1, 1));
    EXPECT_TRUE(object_stores_empty(&cc, 1, 0));
    player.WeaponPodSlot[5] = 257;
    EXPECT_FALSE(object_stores_empty(&cc, 1, 0));
    EXPECT_TRUE(object_stores_empty(&cc, 0, 0));
    EXPECT_TRUE(object_stores_empty(&fighter, 1, 1));  // its places are empty
}

TEST_F(CraftStoresTest, LauncherListRebuild) {
    player.WeaponPodSlot[0] = 257;
    player.WeaponPodSlot[5] = 196;
    player.WeaponPodSlot[6] = 12;  // an item without a launch model
    ASSERT_EQ(stores_list_rebuild(&cc), 1);
    ASSERT_EQ(cc.launchers.size(), 20u);
    EXPECT_EQ(cc.launcher_visible, 10);
    EXPECT_EQ(cc.launchers[0].loaded, 1);
    EXPECT_EQ(cc.launchers[0].kind, 1);
    EXPECT_EQ(cc.launchers[5].kind, 3);
    EXPECT_EQ(cc.launchers[6].loaded, 1);
    EXPECT_EQ(cc.launchers[6].kind, 0);
    EXPECT_EQ(cc.launchers[1].loaded, 0);
    // A second rebuild replaces the list rather than adding to it.
    player.WeaponPodSlot[0] = 9999;
    stores_list_rebuild(&cc);
    EXPECT_EQ(cc.launchers.size(), 20u);
    EXPECT_EQ(cc.launchers[0].loaded, 0);
    ASSERT_EQ(stores_list_rebuild(&fighter), 1);
    EXPECT_EQ(fighter.launchers.size(), 10u);
    EXPECT_EQ(fighter.launcher_visible, 5);
    FleetCraftRecord& shuttle = fleet_craft(20);
    EXPECT_EQ(stores_list_rebuild(&shuttle), 0);
    EXPECT_TRUE(shuttle.launchers.empty());
    EXPECT_EQ(stores_list_rebuild(nullptr), 0);
}

}  // namespace

TEST_F(CraftStoresTest, SameItemIsCountedOverTheTenPlaces) {
    FleetCraftRecord& vehicle = fleet_craft(40);
    player.GroundVehicles[7].WeaponSlot = {283, 283, 9999, 283, 9999, 9999, 9999, 9999, 9999, 283};
    player.FlightCraft[2].WeaponSlot[4] = 257;
    EXPECT_EQ(same_store_count(&vehicle, 283), 4);
    EXPECT_EQ(same_store_count(&vehicle, 257), 0);
    EXPECT_EQ(same_store_count(&fighter, 257), 1);
    player.WeaponPodSlot.fill(283);  // the command craft has no ten places
    EXPECT_EQ(same_store_count(&cc, 283), 0);
    EXPECT_EQ(same_store_count(nullptr, 283), 0);
}

TEST_F(CraftStoresTest, SpecialWeaponArmingAndBlastComeFromTheLaunchedKind) {
    object_data().assign(4, ObjectData{});
    object_data()[2].arming_time = 12340;
    object_data()[2].blast_radius = 5000.0f;
    EXPECT_EQ(special_weapon_arming_ms(379), 12340);  // RANDOM.3D, kind 2
    EXPECT_FLOAT_EQ(special_weapon_blast_radius(379), 5000.0f);
    EXPECT_EQ(special_weapon_arming_ms(257), 0);  // a kind without them
    EXPECT_EQ(special_weapon_arming_ms(9999), 0);  // no kind
    EXPECT_FLOAT_EQ(special_weapon_blast_radius(12), 0.0f);
    object_data().clear();
}
