// Mixing cost: 32 looping voices (mono and stereo, 8 and 16 bits, some in 3D) into stereo.
#include "platform/audio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times how long an in-memory audio device takes to render one block of 256 or 1024 frames. All
// voices are created, filled and started looping before the timed loop, so only render is
// measured.
void BM_Mix32Voices(benchmark::State& state) {
    const auto frames = static_cast<uint32_t>(state.range(0));
    auto dev = plat::audio_open_memory({44100, frames});
    std::vector<std::unique_ptr<plat::SoundBuffer>> voices;
    for (int i = 0; i < 32; ++i) {
        plat::PcmFormat fmt{static_cast<uint16_t>(i % 2 + 1), i % 3 ? 22050u : 11025u, static_cast<uint16_t>(i % 4 ? 16 : 8)};
        // Every fourth voice is 3D; as i is then even, it is also mono and 8-bit.
        uint32_t flags = i % 4 == 0 ? plat::kBuffer3D | plat::kBufferMute3DAtMax : 0;
        auto b = dev->create_buffer({fmt, fmt.bytes_per_second(), flags});
        std::vector<uint8_t> bytes(b->size());
        // The values stay within 28 to 228, so the cast to a byte cannot wrap.
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<uint8_t>(128 + 100 * std::sin(k * 0.01 * (i + 1)));
        b->write(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
        b->set_volume(-100 * i);
        if (flags) {
            b->set_position({static_cast<float>(i * 10), 0, 50});
            b->set_velocity({0, 0, -20});
        } else {
            // Pan runs from -8400 at i = 1 to 9600 at i = 31.
            b->set_pan(i * 600 - 9000);
        }
        b->play(true);
        voices.push_back(std::move(b));
    }
    // Two floats per frame, for stereo output.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (auto _ : state) {
        dev->render(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);  // output frames
}
BENCHMARK(BM_Mix32Voices)->Arg(256)->Arg(1024);

}  // namespace
