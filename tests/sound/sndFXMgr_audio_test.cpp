// The sound device and sound buffers over the memory output.
#include "sound/sndFXMgr.h"
#include "core/game_config.h"
#include "sound/sound_host.h"
#include "sound/wav.h"
#include "support/sound_library.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// 16-bit mono PCM holding one value.
std::vector<uint8_t> flat16(uint32_t frames, int16_t value) {
    // Little-endian, as WAV stores it: 16384 is 0x4000 and becomes the bytes 00 40. The masks keep
    // one byte each, so negative values split correctly too.
    std::vector<uint8_t> b(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        b[2 * i] = static_cast<uint8_t>(value & 0xff);
        b[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
    }
    return b;
}

// SetUp chooses the output and mounts the library but opens no device; each test constructs its
// own sndDevice, so it can pick the 3D mode.
class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // The output choice is static and outlives a test, so TearDown puts SDL back.
        sndDevice::UseOutput(sndOutput::Memory);
        testsupport::set_sound_settings(true, true, true);
        // The explicit length of 20 is needed because the bytes contain zeros, at which a plain C
        // string would end. The data chunk claims 0x7fffffff bytes and none follow.
        const std::string bad("RIFF\x10\0\0\0WAVEdata\xff\xff\xff\x7f", 20);
        std::string error;
        ASSERT_TRUE(testsupport::mount_sound_library(
            dir.path(),
            {{"zap.wav", wav_write({1, 22050, 16}, flat16(2205, 16384))},
             {"bad.wav", std::vector<uint8_t>(bad.begin(), bad.end())}},
            &error))
            << error;
    }
    void TearDown() override {
        testsupport::unmount_sound_library();
        testsupport::set_sound_settings(true, true, true);
        sndDevice::UseOutput(sndOutput::Sdl);
    }
    // Changes only the setting; a buffer takes it up at its next SetVolume, so callers set the
    // volume again afterwards.
    void effects_volume(int setting) { game_config().SetInt("SoundFXVolume", setting); }
    // Peak of the left output over frames.
    float render_peak(uint32_t frames) {
        // Frames are interleaved stereo, so the left samples sit at the even indices. Rendering
        // also advances the playing buffers, so successive calls hear successive parts of the
        // sound.
        std::vector<float> out(frames * 2);
        EXPECT_TRUE(sndDevice::Output()->render(out.data(), frames));
        float p = 0;
        for (uint32_t i = 0; i < frames; ++i) p = std::max(p, std::fabs(out[2 * i]));
        return p;
    }
    // Declared before cwd, which is built from its path; members are destroyed in reverse order,
    // so cwd goes first.
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};  // the settings file is made here on first use
};

