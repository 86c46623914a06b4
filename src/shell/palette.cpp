/*
 * Builds a fixed table of 256 colours at compile time and keeps a writable copy that drawing
 * colours are taken from. The working copy starts as zeros, so palette_load(0) has to run before
 * palette_argb can give the game's colours. Components stay 6-bit in both tables and are widened
 * only in palette_argb.
 */
#include "shell/palette.h"

#include <cstring>

namespace {

struct PaletteTable {
    // The zeros matter: the constructor writes no colour to entries 160 to 254, which stay black,
    // and sets only the red component of entries 64 to 79.
    uint8_t e[256][3] = {};
    constexpr PaletteTable() {
        const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
        const uint8_t red[16] = {10, 13, 17, 20, 24, 27, 31, 34, 38, 41, 45, 48, 52, 56, 59, 63};
        const uint8_t orange[16][3] = {{63, 9, 0},  {63, 12, 0}, {63, 17, 0}, {63, 21, 0}, {63, 24, 0}, {63, 29, 0},
                                       {63, 33, 0}, {63, 36, 0}, {63, 41, 0}, {63, 45, 0}, {63, 48, 0}, {63, 53, 0},
                                       {63, 57, 0}, {63, 60, 0}, {61, 63, 0}, {63, 63, 0}};
        const uint8_t green[8][3] = {{0, 21, 0}, {0, 24, 0}, {1, 28, 1}, {1, 31, 1},
                                     {3, 35, 3}, {4, 38, 4}, {6, 42, 6}, {8, 46, 8}};
        const uint8_t bluegrey[8][3] = {{5, 11, 8},   {6, 10, 14},  {8, 12, 18},  {10, 15, 21},
                                        {11, 16, 25}, {13, 18, 28}, {14, 20, 32}, {16, 22, 36}};
        const uint8_t brown[16][3] = {{23, 6, 2},   {25, 8, 2},   {28, 9, 3},   {31, 11, 5},  {33, 14, 6},  {36, 16, 9},
                                      {39, 19, 11}, {41, 24, 17}, {44, 27, 18}, {47, 31, 23}, {49, 34, 27}, {52, 37, 30},
                                      {55, 41, 33}, {57, 44, 37}, {60, 48, 40}, {63, 52, 45}};
        const uint8_t greengrey[16][3] = {{7, 12, 13},  {9, 15, 13},  {11, 17, 12}, {15, 19, 14},
                                          {20, 21, 17}, {24, 23, 20}, {27, 26, 23}, {31, 29, 25},
                                          {34, 32, 28}, {38, 35, 31}, {41, 38, 33}, {45, 40, 36},
                                          {48, 43, 39}, {52, 46, 41}, {55, 48, 44}, {59, 51, 47}};
        const uint8_t violet[16][3] = {{8, 8, 11},   {11, 10, 14}, {15, 13, 18}, {18, 17, 21},
                                       {22, 20, 24}, {26, 23, 28}, {30, 26, 31}, {35, 30, 35},
                                       {38, 33, 38}, {42, 37, 41}, {45, 41, 44}, {49, 45, 47},
                                       {52, 49, 50}, {56, 53, 54}, {59, 57, 57}, {63, 62, 62}};
        // Copies one colour without a range check; the loops below keep i within 0 to 159.
        auto set = [this](int i, const uint8_t* c) {
            for (int k = 0; k < 3; ++k) e[i][k] = c[k];
        };
        for (int i = 0; i < 16; ++i) set(i, ega[i]);
        // Greys run from 0 to 47, not to 63: entry 40 is (24, 24, 24).
        for (int i = 16; i < 64; ++i) e[i][0] = e[i][1] = e[i][2] = static_cast<uint8_t>(i - 16);
        for (int i = 0; i < 16; ++i) e[64 + i][0] = red[i];
        for (int i = 0; i < 16; ++i) set(80 + i, orange[i]);
        for (int i = 0; i < 8; ++i) set(96 + i, green[i]);
        for (int i = 0; i < 8; ++i) set(104 + i, bluegrey[i]);
        for (int i = 0; i < 16; ++i) set(112 + i, brown[i]);
        for (int i = 0; i < 16; ++i) set(128 + i, greengrey[i]);
        for (int i = 0; i < 16; ++i) set(144 + i, violet[i]);
        e[255][0] = e[255][1] = e[255][2] = 63;
    }
};

// Being constexpr, the table is complete before any code runs, so other static initialisers may
// read it.
constexpr PaletteTable kGame{};

}  // namespace

// A reference to the whole array, not a pointer, so the size stays part of the type and nothing is
// copied.
const uint8_t (&GamePalette)[256][3] = kGame.e;
uint8_t WorkingPalette[256][3];

void palette_load(int keep, int) {
    if (keep == 0) std::memcpy(WorkingPalette, GamePalette, sizeof WorkingPalette);
    // Outside the condition on purpose: a kept palette may hold another colour in entry 255, which
    // becomes white here too.
    WorkingPalette[255][0] = WorkingPalette[255][1] = WorkingPalette[255][2] = 63;
}

// The index wraps to its low byte, so 256 reads entry 0 and -1 reads entry 255. With the game
// palette loaded, entry 1 (0, 0, 42) at alpha 255 gives 0xFF0000A8; full 63 becomes 252, so white
// is 0xFFFCFCFC.
uint32_t palette_argb(int index, uint32_t alpha) {
    const uint8_t* c = WorkingPalette[index & 0xFF];
    return (alpha & 0xFF) << 24 | uint32_t(c[0] * 4 & 0xFF) << 16 | uint32_t(c[1] * 4 & 0xFF) << 8 | uint32_t(c[2] * 4 & 0xFF);
}
