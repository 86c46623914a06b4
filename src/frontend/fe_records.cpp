/*
 * Resolves a planet, station or starbase name to an index by scanning the loaded planet records in
 * order, to at most kMaxPlanets entries.
 */
#include "frontend/fe_records.h"

#include "player/datatables.h"

int planet_index(const std::string& name) {
    if (name.empty() || name == "-") return -1;  // "-" marks a planet without that base
    const auto& planets = data_tables().planets;
    for (size_t i = 0; i < planets.size() && i < static_cast<size_t>(kMaxPlanets); ++i) {
        const PlanetRecord& p = planets[i];
        if (p.Name() == name || p.StationName() == name || p.StarbaseName() == name) return static_cast<int>(i);
    }
    return -1;
}
