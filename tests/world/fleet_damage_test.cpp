// Hits on the fleet's craft reach the player record: the command craft's ship systems, the
// fighters', shuttles' and ground vehicles' records, the probes' and drones' entries, with the
// record's own effects (crew, cargo, ship condition). The fleet fixture's carrier (four fighters,
// two shuttles, two ground vehicles) in a small space region.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/options.h"
#include "core/random.h"
#include "core/view_state.h"
#include "player/compartment.h"
#include "player/crew_access.h"
#include "player/crew_member.h"
#include "player/fleet_fixture.h"
#include "regions/region.h"
#include "support/gamefix.h"
#include "support/support.h"
#include "world/alliance.h"
#include "world/damage.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/fleet_upkeep.h"
#include "world/info_services.h"
#include "world/objects.h"
#include "world/target_list.h"
#include "world/world_events.h"

namespace {

using testsupport::count_of;

std::vector<std::string> heard;

class FleetDamage : public fleetfix::Fleet {
protected:
    void SetUp() override {
        Fleet::SetUp();
        game_log_set(nullptr, 0);
        alliance_init();
        Clock = FrameClock{};
        PlayerCraft = nullptr;
        ViewState = 0;
        Options = GameOptions{};
        target_list_count() = 0;
        fleet_craft_records_init();
        for (FleetCraftRecord& r : fleet_craft_records()) fleet_record_reset(r);
        region_record_clear(space);
        space.name = "ALPHA";
        world_hooks() = WorldHooks{};
        kind.type_code = 22;
        loose.type_code = 11;
        own = *rec_.GetAssetClass();
        rec_.AssetClassCache = &own;
    }
    void TearDown() override {
        for (FleetCraftRecord& r : fleet_craft_records()) {
            r.region = nullptr;
            r.next = nullptr;
            fleet_record_reset(r);
        }
        world_hooks() = WorldHooks{};
        game_log_set(nullptr, 0);
        Fleet::TearDown();
    }
    FleetCraftRecord& craft(int slot) {
        FleetCraftRecord& c = fleet_craft(slot);
        c.region = &space;
        c.in_service = 1;
        c.life_state = kLifeLive;
        c.object_data = c.object_data_p = &kind;
        c.hull = c.hull_max = 1000;
        c.shield = c.shield_max = 0;
        c.integrity = c.integrity_low = 100;
        c.names[0] = "Craft " + std::to_string(slot);
        return c;
    }
    int level(int slot, int position) { return craft_system_condition(slot, position); }
    // The own class lists no system but `kept` (and the hull system is still set from the hull).
    void fit_only(int kept) {
        own.system_excludes.clear();
        for (int i = 0; i < kShipSystemCount; ++i)
            if (i != kept) own.system_excludes.push_back(i);
    }
    int crew_condition_sum(int compartment) {
        int sum = 0;
        for (auto* n = room(compartment)->Crew.Head(); n; n = n->next) sum += n->entry->GetCondition();
        return sum;
    }

