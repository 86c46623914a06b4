// Streamed MP3 buffers over the memory output: the ring and its notifications, the refill that
// keeps it one ring ahead of the play cursor, the end of a track, a trailing tag, the stream table.
#include "sound/sndFXMgr.h"
#include "sound/sndMP3Context.h"
#include "sound/music_fixtures.h"
#include "support/sound_library.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

namespace {

class StreamedBuffer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir;
        ok_ = musictest::make_mp3(*dir_ / "long.mp3", 8.0) && musictest::make_mp3(*dir_ / "short.mp3", 1.0, 300);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ok_) << "sox or lame failed";
        sndDevice::UseOutput(sndOutput::Memory);
        testsupport::set_sound_settings(true, true, true, 8, 10);
        device = std::make_unique<sndDevice>(1);
        ASSERT_NE(sndDevice::Output(), nullptr);
    }
    void TearDown() override {
        device.reset();
        sndDevice::UseOutput(sndOutput::Sdl);
        testsupport::set_sound_settings(true, true, true);
    }
    // Renders frames in pieces of `period`, servicing the streams after each; returns the left
    // channel.
    std::vector<float> play(uint32_t frames, uint32_t period = 512) {
        std::vector<float> left;
        std::vector<float> out(period * 2);
        for (uint32_t done = 0; done < frames; done += period) {
            EXPECT_TRUE(sndDevice::Output()->render(out.data(), period));
            for (uint32_t i = 0; i < period; ++i) left.push_back(out[2 * i]);
            sndDevice::ServiceStreams();
        }
        return left;
    }
    static std::string path(const char* name) { return *dir_ / name; }

    static inline testsupport::TempDir* dir_ = nullptr;
    static inline bool ok_ = false;
    std::unique_ptr<sndDevice> device;
};

TEST_F(StreamedBuffer, RingOfThirtyTwoStepsInTheDecodersFormat) {
    auto b = device->CreateBuffer(path("long.mp3").c_str(), kSndStreamed);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Sound(), nullptr) << b->LoadError();
    sndMP3Context* c = b->Context();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SampleRate(), 22050);
    EXPECT_EQ(c->Channels(), 1);
    // floor(2 x 22050 x 3 / 32) = 4134 bytes, a whole number of 2-byte frames.
    EXPECT_EQ(c->StepBytes(), 4134u);
    EXPECT_EQ(b->Sound()->size(), 32u * 4134u);
    EXPECT_EQ(b->Sound()->format().bits, 16);
    EXPECT_EQ(b->Sound()->format().channels, 1);
    EXPECT_TRUE(b->IsStreamed());
    EXPECT_STREQ(b->Name(), "");
    EXPECT_EQ(sndDevice::StreamCount(), 1);
    EXPECT_EQ(sndDevice::Stream(0), b.get());
    b.reset();
    EXPECT_EQ(sndDevice::StreamCount(), 0);
}

