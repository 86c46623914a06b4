// The game-wide screen and flight words and the player's craft. The shell's flight loop and
// screen switching own their meaning; every folder may read them.
#pragma once

#include <cstdint>

struct DynamicObject;

extern uint16_t ActiveScreen;
extern uint16_t ReturnScreen;
extern int32_t FlightState;          // 0 go on, 1 quit the program, 2 leave the flight
extern char CommlinkLetter[2];
extern int32_t SavedGameSlot;        // -1 none
extern DynamicObject* PlayerCraft;   // the object the player controls, null when none

constexpr uint16_t kScreenFlight = 20;
constexpr uint16_t kScreenOptions = 7;
constexpr uint16_t kScreenLeaveFlight = 98;
constexpr uint16_t kScreenQuit = 99;
