// The saved-game slots, the save box and the save screen.
#include "frontend/fe_saves.h"

#include <cstdio>
#include <optional>

#include "core/data_error.h"
#include "core/display.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/file_read.h"
#include "platform/fs.h"
#include "platform/kit2d.h"
#include "player/assetmgr.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "player/player_file.h"
#include "sound/sndFXMgr.h"

namespace {

SlotScreenState g_state;

constexpr const char* kAvailable = "<AVAILABLE>";
constexpr const char* kBlank = "<BLANK>";
constexpr const char* kDamagedSlot = "<DAMAGED>";
// The rows of the centred message's line (its text stands on row 240).
constexpr int kMessageTop = 224, kMessageRows = 20;

void picture_load(const char* name, ScreenImage& image) { res_bitmap_load(frontend_library(), name, image); }

// A copy in which every pixel that is not black is white.
void white_copy(const ScreenImage& source, ScreenImage& dest) {
    image_create(dest, &source, source.rows, source.columns);
    const size_t count = static_cast<size_t>(dest.rows) * static_cast<size_t>(dest.columns);
    if (count == 0) return;
    const size_t bpp = dest.pixels.size() / count;
    for (size_t i = 0; i + bpp <= dest.pixels.size(); i += bpp) {
        bool black = true;
        for (size_t b = 0; b < bpp; ++b) black = black && dest.pixels[i + b] == 0;
        if (!black)
            for (size_t b = 0; b < bpp; ++b) dest.pixels[i + b] = 0xFF;
    }
}

// The title of a slot file when its check value is ours; empty when it has none or there is no
// file. A file that is there but cannot be read (a link to no file, no permission, a pipe) is no
// free slot: "<DAMAGED>", named with its reason on standard error and in the game log.
std::optional<std::string> slot_title(int profile, int slot) {
    std::vector<uint8_t> bytes;
    std::string why;
    const std::string name = saved_game_path(profile, slot);
    const plat::FileRead read = plat::fs_read_plain_file(name, plat::kPlayerFileLimit, bytes, &why);
    if (read == plat::FileRead::missing) return std::nullopt;
    if (read != plat::FileRead::ok) {
        file_refusal_report(name, why);
        return kDamagedSlot;
    }
    if (bytes.size() < 4 + kTitleBytes) return std::nullopt;
    plat::ByteReader in(bytes.data(), 4 + kTitleBytes);
    if (in.u32() != GetHash()) return std::nullopt;
    return in.fixed_text(kTitleBytes);
}

int32_t save_box(int slot);

int32_t slot_click(HotSpot spot) {
    SlotScreenState& s = g_state;
    const int slot = spot.value;
    if (s.mode == kSlotsResume) {
        game_log_printf("slot %d chosen\n", slot);
        if (s.chosen_slot >= 0) row_marker(s.chosen_slot, false, true);
        s.chosen_slot = slot;
        row_marker(slot, true, true);
        button_bar();
        return 0;
    }
    return save_box(slot);
}

// The save box over the slot list: a title field, the load (save) and exit buttons. While it is
// open only they answer. 1 when the slot was written.
int32_t save_box(int slot) {
    SlotScreenState& s = g_state;
    // The list's buttons go first: the one under the pointer is drawn bare again as it is
    // forgotten, which would blank the row marked below.
    hotspots_clear(1, true);
    if (s.chosen_slot >= 0) row_marker(s.chosen_slot, false, true);
    s.chosen_slot = slot;
    row_marker(slot, true, true);
    const ScreenImage& box = s.save_box;
    const int top = 240 - box.rows / 2, left = 320 - box.columns / 2;
    ScreenImage under;
    GrabScreenRect(under, top, left, box.rows, box.columns, 0);
    DrawImage(box, top, left, true);
    game_log_printf("save box opened for slot %d\n", slot);
    const std::string& old_title = s.titles[static_cast<size_t>(slot)];
    std::string title = old_title == kAvailable || old_title == kBlank || old_title == kDamagedSlot ? std::string() : old_title;
    set_colour_rgb(255, 255, 255);
    text_field_add(top + 50, left + 89, std::string(25, 'X'), &title, 4, 1, {});
    image_button_add(s.bar[0][1], top + 77, left + 89, 4, 1, {});
    image_button_add(s.bar[1][1], top + 77, left + 165, 4, -1, {});
    const int32_t choice = choice_wait();
    hotspots_clear(1, true);
    hover_highlight_forget();
    DrawImage(under, top, left, false);
    button_release_wait();
    if (choice == 1) {
        if (saved_game_title(title).empty()) title = "SAVED GAME";
        if (saved_game_save(slot, title)) return 1;
        // A failed save is shown and the screen stays: the player may try again or leave.
        game_log_printf("saved game %d not written: %s\n", slot, s.last_error.c_str());
    }
    slot_list(s.mode, s.chosen_profile);
    if (s.chosen_slot >= 0) row_marker(s.chosen_slot, true, true);
    button_bar();
    if (choice == 1) {
        // The message's line crosses the profile column, which the list above leaves as it was:
        // an earlier message there goes first, and the current profile's row comes back over it.
        image_draw_part(ScreenBackground, kMessageTop, 0, kMessageRows, kSlotColumn, kMessageTop, 0, false);
        if (s.chosen_profile >= 0 && s.chosen_profile < kProfileCount) row_marker(s.chosen_profile, true, false);
        message_show_centred("SAVE FAILED: " + s.last_error);
    }
    return 0;
}

}  // namespace

