// The game as a bench drives it: its start-up into the quick start's flight in a window of a
// given size, and its shutdown. The game folder is KVL_GAME_DIR when set, else the first of
// build-rel/game and build-test/game (from the working folder) that holds kvlsetup.ini.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "bench_folder.h"
#include "core/display.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "gfx/GfxD3D.h"
#include "gfx/gfx.h"
#include "gfx/zqSpecialFX.h"
#include "hud/tacops.h"
#include "platform/fs.h"
#include "platform/window.h"
#include "resource/mfs.h"
#include "shell/game_hooks.h"
#include "shell/restart.h"
#include "shell/screens.h"
#include "shell/winmain.h"
#include "shell/zqmain.h"
#include "player/player.h"
#include "world/dynamic.h"

namespace bench_game {

// The window and renderer as the game's entry makes them, then the game's start-up and the
// quick start's flight: the player's craft placed in its start region and launched.
// KVL_BENCH_REGION names another start region; KVL_BENCH_TACOPS=1 opens the tactical map.
inline bool flight_start(std::unique_ptr<plat::Window>& window, const char* title, int width, int height,
                         std::string& error) {
    // The drawing itself is measured: presents wait neither for the display nor for its pace.
    setenv("KVL_UNPACED", "1", 1);
    game_hooks_install();
    game_config();
    if (!MFSinit("kvlsetup.ini", &error)) {
        error = "cannot read kvlsetup.ini in the game folder: " + error;
        return false;
    }
    FullScreen = 0;
    game_config().Load();
    plat::video_start();
    plat::WindowOptions o;
    o.title = title;
    o.width = width;
    o.height = height;
    window = plat::Window::create(o, &error);
    if (!window) {
        error = "no window (is there a display?): " + error;
        return false;
    }
    window_graphics_start(*window);
    RunningFlag = 1;

    char arg0[] = "kvl";
    char* argv[] = {arg0, nullptr};
    init(1, argv);
    WindowResize(width, height);  // the settings' resolution may differ
    quick_player_create();
    if (const char* region = std::getenv("KVL_BENCH_REGION"); region && *region && gamer) gamer->StartRegion = region;
    ActiveScreen = kScreenFlight;
    restart();
    SavedGameSlot = 0;
    destination_apply();
    if (!PlayerCraft) {
        error = "the quick start placed no player's craft";
        return false;
    }
    if (game_config().GetExitOption() & 3) {
        game_config().SetExitOption(game_config().GetExitOption() & ~3);
        station_launch();
    }
    if (const char* map = std::getenv("KVL_BENCH_TACOPS"); map && *map == '1') tacops_start_local();
    return true;
}

inline void flight_stop(std::unique_ptr<plat::Window>& window) {
    RunningFlag = 0;
    game_shutdown();
    gfx_stop();
    GlobalEffectList().Clear();  // effects hold textures of the renderer
    delete Renderer;
    Renderer = nullptr;
    GraphicsReady = 0;
    GameWindow = nullptr;
    window.reset();
}

}  // namespace bench_game
