// The logistics cargo page (tab 2) and the craft loadout page (choice 99): what the current
// vehicle carries by item category with the free space of its bays; aboard the capital ship the
// transfers between the ship's stock and the cargo pods; on the loadout the weapon slots.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/logistix.h"
#include "frontend/tac_craft.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

// Draws a page of item rows beside the bay gauges and reacts to presses until the player chooses
// where to go next. Both entry points set the shared loadout flag and then call page_run, which
// resets the selection, draws and waits. Button callbacks change the player's record or the
// selection in logistix_state() and then redraw from it, so the screen always follows the state.
// During the wait a world-step callback compares a text snapshot of the shown numbers and redraws
// when it differs. The player record must exist before a page is run.
constexpr int kLinesShown = 21;
constexpr LxColour kDim{90, 95, 100};

// Loaded by page_images and released when page_run ends. item_show uses index 1 for transferring
// the whole stock, 2 for dumping the pods and 3 for unloading them.
std::array<ScreenImage, 4> g_transfer_buttons;


// The first and last item of the list now shown.
std::pair<int, int> list_range() {
    // Both ends are inclusive, so an unknown category comes back as {0, -1}, with the last item
    // below the first.
    return logistix_state().loadout ? loadout_range() : cargo_category_range(logistix_state().cargo_category);
}

// The clamp to 0..15 matters because weapon_slots() indexes the vehicle arrays with this number
// directly.
int vehicle_number() { return std::clamp(static_cast<int>(gamer->PlayerCraftIndex), 0, 15); }
// The loadout rules' name of the vehicle's weapon slots.
int vehicle_weapons() { return PlayerVehicleKind() == 3 ? kWeaponVehicle : kWeaponFighter; }

// Returns a reference into the player's record, so a write through it changes the vehicle itself.
// Kinds other than 1 and 3 throw; loadout_step and LoadoutPage discard the result and call this
// for that check alone.
std::array<int16_t, 10>& weapon_slots() {
    const int index = vehicle_number();
    switch (PlayerVehicleKind()) {
    case 1: return gamer->FlightCraft[static_cast<size_t>(index)].WeaponSlot;
    case 3: return gamer->GroundVehicles[static_cast<size_t>(index)].WeaponSlot;
    default: throw assertion_failed_error("bay != 0");
    }
}

void text_at(int row, int column, int align, LxColour c, const std::string& text) {
    lx_colour_set(c);
    DrawText(row, column, align, text);
}

void CargoList();
void BayGauges();
void item_show(int item);

void transfer_area_clear() {
    background_restore(275, 340, 150, 300);
    hotspots_clear(4, true);
}

// Shows the category from its first item.
void category_choose(int category) {
    LogistixState& g = logistix_state();
    g.cargo_category = category;
    // The first item has to move with the category, because cargo_lines starts at the larger of
    // this value and the range's low end. Keeping item 116 from category 3 while switching to
    // category 0 (0 to 41) would list nothing.
    g.cargo_first = cargo_category_range(category).first;
    // With -1 the next item_show counts its item as newly chosen and reads a fresh quantity, and
    // cargo_world_stepped does not reopen the transfer area.
    g.cargo_item = -1;
    transfer_area_clear();
    CargoList();
}

// The category menu: the plain and lit buttons stacked into a drop-down under the button.
int32_t category_menu(HotSpot) {
    std::vector<int> categories(static_cast<size_t>(category_menu_size(PlayerVehicleKind())));
    for (size_t c = 0; c < categories.size(); ++c) categories[c] = static_cast<int>(c);
    // Taking off half the button's width centres the menu on column 170, where CargoList also puts
    // the button. A negative result means no choice; the list is then redrawn with the category
    // unchanged.
    const int chosen = CategoryPopup(categories, 40, 170 - category_button(0, 1).columns / 2);
    if (chosen >= 0) {
        game_log_printf("cargo: category %d\n", chosen);
        category_choose(chosen);
    } else {
        CargoList();
    }
    return 0;
}

