// The profiles screen: the ten player profiles with their saved-game slots; resume (from the
// player file or a slot), delete, start a new career (fe_newcareer), leave.
#include <cctype>
#include <cstdio>
#include <vector>

#include "core/display.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/data_error.h"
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
// Free rows open the new-career form: always while a profile is being replaced; when resuming,
// while the current profile has no career to go on with (none, one that is over, the quick
// start's).
bool g_new_careers = false;

constexpr int kNoProfile = 99;
constexpr const char* kDamagedRow = "<DAMAGED>";
// The chosen damaged row's reason is written in two lines under the rows, above the buttons.
constexpr int kStatusRow = 386, kStatusRows = 36;
constexpr const char* kNewCareerOverDamaged =
    "Start a new career on this row? The damaged file is replaced when the new career is saved; the row's saved games "
    "stay.";

bool row_damaged(int profile) {
    return profile >= 0 && profile < kProfileCount && !slot_screen_state().damage[static_cast<size_t>(profile)].empty();
}

// The status lines under the rows: the text (upper-cased, at most two lines) or nothing.
void status_line(const std::string& text) {
    image_draw_part(ScreenBackground, kStatusRow, 0, kStatusRows, 640, kStatusRow, 0, false);
    if (text.empty()) return;
    set_colour_rgb(255, 85, 85);
    std::string shout = text;
    for (char& c : shout) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<std::string> lines = text_wrap(shout, 600);
    for (size_t i = 0; i < lines.size() && i < 2; ++i) DrawText(kStatusRow + 2 + 16 * static_cast<int>(i), 320, kAlignCentre, lines[i]);
    game_log_printf("profiles screen says: %s\n", text.c_str());
}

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
    status_line(s.damage[static_cast<size_t>(row)]);
    if (s.profile_state[static_cast<size_t>(row)] != 3) return 0;
    // A new career over a damaged file only when the player says so.
    if (row_damaged(row) && !message_box({s.damage[static_cast<size_t>(row)], kNewCareerOverDamaged}, true)) return 0;
    return 2;
}

