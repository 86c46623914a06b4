/*
 * Builds, lays out, draws and operates pop-up menus, which form a chain from menu_root down
 * through child. popup_menu_open splits a text into rows and places the box, draw paints the menu
 * with its children and records the scroll-bar geometry, mouse uses that geometry to find what
 * lies under the pointer, and popup_menu_click reports the pick to the handler. A scrolling menu
 * therefore has to be drawn before its mouse input makes sense. The constructor and destructor
 * keep menu_root, menu_current and the clock's pause count in step, and panels stay out of all
 * three.
 */
#include "controls/popup_menu.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/g2d_batch.h"
#include "hud/hud_host.h"
#include "core/game_log.h"
#include "core/frame_clock.h"
#include "core/game_exit.h"
#include "core/palette.h"

PopupMenu* menu_root = nullptr;
PopupMenu* menu_current = nullptr;
// Stays 0 until popup_menu_click has seen the button up. A new menu in the chain resets it, so the
// press that opened a menu cannot also pick from it.
uint8_t menu_click_armed = 0;

namespace {

constexpr uint32_t kBoxFill = 0xFF303080u;
constexpr uint32_t kLightEdge = 0xFF6060A0u;
constexpr uint32_t kDarkEdge = 0xFF000060u;
constexpr uint32_t kCompactOutline = 0xFFFFC000u;  // red 255, green 192, blue 0
constexpr int kTextFont = 3, kCompactFont = 2;
constexpr int kCentreOnY = 1;
constexpr int kFarLow = -1000000, kFarHigh = 1000000;  // pointer limits that never blink

int W() { return hud_screen_width(); }
int H() { return hud_screen_height(); }
// The normal row height without its two extra pixels (W * 18 / 640), used by the decorations.
int unit18() { return W() * 18 / 640; }

// A box with its two light and two dark edges: raised has the light edges left and top.
void bevel(int x0, int y0, int x1, int y1, bool sunken) {
    const uint32_t top_left = sunken ? kDarkEdge : kLightEdge, bottom_right = sunken ? kLightEdge : kDarkEdge;
    g2d_line_rgb(x0, y0, x1, y0, top_left, 1);
    g2d_line_rgb(x0, y0, x0, y1, top_left, 1);
    g2d_line_rgb(x0, y1, x1, y1, bottom_right, 1);
    g2d_line_rgb(x1, y0, x1, y1, bottom_right, 1);
}

void popup_menu_box(const MenuRect& r) {
    g2d_rect_fill(r.x0, r.y0, r.x1, r.y1, kBoxFill, 0);
    bevel(r.x0, r.y0, r.x1, r.y1, false);
}

bool new_left_press(int buttons, int previous) { return (buttons & 1) && !(previous & 1); }

std::string upper(std::string s) {
    // toupper is undefined for negative values, which bytes above 127 have where char is signed,
    // hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A row text's width as the menu's style draws it: the normal style in font 3, the compact one
// in upper case in font 2.
int drawn_width(int32_t style, const std::string& text) {
    return style == kMenuCompact ? g2d_text_width(upper(text).c_str(), kCompactFont) : g2d_text_width(text.c_str(), kTextFont);
}

PopupMenu* menu_parse_and_lay_out(int32_t* remembered, PopupMenu* menu, std::string_view text, int x, int y, bool);

// The text up to the first '@', '*' or '~'.
std::string_view cut_at_markers(std::string_view s) { return s.substr(0, std::min(s.find_first_of("@*~"), s.size())); }

}  // namespace

int menu_colour_map(int code) {
    static const uint8_t low[16] = {0, 0, 103, 3, 67, 5, 127, 7, 7, 0, 10, 3, 67, 5, 90, 15};
    // Rows store their colour through a signed char, so bytes from 128 up can arrive negative and
    // get 15, the same as a row without a colour code. Code 70 lies between 64 and 79 and gives
    // 67.
    if (code < 0 || code > 127) return 15;
    if (code < 16) return low[code];
    if (code < 64) return 7;
    if (code < 80) return 67;
    if (code < 96) return 90;
    if (code < 104) return 103;
    if (code < 112) return 0;
    return 127;
}

// A counter, not a flag: the constructor adds one for the root alone, and the root's destructor
// takes it back.
void popup_menus_opened() { ++Clock.paused; }
void popup_menus_closed() {
    if (Clock.paused > 0) --Clock.paused;
}

// ---- Rows ----

void PopupMenuItem::parse(int32_t row_kind, std::string_view element, int32_t row_id) {
    kind = row_kind;
    id = row_id;
    colour = 15;
    // An escape byte, the letter c and one colour byte may lead the element. The length test asks
    // for at least one character more, so a bare prefix stays in the text.
    if (element.size() > 3 && element[0] == '\x1b' && element[1] == 'c') {
        colour = static_cast<signed char>(element[2]);
        element.remove_prefix(3);
    }
    // The markers count wherever they stand in the element and are then cut from the text: "Fly
    // to@" becomes "Fly to" with submenu set.
    submenu = element.find('@') != std::string_view::npos;
    marked = element.find('*') != std::string_view::npos;
    toggle = element.find('~') != std::string_view::npos;
    text.assign(cut_at_markers(element));
    columns.clear();
    column_count = 0;
    // Each column is cut on its own, so a marker ends its own column but not the ones after it:
    // "A*", a tab and "B" give the columns A and B, while text stops at A.
    if (element.find('\t') != std::string_view::npos) {
        size_t start = 0;
        for (;;) {
            const size_t tab = element.find('\t', start);
            columns.emplace_back(cut_at_markers(element.substr(start, tab == std::string_view::npos ? element.npos : tab - start)));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        column_count = static_cast<int32_t>(columns.size());
    }
}

// ---- Menus and the chain ----

PopupMenu::PopupMenu(int32_t menu_style) : style(menu_style) {
    // The first menu becomes the root and pauses the clock; a later one hangs below the deepest
    // menu, so the chain never branches here.
    if (!menu_root) {
        menu_root = this;
        popup_menus_opened();
    } else {
        PopupMenu* deepest = menu_root;
        while (deepest->child) deepest = deepest->child;
        deepest->child = this;
        parent = deepest;
    }
    menu_current = this;
    menu_click_armed = 0;
}

// in_chain_ tells the destructor that this object was never linked, so deleting a panel leaves the
// globals and the pause count alone.
PopupMenu::PopupMenu(int32_t menu_style, PanelTag) : style(menu_style), in_chain_(false) {}

// The caller owns the panel and has to delete it, since popup_menu_close_all follows only the
// chain.
PopupMenu* PopupMenu::panel(int32_t menu_style) { return new PopupMenu(menu_style, PanelTag{}); }

// The children go first, so menu_current steps back from each closed menu to its parent. The
// parent's link is cleared as well, and the root gives back its pause.
PopupMenu::~PopupMenu() {
    delete child;
    child = nullptr;
    if (!in_chain_) return;
    if (menu_current == this) menu_current = parent;
    if (parent) {
        if (parent->child == this) parent->child = nullptr;
    } else if (menu_root == this) {
        menu_root = nullptr;
        popup_menus_closed();
    }
}

void popup_menu_close_all() {
    // Logged for the end-to-end tests, which wait for it before they let the button go.
    if (menu_root && game_log_level() > 1) game_log_printf("menus closed\n");
    delete menu_root;  // the root's deletion clears menu_root
    menu_root = nullptr;
    menu_current = nullptr;
}

// On a 640 by 480 screen a compact row is 13 pixels high and a normal one 20. The compact height
// follows the screen's height, the normal one its width.
int32_t PopupMenu::row_height() const { return style == kMenuCompact ? H() * 12 / 480 + 1 : W() * 18 / 640 + 2; }

// Zero until scrolls is set, so the layout has to count its rows before it asks for this.
int32_t PopupMenu::bar_width() const { return scrolls ? W() * 14 / 640 : 0; }

void PopupMenu::clear_rows(int32_t from) {
    for (int32_t i = from; i < capacity; ++i) {
        items[i] = PopupMenuItem{};
        items[i].style = style;
        items[i].owner = this;
    }
}

void PopupMenu::add_item(int32_t kind, std::string_view element, int32_t id) {
    // The first free slot is used before the list grows.
    int32_t slot = 0;
    while (slot < capacity && items[slot].kind != kRowFree) ++slot;
    if (slot == capacity) {
        // The vector keeps the rows (and the current index) as it grows by ten.
        capacity += 10;
        items.resize(capacity);
        clear_rows(slot);
    }
    // The reference is taken after the resize, which may move the rows in memory.
    PopupMenuItem& row = items[slot];
    row.style = style;
    row.owner = this;
    row.parse(kind, element, id);
    count = std::max(count, slot + 1);
    if (count > kMenuVisibleRows) scrolls = 1;
    // The first item becomes current; titles and separators do not qualify.
    if (kind == kRowItem && current < 0) current = slot;
}

PopupMenu* popup_menu_open(int32_t* remembered, PopupMenu* menu, std::string_view text, int x, int y, bool vertical) {
    try {
        return menu_parse_and_lay_out(remembered, menu, text, x, y, vertical);
    } catch (const std::bad_alloc&) {
        alloc_failed("menu", __LINE__);
    }
}

namespace {
PopupMenu* menu_parse_and_lay_out(int32_t* remembered, PopupMenu* menu, std::string_view text, int x, int y, bool) {
    menu->remembered = remembered;
    bool title_seen = false;
    int32_t next_id = 1;
    size_t pos = 0;
    while (pos < text.size()) {
        // Elements end at a bar, or at the byte 0xDD once no bar follows. "Title|-|Fly to|Attack"
        // gives a title, a separator and two items with ids 1 and 2.
        size_t end = text.find('|', pos);
        if (end == std::string_view::npos) end = text.find('\xdd', pos);
        const std::string_view element = text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
        if (element == "-") {
            // A separator uses up neither an id nor the title's place, so after a leading one the
            // next element is still the title.
            menu->add_item(kRowSeparator, element, 0);
        } else if (!title_seen) {
            title_seen = true;
            menu->add_item(kRowTitle, element, 0);
        } else {
            menu->add_item(kRowItem, element, next_id++);
        }
        if (end == std::string_view::npos) break;
        // A bar at the very end adds no empty row, because the loop stops at the end of the text.
        pos = end + 1;
    }
    menu->layout_column(x, y);
    return menu;
}
}  // namespace

void PopupMenu::layout_column(int x, int y) {
    // 1. The remembered row becomes current (the normal style only).
    if (style == kMenuNormal && remembered && *remembered > 1) {
        // The remembered value is a place among the items counted from 1, as index_of_id returns
        // it, not a row index. A value of 1 needs no search because add_item made the first item
        // current, and one past the last item changes nothing.
        int32_t seen = 0;
        for (int32_t i = 0; i < count; ++i)
            if (items[i].kind == kRowItem && ++seen == *remembered) current = i;
    }
    // 2. Column widths: the widest text of each column.
    column_count = 0;
    for (int32_t i = 0; i < count; ++i) column_count = std::max(column_count, items[i].column_count);
    std::vector<int32_t> column_width(static_cast<size_t>(column_count), 0);
    for (int32_t k = 0; k < column_count; ++k)
        for (int32_t i = 0; i < count; ++i)
            if (items[i].column_count > k)
                column_width[k] = std::max(column_width[k], drawn_width(style, items[i].columns[k]));
    // 3. Size: the widest row; the height of the first 24 rows.
    const int32_t rh = row_height();
    int32_t text_width = 0, height = 0;
    for (int32_t i = 0; i < count; ++i) {
        const PopupMenuItem& row = items[i];
        // Rows with columns are measured through column_width instead.
        if (row.column_count == 0 && row.kind != kRowSeparator)
            text_width = std::max(text_width, drawn_width(style, row.text) + W() * 24 / 640);
        if (i < kMenuVisibleRows) height += rh;
        else scrolls = 1;
    }
    // A menu wider than the screen narrows its widest columns and rows to fit; their texts are
    // cut at the column's or the row's end when drawn.
    const int32_t room = std::max(W() / 4, W() - 12 - bar_width());
    text_width = std::min(text_width, room);
    if (column_count > 0) {
        // The total width under a cap: 22 pixels, plus each column with its gap of 2.
        auto span = [&](int32_t cap) {
            int32_t sum = 22;
            for (int32_t w : column_width) sum += std::min(w, cap) + 2;
            return sum;
        };
        int32_t cap = *std::max_element(column_width.begin(), column_width.end());
        if (span(cap) > room) {
            // Binary search: widths 100, 300 and 200 in a room of 428 give a cap of 150, since 28
            // + 100 + 150 + 150 is 428, and the narrow column keeps its 100. Rounding mid up lets
            // lo advance when lo and hi are neighbours; rounding down would loop for ever.
            int32_t lo = 0, hi = cap;  // the largest cap whose columns fit
            while (lo < hi) {
                const int32_t mid = (lo + hi + 1) / 2;
                if (span(mid) <= room) lo = mid;
                else hi = mid - 1;
            }
            for (int32_t& w : column_width) w = std::min(w, lo);
        }
    }
    // One entry more than there are columns: widths 100 and 150 give 0, 102 and 254, the last
    // being the total.
    column_x.assign(column_count > 0 ? column_count + 1 : 0, 0);
    for (int32_t k = 0; k < column_count; ++k) column_x[k + 1] = column_x[k] + column_width[k] + 2;
    int32_t width = std::max(text_width, column_count > 0 ? column_x.back() + 22 : 0);
    width += bar_width();
    // 4. Rectangles.
    rect = {x, y, x + width, y + height + 2};
    int32_t yi = y;
    // Rows past the 24th get rectangles too, running on below the box; draw clips them and
    // scroll_by brings them into view.
    for (int32_t i = 0; i < count; ++i) {
        items[i].rect = {x + 1, yi + 1, x + width, yi + rh};
        yi += rh;
    }
    // 5 and 6. Placement beside the point.
    int dx, dy;
    if (style == kMenuCompact) {
        dx = 1;
        // Lifts the compact menu by all its rows, so the last one ends at the given point.
        dy = count * rh;
    } else {
        rect.x0 -= 1;
        rect.y0 -= 2;
        rect.x1 += 1;
        dx = rect.x1 + x < W() - 2 ? -4 : rect.x1 + 1 - rect.x0;
        dy = height;
        // A menu that fits opens with its current row at the point. With y = 100, rows of 20 and
        // row 1 current, the row's centre is 130 and the box top 98, so dy is 32 and the centre
        // ends at 98.
        if (current >= 0 && !scrolls) dy = (items[current].rect.y0 + items[current].rect.y1) / 2 - rect.y0;
        const int top = 2 * unit18();
        // The limits run in order and a later one wins: a menu too tall for the screen keeps its
        // bottom edge at H() - 6 and runs past the top limit.
        if (rect.y0 - dy < top) dy = rect.y0 - top;
        if (rect.x0 - dx < 0) dx = rect.x0;
        if (rect.x1 - dx > W() - 9) dx = rect.x1 - (W() - 6);
        if (rect.y1 - dy > H() - 9) dy = rect.y1 - (H() - 6);
    }
    // 7.
    move(-dx, -dy);
}

// Shifts the box and its rows together. The scroll-bar coordinates need no change, because draw
// derives them from rect each time.
void PopupMenu::move(int dx, int dy) {
    rect.x0 += dx, rect.x1 += dx, rect.y0 += dy, rect.y1 += dy;
    for (int32_t i = 0; i < count; ++i) {
        MenuRect& r = items[i].rect;
        r.x0 += dx, r.x1 += dx, r.y0 += dy, r.y1 += dy;
    }
}

void PopupMenu::toggle_current() {
    PopupMenuItem* row = current_item();
    if (row && (row->toggle || row->marked)) row->marked = !row->marked;
}

// Makes the matching item current and returns its place among the items. With a title, a separator
// and items of ids 7 and 9, asking for 9 sets current to 3 and returns 2; an unknown id returns -1
// and leaves current alone.
int PopupMenu::index_of_id(int id) {
    int position = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i].kind != kRowItem) continue;
        ++position;
        if (items[i].id == id) {
            current = i;
            return position;
        }
    }
    return -1;
}

