// The sound library: every WAV file the game plays, made from the tables in data/sounds/.
//
// effects.txt gives each sound effect as the sox effects that make it from nothing (tones,
// sweeps, noise bursts, engine hums); voices.txt gives each crew voice as an espeak-ng voice
// and a line of text. Each voice speaks all its lines in one run, with long pauses between
// them, and the recording is cut apart at those pauses (starting the speech synthesiser once
// per line would cost most of mkdata's time). The tools run in parallel in the scratch folder;
// every result becomes 22050 Hz 16-bit mono PCM in a plain WAV file of RESLIB5A.RES, the
// library the sound layer reads.
#include "mkdata.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "sound/sound_host.h"
#include "sound/wav.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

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

std::vector<uint8_t> read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + path);
    return bytes;
}

// The full path of a program found in PATH; empty when none.
std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string require_program(const std::string& name, const char* purpose) {
    std::string p = find_program(name);
    if (p.empty()) {
        throw std::runtime_error(name + " is not installed; it makes the " + purpose +
                                 " (scripts/setup.sh installs it)");
    }
    return p;
}

// The table's lines without comments and blank lines, each with its line number.
std::vector<std::pair<int, std::string>> table_lines(const std::string& text) {
    std::vector<std::pair<int, std::string>> out;
    std::stringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        out.emplace_back(number, line.substr(first));
    }
    return out;
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::stringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

bool only_chars(const std::string& s, const char* extra) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](unsigned char c) {
        return std::isalnum(c) || std::strchr(extra, c) != nullptr;
    });
}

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
        for (const auto& [number, line] : table_lines(m_.read_source(table))) {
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
        const std::string espeak = require_program("espeak-ng", "crew voices");
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> sets;  // set -> (code, voice)
        for (const auto& [number, line] : table_lines(m_.read_source(table))) {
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
        // A few lines per run, so that the runs share the processors evenly.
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
                std::ofstream(text_file, std::ios::binary) << ssml;
                job.argv = {espeak, "-m", "-v", voice, "-s", "170", "-w", job.out, "-f", text_file};
            }
        }
    }

    // Runs every tool, a few at a time, and adds the sounds to the library.
    void finish() {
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

    // Starts the tools with at most as many running at once as there are processors.
    void run_all() {
        const size_t limit = std::max(1L, std::min(16L, ::sysconf(_SC_NPROCESSORS_ONLN)));
        std::map<pid_t, const SoundJob*> running;
        size_t next = 0;
        while (next < jobs_.size() || !running.empty()) {
            while (next < jobs_.size() && running.size() < limit) {
                const SoundJob& job = jobs_[next++];
                running[spawn(job)] = &job;
            }
            int status = 0;
            pid_t pid = ::waitpid(-1, &status, 0);
            if (pid < 0) throw std::runtime_error("waiting for the sound tools failed");
            auto it = running.find(pid);
            if (it == running.end()) continue;
            const SoundJob& job = *it->second;
            running.erase(it);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                const std::string what = job.voice ? "the lines of " + job.argv[3] : job.names[0];
                std::ifstream err(job.err);
                std::string why((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
                for (auto& [p, j] : running) ::waitpid(p, nullptr, 0);
                throw std::runtime_error(what + ": " + fs::path(job.argv[0]).filename().string() + " failed" +
                                         (why.empty() ? std::string() : ": " + why));
            }
        }
    }

    pid_t spawn(const SoundJob& job) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, job.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (const auto& a : job.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start " + job.argv[0]);
        return pid;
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
    maker.finish();
}

}  // namespace

MKDATA_STEP(500, "sounds", make_sounds);
