// Clicks on a management screen's button as the window system gives them: SDL mouse events put on
// SDL's queue, taken by the game window's pump and read by the screens' event loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "core/display.h"
#include "core/input_state.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "shell/winmain.h"

namespace {

constexpr int kX = 150, kY = 120;  // inside the button

class ScreenClicks : public ::testing::Test {
protected:
    void SetUp() override {
        plat::WindowOptions o;
        o.title = "clicks";
        o.hidden = true;
        std::string error;
        window_ = plat::Window::create(o, &error);
        ASSERT_TRUE(window_) << error;
        GameWindow = window_.get();
        window_->events().set_handler(window_message);
        shell_window_hooks_install();
        ClientWidth = 640, ClientHeight = 480;
        window_->events().pump();  // what making the window put on the queue
        mouse_buttons_clear();
        hotspots_reset();
        frontend_ticks_reset();
        hotspot_add(1, 100, 100, 140, 200, 0, [this](HotSpot) { return ++fired_, 0; });
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window_->sdl());
        e.motion.x = kX, e.motion.y = kY;
        SDL_PushEvent(&e);
    }
    void TearDown() override {
        hotspots_reset();
        mouse_buttons_clear();
        GameWindow = nullptr;
    }

    // A left button event; `age_ms` back-dates its stamp (SDL_PushEvent stamps an event with the
    // time it is pushed, SDL_PeepEvents keeps the stamp it is given).
    void button(bool down, uint32_t age_ms = 0) {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window_->sdl());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = kX, e.button.y = kY;
        if (age_ms == 0) {
            SDL_PushEvent(&e);
        } else {
            e.common.timestamp = SDL_GetTicks() - age_ms;
            SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0);
        }
    }
    // Passes of the screen's loop (each sleeps 10 ms of the test clock).
    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            screen_loop_run(kLoopOnePass);
            frontend_pass_wait(0);
        }
    }

    plat::TestClock clock_{100000};
    std::unique_ptr<plat::Window> window_;
    int fired_ = 0;
};

TEST_F(ScreenClicks, APressAndItsReleaseInOneBatchActOnce) {
    passes(3);
    button(true);
    button(false);
    passes(60);
    EXPECT_EQ(fired_, 1);
    // Three such taps, one after another.
    for (int i = 0; i < 3; ++i) {
        button(true);
        button(false);
        passes(5);
    }
    EXPECT_EQ(fired_, 4);
}

TEST_F(ScreenClicks, AShortClickReadLateActsOnce) {
    passes(3);
    // A 0.1 s click that happened a second before the game reads it, and one held 0.2 s read as
    // it happens: both shorter than the repeat's wait.
    button(true, 1100);
    button(false, 1000);
    passes(60);
    EXPECT_EQ(fired_, 1) << "a 0.1 s click read 1 s late";
    button(true);
    passes(20);
    button(false);
    passes(60);
    EXPECT_EQ(fired_, 2) << "a 0.2 s click";
}

TEST_F(ScreenClicks, AHeldButtonRepeats) {
    passes(3);
    button(true);
    passes(100);  // a second
    button(false);
    passes(30);
    EXPECT_GE(fired_, 3) << "a second's hold fires at the press and repeats";
    const int held = fired_;
    passes(60);
    EXPECT_EQ(fired_, held) << "nothing after the release";
}

}  // namespace
