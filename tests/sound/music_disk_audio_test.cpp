// The game's theme through the real path: the game folder built by mkdata, the sound layer's
// playlist, a streamed buffer and SDL's disk audio driver, whose file must hold the theme's first
// second.
//
// The rule: the reference is our decoder's own first second of the theme (22050 Hz mono, the
// device's rate, so the mixer copies samples unchanged); the output is the left channel of the
// disk file (32-bit floats, stereo). The stream starts with one ring of silence, so the theme
// begins near the first clearly non-silent output sample; around it we look for the lag with the
// highest normalised cross-correlation. The theme's first second is found when that correlation
// is above 0.99 and the least-squares gain is within 10% of 1 (MusicVolume 10, volume 1.0).
#include "sound/music_fixtures.h"
#include "sound/sndMP3Context.h"
#include "sound/zqsound.h"
#include "support/mkdata_suite.h"
#include "support/sound_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

class ThemeOnDisk : public testsupport::MkdataSuite {};

struct Match {
    long lag = -1;
    double correlation = 0;
    double gain = 0;
};

Match find_reference(const std::vector<float>& out, const std::vector<float>& ref) {
    Match best;
    size_t first = 0;
    while (first < out.size() && std::fabs(out[first]) < 1e-3f) ++first;
    if (first == out.size()) return best;
    double rr = 0;
    for (float r : ref) rr += static_cast<double>(r) * r;
    const long from = std::max(0L, static_cast<long>(first) - 3000);
    const long to = std::min(static_cast<long>(first) + 3000, static_cast<long>(out.size() - ref.size()));
    for (long lag = from; lag <= to; ++lag) {
        double xo = 0, oo = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            const double o = out[static_cast<size_t>(lag) + i];
            xo += o * ref[i];
            oo += o * o;
        }
        if (oo <= 0 || rr <= 0) continue;
        const double c = xo / std::sqrt(oo * rr);
        if (c > best.correlation) best = {lag, c, xo / rr};
    }
    return best;
}

TEST_F(ThemeOnDisk, TheThemesFirstSecondIsInTheMixedOutput) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    const std::string game = dir_->path();
    const std::string theme = game + "/soundfx/music/kvl_theme.mp3";
    const std::vector<int16_t> decoded = musictest::decode(theme);
    ASSERT_GE(decoded.size(), 22050u * 2) << "the theme does not decode";
    std::vector<float> ref(22050);
    for (size_t i = 0; i < ref.size(); ++i) ref[i] = decoded[i] / 32768.0f;

    testsupport::TempDir out_dir;
    const std::string disk_file = out_dir / "mixed.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", disk_file.c_str(), 1);
    {
        testsupport::ScopedCwd cwd(game);  // the start folder: the playlist reads soundfx\music here
        testsupport::set_sound_settings(false, true, false, 8, 10);
        sndDevice::UseOutput(sndOutput::Sdl);
        sound_init();
        ASSERT_NE(sndDevice::Output(), nullptr) << sndDevice::OpenError();
        ASSERT_FALSE(MusicTrackNames.empty());
        // The game's frames: the music update and the stream service, about 100 a second.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5500);
        while (std::chrono::steady_clock::now() < end) {
            music_update();
            sndDevice::ServiceStreams();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(MusicStream, nullptr);
        EXPECT_NE(MusicTrackNames[static_cast<size_t>(MusicPlayOrder[0])].find("kvl_theme.mp3"), std::string::npos);
        sound_close();
        sound_device_release();
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("SDL_DISKAUDIOFILE");
    testsupport::set_sound_settings(true, true, true);

    const std::string raw = testsupport::read_file(disk_file);
    ASSERT_GT(raw.size(), 22050u * 8 * 4) << "the disk driver wrote less than four seconds";
    std::vector<float> left(raw.size() / 8);
    for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], raw.data() + 8 * i, 4);
    const Match m = find_reference(left, ref);
    ASSERT_GE(m.lag, 0) << "the output is silent";
    EXPECT_GT(m.correlation, 0.99) << "at lag " << m.lag;
    EXPECT_NEAR(m.gain, 1.0, 0.1);
    // The theme starts after the first pass of the ring (about three seconds).
    EXPECT_GT(m.lag, 22050 * 2);
    EXPECT_LT(m.lag, 22050 * 4);
}

TEST_F(ThemeOnDisk, MusicFolderHoldsShortTaglessTunesTheStreamsOpen) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    const std::string folder = dir_->path() + "/soundfx/music/";
    for (const char* name : {"kvl_theme.mp3", "patrol.mp3", "deep_space.mp3"}) {
        SCOPED_TRACE(name);
        const std::string bytes = testsupport::read_file(folder + name);
        ASSERT_GT(bytes.size(), 1000u);
        // A frame header first (no ID3v2 tag) and no ID3v1 tag at the end.
        EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
        EXPECT_EQ(static_cast<uint8_t>(bytes[1]) & 0xE0, 0xE0);
        EXPECT_NE(bytes.substr(bytes.size() - 128, 3), "TAG");
        sndMP3Context c;
        ASSERT_EQ(c.Open((folder + name).c_str()), 0);
        EXPECT_EQ(c.SampleRate(), 22050);
        EXPECT_EQ(c.Channels(), 1);
        const std::vector<int16_t> pcm = musictest::decode(folder + name);
        const double seconds = pcm.size() / 22050.0;
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 40.0);
        // The decoder's length estimate, which ends the stream, is the decoded length.
        EXPECT_NEAR(c.DecodedLength(), static_cast<double>(pcm.size() * 2), 2 * 1152.0);
        const int peak = std::abs(*std::max_element(pcm.begin(), pcm.end(), [](int16_t a, int16_t b) {
            return std::abs(a) < std::abs(b);
        }));
        EXPECT_GT(peak, 8000);
    }
}

}  // namespace
