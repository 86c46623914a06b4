// Every test program starts with the hooks the game installs at start-up (shell/game_hooks.h),
// so the floors below the shell reach the same layers above them as in the game. Compiled into
// each test program itself (not the support library) so the linker always keeps it.
#include "shell/game_hooks.h"

namespace {
const bool g_hooks_installed = (game_hooks_install(), true);
}  // namespace
