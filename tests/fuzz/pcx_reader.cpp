// Fuzz target: PCX pictures (header, run-length data, palette) through the shared reader and the
// engine's reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gfx/bitmap.h"
#include "platform/image/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::PcxImage img;
    const bool ok = plat::pcx_decode(data, size, img);
    const size_t n = static_cast<size_t>(img.width) * img.height;
    if (ok && (img.planes == 1 ? img.indices.size() : img.rgb.size()) != n) std::abort();
    int w = 0, h = 0;
    GfxBitmapPtr b = ReadPcx(data, size, w, h);
    if (static_cast<bool>(b) != ok) std::abort();
    if (b && b->pixels.size() != n) std::abort();
    return 0;
}
