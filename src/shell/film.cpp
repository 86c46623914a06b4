/*
 * Plays an AVI film from one polling loop, streaming its sound through a ring of equal buffers
 * while its frames are drawn centred on the render target. avi_play starts the sound with
 * film_sound_play, then in each pass picks a frame by elapsed time and calls film_sound_service,
 * which refills the buffers the device reports finished. The sound functions share the single
 * FilmSoundState, which holds a plain pointer to the reader, so film_sound_stop has to run before
 * the reader is destroyed. The device is a MixerWaveOut unless a factory has been set.
 */
#include "shell/film.h"

#include <algorithm>
#include <vector>

#include "core/data_error.h"
#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"
#include "platform/clock.h"
#include "platform/file_open.h"
#include "sound/sndFXMgr.h"

namespace d3d = plat::d3d;

namespace {

// The ring as slots of one looping mixer buffer; a notification at the end of each slot
// reports it finished. A finished slot is silenced so that an empty ring plays quiet.
class MixerWaveOut final : public FilmWaveOut {
public:
    explicit MixerWaveOut(plat::AudioDevice* device) : device_(device) {}

    bool open(const plat::PcmFormat& format) override {
        if (!device_ || !format.valid()) return false;
        format_ = format;
        return true;
    }
    bool prepare(int index) override {
        // Slots can be added only until the mixer buffer exists, since its size is fixed from
        // prepared_. Only the highest index is kept, so callers prepare 0, 1, 2 and so on in
        // order.
        if (index < 0 || index >= kFilmSoundBuffers || buffer_) return false;
        prepared_ = index + 1;
        return true;
    }
    bool write(int index, const uint8_t* bytes, uint32_t count) override {
        if (!ensure() || index < 0 || index >= prepared_ || count > kFilmSoundBufferBytes) return false;
        // The whole slot is rewritten, padded with silence, so a short last piece is not followed
        // by the tail of what the slot held a lap earlier.
        std::vector<uint8_t> slot(kFilmSoundBufferBytes, silence());
        std::copy(bytes, bytes + count, slot.begin());
        if (!buffer_->write(static_cast<uint32_t>(index) * kFilmSoundBufferBytes, slot.data(), kFilmSoundBufferBytes))
            return false;
        pending_[index] = true;
        return true;
    }
    int take_done() override {
        int done = 0;
        for (int k = 0; k < prepared_ && buffer_; ++k) {
            // The buffer loops and keeps passing the marks of empty slots too; pending_ makes a
            // slot count once per write and not once per lap.
            if (!events_[k]->wait(0) || !pending_[k]) continue;
            pending_[k] = false;
            const std::vector<uint8_t> quiet(kFilmSoundBufferBytes, silence());
            buffer_->write(static_cast<uint32_t>(k) * kFilmSoundBufferBytes, quiet.data(), kFilmSoundBufferBytes);
            ++done;
        }
        return done;
    }
    void pause() override {
        if (buffer_) buffer_->stop();
    }
    void restart() override {
        if (ensure()) buffer_->play(true);
    }
    void reset() override {
        if (!buffer_) return;
        buffer_->stop();
        buffer_->set_play_position(0);
        std::fill(std::begin(pending_), std::end(pending_), false);
    }
    void close() override {
        buffer_.reset();
        events_.clear();
        prepared_ = 0;
    }

private:
    // 8-bit PCM is unsigned with its midpoint at 0x80; wider samples are signed and rest at 0.
    uint8_t silence() const { return format_.bits == 8 ? 0x80 : 0; }
    // Creates the mixer buffer at the first write or restart, when all slots have been prepared
    // and the total size is known. Until then pause, reset and take_done have nothing to act on.
    bool ensure() {
        if (buffer_) return true;
        if (prepared_ == 0) return false;
        plat::BufferDesc desc;
        desc.format = format_;
        desc.bytes = static_cast<uint32_t>(prepared_) * kFilmSoundBufferBytes;
        buffer_ = device_->create_buffer(desc);
        if (!buffer_) return false;
        std::vector<plat::AudioNotification> marks;
        for (int k = 0; k < prepared_; ++k) {
            events_.push_back(std::make_shared<plat::AudioEvent>());
            // The mark of slot k is the start of the next one; the modulo brings the last back to
            // 0. With four slots the marks lie at 1, 2, 3 and 0 slot lengths.
            marks.push_back({(static_cast<uint32_t>(k + 1) * kFilmSoundBufferBytes) % desc.bytes, events_.back()});
        }
        const std::vector<uint8_t> quiet(desc.bytes, silence());
        buffer_->write(0, quiet.data(), desc.bytes);
        if (!buffer_->set_notifications(std::move(marks))) {
            // Both are cleared so that a later call starts over and events_ stays matched to the
            // slot numbers.
            buffer_.reset();
            events_.clear();
            return false;
        }
        return true;
    }

