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
struct SystemIndexRow;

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
// Unrolls the plain and lit buttons of the listed categories (0-based) stacked at (row, column),
// each as high as a button plus 1, and gives the index in the list of the one clicked, -1 when the
// pointer leaves; the area is restored from the background afterwards.
int CategoryPopup(const std::vector<int>& categories, int row, int column);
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
    // The decks page: first item of the strip (a multiple of 4), selected system and its line
    // (-1 none), system list page, engineering page offset.
    int first_item = 0, system = -1, system_line = -1, system_page = 0, engineer_offset = 0;
    int base_repair_wait = 0;    // minutes the longest base repair bought takes
};
LogistixState& logistix_state();
// Blacks out the tabs the current vehicle is not offered and draws the loadout button in its place.
void logistix_tabs_draw();

// Runs the screen; the next screen number (0 when entered with another screen current).
int LogistixScreen();
// Tab 3: returns the next choice.
int PowerPage(int flag);
// Tab 1, the decks and craft page: returns the next choice.
int DecksPage();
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
// quantity stays within 0..10), by the loadout screen's rules: plus takes one unit from the ship's
// stock (none in stock: nothing; while unlimited: none taken), minus returns one (a return the bay
// cannot take keeps the slot). True when a slot changed.
bool loadout_step(int item, int delta);
// Whether the loadout's plus is lit for the item: a free weapon slot and the item in stock.
bool loadout_plus_lit(int item);

// The name of an item (the special items by their own names); "" outside the table.
std::string lx_item_name(int item);

// ---- The decks and craft page (lx_decks.cpp): item states of categories 0 decks, 1 flight craft,
// 2 shuttles, 3 ground vehicles, 5 drones (also used by the launch and loadout screens) ----
// Deployed: status 10 (a vehicle or drone in a shuttle follows the shuttle); never while the player
// is aboard a vehicle.
bool ItemDeployed(int category, int n);
// Aboard the carrier (a vehicle or drone in a shuttle only while the shuttle is); decks always.
bool ItemAboard(int category, int n);
// Neither destroyed nor out of service (a drone: not destroyed); decks always.
bool ItemAvailable(int category, int n);
// A deck, anything while docked where the base repairs, or not deployed, aboard and available.
bool ItemServiceable(int category, int n);
// The system indexes of item n of a category (first, count): decks 0-11, 12-23, 24-55, 56-64.
std::pair<int, int> item_systems(int category, int n);
// The systems the list shows on a page (at most 18): those the item's class has, without the
// flight-craft bays beyond its number of fighters; more = systems remain after the page.
std::vector<int> system_list_page(int category, int n, int page, bool* more = nullptr);
// The row name, with the installed variant " [%s]" on rows 51, 52, 63, 64; "absent detail" when
// the item's class lacks the system.
std::string SystemRowLabel(int category, int n, int system);
// The item strip from `first`: the items shown, the right arrow's value (1 when more follow, else
// 0) and the left arrow's (-1 back four, 0 back to the categories).
struct ItemStrip {
    std::vector<int> items;
    int right = 0, left = 0;
};
ItemStrip item_strip(int category, int first);
// The two lines of engineer slot 0..29: listed (the member exists and is listed), the number
// "%d)", the first line's texts at x 375 and 450 and its colour, the second line (yellow).
struct EngineerLine {
    bool listed = false;
    std::string number, text, system, done;
    LxColour colour = kLxGrey;
};
EngineerLine engineer_line(int slot);
// The engineering page arrows at page offset 0: true when the down button pages on (slot 10's
// member is listed).
bool engineer_more(int offset);
// Radiation of a deck blocks its repair; the clean-up takes item 33 from the base (docked at an
// own base that has it) or the ship. True when it could be taken.
bool DeckRepairBlocked(int deck);
bool cleanup_offered(int deck);
bool radiation_cleanup(int deck);

// ---- System repair and replacement (lx_repair.cpp) ----
// Variant table k (0..3) of installed units; when conditional, the last entries that depend on
// the stock (item 381 of table 0, 377 of table 3) count only while the ship has them.
std::vector<int> variant_table(int k, bool conditional = true);
// The item of a unit code: a plain item, or for 990..993 the installed variant; -1 for 999.
int installed_unit_item(int code);
// The SYSTEMS row of a system index; null when the table lacks it.
const SystemIndexRow* system_index_row(int system);
// Green when nothing is needed, red when the stock falls short, else yellow.
LxColour PartsColour(int needed, int stock);
// The stock repairs draw on: the bound base's while docked where the base repairs, else the ship's.
int repair_stock(int item);
bool CanRepair(int system);
bool CanReplace(int system);
bool CanChooseVariant(int system);
// Docked at a base of the player's own side (free service): castes other than EARTHCOM,
// INSURGENT, MILITARY and races other than TERRAN always; a docked-at name missing from the
// launch bases is the fatal assertion.
bool DockedAtOwnBase();
struct BaseRepairResult {
    bool made = false;       // false: the finances fall short (nothing changed)
    int64_t cost = 0;
    int work = 0, target = 0, taken = 0, missing = 0;
};
// The repair bought from the bound base; not made when its cost exceeds the finances.
BaseRepairResult BaseRepair(int system);
