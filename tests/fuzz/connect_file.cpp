// Fuzz target: the region connections parser. Parses the input, follows every link, plans a
// few short routes from the first region, then frees the regions, routes and names.
#include <cstddef>
#include <cstdint>

#include "regions/connect.h"
#include "regions/region.h"
#include "regions/route.h"
#include "core/game_exit.h"
#include "core/names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        connect_parse({data, size}, "connect.dat");
    } catch (const GameExit&) {
        name_table_free();
        return 0;
    }
    auto& regions = region_array();
    for (auto& g : regions) {
        if (g.parent && g.parent->index >= region_count()) __builtin_trap();
        for (auto& s : g.structures)
            for (RegionRecord* l : s.links)
                if (l->index < 0 || l->index >= region_count()) __builtin_trap();
    }
    for (int i = 0; i < region_count() && i < 8; ++i) {
        region_visited_clear();
        // A short limit keeps the search quick on dense made-up galaxies.
        if (RouteNode* r = route_find(&regions[0], &regions[static_cast<size_t>(i)], "", 4)) route_step_gate(r, 0);
    }
    route_cache_free();
    regions_free();
    name_table_free();
    return 0;
}
