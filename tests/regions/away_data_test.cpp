// Ground vehicles, drones, away teams, the transporter, the rescue and commandeering on the sample
// galaxy, with a player record made by hand (no restart): shuttles put down on Ashby's surface,
// Brisk's surface as the elsewhere, crew members placed in their compartments. Crew messages are
// read back from the game log, where every post is traced.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/away.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "regions/rescue.h"
#include "support/gamefix.h"
#include "support/sample_world_suite.h"
#include "world/collision.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/objrefs.h"
#include "world/dyn_ai.h"
#include "world/class.h"

namespace {

using Strings = std::vector<std::string>;
using Log = testsupport::CapturedLog;

// Posts of speaker 0 begin with this text in the captured log. A post by another speaker carries
// its own number there, as the flight engineer's 8 does, and is not counted under this prefix.
const std::string kMessage = "crew message 0: ";

// Fixture that gives each test a newly loaded sample galaxy with both surfaces open. The helpers
// write straight into the shared state the game code reads: the player record, the fixed fleet
// craft records, PlayerCraft and the regions' object lists. Whatever a test changes beyond what
// TearDown resets, it must put back itself.
class Away : public testsupport::SampleWorldSuite {
protected:
    // The world and the data tables must be loaded before the regions are looked up. The wrapper
    // around the first call stops the setup when the helper itself failed fatally, since such a
    // failure otherwise ends only the helper.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(sample_world_load());
        ASSERT_EQ(data_tables_load(lib_), 0);
        ashby = region_find_by_name("ASHBY SURFZ");
        brisk = region_find_by_name("BRISK SURFACEZ");
        ASSERT_NE(ashby, nullptr);
        ASSERT_NE(brisk, nullptr);
        region_load(ashby, 0, 0);
        region_load(brisk, 0, 0);
        player.BuildCompartments();
        // Zero is a valid drone or vehicle index, so an empty hold needs its own marker. Left at
        // 0, a shuttle would seem to carry drone 0.
        for (ShuttleRecord& s : player.Shuttles) s.LoadedDrone = s.LoadedVehicle = kNoCraftLoaded;
        order_queues_reset();
    }
    // Marks objects that have no fleet slot as vanished and leaves the fleet records, which are
    // fixed storage, alone. The raw pointers held in globals are cleared before the world is
    // freed, so that none of them outlives its object.
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp failed fatally, so either region may still be
        // null here.
        for (RegionRecord* r : {ashby, brisk})
            if (r)
                for (RegionObject* o = r->objects; o; o = o->next)
                    if (DynamicObject* d = o->as_dynamic(); d && d->craft_slot < 0) d->life_state = kLifeVanished;
        fleet_craft(kSlotCommandCraft).drones.fill(nullptr);
        PlayerCraft = nullptr;
        sample_world_free();
    }

    // Shuttle k (0..15) on a surface at (x, y), a fleet craft out in the field.
    FleetCraftRecord& shuttle(int k, RegionRecord* r, double x = 500, double y = -300) {
        // k counts from 0 while the game's messages count from 1, so shuttle(1, ...) speaks as
        // SC-2. A failed assertion inside craft() returns only from craft(), and the record is
        // handed back all the same.
        FleetCraftRecord& s = fleet_craft(kSlotFirstShuttle + k);
        craft(s, r, "MULE.3D", {x, y, 20});
        return s;
    }
    // Puts a fleet record into a region under a given model: look up the kind, take the record out
    // of its old list, release, initialise, place, insert. It returns void because the ASSERT
    // macros need that, and it may be called again for the same record within one test.
    void craft(FleetCraftRecord& c, RegionRecord* r, const char* model, const Vector3d& at) {
        const int kind = objects_find_model(model);
        ASSERT_GT(kind, 0) << model;
        for (RegionRecord& listed : region_array())  // a record stands in one list at a time
            for (RegionObject* o = listed.objects; o; o = o->next)
                if (o == &c) {
                    // The lists are chained through the object's own next pointer, so a record
                    // inserted a second time would corrupt the list it still stands in. The break
                    // matters too: after the removal, next no longer leads reliably through this
                    // list.
                    region_object_remove(listed, &c, false);
                    break;
                }
        c.release();  // as a launch does: the record's model of an earlier use goes first
        dynamic_init(&c, r, kind, nullptr, true);
        c.in_service = kCraftOut;
        c.position_set(at);
        region_object_insert(*r, &c, nullptr);
    }
    // The player on foot on Ashby's surface.
    FleetCraftRecord& on_foot() {
        FleetCraftRecord& person = fleet_craft(kSlotAlterEgo);
        craft(person, ashby, "COMMANDER_A.3D", {0, 0, 0});
        // The commandeering code is tried from the player's own craft, so the person must be
        // PlayerCraft as well as an object in the region.
        PlayerCraft = &person;
        return person;
    }
    // The transporter in working order: its room and the tactical computer sound and the tactical
    // officer on station on the bridge.
    void transporter_ready() {
        player.ShipSystems[6].SetCondition(100);
        player.ShipSystems[12].SetCondition(100);
        member(8, DUTY_ON_STATION, 3);
    }
    // A present crew member with a duty, standing in a compartment.
    CrewMember& member(int index, int duty, int compartment) {
        // Indexes up to 36 are their own slot, while higher ones lie ten further on: 36 stays 36,
        // 37 becomes 47 and 77 becomes 87. Code that reads player.Crew directly must allow for
        // this shift.
        const size_t slot = static_cast<size_t>(index <= 36 ? index : index + 10);
        // A second call for the same index replaces the record, which leaves a reference returned
        // earlier dangling.
        player.Crew[slot] = std::make_unique<CrewMember>();
        CrewMember& m = *player.Crew[slot];
        m.SetFlag(CREW_PRESENT);
        m.Condition = 100;
        player.PlaceCrewIn(index, compartment);
        // Written after the placement, so the duty asked for stands whatever PlaceCrewIn does to
        // that field.
        m.Duty = static_cast<int16_t>(duty);
        return m;
    }
    // Counts live objects by the file name of their kind. A vanished object can still stand in the
    // list, so its presence alone proves nothing, and kind is used as an index only once
    // object_data is known to be set.
    static int count_objects(RegionRecord* r, const char* model) {
        int n = 0;
        for (RegionObject* o = r->objects; o; o = o->next)
            if (const DynamicObject* d = o->as_dynamic(); d && d->life_state == kLifeLive && d->object_data &&
                                                          object_kind_names()[static_cast<size_t>(d->kind)].model_file == model)
                ++n;
        return n;
    }
    // Finds the first live object that carries this crew index, or null when the member has no
    // body in the region. Callers must check for null before reading it, unless they made the body
    // themselves.
    static DynamicObject* person_of(RegionRecord* r, int crew_index) {
        for (RegionObject* o = r->objects; o; o = o->next)
            if (DynamicObject* d = o->as_dynamic(); d && d->crew_index == crew_index && d->life_state == kLifeLive) return d;
        return nullptr;
    }
    // Looks straight down from a height of 1000, so the point must have its ground below that
    // height.
    static double ground(RegionRecord* r, double x, double y) {
        return ground_height_below(r, Vector3d{x, y, 1000}, Vector3d{0, 0, -1}, nullptr);
    }
    static std::string t(const char* key) { return text_lookup(key); }

    RegionRecord* ashby = nullptr;
    RegionRecord* brisk = nullptr;
};

