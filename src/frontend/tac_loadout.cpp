// The loadout page of the tactical computer (tab 1): the picture strip that leads from the kinds
// to a craft and its functions, the weapon lists, the replacement of destroyed craft, and the
// cargo, crew and drone pages of the shuttles, ground vehicles, transporter hold and drones.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "frontend/logistix.h"
#include "frontend/tac_craft.h"
#include "frontend/tactical.h"
#include "platform/kit2d.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"
#include "sound/sndFXMgr.h"

namespace {

// Strip pictures: 0-6 "tlob%d.bmp", 7 a craft picture (the entry's craft), 8 the back arrow,
// 9 the next-page arrow, 10 the previous-page arrow.
enum StripPicture : int { kStripCraft = 7, kStripBack = 8, kStripNext = 9, kStripPrevious = 10 };
// These numbers double as the tlob picture numbers that level_entries pairs with them (crew 3 is
// drawn with tlob3), and they reach function_choose as the value of a click.
enum Function : int { kFunctionWeapons = 0, kFunctionCrew = 3, kFunctionCargo = 4, kFunctionDrone = 5 };

// One button of the strip. Negative values are navigation: -1000 goes back a level, -2000 and
// -3000 turn the craft pages. Otherwise strip_callback reads the value as a weapon kind, a craft
// index or a Function, depending on level and kind.
struct StripEntry {
    int picture = 0;
    int value = 0;  // what a click means on this level
};

// The button callbacks capture little more than a row or item and read the craft from here when
// clicked, so kind, n and the ranges must match what is on screen. LoadoutScreen resets the
// navigation fields on entry; the list fields keep their old values until a page sets them.
struct LoadoutState {
    int level = 0;  // 0 the kinds, 1 a kind's strip, 2 a craft's functions
    // The kind is 0 for the ship itself, 1 for fighters, 2 for shuttles, 3 for ground vehicles and
    // 4 for the transporter hold. The craft index n counts within the kind, and first_craft is the
    // first one on the strip's current page of four.
    int kind = 0, n = 0, first_craft = 0;
    // Chosen on the strip for the ship; function_choose sets it for fighters and ground vehicles.
    int weapons = kWeaponPods;
    // Kept so that a successful replacement can open the same page again.
    int function = -1;
    bool changes = true;  // the craft is aboard: its pages offer changes
    // Lists: first item shown, range, the row last touched.
    int first = 0, range_first = 0, range_last = -1, touched = -1;
    // Cargo category as understood by cargo_category_range. Category 6 is treated specially: its
    // rows with neither stock nor load stay blank.
    int category = 0;
    // The crew group runs from 0 to 7; group_first is a slot within that group, not a count of
    // rows shown.
    int group = 0, group_first = 0;
    // Filled by crew_places when the crew page opens, then handed to crew_board and crew_leave on
    // each click, so it has to belong to the current kind and n.
    std::vector<int> places;
    int drone = 0;
    // In the pairs the index selects the picture's state: none[] uses it as plain or lit, and
    // unload_all[1] is shown when the hold has something to unload.
    ScreenImage tlob[7], back, next, none[2], unload_all[2], jettison[2];
    ScreenImage strip;  // the strip on screen, for the next slide
    LoadoutBand band;  // the strip's band as last drawn, with the level above beside it
    FontRecord font;
    std::unique_ptr<sndBuffer> sound;
};
LoadoutState g_lo;

// The strip starts at column 78 to leave room on its left for the picture of the level above,
// which ends 5 columns before it.
constexpr int kStripRow = 23, kStripColumn = 78, kStripWidth = 484;
// Both columns belong to the gauge area, hence the + 1 when its width is cleared: 597 - 444 + 1 =
// 154.
constexpr int kGaugeLeft = 444, kGaugeRight = 597;
constexpr int kGrey[3] = {170, 170, 170}, kDim[3] = {90, 95, 100};

// As used on these pages, kind 0 scrolls back, 1 scrolls on, 2 loads or boards, and 3 unloads,
// leaves or accepts a replacement. The lit index 0 gives the picture drawn where there is nothing
// to scroll to.
const ScreenImage& arrow(int kind, int lit) { return frontend_pictures().arrows[kind][lit]; }
void rgb(const int (&c)[3]) { set_colour_rgb(c[0], c[1], c[2]); }
void rgb(LxColour c) { set_colour_rgb(c.r, c.g, c.b); }

// Empty text is ignored, so callers can pass on the message of a LoadResult without testing it
// first.
void message(const std::string& text) {
    if (text.empty()) return;
    ShowTooltip(435, 470, text.c_str());
    game_log_printf("loadout message: %s\n", text.c_str());
}

// Returns a reference to a shared picture, valid until LoadoutScreen releases the pictures.
// Numbers outside the named ones are clamped to 0-6 so that the tlob array is not overrun.
const ScreenImage& strip_picture(const StripEntry& e) {
    switch (e.picture) {
    case kStripCraft: return craft_picture(e.value, 0);
    case kStripBack: return g_lo.back;
    case kStripNext: return g_lo.next;
    case kStripPrevious: return arrow(2, 1);
    default: return g_lo.tlob[std::clamp(e.picture, 0, 6)];
    }
}

// ---- The strip ----
void strip_show(const std::vector<StripEntry>& entries, int direction);
void level_show(int direction);
void function_choose(int function);

// Handles the clicks of the whole strip. The same number means different things on different
// levels, so the order of the tests matters: back first, then the kinds, then a craft or page,
// then the ship's weapon kinds, and what remains is a Function.
int32_t strip_callback(HotSpot spot) {
    if (MouseButtonState == 0) return 0;  // hovering only brightens
    const int value = spot.value;
    if (value == -1000) {  // back one level
        if (g_lo.level > 0) --g_lo.level;
        if (g_lo.level == 1 && (g_lo.kind == 0 || g_lo.kind == 4)) g_lo.level = 0;
        background_restore(60, 20, 390, 620);
        hotspots_clear(3, true);
        // Direction 1 is used for going back and for the previous page, -1 for going deeper and
        // for the next page, so the slide shows which way the user moved.
        level_show(1);
        return 0;
    }
    if (g_lo.level == 0) {
        // The five parts of the kinds' picture start with the transporter hold: part 0 is kind 4,
        // part 1 is kind 0, part 2 is kind 1, up to part 4 for kind 3. strip_show repeats this
        // mapping and its inverse, so all three must change together.
        const int kind = value == 0 ? 4 : value - 1;
        // A kind without craft would open an empty strip; strip_show leaves out its hot spot for
        // the same reason.
        if (kind >= 1 && kind <= 3 && ItemCount(kind) == 0) return 0;
        g_lo.kind = kind;
        g_lo.first_craft = 0;
        g_lo.level = 1;
        background_restore(60, 20, 390, 620);
        hotspots_clear(3, true);
        level_show(-1);
        return 0;
    }
    if (g_lo.level == 1 && g_lo.kind >= 1 && g_lo.kind <= 3) {
        if (value == -2000 || value == -3000) {  // the craft pages
            // Pages move by four craft, the number level_entries puts on a strip. From first_craft
            // 4 the previous page gives 4 - 4 = 0, and the lower bound stops it from going
            // negative.
            g_lo.first_craft = std::max(0, g_lo.first_craft + (value == -2000 ? 4 : -4));
            level_show(value == -2000 ? -1 : 1);
            return 0;
        }
        // No special value matched, so the value is the index of the craft picture that was
        // clicked.
        g_lo.n = value;
        g_lo.level = 2;
        level_show(-1);
        // Weapons are the sole function of a fighter, so its page opens without a further click.
        if (g_lo.kind == 1) function_choose(kFunctionWeapons);
        return 0;
    }
    // The ship's weapon kinds stay on level 1: the list changes below while the strip remains as
    // it is.
    if (g_lo.kind == 0) {
        g_lo.weapons = value;
        function_choose(kFunctionWeapons);
        return 0;
    }
    // Reached by the transporter hold on level 1 and by craft of kinds 1 to 3 on level 2; their
    // entries carry Function values.
    function_choose(value);
    return 0;
}

// Builds the strip from level, kind and first_craft alone, without drawing. Level 0 is one picture
// that strip_show divides into five click areas; the deeper levels start with the back arrow.
std::vector<StripEntry> level_entries() {
    std::vector<StripEntry> e;
    if (g_lo.level == 0) return {{6, 0}};
    e.push_back({kStripBack, -1000});
    if (g_lo.level == 1) {
        switch (g_lo.kind) {
        case 0:
            // Pods use picture 0, mines picture 2 and the remaining weapon kinds picture 1.
            for (int w : ship_weapon_kinds(*gamer)) e.push_back({w == kWeaponPods ? 0 : w == kWeaponMines ? 2 : 1, w});
            break;
        case 4:
            e.push_back({3, kFunctionCrew});
            e.push_back({4, kFunctionCargo});
            break;
        default: {
            // Pages of four. With 6 craft the first page shows 0-3 and a next arrow, as 6 - 0 >=
            // 5; the second shows 4 and 5 behind a previous arrow and has no next arrow, as 6 - 4
            // = 2.
            const int count = ItemCount(g_lo.kind);
            if (g_lo.first_craft > 0) e.push_back({kStripPrevious, -3000});
            for (int k = g_lo.first_craft; k < std::min(count, g_lo.first_craft + 4); ++k) e.push_back({kStripCraft, k});
            if (count - g_lo.first_craft >= 5) e.push_back({kStripNext, -2000});
            break;
        }
        }
        return e;
    }
    // Kinds 0 and 4 have no level 2, so just the three craft kinds appear here.
    switch (g_lo.kind) {
    case 1: e.push_back({0, kFunctionWeapons}); break;
    case 2:
        e.push_back({4, kFunctionCargo});
        e.push_back({3, kFunctionCrew});
        e.push_back({5, kFunctionDrone});
        break;
    case 3:
        e.push_back({0, kFunctionWeapons});
        e.push_back({4, kFunctionCargo});
        e.push_back({3, kFunctionCrew});
        break;
    default: break;
    }
    return e;
}

void level_show(int direction) { strip_show(level_entries(), direction); }

// Composes the new strip off screen, clears the old band, slides the new strip in and then lays
// the hot spots over it. The state in g_lo must already describe the new level, because the
// picture beside the strip and the log are taken from it.
void strip_show(const std::vector<StripEntry>& entries, int direction) {
    // The strip's hot spots are in group 2. The old ones have to go before new ones are added, or
    // clicks would still reach entries that are no longer shown.
    hotspots_clear(2, false);
    int width = 0, height = 0;
    for (const StripEntry& e : entries) {
        const ScreenImage& p = strip_picture(e);
        // Four columns of space follow each picture; the drawing loop below must advance by the
        // same amount.
        width += p.columns + 4;
        height = std::max(height, p.rows);
    }
    // The pictures start at the strip's column, clear of the icon menu's zone at the top right;
    // the picture behind them has one width so that the slides match.
    ScreenImage incoming;
    // A height of at least 1 keeps the image valid even if no picture has any rows.
    image_create(incoming, nullptr, std::max(height, 1), std::max(width, kStripWidth));
    int x = 0;
    // The offsets are kept so that the hot spots land exactly where the pictures were drawn.
    std::vector<int> columns;
    for (const StripEntry& e : entries) {
        const ScreenImage& p = strip_picture(e);
        BlitImage(incoming, p, 0, 0, p.rows, p.columns, 0, x, false);
        columns.push_back(x);
        x += p.columns + 4;
    }
    // The whole band the previous strip covered goes back to the background first: a shorter or
    // narrower strip would otherwise leave the edges of the taller one's buttons below it.
    const ScreenImage& kinds = g_lo.tlob[6];
    // On level 0 the kinds' picture is the strip itself, so nothing is drawn beside it.
    const bool above = g_lo.level > 0 && !kinds.empty();
    const LoadoutStripBands bands =
        loadout_strip_bands(g_lo.band, kStripColumn, incoming.rows, incoming.columns, above ? kinds.rows : 0);
    background_restore(kStripRow, 0, bands.clear.rows, bands.clear.columns);
    // The slide works with two pictures of one size. If the last strip had other dimensions, or
    // there was none, a newly created picture of the incoming size takes its place.
    ScreenImage outgoing = g_lo.strip;
    if (outgoing.rows != incoming.rows || outgoing.columns != incoming.columns)
        image_create(outgoing, nullptr, incoming.rows, incoming.columns);
    PanelSlide(outgoing, incoming, kStripRow, kStripColumn, direction);
    g_lo.strip = incoming;
    // The next call needs this band to know how much of the screen this strip covered.
    g_lo.band = bands.band;
    // The level above: its fifth of the kinds' picture beside the strip.
    if (above) {
        // Inverse of the mapping in strip_callback. For a kinds' picture 350 columns wide a part
        // is 70; kind 2 has index 3, so columns 210-279 are drawn at column 78 - 5 - 70 = 3.
        const int part = kinds.columns / 5, index = g_lo.kind == 4 ? 0 : g_lo.kind + 1;
        image_draw_part(kinds, 0, index * part, kinds.rows, part, kStripRow, kStripColumn - 5 - part, true);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const StripEntry& e = entries[i];
        const ScreenImage& p = strip_picture(e);
        const int column = kStripColumn + columns[i];
        if (e.picture == 6) {
            // The kinds: five equal parts of one picture.
            const int part = p.columns / 5;
            for (int k = 0; k < 5; ++k) {
                const int kind = k == 0 ? 4 : k - 1;
                if (kind >= 1 && kind <= 3 && ItemCount(kind) == 0) continue;
                // The hot spot's value is the part number k, not the kind; strip_callback converts
                // it. The - 1 keeps neighbours apart: with parts of 70 columns the first covers
                // 78-147 and the second starts at 148.
                if (HotSpot* h = AddRectHotSpot(kStripRow, column + k * part, kStripRow + p.rows - 1, column + (k + 1) * part - 1, 2, k,
                                                strip_callback))
                    h->flags |= kHotHover;
            }
            continue;
        }
        if (HotSpot* h = image_button_add(p, kStripRow, column, 2, e.value, strip_callback)) h->flags |= kHotHover;
    }
    std::string places;
    for (size_t i = 0; i < entries.size(); ++i)
        places += " " + std::to_string(entries[i].value) + "@" + std::to_string(kStripColumn + columns[i]);
    game_log_printf("loadout strip: level %d kind %d craft %d:%s\n", g_lo.level, g_lo.kind, g_lo.n, places.c_str());
}

// ---- Gauges ----
void gauge_row(int row, const std::string& caption, int free, int capacity) {
    SelectFont(nullptr);
    rgb(kGrey);
    background_restore(row, kGaugeLeft, 30, kGaugeRight - kGaugeLeft + 1);
    DrawTextLeft(row, kGaugeLeft, caption);
    rgb(LevelColour(free, capacity));
    DrawTextRight(row, kGaugeRight, std::to_string(free));
    const int x = kGaugeLeft + (kGaugeRight - kGaugeLeft - gauge_frame().columns) / 2;
    // Whole percent, rounded down: 50 free of 120 gives 41. A capacity of 0 is shown as 0 instead
    // of dividing by it.
    BarGauge(row + 13, x, capacity > 0 ? free * 100 / capacity : 0);
}

// Bays 2 and 3 are the weapon bays. One without capacity is skipped and takes no row, so the other
// moves up to row 185. The slots of the craft itself have a fixed place at row 350.
void weapon_gauges() {
    int row = 185;
    for (int bay : {2, 3}) {
        if (BayCapacity(bay) <= 0) continue;
        gauge_row(row, bay == 2 ? "WEAPON BAY 1:" : "WEAPON BAY 2:", BayFreeSpace(bay), BayCapacity(bay));
        row += 30;
    }
    std::string caption;
    if (g_lo.kind == 0) {
        static const char* const kWords[3] = {"WEAPON", "PROBE", "MINE"};
        caption = std::string("CC ") + kWords[std::clamp(g_lo.weapons, 0, 2)] + " SLOTS";
    } else {
        caption = ItemShortLabel(g_lo.kind, g_lo.n) + " WEAPON SLOTS";
    }
    gauge_row(350, caption, weapon_free_slots(*gamer, g_lo.weapons, g_lo.n), weapon_slot_count(g_lo.weapons));
}

// Bays 0-3 take rows 185, 215, 245 and 275, leaving row 350 free for the hold of the current
// craft.
void cargo_gauges() {
    static const char* const kBays[4] = {"CARGO BAY 1:", "CARGO BAY 2:", "WEAPON BAY 1:", "WEAPON BAY 2:"};
    int row = 185;
    for (int bay = 0; bay < 4; ++bay) {
        if (BayCapacity(bay) <= 0) return;  // the first bay without capacity ends the gauges
        gauge_row(row, kBays[bay], BayFreeSpace(bay), BayCapacity(bay));
        row += 30;
    }
    gauge_row(350, ItemShortLabel(g_lo.kind, g_lo.n) + " CARGO BAY", hold_free(*gamer, g_lo.kind, g_lo.n), hold_capacity(g_lo.kind));
}

// ---- Weapon list ----
void weapon_rows_draw(bool buttons);

// Has two modes. With redraw false the caller has already cleared the list, and the row gets its
// load and unload arrows. With redraw true the row clears and repaints its own text, while the
// arrows from the first drawing stay in place.
void weapon_row_draw(int i, bool redraw) {
    const int item = g_lo.first + i;
    if (item > g_lo.range_last) return;
    const int row = 100 + 15 * i;
    PlayerRecord& p = *gamer;
    // Columns 23 to 340 are cleared, which stops short of the arrows at 343 and 360.
    if (redraw) background_restore(row, 23, 17, 318);
    const int stock = p.GetItemStock(item), loaded = weapon_loaded(p, g_lo.weapons, g_lo.n, item);
    // An item with no stock left still counts as live while some of it is loaded, otherwise it
    // could not be unloaded again.
    const bool live = stock != 0 || loaded != 0;
    if (!redraw) game_log_printf("loadout row %d item %d stock %d loaded %d\n", i, item, stock, loaded);
    SelectFont(nullptr);
    rgb(live ? kGrey : kDim);
    DrawTextLeft(row, 23, p.Unlimited ? std::string("UNLIMITED") : " " + std::to_string(stock));
    DrawTextLeft(row, 110, lx_item_name(item));
    DrawTextRight(row, 340, " " + std::to_string(loaded));
    if (redraw || !live || !g_lo.changes) return;
    // Item and row number are fixed when the arrow is made, whereas the weapon kind and craft come
    // from g_lo at the time of the click.
    auto act = [item, i](bool load) {
        return [item, i, load](HotSpot) -> int32_t {
            if (!gamer) return 0;
            const LoadResult r = load ? weapon_load(*gamer, g_lo.weapons, g_lo.n, item) : weapon_unload(*gamer, g_lo.weapons, g_lo.n, item);
            message(r.message);
            game_log_printf("loadout %s item %d: stock %d loaded %d\n", load ? "load" : "unload", item, gamer->GetItemStock(item),
                            weapon_loaded(*gamer, g_lo.weapons, g_lo.n, item));
            // The row touched before is repainted along with the new one; -1 means that no row of
            // this list view has been touched yet.
            if (g_lo.touched >= 0 && g_lo.touched != i) weapon_row_draw(g_lo.touched, true);
            g_lo.touched = i;
            weapon_row_draw(i, true);
            weapon_gauges();
            return 0;
        };
    };
    image_button_add(arrow(2, 1), row - 1, 343, 5, 1, act(true));
    image_button_add(arrow(3, 1), row - 1, 360, 5, -1, act(false));
}

// The spot's value is the step, -20 or 20. The upper bound is raised to range_first because
// std::clamp needs ordered bounds, which an empty range with its last item before its first would
// not give.
int32_t weapon_scroll(HotSpot spot) {
    g_lo.first = std::clamp(g_lo.first + spot.value, g_lo.range_first, std::max(g_lo.range_first, g_lo.range_last));
    // The touched row number referred to the old position of the list and would now point at a
    // different item.
    g_lo.touched = -1;
    weapon_rows_draw(true);
    return 0;
}

// Repaints the visible twenty rows, the scroll arrows and the gauges. The row arrows are in group
// 5 and the scroll arrows in group 4; both are cleared first so that repeated calls do not pile up
// hot spots.
void weapon_rows_draw(bool) {
    hotspots_clear(5, false);
    hotspots_clear(4, false);
    background_restore(100, 23, 330, 380);
    for (int i = 0; i < 20 && g_lo.first + i <= g_lo.range_last; ++i) weapon_row_draw(i, false);
    if (g_lo.first > g_lo.range_first) image_button_add(arrow(0, 1), 100, 385, 4, -20, weapon_scroll);
    else DrawImage(arrow(0, 0), 100, 385, true);
    // The arrow appears when an item lies beyond the twenty shown. For a range of 0-24 it is there
    // at first 0, as 20 <= 24, and gone at first 20.
    if (g_lo.first + 20 <= g_lo.range_last) image_button_add(arrow(1, 1), 120, 385, 4, 20, weapon_scroll);
    weapon_gauges();
    game_log_printf("loadout weapons %d craft %d %d: items %d-%d\n", g_lo.weapons, g_lo.kind, g_lo.n, g_lo.first,
                    std::min(g_lo.first + 19, g_lo.range_last));
}

// Sets the item range for the current weapon kind and draws the headings. These lie above row 100,
// where weapon_rows_draw starts clearing, so scrolling leaves them intact.
void weapon_list_show() {
    const auto [first, last] = weapon_range(g_lo.weapons);
    g_lo.first = g_lo.range_first = first;
    g_lo.range_last = last;
    g_lo.touched = -1;
    background_restore(75, 23, 355, 378);
    SelectFont(nullptr);
    rgb(kGrey);
    DrawTextLeft(75, 23, "IN STOCK");
    DrawTextLeft(75, 110, g_lo.weapons == kWeaponMines ? "MINES" : g_lo.weapons == kWeaponProbes ? "PROBES" : "WEAPONS");
    DrawTextRight(75, 340, "LOADED");
    auto& kit = plat::kit2d();
    kit.line(23, 89, 340, 89);
    kit.line(23, 91, 340, 91);
    weapon_rows_draw(false);
}

// ---- Replacement ----
void replacement_show(int kind, int n) {
    hotspots_clear(3, false);
    const ReplacementOffer o = replacement_offer(*gamer, kind, n);
    SelectFont(nullptr);
    set_colour_rgb(170, 0, 0);
    int row = 150;
    for (size_t i = 0; i < o.lines.size(); ++i, row += 20) {
        DrawTextLeft(row, 50, o.lines[i]);
        if (o.button && i + 1 == o.lines.size())
            image_button_add(arrow(3, 1), row, 30, 3, 1, [kind, n](HotSpot) -> int32_t {
                if (gamer && replace_craft(*gamer, kind, n)) {
                    game_log_printf("loadout replaced craft %d %d\n", kind, n);
                    // Opening the page again sends it through the destroyed test once more, so the
                    // craft's normal page replaces the offer. If the replacement fails, the offer
                    // stays on screen.
                    function_choose(g_lo.function);
                }
                return 0;
            });
    }
    game_log_printf("loadout replacement offer: craft %d %d, %zu lines\n", kind, n, o.lines.size());
}

// ---- Cargo page ----
void cargo_rows_draw();

// Does not clear its row; cargo_rows_draw has restored the whole list before calling it.
void cargo_row_draw(int i, bool buttons) {
    const int item = g_lo.first + i;
    if (item > g_lo.range_last) return;
    PlayerRecord& p = *gamer;
    const int row = 125 + 15 * i;
    const int stock = p.GetItemStock(item), held = hold_amount(p, g_lo.kind, g_lo.n, item);
    const bool live = stock != 0 || held != 0;
    // Position i stays reserved, so skipped items leave gaps in the list instead of closing up.
    if (!live && g_lo.category == 6) return;
    SelectFont(nullptr);
    rgb(live ? kGrey : kDim);
    DrawTextRight(row, 79, std::to_string(stock));
    DrawTextLeft(row, 110, lx_item_name(item));
    DrawTextRight(row, 340, std::to_string(held));
    if (!buttons || !live || !g_lo.changes) return;
    auto act = [item](bool load) {
        return [item, load](HotSpot) -> int32_t {
            if (!gamer) return 0;
            const LoadResult r = load ? hold_load(*gamer, g_lo.kind, g_lo.n, item) : hold_unload(*gamer, g_lo.kind, g_lo.n, item);
            message(r.message);
            game_log_printf("loadout hold %s item %d: stock %d held %d\n", load ? "load" : "unload", item, gamer->GetItemStock(item),
                            hold_amount(*gamer, g_lo.kind, g_lo.n, item));
            // The whole list is redrawn, not just one row, because a transfer can also change the
            // gauges and whether there is anything left to unload.
            cargo_rows_draw();
            return 0;
        };
    };
    image_button_add(arrow(2, 1), row, 343, 3, 1, act(true));
    image_button_add(arrow(3, 1), row, 360, 3, -1, act(false));
}

void shuttle_loads_draw();

// Rebuilds what lies below the headings, and the category button above them, from g_lo and the
// player's record. The callbacks here end by calling it again, so it first clears the group 3 hot
// spots that it is about to add.
void cargo_rows_draw() {
    // 262 rows from row 125 end at 386, just above the unload-all button at 387.
    background_restore(125, 25, 262, 375);
    hotspots_clear(3, false);
    PlayerRecord& p = *gamer;
    const bool any = hold_any(p, g_lo.kind, g_lo.n);
    const ScreenImage& all = g_lo.unload_all[any ? 1 : 0];
    if (g_lo.changes)
        image_button_add(all, 387, 167, 3, 1, [](HotSpot) -> int32_t {
            if (!gamer) return 0;
            message(hold_unload_all(*gamer, g_lo.kind, g_lo.n).message);
            cargo_rows_draw();
            return 0;
        });
    else DrawImage(all, 387, 167, true);
    if (HotSpot* h = image_button_add(category_button(g_lo.category, 1), 63, 167, 3, 0, [](HotSpot) -> int32_t {
            const int chosen = CategoryPopup({0, 1, 2, 3, 4, 5, 6}, 63, 167);
            // A negative result means that nothing was picked: category and position are kept, and
            // the repaint below follows in either case.
            if (chosen >= 0) {
                g_lo.category = chosen;
                const auto [first, last] = cargo_category_range(chosen);
                g_lo.first = g_lo.range_first = first;
                g_lo.range_last = last;
            }
            cargo_rows_draw();
            return 0;
        }))
        h->flags |= kHotHover;
    auto scroll = [](HotSpot s) -> int32_t {
        g_lo.first = std::clamp(g_lo.first + s.value, g_lo.range_first, std::max(g_lo.range_first, g_lo.range_last));
        cargo_rows_draw();
        return 0;
    };
    if (g_lo.first > g_lo.range_first) image_button_add(arrow(0, 1), 94, 375, 3, -16, scroll);
    else DrawImage(arrow(0, 0), 94, 375, true);
    // The step of 16 equals the number of rows shown, so one page follows the other without
    // overlap or gap.
    if (g_lo.first + 16 <= g_lo.range_last) image_button_add(arrow(1, 1), 110, 375, 3, 16, scroll);
    else DrawImage(arrow(1, 0), 110, 375, true);
    for (int i = 0; i < 16; ++i) cargo_row_draw(i, true);
    cargo_gauges();
    if (g_lo.kind == 2) shuttle_loads_draw();
    game_log_printf("loadout cargo craft %d %d category %d from %d\n", g_lo.kind, g_lo.n, g_lo.category, g_lo.first);
}

// Each opening starts again with category 0 at its first item. The headings are drawn once here,
// outside the area that cargo_rows_draw clears.
void cargo_page_show() {
    g_lo.category = 0;
    const auto [first, last] = cargo_category_range(0);
    g_lo.first = g_lo.range_first = first;
    g_lo.range_last = last;
    background_restore(63, 25, 387, 375);
    SelectFont(nullptr);
    rgb(kGrey);
    DrawTextLeft(99, 29, "IN STOCK");
    DrawTextLeft(99, 110, "ITEM");
    DrawTextRight(99, 340, ItemLabel(g_lo.kind, g_lo.n));
    auto& kit = plat::kit2d();
    kit.line(29, 113, 340, 113);
    kit.line(29, 115, 340, 115);
    cargo_rows_draw();
}

// A list of "none" and the craft pictures of a kind, stacked for the icon strip.
void picker_strip(int kind, int lit, ScreenImage& out) {
    // The drones on offer are counted by the shuttles, up to four.
    const int count = kind == 3 ? ItemCount(3) : std::min(4, ItemCount(2));
    const ScreenImage& none = g_lo.none[lit];
    const int height = std::max(none.rows, craft_picture(0, lit).rows) + 1;
    const int width = std::max(none.columns, craft_picture(0, lit).columns);
    image_create(out, nullptr, height * (count + 1), width);
    BlitImage(out, none, 0, 0, none.rows, none.columns, 0, 0, false);
    for (int k = 0; k < count; ++k) {
        const ScreenImage& p = craft_picture(k, lit);
        BlitImage(out, p, 0, 0, p.rows, p.columns, (k + 1) * height, 0, false);
    }
}

// Shows the vehicle and the drone a shuttle carries and lets the user change them. It has hot spot
// group 4 to itself, and its area of rows 99-184 ends right above the first bay gauge.
void shuttle_loads_draw() {
    PlayerRecord& p = *gamer;
    hotspots_clear(4, false);
    // Done before the record is read, so that a destroyed vehicle or drone is not shown as loaded.
    // This changes the player's data, even though the function otherwise draws.
    shuttle_drop_destroyed(p, g_lo.n);
    background_restore(99, 444, 86, 180);
    SelectFont(nullptr);
    rgb(kGrey);
    DrawTextLeft(105, 444, "CRAFT LOADED:");
    DrawTextLeft(146, 444, "DRONE LOADED:");
    const ShuttleRecord& s = p.Shuttles[static_cast<size_t>(std::clamp(g_lo.n, 0, 15))];
    // Kind 3 is the vehicle and 5 the drone. The kind is also the hot spot's value, from which the
    // callback knows which list to offer.
    for (int kind : {3, 5}) {
        const int loaded = kind == 3 ? s.LoadedVehicle : s.LoadedDrone;
        const int row = kind == 3 ? 99 : 140;
        const ScreenImage& picture = loaded == kNoCraftLoaded ? g_lo.none[1] : craft_picture(loaded, 1);
        if (!g_lo.changes) {
            DrawImage(picture, row, 550, true);
            continue;
        }
        if (HotSpot* h = image_button_add(picture, row, 550, 4, kind, [row](HotSpot spot) -> int32_t {
                if (!gamer) return 0;
                ScreenImage plain, lit;
                picker_strip(spot.value, 0, plain);
                picker_strip(spot.value, 1, lit);
                // Must be counted as in picker_strip, or the cell height comes out wrong: 3
                // vehicles in cells of 41 rows make 164 rows, and 164 / 4 = 41.
                const int count = spot.value == 3 ? ItemCount(3) : std::min(4, ItemCount(2));
                const int item_height = plain.rows / (count + 1);
                const int chosen = IconStrip(plain, lit, row, 550, count + 1, 0, item_height, row - 5, 545,
                                             row + plain.rows + 5, 550 + plain.columns + 5);
                // Removes the opened strip. The height is limited to what is left of the 480
                // screen rows: from row 99 that is at most 381.
                background_restore(row, 545, std::min(plain.rows + 12, 480 - row), plain.columns + 16);
                if (chosen >= 0) {
                    // Choice 0, "none", is passed on as -1; choice 3 is craft 2.
                    const LoadResult r = spot.value == 3 ? shuttle_load_vehicle(*gamer, g_lo.n, chosen - 1)
                                                         : shuttle_load_drone(*gamer, g_lo.n, chosen - 1);
                    message(r.message);
                }
                // The opened strip may have covered the gauges further down, so the full page is
                // drawn again, including this part.
                cargo_rows_draw();
                return 0;
            }))
            h->flags |= kHotHover;
    }
}

// ---- Crew page ----
void crew_rows_draw();

// With buttons false just the text is repainted, over columns 43 to 400; the arrows at 405 and 420
// are outside the cleared area and remain usable.
void crew_row_draw(int member, int row, bool buttons) {
    PlayerRecord& p = *gamer;
    background_restore(row, 43, 15, 358);
    SelectFont(nullptr);
    if (const CrewMember* m = p.GetCrewMember(member)) plat::kit2d().set_colour(m->GetSummaryColour());
    DrawTextLeft(row, 43, crew_row_name(p, member));
    DrawTextRight(row, 400, p.CrewDutyText(member));
    if (!buttons || !g_lo.changes) return;
    auto act = [member, row](bool board) {
        return [member, row, board](HotSpot) -> int32_t {
            if (!gamer) return 0;
            const bool changed = board ? crew_board(*gamer, g_lo.kind, g_lo.n, g_lo.places, member)
                                       : crew_leave(*gamer, g_lo.kind, g_lo.n, g_lo.places, member);
            game_log_printf("loadout crew %s member %d: %s, duty %d\n", board ? "board" : "leave", member,
                            changed ? "changed" : "unchanged", gamer->GetCrewDuty(member));
            // A refused change leaves the duty text as it was, so the row needs no repainting.
            if (changed) crew_row_draw(member, row, false);
            return 0;
        };
    };
    image_button_add(arrow(2, 1), row - 1, 405, 5, 1, act(true));
    image_button_add(arrow(3, 1), row - 1, 420, 5, -1, act(false));
}

// Slots without a listed member are passed over and the rows close up, so a page of 20 rows may
// span more than 20 slots.
void crew_rows_draw() {
    background_restore(100, 23, 300, 417);
    hotspots_clear(5, false);
    const int first = crew_group_first(g_lo.group), size = crew_group_size(g_lo.group);
    auto scroll = [](HotSpot s) -> int32_t {
        // Moves by slots. Twenty rows cover at least twenty slots, so paging on misses nobody but
        // can repeat some: if the rows reached slot 24, the next page still begins at slot 20.
        g_lo.group_first = std::clamp(g_lo.group_first + s.value, 0, std::max(0, crew_group_size(g_lo.group) - 1));
        crew_rows_draw();
        return 0;
    };
    if (g_lo.group_first > 0) image_button_add(arrow(0, 1), 100, 23, 5, -20, scroll);
    else DrawImage(arrow(0, 0), 100, 23, true);
    int k = 0, last_shown = -1;
    for (int slot = g_lo.group_first; slot < size && k < 20; ++slot) {
        const int member = first + slot;
        if (!tac_listed(gamer->GetCrewMember(member))) continue;
        crew_row_draw(member, 100 + 15 * k++, true);
        last_shown = slot;
    }
    // Slots may remain that hold no listed member, so the rest of the group is searched before the
    // arrow is offered. With no rows shown at all, last_shown is -1 and the search is skipped.
    bool more = false;
    for (int slot = last_shown + 1; slot < size && last_shown >= 0; ++slot) more |= tac_listed(gamer->GetCrewMember(first + slot));
    if (more) image_button_add(arrow(1, 1), 120, 23, 5, 20, scroll);
    game_log_printf("loadout crew group %d: %d rows\n", g_lo.group, k);
}

// Starts the group at its first slot. The button opens the list of groups, whose order must match
// the group numbers 0 to 7.
void crew_group_show(int group) {
    g_lo.group = std::clamp(group, 0, 7);
    g_lo.group_first = 0;
    hotspots_clear(3, false);
    background_restore(70, 450, 24, 170);
    if (HotSpot* h = image_button_add(roster_page_image(g_lo.group + 1, 1), 70, 450, 3, 0, [](HotSpot) -> int32_t {
            static const std::vector<std::string> kGroups = {"OFFICERS", "PILOTS", "SYSTEM ENG.", "FLIGHT ENG.",
                                                             "MEDICS",   "MARINES", "GUESTS",     "PRISONERS"};
            const int chosen = PopupList(kGroups, 70, 450, 0, -1);
            // The popup covered this area, including the group button, so it is restored and the
            // group is shown again even when nothing was picked.
            background_restore(60, 440, 300, 195);
            crew_group_show(chosen >= 0 ? chosen : g_lo.group);
            return 0;
        }))
        h->flags |= kHotHover;
    crew_rows_draw();
}

// The places are determined once per opening and stay in use while the user moves between groups.
void crew_page_show() {
    g_lo.places = crew_places(*gamer, g_lo.kind, g_lo.n);
    crew_group_show(0);
}

// ---- Drone page ----
void drone_cargo_draw();

// Draws the page of one drone. Choosing another calls it again from the picture's callback, so it
// starts by clearing the page and its hot spots.
void drone_page_show(int d) {
    PlayerRecord& p = *gamer;
    g_lo.drone = std::clamp(d, 0, 3);
    background_restore(60, 20, 390, 620);
    hotspots_clear(3, true);
    // The offer uses hot spot group 3 and the picture below group 4, so another drone can still be
    // picked while this one is destroyed.
    if (p.Drones[static_cast<size_t>(g_lo.drone)].Status == CRAFT_DESTROYED) replacement_show(5, g_lo.drone);
    if (HotSpot* h = image_button_add(craft_picture(g_lo.drone, 1), 80, 25, 4, 0, [](HotSpot) -> int32_t {
            const int count = std::min(4, ItemCount(2));
            if (count <= 0) return 0;
            ScreenImage plain, lit;
            // Each cell is one row higher than the picture, which is why height - 1 rows are
            // copied below. Unlike picker_strip there is no "none" entry, so the choice is the
            // drone index itself.
            const int height = craft_picture(0, 0).rows + 1, width = craft_picture(0, 0).columns;
            image_create(plain, nullptr, height * count, width);
            image_create(lit, nullptr, height * count, width);
            for (int k = 0; k < count; ++k) {
                BlitImage(plain, craft_picture(k, 0), 0, 0, height - 1, width, k * height, 0, false);
                BlitImage(lit, craft_picture(k, 1), 0, 0, height - 1, width, k * height, 0, false);
            }
            const int chosen = IconStrip(plain, lit, 80, 25, count, 0, height, 75, 20, 80 + plain.rows + 5, 25 + width + 5);
            background_restore(80, 20, std::min(plain.rows + 12, 400), width + 16);
            // Both branches draw the page again, since the opened strip covered part of it.
            if (chosen >= 0 && chosen != g_lo.drone) drone_page_show(chosen);
            else drone_page_show(g_lo.drone);
            return 0;
        }))
        h->flags |= kHotHover;
    const DroneRecord& drone = p.Drones[static_cast<size_t>(g_lo.drone)];
    const bool destroyed = drone.Status == CRAFT_DESTROYED;
    SelectFont(nullptr);
    rgb(kGrey);
    if (!destroyed) {
        background_restore(400, 25, 15, 300);
        DrawTextCentre(400, 175, drone_place_text(p, g_lo.drone));
        drone_cargo_draw();
    }
    background_restore(100, 330, 60, 250);
    rgb(kGrey);
    DrawTextLeft(100, 330, "STATUS:");
    DrawTextLeft(100, 430, drone.StatusText());
    // Level and assignment are left out for a destroyed drone, as its cargo was above.
    if (destroyed) return;
    DrawTextLeft(120, 330, "LEVEL:");
    DrawTextLeft(120, 430, std::to_string(drone.Condition) + "%");
    DrawTextLeft(140, 330, "ASSIGNMENT:");
    DrawTextLeft(140, 430, p.DroneLocationText(g_lo.drone));
    game_log_printf("loadout drone %d shown\n", g_lo.drone);
}

// Redraws just the cargo part, with its own hot spot group 5, so unloading and jettisoning need
// not rebuild the page. The second cleared area holds the two buttons, which must disappear once
// the cargo is gone.
void drone_cargo_draw() {
    PlayerRecord& p = *gamer;
    hotspots_clear(5, false);
    background_restore(120, 25, 200, 300);
    background_restore(250, 330, 70, 110);
    SelectFont(nullptr);
    rgb(kGrey);
    DrawTextLeft(120, 50, "ITEM");
    DrawTextRight(120, 300, "QUANTITY");
    auto& kit = plat::kit2d();
    kit.line(50, 135, 300, 135);
    kit.line(50, 137, 300, 137);
    const DroneRecord& drone = p.Drones[static_cast<size_t>(g_lo.drone)];
    const int number = g_lo.drone + 1;
    char text[64];
    // A drone that is not aboard gets a red notice in place of its cargo, and no buttons.
    if (!drone.IsAboard()) {
        set_colour_rgb(170, 0, 0);
        std::snprintf(text, sizeof text,
                      drone.Status == CRAFT_DESTROYED  ? "DRONE %d IS DESTROYED"
                      : drone.Status == CRAFT_DEPLOYED ? "DRONE %d IS DEPLOYED"
                                                       : "DRONE %d IS UNAVAILABLE",
                      number);
        DrawTextCentre(160, 175, text);
        return;
    }
    // Counts the rows printed, not the slots: with cargo in slots 0 and 3, the lines appear at
    // rows 160 and 180.
    int k = 0;
    for (int slot = 0; slot < DroneRecord::kCargoSlots; ++slot) {
        const int item = drone.CargoItem[static_cast<size_t>(slot)], amount = drone.CargoAmount[static_cast<size_t>(slot)];
        if (item == kEmptySlot || amount <= 0) continue;
        DrawTextLeft(160 + 20 * k, 50, lx_item_name(item));
        DrawTextRight(160 + 20 * k, 300, std::to_string(amount));
        ++k;
    }
    if (k == 0) {
        DrawTextCentre(160, 175, "NO CARGO");
        return;
    }
    image_button_add(g_lo.unload_all[0], 250, 330, 5, 1, [](HotSpot) -> int32_t {
        if (gamer) message(drone_unload(*gamer, g_lo.drone).message);
        drone_cargo_draw();
        return 0;
    });
    image_button_add(g_lo.jettison[0], 290, 330, 5, 0, [](HotSpot) -> int32_t {
        if (gamer) drone_jettison(*gamer, g_lo.drone);
        drone_cargo_draw();
        return 0;
    });
}

// ---- Functions of a craft ----
void function_choose(int function) {
    if (!gamer) return;
    PlayerRecord& p = *gamer;
    g_lo.function = function;
    background_restore(60, 20, 390, 620);
    hotspots_clear(3, true);
    frontend_sound_play(g_lo.sound);
    const int kind = g_lo.kind, n = g_lo.n;
    // These globals are shared with code outside the loadout page; LoadoutScreen saves them on
    // entry and puts them back at the end.
    Current_Craft = kind;
    Current_Index = n;
    // The ship and the transporter hold count as aboard without a test. For a craft that is away
    // the page is still shown, but without its load and unload arrows.
    g_lo.changes = kind == 0 || kind == 4 || ItemAboard(kind, n);
    // A destroyed craft has no page of its own: the replacement offer takes its place, whichever
    // function was chosen.
    if (kind >= 1 && kind <= 3 && craft_destroyed(p, kind, n)) {
        replacement_show(kind, n);
        return;
    }
    if (!g_lo.changes) {
        SelectFont(nullptr);
        set_colour_rgb(170, 0, 0);
        DrawTextCentre(430, 470, ItemLabel(kind, n) + " - NOT ON-BOARD");
    }
    switch (function) {
    case kFunctionWeapons:
        // Fighters and ground vehicles have one fixed weapon kind each. For the ship,
        // strip_callback has stored the chosen kind just before the call.
        if (kind == 1) g_lo.weapons = kWeaponFighter;
        else if (kind == 3) g_lo.weapons = kWeaponVehicle;
        weapon_list_show();
        break;
    case kFunctionCrew: crew_page_show(); break;
    case kFunctionCargo: cargo_page_show(); break;
    case kFunctionDrone: {
        // The page opens with the drone this shuttle carries. A value of 4 or more is not one of
        // the drones 0-3, and drone 0 is shown instead.
        const int carried = p.Shuttles[static_cast<size_t>(std::clamp(n, 0, 15))].LoadedDrone;
        drone_page_show(carried < 4 ? carried : 0);
        break;
    }
    default: break;
    }
}

void load(const char* name, ScreenImage& image) { res_bitmap_load(frontend_library(), name, image); }

}  // namespace

