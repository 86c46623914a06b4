// The restart sequence: the world of a flight is emptied and rebuilt, and the player's craft is
// chosen, set up, placed at its station or landing pad and launched.
#include "shell/restart.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

#include "controls/controls.h"
#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"
#include "hud/target_select.h"
#include "hud/g2d.h"
#include "controls/info.h"
#include "regions/away.h"
#include "controls/fleet_menus.h"
#include "controls/store_menus.h"
#include "controls/object_lists.h"
#include "controls/target_menus.h"
#include "controls/object_menus.h"
#include "controls/command_menus.h"
#include "controls/crew_messages.h"
#include "frontend/frontend.h"
#include "world/anomaly.h"
#include "world/target_list.h"
#include "hud/view.h"
#include "platform/d3d/d3d.h"
#include "platform/fs.h"
#include "player/assetmgr.h"
#include "player/pl_profile.h"
#include "player/player.h"
#include "player/player_file.h"
#include "regions/order_queue.h"
#include "regions/region.h"
#include "regions/docking.h"
#include "regions/events.h"
#include "regions/jump.h"
#include "regions/launch.h"
#include "regions/mission.h"
#include "regions/region_load.h"
#include "core/data_error.h"
#include "core/types.h"
#include "world/collision.h"
#include "world/npc_weapons.h"
#include "world/info_services.h"
#include "world/formation.h"
#include "world/dyn_ai.h"
#include "world/dyn_fp.h"
#include "world/tow_dock.h"
#include "regions/script_handlers.h"
#include "regions/script_move.h"
#include "regions/visitors.h"
#include "regions/timeline.h"
#include "regions/transition.h"
#include "player/datatables.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "world/fleet_craft.h"
#include "world/kills.h"
#include "world/probes.h"
#include "core/game_config.h"
#include "core/data_error.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "shell/mainloop.h"
#include "core/mathlib.h"
#include "core/palette.h"
#include "core/random.h"
#include "shell/savegame.h"
#include "shell/winmain.h"
#include "shell/zqmain.h"
#include "terrain/zqpte.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/route.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_ai.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/update.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/model_group.h"
#include "world/objects.h"