int32_t page_step(HotSpot s) {
    LogistixState& g = logistix_state();
    const auto [first, last] = list_range();
    // The button's value is -1 or 1, so a step is 21 items: from 42 down goes to 63, and up from
    // there returns to 42. The inner max keeps the upper bound from falling below the lower one on
    // an empty range, which std::clamp does not allow.
    g.cargo_first = std::clamp(g.cargo_first + s.value * kLinesShown, first, std::max(first, last));
    transfer_area_clear();
    CargoList();
    return 0;
}

int32_t item_choose(HotSpot s) {
    game_log_printf("cargo: item %d chosen\n", s.value);
    item_show(s.value);
    return 0;
}

// Rebuilds the rows, the category button and the arrows from the state. The old background and hot
// spots go first, so repeated calls do not pile up buttons for items no longer shown.
void CargoList() {
    LogistixState& g = logistix_state();
    background_restore(75, 44, 350, 253);
    hotspots_clear(2, true);
    if (!g.loadout) {
        const ScreenImage& b = category_button(g.cargo_category, 0);
        if (HotSpot* s = image_button_add(b, 40, 170 - b.columns / 2, 2, 0, category_menu)) s->flags |= kHotHover;
    }
    const auto [first, last] = list_range();
    const auto& arrows = frontend_pictures().arrows;
    // On the first page the arrow is a bare picture with no hot spot, so it cannot be pressed.
    if (g.cargo_first <= first) DrawImage(arrows[0][0], 71, 300, true);
    else image_button_add(arrows[0][1], 71, 300, 2, -1, page_step);
    // With the loadout flag set, cargo_lines takes its range from loadout_range() and the 4 has no
    // effect on the result.
    const std::vector<int> lines = cargo_lines(g.loadout ? 4 : g.cargo_category, g.cargo_first, g.loadout);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int item = lines[i];
        const int row = 75 + 15 * static_cast<int>(i);
        const int n = ItemAboardCount(item);
        const LxColour c = n > 0 ? kLxGrey : kDim;
        char number[16];
        std::snprintf(number, sizeof number, "%5d ", n);
        // On the cargo page an item with none aboard is plain dim text and cannot be chosen. On
        // the loadout a zero count must stay choosable, since plus may fetch the first unit from
        // the ship's stock.
        if (n > 0 || g.loadout) {
            lx_colour_set(c);
            AddTextButtonLeft(2, row, 44, lx_item_name(item), item, item_choose);
            AddTextButtonRight(2, row, 297, number, item, item_choose);
        } else {
            text_at(row, 44, kAlignLeft, c, lx_item_name(item));
            text_at(row, 297, kAlignRight, c, number);
        }
    }
    const int down_row = 71 + std::max(arrows[0][0].rows, 16) + 2;
    // Reckoned in item numbers, not drawn rows. In category 1 (42 to 82) a page starting at 42
    // ends at 62, so the down arrow works; one starting at 63 would end at 83, so it does not.
    const int shown_last = g.cargo_first + kLinesShown - 1;
    if (shown_last < last) image_button_add(arrows[1][1], down_row, 300, 2, 1, page_step);
    else DrawImage(arrows[1][0], down_row, 300, true);
}

void BayGauges() {
    const LogistixState& g = logistix_state();
    const std::vector<const char*>& labels = bay_labels(PlayerVehicleKind());
    int row = 90;
    std::string shown;
    // Draws one bay and moves down 25 rows for the next, also adding the label and figure to the
    // log text. The number's background is restored first because it is redrawn in place and
    // digits would otherwise overlap.
    auto gauge_row = [&row, &shown](const char* label, int free, int capacity) {
        shown += std::string(" ") + label + " " + std::to_string(free);
        text_at(row, 340, kAlignLeft, kLxGrey, label);
        background_restore(row, 550, 25, 40);
        text_at(row, 590, kAlignRight, LevelColour(free, capacity), std::to_string(free));
        // The bar shows the used share while the number shows the free space: capacity 200 with 50
        // free gives a bar of 75 beside the number 50.
        BarGauge(row, 452, capacity > 0 ? (capacity - free) * 100 / capacity : 0);
        row += 25;
    };
    for (size_t bay = 0; bay < labels.size(); ++bay) {
        const int capacity = BayCapacity(static_cast<int>(bay));
        // Bays without capacity take no row, so the following bays and the pod line move up.
        if (capacity != 0) gauge_row(labels[bay], BayFreeSpace(static_cast<int>(bay)), capacity);
    }
    game_log_above(1, "cargo: bays%s\n", shown.c_str());
    if (!g.loadout) {
        const int used = gamer->CargoPodTotal();
        // Unlike the bays, this line prints the amount used, while its colour is still judged by
        // the space left.
        text_at(row, 340, kAlignLeft, kLxGrey, "CARGO POD");
        background_restore(row, 550, 25, 40);
        text_at(row, 590, kAlignRight, LevelColour(kCargoPodCaps - used, kCargoPodCaps), std::to_string(used));
        BarGauge(row, 452, used * 100 / kCargoPodCaps);
    }
}