TEST_F(Away, AShuttleBeyondTheFourCarriersNeitherDeploysNorRetrievesAndSaysNothing) {
    // Index 4 is the first beyond the carriers 0 to 3. Drone, vehicle and surface are all made
    // ready, so that nothing but the shuttle's index can be the cause of the refusal.
    FleetCraftRecord& s = shuttle(4, ashby);
    player.Shuttles[4].LoadedDrone = 0;
    player.Shuttles[4].LoadedVehicle = 0;
    player.Drones[0].Status = 6;
    player.GroundVehicles[0].Status = 6;
    Log log(2);
    drone_deploy(&s);
    atv_deploy(&s);
    drone_retrieve(&s, -1);
    atv_retrieve(&s, -1);
    // The speaker number is left out here, so a post by anyone at all would fail the check.
    EXPECT_EQ(log.count("crew message", ""), 0) << log.text();
    EXPECT_EQ(player.Shuttles[4].LoadedDrone, 0);
    EXPECT_EQ(player.Drones[0].Status, 6);
    EXPECT_EQ(count_objects(ashby, "MDRONE.3D"), 0);
}

TEST_F(Away, ADroneDeploysOnlyWhenReadyAboardAndOnASurface) {
    struct Case {
        int16_t status;
        const char* said;  // the refusal's key, null when the drone goes down
    };
    // Status 6 must come last: that case really puts drone 2 on the surface, and the refusals
    // before it check that its pointer is still null.
    for (const Case& c : {Case{3, "TRANSIT_DRONE_DESTROYED"}, Case{9, "TRANSIT_DRONE_OFFLINE"},
                          Case{10, "TRANSIT_DRONE_DEPLOYED"}, Case{6, nullptr}}) {
        SCOPED_TRACE(c.status);
        FleetCraftRecord& s = shuttle(1, ashby);
        // Set again in each round, as a successful deployment empties the hold.
        player.Shuttles[1].LoadedDrone = 2;
        player.Drones[2].Status = c.status;
        Log log(2);
        drone_deploy(&s);
        if (c.said) {
            // Messages number drones from 1, so index 2 is spoken of as drone 3.
            EXPECT_EQ(log.count(kMessage, t("TRANSIT_DRONE") + " 3 " + t(c.said)), 1) << log.text();
            EXPECT_EQ(player.Shuttles[1].LoadedDrone, 2);
            EXPECT_EQ(fleet_craft(kSlotCommandCraft).drones[2], nullptr);
            continue;
        }
        EXPECT_EQ(log.count(kMessage, t("TRANSIT_DRONE_DEPLOY1") + " 3 " + t("TRANSIT_DRONE_DEPLOY2") + " SC-2"), 1)
            << log.text();
        // A deployed drone moves from status 6 to 10, the very status that the third case above
        // refuses.
        EXPECT_EQ(player.Drones[2].Status, 10);
        // The location is kept as a structure number, the first one of the region, and not as a
        // region index.
        EXPECT_EQ(player.Drones[2].Location, ashby->structure_base);
        EXPECT_EQ(player.Shuttles[1].LoadedDrone, kNoCraftLoaded);
        DynamicObject* drone = fleet_craft(kSlotCommandCraft).drones[2] ? fleet_craft(kSlotCommandCraft).drones[2]->as_dynamic() : nullptr;
        ASSERT_NE(drone, nullptr);
        EXPECT_EQ(drone->region, ashby);
        EXPECT_EQ(drone->manoeuvre, kManWalkAhead);
        EXPECT_EQ(drone->order, kOrderHold);
    }
    // In space the drone stays aboard and the flight engineer (speaker 8) says why.
    FleetCraftRecord& up = shuttle(0, region_find_by_name("ASHBYZ"));
    player.Shuttles[0].LoadedDrone = 1;
    player.Drones[1].Status = 6;
    Log log(2);
    drone_deploy(&up);
    EXPECT_EQ(log.count("crew message 8: ", t("TRANSIT_DRONE_SPACE_DEPLOY")), 1) << log.text();
    EXPECT_EQ(player.Shuttles[0].LoadedDrone, 1);
}

