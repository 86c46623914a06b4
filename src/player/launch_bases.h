// The launch bases: the star stations and starbases a new career may start from, with the region
// the game starts in, the race and caste (the base's side) that hold the base, the key of its
// picture on the dock and new-career screens, and the zone a craft launches into. A station's
// start region ends in "Z" (the career starts docked in space); a starbase's does not (the
// career starts on the planet). Regions beginning with "XC" and zones beginning with "ZONEXC"
// are the scenario's own and never offered to a new career.
#pragma once

#include <string>

struct LaunchBaseRow {
    const char* launch_base;   // null ends the table; at most 11 characters
    const char* start_region;  // at most 12
    const char* race;          // "MIXED": any race
    const char* caste;
    const char* picture;       // picture key: key + ".bmp" on the new-career screen; the station
                               // picture of the key on the dock screen
    const char* launch_zone;   // at most 12
};

// The table, ended by a row whose launch_base is null.
extern const LaunchBaseRow launch_bases[];
// The row of a base name (exact); null when the table has none.
const LaunchBaseRow* launch_base_find(const std::string& name);
// The first row whose start region is `region` (exact); null when none.
const LaunchBaseRow* launch_base_of_start_region(const std::string& region);
// The number of rows before the ending row.
int launch_base_count();
// Whether a start region is a station's (its name ends in "Z"): the career starts docked in space.
bool start_region_is_station(const char* region);
// The dock screen a career starting at the base opens with: 5 for a station, 4 for a starbase.
int launch_base_dock_screen(const LaunchBaseRow& base);
