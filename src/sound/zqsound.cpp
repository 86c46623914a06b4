/*
 * Plays the game's sounds by lending cached buffers to a fixed set of channels and placing the 3D
 * ones around a listener fixed at the origin. A play request finds a free channel, stores volume,
 * pan and source on it, then starts the buffer, or a duplicate if that buffer is already playing.
 * Nothing signals the end of a sound: polling IsBusy is what frees a channel or starts its
 * follow-on. The sound_ functions guard this with SoundEffectsOn and TheSoundSystem, and
 * sound_update drives it each frame. The device outlives the system, so sound_device_release must
 * come after sound_close.
 */
#include "sound/zqsound.h"

#include "core/mathlib.h"

#include <cstring>

int SoundEffectsOn = 0;
int SoundMusicOn = 0;
SoundSystem* TheSoundSystem = nullptr;
sndBuffer* MusicStream = nullptr;
sndDevice* TheSoundDevice = nullptr;
int Sound3DMode = 1;
EngineSound EngineSoundState;
// These handles do not own their buffers: they point into the system's cache, and stay null when
// effects are switched off at sound_init.
sndBuffer* SampleLaser05 = nullptr;
sndBuffer* SampleLaser05b = nullptr;
sndBuffer* SampleLaser06 = nullptr;
sndBuffer* SampleExplodeSpace3 = nullptr;
sndBuffer* SampleExplodeSpace1 = nullptr;
sndBuffer* SampleMissileLaunch1 = nullptr;
sndBuffer* SampleHitNoShield1 = nullptr;
sndBuffer* SampleHitShield1 = nullptr;
plat::Vec3f ListenerVelocity;

// ---------------------------------------------------------------------------------------------
// Channels

SoundChannel::~SoundChannel() { Stop(); }

// Gives back the reference Start took. The release comes before the reset because buffer_ may
// point at the private copy.
void SoundChannel::LetGo() {
    if (!buffer_) return;
    buffer_->Release();
    buffer_ = nullptr;
    private_copy_.reset();  // a duplicate made for this channel goes with it
}

// The follow-on name is kept; PlayBuffer and PlayEffect replace it before they start a sound.
void SoundChannel::Stop() {
    active_ = 0;
    if (buffer_) buffer_->Stop();
    LetGo();
}

void SoundChannel::Release() { Stop(); }

// The stored value matters even on an idle channel: Start applies it to the next buffer.
void SoundChannel::SetVolume(float v) {
    volume_ = v;
    if (active_ && buffer_) buffer_->SetVolume(v);
}

void SoundChannel::SetPan(float p) {
    pan_ = p;
    if (active_ && buffer_) buffer_->SetPan(p);
}

void SoundChannel::SetFollowOn(const char* name) { follow_on_ = name ? std::string(name).substr(0, 31) : std::string(); }

int SoundChannel::Start(sndBuffer* buffer) {
    // A channel plays one sound: whatever it held before is stopped and let go first, so a
    // looping sound is never left playing without a channel and no duplicate is lost.
    if (buffer_) Stop();
    if (!buffer) return 0;
    // The cache holds one buffer per name, and a buffer plays once at a time. When two ships fire
    // the same laser, the first channel uses the cached buffer and the second gets a duplicate of
    // its own. If no duplicate can be made, buffer_ is still null and the channel stays free.
    if (buffer->GetStatus() & kSndStatusPlaying) {
        std::unique_ptr<sndBuffer> copy = TheSoundDevice ? TheSoundDevice->DuplicateBuffer(*buffer) : nullptr;
        if (!copy) return 0;
        private_copy_ = std::move(copy);
        buffer_ = private_copy_.get();
    } else {
        buffer_ = buffer;
    }
    buffer_->AddRef();
    buffer_->SetVolume(volume_);
    buffer_->SetPan(pan_);
    // Placed before Play, so that a 3D sound does not begin at the position left by an earlier use
    // of the buffer.
    UpdatePosition();
    if (buffer_->Play(loop_ ? 1 : 0) != kSndOk) {
        active_ = 0;
        LetGo();
        return 0;
    }
    buffer_->SetVolume(volume_);
    buffer_->SetPan(pan_);
    active_ = 1;
    return 1;
}

