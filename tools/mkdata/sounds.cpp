// The sound library: every WAV file the game plays, made from the tables in data/sounds/.
//
// effects.txt gives each sound effect as the sox effects that make it from nothing (tones,
// sweeps, noise bursts, engine hums); voices.txt gives each crew voice as an espeak-ng voice
// and a line of text; the crew messages of player/soundfx.ini are spoken from their own text in
// one crew voice, under the sound name each message gives. Each voice speaks all its lines in one run, with long pauses between
// them, and the recording is cut apart at those pauses (starting the speech synthesiser once
// per line would cost most of mkdata's time). The tools run in parallel in the scratch folder;
// every result becomes 22050 Hz 16-bit mono PCM in a plain WAV file of RESLIB5A.RES, the
// library the sound layer reads.
#include "mkdata.h"
#include "mkdata_tools.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "player/datatables.h"
#include "sound/sound_host.h"
#include "sound/wav.h"

namespace {

namespace fs = std::filesystem;
using namespace mkdata_tools;

constexpr plat::PcmFormat kSoundFormat{1, 22050, 16};

// One tool run: one sound effect, or every line of one voice.
struct SoundJob {
    std::vector<std::string> names;  // file names in the library, in the order they sound
    std::vector<std::string> argv;   // the tool and its arguments
    std::string out;                 // the WAV file the tool writes
    std::string err;                 // where its error output goes
    bool voice = false;              // lines parted by pauses, each trimmed of silence
};

// The pause espeak-ng makes between the lines of a voice, and the shortest silence taken as
// such a pause (pauses within a line last about a third of a second).
constexpr const char* kLineBreak = "<break time=\"1500ms\"/>";
constexpr size_t kPartingFrames = 22050 * 9 / 10;
// Samples within this level count as silence.
constexpr int kSilence = 200;
// The crew voice that speaks the message table's lines.
constexpr const char* kMessageVoice = "en+m3";

// A library file name: a bare name ending in ".wav" that the sound layer can keep whole.
void check_name(const std::string& where, const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!only_chars(name, "_-.") || lower.size() < 5 || lower.substr(lower.size() - 4) != ".wav" || name.size() > 31) {
        throw std::runtime_error(where + ": \"" + name + "\" is not a WAV file name of at most 31 characters");
    }
}

class SoundMaker {
public:
    explicit SoundMaker(Mkdata& m) : m_(m), dir_(m.scratch_dir() + "/sounds") { fs::create_directories(dir_); }

    void effects(const std::string& table) {
        const std::string sox = require_program("sox", "sound effects");
        for (const auto& [number, line] : table_lines(m_.read_text(table))) {
            const std::string where = m_.source(table) + ":" + std::to_string(number);
            std::vector<std::string> words = split_words(line);
            if (words.size() < 2) throw std::runtime_error(where + ": a file name and sox effects expected");
            SoundJob& job = new_job();
            job.names.push_back(checked_name(where, words[0]));
            job.argv = {sox, "-q", "-n", "-r", "22050", "-b", "16", "-c", "1", job.out};
            for (size_t i = 1; i < words.size(); ++i) {
                // Effects only: nothing that could name a file or an option of sox itself
                // (a leading '-' only for a negative number).
                const std::string& w = words[i];
                if (!only_chars(w, ".+-:%") || (w[0] == '-' && (w.size() < 2 || !std::isdigit(static_cast<unsigned char>(w[1]))))) {
                    throw std::runtime_error(where + ": \"" + w + "\" is not a sox effect argument");
                }
                job.argv.push_back(w);
            }
        }
    }

