// Starting the game world for a flight (restart), emptying it (world_reset, also part of the
// orderly shutdown), setting up and placing the player's craft, launching it from its station,
// and the flight saved game.
#pragma once

#include <string>

struct FleetCraftRecord;
struct RegionRecord;
struct ObjectData;

// Builds the world for a flight: empties the previous one, rebuilds the relations, loads the
// scenario regions and, in an interactive session, chooses, sets up and places the player's
// craft in the start region (PlayerCraft) and asks the flight loop to launch it.
void restart();
// Empties the world: presets stream, crew messages, fleet weapon locks, events, regions,
// visitors, model groups, region lists, scripts, terrain, view pointers. log_steps writes the
// progress lines (the orderly shutdown runs it without them, after its last log line).
void world_reset(bool log_steps = true);
// Takes the player out of the station or base the restart placed the craft at.
void station_launch();
// Initialises the craft's object from the player's craft class in region, links it in and
// sets it up as the player's craft, then places it (craft_place). The player's own person (the
// alter-ego slot) is built and outfitted as when it leaves a craft into region. False (nothing
// done) when no class builds it.
bool craft_setup(FleetCraftRecord& craft, RegionRecord* region);
// Places the craft in region: beside the region's station (4 station radii out along its launch
// direction), else at the jump-in point; on a planet surface at a landing pad of its base.
void craft_place(FleetCraftRecord& craft, RegionRecord* region);
// The progress screen: message centred, second message (or null) at the bottom right.
void loading_screen_show(const char* message, const char* second);
// A copy of text (allocation failure is fatal).
std::string string_dup(const char* text, const char* source_file, int line);

// The fleet slot of the player's craft for the type code of its kind, or -1 to leave the craft
// unchanged (type codes without a fleet slot).
int player_craft_slot_for_type(int type_code);
// The kind of the player's craft: the class named by the player record's craft class (blanks as
// '_'), or, when that is "NONE", the object-table entry whose model file is the craft model.
// -1 when there is none.
int player_craft_kind();
// Whether the player's career has no ship of its own (craft class and model "NONE"): it starts
// on foot at its base.
bool player_starts_on_foot();

// Sets up the player record as the quick-start player: the interceptor "icmk2.3d" ("interceptor
// mk2", chosen by model), docked at "VIDEZOHQ" in the start region "XC1Z"; flight screen next.
// It is saved to the current profile; with none, to the first free row. From the main menu
// (from_menu) a current profile whose career goes on (not the quick start, not over) keeps it:
// the quick start takes the first free row, or, with none, the career's row (the player has
// answered quick_start_question first).
void quick_player_create(bool from_menu = false);
// The main menu's question before a quick start would replace the current profile's career
// (one that goes on, with no free row for the quick start): "START A QUICK GAME OVER THE CAREER
// OF <NAME>? Y: YES N: NO". Empty when nothing is replaced.
std::string quick_start_question();

// The player's race and caste (g_player_race, g_player_caste) are world/alliance.h's.
#include "world/alliance.h"
// The 12-second world step (elapse_time) is shell/upkeep.h's.
#include "shell/upkeep.h"
