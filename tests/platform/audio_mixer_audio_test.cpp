// The mixer, rendered into memory: volumes, pan, 3D, looping, notifications, duplicates.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// 16-bit little-endian PCM bytes of a sine with a whole number of periods.
std::vector<uint8_t> sine16(uint32_t frames, uint16_t channels, double periods, double amplitude) {
    std::vector<uint8_t> b(static_cast<size_t>(frames) * channels * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        auto s = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2 * kPi * periods * i / frames)));
        for (uint16_t c = 0; c < channels; ++c) {
            size_t at = (static_cast<size_t>(i) * channels + c) * 2;
            b[at] = static_cast<uint8_t>(s & 0xff);
            b[at + 1] = static_cast<uint8_t>((s >> 8) & 0xff);
        }
    }
    return b;
}

// 16-bit PCM bytes holding one value in every sample.
std::vector<uint8_t> constant16(uint32_t frames, uint16_t channels, int16_t value) {
    std::vector<uint8_t> b(static_cast<size_t>(frames) * channels * 2);
    for (size_t i = 0; i < b.size(); i += 2) {
        b[i] = static_cast<uint8_t>(value & 0xff);
        b[i + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
    }
    return b;
}

struct Stereo {
    std::vector<float> left, right;
    float peak_left() const { return peak(left); }
    float peak_right() const { return peak(right); }
    double energy_left() const { return energy(left); }
    double energy_right() const { return energy(right); }
    static float peak(const std::vector<float>& v) {
        float p = 0;
        for (float x : v) p = std::max(p, std::fabs(x));
        return p;
    }
    static double energy(const std::vector<float>& v) {
        double e = 0;
        for (float x : v) e += static_cast<double>(x) * x;
        return e;
    }
};

class Mixer : public ::testing::Test {
protected:
    void SetUp() override { dev = plat::audio_open_memory({44100, 1024}); }

    std::unique_ptr<plat::SoundBuffer> make(const std::vector<uint8_t>& bytes, plat::PcmFormat fmt, uint32_t flags = 0) {
        auto b = dev->create_buffer({fmt, static_cast<uint32_t>(bytes.size()), flags});
        EXPECT_TRUE(b);
        if (b) {
            EXPECT_TRUE(b->write(0, bytes.data(), static_cast<uint32_t>(bytes.size())));
        }
        return b;
    }

    Stereo render(uint32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(dev->render(out.data(), frames));
        Stereo s;
        for (uint32_t i = 0; i < frames; ++i) {
            s.left.push_back(out[2 * i]);
            s.right.push_back(out[2 * i + 1]);
        }
        return s;
    }

    std::unique_ptr<plat::AudioDevice> dev;
    const plat::PcmFormat mono44{1, 44100, 16};
};

TEST_F(Mixer, VolumeInHundredthsOfADecibelScalesAmplitude) {
    struct Case { int volume; double gain; };
    const Case cases[] = {{0, 1.0}, {-600, 0.5012}, {-2000, 0.1}, {-6000, 0.001}, {-10000, 0.0}, {-20000, 0.0}, {500, 1.0}};
    auto bytes = constant16(4410, 1, 16384);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        auto b = make(bytes, mono44);
        b->set_volume(c.volume);
        EXPECT_EQ(b->volume(), std::clamp(c.volume, plat::kVolumeMin, plat::kVolumeMax));
        b->play(false);
        Stereo s = render(1000);
        EXPECT_NEAR(s.peak_left(), 0.5 * c.gain, 0.0005);
        EXPECT_NEAR(s.peak_right(), 0.5 * c.gain, 0.0005);
    }
    // The comparison the game relies on: -600 is half the amplitude of 0, on a real waveform.
    auto loud = make(sine16(4410, 1, 10, 0.8), mono44);
    loud->play(false);
    float at0 = render(2000).peak_left();
    loud->stop();
    loud->set_play_position(0);
    loud->set_volume(-600);
    loud->play(false);
    float at600 = render(2000).peak_left();
    EXPECT_NEAR(at600 / at0, 0.5, 0.01);
}

