#include "support/sound_library.h"

#include "resource/mfs.h"
#include "resource/zipwriter.h"
#include "shell/game_config.h"
#include "sound/sound_host.h"
#include "support/support.h"

namespace testsupport {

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

void unmount_sound_library() {
    MFScloseall();
    SoundLibrary = 0;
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
