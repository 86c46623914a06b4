// The saved-game slots of the profiles (ten per profile, <home>\save\player<P>.sg<S>), the save
// screen (screen 25, from the flight's command menu) and the profiles screen (screens 26 and
// 27): the slot list, the button bar, the save box, and the slot file's writer and reader.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "frontend/fe_image.h"
#include "player/player_file.h"

// Slot-list modes: 0 profiles screen, 1 save screen, 2 profiles screen while a profile is being
// replaced (slots listed, none can be chosen).
constexpr int kSlotsResume = 0, kSlotsSave = 1, kSlotsReplace = 2;
constexpr int kSlotCount = 10, kProfileCount = 10;
// Where the rows stand: row n at 80 + 30 n; slots at column 330, profiles at column 25.
constexpr int kSlotColumn = 330, kProfileColumn = 25, kFirstRowTop = 80, kRowStep = 30;
constexpr int kButtonBarRow = 430;

// The state the save and profiles screens share.
struct SlotScreenState {
    std::array<std::string, kSlotCount> titles;
    std::array<bool, kSlotCount> choosable{};
    // Row state of each profile: 1 readable, 3 free or unreadable while replacing, 0 otherwise.
    std::array<int, kProfileCount> profile_state{};
    std::array<std::string, kProfileCount> names;  // of the profile rows
    // Why a profile's player file, which is there, cannot be read (naming the file); empty for a
    // readable or a free row. Such a row is listed as damaged and its files are kept.
    std::array<std::string, kProfileCount> damage;

    int mode = kSlotsResume;
    int chosen_profile = -1;
    int chosen_slot = -1;
    bool form_open = false;        // the new-career form draws only disabled buttons
    bool saved_game_loaded = false;
    std::string last_error;        // of the last failed save or load, for the screen to show
    ScreenImage button, button_white, save_box;
    ScreenImage bar[4][2];         // load, exit, delete, start; [1] enabled
    FontRecord font;
};
SlotScreenState& slot_screen_state();

// Loads "blnkbut.bmp" (and its white copy), "srb00.bmp".."srb31.bmp", "ros-sa.bmp" and
// "cognac10.fgf"; frees them.
void slot_pictures_load();
void slot_pictures_free();

// Fills the slot table of a profile (titles from the slot files whose check value is right) and
// draws the slot column; choosable slots get buttons on layer 3.
void slot_list(int mode, int profile);
// Draws row `row` of a column (slot side or profile side) normal or white; the row's top.
int row_marker(int row, bool chosen, bool slot_side);
// The buttons of row 430 for the mode and the choices, on layer 4.
void button_bar();

// Reads the mouse until no button is held (the press that opened a screen or closed a box
// presses nothing under it afterwards).
void button_release_wait();

// Writes the current game into a slot of the current profile under a title (trimmed; stored as
// given, "SAVED GAME" is the caller's). False with the reason in last_error (and "Error saving
// profile" in the general debug log) when there is no profile 0..9, the title is one the list
// reads as a free slot ("<AVAILABLE>", "<BLANK>"), the flight saved game cannot be written or
// the file is not written whole; an earlier slot file then stays as it was.
bool saved_game_save(int slot, const std::string& title);
// A slot's file read and checked whole, its flight saved game included; empty with the reason
// (naming the file) in error when it is missing, foreign or damaged anywhere.
std::optional<PlayerFileContents> saved_game_read(int profile, int slot, std::string* error);
// Replaces the player record with a slot of the current profile and restores the career log and
// the flight saved game. The whole file is checked first (saved_game_read): a missing, foreign
// or damaged file is refused (false, reason naming the file in last_error) and nothing changes.
bool saved_game_load(int slot);

// The save screen: returns 0 with ActiveScreen 20 and FlightState 2.
int saved_games_screen();
// The profiles screen in mode 0 (screen 26) or 1 (screens 11 without a player and 27); returns
// the screen to go to (20 after resuming; the current ActiveScreen with FlightState 2 after
// leaving).
int profiles_screen(int mode);
// Deletes every file "<home>\save\player<P>.*" of a profile; stops at a file it cannot delete
// (logged). Returns the number deleted.
int DeleteProfileFiles(int profile);

// The name edit of a profile row of the profiles screen.
struct ProfileLine {
    // Starts editing the name of profile line n: white, the one-line edit of 13 characters at
    // column 110, row n x 31 + 88.
    static void BeginEdit(int line);
    static bool Editing();
    // Feeds the started edit the keys typed until Enter or Esc (or the window closes) and ends
    // it: the text after Enter, "" after Esc.
    static std::string TakeName();
};