// Redraws after a transfer or loadout change: the list, the item's area and the gauges.
void item_redraw(int item) {
    CargoList();
    item_show(item);
}

// Each transfer, pod and loadout button has its own callback: several share a hot-spot value.
template <auto Action, int Value>
int32_t item_button(HotSpot) {
    // The item is read from the state at the moment of the press, and the amount comes from the
    // template argument, not from the hot spot. The action must run before the redraw, which reads
    // the changed counts.
    const int item = logistix_state().cargo_item;
    Action(item, Value);
    item_redraw(item);
    return 0;
}
// Adapts pod_button, which works on the pods as a whole, to the item-and-value call that
// item_button makes.
void pod_action(int, int value) { pod_button(value); }
constexpr auto transfer_less = item_button<pod_transfer, -1>;
constexpr auto transfer_more = item_button<pod_transfer, 1>;
// Zero is pod_transfer's value for the whole stock, not for moving nothing.
constexpr auto transfer_all = item_button<pod_transfer, 0>;
constexpr auto pod_dump = item_button<pod_action, 1>;
constexpr auto pod_unload = item_button<pod_action, 0>;
constexpr auto loadout_minus = item_button<loadout_step, -1>;
constexpr auto loadout_plus = item_button<loadout_step, 1>;

void item_show(int item) {
    LogistixState& g = logistix_state();
    // Must be worked out before cargo_item is overwritten. The quantity is a running figure that
    // pod_transfer and loadout_step maintain, so it is read afresh only for a different item and
    // survives the redraw after each button press.
    const bool changed = g.cargo_item != item;
    g.cargo_item = item;
    const auto& arrows = frontend_pictures().arrows;
    char line[64];
    if (g.loadout) {
        if (changed) g.quantity = ItemAboardCount(item);
        transfer_area_clear();
        std::snprintf(line, sizeof line, "%s  %d", lx_item_name(item).c_str(), g.quantity);
        text_at(275, 340, kAlignLeft, kLxGrey, line);
        text_at(300, 340, kAlignLeft, kLxGrey, "Quantity:");
        text_at(300, 536, kAlignRight, kLxGreen, std::to_string(g.quantity));
        image_button_add(arrows[1][g.quantity < 2 ? 0 : 1], 297, 550, 4, -1, loadout_minus);
        image_button_add(arrows[0][loadout_plus_lit(item) ? 1 : 0], 297, 569, 4, 1, loadout_plus);
        BayGauges();
        game_log_printf("loadout: item %d shown, quantity %d\n", item, g.quantity);
        return;
    }
    // Transfers exist only for kind 0. For other kinds the item is remembered, but no transfer
    // area is drawn.
    if (PlayerVehicleKind() != 0) return;
    transfer_area_clear();
    if (changed) g.quantity = gamer->CargoPodAmount(item);
    std::snprintf(line, sizeof line, "%s  %d", lx_item_name(item).c_str(), gamer->GetItemStock(item));
    text_at(275, 340, kAlignLeft, kLxGrey, line);
    text_at(300, 340, kAlignLeft, kLxGrey, "Quantity to Transfer:");
    text_at(300, 536, kAlignRight, kLxGreen, std::to_string(g.quantity));
    image_button_add(g_transfer_buttons[2], 335, 340, 4, 1, pod_dump);
    image_button_add(g_transfer_buttons[3], 335, 427, 4, 0, pod_unload);
    image_button_add(arrows[1][1], 297, 550, 4, -1, transfer_less);
    image_button_add(arrows[0][1], 297, 569, 4, 1, transfer_more);
    image_button_add(g_transfer_buttons[1], 315, 536, 4, 0, transfer_all);
    BayGauges();
    game_log_printf("cargo: item %d shown, stock %d, pod %d\n", item, gamer->GetItemStock(item), gamer->CargoPodTotal());
}

