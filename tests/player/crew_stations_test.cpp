// Crew stations and command authority over a fake crew and system table: Fleet Command reasons
// in order with the debug rule and one announcement per change, crew counts per craft slot,
// power_ensure on the command craft and on other craft, the readiness tests and the special
// weapon's refusals in order, and the turret efficiency.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "controls/crew_messages.h"
#include "player/crew_stations.h"
#include "controls/info.h"
#include "core/flight_state.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/language.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/target_list.h"

namespace {

struct Member {
    bool aboard = false;
    int skill = -1, duty = 0x7fff, task = -1, health = -1;
};
std::array<Member, kCrewIndexCount> crew;
std::array<int, 737> condition;

bool aboard(int i) { return i >= 0 && i < kCrewIndexCount && crew[i].aboard; }
int skill(int i) { return i >= 0 && i < kCrewIndexCount ? crew[i].skill : -1; }
int duty(int i) { return i >= 0 && i < kCrewIndexCount ? crew[i].duty : 0x7fff; }
int task(int i) { return i >= 0 && i < kCrewIndexCount ? crew[i].task : -1; }
int health(int i) { return i >= 0 && i < kCrewIndexCount ? crew[i].health : -1; }
std::string no_name(int) { return {}; }
int system_condition(int s) { return s >= 0 && s < 737 ? condition[s] : 0; }

// The texts speaker 0 posted, oldest first.
std::vector<std::string> posted() {
    std::vector<std::string> out;
    for (const CrewMessage* m = MessageQueue[0]; m; m = m->next) out.push_back(m->text);
    return out;
}

class CrewStationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        language_free();
        crew.fill(Member{});
        condition.fill(100);
        crew_facts() = CrewFacts{aboard, skill, duty, task, health, no_name, system_condition};
        crew_messages_free();
        fleet_craft_records_init();
        gamer = &player;
        asset_manager().ParseClasses(
            "CLASS {\n ASSET { cruiser, c, Ship, ship.3d, 0 }\n POWER { engine, 5, 20 }\n"
            " POWER { tactical systems, 5, 10 }\n POWER { communication, 2, 10 }\n"
            " POWER { navigation systems, 5, 10 }\n POWER { weapon systems, 5, 10 }\n"
            " POWER { primary turret array, 5, 10 }\n POWER { auxiliary turret array, 5, 10 }\n}\n");
        player.AssetModel = "SHIP.3D";
        player.AssetClassCache = nullptr;
        ASSERT_NE(player.GetAssetClass(), nullptr);
        PlayerCraft = &fleet_craft(kSlotCommandCraft);
        FleetCommand = 0;
    }
    void TearDown() override {
        crew_facts_reset();
        crew_messages_free();
        asset_manager().Clear();
        for (int s = 0; s < kFleetCraftCount; ++s) fleet_craft(s) = FleetCraftRecord{};
        fleet_craft_records_init();
        game_log_set(nullptr, 0);
        if (log_) std::fclose(log_);
        PlayerCraft = nullptr;
        gamer = nullptr;
        FleetCommand = 0;
        CraftCrewCount.fill(0);
    }
    void Level(int consumer, int level) { player.PowerLevel[static_cast<size_t>(player.PowerPosition(consumer))] = static_cast<int16_t>(level); }
    static void OnStation(int i, int s = 100) { crew[i] = Member{true, s, kDutyOnStation, -1, 100}; }
    // Everything Fleet Command needs.
    void CommandReady() {
        player.Rank = 2;
        for (int i : {kCrewAlterEgo, kCrewCommsOfficer, kCrewTacticalOfficer}) OnStation(i);
        Level(kPowerTactical, 5);
        Level(kPowerNavigation, 5);
    }
    void Log(int level) {
        log_ = std::tmpfile();
        game_log_set(log_, level);
    }
    PlayerRecord player;
    FILE* log_ = nullptr;
};

