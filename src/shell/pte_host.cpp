#include "shell/pte_host.h"

#include "gfx/gfxdebug.h"

int pte_host_free_memory() { return 0; }
void pte_host_fatal_hook_a() {}
void pte_host_fatal_hook_b() {}
int pte_host_fatal_hook_c(int) { return 0; }
void pte_host_palette_hook(const uint8_t*) {}
void pte_host_warning(const std::string& message) { GfxLog.Write2("O3D Failure: ", message); }
int pte_host_planet_bitmap(const std::string&, int* handle, int, int) {
    if (handle) *handle = 0;
    return 0;
}
int pte_host_create_object(const pteObject&, const std::string&, int) { return 0; }
void pte_host_remove_object(int, int) {}
void pte_host_place_object(const ObjectDescriptor&, int32_t, int32_t, int32_t) {}
bool pte_host_object_extents(const std::string&, int32_t*) { return false; }
