// The crew voice queue, the bridge chatter and the music playlist over the memory output.
#include "core/random.h"
#include "platform/file_open.h"
#include "sound/music_fixtures.h"
#include "sound/wav.h"
#include "sound/zqsound.h"
#include "support/sound_library.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using testsupport::tone_pcm;

class CrewAndMusic : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mp3_ = new testsupport::TempDir;
        ok_ = musictest::make_mp3(*mp3_ / "tune.mp3", 1.0);
    }
    static void TearDownTestSuite() {
        delete mp3_;
        mp3_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ok_) << "sox or lame failed";
        sndDevice::UseOutput(sndOutput::Memory);
        testsupport::set_sound_settings(true, true, true);
        testsupport::SoundFiles files;
        // Voices of 1000 frames (a little under 50 ms at the device's 22050).
        for (const char* name : {"ZQV2.WAV", "ZQV3.WAV", "ZQV4.WAV"}) files.emplace_back(name, wav_write({1, 22050, 16}, tone_pcm(1000)));
        for (const char* name : kChatterFiles) files.emplace_back(name, wav_write({1, 22050, 16}, tone_pcm(1000)));
        std::string error;
        ASSERT_TRUE(testsupport::mount_sound_library(dir.path(), files, &error)) << error;
        FlightTimeMs = 1000;
    }
    void TearDown() override {
        sound_close();
        sound_device_release();
        testsupport::unmount_sound_library();
        sndDevice::UseOutput(sndOutput::Sdl);
        FlightTimeMs = 0;
        MusicTrackNames.clear();
        MusicPlayOrder.clear();
        MusicTrackIndex = -1;
    }
    void render(uint32_t frames) {
        std::vector<float> out(frames * 2);
        ASSERT_TRUE(sndDevice::Output()->render(out.data(), frames));
    }
    // A music folder under the test's start folder holding these files (a copy of a real
    // one-second MP3 each, or junk for names starting with "bad").
    void music_folder(const std::vector<std::string>& names) {
        const std::string mp3 = testsupport::read_file(*mp3_ / "tune.mp3");
        for (const std::string& n : names) {
            testsupport::write_file(dir / ("soundfx/music/" + n), n.rfind("bad", 0) == 0 ? std::string(3000, 'j') : mp3);
        }
    }
    // The file names of the playlist, in play order.
    static std::vector<std::string> order() {
        std::vector<std::string> out;
        for (int i : MusicPlayOrder) {
            const std::string& p = MusicTrackNames[static_cast<size_t>(i)];
            out.push_back(p.substr(p.find_last_of("\\/") + 1));
        }
        return out;
    }
    SoundChannel& channel(int i) { return TheSoundSystem->Channel(i); }
    std::string current_track() {
        return MusicStream ? MusicTrackNames[static_cast<size_t>(MusicPlayOrder[static_cast<size_t>(MusicTrackIndex)])]
                           : std::string();
    }

    static inline testsupport::TempDir* mp3_ = nullptr;
    static inline bool ok_ = false;
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};
};

// ---- voices ----

TEST_F(CrewAndMusic, QueuingTheSameVoiceAgainRenewsItsDeadline) {
    sound_init();
    static const char* const kVoice = "ZQV2.WAV";
    sound_queue_voice(kVoice, 2000);
    FlightTimeMs = 2500;
    sound_queue_voice(kVoice, 2000);
    ASSERT_NE(VoiceQueue, nullptr);
    EXPECT_EQ(VoiceQueue->next, nullptr);
    EXPECT_EQ(VoiceQueue->deadline, 4500);
    // Renewed: it still starts after the first deadline has passed.
    FlightTimeMs = 4000;
    TheSoundSystem->ServiceVoices();
    EXPECT_EQ(VoiceQueue, nullptr);
    EXPECT_TRUE(channel(kChannelVoice).IsBusy());
    EXPECT_NEAR(channel(kChannelVoice).Volume(), 0.955f, 1e-6);
}

