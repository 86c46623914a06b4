// The management front end as the game enters it: frontend_enter with a screen number runs
// one full-screen screen after another (frontend_dispatch) until a screen hands control back
// to flight (ActiveScreen 20), the player quits (FlightState 1) or a screen ends the flight
// (FlightState 2). The caller reads ActiveScreen and FlightState afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PlanetRecord;
struct StarRecord;

// Screen numbers (the values of ActiveScreen).
enum FrontEndScreen : uint16_t {
    kFeDockStation = 1,
    kFeDockStation2 = 2,
    kFeDockStarbase = 4,
    kFeDockStation5 = 5,
    kFeDockStation6 = 6,
    kFeOptions = 7,
    kFeNavitron = 8,
    kFeTrade = 9,
    kFeMissions = 10,
    kFeRoster = 11,
    kFeCommlink = 17,
    kFeLogistix = 18,
    kFeTactical = 19,
    kFeFlight = 20,
    kFeSavedGames = 25,
    kFeProfiles = 26,
    kFeProfilesReturn = 27,
    kFeExit = 98,
};

void frontend_enter(uint16_t screen);
// Runs screens from `screen` on; returns the last screen number handled (also in ActiveScreen).
uint16_t frontend_dispatch(uint16_t screen);
// The shared pictures, font and sounds; loaded by the outermost dispatch, freed when it ends.
void frontend_assets_load();
void frontend_assets_free();
// Asks whether to leave the program; true when confirmed.
bool exit_confirm();
// Resolves the player's location from ActiveScreen, FrontEndRequest and the player record.
void location_resolve();
// Draws an upper-cased message centred at row 240 in dark red.
void message_show_centred(const std::string& text);
// The text cut at blanks into lines of at most `width` pixels in the current font.
std::vector<std::string> text_wrap(const std::string& text, int width);
// A box over the middle of the screen with the texts (upper-cased, wrapped; each text also goes
// to the game log as "message box: <TEXT>"), kept until a key or a click, or for a question until
// Y (true) or N or Esc (false); the screen under it is put back. The current font is used.
bool message_box(const std::vector<std::string>& texts, bool question);
// Whether a message box waits for its key.
bool message_box_open();
// The waiting notices (core/data_error.h) in one message box, taken; nothing when none wait.
void notices_show();

// How many frontend_dispatch calls are active.
extern int32_t FrontEndDepth;
// Location state.
extern const PlanetRecord* CurrentPlanet;
// The star system of CurrentPlanet, looked up in the star chart on each call so that it always
// belongs to the planet shown; null without a planet or when the chart lacks its system.
const StarRecord* current_star_system();
extern std::string NavLocationText;
extern std::string FrontEndRequest;   // filled by the game core before it enters
extern std::string CommlinkRequest;
extern uint8_t NavigationChanged;
// The base the player last left by the dock loop (its DockLocation, which leaving clears): the
// station launch that follows leaves from it and forgets it.
extern std::string DockLeftLocation;

// The screens the dispatcher runs. Each draws itself, waits in the event loop and returns the
// next screen number (0 for none).
struct FrontEndScreens {
    std::function<int(int dock_screen)> dock_loop;
    std::function<int()> options, navitron, trade, missions, roster, commlink, logistix, tactical;
    std::function<int()> saved_games;
    std::function<int(int mode)> profiles;
    std::function<bool()> exit_confirm;
};
FrontEndScreens& frontend_screens();
// Puts the game's own screens back.
void frontend_screens_reset();

// The first planet whose name, star-station name or starbase name equals the text exactly
// (0..80); -1 when none.
int entity_index_by_name(const std::string& name);