SlotScreenState& slot_screen_state() { return g_state; }

void button_release_wait() {
    for (int i = 0; i < 1000; ++i) {
        int row = 0, column = 0, buttons = 0;
        mouse_read(row, column, buttons);
        if (buttons == 0 || window_close_requested()) return;
        frontend_pass_wait(10);
    }
}

void slot_pictures_load() {
    SlotScreenState& s = g_state;
    picture_load("blnkbut.bmp", s.button);
    white_copy(s.button, s.button_white);
    char name[32];
    for (int b = 0; b < 4; ++b)
        for (int e = 0; e < 2; ++e) {
            std::snprintf(name, sizeof name, "srb%d%d.bmp", b, e);
            picture_load(name, s.bar[b][e]);
        }
    picture_load("ros-sa.bmp", s.save_box);
    res_font_load("cognac10.fgf", frontend_library(), s.font);
    SelectFont(&s.font);
}

void slot_pictures_free() {
    SlotScreenState& s = g_state;
    SelectFont(nullptr);
    FreeImage(s.button);
    FreeImage(s.button_white);
    FreeImage(s.save_box);
    for (auto& b : s.bar)
        for (auto& i : b) FreeImage(i);
    FreeFont(s.font);
}

int row_marker(int row, bool chosen, bool slot_side) {
    const int top = kFirstRowTop + kRowStep * row;
    if (row < 0 || row >= kSlotCount) return top;
    const SlotScreenState& s = g_state;
    const int column = slot_side ? kSlotColumn : kProfileColumn;
    DrawImage(chosen ? s.button_white : s.button, top, column, true);
    // The row's text, black over the white form.
    if (chosen) set_colour_rgb(0, 0, 0);
    else set_colour_rgb(170, 170, 170);
    const auto& texts = slot_side ? s.titles : s.names;
    DrawText(top + 7, column + s.button.columns / 2, kAlignCentre, texts[static_cast<size_t>(row)]);
    return top;
}

void slot_list(int mode, int profile) {
    SlotScreenState& s = g_state;
    hotspots_clear(3, true);
    const bool saving = mode == kSlotsSave;
    for (int i = 0; i < kSlotCount; ++i) {
        auto& title = s.titles[static_cast<size_t>(i)];
        title = kAvailable;
        bool choosable = saving;
        if (profile >= 0 && profile <= 9) {
            if (auto t = slot_title(profile, i)) {
                title = *t;
                if (title != kBlank && title != kAvailable && title != kDamagedSlot) choosable = true;
            }
        }
        s.choosable[static_cast<size_t>(i)] = choosable;
    }
    image_draw_part(ScreenBackground, kFirstRowTop, kSlotColumn, 370, 301, kFirstRowTop, kSlotColumn, false);
    for (int i = 0; i < kSlotCount; ++i) {
        const int top = kFirstRowTop + kRowStep * i;
        const bool can = s.choosable[static_cast<size_t>(i)];
        if (can && mode != kSlotsReplace) {
            // A plain rectangle over the row's button, as the profile rows have: a picture button
            // would be drawn bare again as the pointer leaves it, taking the row's title (and the
            // chosen row's mark) with it.
            DrawImage(s.button, top, kSlotColumn, true);
            HotSpot* h = hotspot_add(3, top, kSlotColumn, top + s.button.rows - 1, kSlotColumn + s.button.columns - 1, i,
                                     slot_click);
            if (h) h->flags |= kHotReturnResult;
        }
        if (can) set_colour_rgb(170, 170, 170);
        else set_colour_rgb(0, 0, 0);
        DrawText(top + 7, kSlotColumn + s.button.columns / 2, kAlignCentre, s.titles[static_cast<size_t>(i)]);
    }
}

