// The game's sound channels over the memory output: the pool, duplicates, follow-ons, the
// entry points and the engine loops.
#include "sound/wav.h"
#include "sound/zqsound.h"
#include "platform/debugout.h"
#include "support/sound_library.h"
#include "support/support.h"
#include "gfx/zqModel.h"
#include "regions/region.h"
#include "world/damage.h"
#include "world/dynamic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using testsupport::tone_pcm;

// Distinct objects without models: their sounds play at the listener.
const DynamicObject* object(int n) {
    static DynamicObject objects[8];
    return &objects[n];
}

class GameSound : public ::testing::Test {
protected:
    void SetUp() override {
        sndDevice::UseOutput(sndOutput::Memory);
        testsupport::set_sound_settings(true, true, true);
        // Short sounds last 100 frames of the device's 22050, long ones 10 seconds.
        testsupport::SoundFiles files;
        for (const char* name : {"LASER05.WAV", "LASER06.WAV", "EXPLODE_SPACE3.WAV", "EXPLODE_SPACE1.WAV",
                                 "MISSILE_LAUNCH1.WAV", "HIT_NO_SHIELD1.WAV", "HIT_SHIELD1.WAV", "SHORT.WAV"}) {
            files.emplace_back(name, wav_write({1, 22050, 16}, tone_pcm(100)));
        }
        for (const char* name : {"LONG.WAV", "CRUISER_ON1.WAV", "VEHICLE_ON2.WAV", "FIGHTER_ON_PLANET1.WAV",
                                 "FIGHTER_ON_SPACE1.WAV", "JETPACK_ON.WAV", "LASER02.WAV"}) {
            files.emplace_back(name, wav_write({1, 22050, 16}, tone_pcm(220500)));
        }
        std::string error;
        ASSERT_TRUE(testsupport::mount_sound_library(dir.path(), files, &error)) << error;
        sound_init();
        ASSERT_NE(TheSoundSystem, nullptr);
    }
    void TearDown() override {
        sound_close();
        sound_device_release();
        testsupport::unmount_sound_library();
        testsupport::set_sound_settings(true, true, true);
        sndDevice::UseOutput(sndOutput::Sdl);
    }
    void render(uint32_t frames) {
        std::vector<float> out(frames * 2);
        ASSERT_TRUE(sndDevice::Output()->render(out.data(), frames));
    }
    size_t buffers() { return sndDevice::Output()->buffer_count(); }
    SoundChannel& channel(int i) { return TheSoundSystem->Channel(i); }

    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};  // the settings file is made here on first use
};

TEST_F(GameSound, StartLoadsTheEightSamplesOnce) {
    EXPECT_EQ(SoundEffectsOn, 1);
    EXPECT_EQ(SoundMusicOn, 1);
    EXPECT_EQ(TheSoundSystem->CacheSize(), 7u);
    ASSERT_NE(SampleLaser05, nullptr);
    EXPECT_EQ(SampleLaser05, SampleLaser05b);
    sndDevice::ServiceStreams();  // the distances are deferred settings
    for (sndBuffer* b : {SampleLaser05, SampleLaser06, SampleExplodeSpace3, SampleExplodeSpace1, SampleMissileLaunch1,
                         SampleHitNoShield1, SampleHitShield1}) {
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->Is3D());
        EXPECT_FLOAT_EQ(b->GetMinDistance(), 1000.0f);
        EXPECT_FLOAT_EQ(b->GetMaxDistance(), 75000.0f);
    }
    EXPECT_TRUE(SampleHitShield1->IsNamed("hit_shield1.wav"));
    SoundSystem* first = TheSoundSystem;
    sound_init();  // already running: nothing happens
    EXPECT_EQ(TheSoundSystem, first);
}

