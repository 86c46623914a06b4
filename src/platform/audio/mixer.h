// The mixer behind every audio back end: voices, listener, and the render of stereo frames.
// Internal to the platform audio; callers use platform/audio.h.
#pragma once

#include "platform/audio.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

// The 3D settings of one buffer.
struct Voice3D {
    Vec3f position;
    Vec3f velocity;
    float min_distance = 1.0f;
    float max_distance = 1.0e9f;
};

// The mixer's state of one SoundBuffer. Guarded by the mixer's lock.
struct AudioVoice {
    std::shared_ptr<std::vector<uint8_t>> data;  // shared by duplicates
    PcmFormat format;
    uint32_t flags = 0;
    uint32_t frames = 0;       // whole frames in data
    bool registered = false;   // in the mixer's voice list
    bool playing = false;
    bool looping = false;
    uint64_t position = 0;     // frames, 32.32 fixed point
    int volume = kVolumeMax;
    int pan = kPanCenter;
    uint32_t frequency = kFrequencyOriginal;
    Voice3D live3d;            // in effect
    Voice3D pending3d;         // set with Apply::Deferred, in effect after a commit
    bool has_pending3d = false;
    std::vector<AudioNotification> notifications;
};

// Gains and step of one voice for one render call.
struct VoiceMix {
    float left = 0;
    float right = 0;
    uint64_t step = 0;  // source frames per output frame, 32.32 fixed point
};

class AudioMixer {
public:
    explicit AudioMixer(uint32_t output_rate);
    uint32_t output_rate() const { return rate_; }

    // Every method below takes the lock itself unless its name ends in _locked.
    std::mutex& mutex() { return m_; }
    void add_voice_locked(AudioVoice* v);
    void remove_voice_locked(AudioVoice* v);
    size_t voice_count() const;

    ListenerState listener() const;
    // Applies a change to the listener now, or to its deferred settings for the next commit.
    void change_listener(const std::function<void(ListenerState&)>& change, Apply when);
    void commit_deferred();

    // Mixes frames of interleaved stereo into out (overwriting it).
    void render(float* out, uint32_t frames);

    // Gains and step of a voice with the listener now in effect (for render and tests).
    VoiceMix voice_mix_locked(const AudioVoice& v) const;
    // Fires the stop notifications of a voice.
    static void notify_stop_locked(AudioVoice& v);

private:
    void mix_voice_locked(AudioVoice& v, float* out, uint32_t frames);

    mutable std::mutex m_;
    uint32_t rate_;
    std::vector<AudioVoice*> voices_;
    ListenerState listener_;
    ListenerState pending_listener_;
    bool has_pending_listener_ = false;
};

// A back end hands mixed frames to an output.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual uint32_t rate() const = 0;
    // Pulls mixed frames; only the memory back end supports it.
    virtual bool render(float* out, uint32_t frames) = 0;
};

}  // namespace plat
