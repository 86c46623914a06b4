// The profiles screen: the ten player profiles with their saved-game slots; resume (from the
// player file or a slot), delete, start a new career (fe_newcareer), leave.
#include <cstdio>

#include "core/display.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_career.h"
#include "frontend/fe_newcareer.h"
#include "frontend/fe_entity.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_input.h"
#include "frontend/fe_records.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/kit2d.h"
#include "player/assetmgr.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "player/launch_bases.h"
#include "player/pl_fatal.h"
#include "player/player_file.h"
#include "sound/sndFXMgr.h"

namespace {

bool g_name_editing = false;

constexpr int kNoProfile = 99;

void settings_profile_set(int profile) {
    game_config().SetPlayerProfile(profile);
    game_config().Save();
}

// A new record for the run's player, replacing any earlier one.
PlayerRecord& player_new() {
    GameExit fatal;
    if (!player_record_create(player_library(), &fatal)) throw fatal;
    return *gamer;
}

// Reads the current profile's player file into a new record; without one there is no player and
// the profile becomes 99. Profile 99 (none) reads nothing.
void current_player_read() {
    const int profile = game_config().GetPlayerProfile();
    if (profile < 0 || profile > 9) {
        player_record_destroy();
        return;
    }
    player_new();
    if (gamer->LoadProfileSlot() != 0) {
        player_record_destroy();
        settings_profile_set(kNoProfile);
    }
}

// Saves the player to its profile (unless there is none) and drops it.
void player_save_and_drop() {
    if (!gamer) return;
    const int profile = game_config().GetPlayerProfile();
    if (profile >= 0 && profile <= 9) gamer->WritePlayerFile(profile);
    player_record_destroy();
}

int32_t profile_row_click(HotSpot spot) {
    SlotScreenState& s = slot_screen_state();
    const int row = spot.value;
    game_log_printf("profile row %d chosen\n", row);
    if (s.chosen_slot >= 0) row_marker(s.chosen_slot, false, true);
    s.chosen_slot = -1;
    if (s.chosen_profile >= 0 && s.chosen_profile < kProfileCount) row_marker(s.chosen_profile, false, false);
    s.chosen_profile = row;
    row_marker(row, true, false);
    slot_list(s.mode, row);
    button_bar();
    return s.profile_state[static_cast<size_t>(row)] == 3 && s.mode == kSlotsReplace ? 2 : 0;
}

void profile_rows_draw() {
    SlotScreenState& s = slot_screen_state();
    for (int p = 0; p < kProfileCount; ++p) {
        const int top = row_marker(p, p == s.chosen_profile, false);
        HotSpot* h = hotspot_add(2, top, kProfileColumn, top + s.button.rows - 1, kProfileColumn + s.button.columns - 1, p,
                                 profile_row_click);
        if (h) h->flags |= kHotReturnResult;
    }
}

// Leaving the screen with a player: the player-changed bit when another profile or a saved
// game was taken, the settings saved, ActiveScreen 11.
void profile_exit(int start_profile) {
    SlotScreenState& s = slot_screen_state();
    auto& c = game_config();
    const bool changed = c.GetPlayerProfile() != start_profile || s.saved_game_loaded;
    c.SetExitOption(changed ? 0x2000 : 0);
    c.Save();
    ActiveScreen = 11;
}

}  // namespace

