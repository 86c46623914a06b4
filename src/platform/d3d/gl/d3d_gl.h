// The OpenGL back end of d3d: real rendering into an SDL window through OpenGL 2.1's
// compatibility profile (fixed-function lighting, fog, alpha test and texture combiners).
//
// Every render target (the windowed target, the back buffers of a full-screen flip chain) is an
// off-screen frame buffer whose rows are stored top row first, as the device's rectangles and
// pre-transformed vertices count them; presenting (Flip of the primary surface, or a Blt into
// it) copies the target into the window and swaps. Textures keep their pixels in memory in
// their own format and go to OpenGL when first drawn after a change; colour-keyed texels become
// transparent. Locking a render target reads its pixels back (screen shots).
//
// The driver reports one device, named "OpenGL" with the renderer's name as description; it is
// a hardware device unless the renderer is Mesa's software rasteriser. Display modes are the
// display's own sizes and the usual window sizes that fit on it, each at 16 and 32 bits.
#pragma once

#include "platform/d3d/d3d.h"

struct SDL_Window;

namespace plat::d3d {

// Makes an OpenGL driver on a window made with SDL_WINDOW_OPENGL (it makes its own context).
// The window handle the Driver's window calls take may be null or this window.
Result create_gl_driver(SDL_Window* window, Driver** out);
// Picks the OpenGL back end on this window for every driver made from now on (set_driver_factory).
void use_gl_driver(SDL_Window* window);

}  // namespace plat::d3d