// ---- Drawing ----

void PopupMenu::draw() {
    if (GfxD3D* r = hud_renderer()) r->FlushText();
    if (style == kMenuNormal) popup_menu_box(rect);
    // Fixed rows: up to and with the first separator.
    int32_t s = count;
    for (int32_t i = 0; i < count; ++i)
        if (items[i].kind == kRowSeparator) {
            s = i;
            break;
        }
    // With the separator beyond row 20 the first row alone stays fixed, which also covers a
    // scrolling menu without a separator, where s equals count. A separator in row 1 of 30 fixes 2
    // rows and leaves 28 to scroll.
    if (scrolls && s > 20) s = 0;
    fixed_rows = std::min(s + 1, count);
    scroll_rows = count - fixed_rows;
    int32_t hf = 0;
    for (int32_t i = 0; i < fixed_rows; ++i) {
        draw_row(items[i]);
        hf += row_height();
    }
    // Scrolling rows, clipped below the fixed ones.
    const int32_t saved[4] = {ClipLeft, ClipTop, ClipRight, ClipBottom};
    // Without the clip, rows scrolled up would paint over the fixed ones and the last, partly
    // visible row over the bottom edge.
    if (scrolls) g2d_clip_set(rect.x0, rect.y0 + hf + 1, rect.x1, rect.y1 - 3);
    const int32_t rh = row_height();
    int32_t shown = fixed_rows;
    for (int32_t i = fixed_rows + scroll_offset / rh; i < count; ++i) {
        if (scrolls && shown > kMenuVisibleRows) break;  // 24 rows and one partly clipped
        if (scrolls) items[i].in_scroller = 1;
        draw_row(items[i]);
        ++shown;
    }
    // row_shown, scroll_by and scroll work with this count and the bar edges below as the last
    // draw left them.
    visible_rows = kMenuVisibleRows - fixed_rows;
    g2d_clip_set(saved[0], saved[1], saved[2], saved[3]);
    if (scrolls) {
        bar_left = rect.x1 - W() * 14 / 640 + 1;
        bar_right = rect.x1 - 3;
        bar_top = rect.y0 + hf + 1;
        up_bottom = rect.y0 + hf + W() * 14 / 640 - 1;
        down_top = rect.y1 - 1 - W() * 14 / 640;
        bar_bottom = rect.y1 - 3;
        draw_scroll_bar();
    }
    // Drawn last and with the old clip restored, so the child lies on top of its parent and is not
    // cut by its scroll area.
    if (child) child->draw();
}

