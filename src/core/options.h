// The start-up options and the resource libraries the start-up opened.
#pragma once

#include <cstdint>
#include <string>

// Start-up options (letters after '-' or '/').
struct GameOptions {
    bool terrain_assist = false;               // A toggles: the hand-flown craft also pulls up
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
    int32_t language = -1;                     // L n: language n - 1 (1..10 are languages)
    bool language_given = false;               // L with a number, whatever the number
    bool list_languages = false;               // L?
    bool windowed = false;                     // w
    bool cheat = false;                        // /cheat
    int32_t debug_level = 0;                   // d n: the game log at level |n|; 0 none
    bool help = false;                         // --help
    bool version = false;                      // --version
    // The first argument that is no option: one holding a letter that names none, or one that
    // is neither an option nor the number of the option before it. Empty when all are known.
    std::string unknown;
    // An option given wrongly, as the text that says so and names the argument ("-L takes ..."):
    // L without a number ("-L", "-L ''") or with one that runs into other characters ("-L1x"),
    // or an empty argument. Empty when none.
    std::string refused;
};
extern GameOptions Options;
extern int32_t ResourcesLoaded;
extern int32_t ShutdownDone;
extern int32_t LibraryHandles[5];
extern const char* const kLibraryNames[5];

// Reads the option letters of the arguments after the first (pure: no output, no exit). Letters
// may be grouped ("-NR"); a letter that takes a number (C, F, L, X, d) reads the digits after
// it, or the next argument when that is a number ("-L 2", "-d 2"; "-L ?" too).
GameOptions options_parse(int argc, char** argv);
// The usage text (lines, each ending in a line end): every option with a few words.
const char* options_usage();
