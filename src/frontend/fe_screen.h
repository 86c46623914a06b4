// What every management screen shares besides images and hot spots: reading the mouse and
// keys (through the game's window pump), the shared pictures and sounds, the screen background,
// the condition line, the icon menu bar and the player's vehicle copies.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frontend/fe_image.h"

class sndBuffer;

// ---- Input ----
// Mouse button state published by the event loop: 0 none, 1 left, 2 right.
extern int32_t MouseButtonState;
extern int32_t MouseRow, MouseColumn;

// Where the front end reads its input. The game's source pumps the window messages, shows the
// page and moves key-ring entries into the kit's key queue; tests install their own.
struct FrontEndInput {
    // Pumps messages and repaints; gives the mouse in the 640 x 480 space and the button state.
    std::function<void(int& row, int& column, int& buttons)> read_mouse;
    // The next bound command of the screens' table that fired (GameConfig::NextCommand in the
    // game); 0 none.
    std::function<int32_t()> next_command;
    // Forgets the key and button presses the devices hold unread (GameConfig::ReadDevices in
    // the game): what was pressed before the screens opened is not read with a later key.
    std::function<void()> drop_presses;
    // Puts the page on the window without reading input (the passes of a wipe).
    std::function<void()> show;
    // Forgets the device press of the key that typed a key code (key_read's codes), or of a mouse
    // button (0 left, 1 right), that a box has answered to: it does not also reach the bound
    // commands. The other presses stay.
    std::function<void(int key)> drop_key;
    std::function<void(int button)> drop_button;
    // How long the button the last read showed down has been held, by the button's own event
    // times: from its press to its release when the release has come already, else to now; -1
    // when not known (none: the loop counts from the first firing instead).
    std::function<int64_t()> held_ms;
};
FrontEndInput& frontend_input();
// Restores the game's input source.
void frontend_input_reset();

// Releases what showing the page through the renderer holds (when the front end closes).
void frontend_present_end();

// Shows the page as drawn so far (through the input source's show).
void frontend_show();
// Reads the mouse (which also repaints the window and pumps messages).
void mouse_read(int& row, int& column, int& buttons);
// Ends a pass of a screen's loop: sleeps `ms`. The buttons move on (by one change of each) only at
// the pass's first mouse read after this: all reads of one pass see the same buttons, and a press
// and its release that came together show down to one pass and up to the next.
void frontend_pass_wait(int64_t ms);
// A key is waiting in the kit's queue.
bool key_waiting();
// The next key (characters as their code, Enter 13, Esc 27, Backspace 8); 0 when none.
int key_read();
// Empties the key queue.
void key_drain();

// ---- Shared assets ----
struct FrontEndSounds {
    std::unique_ptr<sndBuffer> slide, click, strip, popup, change, spare;
};
FrontEndSounds& frontend_sounds();
struct FrontEndPictures {
    ScreenImage arrows[6][2];
    ScreenImage icons[12];
    ScreenImage corners[4];  // top-left, top-right, bottom-left, bottom-right
    ScreenImage box;
};
FrontEndPictures& frontend_pictures();
// A buffer made from a WAV file of the sound library; null without a sound device.
std::unique_ptr<sndBuffer> frontend_sound_load(const char* name);
// Plays a buffer once at full volume when the "Effects" setting is on.
void frontend_sound_play(const std::unique_ptr<sndBuffer>& buffer);
void frontend_sound_stop(const std::unique_ptr<sndBuffer>& buffer);
void frontend_sound_free(std::unique_ptr<sndBuffer>& buffer);
// The click of a pressed hot spot.
void ClickSound();

// The front end's resource library (the game's data archive).
int frontend_library();
void frontend_library_set(int handle);

// ---- Screen background ----
// Loads a picture as the screen's background (ScreenBackground), draws it opaque at the top-left
// corner at once (no wipe). Black page when name is empty.
void screen_background_draw(const char* name);
const ScreenImage& screen_background_image();
void screen_background_free();

// The background, condition line, hover highlight and vehicle queries are in fe_background.h;
// the icon menu bar, popup lists and state sprites in fe_widgets.h.
