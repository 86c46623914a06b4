// The game's sound layer: 32 channels over the sound library, a cache of loaded samples,
// one-shot effects with follow-on sounds, sounds placed relative to the camera, and the engine
// and thrust loops of the player's craft.
//
// Channel 0 plays crew voices, 1 bridge chatter, 2 the engine loop and 3 the thrust loop of the
// player's craft; 4 to 31 are handed out to effects. Volumes are 0..1, pans -1..1.
#pragma once

#include "sound/sndFXMgr.h"
#include "sound/sound_host.h"

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

struct DynamicObject;
class SoundSystem;

constexpr int kSoundChannels = 32;
constexpr int kChannelVoice = 0;
constexpr int kChannelChatter = 1;
constexpr int kChannelEngine = 2;
constexpr int kChannelThrust = 3;
constexpr int kFirstEffectChannel = 4;

class SoundChannel {
public:
    SoundChannel() = default;
    ~SoundChannel();  // stops the sound
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // Plays a buffer (a duplicate when it already plays elsewhere); 1 when it started, else 0.
    int Start(sndBuffer* buffer);
    // Both stop the sound and let go of the buffer (a private duplicate is deleted).
    void Stop();
    void Release();
    // Stored, and passed to a playing sound at once.
    void SetVolume(float v);
    void SetPan(float p);
    // Whether the channel's sound plays. A finished sound is let go; a finished sound with a
    // follow-on starts the follow-on, and the channel stays busy with it.
    bool IsBusy();
    // Places the channel's 3D sound relative to the camera (deferred until the next commit).
    int UpdatePosition();

    void SetLoop(bool loop) { loop_ = loop; }
    void SetSource(const DynamicObject* source) {
        source_ = source;
        held_ = false;
    }
    // The source leaves the world: the sound is placed where the source is now and stays there.
    void HoldPlace();
    // Copies at most 31 characters; null or empty for none.
    void SetFollowOn(const char* name);

    sndBuffer* Buffer() const { return buffer_; }
    bool IsPrivateCopy() const { return private_copy_ != nullptr; }
    const DynamicObject* Source() const { return source_; }
    bool Active() const { return active_ != 0; }
    bool Loop() const { return loop_; }
    float Volume() const { return volume_; }
    float Pan() const { return pan_; }
    const std::string& FollowOn() const { return follow_on_; }

private:
    friend class SoundSystem;
    void LetGo();

    SoundSystem* system_ = nullptr;
    int index_ = 0;
    sndBuffer* buffer_ = nullptr;
    bool loop_ = false;
    const DynamicObject* source_ = nullptr;
    bool held_ = false;  // placed for the last time (HoldPlace)
    int active_ = 0;
    std::string follow_on_;
    float volume_ = 0.0f;
    float pan_ = 0.0f;
    std::unique_ptr<sndBuffer> private_copy_;  // set when buffer_ is the channel's own duplicate
};

class SoundSystem {
public:
    SoundSystem();   // the channels, an empty cache, and the device when there is none yet
    ~SoundSystem();  // stops every channel, then deletes the cached buffers
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // A cached sample by name (ignoring case and the 3D flag), loaded on first use; 3D samples
    // get distances 1000 and 75000. Null without a sound device.
    sndBuffer* GetSample(const char* name, sndBuffer** out, bool with_3d);
    // The first free channel of 4..31, or -1 (also while effects are off).
    int FindFreeChannel();
    int StartChannel(int channel, sndBuffer* buffer);
    int StartChannelByName(int channel, const char* name, bool with_3d);
    // Plays a sample at full volume on a free channel.
    void PlayBuffer(sndBuffer* buffer, const DynamicObject* source);
    // Plays a named sample with a follow-on, 3D when it has a source.
    void PlayEffect(const char* name, const char* follow_on, const DynamicObject* source, float pan, float volume);
    // Channels playing from the object let go of it and keep playing where it was (also while
    // the effects are off: a channel keeps its source then).
    void ForgetObject(const DynamicObject* object);
    void StopAll();
    // Per frame: starts the next queued crew voice on channel 0, keeps the bridge chatter of
    // channel 1 going (or silent), and places the sounds of channels 2 to 31.
    void ServiceVoices();
    // The chatter part of ServiceVoices for a given view: background talk while the player sits
    // on the command craft's bridge (not in the external camera) and the setting is on.
    void ServiceChatter(const SoundView& view);

