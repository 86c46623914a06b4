// Shuttles, ground vehicles and drones: load space, launch and return through the shuttle launch
// bay, loss and damage, loading, the minute steps, repair times and the location texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/random.h"
#include "fleet_fixture.h"

namespace {

using fleetfix::Fleet;

// These are compartment numbers: the bay, the first shuttle's cabin and the first vehicle's cabin;
// the second shuttle's cabin is kCabin1 + 1. The bay as a system that can be destroyed has its own
// number, kShuttleBaySystem.
constexpr int kBay = 53, kCabin1 = 75, kVehicleCabin1 = 91;
constexpr int kShuttleBaySystem = 58;

// Fixture for the shuttle tests, which start from the fleet Fleet sets up: shuttle 0 carries
// vehicle 0, and shuttle 1 carries vehicle 1 and drone 1. The helpers take away two things a
// launch depends on besides the craft itself, power and the bay.
class Shuttles : public Fleet {
protected:
    // Launch control switched off (its POWER position's level 0).
    void launch_control_off() { rec_.PowerLevel[static_cast<size_t>(rec_.PowerPosition(14))] = 0; }
    void bay_destroyed() { sys(kShuttleBaySystem).SetCondition(0); }
};

// The fixture's vehicle 0 is still aboard at first and takes 300 units. Capacity is 2000 for a
// shuttle and 500 for a vehicle, where 4 x 50 leaves 300. A result below the 16-bit range is held
// at -32768, so an overload cannot read as room, and an index outside the fleet gives 0.
TEST_F(Shuttles, LoadSpaceCountsCargoVehicleAndDroneAndNeverWrapsRound) {
    ShuttleRecord& s = shuttle(0);
    s.Cargo.fill(0);
    s.LoadedDrone = kNoCraftLoaded;
    s.Cargo[5] = 20;
    EXPECT_EQ(rec_.GetShuttleLoadSpace(0), 2000 - 1000 - 300) << "20 x 50 and the vehicle aboard";
    s.LoadedDrone = 0;
    EXPECT_EQ(rec_.GetShuttleLoadSpace(0), 600) << "the drone takes item 188's 100 units";
    s.LoadedVehicle = kNoCraftLoaded;
    s.LoadedDrone = kNoCraftLoaded;
    EXPECT_EQ(rec_.GetShuttleLoadSpace(0), 1000);

    // 840 x 50 = 42000 units: 16-bit arithmetic would turn -40000 into 25536 units free.
    s.Cargo[5] = 840;
    EXPECT_EQ(rec_.GetShuttleLoadSpace(0), -32768) << "overloaded: as little space as the range holds";
    AtvRecord& v = vehicle(0);
    v.Load.fill(0);
    v.Load[5] = 4;
    EXPECT_EQ(rec_.GetAtvLoadSpace(0), 300);
    v.Load[5] = 840;
    EXPECT_EQ(rec_.GetAtvLoadSpace(0), -32768);
    EXPECT_EQ(rec_.GetShuttleLoadSpace(16), 0);
    EXPECT_EQ(rec_.GetAtvLoadSpace(-1), 0);
}

TEST_F(Shuttles, ADroneFillsOnlyWhileDeployedAtAPlaceAndStopsAtAThousand) {
    DroneRecord& d = drone(0);
    d.Status = CRAFT_DEPLOYED;
    d.Location = 0;
    d.Tick();
    EXPECT_EQ(d.CargoTotal(), 0) << "deployed nowhere: nothing to collect";

    d.Location = 1234;
    d.CargoItem = {50, 51, 52, 53, 54};
    d.CargoAmount = {200, 200, 200, 200, 198};
    // The slots hold 998 together, so what is collected is cut to the 2 units left before the cap
    // of 1000. Twenty ticks give the collection time to get there.
    for (int i = 0; i < 20; ++i) d.Tick();
    EXPECT_EQ(d.CargoTotal(), 1000) << "998 takes at most 2 more";
    EXPECT_EQ(d.CargoText(), "FULL");

    DroneRecord aboard = DroneRecord::Made();
    aboard.Location = 1234;
    for (int i = 0; i < 20; ++i) aboard.Tick();
    EXPECT_EQ(aboard.CargoTotal(), 0) << "a drone aboard (ready) collects nothing";

    // Worn drones mend now and then in any status.
    DroneRecord worn = DroneRecord::Made();
    worn.Condition = 50;
    for (int i = 0; i < 300; ++i) worn.Tick();
    EXPECT_GT(worn.Condition, 50);
    EXPECT_LE(worn.Condition, 100);
}

TEST_F(Shuttles, ADroneNeverHoldsOneItemInTwoSlots) {
    // Four slots hold loot already: a new item drawn for the fifth that stands in one of them is
    // drawn again, so the five stay distinct whatever the generator gives.
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        kvl::srand(seed);
        DroneRecord d = DroneRecord::Made();
        d.Status = CRAFT_DEPLOYED;
        d.Location = 77;
        // The four items held include 42 and 93, the ends of the range the new item is checked
        // against, so a duplicate there would be caught as well.
        d.CargoItem = {42, 60, 75, 93, kEmptySlot};
        d.CargoAmount = {1, 1, 1, 1, 0};
        // Ticking stops at the first find, so the amount of 1 to 9 is that of a single find. A
        // seed that fills no fifth slot within five ticks is skipped.
        for (int i = 0; i < 5 && d.CargoItem[4] == kEmptySlot; ++i) d.Tick();
        if (d.CargoItem[4] == kEmptySlot) continue;
        const std::set<int16_t> items(d.CargoItem.begin(), d.CargoItem.end());
        ASSERT_EQ(items.size(), 5u) << "seed " << seed;
        EXPECT_GE(d.CargoItem[4], 42);
        EXPECT_LE(d.CargoItem[4], 93);
        EXPECT_GE(d.CargoAmount[4], 1);
        EXPECT_LE(d.CargoAmount[4], 9);
    }
}

