// Fuzz target: BMP pictures read by the 2D kit (headers, colour tables, pixel rows).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kit2d.h"
#include "platform/image/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::BmpInfo info;
    std::string error;
    bool ok = plat::bmp_info(data, size, info, &error);
    std::vector<uint32_t> pixels;
    plat::BmpInfo decoded;
    // The header check and the decoder must agree, and a decoded picture has its stated size.
    if (plat::bmp_decode(data, size, pixels, decoded) != ok) std::abort();
    if (ok && pixels.size() != static_cast<size_t>(info.width) * info.height) std::abort();

    plat::Kit2d kit;
    kit.vb_open(kit.vb_alloc(64, 48));
    int w = 0, h = 0;
    if (kit.bmp_size({data, size}, w, h) != ok) std::abort();
    if (kit.bmp_show({data, size}) != ok) std::abort();
    return 0;
}
