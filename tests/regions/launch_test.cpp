// Launches of fleet craft from the command craft: the bay exits by slot, the refusals, the pilot
// rating and who takes control, the person in space, the departure of a stolen craft, and the
// recall of a shuttle. The world is a small object table and class file on the Null renderer;
// without an asset class each craft is built as the kind its record holds.
#include "regions/launch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/mathlib.h"
#include "gfx/GfxD3D.h"
#include "gfx/model_writer.h"
#include "player/crew_stations.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "regions/docking.h"
#include "regions/region.h"
#include "shell/upkeep.h"
#include "support/gfxfix.h"
#include "support/support.h"
#include "world/class.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/fleet_upkeep.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

// Numbers the object kinds by their place in the tables that SetUp builds: the object records, the
// kind names and the classes all rely on this order. A new kind goes before kKindCount, which
// sizes the record table, and needs a name at the same place.
enum Kind : int16_t { kRandom, kCarrier, kShuttle, kFighter, kVehicle, kMarine, kCommander, kKindCount };

// Builds the bytes of a model file with a single box and one material. Every craft in these tests
// uses the same shape, because only its presence matters and not its look.
std::vector<uint8_t> box(float half) {
    ModelWriterNode n;
    n.name = "hull";
    ModelWriterMaterial m;
    m.textures[0] = "hull.bmp";
    n.mesh.materials = {m};
    add_box(n.mesh, Vector3(), Vector3(half, half, half));
    return write_model(n);
}

