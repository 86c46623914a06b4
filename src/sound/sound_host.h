// What the sound layer takes from the rest of the game: the sound library's files, the sound
// settings, the graphics debug log, and the facts about objects, the camera and the player's
// craft that place its sounds. Each is the one place where the sound layer reaches them.
#pragma once

#include "core/frame_clock.h"  // FlightTimeMs
#include "platform/audio.h"
#include "core/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The resource library that holds every WAV file of the sound layer.
inline constexpr const char* kSoundLibraryName = "RESLIB5A.RES";
// Its handle (1..16), 0 while it is not open. The game's start-up mounts it with the other
// libraries and stores the handle here; it must be set to 0 again when the libraries close.
extern int SoundLibrary;
// Opens the sound library when SoundLibrary is 0 (the library definitions must be read);
// returns the handle, 0 when it cannot be opened.
int sound_library_open();

// Reads a whole file of the sound library by its bare name (any folder part is cut off; the
// name is matched without regard to case). False with a message naming the file in *error when
// the library is not open, or the file is missing, too large or unreadable.
bool sound_library_read(std::string_view name, std::vector<uint8_t>& out, std::string* error);
// The longest file the sound library hands out, in bytes.
constexpr uint64_t kSoundLibraryMaxFile = 64u << 20;

// The "SoundFXVolume" and "MusicVolume" settings, 0 to 10 (defaults 8 and 5).
int sound_setting_effects_volume();
int sound_setting_music_volume();

// The "Effects", "Music" and "BridgeCommsChatter" settings (all on by default).
bool sound_setting_effects_on();
bool sound_setting_music_on();
bool sound_setting_chatter_on();

// Writes a line to the graphics debug log.
void sound_log(const std::string& line);

// The working folder at the start of the main game function, without a trailing separator;
// the game's start-up sets it. Empty: not set yet.
extern std::string StartDirectory;
// StartDirectory, or the current working folder while it is not set.
std::string sound_start_directory();
// A failed allocation: the game's alloc_failed (core/game_exit.h: "Memory allocation failed at
// <source>, line <line>", exit status 10).
[[noreturn]] void sound_alloc_failed(const char* source, int line);

// The facts below come from the world: the object records, the flight view's camera and the
// player's craft (a fleet craft record, whose engines the restart starts). The layers that know
// them install the hooks of SoundWorld at start-up (shell/game_hooks.cpp); until then the sound
// layer sees no objects, no player craft and an empty view.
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

// Where the facts above come from.
struct SoundWorld {
    bool (*object_facts)(const DynamicObject* object, SoundObjectFacts& out) = nullptr;
    bool (*engine_facts)(const DynamicObject* craft, SoundEngineFacts& out) = nullptr;
    SoundView (*view)() = nullptr;
    const DynamicObject* (*player_craft)() = nullptr;
    bool (*tactical_view_up)() = nullptr;
};
SoundWorld& sound_world();