TEST_F(Away, RetrievingAnyDroneTakesTheFirstDeployedInTheShuttlesRegion) {
    FleetCraftRecord& s = shuttle(0, ashby);
    // Puts drone d out in region r by way of shuttle 3, then takes that shuttle off the list
    // again. Each call loads and readies the drone first, since drone_deploy() refuses any other
    // state.
    auto deployed = [&](int d, RegionRecord* r) {
        FleetCraftRecord& carrier = shuttle(3, r, 100, 100);
        player.Shuttles[3].LoadedDrone = static_cast<uint8_t>(d);
        player.Drones[static_cast<size_t>(d)].Status = 6;
        drone_deploy(&carrier);
        region_object_remove(*r, &carrier, false);
    };
    deployed(0, brisk);
    {
        // This capture has a block of its own so that it ends before the second one begins, and
        // the distant message cannot be counted there.
        Log log(2);
        // An index of -1 asks for any drone. Drone 0 is deployed, but on the other surface, so it
        // does not qualify.
        drone_retrieve(&s, -1);
        EXPECT_EQ(log.count(kMessage, t("TRANSIT_DRONE_DISTANT")), 1) << "drone 1 is on Brisk\n" << log.text();
        EXPECT_EQ(player.Shuttles[0].LoadedDrone, kNoCraftLoaded);
    }
    deployed(2, ashby);
    deployed(3, ashby);
    // Taken before the retrieval, because retrieving clears the entry in the table. The object
    // itself stays readable afterwards, marked as no longer live.
    RegionObject* third = fleet_craft(kSlotCommandCraft).drones[2];
    ASSERT_NE(third, nullptr);
    Log log(2);
    drone_retrieve(&s, -1);
    EXPECT_EQ(log.count(kMessage, "SC-1 " + t("TRANSIT_RETRIEVED_DRONE") + " 3"), 1) << log.text();
    EXPECT_EQ(player.Shuttles[0].LoadedDrone, 2);
    EXPECT_EQ(player.Drones[2].Status, 6);
    EXPECT_EQ(fleet_craft(kSlotCommandCraft).drones[2], nullptr);
    EXPECT_NE(third->life_state, kLifeLive) << "the drone object vanished";
    // Drone 3 is deployed in this same region and would qualify, but the hold now contains drone
    // 2. The refusal leaves its status at 10.
    drone_retrieve(&s, 3);
    EXPECT_EQ(log.count(kMessage, "SC-1 " + t("TRANSIT_DRONE_DOCK_CONFLICT")), 1) << "one drone to a shuttle";
    EXPECT_EQ(player.Drones[3].Status, 10);
}

