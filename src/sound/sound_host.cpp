#include "sound/sound_host.h"

#include "platform/fs.h"

#include <cstdio>

namespace {

std::string g_library_folder = ".";
int g_effects_volume = 8;
int g_music_volume = 5;
bool g_effects_on = true;
bool g_music_on = true;
bool g_chatter_on = true;

}  // namespace

void sound_library_set_folder(const std::string& folder) { g_library_folder = folder; }

bool sound_library_read(std::string_view name, std::vector<uint8_t>& out, std::string* error) {
    auto cut = name.find_last_of("\\/:");
    std::string bare(cut == std::string_view::npos ? name : name.substr(cut + 1));
    auto fail = [&](const std::string& why) {
        if (error) *error = bare + ": " + why;
        return false;
    };
    if (bare.empty()) return fail("no file name");
    std::string path = g_library_folder + "/" + bare;
    auto size = plat::fs_file_size(path);
    if (!size || plat::fs_is_directory(path)) return fail("not in the sound library");
    if (*size > kSoundLibraryMaxFile) return fail("file too large");
    FILE* f = plat::fs_fopen(path, "rb");
    if (!f) return fail("cannot be opened");
    out.assign(static_cast<size_t>(*size), 0);
    size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    if (got != out.size()) return fail("read failed");
    return true;
}

int sound_setting_effects_volume() { return g_effects_volume; }
int sound_setting_music_volume() { return g_music_volume; }
void sound_set_volume_settings(int effects, int music) {
    g_effects_volume = effects;
    g_music_volume = music;
}

bool sound_setting_effects_on() { return g_effects_on; }
bool sound_setting_music_on() { return g_music_on; }
bool sound_setting_chatter_on() { return g_chatter_on; }
void sound_set_switch_settings(bool effects, bool music, bool chatter) {
    g_effects_on = effects;
    g_music_on = music;
    g_chatter_on = chatter;
}

void sound_log(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Until the world exists no object is known: sounds from objects sit at the listener and the
// player's craft has no engine to hear.
bool sound_object_facts(const DynamicObject*, SoundObjectFacts&) { return false; }
bool sound_engine_facts(const DynamicObject*, SoundEngineFacts&) { return false; }
SoundView sound_view() { return SoundView{}; }
const DynamicObject* sound_player_craft() { return nullptr; }
bool sound_tactical_view_up() { return false; }
