// The editor's command table: every command with where the user finds it (main menu 128, the
// toolbar, the keys, the view-type pop-up 162) and the rule that enables it. The menus, the
// toolbar, the accelerators and the update rules are all built from this one table.
#pragma once

#include <string>
#include <vector>

#include "platform/appkit/appkit.h"

// When a command that has a handler is enabled.
enum class CommandRule {
    Always,
    SceneNotEmpty,         // the document holds at least one model
    SceneNotEmptyAndPath,  // ... and the document has a path
    SingleModel,           // the document holds exactly one model
};

struct CommandRow {
    const char* menu;  // pop-up path in menu 128, levels split by '>' ("View>Type"); null: in no menu
    const char* text;  // item text ("-" for a separator), or the button's name for toolbar-only commands
    int id;
    CommandRule rule;
};

// The whole table, in menu order.
const std::vector<CommandRow>& studio_command_table();
// The row of a command (the first one), or null.
const CommandRow* studio_command(int id);
// The enabling rule of a command (Always for one the table does not hold).
CommandRule studio_command_rule(int id);
// Whether the rule passes for a document of `models` models with or without a path.
bool studio_rule_passes(CommandRule rule, int models, bool hasPath);

// Menu 128 built from the table.
std::vector<plat::appkit::MenuItem> studio_main_menu();
// The view-type pop-up (menu 162): the View > Type items.
plat::appkit::MenuItem studio_view_type_popup();
// The accelerator table (SDL key codes).
std::vector<plat::appkit::Accelerator> studio_accelerators();
// Toolbar 128's buttons in order (separators id 0), with tooltips.
std::vector<plat::appkit::ToolbarButton> studio_toolbar();
// The item text without its '&' marks and without the key after "\t".
std::string studio_plain_text(const char* text);
