// The game palette: 256 colours with 6-bit components, its 5-6-5 copy, and the light ramp
// (entries 240-254 and two packed colours) that follows the time of day on a body's surface.
#pragma once

#include <cstdint>

extern uint8_t palette[256][3];        // red, green, blue, each 0..63
extern uint16_t palette_565[256];      // the palette as 5-6-5 colours
extern int32_t light_level;            // the last ramp level computed (10..60), 0 before any
extern uint32_t light_colour_bright;   // 0xAARRGGBB, the ramp's bright end
extern uint32_t light_colour_dark;     // 0xAARRGGBB, the ramp's dark end

// keep 0: the initial palette and its 5-6-5 copy; in every case entry 255 becomes white.
void palette_load(int keep);
// Rebuilds palette_565 from palette.
void palette_to_565();
// Entry `index` of the palette as 0xAARRGGBB with the given alpha (components times 4).
uint32_t palette_argb(int index, uint32_t alpha = 255);

// The ramp for a time of day in thousandths (0..999); true when the level changed. The ramp of
// a region and of the viewed one is regions/light_ramp.h.
bool palette_light_ramp_at(uint32_t thousandths);
