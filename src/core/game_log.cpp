/*
 * Keeps one borrowed stream and its level, which both writers consult on each call; nothing here
 * opens or closes the stream.
 */
#include "core/game_log.h"

#include <cstdarg>

namespace {
FILE* g_log = nullptr;
int g_level = 0;
}  // namespace

FILE* game_log() { return g_log; }
int game_log_level() { return g_log ? g_level : 0; }

void game_log_set(FILE* stream, int level) {
    g_log = stream;
    g_level = stream ? level : 0;
}

void game_log_printf(const char* format, ...) {
    if (!g_log) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(g_log, format, args);
    va_end(args);
}

void game_log_above(int level, const char* format, ...) {
    std::FILE* log = game_log();
    // Strictly above: at log level 2, a call with level 1 writes and one with level 2 does not.
    if (!log || game_log_level() <= level) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
}