TEST_F(CrewAndMusic, VoicesSpeakOneAfterAnotherEachOnlyWithinItsWindow) {
    sound_init();
    sound_queue_voice("ZQV2.WAV", 5000);
    sound_queue_voice("ZQV3.WAV", 5000);
    sound_queue_voice("ZQV4.WAV", 1000);  // expires while the others speak
    TheSoundSystem->ServiceVoices();
    ASSERT_TRUE(channel(kChannelVoice).IsBusy());
    EXPECT_TRUE(channel(kChannelVoice).Buffer()->IsNamed("ZQV2.WAV"));
    // Channel 0 speaks: the next waits, however many frames pass.
    TheSoundSystem->ServiceVoices();
    EXPECT_TRUE(channel(kChannelVoice).Buffer()->IsNamed("ZQV2.WAV"));
    render(1200);  // the first voice ends
    FlightTimeMs = 2500;
    TheSoundSystem->ServiceVoices();
    ASSERT_TRUE(channel(kChannelVoice).IsBusy());
    EXPECT_TRUE(channel(kChannelVoice).Buffer()->IsNamed("ZQV3.WAV"));
    render(1200);
    TheSoundSystem->ServiceVoices();  // ZQV4's deadline (2000) has passed: dropped
    EXPECT_FALSE(channel(kChannelVoice).IsBusy());
    EXPECT_EQ(VoiceQueue, nullptr);
}

TEST_F(CrewAndMusic, AVoiceThatCannotStartWaitsAtTheHeadUntilItsDeadline) {
    sound_init();
    sound_queue_voice("MISSING.WAV", 1500);
    sound_queue_voice("ZQV2.WAV", 5000);
    TheSoundSystem->ServiceVoices();
    EXPECT_FALSE(channel(kChannelVoice).IsBusy());
    ASSERT_NE(VoiceQueue, nullptr);
    EXPECT_STREQ(VoiceQueue->name, "MISSING.WAV");
    FlightTimeMs = 2600;  // past the missing voice's deadline: the next one starts this frame
    TheSoundSystem->ServiceVoices();
    EXPECT_TRUE(channel(kChannelVoice).IsBusy());
    EXPECT_EQ(VoiceQueue, nullptr);
}

TEST_F(CrewAndMusic, WindowZeroGoesToTheFrontAndIsDroppedNextFrame) {
    sound_init();
    sound_queue_voice("ZQV2.WAV", 5000);
    sound_queue_voice("ZQV3.WAV", 0);
    ASSERT_NE(VoiceQueue, nullptr);
    EXPECT_STREQ(VoiceQueue->name, "ZQV3.WAV");
    EXPECT_EQ(VoiceQueue->deadline, 0);
    TheSoundSystem->ServiceVoices();
    EXPECT_TRUE(channel(kChannelVoice).Buffer()->IsNamed("ZQV2.WAV"));
}

TEST_F(CrewAndMusic, NoVoicesWhileEffectsAreOffAndCloseFreesTheQueue) {
    testsupport::set_sound_settings(false, true, true);
    sound_init();
    sound_queue_voice("ZQV2.WAV", 5000);
    EXPECT_EQ(VoiceQueue, nullptr);
    sound_close();
    testsupport::set_sound_settings(true, true, true);
    sound_init();
    sound_queue_voice("ZQV2.WAV", 5000);
    sound_queue_voice("ZQV3.WAV", 5000);
    sound_close();
    EXPECT_EQ(VoiceQueue, nullptr);
}

// ---- chatter ----

