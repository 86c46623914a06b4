// The intro (the maker's logo film) and the main menu: a full-screen picture with four hot
// spots, quit, quick start, saved games (the profiles screen that loads them) and the options
// screen, chosen by mouse or key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class GfxD3D;

// A clickable rectangle of the menu in the 640x480 reference space (edges inclusive). The id
// is the scan code of the key that chooses it.
struct MenuHotspot {
    int32_t id = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

constexpr int kMainMenuHotspots = 7;
constexpr int32_t kMenuQuit = 16;        // Q
constexpr int32_t kMenuQuickStart = 23;  // I
constexpr int32_t kMenuOptions = 46;     // C
constexpr int32_t kMenuSavedGames = 38;  // L
constexpr int32_t kMenuKeyYes = 21;      // Y, answering the menu's question
constexpr int32_t kMenuKeyNo = 49;       // N
// The profiles screen in its resume mode, where a profile's saved-game slots are loaded; the
// saved-games choice leaves it in ReturnScreen.
constexpr int kMenuSavedGamesScreen = 26;
// The profiles screen in its mode that starts careers, shown when there is no player to resume.
constexpr int kNewCareersScreen = 27;
extern const MenuHotspot kMainMenuHotspotTable[kMainMenuHotspots];

// What the intro and the menu need from the shell.
struct MenuHost {
    GfxD3D* renderer = nullptr;
    std::function<void()> pump;                          // pump_messages
    std::function<bool()> close_requested;               // the player closed the window
    std::function<int()> key_next;                       // next key code, 0 when none
    std::function<void(int&, int&)> screen_size;         // the size the game draws at
    std::function<void(int, int)> window_resize;         // WindowResize
    std::function<void(int&, int&, int&)> mouse;         // x, y, buttons (bit 0 left)
    std::function<void()> clear_mouse_buttons;
    std::function<void(int)> set_return_screen;
    std::function<void()> options_screen_run;
    std::function<void()> music_update;
    std::function<bool()> intro_enabled;                 // not -N and PlayIntro on
    std::function<void()> hide_player_craft;             // remember and clear it
    std::function<void()> restore_player_craft;          // when nothing else set one
    std::function<void()> after_menu;                    // free the bitmap cache, clear the frame
    std::function<void()> forget_engine_sound;
    std::function<void(bool)> raise_priority;            // true: raise (remembering), false: restore
    std::function<void(const std::string&)> log;         // the game log: what the menu did
    std::function<void()> pace;                          // holds a frame to the display's pace
    std::function<void(int)> wait_input;                 // sleeps until input or timeout ms
    // The question to answer before a quick start (Y starts it, N keeps the menu); empty: none.
    std::function<std::string()> quick_start_question;
    std::string version_text = "2.2.09.02";
    std::string release_label;
    bool full_screen = false;
};
MenuHost& menu_host();

// The logo film "qvlogo" at 640x480, unless the intro is off.
void intro_play();
// The main menu until a choice other than the options screen: 1 quit, 4 saved games
// (ReturnScreen 26), 5 quick start.
int main_menu_run();
// One showing of the menu over the background texture: 1 quit (also when the window is
// closed), 3 options shown or screen size changed (show again), 4 saved games (ReturnScreen
// set to 26), 5 quick start (after a Y to the host's question, when it has one). The menu is drawn when it shows first and again when the mouse
// moved (the hot spot under it lights), at the display's pace; between passes that choose
// nothing it waits for input (at most kMenuInputWaitMs, so the music is kept fed).
int main_menu_loop(int texture);
constexpr int kMenuInputWaitMs = 50;
// Draws the menu (fade colour 0: none; message null: none); the id of the hot spot under the
// mouse, -1 when none.
int main_menu_draw(int texture, uint32_t fade_colour, const char* message);
// The hot spot's id when (x, y) lies inside it scaled from 640x480 to the screen size, else 0.
int menu_hotspot_hit(const MenuHotspot& spot, int x, int y, int screen_width, int screen_height);
