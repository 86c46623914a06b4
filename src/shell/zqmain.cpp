// Start-up, the main game function and the orderly shutdown.
#include "shell/zqmain.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "controls/controls.h"
#include "frontend/frontend.h"
#include "gfx/gfx.h"
#include "hud/animate.h"
#include "hud/hud.h"
#include "hud/object_debug.h"
#include "core/data_error.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/mathlib.h"
#include "core/view_state.h"
#include "core/palette.h"
#include "platform/clock.h"
#include "platform/file_open.h"
#include "platform/fs.h"
#include "regions/connect.h"
#include "regions/light_ramp.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "world/formation.h"
#include "world/target_list.h"
#include "world/model_group.h"
#include "regions/route.h"
#include "core/names.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/objects.h"
#include "platform/input.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "player/player_file.h"
#include "player/setup_paths.h"
#include "resource/digest.h"
#include "resource/mfs.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "shell/game_hooks.h"
#include "shell/intro.h"
#include "shell/intro_glue.h"
#include "core/language.h"
#include "shell/mainloop.h"
#include "core/palette.h"
#include "core/random.h"
#include "world/fleet_craft.h"
#include "shell/restart.h"
#include "shell/savegame.h"
#include "player/pl_profile.h"
#include "shell/screens.h"
#include "shell/winmain.h"
#include "sound/sndFXMgr.h"
#include "sound/sound_host.h"
#include "sound/zqsound.h"
#include "terrain/pte.h"
#include "terrain/zqpte.h"
#include "world/dyn_gen.h"

namespace {
void mfs_message_hook() { pump_messages(); }
}  // namespace

void language_option(int n) {
    if (n < 1 || n > 10) return;
    // As the list says: only a plain file (or a link to one) that can be read is a language to
    // choose.
    std::string why;
    if (!language_file_present(n - 1, &why)) {
        // Nothing readable of that name (a link to nothing, a folder, a pipe, a device); else a
        // file that is there and cannot be read, with the reason.
        const bool absent = why == plat::kNoSuchFile || why == plat::kFolderHasName || why == plat::kNotPlainFile ||
                            why == plat::kLinkToNothing;
        if (absent)
            throw GameExit("Language " + std::to_string(n) + " is not in the game folder (" + language_file_name(n - 1) +
                               " is missing or no plain file); -L? lists the languages it holds\n",
                           1);
        throw GameExit("Language " + std::to_string(n) + " cannot be read (" + language_file_name(n - 1) + ": " + why +
                           "); -L? lists the languages it holds\n",
                       1);
    }
    std::string error;
    if (!language_load(n - 1, &error)) throw GameExit(error + "\n", -1);
    std::fprintf(stderr, "%s\n", text_lookup("ZQFLIGHT_LANG_SET"));
}

