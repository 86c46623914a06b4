// The OpenGL back end of d3d: real rendering into an SDL window through OpenGL 2.1's
// compatibility profile (fixed-function lighting, fog, alpha test and texture combiners).
//
// Every render target (the windowed target, the back buffers of a full-screen flip chain) is an
// off-screen frame buffer whose rows are stored top row first, as the device's rectangles and
// pre-transformed vertices count them; presenting (Flip of the primary surface, or a Blt into
// it) copies the target into the window and swaps; the swap waits for the display's vertical
// blank where the driver offers that (platform/pacing.h), and a hidden or minimised window takes
// none. Textures keep their pixels in memory in
// their own format and go to OpenGL when first drawn after a change; colour-keyed texels become
// transparent. Locking a render target reads its pixels back (screen shots).
//
// The driver reports one device, named "OpenGL" with the renderer's name as description; it is
// a hardware device unless the renderer is Mesa's software rasteriser. Display modes are the
// display's own sizes and the usual window sizes that fit on it, each at 16 and 32 bits.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/d3d/d3d.h"

struct SDL_Window;

namespace plat::d3d {

// Makes an OpenGL driver on a window made with SDL_WINDOW_OPENGL (it makes its own context).
// The window handle the Driver's window calls take may be null or this window.
Result create_gl_driver(SDL_Window* window, Driver** out);
// Picks the OpenGL back end on this window for every driver made from now on (set_driver_factory).
void use_gl_driver(SDL_Window* window);

// Where a window shows the device's frames, for programs that draw their own menus and bars
// round the 3D view. The view area is the part of the window (pixels, top row 0) the client
// rectangle stands for and the target is copied into; an empty rectangle (the default) is the
// whole window. The rest of the window is cleared to black on every present.
void set_gl_view_area(SDL_Window* window, const Rect& area);
Rect gl_view_area(SDL_Window* window);
// Called on every present after the frame is in the window and before it is shown, with the
// window's drawable size and its OpenGL context current (the menus and bars draw there). The
// hook must leave the texture units and client arrays as it found them. Null removes it.
void set_gl_present_hook(SDL_Window* window, std::function<void(int width, int height)> hook);
// The program clock (plat::clock_ms) at the window's last present; -1 before the first. Loops
// that keep the display's pace (platform/pacing.h) count every present, wherever it came from.
int64_t gl_last_present_ms(SDL_Window* window);

}  // namespace plat::d3d