void career_start(const CareerForm& form, int profile, int mode, bool free_row, int start_profile) {
    SlotScreenState& s = slot_screen_state();
    player_save_and_drop();
    if (mode == 1) DeleteProfileFiles(profile);
    settings_profile_set(profile);
    PlayerRecord& p = player_new();
    if (p.ReadPlayerFile(profile) != 0) p.Career = static_cast<uint16_t>(form.career());
    const AssetClass* type = form.chosen_type();
    if (free_row) career_form_apply(form, p);
    s.saved_game_loaded = true;
    const LaunchBaseRow* base = form.chosen_base() ? launch_base_find(form.chosen_base()->launch_base)
                                                   : launch_base_find(p.PrimaryLaunchBase);
    if (!base) throw assertion_failed_error("launch_bases[j].launch_base != 0");
    p.DefaultAsset();  // a form without a ship class starts without one ("NONE"), never without a model
    p.SetupNewPlayer(static_cast<int16_t>(base - launch_bases));
    if (free_row) career_form_apply(form, p);
    ReturnScreen = career_return_screen(*base);
    career_vehicle_set(p, type && form.career() <= 4 ? type->category : std::string("NONE"));
    personal_stock_fill(form, p);
    const int planet = planet_index(base->launch_base);
    if (planet >= 0) p.BindBaseProperties(planet);
    else game_log_printf("new career: no planet named '%s' to bind\n", base->launch_base);
    p.LogDateHeader();
    const bool asset = !p.AssetClass.empty() && p.AssetClass != "NONE";
    p.LogEntry(p.PrimaryLaunchBase,
               asset ? "START NEW CAREER WITH " + p.AssetClass : "START NEW CAREER WITH NO ASSET");
    game_log_printf("new career started: profile %d, '%s', career %d, base %s, asset %s, vehicle kind %d\n", profile,
                    p.Name.c_str(), p.Career, base->launch_base, p.AssetClass.c_str(), p.PlayerCraftGroup);
    profile_exit(start_profile);
    p.Finances = career_start_finances(p.Caste, p.Salary);
    p.UpdateRank();
    ActiveScreen = 11;
}

