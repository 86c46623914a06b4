// Decoding speed of the MPEG audio decoder against mpg123 on the same machine in one run, for
// three 120-second files made with sox and lame or twolame in a temporary folder: 128 kbit/s
// joint-stereo layer III at 44.1 kHz, 32 kbit/s mono layer III at 22.05 kHz (MPEG-2) and
// 192 kbit/s stereo layer II at 44.1 kHz.
//
// BM_Mp3Decode: each iteration decodes the file with our decoder (the vector path, with the
// AVX2/FMA synthesis where the processor has it), with the vector path kept to SSE2, with our
// plain path and with mpg123, one after the other, so that the load of a shared machine falls
// on all alike. Times are CPU seconds of one core (our thread's; mpg123's process, less the CPU
// time of a run that decodes a single frame, i.e. its start-up), so that waiting for a busy
// machine counts for neither. Counters are medians over the iterations: ours_s, sse2_s, plain_s and
// mpg123_s (seconds per decode), ratio (ours / mpg123; the target is 0.9 or less), sse2_ratio
// and plain_ratio; mpg123_wall_ratio is ours against mpg123's whole run in wall-clock time,
// start-up included.
//
// BM_Mp3DecProcess: whole programs as a modder runs them, start-up and writing the output
// included: `mp3dec INPUT OUT.wav` against `mpg123 -q -w OUT.wav INPUT`, alternately, each
// timed by the CPU time (user and system) the finished child used (wait4), so that neither a
// busy machine's waiting nor the shell counts. Counters are medians over the iterations:
// mp3dec_s, mpg123_s and process_ratio (mp3dec / mpg123; the target is 1.0 or less).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sound/audio_stream.h"
#include "sound/mpeg_audio.h"

namespace {

constexpr double kSeconds = 120.0;

struct Format {
    const char* file;
    const char* format;   // sox: rate and channels
    const char* sweep;    // sox: the sweep under the pink noise
    const char* encoder;  // the encoder and its options before the input and output
};

const Format kFormats[] = {
    {"stereo128.mp3", "-r 44100 -c 2", "sine 80-12000", "lame --quiet -b 128 -m j"},
    {"mono32.mp3", "-r 22050 -c 1", "sine 80-9000", "lame --quiet -b 32 -m m"},
    {"layer2_192.mp2", "-r 44100 -c 2", "sine 80-12000", "twolame --quiet -b 192"},
};

struct Fixture {
    std::string dir;
    bool ok = false;

