// The trade computer: the screen (entry, tabs, trade page, information page) and its rules.
#include "frontend/trade.h"

#include <algorithm>
#include <cstdio>

#include "core/display.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "frontend/logistix.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

// Both ends belong to the range, and they match category 5 in trade_category_range (357 to 376 -
// 1). If the item table moves, change both places together, or the inspection will take other
// goods than the contraband list shows.
constexpr int kContrabandFirst = 357, kContrabandLast = 375;
constexpr int kTabTrade = 1000, kTabInfo = 1001;  // tab results (0 and 1 end nothing)
// Row i of the list starts at 110 + 15 * i, so row 3 is at 155. The partial redraw in
// show_category clears 240 pixels from 110, which is room for 16 such rows.
constexpr int kRowTop = 110, kRowHeight = 15;
constexpr LxColour kDim{90, 95, 100}, kWhite{255, 255, 255};

// Wider than the personnel category, which lists 396 to 399. The whole range is barred from sale
// and is read from the ship's stock even in a shuttle context.
bool personnel(int item) { return item >= 386 && item <= 402; }

// An index outside 0 to 15 lands on the nearest end instead of failing: -1 gives slot 0 and 20
// gives slot 15.
size_t slot(int index) { return static_cast<size_t>(std::clamp(index, 0, 15)); }

// Craft of the player's class: fighters, shuttles, ground vehicles (at most 16 each).
int craft_count(PlayerRecord& p, int kind) {
    const AssetClass* c = p.GetAssetClass();
    // Without a class the count is 0, so the loops over craft in the contraband check and the
    // component count do not run.
    if (!c) return 0;
    // Kind 1 is fighters and 2 is shuttles; any other value counts as ground vehicles, so callers
    // must pass a valid kind.
    const int n = kind == 1 ? asset_fighter_count(*c) : kind == 2 ? asset_shuttle_count(*c) : asset_other_craft_count(*c);
    return std::clamp(n, 0, 16);
}

// Contraband counts of a hold set to 0; true when any was there.
bool confiscate(std::array<int16_t, kCraftItemSlots>& hold) {
    bool found = false;
    for (int i = kContrabandFirst; i <= kContrabandLast; ++i) {
        int16_t& n = hold[static_cast<size_t>(i)];
        if (n > 0) found = true;
        // The slot is cleared even when its count is zero or negative, but a positive count is
        // needed to report a find. The caller adds the result as 0 or 1, so a hold with three
        // kinds of contraband adds one.
        n = 0;
    }
    return found;
}

// The font is not set here: the text comes out in whichever font was selected last, so callers
// select theirs first.
void text_at(int row, int column, int align, LxColour c, const std::string& text) {
    lx_colour_set(c);
    DrawText(row, column, align, text);
}

// ---- The screen ----

struct TradeScreenState {
    TradeContext context;
    // The item range includes both ends, so last = -1 stands for an empty list.
    int category = 0, first = 0, last = -1;
    // The item whose details are on screen, -1 for none. details_draw compares against it to skip
    // repeated drawing.
    int detail_item = -1;
    // Indexed by item number and rebuilt by show_category, not after each purchase. It is empty
    // until the first page is shown, which is why row_texts checks its size.
    std::vector<int> installed;
    FontRecord title_font, table_font;
    // First index: 0 buy, 1 sell, 2 recruit. Second index: 1 when the base or the current hold has
    // the item, else 0.
    ScreenImage row_buttons[3][2];
};
// Shared by the drawing functions and the hot spot callbacks, which receive little more than a row
// number or a step. TradeScreen resets it on entry, and pictures loads and frees the images and
// fonts in it.
TradeScreenState g_trade;

// Declared early because the scroll and category callbacks call it, while it registers those same
// callbacks.
void show_category(bool fresh);

void show_message(const std::string& text) {
    SelectFont(nullptr);
    lx_colour_set(kLxGrey);
    // Centres the message on column 470: a text 100 wide starts at column 420. The font has to be
    // selected before this, since the width is measured with it.
    ShowTooltip(435, 470 - text_width(text) / 2, text.c_str());
    game_log_printf("trade: %s\n", text.c_str());
}

