// Information texts: the words and numbers the player sees for crew members, objects, craft
// slots, races, castes and posts, rank titles, probe, time and waypoint-order texts, and the tests
// on static structures. Every shown text comes from the language table unless it is a literal
// named here. Object names, the name tables and the tests the world calls are declared on the
// world floor (world/info_services.h); this header holds the rest.
#pragma once

#include "world/target_list.h"

#include <cstdint>
#include <string>

#include "world/info_services.h"

struct AssetClass;
struct RegionRecord;
struct StaticStructure;

// ---- Crew (CrewIndex 0..236, groups in player/crew_access.h) ----
// What the texts and the crew-station rules ask of the crew and the ship's systems: the player
// record's accessors (player/crew_access.h) unless a test has put fakes in.
struct CrewFacts {
    bool (*aboard)(int crew_index);
    int (*skill)(int crew_index);       // -1 nobody
    int (*duty)(int crew_index);        // 0x7fff nobody
    int (*task)(int crew_index);        // -1 nobody
    int (*health)(int crew_index);      // -1 nobody
    std::string (*own_name)(int crew_index);
    int (*system_condition)(int system);
};
CrewFacts& crew_facts();
void crew_facts_reset();
constexpr int kCrewIndexCount = 237;
// crew_category and crew_model_name are world/info_services.h's.
bool crew_is_officer(int crew_index);             // 1..8
bool crew_is_pilot(int crew_index);               // 9..16
bool crew_is_starship_engineer(int crew_index);   // 17..36
bool crew_is_flight_engineer(int crew_index);     // 37..56
bool crew_is_medic(int crew_index);               // 57..76
bool crew_is_infantry(int crew_index);            // 77..116 (all marines)
bool crew_is_personnel(int crew_index);           // 117..156
bool crew_is_prisoner(int crew_index);            // 157..196
bool crew_is_intruder(int crew_index);            // 197..236
// The member's shown name: the player's name, an officer's, pilot's or guest's own name, or the
// group's text and the number within the group ("Marine #14"); "" for nobody.
std::string crew_name(int crew_index);
// The player's title by career and rank; "" for another career or rank.
const char* rank_title();

// ---- Objects ----
// object_class_flags, object_structure and object_scan_percent (how far an object is identified):
// world/target_list.h.
int object_structure_kind(const RegionObject* obj);              // -1 without an entry
RegionRecord* object_structure_entry(const RegionObject* obj);   // the region it links to
// Structure number (first structure number of its region + position) of the entry, in any live
// region, that links to a planet surface region; 0 when none.
int structure_index_find(const RegionRecord* surface);
bool structure_kind_dockable(int kind);                          // 1..3
bool object_structure_dockable(const RegionObject* obj);
bool object_structure_dockable_or_debris(const RegionObject* obj);
bool object_structure_jump_point(const RegionObject* obj);       // 4, 5, 6
// Display colour (alpha, red, green, blue bytes) of a structure kind.
uint32_t object_structure_colour(const RegionObject* obj);

// ---- Other texts ----
// State text of the command craft's probe n (0..9) and its name ("Probe 3 " and its range).
const char* probe_state_text(int probe);
const char* probe_text(int probe);
// Local time of the planet of a surface region ("07:45 Local"), the colon blanked while the HUD
// blinks; the no-planet text for any other region.
std::string planet_time_text(const RegionRecord* region);
// The game clock as date text, the colon blanked while the HUD blinks.
const char* game_date_text();
// The time compression step -3..5 as "/8".."x32"; "" for any other step.
const char* time_scale_text();
const char* time_scale_text(int step);
// Display name of a waypoint order code 201..245; "UNASSIGNED" for any other.
const char* waypoint_order_text(int code);
// Range text of a store item: probes by range, missiles and the special weapon by their own item
// name, else the none text.
const char* stores_range_text(int item);

// ---- Craft slots (fighter_name, shuttle_name, other_craft_name: world/info_services.h) ----
// The asset class of a fleet craft: while the command craft is out in space, the fighter,
// shuttle or other craft of the player's class its slot names; else the player's own class.
const AssetClass* craft_asset(const FleetCraftRecord* craft);
