#include "shell/pte_host.h"

#include "gfx/gfxdebug.h"

int pte_host_free_memory() { return 0; }
void pte_host_fatal_hook_a() {}
void pte_host_fatal_hook_b() {}
int pte_host_fatal_hook_c(int) { return 0; }
void pte_host_palette_hook(const uint8_t*) {}
void pte_host_warning(const std::string& message) { GfxLog.Write2("O3D Failure: ", message); }