void bars_draw() {
    SelectFont(nullptr);
    std::string shown;
    for (const TradeBar& b : trade_capacity_bars(*gamer, g_trade.context)) {
        text_at(b.row, b.column, kAlignLeft, kLxGrey, b.caption);
        BarGauge(b.row + 14, b.column + 30, b.percent());
        // Wipes columns 85 to 115 of the bar's area, where the right-aligned number ends. Without
        // it the old digits would show through when the number changes, as from 100 to 99.
        background_restore(b.row, b.column + 85, 14, 30);
        text_at(b.row, b.column + 115, kAlignRight, LevelColour(b.free, b.capacity), std::to_string(b.free));
        shown += " " + b.caption + " " + std::to_string(b.free);
    }
    game_log_above(1, "trade: capacity%s\n", shown.c_str());
}

void details_draw(int item) {
    // Hover callbacks ask for the same item again and again, so a repeat returns at once. A caller
    // that needs a real redraw must change detail_item first, as row_button and show_category do.
    if (item == g_trade.detail_item) return;
    g_trade.detail_item = item;
    // The panel is cleared before the negative test, so passing -1 blanks it.
    background_restore(350, 340, 101, 291);
    if (item < 0) return;
    // The table font stays selected afterwards; code that draws in the default font has to select
    // it again, as row_texts does.
    SelectFont(&g_trade.table_font);
    int row = 350;
    for (const auto& [caption, value] : trade_item_details(item)) {
        text_at(row, 340, kAlignLeft, kLxGrey, caption);
        text_at(row, 580, kAlignRight, kLxGrey, value);
        row += 14;
    }
}

void row_texts(int i, int item) {
    const int stock = trade_base_stock(*gamer, item);
    const int current = trade_current_stock(*gamer, g_trade.context, item);
    // A row is dimmed when neither the base nor the current hold has the item. It stays in the
    // list, so row numbers keep matching item numbers.
    const LxColour c = stock == 0 && current == 0 ? kDim : kLxGrey;
    const int row = kRowTop + kRowHeight * i + 2;
    SelectFont(nullptr);
    text_at(row, 580, kAlignRight, c, std::to_string(stock));
    text_at(row, 55, kAlignLeft, c, lx_item_name(item));
    text_at(row, 284, kAlignRight, c, std::to_string(trade_base_price(*gamer, item)));
    // The fitted count covers the ship and its undestroyed craft, whatever hold is being traded
    // with.
    const int fitted = item < static_cast<int>(g_trade.installed.size()) ? g_trade.installed[static_cast<size_t>(item)] : 0;
    // Fitted parts come before the slash: "2/5" means 2 installed and 5 in stock. With none
    // installed the stock stands alone.
    text_at(row, 390, kAlignRight, c, fitted > 0 ? std::to_string(fitted) + "/" + std::to_string(current) : std::to_string(current));
}

// Restores a row's text columns (the buttons stay) and draws its texts again.
void row_refresh(int i, int item) {
    const int row = kRowTop + kRowHeight * i;
    // This strip ends at column 410, just short of the buy button at 412; the next one starts at
    // 510, to the right of the sell button at 460.
    background_restore(row, 55, kRowHeight, 355);
    background_restore(row, 510, kRowHeight, 75);
    row_texts(i, item);
}

int32_t row_button(HotSpot s) {
    // The hot spot holds the row, not the item, so it is valid only together with the current
    // first item. Changing first therefore has to go through show_category, which adds the buttons
    // anew.
    const int item = g_trade.first + s.value;
    if (MouseButtonState == 0) {
        details_draw(item);
        return 0;
    }
    if (MouseButtonState != 1) return 0;
    // Both buttons of a row share this callback and the same value; the left edge tells them
    // apart, 412 for buy or recruit and 460 for sell. Moving the buttons in rows_draw means
    // changing this test.
    const bool sell = s.left >= 460;
    // An empty string means the trade was made; otherwise it is the reason to show, and nothing
    // has changed.
    const std::string refusal = sell ? trade_sell(*gamer, g_trade.context, item) : trade_buy(*gamer, g_trade.context, item);
    if (!refusal.empty()) {
        show_message(refusal);
        return 0;
    }
    row_refresh(s.value, item);
    bars_draw();
    ShowFinances();
    // Forgets the shown item so that the next call is not skipped as a repeat.
    g_trade.detail_item = -1;
    details_draw(item);
    game_log_printf("trade: %s item %d, stock %d, base %d, finances %lld\n", sell ? "sold" : "bought", item,
                    trade_current_stock(*gamer, g_trade.context, item), trade_base_stock(*gamer, item),
                    static_cast<long long>(gamer->Finances));
    return 0;
}

