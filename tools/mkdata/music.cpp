// The game's music: the tunes of data/music/tunes.txt, each bar played with sox's plucked
// strings (every note a channel of its own, delayed to its step and mixed down), the bars laid
// over one another in order with their ringing tails, and the tune encoded by lame at a constant
// bit rate without tags into soundfx/music/, where the game's music player finds its files.
#include "mkdata.h"
#include "mkdata_tools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "sound/wav.h"

namespace {

using namespace mkdata_tools;

constexpr uint32_t kRate = 22050;
constexpr plat::PcmFormat kMusicFormat{1, kRate, 16};
// How long a bar rings on after its last step, seconds.
constexpr double kTail = 1.5;
constexpr int kMaxNotesPerBar = 48;
constexpr double kMaxTuneSeconds = 60.0;

struct Bar {
    std::string where;
    std::vector<std::pair<int, int>> notes;  // (step, semitones from A4)
    int steps = 0;
    std::string wav;  // sox's output
};

struct Tune {
    std::string name;
    double step = 0;  // seconds
    std::vector<Bar> bars;
};

// Semitones from A4 of a note such as "C4", "F#3", "Bb2".
int note_semitones(const std::string& where, const std::string& note) {
    static const int kPitch[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    auto bad = [&]() { return std::runtime_error(where + ": \"" + note + "\" is not a note such as C4, F#3 or Bb2"); };
    if (note.size() < 2 || note.size() > 3 || note[0] < 'A' || note[0] > 'G') throw bad();
    int pc = kPitch[note[0] - 'A'];
    size_t i = 1;
    if (note[i] == '#' || note[i] == 'b') pc += note[i++] == '#' ? 1 : -1;
    if (i + 1 != note.size() || note[i] < '1' || note[i] > '7') throw bad();
    const int midi = 12 * (note[i] - '0' + 1) + pc;
    return midi - 69;
}

std::vector<Tune> read_tunes(Mkdata& m, const std::string& table) {
    std::vector<Tune> tunes;
    for (const auto& [number, line] : table_lines(m.read_text(table))) {
        const std::string where = m.source(table) + ":" + std::to_string(number);
        std::vector<std::string> words = split_words(line);
        if (words[0] == "tune") {
            if (words.size() != 3) throw std::runtime_error(where + ": tune NAME SECONDS-PER-STEP expected");
            const std::string& name = words[1];
            if (!only_chars(name, "_.") || name.size() < 5 || name.substr(name.size() - 4) != ".mp3" ||
                std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); })) {
                throw std::runtime_error(where + ": \"" + name + "\" is not a lower-case .mp3 file name");
            }
            for (const Tune& t : tunes) {
                if (t.name == name) throw std::runtime_error(where + ": " + name + " is made twice");
            }
            double step = 0;
            try {
                step = std::stod(words[2]);
            } catch (const std::exception&) {
            }
            if (!(step >= 0.05 && step <= 2.0)) throw std::runtime_error(where + ": a step of 0.05 to 2 seconds expected");
            tunes.push_back({name, step, {}});
            continue;
        }
        if (tunes.empty()) throw std::runtime_error(where + ": a bar before the first tune line");
        Bar bar;
        bar.where = where;
        for (const std::string& w : words) {
            if (w != ".") {
                size_t from = 0;
                while (from <= w.size()) {
                    size_t plus = w.find('+', from);
                    if (plus == std::string::npos) plus = w.size();
                    bar.notes.emplace_back(bar.steps, note_semitones(where, w.substr(from, plus - from)));
                    from = plus + 1;
                }
            }
            ++bar.steps;
        }
        if (bar.notes.empty() || bar.notes.size() > kMaxNotesPerBar) {
            throw std::runtime_error(where + ": a bar holds 1 to " + std::to_string(kMaxNotesPerBar) + " notes");
        }
        tunes.back().bars.push_back(std::move(bar));
    }
    for (const Tune& t : tunes) {
        int steps = 0;
        for (const Bar& b : t.bars) steps += b.steps;
        if (t.bars.empty()) throw std::runtime_error(m.source(table) + ": " + t.name + " has no bars");
        if (steps * t.step > kMaxTuneSeconds) throw std::runtime_error(m.source(table) + ": " + t.name + " is too long");
    }
    return tunes;
}

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", s);
    return buf;
}

