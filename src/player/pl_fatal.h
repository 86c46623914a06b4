// Fatal failures of the player module, returned as GameExit values (core/game_exit.h): the game
// entry runs the orderly shutdown, writes the message to the game log and to standard error,
// and ends the process with the status.
#pragma once

#include <string>

#include "core/game_exit.h"

// A failed allocation: "Memory allocation failed at <source>, line <line>", exit status 10.
GameExit alloc_failed_error(const char* source, int line);
// A broken invariant of the player module ("gamer != 0", "ass != 0", ...): exit status 1.
GameExit assertion_failed_error(const char* expression);
