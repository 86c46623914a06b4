// Fuzz target: TGA pictures (header, colour map, run-length rows, footer, extension area and
// scan-line table) through the shared reader and the engine's reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gfx/bitmap.h"
#include "platform/image/tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TgaImage img;
    const bool ok = plat::tga_decode(data, size, img);
    if (ok && img.pixels.size() != static_cast<size_t>(img.width) * img.height) std::abort();
    int w = 0, h = 0;
    bool alpha = false;
    GfxBitmapPtr b = ReadTga(data, size, w, h, alpha);
    if (static_cast<bool>(b) != ok) std::abort();
    if (b && (w != img.width || h != img.height || alpha != img.alpha)) std::abort();
    return 0;
}
