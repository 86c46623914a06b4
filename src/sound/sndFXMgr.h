// The sound library of the game: the sound device and sound buffers.
//
// sndDevice owns the one output device of the process (class-wide state shared by every
// sndDevice), its 3D listener and the volume step table; it makes sound buffers from the WAV
// files of the sound library. sndBuffer is one playable sound with volume, pan, play position
// and, when made with 3D control, a place in space. Every operation reports by return value
// (0 success; 1 when the object has no sound behind it); nothing throws.
#pragma once

#include "platform/audio.h"

#include <cstdint>
#include <memory>
#include <string>

class sndMP3Context;

// Results of the sound library's operations.
constexpr int kSndOk = 0;
constexpr int kSndNoSound = 1;            // the buffer has no sound (or the device no listener)
constexpr int kSndInvalidParam = -2;      // a value outside its range (for example a pan beyond -1..1)
constexpr int kSndControlUnavailable = -3;  // the buffer lacks that control (pan on a 3D buffer)

// sndDevice::CreateBuffer flags.
constexpr int kSndStreamed = 1;  // a streamed MP3 buffer
constexpr int kSnd3D = 2;        // 3D control

// Streamed buffers alive at once; a further one is refused (made without sound).
constexpr int kSndMaxStreams = 8;

// Status bits of sndBuffer::GetStatus.
constexpr uint32_t kSndStatusPlaying = 1;
constexpr uint32_t kSndStatusBufferLost = 2;

// Capabilities of a sound buffer, read by sndBuffer::Attach.
struct sndBufferCaps {
    uint32_t size = 20;   // record size
    uint32_t flags = 0;   // plat::kBuffer* of the sound buffer
    uint32_t bytes = 0;   // buffer size in bytes
    uint32_t unlock_transfer_rate = 0;
    uint32_t play_cpu_overhead = 0;
};

class sndBuffer {
public:
    sndBuffer();
    virtual ~sndBuffer();  // stops the sound and releases it
    sndBuffer(const sndBuffer&) = delete;
    sndBuffer& operator=(const sndBuffer&) = delete;

    int AddRef();   // use count + 1; returns the new count
    int Release();  // use count - 1; returns the new count (frees nothing)

    int Play(int loop);  // from the play position; loops when streamed or loop is set
    int Stop();
    int SetPlayPosition(uint32_t byte_offset);
    uint32_t GetPlayPosition();  // bytes; 0 without sound
    uint32_t GetStatus();        // kSndStatus*; 0 without sound

    // Volume 0..1, scaled by the "SoundFXVolume" (or for streamed buffers "MusicVolume")
    // setting; GetVolume gives back (hundredths of a dB + 10000) / 10000.
    int SetVolume(float volume);
    float GetVolume();
    // Pan -1 (left) .. 1 (right); outside that range refused with kSndInvalidParam.
    int SetPan(float pan);
    float GetPan();

    // 3D (return 1 without 3D control, else 0; setters take effect at the next
    // sndDevice::ServiceStreams). Units are world units and units per second.
    int SetMinDistance(float d);
    int SetMaxDistance(float d);
    int SetPosition(const plat::Vec3f& p);
    int SetVelocity(const plat::Vec3f& v);
    int GetPosition(plat::Vec3f& out);
    int GetVelocity(plat::Vec3f& out);
    float GetMinDistance();  // 1.0 without 3D control
    float GetMaxDistance();  // 0.0 without 3D control

    bool IsNamed(const char* name) const;  // the buffer's name, ignoring case
    bool Is3D() const;
    // Reads the caps of the sound buffer and finds its 3D control.
    int Attach();
    // Refills a streamed buffer: decodes into the part of its ring that the play cursor has
    // played since the last refill (whole notification steps, at most half the ring), and once
    // the file has been played out stops it and rewinds the decoder. 1 for a buffer that is not
    // streamed or has no sound.
    int UpdateStream();
    // The MP3 side of a streamed buffer; null otherwise.
    sndMP3Context* Context() { return ctx_.get(); }

    const char* Name() const { return name_; }
    bool IsStreamed() const { return streamed_; }
    const sndBufferCaps& Caps() const { return caps_; }
    // The sound behind the buffer, null when it has none.
    plat::SoundBuffer* Sound() { return sound_.get(); }
    // Why the buffer has no sound (empty when it has one or nothing was tried).
    const std::string& LoadError() const { return load_error_; }

private:
    friend class sndDevice;
    int use_count_ = 0;
    bool has_3d_ = false;
    std::unique_ptr<plat::SoundBuffer> sound_;
    sndBufferCaps caps_;
    bool streamed_ = false;
    char name_[32] = {};
    std::unique_ptr<sndMP3Context> ctx_;
    std::string load_error_;
};

// Where the sound device sends its output.
enum class sndOutput { Sdl, Memory };

class sndDevice {
public:
    // 3D mode: 0 no 3D sound, 1 3D, 2 light HRTF, 3 full HRTF (2 and 3 mix like 1).
    explicit sndDevice(int mode3d);
    virtual ~sndDevice();
    sndDevice(const sndDevice&) = delete;
    sndDevice& operator=(const sndDevice&) = delete;

    // A new buffer for a WAV file of the sound library (or, with kSndStreamed, an MP3 file);
    // null without a device. A file that cannot be loaded gives a buffer without sound.
    std::unique_ptr<sndBuffer> CreateBuffer(const char* name, int flags);
    // A new buffer sharing the source's sound; null without a device, for a streamed source
    // or for a source without sound.
    std::unique_ptr<sndBuffer> DuplicateBuffer(const sndBuffer& source);
    // Makes the sound of a buffer: 0 on success, else 1 (the reason is in the buffer's LoadError).
    int LoadWave(sndBuffer& buffer, const char* name, int flags, sndMP3Context* ctx);

    // Refills the streamed buffer whose notification fired first (one per call) and commits
    // the deferred 3D settings; 1 without a listener. Safe to call before any device exists.
    static int ServiceStreams();
    // The table of streamed buffers (at most kSndMaxStreams).
    static int StreamCount();
    static sndBuffer* Stream(int i);

    // Listener (each returns 1 without a listener; setters take effect at the next
    // ServiceStreams).
    int GetListenerPosition(plat::Vec3f& out);
    int SetListenerPosition(const plat::Vec3f& p);
    int GetListenerOrientation(plat::Vec3f& front, plat::Vec3f& top);
    int SetListenerOrientation(const plat::Vec3f& front, const plat::Vec3f& top);
    int SetRolloffFactor(float f);
    int SetDopplerFactor(float f);

    // The output of every later first device (tests choose Memory). Default Sdl.
    static void UseOutput(sndOutput output);
    // The output device; null when there is none.
    static plat::AudioDevice* Output();
    // Why the output device could not be opened (empty when it is open or nothing was tried).
    static const std::string& OpenError();
    static int Mode3D();
    // Entry i (0..11) of the volume step table, hundredths of a dB.
    static int VolumeStep(int i);
};
