/*
 * Serves the time from the TestClock whose constructor last put it in g_test_clock, or from the
 * system's clocks when that pointer is null.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace plat {
namespace {

TestClock* g_test_clock = nullptr;

const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

}  // namespace

int64_t clock_ms() {
    if (g_test_clock) return g_test_clock->now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
}

void clock_sleep_ms(int64_t ms) {
    if (ms <= 0) return;
    if (g_test_clock) {
        g_test_clock->advance(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t clock_calendar_seconds() {
    // A test clock at 2500 ms gives 1000000002, as the division drops the part second.
    if (g_test_clock) return 1000000000 + g_test_clock->now() / 1000;
    return static_cast<int64_t>(std::time(nullptr));
}

TestClock::TestClock(int64_t start_ms) : now_(start_ms) { g_test_clock = this; }

TestClock::~TestClock() {
    // Only the installed clock clears the pointer, so destroying an older one leaves a newer one
    // in place.
    if (g_test_clock == this) g_test_clock = nullptr;
}

}  // namespace plat
