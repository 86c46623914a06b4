/*
 * Runs the management screens as a loop in which each screen returns the number of the next one.
 * frontend_dispatch loads the shared pictures and sounds on the outermost call, sets ActiveScreen,
 * lets location_resolve turn the pending place request into CurrentPlanet and the player's base
 * data, and then calls the screen through a replaceable table. The loop ends when a screen returns
 * 0 or FlightState becomes nonzero, and the outermost call frees what it loaded. Message boxes,
 * text wrapping and the exit question are modal helpers that restore or clear what they put on the
 * screen.
 */
#include "frontend/frontend.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "frontend/commlink.h"
#include "frontend/dock.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_image.h"
#include "frontend/fe_input.h"
#include "frontend/fe_records.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/logistix.h"
#include "frontend/mission_screen.h"
#include "frontend/navitron.h"
#include "frontend/options_screen.h"
#include "frontend/tactical.h"
#include "frontend/trade.h"
#include "platform/kit2d.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/pl_profile.h"
#include "player/player.h"
#include "core/data_error.h"
#include "core/game_config.h"
#include "core/game_exit.h"
#include "core/display.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "sound/sndFXMgr.h"

// Counts nested frontend_dispatch calls; the assets are loaded on the step up from 0 and freed on
// the step back to 0.
int32_t FrontEndDepth = 0;
// Has to point into the planets table itself, because location_resolve gets the planet's index by
// subtracting the table's start.
const PlanetRecord* CurrentPlanet = nullptr;
std::string NavLocationText = "EARTH";
// A place name for the next screen that resolves its location; location_resolve clears it, so it
// serves one screen only.
std::string FrontEndRequest;
std::string CommlinkRequest;
std::string DockLeftLocation;
uint8_t NavigationChanged = 0;

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char may hold.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The lambdas adapt screens whose signature differs from the table's, such as MissionScreen, which
// needs the library.
FrontEndScreens game_screens() {
    FrontEndScreens s;
    s.dock_loop = dock_loop;
    s.options = OptionsScreen;
    s.navitron = NavitronScreen;
    s.trade = TradeScreen;
    s.missions = [] { return MissionScreen(frontend_library()); };
    s.roster = RosterScreen;
    s.commlink = CommlinkScreen;
    s.logistix = LogistixScreen;
    s.tactical = TacticalScreen;
    s.saved_games = saved_games_screen;
    s.profiles = profiles_screen;
    s.exit_confirm = [] { return exit_confirm(); };
    return s;
}

// Callers may replace single entries through frontend_screens(); frontend_screens_reset() rebuilds
// the whole table.
FrontEndScreens g_screens = game_screens();

void load_picture(const char* name, ScreenImage& image) { res_bitmap_load(frontend_library(), name, image); }

// The planet whose name, star-station or starbase name equals the text; null when none.
const PlanetRecord* planet_named(const std::string& name) {
    const int i = planet_index(name);
    return i < 0 ? nullptr : &data_tables().planets[static_cast<size_t>(i)];
}

}  // namespace

FrontEndScreens& frontend_screens() { return g_screens; }
void frontend_screens_reset() { g_screens = game_screens(); }

// Negative when no planet matches, the case planet_named turns into null.
int entity_index_by_name(const std::string& name) { return planet_index(name); }

void message_show_centred(const std::string& text) {
    SelectFont(nullptr);
    set_colour_rgb(170, 0, 0);
    DrawText(240, 320, kAlignCentre, upper(text));
}

