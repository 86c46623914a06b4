// What the sound layer takes from the game shell: the sound library's files and the sound
// settings. These stand in until the resource library and the settings object are built;
// each is the one place where the sound layer reaches them.
#pragma once

#include "platform/audio.h"
#include "shell/types.h"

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

// The "Effects", "Music" and "BridgeCommsChatter" settings (all on by default).
bool sound_setting_effects_on();
bool sound_setting_music_on();
bool sound_setting_chatter_on();
void sound_set_switch_settings(bool effects, bool music, bool chatter);

// Writes a line to the graphics debug log (standard error until that log exists).
void sound_log(const std::string& line);

struct DynamicObject;

// What the sound layer needs of an object to place its sounds.
struct SoundObjectFacts {
    bool has_model = false;
    Vector3d position;          // world units
    plat::Vec3f sound_velocity; // the object's velocity for sound
    float model_depth = 0;      // extent of the model's bounding box along z
};
// Facts about an object; false for no object or one the world does not know.
bool sound_object_facts(const DynamicObject* object, SoundObjectFacts& out);

// What the sound layer needs of the player's craft to choose its engine and thrust loops.
struct SoundEngineFacts {
    bool on_foot = false;          // a person on foot
    bool jetpack = false;          // the person's jetpack fires
    bool engines_running = false;
    bool thrusting = false;        // forward or reverse thrust this frame
    bool ground_vehicle = false;
    bool command_craft = false;
    bool gun_mount_active = false; // the first gun mount's state word is set
    int craft_record = 0;          // which of the fleet's craft records holds the craft
    int planet_region = 0;         // the craft's region is on a planet surface
};
bool sound_engine_facts(const DynamicObject* craft, SoundEngineFacts& out);

// The camera of the frame being drawn.
struct SoundView {
    int view_state = 0;            // 0-29 cockpit look directions, 31 external camera, ...
    bool external_camera = false;
    Placement camera;
    Vector3d eye;
    bool player_in_command_craft = false;
};
SoundView sound_view();
// The object the player controls; null when none.
const DynamicObject* sound_player_craft();
// True while the tactical overhead map is up.
bool sound_tactical_view_up();
