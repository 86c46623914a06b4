#include "hud/hud.h"

#include "gfx/GfxD3D.h"
#include "platform/fs.h"
#include "shell/mainloop.h"
#include "shell/winmain.h"

int32_t ViewState = 0;
int32_t HideCockpit = 0;
uint32_t BackgroundColour = 0xFF000020;

namespace {
int64_t g_frames = 0;
}

void frame_clear() {
    if (!Renderer) return;
    Renderer->SetClearValue(1, &BackgroundColour);
    Renderer->Clear(1 | 2);
}

void draw_all() {
    ++g_frames;
    if (Renderer) {
        Renderer->BeginScene();
        frame_clear();
    }
    MenuViewKey = ViewState;
    menu_frame_gate();
    if (Renderer) {
        Renderer->EndScene();
        Renderer->Flip();
    }
}

bool screenshot_save(const char* file_name) {
    if (!Renderer) return false;
    const auto path = plat::fs_resolve_for_create(file_name);
    return path && Renderer->SaveScreenShot(path->c_str());
}

// Without a craft every look direction is the command craft's forward view.
void cockpit_view_select(int) { ViewState = 0; }

void tacops_draw(int32_t) {
    MenuViewKey = 32;
    const int32_t hidden = HideCockpit;
    HideCockpit = 0;
    menu_frame_gate();
    HideCockpit = hidden;
}

void tacops_enter(int) {
    ViewState = 32;
    LastMenuViewKey = -1;
}

void animate_init() {}
void debris_init() {}
void stars_init() {}
void planet_init(int32_t) {}
int64_t frames_drawn() { return g_frames; }