TEST_F(CrewStationsTest, FleetCommandReasonsComeInOrder) {
    // Every test fails: the full list, in the order the checks run.
    player.Rank = 1;
    player.Status = 1;
    fleet_craft(0).court_martial = 1;
    crew[kCrewTacticalOfficer] = Member{true, 50, 0, -1, 100};
    for (int s : {3, 4, 12, 2}) condition[s] = 89;
    fleet_command_toggle();
    std::vector<std::string> reasons;
    for (const char* r : FleetCommandReasons)
        if (r) reasons.emplace_back(r);
    const std::vector<std::string> expected = {
        "You do not have the required rank", "A courtmartial hearing is pending", "Your Alter-Ego is not on the Bridge",
        "No Comms Officer aboard", "The Tactical Officer is not on station", "Main Computer is not operational",
        "CommLink Computer is not operational", "Tactical Computer is not operational",
        "Navitron Computer is not operational", "Tactical systems need power", "Navigation systems need power"};
    EXPECT_EQ(reasons, expected);
    EXPECT_EQ(FleetCommand, 0);
    EXPECT_TRUE(posted().empty());  // no change from 0
}

TEST_F(CrewStationsTest, RankOneIsTheOnlyReasonAndTheDropIsAnnouncedOnce) {
    CommandReady();
    fleet_command_toggle();
    EXPECT_EQ(FleetCommand, 1);
    EXPECT_EQ(FleetCommandReasons[0], nullptr);
    EXPECT_EQ(target_list_count(), -1);
    target_list_count() = 3;
    player.Rank = 1;
    fleet_command_toggle();
    fleet_command_toggle();
    EXPECT_EQ(FleetCommand, 0);
    ASSERT_NE(FleetCommandReasons[0], nullptr);
    EXPECT_STREQ(FleetCommandReasons[0], "You do not have the required rank");
    EXPECT_EQ(FleetCommandReasons[1], nullptr);
    EXPECT_EQ(target_list_count(), -1);
    EXPECT_EQ(posted(), (std::vector<std::string>{"You now have Fleet Command & Control",
                                                  "You no longer have Fleet Command & Control"}));
}

TEST_F(CrewStationsTest, OffTheCommandCraftAndWithTheLogOpen) {
    CommandReady();
    PlayerCraft = &fleet_craft(3);
    player.Career = 0;
    fleet_command_toggle();
    EXPECT_STREQ(FleetCommandReasons[0], "You are not aboard the Command Craft");
    EXPECT_EQ(FleetCommandReasons[1], nullptr);
    player.Career = 1;
    fleet_command_toggle();
    EXPECT_STREQ(FleetCommandReasons[0], "You do not have the required rank");
    Log(1);
    fleet_command_toggle();
    EXPECT_EQ(FleetCommand, 2);
    EXPECT_EQ(FleetCommandReasons[0], nullptr);
}

// Two live regions, each with a station, a craft that carries the fleet-command mark and one
// that does not; the station is every craft's home.
struct CommandedFleet {
    CommandedFleet() {
        craft_kind.type_code = 22;
        station_kind.type_code = 26;
        for (int r = 0; r < 2; ++r) {
            region_record_clear(regions[r]);
            regions[r].name = r == 0 ? "FIRSTZ" : "SECONDZ";
            DynamicObject* list[3] = {&station[r], &marked[r], &unmarked[r]};
            for (DynamicObject* o : list) {
                o->flags |= kFlagRegionObject | kFlagDynamic;
                o->region = &regions[r];
                o->object_data = o->object_data_p = o == &station[r] ? &station_kind : &craft_kind;
                o->home = &station[r];
                region_object_insert(regions[r], o, nullptr);
            }
            marked[r].script_flags |= kScriptFleetCommand;
        }
        saved_head = region_live_head();
        region_live_head() = &regions[0];
        regions[0].next_live = &regions[1];
    }
    ~CommandedFleet() {
        region_live_head() = saved_head;
        for (RegionRecord& r : regions) r.objects = nullptr;
    }
    // The craft sent home: ordered to dock with its station.
    static bool sent_home(const DynamicObject& o) { return o.order == kOrderDock && o.order_target == o.home; }

