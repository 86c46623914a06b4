// Small galaxies for the connection and route tests, written with the connect.dat writer.
#pragma once

#include <string>
#include <vector>

#include "regions/connect.h"

namespace galaxy_fixture {

inline RegionDesc space(std::string name, std::string system = "SOL", int16_t base = 1) {
    RegionDesc g;
    g.name = std::move(name);
    g.system_name = std::move(system);
    g.backdrop_name = "stars";
    g.sector_name = "sector";
    g.quadrant_name = "CORE";
    g.structure_base = base;
    return g;
}

// A jump gate (kind 4) or wormhole (kind 6) with an id leading to a region index.
inline StructureDesc gate(int16_t id, int16_t to, int16_t kind = 4) {
    StructureDesc s;
    s.id = id;
    s.kind = kind;
    s.links = {to};
    s.name = "gate";
    s.link_name = "to " + std::to_string(to);
    return s;
}

inline StructureDesc station(int16_t id) {
    StructureDesc s;
    s.id = id;
    s.kind = 8;
    s.name = "station";
    return s;
}

// Regions joined by gates: edges[i] lists the regions that region i has gates to, in structure
// order (ids from 1). Region 0 is "nulspace".
inline std::vector<RegionDesc> graph(const std::vector<std::vector<int16_t>>& edges) {
    std::vector<RegionDesc> out;
    for (size_t i = 0; i < edges.size(); ++i) {
        RegionDesc g = space(i == 0 ? "nulspace" : "R" + std::to_string(i) + "Z");
        int16_t id = 1;
        for (int16_t to : edges[i]) g.structures.push_back(gate(id++, to));
        out.push_back(std::move(g));
    }
    return out;
}

}  // namespace galaxy_fixture
