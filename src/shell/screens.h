// Switching between flight and the management screens, the options screen and the profile save.
#pragma once

#include <cstdint>

// Runs the screen ActiveScreen names and re-applies what the screens may have changed; returns
// the next FlightState (1 quit, 2 leave the flight, else the current one).
int32_t screen_switch();
void options_screen_run();
void profile_save();
void destination_apply();
void location_sync();
// Forgets the screen seen last (tests; a new game starts as if from another screen).
void screen_switch_reset();
