/*
 * Plays the game's sounds through one process-wide output and keeps MP3 streams fed while they
 * run. The first sndDevice opens the output, CreateBuffer reads a WAV whole or prepares a ring for
 * an MP3, and Attach reads back the new sound's flags and places the ring's notifications. From
 * then on ServiceStreams has to be called regularly: it picks a stream whose event fired, lets
 * UpdateStream decode into the played part of its ring, and commits the 3D settings that the
 * setters only queue. The state lives in g_dev, so all sndDevice objects share one output,
 * listener and stream table.
 */
#include "sound/sndFXMgr.h"

#include "platform/fs.h"
#include "sound/sndMP3Context.h"
#include "sound/sound_host.h"
#include "sound/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Class-wide state of the sound device.
struct DeviceState {
    int refs = 0;                                // sndDevice objects alive
    std::unique_ptr<plat::AudioDevice> output;   // null when there is no device
    bool listener = false;                       // 3D sound is on
    // Set by the device that opens the output; devices made while it is open do not change it.
    int mode3d = 0;
    int steps[12] = {};                          // volume step table, hundredths of a dB
    sndOutput kind = sndOutput::Sdl;
    std::string open_error;
    // The streamed buffers and their notification events; entries 0..stream_count-1 are used.
    sndBuffer* streams[kSndMaxStreams] = {};
    // Entry i belongs to streams[i] and shares the event held by that buffer's context, so both
    // arrays must be changed together.
    std::shared_ptr<plat::AudioEvent> stream_events[kSndMaxStreams];
    int stream_count = 0;
};

DeviceState g_dev;

// The primary format: 22050 frames per second, stereo.
constexpr uint32_t kOutputRate = 22050;

}  // namespace

// ---------------------------------------------------------------------------------------------
// sndBuffer

sndBuffer::sndBuffer() = default;

// The table holds plain pointers to streamed buffers, so a buffer has to take itself out before it
// goes. A streamed buffer that was refused or whose file failed to open was never entered, and the
// loop then finds nothing.
sndBuffer::~sndBuffer() {
    if (sound_) sound_->stop();
    if (!streamed_) return;
    // Leave the stream table: the last entry moves into the freed one.
    for (int i = 0; i < g_dev.stream_count; ++i) {
        if (g_dev.streams[i] != this) continue;
        // With three entries and entry 0 leaving, last is 2: entry 2 moves to 0 and the count
        // becomes 2. When the leaving entry is itself the last, the two clearing lines below still
        // empty it.
        const int last = --g_dev.stream_count;
        g_dev.streams[i] = g_dev.streams[last];
        g_dev.stream_events[i] = std::move(g_dev.stream_events[last]);
        g_dev.streams[last] = nullptr;
        g_dev.stream_events[last].reset();
        break;
    }
}

int sndBuffer::AddRef() { return ++use_count_; }
int sndBuffer::Release() { return --use_count_; }

int sndBuffer::Play(int loop) {
    if (!sound_) return kSndNoSound;
    // A stream must loop whatever the caller asks, because its ring holds only a few seconds and
    // is played round and round; UpdateStream stops it at the end of the track.
    sound_->play(streamed_ || loop != 0);
    return kSndOk;
}

int sndBuffer::Stop() {
    if (!sound_) return kSndNoSound;
    sound_->stop();
    return kSndOk;
}

int sndBuffer::SetPlayPosition(uint32_t byte_offset) {
    if (!sound_) return kSndNoSound;
    return sound_->set_play_position(byte_offset) ? kSndOk : kSndInvalidParam;
}

uint32_t sndBuffer::GetPlayPosition() { return sound_ ? sound_->play_position() : 0; }

uint32_t sndBuffer::GetStatus() { return sound_ && sound_->is_playing() ? kSndStatusPlaying : 0; }