// The losses are random, so ranges are checked over 50 seeds: 20 to 39 out of 100 for shuttle
// cargo and drone load. The same share of a single unit is less than one, 39 % of 1 being 0 in
// whole numbers, so it stays.
TEST_F(Shuttles, AHullHitCostsPartOfTheCargoTheVehicleAndTheDrone) {
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        kvl::srand(seed);
        ShuttleRecord& s = shuttle(0);
        s.Cargo.fill(0);
        s.Cargo[5] = 100;
        s.Cargo[7] = 1;
        // The state is restored in each pass, because the previous hit of 60 left the hull at 40.
        s.Systems[11].SetCondition(100);
        DroneRecord& d = drone(0);
        d = DroneRecord::Made();
        d.CargoItem = {50, 51, kEmptySlot, 52, 53};
        // The slots cover a normal load, a single unit, an empty slot with an amount of 7 left in
        // it, an item with amount 0, and a small load.
        d.CargoAmount = {100, 1, 7, 0, 10};
        for (SystemRecord& r : vehicle(0).Systems) r.SetCondition(100);
        rec_.DamageShuttleSystem(0, 11, 60);
        EXPECT_EQ(s.Systems[11].Condition(), 40);
        EXPECT_GE(100 - s.Cargo[5], 20) << seed;
        EXPECT_LE(100 - s.Cargo[5], 39) << seed;
        EXPECT_EQ(s.Cargo[7], 1) << "a single unit loses less than one";
        EXPECT_GE(100 - d.CargoAmount[0], 20) << seed;
        EXPECT_LE(100 - d.CargoAmount[0], 39) << seed;
        EXPECT_EQ(d.CargoItem[1], 51) << "a slot with too little to lose keeps it";
        EXPECT_EQ(d.CargoAmount[1], 1);
        EXPECT_EQ(d.CargoAmount[2], 7) << "an empty slot is left alone";
        EXPECT_EQ(d.CargoItem[3], 52) << "a slot holding nothing is left alone";
        // The wear is added up over the vehicle's systems, so the check does not depend on which
        // of them the hit falls on.
        int worn = 0;
        for (const SystemRecord& r : vehicle(0).Systems) worn += 100 - r.Condition();
        EXPECT_GE(worn, 1) << "the carried vehicle takes a hit of 1..60";
        EXPECT_LE(worn, 60);
    }

    // A hit elsewhere costs no cargo; a destroyed drone aboard keeps what it holds.
    shuttle(0).Cargo[5] = 100;
    drone(0).CargoAmount[0] = 100;
    rec_.DamageShuttleSystem(0, 3, 100);
    EXPECT_EQ(shuttle(0).Cargo[5], 100);
    // The status is set directly, without DamageDrone(), so the drone is still entered as loaded
    // and its status alone spares the cargo.
    drone(0).Status = CRAFT_DESTROYED;
    rec_.DamageShuttleSystem(0, 11, 100);
    EXPECT_EQ(drone(0).CargoAmount[0], 100);
    EXPECT_LT(shuttle(0).Cargo[5], 100);

    // A vehicle's hull hit costs its load the same way.
    vehicle(1).Load[5] = 100;
    rec_.DamageAtvSystem(1, 13, 60);
    EXPECT_GE(100 - vehicle(1).Load[5], 20);
    EXPECT_LE(100 - vehicle(1).Load[5], 39);
    const int16_t held = vehicle(1).Load[5];
    rec_.DamageAtvSystem(1, 2, 60);
    EXPECT_EQ(vehicle(1).Load[5], held) << "not the hull: no loss";
}