TEST_F(CrewAndMusic, ChatterOnTheBridgeOnlyAndMutedNotStoppedElsewhere) {
    sound_init();
    SoundView bridge;
    bridge.player_in_command_craft = true;
    TheSoundSystem->ServiceChatter(bridge);
    SoundChannel& c = channel(kChannelChatter);
    ASSERT_TRUE(c.IsBusy());
    EXPECT_NEAR(c.Volume(), 0.7f, 1e-6);
    const bool is_chatter = std::any_of(std::begin(kChatterFiles), std::end(kChatterFiles),
                                        [&](const char* n) { return c.Buffer()->IsNamed(n); });
    EXPECT_TRUE(is_chatter);
    sndBuffer* playing = c.Buffer();
    c.SetFollowOn("ZQV2.WAV");
    SoundView external = bridge;
    external.view_state = 31;
    TheSoundSystem->ServiceChatter(external);
    EXPECT_TRUE(c.IsBusy());
    EXPECT_EQ(c.Buffer(), playing);
    EXPECT_EQ(c.Volume(), 0.0f);
    EXPECT_TRUE(c.FollowOn().empty());
    // The setting off mutes it the same way; back on the bridge it is heard again.
    testsupport::set_sound_settings(true, true, false);
    TheSoundSystem->ServiceChatter(bridge);
    EXPECT_EQ(c.Volume(), 0.0f);
    testsupport::set_sound_settings(true, true, true);
    TheSoundSystem->ServiceChatter(bridge);
    EXPECT_EQ(c.Buffer(), playing);
    EXPECT_NEAR(c.Volume(), 0.7f, 1e-6);
    // Another chatter file follows when one ends.
    render(1200);
    TheSoundSystem->ServiceChatter(bridge);
    EXPECT_TRUE(c.IsBusy());
    // Away from the command craft nothing starts.
    c.Stop();
    TheSoundSystem->ServiceChatter(SoundView{});
    EXPECT_FALSE(c.IsBusy());
}

// ---- playlist ----

TEST_F(CrewAndMusic, PlaylistIsAShuffleOfTheFolderWithTheThemeFirst) {
    music_folder({"a.mp3", "b.mp3", "kvl_theme.mp3", "c.MP3", "d.mp3", "e.mp3"});
    testsupport::write_file(dir / "soundfx/music/notes.txt", "not music");
    std::set<std::vector<std::string>> orders;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        kvl::srand(seed);
        music_playlist_build();
        std::vector<std::string> o = order();
        ASSERT_EQ(o.size(), 6u);
        EXPECT_EQ(o[0], "kvl_theme.mp3");
        std::vector<std::string> sorted = o;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::string>{"a.mp3", "b.mp3", "c.MP3", "d.mp3", "e.mp3", "kvl_theme.mp3"}));
        // The same seed gives the same order.
        kvl::srand(seed);
        music_playlist_build();
        EXPECT_EQ(order(), o);
        orders.insert(o);
    }
    EXPECT_GE(orders.size(), 8u);  // shuffled, not a fixed order
    // Full paths under the start folder's music folder.
    EXPECT_EQ(MusicTrackNames[0].rfind(dir.path() + "\\soundfx\\music\\", 0), 0u) << MusicTrackNames[0];
}

TEST_F(CrewAndMusic, NoMusicFolderMeansNothingToPlay) {
    sound_init();
    EXPECT_TRUE(MusicTrackNames.empty());
    EXPECT_EQ(music_update(), 1);
    EXPECT_EQ(MusicStream, nullptr);
    EXPECT_EQ(music_mute(), 1);
}

std::vector<std::string>& music_told() {
    static std::vector<std::string> lines;
    return lines;
}

