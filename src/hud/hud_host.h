// What the flight screens need of the game shell's window start-up: the one renderer and the
// size the game draws at (the shell's Renderer, ScreenWidth and ScreenHeight); tests hand in
// their own with hud_host_set.
#pragma once

#include <cstdint>

class GfxD3D;

// The renderer the flight screens draw through; null: nothing is drawn.
GfxD3D* hud_renderer();
// The render target's size in pixels (640 x 480 until set).
int32_t hud_screen_width();
int32_t hud_screen_height();
void hud_host_set(GfxD3D* renderer, int32_t width, int32_t height);

// 640 x 480 layout coordinates to screen pixels (truncating).
int32_t hud_scale_x(int32_t x);
int32_t hud_scale_y(int32_t y);