    ObjectData craft_kind, station_kind;
    RegionRecord regions[2];
    DynamicObject station[2], marked[2], unmarked[2];
    RegionRecord* saved_head = nullptr;
};

TEST_F(CrewStationsTest, LosingCommandByRankOrCourtMartialSendsTheMarkedCraftHome) {
    for (const bool court : {false, true}) {
        CommandedFleet fleet;
        CommandReady();
        player.Status = 0;
        fleet_craft(0).court_martial = 0;
        fleet_command_toggle();
        ASSERT_EQ(FleetCommand, 1);
        for (int r = 0; r < 2; ++r) EXPECT_FALSE(CommandedFleet::sent_home(fleet.marked[r])) << "not while held";
        if (court) {
            player.Status = 1;
            fleet_craft(0).court_martial = 1;
        } else {
            player.Rank = 1;
        }
        fleet_command_toggle();
        EXPECT_EQ(FleetCommand, 0);
        for (int r = 0; r < 2; ++r) {
            EXPECT_TRUE(CommandedFleet::sent_home(fleet.marked[r])) << "region " << r << (court ? " court" : " rank");
            EXPECT_FALSE(CommandedFleet::sent_home(fleet.unmarked[r])) << "region " << r;
            EXPECT_EQ(fleet.unmarked[r].order_target, nullptr);
        }
        // Only the loss sends them: a craft given a new order afterwards keeps it.
        fleet.marked[0].order = kOrderStrike;
        fleet_command_toggle();
        EXPECT_EQ(fleet.marked[0].order, kOrderStrike);
        FleetCommand = 0;
    }
}

TEST_F(CrewStationsTest, LosingCommandForAnyOtherReasonSendsNobodyHome) {
    for (const int reason : {0, 1}) {
        CommandedFleet fleet;
        CommandReady();
        fleet_command_toggle();
        ASSERT_EQ(FleetCommand, 1);
        if (reason == 0) crew[kCrewAlterEgo].duty = 0;  // off the bridge
        else Level(kPowerTactical, 0);
        fleet_command_toggle();
        EXPECT_EQ(FleetCommand, 0) << reason;
        for (int r = 0; r < 2; ++r) EXPECT_FALSE(CommandedFleet::sent_home(fleet.marked[r])) << reason;
        FleetCommand = 0;
    }
}

TEST_F(CrewStationsTest, LeavingTheCommandCraftIsSilentAndComingBackAnnouncesOnce) {
    CommandReady();
    fleet_command_toggle();
    ASSERT_EQ(FleetCommand, 1);
    crew_messages_free();
    target_list_count() = 3;
    PlayerCraft = &fleet_craft(3);
    fleet_command_toggle();
    fleet_command_toggle();
    EXPECT_EQ(FleetCommand, 0);
    EXPECT_TRUE(posted().empty()) << "boarding a fighter posts nothing";
    EXPECT_EQ(target_list_count(), 3) << "and leaves the target list as it was";
    PlayerCraft = &fleet_craft(kSlotCommandCraft);
    fleet_command_toggle();
    fleet_command_toggle();
    EXPECT_EQ(FleetCommand, 1);
    EXPECT_EQ(posted(), std::vector<std::string>{"You now have Fleet Command & Control"});
}

