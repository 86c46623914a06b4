// Moving objects between regions and the transition sequences: craft_region_change (launches,
// dockings, planet entry and exit, jumps, leaving through a jump point, the rescue), the switch
// of the player's control between fleet craft, and the short camera-driven sequences during
// which the player's craft flies itself (planet entry 1, planet exit 2, launch 3, loss of the
// player's craft 5, loss of the command craft 6). The flight loop runs transition_step once a
// frame. The camera, tactical map, target list, terrain and crew-message services sit on higher
// floors and are reached through TransitionHooks, which start-up installs.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"

struct DynamicObject;
struct FleetCraftRecord;
struct RegionRecord;
struct StaticStructure;

// Transition kinds.
constexpr int32_t kTransitionNone = 0;
constexpr int32_t kTransitionPlanetEntry = 1;
constexpr int32_t kTransitionPlanetExit = 2;
constexpr int32_t kTransitionLaunch = 3;
constexpr int32_t kTransitionOwnLoss = 5;
constexpr int32_t kTransitionCommandLoss = 6;

struct TransitionState {
    int32_t kind = kTransitionNone;
    int32_t countdown = 0;  // ms
    Vector3d from, to;      // the two points of a planet entry or exit
    float zoom_step = 0;    // chase-distance growth per frame of a kind 5 sequence
};
TransitionState& transition_state();
// A sequence runs (kind not 0).
bool transition_sequence_running();

// What the region change and the sequences ask of the floors above; each does nothing while
// unset (the tests and the headless tools run without them).
struct TransitionHooks {
    void (*tacops_enter)(int follow) = nullptr;       // re-enter the tactical map
    DynamicObject* (*tacops_followed)() = nullptr;    // the object the tactical map follows
    void (*target_cycle)(int mode) = nullptr;         // refresh the player's target (0)
    void (*planet_current_clear)() = nullptr;         // forget the planet image shown
    void (*terrain_planet_reset)() = nullptr;         // release the entered terrain planet
    void (*external_view_select)(int preset, int mode) = nullptr;
    void (*pta_engage)(FleetCraftRecord* craft) = nullptr;
    void (*crew_messages_free)() = nullptr;
    int (*asset_launch)(DynamicObject* carrier, DynamicObject* craft) = nullptr;  // 1 launched
    void (*stars_init)() = nullptr;                   // rebuild the star field
    void (*cloak_disengage)(FleetCraftRecord* craft) = nullptr;
    // Launches and dockings (regions/launch.h, regions/docking.h).
    int (*stores_list_rebuild)(FleetCraftRecord* craft) = nullptr;
    void (*engine_start)(FleetCraftRecord* craft) = nullptr;
    void (*tacops_zoom_set)(float zoom) = nullptr;    // the map camera's distance (regions/away.h)
};
TransitionHooks& transition_hooks();

// The region's name as the player record keeps the current location: the name the player reads
// (region_shown_name), for a space region and a surface region alike.
std::string region_location_name(const RegionRecord& region);
// The view state of the player's own seat in craft: 0 command craft, 12 shuttle, 18 other
// craft, 24 on foot, else 6.
int craft_view_state(const DynamicObject& craft);

// Moves obj from region `from` (null for a newly launched craft) to `to` (null: nothing is
// loaded or inserted), placing it at position facing look; a craft it tows in `from` goes along,
// anything else its beam held stays behind and is let go, and obj leaves the beam of a craft
// that does not reach `to`.
void craft_region_change(DynamicObject& obj, const Vector3d& position, const Vector3d& look, RegionRecord* from,
                         RegionRecord* to);
// Gives the player control of the fleet craft in slot when allowed (refusals are silent).
void player_craft_switch(int slot);
// After a switch of the player's craft: view state, external view and targets.
void player_view_reset(DynamicObject* previous, int previous_view);

void planet_entry_start(const Vector3d& planet_position);
void planet_exit_start();
// The yes-answer to the leave-planet prompt.
void planet_exit_answer();
void own_craft_loss_start();
void loss_sequence_start();
// Once per frame from the flight loop (dt: the frame time in ms).
void transition_step(int32_t dt);
void transition_end();
void planet_entry_finish();
// The restart's launch from a station: sequence 3 with its countdown.
void launch_transition_start(int32_t countdown_ms);