TEST_F(Mixer, PanMovesEnergyBetweenChannels) {
    auto bytes = sine16(44100, 1, 441, 0.5);
    double prev_ratio = -1;
    for (int pan : {-10000, -2000, -600, 0, 600, 2000, 10000}) {
        SCOPED_TRACE(pan);
        auto b = make(bytes, mono44);
        b->set_pan(pan);
        b->play(false);
        Stereo s = render(4410);
        double l = s.energy_left(), r = s.energy_right();
        double ratio = r / (l + r);  // share of the energy on the right
        EXPECT_GT(ratio, prev_ratio);
        prev_ratio = ratio;
        if (pan == 0) {
            EXPECT_NEAR(l, r, l * 1e-6);
        }
        if (pan == -10000) {
            EXPECT_EQ(r, 0.0);
        }
        if (pan == 10000) {
            EXPECT_EQ(l, 0.0);
        }
        // The far side loses |pan| hundredths of a decibel; the near side keeps full level.
        if (pan == -600) {
            EXPECT_NEAR(s.peak_right() / s.peak_left(), 0.5012, 0.005);
            EXPECT_NEAR(s.peak_left(), 0.5, 0.01);
        }
        if (pan == 600) {
            EXPECT_NEAR(s.peak_left() / s.peak_right(), 0.5012, 0.005);
        }
    }
    // A stereo buffer keeps its own channels apart.
    auto st = sine16(4410, 2, 10, 0.5);
    for (size_t i = 2; i < st.size(); i += 4) st[i] = st[i + 1] = 0;  // right channel silent
    auto b = make(st, {2, 44100, 16});
    b->play(false);
    Stereo s = render(4410);
    EXPECT_GT(s.energy_left(), 100.0);
    EXPECT_EQ(s.energy_right(), 0.0);
}

TEST_F(Mixer, SoundsInSpaceFadeWithDistanceAndFallSilentBeyondMaxDistance) {
    auto bytes = constant16(44100, 1, 16384);
    struct Case { plat::Vec3f pos; uint32_t flags; double expect; };
    // Min distance 10, max 100, rolloff 1: gain = 10 / (10 + (d - 10)), held at d = 100 unless muted.
    const Case cases[] = {
        {{0, 0, 5}, plat::kBuffer3D | plat::kBufferMute3DAtMax, 1.0},
        {{0, 0, 20}, plat::kBuffer3D | plat::kBufferMute3DAtMax, 0.5},
        {{0, 0, 40}, plat::kBuffer3D | plat::kBufferMute3DAtMax, 0.25},
        {{0, 0, 100}, plat::kBuffer3D | plat::kBufferMute3DAtMax, 0.1},
        {{0, 0, 101}, plat::kBuffer3D | plat::kBufferMute3DAtMax, 0.0},
        {{0, 5000, 0}, plat::kBuffer3D | plat::kBufferMute3DAtMax, 0.0},
        {{0, 0, 5000}, plat::kBuffer3D, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos.z + c.pos.y);
        auto b = make(bytes, mono44, c.flags);
        b->set_min_distance(10);
        b->set_max_distance(100);
        b->set_position(c.pos);
        b->play(false);
        Stereo s = render(500);
        EXPECT_NEAR(s.peak_left(), 0.5 * c.expect, 0.001);
        EXPECT_NEAR(s.peak_right(), 0.5 * c.expect, 0.001);
    }
}

