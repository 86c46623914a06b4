// The flight loop and the frame driver.
#include "shell/mainloop.h"

#include <algorithm>
#include <cstdio>

#include "controls/controls.h"
#include "player/crew_stations.h"
#include "controls/flight_control.h"
#include "hud/hud.h"
#include "hud/hud_panel.h"
#include "platform/fs.h"
#include "regions/docking.h"
#include "regions/events.h"
#include "regions/jump.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "regions/timeline.h"
#include "world/fleet_craft.h"
#include "world/fleet_upkeep.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "player/player.h"
#include "shell/restart.h"
#include "shell/screens.h"
#include "shell/winmain.h"
#include "shell/zqmain.h"
#include "sound/zqsound.h"
#include "world/dynamic.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "player/crew_member.h"
#include "regions/script_handlers.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/region_step.h"
#include "world/update.h"

namespace {
bool g_pending_commlink = false;
uint8_t g_effect_settings[7] = {};

// Each new game minute fires the events that have fallen due.
void minute_fired(int32_t minutes) { events_fire(event_queue, minutes); }
}  // namespace

void frame_render() {
    const char* names[7] = {"DynamicStarsFX", "NonPlayerFX", "HyperspaceFX", "HyperJumpFX",
                            "CloakFX",        "ContrailFX",  "FlightPathTrails"};
    for (int i = 0; i < 7; ++i) g_effect_settings[i] = game_config().GetBool(names[i]) ? 1 : 0;
    FlightPathTrails = g_effect_settings[6];
    if (ActiveScreen != kScreenFlight) return;
    if (!Clock.paused) Clock.blink400 = (Clock.tick_counter % 4) < 2;
    // The tactical map replaces the flight view while it has a region and no view target.
    if (TacOpsRegion && !ViewTarget) {
        tacops_draw(Clock.frame_time);
    } else {
        if (ViewState == 32) cockpit_view_select(1);
        draw_all();
    }
    // A flash shows whole on the frame after it starts and is gone half a second later.
    screen_flash_fade(Clock.frame_time);
    if (!Clock.paused) flight_input(Clock.frame_time);
    if (PlayerCraft) sound_engine_loop(PlayerCraft);
    sound_update();
}

void flight_frame_keys() {
    // No keys while a transition sequence flies the craft or the player's craft beams up; the
    // person on foot has keys of its own.
    if (transition_sequence_running()) return;
    const FleetCraftRecord* craft = fleet_record(PlayerCraft);
    if (craft && craft->manoeuvre == kManBeamUp) return;
    if (craft && craft->is_person) person_keys();
    else flight_keys();
}

void command_list_drain() {
    if (!gamer) return;
    while (gamer->RewindCommandList() != 0) {
        const int speaker = gamer->CurrentCommandSpeaker();
        const std::string& text = gamer->CurrentCommandText();
        const std::string& voice1 = gamer->CurrentCommandVoice1();
        const std::string& voice2 = gamer->CurrentCommandVoice2();
        game_log_printf("msg:%d:%s:%s:%s:\n", speaker, text.c_str(), voice1.c_str(), voice2.c_str());
        crew_message_post(speaker, text.c_str(), voice1.empty() ? nullptr : voice1.c_str(),
                          voice2.empty() ? nullptr : voice2.c_str(), 1000, 15, 0);
        gamer->RemoveCurrentCommand();
    }
}

void player_loss_check() {
    if (!gamer) return;
    const CrewMember* me = gamer->GetCrewMember(0);
    const bool dead = me && me->GetCondition() <= 0;
    const FleetCraftRecord* craft = fleet_record(PlayerCraft);
    const bool craft_lost = craft && craft->in_service == 0;
    if (!dead && !craft_lost && gamer->Status != 2) return;
    // The player sees the loss first: the sequence that shows the craft's end runs to its end.
    if (transition_sequence_running()) return;
    // The commlink tells it: the commander killed in action ("K" while the command ship is in
    // service, "D" without it; in an arcade game the player's own page).
    std::snprintf(CommlinkLetter, sizeof CommlinkLetter, "%s", fleet_craft(kSlotCommandCraft).in_service ? "K" : "D");
    game_log_printf("player lost: %s, status 2, commlink %s\n", craft_lost ? "craft out of service" : "crew member 0 dead",
                    CommlinkLetter);
    ActiveScreen = 17;
    gamer->Status = 2;
    profile_save();
    ReturnScreen = kScreenFlight;
}

