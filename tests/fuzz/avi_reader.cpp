// Fuzz target: the AVI reader on arbitrary bytes, then every read a player makes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/avi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::AviResult result;
    plat::AviReaderPtr reader = plat::avi_open_memory(data, size, "fuzz.avi", &result);
    if (!reader) return 0;
    const plat::AviInfo& info = plat::avi_info(*reader);
    std::vector<uint8_t> out;
    if (info.has_video) {
        uint32_t n = info.video.frame_count;
        // The first few frames, the last one and one past the end.
        for (uint32_t f = 0; f < n && f < 4; ++f) {
            plat::avi_read_frame_bgra(*reader, f, out);
            plat::avi_read_frame_raw(*reader, f, out);
        }
        if (n > 0) plat::avi_read_frame_bgra(*reader, n - 1, out);
        plat::avi_read_frame_bgra(*reader, n, out);
        plat::avi_frame_at_ms(info.video, 123456);
    }
    if (info.has_audio) {
        uint32_t n = info.audio.sample_count;
        plat::avi_read_audio(*reader, 0, n, out);
        plat::avi_read_audio(*reader, n / 3, n / 2, out);
        plat::avi_read_audio(*reader, n, 1, out);
    }
    return 0;
}
