// Information texts: the words and numbers the player sees for crew members, objects, craft
// slots, races, castes and posts, rank titles, probe, time and waypoint-order texts, and the tests
// on static structures. Every shown text comes from the language table unless it is a literal
// named here. Object, crew and craft-slot names and the name tables are the world's
// (world/info_services.h, world/names.cpp); this header holds the rest.
#pragma once

#include "world/target_list.h"

#include <cstdint>
#include <string>

#include "player/crew_access.h"  // crew_facts
#include "world/info_services.h"

struct RegionRecord;
struct StaticStructure;

// ---- Crew (CrewIndex 0..236, groups in player/crew_access.h) ----
// crew_category, crew_model_name, crew_name and the crew_is_ tests: world/info_services.h.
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
