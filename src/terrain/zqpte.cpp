/*
 * Turns engine errors into a GameExit and ignores library-open notices.
 */
#include "terrain/zqpte.h"

#include "core/game_exit.h"

void pte_fatal(const std::string& message) { throw GameExit("FATAL ERROR, PTE: " + message + "\n", 1); }

void pte_host_libraries_opened(int, int) {}
