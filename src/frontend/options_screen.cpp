/*
 * Lets the player change settings and key bindings in a working copy, g_tables, and writes them to
 * the configuration only on request. options_load fills the tables from a configuration, the
 * hot-spot handlers change the tables and redraw, and options_save puts the tables back, after
 * which the configuration can be written to its file. OptionsScreen sets up the row values, widths
 * and pictures, loads the tables, then waits while the handlers do the work. Hot spots sit on
 * three layers: the tabs on 1, the binding page buttons on 2, and the arrows and binding rows on
 * 3, so a page can be redrawn without losing the tabs. A captured key passes through
 * options_capture, binding_holder and, if the player agrees, binding_move.
 */
#include "frontend/options_screen.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/display.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_input.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "gfx/DeviceEnum.h"
#include "platform/clock.h"
#include "platform/profile.h"

namespace {

// The order of the values is part of what is stored: options_save writes an integer setting as the
// position itself and a boolean as "position is not 0". Inserting a value in the middle would
// therefore change the meaning of numbers already saved.
struct RowSpec {
    const char* label;
    const char* name;
    std::vector<const char*> values;
    int32_t default_position;
};

const std::vector<const char*> kOnOff = {"OFF", "ON"};
const std::vector<const char*> kVolume = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

// The options page, then the three joystick rows of the page "JOYSTICK". The resolution values
// come from the display device when the screen opens.
const RowSpec kRowSpecs[kOptionSettings] = {
    {"SOUND FX", "Effects", kOnOff, 0},
    {"MUSIC FX", "Music", kOnOff, 0},
    {"SOUND FX VOLUME", "SoundFXVolume", kVolume, 0},
    {"MUSIC FX VOLUME", "MusicVolume", kVolume, 0},
    {"COMMS CHATTER", "BridgeCommsChatter", kOnOff, 1},
    {"SCREEN RESOLUTION", "Resolution", {}, 0},
    {"SCREEN BIT DEPTH", "ScreenBitDepth", {"16", "32"}, 0},
    {"TEXTURE BIT DEPTH", "TextureBitDepth", {"16", "32"}, 0},
    {"SPECULAR LIGHTING", "SpecularLighting", kOnOff, 0},
    {"DYNAMIC LIGHTING", "DynamicLighting", kOnOff, 0},
    {"SHADOWS", "Shadows", kOnOff, 0},
    {"MIPMAPPING", "MipMapping", kOnOff, 0},
    {"FLIGHT PATH TRAILS", "FlightPathTrails", kOnOff, 0},
    {"CONTRAIL FX", "ContrailFX", kOnOff, 0},
    {"DYNAMIC STARS FX", "DynamicStarsFX", kOnOff, 0},
    {"HYPERSPACE FX", "HyperspaceFX", kOnOff, 0},
    {"HYPER JUMP FX", "HyperJumpFX", kOnOff, 0},
    {"CLOAKING FX", "CloakFX", kOnOff, 0},
    {"NON-PLAYER FX", "NonPlayerFX", kOnOff, 0},
    {"PLANETARY VISIBILITY", "PlanetaryVisibility", {"2KM", "4KM", "6KM", "8KM", "10KM", "15KM", "20KM"}, 0},
    {"DUALHEAD DISPLAY", "DualHeadDisplay", kOnOff, 0},
    {"FLIGHT DYNAMICS", "FlightDynamics", {"TYPE1", "TYPE2", "TYPE3"}, 0},
    {"INTRO MOVIE", "PlayIntro", kOnOff, 0},
    {"FLIGHT CONTROLLER", "Controller", {"KEYBOARD", "JOYSTICK"}, 0},
    {"THROTTLE", "Throttle", kOnOff, 0},
    {"PRIMARY HAT MODE", "PrimaryHatMode", {"VIEW", "TARGET"}, 0},
};
// The index of "SCREEN RESOLUTION" in kRowSpecs; it must follow that row if rows are added or
// moved before it.
constexpr int kResolutionRow = 5;

// Command 0 marks a placeholder that loading, saving and the search for a key's holder pass over.
// The key is the text shown until options_load finds one in the configuration.
struct EntrySpec {
    const char* label;
    int32_t command;
    const char* key;
};

// The three empty entries hold the places of the joystick setting rows, which are drawn at the
// same heights. The first real entry has index 3 and so lands on row 80 + 18 * 3 = 134, just below
// them.
const EntrySpec kJoystickEntries[] = {
    {"", 0, ""}, {"", 0, ""}, {"", 0, ""},
    {"HAT MODE SWITCH", 16, "ALT+J"},
    {"FIRE LASER", 17, "JBUTTON1"},
    {"ROLL", 18, "JBUTTON2"},
    {"CLOSEST ENEMY TARGET", 21, "JBUTTON3"},
    {"CLOSEST ATTACKER", 22, "JBUTTON4"},
    {"CLOSEST ATTACKER TO CURRENT TARGET", 23, "JBUTTON5"},
    {"NEAREST TARGET IN LINE OF SIGHT", 24, "JBUTTON6"},
    {"PREVIOUS ENEMY TARGET", 19, "JBUTTON7"},
    {"NEXT ENEMY TARGET", 20, "JBUTTON8"},
    {"WEAPON CYCLE", 25, "JBUTTON9"},
};

const EntrySpec kPersonEntries[] = {
    {"FIRE WEAPON", 32, "MBUTTON00"}, {"MOVE FORWARD", 33, "W"}, {"MOVE BACKWARD", 34, "S"},
    {"STRAFE LEFT", 35, "A"}, {"STRAFE RIGHT", 36, "D"}, {"TURN LEFT", 37, "Q"}, {"TURN RIGHT", 38, "E"},
    {"MOVE UP (JETPACK ON)", 39, "F"}, {"MOVE DOWN (JETPACK ON)", 40, "Z"},
    {"ROLL LEFT (SPACE ONLY)", 41, "SHIFT+A"}, {"ROLL RIGHT (SPACE ONLY)", 42, "SHIFT+D"},
    {"PITCH LEFT (SPACE ONLY)", 43, "SHIFT+W"}, {"PITCH RIGHT (SPACE ONLY)", 44, "SHIFT+S"},
    {"CROUCH", 45, "C"}, {"JUMP", 46, "SPACEBAR"}, {"PRONE", 47, "X"}, {"STRAFE", 48, "ALT"},
    {"RUNWALK TOGGLE", 49, "N"}, {"RUN", 50, "SHIFT+W"}, {"HOVER (PLANET ONLY)", 51, "F"},
    {"SALUTE", 52, ";"}, {"WAVE", 53, "'"}, {"FOLLOW ME", 54, "SHIFT+;"}, {"HOLD POSITION", 55, "SHIFT+'"},
    {"HUD MODE", 62, "H"}, {"MOUSELOOK", 56, "F12"}, {"CENTER VIEW", 57, "V"}, {"CAMERA PIVOT", 58, "P"},
    {"CAMERA TYPE", 59, "F8"}, {"MAPVIEW", 60, "F9"}, {"TARGET VIEW", 61, "F10"},
    {"SWITCH TO TARGETED CRAFT", 63, "/"},
    {"LOOK LEFT", 64, "HOME"}, {"LOOK RIGHT", 65, "END"}, {"LOOK UP", 66, "PAGEUP"}, {"LOOK DOWN", 67, "PAGEDOWN"},
    {"ZOOM VIEW IN", 68, "INSERT"}, {"ZOOM VIEW OUT", 69, "DELETE"}, {"HOLSTER WEAPON", 70, "0"},
    {"WRISTLASER", 71, "1"}, {"SCAT1 PISTOL", 72, "2"}, {"ZS10 COMBAT ASSAULT RIFLE", 73, "3"},
    {"BMP-9 SNIPER RIFLE", 74, "4"}, {"HD4SG SHOTGUN", 75, "5"}, {"LR12 ROCKET LAUNCHER", 76, "6"},
    {"SABRE MLS SPACE ASSAULT RIFLE", 77, "7"}, {"GRENADE (FRAG)", 78, "8"}, {"GRENADE (SMOKE)", 79, "9"},
    {"DIE", 80, "O"}, {"TDU", 81, "P"}, {"IR DESIGNATOR", 82, "I"}, {"MEDKIT", 83, "M"}, {"TOOLKIT", 84, "T"},
    {"NEXT WEAPON", 85, "."}, {"PREVIOUS WEAPON", 86, ","}, {"NEXT INVENTORY ITEM", 87, "["},
    {"PREVIOUS INVENTORY ITEM", 88, "]"}, {"DROP SELECTED INVENTORY ITEM", 89, "BACKSPACE"},
    {"USE SELECTED INVENTORY ITEM", 90, "U"}, {"BACKPACK TRANSFER", 91, "L"},
};

OptionsTables make_tables() {
    OptionsTables t;
    for (int i = 0; i < kOptionSettings; ++i) {
        OptionRow& r = t.rows[static_cast<size_t>(i)];
        const RowSpec& s = kRowSpecs[i];
        r.setting = i;
        r.name = s.name;
        r.label = s.label;
        // Slots past the given values keep their empty text, and that is what ends the list for
        // value_count.
        for (size_t v = 0; v < s.values.size() && v < r.values.size(); ++v) r.values[v] = s.values[v];
        r.default_position = s.default_position;
    }
    t.pages[0].name = "JOYSTICK";
    for (const EntrySpec& e : kJoystickEntries) t.pages[0].entries.push_back({e.label, e.command, e.key});
    t.pages[1].name = "FIRST PERSON";
    for (const EntrySpec& e : kPersonEntries) t.pages[1].entries.push_back({e.label, e.command, e.key});
    return t;
}

OptionsTables g_tables = make_tables();

// The number of values a row offers (its list ends at the first empty text).
int value_count(const OptionRow& row) {
    int n = 0;
    while (n < static_cast<int>(row.values.size()) && !row.values[static_cast<size_t>(n)].empty()) ++n;
    return n;
}

// Positions are kept apart from the rows and found by the row's setting number. The result is a
// reference, so a caller holding a const row can still change its position.
int16_t& position_of(const OptionRow& row) { return g_tables.positions[static_cast<size_t>(row.setting)]; }

const char* kLevelNames[4] = {"NONE", "LOW", "MEDIUM", "HIGH"};

// ---- Drawing ----

constexpr int kPageTop = 80;
// Eighteen rows from 80 end at 404, just inside the area the pages wipe (75 to 405); that is why
// the options page starts its right-hand column at row 18.
constexpr int kRowHeight = 18;

struct Screen {
    ScreenImage page_buttons[2];
};
// Points at a local of OptionsScreen, so it is set only while that function runs and must be null
// again before it returns.
Screen* g_screen = nullptr;

// The tab handlers light their tab whatever the button does and act only when this is true, so
// merely pointing at a tab changes nothing.
bool left_down() { return (MouseButtonState & 1) != 0; }

void show_options_values();
void show_binding_page();

// The hot spot is taken by value, so its number can still be read for the log after the redraw has
// replaced the arrows. The row is worked out as in options_step: the size of the value is the row
// within the page, its sign the direction.
int32_t step_handler(HotSpot spot, int first, int count, void (*redraw)()) {
    options_step(first, count, spot.value);
    redraw();
    const int index = first + (spot.value >= 1 ? spot.value : -spot.value);
    if (index < kOptionSettings) {
        const OptionRow& r = g_tables.rows[static_cast<size_t>(index)];
        game_log_printf("options: %s shows %s\n", r.name, option_value(r).c_str());
    }
    return 0;
}

// One value of a row at (row, column), with its two arrows on layer 3.
void draw_value(int index, int first, int count, int row, int column, void (*redraw)()) {
    const OptionRow& r = g_tables.rows[static_cast<size_t>(first + index)];
    // The field is as wide as the row's widest value plus 2, measured by OptionsScreen, so a short
    // value leaves nothing of a longer one behind it.
    background_restore(row, column, kRowHeight, std::max(1, static_cast<int>(r.field_width)));
    set_colour_rgb(255, 255, 0);
    DrawText(row, column, kAlignLeft, option_value(r));
    auto step = [first, count, redraw](HotSpot s) { return step_handler(s, first, count, redraw); };
    // The left arrow carries the negated row index and the right one the index itself. Row 0 has
    // no sign, so both its arrows step back; this makes no difference only as long as the first
    // row of each group has two values, as "SOUND FX" and "FLIGHT CONTROLLER" do.
    image_button_add(frontend_pictures().arrows[2][0], row - 1, column - 30, 3, -index, step);
    image_button_add(frontend_pictures().arrows[3][0], row - 1, column - 18, 3, index, step);
}

void show_options_values() {
    // draw_value adds both arrows again for each row, so the old ones go first.
    hotspots_clear(3, false);
    for (int i = 0; i < kOptionRows; ++i) {
        int16_t& p = position_of(g_tables.rows[static_cast<size_t>(i)]);
        // p refers into the tables, so a position above 11 is put back to the first value there
        // and not just for this drawing.
        if (p > 11) p = 0;
        const bool right = i >= 18;
        // Row 20, for example, is in the right column: 80 + 18 * 2 = 116, with its value at column
        // 536.
        draw_value(i, 0, kOptionRows, kPageTop + kRowHeight * (right ? i - 18 : i), right ? 536 : 236,
                   show_options_values);
    }
}

void show_options_page() {
    hotspots_clear(2, true);
    background_restore(75, 40, 330, 570);
    SelectFont(nullptr);
    set_colour_rgb(85, 255, 85);
    for (int i = 0; i < kOptionRows; ++i) {
        const bool right = i >= 18;
        const std::string label = std::string(g_tables.rows[static_cast<size_t>(i)].label) + ":";
        DrawText(kPageTop + kRowHeight * (right ? i - 18 : i), right ? 500 : 200, kAlignRight, label);
    }
    show_options_values();
    frontend_show();  // the values' wipes show with the page; put it on the window before saying so
    game_log_printf("options page shown\n");
}

// Layer 3 is not cleared here, because on this page it also holds the binding rows' hot spots,
// which a step of a joystick value does not add again.
void show_joystick_values() {
    for (int i = 0; i < kJoystickRows; ++i) {
        const OptionRow& r = g_tables.rows[static_cast<size_t>(kOptionRows + i)];
        int16_t& p = position_of(r);
        // Each of the three joystick rows has two values, so 1 is the highest position.
        if (p > 1) p = 0;
        const int row = kPageTop + kRowHeight * i;
        set_colour_rgb(0, 170, 0);
        DrawText(row, 330, kAlignRight, r.label);
        draw_value(i, kOptionRows, kJoystickRows, row, 370, show_joystick_values);
    }
}

int32_t capture_handler(HotSpot spot);

// A binding entry's row; the first drawing adds its hot spot.
void draw_entry(int i, bool first_time) {
    // On the first drawing show_binding_page has already wiped the whole area. Later drawings wipe
    // only this row and leave its hot spot as it is. The row counts from the scroll offset, so an
    // entry must be in view when it is drawn.
    BindingEntry& e = g_tables.pages[static_cast<size_t>(g_tables.page)].entries[static_cast<size_t>(i)];
    const int row = kPageTop + kRowHeight * (i - g_tables.scroll);
    if (!first_time) background_restore(row, 40, kRowHeight, 460);
    const bool selected = i == g_tables.selected;
    if (selected) set_colour_rgb(255, 255, 255);
    else set_colour_rgb(0, 170, 0);
    DrawText(row, 330, kAlignRight, e.label);
    if (!selected) set_colour_rgb(255, 255, 0);
    DrawText(row, 340, kAlignLeft, e.key_text);
    // An entry without a label gets no hot spot, so a placeholder cannot be chosen for capture.
    // The spot runs from the start of the right-aligned label to the column where the key text
    // begins.
    if (first_time && e.label[0] != '\0')
        AddRectHotSpot(row, aligned_column(330, kAlignRight, e.label), row + kRowHeight - 1, 340, 3, i, capture_handler);
}

int32_t capture_handler(HotSpot spot) {
    auto& entries = g_tables.pages[static_cast<size_t>(g_tables.page)].entries;
    if (spot.value < 0 || spot.value >= static_cast<int>(entries.size())) return 0;
    const int before = g_tables.selected;
    // The selection is dropped before the earlier entry is drawn, since draw_entry takes its
    // colours from it.
    g_tables.selected = -1;
    if (before >= 0 && before < static_cast<int>(entries.size()) && before != spot.value) draw_entry(before, false);
    g_tables.selected = spot.value;
    draw_entry(spot.value, false);
    // options_capture waits in a loop of its own, so the highlighted row has to be on the window
    // before it starts.
    frontend_show();
    BindingEntry& entry = entries[static_cast<size_t>(spot.value)];
    const std::string old_text = entry.key_text;
    game_log_printf("options: capture for %s\n", entry.label);
    bool others_changed = false;
    // The capture has already written the new text into the entry. Naming the same input again
    // needs no question; otherwise the old text is put back below as soon as a holder is found,
    // and stays unless the player agrees to the move.
    if (options_capture(entry, capture_input_game()) && !same_input(entry.key_text, old_text)) {
        // An input another action holds is not taken from it unseen: the player moves it or
        // the entry keeps its binding.
        const std::string wanted = entry.key_text;
        const BindingHolder holder = binding_holder(game_config(), entry, wanted);
        if (!holder.name.empty()) {
            entry.key_text = old_text;
            const std::string said = wanted + " is bound to " + holder.name + ".";
            // The question is put only when the holder is one of this screen's entries, as no
            // other binding can be changed here; for the rest the player is just told.
            if (holder.in_tables && message_box({said, "Move it to " + std::string(entry.label) + "?"}, true)) {
                binding_move(entry, wanted);
                others_changed = true;
                game_log_printf("options: %s moved from %s to %s\n", wanted.c_str(), holder.name.c_str(), entry.label);
            } else {
                if (!holder.in_tables) message_box({said, std::string(entry.label) + " keeps " + (old_text.empty() ? "no key" : old_text) + "."}, false);
                game_log_printf("options: %s refused for %s: bound to %s\n", wanted.c_str(), entry.label, holder.name.c_str());
            }
        }
    }
    g_tables.selected = -1;
    // A move clears the key of at least one other entry, which may be in view, so the whole page
    // is drawn again. In the other cases only this row has changed.
    if (others_changed) show_binding_page();
    else draw_entry(spot.value, false);
    return 0;
}

int32_t scroll_handler(HotSpot spot) {
    // Scrolls by a whole page, never above the first entry. An offset past the end is set to 0 by
    // show_binding_page.
    g_tables.scroll = std::max(0, g_tables.scroll + kBindingRowsShown * spot.value);
    show_binding_page();
    return 0;
}

void show_binding_page() {
    background_restore(75, 30, 330, 460);
    g_tables.selected = -1;
    hotspots_clear(3, false);
    const auto& entries = g_tables.pages[static_cast<size_t>(g_tables.page)].entries;
    const int n = static_cast<int>(entries.size());
    // The index of the last entry drawn; -1 leaves the down arrow without a hot spot.
    int last = -1;
    if (g_tables.page != 0) {
        if (g_tables.scroll >= n) g_tables.scroll = 0;
        for (int i = g_tables.scroll; i < n && entries[static_cast<size_t>(i)].label && i < g_tables.scroll + kBindingRowsShown; ++i) {
            draw_entry(i, true);
            last = i;
        }
    } else {
        g_tables.scroll = 0;
        show_joystick_values();
        // Entry 2 is a placeholder and draws no text, so the joystick row at the same height stays
        // readable.
        for (int i = 2; i < n && entries[static_cast<size_t>(i)].label && i <= 19; ++i) {
            draw_entry(i, true);
            last = i;
        }
    }
    const auto& arrows = frontend_pictures().arrows;
    // An arrow that leads nowhere is drawn as a plain picture, so there is nothing to click.
    if (g_tables.scroll > 0) image_button_add(arrows[0][1], 280, 500, 3, -1, scroll_handler);
    else DrawImage(arrows[0][0], 280, 500, true);
    if (last >= 0 && last + 1 < n && g_tables.page != 0) image_button_add(arrows[1][1], 300, 500, 3, 1, scroll_handler);
    else DrawImage(arrows[1][0], 300, 500, true);
}

int32_t page_button_handler(HotSpot spot) {
    g_tables.page = std::clamp(spot.value, 0, 1);
    g_tables.scroll = 0;
    show_binding_page();
    game_log_printf("options bindings page %d\n", g_tables.page);
    return 0;
}

void show_binding_editor() {
    background_restore(75, 40, 330, 570);
    // Only the scroll offset starts over. The page number is kept, so coming back from the options
    // tab shows the binding page last looked at.
    g_tables.scroll = 0;
    hotspots_clear(2, false);
    if (g_screen) {
        image_button_add(g_screen->page_buttons[0], 80, 500, 2, 0, page_button_handler);
        image_button_add(g_screen->page_buttons[1], 100, 500, 2, 1, page_button_handler);
    }
    show_binding_page();
    game_log_printf("options bindings shown\n");
}

// ---- Tabs ----

int32_t tab_bindings(HotSpot spot) {
    if (HoverHighlight) HoverHighlight(&spot);
    if (left_down()) show_binding_editor();
    return 0;
}

int32_t tab_options(HotSpot spot) {
    if (HoverHighlight) HoverHighlight(&spot);
    if (left_down()) show_options_page();
    return 0;
}

int32_t tab_save(HotSpot spot) {
    if (HoverHighlight) HoverHighlight(&spot);
    if (left_down()) {
        // The running configuration takes the new settings before the file is tried, so a failed
        // write has to bring it back as well as the screen.
        options_save(game_config());
        if (game_config().Save()) {
            game_log_printf("options saved\n");
            return 0;
        }
        // Not written: the screen says why and shows again what the file holds, and the game
        // goes on with that.
        const std::string why = game_config().LastError();
        game_log_printf("options not saved: %s\n", why.c_str());
        // When the file cannot be used, an empty profile takes its place. What results goes first
        // into the tables, then from them into the running configuration, so that both agree with
        // the page shown next.
        const plat::ProfileFile file(game_config().path()), none;
        const GameConfig held(file.ok() ? file : none);
        options_load(held);
        options_save(game_config());
        show_options_page();
        game_log_printf("options page shows the file: Effects %s\n", option_value(g_tables.rows[0]).c_str());
        message_box({"Settings not saved: " + why, "The screen shows what the file holds."}, false);
    }
    return 0;
}

int32_t tab_restore(HotSpot spot) {
    if (HoverHighlight) HoverHighlight(&spot);
    if (left_down()) {
        // Goes back to the configuration in memory, not to the file. Changes to settings and to
        // bindings made since the last load or save are both lost.
        options_load(game_config());
        show_options_page();
    }
    return 0;
}

int32_t tab_exit(HotSpot spot) {
    if (HoverHighlight) HoverHighlight(&spot);
    // Nothing is saved on the way out. Changes left in the tables do not reach the configuration,
    // and the next opening of the screen loads over them.
    return left_down() ? 1 : 0;
}

void add_tab(int left, int right, int32_t value, HotSpotCallback callback) {
    // With kHotReturnResult the handler's result counts for the wait, so the handlers that must
    // not leave the screen return 0.
    if (HotSpot* s = AddRectHotSpot(430, left, 456, right, 1, value, std::move(callback)))
        s->flags |= kHotHover | kHotReturnResult;
}

}  // namespace