void PopupMenu::draw_scroll_bar() {
    const int32_t rh = row_height();
    // The track between the arrows. With t = 300, 40 scrolling rows and 20 visible, the thumb is
    // 150 long, and an offset of 10 rows puts its top 150 * 10 / 20 + 1 = 76 pixels below
    // up_bottom.
    const int32_t t = down_top - up_bottom - 2;
    // Kept at 1 or more because it is a divisor below.
    const int32_t span = std::max(1, scroll_rows - visible_rows);
    const int32_t thumb = scroll_rows > 0 ? t * visible_rows / scroll_rows : t;
    thumb_top = up_bottom + (t - thumb) * (scroll_offset / rh) / span + 1;
    thumb_bottom = thumb_top + thumb + 1;
    bevel(bar_left - 1, bar_top - 1, bar_right + 1, bar_bottom + 1, true);
    // scroll sets pressed_part: 1 is the up arrow, 2 the track above the thumb, 3 the thumb, 4 the
    // track below it, 5 the down arrow and 0 nothing.
    if (pressed_part == 2) bevel(bar_left, up_bottom, bar_right, thumb_top, true);
    if (pressed_part == 4) bevel(bar_left, thumb_bottom, bar_right, down_top, true);
    bevel(bar_left, bar_top, bar_right, up_bottom, pressed_part == 1);
    bevel(bar_left, thumb_top, bar_right, thumb_bottom, pressed_part == 3);
    bevel(bar_left, down_top, bar_right, bar_bottom, pressed_part == 5);
    const int mid = (bar_left + bar_right) / 2, arrow = W() * 4 / 640;
    g2d_pointer_up(mid, (bar_top + up_bottom - arrow) / 2, kFarLow, kFarHigh, pressed_part == 1 ? 7 : 15, 4);
    g2d_pointer_down(mid, (down_top + bar_bottom + arrow) / 2, kFarLow, kFarHigh, pressed_part == 5 ? 7 : 15, 4);
}