// Builds a small world on the Null renderer, with models, object kinds, classes and one loaded
// region, and puts a turned command craft into it as the carrier. Tests prepare a craft, launch it
// by asset_launch, fighter_launch, support_craft_launch or the world step, and then compare its
// fleet record, the player's record and the log. The fleet records and several globals outlive a
// test, so TearDown resets the records and frees what SetUp loaded.
class Launch : public ::testing::Test {
protected:
    void SetUp() override {
        sine_table_build();
        for (const char* f : {"CARRIER.3D", "SHUTTLE.3D", "FIGHTER.3D", "ROVER.3D", "MARINE_SPACE_A.3D", "COMMANDER_A.3D"})
            files.main[f] = box(2.0f);
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
        std::vector<ObjectData> recs(kKindCount);
        recs[kCarrier].type_code = 24;
        recs[kShuttle].type_code = 20;
        recs[kFighter].type_code = 22;
        // Only the fighter needs a hull figure: the hull test takes percentages of it, which would
        // be equal if it were 0.
        recs[kFighter].hull_max = 800;
        recs[kVehicle].type_code = 21;
        recs[kMarine].type_code = recs[kCommander].type_code = 9;
        std::vector<ObjectKindName> names = {{"RANDOM.3D", "random", 0},   {"CARRIER.3D", "carrier", 0},
                                             {"SHUTTLE.3D", "shuttle", 0}, {"FIGHTER.3D", "fighter", 0},
                                             {"ROVER.3D", "rover", 0},     {"MARINE_SPACE_A.3D", "marine", 0},
                                             {"COMMANDER_A.3D", "commander", 0}};
        objects_parse(objects_file_write(recs, names, 0), "objects.dat");
        std::vector<ClassDesc> classes = {{"CARRIER", 1, kCarrier, {}, {}},       {"SHUTTLE", 2, kShuttle, {}, {}},
                                          {"FIGHTER", 3, kFighter, {}, {}},       {"ROVER", 4, kVehicle, {}, {}},
                                          {"MARINE_SPACE_A", 5, kMarine, {}, {}}, {"COMMANDER_A", 6, kCommander, {}, {}}};
        class_parse(class_file_write(classes), "objclass.dat");
        region_record_clear(space);
        space.group = &group;
        group.name = "XC1Z.3DC";
        space.name = "XC1Z";
        space.loaded = 1;  // its models are in
        fleet_craft_records_init();
        gamer = &player;
        // The record's launch rules pass: bays, chargers and the flight deck sound, the launch
        // control powered (without an asset class consumer 14 reads entry 19).
        for (int system : {32, 33, 55}) player.ShipSystems[static_cast<size_t>(system)].SetCondition(100);
        // Sixteen bays starting at system 34, one for each fighter slot from 1 to 16.
        for (int bay = 0; bay < 16; ++bay) player.ShipSystems[static_cast<size_t>(34 + bay)].SetCondition(100);
        player.PowerLevel[19] = 5;
        log_file = std::tmpfile();
        game_log_set(log_file, 2);
        // The command craft out in space, turned a quarter turn about the up axis.
        FleetCraftRecord& k = command();
        dynamic_init(&k, &space, kCarrier, nullptr, true);
        region_object_insert(space, &k, nullptr);
        k.in_service = 1;
        k.radius = 40;
        k.position_set(Vector3d{1000, 2000, 3000});
        // The rows are not those of an unturned craft on purpose. With an unturned carrier, a
        // launch that forgot to turn the exit point would still put the craft in the right place.
        k.placement.rot[0][0] = 0, k.placement.rot[0][1] = -1, k.placement.rot[0][2] = 0;
        k.placement.rot[1][0] = 1, k.placement.rot[1][1] = 0, k.placement.rot[1][2] = 0;
        k.placement.rot[2][0] = 0, k.placement.rot[2][1] = 0, k.placement.rot[2][2] = 1;
        PlayerCraft = &k;
    }
    void TearDown() override {
        // The game log lets go of the file before it is closed; a post made in between would write
        // to a closed file.
        game_log_set(nullptr, 0);
        std::fclose(log_file);
        space.objects = nullptr;
        for (FleetCraftRecord& c : fleet_craft_records()) {
            // release comes before the overwrite, because a fresh record no longer knows what the
            // old one held.
            c.release();
            c = FleetCraftRecord{};
        }
        fleet_craft_records_init();
        PlayerCraft = nullptr;
        gamer = nullptr;
        // Flushing repeats until a call reports that nothing was left to do. The renderer goes
        // last, after everything that was loaded with it in place.
        while (group_flush()) {
        }
        class_free();
        objects_free();
        gfx.reset();
    }
    static FleetCraftRecord& command() { return fleet_craft(kSlotCommandCraft); }
    // Fighter slot s aboard, ready (status 6), built as the fighter kind.
    FleetCraftRecord& ready_fighter(int s) {
        // The slot s counts from 1 and the player's records from 0, hence s - 1 below. Pilots are
        // seated by (s - 1) % 8, so fighters 1 and 9 would share a place and should not be readied
        // in the same test. A test that wants a pilot of its own has to seat him before this call.
        FleetCraftRecord& f = fleet_craft(s);
        f.kind = kFighter;
        player.FlightCraft[static_cast<size_t>(s - 1)].Status = 6;
        player.FlightCraft[static_cast<size_t>(s - 1)].Systems[0].SetCondition(100);
        player.FlightCraft[static_cast<size_t>(s - 1)].Systems[15].SetCondition(100);
        player.FlightCraft[static_cast<size_t>(s - 1)].ReactorCharge = 100;
        // A pilot in the cockpit unless the case seated one.
        if (player.FindFcPilot(s - 1) == 255) crew(kCrewPilots + (s - 1) % 8, DUTY_FC_PILOT + s - 1, 50, 100);
        // The crew are at their stations (the flight loop counts them every frame).
        CraftCrewCount[static_cast<size_t>(s)] = 1;
        return f;
    }
    // Returns everything logged so far, so a test may call it repeatedly while the game goes on
    // writing.
    std::string log() const {
        std::fflush(log_file);
        std::rewind(log_file);
        std::string s;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, log_file)) > 0) s.append(buf, n);
        // Moving back to the end lets the next post be appended. It is also the reposition that C
        // requires between reading and writing the same stream.
        std::fseek(log_file, 0, SEEK_END);
        return s;
    }
    void crew(int crew_index, int duty, int skill, int condition) {
        auto m = std::make_unique<CrewMember>();
        m->SetFlag(CREW_PRESENT);
        m->Duty = static_cast<int16_t>(duty);
        m->Skill = static_cast<uint8_t>(skill);
        m->Condition = static_cast<int8_t>(condition);
        // A fighter's pilot or copilot sits in its cockpit.
        if (duty >= DUTY_FC_PILOT && duty < DUTY_FC_PILOT + 32) m->CompartmentId = static_cast<int16_t>(59 + (duty - DUTY_FC_PILOT) % 16);
        // Whoever held this place is replaced. The compartment above is 59 plus the duty offset
        // modulo 16, so offsets 1 and 17, a pilot and a copilot, both sit in compartment 60.
        player.Crew[static_cast<size_t>(crew_index)] = std::move(m);
    }

    testsupport::NullDriverScope driver;
    testsupport::GfxFiles files;
    std::unique_ptr<GfxD3D> gfx;
    ModelGroup group;
    RegionRecord space;
    PlayerRecord player;
    FILE* log_file = nullptr;
};

