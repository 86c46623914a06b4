// The game's entry, its one window and the message pump.
//
// The window procedure (window_message) turns key and mouse messages into two small input
// rings and a mouse state that the rest of the game reads. Everything runs on the one thread
// that owns the window.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/window.h"
#include "core/display.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/input_state.h"

// Version texts shown in the title, the start banner and the main menu.
extern const char* const kVersionText;    // "2.2.09.02"
extern const char* const kBuildDate;      // "Mar 15 2001"
extern const char* const kReleaseLabel;   // may be empty

// The window and display state, the input rings and the mouse are core/display.h and
// core/input_state.h; the window procedure writes them.
extern plat::Window* GameWindow;

// Installs the shell's message pump and repaint under core's pump_messages and screen_repaint.
void shell_window_hooks_install();

// The pace of the frames of the main menu and the management screens (platform/pacing.h): holds
// the caller until one refresh of the display has passed since the previous such frame.
void game_frame_pace();
// Waits for the player: until a window event arrives or timeout_ms have passed, servicing the
// streaming sound first.
void game_wait_input(int timeout_ms);

// The program: splits the command line, opens the game log, loads the settings, creates the
// window and runs game_main. Returns the process exit status (fatal paths included).
int kvl_entry(int argc, char** argv);

// One running copy of the game per game folder (the start folder), and per home folder when the
// install settings put it elsewhere: "kvl.lock" in the folder, held while the game runs. False,
// with the message for the player naming the folder and the running copy, when another copy
// holds it, or naming the lock file when, in a folder the game can write to, it cannot be used (a
// folder or a link of that name). A folder the game cannot write to is used without the lock. The
// home folder is locked only by a game that holds its game folder.
bool game_folder_lock(std::string* message);
bool home_folder_lock(const std::string& home, std::string* message);

// Handles one window message (the window procedure).
void window_message(const plat::WindowMessage& m);
// True once the player closed the window; the game then leaves through the orderly shutdown.

// The "Resolution" setting ("WIDTHxHEIGHT"); 640 x 480 when absent or unreadable.
void resolution_setting(int32_t& width, int32_t& height);
// Display-mode switch: the client area becomes width x height (at least 640 x 480).
void WindowResize(int32_t width, int32_t height);
// Starts and stops the renderer on the window. A renderer start failure is fatal (exit code 1).
void gfx_start();
void gfx_stop();
// Makes window the game window: its messages go to the window procedure, the screen takes its
// client size, the graphics start on it (the renderer opens its picture libraries), then it is
// shown and its first messages are pumped.
void window_graphics_start(plat::Window& window);
