// The crew voice queue (channel 0), the bridge chatter (channel 1) and the music player, which
// streams the MP3 files of the music folder one after another in a shuffled order that starts
// with the theme.
#include "platform/fs.h"
#include "core/data_error.h"
#include "core/random.h"
#include "sound/zqsound.h"

#include <algorithm>
#include <new>

VoiceQueueEntry* VoiceQueue = nullptr;
std::vector<std::string> MusicTrackNames;
std::deque<int> MusicPlayOrder;
int32_t MusicTrackIndex = -1;

// ---------------------------------------------------------------------------------------------
// Crew voices

void sound_queue_voice(const char* name, int32_t window_ms) {
    if (!SoundEffectsOn || !name) return;
    const int64_t deadline = window_ms != 0 ? static_cast<int64_t>(FlightTimeMs) + window_ms : 0;
    if (window_ms != 0) {
        // Callers pass constant names: the same text is the same voice.
        for (VoiceQueueEntry* e = VoiceQueue; e; e = e->next) {
            if (e->name == name || std::string_view(e->name) == name) {
                e->deadline = deadline;
                return;
            }
        }
    }
    auto* entry = new (std::nothrow) VoiceQueueEntry;
    if (!entry) sound_alloc_failed("zqsound", __LINE__);
    entry->name = name;
    entry->deadline = deadline;
    if (!VoiceQueue || deadline == 0) {
        // An entry without a deadline goes to the front.
        entry->next = VoiceQueue;
        VoiceQueue = entry;
        return;
    }
    VoiceQueueEntry* last = VoiceQueue;
    while (last->next) last = last->next;
    last->next = entry;
}

void sound_voice_queue_clear() {
    while (VoiceQueue) {
        VoiceQueueEntry* next = VoiceQueue->next;
        delete VoiceQueue;
        VoiceQueue = next;
    }
}

namespace {

void drop_voice_head() {
    VoiceQueueEntry* head = VoiceQueue;
    VoiceQueue = head->next;
    delete head;
}

// At most one voice starts per frame, and only while channel 0 is quiet.
void voice_step(SoundSystem& s) {
    SoundChannel& c = s.Channel(kChannelVoice);
    if (c.IsBusy()) return;
    while (VoiceQueue) {
        if (FlightTimeMs > VoiceQueue->deadline) {
            drop_voice_head();  // waited too long
            continue;
        }
        c.SetVolume(0.955f);
        s.StartChannelByName(kChannelVoice, VoiceQueue->name, false);
        // A voice that did not start stays at the head until its deadline passes.
        if (c.IsBusy()) drop_voice_head();
        return;
    }
}

}  // namespace

void SoundSystem::ServiceChatter(const SoundView& view) {
    SoundChannel& c = channels_[kChannelChatter];
    c.SetSource(nullptr);
    if (view.player_in_command_craft && view.view_state != 31 && sound_setting_chatter_on()) {
        c.SetVolume(0.7f);
        if (!c.IsBusy()) StartChannelByName(kChannelChatter, kChatterFiles[kvl::rand() % 4], false);
    } else if (c.IsBusy()) {
        // Off the bridge the chatter runs on silently and is heard again on return.
        c.SetFollowOn(nullptr);
        c.SetVolume(0.0f);
    }
}

void SoundSystem::ServiceVoices() {
    voice_step(*this);
    ServiceChatter(sound_view());
    for (int i = kChannelEngine; i < kSoundChannels; ++i) {
        if (channels_[i].IsBusy()) channels_[i].UpdatePosition();
    }
}

// ---------------------------------------------------------------------------------------------
// Music

void music_playlist_build() {
    const std::string folder = sound_start_directory() + kMusicFolder;
    MusicTrackNames.clear();
    MusicPlayOrder.clear();
    plat::FindData found;
    plat::FindPtr search = plat::fs_find_first(folder + "*.mp3", found);
    if (search) {
        do {
            if (!found.is_directory) MusicTrackNames.push_back(folder + found.name);
        } while (plat::fs_find_next(search.get(), found));
    }
    const int64_t n = static_cast<int64_t>(MusicTrackNames.size());
    for (int64_t k = 0; k < n; ++k) {
        int r = 0;
        do {
            r = static_cast<int>(static_cast<int64_t>(kvl::rand()) * n / 32767);
        } while (r >= n || std::find(MusicPlayOrder.begin(), MusicPlayOrder.end(), r) != MusicPlayOrder.end());
        if (MusicTrackNames[static_cast<size_t>(r)].find(kMusicTheme) != std::string::npos) {
            MusicPlayOrder.push_front(r);
        } else {
            MusicPlayOrder.push_back(r);
        }
    }
}

namespace {

bool music_on() { return SoundMusicOn != 0 && TheSoundSystem != nullptr; }

// Replaces the stream with the track at MusicTrackIndex and plays it.
void start_track() {
    delete MusicStream;
    MusicStream = nullptr;
    if (!TheSoundDevice) return;
    const size_t at = static_cast<size_t>(MusicTrackIndex);
    if (at >= MusicPlayOrder.size()) return;
    const std::string& path = MusicTrackNames[static_cast<size_t>(MusicPlayOrder[at])];
    std::unique_ptr<sndBuffer> stream = TheSoundDevice->CreateBuffer(path.c_str(), kSndStreamed);
    if (!stream) return;
    // A track that cannot be played is named with its reason (once while it stays as it is); the
    // next one is tried at the next update.
    if (!stream->LoadError().empty()) {
        const std::string& error = stream->LoadError();
        const std::string head = path + ": ";
        file_refusal_report(path, error.rfind(head, 0) == 0 ? error.substr(head.size()) : error);
    }
    MusicStream = stream.release();
    MusicStream->Play(1);
    MusicStream->SetVolume(1.0f);
}

}  // namespace

int music_update() {
    if (!music_on()) return 0;
    if (!MusicStream) {
        if (MusicPlayOrder.empty()) return 1;
        MusicTrackIndex = 0;
        start_track();
        return 0;
    }
    if (MusicStream->GetStatus() & kSndStatusPlaying) return 0;
    // The track ended, was stopped, or could not be opened: on to the next one.
    const auto n = static_cast<uint32_t>(MusicPlayOrder.size());
    if (n == 0) return 1;
    MusicTrackIndex = static_cast<int32_t>((static_cast<uint32_t>(MusicTrackIndex) + 1) % n);
    start_track();
    return 0;
}

int music_mute() {
    if (!MusicStream || !music_on()) return 1;
    MusicStream->SetVolume(0.0f);
    return 0;
}

int music_unmute() {
    if (!MusicStream || !music_on()) return 1;
    MusicStream->SetVolume(1.0f);
    return 0;
}

void music_restart() {
    music_update();
    if (MusicStream && music_on()) {
        MusicStream->Play(1);
        MusicStream->SetVolume(1.0f);
    }
}

void music_stop() {
    if (!MusicStream || !music_on()) return;
    music_update();
    if (MusicStream) MusicStream->Stop();
}

void music_next() {
    if (MusicStream) MusicStream->Stop();
    music_update();
}

void music_previous() {
    if (!MusicStream) return;
    MusicStream->Stop();
    MusicTrackIndex -= 2;
    if (MusicTrackIndex < 0) MusicTrackIndex += static_cast<int32_t>(MusicPlayOrder.size());
}