void button_bar() {
    SlotScreenState& s = g_state;
    hotspots_clear(4, false);
    image_draw_part(ScreenBackground, kButtonBarRow, 60, 40, 220, kButtonBarRow, 60, false);
    auto picture = [&](int button, int column) { DrawImage(s.bar[button][0], kButtonBarRow, column, true); };
    auto add = [&](int button, int column, int value) { image_button_add(s.bar[button][1], kButtonBarRow, column, 4, value, {}); };
    if (s.form_open) {
        picture(0, 130);
        picture(1, 200);
        picture(2, 60);
        return;
    }
    if (s.mode == kSlotsSave || s.mode == kSlotsReplace) {
        if (s.chosen_profile < 0) {
            picture(0, 130);
            picture(2, 60);
        } else {
            if (s.chosen_slot >= 0) add(0, 130, 2);
            else picture(0, 130);
            add(2, 60, 3);
        }
    } else if (s.chosen_profile >= 0) {
        add(3, 130, 1);
    } else {
        picture(3, 130);
    }
    add(1, 200, -1);
}

bool saved_game_save(int slot, const std::string& title) {
    SlotScreenState& s = g_state;
    const int profile = game_config().GetPlayerProfile();
    auto fail = [&](const std::string& why) {
        s.last_error = why;
        debug_log_write("Error saving profile");
        return false;
    };
    if (!gamer) return fail("no player");
    if (profile < 0 || profile > 9) return fail("no player profile is chosen");
    if (slot < 0 || slot >= kSlotCount) return fail("no such slot");
    // The list reads these two titles as a free slot: a game saved under one could not be loaded.
    if (const std::string stored = saved_game_title(title); stored == kAvailable || stored == kBlank)
        return fail("the title " + stored + " marks a free slot; choose another title");
    if (const std::string stored = saved_game_title(title); stored == kDamagedSlot)
        return fail("the title " + stored + " marks a slot that cannot be read; choose another title");
    // A flight save that cannot be written fails the whole save: the slot would otherwise hold
    // the flight of before.
    std::string error;
    std::optional<std::vector<uint8_t>> image;
    if (!player_file_flight_save_write(&error) || !(image = player_file_image(*gamer, saved_game_title(title), &error, true)) ||
        !file_write_whole(saved_game_path(profile, slot), *image, &error))
        return fail(error);
    return true;
}

std::optional<PlayerFileContents> saved_game_read(int profile, int slot, std::string* error) {
    if (profile < 0 || profile > 9 || slot < 0 || slot >= kSlotCount) {
        if (error) *error = "no saved game is chosen";
        return std::nullopt;
    }
    auto contents = player_file_load(saved_game_path(profile, slot), error);
    if (contents && !contents->flight_error.empty()) {
        if (error) *error = saved_game_path(profile, slot) + ": " + contents->flight_error;
        return std::nullopt;
    }
    return contents;
}

bool saved_game_load(int slot) {
    SlotScreenState& s = g_state;
    std::string error;
    auto contents = saved_game_read(game_config().GetPlayerProfile(), slot, &error);
    if (!contents) {
        s.last_error = error;
        game_log_printf("saved game refused: %s\n", error.c_str());
        return false;
    }
    // The file is whole and ours: only now is the current player replaced.
    GameExit fatal;
    if (!player_record_create(player_library(), &fatal)) throw fatal;
    plat::ByteReader body(contents->body);
    gamer->ReadBody(body, &error);
    gamer->CareerFilesPutBack(*contents, saved_game_path(game_config().GetPlayerProfile(), slot));
    s.saved_game_loaded = true;
    return true;
}

int saved_games_screen() {
    SlotScreenState& s = g_state;
    auto& kit = plat::kit2d();
    const auto h = kit.hjustify();
    const auto v = kit.vjustify();
    kit.set_justify(plat::HJustify::Left, plat::VJustify::Bottom);
    auto sound = frontend_sound_load("fe10.wav");
    frontend_sound_play(sound);
    kit.erase();
    hotspots_clear(1, true);
    hover_highlight_forget();
    LoadScreenBackground("srs1.bmp");
    const int32_t lock = icon_menu_lock(1);
    slot_pictures_load();
    s.chosen_slot = -1;
    s.mode = kSlotsSave;
    s.form_open = false;
    s.chosen_profile = game_config().GetPlayerProfile();
    slot_list(kSlotsSave, s.chosen_profile);
    button_bar();
    if (s.chosen_profile >= 0 && s.chosen_profile < kProfileCount) {
        s.names[static_cast<size_t>(s.chosen_profile)] = gamer ? gamer->Name : std::string();
        row_marker(s.chosen_profile, true, false);
    }
    game_log_printf("save screen shown for profile %d\n", s.chosen_profile);
    button_release_wait();
    const int32_t choice = choice_wait();
    game_log_printf("save screen left with %d\n", choice);
    hotspots_clear(1, true);
    hover_highlight_forget();
    slot_pictures_free();
    icon_menu_lock(lock);
    frontend_sound_free(sound);
    ActiveScreen = kScreenFlight;
    FlightState = 2;
    kit.set_justify(h, v);
    return 0;
}
