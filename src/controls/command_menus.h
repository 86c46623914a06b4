// The cockpit's root menus that give no orders to craft: the command menu (systems screens,
// save, quit) and the diagnostic menu (edit or create objects, switch craft, debug switches).
// Every function here is a MenuBuilder (controls/menu_driver.h).
#pragma once

#include <cstdint>

struct ClassRecord;
struct DynamicObject;
struct PopupMenu;

// "Command Menu": Systems (child), Save Game (ActiveScreen 25), Quit Game (FlightState 2).
PopupMenu* menu_command(PopupMenu* menu, int row);
// "Systems Menu": each item posts its key code and closes; nine items for a commander, five for
// the other careers. Tacops also sets TacopsFromMenu.
PopupMenu* menu_systems(PopupMenu* menu, int row);
// The key code each systems-menu item posts for a commander (commander true) or another career;
// 0 for a row outside the menu.
int systems_menu_code(bool commander, int row);

// ---- Diagnostic menus ----
// What the class, race and caste picks act on.
enum DiagnosticModes : int32_t { kDiagModifySelf = 0, kDiagModifyTarget = 1, kDiagCreate = 2 };
extern int32_t DiagnosticMode;
extern ClassRecord* DiagnosticClass;       // the class chosen in "Select Class"; null none
extern DynamicObject* DiagnosticCreated;   // the object "Create" made last; null none
// The select menus list at most this many classes (class database order).
constexpr int kDiagnosticListSize = 100;

PopupMenu* menu_diagnostic(PopupMenu* menu, int row);
PopupMenu* menu_modify(PopupMenu* menu, int row);
PopupMenu* menu_select_class(PopupMenu* menu, int row);
PopupMenu* menu_select_object(PopupMenu* menu, int row);
PopupMenu* menu_set_race(PopupMenu* menu, int row);
PopupMenu* menu_set_caste(PopupMenu* menu, int row);
PopupMenu* menu_switch_to(PopupMenu* menu, int row);

// The classes the select menus offer: every abstract class, and every concrete class deriving
// from parent; each at most kDiagnosticListSize, in class database order.
int diagnostic_abstract_classes(ClassRecord** out);
int diagnostic_concrete_classes(const ClassRecord* parent, ClassRecord** out);

// The ten debug switches of the diagnostic menu, in menu order (0 off): the words the world's
// update and the region scene read (DisableCollisionDetect, DisableMissileTracking, ...).
constexpr int kDebugSwitchCount = 10;
uint8_t& debug_switch(int n);
const char* debug_switch_label(int n);
