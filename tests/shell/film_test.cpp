// The cut-scene film player: the sound ring's buffer rules and the film loop.
#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "platform/avi.h"
#include "platform/fs.h"
#include "platform/file_open.h"
#include "shell/film.h"
#include "support/support.h"

namespace {

using testsupport::TempDir;

// A wave-out device that records what it is asked and finishes buffers when told to.
struct FakeDevice {
    int open_failures = 0;   // opens to refuse first
    int obtainable = 16;     // buffers that can be prepared
    int fail_write_at = -1;  // the write (from 0) that fails
    // closed is a latch that close() sets without clearing open, so a test that asks whether the
    // device was let go looks at closed.
    bool open = false, closed = false, playing = false;
    int opens = 0, writes = 0, resets = 0;
    // ring and sound grow with accepted writes alone, while writes also counts a refused one.
    std::vector<int> ring;                  // buffer index of each write, in order
    std::vector<uint8_t> sound;             // every byte written, in order
    std::vector<int> queued;                // written, not yet finished
    int done = 0;                           // finished, not yet taken
    void finish(int n) {
        // The oldest buffer finishes first. Asking for more than is queued finishes what there is,
        // so done cannot run ahead of the accepted writes.
        for (int i = 0; i < n && !queued.empty(); ++i, ++done) queued.erase(queued.begin());
    }
};

class FakeWaveOut final : public FilmWaveOut {
public:
    // Holds a reference, not a copy: the sound layer owns and drops this object, and the test
    // reads the FakeDevice afterwards. The FakeDevice therefore has to outlive the sound.
    explicit FakeWaveOut(FakeDevice& d) : d_(d) {}
    bool open(const plat::PcmFormat&) override {
        ++d_.opens;
        // A refused open still counts in opens, which is how the tests see the retry.
        if (d_.open_failures > 0) {
            --d_.open_failures;
            return false;
        }
        return d_.open = true;
    }
    // Buffers are granted by index from 0, so obtainable = 1 grants buffer 0 and refuses buffer 1.
    bool prepare(int index) override { return index < d_.obtainable; }
    bool write(int index, const uint8_t* bytes, uint32_t count) override {
        EXPECT_LE(count, kFilmSoundBufferBytes);
        // The counter moves on even when the write fails, so just one write is refused. It returns
        // before anything is recorded and leaves no trace in ring, sound or queued.
        if (d_.writes++ == d_.fail_write_at) return false;
        d_.ring.push_back(index);
        d_.sound.insert(d_.sound.end(), bytes, bytes + count);
        d_.queued.push_back(index);
        return true;
    }
    // Taking the count also zeroes it, so a finished buffer is reported once.
    int take_done() override { return std::exchange(d_.done, 0); }
    void pause() override { d_.playing = false; }
    void restart() override { d_.playing = true; }
    void reset() override {
        ++d_.resets;
        // The queued buffers are dropped without being added to done, so a reset does not make
        // them look played.
        d_.queued.clear();
        d_.playing = false;
    }
    void close() override { d_.closed = true; }

private:
    FakeDevice& d_;
};

// A small film: frames of one colour each (blue, green, red, ...), 16-bit mono sound whose
// sample i holds the value i.
std::string write_film(const TempDir& dir, const std::string& name, int frames, uint32_t samples,
                       bool audio = true, uint16_t channels = 1) {
    plat::AviVideoFormat video;
    video.width = 8;
    video.height = 6;
    video.bits = 24;
    video.rate = 10;
    plat::AviAudioFormat sound;
    sound.channels = channels;
    sound.samples_per_second = 11025;
    sound.bits = 16;
    const std::string path = dir / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    plat::AviResult r;
    // A null sound format gives a film with no sound stream at all, which is not the same as a
    // stream holding no samples.
    plat::AviWriterPtr w = plat::avi_create(path, video, audio ? &sound : nullptr, &r);
    EXPECT_TRUE(w) << r.message;
    if (!w) return path;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> bgra(8 * 6 * 4, 0);
        // Frame f lights byte f % 3 of each four-byte pixel, so frames 0, 1 and 2 are blue, green
        // and red and frame 3 is blue again.
        for (int p = 0; p < 8 * 6; ++p) bgra[p * 4 + f % 3] = 200, bgra[p * 4 + 3] = 255;
        EXPECT_TRUE(plat::avi_write_frame_bgra(*w, bgra.data()).ok());
    }
    if (audio) {
        std::vector<uint8_t> pcm;
        // Values are stored low byte first and keep their low 16 bits, so sample 65536 holds 0
        // again. samples is per channel; with two channels the values count on across both.
        for (uint32_t i = 0; i < samples * channels; ++i) {
            pcm.push_back(static_cast<uint8_t>(i));
            pcm.push_back(static_cast<uint8_t>(i >> 8));
        }
        if (!pcm.empty()) EXPECT_TRUE(plat::avi_write_audio(*w, pcm.data(), pcm.size()).ok());
    }
    EXPECT_TRUE(plat::avi_finish(*w).ok());
    return path;
}

