// The logistics computer's entry, page loop and shared helpers.
#include "frontend/logistix.h"

#include <algorithm>
#include <array>
#include <string>
#include <cstdio>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

// The one selection state of the logistics pages, handed out by reference through
// logistix_state(). It outlives a visit to the screen: LogistixScreen sets only location_kind and
// loadout_tab anew, plus category and item aboard a flight craft or ground vehicle, so the other
// selections stand as they were left.
LogistixState g_state;
// One pair of gauge pictures shared by the pages. BarGauge draws whichever pair was loaded last,
// so a page loads its own before drawing.
ScreenImage g_frame, g_fill;
std::array<std::array<ScreenImage, 2>, 8> g_category_buttons;
std::array<std::array<ScreenImage, 2>, 16> g_craft_pictures;
ScreenImage g_loadout_button[2];
// Lets the picture getters return a valid reference for an index out of range.
const ScreenImage kNoImage;

// Both corners are inclusive, so a size is the difference plus 1: the first tab is 459 - 427 + 1 =
// 33 rows by 107 - 52 + 1 = 56 columns.
struct TabRect {
    int top, left, bottom, right;
};
constexpr TabRect kTabs[3] = {{427, 52, 459, 107}, {427, 108, 459, 163}, {427, 164, 459, 219}};

void load(const char* name, ScreenImage& image) { res_bitmap_load(frontend_library(), name, image); }

// Held to 0..15 to stay usable as an index. It gives 0 without a player too, so code that reads
// player records with it checks gamer first.
int vehicle_index() { return std::clamp(gamer ? static_cast<int>(gamer->PlayerCraftIndex) : 0, 0, 15); }

// The drone a shuttle carries, null when none is loaded.
const DroneRecord* shuttle_drone(const ShuttleRecord& s) {
    // An index at or past the number of drones means no drone. gamer is read unchecked here, so
    // callers must have tested it.
    return s.LoadedDrone < gamer->Drones.size() ? &gamer->Drones[s.LoadedDrone] : nullptr;
}
// The cargo of such a drone is out of reach, so the counts and bay sizes below leave it out.
bool drone_away(const DroneRecord& d) { return d.Status == CRAFT_DEPLOYED || d.Status == CRAFT_DESTROYED; }

int slots_holding(const std::array<int16_t, 10>& slots, int item) {
    return static_cast<int>(std::count(slots.begin(), slots.end(), static_cast<int16_t>(item)));
}
int empty_slots(const std::array<int16_t, 10>& slots) { return slots_holding(slots, kEmptySlot); }
// Free space of a hold of 403 item counts.
int hold_free(int capacity, const std::array<int16_t, kCraftItemSlots>& amounts) {
    // Units times space for each item; 30 units of space 5 in a hold of 500 leave 350. The result
    // is not held at 0, so an overfull hold gives a negative number.
    int used = 0;
    for (int i = 0; i < kCraftItemSlots; ++i) used += amounts[static_cast<size_t>(i)] * item_space(i);
    return capacity - used;
}

// A black rectangle on the screen and in the background copy.
void black_out(const TabRect& t) {
    ScreenImage black;
    image_create(black, nullptr, t.bottom - t.top + 1, t.right - t.left + 1);
    // The background copy is painted as well, otherwise a later background_restore over this area
    // would bring the tab's picture back.
    BlitImage(ScreenBackground, black, 0, 0, black.rows, black.columns, t.top, t.left, false);
    DrawImage(black, t.top, t.left, false);
}

}  // namespace

// ---- Colours ----
LxColour LevelColour(double value, double reference) {
    // 3 of 4 gives 0.75, yellow. With 0 / 0 the ratio is NaN, which fails both comparisons and
    // ends red.
    const double ratio = value / reference;
    if (ratio >= 0.9) return {0, 170, 0};
    if (ratio >= 0.5) return {255, 255, 0};
    return {170, 0, 0};
}

