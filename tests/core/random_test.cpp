/*
 * Pins the generator to known sequences, then checks that seeding by pair and at startup lands on
 * the sequence of seed 51. The generator's state is global, so expected draws are taken before the
 * call under test.
 */
#include "core/random.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> draws(uint32_t seed, int n) {
    kvl::srand(seed);
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(kvl::rand());
    return v;
}

TEST(Random, KnownSequences) {
    EXPECT_EQ(draws(4, 3), (std::vector<int>{51, 17945, 27159}));
    EXPECT_EQ(draws(0, 3), (std::vector<int>{38, 7719, 21238}));
    for (int v : draws(12345, 1000)) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
}

TEST(Random, SeedPairAndInit) {
    int a = 0, b = 0;
    random_seed_pair(a, b);
    EXPECT_EQ(a, 51);
    EXPECT_EQ(b, 17945);
    const int expected = draws(51, 1)[0];
    random_init(a, b);
    EXPECT_EQ(kvl::rand(), expected);
}

TEST(Random, StartupSeedingReplacesTheTimeSeed) {
    std::vector<int> expected = draws(51, 98);
    for (uint32_t time_seed : {0u, 1700000000u, 0xffffffffu}) {
        kvl::srand(time_seed);
        kvl::rand();
        random_randomise();
        for (int i = 0; i < kNoiseWordCount; ++i) EXPECT_EQ(noise_words[i], expected[i]) << i;
        // Index 97 is the 98th draw, so filling the noise words must use up exactly 97.
        EXPECT_EQ(kvl::rand(), expected[97]);
    }
}

}  // namespace
