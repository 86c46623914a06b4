// Stand-ins for the debug services the key commands call (see keys_pending.h).
#include "controls/keys_pending.h"

#include "core/game_log.h"

void debug_service(const char* name) { game_log_printf("not built yet: %s\n", name); }
