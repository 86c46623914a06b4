/*
 * Connects the sound code to the rest of the game: library files, settings, the debug log and
 * facts about the world. World facts come through function pointers in one shared SoundWorld, and
 * each query falls back to an empty answer while its hook is not installed.
 */
#include "sound/sound_host.h"
#include "core/game_exit.h"

#include "gfx/gfxdebug.h"
#include "platform/fs.h"
#include "resource/mfs.h"
#include "core/game_config.h"

#include <cstdio>
#include <cstdlib>

int SoundLibrary = 0;

int sound_library_open() {
    // A handle already stored is reused; after a failed opening the next call tries again.
    if (SoundLibrary <= 0) SoundLibrary = MFSopen(0, kSoundLibraryName);
    return SoundLibrary;
}

// Fills out only on success; on failure it is left as it was, and error may be null.
bool sound_library_read(std::string_view name, std::vector<uint8_t>& out, std::string* error) {
    // Cuts after the last separator, so "snd\beep.wav" becomes "beep.wav"; a name ending in a
    // separator becomes empty and is refused.
    auto cut = name.find_last_of("\\/:");
    std::string bare(cut == std::string_view::npos ? name : name.substr(cut + 1));
    auto fail = [&](const std::string& why) {
        if (error) *error = bare + ": " + why;
        return false;
    };
    if (bare.empty()) return fail("no file name");
    if (SoundLibrary <= 0) return fail(std::string("the sound library ") + kSoundLibraryName + " is not open");
    ResourceEntry* entry = MFSstat(SoundLibrary, bare.c_str());
    if (!entry) return fail(std::string("not in the sound library ") + kSoundLibraryName);
    // Tested before the read, so an oversized file is never loaded; exactly the limit is still
    // accepted.
    if (entry->size > kSoundLibraryMaxFile) return fail("file too large");
    const uint8_t* data = MFSread(SoundLibrary, entry);
    if (!data) return fail("read failed (" + MFSlast_error() + ")");
    out.assign(data, data + entry->size);
    return true;
}

int sound_setting_effects_volume() { return game_config().GetSoundFXVolume(); }
int sound_setting_music_volume() { return game_config().GetMusicVolume(); }

bool sound_setting_effects_on() { return game_config().IsEffectsOn(); }
bool sound_setting_music_on() { return game_config().IsMusicOn(); }
bool sound_setting_chatter_on() { return game_config().IsBridgeCommsChatterOn(); }

void sound_log(const std::string& line) { GfxLog.Write(line); }

std::string StartDirectory;

// The fallback is looked up on each call and not stored.
std::string sound_start_directory() { return StartDirectory.empty() ? plat::fs_current_directory() : StartDirectory; }

void sound_alloc_failed(const char* source, int line) {
    alloc_failed(source, line);
}

SoundWorld& sound_world() {
    // Built on first use, so hooks can be installed during start-up whatever the order of static
    // initialization.
    static SoundWorld world;
    return world;
}

bool sound_object_facts(const DynamicObject* object, SoundObjectFacts& out) {
    // Without a hook the result is false and out is untouched.
    return sound_world().object_facts && sound_world().object_facts(object, out);
}

bool sound_engine_facts(const DynamicObject* craft, SoundEngineFacts& out) {
    return sound_world().engine_facts && sound_world().engine_facts(craft, out);
}

SoundView sound_view() { return sound_world().view ? sound_world().view() : SoundView{}; }

const DynamicObject* sound_player_craft() { return sound_world().player_craft ? sound_world().player_craft() : nullptr; }

bool sound_tactical_view_up() { return sound_world().tactical_view_up && sound_world().tactical_view_up(); }