    plat::AudioDevice* device_;
    plat::PcmFormat format_;
    int prepared_ = 0;
    std::unique_ptr<plat::SoundBuffer> buffer_;
    std::vector<std::shared_ptr<plat::AudioEvent>> events_;
    bool pending_[kFilmSoundBuffers] = {};
};

// A function-local static is built on first use, so a factory can be set even during static
// initialisation elsewhere.
std::function<std::unique_ptr<FilmWaveOut>()>& device_factory() {
    static std::function<std::unique_ptr<FilmWaveOut>()> factory;
    return factory;
}

std::unique_ptr<FilmWaveOut> make_device() {
    if (device_factory()) return device_factory()();
    return film_wave_out_mixer(sndDevice::Output());
}

// Closes the device and frees its buffers.
void film_sound_close() {
    FilmSoundState& s = film_sound_state();
    if (!s.device) return;
    s.device->close();
    s.device.reset();
    s.buffer_count = 0;
}

// Opens a device for the stream's format and prepares its ring. The shared state is written only
// after every step has succeeded, so a refusal leaves it unchanged; an already open device is kept
// as it is.
bool film_sound_open(plat::AviReader* stream) {
    FilmSoundState& s = film_sound_state();
    if (s.device) return true;
    if (!stream) return false;
    const plat::AviInfo& info = plat::avi_info(*stream);
    if (!info.has_audio) return false;
    const uint32_t size = info.audio.block_align;
    // film_sound_fill divides the buffer size by this value: zero cannot be divided by, and a
    // block larger than a buffer would give zero samples per pass and no progress.
    if (size == 0 || size > kFilmSoundBufferBytes) return false;
    plat::PcmFormat format;
    format.channels = info.audio.channels;
    format.rate = info.audio.samples_per_second;
    format.bits = info.audio.bits;
    std::unique_ptr<FilmWaveOut> device = make_device();
    if (!device) return false;
    // A device busy with another sound may refuse once.
    if (!device->open(format) && !device->open(format)) return false;
    int count = 0;
    while (count < kFilmSoundBuffers && device->prepare(count)) ++count;
    // Fewer buffers than asked for are accepted, but two are the least that let one play while the
    // other is refilled.
    if (count < 2) {
        device->close();
        return false;
    }
    s.device = std::move(device);
    s.stream = stream;
    s.sample_size = static_cast<int32_t>(size);
    s.buffer_count = count;
    s.buffers_queued = 0;
    s.next_buffer = 0;
    s.playing = 0;
    return true;
}

}  // namespace

std::unique_ptr<FilmWaveOut> film_wave_out_mixer(plat::AudioDevice* device) {
    return std::make_unique<MixerWaveOut>(device);
}

FilmSoundState& film_sound_state() {
    static FilmSoundState state;
    return state;
}

void film_sound_set_device_factory(std::function<std::unique_ptr<FilmWaveOut>()> factory) {
    device_factory() = std::move(factory);
}

// Plays samples from first up to, not including, end; negative values mean the start and the end
// of the stream. With 1000 samples, (-1, -1) plays 0 to 1000 and (200, 5000) plays 200 to 1000. An
// empty range returns 0.
int film_sound_play(plat::AviReader* stream, int32_t first, int32_t end) {
    if (!stream || !plat::avi_info(*stream).has_audio) return 0;
    const int64_t length = plat::avi_info(*stream).audio.sample_count;
    const int64_t from = first < 0 ? 0 : first;
    const int64_t to = std::min<int64_t>(end < 0 ? length : end, length);
    if (from >= to) return 0;
    FilmSoundState& s = film_sound_state();
    // While a sound is playing only its end moves; first is checked against the range but the play
    // position stays.
    if (s.playing) {
        s.end_sample = static_cast<int32_t>(to);
        film_sound_fill();
        return 1;
    }
    if (!film_sound_open(stream)) return 0;
    // Held until the ring has been filled, so that playback starts with every available buffer
    // queued.
    s.device->pause();
    s.first_sample = s.current_sample = static_cast<int32_t>(from);
    s.end_sample = static_cast<int32_t>(to);
    s.playing = 1;
    film_sound_fill();
    // film_sound_fill may have closed the device: if the very first read fails nothing is queued,
    // and it calls film_sound_stop.
    if (s.device) s.device->restart();
    return 1;
}

