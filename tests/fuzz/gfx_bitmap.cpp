// Fuzz target: bitmap files as the renderer reads them (BMP, then PCX, then TGA), each taken
// bitmap halved down its mip chain and packed into a 16-bit texture format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gfx/bitmap.h"
#include "platform/d3d/null/d3d_null.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = 0, h = 0;
    bool alpha = false;
    GfxBitmapPtr b = ReadBmp(data, size, w, h);
    if (!b) b = ReadPcx(data, size, w, h);
    if (!b) b = ReadTga(data, size, w, h, alpha);
    if (!b) return 0;
    if (b->width != w || b->height != h || b->pixels.size() != static_cast<size_t>(w) * h) std::abort();
    if (static_cast<int64_t>(w) * h > 1 << 20) return 0;  // keep runs quick
    std::vector<uint8_t> level(static_cast<size_t>(w) * h * 2);
    CopyBitmapToPixels(*b, plat::d3d::null_format_565(), level.data(), w * 2);
    const int levels = IntLog2(w, h);
    GfxBitmapPtr next;
    const GfxBitmap* cur = b.get();
    for (int i = 1; i < levels && cur->width > 0 && cur->height > 0; ++i) {
        next = HalveBitmap(*cur);
        cur = next.get();
    }
    return 0;
}