TEST_F(CrewStationsTest, CrewCountsNeedTaskAndDutyToAgree) {
    for (int s = 1; s <= 48; ++s) {
        if (s <= 16) player.FlightCraft[s - 1].Status = 6;
        else if (s <= 32) player.Shuttles[s - 17].Status = 6;
        else player.GroundVehicles[s - 33].Status = 6;
    }
    crew[9] = Member{true, 80, 747, 58, 100};        // fighter 3 by duty, the command craft by task
    crew[10] = Member{true, 80, 748, 62, 100};       // fighter 4 both ways
    crew[0] = Member{true, 80, 753, 67, 100};        // the player may fly a fighter (9)
    crew[20] = Member{true, 80, 753, 67, 100};       // an engineer may not: counted with no craft
    crew[21] = Member{true, 80, 843, 76, 100};       // support craft 18
    crew[22] = Member{true, 80, 883, 91, 100};       // other craft 33
    crew[23] = Member{true, 80, 883, 91, 0};         // dead: not counted
    crew[1] = Member{true, 80, kDutyOnStation, -1, 100};  // no craft
    crew[200] = Member{true, 10, 0x7fff, 76, 100};   // an intruder aboard support craft 18
    crew_stations_update();
    EXPECT_EQ(CraftCrewCount[3], 0);
    EXPECT_EQ(CraftCrewCount[4], 1);
    EXPECT_EQ(CraftCrewCount[9], 1);
    EXPECT_EQ(CraftCrewCount[18], 0);
    EXPECT_EQ(CraftCrewCount[33], 1);
    EXPECT_EQ(CraftCrewCount[0], 2);  // the engineer and the officer
    EXPECT_TRUE(fighter_crew_ready(3) && fighter_crew_ready(8) && !fighter_crew_ready(2));
    EXPECT_FALSE(shuttle_crew_ready(1));
    EXPECT_TRUE(other_craft_crew_ready(0));
    EXPECT_FALSE(fighter_crew_ready(16) || craft_slot_crew_ready(49));
    // The first four craft of each group need status 6; the others keep their count.
    player.FlightCraft[3].Status = 7;
    player.FlightCraft[8].Status = 7;
    player.GroundVehicles[0].Status = 3;
    crew_stations_update();
    EXPECT_EQ(CraftCrewCount[4], 0);
    EXPECT_EQ(CraftCrewCount[9], 1);
    EXPECT_EQ(CraftCrewCount[33], 0);
}

TEST_F(CrewStationsTest, EmptyCrewMansNoCraft) {
    crew_facts_reset();  // the player record's own answers: nobody aboard
    crew_stations_update();
    for (int s = 1; s <= 48; ++s) EXPECT_FALSE(craft_slot_crew_ready(s)) << s;
}

