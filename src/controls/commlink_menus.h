// The commlink menu (the crew message log and the message strip's display options) and the
// tactical map's filter menu. Every function here is a MenuBuilder (controls/menu_driver.h).
#pragma once

#include <cstdint>

struct PopupMenu;

// The language text "MENU_COMMLINK" (title and three option menus) followed by every non-empty
// line of the message log, oldest first, one row each. Items 1-3 open the option menus; a log
// line closes the menus.
PopupMenu* menu_commlink(PopupMenu* menu, int row);
// "MENU_COM_DELAY": item n (1-10) sets MessageDelay n - 1.
PopupMenu* menu_com_delay(PopupMenu* menu, int row);
// "MENU_COM_LINES": item n (1-7) sets MessageLines n + 1.
PopupMenu* menu_com_lines(PopupMenu* menu, int row);
// "MENU_COM_ICONS": item n (1-8) sets MessageIcons n.
PopupMenu* menu_com_icons(PopupMenu* menu, int row);

// "TacOPS Filter Options": items 1-32 flip one bit of TacopsFilter or TacopsDisplay and leave the
// menu open (items 1-30 also ask for a target-list rebuild); item 33, Done, closes the menus.
PopupMenu* menu_tacops_filter(PopupMenu* menu, int row);
// Whether filter-menu item 1..32 shows its mark with the current words (items 21 and 22 are on
// while their display bit is clear).
bool tacops_filter_item_on(int item);
