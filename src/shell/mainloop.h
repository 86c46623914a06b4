// The flight loop (one pass per frame), the frame driver and the frame clock.
#pragma once

#include <cstdint>

struct DynamicObject;

// Screen and flight words.
extern uint16_t ActiveScreen;
extern uint16_t ReturnScreen;
extern int32_t FlightState;          // 0 go on, 1 quit the program, 2 leave the flight
extern char CommlinkLetter[2];
extern int32_t SavedGameSlot;        // -1 none
extern DynamicObject* PlayerCraft;   // the object the player controls, null when none
extern int32_t FlightTimeMs;         // running flight time in ms, advanced by each frame's time

constexpr uint16_t kScreenFlight = 20;
constexpr uint16_t kScreenOptions = 7;
constexpr uint16_t kScreenLeaveFlight = 98;
constexpr uint16_t kScreenQuit = 99;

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

// Frame time from now: scaled by the exponent, clamped to 5..500 ms, 40 ms while filming.
// Also advances last_time and the red-alert accumulator, and keeps the measured time.
int32_t frame_time_measure(FrameClock& c, int64_t now);
// The shortest frame in clock ms: what makes the scaled frame time reach its 5-ms floor.
int64_t frame_shortest_ms(const FrameClock& c);
// Sleeps (through the platform clock) until the frame begun at last_time has lasted its
// shortest time, so that the world's time follows the clock on a fast machine.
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

// Menu view keys: the view in which the pop-up menus are drawn this frame.
extern int32_t MenuViewKey;
extern int32_t LastMenuViewKey;
// Decides whether the pop-up menu driver runs this frame (after the view stored its key).
void menu_frame_gate();

// The game's main loop; returns FlightState.
int32_t flight_run();
// One drawn frame: flight view or tactical map, flight input, engine sound.
void frame_render();
