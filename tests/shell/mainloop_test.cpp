// The frame clock of the flight loop, the game clock and the menu frame gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "controls/menu_driver.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "hud/hud.h"
#include "platform/clock.h"
#include "shell/mainloop.h"
#include "shell/winmain.h"
#include "support/support.h"

namespace {

std::vector<int32_t> g_minutes;
void record_minute(int32_t m) { g_minutes.push_back(m); }

// One frame of `ms` milliseconds measured on the test clock through elapsed_ms.
int32_t frame_of(FrameClock& c, plat::TestClock& t, int64_t ms) {
    t.advance(ms);
    return frame_time_measure(c, elapsed_ms());
}

}  // namespace

TEST(FrameTime, IsScaledThenClampedAndFixedWhileFilming) {
    struct Case { int64_t ms; int8_t exponent; int32_t film; int32_t expected; };
    const Case cases[] = {
        {2, 0, 0, 5},     {900, 0, 0, 500}, {40, 0, 0, 40},  {5, 0, 0, 5},     {500, 0, 0, 500},
        {30, 2, 0, 120},  {30, -1, 0, 15},  {200, 2, 0, 500}, {8, -2, 0, 5},
        {2, 0, 1, 40},    {900, 0, 1, 40},  {30, 3, 1, 40},
    };
    plat::TestClock t(1000);
    elapsed_ms_reset();
    for (const auto& c : cases) {
        FrameClock clock;
        clock.last_time = elapsed_ms();
        clock.time_scale = c.exponent;
        clock.film = c.film;
        EXPECT_EQ(frame_of(clock, t, c.ms), c.expected) << c.ms << " ms, exponent " << int(c.exponent);
        EXPECT_EQ(clock.frame_time, c.expected);
        EXPECT_EQ(clock.last_time, elapsed_ms());
        EXPECT_EQ(clock.red_alert, c.ms) << "the alarm counts real time";
    }
}

// A fast machine: frames whose work takes `work` ms of the clock wait out the rest of their
// shortest time, so the game clock follows the clock whatever the frame rate and time scale.
TEST(FrameTime, FramesLastTheirShortestTimeSoTheGameClockFollowsTheClock) {
    struct Case { int64_t work; int8_t exponent; int64_t shortest; int64_t game_per_clock_ms; };
    const Case cases[] = {
        {0, 0, 5, 1},  {2, 0, 5, 1},   {4, 0, 5, 1},  {5, 0, 5, 1},  {7, 0, 5, 1},  {33, 0, 5, 1},
        {1, 1, 3, 2},  {0, 2, 2, 4},   {1, 3, 1, 8},  {2, -1, 10, 0}, {3, -2, 20, 0},
    };
    for (const auto& k : cases) {
        plat::TestClock t(1000);
        elapsed_ms_reset();
        FrameClock c;
        c.time_scale = k.exponent;
        c.last_time = elapsed_ms();
        const int64_t clock_start = elapsed_ms();
        const int64_t game_start = game_clock_ms(c);
        EXPECT_EQ(frame_shortest_ms(c), k.shortest) << "exponent " << int(k.exponent);
        for (int i = 0; i < 2000; ++i) {
            t.advance(k.work);
            frame_wait(c);
            frame_time_measure(c, elapsed_ms());
            EXPECT_EQ(c.measured, std::max(k.work, k.shortest)) << "work " << k.work << ", exponent " << int(k.exponent);
            game_clock_advance(c, nullptr);
        }
        const int64_t clock = elapsed_ms() - clock_start, game = game_clock_ms(c) - game_start;
        EXPECT_EQ(clock, 2000 * std::max(k.work, k.shortest));
        if (k.exponent >= 0)
            EXPECT_EQ(game, clock * k.game_per_clock_ms) << "work " << k.work << ", exponent " << int(k.exponent);
        else
            EXPECT_EQ(game, clock >> -k.exponent) << "work " << k.work << ", exponent " << int(k.exponent);
    }
}

TEST(FrameTime, FilmingFramesWaitOnlyTheShortestTimeAndCountFortyMs) {
    plat::TestClock t(0);
    elapsed_ms_reset();
    FrameClock c;
    c.film = 1;
    c.time_scale = -3;
    c.last_time = elapsed_ms();
    t.advance(1);
    frame_wait(c);
    EXPECT_EQ(frame_time_measure(c, elapsed_ms()), 40);
    EXPECT_EQ(c.measured, 5);
}

TEST(GameClock, SixtySecondsOfFramesAreOneGameMinute) {
    plat::TestClock t(0);
    elapsed_ms_reset();
    FrameClock c;
    c.last_time = elapsed_ms();
    g_minutes.clear();
    // 1500 frames of 40 ms = 60 s: exactly one minute fires, at the frame that passes below 0.
    for (int i = 0; i < 1500; ++i) {
        frame_of(c, t, 40);
        game_clock_advance(c, record_minute);
    }
    EXPECT_TRUE(g_minutes.empty()) << "the countdown reaches 0, not below";
    frame_of(c, t, 40);
    game_clock_advance(c, record_minute);
    EXPECT_EQ(g_minutes, (std::vector<int32_t>{1}));
    EXPECT_EQ(c.game_minutes, 1);
    EXPECT_EQ(c.minute_countdown, 60000 - 40);
    // Long frames are clamped: 5 minutes of 900-ms stalls count as 500 ms each.
    for (int i = 0; i < 240; ++i) {
        frame_of(c, t, 900);
        game_clock_advance(c, record_minute);
    }
    EXPECT_EQ(c.game_minutes, 3) << "240 x 500 ms = 2 minutes";
    EXPECT_EQ(g_minutes, (std::vector<int32_t>{1, 2, 3}));
}

