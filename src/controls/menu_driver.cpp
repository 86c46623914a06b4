#include "controls/menu_driver.h"

#include <cctype>
#include <new>
#include <string>
#include <utility>

#include "controls/controls.h"
#include "gfx/GfxD3D.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/hud_hotspots.h"
#include "controls/hsd_menus.h"
#include "controls/object_lists.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "controls/commlink_menus.h"
#include "controls/crew_messages.h"
#include "hud/hud_world.h"
#include "hud/view.h"
#include "core/game_log.h"
#include "world/dynamic.h"
#include "core/flight_state.h"
#include "core/input_state.h"
#include "core/game_exit.h"

int32_t menu_x = 0, menu_y = 0, menu_buttons = 0;
int32_t menu_buttons_previous = 0;
int32_t menu_from_object = 0;
const char* hover_help = nullptr;
PopupMenu* status_panel = nullptr;
int32_t MenuViewKey = 0;
int32_t LastMenuViewKey = -1;

namespace {
int64_t g_frames = 0;

void mouse_copy() {
    menu_x = MouseX;
    menu_y = MouseY;
    menu_buttons = mouse_buttons_read();
}
}  // namespace

namespace {

PopupMenu* menu_new(int32_t style) {
    try {
        return new PopupMenu(style);
    } catch (const std::bad_alloc&) {
        alloc_failed("zqmenus", __LINE__);
    }
}

// Where each row lies, for the end-to-end tests that pick rows with the pointer.
void menu_rows_log(const PopupMenu* menu) {
    if (game_log_level() <= 1) return;
    for (int32_t i = 0; i < menu->count; ++i) {
        const PopupMenuItem& row = menu->items[i];
        if (row.kind == kRowSeparator || row.kind == kRowFree) continue;
        game_log_printf("menu row %d %d %d %d %d %s\n", row.id, row.rect.x0, row.rect.y0, row.rect.x1, row.rect.y1,
                        row.text.c_str());
    }
}

}  // namespace

PopupMenu* menu_build(MenuBuilder self, int32_t* remembered, std::string_view text, int32_t style) {
    PopupMenu* menu = menu_new(style);
    popup_menu_open(remembered, menu, text, menu_x, menu_y, true);
    menu->handler = self;
    menu_rows_log(menu);
    return menu;
}

PopupMenu* menu_begin(MenuBuilder self, int32_t* remembered) {
    PopupMenu* menu = menu_new(kMenuNormal);
    menu->remembered = remembered;
    menu->handler = self;
    return menu;
}

PopupMenu* menu_finish(PopupMenu* menu) {
    menu->layout_column(menu_x, menu_y);
    menu_rows_log(menu);
    return menu;
}

PopupMenu* menu_close_all() {
    popup_menu_close_all();
    return nullptr;
}

PopupMenu* menu_open_child(PopupMenu* menu, MenuBuilder child) {
    if (menu && child) child(nullptr, 0);  // the new menu joins the chain as the deepest child
    return menu;
}

bool status_text_changed(const std::string& text, std::string& last) {
    std::string shape;
    for (char ch : text) {
        const bool digit = std::isdigit(static_cast<unsigned char>(ch)) != 0;
        if (!digit || shape.empty() || shape.back() != '#') shape += digit ? '#' : ch;
    }
    if (shape == last) return false;
    last = std::move(shape);
    return true;
}

namespace {

// The hover status box is drawn in the frame the HUD built it, whether or not a menu is open, and
// freed there, so that the next hover builds its own.
void status_panel_flush() {
    if (!status_panel) return;
    status_panel->draw();
    // The box as drawn, in the game log once each time it shows something else: its figures
    // (ranges, percentages) move with every frame and do not count.
    if (game_log_level() >= 2) {
        static std::string last;
        std::string text;
        for (int32_t i = 0; i < status_panel->count; ++i) {
            const PopupMenuItem& row = status_panel->items[i];
            text += (i ? " | " : "") + (row.kind == kRowSeparator ? std::string("-") : row.text);
        }
        if (status_text_changed(text, last)) game_log_above(1, "status box drawn: %s\n", text.c_str());
    }
    delete status_panel;
    status_panel = nullptr;
}

}  // namespace

void menus_frame() {
    ++g_frames;
    menu_from_object = 0;
    mouse_copy();
    if (menu_root) menu_root->draw();
    if (menu_current) popup_menu_click(menu_current, menu_buttons);
    status_panel_flush();
}

int64_t menus_frame_count() { return g_frames; }

bool menus_mouse() {
    mouse_copy();
    menu_from_object = 0;
    const int32_t previous = menu_buttons_previous;
    menu_buttons_previous = menu_buttons;
    if (!menu_root) return false;
    if (!menu_root->mouse(menu_x, menu_y, menu_buttons, previous)) popup_menu_close_all();
    return true;
}

void menu_help_draw() {
    // The help in the game log (level 2) once each time it shows, in the frame that draws it.
    static std::string logged;
    if (hover_help && *hover_help) {
        if (GfxD3D* r = hud_renderer()) r->FlushText();
        const int align = 2 | (menu_x > hud_screen_width() / 2 ? 4 : 0) | 0x100;  // bottom at y, opaque
        g2d_text_palette(hover_help, menu_x, menu_y, align, 2, 0u | (15u << 16));
        if (logged != hover_help) {
            logged = hover_help;
            game_log_above(1, "hover help drawn: %s\n", hover_help);
        }
    } else {
        logged.clear();
    }
    hover_help = nullptr;
}

// The flight view's guard: the menu frame runs only when the view is the
// one drawn last frame (menu_frame_gate below).
void menus_frame_guarded() {
    // The cockpit's hot-spot pass gave the pointer to the menus already; in the other views the
    // open menus take it here.
    if (!HotspotsRanThisFrame) {
        const int32_t previous = menu_buttons_previous;
        if (!menus_mouse()) presses_without_hotspots(previous);
    }
    HotspotsRanThisFrame = false;
    MenuViewKey = DrawnViewState;
    menu_frame_gate();
}

bool menu_chain_open() { return menu_root != nullptr; }

void menu_chain_set_open(bool open) {
    if (!open) {
        popup_menu_close_all();
        return;
    }
    if (!menu_root) popup_menu_open(nullptr, new PopupMenu(kMenuNormal), "", menu_x, menu_y, true);
}

void menu_frame_gate() {
    if (HideCockpit) MenuViewKey = 30;
    if (MenuViewKey != LastMenuViewKey) {
        LastMenuViewKey = MenuViewKey;
    } else if (!(PlayerCraft && PlayerCraft->manoeuvre == kManBeamUp) && menu_chain_open()) {
        // A craft beaming up runs no menus.
        menus_frame();
    }
    status_panel_flush();
}
