// Start-up and the orderly shutdown of the game, and the main game function.
#pragma once

#include <cstdint>

// Start-up options (letters after '-' or '/').
struct GameOptions {
    float return_to_space_altitude = 3352.8f;  // C: feet given, metres kept
    int32_t fog_mode = 0;                      // F
    bool invulnerable = false;                 // I (only with the game log)
    bool jink = true;                          // J toggles
    bool skip_intro = false;                   // N
    bool quiet_world = false;                  // Q (only with the game log)
    bool skip_menu = false;                    // R: skip the main menu on the first pass
    int32_t sound_mode = 1;                    // X
    bool invert_pitch = false;                 // Y
    bool interactive = true;                   // s clears it
    int32_t language = -1;                     // L n: language n - 1; -1 none
    bool list_languages = false;               // L?
};
extern GameOptions Options;
extern int32_t ResourcesLoaded;
extern int32_t ShutdownDone;
extern int32_t LibraryHandles[5];
extern const char* const kLibraryNames[5];

// Reads the option letters of the arguments after the first (pure: no output, no exit).
GameOptions options_parse(int argc, char** argv);

// The main game function; returns 0.
int game_main(int argc, char** argv);
// Start-up in its fixed order. Fatal failures throw GameExit (shell/game_exit.h).
void init(int argc, char** argv);
// The tables of the world at shutdown: regions, object table, name table, the texture cache
// (which logs what it frees), the terrain glue's buffers and the language table.
void world_tables_free();
// The orderly shutdown; runs its work once.
void game_shutdown();
// A failed allocation: orderly shutdown, message, exit code 10 (throws GameExit).
[[noreturn]] void alloc_failed(const char* source, int line);
// L n: loads language n - 1 for n in 1..10 and confirms on standard error.
void language_option(int n);
