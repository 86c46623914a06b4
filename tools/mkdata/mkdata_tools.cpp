/*
 * Reads and writes whole files, splits text tables into numbered lines and checked numbers, and
 * runs outside programs side by side. Failures are reported by throwing std::runtime_error with a
 * message that names the file, line or tool concerned. A step usually gets a program's full path
 * from require_program, builds its ToolRun entries with it and hands them to run_tools, which
 * starts each through spawn and collects the exits. The two hash functions at the end depend on
 * their arguments alone and share no state with the rest.
 */
#include "mkdata_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/text_lines.h"

// POSIX leaves this declaration to the program; spawn passes it on so that the tools inherit
// mkdata's environment.
extern char** environ;

namespace mkdata_tools {

std::vector<uint8_t> read_whole(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    switch (plat::read_plain_file(path, kSourceFileLimit, bytes, &why)) {
    case plat::FileRead::ok: return bytes;
    case plat::FileRead::folder: throw std::runtime_error(path + ": a folder, where a file is expected");
    // A device or a pipe could be read for ever, a huge file fill the memory.
    case plat::FileRead::not_plain:
        throw std::runtime_error(path + ": not a plain file (a device, a pipe or a socket), where a file is expected");
    case plat::FileRead::too_large: throw std::runtime_error(path + ": " + why);
    default: throw std::runtime_error("cannot read " + path + ": " + why);
    }
}

// Each failing path leaves its reason in `why` and falls through to the one throw at the end; only
// a successful commit returns early.
void write_whole(const std::string& path, std::string_view bytes) {
    plat::FileReplace out;
    std::string why;
    if (out.open(path, &why)) {
        // A full disk shows at a write, or at the flush, the fsync or the close the commit makes.
        if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out.file()) == bytes.size()) {
            if (out.commit(&why)) return;
        } else {
            // errno is read straight after the short write, before another call can change it.
            why = std::string("it could not be written whole (") + std::strerror(errno) + ")";
        }
    }
    throw std::runtime_error("cannot write " + path + ": " + why);
}

namespace {

// The full path of a program found in PATH; empty when none.
std::string find_program(const std::string& name) {
    // The first match in PATH order wins. An unset PATH is treated as empty and finds nothing, and
    // empty entries are skipped, so the current folder is not searched through them.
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

// Starts one tool without waiting for it; the caller must reap the returned pid. posix_spawn does
// not search PATH, which is why argv[0] has to be a full path.
pid_t spawn(const ToolRun& run) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as its input a tool cannot wait for the keyboard. Its normal output is
    // dropped, and its error output replaces the content of run.err, which run_tools reads back
    // after a failure.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // These pointers borrow the strings of `run`, which stay alive through the call; the list must
    // end with a null pointer.
    for (const auto& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + run.argv[0]);
    return pid;
}

}  // namespace

std::string require_program(const std::string& name, const char* purpose) {
    std::string p = find_program(name);
    if (p.empty()) {
        throw std::runtime_error(name + " is not installed; it makes the " + purpose +
                                 " (scripts/setup.sh installs it)");
    }
    return p;
}

std::vector<std::pair<int, std::string>> table_lines(const std::string& text) {
    std::vector<std::pair<int, std::string>> out;
    int number = 0;
    // The number counts skipped lines too, so messages match what an editor shows: a blank line, a
    // comment and then "  a b" give one entry, 3 with "a b". Only a '#' that starts the line makes
    // a comment; a later one stays in the text.
    for (const std::string_view line : plat::text_lines(text)) {
        ++number;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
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

float word_number(std::istream& words, const std::string& where, const std::string& what, int field, const char* name,
                  int count) {
    std::string word;
    if (!(words >> word)) throw std::runtime_error(where + ": " + what + " needs " + std::to_string(count) + " fields");
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    // Refuses a word with no number at its start, one with something left over ("12x"), and nan or
    // infinity, which is also what strtof returns for a value too large for a float.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) {
        // A line short of a field puts the next field's word here: the count is what is wrong.
        int given = field;
        // Counts the bad word as field number `field` and adds the words after it. For "node wing
        // hull 1 packed", y is field 4 and meets "packed": given is 4, below the 5 needed, so the
        // message speaks of the count and not of a bad y.
        for (std::string rest; words >> rest;) ++given;
        if (given < count)
            throw std::runtime_error(where + ": " + what + " needs " + std::to_string(count) + " fields; it has " +
                                     std::to_string(given));
        throw std::runtime_error(where + ": " + what + " field " + std::to_string(field) + " (" + name + ") '" + word +
                                 "' is not a number");
    }
    return value;
}

bool only_chars(const std::string& s, const char* extra) {
    // The characters are taken as unsigned char because isalnum is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](unsigned char c) {
        return std::isalnum(c) || std::strchr(extra, c) != nullptr;
    });
}

void run_tools(const std::vector<ToolRun>& runs) {
    // sysconf gives -1 when it cannot tell, so the result is held between 1 and 16; at least one
    // slot is needed for the loop to advance.
    const size_t limit = std::max(1L, std::min(16L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    // Maps each live child to its entry in `runs`; the pointers hold because that vector is not
    // changed here.
    std::map<pid_t, const ToolRun*> running;
    size_t next = 0;
    while (next < runs.size() || !running.empty()) {
        // Fills every free slot first, then blocks until one child ends, so a long run does not
        // hold up the starts in the other slots.
        while (next < runs.size() && running.size() < limit) {
            const ToolRun& run = runs[next++];
            running[spawn(run)] = &run;
        }
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) throw std::runtime_error("waiting for the sound tools failed");
        auto it = running.find(pid);
        // waitpid(-1) reaps any child of the process; one that was not started here is passed
        // over.
        if (it == running.end()) continue;
        const ToolRun& run = *it->second;
        running.erase(it);
        // A tool ended by a signal counts as failed, just as a nonzero exit status does.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::ifstream err(run.err);
            std::string why((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
            // The failed run has already left the map, so this waits only for the others; no tool
            // is still writing when the exception reaches the caller. Their own results are not
            // looked at.
            for (auto& [p, r] : running) ::waitpid(p, nullptr, 0);
            throw std::runtime_error(run.what + ": " + std::filesystem::path(run.argv[0]).filename().string() +
                                     " failed" + (why.empty() ? std::string() : ": " + why));
        }
    }
}

// Unsigned arithmetic wraps, which gives the same result on every machine. The constant added to y
// keeps row 0 from multiplying to zero, and the shifts carry high bits down into the low ones.
uint32_t mix(uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 13;
    return h;
}

// The 32-bit FNV-1a hash over the bytes of the name; case matters, so "Rock" and "rock" give
// different salts.
uint32_t name_salt(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace mkdata_tools
