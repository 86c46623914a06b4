// The start-up options and the resource libraries the start-up opened.
#pragma once

#include <cstdint>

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
