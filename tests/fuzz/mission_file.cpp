// Fuzz target: the mission file readers (wing generators, debris, timed events, the timeline and
// every region's craft section) over a small galaxy without object kinds, so that each craft is
// read to its class and then refused.
#include <cstddef>
#include <cstdint>

#include "core/game_exit.h"
#include "core/names.h"
#include "regions/connect.h"
#include "regions/events.h"
#include "regions/mission.h"
#include "regions/region.h"

namespace {

std::vector<RegionDesc> galaxy() {
    // Ten regions as in the sample galaxy (the seed is the sample scenario): the fifth's
    // structures start at id 10, the others' at 1.
    std::vector<RegionDesc> g(10);
    for (size_t i = 0; i < g.size(); ++i) {
        g[i].name = i == 0 ? std::string("NULSPACE") : "R" + std::to_string(i) + "Z";
        g[i].structure_base = static_cast<int16_t>(i == 4 ? 10 : 1);
        for (int s = 0; s < 4; ++s) {
            StructureDesc d;
            d.id = static_cast<int16_t>(g[i].structure_base + s);
            d.kind = 8;
            d.name = "station";
            g[i].structures.push_back(d);
        }
    }
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> connect = connect_file_write(galaxy());
    connect_parse(connect, "connect.dat");
    const std::span<const uint8_t> bytes(data, size);
    try {
        mission_world_parse(bytes, "F.MIS");
    } catch (const GameExit&) {
    }
    try {
        const auto timeline = acm_timeline_parse(bytes, "F.MIS");
        for (const auto& t : timeline)
            if (t.log_texts.size() > size) __builtin_trap();
    } catch (const GameExit&) {
    }
    for (RegionRecord& r : region_array()) {
        try {
            if (region_craft_parse(bytes, "F.MIS", r) != 0) __builtin_trap();  // no kind exists
        } catch (const GameExit&) {
        }
    }
    events_free(event_queue);
    mission_world_free();
    regions_free();
    name_table_free();
    return 0;
}
