#include "frontend/fe_screen.h"

#include <strings.h>

#include "gfx/GfxD3D.h"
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
int32_t IconMenuLocked = 0;
int32_t PlayerVehicleKind = 0;
int32_t Current_Craft = 0, Current_Index = 0;
int32_t LocationKind = 0;

namespace {

FrontEndSounds g_sounds;
FrontEndPictures g_pictures;
ScreenImage g_background;
int g_library = 0;

// Moves the window's key ring into the kit's key queue: characters as their code, extended
// keys (0 then the scan code) as 256 + scan code.
void keys_from_ring() {
    auto& kit = plat::kit2d();
    while (!KeyRing.empty()) {
        int32_t k = KeyRing.pop();
        if (k == 0) {
            if (KeyRing.empty()) break;
            k = 256 + KeyRing.pop();
        }
        kit.push_key(k);
    }
}

// Puts the page on the render target; screen_repaint then shows it.
std::unique_ptr<plat::PagePresenter> g_presenter;  // lives while the front end is open

void page_present() {
    const plat::PageView page = plat::kit2d().page_view();
    if (!Renderer || !Renderer->pDD || !Renderer->pd3dDevice || !page.bgra) return;
    if (!g_presenter) g_presenter = std::make_unique<plat::PagePresenter>();
    if (g_presenter->update(*Renderer->pDD, page) != plat::d3d::kOk) return;
    g_presenter->draw(*Renderer->pd3dDevice, plat::page_rect(ClientWidth > 0 ? ClientWidth : 640,
                                                          ClientHeight > 0 ? ClientHeight : 480));
}

void game_read_mouse(int& row, int& column, int& buttons) {
    page_present();
    screen_repaint();
    keys_from_ring();
    int x = 0, y = 0;
    plat::map_mouse_to_page(MouseX < 0 ? 0 : MouseX, MouseY < 0 ? 0 : MouseY, ClientWidth > 0 ? ClientWidth : 640,
                            ClientHeight > 0 ? ClientHeight : 480, x, y);
    plat::kit2d().set_mouse(x, y, plat::kPageWidth, plat::kPageHeight);
    row = y;
    column = x;
    buttons = (MouseButtons & 1) ? 1 : (MouseButtons & 2) ? 2 : 0;
}

FrontEndInput game_input() { return {game_read_mouse, [] { return game_config().NextCommand(); }}; }

FrontEndInput g_input = game_input();

}  // namespace

void frontend_present_end() { g_presenter.reset(); }

FrontEndInput& frontend_input() { return g_input; }
void frontend_input_reset() { g_input = game_input(); }

void mouse_read(int& row, int& column, int& buttons) {
    row = column = buttons = 0;
    if (g_input.read_mouse) g_input.read_mouse(row, column, buttons);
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
    buffer->SetPlayPosition(0);
    buffer->SetVolume(1.0f);
    buffer->Play(0);
}

void frontend_sound_stop(const std::unique_ptr<sndBuffer>& buffer) {
    if (buffer) buffer->Stop();
}

void frontend_sound_free(std::unique_ptr<sndBuffer>& buffer) { buffer.reset(); }

void ClickSound() { frontend_sound_play(g_sounds.click); }

int frontend_library() { return g_library ? g_library : LibraryHandles[0]; }
void frontend_library_set(int handle) { g_library = handle; }

void screen_background_draw(const char* name) {
    FreeImage(g_background);
    if (name && *name) res_bitmap_load(frontend_library(), name, g_background);
    plat::kit2d().erase();
    DrawImage(g_background, 0, 0, false);
}

const ScreenImage& screen_background_image() { return g_background; }
void screen_background_free() { FreeImage(g_background); }

void condition_line_draw(int row, int column) {
    static const char* const kNames[] = {"CONDITION GREEN", "CONDITION YELLOW", "CONDITION RED", "EVACUATE"};
    static const int kColours[][3] = {{0, 170, 0}, {200, 200, 0}, {200, 0, 0}, {255, 80, 0}};
    int level = gamer ? gamer->ShipCondition : 1;
    if (level < 1 || level > 4) level = 1;
    auto& kit = plat::kit2d();
    const uint32_t keep = kit.colour();
    set_colour_rgb(kColours[level - 1][0], kColours[level - 1][1], kColours[level - 1][2]);
    DrawText(row, column, kAlignRight, kNames[level - 1]);
    kit.set_colour(keep);
}

int icon_menu_run(int, int, int) { return 0; }

void current_craft_refresh() {
    PlayerVehicleKind = 0;
    if (!gamer || strcasecmp(gamer->AssetClass.c_str(), "None") == 0) PlayerVehicleKind = 4;
    Current_Craft = PlayerVehicleKind;
    Current_Index = 0;
}

int location_kind() { return gamer && !gamer->DockLocation.empty() ? 1 : 0; }
