/*
 * Builds and updates the game's colour table. The initial palette is worked out at compile time
 * from text colours and linear ramps, and palette_load copies it in. palette_light_ramp_at later
 * rewrites entries 240 to 254 and the two packed light colours from the time of day; it leaves
 * palette_565 alone, so palette_to_565 has to run before the 5-6-5 copy shows the change.
 */
#include "core/palette.h"

#include <cstring>

#include "core/mathlib.h"

uint8_t palette[256][3];
uint16_t palette_565[256];
int32_t light_level = 0;
uint32_t light_colour_bright = 0;
uint32_t light_colour_dark = 0;

namespace {

struct Ramp {
    int first, count;
    uint8_t from[3], to[3];
};

// Colour ramps of the initial palette: each runs linearly from `from` to `to`.
constexpr Ramp kRamps[] = {
    {16, 48, {0, 0, 0}, {47, 47, 47}},        // greys, level = entry - 16
    {64, 16, {10, 0, 0}, {63, 0, 0}},         // reds
    {80, 16, {63, 9, 0}, {63, 63, 0}},        // orange to yellow
    {96, 8, {0, 21, 0}, {8, 46, 8}},          // greens
    {104, 8, {5, 11, 8}, {16, 22, 36}},       // blue-greys
    {112, 16, {23, 6, 2}, {63, 52, 45}},      // browns
    {128, 16, {7, 12, 13}, {59, 51, 47}},     // grey-greens
    {144, 16, {8, 8, 11}, {63, 62, 62}},      // violet greys
};

constexpr uint8_t kTextColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

struct InitialPalette {
    uint8_t c[256][3] = {};
    constexpr InitialPalette() {
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 3; ++k) c[i][k] = kTextColours[i][k];
        // Dividing by count - 1 makes the last entry hit the end colour exactly, so a ramp needs
        // at least two entries. Orange to yellow at i = 8 has green 9 + 54 * 8 / 15 = 37.
        for (const Ramp& r : kRamps)
            for (int i = 0; i < r.count; ++i)
                for (int k = 0; k < 3; ++k)
                    c[r.first + i][k] = static_cast<uint8_t>(r.from[k] + (r.to[k] - r.from[k]) * i / (r.count - 1));
    }
};
constexpr InitialPalette kInitial;

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void palette_to_565() {
    for (int i = 0; i < 256; ++i)
        palette_565[i] = static_cast<uint16_t>(((palette[i][0] >> 1) << 11) | ((palette[i][1] & 63) << 5) |
                                               (palette[i][2] >> 1));
}

void palette_load(int keep) {
    if (keep == 0) {
        std::memcpy(palette, kInitial.c, sizeof palette);
        palette_to_565();
    }
    palette[255][0] = palette[255][1] = palette[255][2] = 63;
}

bool palette_light_ramp_at(uint32_t thousandths) {
    const int t = static_cast<uint16_t>(thousandths);
    // The level follows the distance from midday, 500: it climbs from 10 at 240 to 60 at 290,
    // holds, and falls back to 10 between 710 and 760.
    int a = clamp(t < 500 ? t - 230 : 770 - t, 10, 60);
    if (a == light_level) return false;
    light_level = a;
    const int b = clamp(a > 16 ? a + 20 : (a - 6) * 3, 6, 63);
    int c = (3 * a) >> 2;
    if (c < 2) c = 2;
    if (a < 6) a = 6;
    // For t = 260 the level a is 30, b is 50 and c is 22, so the ramp runs from (22, 22, 30) to
    // (50, 30, 30) and light_colour_bright is 0xFFC87878.
    for (int i = 0; i < 15; ++i) {
        palette[240 + i][0] = static_cast<uint8_t>(c + muldiv_saturate(b - c, i, 14));
        palette[240 + i][1] = static_cast<uint8_t>(c + muldiv_saturate(a - c, i, 14));
        palette[240 + i][2] = static_cast<uint8_t>(a);
    }
    light_colour_bright = 0xFF000000u + (static_cast<uint32_t>(b) << 18) + (static_cast<uint32_t>(a) << 10) +
                          (static_cast<uint32_t>(a) << 2);
    light_colour_dark = 0xFF000000u + (static_cast<uint32_t>(c) << 18) + (static_cast<uint32_t>(c) << 10) +
                        (static_cast<uint32_t>(a) << 2);
    return true;
}

uint32_t palette_argb(int index, uint32_t alpha) {
    // The mask wraps the index into 0 to 255. Times 4, the top component 63 becomes 252, not 255.
    const uint8_t* c = palette[index & 0xFF];
    return (alpha & 0xFF) << 24 | uint32_t(c[0] * 4 & 0xFF) << 16 | uint32_t(c[1] * 4 & 0xFF) << 8 | uint32_t(c[2] * 4 & 0xFF);
}