TEST_F(Away, UnloadingADroneStopsAtTheFirstUnitThatDoesNotFitAndKeepsWhatMoved) {
    FleetCraftRecord& s = shuttle(2, ashby);
    ShuttleRecord& hold = player.Shuttles[2];
    hold.LoadedDrone = 1;
    DroneRecord& drone = player.Drones[1];
    drone.Status = 6;
    // The unused entries hold item 9999 with an amount of 0, so two kinds of cargo are aboard.
    drone.CargoItem = {42, 43, 9999, 9999, 9999};
    drone.CargoAmount = {5, 5, 0, 0, 0};
    const int unit42 = data_tables().items[42].Displacement(), unit43 = data_tables().items[43].Displacement();
    ASSERT_GT(unit43, 1);
    // Room for all of item 42 and one unit of item 43, with less than a unit to spare.
    hold.Cargo[5] = 0;
    // Item 5 serves as filler to leave a chosen space. With sizes made up for illustration, full
    // 100, item 42 at 4, item 43 at 6 and item 5 at 7: the cargo wanted needs 26, (100 - 26) % 7
    // leaves 4 spare, wanted becomes 30 and the filler is exactly 70 / 7 = 10 units.
    const int full = player.GetShuttleLoadSpace(2);
    const int unit5 = data_tables().items[5].Displacement();
    ASSERT_GT(unit5, 0);
    const int spare = (full - 5 * unit42 - unit43) % unit5;
    // With a spare as large as one unit of item 43, a second unit would fit and the amounts
    // expected below would be wrong.
    ASSERT_LT(spare, unit43);
    const int wanted = 5 * unit42 + unit43 + spare;
    hold.Cargo[5] = static_cast<int16_t>((full - wanted) / unit5);
    ASSERT_EQ(player.GetShuttleLoadSpace(2), wanted);
    EXPECT_EQ(drone_has_cargo(&s), 1);
    Log log(2);
    drone_cargo_unload(&s);
    EXPECT_EQ(log.count(kMessage, "SC-3: " + t("DYN_AI_FULL")), 1) << log.text();
    EXPECT_EQ(log.count(kMessage, t("TRANSIT_DRONE_CARGO_LOADED")), 0);
    // The transfer goes unit by unit and not entry by entry: five of item 42 and one of item 43
    // came over, and four stay in the drone. What left the drone equals what reached the hold.
    EXPECT_EQ(hold.Cargo[42], 5);
    EXPECT_EQ(hold.Cargo[43], 1);
    EXPECT_EQ(drone.CargoAmount[0], 0);
    EXPECT_EQ(drone.CargoAmount[1], 4);
    // With room again the rest comes over.
    hold.Cargo[5] = 0;
    // A second call carries on from the amounts left in the drone, so the same log now also holds
    // the message of a completed unloading.
    drone_cargo_unload(&s);
    EXPECT_EQ(log.count(kMessage, "SC-3: " + t("TRANSIT_DRONE_CARGO_LOADED")), 1);
    EXPECT_EQ(hold.Cargo[43], 5);
    EXPECT_EQ(drone_has_cargo(&s), 0);
}

TEST_F(Away, AGroundVehicleLeavesItsShuttleOnTheSurfaceAndIsRetrievedAgain) {
    player.AssetModel = "korvane.3d";  // four ground vehicles
    FleetCraftRecord& s = shuttle(0, ashby);
    PlayerCraft = &s;
    player.Shuttles[0].LoadedVehicle = 1;
    player.GroundVehicles[1].Status = 6;
    // A ground vehicle is a fixed fleet record that goes in and out of service, unlike a drone,
    // whose object is reached through the command craft's table. The checks therefore read
    // in_service.
    FleetCraftRecord& v = fleet_craft(kSlotFirstVehicle + 1);
    Log log(2);
    atv_deploy(&s);
    ASSERT_EQ(v.in_service, kCraftOut) << log.text();
    EXPECT_EQ(v.region, ashby);
    EXPECT_EQ(player.Shuttles[0].LoadedVehicle, kNoCraftLoaded);
    // The vehicle has just left, so the hold is empty and this second call must be refused without
    // touching the vehicle outside.
    atv_deploy(&s);
    EXPECT_EQ(log.count(kMessage, "OV" + t("TRANSIT_NOT_ON_BOARD")), 1) << log.text();
    atv_retrieve(&s, -1);
    // The vehicle with index 1 is number 2 in the message, while shuttle 0 speaks as SC-1.
    EXPECT_EQ(log.count(kMessage, "SC-1 " + t("TRANSIT_RETRIEVED_ATV") + " 2"), 1) << log.text();
    EXPECT_EQ(v.in_service, kCraftAboard);
    EXPECT_EQ(player.Shuttles[0].LoadedVehicle, 1);
    // The hold is occupied again, so a further retrieval reports a conflict before any question of
    // which vehicle is meant.
    atv_retrieve(&s, -1);
    EXPECT_EQ(log.count(kMessage, "SC-1 " + t("TRANSIT_ATV_DOCK_CONFLICT")), 1);
    // In space the vehicle stays aboard.
    FleetCraftRecord& up = shuttle(1, region_find_by_name("ASHBYZ"));
    player.Shuttles[1].LoadedVehicle = 2;
    player.GroundVehicles[2].Status = 6;
    atv_deploy(&up);
    EXPECT_EQ(log.count(kMessage, t("TRANSIT_ATV_SPACE_DEPLOY")), 1);
    EXPECT_EQ(player.Shuttles[1].LoadedVehicle, 2);
}

