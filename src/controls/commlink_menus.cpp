// The commlink and TacOPS filter menus.
#include "controls/commlink_menus.h"

#include <string>

#include "controls/crew_messages.h"
#include "controls/menu_driver.h"
#include "controls/menu_text.h"
#include "core/language.h"
#include "core/view_state.h"
#include "world/target_list.h"

namespace {

// Null tells the caller that no menu stays open, so a builder can close the whole chain and return
// in one statement.
PopupMenu* close_all() {
    popup_menu_close_all();
    return nullptr;
}

// A choice menu over one option: its remembered row starts at the option's current value the
// first time the menu opens and then follows the picks.
PopupMenu* choice_menu(MenuBuilder self, int32_t& remembered, bool& opened, const char* key, int current_row) {
    // The caller's static pair carries the state between openings. Only the first opening reads
    // current_row, and afterwards the menu driver moves remembered through the pointer given to
    // menu_build.
    if (!opened) remembered = current_row;
    opened = true;
    return menu_build(self, &remembered, MenuText().menu(text_lookup(key)));
}

}  // namespace

PopupMenu* menu_commlink(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        MenuText t;
        t.menu(text_lookup("MENU_COMMLINK"));
        // Empty log entries are skipped, so a row number cannot be turned back into an index of
        // MessageLog. The rows are a snapshot taken when the menu is built.
        for (const std::string& line : MessageLog)
            if (!line.empty()) t.item(line);
        return menu_build(menu_commlink, &remembered, t);
    }
    if (row == 1) return menu_open_child(menu, menu_com_delay);
    if (row == 2) return menu_open_child(menu, menu_com_lines);
    if (row == 3) return menu_open_child(menu, menu_com_icons);
    // Rows past the three option menus are log lines, which have nothing to do but close. A row of
    // 0 or less falls through and keeps the menu open.
    if (row > 3) return close_all();
    return menu;
}

PopupMenu* menu_com_delay(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static bool opened = false;
    // The inverse of the pick below: a delay of 0 highlights row 1 and a delay of 9 highlights row
    // 10. Change both offsets together.
    if (!menu) return choice_menu(menu_com_delay, remembered, opened, "MENU_COM_DELAY", MessageDelay + 1);
    if (row < 1 || row > 10) return menu;
    MessageDelay = row - 1;
    return close_all();
}

PopupMenu* menu_com_lines(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static bool opened = false;
    // Row n stands for n + 1 lines, so 2 lines highlight row 1 and 8 lines highlight row 7.
    if (!menu) return choice_menu(menu_com_lines, remembered, opened, "MENU_COM_LINES", MessageLines - 1);
    if (row < 1 || row > 7) return menu;
    MessageLines = row + 1;
    return close_all();
}

PopupMenu* menu_com_icons(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    static bool opened = false;
    // Here the option's value is the row itself, so neither direction needs an offset.
    if (!menu) return choice_menu(menu_com_icons, remembered, opened, "MENU_COM_ICONS", MessageIcons);
    if (row < 1 || row > 8) return menu;
    MessageIcons = row;
    return close_all();
}

// ---- TacOPS filter ----

namespace {

// One row of the filter menu. bit is a mask, not a bit number, and display chooses which of the
// two words it applies to.
struct FilterItem {
    const char* label;
    bool display;   // a bit of TacopsDisplay, else of TacopsFilter
    uint32_t bit;
    bool inverted;  // on while the bit is clear
    bool separator_after;
};

// The order is the menu's row order: row n is entry n - 1. Moving an entry also changes which rows
// fall under the row limit for target-list rebuilds in menu_tacops_filter.
constexpr FilterItem kFilterItems[32] = {
    {"Space Objects ~", false, 0x1000, false, false},
    {"Air Objects ~", false, 0x800, false, false},
    {"Ground Objects ~", false, 0x400, false, true},
    {"Hostiles ~", false, 0x2000, false, false},
    {"Friendlies ~", false, 0x4000, false, true},
    {"Threats ~", false, 0x200, false, false},
    {"Radar ~", false, 0x100, false, false},
    {"Celestial ~", false, 0x80, false, false},
    {"Navigation ~", false, 0x8, false, false},
    {"Strategic  ~", false, 0x40, false, false},
    {"Tactical   ~", false, 0x10, false, false},
    {"Craft      ~", false, 0x20, false, false},
    {"Miscellaneous ~", false, 0x1, false, true},
    {"Command Craft ~", false, 0x10000, false, false},
    {"Fighter Craft ~", false, 0x20000, false, false},
    {"Shuttle Craft ~", false, 0x40000, false, false},
    {"Other Craft   ~", false, 0x80000, false, false},
    {"Probes        ~", false, 0x100000, false, false},
    {"Mining Drones ~", false, 0x200000, false, false},
    {"Personnel     ~", false, 0x400000, false, true},
    {"Hide TTDS     ~", true, 0x1, true, false},
    {"Hide Objects  ~", true, 0x2, true, false},
    {"Trails        ~", true, 0x8, false, false},
    {"Clouds        ~", true, 0x100, false, false},
    {"Gridlines     ~", true, 0x10, false, false},
    {"Waypoints     ~", true, 0x20, false, false},
    {"Radar Scans   ~", true, 0x40, false, false},
    {"Target Camera ~", true, 0x80, false, false},
    {"Planet Map    ~", true, 0x4, false, true},
    {"Opaque TTD Backgrounds ~", true, 0x800, false, false},
    {"Autohide WP Altitude   ~", true, 0x200, false, false},
    {"Autohide WP Range      ~", true, 0x400, false, true},
};

}  // namespace

bool tacops_filter_item_on(int item) {
    if (item < 1 || item > 32) return false;
    const FilterItem& f = kFilterItems[item - 1];
    const bool set = ((f.display ? TacopsDisplay : TacopsFilter) & f.bit) != 0;
    // Inequality acts as an exclusive or. For "Hide TTDS" with its bit clear, set is false and
    // inverted is true, so the item counts as on.
    return set != f.inverted;
}

PopupMenu* menu_tacops_filter(PopupMenu* menu, int row) {
    static int32_t remembered = 0;
    if (!menu) {
        // The labels carry their own check-box marker and the blanks that line the marks up.
        std::string text = "TacOPS Filter Options|-";
        // Each "|" begins a new entry and "|-" a separator. Separators take no row number, which
        // is why Done is row 33 after 32 items.
        for (int i = 1; i <= 32; ++i) {
            text += "|";
            text += kFilterItems[i - 1].label;
            if (tacops_filter_item_on(i)) text += "*";
            if (kFilterItems[i - 1].separator_after) text += "|-";
        }
        text += "|Done";
        return menu_build(menu_tacops_filter, &remembered, MenuText().menu(text));
    }
    if (row == 33) return close_all();
    if (row < 1 || row > 32) return menu;
    const FilterItem& f = kFilterItems[row - 1];
    (f.display ? TacopsDisplay : TacopsFilter) ^= f.bit;
    // The menu stays open without being rebuilt, so the shown mark has to be flipped along with
    // the bit.
    menu->toggle_current();
    // Rows 31 and 32, the two autohide items, change only TacopsDisplay and skip the rebuild.
    if (row <= 30) target_list_invalidate();
    return menu;
}
