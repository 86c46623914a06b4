// The fighters' crews in flight, read from and written to the player record: who sits in a
// fighter, the kill credit, the crew check that halts or ends a fighter, and the escape-pod crew
// lost or brought back. The ship fixture's small carrier (four fighters, pilot slots 2f and 2f + 1
// seated in fighter f) with its fighters out in one space region.
#include <gtest/gtest.h>

#include <string>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/options.h"
#include "player/crew_classes.h"
#include "player/fleet_crew.h"
#include "player/player.h"
#include "player/ship_fixture.h"
#include "regions/region.h"
#include "shell/upkeep.h"
#include "support/gamefix.h"
#include "world/alliance.h"
#include "world/damage.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/target_list.h"
#include "world/world_events.h"

namespace {

constexpr int kFlightDeckRoom = 32, kCockpit = 59;

class FighterCrew : public shipfix::Ship {
protected:
    void SetUp() override {
        Ship::SetUp();
        alliance_init();
        race_matrix_fixed();
        Clock = FrameClock{};
        PlayerCraft = nullptr;
        Options = GameOptions{};
        target_list_count() = 0;
        installed_hooks_ = world_hooks();
        world_hooks() = WorldHooks{};
        fleet_craft_records_init();
        region_record_clear(space_);
        space_.name = "ALPHA";
        fighter_kind_.type_code = 22;
        loose_kind_.type_code = 11;
        for (int f = 0; f < 4; ++f) {
            FleetCraftRecord& c = craft(f);
            fleet_record_reset(c);
            c.region = &space_;
            c.life_state = kLifeLive;
            c.in_service = kCraftOut;
            c.object_data = c.object_data_p = &fighter_kind_;
            c.hull = c.hull_max = 1000;
            c.names[0] = "FC-" + std::to_string(f + 1);
            ASSERT_EQ(launch(f), "") << f;
        }
    }
    void TearDown() override {
        for (int f = 0; f < 4; ++f) {
            FleetCraftRecord& c = craft(f);
            c.region = nullptr;
            c.next = nullptr;
            c.relations.clear();
            fleet_record_reset(c);
            c.object_data = c.object_data_p = nullptr;
        }
        world_hooks() = installed_hooks_;  // the program's own hooks, for the suites after this one
        PlayerCraft = nullptr;
        Ship::TearDown();
    }
    WorldHooks installed_hooks_;
    std::string launch(int f) {
        const char* t = rec_.LaunchFlightCraft(static_cast<int16_t>(f));
        return t ? t : "";
    }
    static FleetCraftRecord& craft(int f) { return fleet_craft(kSlotFirstFighter + f); }
    static int slot(int f) { return kSlotFirstFighter + f; }
    static int pilot(int f) { return 9 + 2 * f; }
    static int copilot(int f) { return 10 + 2 * f; }
    PilotMember* pilot_member(int index) { return dynamic_cast<PilotMember*>(crew(index)); }
    bool dead(int index) { return (crew(index)->GetFlags() & CREW_DEAD) != 0; }
    // A loose object of another side, destroyed by fighter f.
    void shoot_down_with(int f) {
        DynamicObject o;
        o.Construct(&space_, 0, nullptr, 0, 0);
        o.flags |= kFlagDynamic;
        o.object_data = o.object_data_p = &loose_kind_;
        o.hull = o.hull_max = 1000;
        o.names[0] = "Freighter";
        dynamic_destroy(&o, &craft(f), 0);
    }

