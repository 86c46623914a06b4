// Decoding speed of the MPEG audio decoder: a 120-second 128 kbit/s joint-stereo file made with
// sox and lame in a temporary folder, decoded by our decoder and by mpg123 in the same run.
// Counters: ours_s and mpg123_s (seconds per decode) and ratio (ours / mpg123; the target is 2
// or less on one core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/audio_stream.h"
#include "sound/mpeg_audio.h"

namespace {

struct Fixture {
    std::string dir;
    std::string mp3;
    bool ok = false;

    Fixture() {
        char templ[] = "/tmp/kvlbench.XXXXXX";
        if (!::mkdtemp(templ)) return;
        dir = templ;
        std::string wav = dir + "/music.wav";
        mp3 = dir + "/music.mp3";
        std::string make = "sox -n -r 44100 -c 2 -b 16 '" + wav +
                           "' synth 120 sine 80-12000 pinknoise gain -8 >/dev/null 2>&1 && "
                           "lame --quiet -b 128 -m j '" + wav + "' '" + mp3 + "' >/dev/null 2>&1";
        ok = std::system(make.c_str()) == 0;
        std::filesystem::remove(wav);
    }
    ~Fixture() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Our decoder over the file: every PCM byte read into a reused buffer.
int64_t decode_ours(const std::string& path) {
    AudioFileStream in;
    if (!open_music_file_stream(in, path)) return -1;
    MpegAudioDecoder dec;
    if (dec.Open(&in, nullptr, nullptr, true, 0, 0) != 0) return -1;
    static std::vector<uint8_t> buf(1 << 16);
    int64_t total = 0;
    for (;;) {
        int32_t n = dec.Read(buf.data(), static_cast<int32_t>(buf.size()));
        total += n;
        if (n < static_cast<int32_t>(buf.size())) break;
    }
    benchmark::DoNotOptimize(buf.data());
    return total;
}

void BM_Mp3Decode(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("sox and lame are needed (scripts/setup.sh)");
        return;
    }
    std::string mpg123 = "mpg123 -q -s '" + f.mp3 + "' > /dev/null";
    double ours_total = 0.0, ref_total = 0.0;
    int64_t bytes = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bytes = decode_ours(f.mp3);
        double ours = seconds_since(t0);
        auto t1 = std::chrono::steady_clock::now();
        int rc = std::system(mpg123.c_str());
        double ref = seconds_since(t1);
        if (bytes <= 0 || rc != 0) {
            state.SkipWithError("decoding failed (is mpg123 installed?)");
            return;
        }
        ours_total += ours;
        ref_total += ref;
        state.SetIterationTime(ours);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = ours_total / n;
    state.counters["mpg123_s"] = ref_total / n;
    state.counters["ratio"] = ref_total > 0.0 ? ours_total / ref_total : 0.0;
    state.counters["realtime_x"] = 120.0 / (ours_total / n);
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_Mp3Decode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