void init(int argc, char** argv) {
    game_hooks_install();
    // 1. Options.
    Options = options_parse(argc, argv);
    if (Options.list_languages) {
        std::printf("%s\n", text_lookup("ZQFLIGHT_LANG_LIST"));
        // Only the languages whose file the game folder holds: another could not be chosen.
        static const char* const names[5] = {"English", "Deutsch", "Francais", "Espanol", "Italiano"};
        // A file there that cannot be read is named with the reason instead.
        for (int n = 1; n <= 10; ++n) {
            const char* file = language_file_name(n - 1);
            std::string why;
            if (language_file_present(n - 1, &why)) std::printf("%d: %s\n", n, n <= 5 ? names[n - 1] : file);
            else if (why != plat::kNoSuchFile)
                std::fprintf(stderr, "%s: %s; language %d cannot be chosen\n", file, why.c_str(), n);
        }
        std::fflush(stdout);
        throw GameExit("", 10);
    }
    if (Options.language_given) language_option(Options.language);
    Sound3DMode = Options.sound_mode;
    // 2. The debug letters need the game log.
    if (!game_log()) Options.invulnerable = Options.quiet_world = false;

    // 3. Install settings. A failure here is fatal: it must not look like a normal exit.
    std::string error;
    if (!cdrom_path_load("kvlsetup.ini", &error)) throw GameExit(error + "\n", -1);
    if (setup_paths_load() != 0) throw GameExit("Cannot read [setup] of kvlsetup.ini\n", 1);
    if (const std::string why = home_folder_problem(); !why.empty())
        throw GameExit("Invalid home= entry in kvlsetup.ini: " + home_folder() + ": " + why + "\n", 1);
    if (std::string refused; !home_folder_lock(home_folder(), &refused)) throw GameExit(refused + "\n", 1);
    digest_key_load("kvlsetup.ini");

    // 4. The five resource libraries.
    MFSset_message_hook(mfs_message_hook);
    gfx_set_shell_services(gfx_resource_library_services([] { return kvl::rand(); }));
    for (int i = 0; i < 5; ++i) {
        LibraryHandles[i] = MFSopen(0, kLibraryNames[i]);
        if (LibraryHandles[i] == 0) {
            // The text first: the shutdown frees the language table.
            const std::string message = std::string(text_lookup("ZQFLIGHT_MFS_ERR1")) + " " + kLibraryNames[i] + "\n";
            ResourcesLoaded = 1;  // close what was opened
            game_shutdown();
            throw GameExit(message, 1);
        }
    }
    SoundLibrary = LibraryHandles[4];

    // 5. Asset table.
    game_log_above(1, "Resource files loaded ok\n");
    player_library_set(LibraryHandles[0]);
    const int assets = asset_manager().Load("assets.ini");
    ResourcesLoaded = 1;
    // The asset classes are every craft's and career's: the game does not start without them.
    if (assets != 0) data_file_fatal("ASSETS.INI", assets < 0 ? asset_manager().LoadError() : kTableDigestMismatch);
    std::fprintf(stderr, "Resource files loaded ok\n");

    // 6. Seed, language again.
    kvl::srand(static_cast<uint32_t>(plat::clock_calendar_seconds()));
    if (!language_load(0, &error)) throw GameExit(error + "\n", -1);

    // 7. The class database, the object table and the region connections (fatal when bad).
    class_load(LibraryHandles[0], "objclass.dat");
    objects_load(LibraryHandles[0], "objects.dat");
    connect_load(LibraryHandles[0], "connect.dat");

    // 8. Random values.
    game_log_printf("randomising\n");
    random_randomise();

    // 9. Work areas and the sine table.
    if (Options.interactive) {
        game_log_printf("Misc allocations\n");
        animate_init();
        game_log_printf("Setup sin() table\n");
        sine_table_build();
    }
    // 10. Instant creation.
    game_log_printf("iam_init()\n");
    iam_init();

    // 11. Fleet craft records and the player record.
    if (Options.interactive) {
        game_log_printf("alloc mtds\n");
        fleet_craft_records_init();
        game_log_above(1, "new PLAYER\n");
        GameExit fatal;
        if (!player_record_create(player_library(), &fatal)) throw fatal;
        // The player's data tables, read with the record: none may be missing or refused.
        if (data_tables_load(player_library()) != 0) {
            const std::string& refused = data_tables_error();
            const size_t colon = refused.find(": ");
            data_file_fatal(refused.substr(0, colon), colon == std::string::npos ? "" : refused.substr(colon + 2));
        }
    }

    // 12. Settings.
    game_config().Load();
    std::fprintf(stderr, "System files loaded ok\n");

    // 13. Input devices.
    game_config().OpenInputDevices(&plat::input_devices());

    // 14. Races and castes.
    game_log_printf("alliance_init()\n");
    alliance_init();

    // 15. Window, palette, commlink, terrain, sound, keyboard, scenery, controller.
    if (Options.interactive) {
        game_log_printf("WindowResize()\n");
        int32_t w, h;
        resolution_setting(w, h);
        WindowResize(w, h);
        game_log_printf("palette_load()\n");
        palette_load(0);
        game_log_printf("Initialise Commlink\n");
        crew_messages_reset();
        game_log_printf("Initialise pte\n");
        pte_init();
        game_log_printf("sound_init()\n");
        sound_init();
        game_log_printf("keyboard_open()\n");
        keyboard_open();
        scenery_drawers_install();
        object_debug_install();
        // The light ramp follows the player craft's region, or the tactical map's while it
        // shows a surface (the map's surface view is not drawn yet, so its region leaves the ramp).
        palette_set_view_source([] {
            LightRampView v;
            v.player_craft = PlayerCraft != nullptr;
            v.craft_region = PlayerCraft ? PlayerCraft->region : nullptr;
            v.map_region = TacOpsRegion;
            v.world_minutes = static_cast<uint32_t>(Clock.game_minutes);
            return v;
        });
        game_log_printf("Initialise debris\n");
        debris_init();
        game_log_printf("Initialise stars\n");
        stars_init();
        game_log_printf("Initialise planet\n");
        planet_init(200000);
        game_log_printf("control_open()\n");
        control_open();
    }
    target_list_init();
    game_log_printf("init() completed\n");
}

void world_tables_free() {
    target_list_free();
    regions_free();
    objects_free();
    name_table_free();
    texture_cache_free();
    pte_free();
    language_free();
}

void game_shutdown() {
    explosion_presets_close();
    if (ShutdownDone) return;
    ShutdownDone = 1;
    game_log_printf("-- Game shutting down --\n");
    sound_close();
    if (ResourcesLoaded) MFScloseall();
    SoundLibrary = 0;
    key_flush();
    if (gamer) {
        data_tables_free();
        player_record_destroy();
    }
    pte_close();
    planet_free();
    cdrom_path_free();
    world_reset(false);
    route_cache_free();
    regions_reset();
    groups_flush_all();
    world_tables_free();
    class_free();
    setup_paths_free();
    pteShutdown();
    sound_device_release();
    if (std::FILE* log = game_log(); log && log != stdout && log != stderr) std::fclose(log);
    game_log_set(nullptr, 0);
}

