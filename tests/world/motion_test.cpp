// Motion and ground contact: speed demand, lift, touch-down, take-off, standing on the ground
// and on decks, turn drag.
#include <cmath>
#include <span>
#include <vector>

#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "motion_fixture.h"

namespace {

using Motion = MotionWorld;

// The demand is a change of speed, added once whatever the step length: 100 + 200 gives 300, and
// half a second at 300 moves the object 150. After the step thrust holds the resulting speed, 300,
// instead of the demand of 200, and the commit brings prev_position up to the new position.
TEST_F(Motion, DemandAddsAlongTheNoseAndMovesByTheVelocity) {
    // Angles are fractions of a turn in 32 bits, so 0xC0000000 is three quarters of a turn. An
    // unrotated object has its nose along +x, which the other tests rely on.
    placement_rotate_z(obj.placement, 0xC0000000u);  // nose along +y
    obj.thrust = 200;
    obj.velocity = {0, 100, 0};
    move(obj, 500);
    EXPECT_NEAR(obj.velocity.y, 300, 1e-3);
    EXPECT_NEAR(obj.thrust, 300, 1e-3);
    EXPECT_NEAR(obj.position.y, 150, 1e-2);
    EXPECT_NEAR(obj.prev_position.y, 150, 1e-2);
    EXPECT_TRUE(obj.state_bits & kStateClearThrust);
}

// An exploding object ignores its thrust but still coasts: 50 for one second is 50 along x.
TEST_F(Motion, NoDemandFromDeadObjectsAndFixedOrbitTakesTheDemandAsVelocity) {
    obj.life_state = kLifeExploding;
    obj.thrust = 200;
    obj.velocity = {50, 0, 0};
    move(obj, 1000);
    EXPECT_NEAR(obj.velocity.x, 50, 1e-6);
    EXPECT_NEAR(obj.position.x, 50, 1e-6);

    DynamicObject orbiter;
    place(orbiter, space);
    orbiter.autopilot = kAutoFixedOrbit;
    // The old velocity is discarded, not added to: 70 along the nose replaces the 999 sideways.
    orbiter.thrust = 70;
    orbiter.velocity = {0, 999, 0};
    move(orbiter, 1000);
    EXPECT_NEAR(orbiter.velocity.x, 70, 1e-6);
    EXPECT_EQ(orbiter.velocity.y, 0);
    EXPECT_FALSE(orbiter.state_bits & kStateClearThrust);  // ends before the turn drag
}

// Both cases leave the position alone but differ in kStateClearThrust: a towed object still gets
// the bit, a kind without flag 0x20 does not.
TEST_F(Motion, TowedAndStillKindsAreNotMoved) {
    DynamicObject tower;
    obj.towed_by = &tower;
    obj.velocity = {100, 0, 0};
    obj.thrust = 10;
    move(obj, 1000);
    EXPECT_EQ(obj.position.x, 0);
    EXPECT_TRUE(obj.state_bits & kStateClearThrust);

    obj.towed_by = nullptr;
    // The previous move left the bit set, so finding it clear below also shows that a move resets
    // it.
    kind.behaviour_flags = 0;
    move(obj, 1000);
    EXPECT_EQ(obj.position.x, 0);
    EXPECT_FALSE(obj.state_bits & kStateClearThrust);
}

// With 0x20 but not 0x8 the kind is held to the ground: starting 400 up, it stands at the ground
// offset after one step. The whole speed is turned along the nose, so (30, 40) becomes 50, plus
// the demand of 10 gives 60 on x and nothing on y.
TEST_F(Motion, GroundKindsStandOnTheGroundAndDriveAlongTheNose) {
    place(obj, surface);
    kind.ground_offset = 3.0f;
    obj.position = {0, 0, 400};
    obj.velocity = {30, 40, 0};  // speed 50, ahead of the nose
    obj.thrust = 10;
    move(obj, 1000);
    EXPECT_EQ(obj.landed, 1);
    EXPECT_NEAR(obj.velocity.x, 60, 1e-4);
    EXPECT_NEAR(obj.velocity.y, 0, 1e-4);
    EXPECT_NEAR(obj.position.z, 3.0, 1e-9);  // ground 0 plus the kind's offset
    EXPECT_NEAR(obj.position.x, 60, 1e-3);

    // The sign of the motion along the nose is kept: -30 + 10 is -20. Taking only the length of
    // the velocity would give +40.
    obj.velocity = {-30, 0, 0};  // rolling backward: the demand brakes
    obj.thrust = 10;
    move(obj, 1000);
    EXPECT_NEAR(obj.velocity.x, -20, 1e-4);
}

// Damage is worked out in thousands of speed units and divided by four. A vertical 40000 gives 40
// / 4 = 10. From 100000 the total speed is added: 120 down and 160 across make 200 in total, so
// (120 + 200) / 4 = 80. The last case would come to 4500 and is held at 1000.
TEST_F(Motion, TouchDownDamageByVerticalAndTotalSpeed) {
    struct Case { double vz, horizontal; int damage; };
    const Case cases[] = {
        {-14999, 0, 0},           // below 15000 no damage
        {-40000, 500000, 10},      // vertical below 100000: the total speed does not count
        {-120000, 160000, 80},     // (120 + 200) / 4
        {-9e6, 0, 1000},           // capped
    };
    for (const Case& c : cases) {
        DynamicObject o;
        place(o, surface);
        // Flag 0x8 makes the kind a flyer. Objects point at the shared kind, so a change after
        // place() still takes effect.
        kind.behaviour_flags = 0x20 | 0x8;
        // The large hull keeps the share passed to a system small: at most 1000 x 200 / 100000 = 2
        // points. The integer division in the tolerance below gives 2 for the capped case and 0,
        // an exact match, for the others.
        o.hull = o.hull_max = 100000;
        o.position = {0, 0, -1};
        o.velocity = {c.horizontal, 0, c.vz};
        move(o, 1);
        EXPECT_EQ(o.landed, 1) << c.vz;
        // The damage model passes up to damage x 200 / hull points of a hit to a system.
        EXPECT_NEAR(o.hull_max - o.hull, c.damage, c.damage / 500) << c.vz;
        EXPECT_EQ(o.velocity.z, 0) << c.vz;
        EXPECT_NEAR(o.position.z, 0.0, 1e-9);
    }
}

// Neither craft is given a speed, so the outcome depends on the manoeuvre and the disabled flag,
// not on impact damage.
TEST_F(Motion, TouchDownEndsLandingAndDestroysDisabledCraft) {
    kind.behaviour_flags = 0x20 | 0x8;
    place(obj, surface);
    obj.position = {0, 0, -1};
    obj.manoeuvre = kManLand;
    move(obj, 10);
    EXPECT_EQ(obj.manoeuvre, kManLandingOps);
    EXPECT_TRUE(obj.is_live());

    DynamicObject wreck;
    place(wreck, surface);
    wreck.disabled = 1;
    wreck.position = {0, 0, -1};
    move(wreck, 10);
    EXPECT_EQ(wreck.life_state, kLifeExploding);
}

// The take-off limit is strict: exactly 10 stays down. The length check covers all three axes, so
// a lift-off must not add a noticeable vertical speed either.
TEST_F(Motion, LandedFlyerTakesOffAboveSpeedTenUnlessLanding) {
    kind.behaviour_flags = 0x20 | 0x8;
    struct Case { double speed; uint8_t manoeuvre; uint8_t landed; double after; };
    const Case cases[] = {
        {10.0, kManPursue, 1, 10.0},   // stays down and keeps rolling
        {10.5, kManPursue, 0, 10.5},   // lifts off
        {10.5, kManLand, 1, 10.5},     // landing craft stays down
        {3.9, kManPursue, 1, 0.0},     // slower than 4 stops
    };
    for (const Case& c : cases) {
        DynamicObject o;
        place(o, surface);
        o.landed = 1;
        o.manoeuvre = c.manoeuvre;
        o.velocity = {c.speed, 0, 0};
        move(o, 1);
        EXPECT_EQ(o.landed, c.landed) << c.speed;
        EXPECT_NEAR(vec3d_length(o.velocity), c.after, 1e-3) << c.speed;
    }
}

// Lift grows with forward speed up to 85 and cancels that share of the sink: at 42.5 half remains,
// 121.92 x (1 - 42.5 / 85) = 60.96.
TEST_F(Motion, SlowFlyersSinkWithoutLift) {
    kind.behaviour_flags = 0x20 | 0x8 | 0x8000;  // no turn drag: the sink alone changes the velocity
    struct Case { double forward; uint8_t disabled; uint8_t manoeuvre; double vz; };
    const Case cases[] = {
        {0, 0, kManPursue, -121.92},            // no lift: the full sink rate over 100 ms
        {42.5, 0, kManPursue, -60.96},          // half lift
        {85, 0, kManPursue, 0},                 // full lift
        {85, 1, kManPursue, -121.92},           // a disabled craft has no lift
        {0, 0, kManLeavePlanet, 0},             // leaving the planet holds height
    };
    for (const Case& c : cases) {
        DynamicObject o;
        place(o, surface);
        o.disabled = c.disabled;
        o.manoeuvre = c.manoeuvre;
        o.position = {0, 0, 5000};
        o.velocity = {c.forward, 0, 0};
        // The motion step works from update_position, so it must be set first. The commit that
        // move() adds is left out because only the velocity and the landed state are checked.
        update_position = o.position;
        o.motion_update(100);
        EXPECT_NEAR(o.velocity.z, c.vz, 1e-6) << c.forward << " " << int(c.disabled);
        EXPECT_EQ(o.landed, 0);
    }
}

// The two heights lie either side of the 152.4 limit. A forward speed of 200 gives full lift, so
// the craft does not sink across the limit during the step. Above it jink_time stays at 400: the
// motion step does not count it down.
TEST_F(Motion, JinkingStopsNearTheGround) {
    kind.behaviour_flags = 0x20 | 0x8;
    for (double z : {152.0, 153.0}) {
        DynamicObject o;
        place(o, surface);
        o.position = {0, 0, z};
        o.velocity = {200, 0, 0};
        o.jink_mode = 3;
        o.jink_time = 400;
        move(o, 10);
        EXPECT_EQ(o.jink_mode, z < 152.4 ? 0 : 3) << z;
        EXPECT_EQ(o.jink_time, z < 152.4 ? 0 : 400) << z;
    }
}

// rot[2][2] is the upward part of the object's own up axis, 1 when level. A 1/32 turn lowers it to
// about 0.98, and one step need only raise it, not level the object completely.
TEST_F(Motion, LandedObjectTiltsTowardTheGroundNormal) {
    place(obj, surface);
    placement_rotate_x(obj.placement, 0x08000000);  // rolled 1/32 turn
    const double before = obj.placement.rot[2][2];
    move(obj, 100);
    EXPECT_GT(obj.placement.rot[2][2], before);
}

TEST_F(Motion, StandsOnADeckOffAPlanetAndLeavesItWhenAbove) {
    DynamicObject deck;
    place(deck, space);
    // place() sets the radius to 10, so a different one has to be assigned after it.
    deck.radius = 50;
    // A box model whose top face lies at 50 (model y is object z).
    ModelWriterNode box;
    box.name = "deck";
    box.mesh.materials.resize(1);
    add_box(box.mesh, Vector3(0, 0, 0), Vector3(50, 50, 50));
    const std::vector<uint8_t> bytes = write_model(box);
    zqModel model;
    ASSERT_EQ(model.LoadFromMemory(std::span<const uint8_t>(bytes), "deck.3d", nullptr), 1);
    deck.model = &model;
    obj.radius = 2;
    // Off a planet there is no ground to rest on, so the landed state holds only while this
    // structure lies close beneath the object.
    obj.surface_structure = &deck;
    obj.landed = 1;
    obj.position = {0, 0, 50.5};
    move(obj, 100);
    EXPECT_EQ(obj.landed, 1);
    EXPECT_NEAR(obj.position.z, 51.0, 1e-9);  // deck height + 1

    // Now 50 above the deck top, too far to be held to it.
    obj.position = {0, 0, 100};
    move(obj, 100);
    EXPECT_EQ(obj.landed, 0);
    EXPECT_EQ(obj.surface_structure, nullptr);  // cleared once airborne

    obj.landed = 1;  // nothing to stand on
    move(obj, 100);
    EXPECT_EQ(obj.landed, 0);
}

// Turn drag does two things: it swings the velocity toward the nose at any speed, and it takes
// speed away only above cruise. The three objects separate these: both effects, the swing alone,
// and neither with flag 0x8000 set.
TEST_F(Motion, TurnDragBendsTheMotionTowardTheNoseAndBleedsSpeedAboveCruise) {
    obj.velocity = {0, 2000, 0};  // sideways, above cruise
    move(obj, 10);
    EXPECT_GT(obj.velocity.x, 0);  // turned toward the nose (+x)
    EXPECT_LT(vec3d_length(obj.velocity), 2000);

    DynamicObject slow;
    place(slow, space);
    slow.velocity = {0, 500, 0};  // below cruise: turned, not slowed
    move(slow, 10);
    EXPECT_NEAR(vec3d_length(slow.velocity), 500, 1.0);  // the bleed above cruise would take 3 per cent

    // The flag is added, not assigned, because the kind must keep 0x20 to move at all.
    kind.behaviour_flags |= 0x8000;
    DynamicObject free_flyer;
    place(free_flyer, space);
    free_flyer.velocity = {0, 2000, 0};
    move(free_flyer, 10);
    EXPECT_EQ(free_flyer.velocity.x, 0);
    EXPECT_EQ(free_flyer.velocity.y, 2000);
}

// With top speed equal to cruise speed the margin between them is 0, and dividing by it would
// spread infinities or NaN into the velocity. The bounds also require the loss in a 10 ms step to
// stay above zero and below a fifth.
TEST_F(Motion, TurnDragOfAKindWhoseTopSpeedIsItsCruiseSpeedStaysFinite) {
    kind.cruise_speed = 1000;
    kind.max_thrust = 1000;
    obj.velocity = {0, 5000, 0};
    move(obj, 10);
    EXPECT_TRUE(std::isfinite(obj.velocity.x) && std::isfinite(obj.velocity.y));
    EXPECT_LT(vec3d_length(obj.velocity), 5000);
    EXPECT_GT(vec3d_length(obj.velocity), 4000);

    // The margin is now negative, -1000, and must neither break the arithmetic nor stop the object
    // dead.
    kind.max_thrust = 0;  // a top speed below the cruise speed
    obj.velocity = {0, 5000, 0};
    move(obj, 10);
    EXPECT_TRUE(std::isfinite(obj.velocity.y));
    EXPECT_GT(vec3d_length(obj.velocity), 0);
}

// Being a weapon and having a size class are separate answers: flag 0x4000 goes with class 1 both
// for weapon type 9 and for type 30, which is no weapon, while type 4 has class 1 without it.
TEST(KindClasses, WeaponsAndSizeClasses) {
    struct Case { int16_t type; int32_t flags; bool weapon; int size; };
    const Case cases[] = {{5, 0, true, 0},   {7, 0, true, 0},   {9, 0x4000, true, 1}, {6, 0, false, 5},
                          {4, 0, false, 1},  {22, 0, false, 2}, {10, 0, false, 3},     {26, 0, false, 5},
                          {30, 0x4000, false, 1}, {2, 0, false, 0}};
    for (const Case& c : cases) {
        ObjectData d;
        d.type_code = c.type;
        d.behaviour_flags = c.flags;
        EXPECT_EQ(d.IsWeapon(), c.weapon) << c.type;
        EXPECT_EQ(d.SizeClass(), c.size) << c.type;
    }
}

// Either condition is enough, but only for an object in the kSlotAlterEgo slot. The jetpack case
// is told by air_draining, which counts even while landed is 1.
TEST_F(Motion, PersonIsAirborneWithItsJetpackOrOffTheGround) {
    obj.craft_slot = kSlotAlterEgo;
    obj.landed = 1;
    EXPECT_FALSE(obj.person_airborne());
    obj.air_draining = 1;
    EXPECT_TRUE(obj.person_airborne());
    obj.air_draining = 0;
    obj.landed = 0;
    EXPECT_TRUE(obj.person_airborne());
    // Only the slot changes here; landed is still 0, so the slot alone turns the answer to false.
    obj.craft_slot = 3;
    EXPECT_FALSE(obj.person_airborne());
}

}  // namespace
