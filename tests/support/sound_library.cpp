/*
 * Packs sounds into a zip, describes it in a kvlsetup.ini and opens it through the game's resource
 * layer, with helpers for a test tone and the sound options. Mounting starts by closing whatever
 * was open.
 */
#include "support/sound_library.h"

#include <cmath>

#include "resource/mfs.h"
#include "resource/zipwriter.h"
#include "core/game_config.h"
#include "sound/sound_host.h"
#include "support/support.h"

namespace testsupport {

// On failure the files already written stay in dir; error may be null.
bool mount_sound_library(const std::string& dir, const SoundFiles& files, std::string* error) {
    unmount_sound_library();
    zipw::ZipWriter zip;
    for (const auto& [name, bytes] : files) {
        zip.add(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    if (!zip.write(dir + "/sounds.zip")) {
        if (error) *error = "cannot write " + dir + "/sounds.zip";
        return false;
    }
    write_file(dir + "/kvlsetup.ini", std::string("[RESOURCE]\narchive=") + kSoundLibraryName + "\ndirectory=sounds.zip\ninclude=*.*\n");
    ScopedCwd cwd(dir);  // the definitions' relative names are taken in the current folder
    if (!MFSinit("kvlsetup.ini", error)) return false;
    if (sound_library_open() <= 0) {
        if (error) *error = std::string("cannot open ") + kSoundLibraryName + ": " + MFSlast_error();
        return false;
    }
    return true;
}

// Closes every resource library, not just the sounds, then zeroes the handle, which mounting
// treats as not open.
void unmount_sound_library() {
    MFScloseall();
    SoundLibrary = 0;
}

// One channel of 16-bit samples, low byte first. Frame 1 is 8000 * sin(0.2), cut to 1589 or
// 0x0635, stored as 0x35, 0x06; a cycle lasts about 31 frames.
std::vector<uint8_t> tone_pcm(uint32_t frames) {
    std::vector<uint8_t> b(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        auto s = static_cast<int16_t>(8000 * std::sin(i * 0.2));
        b[2 * i] = static_cast<uint8_t>(s & 0xff);
        b[2 * i + 1] = static_cast<uint8_t>((s >> 8) & 0xff);
    }
    return b;
}

void set_sound_settings(bool effects, bool music, bool chatter, int effects_volume, int music_volume) {
    GameConfig& c = game_config();
    c.SetBool("Effects", effects);
    c.SetBool("Music", music);
    c.SetBool("BridgeCommsChatter", chatter);
    c.SetInt("SoundFXVolume", effects_volume);
    c.SetInt("MusicVolume", music_volume);
}

}  // namespace testsupport
