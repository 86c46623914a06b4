// Stand-ins for services the restart calls (see restart_pending.h).
#include "shell/restart_pending.h"

bool savegame_read() { return false; }
