// Fuzz target: terrain map files (".pte") through the engine's checked reader, with and without
// the magic test. A refused file is the reader's answer; a crash, a sanitizer report, or an
// accepted file with planes of the wrong size or an object outside the map is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "terrain/ptemap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool check_magic : {true, false}) {
        PteMapFile file;
        std::string error;
        if (!pte_parse_map(data, size, "pteReadPteFile", "fuzz.pte", check_magic, file, error)) {
            if (error.empty()) std::abort();
            continue;
        }
        if (file.heights.size() != kPteMapCells || file.textures.size() != kPteMapCells || file.colours.size() != kPteMapCells)
            std::abort();
        if (file.header.version < 2 || file.header.version > 5) std::abort();
        if (file.objects.size() != static_cast<size_t>(file.header.object_count)) std::abort();
        for (const pteObject& o : file.objects)
            if (o.x < 0 || o.y < 0 || o.x >= kPteMapUnits || o.y >= kPteMapUnits) std::abort();
        if (file.header.version < 3 && !file.extended.empty()) std::abort();
    }
    return 0;
}
