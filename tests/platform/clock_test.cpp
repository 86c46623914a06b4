/*
 * Checks the millisecond clock across a real sleep, then under a scoped replacement that sleeping
 * and advancing move by exact amounts.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Clock, RealClockIsMonotonicAndSixtyFourBit) {
    int64_t a = plat::clock_ms();
    plat::clock_sleep_ms(2);
    int64_t b = plat::clock_ms();
    EXPECT_GE(b - a, 2);
    static_assert(sizeof(plat::clock_ms()) == 8);
}

TEST(Clock, TestClockReplacesAndRestores) {
    {
        plat::TestClock tc(5'000'000'000LL);  // past 2^32 ms
        EXPECT_EQ(plat::clock_ms(), 5'000'000'000LL);
        // Sleeping moves the replaced time by exactly 40, so the next reading can be compared for
        // equality.
        plat::clock_sleep_ms(40);
        EXPECT_EQ(plat::clock_ms(), 5'000'000'040LL);
        tc.advance(60'000);
        EXPECT_EQ(plat::clock_ms(), 5'000'060'040LL);
    }
    // The inner scope has ended, so a replacement still in force would read over five billion and
    // fail this bound.
    EXPECT_LT(plat::clock_ms(), 1'000'000'000LL);
}
