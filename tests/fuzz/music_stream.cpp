// Fuzz target of the streamed music buffer: any bytes as a music file on disk, opened as a
// streamed buffer on the memory output and played with the refills of the stream service until
// it stops or a few rings have passed.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/sndFXMgr.h"

namespace {

std::string& music_file() {
    static std::string path = [] {
        char tmpl[] = "/tmp/kvlfuzz.XXXXXX";
        const char* dir = ::mkdtemp(tmpl);
        std::string p = std::string(dir ? dir : "/tmp") + "/music.mp3";
        static std::string folder = dir ? dir : "";
        std::atexit([] {
            ::unlink((folder + "/music.mp3").c_str());
            if (!folder.empty()) ::rmdir(folder.c_str());
        });
        return p;
    }();
    return path;
}

sndDevice& device() {
    static sndDevice* d = [] {
        sndDevice::UseOutput(sndOutput::Memory);
        return new sndDevice(1);
    }();
    return *d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = music_file();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    auto b = device().CreateBuffer(path.c_str(), kSndStreamed);
    if (!b || !b->Sound() || !sndDevice::Output()) return 0;
    b->Play(0);
    std::vector<float> out(2048 * 2);
    for (int i = 0; i < 80 && (b->GetStatus() & kSndStatusPlaying); ++i) {
        sndDevice::Output()->render(out.data(), 2048);
        sndDevice::ServiceStreams();
        sndDevice::ServiceStreams();
    }
    return 0;
}