    void voices(const std::string& table) {
        require_program("espeak-ng", "crew voices");
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> sets;  // set -> (code, voice)
        for (const auto& [number, line] : table_lines(m_.read_text(table))) {
            const std::string where = m_.source(table) + ":" + std::to_string(number);
            if (line[0] == '@') {
                std::vector<std::string> words = split_words(line.substr(1));
                if (words.size() < 2) throw std::runtime_error(where + ": a set name and its speakers expected");
                auto& speakers = sets[words[0]];
                speakers.clear();
                for (size_t i = 1; i < words.size(); ++i) {
                    size_t eq = words[i].find('=');
                    if (eq == std::string::npos) throw std::runtime_error(where + ": CODE=VOICE expected");
                    speakers.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
                }
                continue;
            }
            size_t quote = line.find('"');
            size_t end = line.rfind('"');
            if (quote == std::string::npos || end == quote) throw std::runtime_error(where + ": a line in double quotes expected");
            std::vector<std::string> words = split_words(line.substr(0, quote));
            if (words.size() != 2) throw std::runtime_error(where + ": a file name and a voice before the line expected");
            const std::string text = line.substr(quote + 1, end - quote - 1);
            const std::string& voice = words[1];
            if (voice.size() > 2 && voice.front() == '{' && voice.back() == '}') {
                auto set = sets.find(voice.substr(1, voice.size() - 2));
                size_t at = words[0].find(voice);
                if (set == sets.end() || at == std::string::npos) {
                    throw std::runtime_error(where + ": " + voice + " is not a set named in the file name");
                }
                for (const auto& [code, speaker] : set->second) {
                    std::string name = words[0];
                    name.replace(at, voice.size(), code);
                    line_for(where, name, speaker, text);
                }
            } else {
                line_for(where, words[0], voice, text);
            }
        }
    }

    // Every voice's lines, a few per run, so that the runs share the processors evenly.
    void voice_jobs() {
        const std::string espeak = require_program("espeak-ng", "crew voices");
        constexpr size_t kLinesPerRun = 6;
        for (const auto& [voice, lines] : lines_) {
            for (size_t first = 0; first < lines.size(); first += kLinesPerRun) {
                SoundJob& job = new_job();
                job.voice = true;
                // SSML text read from a file, so that nothing in it can act as an option.
                std::string ssml = "<speak>";
                for (size_t i = first; i < std::min(lines.size(), first + kLinesPerRun); ++i) {
                    job.names.push_back(lines[i].first);
                    ssml += xml_escape(lines[i].second) + kLineBreak;
                }
                ssml += "</speak>\n";
                const std::string text_file = job.out + ".txt";
                write_whole(text_file, ssml);
                job.argv = {espeak, "-m", "-v", voice, "-s", "170", "-w", job.out, "-f", text_file};
            }
        }
    }

    // Every sound the message table names, spoken from the message's text (its format codes left
    // out), unless voices.txt has made it already.
    void messages(const std::string& table) {
        MessageTable parsed;
        std::string error;
        if (!soundfx_ini_parse(m_.read_text(table), parsed, &error)) throw std::runtime_error(m_.source(table) + ": " + error);
        for (const MessageEntry& e : parsed) {
            if (e.Sound().empty()) continue;
            const std::string name = e.Sound() + ".WAV";
            std::string key = name;
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            if (names_.count(key)) continue;
            std::string text;
            for (size_t i = 0; i < e.Text().size(); ++i) {
                if (e.Text()[i] == '%') {
                    ++i;  // the code's letter
                    continue;
                }
                text += static_cast<char>(std::tolower(static_cast<unsigned char>(e.Text()[i])));
            }
            line_for(m_.source(table) + ": " + name, name, kMessageVoice, text);
        }
    }

