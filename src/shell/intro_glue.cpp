// Connects the intro, the main menu and the film player to the shell: the window, the input
// rings and mouse, the renderer, the settings and the game log.
#include "shell/intro_glue.h"

#include <string>

#include "controls/controls.h"
#include "gfx/gfxdebug.h"
#include "shell/film.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "shell/intro.h"
#include "shell/mainloop.h"
#include "shell/restart.h"
#include "core/palette.h"
#include "shell/screens.h"
#include "shell/winmain.h"
#include "shell/zqmain.h"
#include "sound/sound_host.h"
#include "sound/zqsound.h"

namespace {
// Set only while the craft is hidden; the restore hook puts it back to null.
DynamicObject* g_hidden_craft = nullptr;
}

// The callbacks capture nothing and read the shell's globals at each call, so they follow later
// changes. The renderer pointers and the full-screen flag are copied here once: if Renderer or
// FullScreen changes, this must run again for the hosts to see it.
void intro_connect_shell() {
    MenuHost& h = menu_host();
    h.renderer = Renderer;
    h.pump = [] {
        pump_messages();
        mouse_buttons_look();  // a frame of the menu: its reads see the same buttons
    };
    h.close_requested = [] { return window_close_requested(); };
    h.key_next = [] { return key_next(); };
    h.screen_size = [](int& w, int& hh) { w = ScreenWidth, hh = ScreenHeight; };
    h.window_resize = [](int w, int hh) { WindowResize(w, hh); };
    h.mouse = [](int& x, int& y, int& b) { x = MouseX, y = MouseY, b = mouse_buttons_read(); };
    h.clear_mouse_buttons = [] { mouse_buttons_clear(); };
    h.set_return_screen = [](int s) { ReturnScreen = static_cast<uint16_t>(s); };
    h.options_screen_run = [] { options_screen_run(); };
    h.music_update = [] { music_update(); };
    // Both settings must agree: skip_intro set turns the intro off without the configuration being
    // read.
    h.intro_enabled = [] { return !Options.skip_intro && game_config().GetBool("PlayIntro"); };
    // Pair each hide with a restore: a second hide in a row would store the null PlayerCraft over
    // the saved pointer.
    h.hide_player_craft = [] {
        g_hidden_craft = PlayerCraft;
        PlayerCraft = nullptr;
    };
    // A craft that became the player's in the meantime stays; the saved pointer is dropped either
    // way.
    h.restore_player_craft = [] {
        if (!PlayerCraft) PlayerCraft = g_hidden_craft;
        g_hidden_craft = nullptr;
    };
    // The line goes through "%s", so a percent sign in it is printed and not taken as a format.
    h.log = [](const std::string& line) { game_log_printf("%s\n", line.c_str()); };
    h.pace = [] { game_frame_pace(); };
    h.wait_input = [](int ms) { game_wait_input(ms); };
    h.quick_start_question = [] { return quick_start_question(); };
    h.version_text = kVersionText;
    h.release_label = kReleaseLabel;
    h.full_screen = FullScreen != 0;

    FilmHost& f = film_host();
    f.renderer = Renderer;
    f.game_dir = sound_start_directory();
    f.key_ring_pop = [] { return key_ring_pop(); };
    f.now_ms = [] { return elapsed_ms(); };
    f.gfx_log = [](const char* text) { GfxLog.Write(text); };
    f.log = [](const std::string& line) { game_log_printf("%s\n", line.c_str()); };
}
