/*
 * Defines the shared display state with its starting values, a close flag and a repaint hook. The
 * flag stays set until window_close_forget clears it, and screen_repaint passes its argument to
 * the installed function, if there is one.
 */
#include "core/display.h"

#include "core/game_log.h"

uint8_t FullScreen = 1;
int32_t DisplayWidth = 800, DisplayHeight = 600;
int32_t ClientWidth = 640, ClientHeight = 480;
int32_t ScreenWidth = 640, ScreenHeight = 480;
int32_t ScreenBitDepth = 16;
uint8_t ActiveFlag = 0, GraphicsReady = 0, FocusLost = 0;
int32_t FrontEndDrawing = 0;
uint8_t RepaintWanted = 0;
int32_t RunningFlag = 0;
int32_t FrameOffsetX = 0, FrameOffsetY = 0;
int32_t ThreeDLogFlag = 0;
GfxD3D* Renderer = nullptr;

namespace {
void (*g_repaint)(bool) = nullptr;
bool g_close_requested = false;
}  // namespace

bool window_close_requested() { return g_close_requested; }
void window_close_request() {
    // Logged before the flag is set, so repeated requests add no further lines.
    if (!g_close_requested) game_log_printf("Window closed\n");
    g_close_requested = true;
}
void window_close_forget() { g_close_requested = false; }

void screen_repaint_install(void (*repaint)(bool)) { g_repaint = repaint; }

void screen_repaint(bool drawn) {
    if (g_repaint) g_repaint(drawn);
}
