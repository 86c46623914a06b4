// Helpers shared by all tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + rel
    std::string operator/(std::string_view rel) const;
private:
    std::string path_;
};

// Writes bytes to a native path, creating missing parent folders.
void write_file(const std::string& path, std::string_view content);
void write_file(const std::string& path, const std::vector<uint8_t>& content);
// Whole content of a native path; empty when it cannot be read.
std::string read_file(const std::string& path);

// The bytes of a text, as an in-memory file holds them.
inline std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// How often what occurs in text (overlapping occurrences count).
inline size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Changes the working folder for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
private:
    std::string old_;
};

// The project's source folder and the build folder the tests were built in. They are compiled
// into support.cpp alone, so that no other test file's compile command names a clone's path (the
// compiler cache then serves a clone at another path).
const std::string& source_dir();
const std::string& binary_dir();

// Runs a shell command (/bin/sh -c) while the named pipe it writes to, made here at fifo, is held
// open for reading, so that the command never waits for a reader and a command that fails before
// it opens the pipe leaves no one waiting. The command's exit status (-1 when it did not exit)
// and the bytes that came through the pipe.
struct FifoRun {
    int status = -1;
    std::string bytes;
};
FifoRun run_reading_fifo(const std::string& command, const std::string& fifo);

// Runs work in a child process as an ordinary user and gives back the text it returned, for the
// cases a file's mode decides (no read permission, a read-only file): the test command runs as the
// superuser here and in CI, whom no mode stops, so the child drops to "nobody"; run as an ordinary
// user, the child stays that user. kCannotDropPrivileges when the child could not become
// "nobody"; "threw: <what>" when work threw. What the child must reach needs its modes opened to
// others first (a TempDir is made for its owner alone).
inline constexpr const char* kCannotDropPrivileges = "cannot drop privileges";
std::string as_ordinary_user(const std::function<std::string()>& work);

// Runs the built mkdata over the project's data/ into a game folder (its output goes to
// game_dir/mkdata.out); returns the exit status of the command.
int run_mkdata(const std::string& game_dir);

}  // namespace testsupport