void rows_draw() {
    for (int i = 0; i < kTradeRowsPerPage; ++i) {
        const int item = g_trade.first + i;
        // The last page of a category may be short; an empty range stops here at the first row.
        if (item > g_trade.last) break;
        const int row = kRowTop + kRowHeight * i;
        background_restore(row, 55, kRowHeight, 526);
        const int lit = trade_base_stock(*gamer, item) != 0 || trade_current_stock(*gamer, g_trade.context, item) != 0;
        const bool crew = g_trade.category == kTradePersonnel;
        // Personnel rows get a recruit button and no sell button, in step with trade_sell, which
        // refuses personnel.
        if (HotSpot* b = image_button_add(g_trade.row_buttons[crew ? 2 : 0][lit], row, 412, 3, i, row_button))
            b->flags |= kHotHover;
        if (!crew)
            if (HotSpot* b = image_button_add(g_trade.row_buttons[1][lit], row, 460, 3, i, row_button)) b->flags |= kHotHover;
        row_texts(i, item);
        game_log_above(0, "trade: row %d item %d base %d current %d\n", i, item, trade_base_stock(*gamer, item),
                       trade_current_stock(*gamer, g_trade.context, item));
    }
    // Blanks the detail panel through details_draw, whose repeat test makes further calls cost
    // almost nothing while the panel is already empty.
    if (HotSpot* s = AddRectHotSpot(0, 0, -1, -1, 3, -1, [](HotSpot) {
            details_draw(-1);
            return 0;
        }))
        s->flags |= kHotEveryPass;
}

int32_t scroll_button(HotSpot s) {
    // The step is plus or minus one page and is not checked here. The limits hold because
    // show_category gives an arrow a hot spot only when it may be used.
    g_trade.first += s.value;
    show_category(false);
    return 0;
}

int32_t category_list(HotSpot s) {
    if (MouseButtonState == 0) return hover_highlight(s);
    const std::vector<int> offered = trade_categories(*gamer, g_trade.context.kind);
    const int chosen = CategoryPopup(offered, 40, 230);
    // The popup returns a position in the offered list, not a category number. For a player
    // without contraband, position 5 is personnel, so the value has to be looked up. A negative
    // position means no choice was made.
    if (chosen >= 0 && offered[static_cast<size_t>(chosen)] != g_trade.category) {
        g_trade.category = offered[static_cast<size_t>(chosen)];
        show_category(true);
    } else {
        // With no new category the page is still drawn again, keeping the scroll position.
        show_category(false);
    }
    return 0;
}

void show_category(bool fresh) {
    g_trade.installed = trade_installed_components(*gamer);
    SelectFont(nullptr);
    bars_draw();
    ShowFinances();
    // Setting 0 and then asking for -1 guarantees a difference, so the panel is cleared even when
    // the state already said it was empty.
    g_trade.detail_item = 0;
    details_draw(-1);
    const bool crew = g_trade.category == kTradePersonnel;
    // A fresh page takes a new item range, which also returns the scroll to the top, and draws the
    // headings. Otherwise the headings stay and just the row area from 110 down is wiped.
    if (fresh) {
        const auto [first, last] = trade_category_range(g_trade.category);
        g_trade.first = first;
        g_trade.last = last;
        background_restore(40, 55, 310, 555);
        SelectFont(&g_trade.table_font);
        text_at(86, 55, kAlignLeft, kWhite, "ITEM DESCRIPTION");
        text_at(86, 284, kAlignRight, kWhite, "PRICE");
        const std::string title = crew                        ? "CURRENT"
                                  : g_trade.context.kind == 0 ? "SHIP"
                                                              : ItemLabel(g_trade.context.kind, g_trade.context.index);
        text_at(72, 390, kAlignRight, kWhite, title);
        text_at(86, 390, kAlignRight, kWhite, crew ? "PERSONNEL" : "QTY");
        text_at(72, 580, kAlignRight, kWhite, "STARSTATION");
        text_at(86, 580, kAlignRight, kWhite, "QTY");
        lx_colour_set(kWhite);
        fill_box(100, 55, 100, 580, 255, 255, 255);
        fill_box(102, 55, 102, 580, 255, 255, 255);
    } else {
        background_restore(110, 55, 240, 545);
    }
    // Must come before the buttons below are added, since each call adds a complete new set.
    hotspots_clear(2, true);
    const ScreenImage& button = category_button(crew ? 7 : g_trade.category, crew ? 1 : 0);
    if (HotSpot* s = image_button_add(button, 40, 230, 2, 0, category_list)) s->flags |= kHotHover;
    const auto& arrows = frontend_pictures().arrows;
    const auto [first, last] = crew ? std::pair{396, 399} : trade_category_range(g_trade.category);
    // A live arrow is a button; a dead one is just a picture without a hot spot, so it cannot be
    // clicked.
    if (g_trade.first > first) image_button_add(arrows[0][1], 105, 30, 2, -kTradeRowsPerPage, scroll_button);
    else DrawImage(arrows[0][0], 105, 30, true);
    if (g_trade.first + kTradeRowsPerPage < last) image_button_add(arrows[1][1], 121, 30, 2, kTradeRowsPerPage, scroll_button);
    else DrawImage(arrows[1][0], 121, 30, true);
    rows_draw();
    game_log_printf("trade: category %d from item %d\n", g_trade.category, g_trade.first);
}

