// What the terrain engine asks of the game shell. The game has nothing to do in these hooks;
// the engine calls them at fixed points (see terrain/pte.h); pte_host_install hands them to it (terrain/pte_host.h).
#pragma once

#include <cstdint>
#include <string>

// Free memory for the engine's start-up banner: this game reports 0.
int pte_host_free_memory();
// Called in this order before the engine logs a fatal error; they do nothing (c returns 0).
void pte_host_fatal_hook_a();
void pte_host_fatal_hook_b();
int pte_host_fatal_hook_c(int unused);
// Given the engine's 768-byte palette after each palette load; does nothing.
void pte_host_palette_hook(const uint8_t* palette);
// A warning of the engine (a picture that cannot be decoded or allocated): written as
// "O3D Failure: <message>" to the graphics debug log.
void pte_host_warning(const std::string& message);
// The planet bitmap of a physical planet (path, handle out, 1, 16): this game loads none and
// returns 0.
int pte_host_planet_bitmap(const std::string& path, int* handle, int mipmaps, int bits);
// Realising map objects (the engine's own view path, which this game does not use): create
// returns 0, remove and place do nothing, extents returns false (none).
struct pteObject;
struct ObjectDescriptor;
int pte_host_create_object(const pteObject& object, const std::string& class_name, int flag);
void pte_host_remove_object(int slot, int flag);
void pte_host_place_object(const ObjectDescriptor& desc, int32_t x, int32_t y, int32_t z);
bool pte_host_object_extents(const std::string& type, int32_t* extents);
// Installs the hooks above as the terrain engine's host.
void pte_host_install();
