// The pace of the loops that wait for the player: the period of a display's refresh, when the
// next frame may start, sleeping for it on the program clock; and the video drivers that show
// nothing, which the programs refuse unless one was asked for by name.
#include "platform/pacing.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/window.h"

namespace {

TEST(FramePeriod, WholeMillisecondsRoundedUpSoNeverFasterThanTheRefresh) {
    struct Case {
        int hz;
        int64_t ms;
    } cases[] = {
        {60, 17}, {59, 17}, {50, 20}, {75, 14}, {120, 9}, {144, 7}, {30, 34}, {1000, 1}, {5000, 1},
        {0, 17}, {-1, 17},  // a display that does not say: 60 a second
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::frame_period_ms(c.hz), c.ms) << c.hz;
        if (c.hz > 0 && c.hz <= 1000) EXPECT_LE(1000 / c.ms, c.hz) << "faster than the refresh at " << c.hz;
    }
}

TEST(FramePacer, AFrameStartsAtOnceFirstThenOneRefreshAfterThePrevious) {
    plat::FramePacer p(60);
    EXPECT_EQ(p.wait_ms(5000), 0) << "nothing shown yet";
    p.frame_started(5000);
    EXPECT_EQ(p.wait_ms(5000), 17);
    EXPECT_EQ(p.wait_ms(5010), 7);
    EXPECT_EQ(p.wait_ms(5017), 0);
    EXPECT_EQ(p.wait_ms(9000), 0) << "a long pause holds nothing back";
    p.frame_started(9000);
    EXPECT_EQ(p.wait_ms(9001), 16);
    EXPECT_EQ(p.wait_ms(8000), 17) << "a clock set back holds at most one period";
    p.reset();
    EXPECT_EQ(p.wait_ms(9001), 0);
}

TEST(FramePacer, UnpacedNeverWaitsAndARefreshRateSetsThePeriod) {
    plat::FramePacer unpaced = plat::FramePacer::unpaced();
    unpaced.frame_started(100);
    EXPECT_EQ(unpaced.wait_ms(100), 0);
    EXPECT_EQ(unpaced.period_ms(), 0);
    plat::FramePacer fast(144);
    fast.frame_started(100);
    EXPECT_EQ(fast.wait_ms(100), 7);
    // Without a window the display does not say: 60 a second (unless the environment asks for
    // unpaced frames, as the benches do).
    EXPECT_EQ(plat::display_refresh_hz(nullptr), plat::kDefaultRefreshHz);
    if (!plat::frames_unpaced()) EXPECT_EQ(plat::FramePacer::for_window(nullptr).period_ms(), 17);
}

TEST(FramePacer, PacingSleepsOnTheProgramClockUntilTheFrameIsDue) {
    plat::TestClock clock(1000);
    plat::FramePacer p(60);
    plat::frame_pace(p);  // the first frame: no sleep
    EXPECT_EQ(clock.now(), 1000);
    clock.advance(5);
    plat::frame_pace(p);  // 12 ms left of the refresh
    EXPECT_EQ(clock.now(), 1017);
    EXPECT_EQ(p.wait_ms(1017), 17) << "the frame just paced counts from when it started";
    clock.advance(40);
    plat::frame_pace(p);
    EXPECT_EQ(clock.now(), 1057);
}

TEST(NoDisplay, OnlyDriversThatShowWindowsAreTakenUnlessOneWasAskedFor) {
    struct Case {
        const char* driver;
        const char* requested;
        bool shows;
    } cases[] = {
        {"x11", nullptr, true},          {"wayland", nullptr, true},       {"KMSDRM", nullptr, true},
        {"offscreen", nullptr, false},   {"dummy", nullptr, false},        {"evdev", nullptr, false},
        {"OFFSCREEN", "", false},        // an empty SDL_VIDEODRIVER asks for nothing
        {"offscreen", "offscreen", true},  // asked for by name: taken as it is
        {"dummy", "x11", true},          {nullptr, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::video_driver_shows(c.driver, c.requested), c.shows)
            << (c.driver ? c.driver : "(none)") << " asked " << (c.requested ? c.requested : "(unset)");
    EXPECT_NE(std::string(plat::kNoDisplayMessage).find("no display"), std::string::npos);
}

}  // namespace