    // Runs every tool, a few at a time, and adds the sounds to the library.
    void finish() {
        voice_jobs();
        run_all();
        for (const SoundJob& job : jobs_) {
            const std::string what = job.voice ? "the lines of " + job.argv[3] : job.names[0];
            std::vector<uint8_t> file = read_whole(job.out);
            WavImage wav;
            std::string error;
            if (!wav_parse(file.data(), file.size(), wav, &error)) {
                throw std::runtime_error(what + ": the tool's output is not a sound: " + error);
            }
            if (wav.format.channels != kSoundFormat.channels || wav.format.rate != kSoundFormat.rate ||
                wav.format.bits != kSoundFormat.bits) {
                throw std::runtime_error(what + ": the tool did not write 22050 Hz 16-bit mono");
            }
            std::vector<int16_t> samples(wav.data_size / 2);
            for (size_t i = 0; i < samples.size(); ++i) {
                const uint8_t* p = file.data() + wav.data_offset + 2 * i;
                samples[i] = static_cast<int16_t>(p[0] | (p[1] << 8));
            }
            std::vector<std::vector<int16_t>> parts;
            if (job.voice) {
                parts = split_lines(samples);
                if (parts.size() != job.names.size()) {
                    throw std::runtime_error(what + ": " + std::to_string(job.names.size()) + " lines were spoken but " +
                                             std::to_string(parts.size()) + " were heard");
                }
            } else {
                parts.push_back(std::move(samples));
            }
            for (size_t i = 0; i < parts.size(); ++i) {
                const auto& part = parts[i];
                if (std::none_of(part.begin(), part.end(), [](int16_t v) { return v > kSilence || v < -kSilence; })) {
                    throw std::runtime_error(job.names[i] + ": the tool made a silent sound");
                }
                std::vector<uint8_t> pcm(part.size() * 2);
                for (size_t k = 0; k < part.size(); ++k) {
                    pcm[2 * k] = static_cast<uint8_t>(part[k] & 0xff);
                    pcm[2 * k + 1] = static_cast<uint8_t>((part[k] >> 8) & 0xff);
                }
                // Stored: sampled sound hardly shrinks, and storing keeps mkdata quick.
                m_.add(kSoundLibraryName, job.names[i], wav_write(kSoundFormat, pcm), false);
            }
        }
    }

private:
    // The name, checked and not made before.
    std::string checked_name(const std::string& where, const std::string& name) {
        check_name(where, name);
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!names_.insert(key).second) throw std::runtime_error(where + ": " + name + " is made twice");
        return name;
    }

    SoundJob& new_job() {
        SoundJob job;
        const std::string base = dir_ + "/" + std::to_string(jobs_.size());
        job.out = base + ".wav";
        job.err = base + ".err";
        jobs_.push_back(std::move(job));
        return jobs_.back();
    }

    void line_for(const std::string& where, const std::string& name, const std::string& voice, const std::string& text) {
        if (!only_chars(voice, "+-_")) throw std::runtime_error(where + ": \"" + voice + "\" is not an espeak-ng voice");
        if (text.find_first_not_of(" \t") == std::string::npos) throw std::runtime_error(where + ": the line is empty");
        lines_[voice].emplace_back(checked_name(where, name), text);
    }

    static std::string xml_escape(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else out += c;
        }
        return out;
    }

    // The spoken lines of a recording: the sound between silences of kPartingFrames or more,
    // each keeping 20 ms of quiet at either end.
    static std::vector<std::vector<int16_t>> split_lines(const std::vector<int16_t>& s) {
        constexpr size_t kMargin = 441;
        std::vector<std::vector<int16_t>> parts;
        auto quiet = [&](size_t i) { return s[i] <= kSilence && s[i] >= -kSilence; };
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && quiet(i)) ++i;
            if (i == s.size()) break;
            const size_t begin = i;
            size_t end = i;  // one past the last loud sample so far
            while (i < s.size()) {
                if (!quiet(i)) {
                    end = ++i;
                    continue;
                }
                size_t q = i;
                while (q < s.size() && quiet(q)) ++q;
                if (q - i >= kPartingFrames || q == s.size()) {
                    i = q;
                    break;
                }
                i = q;
            }
            const size_t from = begin > kMargin ? begin - kMargin : 0;
            const size_t to = std::min(s.size(), end + kMargin);
            parts.emplace_back(s.begin() + static_cast<ptrdiff_t>(from), s.begin() + static_cast<ptrdiff_t>(to));
        }
        return parts;
    }

    void run_all() {
        std::vector<mkdata_tools::ToolRun> runs;
        for (const SoundJob& job : jobs_) {
            runs.push_back({job.argv, job.err, job.voice ? "the lines of " + job.argv[3] : job.names[0]});
        }
        mkdata_tools::run_tools(runs);
    }

    Mkdata& m_;
    std::string dir_;
    std::vector<SoundJob> jobs_;
    std::set<std::string> names_;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> lines_;  // voice -> (name, text)
};

void make_sounds(Mkdata& m) {
    SoundMaker maker(m);
    maker.effects("sounds/effects.txt");
    maker.voices("sounds/voices.txt");
    maker.messages("player/soundfx.ini");
    maker.finish();
}

}  // namespace

MKDATA_STEP(500, "sounds", make_sounds);