class FilmSound : public ::testing::Test {
protected:
    void SetUp() override {
        // The devices made by this factory share dev, so its counters add up over several plays in
        // one test.
        film_sound_set_device_factory([this] { return std::make_unique<FakeWaveOut>(dev); });
    }
    void TearDown() override {
        // The stop comes first, while dev can still take the reset and the close. The factory and
        // the host callbacks point into this test object and must be gone before it is.
        film_sound_stop();
        film_sound_set_device_factory(nullptr);
        film_host() = FilmHost{};
    }
    plat::AviReaderPtr open(const std::string& path) {
        plat::AviResult r;
        plat::AviReaderPtr f = plat::avi_open_file(path, &r);
        EXPECT_TRUE(f) << r.message;
        return f;
    }
    // Finishes buffers one at a time until the sound stops (or a limit).
    void play_out() {
        // In each round the service takes the finished buffer and either refills it or, with
        // nothing left to play, closes the device. The limit keeps a sound that never ends from
        // hanging the test.
        for (int i = 0; i < 1000 && film_sound_state().device; ++i) {
            dev.finish(1);
            film_sound_service();
        }
    }
    TempDir dir;
    FakeDevice dev;
};

TEST_F(FilmSound, StreamsTheWholeRangeThroughTheRingInOrder) {
    const uint32_t samples = 8192 * 20 + 100;  // 20 full buffers and a short one
    plat::AviReaderPtr film = open(write_film(dir, "a.avi", 2, samples));
    ASSERT_EQ(film_sound_play(film.get(), -1, -1), 1);
    FilmSoundState& s = film_sound_state();
    EXPECT_EQ(s.playing, 1);
    EXPECT_EQ(s.sample_size, 2);
    EXPECT_EQ(s.buffer_count, 16);
    EXPECT_EQ(s.buffers_queued, 16);  // the ring is filled before the device starts
    EXPECT_TRUE(dev.playing);
    EXPECT_EQ(dev.ring.size(), 16u);

    play_out();
    EXPECT_FALSE(s.device);  // stopped and closed once everything played
    EXPECT_TRUE(dev.closed);
    EXPECT_EQ(s.playing, 0);
    ASSERT_EQ(dev.sound.size(), samples * 2);
    // The step of 997 shares no factor with the 8192 samples of a buffer, so the checks land at
    // shifting places inside the buffers. The mask follows the 16-bit wrap of the written values.
    for (uint32_t i = 0; i < samples; i += 997)
        ASSERT_EQ(dev.sound[i * 2] | dev.sound[i * 2 + 1] << 8, static_cast<int>(i & 0xFFFF)) << i;
    // Sixteen writes fill the ring at the start and five follow as buffers come back, the last
    // with 100 samples. The indexes run 0 to 15, then 0 to 4.
    ASSERT_EQ(dev.ring.size(), 21u);
    for (size_t k = 0; k < dev.ring.size(); ++k) EXPECT_EQ(dev.ring[k], static_cast<int>(k % 16));
}