    AssetClass own;
    RegionRecord space;
    ObjectData kind, loose;
};

TEST_F(FleetDamage, EachKindsHitLowersItsRecordsHullAndDrawnSystem) {
    struct Case { int slot; int32_t damage; int32_t hull_after; int system_cap; int hull_system; };
    const Case cases[] = {{1, 100, 975, 75, 15}, {17, 100, 975, 75, 11}, {33, 100, 990, 90, 13}, {0, 1000, 700, 100, 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        FleetCraftRecord& r = craft(c.slot);
        testsupport::CapturedLog log(2);
        dynamic_hit(&r, c.damage, nullptr, "test", 0);
        EXPECT_EQ(r.hull, c.hull_after);
        const int i = r.last_damaged_system;
        ASSERT_GE(i, 0);
        EXPECT_EQ(r.last_damaged_time, 500);
        const int pct = c.hull_after / 10;
        if (i == c.hull_system) {
            EXPECT_EQ(level(c.slot, i), std::max(0, pct - c.system_cap));
        } else {
            EXPECT_EQ(level(c.slot, i), 100 - c.system_cap);
            EXPECT_EQ(level(c.slot, c.hull_system), pct);
        }
        // One line per damaged system at log level 2.
        const std::string line = "craft " + std::to_string(c.slot) + " system " + std::to_string(i) + " damaged by ";
        EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
        EXPECT_EQ(r.integrity, object_crew_ability(&r)) << "the hit's integrity is the crew stations' ability";
        EXPECT_LT(r.integrity, 100);
    }
}

TEST_F(FleetDamage, ACommandShipHitHurtsTheCrewOfTheSystemsCompartment) {
    // System 1 stands in compartment 3: its crew are hurt by a hit on it.
    for (int m : {100, 101, 102, 103, 104, 105}) place(m, 3, 744);
    fit_only(1);
    const int before = crew_condition_sum(3);
    FleetCraftRecord& cc = craft(kSlotCommandCraft);
    for (int n = 0; n < 2; ++n) dynamic_hit(&cc, 100, nullptr, "test", 1);
    EXPECT_EQ(cc.last_damaged_system, 1);
    EXPECT_EQ(level(0, 1), 0) << "70 a hit, held at 0";
    EXPECT_LT(crew_condition_sum(3), before);
}

TEST_F(FleetDamage, TheHullSystemRatesTheShipCondition) {
    struct Case { int32_t hull_after; int16_t condition; const char* logged; };
    // HULL/ARMOR (63) at 40 leaves GREEN, at 35 gives YELLOW, at 25 RED; a change of the rating
    // is logged at level 2.
    const Case cases[] = {{400, SHIP_GREEN, nullptr}, {350, SHIP_YELLOW, "ship condition YELLOW\n"}, {250, SHIP_RED, "ship condition RED\n"}};
    fit_only(0);
    for (const Case& c : cases) {
        FleetCraftRecord& cc = craft(kSlotCommandCraft);
        cc.hull = c.hull_after;  // a hit of 1 takes no hull and sets 63 from it
        cc.hull_max = 1000;
        rec_.ShipSystems[63].SetCondition(100);
        rec_.ShipSystems[0].SetCondition(100);
        rec_.ShipCondition = SHIP_GREEN;
        testsupport::CapturedLog log(2);
        dynamic_hit(&cc, 1, nullptr, "test", 1);
        EXPECT_EQ(level(0, 63), c.hull_after / 10) << c.hull_after;
        EXPECT_EQ(rec_.ShipCondition, c.condition) << c.hull_after;
        if (c.logged) EXPECT_EQ(count_of(log.text(), c.logged), 1u) << log.text();
        else EXPECT_EQ(log.text().find("ship condition"), std::string::npos) << log.text();
    }
}

TEST_F(FleetDamage, AHitsShieldShareLeavesTheShieldCharge) {
    // The systems upkeep rebuilds a fleet craft's shield from its charge every frame: shield =
    // charge x (2 x shield_max + 1) / 100000. The points a hit takes from the shield leave the
    // charge too (rounded up in charge units, never below 0), so the next frame's shield is what
    // the hit left plus one frame's recharge. No power on the shield control here: the command
    // craft's charge then creeps up one unit a frame.
    struct Case {
        const char* what;
        int slot;
        int32_t shield_max, charge, damage;
        int32_t shield_before, shield_hit, charge_hit, hull_hit, shield_next;
    };
    const Case cases[] = {
        // 90 points are 113 charge units (90 x 100000 / 80001 = 112.5); before this the next
        // frame put the shield back to 32768.
        {"the command craft, shields up", kSlotCommandCraft, 40000, 40958, 90, 32767, 32677, 40846, 60000, 32678},
        // The hit takes the last 40 points (50 units) and the rest reaches the hull (30 per cent).
        {"the command craft, a hit past the shield", kSlotCommandCraft, 40000, 49, 90, 40, 0, 0, 59985, 0},
        // A fighter's charge as it stands (no energy granted): 40 points of a 1000 shield are
        // 40 x 100000 / 2001 = 1999.0 units, rounded up.
        {"a fighter, shields up", 1, 1000, 20000, 40, 400, 360, 18000, 60000, 360},
        // Nothing to take: the hit is the same as before.
        {"the command craft without a shield", kSlotCommandCraft, 0, 0, 90, 0, 0, 0, 59973, 0},
    };
    rec_.PowerLevel[static_cast<size_t>(rec_.PowerPosition(8))] = 0;
    fit_only(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvl::srand(7);
        FleetCraftRecord& r = craft(c.slot);
        r.hull = r.hull_max = 60000;
        r.shield_max = c.shield_max;
        r.field_level = static_cast<int16_t>(std::min(c.shield_max, 32767));
        r.shield_charge = c.charge;
        fleet_craft_upkeep(r);
        ASSERT_EQ(r.shield, c.shield_before);
        dynamic_hit(&r, c.damage, nullptr, "test", 0);
        EXPECT_EQ(r.shield, c.shield_hit);
        EXPECT_EQ(r.shield_charge, c.charge_hit);
        EXPECT_EQ(r.hull, c.hull_hit);
        fleet_craft_upkeep(r);
        EXPECT_EQ(r.shield, c.shield_next) << "the next frame's shield";
    }
}

TEST_F(FleetDamage, GunHitsWearHullArmorDownOnlyPastTheShield) {
    // The sample carrier: shield 40000 (the setting holds 32767), hull 60000, struck by gun hits of
    // 90, one every frame with the systems upkeep between them. The fixture's class gives the
    // shield control no power, so the charge creeps up one unit a frame, and each hit takes 113
    // units with its shield share: the shield falls to 0 and the hits then reach the hull. A hit
    // past the shield leaves 27 on the hull (30 per cent) and 63 on a drawn system. (Before the
    // hits took charge with them, the shields-up rows never got past the shield.)
    struct Case {
        const char* what;
        bool upkeep;
        int16_t setting;
        int32_t charge;
        bool only_hull_share;
        int first_on_hull, hits_below_36;
    };
    const Case cases[] = {
        // The charge the setting wants: the shield takes the first 365 hits; with the creep it
        // still takes a point of every other hit after them (26 on the hull, not 27).
        {"shields up", true, 32767, 40958, true, 366, 1815},
        // The shields set to 0 with a charge of 113 (one hit's 90 points) left.
        {"shields set to 0", true, 0, 113, true, 2, 1451},
        // HULL/ARMOR follows the hull: below 36 per cent when the hull is under 21600, 1423 hits.
        {"no shield, the hull share alone", false, 0, 0, true, 1, 1423},
        // A drawn HULL/ARMOR (one hit in 65) takes 63 of it at once; a second one ends the ship.
        {"no shield, every system drawn", false, 0, 0, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvl::srand(7);
        if (c.only_hull_share) fit_only(2);
        else own.system_excludes.clear();
        for (auto& s : rec_.ShipSystems) s.SetCondition(100);
        rec_.ShipCondition = SHIP_GREEN;
        FleetCraftRecord& cc = craft(kSlotCommandCraft);
        cc.hull = cc.hull_max = 60000;
        cc.shield_max = 40000;
        cc.field_level = c.setting;
        cc.shield_charge = c.charge;
        cc.last_damaged_system = -1;
        const bool until_drawn = !c.upkeep && !c.only_hull_share;
        int hits = 0, first_on_hull = 0;
        while (hits < 20000 && level(0, 63) >= 36 && !(until_drawn && cc.last_damaged_system == 63)) {
            if (c.upkeep) fleet_craft_upkeep(cc);
            dynamic_hit(&cc, 90, nullptr, "test", 0);
            ++hits;
            if (!first_on_hull && cc.hull < 60000) first_on_hull = hits;
        }
        EXPECT_EQ(first_on_hull, c.first_on_hull) << "the first hit on the hull";
        if (until_drawn) {
            ASSERT_EQ(cc.last_damaged_system, 63);
            EXPECT_LT(hits, 1423) << "drawn before the hull share gets there";
            EXPECT_EQ(level(0, 63), cc.hull * 100 / 60000 - 63);
            continue;
        }
        ASSERT_LT(level(0, 63), 36) << "after " << hits << " hits";
        EXPECT_NE(rec_.ShipCondition, SHIP_GREEN);
        EXPECT_EQ(hits, c.hits_below_36);
        EXPECT_LE(cc.shield, 1) << "the shield worn down";
    }
}

TEST_F(FleetDamage, SmallCraftHullHitsReachCockpitCabinAndLoad) {
    // Fighter 1's cockpit (compartment 59), the shuttle's cabin and cargo, the vehicle's load.
    place(9, 59, 745);
    place(10, 59, 745);
    place(11, 59, 745);
    rec_.Shuttles[0].Cargo[5] = 100;
    rec_.GroundVehicles[0].Load[5] = 100;
    fit_only(-1);  // the small craft's classes fit everything
    for (int n = 0; n < 4; ++n) {
        dynamic_hit(&craft(1), 150, nullptr, "test", 1);
        dynamic_hit(&craft(17), 150, nullptr, "test", 1);
        dynamic_hit(&craft(33), 300, nullptr, "test", 1);
    }
    EXPECT_LT(level(1, 15), 100);
    EXPECT_LT(crew_condition_sum(59), 300) << "the cockpit's crew are hurt by the fighter's hull hits";
    EXPECT_LT(level(17, 11), 100);
    EXPECT_LT(rec_.Shuttles[0].Cargo[5], 100) << "the shuttle's hull hits cost cargo";
    EXPECT_LT(level(33, 13), 100);
    EXPECT_LT(rec_.GroundVehicles[0].Load[5], 100) << "the vehicle's hull hits cost load";
}

TEST_F(FleetDamage, DamageStaysInTheRecordWhenTheWorldIsReset) {
    FleetCraftRecord& cc = craft(kSlotCommandCraft);
    dynamic_hit(&cc, 1000, nullptr, "test", 1);
    const int hull = level(0, 63);
    EXPECT_EQ(hull, 70);
    for (FleetCraftRecord& r : fleet_craft_records()) fleet_record_reset(r);
    EXPECT_EQ(level(0, 63), hull) << "nothing refills the record's systems";
}

TEST_F(FleetDamage, AnUnfittedSystemIsNeverDrawn) {
    struct Case { int slot; int kept; };
    const Case cases[] = {{kSlotCommandCraft, 20}, {1, 7}};
    for (const Case& c : cases) {
        AssetClass fighter = *asset_fighter(own, 0);
        own.fighters[0] = &fighter;
        fighter.system_excludes.clear();
        own.system_excludes.clear();
        AssetClass& cls = c.slot == kSlotCommandCraft ? own : fighter;
        const int range = c.slot == kSlotCommandCraft ? 65 : 16;
        for (int i = 0; i < range; ++i)
            if (i != c.kept) cls.system_excludes.push_back(i);
        FleetCraftRecord& r = craft(c.slot);
        for (int n = 0; n < 20; ++n) {
            r.hull = r.hull_max = 100000;
            r.last_damaged_system = -1;
            dynamic_hit(&r, 10, nullptr, "test", 1);
            EXPECT_EQ(r.last_damaged_system, c.kept) << c.slot;
        }
        own.fighters[0] = asset_fighter(*rec_.GetAssetClass(), 0);
    }
    // A class without any fitted system ends the draw and damages no system.
    fit_only(-1);
    own.system_excludes.push_back(-1);
    for (int i = 0; i < 65; ++i) own.system_excludes.push_back(i);
    FleetCraftRecord& cc = craft(kSlotCommandCraft);
    cc.hull = cc.hull_max = 1000;
    rec_.ShipSystems[63].SetCondition(100);
    cc.last_damaged_system = -1;
    dynamic_hit(&cc, 500, nullptr, "test", 1);
    EXPECT_EQ(cc.hull, 850);
    EXPECT_EQ(cc.last_damaged_system, -1);
    EXPECT_EQ(level(0, 63), 85) << "the hull system still follows the hull";
}

TEST_F(FleetDamage, ProbesTakeHitsOnTheirEntryUntilLost) {
    struct Case { int32_t first, second; bool lost_first, lost_second; };
    const Case cases[] = {
        {85, 0, false, false},   // 100 - 85 = 15 remains
        {86, 0, true, true},     // 14 would remain: lost
        {50, 36, false, true},   // 50, then 14 would remain
        {300, 0, true, true},    // above one byte: the most it can take, not its low bits (44)
    };
    FleetCraftRecord& cc = craft(kSlotCommandCraft);
    for (const Case& c : cases) {
        DynamicObject probe;
        probe.Construct(&space, 0, nullptr, 0, 0);
        probe.flags |= kFlagDynamic;
        probe.object_data = probe.object_data_p = &loose;
        probe.hull = probe.hull_max = 1000;
        cc.probe_slots[2].probe = &probe;
        rec_.ProbeSlotState[2] = 6;
        rec_.MarkProbeLaunched(2);
        dynamic_hit(&probe, c.first, nullptr, "test", 1);
        EXPECT_EQ(rec_.ProbeSlotState[2] == 3, c.lost_first) << c.first;
        if (c.second) dynamic_hit(&probe, c.second, nullptr, "test", 1);
        EXPECT_EQ(rec_.ProbeSlotState[2] == 3, c.lost_second) << c.first << " " << c.second;
        EXPECT_EQ(probe.life_state != kLifeLive, c.lost_second) << "a lost probe leaves the world";
        EXPECT_EQ(cc.probe_slots[2].probe == nullptr, c.lost_second);
        EXPECT_EQ(probe.hull, 1000) << "nothing else happens to a probe";
        cc.probe_slots[2].probe = nullptr;
    }
}

TEST_F(FleetDamage, DroneHitsReachTheDroneRecord) {
    FleetCraftRecord& cc = craft(kSlotCommandCraft);
    DynamicObject drone;
    drone.Construct(&space, 0, nullptr, 0, 0);
    drone.flags |= kFlagDynamic;
    drone.object_data = drone.object_data_p = &loose;
    drone.hull = drone.hull_max = 1000;
    rec_.Drones[1] = DroneRecord::Made();
    rec_.Drones[1].Status = CRAFT_DEPLOYED;
    cc.drones[1] = &drone;
    dynamic_hit(&drone, 30, nullptr, "test", 1);
    EXPECT_EQ(rec_.Drones[1].Condition, 70);
    EXPECT_EQ(drone.life_state, kLifeLive);
    dynamic_hit(&drone, 56, nullptr, "test", 1);  // 14 would remain
    EXPECT_EQ(rec_.Drones[1].Status, CRAFT_DESTROYED);
    EXPECT_NE(drone.life_state, kLifeLive) << "a destroyed drone leaves the world";
    EXPECT_EQ(cc.drones[1], nullptr);
}

TEST_F(FleetDamage, PilotSkillIsThePilotStationsCondition) {
    // A fighter flies on its pilot's condition in the cockpit, nobody gives 0; the other craft
    // have no seated pilot and fly at 100; engines off, nobody is at the controls.
    struct Case { int slot; bool engines; int pilot_condition; int skill; };
    const Case cases[] = {{1, true, 74, 74}, {1, true, 75, 75}, {1, true, -1, 0}, {1, false, 100, 0},
                          {17, true, -1, 100}, {33, true, -1, 100}, {0, true, -1, 100}, {0, false, -1, 0}};
    for (const Case& c : cases) {
        for (int m = 9; m <= 16; ++m) place(m, 5, 744);
        if (c.pilot_condition >= 0) {
            place(9, 59, DUTY_FC_PILOT);
            crew(9)->Condition = static_cast<int8_t>(c.pilot_condition);
        }
        FleetCraftRecord& r = craft(c.slot);
        r.engines_running = c.engines ? 1 : 0;
        EXPECT_EQ(r.pilot_skill(), c.skill) << c.slot << " " << c.engines << " " << c.pilot_condition;
    }
}

TEST_F(FleetDamage, PlayerCraftCuesAndTheFighterPilotsWarning) {
    std::vector<std::string>& voices = heard;
    world_hooks().voice_queue = [](const char* name, int32_t) { heard.emplace_back(name); };
    voices.clear();
    FleetCraftRecord& f = craft(1);
    PlayerCraft = &f;
    f.shield = f.shield_max = 10;
    dynamic_hit(&f, 10, nullptr, "test", 0);
    EXPECT_EQ(voices, std::vector<std::string>{"ZQV20.WAV"}) << "the shield is gone";
    voices.clear();
    testsupport::CapturedLog log(1);
    // The hull falls to 200: hull system 20; the crew stations' ability falls below 35.
    for (int i = 0; i < 16; ++i) rec_.FlightCraft[0].Systems[static_cast<size_t>(i)].SetCondition(30);
    rec_.FlightCraft[0].Systems[0].SetCondition(100);
    rec_.FlightCraft[0].Systems[15].SetCondition(100);
    dynamic_hit(&f, 3200, nullptr, "test", 0);
    EXPECT_NE(std::find(voices.begin(), voices.end(), "ZQV18.WAV"), voices.end());
    EXPECT_NE(std::find(voices.begin(), voices.end(), "ZQV4.WAV"), voices.end());
    EXPECT_EQ(count_of(log.text(), "pilot 1: PILOT_CRITICAL_SYSTEMS\n"), 1u) << log.text();
    PlayerCraft = nullptr;
}

}  // namespace