OptionsTables& options_tables() { return g_tables; }
void options_tables_reset() { g_tables = make_tables(); }

std::vector<std::string> resolution_list(const std::vector<std::pair<int, int>>& modes) {
    std::vector<std::pair<int, int>> sorted = modes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        // The product is taken in 64 bits so that large sizes cannot overflow. For example
        // 1024x768, 640x480, 640x480 and 512x384 sort to 512x384, 640x480 twice and 1024x768, and
        // come out as "640x480" and "1024x768".
        return static_cast<int64_t>(a.first) * a.second < static_cast<int64_t>(b.first) * b.second;
    });
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<std::string> out;
    for (const auto& [w, h] : sorted) {
        if (w < 640 || h < 480) continue;
        // Room for two numbers of five digits, the "x" and the ending zero; anything longer is
        // cut.
        char text[12];
        std::snprintf(text, sizeof text, "%dx%d", w, h);
        out.emplace_back(text);
        // The sort runs upward, so the ten sizes kept are the smallest ones that qualify.
        if (out.size() == 10) break;
    }
    return out;
}

std::vector<std::pair<int, int>> selected_device_modes() {
    std::vector<std::pair<int, int>> modes;
    DeviceInfo* device = nullptr;
    // A result other than 0 or a missing device gives an empty list, which OptionsScreen answers
    // with the stored resolution.
    if (DeviceEnum::GetSelected(nullptr, &device) != 0 || !device) return modes;
    for (const ModeInfo& m : device->modes)
        modes.emplace_back(static_cast<int>(m.desc.width), static_cast<int>(m.desc.height));
    return modes;
}