// Loads the pictures and sound, runs the page until choice_wait returns, and releases everything
// again. The loading has to come first because the strip takes its widths and click areas from the
// pictures. Without a player no page is drawn and the result is 0.
int LoadoutScreen() {
    LoadScreenBackground("tac-loa.bmp");
    hotspots_clear(2, true);
    char name[32];
    for (int k = 0; k < 7; ++k) {
        std::snprintf(name, sizeof name, "tlob%d.bmp", k);
        load(name, g_lo.tlob[k]);
    }
    load("ar41.bmp", g_lo.back);
    load("ar51.bmp", g_lo.next);
    for (int s = 0; s < 2; ++s) {
        std::snprintf(name, sizeof name, "none%d.bmp", s);
        load(name, g_lo.none[s]);
        std::snprintf(name, sizeof name, "uldall%d.bmp", s);
        load(name, g_lo.unload_all[s]);
        std::snprintf(name, sizeof name, "jetall%d.bmp", s);
        load(name, g_lo.jettison[s]);
    }
    gauge_images_load("slider05.bmp", "slider06.bmp");
    g_lo.sound = frontend_sound_load("fe08.wav");
    craft_pictures(true);
    RosterImages(frontend_library(), true);
    CategoryButtons(true);
    const int32_t saved_kind = Current_Craft, saved_index = Current_Index;
    // Drops the strip and band of an earlier visit, so the first slide does not start from a strip
    // that is no longer on screen.
    FreeImage(g_lo.strip);
    g_lo.band = {};
    // Each visit begins at the kinds, whatever craft was open last time.
    g_lo.level = 0;
    g_lo.kind = 0;
    g_lo.n = 0;
    g_lo.first_craft = 0;
    int32_t value = 0;
    if (gamer) {
        level_show(-1);
        value = choice_wait();
    }
    CategoryButtons(false);
    RosterImages(frontend_library(), false);
    craft_pictures(false);
    gauge_images_free();
    // g_lo outlives the screen, so its pictures are released here by hand and not by a destructor.
    for (auto& i : g_lo.tlob) FreeImage(i);
    for (ScreenImage* i : {&g_lo.back, &g_lo.next, &g_lo.none[0], &g_lo.none[1], &g_lo.unload_all[0], &g_lo.unload_all[1],
                           &g_lo.jettison[0], &g_lo.jettison[1], &g_lo.strip})
        FreeImage(*i);
    frontend_sound_free(g_lo.sound);
    // The callbacks draw with pictures that have just been released, so their hot spots must not
    // outlast the page.
    hotspots_clear(2, true);
    SelectFont(nullptr);
    Current_Craft = saved_kind;
    Current_Index = saved_index;
    return value;
}
