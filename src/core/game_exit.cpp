/*
 * Turns a failed allocation into a thrown GameExit; a null source prints as empty.
 */
#include "core/game_exit.h"

[[noreturn]] void alloc_failed(const char* source, int line) {
    throw GameExit("Memory allocation failed at " + std::string(source ? source : "") + ", line " +
                       std::to_string(line) + "\n",
                   10);
}