const std::string& option_value(const OptionRow& row) {
    // Returned for a position outside the value list; being static, it outlives the call like the
    // row's own texts.
    static const std::string kNone;
    const int p = g_tables.positions[static_cast<size_t>(row.setting)];
    if (p < 0 || p >= static_cast<int>(row.values.size())) return kNone;
    return row.values[static_cast<size_t>(p)];
}

// Compares what the texts name and not their spelling. Modifiers count only for keys, so "W" and
// "SHIFT+W" differ, while other inputs are compared by kind and index. Two texts that name nothing
// are the same.
bool same_input(const std::string& a, const std::string& b) {
    const KeyText x = parse_key_text(a), y = parse_key_text(b);
    if (x.kind != y.kind) return false;
    return x.kind == KeyText::Nothing || (x.index == y.index && (x.kind != KeyText::Key || x.modifiers == y.modifiers));
}

BindingHolder binding_holder(const ConfigFile& config, const BindingEntry& entry, const std::string& key_text) {
    if (parse_key_text(key_text).kind == KeyText::Nothing) return {};
    // A command without a binding in the configuration gives an empty name, which the caller takes
    // as "nobody holds it". The false marks a holder this screen cannot change.
    auto named = [&](int32_t command) -> BindingHolder {
        for (const KeyBinding& b : config.Bindings())
            if (b.command_id == command) {
                std::string name = b.command;
                for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                return {name, false};
            }
        return {};
    };
    // The screen's own entries first: what they show is what SAVE will bind.
    bool listed = false;
    const CommandScope table = config.CommandTable(entry.command);
    // This is what the configuration holds now, which can be behind the tables. If JUMP was moved
    // off SPACEBAR but not saved, the configuration still answers JUMP; the loop finds JUMP among
    // the entries with another key and sets listed, so SPACEBAR does not count as taken by it.
    const int32_t command = config.KeyTextCommand(key_text, table);
    for (const BindingPage& page : g_tables.pages)
        for (const BindingEntry& e : page.entries) {
            if (e.command == 0 || &e == &entry || e.command == entry.command) continue;
            if (same_input(e.key_text, key_text)) return {e.label, true};
            if (e.command == command) listed = true;
        }
    // Then an action of the entry's table that the screen does not list.
    if (command != 0 && command != entry.command && !listed) return named(command);
    // Then a management screen's key. The screens read their own table, but in flight and on foot
    // most of their keys have fixed meanings of their own (F1 to F6 the views, Esc, Alt+Q), so an
    // action of play does not take one; only the key the shipped settings give the entry (CAMERA
    // TYPE's F8, which nothing else reads in play) goes back to it.
    if (table == CommandScope::Screens) return {};
    const int32_t screen = config.KeyTextCommand(key_text, CommandScope::Screens);
    if (screen == 0) return {};
    for (const BindingRow& b : GameConfig::kDefaultBindings)
        if (b.command_id == entry.command && same_input(b.key_text, key_text)) return {};
    return named(screen);
}