namespace {

constexpr int kTypeStation = 26;
constexpr int kTypeCarrier = 24;
constexpr int kStructureStation = 8;  // structure kind of a station in the connections file
constexpr uint32_t kExitLaunchSpace = 1;
constexpr uint32_t kExitLaunchSurface = 2;

// Where the player is docked, else the base he has just left by the dock screens (whose leaving
// clears the dock location before the launch).
const char* location_text() {
    if (!gamer) return "";
    return gamer->DockLocation.empty() ? DockLeftLocation.c_str() : gamer->DockLocation.c_str();
}


Vector3d add(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3d scaled(const Vector3d& a, double f) { return {a.x * f, a.y * f, a.z * f}; }

// A station of the region: the first object of its list of type code 26 (station) or 24
// (carrier), else the first bound station structure.
// The station the player's craft leaves from: the region's station structure named as the
// player's dock location, else its first station structure, else a station or carrier object
// (a scripted depot or carrier in the region is not the player's base while a structure is).
RegionObject* region_station(RegionRecord* region) {
    const char* dock = location_text();
    for (auto& s : region->structures)
        if (s.kind == kStructureStation && s.object && s.name && dock[0] && strcasecmp(s.name, dock) == 0) return s.object;
    for (auto& s : region->structures)
        if (s.kind == kStructureStation && s.object) return s.object;
    for (DynamicObject* o = region->objects; o; o = o->next ? o->next->as_dynamic() : nullptr)
        if (o->object_data && (o->object_data->type_code == kTypeStation || o->object_data->type_code == kTypeCarrier))
            return o;
    return nullptr;
}

// Speed of a craft placed by the restart: the command ship leaves faster.
float placed_speed(const FleetCraftRecord& craft) { return craft.IsCommandCraft() ? 500.0f : 20.0f; }

void player_view_state(int state) { ViewState = state; }

// Every scripted object of the space regions is placed at its start.
void scripted_craft_place() {
    for (auto& region : region_array()) {
        if (region.surface != 0) continue;
        for (RegionObject* o = region.objects; o; o = o->next) {
            DynamicObject* d = o->as_dynamic();
            if (!d || !d->has_script()) continue;
            d->state_bits &= static_cast<uint8_t>(~kStatePlaced);
            script_start_place(d);
            trigger_placed_fire(d);
        }
    }
}

// The wing generators queue their first attempts (with generation held off), then the objects
// placed without an activation time start and the placed ones begin their movement programs.
void scripted_craft_start() {
    const uint8_t generation = WingGenerationOn;
    WingGenerationOn = 0;
    game_log_above(0, "Adding AG events\n");
    for (auto& region : region_array())
        for (int i = 0; i < region.generator_count && region.generators; ++i) wing_generate(&region.generators[i]);
    WingGenerationOn = generation;
    for (auto& region : region_array()) {
        if (region.surface != 0) continue;
        for (RegionObject* o = region.objects; o; o = o->next) {
            DynamicObject* d = o->as_dynamic();
            if (!d) continue;
            if (d->flags & kFlagScriptActive) {
                trigger_start_fire(d);
                d->state_bits |= kStateScriptStarted;
                trigger_arrival_fire(d);
            }
            if (d->has_script() && (d->state_bits & kStatePlaced)) script_route_advance(d);
        }
    }
}

}  // namespace

// ---- The player's craft ----

int player_craft_slot_for_type(int type_code) {
    switch (type_code) {
        case 21: case 23: case 24: return kSlotCommandCraft;
        case 19: case 22: return kSlotFirstFighter;
        case 20: return kSlotFirstShuttle;
        case 18: case 28: return kSlotFirstVehicle;
        case 11: case 13: case 14: case 15: case 16: case 17: case 25: case 26: return 64;
        case 5: case 7: case 8: case 9: return 65;
        default: return -1;
    }
}

int player_craft_kind() {
    if (!gamer) return -1;
    if (plat::fs_name_equal(gamer->AssetClass, "NONE")) return objects_find_model(gamer->AssetModel);
    std::string name = gamer->AssetClass;
    for (char& c : name)
        if (c == ' ') c = '_';
    for (auto& c : class_database().classes)
        if (c.name && plat::fs_name_equal(*c.name, name)) return c.concrete_id;
    return -1;
}

std::string string_dup(const char* text, const char* source_file, int line) {
    try {
        return std::string(text ? text : "");
    } catch (const std::bad_alloc&) {
        game_log_printf("Memory allocation failed at %s, line %d\n", source_file, line);
        throw GameExit(std::string("Memory allocation failed at ") + source_file + ", line " + std::to_string(line) + "\n",
                       10);
    }
}

namespace {

// The fuel store of a small craft from its record's fuel value (a full store without a record).
int32_t record_fuel(int craft_slot) {
    const int16_t* charge = craft_reactor_charge(craft_slot);
    return (charge ? *charge : 100) * 1000000;
}

// A full fuel store, and a full fuel value in the craft's record.
void fill_fuel(FleetCraftRecord& craft) {
    craft.fuel = 100000000;
    if (int16_t* charge = craft_reactor_charge(craft.craft_slot)) *charge = 100;
}

}  // namespace

bool player_starts_on_foot() {
    return gamer && plat::fs_name_equal(gamer->AssetClass, "NONE") && plat::fs_name_equal(gamer->AssetModel, "NONE");
}

bool craft_setup(FleetCraftRecord& craft, RegionRecord* region) {
    // The player's own person is built as it leaves a craft, from its own model or space suit.
    const int kind = craft.IsAlterEgoSlot() ? person_set_out(region) : player_craft_kind();
    if (craft.IsAlterEgoSlot() ? kind == 0 : kind < 0) return false;
    dynamic_init(&craft, region, kind, nullptr, true);
    region_object_insert(*region, &craft, nullptr);
    craft.group_name = string_dup(gamer ? gamer->AssetName.c_str() : "", "Restart", __LINE__);
    craft.speed_limit = 100;
    for (auto& lock : craft.weapon_locks) lock = WeaponLock{};
    craft.field_level = static_cast<int16_t>(shield_setting_full(craft));
    craft.race = static_cast<uint8_t>(g_player_race);
    craft.caste = static_cast<uint8_t>(g_player_caste);
    craft.selected_target = nullptr;
    fleet_craft_hud_reset(craft);
    craft.in_service = 1;

    const bool surface = region->surface != 0;
    const bool grounded = craft.IsVehicleSlot() || craft.IsAlterEgoSlot();
    craft.docked = surface ? (grounded ? 1 : 0) : 2;
    craft.flags &= ~0x1c00u;
    craft.flags |= surface ? (grounded ? 0x400u : 0x800u) : 0x1000u;
    craft.flags |= 0x7f0000u;

    if (craft.IsCommandCraft()) {
        craft.speed_limit = 225;
        craft.script_id = 4099;
        craft.hud_picture = "FLO.BMP";
        craft.label = "COMMAND CRAFT";
    } else if (craft.IsFighterSlot()) {
        craft.script_id = 4100;
        craft.fuel = record_fuel(craft.craft_slot);
        craft.hud_picture = "SCORPION.BMP";
        craft.label = "FC";
    } else if (craft.IsShuttleSlot()) {
        craft.script_id = 4101;
        craft.fuel = record_fuel(craft.craft_slot);
        craft.label = "SC";
    } else if (craft.IsVehicleSlot()) {
        craft.script_id = 4102;
        craft.fuel = record_fuel(craft.craft_slot);
        craft.label = "OC";
    } else if (craft.IsAlterEgoSlot()) {
        person_object_setup(craft);
    }
    craft_place(craft, region);
    if (craft.IsAlterEgoSlot()) person_outfit(craft, nullptr);
    return true;
}

void craft_place(FleetCraftRecord& craft, RegionRecord* region) {
    if (region->surface != 0) {
        // Landing pads of the player's base need the terrain's compound objects; until they are
        // there the craft stands at the region's origin on the terrain there (the region's planet
        // is entered for the height, without a mesh).
        Placement origin;
        pte_planet_reset();
        pte_view_update(region, origin, true);
        const double ground = pte_height_get(0.0, 0.0);
        place_at(craft, Vector3d{0, 0, ground + craft.radius}, Vector3d{1, 0, ground + craft.radius});
        // It stands on the ground, as at a landing pad: thrust or Shift+E lift it off.
        craft.landed = 1;
    } else if (RegionObject* station = region_station(region); station && station != &craft) {
        Vector3d dir = placement_column(station->placement, 0);
        dir.z *= 1.875;
        Vector3d unit;
        vec3d_normalise(unit, dir);
        const Vector3d at = add(station->placement.position, scaled(unit, 4.0 * station->radius));
        if (craft.IsAlterEgoSlot())
            place_at(craft, add(station->placement.position, scaled(unit, station->radius + craft.radius)),
                     add(at, unit));
        else
            place_at(craft, at, add(at, unit));
        craft.speed = placed_speed(craft);
    } else {
        Vector3d p, look;
        jump_arrival_point(craft, region, -1, p, look);
        place_at(craft, p, look);
        craft.speed = placed_speed(craft);
    }
    if (craft.IsVehicleSlot() || craft.IsAlterEgoSlot()) craft.speed = 0;
    vec3d_zero(craft.velocity);
    // The player's own person stands on the ground.
    if (craft.IsAlterEgoSlot() && region->surface != 0) person_stand(craft, nullptr);
}

// ---- The progress screen ----

void loading_screen_show(const char* message, const char* second) {
    if (Options.interactive && Renderer && Renderer->pd3dDevice) {
        GfxD3D& r = *Renderer;
        r.PushState(RS_CULLMODE, 2);
        r.PushState(RS_ALPHABLENDENABLE, 1);
        r.PushState(RS_ZENABLE, 0);
        r.BeginScene();
        r.pd3dDevice->Clear(0, nullptr, 1, 0xff000000u, 1.0f, 0);
        r.EndScene();
        r.BeginScene();
        r.QueueText(message, ScreenWidth / 2, ScreenHeight / 2, palette_colorref(9), nullptr, 8 | 1, false, 0, 0, 0, 0,
                    palette_colorref(15));
        if (second)
            r.QueueText(second, ScreenWidth - 4, ScreenHeight - 4, palette_colorref(9), nullptr, 6, false, 0, 0, 0, 0,
                        palette_colorref(0));
        r.FlushText();
        r.EndScene();
        r.Flip();
        r.PopState(RS_ZENABLE);
        r.PopState(RS_ALPHABLENDENABLE);
        r.PopState(RS_CULLMODE);
    }
    pump_messages();
}

// ---- World reset ----

void world_reset(bool log_steps) {
    const int level = log_steps ? 1 : 0x7fffffff;
    savegame_world_loaded() = false;
    explosion_presets_close();
    game_log_above(level, "Initialise message queue\n");
    crew_messages_reset();
    transition_state() = TransitionState{};  // a new world starts with no sequence running
    docking_reset();  // no docking contact from the last world
    for (int slot = 0; slot < kFleetCraftCount; ++slot) {
        FleetCraftRecord& r = fleet_craft(slot);
        for (auto& lock : r.weapon_locks) lock = WeaponLock{};
        r.model_group = nullptr;
        r.person_models_free();
        delete r.model;
        r.model = nullptr;
        r.region = nullptr;
    }
    events_free(event_queue);
    acm_timeline_free();
    script_world_free();
    mission_world_free();
    game_log_above(level, "Flushing regions\n");
    regions_reset();
    // Fleet craft leave their lists only now: craft linked behind one must be reached and freed.
    for (int slot = 0; slot < kFleetCraftCount; ++slot) fleet_craft(slot).next = nullptr;
    game_log_above(level, "Flushing groups\n");
    for (ModelGroup* g = group_oldest(); g; g = g->newer) g->flags &= static_cast<int16_t>(~kGroupKept);
    while (group_flush()) {
    }
    for (auto& region : region_array()) {
        region.objects = nullptr;
        region.objects_tail = nullptr;
        region.transients = nullptr;
        region.object_count = 0;
    }
    hud_route_release();  // the NID's route and the planner's cache name regions of the old world
    for (int slot = 0; slot <= kSlotLastVehicle; ++slot) fleet_craft(slot).order_buffer.clear();
    ViewTarget = nullptr;
    CameraLookTarget = nullptr;
    FreeCameraRegion = nullptr;
    ExternalCameraMode = 1;
    PlayerCraft = nullptr;
    target_list_invalidate();
}

// ---- Restart ----

void restart() {
    kvl::srand(0);
    mru_lists_clear();  // the recently observed, recently ordered and priority lists
    Clock.tick_counter = 0;
    ExternalCameraOn = 0;
    if (Options.interactive) {
        game_log_above(0, "Entering restart() @ '%s'\n", location_text());
        game_log_above(1, "Freeing heap\n");
    }
    world_reset();
    for (FleetCraftRecord& r : fleet_craft_records()) fleet_record_reset(r);
    upkeep_career_reset();
    capture_count = 0;
    game_log_above(1, "alliance_init()\n");
    alliance_init();
    if (Options.interactive && gamer) {
        g_player_race = race_pick(static_cast<int16_t>(gamer->Race));
        // The record keeps a caste list position; the request is read through the list.
        const int listed = caste_of_list_position(gamer->Caste);
        g_player_caste = caste_pick(static_cast<int16_t>(listed >= 0 ? listed : gamer->Caste));
    }

    acm_timeline_load();
    mission_world_load();

    loading_screen_show("LOADING GAME, PLEASE WAIT...", nullptr);
    if (!savegame_read()) {
        if (Options.interactive) {
            HideCockpit = 0;
            game_log_above(1, "Initialise waypoints\n");
            order_queues_reset();
            for (int slot = 0; slot < kFleetCraftCount; ++slot) fleet_craft(slot).in_service = 0;
            game_log_above(1, "Loading start region\n");
        }
        for (auto& region : region_array()) {
            if (region.surface != 0) continue;
            std::string text = std::string("LOADING ") + (region.name ? region.name : "") + " REGION SCRIPT";
            loading_screen_show(text.c_str(), "LOADING SCENARIO, PLEASE WAIT...");
            region_load(&region, 1, 0);
        }
        loading_screen_show("STARTING SCENARIO", nullptr);
        scripted_craft_place();

        if (Options.interactive) {
            const int kind = player_craft_kind();
            int slot = kind >= 0 ? player_craft_slot_for_type(object_data()[static_cast<size_t>(kind)].type_code) : -1;
            // A career without a ship of its own starts on foot: the player's person is his craft.
            if (slot < 0 && player_starts_on_foot()) slot = kSlotAlterEgo;
            if (slot >= 0) {
                RegionRecord* region = start_region_find(gamer ? gamer->StartRegion.c_str() : "");
                if (!region) {
                    const std::string name = gamer ? gamer->StartRegion : std::string();
                    game_log_printf("Start region %s not found\n", name.c_str());
                    throw GameExit("Start region '" + name + "' not found\n", 1);
                }
                region_load(region, 1, 0);
                FleetCraftRecord& craft = fleet_craft(slot);
                if (slot == 65) craft.crew_index = 77;
                craft.region = region;
                if (!craft_setup(craft, region)) {  // no class builds it
                    craft.region = nullptr;
                    slot = -1;
                }
            }
            if (slot >= 0) {
                FleetCraftRecord& craft = fleet_craft(slot);
                craft.order_target_set(nullptr);
                craft.control_word = 0;
                craft.in_service = 1;
                craft.launch_flags |= 3;
                player_view_state(31);
                craft.reactor_running = 1;
                craft.engines_running = 1;
                PlayerCraft = &craft;
                game_config().SetExitOption(game_config().GetExitOption() |
                                            (craft.region->surface != 0 ? kExitLaunchSurface : kExitLaunchSpace));
            } else {
                game_log_printf("No craft for class '%s', model '%s'\n", gamer ? gamer->AssetClass.c_str() : "",
                                gamer ? gamer->AssetModel.c_str() : "");
            }
        }
        scripted_craft_start();
        loading_screen_show("LOAD COMPLETED, STANDBY", "LOADING SCENARIO, PLEASE WAIT...");
    }
    // The command craft runs on the career's asset class (its power list, crew and systems): a
    // model the asset table lacks is refused here, before the first frame, naming the table.
    const FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    if (Options.interactive && gamer && !gamer->AssetModel.empty() && (command.in_service || command.region) &&
        !gamer->GetAssetClass())
        data_file_fatal("assets.ini", "no asset class for the command craft's model '" + gamer->AssetModel + "'");
    Clock.game_minutes = 0;
    Clock.minute_countdown = 30000;
    if (Options.interactive && PlayerCraft) {
        FleetCraftRecord& craft = static_cast<FleetCraftRecord&>(*PlayerCraft);
        game_config().SetExitOption(game_config().GetExitOption() & ~0x2000);
        craft.in_service = 1;
        if (gamer) {
            gamer->PlayerCraftGroup = craft_slot_group(craft.craft_slot);
            gamer->PlayerCraftIndex = craft_slot_index(craft.craft_slot);
        }
        game_log_above(1, "Reset planets\n");
        game_log_above(1, "Initialise palette\n");
        palette_load(0);
        if (gamer) Clock.game_minutes = gamer->GameClock;
    }
    probe_update();
    target_list_invalidate();
    savegame_world_loaded() = true;
    game_log_above(1, "Leaving restart()\n");
}

// ---- Launch from the station ----

void station_launch() {
    if (!PlayerCraft) return;
    FleetCraftRecord& craft = static_cast<FleetCraftRecord&>(*PlayerCraft);
    game_log_above(1, "Launch from station : '%s'\n", location_text());
    crew_messages_reset();
    transition_state().kind = kTransitionNone;
    // The craft leaves from the base it was docked at, which the placement looks up by name.
    if (craft.region) craft_place(craft, craft.region);
    if (gamer) gamer->DockLocation.clear();
    DockLeftLocation.clear();
    craft.launch_flags = 1;
    // Launched: a selected gate it flies into takes it through.
    craft.jump_armed() = 1;
    craft.order_target_set(nullptr);
    if (gamer) {
        gamer->PlayerCraftGroup = craft_slot_group(craft.craft_slot);
        gamer->PlayerCraftIndex = craft_slot_index(craft.craft_slot);
    }
    if (craft.IsCommandCraft()) {
        player_view_state(0);
    } else if (craft.IsFighterSlot()) {
        player_view_state(6);
        fill_fuel(craft);
    } else if (craft.IsShuttleSlot()) {
        player_view_state(12);
        fill_fuel(craft);
    } else if (craft.IsVehicleSlot()) {
        player_view_state(18);
        fill_fuel(craft);
    } else if (craft.IsAlterEgoSlot()) {
        player_view_state(24);
        if (gamer) {
            gamer->PlayerCraftGroup = 4;
            gamer->PlayerCraftIndex = 0;
        }
    }
    const bool space = craft.region && craft.region->surface == 0;
    if (space && (craft.IsFighterSlot() || craft.IsShuttleSlot() || craft.IsCommandCraft())) {
        // The launch run: the external camera watches the craft leave from one side.
        external_view_select(2 + kvl::rand() % 2, 3);
        launch_transition_start(5500);
    } else {
        vec3d_zero(craft.velocity);
        craft.speed = 0;
        ExternalCameraMode = 1;
        craft.order_target_set(nullptr);
        craft.counters[0] = 25;
        craft.launch_flags &= static_cast<uint8_t>(~3u);
    }
}

// ---- Quick start ----

namespace {

// The first profile row without a player file, -1 when every row holds one.
int first_free_profile_row() {
    for (int row = 0; row <= 9; ++row)
        if (!plat::fs_exists(player_file_path(row))) return row;
    return -1;
}

// The player record holds a career of the current profile's own that goes on: not the quick
// start, not over.
bool current_career_live() {
    const int profile = game_config().GetPlayerProfile();
    return gamer && profile >= 0 && profile <= 9 && !gamer->IsQuickStart() && !gamer->CareerOver();
}

}  // namespace

std::string quick_start_question() {
    if (!current_career_live() || first_free_profile_row() >= 0) return {};
    std::string name = gamer->Name;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return "START A QUICK GAME OVER THE CAREER OF " + name + "? Y: YES N: NO";
}

void quick_player_create(bool from_menu) {
    // A career of the player's own is kept: the quick start from the main menu goes to a free row
    // (with none, the player has been asked and the quick start takes the career's row).
    const bool keep_career = from_menu && current_career_live();
    // The quick start always plays a fresh record (there is none after a profile failed to load),
    // in a fresh world with an empty log.
    career_files_remove();
    // It is saved as the current profile, unless that profile's file is there and cannot be read:
    // that file is kept as it is and the quick start is not saved.
    int profile = game_config().GetPlayerProfile();
    // With no current profile (a career lost, a profile deleted) it takes the first free row.
    if (const int row = first_free_profile_row(); row >= 0 && (keep_career || profile < 0 || profile > 9)) {
        if (keep_career) game_log_printf("quick start: the career of profile %d is kept\n", profile);
        profile = row;
        game_log_printf("quick start: profile %d (a free row)\n", profile);
        game_config().SetPlayerProfile(profile);
        game_config().Save();
    }
    if (const std::string damage = player_file_damage(profile); !damage.empty()) {
        notice_post("The quick start is not saved: " + damage + " (the file is kept as it is).");
        game_config().SetPlayerProfile(99);
        game_config().Save();
    }
    GameExit fatal;
    if (!player_record_create(player_library(), &fatal)) throw fatal;
    // The model first: the set-up takes everything else from its asset class.
    gamer->AssetModel = kQuickStartModel;
    gamer->AssetClass = "NONE";
    gamer->SetupNewPlayer(33);
    gamer->AssetName = kQuickStartCraftName;
    gamer->DockLocation = "VIDEZOHQ";
    gamer->StartRegion = "XC1Z";
    gamer->Craft = 0;
    // The commander flies fighter 1; its first pilot waits in the quarters.
    gamer->FlyFighterOne(1);
    save_player_profile();
    ActiveScreen = ReturnScreen = kScreenFlight;
}

