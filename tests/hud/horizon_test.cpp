// The scenery: debris slot placement and removal, space dust re-placing and mirroring, the
// horizon split, lens flare alphas, the sun direction and the backdrop's scenery key.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "gfx/SkyBox.h"
#include "core/palette.h"
#include "hud/horizon.h"
#include "hud/view.h"
#include "regions/light_ramp.h"
#include "hud_fixture.h"
#include "regions/region.h"
#include "core/game_config.h"
#include "core/random.h"
#include "core/view_state.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

double distance(const Vector3d& a, const Vector3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(Debris, SlotsArePlacedBetweenRAndTwiceR) {
    struct Case {
        int16_t zone_scale;  // -1: no zone
        uint8_t surface;
        double lo, hi;
    };
    // R = scale x 1000 x 0.01 (3000 without a zone), x 0.05 on a surface, then x 0.3.
    const Case cases[] = {{-1, 0, 900, 1800}, {10, 0, 30, 60}, {-1, 7, 45, 90}, {100, 7, 15, 30}, {0, 0, 1, 2}};
    for (const Case& c : cases) {
        kvl::srand(77);
        StaticStructure zone;
        zone.effect_scale = c.zone_scale;
        RegionRecord surface_region;  // no asteroid kind is loaded: no object is made
        surface_region.surface = c.surface;
        objects_free();
        const Vector3d centre{100, -200, 300};
        std::set<long> seen;
        for (int i = 0; i < kDebrisSlots; ++i) {
            debris_place(c.surface ? &surface_region : nullptr, centre, i, c.zone_scale >= 0 ? &zone : nullptr);
            const double d = distance(debris_table[i].position, centre);
            EXPECT_GE(d, c.lo * (1 - 1e-5)) << c.zone_scale << " slot " << i;
            EXPECT_LT(d, c.hi) << c.zone_scale << " slot " << i;
            EXPECT_EQ(debris_table[i].object, nullptr);
            seen.insert(std::lround(debris_table[i].position.x * 1000));
        }
        if (c.hi - c.lo > 2) {
            EXPECT_GT(seen.size(), 200u) << "directions vary";
        }
    }
}

TEST(Debris, SameSeedSamePlaces) {
    kvl::srand(5);
    stars_init();
    const Vector3d first = debris_table[17].position;
    kvl::srand(5);
    stars_init();
    EXPECT_EQ(distance(debris_table[17].position, first), 0.0);
}

TEST(Debris, StarsInitMarksSlotObjectsForRemovalAndEmptiesEverySlot) {
    RegionObject a, b;
    debris_table[3].object = &a;
    debris_table[200].object = &b;
    stars_init();
    for (RegionObject* o : {&a, &b}) {
        EXPECT_EQ(o->life_state, 126);
        EXPECT_EQ(o->lifetime, -1);
    }
    for (const DebrisSlot& s : debris_table) EXPECT_EQ(s.object, nullptr);
}

TEST(Debris, ForgetClearsOnlyTheSlotsOfThatObject) {
    RegionObject a, b;
    debris_init();
    debris_table[1].object = &a;
    debris_table[2].object = &b;
    debris_table[9].object = &a;
    debris_forget(&a);
    EXPECT_EQ(debris_table[1].object, nullptr);
    EXPECT_EQ(debris_table[9].object, nullptr);
    EXPECT_EQ(debris_table[2].object, &b);
    debris_init();
    EXPECT_EQ(debris_table[2].object, nullptr);
}

TEST(Debris, WithoutTheAsteroidKindNothingIsSpawned) {
    objects_free();
    RegionRecord space;
    EXPECT_EQ(debris_asteroid_kind(), -1);
    EXPECT_EQ(debris_spawn(&space, Vector3d{1, 2, 3}, nullptr), nullptr);
    EXPECT_EQ(debris_spawn(nullptr, Vector3d{1, 2, 3}, nullptr), nullptr);
}

class DustTest : public HudTest {
protected:
    void TearDown() override {
        EyePosition = {};
        HudTest::TearDown();
    }
};

TEST_F(DustTest, SlotsBehindAreMirroredAndThoseOutsideTheBoxRePlaced) {
    objects_free();
    ASSERT_TRUE(game_config().SetBool("DynamicStarsFX", true));
    kvl::srand(9);
    stars_init();
    EyePosition = Vector3d{1000, 0, 0};
    Placement view;  // identity: view axes = world axes
    debris_table[0].position = Vector3d{1000 + 10, 20, -2000};  // more than D / 2 behind
    debris_table[1].position = Vector3d{1000 + 3500, 0, 100};   // beyond the box to the right
    debris_table[2].position = Vector3d{1000 + 100, 50, 1000};  // in front: drawn, kept
    debris_table[3].position = Vector3d{1000, 0, -1400};        // behind, within D / 2: kept
    for (int i = 4; i < kDebrisSlots; ++i) debris_table[i].position = Vector3d{1000, 0, 500};
    sun_glow_and_dust_draw(view, 0);
    EXPECT_NEAR(debris_table[0].position.x, 1010, 1e-9);
    EXPECT_NEAR(debris_table[0].position.y, 20, 1e-9);
    EXPECT_NEAR(debris_table[0].position.z, 2000, 1e-9);
    const double d = distance(debris_table[1].position, EyePosition);
    EXPECT_GE(d, 900);
    EXPECT_LT(d, 1800);
    EXPECT_NEAR(debris_table[2].position.z, 1000, 1e-9);
    EXPECT_NEAR(debris_table[3].position.z, -1400, 1e-9);
}

TEST(Horizon, LookingUpIsAllSkyDownAllGround) {
    HorizonPolygon sky, ground;
    horizon_split(Vector3d{0, 0, 1}, 320, 240, 320, 240, sky, ground);
    EXPECT_EQ(sky.count, 4);
    EXPECT_EQ(ground.count, 0);
    horizon_split(Vector3d{0, 0, -1}, 320, 240, 320, 240, sky, ground);
    EXPECT_EQ(sky.count, 0);
    EXPECT_EQ(ground.count, 4);
}

double area(const HorizonPolygon& p) {
    double a = 0;
    for (int i = 0; i < p.count; ++i) {
        const int j = (i + 1) % p.count;
        a += static_cast<double>(p.x[i]) * p.y[j] - static_cast<double>(p.x[j]) * p.y[i];
    }
    return std::fabs(a) / 2;
}

TEST(Horizon, LevelAndTiltedViewsSplitTheRectangle) {
    struct Case {
        Vector3d u;
        int sky_points, ground_points;
        int sky_x, sky_y;  // a corner that must be sky
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {{0, 1, 0}, 4, 4, 0, 0},           // level: top half sky
        {{0, -1, 0}, 4, 4, 0, 480},        // upside down: bottom half sky
        {{0.5, 0.866, 0}, 4, 4, 639, 0},   // rolled: the line tilts, top right stays sky
        {{0.8, 0.2, -0.2}, 4, 4, 639, 0},  // steep roll, looking slightly down: a left-right cut
        {{s, s, 0.3}, 5, 3, 0, 0},         // a corner cut: ground is a triangle in the lower left
    };
    for (const Case& c : cases) {
        HorizonPolygon sky, ground;
        horizon_split(c.u, 320, 240, 320, 240, sky, ground);
        EXPECT_EQ(sky.count, c.sky_points) << c.u.x << "," << c.u.y;
        EXPECT_EQ(ground.count, c.ground_points) << c.u.x << "," << c.u.y;
        EXPECT_NEAR(area(sky) + area(ground), 639.0 * 480.0, 2.0);
        bool corner = false;
        for (int i = 0; i < sky.count; ++i) corner = corner || (sky.x[i] == c.sky_x && sky.y[i] == c.sky_y);
        EXPECT_TRUE(corner) << c.u.x << "," << c.u.y;
    }
}

TEST(LensFlares, SunAtTheCentreGivesAlpha128PlusOffsets) {
    const std::vector<FlareSprite> f = lens_flares(0, 0, 320, 320, 240);
    ASSERT_EQ(f.size(), 14u);
    const int alphas[14] = {128, 128, 128, 1, 128, 128, 148, 148, 128, 128, 128, 128, 129, 130};
    const int halves[14] = {16, 64, 6, 64, 12, 6, 1, 1, 14, 10, 18, 4, 40, 160};
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i].x, 320);
        EXPECT_EQ(f[i].y, 240);
        EXPECT_EQ(f[i].alpha, alphas[i]) << i;
        EXPECT_EQ(f[i].half, halves[i]) << i;
        EXPECT_EQ(f[i].big, i >= 12) << i;
        EXPECT_EQ(f[i].colour >> 24, static_cast<uint32_t>(alphas[i])) << i;
    }
    // k = 18, colour 1 (blue 42): blue = 168 x 128 / 256.
    EXPECT_EQ(f[0].colour, 0x80000054u);
    // k = 12, white at alpha 1: every channel rounds to 0.
    EXPECT_EQ(f[3].colour, 0x01000000u);
}

