// The restart sequence: its steps in order, the player's craft chosen by the type code of its
// kind, set up in the start region and placed at its station (or the jump-in point), the launch
// from the station, the fleet's system damage kept, and the refusals (unknown model, missing
// start region).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gfx/GfxD3D.h"
#include "controls/orders.h"
#include "hud/hud_cvd.h"
#include "hud/hud_host.h"
#include "hud/hud_world.h"
#include "hud/hud_nid.h"
#include "hud/tacops.h"
#include "hud/view.h"
#include "player/crew_access.h"
#include "player/player.h"
#include "regions/connect.h"
#include "regions/region.h"
#include "regions/transition.h"
#include "world/fleet_craft.h"
#include "core/game_config.h"
#include "shell/mainloop.h"
#include "shell/restart.h"
#include "support/gamefix.h"
#include "support/gfxfix.h"
#include "support/regionfix.h"
#include "world/class.h"
#include "world/collision.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

class Restart : public ::testing::Test {
public:
    enum Kind { kRandom, kFighter, kShuttle, kCarrier, kStation, kRover, kKindCount };
protected:
    void SetUp() override {
        std::vector<ObjectData> recs(kKindCount);
        recs[kFighter].type_code = 22;
        recs[kFighter].shield_max = 800;
        recs[kShuttle].type_code = 20;
        recs[kCarrier].type_code = 24;
        recs[kStation].type_code = 26;
        recs[kRover].type_code = 18;
        objects_parse(objects_file_write(recs, {{"RANDOM.3D", "random", 0}, {"FIGHTER.3D", "fighter", 0},
                                                {"SHUTTLE.3D", "shuttle", 0}, {"CARRIER.3D", "carrier", 0},
                                                {"STATION.3D", "station", 0}, {"ROVER.3D", "rover", 0}},
                                          0),
                      "objects.dat");
        class_parse(class_file_write({{"SCOUT", 1, kFighter, {}, {}},
                                      {"TRANSPORT_SHUTTLE", 2, kShuttle, {}, {}},
                                      {"KORVANE", 3, kCarrier, {}, {}},
                                      {"STATION", 4, kStation, {}, {}},
                                      {"ROVER", 5, kRover, {}, {}}}),
                    "objclass.dat");
        RegionDesc nul = region("nulspace");
        RegionDesc start = region("STARTZ");
        StructureDesc gate;
        gate.id = 1;
        gate.kind = 4;
        gate.links = {3};
        gate.position = {5000, 0, 0};
        gate.name = "gate";
        gate.link_name = "to the empty region";
        start.structures.push_back(gate);
        RegionDesc ground = region("GROUNDZ");
        ground.surface = 7;
        ground.parent = 1;
        ground.palette_name = "ground";
        ground.body_picture = "ground";
        RegionDesc empty = region("EMPTYZ");
        connect_parse(connect_file_write({nul, start, ground, empty}), "connect.dat");
        // Each region's group file shows its structures with one box model.
        files.main["STATION.3D"] = testsupport::box_model_file(50);
        for (const RegionDesc* r : {&nul, &start, &empty})
            files.main[r->name + ".3DC"] = group_file_write(testsupport::region_group(*r, "STATION.3D"));
        files.main["NULL.3DC"] = group_file_write(testsupport::region_group(ground, "STATION.3D"));
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
        fleet_craft_records_init();
        gamer = &player;
        PlayerCraft = nullptr;
        game_config().SetExitOption(0);
    }
    void TearDown() override {
        world_reset(false);
        gamer = nullptr;
        testsupport::world_free();
        class_free();
        objects_free();
        game_config().SetExitOption(0);
        gfx.reset();
    }
    static RegionDesc region(const char* name) { return testsupport::region_with_stations(name, {}); }
    void start_as(const char* craft_class, const char* model, const char* region_name = "STARTZ") {
        player.AssetClass = craft_class;
        player.AssetModel = model;
        player.StartRegion = region_name;
        player.DockLocation = "HOME DOCK";
        restart();
    }

    testsupport::NullDriverScope driver;
    testsupport::GfxFiles files;
    std::unique_ptr<GfxD3D> gfx;
    PlayerRecord player;
};

