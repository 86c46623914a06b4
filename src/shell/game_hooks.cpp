/*
 * Connects lower layers to the code that serves them by filling tables of callbacks with functions
 * and small lambdas. The helpers at the top translate between the two sides: they turn sound names
 * into samples and copy world state into the plain structures the sound layer asks for. Control
 * later comes back through the tables, so what is stored here decides which code runs when an
 * object disappears, a view loses its target or a sound needs a position. The helpers read the
 * live globals at each call and keep no state of their own.
 */
#include "shell/game_hooks.h"

#include "player/craft_stores.h"
#include "controls/crew_messages.h"
#include "controls/command_menus.h"
#include "hud/tacops.h"
#include "hud/target_select.h"
#include "controls/orders.h"
#include "controls/ship_systems.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/game_time.h"
#include "platform/file_open.h"
#include "player/pl_log.h"
#include "resource/mfs.h"
#include "gfx/zqModel.h"
#include "frontend/frontend.h"
#include "hud/horizon.h"
#include "hud/hud.h"
#include "hud/hud_world.h"
#include "hud/hud_cvd.h"
#include "hud/symbology.h"
#include "hud/view.h"
#include "hud/zqplanet.h"
#include "player/player.h"
#include "player/player_file.h"
#include "regions/region.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "shell/pte_host.h"
#include "shell/restart.h"
#include "shell/savegame.h"
#include "shell/winmain.h"
#include "sound/sound_host.h"
#include "sound/zqsound.h"
#include "terrain/zqpte.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "regions/launch.h"
#include "world/terrain_ground.h"
#include "world/world_events.h"

namespace {

// The 12-second step the management screens run while they are open (elapse_time runs the
// player record's time step).
void game_time_step_run() {
    // Without a player record there is nothing to advance, so the step does nothing.
    if (!gamer) return;
    elapse_time();
}

// The world's weapon sounds are samples of the sound layer.
void world_sound(WorldSound sound, const DynamicObject* source) {
    // Stays null for a value the switch does not list, and that null is then passed on.
    sndBuffer* b = nullptr;
    switch (sound) {
    case WorldSound::Laser05: b = SampleLaser05; break;
    case WorldSound::Laser05b: b = SampleLaser05b; break;
    case WorldSound::Laser06: b = SampleLaser06; break;
    case WorldSound::MissileLaunch1: b = SampleMissileLaunch1; break;
    }
    sound_play_buffer(b, source);
}

// The world's facts: the objects' positions and models, the flight view's camera and the player's
// craft (a fleet craft record) with its engines.
bool facts_object(const DynamicObject* object, SoundObjectFacts& out) {
    // A false return leaves out untouched; the caller may use the facts on true alone.
    if (!object) return false;
    // Clears what an earlier object left in the structure, since velocity and model depth below
    // are filled in just for some objects.
    out = SoundObjectFacts{};
    out.has_model = object->model != nullptr;
    out.position = object->position;
    if (object->is_dynamic() || object->is_projectile()) {
        // Turns the velocity into the sound layer's axes: x takes the world's y, y takes the
        // negated x, z stays. A velocity of (3, 5, 2) becomes (5, -3, 2).
        out.sound_velocity = {static_cast<float>(object->velocity.y), static_cast<float>(-object->velocity.x),
                              static_cast<float>(object->velocity.z)};
    }
    // The model's extent along z: a tree from -2 to 6 gives 8. An object without a model keeps the
    // default.
    if (object->model) out.model_depth = object->model->treeMax.z - object->model->treeMin.z;
    return true;
}

bool facts_engine(const DynamicObject* craft, SoundEngineFacts& out) {
    // Fails for null and for objects that are not fleet craft, so no engine facts are given for
    // them.
    const FleetCraftRecord* record = fleet_record(craft);
    if (!record) return false;
    out = SoundEngineFacts{};
    out.on_foot = record->IsAlterEgoSlot();
    out.engines_running = record->engines_running != 0;
    out.thrusting = record->thrust_input != 0;
    out.ground_vehicle = record->IsVehicleSlot();
    out.command_craft = record->IsCommandCraft();
    // The empty test must come first, because it keeps index 0 from being read in a craft without
    // gun mounts.
    out.gun_mount_active = !record->gun_mounts.empty() && record->gun_mounts[0].beam_time != 0;
    out.craft_record = record->craft_slot;
    // A craft without a region counts as not being at a planet.
    out.planet_region = record->region && record->region->surface != 0 ? 1 : 0;
    return true;
}

// Returns a copy taken at the moment of the call, so the sound layer must ask again to see a moved
// camera.
SoundView facts_view() {
    SoundView v;
    v.view_state = ViewState;
    v.external_camera = ExternalCameraOn != 0;
    v.camera = CameraPlacement;
    v.eye = EyePosition;
    // No player craft gives false instead of a null access.
    v.player_in_command_craft = PlayerCraft && PlayerCraft->IsCommandCraft();
    return v;
}

const DynamicObject* facts_player_craft() { return PlayerCraft; }

DynamicObject* tacops_followed() { return TacOpsTracked; }

// 32 is the same value view_target_lost stores below when it goes to the tactical view.
bool facts_tactical_view_up() { return ViewState == 32; }

}  // namespace