TEST_F(FilmSound, PlaysAPartOfTheStreamAndMovesTheEndWhilePlaying) {
    plat::AviReaderPtr film = open(write_film(dir, "a.avi", 1, 200000));
    ASSERT_EQ(film_sound_play(film.get(), 1000, 1000 + 8192 * 20), 1);
    EXPECT_EQ(dev.sound[0] | dev.sound[1] << 8, 1000);
    // The 16 buffers already queued reach sample 1000 + 131072 = 132072 and the new end is 140264,
    // so exactly one more buffer is due. The start of 0 is ignored because the sound is already
    // running.
    ASSERT_EQ(film_sound_play(film.get(), 0, 1000 + 8192 * 17), 1);  // only the end moves
    EXPECT_EQ(dev.opens, 1);
    play_out();
    EXPECT_EQ(dev.sound.size(), 8192u * 17 * 2);
}

TEST_F(FilmSound, AnEmptyRangeOrAFilmWithoutSoundPlaysNothing) {
    plat::AviReaderPtr film = open(write_film(dir, "a.avi", 1, 5000));
    EXPECT_EQ(film_sound_play(film.get(), 3000, 3000), 0);
    EXPECT_EQ(film_sound_play(film.get(), 6000, -1), 0);  // starts past the end
    plat::AviReaderPtr silent = open(write_film(dir, "b.avi", 1, 0, false));
    EXPECT_EQ(film_sound_play(silent.get(), -1, -1), 0);
    EXPECT_EQ(film_sound_play(nullptr, -1, -1), 0);
    // The range and the stream are checked before a device is asked for.
    EXPECT_EQ(dev.opens, 0);
    EXPECT_FALSE(film_sound_state().device);
}

TEST_F(FilmSound, NeedsAtLeastTwoBuffers) {
    plat::AviReaderPtr film = open(write_film(dir, "a.avi", 1, 50000));
    dev.obtainable = 1;
    EXPECT_EQ(film_sound_play(film.get(), -1, -1), 0);
    // The shortage shows after the device is open, so it has to be closed again, with nothing
    // written.
    EXPECT_TRUE(dev.closed);
    EXPECT_TRUE(dev.sound.empty());
    EXPECT_FALSE(film_sound_state().device);

    FakeDevice two;
    two.obtainable = 2;
    film_sound_set_device_factory([&] { return std::make_unique<FakeWaveOut>(two); });
    ASSERT_EQ(film_sound_play(film.get(), -1, -1), 1);
    EXPECT_EQ(film_sound_state().buffer_count, 2);
    EXPECT_EQ(two.ring, (std::vector<int>{0, 1}));
    // This has to run until the device is dropped: two is a local and is gone before TearDown
    // stops the sound. The 100000 bytes take seven writes, alternating between the two buffers.
    for (int i = 0; i < 100 && film_sound_state().device; ++i) {
        two.finish(1);
        film_sound_service();
    }
    EXPECT_EQ(two.sound.size(), 50000u * 2);
}

TEST_F(FilmSound, TriesTheDeviceOnceMore) {
    plat::AviReaderPtr film = open(write_film(dir, "a.avi", 1, 1000));
    dev.open_failures = 1;
    EXPECT_EQ(film_sound_play(film.get(), -1, -1), 1);
    EXPECT_EQ(dev.opens, 2);
    film_sound_stop();
    FakeDevice busy;
    busy.open_failures = 2;
    film_sound_set_device_factory([&] { return std::make_unique<FakeWaveOut>(busy); });
    EXPECT_EQ(film_sound_play(film.get(), -1, -1), 0);
    // Two refusals use up both attempts; there is no third.
    EXPECT_EQ(busy.opens, 2);
}

