// What the terrain engine asks of its host at fixed points: free memory for its start-up banner,
// three calls before it logs a fatal error, and the palette after each palette load. The game
// installs them at start-up (shell/pte_host.h); a hook left unset is skipped.
#pragma once

#include <cstdint>
#include <string>

struct pteObject;
struct ObjectDescriptor;

struct PteHost {
    int (*free_memory)() = nullptr;
    void (*fatal_hook_a)() = nullptr;
    void (*fatal_hook_b)() = nullptr;
    int (*fatal_hook_c)(int unused) = nullptr;
    void (*palette_hook)(const uint8_t* palette) = nullptr;  // the engine's 768-byte palette
    void (*warning)(const std::string& message) = nullptr;    // a picture that cannot be decoded or allocated
    // The planet bitmap of a physical planet (path, handle out, mipmaps, bits); returns success.
    int (*planet_bitmap)(const std::string& path, int* handle, int mipmaps, int bits) = nullptr;
    // Realising map objects on the engine's own view path: create returns the host's object slot.
    int (*create_object)(const pteObject& object, const std::string& class_name, int flag) = nullptr;
    void (*remove_object)(int slot, int flag) = nullptr;
    void (*place_object)(const ObjectDescriptor& desc, int32_t x, int32_t y, int32_t z) = nullptr;
    bool (*object_extents)(const std::string& type, int32_t* extents) = nullptr;  // nine values
};
PteHost& pte_host();

// The engine's calls of its host: each does nothing (or answers 0 / false) while its hook is unset.
void pte_call_palette(const uint8_t* palette);
void pte_call_warning(const std::string& message);
int pte_call_planet_bitmap(const std::string& path, int* handle, int mipmaps, int bits);
int pte_call_create_object(const pteObject& object, const std::string& class_name, int flag);
void pte_call_remove_object(int slot, int flag);
void pte_call_place_object(const ObjectDescriptor& desc, int32_t x, int32_t y, int32_t z);
bool pte_call_object_extents(const std::string& type, int32_t* extents);
