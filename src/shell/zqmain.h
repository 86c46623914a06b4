// Start-up and the orderly shutdown of the game, and the main game function.
#pragma once

#include <cstdint>

#include "core/options.h"  // the start-up options init reads

// The main game function; returns 0.
int game_main(int argc, char** argv);
// The screen a pass of the game loop opens after the main menu's result (0 without the menu):
// 27, the profiles screen for a new career, when the pass goes back to the profiles (no player,
// or result 2), else ReturnScreen. The saved-games choice (result 4 with ReturnScreen 26) opens
// screen 26 with or without a player.
uint16_t menu_first_screen(int menu_result, bool back_to_profiles);
// Start-up in its fixed order. Fatal failures throw GameExit (core/game_exit.h).
void init(int argc, char** argv);
// The tables of the world at shutdown: regions, object table, name table, the texture cache
// (which logs what it frees), the terrain glue's buffers and the language table.
void world_tables_free();
// The orderly shutdown; runs its work once.
void game_shutdown();
// L n: loads language n - 1 for n in 1..10 and confirms on standard error.
void language_option(int n);