void page_images(bool load_them) {
    CategoryButtons(load_them);
    // Freeing comes first for both values of the flag, so one function serves entry and exit and a
    // reload starts from empty images.
    for (ScreenImage& b : g_transfer_buttons) FreeImage(b);
    gauge_images_free();
    if (!load_them) return;
    char name[32];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "lxrb%d.bmp", i);
        res_bitmap_load(frontend_library(), name, g_transfer_buttons[static_cast<size_t>(i)]);
    }
    gauge_images_load("slider05.bmp", "slider06.bmp");
}

// What the page shows: the listed items' counts, the bays' free space, the pods and the chosen
// item's stock.
std::string cargo_state() {
    const LogistixState& g = logistix_state();
    std::string out;
    for (int item : cargo_lines(g.loadout ? 4 : g.cargo_category, g.cargo_first, g.loadout))
        out += std::to_string(ItemAboardCount(item)) + " ";
    for (int bay = 0; bay < static_cast<int>(bay_labels(PlayerVehicleKind()).size()); ++bay)
        out += std::to_string(BayFreeSpace(bay)) + " ";
    out += std::to_string(gamer->CargoPodTotal());
    if (g.cargo_item >= 0) out += " " + std::to_string(gamer->GetItemStock(g.cargo_item));
    return out;
}
std::string g_cargo_drawn;

// After a world step: stock the ship used or got back (a craft readied, a replaced unit returned).
void cargo_world_stepped() {
    const std::string now = cargo_state();
    // Equal text means that no shown number moved. The player's own transfers do not update the
    // snapshot, so the step after one normally redraws too.
    if (now == g_cargo_drawn) return;
    g_cargo_drawn = now;
    CargoList();
    BayGauges();
    if (logistix_state().cargo_item >= 0) item_show(logistix_state().cargo_item);
    game_log_printf("cargo: page redrawn\n");
}

int page_run(const char* overlay, int page) {
    LoadScreenBackground(overlay);
    logistix_tabs_draw();
    page_images(true);
    LogistixState& g = logistix_state();
    g.cargo_category = g.loadout ? 4 : 0;
    // Needs the category and the loadout flag already set, since list_range() reads both.
    g.cargo_first = list_range().first;
    g.cargo_item = -1;
    g.quantity = 0;
    CargoList();
    BayGauges();
    game_log_printf("logistix page %d shown\n", page);
    // Taken after drawing and before the callback is installed, so the first world step is
    // compared with what is on the screen.
    g_cargo_drawn = cargo_state();
    screen_loop_set_world_stepped(cargo_world_stepped);
    const int32_t choice = choice_wait();
    // The callback is removed before the images are freed; otherwise a later step could draw with
    // pictures that are gone.
    screen_loop_set_world_stepped({});
    hotspots_clear(2, true);
    page_images(false);
    return choice;
}

}  // namespace

std::pair<int, int> cargo_category_range(int category) {
    // Inclusive ranges that follow on without gaps from 0 to 401. The {0, -1} for other categories
    // makes loops over the range run zero times.
    static const std::pair<int, int> kRanges[8] = {{0, 41},    {42, 82},   {83, 94},   {95, 256},
                                                    {257, 356}, {357, 375}, {376, 385}, {386, 401}};
    return category >= 0 && category < 8 ? kRanges[category] : std::pair{0, -1};
}