uint16_t menu_first_screen(int menu_result, bool back_to_profiles) {
    if (menu_result == 2) back_to_profiles = true;
    if (menu_result == 4 && ReturnScreen == kMenuSavedGamesScreen) back_to_profiles = false;
    return back_to_profiles ? kNewCareersScreen : ReturnScreen;
}

int game_main(int argc, char** argv) {
    StartDirectory = plat::fs_current_directory();
    while (StartDirectory.size() > 1 && (StartDirectory.back() == '/' || StartDirectory.back() == '\\'))
        StartDirectory.pop_back();
    setenv("USE_MFS", "1", 1);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::fprintf(stderr, "KVL%sRelease %s, Version %s of %s\n", " ", kReleaseLabel, kVersionText, kBuildDate);

    language_clear();
    std::string error;
    if (!language_load(0, &error)) throw GameExit(error + "\n", -1);
    PlayerCraft = nullptr;
    init(argc, argv);

    if (!Options.interactive) {
        if (!game_log()) game_log_set(stderr, 1);
        game_log_printf("Starting Server Session %d \n", game_config().GetPlayerProfile());
        ActiveScreen = kScreenFlight;
        restart();
        flight_run();
        savegame_write();
        SavedGameSlot = -1;
        game_shutdown();
        return 0;
    }

    intro_connect_shell();
    intro_play();
    bool skip_menu = Options.skip_menu;
    // A career whose file could not be written at the end of its flight stays in memory: it is
    // not read back from the older file, and the next flight's end writes it again.
    bool unsaved = false;
    for (;;) {
        bool back_to_profiles = false;
        if (gamer && unsaved) {
            ActiveScreen = ReturnScreen == 25 ? kScreenFlight : ReturnScreen;
        } else if (gamer && (game_config().GetPlayerProfile() < 0 || game_config().GetPlayerProfile() > 9)) {
            // No current profile (99: a career lost, a profile deleted, a quick start not saved):
            // nothing to resume, and no other profile's career is taken for it.
            game_log_printf("No current profile (%d): the profiles screen\n", game_config().GetPlayerProfile());
            player_record_destroy();
            back_to_profiles = true;
        } else if (gamer) {
            if (gamer->LoadProfileSlot() != 0) {
                game_log_printf("Loaded player %d, status is %d\n", game_config().GetPlayerProfile(), gamer->Status);
                if (const std::string damage = player_file_damage(game_config().GetPlayerProfile()); !damage.empty())
                    notice_post(damage + " (the file is kept as it is; L on the main menu lists it).");
                player_record_destroy();
                back_to_profiles = true;
            } else {
                game_log_printf("Player %d resumed: '%s', return screen %d\n", game_config().GetPlayerProfile(),
                                gamer->Name.c_str(), ReturnScreen);
                ActiveScreen = ReturnScreen;
                if (ReturnScreen == 25) ActiveScreen = ReturnScreen = kScreenFlight;
            }
        } else {
            back_to_profiles = true;
        }
        // What could not be read or written is shown before a flight: a resumed career that goes
        // straight into flight shows the main menu first when something is to be told (the
        // management screens, the profiles screen among them, show it in a box themselves).
        if (skip_menu && !back_to_profiles && !notices_waiting().empty() && ActiveScreen == kScreenFlight) skip_menu = false;
        // The career's way back; the menu sets its own, and LOAD's profiles screen is none.
        const uint16_t career_return = ReturnScreen;
        int result = 0;
        if (!skip_menu) {
            music_restart();
            result = main_menu_run();
            music_stop();
            if (result == 1) break;
        }
        // Quick start from the menu; skipping the menu with a player never set up starts the
        // quick-start player too, so that the flight has a craft and a start region.
        if (result == 5 || result == 6 || (skip_menu && gamer && gamer->StartRegion.empty())) {
            // The menu's quick start is a new game: the world and the career log of the game
            // before are not the new player's, and its scenario starts anew.
            if (result == 5 || result == 6) career_files_remove();
            quick_player_create(result == 5 || result == 6);
            back_to_profiles = false;
        }
        skip_menu = false;
        ActiveScreen = menu_first_screen(result, back_to_profiles);
        // LOAD shows the profiles screen; left without a resume, the career keeps its return screen.
        if (result == 4 && ActiveScreen == kMenuSavedGamesScreen) ReturnScreen = career_return;
        mouse_presses_disarm();  // the click that left the main menu opens no menu in flight
        FlightState = flight_run();
        sound_close();
        savegame_write();
        SavedGameSlot = -1;
        unsaved = !profile_save();
        // Quitting with a career that could not be written shows the main menu first, which
        // says so; closing the window leaves at once (the message is on standard error).
        if ((FlightState == 1 && !unsaved) || window_close_requested()) break;
        sound_init();
    }
    game_shutdown();
    return 0;
}
