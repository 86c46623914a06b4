// Screen switching, the options screen and the profile save.
#include "shell/screens.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/menu_driver.h"
#include "controls/controls.h"
#include "player/craft_stores.h"
#include "frontend/frontend.h"
#include "hud/hud.h"
#include "hud/tacops.h"
#include "player/player.h"
#include "regions/route.h"
#include "regions/transition.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/probes.h"
#include "core/data_error.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/input_state.h"
#include "shell/intro.h"
#include "shell/mainloop.h"
#include "shell/restart.h"
#include "shell/winmain.h"
#include "sound/zqsound.h"
#include "terrain/zqpte.h"

namespace {
uint16_t g_last_screen = 0;
int32_t g_screen_changed = 0;
uint16_t g_screen_entry = 0;

struct Remembered {
    int32_t width = 0, height = 0;
    bool effects = false, music = false;
    int32_t fx_volume = 0, music_volume = 0;
    int32_t controller = 0, hat_mode = 0, throttle = 0;

    static Remembered now() {
        auto& c = game_config();
        return {ScreenWidth,         ScreenHeight,          c.IsEffectsOn(),
                c.IsMusicOn(),       c.GetSoundFXVolume(),  c.GetMusicVolume(),
                c.GetInt("Controller"), c.GetInt("PrimaryHatMode"), c.GetInt("Throttle")};
    }
    bool sound_changed(const Remembered& o) const {
        return effects != o.effects || music != o.music || fx_volume != o.fx_volume || music_volume != o.music_volume;
    }
    bool controller_changed(const Remembered& o) const {
        return controller != o.controller || hat_mode != o.hat_mode || throttle != o.throttle;
    }
};

void wait_mouse_released() {
    for (int i = 0; i < 1000 && mouse_buttons_read(); ++i) {
        pump_messages();
        mouse_buttons_look();
    }
}

}  // namespace

void screen_switch_reset() {
    g_last_screen = 0;
    g_screen_changed = 0;
}

void location_sync() {
    if (!PlayerCraft || !PlayerCraft->region || !gamer) return;
    gamer->SetCurrentLocation(region_location_name(*PlayerCraft->region));
}

namespace {
// The player changed on the screens (a new career, a resumed profile or slot) or no world built
// for this player yet: the restart comes before the flight.
bool restart_pending() {
    return (game_config().GetExitOption() & 0x2000) != 0 || SavedGameSlot < 0 || !PlayerCraft;
}
}  // namespace

void destination_apply() {
    // The front end marks the destination pending when the navigation computer ran; the screen
    // leaves the chosen place's name in the player record's nav point.
    if (!NavigationChanged || !PlayerCraft) return;
    if (!gamer || gamer->NavPoint.empty()) return;
    NavigationChanged = 0;
    region_course_set(PlayerCraft->region, gamer->NavPoint.c_str());
}