TEST_F(SoundDevice, VolumeStepTableAndTheEffectsSetting) {
    sndDevice dev(1);
    // Steps 1 to 10 equal 1000 * log10(i / 10) cut toward zero: step 2 gives -698.97, so -698.
    // Steps 0 and 11 lie outside that range and give 0.
    const int steps[12] = {0, -1000, -698, -522, -397, -301, -221, -154, -96, -45, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(sndDevice::VolumeStep(i), steps[i]) << i;
    auto b = dev.CreateBuffer("ZAP.WAV", 0);
    ASSERT_TRUE(b && b->Sound());
    // The expected level is in hundredths of a decibel: (volume - 1) * 10000 plus an offset for
    // the setting, held within -10000..0. Setting 8 has the offset -148, so volume 0.5 gives -5000
    // - 148 = -5148, and volume 2.0 at setting 10 stops at 0.
    struct Case { int setting; float volume; int expect; };
    // Settings outside 0..10 come from an edited settings file: they act as the nearest end.
    const Case cases[] = {{0, 1.0f, -3300}, {8, 1.0f, -148}, {9, 1.0f, 0}, {10, 1.0f, 0}, {5, 0.0f, -10000},
                          {10, 0.0f, -10000}, {8, 0.5f, -5148}, {10, 2.0f, 0}, {-3, 1.0f, -3300}, {99, 1.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        effects_volume(c.setting);
        EXPECT_EQ(b->SetVolume(c.volume), kSndOk);
        EXPECT_EQ(b->Sound()->volume(), c.expect);
        // GetVolume is worked back from the stored level, not from the value passed in: setting 8
        // with volume 1.0 reads as (-148 + 10000) / 10000 = 0.9852.
        EXPECT_FLOAT_EQ(b->GetVolume(), (c.expect + 10000) / 10000.0f);
    }
    // The setting is read at every call: the output follows it.
    effects_volume(10);
    b->SetVolume(1.0f);
    b->Play(0);
    // The file's constant 16384 is 0.5 of full scale, and level 0 leaves it unchanged.
    EXPECT_NEAR(render_peak(100), 0.5, 0.001);
    b->Stop();
    effects_volume(0);
    b->SetVolume(1.0f);
    b->Play(0);
    // -3300 is -33 dB, a factor of about 0.0224, so the peak falls to about 0.0112.
    EXPECT_NEAR(render_peak(100), 0.5 * std::pow(10.0, -3300 / 2000.0), 0.001);
}

TEST_F(SoundDevice, BuffersFromWavFiles) {
    sndDevice dev(1);
    // The lookup ignores the folder and the letter case, yet the buffer keeps the folder in its
    // name, as the IsNamed checks show.
    auto b = dev.CreateBuffer("sfx\\Zap.Wav", 0);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->Sound()) << b->LoadError();
    EXPECT_TRUE(b->IsNamed("SFX\\ZAP.WAV"));
    EXPECT_FALSE(b->IsNamed("zap"));
    EXPECT_EQ(b->Caps().bytes, 4410u);
    EXPECT_FALSE(b->Is3D());
    // A buffer without 3D refuses a position with 1 and reports fixed distances.
    EXPECT_EQ(b->SetPosition({1, 2, 3}), 1);
    EXPECT_FLOAT_EQ(b->GetMinDistance(), 1.0f);
    EXPECT_FLOAT_EQ(b->GetMaxDistance(), 0.0f);
    // Pan: passed on within -1..1, refused beyond.
    EXPECT_EQ(b->SetPan(-0.25f), kSndOk);
    EXPECT_FLOAT_EQ(b->GetPan(), -0.25f);
    EXPECT_EQ(b->SetPan(1.5f), kSndInvalidParam);
    EXPECT_FLOAT_EQ(b->GetPan(), -0.25f);
    // Plays to its end (2205 frames at the device's 22050).
    b->SetVolume(1.0f);
    EXPECT_EQ(b->Play(0), kSndOk);
    EXPECT_EQ(b->GetStatus(), kSndStatusPlaying);
    render_peak(1000);
    // The position counts bytes, not frames: 1000 frames of 16-bit mono are 2000 bytes. The next
    // 1300 frames pass the end at 2205, and the status drops to 0.
    EXPECT_EQ(b->GetPlayPosition(), 2000u);
    render_peak(1300);
    EXPECT_EQ(b->GetStatus(), 0u);
    // Names keep at most 31 characters.
    std::string long_name(40, 'x');
    auto n = dev.CreateBuffer(long_name.c_str(), 0);
    ASSERT_TRUE(n);
    EXPECT_EQ(std::string(n->Name()), std::string(31, 'x'));
}

TEST_F(SoundDevice, ThreeDBuffersAndTheDeferredListener) {
    sndDevice dev(1);
    auto b = dev.CreateBuffer("zap.wav", kSnd3D);
    ASSERT_TRUE(b && b->Sound());
    EXPECT_TRUE(b->Is3D());
    // Pan and 3D exclude each other: a 3D buffer is placed by its position alone.
    EXPECT_EQ(b->SetPan(0.5f), kSndControlUnavailable);
    EXPECT_EQ(b->SetMinDistance(10), 0);
    EXPECT_EQ(b->SetMaxDistance(100), 0);
    EXPECT_EQ(b->SetPosition({0, 0, 500}), 0);
    // Nothing moves before the service call commits it.
    plat::Vec3f p;
    EXPECT_EQ(b->GetPosition(p), 0);
    EXPECT_FLOAT_EQ(p.z, 0);
    EXPECT_EQ(dev.SetListenerPosition({0, 0, 450}), 0);
    // One service call commits the buffer's position and distances together with the listener's
    // position.
    EXPECT_EQ(sndDevice::ServiceStreams(), 0);
    b->GetPosition(p);
    EXPECT_FLOAT_EQ(p.z, 500);
    EXPECT_FLOAT_EQ(b->GetMaxDistance(), 100);
    plat::Vec3f lp;
    EXPECT_EQ(dev.GetListenerPosition(lp), 0);
    EXPECT_FLOAT_EQ(lp.z, 450);
    // 50 units away with min 10: a fifth of the level.
    effects_volume(10);
    b->SetVolume(1.0f);
    b->Play(1);
    EXPECT_NEAR(render_peak(200), 0.5 / 5, 0.002);
    // Beyond the maximum distance: silent.
    dev.SetListenerPosition({0, 0, 0});
    sndDevice::ServiceStreams();
    // The listener is now 500 units away, past the maximum of 100, and the output is exactly zero
    // rather than merely quiet.
    EXPECT_EQ(render_peak(200), 0.0f);
    EXPECT_EQ(dev.SetDopplerFactor(0.01f), 0);
    EXPECT_EQ(dev.SetRolloffFactor(2.0f), 0);
    plat::Vec3f front, top;
    EXPECT_EQ(dev.GetListenerOrientation(front, top), 0);
    EXPECT_FLOAT_EQ(front.z, 1);
}

TEST_F(SoundDevice, WithoutThreeDModeBuffersArePlainAndTheListenerIsAbsent) {
    sndDevice dev(0);
    auto b = dev.CreateBuffer("zap.wav", kSnd3D);
    ASSERT_TRUE(b && b->Sound());
    // The device's mode outranks the flag: the buffer still loads, but as a plain one that accepts
    // pan.
    EXPECT_FALSE(b->Is3D());
    EXPECT_EQ(b->SetPan(0.5f), kSndOk);
    EXPECT_EQ(dev.SetListenerPosition({1, 1, 1}), 1);
    EXPECT_EQ(dev.SetDopplerFactor(0.01f), 1);
    EXPECT_EQ(sndDevice::ServiceStreams(), 1);
}

TEST_F(SoundDevice, FilesThatCannotLoadGiveSilentBuffers) {
    sndDevice dev(1);
    // One name is absent, one is malformed and one is a streamed file that does not exist. Each
    // still yields a buffer object, so callers must test Sound() to learn whether it loaded.
    for (const char* name : {"missing.wav", "bad.wav", "music.mp3"}) {
        SCOPED_TRACE(name);
        auto b = dev.CreateBuffer(name, std::string(name) == "music.mp3" ? kSndStreamed : 0);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Sound(), nullptr);
        EXPECT_FALSE(b->LoadError().empty());
        EXPECT_EQ(b->Play(0), kSndNoSound);
        EXPECT_EQ(b->Stop(), kSndNoSound);
        EXPECT_EQ(b->SetVolume(1.0f), kSndNoSound);
        EXPECT_EQ(b->GetStatus(), 0u);
        EXPECT_EQ(b->GetPlayPosition(), 0u);
        EXPECT_FALSE(b->Is3D());
        EXPECT_FALSE(dev.DuplicateBuffer(*b));
    }
    EXPECT_NE(dev.CreateBuffer("bad.wav", 0)->LoadError().find("runs past the end"), std::string::npos);
    EXPECT_EQ(dev.CreateBuffer("missing.wav", 0)->LoadError(), "missing.wav: not in the sound library RESLIB5A.RES");
    // Without the sound library every file is missing.
    testsupport::unmount_sound_library();
    // The device is still open here, so a buffer comes back, with an error that differs from the
    // one for a single missing file.
    auto b = dev.CreateBuffer("zap.wav", 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Sound(), nullptr);
    EXPECT_EQ(b->LoadError(), "zap.wav: the sound library RESLIB5A.RES is not open");
}