// Several entries can show one input: the built-in texts give "F" to both MOVE UP and HOVER. The
// player's question names the first one found, but all of them lose it here. Only the tables
// change; the configuration learns of it on SAVE.
void binding_move(BindingEntry& entry, const std::string& key_text) {
    for (BindingPage& page : g_tables.pages)
        for (BindingEntry& e : page.entries)
            if (&e != &entry && e.command != 0 && same_input(e.key_text, key_text)) e.key_text.clear();
    entry.key_text = key_text;
}

void options_load(const ConfigFile& config) {
    for (BindingPage& page : g_tables.pages)
        for (BindingEntry& e : page.entries) {
            // An entry found neither by the lookup nor in the binding list keeps the text it
            // already had.
            if (e.command == 0) continue;
            if (auto text = config.GetCommandKeyName(e.command)) {
                e.key_text = *text;
                continue;
            }
            // An input two defaults share delivers the later one; the earlier keeps its text.
            for (const KeyBinding& b : config.Bindings())
                if (b.command_id == e.command) {
                    e.key_text = b.key_text;
                    break;
                }
        }
    for (OptionRow& r : g_tables.rows) {
        std::string text;
        switch (config.GetType(r.name)) {
        case SettingType::Bool: text = config.GetBool(r.name) ? "ON" : "OFF"; break;
        case SettingType::Int: {
            const int32_t n = config.GetInt(r.name);
            // A number outside the list leaves the text empty. No offered value is empty, so the
            // row then falls to its default position.
            if (n >= 0 && n < static_cast<int32_t>(r.values.size())) text = r.values[static_cast<size_t>(n)];
            break;
        }
        case SettingType::Level: {
            const int32_t l = config.GetLevel(r.name);
            text = kLevelNames[l >= 1 && l <= 3 ? l : 0];
            break;
        }
        case SettingType::String: text = config.GetString(r.name); break;
        // A setting of no known type leaves the row's position untouched.
        default: continue;
        }
        int found = -1;
        for (int v = 0; v < value_count(r) && found < 0; ++v) {
            const std::string& value = r.values[static_cast<size_t>(v)];
            // Case is ignored, and a stored "0" also counts as OFF. A volume of "0" is not
            // affected, as its own first value matches.
            if (strcasecmp(value.c_str(), text.c_str()) == 0 || (text == "0" && strcasecmp(value.c_str(), "OFF") == 0))
                found = v;
        }
        // Without a match COMMS CHATTER falls back to ON and the other rows to their first value.
        position_of(r) = static_cast<int16_t>(found >= 0 ? found : r.default_position);
    }
}