// A damaged track is skipped, and named with its reason on standard error and in the game log
// (the refusal hook), once while it stays as it is.
TEST_F(CrewAndMusic, ThemeStartsFirstAndABrokenFileIsSkipped) {
    music_folder({"kvl_theme.mp3", "bad1.mp3"});
    music_told().clear();
    plat::file_refusal_hook_install([](std::string_view line) { music_told().emplace_back(line); });
    sound_init();
    ASSERT_EQ(music_update(), 0);
    ASSERT_NE(MusicStream, nullptr);
    EXPECT_NE(current_track().find("kvl_theme.mp3"), std::string::npos);
    EXPECT_TRUE(MusicStream->GetStatus() & kSndStatusPlaying);
    EXPECT_EQ(music_update(), 0);  // playing: nothing changes
    EXPECT_EQ(MusicTrackIndex, 0);
    music_next();  // the broken file: a stream that never plays
    EXPECT_NE(current_track().find("bad1.mp3"), std::string::npos);
    EXPECT_FALSE(MusicStream->GetStatus() & kSndStatusPlaying);
    music_update();  // on to the next, which wraps round to the theme
    EXPECT_NE(current_track().find("kvl_theme.mp3"), std::string::npos);
    EXPECT_TRUE(MusicStream->GetStatus() & kSndStatusPlaying);
    music_next();  // the broken one again: not told twice
    plat::file_refusal_hook_install(nullptr);
    ASSERT_EQ(music_told().size(), 1u) << ::testing::PrintToString(music_told());
    EXPECT_TRUE(music_told()[0].ends_with("bad1.mp3: it is damaged: no MPEG audio frame at its start")) << music_told()[0];
}

TEST_F(CrewAndMusic, NextAndPreviousStepThroughThePlaylist) {
    music_folder({"kvl_theme.mp3", "a.mp3", "b.mp3"});
    sound_init();
    music_update();
    EXPECT_EQ(MusicTrackIndex, 0);
    music_next();
    EXPECT_EQ(MusicTrackIndex, 1);
    music_next();
    EXPECT_EQ(MusicTrackIndex, 2);
    music_next();
    EXPECT_EQ(MusicTrackIndex, 0);
    music_previous();
    music_update();
    EXPECT_EQ(MusicTrackIndex, 2);
    music_previous();
    music_update();
    EXPECT_EQ(MusicTrackIndex, 1);
    EXPECT_TRUE(MusicStream->GetStatus() & kSndStatusPlaying);
}

TEST_F(CrewAndMusic, WithOneFileNextAndPreviousStayOnIt) {
    music_folder({"kvl_theme.mp3"});
    sound_init();
    music_update();
    music_next();
    EXPECT_EQ(MusicTrackIndex, 0);
    EXPECT_TRUE(MusicStream->GetStatus() & kSndStatusPlaying);
    music_previous();
    music_update();
    EXPECT_EQ(MusicTrackIndex, 0);
    EXPECT_TRUE(MusicStream->GetStatus() & kSndStatusPlaying);
}

TEST_F(CrewAndMusic, MuteStopRestartAndTheMusicSetting) {
    music_folder({"kvl_theme.mp3"});
    testsupport::set_sound_settings(false, true, true, 8, 10);  // effects off: music still plays
    sound_init();
    sound_update();
    ASSERT_NE(MusicStream, nullptr);
    EXPECT_TRUE(MusicStream->GetStatus() & kSndStatusPlaying);
    EXPECT_EQ(music_mute(), 0);
    EXPECT_EQ(MusicStream->GetVolume(), 0.0f);
    EXPECT_EQ(music_unmute(), 0);
    EXPECT_EQ(MusicStream->GetVolume(), 1.0f);
    music_stop();
    EXPECT_FALSE(MusicStream->GetStatus() & kSndStatusPlaying);
    music_restart();
    EXPECT_TRUE(MusicStream->GetStatus() & kSndStatusPlaying);
    sound_close();
    EXPECT_EQ(MusicStream, nullptr);
    EXPECT_EQ(sndDevice::StreamCount(), 0);
    // With the layer closed (the device stays) nothing starts music again.
    EXPECT_EQ(music_update(), 0);
    EXPECT_EQ(MusicStream, nullptr);
    // Music off: nothing starts, and the calls report nothing to do.
    testsupport::set_sound_settings(true, false, true);
    sound_init();
    EXPECT_EQ(music_update(), 0);
    EXPECT_EQ(MusicStream, nullptr);
    EXPECT_EQ(music_unmute(), 1);
}

}  // namespace
