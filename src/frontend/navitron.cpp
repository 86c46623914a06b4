// The navigation computer: start, passes and close of the screen, and its rules.
#include "frontend/navitron.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_input.h"
#include "frontend/fe_screen.h"
#include "frontend/frontend.h"
#include "platform/clock.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/region.h"
#include "regions/region_load.h"

namespace {

constexpr const char* kNone = "- - - - -";
constexpr int kCaptionColumn = 285, kValueColumn = 435;
// Alt+Q: the letter with the Alt bit, or the form the window gives a key pressed under Alt (the
// extended code of Q's scan code 0x10), with or without the Alt bit (Alt may be up by the time
// the key is read).
constexpr int kAltQ = 'Q' + 0x200, kAltQExtended = 256 + 0x10;

struct NavScreenState {
    NavScroll scroll;
    int state = kNavWorking;
    std::string entry_destination;  // the nav point when the screen opened
    std::string display;            // the last display name made
    std::string current;            // CURRENT LOCATION's text when the place is a star system
    bool texts_drawn = false;
    bool dragging = false;
    int anchor_row = 0, anchor_column = 0;
    ScreenImage map;
    FontRecord font;
};
NavScreenState g_nav;

bool is_alt_q(int key) { return key == kAltQ || (key & ~0x200) == kAltQExtended; }

// Whether an Alt+Q waits among the keys typed; the keys before it are read and dropped.
bool alt_q_waiting() {
    while (key_waiting())
        if (is_alt_q(key_with_modifiers())) return true;
    return false;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string display_of(const std::string& name) {
    g_nav.display = nav_display_name(name, g_nav.display);
    return g_nav.display;
}

void map_draw() {
    if (g_nav.state == kNavDestroyed) return;
    image_draw_part(g_nav.map, static_cast<int>(g_nav.scroll.y), static_cast<int>(g_nav.scroll.x), kNavViewHeight,
                    kNavViewWidth, kNavViewRow, kNavViewColumn, false);
}

void scrolled() {
    nav_clamp(g_nav.scroll, g_nav.map.columns, g_nav.map.rows);
    map_draw();
}

void status_draw() {
    SelectFont(&g_nav.font);
    if (g_nav.state == kNavDestroyed) {
        set_colour_rgb(255, 0, 0);
        DrawTextLeft(430, kCaptionColumn, "NAVITRON COMPUTER IS DESTROYED");
        DrawTextLeft(448, kCaptionColumn, "AND CANNOT BE ACCESSED.");
        return;
    }
    if (!g_nav.texts_drawn) {
        set_colour_rgb(85, 255, 85);
        DrawTextLeft(420, kCaptionColumn, "CURRENT LOCATION:");
        DrawTextLeft(420, kValueColumn,
                     !g_nav.current.empty() ? g_nav.current : display_of(gamer ? gamer->Currentloc() : std::string()));
        DrawTextLeft(438, kCaptionColumn, "PREVIOUS DESTINATION:");
        DrawTextLeft(438, kValueColumn, g_nav.entry_destination.empty() ? kNone : display_of(g_nav.entry_destination));
        DrawTextLeft(456, kCaptionColumn, "CURRENT DESTINATION:");
        g_nav.texts_drawn = true;
    } else {
        background_restore(448, 430, 20, 180);
    }
    set_colour_rgb(85, 255, 85);
    // A cleared nav point has no name to show.
    const std::string nav = gamer ? gamer->NavPoint : std::string();
    DrawTextLeft(456, kValueColumn, nav != g_nav.entry_destination && !nav.empty() ? display_of(nav) : kNone);
}

void pick(int row, int column) {
    if (!gamer) return;
    const int mx = column - kNavViewColumn + static_cast<int>(g_nav.scroll.x);
    const int my = row - kNavViewRow + static_cast<int>(g_nav.scroll.y);
    const auto& locations = data_tables().planets;
    const int i = nav_pick_index(locations, mx, my);
    if (i < 0) return;
    if (nav_pick_apply(*gamer, locations[static_cast<size_t>(i)].Name())) {
        status_draw();
        game_log_printf("navitron: nav point '%s'\n", gamer->NavPoint.c_str());
    }
}

void start() {
    g_nav = NavScreenState{};
    res_font_load("cognac10.fgf", frontend_library(), g_nav.font);
    LoadScreenBackground("navitron.bmp");
    res_bitmap_load(frontend_library(), "galaxy.bmp", g_nav.map);
    if (gamer) g_nav.state = nav_computer_state(*gamer);
    if (g_nav.state == kNavDamaged) {
        SelectFont(&g_nav.font);
        set_colour_rgb(255, 0, 0);
        DrawTextLeft(446, 21, "WARNING:");
        DrawTextLeft(461, 21, "THIS SYSTEM MAY MALFUNCTION");
    }
    const auto& locations = data_tables().planets;
    // The dispatcher's text holds the first ten letters of the current location; a region's name
    // may be longer, so the whole of it is looked at when those do not name a place.
    NavPlace place = nav_place_find(NavLocationText);
    if (place.text.empty() && gamer) place = nav_place_find(gamer->Currentloc());
    if (!place.text.empty()) {
        if (place.location >= 0) {
            if (gamer) gamer->SetCurrentLocation(locations[static_cast<size_t>(place.location)].Name());
        } else {
            g_nav.current = place.text;
        }
        g_nav.scroll.x = static_cast<float>(place.x) - kNavViewWidth / 2.0f;
        g_nav.scroll.y = static_cast<float>(place.y) - kNavViewHeight / 2.0f;
    }
    nav_clamp(g_nav.scroll, g_nav.map.columns, g_nav.map.rows);
    g_nav.entry_destination = gamer ? gamer->NavPoint : std::string();
    status_draw();
    hotspots_clear(0, true);
    map_draw();
    game_log_printf("navitron shown at %d,%d, state %d\n", static_cast<int>(g_nav.scroll.x),
                    static_cast<int>(g_nav.scroll.y), g_nav.state);
    if (gamer) game_log_above(0, "navitron: current location %s\n", gamer->Currentloc().c_str());
    game_log_above(0, "navitron: view opens on '%s'\n", place.text.c_str());
    // Where the marks in the view are on the screen.
    for (const PlanetRecord& p : locations) {
        const int column = p.XLoc() - static_cast<int>(g_nav.scroll.x) + kNavViewColumn;
        const int row = p.YLoc() - static_cast<int>(g_nav.scroll.y) + kNavViewRow;
        if (column >= kNavViewColumn + 10 && column < kNavViewColumn + kNavViewWidth - 10 && row >= kNavViewRow + 10 &&
            row < kNavViewRow + kNavViewHeight - 10)
            game_log_above(0, "navitron: mark %s at %d,%d\n", p.Name().c_str(), row, column);
    }
}

// One pass: 1 go on, 0 end with `result`.
int pass(int32_t& result) {
    int row = 0, column = 0, buttons = 0;
    mouse_read(row, column, buttons);
    if (buttons == 2 && g_nav.state != kNavDestroyed) {
        if (!g_nav.dragging) {
            g_nav.dragging = true;
            g_nav.anchor_row = row;
            g_nav.anchor_column = column;
        }
        auto step = [](int now, int anchor) { return now < anchor ? -10.0f : now > anchor ? 10.0f : 0.0f; };
        g_nav.scroll.x += step(column, g_nav.anchor_column);
        g_nav.scroll.y += step(row, g_nav.anchor_row);
        scrolled();
        return 1;
    }
    g_nav.dragging = false;
    const int32_t r = screen_loop_run(kLoopOnePass | kLoopIconMenu);
    // The event loop reads Alt+Q as the bound exit command (the question "Leave the game?")
    // before this screen reads the key; here Alt+Q is the way back, so the question is not put.
    const bool alt_q = r == kFeExit && alt_q_waiting();
    if (r >= 0 && !alt_q) {
        result = r;
        return 0;
    }
    if (g_nav.state != kNavDestroyed && nav_arrows_step(g_nav.scroll, key_is_down, plat::clock_ms())) scrolled();
    const int key = alt_q ? kAltQ : key_with_modifiers();
    if (key == 0) return 1;
    const bool leave = g_nav.state == kNavDestroyed || is_alt_q(key);
    if (leave) {
        // The dispatcher makes the last screen it ran the active one; handing it the return
        // screen takes the player there instead of back into this screen.
        ActiveScreen = ReturnScreen;
        result = ReturnScreen;
        return 0;
    }
    if (key == 13) pick(MouseRow, MouseColumn);
    return 1;
}

void close() {
    FreeFont(g_nav.font);
    FreeImage(g_nav.map);
    SelectFont(nullptr);
}

}  // namespace

int nav_computer_state(PlayerRecord& player) {
    if (player.GetSystemRecord(2).IsDestroyed() || player.GetSystemRecord(3).IsDestroyed()) return kNavDestroyed;
    return player.GetSystemRecord(2).IsDamaged() ? kNavDamaged : kNavWorking;
}

void nav_clamp(NavScroll& s, int map_width, int map_height) {
    s.x = std::max(std::min(s.x, static_cast<float>(map_width - kNavViewWidth)), 0.0f);
    s.y = std::max(std::min(s.y, static_cast<float>(map_height - kNavViewHeight)), 0.0f);
}

bool nav_arrows_step(NavScroll& s, const std::function<bool(int)>& down, int64_t now_ms) {
    auto axis = [&](int less, int more, int& key, int64_t& start, float& offset) {
        const int held = down(less) ? less : down(more) ? more : 0;
        if (held != key) {
            key = held;
            start = now_ms;
        }
        if (!held) return false;
        const float step = 1.0f + 0.002f * static_cast<float>(now_ms - start);
        offset += held == less ? -step : step;
        return true;
    };
    const bool h = axis(kNavKeyLeft, kNavKeyRight, s.horizontal_key, s.horizontal_start, s.x);
    const bool v = axis(kNavKeyUp, kNavKeyDown, s.vertical_key, s.vertical_start, s.y);
    return h || v;
}

int nav_pick_index(const std::vector<PlanetRecord>& locations, int map_x, int map_y) {
    for (size_t i = 0; i < locations.size(); ++i) {
        const int x = locations[i].XLoc(), y = locations[i].YLoc();
        if (x - 10 < map_x && map_x < x + 10 && y - 10 < map_y && map_y < y + 10) return static_cast<int>(i);
    }
    return -1;
}

bool nav_pick_apply(PlayerRecord& player, const std::string& name) {
    if (player.Career == 3 || player.Career == 4) return false;
    if (name == player.Currentloc()) return false;
    player.ToggleNavPoint(name);
    if (player.GetItemStock(376) >= 1 && player.Craft == 1) player.ToggleHsdNavPoint(name);
    return true;
}

std::string nav_display_name(const std::string& name, const std::string& previous) {
    const std::string location = upper(name);
    for (const PlanetRecord& p : data_tables().planets) {
        if (p.Name() != location) continue;
        for (const StarRecord& s : data_tables().stars)
            if (s.Name() == p.SystemName()) return location + "/" + s.Name();
        break;
    }
    return previous;
}

NavPlace nav_place_find(const std::string& current) {
    const auto& locations = data_tables().planets;
    const auto& stars = data_tables().stars;
    const std::string name = upper(current);
    NavPlace place;
    auto star_named = [&](const std::string& system) {
        return std::any_of(stars.begin(), stars.end(), [&](const StarRecord& s) { return s.Name() == system; });
    };
    auto location = [&](auto&& fits) {
        for (size_t i = 0; i < locations.size(); ++i) {
            const PlanetRecord& p = locations[i];
            if (!fits(p)) continue;
            if (!star_named(p.SystemName())) return false;
            place.location = static_cast<int>(i);
            place.text = nav_display_name(p.Name(), std::string());
            place.x = p.XLoc(), place.y = p.YLoc();
            return true;
        }
        return false;
    };
    if (name.empty()) return place;
    if (location([&](const PlanetRecord& p) { return p.Name() == name; })) return place;
    // A region: the space region's own name (its planet's region key), or the space region above
    // a surface.
    const RegionRecord* region = region_find_by_name(name.c_str());
    if (!region) region = region_find_by_name((name + "Z").c_str());
    if (region && region->surface != 0 && region->parent) region = region->parent;
    std::string key = name, system = name;
    if (region && region->name) {
        key = region->name;
        if (!key.empty()) key.pop_back();
        if (region->system_name) system = upper(region->system_name);
    }
    if (location([&](const PlanetRecord& p) { return upper(p.RegionName()) == key; })) return place;
    // Between the planets of a star system: the view on the middle of the system's places.
    if (!star_named(system)) return place;
    int count = 0;
    int64_t x = 0, y = 0;
    for (const PlanetRecord& p : locations)
        if (p.SystemName() == system) x += p.XLoc(), y += p.YLoc(), ++count;
    place.text = system;
    if (count > 0) place.x = static_cast<int>(x / count), place.y = static_cast<int>(y / count);
    return place;
}

int NavitronScreen() {
    if (ActiveScreen != kFeNavitron) return 0;
    start();
    int32_t result = 0;
    // The event loop's pass in each pass has slept already; the next pass looks at the buttons anew.
    while (pass(result)) frontend_pass_wait(0);
    close();
    game_log_printf("navitron left with %d\n", result);
    return result;
}