// Tops up the ring until all buffers are queued or the range is used up; false means a read or
// write failed. It may end in film_sound_stop, so callers must look at s.device again afterwards.
bool film_sound_fill() {
    FilmSoundState& s = film_sound_state();
    if (!s.playing || !s.device) return true;
    bool ok = true;
    std::vector<uint8_t> bytes;
    while (s.buffers_queued < s.buffer_count) {
        if (s.current_sample >= s.end_sample) {
            if (!s.loop) break;
            s.current_sample = s.first_sample;
        }
        const int32_t samples =
            std::min<int32_t>(s.end_sample - s.current_sample, static_cast<int32_t>(kFilmSoundBufferBytes) / s.sample_size);
        const plat::AviResult read = plat::avi_read_audio(*s.stream, static_cast<uint32_t>(s.current_sample),
                                                          static_cast<uint32_t>(samples), bytes);
        if (!read.ok() || bytes.size() != static_cast<size_t>(samples) * static_cast<size_t>(s.sample_size) ||
            !s.device->write(s.next_buffer, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
            // The sound ends early: what is queued plays out, nothing more is read.
            s.end_sample = s.current_sample;
            // With loop still set, the next call would rewind to first_sample and start reading
            // again.
            s.loop = 0;
            ok = false;
            break;
        }
        ++s.buffers_queued;
        s.current_sample += samples;
        // Buffers are filled in strict rotation, matching the order in which the device plays
        // them: with four, 0, 1, 2, 3, 0.
        s.next_buffer = (s.next_buffer + 1) % s.buffer_count;
    }
    // Having read everything is not enough: the last queued buffers must be reported finished
    // first, or the end of the sound would be cut off.
    if (s.buffers_queued == 0 && s.current_sample >= s.end_sample) film_sound_stop();
    return ok;
}

void film_sound_done() {
    FilmSoundState& s = film_sound_state();
    if (s.buffers_queued > 0) --s.buffers_queued;
    film_sound_fill();
}

void film_sound_service() {
    FilmSoundState& s = film_sound_state();
    if (!s.device) return;
    // take_done is asked once and its count worked off; the device is tested each time because
    // film_sound_done can close it on the last buffer.
    for (int n = s.device->take_done(); n > 0 && s.device; --n) film_sound_done();
}

// Cuts the sound off at once, dropping what is queued. Without an open device it just clears the
// state, so calling it after the sound has ended by itself does no harm.
void film_sound_stop() {
    FilmSoundState& s = film_sound_state();
    if (s.device) s.device->reset();
    s.playing = 0;
    s.buffers_queued = 0;
    film_sound_close();
    s.stream = nullptr;
}

FilmHost& film_host() {
    static FilmHost host;
    return host;
}

namespace {

void gfx_log(const char* text) {
    if (film_host().gfx_log)
        film_host().gfx_log(text);
    else
        GfxLog.Write(text);
}

// Copies a BGRA frame into a 32- or 16-bit (5-6-5) texture surface.
bool upload_frame(d3d::Surface* surface, const std::vector<uint8_t>& bgra, int w, int h) {
    d3d::SurfaceDesc desc;
    surface->GetDesc(desc);
    d3d::LockedRect lr;
    if (d3d::failed(surface->Lock(nullptr, lr, d3d::kLockWait | d3d::kLockWriteOnly))) return false;
    // Rounded up to whole bytes, so 15 and 16 bits both give 2. Any other depth than 2 or 4 bytes
    // copies nothing and returns false, after the surface is unlocked.
    const int bpp = static_cast<int>((desc.pixel_format.bit_count + 7) / 8);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bgra.data() + static_cast<size_t>(y) * w * 4;
        // Source rows are packed at w * 4 bytes, while surface rows are pitch bytes apart and may
        // carry padding, so the frame cannot be copied in one block.
        uint8_t* row = static_cast<uint8_t*>(lr.bits) + static_cast<ptrdiff_t>(y) * lr.pitch;
        if (bpp == 4) {
            std::copy(src, src + static_cast<size_t>(w) * 4, row);
        } else if (bpp == 2) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = src + x * 4;
                // Keeps the top 5, 6 and 5 bits of red, green and blue: B 255, G 128, R 64 gives 8
                // << 11 | 32 << 5 | 31 = 0x441f, stored as 1f 44.
                const uint16_t c = static_cast<uint16_t>(((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3));
                row[x * 2] = static_cast<uint8_t>(c);
                row[x * 2 + 1] = static_cast<uint8_t>(c >> 8);
            }
        }
    }
    surface->Unlock();
    return bpp == 4 || bpp == 2;
}

}  // namespace