TEST_F(CrewStationsTest, PowerEnsureRaisesTheCommandCraftsConsumer) {
    for (int i = 0; i < kShipSystemCount; ++i) player.ShipSystems[static_cast<size_t>(i)] = SystemRecord(i, i);
    player.NuclearReactorOutput = 5;  // every level 0: 5 spare
    EXPECT_TRUE(power_ensure(&fleet_craft(0), kPowerComms, 2));
    EXPECT_EQ(player.GetConsumerPower(kPowerComms), 2);
    EXPECT_TRUE(power_ensure(&fleet_craft(0), kPowerComms, 1));  // already there: nothing moves
    EXPECT_EQ(player.GetConsumerPower(kPowerComms), 2);
    EXPECT_FALSE(power_ensure(&fleet_craft(0), kPowerEngine, 4));  // 3 spare
    EXPECT_EQ(player.GetConsumerPower(kPowerEngine), 0);
    // The displays' check on the command craft is its power: served already, or short of spare.
    EXPECT_TRUE(stores_consume(&fleet_craft(0), kPowerComms, 2));
    EXPECT_FALSE(stores_consume(&fleet_craft(0), kPowerEngine, 4));
    EXPECT_TRUE(power_ensure(&fleet_craft(0), kPowerEngine, 3));
    fleet_craft(0).power_on = 0;
    EXPECT_FALSE(power_ensure(&fleet_craft(0), kPowerComms, 1));
    // Other craft: the unlimited flag, else consumer x level below the reactor fuel / 5000 (one
    // fuel unit of a million carries 200); the energy pool, full or not, does not count.
    FleetCraftRecord& fighter = fleet_craft(2);
    struct Case { int32_t fuel; int consumer, level; bool powered; } const cases[] = {
        {50000, 3, 3, true},          // 9 < 10
        {50000, 5, 2, false},         // 10 is not below 10
        {180000, 7, 5, true},         // weapons at 5 need 0.18 units
        {179999, 7, 5, false},
        {100 * 1000000, 18, 10, true},  // a full charge powers every consumer
        {0, 0, 0, false},             // an empty reactor powers nothing at all
    };
    fighter.energy_pool = 32767;
    for (const Case& c : cases) {
        fighter.fuel = c.fuel;
        EXPECT_EQ(power_ensure(&fighter, c.consumer, c.level), c.powered) << c.fuel << " " << c.consumer << "x" << c.level;
    }
    fighter.fuel = 0;
    fighter.unlimited_power = 1;
    EXPECT_TRUE(power_ensure(&fighter, 18, 10));
    DynamicObject loose;
    EXPECT_FALSE(power_ensure(&loose, 1, 1));
    // The displays ask the same: another craft's work while its reactor fuel carries them.
    EXPECT_FALSE(stores_consume(&fleet_craft(0), kPowerComms, 1));  // the power is off
    fighter.unlimited_power = 0;
    fighter.fuel = (6 * 5 + 1) * 5000 - 1;
    EXPECT_FALSE(stores_consume(&fighter, 6, 5));
    fighter.fuel += 1;
    EXPECT_TRUE(stores_consume(&fighter, 6, 5));
    fighter.fuel = 0;
    EXPECT_FALSE(stores_consume(&fighter, 4, 5)) << "the energy pool alone powers nothing";
    fighter.unlimited_power = 1;
    EXPECT_TRUE(stores_consume(&fighter, 4, 5));
    EXPECT_FALSE(stores_consume(nullptr, 4, 5));
    // The command craft whose asset class is not in the table (the flight's start refuses such a
    // career) has no power in play; nothing ends the game.
    fleet_craft(0).power_on = 1;
    asset_manager().Clear();
    player.AssetClassCache = nullptr;
    EXPECT_FALSE(power_ensure(&fleet_craft(0), kPowerComms, 9));
    EXPECT_FALSE(power_ensure(kPowerComms, 1));
}

TEST_F(CrewStationsTest, OfficersCanActNeedsEveryCondition) {
    const auto ready = [this] {
        player.Stock[378] = 1;
        OnStation(kCrewResearchEngineer, 75);
        OnStation(kCrewChiefEngineer, 75);
        OnStation(kCrewTacticalOfficer, 10);
        Level(kPowerWeapons, 5);
        Level(kPowerTactical, 5);
        condition[20] = 51;
    };
    DynamicObject* cc = &fleet_craft(0);
    ready();
    EXPECT_TRUE(officers_can_act(cc));
    EXPECT_FALSE(officers_can_act(&fleet_craft(1)));
    const std::vector<std::pair<const char*, std::function<void()>>> breaks = {
        {"item 378", [&] { player.Stock[378] = 0; }},
        {"research engineer absent", [&] { crew[kCrewResearchEngineer].aboard = false; }},
        {"chief engineer skill", [&] { crew[kCrewChiefEngineer].skill = 74; }},
        {"tactical officer off station", [&] { crew[kCrewTacticalOfficer].duty = 745; }},
        {"weapons power", [&] { Level(kPowerWeapons, 4); }},
        {"tactical power", [&] { Level(kPowerTactical, 4); }},
        {"system 20 condition", [&] { condition[20] = 50; }},
    };
    for (const auto& [what, broken] : breaks) {
        ready();
        broken();
        EXPECT_FALSE(officers_can_act(cc)) << what;
    }
    // Above log level 1 the player's own craft passes; other objects still need their officers.
    Log(2);
    PlayerCraft = &fleet_craft(1);
    EXPECT_TRUE(officers_can_act(&fleet_craft(1)));
    EXPECT_FALSE(officers_can_act(cc));
}