TEST_F(GameSound, WithEffectsOffNothingPlaysAndClosingForgetsTheSamples) {
    sound_close();
    EXPECT_EQ(SampleLaser05, nullptr);  // the handles do not outlive the cache they point into
    testsupport::set_sound_settings(false, true, true);
    sound_init();
    EXPECT_EQ(SoundEffectsOn, 0);
    EXPECT_EQ(SoundMusicOn, 1);
    EXPECT_EQ(TheSoundSystem->CacheSize(), 0u);
    EXPECT_EQ(TheSoundSystem->FindFreeChannel(), -1);
    sound_play_effect("SHORT.WAV", nullptr, nullptr, 0, 1);
    EXPECT_EQ(TheSoundSystem->CacheSize(), 0u);
    // Resumed effects with samples never loaded play nothing rather than stale buffers.
    sound_effects_resume();
    EXPECT_EQ(SoundEffectsOn, 1);
    sound_play_buffer(SampleLaser05, nullptr);
    EXPECT_FALSE(channel(4).Active());
    sound_effects_suspend();
    EXPECT_EQ(SoundEffectsOn, 0);
}

TEST_F(GameSound, EffectsTakeChannelsFourToThirtyOneInOrder) {
    for (int i = 4; i < 32; ++i) {
        sound_play_effect("LONG.WAV", nullptr, nullptr, 0, 1);
        ASSERT_TRUE(channel(i).Active()) << i;
        EXPECT_EQ(channel(i).IsPrivateCopy(), i > 4) << i;  // the sample already plays: duplicates
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(channel(i).Buffer(), nullptr);
    size_t before = buffers();
    EXPECT_EQ(before, TheSoundSystem->CacheSize() + 27);
    plat::DebugOutputCapture log;  // the graphics debug log's lines reach the debugger output
    sound_play_effect("LONG.WAV", nullptr, nullptr, 0, 1);
    EXPECT_EQ(log.text(), "Can't find free sound channel\n");
    EXPECT_EQ(buffers(), before);
    // Stopping lets every duplicate go.
    sound_channels_stop();
    EXPECT_EQ(buffers(), TheSoundSystem->CacheSize());
    for (int i = 4; i < 32; ++i) EXPECT_FALSE(channel(i).Active());
}

TEST_F(GameSound, ADuplicateThatEndsIsFreed) {
    sound_play_buffer(SampleHitShield1, nullptr);
    sound_play_buffer(SampleHitShield1, nullptr);
    ASSERT_TRUE(channel(5).IsPrivateCopy());
    EXPECT_EQ(buffers(), TheSoundSystem->CacheSize() + 1);
    render(200);  // both end
    EXPECT_EQ(TheSoundSystem->FindFreeChannel(), 4);
    TheSoundSystem->ServiceVoices();  // the frame's pass over every channel
    EXPECT_EQ(channel(5).Buffer(), nullptr);
    EXPECT_FALSE(channel(5).IsPrivateCopy());
    EXPECT_EQ(buffers(), TheSoundSystem->CacheSize());
    // A sample that is not playing any more is reused without a duplicate.
    sound_play_buffer(SampleHitShield1, nullptr);
    EXPECT_EQ(channel(4).Buffer(), SampleHitShield1);
}

TEST_F(GameSound, AChannelIsNotHandedOutWhileItsFollowOnPlays) {
    sound_play_effect("SHORT.WAV", "LONG.WAV", nullptr, -0.5f, 0.8f);
    ASSERT_TRUE(channel(4).Active());
    EXPECT_EQ(channel(4).FollowOn(), "LONG.WAV");
    render(200);  // the first sound ends
    // The next question about channel 4 starts the follow-on there; the effect goes elsewhere.
    EXPECT_EQ(TheSoundSystem->FindFreeChannel(), 5);
    sndBuffer* follow = channel(4).Buffer();
    ASSERT_NE(follow, nullptr);
    EXPECT_TRUE(follow->IsNamed("long.wav"));
    EXPECT_FALSE(follow->Is3D());
    EXPECT_TRUE(channel(4).FollowOn().empty());
    EXPECT_FLOAT_EQ(follow->GetPan(), -0.5f);
    EXPECT_EQ(follow->Sound()->volume(), static_cast<int>(static_cast<int>(0.8f * 10000 - 10000) - 45 * 3.3));
    sound_play_effect("SHORT.WAV", nullptr, nullptr, 0, 1);
    EXPECT_EQ(channel(4).Buffer(), follow);
    EXPECT_TRUE(channel(5).Active());
    // A follow-on that cannot play leaves the channel free.
    sound_play_effect("SHORT.WAV", "NOPE.WAV", nullptr, 0, 1);
    ASSERT_TRUE(channel(6).Active());
    render(200);
    EXPECT_FALSE(channel(6).IsBusy());
    EXPECT_EQ(channel(6).Buffer(), nullptr);
}

TEST_F(GameSound, MissingFilesAreCachedSilentAndTheCacheIgnoresThe3DFlag) {
    sound_play_effect("NOPE.WAV", nullptr, nullptr, 0, 1);
    EXPECT_FALSE(channel(4).Active());
    EXPECT_EQ(TheSoundSystem->FindFreeChannel(), 4);
    size_t cached = TheSoundSystem->CacheSize();
    sound_play_effect("nope.wav", nullptr, object(1), 0, 1);
    EXPECT_EQ(TheSoundSystem->CacheSize(), cached);  // read once
    // First loaded without 3D control, then asked for with a source: played without.
    sndBuffer* plain = TheSoundSystem->GetSample("SHORT.WAV", nullptr, false);
    sound_play_effect("short.wav", nullptr, object(1), 0, 1);
    EXPECT_EQ(channel(4).Buffer(), plain);
    EXPECT_FALSE(plain->Is3D());
    EXPECT_EQ(channel(4).Source(), object(1));
}

TEST_F(GameSound, VolumesSilencingStoppingAndForgettingSources) {
    sound_play_effect("LONG.WAV", nullptr, nullptr, -1.0f, 0.5f);
    sound_play_buffer(SampleExplodeSpace1, object(2));
    sound_play_effect("LASER06.WAV", nullptr, object(2), 0, 1);
    sndBuffer* b = channel(4).Buffer();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Sound()->volume(), -5148);  // 0.5 with the default setting 8
    EXPECT_EQ(b->Sound()->pan(), -10000);
    channel(4).SetVolume(1.0f);  // passed on while playing
    EXPECT_EQ(b->Sound()->volume(), -148);
    sound_forget_object(object(2));
    EXPECT_EQ(channel(5).Source(), nullptr);
    EXPECT_EQ(channel(6).Source(), nullptr);
    EXPECT_TRUE(channel(5).Active());
    EngineSoundState = {1, 0, 3, 0};
    sound_stop_all();  // silent, still running
    EXPECT_EQ(b->Sound()->volume(), -10000);
    EXPECT_TRUE(channel(4).IsBusy());
    EXPECT_EQ(EngineSoundState.record, -1);
    sound_channels_stop();
    EXPECT_FALSE(channel(4).IsBusy());
    EXPECT_EQ(b->GetStatus(), 0u);
}

