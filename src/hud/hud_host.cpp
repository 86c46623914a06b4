/*
 * Keeps the renderer and screen size in the shell's globals and scales 640 x 480 layout
 * coordinates to the current screen.
 */
#include "hud/hud_host.h"

#include "core/mathlib.h"
#include "core/display.h"

// The shell's renderer and screen size.
GfxD3D* hud_renderer() { return Renderer; }
int32_t hud_screen_width() { return ScreenWidth; }
int32_t hud_screen_height() { return ScreenHeight; }
void hud_host_set(GfxD3D* renderer, int32_t width, int32_t height) {
    Renderer = renderer;
    ScreenWidth = width;
    ScreenHeight = height;
}

// At width 1024, x = 320 gives 512.
int32_t hud_scale_x(int32_t x) { return muldiv_saturate(x, ScreenWidth, 640); }
int32_t hud_scale_y(int32_t y) { return muldiv_saturate(y, ScreenHeight, 480); }