TEST_F(Restart, RunsItsStepsInOrder) {
    testsupport::CapturedLog log(2);
    start_as("NONE", "fighter.3d");
    const std::string text = log.text();
    size_t at = 0;
    for (const char* line : {"Entering restart() @ 'HOME DOCK'", "Freeing heap", "Initialise message queue",
                             "Flushing regions", "Flushing groups", "alliance_init()", "Initialise waypoints",
                             "Loading start region", "Reset planets", "Initialise palette", "Leaving restart()"}) {
        const size_t found = text.find(std::string(line) + "\n", at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        at = found;
    }
    // Every space region was loaded, the surface region was not.
    EXPECT_EQ(region_at(1)->loaded, 1);
    EXPECT_EQ(region_at(3)->loaded, 1);
    EXPECT_EQ(region_at(2)->loaded, 0);
    EXPECT_EQ(Clock.game_minutes, player.GameClock);
}

TEST_F(Restart, TheCraftIsTheFleetRecordOfItsKindsTypeCode) {
    struct Case {
        const char* craft_class;
        const char* model;
        int slot;
        int16_t script_id;
        const char* label;
        int32_t speed_limit;
        int32_t group;  // where the player record says the player is
    };
    for (const Case& c : {Case{"NONE", "FIGHTER.3D", 1, 4100, "FC", 100, 1},
                          Case{"TRANSPORT SHUTTLE", "", 17, 4101, "SC", 100, 2},
                          Case{"korvane", "", 0, 4099, "COMMAND CRAFT", 225, 0},
                          Case{"ROVER", "", 33, 4102, "OC", 100, 3}}) {
        start_as(c.craft_class, c.model);
        FleetCraftRecord& craft = fleet_craft(c.slot);
        ASSERT_EQ(PlayerCraft, &craft) << c.craft_class;
        EXPECT_EQ(craft.craft_slot, c.slot);
        EXPECT_EQ(craft.in_service, 1);
        EXPECT_EQ(craft.region, region_at(1));
        EXPECT_EQ(region_at(1)->objects, &craft);
        EXPECT_EQ(craft.script_id, c.script_id);
        EXPECT_EQ(craft.label, c.label);
        EXPECT_EQ(craft.speed_limit, c.speed_limit);
        EXPECT_EQ(craft.docked, 2);  // in space
        EXPECT_EQ(craft.flags & 0x1c00u, 0x1000u);
        EXPECT_EQ(craft.race, player.Race);
        EXPECT_EQ(game_config().GetExitOption() & 3, 1);  // the flight loop launches from space
        EXPECT_EQ(ViewState, 31);
        EXPECT_EQ(player.PlayerCraftGroup, c.group) << c.craft_class;
        EXPECT_EQ(player.PlayerCraftIndex, 0) << c.craft_class;
    }
    EXPECT_EQ(fleet_craft(1).field_level, 800);  // the field level starts at the class's shield points
}

TEST_F(Restart, TheTableOfTypeCodes) {
    const std::pair<int, int> table[] = {{21, 0}, {23, 0}, {24, 0}, {19, 1}, {22, 1}, {20, 17}, {18, 33}, {28, 33},
                                         {11, 64}, {17, 64}, {26, 64}, {5, 65}, {9, 65}, {0, -1}, {12, -1}, {27, -1}};
    for (auto [type, slot] : table) EXPECT_EQ(player_craft_slot_for_type(type), slot) << type;
}

TEST_F(Restart, AModelNoKindHasLeavesNoCraftAndAMissingStartRegionIsFatal) {
    start_as("NONE", "NOSUCH.3D");
    EXPECT_EQ(PlayerCraft, nullptr);
    for (int slot = 0; slot < kFleetCraftCount; ++slot) EXPECT_EQ(fleet_craft(slot).in_service, 0);

    GameExit e = testsupport::expect_game_exit([&] { start_as("NONE", "FIGHTER.3D", "NOWHEREZ"); });
    EXPECT_EQ(e.exit_code, 1);
    EXPECT_NE(std::string(e.what()).find("NOWHEREZ"), std::string::npos);
}

TEST_F(Restart, AStartOnAPlanetSurfaceAsksForTheLaunchFromTheBase) {
    start_as("ROVER", "", "GROUNDZ");
    FleetCraftRecord& craft = fleet_craft(33);
    ASSERT_EQ(PlayerCraft, &craft);
    EXPECT_EQ(game_config().GetExitOption() & 3, 2);
    EXPECT_EQ(craft.docked, 1);
    EXPECT_EQ(craft.flags & 0x1c00u, 0x400u);
    EXPECT_EQ(craft.speed, 0.0f);
}

TEST_F(Restart, TheCraftIsPlacedFourStationRadiiOutAlongTheStationsLaunchDirection) {
    RegionRecord& r = *region_at(3);
    auto* station = new DynamicObject;
    dynamic_init(station, &r, kStation, nullptr, false);
    region_object_insert(r, station, nullptr);
    place_at(*station, {1000, 0, 0}, {1000, 10, 0});  // the launch direction is +Y
    station->radius = 250;
    player.AssetClass = "SCOUT";
    FleetCraftRecord& fighter = fleet_craft(1);
    craft_setup(fighter, &r);
    EXPECT_NEAR(fighter.placement.position.x, 1000, 1e-6);
    EXPECT_NEAR(fighter.placement.position.y, 1000, 1e-6);
    EXPECT_NEAR(placement_column(fighter.placement, 0).y, 1.0, 1e-6);  // facing away from it
    EXPECT_FLOAT_EQ(fighter.speed, 20.0f);
    EXPECT_EQ(fighter.velocity.x, 0.0);

    player.AssetClass = "KORVANE";
    FleetCraftRecord& command = fleet_craft(0);
    craft_setup(command, &r);
    EXPECT_FLOAT_EQ(command.speed, 500.0f);
    // A station is found before it: the command ship goes beside the same station.
    EXPECT_NEAR(command.placement.position.y, 1000, 1e-6);
}

TEST_F(Restart, WithoutAStationTheCraftArrivesAtTheJumpInPoint) {
    start_as("SCOUT", "", "EMPTYZ");
    // A region without structures: the origin, looking along +X.
    EXPECT_EQ(fleet_craft(1).placement.position.x, 0.0);
    EXPECT_NEAR(placement_column(fleet_craft(1).placement, 0).x, 1.0, 1e-6);

    start_as("SCOUT", "", "STARTZ");
    // Beside the gate at (5000, 0, 0): its radius and 15000 to 30000 more out along X.
    const Vector3d p = fleet_craft(1).placement.position;
    EXPECT_GE(p.x, 5000 + 15000);
    EXPECT_LT(p.x, 5000 + 30000 + 100);
    EXPECT_FLOAT_EQ(fleet_craft(1).speed, 20.0f);
}

TEST_F(Restart, TheStationLaunchStartsTheLaunchRunOfASpaceCraft) {
    player.FlightCraft[0].ReactorCharge = 40;
    start_as("SCOUT", "");
    FleetCraftRecord& craft = fleet_craft(1);
    EXPECT_EQ(craft.fuel, 40 * 1000000) << "the restart loads the store from the craft's record";
    station_launch();
    // The launch run watches the craft from outside; the cockpit view comes after it.
    EXPECT_EQ(ExternalCameraOn, 1);
    EXPECT_EQ(ViewTarget, &craft);
    EXPECT_EQ(craft.fuel, 100000000);
    EXPECT_EQ(player.FlightCraft[0].ReactorCharge, 100) << "store and record filled alike";
    EXPECT_EQ(craft.launch_flags, 1);
    EXPECT_TRUE(player.DockLocation.empty());
    EXPECT_EQ(transition_state().kind, kTransitionLaunch);
    EXPECT_EQ(transition_state().countdown, 5500);
    // The run flies the craft out for 5.5 s, then ends in the cockpit.
    for (int i = 0; i < 60 && transition_sequence_running(); ++i) transition_step(100);
    EXPECT_FALSE(transition_sequence_running());
    EXPECT_EQ(ViewState, 6);
    EXPECT_EQ(ExternalCameraOn, 0);
    EXPECT_EQ(craft.set_speed, 100);

    start_as("ROVER", "", "GROUNDZ");
    station_launch();
    EXPECT_EQ(ViewState, 18);
    EXPECT_EQ(fleet_craft(33).speed, 0.0f);
    EXPECT_EQ(fleet_craft(33).launch_flags & 3, 0);
}

// Hits stay in the player record until they are repaired: the restart neither refills the
// systems of the craft the player flies nor those of the fleet's other craft; it clears only
// the fleet records' flight state (the last damaged system among it).
TEST_F(Restart, TheFleetsSystemDamageOutlivesTheRestart) {
    struct Case {
        const char* craft_class;
        int slot;
    } const cases[] = {{"KORVANE", 0}, {"SCOUT", 1}, {"TRANSPORT_SHUTTLE", 17}};
    for (const Case& k : cases) {
        // HULL/ARMOR 30, TRACTOR BEAM CONTROL 55, fighter 1's hull 20, shuttle 1's hull 65.
        for (auto [system, level] : {std::pair{&player.ShipSystems[63], 30}, std::pair{&player.ShipSystems[29], 55},
                                     std::pair{&player.FlightCraft[0].Systems[15], 20},
                                     std::pair{&player.Shuttles[0].Systems[11], 65}}) {
            system->SetCondition(level);
            system->SetStatus(SYSTEM_DAMAGED);
        }
        for (int slot : {0, 1, 17}) fleet_craft(slot).last_damaged_system = 15;
        start_as(k.craft_class, "");
        ASSERT_EQ(fleet_craft(k.slot).in_service, 1) << k.craft_class;
        EXPECT_EQ(player.ShipSystems[63].Condition(), 30) << k.craft_class;
        EXPECT_EQ(player.ShipSystems[29].Condition(), 55) << k.craft_class;
        EXPECT_EQ(player.FlightCraft[0].Systems[15].Condition(), 20) << k.craft_class;
        EXPECT_EQ(player.Shuttles[0].Systems[11].Condition(), 65) << k.craft_class;
        // What the world reads of them.
        EXPECT_EQ(craft_system_condition(0, 63), 30) << k.craft_class;
        EXPECT_EQ(craft_system_condition(1, 15), 20) << k.craft_class;
        EXPECT_EQ(craft_system_condition(17, 11), 65) << k.craft_class;
        for (int slot : {0, 1, 17}) EXPECT_EQ(fleet_craft(slot).last_damaged_system, -1) << k.craft_class << " " << slot;
        world_reset(false);
    }
}

TEST_F(Restart, AWorldResetFreesCraftThatFollowTheFleetCraftInARegionList) {
    start_as("SCOUT", "");
    FleetCraftRecord& craft = fleet_craft(1);
    ASSERT_NE(craft.region, nullptr);
    RegionRecord& start = *craft.region;
    // A craft launched later joins the list behind the player's craft.
    auto* fighter = new DynamicObject;
    dynamic_init(fighter, &start, kFighter, nullptr, false);
    region_object_insert(start, fighter, nullptr);
    ASSERT_EQ(craft.next, start.objects_tail);
    int listed = 0;
    for (const DynamicObject* o = start.objects; o; o = static_cast<const DynamicObject*>(o->next)) ++listed;
    testsupport::CapturedLog log(3);
    world_reset(false);
    // The unload walks the whole list, past the fleet craft to the one behind it (and frees it).
    EXPECT_EQ(log.count("freeing ", ""), listed) << log.text();
}

// A craft of the old world that the player had picked on the tactical map, tracked, given an
// order and watched through the missile camera, and the region's gate he had targeted, are
// forgotten with the world: the map opened in the next flight does not read them.
TEST_F(Restart, AWorldResetLeavesNoKeeperOfTheOldWorldsObjects) {
    start_as("SCOUT", "");
    RegionRecord& start = *fleet_craft(1).region;
    auto* raider = new DynamicObject;
    dynamic_init(raider, &start, kFighter, nullptr, false);
    region_object_insert(start, raider, nullptr);
    DynamicObject* gate = start.structures.at(0).object;  // an object of the region's group
    ASSERT_NE(gate, nullptr);
    TacOpsSelected = gate;
    TacOpsTracked = raider;
    missile_camera = raider;
    pending_order.target = raider;
    avoid_obstacle = raider;
    fleet_craft(1).selected_target = gate;
    fleet_craft(1).waypoint_object = raider;

    world_reset(false);

    // The map's panel asks where its selection is: reading through a freed object is caught by
    // AddressSanitizer.
    EXPECT_FALSE(TacOpsSelected && TacOpsSelected->region);
    EXPECT_EQ(TacOpsSelected, nullptr);
    EXPECT_EQ(TacOpsTracked, nullptr);
    EXPECT_EQ(missile_camera, nullptr);
    EXPECT_EQ(pending_order.target, nullptr);
    EXPECT_EQ(avoid_obstacle, nullptr);
    EXPECT_EQ(fleet_craft(1).selected_target, nullptr);
    EXPECT_EQ(fleet_craft(1).waypoint_object, nullptr);
}

TEST_F(Restart, AWorldResetReleasesTheNidsRoute) {
    start_as("SCOUT", "");
    FleetCraftRecord& craft = fleet_craft(1);
    ASSERT_EQ(PlayerCraft, &craft);
    craft.dest_region_index = 3;  // the course to the empty region, through the start region's gate
    craft.nid_page = 1;
    hud_host_set(gfx.get(), 640, 480);
    gfx->BeginScene();
    route_page(4, 195, 346, 475);
    gfx->EndScene();
    hud_host_set(nullptr, 640, 480);
    ASSERT_NE(hud_route_cached(), nullptr);
    ASSERT_EQ(hud_route_to(), 3);
    world_reset(false);
    EXPECT_EQ(hud_route_cached(), nullptr);
    EXPECT_EQ(hud_route_from(), -1);
    EXPECT_EQ(hud_route_to(), -1);
}

}  // namespace
