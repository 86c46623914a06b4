// Fuzz target: the film player's sound ring over any film the reader accepts. The ring must
// never queue more buffers than it prepared, never write more than a buffer holds, and always
// end with the device closed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/avi.h"
#include "shell/film.h"

namespace {

struct Counts {
    int prepared = 0, queued = 0;
};

class CheckingWaveOut final : public FilmWaveOut {
public:
    explicit CheckingWaveOut(Counts& c) : c_(c) {}
    bool open(const plat::PcmFormat&) override { return true; }
    bool prepare(int index) override {
        if (index >= kFilmSoundBuffers) std::abort();
        c_.prepared = index + 1;
        return true;
    }
    bool write(int index, const uint8_t*, uint32_t count) override {
        if (index < 0 || index >= c_.prepared || count > kFilmSoundBufferBytes || ++c_.queued > c_.prepared)
            std::abort();
        return true;
    }
    int take_done() override {
        const int n = c_.queued;
        c_.queued = 0;
        return n;
    }
    void pause() override {}
    void restart() override {}
    void reset() override { c_.queued = 0; }
    void close() override {}

private:
    Counts& c_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::AviResult result;
    plat::AviReaderPtr film = plat::avi_open_memory(data, size, "fuzz.avi", &result);
    if (!film) return 0;
    Counts counts;
    film_sound_set_device_factory([&] { return std::make_unique<CheckingWaveOut>(counts); });
    const uint32_t n = plat::avi_info(*film).audio.sample_count;
    if (film_sound_play(film.get(), static_cast<int32_t>(n / 4), -1)) {
        for (int i = 0; i < 10000 && film_sound_state().device; ++i) film_sound_service();
        if (film_sound_state().device) std::abort();  // the sound never ended
    }
    film_sound_stop();
    film_sound_set_device_factory(nullptr);
    return 0;
}
