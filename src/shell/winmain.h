// The game's entry, its one window and the message pump.
//
// The window procedure (window_message) turns key and mouse messages into two small input
// rings and a mouse state that the rest of the game reads. Everything runs on the one thread
// that owns the window.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/window.h"
#include "shell/game_log.h"

class GfxD3D;

// Version texts shown in the title, the start banner and the main menu.
extern const char* const kVersionText;    // "2.2.09.02"
extern const char* const kBuildDate;      // "Mar 15 2001"
extern const char* const kReleaseLabel;   // may be empty

// A ring of 16 int32 slots. A push into a full ring drops the new entry (the unread entries
// are kept); empty when both positions are equal, so it holds at most 15 entries.
struct InputRing {
    static constexpr int kSlots = 16;
    int32_t slots[kSlots] = {};
    int read = 0, write = 0;

    bool push(int32_t value);   // false when the ring is full (the value is dropped)
    int32_t pop();              // the next entry, 0 when empty
    bool empty() const { return read == write; }
    void reset() { read = write = 0; }
};

// Window and display state.
extern uint8_t FullScreen;                 // 1 unless -w
extern int32_t DisplayWidth, DisplayHeight;
extern int32_t ClientWidth, ClientHeight;
extern int32_t ScreenWidth, ScreenHeight;  // the size the game draws at
extern int32_t ScreenBitDepth;
extern uint8_t ActiveFlag, GraphicsReady, FocusLost;
extern int32_t FrontEndDrawing;            // a management screen draws through the 2D kit
extern int32_t RunningFlag;                // game_main is running
extern int32_t FrameOffsetX, FrameOffsetY; // where the 640x480 page sits in the client area
extern int32_t MouseX, MouseY, MouseButtons;
extern int32_t ShiftFlag, AltFlag, CtrlFlag, CharConsumed;
extern uint8_t CheatFlag;
extern int32_t ThreeDLogFlag;
extern InputRing KeyRing;                  // characters; extended keys as 0 then the scan code
extern InputRing ScanRing;                 // scan * 256 + character, bit 16 Shift, bit 17 Alt, bit 18 Ctrl
extern GfxD3D* Renderer;                   // the one renderer (null without a window)
extern plat::Window* GameWindow;

// The game log (kvldebug.log, opened by -d) is shell/game_log.h. This writes to it only when the
// log level is above `level` (the format is our own, never a language text).
void game_log_above(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The program: splits the command line, opens the game log, loads the settings, creates the
// window and runs game_main. Returns the process exit status (fatal paths included).
int kvl_entry(int argc, char** argv);

// Handles one window message (the window procedure).
void window_message(const plat::WindowMessage& m);
// Services streaming sound, then handles every waiting window event. Returns 1.
int pump_messages();
// True once the player closed the window; the game then leaves through the orderly shutdown.
bool window_close_requested();
void window_close_request();  // what closing the window does (also for tests)
void window_close_forget();   // tests: as if the window had not been closed

int32_t key_ring_pop();   // pumps messages, then the next key-ring entry (0 when empty)
int32_t scan_ring_pop();  // pumps messages, then the next scan-ring entry (0 when empty)
bool key_is_down(int scan_code);
// Milliseconds since the first call (which returns 0).
int64_t elapsed_ms();
void elapsed_ms_reset();  // the next call fixes the zero again (tests)

// The "Resolution" setting ("WIDTHxHEIGHT"); 640 x 480 when absent or unreadable.
void resolution_setting(int32_t& width, int32_t& height);
// Display-mode switch: the client area becomes width x height (at least 640 x 480).
void WindowResize(int32_t width, int32_t height);
// Shows the 2D kit's 640x480 page after a management screen drew it, then pumps messages.
void screen_repaint();
// Starts and stops the renderer on the window. A renderer start failure is fatal (exit code 1).
void gfx_start();
void gfx_stop();