// Returns 0 once the film has run or been stopped by a key, 1 when it cannot be opened and 3 when
// it has no sound stream. It blocks until then.
int avi_play(const char* name) {
    FilmHost& host = film_host();
    const std::string path = host.game_dir + "\\gfx\\avi\\" + (name ? name : "") + ".avi";
    plat::AviResult result;
    plat::AviReaderPtr film = plat::avi_open_file(path, &result);
    if (!film) {
        gfx_log(("Can't open AVI file " + result.message).c_str());
        // A damaged film (or anything but a plain file in its place) is named with its reason on
        // standard error and in the game log; one simply missing is skipped as before.
        const std::string head = path + ": ";
        // The report takes the path separately, so a message that already begins with it is
        // shortened to the bare reason.
        const std::string why = result.message.rfind(head, 0) == 0 ? result.message.substr(head.size()) : result.message;
        if (result.error != plat::AviError::OpenFailed || why != plat::kNoSuchFile) file_refusal_report(path, why);
        return 1;
    }
    const plat::AviInfo& info = plat::avi_info(*film);
    if (!info.has_audio) {
        gfx_log(("Can't get audio stream of " + path).c_str());
        file_refusal_report(path, "it has no sound stream");
        return 3;
    }
    auto now = [&] { return host.now_ms ? host.now_ms() : plat::clock_ms(); };
    const int64_t start = now();
    // The result is not needed: if no sound device opens, the film runs on silently, since its
    // pace comes from the clock.
    film_sound_play(film.get(), -1, -1);

    GfxD3D* r = host.renderer;
    const int w = info.video.width, h = info.video.height;
    // Stays -1 without a renderer or picture; the loop then skips drawing but still keeps time,
    // reads keys and feeds the sound.
    const int texture = r && info.has_video ? r->CreateTexture(w, h, "film frame", 6, 0) : -1;
    std::vector<uint8_t> frame;
    int64_t shown = -1;
    bool stop = !info.has_video, keyed = false;
    while (!stop) {
        // Chosen by elapsed time and not by counting passes, so a slow machine skips frames
        // instead of falling behind the sound.
        const uint32_t index = plat::avi_frame_at_ms(info.video, now() - start);
        if (index >= info.video.frame_count) break;
        if (index != shown && !plat::avi_read_frame_bgra(*film, index, frame).ok()) break;
        // The ring is emptied to the last key, so none of them is left for whatever reads it after
        // the film. The current pass is still drawn before the loop ends.
        if (host.key_ring_pop)
            while (host.key_ring_pop() != 0) stop = keyed = true;
        film_sound_service();
        if (r && texture >= 0) {
            TextureRecord* t = r->FindTextureRecord(texture);
            // A repeated frame is already in the texture, so only the clear, blit and flip are
            // done again.
            if (t && t->surface && index != shown) upload_frame(t->surface, frame, w, h);
            r->Clear(1);
            if (t && t->surface && r->pddsTarget) {
                d3d::SurfaceDesc target;
                r->pddsTarget->GetDesc(target);
                // Centres the film: 320 wide on a 640 target gives x = 160. A film larger than the
                // target gives a negative origin.
                const int x = (static_cast<int>(target.width) - w) / 2, y = (static_cast<int>(target.height) - h) / 2;
                const d3d::Rect dst{x, y, x + w, y + h};
                const d3d::Rect src{0, 0, w, h};
                r->pddsTarget->Blt(&dst, t->surface, &src, d3d::kBltWait);
            }
            r->Flip();
        }
        // Waits only when the pass brought no new frame, so decoding is not slowed and the sound
        // is still serviced every few milliseconds.
        if (index == shown) plat::clock_sleep_ms(5);
        shown = index;
    }
    // Comes before film goes out of scope, as the sound state still points to the reader when the
    // picture ends first.
    film_sound_stop();
    if (r && texture >= 0) r->ReleaseTexture(texture);
    if (host.log) {
        const std::string frames = std::to_string(info.video.frame_count);
        // shown counts from 0, so the frame is logged one higher: a key during index 9 reports
        // frame 10.
        host.log(keyed ? "Film " + std::string(name) + " stopped by a key at frame " + std::to_string(shown + 1) +
                             " of " + frames
                       : "Film " + std::string(name) + " played to its end (" + frames + " frames)");
    }
    return 0;
}