std::vector<int16_t> wav_samples(const std::string& path, const std::string& what) {
    std::vector<uint8_t> file = read_whole(path);
    WavImage wav;
    std::string error;
    if (!wav_parse(file.data(), file.size(), wav, &error)) throw std::runtime_error(what + ": sox wrote no sound: " + error);
    if (wav.format.channels != 1 || wav.format.rate != kRate || wav.format.bits != 16) {
        throw std::runtime_error(what + ": sox did not write 22050 Hz 16-bit mono");
    }
    std::vector<int16_t> s(wav.data_size / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        const uint8_t* p = file.data() + wav.data_offset + 2 * i;
        s[i] = static_cast<int16_t>(p[0] | (p[1] << 8));
    }
    return s;
}

void make_music(Mkdata& m) {
    const std::string sox = require_program("sox", "music");
    const std::string lame = require_program("lame", "music");
    const std::string dir = m.scratch_dir() + "/music";
    std::filesystem::create_directories(dir);
    std::vector<Tune> tunes = read_tunes(m, "music/tunes.txt");

    // Every bar of every tune in one go: sox plucks at 44.1 kHz only, so it resamples.
    std::vector<ToolRun> runs;
    for (size_t t = 0; t < tunes.size(); ++t) {
        for (size_t b = 0; b < tunes[t].bars.size(); ++b) {
            Bar& bar = tunes[t].bars[b];
            const std::string base = dir + "/" + std::to_string(t) + "_" + std::to_string(b);
            bar.wav = base + ".wav";
            const double length = bar.steps * tunes[t].step + kTail;
            std::vector<std::string> argv = {sox, "-q", "-r", "44100", "-c", std::to_string(bar.notes.size()), "-n",
                                             "-r", std::to_string(kRate), "-c", "1", "-b", "16", bar.wav,
                                             "synth", seconds_text(length)};
            for (const auto& [step, semis] : bar.notes) {
                argv.push_back("pluck");
                argv.push_back("%" + std::to_string(semis));
            }
            argv.push_back("delay");
            for (const auto& [step, semis] : bar.notes) argv.push_back(seconds_text(step * tunes[t].step));
            for (const char* a : {"remix", "-", "vol", "0.22", "fade", "0", "", "0.4", "rate"}) argv.push_back(a);
            argv[argv.size() - 3] = seconds_text(length);
            argv.push_back(std::to_string(kRate));
            runs.push_back({argv, base + ".err", tunes[t].name + " (" + bar.where + ")"});
        }
    }
    run_tools(runs);

    // The bars laid over one another, and lame at 32 kbit/s, mono.
    runs.clear();
    for (size_t t = 0; t < tunes.size(); ++t) {
        const Tune& tune = tunes[t];
        std::vector<float> mix;
        double at = 0;
        for (const Bar& bar : tune.bars) {
            std::vector<int16_t> s = wav_samples(bar.wav, tune.name + " (" + bar.where + ")");
            const size_t start = static_cast<size_t>(at * kRate + 0.5);
            if (mix.size() < start + s.size()) mix.resize(start + s.size(), 0.0f);
            for (size_t i = 0; i < s.size(); ++i) mix[start + i] += s[i];
            at += bar.steps * tune.step;
        }
        // Every tune as loud as the others: its peak at about -2 dB.
        float peak = 1.0f;
        for (float v : mix) peak = std::max(peak, std::abs(v));
        const float gain = 26000.0f / peak;
        std::vector<uint8_t> pcm(mix.size() * 2);
        for (size_t i = 0; i < mix.size(); ++i) {
            const auto v = static_cast<int16_t>(std::clamp(mix[i] * gain, -32767.0f, 32767.0f));
            pcm[2 * i] = static_cast<uint8_t>(v & 0xff);
            pcm[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
        }
        const std::string wav = dir + "/" + tune.name + ".wav";
        std::vector<uint8_t> image = wav_write(kMusicFormat, pcm);
        write_whole(wav, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        // -t: no information frame; no tag options: no ID3 tags.
        runs.push_back({{lame, "--quiet", "-t", "--noreplaygain", "--cbr", "-b", "32", "-m", "m", wav, dir + "/" + tune.name},
                        dir + "/" + tune.name + ".err",
                        tune.name});
    }
    run_tools(runs);

    for (const Tune& tune : tunes) {
        std::vector<uint8_t> mp3 = read_whole(dir + "/" + tune.name);
        // The music player's decoder wants a frame header at the very start.
        if (mp3.size() < 4 || mp3[0] != 0xFF || (mp3[1] & 0xE0) != 0xE0) {
            throw std::runtime_error(tune.name + ": lame did not write MPEG audio frames from the first byte");
        }
        m.write_loose("soundfx/music/" + tune.name, std::string(mp3.begin(), mp3.end()));
    }
}

}  // namespace

MKDATA_STEP(510, "music", make_music);