TEST(LaunchExits, FightersLeaveByFourExitsAndOtherCraftByTheirOwn) {
    struct Case {
        int slot;
        Vector3d point, look;
    };
    const double a = 1280.00006, b = 640.00003;
    // Fighters take the four exits in turn by slot: 1 and 5 share the first, and 16 gets the
    // fourth. A vehicle stands clear of the carrier by both radii, 40 + 10 = 50, and looks away
    // from it, while the person in slot 66 starts at the carrier's radius of 40 alone.
    for (const Case& c : std::vector<Case>{{1, {-a, b, 0}, {1000, 0, 0}},
                                           {5, {-a, b, 0}, {1000, 0, 0}},
                                           {2, {-a, -b, 0}, {1000, 0, 0}},
                                           {3, {-a, 0, b}, {1000, 0, 0}},
                                           {16, {-a, 0, -b}, {1000, 0, 0}},
                                           {17, {-a, b, 0}, {1000, 0, 0}},
                                           {33, {-50, 0, 0}, {-1000, 0, 0}},
                                           {66, {0, -40, 0}, {0, 1000, 0}},
                                           {49, {0, 0, 0}, {1000, 0, 0}}}) {
        SCOPED_TRACE(c.slot);
        const LaunchExit e = launch_exit(c.slot, 40, 10);
        EXPECT_DOUBLE_EQ(e.point.x, c.point.x);
        EXPECT_DOUBLE_EQ(e.point.y, c.point.y);
        EXPECT_DOUBLE_EQ(e.point.z, c.point.z);
        EXPECT_DOUBLE_EQ(e.look.x, c.look.x);
        EXPECT_DOUBLE_EQ(e.look.y, c.look.y);
    }
    // Both skills count four times and the division drops the remainder: (100 + 0 + 181) / 181 =
    // 1.55 gives 1. The 181 added on top keeps the lowest rating at 1.
    EXPECT_EQ(pilot_rating(100, 0, 0), 1);
    EXPECT_EQ(pilot_rating(100, 20, 20), 2) << "(100 + 160 + 181) / 181";
    EXPECT_EQ(pilot_rating(0, 100, 81), 5) << "(0 + 724 + 181) / 181";
}

TEST_F(Launch, TheHullComesFromTheFightersHullSystem) {
    struct Case { int hull_system; int flight_control; int percent; };
    // HULL (15) gives the hull; position 0 does not.
    const Case cases[] = {{50, 100, 50}, {100, 20, 100}};
    for (const Case& c : cases) {
        FleetCraftRecord& f = ready_fighter(1);
        player.FlightCraft[0].Systems[15].SetCondition(c.hull_system);
        player.FlightCraft[0].Systems[0].SetCondition(c.flight_control);
        ASSERT_NE(asset_launch(&f, &command()), 0);
        ASSERT_GT(f.hull_max, 0);
        EXPECT_EQ(f.hull, f.hull_max * c.percent / 100) << c.hull_system << " " << c.flight_control;
        // The fighter is put back aboard, ready for the next row, since a craft already out would
        // not be launched again.
        f.in_service = 0;
        player.FlightCraft[0].Status = 6;
    }
}

