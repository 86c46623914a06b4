// The drawing side of appkit: Dear ImGui over the SDL window, the menu bar, the status bar and the
// message boxes and prompts, drawn over every presented frame. Internal to appkit.
#pragma once

#include <functional>
#include <string>

#include "platform/appkit/appkit_dialogs.h"

union SDL_Event;
struct SDL_Window;

namespace plat::appkit {

class App;
class Dialog;

namespace ui {

// Starts Dear ImGui for the window (the OpenGL side starts on the first present). False when it
// is already running for another window.
bool init(SDL_Window* window, App* app);
void shutdown();
bool running();
// Gives an SDL event to the menus; true when they take it (the view then does not see it).
bool take_event(const SDL_Event& event);
// Heights in pixels of the menu bar and the status bar. The menu bar wraps: in a window too
// narrow for every menu title on one row it takes as many rows as the titles need (for a window
// `windowWidth` pixels wide; below 0, the window as it is).
int menu_bar_height(int windowWidth = -1);
int status_bar_height();
int toolbar_height();
// The dialogs shown over the frame, the last one on top and the only one taking input.
void push_dialog(Dialog* dialog);
void remove_dialog(Dialog* dialog);
// Queues a message box; it shows until its button is pressed, then `done` gets the answer.
void queue_message(const std::string& text, const std::string& caption, int kind, std::function<void(int)> done);
// Queues a one-line text prompt (a file name); `done` gets the text on OK.
void queue_prompt(const std::string& title, const std::string& initial, std::function<void(const std::string&)> done);
// True while a message box, prompt or dialog waits.
bool modal_open();
// The window rectangle (program window pixels) the waiting message box was last drawn at; 0s
// when none waits or it has not been drawn. A box's text wraps so that it stays inside the window.
Rect message_rect();
// True while the box or dialog on top is on its way to taking keys (not yet drawn on screen, or
// its text field given the keyboard and not yet holding it): keys typed meanwhile are for it and
// wait in the window system's queue.
bool keys_wait();
// Where the menu bar's title `label` (as shown, without '&') was last drawn (program window
// pixels); 0s when it has not been drawn.
Rect menu_title_rect(const std::string& label);
// Where the top dialog's window, the file dialog's name field and Open/Save button, and a laid-out
// dialog's first control were last drawn (program window pixels; "window", "name", "button",
// "first"); 0s when not drawn.
Rect dialog_part_rect(const std::string& part);
// A control's or menu item's text as shown: "&x" marks x as the mnemonic and shows x, "&&" shows
// one '&'.
std::string shown_label(const std::string& text);

}  // namespace ui
}  // namespace plat::appkit
