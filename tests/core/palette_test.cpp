// The game palette and the light ramp by time of day.
#include <gtest/gtest.h>

#include <array>

#include "core/palette.h"

namespace {

// Widens one palette entry to ints, so a whole colour compares in one check and a failure prints
// numbers.
std::array<int, 3> entry(int i) { return {palette[i][0], palette[i][1], palette[i][2]}; }

// The checks sample the ends of the colour runs: grey goes from 0 at entry 16 to 47 at entry 63,
// and red from 10 at entry 64 to 63 at entry 79.
TEST(Palette, LoadGivesTheInitialColoursAndAWhiteLastEntry) {
    palette_load(0);
    EXPECT_EQ(entry(0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(entry(6), (std::array<int, 3>{42, 21, 0}));
    EXPECT_EQ(entry(15), (std::array<int, 3>{63, 63, 63}));
    EXPECT_EQ(entry(16), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(entry(40), (std::array<int, 3>{24, 24, 24}));  // grey level = entry - 16
    EXPECT_EQ(entry(63), (std::array<int, 3>{47, 47, 47}));
    EXPECT_EQ(entry(64), (std::array<int, 3>{10, 0, 0}));
    EXPECT_EQ(entry(79), (std::array<int, 3>{63, 0, 0}));
    EXPECT_EQ(entry(80), (std::array<int, 3>{63, 9, 0}));
    EXPECT_EQ(entry(95), (std::array<int, 3>{63, 63, 0}));
    EXPECT_EQ(entry(159), (std::array<int, 3>{63, 62, 62}));
    EXPECT_EQ(entry(200), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(entry(255), (std::array<int, 3>{63, 63, 63}));
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_LE(palette[i][k], 63) << "entry " << i;
}

// An argument of 1 keeps the edited red of entry 3 yet still resets entry 255 to white; the
// closing load with 0 shows that the edit really can be undone.
TEST(Palette, KeepLeavesTheColoursButWhitensTheLastEntry) {
    palette_load(0);
    palette[3][0] = 7;
    palette[255][1] = 0;
    palette_load(1);
    EXPECT_EQ(palette[3][0], 7);
    EXPECT_EQ(entry(255), (std::array<int, 3>{63, 63, 63}));
    palette_load(0);
    EXPECT_EQ(palette[3][0], 0);
}

TEST(Palette, To565PacksTheTopBitsOfEachComponent) {
    palette_load(0);
    palette[1][0] = 63, palette[1][1] = 0, palette[1][2] = 0;
    palette[2][0] = 0, palette[2][1] = 63, palette[2][2] = 0;
    palette[3][0] = 0, palette[3][1] = 0, palette[3][2] = 63;
    palette[4][0] = 21, palette[4][1] = 42, palette[4][2] = 1;
    palette_to_565();
    EXPECT_EQ(palette_565[1], 0xF800);
    EXPECT_EQ(palette_565[2], 0x07E0);
    EXPECT_EQ(palette_565[3], 0x001F);
    // Red and blue lose their lowest bit while green keeps all six: 21 becomes 10, 42 stays 42,
    // and blue 1 becomes 0.
    EXPECT_EQ(palette_565[4], (10 << 11) | (42 << 5) | 0);
    EXPECT_EQ(palette_565[255], 0xFFFF);
}

struct RampCase {
    uint32_t t;
    int level;
    std::array<int, 3> dark, bright;
};

class LightRampAt : public ::testing::TestWithParam<RampCase> {};

TEST_P(LightRampAt, GivesTheRampForTheTimeOfDay) {
    const RampCase& c = GetParam();
    palette_load(0);
    // No case expects level 0, so a level left over from the case before, such as the 10 both
    // night cases share, cannot satisfy the check.
    light_level = 0;
    EXPECT_TRUE(palette_light_ramp_at(c.t));
    EXPECT_EQ(light_level, c.level);
    EXPECT_EQ(entry(240), c.dark);
    EXPECT_EQ(entry(254), c.bright);
    // Multiplying by 4 scales a component from 0..63 to 0..252, so it fits its byte under the
    // opaque top byte.
    auto pack = [&](std::array<int, 3> rgb) {
        return 0xFF000000u | static_cast<uint32_t>(rgb[0] * 4) << 16 | static_cast<uint32_t>(rgb[1] * 4) << 8 |
               static_cast<uint32_t>(rgb[2] * 4);
    };
    // The packed colours hold the bright red, the level in green and blue; the dark red and green.
    EXPECT_EQ(light_colour_bright, pack({c.bright[0], c.bright[2], c.bright[2]}));
    EXPECT_EQ(light_colour_dark, pack({c.dark[0], c.dark[1], c.dark[2]}));
    for (int i = 240; i < 255; ++i) {
        // Entry 240 is compared with itself, because entry 239 lies outside the ramp.
        EXPECT_GE(palette[i][0], palette[i - 1 == 239 ? 240 : i - 1][0]);
        EXPECT_EQ(palette[i][2], c.dark[2]);
    }
    EXPECT_EQ(entry(255), (std::array<int, 3>{63, 63, 63}));  // the ramp ends before the last entry
    EXPECT_FALSE(palette_light_ramp_at(c.t));                 // the same time changes nothing
}

// Dark red and green are three quarters of the level, rounded down: 26 gives 19. Bright red is the
// level plus 20, capped at 63, so 20 gives 40 and 60 gives 63; the low levels take the steeper
// rule, where 10 gives 12.
INSTANTIATE_TEST_SUITE_P(
    TimesOfDay, LightRampAt,
    ::testing::Values(RampCase{500, 60, {45, 45, 60}, {63, 60, 60}},   // noon
                      RampCase{100, 10, {7, 7, 10}, {12, 10, 10}},     // night
                      RampCase{900, 10, {7, 7, 10}, {12, 10, 10}},     // night after dusk
                      RampCase{250, 20, {15, 15, 20}, {40, 20, 20}},   // morning
                      RampCase{744, 26, {19, 19, 26}, {46, 26, 26}},   // evening: 770 - t
                      RampCase{243, 13, {9, 9, 13}, {21, 13, 13}}));  // dawn: a <= 16 gives (a - 6) * 3

}  // namespace
