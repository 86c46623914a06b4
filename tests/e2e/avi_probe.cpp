// Plays a film with the platform's AVI reader: prints "WIDTH HEIGHT FRAMES" once every frame has
// been read, or the reader's message and exit status 1.
#include <cstdio>
#include <vector>

#include "platform/avi.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: avi_probe FILM\n");
        return 2;
    }
    plat::AviResult result;
    plat::AviReaderPtr reader = plat::avi_open_file(argv[1], &result);
    if (!reader) {
        std::fprintf(stderr, "%s\n", result.message.c_str());
        return 1;
    }
    const plat::AviInfo& info = plat::avi_info(*reader);
    if (!info.has_video) {
        std::fprintf(stderr, "%s: no video stream\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> frame;
    for (uint32_t f = 0; f < info.video.frame_count; ++f) {
        result = plat::avi_read_frame_bgra(*reader, f, frame);
        if (!result.ok()) {
            std::fprintf(stderr, "%s\n", result.message.c_str());
            return 1;
        }
    }
    std::printf("%d %d %u\n", info.video.width, info.video.height, info.video.frame_count);
    return 0;
}
