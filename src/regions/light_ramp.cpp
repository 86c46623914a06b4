/*
 * Turns the world minute into a position within the region's day, in thousandths, and hands it to
 * the palette. An installed callback, the one state kept here, supplies the view.
 */
#include "regions/light_ramp.h"

#include "core/palette.h"
#include "regions/region.h"

namespace {
std::function<LightRampView()>& view_source() {
    static std::function<LightRampView()> source;
    return source;
}
}  // namespace

void palette_set_view_source(std::function<LightRampView()> source) { view_source() = std::move(source); }

bool palette_light_ramp_region(const RegionRecord* region, uint32_t world_minutes) {
    if (!region || region->surface == 0 || !region->body || (region->surface & 2) == 0) return false;
    const int32_t day = region->body->day_length;
    if (day <= 0) return false;  // no day and night cycle (and never a division by zero)
    const uint64_t into_day = world_minutes % static_cast<uint32_t>(day);
    // Scaled in 64 bits, as the product can pass 32: minute 2000 with a 1440-minute day is 560
    // minutes in, and 560000 / 1440 gives 388.
    return palette_light_ramp_at(static_cast<uint32_t>(into_day * 1000 / static_cast<uint32_t>(day)));
}

void palette_light_ramp() {
    if (!view_source()) return;
    const LightRampView v = view_source()();
    if (!v.player_craft) return;
    const RegionRecord* region = v.craft_region;
    if (v.map_region) {
        if (!v.map_surface_view) return;
        region = v.map_region;
    }
    palette_light_ramp_region(region, v.world_minutes);
}
