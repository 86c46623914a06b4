// The window and display state the whole game reads: sizes, flags and the one renderer. The
// shell's window procedure and display-mode switch write it.
#pragma once

#include <cstdint>

class GfxD3D;

extern uint8_t FullScreen;                 // 1 unless -w
extern int32_t DisplayWidth, DisplayHeight;
extern int32_t ClientWidth, ClientHeight;
extern int32_t ScreenWidth, ScreenHeight;  // the size the game draws at
extern int32_t ScreenBitDepth;
extern uint8_t ActiveFlag, GraphicsReady, FocusLost;
extern int32_t FrontEndDrawing;            // a management screen draws through the 2D kit
extern uint8_t RepaintWanted;              // the window was exposed, resized or focused: show the
                                           // whole picture again (the front end clears it)
extern int32_t RunningFlag;                // game_main is running
extern int32_t FrameOffsetX, FrameOffsetY; // where the 640x480 page sits in the client area
extern int32_t ThreeDLogFlag;
extern GfxD3D* Renderer;                   // the one renderer (null without a window)

// The close request of the window: set once by closing it (logged "Window closed"); the flight
// loop, the management screens and the intro end on it through the orderly shutdown.
bool window_close_requested();
void window_close_request();  // what closing the window does (also for tests)
void window_close_forget();   // tests: as if the window had not been closed

// Services streaming sound, shows the 2D kit's 640x480 page after a management screen drew it
// into the render target (`drawn`: false when the target holds nothing new, and nothing is
// shown), then pumps messages. Shown pages keep the display's pace (platform/pacing.h). Runs
// what the shell installed; does nothing before that.
void screen_repaint(bool drawn = true);
void screen_repaint_install(void (*repaint)(bool drawn));
