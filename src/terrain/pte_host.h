// What the terrain engine asks of its host at fixed points: free memory for its start-up banner,
// three calls before it logs a fatal error, and the palette after each palette load. The game
// installs them at start-up (shell/pte_host.h); a hook left unset is skipped.
#pragma once

#include <cstdint>
#include <string>

struct PteHost {
    int (*free_memory)() = nullptr;
    void (*fatal_hook_a)() = nullptr;
    void (*fatal_hook_b)() = nullptr;
    int (*fatal_hook_c)(int unused) = nullptr;
    void (*palette_hook)(const uint8_t* palette) = nullptr;  // the engine's 768-byte palette
    void (*warning)(const std::string& message) = nullptr;    // a picture that cannot be decoded or allocated
};
PteHost& pte_host();
