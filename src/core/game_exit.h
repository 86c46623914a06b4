// A request to end the program from deep inside a subsystem.
//
// A fatal path throws GameExit (or returns one, where the caller must tidy up first) instead of
// ending the process itself. The game entry catches it, runs the orderly shutdown
// (game_shutdown), writes message to standard error and ends the process with exit_code.
// exit_code is never 0.
#pragma once

#include <exception>
#include <string>

struct GameExit : std::exception {
    GameExit() = default;
    GameExit(std::string text, int code) : message(std::move(text)), exit_code(code == 0 ? 1 : code) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;  // the full text for standard error, line feed included
    int exit_code = 1;
    bool logged = false;  // the thrower has written message to the game log already
};

// A failed allocation: "Memory allocation failed at <source>, line <line>", exit code 10
// (throws GameExit; the entry runs the orderly shutdown).
[[noreturn]] void alloc_failed(const char* source, int line);
