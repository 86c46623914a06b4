// Sound output: our own software mixer with the concepts the game's sound layer uses.
//
// A device mixes any number of sound buffers (PCM, 8 or 16 bits, mono or stereo, any rate,
// resampled to the output rate) into stereo output. A buffer is a ring of sound bytes with a
// play cursor; it plays once or loops, has a volume in hundredths of a decibel, a pan, a
// frequency, and optionally a place in 3D space heard by the device's one listener (distance
// attenuation, muting beyond the maximum distance, Doppler). Duplicates share one buffer's
// sound bytes. Streaming buffers are refilled by locking a region, writing it and unlocking;
// notification positions signal events when the play cursor passes them.
//
// Back ends sit behind the device: SDL's audio device (real output, or SDL's dummy and disk
// drivers) and a memory back end whose output the caller pulls (tests). All calls are safe
// from any thread; the SDL back end mixes on SDL's audio thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

class AudioMixer;
class AudioBackend;
struct AudioVoice;

// The layout of PCM sound bytes.
struct PcmFormat {
    uint16_t channels = 2;  // 1 or 2
    uint32_t rate = 22050;  // frames per second, 100..200000
    uint16_t bits = 16;     // 8 (unsigned) or 16 (signed, little-endian)
    uint32_t block() const { return static_cast<uint32_t>(channels) * (bits / 8); }  // bytes per frame
    uint32_t bytes_per_second() const { return block() * rate; }
    bool valid() const;
};

// Volume in hundredths of a decibel: 0 is full, -10000 silence.
constexpr int kVolumeMax = 0;
constexpr int kVolumeMin = -10000;
// Pan in hundredths of a decibel taken off the other side: -10000 left only, 10000 right only.
constexpr int kPanLeft = -10000;
constexpr int kPanCenter = 0;
constexpr int kPanRight = 10000;
// Frequency 0 plays at the buffer's own rate.
constexpr uint32_t kFrequencyOriginal = 0;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 200000;

// Buffer creation flags.
enum : uint32_t {
    kBuffer3D = 1u << 0,              // placed in 3D space; the 2D pan is not used
    kBufferMute3DAtMax = 1u << 1,     // silent beyond the maximum distance
    kBufferStatic = 1u << 2,          // filled once (a hint; both kinds behave the same)
};

// Buffer status bits.
enum : uint32_t {
    kStatusPlaying = 1u << 0,
    kStatusLooping = 1u << 2,
};

// Lock flags.
enum : uint32_t {
    kLockFromWriteCursor = 1u << 0,  // the offset is ignored; the lock starts at the write cursor
    kLockEntireBuffer = 1u << 1,     // the size is ignored; the whole buffer is locked
};

// A notification offset that fires when the buffer stops (by stop() or at its end).
constexpr uint32_t kNotifyOnStop = 0xFFFFFFFFu;

// When a 3D setting takes effect: at once, or at the device's next commit_deferred().
enum class Apply { Immediate, Deferred };

struct Vec3f {
    float x = 0, y = 0, z = 0;
};

// An auto-reset event: signalled by the mixer, taken by a waiter.
class AudioEvent {
public:
    void signal();
    // True when the event was signalled (and resets it); waits up to timeout_ms (0: no wait).
    bool wait(int timeout_ms = 0);
    // How often signal() has been called (for tests and statistics).
    uint64_t signal_count() const;
private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool set_ = false;
    uint64_t count_ = 0;
};

// Index of the first signalled event (which is reset), or -1 when none is signalled.
int audio_poll_events(const std::vector<AudioEvent*>& events);

struct AudioNotification {
    uint32_t offset = 0;  // byte offset in the buffer, or kNotifyOnStop
    std::shared_ptr<AudioEvent> event;
};

struct BufferDesc {
    PcmFormat format;
    uint32_t bytes = 0;  // buffer size in bytes, at least one frame
    uint32_t flags = 0;  // kBuffer*
};

// A region of a buffer handed out by lock(): up to two parts when it wraps round the end.
// The parts hold the buffer's present bytes; what is written to them is stored by unlock().
struct BufferLock {
    uint8_t* part1 = nullptr;
    uint32_t bytes1 = 0;
    uint8_t* part2 = nullptr;
    uint32_t bytes2 = 0;
    uint32_t offset = 0;           // where part1 starts in the buffer
    std::vector<uint8_t> staging;  // the parts point into this
};

