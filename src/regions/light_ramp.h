// The palette's light ramp (core/palette.h) following the time of day on the surface of the
// viewed region.
#pragma once

#include <cstdint>
#include <functional>

struct RegionRecord;

// What the ramp looks at: the viewed region and the world minute counter.
struct LightRampView {
    bool player_craft = false;               // no player craft: the ramp is left alone
    const RegionRecord* craft_region = nullptr;
    const RegionRecord* map_region = nullptr;  // the tactical map's region, or null
    bool map_surface_view = false;           // the tactical map shows its surface view
    uint32_t world_minutes = 0;              // the world minute counter
};
// The shell installs where the view comes from (until then the ramp sees no player craft).
void palette_set_view_source(std::function<LightRampView()> source);

// Recomputes the ramp for the viewed region (see LightRampView); nothing unless it is the
// surface of a body with a day and night cycle.
void palette_light_ramp();
// The ramp for one region at a world minute; true when the palette changed. A body whose day
// length is not positive has no cycle and leaves the ramp alone.
bool palette_light_ramp_region(const RegionRecord* region, uint32_t world_minutes);
