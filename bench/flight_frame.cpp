// Frames per second of complete flight frames in the busiest sample region: the quick start's
// "XC1Z" (the player's interceptor beside the station VIDEZOHQ, the jump gate and the region's
// scripted craft), in a 1024 x 768 window on the OpenGL renderer. A frame is what the flight loop
// does each pass: the frame's world step (live_regions_step), frame_render (draw_all with the
// HUD, effects and present) and the window's message pump; it does not wait for the frame clock.
// The game is set up through its own start-up (init, quick_player_create, restart), so the bench
// needs a game folder made by mkdata:
//   build-rel/tools/mkdata data build-rel/game
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" build-rel/bench/bench_flight_frame
// The game folder is KVL_GAME_DIR when set, else the first of build-rel/game and build-test/game
// (from the working folder) that holds kvlsetup.ini. Sound uses SDL's dummy driver unless
// SDL_AUDIODRIVER is set. The "fps" counter (also items_per_second) is the figure to compare;
// group, objects, shortlived and items count what the player's region held at the end.
// KVL_BENCH_SHOT=/tmp/frame.tga saves the last frame (a path outside the game folder: absolute).
// KVL_BENCH_REGION names another start region for the player, such as a planet surface:
//   KVL_BENCH_REGION="ASHBY SURFZ" build-rel/bench/bench_flight_frame
// measures frames with the terrain, its objects and the craft standing on the ground.
// KVL_BENCH_TACOPS=1 opens the tactical map over the start region first (as Alt+S does), so the
// frames measured are the map's: the grid, the markers, the region scene from above.
// The measured frames follow 150 unmeasured ones, so a run's figure is the flight's, not its
// start-up's.
// The bench sets KVL_UNPACED=1 (platform/pacing.h): its presents do not wait for the display's
// vertical blank, so a display with a pace measures the frames, not the refresh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench_game.h"

#include "core/frame_clock.h"
#include "core/game_exit.h"
#include "core/input_state.h"
#include "core/random.h"
#include "hud/g2d.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "shell/mainloop.h"
#include "regions/region.h"
#include "world/region_step.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
// Frames drawn before the measured ones (see BM_FlightFrame).
constexpr int kWarmUpFrames = 150;

using bench_game::flight_start;
using bench_game::flight_stop;
using bench_game::game_folder;

// What the last frame showed: the player's region's entries by list (the region's model group,
// its objects, its short-lived objects such as shots, its items).
void region_counters(benchmark::State& state) {
    if (!PlayerCraft || !PlayerCraft->region) return;
    double counts[4] = {};
    for (RegionEntry e = region_iter_first(*PlayerCraft->region); e; e = region_iter_next(*PlayerCraft->region))
        if (e.phase >= 0 && e.phase < 4) counts[e.phase] += 1;
    state.counters["group"] = counts[0];
    state.counters["objects"] = counts[1];
    state.counters["shortlived"] = counts[2];
    state.counters["items"] = counts[3];
}

void BM_FlightFrame(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string folder = game_folder();
    const std::string start = plat::fs_current_directory();
    if (chdir(folder.c_str()) != 0) {
        state.SkipWithError(("no game folder " + folder + " (make it with mkdata, or set KVL_GAME_DIR)").c_str());
        return;
    }
    std::unique_ptr<plat::Window> window;
    std::string error;
    bool ok = false;
    try {
        ok = flight_start(window, "bench_flight_frame", kWidth, kHeight, error);
        if (ok) {
            Clock.last_time = elapsed_ms();
            Clock.frame_time = 16;
            const auto frame = [] {
                pump_messages();
                frame_render();
                frame_ticks_advance(Clock);
                regions_mark_for_step();
                periods_add(Clock);
                live_regions_step(Clock.frame_time);
                periods_drop(Clock);
                frame_time_measure(Clock, elapsed_ms());
                FlightTimeMs += Clock.frame_time;
            };
            // The first frames after the start are not the flight's: the software renderer
            // compiles a program for each new combination of states the first time it draws with
            // it (sooner when its on-disk shader cache already holds them), and the view's
            // textures and terrain cells are made as they first come into sight.
            for (int i = 0; i < kWarmUpFrames; ++i) frame();
            for (auto _ : state) frame();
            const auto frames = static_cast<double>(state.iterations());
            state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
            state.SetItemsProcessed(state.iterations());
            region_counters(state);
            if (const char* shot = std::getenv("KVL_BENCH_SHOT"); shot && *shot) screenshot_save(shot);
        }
    } catch (const GameExit& e) {
        error = "the game stopped: " + e.message;
        ok = false;
    }
    if (!ok) state.SkipWithError(error.c_str());
    flight_stop(window);
    if (chdir(start.c_str()) != 0) state.SkipWithError("cannot go back to the working folder");
}

// The game's start-up runs once per process: one run of a fixed number of frames.
BENCHMARK(BM_FlightFrame)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
