// The base table of the sample galaxy (data/world/galaxy.txt): its stations, then the planet
// bases on its surfaces. Names are unique, so a lookup that stops at the first match reaches
// every base.
#include "regions/base_table.h"

#include <strings.h>

namespace {

constexpr BaseEntry kBases[] = {
    {"VIDEZOHQ", "XC1Z", 1, "TERRAN", "EARTHCOM"},
    {"ASHBY DOCK", "ASHBYZ", 1, "TERRAN", "MILITARY"},
    {"VANTA RING", "VANTAZ", 1, "MIXED", "RAIDER"},
    {"BRISK WATCH", "BRISKZ", 1, "EMPIRIAN", "SCIENTIST"},
    {"KESTREL POST", "KESTRELZ", 1, "EMPIRIAN", "INSURGENT"},
    {"WICK HAVEN", "KESTRELZ", 1, "MIXED", "TRADER"},
    {"LAMP HAVEN", "ORRIN'S LAMPZ", 1, "VESPERON", "MERCENARY"},
    {"ASHBY", "ASHBY SURFZ", 0, "TERRAN", "MILITARY"},
    {"BRISK", "BRISK SURFACEZ", 0, "MIXED", "RAIDER"},
    {"VIDEZO", "VIDEZO SURFACEZ", 0, "TERRAN", "EARTHCOM"},
};

}  // namespace

const BaseEntry* base_table() { return kBases; }
size_t base_table_size() { return sizeof kBases / sizeof kBases[0]; }

int base_find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < base_table_size(); ++i)
        if (strcasecmp(kBases[i].name, name) == 0) return static_cast<int>(i);
    return -1;
}