// Fills each line with as many words as fit. Runs of spaces shrink to one, and the result holds at
// least one line, an empty one for empty text. If ten letters fit, "HELLO BIG WORLD" becomes
// "HELLO BIG" and "WORLD".
std::vector<std::string> text_wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // Two spaces in a row, or one at the start, give an empty word here.
        if (word.empty()) continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && text_width(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        // A word wider than the line on its own is cut where it fills one.
        while (text_width(line) > width && line.size() > 1) {
            // The cut starts one short of the full length and does not go below 1, so every round
            // removes at least one character and leaves at least one. The loop therefore ends even
            // when a single character is wider than the line.
            size_t n = line.size() - 1;
            while (n > 1 && text_width(line.substr(0, n)) > width) --n;
            lines.push_back(line.substr(0, n));
            line.erase(0, n);
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

namespace {
// True only while the box waits for its answer, not while it is drawn or taken down.
bool g_message_box_open = false;
}  // namespace

bool message_box_open() { return g_message_box_open; }

// Returns true only for Y on a question. N, Esc, a closed window and every box without a question
// give false.
bool message_box(const std::vector<std::string>& texts, bool question) {
    constexpr int kWidth = 560, kMargin = 14;
    std::vector<std::string> lines;
    for (const std::string& t : texts) {
        game_log_printf("message box: %s\n", upper(t).c_str());
        for (std::string& l : text_wrap(upper(t), kWidth - 2 * kMargin)) lines.push_back(std::move(l));
    }
    const std::string footer = question ? "Y: YES     N: NO" : "PRESS A KEY OR CLICK";
    const int step = text_height() + 4;
    // The two extra steps hold the footer and a blank line above it. With a step of 15, three
    // lines make 5 * 15 + 28 = 103 rows; long texts stop at 440 so that the box stays on the page.
    const int rows = std::min(440, static_cast<int>(lines.size() + 2) * step + 2 * kMargin);
    const int top = 240 - rows / 2, left = 320 - kWidth / 2;
    ScreenImage under;
    GrabScreenRect(under, top, left, rows, kWidth, 0);
    fill_box(top, left, top + rows - 1, left + kWidth - 1, 0, 0, 0);
    set_colour_rgb(8, 91, 207);
    plat::kit2d().outline_rect(left, left + kWidth - 1, top, top + rows - 1);
    set_colour_rgb(255, 255, 85);
    int row = top + kMargin;
    for (const std::string& l : lines) {
        // Applies once the height is capped: lines that would run into the footer are left out. At
        // a step of 15 the capped box holds 26 lines.
        if (row + step > top + rows - kMargin - step) break;
        DrawText(row, 320, kAlignCentre, l);
        row += step;
    }
    set_colour_rgb(170, 170, 170);
    DrawText(top + rows - kMargin - step + 4, 320, kAlignCentre, footer);
    bool yes = false;
    // Keys typed before the box showed (a menu key pressed twice) do not close it unseen.
    while (key_waiting()) key_read();
    g_message_box_open = true;
    int key = 0;
    bool clicked = false;
    for (;;) {
        key = key_or_click_wait(0, &clicked);
        // Tested before the answer, so closing the window ends a question as well and leaves yes
        // false.
        if (window_close_requested()) break;
        if (!question) break;
        if (key == 'Y' || key == 'y') {
            yes = true;
            break;
        }
        // Other keys and clicks do not answer a question, and the loop goes on waiting.
        if (key == 'N' || key == 'n' || key == 27) break;
    }
    g_message_box_open = false;
    // The key that answered is the box's alone: a bound key (Esc leaves a screen) pressed for the
    // box does not also reach the screen under it. Any other key pressed meanwhile keeps its
    // command.
    const FrontEndInput& in = frontend_input();
    // A click is reported as a key code too, with 13 for button 0 and anything else for button 1.
    // Either drop routine may be unset, hence the tests before the calls.
    if (clicked) {
        if (in.drop_button) in.drop_button(key == 13 ? 0 : 1);
    } else if (key != 0 && in.drop_key) {
        in.drop_key(key);
    }
    game_log_printf("message box closed%s\n", question ? (yes ? " with yes" : " with no") : "");
    DrawImage(under, top, left, false);
    FreeImage(under);
    return yes;
}

// All waiting notices share one box, and with none waiting no box opens.
void notices_show() {
    std::vector<std::string> waiting = notices_take();
    if (!waiting.empty()) message_box(waiting, false);
}

void frontend_assets_load() {
    auto& kit = plat::kit2d();
    // A page left open by an earlier run is used again, as frontend_assets_free erases the page
    // but does not close it here.
    if (kit.page() < 0) kit.open_page();
    kit.vb_open(kit.page());
    auto& p = frontend_pictures();
    char name[32];
    for (int a = 0; a < 6; ++a)
        for (int s = 0; s < 2; ++s) {
            std::snprintf(name, sizeof name, "ar%d%d.bmp", a, s);
            load_picture(name, p.arrows[a][s]);
        }
    // The order of the numbers matters to IconMenu, which takes 2 * state as the normal strip and
    // the next one as the lit strip.
    for (int i = 0; i < 12; ++i) {
        std::snprintf(name, sizeof name, "imenu%d.bmp", i);
        load_picture(name, p.icons[i]);
    }
    const char* corners[4] = {"menu-tl.bmp", "menu-tr.bmp", "menu-bl.bmp", "menu-br.bmp"};
    for (int i = 0; i < 4; ++i) load_picture(corners[i], p.corners[i]);
    res_font_load("small11.fgf", frontend_library(), default_font());
    load_picture("thebox.bmp", p.box);
    auto& s = frontend_sounds();
    s.slide = frontend_sound_load("fe09.wav");
    s.click = frontend_sound_load("fe03.wav");
    s.strip = frontend_sound_load("fe04.wav");
    s.popup = frontend_sound_load("fe01.wav");
    s.change = frontend_sound_load("fe06.wav");
    s.spare = frontend_sound_load("fe05.wav");
    // Runs from the screens' idle step, the widgets' mouse loops included, so tooltips can expire
    // while a picker is open. frontend_assets_free takes it out again.
    screen_loop_set_idle([] { tooltip_expire(false, true); });
    ClickSound();
    LocationKind = location_kind();
}

// Undoes frontend_assets_load and also drops the tooltip, background and hot spots the screens
// left behind, ending with an empty page if one is open.
void frontend_assets_free() {
    auto& p = frontend_pictures();
    for (auto& a : p.arrows)
        for (auto& i : a) FreeImage(i);
    for (auto& i : p.icons) FreeImage(i);
    for (auto& i : p.corners) FreeImage(i);
    FreeImage(p.box);
    FreeFont(default_font());
    auto& s = frontend_sounds();
    for (auto* b : {&s.slide, &s.click, &s.strip, &s.popup, &s.change, &s.spare}) frontend_sound_free(*b);
    screen_loop_set_idle({});
    tooltip_expire(true, false);
    screen_background_free();
    hotspots_clear(0, true);
    frontend_present_end();
    auto& kit = plat::kit2d();
    if (kit.page() >= 0) {
        kit.vb_open(kit.page());
        kit.erase();
    }
}

// Only the answer 1 means yes; any other result of the wait counts as no.
bool exit_confirm() {
    ScreenImage box, yes, no;
    load_picture("exit.bmp", box);
    load_picture("srb01.bmp", yes);
    load_picture("srb11.bmp", no);
    hotspots_clear(1, true);
    // Centres the box on 640 by 480: a picture of 300 by 200 goes to column 170, row 140.
    const int top = (480 - box.rows) / 2, left = (640 - box.columns) / 2;
    DrawImage(box, top, left, false);
    image_button_add(yes, top + 100, left + 50, 1, 1, {});
    image_button_add(no, top + 100, left + 270, 1, -1, {});
    // Unlocked for the length of the question only; the previous lock value is put back right
    // after the answer.
    const int32_t lock = icon_menu_lock(0);
    const int32_t answer = choice_wait();
    icon_menu_lock(lock);
    hotspots_clear(1, true);
    FreeImage(box);
    FreeImage(yes);
    FreeImage(no);
    return answer == 1;
}

// Reads ActiveScreen to decide how FrontEndRequest is used, so the caller has to set ActiveScreen
// first. The place starts as the planet of the current dock, the screen may override it, and the
// outcome goes into CurrentPlanet and the player.
void location_resolve() {
    std::string name;
    if (gamer) {
        if (const PlanetRecord* p = planet_named(gamer->DockLocation)) name = p->Name();
    }
    FrontEndRequest = upper(FrontEndRequest);
    bool bind_base = false;
    switch (ActiveScreen) {
    case 1:
        name = "EARTH";
        bind_base = true;
        break;
    case 4:
        if (!FrontEndRequest.empty()) name = FrontEndRequest;
        bind_base = true;
        break;
    case 5:
        // Without a request the dock's own planet stays and the player's base data is not bound
        // again.
        if (!FrontEndRequest.empty()) {
            name = FrontEndRequest;
            bind_base = true;
        }
        break;
    case 8:
        NavLocationText = FrontEndRequest.empty() ? "EARTH" : FrontEndRequest;
        break;
    case 17:
        CommlinkRequest = FrontEndRequest;
        // The first character is not part of the place name: "XMARS" looks up "MARS", while
        // CommlinkRequest keeps the whole text.
        if (FrontEndRequest.size() > 1) name = FrontEndRequest.substr(1);
        break;
    default:
        break;
    }
    if (name.size() > 19) name.resize(19);
    // A nonzero Status sends the player to EARTH even when a request named another place.
    if (name.empty() || (gamer && gamer->Status != 0)) name = "EARTH";
    const PlanetRecord* found = planet_named(name);
    // A name the chart does not know falls back to the ship's own location, so the base bound
    // is always a real planet's.
    if (!found && gamer) found = planet_named(gamer->CurrentLocation);
    // If both lookups fail, CurrentPlanet keeps its earlier value, and the steps below go on with
    // that.
    if (found) CurrentPlanet = found;
    if (!found) game_log_printf("location_resolve: no planet named '%s'\n", name.c_str());
    if (bind_base && gamer && CurrentPlanet) {
        const int index = static_cast<int>(CurrentPlanet - data_tables().planets.data());
        gamer->BindBaseProperties(index);
        // Compares with the dock held so far, so this has to come before DockLocation is
        // overwritten below. On screen 4 a region "R1" is stored as it is, on the other binding
        // screens as "R1Z".
        if (CurrentPlanet->Name() != gamer->DockLocation) {
            gamer->StartRegion = ActiveScreen == 4 ? CurrentPlanet->RegionName() : CurrentPlanet->RegionName() + "Z";
        }
    }
    // Screen 4 is not handled here; frontend_dispatch gives it the starbase name as its dock.
    if (CurrentPlanet && gamer && (ActiveScreen == 1 || ActiveScreen == 5)) {
        gamer->DockLocation = CurrentPlanet->StationName();
        gamer->SetCurrentLocation(CurrentPlanet->Name());
    }
    // Read after the location was updated above, and cut to 10 characters.
    NavLocationText = gamer ? gamer->Currentloc().substr(0, 10) : std::string();
    if (NavLocationText.empty()) NavLocationText = "EARTH";
    FrontEndRequest.clear();
}

// Null without a current planet, or when no star record carries the planet's system name.
const StarRecord* current_star_system() {
    if (!CurrentPlanet) return nullptr;
    for (const StarRecord& s : data_tables().stars)
        if (s.Name() == CurrentPlanet->SystemName()) return &s;
    return nullptr;
}

// Replaces the ship management screen by the comm link when there is no ship to manage; every
// other number goes through unchanged.
void frontend_enter(uint16_t screen) {
    if (screen == kFeLogistix) {
        // Without a player there is no ship to manage either.
        if (!gamer || PlayerVehicleKind() == 4 || strcasecmp(gamer->AssetClass.c_str(), "None") == 0)
            screen = kFeCommlink;
    }
    frontend_dispatch(screen);
}

// Returns the last screen handled, or the flight number after a dock. A screen number of 0 means
// the player chooses first. Nested calls share the assets of the outermost one, and the body runs
// at least once whatever FlightState holds.
uint16_t frontend_dispatch(uint16_t screen) {
    current_craft_refresh();
    if (FrontEndDepth == 0) {
        // Keys pressed in flight and not read there belong to the flight, whose key rings are
        // emptied on the way here.
        if (frontend_input().drop_presses) frontend_input().drop_presses();
        frontend_assets_load();
        // What the game could not read or write is shown before the first screen.
        if (!notices_waiting().empty()) {
            plat::kit2d().erase();
            SelectFont(nullptr);
            notices_show();
        }
    }
    ++FrontEndDepth;
    bool return_mark = false;
    uint16_t remembered = 0;
    int pending = screen;
    uint16_t current = 0;
    do {
        frontend_sound_play(frontend_sounds().change);
        // True on the first pass only, since the loop does not repeat with a pending 0.
        if (pending == 0) pending = choice_wait();
        // A result of -1 becomes 65535 here, matches no case and falls to the default branch,
        // which ends the loop unless a return is marked.
        current = static_cast<uint16_t>(pending);
        pending = 0;
        current_craft_refresh();
        game_log_above(0, "frontend_dispatch: screen %d\n", current);
        switch (current) {
        case 1: case 2: case 4: case 5: case 6: {
            ActiveScreen = current;
            location_resolve();
            // Screen 4 docks at the planet's starbase and the other four at its station. It
            // follows location_resolve because that call settles CurrentPlanet.
            if (gamer && CurrentPlanet)
                gamer->DockLocation = current == 4 ? CurrentPlanet->StarbaseName() : CurrentPlanet->StationName();
            LocationKind = location_kind();
            current_craft_refresh();
            // Worked out again after the craft refresh, so the dock loop starts with a kind taken
            // when both dock and craft were current.
            LocationKind = location_kind();
            g_screens.dock_loop(current);
            game_config().SetExitOption(current == 4 ? 2 : 1);
            game_config().Save();
            if (gamer) {
                // The dock is kept before it is cleared. An empty DockLocation is what marks the
                // player as undocked, for example in icon_menu_state.
                DockLeftLocation = gamer->DockLocation;
                gamer->DockLocation.clear();
            }
            // Only the returned number changes; pending is still 0, so leaving a dock ends the
            // loop.
            current = kFeFlight;
            break;
        }
        case 7:
            ActiveScreen = current;
            pending = g_screens.options();
            break;
        case 8:
            ActiveScreen = current;
            location_resolve();
            NavigationChanged = 1;
            pending = g_screens.navitron();
            break;
        case 9: case 10: case 17: case 18: case 19:
            ActiveScreen = current;
            location_resolve();
            pending = current == 9    ? g_screens.trade()
                      : current == 10 ? g_screens.missions()
                      : current == 17 ? g_screens.commlink()
                      : current == 18 ? g_screens.logistix()
                                      : g_screens.tactical();
            break;
        case 11:
            ActiveScreen = current;
            location_resolve();
            if (!gamer) {
                pending = g_screens.profiles(1);
                // Marks a one-time return: the next number without a case of its own leads to the
                // remembered screen. With ReturnScreen 1, such a number runs dock screen 1 on the
                // following pass.
                if (FlightState != 2) {
                    remembered = ReturnScreen;
                    return_mark = true;
                }
            } else {
                pending = g_screens.roster();
            }
            break;
        case 25:
            g_screens.saved_games();
            FlightState = 2;
            break;
        case 26:
            pending = g_screens.profiles(0);
            // Getting its own number back ends the loop here with FlightState 2 instead of opening
            // the screen again.
            if (pending == 26) {
                FlightState = 2;
                pending = 0;
            } else if (FlightState != 2) {
                // A career begun or resumed here goes on as from the new-career screen: a new
                // career's first FLIGHT shows its launch base's station picture.
                remembered = ReturnScreen;
                return_mark = true;
            }
            break;
        case 27:
            pending = g_screens.profiles(1);
            remembered = ReturnScreen;
            if (FlightState != 2) return_mark = true;
            break;
        case 98:
            if (g_screens.exit_confirm())
                FlightState = 1;
            else if (ActiveScreen != 98)
                pending = ActiveScreen;
            break;
        default:
            // The mark is used up here, so a second such number ends the loop.
            if (return_mark) {
                pending = remembered;
                return_mark = false;
            }
            break;
        }
        // Runs after every screen and before the window check, so closing the window does not skip
        // the save.
        save_player_profile();
        // A closed window ends the front end: the game quits.
        if (window_close_requested()) FlightState = 1;
    } while (pending != 0 && FlightState == 0);
    if (--FrontEndDepth == 0) frontend_assets_free();
    // Has to come before the next line, which overwrites ActiveScreen. After dock screen 1,
    // ReturnScreen is 1 and ActiveScreen the flight number.
    ReturnScreen = ActiveScreen;
    ActiveScreen = current;
    new_player_flag = 0;
    return current;
}
