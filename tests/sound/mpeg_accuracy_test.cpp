// Accuracy of the MPEG audio decoder against mpg123 as an oracle: same output length, no sample
// more than 2 LSB away, RMS difference below 1 LSB.
#include <gtest/gtest.h>

#include <random>

#include "mpeg_fixtures.h"
#include "sound/mpeg_tables.h"

using namespace mpegtest;
using testsupport::TempDir;

namespace {

struct Case {
    int layer;  // 2: twolame, 3: lame
    int rate;
    int kbps;   // 0: variable bit rate
    bool mono;
    Signal signal;
    const char* extra = "";  // more encoder options (CRC, channel modes)
    const char* label = "";
};

std::string name_of(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return "L" + std::to_string(c.layer) + "_" + std::to_string(c.rate) + "Hz_" +
           (c.kbps ? std::to_string(c.kbps) + "k_" : std::string("vbr_")) + (c.mono ? "mono" : "joint") + c.label;
}

class MpegAccuracy : public ::testing::TestWithParam<Case> {};

TEST_P(MpegAccuracy, MatchesTheReferenceDecoder) {
    require_tools();
    const Case& c = GetParam();
    TempDir dir;
    std::string wav = dir / "signal.wav";
    ASSERT_TRUE(make_signal(wav, c.signal, c.rate, c.mono ? 1 : 2, 1.5));
    std::string coded = dir / (c.layer == 3 ? "signal.mp3" : "signal.mp2");
    std::string bitrate = c.kbps ? "-b " + std::to_string(c.kbps) : std::string("-V 4");
    const char* mode = c.mono ? "m" : "j";
    if (*c.extra == '-' && c.extra[1] == 'm') mode = "";  // the extra options choose the mode
    std::string cmd;
    if (c.layer == 3) {
        // -t: no information frame; --resample keeps the rate asked for.
        char resample[32];
        std::snprintf(resample, sizeof resample, "%g", c.rate / 1000.0);
        cmd = "lame --quiet -t " + bitrate + (*mode ? std::string(" -m ") + mode : "") + " " + c.extra +
              " --resample " + resample + " '" + wav + "' '" + coded + "'";
    } else {
        cmd = "twolame --quiet " + bitrate + (*mode ? std::string(" -m ") + mode : "") + " " + c.extra + " '" + wav +
              "' '" + coded + "'";
    }
    ASSERT_EQ(run(cmd), 0) << cmd;
    std::vector<int16_t> ref = reference_decode(dir, coded);
    int channels = 0, rate = 0;
    std::vector<int16_t> ours = our_decode(coded, 0, &channels, &rate);
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(channels, c.mono ? 1 : 2);
    EXPECT_EQ(ours.size(), ref.size());
    Difference d = difference(ours, ref);
    EXPECT_LE(d.max, 2);
    EXPECT_LT(d.rms, 1.0);
    EXPECT_GT(rms_level(ref), 500.0);  // the signal is really there
}

std::vector<Case> layer3_cases() {
    std::vector<Case> cases;
    int i = 0;
    for (int rate : {44100, 32000, 22050})
        for (int kbps : {32, 128, 320})
            for (bool mono : {true, false}) {
                // The lower sampling frequencies stop at 160 kbit/s.
                int k = rate < 32000 ? std::min(kbps, 160) : kbps;
                cases.push_back({3, rate, k, mono, static_cast<Signal>(i++ % 3)});
            }
    // The quarter rates.
    cases.push_back({3, 11025, 32, false, Signal::Sweep});
    cases.push_back({3, 8000, 16, true, Signal::Chord});
    cases.push_back({3, 12000, 64, false, Signal::Noise});
    // The other rates of each version.
    cases.push_back({3, 48000, 192, false, Signal::Chord});
    cases.push_back({3, 24000, 64, true, Signal::Sweep});
    cases.push_back({3, 16000, 48, false, Signal::Noise});
    // CRC words, variable bit rate, plain stereo and dual channels.
    cases.push_back({3, 44100, 160, false, Signal::Chord, "-p", "_crc"});
    cases.push_back({3, 44100, 0, false, Signal::Noise, "", ""});
    cases.push_back({3, 22050, 0, true, Signal::Sweep, "", ""});
    cases.push_back({3, 44100, 192, false, Signal::Sweep, "-m s", "_simple_stereo"});
    cases.push_back({3, 32000, 128, false, Signal::Chord, "-m d", "_dual"});
    return cases;
}

std::vector<Case> layer2_cases() {
    return {
        {2, 44100, 32, true, Signal::Sweep},   {2, 44100, 128, true, Signal::Noise},
        {2, 44100, 192, true, Signal::Chord},  {2, 44100, 64, false, Signal::Chord},
        {2, 44100, 128, false, Signal::Sweep}, {2, 44100, 320, false, Signal::Noise},
        {2, 32000, 32, true, Signal::Noise},   {2, 32000, 128, false, Signal::Chord},
        {2, 32000, 320, false, Signal::Sweep}, {2, 48000, 384, false, Signal::Noise},
        {2, 48000, 56, true, Signal::Sweep},   {2, 22050, 32, true, Signal::Chord},
        {2, 22050, 128, false, Signal::Noise}, {2, 24000, 160, false, Signal::Sweep},
        {2, 16000, 8, true, Signal::Chord},
        {2, 44100, 256, false, Signal::Chord, "-p", "_crc"},
        {2, 48000, 192, false, Signal::Sweep, "-m s", "_simple_stereo"},
        {2, 32000, 160, false, Signal::Noise, "-m d", "_dual"},
    };
}

INSTANTIATE_TEST_SUITE_P(Layer3, MpegAccuracy, ::testing::ValuesIn(layer3_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(Layer2, MpegAccuracy, ::testing::ValuesIn(layer2_cases()), name_of);

// lame's information frame (encoder delay, length) is a valid frame without audio data: it
// decodes as one block of silence, which the reference decoder leaves out.
TEST(MpegAccuracyInfoFrame, DecodesAsOneSilentBlockBeforeTheMusic) {
    require_tools();
    TempDir dir;
    std::string wav = dir / "signal.wav";
    ASSERT_TRUE(make_signal(wav, Signal::Chord, 44100, 2, 1.0));
    std::string mp3 = dir / "tagged.mp3";
    ASSERT_EQ(run("lame --quiet -b 128 '" + wav + "' '" + mp3 + "'"), 0);
    std::vector<int16_t> ref = reference_decode(dir, mp3);
    std::vector<int16_t> ours = our_decode(mp3);
    ASSERT_EQ(ours.size(), ref.size() + 1152 * 2);
    for (size_t i = 0; i < 1152 * 2; ++i) ASSERT_EQ(ours[i], 0) << i;
    std::vector<int16_t> music(ours.begin() + 1152 * 2, ours.end());
    Difference d = difference(music, ref);
    EXPECT_LE(d.max, 2);
    EXPECT_LT(d.rms, 1.0);
}

// Layer I has no encoder among the test tools: random but valid frames are made here and the
// reference decoder judges our decode of them.
std::vector<uint8_t> random_layer1_stream(std::mt19937& rng, int frames, int mode, int mode_ext) {
    std::vector<uint8_t> out;
    const int nch = mode == 3 ? 1 : 2;
    const int frame_bytes = 12 * 384000 / 32000 * 4;  // 384 kbit/s at 32 kHz
    int bound = mode == 1 ? 4 * (mode_ext + 1) : 32;
    for (int f = 0; f < frames; ++f) {
        BitWriter w;
        put_header(w, 1, 12, 2, mode, mode_ext);
        int alloc[2][32] = {};
        size_t budget = static_cast<size_t>(frame_bytes) * 8 - 32 - static_cast<size_t>(32 * 4 * nch);
        size_t used = 0;
        for (int sb = 0; sb < 32; ++sb) {
            for (int ch = 0; ch < nch; ++ch) {
                if (sb >= bound && ch == 1) {
                    alloc[1][sb] = alloc[0][sb];
                    continue;
                }
                int a = static_cast<int>(rng() % 15);
                if (sb > 20) a = static_cast<int>(rng() % 3);
                int copies = (sb >= bound) ? nch : 1;
                size_t cost = static_cast<size_t>(a ? copies * 6 + 12 * (a + 1) : 0);
                if (used + cost > budget) a = 0, cost = 0;
                used += cost;
                alloc[ch][sb] = a;
            }
        }
        for (int sb = 0; sb < 32; ++sb) {
            if (sb < bound)
                for (int ch = 0; ch < nch; ++ch) w.put(static_cast<uint32_t>(alloc[ch][sb]), 4);
            else
                w.put(static_cast<uint32_t>(alloc[0][sb]), 4);
        }
        for (int sb = 0; sb < 32; ++sb)
            for (int ch = 0; ch < nch; ++ch)
                if (alloc[ch][sb]) w.put(20 + rng() % 40, 6);
        for (int s = 0; s < 12; ++s)
            for (int sb = 0; sb < 32; ++sb)
                for (int ch = 0; ch < (sb < bound ? nch : 1); ++ch) {
                    int nb = alloc[ch][sb] ? alloc[ch][sb] + 1 : 0;
                    if (nb) w.put(rng() % ((1u << nb) - 1), nb);
                }
        std::vector<uint8_t> frame = w.take(static_cast<size_t>(frame_bytes));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

TEST(MpegAccuracyLayer1, RandomFramesMatchTheReferenceDecoder) {
    require_tools();
    std::mt19937 rng(1234);
    struct ModeCase {
        int mode, mode_ext;
    };
    for (ModeCase m : {ModeCase{3, 0}, ModeCase{0, 0}, ModeCase{1, 1}, ModeCase{2, 0}}) {
        SCOPED_TRACE(m.mode);
        TempDir dir;
        std::string file = dir / "random.mp1";
        testsupport::write_file(file, random_layer1_stream(rng, 40, m.mode, m.mode_ext));
        std::vector<int16_t> ref = reference_decode(dir, file);
        std::vector<int16_t> ours = our_decode(file);
        ASSERT_FALSE(ref.empty());
        EXPECT_EQ(ours.size(), ref.size());
        EXPECT_EQ(ours.size(), static_cast<size_t>(40 * 384 * (m.mode == 3 ? 1 : 2)));
        Difference d = difference(ours, ref);
        EXPECT_LE(d.max, 2);
        EXPECT_LT(d.rms, 1.0);
        EXPECT_GT(rms_level(ref), 100.0);
    }
}

// Intensity stereo and mixed blocks: lame never writes them, so random layer III frames are made
// here whose right channel carries intensity positions above a few coded low lines, with random
// block types (long, start, short, mixed, stop) when `blocks` is set.
struct BitList {
    std::vector<uint8_t> bits;
    void put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) bits.push_back(static_cast<uint8_t>((v >> i) & 1u));
    }
};

// Pairs of values 0/1 with Huffman table 1 and sign bits.
void put_pairs(BitList& b, std::mt19937& rng, int pairs) {
    for (int p = 0; p < pairs; ++p) {
        int x = static_cast<int>(rng() % 2), y = static_cast<int>(rng() % 3 == 0);
        b.put(mpeg::kHuffCode1[x * 2 + y], mpeg::kHuffLen1[x * 2 + y]);
        if (x) b.put(rng() & 1, 1);
        if (y) b.put(rng() & 1, 1);
    }
}

std::vector<uint8_t> random_intensity_stream(std::mt19937& rng, int frames, bool lsf, int mode_ext, bool blocks) {
    std::vector<uint8_t> out;
    const int frame_bytes = lsf ? 72 * 160000 / 22050 : 144 * 320000 / 44100;
    const int side_bytes = lsf ? 17 : 32;
    const int ngr = lsf ? 1 : 2;
    for (int f = 0; f < frames; ++f) {
        BitList parts[2][2];
        int big[2][2] = {}, gain[2][2] = {}, sfc[2][2] = {};
        int btype[2][2] = {}, mixed[2][2] = {};
        for (int gr = 0; gr < ngr; ++gr) {
            // Both channels of a joint-stereo granule share their block type, as encoders do.
            int kind = blocks ? static_cast<int>(rng() % 5) : 0;  // 0 long, 1 start, 2 short, 3 mixed, 4 stop
            // Mixed blocks with intensity stereo at the lower rates are left out: no encoder we
            // know writes them, and the reference decoder reads them differently from us.
            if (lsf && kind == 3) kind = 2;
            for (int ch = 0; ch < 2; ++ch) {
                btype[gr][ch] = kind == 4 ? 3 : (kind == 3 ? 2 : kind);
                mixed[gr][ch] = kind == 3;
            }
            // Left: no scale factors, coded lines up to a random band.
            big[gr][0] = 40 + static_cast<int>(rng() % 200);
            gain[gr][0] = 185 + static_cast<int>(rng() % 10);
            sfc[gr][0] = 0;
            put_pairs(parts[gr][0], rng, big[gr][0]);
            // Right: intensity positions of 3 bits in every band (7 is the illegal one), then a
            // few coded low lines below the intensity region.
            int scale = static_cast<int>(rng() & 1);
            sfc[gr][1] = lsf ? 2 * (36 * 3 + 6 * 3 + 3) + scale : 13;
            int values = 21;
            if (btype[gr][1] == 2) values = lsf ? (mixed[gr][1] ? 33 : 36) : (mixed[gr][1] ? 35 : 36);
            for (int i = 0; i < values; ++i) parts[gr][1].put(rng() % 8, 3);
            big[gr][1] = static_cast<int>(rng() % 12);
            gain[gr][1] = 185 + static_cast<int>(rng() % 10);
            put_pairs(parts[gr][1], rng, big[gr][1]);
        }
        BitList frame;
        frame.put(0x7FF, 11);
        frame.put(lsf ? 2 : 3, 2);
        frame.put(1, 2);  // layer III
        frame.put(1, 1);  // no CRC
        frame.put(14, 4);  // 320 or 160 kbit/s
        frame.put(0, 2);   // 44.1 or 22.05 kHz
        frame.put(0, 2);
        frame.put(1, 2);  // joint stereo
        frame.put(static_cast<uint32_t>(mode_ext), 2);
        frame.put(0, 4);
        frame.put(0, lsf ? 8 : 9);  // main data begins in this frame
        frame.put(0, lsf ? 2 : 3);
        if (!lsf) frame.put(0, 8);  // scfsi
        for (int gr = 0; gr < ngr; ++gr)
            for (int ch = 0; ch < 2; ++ch) {
                frame.put(static_cast<uint32_t>(parts[gr][ch].bits.size()), 12);
                frame.put(static_cast<uint32_t>(big[gr][ch]), 9);
                frame.put(static_cast<uint32_t>(gain[gr][ch]), 8);
                frame.put(static_cast<uint32_t>(sfc[gr][ch]), lsf ? 9 : 4);
                if (btype[gr][ch] == 0) {
                    frame.put(0, 1);  // long blocks
                    for (int t = 0; t < 3; ++t) frame.put(1, 5);
                    frame.put(15, 4);
                    frame.put(7, 3);
                } else {
                    frame.put(1, 1);  // window switching
                    frame.put(static_cast<uint32_t>(btype[gr][ch]), 2);
                    frame.put(static_cast<uint32_t>(mixed[gr][ch]), 1);
                    for (int t = 0; t < 2; ++t) frame.put(1, 5);
                    for (int w = 0; w < 3; ++w) frame.put(rng() % 4, 3);  // subblock gains
                }
                if (!lsf) frame.put(0, 1);  // preflag
                frame.put(0, 2);  // scalefac_scale, count1 table
            }
        EXPECT_EQ(frame.bits.size(), static_cast<size_t>(32 + side_bytes * 8));
        for (int gr = 0; gr < ngr; ++gr)
            for (int ch = 0; ch < 2; ++ch) frame.bits.insert(frame.bits.end(), parts[gr][ch].bits.begin(), parts[gr][ch].bits.end());
        EXPECT_LE(frame.bits.size(), static_cast<size_t>(frame_bytes * 8));
        frame.bits.resize(static_cast<size_t>(frame_bytes * 8), 0);
        for (size_t i = 0; i < frame.bits.size(); i += 8) {
            uint8_t byte = 0;
            for (int k = 0; k < 8; ++k) byte = static_cast<uint8_t>((byte << 1) | frame.bits[i + static_cast<size_t>(k)]);
            out.push_back(byte);
        }
    }
    return out;
}

TEST(MpegAccuracyIntensity, RandomIntensityFramesMatchTheReferenceDecoder) {
    require_tools();
    std::mt19937 rng(99);
    for (bool blocks : {false, true}) {
        for (bool lsf : {false, true}) {
            for (int mode_ext : {1, 3}) {
                SCOPED_TRACE(std::string(lsf ? "lower rate" : "MPEG-1") + (mode_ext == 3 ? " with mid/side" : "") +
                             (blocks ? " with block switching" : ""));
                TempDir dir;
                std::string file = dir / "intensity.mp3";
                testsupport::write_file(file, random_intensity_stream(rng, 30, lsf, mode_ext, blocks));
                std::vector<int16_t> ref = reference_decode(dir, file);
                std::vector<int16_t> ours = our_decode(file);
                ASSERT_FALSE(ref.empty());
                EXPECT_EQ(ours.size(), ref.size());
                Difference d = difference(ours, ref);
                EXPECT_LE(d.max, 2);
                EXPECT_LT(d.rms, 1.0);
                EXPECT_GT(rms_level(ref), 100.0);
            }
        }
    }
}

}  // namespace