TEST_F(Away, ACrewMemberMovesBetweenAShuttleAndTheVehicleItCarries) {
    FleetCraftRecord& s = shuttle(2, ashby);
    // Shuttle k has compartment 75 + k and vehicle v has 91 + v, with the duties offset in the
    // same way. Shuttle 2 thus gives 77, which merely happens to equal the crew index used here.
    CrewMember& m = member(77, DUTY_SHUTTLE + 2, 75 + 2);
    shuttle_crew_to_atv(&s, 77);
    EXPECT_EQ(m.GetCompartmentId(), 75 + 2) << "no vehicle aboard: nobody moves";
    player.Shuttles[2].LoadedVehicle = 3;
    shuttle_crew_to_atv(&s, 77);
    // Both compartment and duty follow the vehicle's index 3, not the shuttle's index 2, giving
    // compartment 94.
    EXPECT_EQ(m.GetCompartmentId(), 91 + 3);
    EXPECT_EQ(m.GetDuty(), DUTY_ATV + 3);
    atv_crew_to_shuttle(&s, 77);
    EXPECT_EQ(m.GetCompartmentId(), 75 + 2);
    EXPECT_EQ(m.GetDuty(), DUTY_SHUTTLE + 2);
}

TEST_F(Away, ATeamStandsInRowsOfThreeFromTheCraftsOwnPoint) {
    FleetCraftRecord& s = shuttle(1, ashby, 800, 400);
    const std::vector<int> team = {9, 10, 11, 12};
    for (int c : team) member(c, DUTY_SHUTTLE + 1, 76);
    // 0xFF marks an empty place. The team is written to places 2 to 5, leaving place 1 empty, so
    // disembarking has to skip gaps and may not stop at the first one.
    s.passengers.fill(0xFF);
    s.passengers[0] = 0;  // the commander's code is no member of a passenger list
    for (size_t i = 0; i < team.size(); ++i) s.passengers[i + 2] = static_cast<uint8_t>(team[i]);
    // 52 is the team number. It comes back below as each member's entry in the order team map.
    team_disembark(52, &s);
    DynamicObject* leader = person_of(ashby, 9);
    ASSERT_NE(leader, nullptr);
    // The spacing is taken from the object actually made, three times its radius, so the test
    // holds for any person model.
    const double g = 3.0 * leader->radius;
    ASSERT_GT(g, 0);
    for (size_t n = 0; n < team.size(); ++n) {
        SCOPED_TRACE(team[n]);
        DynamicObject* p = person_of(ashby, team[n]);
        ASSERT_NE(p, nullptr);
        // n % 3 is the place in the row and n / 3 the row: members 0 to 2 stand at y = 400, and
        // member 3 starts the next row at x = 800, y = 400 + g.
        const double x = 800 + static_cast<double>(n % 3) * g, y = 400 + static_cast<double>(n / 3) * g;
        EXPECT_NEAR(p->position.x, x, 1e-6);
        EXPECT_NEAR(p->position.y, y, 1e-6);
        // A person's position is a point 1.524 above the ground and not at the feet. The ground is
        // measured anew at each place, since the surface may slope.
        EXPECT_NEAR(p->position.z, ground(ashby, x, y) + 1.524, 1e-3);
        EXPECT_NEAR(p->placement.rot[0][0], 1.0, 1e-6) << "faces along the first world axis";
        EXPECT_EQ(p->craft_slot, kSlotNone);
        EXPECT_EQ(order_team_map()[team[n]], 52);
        EXPECT_EQ(player.GetCrewDuty(team[n]), DUTY_AT_BASE);
        EXPECT_EQ(player.GetCrewMember(team[n])->GetCompartmentId(), 107);
        if (n > 0) {
            EXPECT_EQ(p->leader, leader);
        }
    }
    // The commander's code stays in its place, while the places of those who left are emptied back
    // to 0xFF.
    EXPECT_EQ(s.passengers[0], 0);
    for (size_t i = 1; i < s.passengers.size(); ++i) EXPECT_EQ(s.passengers[i], 0xFF) << i;
}