int profiles_screen(int mode) {
    SlotScreenState& s = slot_screen_state();
    auto& kit = plat::kit2d();
    const auto h = kit.hjustify();
    const auto v = kit.vjustify();
    kit.set_justify(plat::HJustify::Left, plat::VJustify::Bottom);
    const int start_profile = game_config().GetPlayerProfile();
    s.saved_game_loaded = false;
    auto sound = frontend_sound_load("fe10.wav");
    frontend_sound_play(sound);
    kit.erase();
    hotspots_clear(1, true);
    hover_highlight_forget();
    const int slot_mode = mode == 1 ? kSlotsReplace : kSlotsResume;
    auto career_files_delete = [] {
        plat::fs_remove(save_file_path(kFlightSaveName));
        plat::fs_remove(save_file_path(kCareerLogName));
    };
    if (mode == 1) {
        LoadScreenBackground("srs3.bmp");
        career_files_delete();
    } else {
        LoadScreenBackground("srs0.bmp");
    }
    const int32_t lock = icon_menu_lock(1);
    slot_pictures_load();
    s.mode = slot_mode;
    s.form_open = false;
    bool first_pass = true;
    for (bool done = false; !done;) {
        // A pass: the rows and slots drawn afresh from the files.
        s.chosen_slot = -1;
        s.chosen_profile = -1;
        hotspots_clear(1, true);
        hover_highlight_forget();
        image_draw_part(ScreenBackground, kFirstRowTop, 0, 400, 640, kFirstRowTop, 0, false);
        // The player the screen was entered with is saved; later passes hold only what the screen
        // read itself, which is on disk already (and whose career files mode 1 has removed).
        if (first_pass) player_save_and_drop();
        else player_record_destroy();
        first_pass = false;
        for (int p = 0; p < kProfileCount; ++p) {
            auto name = player_file_player_name(p);
            s.profile_state[static_cast<size_t>(p)] = name ? 1 : slot_mode == kSlotsReplace ? 3 : 0;
            s.names[static_cast<size_t>(p)] = name ? *name : "<AVAILABLE>";
        }
        profile_rows_draw();
        slot_list(slot_mode, -1);
        button_bar();
        current_player_read();
        if (mode == 1) career_files_delete();
        game_log_printf("profiles screen shown (mode %d)\n", mode);
        button_release_wait();
        const int32_t choice = choice_wait();
        game_log_printf("profiles screen choice %d (profile %d, slot %d)\n", choice, s.chosen_profile, s.chosen_slot);
        switch (choice) {
        case 3:
            if (s.chosen_profile >= 0) {
                if (s.chosen_profile == game_config().GetPlayerProfile()) {
                    player_record_destroy();
                    settings_profile_set(kNoProfile);
                }
                DeleteProfileFiles(s.chosen_profile);
            }
            break;
        case 1: {
            if (s.chosen_profile < 0) break;
            const int profile = s.chosen_profile, slot = s.chosen_slot;
            player_record_destroy();  // read by this screen from its file: nothing to save
            settings_profile_set(profile);
            PlayerRecord& p = player_new();
            if (slot < 0) {
                if (p.ReadPlayerFile(profile) != 0) {
                    p.DefaultAsset();  // a new career needs the asset it commands
                    p.SetupNewPlayer(0);
                    // A dock the star chart does not know binds no base.
                    const int planet = planet_index(p.DockLocation);
                    if (planet >= 0) p.BindBaseProperties(planet);
                    else game_log_printf("profile %d: no planet named '%s' to bind\n", profile, p.DockLocation.c_str());
                    // The new profile's name: the edit takes keys until Enter or Esc; an empty
                    // text or Esc keeps the name the set-up gave.
                    ProfileLine::BeginEdit(profile);
                    const std::string name = ProfileLine::TakeName();
                    if (!name.empty()) p.Name = name;
                    game_log_printf("profile %d named '%s'\n", profile, p.Name.c_str());
                }
            } else if (!saved_game_load(slot)) {
                // The slot was refused: the profile's own file is the player.
                if (p.ReadPlayerFile(profile) != 0) {
                    p.DefaultAsset();
                    p.SetupNewPlayer(0);
                }
                game_log_printf("resume: %s\n", s.last_error.c_str());
            }
            profile_exit(start_profile);
            ActiveScreen = ReturnScreen = kScreenFlight;
            done = true;
            break;
        }
        case 2: {
            if (s.chosen_profile < 0) break;
            const int profile = s.chosen_profile;
            const int state = s.profile_state[static_cast<size_t>(profile)];
            CareerForm form;
            if (state == 3) {
                if (!new_career_form(form)) break;  // cancelled: the next pass
            } else if (state != 0 && state != 1) {
                break;
            } else {
                if (EntityTable.castes.empty()) entities_load("entity.ini");
                career_field_change(form, kFieldStart);
            }
            career_start(form, profile, mode, state == 3 || state == 0, start_profile);
            done = true;
            break;
        }
        default:
            player_record_destroy();
            current_player_read();
            FlightState = 2;
            done = true;
            break;
        }
    }
    hotspots_clear(1, true);
    hover_highlight_forget();
    s.saved_game_loaded = false;
    frontend_sound_free(sound);
    slot_pictures_free();
    icon_menu_lock(lock);
    if (mode == 0) kit.set_justify(h, v);
    return ActiveScreen;
}

int DeleteProfileFiles(int profile) {
    int deleted = 0;
    const std::string pattern = save_file_path("player" + std::to_string(profile) + ".*");
    for (;;) {
        plat::FindData found;
        auto search = plat::fs_find_first(pattern, found);
        if (!search) break;
        if (!plat::fs_remove(save_file_path(found.name))) {
            debug_log_write("cannot delete " + save_file_path(found.name));
            break;
        }
        ++deleted;
    }
    return deleted;
}

void ProfileLine::BeginEdit(int line) {
    set_colour_rgb(255, 255, 255);
    line_edit_start("XXXXXXXXXXXXX", 110, line * 31 + 88);
    g_name_editing = true;
}
bool ProfileLine::Editing() { return g_name_editing; }

std::string ProfileLine::TakeName() {
    std::string text;
    while (g_name_editing && line_edit_active()) {
        int row = 0, column = 0, buttons = 0;
        mouse_read(row, column, buttons);  // repaints the page and pumps the window's messages
        if (window_close_requested()) {
            text.clear();
            break;
        }
        if (key_waiting()) {
            if (line_edit_key(key_read(), &text)) break;
        } else {
            plat::clock_sleep_ms(10);
        }
    }
    line_edit_free();
    g_name_editing = false;
    return text;
}
