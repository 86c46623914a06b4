// Fuzz target: the terrain engine's PCX decoder (version-5 run-length pictures of palette
// indices). A decoded picture holds exactly width x height bytes; nothing is written outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "terrain/ptetex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PtePicture picture;
    std::string error;
    if (pte_decode_pcx(data, size, picture, error)) {
        if (picture.width < 1 || picture.height < 1) std::abort();
        if (picture.bytes.size() != static_cast<size_t>(picture.width) * picture.height) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
