// Fuzz target of the streamed music buffer: any bytes as a music file on disk, opened as a
// streamed buffer on the memory output and played with the refills of the stream service until
// it stops or a few rings have passed. After its first render the stream plays at a multiple of
// its rate (as high as the mixer takes, up to eight times) in renders shorter by the same factor:
// its ring, notifications and refills see the play cursor move as far per render as at its own
// rate in renders of 2048 frames, for an eighth to a quarter of the mixing.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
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
    plat::SoundBuffer* sound = b->Sound();
    const uint32_t rate = sound->format().rate;
    const uint32_t fast = std::min<uint32_t>(plat::kFrequencyMax, rate * 8);
    const uint32_t frames = fast ? std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{2048} * rate / fast)) : 2048;
    b->Play(0);
    std::vector<float> out(2048 * 2);
    for (int i = 0; i < 80 && (b->GetStatus() & kSndStatusPlaying); ++i) {
        sndDevice::Output()->render(out.data(), i == 0 ? 2048 : frames);
        if (i == 0 && fast) sound->set_frequency(fast);
        sndDevice::ServiceStreams();
        sndDevice::ServiceStreams();
    }
    return 0;
}
