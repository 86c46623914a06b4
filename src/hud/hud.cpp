#include "hud/hud.h"


void animate_init() {}

// stand-in until Tactical map commands lands: every command is enabled.
bool tacops_command_enabled(int) { return true; }
