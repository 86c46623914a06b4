// pacing: how often the loops that wait for the player show a frame.
//
// One rule for the game's main menu and management screens and for the editor: a loop draws a
// frame when something on it changed (or moves), and its frames start no sooner than one refresh
// of the display apart (60 a second when the display does not say); between frames it sleeps
// until an event arrives or its next tick. Presents themselves wait for the display's vertical
// blank where the driver offers that (the OpenGL back end asks for it); on a display without it,
// such as a virtual one, the rule above alone keeps the pace. The flight loop keeps its own
// frame rules and is not held here.
//
// KVL_UNPACED=1 in the environment turns both off (the benches set it to measure the drawing
// itself): presents do not wait for the display and the loops' frames are not held back.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace plat {

constexpr int kDefaultRefreshHz = 60;

// True when the environment asks for unpaced frames (KVL_UNPACED=1); read once.
bool frames_unpaced();

// The refresh rate of the display the window is on, in frames a second; kDefaultRefreshHz when
// the display does not say (a virtual display) or there is no window.
int display_refresh_hz(SDL_Window* window);

// The shortest time between two frames at hz frames a second, in whole milliseconds rounded up,
// so that the frames never come faster than hz; hz <= 0 counts as kDefaultRefreshHz.
int64_t frame_period_ms(int hz);

// When the next frame of a loop may start (times in the program clock's milliseconds).
class FramePacer {
public:
    // Frames at hz a second (hz <= 0: kDefaultRefreshHz).
    explicit FramePacer(int hz = kDefaultRefreshHz) : period_ms_(frame_period_ms(hz)) {}
    // A pacer that never holds a frame back.
    static FramePacer unpaced();
    // The pacer of a loop that shows its frames in this window: the display's refresh, or
    // unpaced under KVL_UNPACED=1.
    static FramePacer for_window(SDL_Window* window);

    int64_t period_ms() const { return period_ms_; }
    // Milliseconds from now until the next frame may start; 0 when it may start now (before the
    // first frame, once a period has passed, and always when unpaced).
    int64_t wait_ms(int64_t now) const;
    // A frame started at now.
    void frame_started(int64_t now);
    // Forgets the last frame: the next may start at once.
    void reset() { started_ = false; }

private:
    int64_t period_ms_;
    int64_t last_ = 0;
    bool started_ = false;
};

// Sleeps (through the program clock) until the pacer lets a frame start, then notes its start.
void frame_pace(FramePacer& pacer);

// Sleeps until the window system holds an event for the program or timeout_ms have passed (the
// event stays queued for the pump); true when one waits. Without the video subsystem it sleeps
// the whole time through the program clock.
bool wait_for_event(int timeout_ms);

}  // namespace plat