TEST(SoundPlace, LoopsSitBehindTheListenerByCockpitView) {
    SoundObjectFacts craft;
    craft.has_model = true;
    craft.model_depth = 40;
    craft.position = {100, 200, 300};
    craft.sound_velocity = {1, 2, 3};
    struct Case { int channel; int view; bool external; bool command; plat::Vec3f expect; };
    const Case cases[] = {
        {2, 0, false, false, {0, 0, -20}},  {3, 24, false, false, {0, 0, -20}}, {2, 31, false, false, {0, 0, -20}},
        {2, 8, false, false, {-20, 0, 0}},  {3, 30, false, false, {-20, 0, 0}}, {2, 21, false, false, {20, 0, 0}},
        {2, 7, false, false, {0, 0, 0}},    {3, 16, false, false, {0, 0, 0}},   {2, 0, false, true, {0, 0, -10}},
        {2, 2, false, true, {-20, 0, 0}},
    };
    SoundView view;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        view.view_state = c.view;
        view.external_camera = c.external;
        view.player_in_command_craft = c.command;
        SoundPlace p = sound_place(c.channel, craft, view, {5, 5, 5});
        EXPECT_FLOAT_EQ(p.position.x, c.expect.x);
        EXPECT_FLOAT_EQ(p.position.y, c.expect.y);
        EXPECT_FLOAT_EQ(p.position.z, c.expect.z);
        EXPECT_FLOAT_EQ(p.velocity.x, 0);
    }
}