TEST_F(Shuttles, VehiclesAndDronesLoadOnlyWhenDeployedAndTheShuttleHasRoom) {
    rec_.UnloadAtv(0, 4321);
    EXPECT_EQ(shuttle(0).LoadedVehicle, kNoCraftLoaded);
    EXPECT_EQ(vehicle(0).Status, CRAFT_DEPLOYED);
    EXPECT_EQ(vehicle(0).Location, 4321);

    struct Case {
        const char* what;
        int16_t vehicle_status;
        uint8_t carried;
        int16_t cargo;
        // 0 means loaded and 1 refused; a refusal must leave both shuttle and vehicle as they
        // were. A cargo of 35 leaves 2000 - 35 x 50 = 250 units, too few for the vehicle's 300.
        int result;
    };
    const Case cases[] = {
        {"deployed into an empty shuttle", CRAFT_DEPLOYED, kNoCraftLoaded, 0, 0},
        {"not deployed", CRAFT_READY, kNoCraftLoaded, 0, 1},
        {"the shuttle already carries one", CRAFT_DEPLOYED, 1, 0, 1},
        {"no room for 300 units", CRAFT_DEPLOYED, kNoCraftLoaded, 35, 1},
        {"exactly 300 units of room", CRAFT_DEPLOYED, kNoCraftLoaded, 32, 0},
    };
    for (const Case& c : cases) {
        vehicle(0).Status = c.vehicle_status;
        shuttle(0).LoadedVehicle = c.carried;
        shuttle(0).LoadedDrone = kNoCraftLoaded;
        shuttle(0).Cargo.fill(0);
        shuttle(0).Cargo[5] = c.cargo;  // 2000 - 50 x cargo free
        EXPECT_EQ(rec_.LoadAtvIntoShuttle(0, 0), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(shuttle(0).LoadedVehicle, 0) << c.what;
            EXPECT_EQ(vehicle(0).Status, CRAFT_READY) << c.what;
        } else {
            EXPECT_EQ(shuttle(0).LoadedVehicle, c.carried) << c.what;
            EXPECT_EQ(vehicle(0).Status, c.vehicle_status) << c.what;
        }
    }

    // Drones: out at a place, back with the place forgotten.
    shuttle(0).LoadedDrone = 0;
    shuttle(1).LoadedDrone = 1;
    rec_.UnloadDrone(1, 99);
    EXPECT_EQ(drone(1).Status, CRAFT_DEPLOYED);
    EXPECT_EQ(drone(1).Location, 99);
    // The arguments are the drone, then the shuttle. As with vehicles, 1 is a refusal and 0 a
    // success, which also sets the drone's place back to 0.
    EXPECT_EQ(rec_.LoadDroneIntoShuttle(1, 0), 1) << "shuttle 1 already carries drone 0";
    EXPECT_EQ(rec_.LoadDroneIntoShuttle(1, 1), 0);
    EXPECT_EQ(drone(1).Status, CRAFT_READY);
    EXPECT_EQ(drone(1).Location, 0);
    EXPECT_EQ(shuttle(1).LoadedDrone, 1);
    EXPECT_EQ(rec_.LoadDroneIntoShuttle(1, 1), 1) << "not deployed any more";
}