// Changes the configuration in memory only; writing the file is a separate Save by the caller.
void options_save(ConfigFile& config) {
    for (const BindingPage& page : g_tables.pages)
        for (const BindingEntry& e : page.entries)
            // Placeholders bind nothing; an entry its row already names is left as it is (two
            // defaults that share a key keep both their texts).
            if (e.command != 0 && !config.RowNamesInput(e.command, e.key_text)) config.BindKey(e.command, e.key_text);
    for (const OptionRow& r : g_tables.rows) {
        const int p = position_of(r);
        const std::string& text = option_value(r);
        switch (config.GetType(r.name)) {
        case SettingType::Bool: config.SetBool(r.name, p != 0); break;
        case SettingType::Int: config.SetInt(r.name, p); break;
        case SettingType::Level:
            // The reverse of kLevelNames, with any other text stored as 0.
            config.SetLevel(r.name, text == "HIGH" ? 3 : text == "MEDIUM" ? 2 : text == "LOW" ? 1 : 0);
            break;
        case SettingType::String: config.SetString(r.name, text.c_str()); break;
        default: break;
        }
    }
}

// The size of v picks the row counted from first, and its sign the direction; 0 steps row 0 back.
// With first 0, v = -7 is TEXTURE BIT DEPTH: from position 0 it wraps to 1, the last of its two
// values. An index outside the group is ignored.
void options_step(int first, int count, int32_t v) {
    const int index = v >= 1 ? v : -v;
    if (index >= count || first + index >= kOptionSettings) return;
    const OptionRow& r = g_tables.rows[static_cast<size_t>(first + index)];
    int16_t& p = position_of(r);
    const int n = value_count(r);
    if (v >= 1) {
        p = static_cast<int16_t>(p + 1 < n ? p + 1 : 0);
    } else {
        // The max keeps the position at 0 for a row without values.
        p = static_cast<int16_t>(p <= 0 ? std::max(0, n - 1) : p - 1);
    }
}

