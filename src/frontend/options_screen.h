// The options screen (front-end screen 7): sound, display, effects and flight-control settings
// and the key bindings of the joystick and of the person on foot. It edits its own copy of the
// settings (the two tables below, kept for the whole run) and writes them back to the settings
// object and kvlconfig.ini only when the player chooses save. It applies nothing itself: the
// game re-reads the settings when the screen closes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ConfigFile;

// One editable setting: its slot in the position array, its settings key, label, value texts
// (the list ends at the first empty text), the position used when the stored value is not in
// the list, and the width of its value field (the widest value in the current font, plus 2).
struct OptionRow {
    int32_t setting = 0;
    const char* name = "";
    const char* label = "";
    std::array<std::string, 12> values;
    int32_t default_position = 0;
    int32_t field_width = 0;
};

struct BindingEntry {
    const char* label = nullptr;  // null ends the page
    int32_t command = 0;          // 0: a blank placeholder
    std::string key_text;         // the binding in the settings' text form
};

struct BindingPage {
    const char* name = "";
    std::vector<BindingEntry> entries;
};

constexpr int kOptionRows = 23;        // the options page
constexpr int kJoystickRows = 3;       // above the bindings of the page "JOYSTICK"
constexpr int kOptionSettings = kOptionRows + kJoystickRows;
constexpr int kBindingRowsShown = 18;  // binding entries a page shows at once

struct OptionsTables {
    std::array<OptionRow, kOptionSettings> rows;  // the options page's rows, then the joystick rows
    std::array<int16_t, 29> positions{};          // by setting number: index into the row's values
    std::array<BindingPage, 2> pages;             // 0 "JOYSTICK", 1 "FIRST PERSON"
    int page = 0;
    int scroll = 0;      // first entry shown, a multiple of 18
    int selected = -1;   // the entry being captured
};
// The screen's tables, built on first use with the default texts.
OptionsTables& options_tables();
// Puts the tables back as first built (tests).
void options_tables_reset();

// The "SCREEN RESOLUTION" values for a device's display modes: smallest area first, duplicates
// dropped, modes below 640 x 480 left out, at most 10, as "%dx%d".
std::vector<std::string> resolution_list(const std::vector<std::pair<int, int>>& modes);
// The (width, height) of every mode of the selected display device; empty without one.
std::vector<std::pair<int, int>> selected_device_modes();

// The current settings and bindings into the tables.
void options_load(const ConfigFile& config);
// The tables into the settings object (no file is written; Save does that).
void options_save(ConfigFile& config);
// A step by an arrow's value over rows [first, first + count): v >= 1 steps row v forward,
// v <= 0 steps row -v back, both wrapping.
void options_step(int first, int count, int32_t v);
// The value text a row shows now.
const std::string& option_value(const OptionRow& row);

// What capturing a binding reads; the game's reads the devices through the settings object.
struct CaptureInput {
    std::function<void()> poll;                              // pumps the window
    std::function<std::optional<std::string>()> pressed;     // the input held now, named
    std::function<int()> click;                              // a new click's code, else 0
    std::function<int()> held_key;                           // the first held key, 0 none
    std::function<bool()> closing;                           // the window is closing
};
CaptureInput capture_input_game();
// Two key texts name the same input (as the settings read them).
bool same_input(const std::string& a, const std::string& b);
// Another action that holds the input a key text names: an entry of the screen (its label;
// `in_tables`, which the player may move it from) or a binding the screen does not list (its
// name, upper-cased): one of the entry's own table, or a management screen's key, which no
// entry takes but the one the shipped settings give it (CAMERA TYPE's F8). An empty name when
// the input is free or the entry's own.
struct BindingHolder {
    std::string name;
    bool in_tables = false;
};
BindingHolder binding_holder(const ConfigFile& config, const BindingEntry& entry, const std::string& key_text);
// Moves the input to the entry: every other entry that names it is left without a key.
void binding_move(BindingEntry& entry, const std::string& key_text);
// Waits out the click that chose the entry, then takes the first input held as its key text
// (true), or ends without change on a click or a window close (false).
bool options_capture(BindingEntry& entry, const CaptureInput& input);

// Runs the screen; returns the next screen (ReturnScreen, or 99 when that is this screen).
int OptionsScreen();