// The new condition decides: 15 or more is stored, 14 or less destroys the drone and keeps the old
// value. 20 - 5 = 15 survives, while 15 - 1 and 20 - 6 both end at 14. A drone already destroyed
// is passed over by its status, whatever its condition says.
TEST_F(Shuttles, DroneDamageDestroysAtFourteenAndUnloadsIt) {
    ASSERT_EQ(shuttle(1).LoadedDrone, 1);
    drone(1).Condition = 20;
    rec_.DamageDrone(1, 5);
    EXPECT_EQ(drone(1).Condition, 15);
    EXPECT_EQ(drone(1).Status, CRAFT_READY);
    rec_.DamageDrone(1, 1);
    EXPECT_EQ(drone(1).Status, CRAFT_DESTROYED) << "15 - 1 = 14 is not above 14";
    EXPECT_EQ(drone(1).Condition, 15) << "the condition is kept";
    EXPECT_EQ(shuttle(1).LoadedDrone, kNoCraftLoaded);

    drone(0).Condition = 20;
    rec_.DamageDrone(0, 6);
    EXPECT_EQ(drone(0).Status, CRAFT_DESTROYED);
    drone(0).Condition = 90;
    rec_.DamageDrone(0, 5);
    EXPECT_EQ(drone(0).Condition, 90) << "a destroyed drone is left alone";
}

// Status is checked before power and power before the bay; the rows with several faults at once
// fix that order. LaunchShuttle() answers nullptr on success, so a refusal is first checked for
// having a text, and the shuttle must keep its status.
TEST_F(Shuttles, LaunchRefusalsComeInOrderAndNoneIsSilent) {
    // With the commander in the cabin, a missing crew cannot be the reason for a refusal in the
    // loop.
    place(0, kCabin1, DUTY_SHUTTLE);
    struct Case {
        const char* what;
        int16_t status;
        bool power, bay;
        const char* text;
    };
    const Case cases[] = {
        {"destroyed, before power", CRAFT_DESTROYED, false, false, "SHUTTLE 1 IS DESTROYED"},
        {"deployed", CRAFT_DEPLOYED, true, true, "SHUTTLE 1 IS ALREADY DEPLOYED"},
        {"stolen", CRAFT_STOLEN, true, true, "SHUTTLE 1 IS STOLEN"},
        {"in engineering", CRAFT_ENGINEERING, true, true, "SHUTTLE 1 IS NOT READY"},
        {"offline", CRAFT_OFFLINE, true, true, "SHUTTLE 1 IS NOT READY"},
        {"no power, before the bay", CRAFT_READY, false, false, "LAUNCH CONTROL NEEDS POWER"},
        {"bay destroyed", CRAFT_READY, true, false, "SHUTTLE LAUNCH BAY IS DESTROYED"},
    };
    const auto power = rec_.PowerLevel;
    for (const Case& c : cases) {
        // Power and bay are put back for each case, since the two helpers leave lasting changes.
        rec_.PowerLevel = power;
        sys(kShuttleBaySystem).SetCondition(100);
        shuttle(0).Status = c.status;
        if (!c.power) launch_control_off();
        if (!c.bay) bay_destroyed();
        const char* text = rec_.LaunchShuttle(0);
        ASSERT_NE(text, nullptr) << c.what;
        EXPECT_STREQ(text, c.text) << c.what;
        EXPECT_EQ(shuttle(0).Status, c.status) << c.what << ": nothing changes";
    }

    rec_.PowerLevel = power;
    sys(kShuttleBaySystem).SetCondition(100);
    const char* none = rec_.LaunchShuttle(1);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none, "SHUTTLE 2 HAS NO CREW ON BOARD");
    EXPECT_EQ(shuttle(1).Status, CRAFT_READY);
}