LxColour SystemStatusColour(int status, int condition) {
    // The status is tested before the condition, so a system under repair shows cyan even when its
    // condition is low enough for red.
    if (status == SYSTEM_NOT_SCHEDULED || status == SYSTEM_SUSPENDED) return {255, 210, 185};
    if (status == SYSTEM_UNDER_REPAIR) return {85, 255, 255};
    if (condition < kDestroyedBelow) return {255, 0, 0};
    if (condition < kOperationalCondition) return {255, 255, 0};
    return kLxGreen;
}

void lx_colour_set(LxColour c) { set_colour_rgb(c.r, c.g, c.b); }

// ---- Bar gauges ----
int bar_fill_width(int percent, int fill_width) { return std::clamp(percent, 0, 100) * (fill_width - 4) / 100 + 4; }

void gauge_images_load(const char* frame, const char* fill) {
    gauge_images_free();
    load(frame, g_frame);
    load(fill, g_fill);
}
void gauge_images_free() {
    FreeImage(g_frame);
    FreeImage(g_fill);
}
const ScreenImage& gauge_frame() { return g_frame; }

void BarGauge(int y, int x, int percent) {
    // Nothing is drawn until gauge_images_load has supplied a frame.
    if (g_frame.empty()) return;
    ScreenImage gauge;
    // The gauge is built on a piece of the clean background so that the see-through parts of the
    // frame show what lies behind it.
    image_cut(ScreenBackground, gauge, y, x, g_frame.rows, g_frame.columns);
    if (gauge.empty()) image_create(gauge, nullptr, g_frame.rows, g_frame.columns);
    BlitImage(gauge, g_frame, 0, 0, g_frame.rows, g_frame.columns, 0, 0, true);
    // With a fill picture 104 columns wide, 50 percent shows 50 * 100 / 100 + 4 = 54 columns; 0
    // percent still shows 4.
    BlitImage(gauge, g_fill, 0, 0, g_fill.rows, bar_fill_width(percent, g_fill.columns), 3, 14, true);
    // Only the screen gets the finished gauge. The background copy stays without it, so redrawing
    // with a lower percentage leaves no trace of the longer fill.
    DrawImage(gauge, y, x, false);
}

// ---- Labels ----
std::string ItemLabel(int category, int n) {
    static const char* const kWords[6] = {"", "FC", "SC", "OC", "TP", "DRONE"};
    if (category < 0 || category > 5) return "";
    const std::string word = kWords[category];
    if (n < 0 || category == 4) return word;
    char number[24];
    if (category == 0)
        std::snprintf(number, sizeof number, n == 3 ? " S-DECK" : " DECK  %d", n + 1);
    else
        std::snprintf(number, sizeof number, " %d", n + 1);
    // The number text already starts with a blank, so two stand between the parts: category 1 with
    // n = 0 gives "FC  1", and category 0 with n = 3 gives "  S-DECK".
    return word + " " + number;
}

std::string ItemShortLabel(int category, int n) {
    static const char* const kWords[6] = {"CC", "FC", "SC", "OC", "TP", "DR"};
    if (category < 0 || category > 5) return "";
    const std::string word = kWords[category];
    if (n < 0 || category == 4) return word;
    char number[24];
    if (category == 0)
        std::snprintf(number, sizeof number, n == 3 ? " S-DECK" : " DECK %d", n + 1);
    else
        std::snprintf(number, sizeof number, "%d", n + 1);
    // Joined without an extra blank: category 1 with n = 0 gives "FC1", category 0 with n = 1
    // gives "CC DECK 2".
    return word + number;
}

