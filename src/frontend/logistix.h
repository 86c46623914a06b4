// The logistics computer (front-end screen 18): the screen's entry and page loop, the pages of
// power and cargo and the craft loadout, and the helpers the logistics, trade, launch and
// loadout screens share (level colours, bar gauges, item labels, deck names, bay space, the
// category buttons and the craft pictures).
//
// Vehicle kinds are those of PlayerVehicleKind (fe_background.h): 0 the capital ship, 1 a flight
// craft, 2 a shuttle, 3 a ground vehicle, 4 none. Item categories of the decks page: 0 decks,
// 1 flight craft, 2 shuttles, 3 ground vehicles, 4 transporter, 5 drones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/fe_image.h"

struct AssetClass;

// ---- Colours ----
struct LxColour {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const LxColour&, const LxColour&) = default;
};
inline constexpr LxColour kLxGrey{170, 170, 170}, kLxGreen{85, 255, 85};
// Green (0, 170, 0) when value / reference (in floating point) is at least 0.9, yellow at least
// 0.5, else red (170, 0, 0): a reference of 0 gives green for a positive value, red otherwise.
LxColour LevelColour(double value, double reference);
// A ship system's line: not scheduled or suspended (0, 5) pale, under repair (4) cyan, otherwise
// by condition: below 15 red, below 90 yellow, else green.
LxColour SystemStatusColour(int status, int condition);
void lx_colour_set(LxColour c);

// ---- Bar gauges ----
// Columns of a gauge's fill: percent (held to 0..100) x (fill width - 4) / 100 + 4.
int bar_fill_width(int percent, int fill_width);
// The frame and fill pictures BarGauge draws ("slider01/02.bmp" on the power page,
// "slider05/06.bmp" on the cargo and loadout pages); loading frees the earlier pair.
void gauge_images_load(const char* frame, const char* fill);
void gauge_images_free();
const ScreenImage& gauge_frame();
// The frame over a copy of the background at (y, x), the fill keyed at (3, 14) of it.
void BarGauge(int y, int x, int percent);

// ---- Labels ----
// "%s %s" of the category word ("", "FC", "SC", "OC", "TP", "DRONE") and " DECK  %d" (the
// sub deck " S-DECK") or " %d" of n + 1; the word alone for n < 0 and for category 4.
std::string ItemLabel(int category, int n);
// The same without the space, from "CC", "FC", "SC", "OC", "TP", "DR" and " DECK %d" or "%d".
std::string ItemShortLabel(int category, int n);
// The deck or craft of a system index or of a clean-up duty code (738-741).
const char* DeckName(int code);

// ---- The player's vehicle and its bays ----
// Items of a category: 4 decks, else the player's class's craft count (0 for 4 and 5).
int ItemCount(int category);
// The class of item n of a category (n held to the category's items); category 0 the player's
// own class; null when there is none.
const AssetClass* CraftClass(int category, int n);
// The space one unit of an item takes in a hold (its unsigned 16-bit displacement).
int item_space(int item);
// Units of an item the player's current vehicle carries.
int ItemAboardCount(int item);
// Capacity and free space of bay 0..3 of the current vehicle: aboard the capital ship the class's
// cargo bays (0, 1) and weapon bays (2, 3); a flight craft's bay 0 is its 10 weapon slots; a
// shuttle's bay 0 its 2000-unit hold and bay 1 a loaded drone's 1000 units (capacity 0 while no
// drone is loaded or the drone is deployed or destroyed); a ground vehicle's bay 0 its 500-unit
// hold and bay 1 its 10 weapon slots.
int BayCapacity(int bay);
int BayFreeSpace(int bay);
// The bay labels of a vehicle kind (empty for kind 4).
const std::vector<const char*>& bay_labels(int kind);
// "FINANCES: %s" in green centred between columns 45 and 300 at row 400.
void ShowFinances();

// ---- Shared pictures ----
// Loads (freeing earlier copies) or frees "lxbut%d%d.bmp", categories 1..8, forms 0 and 1.
void CategoryButtons(bool load);
const ScreenImage& category_button(int category, int form);
// Loads or frees the launch screen's craft pictures "crabut%02d%d.bmp", crafts 1..16, states 0, 1.
void craft_pictures(bool load);
const ScreenImage& craft_picture(int craft, int state);

// ---- The screen ----
// Tab t (1 decks and craft, 2 cargo, 3 power) is offered aboard a vehicle of that kind.
bool tab_offered(int kind, int tab);
// The tab whose place the loadout button takes (the first one not offered), or 0 when the
// vehicle gets no loadout button: a flight craft whose class lists capability 5 or a ground
// vehicle whose class lists capability 4.
int loadout_button_tab(int kind, const AssetClass* vehicle_class);
// Entries of the cargo page's category menu: 8 aboard a shuttle, else 7.
int category_menu_size(int kind);

struct LogistixState {
    int category = 0, item = 0;  // the decks page's selection
    int cargo_category = 0, cargo_first = 0, cargo_item = -1;
    int quantity = 0;            // moved into the pod by this transfer, or the loadout quantity
    bool loadout = false;
    int location_kind = 0;
    int loadout_tab = 0;         // where the loadout button stands (0 none)
};
LogistixState& logistix_state();
// Blacks out the tabs the current vehicle is not offered and draws the loadout button in its place.
void logistix_tabs_draw();

// Runs the screen; the next screen number (0 when entered with another screen current).
int LogistixScreen();
// Tab 3: returns the next choice.
int PowerPage(int flag);
// Tab 2 and the loadout (choice 99): return the next choice.
int CargoPage();
int LoadoutPage();

// ---- Page rules (drawing aside) ----
// One step up or down of the power entry at a position; true when the level changed.
bool power_raise(int entry);
bool power_lower(int entry);
// Items of a cargo category (first, last); categories outside 0..7 give (0, -1).
std::pair<int, int> cargo_category_range(int category);
// The items the cargo list shows from `first` (at most 21): category 6 only carried ones.
std::vector<int> cargo_lines(int category, int first, bool loadout);
// The loadout's item range aboard the current vehicle (first, last).
std::pair<int, int> loadout_range();
// A transfer button (-1, +1, or 0: the whole ship's stock) for the selected item: the pod takes or
// gives back what it can, the stock changes by the opposite and the quantity by the amount moved.
// Returns the amount moved.
int pod_transfer(int item, int value);
// The pod buttons: 1 dumps every entry, 0 returns every entry to the ship's stock.
void pod_button(int value);
// The loadout's plus (+1) and minus (-1) for an item on the current vehicle's weapon slots (the
// quantity stays within 0..10); true when a slot changed.
bool loadout_step(int item, int delta);