// One fuel store: the launch loads it from the record, the reactor burns it and shows it in the
// record, docking writes it back; nothing fills it on the way.
TEST_F(Launch, AFighterLaunchedAtCharge40DocksBelow40) {
    FleetCraftRecord& f = ready_fighter(1);
    player.FlightCraft[0].ReactorCharge = 40;
    ASSERT_NE(asset_launch(&f, &command()), 0);
    EXPECT_EQ(f.fuel, 40 * 1000000);
    // The clock is shared by all tests, so it is saved here and put back once the frames have run.
    const FrameClock saved = Clock;
    Clock.frame_time = 1000;
    f.reactor_running = 1;
    f.consumers[0].weight = 256;
    f.consumers[0].time_scale = 1000;
    for (int frame = 0; frame < 40; ++frame) {
        f.energy_pool = 0;  // everything the reactor gives is spent
        fleet_craft_upkeep(f);
    }
    Clock = saved;
    // Each frame burns 32767, so 40 frames take 1310680 and leave 38689320. Divided by a million
    // and cut to a whole number, that is the 38 the record shows.
    EXPECT_EQ(f.fuel, 40 * 1000000 - 40 * 32767);
    EXPECT_EQ(player.FlightCraft[0].ReactorCharge, 38) << "the record shows the store in flight";
    player.FlightCraft[0].ReactorCharge = 100;  // a stale figure: docking writes the store back
    // Landing needs a free fighter bay of the carrier's class and its launch control powered.
    asset_manager().ParseClasses(R"(
CLASS
{
    ASSET     { CARRIER, fuel carrier, FUELCARRIER, fuelcarrier.3d, 1 }
    POWER     { launch control, 5, 0 }
    CRAFTS    { fighter, interceptor, fuelfighter.3d, 0, 4 }
}
CLASS
{
    ASSET     { fighter, interceptor, FUELFIGHTER, fuelfighter.3d, 0 }
}
)");
    const std::string model = player.AssetModel;
    player.AssetModel = "fuelcarrier.3d";
    // The new model only counts once the cached class is dropped. Consumer 14 may then have
    // another power entry, which is why its level is set again through PowerPosition below.
    player.AssetClassCache = nullptr;
    ASSERT_NE(player.GetAssetClass(), nullptr);
    player.FighterBay.fill(255);
    player.PowerLevel[static_cast<size_t>(player.PowerPosition(14))] = 5;
    const int docked = craft_recover(&f, &command());
    // The result is kept and the model restored before the ASSERT, because a failing ASSERT leaves
    // the test at once and would skip these lines.
    player.AssetModel = model;
    player.AssetClassCache = nullptr;
    ASSERT_EQ(docked, 1) << log();
    EXPECT_EQ(player.FlightCraft[0].ReactorCharge, 38) << "docks below 40, never 100";
}