CaptureInput capture_input_game() {
    CaptureInput in;
    in.poll = [] {
        int row = 0, column = 0, buttons = 0;
        mouse_read(row, column, buttons);
    };
    in.pressed = [] { return game_config().GetPressedKeyName(); };
    in.click = [] { return click_code(); };
    in.held_key = [] { return first_held_key(); };
    in.closing = [] { return window_close_requested(); };
    return in;
}

// Returns true only when the entry has a new text. A closing window or a cancelling click returns
// false and leaves the entry as it was.
bool options_capture(BindingEntry& entry, const CaptureInput& in) {
    // The click that chose the entry is still held: wait it out.
    for (;;) {
        if (in.closing()) return false;
        in.poll();
        if (!in.pressed()) break;
        frontend_pass_wait(10);
    }
    // The devices say the button is up, but the screen may still show the click that chose the
    // entry (its release is shown at a later look when both came at once): latched, that click is
    // not taken for one that cancels the capture.
    ButtonLatch = MouseButtons & 3;
    for (;;) {
        if (in.closing()) return false;
        in.poll();
        if (auto text = in.pressed()) {
            entry.key_text = *text;
            // Waits for the key to come up, so that the press just bound is not still held when
            // the screen goes on reading input.
            while (in.held_key() != 0 && !in.closing()) {
                in.poll();
                frontend_pass_wait(10);
            }
            return true;
        }
        // Asked only after pressed, so a mouse button that has a key name is bound and does not
        // cancel.
        if (in.click() != 0) return false;
        frontend_pass_wait(10);
    }
}

