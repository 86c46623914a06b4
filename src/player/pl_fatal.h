// Fatal failures of the player module. Each is returned as a value that carries the message and
// the exit status; the game entry runs the orderly shutdown, writes the message to the game log
// and to standard error, and ends the process with the status.
#pragma once

#include <string>

struct FatalError {
    std::string message;  // ends with a line feed
    int exit_code = 0;
};

// A failed allocation: "Memory allocation failed at <source>, line <line>", exit status 10.
FatalError alloc_failed_error(const char* source, int line);
// A broken invariant of the player module ("gamer != 0", "ass != 0", ...): exit status 1.
FatalError assertion_failed_error(const char* expression);