TEST(SoundPlace, OtherSoundsAreSeenFromTheCamera) {
    SoundObjectFacts src;
    src.has_model = true;
    src.position = {110, 20, 5};
    src.sound_velocity = {1, 2, 3};
    SoundView view;
    view.eye = {100, 0, 0};
    // A camera turned a quarter turn: its rotation's columns are the camera's axes.
    float rot[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    std::memcpy(view.camera.rot, rot, sizeof rot);
    view.camera.position = {0, 0, 1};
    for (int channel : {4, 31, 2}) {
        view.external_camera = channel == 2;  // the engine loop too, in the external camera
        SoundPlace p = sound_place(channel, src, view, {0.5f, 0.5f, 0.5f});
        // component i = column i of the rotation dotted with (10, 20, 5), then + (0, 0, 1)
        EXPECT_FLOAT_EQ(p.position.x, -20);
        EXPECT_FLOAT_EQ(p.position.y, 10);
        EXPECT_FLOAT_EQ(p.position.z, 6);
        EXPECT_FLOAT_EQ(p.velocity.x, 0.5f);
        EXPECT_FLOAT_EQ(p.velocity.z, 2.5f);
    }
}

TEST_F(GameSound, EngineAndThrustLoopsFollowTheCraft) {
    const DynamicObject* craft = object(3);
    SoundEngineFacts f;
    f.engines_running = true;
    f.craft_record = 5;
    auto engine_name = [&]() -> std::string { return channel(2).Buffer() ? channel(2).Buffer()->Name() : ""; };
    auto thrust_name = [&]() -> std::string { return channel(3).Buffer() ? channel(3).Buffer()->Name() : ""; };

    sound_engine_loop_facts(f, craft);
    EXPECT_EQ(engine_name(), "FIGHTER_ON_SPACE1.WAV");
    EXPECT_TRUE(channel(2).Loop());
    EXPECT_FLOAT_EQ(channel(2).Volume(), 0.85f);
    EXPECT_EQ(channel(2).Source(), craft);
    EXPECT_EQ(thrust_name(), "");
    EXPECT_EQ(EngineSoundState.engine, 1);
    EXPECT_EQ(EngineSoundState.thrust, 0);
    EXPECT_EQ(EngineSoundState.record, 5);
    sndBuffer* loop = channel(2).Buffer();
    render(100);
    sound_engine_loop_facts(f, craft);  // nothing changed: the loop runs on
    EXPECT_EQ(channel(2).Buffer(), loop);
    EXPECT_GT(loop->GetPlayPosition(), 0u);

    f.thrusting = true;
    sound_engine_loop_facts(f, craft);
    EXPECT_EQ(thrust_name(), "CRUISER_ON1.WAV");
    EXPECT_TRUE(channel(3).Loop());
    EXPECT_EQ(channel(2).Buffer(), loop);
    f.thrusting = false;
    sound_engine_loop_facts(f, craft);
    EXPECT_EQ(thrust_name(), "");
    EXPECT_EQ(EngineSoundState.thrust, 0);

    // Down to a planet: the old loop stops first, the planet loop starts at the next call.
    f.planet_region = 1;
    sound_engine_loop_facts(f, craft);
    EXPECT_EQ(engine_name(), "");
    sound_engine_loop_facts(f, craft);
    EXPECT_EQ(engine_name(), "FIGHTER_ON_PLANET1.WAV");

    // Into the command craft: both loops are the cruiser's, the second one a duplicate.
    f.craft_record = 0;
    f.command_craft = true;
    f.thrusting = true;
    sound_engine_loop_facts(f, craft);
    EXPECT_EQ(engine_name(), "CRUISER_ON1.WAV");
    EXPECT_EQ(thrust_name(), "CRUISER_ON1.WAV");
    EXPECT_NE(channel(2).IsPrivateCopy(), channel(3).IsPrivateCopy());
    // Gun mounts in use replace the thrust loop.
    f.gun_mount_active = true;
    sound_engine_loop_facts(f, craft);
    EXPECT_EQ(thrust_name(), "");
    sound_engine_loop_facts(f, craft);
    EXPECT_EQ(thrust_name(), "LASER02.WAV");

    // Out on foot with the jetpack: no engine loop, the jetpack on the thrust channel.
    SoundEngineFacts foot;
    foot.on_foot = true;
    foot.jetpack = true;
    foot.craft_record = 9;
    sound_engine_loop_facts(foot, craft);
    EXPECT_EQ(thrust_name(), "JETPACK_ON.WAV");
    EXPECT_EQ(engine_name(), "");
    // Stopping everything forgets the state; every duplicate is gone.
    sound_channels_stop();
    EXPECT_EQ(EngineSoundState.engine, -1);
    EXPECT_EQ(buffers(), TheSoundSystem->CacheSize());
}

TEST_F(GameSound, TheFrameUpdateSetsTheListenerAndPlacesSounds) {
    sound_play_effect("LONG.WAV", nullptr, object(4), 0, 1);  // 3D, from an object the world does not know
    sndBuffer* b = channel(4).Buffer();
    ASSERT_TRUE(b && b->Is3D());
    sound_update();
    plat::Vec3f p{1, 1, 1};
    b->GetPosition(p);
    EXPECT_FLOAT_EQ(p.x, 0);  // at the listener
    plat::Vec3f front, top;
    ASSERT_EQ(TheSoundDevice->GetListenerOrientation(front, top), 0);
    EXPECT_FLOAT_EQ(front.z, 1);
    EXPECT_FLOAT_EQ(top.y, 1);
    EXPECT_FLOAT_EQ(sndDevice::Output()->listener().doppler, 0.01f);
}

// A wreck's sound outlives the wreck: once the object has aged out of its region and is freed,
// its channel plays on where the object last was, and no frame asks the world about it again.
TEST_F(GameSound, ASoundOutlivesTheObjectItFollowed) {
    RegionRecord space;
    region_record_clear(space);
    auto* wreck = new DynamicObject;
    wreck->flags = kFlagRegionObject | kFlagDynamic;
    wreck->position = {0, 0, 2000};
    wreck->model = new zqModel;  // a model: the sound is placed where the object is
    region_object_insert(space, wreck, nullptr);
    sound_play_effect("LONG.WAV", nullptr, wreck, 0, 1);
    sndBuffer* b = channel(4).Buffer();
    ASSERT_TRUE(b && b->Is3D());
    sound_update();
    plat::Vec3f placed;
    b->GetPosition(placed);
    EXPECT_NE(placed.z, 0.0f);

    dynamic_destroy(wreck, nullptr, 0);
    for (int ticks = 0; wreck->life_state != kLifeVanished && ticks < 1000; ++ticks) region_objects_tick(space, false);
    region_purge(space, false);  // the wreck is freed
    ASSERT_EQ(space.objects, nullptr);
    EXPECT_EQ(channel(4).Source(), nullptr);
    EXPECT_TRUE(channel(4).IsBusy());
    for (int frame = 0; frame < 3; ++frame) sound_update();  // asks nothing of the freed wreck
    plat::Vec3f now;
    b->GetPosition(now);
    EXPECT_FLOAT_EQ(now.x, placed.x);
    EXPECT_FLOAT_EQ(now.y, placed.y);
    EXPECT_FLOAT_EQ(now.z, placed.z);
}

}  // namespace
