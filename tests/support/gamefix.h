// Helpers for tests of the game core: fatal paths, the game log and a resource library over a
// temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_exit.h"
#include "support/support.h"

namespace testsupport {

// Runs fn, which must end the program through GameExit, and returns the exit it asked for.
template <class F>
GameExit expect_game_exit(F&& fn) {
    try {
        fn();
    } catch (const GameExit& e) {
        return e;
    }
    ADD_FAILURE() << "no fatal error";
    return GameExit("", 1);
}

// A temporary file that serves as the game log at a level while the object lives.
class CapturedLog {
public:
    explicit CapturedLog(int level);
    ~CapturedLog();
    // Everything written so far.
    std::string text() const;
    bool has(const std::string& needle) const { return text().find(needle) != std::string::npos; }
    // What was written after offset (bytes); offset moves to the end.
    std::string text_since(long& offset) const;
    // Lines that start with prefix and hold needle.
    int count(const std::string& prefix, const std::string& needle) const;
private:
    std::FILE* file_;
};

// A game folder in a temporary folder (the working folder while the object lives) whose
// library "RESLIB1A.RES" holds the given files, mounted.
class FolderLibrary {
public:
    explicit FolderLibrary(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);
    ~FolderLibrary();
    int handle() const { return handle_; }
private:
    TempDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
    int handle_ = 0;
};

}  // namespace testsupport