TEST_F(CrewStationsTest, JumpAndSubspaceReadiness) {
    DynamicObject* cc = &fleet_craft(0);
    player.Stock[382] = player.Stock[376] = 1;
    OnStation(kCrewFlightOfficer, 49);
    OnStation(kCrewNavigationOfficer, 50);
    OnStation(kCrewResearchEngineer, 75);
    Level(kPowerEngine, 10);
    Level(kPowerNavigation, 5);
    EXPECT_TRUE(anomaly_jump_ready(cc));
    EXPECT_TRUE(jump_officers_ready(cc));
    EXPECT_TRUE(hsd_ready(cc));
    condition[51] = 40;  // above 15, not above 50
    EXPECT_TRUE(anomaly_jump_ready(cc));
    EXPECT_FALSE(hsd_ready(cc));
    condition[51] = 100;
    crew[kCrewNavigationOfficer].skill = 49;  // neither has 50
    EXPECT_FALSE(anomaly_jump_ready(cc));
    crew[kCrewNavigationOfficer].skill = 50;
    Level(kPowerEngine, 9);
    EXPECT_TRUE(anomaly_jump_ready(cc));
    EXPECT_FALSE(hsd_ready(cc));
    EXPECT_FALSE(anomaly_jump_ready(&fleet_craft(1)));
    Log(2);
    EXPECT_TRUE(anomaly_jump_ready(&fleet_craft(1)));
    EXPECT_TRUE(hsd_ready(nullptr));
}

TEST_F(CrewStationsTest, SpecialWeaponRefusalsComeInOrder) {
    DynamicObject* cc = &fleet_craft(0);
    // Each step mends the previous refusal; the next one shows.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"NEED A RESEARCH ENGINEER TO ARM THE WEAPON", [] { crew[7] = Member{true, 99, 0, -1, 100}; }},
        {"NEED CHIEF ENGINEER TO INSTALL THE WEAPON", [] { crew[1] = Member{true, 99, 0, -1, 100}; }},
        {"NEED TACTICAL OFFICER TO DEPLOY THE WEAPON", [] { crew[8] = Member{true, 99, 0, -1, 100}; }},
        {"WE DO NOT HAVE THE RANDOM WEAPON", [this] { player.Stock[379] = 1; }},
        {"WE DO NOT HAVE THE RANDOM DECODER", [this] { player.Stock[380] = 1; }},
        {"RESEARCH ENGINEER UNABLE TO ARM THE WEAPON", [] { crew[7].skill = 100; }},
        {"CHIEF ENGINEER UNABLE TO INSTALL THE WEAPON", [] { crew[1].skill = 100; }},
        {"TACTICAL OFFICER UNABLE TO DEPLOY THE WEAPON", [] { crew[8].skill = 100; }},
        {"RESEARCH ENGINEER IS NOT ON STATION", [] { crew[7].duty = kDutyOnStation; }},
        {"CHIEF ENGINEER IS NOT ON STATION", [] { crew[1].duty = kDutyOnStation; }},
        {"TACTICAL OFFICER IS NOT ON STATION", [] { crew[8].duty = kDutyOnStation; }},
        {"WEAPONS SYSTEMS NEEDS MORE POWER", [this] { Level(kPowerWeapons, 5); }},
        {"TACTICAL SYSTEMS NEEDS MORE POWER", [this] { Level(kPowerTactical, 5); }},
    };
    EXPECT_FALSE(special_weapon_deploy(&fleet_craft(1)));
    EXPECT_EQ(posted().back(), "RANDOM WEAPON MUST BE DEPLOYED FROM THE CC");
    for (const auto& [refusal, mend] : steps) {
        EXPECT_FALSE(special_weapon_deploy(cc));
        EXPECT_EQ(posted().back(), refusal);
        mend();
    }
    const size_t before = posted().size();
    EXPECT_TRUE(special_weapon_deploy(cc));
    EXPECT_EQ(posted().size(), before);
    EXPECT_EQ(MessageQueue[0]->voiceFile[0], "BEEP12.WAV");
}