// The launch settles the crew by where they stand: those in the cabin go and hold the duty, the
// one assigned but elsewhere loses it. Shuttle and carried vehicle also leave the bay's list of
// systems, and their cabins are unlinked from the bay.
TEST_F(Shuttles, ALaunchLeavesWithThoseAboardAndTheOthersDropTheDuty) {
    place(17, kCabin1, DUTY_SHUTTLE);   // aboard
    place(18, 3, DUTY_SHUTTLE);         // assigned, but on the bridge
    place(19, kCabin1, DUTY_SEARCHING); // searching in the cabin: joins the crew
    ASSERT_EQ(rec_.GetCrewDuty(18), DUTY_SHUTTLE);
    ASSERT_TRUE(stands_in(kBay, shuttle(0).Systems[0]));
    ASSERT_TRUE(linked(kBay, kCabin1));

    EXPECT_EQ(rec_.LaunchShuttle(0), nullptr);
    EXPECT_EQ(shuttle(0).Status, CRAFT_DEPLOYED);
    EXPECT_EQ(rec_.GetCrewDuty(17), DUTY_SHUTTLE);
    EXPECT_NE(rec_.GetCrewDuty(18), DUTY_SHUTTLE) << "left behind";
    EXPECT_EQ(rec_.FindShuttleCrew(0, 1), 19) << "the searcher took the seat; the one left behind is gone";
    EXPECT_EQ(rec_.GetCrewDuty(19), DUTY_SHUTTLE);
    for (const SystemRecord& s : shuttle(0).Systems) EXPECT_FALSE(stands_in(kBay, s));
    for (const SystemRecord& s : vehicle(0).Systems) EXPECT_FALSE(stands_in(kBay, s)) << "the carried vehicle goes too";
    EXPECT_TRUE(unlinked(kBay, kCabin1));
    EXPECT_TRUE(unlinked(kBay, kVehicleCabin1));
    EXPECT_TRUE(linked(kBay, kCabin1 + 1)) << "the other shuttle stays";
    EXPECT_EQ(reports(), (std::vector<shipfix::Report>{{8, 211, 0}}));
}