TEST_F(Mixer, ListenerOrientationDecidesTheSideAndDeferredSettingsWaitForCommit) {
    auto bytes = constant16(44100, 1, 16384);
    auto b = make(bytes, mono44, plat::kBuffer3D);
    b->set_position({50, 0, 0});  // to the right of a listener looking along +z
    b->play(true);
    Stereo s = render(200);
    EXPECT_LT(s.peak_left(), 0.01);
    EXPECT_GT(s.peak_right(), 0.005);
    // Turned round, the listener hears it on the left, but only after the commit.
    dev->set_listener_orientation({0, 0, -1}, {0, 1, 0}, plat::Apply::Deferred);
    s = render(200);
    EXPECT_LT(s.peak_left(), 0.01);
    dev->commit_deferred();
    s = render(200);
    EXPECT_GT(s.peak_left(), 0.005);
    EXPECT_LT(s.peak_right(), 0.01);
    // Deferred buffer settings too; the getters report what is in effect.
    b->set_position({0, 0, 1000}, plat::Apply::Deferred);
    b->set_max_distance(10, plat::Apply::Deferred);
    EXPECT_FLOAT_EQ(b->position().x, 50);
    dev->commit_deferred();
    EXPECT_FLOAT_EQ(b->position().z, 1000);
    EXPECT_FLOAT_EQ(b->max_distance(), 10);
    // A plain buffer ignores 3D settings.
    auto plain = make(bytes, mono44);
    plain->set_position({1, 2, 3});
    EXPECT_FLOAT_EQ(plain->position().x, 0);
    EXPECT_FLOAT_EQ(plain->min_distance(), 1);
}

// Frames the buffer plays before it stops (rendered in small steps).
uint32_t frames_until_stopped(plat::AudioDevice& dev, plat::SoundBuffer& b, uint32_t limit) {
    std::vector<float> out(2);
    uint32_t n = 0;
    while (b.is_playing() && n < limit) {
        dev.render(out.data(), 1);
        ++n;
    }
    return n;
}

TEST_F(Mixer, DopplerRaisesThePitchOfAnApproachingSound) {
    auto bytes = constant16(4410, 1, 1000);
    auto still = make(bytes, mono44, plat::kBuffer3D);
    still->set_position({0, 0, 100});
    still->play(false);
    EXPECT_EQ(frames_until_stopped(*dev, *still, 100000), 4410u);
    // Coming at half the speed of sound: the pitch doubles, the buffer lasts half as long.
    auto coming = make(bytes, mono44, plat::kBuffer3D);
    coming->set_position({0, 0, 100});
    coming->set_velocity({0, 0, -171.5f});
    coming->play(false);
    EXPECT_NEAR(frames_until_stopped(*dev, *coming, 100000), 2205.0, 2.0);
    // Doppler factor 0 switches the effect off.
    dev->set_doppler_factor(0);
    coming->play(false);
    EXPECT_EQ(frames_until_stopped(*dev, *coming, 100000), 4410u);
}

TEST_F(Mixer, ResamplesAnyRateAndFormatToTheOutput) {
    struct Case { plat::PcmFormat fmt; uint32_t freq; uint32_t out_frames; };
    const Case cases[] = {
        {{1, 11025, 8}, 0, 4000},      // 1000 frames at a quarter of the output rate
        {{2, 22050, 16}, 0, 2000},
        {{1, 44100, 16}, 88200, 500},  // played at twice its rate
        {{2, 48000, 8}, 0, 919},       // 1000 * 44100 / 48000, rounded up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt.rate);
        std::vector<uint8_t> bytes(1000 * c.fmt.block());
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (c.fmt.bits == 8) bytes[i] = 0xC0;  // +0.5
            else bytes[i] = (i % 2) ? 0x40 : 0x00;  // 0x4000 = +0.5
        }
        auto b = make(bytes, c.fmt);
        b->set_frequency(c.freq);
        b->play(false);
        EXPECT_EQ(b->frequency(), c.freq ? c.freq : c.fmt.rate);
        Stereo s = render(100);
        EXPECT_NEAR(s.left[50], 0.5, 1e-4);
        EXPECT_NEAR(s.right[50], 0.5, 1e-4);
        EXPECT_NEAR(frames_until_stopped(*dev, *b, 100000) + 100.0, c.out_frames, 1.0);
        EXPECT_EQ(b->play_position(), 0u);  // back at the start after playing to the end
    }
}