TEST_F(Away, TheTransporterPutsTenOfTheWaitingPartyInAGridBesideTheSiteAndTheHoldInAContainer) {
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    // The command craft is put in the space region, apart from the surface that the party is sent
    // to.
    craft(command, region_find_by_name("ASHBYZ"), "KORVANE.3D", {0, 0, 5000});
    transporter_ready();
    constexpr int kFirst = 17;  // the party: crew 17..27
    // Eleven members stand ready in compartment 5, one more than a party may have, so that the
    // limit is reached.
    for (int c = kFirst; c < kFirst + 11; ++c) member(c, DUTY_TRANSPORTER, 5);
    member(kFirst + 11, DUTY_TRANSPORTER, 3);  // waits on the bridge, not in the transporter room
    player.CargoHold[42] = 7;
    player.CargoHold[43] = 2;
    player.CargoHoldFree = 1000;
    const Vector3d site{2000, -1000, 0};
    Log log(2);
    DynamicObject* last = transporter_beam_down(ashby, site);
    EXPECT_EQ(log.count(kMessage, "11 PEOPLE DEPLOYED"), 1) << log.text();
    ASSERT_NE(last, nullptr);
    // The return value is the last person set down, crew 26, and neither the container nor the
    // eleventh member.
    EXPECT_EQ(last->crew_index, kFirst + 9);
    const double g = 3.0 * last->radius;
    for (int c = 1; c <= 10; ++c) {
        SCOPED_TRACE(c);
        DynamicObject* p = person_of(ashby, kFirst + c - 1);
        ASSERT_NE(p, nullptr);
        const int k = c;  // party place c - 1, counted from 1
        // Counting from 1 leaves the site itself free for the container: place 1 is one step along
        // x, place 3 starts row 1 at the site's x, and place 10 lies one step along x in row 3.
        EXPECT_NEAR(p->position.x, site.x + (k % 3) * g, 1e-6);
        EXPECT_NEAR(p->position.y, site.y + (k / 3) * g, 1e-6);
        EXPECT_LE(k / 3, 3) << "a full party fills rows 0 to 3";
        EXPECT_EQ(p->manoeuvre, kManBeamDown);
    }
    EXPECT_EQ(person_of(ashby, kFirst + 10), nullptr) << "at most ten in the party";
    EXPECT_EQ(person_of(ashby, kFirst + 11), nullptr);
    EXPECT_EQ(count_objects(ashby, "CARGO2.3D"), 1);
    for (RegionObject* o = ashby->objects; o; o = o->next)
        if (DynamicObject* d = o->as_dynamic(); d && d->object_data &&
                                                object_kind_names()[static_cast<size_t>(d->kind)].model_file == "CARGO2.3D") {
            EXPECT_NEAR(d->position.x, site.x, 1e-6);
            EXPECT_NEAR(d->position.y, site.y, 1e-6);
            EXPECT_EQ(d->manoeuvre, kManBeamDown);
            // The scratch table adds up whatever is put in, so it must be emptied first or an
            // earlier count would be mixed into the container's contents.
            stores_scratch_clear();
            stores_add_to_scratch(*d);
            EXPECT_EQ(stores_scratch()[42], 7);
            EXPECT_EQ(stores_scratch()[43], 2);
        }
    EXPECT_EQ(player.CargoHold[42], 0);
}

TEST_F(Away, CargoThatFindsNoContainerGoesBackIntoTheHold) {
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    craft(command, region_find_by_name("ASHBYZ"), "KORVANE.3D", {0, 0, 5000});
    const int pod = objects_find_model("CARGO2.3D");
    ASSERT_GT(pod, 0);
    // A reference into the shared table of object kinds. Changing the name to one that does not
    // exist makes the container fail while the rest of the transporter works.
    std::string& model = object_kind_names()[static_cast<size_t>(pod)].model_file;
    const std::string keep = model;
    model = "NOSUCH.3D";
    transporter_ready();
    player.CargoHold[42] = 7;
    // Free space and contents are set to agree: seven units are charged against 1500. Taking the
    // cargo out and putting it back must therefore end at this same figure, with no unit lost or
    // charged twice.
    player.CargoHoldFree = static_cast<int16_t>(1500 - 7 * data_tables().items[42].Displacement());
    transporter_beam_down(ashby, Vector3d{0, 0, 0});
    // Restored before any check, because count_objects() compares with this name and the table is
    // used beyond this call.
    model = keep;
    EXPECT_EQ(player.CargoHold[42], 7);
    EXPECT_EQ(player.CargoHoldFree, 1500 - 7 * data_tables().items[42].Displacement());
    EXPECT_EQ(count_objects(ashby, "CARGO2.3D"), 0);
}

TEST_F(Away, BeamingUpLeavesWhoStillWaitsHaltedAndTakesTheOthers) {
    struct Person {
        int crew;
        int duty;
        int structure;
        bool wants_home;
        int condition;
        int16_t manoeuvre_after;
        int duty_after;
    };
    // Waiting is tied to a structure number. The region's first one counts as here, and seven
    // further on is a different structure.
    const int here = ashby->structure_base;
    const std::vector<Person> people = {
        {20, DUTY_EXTRACT, here + 7, false, 100, kManHalt, DUTY_AT_BASE},   // waits at another structure
        {21, DUTY_AT_BASE, here, true, 100, kManBeamUp, DUTY_NONE},         // asks to go home: extracted
        {22, DUTY_AT_BASE, here, false, 100, kManWalkAhead, DUTY_AT_BASE},  // stays on the surface
        {23, DUTY_AT_BASE, here, false, 0, kManBeamUp, DUTY_AT_BASE},       // the fallen come up too
    };
    for (const Person& p : people) {
        CrewMember& m = member(p.crew, p.duty, 107);
        m.StructureId = static_cast<int16_t>(p.structure);
        m.Condition = static_cast<int8_t>(p.condition);
        // Each body is made ahead of shuttle 0, which is placed anew in every round. The crew
        // index set below is what ties the body to its crew record.
        RegionObject* made = dynamic_create(ashby, kCreateAhead, 0, nullptr, &shuttle(0, ashby), 0, "PILOT_A.3D");
        ASSERT_NE(made, nullptr);
        DynamicObject* d = made->as_dynamic();
        d->crew_index = static_cast<int16_t>(p.crew);
        // All bodies start with the same manoeuvre, so a halt or a beam-up shows as a change, and
        // crew 22 can be seen to have been left alone.
        d->manoeuvre = kManWalkAhead;
        if (p.wants_home) d->flags |= kFlagHomeElsewhere;
    }
    transporter_ready();
    Log log(2);
    transporter_beam_up(ashby);
    // Two bodies go up but one person is counted: crew 21. The fallen crew 23 is raised without
    // being counted and keeps the old duty.
    EXPECT_EQ(log.count(kMessage, "1 PERSON EXTRACTED"), 1) << log.text();
    for (const Person& p : people) {
        SCOPED_TRACE(p.crew);
        // The bodies are still live in the region at this point. Beaming up has only set their
        // manoeuvre, so person_of() finds each of them.
        EXPECT_EQ(person_of(ashby, p.crew)->manoeuvre, p.manoeuvre_after);
        EXPECT_EQ(player.GetCrewDuty(p.crew), p.duty_after);
    }
}

