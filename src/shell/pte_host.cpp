/*
 * Gives the terrain engine a set of callbacks that mostly do nothing or report zero, and registers
 * them in one call; only warnings have a visible effect, in the graphics log.
 */
#include "shell/pte_host.h"

#include "gfx/gfxdebug.h"
#include "terrain/pte_host.h"

int pte_host_free_memory() { return 0; }
void pte_host_fatal_hook_a() {}
void pte_host_fatal_hook_b() {}
int pte_host_fatal_hook_c(int) { return 0; }
void pte_host_palette_hook(const uint8_t*) {}
void pte_host_warning(const std::string& message) { GfxLog.Write2("O3D Failure: ", message); }
int pte_host_planet_bitmap(const std::string&, int* handle, int, int) {
    // Cleared so that a caller reading the handle finds 0; a null pointer is accepted.
    if (handle) *handle = 0;
    return 0;
}
int pte_host_create_object(const pteObject&, const std::string&, int) { return 0; }
void pte_host_remove_object(int, int) {}
void pte_host_place_object(const ObjectDescriptor&, int32_t, int32_t, int32_t) {}
bool pte_host_object_extents(const std::string&, int32_t*) { return false; }

void pte_host_install() {
    // The host is changed through a reference, so calling this again only sets the same hooks.
    PteHost& h = pte_host();
    h.free_memory = pte_host_free_memory;
    h.fatal_hook_a = pte_host_fatal_hook_a;
    h.fatal_hook_b = pte_host_fatal_hook_b;
    h.fatal_hook_c = pte_host_fatal_hook_c;
    h.palette_hook = pte_host_palette_hook;
    h.warning = pte_host_warning;
    h.planet_bitmap = pte_host_planet_bitmap;
    h.create_object = pte_host_create_object;
    h.remove_object = pte_host_remove_object;
    h.place_object = pte_host_place_object;
    h.object_extents = pte_host_object_extents;
}
