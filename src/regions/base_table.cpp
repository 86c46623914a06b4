// The base table of the sample galaxy (data/world/galaxy.txt): its stations, then the planet
// bases on its surfaces. Names are unique, so a lookup that stops at the first match reaches
// every base.
#include "regions/base_table.h"

#include <strings.h>

namespace {

constexpr BaseEntry kBases[] = {
    {"VIDEZOHQ", "XC1Z", 1},
    {"ASHBY DOCK", "ASHBYZ", 1},
    {"VANTA RING", "VANTAZ", 1},
    {"BRISK FORT", "BRISKZ", 1},
    {"ASHBY", "ASHBY SURFZ", 0},
    {"BRISK", "BRISK SURFACEZ", 0},
    {"VIDEZO", "VIDEZO SURFACEZ", 0},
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