// Turns the linear volume into hundredths of a dB and adds the attenuation of the player's
// setting. The setting is read on each call, so a changed setting reaches a sound only when its
// volume is set again.
int sndBuffer::SetVolume(float volume) {
    if (!sound_) return kSndNoSound;
    int setting = streamed_ ? sound_setting_music_volume() : sound_setting_effects_volume();
    // The settings come from a file the player can edit: keep the table index in range.
    setting = std::clamp(setting, 0, 10);
    // Volume 1 gives 0 and volume 0.5 gives -5000.
    auto a = static_cast<int>(volume * 10000.0f - 10000.0f);
    // Setting 5 reads steps[6] = -221, which times 3.3 is -729.3; with volume 0.5 the sum -5729.3
    // is cut to -5729. Setting 0 reads steps[1] and takes off 3300, while settings 9 and 10 read
    // entries that are 0 and take off nothing.
    auto b = static_cast<int>(a + g_dev.steps[setting + 1] * 3.3);
    sound_->set_volume(std::clamp(b, plat::kVolumeMin, plat::kVolumeMax));
    return kSndOk;
}

float sndBuffer::GetVolume() {
    if (!sound_) return 0.0f;
    return (sound_->volume() + 10000) / 10000.0f;
}

int sndBuffer::SetPan(float pan) {
    if (!sound_) return kSndNoSound;
    if (has_3d_) return kSndControlUnavailable;
    auto p = static_cast<int>(pan * 10000.0f);
    // The range is tested after scaling to an integer, and a value outside it is refused rather
    // than clamped, leaving the old pan in place.
    if (p < plat::kPanLeft || p > plat::kPanRight) return kSndInvalidParam;
    sound_->set_pan(p);
    return kSndOk;
}

float sndBuffer::GetPan() {
    if (!sound_) return 0.0f;
    return sound_->pan() / 10000.0f;
}

int sndBuffer::SetMinDistance(float d) {
    if (!sound_ || !has_3d_) return 1;
    sound_->set_min_distance(d, plat::Apply::Deferred);
    return 0;
}

int sndBuffer::SetMaxDistance(float d) {
    if (!sound_ || !has_3d_) return 1;
    sound_->set_max_distance(d, plat::Apply::Deferred);
    return 0;
}

int sndBuffer::SetPosition(const plat::Vec3f& p) {
    if (!sound_ || !has_3d_) return 1;
    sound_->set_position(p, plat::Apply::Deferred);
    return 0;
}

int sndBuffer::SetVelocity(const plat::Vec3f& v) {
    if (!sound_ || !has_3d_) return 1;
    sound_->set_velocity(v, plat::Apply::Deferred);
    return 0;
}

int sndBuffer::GetPosition(plat::Vec3f& out) {
    if (!sound_ || !has_3d_) return 1;
    out = sound_->position();
    return 0;
}

int sndBuffer::GetVelocity(plat::Vec3f& out) {
    if (!sound_ || !has_3d_) return 1;
    out = sound_->velocity();
    return 0;
}

float sndBuffer::GetMinDistance() { return sound_ && has_3d_ ? sound_->min_distance() : 1.0f; }
float sndBuffer::GetMaxDistance() { return sound_ && has_3d_ ? sound_->max_distance() : 0.0f; }

bool sndBuffer::IsNamed(const char* name) const { return name && plat::fs_name_equal(name_, name); }

bool sndBuffer::Is3D() const { return sound_ && has_3d_; }

// Must run after sound_ is set or replaced, since has_3d_ and the caps are taken from the sound
// itself and not from the flags asked for. Without a sound it leaves cleared caps and still
// returns 0.
int sndBuffer::Attach() {
    caps_ = sndBufferCaps{};
    has_3d_ = false;
    if (!sound_) return 0;
    caps_.flags = sound_->flags();
    caps_.bytes = sound_->size();
    has_3d_ = (caps_.flags & plat::kBuffer3D) != 0;
    if (!streamed_ || !ctx_ || !ctx_->event) return 0;
    // A notification at the end of every step of the ring.
    const uint32_t step = ctx_->StepBytes();
    std::vector<plat::AudioNotification> positions;
    // With a step of 8268 bytes the positions are 8267, 16535 and so on up to 264575, the last
    // byte of the ring; without the -1 the last one would lie outside it. All 32 share one event,
    // so UpdateStream works out from the cursor how much has played.
    for (uint32_t i = 0; i < kStreamSteps; ++i) positions.push_back({(i + 1) * step - 1, ctx_->event});
    return sound_->set_notifications(std::move(positions)) ? 0 : 1;
}

