// The game's 256-colour palette: the fixed game palette built into the program and the working
// palette that the flight view and the 2D layer draw with. Components are 6-bit (0..63); a
// drawn colour is each component times 4.
#pragma once

#include <cstdint>

// The fixed palette (red, green, blue per entry).
extern const uint8_t (&GamePalette)[256][3];
// The palette in use; palette_load copies the game palette into it.
extern uint8_t WorkingPalette[256][3];

// keep 0: copies the game palette into the working palette. In every case entry 255 becomes
// white (63, 63, 63). The second argument is not used.
void palette_load(int keep, int unused);
// Entry `index` of the working palette as 0xAARRGGBB with the given alpha (components x 4).
uint32_t palette_argb(int index, uint32_t alpha = 255);