TEST(GameClock, TicksBlinkAndPeriods) {
    FrameClock c;
    c.frame_time = 40;
    c.paused = 1;
    frame_ticks_advance(c);
    EXPECT_EQ(c.tick_counter, 0) << "no ticks while paused";
    c.paused = 0;
    for (int i = 0; i < 5; ++i) frame_ticks_advance(c);  // 200 ms
    EXPECT_EQ(c.tick_counter, 2);
    c.minute_countdown = 700;
    frame_ticks_advance(c);
    EXPECT_EQ(c.blink750, 1);
    EXPECT_EQ(c.rotating_bit, 1 << 7);
    c.minute_countdown = 1300;
    frame_ticks_advance(c);
    EXPECT_EQ(c.blink750, 0);

    c.frame_time = 260;
    periods_add(c);
    periods_drop(c);
    EXPECT_EQ(c.period[0], 260);  // 500 not exceeded
    EXPECT_EQ(c.period[1], 10);   // 250 exceeded once
    EXPECT_EQ(c.period[3], 110);  // 150

    c.timed[0] = 100;
    c.timed[2] = 500;
    c.timed_flags = 7;
    c.frame_time = 100;
    timed_flags_advance(c);
    EXPECT_EQ(c.timed_flags, 6) << "the first timer ran out; bit 2 has no timer running and is kept";
    EXPECT_EQ(c.timed[2], 400);

    c.world_step_countdown = 50;
    c.frame_time = 40;
    EXPECT_FALSE(world_step_due(c));
    EXPECT_TRUE(world_step_due(c));
    EXPECT_EQ(c.world_step_countdown, 11970);
}

TEST(MenuFrameGate, SkipsTheFirstFrameAfterEveryChangeOfView) {
    menu_chain_set_open(true);
    HideCockpit = 0;
    LastMenuViewKey = -1;
    const int64_t start = menus_frame_count();
    auto frame = [](int32_t view) {
        MenuViewKey = view;
        menu_frame_gate();
        return menus_frame_count();
    };
    EXPECT_EQ(frame(0), start) << "after -1 the first frame is skipped";
    EXPECT_EQ(frame(0), start + 1);
    EXPECT_EQ(frame(6), start + 1) << "a change of view skips one frame";
    EXPECT_EQ(frame(6), start + 2);
    HideCockpit = 1;
    EXPECT_EQ(frame(6), start + 2) << "hiding the cockpit is a change to view 30";
    EXPECT_EQ(MenuViewKey, 30);
    EXPECT_EQ(frame(6), start + 3);
    HideCockpit = 0;
    // The tactical map passes 32 even with the cockpit hidden, and restores the flag.
    HideCockpit = 1;
    tacops_draw(40);
    EXPECT_EQ(LastMenuViewKey, 32);
    EXPECT_EQ(HideCockpit, 1);
    const int64_t before = menus_frame_count();
    tacops_draw(40);
    EXPECT_EQ(menus_frame_count(), before + 1);
    HideCockpit = 0;
    // No open menu: nothing runs.
    menu_chain_set_open(false);
    const int64_t closed = menus_frame_count();
    frame(32);
    frame(32);
    EXPECT_EQ(menus_frame_count(), closed);
}

// The screen flash fades by the frame time, one unit a millisecond down to 0, in the frames of
// the flight view and of the tactical map alike, and while the world is held: half a second after
// a jump's flash the screen is clear again (it stayed lit, the map's background grey).
TEST(FrameRender, TheScreenFlashFadesByTheFrameTime) {
    const uint16_t screen = ActiveScreen;
    const FrameClock clock = Clock;
    ActiveScreen = kScreenFlight;
    Clock.paused = 1;  // the flight input stays out of a frame without a craft
    Clock.frame_time = 100;
    screen_flash_start(1);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        frame_render();
        seen.push_back(FlashBrightness);
    }
    EXPECT_EQ(seen, (std::vector<int>{400, 300, 200, 100, 0, 0}));
    screen_flash_start(0);
    Clock.frame_time = 37;
    frame_render();
    EXPECT_EQ(FlashBrightness, 463);
    FlashBrightness = 0;
    Clock = clock;
    ActiveScreen = screen;
}

namespace {
std::vector<std::string> g_saved;
bool record_save(const char* name) {
    g_saved.emplace_back(name);
    return true;
}
}  // namespace

TEST(FilmFrames, AreNumberedFromZeroAndTakenOnlyWhileFilmingIntoAnExistingFolder) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    FrameClock c;
    g_saved.clear();
    c.film = 1;
    EXPECT_FALSE(film_frame_take(c, record_save)) << "no SHOTS folder";
    std::filesystem::create_directory(dir.path() + "/shots");  // any case
    c.film = 0;
    EXPECT_FALSE(film_frame_take(c, record_save));
    c.film = 1;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(film_frame_take(c, record_save));
    EXPECT_EQ(g_saved, (std::vector<std::string>{"SHOTS\\flm00000.BMP", "SHOTS\\flm00001.BMP", "SHOTS\\flm00002.BMP"}));
    EXPECT_EQ(c.film_frame, 3);
}
