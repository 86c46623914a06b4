// The menu driver: the per-frame pass that draws the open menus and delivers picks to their
// builders, the hover help beside the pointer, and the shape every menu function keeps.
//
// A MenuBuilder (controls/popup_menu.h) called with no menu builds its menu with menu_build and
// returns it; called with its menu and a row it acts, then opens a child (menu_open_child),
// finishes (popup_menu_close_all, returns null) or stays (returns the menu).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "controls/popup_menu.h"

// Where menus open (screen pixels) and this frame's button word (bit 0 the left button), copied
// from the window's mouse state by the hot-spot pass and by menus_frame.
extern int32_t menu_x, menu_y, menu_buttons;
// The button word of the previous pointer pass (menus_mouse).
extern int32_t menu_buttons_previous;
// Set by a builder that opens an object's menu from a list or a pick; lives for one frame.
extern int32_t menu_from_object;
// The help text due beside the pointer (set by the hot-spot pass after a 500 ms rest); null none.
extern const char* hover_help;
// A passive panel (PopupMenu::panel) built by the HUD this frame; the frame's menu pass
// (menu_frame_gate, menus_frame) draws it once and deletes it, with or without an open menu.
extern PopupMenu* status_panel;
// Whether a status box's text shows something else than the one before (its figures, which move
// with every frame, do not count); last keeps what the text showed. For the game log's lines.
bool status_text_changed(const std::string& text, std::string& last);

// Menu view keys: the view in which the pop-up menus are drawn this frame.
extern int32_t MenuViewKey;
extern int32_t LastMenuViewKey;
// Decides whether the pop-up menu driver runs this frame (after the view stored its key), then
// draws and frees the status panel built this frame.
void menu_frame_gate();

// The builder's side of the contract for a call with no menu: a new menu of the style joined to
// the chain, the text parsed at (menu_x, menu_y), remembered as its remembered selection (null
// for none) and the builder as its handler.
PopupMenu* menu_build(MenuBuilder self, int32_t* remembered, std::string_view text, int32_t style = kMenuNormal);
// A menu built row by row: menu_begin makes it (joined to the chain, with its remembered selection
// and handler), PopupMenu::add_item fills it and menu_finish lays it out at (menu_x, menu_y).
PopupMenu* menu_begin(MenuBuilder self, int32_t* remembered);
PopupMenu* menu_finish(PopupMenu* menu);
// Closes every open menu; returns null (what a builder returns when it finishes).
PopupMenu* menu_close_all();
// Opens the builder's menu as the child of menu; returns menu.
PopupMenu* menu_open_child(PopupMenu* menu, MenuBuilder child);

// One frame of the open menus: position and buttons from the mouse, the chain drawn, the pick
// step for menu_current, then the status panel drawn and deleted.
void menus_frame();
// Draws the pending hover help above the pointer (right-aligned on the right half of the
// screen) and clears it.
void menu_help_draw();
// The pointer pass the HUD's hot-spot handler runs before menus_frame while a chain is open:
// copies the mouse into menu_x, menu_y, menu_buttons, gives the event to the root and deletes the
// chain when the root lets it go. Returns true when a chain was open: the pointer belonged to the
// menus and no hot spot is handled this frame.
bool menus_mouse();
// How many times menus_frame ran.
int64_t menus_frame_count();