int sndBuffer::UpdateStream() {
    if (!sound_ || !streamed_ || !ctx_) return kSndNoSound;
    if (!(GetStatus() & kSndStatusPlaying)) return kSndOk;
    sndMP3Context& c = *ctx_;
    const uint32_t size = sound_->size();
    const uint32_t step = c.StepBytes();
    if (size == 0 || step == 0) return kSndOk;
    const uint32_t cursor = sound_->play_position();
    // When the cursor has wrapped, the unsigned difference wraps too and adding the ring size
    // corrects it: in a ring of 1000, going from 900 to 100 gives -800 + 1000 = 200. This counts
    // correctly only if the cursor moves less than one full ring between two calls.
    c.bytes_played += cursor - c.last_cursor;
    if (cursor < c.last_cursor) c.bytes_played += size;
    c.last_cursor = cursor;
    // The bytes behind the play cursor played since the last refill.
    int64_t free = static_cast<int64_t>(cursor) - c.write_position;
    if (free < 0) free += size;
    if (c.end_of_data) {
        // Waits one whole ring beyond the decoded length, so that the last decoded bytes are heard
        // before the stop. A negative length estimate counts as 0, as the cast would otherwise
        // turn it into a huge number.
        if (c.bytes_played >= static_cast<uint64_t>(std::max(c.DecodedLength(), 0)) + size) {
            sound_->stop();
            c.bytes_played = 0;
            c.last_cursor = 0;
            c.Rewind();
            return kSndOk;
        }
    }
    // A cursor still short of the write position looks like almost a full ring of free space: with
    // a ring of 264576, writing at 16536 and the cursor at 16000, free is -536 + 264576 = 264040.
    // Refilling then would overwrite sound not yet played.
    if (free > size / 2) return kSndOk;  // wait until the cursor passes the write position again
    // Only whole steps are written: with a step of 8268, 20000 free bytes become 16536 and the
    // rest waits for a later call.
    free -= free % step;
    if (free == 0) return kSndOk;
    plat::BufferLock lk;
    // The region may run past the end of the ring; the lock then splits it, with part2 continuing
    // at the ring's start.
    if (!sound_->lock(c.write_position, static_cast<uint32_t>(free), lk)) return kSndInvalidParam;
    if (c.end_of_data) {
        // The sound has all been written: what the cursor has played is cleared, so that the
        // ring never plays older sound again while it runs on to the end of the track.
        std::memset(lk.part1, 0, lk.bytes1);
        if (lk.part2) std::memset(lk.part2, 0, lk.bytes2);
    } else {
        const int32_t got1 = c.Decode(lk.part1, static_cast<int32_t>(lk.bytes1));
        int32_t got2 = 0;
        // The second part is decoded only when the first was filled completely, otherwise a gap
        // would sit in the middle of the sound.
        if (lk.part2 && got1 == static_cast<int32_t>(lk.bytes1)) got2 = c.Decode(lk.part2, static_cast<int32_t>(lk.bytes2));
        // The final decode may stop short of the locked region, so the remainder is silenced here;
        // later refills take the branch above.
        if (c.DecoderAtEnd()) {
            c.end_of_data = true;
            std::memset(lk.part1 + got1, 0, lk.bytes1 - static_cast<uint32_t>(got1));
            if (lk.part2) std::memset(lk.part2 + got2, 0, lk.bytes2 - static_cast<uint32_t>(got2));
        }
    }
    if (!sound_->unlock(lk)) return kSndInvalidParam;
    // Moves on only after a successful unlock, and wraps at the ring's end. The position stays a
    // multiple of the step because free is one.
    c.write_position = static_cast<uint32_t>((c.write_position + static_cast<uint64_t>(free)) % size);
    return kSndOk;
}

// ---------------------------------------------------------------------------------------------
// sndDevice

