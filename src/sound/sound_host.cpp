#include "sound/sound_host.h"
#include "shell/zqmain.h"

#include "gfx/gfxdebug.h"
#include "platform/fs.h"
#include "player/pl_fatal.h"
#include "resource/mfs.h"
#include "gfx/zqModel.h"
#include "hud/view.h"
#include "regions/region.h"
#include "world/fleet_craft.h"
#include "shell/game_config.h"
#include "shell/mainloop.h"
#include "world/dynamic.h"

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

// The world's facts: the objects' positions and models, the flight view's camera and the player's
// craft (a fleet craft record) with its engines.
bool sound_object_facts(const DynamicObject* object, SoundObjectFacts& out) {
    if (!object) return false;
    out = SoundObjectFacts{};
    out.has_model = object->model != nullptr;
    out.position = object->position;
    if (object->is_dynamic() || object->is_projectile()) {
        out.sound_velocity = {static_cast<float>(object->velocity.y), static_cast<float>(-object->velocity.x),
                              static_cast<float>(object->velocity.z)};
    }
    if (object->model) out.model_depth = object->model->treeMax.z - object->model->treeMin.z;
    return true;
}

bool sound_engine_facts(const DynamicObject* craft, SoundEngineFacts& out) {
    const FleetCraftRecord* record = fleet_record(craft);
    if (!record) return false;
    out = SoundEngineFacts{};
    out.on_foot = record->IsAlterEgoSlot();
    out.engines_running = record->engines_running != 0;
    out.thrusting = record->thrust_input != 0;
    out.ground_vehicle = record->IsVehicleSlot();
    out.command_craft = record->IsCommandCraft();
    out.gun_mount_active = !record->gun_mounts.empty() && record->gun_mounts[0].beam_time != 0;
    out.craft_record = record->craft_slot;
    out.planet_region = record->region && record->region->surface != 0 ? 1 : 0;
    return true;
}

SoundView sound_view() {
    SoundView v;
    v.view_state = ViewState;
    v.external_camera = ExternalCameraOn != 0;
    v.camera = CameraPlacement;
    v.eye = EyePosition;
    v.player_in_command_craft = PlayerCraft && PlayerCraft->IsCommandCraft();
    return v;
}

const DynamicObject* sound_player_craft() { return PlayerCraft; }

bool sound_tactical_view_up() { return ViewState == 32; }