bool flight_world_step() {
    if (PlayerCraft)  // every fleet craft's systems upkeep
        for (FleetCraftRecord& r : fleet_craft_records()) fleet_craft_upkeep(r);
    if (FlightState == 2) return false;
    frame_ticks_advance(Clock);
    acm_timeline_frame();
    fighter_crew_check();      // pilots' condition reports
    power_check();             // shed load on negative net power
    command_launchers_fire();  // the command ship's weapon stations
    // The transition sequence step (launch, planet entry and exit, losses).
    transition_step(Clock.frame_time);
    player_loss_check();
    // Holding patterns of fighters waiting for landing clearance.
    landing_hold_step(Clock.frame_time);
    // The proximity messages' cooldown, then, unless a sequence runs, the proximity watch
    // of the player's craft (announcements, armed gates, planet entry and exit, straying).
    proximity_cooldown_tick(Clock.frame_time);
    if (!transition_sequence_running()) proximity_watch();
    regions_mark_for_step();
    periods_add(Clock);
    live_regions_step(Clock.frame_time);
    periods_drop(Clock);
    return true;
}

int32_t flight_run() {
    FlightState = 0;
    Clock.last_time = elapsed_ms();
    Clock.frame_time = 100;
    g_pending_commlink = false;
    int64_t frame = 0;
    for (;;) {
        script_frame_begin();
        pump_messages();
        mouse_buttons_look();  // the frame's readers (hot spots, menus, the map) all see the same buttons
        if (!Options.interactive) game_log_printf("Frame Time %08d\r", Clock.frame_time);
        if (FlightState == 2) break;
        // In flight the cockpit drawing updates the messages; elsewhere channels 1-12 run on.
        if (ActiveScreen != kScreenFlight) crew_messages_draw(0, -1, 0, -1);
        // Closing the window quits without a question.
        if (window_close_requested()) {
            FlightState = 1;
            break;
        }
        if (ActiveScreen != kScreenFlight) {
            if (ActiveScreen == 17 && CommlinkLetter[0] == 'T') g_pending_commlink = true;
            FlightState = screen_switch();
            // A window closed during a management screen quits as one closed in flight.
            if (window_close_requested()) FlightState = 1;
            // Back from the screens a player who is dead, retired or missing flies no more.
            if (FlightState == 0 && ActiveScreen == kScreenFlight && gamer && gamer->Status > 1) FlightState = 2;
        }
        if (FlightState == 1 || FlightState == 2) {
            g_pending_commlink = false;
            break;
        }
        if (Options.interactive && (SavedGameSlot < 0 || !PlayerCraft)) {
            if (ActiveScreen != kScreenFlight) continue;
            restart();
            SavedGameSlot = 0;
            destination_apply();
            const FleetCraftRecord* craft = fleet_record(PlayerCraft);
            if (!craft || !craft->in_service) {
                FlightState = 2;
                break;
            }
        }
        if (Options.interactive && (game_config().GetExitOption() & 3)) {
            game_config().SetExitOption(game_config().GetExitOption() & ~3);
            station_launch();
        }
        if (FlightState != 0) break;
        if (ActiveScreen != kScreenFlight) continue;

        film_frame_take(Clock, screenshot_save);
        frame_render();
        timed_flags_advance(Clock);
        if (ActiveScreen == kScreenFlight) {
            flight_frame_keys();
            // Whether the player holds Fleet Command & Control, with its reasons when not.
            fleet_command_toggle();
            // Who mans which craft this frame.
            crew_stations_update();
            debug_time_skip(Clock.paused);  // T with Shift: world steps at once (game log open)
            if (Clock.paused) continue;
        }
        if (!flight_world_step()) break;
        frame_wait(Clock);
        frame_time_measure(Clock, elapsed_ms());
        FlightTimeMs += Clock.frame_time;
        panel_popout_tick(fleet_record(PlayerCraft), Clock.frame_time);
        if (CrashSoundPause > 0) CrashSoundPause -= Clock.frame_time;
        game_clock_advance(Clock, minute_fired);
        if (!Options.interactive) continue;
        if (world_step_due(Clock)) elapse_time();
        command_ship_upkeep();  // cloak, field and reactor consumables
        command_list_drain();
        if (++frame % 100 == 1)
            game_log_above(1, "frame %lld, frame time %lld ms (world step %d ms), game clock %lld ms\n",
                           static_cast<long long>(frame), static_cast<long long>(Clock.measured), Clock.frame_time,
                           static_cast<long long>(game_clock_ms(Clock)));
    }
    game_log_printf("flight_run() ends with FlightState %d\n", FlightState);
    return FlightState;
}