void trade_page(bool clicked) {
    hotspots_clear(2, true);
    // On entry TradeScreen has already loaded this background, so it is loaded here only when
    // coming back through the tab.
    if (clicked) LoadScreenBackground("tra-trad.bmp");
    // Choosing the tab starts over at the caste's first category; the earlier category and scroll
    // position are not kept.
    g_trade.category = trade_first_category(*gamer);
    show_category(true);
    game_log_printf("trade page shown\n");
}

void info_page() {
    hotspots_clear(2, true);
    LoadScreenBackground("tra-info.bmp");
    SelectFont(&g_trade.title_font);
    // Either pointer may be null: trade_info_lines leaves out that half of the page.
    for (const TradeInfoLine& l : trade_info_lines(CurrentPlanet, current_star_system(), gamer->BasePriceFactor)) {
        text_at(l.row, l.caption_column, kAlignLeft, kLxGrey, l.caption);
        text_at(l.row, l.value_column, kAlignRight, kLxGrey, l.value);
    }
    SelectFont(nullptr);
    game_log_printf("trade information page shown\n");
}

int32_t tab_callback(HotSpot s) {
    hover_highlight(s);
    // Hovering gives 0, so only a press with button state 1 hands the tab's value to the wait in
    // TradeScreen.
    return MouseButtonState == 1 ? s.value : 0;
}

// The violation box over a copy of the screen, until its button is pressed.
void contraband_box() {
    ScreenImage box, button, under;
    res_bitmap_load(frontend_library(), "iibox.bmp", box);
    res_bitmap_load(frontend_library(), "srb01.bmp", button);
    // The copy has to be taken before the box is drawn, as it is what puts the screen back
    // afterwards.
    GrabScreenRect(under, 0, 0, 480, 640, 0);
    // Centres the box on row 220, column 320: one of 200 rows starts at row 120. The button is
    // placed relative to this corner.
    const int top = 220 - box.rows / 2, left = 320 - box.columns / 2;
    DrawImage(box, top, left, false);
    hotspots_clear(1, true);
    image_button_add(button, top + 150, left + 180, 1, 1, {});
    game_log_printf("trade: contraband box shown\n");
    // The button's value is 1. Closing the window ends the wait too, or the program could not quit
    // while the box is up.
    while (screen_loop_run(0) != 1 && !window_close_requested()) {
    }
    DrawImage(under, 0, 0, false);
    hotspots_clear(1, true);
    FreeImage(box);
    FreeImage(button);
}

void pictures(bool load) {
    CategoryButtons(load);
    // Freeing comes first in both cases, so loading twice does not leave the earlier images and
    // fonts behind.
    gauge_images_free();
    for (auto& kind : g_trade.row_buttons)
        for (ScreenImage& b : kind) FreeImage(b);
    FreeFont(g_trade.title_font);
    FreeFont(g_trade.table_font);
    if (!load) return;
    res_font_load("crystl14.fgf", frontend_library(), g_trade.title_font);
    res_font_load("cognac10.fgf", frontend_library(), g_trade.table_font);
    gauge_images_load("slider05.bmp", "slider06.bmp");
    char name[32];
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 2; ++s) {
            // The digits follow the row_buttons indices: "tcbut10.bmp" is the sell button in its
            // unlit state.
            std::snprintf(name, sizeof name, "tcbut%d%d.bmp", k, s);
            res_bitmap_load(frontend_library(), name, g_trade.row_buttons[k][s]);
        }
}

}  // namespace

std::pair<int, int> trade_category_range(int category) {
    // Each category runs from its own bound to one below the next: category 3 covers items 95 to
    // 256. The last entry serves only as the end of category 6.
    static constexpr int kBounds[8] = {0, 42, 83, 95, 257, 357, 376, 386};
    if (category == kTradePersonnel) return {396, 399};
    // An unknown category gives an empty range, for which rows_draw shows nothing.
    if (category < 0 || category > 6) return {0, -1};
    return {kBounds[category], kBounds[category + 1] - 1};
}

