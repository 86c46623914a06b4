// The frame clock: the frame time and everything counted with it, the flight time and the
// program's millisecond clock. The flight loop (shell) advances it; everything below reads it.
#pragma once

#include <cstdint>

// What the frame clock keeps: the frame time and everything counted with it.
struct FrameClock {
    int32_t frame_time = 100;           // ms of the last frame after scaling and clamping
    int64_t measured = 100;             // ms the last frame took on the clock
    int64_t last_time = 0;
    int8_t time_scale = 0;              // 2^n times the frame time
    int32_t film = 0, film_frame = 0;   // while filming every frame counts 40 ms
    int32_t paused = 0;
    int32_t minute_countdown = 60000;   // ms left in the current game minute
    int32_t game_minutes = 0;           // the game clock in minutes
    int32_t world_step_countdown = 12000;
    int32_t tick_remainder = 100, tick_counter = 0;
    int32_t blink750 = 0, blink400 = 0, rotating_bit = 1;
    int32_t period[8] = {};
    int32_t timed[3] = {};
    uint8_t timed_flags = 0;
    int32_t countdown[2] = {};
    int32_t red_alert = 0;
};
extern FrameClock Clock;
extern const int32_t kPeriods[8];       // 500, 250, 200, 150, 350, 300, 400, 2500
extern int32_t FlightTimeMs;            // running flight time in ms, advanced by each frame's time

// Frame time from now: scaled by the exponent, clamped to 5..500 ms, 40 ms while filming.
// Also advances last_time and the red-alert accumulator, and keeps the measured time.
int32_t frame_time_measure(FrameClock& c, int64_t now);
// The shortest frame in clock ms: what makes the scaled frame time reach its 5-ms floor.
int64_t frame_shortest_ms(const FrameClock& c);
// The shortest flight frame the environment asks for: KVL_MIN_FRAME_MS when it holds a number from
// 1 to 500, else 0. The end-to-end tests set it: a test mostly waits on game time, which follows
// the clock whatever the frame rate, and frames drawn faster than anyone looks at them only take
// the processor from the tests running beside it. Players leave it unset.
int64_t frame_floor_ms();
// Sleeps (through the platform clock) until the frame begun at last_time has lasted its
// shortest time (and at least frame_floor_ms()), so that the world's time follows the clock on a
// fast machine.
void frame_wait(const FrameClock& c);
// The game clock in ms: whole game minutes and the time spent in the current one.
int64_t game_clock_ms(const FrameClock& c);
// The game clock takes the frame time; calls minute_fired once per elapsed game minute.
void game_clock_advance(FrameClock& c, void (*minute_fired)(int32_t game_minutes));
// The 100-ms ticks (not while paused), the blink flags and the rotating bit.
void frame_ticks_advance(FrameClock& c);
// Period accumulators: add the frame time; drop_periods takes off each period once exceeded.
void periods_add(FrameClock& c);
void periods_drop(FrameClock& c);
// The three timed flags count down by the frame time; at 0 their bit is cleared.
void timed_flags_advance(FrameClock& c);
// While filming and when the folder "SHOTS" exists, saves the frame as "SHOTS\flm%05ld.BMP"
// (the film frame number) through save and counts the frame; returns whether a frame was taken.
bool film_frame_take(FrameClock& c, bool (*save)(const char* file_name));
// The world-step countdown; returns true when the 12-second world step is due.
bool world_step_due(FrameClock& c);

// Milliseconds since the first call (which returns 0).
int64_t elapsed_ms();
void elapsed_ms_reset();  // the next call fixes the zero again (tests)