// More than a query: a finished sound is noticed only here, so a channel that is not polled keeps
// its buffer and its follow-on does not start.
bool SoundChannel::IsBusy() {
    if (!buffer_) return false;
    if (buffer_->GetStatus() & kSndStatusPlaying) return true;
    active_ = 0;
    if (follow_on_.empty()) {
        LetGo();
        return false;
    }
    // The first sound ended: its follow-on takes the channel, with the same volume, pan and
    // source, and keeps it busy so that no other effect is put on top of it.
    std::string next = std::move(follow_on_);
    // Cleared before Start so the follow-on plays once and is not its own successor; a moved-from
    // string need not be empty.
    follow_on_.clear();
    // If the sample cannot be had, Start(nullptr) still lets go of the finished sound and returns
    // 0, which reports the channel as free.
    sndBuffer* b = system_ ? system_->GetSample(next.c_str(), nullptr, false) : nullptr;
    return Start(b) != 0;
}

// Gives a position in camera space. For the player's own loops seen from inside, it depends only
// on model depth and view state: a depth of 20 gives h = 10, so state 0 yields (0, 0, -10), state
// 2 yields (-10, 0, 0) and state 1 stays at the listener. In the command craft the first becomes
// (0, 0, -5), while the side places do not change.
SoundPlace sound_place(int channel, const SoundObjectFacts& source, const SoundView& view, plat::Vec3f listener_velocity) {
    SoundPlace out;
    if ((channel == kChannelEngine || channel == kChannelThrust) && !view.external_camera) {
        // The player's own loops sit behind the listener, by the way the cockpit looks.
        float h = source.model_depth / 2;
        switch (view.view_state) {
            case 2: case 8: case 14: case 26: case 30: out.position = {-h, 0, 0}; break;
            case 3: case 9: case 15: case 21: case 27: out.position = {h, 0, 0}; break;
            case 1: case 7: case 13: case 19: case 25:
            case 4: case 5: case 10: case 11: case 16: case 17: case 22: case 23: case 28: case 29:
                break;
            default: out.position = {0, 0, -h}; break;  // forward views and any other state
        }
        if (view.player_in_command_craft) out.position.z /= 2;
        return out;
    }
    // World position to camera space: the eye is subtracted first, then the rotation and the
    // camera offset are applied. Only the result is narrowed to float.
    Vector3d rel;
    vec3d_sub(rel, source.position, view.eye);
    vec3d_mul_matrix_t(rel, rel, view.camera.rot);
    vec3d_add(rel, rel, view.camera.position);
    out.position = {static_cast<float>(rel.x), static_cast<float>(rel.y), static_cast<float>(rel.z)};
    // The device is given no listener velocity, so the difference is taken here: a source moving
    // exactly with the listener gets zero.
    out.velocity = {source.sound_velocity.x - listener_velocity.x, source.sound_velocity.y - listener_velocity.y,
                    source.sound_velocity.z - listener_velocity.z};
    return out;
}

// The place must be computed while source_ is still set. Afterwards held_ makes UpdatePosition
// leave the buffer alone, until SetSource clears it.
void SoundChannel::HoldPlace() {
    UpdatePosition();
    source_ = nullptr;
    held_ = true;
}