TEST_F(CrewStationsTest, LaunchersTurretsAndWeaponsByTheClassesSystems) {
    DynamicObject* cc = &fleet_craft(0);
    EXPECT_TRUE(pod_launch_available(cc) && missile_launch_available(cc));
    EXPECT_TRUE(guns_release_allowed(&fleet_craft(2)) && missiles_release_allowed(&fleet_craft(2)));
    EXPECT_FALSE(guns_release_allowed(&fleet_craft(20)));  // a shuttle has neither
    EXPECT_TRUE(guns_release_allowed(&fleet_craft(40)));
    EXPECT_FALSE(guns_release_allowed(nullptr));
    // Turrets: the shot picks primary, secondary, auxiliary in turn; each rate is level x condition / 5.
    Level(kPowerTurretPrimary, 5);
    Level(kPowerTurretAuxiliary, 10);
    condition[62] = 50;
    EXPECT_EQ(turret_efficiency(0), 100);  // 5 x 100 / 5
    EXPECT_EQ(turret_efficiency(1), 0);    // the class lists no secondary power
    EXPECT_EQ(turret_efficiency(2), 100);  // 10 x 50 / 5
    EXPECT_EQ(turret_rate(cc, 5), 100);
    // A class that lists none of the turret arrays and no launcher systems.
    const_cast<AssetClass*>(player.GetAssetClass())->system_excludes = {27, 61, 62, 13, 24};
    EXPECT_EQ(turret_efficiency(4), 100);
    EXPECT_FALSE(pod_launch_available(cc));
    EXPECT_FALSE(missile_launch_available(cc));
}

// The ion disruptor's charge: (level + 10) x 1500 once the weapon charge holds it, with weapon
// systems powered at 5; level 0, no power or a short charge give 0.
TEST_F(CrewStationsTest, IonDisruptorChargeNeedsLevelPowerAndCharge) {
    for (int i = 0; i < kShipSystemCount; ++i) player.ShipSystems[static_cast<size_t>(i)] = SystemRecord(i, i);
    player.NuclearReactorOutput = 20;
    FleetCraftRecord& cc = fleet_craft(0);
    struct Case { int level, charge, want; } const cases[] = {
        {0, 30000, 0},       // no level chosen
        {1, 16499, 0},       // one short of 11 x 1500
        {1, 16500, 16500},
        {10, 30000, 30000},  // the top level needs the full charge
    };
    for (const Case& c : cases) {
        cc.iod_level = static_cast<uint8_t>(c.level);
        cc.weapon_charge = c.charge;
        EXPECT_EQ(weapon_charge_ready(&cc), c.want) << c.level << "/" << c.charge;
    }
    EXPECT_EQ(player.GetConsumerPower(kPowerWeapons), 5) << "weapon systems were raised to 5";
    cc.power_on = 0;
    EXPECT_EQ(weapon_charge_ready(&cc), 0) << "no power";
    EXPECT_EQ(weapon_charge_ready(nullptr), 0);
}

TEST_F(CrewStationsTest, TheCloakingDeviceIsTheCommandCraftsWhenItsClassListsIt) {
    EXPECT_TRUE(cloak_device_usable(&fleet_craft(0)));
    EXPECT_FALSE(cloak_device_usable(&fleet_craft(2))) << "a fighter";
    EXPECT_FALSE(cloak_device_usable(nullptr));
    const_cast<AssetClass*>(player.GetAssetClass())->system_excludes = {20};
    EXPECT_FALSE(cloak_device_usable(&fleet_craft(0)));
}

}  // namespace