TEST(LensFlares, OffCentreSunSpreadsTheFlaresAlongItsLine) {
    const std::vector<FlareSprite> f = lens_flares(120, -60, 320, 320, 240);
    ASSERT_EQ(f.size(), 14u);
    // A = 320 x 64 / trunc(|(120, -60)| + 10) = 20480 / 144.
    EXPECT_EQ(f[0].alpha, 20480 / 144);
    EXPECT_EQ(f[3].x, 320 + 120);  // k = 12 sits on the sun
    EXPECT_EQ(f[3].y, 240 + 60);
    EXPECT_EQ(f[13].x, 320 + 120 * -13 / 12);
    EXPECT_EQ(f[13].y, 240 - (-60 * -13 / 12));
}

TEST(Sun, DirectionInSpaceIsFixedAndOnASurfaceStraightDown) {
    Placement view, dest;
    placement_rotate_z(view, 0x20000000u);
    sun_direction_update(nullptr, 0, dest, view);
    EXPECT_NEAR(std::sqrt(sun_direction.x * sun_direction.x + sun_direction.y * sun_direction.y +
                          sun_direction.z * sun_direction.z), 1.0, 1e-6);
    // About z by 276.77 degrees, then about y by 23 degrees: the sun stands 23 degrees off the plane.
    EXPECT_NEAR(std::fabs(sun_direction.z), std::sin(23.0 * 3.14159265 / 180.0), 0.01);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(dest.rot[i][j], view.rot[i][j]);
    RegionRecord surface;
    surface.surface = 7;
    sun_direction_update(&surface, 7, dest, view);
    EXPECT_EQ(sun_direction.x, 0.0);
    EXPECT_EQ(sun_direction.z, -1.0);
}

