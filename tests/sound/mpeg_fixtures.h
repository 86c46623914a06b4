// Fixtures of the MPEG audio tests: test signals made with sox, encoded with lame or twolame,
// reference decodes by mpg123 (used as an oracle only), and our own decodes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/audio_stream.h"
#include "sound/mpeg_audio.h"
#include "support/support.h"

namespace mpegtest {

inline int run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

inline bool have(const char* tool) { return run(std::string("command -v ") + tool) == 0; }

// Fails the calling test (the set-up script installs these tools).
inline void require_tools() {
    for (const char* t : {"sox", "lame", "twolame", "mpg123"})
        ASSERT_TRUE(have(t)) << t << " is missing: run scripts/setup.sh";
}

enum class Signal { Sweep, Noise, Chord };

// Writes a WAV test signal of the given rate, channel count and length.
inline bool make_signal(const std::string& path, Signal s, int rate, int channels, double seconds) {
    char synth[200];
    switch (s) {
    case Signal::Sweep: std::snprintf(synth, sizeof synth, "sine 60-%d sine 440", rate * 45 / 100); break;
    case Signal::Noise: std::snprintf(synth, sizeof synth, "pinknoise"); break;
    case Signal::Chord: std::snprintf(synth, sizeof synth, "sine 261.6 sine 329.6 sine 392 sine 523.3"); break;
    }
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "sox -n -r %d -c %d -b 16 '%s' synth %.2f %s gain -3", rate, channels, path.c_str(),
                  seconds, synth);
    return run(cmd) == 0;
}

inline std::vector<int16_t> to_samples(const std::string& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return s;
}

// mpg123's decode as raw 16-bit samples: no gapless trimming, so every frame's samples.
inline std::vector<int16_t> reference_decode(const testsupport::TempDir& dir, const std::string& file) {
    std::string raw = dir / "reference.raw";
    EXPECT_EQ(run("(mpg123 -q --no-gapless -s '" + file + "' > '" + raw + "')"), 0);
    return to_samples(testsupport::read_file(raw));
}

// The decoder's forms of its transforms: the vector path with the AVX2/FMA synthesis where the
// processor has it (the default), the vector path kept to SSE2, and the plain C++ forms.
enum class DecodePath { Vector, Sse2, Plain };

// Our decode through the file stream on one path; empty when the decoder refuses the file.
inline std::vector<int16_t> our_decode_path(const std::string& file, DecodePath path, int channel_mode = 0,
                                            int* channels = nullptr, int* rate = nullptr) {
    MpegAudioDecoder::SetVectorPath(path != DecodePath::Plain);
    MpegAudioDecoder::SetWidePath(path == DecodePath::Vector);
    AudioFileStream in;
    bool opened = open_music_file_stream(in, file);
    MpegAudioDecoder dec;
    int r = 0;
    bool stereo = false;
    opened = opened && dec.Open(&in, &r, &stereo, true, 0, channel_mode) == 0;
    MpegAudioDecoder::SetVectorPath(true);
    MpegAudioDecoder::SetWidePath(true);
    if (!opened) return {};
    if (channels) *channels = stereo ? 2 : 1;
    if (rate) *rate = r;
    std::string bytes;
    std::vector<char> buf(10000);
    for (;;) {
        int32_t n = dec.Read(buf.data(), static_cast<int32_t>(buf.size()));
        bytes.append(buf.data(), static_cast<size_t>(std::max(n, 0)));
        if (n < static_cast<int32_t>(buf.size())) break;
    }
    return to_samples(bytes);
}

// Our decode (the default path); the SSE2 and the plain paths decode the file too and must
// agree with it within 1 LSB.
inline std::vector<int16_t> our_decode(const std::string& file, int channel_mode = 0, int* channels = nullptr,
                                       int* rate = nullptr) {
    std::vector<int16_t> vec = our_decode_path(file, DecodePath::Vector, channel_mode, channels, rate);
    for (DecodePath other : {DecodePath::Sse2, DecodePath::Plain}) {
        const char* name = other == DecodePath::Sse2 ? "SSE2 path of " : "plain path of ";
        std::vector<int16_t> alt = our_decode_path(file, other, channel_mode);
        EXPECT_EQ(alt.size(), vec.size()) << name << file;
        size_t n = std::min(alt.size(), vec.size());
        int worst = 0;
        for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(static_cast<int>(alt[i]) - vec[i]));
        EXPECT_LE(worst, 1) << name << file;
    }
    return vec;
}

struct Difference {
    int max = 0;
    double rms = 0.0;
};

inline Difference difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    Difference d;
    size_t n = std::min(a.size(), b.size());
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        int e = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        d.max = std::max(d.max, e);
        sum += static_cast<double>(e) * e;
    }
    d.rms = n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    return d;
}

inline double rms_level(const std::vector<int16_t>& a) {
    double sum = 0.0;
    for (int16_t s : a) sum += static_cast<double>(s) * s;
    return a.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(a.size()));
}

// MSB-first bit writer for hand-made frames.
class BitWriter {
public:
    void put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((v >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (bits_ % 8));
            ++bits_;
        }
    }
    size_t bits() const { return bits_; }
    std::vector<uint8_t> take(size_t size) {
        bytes_.resize(size, 0);
        return bytes_;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

// A frame header: MPEG-1 unless lsf, no CRC.
inline void put_header(BitWriter& w, int layer, int bitrate_index, int sr_index, int mode, int mode_ext = 0,
                       bool lsf = false) {
    w.put(0x7FF, 11);
    w.put(lsf ? 2 : 3, 2);
    w.put(4 - layer, 2);
    w.put(1, 1);  // no CRC
    w.put(static_cast<uint32_t>(bitrate_index), 4);
    w.put(static_cast<uint32_t>(sr_index), 2);
    w.put(0, 2);  // padding, private
    w.put(static_cast<uint32_t>(mode), 2);
    w.put(static_cast<uint32_t>(mode_ext), 2);
    w.put(0, 4);  // copyright, original, emphasis
}

}  // namespace mpegtest
