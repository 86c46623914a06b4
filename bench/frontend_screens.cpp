// How quickly the management screens open: the time from frontend_enter to the first page the
// screen presents, and (counter ready_ms) to the complete page it then waits on, for the
// options (7), logistics (18), roster (11) and commlink (17) screens, entered from the quick
// start's flight as the screen keys (Alt+O, Alt+L, Alt+R, Alt+C) enter them; and one present of the 640 x 480 page (the page
// into its texture, the quad drawn, the window shown). A 640 x 480 window on the OpenGL renderer:
//   build-rel/tools/mkdata data build-rel/game
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" build-rel/bench/bench_frontend_screens
// The game folder is found as bench_flight_frame finds it (KVL_GAME_DIR, build-rel/game, build-test/game).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <unistd.h>

#include "bench_game.h"

#include "core/game_exit.h"
#include "frontend/fe_screen.h"
#include "frontend/frontend.h"
#include "platform/clock.h"
#include "platform/kit2d.h"
#include "platform/page_present.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// One game for the whole program: its start-up is what a player pays once.
struct Game {
    std::unique_ptr<plat::Window> window;
    std::string error;
    std::string start_folder;
    bool ok = false;
};

Game& game() {
    static Game g;
    static bool started = false;
    if (!started) {
        started = true;
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        g.start_folder = plat::fs_current_directory();
        const std::string folder = bench_game::game_folder();
        if (chdir(folder.c_str()) != 0) {
            g.error = "no game folder " + folder + " (make it with mkdata, or set KVL_GAME_DIR)";
            return g;
        }
        try {
            g.ok = bench_game::flight_start(g.window, "bench_frontend_screens", kWidth, kHeight, g.error);
        } catch (const GameExit& e) {
            g.error = "the game stopped: " + e.message;
        }
    }
    return g;
}

struct Opening {
    double first_page_ms = -1;  // the first page the screen put on the window (its first wipe pass)
    double ready_ms = -1;       // the page complete and waiting for the player (after the wipe's ticks)
};

// Enters the screen, and closes it as a closed window does as soon as it waits for the player.
Opening open_screen(uint16_t screen) {
    const FrontEndInput game_input = frontend_input();
    const int64_t start = plat::clock_ms();
    Opening o;
    auto shown = [&] {
        if (o.first_page_ms < 0) o.first_page_ms = static_cast<double>(plat::clock_ms() - start);
    };
    FrontEndInput input = game_input;
    input.show = [&] {
        game_input.show();
        shown();
    };
    input.read_mouse = [&](int& row, int& column, int& buttons) {
        game_input.read_mouse(row, column, buttons);  // shows the page
        shown();
        if (o.ready_ms < 0) {
            o.ready_ms = static_cast<double>(plat::clock_ms() - start);
            window_close_request();
        }
    };
    frontend_input() = input;
    frontend_enter(screen);
    frontend_input_reset();
    window_close_forget();
    FlightState = 0;
    ActiveScreen = kScreenFlight;
    return o;
}

// The manual time is the first page's; "ready_ms" is the mean time until the screen waits for
// the player, which includes the background's wipe: 4 to 7 passes, each waiting for the next
// 32 ms tick of the front end's clock.
void BM_ScreenFirstPage(benchmark::State& state) {
    Game& g = game();
    if (!g.ok) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    const auto screen = static_cast<uint16_t>(state.range(0));
    double ready = 0;
    for (auto _ : state) {
        const Opening o = open_screen(screen);
        if (o.first_page_ms < 0 || o.ready_ms < 0) {
            state.SkipWithError("the screen showed no page");
            return;
        }
        ready += o.ready_ms;
        state.SetIterationTime(o.first_page_ms / 1000.0);
    }
    state.counters["ready_ms"] = ready / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScreenFirstPage)
    ->ArgName("screen")
    ->Arg(7)
    ->Arg(18)
    ->Arg(11)
    ->Arg(17)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One page shown: what every pass of a screen's event loop does to put the page on the window.
void BM_PagePresent(benchmark::State& state) {
    Game& g = game();
    if (!g.ok) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    auto& kit = plat::kit2d();
    if (kit.page() < 0) kit.open_page();
    plat::PagePresenter presenter;
    for (auto _ : state) {
        const plat::PageView page = kit.page_view();
        if (presenter.update(*Renderer->pDD, page) != plat::d3d::kOk) {
            state.SkipWithError("the page could not be copied into its texture");
            return;
        }
        presenter.draw(*Renderer->pd3dDevice, plat::page_rect(kWidth, kHeight));
        screen_repaint();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PagePresent)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
