// The shot motion step and its rotation helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "regions/region.h"
#include "core/mathlib.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/projectile.h"

namespace {

// Drives projectile_move on a shot and checks the two placement helpers that rebuild a rotation
// matrix. SetUp builds the sine table before anything can turn, then ties the shot to a region and
// an ObjectData held by the fixture, so a test changes either one by field and reads the outcome
// from the shot and the region's flags. The tests of the helpers use a bare Placement instead.
class ShotMotion : public ::testing::Test {
protected:
    void SetUp() override {
        sine_table_build();
        shot.Construct(&region, 0, nullptr, 0, 0);
        shot.flags |= kFlagProjectile;
        shot.object_data_p = &data;
        shot.velocity = {1000, -2000, 500};
    }
    RegionRecord region;
    ObjectData data;
    Projectile shot;
};

// The velocity is per second and the step in milliseconds: 1000 x 0.1 s = 100. The previous and
// the placement position both end at the new point.
TEST_F(ShotMotion, MovesByItsVelocityAndMarksTheRegion) {
    projectile_move(shot, 100);
    EXPECT_DOUBLE_EQ(shot.position.x, 100);
    EXPECT_DOUBLE_EQ(shot.position.y, -200);
    EXPECT_DOUBLE_EQ(shot.prev_position.z, 50);
    EXPECT_DOUBLE_EQ(shot.placement.position.z, 50);
    EXPECT_EQ(region.flags & kRegionShots, kRegionShots);
    EXPECT_EQ(shot.placement.rot[0][0], 1.0f);  // no spin, no tumble
}

TEST_F(ShotMotion, HeldShotsAndStillKindsStay) {
    shot.flags |= kFlagShotHeld;
    projectile_move(shot, 100);
    EXPECT_EQ(shot.position.x, 0);
    shot.flags &= ~kFlagShotHeld;
    // The hold is lifted first, so only this bit can keep the shot still. The huge velocity makes
    // any movement show, and a shot that stays does not mark its region.
    data.behaviour_flags = 0x800;
    shot.velocity = {1e9, 1e9, 1e9};
    projectile_move(shot, 1000);
    EXPECT_EQ(shot.position.x, 0);
    EXPECT_EQ(region.flags, 0);
}

TEST_F(ShotMotion, GravityOnlyForFragmentsOverASurface) {
    struct Case { bool fragment; uint8_t surface; double vz; int16_t marks; };
    // Half a second of gravity takes 609.6 off 500, leaving -109.6. A fragment never sets
    // kRegionShots here, with or without a surface.
    const Case cases[] = {{true, 7, 500 - 1219.2 * 0.5, 0}, {true, 0, 500, 0}, {false, 7, 500, kRegionShots}};
    for (const Case& c : cases) {
        // The region and the shot carry over from case to case, so the fields under test are set
        // afresh.
        region.flags = 0;
        region.surface = c.surface;
        shot.velocity.z = 500;
        shot.flags = c.fragment ? (shot.flags | kFlagFragment) : (shot.flags & ~kFlagFragment);
        projectile_move(shot, 500);
        EXPECT_NEAR(shot.velocity.z, c.vz, 1e-9) << c.fragment << int(c.surface);
        EXPECT_EQ(region.flags, c.marks);
    }
}

TEST_F(ShotMotion, ConstantSpinAndTumble) {
    data.spin[2] = 0x4000;  // a quarter turn about Z per step
    projectile_move(shot, 10);
    EXPECT_NEAR(shot.placement.rot[0][0], 0.0f, 1e-4);
    EXPECT_NEAR(std::fabs(shot.placement.rot[1][0]), 1.0f, 1e-4);

    Projectile t;
    t.Construct(&region, 0, nullptr, 0, 0);
    t.tumble_axis = {0, 0, 1};
    t.tumble_rate = 16384;  // a quarter turn per second
    // Unlike the spin, the tumble scales with time: 16384 of 65536 units over a full second is a
    // quarter turn.
    projectile_move(t, 1000);
    // Forward (column 0) turns from +X to +Y about +Z.
    EXPECT_NEAR(t.placement.rot[0][0], 0.0f, 1e-4);
    EXPECT_NEAR(t.placement.rot[1][0], 1.0f, 1e-4);
    EXPECT_NEAR(t.placement.rot[2][2], 1.0f, 1e-4);
}

TEST(PlacementAxisRotation, IdentityForAZeroAxisOrAngle) {
    sine_table_build();
    Placement p;
    // The stray 5 shows that a zero axis still writes the identity, without setting dirty.
    p.rot[0][1] = 5;
    placement_axis_rotation(p, 0, 0, 0, 0x40000000u);
    EXPECT_EQ(p.rot[0][1], 0.0f);
    EXPECT_EQ(p.dirty, 0);
    // Components this small count as no axis; a real quarter turn about that diagonal would give
    // 0.5 at rot[0][0].
    placement_axis_rotation(p, 1e-7, -1e-7, 0, 0x40000000u);
    EXPECT_EQ(p.rot[0][0], 1.0f);
    placement_axis_rotation(p, 1, 0, 0, 0);
    EXPECT_EQ(p.rot[1][1], 1.0f);
    placement_axis_rotation(p, 1, 0, 0, 0x40000000u);  // a quarter about X: Y goes to Z
    EXPECT_EQ(p.dirty, 1);
    EXPECT_NEAR(p.rot[2][1], 1.0f, 1e-6);
    EXPECT_NEAR(p.rot[1][1], 0.0f, 1e-6);
}

TEST(MatrixOrthonormalize, RebuildsAnOrthonormalFrame) {
    Placement p;
    placement_set_column(p, 0, 2, 0, 0);
    // Scaling alone would leave about 0.9998 at rot[1][1], so the 0.1 lean must be removed too.
    placement_set_column(p, 1, 0, 5, 0.1);
    placement_set_column(p, 2, 0.1, 0, 3);
    p.dirty = 1;
    matrix_orthonormalize(p);
    EXPECT_NEAR(p.rot[0][0], 1.0f, 1e-6);
    EXPECT_NEAR(p.rot[1][1], 1.0f, 1e-6);
    EXPECT_NEAR(p.rot[2][2], 1.0f, 1e-6);
    EXPECT_NEAR(p.rot[0][2], 0.0f, 1e-6);
    EXPECT_EQ(p.dirty, 0);
}

}  // namespace
