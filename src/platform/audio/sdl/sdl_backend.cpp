// The SDL back end: SDL's audio thread pulls mixed frames from the mixer.
#include "platform/audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace plat {
namespace {

class SdlBackend final : public AudioBackend {
public:
    SdlBackend(std::shared_ptr<AudioMixer> mixer, SDL_AudioDeviceID dev, uint32_t rate, uint32_t period)
        : mixer_(std::move(mixer)), dev_(dev), rate_(rate), scratch_(static_cast<size_t>(period) * 2) {}
    ~SdlBackend() override {
        SDL_CloseAudioDevice(dev_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void start() { SDL_PauseAudioDevice(dev_, 0); }
    const char* name() const override { return "sdl"; }
    uint32_t rate() const override { return rate_; }
    bool render(float*, uint32_t) override { return false; }

    static void SDLCALL callback(void* self, Uint8* stream, int len) {
        auto* b = static_cast<SdlBackend*>(self);
        auto* out = reinterpret_cast<float*>(stream);
        uint32_t frames = static_cast<uint32_t>(len) / (2 * sizeof(float));
        // SDL hands out the size it was opened with; mix in pieces if it ever asks for more.
        while (frames > 0) {
            uint32_t n = std::min<uint32_t>(frames, static_cast<uint32_t>(b->scratch_.size() / 2));
            b->mixer_->render(b->scratch_.data(), n);
            for (uint32_t i = 0; i < n * 2; ++i) out[i] = std::clamp(b->scratch_[i], -1.0f, 1.0f);
            out += n * 2;
            frames -= n;
        }
    }

    void set_device(SDL_AudioDeviceID dev) { dev_ = dev; }

private:
    std::shared_ptr<AudioMixer> mixer_;
    SDL_AudioDeviceID dev_;
    uint32_t rate_;
    std::vector<float> scratch_;
};

}  // namespace

std::unique_ptr<AudioDevice> audio_open_sdl(const AudioOptions& options, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(std::clamp<uint32_t>(options.rate, 8000, 192000));
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::clamp<uint32_t>(options.period_frames, 64, 8192));
    want.callback = &SdlBackend::callback;
    // The back end is made first so that the callback has its mixer from the first call;
    // the device starts paused and is only unpaused once everything is in place.
    auto mixer = std::make_shared<AudioMixer>(std::clamp<uint32_t>(options.rate, 8000, 192000));
    auto backend = std::make_unique<SdlBackend>(mixer, 0, mixer->output_rate(), want.samples);
    want.userdata = backend.get();
    SDL_AudioSpec have{};
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        if (error) *error = SDL_GetError();
        backend.reset();  // closes device 0 (ignored by SDL) and quits the subsystem once
        return nullptr;
    }
    backend->set_device(dev);
    SdlBackend* raw = backend.get();
    std::unique_ptr<AudioDevice> device(new AudioDevice(std::move(mixer), std::move(backend)));
    raw->start();
    return device;
}

}  // namespace plat