TEST_F(Launch, FightersFourSlotsApartShareAnExitTurnedByTheCarrier) {
    FleetCraftRecord& f1 = ready_fighter(1), &f5 = ready_fighter(5), &f2 = ready_fighter(2);
    ASSERT_NE(asset_launch(&f1, &command()), 0);
    ASSERT_NE(asset_launch(&f5, &command()), 0);
    ASSERT_NE(asset_launch(&f2, &command()), 0);
    // The exit (-1280, 640, 0) of the carrier's frame, turned by its rows, from its position.
    Vector3d turned;
    // The expected point uses the same matrix routine as the carrier's frame, so the check covers
    // both the choice of exit and the turn. The z coordinate stays at 3000 because the turn is
    // about that axis.
    vec3d_mul_matrix(turned, Vector3d{-1280.00006, 640.00003, 0}, command().placement.rot);
    EXPECT_NEAR(f1.position.x, 1000 + turned.x, 1e-6);
    EXPECT_NEAR(f1.position.y, 2000 + turned.y, 1e-6);
    EXPECT_NEAR(f1.position.z, 3000, 1e-6);
    EXPECT_NEAR(f5.position.x, f1.position.x, 1e-9);
    EXPECT_NEAR(f5.position.y, f1.position.y, 1e-9);
    // The exits of slots 1 and 2 lie 1280 apart on one axis. A quarter turn only swaps the axes,
    // so the summed differences still come to 1280.
    EXPECT_GT(std::fabs(f2.position.x - f1.position.x) + std::fabs(f2.position.y - f1.position.y), 1000.0);
    for (FleetCraftRecord* f : {&f1, &f5, &f2}) {
        EXPECT_EQ(f->in_service, 1);
        EXPECT_EQ(f->region, &space);
        EXPECT_EQ(f->craft_slot, f == &f1 ? 1 : f == &f5 ? 5 : 2);
        EXPECT_EQ(f->autopilot, kAutoFollow);
        EXPECT_EQ(f->engines_running, 1);
        EXPECT_EQ(f->jump_armed(), 1);
    }
    EXPECT_EQ(player.FlightCraft[0].Status, 10) << "the record's status moves to launched";
}

TEST_F(Launch, RefusalsChangeNothing) {
    FleetCraftRecord& f = ready_fighter(1);
    AnomalyNode* rift = reinterpret_cast<AnomalyNode*>(&player);  // only its presence is read
    // A non-null anomaly is what puts the command craft in hyperspace for the launch rules.
    command().anomaly = rift;
    EXPECT_EQ(asset_launch(&f, &command()), 0);
    EXPECT_EQ(log().find("crew message"), std::string::npos) << "refused silently in hyperspace";
    // The second way into a launch is tried while the anomaly is still set, so the checks after it
    // cover both.
    fighter_launch(0);
    command().anomaly = nullptr;
    EXPECT_EQ(f.in_service, 0);
    EXPECT_EQ(player.FlightCraft[0].Status, 6);
    player.FlightCraft[0].Status = 3;  // destroyed: not ready
    EXPECT_EQ(asset_launch(&f, &command()), 0);
    EXPECT_NE(log().find("crew message 5: FC-1 () TRANSIT_LAUNCH_NOT_READY"), std::string::npos) << log();
    EXPECT_EQ(f.in_service, 0);
    EXPECT_EQ(f.region, nullptr);
}

TEST_F(Launch, WithoutCrewAtStationTheLaunchControlHoldsTheCraftSilently) {
    FleetCraftRecord& f = ready_fighter(1);
    // The count is kept by fleet slot, so entry 1 belongs to the fighter that fighter_launch knows
    // as 0.
    CraftCrewCount[1] = 0;
    fighter_launch(0);
    EXPECT_EQ(f.in_service, 0);
    EXPECT_EQ(player.FlightCraft[0].Status, 6);
    EXPECT_EQ(log().find("crew message"), std::string::npos) << log();
    CraftCrewCount[1] = 1;
    fighter_launch(0);
    EXPECT_EQ(f.in_service, 1);
    // These counts are shared by all tests, so they go back to zero.
    CraftCrewCount.fill(0);
}