    RegionRecord space_;
    ObjectData fighter_kind_, loose_kind_;
};

TEST_F(FighterCrew, SeatsAreTheMembersInTheCockpitAsCrewIndexes) {
    // The commander takes fighter 3's pilot seat; fighter 2's pilot walks off.
    rec_.ClearCrewDuty(pilot(3));
    rec_.PlaceCrewIn(pilot(3), 9);
    rec_.PlaceCrewIn(0, kCockpit + 3);
    rec_.SetCrewDuty(0, DUTY_FC_PILOT + 3);
    rec_.PlaceCrewIn(pilot(2), 9);
    struct Case { int slot, pilot, copilot; };
    const Case cases[] = {
        {slot(0), pilot(0), copilot(0)},
        {slot(1), pilot(1), copilot(1)},
        {slot(2), -1, copilot(2)},   // the duty alone does not seat the pilot
        {slot(3), 0, copilot(3)},    // the commander as pilot
        {kSlotCommandCraft, -1, -1},
        {kSlotFirstShuttle, -1, -1},
        {-1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(player_fc_pilot_aboard(c.slot), c.pilot) << c.slot;
        EXPECT_EQ(player_fc_copilot_aboard(c.slot), c.copilot) << c.slot;
    }
    crew(copilot(1))->Condition = 40;
    EXPECT_EQ(player_crew_condition(copilot(1)), 40);
    EXPECT_EQ(player_crew_skill(copilot(1)), crew(copilot(1))->GetSkill());
    EXPECT_EQ(player_crew_condition(-1), 0);
    EXPECT_EQ(player_crew_skill(300), 0);

    gamer = nullptr;
    EXPECT_EQ(player_fc_pilot_aboard(slot(0)), -1) << "without a player record nobody flies";
    EXPECT_EQ(player_crew_condition(pilot(0)), 0);
}

TEST_F(FighterCrew, AKillCountsForTheSeatedPilotInCondition) {
    const int kills = pilot_member(pilot(0))->CountCK;
    shoot_down_with(0);
    EXPECT_EQ(pilot_member(pilot(0))->CountCK, kills + 1);
    EXPECT_EQ(pilot_member(copilot(0))->CountCK, 0) << "the copilot gets no credit";

    crew(pilot(1))->Condition = 0;
    shoot_down_with(1);
    EXPECT_EQ(pilot_member(pilot(1))->CountCK, 0) << "a pilot in condition 0";

    rec_.PlaceCrewIn(pilot(2), 9);
    shoot_down_with(2);
    EXPECT_EQ(pilot_member(pilot(2))->CountCK, 0) << "a pilot out of the cockpit";

    // The commander flying a fighter counts kills on his own record.
    rec_.ClearCrewDuty(pilot(3));
    rec_.PlaceCrewIn(pilot(3), 9);
    rec_.PlaceCrewIn(0, kCockpit + 3);
    rec_.SetCrewDuty(0, DUTY_FC_PILOT + 3);
    shoot_down_with(3);
    EXPECT_EQ(pilot_member(0)->CountCK, 1);
}

TEST_F(FighterCrew, TheCrewCheckHaltsAPilotlessFighterAndEndsOneWithADeadPilot) {
    craft(0).manoeuvre = kManPursue;
    rec_.PlaceCrewIn(pilot(0), 9);
    crew(pilot(1))->Condition = 0;
    fighter_crew_check();
    EXPECT_EQ(craft(0).manoeuvre, kManHalt) << "nobody at the controls";
    EXPECT_EQ(craft(0).life_state, kLifeLive);
    EXPECT_NE(craft(1).life_state, kLifeLive) << "the pilot died at the controls";
    EXPECT_EQ(craft(2).life_state, kLifeLive);
    EXPECT_EQ(craft(2).manoeuvre, kManPursue);
}

TEST_F(FighterCrew, AnEjectedCrewIsLostWithItsSeatOrComesBackAboard) {
    // Fighter 1 is lost with its crew in the pods; the seat is shot down.
    player_fc_bail_out(slot(0));
    EXPECT_EQ(rec_.FlightCraft[0].Status, CRAFT_EJECTED);
    for (int m : {pilot(0), copilot(0)}) EXPECT_EQ(crew(m)->GetDuty(), DUTY_ESCAPE_POD) << m;
    craft(0).in_service = 2;
    dynamic_destroy(&craft(0), nullptr, 1);
    EXPECT_EQ(craft(0).in_service, 0);
    EXPECT_EQ(rec_.FlightCraft[0].Status, CRAFT_DESTROYED);
    EXPECT_TRUE(dead(pilot(0)) && dead(copilot(0)));
    EXPECT_EQ(rec_.Status, 0) << "the career goes on";

    // Fighter 2's pod comes home: its crew stands on the flight deck.
    player_fc_bail_out(slot(1));
    player_fc_pods_recovered(slot(1));
    EXPECT_EQ(rec_.FlightCraft[1].Status, CRAFT_DESTROYED);
    for (int m : {pilot(1), copilot(1)}) {
        EXPECT_FALSE(dead(m)) << m;
        EXPECT_EQ(crew(m)->GetCompartmentId(), kFlightDeckRoom) << m;
        EXPECT_EQ(crew(m)->GetDuty(), DUTY_NONE) << m;
    }
    EXPECT_EQ(player_flight_craft_status(slot(1)), CRAFT_DESTROYED);
    EXPECT_EQ(player_flight_craft_status(kSlotFirstShuttle), 0);
}

TEST_F(FighterCrew, APersonsHurtAndLossReachTheRecord) {
    const int marine = 77;
    player_crew_health_set(marine, 35);
    EXPECT_EQ(crew(marine)->GetCondition(), 35);
    player_crew_health_set(marine, 400);
    EXPECT_EQ(crew(marine)->GetCondition(), 100);
    player_crew_lost(marine);
    EXPECT_TRUE(dead(marine));
    player_crew_health_set(marine, 50);
    EXPECT_EQ(crew(marine)->GetCondition(), 0) << "the dead stay dead";
    EXPECT_EQ(rec_.Status, 0);
    player_crew_lost(0);
    EXPECT_EQ(rec_.Status, 2) << "the commander's death ends the career";
}

}  // namespace
