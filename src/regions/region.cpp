/*
 * Holds the region array and the nullspace index for the accessors here, which answer null for an
 * index or id outside their table; regions_free resets both together, ending every record pointer
 * handed out.
 */
#include "regions/region.h"

namespace {
std::vector<RegionRecord> g_regions;
int32_t g_nullspace = -1;
}  // namespace

StaticStructure* RegionRecord::structure_by_id(int id) {
    // With structure_base 40 and three structures, ids 40 to 42 give slots 0 to 2, while 39 and 43
    // give null.
    int slot = id - structure_base;
    if (slot < 0 || slot >= static_cast<int>(structures.size())) return nullptr;
    return &structures[static_cast<size_t>(slot)];
}

void region_record_clear(RegionRecord& region) { region = RegionRecord(); }

std::vector<RegionRecord>& region_array() { return g_regions; }
int16_t region_count() { return static_cast<int16_t>(g_regions.size()); }
int32_t nullspace_index() { return g_nullspace; }
void nullspace_index_set(int32_t index) { g_nullspace = index; }

RegionRecord* region_at(int index) {
    if (index < 0 || index >= static_cast<int>(g_regions.size())) return nullptr;
    return &g_regions[static_cast<size_t>(index)];
}

void region_visited_clear() {
    for (auto& r : g_regions) r.flags &= ~kRegionVisited;
}

void regions_free() {
    g_regions.clear();
    g_nullspace = -1;
}
