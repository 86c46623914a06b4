// The effect sprites' rules: trail colours by remaining time, hit frames, beam segments.
#include <gtest/gtest.h>

#include "core/palette.h"
#include "hud/effect_sprites.h"

namespace {

TEST(EffectSprites, TrailColourFallsWithTheRemainingTime) {
    palette[7][0] = 63;
    palette[7][1] = 32;
    palette[7][2] = 0;
    // Half the full time: half alpha and half brightness of the palette colour (x 4).
    EXPECT_EQ(trail_colour(2500, 7), (127u << 24) | (126u << 16) | (64u << 8) | 0u);
    EXPECT_EQ(trail_colour(5000, 7), (255u << 24) | (252u << 16) | (128u << 8));
    EXPECT_EQ(trail_colour(0, 7), 0u);
    // Above the full time the colour stays at full strength (its alpha byte does not overflow).
    EXPECT_EQ(trail_colour(9000, 7), trail_colour(5000, 7));
}

TEST(EffectSprites, HitFramesRunOverTheMarksLife) {
    const struct {
        int32_t remaining;
        int frame;
    } cases[] = {{1500, -1}, {1499, 0}, {750, 7}, {94, 14}, {0, 15}, {3000, -1}};
    for (const auto& c : cases) EXPECT_EQ(hit_frame(c.remaining), c.frame) << c.remaining;
}

TEST(EffectSprites, BeamSegmentsCoverTheBeamUpToSixtyFour) {
    EXPECT_EQ(beam_segment_count(0.0, 10.0), 0) << "a zero-length beam draws nothing";
    EXPECT_EQ(beam_segment_count(5.0, 10.0), 1) << "shorter than one step: one segment";
    EXPECT_EQ(beam_segment_count(1280.0, 10.0), 1);
    EXPECT_EQ(beam_segment_count(1281.0, 10.0), 2);
    EXPECT_EQ(beam_segment_count(1.0e9, 10.0), 64);
}

}  // namespace