// The rows; when resuming, a free row takes no click (it has nothing to resume) unless it offers
// a new career.
void profile_rows_draw() {
    SlotScreenState& s = slot_screen_state();
    for (int p = 0; p < kProfileCount; ++p) {
        const int top = row_marker(p, p == s.chosen_profile, false);
        if (s.mode == kSlotsResume && s.profile_state[static_cast<size_t>(p)] == 0 && !row_damaged(p)) continue;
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
    // A damaged row keeps its files: its player file is replaced only when the new career is
    // saved, and its saved games stay.
    if (mode == 1 && !row_damaged(profile)) DeleteProfileFiles(profile);
    // A new career starts with no world and an empty log, whoever flew before.
    career_files_remove();
    settings_profile_set(profile);
    PlayerRecord& p = player_new();
    if (p.ReadPlayerFile(profile) != 0) p.Career = static_cast<uint16_t>(form.career());
    p.CareerFilesKeptClear();  // the row's earlier flight and log are no part of the new career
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
    // The flight saved game and career log on disk belong to the profile the screen opened with.
    // When its player file cannot be read they may be all that is left of it: they stay until a
    // career is started or resumed.
    const bool keep_career_files = !player_file_damage(start_profile).empty();
    auto replaced_career_files_delete = [&] {
        if (keep_career_files) game_log_printf("profiles screen: the career files of damaged profile %d are kept\n", start_profile);
        else career_files_remove();
    };
    if (mode == 1) {
        LoadScreenBackground("srs3.bmp");
        replaced_career_files_delete();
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
        // What the current profile's read would tell (its flight save left out) is told again by
        // the read that resumes it.
        const size_t notices_before = notices_waiting().size();
        current_player_read();
        notices_keep(notices_before);
        // Decided after the read: a current profile whose file is missing (a fresh folder) is
        // none from here on, as it will be the next time the screen opens.
        const int current_profile = game_config().GetPlayerProfile();
        g_new_careers = slot_mode == kSlotsReplace || current_profile < 0 || current_profile > 9 ||
                        (gamer && (gamer->CareerOver() || gamer->IsQuickStart()));
        for (int p = 0; p < kProfileCount; ++p) {
            const size_t i = static_cast<size_t>(p);
            std::string why;
            auto name = player_file_player_name(p, &why);
            const bool damaged = !name && plat::fs_exists(player_file_path(p));
            s.damage[i] = damaged ? why : std::string();
            s.profile_state[i] = name ? 1 : slot_mode == kSlotsReplace || (g_new_careers && !damaged) ? 3 : 0;
            s.names[i] = name ? *name : damaged ? kDamagedRow : "<AVAILABLE>";
            game_log_above(1, "profile row %d shows '%s'%s%s\n", p, s.names[i].c_str(), damaged ? ": " : "", s.damage[i].c_str());
        }
        profile_rows_draw();
        slot_list(slot_mode, -1);
        button_bar();
        status_line({});
        if (mode == 1) replaced_career_files_delete();
        if (mode == 0 && g_new_careers) game_log_printf("profiles screen: free rows start new careers\n");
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
            // A chosen slot is read whole first; one that would not load is named on the screen and
            // the profile's own file is taken instead.
            bool from_slot = false;
            if (slot >= 0) {
                std::string error;
                from_slot = saved_game_read(profile, slot, &error).has_value();
                if (!from_slot) {
                    game_log_printf("resume: %s\n", error.c_str());
                    message_box({"Saved game not loaded: " + error, "The profile's own file is taken instead."}, false);
                }
            }
            if (!from_slot && row_damaged(profile)) {
                // Nothing to resume: a new career on the row, when the player says so.
                if (!message_box({s.damage[static_cast<size_t>(profile)], kNewCareerOverDamaged}, true)) break;
                // The name on the row (Enter takes it, Esc keeps the default), then the career with
                // the form's first choices.
                ProfileLine::BeginEdit(profile);
                CareerForm form;
                form.name = ProfileLine::TakeName();
                if (EntityTable.castes.empty()) entities_load("entity.ini");
                career_field_change(form, kFieldStart);
                game_log_printf("profile %d named '%s'\n", profile, form.name.c_str());
                career_start(form, profile, mode, true, start_profile);
                done = true;
                break;
            }
            player_record_destroy();  // read by this screen from its file: nothing to save
            settings_profile_set(profile);
            PlayerRecord& p = player_new();
            if (from_slot ? !saved_game_load(slot) : p.ReadPlayerFile(profile) != 0) {
                // Changed on disk since the screen read it.
                const std::string why = player_file_damage(profile);
                message_box({"Not resumed: " + (from_slot ? s.last_error : why.empty() ? player_file_path(profile) : why)},
                            false);
                break;
            }
            notices_show();  // a flight save left out, named
            if (gamer->CareerOver()) {
                // Nothing to go on with: said on the screen, which stays (its free rows now start
                // new careers, as the current profile's career is over).
                const std::string text = "The career of " + gamer->Name + " is over (" + gamer->StatusName() +
                                         "): it cannot be resumed. A free row starts a new career.";
                game_log_printf("resume: %s\n", text.c_str());
                message_box({text}, false);
                break;
            }
            profile_exit(start_profile);
            ActiveScreen = ReturnScreen = gamer->FlightSaveLeftOut ? ReturnScreen : kScreenFlight;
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
            // Closing the window ends the game from here: the player held now is the one this
            // screen read from its file, so nothing is written for it (a file whose flight save
            // could not be read would lose it). Leaving for the main menu reads it again.
            if (!window_close_requested()) current_player_read();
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
    game_log_printf("profile %d name edit started\n", line);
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
            frontend_pass_wait(10);
        }
    }
    line_edit_free();
    g_name_editing = false;
    return text;
}