const char* DeckName(int code) {
    static const char* const kCraft[3][16] = {
        {"FC 1", "FC 2", "FC 3", "FC 4", "FC 5", "FC 6", "FC 7", "FC 8", "FC 9", "FC 10", "FC 11", "FC 12", "FC 13",
         "FC 14", "FC 15", "FC 16"},
        {"SH 1", "SH 2", "SH 3", "SH 4", "SH 5", "SH 6", "SH 7", "SH 8", "SH 9", "SH 10", "SH 11", "SH 12", "SH 13",
         "SH 14", "SH 15", "SH 16"},
        {"OC 1", "OC 2", "OC 3", "OC 4", "OC 5", "OC 6", "OC 7", "OC 8", "OC 9", "OC 10", "OC 11", "OC 12", "OC 13",
         "OC 14", "OC 15", "OC 16"},
    };
    // The tests run upwards and each relies on the ones before it having failed, so their order
    // matters: 23 is DECK 2, 24 is DECK 3, 64 is SUB DECK. A clean-up code matches by equality, as
    // 739 does for DECK 2. Negative codes end up as DECK 1.
    if (code == 738 || (code < 12)) return "DECK 1";
    if (code == 739 || code < 24) return "DECK 2";
    if (code == 740 || code < 56) return "DECK 3";
    if (code == 741 || code <= 64) return "SUB DECK";
    // The division gives all systems of one craft the same name: the first kFighterSystems codes
    // are FC 1, the next as many FC 2. The quotient must stay below 16, the width of the name
    // table; the same holds for the two lines below.
    if (code < kFirstShuttleSystem) return kCraft[0][(code - kFirstFighterSystem) / kFighterSystems];
    if (code < kFirstAtvSystem) return kCraft[1][(code - kFirstShuttleSystem) / kShuttleSystems];
    if (code <= kLastSystemIndex) return kCraft[2][(code - kFirstAtvSystem) / kAtvSystems];
    return "DECK NAME";
}

std::string lx_item_name(int item) {
    static const char* const kSpecialNames[10] = {
        "HYPERION SUBSPACE DEVICE", "TACYON ANAGRAM SHIELD", "TRANS-MATRIX CLOAKING DEVICE", "R.A.N.D.O.M. WEAPON",
        "R.A.N.D.O.M. DECODER",     "KARANIAN MACH IV REACTOR", "ENHANCED NAVIGATION MODULE", "CELESTIAL ORB",
        "J.A.C.",                   "PHASED ARRAY IOD",
    };
    // These ten items never take their name from the item table; item 381, for example, gives
    // entry 5, "KARANIAN MACH IV REACTOR".
    if (item >= 376 && item <= 385) return kSpecialNames[item - 376];
    const auto& items = data_tables().items;
    return item >= 0 && item < static_cast<int>(items.size()) ? items[static_cast<size_t>(item)].Name() : "";
}

// ---- The player's vehicle and its bays ----
int ItemCount(int category) {
    // Answered before the player is looked at, so the decks are counted even when there is no
    // player or class.
    if (category == 0) return 4;
    const AssetClass* c = gamer ? gamer->GetAssetClass() : nullptr;
    if (!c) return 0;
    switch (category) {
    case 1: return asset_fighter_count(*c);
    case 2: return asset_shuttle_count(*c);
    case 3: return asset_other_craft_count(*c);
    default: return 0;
    }
}

const AssetClass* CraftClass(int category, int n) {
    const AssetClass* c = gamer ? gamer->GetAssetClass() : nullptr;
    if (!c || category == 0) return c;
    // The inner max keeps the upper bound from falling to -1 when the category is empty, since
    // clamp needs a range that is not reversed. With 12 fighters, n = 15 becomes 11.
    n = std::clamp(n, 0, std::max(0, ItemCount(category) - 1));
    switch (category) {
    case 1: return asset_fighter(*c, n);
    case 2: return asset_shuttle(*c, n);
    case 3: return asset_other_craft(*c, n);
    default: return nullptr;
    }
}

