// What the world tells the floors above it: the sounds of its weapons and hits, crew voices, the
// screen flash of a hit, and an object leaving that the menus may still hold. The sound layer and the menus install these hooks at
// start-up (shell/game_hooks.cpp); until then the world's events reach nobody.
#pragma once

#include <cstdint>
#include <string>

struct DynamicObject;
struct RegionObject;

// The weapon sounds the world starts.
enum class WorldSound { Laser05, Laser05b, Laser06, MissileLaunch1 };

struct WorldHooks {
    // Plays a weapon sound at source.
    void (*sound_play)(WorldSound sound, const DynamicObject* source) = nullptr;
    // Plays an effect by its file name (then follow_on, or null) at source, pan -1..1, volume 0..1.
    void (*effect_play)(const char* name, const char* follow_on, const DynamicObject* source, float pan,
                        float volume) = nullptr;
    // Queues a crew voice (a file of the sound library) that must start within window_ms.
    void (*voice_queue)(const char* name, int32_t window_ms) = nullptr;
    // An object leaves the world: whatever the menus remember of it is forgotten.
    void (*object_forget)(const RegionObject* object) = nullptr;
    // An object leaves the world for good: the sounds that follow it stay where it was.
    void (*object_gone)(const RegionObject* object) = nullptr;
    // The player's craft is hit: the cockpit's screen flashes in that colour kind.
    void (*screen_flash)(int kind) = nullptr;
    // An object leaves the world: the scenery's debris slots that refer to it are emptied.
    void (*debris_forget)(const RegionObject* object) = nullptr;
    // The tactical map closes (the command craft is lost).
    void (*tacops_close)() = nullptr;
    // An object leaves the world: the tactical map's selection, tracking and view history drop it.
    void (*tacops_forget)(const RegionObject* object) = nullptr;
    // The named entity (planet, star station or starbase, 0..80) of that exact name; -1 for none.
    int (*entity_by_name)(const std::string& name) = nullptr;
    // The craft takes a hit that shakes its cockpit by amount.
    void (*cockpit_shake)(DynamicObject* craft, int amount) = nullptr;
    // The cockpit's tracked missile (the target camera's) stops following the object.
    void (*missile_forget)(const RegionObject* object) = nullptr;
    // The object the outside camera watched has left the world: the view goes back to the
    // tactical map when it has a region, else to the cockpit's forward view.
    void (*view_target_lost)() = nullptr;
    // The hand-flown player craft's path dips this far below the safety height (0 clear): the
    // cockpit's steering cue.
    void (*steer_cue)(int32_t cue) = nullptr;
    // After the player craft's missile release: the cockpit's weapon choice moves to the slot that
    // holds the item / steps to the next weapon.
    void (*weapon_select_item)(int item) = nullptr;
    void (*weapon_select_default)() = nullptr;
};
WorldHooks& world_hooks();

// The calls the world makes; each does nothing while its hook is not installed.
void world_sound_play(WorldSound sound, const DynamicObject* source);
void world_effect_play(const char* name, const char* follow_on, const DynamicObject* source, float pan,
                       float volume);
void world_voice_queue(const char* name, int32_t window_ms);
void world_object_forget(const RegionObject* object);
void world_object_gone(const RegionObject* object);
void world_screen_flash(int kind);
void world_debris_forget(const RegionObject* object);
// Without the map's hook the map's region is cleared, which turns the map off.
void world_tacops_close();
void world_tacops_forget(const RegionObject* object);
// -1 without the front end's hook.
int world_entity_by_name(const std::string& name);
void world_cockpit_shake(DynamicObject* craft, int amount);
void world_missile_forget(const RegionObject* object);
void world_view_target_lost();
void world_steer_cue_set(int32_t cue);
void world_weapon_select_item(int item);
void world_weapon_select_default();
