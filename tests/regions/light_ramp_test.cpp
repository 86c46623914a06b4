// The light ramp of a region's surface and of the viewed region.
#include "regions/light_ramp.h"

#include <gtest/gtest.h>

#include <array>

#include "core/palette.h"
#include "regions/region.h"

namespace {

// Checks that light_level follows the time of day on a region's body and stays put where there is
// no day cycle. surface_region ties a region record to the caller's body, and the tests either
// pass that record straight to palette_light_ramp_region or publish it through a view source that
// palette_light_ramp reads. The palette and light_level are globals shared by the tests, so each
// test loads palette 0 and sets its own starting level before the first ramp call.
std::array<int, 3> entry(int i) { return {palette[i][0], palette[i][1], palette[i][2]}; }

// The record only points at body, so body must outlive it, and a second call with the same body
// changes the day length seen through earlier records too.
RegionRecord surface_region(StaticStructure& body, int32_t day_length, uint8_t surface = 7) {
    body.day_length = day_length;
    RegionRecord r;
    r.surface = surface;
    r.body = &body;
    return r;
}

TEST(LightRamp, FollowsTheWorldMinutesModuloTheDayLength) {
    palette_load(0);
    light_level = 0;
    StaticStructure body;
    RegionRecord r = surface_region(body, 1440);
    EXPECT_TRUE(palette_light_ramp_region(&r, 3 * 1440 + 720));  // noon of the fourth day
    EXPECT_EQ(light_level, 60);
    // 144 of 1440 minutes is a tenth of the day, so t counts thousandths of a day.
    EXPECT_TRUE(palette_light_ramp_region(&r, 5 * 1440 + 144));  // t = 100
    EXPECT_EQ(light_level, 10);
    EXPECT_TRUE(palette_light_ramp_region(&r, 0xFFFFFFFFu - 255 + 720));  // noon near the counter's end
    EXPECT_EQ(light_level, 60);
}

TEST(LightRamp, LeavesSpaceAndBodiesWithoutADayAlone) {
    palette_load(0);
    // A non-zero start shows up a refused call that clears the level as well as one that ramps it.
    light_level = 33;
    StaticStructure body;
    for (int32_t day : {0, -5}) {  // no cycle: no division, no change
        RegionRecord r = surface_region(body, day);
        EXPECT_FALSE(palette_light_ramp_region(&r, 1234));
    }
    RegionRecord space = surface_region(body, 1440, 0);
    EXPECT_FALSE(palette_light_ramp_region(&space, 720));
    RegionRecord no_cycle_bit = surface_region(body, 1440, 5);  // 5 lacks bit 1
    EXPECT_FALSE(palette_light_ramp_region(&no_cycle_bit, 720));
    RegionRecord no_body = surface_region(body, 1440);
    no_body.body = nullptr;
    EXPECT_FALSE(palette_light_ramp_region(&no_body, 720));
    EXPECT_FALSE(palette_light_ramp_region(nullptr, 720));
    EXPECT_EQ(light_level, 33);
    EXPECT_EQ(entry(240), (std::array<int, 3>{0, 0, 0}));
}

TEST(LightRamp, UsesTheTacticalMapRegionOnlyInItsSurfaceView) {
    palette_load(0);
    StaticStructure body;
    RegionRecord craft = surface_region(body, 1000);
    RegionRecord map = surface_region(body, 1000);
    LightRampView view;
    // The lambda captures view by reference, so each later edit of view is seen by the next
    // palette_light_ramp. The source must be unset before view goes out of scope.
    palette_set_view_source([&] { return view; });

    light_level = 0;
    view.craft_region = &craft;
    view.world_minutes = 500;
    palette_light_ramp();  // no player craft
    EXPECT_EQ(light_level, 0);

    view.player_craft = true;
    palette_light_ramp();
    EXPECT_EQ(light_level, 60);

    view.craft_region = nullptr;
    view.map_region = &map;
    view.world_minutes = 100;
    palette_light_ramp();  // the map shows no surface view
    // Minute 100 of a 1000-minute day would give 10, so 60 proves the level was not touched.
    EXPECT_EQ(light_level, 60);
    view.map_surface_view = true;
    palette_light_ramp();
    EXPECT_EQ(light_level, 10);
    palette_set_view_source(nullptr);
}

}  // namespace
