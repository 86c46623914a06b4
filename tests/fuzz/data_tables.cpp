// Fuzz target: the data-table parsers. The input is parsed as every table (asset classes,
// systems, items, star chart, place names, messages, station asset maps), and the results are
// looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "player/assetmgr.h"
#include "player/datatables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;

    AssetManager m;
    m.ParseClasses(text.c_str());
    for (int i = 0; i < m.Count(); ++i) {
        const AssetClass& c = *m.GetClass(i);
        for (int k = 0; k < 20; ++k) c.PowerEntryFor(k).Name();
        for (int n = 0; n < asset_fighter_count(c); ++n)
            if (!asset_fighter(c, n)) __builtin_trap();
        c.BayCapacities();
    }

    std::vector<SystemIndexRow> rows;
    if (systems_ini_parse(text, rows, &error) && rows.size() != kSystemRows) __builtin_trap();
    std::vector<ItemRecord> items;
    if (items_ini_parse(text, items, &error) && items.size() > kItemRecords) __builtin_trap();
    std::vector<StarRecord> stars;
    std::vector<PlanetRecord> planets;
    if (navchart_ini_parse(text, stars, planets, &error) && (stars.size() > kMaxStars || planets.size() > kMaxPlanets))
        __builtin_trap();
    NavNameNode names;
    navdata_ini_parse(text, names, &error);
    for (int k = -5; k < 300; k += 7) names.Lookup(static_cast<int16_t>(k));
    MessageTable messages;
    if (soundfx_ini_parse(text, messages, &error) && messages.size() != TOTAL_MESSAGES) __builtin_trap();
    // Station maps over planets named by the same text, and over a fixed pair.
    std::array<StationAssetMap, kMaxPlanets> st, ba;
    PlanetRecord p;
    p.station = "ALPHA";
    p.starbase = "BETA";
    planets.push_back(p);
    if (assetsmp_ini_parse(text, planets, st, ba, &error))
        for (auto& map : st) map.FindFor("COMMANDER", "KORVANE"), map.Find("COMMANDER");
    return 0;
}