int item_space(int item) {
    const auto& items = data_tables().items;
    if (item < 0 || item >= static_cast<int>(items.size())) return 0;
    // The cast keeps the space from being negative: a stored -1 would count as 65535.
    return static_cast<uint16_t>(items[static_cast<size_t>(item)].Displacement());
}

int ItemAboardCount(int item) {
    if (!gamer || item < 0 || item >= kItemCount) return 0;
    const size_t i = static_cast<size_t>(item);
    switch (PlayerVehicleKind()) {
    case 0: return gamer->GetItemStock(item);
    // A weapon slot holds a single unit, so the number of matching slots is the number of units.
    case 1: return slots_holding(gamer->FlightCraft[static_cast<size_t>(vehicle_index())].WeaponSlot, item);
    case 2: {
        const ShuttleRecord& s = gamer->Shuttles[static_cast<size_t>(vehicle_index())];
        // The hold plus each drone slot with the item, as several slots may name the same one: 5
        // in the hold and slots of 3 and 2 give 10.
        int n = s.Cargo[i];
        if (const DroneRecord* d = shuttle_drone(s); d && !drone_away(*d))
            for (int k = 0; k < DroneRecord::kCargoSlots; ++k)
                if (d->CargoItem[static_cast<size_t>(k)] == item) n += d->CargoAmount[static_cast<size_t>(k)];
        return n;
    }
    case 3: {
        const AtvRecord& v = gamer->GroundVehicles[static_cast<size_t>(vehicle_index())];
        return v.Load[i] + slots_holding(v.WeaponSlot, item);
    }
    default: return 0;
    }
}

int BayCapacity(int bay) {
    if (!gamer || bay < 0 || bay > 3) return 0;
    switch (PlayerVehicleKind()) {
    case 0: {
        const AssetClass* c = gamer->GetAssetClass();
        if (!c) return 0;
        // The class gives one total for all its cargo bays, split evenly with the remainder
        // dropped: 5001 over 2 bays is 2500 each. The comparison also prevents a division by zero,
        // because a class without bays fails it.
        if (bay < 2) return bay < c->CargoBays() ? c->CargoBayCapacity() / c->CargoBays() : 0;
        // Bays 2 and 3 are the class's weapon bays 0 and 1, hence the subtraction.
        return bay - 2 < c->WeaponBays() ? c->WeaponBayCapacity() / c->WeaponBays() : 0;
    }
    // Counted in slots, not in units of space, as is bay 1 of a ground vehicle.
    case 1: return bay == 0 ? 10 : 0;
    case 2: {
        if (bay == 0) return 2000;
        const DroneRecord* d = shuttle_drone(gamer->Shuttles[static_cast<size_t>(vehicle_index())]);
        return bay == 1 && d && !drone_away(*d) ? DroneRecord::kCapacity : 0;
    }
    case 3: return bay == 0 ? 500 : bay == 1 ? 10 : 0;
    default: return 0;
    }
}

int BayFreeSpace(int bay) {
    if (!gamer || bay < 0 || bay > 3) return 0;
    switch (PlayerVehicleKind()) {
    // Aboard the capital ship the free space is a stored figure, not worked out from the stock
    // here; it is right only while the code that changes the stock keeps it up to date.
    case 0: return gamer->BayFree[static_cast<size_t>(bay)];
    case 1: return bay == 0 ? empty_slots(gamer->FlightCraft[static_cast<size_t>(vehicle_index())].WeaponSlot) : 0;
    case 2: {
        const ShuttleRecord& s = gamer->Shuttles[static_cast<size_t>(vehicle_index())];
        // The 2000 here and the 500 for the ground vehicle repeat the figures in BayCapacity and
        // must change together with them.
        if (bay == 0) return hold_free(2000, s.Cargo);
        const DroneRecord* d = shuttle_drone(s);
        // The same test as in BayCapacity, so a drone that is missing, deployed or destroyed shows
        // 0 free of 0.
        if (bay != 1 || !d || drone_away(*d)) return 0;
        int free = DroneRecord::kCapacity;
        for (int k = 0; k < DroneRecord::kCargoSlots; ++k) {
            const int item = d->CargoItem[static_cast<size_t>(k)];
            if (item >= 0 && item < kItemCount) free -= d->CargoAmount[static_cast<size_t>(k)] * item_space(item);
        }
        return free;
    }
    case 3: {
        const AtvRecord& v = gamer->GroundVehicles[static_cast<size_t>(vehicle_index())];
        return bay == 0 ? hold_free(500, v.Load) : bay == 1 ? empty_slots(v.WeaponSlot) : 0;
    }
    default: return 0;
    }
}

