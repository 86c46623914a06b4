#include "hud/hud_host.h"

#include "shell/mathlib.h"

namespace {
GfxD3D* g_renderer = nullptr;
int32_t g_width = 640, g_height = 480;
}  // namespace

GfxD3D* hud_renderer() { return g_renderer; }
int32_t hud_screen_width() { return g_width; }
int32_t hud_screen_height() { return g_height; }
void hud_host_set(GfxD3D* renderer, int32_t width, int32_t height) {
    g_renderer = renderer;
    g_width = width;
    g_height = height;
}

int32_t hud_scale_x(int32_t x) { return muldiv_saturate(x, g_width, 640); }
int32_t hud_scale_y(int32_t y) { return muldiv_saturate(y, g_height, 480); }