sndDevice::sndDevice(int mode3d) {
    ++g_dev.refs;
    if (g_dev.output) return;
    g_dev.mode3d = mode3d;
    g_dev.open_error.clear();
    plat::AudioOptions options;
    options.rate = kOutputRate;
    options.period_frames = 1024;
    if (g_dev.kind == sndOutput::Memory) {
        g_dev.output = plat::audio_open_memory(options);
    } else {
        g_dev.output = plat::audio_open_sdl(options, &g_dev.open_error);
    }
    if (!g_dev.output) {
        std::fprintf(stderr, "sound: no sound device (%s); the game runs without sound\n", g_dev.open_error.c_str());
        return;
    }
    g_dev.listener = mode3d > 0;
    for (int i = 0; i < 12; ++i) g_dev.steps[i] = 0;
    // Entry i is 1000 * log10(i / 10): entry 1 is -1000, entry 5 is -301 and entry 10 is 0. Entry
    // 0 stays 0 because log10(0) is minus infinity, and entry 11 stays 0 for the highest setting
    // in SetVolume.
    for (int i = 1; i <= 10; ++i) g_dev.steps[i] = static_cast<int>(1000.0 * std::log10(i / 10.0));
}

sndDevice::~sndDevice() {
    if (--g_dev.refs > 0) return;
    // Cleared together with the output, because the listener methods test only this flag before
    // they use the device.
    g_dev.listener = false;
    g_dev.output.reset();
}

// A null result means there is no device; other failures give a buffer without sound whose
// LoadError tells why, so callers can keep using it and get kSndNoSound from its methods.
std::unique_ptr<sndBuffer> sndDevice::CreateBuffer(const char* name, int flags) {
    if (!g_dev.output) return nullptr;
    if (g_dev.mode3d == 0) flags &= ~kSnd3D;
    auto b = std::make_unique<sndBuffer>();
    b->streamed_ = (flags & kSndStreamed) != 0;
    if (!b->streamed_) {
        // Names longer than 31 characters are cut to fit, and IsNamed compares against the cut
        // form.
        std::snprintf(b->name_, sizeof b->name_, "%s", name ? name : "");
    } else {
        b->ctx_ = std::make_unique<sndMP3Context>();
        if (g_dev.stream_count >= kSndMaxStreams) {
            b->load_error_ = std::string(name ? name : "") + ": too many streamed buffers at once";
            return b;
        }
        if (b->ctx_->Open(name) != 0) {
            b->load_error_ = std::string(name ? name : "") + ": " + b->ctx_->Error();
            return b;
        }
        // The event has to be made after Open, since Open begins with Close, which drops it, and
        // before Attach, which hands it to the notifications.
        b->ctx_->event = std::make_shared<plat::AudioEvent>();
        g_dev.streams[g_dev.stream_count] = b.get();
        g_dev.stream_events[g_dev.stream_count] = b->ctx_->event;
        ++g_dev.stream_count;
    }
    LoadWave(*b, name, flags, b->ctx_.get());
    b->Attach();
    return b;
}

std::unique_ptr<sndBuffer> sndDevice::DuplicateBuffer(const sndBuffer& source) {
    if (!g_dev.output || source.streamed_ || !source.sound_) return nullptr;
    auto b = std::make_unique<sndBuffer>();
    std::memcpy(b->name_, source.name_, sizeof b->name_);
    // The copy gets its own Attach below, because its 3D control and caps are not copied from the
    // source buffer.
    b->sound_ = g_dev.output->duplicate_buffer(*source.sound_);
    b->Attach();
    return b;
}