const std::vector<const char*>& bay_labels(int kind) {
    static const std::vector<const char*> kLabels[5] = {
        {"CARGO BAY 1:", "CARGO BAY 2:", "WEAPON BAY 1:", "WEAPON BAY 2:"},
        {"WEAPON BAY"},
        {"CARGO BAY", "DRONE"},
        {"CARGO BAY", "WEAPON BAY"},
        {},
    };
    // The labels stand in the order of the bay numbers BayCapacity takes. The lists are static, so
    // the returned reference stays valid.
    return kLabels[std::clamp(kind, 0, 4)];
}

void ShowFinances() {
    // Clears the previous amount first; a shorter number would otherwise be drawn over the remains
    // of a longer one.
    background_restore(400, 45, 14, 255);
    char text[48];
    std::snprintf(text, sizeof text, "FINANCES: %llu",
                  static_cast<unsigned long long>(gamer ? static_cast<uint64_t>(gamer->Finances) : 0));
    lx_colour_set(kLxGreen);
    DrawTextCentre(400, midpoint(45, 300), text);
}

// ---- Shared pictures ----
// Frees a grid of pictures, then (when asked) loads picture (row r, column c) from name(r + 1, c).
template <size_t Rows, size_t Columns, typename Name>
void picture_grid(std::array<std::array<ScreenImage, Columns>, Rows>& grid, bool load_them, Name name) {
    // Freeing comes first on both paths, so a second load replaces the pictures instead of loading
    // over them.
    for (auto& row : grid)
        for (ScreenImage& i : row) FreeImage(i);
    if (!load_them) return;
    for (size_t r = 0; r < Rows; ++r)
        for (size_t c = 0; c < Columns; ++c) load(name(static_cast<int>(r) + 1, static_cast<int>(c)).c_str(), grid[r][c]);
}

void CategoryButtons(bool load_them) {
    picture_grid(g_category_buttons, load_them, [](int c, int f) {
        char name[40];
        // The category arrives counted from 1 and the form from 0, so category_button(0, 1) is
        // "lxbut11.bmp".
        std::snprintf(name, sizeof name, "lxbut%d%d.bmp", c, f);
        return std::string(name);
    });
}
const ScreenImage& category_button(int category, int form) {
    if (category < 0 || category > 7 || form < 0 || form > 1) return kNoImage;
    return g_category_buttons[static_cast<size_t>(category)][static_cast<size_t>(form)];
}

