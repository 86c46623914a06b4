// What the sound layer takes from the game shell: the sound library's files and the sound
// settings. These stand in until the resource library and the settings object are built;
// each is the one place where the sound layer reaches them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads a whole file of the sound library by its bare name (any folder part is cut off; the
// name is matched without regard to case). False with a message in *error when it is missing
// or unreadable. For now the library is a folder on disk (sound_library_set_folder).
bool sound_library_read(std::string_view name, std::vector<uint8_t>& out, std::string* error);
// The folder that holds the sound library's files (Windows-style or native).
void sound_library_set_folder(const std::string& folder);
// The longest file the sound library hands out, in bytes.
constexpr uint64_t kSoundLibraryMaxFile = 64u << 20;

// The "SoundFXVolume" and "MusicVolume" settings, 0 to 10 (defaults 8 and 5).
int sound_setting_effects_volume();
int sound_setting_music_volume();
void sound_set_volume_settings(int effects, int music);