int OptionsScreen() {
    const int32_t lock = icon_menu_lock(1);
    // The display modes the device offers; without any, the stored resolution stays the only
    // choice (saving must not turn it into an empty text).
    OptionRow& resolution = g_tables.rows[kResolutionRow];
    std::vector<std::string> modes = resolution_list(selected_device_modes());
    if (modes.empty()) modes.emplace_back(game_config().GetString(resolution.name));
    // The unused slots are emptied too, or sizes from an earlier opening would remain in the list.
    for (size_t i = 0; i < resolution.values.size(); ++i) resolution.values[i] = i < modes.size() ? modes[i] : "";
    g_tables.page = 0;
    background_set("locbak.bmp", "con-on.bmp");
    hotspots_clear(1, true);
    SelectFont(nullptr);
    // The widths are measured with the font the values are drawn in, and after the resolutions are
    // filled in, so both steps have to come before this.
    for (OptionRow& r : g_tables.rows) {
        int widest = 0;
        for (int v = 0; v < value_count(r); ++v) widest = std::max(widest, text_width(r.values[static_cast<size_t>(v)]));
        r.field_width = widest + 2;
    }
    Screen screen;
    g_screen = &screen;
    for (int i = 0; i < 2; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "con%d.bmp", i + 1);
        res_bitmap_load(frontend_library(), name, screen.page_buttons[i]);
    }
    // Must follow the filling of the resolution row, because the stored text is looked up among
    // its values.
    options_load(game_config());
    add_tab(52, 132, 0, tab_bindings);
    add_tab(140, 218, 0, tab_options);
    add_tab(227, 305, 0, tab_save);
    add_tab(314, 392, 2, tab_restore);
    add_tab(401, 480, 1, tab_exit);
    if (HoverHighlight) HoverHighlight(nullptr);
    show_options_page();
    // The exit tab ends the wait, and so does a bound key (Esc, a screen's function key, Alt+Q)
    // or a closed window: each leaves the way EXIT does. The other tabs and buttons act in
    // their handlers and end nothing.
    const int32_t ended_by = choice_wait();
    game_log_printf("options left with %d\n", ended_by);
    for (ScreenImage& b : screen.page_buttons) FreeImage(b);
    g_screen = nullptr;
    hotspots_clear(1, true);
    SelectFont(nullptr);
    ActiveScreen = ReturnScreen;
    screen_background_free();
    // Puts back the lock state that was found on entry.
    icon_menu_lock(lock);
    // A return screen of 7 is handed back as 99, while ActiveScreen keeps the 7.
    return ReturnScreen == 7 ? 99 : ReturnScreen;
}