// One playable sound. Created by AudioDevice; may outlive the device (it then plays nowhere).
class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const PcmFormat& format() const;
    uint32_t size() const;   // bytes
    uint32_t flags() const;  // kBuffer*
    bool is_3d() const { return (flags() & kBuffer3D) != 0; }
    // True when both buffers play the same sound bytes (one is a duplicate of the other).
    bool shares_data_with(const SoundBuffer& other) const;

    // Plays from the play cursor, once or looping. Playing again only changes the loop flag.
    void play(bool loop);
    // Stops; the play cursor stays where it is.
    void stop();
    uint32_t status() const;  // kStatus*
    bool is_playing() const { return (status() & kStatusPlaying) != 0; }

    // Play cursor in bytes (whole frames); a buffer that played to its end is back at 0.
    uint32_t play_position() const;
    // First byte that is safe to write: just past the frames the mixer needs next.
    uint32_t write_position() const;
    // Moves the play cursor (rounded down to a whole frame; beyond the end: false).
    bool set_play_position(uint32_t byte_offset);

    void set_volume(int hundredths_db);  // clamped to kVolumeMin..kVolumeMax
    int volume() const;
    void set_pan(int pan);  // clamped to kPanLeft..kPanRight
    int pan() const;
    void set_frequency(uint32_t hz);  // kFrequencyOriginal, or clamped to kFrequencyMin..kFrequencyMax
    uint32_t frequency() const;       // the playing rate in Hz

    // Locks bytes from offset (wrapping round the end). False when the region does not fit.
    bool lock(uint32_t offset, uint32_t bytes, BufferLock& out, uint32_t lock_flags = 0);
    // Stores what was written into a lock's parts. False when the lock is not from this buffer.
    bool unlock(BufferLock& lock);
    // Writes bytes at an offset (wrapping); lock, copy and unlock in one call.
    bool write(uint32_t offset, const void* bytes, uint32_t count);

    // Replaces the notification positions. False while playing, or when an offset lies
    // beyond the buffer or an event is missing.
    bool set_notifications(std::vector<AudioNotification> positions);

    // 3D: position and velocity (units and units per second) and distances. Ignored by a
    // buffer without kBuffer3D, whose getters give the defaults.
    void set_position(Vec3f p, Apply when = Apply::Immediate);
    void set_velocity(Vec3f v, Apply when = Apply::Immediate);
    void set_min_distance(float d, Apply when = Apply::Immediate);  // full volume within it (default 1)
    void set_max_distance(float d, Apply when = Apply::Immediate);  // no more attenuation beyond it (default 1e9)
    Vec3f position() const;
    Vec3f velocity() const;
    float min_distance() const;
    float max_distance() const;

private:
    friend class AudioDevice;
    SoundBuffer(std::shared_ptr<AudioMixer> mixer, std::unique_ptr<AudioVoice> voice);
    std::shared_ptr<AudioMixer> mixer_;
    std::unique_ptr<AudioVoice> voice_;
};

// Options of a device.
struct AudioOptions {
    uint32_t rate = 44100;        // output frames per second
    uint32_t period_frames = 1024;  // frames mixed per back-end request (SDL)
};

// The listener's 3D state.
struct ListenerState {
    Vec3f position;
    Vec3f velocity;
    Vec3f front{0, 0, 1};
    Vec3f top{0, 1, 0};
    float rolloff = 1.0f;          // distance attenuation factor, 0..10
    float doppler = 1.0f;          // Doppler factor, 0..10
    float distance_factor = 1.0f;  // metres per unit (speed of sound is 343 m/s)
};

// One output device with its mixer and listener.
class AudioDevice {
public:
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    const char* backend_name() const;  // "sdl" or "memory"
    uint32_t output_rate() const;

    // A new buffer, silent and stopped; null when the description is not valid.
    std::unique_ptr<SoundBuffer> create_buffer(const BufferDesc& desc);
    // A new buffer sharing the source's sound bytes, with the source's format, flags, volume,
    // pan, frequency and 3D settings (also those not yet committed), stopped at position 0.
    std::unique_ptr<SoundBuffer> duplicate_buffer(const SoundBuffer& source);
    // Buffers alive on this device (duplicates count).
    size_t buffer_count() const;

    // Listener.
    void set_listener_position(Vec3f p, Apply when = Apply::Immediate);
    void set_listener_velocity(Vec3f v, Apply when = Apply::Immediate);
    void set_listener_orientation(Vec3f front, Vec3f top, Apply when = Apply::Immediate);
    void set_rolloff_factor(float f, Apply when = Apply::Immediate);
    void set_doppler_factor(float f, Apply when = Apply::Immediate);
    void set_distance_factor(float f, Apply when = Apply::Immediate);
    ListenerState listener() const;  // the settings in effect
    // Puts every deferred listener and buffer 3D setting into effect at once.
    void commit_deferred();

    // Mixes frames of interleaved stereo into out (2 floats per frame) and advances every
    // playing buffer. Only the memory back end is pulled this way; false for the others.
    bool render(float* out, uint32_t frames);

private:
    friend std::unique_ptr<AudioDevice> audio_open_sdl(const AudioOptions&, std::string*);
    friend std::unique_ptr<AudioDevice> audio_open_memory(const AudioOptions&);
    AudioDevice(std::shared_ptr<AudioMixer> mixer, std::unique_ptr<AudioBackend> backend);
    std::shared_ptr<AudioMixer> mixer_;
    std::unique_ptr<AudioBackend> backend_;
};

// Opens SDL's default audio device (SDL_AUDIODRIVER chooses the driver). Null when no device
// can be opened; the reason goes to *error when given.
std::unique_ptr<AudioDevice> audio_open_sdl(const AudioOptions& options = {}, std::string* error = nullptr);
// A device that mixes only when render() is called.
std::unique_ptr<AudioDevice> audio_open_memory(const AudioOptions& options = {});

// Linear gain of a volume in hundredths of a decibel (0 for kVolumeMin and below).
float audio_gain(int hundredths_db);

}  // namespace plat