std::vector<int> trade_categories(const PlayerRecord& p, int kind) {
    // For castes 0, 2 and 6 the list stops at category 4, which leaves out 5, the contraband
    // range.
    const bool no_contraband = p.Caste == 0 || p.Caste == 2 || p.Caste == 6;
    std::vector<int> out;
    for (int c = 0; c <= (no_contraband ? 4 : 5); ++c) out.push_back(c);
    // Recruiting needs the ship itself as trading context and career 0. It comes last, so its
    // position depends on whether contraband is offered.
    if (kind == 0 && p.Career == 0) out.push_back(kTradePersonnel);
    return out;
}

int trade_first_category(const PlayerRecord& p) {
    // These castes open on category 2, items 83 to 94; the others on category 0, items 0 to 41.
    return p.Caste == 0 || p.Caste == 1 || p.Caste == 2 || p.Caste == 6 ? 2 : 0;
}

int trade_base_stock(const PlayerRecord& p, int item) {
    // Without a bound base, or for an item out of range, the stock reads 0, and trade_buy then
    // refuses the purchase.
    return p.BaseProps && item >= 0 && item < kItemCount ? p.GetBaseStock(item) : 0;
}

int64_t trade_base_price(const PlayerRecord& p, int item) {
    return p.BaseProps && item >= 0 && item < kItemCount ? p.GetBasePrice(item) : 0;
}

int trade_current_stock(const PlayerRecord& p, TradeContext c, int item) {
    // Has to precede the direct array reads below, which use the item as an index.
    if (item < 0 || item >= kItemCount) return 0;
    const size_t i = static_cast<size_t>(item);
    switch (c.kind) {
    case 0: return p.GetItemStock(item);
    // Personnel are counted on the ship even when a shuttle is trading, as they are not shuttle
    // cargo.
    case 2: return personnel(item) ? p.GetItemStock(item) : p.Shuttles[slot(c.index)].Cargo[i];
    case 3: return p.GroundVehicles[slot(c.index)].Load[i];
    case 4: return p.GetCargoHoldAmount(item);
    default: return 0;
    }
}

std::string trade_buy(PlayerRecord& p, TradeContext c, int item) {
    const bool crew = personnel(item);
    const int64_t price = trade_base_price(p, item);
    // The three refusals are tested before anything changes, in the order funds, room, base stock,
    // so the first that applies gives the message. Funds exactly equal to the price are enough.
    if (static_cast<uint64_t>(p.Finances) < static_cast<uint64_t>(price))
        return crew ? "Insufficient funds to recruit" : "Insufficient funds for purchase";
    // For the ship, a result of 0 from the check means the item fits. A shuttle compares its free
    // load space with the item's space. Other contexts have no room by definition, so buying there
    // is refused.
    const bool room = c.kind == 0 ? p.CheckItemStockChange(item, 1) == 0
                      : c.kind == 2 ? p.GetShuttleLoadSpace(static_cast<int>(slot(c.index))) >= item_space(item)
                                    : false;
    if (!room) return crew ? "No vacancies at that position" : "Insufficient cargo space for purchase";
    if (trade_base_stock(p, item) == 0) return crew ? "No recruits for that position" : "Insufficient inventory for purchase";
    p.AdjustBaseStock(item, -1);
    p.Finances = static_cast<int64_t>(static_cast<uint64_t>(p.Finances) - static_cast<uint64_t>(price));
    if (c.kind == 0) p.AdjustItemStock(item, 1);
    else ++p.Shuttles[slot(c.index)].Cargo[static_cast<size_t>(item)];
    if (crew && item >= 396 && item <= 399) {
        // Maps the recruit item to its CrewIndex range: 396 system engineers, 397 flight
        // engineers, 398 medics, 399 marines. The ranges must agree with the crew groups of the
        // tactical computer.
        static constexpr int kGroups[4][2] = {{17, 36}, {37, 56}, {57, 76}, {77, 116}};
        for (int i = kGroups[item - 396][0]; i <= kGroups[item - 396][1]; ++i) {
            CrewMember* m = p.GetCrewMember(i);
            // Picks members who are present but in no compartment (-1). Those already placed keep
            // their post and duty; everyone in the group still waiting is placed, not just one.
            if (!m || !m->IsPresent() || m->GetCompartmentId() != -1) continue;
            p.AssignCrewToTask(i, m->PreferredCompartment(0));
            // 32767 is the off-duty code, so a recruit starts off duty in the preferred
            // compartment.
            p.SetCrewDuty(i, 32767);
        }
    }
    return "";
}