TEST_F(SoundDevice, DuplicatesShareTheSound) {
    sndDevice dev(1);
    auto b = dev.CreateBuffer("zap.wav", kSnd3D);
    ASSERT_TRUE(b && b->Sound());
    auto d = dev.DuplicateBuffer(*b);
    ASSERT_TRUE(d && d->Sound());
    // The sample data is shared, but the duplicate counts as a separate buffer on the output and
    // can go without disturbing the first.
    EXPECT_TRUE(d->Sound()->shares_data_with(*b->Sound()));
    EXPECT_TRUE(d->IsNamed("zap.wav"));
    EXPECT_TRUE(d->Is3D());
    EXPECT_EQ(sndDevice::Output()->buffer_count(), 2u);
    d.reset();
    EXPECT_EQ(sndDevice::Output()->buffer_count(), 1u);
    // The count starts at 0 although b already holds the buffer; AddRef and Release both return
    // the new count.
    EXPECT_EQ(b->AddRef(), 1);
    EXPECT_EQ(b->AddRef(), 2);
    EXPECT_EQ(b->Release(), 1);
}

TEST_F(SoundDevice, DevicesShareOneOutputUntilTheLastGoes) {
    {
        sndDevice first(1);
        plat::AudioDevice* out = sndDevice::Output();
        ASSERT_NE(out, nullptr);
        {
            sndDevice second(0);  // only adds a reference; the first mode stays
            EXPECT_EQ(sndDevice::Output(), out);
            EXPECT_EQ(sndDevice::Mode3D(), 1);
        }
        EXPECT_EQ(sndDevice::Output(), out);
    }
    // The output closes with the last device, not with the one that opened it, and servicing then
    // returns 1.
    EXPECT_EQ(sndDevice::Output(), nullptr);
    EXPECT_EQ(sndDevice::ServiceStreams(), 1);
}

TEST_F(SoundDevice, NoOutputDeviceMeansNoBuffers) {
    // Replaces the memory output chosen in SetUp; it must come before the device is constructed,
    // which is when the output opens.
    sndDevice::UseOutput(sndOutput::Sdl);
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned; afterwards old serves
    // only to tell whether the variable was set.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        sndDevice dev(1);
        EXPECT_EQ(sndDevice::Output(), nullptr);
        EXPECT_FALSE(sndDevice::OpenError().empty());
        // Unlike a file that cannot load, a missing output gives no buffer object at all.
        EXPECT_FALSE(dev.CreateBuffer("zap.wav", 0));
        plat::Vec3f p;
        EXPECT_EQ(dev.GetListenerPosition(p), 1);
        EXPECT_EQ(sndDevice::ServiceStreams(), 1);
    }
    // The environment belongs to the whole process, so later tests would otherwise inherit the bad
    // driver name.
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
