// The memory back end: nothing plays until the caller pulls frames with AudioDevice::render.
#include "platform/audio/mixer.h"

#include <algorithm>

namespace plat {
namespace {

// Mixing happens on the thread that calls render(), and the result is always true.
class MemoryBackend final : public AudioBackend {
public:
    MemoryBackend(std::shared_ptr<AudioMixer> mixer, uint32_t rate) : mixer_(std::move(mixer)), rate_(rate) {}
    const char* name() const override { return "memory"; }
    uint32_t rate() const override { return rate_; }
    bool render(float* out, uint32_t frames) override {
        mixer_->render(out, frames);
        return true;
    }

private:
    std::shared_ptr<AudioMixer> mixer_;
    uint32_t rate_;
};

}  // namespace

std::unique_ptr<AudioDevice> audio_open_memory(const AudioOptions& options) {
    // A rate outside 8000..192000 is pulled in, so 0 becomes 8000. The back end then takes its
    // rate from the mixer, so both hold the clamped value.
    auto mixer = std::make_shared<AudioMixer>(std::clamp<uint32_t>(options.rate, 8000, 192000));
    auto backend = std::make_unique<MemoryBackend>(mixer, mixer->output_rate());
    // The constructor is private and make_unique is no friend, hence the plain new.
    return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(mixer), std::move(backend)));
}

}  // namespace plat
