// Fuzz target: the WAV reader, and loading what it accepts into a sound buffer.
#include "platform/audio.h"
#include "sound/wav.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WavImage w;
    std::string error;
    if (!wav_parse(data, size, w, &error)) return 0;
    if (w.data_offset > size || w.data_size > size - w.data_offset) __builtin_trap();
    static auto dev = plat::audio_open_memory({22050, 256});
    auto b = dev->create_buffer({w.format, w.data_size, plat::kBufferStatic});
    if (!b) __builtin_trap();
    b->write(0, data + w.data_offset, w.data_size);
    b->play(false);
    float out[2 * 64];
    dev->render(out, 64);
    return 0;
}
