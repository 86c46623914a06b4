// The frame clock's steps and the program's millisecond clock.
#include "core/frame_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/fs.h"

FrameClock Clock;
const int32_t kPeriods[8] = {500, 250, 200, 150, 350, 300, 400, 2500};
int32_t FlightTimeMs = 0;

namespace {
bool g_clock_started = false;
int64_t g_clock_zero = 0;
}  // namespace

int32_t frame_time_measure(FrameClock& c, int64_t now) {
    int64_t t = now - c.last_time;
    c.last_time = now;
    c.measured = t;
    // The red-alert sum takes the clock time before scaling, so the time scale does not speed it
    // up, and a clock that steps back adds 0.
    c.red_alert += static_cast<int32_t>(std::clamp<int64_t>(t, 0, 1 << 30));
    if (c.time_scale > 0)
        t <<= c.time_scale;
    else if (c.time_scale < 0)
        t >>= -c.time_scale;
    t = std::clamp<int64_t>(t, 5, 500);
    // Filming overrides both the scale and the clamp.
    if (c.film) t = 40;
    c.frame_time = static_cast<int32_t>(t);
    return c.frame_time;
}

int64_t frame_shortest_ms(const FrameClock& c) {
    constexpr int64_t kShortest = 5;
    if (c.film) return kShortest;
    if (c.time_scale > 0) {
        const int n = std::min<int>(c.time_scale, 16);
        // The division by 2^n rounds up, so that the scaled frame does not fall short of 5 ms:
        // with a scale of 1, (5 + 1) >> 1 is 3 ms, which scales to 6.
        return std::max<int64_t>(1, (kShortest + (int64_t{1} << n) - 1) >> n);
    }
    if (c.time_scale < 0) return kShortest << std::min<int>(-c.time_scale, 16);
    return kShortest;
}

int64_t frame_floor_ms() {
    // The environment is read once, on the first call.
    static const int64_t ms = [] {
        const char* v = std::getenv("KVL_MIN_FRAME_MS");
        if (!v || !*v) return int64_t{0};
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        // The whole text must be a number: "16ms" counts as 0, and 900 is held to 500.
        return *end == 0 && n > 0 ? int64_t{std::min<long>(n, 500)} : int64_t{0};
    }();
    return ms;
}

void frame_wait(const FrameClock& c) {
    const int64_t rest = c.last_time + std::max(frame_shortest_ms(c), frame_floor_ms()) - elapsed_ms();
    if (rest > 0) plat::clock_sleep_ms(rest);
}

int64_t game_clock_ms(const FrameClock& c) {
    // The countdown falls from 60000, so 2 minutes with 45000 ms left give 120000 + 15000 =
    // 135000.
    return int64_t{c.game_minutes} * 60000 + (60000 - c.minute_countdown);
}

void game_clock_advance(FrameClock& c, void (*fired)(int32_t)) {
    c.minute_countdown -= c.frame_time;
    while (c.minute_countdown < 0) {
        ++c.game_minutes;
        c.minute_countdown += 60000;
        if (fired) fired(c.game_minutes);
    }
}

void frame_ticks_advance(FrameClock& c) {
    for (auto& d : c.countdown) d = std::max(0, d - c.frame_time);
    if (!c.paused) {
        c.tick_remainder -= c.frame_time;
        if (c.tick_remainder <= 0) {
            // One call counts one tick at most and keeps the debt: a 250 ms frame takes 100 to
            // -150, then -50, so the next frame ticks again.
            c.tick_remainder += 100;
            ++c.tick_counter;
        }
    }
    c.blink750 = (c.minute_countdown % 750) > 600;
    c.rotating_bit = 1 << ((c.minute_countdown / 100) & 15);
}

void periods_add(FrameClock& c) {
    for (auto& p : c.period) p += c.frame_time;
}

void periods_drop(FrameClock& c) {
    // Takes off one period at most per call and keeps the overshoot.
    for (int i = 0; i < 8; ++i)
        if (c.period[i] > kPeriods[i]) c.period[i] -= kPeriods[i];
}

void timed_flags_advance(FrameClock& c) {
    for (int i = 0; i < 3; ++i) {
        if (c.timed[i] <= 0) continue;
        c.timed[i] = std::max(0, c.timed[i] - c.frame_time);
        // Cleared only on the step that reaches 0; a timer already at 0 is skipped and its bit
        // left alone.
        if (c.timed[i] == 0) c.timed_flags &= static_cast<uint8_t>(~(1u << i));
    }
}

bool film_frame_take(FrameClock& c, bool (*save)(const char*)) {
    if (!c.film || !plat::fs_exists("SHOTS")) return false;
    char name[64];
    std::snprintf(name, sizeof name, "SHOTS\\flm%05ld.%s", static_cast<long>(c.film_frame), "BMP");
    save(name);
    ++c.film_frame;
    return true;
}

bool world_step_due(FrameClock& c) {
    c.world_step_countdown -= c.frame_time;
    if (c.world_step_countdown >= 0) return false;
    // Adding 12000, not setting it, carries the overshoot into the next countdown.
    c.world_step_countdown += 12000;
    return true;
}

int64_t elapsed_ms() {
    const int64_t now = plat::clock_ms();
    if (!g_clock_started) {
        g_clock_started = true;
        g_clock_zero = now;
    }
    return now - g_clock_zero;
}

void elapsed_ms_reset() { g_clock_started = false; }