int CategoryPopup(const std::vector<int>& categories, int row, int column) {
    const ScreenImage& first_lit = category_button(0, 1);
    const int count = static_cast<int>(categories.size());
    // The buttons must have been loaded with CategoryButtons(true); without them, or with an empty
    // list, nothing opens.
    if (first_lit.empty() || count == 0) return -1;
    // The first lit button sets the size for all, plus one row of spacing. With buttons of 20
    // rows, three categories make a strip of 63 rows and the third starts at row 42.
    const int item_height = first_lit.rows + 1;
    ScreenImage plain, lit;
    image_create(plain, nullptr, item_height * count, first_lit.columns);
    image_create(lit, nullptr, item_height * count, first_lit.columns);
    for (int k = 0; k < count; ++k) {
        const int c = std::clamp(categories[static_cast<size_t>(k)], 0, 7);
        const ScreenImage& p = category_button(c, 0);
        const ScreenImage& l = category_button(c, 1);
        BlitImage(plain, p, 0, 0, p.rows, p.columns, k * item_height, 0, false);
        BlitImage(lit, l, 0, 0, l.rows, l.columns, k * item_height, 0, false);
    }
    // Both strips have the same layout, so IconStrip can show an entry of either at the same
    // place. The last four values extend the area 5 pixels above and to the left, 10 below and to
    // the right.
    const int chosen = IconStrip(plain, lit, row, column, count, 0, item_height, row - 5, column - 5,
                                 row + plain.rows + 10, column + plain.columns + 10);
    // The width of columns + 16 runs from column - 5 through column + columns + 10, the side
    // limits given to IconStrip.
    background_restore(row, column - 5, plain.rows + 12, plain.columns + 16);
    // Whatever else comes back is turned into -1, so a result of 0 or more can index the caller's
    // list.
    return chosen >= 0 && chosen < count ? chosen : -1;
}

void craft_pictures(bool load_them) {
    picture_grid(g_craft_pictures, load_them, [](int c, int s) {
        char name[40];
        // The craft number is padded to two digits before the state: craft 0 in state 1 is
        // "crabut011.bmp", craft 9 in state 0 is "crabut100.bmp".
        std::snprintf(name, sizeof name, "crabut%02d%d.bmp", c, s);
        return std::string(name);
    });
}
const ScreenImage& craft_picture(int craft, int state) {
    if (craft < 0 || craft > 15 || state < 0 || state > 1) return kNoImage;
    return g_craft_pictures[static_cast<size_t>(craft)][static_cast<size_t>(state)];
}

// ---- The screen ----
bool tab_offered(int kind, int tab) {
    if (tab < 1 || tab > 3) return false;
    if (kind == 1) return tab == 1;
    if (kind == 2 || kind == 3) return tab <= 2;
    // The capital ship gets all three tabs, and so does kind 4.
    return true;
}

// Capabilities are system rows the class lists (its SEXCLUDE entries take them away).
int loadout_button_tab(int kind, const AssetClass* vehicle_class) {
    if (!vehicle_class) return 0;
    const bool fits = (kind == 1 && vehicle_class->HasSystem(5)) || (kind == 3 && vehicle_class->HasSystem(4));
    if (!fits) return 0;
    // Takes the first free place: tab 2 for a flight craft, which is offered only tab 1, and tab 3
    // for a ground vehicle.
    for (int t = 1; t <= 3; ++t)
        if (!tab_offered(kind, t)) return t;
    return 0;
}

int category_menu_size(int kind) { return kind == 2 ? 8 : 7; }

LogistixState& logistix_state() { return g_state; }

// The tabs of the current vehicle: those not offered blacked out, the loadout button in its place.
void logistix_tabs_draw() {
    const int kind = PlayerVehicleKind();
    for (int t = 1; t <= 3; ++t)
        if (!tab_offered(kind, t)) black_out(kTabs[t - 1]);
    // Drawn after the blacking out because the button stands on one of the blacked tabs. It goes
    // into the background copy too, so restoring that area keeps it.
    if (g_state.loadout_tab != 0 && !g_loadout_button[1].empty()) {
        const TabRect& r = kTabs[g_state.loadout_tab - 1];
        const ScreenImage& b = g_loadout_button[1];
        BlitImage(ScreenBackground, b, 0, 0, b.rows, b.columns, r.top + 3, r.left, true);
        DrawImage(b, r.top + 3, r.left, true);
    }
}