TEST_F(Shuttles, RecoveryDropsADestroyedVehicleAndPutsTheCommanderOnStation) {
    place(0, kCabin1, DUTY_SHUTTLE);
    ASSERT_EQ(rec_.LaunchShuttle(0), nullptr);
    rec_.Commands->Clear();
    // The vehicle is lost while out but still entered in LoadedVehicle. The recovery goes by its
    // status, clears the entry and joins just the shuttle to the bay.
    vehicle(0).Status = CRAFT_DESTROYED;

    EXPECT_EQ(rec_.RecoverShuttle(0), nullptr);
    EXPECT_EQ(shuttle(0).Status, CRAFT_READY);
    EXPECT_EQ(shuttle(0).LoadedVehicle, kNoCraftLoaded);
    for (const SystemRecord& s : shuttle(0).Systems) EXPECT_TRUE(stands_in(kBay, s));
    for (const SystemRecord& s : vehicle(0).Systems) EXPECT_FALSE(stands_in(kBay, s));
    EXPECT_TRUE(linked(kBay, kCabin1));
    EXPECT_TRUE(unlinked(kBay, kVehicleCabin1));
    EXPECT_EQ(rec_.GetCrewDuty(0), DUTY_ON_STATION);
    EXPECT_EQ(reports(), (std::vector<shipfix::Report>{{8, 213, 0}}));

    // A sound vehicle comes back with it, once in every list however often it is recovered.
    place(17, kCabin1 + 1, DUTY_SHUTTLE + 1);
    ASSERT_EQ(rec_.LaunchShuttle(1), nullptr);
    EXPECT_EQ(rec_.RecoverShuttle(1), nullptr);
    // A second recovery finds the shuttle already in the bay and must answer nullptr again without
    // adding another entry. The loop below counts the links to the cabin to show it.
    EXPECT_EQ(rec_.RecoverShuttle(1), nullptr);
    EXPECT_EQ(shuttle(1).LoadedVehicle, 1);
    for (const SystemRecord& s : vehicle(1).Systems) EXPECT_TRUE(stands_in(kBay, s));
    EXPECT_TRUE(linked(kBay, kVehicleCabin1 + 1));
    int links = 0;
    for (auto* n = room(kBay)->Neighbours.Head(); n; n = n->next) links += n->entry->GetId() == kCabin1 + 1;
    EXPECT_EQ(links, 1);

    launch_control_off();
    EXPECT_STREQ(rec_.RecoverShuttle(1), "LAUNCH CONTROL NEEDS POWER");
}

// The loss runs down through what the shuttle carries: people in both cabins die, drone and
// vehicle are destroyed, the load entries are cleared and the links to the bay cut. One report
// covers it all; a stolen shuttle gives none.
TEST_F(Shuttles, ALostShuttleTakesItsCabinDroneAndVehicleWithIt) {
    place(17, kCabin1, DUTY_SHUTTLE);
    place(18, kVehicleCabin1, DUTY_ATV);
    rec_.DestroyShuttle(0);
    EXPECT_EQ(shuttle(0).Status, CRAFT_DESTROYED);
    EXPECT_TRUE(rec_.GetCrewFlags(17) & CREW_DEAD);
    EXPECT_TRUE(rec_.GetCrewFlags(18) & CREW_DEAD);
    EXPECT_EQ(drone(0).Status, CRAFT_DESTROYED);
    EXPECT_EQ(vehicle(0).Status, CRAFT_DESTROYED);
    EXPECT_EQ(shuttle(0).LoadedDrone, kNoCraftLoaded);
    EXPECT_EQ(shuttle(0).LoadedVehicle, kNoCraftLoaded);
    EXPECT_TRUE(unlinked(kBay, kCabin1));
    EXPECT_TRUE(unlinked(kBay, kVehicleCabin1));
    EXPECT_FALSE(stands_in(kBay, shuttle(0).Systems[0]));
    EXPECT_EQ(reports(), (std::vector<shipfix::Report>{{8, 214, 0}}));

    rec_.Commands->Clear();
    shuttle(1).Status = CRAFT_STOLEN;
    rec_.DestroyShuttle(1);
    EXPECT_TRUE(reports().empty()) << "a stolen shuttle's loss is not reported";
}

