#include "core/flight_state.h"

uint16_t ActiveScreen = kScreenFlight;
uint16_t ReturnScreen = kScreenFlight;
int32_t FlightState = 0;
char CommlinkLetter[2] = "";
int32_t SavedGameSlot = -1;
DynamicObject* PlayerCraft = nullptr;