// The table entries are plain assignments, so a second call stores the same targets again instead
// of adding to them.
void game_hooks_install() {
    // A file a floor below refused is named in the game log as well as on standard error.
    plat::file_refusal_hook_install(
        [](std::string_view line) { game_log_printf("%.*s\n", static_cast<int>(line.size()), line.data()); });
    // Archives the libraries leave out, and members they cannot read, go to the general debug log,
    // from the first library opened on (the window's, before the game's own start-up): each is
    // named once a run.
    MFSset_report_hook([](std::string_view line) { debug_log_write(line); });
    shell_window_hooks_install();
    game_time_step_install(game_time_step_run);
    pte_host_install();
    player_file_set_flight_save_writer(savegame_write);
    player_file_set_flight_save_checker(savegame_check);
    crew_message_outputs_reset();  // the message strip's voices and texts

    WorldHooks& w = world_hooks();
    w.sound_play = world_sound;
    w.effect_play = sound_play_effect;
    w.voice_queue = sound_queue_voice;
    // Compares and passes on the pointer without reading through it here. DiagnosticCreated is
    // cleared just when it is this object, so forgetting another one leaves it alone.
    w.object_forget = [](const RegionObject* o) {
        pending_order_forget(o);
        if (DiagnosticCreated == o) DiagnosticCreated = nullptr;
    };
    // Unlike object_forget this calls into the object, so o must be non-null and still alive.
    // Objects that are not dynamic are skipped.
    w.object_gone = [](const RegionObject* o) {
        if (const DynamicObject* d = o->as_dynamic()) sound_forget_object(d);
    };
    w.screen_flash = screen_flash_start;
    w.debris_forget = debris_forget;
    w.tacops_close = tacops_close;
    w.tacops_forget = tacops_view_forget;
    w.entity_by_name = entity_index_by_name;  // the planets a civilian docking resupplies
    w.cockpit_shake = random_offsets_fill;
    w.steer_cue = hud_steer_cue_set;
    w.weapon_select_item = weapon_select_item;
    w.weapon_select_default = weapon_select_default;
    // The camera lets go when the missile it follows is the one forgotten; other missiles do not
    // disturb it.
    w.missile_forget = [](const RegionObject* o) {
        if (missile_camera == o) missile_camera = nullptr;
    };
    // With no tactical region the view falls back to cockpit view 1. Otherwise the external camera
    // is turned off and the tactical view takes over.
    w.view_target_lost = [] {
        if (!TacOpsRegion) {
            cockpit_view_select(1);
            return;
        }
        ExternalCameraOn = 0;
        ViewState = 32;
    };

    // pte_planet_reset is stored here and again in the transition table below, so a replacement
    // has to go into both.
    TerrainGround& g = terrain_ground();
    g.height = pte_height_get;
    g.on_map = terrain_height_on_map;
    g.planet_reset = pte_planet_reset;

    SoundWorld& s = sound_world();
    s.object_facts = facts_object;
    s.engine_facts = facts_engine;
    s.view = facts_view;
    s.player_craft = facts_player_craft;
    s.tactical_view_up = facts_tactical_view_up;

    TransitionHooks& t = transition_hooks();
    t.tacops_enter = tacops_enter;
    t.tacops_followed = tacops_followed;
    t.target_cycle = target_cycle;
    t.planet_current_clear = planet_current_clear;
    t.terrain_planet_reset = pte_planet_reset;
    t.external_view_select = external_view_select;
    t.pta_engage = pta_engage;
    t.crew_messages_free = crew_messages_free;
    // The hook takes the carrier first, asset_launch the craft first. Both arguments are
    // DynamicObject pointers, so the compiler would not notice if they were exchanged.
    t.asset_launch = [](DynamicObject* carrier, DynamicObject* craft) { return asset_launch(craft, carrier); };
    t.stores_list_rebuild = stores_list_rebuild;
    t.engine_start = engine_start;
    t.stars_init = stars_init;
    t.cloak_disengage = cloak_disengage;
    t.tacops_zoom_set = tacops_zoom_set;

    ScriptServices& sc = script_services();
    sc.portrait_find = portrait_find;
    sc.terrain_object_centre = pte_object_centre;
    sc.terrain_autogen = pte_region_autogen;
}
