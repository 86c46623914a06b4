// The bases the player can dock at: every station and planet base of the galaxy, with the region
// it lies in and the race and caste of its owners. The headquarters is "VIDEZOHQ". A docking target is looked up by its display name.
#pragma once

#include <cstddef>

struct BaseEntry {
    const char* name;    // the base's display name (unique in the table)
    const char* region;  // the region it lies in (a station's region carries the marker letter)
    int station;         // 1 a station, 0 a planet base
    const char* race;    // the owners' race name ("TERRAN", ...), or "MIXED"
    const char* caste;   // the owners' caste name ("EARTHCOM", "MILITARY", ...)
};

// The whole table.
const BaseEntry* base_table();
size_t base_table_size();
// Index of the entry whose name equals name without regard to case; -1 for none or null.
int base_find(const char* name);
// The headquarters' display name.
inline constexpr const char* kHeadquartersName = "VIDEZOHQ";
