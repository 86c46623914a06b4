// Fleet craft systems upkeep: energy demands and their sharing in full and in part, the reactor
// fill (also with a saved game's zero weight or time scale), the shield in step with its charge,
// and target identification by craft kind, for friends and cloaked targets.
#include <gtest/gtest.h>

#include <climits>

#include "core/frame_clock.h"
#include "core/game_log.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/fleet_upkeep.h"
#include "world/target_list.h"
#include "world/objects.h"

namespace {

class FleetUpkeep : public ::testing::Test {
protected:
    void SetUp() override {
        Clock = FrameClock{};
        Clock.frame_time = 100;
        game_log_set(nullptr, 0);
        fleet_craft_records_init();
        fighter.in_service = kCraftOut;
        fleet_record_combat_reset(fighter);
    }
    void TearDown() override {
        fleet_record_reset(fighter);
        fleet_record_reset(shuttle);
        fighter.selected_target = shuttle.selected_target = nullptr;
        fighter.shield_max = fighter.shield = 0;
        fighter.object_data = nullptr;
    }
    FleetCraftRecord& fighter = fleet_craft(kSlotFirstFighter);
    FleetCraftRecord& shuttle = fleet_craft(kSlotFirstShuttle);
};

TEST_F(FleetUpkeep, DemandsScaleByWeightAndFrameTime) {
    struct Case { int consumer; int32_t weight, scale, amount, frame, added; } cases[] = {
        {1, 256, 0, 100, 100, 100},
        {1, 128, 0, 100, 100, 200},
        {1, 128, 1000, 100, 150, 30},   // 200 x 150 / 1000, rounded up
        {1, 256, 1000, 1, 1, 1},        // rounded up, never lost
        {1, 0, 0, 100, 100, 0},         // no weight: nothing
        {1, 256, 0, 0, 100, 0},         // nothing asked
        {7, 256, 0, 100, 100, 0},       // no such consumer
    };
    for (const Case& c : cases) {
        fleet_record_combat_reset(fighter);
        if (c.consumer < 5) {
            fighter.consumers[static_cast<size_t>(c.consumer)].weight = c.weight;
            fighter.consumers[static_cast<size_t>(c.consumer)].time_scale = c.scale;
        }
        Clock.frame_time = c.frame;
        energy_demand_add(fighter, c.consumer, c.amount);
        EXPECT_EQ(fighter.consumers[1].demand, c.added) << c.weight << " " << c.scale << " " << c.amount;
    }
}

TEST_F(FleetUpkeep, EnergyIsSharedInFullOrInEqualParts) {
    fighter.energy_pool = 1000;
    fighter.consumers[1].demand = 100;
    fighter.consumers[2].demand = 200;
    energy_share(fighter);
    EXPECT_EQ(fighter.consumers[1].granted, 100);
    EXPECT_EQ(fighter.consumers[2].granted, 200);
    EXPECT_EQ(fighter.consumers[1].demand, 0);
    EXPECT_EQ(fighter.energy_pool, 700);

    fighter.energy_pool = 100;
    fighter.consumers[1].demand = 100;
    fighter.consumers[2].demand = 100;
    fighter.consumers[2].weight = 128;
    energy_share(fighter);
    EXPECT_EQ(fighter.consumers[1].granted, 49);  // (32767 x 100) >> 16
    EXPECT_EQ(fighter.consumers[2].granted, 24);  // and half of it by weight
    EXPECT_EQ(fighter.energy_pool, 0);

    // A full pool a little short of the demand: r x demand close to 2^31.
    fighter.energy_pool = 32767;
    fighter.consumers[1].demand = 33000;
    fighter.consumers[2].demand = 0;
    energy_share(fighter);
    EXPECT_EQ(fighter.consumers[1].granted, (int64_t{32767} * 65536 / 33000 - 1) * 33000 >> 16);

    fighter.energy_pool = 500;
    energy_share(fighter);  // nothing asked: nothing happens
    EXPECT_EQ(fighter.energy_pool, 500);

    // A pool far short of the demand (its share is -1) grants nothing, never a debt.
    struct Short { int32_t pool, demand; } shorts[] = {{0, 100}, {0, 2000000000}, {1, 2000000000}, {30000, 2000000000}};
    for (const Short& c : shorts) {
        fleet_record_combat_reset(fighter);
        fighter.energy_pool = c.pool;
        fighter.consumers[1].demand = c.demand;
        fighter.consumers[2].demand = 100;
        energy_share(fighter);
        for (const EnergyConsumer& e : fighter.consumers) EXPECT_GE(e.granted, 0) << c.pool << " " << c.demand;
    }
}

// A fighter in flight with its shield set to the full level, its reactor running on a full store:
// the shield charges whether its kind has a reload time (the weapons take their share) or none
// (the weapons ask nothing). A kind without one once asked a saturated weapons demand, and the
// shield's share came out below zero, so it never charged.
TEST_F(FleetUpkeep, AFightersShieldChargesWithOrWithoutAReloadTime) {
    for (int32_t reload : {0, 300}) {
        ObjectData kind;
        kind.reload_time = reload;
        fleet_record_combat_reset(fighter);
        fighter.object_data = &kind;
        fighter.shield_max = 800;
        fighter.field_level = 800;
        fighter.reactor_running = 1;
        fighter.fuel = 100 * 1000000;
        fighter.energy_pool = 0;
        for (int frame = 0; frame < 40; ++frame) fleet_craft_upkeep(fighter);  // 4 s
        EXPECT_GT(fighter.shield, 400) << "reload " << reload;
        EXPECT_EQ(fighter.consumers[1].granted > 0, reload > 0) << "reload " << reload;
        fighter.object_data = nullptr;
    }
}

TEST_F(FleetUpkeep, TheReactorFillsThePoolFromFuelUnlessWeightOrScaleIsZero) {
    fighter.reactor_running = 1;
    fighter.fuel = 10000;
    fighter.energy_pool = 32767 - 1000;
    fleet_craft_upkeep(fighter);
    // g = (1000 x 256 / 256) x 100 / 1000 = 100 fuel; the weapons take their demand after.
    EXPECT_EQ(fighter.fuel, 9900);

    for (auto [weight, scale] : {std::pair{0, 1000}, std::pair{256, 0}}) {
        fleet_record_combat_reset(fighter);
        fighter.consumers[0].weight = weight;
        fighter.consumers[0].time_scale = scale;
        fighter.fuel = 10000;
        fighter.energy_pool = 0;
        fleet_craft_upkeep(fighter);
        EXPECT_EQ(fighter.fuel, 10000) << weight << " " << scale;
    }
    // No more fuel than is left.
    fleet_record_combat_reset(fighter);
    fighter.fuel = 30;
    fighter.energy_pool = 0;
    fleet_craft_upkeep(fighter);
    EXPECT_EQ(fighter.fuel, 0);
}

TEST_F(FleetUpkeep, TheShieldFollowsItsChargeAndNeverPassesItsMaximum) {
    struct Case { int32_t shield_max, charge, shield; } cases[] = {
        {100, 50000, 100}, {100, 25000, 50}, {0, 50000, 0}, {40000, 50000, 40000}, {30000, 0, 0}, {100, 90000, 100},
    };
    for (const Case& c : cases) {
        fleet_record_combat_reset(fighter);
        fighter.shield_max = c.shield_max;
        fighter.field_level = 0;
        fighter.shield_charge = c.charge;
        fleet_craft_upkeep(fighter);
        EXPECT_EQ(fighter.shield, std::min(c.shield_max, c.shield)) << c.shield_max << " " << c.charge;
        EXPECT_LE(fighter.shield, fighter.shield_max);
        EXPECT_LE(fighter.shield_charge, 50000);
    }
}

TEST_F(FleetUpkeep, IdentificationGrowsWithDistanceFriendshipAndCloak) {
    RegionRecord region;
    ObjectData kind;
    DynamicObject target;
    target.Construct(&region, 0, nullptr, 0, 0);
    target.flags |= kFlagDynamic;
    target.object_data = target.object_data_p = &kind;
    target.radius = 100;
    target.position_set({969, 0, 0});
    DynamicObject scanner;
    scanner.Construct(&region, 0, nullptr, 0, 0);
    scanner.flags |= kFlagDynamic;

    // d = 1 x 100 (a friend: 100 / 8); e = 100 x d / 1000; step = 10000 x e / 1000: a friend
    // is identified eight times more slowly.
    const int32_t step = target.is_friendly(&scanner) ? 10 : 100;
    target.identification = 0;
    identify_progress(target, scanner, 10000, false);
    EXPECT_EQ(target.identification, step);

    target.cloak = kCloakOn;
    identify_progress(target, scanner, 10000, false);
    EXPECT_EQ(target.identification, step) << "a cloaked target is not scanned";
    identify_progress(target, scanner, 10000, true);
    EXPECT_EQ(target.identification, 2 * step) << "unless the officer flag is set";
    target.cloak = kCloakOff;

    target.identification = 0x800000 - 5;
    identify_progress(target, scanner, 10000, false);
    EXPECT_EQ(target.identification, INT_MAX);
    identify_progress(target, scanner, 10000, false);
    EXPECT_EQ(target.identification, INT_MAX) << "identified stays identified";
    EXPECT_EQ(object_scan_percent(&target), 100);
    target.identification = 0x7FFFFF / 2;
    EXPECT_EQ(object_scan_percent(&target), 49);

    FILE* log = std::tmpfile();
    game_log_set(log, 1);
    target.identification = 0;
    identify_progress(target, scanner, 1, false);
    EXPECT_EQ(target.identification, INT_MAX) << "with the game log open at once";
    game_log_set(nullptr, 0);
    std::fclose(log);
}

TEST_F(FleetUpkeep, AShuttleScansAtTheFullRateOfItsSystems) {
    // 130 x 120 x 110 / 10000 = 171; x 2 x 3 x 2500 = 2565000 a frame.
    RegionRecord region;
    DynamicObject target;
    target.Construct(&region, 0, nullptr, 0, 0);
    target.flags |= kFlagDynamic;
    target.radius = 1000;
    target.position_set({2565000.0 - 31, 0, 0});
    target.identification = 0;
    shuttle.in_service = kCraftOut;
    shuttle.Construct(&region, 0, nullptr, 0, 0);
    shuttle.flags |= kFlagDynamic;
    shuttle.selected_target = &target;
    Clock.frame_time = 8;
    // d = 8 (a friend: 1), e = 1000 x d / 1000, step = 2565000 x e / 2565000 = d.
    const int64_t d = target.is_friendly(&shuttle) ? 1 : 8;
    fleet_craft_upkeep(shuttle);
    EXPECT_EQ(target.identification, d);
    shuttle.scan_switches[0] = 1;
    fleet_craft_upkeep(shuttle);
    EXPECT_EQ(target.identification, d + 8550000 * d / 2565000) << "the first switch: x 10 instead of x 3";
    shuttle.region = nullptr;
}

TEST_F(FleetUpkeep, AFightersScanRestsOnItsRecordsSensorSystems) {
    // Systems 3, 10 and 14 of the fighter's record: (0 + 30) x (0 + 20) x (0 + 10) / 10000 = 0.
    struct Case { int level; bool grows; };
    const Case cases[] = {{0, false}, {100, true}};
    PlayerRecord player;
    gamer = &player;
    RegionRecord region;
    for (const Case& c : cases) {
        for (int i = 0; i < 16; ++i) player.FlightCraft[0].Systems[static_cast<size_t>(i)].SetCondition(100);
        for (int i : {3, 10, 14}) player.FlightCraft[0].Systems[static_cast<size_t>(i)].SetCondition(c.level);
        DynamicObject target;
        target.Construct(&region, 0, nullptr, 0, 0);
        target.flags |= kFlagDynamic;
        target.radius = 1000;
        target.position_set({1000, 0, 0});
        target.identification = 0;
        fighter.Construct(&region, 0, nullptr, 0, 0);
        fighter.flags |= kFlagDynamic;
        fighter.in_service = kCraftOut;
        fighter.selected_target = &target;
        fleet_craft_upkeep(fighter);
        EXPECT_EQ(target.identification > 0, c.grows) << c.level;
        fighter.selected_target = nullptr;
        fighter.region = nullptr;
    }
    gamer = nullptr;
}

TEST_F(FleetUpkeep, TheBurntStoreShowsInTheRecordOfEverySmallCraft) {
    PlayerRecord player;
    gamer = &player;
    struct Case { int slot; int16_t* charge; };
    const Case cases[] = {{kSlotFirstFighter + 2, &player.FlightCraft[2].ReactorCharge},
                          {kSlotFirstShuttle + 1, &player.Shuttles[1].ReactorCharge},
                          {kSlotFirstVehicle + 3, &player.GroundVehicles[3].ReactorCharge}};
    for (const Case& c : cases) {
        FleetCraftRecord& r = fleet_craft(c.slot);
        fleet_record_combat_reset(r);
        r.in_service = kCraftOut;
        r.reactor_running = 1;
        r.energy_pool = 32767 - 1000;
        r.fuel = 57 * 1000000 + 50;
        *c.charge = 100;
        fleet_craft_upkeep(r);
        EXPECT_EQ(r.fuel, 57 * 1000000 - 50) << c.slot;
        EXPECT_EQ(*c.charge, 56) << c.slot;
        fleet_record_reset(r);
    }
    gamer = nullptr;
}

}  // namespace