// The last pixel column of column k of the row: the next column's start less the gap, the last
// column ends before the row's end.
int PopupMenu::column_end(const PopupMenuItem& row, int32_t k) const {
    const int32_t next = k + 1 < static_cast<int32_t>(column_x.size()) ? column_x[k + 1] : column_x.back();
    // The 6 is the inset draw_row adds to a column's start, and the 2 is the gap from the layout.
    const int end = k + 1 < column_count ? row.rect.x0 + next + 6 - 2 : row.rect.x1 - bar_width();
    return std::min(end, row.rect.x1 - bar_width());
}

// Text from x, cut cleanly at the pixel column end (within the clip rectangle in force).
void PopupMenu::cell_text(const std::string& text, int x, int end, int y, int font, int colour) {
    if (!text.empty()) g2d_text_palette_within(text.c_str(), x, end, y, kCentreOnY, font, static_cast<uint32_t>(colour));
}

void PopupMenu::draw_row(PopupMenuItem& row) {
    const MenuRect& r = row.rect;
    const int32_t text_y = (r.y0 + r.y1) / 2;
    // The compact style has no common box, so each row draws its own outline and fill, and returns
    // before the highlight, arrow and check box.
    if (style == kMenuCompact) {
        g2d_line_rgb(r.x0, r.y0, r.x1, r.y0, kCompactOutline, 1);
        g2d_line_rgb(r.x0, r.y1, r.x1, r.y1, kCompactOutline, 1);
        g2d_line_rgb(r.x0, r.y0, r.x0, r.y1, kCompactOutline, 1);
        g2d_line_rgb(r.x1, r.y0, r.x1, r.y1, kCompactOutline, 1);
        g2d_rect_fill(r.x0, r.y0, r.x1, r.y1, palette_argb(20, 0x8C), 1);
        const bool title = row.kind == kRowTitle;
        if (row.column_count > 0) {
            const int colour = title ? 15 : menu_colour_map(row.colour);
            for (int32_t k = 0; k < row.column_count; ++k)
                cell_text(upper(row.columns[k]), r.x0 + column_x[k] + 6, column_end(row, k), text_y - 1, kCompactFont,
                          colour);
        } else {
            cell_text(upper(row.text), r.x0 + 6, r.x1, text_y - 1, kCompactFont, title ? 15 : 90);
        }
        return;
    }
    g2d_rect_fill(r.x0, r.y0, r.x1, r.y1, kBoxFill, 1);
    if (row.kind == kRowSeparator) {
        const int y = r.y0 + unit18() / 4 + 1;
        g2d_line_rgb(r.x0 - 1, y, r.x1 + 1, y, kDarkEdge, 1);
        g2d_line_rgb(r.x0 - 1, y + 1, r.x1 + 1, y + 1, kLightEdge, 1);
        return;
    }
    // Compared by address, so the row passed in has to be the element of items itself and not a
    // copy.
    if (current >= 0 && &items[current] == &row) {
        const int right = row.in_scroller ? r.x1 - W() * 14 / 640 - 1 : r.x1;
        g2d_line_rgb(r.x0, r.y0 - 2, right, r.y0 - 2, kDarkEdge, 1);
        g2d_line_rgb(r.x0, r.y0 - 2, r.x0, r.y1 - 2, kDarkEdge, 1);
        g2d_line_rgb(right, r.y0 - 2, right, r.y1 - 2, kLightEdge, 1);
        g2d_line_rgb(r.x0, r.y1 - 2, right, r.y1 - 2, kLightEdge, 1);
    }
    const int colour = menu_colour_map(row.colour);
    const int ty = text_y - H() * 2 / 480;
    if (row.column_count > 0) {
        for (int32_t k = 0; k < row.column_count; ++k)
            cell_text(row.columns[k], r.x0 + column_x[k] + 6, column_end(row, k), ty, kTextFont, colour);
    } else {
        // The row's text ends before its arrow (two pixels short of the arrow's base) or its check
        // box; a row as wide as its text needs keeps the whole text.
        const int arrow_base = r.x1 - 6 - bar_width() - (W() * 4 / 640 - 1);
        const int end = row.toggle || row.marked ? r.x1 - 2 - unit18() - bar_width()
                      : row.submenu              ? arrow_base - 2
                                                 : r.x1 - bar_width();
        cell_text(row.text, r.x0 + 6, end, ty, kTextFont, colour);
    }
    if (row.submenu)
        g2d_pointer_right(r.x1 - 6 - bar_width(), r.y0 + unit18() / 2, kFarLow, kFarHigh, colour, 4);
    // A row that is marked without being a toggle gets the box too.
    if (row.toggle || row.marked) {
        const int xb = r.x1 - 2 - unit18() - bar_width();
        const int left = xb + H() * 2 / 480, top = r.y0 + H() * 2 / 480;
        const int right = xb + unit18() - H() * 4 / 480, bottom = r.y0 + unit18() - H() * 4 / 480;
        g2d_rect(left, top, right, bottom, colour, 1);
        if (row.marked) {
            g2d_line(left, top, right, bottom, colour, 1);
            g2d_line(left, bottom, right, top, colour, 1);
        }
    }
}

