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

// The management screens the front end runs: 1, 2, 4, 5, 6 (docks), 8, 9, 10, 11, 13, 17, 18,
// 19, 25, 26, 27.
bool management_screen(uint16_t screen);
// A screen the game can show: the flight, the options screen or a management screen (what a
// player file's return screen may hold).
bool screen_known(uint16_t screen);