class BackdropTest : public HudTest {
protected:
    void TearDown() override {
        backdrop_free();
        HudTest::TearDown();
    }
};

TEST_F(BackdropTest, KeptWhileTheSceneryKeyMatchesInAnyCase) {
    RegionRecord a, b, c;
    a.system_name = "HELIOS MINOR";
    a.backdrop_name = "helios";
    b.system_name = "helios minor";
    b.backdrop_name = "other";
    c.system_name = "KESTREL";
    c.backdrop_name = "kestrel";
    Placement view;
    backdrop_draw(view, &a);
    ASSERT_NE(backdrop_current(), nullptr);
    backdrop_current()->colour = 0x123456;  // marks this sky box
    backdrop_draw(view, &b);
    ASSERT_NE(backdrop_current(), nullptr);
    EXPECT_EQ(backdrop_current()->colour, 0x123456u);
    backdrop_draw(view, &c);
    ASSERT_NE(backdrop_current(), nullptr);
    EXPECT_EQ(backdrop_current()->colour, 0xFFFFFFu);  // a new one
    EXPECT_EQ(gfx->rstates[RS_ZENABLE].value, 0);
    EXPECT_EQ(gfx->rstates[RS_ZWRITEENABLE].value, 0);
}

}  // namespace

// The flight view takes the light ramp's colours for the horizon and the fog: the viewed
// region's time of day sets them, and without a ramp computed they stay as they were.
TEST(LightRampHandOver, TheViewedRegionsTimeOfDayColoursGroundFogAndSky) {
    palette_load(0);
    light_level = 0;
    FlightDrawers& d = flight_drawers();
    d.lightRampColours[0] = d.lightRampColours[1] = 0x12345678;
    StaticStructure body;
    body.day_length = 1440;
    RegionRecord surface;
    surface.surface = 7;
    surface.body = &body;
    uint32_t minutes = 0;
    palette_set_view_source([&] {
        LightRampView v;
        v.player_craft = true;
        v.craft_region = &surface;
        v.world_minutes = minutes;
        return v;
    });
    struct Case { uint8_t surface; uint32_t minutes; uint32_t ground, sky; };
    const Case cases[] = {
        {0, 720, 0x12345678, 0x12345678},          // space: no ramp yet, the colours are kept
        {7, 720, 0xFFFCF0F0, 0xFFB4B4F0},          // noon: (63, 60, 60) and (45, 45, 60)
        {7, 1440 + 144, 0xFF302828, 0xFF1C1C28},   // t = 100: (12, 10, 10) and (7, 7, 10)
        {0, 720, 0xFF302828, 0xFF1C1C28},          // back in space: the last ramp stays
    };
    for (const Case& c : cases) {
        surface.surface = c.surface;
        minutes = c.minutes;
        light_ramp_refresh();
        EXPECT_EQ(d.lightRampColours[0], c.ground) << int{c.surface} << " " << c.minutes;
        EXPECT_EQ(d.lightRampColours[1], c.sky) << int{c.surface} << " " << c.minutes;
    }
    palette_set_view_source(nullptr);
}
