/*
 * Limits how often frames start and lets idle loops sleep. A display's refresh rate becomes a
 * whole-millisecond period, which a FramePacer holds against the start of the last frame.
 * frame_pace must run once per frame, as it both waits and records the new start.
 */
#include "platform/pacing.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

namespace plat {

bool frames_unpaced() {
    static const bool unpaced = [] {
        const char* v = std::getenv("KVL_UNPACED");
        return v && std::strcmp(v, "1") == 0;
    }();
    return unpaced;
}

int display_refresh_hz(SDL_Window* window) {
    if (!window || !SDL_WasInit(SDL_INIT_VIDEO)) return kDefaultRefreshHz;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return kDefaultRefreshHz;
}

int64_t frame_period_ms(int hz) {
    if (hz <= 0) hz = kDefaultRefreshHz;
    // At 60 Hz this is 1059 / 60 = 17 ms; plain division would give 16, or 62.5 frames a second.
    return (1000 + hz - 1) / hz;
}

FramePacer FramePacer::unpaced() {
    FramePacer p;
    p.period_ms_ = 0;
    return p;
}

FramePacer FramePacer::for_window(SDL_Window* window) {
    return frames_unpaced() ? unpaced() : FramePacer(display_refresh_hz(window));
}

int64_t FramePacer::wait_ms(int64_t now) const {
    if (!started_ || period_ms_ <= 0) return 0;
    const int64_t due = last_ + period_ms_;
    // A clock that went back (a test clock set anew) does not hold frames for longer than a period.
    if (now < last_) return period_ms_;
    // With last_ 100 and a period of 17, a call at 105 gives 12, and one at 117 or later gives 0.
    return due > now ? due - now : 0;
}

void FramePacer::frame_started(int64_t now) {
    last_ = now;
    started_ = true;
}

void frame_pace(FramePacer& pacer) {
    clock_sleep_ms(pacer.wait_ms(clock_ms()));
    // The clock is read again after the sleep, so the next period counts from the actual start and
    // a late frame is not made up for by shorter waits.
    pacer.frame_started(clock_ms());
}

bool wait_for_event(int timeout_ms) {
    if (timeout_ms < 0) timeout_ms = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        clock_sleep_ms(timeout_ms);
        return false;
    }
    if (timeout_ms == 0) {
        // SDL_HasEvents only looks at the queue, so pending system events have to be pumped into
        // it first.
        SDL_PumpEvents();
        return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    }
    return SDL_WaitEventTimeout(nullptr, timeout_ms) == 1;
}

}  // namespace plat
