// The pop-up menu widget: a box of text rows over the flight view or the tactical map, picked
// with the left mouse button. Open menus form one chain (root, child, grandchild ...); while a
// root menu exists the game is paused (the flight loop's pause count is raised by one).
//
// A menu is described by a MenuText: elements separated by '|' (or by the byte 0xDD when no
// '|' is left). "-" is a separator; the first other element is the title; every later one is an
// item numbered 1, 2, 3 ... An element may start with ESC 'c' and a colour code byte; '@' marks a
// row that opens a child menu, '*' a crossed check box, '~' a check box; TAB starts a column.
// Texts that come from data go through menu_text_escape (controls/menu_text.h) first.
//
// All sizes are fractions of the 640 x 480 reference space scaled to the screen size
// (hud_screen_width x hud_screen_height), in truncating integer arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PopupMenu;

// Every menu function: called with no menu it builds and returns its menu; called with its menu
// and a picked row (1-based item number) it acts and returns the menu (stay or child open) or
// null (every menu closed).
using MenuBuilder = PopupMenu* (*)(PopupMenu* menu, int row);

enum MenuRowKind : int32_t { kRowFree = 0, kRowTitle = 1, kRowItem = 2, kRowSeparator = 3 };
enum MenuStyle : int32_t { kMenuNormal = 0, kMenuCompact = 1 };

// Rows a menu shows before it scrolls.
constexpr int kMenuVisibleRows = 24;

// Inclusive screen rectangle.
struct MenuRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct PopupMenuItem {
    int32_t style = kMenuNormal;
    std::string text;                  // display text: colour prefix removed, cut at the first marker
    std::vector<std::string> columns;  // one text per TAB column; empty when the element has no TAB
    int32_t column_count = 0;
    int32_t id = 0;                    // 0 title and separators; items 1, 2, 3 ...
    MenuRect rect;
    int32_t submenu = 0;               // '@': opens a child menu (an arrow is drawn)
    int32_t marked = 0;                // '*': the check box is crossed
    int32_t toggle = 0;                // '~': a check box is drawn
    int32_t in_scroller = 0;           // drawn in a scrolling menu: the highlight stops at the bar
    int32_t colour = 15;               // colour code (menu_colour_map)
    PopupMenu* owner = nullptr;
    int32_t kind = kRowFree;

    // Fills the row from one MenuText element.
    void parse(int32_t row_kind, std::string_view element, int32_t row_id);
};

struct PopupMenu {
    // A menu that joins the chain: the root when none is open (the game pauses), else the child
    // of the deepest open menu. It becomes menu_current and disarms the pick.
    explicit PopupMenu(int32_t style);
    // A passive panel (status and information panels): rows and layout only, never in the chain.
    static PopupMenu* panel(int32_t style);
    // Deletes the open child first; hands menu_current to the parent; the root clears menu_root
    // and lowers the pause count.
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    int32_t style = kMenuNormal;
    int32_t capacity = 0;
    int32_t count = 0;
    MenuRect rect;
    int32_t hover_id = 0;               // id of the row last pressed; 0 none
    int32_t* remembered = nullptr;      // the builder's remembered selection
    std::vector<int32_t> column_x;      // column_count + 1 start offsets; empty without columns
    int32_t column_count = 0;
    int32_t press_timer = 0;            // scroll-bar auto-repeat countdown, ms
    PopupMenu* child = nullptr;         // owned
    PopupMenu* parent = nullptr;
    std::vector<PopupMenuItem> items;   // capacity rows
    int32_t current = -1;               // index of the highlighted row; -1 none
    int32_t scroll_offset = 0;          // pixels, a multiple of the row height
    int32_t scrolls = 0;                // more than 24 rows
    int32_t fixed_rows = 0, scroll_rows = 0, visible_rows = 0;  // set when drawn
    int32_t pressed_part = 0;           // 0 none, 1 up arrow, 2 page up, 3 thumb, 4 page down, 5 down arrow
    int32_t drag_x = 0, drag_y = 0, drag_offset = 0;
    int32_t bar_left = 0, bar_right = 0;
    int32_t bar_top = 0, up_bottom = 0, thumb_top = 0, thumb_bottom = 0, down_top = 0, bar_bottom = 0;
    MenuBuilder handler = nullptr;

    // The highlighted row, or null.
    PopupMenuItem* current_item() { return current >= 0 ? &items[current] : nullptr; }
    // Row height in pixels: normal W * 18 / 640 + 2, compact H * 12 / 480 + 1.
    int32_t row_height() const;
    // Scroll-bar width: W * 14 / 640 while the menu scrolls, else 0.
    int32_t bar_width() const;

    // Fills the first free row from one element; grows the rows by 10 when none is free. The
    // first item becomes current.
    void add_item(int32_t kind, std::string_view element, int32_t id);
    // Lays the rows out as a vertical menu at the point (x, y).
    void layout_column(int x, int y);
    // Draws the menu, its rows, its scroll bar and then its open child.
    void draw();
    // One frame of the mouse; false asks the caller to delete the whole chain.
    bool mouse(int x, int y, int buttons, int previous_buttons);
    // The scroll bar's part of the mouse frame; true when it took the event.
    bool scroll(int x, int y, int buttons, int previous_buttons);
    // Flips the current row's check box (rows with '~' or '*').
    void toggle_current();
    void move(int dx, int dy);
    // The 1-based position among the items of the row with that id, made current; -1 none.
    int index_of_id(int id);

private:
    struct PanelTag {};
    PopupMenu(int32_t style, PanelTag);
    void clear_rows(int32_t from);
    void draw_row(PopupMenuItem& row);
    int column_end(const PopupMenuItem& row, int32_t k) const;
    static void cell_text(const std::string& text, int x, int end, int y, int font, int colour);
    void draw_scroll_bar();
    void scroll_by(int32_t d);
    // Row i is on screen at the pointer's y (always, for a menu that does not scroll).
    bool row_shown(int32_t i, int y) const;
    bool in_chain_ = true;
};

// The chain: the first menu (null when none is open), the menu the pick step serves, and the
// pick arming (set once the left button has been up since the current menu was made).
extern PopupMenu* menu_root;
extern PopupMenu* menu_current;
extern uint8_t menu_click_armed;

// Palette index of a row colour code (0..127; other codes draw as 15).
int menu_colour_map(int code);

// Stores remembered, parses text into rows and lays the menu out at (x, y); returns the menu.
PopupMenu* popup_menu_open(int32_t* remembered, PopupMenu* menu, std::string_view text, int x, int y,
                           bool vertical);
// The pick step of one frame for the menu (menu_current): fires the handler on the frame the
// left button is down on a pressed row, once the button was up since the menu was made.
void popup_menu_click(PopupMenu* menu, int buttons);
// Deletes the whole chain.
void popup_menu_close_all();
// Raise and lower the flight loop's pause count as the root menu opens and closes.
void popup_menus_opened();
void popup_menus_closed();
