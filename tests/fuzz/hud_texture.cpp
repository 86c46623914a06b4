// Fuzz target: pictures through the HUD texture cache (PCX, TGA and BMP into 8-bit, 1555, 565 and
// 8888 bitmaps). A taken picture holds exactly its rows; a refused one leaves nothing cached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "hud/animate.h"
#include "core/game_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resource_file_reader_set([data, size](const char*, size_t* out) {
        *out = size;
        return data;
    });
    const int formats[] = {kFormatIndexed, kFormat1555, kFormat565, kFormat8888};
    for (int type = kImagePcx; type <= kImageBmp; ++type)
        for (int format : formats) {
            Bitmap* b = texture_load("fuzz", type, format);
            if (b) {
                const size_t row = static_cast<size_t>(b->width) * b->bytes_per_pixel();
                if (b->width < 1 || b->height < 1 || b->pixels.size() != row * b->height) std::abort();
                if (static_cast<int>(b->rows.size()) != b->height) std::abort();
            } else if (texture_cache_head()) {
                std::abort();
            }
            texture_cache_free();
        }
    resource_file_reader_set({});
    return 0;
}
