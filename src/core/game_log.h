// The game log (kvldebug.log): open only when the game was started with -d, whose number is the
// log level. Lines are written only while it is open. The entry opens the file; tests hand in
// any stream.
#pragma once

#include <cstdio>

// The open log, or null.
FILE* game_log();
// The level given with -d; 0 while the log is closed.
int game_log_level();
// Makes stream the game log at a level (null closes nothing: it only forgets the log).
void game_log_set(FILE* stream, int level);
// Writes a line to the log when it is open. Texts from data files go in as %s arguments only.
void game_log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes to the log only when the log level is above `level` (the format is our own, never a
// language text).
void game_log_above(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