std::vector<int> cargo_lines(int category, int first, bool loadout) {
    const auto [low, high] = loadout ? loadout_range() : cargo_category_range(category);
    std::vector<int> lines;
    for (int item = std::max(first, low); item <= high && static_cast<int>(lines.size()) < kLinesShown; ++item) {
        // Category 6 lists only what is aboard, so its rows may skip item numbers; the page limit
        // counts the rows kept.
        if (category == 6 && !loadout && ItemAboardCount(item) <= 0) continue;
        lines.push_back(item);
    }
    return lines;
}

std::pair<int, int> loadout_range() {
    const int kind = PlayerVehicleKind();
    // The kind gives the default and a matching class name, compared without regard to case,
    // replaces it. A range such as {286, 286} lists a single item. With no class found, the
    // default stands.
    std::pair<int, int> range = kind == 3 ? std::pair{283, 283} : std::pair{257, 277};
    if (const AssetClass* c = CraftClass(kind, gamer ? gamer->PlayerCraftIndex : 0)) {
        const char* name = asset_name(*c).c_str();
        for (const char* n : {"pas type1", "pas type2", "lag"})
            if (strcasecmp(name, n) == 0) range = {286, 286};
        if (strcasecmp(name, "hag") == 0) range = {283, 283};
    }
    return range;
}

int pod_transfer(int item, int value) {
    if (!gamer || item < 0 || item >= kItemCount) return 0;
    const int stock = gamer->GetItemStock(item);
    // A negative value asks for one unit back, a positive one for one unit if the ship has any,
    // and zero for the whole stock.
    const int asked = value < 0 ? -1 : value > 0 ? (stock > 0 ? 1 : 0) : stock;
    // Quantity and stock both follow the returned amount, not the one asked for, so units are
    // neither made nor lost. If 30 are asked for and 12 are returned, the quantity rises by 12 and
    // the stock falls by 12; a return of -1 adds one to the stock.
    const int moved = gamer->AdjustCargoPod(item, asked);
    logistix_state().quantity += moved;
    gamer->AdjustItemStock(item, -moved);
    game_log_printf("cargo: item %d stock %d pod %d\n", item, gamer->GetItemStock(item), gamer->CargoPodTotal());
    return moved;
}

void pod_button(int value) {
    if (!gamer) return;
    if (value == 1) gamer->EmptyCargoPods();
    else gamer->UnloadCargoPods();
    logistix_state().quantity = 0;
    game_log_printf("cargo: pods %s\n", value == 1 ? "dumped" : "unloaded");
}

bool loadout_step(int item, int delta) {
    if (!gamer) return false;
    weapon_slots();  // a vehicle without weapon slots has no loadout
    LogistixState& g = logistix_state();
    const int quantity = g.quantity + (delta > 0 ? 1 : -1);
    // The quantity stays within 0 to 10: plus at 10 and minus at 0 are turned down before the
    // vehicle or the stock is touched.
    if (delta == 0 || quantity < 0 || quantity > 10) return false;
    // The loadout screen's rules: plus takes a unit from the ship's stock, minus puts it back.
    const LoadResult r = delta > 0 ? weapon_load(*gamer, vehicle_weapons(), vehicle_number(), item)
                                   : weapon_unload(*gamer, vehicle_weapons(), vehicle_number(), item);
    if (!r.changed) return false;
    // Stored only once the load or unload reports a change, so a refused step leaves the shown
    // figure alone.
    g.quantity = quantity;
    game_log_printf("loadout: item %d quantity %d stock %d\n", item, quantity, gamer->GetItemStock(item));
    return true;
}

bool loadout_plus_lit(int item) {
    // Lit when both a free weapon slot and a unit in the ship's stock exist; either one missing
    // would stop a load.
    return gamer && weapon_free_slots(*gamer, vehicle_weapons(), vehicle_number()) > 0 && gamer->GetItemStock(item) > 0;
}

int CargoPage() {
    logistix_state().loadout = false;
    return page_run("lx-car.bmp", 2);
}

int LoadoutPage() {
    weapon_slots();  // a vehicle without weapon slots has no loadout
    // Set before page_run, which picks the category and list range by it, and cleared afterwards
    // so that the shared state does not stay in loadout mode.
    logistix_state().loadout = true;
    const int choice = page_run("lx-on.bmp", 99);
    logistix_state().loadout = false;
    return choice;
}