TEST_F(Mixer, LoopsWrapWithoutAClick) {
    // 1000 frames holding exactly 5 periods; played at rates that do not divide the output rate.
    const uint32_t frames = 1000;
    auto bytes = sine16(frames, 1, 5, 0.9);
    for (uint32_t rate : {22050u, 30011u, 44100u, 96000u}) {
        SCOPED_TRACE(rate);
        auto b = make(bytes, {1, rate, 16});
        b->play(true);
        Stereo s = render(20000);  // several laps
        EXPECT_TRUE(b->is_playing());
        EXPECT_TRUE(b->status() & plat::kStatusLooping);
        // The largest step between two output samples of a sine is its peak slope.
        double slope = 0.9 * 2 * kPi * 5 / frames * rate / 44100.0;
        float worst = 0;
        for (size_t i = 1; i < s.left.size(); ++i) worst = std::max(worst, std::fabs(s.left[i] - s.left[i - 1]));
        EXPECT_LE(worst, slope * 1.02 + 1e-4);
        EXPECT_GT(s.peak_left(), 0.85);
        b->stop();
    }
}

TEST_F(Mixer, NotificationsFireWhenThePlayCursorReachesThem) {
    // Output rate = buffer rate, so one output frame moves the cursor by one frame (2 bytes).
    auto ev100 = std::make_shared<plat::AudioEvent>();
    auto ev500 = std::make_shared<plat::AudioEvent>();
    auto ev_stop = std::make_shared<plat::AudioEvent>();
    auto b = make(constant16(1000, 1, 100), mono44);
    ASSERT_TRUE(b->set_notifications({{200, ev100}, {1001, ev500}, {plat::kNotifyOnStop, ev_stop}}));
    // Bad positions are refused.
    EXPECT_FALSE(b->set_notifications({{2000, ev100}}));
    EXPECT_FALSE(b->set_notifications({{10, nullptr}}));
    b->play(true);
    EXPECT_FALSE(b->set_notifications({}));  // not while playing

    std::vector<float> out(2);
    std::vector<uint32_t> fired100, fired500;
    for (uint32_t k = 1; k <= 2200; ++k) {
        dev->render(out.data(), 1);
        if (ev100->wait(0)) fired100.push_back(k);
        if (ev500->wait(0)) fired500.push_back(k);
    }
    EXPECT_EQ(fired100, (std::vector<uint32_t>{100, 1100, 2100}));
    EXPECT_EQ(fired500, (std::vector<uint32_t>{500, 1500}));
    EXPECT_EQ(ev_stop->signal_count(), 0u);
    // Large renders pass several positions at once; each fires once per lap.
    dev->render(std::vector<float>(2 * 1000).data(), 1000);  // cursor 200 -> 1200
    EXPECT_EQ(plat::audio_poll_events({ev_stop.get(), ev500.get(), ev100.get()}), 1);
    EXPECT_EQ(plat::audio_poll_events({ev_stop.get(), ev500.get(), ev100.get()}), 2);
    EXPECT_EQ(plat::audio_poll_events({ev_stop.get(), ev500.get(), ev100.get()}), -1);
    b->stop();
    EXPECT_TRUE(ev_stop->wait(0));
    b->stop();  // stopping a stopped buffer signals nothing
    EXPECT_FALSE(ev_stop->wait(0));
    // Playing to the end of a one-shot sound signals the stop position too.
    b->set_play_position(1900);
    b->play(false);
    render(100);
    EXPECT_FALSE(b->is_playing());
    EXPECT_TRUE(ev_stop->wait(0));
}

