// Switching between flight and the management screens, the options screen and the profile save.
#pragma once

#include <cstdint>

// Runs the screen ActiveScreen names and re-applies what the screens may have changed; returns
// the next FlightState (1 quit, 2 leave the flight, else the current one).
int32_t screen_switch();
void options_screen_run();
// Completes the game minute and writes the player to its profile (ReturnScreen from
// ActiveScreen) and the settings: false when the player file could not be written (a notice
// names it), true otherwise (also with no player, or one not to be saved).
bool profile_save();
void destination_apply();
void location_sync();
// Forgets the screen seen last (tests; a new game starts as if from another screen).
void screen_switch_reset();
