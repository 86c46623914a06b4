/*
 * Turns the sound bytes of all playing buffers into one stereo float stream. A SoundBuffer owns
 * its voice, while the mixer keeps a plain pointer to it in a list; play, stop and the setters
 * only change fields of the voice, and the next render() reads them. One mixer mutex guards the
 * list, the voices and the listener, and methods ending in _locked expect the caller to hold it.
 * Render computes gains and a step per voice, adds its frames to the output, then signals the
 * notifications the cursor passed. Deferred 3D settings wait in pending copies until
 * commit_deferred().
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace plat {
namespace {

constexpr double kSpeedOfSound = 343.0;  // metres per second
// Cursors and steps keep the frame index in the upper 32 bits and the fraction of a frame in the
// lower 32, so frame 1.5 is 0x180000000 and a shift right by 32 gives the index.
constexpr uint64_t kOne = 1ull << 32;    // 1.0 in 32.32 fixed point

Vec3f sub(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3f cross(Vec3f a, Vec3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec3f a) { return std::sqrt(dot(a, a)); }

// One sample of a channel as -1..1.
template <int Bits>
inline float sample_at(const uint8_t* p) {
    // Unsigned 8-bit sound rests at 128, so byte 128 gives 0 and byte 0 gives -1.
    if constexpr (Bits == 8) {
        return (static_cast<int>(p[0]) - 128) * (1.0f / 128.0f);
    } else {
        // Built byte by byte, so the result does not depend on the host's byte order: bytes 00 80
        // make 0x8000, which is -32768 and gives -1.
        int16_t s = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
        return s * (1.0f / 32768.0f);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Small helpers

bool PcmFormat::valid() const {
    // Limiting bits and channels to these values also keeps block() above zero, which the
    // divisions by it elsewhere rely on.
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 100 && rate <= 200000;
}

float audio_gain(int hundredths_db) {
    if (hundredths_db <= kVolumeMin) return 0.0f;
    if (hundredths_db >= 0) return 1.0f;
    // 2000 hundredths are 20 dB, a factor of ten in amplitude: -2000 gives 0.1 and -600 about 0.5.
    return static_cast<float>(std::pow(10.0, hundredths_db / 2000.0));
}

void AudioEvent::signal() {
    {
        // The flag changes under the lock so that a waiter cannot miss it between testing it and
        // going to sleep. Several signals before a wait merge into one; only count_ remembers them
        // all.
        std::lock_guard<std::mutex> g(m_);
        set_ = true;
        ++count_;
    }
    cv_.notify_all();
}

bool AudioEvent::wait(int timeout_ms) {
    std::unique_lock<std::mutex> g(m_);
    // The predicate absorbs spurious wake-ups. When several threads wait, the first to get the
    // lock clears the flag and the others go on waiting until their time is up.
    if (!set_ && timeout_ms > 0) cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return set_; });
    bool was = set_;
    set_ = false;
    return was;
}

uint64_t AudioEvent::signal_count() const {
    std::lock_guard<std::mutex> g(m_);
    return count_;
}

int audio_poll_events(const std::vector<AudioEvent*>& events) {
    for (size_t i = 0; i < events.size(); ++i) {
        // Lower indexes win. Events after the one returned keep their signal for a later poll, and
        // null entries are skipped.
        if (events[i] && events[i]->wait(0)) return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// The mixer

AudioMixer::AudioMixer(uint32_t output_rate) : rate_(output_rate) {}

// The list does not own the voice; ~SoundBuffer takes it out again before the voice is freed.
void AudioMixer::add_voice_locked(AudioVoice* v) {
    voices_.push_back(v);
    v->registered = true;
}

void AudioMixer::remove_voice_locked(AudioVoice* v) {
    voices_.erase(std::remove(voices_.begin(), voices_.end(), v), voices_.end());
    v->registered = false;
}

size_t AudioMixer::voice_count() const {
    std::lock_guard<std::mutex> g(m_);
    return voices_.size();
}

ListenerState AudioMixer::listener() const {
    std::lock_guard<std::mutex> g(m_);
    return listener_;
}

void AudioMixer::change_listener(const std::function<void(ListenerState&)>& change, Apply when) {
    std::lock_guard<std::mutex> g(m_);
    // With nothing deferred, the pending copy is stale and is refreshed from the live state first.
    // An immediate change goes into both copies, so a later commit cannot undo it: defer a
    // position, set rolloff to 2 at once, and the commit brings the position while rolloff stays
    // 2. The change function may therefore run twice and must give the same result each time.
    if (!has_pending_listener_) pending_listener_ = listener_;
    change(pending_listener_);
    if (when == Apply::Immediate) {
        change(listener_);
    } else {
        has_pending_listener_ = true;
    }
}

void AudioMixer::commit_deferred() {
    std::lock_guard<std::mutex> g(m_);
    if (has_pending_listener_) listener_ = pending_listener_;
    has_pending_listener_ = false;
    // Listener and voices switch under one lock, so no render sees some of the new settings mixed
    // with old ones.
    for (AudioVoice* v : voices_) {
        if (v->has_pending3d) v->live3d = v->pending3d;
        v->has_pending3d = false;
    }
}

void AudioMixer::notify_stop_locked(AudioVoice& v) {
    for (auto& n : v.notifications) {
        // No null check is needed, as set_notifications() refuses entries without an event.
        if (n.offset == kNotifyOnStop) n.event->signal();
    }
}

// Works out both gains and the cursor step once per voice and render call, so a changed volume,
// pan or place is heard from the next call on and stays constant within one.
VoiceMix AudioMixer::voice_mix_locked(const AudioVoice& v) const {
    VoiceMix mix;
    double rate = v.frequency != kFrequencyOriginal ? v.frequency : v.format.rate;
    float gain = audio_gain(v.volume);
    if (v.flags & kBuffer3D) {
        const Voice3D& s = v.live3d;
        const ListenerState& l = listener_;
        Vec3f rel = sub(s.position, l.position);
        float d = length(rel);
        // The distance setters store what they are given. These bounds keep 0 < min_d <= max_d, so
        // the attenuation below never divides by zero.
        float min_d = std::max(s.min_distance, 1e-6f);
        float max_d = std::max(s.max_distance, min_d);
        // Only the gain drops to zero; the step is still computed, so a muted voice keeps
        // advancing and its notifications keep firing.
        if (d > max_d && (v.flags & kBufferMute3DAtMax)) {
            gain = 0.0f;
        } else {
            // Inverse distance law, frozen beyond max_d. With minimum 1 and rolloff 1, a sound at
            // distance 4 gets 1 / (1 + 3) = 0.25; rolloff 0 means no attenuation.
            float dc = std::min(d, max_d);
            if (dc > min_d) gain *= min_d / (min_d + l.rolloff * (dc - min_d));
        }
        // A sound at the listener's own place has no direction, so it stays full on both sides and
        // gets no Doppler.
        float pl = 1.0f, pr = 1.0f;
        if (d > 1e-6f) {
            // Top cross front points to the right: (0,1,0) x (0,0,1) = (1,0,0). The vectors need
            // not have unit length, because x is divided by rl; if they are parallel or zero, the
            // sound counts as centred.
            Vec3f right = cross(l.top, l.front);
            float rl = length(right);
            float x = rl > 1e-6f ? dot(rel, right) / (rl * d) : 0.0f;
            x = std::clamp(x, -1.0f, 1.0f);
            // Constant power between the ears; a sound straight ahead is full on both sides.
            double angle = (x + 1.0) * M_PI / 4.0;
            // x = 0 gives 45 degrees and 1 on both sides. At x = 1 the angle is 90 degrees, so
            // left is 0 and right, 1.41 before the cap, is 1.
            pl = static_cast<float>(std::min(1.0, std::cos(angle) * M_SQRT2));
            pr = static_cast<float>(std::min(1.0, std::sin(angle) * M_SQRT2));
            // Doppler: speeds along the line from the listener to the sound.
            if (l.doppler > 0.0f) {
                Vec3f u{rel.x / d, rel.y / d, rel.z / d};
                // Speed of sound in units per second: with 2 metres per unit it is 171.5.
                double c = kSpeedOfSound / std::max(l.distance_factor, 1e-6f);
                double vl = dot(l.velocity, u) * l.doppler;  // listener moving toward the sound
                double vs = dot(s.velocity, u) * l.doppler;  // sound moving away
                // The floors keep both terms positive when something moves faster than sound. For
                // a sound receding at 34.3 units per second, with both factors 1 and a still
                // listener, the rate is scaled by 343 / 377.3, about 0.91.
                double num = std::max(c + vl, 0.1 * c);
                double den = std::max(c + vs, 0.1 * c);
                rate *= std::clamp(num / den, 0.1, 10.0);
            }
        }
        mix.left = gain * pl;
        mix.right = gain * pr;
    } else {
        // Pan only weakens the opposite side: pan 2000 leaves right at full gain and multiplies
        // left by 0.1.
        mix.left = gain * (v.pan > 0 ? audio_gain(-v.pan) : 1.0f);
        mix.right = gain * (v.pan < 0 ? audio_gain(v.pan) : 1.0f);
    }
    // Source frames per output frame, rounded to the nearest fixed-point value: a 22050 Hz sound
    // on a 44100 Hz device gets 0.5, or 1 << 31. The minimum of 1 keeps the cursor moving.
    mix.step = static_cast<uint64_t>(rate / rate_ * static_cast<double>(kOne) + 0.5);
    if (mix.step == 0) mix.step = 1;
    return mix;
}

namespace {

// Mixes up to frames output frames of one voice; returns the output frames done and the
// source frames passed (to fire notifications). Stops at the end of a voice that does not loop.
template <int Bits, int Channels>
uint32_t mix_frames(AudioVoice& v, const VoiceMix& mix, float* out, uint32_t frames, uint64_t& passed, bool& ended) {
    const uint8_t* data = v.data->data();
    const uint32_t n = v.frames;
    const uint64_t end = static_cast<uint64_t>(n) << 32;
    constexpr int kBytes = Bits / 8;
    constexpr int kBlock = kBytes * Channels;
    uint64_t pos = v.position;
    uint64_t start_frame = pos >> 32;
    uint64_t wraps = 0;
    uint32_t i = 0;
    ended = false;
    for (; i < frames; ++i) {
        uint32_t idx = static_cast<uint32_t>(pos >> 32);
        // Linear interpolation: the low 32 bits say how far the cursor stands between this frame
        // and the next.
        float frac = static_cast<float>(pos & 0xffffffffu) * (1.0f / 4294967296.0f);
        uint32_t next = idx + 1;
        // After the last frame a looping voice blends into frame 0, which keeps the seam smooth;
        // otherwise the last frame is held, so nothing is read past the data.
        if (next >= n) next = v.looping ? 0 : idx;
        const uint8_t* a = data + static_cast<size_t>(idx) * kBlock;
        const uint8_t* b = data + static_cast<size_t>(next) * kBlock;
        float l0 = sample_at<Bits>(a), l1 = sample_at<Bits>(b);
        float sl = l0 + (l1 - l0) * frac;
        float sr = sl;
        if constexpr (Channels == 2) {
            float r0 = sample_at<Bits>(a + kBytes), r1 = sample_at<Bits>(b + kBytes);
            sr = r0 + (r1 - r0) * frac;
        }
        // Adds to what earlier voices left here, which is why render() clears the output first.
        out[2 * i] += sl * mix.left;
        out[2 * i + 1] += sr * mix.right;
        pos += mix.step;
        if (pos >= end) {
            if (v.looping) {
                // Division instead of one subtraction, because a single step can be longer than a
                // very short buffer and pass its end more than once.
                wraps += pos / end;
                pos %= end;
            } else {
                ended = true;
                ++i;
                break;
            }
        }
    }
    if (ended) {
        // A finished voice passed only the frames up to its end, and its cursor goes back to 0 for
        // the next play().
        passed = n - start_frame;
        v.position = 0;
    } else {
        // Whole laps count in full: with 100 frames, going from frame 90 to frame 10 gives 1 * 100
        // + 10 - 90 = 20.
        passed = wraps * n + (pos >> 32) - start_frame;
        v.position = pos;
    }
    return i;
}

}  // namespace

void AudioMixer::mix_voice_locked(AudioVoice& v, float* out, uint32_t frames) {
    // Without frames there is nothing to read, and the modulo by v.frames below would divide by
    // zero.
    if (v.frames == 0) {
        v.playing = false;
        return;
    }
    VoiceMix mix = voice_mix_locked(v);
    // Saved now because mix_frames() overwrites v.position.
    uint32_t start_frame = static_cast<uint32_t>(v.position >> 32);
    uint64_t passed = 0;
    bool ended = false;
    // Selects the sample layout once per call, so the inner loop has no format tests: 16-bit
    // stereo gives 2 + 1 = 3.
    int kind = (v.format.bits == 16 ? 2 : 0) + (v.format.channels == 2 ? 1 : 0);
    switch (kind) {
        case 0: mix_frames<8, 1>(v, mix, out, frames, passed, ended); break;
        case 1: mix_frames<8, 2>(v, mix, out, frames, passed, ended); break;
        case 2: mix_frames<16, 1>(v, mix, out, frames, passed, ended); break;
        default: mix_frames<16, 2>(v, mix, out, frames, passed, ended); break;
    }
    // Notifications whose frame the cursor moved onto or past during this call.
    if (!v.notifications.empty() && passed > 0) {
        const uint32_t block = v.format.block();
        for (auto& note : v.notifications) {
            if (note.offset == kNotifyOnStop) continue;
            uint32_t f = note.offset / block;
            // Distance in frames from the old cursor forward to the notification, wrapping at the
            // end. With 100 frames and the cursor at 90, a note on frame 5 is 15 ahead and fires
            // once at least 15 frames have passed. However many laps one call makes, each note is
            // signalled at most once.
            uint64_t ahead = (static_cast<uint64_t>(f) + v.frames - start_frame) % v.frames;
            if (ahead == 0) ahead = v.frames;  // the cursor's own frame fires after a full lap
            if (passed >= v.frames || ahead <= passed) note.event->signal();
        }
    }
    // Stop events come after the position events of the same call.
    if (ended) {
        v.playing = false;
        notify_stop_locked(v);
    }
}

void AudioMixer::render(float* out, uint32_t frames) {
    // The output belongs to the caller, so clearing it needs no lock. With no voice playing, the
    // result is silence.
    std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));  // 0.0f is all zero bits
    std::lock_guard<std::mutex> g(m_);
    for (AudioVoice* v : voices_) {
        if (v->playing) mix_voice_locked(*v, out, frames);
    }
}

// ---------------------------------------------------------------------------------------------
// Sound buffers

SoundBuffer::SoundBuffer(std::shared_ptr<AudioMixer> mixer, std::unique_ptr<AudioVoice> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice)) {}

// Taking the lock waits for a render in progress, so the mixer never touches a freed voice. The
// guard is released before the members go, and mixer_, declared first, is destroyed last, so the
// mutex outlives its use here.
SoundBuffer::~SoundBuffer() {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    mixer_->remove_voice_locked(voice_.get());
}

// These getters take no lock: format, flags and the size of the data are fixed once the buffer is
// created.
const PcmFormat& SoundBuffer::format() const { return voice_->format; }
uint32_t SoundBuffer::size() const { return static_cast<uint32_t>(voice_->data->size()); }
uint32_t SoundBuffer::flags() const { return voice_->flags; }

bool SoundBuffer::shares_data_with(const SoundBuffer& other) const { return voice_->data == other.voice_->data; }

void SoundBuffer::play(bool loop) {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    // The cursor is left alone, so a stopped buffer resumes where it was.
    voice_->playing = true;
    voice_->looping = loop;
}

void SoundBuffer::stop() {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    // A buffer that is already stopped, or has played to its end, does not signal its stop events
    // a second time.
    if (!voice_->playing) return;
    voice_->playing = false;
    AudioMixer::notify_stop_locked(*voice_);
}

uint32_t SoundBuffer::status() const {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    uint32_t s = 0;
    if (voice_->playing) s |= kStatusPlaying;
    if (voice_->playing && voice_->looping) s |= kStatusLooping;
    return s;
}

uint32_t SoundBuffer::play_position() const {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    return static_cast<uint32_t>(voice_->position >> 32) * voice_->format.block();
}

uint32_t SoundBuffer::write_position() const {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    uint64_t f = voice_->position >> 32;
    // Interpolation reads the cursor's frame and the one after it, so writing starts two frames
    // on, wrapping: from frame 99 of 100 to frame 1. A stopped buffer can be written from the
    // cursor itself.
    if (voice_->playing) f = (f + 2) % voice_->frames;
    return static_cast<uint32_t>(f) * voice_->format.block();
}

bool SoundBuffer::set_play_position(uint32_t byte_offset) {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    // With 4-byte frames, offset 10 becomes frame 2, byte 8. The fraction of the old cursor is
    // dropped.
    uint32_t f = byte_offset / voice_->format.block();
    if (f >= voice_->frames) return false;
    voice_->position = static_cast<uint64_t>(f) << 32;
    return true;
}

void SoundBuffer::set_volume(int hundredths_db) {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    voice_->volume = std::clamp(hundredths_db, kVolumeMin, kVolumeMax);
}

int SoundBuffer::volume() const {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    return voice_->volume;
}

void SoundBuffer::set_pan(int pan) {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    voice_->pan = std::clamp(pan, kPanLeft, kPanRight);
}

int SoundBuffer::pan() const {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    return voice_->pan;
}

void SoundBuffer::set_frequency(uint32_t hz) {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    // kFrequencyOriginal is 0 and must bypass the clamp, which would turn it into 100 Hz.
    voice_->frequency = hz == kFrequencyOriginal ? hz : std::clamp(hz, kFrequencyMin, kFrequencyMax);
}

uint32_t SoundBuffer::frequency() const {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    return voice_->frequency == kFrequencyOriginal ? voice_->format.rate : voice_->frequency;
}

bool SoundBuffer::lock(uint32_t offset, uint32_t bytes, BufferLock& out, uint32_t lock_flags) {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    const std::vector<uint8_t>& data = *voice_->data;
    const uint32_t size = static_cast<uint32_t>(data.size());
    // The entire-buffer flag wins when both flags are set.
    if (lock_flags & kLockEntireBuffer) {
        offset = 0;
        bytes = size;
    } else if (lock_flags & kLockFromWriteCursor) {
        uint64_t f = voice_->position >> 32;
        if (voice_->playing) f = (f + 2) % voice_->frames;
        offset = static_cast<uint32_t>(f) * voice_->format.block();
    }
    // Refused before `out` is touched, so a failed lock leaves the caller's structure as it was.
    if (offset >= size || bytes == 0 || bytes > size) return false;
    out.offset = offset;
    out.staging.resize(bytes);
    // Split at the end of the buffer: with size 100, offset 80 and 40 bytes, part1 is the 20 bytes
    // from 80 and part2 the 20 from 0.
    uint32_t first = std::min(bytes, size - offset);
    // The caller gets a copy and the mutex is not held between lock() and unlock(), so the mixer
    // goes on playing the old bytes until unlock() stores the new ones.
    std::memcpy(out.staging.data(), data.data() + offset, first);
    if (bytes > first) std::memcpy(out.staging.data() + first, data.data(), bytes - first);
    out.part1 = out.staging.data();
    out.bytes1 = first;
    out.part2 = bytes > first ? out.staging.data() + first : nullptr;
    out.bytes2 = bytes - first;
    return true;
}

bool SoundBuffer::unlock(BufferLock& lk) {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    std::vector<uint8_t>& data = *voice_->data;
    const uint32_t size = static_cast<uint32_t>(data.size());
    // Keeps both copies below inside the buffer, and the wrapped part clear of the start of part1.
    // A copied BufferLock fails too, since its part1 still points into the staging of the
    // original.
    if (lk.staging.empty() || lk.part1 != lk.staging.data() || lk.offset >= size || lk.bytes1 + lk.bytes2 != lk.staging.size() ||
        lk.bytes1 > size - lk.offset || lk.bytes2 > lk.offset) {
        return false;
    }
    std::memcpy(data.data() + lk.offset, lk.staging.data(), lk.bytes1);
    if (lk.bytes2) std::memcpy(data.data(), lk.staging.data() + lk.bytes1, lk.bytes2);
    // Emptying the lock makes a second unlock() fail instead of storing the bytes again.
    lk = BufferLock{};
    return true;
}

bool SoundBuffer::write(uint32_t offset, const void* bytes, uint32_t count) {
    BufferLock lk;
    if (!lock(offset, count, lk)) return false;
    // Staging is one continuous block, so a single copy fills both parts even when the region
    // wraps. A count of 0 was already refused by lock().
    std::memcpy(lk.staging.data(), bytes, count);
    return unlock(lk);
}

bool SoundBuffer::set_notifications(std::vector<AudioNotification> positions) {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    if (voice_->playing) return false;
    // Everything is checked before anything is replaced, so a refused list leaves the old
    // notifications in place.
    for (const auto& n : positions) {
        if (!n.event) return false;
        if (n.offset != kNotifyOnStop && n.offset >= voice_->data->size()) return false;
    }
    voice_->notifications = std::move(positions);
    return true;
}

namespace {

// Sets a 3D field now or for the next commit.
template <typename F>
void set3d(AudioMixer& mixer, AudioVoice& v, Apply when, F&& change) {
    std::lock_guard<std::mutex> g(mixer.mutex());
    // Without kBuffer3D the call does nothing, which is why the getters of such a buffer keep
    // giving the defaults.
    if (!(v.flags & kBuffer3D)) return;
    // Same scheme as AudioMixer::change_listener(), but for each voice: immediate changes also
    // reach the pending copy, so a later commit does not revert them.
    if (!v.has_pending3d) v.pending3d = v.live3d;
    change(v.pending3d);
    if (when == Apply::Immediate) {
        change(v.live3d);
    } else {
        v.has_pending3d = true;
    }
}

}  // namespace

void SoundBuffer::set_position(Vec3f p, Apply when) { set3d(*mixer_, *voice_, when, [&](Voice3D& s) { s.position = p; }); }
void SoundBuffer::set_velocity(Vec3f v, Apply when) { set3d(*mixer_, *voice_, when, [&](Voice3D& s) { s.velocity = v; }); }
void SoundBuffer::set_min_distance(float d, Apply when) { set3d(*mixer_, *voice_, when, [&](Voice3D& s) { s.min_distance = d; }); }
void SoundBuffer::set_max_distance(float d, Apply when) { set3d(*mixer_, *voice_, when, [&](Voice3D& s) { s.max_distance = d; }); }

// The 3D getters read the live state, so a deferred value does not show until the commit.
Vec3f SoundBuffer::position() const {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    return voice_->live3d.position;
}
Vec3f SoundBuffer::velocity() const {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    return voice_->live3d.velocity;
}
float SoundBuffer::min_distance() const {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    return voice_->live3d.min_distance;
}
float SoundBuffer::max_distance() const {
    std::lock_guard<std::mutex> g(mixer_->mutex());
    return voice_->live3d.max_distance;
}

// ---------------------------------------------------------------------------------------------
// The device

AudioDevice::AudioDevice(std::shared_ptr<AudioMixer> mixer, std::unique_ptr<AudioBackend> backend)
    : mixer_(std::move(mixer)), backend_(std::move(backend)) {}

// The back end goes before the device lets go of the mixer. Buffers that are still alive hold
// their own reference, so the mixer and its mutex last as long as they do.
AudioDevice::~AudioDevice() { backend_.reset(); }

const char* AudioDevice::backend_name() const { return backend_->name(); }
uint32_t AudioDevice::output_rate() const { return mixer_->output_rate(); }

std::unique_ptr<SoundBuffer> AudioDevice::create_buffer(const BufferDesc& desc) {
    if (!desc.format.valid() || desc.bytes < desc.format.block()) return nullptr;
    auto v = std::make_unique<AudioVoice>();
    // Silence is the middle value, which is 0x80 for unsigned 8-bit sound and 0 for signed 16-bit.
    v->data = std::make_shared<std::vector<uint8_t>>(desc.bytes, desc.format.bits == 8 ? 0x80 : 0x00);
    v->format = desc.format;
    v->flags = desc.flags;
    // Rounded down: 10 bytes of 4-byte frames give 2 playable frames, and the last 2 bytes count
    // in size() but are never played. The size check above ensures at least one frame.
    v->frames = desc.bytes / desc.format.block();
    AudioVoice* raw = v.get();
    std::unique_ptr<SoundBuffer> b(new SoundBuffer(mixer_, std::move(v)));
    // The guard is declared after `b`, so if adding the voice throws, the mutex is released before
    // ~SoundBuffer locks it.
    std::lock_guard<std::mutex> g(mixer_->mutex());
    mixer_->add_voice_locked(raw);
    return b;
}

std::unique_ptr<SoundBuffer> AudioDevice::duplicate_buffer(const SoundBuffer& source) {
    auto v = std::make_unique<AudioVoice>();
    {
        // The block ends this lock before the mutex is taken again below; std::mutex cannot be
        // locked twice by one thread.
        std::lock_guard<std::mutex> g(source.mixer_->mutex());
        // Copies the shared pointer, not the bytes, so a write through either buffer is heard in
        // both. Notifications are not carried over.
        v->data = source.voice_->data;
        v->format = source.voice_->format;
        v->flags = source.voice_->flags;
        v->frames = source.voice_->frames;
        v->volume = source.voice_->volume;
        v->pan = source.voice_->pan;
        v->frequency = source.voice_->frequency;
        v->live3d = source.voice_->live3d;
        v->pending3d = source.voice_->pending3d;
        v->has_pending3d = source.voice_->has_pending3d;
    }
    AudioVoice* raw = v.get();
    std::unique_ptr<SoundBuffer> b(new SoundBuffer(mixer_, std::move(v)));
    std::lock_guard<std::mutex> g(mixer_->mutex());
    mixer_->add_voice_locked(raw);
    return b;
}

size_t AudioDevice::buffer_count() const { return mixer_->voice_count(); }

namespace {

template <typename F>
void change_listener(AudioMixer& mixer, Apply when, F&& change) {
    mixer.change_listener(change, when);
}

}  // namespace

void AudioDevice::set_listener_position(Vec3f p, Apply when) { change_listener(*mixer_, when, [&](ListenerState& s) { s.position = p; }); }
void AudioDevice::set_listener_velocity(Vec3f v, Apply when) { change_listener(*mixer_, when, [&](ListenerState& s) { s.velocity = v; }); }
void AudioDevice::set_listener_orientation(Vec3f front, Vec3f top, Apply when) {
    change_listener(*mixer_, when, [&](ListenerState& s) {
        s.front = front;
        s.top = top;
    });
}
void AudioDevice::set_rolloff_factor(float f, Apply when) {
    change_listener(*mixer_, when, [&](ListenerState& s) { s.rolloff = std::clamp(f, 0.0f, 10.0f); });
}
void AudioDevice::set_doppler_factor(float f, Apply when) {
    change_listener(*mixer_, when, [&](ListenerState& s) { s.doppler = std::clamp(f, 0.0f, 10.0f); });
}
void AudioDevice::set_distance_factor(float f, Apply when) {
    // The floor keeps the factor above zero, since the speed of sound is divided by it.
    change_listener(*mixer_, when, [&](ListenerState& s) { s.distance_factor = std::max(f, 1e-6f); });
}
ListenerState AudioDevice::listener() const { return mixer_->listener(); }
void AudioDevice::commit_deferred() { mixer_->commit_deferred(); }

bool AudioDevice::render(float* out, uint32_t frames) { return backend_->render(out, frames); }

}  // namespace plat
