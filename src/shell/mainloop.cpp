// The flight loop and the frame driver.
#include "shell/mainloop.h"

#include <algorithm>
#include <cstdio>

#include "controls/controls.h"
#include "hud/hud.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "world/fleet_craft.h"
#include "shell/game_config.h"
#include "shell/restart.h"
#include "shell/screens.h"
#include "shell/winmain.h"
#include "shell/zqmain.h"
#include "sound/zqsound.h"
#include "world/dynamic.h"
#include "world/region_step.h"
#include "world/update.h"

uint16_t ActiveScreen = kScreenFlight;
uint16_t ReturnScreen = kScreenFlight;
int32_t FlightState = 0;
char CommlinkLetter[2] = "";
int32_t SavedGameSlot = -1;
DynamicObject* PlayerCraft = nullptr;
int32_t FlightTimeMs = 0;
FrameClock Clock;
const int32_t kPeriods[8] = {500, 250, 200, 150, 350, 300, 400, 2500};
int32_t MenuViewKey = 0;
int32_t LastMenuViewKey = -1;

namespace {
bool g_pending_commlink = false;
uint8_t g_effect_settings[7] = {};

void minute_fired(int32_t) {}  // the event queue of the regions fires here once it exists
}  // namespace

int32_t frame_time_measure(FrameClock& c, int64_t now) {
    int64_t t = now - c.last_time;
    c.last_time = now;
    c.measured = t;
    c.red_alert += static_cast<int32_t>(std::clamp<int64_t>(t, 0, 1 << 30));
    if (c.time_scale > 0)
        t <<= c.time_scale;
    else if (c.time_scale < 0)
        t >>= -c.time_scale;
    t = std::clamp<int64_t>(t, 5, 500);
    if (c.film) t = 40;
    c.frame_time = static_cast<int32_t>(t);
    return c.frame_time;
}

int64_t frame_shortest_ms(const FrameClock& c) {
    constexpr int64_t kShortest = 5;
    if (c.film) return kShortest;
    if (c.time_scale > 0) {
        const int n = std::min<int>(c.time_scale, 16);
        return std::max<int64_t>(1, (kShortest + (int64_t{1} << n) - 1) >> n);
    }
    if (c.time_scale < 0) return kShortest << std::min<int>(-c.time_scale, 16);
    return kShortest;
}

void frame_wait(const FrameClock& c) {
    const int64_t rest = c.last_time + frame_shortest_ms(c) - elapsed_ms();
    if (rest > 0) plat::clock_sleep_ms(rest);
}

int64_t game_clock_ms(const FrameClock& c) {
    return int64_t{c.game_minutes} * 60000 + (60000 - c.minute_countdown);
}

void game_clock_advance(FrameClock& c, void (*fired)(int32_t)) {
    c.minute_countdown -= c.frame_time;
    while (c.minute_countdown < 0) {
        ++c.game_minutes;
        c.minute_countdown += 60000;
        if (fired) fired(c.game_minutes);
    }
}

void frame_ticks_advance(FrameClock& c) {
    for (auto& d : c.countdown) d = std::max(0, d - c.frame_time);
    if (!c.paused) {
        c.tick_remainder -= c.frame_time;
        if (c.tick_remainder <= 0) {
            c.tick_remainder += 100;
            ++c.tick_counter;
        }
    }
    c.blink750 = (c.minute_countdown % 750) > 600;
    c.rotating_bit = 1 << ((c.minute_countdown / 100) & 15);
}

void periods_add(FrameClock& c) {
    for (auto& p : c.period) p += c.frame_time;
}

void periods_drop(FrameClock& c) {
    for (int i = 0; i < 8; ++i)
        if (c.period[i] > kPeriods[i]) c.period[i] -= kPeriods[i];
}

void timed_flags_advance(FrameClock& c) {
    for (int i = 0; i < 3; ++i) {
        if (c.timed[i] <= 0) continue;
        c.timed[i] = std::max(0, c.timed[i] - c.frame_time);
        if (c.timed[i] == 0) c.timed_flags &= static_cast<uint8_t>(~(1u << i));
    }
}

bool film_frame_take(FrameClock& c, bool (*save)(const char*)) {
    if (!c.film || !plat::fs_exists("SHOTS")) return false;
    char name[64];
    std::snprintf(name, sizeof name, "SHOTS\\flm%05ld.%s", static_cast<long>(c.film_frame), "BMP");
    save(name);
    ++c.film_frame;
    return true;
}

bool world_step_due(FrameClock& c) {
    c.world_step_countdown -= c.frame_time;
    if (c.world_step_countdown >= 0) return false;
    c.world_step_countdown += 12000;
    return true;
}

void menu_frame_gate() {
    if (HideCockpit) MenuViewKey = 30;
    if (MenuViewKey != LastMenuViewKey) {
        LastMenuViewKey = MenuViewKey;
        return;
    }
    // A craft beaming up runs no menus.
    if (PlayerCraft && PlayerCraft->manoeuvre == kManBeamUp) return;
    if (menu_chain_open()) menus_frame();
}

void frame_render() {
    const char* names[7] = {"DynamicStarsFX", "NonPlayerFX", "HyperspaceFX", "HyperJumpFX",
                            "CloakFX",        "ContrailFX",  "FlightPathTrails"};
    for (int i = 0; i < 7; ++i) g_effect_settings[i] = game_config().GetBool(names[i]) ? 1 : 0;
    FlightPathTrails = g_effect_settings[6];
    if (ActiveScreen != kScreenFlight) return;
    if (!Clock.paused) Clock.blink400 = (Clock.tick_counter % 4) < 2;
    if (ViewState == 32) cockpit_view_select(1);
    draw_all();
    if (PlayerCraft) sound_engine_loop(PlayerCraft);
    sound_update();
}

int32_t flight_run() {
    FlightState = 0;
    Clock.last_time = elapsed_ms();
    Clock.frame_time = 100;
    g_pending_commlink = false;
    int64_t frame = 0;
    for (;;) {
        pump_messages();
        if (!Options.interactive) game_log_printf("Frame Time %08d\r", Clock.frame_time);
        if (FlightState == 2) break;
        crew_messages_draw();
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
            if (Clock.paused) {
                flight_keys();
                continue;
            }
            flight_keys();
        }
        if (FlightState == 2) break;
        frame_ticks_advance(Clock);
        regions_mark_for_step();
        periods_add(Clock);
        live_regions_step(Clock.frame_time);
        periods_drop(Clock);
        frame_wait(Clock);
        frame_time_measure(Clock, elapsed_ms());
        FlightTimeMs += Clock.frame_time;
        if (CrashSoundPause > 0) CrashSoundPause -= Clock.frame_time;
        game_clock_advance(Clock, minute_fired);
        if (!Options.interactive) continue;
        if (world_step_due(Clock)) elapse_time();
        if (++frame % 100 == 1)
            game_log_above(1, "frame %lld, frame time %lld ms (world step %d ms), game clock %lld ms\n",
                           static_cast<long long>(frame), static_cast<long long>(Clock.measured), Clock.frame_time,
                           static_cast<long long>(game_clock_ms(Clock)));
    }
    game_log_printf("flight_run() ends with FlightState %d\n", FlightState);
    return FlightState;
}