TEST_F(Away, NobodyWaitingIsToldByTheTransporter) {
    // With the transporter in order and its officer on station, the lack of people is the one
    // reason left for a refusal.
    transporter_ready();
    Log log(2);
    transporter_beam_up(ashby);
    EXPECT_EQ(log.count(kMessage, "NOBODY IS READY TO TRANSPORT"), 1) << log.text();
}

// ---- Rescue ----

TEST_F(Away, RescueStationsFollowTheOwnersCasteAndRace) {
    // These are caste codes as the player record stores them. The castes without a name here, 4,
    // 12 and 14, are given as plain numbers in the table.
    enum : int { kEarthcom = 0, kInsurgent = 1, kMilitary = 2, kScientist = 5, kRaider = 7, kTrader = 13 };
    enum : int { kTerran = 1, kEmpirian = 2, kVesperon = 3 };
    struct Case {
        const char* name;
        int caste, race;
        Strings bases;
    };
    const std::vector<Case> cases = {
        {"EARTHCOM only to EARTHCOM, never the planet base", kEarthcom, kTerran, {"VIDEZOHQ"}},
        {"a code-3 caste only to its own caste", kMilitary, kTerran, {"ASHBY DOCK"}},
        {"the other code-3 caste likewise", kInsurgent, kEmpirian, {"KESTREL POST"}},
        {"RAIDER to raiders and mercenaries of any race", kRaider, kVesperon, {"VANTA RING", "LAMP HAVEN"}},
        {"a code-1 caste needs good relations (a MIXED station takes every race)", kScientist, kVesperon,
         {"BRISK WATCH", "KESTREL POST", "WICK HAVEN"}},
        {"the same caste with a friendlier race", kTrader, kTerran,
         {"VIDEZOHQ", "ASHBY DOCK", "BRISK WATCH", "KESTREL POST", "WICK HAVEN"}},
        {"caste 4 has no code", 4, kTerran, {}},
        {"caste 12 has no code", 12, kTerran, {}},
        {"caste 14 has no code", 14, kTerran, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strings bases, regions;
        // Fills two parallel lists: the region at a given index belongs to the base at the same
        // index. The comparison below also fixes the order of the bases, and castes without a code
        // must leave both lists empty.
        rescue_candidates(bases, regions, c.caste, c.race);
        EXPECT_EQ(bases, c.bases);
        ASSERT_EQ(regions.size(), bases.size());
        // The region's internal name is returned, with the closing Z that region_find_by_name() is
        // given elsewhere in these tests.
        for (const std::string& r : regions) EXPECT_EQ(r.back(), 'Z');
    }
}

TEST_F(Away, TheRescuedPlayerStandsAtAHundredFacingTheOriginAndThePodIsGone) {
    RegionRecord* helios = region_find_by_name("HELIOS MINORZ");
    RegionRecord* xc1z = region_find_by_name("XC1Z");
    ASSERT_NE(helios, nullptr);
    region_load(helios, 0, 0);
    FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    // The command craft is not placed with craft() in this test, so its class is set by hand.
    command.class_record = class_named("KORVANE");
    ASSERT_NE(command.class_record, nullptr);
    FleetCraftRecord& seat = fleet_craft(kSlotFirstFighter);
    craft(seat, helios, "ICMK2.3D", {5000, 5000, 0});
    DynamicObject* pod = new DynamicObject;
    // The pod is a separate object in the region the player starts from. It is not the player's
    // seat, and the rescue has to find it by itself.
    dynamic_init(pod, helios, objects_find_model("EJECTSEAT2.3D"), nullptr, false);
    region_object_insert(*helios, pod, nullptr);
    PlayerCraft = &seat;
    player.Caste = 0;  // EARTHCOM: the headquarters alone takes him in
    player.Race = 1;
    // Both screens start alike, so the checks below can tell that the rescue switches the active
    // screen to 2 and leaves the screen to return to unchanged.
    ActiveScreen = ReturnScreen = kScreenFlight;
    Log log(2);
    rescue_answer();
    EXPECT_EQ(seat.region, xc1z);
    EXPECT_NEAR(seat.position.x, 100.0, 1e-9);
    EXPECT_NEAR(seat.position.y, 0.0, 1e-9);
    EXPECT_NEAR(seat.position.z, 0.0, 1e-9);
    // From (100, 0, 0) the origin lies along negative x, so the first component of the craft's
    // forward axis is -1.
    EXPECT_NEAR(seat.placement.rot[0][0], -1.0, 1e-6) << "faces the origin";
    EXPECT_EQ(player.Currentloc(), "VIDEZOHQ");
    EXPECT_EQ(player.StartRegion, "XC1Z");
    // The message shows the region's name without its closing Z.
    EXPECT_EQ(log.count("Escape pod found in HELIOS MINOR", "removed"), 1) << log.text();
    EXPECT_NE(pod->life_state, kLifeLive);
    EXPECT_EQ(ActiveScreen, 2);
    EXPECT_EQ(ReturnScreen, kScreenFlight);
    // The player's craft is also recorded as a group and an index within it, and the first fighter
    // gives 1 and 0.
    EXPECT_EQ(player.PlayerCraftGroup, 1);
    EXPECT_EQ(player.PlayerCraftIndex, 0);
    // TearDown does not reset the screen globals, so the test does it to keep the next one from
    // starting on a flight screen.
    ActiveScreen = ReturnScreen = 0;
}

TEST_F(Away, WithoutAStationThePlayerStaysAndIsTold) {
    FleetCraftRecord& seat = fleet_craft(kSlotFirstFighter);
    craft(seat, ashby, "ICMK2.3D", {10, 20, 30});
    PlayerCraft = &seat;
    // Caste 12 has no code and so gets no candidates. The refusal must leave region, position and
    // screen as they were.
    player.Caste = 12;
    ActiveScreen = ReturnScreen = kScreenFlight;
    Log log(2);
    rescue_answer();
    EXPECT_EQ(seat.region, ashby);
    EXPECT_NEAR(seat.position.x, 10.0, 1e-9);
    EXPECT_EQ(ActiveScreen, kScreenFlight);
    EXPECT_EQ(log.count(kMessage, t("TRANSIT_RESCUE_NONE")), 1) << log.text();
    ActiveScreen = ReturnScreen = 0;
}

// ---- Commandeering ----

TEST_F(Away, APilotedFighterIsNotOfferedAndAnOfferedCraftIsBoardedOnYes) {
    FleetCraftRecord& person = on_foot();
    FleetCraftRecord& fighter = fleet_craft(kSlotFirstFighter + 2);
    craft(fighter, ashby, "ICMK2.3D", {10, 0, 0});
    person.selected_target = &fighter;
    // The duty's offset is the fighter's index, the same 2 as in the slot above, and this is what
    // marks the craft as taken.
    member(kCrewPilots, DUTY_FC_PILOT + 2, 3);  // pilot slot 0 flies fighter 3
    Log log(2);
    commandeer_prompt();
    EXPECT_EQ(commandeer_offered(), nullptr);
    EXPECT_EQ(log.count("crew message", ""), 0) << log.text();
    player.Crew[kCrewPilots]->Duty = DUTY_NONE;
    // The present duty and both remembered ones are cleared, so that no field of the pilot still
    // names this fighter.
    player.Crew[kCrewPilots]->PreviousDuty = player.Crew[kCrewPilots]->DutyBeforePrevious = -1;
    commandeer_prompt();
    EXPECT_EQ(commandeer_offered(), &fighter);
    EXPECT_EQ(log.count(kMessage, "Commandeer "), 1) << log.text();
    // Answering takes the offer from the prompt before it and needs no argument. The player's
    // craft changes to the fighter and the person leaves service.
    commandeer_answer();
    EXPECT_EQ(PlayerCraft, &fighter) << log.text();
    EXPECT_EQ(person.in_service, 0) << "the person is aboard";
}

TEST_F(Away, AnOfferedCraftLeavingTheWorldIsNoLongerOffered) {
    FleetCraftRecord& person = on_foot();
    FleetCraftRecord& vehicle = fleet_craft(kSlotFirstVehicle);
    craft(vehicle, ashby, "ROVER.3D", {10, 0, 0});
    person.selected_target = &vehicle;
    commandeer_prompt();
    // Fatal on purpose: if nothing had been offered, the null check at the end would pass without
    // proving anything.
    ASSERT_EQ(commandeer_offered(), &vehicle);
    // The offer is kept as a bare pointer to the craft, so it has to be dropped together with the
    // other references when the craft goes.
    object_references_clear(&vehicle, true);
    EXPECT_EQ(commandeer_offered(), nullptr);
}

}  // namespace