TEST_F(Launch, AStolenFighterLeavesEvenInHyperspaceAndIsDestroyed) {
    FleetCraftRecord& f = ready_fighter(2);
    f.in_service = 4;
    // Status 16 marks a fighter taken by someone else. It lifts the hyperspace refusal that holds
    // back an ordinary fighter, and the price is that the craft is lost as soon as it is out.
    player.FlightCraft[1].Status = 16;
    command().anomaly = reinterpret_cast<AnomalyNode*>(&player);
    fighter_launch(1);
    // The pointer does not lead to a real anomaly, so it is taken away before anything can read
    // through it.
    command().anomaly = nullptr;
    EXPECT_NE(log().find("FC-2 launched"), std::string::npos) << "it left the carrier";
    EXPECT_NE(f.life_state, kLifeLive) << "destroyed at once";
    EXPECT_EQ(f.in_service, 0) << "the destroyed craft is out of service";
    EXPECT_EQ(f.home, nullptr);
    EXPECT_EQ(PlayerCraft, &command());
}

// The world step (elapse_time) announces the commander's arrival on the bridge once, and sends a
// craft that a person at large took (status 16) while it was aboard on its stolen departure.
TEST_F(Launch, TheWorldStepAnnouncesTheBridgeOnceAndSendsAStolenCraftAway) {
    player.Name = "JO KESSLER";
    crew(0, DUTY_ON_STATION, 50, 100);
    CrewMember& commander = *player.Crew[0];
    commander.CompartmentId = 20;
    // The first step sees the commander off the bridge. The announcement hangs on the change from
    // compartment 20 to 3, so the second step makes it and the third, with no change, must stay
    // silent.
    elapse_time();
    commander.CompartmentId = 3;  // walked onto the bridge
    elapse_time();
    elapse_time();
    const std::string on_station = "crew message 0: JO KESSLER is now On-Station";
    const std::string text = log();
    ASSERT_NE(text.find(on_station), std::string::npos) << text;
    // The second search starts one character past the first hit, so it finds nothing unless the
    // message was posted twice.
    EXPECT_EQ(text.find(on_station, text.find(on_station) + 1), std::string::npos) << "once";

    FleetCraftRecord& f = ready_fighter(2);
    player.FlightCraft[1].Status = 16;
    elapse_time();
    EXPECT_NE(log().find("FC-2 launched from"), std::string::npos) << log();
    EXPECT_EQ(f.in_service, 5) << "gone, stolen";
    EXPECT_EQ(f.home, nullptr);
    EXPECT_EQ(PlayerCraft, &command());
    EXPECT_EQ(player.Status, 0);
}

// With the commander sitting in the stolen craft, the career ends as missing: commlink letter
// "S", the commlink screen over the flight, status 4, and the profile saved.
TEST_F(Launch, ACommanderInAStolenCraftIsMissing) {
    testsupport::TempDir dir;
    // The career's end writes the profile to the working directory, so the test moves into a
    // temporary one. Locals are destroyed in reverse order, so the old directory is back before
    // dir goes.
    testsupport::ScopedCwd cwd(dir.path());
    player.CreateCrew();  // the profile save writes every member
    // This follows CreateCrew because it replaces the member in place 0, which CreateCrew would
    // fill again.
    crew(0, DUTY_ON_STATION, 50, 100);
    // The crew helper seats only pilots and copilots, so the cockpit of fighter 3 is given by
    // hand: 59 + (3 - 1) = 61.
    player.Crew[0]->CompartmentId = 59 + 2;  // fighter 3's cockpit
    FleetCraftRecord& f = ready_fighter(3);
    player.FlightCraft[2].Status = 16;
    // The letter and the screens are globals. Known values go in first, so the checks see what
    // this step wrote, and they are reset at the end.
    CommlinkLetter[0] = 0;
    ActiveScreen = kScreenFlight;
    ReturnScreen = 0;
    elapse_time();
    EXPECT_NE(f.in_service, 0) << "it left";
    EXPECT_EQ(CommlinkLetter[0], 'S');
    EXPECT_EQ(ActiveScreen, 17);
    EXPECT_EQ(ReturnScreen, kScreenFlight);
    EXPECT_EQ(player.Status, 4);
    EXPECT_NE(log().find("Writing kvlconfig.ini with index"), std::string::npos) << log();
    CommlinkLetter[0] = 0;
    ActiveScreen = ReturnScreen = kScreenFlight;
}