TEST_F(Shuttles, EngineeringEndsWhenNoRepairIsUnderWay) {
    // Engineers are assigned by this overall system number, while the record is reached by its
    // index within the shuttle: first + 2 is Systems[2].
    const int first = kFirstShuttleSystem;  // shuttle 0's systems
    shuttle(0).Status = CRAFT_ENGINEERING;
    shuttle(0).Systems[2].SetStatus(SYSTEM_UNDER_REPAIR);
    shuttle(0).Systems[2].WorkLeft = 40;
    shuttle(0).Systems[5].SetStatus(SYSTEM_UNDER_REPAIR);
    shuttle(0).Systems[5].WorkLeft = 10;
    rec_.SetEngineersOnSystem(first + 2, 2);

    TickPhase = 0;
    // 40 units / 2 engineers = 20 minutes. System 5 has work left but nobody on it, so it does not
    // count. TickPhase is shared state and is set back to 0 before the ticks.
    EXPECT_EQ(rec_.GetShuttleRepairTime(0), rec_.GameClock + 20);
    TickPhase = 2;
    EXPECT_EQ(rec_.GetShuttleRepairTime(0), rec_.GameClock + 19) << "a minute earlier in the craft phase";
    TickPhase = 0;

    // A tick suspends a repair without workers and keeps the craft in engineering while another is
    // still under way. Once the last one has lost its workers too, the next tick makes the craft
    // ready.
    rec_.ShuttleTick(0);
    EXPECT_EQ(shuttle(0).Systems[5].Status(), SYSTEM_SUSPENDED) << "nobody on it";
    EXPECT_EQ(shuttle(0).Systems[2].Status(), SYSTEM_UNDER_REPAIR);
    EXPECT_EQ(shuttle(0).Status, CRAFT_ENGINEERING);

    rec_.SetEngineersOnSystem(first + 2, 0);
    rec_.ShuttleTick(0);
    EXPECT_EQ(shuttle(0).Status, CRAFT_READY);
    EXPECT_EQ(rec_.GetShuttleRepairTime(0), 0) << "no time outside engineering";

    vehicle(1).Status = CRAFT_ENGINEERING;
    rec_.AtvTick(1);
    EXPECT_EQ(vehicle(1).Status, CRAFT_READY);
    vehicle(1).Status = CRAFT_DEPLOYED;
    vehicle(1).Systems[0].SetStatus(SYSTEM_UNDER_REPAIR);
    rec_.AtvTick(1);
    EXPECT_EQ(vehicle(1).Systems[0].Status(), SYSTEM_UNDER_REPAIR) << "only a craft in engineering steps";
}

// Both moves answer 1 for done and 0 for refused. Five people stand in the shuttle's cabin, so the
// fifth meets the limit of four in the vehicle. A move changes compartment and duty together.
TEST_F(Shuttles, CrewMovesBetweenAShuttleAndItsVehicleUpToFour) {
    for (int m = 17; m <= 21; ++m) place(m, kCabin1, DUTY_SHUTTLE);
    for (int m = 17; m <= 20; ++m) EXPECT_EQ(rec_.MoveCrewToAtv(m, 0), 1) << m;
    EXPECT_EQ(rec_.GetCrewDuty(17), DUTY_ATV);
    EXPECT_EQ(rec_.MoveCrewToAtv(21, 0), 0) << "four already in the vehicle";
    EXPECT_EQ(rec_.MoveCrewToShuttle(17, 0), 1);
    EXPECT_EQ(crew(17)->GetCompartmentId(), kCabin1);
    EXPECT_EQ(rec_.GetCrewDuty(17), DUTY_SHUTTLE);
    EXPECT_EQ(rec_.MoveCrewToShuttle(17, 0), 0) << "not in the vehicle";
    shuttle(0).LoadedVehicle = kNoCraftLoaded;
    EXPECT_EQ(rec_.MoveCrewToAtv(21, 0), 0) << "no vehicle carried";
}