int32_t screen_switch() {
    location_sync();
    if (ActiveScreen != g_last_screen && ActiveScreen != kScreenQuit && ActiveScreen != kScreenLeaveFlight) {
        g_screen_changed = 1;
    }
    if (ActiveScreen != g_last_screen) {
        game_log_above(0, "Initializing frontend with %d\n", ActiveScreen);
        const uint16_t s = ActiveScreen;
        if (s == 1 || s == 2 || s == 5 || s == 6) sound_stop_all();
        if (s == 17 && CommlinkLetter[0] != 0 && std::strcmp(CommlinkLetter, "M") != 0) sound_stop_all();
        // The two requests are not screens: keep the screen they were made from, so that
        // answering them gives that screen back.
        if (s != kScreenQuit && s != kScreenLeaveFlight) g_last_screen = ActiveScreen;
        g_screen_entry = 1;
        g_screen_changed = 1;
    }
    if (management_screen(ActiveScreen)) {
        NavigationChanged = 0;
        key_flush();
        // The commlink's official message of the player's death goes to the front end with the
        // screen; it is shown once.
        if (ActiveScreen == 17 && (CommlinkLetter[0] == 'K' || CommlinkLetter[0] == 'D')) {
            FrontEndRequest = CommlinkLetter;
            CommlinkLetter[0] = 0;
        }
        const Remembered before = Remembered::now();
        FrontEndDrawing = 1;
        frontend_enter(ActiveScreen);
        FrontEndDrawing = 0;
        keyboard_open();
        const Remembered after = Remembered::now();
        if (before.sound_changed(after)) {
            sound_close();
            sound_init();
        }
        if (before.controller_changed(after)) control_open();
        int32_t w, h;
        resolution_setting(w, h);
        if (w != before.width || h != before.height) WindowResize(w, h);
        wait_mouse_released();
        // A destination picked for a player who is changed or not yet in a world waits for the
        // restart: the flight loop sets the course from the new craft's region.
        if (!restart_pending()) destination_apply();
    } else if (ActiveScreen == kScreenOptions || ActiveScreen == kScreenQuit) {
        options_screen_run();
    } else if (ActiveScreen == kScreenFlight) {
        if (!restart_pending()) destination_apply();
    } else if (ActiveScreen != kScreenLeaveFlight) {
        ActiveScreen = kScreenQuit;
    }
    const int32_t exit_option = game_config().GetExitOption();
    if (exit_option & 0x2000) {
        game_config().SetExitOption(exit_option & ~0x2000);
        game_log_above(0, "PLAYER CHANGED TO %d\n", game_config().GetPlayerProfile());
        game_config().Save();
        // The profiles screen has just restored save\player.sav from the resumed profile or
        // slot (a new career passes the dock, which replaces the bit): the world in memory is an
        // earlier one, so no flight save is written. The restart reads the restored file.
        SavedGameSlot = -1;
    }
    if (ActiveScreen == kScreenFlight && g_screen_changed) {
        game_log_above(0, "Exit_option is %d\n", game_config().GetExitOption());
        game_log_above(0, "Active Screen is %d\n", ActiveScreen);
        game_log_above(0, "Return Screen is %d\n", ReturnScreen);
        g_screen_changed = 0;
        Clock.countdown[1] = 0;
        frame_clear();
        // Back on the tactical map: the cursor point returns to the map's kept centre and the
        // planet looked at is forgotten.
        if (ViewState == 32) tacops_cursor_to_centre();
        g_last_screen = kScreenFlight;
        LastMenuViewKey = -1;
        // The screens may have changed the probe slots and every craft's stores: the probes and
        // the launcher lists of the craft in service follow them.
        probe_update();
        for (int slot = 0; slot <= kSlotLastVehicle; ++slot) {
            FleetCraftRecord& r = fleet_craft(slot);
            if (r.in_service == kCraftOut || r.in_service == kCraftOutAlso) stores_list_rebuild(&r);
        }
    }
    if (ActiveScreen == kScreenQuit) {
        ActiveScreen = g_last_screen;
        return 1;
    }
    if (ActiveScreen == kScreenLeaveFlight) {
        ActiveScreen = g_last_screen;
        return 2;
    }
    return FlightState;
}

void options_screen_run() {
    const Remembered before = Remembered::now();
    game_config().Save();
    key_flush();
    FrontEndDrawing = 1;
    ActiveScreen = kScreenOptions;
    frontend_enter(kScreenOptions);
    FrontEndDrawing = 0;
    wait_mouse_released();
    keyboard_open();
    const Remembered after = Remembered::now();
    if (before.sound_changed(after)) {
        sound_close();
        sound_init();
    }
    control_open();
    int32_t w, h;
    resolution_setting(w, h);
    WindowResize(w, h);
    LastMenuViewKey = -1;
}

bool profile_save() {
    if (!gamer || gamer->NoSave) return true;
    elapse_time();
    // The profiles screen is no career's way back: a career it was left with (no other one
    // resumed or begun) keeps the return screen it was read with.
    const bool profiles = ActiveScreen == kMenuSavedGamesScreen || ActiveScreen == kNewCareersScreen;
    ReturnScreen = profiles ? static_cast<uint16_t>(gamer->SavedReturnScreen) : ActiveScreen;
    const int32_t profile = game_config().GetPlayerProfile();
    bool saved = true;
    if (profile >= 0 && profile <= 9 && gamer->SaveProfileSlot() != 0) {
        game_log_printf("Player profile %d could not be written\n", profile);
        saved = false;
    }
    game_log_above(0, "Writing kvlconfig.ini with index %d\n", profile);
    // Settings that cannot be written are told on the main menu, as a career that cannot be.
    if (!game_config().Save()) {
        notice_post("SETTINGS NOT SAVED: " + game_config().LastError());
        saved = false;
    }
    return saved;
}
