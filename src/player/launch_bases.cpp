/*
 * Holds the table of launch bases and the lookups over it. Each search walks the rows until the
 * null launch_base of the last one, so that row must stay last and every row before it needs a
 * name.
 */
#include "player/launch_bases.h"

const LaunchBaseRow launch_bases[] = {
    {"ASHBY DOCK", "ASHBYZ", "TERRAN", "EARTHCOM", "SSTAT1", "ASHBY LANE"},
    {"VANTA RING", "VANTAZ", "EMPIRIAN", "MILITARY", "SSTAT2", "VANTA REACH"},
    {"WICK HAVEN", "KESTRELZ", "MIXED", "TRADER", "SSTAT3", "KESTREL GATE"},
    {"BRISK FORT", "BRISK", "VESPERON", "MILITARY", "SBASE1", "BRISK FIELD"},
    {"CORVIN HOLD", "ASHBY SURF", "TERRAN", "RAIDER", "SBASE2", "CORVIN PITS"},
    {"VIDEZOHQ", "XC1Z", "TERRAN", "EARTHCOM", "VIDEZOHQ", "ZONEXC1"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

const LaunchBaseRow* launch_base_find(const std::string& name) {
    for (const LaunchBaseRow* r = launch_bases; r->launch_base; ++r)
        if (name == r->launch_base) return r;
    return nullptr;
}

const LaunchBaseRow* launch_base_of_start_region(const std::string& region) {
    for (const LaunchBaseRow* r = launch_bases; r->launch_base; ++r)
        if (region == r->start_region) return r;
    return nullptr;
}

int launch_base_count() {
    int n = 0;
    while (launch_bases[n].launch_base) ++n;
    return n;
}

// A null or empty region has length 0 and is no station; testing n first also keeps region[n - 1]
// from reading before the text. "ASHBYZ" ends in Z and is a station, "BRISK" is not.
bool start_region_is_station(const char* region) {
    const size_t n = region ? std::char_traits<char>::length(region) : 0;
    return n > 0 && region[n - 1] == 'Z';
}

int launch_base_dock_screen(const LaunchBaseRow& base) { return start_region_is_station(base.start_region) ? 5 : 4; }
