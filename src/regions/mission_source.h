// The mission source: our own line-based text (data/missions/<scenario>.txt) that mkdata compiles
// into the scenario's mission file and script text table. The format is described at the top of
// data/missions/cmdr_ZQR0000.txt. Names of regions, structures and classes come from the world
// sources; craft and texts are named in the mission itself.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regions/mission.h"

struct MissionWorldNames {
    std::vector<std::string> regions;                                // by region index
    std::vector<std::vector<std::pair<std::string, int>>> structures;  // per region: name, id
    std::vector<std::pair<std::string, int>> classes;                // by class position: name, concrete id (0 abstract)
};

struct MissionSource {
    MissionDesc mission;
    std::vector<std::string> texts;  // the text table; entry 0 unused
};

// Compiles the source; throws std::runtime_error "file:line: what" at the first mistake.
MissionSource mission_source_compile(std::string_view text, std::string_view file, const MissionWorldNames& names);