// ---- Mouse ----

bool PopupMenu::mouse(int x, int y, int buttons, int previous) {
    // The deepest menu sees the pointer first. It returns false for a press outside its box; it is
    // then closed and the same press is offered to this menu, so one click can close several
    // levels.
    if (child) {
        if (child->mouse(x, y, buttons, previous)) return true;
        delete child;  // clears child
    }
    const bool press = new_left_press(buttons, previous);
    if (!rect.contains(x, y)) {
        if (press) return false;
        // Movement outside is swallowed, but a change such as a release goes on to scroll, which
        // then lets go of the pressed bar part.
        if (buttons == previous) return true;
    } else if (press) {
        // A held arrow or track acts at once, again after 500 units of Clock.frame_time, and then
        // in steps of 50.
        press_timer = 500;
        // The row rectangles run on under the bar, so a press there has to be used up before the
        // rows are tested.
        if (scroll(x, y, buttons, previous)) return true;
        menu_current = this;
        for (int32_t i = 0; i < count; ++i)
            if (items[i].kind == kRowItem && items[i].rect.contains(x, y) && row_shown(i, y)) {
                current = i;
                // popup_menu_click picks by this id, so mouse has to handle a press before
                // popup_menu_click does.
                if (items[i].id != 0) hover_id = items[i].id;
                break;
            }
        return true;
    }
    // With the button up or the thumb held the timer drops to 0, so scroll runs on each call and a
    // drag follows the pointer without the repeat delay.
    if (!(buttons & 1) || pressed_part == 3) press_timer = 0;
    else press_timer -= Clock.frame_time;
    if (press_timer <= 0) {
        press_timer = 50;
        scroll(x, y, buttons, previous);
    }
    return true;
}