// Returns 1 when there is no 3D sound to place, else 0, also for a held one. Without a source, its
// facts or a model, the default SoundPlace is used.
int SoundChannel::UpdatePosition() {
    if (!buffer_ || !buffer_->Is3D()) return 1;
    if (held_) return 0;
    SoundPlace place;
    SoundObjectFacts facts;
    if (source_ && sound_object_facts(source_, facts) && facts.has_model) {
        place = sound_place(index_, facts, sound_view(), ListenerVelocity);
    }
    buffer_->SetPosition(place.position);
    buffer_->SetVelocity(place.velocity);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The sound system

namespace {
std::unique_ptr<sndDevice> g_device;  // owns TheSoundDevice
}

SoundSystem::SoundSystem() {
    for (int i = 0; i < kSoundChannels; ++i) {
        channels_[i].system_ = this;
        channels_[i].index_ = i;
    }
    if (!TheSoundDevice) {
        // Modes 0, 2 and 3 pass through and any other value becomes 1. The mode is read only when
        // a device is created, so a later change has no effect while that device lives.
        int mode = Sound3DMode == 0 ? 0 : (Sound3DMode == 2 || Sound3DMode == 3) ? Sound3DMode : 1;
        g_device = std::make_unique<sndDevice>(mode);
        TheSoundDevice = g_device.get();
    }
    TheSoundDevice->SetDopplerFactor(0.01f);
    music_playlist_build();
}

// The channels must stop first: they hold plain pointers into the cache, and members are destroyed
// in reverse order, which would delete the cached buffers before the channels let go of them.
SoundSystem::~SoundSystem() {
    SoundEffectsOn = 0;
    for (auto& c : channels_) c.Stop();
    cache_.clear();
}

// A hit ignores with_3d, so the first request for a name decides whether it is 3D. Returned
// pointers stay valid until the system is destroyed, since entries are not evicted. On failure
// *out is left untouched.
sndBuffer* SoundSystem::GetSample(const char* name, sndBuffer** out, bool with_3d) {
    if (!name) return nullptr;
    for (auto& b : cache_) {
        if (b->IsNamed(name)) {
            if (out) *out = b.get();
            return b.get();
        }
    }
    if (!TheSoundDevice) return nullptr;
    std::unique_ptr<sndBuffer> b = TheSoundDevice->CreateBuffer(name, with_3d ? kSnd3D : 0);
    if (!b) return nullptr;
    if (with_3d) {
        b->SetMinDistance(1000.0f);
        b->SetMaxDistance(75000.0f);
    }
    cache_.push_front(std::move(b));
    if (out) *out = cache_.front().get();
    return cache_.front().get();
}

// Polling has effects here: channels passed on the way let go of finished sounds or start their
// follow-ons, and one that starts a follow-on counts as taken.
int SoundSystem::FindFreeChannel() {
    if (!SoundEffectsOn) return -1;
    for (int i = kFirstEffectChannel; i < kSoundChannels; ++i) {
        if (!channels_[i].IsBusy()) return i;
    }
    return -1;
}

int SoundSystem::StartChannel(int channel, sndBuffer* buffer) {
    if (channel < 0 || channel >= kSoundChannels) return 0;
    return channels_[channel].Start(buffer);
}

int SoundSystem::StartChannelByName(int channel, const char* name, bool with_3d) {
    if (channel < 0 || channel >= kSoundChannels || !name) return 0;
    return channels_[channel].Start(GetSample(name, nullptr, with_3d));
}

int SoundSystem::FreeChannelOrLog() {
    int ch = FindFreeChannel();
    if (ch < 0) sound_log("Can't find free sound channel");
    return ch;
}

void SoundSystem::PlayBuffer(sndBuffer* buffer, const DynamicObject* source) {
    int ch = FreeChannelOrLog();
    if (ch < 0) return;
    SoundChannel& c = channels_[ch];
    // The channel still carries the settings of its last sound, so each is overwritten before
    // Start reads it.
    c.SetFollowOn(nullptr);
    c.SetVolume(1.0f);
    c.SetPan(0.0f);
    c.SetSource(source);
    c.Start(buffer);
}

void SoundSystem::PlayEffect(const char* name, const char* follow_on, const DynamicObject* source, float pan,
                             float volume) {
    int ch = FreeChannelOrLog();
    if (ch < 0) return;
    SoundChannel& c = channels_[ch];
    c.SetVolume(volume);
    c.SetPan(pan);
    c.SetSource(source);
    c.SetFollowOn(follow_on);
    // Comes last because Start uses the volume, pan and source set above. The 3D choice counts
    // only if the sample is not cached yet.
    StartChannelByName(ch, name, source != nullptr);
}

void SoundSystem::ForgetObject(const DynamicObject* object) {
    // Channels without a source hold null, so a null object would match them all.
    if (!object) return;
    for (auto& c : channels_)
        if (c.Source() == object) c.HoldPlace();
}

void SoundSystem::StopAll() {
    for (auto& c : channels_) {
        // IsBusy may start a follow-on for a sound that has just ended; Stop then ends that one
        // too.
        if (c.IsBusy()) c.Stop();
    }
}


// ---------------------------------------------------------------------------------------------
// Entry points

namespace {

void clear_sample_handles() {
    for (sndBuffer** h : {&SampleLaser05, &SampleLaser05b, &SampleLaser06, &SampleExplodeSpace3, &SampleExplodeSpace1,
                          &SampleMissileLaunch1, &SampleHitNoShield1, &SampleHitShield1}) {
        *h = nullptr;
    }
}

}  // namespace

void sound_init() {
    if (TheSoundSystem) return;
    SoundEffectsOn = 0;
    SoundMusicOn = 0;
    // The fields go back to -1, so the first engine call sees a change and sets up both loops.
    EngineSoundState = EngineSound{};
    TheSoundSystem = new SoundSystem();
    SoundMusicOn = sound_setting_music_on() ? 1 : 0;
    if (sound_setting_effects_on()) {
        SoundSystem& s = *TheSoundSystem;
        s.GetSample("LASER05.WAV", &SampleLaser05, true);
        s.GetSample("LASER06.WAV", &SampleLaser06, true);
        // Already cached by the first line, so this handle gets the same buffer as SampleLaser05.
        s.GetSample("LASER05.WAV", &SampleLaser05b, true);
        s.GetSample("EXPLODE_SPACE3.WAV", &SampleExplodeSpace3, true);
        s.GetSample("EXPLODE_SPACE1.WAV", &SampleExplodeSpace1, true);
        s.GetSample("MISSILE_LAUNCH1.WAV", &SampleMissileLaunch1, true);
        s.GetSample("HIT_NO_SHIELD1.WAV", &SampleHitNoShield1, true);
        s.GetSample("HIT_SHIELD1.WAV", &SampleHitShield1, true);
        // Switched on only after loading, so the handles are filled before effects can play.
        SoundEffectsOn = 1;
    }
}

void sound_close() {
    if (!TheSoundSystem) return;
    // Must run before the system is deleted and while effects are still on, or the channels would
    // be skipped.
    if (SoundEffectsOn) sound_channels_stop();
    delete MusicStream;
    MusicStream = nullptr;
    sound_voice_queue_clear();
    delete TheSoundSystem;
    TheSoundSystem = nullptr;
    SoundEffectsOn = 0;
    // The handles pointed into the deleted cache; the next start loads them again.
    clear_sample_handles();
}

void sound_device_release() {
    // A live system still holds buffers made by this device, so the call does nothing until
    // sound_close has run.
    if (TheSoundSystem) return;
    TheSoundDevice = nullptr;
    g_device.reset();
}

void sound_update() {
    // Comes before the effects check, so music goes on while effects are off.
    music_update();
    if (!SoundEffectsOn || !TheSoundSystem) return;
    SoundObjectFacts player;
    // Set before ServiceVoices, which reads it when it places the sounds.
    ListenerVelocity = sound_object_facts(sound_player_craft(), player) ? player.sound_velocity : plat::Vec3f{};
    TheSoundSystem->ServiceVoices();
    // The listener does not move: sound_place already gives positions relative to the camera, with
    // +z ahead and +y up.
    TheSoundDevice->SetListenerPosition({0, 0, 0});
    TheSoundDevice->SetListenerOrientation({0, 0, 1}, {0, 1, 0});
    sndDevice::ServiceStreams();
}

void sound_play_buffer(sndBuffer* buffer, const DynamicObject* source) {
    // Unlike sound_play_effect, this stays silent while the tactical view is up.
    if (SoundEffectsOn && TheSoundSystem && !sound_tactical_view_up()) TheSoundSystem->PlayBuffer(buffer, source);
}

void sound_play_effect(const char* name, const char* follow_on, const DynamicObject* source, float pan, float volume) {
    if (SoundEffectsOn && TheSoundSystem) TheSoundSystem->PlayEffect(name, follow_on, source, pan, volume);
}

void sound_forget_object(const DynamicObject* object) {
    if (TheSoundSystem) TheSoundSystem->ForgetObject(object);
}

void sound_stop_all() {
    if (SoundEffectsOn && TheSoundSystem) {
        for (int i = 0; i < kSoundChannels; ++i) {
            SoundChannel& c = TheSoundSystem->Channel(i);
            if (c.IsBusy()) c.SetVolume(0.0f);
        }
    }
    // Forgetting the state makes the next engine call stop the muted loops and start them again at
    // their own volume.
    EngineSoundState = EngineSound{};
}

void sound_channels_stop() {
    EngineSoundState = EngineSound{};
    if (SoundEffectsOn && TheSoundSystem) TheSoundSystem->StopAll();
}

void sound_effects_suspend() {
    if (TheSoundSystem && SoundEffectsOn) {
        // Comes before the flag is cleared, because sound_channels_stop leaves the channels alone
        // once effects are off.
        sound_channels_stop();
        SoundEffectsOn = 0;
    }
}

void sound_effects_resume() {
    // Stopped effects do not come back, but the engine and thrust loops do at the next
    // sound_engine_loop, as suspending reset their state.
    if (TheSoundSystem && !SoundEffectsOn) SoundEffectsOn = 1;
}

void sound_engine_loop(const DynamicObject* craft) {
    if (!SoundEffectsOn || !TheSoundSystem) return;
    SoundEngineFacts facts;
    if (!sound_engine_facts(craft, facts)) return;
    sound_engine_loop_facts(facts, craft);
}

// Compares the wanted loops with those recorded in EngineSoundState and changes only what differs,
// so it can be called again and again. Some changes take two calls: one stops the old loop, a
// later one starts the new.
void sound_engine_loop_facts(const SoundEngineFacts& f, const DynamicObject* craft) {
    if (!SoundEffectsOn || !TheSoundSystem) return;
    SoundSystem& s = *TheSoundSystem;
    EngineSound& es = EngineSoundState;
    int thrust = f.on_foot ? (f.jetpack ? 1 : 0) : (f.thrusting && !f.ground_vehicle ? 1 : 0);
    if (f.gun_mount_active) thrust = 2;
    int engine = f.on_foot ? 0 : (f.engines_running ? 1 : 0);
    int region = f.planet_region;
    int record = f.craft_record;
    if (thrust == es.thrust && engine == es.engine && region == es.region && record == es.record) return;
    // Another craft: both loops stop now, which leaves the channels idle, so the new craft's loops
    // can start in this same call.
    if (record != es.record) {
        es.engine = 0;
        es.thrust = 0;
        s.Channel(kChannelEngine).Stop();
        s.Channel(kChannelThrust).Stop();
    }
    // The thrust loop.
    SoundChannel& tc = s.Channel(kChannelThrust);
    // Going from thrust 1 to 2, this call stops the old loop and records 0; the next finds the
    // channel idle, starts "LASER02.WAV" and records 2.
    if (tc.IsBusy() && thrust != es.thrust) {
        tc.Stop();
        es.thrust = 0;
    } else {
        if (thrust != 0) {
            const char* name = thrust == 2 ? "LASER02.WAV" : f.on_foot ? "JETPACK_ON.WAV" : "CRUISER_ON1.WAV";
            if (sndBuffer* b = s.GetSample(name, nullptr, true)) {
                // Must precede Start, which passes the loop flag to Play.
                tc.SetLoop(true);
                tc.Start(b);
                tc.SetVolume(1.0f);
                tc.SetSource(craft);
            }
        }
        // Recorded even if the sample failed to load, so it is not requested again while nothing
        // changes.
        es.thrust = thrust;
    }
    // The engine loop.
    SoundChannel& ec = s.Channel(kChannelEngine);
    int running_state = f.on_foot ? 1 : 0;
    // Aboard a craft running_state is 0, so a recorded engine of 1 with the same region and record
    // means the right loop is already on and only the thrust changed.
    if (es.engine != running_state && f.engines_running && region == es.region && record == es.record) return;
    // The recorded state is left alone, so the next call still sees the difference. Moving from
    // region 0 to 1, the first call stops the space loop, and the second starts
    // "FIGHTER_ON_PLANET1.WAV" and records region 1.
    if (ec.IsBusy()) {
        ec.Stop();
        return;  // the next call starts the new loop
    }
    if (!f.on_foot && f.engines_running) {
        // The first match wins: a command craft keeps its sound in any region, and a nonzero
        // region matters only to the remaining craft.
        const char* name = f.command_craft    ? "CRUISER_ON1.WAV"
                           : f.ground_vehicle ? "VEHICLE_ON2.WAV"
                           : region           ? "FIGHTER_ON_PLANET1.WAV"
                                              : "FIGHTER_ON_SPACE1.WAV";
        if (sndBuffer* b = s.GetSample(name, nullptr, true)) {
            ec.SetLoop(true);
            ec.SetVolume(0.85f);
            ec.SetSource(craft);
            ec.Start(b);
        }
    }
    // Reached only once the old loop is gone, so the state recorded here is the one that ends the
    // comparison at the top.
    es.engine = f.on_foot ? (f.jetpack ? 1 : 0) : (f.engines_running ? 1 : 0);
    es.record = record;
    es.region = region;
}