TEST_F(StreamedBuffer, PlaysTheDecodedSoundOneRingLate) {
    const std::vector<int16_t> decoded = musictest::decode(path("long.mp3"));
    ASSERT_GT(decoded.size(), 22050u * 7);
    auto b = device->CreateBuffer(path("long.mp3").c_str(), kSndStreamed);
    ASSERT_NE(b->Sound(), nullptr);
    b->SetVolume(1.0f);  // MusicVolume 10: full volume
    ASSERT_EQ(b->Play(0), kSndOk);
    EXPECT_TRUE(b->Sound()->status() & plat::kStatusLooping);  // a streamed buffer always loops
    const uint32_t ring = b->Sound()->size() / 2;              // frames
    std::vector<float> out = play(ring + 22050 * 4);
    // The first pass of the ring is the fresh buffer's silence.
    for (uint32_t i = 0; i < ring; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    // Then four seconds of the file, sample for sample: refills never fell behind.
    for (uint32_t k = 0; k < 22050 * 4; ++k) {
        ASSERT_NEAR(out[ring + k], decoded[k] / 32768.0f, 1e-4) << k;
    }
}

TEST_F(StreamedBuffer, ShortTrackPlaysOnceThenStopsWithSilenceAfterIt) {
    const std::vector<int16_t> decoded = musictest::decode(path("short.mp3"));
    auto b = device->CreateBuffer(path("short.mp3").c_str(), kSndStreamed);
    ASSERT_NE(b->Sound(), nullptr);
    b->SetVolume(1.0f);
    b->Play(0);
    const uint32_t ring = b->Sound()->size() / 2;
    std::vector<float> out = play(ring * 3);
    for (size_t k = 0; k < decoded.size(); ++k) ASSERT_NEAR(out[ring + k], decoded[k] / 32768.0f, 1e-4) << k;
    // After the track: silence (never the ring's older sound), then the buffer stops once the
    // played bytes cover the decoded length plus one ring.
    for (size_t i = ring + decoded.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_FALSE(b->GetStatus() & kSndStatusPlaying);
    sndMP3Context* c = b->Context();
    EXPECT_TRUE(c->end_of_data);
    EXPECT_EQ(c->bytes_played, 0u);
    // Rewound: the decoder delivers the start of the file again.
    std::vector<uint8_t> again(200);
    ASSERT_EQ(c->Decode(again.data(), 200), 200);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(static_cast<int16_t>(again[2 * i] | (again[2 * i + 1] << 8)), decoded[i]) << i;
    }
}

TEST_F(StreamedBuffer, RefillWaitsWhenTheStreamsWereNotServicedForLong) {
    auto b = device->CreateBuffer(path("long.mp3").c_str(), kSndStreamed);
    ASSERT_NE(b->Sound(), nullptr);
    b->Play(0);
    const uint32_t ring = b->Sound()->size() / 2;
    // Two-thirds of the ring without any service: more than half is free, so no refill.
    std::vector<float> big(static_cast<size_t>(ring) * 2 / 3 * 2 + 2);
    sndDevice::Output()->render(big.data(), ring * 2 / 3);
    sndMP3Context* c = b->Context();
    b->UpdateStream();
    EXPECT_EQ(c->write_position, 0u);
    // Once the cursor has gone round and passed the write position again, refills resume.
    sndDevice::Output()->render(big.data(), ring / 3 + 2067 + 10);
    b->UpdateStream();
    EXPECT_EQ(c->write_position, 4134u * 1);
}

TEST_F(StreamedBuffer, TrailingTagIsHiddenFromTheDecoder) {
    const std::string plain = testsupport::read_file(path("short.mp3"));
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, 5, "Title");
    testsupport::write_file(path("tagged.mp3"), plain + tag);
    // The same 128 bytes without the "TAG" mark are part of the audio.
    std::string notag = tag;
    notag[0] = 'X';
    testsupport::write_file(path("untagged.mp3"), plain + notag);
    sndMP3Context a, t, u;
    ASSERT_EQ(a.Open(path("short.mp3").c_str()), 0);
    ASSERT_EQ(t.Open(path("tagged.mp3").c_str()), 0);
    ASSERT_EQ(u.Open(path("untagged.mp3").c_str()), 0);
    EXPECT_EQ(a.AudioBytes(), static_cast<int32_t>(plain.size()));
    EXPECT_EQ(t.AudioBytes(), static_cast<int32_t>(plain.size()));
    EXPECT_EQ(u.AudioBytes(), static_cast<int32_t>(plain.size() + 128));
    EXPECT_EQ(t.DecodedLength(), a.DecodedLength());
}

TEST_F(StreamedBuffer, FilesThatCannotBeDecodedGiveSilentBuffersOutsideTheTable) {
    testsupport::write_file(path("text.mp3"), std::string(5000, 'x'));
    for (const std::string& name : {path("missing.mp3"), path("text.mp3"), std::string()}) {
        SCOPED_TRACE(name);
        auto b = device->CreateBuffer(name.c_str(), kSndStreamed);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Sound(), nullptr);
        EXPECT_FALSE(b->LoadError().empty());
        EXPECT_EQ(b->Play(0), kSndNoSound);
        EXPECT_EQ(b->GetStatus(), 0u);
        EXPECT_EQ(sndDevice::StreamCount(), 0);
    }
}

TEST_F(StreamedBuffer, TableHoldsEightStreamsAndRemovalMovesTheLastEntry) {
    std::vector<std::unique_ptr<sndBuffer>> bs;
    for (int i = 0; i < kSndMaxStreams; ++i) bs.push_back(device->CreateBuffer(path("short.mp3").c_str(), kSndStreamed));
    EXPECT_EQ(sndDevice::StreamCount(), 8);
    auto ninth = device->CreateBuffer(path("short.mp3").c_str(), kSndStreamed);
    ASSERT_NE(ninth, nullptr);
    EXPECT_EQ(ninth->Sound(), nullptr);
    EXPECT_NE(ninth->LoadError().find("too many"), std::string::npos);
    ninth.reset();
    EXPECT_EQ(sndDevice::StreamCount(), 8);
    sndBuffer* last = bs[7].get();
    bs[2].reset();
    EXPECT_EQ(sndDevice::StreamCount(), 7);
    EXPECT_EQ(sndDevice::Stream(2), last);
    for (int i = 0; i < 7; ++i) EXPECT_NE(sndDevice::Stream(i), nullptr);
}

TEST_F(StreamedBuffer, OneServiceRefillsOnlyTheFirstSignalledStream) {
    auto a = device->CreateBuffer(path("long.mp3").c_str(), kSndStreamed);
    auto b = device->CreateBuffer(path("long.mp3").c_str(), kSndStreamed);
    a->Play(0);
    b->Play(0);
    std::vector<float> out(2100 * 2);
    sndDevice::Output()->render(out.data(), 2100);  // both pass their first notification
    sndDevice::ServiceStreams();
    EXPECT_EQ(a->Context()->write_position, 4134u);
    EXPECT_EQ(b->Context()->write_position, 0u);
    sndDevice::ServiceStreams();
    EXPECT_EQ(b->Context()->write_position, 4134u);
}

}  // namespace