    Fixture() {
        char templ[] = "/tmp/kvlbench.XXXXXX";
        if (!::mkdtemp(templ)) return;
        dir = templ;
        ok = true;
        std::string wav = "'" + dir + "/signal.wav'";
        for (const Format& f : kFormats) {
            std::string make = std::string("sox -n ") + f.format + " -b 16 " + wav + " synth 120 " + f.sweep +
                               " pinknoise gain -8 && " + f.encoder + " " + wav + " '" +
                               path(f) + "' >/dev/null 2>&1";
            ok = ok && std::system(make.c_str()) == 0;
        }
        std::filesystem::remove(dir + "/signal.wav");
    }
    ~Fixture() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::string path(const Format& f) const { return dir + "/" + f.file; }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double thread_cpu_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double children_cpu_seconds() {
    rusage ru{};
    ::getrusage(RUSAGE_CHILDREN, &ru);
    auto sec = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
    };
    return sec(ru.ru_utime) + sec(ru.ru_stime);
}

// Runs a command; its CPU time (and that of the shell that starts it), or -1 on failure.
double run_cpu_seconds(const std::string& cmd) {
    double c0 = children_cpu_seconds();
    if (std::system(cmd.c_str()) != 0) return -1.0;
    return children_cpu_seconds() - c0;
}

enum class Path { Vector, Sse2, Plain };

// Our decoder over the file: every PCM byte read into a reused buffer.
int64_t decode_ours(const std::string& path, Path p) {
    AudioFileStream in;
    if (!open_music_file_stream(in, path)) return -1;
    MpegAudioDecoder dec;
    MpegAudioDecoder::SetVectorPath(p != Path::Plain);
    MpegAudioDecoder::SetWidePath(p == Path::Vector);
    int opened = dec.Open(&in, nullptr, nullptr, true, 0, 0);
    MpegAudioDecoder::SetVectorPath(true);
    MpegAudioDecoder::SetWidePath(true);
    if (opened != 0) return -1;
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

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void BM_Mp3Decode(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("sox, lame and twolame are needed (scripts/setup.sh)");
        return;
    }
    const Format& fmt = kFormats[state.range(0)];
    const std::string file = f.path(fmt);
    state.SetLabel(fmt.file);
    std::string mpg123 = "mpg123 -q -s '" + file + "' > /dev/null";
    std::string mpg123_start = "mpg123 -q -s -n 1 '" + file + "' > /dev/null";
    std::vector<double> ours, sse2, plain, ref, ref_wall;
    int64_t bytes = 0;
    for (auto _ : state) {
        double c0 = thread_cpu_seconds();
        bytes = decode_ours(file, Path::Vector);
        double o = thread_cpu_seconds() - c0;
        double cs = thread_cpu_seconds();
        int64_t sse2_bytes = decode_ours(file, Path::Sse2);
        double s2 = thread_cpu_seconds() - cs;
        double c1 = thread_cpu_seconds();
        int64_t plain_bytes = decode_ours(file, Path::Plain);
        double p = thread_cpu_seconds() - c1;
        auto t2 = std::chrono::steady_clock::now();
        double r = run_cpu_seconds(mpg123);
        double w = seconds_since(t2);
        double start = run_cpu_seconds(mpg123_start);
        if (bytes <= 0 || plain_bytes != bytes || sse2_bytes != bytes || r < 0.0 || start < 0.0) {
            state.SkipWithError("decoding failed (is mpg123 installed?)");
            return;
        }
        ours.push_back(o);
        sse2.push_back(s2);
        plain.push_back(p);
        ref.push_back(std::max(r - start, 1e-6));
        ref_wall.push_back(w);
        state.SetIterationTime(o);
    }
    double mo = median(ours), ms = median(sse2), mp = median(plain), mr = median(ref), mw = median(ref_wall);
    state.counters["ours_s"] = mo;
    state.counters["sse2_s"] = ms;
    state.counters["plain_s"] = mp;
    state.counters["mpg123_s"] = mr;
    state.counters["ratio"] = mo / mr;
    state.counters["sse2_ratio"] = ms / mr;
    state.counters["plain_ratio"] = mp / mr;
    state.counters["mpg123_wall_ratio"] = mw > 0.0 ? mo / mw : 0.0;
    state.counters["realtime_x"] = mo > 0.0 ? kSeconds / mo : 0.0;
    state.SetBytesProcessed(bytes * state.iterations());
}
// The mp3dec program of this build: tools/mp3dec beside the bench folder.
std::string mp3dec_path() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::filesystem::path tool = self.parent_path().parent_path() / "tools" / "mp3dec";
    return std::filesystem::exists(tool, ec) ? tool.string() : std::string();
}

// Runs a program (searched on PATH) with its output discarded and returns the CPU time, user
// and system, of the finished child, or -1 when it cannot start or fails.
double child_cpu_seconds(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int err = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return -1.0;
    int status = 0;
    rusage ru{};
    if (::wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    auto sec = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
    };
    return sec(ru.ru_utime) + sec(ru.ru_stime);
}

void BM_Mp3DecProcess(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("sox, lame and twolame are needed (scripts/setup.sh)");
        return;
    }
    const std::string tool = mp3dec_path();
    if (tool.empty()) {
        state.SkipWithError("tools/mp3dec is not built beside the bench");
        return;
    }
    const Format& fmt = kFormats[state.range(0)];
    const std::string file = f.path(fmt);
    const std::string out = f.dir + "/process_out.wav";
    state.SetLabel(fmt.file);
    std::vector<double> ours, ref;
    for (auto _ : state) {
        double o = child_cpu_seconds({tool, file, out});
        std::filesystem::remove(out);
        double r = child_cpu_seconds({"mpg123", "-q", "-w", out, file});
        std::filesystem::remove(out);
        if (o < 0.0 || r < 0.0) {
            state.SkipWithError("a decoding program failed (is mpg123 installed?)");
            return;
        }
        ours.push_back(o);
        ref.push_back(std::max(r, 1e-6));
        state.SetIterationTime(o);
    }
    double mo = median(ours), mr = median(ref);
    state.counters["mp3dec_s"] = mo;
    state.counters["mpg123_s"] = mr;
    state.counters["process_ratio"] = mo / mr;
}

BENCHMARK(BM_Mp3Decode)
    ->ArgName("format")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(BM_Mp3DecProcess)
    ->ArgName("format")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

}  // namespace
