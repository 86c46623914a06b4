#include "sound/sound_host.h"
#include "shell/zqmain.h"

#include "gfx/gfxdebug.h"
#include "platform/fs.h"
#include "player/pl_fatal.h"
#include "resource/mfs.h"
#include "shell/game_config.h"

#include <cstdio>
#include <cstdlib>

int SoundLibrary = 0;

int sound_library_open() {
    if (SoundLibrary <= 0) SoundLibrary = MFSopen(0, kSoundLibraryName);
    return SoundLibrary;
}

bool sound_library_read(std::string_view name, std::vector<uint8_t>& out, std::string* error) {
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

std::string sound_start_directory() { return StartDirectory.empty() ? plat::fs_current_directory() : StartDirectory; }

void sound_alloc_failed(const char* source, int line) {
    alloc_failed(source, line);
}

// The world is not built yet: no object is known, so sounds from objects sit at the listener
// and the player's craft has no engine to hear.
bool sound_object_facts(const DynamicObject*, SoundObjectFacts&) { return false; }
bool sound_engine_facts(const DynamicObject*, SoundEngineFacts&) { return false; }
SoundView sound_view() { return SoundView{}; }
const DynamicObject* sound_player_craft() { return nullptr; }
bool sound_tactical_view_up() { return false; }