TEST_F(Mixer, DuplicatesShareTheSoundAndAreFreedWithTheirOwner) {
    auto bytes = sine16(2000, 1, 20, 0.5);
    auto original = make(bytes, mono44, plat::kBuffer3D);
    original->set_min_distance(1000);
    original->set_max_distance(75000, plat::Apply::Deferred);
    original->set_volume(-300);
    EXPECT_EQ(dev->buffer_count(), 1u);
    auto dup = dev->duplicate_buffer(*original);
    ASSERT_TRUE(dup);
    EXPECT_EQ(dev->buffer_count(), 2u);
    EXPECT_TRUE(dup->shares_data_with(*original));
    EXPECT_TRUE(dup->is_3d());
    EXPECT_EQ(dup->size(), original->size());
    // It is heard like the original: same distances (also those waiting for a commit) and volume.
    EXPECT_FLOAT_EQ(dup->min_distance(), 1000);
    EXPECT_EQ(dup->volume(), -300);
    dev->commit_deferred();
    EXPECT_FLOAT_EQ(dup->max_distance(), 75000);
    original->set_volume(0);
    original->set_max_distance(1e9f);
    // A write through one is heard through the other.
    int16_t loud = 30000;
    ASSERT_TRUE(original->write(0, &loud, 2));
    plat::BufferLock lk;
    ASSERT_TRUE(dup->lock(0, 2, lk));
    EXPECT_EQ(std::memcmp(lk.part1, &loud, 2), 0);
    ASSERT_TRUE(dup->unlock(lk));
    ASSERT_TRUE(original->write(0, bytes.data(), 2));
    // Both play at once, each with its own cursor and volume.
    original->play(false);
    render(500);
    dup->set_volume(-600);
    dup->play(false);
    EXPECT_EQ(original->play_position(), 1000u);
    EXPECT_EQ(dup->play_position(), 0u);
    // The duplicate keeps the sound when the original goes.
    original.reset();
    EXPECT_EQ(dev->buffer_count(), 1u);
    Stereo s = render(2000);
    EXPECT_NEAR(s.peak_left(), 0.25, 0.01);
    EXPECT_FALSE(dup->is_playing());
    dup.reset();
    EXPECT_EQ(dev->buffer_count(), 0u);
    EXPECT_EQ(render(100).peak_left(), 0.0f);
}

TEST_F(Mixer, LockHandsOutTwoPartsWhenTheRegionWraps) {
    auto b = dev->create_buffer({mono44, 100, 0});
    ASSERT_TRUE(b);
    plat::BufferLock lk;
    ASSERT_TRUE(b->lock(80, 40, lk));
    EXPECT_EQ(lk.bytes1, 20u);
    EXPECT_EQ(lk.bytes2, 20u);
    ASSERT_NE(lk.part2, nullptr);
    std::memset(lk.part1, 0x11, lk.bytes1);
    std::memset(lk.part2, 0x22, lk.bytes2);
    ASSERT_TRUE(b->unlock(lk));
    plat::BufferLock all;
    ASSERT_TRUE(b->lock(0, 0, all, plat::kLockEntireBuffer));
    ASSERT_EQ(all.bytes1, 100u);
    EXPECT_EQ(all.part1[0], 0x22);
    EXPECT_EQ(all.part1[19], 0x22);
    EXPECT_EQ(all.part1[20], 0x00);
    EXPECT_EQ(all.part1[80], 0x11);
    EXPECT_EQ(all.part1[99], 0x11);
    // Regions that do not fit are refused.
    plat::BufferLock bad;
    EXPECT_FALSE(b->lock(100, 1, bad));
    EXPECT_FALSE(b->lock(0, 101, bad));
    EXPECT_FALSE(b->lock(0, 0, bad));
    EXPECT_FALSE(b->unlock(bad));
    // The write cursor runs just ahead of a playing cursor.
    EXPECT_EQ(b->write_position(), 0u);
    b->set_play_position(40);
    b->play(true);
    EXPECT_EQ(b->play_position(), 40u);
    EXPECT_EQ(b->write_position(), 44u);
    ASSERT_TRUE(b->lock(0, 10, lk, plat::kLockFromWriteCursor));
    EXPECT_EQ(lk.offset, 44u);
    EXPECT_TRUE(b->unlock(lk));
}

TEST_F(Mixer, RefusesBuffersThatCannotPlay) {
    const plat::BufferDesc bad[] = {
        {{3, 22050, 16}, 100, 0},
        {{1, 22050, 12}, 100, 0},
        {{1, 0, 16}, 100, 0},
        {{2, 22050, 16}, 3, 0},  // smaller than one frame
    };
    for (const auto& d : bad) EXPECT_FALSE(dev->create_buffer(d));
    EXPECT_EQ(dev->buffer_count(), 0u);
}

TEST(AudioGain, MatchesDecibels) {
    EXPECT_FLOAT_EQ(plat::audio_gain(0), 1.0f);
    EXPECT_NEAR(plat::audio_gain(-600), 0.501187, 1e-5);
    EXPECT_NEAR(plat::audio_gain(-4000), 0.01, 1e-6);
    EXPECT_EQ(plat::audio_gain(-10000), 0.0f);
}

}  // namespace