std::string trade_sell(PlayerRecord& p, TradeContext c, int item) {
    if (personnel(item)) return "Personnel can only be recruited";
    // Only the ship and shuttles can sell. Other contexts count as holding nothing and get the
    // ordinary refusal, even when their hold has the item.
    const int current = c.kind == 0 || c.kind == 2 ? trade_current_stock(p, c, item) : 0;
    if (current <= 0) return "Insufficient inventory for sale";
    p.AdjustBaseStock(item, 1);
    // A sale pays the base price with no deduction. It is read here after the base stock went up,
    // whereas trade_buy reads it before the stock goes down.
    p.Finances += trade_base_price(p, item);
    if (c.kind == 0) p.AdjustItemStock(item, -1);
    else --p.Shuttles[slot(c.index)].Cargo[static_cast<size_t>(item)];
    return "";
}

int trade_contraband_check(PlayerRecord& p, TradeContext c, int security_level) {
    // The inspection takes place at security level 0; at other levels nothing is searched or
    // removed.
    if (security_level != 0) return 0;
    int found = 0;
    if (c.kind == 0) {
        for (int i = kContrabandFirst; i <= kContrabandLast; ++i) {
            const int n = p.Stock[static_cast<size_t>(i)];
            if (n <= 0) continue;
            // Counts kinds of item, not units: 40 units of one item add 1.
            ++found;
            p.AdjustItemStock(i, -n);
        }
        // Craft away from the ship are passed over, so what they carry is neither found nor taken.
        for (int s = 0; s < craft_count(p, 2); ++s)
            if (p.Shuttles[static_cast<size_t>(s)].IsAboard()) found += confiscate(p.Shuttles[static_cast<size_t>(s)].Cargo);
        for (int v = 0; v < craft_count(p, 3); ++v)
            if (p.GroundVehicles[static_cast<size_t>(v)].IsAboard())
                found += confiscate(p.GroundVehicles[static_cast<size_t>(v)].Load);
    } else if (c.kind == 2) {
        ShuttleRecord& s = p.Shuttles[slot(c.index)];
        found += confiscate(s.Cargo);
        // The vehicle inside the shuttle is searched as well. The comparison with the array size
        // guards the index, so a value beyond the array means there is no vehicle to search.
        if (s.LoadedVehicle < p.GroundVehicles.size()) found += confiscate(p.GroundVehicles[s.LoadedVehicle].Load);
    }
    // One violation and one log entry per inspection, however much is found: three kinds on the
    // ship and one shuttle with contraband give 4, but still a single violation.
    if (found > 0) {
        p.AddViolations(1);
        p.LogEntry("", "VIOLATION : ILLEGAL ITEMS DETECTED IN CARGO BAY");
    }
    return found;
}

std::vector<int> trade_installed_components(PlayerRecord& p) {
    std::vector<int> count(kItemCount, 0);
    const auto& rows = data_tables().systems;
    auto add = [&](const SystemRecord& s) {
        const int r = s.GetRow();
        // A system whose row is outside the table adds nothing, which keeps the lookup below in
        // bounds.
        if (r < 0 || r >= static_cast<int>(rows.size())) return;
        const SystemIndexRow& row = rows[static_cast<size_t>(r)];
        for (int k = 0; k < std::min<int>(row.ComponentCount(), 20); ++k) {
            const int item = row.Component(k);
            // Counts every use, so an item filling two component places in one system adds 2.
            if (item >= 0 && item < kItemCount) ++count[static_cast<size_t>(item)];
        }
    };
    for (const SystemRecord& s : p.ShipSystems) add(s);
    // The craft count limits the loop to what the ship's class carries, and destroyed craft are
    // left out because their parts are no longer fitted to anything.
    for (int f = 0; f < craft_count(p, 1); ++f)
        if (p.FlightCraft[static_cast<size_t>(f)].Status != CRAFT_DESTROYED)
            for (const SystemRecord& s : p.FlightCraft[static_cast<size_t>(f)].Systems) add(s);
    for (int n = 0; n < craft_count(p, 2); ++n)
        if (p.Shuttles[static_cast<size_t>(n)].Status != CRAFT_DESTROYED)
            for (const SystemRecord& s : p.Shuttles[static_cast<size_t>(n)].Systems) add(s);
    for (int v = 0; v < craft_count(p, 3); ++v)
        if (p.GroundVehicles[static_cast<size_t>(v)].Status != CRAFT_DESTROYED)
            for (const SystemRecord& s : p.GroundVehicles[static_cast<size_t>(v)].Systems) add(s);
    return count;
}

