// Fuzz target: the terrain engine's BMP decoder (uncompressed 8-bit and 24-bit pictures, rows
// either way up). A decoded picture holds exactly 3 bytes (blue, green, red) per pixel.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "terrain/ptetex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PtePicture picture;
    std::string error;
    if (pte_decode_bmp(data, size, picture, error)) {
        if (picture.width < 1 || picture.height < 1) std::abort();
        if (picture.bytes.size() != static_cast<size_t>(picture.width) * picture.height * 3) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