// The new sound is stored in the buffer only after every step has succeeded, so a failed load
// leaves an earlier sound in place and just records the reason.
int sndDevice::LoadWave(sndBuffer& buffer, const char* name, int flags, sndMP3Context* ctx) {
    auto fail = [&](const std::string& why) {
        buffer.load_error_ = why;
        std::fprintf(stderr, "sound: %s\n", why.c_str());
        return 1;
    };
    if (!g_dev.output) return fail("no sound device");
    if (buffer.streamed_ || ctx) {
        // A ring of 32 notification steps, filled by UpdateStream while it plays.
        if (!ctx || ctx->Channels() == 0) return fail(std::string(name ? name : "") + ": the MP3 file is not open");
        plat::BufferDesc desc;
        desc.format = ctx->Format();
        desc.bytes = ctx->BufferBytes();
        if (flags & kSnd3D) desc.flags |= plat::kBuffer3D | plat::kBufferMute3DAtMax;
        auto sound = g_dev.output->create_buffer(desc);
        if (!sound) return fail(std::string(name ? name : "") + ": the sound device refused the buffer");
        buffer.sound_ = std::move(sound);
        buffer.load_error_.clear();
        return 0;
    }
    std::vector<uint8_t> file;
    std::string error;
    if (!sound_library_read(name ? name : "", file, &error)) return fail(error);
    WavImage wav;
    // A null name cannot get this far: it was passed to sound_library_read as an empty name, which
    // is refused. That is why name is used without a test from here on.
    if (!wav_parse(file.data(), file.size(), wav, &error)) return fail(std::string(name) + ": " + error);
    plat::BufferDesc desc;
    desc.format = wav.format;
    desc.bytes = wav.data_size;
    desc.flags = plat::kBufferStatic;
    if (flags & kSnd3D) desc.flags |= plat::kBuffer3D | plat::kBufferMute3DAtMax;
    auto sound = g_dev.output->create_buffer(desc);
    if (!sound) return fail(std::string(name) + ": the sound device refused the buffer");
    plat::BufferLock lk;
    if (!sound->lock(0, 0, lk, plat::kLockEntireBuffer)) return fail(std::string(name) + ": cannot fill the buffer");
    std::memcpy(lk.part1, file.data() + wav.data_offset, lk.bytes1);
    if (!sound->unlock(lk)) return fail(std::string(name) + ": cannot fill the buffer");
    buffer.sound_ = std::move(sound);
    buffer.load_error_.clear();
    return 0;
}

int sndDevice::ServiceStreams() {
    if (!g_dev.output) return 1;
    if (g_dev.stream_count > 0) {
        // One refill per call: the lowest-numbered buffer whose notification has fired.
        std::vector<plat::AudioEvent*> events;
        for (int i = 0; i < g_dev.stream_count; ++i) events.push_back(g_dev.stream_events[i].get());
        int fired = plat::audio_poll_events(events);
        // The events were gathered in table order, so the index returned is also the stream's
        // index; a negative one means that none has fired.
        if (fired >= 0) g_dev.streams[fired]->UpdateStream();
    }
    // Runs even when there are no streams, since the deferred 3D setters of buffers and listener
    // rely on it.
    g_dev.output->commit_deferred();
    return g_dev.listener ? 0 : 1;
}

// The listener flag is set only while the output is open, so this one test also covers a missing
// device, here and in the listener methods below.
int sndDevice::GetListenerPosition(plat::Vec3f& out) {
    if (!g_dev.listener) return 1;
    out = g_dev.output->listener().position;
    return 0;
}

int sndDevice::SetListenerPosition(const plat::Vec3f& p) {
    if (!g_dev.listener) return 1;
    g_dev.output->set_listener_position(p, plat::Apply::Deferred);
    return 0;
}

int sndDevice::GetListenerOrientation(plat::Vec3f& front, plat::Vec3f& top) {
    if (!g_dev.listener) return 1;
    auto l = g_dev.output->listener();
    front = l.front;
    top = l.top;
    return 0;
}

int sndDevice::SetListenerOrientation(const plat::Vec3f& front, const plat::Vec3f& top) {
    if (!g_dev.listener) return 1;
    g_dev.output->set_listener_orientation(front, top, plat::Apply::Deferred);
    return 0;
}

int sndDevice::SetRolloffFactor(float f) {
    if (!g_dev.listener) return 1;
    g_dev.output->set_rolloff_factor(f, plat::Apply::Deferred);
    return 0;
}

int sndDevice::SetDopplerFactor(float f) {
    if (!g_dev.listener) return 1;
    g_dev.output->set_doppler_factor(f, plat::Apply::Deferred);
    return 0;
}

void sndDevice::UseOutput(sndOutput output) { g_dev.kind = output; }
plat::AudioDevice* sndDevice::Output() { return g_dev.output.get(); }
const std::string& sndDevice::OpenError() { return g_dev.open_error; }
int sndDevice::Mode3D() { return g_dev.mode3d; }
int sndDevice::StreamCount() { return g_dev.stream_count; }
// An index is no lasting handle: when a stream is destroyed, the last entry takes over its place.
sndBuffer* sndDevice::Stream(int i) { return i >= 0 && i < g_dev.stream_count ? g_dev.streams[i] : nullptr; }
int sndDevice::VolumeStep(int i) { return i >= 0 && i < 12 ? g_dev.steps[i] : 0; }
