// Cut-scene films: avi_play shows a film full-size in the middle of the window with its
// sound until it ends or a key is pressed.
//
// The sound streams from the film's audio stream through a ring of up to 16 buffers of
// 16384 bytes on a wave-out device. The device reports each finished buffer; the game's
// thread then refills the ring (film_sound_service, called by the film loop and the pump).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/avi.h"

class GfxD3D;

constexpr int kFilmSoundBuffers = 16;
constexpr uint32_t kFilmSoundBufferBytes = 16384;

// The device the film sound plays on: a ring of numbered buffers played in order.
class FilmWaveOut {
public:
    virtual ~FilmWaveOut() = default;
    // Opens the device for a sound format; false when it cannot.
    virtual bool open(const plat::PcmFormat& format) = 0;
    // Prepares buffer `index` (0, 1, ...); false when no more can be had.
    virtual bool prepare(int index) = 0;
    // Queues bytes (at most kFilmSoundBufferBytes) into prepared buffer `index`; false on failure.
    virtual bool write(int index, const uint8_t* bytes, uint32_t count) = 0;
    // Buffers the device finished since the last call.
    virtual int take_done() = 0;
    virtual void pause() = 0;
    virtual void restart() = 0;
    // Stops at once; queued buffers are given back without playing.
    virtual void reset() = 0;
    // Frees the buffers and closes the device.
    virtual void close() = 0;
};

// A wave-out device on the sound layer's mixer (null device: none can be opened).
std::unique_ptr<FilmWaveOut> film_wave_out_mixer(plat::AudioDevice* device);

// Process-wide film sound state (one film at a time).
struct FilmSoundState {
    std::unique_ptr<FilmWaveOut> device;  // null when closed
    int32_t playing = 0;
    plat::AviReader* stream = nullptr;
    int32_t sample_size = 0;              // bytes per sample frame, 1..16384
    int32_t buffer_count = 0;             // buffers prepared
    int32_t buffers_queued = 0;
    int32_t next_buffer = 0;
    int32_t first_sample = 0, current_sample = 0, end_sample = 0;
    int32_t loop = 0;
};
FilmSoundState& film_sound_state();

// Where film sound devices come from (default: the sound layer's mixer).
void film_sound_set_device_factory(std::function<std::unique_ptr<FilmWaveOut>()> factory);

// Starts the sound of a stream range (first < 0: the stream's start; end < 0: start plus
// length). 0 when the range is empty or the device cannot be opened, else 1. While already
// playing it only moves the end.
int film_sound_play(plat::AviReader* stream, int32_t first, int32_t end);
// The device finished one buffer: one fewer is queued and the ring is refilled.
void film_sound_done();
// Takes the device's finished buffers (film_sound_done for each).
void film_sound_service();
// Refills the ring; false when a read or a write failed.
bool film_sound_fill();
// Resets the device, clears playing and closes the device.
void film_sound_stop();

// What the film loop needs from the shell.
struct FilmHost {
    GfxD3D* renderer = nullptr;
    std::string game_dir;                    // the folder kept at start-up
    std::function<int32_t()> key_ring_pop;   // pumps messages; next key, 0 when none
    std::function<int64_t()> now_ms;
    std::function<void(const char*)> gfx_log;  // the graphics log
    std::function<void(const std::string&)> log;  // the game log: how each film ended
};
FilmHost& film_host();

// Plays "<game folder>\gfx\avi\<name>.avi": 0 after playing, 1 when the file cannot be
// opened, 3 when it has no audio stream.
int avi_play(const char* name);
