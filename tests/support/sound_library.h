// A sound library for the sound tests: the given files packed into a zip archive in a temporary
// folder and mounted as the library the sound layer opens.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using SoundFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Writes dir/sounds.zip holding the files and dir/kvlsetup.ini defining the sound library as
// that archive, reads the definitions and opens the library (SoundLibrary). Closes every library
// first. False with a message in *error.
bool mount_sound_library(const std::string& dir, const SoundFiles& files, std::string* error);
// Closes every library and forgets the sound library's handle.
void unmount_sound_library();

// A sine tone of 16-bit mono PCM (amplitude 8000), frames samples long.
std::vector<uint8_t> tone_pcm(uint32_t frames);

// Sets the sound settings of the game's settings object.
void set_sound_settings(bool effects, bool music, bool chatter, int effects_volume = 8, int music_volume = 5);

}  // namespace testsupport