std::vector<TradeBar> trade_capacity_bars(PlayerRecord& p, TradeContext c) {
    switch (c.kind) {
    case 0: {
        static const char* const kCaptions[4] = {"CARGO BAY 1:", "CARGO BAY 2:", "WEAPON BAY 1:", "WEAPON BAY 2:"};
        static constexpr int kCapacity[4] = {7500, 7500, 250, 250};
        std::vector<TradeBar> bars;
        // Lays the bars out two by two: bays 0 and 1 at row 350, bays 2 and 3 at row 375, with
        // even ones at column 35 and odd ones at 175.
        for (int b = 0; b < 4; ++b)
            bars.push_back({kCaptions[b], 350 + 25 * (b / 2), b % 2 ? 175 : 35, kCapacity[b], p.BayFree[static_cast<size_t>(b)]});
        return bars;
    }
    case 2: {
        const int s = static_cast<int>(slot(c.index));
        int riders = 0;
        for (int i = 0; i <= 236; ++i) {
            const CrewMember* m = p.GetCrewMember(i);
            // A rider needs both a matching duty and the shuttle's compartment: for shuttle 2 that
            // is duty 844 or 865 in compartment 77. Someone with the duty who is elsewhere does
            // not take a seat.
            if (m && (m->GetDuty() == 842 + s || m->GetDuty() == 863 + s) && m->GetCompartmentId() == 75 + s) ++riders;
        }
        return {{"Cargo Bay", 350, 35, 2000, p.GetShuttleLoadSpace(s)}, {"Personnel", 350, 175, 20, 20 - riders}};
    }
    case 3: return {{"Cargo Bay", 350, 105, 500, p.GetAtvLoadSpace(static_cast<int>(slot(c.index)))}};
    case 4: return {{"Cargo Hold", 350, 105, 1500, p.GetCargoHoldSpace()}};
    default: return {};
    }
}

std::vector<std::pair<std::string, std::string>> trade_item_details(int item) {
    const auto& items = data_tables().items;
    if (item < 0 || item >= static_cast<int>(items.size())) return {};
    const ItemRecord& r = items[static_cast<size_t>(item)];
    const bool crew = personnel(item);
    std::string where = "N/A";
    switch (r.CargoSize()) {
    case 0: where = "Cargo Bay 1"; break;
    case 1: where = "Cargo Bay 2"; break;
    case 2: where = "Weapon Bay 1"; break;
    case 3: where = "Weapon Bay 2"; break;
    case 4: where = "Crew's Quarters"; break;
    // Size 5 has no single place, so two items are named by number and the rest are put in the
    // fuel tank.
    case 5: where = item == 168 ? "Interceptor Bays" : item == 225 ? "Shuttle Launch Bay" : "Fuel Tank"; break;
    default: break;
    }
    std::vector<std::pair<std::string, std::string>> lines = {
        {crew ? "Position:" : "Item:", lx_item_name(item)},
        {crew ? "Base Fee:" : "Base Price:", std::to_string(r.Price())},
        {crew ? "Location:" : "Storage Loc:", where},
    };
    if (!crew) lines.emplace_back("Displacement:", std::to_string(item_space(item)));
    // Empty texts are left out and later lines move up. At most six lines result, 84 pixels at 14
    // each, which fits the 101 that details_draw clears.
    if (!r.Type().empty()) lines.emplace_back("Technology:", r.Type());
    if (!r.SystemText().empty()) lines.emplace_back("System:", r.SystemText());
    return lines;
}

const char* planet_type_text(char c) {
    // The letters have meaning only within their own function: M is Mineral here but Moderate for
    // weather, and C is Calm for weather but Cold for temperature.
    return c == 'B' ? "Biological" : c == 'G' ? "Gas" : c == 'M' ? "Mineral" : c == 'W' ? "Water" : "Unknown";
}
const char* planet_weather_text(char c) { return c == 'C' ? "Calm" : c == 'M' ? "Moderate" : c == 'V' ? "Violent" : "Unknown"; }
const char* planet_temperature_text(char c) { return c == 'C' ? "Cold" : c == 'H' ? "Hot" : c == 'T' ? "Temperate" : "Unknown"; }
const char* security_level_text(int level) { return level == 0 ? "Legal" : level == 1 ? "Illegal" : ""; }