TEST_F(FilmSound, AFailedWriteEndsTheSoundAfterWhatIsQueued) {
    plat::AviReaderPtr film = open(write_film(dir, "a.avi", 1, 8192 * 30));
    dev.fail_write_at = 3;
    ASSERT_EQ(film_sound_play(film.get(), -1, -1), 1);
    // Writes 0 to 2 are accepted and the fourth is refused. The play still counts as started, and
    // those three buffers are all that is heard of the film's thirty.
    EXPECT_EQ(film_sound_state().buffers_queued, 3);
    play_out();
    EXPECT_FALSE(film_sound_state().device);
    EXPECT_EQ(dev.sound.size(), 8192u * 3 * 2);
}

TEST_F(FilmSound, StopResetsAndClosesTheDevice) {
    plat::AviReaderPtr film = open(write_film(dir, "a.avi", 1, 8192 * 30));
    ASSERT_EQ(film_sound_play(film.get(), -1, -1), 1);
    film_sound_stop();
    EXPECT_EQ(dev.resets, 1);
    EXPECT_TRUE(dev.closed);
    EXPECT_EQ(film_sound_state().playing, 0);
    EXPECT_FALSE(film_sound_state().device);
    film_sound_done();  // a late report changes nothing
    film_sound_service();
    // These are the 16 writes of the first fill; the rest of the film's 30 buffers is not sent
    // after the stop.
    EXPECT_EQ(dev.writes, 16);
}

// --- The film loop ---

class FilmPlay : public FilmSound {
protected:
    void SetUp() override {
        FilmSound::SetUp();
        film_host().game_dir = dir.path();
        film_host().gfx_log = [this](const char* t) { log.push_back(t); };
        // Each reading moves the clock on by 40 ms, so film time passes without real waiting: one
        // second takes 25 readings.
        film_host().now_ms = [this] { return clock += 40; };
        film_host().log = [this](const std::string& line) { ended = line; };
    }
    std::string ended;
    std::vector<std::string> log;
    int64_t clock = 0;
};

std::vector<std::string>& film_told() {
    // A static list lets the refusal hooks, which capture nothing, reach it. It outlives a test,
    // so each user clears it first.
    static std::vector<std::string> lines;
    return lines;
}

// A film that cannot be played is named with its reason: in the graphics log always, and on
// standard error and in the game log (the refusal hook) unless it is simply missing.
TEST_F(FilmPlay, ReportsAMissingFilmAndOneWithoutSound) {
    film_told().clear();
    plat::file_refusal_hook_install([](std::string_view line) { film_told().emplace_back(line); });
    const std::string avi = dir.path() + "\\gfx\\avi\\";
    EXPECT_EQ(avi_play("nothere"), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"Can't open AVI file " + avi + "nothere.avi: there is no such file"}));
    EXPECT_TRUE(film_told().empty());
    write_film(dir, "gfx/avi/mute.avi", 3, 0, false);
    // The result tells the cases apart: 1 when the film cannot be opened, 3 when it has no sound
    // stream.
    EXPECT_EQ(avi_play("mute"), 3);
    EXPECT_EQ(log.back(), "Can't get audio stream of " + avi + "mute.avi");
    EXPECT_EQ(film_told(), (std::vector<std::string>{avi + "mute.avi: it has no sound stream"}));
    EXPECT_EQ(dev.opens, 0);
    // TearDown does not remove this hook, so the test does.
    plat::file_refusal_hook_install(nullptr);
}

TEST_F(FilmPlay, ADamagedFilmIsNotPlayedAndIsNamed) {
    film_told().clear();
    plat::file_refusal_hook_install([](std::string_view line) { film_told().emplace_back(line); });
    const std::string path = write_film(dir, "gfx/avi/bad.avi", 3, 2000);
    std::string bytes = testsupport::read_file(path);
    testsupport::write_file(path, bytes.substr(0, bytes.size() / 2));
    // The film is asked for in capitals though the file is bad.avi, and the report keeps the name
    // as asked.
    EXPECT_EQ(avi_play("BAD"), 1);
    EXPECT_EQ(dev.opens, 0);
    const std::string name = dir.path() + "\\gfx\\avi\\BAD.avi: ";
    ASSERT_EQ(film_told().size(), 1u);
    // rfind from position 0 is a prefix test. The size check below then requires some reason after
    // the name but leaves its wording open.
    EXPECT_EQ(film_told()[0].rfind(name, 0), 0u) << film_told()[0];
    EXPECT_GT(film_told()[0].size(), name.size());
    EXPECT_EQ(log.back(), "Can't open AVI file " + film_told()[0]);
    plat::file_refusal_hook_install(nullptr);
}

