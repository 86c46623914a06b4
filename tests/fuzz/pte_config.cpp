// Fuzz target: the terrain configuration reader (pte.cfg). The input up to its first zero byte
// is pte.cfg; the rest is the text of every file it includes. A fatal configuration error ends
// in GameExit, which is the reader's refusal; anything else (a crash, a sanitizer report, a
// class list pointing outside the object table) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/game_exit.h"
#include "terrain/pte.h"
#include "terrain/ptestream.h"

namespace {
std::string g_included;

TerrainStream* open_included(const char* name) { return pteOpenMemory(g_included.data(), g_included.size(), name); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = size ? std::memchr(data, 0, size) : nullptr;
    const size_t main_size = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    g_included.assign(text + (zero ? main_size + 1 : size), text + size);

    TerrainStream* cfg = pteOpenMemory(text, main_size, "pte.cfg");
    PteConfig config;
    try {
        pteParseConfig(cfg, "pte.cfg", open_included, config);
        for (const auto& list : config.class_lists)
            for (const ObjectDescriptor* o : list)
                if (o < config.objects.data() || o >= config.objects.data() + config.objects.size()) __builtin_trap();
        for (const auto& t : config.textures)
            if (t.pair_count < 0 || t.pair_count > static_cast<int32_t>(kPteMaxTexturePairs)) __builtin_trap();
    } catch (const GameExit&) {
    }
    MFSfclose(cfg);
    return 0;
}