std::vector<TradeInfoLine> trade_info_lines(const PlanetRecord* planet, const StarRecord* star, int price_level) {
    std::vector<TradeInfoLine> out;
    int row = 90;
    if (star) {
        auto add = [&](const char* caption, std::string value) {
            // Each line moves the row on by 20, so the star's seven lines fill rows 90 to 210 on
            // the right half.
            out.push_back({row, 340, 610, caption, std::move(value)});
            row += 20;
        };
        add("System:", star->Name());
        add("Species:", star->Species());
        add("Alliance:", star->Alliance());
        add("Location:", star->Location());
        add("Planets:", std::to_string(star->Planets()));
        add("Starstations:", std::to_string(star->StarStations()));
        add("Starbases:", std::to_string(star->Starbases()));
    }
    if (!planet) return out;
    // The planet's lines start again at the top, in the left half beside the star's.
    row = 90;
    auto add = [&](const char* caption, std::string value) {
        out.push_back({row, 30, 310, caption, std::move(value)});
        row += 20;
    };
    // A base name "-" marks a planet without that base.
    auto named = [](const std::string& s) { return !s.empty() && s != "-"; };
    add("Planet:", planet->Name());
    add("Type:", planet_type_text(planet->TypeLetter()));
    add("Weather:", planet_weather_text(planet->WeatherLetter()));
    add("Temperature:", planet_temperature_text(planet->TemperatureLetter()));
    add("Satellites:", std::to_string(planet->Satellites()));
    add("Lifeforms:", std::to_string(planet->Lifeforms()) + "%");
    add("Minerals:", std::to_string(planet->Minerals()) + "%");
    if (named(planet->StationName())) add("S/Station:", planet->StationName());
    if (named(planet->StarbaseName())) add("S/Base:", planet->StarbaseName());
    // Technology, class, price and security describe a base, so a planet with neither a station
    // nor a starbase ends here.
    if (!named(planet->StationName()) && !named(planet->StarbaseName())) return out;
    add("Tech Level:", std::to_string(planet->TechLevel()));
    add("Class Level:", planet->ClassLevel());
    // The price level is a percentage with 100 as normal: 115 shows as "15%" and 85 as "-15%".
    add("Infl. Level:", std::to_string(price_level - 100) + "%");
    add("Sec. Level:", security_level_text(planet->SecurityLevel()));
    return out;
}

int TradeScreen() {
    // Without a player nothing is set up, and ReturnScreen keeps its value.
    if (!gamer) return 0;
    // Overwriting the state loses no images, because the previous visit freed them with
    // pictures(false) before it returned.
    g_trade = TradeScreenState{};
    g_trade.context = {Current_Craft, Current_Index};
    LoadScreenBackground("tra-trad.bmp");
    hotspots_clear(1, true);
    hover_highlight_forget();
    gamer->RecomputeBaySpace();
    // Trading needs a market: a front end entered outside a dock trades with the current planet's.
    if (!gamer->BaseProps && CurrentPlanet) gamer->BindBaseProperties(static_cast<int>(CurrentPlanet - data_tables().planets.data()));
    // Runs before the tabs are added, because the box clears hot spots from group 1, and before
    // the first page is drawn, so the list already shows the stock after confiscation. A missing
    // planet means no inspection.
    if (CurrentPlanet && trade_contraband_check(*gamer, g_trade.context, CurrentPlanet->SecurityLevel()) > 0) contraband_box();
    pictures(true);
    // The tabs are in group 1, while the pages clear from group 2, so they are added once and
    // outlive page changes.
    if (HotSpot* s = AddRectHotSpot(428, 53, 460, 136, 1, kTabTrade, tab_callback)) s->flags |= kHotHover | kHotReturnResult;
    if (HotSpot* s = AddRectHotSpot(428, 136, 460, 220, 1, kTabInfo, tab_callback)) s->flags |= kHotHover | kHotReturnResult;
    if (HotSpot* s = AddRectHotSpot(0, 0, -1, -1, 1, -1, [](HotSpot h) { return hover_highlight(h); }))
        s->flags |= kHotEveryPass;
    trade_page(false);
    int32_t result = 0;
    for (;;) {
        // A tab result draws that page and waits again; any other result leaves the screen and is
        // returned to the caller.
        result = choice_wait();
        if (result == kTabTrade) trade_page(true);
        else if (result == kTabInfo) info_page();
        else break;
    }
    // The hot spots go first, since the buttons among them use the pictures freed on the next
    // line.
    hotspots_clear(1, true);
    pictures(false);
    // One of the freed fonts may still be the selected one, so the default is selected before
    // anything else draws.
    SelectFont(nullptr);
    ReturnScreen = ActiveScreen;
    game_log_printf("trade left with %d\n", result);
    return result;
}
