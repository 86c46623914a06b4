/*
 * Connects the management screens to the window, mouse, keyboard, sound device and picture
 * library. A screen's loop reads the mouse through a replaceable table of functions; the default
 * source first presents the page, then samples the buttons, moves typed keys into the kit's queue
 * and maps the pointer to page coordinates. The loop must end each pass with frontend_pass_wait,
 * because that call alone allows the next read to take a new look at the buttons. The sound and
 * background helpers work on shared objects that outlive a single screen.
 */
#include "frontend/fe_screen.h"

#include "frontend/fe_background.h"

#include <strings.h>

#include "gfx/GfxD3D.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/kit2d.h"
#include "platform/page_present.h"
#include "player/player.h"
#include "core/game_config.h"
#include "core/display.h"
#include "core/input_state.h"
#include "core/options.h"
#include "sound/sndFXMgr.h"
#include "sound/zqsound.h"

int32_t MouseButtonState = 0;
int32_t MouseRow = 0, MouseColumn = 0;

namespace {

FrontEndSounds g_sounds;
FrontEndPictures g_pictures;
// Zero means no library was set, and frontend_library then falls back to the first of
// LibraryHandles.
int g_library = 0;

// Moves the window's key ring into the kit's key queue: characters as their code, extended
// keys (0 then the scan code) as 256 + scan code.
void keys_from_ring() {
    auto& kit = plat::kit2d();
    while (!KeyRing.empty()) {
        int32_t k = KeyRing.pop();
        if (k == 0) {
            // A zero with nothing behind it is dropped. A complete pair such as 0, 72 becomes 328,
            // beyond the one-byte character codes.
            if (KeyRing.empty()) break;
            k = 256 + KeyRing.pop();
        }
        kit.push_key(k);
    }
}

// Puts the page on the render target when it changed since it was last put there (or the window
// must be shown again); screen_repaint then shows it. True when it drew.
std::unique_ptr<plat::PagePresenter> g_presenter;  // lives while the front end is open

bool page_present() {
    const plat::PageView page = plat::kit2d().page_view();
    if (!Renderer || !Renderer->pDD || !Renderer->pd3dDevice || !page.bgra) return false;
    if (!g_presenter) g_presenter = std::make_unique<plat::PagePresenter>();
    if (!RepaintWanted && !g_presenter->stale(*Renderer->pDD, page)) return false;
    // RepaintWanted is cleared only after the update succeeds, so a failed one is tried again on
    // the next call.
    if (g_presenter->update(*Renderer->pDD, page) != plat::d3d::kOk) return false;
    RepaintWanted = 0;
    g_presenter->draw(*Renderer->pd3dDevice, plat::page_rect(ClientWidth > 0 ? ClientWidth : 640,
                                                          ClientHeight > 0 ? ClientHeight : 480));
    return true;
}

// The first mouse read after a pass's wait is a new look at the buttons (core/input_state.h): every
// read of one pass sees the same buttons, however often the pass reads.
bool g_look_due = true;

void game_read_mouse(int& row, int& column, int& buttons) {
    screen_repaint(page_present());
    if (g_look_due) {
        g_look_due = false;
        mouse_buttons_look();
    }
    keys_from_ring();
    int x = 0, y = 0;
    plat::map_mouse_to_page(MouseX < 0 ? 0 : MouseX, MouseY < 0 ? 0 : MouseY, ClientWidth > 0 ? ClientWidth : 640,
                            ClientHeight > 0 ? ClientHeight : 480, x, y);
    plat::kit2d().set_mouse(x, y, plat::kPageWidth, plat::kPageHeight);
    row = y;
    column = x;
    const int32_t held = mouse_buttons_read();
    // Left wins when both are down: held 3 gives 1, held 2 gives 2.
    buttons = (held & 1) ? 1 : (held & 2) ? 2 : 0;
}

void game_show() { screen_repaint(page_present()); }

FrontEndInput game_input() {
    // The entries follow the field order of FrontEndInput. Some neighbours share a signature, such
    // as the two drop functions, so swapping them would still compile.
    return {game_read_mouse,
            [] { return game_config().NextCommand(CommandScope::Screens); },
            [] { game_config().ReadDevices(); },
            game_show,
            [](int key) { plat::input_devices().drop_key_press(plat::scan_code_of_character(key)); },
            [](int button) { plat::input_devices().drop_mouse_press(button); },
            [] {
                // Left goes first here as in game_read_mouse, so the time belongs to the button
                // that read reports.
                const int32_t bit = (MouseButtons & 1) ? 1 : (MouseButtons & 2) ? 2 : 0;
                return bit ? mouse_button_held_ms(bit, plat::clock_ms()) : int64_t{-1};
            }};
}

FrontEndInput g_input = game_input();

}  // namespace

void frontend_present_end() { g_presenter.reset(); }

FrontEndInput& frontend_input() { return g_input; }
void frontend_input_reset() { g_input = game_input(); }

void mouse_read(int& row, int& column, int& buttons) {
    // Zeroed first, so a source without read_mouse yields position 0, 0 and no button.
    row = column = buttons = 0;
    if (g_input.read_mouse) g_input.read_mouse(row, column, buttons);
}

void frontend_pass_wait(int64_t ms) {
    plat::clock_sleep_ms(ms);
    g_look_due = true;
}

void frontend_show() {
    if (g_input.show) g_input.show();
}

bool key_waiting() { return plat::kit2d().key_waiting(); }
int key_read() { return plat::kit2d().next_key(); }
void key_drain() { plat::kit2d().clear_keys(); }

FrontEndSounds& frontend_sounds() { return g_sounds; }
FrontEndPictures& frontend_pictures() { return g_pictures; }

std::unique_ptr<sndBuffer> frontend_sound_load(const char* name) {
    if (!TheSoundDevice) return nullptr;
    return TheSoundDevice->CreateBuffer(name, 0);
}

void frontend_sound_play(const std::unique_ptr<sndBuffer>& buffer) {
    if (!buffer || !game_config().IsEffectsOn()) return;
    // Rewinding first makes a repeated sound start from its beginning.
    buffer->SetPlayPosition(0);
    buffer->SetVolume(1.0f);
    buffer->Play(0);
}

void frontend_sound_stop(const std::unique_ptr<sndBuffer>& buffer) {
    if (buffer) buffer->Stop();
}

// The caller's pointer becomes null, which the play and stop functions accept and ignore.
void frontend_sound_free(std::unique_ptr<sndBuffer>& buffer) { buffer.reset(); }

void ClickSound() { frontend_sound_play(g_sounds.click); }

int frontend_library() { return g_library ? g_library : LibraryHandles[0]; }
void frontend_library_set(int handle) { g_library = handle; }

void screen_background_draw(const char* name) {
    // The old picture goes even when no name is given, so later redraws from ScreenBackground
    // cannot bring it back.
    FreeImage(ScreenBackground);
    if (name && *name) res_bitmap_load(frontend_library(), name, ScreenBackground);
    plat::kit2d().erase();
    DrawImage(ScreenBackground, 0, 0, false);
}

const ScreenImage& screen_background_image() { return ScreenBackground; }
void screen_background_free() { FreeImage(ScreenBackground); }