bool PopupMenu::row_shown(int32_t i, int y) const {
    if (!scrolls || i < fixed_rows) return true;
    // A scrolling row counts only inside the clipped area below the fixed rows, and only while
    // it is among the rows shown; rows scrolled away keep rectangles over the fixed rows.
    const int32_t first = fixed_rows + scroll_offset / row_height();
    return i >= first && i <= first + visible_rows && y >= bar_top && y <= rect.y1 - 3;
}

void PopupMenu::scroll_by(int32_t d) {
    // The offset stays within the rows there are to scroll.
    const int32_t rh = row_height();
    // A positive d moves the rows down, towards the start of the list. With rows of 20, 40
    // scrolling and 20 visible, max_offset is 400; at offset 20 a d of 400 is cut to 20 and the
    // offset becomes 0.
    const int32_t max_offset = std::max(0, scroll_rows - visible_rows) * rh;
    d = std::clamp(d, scroll_offset - max_offset, scroll_offset);
    if (d == 0) return;
    for (int32_t i = fixed_rows; i < count; ++i) {
        items[i].rect.y0 += d;
        items[i].rect.y1 += d;
    }
    scroll_offset -= d;
}

bool PopupMenu::scroll(int x, int y, int buttons, int previous) {
    if (!scrolls) return false;
    const int32_t rh = row_height();
    const int32_t n = scroll_offset / rh;
    const bool down = buttons & 1;
    int32_t d = 0;
    // Read before pressed_part changes below: a drag needs the thumb pressed by an earlier call
    // and the button still down.
    const bool dragging = pressed_part == 3 && down && (previous & 1);
    if (dragging && y != drag_y) {
        const int32_t t = down_top - up_bottom - 2;
        const int32_t thumb = scroll_rows > 0 ? t * visible_rows / scroll_rows : t;
        // Pointer travel is scaled by the hidden rows over the free track: rows of 20, 15 pixels
        // down, 20 hidden rows and 150 pixels free give -40, which is two rows. A thumb that fills
        // the track leaves d at 0 instead of dividing by zero.
        if (t - thumb > 0) d = -(rh * (y - drag_y) * (scroll_rows - visible_rows)) / (t - thumb);
        drag_x = x;
        drag_y = y;
    }
    // Leaving the bar by more than a pixel ends a drag and drops the d just worked out.
    if (x < bar_left - 1 || x > bar_right + 1 || y < bar_top - 1 || y > bar_bottom + 1) {
        pressed_part = 0;
        return false;
    }
    if (!down) {
        pressed_part = 0;
        return true;
    }
    // Handled before the part tests, which would change pressed_part whenever the pointer ran
    // ahead of the thumb.
    if (dragging) {
        scroll_by(d);
        return true;
    }
    // The parts are tested from top to bottom, so each test needs only the lower edge.
    if (y < up_bottom) {
        pressed_part = 1;
        if (n > 0) d = rh;
    } else if (y < thumb_top) {
        pressed_part = 2;
        // Pages up by the visible rows or by what is left: at n = 3 it moves at most 3 rows.
        d = rh * std::min(n, visible_rows);
    } else if (y < thumb_bottom) {
        pressed_part = 3;
        if (new_left_press(buttons, previous)) {
            drag_x = x;
            drag_y = y;
            drag_offset = scroll_offset;
        }
    } else if (y < down_top) {
        pressed_part = 4;
        // Near the end this can ask for more than is left, and scroll_by cuts it: 42 rows with 2
        // fixed, 20 visible and n = 10 ask for 20 rows but move 10.
        const int32_t k = fixed_rows + n + visible_rows > count ? count - n - fixed_rows : visible_rows;
        d = -rh * k;
    } else if (y < bar_bottom) {
        pressed_part = 5;
        if (fixed_rows + n + visible_rows < count) d = -rh;
    }
    scroll_by(d);
    return true;
}

// ---- Pick ----

void popup_menu_click(PopupMenu* menu, int buttons) {
    if (!menu) return;
    // A button seen up arms the next press and forgets the old row, so a press that hits no item
    // cannot pick the previous one.
    if (!(buttons & 1)) {
        menu_click_armed = 1;
        menu->hover_id = 0;
        return;
    }
    if (!menu_click_armed) return;
    // Ids from popup_menu_open start at 1, so there a hover_id of 0 finds no row and the click
    // stays armed.
    const int n = menu->index_of_id(menu->hover_id);
    if (n < 0) return;
    // Disarmed before the handler runs, so holding the button does not pick again.
    menu_click_armed = 0;
    if (menu->remembered) *menu->remembered = n;
    // Kept last because a handler may close the menus, after which menu must not be touched.
    if (menu->handler) menu->handler(menu_current, n);
}
