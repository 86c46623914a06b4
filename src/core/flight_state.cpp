/*
 * Holds the starting screen and flight state and classifies screen numbers. screen_known builds on
 * management_screen, so a number added to that switch is accepted by both; 7 and 20 pass only
 * screen_known.
 */
#include "core/flight_state.h"

uint16_t ActiveScreen = kScreenFlight;
uint16_t ReturnScreen = kScreenFlight;
int32_t FlightState = 0;
char CommlinkLetter[2] = "";
int32_t SavedGameSlot = -1;
DynamicObject* PlayerCraft = nullptr;

bool management_screen(uint16_t screen) {
    switch (screen) {
    case 1: case 2: case 4: case 5: case 6: case 8: case 9: case 10: case 11: case 13:
    case 17: case 18: case 19: case 25: case 26: case 27:
        return true;
    default:
        return false;
    }
}

bool screen_known(uint16_t screen) { return screen == kScreenFlight || screen == kScreenOptions || management_screen(screen); }