TEST_F(Shuttles, LocationTexts) {
    // The name table outlives this test, so it is copied here and put back at the end. The checks
    // in between are EXPECTs, which do not return early; a failing ASSERT would skip the restoring
    // line.
    const NavNameNode saved = data_tables().nav_names;
    data_tables().nav_names.Insert("NEW DENVER", 1234);
    struct Case {
        int16_t status;
        int16_t location;
        uint8_t carried_by_second;
        const char* text;
    };
    const Case vehicles[] = {
        {CRAFT_DESTROYED, 0, kNoCraftLoaded, "DESTROYED"},
        {CRAFT_READY, 0, 0, "LOADED ON SHUTTLE 2"},
        {CRAFT_READY, 0, kNoCraftLoaded, "AVAILABLE"},
        {CRAFT_DEPLOYED, 1234, kNoCraftLoaded, "DEPLOYED ON NEW DENVER"},
        {CRAFT_DEPLOYED, 999, kNoCraftLoaded, "DEPLOYED ON SPACE"},
        {CRAFT_ENGINEERING, 0, kNoCraftLoaded, "UNKNOWN"},
    };
    // Shuttle 0 is emptied so that the loaded cases are answered from shuttle 1, which the text
    // counts as 2.
    shuttle(0).LoadedVehicle = kNoCraftLoaded;
    shuttle(0).LoadedDrone = kNoCraftLoaded;
    for (const Case& c : vehicles) {
        vehicle(0).Status = c.status;
        vehicle(0).Location = c.location;
        shuttle(1).LoadedVehicle = c.carried_by_second;
        EXPECT_STREQ(rec_.AtvLocationText(0), c.text);
    }
    drone(0).CargoItem = {50, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};
    // 500 of a drone's 1000 units give the 50 %. At place 0 a deployed drone shows the percentage
    // alone.
    drone(0).CargoAmount = {500, 0, 0, 0, 0};
    const Case drones[] = {
        {CRAFT_DESTROYED, 0, kNoCraftLoaded, "DESTROYED"},
        {CRAFT_READY, 0, 0, "LOADED ON SHUTTLE 2"},
        {CRAFT_READY, 0, kNoCraftLoaded, "AVAILABLE"},
        {CRAFT_DEPLOYED, 1234, kNoCraftLoaded, "NEW DENVER - 50% FULL"},
        {CRAFT_DEPLOYED, 0, kNoCraftLoaded, "50% FULL"},
        {CRAFT_OFFLINE, 0, kNoCraftLoaded, "UNKNOWN"},
    };
    for (const Case& c : drones) {
        drone(0).Status = c.status;
        drone(0).Location = c.location;
        shuttle(1).LoadedDrone = c.carried_by_second;
        EXPECT_STREQ(rec_.DroneLocationText(0), c.text);
    }
    // One buffer per kind: a drone's text does not overwrite a vehicle's.
    vehicle(0).Status = CRAFT_READY;
    const char* v = rec_.AtvLocationText(0);
    // The text is copied before the second call, because v may point into a buffer that the call
    // would overwrite.
    const std::string before = v;
    rec_.DroneLocationText(0);
    EXPECT_EQ(std::string(v), before);
    data_tables().nav_names = saved;
}

TEST_F(Shuttles, AttachingJoinsTheBayUnlessItIsDestroyed) {
    ASSERT_STREQ(rec_.LaunchShuttle(0), "SHUTTLE 1 HAS NO CREW ON BOARD");
    place(0, kCabin1, DUTY_SHUTTLE);
    ASSERT_EQ(rec_.LaunchShuttle(0), nullptr);
    // With the bay destroyed AttachShuttle() makes no link, so the cabin stays cut off until the
    // call is repeated with the bay restored.
    bay_destroyed();
    rec_.AttachShuttle(0);
    EXPECT_TRUE(unlinked(kBay, kCabin1));
    sys(kShuttleBaySystem).SetCondition(100);
    rec_.AttachShuttle(0);
    EXPECT_TRUE(linked(kBay, kCabin1));
    EXPECT_TRUE(stands_in(kBay, shuttle(0).Systems[11]));
    rec_.AttachAtv(0);
    EXPECT_TRUE(linked(kBay, kVehicleCabin1));
}

}  // namespace