TEST_F(Launch, TheCommandersFighterIsTakenOverAnotherPilotsIsNot) {
    crew(0, DUTY_FC_PILOT + 0, 20, 90);              // the commander flies fighter 1
    crew(kCrewPilots + 1, DUTY_FC_PILOT + 1, 30, 80);  // pilot slot 1 flies fighter 2
    crew(kCrewPilots + 2, DUTY_FC_COPILOT + 1, 10, 70);
    FleetCraftRecord& other = ready_fighter(2);
    fighter_launch(1);
    ASSERT_EQ(other.in_service, 1);
    EXPECT_EQ(PlayerCraft, &command()) << "another pilot's fighter stays his";
    // The copilot's skill counts as much as the pilot's: (80 + 4 x 30 + 4 x 10 + 181) / 181 = 421
    // / 181, which gives 2.
    EXPECT_EQ(other.aggression_level, pilot_rating(80, 30, 10));
    EXPECT_EQ(other.pilot_condition, 80);
    EXPECT_EQ(other.copilot_condition, 70);
    EXPECT_EQ(other.order, kOrderSad) << "no order target: search and destroy";
    FleetCraftRecord& mine = ready_fighter(1);
    fighter_launch(0);
    ASSERT_EQ(mine.in_service, 1);
    EXPECT_EQ(PlayerCraft, &mine);
    EXPECT_EQ(mine.aggression_level, pilot_rating(100, 20, 0)) << "the commander counts 100";
    EXPECT_EQ(player.PlayerCraftGroup, 1);
    EXPECT_EQ(player.PlayerCraftIndex, 0);
}

TEST_F(Launch, ThePersonInSpaceIsASpaceMarineBesideTheCarrier) {
    FleetCraftRecord& me = fleet_craft(kSlotAlterEgo);
    ASSERT_NE(asset_launch(&me, &command()), 0);
    // The launch chooses the marine in a space suit, not the commander's own model, although crew
    // index 0 below is the commander.
    EXPECT_EQ(me.object_data, &object_data()[kMarine]);
    EXPECT_EQ(me.crew_index, 0);
    EXPECT_EQ(me.order, kOrderSad);
    EXPECT_EQ(PlayerCraft, &me);
    Vector3d turned;
    vec3d_mul_matrix(turned, Vector3d{0, -40, 0}, command().placement.rot);
    EXPECT_NEAR(me.position.x, 1000 + turned.x, 1e-6);
    EXPECT_NEAR(me.position.y, 2000 + turned.y, 1e-6);
}

TEST_F(Launch, RecallingAShuttleWhileDockedElsewhereRecoversThatObject) {
    FleetCraftRecord& s = fleet_craft(17);
    s.kind = kShuttle;
    // Status 10 means that the shuttle is already out, so support_craft_launch recalls it and does
    // not launch it.
    player.Shuttles[0].Status = 10;
    dynamic_init(&s, &space, kShuttle, nullptr, true);
    region_object_insert(space, &s, nullptr);
    s.in_service = 1;
    DynamicObject* host = &fleet_craft(49);  // any object of the region other than the command craft
    dynamic_init(host, &space, kVehicle, nullptr, true);
    region_object_insert(space, host, nullptr);
    // The command craft's target decides where the shuttle goes: with host selected it is ordered
    // to recover host and no message is posted, and with no target the same call brings the crew
    // message of a shuttle called home.
    command().selected_target = host;
    support_craft_launch(0);
    EXPECT_EQ(s.order, kOrderRecover);
    EXPECT_EQ(s.order_target, host);
    EXPECT_EQ(log().find("ZQV85STO"), std::string::npos);
    command().selected_target = nullptr;
    support_craft_launch(0);
    EXPECT_NE(log().find("crew message 8: ZQV85STO"), std::string::npos) << "called home instead";
}

}  // namespace
