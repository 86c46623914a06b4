// The game's side of the terrain engine: the hooks the engine calls back into the game.
#pragma once

#include <string>

// The engine's fatal exit: throws GameExit with "FATAL ERROR, PTE: <message>\n" and exit code
// 1; the game entry runs the orderly shutdown, prints the text to standard error and exits.
[[noreturn]] void pte_fatal(const std::string& message);
// The engine has opened its libraries (handles, 0 for not open); this game does nothing.
void pte_host_libraries_opened(int engine_library, int tools_library);

// Start and stop of the terrain glue: pte_init enables map objects and configures the engine
// from kvlsetup.ini (its fatal paths throw GameExit); pte_close and pte_free let go of the glue's state; the engine
// itself stops with pteShutdown (terrain/pte.h).
void pte_init();
void pte_close();
void pte_free();
