// What the sound layer learns of the world: the player's craft (a fleet craft record) chooses the
// engine and thrust loops; objects give their place and velocity; the view gives the camera.
#include <gtest/gtest.h>

#include "hud/view.h"
#include "regions/region.h"
#include "world/fleet_craft.h"
#include "shell/mainloop.h"
#include "sound/sound_host.h"
#include "world/dynamic.h"

namespace {

// Sets up one region in space and one on the ground for the craft to stand in. The craft records,
// PlayerCraft and ViewState are global and outlive the fixture, so TearDown has to put them back.
class SoundFacts : public ::testing::Test {
protected:
    void SetUp() override {
        fleet_craft_records_init();
        region_record_clear(space);
        region_record_clear(ground);
        // The one field in which the two regions are made to differ: a craft in ground is expected
        // to report planet_region 1, one in space 0.
        ground.surface = 7;
    }
    void TearDown() override {
        PlayerCraft = nullptr;
        ViewState = 0;
        // These are the slots the tests use. Their region pointers lead into this fixture object
        // and would dangle once it is destroyed.
        for (int slot : {0, 1, 33}) fleet_craft(slot).region = nullptr;
    }
    RegionRecord space, ground;
};

TEST_F(SoundFacts, TheCraftsRecordChoosesItsEngineLoop) {
    struct Case { int slot; RegionRecord* region; bool command; bool vehicle; int planet; };
    for (const Case& c : {Case{0, &space, true, false, 0}, Case{1, &space, false, false, 0},
                          Case{1, &ground, false, false, 1}, Case{33, &ground, false, true, 1}}) {
        FleetCraftRecord& craft = fleet_craft(c.slot);
        craft.region = c.region;
        craft.engines_running = 1;
        craft.thrust_input = 1;
        SoundEngineFacts f;
        ASSERT_TRUE(sound_engine_facts(&craft, f)) << c.slot;
        EXPECT_TRUE(f.engines_running);
        EXPECT_TRUE(f.thrusting);
        EXPECT_EQ(f.command_craft, c.command);
        EXPECT_EQ(f.ground_vehicle, c.vehicle);
        EXPECT_EQ(f.craft_record, c.slot);
        EXPECT_EQ(f.planet_region, c.planet);
        EXPECT_FALSE(f.on_foot);
        EXPECT_FALSE(f.gun_mount_active);
        // Slot 1 appears in two cases, so its inputs are cleared before the next turn.
        craft.engines_running = 0;
        craft.thrust_input = 0;
    }
    // An object that is not a fleet craft record has no engine for the player to hear.
    DynamicObject stranger;
    // Matches a real fleet slot on purpose: the number alone must not make an object count as a
    // craft.
    stranger.craft_slot = 1;
    SoundEngineFacts f;
    EXPECT_FALSE(sound_engine_facts(&stranger, f));
    EXPECT_FALSE(sound_engine_facts(nullptr, f));
}

TEST_F(SoundFacts, ObjectsGiveTheirPlaceAndTheirVelocityTurnedForSound) {
    DynamicObject o;
    o.flags = kFlagRegionObject | kFlagDynamic;
    o.position = {10, 20, 30};
    o.velocity = {1, 2, 3};
    SoundObjectFacts f;
    ASSERT_TRUE(sound_object_facts(&o, f));
    EXPECT_FALSE(f.has_model);
    EXPECT_EQ(f.position.y, 20);
    // A quarter turn about z: x takes the old y, y takes minus the old x, and z stays, so (1, 2,
    // 3) becomes (2, -1, 3). The position is passed on unturned.
    EXPECT_FLOAT_EQ(f.sound_velocity.x, 2.0f);
    EXPECT_FLOAT_EQ(f.sound_velocity.y, -1.0f);
    EXPECT_FLOAT_EQ(f.sound_velocity.z, 3.0f);
    EXPECT_FALSE(sound_object_facts(nullptr, f));
}

TEST_F(SoundFacts, TheViewAndThePlayersCraft) {
    PlayerCraft = &fleet_craft(0);
    ViewState = 32;
    EXPECT_EQ(sound_player_craft(), &fleet_craft(0));
    EXPECT_TRUE(sound_tactical_view_up());
    EXPECT_TRUE(sound_view().player_in_command_craft);
    // The same craft with another view state: the tactical answer must follow ViewState alone.
    ViewState = 6;
    EXPECT_FALSE(sound_tactical_view_up());
    EXPECT_EQ(sound_view().view_state, 6);
}

}  // namespace
