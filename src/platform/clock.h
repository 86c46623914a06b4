// The millisecond clock: milliseconds since the program started, 64-bit.
// Tests replace it with a clock of their own.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

// Milliseconds since start (or the test clock's value).
int64_t clock_ms();

// Sleeps for the given milliseconds (advances the test clock instead when one is set).
void clock_sleep_ms(int64_t ms);

// Seconds since 1970 (the calendar time; fixed by the test clock when one is set).
int64_t clock_calendar_seconds();

// A clock for tests: its time only moves when the test moves it.
class TestClock {
public:
    explicit TestClock(int64_t start_ms = 0);  // installs itself
    ~TestClock();                               // restores the real clock
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
    void set(int64_t ms) { now_ = ms; }
    void advance(int64_t ms) { now_ += ms; }
    int64_t now() const { return now_; }
private:
    int64_t now_;
};

}  // namespace plat