TEST_F(FilmPlay, PlaysToTheEndWithSound) {
    write_film(dir, "gfx/avi/qvlogo.avi", 10, 11025);  // one second at 10 frames a second
    int keys = 0;
    film_host().key_ring_pop = [&] { ++keys; return 0; };
    EXPECT_EQ(avi_play("QVLogo"), 0);
    EXPECT_EQ(dev.opens, 1);
    // Nothing calls dev.finish() here, so the sound's two buffers stay queued and it is the end of
    // the film that closes the device.
    EXPECT_FALSE(film_sound_state().device);  // the sound stops with the film
    EXPECT_GE(keys, 10);
    EXPECT_GE(clock, 1000);
    EXPECT_EQ(ended, "Film QVLogo played to its end (10 frames)");
}

TEST_F(FilmPlay, AKeyEndsTheFilmAfterTheCurrentFrame) {
    write_film(dir, "gfx/avi/qvlogo.avi", 50, 11025 * 5);
    // Frames 0 and 1 each read one 0, an empty ring. Frame 2 reads 57 and then the 0 that ends its
    // reading, which makes four reads and a stop at frame 2.
    std::vector<int32_t> keys = {0, 0, 57, 0};
    size_t next = 0;
    film_host().key_ring_pop = [&] { return next < keys.size() ? keys[next++] : 0; };
    EXPECT_EQ(avi_play("qvlogo"), 0);
    EXPECT_EQ(next, 4u);       // the ring is read until empty in the frame that saw the key
    EXPECT_LT(clock, 500);     // long before the film's five seconds
    EXPECT_EQ(dev.resets, 1);  // the sound was cut off
    EXPECT_FALSE(film_sound_state().device);
    EXPECT_EQ(ended, "Film qvlogo stopped by a key at frame 2 of 50");
}

// The ring on the sound layer's mixer: buffers come back as the mixer plays them.
TEST(FilmMixer, TheMixerRingReportsFinishedBuffersAndPlaysTheSound) {
    TempDir dir;
    const std::string path = write_film(dir, "a.avi", 1, 8192 * 5, true, 1);
    plat::AviResult r;
    plat::AviReaderPtr film = plat::avi_open_file(path, &r);
    ASSERT_TRUE(film) << r.message;
    plat::AudioOptions options;
    // At the film's own rate a render of 4096 frames covers half a buffer, so the 40960 samples
    // need about ten renders of the forty allowed.
    options.rate = 11025;
    std::unique_ptr<plat::AudioDevice> device = plat::audio_open_memory(options);
    film_sound_set_device_factory([&] { return film_wave_out_mixer(device.get()); });
    ASSERT_EQ(film_sound_play(film.get(), -1, -1), 1);
    EXPECT_EQ(film_sound_state().buffers_queued, 5);
    std::vector<float> out(2 * 4096);
    bool heard = false;
    for (int i = 0; i < 40 && film_sound_state().device; ++i) {
        device->render(out.data(), 4096);
        for (float v : out) heard = heard || v != 0.0f;
        film_sound_service();
    }
    EXPECT_TRUE(heard);
    EXPECT_FALSE(film_sound_state().device);  // all five buffers came back and the sound ended
    // There is no fixture to clean up here, and the factory refers to the local device, so it must
    // go before the test returns.
    film_sound_set_device_factory(nullptr);
    // Without a mixer device the wave-out object still exists but refuses to open.
    EXPECT_FALSE(film_wave_out_mixer(nullptr)->open(plat::PcmFormat{}));
}

}  // namespace