namespace {

int32_t tab_callback(HotSpot spot) {
    // The value returned is the tab number, the choice the loop in LogistixScreen tests for.
    hover_highlight(spot);
    return spot.value;
}

void tabs_add() {
    const int kind = PlayerVehicleKind();
    // This spot carries value 0 and is flagged for every pass, so the highlight is also updated
    // while the pointer is over none of the tabs.
    if (HotSpot* s = AddRectHotSpot(0, 0, -1, -1, 1, 0, [](HotSpot h) { return hover_highlight(h); }))
        s->flags |= kHotEveryPass;
    for (int t = 1; t <= 3; ++t) {
        // A blacked-out tab gets no hot spot and so cannot be chosen.
        if (!tab_offered(kind, t)) continue;
        const TabRect& r = kTabs[t - 1];
        if (HotSpot* s = AddRectHotSpot(r.top, r.left, r.bottom, r.right, 1, t, tab_callback))
            s->flags |= kHotHover | kHotReturnResult;
    }
    if (g_state.loadout_tab != 0) {
        const TabRect& r = kTabs[g_state.loadout_tab - 1];
        // The position must match the one in logistix_tabs_draw. The value 99 opens LoadoutPage.
        if (HotSpot* s = image_button_add(g_loadout_button[1], r.top + 3, r.left, 1, 99, {})) s->flags |= kHotHover;
    }
}

}  // namespace

int LogistixScreen() {
    // Only the dispatcher's screen 18 runs the screen; anything else asks for nothing.
    if (ActiveScreen != 18) return 0;
    const int kind = PlayerVehicleKind();
    craft_pictures(true);
    load("lxcrb0.bmp", g_loadout_button[0]);
    load("lxcrb1.bmp", g_loadout_button[1]);
    g_state.location_kind = location_kind_get();
    // For these two kinds the vehicle kind and the item category share the same number, so the
    // player's own craft becomes the selection. Aboard anything else the earlier selection stays.
    if (kind == 1 || kind == 3) {
        g_state.category = kind;
        g_state.item = vehicle_index();
    }
    // Needs the selection made just above, and must be settled before logistix_tabs_draw and
    // tabs_add, which both place the button by it.
    g_state.loadout_tab = loadout_button_tab(kind, CraftClass(g_state.category, g_state.item));
    hover_highlight_forget();
    // The background has to be in place before the tabs are drawn, since they are painted into it.
    LoadScreenBackground("lx-on.bmp");
    logistix_tabs_draw();

    int32_t result = 0;
    const bool docked = gamer && !gamer->DockLocation.empty();
    // Either system being destroyed disables the computer, but only away from a dock; while docked
    // the pages work regardless.
    if (gamer && !docked && (gamer->GetSystemRecord(3).IsDestroyed() || gamer->GetSystemRecord(15).IsDestroyed())) {
        message_show_centred("Logistix computer is destroyed");
        game_log_printf("logistix destroyed shown\n");
        // No tabs are added on this path, so the first choice made ends the screen.
        result = choice_wait();
    } else {
        tabs_add();
        game_log_printf("logistix shown\n");
        int32_t pending = 0;
        for (;;) {
            // A page returns the next choice itself: if DecksPage gives 2, CargoPage follows at
            // once without waiting. A 0 means nothing was chosen, and the loop waits for the
            // player again.
            const int32_t choice = pending != 0 ? pending : choice_wait();
            pending = 0;
            if (choice == 1) pending = DecksPage();
            else if (choice == 2) pending = CargoPage();
            else if (choice == 3) pending = PowerPage(0);
            else if (choice == 99) pending = LoadoutPage();
            else {
                // A number that belongs to no page ends the loop and becomes the next screen
                // number.
                result = choice;
                break;
            }
        }
    }
    // Both paths meet here, so what was loaded on entry is freed whether or not the computer
    // worked.
    FreeImage(g_loadout_button[0]);
    FreeImage(g_loadout_button[1]);
    hotspots_clear(1, true);
    // Records this screen as the one to come back to.
    ReturnScreen = ActiveScreen;
    screen_background_free();
    craft_pictures(false);
    game_log_printf("logistix left with %d\n", result);
    return result;
}