    SoundChannel& Channel(int i) { return channels_[i]; }
    size_t CacheSize() const { return cache_.size(); }

private:
    // A free channel, or -1 after logging that none is free.
    int FreeChannelOrLog();
    SoundChannel channels_[kSoundChannels];
    std::list<std::unique_ptr<sndBuffer>> cache_;  // most recently loaded first
};

// Global state of the layer.
extern int SoundEffectsOn;
extern int SoundMusicOn;
extern SoundSystem* TheSoundSystem;
extern sndBuffer* MusicStream;
extern sndDevice* TheSoundDevice;
extern int Sound3DMode;
struct EngineSound {
    int engine = -1, thrust = -1, record = -1, region = -1;
};
extern EngineSound EngineSoundState;
extern sndBuffer* SampleLaser05;
extern sndBuffer* SampleLaser05b;
extern sndBuffer* SampleLaser06;
extern sndBuffer* SampleExplodeSpace3;
extern sndBuffer* SampleExplodeSpace1;
extern sndBuffer* SampleMissileLaunch1;
extern sndBuffer* SampleHitNoShield1;
extern sndBuffer* SampleHitShield1;
extern plat::Vec3f ListenerVelocity;

void sound_init();   // starts the layer (nothing when it runs)
void sound_close();  // ends it; the device stays
// Frees the sound device at the very end of the program (after sound_close).
void sound_device_release();
// Once per flight frame after drawing: places the sounds, sets the listener, commits.
void sound_update();
void sound_play_buffer(sndBuffer* buffer, const DynamicObject* source);
void sound_play_effect(const char* name, const char* follow_on, const DynamicObject* source, float pan, float volume);
void sound_forget_object(const DynamicObject* object);
// Keeps the engine and thrust loops of the player's craft.
void sound_engine_loop(const DynamicObject* craft);
// The same with the craft's facts already gathered.
void sound_engine_loop_facts(const SoundEngineFacts& facts, const DynamicObject* craft);
void sound_stop_all();       // busy channels go silent and run on
void sound_channels_stop();  // busy channels stop
void sound_effects_suspend();
void sound_effects_resume();

// Where a channel's 3D sound sits relative to the listener, and its velocity.
struct SoundPlace {
    plat::Vec3f position;
    plat::Vec3f velocity;
};
// ---- crew voices, bridge chatter and music ----

// One crew voice waiting for channel 0.
struct VoiceQueueEntry {
    VoiceQueueEntry* next = nullptr;
    const char* name = nullptr;  // the caller's constant name text (not copied)
    int64_t deadline = 0;        // FlightTimeMs by which the voice must start; 0 none
};
extern VoiceQueueEntry* VoiceQueue;  // head of the queue, null when empty

// The chatter files, one chosen at random each time channel 1 falls quiet.
inline const char* const kChatterFiles[4] = {"SHIP_CHATTER1.WAV", "SHIP_CHATTER2.WAV", "SHIP_CHATTER3.WAV",
                                             "SHIP_CHATTER4.WAV"};
// The music folder under the start folder, and the file that always plays first.
inline constexpr const char* kMusicFolder = "\\soundfx\\music\\";
inline constexpr const char* kMusicTheme = "kvl_theme.mp3";

extern std::vector<std::string> MusicTrackNames;  // full paths of the music files
extern std::deque<int> MusicPlayOrder;            // indices into MusicTrackNames
extern int32_t MusicTrackIndex;                   // position in MusicPlayOrder; -1 before the first

// Asks for a crew voice (a WAV file of the sound library) on channel 0; it must start within
// window_ms (1000..60000) or is dropped. Queuing the same name again with a window renews its
// deadline. Nothing while effects are off.
void sound_queue_voice(const char* name, int32_t window_ms);
// Frees every queued voice.
void sound_voice_queue_clear();
// Fills the playlist from the MP3 files of the music folder: a random order, the theme first.
void music_playlist_build();
// Keeps music going: starts the first track, or the next one when the current has ended.
// 1 when there is nothing to play, else 0.
int music_update();
// Silences (0) or restores (1.0) the current track; 0 when there is one and music is on, else 1.
int music_mute();
int music_unmute();
// Starts music again after a stop.
void music_restart();
// Stops the current track.
void music_stop();
// Skips to the next track, or back to the previous one.
void music_next();
void music_previous();

SoundPlace sound_place(int channel, const SoundObjectFacts& source, const SoundView& view, plat::Vec3f listener_velocity);
