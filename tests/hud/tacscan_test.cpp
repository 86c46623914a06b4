#include <gtest/gtest.h>

#include <cmath>

#include "core/mathlib.h"
#include "hud/tacscan.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"

namespace {

struct SineTable {
    SineTable() { sine_table_build(); }
};

TEST(TacscanTest, ScopePolarPlacesDirectionsOnTheDisc) {
    SineTable s;
    constexpr int R = 60;
    struct Case {
        const char* what;
        Vector3d v;
        bool shown;
        int x, y;  // expected within 2 pixels (the arc tables are coarse)
    };
    const Case cases[] = {
        {"ahead at the centre", {0, 0, 5000}, true, 0, 0},
        {"behind on the rim", {0, 0, -5000}, true, R, 0},
        {"right at half radius", {5000, 0, 0}, true, R / 2, 0},
        {"left at half radius", {-5000, 0, 0}, true, -R / 2, 0},
        {"straight up (no overflow)", {0, 5000, 0}, true, 0, R / 2},
        {"straight down", {0, -5000, 0}, true, 0, -R / 2},
        {"up and behind", {0, 5000, -5000}, true, 0, 3 * R / 4},
        {"zero vector", {0, 0, 0}, true, 0, 0},
        {"tiny vector is not shown", {3, 0, 4}, false, 0, 0},
    };
    for (const Case& c : cases) {
        int x = 99, y = 99;
        EXPECT_EQ(scope_polar(c.v, x, y, R), c.shown) << c.what;
        if (!c.shown) continue;
        EXPECT_NEAR(x, c.x, 2) << c.what;
        EXPECT_NEAR(y, c.y, 2) << c.what;
    }
}

TEST(TacscanTest, MarkerSizeShrinksOutsideTwoToTwoHundred) {
    DynamicObject o;
    o.radius = 100;
    EXPECT_EQ(marker_size(&o, 1000), 60);   // 100 x 600 / 1000
    EXPECT_EQ(marker_size(&o, 400), 150);
    EXPECT_EQ(marker_size(&o, 299), 200);   // 200.6 truncates to 200
    EXPECT_EQ(marker_size(&o, 290), 2);     // 206: too large
    EXPECT_EQ(marker_size(&o, 40000), 2);   // 1.5: too small
    EXPECT_EQ(marker_size(nullptr, 1000), 2);
}

TEST(TacscanTest, ScriptedLockSequence) {
    WeaponLock lock;
    lock.x = 100, lock.y = 100;
    LockFrame f;
    f.visible = true, f.sx = 140, f.sy = 100, f.armed = true, f.in_band = true;
    // Seeking: the symbol is 40 pixels off; nothing changes.
    EXPECT_FALSE(weapon_lock_advance(lock, true, f, 8));
    EXPECT_EQ(lock.state, 0);
    // The target's point comes within 8: tracking, not yet locked (one state a frame).
    f.sx = 107, f.sy = 92;
    EXPECT_FALSE(weapon_lock_advance(lock, true, f, 8));
    EXPECT_EQ(lock.state, 1);
    EXPECT_EQ(lock.x, 107);
    EXPECT_EQ(lock.y, 92);
    // Out of the range band: stays tracking.
    f.in_band = false;
    EXPECT_FALSE(weapon_lock_advance(lock, true, f, 8));
    EXPECT_EQ(lock.state, 1);
    // In the band and armed: locked, announced once.
    f.in_band = true;
    EXPECT_TRUE(weapon_lock_advance(lock, true, f, 8));
    EXPECT_EQ(lock.state, 2);
    EXPECT_FALSE(weapon_lock_advance(lock, true, f, 8));
    EXPECT_EQ(lock.state, 2);
    // Disarmed: back to tracking; armed again: locked with a new announcement.
    f.armed = false;
    EXPECT_FALSE(weapon_lock_advance(lock, true, f, 8));
    EXPECT_EQ(lock.state, 1);
    f.armed = true;
    EXPECT_TRUE(weapon_lock_advance(lock, true, f, 8));
    // The target leaves the view: the primary lock seeks again; a secondary one keeps its state.
    WeaponLock other = lock;
    f.visible = false;
    EXPECT_FALSE(weapon_lock_advance(lock, true, f, 8));
    EXPECT_EQ(lock.state, 0);
    EXPECT_FALSE(weapon_lock_advance(other, false, f, 8));
    EXPECT_EQ(other.state, 2);
    // Disruption drops a lock to seeking.
    f.visible = true, f.disrupted = true;
    EXPECT_FALSE(weapon_lock_advance(other, false, f, 8));
    EXPECT_EQ(other.state, 0);
}

TEST(TacscanTest, RangeTickAnglesAndRounding) {
    EXPECT_EQ(range_tick_angle(0), 0);
    EXPECT_EQ(range_tick_angle(27500), 16384);  // a quarter of the dial: three o'clock
    EXPECT_EQ(range_tick_angle(55000), 32768);
    EXPECT_EQ(range_tick_angle(110000), 65536);  // the top again
    EXPECT_EQ(range_tick_angle(250000), 65536);  // beyond the dial: held at its top
    EXPECT_EQ(range_tick_angle(-5), 0);
    EXPECT_EQ(fixed_round(0x18000), 2);
    EXPECT_EQ(fixed_round(0x17FFF), 1);
    EXPECT_EQ(fixed_round(-0x18000), -2);
    EXPECT_EQ(fixed_round(-0x17FFF), -1);
}

TEST(TacscanTest, HeatBarWithoutMaximumDrawsNothing) {
    int x0 = -1, x1 = -1;
    EXPECT_FALSE(heat_bar_span(50, 0, 640, 16, x0, x1));
    ASSERT_TRUE(heat_bar_span(0, 100, 640, 16, x0, x1));  // cold: the bar closes to the centre
    EXPECT_EQ(x0, 640 / 2 - 16);
    EXPECT_EQ(x1, 640 / 2 + 16);
    ASSERT_TRUE(heat_bar_span(100, 100, 640, 16, x0, x1));  // full heat: the whole span
    EXPECT_EQ(x0, 160);
    EXPECT_EQ(x1, 475);
}

// A weapon station's heading tape and pitch scale read as its view shows them, upright on the
// ship or rolled half a turn (a mount facing down): swung to the view's left the heading falls
// below north (toward 355 degrees), swung right it passes it, and tilted up the view the pitch
// climbs. Angles in 1/65536 turns: 5 degrees is 910.
TEST(TacscanTest, AStationsHeadingAndPitchReadAsItsViewShowsThem) {
    sine_table_build();
    constexpr Angle kFive = 0x038E38E3;  // 5 degrees in 1/2^32 turns
    struct Case {
        const char* what;
        float up;             // the view's up along the ship's up (1) or down (-1)
        bool tilt;            // about the view's side axis, else about its up axis
        Angle turn;
        int32_t heading, pitch;
    };
    const Case cases[] = {
        {"upright, swung left", 1, false, kFive, 65536 - 910, 0},
        {"upright, swung right", 1, false, 0u - kFive, 910, 0},
        {"upright, tilted up", 1, true, kFive, 0, 910},
        {"rolled, swung left", -1, false, kFive, 65536 - 910, 0},
        {"rolled, swung right", -1, false, 0u - kFive, 910, 0},
        {"rolled, tilted up", -1, true, kFive, 0, 910},
    };
    for (const Case& c : cases) {
        // Looking along the bow, the view's up c.up, its right the up cross the forward.
        Placement p;
        placement_identity(p);
        placement_set_column(p, 0, 1, 0, 0);
        placement_set_column(p, 1, 0, c.up, 0);
        placement_set_column(p, 2, 0, 0, c.up);
        if (c.tilt) placement_rotate_y(p, c.turn);
        else placement_rotate_z(p, c.turn);
        int32_t heading = -1, pitch = -1;
        station_attitude(p, heading, pitch);
        // Within the fixed-point arc sine's steps (20 units, about 0.1 degree), across north too.
        EXPECT_LE(std::abs(static_cast<int16_t>(static_cast<uint16_t>(heading - c.heading))), 20) << c.what << " heading " << heading;
        EXPECT_NEAR(pitch, c.pitch, 20) << c.what;
    }
}

// The station view's pitch scale moves as the view does: its labels rise up the screen, and a
// turret tilted up its view (Down held) puts the box above the centre, at the label of its
// angle, tilted down (Up held) below it, upright on the ship or rolled half a turn. The turret
// is tilted as the flight control tilts it (its elevation in 1/65536 turns); the readout rounds,
// so the 85-degree stop reads 85.
TEST(TacscanTest, AStationsPitchScaleMovesAsItsViewAndReadsTheStopAs85) {
    sine_table_build();
    constexpr int cy = 384, h = 204;  // 1024 x 768: the scale's half height 128 per 480
    const auto label_row = [&](int degrees) { return cy - degrees * h / 90; };
    struct Case {
        const char* what;
        float up;           // the view's up along the ship's up (1) or down (-1)
        int32_t elevation;  // 1/65536 turns up the view
        int row;            // the box's row, within a pixel
        long readout;
    };
    const Case cases[] = {
        {"level", 1, 0, cy, 0},
        {"tilted up 30 degrees", 1, 5461, label_row(30), 30},
        {"tilted down 30 degrees", 1, -5461, label_row(-30), 30},
        {"up at the stop", 1, 15474, label_row(85), 85},
        {"down at the stop", 1, -15474, label_row(-85), 85},
        {"rolled, tilted up 30 degrees", -1, 5461, label_row(30), 30},
        {"rolled, down at the stop", -1, -15474, label_row(-85), 85},
    };
    for (const Case& c : cases) {
        Placement p;
        placement_identity(p);
        placement_set_column(p, 0, -1, 0, 0);  // astern, as stations 1 and 3 start
        placement_set_column(p, 1, 0, -c.up, 0);
        placement_set_column(p, 2, 0, 0, c.up);
        placement_rotate_y(p, static_cast<Angle>(static_cast<uint32_t>(c.elevation) << 16));
        int32_t heading = 0, pitch = 0;
        station_attitude(p, heading, pitch);
        EXPECT_NEAR(pitch_scale_row(cy, h, pitch), c.row, 1) << c.what << " pitch " << pitch;
        EXPECT_EQ(pitch_scale_degrees(pitch), c.readout) << c.what << " pitch " << pitch;
    }
    // The scale's ends and the readout's rounding on their own.
    EXPECT_EQ(pitch_scale_row(cy, h, 0x4000), cy - h);
    EXPECT_EQ(pitch_scale_row(cy, h, -0x4000), cy + h);
    EXPECT_EQ(pitch_scale_row(cy, h, 0x10000 - 0x4000), cy + h) << "the angle taken as signed 16 bits";
    struct Reading {
        int angle;
        long degrees;
    };
    for (const Reading& r : {Reading{15469, 85}, Reading{15474, 85}, Reading{-15474, 85}, Reading{182, 1},
                             Reading{91, 0}, Reading{92, 1}, Reading{0x4000, 90}})
        EXPECT_EQ(pitch_scale_degrees(r.angle), r.degrees) << r.angle;
}

TEST(TacscanTest, RangeAndClosing) {
    DynamicObject craft, o;
    craft.radius = 10, o.radius = 20;
    o.position = {1000, 0, 0};
    craft.velocity = {50, 0, 0};  // flying toward it
    RangeClosing r = range_closing(craft, o);
    EXPECT_EQ(r.range, 970);
    EXPECT_EQ(r.closing, 50);
    EXPECT_FALSE(r.away);
    craft.velocity = {-30, 40, 0};  // moving apart
    r = range_closing(craft, o);
    EXPECT_EQ(r.closing, 50);
    EXPECT_TRUE(r.away);
}

}  // namespace
