/*
 * Carries the world's events to whatever layer has installed a hook for them, so that world code
 * calls plain functions and needs no link to sound, menus or cockpit. Each call tests its function
 * pointer in one shared table and passes its arguments straight through. A missing hook makes most
 * calls do nothing, while closing the tactical map and the queries for an entity or the ground
 * have fallbacks. The ground queries follow the same pattern with a table of their own.
 */
#include "world/world_events.h"

#include "core/view_state.h"
#include "world/terrain_ground.h"

// The table is built on the first call, so a caller that runs during static initialisation still
// finds it ready.
WorldHooks& world_hooks() {
    static WorldHooks hooks;
    return hooks;
}

void world_sound_play(WorldSound sound, const DynamicObject* source) {
    if (world_hooks().sound_play) world_hooks().sound_play(sound, source);
}

void world_effect_play(const char* name, const char* follow_on, const DynamicObject* source, float pan,
                       float volume) {
    if (world_hooks().effect_play) world_hooks().effect_play(name, follow_on, source, pan, volume);
}

void world_object_forget(const RegionObject* object) {
    if (world_hooks().object_forget) world_hooks().object_forget(object);
}

void world_object_gone(const RegionObject* object) {
    if (world_hooks().object_gone) world_hooks().object_gone(object);
}

void world_debris_forget(const RegionObject* object) {
    if (world_hooks().debris_forget) world_hooks().debris_forget(object);
}

void world_voice_queue(const char* name, int32_t window_ms) {
    if (world_hooks().voice_queue) world_hooks().voice_queue(name, window_ms);
}

void world_screen_flash(int kind) {
    if (world_hooks().screen_flash) world_hooks().screen_flash(kind);
}

void world_cockpit_shake(DynamicObject* craft, int amount) {
    if (world_hooks().cockpit_shake) world_hooks().cockpit_shake(craft, amount);
}

void world_missile_forget(const RegionObject* object) {
    if (world_hooks().missile_forget) world_hooks().missile_forget(object);
}

void world_view_target_lost() {
    if (world_hooks().view_target_lost) world_hooks().view_target_lost();
}

void world_tacops_close() {
    // A hook that is installed takes over the whole job: the region is cleared here only without
    // one.
    if (world_hooks().tacops_close) world_hooks().tacops_close();
    else TacOpsRegion = nullptr;
}

void world_tacops_forget(const RegionObject* object) {
    if (world_hooks().tacops_forget) world_hooks().tacops_forget(object);
}

int world_entity_by_name(const std::string& name) {
    return world_hooks().entity_by_name ? world_hooks().entity_by_name(name) : -1;
}

void world_steer_cue_set(int32_t cue) {
    if (world_hooks().steer_cue) world_hooks().steer_cue(cue);
}

void world_weapon_select_item(int item) {
    if (world_hooks().weapon_select_item) world_hooks().weapon_select_item(item);
}

void world_weapon_select_default() {
    if (world_hooks().weapon_select_default) world_hooks().weapon_select_default();
}

TerrainGround& terrain_ground() {
    static TerrainGround hooks;
    return hooks;
}

// Without a hook the ground is flat at height 0 and counts as off the map, so a caller can tell a
// real 0 from no terrain.
float ground_height(double x, double y) { return terrain_ground().height ? terrain_ground().height(x, y) : 0.0f; }
bool ground_height_on_map() { return terrain_ground().on_map && terrain_ground().on_map(); }
void ground_planet_reset() {
    if (terrain_ground().planet_reset) terrain_ground().planet_reset();
}
